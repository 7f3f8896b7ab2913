// Window geometry items: see wndrectitem.h.
//
// Rectangles here have inclusive edges (a width is right - left + 1); window objects keep theirs
// with exclusive ones, so they are converted on the way in and out. The outer rectangle of a
// window object is measured from the reserved top and left screen margins.
#include "notation/wndrectitem.h"

#include <new>

#include "core/errors.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "notation/services.h"
#include "platform/gdi.h"
#include "platform/gdiscreen.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

// Answers reads, assignments and can-assign queries about one window's rectangles. Control enters
// at callMethod, which sorts by property id and access code, passes reads to read and changes to
// assign, and leaves whatever it does not answer to the base class. Rectangles are fetched from
// the window at each call and never cached, so an item has no stale geometry to refresh. The
// stored window pointers do not change after construction, and duplicates share them.
constexpr int marginTop = 1, marginLeft = 3;

// The outer ids are consecutive, so a range test covers them; the client ids have gaps between
// them and are tested singly. The default case of read relies on this filter.
bool isGeometryId(int id)
{
    return (id >= NOTidGeomTop && id <= NOTidGeomWidth) || id == NOTidGeomClientLeft || id == NOTidGeomClientTop ||
           id == NOTidGeomClientWidth || id == NOTidGeomClientHeight;
}

bool isOuterId(int id) { return id >= NOTidGeomTop && id <= NOTidGeomWidth; }

void moveObject(xwnd* object, const qrect& rect)
{
    // A callback in the service table takes precedence over the direct call. Either way rect
    // carries exclusive edges.
    const auto& move = NOTserviceTable().moveTopWindow;
    if (move)
        move(object, rect);
    else
        XWNDsetRectEx(object, &rect, 1);
}

}  // namespace

wndrectitem::wndrectitem(os::Win system, xwnd* object, int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindWndRect, nullptr, id, NOTdefaultChildList(NOTidGeomHandle), serialOut), system_(system), object_(object)
{
}

notationitem* wndrectitem::duplicate(uint32_t* serialOut)
{
    auto* d = new (std::nothrow) wndrectitem(system_, object_, id(), serialOut);
    if (!d)
        ERRoutOfMemory("WNDRECTITEM", __LINE__);
    giveFlagsTo(*d);
    return d;
}

bool wndrectitem::isSameItem(const RECREF&, notationitem* other)
{
    // The kind has to be checked before the cast below, which verifies nothing itself.
    if (!other || other->kind() != NOTkindWndRect)
        return false;
    auto* o = static_cast<wndrectitem*>(other);
    // The property id is left out of the comparison, so items reached through different properties
    // of one window still match.
    return o->system_ == system_ && o->object_ == object_;
}

// Evaluated afresh for each request, because the window may close while the item lives on.
bool wndrectitem::assignable() const { return !system_ && WNDisLiveTopWindow(object_); }

bool wndrectitem::readRects(qrect& client, qrect& outer) const
{
    if (system_) {
        if (!os::winIsWindow(system_))
            return false;
        WNDgetClientRect(system_, &client);
        WNDgetWindowRect(system_, &outer);
        // Makes the outer rectangle relative to the parent window, so top and left read as a
        // position within it.
        WNDmapWindowRect(0, os::winParent(system_), &outer);
        return true;
    }
    if (!WNDisLiveTopWindow(object_))
        return false;
    client = qrect{};
    XWNDgetWindowRect(object_, outer);
    // Converts exclusive edges to inclusive ones: top 10 and bottom 110 become 10 and 109, from
    // which read gives a height of 109 - 10 + 1 = 100.
    outer.right -= 1;
    outer.bottom -= 1;
    return true;
}

int wndrectitem::read(int m1, fldval& result) const
{
    qrect k, w;
    // Returning 0 makes callMethod go on to the base class.
    if (!readRects(k, w))
        return 0;
    // A top-level window's place is measured from the reserved margins of the screen.
    const int32_t top = system_ ? 0 : GDIgetScreenRestriction(marginTop);
    const int32_t left = system_ ? 0 : GDIgetScreenRestriction(marginLeft);
    switch (m1) {
    // With a reserved top margin of 25, a window at 30 reads as 5; assign adds the margin back, so
    // writing 5 restores 30.
    case NOTidGeomTop: result.setLong(w.top - top); break;
    case NOTidGeomLeft: result.setLong(w.left - left); break;
    case NOTidGeomHeight: result.setLong(w.bottom - w.top + 1); break;
    case NOTidGeomWidth: result.setLong(w.right - w.left + 1); break;
    case NOTidGeomClientLeft: result.setLong(k.left); break;
    case NOTidGeomClientTop: result.setLong(k.top); break;
    case NOTidGeomClientWidth: result.setLong(k.right - k.left + 1); break;
    // Only the client height is left here, since callMethod admits geometry ids alone.
    default: result.setLong(k.bottom - k.top + 1); break;
    }
    return 1;
}

// Callers must have checked assignable(): object_ is used here without a further test, and system
// windows cannot be moved this way.
int wndrectitem::assign(int m1, notationparams& params, fldval& result)
{
    fldvalbuf value;
    params.get(1, value);
    bool ok = false;
    const int32_t v = value.getLongConv(ok);
    qrect r;
    XWNDgetWindowRect(object_, r);  // exclusive edges: the height is bottom - top
    bool moved = ok;
    if (!ok) {
        // Not a number: nothing moves.
    } else if (m1 == NOTidGeomTop) {
        // Shifting both edges by one delta keeps the height: with margin 25, value 5 and edges 50
        // and 150, dy is -20 and the edges become 30 and 130.
        const int32_t dy = v + GDIgetScreenRestriction(marginTop) - r.top;
        r.top += dy;
        r.bottom += dy;
    } else if (m1 == NOTidGeomLeft) {
        const int32_t dx = v + GDIgetScreenRestriction(marginLeft) - r.left;
        r.left += dx;
        r.right += dx;
    } else if (m1 == NOTidGeomHeight && v >= 1) {
        // The edges are exclusive here, so no 1 is subtracted: top 30 and value 100 give bottom
        // 130.
        r.bottom = r.top + v;
    } else if (m1 == NOTidGeomWidth && v >= 1) {
        r.right = r.left + v;
    } else {
        // Client ids and sizes below 1 end up here and leave the window alone.
        moved = false;
    }
    if (moved)
        moveObject(object_, r);
    // A refused value is reported as 0 in the result, yet the call itself counts as handled.
    result.setLong(moved ? 1 : 0);
    return 1;
}

int wndrectitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 == 0 && m1 == NOTidValue) {
        result.setItemRef(NOTnewWndRectItem(NOTcallContext(params), system_, object_, 0), true);
        return 1;
    }
    if (m3 == 0 && isGeometryId(m1)) {
        // A failed read does not return, so a vanished window is left to the common handling.
        if (m2 == 0 && read(m1, result))
            return 1;
        if (m2 == NOTidAssign && assignable())
            return assign(m1, params, result);
        // Answered for a vanished window too, with 0.
        if (m2 == NOTidCanAssign) {
            result.setLong(isOuterId(m1) && assignable() ? 1 : 0);
            return 1;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* NOTnewWndRectItem(const RECREF&, os::Win system, xwnd* object, int16_t id)
{
    auto* item = new (std::nothrow) wndrectitem(system, object, id);
    if (!item)
        ERRoutOfMemory("WNDRECTITEM", __LINE__);
    return item;
}
