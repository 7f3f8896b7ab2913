// The string grid: its editor protocol, the current cell with its events, keys, painting and its
// size list; see stringgrid.h. Its notation is gridattributes.cpp.
#include "listfields/stringgrid.h"

#include <algorithm>

#include "core/keys.h"
#include "core/queue.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/tree.h"
#include "listfields/celleditors.h"
#include "listfields/gridvalues.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "platform/shell.h"
#include "platform/wndpaint.h"
#include "rows/recdef.h"

namespace {

// This bit is added to extraFlags in the constructor.
constexpr uint8_t sameFieldFocus = 0x40;  // focus moves between the grid and its editor stay in the field
// A row is the font height plus 5: text 13 high gives rows of 18, and the painting then starts the
// text (18 - 13) / 2 = 2 below the cell's top.
constexpr int32_t stringColumnWidth = 90, cellTextRoom = 5;
constexpr int32_t headerTextLeft = 2, headerTextRight = 3, lastHeaderReach = 30000;

// A qrect includes its right and bottom edges while os::Rect stops before them, hence the + 1: {0,
// 0, 9, 9} fills 10 by 10 pixels. An inverted rectangle draws nothing.
void fill(os::Dc* dc, const qrect& r, uint32_t colour)
{
    if (dc && r.right >= r.left && r.bottom >= r.top)
        GDIfillColour(*dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, colour);
}

// Draws text with the clip narrowed to the overlap of the cell and the clip already in force, then
// puts the old clip back. Empty text, no device context or an inverted cell leaves the context
// untouched.
void drawClipped(os::Dc* dc, const qrect& clip, int32_t x, int32_t y, const std::string& text, uint32_t colour)
{
    if (!dc || text.empty() || clip.right < clip.left)
        return;
    // Within the cell and within what is being painted.
    qrect kept;
    GDIgetClipRect(dc, &kept);
    const qrect inside{std::max(clip.left, kept.left), std::max(clip.top, kept.top), std::min(clip.right, kept.right),
                       std::min(clip.bottom, kept.bottom)};
    // This exit comes before the clip is changed, so there is nothing to restore on this path.
    if (inside.right < inside.left || inside.bottom < inside.top)
        return;
    GDIsetClipRect(dc, &inside);
    dc->setBkMode(os::BkTransparent);
    dc->setTextColor(os::Color(GDIgetRealColor(colour)));
    // At most 255 bytes of a cell are drawn; setCellText cuts at the same length.
    GDIdrawText(dc, x, y, text.data(), uint16_t(std::min<size_t>(text.size(), 255)), 0);
    // Without this the cells painted next would stay clipped to this one.
    GDIsetClipRect(dc, &kept);
}

// Becoming hot is not entered again while it runs (appending a row may make the grid hot).
bool becomingHot = false;

}  // namespace

// Null for a null field as well as for a field of another class.
fldstrgrid* GRIDasStringGrid(fldbasic* field) { return dynamic_cast<fldstrgrid*>(field); }

fldstrgrid::fldstrgrid(const FLDCREATE* record) : fldgrid(record)
{
    kind = FLDkindStringGrid;
    fixedColumns = fixedRows = 1;
    // The measure starts from the font given for no field; the FLDmTextSpec message in eventProc
    // measures again with the grid's own font.
    const qfnt font = FLDfontOf(nullptr);
    textHeight = GDIfontHeight(&font);
    defaultRowHeight = textHeight + cellTextRoom;
    defaultColumnWidth = stringColumnWidth;
    rowCount = 16;
    columnCount = 3;
    extraFlags |= sameFieldFocus;
}

fldstrgrid::~fldstrgrid()
{
    // The pointer is deleted only while it still counts as a field, so an editor that went earlier
    // is not deleted twice.
    if (editor && FLDisField(editor))
        delete editor;
    editor = nullptr;
    sizeList.free();
}

// ---- windows and the editor

void fldstrgrid::createWindow(FLDCREATE& record)
{
    // A second call with the window in place changes nothing, so the editor is not made twice.
    if (hasWindow())
        return;
    fldgrid::createWindow(record);
    // Sizes that came with the field replace the defaults before the panes are laid out and the
    // scroll ranges computed, as both depend on them.
    if (sizeList.list() && sizeList.rowCnt() > 0) {
        loadSizes(columnCount, rowCount);
        layoutPanes();
        updateScrollRanges();
    }
    // answerOwner says 1 here, so a plain string grid gets its editor. A subclass answering 0
    // leaves editor null, and the other methods then turn to ask instead.
    if (ask(GRIDaskMayEdit) && !inDesign()) {
        FLDCREATE rec = cellEditorRecord(FLDkindMultiLine);
        editor = newCellEditor(rec);
        // The defaults come before setUpCellEditor, which sets the scroll option and the grid's
        // text and colours; the other order could overwrite them.
        editor->setDefaults();
        setUpCellEditor(editor, rec, true);
        if (FLDisDisabled(this))
            FLDsetDisabled(editor, true);
    }
    // Until this is set, announceCellEntered sends no event, commitCell stores without asking and
    // position changes are not followed.
    created = true;
}

