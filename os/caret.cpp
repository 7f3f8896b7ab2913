// os/caret: caret state (drawn by the display when it composes the screen).
#include "os/caret.h"

#include "os/wmstate.h"

namespace os {

using namespace detail;

bool caretCreate(Win win, int32_t width, int32_t height)
{
    Lock l(st().mu);
    State& s = st();
    if (!liveRec(win))
        return false;
    s.caretOwner = win;
    s.caretW = width > 0 ? width : 1;
    s.caretH = height > 0 ? height : 1;
    s.caretPos = Point{0, 0};
    s.caretHide = 1;
    return true;
}

bool caretDestroy()
{
    Lock l(st().mu);
    State& s = st();
    if (!s.caretOwner)
        return false;
    s.caretOwner = 0;
    s.caretHide = 1;
    return true;
}

bool caretShow(Win win)
{
    Lock l(st().mu);
    State& s = st();
    if (!s.caretOwner || (win && win != s.caretOwner))
        return false;
    if (s.caretHide > 0)
        s.caretHide--;
    return true;
}

bool caretHide(Win win)
{
    Lock l(st().mu);
    State& s = st();
    if (!s.caretOwner || (win && win != s.caretOwner))
        return false;
    s.caretHide++;
    return true;
}

bool caretSetPos(Point client)
{
    Lock l(st().mu);
    State& s = st();
    if (!s.caretOwner)
        return false;
    s.caretPos = client;
    return true;
}

bool caretGetPos(Point& out)
{
    Lock l(st().mu);
    State& s = st();
    if (!s.caretOwner)
        return false;
    out = s.caretPos;
    return true;
}

Win caretOwner()
{
    Lock l(st().mu);
    return liveRec(st().caretOwner) ? st().caretOwner : 0;
}

bool caretIsShown()
{
    Lock l(st().mu);
    State& s = st();
    WinRec* r = liveRec(s.caretOwner);
    return r && s.caretHide == 0 && effVisible(r);
}

Rect caretRect()
{
    Lock l(st().mu);
    State& s = st();
    if (!liveRec(s.caretOwner))
        return Rect{};
    return Rect{s.caretPos.x, s.caretPos.y, s.caretPos.x + s.caretW, s.caretPos.y + s.caretH};
}

}  // namespace os
