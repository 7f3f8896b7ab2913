// Palette fields and popup palette fields; see palette.h.
#include "fields/palette.h"

#include <algorithm>

#include "core/errors.h"
#include "core/keys.h"
#include "datafile/dmforwards.h"
#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

// Draws grids of colours, patterns and lines, tracks the picked cell, and opens such grids in
// popup windows. Mouse, keys and broadcasts all end in select, which moves the selection frame and
// then calls notifyOwner. A plain palette tells its owner by broadcast, while the window class
// variants write the value to their data field and send a click event. A popup field builds a
// window with a palette inside, makes itself the owner, and receives the pick through its own
// broadcast. Owners are kept with a serial number that is checked before use, since an owner can
// go away first.
constexpr uint32_t defaultColour = 0x80000031u;
constexpr uint32_t white = 0xffffff, black = 0;

void cross(os::Dc* dc, const qrect& r)
{
    dc->moveTo(r.left, r.top);
    GDIlineTo(dc, r.right, r.bottom);
    dc->moveTo(r.left, r.bottom);
    GDIlineTo(dc, r.right, r.top);
}

// The stock brush paints in the text colour, so the colour is set there and the former one
// restored for the caller.
void fill(os::Dc* dc, const qrect& r, uint32_t colour)
{
    uint32_t keep = GDIgetTextColor(dc);
    GDIsetTextColor(dc, colour);
    GDIfillRect(dc, &r, GDIgetStockBrush(4));
    GDIsetTextColor(dc, keep);
}

// A one-pixel frame in the text colour (the pen the drawing layer frames with).
void frameIn(os::Dc* dc, const qrect& r) { GDIframeRect(dc, &r); }

