// The drag line of a table (tabledragline.h).
#include "listfields/tabledragline.h"

#include "platform/gdicolours.h"
#include "platform/wndpaint.h"
#include "platform/wnd.h"

namespace {

// Shows the line by laying a thin child window over each part window it crosses, with this object
// as the procedure of them all. show makes the pieces on its first call and moves them on later
// ones, eventProc fills them with the line colour, and hide destroys them.
constexpr uint32_t messageErase = 20;
// Two pixels, the dark shadow colour.
constexpr uint32_t lineColour = 0x80000015u;
constexpr int32_t lineThickness = 2;
constexpr uint32_t lineStyle = os::ws::child | os::ws::visible | os::ws::clipSiblings;

}  // namespace

// The pieces have this object as their procedure, so they must be destroyed before it goes.
tbldragline::~tbldragline() { hide(); }

intptr_t tbldragline::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t)
{
    if (message == messageErase) {
        if (auto* dc = reinterpret_cast<os::Dc*>(wp)) {
            os::Rect r;
            os::winClientRect(win, r);
            GDIfillColour(*dc, r, lineColour);
        }
        return 1;
    }
    if (message >= 0x7000 && message < 0x7100)
        return 0;
    return os::winDefProc(win, message, wp, lp);
}

void tbldragline::show(const std::vector<os::Win>& over, bool vertical, int32_t at)
{
    if (lines_.size() != over.size()) {
        hide();
        for (os::Win w : over)
            lines_.push_back(piece{w, 0});
    }
    for (piece& p : lines_) {
        // A zero window keeps its place in lines_, so the size comparison above still holds.
        if (!p.over)
            continue;
        qrect client;
        WNDgetClientRect(p.over, &client);
        // The ends of a qrect are inclusive: at = 100 gives pixels 99 and 100, the two of
        // lineThickness.
        const qrect r = vertical ? qrect{at - 1, client.top, at - 1 + lineThickness - 1, client.bottom}
                                 : qrect{client.left, at - 1, client.right, at - 1 + lineThickness - 1};
        if (!p.line) {
            p.line = WNDcreateWindow(p.over, lineStyle, 0, this, &r, nullptr);
            WNDbringWindowToTop(p.line);
        } else {
            WNDmoveWindow(p.line, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
        }
        WNDupdateWindow(p.over);
    }
}

void tbldragline::hide()
{
    for (piece& p : lines_)
        if (p.line)
            WNDdestroyWindow(p.line);
    lines_.clear();
}
