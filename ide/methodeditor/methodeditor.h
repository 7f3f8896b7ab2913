// ide/methodeditor/methodeditor: the method editor window, in which a developer reads and edits the methods of
// one class: the method list (the class's method groups, and under the shown group its methods,
// inherited ones included), the line list of the current method, and the operations on methods
// and lines.
//
// An editor is a window of the program's own (window id 200, built from dialog template 200) whose
// top field is the editor object. Other code finds editors by walking the window objects for id
// 200 (MEDforEachEditor) and asks for a place in a class through MEDopenMethod with a methodpos.
//
// Invariants:
// - The lines of the current method live in the editor's lines buffer (at most 240 lines) until
//   the method is left or reselected; then they are written into the class record. The class
//   record reaches the library when MEDsaveClass runs (deactivation, moving to another class,
//   closing, notification 9).
// - While the editor is locked (no class, or bit 0 of the class's flags set) it shows no methods
//   and every method and line operation does nothing.
// - The method table is rebuilt from the class whenever the class or group changes, so a row
//   never names a method that the class format does not hold.
// UI thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/strings.h"
#include "exec/commandlist.h"
#include "exec/lineedit.h"
#include "ide/classbrowser/classeditor.h"
#include "exec/methodblock.h"
#include "ide/debugger/debugmarks.h"
#include "ide/methodeditor/medmarks.h"
#include "ide/methodeditor/medpane.h"
#include "rows/crb.h"
#include "library/classref.h"
#include "calc/valueref.h"
#include "windows/dialogfields.h"

class appinst;
class methodcall;
class tqappfile;
class INSTFMT;
class recdef;
struct FINDPOS;
struct xwnd;

// ---- numbers of the editor
inline constexpr int32_t MEDwindowId = 200;
inline constexpr int32_t MEDfieldKind = 200;
inline constexpr uint32_t MEDtemplate = 200;
inline constexpr int32_t MEDtreeKind = 1061;
inline constexpr int32_t MEDlinesKind = 1059;
// The fields of the editor's window: the method list in the place of its container, the line list.
inline constexpr int32_t MEDfieldMethodList = 1;
inline constexpr int32_t MEDfieldMethodListPlace = 87;
inline constexpr int32_t MEDfieldLineList = 3;
// Method groups.
inline constexpr int16_t MEDgroupNone = 0;
inline constexpr int16_t MEDgroupOwn = 32000;
inline constexpr int16_t MEDgroupLastField = 0x5fff;
inline constexpr int32_t MEDgroupInstance = 0x6000;
// A group of a running instance (the class's own group 32000 lies in that range but is not one).
inline constexpr bool MEDisInstanceGroup(int32_t group) { return group >= MEDgroupInstance && group != MEDgroupOwn; }
// Groups inherited from a superclass are numbered from here in the group table.
inline constexpr int16_t MEDgroupInheritedBase = 8193;
inline constexpr int MEDmaxLines = 240;
// Row texts longer than this are cut, their last three characters full stops.
inline constexpr int MEDmaxRowText = 240;
// Each block level moves a line this many pixels right.
inline constexpr int MEDindentPerLevel = 16;
inline constexpr int32_t MEDlineMarksSize = 200;
inline constexpr int32_t MEDdefinitionsHeight = 64;
// Commands of the editor arrive as message 1031; these are its own.
inline constexpr int MEDfirstCommand = 2201;
inline constexpr int MEDlastCommand = 2262;
inline constexpr int MEDcmdInsert = 2213;
inline constexpr int MEDcmdDelete = 2214;
inline constexpr int MEDcmdInsertBefore = 2256;
inline constexpr int MEDcmdInsertAfter = 2257;
inline constexpr int MEDcmdNewLine = 2217;
// Notifications of the editor (the window's broadcast).
enum : int {
    MEDnoteSave = 9,
    MEDnoteUndo = 10,
    MEDnoteClassChanged = 11,
    MEDnoteDescription = 13,
    MEDnoteDebugger = 14,
    MEDnotePosition = 15,
    MEDnoteSavePending = 19,
    MEDnoteLibraryState = 25,
    MEDnoteRecordReplaced = 27,
    MEDnoteLibraries = 28,
    MEDnoteContext = 40,
};
// Texts.
enum : int {
    MEDtextReadOnly = 1551,
    MEDtextReadOnlyHalt = 1552,
    MEDtextNoClass = 20046,
    MEDtextCacheOnly = 24016,
    MEDtextTitle = 2808,
    MEDtextTitleField = 2810,
    MEDtextTitleMenu = 2920,
    MEDtextInstanceGroup = 2812,
    MEDtextGroupNone = 2818,
    MEDtextGroupOwn = 2819,
    MEDtextLocked = 2875,
    MEDtextReadOnlyTitle = 24965,
    MEDtextKindNames = 13040,
    MEDtextRemoteKindNames = 13022,
    MEDtextNewName = 15106,
    MEDtextNewWord = 22319,
    MEDtextDeleteQuestion = 1542,
    MEDtextMethodsWord = 1510,
    MEDtextEmptyName = 2998,
    MEDtextNameTaken = 2997,
    MEDtextTabNames = 22300,
};