qrect inset(qrect r, int32_t by) { return qrect{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The selection frame of the pattern and line palettes: two pixels, black on, white off.
void twoPixelFrame(os::Dc* dc, const qrect& r, bool on)
{
    uint32_t keep = GDIgetTextColor(dc);
    GDIsetTextColor(dc, on ? black : white);
    frameIn(dc, r);
    frameIn(dc, inset(r, 1));
    GDIsetTextColor(dc, keep);
}

// The smallest size a cell's name is drawn at.
constexpr uint8_t minimumCellTextSize = 6;

// Rectangles here include their right and bottom lines, hence the + 1 when measuring room. The
// name shrinks one size at a time and stops at the minimum, where a very long name may still be
// wider than the cell.
void drawTextCentred(os::Dc* dc, const qrect& r, int textNumber, uint32_t colour)
{
    str255 t;
    ERRgetText(textNumber, nullptr, t);
    qfnt q = GDIsystemFont;
    int32_t w = GDItextWidth(t.cstring(STRtagOs), uint16_t(t.length()), &q);
    // A name wider than its cell is drawn smaller, so that it shows whole.
    const int32_t room = r.right - r.left + 1;
    while (w > room && q.size > minimumCellTextSize) {
        --q.size;
        w = GDItextWidth(t.cstring(STRtagOs), uint16_t(t.length()), &q);
    }
    int32_t h = GDIfontHeight(&q);
    os::Handle font = GDIcreateFont(&q, q.style);
    os::Handle old = dc->selectObject(font);
    GDIsetTextColor(dc, colour);
    dc->setBkMode(os::BkTransparent);
    GDIdrawText(dc, r.left + (room - w) / 2, r.top + (r.bottom - r.top + 1 - h) / 2, t.cstring(STRtagOs),
                uint16_t(t.length()), 0);
    // The former font goes back first, because a font still selected in the dc must not be
    // deleted.
    dc->selectObject(old);
    GDIdeleteObject(font);
}

}  // namespace

// Returns -1 for an index outside 0 to 255, so callers need a signed 64-bit result. Index 196 is
// cube entry 180, levels 5, 0, 0, giving 0xff0000; index 232 is the first grey, 0x080808, and 255
// the last, 0xeeeeee.
int64_t PALsystemColour(int index)
{
    // Our colour table: the sixteen basic colours, a 6 x 6 x 6 cube and 24 greys.
    static const uint32_t basic[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
                                       0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
    if (index < 0 || index >= 256)
        return -1;
    if (index < 16)
        return basic[index];
    if (index < 232) {
        int n = index - 16;
        // Steps 0 to 5 become 0, 95, 135, 175, 215 and 255; the first step is larger than the
        // others.
        auto level = [](int v) { return uint32_t(v == 0 ? 0 : 55 + 40 * v); };
        return int64_t(level(n / 36) << 16 | level(n / 6 % 6) << 8 | level(n % 6));
    }
    uint32_t g = uint32_t(8 + 10 * (index - 232));
    return int64_t(g << 16 | g << 8 | g);
}

// ---- the palette base

fldpalette::fldpalette(const FLDCREATE* record) : fldbasic(record)
{
    kind = FLDkindPalette;
    windowFlags |= FLDwNoFocus | FLDwInactive;
}

// The grid numbers are stored even without a window, but sizing needs one, so callers create the
// window first.
void fldpalette::setGrid(int16_t c, int16_t r, int16_t w, int16_t h)
{
    columns = c;
    rows = r;
    cellWidth = w;
    cellHeight = h;
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    // The client area holds the grid exactly; the border comes on top of it.
    int32_t width = int16_t((w - 1) * c), height = int16_t((h - 1) * r);
    qrect place;
    FLDgetRectInParent(this, place);
    // The frame is the difference between outer and client size. The first pass always moves the
    // window; the second measures again and moves it only if the client area still misses the
    // wanted size. The position is read once before the loop so that both passes use the same
    // corner.
    for (int pass = 0; pass < 2; ++pass) {
        qrect client;
        WNDgetClientRect(win, &client);
        qrect outer;
        FLDgetRectInParent(this, outer);
        int32_t frameW = (outer.right - outer.left) - (client.right - client.left);
        int32_t frameH = (outer.bottom - outer.top) - (client.bottom - client.top);
        if (pass == 1 && client.right - client.left + 1 == width && client.bottom - client.top + 1 == height)
            break;
        WNDmoveWindow(win, place.left, place.top, width + std::max(frameW, 0), height + std::max(frameH, 0), 1);
    }
}

// A null owner leaves the earlier owner and serial in place and changes only the notify flag. The
// serial is taken together with the pointer so that notifyOwner can tell when that field no longer
// exists.
void fldpalette::setOwner(fldbasic* o, bool notify)
{
    if (o) {
        owner = o;
        ownerSerial = FLDserialOf(o);
    }
    if (notify)
        flags |= PALnotify;
    else
        flags &= uint8_t(~PALnotify);
}

void fldpalette::setDragDrop(bool source, bool target)
{
    flags = uint8_t((flags & ~(PALdragSource | PALdropTarget)) | (source ? PALdragSource : 0) | (target ? PALdropTarget : 0));
}

void fldpalette::redrawCell(uint32_t cell)
{
    os::Win win = FLDgetHwnd(this);
    if (os::Dc* dc = win ? WNDstartDraw(win) : nullptr) {
        drawCell(cell, dc);
        WNDendDraw(win, dc);
    }
}

void fldpalette::redrawDropHighlight(fldpalette* palette, uint32_t cell, bool on)
{
    os::Win win = palette ? FLDgetHwnd(palette) : 0;
    if (os::Dc* dc = win ? WNDstartDraw(win) : nullptr) {
        palette->drawDropHighlight(cell, on, dc);
        WNDendDraw(win, dc);
    }
}

// Takes a point in this palette's client area, goes through screen coordinates to the window under
// it, and accepts only a palette flagged as a drop target. inTarget is written only on success, in
// the target's client coordinates.
fldpalette* fldpalette::dropTargetAt(qpoint point, qpoint& inTarget) const
{
    os::Win own = FLDgetHwnd(const_cast<fldpalette*>(this));
    if (!own)
        return nullptr;
    qpoint screen = point;
    WNDmapWindowPoint(own, 0, &screen);
    os::Win under = 0;
    int16_t hit = 0;
    WNDgetWindowFromPt(under, hit, &screen);
    fldbasic* f = under ? FLDfromHwnd(under) : nullptr;
    if (!f || !FLDisField(f) || f->kind != FLDkindPalette)
        return nullptr;
    auto* target = dynamic_cast<fldpalette*>(f);
    if (!target || !(target->flags & PALdropTarget))
        return nullptr;
    inTarget = screen;
    WNDmapWindowPoint(0, FLDgetHwnd(target), &inTarget);
    return target;
}

void fldpalette::dragOver(qpoint point)
{
    qpoint at;
    fldpalette* target = dropTargetAt(point, at);
    if (!target)
        return;
    const uint32_t cell = target->hitTest(at);
    // Moving within one cell stops here, so the highlight and the owner's notification are not
    // repeated for every mouse move.
    if (cell == dropCell)
        return;
    // Cell 0 means that nothing is highlighted yet, which is how a drag begins.
    if (dropCell)
        redrawDropHighlight(target, dropCell, false);
    redrawDropHighlight(target, cell, true);
    target->notifyOwner(cell);
    dropCell = cell;
}

void fldpalette::dropAt(qpoint point)
{
    qpoint at;
    if (fldpalette* target = dropTargetAt(point, at)) {
        if (dropCell)
            redrawDropHighlight(target, dropCell, false);
        target->drop(this, target->hitTest(at), draggedCell);
    }
    // Dragging ends and the cursor returns to the arrow even when no palette accepts the drop.
    flags &= uint8_t(~PALdragging);
    WNDsetCursorType(PALcursorArrow);
}

// Cells step by size - 1, so one cell's right line is the next one's left. With 10 by 10 cells,
// column 3 of row 2 is left 18, top 9, right 27, bottom 18.
qrect fldpalette::cellRect(uint32_t cell) const
{
    int32_t left = int16_t((cellWidth - 1) * (PALcolumn(cell) - 1));
    int32_t top = int16_t((cellHeight - 1) * (PALrow(cell) - 1));
    return qrect{left, top, left + cellWidth - 1, top + cellHeight - 1};
}

uint32_t fldpalette::hitTest(qpoint p) const
{
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            qrect cell = cellRect(PALcell(c, r));
            // The right and bottom lines belong to the next cell.
            if (p.x >= cell.left && p.x < cell.right && p.y >= cell.top && p.y < cell.bottom)
                return PALcell(c, r);
        }
    // A point outside the grid yields the current cell, so passing the result to select changes
    // nothing.
    return currentCell;
}

// Selecting the current cell again neither draws nor notifies. Without a window or the selection
// flag the cell still changes and the owner is still told; only the drawing is left out.
void fldpalette::select(uint32_t cell)
{
    if (cell == currentCell)
        return;
    os::Win win = FLDgetHwnd(this);
    os::Dc* dc = win && (flags & PALshowSelection) ? WNDstartDraw(win) : nullptr;
    // The old frame is removed while currentCell still names the old cell.
    if (dc)
        drawSelection(false, currentCell, dc);
    currentCell = cell;
    if (dc) {
        drawSelection(true, currentCell, dc);
        WNDendDraw(win, dc);
    }
    notifyOwner(currentCell);
}

// Does nothing unless notifying is on and the owner is still the field whose serial was stored.
// The focus moves to this palette before the owner hears of the pick.
void fldpalette::notifyOwner(uint32_t cell)
{
    if (!(flags & PALnotify) || !owner || !FLDisSame(owner, ownerSerial))
        return;
    FLDsetFocusField(this);
    uint32_t copy = cell;
    // The owner receives the address of a local copy, valid only during the broadcast; it must
    // copy the number, as fldpopuppalette::broadcast does.
    owner->broadcast(PALnotePicked, intptr_t(&copy), intptr_t(this));
}

bool fldpalette::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            drawCell(PALcell(c, r), ps.dc);
    // Drawn after the cells, because neighbours share border lines and a later cell could paint
    // over the frame.
    if (flags & PALshowSelection)
        drawSelection(true, currentCell, ps.dc);
    return true;
}

