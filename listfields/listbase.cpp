// The list field: lines, the current line, the selection, scrolling and painting. Input (mouse,
// keys, type-ahead) is in listinput.cpp. See listbase.h.
#include "listfields/listbase.h"

#include <algorithm>
#include <cctype>

#include "fields/attributes.h"
#include "fields/eventproc.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/popuplist.h"
#include "fields/tree.h"
#include "notation/item.h"
#include "os/scrollbar.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Multiplied by lineHeight to give the upper end of the horizontal scroll range: at a line height
// of 16 it runs to 200 * 16 = 3200.
constexpr int32_t horizontalRangeLines = 200;
constexpr uint32_t greyText = 0x80000011u;
// The colour of the line a dragged column divider shows.
constexpr uint32_t resizeLineColour = 0x80000015u;

// The rectangle's bottom is the last pixel inside it, hence the + 1. A client from 0 to 99 with a
// 20 pixel strip on top leaves 80; a strip taller than the client gives 0, not a negative height.
int32_t clientHeight(os::Win win, int32_t top)
{
    qrect c;
    WNDgetClientRect(win, &c);
    return std::max(c.bottom - c.top + 1 - top, 0);
}

bool sameText(const std::string& a, const std::string& b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has, and would run past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::toupper is undefined for negative values other than EOF, so characters above
               // 127 have to go through unsigned char.
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// -1, 0 or 1 as a is before, equal to or after b.
int compareText(const std::string& a, const std::string& b, bool ignoreCase)
{
    // Equality is settled here, so the returns below only have to choose between before and after.
    if (sameText(a, b, ignoreCase))
        return 0;
    if (!ignoreCase)
        return a < b ? -1 : 1;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        int x = std::toupper(static_cast<unsigned char>(a[i])), y = std::toupper(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The shared part is equal, so the shorter text comes first: "ab" sorts before "ABC". Texts of
    // equal length cannot get here, as sameText has already caught them.
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

fldlist::fldlist(const FLDCREATE* record) : fldcontainer(record)
{
    modeFlags = LSTmOwns | LSTmHighlight;
    list.define(LSTstandard);
    list.addCol(nullptr, fftdesc{fftChar, 0, 255});
    list.addCol(nullptr, fftdesc{fftChar, 0, 255});
    optionsA = LSTaReturnIsListKey;
    optionsB = LSTbReloadScrolls | LSTbReturnClearsTyping;
    optionsC = LSTcScrollIntoView;
    drawingFlags = LSTdrawScrolling;
    kind = FLDkindList;
}

fldlist::~fldlist()
{
    FLDclearTypeAheadOf(this);
    // A borrowed list stays with its owner; only one marked LSTmOwns is freed.
    if (modeFlags & LSTmOwns)
        list.free();
}

fldlist* LSTasList(fldbasic* field) { return dynamic_cast<fldlist*>(field); }

void fldlist::setDefaults()
{
    // The base sets its defaults first, so that the values below replace them.
    fldcontainer::setDefaults();
    textSpec.colour = foreground = FLDcolourText;
    background = FLDcolourWindow;
    pattern = 0;
    textSpec.style = 0;
}

// ---- the list

void fldlist::setList(qlist* other, bool owns)
{
    // Passing the list already held changes only the ownership flag and keeps the current line and
    // scroll range. A null list always takes this branch, even when the field holds none.
    if (other != list.list() || !other) {
        // This tests who owned the old list, so it must run before modeFlags takes the new
        // ownership further down.
        if (modeFlags & LSTmOwns)
            list.free();
        list.setList(other);
        current = lineCopy = keyAnchor = 0;
        // Null together with owns means a fresh empty list with the same two character columns the
        // constructor makes. Null without owns leaves the field with no list, which the line
        // helpers treat as zero lines.
        if (!other && owns) {
            list.define(LSTstandard);
            list.addCol(nullptr, fftdesc{fftChar, 0, 255});
            list.addCol(nullptr, fftdesc{fftChar, 0, 255});
        }
        modeFlags = uint8_t(owns ? modeFlags | LSTmOwns : modeFlags & ~LSTmOwns);
        setScrollRange(true);
        return;
    }
    modeFlags = uint8_t(owns ? modeFlags | LSTmOwns : modeFlags & ~LSTmOwns);
}

// Brings the field up to date through syncFromList when LSTmSync is set. The helpers named list...
// read the list without that step, so public operations call getList once and then use the helpers
// in their loops.
qlist* fldlist::getList()
{
    if (modeFlags & LSTmSync)
        syncFromList();
    return list.list();
}

int32_t fldlist::getLineCount()
{
    getList();
    return listLineCount();
}

int32_t fldlist::getCurrentLine()
{
    getList();
    return listCurrentLine();
}

int32_t fldlist::listLineCount()
{
    qlist* l = list.list();
    return l ? l->rowCount() : 0;
}

int32_t fldlist::listCurrentLine()
{
    qlist* l = list.list();
    return l ? l->curRow() : 0;
}

void fldlist::setListCurrentLine(int32_t n)
{
    if (qlist* l = list.list())
        l->setCurRow(n);
}

bool fldlist::isLineSelected(int32_t n)
{
    qlist* l = list.list();
    return l && n >= 1 && n <= l->rowCount() && l->getRowFlag(n, 0);
}

void fldlist::selectLine(int32_t n, bool on)
{
    if (qlist* l = list.list(); l && n >= 1 && n <= l->rowCount())
        l->setRowFlag(n, on, 0);
}

std::string fldlist::getLineText(int32_t n)
{
    return FLDlineFirstColumn(list.list(), n).substr(0, 255);
}

int32_t fldlist::insertLine(int32_t position, const std::string& text)
{
    const int32_t count = getLineCount();
    // A fixed list is left as it is, yet the answer is still a line number: the position asked
    // for, or the last line for position 0.
    if (modeFlags & LSTmFixedList)
        return position ? position : count;
    const bool ignoreCase = optionsA & LSTaCompareOption;
    // Binary search for the place after any equal texts. Inserting "d" into "b", "d", "f": middle
    // 2 is equal, so low becomes 3; middle 3 is greater, so high becomes 2; the loop ends with
    // position 3. An explicit position skips both this ordering and the unique check.
    if ((optionsA & LSTaSorted) && position == 0) {
        int32_t low = 1, high = count;
        while (low <= high) {
            const int32_t middle = (low + high) / 2;
            const int order = compareText(text, getLineText(middle), ignoreCase);
            if (order == 0 && (optionsA & LSTaUnique))
                return 0;
            if (order < 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
        position = low;
    }
    str255 t(int(std::min<size_t>(text.size(), 255)), text.data(), STRtagOs);
    int32_t made = 0;
    qlist* l = list.list();
    if (!l || l->insertRow(position, &t, 0, &made) != 0)
        return 0;
    if (!(modeFlags & LSTmSuspended)) {
        if (!(modeFlags & LSTmInvalidate))
            setScrollRange(true);
        // Every line from the new one down has moved, so all of them are drawn again, not just the
        // inserted one.
        drawLines(made, listLineCount(), false);
    }
    return made;
}

void fldlist::deleteLine(int32_t n)
{
    qlist* l = getList();
    if (!l || (modeFlags & LSTmFixedList) || n < 1 || n > l->rowCount())
        return;
    l->deleteRow(n);
    // Only a current line that now lies past the end is replaced, by the row the list itself holds
    // as current. Otherwise the number stays, and so names the following row when an earlier one
    // was deleted.
    if (current > l->rowCount())
        current = lineCopy = keyAnchor = l->curRow();
    if (!(modeFlags & LSTmSuspended)) {
        setScrollRange(true);
        drawLines(n, listLineCount() + 1, false);
    }
}

void fldlist::clearLines()
{
    qlist* l = getList();
    if (l && !(modeFlags & LSTmFixedList))
        l->clearAllRows();
    // While suspended, only the stored line numbers are reset; the scroll range and the picture
    // are left alone until something else refreshes them.
    if (modeFlags & LSTmSuspended) {
        current = lineCopy = keyAnchor = 0;
        return;
    }
    setScrollRange(true);
    invalidateRect(nullptr);
    current = lineCopy = keyAnchor = listCurrentLine();
}

// ---- current line and selection

void fldlist::setCurrentLine(int32_t n, bool only)
{
    getList();
    // The selection is set before the current line moves. Each call redraws only a line whose
    // state really changes.
    if (only && multiple())
        for (int32_t line = 1; line <= listLineCount(); ++line)
            setLineSelected(line, line == n);
    // While suspended, the line is stored in both field and list, but nothing scrolls, nothing is
    // drawn and currentLineChanged is not called.
    if (modeFlags & LSTmSuspended) {
        current = lineCopy = keyAnchor = std::clamp(n, 0, listLineCount());
        setListCurrentLine(current);
        return;
    }
    setCurrentLineCore(n, true, false);
}

void fldlist::setCurrentLineCore(int32_t n, bool scrollIt, bool upward)
{
    n = std::clamp(n, 0, listLineCount());
    const int32_t listBefore = listCurrentLine();
    if (n != listBefore)
        setListCurrentLine(n);
    // Scrolling needs four things: the caller's wish, a shown field, LSTcScrollIntoView and
    // LSTdrawScrolling.
    if (scrollIt && FLDisShown(this, false) && (optionsC & LSTcScrollIntoView) && (drawingFlags & LSTdrawScrolling))
        scrollToLine(n, upward);
    const int32_t old = current;
    current = lineCopy = keyAnchor = n;
    if (old == listBefore && old == n)
        return;
    if (n != old)
        currentLineChanged(n, old);
    drawLines(std::max(n, 1), std::max(n, 1), false);
    if (old != n)
        drawLines(std::max(old, 1), std::max(old, 1), false);
}

void fldlist::setLineSelected(int32_t n, bool on)
{
    if ((modeFlags & LSTmFixedList) || n < 1 || n > listLineCount() || isLineSelected(n) == on)
        return;
    selectLine(n, on);
    // In a single-choice list the highlight follows the current line rather than the row flags, so
    // a changed flag needs a redraw only when LSTbRedrawOnSelect asks for it.
    if (!(modeFlags & LSTmSuspended) && (multiple() || (optionsB & LSTbRedrawOnSelect)))
        drawLines(n, n, false);
}

void fldlist::setLineSelectedRedraw(int32_t n, bool on, bool invalidate)
{
    // Unlike setLineSelected, this changes the line even when LSTmFixedList or LSTmSuspended is
    // set.
    if (n < 1 || n > listLineCount() || isLineSelected(n) == on)
        return;
    selectLine(n, on);
    if (invalidate)
        drawLines(n, n, false);
    else
        paintLine(n);
}

void fldlist::paintLine(int32_t n)
{
    drawLines(n, n, false);
    if (os::Win win = FLDgetHwnd(this))
        WNDupdateWindow(win);
}

void fldlist::setModeFlags(bool invalidate, bool suspend, bool fixedList)
{
    // All three flags are replaced on each call, so passing false clears a flag set earlier; the
    // remaining mode flags are kept.
    const uint8_t kept = modeFlags & uint8_t(~(LSTmInvalidate | LSTmSuspended | LSTmFixedList));
    modeFlags = uint8_t(kept | (invalidate ? LSTmInvalidate : 0) | (suspend ? LSTmSuspended : 0) |
                        (fixedList ? LSTmFixedList : 0));
}

bool fldlist::isSelectedOrCurrent(int32_t n)
{
    // While drop feedback shows, the line under the drag counts as chosen.
    if ((optionsC & LSTcCurrentCounts) && n == (dropTarget ? dropTarget : current))
        return true;
    return isLineSelected(n);
}

void fldlist::selectAll(bool on)
{
    getList();
    for (int32_t n = 1; n <= listLineCount(); ++n)
        setLineSelected(n, on);
}

bool fldlist::selectAllLines(bool on)
{
    if (!multiple())
        return false;
    if (modeFlags & LSTmFixedList) {
        invalidateRect(nullptr);
        return true;
    }
    selectAll(on);
    return true;
}

std::vector<int32_t> fldlist::selectedLines()
{
    getList();
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= listLineCount(); ++n)
        if (isLineSelected(n))
            out.push_back(n);
    return out;
}

void fldlist::deselectAllBut(int32_t keep)
{
    // With keep 0 no line matches and the whole selection is cleared.
    for (int32_t n = 1; n <= listLineCount(); ++n)
        setLineSelected(n, n == keep && keep != 0);
}

void fldlist::selectRange(int32_t from, int32_t to, bool deselectOthers)
{
    // The two ends may come in either order, as when a range is extended upward from its anchor.
    const int32_t low = std::min(from, to), high = std::max(from, to);
    for (int32_t n = 1; n <= listLineCount(); ++n) {
        if (n >= low && n <= high)
            setLineSelected(n, true);
        else if (deselectOthers)
            setLineSelected(n, false);
    }
}

void fldlist::reload()
{
    // A field that is not shown just adopts the list's current row, without scrolling, drawing or
    // calling currentLineChanged.
    if (!FLDisShown(this, false)) {
        getList();
        current = lineCopy = keyAnchor = listCurrentLine();
        optionsB |= LSTbReloadScrolls;
        return;
    }
    getList();
    setScrollRange(true);
    invalidateRect(nullptr);
    // Clearing LSTbReloadScrolls lasts for one reload: that reload keeps the field's own current
    // line, cut to the new count, and then the flag is set again.
    if (optionsB & LSTbReloadScrolls)
        setCurrentLineCore(listCurrentLine(), true, false);
    else
        current = lineCopy = keyAnchor = std::min(current, listLineCount());
    optionsB |= LSTbReloadScrolls;
}

void fldlist::resync()
{
    getList();
    if (FLDisShown(this, false))
        setScrollRange(true);
    else
        current = lineCopy = keyAnchor = listCurrentLine();
}

// ---- geometry and scrolling

void fldlist::measureLineHeight()
{
    qfnt font = FLDfontOf(this);
    int32_t h = GDIfontHeight(&font) + ((optionsC & LSTcSeparators) ? 1 : 0);
    // The height is rounded up to an even number before the extra spacing is added: a font height
    // of 15 without separators gives 16. The lower limit of 1 matters because other methods divide
    // by lineHeight.
    h += h & 1;
    lineHeight = std::max(h + extraSpacing, 1);
    setScrollUnits(hUnit, lineHeight);
}

void fldlist::setSeparatorLines(bool on)
{
    optionsC = uint8_t(on ? optionsC | LSTcSeparators : optionsC & ~LSTcSeparators);
    if (os::Win win = FLDgetHwnd(this))
        eventProc(win, FLDmTextSpec, 0, 0, 0);
    else
        measureLineHeight();
}

int32_t fldlist::firstVisibleLine()
{
    os::Win win = FLDgetHwnd(this);
    return win ? std::max(os::scrollGetPos(win, os::bar::vert), 1) : 1;
}

void fldlist::visibleLineRange(int32_t& first, int32_t& last)
{
    os::Win win = FLDgetHwnd(this);
    if (!win || !FLDisShown(this, false)) {
        first = last = 0;
        return;
    }
    first = firstVisibleLine();
    // last is the line at the lower edge, which may be cut off or just out of view, and may exceed
    // the line count. With a height of 100, lines of 16 and first 1 it is 1 + 6 = 7, though only 6
    // lines fit whole.
    last = first + clientHeight(win, topMargin()) / lineHeight;
}

int32_t fldlist::pageLines()
{
    os::Win win = FLDgetHwnd(this);
    return win ? std::max(clientHeight(win, topMargin()) / lineHeight, 1) : 1;
}

int32_t fldlist::lineAtPoint(qpoint p)
{
    const int32_t y = p.y - topMargin();
    if (y < 0 || lineHeight <= 0)
        return 0;
    const int32_t n = y / lineHeight + firstVisibleLine();
    return n >= 1 && n <= listLineCount() ? n : 0;
}

int32_t fldlist::insertionLineAtPoint(qpoint p)
{
    const int32_t count = listLineCount();
    if (lineHeight <= 0)
        return count + 1;
    // Half a line down counts towards the boundary below (floored for points above the lines).
    const int32_t y = p.y - topMargin() + lineHeight / 2;
    const int32_t boundary = (y >= 0 ? y / lineHeight : (y - lineHeight + 1) / lineHeight);
    return std::clamp(boundary + firstVisibleLine(), 1, count + 1);
}

qrect fldlist::lineRect(int32_t n)
{
    qrect c{};
    if (os::Win win = FLDgetHwnd(this))
        WNDgetClientRect(win, &c);
    qrect r = c;
    r.left += leftMargin();
    r.top = c.top + topMargin() + (n - firstVisibleLine()) * lineHeight;
    r.bottom = r.top + lineHeight - 1 - ((optionsC & LSTcSeparators) ? 1 : 0);
    return r;
}

void fldlist::setScrollRange(bool redraw)
{
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    os::ScrollInfo down;
    down.mask = os::sif::range | os::sif::page;
    down.min = 1;
    down.max = inDesign() ? 1 : std::max(listLineCount(), 1);
    // The page is counted in whole lines like the range, so the bar stops with the last line at
    // the bottom: 100 lines and a page of 10 end at position 91.
    down.page = pageLines();
    os::scrollSetInfo(win, os::bar::vert, down, redraw);
    os::ScrollInfo across;
    across.mask = os::sif::range | os::sif::page;
    across.min = 1;
    across.max = inDesign() ? 1 : horizontalRangeLines * lineHeight;
    across.page = pageUnits(false);
    os::scrollSetInfo(win, os::bar::horz, across, redraw);
}

void fldlist::scrollToLine(int32_t n, bool toTop)
{
    os::Win win = FLDgetHwnd(this);
    if (!win || n < 1 || n > listLineCount())
        return;
    int32_t first = 0, last = 0;
    visibleLineRange(first, last);
    // last - 1 is used because the line at last may be partly hidden.
    if (n >= first && n <= last - 1)
        return;
    const int32_t top = toTop ? n : std::max(n - (pageLines() - 1), 1);
    scroll(win, FLDmVScroll, int(os::sb::thumbPosition), top, false);
}

bool fldlist::scroll(os::Win win, uint32_t message, int code, int32_t position, bool report)
{
    // Without a horizontal bar there is nothing to scroll across.
    if (message == FLDmHScroll && !(WNDgetWindowLong(win, -16) & 0x00100000u))
        return false;
    return fldcontainer::scroll(win, message, code, position, report);
}

void fldlist::createWindow(FLDCREATE& record)
{
    fldcontainer::createWindow(record);
    // The line height must be known before setScrollRange, which derives the page from it. The
    // next call changes only the horizontal unit and passes on the vertical one set here.
    measureLineHeight();
    setScrollUnits(8, vUnit);
    setScrollRange(false);
    getList();
    current = lineCopy = keyAnchor = listCurrentLine();
    if (os::Win win = FLDgetHwnd(this))
        fldcontainer::scroll(win, FLDmVScroll, int(os::sb::thumbPosition), std::max(current, 1), false);
}

// ---- painting

void fldlist::drawLines(int32_t first, int32_t last, bool onlyChosen)
{
    int32_t top = 0, bottom = 0;
    visibleLineRange(top, bottom);
    // A field without a window or not shown reports 0, and nothing is invalidated. The loop below
    // clips to the view, so callers may pass ranges beyond the last line.
    if (!top)
        return;
    for (int32_t n = std::max(first, top); n <= std::min(last, bottom); ++n) {
        if (onlyChosen && n != current && !(multiple() && isSelectedOrCurrent(n)))
            continue;
        qrect r = lineRect(n);
        invalidateRect(&r);
    }
}

bool fldlist::eraseBackground(os::Win win, os::Dc* dc)
{
    // Answering true skips the erase, since paint fills the lines and the area below them itself.
    // An empty list without LSTcPaintsAll goes to the base class both here and in paint.
    if ((optionsC & LSTcPaintsAll) || (!inDesign() && listLineCount() > 0))
        return true;
    return fldcontainer::eraseBackground(win, dc);
}

void fldlist::fillLineBackground(os::Dc* dc, const qrect& r, bool highlighted)
{
    if (highlighted)
        return;
    eraseRect(FLDgetHwnd(this), dc, r);
}

os::Handle fldlist::beginLineText(os::Dc* dc, const qrect& r, bool highlighted, int32_t& y, os::Handle& old)
{
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, textSpec.style);
    old = dc->selectObject(handle);
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, highlighted ? getHighlightColour() : FLDisDisabled(this) ? greyText : textSpec.colour);
    // Centres the text in the line: top 0, bottom 15 and a font height of 13 give (16 - 13 + 1) /
    // 2 = 2, so an odd spare pixel goes above the text.
    y = r.top + (r.bottom - r.top + 1 - GDIfontHeight(&font) + 1) / 2;
    return handle;
}

void fldlist::endLineText(os::Dc* dc, os::Handle font, os::Handle old)
{
    // The old font goes back first, because GDI does not delete a font that is still selected into
    // a context.
    dc->selectObject(old);
    GDIdeleteObject(font);
}

void fldlist::drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted)
{
    LSTdrawnLine seen;
    seen.line = n;
    seen.highlighted = highlighted;
    const bool focused = FLDglobals().focus == this;
    seen.focus = focused && (n == current || ((optionsC & LSTcFocusRedrawsAll) && !multiple() && !current && n == 1));
    qrect lit = r;
    highlightLimit(lit);
    if (highlighted)
        FLDfillHighlight(this, dc, lit);
    if (n >= 1 && n <= listLineCount())
        seen.text = getLineText(n);
    int32_t y = 0;
    os::Handle old = 0;
    os::Handle handle = beginLineText(dc, r, highlighted, y, old);
    // The length is capped before the cast; a text of 65536 characters would otherwise wrap to a
    // length of 0.
    GDIdrawText(dc, r.left + textIndent, y, seen.text.data(), uint16_t(std::min<size_t>(seen.text.size(), 65535)), 0);
    endLineText(dc, handle, old);
    if (seen.focus)
        FLDdrawLineFocus(this, FLDgetHwnd(this), dc, lit, highlighted, false);
    if (n == dropLine)
        FLDdrawLine(dc, textSpec.colour, r.left, r.top, r.right, r.top);
    drawn[n] = std::move(seen);
}

bool fldlist::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    getList();
    const bool design = inDesign();
    if (design && !(optionsC & LSTcPaintInDesign))
        return fldcontainer::paint(win, ps);
    if (!(optionsC & LSTcPaintsAll) && !listLineCount())
        return fldcontainer::paint(win, ps);
    qrect client;
    WNDgetClientRect(win, &client);
    // The update area as the system reports it has its right and bottom one past.
    const qrect area{ps.rect.left, ps.rect.top, ps.rect.right - 1, ps.rect.bottom - 1};
    int32_t first = 0, last = 0;
    visibleLineRange(first, last);
    // visibleLineRange gives 0 for a field that is not shown, but a paint may still have to draw
    // it, so the range is worked out again from the window.
    first = first ? first : firstVisibleLine();
    last = last ? last : first + clientHeight(win, topMargin()) / lineHeight;
    // Scroll positions count from 1: position 4 with a unit of 8 shifts the content by 24 pixels.
    const int32_t hOffset = (std::max(os::scrollGetPos(win, os::bar::horz), 1) - 1) * hUnit;
    for (int32_t n = first; n <= std::min(last, listLineCount()); ++n) {
        qrect r = lineRect(n);
        if (r.bottom < area.top || r.top > area.bottom)
            continue;
        // A drag onto the lines shows its target line as the one chosen instead.
        const int32_t chosen = (optionsC & LSTcCurrentCounts) && dropTarget ? dropTarget : current;
        const bool highlighted =
            !design && (modeFlags & LSTmHighlight) && (multiple() ? isSelectedOrCurrent(n) : n == chosen);
        fillLineBackground(ps.dc, r, highlighted);
        // Only the content shifts with the horizontal scroll; the background and the separator
        // keep the unshifted rectangle.
        qrect content = r;
        content.left -= hOffset;
        drawLineContent(ps.dc, content, n, highlighted);
        if (optionsC & LSTcSeparators)
            FLDdrawLine(ps.dc, 0x80000034u, r.left, r.bottom + 1, r.right, r.bottom + 1);
    }
    // Below the last line the field's background.
    const int32_t below = lineRect(std::min(last, listLineCount()) + 1).top;
    if (below <= client.bottom) {
        qrect rest{client.left, below, client.right, client.bottom};
        fillLineBackground(ps.dc, rest, false);
    }
    // A drop below the last line shows its line under it.
    if (dropLine == listLineCount() + 1 && below <= client.bottom)
        FLDdrawLine(ps.dc, textSpec.colour, client.left + leftMargin(), below, client.right, below);
    return true;
}

