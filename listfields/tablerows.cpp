// The rows of a table field: the edit row that stands on the current line, moving it with event 57,
// appending lines with event 56, the mouse in the rows, focus through the rows, and the part
// windows' procedure. See table.h.
#include <algorithm>
#include <cstdlib>

#include "core/keys.h"
#include "core/ticks.h"
#include "fields/drag.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "listfields/grid.h"
#include "listfields/gridnums.h"
#include "listfields/table.h"
#include "notation/listitems.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr uint32_t mPaint = 15, mErase = 20, mLeftDown = 513, mRightDown = 516, mLeftUp = 514, mMove = 512;

// A row event of a field with its line and, when the table shows a named list, a reference to
// that line's row.
bool sendRowEvent(fldbasic* field, fldtable& t, int32_t code, int32_t line)
{
    fldval number, row;
    number.setLong(line);
    if (TBLrowReference(t, line, row))
        return FLDsendEventWithParams(field, code, {{GRIDparRowRef, &row}, {GRIDparLine, &number}});
    return FLDsendEventWithParams(field, code, {{GRIDparLine, &number}});
}

bool isVisibleField(fldbasic* f)
{
    os::Win w = FLDgetHwnd(f);
    return w && f->hasWindow();
}

}  // namespace

bool TBLrowReference(fldtable& t, int32_t line, fldval& out)
{
    if (line < 1 || line > t.getLineCount() || t.dataRef.isNull())
        return false;
    bool owned = false;
    notationitem* list = t.dataRef.getOrMakeItem(owned);
    if (!list)
        return false;
    // The row item owns its parent chain: it takes the made item or a copy of the shared one.
    notationitem* above = owned ? list : list->clone();
    if (!above)
        return false;
    out.setItemRef(new LSTrowItem(line, above), true);
    return true;
}

bool FLDrowReference(fldbasic* field, fldval& out)
{
    fldtable* t = FLDfindTable(field, true);
    return t && TBLrowReference(*t, t->getCurrentLine(), out);
}

// ---- the part windows

intptr_t tblpart::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t extra)
{
    // A part with a colour of its own is filled with it; a column's cell without one takes the
    // table's background, as the strips and rows painted around it do (moved or widened, it shows
    // no stale pixels); any other is erased as any window is.
    if (message == mErase && (colour != TBLnoColour || (table && table->isColumnCell(this)))) {
        if (auto* dc = reinterpret_cast<os::Dc*>(wp)) {
            os::Rect r;
            os::winClientRect(win, r);
            GDIfillColour(*dc, r, colour != TBLnoColour ? colour : table->background);
        }
        return 1;
    }
    if (table && (message == mLeftDown || message == mRightDown || message == mLeftUp || message == mMove)) {
        // The press goes to the table at the point in the part window that holds this one.
        os::Win into = os::winParent(win);
        qpoint p{int16_t(lp & 0xFFFF), int16_t((lp >> 16) & 0xFFFF)};
        WNDmapWindowPoint(win, into, &p);
        const intptr_t mapped = intptr_t((uint32_t(uint16_t(p.y)) << 16) | uint16_t(p.x));
        return table->eventProc(into, message, wp, mapped, extra);
    }
    // The title strip and the corner draw their separators.
    if (message == mPaint && table && (this == &table->titlePart || this == &table->cornerPart)) {
        WNDpaintStruct ps;
        WNDbeginPaint(win, &ps);
        if (ps.dc)
            table->paintSeparator(win, *ps.dc, ps.rect);
        WNDendPaint(win, &ps);
        return 1;
    }
    // A border the table gives the part is taken.
    if (message == WNDmBorderChanging)
        return 1;
    if (message >= 0x7000 && message < 0x7100)
        return 0;
    return os::winDefProc(win, message, wp, lp);
}

// ---- rows

int32_t fldtable::firstVisible()
{
    return bodyWin ? std::max(os::scrollGetPos(bodyWin, os::bar::vert), 1) : 1;
}

void fldtable::visibleRows(os::Win win, int32_t& first, int32_t& last)
{
    qrect client;
    WNDgetClientRect(win, &client);
    first = firstVisible();
    last = first + (client.bottom - client.top + 1) / verticalUnit();
}

