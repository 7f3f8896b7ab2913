// ide/inspector/inspectorgrid: the property inspector's model. The inspected entries (one per object), the
// rows built from their property lists, the tabs the rows fall into, the lines of the shown tab,
// and the inspector's operations that the rest of the design environment calls.
//
// Invariants: every row's property is offered by every entry (rows the others lack are emptied,
// id 0, and skipped by every walk); a row with an owner id stands for a property of the child
// item the first entry's item makes for the owner; each line's data is the index of its row.
// Values are read and assigned only through the entries' notation items, so a design object and a
// running object go through the same checks as a method's assignment.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "ide/inspector/inspectorinfo.h"

class notationitem;
class fldval;
class strxxx;
class fldbasic;
class PRPcell;
struct CLASSREF;

// The inspector's window id and its options (settings group 2; command ids equal setting ids).
inline constexpr int PRPwindowId = 63;
inline constexpr int PRPsettingsGroup = 2;
enum : int {
    PRPsetRectTopLeft = 0,
    PRPsetRectBottomRight = 1,
    PRPoptSplit = 1001,
    PRPcmdFreeze = 1201,
    PRPcmdSaveSettings = 1202,
    PRPoptTooltips = 1204,
    PRPoptSorted = 1208,
    PRPoptShowRuntime = 1209,
    PRPoptTabStrip = 1210,
    PRPcmdCopy = 1211,
    PRPcmdPaste = 1212,
    PRPoptShownField = 1213,
};
inline constexpr int PRPdefaultSplit = 90;

// Object classes used to filter rows.
enum : int { PRPclassNone = 0, PRPclassDesign = 1, PRPclassLive = 2 };

// One inspected object.
struct PRPentry {
    notationitem* item = nullptr;  // owned; may be null
    void* field = nullptr;         // the field object, when the object is a field
    std::vector<int16_t> ids;      // its property list (each entry has its own)
    int32_t owner = 0;             // what the caller passes, handed to pop-up editors
    uint8_t notify = 0;            // the design window records each change
    bool locked = false;           // shown but not changed (a control a class inherits, say)
    RECREF context;
};

struct PRProw {
    int16_t id = 0;
    int16_t owner = 0;
};

struct PRPtab {
    uint8_t group = 0;
    int16_t firstId = 0;
    std::string caption;
};

struct PRPline {
    std::string name;
    int row = 0;  // index into rows
};

class PRPgrid {
public:
    PRPgrid();
    ~PRPgrid();
    PRPgrid(const PRPgrid&) = delete;
    PRPgrid& operator=(const PRPgrid&) = delete;

    std::vector<PRPentry> entries;
    std::vector<PRProw> rows;
    // The room the row table was made with: max(300, ids of the first entry + 50). Rows that
    // expanding properties add may go beyond it; the table grows for them.
    int rowRoom = 0;
    std::vector<PRPtab> tabs;
    int currentTab = 0;  // 1-based; 0 none
    std::vector<PRPline> lines;
    int currentLine = 0;  // 1-based; 0 none
    int split = PRPdefaultSplit;
    // The height of a line in the grid's font (the window sets it from the font).
    int32_t lineHeight = 16;
    void* inspected = nullptr;
    bool runtime = false;
    bool held = false;
    int heldGroup = 0;
    int detachedGroup = 0;  // the tab group shown when the objects were last let go of
    bool frozen = false;
    bool tooltips = true;
    bool sorted = true;
    bool showRuntime = true;
    bool tabStrip = true;
    bool refresh = false;
    // A click that closed the expanded editor is not also a click on the grid.
    bool ignoreNextClick = false;
    int objectClass = PRPclassNone;
    // The line whose context menu was built last.
    int menuLine = 0;
    // The cell editor over the current line, while the grid has one.
    PRPcell* cell = nullptr;
    // Lines redrawn since the caller last looked (the window draws them; tests read them).
    std::vector<int> redrawn;

