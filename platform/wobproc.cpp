// The window object procedure: see wobproc.h.
#include "platform/wobproc.h"

#include "platform/wndcomponents.h"

#include <map>

#include "core/appevent.h"
#include "core/errnums.h"
#include "core/services.h"
#include "core/texts.h"
#include "os/display.h"
#include "os/input.h"
#include "platform/errnums.h"
#include "platform/frame.h"
#include "platform/framebar.h"
#include "platform/gdiscreen.h"
#include "platform/help.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/smallcaption.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"

namespace {

// Module flags: a move clips the cursor; the move and size commands until the position change; the
// size-move loop; the last system key or character that no field has taken yet.
struct State {
    // Tells releaseClip that the confinement in force was set by onMinMax, so a clip set elsewhere
    // is not lifted by it.
    bool cursorClipped = false;
    // The size command sets this too, so the cursor is confined in both cases; the end of the
    // size-move loop clears it.
    bool moving = false;
    bool sizing = false;
    bool inSizeMove = false;
    // Set by the restore command, which clears o->minimised before the size message arrives.
    // onSize needs this second witness to tell a return from minimised from a return from
    // maximised.
    os::Win restoringMinimised = 0;  // a restore of a minimised window is under way
    // A minimise, maximise or restore is under way: the window moves as part of it, which is not
    // a move of the user's (its size event tells what happened).
    int placing = 0;
    // The raw message is kept so that WOBsystemKeyOrHelp can replay it unchanged. There is one
    // slot: a later system key replaces an earlier one, and win is 0 when nothing waits.
    struct {
        os::Win win = 0;
        uint32_t message = 0;
        uintptr_t wp = 0;
        intptr_t lp = 0;
        qkey key;
    } pendingKey;
    // Filled at creation and erased on destruction, so a window that gets a reused handle does not
    // inherit an old menu.
    std::map<os::Win, std::vector<WOBmenuLine>> systemMenus;
};

State& st()
{
    static State s;
    return s;
}

const PLATservices& plat() { return PLATserviceTable(); }

os::Win frameWindow() { return APPshell().frame; }

// Extra word 0 holds an xwnd pointer only in windows of these classes, so WOBobjectOfWindow asks
// this before it reads the word.
bool isObjectClass(os::Win win)
{
    std::string name = os::className(win);
    return name == "QChild" || name == "J4Palette" || name == "J4Toolbar";
}

uint8_t modifiers()
{
    // Bit 0x8000 of a key state says that the key is down; the low toggle bit is masked away.
    return uint8_t(((os::keyState(os::vk::shift) & 0x8000) ? qkey::shiftBit : 0) |
                   ((os::keyState(os::vk::alt) & 0x8000) ? qkey::altBit : 0) |
                   ((os::keyState(os::vk::control) & 0x8000) ? qkey::ctrlBit : 0));
}

void releaseClip()
{
    if (st().cursorClipped) {
        os::cursorSetClip(nullptr);
        st().cursorClipped = false;
    }
}

// ---- the system menu

std::vector<WOBmenuLine> standardMenu()
{
    str255 close;
    RESloadString(422, close);
    return {{os::sc::restore, "Restore"},
            {os::sc::move, "Move"},
            {os::sc::size, "Size"},
            {os::sc::minimize, "Minimise"},
            {os::sc::maximize, "Maximise"},
            {0, ""},
            {os::sc::close, close.cstring(STRtagOs)}};
}

// The search ends at the first match because erasing invalidates the iterator. A command that is
// not in the menu leaves it as it was.
void removeLine(std::vector<WOBmenuLine>& menu, uint32_t command)
{
    for (auto it = menu.begin(); it != menu.end(); ++it)
        if (it->command == command) {
            menu.erase(it);
            return;
        }
}

void removeLastSeparator(std::vector<WOBmenuLine>& menu)
{
    for (auto it = menu.rbegin(); it != menu.rend(); ++it)
        if (it->command == 0) {
            // A reverse iterator's base() lies one element further on than the element it denotes,
            // so it is advanced first. With Close gone the separator is at index 5: it.base() is
            // index 6, std::next(it).base() is index 5.
            menu.erase(std::next(it).base());
            return;
        }
}

// Strikes out the lines that this kind of window does not have; what depends on its momentary
// state is left to WOBsystemMenuNow. It runs inside the creation of the system window, so o->kind
// and o->id must be set before that.
void shapeSystemMenu(xwnd* o, os::Win win)
{
    std::vector<WOBmenuLine> menu = standardMenu();
    auto style = uint32_t(os::winGetLong(win, os::wl::style));
    bool instanceWindow = o->id == XWNDinstanceWindowId;
    // The low four bits of kind are the frame type, the bits above are flags. A type 1 window with
    // caption and system menu keeps Move, Size, the separator and Close, and as an instance window
    // loses Move as well.
    if ((o->kind & 0xF) == 1 && (o->kind & XWNDcaption) && (o->kind & XWNDsysMenu)) {
        removeLine(menu, os::sc::restore);
        removeLine(menu, os::sc::minimize);
        removeLine(menu, os::sc::maximize);
        if (instanceWindow)
            removeLine(menu, os::sc::move);
    } else {
        if (!(o->kind & XWNDsysMenu)) {
            // Close goes together with the separator above it, which would otherwise end the menu.
            // What remains is Move, Size and Maximise.
            removeLine(menu, os::sc::close);
            removeLastSeparator(menu);
            removeLine(menu, os::sc::minimize);
            removeLine(menu, os::sc::restore);
        }
        if (instanceWindow) {
            if (!(o->kind & XWNDsizable))
                removeLine(menu, os::sc::move);
            // Size is judged by the real window style at creation, whereas Move above is judged by
            // the kind flag.
            if (!(style & os::ws::thickFrame))
                removeLine(menu, os::sc::size);
        }
    }
    st().systemMenus[win] = std::move(menu);
}

// ---- application events

void runEvent(qappevent* e)
{
    // Null means that there is nothing to report. Running an event can end in the window object
    // being freed, so a caller that needs the object afterwards asks XWNDisObject again.
    if (e)
        e->run();
}

qappevent* frameEvent(int32_t code, xwnd* o, uintptr_t hit, intptr_t lp)
{
    // Frame mouse messages and system commands carry screen coordinates; the event gets them
    // relative to the frame window's client area.
    os::Point p = os::winScreenToClient(frameWindow(), os::pointFromLong(lp));
    return new qappevent(uint16_t(hit), code, o, p.x, p.y, 0, modifiers());
}

qappevent* keyEvent(xwnd* o, const qkey& key)
{
    // The flags are packed above the code, from bit 8 on: code 0x41 with flags 1 gives 0x141. The
    // low three flag bits also travel separately as the modifiers.
    return new qappevent(APPEVkey, o, 0, 0, uint32_t(key.code) | key.flags << 8, uint8_t(key.flags & 7));
}

// ---- messages

void onCreate(os::Win win, intptr_t lp)
{
    // The creation parameter is the xwnd that createSystemWindow passed. The object must already
    // be registered, or the window stays without one and gets the default handling.
    auto* record = reinterpret_cast<const os::CreateRecord*>(lp);
    auto* o = record ? static_cast<xwnd*>(record->param) : nullptr;
    if (!XWNDisObject(o))
        return;
    // Until this word is set, messages of the creation find no object and get the default
    // handling.
    os::winSetLong(win, 0, reinterpret_cast<intptr_t>(o));
    XWNDattach(o, win);
    shapeSystemMenu(o, win);
}

// Both ways to destroy a window meet here. When XWNDdestroy started it, destroying is set and that
// caller goes on to free the object; otherwise the object is taken apart and deleted here.
void onDestroy(xwnd* o, os::Win win)
{
    // Cleared first, so that messages arriving during the teardown no longer find the object.
    os::winSetLong(win, 0, 0);
    st().systemMenus.erase(win);
    if (st().pendingKey.win == win)
        st().pendingKey = {};
    if (o->destroying) {
        o->destroyed = 1;
        return;
    }
    // The flag and the zeroed handle keep XWNDdestroy from destroying the system window a second
    // time.
    o->destroyed = 1;
    o->window = 0;
    // Destroyed from outside: the object goes with its window.
    XWNDdestroy(o);
    REGleave(o);
    delete o;
}

qappevent* onSize(xwnd* o, os::Win win, uintptr_t wp, intptr_t lp)
{
    const SHELLfields& f = plat().fields;
    // A wp of 1 is the size message of a minimised window; its client size must not reach the
    // fields. Otherwise lp holds the new client width in its low word and the height in its high
    // word.
    if (o->rootField && !o->minimised && wp != 1)
        if (os::Win root = SVCask(f.windowOf, os::Win(0), o->rootField))
            // Through the window layer: the fields follow the new size by their floating edges,
            // and the bars around them by the host's layout.
            WNDmoveWindow(WNDcomponentHostOf(root), 0, 0, os::loWord(uintptr_t(lp)), os::hiWord(uintptr_t(lp)), true);
    qappevent* e = nullptr;
    switch (o->lastSysCommand) {
    case os::sc::minimize:
        XWNDminimize(o, 0);
        e = new qappevent(APPEVwindowMinimised, o);
        break;
    case os::sc::maximize:
        XWNDrestore(o, 0, 0);
        e = new qappevent(APPEVwindowMaximised, o);
        break;
    case os::sc::restore: {
        // onSysCommand has already cleared o->minimised when the size comes from the restore
        // command, so the noted window decides as well.
        bool wasMinimised = o->minimised || st().restoringMinimised == win;
        st().restoringMinimised = 0;
        XWNDrestore(o, 0, 0);
        e = new qappevent(wasMinimised ? APPEVwindowRestored : APPEVwindowRestoredFromMaximised, o);
        break;
    }
    // A size without one of the three commands only leaves a mark, which onExitSizeMove turns into
    // an event.
    default: o->state |= XWNDsizePending; break;
    }
    if (o->lastSysCommand == os::sc::minimize || o->lastSysCommand == os::sc::maximize ||
        o->lastSysCommand == os::sc::restore)
        XWNDredrawFrameBar();
    // The command counts for one size message. It is cleared before the event runs, since the
    // event may size the window again or free the object.
    o->lastSysCommand = 0;
    if (e) {
        runEvent(e);
        XWNDraiseFloating();
    }
    return nullptr;
}

void onMinMax(xwnd* o, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    auto* mm = reinterpret_cast<os::MinMax*>(lp);
    if (!mm)
        return;
    os::Rect work = os::displayWorkArea();
    // For a window outside the frame, maximised means one pixel beyond the work area on each side:
    // a work area of 1920 by 1040 at 0,0 gives position -1,-1 and size 1922 by 1042.
    mm->maxPosition = os::Point{work.left - 1, work.top - 1};
    mm->maxSize = os::Point{work.width() + 2, work.height() + 2};
    if (frameWindow() && os::winParent(win) == frameWindow()) {
        // Inside the frame a maximised window's client area is the frame's free area; its
        // caption and edges lie beyond it, and the frame's menu bar carries its buttons.
        qrect free;
        GDIgetScreenRect(GDIscreenFreeArea, &free);
        // The free area includes its last column and row, and the size below is a plain
        // difference, hence the added 1: edges 0 and 799 become 0 and 800, a width of 800 before
        // the window's own edges are added.
        qrect outer = XWNDwindowRectFromClient(o->kind, qrect{free.left, free.top, free.right + 1, free.bottom + 1});
        mm->maxPosition = os::Point{outer.left, outer.top};
        mm->maxSize = os::Point{outer.right - outer.left, outer.bottom - outer.top};
    }
    // During a move or size command the cursor is held two pixels inside the frame's client area.
    // The clip is in screen coordinates, so both corners are converted; a client area of 1000 by
    // 700 gives the corners 2,2 and 998,698. releaseClip lifts it on button up or when the loop
    // ends.
    if (st().moving && frameWindow()) {
        os::Rect c;
        os::winClientRect(frameWindow(), c);
        os::Point tl = os::winClientToScreen(frameWindow(), os::Point{c.left + 2, c.top + 2});
        os::Point br = os::winClientToScreen(frameWindow(), os::Point{c.right - 2, c.bottom - 2});
        os::Rect clip{tl.x, tl.y, br.x, br.y};
        os::cursorSetClip(&clip);
        st().cursorClipped = true;
    }
    const SHELLfields& f = plat().fields;
    // The root field may set the limits itself. Without one the smallest size drops to 2 by 2,
    // below the system's own minimum.
    if (o->rootField && f.proc)
        f.proc(o->rootField, win, message, wp, lp);
    else
        mm->minTrack = os::Point{2, 2};
}

void onPosChanging(xwnd* o, intptr_t lp)
{
    auto* pos = reinterpret_cast<os::WinPos*>(lp);
    if (!pos)
        return;
    // A request to show the window is turned into one to hide it, so a window kept hidden stays so
    // whoever tries to show it.
    if (o->keptHidden && (pos->flags & os::swp::showWindow)) {
        pos->flags &= ~os::swp::showWindow;
        pos->flags |= os::swp::hideWindow;
    }
    if (o->minimised && WNDwindowBar::the().position() != WNDbarOff)
        WNDwindowBar::the().placeMinimised(o, *pos);
    int32_t w = 0, h = 0;
    // The proposal is corrected before the system applies it. With a minimum of 200 by 100, a
    // proposed 150 by 300 becomes 200 by 300, which is also noted as the normal size unless the
    // window is frozen or minimised. With noSize set, width and height carry no meaning and are
    // left alone.
    if (!(pos->flags & os::swp::noSize) && o->rootField &&
        SVCask(plat().fields.minimumSize, false, o->rootField, w, h)) {
        bool smaller = pos->width < w || pos->height < h;
        pos->width = std::max(pos->width, w);
        pos->height = std::max(pos->height, h);
        if (smaller && !o->sizeFrozen && !o->minimised) {
            o->normalWidth = pos->width;
            o->normalHeight = pos->height;
        }
    }
    XWNDapplyZOrderRule(o, *pos);
}

// The system menu at the cursor, for the top window; a chosen line becomes a system command.
intptr_t onRightButtonUp(xwnd* o, os::Win win, uintptr_t wp, intptr_t lp)
{
    if (APPswitchState().embedded)
        return 1;
    // A right click first acts as a left press on the frame, which gives the application the
    // chance to bring the window forward. That may also free the object, hence the test of both
    // liveness and top place that follows.
    if (XWNDtopWindow() != o)
        os::msgSend(win, os::msg::ncLButtonDown, wp, lp);
    if (!XWNDisObject(o) || XWNDtopWindow() != o)
        return 0;
    const auto& track = plat().frame.trackSystemMenu;
    if (!track)
        return 0;
    std::vector<WOBmenuLine> lines = WOBsystemMenuNow(win);
    uint32_t command = track(win, lines, os::cursorPos());
    // Zero means that nothing was chosen and is also the command of a separator, so it is ruled
    // out first. The loop runs over a local copy, so it does not matter if the command destroys
    // the window.
    for (const WOBmenuLine& line : lines)
        if (command && line.command == command && line.enabled)
            os::msgSend(win, os::msg::sysCommand, command, os::longFromPoint(os::cursorPos()));
    return 0;
}

intptr_t onSysCommand(xwnd* o, os::Win win, uintptr_t wp, intptr_t lp)
{
    // The system uses the low four bits of the command for itself: 0xF012, a move begun with the
    // mouse, becomes the plain move command 0xF010.
    uint32_t command = uint32_t(wp) & 0xFFF0;
    // Noted before the default handling, because the size message it causes arrives inside that
    // call and onSize reads the command there.
    o->lastSysCommand = uint16_t(command);
    const SHELLfields& f = plat().fields;
    // The menu key has to wait for an edit in place: if the field refuses to finish, the command
    // is dropped.
    if (command == os::sc::keyMenu && SVCask(f.inPlaceEditing, false) && !SVCask(f.finishEdit, true))
        return 0;
    qappevent* e = nullptr;
    switch (command) {
    case os::sc::size: st().moving = st().sizing = true; break;
    case os::sc::move: st().moving = true; break;
    case os::sc::restore: {
        bool wasMinimised = o->minimised || os::winIsIconic(win);
        if (wasMinimised)
            st().restoringMinimised = win;
        // Cleared before the default handling, so that the position and size messages it sends
        // treat the window as a normal one: the window bar no longer places it and the root field
        // gets the new size.
        o->minimised = 0;
        os::Placement p;
        int32_t reserved = SVCask(plat().frame.reservedTop, 0);
        // The normal position must not start above the reserved strip; the height is kept. With 30
        // reserved, a window from 10 to 210 moves to 30 to 230.
        if (reserved > 0 && os::winGetPlacement(win, p) && p.normal.top < reserved) {
            int32_t h = p.normal.height();
            p.normal.top = reserved;
            p.normal.bottom = reserved + h;
            os::winSetPlacement(win, p);
        }
        // A return from minimised raises no event here; onSize reports it once the window has its
        // size.
        if (!wasMinimised)
            e = frameEvent(APPEVwindowRestore, o, 0, lp);
        break;
    }
    case os::sc::maximize: e = frameEvent(APPEVwindowMaximise, o, 0, lp); break;
    case os::sc::contextHelp: WNDstartContextHelp(o->rootField); return 0;
    default: break;
    }
    runEvent(e);
    // The event may have closed the window, so both the object and the system window are checked
    // again.
    if (!XWNDisObject(o) || !os::winIsWindow(win))
        return 0;
    bool placing = command == os::sc::minimize || command == os::sc::maximize || command == os::sc::restore;
    // A counter instead of a flag, so that a command nested in the default handling does not end
    // the outer one. While it is above zero, move messages are not reported.
    st().placing += placing;
    intptr_t answer = os::winDefProc(win, os::msg::sysCommand, wp, lp);
    st().placing -= placing;
    return answer;
}

qappevent* onExitSizeMove(xwnd* o)
{
    st().inSizeMove = false;
    st().moving = st().sizing = false;
    releaseClip();
    // Both marks are copied and cleared before an event runs, since a handler may free the object.
    // Dragging the left or top edge sets both; the move is then reported first, and the size only
    // if the object still lives.
    bool move = o->state & XWNDmovePending, size = o->state & XWNDsizePending;
    o->state &= uint8_t(~(XWNDmovePending | XWNDsizePending));
    if (move) {
        runEvent(new qappevent(APPEVwindowMoved, o));
        if (size && XWNDisObject(o))
            runEvent(new qappevent(APPEVrestoredFromMaximised, o));
    } else if (size) {
        runEvent(new qappevent(APPEVrestoredFromMaximised, o));
    }
    return nullptr;
}

// The layer window that holds the key capture, when it belongs to another window object.
os::Win foreignCapture(xwnd* o)
{
    os::Win capture = WNDgetCapture(2);
    if (!capture)
        return 0;
    // The capture window lies somewhere inside a window object, so the parents are searched for
    // the nearest one. If that is o itself, or there is none, the key takes its normal way.
    for (os::Win w = capture; w; w = os::winParent(w))
        if (xwnd* other = WOBobjectOfWindow(w, false))
            return other == o ? 0 : capture;
    return 0;
}

intptr_t onKey(xwnd* o, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    // In context help keys raise no events; a typed space ends the mode, others are swallowed.
    if (WNDinContextHelp()) {
        if (message == os::msg::character && wp == ' ')
            WNDendContextHelp();
        return 0;
    }
    SVCtell(plat().frame.toolTip, message);
    if (os::Win capture = foreignCapture(o))
        return os::msgSend(capture, message, wp, lp);
    bool shift = os::keyState(os::vk::shift) & 0x8000, ctrl = os::keyState(os::vk::control) & 0x8000,
         alt = os::keyState(os::vk::alt) & 0x8000;
    qkey key;
    switch (message) {
    case os::msg::keyDown:
    case os::msg::sysKeyDown: {
        // Ctrl+F4 is posted, not sent, so this key message is finished before the window may go.
        if (wp == uintptr_t(os::vk::f4) && ctrl && !shift && !alt && (o->kind & XWNDsysMenu)) {
            os::msgPost(win, os::msg::close, 0, 0);
            return 0;
        }
        // A key without a virtual character code raises no event here. A system key among them
        // still needs the default handling, or the system's own Alt combinations would stop
        // working.
        uint8_t vchar = KEYvirtualToVChar(int(wp));
        if (!vchar)
            return message == os::msg::sysKeyDown ? os::winDefProc(win, message, wp, lp) : 0;
        key = qkey::qkeyVirtual(vchar, shift, alt, ctrl);
        break;
    }
    case os::msg::character:
    case os::msg::sysChar:
        // Enter restores a minimised window while the window bar is off.
        if (wp == '\r' && o->minimised && WNDwindowBar::the().position() == WNDbarOff) {
            os::msgPost(win, os::msg::sysCommand, os::sc::restore, 0);
            return 0;
        }
        key = qkey::fromCharMessage(uint32_t(wp), uint32_t(lp));
        break;
    case os::msg::keyUp:
        if (wp == uintptr_t(os::vk::apps)) {
            SVCtell(plat().fields.contextMenu);
            return 0;
        }
        return 0;
    // The release of Alt itself must reach the default handling, which activates the menu.
    case os::msg::sysKeyUp: return wp == uintptr_t(os::vk::alt) ? os::winDefProc(win, message, wp, lp) : 0;
    default: return 0;
    }
    // Stored before the event runs, because it is during the event that WOBsystemKeyOrHelp may be
    // asked for the key.
    if (message == os::msg::sysKeyDown || message == os::msg::sysChar)
        st().pendingKey = {win, message, wp, lp, key};
    runEvent(keyEvent(o, key));
    return 0;
}

// Palettes (kinds 4 and 6) have the small caption.
bool smallCaption(const xwnd* o) { return (o->kind & 0xF) == 4 || (o->kind & 0xF) == 6; }

intptr_t objectMessage(xwnd* o, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    using namespace os;
    switch (message) {
    case msg::destroy: onDestroy(o, win); return 0;
    case msg::move:
        if (o->rootField && !st().placing) {
            // Outside the size-move loop no exitSizeMove follows, so the move is reported at once.
            if (st().inSizeMove)
                o->state |= XWNDmovePending;
            else
                runEvent(new qappevent(APPEVwindowMoved, o));
        }
        return 0;
    case msg::size: onSize(o, win, wp, lp); return 0;
    case msg::ncActivate:
        // Posted, so that the list change is announced after the activation has been handled.
        os::msgPost(win, WOBmListChanged, 0, 0);
        if (o->rootField && plat().fields.proc)
            plat().fields.proc(o->rootField, win, message, wp, lp);
        return winDefProc(win, message, wp, lp);
    case msg::close: runEvent(new qappevent(APPEVwindowClose, o)); return 0;
    // Claims that the background is erased, which keeps the system from filling it before the
    // fields paint.
    case msg::eraseBkgnd: return 1;
    case msg::setCursor:
        if (WNDinContextHelp())
            return 1;
        if (WNDhelpFlags() & WNDhelpPassedOn) {
            os::cursorSetShape(18);
            return 1;
        }
        return FRMsetCursor(0, win, message, wp, lp);
    case msg::mouseActivate:
        // The hit code is the low word of lp and is read as signed, because some hit codes are
        // negative.
        if (int16_t(loWord(uintptr_t(lp))) == hit::bottomRight)
            return ma::activate;
        return winDefProc(win, message, wp, lp);
    case msg::getMinMaxInfo: onMinMax(o, win, message, wp, lp); return 0;
    case msg::queryDragIcon: return o->iconHandle;  // the icon shown while the window is dragged
    case msg::windowPosChanging:
        SVCtell(plat().frame.toolTip, message);  // a window that moves takes the tip with it
        onPosChanging(o, lp);
        return 0;
    case msg::windowPosChanged: {
        // The default handling comes first: it is what sends the move and size messages, so
        // without it neither would arrive. The bar is rebuilt from the state after them.
        intptr_t r = winDefProc(win, message, wp, lp);
        // A window shown or hidden enters or leaves the window bar.
        if (const auto* pos = reinterpret_cast<const os::WinPos*>(lp);
            pos && (pos->flags & (os::swp::showWindow | os::swp::hideWindow)))
            WNDwindowBar::the().rebuild(true);
        return r;
    }
    case msg::inputLangChange: SVCtell(plat().exec.notifyTasks, TASKnoteInputLanguage); return 0;
    case msg::ncMouseMove:
        SVCtell(plat().frame.toolTip, message);
        runEvent(frameEvent(APPEVmouseOverFrame, o, wp, lp));
        return 0;
    case msg::ncLButtonDown:
        if ((o->kind & 0xF) >= 4 && (o->kind & 0xF) <= 6 && int(wp) == hit::close)
            return winDefProc(win, message, wp, lp);
        // A small caption's close box opens its small system menu.
        if (smallCaption(o) && int(wp) == hit::sysMenu)
            return SCFnonClientMessage(win, message, wp, lp);
        runEvent(frameEvent(APPEVframeButtonDown, o, wp, lp));
        return 0;
    case msg::ncLButtonUp: runEvent(frameEvent(APPEVframeButtonUp, o, wp, lp)); return 0;
    case msg::ncLButtonDblClk: runEvent(frameEvent(APPEVframeDoubleClick, o, wp, lp)); return 0;
    case msg::ncRButtonUp: return onRightButtonUp(o, win, wp, lp);
    case msg::command:
        // The values of system commands start at sc::size, 0xF000, so masking with 0xF000
        // recognises them among other commands: sc::move, 0xF010, gives 0xF000.
        if (smallCaption(o) && (uint32_t(wp) & 0xF000) == sc::size)
            return SCFnonClientMessage(win, message, wp, lp);  // a command of the small menu
        if (qevent* e = FRMcommandEvent(loWord(wp), lp))
            e->run();
        return 0;
    case msg::sysCommand: return onSysCommand(o, win, wp, lp);
    case msg::lButtonUp: releaseClip(); return winDefProc(win, message, wp, lp);
    case msg::sizing: st().sizing = true; return winDefProc(win, message, wp, lp);
    case msg::enterSizeMove:
        st().inSizeMove = true;
        // onSize also leaves its mark outside a loop; a leftover would be reported at the end of
        // this one as the user's doing.
        o->state &= uint8_t(~(XWNDmovePending | XWNDsizePending));
        return 0;
    case msg::exitSizeMove: onExitSizeMove(o); return 0;
    case WOBmListChanged: SVCtell(plat().windows.listChanged); return 0;
    case msg::keyDown:
    case msg::keyUp:
    case msg::character:
    case msg::sysKeyDown:
    case msg::sysKeyUp:
    case msg::sysChar: return onKey(o, win, message, wp, lp);
    default: return winDefProc(win, message, wp, lp);
    }
}

bool isPrintJobWindow(os::Win win)
{
    const xwnd* o = WOBobjectOfWindow(win, false);
    return o && o->rootField && SVCask(plat().frame.printJobWindow, false, o->rootField);
}

}  // namespace