bool fldpalette::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    switch (message) {
    case FLDmMouseMove:
        // While the button is held the selection follows the mouse. Leaving the client area brings
        // back savedCell, so dragging out cancels the choice, and re-entering resumes it.
        if (!(flags & PALdragSource) && WNDhasCapture(win, 1) && parent && !parent->isClassField()) {
            qrect client;
            WNDgetClientRect(win, &client);
            bool inside = point.x >= client.left && point.x <= client.right && point.y >= client.top &&
                          point.y <= client.bottom;
            if (inside)
                flags |= PALbyUser;
            else
                flags &= uint8_t(~PALbyUser);
            select(inside ? hitTest(point) : savedCell);
            return true;
        }
        if ((flags & PALdragSource) && (flags & PALdragging))
            dragOver(point);
        return fldbasic::mouseEvent(win, message, key, point, flag);
    case FLDmLeftDown:
        if (!(flags & PALdragSource)) {
            // Kept before select changes it, as the cell to return to when the mouse leaves.
            savedCell = currentCell;
            select(hitTest(point));
        } else {
            draggedCell = hitTest(point);
            select(draggedCell);
            // No highlight is left over from an earlier drag, so dragOver has nothing to switch
            // off at first.
            dropCell = 0;
            flags |= PALdragging;
            WNDsetCursorType(PALcursorDragging);
        }
        if (wantsCapture())
            WNDsetCapture(win, 1);
        return true;
    case FLDmLeftUp:
        // A release without capture belongs to a press that did not start here and is ignored.
        if (WNDhasCapture(win, 1)) {
            WNDreleaseCapture(1);
            // Released outside the grid, hitTest returns the current cell, so the one restored by
            // the last mouse move stays.
            if (!(flags & PALdragging))
                select(hitTest(point));
            else
                dropAt(point);
            flags &= uint8_t(~PALdragging);
            // Closing comes last: the window holds this palette, so no member is used after it.
            if (flags & PALcloseOnRelease)
                if (auto* w = dynamic_cast<fldwindow*>(FLDgetTopParent(this)))
                    FLDcloseWindow(w, true, 3);
        }
        return true;
    default: return fldbasic::mouseEvent(win, message, key, point, flag);
    }
}

