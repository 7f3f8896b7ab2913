// The icon array: layout and geometry of its grid of items, scrolling by whole items, the keys that
// move in two dimensions, the clicks, and painting. See iconarray.h.
#include "listfields/iconarray.h"

#include <algorithm>

#include "core/keys.h"
#include "fields/drag.h"
#include "fields/eventproc.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/inplaceedit.h"
#include "fields/paint.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "platform/gdibutton.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Keys that page across (they have no names of their own in the key table).
constexpr uint8_t pageLeftKey = 23, pageRightKey = 24;
constexpr int32_t largeIcon = 48, largeButton = 50, smallItem = 28, buttonExtra = 12;

// Without a window the rectangle stays all zero, which widthOf() and heightOf() measure as 1 by 1,
// so sums made from it stay above zero.
qrect clientOf(fldbasic* f)
{
    qrect c{};
    if (os::Win win = FLDgetHwnd(f))
        WNDgetClientRect(win, &c);
    return c;
}

// Edges are inclusive, hence the added 1: left 0 and right 99 make a width of 100.
int32_t widthOf(const qrect& r) { return r.right - r.left + 1; }
int32_t heightOf(const qrect& r) { return r.bottom - r.top + 1; }

}  // namespace

fldicons::fldicons(const FLDCREATE* record, bool stripMode) : fldboundlist(record)
{
    kind = FLDkindIconArray;
    // The array starts in small mode; strip mode is a further bit beside it, so both can be tested
    // on their own.
    iconMode = uint8_t(ICONSmSmall | (stripMode ? ICONSmStrip : 0));
    // Drawing covers the whole client: the list's own erasing is not wanted.
    optionsC |= LSTcPaintsAll;
}

// Gives null when the field is of another class, so callers can use it as a type test.
fldicons* LSTasIconArray(fldbasic* field) { return dynamic_cast<fldicons*>(field); }

// The base sets its defaults first, so the colour set here is the one that remains. A label width
// of 0 means none was given: it then becomes the width of nine W's in the field's font, but no
// less than ICONSleastLabelWidth.
void fldicons::setDefaults()
{
    fldboundlist::setDefaults();
    textSpec.colour = 0x80000008u;
    // A width read from a field record stays.
    qfnt font = FLDfontOf(this);
    if (!labelWidth)
        labelWidth = int16_t(std::max<int32_t>(GDItextWidth("WWWWWWWWW", 9, &font), ICONSleastLabelWidth));
}

void fldicons::syncFromList()
{
    // A field handed a list of its own keeps it; a bound one shows the variable's list.
    if (!dataRef.isNull() && !inDesign())
        fldboundlist::syncFromList();
}

// Replaces the list and tells which of its columns hold the icon id and the label. Column numbers
// count from 1; a textColumn of 0 or less means that items have no label text.
void fldicons::setIconList(qlist* l, bool owns, int16_t iconCol, int16_t textCol)
{
    setList(l, owns);
    iconColumn = iconCol;
    textColumn = textCol;
    // A filled list without a current line gets its first line as the current one.
    if (getLineCount() && !getCurrentLine())
        setCurrentLine(1, multiple());
    // A strip has one column for each line, so a new list changes its column count. No redraw is
    // asked of layout() because the two calls below do that work in either mode.
    if (strip())
        layout(FLDgetHwnd(this) != 0, false);
    setScrollRange(true);
    invalidateRect(nullptr);
}

// Gives an empty string for a line or column outside the list, so callers may pass 0 for no line.
// The text is cut to ICONSmostLabel characters at most.
std::string fldicons::getLineText(int32_t n)
{
    qlist* l = list.list();
    if (textColumn <= 0 || !l || n < 1 || n > l->rowCount() || textColumn > l->colCount())
        return {};
    fldval cell;
    l->getColVal(n, textColumn, fftChar, 0, cell);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    cell.getCharData(STRtagOs, data, length);
    // A cell without data gives size 0, so its null pointer is not read.
    const size_t size = data && length > 0 ? std::min<size_t>(size_t(length), ICONSmostLabel) : 0;
    return std::string(reinterpret_cast<const char*>(data), size);
}

// ---- layout and geometry

void fldicons::layout(bool hasWindow, bool redraw)
{
    // Without a window there is no client to measure, and the item size and column count stay as
    // they were.
    if (!hasWindow)
        return;
    const bool buttons = iconOptions & ICONSoButtons;
    const int32_t clientHeight = heightOf(clientOf(this));
    int32_t w = 0, h = 0;
    if (!small()) {
        // A large item is square. With labels and a text height of 16 it is 76 by 76: itemRects()
        // puts the icon in rows 1 to 49 and the text from row 53 on. An unlabelled strip fills the
        // height of the client.
        w = labels() ? textHeight + 60 : strip() ? clientHeight : buttons ? largeButton : largeIcon;
        h = w;
    } else if (labels()) {
        // The 34 pixels match itemRects(): 8 before the icon, 16 for it, 4 up to the label and 6
        // after the label, which leaves labelWidth for the text. With buttons the icon takes 28
        // pixels instead of 16, which is the 12 of buttonExtra.
        w = labelWidth + 34 + (buttons ? buttonExtra : 0);
        h = std::max(textHeight + 4, 20) + (buttons ? buttonExtra : 0);
    } else {
        w = h = strip() ? clientHeight : smallItem;
    }
    // Outside a strip, sizes are rounded up to even numbers, 25 to 26 for example. A strip keeps
    // its exact size so that unlabelled items still fill the client's height.
    if (!strip()) {
        w += w & 1;
        h += h & 1;
    }
    // Both sizes are divisors throughout the geometry, so they must be at least 1.
    itemWidth = int16_t(std::max(w, 1));
    itemHeight = int16_t(std::max(h, 1));
    setScrollUnits(itemWidth, itemHeight);
    // A strip puts all its lines in one row. Otherwise the columns are the whole items that fit
    // across, at least one: a client 320 wide with items of 76 has 4.
    if (strip())
        stripColumns();
    else
        columns = int16_t(std::max(widthOf(clientOf(this)) / itemWidth, 1));
    // Callers that pass false set the scroll range themselves afterwards, and invalidate where
    // that is needed.
    if (!redraw)
        return;
    setScrollRange(true);
    invalidateRect(nullptr);
    // A new column count moves lines to other rows, so the current line may have left the view.
    if (const int32_t n = getCurrentLine())
        scrollLineIntoView(n, true);
}

