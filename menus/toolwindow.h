// toolwindow: one toolbar as it is shown — its controls (toolobject and its kinds), built from a
// toolbar class or from the numbered texts of a built-in toolbar, laid out for the orientation
// and display options of the field that holds it, and the press, click and tooltip behaviour of
// the controls.
//
// Controls are light objects, not fields: each keeps its rectangle in the toolbar's coordinates,
// answers hit tests, tracks a press and, when released inside, executes. A control of a toolbar
// class executes by sending its click to the toolbar's instance (the method of its class line);
// a control of a built-in toolbar queues its application command.
//
// Geometry is kept here, in the toolbar's own coordinates; the field that holds the toolbar (a
// docking area, the floating holder or a window's toolbar field, tooldock.h) places it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "library/classref.h"
#include "menus/toolfmt.h"
#include "platform/gdi.h"

class fldbasic;
class toolbarfld;
class toolinst;
class toolwindow;
class toolgroup;
class appinst;
class fldval;

// Runtime kinds of controls.
enum : int {
    TOOLrtSeparator = 0,
    TOOLrtButton = 1,
    TOOLrtCheck = 2,
    TOOLrtRadio = 3,
    TOOLrtMenu = 4,
    TOOLrtVerticalList = 5,  // a list button standing in for a drop list in a vertical layout
    TOOLrtList = 6,
    TOOLrtGroup = 7,
    TOOLrtContainer = 8,
    TOOLrtColour = 11,
    TOOLrtLine = 12,
    TOOLrtPattern = 13,
};

inline constexpr uint32_t TOOLcontrolTag = 0x544f4f4c;  // "TOOL"
inline constexpr int TOOLseparatorWidth = 5;
inline constexpr int TOOLmaxListMenuLines = 64;
// The popup menus of list buttons and of the overflow button.
inline constexpr int32_t TOOLlistMenuId = 9300, TOOLoverflowMenuId = 256;
inline constexpr int TOOLcontainerHeight = 20;
inline constexpr int TOOLminContainerWidth = 40, TOOLmaxContainerWidth = 450;
// The application command a chosen line of a list button's popup carries.
inline constexpr int32_t TOOLcmdListLine = 10152;
// Texts: the built-in control text of an unknown code.
inline constexpr int TOOLtextUnknownObject = 1959;
// The kind of a design environment window's top field: it takes its toolbar's commands at once.
inline constexpr int TOOLWINimmediateWindowKind = 900;

// Flags of a toolbar window.
enum : uint8_t {
    TOOLWINenabled = 0x01,
    TOOLWINgrip = 0x02,
    TOOLWINresizable = 0x04,
    TOOLWINhidden = 0x08,
    TOOLWINconstructing = 0x10,
    TOOLWINresent = 0x20,
    TOOLWINrebuildPending = 0x40,
};

// The display options of a toolbar field, as the sizes need them.
struct TOOLoptions {
    bool showLabels = false;
    bool largeIcons = false;
    bool labelsRight = false;
};

// Button sizes for options and orientation.
int32_t TOOLbuttonWidth(const TOOLoptions& o, bool vertical);
int32_t TOOLbuttonHeight(const TOOLoptions& o, bool vertical);
bool TOOLlabelBelow(const TOOLoptions& o, bool vertical);
// The width of a label in the toolbar font (the menu layer's measure).
int32_t TOOLmeasureText(const std::string& text);

// A built-in control's command from a toolbar in a window's toolbar field: sent to that window as
// message 1031 with the command (queued on the main queue through the toolbar field, or at once
// for the kind above); a window that does not answer it lets it go on as an application command.
void TOOLWINsendToWindow(fldbasic& toolbarField, int32_t command);
void TOOLWINdeliverCommand(fldbasic& toolbarField, int32_t command);

class toolobject {
public:
    explicit toolobject(int kind);
    virtual ~toolobject();
    toolobject(const toolobject&) = delete;
    toolobject& operator=(const toolobject&) = delete;