bool fldpalette::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // The focus field takes its keys even while its window is not the active one (keys queued by
    // a method reach it so).
    const bool focused = (stateFlags & FLDsHot) || FLDglobals().focus == this;
    if (!focused || message != FLDmKeyDown || !key.isVirtual())
        return fldbasic::keyEvent(win, message, key, flag);
    // Arrow keys wrap within their own row or column: left from column 1 goes to the last column
    // of the same row, not to the row above.
    int c = PALcolumn(currentCell), r = PALrow(currentCell);
    switch (key.getVChar()) {
    case VCHup: r = r <= 1 ? rows : r - 1; break;
    case VCHdown: r = r >= rows ? 1 : r + 1; break;
    case VCHleft: c = c <= 1 ? columns : c - 1; break;
    case VCHright: c = c >= columns ? 1 : c + 1; break;
    default: return fldbasic::keyEvent(win, message, key, flag);
    }
    uint32_t next = PALcell(c, r);
    // In a grid of one column or row the wrapped cell can be the same one, and then the by-user
    // flag is not set.
    if (next != currentCell) {
        flags |= PALbyUser;
        select(next);
    }
    return true;
}

// PALnoteSelect carries the column in first and the row in second. A palette that is not visible
// ignores both notifications, but the base class still gets each one.
intptr_t fldpalette::broadcast(int notification, intptr_t first, intptr_t second)
{
    os::Win win = FLDgetHwnd(this);
    bool visible = win && WNDisWindowVisible(win);
    if (notification == PALnoteSelect && visible) {
        uint32_t cell = PALcell(int(first), int(second));
        if (cell != currentCell)
            select(cell);
    } else if (notification == PALnoteRedraw && visible) {
        invalidateRect(nullptr);
    }
    return fldbasic::broadcast(notification, first, second);
}

// ---- colour palette

fldcolorpalette::fldcolorpalette(const FLDCREATE* record) : fldpalette(record) { flags &= uint8_t(~PALframeCells); }

void fldcolorpalette::setDefaults()
{
    fldbasic::setDefaults();
    foreground = white;
    background = black;
    pattern = 0;
}

// The palette base marks itself as taking no focus; a palette placed in a window class needs the
// keyboard, so both flags are lifted here and again after setDefaultStyle.
fldcolorpalettecls::fldcolorpalettecls(const FLDCREATE* record) : fldcolorpalette(record)
{
    windowFlags = uint8_t(windowFlags & ~(FLDwNoFocus | FLDwInactive));
}

void fldcolorpalettecls::setDefaultStyle()
{
    fldcolorpalette::setDefaultStyle();
    windowFlags = uint8_t(windowFlags & ~(FLDwNoFocus | FLDwInactive));
}

void fldcolorpalettecls::createWindow(FLDCREATE& record)
{
    // The window must exist before setGrid, which otherwise stores the numbers without sizing
    // anything.
    fldcolorpalette::createWindow(record);
    setGrid(PALclassGrid, PALclassGrid, PALclassCell, PALclassCell);
}

// Searches row by row and returns the first match, or 0 when no cell has the colour. Without a
// map, 0x000000 stands at indexes 0 and 16, so black finds the first cell.
uint32_t fldcolorpalettecls::cellOfColour(int64_t colour) const
{
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            if (colorOfCell(PALcell(c, r)) == colour)
                return PALcell(c, r);
    return 0;
}

