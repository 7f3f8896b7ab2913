// windows/windesign: the design windows of window classes and remote form classes. A class opened
// for design is built like a running window but in design mode: no instance, its fields selectable
// and movable, a grid, rulers on request, and the window editor's commands. Edits live in the
// fields until the design is written back into the class (WINSTwriteBackDesign): on every
// deactivation, on the editor's save command, before any command that leaves the editor (running
// the class, opening its methods) and when the window closes.
//
// Invariants: one design window per class (opening again brings it to the front); the class's
// library knows the window as the class's editor from construction to destruction; once the
// window closes to run its class (FLDdesignClosingToRun) nothing is written back any more, so the
// running window sees the class as it was saved.
//
// Write-back changes only what the editor can change: the places and sizes of the class's own
// fields, the window's place and size, and the grid settings. Every other column of the class
// stays as stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/services.h"
#include "windows/windesignsel.h"
#include "windows/winst.h"

class fldruler;
class notationitem;
class notationparams;
struct qkey;

// The selection record of a design window: the field to select (0: none), and the property row
// of the inspector to show (0: none).
struct WINSTselection {
    int32_t field = 0;
    bool select = true;
    int32_t property = 0;
};

class fldwindesign : public fldwininst {
public:
    fldwindesign(const FLDCREATE* record, const CLASSREF& cls);
    ~fldwindesign() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    fldbasic* getNextFocusable(bool, bool, int) override { return this; }
    void activate(bool on) override;
    bool canClose(int destroy, int ask) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;

    // The operations the window classes add.
    void updateRulers(bool current);
    void selectFromRecord(const WINSTselection& record);
    // Writes the design into the class unless the window closes to run it; with notify the
    // class's editors and instances are told.
    void writeBack(bool notify);
    virtual bool isRemoteFormDesign() const { return false; }
    // Reads the grid and its flags from the class.
    void readDesignProperties(wrfmt& format);

    fldruler* rulers[2] = {};  // orientation 1, orientation 2
    int32_t helpId = WINdesignHelpWindow;
    bool writingBack = false;
    bool registered = false;  // the library knows this window as the class's editor
    // The class as it was before the last deletion (packed), for its undo.
    std::string savedClass;
    // Main record columns 33 and 34, read with the grid and written back with it.
    int32_t mainColumn33 = 0, mainColumn34 = 0;
    // The window type's flags that design mode keeps apart from the frame.
    bool hostingFlag = false, secondFlag = false, openedByMethod = false;
    // A window that opened over the inspector was moved (and if need be narrowed) clear of it:
    // the frame's rectangle then (exclusive edges) and the class's own window rectangle, which
    // the write-back keeps while the developer has not moved or sized the window since.
    bool placedClear = false, placementTried = false;
    qrect clearPlace{};
    int32_t classPlace[4] = {};  // left, right, top, bottom
    // Whether the window still stands where it was placed clear of the inspector (its place and
    // size are then the class's, not the frame's).
    bool keepsClassPlace();

protected:
    intptr_t keyCommand(int code);
    intptr_t fileCommand(int code);
    intptr_t editCommand(int code);
    intptr_t designMessage(uintptr_t code, intptr_t argument);
    bool designAttribute(int id, int op, fldval* value, fldval& result);
    bool typeAttribute(int op, fldval* value, fldval& result);
    bool flagAttribute(int id, int op, fldval* value, fldval& result);
    // The menu, hosting, second and (not) opened-by-method flags, the minimise box, the entry
    // request and frame option 12: stored in the class.
    bool frameAttribute(int id, int op, fldval* value, fldval& result);
    void rebuildFields();
    // Key command 29: the property events of the selection (or of the class) pop up.
    void propertyEvents();
    // Puts the class back as it was before the last deletion (and keeps the state undone, so that
    // undoing again redoes).
    void undoDeletion();
    void runClass();
    void setRulers(bool on);
};

class fldformdesign : public fldwindesign {
public:
    fldformdesign(const FLDCREATE* record, const CLASSREF& cls);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool isRemoteFormDesign() const override { return true; }
};