    // The notation's type code (the kind constant's value less 1).
    virtual int typeCode() const;
    // The size for a field's options and an orientation.
    virtual void sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height);
    virtual void setRect(const qrect& r) { rect = r; }
    virtual void load(const toolctrldesc& d);
    // The press, its tracking and its release: press answers whether the control tracks the
    // mouse; release executes when the point is still inside.
    virtual bool press(qpoint p, bool doubleClick);
    virtual void track(qpoint p);
    virtual void release(qpoint p);
    virtual void TOOLCTLexecute(toolobject* clicked);
    // A line chosen for the control in the overflow menu (line: a list's line from 1, else 0):
    // it takes the choice as a click would and executes.
    virtual void chooseFromMenu(int line);
    virtual void setHot(bool on) { hot = on; }
    // A notation property of the live control: true when handled.
    virtual bool attribute(int id, int operation, fldval* value, fldval& result);

    bool TOOLCTLisValid() const { return tag == TOOLcontrolTag; }
    bool hitTest(qpoint p) const;
    bool visible() const { return (state & stateVisible) != 0; }
    bool hiddenForRoom() const { return (state & stateNoRoom) != 0; }
    // Only visible controls are hidden for lack of room; answers whether it changed.
    bool setHiddenForRoom(bool on);
    bool TOOLCTLenabledNow() const;
    // The control's place in its toolbar from 1, the members of groups counted one by one (a
    // group counts as its first member); 0 when it is in none.
    int TOOLCTLposition() const;
    // Takes the control out of its toolbar and puts it in again at a place counted so (past the
    // last: at the end); a radio button joins or forms a group there. The toolbar is fitted
    // again. False when it is in none.
    bool TOOLCTLmoveTo(int position);
    // Drawn enabled: enabled now, or, while the application is modal (when nothing takes a
    // press), enabled with its toolbar and available: a modal box does not grey the toolbars.
    bool TOOLCTLdrawnEnabled() const;
    // The label as shown: the part after "~".
    std::string shownLabel() const;
    bool TOOLCTLshowsLabel(const TOOLoptions& o, bool vertical) const;

    enum : uint8_t { stateHelpName = 1, stateDoubleClick = 2, stateNoRoom = 4, stateVisible = 8 };

    uint32_t tag = TOOLcontrolTag;
    int32_t id = 0;
    int kind = 0;
    toolwindow* toolbar = nullptr;
    qrect rect;
    bool enabled = true;
    bool noLine = false;
    TOOLtokens tooltip;
    std::string tooltipText;  // a built-in control's tooltip (its name)
    int16_t command = 0;
    bool builtinMenu = false;  // the command names a built-in menu ("*" in a built-in text)
    int32_t levelMask = 0;
    std::string help;
    int32_t labelFlags = -1;
    uint8_t state = stateVisible;
    bool pressed = false;
    bool hot = false;
    bool noDoubleClick = false;
    int32_t segmentStyle = 0;
    std::string label;
};

class toolbutton : public toolobject {
public:
    explicit toolbutton(int kind = TOOLrtButton) : toolobject(kind) {}
    void sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height) override;
    void load(const toolctrldesc& d) override;
    void TOOLCTLexecute(toolobject* clicked) override;
    bool attribute(int id, int operation, fldval* value, fldval& result) override;
    int32_t icon = 0;
    // A built-in button, check box or radio button with a label and no icon: it shows its whole
    // label in place of an icon, whatever the label options, and is as wide as the label.
    bool textOnly = false;
};
// The room left and right of a text button's label, together.
inline constexpr int32_t TOOLtextButtonMargin = 10;

class toolcheck : public toolbutton {
public:
    explicit toolcheck(int kind = TOOLrtCheck) : toolbutton(kind) {}
    void load(const toolctrldesc& d) override;
    void release(qpoint p) override;
    void chooseFromMenu(int line) override;
    virtual void setChecked(bool on);
    bool attribute(int id, int operation, fldval* value, fldval& result) override;
    bool checked = false;
};

class toolradio : public toolcheck {
public:
    toolradio() : toolcheck(TOOLrtRadio) {}
    void setChecked(bool on) override;
    void TOOLCTLexecute(toolobject* clicked) override;
    // Passes to its group, which selects it and executes.
    void chooseFromMenu(int line) override;
    toolgroup* group = nullptr;
};

// Consecutive radio buttons: the group owns them, forwards presses to the member under the
// point (never to the selected one) and executes with the member that became selected.
class toolgroup : public toolobject {
public:
    toolgroup() : toolobject(TOOLrtGroup) {}
    int typeCode() const override { return 7; }
    void sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height) override;
    void setRect(const qrect& r) override;
    bool press(qpoint p, bool doubleClick) override;
    void track(qpoint p) override;
    void release(qpoint p) override;
    void select(toolradio* member);
    // Line n of the group's submenu chooses its member n.
    void chooseFromMenu(int line) override;
    toolradio* memberAt(qpoint p) const;
    std::vector<std::unique_ptr<toolradio>> members;
    toolradio* selected = nullptr;
    toolradio* tracking = nullptr;
    bool vertical = false;
};

class toolmenubutton : public toolbutton {
public:
    toolmenubutton() : toolbutton(TOOLrtMenu) {}
    void sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height) override;
    void load(const toolctrldesc& d) override;
    bool press(qpoint p, bool doubleClick) override;
    void release(qpoint) override {}
    // Opens the button's menu below its bottom-left corner, as a press does.
    void chooseFromMenu(int line) override;
    bool attribute(int id, int operation, fldval* value, fldval& result) override;
    TOOLtokens menuCalculation;
};

