// guilib/wndproc: see wndproc.h.
#include "guilib/wndproc.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "guilib/charconv.h"
#include "guilib/gdi.h"
#include "guilib/themes.h"
#include "guilib/wndsmall.h"
#include "guilib/wndcreate.h"
#include "os/caret.h"
#include "os/drop.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "os/timer.h"
#include "os/update.h"
#include "os/window.h"

namespace klpw {

namespace {

// Message numbers the routing names.
enum : std::uint32_t {
    // Adding a number here is not enough to have it routed as a named message; it must also be
    // listed in namedMessage. From msgFirstPrivate upwards messages skip that test and go straight
    // to the object.
    msgNull = 0, msgCreate = 1, msgDestroy = 2, msgMove = 3, msgSize = 5, msgSetFocus = 7, msgKillFocus = 8,
    msgPaint = 15, msgEraseBkgnd = 20, msgShowWindow = 24, msgSetCursor = 32, msgGetMinMaxInfo = 36,
    msgDrawItem = 43, msgMeasureItem = 44, msgPosChanging = 70, msgPosChanged = 71, msgNcCalcSize = 131,
    msgNcHitTest = 132, msgNcPaint = 133, msgNcMouseMove = 160, msgNcLButtonDown = 161, msgNcLButtonDblClk = 163,
    msgKeyDown = 256, msgKeyUp = 257, msgCommand = 273, msgTimer = 275, msgHScroll = 276, msgVScroll = 277,
    msgMenuSelect = 287, msgMenuChar = 288, msgEnterIdle = 289, msgMouseMove = 512, msgLButtonDown = 513,
    msgLButtonUp = 514, msgLButtonDblClk = 515, msgRButtonDown = 516, msgRButtonUp = 517, msgRButtonDblClk = 518,
    msgMouseWheel = 522, msgDropFiles = 563, msgRoutedLikeButtons = 864, msgFirstPrivate = 1025,
};
constexpr int scrollEnd = 8;
constexpr std::uint32_t exTransparent = 0x20, exLeftScrollBar = 0x4000;
constexpr std::uint32_t scrollBarStyles = 0x00300000;  // the horizontal and the vertical bar
constexpr std::uint32_t receivesOnlyFlags = eWNDreceives;

// The record of a window still being created. Until WND_attachRecord stores it in the window,
// WND_recordOf answers with this one, so that the first messages already find their object.
WNDwindowRecord* creating = nullptr;
// The window that owns the caret, 0 for none. Destroying that window destroys the caret too.
GUIwindow caretWindow = 0;
// Holds the library's cursor type, not the shape number, so the value WNDsetCursor returns can be
// passed back to it later.
std::uintptr_t currentCursor = 0;
bool cursorLocked = false;
// True while the capturing window's own scroll bar is being used: the system capture is released,
// but layer().mouseCapture still names the window. The end of the scroll clears it.
bool scrollClick = false;
// While a transparent window repaints its siblings.
bool transparentRepaint = false;
// The window whose children WNDredrawChildren is redrawing; its object paints them all.
GUIwindow redrawRoot = 0;
// The question put to the redraw root's object before a window paints its client area or its
// frame; a nonzero answer allows it.
constexpr std::uint32_t msgMayPaint = 28674;
constexpr std::intptr_t mayPaintClient = 3, mayPaintFrame = 1;

// Whether the redraw root lets a window paint (always, without one).
bool rootAllows(std::uintptr_t wp, std::intptr_t which)
{
    if (!redrawRoot)
        return true;
    // A root that has lost its record or its object allows nothing, which also lets the paint case
    // use both without checking again.
    WNDwindowRecord* root = WND_recordOf(redrawRoot);
    return root && root->procClass && root->procClass->proc(redrawRoot, msgMayPaint, wp, which, 0) != 0;
}

WNDlayerState& layer() { return const_cast<WNDlayerState&>(WNDlayer()); }

std::intptr_t byDefault(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    return os::winDefProc(win, m, wp, lp);
}

std::intptr_t toObject(WNDwindowRecord& r, GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    // The object is called without a check, so r.procClass must not be null. WNDgenericProc tests
    // it before its switch.
    return r.procClass->proc(win, m, wp, lp, 0);
}

// The outermost of the layer's windows holding win.
GUIwindow outermostOf(GUIwindow win)
{
    // Stops below the first parent that has no record, so the answer is win itself when its direct
    // parent is foreign.
    for (GUIwindow p = os::winParent(win); p && WND_recordOf(p); p = os::winParent(p))
        win = p;
    return win;
}

// The messages the layer names, which reach the object with "receives messages" alone.
bool namedMessage(std::uint32_t m)
{
    switch (m) {
    case msgNull: case msgCreate: case msgDestroy: case msgMove: case msgSize: case msgPaint: case msgEraseBkgnd:
    case msgShowWindow: case msgSetCursor: case msgGetMinMaxInfo: case msgDrawItem: case msgMeasureItem:
    case msgPosChanging: case msgPosChanged: case msgNcCalcSize: case msgNcHitTest: case msgNcPaint:
    case msgNcMouseMove: case msgNcLButtonDown: case msgNcLButtonDblClk: case msgKeyDown: case msgKeyUp:
    case msgCommand: case msgTimer: case msgHScroll: case msgVScroll: case msgMenuSelect: case msgMenuChar:
    case msgEnterIdle: case msgMouseMove: case msgLButtonDown: case msgLButtonUp: case msgLButtonDblClk:
    case msgRButtonDown: case msgRButtonUp: case msgRButtonDblClk: case msgMouseWheel: case msgDropFiles:
    case msgRoutedLikeButtons:
        return true;
    default: return false;
    }
}

// Transparent siblings overlap in z-order: a transparent window's paint paints, from the bottom
// sibling to the top, itself and every transparent sibling that has something to update.
void repaintTransparentSiblings(WNDwindowRecord& r, GUIwindow win, std::uintptr_t wp, std::intptr_t lp)
{
    // Updating a sibling sends its paint message back through WNDgenericProc before the call
    // returns. The flag sends that paint the ordinary way, where it would otherwise start this
    // whole walk again.
    transparentRepaint = true;
    std::vector<GUIwindow> siblings;
    GUIwindow parent = os::winParent(win);
    for (GUIwindow c = parent ? os::winRelated(parent, os::rel::child) : win; c; c = os::winRelated(c, os::rel::next))
        siblings.push_back(c);
    // The system lists siblings from the top down, so the list is walked backwards. With A above
    // win above C the order is C, win, A, and each lies over what it covers. Collecting them first
    // keeps the walk apart from changes that painting makes.
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        GUIwindow c = *it;
        // The window whose paint message is being handled is painted by calling its object
        // directly, at its own place in the order, with the message's own parameters.
        if (c == win) {
            toObject(r, win, msgPaint, wp, lp);
            continue;
        }
        if (!(std::uint32_t(WNDgetWindowLong(c, eWNDlongFlags)) & eWNDtransparent))
            continue;
        os::Region update;
        // A sibling with nothing to update is skipped, which spares needless drawing.
        if (os::winUpdateRgn(c, update, false) == os::RegionNull)
            continue;
        os::winRedraw(c, nullptr, &update, os::redraw::updateNow | os::redraw::internalPaint);
    }
    transparentRepaint = false;
}

// Step 4: to the object when the record receives messages (and all of them for the rest).
std::intptr_t routed(WNDwindowRecord& r, GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    // All the needed bits must be set. A named message such as 15 needs eWNDreceives alone, while
    // an unnamed one such as 48 needs eWNDreceivesAll as well; otherwise the system's default
    // handles it.
    std::uint32_t needed = namedMessage(m) ? receivesOnlyFlags : receivesOnlyFlags | eWNDreceivesAll;
    if ((r.flags & needed) == needed)
        return toObject(r, win, m, wp, lp);
    return byDefault(win, m, wp, lp);
}

// A mouse capture held by a window that no longer shows is given up on the next mouse message.
bool droppedInvisibleCapture()
{
    // True means the capture was dropped and the caller should treat the message as used up. The
    // capture timer's msgNull comes through here too, so a hidden window loses the capture even
    // when the mouse lies still.
    GUIwindow holder = layer().mouseCapture;
    if (!holder || os::winIsVisible(holder))
        return false;
    WNDreleaseCapture(WNDcaptureMouse);
    return true;
}

std::uintptr_t buttonAndKeyBits()
{
    // The same bits that mouse messages carry in wParam: left button and control held together
    // give 1 + 8 = 9.
    std::uintptr_t bits = 0;
    if (WNDmouseLeftButtonDown())
        bits |= 1;
    if (WNDmouseRightButtonDown())
        bits |= 2;
    if (os::keyAsyncState(os::vk::shift) & 0x8000)
        bits |= 4;
    if (os::keyAsyncState(os::vk::control) & 0x8000)
        bits |= 8;
    return bits;
}

std::intptr_t keyMessage(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    // The window with the key capture stands in for the one that has the focus. If the target
    // cannot receive, the default handling still gets the original window.
    GUIwindow target = layer().keyCapture ? layer().keyCapture : win;
    WNDwindowRecord* r = WND_recordOf(target);
    if (!r || !r->procClass || !(r->flags & eWNDreceives))
        return byDefault(win, m, wp, lp);
    std::uint32_t offer = m == msgKeyDown ? eWNDmsgKeyDown : eWNDmsgKeyUp;
    // Ancestors that asked for their descendants' keys are offered the key first, from the nearest
    // outwards. The first to answer 0 uses it up, and the target does not see it. Foreign windows
    // in the chain are stepped over.
    for (GUIwindow a = os::winParent(target); a; a = os::winParent(a)) {
        WNDwindowRecord* ar = WND_recordOf(a);
        if (ar && ar->procClass && (ar->flags & eWNDdescendantKeys) && !toObject(*ar, a, offer, wp, lp))
            return 1;
    }
    return toObject(*r, target, m, wp, lp);
}

constexpr std::uint32_t exAcceptFiles = 0x10;
// The limit is given in bytes and a unit takes two, so half of it is the room for one extension
// with its closing zero.
constexpr std::int32_t extensionUnits = WNDdropExtensionBytes / 2;

}  // namespace