// Where a caller wants the editor: a class of an open library, a method group and a method of it,
// a line. Callers clear it and fill library, class number and group; method -1 lets the editor
// take the first method that is not inherited, a line of 0 or less selects none.
struct methodpos {
    tqappfile* library = nullptr;
    int32_t classNumber = 0;
    int16_t group = MEDgroupNone;
    int16_t method = -1;
    int32_t line = 0;
    uint8_t flags[2] = {};
    int32_t word = 0;
};

// One row of the method table: the method's class (its defining class for an inherited one), its
// group (the class format's item) and index there, its name.
struct MEDmethodRow {
    CLASSREF cls;
    int16_t group = 0;
    int16_t method = 0;
    std::string name;
    bool inherited = false;
};

// One row of the group table: the class row first, then the class's fields that hold methods.
struct MEDgroupRow {
    CLASSREF cls;
    int16_t group = 0;
    std::string name;
    uint32_t flags = 0;
};

class methodeditor;

// The method list: top-level rows are the groups, children of the shown group its methods (a
// method row's id is its row in the method table).
struct MEDtreeNode {
    std::string text;
    int32_t id = 0;     // a group row's group, a method row's row in the method table
    bool child = false;  // a method row
    int32_t group = 0;   // a method row's group node (its id)
    int32_t icon = 0;
    int32_t statusIcon = 0;  // a method row's, while the list shows status icons
    int32_t colour = -1;     // a method row's text colour (-1: the list's own)
    bool inheritedColour = false;
    bool selected = false;
};

class methodtree {
public:
    explicit methodtree(methodeditor* editor) : owner(editor) {}
    methodeditor* owner = nullptr;
    int32_t editedRow = 0, editedColumn = 0;
    CLASSREF cachedClass;
    bool focusPending = false;
    bool rebuildRequested = false;
    int indentation = 8;
    std::vector<MEDtreeNode> nodes;
    int currentNode = -1;
};

// The line list: one row per line of the current method.
class methodlines {
public:
    explicit methodlines(methodeditor* editor) : owner(editor) {}
    methodeditor* owner = nullptr;
    std::vector<std::string> rows;                // row n - 1 is line n
    std::vector<std::vector<uint8_t>> styles;      // style runs per row
    int32_t parameterColumn = 20;
    // Text colour (red in the low byte) and font style of the seven syntax categories.
    int32_t categoryColours[7] = {0, 255, 32768, 8388608, 26265, 128, 8421504};
    uint8_t categoryStyles[7] = {0, 0, 1, 0, 0, 0, 0};
    bool inheritedMode = false;
    bool visible = true;
    bool colouring = true;
    int currentRow = 0;
    std::bitset<MEDmaxLines + 1> selected;
};