intptr_t WOBwindowProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    using namespace os;
    const SHELLframe& frame = plat().frame;
    // Making and destroying a window is no input: the print job's own working message opens while
    // the job runs, and a window destroyed then must still let its object go. Its frame is no
    // input either: a window made then without its frame size answered would have no caption.
    // Reading its title is none: a frame painted then draws the caption from it.
    const bool life = message == msg::ncCreate || message == msg::create || message == msg::destroy ||
                      message == msg::ncDestroy || message == msg::ncCalcSize;
    bool quiet = life || message == msg::paint || message == msg::eraseBkgnd || message == msg::ncPaint ||
                 message == msg::ncLButtonUp || message == msg::getText || message == msg::getTextLength;
    // While DDE is busy or a print job runs, all other messages are answered 0 without any
    // handling. The exemption for the job's own window applies to printing, not to DDE.
    if (!quiet && (SVCask(frame.ddeBusy, false) || (SVCask(frame.printJobRunning, false) && !isPrintJobWindow(win))))
        return 0;
    // The hook sees the message before the object does, creation included; an empty answer lets it
    // go on.
    if (frame.objectMessageHook)
        if (auto answer = frame.objectMessageHook(win, message, wp, lp))
            return *answer;
    // Creation is handled before the lookup, since extra word 0 is not filled until onCreate has
    // run.
    if (message == msg::create) {
        onCreate(win, lp);
        return winDefProc(win, message, wp, lp);
    }
    xwnd* o = WOBobjectOfWindow(win, false);
    if (!o)
        return winDefProc(win, message, wp, lp);
    return objectMessage(o, win, message, wp, lp);
}