// Asks the object about a drop and then delivers it. The drop handle is finished on each path,
// including for a window without a record, because the system keeps its memory until then.
std::intptr_t WNDdispatchDropFiles(GUIwindow win, std::uintptr_t drop)
{
    WNDwindowRecord* rec = WND_recordOf(win);
    if (!rec) {
        os::dropFinish(std::uint32_t(drop));
        return 0;
    }
    WNDwindowRecord& r = *rec;
    os::Point at;
    std::vector<std::string> files;
    if (os::dropGet(std::uint32_t(drop), at, files)) {
        std::size_t n = files.size();
        // Both buffers have room for the longest entry of each file and start as zeros. The
        // entries are packed one after another, so a closing zero is made by stepping over a unit,
        // not by writing one.
        std::vector<std::uint16_t> names(n * WNDdropNameUnits, 0), extensions(n * extensionUnits, 0);
        std::size_t namePos = 0, extPos = 0;
        for (const std::string& file : files) {
            CHRconvFromBytes chars(reinterpret_cast<const unsigned char*>(file.data()), std::int32_t(file.size()));
            CHRconvToOs units(chars.dataPtr(), chars.len());
            // A longer name is cut to leave room for its zero unit. The same limit bounds the
            // extension search, so it sees only the part that was kept.
            std::int32_t u = units.len() < WNDdropNameUnits - 1 ? units.len() : WNDdropNameUnits - 1;
            for (std::int32_t i = 0; i < u; ++i)
                names[namePos++] = units.dataPtr()[i];
            ++namePos;  // its zero unit
            // The extension of the file's own name, not of its folder.
            std::int32_t start = 0, dot = -1;
            // Each slash starts a new name and forgets any dot before it. In "a.b/c.txt" the dot
            // at 3 units from the end is kept and gives "txt"; "a.b/readme" ends with no dot and
            // an empty extension.
            for (std::int32_t i = 0; i < u; ++i) {
                std::uint16_t c = units.dataPtr()[i];
                if (c == '/')
                    start = i + 1, dot = -1;
                else if (c == '.' && i >= start)
                    dot = i;
            }
            if (dot >= 0)
                for (std::int32_t i = dot + 1; i < u && i - dot <= extensionUnits - 1; ++i)
                    extensions[extPos++] = units.dataPtr()[i];
            // Stepped over even when there is no extension, so the nth entry of this list still
            // belongs to the nth name.
            ++extPos;
        }
        // The record points into the local vectors, so an object that wants the names after the
        // call has to copy them.
        WNDdropFilesRecord record{qpoint{at.x, at.y}, std::int32_t(n), names.data(), extensions.data()};
        // The object is first asked with 1 and gets the drop itself, with 2, only after a nonzero
        // answer. Both calls see the same record.
        if (toObject(r, win, msgDropFiles, 1, reinterpret_cast<std::intptr_t>(&record)))
            toObject(r, win, msgDropFiles, 2, reinterpret_cast<std::intptr_t>(&record));
    }
    os::dropFinish(std::uint32_t(drop));
    return 0;
}