class toollistbutton : public toolbutton {
public:
    explicit toollistbutton(int kind = TOOLrtList) : toolbutton(kind) {}
    int typeCode() const override { return kind == TOOLrtVerticalList ? 6 : 5; }
    void sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height) override;
    void load(const toolctrldesc& d) override;
    bool press(qpoint p, bool doubleClick) override;
    void release(qpoint) override {}
    // The lines of its popup: at most 64, each the line calculation's value or the row's text.
    std::vector<std::string> menuLines();
    void choose(int line);
    void chooseFromMenu(int line) override { choose(line); }
    bool attribute(int id, int operation, fldval* value, fldval& result) override;
    TOOLtokens lineCalculation;
    FVALREF listRef;
    std::vector<std::string> lines;  // its own list, when it has no list variable
    int current = 0;
    int16_t storedWidth = 0;
    int16_t fieldStyle = 0;
};

// A palette button: a press opens the palette of its kind below it; a value chosen there becomes
// the button's value, which it shows, and the button executes.
class toolpalettebutton : public toolbutton {
public:
    // A line button starts with line style 1.
    explicit toolpalettebutton(int kind) : toolbutton(kind), value(kind == TOOLrtLine ? 1 : 0) {}
    int typeCode() const override { return kind - 1; }
    void sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height) override;
    void load(const toolctrldesc& d) override;
    bool press(qpoint p, bool doubleClick) override;
    // Opens the palette, as a press does.
    void chooseFromMenu(int line) override;
    bool attribute(int id, int operation, fldval* value, fldval& result) override;
    // A value chosen in the palette: kept, shown and executed.
    void choose(int32_t chosen);
    int32_t value;
};

// A control around a field (a drop list or one of the combo box kinds): the field is the
// container's own state here (its width, list and value).
class toolcontainer : public toolobject {
public:
    explicit toolcontainer(int fieldKind) : toolobject(TOOLrtContainer), fieldKind(fieldKind) {}
    int typeCode() const override;
    void sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height) override;
    void load(const toolctrldesc& d) override;
    bool press(qpoint, bool) override { return false; }
    // Line n of its list becomes the value, and the container's method runs.
    void chooseFromMenu(int line) override;
    // The lines of its list ("+" between them in its content), at most 64.
    std::vector<std::string> menuLines() const;
    bool attribute(int id, int operation, fldval* value, fldval& result) override;
    void setWidth(int32_t w);
    int fieldKind;  // 6 drop list, 7 to 9 the combo boxes (toolbar class kinds)
    int16_t width = TOOLdefaultFieldWidth;
    int32_t icon = 0;
    std::string value;
    std::string content;
    TOOLtokens listCalculation;
    FVALREF dataRef;
    FVALREF secondRef;
    int listLines = TOOLdefaultListLines;
};

// What a toolbar window is made from: the field it goes into, and its toolbar instance (with the
// instance's class format open) or the text number of a built-in toolbar.
struct TOOLWINrecord {
    toolbarfld* field = nullptr;
    toolinst* instance = nullptr;
    toolfmt* format = nullptr;
    int builtin = 0;
};

class toolwindow {
public:
    toolwindow();
    ~toolwindow();
    toolwindow(const toolwindow&) = delete;
    toolwindow& operator=(const toolwindow&) = delete;

    // ---- building
    // The controls of a toolbar class (its format open); answers the controls built.
    int buildFromClass(toolfmt& format);
    // A control changed its size: the toolbar is laid out again at its new length in its field
    // (docked again when it grew into the toolbars after it), and redrawn.
    void TOOLWINrefit();
    // Builds the toolbar from its source: an instance's (shown in every mode) or a built-in
    // toolbar's controls; toolbars in a window's field have no grip and do not float. False when a
    // built-in toolbar has no control to show.
    bool TOOLWINinitFromRecord(const TOOLWINrecord& record);
    // The toolbar of an instance: the instance and its class recorded, the controls, flags, level
    // mask and title taken from the class's format.
    void TOOLWINbindInstance(toolinst& t, toolfmt& format);
    // The controls built again from the instance's class, and the toolbar laid out and put back
    // where it was; while the instance constructs only noted (it rebuilds once constructed).
    void TOOLWINrebuild(toolinst& t);
    // The toolbar shows the controls of a toolbar class without an instance of it (a preview of
    // the class): the class recorded, its controls built and laid out in the toolbar's current
    // rectangle. False, and the toolbar unchanged, when the class cannot be read.
    bool TOOLWINsetClass(const CLASSREF& ref);
    // The controls of built-in toolbar b: title text b, control texts b + 1, ... until an empty one.
    int buildFromTexts(int builtin);
    // One built-in control text "name[code]fields"; null for an unknown code.
    static std::unique_ptr<toolobject> controlFromText(const std::string& text);
    // Inserts a control at a 1-based position counting group members one by one; radio buttons
    // join or form groups.
    void TOOLWINinsertControl(std::unique_ptr<toolobject> control, int position);
    // Takes out the control of an id (findControl, group members included) and refits the
    // toolbar; a group goes with its last member, and a group that loses its selected member
    // selects its first. False when no control has the id.
    bool TOOLWINremoveControl(int32_t id);
    // Takes a control out as TOOLWINremoveControl does, without refitting, and hands it over
    // (null when it is not one of the toolbar's).
    std::unique_ptr<toolobject> takeControl(toolobject* control);
    void clearControls();

