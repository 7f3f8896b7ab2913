// ide/debugger/vvwviewer: the value viewer (window 1940). It shows the value of one variable (or column, or
// notation item), keeps it up to date while methods run, lets the developer change it and offers
// the watch commands on it.
//
// The value pane switches between four display fields by the value's type: the value as text
// (field 100: character, boolean, date, number, integer, sequence, item reference, constant and
// object values), the list grid (101: lists and rows), the picture (102) and the binary editor
// (103). An edit is written back to the variable when the developer leaves the field, moves to
// another variable, deactivates or closes the window; a value that cannot be converted leaves the
// variable as it was. After a write, every other method editor and value viewer is told
// (notification 16), so that it shows the new value.
//
// The pane and the window are models: the window on the display copies them into its fields, and
// tests work them directly. Questions and messages go through VVWprompts (vvwbinary.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "ide/debugger/vvwbinary.h"
#include "windows/dialogfields.h"

class fldval;
class qlist;

inline constexpr int32_t VVWwindowTemplate = 1940;
// The display fields of the value pane, and the window's status line.
enum : int { VVWshowsEntry = 100, VVWshowsGrid = 101, VVWshowsPicture = 102, VVWshowsBinary = 103 };
inline constexpr int VVWfieldStatus = 11;
// The window's commands (its menu lines and toolbar controls).
enum : int {
    VVWcmdBreakOnChange = 1,  // 1 to 7: the watch commands on the variable
    VVWcmdLastWatch = 7,
    VVWcmdReuse = 10,
    VVWcmdSaveSettings = 11,
    VVWcmdRefresh = 20,
    VVWcmdOption1 = 22,
    VVWcmdOption2 = 23,
    VVWcmdOption3 = 24,
    VVWcmdNull = 1000,
    VVWcmdPrint = 1018,
    VVWcmdMakeCurrent = 3401,
    VVWcmdToggleSelected = 3402,
    VVWcmdInsertRow = 3403,
    VVWcmdAddRow = 3404,
    VVWcmdDeleteRow = 3405,
    VVWcmdDeleteFrom = 3406,
    VVWcmdRemoveAll = 3407,
    VVWcmdGoToRow = 3408,
};
// The watch commands that commands 1 to 6 and 7 run.
inline constexpr int VVWwatchFirst = 3461, VVWwatchLast = 3468;
enum : int {
    VVWtxtTitle = 20052,
    VVWtxtNoVariable = 20053,
    VVWtxtNull = 25015,
    VVWtxtAskNull = 10650,
    VVWtxtPrintLine = 20575,
    VVWtxtGoToRow = 22075,
    VVWtxtSelectedLine = 20409,
    VVWtxtObjectCell = 20648,
};
inline constexpr int VVWmenuRows = 20397;
// The settings group of the value viewer and its keys.
inline constexpr int VVWsettingsGroup = 10;
enum : int {
    VVWkeyReuse = 1000,
    VVWkeyOption1 = 1001,
    VVWkeySignature = 1005,
    VVWkeyColumnOption = 1010,
};
// The notifications the viewers take: values changed (16, 17), owners gone (18, 28).
enum : int32_t { VVWnoteChanged = 16, VVWnoteChangedAll = 17, VVWnoteOwnerGone = 18, VVWnoteClassGone = 28 };
// Values of character type longer than this show with the wait cursor.
inline constexpr int32_t VVWlongText = 100000;

// The list grid (field 101): the shown list (a copy; edits go to the variable's own list), the
// current cell, and whether a row shows transposed (its columns as lines).
class VVWlistGrid {
public:
    VVWlistGrid();
    ~VVWlistGrid();
    void setList(fldval& value, bool rowForm);
    void clear();
    qlist* list() const { return list_.get(); }
    bool rowForm() const { return rowForm_; }
    int rows() const;
    int columns() const;
    // Column 1 of a list line is its number, then " S" when it is selected or " C" when it is the
    // current line; in the transposed form column 1 names the column and column 2 its value.
    std::string cellText(int row, int column) const;
    std::string headerText(int column) const;
    int row = 1, column = 1;
    int columnOption = 0;

private:
    std::unique_ptr<qlist> list_;
    bool rowForm_ = false;
};

// The text shown for the entry field (100), as the pane loads it.
struct VVWentry {
    std::string text;
    bool readOnly = false;
    bool grey = false;  // a NULL value
    bool changed = false;
};

class VVWvaluePane {
public:
    explicit VVWvaluePane(VVWprompts& prompts);

    // Takes a variable and shows its value.
    void setVariable(const FVALREF& variable);
    // The entry's text as a value of the variable's type; false when it does not convert (or, for
    // an item reference, does not evaluate).
    bool textToValue(fldval& out);
    // A cell of the list grid typed (row and column of the grid): the text converted to the
    // column's type goes into the list, and the list to the variable. False for a cell that holds
    // no value (the line numbers, the column names) or a text that does not convert.
    bool storeCell(int row, int column, const std::string& text);