void WNDdragAcceptFiles(GUIwindow win, bool on)
{
    std::uint32_t ex = os::winExStyle(win);
    // Index -20 is the extended style; the other bits are written back as they were.
    os::winSetLong32(win, -20, on ? ex | exAcceptFiles : ex & ~exAcceptFiles);
}

WNDwindowRecord* WND_recordOf(GUIwindow win)
{
    // The class name is checked before the window's long is read, because in a window of another
    // class that slot holds something else.
    if (!win || !os::winIsWindow(win) || os::className(win) != WNDchildClassName)
        return nullptr;
    auto* r = reinterpret_cast<WNDwindowRecord*>(os::winGetLong(win, 0));
    // An empty slot means the record is not attached yet, or is already gone at the end of
    // msgDestroy. In the second case the answer is null unless another window is being created.
    return r ? r : creating;
}

void WND_attachRecord(GUIwindow win, WNDwindowRecord* record)
{
    os::winSetLong(win, 0, reinterpret_cast<std::intptr_t>(record));
    // Once attached, the record is found through the window. Leaving creating set would hand it to
    // other windows whose slot is empty.
    if (creating == record)
        creating = nullptr;
}

void WND_setCreatingRecord(WNDwindowRecord* record) { creating = record; }

namespace {

// The proposed client rectangle loses the border, unless the border takes no non-client room.
std::intptr_t nonClientSize(WNDwindowRecord* r, GUIwindow win, std::uintptr_t wp, std::intptr_t lp)
{
    if (r && lp && !r->noNonClientBorder && r->border.kind) {
        // With a nonzero wp the message carries a structure whose first rectangle is the proposed
        // one; otherwise lp is that rectangle itself. It is shrunk in place, and the default
        // handling then takes the scroll bars from what remains. A border wider than the window
        // gives an empty rectangle, not a negative one.
        os::Rect* sys = wp ? &reinterpret_cast<os::NcCalc*>(lp)->rect[0] : reinterpret_cast<os::Rect*>(lp);
        qrect q{sys->left, sys->top, sys->right, sys->bottom};
        WNDdrawBorderStyle(win, &q, &r->border, false, r->procClass);
        *sys = os::Rect{q.left, q.top, std::max(q.right, q.left), std::max(q.bottom, q.top)};
    }
    return byDefault(win, msgNcCalcSize, wp, lp);
}

}  // namespace