// Shows the data field's colour as the selected cell. A null value or a colour not in the grid
// leaves the selection as it is.
void fldcolorpalettecls::refreshData(bool redraw)
{
    fldcolorpalette::refreshData(redraw);
    if (inDesign() || dataRef.isNull())
        return;
    fldval v;
    DMgetFieldVal(dataRef, 0, 0, v);
    const uint32_t cell = v.isNull() ? 0 : cellOfColour(v.getLong());
    if (!cell)
        return;
    // select ends in notifyOwner; this flag keeps a mere display of the value from being written
    // back and reported as a click.
    showing = true;
    select(cell);
    showing = false;
}

void fldcolorpalettecls::notifyOwner(uint32_t cell)
{
    if (showing || inDesign() || FLDisDisabled(this))
        return;
    const int64_t colour = colorOfCell(cell);
    // A cell without a colour (-1) writes nothing, but the click event is still sent.
    if (!dataRef.isNull() && colour >= 0) {
        fldval n;
        n.setLong(int32_t(colour));
        DMputFieldVal(dataRef, n);
    }
    EVsendFieldEvent(FLDevClick, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, 0);
}

// Cells count from 1, so colorOfCell reads map entry 1 for the first cell and leaves entry 0
// unread.
void fldcolorpalette::setColorMap(const std::vector<uint16_t>& map)
{
    colourMap = map;
    mapInUse = true;
}

int64_t fldcolorpalette::colorOfCell(uint32_t cell) const
{
    // Numbers the cells from 1, row by row. In 16 columns, column 3 of row 2 is number 19; without
    // a map that is system colour 18, 0x000087.
    int n = int16_t((PALrow(cell) - 1) * columns + PALcolumn(cell));
    if (n == 0)
        return defaultColour;
    if (mapInUse) {
        // Bounded by the map as it is, whatever the cell asks for.
        if (n < 1 || n > PALmapEntries || size_t(n + 1) > colourMap.size())
            return -1;
        return PALsystemColour(colourMap[size_t(n)]);
    }
    return PALsystemColour(n - 1);
}

void fldcolorpalette::drawCell(uint32_t cell, os::Dc* dc)
{
    qrect r = cellRect(cell);
    // Leaves room for the two nested frames that drawSelection paints for a thick selection.
    if (thickSelection)
        r = inset(r, 3);
    int64_t colour = colorOfCell(cell);
    // The default colour has no shade to show, so it appears as a crossed white cell. A negative
    // colour is not filled at all.
    if (colour == int64_t(defaultColour)) {
        fill(dc, r, white);
        cross(dc, inset(r, 1));
    } else if (colour >= 0) {
        if (!(flags & PALframeCells))
            r = inset(r, 1);
        fill(dc, r, uint32_t(colour));
    }
    if (flags & PALframeCells)
        frameIn(dc, r);
}

void fldcolorpalette::drawSelection(bool on, uint32_t cell, os::Dc* dc)
{
    qrect r = cellRect(cell);
    uint32_t keep = GDIgetTextColor(dc);
    // Switching off paints the frame black, the background from setDefaults, so the frame blends
    // back into the ground.
    GDIsetTextColor(dc, on ? white : black);
    frameIn(dc, r);
    if (thickSelection) {
        qrect in = inset(r, 1);
        frameIn(dc, in);
    }
    GDIsetTextColor(dc, keep);
}

void fldcolorpalette::drawDropHighlight(uint32_t cell, bool on, os::Dc* dc)
{
    if (flags & PALshowSelection)
        drawSelection(on, cell, dc);
}

void fldcolorpalette::drop(fldpalette* source, uint32_t target, uint32_t sourceCell)
{
    if (!(flags & PALnotify) || !owner || !FLDisSame(owner, ownerSerial))
        return;
    notifyOwner(target);
    // The owner is checked again because the notification just sent runs its code, which may have
    // removed it.
    if (!owner || !FLDisSame(owner, ownerSerial))
        return;
    qpaldrop record;
    record.source = source;
    record.target = this;
    record.sourceCell = sourceCell;
    record.targetCell = target;
    // The record lives on the stack, so the owner may use it only until the broadcast returns.
    owner->broadcast(PALnoteDropped, intptr_t(&record), 0);
}

// ---- pattern palette

fldpatternpalette::fldpatternpalette(const FLDCREATE* record) : fldpalette(record) {}

void fldpatternpalette::setDefaults()
{
    fldbasic::setDefaults();
    background = white;
    pattern = 0;
    ink = black;
    paper = white;
}