// ---- properties

namespace {

// The returned true means the request was handled; the yes or no itself travels in result.
bool answer(fldval& result, bool yes)
{
    NOTsetBool(result, yes);
    return true;
}

}  // namespace

bool fldlist::attribute(int id, int op, fldval* value, fldval& result, notationparams*)
{
    if (id != LSTpropAcceptsDrops && id != LSTpropDropsBetween)
        return false;
    const uint8_t bit = id == LSTpropAcceptsDrops ? LSTbAcceptsDrops : LSTbDropsBetween;
    switch (op) {
    case FLDopGet: return answer(result, optionsB & bit);
    case FLDopCanAssign: return answer(result, id == LSTpropAcceptsDrops || (optionsB & LSTbAcceptsDrops));
    case FLDopAssign: {
        if (!value)
            return false;
        // Drops between lines depend on drops being accepted at all. The assignment is refused
        // with a false result, but still counts as handled.
        if (id == LSTpropDropsBetween && !(optionsB & LSTbAcceptsDrops))
            return answer(result, false);
        const bool on = value->getBool() == fvbYes;
        optionsB = uint8_t(on ? optionsB | bit : optionsB & ~bit);
        // No drops at all: none between lines either.
        if (id == LSTpropAcceptsDrops && !on)
            optionsB &= uint8_t(~LSTbDropsBetween);
        return answer(result, true);
    }
    default: return false;
    }
}