fldgridedit* fldstrgrid::newCellEditor(const FLDCREATE& record) { return new fldgridedit(&record, this); }

FLDCREATE fldstrgrid::cellEditorRecord(int32_t kind)
{
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.kind = kind;
    // The editor starts hidden; placeEditor shows it once it has a cell to stand on.
    rec.style &= ~uint32_t(FLDstyleVisible);
    rec.border = WNDborderStruct{};
    // Two less than the default cell: a column of 90 gives a right edge of 88. placeEditor later
    // sizes the window to the real cell.
    rec.rect = qrect{0, 0, defaultColumnWidth - 2, defaultRowHeight - 2};
    return rec;
}

void fldstrgrid::setUpCellEditor(fldbasic* e, FLDCREATE& rec, bool scrollsSideways)
{
    // The option is set before createWindow below, so the window is made with it. An editor of
    // another class is left as it is.
    if (scrollsSideways)
        if (auto* entry = dynamic_cast<fldgridedit*>(e))
            entry->options |= EDoHScroll;
    e->createWindow(rec);
    FLDsetTextSpec(e, textSpec);
    FLDsetColours(e, pattern, background, foreground);
}

void fldstrgrid::hideEditor()
{
    // An editor that has no window yet needs no hiding. The question in the other branch is for a
    // subclass that keeps its own editor.
    if (editor && editor->fieldWindow)
        WNDshowWindow(editor->fieldWindow, os::show::hide);
    else if (!editor)
        ask(GRIDaskHideEditorForGrid);
}

// Copies the stored text of currentRow and currentColumn into the editor and drops what was typed
// there. Callers that want the typed text kept must commit first, as setCurrentCell and
// storeInPlace do.
void fldstrgrid::loadEditor()
{
    if (!editor) {
        ask(GRIDaskLoadEditor);
        return;
    }
    // Without a list the editor keeps its text and its holdsCell state.
    if (!list.list())
        return;
    fldval v;
    getCellText(currentRow, currentColumn, v);
    editor->putText(GRIDtextOf(v));
    // From here on commitCell may store the editor's text and keys may go to the editor.
    editor->holdsCell = true;
    editor->setSelection(0, editor->length());
    editor->hScroll = 0;
    editor->invalidateRect(nullptr);
}

void fldstrgrid::updateEditorState()
{
    if (!editor)
        return;
    // A read-only column disables the editor although the grid itself is enabled; commitCell
    // relies on this to store nothing for such a column.
    const bool disabled = FLDisDisabled(this) || !columnEditable(currentColumn);
    FLDsetDisabled(editor, disabled);
    // A copy is greyed, so the grid's own text colour stays as it was for painting.
    FLDtextSpec spec = textSpec;
    if (disabled)
        spec.colour = GRIDgreyText;
    FLDsetTextSpec(editor, spec);
    editor->invalidateRect(nullptr);
}

// std::clamp needs its low bound not above its high one, hence the inner min and max. With 16 rows
// and 1 fixed the row is held to 2 to 16; with 1 row, or none, it becomes 1.
void fldstrgrid::clampCurrent()
{
    currentRow = std::clamp(currentRow, std::min(fixedRows + 1, std::max(rowCount, 1)), std::max(rowCount, 1));
    currentColumn =
        std::clamp(currentColumn, std::min(fixedColumns + 1, std::max(columnCount, 1)), std::max(columnCount, 1));
}

// ---- the editor protocol

intptr_t fldstrgrid::answerOwner(int code, void* record)
{
    switch (code) {
    case GRIDaskCellChanged: return cellChanged();
    case GRIDaskCommit: return commitCell();
    case GRIDaskMayEdit: return 1;
    case GRIDaskMayMove:
    case GRIDaskMakeLeaveEvent: return mayMove(code, static_cast<GRIDcellTarget*>(record));
    default: return 0;
    }
}

// Leaves the editor's text in cellValue, which announceCellEntered then passes as the event's
// value.
void fldstrgrid::takeEditorText()
{
    const std::string typed = editor->str();
    cellValue.setCharData(STRtagOs, typed.data(), int32_t(typed.size()), 0);
}