    // The attribute record of an id for the first entry (PRPpropertyInfo).
    PRPinfo info(int id) const;
    // The entry's item for a row: the item itself, or the child made for the owner id (owned by
    // the caller through child; null when the item makes none).
    notationitem* targetItem(const PRPentry& entry, int owner, std::unique_ptr<notationitem>& child) const;
};

// The attribute record of an id for an inspected object: a component property (negative id) from
// the field's component (all zero when it does not describe it), other ids from the table.
PRPinfo PRPpropertyInfo(const PRPgrid& grid, void* field, int id, notationitem* item);
// The description a component gives of its property; empty for other ids.
std::string PRPcomponentDescription(const PRPgrid& grid, int id);

// The class an entry's object belongs to (a design field's window class, a class item's class, a
// member's class); false when it has none.
bool PRPfindClass(const PRPentry& entry, CLASSREF& out);

// ---- entries, rows and tabs
// Adds an inspected object; the grid takes the item over (and deletes it at once when frozen).
void PRPaddEntry(PRPgrid& grid, const RECREF& context, int32_t owner, notationitem* item, void* field, bool replace,
                 bool notify);
void PRPclearEntries(PRPgrid& grid);
void PRPholdRows(PRPgrid& grid, bool clear);
void PRPresumeRows(PRPgrid& grid);
void PRPrebuildRows(PRPgrid& grid, int tabGroup);
void PRPbuildRowList(PRPgrid& grid);
void PRPfillTabLines(PRPgrid& grid, int tab);
// A tab for a tab group whose first row has the id: its caption is the group's text (the
// component's own tab name for the component group), up to a "~".
void PRPaddTab(PRPgrid& grid, int group, int16_t id);
void PRPselectRow(PRPgrid& grid, int id);
// The row of a 1-based line; null outside.
const PRProw* PRPlineRow(const PRPgrid& grid, int line);

// The property list of a notation item, and the object class it implies.
std::vector<int16_t> PRPpropertyListOfItem(notationitem* item, int& objectClass, bool runtime);
std::vector<int16_t> PRPpropertyListOfKind(notationitem* item, bool runtime);
// The property list of a field object: a design window shows its class kind's list, any other
// field the list of window fields; object class 1 in design mode, else 2.
std::vector<int16_t> PRPpropertyListOfField(fldbasic* field, int& objectClass);
// The member list of an item of a group: ids by the group's flags (used in run-time mode).
std::vector<int16_t> PRPbuildMemberList(int groupId, int ownerKind, int ownerClassKind);

// The name of a property as the grid sorts it: a component's own name for its property, else the
// notation name (text 26000 + id up to its first ":"); empty when there is none.
std::string PRPpropertyName(const PRPgrid& grid, int id);

// ---- values
struct PRProwState {
    uint8_t method = 0;
    uint8_t assignable = 1;
    uint8_t inherited = 0;
    uint8_t askKind = 0;
    int16_t valueKind = PRPkindNone;
    uint8_t runtimeOnly = 0;
    uint8_t hidden = 0;
};
// The type of the value that stands for differing values of several objects.
inline constexpr int32_t PRPtypeDiffering = 126;
void PRPgetValue(fldval& result, PRPgrid& grid, int id, int owner, PRProwState* state);
bool PRPassignValue(fldval& value, PRPgrid& grid, int id, int owner, bool report);
bool PRPinheritance(int operation, PRPgrid& grid, int id, int owner);
// Runs a notation operation for the property on an entry's object (or the child item for the
// owner id); false when the object does not answer.
bool PRPgetItemValue(const PRPentry& entry, int id, int owner, int operation, fldval& result);
// The shown-field property of a design window's class kind; 0 for anything else.
int PRPfieldShownProperty(void* field);
// The property design windows of a class kind show on their fields (2 and 33: 440, 3: 25).
int PRPgetShownFieldProperty(int classKind);
void PRPsetShownFieldProperty(int classKind, int id);
void PRPsaveShownFieldProperties();
// Redraws the open design windows of a class kind (their fields' labels show that property).
void PRPredrawShownProperty(int classKind);
// Copying and pasting a grid's values as a three-column list (id, component name, value).
bool PRPcopyList(PRPgrid& grid, fldval& out);
int PRPpasteList(PRPgrid& grid, fldval& list);
// Commands 1211 and 1212: the copied list goes to the clipboard packed, as properties (0 or the
// message shown); pasting asks first and answers the number of rows assigned (-1: nothing done).
int PRPcopyProperties(PRPgrid& grid);
int PRPpasteProperties(PRPgrid& grid);

