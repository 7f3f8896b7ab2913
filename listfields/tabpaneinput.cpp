// The tab pane's input: clicks on tabs and on the scroll buttons, the arrow keys and Ctrl+Tab,
// a queued click that names a tab, and the messages of the field framework. Every change of tab
// is announced by field event 43 first and happens only when it is accepted.
#include <algorithm>

#include "core/keys.h"
#include "core/ticks.h"
#include "fields/fieldevent.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "listfields/tabpane.h"
#include "os/display.h"
#include "platform/wndpaint.h"
#include "platform/wnd.h"
#include "windows/windesign.h"
#include "platform/wndcomponents.h"

namespace {

constexpr int32_t queuedClickWithValues = 112;  // a queued click that carries a number
constexpr uint32_t mFieldAdded = 1034, mChildChanged = 1040, mBackground = 1042, mParts = 1043,
                   mPageRect = 28683, mCurrentPageStyle = 1064;

// The scroll buttons' repeat: the next step time and the direction of the last step.
struct repeatState {
    // Tick count before which the timed call (message 0) does nothing; it is moved on after each
    // step.
    uint32_t next = 0;
    int direction = 0;  // -1 left, 1 right
};
// One state serves every pane in the program, created on first use; it belongs to no single pane,
// so a step in one overwrites what another left.
repeatState& repeating()
{
    static repeatState r;
    return r;
}

// The factor 60 / 2000 halves a time in milliseconds and turns it into sixtieths of a second: 500
// gives 15, which is added to TIMEticks().
uint32_t halfDoubleClick() { return uint32_t(os::doubleClickTime()) * 60u / 2000u; }

// All four edges count as inside, right and bottom too.
bool inside(const qrect& r, qpoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The next visible tab from the current one that is not disabled, stepping by direction; wrap
// goes round once. 0 when none.
int nextSelectable(fldtpane& p, int direction, bool wrap)
{
    const int count = p.visibleTabCount();
    int v = p.current;
    // At most count steps are taken, so the search ends even when every tab is disabled. With wrap
    // the last step can come back to the starting tab, so the caller has to compare the answer
    // with current. With 3 tabs and current 3, a step right makes v 4, which wraps to 1.
    for (int steps = 0; steps < count; ++steps) {
        v += direction;
        if (v < 1 || v > count) {
            if (!wrap)
                return 0;
            v = v < 1 ? count : 1;
        }
        qpanetab* t = p.findTab(v, true);
        if (t && !t->disabled())
            return v;
    }
    return 0;
}

}  // namespace

bool fldtpane::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || paged())
        return fldcontainer::keyEvent(win, message, key, flag);
    const uint8_t v = key.getVChar();
    const bool ctrlTab = v == VCHtab && key.isCtrl() && !key.isAlt() && !inDesign();
    // The arrows count only while the pane itself has the focus and its style allows it, so a
    // field on a page keeps its own arrow keys.
    const bool arrow = (v == VCHleft || v == VCHright) && FLDglobals().focus == this && (style & TPANEstripFocus);
    if (!ctrlTab && !arrow)
        return fldcontainer::keyEvent(win, message, key, flag);
    const int direction = (v == VCHleft || (ctrlTab && key.isShift())) ? -1 : 1;
    // Ctrl+Tab goes round past the last tab, while the arrows stop at either end.
    const int to = nextSelectable(*this, direction, ctrlTab);
    // The search counts visible tabs but selectTab takes absolute numbers: with the second of
    // three tabs hidden, visible 2 is absolute 3.
    if (to && to != current)
        selectTab(toAbsolute(to), nullptr);
    // The key is used up even when no other tab could be chosen.
    return true;
}

bool fldtpane::hotTracks() { return (style & TPANEthemed) && !inDesign() && !FLDisDisabled(this) && !paged(); }