intptr_t fldstrgrid::announceCellEntered(int32_t column, int32_t row)
{
    // The method called by the event may close the grid, so its serial number is taken first and
    // compared before a member is touched again.
    const uint32_t serial = serialNumber;
    if (isLive() && FLDacceptsInput(this) && !FLDisDisabled(this) && created) {
        fldval c, r;
        c.setLong(column);
        r.setLong(row);
        // The value is sent only when the editor holds a cell; otherwise the event carries just
        // column and row.
        if (editor && editor->holdsCell) {
            takeEditorText();
            FLDsendEventWithParams(this, GRIDevCellEntered, {{GRIDparColumn, &c}, {GRIDparRow, &r}, {GRIDparValue, &cellValue}});
        } else {
            FLDsendEventWithParams(this, GRIDevCellEntered, {{GRIDparColumn, &c}, {GRIDparRow, &r}});
        }
        if (!FLDisSame(this, serial))
            return 1;
    }
    // This runs even when no event was sent, so the editor's enabled state follows the new column
    // in a grid that is not live too.
    if (editor && editor->holdsCell && !inDesign()) {
        updateEditorState();
        // The editing keys go to the editor while the grid is hot.
        if ((stateFlags & FLDsHot) && currentRow <= rowCount && !(editor->stateFlags & FLDsHot))
            editor->becomeHot();
    }
    return 1;
}

intptr_t fldstrgrid::cellChanged() { return announceCellEntered(currentColumn, currentRow); }

// Stores the editor's text in the current cell once the method has accepted it. 0 means refused or
// the grid is gone, and the caller must stop; 1 also covers the cases with nothing to store.
intptr_t fldstrgrid::commitCell()
{
    // The counts are brought in line with the list before currentRow is used to store.
    syncFromList(false);
    // While cellChangeDepth is not 0 nothing is stored and no event is sent, yet the answer is 1,
    // so the move goes on.
    if (!editor || !editor->holdsCell || cellChangeDepth != 0 || FLDisDisabled(this) || !FLDacceptsInput(this))
        return 1;
    const std::string typed = editor->str();
    cellValue.setCharData(STRtagOs, typed.data(), int32_t(typed.size()), 0);
    // A grid that is not live or not yet created skips the event and stores directly.
    if (isLive() && created) {
        fldval c, r;
        c.setLong(currentColumn);
        r.setLong(currentRow);
        const uint32_t serial = serialNumber;
        const bool accepted =
            FLDsendEventWithParams(this, GRIDevCellStoring, {{GRIDparColumn, &c}, {GRIDparRow, &r}, {GRIDparValue, &cellValue}});
        // On refusal the list is untouched and the typed text stays in the editor.
        if (!FLDisSame(this, serial) || !accepted)
            return 0;
    }
    // A read-only column's editor takes no input: there is nothing of its own to store.
    if (list.list() && !FLDisDisabled(editor) && currentRow <= list.rowCnt())
        list.putColVal(currentRow, currentColumn, cellValue);
    return 1;
}

intptr_t fldstrgrid::mayMove(int code, GRIDcellTarget* target)
{
    // A grid that takes no input sends no event: the move is allowed, and the leave event is
    // answered with 0, none made.
    if (!isLive() || FLDisDisabled(this) || !FLDacceptsInput(this))
        return code == GRIDaskMayMove ? 1 : 0;
    // The target is noted in the pending members before the event goes out; no target means the
    // current cell.
    pendingColumn = target ? target->column : currentColumn;
    pendingRow = target ? target->row : currentRow;
    if (code != GRIDaskMayMove)
        return 0;  // the event for later delivery is the field event layer's; nothing asks for it here
    fldval c, r;
    c.setLong(pendingColumn);
    r.setLong(pendingRow);
    return FLDsendEventWithParams(this, GRIDevCellLeaving, {{GRIDparColumn, &c}, {GRIDparRow, &r}}) ? 1 : 0;
}

// The cases bring the editor and the measures up to date first and then fall through to the base
// class. GRIDmOwner alone is answered here without it.
intptr_t fldstrgrid::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case GRIDmOwner: return answerOwner(int(wp), reinterpret_cast<void*>(lp));
    case FLDmColours:
        if (editor) {
            FLDsetColours(editor, pattern, background, foreground);
            editor->invalidateRect(nullptr);
        }
        break;
    case FLDmTextSpec:
        if (editor) {
            FLDsetTextSpec(editor, textSpec);
            editor->invalidateRect(nullptr);
        }
        {
            // A new font changes the default row height, on which the vertical place of every
            // cell's text depends.
            const qfnt font = FLDfontOf(this);
            textHeight = GDIfontHeight(&font);
            defaultRowHeight = textHeight + cellTextRoom;
        }
        redrawAll(false);
        break;
    case FLDmPositionChanged:
        // Messages for the grid's other windows, and those before createWindow has finished, are
        // passed on without this work.
        if (win == fieldWindow && created) {
            updateScrollRanges();
            if (currentRow > fixedRows && currentColumn > fixedColumns)
                repaintCell(currentRow, currentColumn);
        }
        break;
    default: break;
    }
    return fldgrid::eventProc(win, message, wp, lp, flag);
}

// ---- the current cell

