// print/repsortgrid: the sort fields dialog's grid and drop list (see repsortgrid.h).
#include "print/repsortgrid.h"

#include "core/errors.h"
#include "core/texts.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "os/window.h"
#include "listfields/celleditors.h"
#include "listfields/gridnums.h"
#include "print/prinums.h"
#include "print/repsortdialog.h"
#include "values/fldval.h"

// Shows the dialog's working list in a string grid and passes edits, row changes and menu commands
// back to the dialog. Cell text is asked of the dialog at each getCellText, so after a change
// refreshCells has to redraw and reload the editor. The grid counts its header row and column, the
// dialog does not; calls to the dialog subtract fixedRows and fixedColumns, except getCellText,
// which leaves that to cellText. The drop list and the text splitter at the end supply the lines
// of the criterion panes.
repsortgrid::repsortgrid(const FLDCREATE* record, repsortdialog* d) : fldstrgrid(record), dialog(d) {}

intptr_t repsortgrid::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == GRIDmOwner && dialog) {
        if (int(wp) == GRIDaskCommit) {
            // The editor's text goes to the dialog's list, never to the grid's own.
            if (!editor || !editor->holdsCell || FLDisDisabled(editor))
                return 1;
            // With one fixed row and column, grid row 4 and column 2 become sort field 3 and its
            // name.
            const int row = currentRow - fixedRows, column = currentColumn - fixedColumns;
            if (row < 1 || row > REPmaxSortFields || column < 1 || column > REPsortColumns)
                return 1;
            if (!dialog->cellEdited(row, column, editor->str())) {
                // The text was refused, so the editor is loaded again from the cell, and 0 reports
                // the failed commit.
                loadEditor();
                return 0;
            }
            refreshCells();
            return 1;
        }
        if (int(wp) == GRIDaskCellChanged) {
            // The superclass handles the change first, so currentRow is up to date when the dialog
            // is told.
            const intptr_t answer = fldstrgrid::eventProc(win, message, wp, lp, flag);
            if (currentRow > fixedRows)
                dialog->setCurrentRow(currentRow - fixedRows);
            return answer;
        }
    }
    return fldstrgrid::eventProc(win, message, wp, lp, flag);
}

void repsortgrid::getCellText(std::int32_t row, std::int32_t column, fldval& out)
{
    if (dialog)
        dialog->cellText(row, column, out);
    else
        out.setEmptyChar(0);
}

uint32_t repsortgrid::cellBackColour(std::int32_t row, std::int32_t column)
{
    // The header gives 0 and is excluded, which also keeps the index within inheritedRows.
    const int n = row - fixedRows;
    if (dialog && n >= 1 && n <= REPmaxSortFields && dialog->inheritedRows[n])
        return REPcolourInherited;
    return fldstrgrid::cellBackColour(row, column);
}

bool repsortgrid::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    std::int32_t column = 0, row = 0;
    // cellAt fills row, so the tests on row must stay after it.
    if (message == FLDmRightDown && dialog && win == fieldWindow && cellAt(point, column, row) && row > fixedRows &&
        row - fixedRows <= REPmaxSortFields) {
        const os::Point at = os::winClientToScreen(win, os::Point{point.x, point.y});
        contextMenu(row - fixedRows, qpoint{at.x, at.y});
        return true;
    }
    return fldstrgrid::mouseEvent(win, message, key, point, flag);
}

void repsortgrid::contextMenu(int row, qpoint screen)
{
    const auto& track = FLDserviceTable().trackPopupLines;
    if (!track || !dialog)
        return;
    static const int commands[] = {REPsortCmdOwn, REPsortCmdInherit};
    std::vector<FLDpopupLine> lines;
    for (int command : commands) {
        str255 t;
        // The menu texts must be numbered in the order of the commands.
        ERRgetText(REPtextSortMenuFirst + (command - REPsortCmdOwn), nullptr, t);
        lines.push_back(FLDpopupLine{std::string(t.cstring(STRtagOs), std::size_t(t.length())),
                                     dialog->contextMarked(row, command)});
    }
    // The grid may be destroyed while the menu is open; the serial taken beforehand lets the test
    // below find out before dialog is read.
    const uint32_t serial = serialNumber;
    const std::int32_t chosen = track(lines, screen.x, screen.y, screen.x, screen.y);
    if (FLDisSame(this, serial) && chosen >= 1 && chosen <= std::int32_t(lines.size()))
        dialog->contextCommand(row, commands[chosen - 1]);
}

void repsortgrid::refreshCells()
{
    if (!hasWindow())
        return;
    redrawAll(false);
    if (editor && editor->holdsCell)
        loadEditor();
}

void repsortdroplist::setLines(const std::vector<std::string>& lines, std::int32_t current)
{
    newOwnList();
    for (const std::string& line : lines)
        addLine(line);
    // A line out of range, such as 0 or 5 of 4, selects the first.
    setCurrentLine(current >= 1 && current <= std::int32_t(lines.size()) ? current : 1);
}

std::vector<std::string> REPlistTextLines(int number)
{
    str255 t;
    ERRgetText(number, nullptr, t);
    const std::string text(t.cstring(STRtagOs), std::size_t(t.length()));
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The <= keeps an empty last line: "A|B|" gives "A", "B" and "", and an empty text gives one
    // empty line.
    while (from <= text.size()) {
        const std::size_t bar = text.find('|', from);
        lines.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    return lines;
}
