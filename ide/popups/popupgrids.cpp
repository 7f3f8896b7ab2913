// The popups made of one content field, and the pattern and line grid popups; see popupgrids.h.
#include "ide/popups/popupgrids.h"

#include <memory>

#include "fields/field.h"
#include "fields/fldnums.h"
#include "core/keys.h"
#include "fields/tree.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"

namespace {

constexpr uint16_t popupWindowKind = 0x82;
constexpr uint8_t gridBorderKind = 3;
constexpr uint32_t gridColour = 0x80000033;
constexpr int16_t gridSide = 4, cellSide = 32;
constexpr uint8_t chooseKeyA = 27, chooseKeyB = 28, closeKey = 32;

// The one open grid popup.
std::unique_ptr<popfield>& openGrid()
{
    // Holds the popfield of the open popup, or null. The window can be closed by other means, so
    // readers go through POPopenGridPopup, which checks the serial, before using it.
    static std::unique_ptr<popfield> p;
    return p;
}

// An edit without a value reads as 0: the first cell for patterns, and for lines an index of -1,
// which cellOfIndex also turns into the first cell.
int32_t editValue()
{
    const qpropedit& edit = POPcurrentEdit();
    return edit.value ? int32_t(edit.value->getLong()) : 0;
}

// A grid's cell of index n counted from 0, the first cell for an index outside the grid.
uint32_t cellOfIndex(int32_t n)
{
    if (n < 0 || n >= gridSide * gridSide)
        n = 0;
    // Cells run row by row, with column and row counted from 1. Index 6 is column 6 % 4 + 1 = 3,
    // row 6 / 4 + 1 = 2.
    return PALcell(n % gridSide + 1, n / gridSide + 1);
}

// The inverse of cellOfIndex: column 3, row 2 gives (2 - 1) * 4 + 3 - 1 = 6.
int32_t indexOfCell(uint32_t cell) { return (PALrow(cell) - 1) * gridSide + PALcolumn(cell) - 1; }

// Moves savedCell along with the selection, so the two agree when the grid opens.
void selectIndex(fldpalette& grid, int32_t n)
{
    const uint32_t cell = cellOfIndex(n);
    grid.select(cell);
    grid.savedCell = cell;
}

void deliver(int32_t value)
{
    fldval v;
    v.setLong(value);
    POPdeliverValue(&v);
}

// What both grids do with the mouse; false passes the message to the palette. The release of
// the click that opened the popup chooses nothing; a release inside the grid chooses its cell, one
// outside ends the popup without a value.
bool gridMouse(fldpalette& grid, int32_t (*valueOf)(const fldpalette&), os::Win win, uint32_t message, qpoint point)
{
    // A new press inside the popup's life clears the guard, so its own release counts as a choice.
    // The press itself is not consumed: the test below answers false and the palette handles it.
    if (message == FLDmLeftDown && WNDhasCapture(win, 1))
        POPbuttonUpGuard() = false;
    if (message != FLDmLeftUp || !WNDhasCapture(win, 1))
        return false;
    // The release that belongs to the opening click is swallowed once. The capture is kept, so the
    // next click still reaches the grid wherever it lands.
    if (POPbuttonUpGuard()) {
        POPbuttonUpGuard() = false;
        return true;
    }
    // Given up before the popup is cancelled or the value delivered, since either may end the
    // grid's window.
    WNDreleaseCapture(1);
    qrect client;
    WNDgetClientRect(win, &client);
    if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom) {
        POPcancel();
        return true;
    }
    // Selects the cell under the release first, because valueOf reads the current cell rather than
    // the mouse point.
    grid.select(grid.hitTest(point));
    deliver(valueOf(grid));
    return true;
}

bool gridKey(fldpalette& grid, int32_t (*valueOf)(const fldpalette&), uint32_t message, const qkey& key)
{
    if (message != FLDmKeyDown || !key.isVirtual())
        return false;
    const auto c = key.getVChar();
    // Either choosing key hands back the cell currently selected, without moving it. Keys not
    // handled here go on to the palette's own key handling.
    if (c == chooseKeyA || c == chooseKeyB) {
        deliver(valueOf(grid));
        return true;
    }
    if (c == closeKey) {
        POPcloseGridPopup();
        return true;
    }
    return false;
}

int32_t patternValue(const fldpalette& g) { return indexOfCell(g.currentCell); }
int32_t lineValue(const fldpalette& g) { return indexOfCell(g.currentCell) + 1; }

// The grid's creation: at the corner of the popup, 4 by 4 cells of 32 pixels, holding the mouse.
template <class Grid>
Grid* makeGrid(FLDCREATE& record, int32_t& hMargin, int32_t& vMargin, int32_t index)
{
    hMargin = vMargin = 0;
    record.rect = qrect{0, 0, 0, 0};
    record.border.kind = gridBorderKind;
    auto* grid = new Grid(&record);
    grid->setDefaults();
    grid->background = grid->foreground = gridColour;
    grid->createWindow(record);
    grid->setGrid(gridSide, gridSide, cellSide, cellSide);
    selectIndex(*grid, index);
    // With the capture held, a release outside the grid is still sent to it, which is how
    // gridMouse notices a click elsewhere and cancels.
    WNDsetCapture(FLDgetHwnd(grid), 1);
    return grid;
}

}  // namespace