bool fldstrgrid::setCurrentCell(int32_t row, int32_t column, bool redraw, bool force)
{
    // A cell outside the grid is ignored with true: false is kept for a refused move or commit, or
    // a grid that went during them.
    if (row < 1 || column < 1 || row > rowCount || column > columnCount)
        return true;
    // This may change the counts, so the range is tested a second time.
    syncFromList(false);
    if (row > rowCount || column > columnCount)
        return true;
    // With force the same cell is stored and loaded again without the question about leaving it.
    const bool same = row == currentRow && column == currentColumn;
    if (same && !force)
        return true;
    const uint32_t serial = serialNumber;
    // Leaving is asked before storing, so a refused move stores nothing and keeps the typed text.
    // The commit still belongs to the old cell, as currentRow and currentColumn have not changed
    // yet.
    if (!same) {
        GRIDcellTarget target{row, column};
        if (!ask(GRIDaskMayMove, &target) || !FLDisSame(this, serial))
            return false;
    }
    if (!ask(GRIDaskCommit) || !FLDisSame(this, serial))
        return false;
    // The methods called above may have made the target current themselves; then the work is done
    // already.
    if (row == currentRow && column == currentColumn && !force && !same)
        return true;
    hideEditor();
    if (list.list() && editor) {
        // loadEditor reads the current cell, so the target is made current just for that call. The
        // old cell is put back because the base class must still see where the move started.
        const int32_t keptRow = currentRow, keptColumn = currentColumn;
        currentRow = row;
        currentColumn = column;
        loadEditor();
        currentRow = keptRow;
        currentColumn = keptColumn;
    }
    // Scrolling is held back during the base call and done once below, when the new cell is
    // current.
    const bool kept = scrollToCurrent;
    scrollToCurrent = false;
    fldgrid::setCurrentCell(row, column, redraw, true);
    scrollToCurrent = kept;
    // The move went through even if a method then closed the grid, so this is true, unlike the
    // checks before it.
    if (!FLDisSame(this, serial))
        return true;
    if (list.list() && !editor)
        ask(GRIDaskLoadEditor);
    if (scrollToCurrent)
        scrollCellIntoView();
    repaintCell(currentRow, currentColumn);
    created = true;
    return true;
}

// Works out one step without moving the grid. With 3 columns and 1 fixed row and column, Tab from
// row 2, column 3 gives row 3, column 2; Shift+Tab from there leads back. Shift+Tab at row 2,
// column 2 stays.
bool fldstrgrid::moveTarget(const qkey& key, int32_t& row, int32_t& column, bool mayAppend)
{
    const uint8_t v = key.getVChar();
    const int32_t fromColumn = column;
    // Keys other than Tab and Up count as Down, so callers must pass navigation keys.
    if (v == VCHtab)
        column += key.isShift() ? -1 : 1;
    else if (v == VCHup)
        --row;
    else
        ++row;
    // Up and Down stop at the first data row and the last row; the inner min keeps the bounds in
    // order when there are only fixed rows.
    row = std::clamp(row, std::min(fixedRows + 1, rowCount), rowCount);
    if (column > columnCount) {
        // Past the last column the old column is restored first, so at the last row, with no row
        // added, the cell comes back unchanged and navigate sees that there was no move.
        column = fromColumn;
        if (row < rowCount) {
            ++row;
            column = fixedColumns + 1;
        } else if (mayAppend && appendRows && isLive() && !FLDisDisabled(this)) {
            // Telling the method of the new row may close the grid; false then warns the caller to
            // touch nothing more.
            const uint32_t serial = serialNumber;
            const bool appended = appendRow(&key, true);
            if (!FLDisSame(this, serial))
                return false;
            if (appended) {
                // The new row is the last one, and entry goes on at its first column after the
                // fixed ones.
                row = rowCount;
                column = fixedColumns + 1;
            }
        }
    } else if (column < fixedColumns + 1) {
        if (row > fixedRows + 1) {
            --row;
            column = columnCount;
        } else {
            column = fixedColumns + 1;
        }
    }
    return true;
}

// Finds the target on copies of the current cell and leaves the real change, with its questions
// and events, to setCurrentCell.
void fldstrgrid::navigate(const qkey& key)
{
    const uint8_t v = key.isVirtual() ? key.getVChar() : 0;
    // Escape loads the stored text again, so what was typed is lost without an event.
    if (v == VCHescape) {
        if (list.list())
            loadEditor();
        return;
    }
    if (v != VCHtab && v != VCHup && v != VCHdown)
        return;
    int32_t row = currentRow, column = currentColumn;
    if (!moveTarget(key, row, column, true))
        return;
    // Skipping passes mayAppend as false, so the search adds no rows. The count of cells bounds
    // it, in 64 bits because rows times columns may pass 32.
    if (keysSkipDisabledCells()) {
        // The same movement again past the cells that may not become current; none found: stay.
        for (int64_t n = int64_t(rowCount) * columnCount; n > 0 && !cellClickable(row, column); --n) {
            const int32_t r = row, c = column;
            moveTarget(key, row, column, false);
            if (row == r && column == c)
                break;
        }
        if (!cellClickable(row, column)) {
            row = currentRow;
            column = currentColumn;
        }
    }
    // With only fixed rows there is no data cell to move to.
    if (rowCount <= fixedRows)
        return;
    if (row == currentRow && column == currentColumn) {
        // Tab with no cell to go to still stores what was typed.
        if (v == VCHtab)
            storeInPlace();
        return;
    }
    // The flag is up just while setCurrentCell runs, marking that move as made by a key.
    keyboardMove = true;
    setCurrentCell(row, column, true, false);
    keyboardMove = false;
}