// The window procedure of the layer's windows. Non-client sizes and timers with their own
// procedure are handled before the record is needed, windows without an object get the default,
// and private messages go straight to the object whatever its flags. The rest is sorted by
// message, mostly ending in routed.
std::intptr_t WNDgenericProc(GUIwindow win, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    WNDwindowRecord* r = WND_recordOf(win);
    if (m == msgNcCalcSize)
        return nonClientSize(r, win, wp, lp);
    if (m == os::msg::timer)
        if (WNDtimerProc tick = WND_timerProcOf(win, wp)) {
            tick(win, m, wp, std::uint32_t(lp));
            return 0;
        }
    if (!r || !r->procClass)
        return byDefault(win, m, wp, lp);
    if (m >= msgFirstPrivate)
        return toObject(*r, win, m, wp, lp);
    switch (m) {
    case msgNull:
    case msgLButtonUp:
    case msgRButtonDown:
    case msgRButtonUp:
    case msgRButtonDblClk:
        if (droppedInvisibleCapture())
            return 0;
        return routed(*r, win, m, wp, lp);
    case msgCreate:
    case msgShowWindow: return toObject(*r, win, m, wp, lp);
    case msgDestroy: {
        // The captures and the caret are let go first, so that the layer's state no longer names a
        // window that is about to vanish.
        WNDlayerState& l = layer();
        if (l.keyCapture == win)
            l.keyCapture = 0;
        if (l.mouseCapture == win)
            WNDreleaseCapture(WNDcaptureMouse);
        if (caretWindow == win)
            WNDdestroyCaret();
        std::intptr_t answer = 0;
        if (r->flags & eWNDreceives) {
            GUIwindow parent = os::winParent(win);
            WNDwindowRecord* pr = WND_recordOf(parent);
            // A component gives its id back and its parent lays out what is left.
            if (pr && r->componentId > WNDordinaryChild && (pr->flags & r->componentId)) {
                // The id is cleared before the layout, so that the parent lays out its other
                // components without this one and the id can be taken again.
                pr->flags &= ~r->componentId;
                WNDlayoutComponents(parent);
            }
            // Matches the count made when the window became transparent, which WNDsetWindowLong
            // also keeps.
            if (pr && (r->flags & eWNDtransparent))
                --pr->transparentChildren;
            answer = toObject(*r, win, m, wp, lp);
        } else {
            answer = byDefault(win, m, wp, lp);
        }
        // The skin is released while the record is still attached. The slot is then emptied before
        // the record is deleted, so that late messages find no dangling pointer. A record that
        // creating still names is not deleted here.
        WND_releaseSkin(win);
        os::winSetLong(win, 0, 0);
        if (r != creating)
            delete r;
        return answer;
    }
    case msgEraseBkgnd:
        if (!(r->flags & eWNDreceives))
            return byDefault(win, m, wp, lp);
        // Answering 1 tells the system the background is done. Nothing was drawn, so the parent's
        // pixels stay visible.
        if (r->flags & eWNDtransparent)
            return 1;
        return toObject(*r, win, m, wp, lp);
    case msgPosChanging:
        if (r->flags & eWNDreceives)
            toObject(*r, win, m, wp, lp);
        if (os::winExStyle(win) & exTransparent) {
            // What lay under the window is drawn again by its parent.
            GUIwindow parent = os::winParent(win);
            os::Rect under;
            // The message comes before the move, so this is still the old place, the one that will
            // be uncovered.
            if (parent && os::winRectInParent(win, under))
                os::winRedraw(parent, &under, nullptr,
                              os::redraw::invalidate | os::redraw::erase | os::redraw::allChildren | os::redraw::frame);
            os::winRedraw(win, nullptr, nullptr, os::redraw::invalidate | os::redraw::frame);
        }
        return 0;
    case msgMove:
    case msgSize:
        if (r->scrollBarsChanging)
            return byDefault(win, m, wp, lp);
        return routed(*r, win, m, wp, lp);
    case msgPosChanged:
        // The layer's own showing or hiding of a scroll bar is no move of the window's.
        if (r->scrollBarsChanging)
            return byDefault(win, m, wp, lp);
        // Done before the message is routed, so the object finds its components already in their
        // new places.
        WND_runPendingLayout(win);
        return routed(*r, win, m, wp, lp);
    case msgSetCursor:
        if (WND_sizingDrag())
            return byDefault(win, m, wp, lp);
        return routed(*r, win, m, wp, lp);
    case msgNcHitTest: {
        // Screen coordinates are signed 16-bit halves and can be negative on a monitor to the left
        // of the main one. The casts keep 0xFFFF as -1.
        if (GDIisVersion4() && WND_inGrowBox(win, qpoint{std::int16_t(lp & 0xFFFF), std::int16_t((lp >> 16) & 0xFFFF)}))
            return os::hit::bottomRight;
        std::intptr_t hit = byDefault(win, m, wp, lp);
        // The system's own bottom-right corner is turned into plain border, so that
        // hit::bottomRight from this procedure stands for the layer's grow box alone.
        return hit == os::hit::nowhere || hit == os::hit::bottomRight ? os::hit::border : hit;
    }
    case msgPaint:
        // A refused paint still goes to the default handling, which marks the area as valid.
        // Returning without that would bring the same paint message again and again.
        if (!rootAllows(wp, mayPaintClient))
            return byDefault(win, m, wp, lp);
        if (redrawRoot) {
            // The root's object paints its descendants, given the painting window.
            WNDwindowRecord* root = WND_recordOf(redrawRoot);
            return root->procClass->proc(win, m, wp, lp, 0);
        }
        if ((r->flags & eWNDtransparent) && (r->flags & eWNDreceives) && !transparentRepaint) {
            repaintTransparentSiblings(*r, win, wp, lp);
            return 0;
        }
        return routed(*r, win, m, wp, lp);
    case msgNcPaint: {
        if (!rootAllows(wp, mayPaintFrame))
            return 0;
        // The system draws its part, such as the scroll bars, before the layer's own border is
        // painted, so the border ends on top.
        std::intptr_t answer = byDefault(win, m, wp, lp);
        WNDpaintNonClient(win);
        return answer;
    }
    case msgNcMouseMove:
    case msgNcLButtonDown: {
        if (m == msgNcLButtonDown && GDIisVersion4() && wp == std::uintptr_t(os::hit::bottomRight)) {
            // The grow box sizes the foreign window that holds the layer's windows.
            if (GUIwindow holder = os::winParent(outermostOf(win)))
                os::msgSend(holder, m, wp, lp);
            return 0;
        }
        // The object may use up the press by answering 0. Only otherwise are the sizing borders
        // tried, and only while no window holds the mouse capture.
        if (m == msgNcLButtonDown && (r->flags & eWNDreceives) && toObject(*r, win, m, wp, lp) == 0)
            return 0;
        if (!layer().mouseCapture) {
            os::Point p{std::int16_t(lp & 0xFFFF), std::int16_t((lp >> 16) & 0xFFFF)};
            if (WNDtrackSizingBorder(win, m, p.x, p.y))
                return 0;
        }
        WND_clearBorderHover();
        return byDefault(win, m, wp, lp);
    }
    case msgNcLButtonDblClk: return byDefault(win, m, wp, lp);
    case msgKeyDown:
    case msgKeyUp: return keyMessage(win, m, wp, lp);
    case msgTimer:
        if (wp == WNDcaptureTimer) {
            // The timer tells the capturing window where the mouse is and which buttons are down,
            // even when the mouse does not move. It stays quiet while a scroll bar is in use,
            // since the bar is then following the mouse.
            if (!scrollClick) {
                os::Point p = os::winScreenToClient(win, os::cursorPos());
                os::msgSend(win, msgNull, buttonAndKeyBits(), os::makeLong(p.x, p.y));
            }
            return 0;
        }
        return routed(*r, win, m, wp, lp);
    case msgHScroll:
    case msgVScroll: {
        // The object gets the scroll code and the position apart: 0x00320005 arrives as code 5 and
        // position 50. The message reaches it without a test of the receive flags.
        std::intptr_t answer = toObject(*r, win, m, wp & 0xFFFF, std::intptr_t((wp >> 16) & 0xFFFF));
        // The scroll bar has finished with the mouse, so the system capture goes back to the
        // window, provided the layer still names it as the holder.
        if ((wp & 0xFFFF) == scrollEnd && scrollClick) {
            scrollClick = false;
            if (layer().mouseCapture == win)
                os::captureSet(win);
        }
        return answer;
    }
    case msgMouseMove:
    case msgLButtonDown:
    case msgLButtonDblClk:
        if (droppedInvisibleCapture())
            return 0;
        if (layer().mouseCapture == win && m != msgMouseMove) {
            // A press on the capturing window's own scroll bar is the bar's: the capture lets go
            // until the scroll ends.
            os::Point screen = os::winClientToScreen(win, os::Point{std::int16_t(lp & 0xFFFF), std::int16_t((lp >> 16) & 0xFFFF)});
            // While a window has the capture, presses on its scroll bar arrive as client messages.
            // The point is therefore tested again in screen coordinates, and the press is passed
            // on as a non-client one, which is what makes the system's bar respond.
            std::intptr_t hit = os::msgSend(win, msgNcHitTest, 0, os::makeLong(screen.x, screen.y));
            if (hit == os::hit::hScroll || hit == os::hit::vScroll) {
                os::captureRelease();
                scrollClick = true;
                return byDefault(win, m == msgLButtonDown ? msgNcLButtonDown : msgNcLButtonDblClk, std::uintptr_t(hit),
                                 os::makeLong(screen.x, screen.y));
            }
        }
        // A sizing border can lie over a window's client area, so moves and presses there are
        // offered to it as well. Double clicks are not, and neither is anything during a capture.
        if (!layer().mouseCapture && m != msgLButtonDblClk) {
            os::Point p = os::winClientToScreen(win, os::Point{std::int16_t(lp & 0xFFFF), std::int16_t((lp >> 16) & 0xFFFF)});
            if (WNDtrackSizingBorder(win, m, p.x, p.y))
                return 0;
        }
        if (m != msgLButtonDblClk)
            WND_clearBorderHover();
        return routed(*r, win, m, wp, lp);
    case msgDropFiles: return WNDdispatchDropFiles(win, wp);
    default: return routed(*r, win, m, wp, lp);
    }
}