bool FLDlistLineAttribute(fldlist* f, int id, int op, fldval* value, fldval& result)
{
    // The range test relies on the four ids being consecutive, with LSTpropSelStart lowest and
    // LSTpropLastVisible highest.
    if (!f || id < LSTpropSelStart || id > LSTpropLastVisible)
        return false;
    const bool ends = id == LSTpropSelStart || id == LSTpropSelEnd;
    if (op == FLDopCanAssign)
        return answer(result, ends);
    const int32_t count = f->getLineCount();
    if (op == FLDopGet) {
        int32_t n = 0;
        if (ends && (f->optionsA & LSTaMultiple)) {
            std::vector<int32_t> chosen = f->selectedLines();
            n = chosen.empty() ? 0 : id == LSTpropSelStart ? chosen.front() : chosen.back();
        } else if (ends) {
            n = f->getCurrentLine();
        } else {
            int32_t first = 0, last = 0;
            f->visibleLineRange(first, last);
            // The last line in view can lie past the end of a short list, so it is cut to the
            // count.
            n = std::clamp(id == LSTpropFirstVisible ? first : last, 0, count);
        }
        result.setLong(n);
        return true;
    }
    if (op != FLDopAssign || !value || !ends)
        return false;
    const int32_t n = value->getLong();
    if (!(f->optionsA & LSTaMultiple)) {
        f->setCurrentLine(n, false);
        return answer(result, true);
    }
    std::vector<int32_t> chosen = f->selectedLines();
    if (id == LSTpropSelStart) {
        // Nothing before the line stays selected; the line itself is.
        for (int32_t line = 1; line < n && line <= count; ++line)
            f->setLineSelected(line, false);
        f->setLineSelected(n, true);
    } else {
        const int32_t from = chosen.empty() ? n : std::min(chosen.front(), n);
        for (int32_t line = 1; line <= count; ++line)
            if (line >= from)
                f->setLineSelected(line, line <= n);
    }
    return answer(result, true);
}