void fldtable::positionRowFields(os::Win win, int32_t line, bool force)
{
    if (!win)
        return;
    if (line == 0)
        line = design ? 1 : editRows() ? getCurrentLine() : 0;
    int32_t& remembered = win == leftWin ? leftRowLine : bodyRowLine;
    if (remembered == line && !force)
        return;
    remembered = line;
    const int32_t y = (line - firstVisible()) * verticalUnit();
    std::vector<os::Win> cells;
    os::winEnumChildren(win, [&](os::Win w) {
        cells.push_back(w);
        return true;
    });
    for (os::Win w : cells) {
        if (line > 0) {
            os::Rect r;
            os::winRectInParent(w, r);
            WNDmoveWindow(w, r.left, y, r.right - r.left, r.bottom - r.top, 0);
            WNDshowWindow(w, os::show::show);
        } else {
            WNDshowWindow(w, os::show::hide);
        }
    }
}

void FLDbroadcastRowMessage(fldtable& table, uint32_t message, uintptr_t wp)
{
    for (fldbasic* f : table.bodyFields())
        f->eventProc(FLDgetHwnd(f), message, wp, 0, 0);
}

void fldtable::loadCurrentRow()
{
    const int32_t line = getCurrentLine();
    if (line == editRow.line)
        return;
    // The fields take the values stored for the line they now stand for.
    if (rowAttrLock == 0)
        editRow.restore();
    editRow.setLine(line);
    if (rowAttrLock == 0)
        editRow.apply();
    for (fldbasic* f : bodyFields())
        f->refreshData(true);
    FLDbroadcastRowMessage(*this, TBLmRowLoaded, 0);
}

void fldtable::moveToLine(int32_t line)
{
    if (line > getLineCount())
        return;
    const int32_t oldBody = bodyRowLine;
    if (line != bodyRowLine || line != leftRowLine || line != editRow.line) {
        for (os::Win w : {bodyWin, leftWin})
            if (w)
                WNDinvalidateRect(w, nullptr);
        if (line != editRow.line)
            FLDbroadcastRowMessage(*this, TBLmRowLeaving, 0);
    }
    setListCurrentLine(line);
    positionRowFields(bodyWin, line == 0 ? 0 : editRows() ? line : 0, false);
    positionRowFields(leftWin, line == 0 ? 0 : editRows() ? line : 0, false);
    loadCurrentRow();
    if (oldBody != bodyRowLine && bodyWin)
        WNDinvalidateRect(bodyWin, nullptr);
}

bool fldtable::setCurrentLineWithEvent(int32_t line, bool forced)
{
    if (line < 1 || design)
        return true;
    if (line != acceptedLine) {
        const int32_t old = getCurrentLine();
        setListCurrentLine(line);
        const uint32_t serial = serialNumber;
        const bool accepted = sendRowEvent(this, *this, TBLevLineChanging, line);
        if (!FLDisSame(this, serial))
            return false;
        setListCurrentLine(old);
        if (!accepted && !forced)
            return false;
        acceptedLine = line;
    }
    pendingLine = line;
    moveToLine(line);
    return true;
}

bool fldtable::appendLineWithEvent()
{
    qlist* l = getList();
    if (!l)
        return false;
    const int32_t old = getCurrentLine();
    int32_t made = 0;
    if (l->insertRow(l->rowCount() + 1, nullptr, 0, &made) != 0 || made < 1)
        return false;
    l->setCurRow(made);
    const uint32_t serial = serialNumber;
    const bool accepted = sendRowEvent(this, *this, TBLevLineAppended, made);
    if (!FLDisSame(this, serial))
        return false;
    l = getList();
    if (!l)
        return false;
    l->setCurRow(std::min(old, l->rowCount()));
    if (!accepted) {
        l->deleteRow(made);
        return false;
    }
    setScrollRange(false);
    return true;
}

int32_t fldtable::lineAtPoint(qpoint p)
{
    if (p.y < 0)
        return 0;
    const int32_t line = firstVisible() + p.y / verticalUnit();
    return line >= 1 && line <= getLineCount() ? line : 0;
}

