// The headed list's cells edited in place: a second, slow click on a cell of the current line (or
// method 279) opens the in-place editor over it; the field's own questions (message 1025) become
// events 69 to 71 for a class field. See headedlist.h.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/keys.h"
#include "core/ticks.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/inplaceedit.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "listfields/grid.h"
#include "listfields/headedlist.h"
#include "os/scrollbar.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "notation/item.h"
#include "notation/instanceitem.h"
#include "notation/params.h"
#include "values/fldval.h"
#include "windows/fieldmethods.h"
#include "windows/subwindow.h"
#include "windows/subwinfield.h"
#include "windows/winfields.h"
#include "windows/winnums.h"

namespace {

// Turns a click on a cell of the current line into an open in-place editor and answers what that
// editor asks. A press notes the cell in pendingEditLine and pendingEditColumn, the release stamps
// pendingClickTime and holds the mouse capture, and moves or null messages open the editor once
// the double-click time is over. While the editor is open, editedLine and editedColumn name its
// cell. Events and class methods may destroy the field, so serialNumber is taken before such a
// call and FLDisSame is tested before members are used again.
constexpr int32_t moveSlop = 3;

}  // namespace

// Calls the class's method named by HLpropCellText with line, column and strip, and takes its
// result as the text. On false `text` is untouched; an empty result still counts as an answer, so
// a method can open the editor empty.
bool fldhlist::cellTextOfMethod(const HLcellRecord& cell, std::string& text)
{
    appinst* instance = SUBWINlineOwnerOf(this);
    if (!instance || !instance->readyForUse())
        return false;
    notationitem* fields = NOTnewPlainItem(WINgroupFields, INSTnewItemRef(instance, nullptr, 0));
    std::unique_ptr<notationitem> item(fields ? new fielditem(this, fields, 0) : nullptr);
    if (!item)
        return false;
    fldval line, column, strip, result;
    line.setLong(cell.line);
    column.setLong(cell.column);
    NOTsetBool(strip, cell.strip);
    fldval* values[] = {&line, &column, &strip};
    notationparams block(item.get(), nullptr, values, -3);
    str255 name;
    NOTgetItemName(HLpropCellText, name);
    fldvalbuf method;
    method.setChar(name, 0);
    const uint32_t serial = serialNumber;
    if (!WINSTnamedMethod(item.get(), method, HLpropCellText, 0, 0, block, result) || !FLDisSame(this, serial))
        return false;
    const unsigned char* chars = nullptr;
    int32_t length = 0;
    result.getCharData(STRtagOs, chars, length);
    text.assign(chars && length > 0 ? reinterpret_cast<const char*>(chars) : "", size_t(std::max(length, 0)));
    return true;
}

bool fldhlist::sendCellEvent(int32_t code, int32_t line, int32_t column, const std::string* text)
{
    fldval lineValue, columnValue, textValue;
    lineValue.setLong(line);
    columnValue.setLong(column);
    if (!text)
        return FLDsendEventWithParams(this, code, {FLDeventParam{FLDparLine, &lineValue}, FLDeventParam{FLDparColumn, &columnValue}});
    textValue.setCharData(STRtagOs, text->data(), int32_t(std::min<size_t>(text->size(), 255)), 0);
    return FLDsendEventWithParams(this, code,
                         {FLDeventParam{FLDparLine, &lineValue}, FLDeventParam{FLDparColumn, &columnValue},
                          FLDeventParam{FLDparText, &textValue}});
}