class methodeditor : public classeditor {
public:
    methodeditor(tqappfile* library, int32_t classNumber, int16_t group, int16_t method, int32_t line,
                 const FINDPOS* found);
    ~methodeditor() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    void activate(bool on) override;
    // The class changed elsewhere: the editor reads its methods again (notification 11).
    void refresh() override;
    bool canClose(int flag, int option) override;
    // The line list's marks of a line (1 to 240): the debugger's, which a remote debugging
    // editor adds to.
    virtual uint16_t lineMarkState(int line) const;
    // The window's title from the class's kind, library, name and group (and the method while the
    // method list is hidden).
    void updateTitle();
    // Keeps the undo state (the class record, the marks, the selection) before a destructive
    // change; undo goes back to it (false when nothing is kept).
    void prepareClassChange();
    bool undo();
    // The field whose methods the editor shows becomes the one selected in the class's open design
    // window; with the debugger on, the class's line marks are read again.
    void syncDesignSelection();

    RECREF context;
    int16_t group = MEDgroupNone;
    bool instanceGroup = false;
    bool methodListShown = true;
    bool debuggerMargin = true;
    bool locked = false;
    bool readOnly = false;
    bool readOnlyAtOpen = false;
    int32_t classKind = 0;
    std::string className;
    int16_t currentMethod = -1;
    int16_t currentLine = 0;
    seqnrecbuf lines;
    uint8_t lineState[MEDmaxLines + 1] = {};  // 0: the line may be edited
    appinst* contextInstance = nullptr;
    seqnrec2 lineCopy;
    // The debugger's marks of the class (filled by the debugger while it is active), the copy kept
    // with the undo state, and the marks of the current method's lines (index n for line n, 1 to
    // 240, and a spare 241).
    DBGlineMarks lineMarks;
    DBGlineMarks keptLineMarks;
    uint16_t lineMarkWords[MEDmaxLines + 2] = {};
    bool marksPending = false;
    // The command pane (view 101).
    MEDpane pane;
    // The method description shown in the status line may be edited (an own method's).
    bool descriptionEditable = false;
    bool statusInherited = false;  // the status line shows an inherited method's description
    // A long operation runs: class changes keep no undo state meanwhile.
    bool busy = false;
    // The undo state: a copy of the class record and the selection at that time.
    std::unique_ptr<crb> undoRecord;
    MEDsnapshot undoSelection;
    bool savePending = true;
    bool keepSavePending = true;
    bool built = false;
    int32_t changeCounter = 0;
    bool emptySelectionHidesLines = true;
    bool remoteDebugging = false;
    bool listEventsOn = true;
    bool navigating = false;
    int32_t definitionsHeight = MEDdefinitionsHeight;
    bool automaticValues = true;
    bool skipActivation = false;
    std::vector<MEDmethodRow> methodTable;
    std::vector<MEDgroupRow> groupTable;
    methodtree tree{this};
    methodlines lineList{this};
    std::string title;
    // The method list has the keyboard focus (insert and delete then work on methods).
    bool methodListFocused = false;
    // The lists on the screen are being refilled: their events are the editor's own.
    bool listsDrawing = false;
    // The command list (field 4): its model, what tells the editor of a chosen command, and the
    // pane's command it last followed (the list only follows the line when that changes).
    std::unique_ptr<commandlistfield> commandList;
    std::unique_ptr<commandlisteditor> commandListOwner;
    int32_t commandListFollows = -1, commandListFollowsExternal = 0;
    // A call that is never run: it holds the current method's parameters and locals so that the
    // lines name them (the editor's context points at it while no debugged call is shown).
    methodcall* namingCall = nullptr;
    // The variable panes' tab captions (field 9992).
    std::string tabCaptions;
    // Views: 100 the line list alone, 101 the command pane, 102 the debugger's panes.
    int16_t view = 0;
    bool viewFixed = false;
    bool lowerPaneShown = true;
    bool methodStatusIcons = false;
    // The method drop-down list of the toolbars follows the method list (it is filled and
    // redrawn with it).
    bool toolbarListInUse = false;
    // The current method runs restricted (a remote form's client method): its lines may use only
    // the commands allowed there.
    bool restrictedShown = false;
    // Where a found text position put the editor: the variable panes' tab (0 none; 1 task, 2
    // class, 3 instance, 4 local, 5 parameter) and whether the status line's description is
    // being edited.
    int variableTab = 0;
    bool editingDescription = false;
    // The first pane of the status line (field 80), and its progress bar while one runs.
    std::string statusText;
    bool progressOn = false;
    int32_t progressRange = 0, progressPosition = 0;
};