fldbasic* fldtable::childAtPointInRow(os::Win win, qpoint p, int32_t& line, qpoint& inField)
{
    line = lineAtPoint(p);
    if (!line || (win != bodyWin && win != leftWin))
        return nullptr;
    // The point within the row, as if the row's windows stood on that line.
    const int32_t rowTop = (line - firstVisible()) * verticalUnit();
    for (fldbasic* f : bodyFields()) {
        os::Win w = FLDgetHwnd(f);
        os::Win cell = os::winParent(w);
        if (os::winParent(cell) != win)
            continue;
        os::Rect c, r;
        os::winRectInParent(cell, c);
        os::winRectInParent(w, r);
        const int32_t x = p.x - c.left, y = p.y - rowTop;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            inField = qpoint{int16_t(x - r.left), int16_t(y - r.top)};
            return f;
        }
    }
    return nullptr;
}

std::vector<fldbasic*> fldtable::bodyFields()
{
    std::vector<fldbasic*> out;
    for (fldbasic* f = firstChild; f; f = f->nextSibling) {
        int part = 0, column = 0;
        partOfField(f, part, column);
        if (part == TBLpartBody && isVisibleField(f))
            out.push_back(f);
    }
    return out;
}

fldbasic* TBLnextFieldInRows(fldbasic* table, fldbasic* after, bool forward, bool& stop)
{
    fldtable* t = TBLasTable(table);
    stop = false;
    const int32_t lineBefore = t ? t->getCurrentLine() : 0;
    fldbasic* next = t ? t->nextFocusableInRows(after, forward) : nullptr;
    // The same field on another line is a move (it takes the focus there, with its events);
    // on the same line it means the edit row could not move, and the focus stays.
    stop = next && next == after && t->getCurrentLine() == lineBefore;
    if (next && next == after && !stop)
        FLDannounceFocusAgain();
    return stop ? nullptr : next;
}

std::vector<fldbasic*> fldtable::focusableBodyFields()
{
    std::vector<fldbasic*> fields = bodyFields();
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [](fldbasic* f) { return (f->windowFlags & FLDwNoFocus) || FLDinheritedDisabled(f); }),
                 fields.end());
    return fields;
}

fldbasic* fldtable::nextFocusableInRows(fldbasic* from, bool forward)
{
    if (!editRows() || design || !getLineCount())
        return nullptr;
    return focusAcrossRows(from, forward);
}

fldbasic* fldtable::focusAcrossRows(fldbasic* from, bool forward)
{
    // The fields that take the focus differ from line to line (a field disabled on one line by
    // the line's own attributes), so they are asked again on each line the edit row moves to.
    std::vector<fldbasic*> fields = focusableBodyFields();
    auto at = std::find(fields.begin(), fields.end(), from);
    if (at == fields.end() && !fields.empty())
        return forward ? fields.front() : fields.back();
    if (at != fields.end()) {
        if (forward && at + 1 != fields.end())
            return *(at + 1);
        if (!forward && at != fields.begin())
            return *(at - 1);
    }
    // Past the last (before the first) field of the line: to the next (previous) line on which a
    // field takes the focus. A line appended for it is the last one tried.
    for (int32_t line = std::max(getCurrentLine(), 1);;) {
        bool appended = false;
        if (forward && line >= getLineCount()) {
            if (!props.flag(TBLflagAppend) || !appendLineWithEvent())
                return nullptr;
            appended = true;
        }
        if (!forward && line <= 1)
            return nullptr;
        line += forward ? 1 : -1;
        if (!setCurrentLineWithEvent(line, false))
            return from;
        fields = focusableBodyFields();
        if (!fields.empty())
            return forward ? fields.front() : fields.back();
        if (appended)
            return nullptr;
    }
}

// ---- drags over the rows