intptr_t POPopenFieldPopup(qpropedit& record, std::unique_ptr<popfield> p)
{
    // Open popups are closed before the new one is made, so a failure below leaves none open. The
    // new popfield is stored only once it has opened; until then the local pointer owns it.
    POPcloseGridPopup();
    POPcloseColourPopup();
    if (!p->open(record.x, record.y)) {
        // open can fail before or after the window object exists, so the half-made window is
        // closed only if it is really there.
        if (p->window && p->window->windowObject && XWNDisObject(p->window->windowObject))
            FLDcloseWindow(p->window, false, 3);
        return 0;
    }
    auto* w = p->window;
    openGrid() = std::move(p);
    return reinterpret_cast<intptr_t>(w);
}

bool popfield::open(int16_t x, int16_t y)
{
    FLDCREATE outer;
    outer.init();
    outer.kind = FLDkindWindow;
    window = new fldwindow(&outer);
    window->setDefaults();
    // The size of the content is not known yet, so the window starts one pixel on and show gives
    // it its real rectangle.
    qrect start{x, y, int16_t(x + 1), int16_t(y + 1)};
    XWNDcreateAt(new xwnd, window, &start, popupWindowKind, 0);
    serial = FLDserialOf(window);
    return show();
}

bool popfield::show()
{
    if (!window || !window->windowObject)
        return false;
    FLDCREATE record;
    record.initFromParent(window, nullptr);
    record.rect = qrect{0, 0, -1, -1};
    int32_t h = 0, v = 0;
    content = contentFactory(record, h, v);
    if (!content)
        return false;
    qrect place;
    FLDgetRectInParent(content, place);
    // Both edges belong to the rectangle, hence the plus one: 0 to 127 is 128 pixels wide. The
    // margins are added on both sides below, so margins of 3 would put the right edge 134 past the
    // left.
    const int32_t width = place.right - place.left + 1, height = place.bottom - place.top + 1;
    WNDmoveWindow(FLDgetHwnd(content), h, v, width, height, true);
    qrect corner;
    XWNDgetWindowRect(window->windowObject, corner);
    qrect r{corner.left, corner.top, int16_t(corner.left + width + 2 * h), int16_t(corner.top + height + 2 * v)};
    // Placed on the work area before it is shown, so it does not appear at one spot and then jump
    // to another.
    r = POPkeepOnWorkArea(r, WNDworkArea());
    XWNDsetRect(window->windowObject, &r);
    XWNDshow(window->windowObject, 1);
    content->invalidateRect(nullptr);
    if (os::Win win = FLDgetHwnd(content))
        WNDupdateWindow(win);
    if (fldbasic* active = FLDglobals().activeWindow)
        XWNDsetOwner(window->windowObject, active, 0);
    XWNDbringToFront(window->windowObject, 1, 0);
    FLDsetHotField(content);
    FLDsetFocusField(content);
    return true;
}

fldbasic* poppattern::contentFactory(FLDCREATE& record, int32_t& hMargin, int32_t& vMargin)
{
    return makeGrid<fldpatterngrid>(record, hMargin, vMargin, editValue());
}

fldbasic* popline::contentFactory(FLDCREATE& record, int32_t& hMargin, int32_t& vMargin)
{
    return makeGrid<fldlinegrid>(record, hMargin, vMargin, editValue() - 1);
}

bool fldpatterngrid::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // The palette sees the message only when gridMouse answers false. After true the popup may
    // already have ended, so nothing more may be done with the grid.
    return gridMouse(*this, patternValue, win, message, point) ||
           fldpatternpalette::mouseEvent(win, message, key, point, flag);
}

bool fldpatterngrid::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    return gridKey(*this, patternValue, message, key) || fldpatternpalette::keyEvent(win, message, key, flag);
}

void fldpatterngrid::select(int32_t n) { selectIndex(*this, n); }
int32_t fldpatterngrid::value() const { return patternValue(*this); }

bool fldlinegrid::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    return gridMouse(*this, lineValue, win, message, point) ||
           fldlinepalette::mouseEvent(win, message, key, point, flag);
}

bool fldlinegrid::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    return gridKey(*this, lineValue, message, key) || fldlinepalette::keyEvent(win, message, key, flag);
}

// Takes a line value counted from 1, unlike the palette's own select, which takes a cell code: 1
// selects the first cell, and a value outside 1 to 16 does too.
void fldlinegrid::select(int32_t n) { selectIndex(*this, n - 1); }
int32_t fldlinegrid::value() const { return lineValue(*this); }

intptr_t POPpatternFactory(qpropedit& record) { return POPopenFieldPopup(record, std::make_unique<poppattern>()); }
intptr_t POPlineFactory(qpropedit& record) { return POPopenFieldPopup(record, std::make_unique<popline>()); }

fldbasic* POPopenGridPopup()
{
    popfield* p = openGrid().get();
    // The serial check turns a window that has since been closed into null, even though the
    // popfield is still held.
    return p && p->window && FLDisSame(p->window, p->serial) ? p->window : nullptr;
}

void POPcloseGridPopup()
{
    // The window is looked up before the reset, which drops the popfield that names it. Emptying
    // the holder before closing means that a call back into this function during the close finds
    // nothing left to close.
    fldbasic* w = POPopenGridPopup();
    openGrid().reset();
    if (auto* window = dynamic_cast<fldwindow*>(w); window && window->windowObject &&
                                                    XWNDisObject(window->windowObject))
        FLDcloseWindow(window, false, 3);
}