void WOBscreenToClient(os::Win win, intptr_t& packed)
{
    os::Point p = os::winScreenToClient(win, os::pointFromLong(packed));
    packed = os::longFromPoint(p);
}

void WOBpackPoint(os::Point& out, intptr_t packed) { out = os::pointFromLong(packed); }

void* WOBobjectOf(os::Win win) { return WOBobjectOfWindow(win, true); }

xwnd* WOBobjectOfWindow(os::Win win, bool checked)
{
    // Each test makes the next one possible: the handle is valid, the class has the extra word,
    // and the registry knows the pointer found there before anything is read through it.
    if (!win || !os::winIsWindow(win) || !isObjectClass(win))
        return nullptr;
    auto* o = reinterpret_cast<xwnd*>(os::winGetLong(win, 0));
    if (!XWNDisObject(o))
        return nullptr;
    if (checked && os::winParent(win) != frameWindow())
        return nullptr;
    return o;
}

os::Win WOBtopChild(os::Win win)
{
    if (!win)
        return 0;
    os::Win top = os::winRelated(win, os::rel::child);
    if (!top)
        return 0;
    // createSystemWindow gives each window object its own address as control id, so these windows
    // have an id other than 0.
    if (os::winGetLong(top, os::wl::id) != 0)
        return top;
    os::Win below = os::winRelated(top, os::rel::next);
    return below && os::winIsIconic(below) ? below : 0;
}