void fldtable::dragOverRows(FLDdragRecord& record)
{
    int32_t line = 0;
    for (os::Win w : {bodyWin, leftWin}) {
        qpoint p = record.current;
        qrect client{};
        if (!w || !WNDisWindowVisible(w))
            continue;
        WNDmapWindowPoint(0, w, &p);
        WNDgetClientRect(w, &client);
        if (p.x >= client.left && p.x <= client.right && p.y >= client.top && p.y <= client.bottom) {
            line = lineAtPoint(p);
            break;
        }
    }
    if (!line || line == getCurrentLine())
        return;
    const uintptr_t lp = reinterpret_cast<uintptr_t>(&record);
    fldbasic* source = FLDisSame(record.source, record.sourceSerial) ? record.source : nullptr;
    const bool imageShown = source && (record.state & FLDdragImageShown);
    if (imageShown)
        source->eventProc(FLDgetHwnd(source), FLDmDragDrop, FLDdragErase, intptr_t(lp), 0);
    // The target the drag is over goes, so that the next move finds the field now under it.
    if (fldbasic* old = FLDisSame(record.target, record.targetSerial) ? record.target : nullptr)
        old->eventProc(FLDgetHwnd(old), FLDmDragDrop, FLDdragLeave, intptr_t(lp), 0);
    record.target = nullptr;
    record.targetSerial = 0;
    record.targetWindow = 0;
    const uint32_t serial = serialNumber;
    setCurrentLineWithEvent(line, true);
    if (FLDisSame(this, serial) && fieldWindow)
        WNDupdateWindow(fieldWindow);
    if (imageShown && FLDisDragRecord(&record) && FLDisSame(source, record.sourceSerial))
        source->eventProc(FLDgetHwnd(source), FLDmDragDrop, FLDdragDraw, intptr_t(lp), 0);
}

bool fldtable::dragScrollRows(qpoint screen)
{
    if (!bodyWin || !WNDisWindowVisible(bodyWin))
        return false;
    qrect r{};
    WNDgetWindowRect(bodyWin, &r);
    if (screen.x < r.left || screen.x > r.right || screen.y < r.top || screen.y > r.bottom)
        return false;
    const bool up = screen.y < r.top + TBLdragScrollMargin;
    if (!up && screen.y <= r.bottom - TBLdragScrollMargin)
        return false;
    // The last line shown whole is the one before visibleRows' last.
    int32_t first = 0, last = 0;
    visibleRows(bodyWin, first, last);
    if (up ? first <= 1 : last - 1 >= getLineCount())
        return false;
    if (TIMEsince(lastDragScroll) < TBLdragScrollTicks)
        return true;
    lastDragScroll = TIMEticks();
    return scroll(bodyWin, FLDmVScroll, int(up ? os::sb::lineUp : os::sb::lineDown), 0, true);
}

intptr_t fldtable::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The rows scroll in the body, whose bars the field base does not see.
    if (message == FLDmDragDrop && wp == FLDdragAutoScroll && lp && !design &&
        dragScrollRows(*reinterpret_cast<const qpoint*>(lp)))
        return 1;
    auto* record = reinterpret_cast<FLDdragRecord*>(lp);
    if (message != FLDmDragDrop || design || !editRows() || !record || !FLDisDragRecord(record))
        return fldboundlist::dragDrop(win, message, wp, lp, flag);
    const uint32_t serial = serialNumber;
    switch (int(wp)) {
    case FLDdragMayDrop:
        // A drag from a field whose drags move fields (modes 3 and 4) stays out of the rows.
        if (fldbasic* s = FLDisSame(record->source, record->sourceSerial) ? record->source : nullptr;
            s && s->dragMode != 3 && s->dragMode != 4)
            dragOverRows(*record);
        if (!FLDisSame(this, serial))
            return 0;
        break;
    case FLDdragToParent: dragStartLine = getCurrentLine(); break;
    case FLDdragEnding: {
        const int32_t back = dragStartLine;
        dragStartLine = 0;
        fldbasic* target = FLDisSame(record->target, record->targetSerial) ? record->target : nullptr;
        if (back && back != getCurrentLine() && !(target && target->parent == this))
            setCurrentLineWithEvent(back, true);
        if (!FLDisSame(this, serial))
            return 0;
        break;
    }
    default: break;
    }
    return fldboundlist::dragDrop(win, message, wp, lp, flag);
}