void fldstrgrid::storeInPlace()
{
    const uint32_t serial = serialNumber;
    // A refused store keeps the typed text in the editor, as a refused move does.
    if (!ask(GRIDaskCommit) || !FLDisSame(this, serial))
        return;
    // The editor shows the list's text again, selected, so it matches the cell even if nothing was
    // stored.
    loadEditor();
    invalidateCell(currentRow, currentColumn, false);
}

// Writes to the list directly, with no question to the method. The text is cut to 255 bytes, and a
// row past the list's end is ignored rather than added.
void fldstrgrid::setCellText(const std::string& text, int32_t row, int32_t column, bool redraw)
{
    row = row == -1 ? currentRow : row;
    column = column == -1 ? currentColumn : column;
    if (!list.list() || row < 1 || column < 1 || row > list.rowCnt())
        return;
    fldval v;
    v.setCharData(STRtagOs, text.data(), int32_t(std::min<size_t>(text.size(), 255)), 0);
    list.putColVal(row, column, v);
    if (!redraw)
        return;
    // The editor covers the current cell, so the new text must go into it; other cells are just
    // repainted.
    if (row == currentRow && column == currentColumn && editor)
        loadEditor();
    else
        invalidateCell(row, column, false);
}

// ---- keys and hot

// Under the never-shown frame of server mode no field is hot, yet the keys that methods queue
// reach the focused grid as typed keys would: its editor then takes them as if it were hot.
bool fldstrgrid::editorKey(uint32_t message, const qkey& key, bool flag)
{
    // The hot flag is lent for this one key and taken back only if it was lent, so an editor that
    // is really hot stays hot.
    const bool lent = !(editor->stateFlags & FLDsHot);
    fldgridedit* e = editor;
    const uint32_t serial = FLDserialOf(e);
    if (lent)
        e->stateFlags |= FLDsHot;
    const bool taken = e->keyEvent(e->fieldWindow, message, key, flag);
    // The key may have destroyed the editor, so its serial is checked before the flag is cleared.
    if (lent && FLDisSame(e, serial))
        e->stateFlags &= uint8_t(~FLDsHot);
    return taken;
}

bool fldstrgrid::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // An editor gets keys only when it holds a cell and is hot, or when the grid has the focus in
    // server mode.
    const bool editing = editor && editor->holdsCell &&
                         ((editor->stateFlags & FLDsHot) ||
                          (APPserverMode() && !inDesign() && FLDglobals().focus == this));
    if (message != FLDmKeyDown)
        return editing ? editorKey(message, key, flag) : fldgrid::keyEvent(win, message, key, flag);
    // These are taken before the editor sees them, so Tab, Up and Down move between cells even
    // while text is being typed.
    if (GRIDisNavigationKey(key)) {
        navigate(key);
        return true;
    }
    if (key.isVirtual() && key.getVChar() == VCHtab)
        return fldgrid::keyEvent(win, message, key, flag);  // Ctrl+Tab: the next field
    if (editing)
        return editorKey(message, key, flag);
    return fldgrid::keyEvent(win, message, key, flag);
}

bool fldstrgrid::addFirstRow()
{
    // A missing list counts as -1 and so differs from an empty one, which has 0 lines and may get
    // a first row.
    const int32_t lines = list.list() ? list.rowCnt() : -1;
    // With 1 fixed row, 0 lines go on and 1 line stops here; with 2 fixed rows, 1 line still goes
    // on.
    if (!isLive() || FLDisDisabled(this) || !appendRows || lines < 0 || (lines != 0 && lines >= fixedRows))
        return false;
    const uint32_t serial = serialNumber;
    // The header line first, without an event, then a data row the methods are told of.
    if (fixedRows && lines == 0)
        list.insertRow(1, nullptr, 0);
    // The header line went into the list directly, so the count is read again before appendRow
    // uses it.
    rowCount = listRowCount();
    return appendRow(nullptr, true) && FLDisSame(this, serial);
}

bool fldstrgrid::enterFirstCell()
{
    const uint32_t serial = serialNumber;
    const bool first = addFirstRow();
    if (!FLDisSame(this, serial))
        return false;
    // Force is needed because the first data cell may already be the current one, and without it
    // the editor would not be loaded.
    if (first || (editor && !editor->holdsCell))
        setCurrentCell(std::min(fixedRows + 1, std::max(rowCount, 1)), std::min(fixedColumns + 1, std::max(columnCount, 1)),
                       true, true);
    return FLDisSame(this, serial);
}