void WNDredrawChildren(GUIwindow win, const qrgn* rgn)
{
    // The redraw updates at once, so the descendants' paints arrive inside winRedraw, while
    // redrawRoot is set. The former value is put back afterwards, which lets one such redraw run
    // inside another.
    GUIwindow was = std::exchange(redrawRoot, win);
    os::winRedraw(win, nullptr, rgn ? rgn->rgn : nullptr,
                  os::redraw::invalidate | os::redraw::erase | os::redraw::frame | os::redraw::allChildren |
                      os::redraw::updateNow);
    redrawRoot = was;
}

GUIwindow WND_redrawRoot() { return redrawRoot; }

WNDprocClass* WNDgetProcInst(GUIwindow win)
{
    WNDwindowRecord* r = WND_recordOf(win);
    return r ? r->procClass : nullptr;
}

void WNDsetProcInst(GUIwindow win, WNDprocClass* proc)
{
    if (WNDwindowRecord* r = WND_recordOf(win))
        r->procClass = proc;
}

std::intptr_t WNDsendMessage(GUIwindow win, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return os::msgSend(win, message, wParam, lParam);
}

// ---- capture ----

void WNDsetCapture(GUIwindow win, int kinds)
{
    WNDlayerState& l = layer();
    if (kinds & WNDcaptureMouse) {
        // The timer belongs to the window that held the capture, so it is stopped there before the
        // new window starts its own. Otherwise the old one would go on receiving mouse reports.
        if (l.mouseCapture)
            os::timerKill(l.mouseCapture, WNDcaptureTimer);
        os::captureSet(win);
        l.mouseCapture = win;
        os::timerSet(win, WNDcaptureTimer, 1);
    }
    if (kinds & WNDcaptureKeys)
        l.keyCapture = win;
}