// ---- finding editors
// Calls fn with every open method editor (front to back); stops when fn answers false.
void MEDforEachEditor(const std::function<bool(methodeditor&)>& fn);
// The editor whose window object this is, or null.
methodeditor* MEDeditorOf(xwnd* object);

// ---- opening and moving
methodeditor* MEDopenMethod(const methodpos& position, const FINDPOS* found, appinst* instance);
// Opens the window of a new editor made for the position (deleted when no window opens).
methodeditor* MEDopenEditor(methodeditor* editor, const methodpos& position);
// 0 when an editor opened or came to the front, 1 when none opened, 101 (with the composed text
// 1551) when the class may not be changed.
int MEDopenClass(tqappfile* library, int32_t classNumber, const FINDPOS* found);
bool MEDshowsPosition(methodeditor& editor, const methodpos& position);
void MEDgoTo(methodeditor& editor, tqappfile* library, int32_t classNumber, int16_t group, int16_t method,
             int32_t line, appinst* instance, bool keepInstance, const FINDPOS* found, bool methodIsRow,
             bool mapGroup);
// The opener of find and replace: a found place in a method (group, method and line; 0 when not
// named). 0, or 1 when no editor opened.
int MEDopenFound(const FINDPOS& position, int32_t group, int32_t method, int32_t line);
bool MEDlibraryIsOpen(void* library);
// The method editor service of the notation: shows a method at a line (0: none).
bool MEDshowMethod(tqappfile* library, int32_t classNumber, int16_t group, int16_t method, int32_t line);
// A design window's method commands (24 a field's line of the class, 25 the class's methods, 28
// those of the class defining the first selected inherited field, else of the superclass).
void MEDopenDesignMethods(void* window, int command, int32_t line);
// Opens the editor on the methods of an item of a class: 0 the class's own, else a field's.
void MEDopenMethodEditor(tqappfile* library, int32_t classNumber, int32_t item);

// ---- class changes and writing back
void MEDbroadcastClassChange(const CLASSREF& cls, int flag, int method);
void MEDforgetInstance(appinst* instance);
// The instance whose values the editor's context shows (none: the class's); the context is built
// again when it changes.
void MEDsetContextInstance(methodeditor& editor, appinst* instance);
void MEDsaveClass(methodeditor& editor, bool release, bool clearMenus);
void MEDloadClassInfo(methodeditor& editor);

// ---- the method table (medtable.cpp)
// Rebuilds the method and group tables; with a method (>= 0) the row of that method becomes the
// list's current node.
void MEDloadMethodTable(methodeditor& editor, int16_t method);
// For a row of 1 or more: the class format's item and method of the row (an inherited row fails;
// group 32000 gives the method and 0). A row of 0 or less gives the editor's group (1 for group
// 32000) and -1.
bool MEDgroupLookup(const methodeditor& editor, int row, int16_t& a, int16_t& b);
bool MEDrowPosition(const methodeditor& editor, int row, CLASSREF& cls, int16_t& group, int16_t& method);
int32_t MEDgroupMethodCount(const methodeditor& editor, INSTFMT& format);
int MEDfirstEditableMethod(const methodeditor& editor);
int MEDfindMethodRow(const methodeditor& editor, const CLASSREF& cls, int16_t group, int16_t method);
bool MEDisInheritedMethod(const methodeditor& editor, int row);
void MEDcurrentPosition(const methodeditor& editor, int16_t& group, int16_t& method, int32_t& ident);