void fldicons::relayout()
{
    layout(FLDgetHwnd(this) != 0, true);
    invalidateRect(nullptr);
}

int32_t fldicons::rowCount()
{
    if (strip())
        return 1;
    // Rounds up so that a partly filled last row counts: 10 lines in 4 columns give (10 + 3) / 4 =
    // 3 rows. An empty list gives 0, which is why setScrollRange() applies a minimum of 1.
    return (getLineCount() + columns - 1) / columns;
}

// Scroll positions count items, not pixels, and start at 1: the vertical position is the number of
// the top row in view, the horizontal one that of the leftmost column. Call it after the line or
// column count changes. In design mode both ranges shrink to a single position.
void fldicons::setScrollRange(bool redraw)
{
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    os::ScrollInfo down;
    down.mask = os::sif::range | os::sif::page;
    down.min = 1;
    down.max = inDesign() ? 1 : std::max(rowCount(), 1);
    down.page = pageUnits(true);
    os::scrollSetInfo(win, os::bar::vert, down, redraw);
    // The copy takes over the mask and the minimum; just the maximum and the page differ.
    os::ScrollInfo across = down;
    across.max = inDesign() ? 1 : std::max<int32_t>(columns, 1);
    across.page = pageUnits(false);
    os::scrollSetInfo(win, os::bar::horz, across, redraw);
}

// Gives rows and columns counted from 1, both ends included. Without a window all four are 0, and
// callers test firstRow for that.
void fldicons::visibleRange(int32_t& firstCol, int32_t& lastCol, int32_t& firstRow, int32_t& lastRow)
{
    firstCol = lastCol = firstRow = lastRow = 0;
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    const qrect c = clientOf(this);
    firstCol = std::max(os::scrollGetPos(win, os::bar::horz), 1);
    // The last column takes in a partly visible one but stops at the grid's edge.
    lastCol = std::min<int32_t>(firstCol + widthOf(c) / itemWidth, columns);
    firstRow = std::max(os::scrollGetPos(win, os::bar::vert), 1);
    // Counts the partly visible row too: with a client 200 high and items of 76, rows 1 to 3 are
    // in view. It isn't limited to the rows that exist, so callers must check each line against
    // the line count.
    lastRow = firstRow + heightOf(c) / itemHeight;
}

// Gives the line under a point, or 0 for a point outside the items. With absolute set, the point
// is measured from the start of the whole grid instead of from the scrolled view.
int32_t fldicons::hitTest(qpoint p, bool absolute)
{
    if (p.x < 0 || p.y < 0)
        return 0;
    const int32_t row = p.y / itemHeight, col = p.x / itemWidth;
    // The space to the right of the last column belongs to no item; without this test it would be
    // taken for the start of the next row.
    if (col >= columns)
        return 0;
    int32_t firstCol = 1, lastCol = 0, firstRow = 1, lastRow = 0;
    // With absolute the starting values of 1 stay, so no scroll offset is added.
    if (!absolute)
        visibleRange(firstCol, lastCol, firstRow, lastRow);
    getList();
    // With 4 columns and row 3 at the top, a point in the second row and third column shown gives
    // (1 + 3 - 1) * 4 + 2 + 1 = 15.
    const int32_t line = (row + std::max(firstRow, 1) - 1) * columns + col + std::max(firstCol, 1);
    // The empty cells behind the last line give 0 as well.
    return line >= 1 && line <= getLineCount() ? line : 0;
}

bool fldicons::lineToView(int32_t line, int32_t& row, int32_t& col)
{
    int32_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    visibleRange(firstCol, lastCol, firstRow, lastRow);
    const int32_t r = (line - 1) / columns + 1, k = (line - 1) % columns + 1;
    if (line < 1 || r < firstRow || r > lastRow || k < firstCol || k > lastCol)
        return false;
    row = r - firstRow;
    col = k - firstCol;
    return true;
}

// Turns a cell counted from 0 into pixel rectangles. The origin is the caller's choice: cells from
// lineToView() give client coordinates, while scrollIntoView() passes cells of the whole grid.
// Drawing, hit tests and tips all take their places from here, so a change must stay in step with
// the sizes in layout().
void fldicons::itemRects(int32_t row, int32_t col, qrect& item, qrect& icon, qrect& text)
{
    item.left = col * itemWidth;
    item.top = row * itemHeight;
    item.bottom = item.top + itemHeight - 1;
    // With labels the right edge reaches one pixel further, onto the first pixel of the next cell.
    item.right = item.left + itemWidth - (labels() ? 0 : 1);
    text = qrect{};
    icon = item;
    if (!labels()) {
        if (strip()) {
            icon.top += 2;
            icon.bottom -= 2;
        }
        return;
    }
    if (!small()) {
        // Centres the icon: an item with edges 0 and 76 gives (76 - 47) / 2 = 14, so the icon runs
        // from 14 to 62.
        icon.left = item.left + (item.right - item.left - 47) / 2;
        icon.right = icon.left + largeIcon;
        icon.top = item.top + 1;
        icon.bottom = item.top + 49;
        text = qrect{item.left + 3, icon.bottom + 4, item.right - 2, icon.bottom + 4 + textHeight};
        return;
    }
    const int32_t s = (iconOptions & ICONSoButtons) ? 28 : 16;
    icon.left = item.left + 8;
    icon.right = icon.left + s;
    // Centres the icon upright: in an item 20 high, an icon of 16 starts at (19 - 16 + 1) / 2 = 2.
    icon.top = item.top + (item.bottom - s - item.top + 1) / 2;
    icon.bottom = icon.top + s;
    text.left = icon.right + 4;
    text.right = item.right - 6;
    text.top = item.top + (item.bottom - textHeight - item.top + 1) / 2;
    text.bottom = text.top + textHeight;
}