// ---- the inspector (one at most)
// The grid of the open inspector, or null when it is closed.
PRPgrid* PRPcurrent();
int PRPopenWindow();
void PRPcloseWindow();
// The window went by itself: the inspector's model goes with it.
void PRPforgetGrid();
// Shows an object (opening the inspector when needed); the item is taken over as by PRPaddEntry.
void PRPinspect(const RECREF& context, void* inspected, int32_t owner, notationitem* item, void* field, bool replace,
                bool notify, bool runtime);
void PRPdetach(void* inspected);
void* PRPgetInspected();
void PRPpropertyChanged(int id, bool immediate);
// Redraws the first line whose row has the property (the current line's entry takes the value
// again), at once with immediate; nothing when no line has it.
void PRPredrawRow(PRPgrid& grid, int id, bool immediate);
// The inspected objects that are locked (property 723 reads 1).
int PRPcountLocked(PRPgrid& grid);
// A component changed its list of properties: the first entry of that field or item takes the
// component's current list, and the property that was current stays current. False when no
// entry shows it.
bool PRPcomponentChanged(void* field, notationitem* item);
void PRPbeginSelection(bool clear);
void PRPendSelection();
void PRPshowProperty(int id);
bool PRPisRuntime();
// The title: text 21234 (one object) or 21233 with the count, and 21236 with the locked count.
void PRPupdateTitle(PRPgrid& grid, strxxx& out);
// The status text: the title followed by the text.
void PRPsetStatusText(const strxxx& text, strxxx& out);
// Redraws every line.
void PRPinvalidate();
// While at most one object is inspected: its item (taken over), field and context are replaced
// and the value column is redrawn.
void PRPreplaceInspected(const RECREF& context, notationitem* item, void* field, bool redrawNow);
// The sorted names of an item's properties for the notation: ids without a record, run-time
// properties and methods are left out, and names with a blank in second place.
std::vector<std::string> PRPpropertyNames(notationitem* item);

// The lines of a grid line's context menu (menu 15480), as the grid adjusts them.
struct PRPlineMenu {
    bool clearInherited = false;  // 1205
    bool setInherited = false;    // 1206
    bool cannotInherit = false;   // 1207, shown disabled
    bool shownField = false;      // 1213 present
    bool shownFieldEnabled = false;
    bool shownFieldTicked = false;
};
enum : int { PRPcmdClearInherited = 1205, PRPcmdSetInherited = 1206 };
// False when no line is there.
bool PRPbuildLineMenu(PRPgrid& grid, int line, int classKind, bool fieldInDesignWindow, PRPlineMenu& out);
// A command of the line menu on a line: 1205 clears, 1206 sets the inherited state, 1213 makes
// the line's property the shown-field property of the class kind.
bool PRPlineCommand(PRPgrid& grid, int line, int command, int classKind);

// The window's rectangle when none is stored: a strip 250 pixels wide at the right of the work
// area, 5 pixels inside its right, top and bottom edges (inclusive coordinates).
struct PRPwindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
PRPwindowRect PRPdefaultWindowRect(const PRPwindowRect& workArea);
// The window's stored rectangle (settings 0 and 1: left and top, right and bottom, 16 bits each);
// false, leaving the rectangle, when none is stored.
bool PRPloadWindowRect(PRPwindowRect& r);
void PRPsaveWindowRect(const PRPwindowRect& r);
// The options and the split position from settings group 2, and back (command 1202).
void PRPloadSettings(PRPgrid& grid);
void PRPsaveSettings(const PRPgrid& grid);

// A command of the window's context menu; false when it is not enabled.
bool PRPcommand(int command);
bool PRPcommandEnabled(int command);