// ---- column dividers

int32_t fldlist::scrollOffset()
{
    os::Win win = FLDgetHwnd(this);
    return win ? (std::max(os::scrollGetPos(win, os::bar::horz), 1) - 1) * hUnit : 0;
}

void fldlist::drawResizeLine(os::Dc* dc, int32_t x)
{
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    const int32_t at = client.left + x - scrollOffset();
    FLDdrawLine(dc, resizeLineColour, at, client.top, at, client.bottom);
}

void fldlist::invalidateResizeLine(int32_t x)
{
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    const int32_t at = client.left + x - scrollOffset();
    const qrect strip{at - 1, client.top, at + 1, client.bottom};
    invalidateRect(&strip);
}

void fldlist::moveResizeLine(int32_t& lineX, int32_t x, int32_t minX, int32_t maxX)
{
    // std::clamp requires minX not to exceed maxX, so callers must pass them in order.
    const int32_t to = std::clamp(x, minX, maxX);
    if (to == lineX)
        return;
    // The old strip has to be invalidated before lineX changes, or the line would stay on screen
    // at its former place.
    invalidateResizeLine(lineX);
    lineX = to;
    invalidateResizeLine(lineX);
}

void fldlist::drawBand(os::Dc* dc, const qrect& band, qpoint origin)
{
    const qrect r{band.left - origin.x, band.top - origin.y, band.right - origin.x, band.bottom - origin.y};
    GDIsetTextColor(dc, textSpec.colour);
    GDIsetBkColor(dc, background);
    GDIdrawFocusRect(dc, &r);
}