// Takes a cell of the whole grid, counted from 0, and scrolls each direction on its own, only
// where the item isn't wholly in view. toTop puts the item at the top or left edge; otherwise it
// becomes the last whole item at the far edge.
void fldicons::scrollIntoView(int32_t row, int32_t col, bool toTop)
{
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    qrect item{}, icon{}, text{};
    itemRects(row, col, item, icon, text);
    const qrect c = clientOf(this);
    // Turns the scroll positions into pixels of the whole grid, the coordinates in which the
    // item's rectangle was made above.
    const int32_t top = (std::max(os::scrollGetPos(win, os::bar::vert), 1) - 1) * itemHeight;
    const int32_t left = (std::max(os::scrollGetPos(win, os::bar::horz), 1) - 1) * itemWidth;
    const auto place = [toTop](int32_t start, int32_t unit, int32_t span, int32_t most) {
        int32_t pos = start / unit + 1;
        // With items of 76 in a client 200 high, two fit whole. The item in row 6 then gives
        // position 6 - (2 - 1) = 5, which shows rows 5 and 6.
        if (!toTop && span / unit - 1 > 0)
            pos -= span / unit - 1;
        return std::clamp(pos, 1, std::max(most, 1));
    };
    if (item.top < top || item.bottom > top + heightOf(c) - 1)
        fldcontainer::scroll(win, FLDmVScroll, int(os::sb::thumbPosition),
                             place(item.top, itemHeight, heightOf(c), rowCount()), false);
    if (item.left < left || item.right > left + widthOf(c) - 1)
        fldcontainer::scroll(win, FLDmHScroll, int(os::sb::thumbPosition),
                             place(item.left, itemWidth, widthOf(c), columns), false);
}

void fldicons::scrollLineIntoView(int32_t line, bool toTop)
{
    if (line >= 1 && line <= getLineCount())
        scrollIntoView((line - 1) / columns, (line - 1) % columns, toTop);
}

void fldicons::currentLineChanged(int32_t now, int32_t)
{
    // scrollToTop carries the direction of the move here; gridKey() and deleteSelected() set it
    // before they change the current line.
    scrollLineIntoView(now, scrollToTop);
    invalidateRect(nullptr);
}

// ---- keys and clicks

bool fldicons::gridKey(uint8_t vchar, bool shift)
{
    const int32_t count = getLineCount();
    // Without a current line the keys start from the first one.
    const int32_t line = current ? current : 1;
    int32_t r = (line - 1) / columns, k = (line - 1) % columns;
    const int32_t rows = rowCount();
    const qrect c = clientOf(this);
    // A page is the number of whole items that fit. When not even one fits it is 0 and the page
    // keys don't move.
    const int32_t pageRows = heightOf(c) / itemHeight, pageCols = widthOf(c) / itemWidth;
    switch (vchar) {
    case VCHup: r = std::max(r - 1, 0); break;
    case VCHdown: r = std::min(r + 1, rows - 1); break;
    case VCHleft: k = std::max(k - 1, 0); break;
    case VCHright: k = std::min(k + 1, columns - 1); break;
    case VCHpageUp: r = std::max(r - pageRows, 0); break;
    case VCHpageDown: r = std::min(r + pageRows, rows - 1); break;
    case pageLeftKey: k = std::max(k - pageCols, 0); break;
    case pageRightKey: k = std::min(k + pageCols, columns - 1); break;
    case VCHhome: r = k = 0; break;
    case VCHend:
        r = rows - 1;
        k = (count - 1) % columns;
        break;
    default: return false;
    }
    const int32_t target = columns * r + 1 + k;
    if (target > count)
        return true;
    // Moves backwards bring the target to the top or left edge, moves forwards to the far edge. It
    // must be set before the current line changes, since currentLineChanged() reads it.
    scrollToTop = vchar == VCHup || vchar == VCHleft || vchar == VCHpageUp || vchar == pageLeftKey || vchar == VCHhome;
    // With Shift the rectangle keeps the corner where the first shifted key began, so later keys
    // can grow or shrink it. A key without Shift sets the anchor back to 0.
    const int32_t anchor = shift ? (keyAnchor ? keyAnchor : line) : 0;
    if (multiple()) {
        // The selection is rebuilt at each key; otherwise cells that a shrinking rectangle leaves
        // behind would stay selected.
        selectAll(false);
        if (shift)
            selectRect(anchor, target);
        else
            setLineSelected(target, true);
    }
    const int32_t old = current;
    setCurrentLineCore(target, false, scrollToTop);
    scrollLineIntoView(target, scrollToTop);
    scrollToTop = false;
    keyAnchor = anchor;
    invalidateRect(nullptr);
    // With several lines the selection may have changed although the target is the same line, so
    // the click is sent then too. It goes last because nothing after it touches the field.
    if (target != old || multiple())
        sendLineEvent(FLDevClick, target);
    return true;
}

bool fldicons::isSelected(int32_t line)
{
    // The line under a drag counts as selected without being put in the list's selection, so
    // clearing dropLine is enough to undo it.
    if (dropLine && line == dropLine)
        return true;
    return multiple() ? isLineSelected(line) : line == current;
}