bool WOBsystemKeyOrHelp(const qkey& key)
{
    auto& pending = st().pendingKey;
    // Code and flags must both match, so another key that no field took does not release the
    // waiting one.
    if (pending.win && pending.key.code == key.code && pending.key.flags == key.flags) {
        // Copied out and cleared before the replay, because the default handling may run a menu
        // loop in which new keys use the slot.
        auto p = pending;
        pending = {};
        if (!os::winIsWindow(p.win))
            return true;
        // A system character goes to the frame first (its menu bar's accelerators).
        if (p.message == os::msg::sysChar && p.wp != '-' && frameWindow())
            os::msgSend(frameWindow(), p.message, p.wp, p.lp);
        os::winDefProc(p.win, p.message, p.wp, p.lp);
        return true;
    }
    if (key.isVirtual() && key.code == 1 /* F1 */ && !key.isShift()) {
        // Help for the focused field is tried first; general help opens when there is none.
        if (!SVCask(plat().fields.focusHelp, false))
            SVCtell(plat().fields.generalHelp);
        return true;
    }
    return false;
}

std::vector<WOBmenuLine> WOBsystemMenu(os::Win win)
{
    // Looked up with find, so that asking for an unknown window does not add an empty entry.
    auto it = st().systemMenus.find(win);
    return it == st().systemMenus.end() ? std::vector<WOBmenuLine>{} : it->second;
}