// ---- the method list (medtree.cpp)
void MEDfillGroups(methodeditor& editor);
void MEDfillMethods(methodeditor& editor, int16_t group, bool keep);
void MEDrefreshMethodList(methodeditor& editor);
int MEDrowOfMethod(const methodeditor& editor, int methodRow);
int MEDmethodOfRow(const methodeditor& editor, int listRow);
// The node of a list row (1 to the row count; null outside), and whether the row is a selected
// method row.
const MEDtreeNode* MEDnodeOfRow(const methodeditor& editor, int listRow);
bool MEDisMethodRowSelected(const methodeditor& editor, int listRow);
int MEDsingleSelectedRow(const methodeditor& editor);
bool MEDselectMethodRow(methodeditor& editor, int methodRow);
// Selection counts: group rows, own methods, inherited methods, methods in all, mixed.
struct MEDselectionCounts {
    int groups = 0, own = 0, inherited = 0, methods = 0;
    bool mixed = false;
    int methodGroupNode = -1, lastGroupNode = -1;
};
MEDselectionCounts MEDcountSelection(const methodeditor& editor);
// The text of a list row: for drawing, an own method's name is followed by " (" its id ")" while
// the method ids option is on; the plain text (type-ahead and tips) is empty for the row being
// renamed and in a locked editor.
std::string MEDrowTextOf(const methodeditor& editor, int listRow, bool forDrawing);
// Makes the editor show the group of the list's current node.
void MEDgoToSelectedNode(methodeditor& editor);
// Finishing an in-place rename of a method row: 0, or the message shown (2997, 2998).
int MEDrenameMethodRow(methodeditor& editor, int listRow, const std::string& text);
// Opens a name editor over an own method's row of the method list (not for the class's own
// methods alone, a read-only or a locked editor); what is typed goes to MEDrenameMethodRow.
inline constexpr int32_t MEDmaxNameLength = 255;
void MEDstartRename(methodeditor& editor, int listRow, int column);
// The icon of a group row (see the tables of the method list), and the tables behind it.
int32_t MEDgroupIcon(const methodeditor& editor, int groupRow);
int32_t MEDclassKindIcon(int classKind);
int32_t MEDfieldKindIcon(int fieldKind);

// ---- the lists on the screen (medlistfields.cpp)
// Puts list fields in the places of the template's method list and line list.
void MEDmakeListFields(methodeditor& editor);
// Copies the method tree and the line rows into the list fields, their current rows included.
void MEDdrawLists(methodeditor& editor);
// A click on one of the lists: the method or line clicked becomes current. False for any other
// field or event.
bool MEDlistFieldEvent(methodeditor& editor, fldbasic* child, int code);
// The command pane's choice lists (fields 12 to 15, 17 to 22, 36 and 37): list fields made in
// place of the template's items, drawn with the pane's rows and current row, and read back (the
// current and selected rows) before the pane handles a click on one.
bool MEDisPaneList(int number);
void MEDmakePaneLists(methodeditor& editor);
void MEDdrawPaneList(methodeditor& editor, const MEDpaneField& field);
void MEDreadPaneList(methodeditor& editor, fldbasic* child);
// The command list (field 4): the groups of commands with the path to the current line's command
// open; a click on a command gives the line that command, a click on a group opens it.
void MEDdrawCommandList(methodeditor& editor);

