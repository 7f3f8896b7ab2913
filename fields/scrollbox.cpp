// The scroll box: see scrollbox.h.
#include "fields/scrollbox.h"

#include <algorithm>

#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/drag.h"
#include "fields/eventproc.h"
#include "fields/tree.h"
#include "os/scrollbar.h"
#include "platform/gdiscreen.h"
#include "values/fldval.h"

namespace {

// The scroll offset in pixels: the positions times the units.
qpoint scrollOffset(fldsbox& box, os::Win win)
{
    // With hUnit 8, a horizontal position of 3 gives an x offset of 24 pixels. Each axis uses its
    // own unit, and an unscrolled window gives (0, 0).
    return qpoint{os::scrollGetPos(win, os::bar::horz) * box.hUnit, os::scrollGetPos(win, os::bar::vert) * box.vUnit};
}

// Moves the edges of `into` outwards until it also holds r and never inwards, so a union that
// starts from the client rectangle can't end smaller than the client area.
void unite(qrect& into, const qrect& r)
{
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

}  // namespace

fldsbox::fldsbox(const FLDCREATE* record) : fldcontainer(record)
{
    kind = FLDkindScrollBox;
    setScrollUnits(8, 8);
}

fldsbox* FLDasScrollBox(fldbasic* field)
{
    // The order of the tests matters: kind is read after FLDisField has accepted the pointer, and
    // the cast gives null for an object that has the kind but is not an fldsbox.
    return FLDisField(field) && field->kind == FLDkindScrollBox ? dynamic_cast<fldsbox*>(field) : nullptr;
}

void fldsbox::createWindow(FLDCREATE& record)
{
    // The bit has to be in the record before the base call, because the window is made from the
    // record there.
    if (record.design)
        record.exStyle |= SBOXdesignExStyle;
    fldcontainer::createWindow(record);
}

void fldsbox::setDefaultStyle()
{
    fldcontainer::setDefaultStyle();
    // The box passes the focus on to its children.
    if (FLDacceptsInput(this))
        windowFlags |= FLDwNoFocus | FLDwInactive;
}

void fldsbox::updateScrollRanges()
{
    // Without a window there is neither a client area to measure nor a scroll bar to set, so the
    // call does nothing.
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    const bool design = inDesign();
    qrect client;
    WNDgetClientRect(win, &client);
    qrect r = client;
    // An empty box keeps the client area as its surface. In design mode the edges are doubled to
    // leave room for placing fields: a client of 0 to 99 becomes 0 to 198.
    if (!firstChild && background.empty()) {
        if (design) {
            r.right *= 2;
            r.bottom *= 2;
        }
    } else {
        // Children where they stand on the surface: their place in the client area plus the offset.
        const qpoint offset = scrollOffset(*this, win);
        // Scrolling shifts a child's place in the client area, and adding the offset cancels that
        // shift. A child now at x 4 in a box scrolled by 24 pixels counts as standing at 28.
        for (fldbasic* f = firstChild; f; f = f->nextSibling) {
            qrect c;
            FLDgetRectInParent(f, c);
            unite(r, qrect{c.left + offset.x, c.top + offset.y, c.right + offset.x, c.bottom + offset.y});
        }
        // Background objects hold their place on the surface already.
        for (const auto& o : background)
            if (o)
                unite(r, o->rect);
        if (design) {
            r.right += client.right - client.left + 1;
            r.bottom += client.bottom - client.top + 1;
        } else {
            r.right += hUnit;
            r.bottom += vUnit;
        }
    }
    // Edges are inclusive, hence the + 1, and the range counts from 0, hence the - 1. A surface
    // from 0 to 207 with 8-pixel units gives 208 / 8 - 1 = 25. A unit of 0 gives 0 instead of a
    // division by zero.
    const int32_t h = hUnit > 0 ? (r.right - r.left + 1) / hUnit - 1 : 0;
    const int32_t v = vUnit > 0 ? (r.bottom - r.top + 1) / vUnit - 1 : 0;
    os::ScrollInfo across, down;
    // The mask names the range and the page but not the position, so this update carries no new
    // scroll position.
    across.mask = down.mask = os::sif::range | os::sif::page;
    // A surface narrower than one unit works out as -1 and is raised to 0.
    across.max = std::max(h, 0);
    across.page = pageUnits(false);
    down.max = std::max(v, 0);
    down.page = pageUnits(true);
    os::scrollSetInfo(win, os::bar::horz, across, true);
    os::scrollSetInfo(win, os::bar::vert, down, true);
}

std::string fldsbox::mousePositionText(qpoint client)
{
    os::Win win = FLDgetHwnd(this);
    // Without a window the point is shown unshifted.
    const qpoint offset = win ? scrollOffset(*this, win) : qpoint{};
    str255 loaded;
    RESloadString(SBOXtextMousePosition, loaded);
    loaded.convertCharset(STRtagOs);
    std::string text(loaded.cstring(STRtagOs), size_t(loaded.length()));
    // Each number replaces the first "$" still left, x before y. For "$, $", point (10, 20) and
    // offset (24, 0) the text becomes "34, 20". A text with fewer marks ends the loop early.
    for (int32_t n : {client.x + offset.x, client.y + offset.y}) {
        size_t at = text.find('$');
        if (at == std::string::npos)
            break;
        text.replace(at, 1, std::to_string(n));
    }
    return text;
}

bool fldsbox::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    os::Dc* dc = ps.dc;
    // The paint rectangle excludes its right and bottom edges while qrect includes them, so both
    // lose one pixel.
    qrect area{ps.rect.left, ps.rect.top, ps.rect.right - 1, ps.rect.bottom - 1};
    qrect clip = area;
    // Background and objects reach the screen in one copy.
    GDIoffscreenState* state = GDIoffscreenPaintBegin(nullptr, dc, area, clip);
    // Without an offscreen state nothing is drawn and there is nothing to end, yet the message
    // still counts as handled.
    if (!state)
        return true;
    // The class's own eraseBackground does nothing, so the base version is named explicitly.
    // Erasing here, between begin and end, keeps the cleared background from showing before the
    // objects are drawn.
    fldbasic::eraseBackground(win, dc);
    // The objects hold their place on the surface: drawn where the scrolled surface shows it.
    const qpoint offset{os::scrollGetPos(win, os::bar::horz) * hUnit, os::scrollGetPos(win, os::bar::vert) * vUnit};
    BOBJpaintAll(background, dc, &clip, offset);
    GDIoffscreenPaintEnd(state);
    return true;
}

