// The tooltip: see tooltip.h.
#include "menus/tooltip.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "core/texts.h"
#include "library/instance.h"
#include "library/prefs.h"
#include "menus/menu.h"
#include "menus/tooldock.h"
#include "os/clock.h"
#include "os/message.h"

// Turns a request for a tip into a placed rectangle and tracks the tip's life in one shared state
// record. A request is first checked and stored by the prepare step, then the show step measures
// the text, wraps it if needed, fixes the rectangle and has the window made; hiding runs the same
// path backwards. Showing depends on the flag that preparing leaves behind.
std::vector<std::string> TOOLTIPwrap(const std::string& text, int32_t width)
{
    std::istringstream words(text);
    std::string word, line;
    std::vector<std::string> lines;
    while (words >> word) {
        std::string tried = line.empty() ? word : line + " " + word;
        // The break is greedy: a word wider than the width gets a line of its own and is never
        // split.
        if (!line.empty() && TOOLmeasureText(tried) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = tried;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string TOOLTIPtext()
{
    const TOOLTIPstate& s = TOOLTIP();
    // Literal text wins over the number; with neither, the result is empty and no tip is shown.
    if (!s.request.text.empty() || !s.request.textNumber)
        return s.request.text;
    str255 t;
    RESloadString(s.request.textNumber, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

TOOLTIPstate& TOOLTIP()
{
    static TOOLTIPstate state;
    return state;
}

bool TOOLTIPforToolbar(toolwindow& toolbar, qpoint p, TOOLTIPrequest& out)
{
    toolobject* c = toolbar.TOOLWINcontrolAtPoint(p);
    if (!c || !c->visible() || c->kind == TOOLrtSeparator || (toolbar.inWindowField && !toolbar.field))
        return false;
    std::string text = c->tooltipText;
    // A format that compiles replaces the fixed text even when it evaluates to nothing, which then
    // means no tip; one with an error leaves the fixed text in place.
    if (!c->tooltip.empty() && toolbar.instance) {
        int error = 0;
        toolfmt format(*toolbar.instance, &error);
        if (!error)
            text = format.evaluate(c->tooltip);
    }
    if (text.empty())
        return false;
    out = TOOLTIPrequest{};
    out.text = text;
    out.rect = c->rect;
    out.hasTooltip = true;
    // Point and rectangle stay in the toolbar's coordinates; TOOLTIPtrackToolbar maps them to the
    // frame.
    int position = toolbar.field && !toolbar.inWindowField ? toolbar.field->position : TOOLposTop;
    switch (position) {
    case TOOLposBottom:
        out.side = TOOLTIPabove;
        out.point = qpoint{c->rect.left, c->rect.top - TOOLTIPgap};
        break;
    case TOOLposLeft:
        out.side = TOOLTIPright;
        out.point = qpoint{c->rect.right + TOOLTIPgap, c->rect.top};
        break;
    case TOOLposRight:
        out.side = TOOLTIPleft;
        out.point = qpoint{c->rect.left - TOOLTIPgap, c->rect.top};
        break;
    default:
        out.side = TOOLTIPbelow;
        out.point = qpoint{c->rect.left, c->rect.bottom + TOOLTIPgap};
        break;
    }
    return true;
}

bool TOOLTIPprepare(const TOOLTIPrequest& request, bool isToolbar)
{
    TOOLTIPstate& s = TOOLTIP();
    // Cleared before the checks, so a refused request cannot leave an earlier one ready for
    // TOOLTIPshow.
    s.wanted = false;
    if (isToolbar ? !s.onToolbars : !s.onFields)
        return false;
    s.lastRect = qrect{};
    s.request = request;
    s.wanted = request.hasTooltip && (!request.text.empty() || request.textNumber);
    return s.wanted;
}

qrect TOOLTIPplace(const TOOLTIPrequest& request, int32_t w, int32_t h, const qrect& free)
{
    int32_t x = request.point.x, y = request.point.y;
    qrect r;
    switch (request.side) {
    case TOOLTIPleft: r = qrect{x - w - 4, y, x, y + h + 3}; break;
    case TOOLTIPabove: r = qrect{x, y - h - 3, x + w + 4, y}; break;
    default: r = qrect{x, y, x + w + 4, y + h + 3}; break;
    }
    auto moveTo = [&](int32_t left, int32_t top) {
        int32_t dx = left - r.left, dy = top - r.top;
        r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    };
    // With free.right 800, w 100 and a left edge at 750, the tip moves to 695 and its right edge,
    // w + 4 further, lands on 799.
    if (r.left + w > free.right)
        moveTo(std::max(free.right - w - 5, free.left + 5), r.top);
    if (r.top + h + 3 > free.bottom)
        moveTo(r.left, std::max(free.bottom - h - 8, free.top + 5));
    return r;
}

bool TOOLTIPshow(const qrect& frameClient, const qrect& free)
{
    TOOLTIPstate& s = TOOLTIP();
    if (!s.wanted)
        return false;
    std::string text = TOOLTIPtext();
    if (text.empty())
        return false;
    int32_t w = TOOLmeasureText(text), h = s.lineHeight;
    int32_t clientWidth = frameClient.right - frameClient.left;
    s.lines = 1;
    // In a client area 900 wide, a 500 wide text exceeds 450 and wraps at 300; the tip keeps that
    // full third even if its lines are shorter.
    if (w > clientWidth / 2) {
        int32_t third = clientWidth / 3;
        s.lines = std::max(int(TOOLTIPwrap(text, third).size()), 1);
        w = third;
        h *= s.lines;
    }
    // Rectangle, line count and state are set before TOOLTIPwindowShow, which reads the first two.
    s.window = TOOLTIPplace(s.request, w, h, free);
    TOOLTIPcancelDelay();
    s.state = TOOLTIPshown;
    TOOLTIPwindowShow();
    return true;
}

void TOOLTIPhide(bool keepRect)
{
    TOOLTIPstate& s = TOOLTIP();
    // Closing marks the teardown, so a hide arriving while the window is destroyed does nothing.
    if (s.state == TOOLTIPclosing)
        return;
    TOOLTIPcancelDelay();
    // TOOLTIPtrack starts no new tip while the mouse stays in this rectangle; an empty one lifts
    // that.
    s.lastRect = keepRect ? s.request.rect : qrect{};
    if (s.state != TOOLTIPidle) {
        s.state = TOOLTIPclosing;
        TOOLTIPwindowClose();
        s.window = qrect{};
        s.state = TOOLTIPidle;
        s.hiddenOnce = true;
        // Set only when a shown tip closes, so a cancelled delay does not make the next tip appear
        // at once.
        s.hideTime = os::clockMs();
    } else if (s.tipWindow) {
        TOOLTIPwindowClose();  // it carried only the delay
    }
}

int TOOLTIPcancelOn(uint32_t message)
{
    constexpr uint32_t positionChanging = 70, ncLeftDown = 161, keyDown = 256, leftDown = 513, rightDown = 516;
    switch (message) {
    case positionChanging:
    case ncLeftDown:
    case keyDown:
    case leftDown:
    case rightDown:
        // A pending delay counts too, otherwise the tip would pop up after the key or press.
        if (TOOLTIP().state == TOOLTIPshown || TOOLTIP().delayPending)
            TOOLTIPhide(true);
        return 0;
    default: return 1;
    }
}

// Forgets the request only; a shown tip, its window and the kept rectangle are untouched.
void TOOLTIPreset()
{
    TOOLTIPstate& s = TOOLTIP();
    s.request = TOOLTIPrequest{};
}

void TOOLTIPstartUp()
{
    TOOLDOCKcreate();
    TOOLTIPreset();
    // The program's preference 1009: bit 0 tips on toolbars, bit 1 tips on fields.
    TOOLTIPstate& s = TOOLTIP();
    s.onToolbars = PREFS().flags1009[0];
    s.onFields = PREFS().flags1009[1];
}