    // ---- geometry (for the options and orientation of a field)
    int32_t TOOLWINhorizontalLength(const TOOLoptions& o, bool outer);
    int32_t TOOLWINverticalLength(const TOOLoptions& o, bool outer);
    // The size the toolbar takes in a field: along a horizontal field (or floating) its
    // horizontal length by the row size (less 2 floating), down a vertical one its vertical length.
    void sizeInField(const toolbarfld& field, int32_t& width, int32_t& height);
    // Lays the controls out in a rectangle of width x height (see the layout rules in the
    // source); with vertical false, horizontal.
    void TOOLWINlayoutControls(int32_t width, int32_t height, const TOOLoptions& o, bool vertical, bool floating, bool force);
    // Whether the toolbar can be shown vertically (no combo boxes).
    bool canBeVertical() const;

    // ---- finding controls
    toolobject* TOOLWINcontrolAtPoint(qpoint p);
    toolobject* TOOLWINcontrolById(int32_t commandId);
    // A control by id; for a toolbar of a class ids below 1000 are lines, mapped to full ids.
    toolobject* findControl(int32_t id, bool searchGroups);
    // Every control in order, group members one by one.
    std::vector<toolobject*> allControls();

    // ---- the mouse (headless)
    void mouseDown(qpoint p, bool doubleClick = false);
    void mouseMove(qpoint p);
    void mouseUp(qpoint p);

    // The top-level control (a group, not its member) a press at the point goes to: the first
    // visible one, not hidden for lack of room, whose rectangle holds it.
    toolobject* TOOLWINhitTest(qpoint p);
    // Draws the toolbar again: with lists only the lists of its containers, else the whole toolbar
    // laid out afresh.
    void TOOLWINredrawLists(bool withLists);
    // Enabled or not (a disabled toolbar takes no press); redrawn.
    void TOOLWINsetEnabled(bool enabled);
    bool TOOLWINacceptsInput() const;
    bool TOOLWINavailable() const;
    // Visibility by mode: the mask shares no bit with the modes, or the task-bound instance's task
    // is not current. Answers whether the hidden state changed.
    bool TOOLWINupdateMode(uint16_t applicationModes);
    void TOOLWINsetHidden(bool hidden);

    // A control was clicked: the click goes to the instance (a class control) or its command is
    // queued (a built-in control).
    void TOOLCTLsendClickEvent(toolobject& control);

    std::vector<std::unique_ptr<toolobject>> controls;
    toolobject* capturing = nullptr;
    CLASSREF cls;
    appinst* instance = nullptr;
    int16_t builtin = 0;
    uint8_t flags = TOOLWINenabled;
    toolbarfld* field = nullptr;
    toolbarfld* previousField = nullptr;
    toolwindow* prev = nullptr;
    toolwindow* next = nullptr;
    bool hasPreferred = false;
    qpoint preferred;
    qrect floatingRect;
    qrect dockedRect;
    qrect rect;  // in the owning field's coordinates (inclusive)
    std::string title;
    uint16_t modeMask = 5;
    int32_t levelMask = 0;
    bool taskBound = false;  // mirrors the instance's task-bound flag
    bool inWindowField = false;
    bool isFloating() const;
    // Laid out vertically: in a vertical field, or floating in the one-column shape (the given
    // rectangle, else its own, inclusive).
    bool TOOLWINisVertical(const qrect* r = nullptr) const;
};

struct qmenuref;
// Fills a popup menu with the lines of a list button or container (at most 64; the current line
// checked), their commands firstCommand, firstCommand + 1, ... for lines 1, 2, ...; answers the
// lines added.
int TOOLCTLlistMenu(toolobject& control, qmenuref menu, int32_t firstCommand);

// Whether a toolbar window still exists (a palette's answer may come after it went).
bool TOOLisLiveWindow(const toolwindow* toolbar);