// ---- the line list (medlines.cpp)
void MEDfillLines(methodeditor& editor, int first, int last, int select);
// The line list's margin, left of every line's text (the debugger's marks).
inline constexpr int32_t MEDlineMargin = 20;
// Draws a line's text in its row (the text's rectangle, right of the margin): from its block
// level's indentation, run by run in its syntax categories' colours (the inherited colour for an
// inherited method, grey for a line that may not be edited, one colour on the highlight), the
// parameters from the parameter column on when the command's name ends left of it. y is the
// text's top.
void MEDdrawLine(methodeditor& editor, os::Dc* dc, const qrect& r, int32_t row, bool highlighted, int32_t y);
// Binds the editor's context to the current method's variables (a fresh naming call each time,
// so that a changed definition shows) and to the class whose lines it shows: an inherited
// method's lines are read in its defining class, whose variables they name; nothing while the
// context belongs to another call.
void MEDrebuildContext(methodeditor& editor);
// Gives the method's lines the local and parameter definitions the definitions pane changed: 0 or
// the error (1109 without memory).
int MEDsyncLocalDefinition(methodeditor& editor, recdef& definition);
// The class whose lines the editor shows: the current method's defining class when it is
// inherited, else the editor's class.
CLASSREF MEDlinesClass(const methodeditor& editor);
// The editor's context for its own class (the variable definitions it edits), whichever
// method's lines it shows.
RECREF MEDclassContext(const methodeditor& editor);
// The values pane reads its variables' values again: false when the editor shows none.
bool MEDrefreshValuesPane(methodeditor& editor);
void MEDreleaseMethodVariables(methodeditor& editor);
// A halt shows its call: the editor's lines and values name and read that call's variables until
// the halt ends, when every editor goes back to the variables of its current method.
void MEDshowHaltedCall(methodeditor& editor, methodcall* call);
void MEDforgetHaltedCalls();
// A line's row text: the indentation prefix for a block level above 0, cut to 240 characters.
std::string MEDrowText(const std::string& text, int level);
// Marks each quoted stretch after the command name (both quotes included) as a run of the quoted
// category in a line's style runs (2-byte entries: 1-based start, kind in the low 3 bits and the
// length in the 5 above); a comment line gets nothing.
inline constexpr int MEDquotedCategory = 6;
void MEDcolourQuotes(const std::string& text, std::vector<uint8_t>& runs);
// The parameter column after the column handle was dropped at x: 20 (no column) below 30.
void MEDdropColumnHandle(methodeditor& editor, int32_t x);
// Notation attributes 870 to 879 of the line list: operation 0 reads, 9 assigns, 10 tells
// whether it can be assigned. A colour within 15 of the window background in each of its
// channels is refused (result 0). False for any other attribute.
bool MEDlinesAttribute(methodeditor& editor, int id, int operation, int32_t value, int32_t& result);

// ---- operations on methods and lines (medops.cpp)
void MEDselectMethod(methodeditor& editor, int row, int line, int32_t ident);
void MEDsetCurrentLine(methodeditor& editor, int line, bool keepCopy);
// The variable panes' tabs for the editor's class and whether a method is current.
void MEDupdateTabs(methodeditor& editor);
void MEDselectLine(methodeditor& editor, int line);
// Command 2206: goes to the method that the current line calls (in this editor for a method of
// its class, else in the editor of that class); beeps when the line names no method.
void MEDgoToCalledMethod(methodeditor& editor);
// Opens an editor on the class that defines the current (inherited) method, at that method;
// beeps for a method of the editor's own class.
void MEDopenDefiningClass(methodeditor& editor);
bool MEDconfirmDeleteMethods(methodeditor& editor, int row);
void MEDinsertOrDelete(methodeditor& editor, bool remove, int position);
// Removes the selected methods or lines: 0.
int MEDremoveSelected(methodeditor& editor, bool methods, bool reselect, int* lastRemoved);
bool MEDremoveMethod(methodeditor& editor, int row, INSTFMT& format);
// Command 2217: a new line after the current one (inserted when its place holds a line).
void MEDnewLine(methodeditor& editor);
// Writes the current method's lines into the class record (the method stays current).
int MEDstoreLines(methodeditor& editor);
// Commands 2221 and 2222: the selected lines commented out, or restored from their comment.
void MEDcommentLines(methodeditor& editor, bool commentOut);
// The status line's progress bar for work on more than threshold items: the pane's text is kept
// in the buffer while the bar shows, and put back at the end.
void MEDprogressBegin(methodeditor& editor, std::string& kept, int threshold, int count);
void MEDprogressEnd(methodeditor& editor, const std::string& kept, int threshold, int count);