bool fldtable::clickInRow(os::Win win, uint32_t message, const qkey& key, qpoint point)
{
    int32_t line = 0;
    qpoint inField;
    fldbasic* f = childAtPointInRow(win, point, line, inField);
    if (!f)
        return false;
    const uint32_t serial = serialNumber, fieldSerial = FLDserialOf(f);
    if (line != getCurrentLine() || line != acceptedLine) {
        if (!setCurrentLineWithEvent(line, false)) {
            if (FLDisSame(this, serial))
                positionRowFields(bodyWin, getCurrentLine(), true);
            return true;
        }
    }
    // The press reaches the field as a press on its own window does: the field takes the focus
    // first (the table itself takes none), then the press.
    if (FLDisSame(f, fieldSerial))
        EVsendFieldEvent(FLDevActivateFocus, f, &inField, &key, FLDgetHwnd(f), true, nullptr, message, false, 0);
    return true;
}

// ---- field operations

intptr_t fldtable::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (win && win != fieldWindow &&
        (message == mLeftDown || message == mRightDown || message == mMove || message == mLeftUp) &&
        (win != bodyWin || resize.win || message == mLeftDown)) {
        qpoint p{int16_t(lp & 0xFFFF), int16_t((lp >> 16) & 0xFFFF)};
        return mouseEvent(win, message, qkey{}, p, false) ? 0 : fldboundlist::eventProc(win, message, wp, lp, flag);
    }
    return fldboundlist::eventProc(win, message, wp, lp, flag);
}

void fldtable::trackRowField(os::Win win, qpoint p)
{
    int32_t line = 0;
    qpoint inField;
    fldbasic* f = win == bodyWin || win == leftWin ? childAtPointInRow(win, p, line, inField) : nullptr;
    // The live fields of the edit row track the pointer themselves.
    if (f && editRows() && line == getCurrentLine())
        f = nullptr;
    if (!f)
        line = 0;
    fldbasic* old = FLDisSame(hotRowField, hotRowSerial) ? hotRowField : nullptr;
    if (f == old && line == hotRowLine)
        return;
    const int32_t oldLine = hotRowLine;
    hotRowField = f;
    hotRowSerial = f ? FLDserialOf(f) : 0;
    hotRowLine = line;
    if (old)
        sendRowHotEvent(old, FLDevMouseLeave, oldLine);
    if (f && FLDisSame(f, hotRowSerial))
        sendRowHotEvent(f, FLDevMouseEnter, line);
}

void fldtable::sendRowHotEvent(fldbasic* field, int32_t code, int32_t line)
{
    if (FLDeventsOn(field, 1))
        sendRowEvent(field, *this, code, line);
}

int32_t fldtable::columnBoundaryAtPoint(os::Win win, qpoint p)
{
    if (win != headerWin && win != bodyWin)
        return 0;
    const uint8_t cellFlag = win == headerWin ? TBLcolumnHeader : TBLcolumnBody;
    for (int32_t n = 1; n <= columnCount(); ++n) {
        const tblcolumn& c = *column(n);
        if ((c.flags & cellFlag) && std::abs(p.x - c.edge) <= TBLnearBoundary)
            return n;
    }
    return 0;
}

int32_t fldtable::rowBoundaryAtPoint(os::Win win, qpoint p)
{
    if (win != bodyWin && win != leftWin)
        return 0;
    const int32_t line = lineAtPoint(p);
    const int32_t bottom = line ? (line - firstVisible() + 1) * verticalUnit() - 1 : -1;
    return line && p.y <= bottom && p.y >= bottom - TBLnearBoundary ? line : 0;
}

bool fldtable::resizeHitTest(os::Win win, qpoint p, bool execute)
{
    if (design || !props.flag(TBLflagFixedEdges))
        if (const int32_t n = columnBoundaryAtPoint(win, p)) {
            if (execute)
                dragColumnEdge(n, win, p);
            else
                WNDsetCursorType(TBLcolumnCursor);
            return true;
        }
    const int mode = props.headerMode();
    if (props.flag(TBLflagRowsSizable) && (design || mode == 1 || mode == 3))
        if (const int32_t line = rowBoundaryAtPoint(win, p)) {
            if (execute)
                dragRowHeight(line, win, p);
            else
                WNDsetCursorType(TBLrowCursor);
            return true;
        }
    return false;
}