// Patterns count from 0, row by row, and number 15 means none: in a grid of 4 by 4 that is the
// last cell, 3 * 4 + 4 - 1.
int fldpatternpalette::cellPattern(uint32_t cell) const
{
    int n = (PALrow(cell) - 1) * columns + PALcolumn(cell) - 1;
    return n == 15 ? -1 : n;
}

void fldpatternpalette::drawCell(uint32_t cell, os::Dc* dc)
{
    // Three pixels in, the sample stays clear of the two-pixel selection frame, which can then be
    // drawn and removed without repainting the cell.
    qrect r = inset(cellRect(cell), 3);
    int n = cellPattern(cell);
    if (n < 0) {
        fill(dc, r, FLDcolourWindow);
        GDIsetTextColor(dc, ink);
        cross(dc, r);
    } else {
        GDIsetTextColor(dc, ink);
        GDIsetBkColor(dc, paper);
        os::Handle brush = GDIcreateBrush(uint16_t(n));
        GDIfillRect(dc, &r, brush);
        GDIdeleteObject(brush);
    }
    if (flags & PALframeCells) {
        GDIsetTextColor(dc, black);
        frameIn(dc, r);
    }
}

void fldpatternpalette::drawSelection(bool on, uint32_t cell, os::Dc* dc) { twoPixelFrame(dc, cellRect(cell), on); }

// ---- line palette

namespace {

// Line styles 8 to 14 are one-pixel lines in the pen patterns 20 to 26.
constexpr int firstPatternedLine = 8, lastPatternedLine = 14;
constexpr int firstLinePenPattern = 20;

}  // namespace

fldlinepalette::fldlinepalette(const FLDCREATE* record) : fldpalette(record) {}

void fldlinepalette::setDefaults()
{
    fldbasic::setDefaults();
    foreground = background = white;
    pattern = 0;
}

// Returns the text number for the two cells that show words, 7 and 15 counted from 0, and 0 for a
// cell drawn as a line.
int fldlinepalette::cellText(uint32_t cell) const
{
    int n = (PALrow(cell) - 1) * columns + PALcolumn(cell) - 1;
    return n == 7 ? PALtextLineSeven : n == 15 ? PALtextLineNone : 0;
}

void fldlinepalette::drawCell(uint32_t cell, os::Dc* dc)
{
    qrect r = inset(cellRect(cell), 4);
    if (int t = cellText(cell)) {
        drawTextCentred(dc, r, t, lineColour);
        return;
    }
    int n = (PALrow(cell) - 1) * columns + PALcolumn(cell) - 1;
    int32_t mid = r.top + int16_t((r.bottom - r.top) / 2);
    if (n >= firstPatternedLine && n <= lastPatternedLine) {
        // One pixel in a pen pattern, so that each of these cells shows its own dashes.
        os::Handle pen = GDIcreatePenStyle(1, lineColour, uint16_t(firstLinePenPattern + n - firstPatternedLine));
        os::Handle before = GDIselectObject(dc, pen);
        dc->moveTo(r.left, mid);
        GDIlineTo(dc, r.right, mid);
        GDIselectObject(dc, before);
        GDIdeleteObject(pen);
        return;
    }
    // Lines 0 to 6 are solid, 1 to 7 pixels; line 7 is one pixel.
    int width = n <= 6 ? n + 1 : 1;
    qrect band{r.left, mid - width / 2, r.right, mid - width / 2 + width - 1};
    fill(dc, band, lineColour);
}

void fldlinepalette::drawSelection(bool on, uint32_t cell, os::Dc* dc) { twoPixelFrame(dc, cellRect(cell), on); }

// ---- the pattern and line palettes of window classes

template <class Palette>
fldindexpalettecls<Palette>::fldindexpalettecls(const FLDCREATE* record) : Palette(record)
{
    this->windowFlags = uint8_t(this->windowFlags & ~(FLDwNoFocus | FLDwInactive));
}

template <class Palette>
void fldindexpalettecls<Palette>::setDefaultStyle()
{
    Palette::setDefaultStyle();
    this->windowFlags = uint8_t(this->windowFlags & ~(FLDwNoFocus | FLDwInactive));
}

template <class Palette>
void fldindexpalettecls<Palette>::createWindow(FLDCREATE& record)
{
    Palette::createWindow(record);
    this->setGrid(PALindexGrid, PALindexGrid, PALindexCell, PALindexCell);
}