// Selecting a line also makes it the current one; deselecting leaves the current line as it is. A
// line outside the list is ignored.
void fldicons::setSelected(int32_t line, bool select, bool redraw)
{
    getList();
    if (line < 1 || line > getLineCount())
        return;
    if (select && line != current) {
        // Kept before the change because the item that was current has to be redrawn as well.
        const int32_t old = current;
        setCurrentLineCore(line, false, false);
        if (redraw && old)
            redrawItem(old, false);
    }
    if (multiple())
        setLineSelected(line, select);
    if (redraw)
        redrawItem(line, false);
}

// An item out of view needs no work. With later false the window is painted before this returns,
// so whatever state the painting reads must be set before the call.
void fldicons::redrawItem(int32_t line, bool later)
{
    os::Win win = FLDgetHwnd(this);
    int32_t row = 0, col = 0;
    if (!win || !lineToView(line, row, col))
        return;
    qrect item{}, icon{}, text{};
    itemRects(row, col, item, icon, text);
    invalidateRect(&item);
    if (!later)
        WNDupdateWindow(win);
}

void fldicons::redrawLine(int32_t line, bool later)
{
    if (os::Win w = FLDgetHwnd(this); w && WNDisWindowVisible(w))
        redrawItem(line, later);
}

void fldicons::redrawCurrent()
{
    if (current)
        redrawItem(current, false);
}

// Redraws the items whose look depends on the focus: the current one, and with several lines the
// selected ones in view.
void fldicons::redrawMarked()
{
    if (!multiple()) {
        redrawCurrent();
        return;
    }
    int32_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    visibleRange(firstCol, lastCol, firstRow, lastRow);
    // firstRow is 0 without a window, and the loop then doesn't run.
    for (int32_t row = firstRow; firstRow && row <= lastRow; ++row)
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            const int32_t line = (row - 1) * columns + col;
            if (line >= 1 && line <= getLineCount() && (line == current || isLineSelected(line)))
                redrawItem(line, false);
        }
}

// columns is a 16-bit number and a divisor, so the line count is held between 1 and 32767: an
// empty list still gives one column.
void fldicons::stripColumns() { columns = int16_t(std::clamp<int32_t>(getLineCount(), 1, INT16_MAX)); }

void fldicons::linesInserted()
{
    // In a strip the columns follow the line count and must be right before the scroll range is
    // made from them.
    if (strip())
        stripColumns();
    setScrollRange(true);
    invalidateRect(nullptr);
}

void fldicons::linesDeleted() { linesInserted(); }

void fldicons::selectRect(int32_t anchor, int32_t line)
{
    const int32_t r1 = (anchor - 1) / columns, k1 = (anchor - 1) % columns;
    const int32_t r2 = (line - 1) / columns, k2 = (line - 1) % columns;
    for (int32_t r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
        for (int32_t k = std::min(k1, k2); k <= std::max(k1, k2); ++k)
            setLineSelected(r * columns + k + 1, true);
}

bool fldicons::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // A key pressed while a rename is waiting to begin calls it off, whichever key it is and
    // whoever handles it below.
    if (message == FLDmKeyDown)
        cancelPendingRename();
    if (message != FLDmKeyDown || inDesign() || !key.isVirtual() || key.isAlt())
        return fldboundlist::keyEvent(win, message, key, flag);
    const uint8_t v = key.getVChar();
    if (v == VCHdelete || v == VCHenter) {
        FLDclearTypeAheadOf(this);
        // A disabled field uses up Delete and Return without acting on them.
        if (FLDisDisabled(this))
            return true;
        // Return opens the current item.
        if (v == VCHenter)
            sendLineEvent(FLDevDoubleClick, current);
        else
            deleteSelected();
        return true;
    }
    // Relies on the moving keys lying together between VCHup and VCHend; gridKey() turns down a
    // code in that range that it doesn't know.
    if (v < VCHup || v > VCHend)
        return fldboundlist::keyEvent(win, message, key, flag);
    FLDclearTypeAheadOf(this);
    getList();
    if (!getLineCount())
        return true;
    // A disabled field can still be scrolled by keys, though its current line doesn't move.
    if (FLDisDisabled(this))
        return FLDscrollByKey(this, v, true);
    // Ctrl with several lines leaves the selection alone.
    if (multiple() && key.isCtrl())
        return true;
    return gridKey(v, key.isShift());
}

// The order of the tests matters. Hot tracking comes first because it holds the capture, then a
// rename, the right button and the selection rectangle, and last the plain presses. What isn't an
// item's business goes to fldcontainer and so passes by the list's own mouse handling.
bool fldicons::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (hotTracking && trackHot(win, message, key, point, flag))
        return true;
    if (win == FLDgetHwnd(this) && !inDesign()) {
        // Handling a rename can lead to the field's destruction. The serial number is kept outside
        // the object so that FLDisSame() can tell, and then no member is touched again.
        const uint32_t serial = serialNumber;
        if (renameMouse(win, message, key, point) || !FLDisSame(this, serial))
            return true;
    }
    if (win == FLDgetHwnd(this) && !inDesign() && message == FLDmRightDown) {
        const uint32_t serial = serialNumber;
        if (!contextClick(win, point) || !FLDisSame(this, serial))
            return true;
    }
    if (marqueeActive && win == FLDgetHwnd(this)) {
        // If something else took the capture, the rectangle is dropped instead of being finished,
        // and the message goes on below.
        if (!WNDhasCapture(win, 1)) {
            marqueeActive = false;
            invalidateRect(nullptr);
        } else if (message == FLDmMouseMove || message == os::msg::null) {
            trackMarquee(win, point);
            return true;
        } else if (message == FLDmLeftUp) {
            endMarquee(win);
            return true;
        }
    }
    // Tracking starts only while nobody holds the capture in this window; the message still goes
    // to the container as an ordinary move.
    if (win == FLDgetHwnd(this) && !inDesign() && !hotTracking && usesButtonLook() && !marqueeActive &&
        (message == FLDmMouseMove || message == os::msg::null) && !WNDhasCapture(win, 1) && !FLDisDisabled(this)) {
        hotTrack(win, point);
        return fldcontainer::mouseEvent(win, message, key, point, flag);
    }
    if (win != FLDgetHwnd(this) || inDesign() || (message != FLDmLeftDown && message != FLDmLeftDouble))
        return fldcontainer::mouseEvent(win, message, key, point, flag);
    if (message == FLDmLeftDouble)
        doubleClick(key, point);
    else
        buttonDown(win, key, point);
    return true;
}