// The states of the window editor's menu (message 1036 fills one): by line, named by the command
// codes of the lines.
struct WINSTeditorMenu {
    std::string saveText;          // the standard text of the line of command 4166
    bool removeRunSuper = false;   // line 29 goes: the class is not derived from its kind's root
    bool rulersTicked = false;     // line 21
    bool gridTicked = false;       // line 22
    bool fieldMethods = false;     // line 24: one field of the first list selected
    bool shownClassMethods = false;  // line 26: that field a subwindow field of the class's own
    bool superMethods = false;     // line 28: that field inherited, or the class has a superclass
    bool blocked = false;          // lines 2, 29 and 21 disabled: the class may not be changed
    std::string gridSuffix;        // what line 22's text is followed by: a blank and the class's kind
    std::string testText;          // remote forms: line 27's text (with its shortcut)
    FLDMODmenuLines design;        // the lines of the design state
};
void WINSTeditorMenuStates(fldwindesign& window, WINSTeditorMenu& out);
// A field's own lines of the design context menu. The window asks the clicked field, then each
// field it lies in, with the design message and code WINdesignFieldLines (lParam this record);
// the first that answers non-zero gives its lines, shown after the window's, and the chosen
// line's id goes back to that field as message 1031 (wParam the id).
inline constexpr uintptr_t WINdesignFieldLines = 66;
struct WINfieldMenuLines {
    std::vector<FLDpopupLine> lines;
    std::vector<int32_t> ids;
};
// The design context menu at a screen point: the editor's menu lines in the states above (lines
// that cannot run now are greyed), then the lines of the clicked field or a field it lies in, the
// chosen line run; false when nothing was chosen.
bool DESshowContextMenu(fldwindesign& window, os::Point screen, fldbasic* clicked = nullptr);

// The design window a field is, or null.
fldwindesign* WINSTdesignOf(void* field);
// A new design group id for the class: one past both the class's group counter and the largest id
// a field of the window carries; the counter keeps it, so that a group made later, or pasted, never
// takes an id that is in use (0 when the class cannot be read).
int32_t WINSTnewGroupId(fldwindesign& window, int32_t largestInWindow);

// ---- opening
// Opens a class for design (0, or 101 with text 1551 when the class may not be changed); an open
// design window of the class comes to the front instead. A field number selects that field.
int WINSTopenDesign(const CLASSREF& cls, int32_t field);
int WINSTopenFormDesign(const CLASSREF& cls, int32_t field);
// Moves a design window that covers the open inspector beside it, on the side with more room,
// narrowed to that room when it is wider; true when it moved.
bool WINSTplaceClearOfInspector(fldwindesign& window);
// The inspector has just opened: the design window in front moves clear of it.
void WINSTplaceFrontDesignClearOfInspector();
// The design window (kind 400 or 401) that edits the class and has a window object, or null.
fldwindesign* WINSTfindDesignWindow(const CLASSREF& cls);
// Opens the class of the top window instance for design (application command 49).
void WINSTdesignTopInstance();
// The hot key between a running window and its design window: true when the key was it. Not in
// the run mode, where the application's own menu lines may have the key.
bool WINSTdesignHotKey(const qkey& key);
// The design hot key (text 4184), read once.
qkey WINSTdesignKey();
// Creates the live field of field record n of the class in the design window, in design mode
// and selectable; null when the record makes no field.
fldbasic* WINSTcreateDesignField(fldwindesign& window, int32_t n);

// Opens the method editor at the class line of a field's methods: its own line, or for an inherited
// field the line of this class named like it (added when missing). 0, or 25161 (no name) or 25160
// (another field has the name), shown as a message.
int WINSTopenFieldMethods(fldwindesign& window, fldbasic* field);

// The notation item the property inspector shows for a field of the design window (message
// 1044): the class's item for the window itself, toolbars and fields that are no class fields;
// the field's member item of the class that defines it otherwise (a field in a subwindow stands for
// the outermost subwindow). The caller owns it; null when the class is gone.
notationitem* WINSTdesignItem(fldwindesign& window, fldbasic* field);

// A mouse message that reaches a field in design mode (the field layer's design service): the
// selection follows a click, a double click opens the field's methods; true when it was taken.
bool FLDMODdesignMouse(fldbasic* field, uint32_t win, uint32_t message);

// ---- writing back
void WINSTwriteBackDesign(fldwindesign& window, bool notify);
// A library commits the pending edits of an editor window before it writes the class.
void WINSTcommitEditor(void* window, tqappfile& library, int32_t number);

// ---- the window type's flags in design mode
// Whether a window flag (by its attribute: 406 close box, 407 zoom box, 408 grow box, 424 modal,
// 426 size limited, 431 keep on screen) may be turned on for the type word; off is always allowed.
bool WINSTflagAllowed(uint16_t typeWord, int attribute);