// ---- the clipboard and method changes (medclip.cpp)
// Copies the selected methods (as a method block) or lines (as text): 0 or the error.
int MEDcopySelected(methodeditor& editor, bool methods);
// Copies and then removes; a failed copy shows text 4065 and removes nothing.
int MEDcutSelected(methodeditor& editor, bool methods);
// 0 when something was pasted, 1 when nothing was (or it was refused).
int MEDpasteClipboard(methodeditor& editor, bool methods, bool ask);
bool MEDclipboardHoldsMethods();
// A variable a paste of methods added to the class: its group (121 or 126), column and name.
struct MEDpastedVariable {
    int32_t group = 0;
    int column = 0;
    std::string name;
};
// The pasted variables that a superclass has already are removed again: the pasted lines then
// use the superclass's, as the class's own lines do.
void MEDprunePastedVariables(methodeditor& editor, const std::vector<MEDpastedVariable>& pasted);
// The method a notation call line names (after "Do": "$cinst.$total()", "$ctask.", "$cfield."): the class
// (the method's class or a superclass, the task class) and the method; false when none.
bool MEDdecodeMethodTarget(methodeditor& editor, seqnrec& line, CLASSREF& target, int16_t& method);
bool MEDoverrideMethod(methodeditor& editor, int row);
bool MEDinheritMethod(methodeditor& editor, int row);

// ---- views, panes and settings (medviews.cpp)
inline constexpr int16_t MEDviewLines = 100, MEDviewCommands = 101, MEDviewDebugger = 102;
// The options all method editors share: method ids shown after their names (not stored), word
// tips (setting 1022) and line checking (setting 1026).
struct MEDsharedOptions {
    bool methodIds = false;
    bool wordTips = true;
    bool lineChecking = false;
};
MEDsharedOptions& MEDshared();
// View 0 chooses by the read-only state; a fixed view changes only when forced.
void MEDsetViewMode(methodeditor& editor, int16_t view, bool force);
// which: 3 syntax colouring, 9991 the lower pane; how: 0 hide, 1 show, 2 toggle, 3 ask. The
// state after.
bool MEDtogglePane(methodeditor& editor, int which, int how);
void MEDsetReadOnly(methodeditor& editor, bool readOnly);
// The definitions pane's cells become editable or not with the editor's read-only state.
void MEDrefreshDefinitionsEditable(methodeditor& editor);
void MEDsetDebugMode(methodeditor& editor, bool on);
void MEDshowMethodList(methodeditor& editor);
// Restores the settings of group 5 into the editor, or stores them.
void MEDsettings(methodeditor& editor, bool restore);
// The method list's single selected method row made current: its row, or -1.
int MEDselectListedMethod(methodeditor& editor);

// ---- commands (medcommands.cpp)
// An editor command (message 1031): true when it was one of the editor's.
bool MEDlistCommand(methodeditor& editor, int command);
// The class's design editor while one is open (none for a class without one).
fldbasic* MEDdesignEditorOf(const methodeditor& editor);
// A command number that is not the editor's (below 2201 or from 2300 to 3000) goes to the design
// editor as that number plus 2400; 2404 brings the design editor forward. False without one.
bool MEDforwardCommand(methodeditor& editor, int command, intptr_t argument);
// Command 2211's work: the current method queued on the main context as a call (on the shown
// instance, else on the class); a beep without a method of the editor's own.
void MEDrunMethod(methodeditor& editor);
// The Edit menu's commands on the focused list (the method list or the line list): undo, cut,
// paste, copy and clear; cut, paste and clear keep the undo state first.
enum : int { MEDeditUndo = 1, MEDeditCut = 2, MEDeditPaste = 3, MEDeditCopy = 4, MEDeditClear = 5 };
void MEDeditCommand(methodeditor& editor, int which);
// Command 2235's work: the editor goes to the group of the method list's current row (a row of
// another class stands for the group of that name in the editor's class: message 25161 when it
// has no name or the class no such group, 25160 when several groups have that name).
void MEDswitchGroup(methodeditor& editor);
// Command 2203's work: the class as stored in its library again, the editor's unsaved changes
// dropped.
void MEDrevertClass(methodeditor& editor);

// ---- queries of find and replace
bool MEDoneMethodSelected(const methodeditor& editor);
int MEDfirstSelectedGroup(const methodeditor& editor);
int MEDfirstSelectedMethodId(const methodeditor& editor);
bool MEDisLineSelected(const methodeditor& editor, int line);