void fldicons::doubleClick(const qkey& key, qpoint point)
{
    if (FLDisDisabled(this))
        return;
    FLDclearTypeAheadOf(this);
    // dragDrop() falls back on this point when a drag is asked about before it has a valid record.
    downPoint = point;
    if (const int32_t n = hitTest(point); n && isSelected(n))
        sendLineEvent(FLDevDoubleClick, n);
    (void)key;
}

void fldicons::buttonDown(os::Win win, const qkey& key, qpoint point)
{
    if (FLDisDisabled(this))
        return;
    FLDclearTypeAheadOf(this);
    downPoint = point;
    int32_t n = hitTest(point);
    // With labels, a press in an item's cell but on neither its icon nor its label is beside it.
    if (n && labels()) {
        int32_t row = 0, col = 0;
        qrect item{}, icon{}, text{};
        // The rectangles depend on the scrolled position, so the line is first turned into its
        // cell in the view.
        if (lineToView(n, row, col)) {
            itemRects(row, col, item, icon, text);
            if (isOffItem(n, text, icon, point))
                n = 0;
        }
    }
    if (!n) {
        // A press beside the items deselects them (several lines); with labels it starts the
        // selection rectangle.
        if (multiple() && !key.isShift() && !key.isCtrl()) {
            if (labels())
                startMarquee(win, point);
            else {
                selectAll(false);
                invalidateRect(nullptr);
            }
        }
        return;
    }
    applyClick(n, key);
}

// text is passed by value because a small item's label is narrowed here before the test; the
// caller's rectangle keeps its full width.
bool fldicons::isOffItem(int32_t line, qrect text, const qrect& icon, qpoint point)
{
    if (small()) {
        // A small item's label takes only its text's width.
        const std::string label = getLineText(line);
        qfnt font = FLDfontOf(this);
        const int32_t width = GDItextWidth(label.data(), uint16_t(std::min<size_t>(label.size(), 0xFFFF)), &font);
        text.right = std::min(text.right, text.left + width - 1);
    }
    const auto in = [&point](const qrect& r) {
        return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
    };
    // A point straight above or below the icon still counts as on the item. Otherwise the gap of 4
    // pixels between a large icon and its label would miss.
    return !in(icon) && !in(text) && (point.x < icon.left || point.x > icon.right);
}

// The capture is taken so that moves outside the window arrive too; without it the last item would
// stay hot once the pointer had left.
void fldicons::hotTrack(os::Win win, qpoint point)
{
    WNDsetCapture(win, 1);
    hotTracking = true;
    setHotItem(0);
    setHotItem(hitTest(point));
}

// True means the message is dealt with; false lets mouseEvent() handle it as usual. Tracking ends
// when the capture is lost, the button look goes, the pointer leaves the client or a message other
// than a move arrives.
bool fldicons::trackHot(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    os::Win own = FLDgetHwnd(this);
    if (!own || !WNDhasCapture(own, 1) || !usesButtonLook()) {
        endHotTracking();
        return false;
    }
    if (message != FLDmMouseMove && message != os::msg::null) {
        // A press ends the tracking and is the field's as ever.
        endHotTracking();
        return false;
    }
    qrect client;
    WNDgetClientRect(own, &client);
    const bool inside = win == own && point.x >= client.left && point.x <= client.right && point.y >= client.top &&
                        point.y <= client.bottom;
    if (!inside) {
        endHotTracking();
        return true;
    }
    setHotItem(hitTest(point));
    // The cursor and the tooltips see the move as they would without the capture.
    fldcontainer::mouseEvent(win, message, key, point, flag);
    return true;
}

void fldicons::setHotItem(int32_t line)
{
    if (line == hotItem)
        return;
    const int32_t old = hotItem;
    // Set before the redraws because redrawItem() paints at once and drawItem() compares each line
    // with hotItem. Set later, the old item would be painted hot again.
    hotItem = line;
    if (old)
        redrawItem(old, false);
    if (line)
        redrawItem(line, false);
}

void fldicons::endHotTracking()
{
    if (!hotTracking)
        return;
    // Cleared before the capture is released, so that a message handled during the release finds
    // the tracking already over.
    hotTracking = false;
    if (os::Win w = FLDgetHwnd(this); w && WNDhasCapture(w, 1))
        WNDreleaseCapture(1);
    setHotItem(0);
}