void fldtable::dragColumnEdge(int32_t n, os::Win win, qpoint p)
{
    const tblcolumn& c = *column(n);
    resize = tblresize{};
    resize.column = n;
    resize.from = p.x;
    resize.low = (n > 1 ? column(n - 1)->edge : 0) + TBLedgeGap;
    resize.high = c.flags & TBLcolumnHeader ? TBLmostEdge : column(n + 1)->edge - TBLedgeGap;
    resize.win = win;
    WNDsetCapture(win, 1);
    trackDragLine(p);
}

void fldtable::dragRowHeight(int32_t line, os::Win win, qpoint p)
{
    resize = tblresize{};
    resize.line = line;
    resize.from = p.y;
    resize.win = win;
    WNDsetCapture(win, 1);
    trackDragLine(p);
}

void fldtable::trackDragLine(qpoint p)
{
    if (resize.column && column(resize.column)) {
        // Down the header strip (when the column has a header cell) and the body, at the edge.
        const int32_t edge = column(resize.column)->edge;
        const int32_t at = std::max(resize.low, std::min(edge + p.x - resize.from, resize.high));
        std::vector<os::Win> over{bodyWin};
        if (headerWin && (column(resize.column)->flags & TBLcolumnHeader))
            over.insert(over.begin(), headerWin);
        dragLine.show(over, true, at);
    } else if (resize.line) {
        dragLine.show({resize.win}, false, std::max<int32_t>(p.y, 0));
    }
}

void fldtable::finishResize(qpoint p)
{
    dragLine.hide();
    const tblresize r = resize;
    resize = tblresize{};
    WNDreleaseCapture(1);
    if (r.column && column(r.column)) {
        const int32_t edge = column(r.column)->edge;
        const int32_t to = std::max(r.low, std::min(edge + p.x - r.from, r.high));
        moveColumnEdge(r.column, to - edge);
    } else if (r.line && p.y != r.from) {
        setDraggedRowHeight(props.get(TBLcolRowHeight) + p.y - r.from);
    }
}

bool fldtable::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A column edge or a row boundary being dragged.
    if (resize.win) {
        if (win != resize.win)
            WNDmapWindowPoint(win, resize.win, &point);
        if (message == mLeftUp)
            finishResize(point);
        else if (message == mMove)
            trackDragLine(point);
        return true;
    }
    if (message == mLeftDown && resizeHitTest(win == fieldWindow ? bodyWin : win, point, true))
        return true;
    if (message == mMove) {
        // The resize cursor over an edge or row boundary that may be dragged, the window's own
        // once the pointer leaves it.
        const bool wasSet = resizeCursorSet;
        resizeCursorSet = resizeHitTest(win == fieldWindow ? bodyWin : win, point, false);
        if (wasSet && !resizeCursorSet)
            WNDsetCursorForType(win, 1);
    }
    if (message == mMove && !design) {
        if (win == fieldWindow && bodyWin) {
            WNDmapWindowPoint(fieldWindow, bodyWin, &point);
            win = bodyWin;
        }
        trackRowField(win, point);
    }
    if ((message == mLeftDown || message == mRightDown) && !design) {
        if (win == fieldWindow && bodyWin) {
            WNDmapWindowPoint(fieldWindow, bodyWin, &point);
            win = bodyWin;
        }
        if (editRows())
            return clickInRow(win, message, key, point) || fldbasic::mouseEvent(win, message, key, point, flag);
        // Outside edit rows the table chooses lines as a list does.
        if (win == bodyWin) {
            if (const int32_t line = lineAtPoint(point); line && message == mLeftDown)
                applyClick(line, key);
            return true;
        }
    }
    return fldboundlist::mouseEvent(win, message, key, point, flag);
}

