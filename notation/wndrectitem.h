// Window geometry items (kind 84): the place and size of one window, reached through a window's
// or a field's handle properties ($clientwindow, $fieldwindow, $windowobject).
//
// An item stands either for a system window (a field's window or a window's client area: its
// rectangle within its parent and its client rectangle, read only) or for a top-level window
// object (its rectangle in the frame less the reserved screen margins, which may be assigned).
// Neither window is owned and the item has no parent. A window that has gone makes every read
// and assignment fall to the common handling; the item itself stays usable.
#pragma once

#include <cstdint>

#include "notation/item.h"
#include "os/window.h"

struct xwnd;
struct qrect;

inline constexpr int32_t NOTkindWndRect = 84;

// The ids the item answers besides the common ones: the outer rectangle (top, left, height,
// width) and the client rectangle (left, top, width, height).
// The handle id whose child list the items take (the same as that of the other handles).
inline constexpr int NOTidGeomHandle = 584;
inline constexpr int NOTidGeomTop = 401;
inline constexpr int NOTidGeomLeft = 402;
inline constexpr int NOTidGeomHeight = 403;
inline constexpr int NOTidGeomWidth = 404;
inline constexpr int NOTidGeomClientLeft = 589;
inline constexpr int NOTidGeomClientTop = 593;
inline constexpr int NOTidGeomClientWidth = 594;
inline constexpr int NOTidGeomClientHeight = 608;

class wndrectitem : public notationitem {
public:
    wndrectitem(os::Win system, xwnd* object, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    os::Win systemWindow() const { return system_; }
    xwnd* windowObject() const { return object_; }

private:
    // The client rectangle K and the outer rectangle W (inclusive edges); false when the window
    // is gone.
    bool readRects(qrect& client, qrect& outer) const;
    int read(int m1, fldval& result) const;
    int assign(int m1, notationparams& params, fldval& result);
    bool assignable() const;

    os::Win system_;
    xwnd* object_;
};

// A geometry item without a parent for a system window or, with none, a window object; id is the
// property that made it. ctx is the context the item is made in.
notationitem* NOTnewWndRectItem(const RECREF& ctx, os::Win system, xwnd* object, int16_t id);