// Makes the item under the pointer the selected one before a context menu. False means that the
// click must go no further, here because a label being edited couldn't be finished. Events sent
// from here can end the field, so callers compare the serial number afterwards.
bool fldicons::contextClick(os::Win win, qpoint point)
{
    if (!isClassField())
        return true;
    if (renamingLine && FLDEDMULisEditing() && !FLDEDMULfinishCurrentInPlaceEdit())
        return false;
    getList();
    // Windows gives -1, -1 as the point when the context menu was asked for by a key.
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: the current item, brought into view.
        int32_t row = 0, col = 0;
        // With no current item in view, the point stays in the client's top left corner.
        point = qpoint{0, 0};
        if (current) {
            scrollLineIntoView(current, false);
            if (lineToView(current, row, col)) {
                qrect item, icon, text;
                itemRects(row, col, item, icon, text);
                point = qpoint{int16_t((item.left + item.right) / 2), int16_t((item.top + item.bottom) / 2)};
            }
        }
    }
    if (FLDisDisabled(this))
        return true;
    const int32_t n = hitTest(point);
    if (!n) {
        if (multiple() && !selectedLines().empty()) {
            selectAll(false);
            invalidateRect(nullptr);
            // Painted before the event goes out, so the new selection is on screen while the event
            // is handled.
            WNDupdateWindow(win);
            sendLineEvent(FLDevClick, 0);
        }
        return true;
    }
    // A click on a selected item keeps the whole selection, so that a menu can apply to all of it.
    if (isSelected(n))
        return true;
    if (multiple())
        deselectAllBut(n);
    setCurrentLineCore(n, true, false);
    invalidateRect(nullptr);
    WNDupdateWindow(win);
    sendLineEvent(FLDevClick, n);
    return true;
}

// Fills in a tip for the item under the pointer. False means there is none: no item, an empty
// label, or a label that already shows in full.
bool fldicons::itemTip(FLDtipRequest& request)
{
    const qpoint p{int16_t(request.x), int16_t(request.y)};
    const int32_t line = hitTest(p);
    int32_t row = 0, col = 0;
    if (!line || !lineToView(line, row, col))
        return false;
    qrect item{}, icon{}, text{};
    itemRects(row, col, item, icon, text);
    if (p.x < item.left || p.x > item.right || p.y < item.top || p.y > item.bottom)
        return false;
    const std::string label = getLineText(line);
    if (label.empty())
        return false;
    if (labels()) {
        // Only a label cut to fit its place shows whole in a tip, just above the cut one.
        const qrect inner{text.left + 2, text.top, text.right - 1, text.bottom};
        // fitLabel() returns a text that fits unchanged, so equality means nothing was cut. The
        // inner rectangle has to match the one in drawItem(), or tips would appear for labels that
        // show whole.
        if (fitLabel(label, inner.right - inner.left + 1) == label)
            return false;
        request.give(label, item.left, item.top, item.right, item.bottom, text.top - 2);
    } else {
        request.give(label, item.left, item.top, item.right, item.bottom, icon.bottom + 2);
    }
    return true;
}

// False means that deleting isn't allowed, was refused by the event, or that the field is gone.
// True with nothing selected just means there was nothing to do.
bool fldicons::deleteSelected()
{
    if (iconOptions & ICONSoNoDelete)
        return false;
    getList();
    const uint32_t serial = serialNumber;
    // A class field is asked first. The event's handler can refuse, or can end the field, so the
    // serial number is checked before any member is used.
    if (isClassField() && (!EVsendFieldEvent(ICONSevDeleting, this, nullptr, nullptr, FLDgetHwnd(this), true,
                                             nullptr, 0, false, current) ||
                           !FLDisSame(this, serial)))
        return false;
    // The list is fetched and counted again because the event may have changed it.
    getList();
    const int32_t count = getLineCount();
    const int32_t from = multiple() ? 1 : current, to = multiple() ? count : current;
    int32_t lowest = 0;
    // Goes from the end to the start: deleting a row moves up only the rows behind it, which were
    // already looked at. The last row deleted is thus the lowest. With no current line the loop
    // runs from 0 down to 1, that is, not at all.
    for (int32_t n = to; n >= std::max(from, 1); --n) {
        if (!(multiple() ? isLineSelected(n) : n == current))
            continue;
        list.deleteRow(n);
        lowest = n;
    }
    if (!lowest)
        return true;
    linesDeleted();
    if (const int32_t left = getLineCount()) {
        // The line that moved into the lowest gap becomes current, or the last one if the gap was
        // at the end: deleting 9 and 10 of 10 lines gives min(9, 8) = 8.
        const int32_t n = std::min(lowest, left);
        scrollToTop = true;
        setCurrentLineCore(n, false, true);
        if (multiple())
            setLineSelected(n, true);
        scrollToTop = false;
        scrollLineIntoView(n, true);
    } else {
        setCurrentLineCore(0, false, true);
    }
    invalidateRect(nullptr);
    if (isClassField())
        EVsendFieldEvent(ICONSevDeleted, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, 0);
    return true;
}

// ---- drag and drop

intptr_t fldicons::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // Drag modes 3 and 4 belong to the field base.
    if (message != FLDmDragDrop || dragMode == 3 || dragMode == 4)
        return fldcontainer::dragDrop(win, message, wp, lp, flag);
    auto* record = reinterpret_cast<FLDdragRecord*>(lp);
    // The record is checked before use, and the cases below read it only when it is valid.
    const bool valid = record && FLDisDragRecord(record);
    getList();
    const auto chosen = [this](int32_t n) { return n && (multiple() ? isLineSelected(n) : n == current); };
    switch (int(wp)) {
    case FLDdragStartMoved: {
        // Answers 0 when the array forbids dragging, or when a class field takes no input or has
        // no drag mode.
        if ((iconOptions & ICONSoNoDrag) || (isClassField() && (!FLDacceptsInput(this) || !dragMode)))
            return 0;
        // Asked before the drag has a record: the press is the field's own.
        return chosen(hitTest(valid ? record->startInSource : downPoint));
    }
    case FLDdragBuildImage: {
        if (!valid)
            return 0;
        // The item under the press; of several, the first selected one when that item is not.
        int32_t n = hitTest(record->startInSource);
        std::vector<int32_t> picked = selectedLines();
        if (multiple() && !chosen(n) && !picked.empty())
            n = picked.front();
        // When no image could be made, its flag is taken out of the record's state.
        if (!FLDmakeDragImage(this, win, *record, getLineText(n)))
            record->state &= uint8_t(~FLDdragHasImage);
        return 1;
    }
    case FLDdragMayDrop: {
        // The item under the pointer is the drag's part, so that its feedback follows the pointer.
        const intptr_t answer = fldboundlist::dragDrop(win, message, wp, lp, flag);
        if (answer && valid && (optionsB & LSTbAcceptsDrops)) {
            qpoint p = record->current;
            // The drag's point is in screen coordinates, while hitTest() expects those of the
            // window.
            WNDmapWindowPoint(0, win, &p);
            record->newTargetPart = hitTest(p);
        }
        return answer;
    }
    case FLDdragEnter:
    case FLDdragLeave: {
        if (!(optionsB & LSTbAcceptsDrops) || !valid)
            return 1;
        // The item under the pointer is drawn as selected while the drag is over it.
        qpoint p = record->current;
        WNDmapWindowPoint(0, win, &p);
        // isSelected() takes dropLine as selected, so the highlight follows it; leaving sets it to
        // 0 and the highlight goes with the next painting.
        dropLine = wp == FLDdragEnter ? hitTest(p) : 0;
        invalidateRect(nullptr);
        return 1;
    }
    default: return fldboundlist::dragDrop(win, message, wp, lp, flag);
    }
}