bool fldtable::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    if (!design && (win == bodyWin || win == leftWin) && !painting) {
        painting = true;
        paintRows(win, *ps.dc, ps.rect, !editRows());
        painting = false;
    }
    // The lines go over what the strips and the rows drew, in the gaps the cell windows leave.
    if (win == bodyWin || win == headerWin)
        paintColumnLines(win, *ps.dc, ps.rect, win == bodyWin ? TBLcolumnBody : TBLcolumnHeader);
    if (win == headerWin || win == leftWin)
        paintSeparator(win, *ps.dc, ps.rect);
    return true;
}

// Every line in view is drawn into the body: its fields painted for that line (the list's current
// line standing on it, its own values of the fields put on); in edit rows the current line is the
// live fields' own and only its background is drawn.
void fldtable::paintRows(os::Win win, os::Dc& dc, const qrect& clip, bool all)
{
    const int32_t unit = verticalUnit(), painted = getCurrentLine();
    int32_t first = 1, last = 1;
    visibleRows(win, first, last);
    qrect client;
    WNDgetClientRect(win, &client);
    // The left strip takes the field's colours unless it has one of its own, and shows the
    // selection only when it selects lines.
    const uint32_t back = win == leftWin && uint32_t(props.get(TBLcolLeftColour)) != TBLnoColour
                              ? uint32_t(props.get(TBLcolLeftColour))
                              : background;
    const bool showsSelection = win == bodyWin || props.flag(TBLflagLeftSelects);
    last = std::min(design ? 1 : getLineCount(), last);
    const bool focused = FLDglobals().focus == this;
    FLDbroadcastRowMessage(*this, TBLmPaintBegins, 0);
    lockRowAttributes(false);
    ++FLDtableDrawingCount;
    for (int32_t i = first; i <= last; ++i) {
        const int32_t top = (i - first) * unit;
        const os::Rect band{client.left, top, client.right + 1, top + unit};
        const bool selected = showsSelection && !editRows() && (multiple() ? isLineSelected(i) : i == painted);
        GDIfillColour(dc, band, selected ? (focused ? TBLselectionColour : TBLfaceColour) : back);
        if (i != painted || all) {
            setListCurrentLine(i);
            tblrowstate shown{this};
            shown.setLine(i);
            shown.apply();
            paintRowCells(win, dc, top, clip, i, selected);
            shown.restore();
        }
        // The row's separator under what its fields painted.
        if (win == bodyWin)
            paintSeparator(win, dc, qrect{client.left, top, client.right, top + unit - 1});
    }
    // Below the last line, the background.
    const int32_t below = std::max(last - first + 1, 0) * unit;
    GDIfillColour(dc, os::Rect{client.left, below, client.right + 1, client.bottom + 1}, back);
    setListCurrentLine(painted);
    --FLDtableDrawingCount;
    // The fields that painted other lines show the current line again (the one being typed into
    // keeps what it holds).
    for (fldbasic* f : bodyFields())
        if (f != FLDglobals().focus)
            f->refreshData(false);
    lockRowAttributes(true);
    FLDbroadcastRowMessage(*this, TBLmPaintEnds, 0);
}

void fldtable::paintRowCells(os::Win win, os::Dc& dc, int32_t top, const qrect& clip, int32_t line, bool selected)
{
    std::vector<os::Win> cells;
    if (win == leftWin)
        cells.push_back(leftRowPart.window);
    else
        for (auto& c : columns)
            cells.push_back(c->body.window);
    for (os::Win cell : cells) {
        if (!cell)
            continue;
        os::Rect at;
        os::winRectInParent(cell, at);
        std::vector<os::Win> children;
        os::winEnumChildren(cell, [&](os::Win w) {
            children.push_back(w);
            return true;
        });
        // Bottom up, as the windows stand.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            os::Win w = *it;
            auto* f = dynamic_cast<fldbasic*>(WNDgetProcInst(w));
            if (!f || !(WNDgetWindowLong(w, -16) & os::ws::visible))
                continue;
            os::Rect r;
            os::winRectInParent(w, r);
            const qrect place{at.left + r.left, top + r.top, at.left + r.right - 1, top + r.bottom - 1};
            WNDchildPaint* ctx = WNDchildPaintBegin(nullptr, this, &dc, w, &place, &clip);
            if (!ctx)
                continue;
            f->eventProc(w, FLDmPaintRow, selected ? 1 : 0, line, 0);
            WNDchildPaintEnd(ctx);
        }
    }
}