std::vector<WOBmenuLine> WOBsystemMenuNow(os::Win win)
{
    std::vector<WOBmenuLine> lines = WOBsystemMenu(win);
    xwnd* o = WOBobjectOfWindow(win, false);
    if (!o)
        return lines;
    bool iconic = o->minimised || os::winIsIconic(win), zoomed = os::winIsZoomed(win);
    os::Placement p;
    os::Rect r;
    // If either query fails, Restore depends on the minimised and maximised states alone.
    bool placed = os::winGetPlacement(win, p) && os::winRectInParent(win, r);
    bool barShown = WNDwindowBar::the().position() != WNDbarOff;
    for (WOBmenuLine& line : lines) {
        switch (line.command) {
        // Restore can also be chosen when the window stands elsewhere than its normal position.
        case os::sc::restore: line.enabled = iconic || zoomed || (placed && p.normal != r); break;
        case os::sc::size: line.enabled = (o->kind & XWNDsizable) && !zoomed && !iconic; break;
        case os::sc::move:
            // Type 0 windows can be moved without the caption flag. A minimised window cannot
            // while the window bar is shown, since the bar decides its place.
            line.enabled = (o->kind & XWNDcaption || (o->kind & 0xF) == 0) && !zoomed && !(iconic && barShown);
            break;
        case os::sc::minimize: line.enabled = (o->kind & XWNDminBox) && !iconic; break;
        case os::sc::maximize: line.enabled = (o->kind & XWNDmaxBox) && !zoomed; break;
        case os::sc::close: line.enabled = (o->kind & XWNDsysMenu) != 0; break;
        default: break;
        }
    }
    return lines;
}

void WOBreset() { st() = State{}; }