// Counts from 0, row by row, and is the reverse of cellOfValue: in 4 columns, column 3 of row 2 is
// 6, and 6 leads back to that cell.
template <class Palette>
int32_t fldindexpalettecls<Palette>::valueOfCell(uint32_t cell) const
{
    return (PALrow(cell) - 1) * this->columns + PALcolumn(cell) - 1;
}

template <class Palette>
uint32_t fldindexpalettecls<Palette>::cellOfValue(int64_t value) const
{
    // Testing the column count first also protects the divisions below from zero. The result 0
    // tells refreshData that the value has no cell.
    if (this->columns <= 0 || value < 0 || value >= int64_t(this->columns) * this->rows)
        return 0;
    return PALcell(int(value % this->columns) + 1, int(value / this->columns) + 1);
}

template <class Palette>
void fldindexpalettecls<Palette>::refreshData(bool redraw)
{
    Palette::refreshData(redraw);
    if (this->inDesign() || dataRef.isNull())
        return;
    fldval v;
    DMgetFieldVal(dataRef, 0, 0, v);
    const uint32_t cell = v.isNull() ? 0 : cellOfValue(v.getLong());
    if (!cell)
        return;
    // Keeps notifyOwner quiet, as in the colour palette: showing the stored value must not write
    // it again or send a click.
    showing = true;
    this->select(cell);
    showing = false;
}

template <class Palette>
void fldindexpalettecls<Palette>::notifyOwner(uint32_t cell)
{
    if (showing || this->inDesign() || FLDisDisabled(this))
        return;
    if (!dataRef.isNull()) {
        fldval n;
        n.setLong(valueOfCell(cell));
        DMputFieldVal(dataRef, n);
    }
    EVsendFieldEvent(FLDevClick, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false, 0);
}

// The template bodies are in this source file, so the two variants used elsewhere have to be
// instantiated here to link.
template class fldindexpalettecls<fldpatternpalette>;
template class fldindexpalettecls<fldlinepalette>;

// ---- popup palettes

fldpopuppalette::fldpopuppalette(const FLDCREATE* record) : fldbasic(record) {}

fldpopuppalette::~fldpopuppalette() { close(); }

void fldpopuppalette::setDefaults()
{
    fldbasic::setDefaults();
    foreground = background = white;
    pattern = 0;
}

// Places the popup against the field's right edge, tops level, and adds 5 to each palette measure
// for the borders. A field with right 100 and top 20 and a palette measure of 145 by 145 give left
// 99, top 20, right 249, bottom 170.
qrect fldpopuppalette::popupRect(const qrect& field, int32_t paletteWidth, int32_t paletteHeight)
{
    int32_t left = field.right - 1, top = field.top;
    return qrect{left, top, left + paletteWidth + 5, top + paletteHeight + 5};
}

void fldpopuppalette::createPopupWindow()
{
    FLDCREATE record;
    record.init();
    record.kind = FLDkindWindow;
    popup = new fldwindow(&record);
    popup->setDefaults();
    // Only a starting size; positionPopup sets the real place once the palette's size is known.
    qrect start{0, 0, 1, 1};
    XWNDcreateAt(new xwnd, popup, &start, 0x82, 0);
}

template <class Palette>
fldpalette* fldpopuppalette::madeInPopup(int16_t grid, int16_t cell)
{
    FLDCREATE inner;
    inner.initFromParent(popup, nullptr);
    inner.border.kind = 2;
    inner.rect = qrect{1, 1, 2, 2};
    fldpalette* p = new Palette(&inner);
    p->setDefaults();
    // Comes before setGrid, which can size only an existing window and thereby gives positionPopup
    // its measurements.
    p->createWindow(inner);
    // Makes the popup field the owner, so each pick arrives in its broadcast, and the close flag
    // below ends the popup on mouse release.
    p->setOwner(this, true);
    p->flags |= PALcloseOnRelease;
    p->setGrid(grid, grid, cell, cell);
    palette = p;
    paletteSerial = FLDserialOf(p);
    return p;
}

fldpalette* fldpopupcolorpalette::createPalette()
{
    // 16 by 16 cells give one cell for each of the 256 system colours; at size 10 the client area
    // is 144 pixels square.
    return madeInPopup<fldcolorpalette>(16, 10);
}

fldpalette* fldpopuppatternpalette::createPalette()
{
    return madeInPopup<fldpatternpalette>(4, 32);
}

fldpalette* fldpopuplinepalette::createPalette()
{
    return madeInPopup<fldlinepalette>(4, 32);
}