    FVALREF variable;
    int32_t type = 20;
    int subtype = 0;
    int32_t maxLength = 0;
    bool objectEmpty = false;
    int shown = 0;  // the display field shown; 0 before the first showing
    VVWentry entry;
    VVWlistGrid grid;
    std::vector<unsigned char> picture;
    bool pictureChanged = false;
    VVWbinaryGrid binary;
    bool nullDown = false;
    bool nullVisible = true;
    bool nullRunning = false;
    bool modal = false;
    bool notify = true;
    // The window whose viewers are not told of its own writes.
    fldbasic* owner = nullptr;
    VVWprompts& prompts;

private:
    friend void VVWshowValue(VVWvaluePane& pane);
    friend bool VVWapplyEdit(VVWvaluePane& pane, bool forced);
    void loadEntry(fldval& value);
    void loadField(fldval& value);
    bool writeValue(fldval& value);
    bool nullWrite();
};

// Reads the value again and shows it in the field its type asks for.
void VVWshowValue(VVWvaluePane& pane);
// Writes the shown field's edit to the variable; forced writes an unchanged entry too. True when
// a value was written.
bool VVWapplyEdit(VVWvaluePane& pane, bool forced);
// The NULL switch (command 1000) was pressed (down) or released: a value that is not empty is
// made NULL only after the developer agrees; the value is written and shown again.
void VVWnullCommand(VVWvaluePane& pane, bool down);

// The value viewer window.
class VVWwindow : public fldDialogWindow {
public:
    explicit VVWwindow(VVWprompts& prompts);
    ~VVWwindow() override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    bool canClose(int flag, int option) override;
    void activate(bool on) override;
    // The text field, and the NULL switch: leaving the field writes its text, a click on the
    // switch runs it.
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    // Runs a command of the window (message 1031); false for one it does not know.
    bool command(int command);
    // The menu lines' states: (line, enabled, ticked).
    std::vector<VVWmenuLine> menuState() const;
    // The list grid's context menu for a list row (0: none clicked): its lines, or empty when the
    // value is no list or has no rows and no columns to add one to.
    std::vector<VVWmenuLine> gridMenu(int row);
    // The window's title and status line as they show now.
    std::string title() const;
    std::string status(int part) const;
    // Copies the pane into the window's fields (a window on the display only).
    void showFields();
    // Takes a variable (the old one's edit applied first) and shows it.
    void takeVariable(const FVALREF& variable);

    VVWvaluePane pane;
    RECREF context;
    bool reuse = false;
    bool options[3] = {true, true, true};
    bool closing = false;
    int clickedRow = 0;
    bool dialogOpen = false;

private:
    void rowCommand(int command);
    void printList();
    // The field the value's type asks for (the text, the list grid, the picture or the binary
    // dump) shown in the text's place with the pane's value, the others hidden.
    void showValueField();
};

// Opens a value viewer on a variable: a viewer that shows the variable already comes to the front;
// else one that is reused takes it; else a new one opens. line and column (line not 0) select a
// cell of the list grid. A modal viewer runs the main loop until it is closed. The viewer, or
// null when none could open.
VVWwindow* VVWopen(const FVALREF& variable, const RECREF& context, int line, int column, bool modal, bool notify);
// The confirmation with a "do not ask again" box (settings group 10): true for yes; a setting
// that is on answers yes without asking.
bool VVWconfirm(int key, int textNumber);
// The open value viewers, front to back.
std::vector<VVWwindow*> VVWviewers();
// The prompts the viewers use (a test sets its own; null puts back the dialogs).
VVWprompts& VVWgetPrompts();
void VVWsetPrompts(VVWprompts* prompts);
// The window's title for a variable: text 20052 with the variable's name, or 20053 for none.
std::string VVWtitleFor(const FVALREF& variable);
// A text typed for a variable as a value of its type (NULL when null is set): a character value
// takes the text as it stands; other types read at most 255 characters without the blanks around
// them; an item reference evaluates the text as a notation path in the variable's context. False
// when the text does not convert.
bool VVWtextToValue(const FVALREF& variable, int32_t type, int subtype, const std::string& text, bool null,
                    fldval& out);
// A value's whole text in the internal character set.
std::string VVWvalueText(fldval& value);
// The width text of a printed list of n columns: "n:Mw,Mw,..." with w 180 / n, at least 30.
std::string VVWprintWidths(int columns);
// The binary editor's entries as the viewers call them.
void VVWbinarySetValue(VVWbinaryGrid& grid, fldval& value);
bool VVWbinaryCommand(VVWbinaryGrid& grid, int command);
void VVWbinaryStatusText(const VVWbinaryGrid& grid, std::string& text);