GUIwindow WNDgetCapture(int kinds)
{
    // When both kinds are asked for, the mouse decides.
    return kinds & WNDcaptureMouse ? WNDlayer().mouseCapture : WNDlayer().keyCapture;
}

void WNDreleaseCapture(int kinds)
{
    WNDlayerState& l = layer();
    if (kinds & WNDcaptureMouse) {
        // The system capture, the timer and the layer's field go together, since
        // droppedInvisibleCapture and the timer both rely on that field. The key capture is
        // separate and exists only in the layer.
        os::captureRelease();
        if (l.mouseCapture)
            os::timerKill(l.mouseCapture, WNDcaptureTimer);
        l.mouseCapture = 0;
    }
    if (kinds & WNDcaptureKeys)
        l.keyCapture = 0;
}

bool WNDhasCapture(GUIwindow win, int kinds)
{
    // The test of win keeps a null window from matching an empty capture, which is 0 too. Asked
    // for both kinds, only the mouse is compared.
    if (kinds & WNDcaptureMouse)
        return win && WNDlayer().mouseCapture == win;
    if (kinds & WNDcaptureKeys)
        return win && WNDlayer().keyCapture == win;
    return false;
}

bool WNDmouseLeftButtonDown()
{
    // The asynchronous key state knows the physical buttons, so with swapped buttons the logical
    // left one is read from the right. Bit 15 says that it is down now.
    return os::keyAsyncState(os::inputButtonsSwapped() ? os::vk::rButton : os::vk::lButton) & 0x8000;
}

bool WNDmouseRightButtonDown()
{
    return os::keyAsyncState(os::inputButtonsSwapped() ? os::vk::lButton : os::vk::rButton) & 0x8000;
}

bool WNDmouseTrackLeftButton() { return WNDmouseLeftButtonDown(); }