void fldpopuppalette::positionPopup(fldpalette* p)
{
    qrect field;
    FLDgetRectInParent(this, field);
    qpoint corner{0, 0};
    WNDmapWindowPoint(FLDgetHwnd(this), 0, &corner);
    qrect screen{corner.x, corner.y, corner.x + field.right - field.left, corner.y + field.bottom - field.top};
    qrect place;
    FLDgetRectInParent(p, place);
    qrect outer = popupRect(screen, place.right - place.left, place.bottom - place.top);
    if (popup && popup->windowObject)
        XWNDsetRect(popup->windowObject, &outer);
}

// Builds window, palette and position in that order, since each needs the one before. An earlier
// popup is closed first, and a failed palette takes its window down again.
fldpalette* fldpopuppalette::open()
{
    close();
    createPopupWindow();
    fldpalette* p = createPalette();
    if (!p) {
        close();
        return nullptr;
    }
    positionPopup(p);
    // Set directly rather than through select, so opening does not notify the owner of a pick.
    p->currentCell = p->savedCell;
    if (popup->windowObject)
        XWNDshowInactive(popup->windowObject);
    // With the capture, the palette follows the same press that opened it: moving selects, and
    // releasing picks and closes.
    WNDsetCapture(FLDgetHwnd(p), 1);
    return p;
}

void fldpopuppalette::close()
{
    // The palette may already have closed this window on release, so the stored pointer is checked
    // before use. That also makes a repeated close harmless, as in open and the destructor.
    if (popup && FLDisField(popup) && popup->windowObject && XWNDisObject(popup->windowObject))
        FLDcloseWindow(popup, true, 3);
    popup = nullptr;
    palette = nullptr;
}

bool fldpopuppalette::mouseEvent(os::Win, uint32_t message, const qkey&, qpoint, bool)
{
    if (message != FLDmLeftDown)
        return false;
    open();
    return true;
}

intptr_t fldpopuppalette::broadcast(int notification, intptr_t first, intptr_t second)
{
    os::Win win = FLDgetHwnd(this);
    if (!win || !WNDisWindowVisible(win))
        return 0;
    // The number is copied at once, because first points at a local variable of notifyOwner. While
    // this field is not visible the pick is not recorded.
    if (notification == PALnotePicked && first)
        chosenCell = *reinterpret_cast<const uint32_t*>(first);
    if (notification == PALnotePicked || notification == PALnoteRedraw) {
        invalidateRect(nullptr);
        WNDupdateWindow(win);
    }
    (void)second;
    return 0;
}

void PALdrawPatternSample(os::Dc* dc, const qrect& r, int pattern)
{
    // Pattern 15 stands for none and is drawn as a cross, matching the cell the pattern palette
    // shows for it.
    if (pattern == 15) {
        fill(dc, r, white);
        GDIsetTextColor(dc, black);
        cross(dc, r);
        return;
    }
    GDIsetBkColor(dc, white);
    GDIsetTextColor(dc, black);
    os::Handle brush = GDIcreateBrush(uint16_t(pattern));
    GDIfillRect(dc, &r, brush);
    GDIdeleteObject(brush);
}

void PALdrawColourSample(os::Dc* dc, const qrect& r, uint32_t colour) { fill(dc, r, colour); }

bool fldpopuppalette::paint(os::Win, WNDpaintStruct&) { return true; }

bool fldpopupcolorpalette::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    qrect r = inset(client, 1);
    if (shownIndex == 0) {
        fill(ps.dc, r, white);
        cross(ps.dc, r);
    } else {
        // An index outside the colour table gives -1, which is raised to 0 and so shows black.
        fill(ps.dc, r, uint32_t(std::max<int64_t>(PALsystemColour(shownIndex), 0)));
    }
    return true;
}

bool fldpopuppatternpalette::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    PALdrawPatternSample(ps.dc, inset(client, 1), shownIndex);
    return true;
}

bool fldpopuplinepalette::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    qrect r = inset(client, 1);
    fill(ps.dc, client, background);
    if (shownIndex == 7 || shownIndex == 15) {
        drawTextCentred(ps.dc, r, shownIndex == 7 ? PALtextLineSeven : PALtextLineNone, black);
    } else {
        int32_t mid = r.top + (r.bottom - r.top) / 2;
        // The bottom line is included, so index 0 paints one pixel row and index 6 paints seven;
        // other indexes that reach this line paint one.
        fill(ps.dc, qrect{r.left + 2, mid, r.right - 2, mid + (shownIndex <= 6 ? shownIndex : 0)}, black);
    }
    return true;
}