intptr_t fldsbox::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmPositionChanged: {
        // The base handles the change first, so the ranges are measured from the result. The field
        // and its window are tested afterwards, before any more work is done on them.
        intptr_t answer = fldcontainer::eventProc(win, message, wp, lp, flag);
        if (FLDisField(this) && FLDgetHwnd(this))
            updateScrollRanges();
        return answer;
    }
    case SBOXmChildChanged: updateScrollRanges(); return 1;
    case SBOXmBackground:
        // Where the background objects are, for the style refresh and the container's callers.
        if (lp)
            *reinterpret_cast<BOBJarray**>(lp) = &background;
        return 1;
    case SBOXmParts:
        switch (wp) {
        case 1: return 0;
        case 2: return 1;
        case 3:
            if (kind == FLDkindScrollBox)
                updateScrollRanges();
            return 1;
        case 4:
        case 5: return 0;
        default: return 1;
        }
    case SBOXm1057: return 1;
    // A refused drop is answered with 0 at once; other drag messages, and drops not refused here,
    // go on to the container.
    case FLDmDragDrop:
        if (wp == FLDdragMayDrop && !inDesign() && refusesDrop(reinterpret_cast<FLDdragRecord*>(lp)))
            return 0;
        break;
    case FLDmDesign:
        switch (wp) {
        case 14: return number & 0xFFFF;
        case 15: return intptr_t(FLDgetHwnd(this));
        case 17: return 1;
        case SBOXdesignMousePosition:
            if (auto* request = reinterpret_cast<SBOXmouseRequest*>(lp)) {
                request->text = mousePositionText(request->point);
                return 1;
            }
            return 0;
        default: break;
        }
        break;
    default: break;
    }
    return fldcontainer::eventProc(win, message, wp, lp, flag);
}

bool fldsbox::refusesDrop(FLDdragRecord* record)
{
    // The record and its source are checked before the source is read. A record that fails a check
    // is not refused here, which leaves the answer to the container.
    if (!record || !FLDisDragRecord(record) || !FLDisSame(record->source, record->sourceSerial))
        return false;
    // A field dragged to be moved (drag modes 3 and 4) stays within its own window.
    const uint8_t mode = record->source->dragMode;
    return (mode == 3 || mode == 4) && FLDgetTopParent(record->source) != FLDgetTopParent(this);
}

bool FLDscrollBoxAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldsbox* box = FLDasScrollBox(field);
    if (!box || (id != FLDpropHorzScrollBar && id != FLDpropVertScrollBar && id != FLDpropHorzScrollPos &&
                 id != FLDpropVertScrollPos))
        return false;
    // Only the two scroll bar properties change the look of the whole box in design mode;
    // assigning a scroll position skips this repaint.
    if (op == FLDopAssign && box->inDesign() && (id == FLDpropHorzScrollBar || id == FLDpropVertScrollBar))
        box->invalidateRect(nullptr);
    return FLDtextAttribute(field, id, op, value, result);
}