void fldicons::becomeHot()
{
    fldboundlist::becomeHot();
    redrawMarked();
}

void fldicons::loseHot()
{
    fldboundlist::loseHot();
    redrawMarked();
}

// ---- window messages

void fldicons::createWindow(FLDCREATE& record)
{
    fldboundlist::createWindow(record);
    qfnt font = FLDfontOf(this);
    // layout() builds its sizes on the text height, so this must be measured first.
    textHeight = int16_t(GDIfontPart(&font, textSpec.style, eGDIfontLineHeight));
    if (!isClassField() && (maxLabel <= 0 || maxLabel > ICONSmostLabel))
        maxLabel = ICONSmostLabel;
    // The list's own scrolling counts lines; the icon array's counts rows and columns.
    if (os::Win win = FLDgetHwnd(this)) {
        fldcontainer::scroll(win, FLDmVScroll, int(os::sb::thumbPosition), 1, false);
        fldcontainer::scroll(win, FLDmHScroll, int(os::sb::thumbPosition), 1, false);
    }
    // A class field is laid out without a redraw; the scroll range is set below in either case.
    layout(FLDgetHwnd(this) != 0, !isClassField());
    setScrollRange(false);
}

intptr_t fldicons::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmInPlaceOwner: return answerOwner(wp, lp);
    case FLDmTooltip:
        // While a label is being renamed the array offers no tip of its own.
        if (wp == FLDtipAsked && lp && !renamingLine && itemTip(*reinterpret_cast<FLDtipRequest*>(lp)))
            return 0;
        break;
    case FLDmContextMenu:
        if (win == FLDgetHwnd(this) && lp && !inDesign()) {
            const uint32_t serial = serialNumber;
            if (!contextClick(win, *reinterpret_cast<qpoint*>(lp)))
                return 0;
            // The click's events may have ended the field; it must then return without another use
            // of its members.
            if (!FLDisSame(this, serial))
                return 1;
            // The list's own context click works on lines, not items.
            return fldcontainer::eventProc(win, message, wp, lp, flag);
        }
        break;
    case FLDmPositionChanged: {
        // The base goes first. The columns are worked out anew only with ICONSlRelayoutOnResize,
        // but the scroll range is reset regardless, because the page depends on the client's size.
        const intptr_t r = fldcontainer::eventProc(win, message, wp, lp, flag);
        if (win == FLDgetHwnd(this) && win) {
            if (layoutFlags & ICONSlRelayoutOnResize)
                layout(true, false);
            setScrollRange(true);
            invalidateRect(nullptr);
        }
        return r;
    }
    case FLDmTextSpec: {
        const intptr_t r = fldboundlist::eventProc(win, message, wp, lp, flag);
        qfnt font = FLDfontOf(this);
        // The base handles the new text settings before the line height is measured, and every
        // size that includes the text is then laid out again.
        textHeight = int16_t(GDIfontPart(&font, textSpec.style, eGDIfontLineHeight));
        layout(FLDgetHwnd(this) != 0, true);
        return r;
    }
    default: break;
    }
    return fldboundlist::eventProc(win, message, wp, lp, flag);
}

// ---- painting

std::string fldicons::fitLabel(const std::string& text, int32_t width)
{
    qfnt font = FLDfontOf(this);
    const auto measure = [&font](const std::string& s) {
        return GDItextWidth(s.data(), uint16_t(std::min<size_t>(s.size(), 65535)), &font);
    };
    if (measure(text) <= width)
        return text;
    std::string cut = text;
    // Takes characters off the end until the rest fits together with the dots. When not even one
    // fits, the dots alone are returned.
    while (!cut.empty() && measure(cut + "...") > width)
        cut.pop_back();
    return cut + "...";
}

namespace {

// The colours of an item's frame in the button style, and of the system highlight.
constexpr uint32_t frameText = 0x80000033u, frameBack = 0x80000036u, systemHighlight = 0x8000000Du;
constexpr uint16_t selectedFramePattern = 11, plainFramePattern = 0;
constexpr int16_t hotBorder = 10, frameBorder = 9;
constexpr int largeSizeKind = 2;

}  // namespace

void fldicons::drawItemFrame(os::Dc* dc, const qrect& r, bool selected, bool hot)
{
    if (!selected && !hot)
        return;
    WNDborderStruct border;
    // The hot border is for an item that is hot but not selected; a selected one keeps the frame
    // border and, while hot, changes only its fill from the pattern to the plain one.
    border.kind = hot && !selected ? hotBorder : frameBorder;
    WNDpaintBorder(FLDgetHwnd(this), dc, &r, &border);
    // Only the area within the border is filled, so the border just painted stays visible.
    qrect face = r;
    WNDinsetBorderRect(FLDgetHwnd(this), &face, &border);
    GDIsetTextColor(dc, frameText);
    GDIsetBkColor(dc, frameBack);
    os::Handle brush = GDIcreateBrush(selected && !hot ? selectedFramePattern : plainFramePattern);
    GDIfillRect(dc, &face, brush);
    GDIdeleteObject(brush);
}