bool fldtable::eraseBackground(os::Win win, os::Dc* dc) { return fldboundlist::eraseBackground(win, dc); }

void fldtable::refreshData(bool reset)
{
    syncFromList();
    if (design)
        return;
    if (reset) {
        pendingLine = acceptedLine = 0;
        // Not setLine: what the edit row applied is still taken off when the line loads.
        editRow.line = -1;
        moveToLine(getCurrentLine());
    }
    if (getCurrentLine() != acceptedLine)
        acceptedLine = 0;
    for (fldbasic* f = firstChild; f; f = f->nextSibling)
        f->refreshData(true);
}

fldbasic* fldtable::getNextFocusable(bool descend, bool forward, int option)
{
    if (!design && editRows() && descend && forward && fieldWindow && WNDisWindowVisible(fieldWindow))
        if (fldbasic* f = nextFocusableInRows(nullptr, true))
            return f;
    return fldboundlist::getNextFocusable(descend, forward, option);
}

std::string fldtable::getLineText(int32_t n)
{
    if (editRows())
        return {};
    return fldboundlist::getLineText(n);
}

void fldtable::setScrollRange(bool redraw)
{
    if (!bodyWin)
        return;
    const int32_t count = columnCount();
    horizontalExtent = count ? column(count)->edge + TBLunit : 0;
    os::ScrollInfo down;
    down.mask = os::sif::range;
    down.min = 1;
    down.max = design ? 1 : std::max(getLineCount(), 1);
    os::scrollSetInfo(bodyWin, os::bar::vert, down, redraw);
    os::ScrollInfo across;
    across.mask = os::sif::range;
    across.min = 0;
    qrect body;
    WNDgetClientRect(bodyWin, &body);
    across.max = (body.right - body.left + 1 + horizontalExtent + 1) / TBLunit;
    os::scrollSetInfo(bodyWin, os::bar::horz, across, redraw);
}

void fldtable::syncFromList()
{
    if (!dataRef.isNull())
        fldboundlist::syncFromList();
}

bool fldtable::scroll(os::Win win, uint32_t message, int code, int32_t position, bool report)
{
    if (win != bodyWin || message != FLDmVScroll)
        return fldboundlist::scroll(win, message, code, position, report);
    // The body scrolls by lines: the rows in view follow, and so does the edit row.
    qrect client;
    WNDgetClientRect(bodyWin, &client);
    const int32_t page = std::max((client.bottom - client.top + 1) / verticalUnit(), 1);
    const int32_t now = firstVisible(), most = std::max(getLineCount(), 1);
    int32_t to = now;
    switch (uint32_t(code)) {
    case os::sb::lineUp: to = now - 1; break;
    case os::sb::lineDown: to = now + 1; break;
    case os::sb::pageUp: to = now - page; break;
    case os::sb::pageDown: to = now + page; break;
    case os::sb::thumbPosition:
    case os::sb::thumbTrack: to = position; break;
    case os::sb::top: to = 1; break;
    case os::sb::bottom: to = most; break;
    default: return true;
    }
    to = std::clamp(to, 1, most);
    if (to == now)
        return true;
    os::scrollSetPos(bodyWin, os::bar::vert, to, true);
    positionRowFields(bodyWin, 0, true);
    positionRowFields(leftWin, 0, true);
    for (os::Win w : {bodyWin, leftWin})
        if (w)
            WNDinvalidateRect(w, nullptr);
    return true;
}

void fldtable::currentLineChanged(int32_t now, int32_t)
{
    // The list base moved the line (keys, a click outside edit rows): the edit row follows.
    if (!bodyWin || design)
        return;
    positionRowFields(bodyWin, editRows() ? now : 0, false);
    positionRowFields(leftWin, editRows() ? now : 0, false);
    loadCurrentRow();
    for (os::Win w : {bodyWin, leftWin})
        if (w)
            WNDinvalidateRect(w, nullptr);
}