void fldstrgrid::becomeHot()
{
    // The flag belongs to the file, not to one grid, so it can be reset at the end even when the
    // grid itself has gone.
    if (becomingHot)
        return;
    becomingHot = true;
    syncFromList(false);
    fldgrid::becomeHot();
    // When this is false the grid no longer exists, so none of its members is used after it.
    if (enterFirstCell()) {
        if (rowCount && columnCount && editor)
            editor->becomeHot();
        else if (!editor)
            ask(GRIDaskBecomeHot);
    }
    becomingHot = false;
}

void fldstrgrid::takeFocusUnseen()
{
    // It shares the guard with becomeHot, so neither runs inside the other; a grid already hot has
    // had its cells entered.
    if (becomingHot || inDesign() || (stateFlags & FLDsHot))
        return;
    becomingHot = true;
    syncFromList(false);
    refreshFromList();
    enterFirstCell();
    becomingHot = false;
}

void fldstrgrid::loseHot()
{
    fldgrid::loseHot();
    if (editor)
        editor->loseHot();
    else
        ask(GRIDaskLoseHot);
}

// Returning true with the empty event ends the handling here; the base class does not see the
// event.
bool fldstrgrid::sendEventToOwner(fldevent& event, qevent*& result)
{
    // Server mode never makes a field hot, so what becoming hot does for a grid happens when it
    // takes the focus (made the current field, or reached by a queued key).
    if (event.code == FLDevFocused && event.field() == this && !result && APPserverMode() &&
        FLDglobals().focus == this) {
        const uint32_t serial = serialNumber;
        // This must come before the event goes on, so that its method finds a current cell and a
        // loaded editor.
        takeFocusUnseen();
        if (!FLDisSame(this, serial)) {
            result = &EVTemptyEvent;
            return true;
        }
    }
    // The typed text gets its chance to be stored before the field is left; when that fails the
    // event is dropped.
    if (!GRIDcommitOnLeaving(*this, event, editor)) {
        result = &EVTemptyEvent;
        return true;
    }
    return fldgrid::sendEventToOwner(event, result);
}

void fldstrgrid::updateState()
{
    if (inDesign())
        return;
    bool gate = false;
    const int32_t mode = FLDwindowEntryMode(this, gate);
    FLDapplyEntryRule(this, mode == 0 || mode == 2);
    updateEditorState();
    refreshFromList();
    // Reloading replaces unsaved typing with the stored text.
    if (windowExists() && editor && list.list())
        loadEditor();
}

void fldstrgrid::refreshData(bool redraw)
{
    (void)redraw;
    refreshFromList();
    if (inDesign() || !isLive())
        return;
    hideEditor();
    // The old cell is invalidated before clampCurrent may move the current cell elsewhere.
    invalidateCell(currentRow, currentColumn, false);
    clampCurrent();
    loadSizes(columnCount, rowCount);
    invalidateRect(nullptr);
    // Loaded after the clamp, so the editor gets the text of a cell that still exists.
    loadEditor();
    layoutPanes();
    updateScrollRanges();
    redrawAll(false);
    repaintCell(currentRow, currentColumn);
}

bool fldstrgrid::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    return GRIDstringGridAttribute(*this, id, op, value, result, params);
}

// ---- painting

uint32_t fldstrgrid::cellBackColour(int32_t, int32_t) { return background; }
uint32_t fldstrgrid::cellLineColour(int32_t, int32_t) { return lineColour(); }

// Creates one font for the whole run of cells and keeps the one it replaces; each call needs a
// matching endCellPaint.
void fldstrgrid::beginCellPaint(os::Dc* dc)
{
    if (!dc)
        return;
    const qfnt font = FLDfontOf(this);
    font_ = GDIcreateFont(&font, textSpec.style);
    oldFont_ = dc->selectObject(font_);
}

void fldstrgrid::endCellPaint(os::Dc* dc)
{
    if (!dc || !font_)
        return;
    // The old font goes back first, since GDI does not delete an object that is still selected.
    // Zeroing both then makes a second call harmless.
    dc->selectObject(oldFont_);
    GDIdeleteObject(font_);
    font_ = oldFont_ = 0;
}

