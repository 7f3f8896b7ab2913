// ide/menueditors/tooleditor: the window in which a developer builds one toolbar class. The
// toolbar shows as it will look, docked in a docking area across the editor window. A click
// selects a control (a frame is drawn round it) and the property inspector shows its properties,
// or the class's with nothing selected; Left and Right step through the controls, Delete deletes
// the selected one after asking, Return, Shift+F8 or a double click opens its methods (F8 the
// class's), a control dragged along the toolbar moves to where it is dropped (a marker shows the
// place while it is dragged; dropped on another toolbar editor, it is copied there), and a field
// control's right edge drags its width. The context menu's Add a control adds a control of a kind
// where the menu was opened. Every change is made in the class through its toolbar format and the
// design toolbar is built again from it; the class is stored when the window closes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ide/menueditors/classeditorwindow.h"
#include "menus/toolbarfield.h"
#include "menus/toolfmt.h"

class tooleditor;
class toolwindow;

inline constexpr uint32_t TOOLEDtemplate = 10150;
inline constexpr int32_t TOOLEDkindDock = 1083;
inline constexpr int TOOLEDsettingsGroup = 15;
inline constexpr int32_t TOOLEDcontextMenu = 4138;
// The window's commands, also its context menu's line ids.
enum : int {
    TOOLEDcmdSave = 1,
    TOOLEDcmdTest = 2,  // opens the toolbar as it stands to try it, or closes it again
    TOOLEDcmdControlMethods = 4,
    TOOLEDcmdClassMethods = 5,
    TOOLEDcmdOpenOwner = 9,  // an inherited control's own class opens in its editor, at the control
    TOOLEDcmdKeepSettings = 6,
    TOOLEDcmdDelete = 10,
    TOOLEDcmdEvents = 13,  // the design environment's task shows the selected control's events
    TOOLEDcmdReload = 11,  // queued after a property of the class changed under the editor
    TOOLEDcmdAdd = 12,  // the line whose submenu offers the control kinds
    TOOLEDcmdShow = 14,  // the line whose submenu holds the docking area's display options
    // Toggle the docking area's labels, large icons and labels at the right (also its settings).
    TOOLEDcmdLabels = 1000,
    TOOLEDcmdLargeIcons = 1001,
    TOOLEDcmdLabelsRight = 1002,
    // A control of kind k added where the context menu was opened: TOOLEDcmdAddKind + k.
    TOOLEDcmdAddKind = 20,
};
// The kinds' names in the context menu's submenu: texts TOOLEDtextKinds + kind.
inline constexpr int TOOLEDtextKinds = 4153;
// The submenu's own menu number.
inline constexpr int32_t TOOLEDaddMenu = 4149;
// The display options' submenu.
inline constexpr int32_t TOOLEDshowMenu = 23010;
// A new drop list, combo box or font list starts this wide.
inline constexpr int32_t TOOLEDnewFieldWidth = 70;
// A press moves this far before it drags a control.
inline constexpr int32_t TOOLEDdragStart = 4;
inline constexpr int TOOLEDtextDelete = 1542, TOOLEDtextNotEditable = 1551;
// The test line's text while the toolbar is open.
inline constexpr int TOOLEDtextRemoveTested = 4136;
// The notice the design environment's receiver (a task registered as it) hears for the events of
// a control or menu line, and what shows instead for one inherited from another class.
inline constexpr const char* MNUEDeventsNotice = "$eb_proppopupevents";
inline constexpr int MNUEDtextInheritedEvents = 22566;
inline constexpr int MNUEDideReceiver = 8;  // kDesignReceiver

// A press this close to a field control's right edge drags its width.
inline constexpr int32_t TOOLEDgripReach = 3;

// The width handle of a field control (a drop list, combo box or font list) of the design
// toolbar: a press within 3 pixels of its right edge drags the width, kept between 40 and 450
// pixels, and the width let go at is stored in the control's line.
class toolwidthgrip {
public:
    // Whether a point of the docking area lies on the handle of a field control; the drag starts.
    bool start(tooleditor& editor, qpoint point);
    bool active() const { return control_ != 0; }
    // The width for the pointer at x (docking area coordinates), shown at once.
    void follow(tooleditor& editor, int32_t x);
    // Stores the width in the class; the drag ends.
    bool setWidth(tooleditor& editor, int32_t width);
    int32_t width() const { return width_; }
    void end() { control_ = 0; }

private:
    int32_t control_ = 0;  // the full id of the control being sized
    int32_t left_ = 0;     // its left edge in docking area coordinates
    int32_t width_ = 0;
};