intptr_t fldhlist::answerOwner(uintptr_t code, intptr_t lp)
{
    // Events go out for a class field outside design mode. Otherwise HLaskMayEdit answers 0, so no
    // edit starts, while HLaskStore and HLaskEditEnded answer 1.
    const bool reports = isClassField() && !inDesign();
    switch (code) {
    case HLaskMayEdit: {
        auto* cell = reinterpret_cast<HLcellRecord*>(lp);
        return cell && reports && sendCellEvent(FLDevCellEditing, cell->line, cell->column, nullptr);
    }
    case HLaskCellText: {
        auto* cell = reinterpret_cast<HLcellRecord*>(lp);
        if (!cell)
            return 0;
        // A class field's own method of the cell text's name gives the editor its text.
        const uint32_t serial = serialNumber;
        if (!(reports && cellTextOfMethod(*cell, cell->text))) {
            // A false from cellTextOfMethod may also mean that the field is gone, and getCellText
            // needs a living one.
            if (!FLDisSame(this, serial))
                return 0;
            cell->text = getCellText(cell->line, cell->column, cell->strip);
        }
        if (cell->strip && editLength > 0 && cell->text.size() > size_t(editLength))
            cell->text.resize(size_t(editLength));
        return 1;
    }
    case HLaskStore: {
        auto* commit = reinterpret_cast<FLDinplaceCommit*>(lp);
        if (!reports || !commit)
            return 1;
        return sendCellEvent(FLDevCellStoring, editedLine, editedColumn, &commit->text);
    }
    case HLaskEditEnded: {
        // Copied because the reset comes before the event: getLineText leaves out the cell that
        // these members name, so with them still set the line would be drawn without its text.
        const int32_t line = editedLine, column = editedColumn;
        const uint32_t serial = serialNumber;
        // The edited cell is drawn again whoever answers.
        editedLine = editedColumn = 0;
        invalidateRect(nullptr);
        if (!reports)
            return 1;
        const bool answer = sendCellEvent(FLDevCellEdited, line, column, nullptr);
        return FLDisSame(this, serial) && answer;
    }
    default: return 0;
    }
}

// One-based column at x, with the scroll offset already added. With edges 0, 50, 120 x = 49 gives
// 1 and x = 50 gives 2. The last visible column takes whatever no earlier one matched, such as a
// point beyond its edge; with no visible column the result is 0.
int32_t fldhlist::columnUnder(int32_t x) const
{
    const int32_t last = lastVisibleColumn();
    for (int32_t c = 0; c < last; ++c)
        if (columns[size_t(c)]->visible() && x >= edges[size_t(c)] && x < edges[size_t(c) + 1])
            return c + 1;
    return last + 1;
}

// Ends the wait between the release and the opening of the editor, and does nothing outside it. A
// class field has already allowed this edit through HLaskMayEdit, so it is told HLaskEditEnded for
// the same cell although no editor opened.
void fldhlist::cancelPendingEdit()
{
    os::Win win = FLDgetHwnd(this);
    if (!win || !WNDhasCapture(win, 1) || !pendingClickTime)
        return;
    pendingClickTime = 0;
    if (isClassField()) {
        editedLine = pendingEditLine;
        editedColumn = pendingEditColumn;
    }
    pendingEditLine = pendingEditColumn = 0;
    const uint32_t serial = serialNumber;
    if (isClassField())
        answerOwner(HLaskEditEnded, 0);
    if (FLDisSame(this, serial) && WNDhasCapture(win, 1))
        WNDreleaseCapture(1);
}