void fldstrgrid::paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip)
{
    if (!dc)
        return;
    // With skip the editor stands on the cell, so background and text are left out and only the
    // lines are drawn.
    if (!skip)
        fill(dc, r, cellBackColour(row, column));
    // The lines of a cell under the editor too: the editor stands inside them.
    const uint32_t line = cellLineColour(row, column);
    FLDdrawLine(dc, line, r.left, r.bottom, r.right, r.bottom);
    FLDdrawLine(dc, line, r.right, r.top, r.right, r.bottom);
    if (skip)
        return;
    uint32_t colour = textSpec.colour;
    // The current row's highlight wins over a column's own colour, which wins over the grid's.
    // Size records count from 0, so column 3 looks up item 2.
    if (highlightCurrentRow && row == currentRow)
        colour = GRIDcurrentRowText;
    else if (const gridsize* s = GRIDspecFind(columnItems, column - 1); columnColours && s && s->textColour != GRIDdefaultColour)
        colour = s->textColour;
    fldval text;
    getCellText(row, column, text);
    // The offset uses the default row height, so in a taller row the text stays near the top
    // instead of being centred.
    drawClipped(dc, qrect{r.left, r.top, r.right - 1, r.bottom - 1}, r.left + 1,
                r.top + (defaultRowHeight - textHeight) / 2, GRIDtextOf(text), colour);
}

void fldstrgrid::paintHeaderCell(os::Win pane, os::Dc* dc, const qrect& given, int32_t row, int32_t column)
{
    (void)pane;
    if (!dc)
        return;
    qrect r = given;
    // The last header cell is stretched to cover the space right of the columns: one starting at
    // 180 is filled to 30180, and the pane's edge cuts it.
    if (row == 1 && column == columnCount)
        r.right = r.left + lastHeaderReach;
    fill(dc, r, GRIDfaceColour);
    FLDdrawLine(dc, GRIDshadowColour, r.left, r.bottom, r.right, r.bottom);
    FLDdrawLine(dc, GRIDshadowColour, r.right, r.top, r.right, r.bottom);
    fldval text;
    getCellText(row, column, text);
    drawClipped(dc, qrect{r.left, r.top, r.right - headerTextRight, r.bottom - 1}, r.left + headerTextLeft,
                r.top + (defaultRowHeight - textHeight) / 2, GRIDtextOf(text), textSpec.colour);
}

void fldstrgrid::paintCorner(os::Win win, WNDpaintStruct& ps)
{
    qrect r;
    cellRect(r, 0, 0, cellClient());
    paintHeaderCell(win, ps.dc, qrect{r.left, r.top, r.right - 1, r.bottom - 1}, 1, 1);
}

void fldstrgrid::placeEditor(const qrect& cell, int32_t row, int32_t column, const qrect* clip)
{
    if (!editor) {
        // A copy is handed over because the cell rectangle is const and the question's record is
        // not.
        qrect place = cell;
        ask(GRIDaskPlaceEditor, &place);
        ask(GRIDaskShowEditor);
        if (clip) {
            qrect c = *clip;
            ask(GRIDaskInvalidateEditor, &c);
        }
        return;
    }
    // The editor does not cover fixed cells, which are painted as headers.
    if (!editor->fieldWindow || row <= fixedRows || column <= fixedColumns)
        return;
    // Inside the cell's bottom and right lines.
    const int32_t width = std::max(cell.right - cell.left, 1), height = std::max(cell.bottom - cell.top, 1);
    // The width leaves out the inclusive right edge: a cell from 90 to 179 gives 89 pixels, 90 to
    // 178, so the line at 179 stays visible. The height works the same way.
    WNDmoveWindow(editor->fieldWindow, cell.left, cell.top, width, height, 1);
    // Shown without activation, so the window that is active stays so.
    WNDshowWindow(editor->fieldWindow, os::show::showNA);
    editor->invalidateRect(nullptr);
}

// ---- the size list

namespace {

// Starts an empty list with all 14 columns in the order of the GRIDsize constants; only text and
// component hold characters.
void defineSizeList(lsthandle& sizes)
{
    sizes.free();
    sizes.setList(nullptr);
    sizes.define(1);
    for (int c = 1; c <= GRIDsizeColumns; ++c) {
        const bool text = c == GRIDsizeText || c == GRIDsizeComponent;
        sizes.addCol(nullptr, fftdesc{text ? fftChar : fftInteger, 0, 0});
    }
}

void putNumber(lsthandle& sizes, int32_t line, int column, int32_t n)
{
    fldval v;
    v.setLong(n);
    sizes.putColVal(line, column, v);
}

void putText(lsthandle& sizes, int32_t line, int column, const std::string& s)
{
    fldval v;
    v.setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
    sizes.putColVal(line, column, v);
}

// A value that does not convert to a number reads as 0, so a line with an unreadable kind is
// neither a row nor a column and is passed over.
int32_t sizeNumber(lsthandle& sizes, int32_t line, int column)
{
    fldval v;
    sizes.getColVal(line, column, fftInteger, 0, v);
    bool ok = false;
    const int32_t n = v.getLongConv(ok);
    return ok ? n : 0;
}

}  // namespace