// ---- caret ----

void WNDcreateCaret(GUIwindow win, std::int32_t width, std::int32_t height)
{
    // There is one caret at a time, so the former one goes first. The new one starts hidden until
    // WNDshowCaret.
    if (caretWindow)
        os::caretDestroy();
    os::caretCreate(win, width, height);
    caretWindow = win;
}

void WNDdestroyCaret(GUIwindow win)
{
    // A window can only take down its own caret; one that has since passed to another window
    // stays.
    if (win && win == caretWindow)
        WNDdestroyCaret();
}

void WNDdestroyCaret()
{
    os::caretDestroy();
    caretWindow = 0;
}

void WNDshowCaret() { os::caretShow(caretWindow); }

void WNDhideCaret()
{
    if (caretWindow)
        os::caretHide(caretWindow);
}

void WNDgetCaretPos(qpoint* p)
{
    os::Point at;
    // On failure the caller's point keeps its former value.
    if (p && os::caretGetPos(at))
        *p = qpoint{at.x, at.y};
}

void WNDsetCaretPos(const qpoint* p)
{
    if (p)
        os::caretSetPos(os::Point{p->x, p->y});
}

// ---- cursors ----

std::intptr_t WNDcursorShapeOfType(std::uintptr_t type)
{
    // Numbered cursors of the library's resources: group numbers as the display's shape numbers.
    constexpr std::intptr_t res = 0x20000;
    // The position in the table is the cursor type, so entries must not be moved: type 2 gives the
    // text beam and type 6 the vertical sizing arrow. A value above the last type is taken as a
    // shape number and passed through.
    static const std::intptr_t table[WNDcursorLastType + 1] = {
        os::cur::arrow,    os::cur::arrow,    os::cur::ibeam,       os::cur::wait,     res + 3,  os::cur::sizeAll,
        os::cur::sizeNS,   os::cur::sizeWE,   os::cur::sizeNWSE,    os::cur::sizeNESW, res + 4,  res + 9,
        res + 10,          res + 11,          res + 11,             res + 12,          res + 13, res + 8,
        os::cur::help,     res + 14,          res + 15,             os::cur::appStarting, os::cur::cross, res + 24,
        res + 25,          res + 26,          0,                    res + 27,
    };
    return type <= WNDcursorLastType ? table[type] : std::intptr_t(type);
}

std::uintptr_t WNDsetCursor(std::uintptr_t type)
{
    // A locked cursor, or the type that asks for no change, leaves everything as it is and answers
    // the current type.
    if (cursorLocked || type == WNDcursorNoChange)
        return currentCursor;
    os::cursorSetShape(WNDcursorShapeOfType(type));
    std::uintptr_t previous = currentCursor;
    currentCursor = type;
    return previous;
}

std::uintptr_t WNDgetCursor() { return currentCursor; }

void WND_setCursorLock(bool on) { cursorLocked = on; }

void WNDcheckCursor(GUIwindow win, int hit)
{
    if (cursorLocked)
        return;
    std::uintptr_t type = 0;
    if (hit == os::hit::client) {
        // The nearest window up the chain with a cursor of its own decides, so a child without one
        // takes its parent's. If none has one, type 0 gives the arrow, as it does over the other
        // frame parts.
        for (GUIwindow w = win; w; w = os::winParent(w)) {
            WNDwindowRecord* r = WND_recordOf(w);
            if (r && r->windowCursor) {
                type = r->windowCursor;
                break;
            }
        }
    } else if (hit == os::hit::bottomRight) {
        type = WNDcursorGrowBox;
    }
    WNDsetCursor(type);
}

std::uintptr_t WNDgetWindowCursor(GUIwindow win)
{
    WNDwindowRecord* r = WND_recordOf(win);
    return r ? r->windowCursor : 0;
}

void WNDsetWindowCursor(GUIwindow win, std::uintptr_t value)
{
    if (WNDwindowRecord* r = WND_recordOf(win))
        r->windowCursor = value;
}

// ---- window longs ----

std::int32_t WNDgetWindowLong(GUIwindow win, int index)
{
    WNDwindowRecord* r = WND_recordOf(win);
    // The style is asked from the system before the record is needed, so it can be read for a
    // window of any class.
    if (index == eWNDlongStyle)
        return std::int32_t(os::winStyle(win));
    if (!r)
        return 0;
    switch (index) {
    case eWNDlongNoBorder: return r->noNonClientBorder ? 1 : 0;
    case eWNDlongSkinAlign: return r->skinAlignment;
    case eWNDlongBackKind: return std::int32_t(r->backgroundKind);
    case eWNDlongSkinId: return std::int32_t(r->skinId);
    case eWNDlongComponent: return std::int32_t(r->componentId);
    // Bits 5 to 15, the component ids taken by children, are kept back; they are the layout's own
    // bookkeeping.
    case eWNDlongFlags: return std::int32_t(r->flags & (0xFFFF0000u | eWNDfloatEdges));
    default: return 0;  // -28 and -25 read 0
    }
}