void fldtpane::trackHotTab(os::Win win, qpoint point)
{
    if (!hotTracks())
        return;
    // Tab positions must be up to date before the point is looked up.
    layoutIfNeeded();
    int v = tabAtPoint(point);
    const qpanetab* t = findTab(v, true);
    // A disabled tab counts as no tab, so moving onto one also ends the highlight of the tab
    // before.
    if (!t || t->disabled())
        v = 0;
    // Moves within one tab stop here, which saves a redraw for each of them.
    if (v == hotTab)
        return;
    hotTab = int16_t(v);
    // The window holds the mouse while a tab is hot, so that the pointer leaving it is seen.
    if (v && !hotCaptured && !(state & TPANEcaptured)) {
        WNDsetCapture(win, 1);
        // This flag keeps the highlight's capture apart from that of a pressed scroll button
        // (TPANEcaptured), so each is given back by its own path.
        hotCaptured = true;
    } else if (!v && hotCaptured) {
        hotCaptured = false;
        WNDreleaseCapture(1);
    }
    redrawPane();
}

void fldtpane::clearHotTab()
{
    if (hotCaptured) {
        hotCaptured = false;
        WNDreleaseCapture(1);
    }
    if (hotTab) {
        hotTab = 0;
        redrawPane();
    }
}

bool fldtpane::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message != 0 && message != FLDmMouseMove && message != FLDmLeftDown && message != FLDmLeftUp)
        return fldcontainer::mouseEvent(win, message, key, point, flag);
    repeatState& rep = repeating();
    if (message == 0) {
        // Message 0 is the timed repeat: before the due time it is swallowed, afterwards it is
        // handled as a mouse move at the same point.
        if (TIMEticks() < rep.next)
            return true;
        message = FLDmMouseMove;
    }
    if (message == FLDmLeftUp)
        previousTab = 0;
    // In design the test is skipped, so tabs can be switched even when the pane takes no input.
    if (!inDesign() && !FLDacceptsInput(this))
        return fldcontainer::mouseEvent(win, message, key, point, flag);
    if (win != FLDgetHwnd(this) || !tabCount || paged())
        return fldcontainer::mouseEvent(win, message, key, point, flag);
    if (message == FLDmLeftUp) {
        // The flags have to be read before the next line clears them, as they decide whether there
        // is a capture to release.
        const bool held = state & (TPANEleftPressed | TPANErightPressed | TPANEcaptured);
        state &= uint8_t(~(TPANEleftPressed | TPANErightPressed | TPANEcaptured));
        if (held)
            WNDreleaseCapture(1);
        redrawPane();
        return true;
    }
    qrect left, right;
    // The scroll buttons are tested before the tabs, so a click on one cannot also choose a tab.
    if (scrollButtons(left, right) && (inside(left, point) || inside(right, point))) {
        const bool press = message == FLDmLeftDown;
        // Without a press being held, the pointer passing over a button scrolls nothing.
        if (!press && !(state & TPANEcaptured))
            return true;
        bool stepped = false;
        // A press steps at once; while it is held, steps go on only in the direction of the last
        // one. Scrolling left ends at firstShown 1, scrolling right once the last tab is no longer
        // cut off.
        if (inside(left, point) && firstShown > 1 && (press || rep.direction < 0)) {
            --firstShown;
            state |= TPANEleftPressed;
            rep.direction = -1;
            stepped = true;
        } else if (inside(right, point) && lastTabCutOff() && (press || rep.direction > 0)) {
            ++firstShown;
            state |= TPANErightPressed;
            rep.direction = 1;
            stepped = true;
        }
        if (press) {
            // The capture is taken even when there was nothing left to scroll, so that the release
            // is still seen here.
            WNDsetCapture(win, 1);
            state |= TPANEcaptured;
        }
        if (stepped) {
            rep.next = TIMEticks() + halfDoubleClick();
            updateScrollState();
            redrawPane();
        }
        return true;
    }
    // Off the buttons only the pressed look goes; TPANEcaptured stays until the release, so
    // returning to the button resumes the scrolling.
    state &= uint8_t(~(TPANEleftPressed | TPANErightPressed));
    if (message == FLDmMouseMove)
        trackHotTab(win, point);
    else
        clearHotTab();
    // In design the container gets the event as well; otherwise it ends here.
    if (message != FLDmLeftDown)
        return inDesign() ? fldcontainer::mouseEvent(win, message, key, point, flag) : true;
    layoutIfNeeded();
    const int v = tabAtPoint(point);
    qpanetab* t = findTab(v, true);
    // The current tab, a disabled one and the empty strip choose nothing; v and current are both
    // numbers among the visible tabs.
    if (v && v != current && t && !t->disabled()) {
        selectTab(toAbsolute(v), &point);
        return true;
    }
    return inDesign() ? fldcontainer::mouseEvent(win, message, key, point, flag) : true;
}