// Rebuilds the list from nothing, rows first: 2 row records and 3 column records give 5 lines.
// Uniform rows or columns add none, as one default size serves them.
void fldstrgrid::storeSizes()
{
    defineSizeList(sizeList);
    if (!uniformRows)
        for (const gridsize& s : rowItems) {
            const int32_t line = sizeList.insertRow(sizeList.rowCnt() + 1, nullptr, 0);
            putNumber(sizeList, line, GRIDsizeKind, GRIDsizeOfRow);
            putNumber(sizeList, line, GRIDsizeIndex, s.index);
            putNumber(sizeList, line, GRIDsizeSize, s.size);
        }
    if (!uniformColumns)
        for (const gridsize& s : columnItems) {
            const int32_t line = sizeList.insertRow(sizeList.rowCnt() + 1, nullptr, 0);
            const int32_t numbers[][2] = {{GRIDsizeKind, GRIDsizeOfColumn},
                                          {GRIDsizeIndex, s.index},
                                          {GRIDsizeSize, s.size},
                                          {GRIDsizeAlignment, s.alignment},
                                          {GRIDsizeEditorKind, s.editorKind},
                                          {GRIDsizeEditable, s.editable ? 1 : 0},
                                          {GRIDsizeBackColour, int32_t(s.backColour)},
                                          {GRIDsizeTextColour, int32_t(s.textColour)},
                                          {GRIDsizeListColumn, s.listColumn},
                                          {GRIDsizeHeaderBack, int32_t(s.headerBackColour)},
                                          {GRIDsizeHeaderText, int32_t(s.headerTextColour)},
                                          {GRIDsizeEnabled, s.enabled ? 1 : 0}};
            for (const auto& [column, n] : numbers)
                putNumber(sizeList, line, column, n);
            putText(sizeList, line, GRIDsizeText, s.text);
            putText(sizeList, line, GRIDsizeComponent, s.component);
        }
}

void fldstrgrid::loadSizes(int32_t columns, int32_t rows)
{
    (void)rows;
    // A transposed grid keeps its present sizes.
    if (!sizeList.list() || isTransposed())
        return;
    const int32_t lines = sizeList.rowCnt();
    if (!uniformRows)
        for (int32_t n = 1; n <= lines; ++n)
            if (sizeNumber(sizeList, n, GRIDsizeKind) == GRIDsizeOfRow)
                setRowHeight(sizeNumber(sizeList, n, GRIDsizeIndex), sizeNumber(sizeList, n, GRIDsizeSize), false);
    if (uniformColumns)
        return;
    // An empty size list gives each column the default width; with 3 columns the records are 0, 1
    // and 2.
    if (lines == 0) {
        for (int32_t c = 0; c < columns; ++c)
            GRIDspecInsert(columnItems, c, defaultColumnWidth);
        return;
    }
    for (int32_t n = 1; n <= lines; ++n) {
        if (sizeNumber(sizeList, n, GRIDsizeKind) != GRIDsizeOfColumn)
            continue;
        gridsize& s = GRIDspecInsert(columnItems, sizeNumber(sizeList, n, GRIDsizeIndex), defaultColumnWidth);
        s.size = int16_t(sizeNumber(sizeList, n, GRIDsizeSize));
        // Format 1 and below carry nothing but sizes, so the look of the column is left as the
        // record has it.
        if (formatVersion <= 1)
            continue;
        s.alignment = sizeNumber(sizeList, n, GRIDsizeAlignment);
        s.editorKind = sizeNumber(sizeList, n, GRIDsizeEditorKind);
        fldval text;
        sizeList.getColVal(n, GRIDsizeText, fftChar, 0, text);
        s.text = GRIDtextOf(text);
        // Only 1 means editable; a missing or unreadable value makes the column not editable.
        s.editable = sizeNumber(sizeList, n, GRIDsizeEditable) == 1;
        s.backColour = uint32_t(sizeNumber(sizeList, n, GRIDsizeBackColour));
        s.textColour = uint32_t(sizeNumber(sizeList, n, GRIDsizeTextColour));
        s.listColumn = sizeNumber(sizeList, n, GRIDsizeListColumn);
        sizeList.getColVal(n, GRIDsizeComponent, fftChar, 0, text);
        // Component names are cut to 15 bytes.
        s.component = GRIDtextOf(text).substr(0, 15);
        // Formats below 3 do not supply the enabled state and header colours, so the record's own
        // values stand.
        if (formatVersion >= 3) {
            s.enabled = sizeNumber(sizeList, n, GRIDsizeEnabled) != 0;
            s.headerBackColour = uint32_t(sizeNumber(sizeList, n, GRIDsizeHeaderBack));
            s.headerTextColour = uint32_t(sizeNumber(sizeList, n, GRIDsizeHeaderText));
        }
        // Two zero colours would paint black on black, so they count as not given unless
        // headerColoursStored says they were stored on purpose.
        if (!s.headerBackColour && !s.headerTextColour && !headerColoursStored)
            s.headerBackColour = s.headerTextColour = GRIDdefaultColour;
    }
}