void fldicons::drawIcon(os::Dc* dc, int32_t line, const qrect& icon, bool selected)
{
    qlist* l = list.list();
    if (!l || line < 1 || line > l->rowCount() || iconColumn < 1 || iconColumn > l->colCount())
        return;
    fldval cell;
    l->getColVal(line, iconColumn, fftInteger, 0, cell);
    // The cell holds the icon's id as a number; 0 stands for no icon.
    const uint32_t id = uint32_t(cell.getLong());
    if (!id || (iconOptions & ICONSoBitmaps))
        return;
    ICNentry* entry = ICNgetIcon(id, 0, static_cast<libfile*>(getLibrary(nullptr)));
    // An icon no file holds is not drawn.
    if (entry != ICNdefaultEntry()) {
        // A size given in the id itself wins. Otherwise a large view takes the large image if the
        // icon has one, and all else falls back to the field's sizeKind.
        int kind = ICNsizeKindOfId(id);
        if (!kind)
            kind = !small() && ICNhasImage(entry, largeSizeKind) ? largeSizeKind : sizeKind;
        const uint32_t tintWith = FLDhighlightBackground(this);
        // The icon is tinted only for a selected item without buttons whose highlight is the
        // system's; -1 means no tint.
        const int64_t tint = selected && !(iconOptions & ICONSoButtons) && tintWith == systemHighlight ? int64_t(tintWith) : -1;
        ICNdraw(entry, dc, icon, kind, 0, false, 2, 2, tint, false);
    }
    // The entry is released on both paths, drawn or not.
    ICNrelease(entry);
}

// Draws one item and keeps in drawn what was shown for its line: the fitted text, the highlight
// and the focus. The order is background first, then the label, then the icon, as a button's face
// would otherwise cover the icon.
void fldicons::drawItem(os::Dc* dc, int32_t line, const qrect& item, const qrect& icon, const qrect& text)
{
    LSTdrawnLine seen;
    seen.line = line;
    seen.highlighted = isSelected(line);
    seen.focus = FLDglobals().focus == this && line == current;
    qrect iconArea = icon;
    if (iconOptions & ICONSoButtons) {
        const qrect frame = labels() || strip() ? icon : item;
        if (labels()) {
            qrect face = frame;
            GDIdrawHeadingButton(dc, &face, GDIface3d, GDIface3d, 0);
        } else {
            drawItemFrame(dc, frame, seen.highlighted, line == hotItem);
            // A selected item's icon moves one pixel right and down, which makes its button look
            // pressed.
            if (seen.highlighted)
                iconArea = qrect{icon.left + 1, icon.top + 1, icon.right + 1, icon.bottom + 1};
        }
    }
    if (labels()) {
        // The label fitted to its rectangle: centred under a large icon, beside a small one.
        qrect inner{text.left + 2, text.top, text.right - 1, text.bottom};
        seen.text = fitLabel(getLineText(line), widthOf(inner));
        qfnt font = FLDfontOf(this);
        const int32_t width = GDItextWidth(seen.text.data(), uint16_t(std::min<size_t>(seen.text.size(), 65535)), &font);
        // Centres the text: a label 40 wide in 60 pixels starts 10 further right. A label at least
        // as wide as the place starts at its left edge.
        if (!small())
            inner.left += std::max<int32_t>(0, (widthOf(inner) - width) / 2);
        // Narrowed to the text, so that the highlight and the focus frame hug the label instead of
        // filling the cell.
        inner.right = std::min(inner.right, inner.left + width - 1);
        const qrect band{inner.left - 2, inner.top, inner.right + 1, inner.bottom};
        if (!seen.text.empty()) {
            if (seen.highlighted)
                FLDfillHighlight(this, dc, band);
            dc->setBkMode(os::BkTransparent);
            GDIsetTextColor(dc, seen.highlighted ? getHighlightColour() : textSpec.colour);
            GDIdrawText(dc, inner.left, inner.top, seen.text.data(), uint16_t(seen.text.size()), 0);
        }
        if (seen.focus)
            FLDdrawLineFocus(this, FLDgetHwnd(this), dc, band, seen.highlighted, false);
    }
    drawIcon(dc, line, iconArea, seen.highlighted);
    drawn[line] = std::move(seen);
}

bool fldicons::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    getList();
    int32_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    visibleRange(firstCol, lastCol, firstRow, lastRow);
    qrect client = clientOf(this);
    eraseRect(win, ps.dc, client);
    // Without a window or in design mode, the erased background is all there is to paint.
    if (!firstRow || inDesign())
        return true;
    // Holds only the lines of the latest painting, so entries for items scrolled away don't
    // linger.
    drawn.clear();
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, textSpec.style);
    os::Handle old = ps.dc->selectObject(handle);
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            const int32_t line = (row - 1) * columns + col;
            if (line < 1 || line > getLineCount())
                continue;
            qrect item{}, icon{}, text{};
            // itemRects() wants cells counted from the top left of the view, hence the
            // subtraction.
            itemRects(row - firstRow, col - firstCol, item, icon, text);
            drawItem(ps.dc, line, item, icon, text);
        }
    // The old font goes back in first, since GDI doesn't allow a font to be deleted while it is
    // selected in a device context.
    ps.dc->selectObject(old);
    GDIdeleteObject(handle);
    // The selection rectangle comes last so that it lies over the items.
    drawMarquee(ps.dc);
    return true;
}