bool fldhlist::cellMouse(os::Win win, uint32_t message, const qkey& key, qpoint point)
{
    const bool editing = editLength > 0;
    if (!editing || inDesign())
        return false;
    switch (message) {
    case FLDmLeftDown: {
        cancelPendingEdit();
        pendingEditLine = pendingEditColumn = 0;
        const int32_t n = lineAtPoint(point);
        if (!n || key.isShift() || key.isCtrl() || FLDisDisabled(this))
            return false;
        // The line must have been chosen before this press; a press on another line prepares no
        // edit.
        if (multiple() ? !isLineSelected(n) : n != getCurrentLine())
            return false;
        if (lastVisibleColumn() < 0)
            return false;
        HLcellRecord cell{n, columnUnder(point.x + scrollOffset())};
        const uint32_t serial = serialNumber;
        const bool may = answerOwner(HLaskMayEdit, reinterpret_cast<intptr_t>(&cell)) != 0;
        if (!FLDisSame(this, serial))
            return true;
        if (may) {
            pendingEditLine = cell.line;
            pendingEditColumn = cell.column;
            editDownPoint = point;
        }
        return false;
    }
    case FLDmLeftUp: {
        if (!WNDhasCapture(win, 1) || !pendingEditLine || pendingClickTime)
            return false;
        pendingLine = 0;
        // Zero means that no wait is running, so a tick count of 0 is stored as 1.
        pendingClickTime = std::max<uint32_t>(TIMEticks(), 1);
        // The list's own button-up (the click event) runs; the capture stays for the slow second click.
        const uint32_t serial = serialNumber;
        fldboundlist::mouseEvent(win, message, key, point, true);
        // The click event may have cancelled the edit or destroyed the field. Without the capture
        // the branch for moves below would do nothing.
        if (FLDisSame(this, serial) && pendingClickTime && !WNDhasCapture(win, 1))
            WNDsetCapture(win, 1);
        return true;
    }
    case FLDmLeftDouble: cancelPendingEdit(); return false;
    case FLDmMouseMove:
    case os::msg::null: {
        if (!WNDhasCapture(win, 1))
            return false;
        if (!pendingClickTime) {
            // The button is still down here, and a drag drops the edit: from x = 100, 103 keeps it
            // and 104 drops it.
            if (pendingEditLine &&
                (std::abs(point.x - editDownPoint.x) > moveSlop || std::abs(point.y - editDownPoint.y) > moveSlop))
                pendingEditLine = pendingEditColumn = 0;
            return false;
        }
        if (!pendingEditLine) {
            pendingClickTime = 0;
            pendingEditColumn = 0;
            WNDreleaseCapture(1);
            return true;
        }
        // Until this time is over a second press may still make a double click, whose message
        // cancels the edit. Null messages come here too, so the wait can end while the pointer
        // rests.
        if (TIMEsince(pendingClickTime) < TIMEdoubleClickTicks())
            return true;
        openPendingEdit(win);
        return true;
    }
    default: return false;
    }
}

void fldhlist::openPendingEdit(os::Win win)
{
    // The wait ends before the click event goes out; with the time still set, a mouse message
    // handled during the event could open the editor again.
    pendingClickTime = 0;
    WNDreleaseCapture(1);
    const int32_t line = pendingEditLine, column = pendingEditColumn;
    if (line < 1 || line > getLineCount()) {
        pendingEditLine = pendingEditColumn = 0;
        return;
    }
    selectAll(false);
    setLineSelected(line, true);
    setCurrentLineCore(line, false, false);
    WNDupdateWindow(win);
    const uint32_t serial = serialNumber;
    if (!sendLineEvent(FLDevClick, line) || !FLDisSame(this, serial))
        return;
    startCellEdit(line, column);
    if (FLDisSame(this, serial))
        pendingEditLine = pendingEditColumn = 0;
}

// Opens the editor on the current line without a click or a wait. `column` is one-based, hence the
// +1 on lastVisibleColumn. True means that the class allowed the edit, even if startCellEdit then
// returned early.
bool fldhlist::editCellOfCurrentLine(int32_t column, bool focusFirst)
{
    if (!FLDEDMULfocusFirst(this, focusFirst))
        return false;
    const uint32_t serial = serialNumber;
    getList();
    const int32_t line = getCurrentLine();
    if (editLength <= 0 || FLDglobals().focus != this || line < 1 || line > getLineCount() || !FLDgetHwnd(this))
        return false;
    if (multiple() && !isLineSelected(line))
        return false;
    if (column < 1 || column > lastVisibleColumn() + 1)
        return false;
    HLcellRecord cell{line, column};
    if (!answerOwner(HLaskMayEdit, reinterpret_cast<intptr_t>(&cell)) || !FLDisSame(this, serial))
        return false;
    pendingEditLine = line;
    pendingEditColumn = column;
    startCellEdit(line, column);
    if (FLDisSame(this, serial))
        pendingEditLine = pendingEditColumn = 0;
    return true;
}