// The editor's docking area, which holds the design toolbar and takes the mouse and keys.
class tooleditdock : public fldtoolbar {
public:
    tooleditdock(const FLDCREATE* record, tooleditor* owner) : fldtoolbar(record, 0), editor(owner) {}
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    tooleditor* editor;

private:
    qpoint pressed_{};
    bool down_ = false, dragging_ = false;
    int marker_ = 0;  // while a control is dragged, the place among the controls it would drop at
    toolwidthgrip grip_;
};

class tooleditor : public classEditorWindow {
public:
    explicit tooleditor(const CLASSREF& edited);
    ~tooleditor() override;

    // The full id of the selected control, 0 for none.
    int32_t selected = 0;
    // Set when the class may be looked at but not changed: controls are not moved or deleted.
    bool readOnly = false;

    tooleditdock* dock() const { return dock_; }
    // The design toolbar built from the class (null before build).
    toolwindow* design() const;
    void build() override;
    // Builds the design toolbar again from the class; the selection stays when its control does.
    void reload();
    // Selects a control by full id (0: none); redraws and shows it in the inspector.
    void select(int32_t id);
    // The selected control's line in the class, 0 with none or an inherited one.
    int selectedLine();
    // The class and line a shown control comes from; inherited when that is a superclass. False
    // when the control is not shown.
    bool resolveControl(int32_t id, CLASSREF& owner, int& ownerLine, bool& inherited);
    // Steps the selection: +1 the next control (the first with none), -1 the previous (the last).
    void step(int direction);
    // Deletes the selected control (asking first when asked to); the one after it becomes the
    // selection. False, with a beep, when nothing may be deleted.
    bool deleteSelected(bool ask);
    // Deletes a line of the class and its control; the one after it becomes the selection.
    bool deleteControl(int line);
    // Adds a control of a kind (0 to 12) to the class before the control at a place among the
    // controls (past the last: at the end), an active one named after the class, its kind and its
    // ident; a new field control is 70 pixels wide. The new control becomes the selection. False
    // with a beep when the class may not change or is full.
    bool addControl(int position, int kind);
    // Moves the selected control to a place among the controls (1 before the first, past the
    // last: after it), or with another editor as source adds a copy of its selected control, with
    // its methods, there and selects it. False with a beep when it cannot (an inherited control,
    // a class that may not change or is full, a source with nothing of its own selected).
    bool moveOrCopy(int position, tooleditor* source);
    // The place among the controls that a point of the docking area falls at: the index (from 1)
    // of the first control whose right edge lies beyond it, or the count + 1.
    int dropPosition(qpoint point);
    bool openSelectedMethods();
    // Sends the selected control's item to the design environment's receiver to show its
    // events; an inherited control's shows a message instead, a separator or none beeps.
    bool showEvents();
    // Whether a toolbar of the class is open outside windows (so that testing again closes it).
    bool tested() const;
    // Turns a display option of the docking area (0 labels, 1 large icons, 2 labels at the
    // right) on or off; the area and the design toolbar are laid out again.
    void setDisplayOption(int option, bool on);
    bool command(int number) override;
    void buildContextMenu(qmenuref& ref) override;
    void inspect() override;
    // The window closes: the class is stored with the changes made in it (an editor that may
    // not change the class stores nothing).
    bool canClose(int flag, int option) override;

private:
    // The class with its superclasses' controls among its own, as the design toolbar shows it.
    std::unique_ptr<toolfmt> flat_;
    tooleditdock* dock_ = nullptr;
    int contextPosition_ = 0;  // where the context menu was opened, among the controls
};

// Opens the editor of a toolbar class and selects a control by its line or full id (0: none): 0,
// 1551 (through FMTclassError) for a class that may not be changed, 1 when no window was made.
int TOOLEDopen(const CLASSREF& cls, int32_t controlId);
// The properties the inspector lists for a toolbar class (line 0, or none such) or for one of its
// controls, in their order: the class's own, or those of the control's kind (a separator has its
// name and little else, a field control its width, a button no check state).
std::vector<int16_t> TOOLEDpropertyList(const CLASSREF& cls, int line);
tooleditor* TOOLEDfind(const CLASSREF& cls);
// Whether a control of a design toolbar comes from a superclass: its full id names the level.
inline bool TOOLEDisInherited(int32_t fullId) { return (uint32_t(fullId) >> 24) != 0; }
// A property of the class or of a control was assigned (in the inspector, say): its open editor
// builds the design toolbar again once the assignment is over.
void TOOLEDclassAssigned(tqappfile* library, int32_t number);
