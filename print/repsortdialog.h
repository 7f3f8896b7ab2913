// print/repsortdialog: the sort fields dialog of a report class. A grid of the nine sort fields
// (name, descending, ignore case, subtotals, new page) over a working list of nine rows, and under
// it the break criteria of the current row for its subtotals and its new page, whose fields follow
// the type of the row's field: a grouping for dates, an interval and a start for numbers, a count
// of leading characters for everything else.
//
// The dialog works on a copy of the class's report properties; nothing reaches the class until it
// saves (its confirming button, or closing it), which also tells the design window that opened it.
// A row may be inherited from the superclass: it then holds the superclass's sort field (taken
// when the row was made inherited) and shows in the inherited-item colour.
//
// Invariants: the design window and the dialog point at each other while both live; the dialog
// checks the window's serial before it uses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/container.h"
#include "rows/lsthandle.h"
#include "windows/wrfmt.h"

class repdesignwin;
class repsortgrid;
class fldval;

class repsortdialog : public fldwindow {
public:
    repsortdialog(repdesignwin* design, bool flag);
    ~repsortdialog() override;

    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    // The criterion fields' change events, and the events that save the dialog.
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    bool canClose(int flag, int option) override;

    // The grid: header row, row numbers and the working list's columns.
    void buildGrid();
    // The working list and the copy of the report properties from the class.
    void load();
    // Writes the rows back to the class and tells the design window.
    void save();
    // Fills and shows one criterion pane for a field type (date, numbers, any other).
    void showCriteria(int row, std::int32_t type, int subtype, bool newPage);
    // The panes of the current row: hidden, then shown as its requests and its field's type ask.
    void refreshCriteria();
    // Validates an edited criterion field (21 to 26, 31 to 36) and stores it in the row's
    // criterion; false when the change is refused (a message says why).
    bool checkCriterion(int row, std::int32_t paneField, int event);
    // Makes a row inherited (taking the nearest superclass's own sort field) or the class's own.
    void setInherited(int row, bool inherit);
    // The grid's context menu on a row: its commands, and whether a command shows marked.
    void contextCommand(int row, int command);
    bool contextMarked(int row, int command) const;

    // What a grid cell shows (grid row 1 and column 1 are the headers).
    void cellText(std::int32_t gridRow, std::int32_t gridColumn, fldval& out);
    // A cell's typed text: a name is resolved (a bad one is refused with a message), a flag takes
    // the yes or no text. False when the grid must keep its editing state cleared.
    bool cellEdited(int row, int column, const std::string& text);
    // The current row (1 to 9), whose criteria the panes show.
    void setCurrentRow(int row);

    // A row's name and flags as the working list holds them.
    std::string rowName(int row);
    bool rowFlag(int row, int column);
    void setRowFlag(int row, int column, bool on);
    // The type of a row's field in the class's context; false when the name is no data name.
    bool rowFieldType(int row, std::int32_t& type, int& subtype);
    // A pane's field (number 21 to 26 or 31 to 36), null when it is not there.
    fldbasic* paneField(std::int32_t number);
    bool paneShown(std::int32_t number);
    std::string paneText(std::int32_t number);
    // Types a text into a pane's entry field, or picks a line of its drop list, as the user would.
    void setPaneText(std::int32_t number, const std::string& text);
    void setPaneLine(std::int32_t number, std::int32_t line);
    std::vector<std::string> paneLines(std::int32_t number);
    std::int32_t paneLine(std::int32_t number);
    // Whether the design window that opened the dialog is still there.
    repdesignwin* design() const;

    repdesignwin* designWindow = nullptr;
    std::uint32_t designSerial = 0;
    lsthandle rows;  // nine rows: name, descending, ignore case, subtotals, new page
    WRFMTreportProps props;
    bool inheritedRows[10] = {};
    repsortgrid* grid = nullptr;
    int currentRow = 1;
    int lastMessage = 0;  // the last message shown (0 none)
    bool saved = false;
    bool reloadDesign = true;  // saving reloads the design window (not when it closes the dialog)
    bool openFlag = false;

private:
    void makePane(std::int32_t base);
    void showMessage(int number);
    void fillRow(int row);
    void readRow(int row, wrfmt& format, WRFMTreportEntry& entry);
};

// Brings the design window's open sort fields dialog to the front, or opens one; 0 or an error.
int REPopenSortDialog(repdesignwin& design, os::Win owner = 0);
// The open sort fields dialog of a design window (null when none).
repsortdialog* REPfindSortDialog(const repdesignwin& design);
// Closes the design window's sort fields dialog, which saves what it holds.
void REPcloseSortDialog(repdesignwin& design);
// The line a stored date grouping code selects, and the code a line stands for: date-only
// subtypes (0 to 2) list the date groupings, subtype 6 the time groupings, others both.
std::int32_t REPgroupingLine(int subtype, std::int32_t code);
std::int32_t REPgroupingCode(int subtype, std::int32_t line);
