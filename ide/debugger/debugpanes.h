// ide/debugger/debugpanes: the debugger's panes in a method editor: the method stack list (field
// 9994: the method calls of the viewed context, newest first) and the breakpoint and watch list
// (field 9995: the breakpoints, then a row per kind of break each watched variable has).
//
// The panes stand where the command pane stands and show in the debugger's view (102) only. They
// fill themselves from the debugger's state whenever it broadcasts a change, so they never hold
// a call or a breakpoint that is gone: a row keeps a number (command, breakpoint, watch entry),
// and the call behind a stack row is held through the object registry.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "ide/debugger/debugger.h"
#include "listfields/headedlist.h"
#include "menus/menubarfield.h"

class appinst;
class methodeditor;

inline constexpr int32_t DBGfieldStackList = 9994, DBGfieldBreakList = 9995, DBGfieldPaneBar = 1900;
// The debugger's menus on the pane bar.
inline constexpr int32_t DBGmenuDebug = 1901, DBGmenuBreakpoints = 1902, DBGmenuStack = 1903;
// The Debug menu's sub-menu of going on from the selected line (go, step into, over, trace).
inline constexpr int32_t DBGmenuFromLine = 20220;
// A Stack menu line shows the call of its number (from 1): this command plus the number.
inline constexpr int32_t DBGstackLineBase = 3345;

// One row of a pane list: its icon (and a second one after it), its text and its value.
struct DBGpaneRow {
    int32_t icon = 0;
    std::string text;
    int64_t value = 0;
    DBGcallRef call;  // a stack row's method call
    int32_t icon2 = 0;
};

// Row values of the breakpoint list: a watch's calculation row carries bit 31 with its entry.
inline constexpr int64_t DBGcalcRowBit = int64_t(1) << 31;

// The rows of the stack list and the one to be current (0: none).
std::vector<DBGpaneRow> DBGstackRows(int& current);
// The rows of the breakpoint and watch list.
std::vector<DBGpaneRow> DBGbreakRows();

// The lists' base: a headed list owned by an editor, with the values of its rows.
class DBGpaneList : public fldhlist {
public:
    DBGpaneList(const FLDCREATE* record, methodeditor& editor);
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    // Shows the rows, the given one (1-based) current.
    void showRows(std::vector<DBGpaneRow> rows, int current);
    // The row's icons in a column before its text.
    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override;
    virtual void fill() = 0;
    // The value of a row (noRow when out of range).
    int64_t valueOf(int32_t line) const;
    const std::vector<DBGpaneRow>& rows() const { return shown; }

    methodeditor* owner = nullptr;
    static constexpr int64_t noRow = -1;
    bool framed = true;

protected:
    std::vector<DBGpaneRow> shown;
};

class DBGstackList : public DBGpaneList {
public:
    using DBGpaneList::DBGpaneList;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void fill() override;
    // A row chosen: the editor shows that call at its current line.
    void choose(int32_t line);
};

// The stack list's context menu (menu 20250) for the class an editor shows and the instance it
// debugs: Stop (when there are calls or a go point), closing that instance's task (when it has
// one that is not the default task; "$" in the line is the task's name), then one line per open
// instance of the class (at most 41, from 3411), the debugged one ticked.
inline constexpr int32_t DBGstackMenu = 20250;
void DBGstackMenuSetup(qmenuref ref, const CLASSREF& cls, const appinst* debugged, bool hasCalls);
// The open instances of a class as that menu lists them.
std::vector<appinst*> DBGclassInstances(const CLASSREF& cls);
// Runs a line of that menu: an instance line makes its instance the debugged one (answers true
// then); closing the task asks first, then forgets the instance, stops and asks the task to close.
bool DBGstackMenuCommand(int32_t command, const CLASSREF& cls, appinst*& debugged);

// The commands of the breakpoint list's context menu (menu 20210), by line.
enum : int {
    DBGbreakMenuShow = 1,
    DBGbreakMenuDisable,
    DBGbreakMenuEnable,
    DBGbreakMenuDelete,
    DBGbreakMenuDisableAll,
    DBGbreakMenuEnableAll,
    DBGbreakMenuDeleteAll,
};

class DBGbreakList : public DBGpaneList {
public:
    using DBGpaneList::DBGpaneList;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void fill() override;
    void choose(int32_t line);

    // The watch variable whose row is to be current at the next fill, and its kind of row
    // (calculation or change).
    FVALREF selectVariable;
    bool selectCalculation = false;
};

// Which of the breakpoint list's context menu lines are enabled (index = command) with the given
// row current (1-based, 0 none), and a command of it run on that row.
std::vector<bool> DBGbreakMenuStates(const std::vector<DBGpaneRow>& rows, int current);
void DBGbreakMenuCommand(const std::vector<DBGpaneRow>& rows, int current, int command);

// Fills a debugger menu afresh and sets its lines' states: the Debug menu (going on, stepping,
// the go point), the Breakpoints menu (the selection's breakpoint, clearing, one line per
// breakpoint) and the Stack menu (down, up, one line per method call, the viewed one ticked).
// The menu's lines (and the Debug menu's going-on-from-a-line lines) run as the debugger's
// commands (a remote debugging editor makes them its own while it opens them).
void DBGmenuToDebugger(int32_t menu, qmenuref ref);
void DBGmenuSetup(int32_t menu, qmenuref ref);
// Runs a line of the debugger's menus: a Stack line shows its call, any other is a debugger
// command on the selection.
void DBGmenuCommand(int32_t command);

// The pane bar (field 1900) above the lists: the Debug, Breakpoints and Stack menus, each
// prepared as it opens with the editor's current line as the selection.
class DBGpaneBar : public FLDmenuBar {
public:
    DBGpaneBar(const FLDCREATE* record, methodeditor& editor);
    bool prepareTitle(int title);
    // The bar's menus, in their order.
    std::vector<qmenuref> menus() const;
    methodeditor* owner = nullptr;
};

// Makes the two lists in an editor (in the place of its command pane).
void DBGbuildPanes(methodeditor& editor, fldbasic* parent);
// Shows the lists in the debugger's view, hides them (and shows the command list) in the others.
void DBGshowPanes(methodeditor& editor);
// A click or double click on one of the lists: true when it was theirs.
bool DBGpaneEvent(methodeditor& editor, fldbasic* child, int code);
// Makes the breakpoint list's row of a variable current.
void DBGselectWatchRow(methodeditor& editor, const FVALREF& variable);
// The context menu of a method line at a point (in the client of win): its breakpoint, one-time breakpoint
// and go point (checked where they stand), and going or tracing on to the line. The chosen line
// runs as a debugger command on the position; newWindow (Shift held) shows it in a new editor.
void DBGlineMenu(methodeditor& editor, const DBGposition& position, qpoint at, os::Win win, bool newWindow);
// The icons of the line marks in the line list's margin: the breakpoint's (disabled, watch halt,
// permanent, one-time) and the call's (the go point, another call's line); 0 for none.
void DBGmarkIcons(uint16_t flags, int32_t& breakIcon, int32_t& callIcon);
// Draws an icon of the program's in a box.
void DBGdrawIcon(os::Dc* dc, int32_t icon, const qrect& box);

// The editor's status line: the given text, else the debugger's status text.
void DBGshowStatus(methodeditor& editor, const std::string* text);