void fldhlist::scrollCellIntoView(os::Win win, int32_t line, int32_t column)
{
    qrect client;
    WNDgetClientRect(win, &client);
    const int32_t visibleHeight = client.bottom - client.top + 1 - topMargin();
    // Vertically: a line not wholly in view becomes the last line in view.
    const int32_t first = firstVisibleLine();
    const int32_t inView = std::max((visibleHeight + 1) / std::max(lineHeight, 1), 1);
    if (line < first || line > first + inView - 1) {
        const int32_t top = std::clamp(line - (inView - 1), 1, std::max(getLineCount(), 1));
        fldboundlist::scroll(win, FLDmVScroll, int(os::sb::thumbPosition), top, false);
    }
    // Across: the cell's start (and, when it fits, its end) comes into view.
    const int32_t unit = std::max<int32_t>(hUnit, 1);
    const int32_t offset = scrollOffset();
    const int32_t width = client.right - client.left + 1;
    int32_t left = edges[size_t(column - 1)], right = left + columns[size_t(column - 1)]->width;
    if (column - 1 == lastVisibleColumn())
        right = left + width;
    // Zero means no scrolling; other positions are one-based units. With unit 8, width 200 and
    // offset 0, a cell from 150 to 260 is cut off, and its start gives 150 / 8 + 1 = 19. A cell
    // from 400 to 480 lies beyond the edge, and its end gives 61 - (201 / 8 - 1) = 37.
    int32_t position = 0;
    if (left < offset || (left < offset + width && right > offset + width))
        position = left / unit + 1;
    else if (left >= offset + width && (width + 1) / unit - 1 > 0)
        position = right / unit + 1 - ((width + 1) / unit - 1);
    if (position > 0) {
        os::ScrollInfo info;
        os::scrollGetInfo(win, os::bar::horz, info);
        position = std::clamp(position, 1, std::max(info.max, 1));
        fldboundlist::scroll(win, FLDmHScroll, int(os::sb::thumbPosition), position, false);
    }
}

void fldhlist::startCellEdit(int32_t line, int32_t column)
{
    os::Win win = FLDgetHwnd(this);
    if (!win || column < 1 || column > columnCount() || line < 1 || line > getLineCount())
        return;
    const uint32_t serial = serialNumber;
    scrollCellIntoView(win, line, column);
    WNDupdateWindow(win);
    // The cell in window coordinates.
    const qrect row = lineRect(line);
    qrect r{row.left + edges[size_t(column - 1)] - scrollOffset(), row.top, 0, row.top + lineHeight - 1};
    r.right = r.left + columns[size_t(column - 1)]->width;
    HLcellRecord opening{line, column};
    opening.rect = r;
    answerOwner(HLaskEditorOpening, reinterpret_cast<intptr_t>(&opening));
    if (!FLDisSame(this, serial))
        return;
    qrect client;
    WNDgetClientRect(win, &client);
    r.left -= 2;
    r.right += 2;
    r.top -= 2;
    r.bottom += 2;
    // The enlarged rectangle must not cover the header, so it moves down whole: with a margin of
    // 20 a top of 18 becomes 20 and the bottom grows by 2.
    if (r.top < topMargin()) {
        r.bottom += topMargin() - r.top;
        r.top = topMargin();
    }
    qfnt font = FLDfontOf(this);
    const int32_t fontHeight = std::max(GDIfontHeight(&font), 1);
    const int32_t lines = std::max((client.bottom - r.bottom) / fontHeight + 1, 1);
    HLcellRecord cell{line, column};
    // The text must be fetched before editedLine and editedColumn are set below: from then on
    // getLineText leaves this cell out, and getCellText would find nothing in it.
    answerOwner(HLaskCellText, reinterpret_cast<intptr_t>(&cell));
    if (!FLDisSame(this, serial))
        return;
    fldedinplace* editor = cellEditor.replace(this, r, HLaskStore, HLaskEditEnded, line, column);
    editor->setMaxLength(editLength);
    editor->setShape(lines, r, columns[size_t(column - 1)]->width, GDItextWidth("WW", 2, &font), false);
    editedLine = line;
    editedColumn = column;
    invalidateRect(nullptr);
    editor->open(cell.text);
}

bool fldhlist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // A key ends a waiting edit before the list handles it, as it may move the current line away
    // from the cell.
    if (message == FLDmKeyDown && FLDglobals().focus == this)
        cancelPendingEdit();
    return fldboundlist::keyEvent(win, message, key, flag);
}