std::int32_t WNDsetWindowLong(GUIwindow win, int index, std::int32_t value)
{
    if (index == eWNDlongStyle) {
        std::uint32_t before = os::winSetLong32(win, -16, std::uint32_t(value));
        // The exclusive or leaves the bits that changed, so setting the same scroll bar bits again
        // costs no new frame.
        if ((before ^ std::uint32_t(value)) & scrollBarStyles) {
            // A scroll bar shown or hidden: the frame is computed again, and the parent laid out
            // once the window has been placed.
            WNDwindowRecord* r = WND_recordOf(win);
            if (r && WND_recordOf(os::winParent(win))) {
                // Has to be set before winSetPos, because the position-changed message that runs
                // the pending layout arrives inside that call.
                r->layoutPending = true;
                r->layoutParent = os::winParent(win);
            }
            os::winSetPos(win, 0, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize | os::swp::noZOrder |
                                                  os::swp::noActivate | os::swp::frameChanged);
        }
        return std::int32_t(before);
    }
    WNDwindowRecord* r = WND_recordOf(win);
    if (!r)
        return 0;
    switch (index) {
    case eWNDlongNoBorder: {
        bool on = value != 0;
        if (on != r->noNonClientBorder) {
            // Stored before the frame is recomputed, since nonClientSize reads it during
            // winSetPos.
            r->noNonClientBorder = on;
            os::winSetPos(win, 0, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize | os::swp::noZOrder |
                                                  os::swp::frameChanged);
        }
        return 0;
    }
    case eWNDlongBackColour: {
        std::int32_t old = std::int32_t(r->backgroundColour);
        r->backgroundColour = std::uint32_t(value);
        return old;
    }
    case eWNDlongSkinAlign: r->skinAlignment = std::uint8_t(value); return 0;
    case eWNDlongBackKindQuiet:
    case eWNDlongBackKind: {
        std::int32_t old = std::int32_t(r->backgroundKind);
        r->backgroundKind = std::uint32_t(value);
        // Only the one index repaints, and only for a new value; the quiet one leaves the
        // repainting to the caller.
        if (index == eWNDlongBackKind && old != value)
            os::winInvalidateRect(win, nullptr, true);
        return old;
    }
    case eWNDlongFlags: {
        std::uint32_t v = std::uint32_t(value), before = r->flags;
        // The parent's count moves only when the bit really changes: setting it on an opaque
        // window adds 1, setting it again adds nothing. Destroying the window takes its share off.
        if ((v ^ before) & eWNDtransparent)
            if (WNDwindowRecord* pr = WND_recordOf(os::winParent(win)))
                pr->transparentChildren = std::int16_t(pr->transparentChildren + (v & eWNDtransparent ? 1 : -1));
        std::int32_t answer = 0;
        // Floating edges make sense only for a child outside the layout. A component keeps its old
        // bits and gets 0 as the answer instead of the former flags.
        if (r->componentId == WNDordinaryChild) {
            r->flags = (r->flags & ~std::uint32_t(eWNDfloatEdges)) | (v & eWNDfloatEdges);
            answer = std::int32_t(before);
        }
        // Bits outside WNDsettableFlags keep their value, so a caller cannot upset the ids the
        // layout has recorded.
        r->flags = (r->flags & ~WNDsettableFlags) | (v & WNDsettableFlags);
        // The system's extended style follows the record: both bits are cleared and then set again
        // from the flags just stored. msgPosChanging reads the transparent bit from there.
        std::uint32_t ex = os::winExStyle(win) & ~(exTransparent | exLeftScrollBar);
        if (r->flags & eWNDtransparent)
            ex |= exTransparent;
        if (r->flags & eWNDleftScrollBar)
            ex |= exLeftScrollBar;
        os::winSetLong32(win, -20, ex);
        if ((v ^ before) & eWNDwantsGrowBox)
            toObject(*r, win, eWNDmsgGrowBox, 2, 0);
        // Layout held back until now is done once, when the hold is lifted.
        if ((before & eWNDlayoutHeld) && !(r->flags & eWNDlayoutHeld))
            WNDlayoutComponents(win);
        return answer;
    }
    default: return 0;
    }
}

bool WNDgetWindowFromPt(GUIwindow& win, std::int16_t& hit, const qpoint* screen)
{
    if (!screen)
        return false;
    os::Point p{screen->x, screen->y};
    GUIwindow w = os::winFromPoint(p);
    // Foreign windows lying inside the layer's are climbed out of until one with a record is
    // found. If there is none, win and hit keep their values.
    while (w && !WND_recordOf(w))
        w = os::winParent(w);
    if (!w)
        return false;
    win = w;
    // The system's default is asked directly, so the answer lacks the grow box and border changes
    // that WNDgenericProc makes to a hit test.
    hit = std::int16_t(os::winDefProc(w, msgNcHitTest, 0, os::makeLong(p.x, p.y)));
    return true;
}

}  // namespace klpw