bool fldtpane::sendEventToOwner(fldevent& event, qevent*& result)
{
    // A queued click that names a tab (its absolute number) chooses it, as a click would; one
    // that names none lands on no tab and, like a click beside the tabs, reports nothing.
    if (!result && event.code == queuedClickWithValues && event.field() == this && !FLDisDisabled(this)) {
        // The number is already absolute, so unlike a click it does not go through toAbsolute;
        // result stays null.
        selectTab(int(event.value), nullptr);
        return true;
    }
    if (!result && event.code == FLDevQueuedClick && event.field() == this) {
        // The empty event fills result, so the owner's answer is settled without the container
        // being asked.
        EVTassignOwned(result, &EVTemptyEvent);
        return true;
    }
    return fldcontainer::sendEventToOwner(event, result);
}

// Cases that return have answered the message in full; those that break go on to the container at
// the end.
intptr_t fldtpane::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmPaint:
        if (win == FLDgetHwnd(this))
            layoutIfNeeded();
        break;
    case FLDmPositionChanged: {
        intptr_t answer = fldcontainer::eventProc(win, message, wp, lp, flag);
        if (FLDisField(this) && FLDgetHwnd(this) && singleRow()) {
            // A wider pane brings back tabs scrolled off on the left. The loop stops one too far,
            // when the last tab is cut off again, and the next test undoes that step, unless the
            // current tab would leave the strip. From 4 it may go down to 2, then up to 3.
            while (firstShown > 1 && !lastTabCutOff())
                --firstShown;
            if (lastTabCutOff() && firstShown < current)
                ++firstShown;
        }
        requestLayout();
        computeTabWidths();
        updatePageScrollRanges();
        return answer;
    }
    case FLDmSizeLimits: {
        fldcontainer::eventProc(win, message, wp, lp, flag);
        auto* limits = reinterpret_cast<WNDminMaxInfo*>(lp);
        if (!limits)
            return 0;
        // The pane is at least as large as its largest page asks, with room for the strip.
        int32_t width = 0, height = 0;
        for (const auto& t : tabs) {
            os::Win w = pageWindow(t.get());
            if (!w)
                continue;
            // Each page gets its own copy with a zero minimum, so what comes back is that page's
            // wish alone and not one left by the page before.
            WNDminMaxInfo page = *limits;
            page.minTrackSize = qpoint{0, 0};
            t->page->eventProc(w, message, wp, reinterpret_cast<intptr_t>(&page), flag);
            width = std::max(width, page.minTrackSize.x);
            height = std::max(height, page.minTrackSize.y);
        }
        // Pages asking 200 by 100 and 150 by 120 give 200 by 170, or 200 by 120 when paged.
        // Without any page width the minimum is 50. This replaces what the container had set.
        limits->minTrackSize.x = width ? width : 50;
        limits->minTrackSize.y = height + (paged() ? 0 : 50);
        return 0;
    }
    case FLDmEnabled:
    case FLDmDisabled: redrawPane(); break;
    case FLDmTextSpec: requestLayout(); break;
    case FLDmColours:
        if (paged())
            for (const auto& t : tabs)
                if (t->page && FLDisField(t->page)) {
                    // The pages of a paged pane take over its colours; with a tab strip they keep
                    // their own.
                    t->page->foreground = foreground;
                    t->page->background = background;
                    t->page->pattern = pattern;
                }
        break;
    case FLDmTooltip:
        // A tab with a tooltip gives its tip, 8 pixels below the tab; the strip gives no other.
        if (wp == FLDtipAsked && lp && win == FLDgetHwnd(this) && !paged()) {
            // The answer is ignored: with or without a tip the container is not asked.
            tabTip(*reinterpret_cast<FLDtipRequest*>(lp));
            return 0;
        }
        break;
    case mFieldAdded: return 0;
    case mChildChanged:
        updatePageScrollRanges();
        return 1;
    case mBackground:
        // Where the background objects of every page are.
        if (lp)
            *reinterpret_cast<BOBJarray**>(lp) = &objects;
        // The caller gets the address of the pane's own array, not a copy, so it is good only as
        // long as the pane lives.
        return 1;
    case mParts:
        switch (wp) {
        case 1: {
            qpanetab* t = findTabOfWindow(os::Win(lp));
            // A window that belongs to no page answers with the number of tabs.
            return t ? absoluteNumber(t) : tabCount;
        }
        case 3: updatePageScrollRanges(); return 1;
        case 4: return 1;
        // Checks an absolute number: one in range comes back unchanged, any other gives -1.
        case 5: return lp >= 1 && lp <= tabCount ? lp : -1;
        case 6:
            // The pointer is only compared until it is known to be one of the pane's objects.
            if (holdsObject(reinterpret_cast<fldbobj*>(lp)))
                setObjectShared(reinterpret_cast<fldbobj*>(lp), false, 0);
            else
                setFieldShared(reinterpret_cast<fldbasic*>(lp), false, 0);
            redrawPane();
            return 1;
        default: return 0;
        }
    case FLDmCommand:
        if (designMenuCommand(int(wp)))
            return 1;
        break;
    case mCurrentPageStyle: return 0;
    case mPageRect:
        layoutIfNeeded();
        if (lp) {
            qrect r;
            getPageRect(r);
            // With a tab strip the rectangle is grown by 2 on each side: 10, 30, 200, 150 becomes
            // 8, 28, 202, 152.
            if (!paged())
                r = qrect{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
            *reinterpret_cast<qrect*>(lp) = r;
        }
        return 1;
    case FLDmDesign:
        if (wp == WINdesignFieldLines)
            return lp && designMenuLines(*reinterpret_cast<WINfieldMenuLines*>(lp));
        if (wp == 14)
            return intptr_t((number & 0xFFFF) | (currentAbsolute() << 16));
        if (wp == 15) {
            // The upper bound is kept at 1 or more because std::clamp needs it not to be below the
            // lower one, which a pane without tabs would break.
            os::Win w = pageWindow(findTab(std::clamp(int(lp), 1, std::max<int>(tabCount, 1)), false));
            return intptr_t(w ? w : FLDgetHwnd(this));
        }
        if (wp == 17)
            return 1;
        break;
    default: break;
    }
    return fldcontainer::eventProc(win, message, wp, lp, flag);
}

bool fldtpane::tabTip(FLDtipRequest& request)
{
    layoutIfNeeded();
    const int v = tabAtPoint(qpoint{request.x, request.y});
    qpanetab* t = findTab(v, true);
    // Off the tabs, or on one without a tooltip, the request is left as it was.
    if (!t || t->tooltip.empty())
        return false;
    const qrect clip = tabRects(v).clip;
    // The text is worked out at each request, so it follows the current values; the tab's visible
    // part goes along as the area of the tip.
    request.give(t->tooltip.evaluate(255), clip.left, clip.top, clip.right, clip.bottom, clip.bottom + 8);
    return true;
}
