// Toolbars of the frame as windows: see toolscreen.h.
//
// The windows keep no state of their own beyond the toolbar they show: an area window reads its
// field from the docking manager by its position, a floating frame the toolbar whose address it
// carries in its extra bytes. One drag at a time, program-wide: the window that took the press holds
// the capture until the release.
#include "menus/toolscreen.h"

#include <algorithm>
#include <climits>
#include <map>

#include "fields/tree.h"
#include "core/ticks.h"
#include "menus/popup.h"
#include "menus/services.h"
#include "menus/tooldock.h"
#include "menus/toolinst.h"
#include "menus/tooltip.h"
#include "menus/toolwindow.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "os/update.h"
#include "library/icons.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/shell.h"
#include "platform/wndcursor.h"

namespace {

// Colour-table entries: the face, its light and dark edges, the texts, and the caption.
constexpr uint32_t faceColour = GDIcolourNumber(os::sys::btnFace), lightColour = GDIcolourNumber(os::sys::btnHighlight),
                   shadowColour = GDIcolourNumber(os::sys::btnShadow), textColour = GDIcolourNumber(os::sys::btnText),
                   greyColour = GDIcolourNumber(os::sys::grayText),
                   captionColour = GDIcolourNumber(os::sys::activeCaption),
                   captionTextColour = GDIcolourNumber(os::sys::captionText);
// The private message that makes the windows follow the docking state.
constexpr uint32_t syncMessage = os::msg::user + 0x41;
constexpr const char* syncClass = "ZvDockSync";

// What exists on screen, as TOOLSCREENsync last left it: one window per docking area by position 0
// to 3, and one frame per floating toolbar, keyed by the toolbar's address. A key may outlive its
// toolbar until the next sync, so it must be compared before it is dereferenced. While pending is
// set a sync message is already on its way.
struct screenState {
    os::Win sync = 0;
    bool pending = false;
    os::Win areas[4] = {};
    std::map<const toolwindow*, os::Win> floating;
};

screenState& state()
{
    static screenState s;
    return s;
}

// The drag in progress: a move (grip or caption) or a resize (size grip).
struct dragState {
    // A null toolbar means that no drag is in progress. The pointer can go stale during a drag, so
    // endDrag and trackDrag ask TOOLisLiveWindow before they use it. Once moved is set it stays
    // set until the drag ends, even if the pointer returns to where it was pressed.
    toolwindow* toolbar = nullptr;
    os::Win window = 0;
    bool resizing = false;
    bool moved = false;
    os::Point pressScreen{};
    qrect startFrame;  // a floating toolbar's frame rectangle at the press
};

dragState& drag()
{
    static dragState d;
    return d;
}

qpoint frameClientPoint(os::Point screen)
{
    // Without a frame window the screen point comes back unchanged.
    os::Win f = APPframeWindow();
    os::Point c = f ? os::winScreenToClient(f, screen) : screen;
    return qpoint{c.x, c.y};
}

// The two halves are read as signed 16-bit numbers, because while the mouse is captured the
// pointer may be left of or above the window: a low word of 0xFFFB is x = -5, not 65531.
os::Point pointOf(intptr_t lp) { return os::Point{int16_t(lp & 0xFFFF), int16_t((lp >> 16) & 0xFFFF)}; }

// A qrect includes its right and bottom edges, whereas an os::Rect ends before them. A qrect from
// 0 to 9 is 10 pixels wide and becomes an os::Rect from 0 to 10; the conversions in this code add
// or take off that 1.
bool inside(const qrect& r, qpoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

int32_t captionHeight() { return os::sysMetric(os::sm::cySmCaption); }

void raisedEdge(os::Dc& dc, const os::Rect& r, bool sunken)
{
    // Bottom and right are drawn last, so they own the two corner pixels they share with the left
    // and top edges. Sunken is the same edge with the two colours exchanged.
    GDIfillColour(dc, os::Rect{r.left, r.top, r.right, r.top + 1}, sunken ? shadowColour : lightColour);
    GDIfillColour(dc, os::Rect{r.left, r.top, r.left + 1, r.bottom}, sunken ? shadowColour : lightColour);
    GDIfillColour(dc, os::Rect{r.left, r.bottom - 1, r.right, r.bottom}, sunken ? lightColour : shadowColour);
    GDIfillColour(dc, os::Rect{r.right - 1, r.top, r.right, r.bottom}, sunken ? lightColour : shadowColour);
}

void paintControls(os::Dc& dc, toolwindow& t, int32_t x0, int32_t y0);

// The place of an icon that has no picture: a control that shows no label shows the first letter
// of its name there, so that neighbouring controls stay apart and can be told apart.
void drawIconStandIn(os::Dc& dc, const os::Rect& r, const std::string& name)
{
    if (name.empty())
        return;
    const std::string letter(1, name[0]);
    const int32_t x = (r.left + r.right - TOOLmeasureText(letter)) / 2;
    const int32_t y = (r.top + r.bottom - GDIfontHeight(&GDImenuFont)) / 2;
    GDIdrawText(&dc, x, y, letter.data(), 1, 0);
}

// The window of a docking area: it draws the area's toolbars and hands the mouse to them; a press
// between them beeps, a right click opens the area's context menu.
struct tooldockcontainer {
    static void paint(os::Win w, os::Dc& dc);
    static void mouse(os::Win w, uint32_t message, qpoint p);
    static void contextMenu(os::Point screen);
    static intptr_t eventProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp);
};

// The frame of a floating toolbar: its caption (which drags it, its close box), the toolbar under
// it, and the size grip at its bottom-right corner.
struct toolfloatframe {
    static void paint(os::Win w, os::Dc& dc);
    static void mouse(os::Win w, uint32_t message, os::Point p);
    static intptr_t eventProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp);
};

// ---- the toolbar under a point of a field's window

toolwindow* toolbarAt(toolbarfld& field, qpoint p)
{
    // The first match in the field's order wins. Hidden toolbars stay in the shown list with their
    // old rectangle, so the flag has to be tested before the point.
    for (toolwindow* t : field.shown)
        if (!(t->flags & TOOLWINhidden) && inside(t->rect, p))
            return t;
    return nullptr;
}

bool onGrip(const toolwindow& t, qpoint local)
{
    // A floating toolbar is moved by its caption and has no grip, even if its flag is set. Docked,
    // the grip is the first TOOLgripLength pixels: at the top of a vertical toolbar, at the left
    // of a horizontal one.
    if (!(t.flags & TOOLWINgrip) || t.isFloating())
        return false;
    return t.TOOLWINisVertical() ? local.y < TOOLgripLength : local.x < TOOLgripLength;
}

void invalidate(os::Win w)
{
    // The handle is tested because the window may have been destroyed in the meantime. No erase is
    // asked for, since the paint methods fill the whole client area themselves.
    if (w && os::winIsWindow(w))
        os::winInvalidateRect(w, nullptr, false);
}

// ---- the outline of where a dragged toolbar goes: four thin windows around the rectangle

constexpr const char* outlineClass = "ZvDragOutline";
constexpr int32_t outlineWidth = 2;

os::Win& outlineSide(int i)
{
    static os::Win sides[4] = {};
    return sides[i];
}

intptr_t outlineProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    switch (id) {
    case os::msg::paint: {
        os::PaintInfo info;
        if (os::Dc* dc = os::paintBegin(win, info)) {
            os::Rect c;
            os::winClientRect(win, c);
            GDIfillColour(*dc, c, GDIcolourNumber(os::sys::darkShadow3d));
            os::paintEnd(win, info);
        }
        return 0;
    }
    case os::msg::eraseBkgnd: return 1;
    case os::msg::mouseActivate: return os::ma::noActivate;
    default: return os::winDefProc(win, id, wp, lp);
    }
}

void hideOutline()
{
    // The handles are set to 0 after the windows are destroyed, so this may be called at any time,
    // also with no outline up, and showOutline makes new windows when needed.
    for (int i = 0; i < 4; ++i) {
        os::Win& w = outlineSide(i);
        if (w && os::winIsWindow(w))
            os::winDestroy(w);
        w = 0;
    }
}

void registerClass(const char* name, os::WinProc proc, uint32_t style);

// The outline around a rectangle of the frame's client area (inclusive).
void showOutline(const qrect& r)
{
    os::Win frame = APPframeWindow();
    if (!frame || r.right <= r.left || r.bottom <= r.top)
        return hideOutline();
    // The sides are popup windows, placed in screen coordinates, so the frame's client point is
    // converted first. The 1 is added because r is inclusive: 10 to 109 gives a width of 100, and
    // the right side then covers the last two of those pixels.
    const os::Point tl = os::winClientToScreen(frame, os::Point{r.left, r.top});
    const int32_t w = r.right - r.left + 1, h = r.bottom - r.top + 1, t = outlineWidth;
    const os::Rect sides[4] = {{tl.x, tl.y, tl.x + w, tl.y + t},
                               {tl.x, tl.y + h - t, tl.x + w, tl.y + h},
                               {tl.x, tl.y, tl.x + t, tl.y + h},
                               {tl.x + w - t, tl.y, tl.x + w, tl.y + h}};
    registerClass(outlineClass, outlineProc, 0);
    for (int i = 0; i < 4; ++i) {
        // The four windows are kept and only moved while the drag goes on; they are made at the
        // first outline or when a handle has gone stale.
        os::Win& side = outlineSide(i);
        if (!side || !os::winIsWindow(side)) {
            os::CreateInfo ci;
            ci.className = outlineClass;
            ci.style = os::ws::popup;
            ci.exStyle = os::wsx::topmost | os::wsx::toolWindow;
            ci.width = 1, ci.height = 1;
            ci.parent = frame;
            side = os::winCreate(ci);
        }
        if (!side)
            continue;
        os::winMove(side, sides[i].left, sides[i].top, sides[i].width(), sides[i].height(), true);
        // Shown without activation, so that the active window does not change in the middle of a
        // drag.
        if (!os::winIsVisible(side))
            os::winShow(side, os::show::showNA);
    }
}

// ---- drags

void startDrag(toolwindow& t, os::Win w, bool resizing, os::Point pressScreen)
{
    // The whole state is filled in before the capture is set, so a message that arrives through
    // the capture change already finds the new drag. The reset also clears moved from any earlier
    // one.
    dragState& d = drag();
    d = dragState{};
    d.toolbar = &t;
    d.window = w;
    d.resizing = resizing;
    d.pressScreen = pressScreen;
    d.startFrame = t.floatingRect;
    os::captureSet(w);
    TOOLTIPhide(false);
}

// A move or resize ends at a screen point; answers whether a drag was in progress.
bool endDrag(bool apply, os::Point now = os::cursorPos())
{
    // The state is copied and cleared before anything else, because releasing the capture sends
    // captureChanged to the window, whose handler calls endDrag(false) while drag().window is
    // still that window. With the state cleared that handler does nothing, and the drag ends once.
    dragState d = drag();
    drag() = dragState{};
    if (!d.toolbar)
        return false;
    hideOutline();
    os::captureRelease();
    // A press and release within the threshold changes nothing, and neither does a toolbar that
    // went away during the drag. The answer is still true, since the release belonged to the drag
    // and must not reach a control.
    if (!apply || !d.moved || !TOOLisLiveWindow(d.toolbar))
        return true;
    if (d.resizing) {
        qrect shape;
        os::Win w = TOOLSCREENfloatWindow(*d.toolbar);
        os::Point c = w ? os::winScreenToClient(w, now) : now;
        // The offsets 1 and caption height + 2 turn a point of the frame's window into the
        // toolbar's own coordinates, the reverse of where paint puts the toolbar. With a caption
        // of 20 the client point (101, 72) becomes (100, 50).
        bool vertical = TOOLFLOATchooseShape(*d.toolbar, qpoint{c.x - 1, c.y - captionHeight() - 2}, shape, false);
        TOOLFLOATapply(*d.toolbar, shape, vertical);
    } else {
        TOOLMOVEdrop(*d.toolbar, frameClientPoint(d.pressScreen), frameClientPoint(now));
    }
    // The calls above change only the docking state; the windows follow when the posted sync runs.
    TOOLSCREENchanged();
    return true;
}

// The pointer moved to a screen point; answers whether a drag is in progress.
bool trackDrag(os::Point now)
{
    dragState& d = drag();
    if (!d.toolbar)
        return false;
    // Either axis alone is enough to pass the threshold, and nothing ever resets the flag here.
    if (std::abs(now.x - d.pressScreen.x) > TOOLdragThreshold || std::abs(now.y - d.pressScreen.y) > TOOLdragThreshold)
        d.moved = true;
    // Answers true although nothing is drawn yet, so that the controls under the pointer do not
    // react to the small moves at the start of a drag.
    if (!d.moved || !TOOLisLiveWindow(d.toolbar))
        return true;
    if (!d.resizing) {
        // TOOLMOVEdrop works out its place with the same function and the same two points, so what
        // the outline shows is where a release would aim.
        showOutline(TOOLMOVEtarget(*d.toolbar, frameClientPoint(d.pressScreen), frameClientPoint(now)).outline);
        return true;
    }
    // The shape the size grip would give, at the frame's place.
    os::Win w = TOOLSCREENfloatWindow(*d.toolbar);
    const os::Point c = w ? os::winScreenToClient(w, now) : now;
    qrect shape;
    TOOLFLOATchooseShape(*d.toolbar, qpoint{c.x - 1, c.y - captionHeight() - 2}, shape, false);
    // The shape gets two extra rows below before it becomes a frame, as in TOOLFLOATapply, and the
    // top-left corner stays where the frame is now. The height can still differ a little after the
    // release, because TOOLFLOATapply takes it from the rows the controls really fill.
    const qrect frame = TOOLFLOATtoolbarToFrame(qrect{0, 0, shape.right, shape.bottom + 2}, captionHeight());
    const qrect& f = d.toolbar->floatingRect;
    showOutline(qrect{f.left, f.top, f.left + frame.right - frame.left, f.top + frame.bottom - frame.top});
    return true;
}

// ---- the mouse on a toolbar (local: the toolbar's own coordinates)

void toolbarMouse(toolwindow& t, os::Win w, uint32_t message, qpoint local, qpoint origin)
{
    // Messages reach this point only after TOOLMOVEtrack has had its chance to claim them for a
    // drag.
    switch (message) {
    case os::msg::lButtonDown:
        TOOLTIPcancelOn(message);
        t.mouseDown(local, false);
        // The capture is taken only when the press left the toolbar capturing, so that the release
        // is received even if it happens outside the window.
        if (t.capturing)
            os::captureSet(w);
        break;
    case os::msg::lButtonDblClk: t.mouseDown(local, true); break;
    case os::msg::mouseMove:
        t.mouseMove(local);
        if (!t.capturing)
            TOOLTIPtrackToolbar(t, local, origin, w);
        break;
    case os::msg::lButtonUp:
        // The capture is given up before mouseUp, so whatever the control does on its release does
        // not run with the mouse still captured by this window.
        os::captureRelease();
        t.mouseUp(local);
        break;
    default: break;
    }
    // A control's action may have closed the window by now; invalidate tests the handle before
    // using it.
    invalidate(w);
}

// The toolbar that holds the capture for its control, in an area's window.
toolwindow* capturingIn(toolbarfld& field)
{
    for (toolwindow* t : field.shown)
        if (t->capturing)
            return t;
    return nullptr;
}

// ---- the area windows

void tooldockcontainer::paint(os::Win w, os::Dc& dc)
{
    // The field is looked up from the window handle at each paint. If none is found the face is
    // filled all the same, so no old pixels remain.
    toolbarfld* field = TOOLDOCKareaOfWindow(w);
    const int i = field ? field->position : -1;
    os::Rect c;
    os::winClientRect(w, c);
    GDIfillColour(dc, c, faceColour);
    if (!field)
        return;
    // The edge towards the frame's other windows.
    if (i == TOOLposTop)
        GDIfillColour(dc, os::Rect{c.left, c.bottom - 2, c.right, c.bottom - 1}, shadowColour),
            GDIfillColour(dc, os::Rect{c.left, c.bottom - 1, c.right, c.bottom}, lightColour);
    for (toolwindow* t : field->shown)
        if (!(t->flags & TOOLWINhidden))
            TOOLpaintToolbar(dc, *t, t->rect.left, t->rect.top);
}

void tooldockcontainer::mouse(os::Win w, uint32_t message, qpoint p)
{
    toolbarfld* field = TOOLDOCKareaOfWindow(w);
    if (!field)
        return;
    const os::Point screen = os::winClientToScreen(w, os::Point{p.x, p.y});
    // An ongoing drag gets moves and releases first; otherwise a toolbar dragged across others
    // would light up their controls and move their tooltips.
    if (TOOLMOVEtrack(message, screen))
        return;
    // A toolbar whose control was pressed keeps the mouse wherever the pointer goes, even over a
    // neighbour, until its release. Only without one does the position decide.
    toolwindow* t = capturingIn(*field);
    if (!t)
        t = toolbarAt(*field, p);
    if (!t) {
        // The area itself between its toolbars: a press beeps, a double-click does nothing.
        if (message == os::msg::mouseMove)
            TOOLTIPtrackOff(qpoint{p.x + field->rect.left, p.y + field->rect.top}, APPframeWindow());
        else if (message == os::msg::lButtonDown)
            SYSbeep();
        return;
    }
    qpoint local{p.x - t->rect.left, p.y - t->rect.top};
    // A double-click arrives after an ordinary press and release. That press starts a drag which
    // ends without having moved and so changes nothing, and the double-click then toggles the
    // toolbar. Every other message over the grip stops here and does not reach the controls.
    if (!t->capturing && onGrip(*t, local)) {
        if (message == os::msg::lButtonDown)
            startDrag(*t, w, false, screen);
        else if (message == os::msg::lButtonDblClk) {
            TOOLFLOATtoggle(*t);
            TOOLSCREENchanged();
        }
        return;
    }
    // The tooltip's coordinates are the frame's client area.
    toolbarMouse(*t, w, message, local, qpoint{field->rect.left + t->rect.left, field->rect.top + t->rect.top});
}

// The context menu of a docking area: its one line opens the toolbar options.
void tooldockcontainer::contextMenu(os::Point screen)
{
    // The menu appears only when both the command and a text for its line are supplied; an empty
    // menu is never shown.
    const auto& open = MNUserviceTable().openToolbarOptions;
    if (!open)
        return;
    const auto& text = MNUserviceTable().text;
    std::string line = text ? text(TOOLareaOptionsLine) : std::string();
    if (line.empty())
        return;
    qmenuref ref;
    MENUcreateFresh(ref, TOOLareaMenuId);
    MENUappendLine(ref, TOOLareaOptionsCommand, line);
    if (MENUtrackCommandAt(ref, MENUplace{screen.x, screen.y}) == TOOLareaOptionsCommand)
        open();
}

intptr_t tooldockcontainer::eventProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    switch (id) {
    case os::msg::paint: {
        os::PaintInfo info;
        if (os::Dc* dc = os::paintBegin(win, info)) {
            tooldockcontainer::paint(win, *dc);
            os::paintEnd(win, info);
        }
        return 0;
    }
    // Claims the background as erased: paint fills the whole client area, and a separate erase
    // before it would flicker.
    case os::msg::eraseBkgnd: return 1;
    case os::msg::lButtonDown:
    case os::msg::lButtonDblClk:
    case os::msg::lButtonUp:
    case os::msg::mouseMove: {
        os::Point p = pointOf(lp);
        tooldockcontainer::mouse(win, id, qpoint{p.x, p.y});
        return 0;
    }
    case os::msg::rButtonUp:
        tooldockcontainer::contextMenu(os::winClientToScreen(win, pointOf(lp)));
        return 0;
    case os::msg::captureChanged:
        // When the capture passes to another window during a drag, the release would never arrive
        // here, so the drag is dropped without being applied. The test of captureGet leaves it
        // alone if this window still holds the capture.
        if (drag().window == win && os::captureGet() != win)
            endDrag(false);
        return 0;
    default: return os::winDefProc(win, id, wp, lp);
    }
}

// ---- the floating frames


os::Rect closeBox(const os::Rect& c)
{
    // The square sits at the right end of the caption, inside the frame's one-pixel border. For a
    // client width of 200 and a caption of 20 it runs from x 180 to 199 and y 1 to 20, right and
    // bottom excluded; paint draws it one pixel smaller on each side.
    int32_t h = captionHeight();
    return os::Rect{c.right - h, c.top + 1, c.right - 1, c.top + h};
}

os::Rect sizeGrip(const os::Rect& c) { return os::Rect{c.right - TOOLsizeGrip, c.bottom - TOOLsizeGrip, c.right, c.bottom}; }

void toolfloatframe::paint(os::Win w, os::Dc& dc)
{
    // The layout from the top is a border row, h caption rows, one row of face colour, then the
    // toolbar at (1, h + 2). The mouse code, the resize code, TOOLSCREENframePoint and
    // TOOLSCREENscreenPoint use the same offsets, so all must change together.
    toolwindow* t = TOOLDOCKfloatingOfWindow(w);
    os::Rect c;
    os::winClientRect(w, c);
    GDIfillColour(dc, c, faceColour);
    GDIfillColour(dc, os::Rect{c.left, c.top, c.right, c.top + 1}, shadowColour);
    GDIfillColour(dc, os::Rect{c.left, c.bottom - 1, c.right, c.bottom}, shadowColour);
    GDIfillColour(dc, os::Rect{c.left, c.top, c.left + 1, c.bottom}, shadowColour);
    GDIfillColour(dc, os::Rect{c.right - 1, c.top, c.right, c.bottom}, shadowColour);
    const int32_t h = captionHeight();
    GDIfillColour(dc, os::Rect{c.left + 1, c.top + 1, c.right - 1, c.top + 1 + h}, captionColour);
    if (!t)
        return;
    dc.setBkMode(os::BkTransparent);
    os::Handle font = GDIcreateFont(&GDImenuFont, GDImenuFontStyle);
    os::Handle old = dc.selectObject(font);
    GDIsetTextColor(&dc, captionTextColour);
    const int32_t textTop = c.top + 1 + (h - GDIfontHeight(&GDImenuFont)) / 2;
    // The title is cut to 255 characters, so its length always fits the 16-bit count.
    GDIdrawText(&dc, c.left + 4, textTop, t->title.data(), uint16_t(std::min<size_t>(t->title.size(), 255)), 0);
    // The close box: a cross on a raised face.
    os::Rect box = closeBox(c);
    box = os::Rect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    GDIfillColour(dc, box, faceColour);
    raisedEdge(dc, box, false);
    // Each row draws one two-pixel bar from the left and its mirror image from the right. In a box
    // 17 pixels wide and high, k runs from 3 to 13 and the bars cross at k = 7 and 8.
    for (int k = 3; k < box.height() - 3; ++k) {
        GDIfillColour(dc, os::Rect{box.left + k, box.top + k, box.left + k + 2, box.top + k + 1}, textColour);
        GDIfillColour(dc, os::Rect{box.right - k - 2, box.top + k, box.right - k, box.top + k + 1}, textColour);
    }
    // The font has to be out of the device context before it is deleted. TOOLpaintToolbar then
    // selects a font of its own.
    dc.selectObject(old);
    GDIdeleteObject(font);
    TOOLpaintToolbar(dc, *t, 1, h + 2);
    if (t->flags & TOOLWINresizable) {
        os::Rect g = sizeGrip(c);
        // Lines on every second row, each starting two pixels further right than the one below it,
        // form a triangle in the corner. It is drawn after the toolbar so that it lies on top.
        for (int k = 0; k < TOOLsizeGrip; k += 2)
            GDIfillColour(dc, os::Rect{g.left + k, g.bottom - 1 - k, g.right, g.bottom - k}, shadowColour);
    }
}

void toolfloatframe::mouse(os::Win w, uint32_t message, os::Point p)
{
    toolwindow* t = TOOLDOCKfloatingOfWindow(w);
    if (!t)
        return;
    const os::Point screen = os::winClientToScreen(w, p);
    if (TOOLMOVEtrack(message, screen))
        return;
    os::Rect c;
    os::winClientRect(w, c);
    const int32_t h = captionHeight();
    const bool inCaption = p.y >= c.top && p.y <= c.top + h;
    // Every press raises the frame first, because these windows refuse activation and so are not
    // brought forward by it.
    if (message == os::msg::lButtonDown)
        TOOLDOCKraiseFloating(w);
    if (!t->capturing && message == os::msg::lButtonDown) {
        // The close box lies within the caption, so it must be tested before the caption starts a
        // drag. After the close the method returns without touching the toolbar again.
        if (inCaption && closeBox(c).contains(p.x, p.y)) {
            TOOLFLOATclose(*t);
            TOOLSCREENchanged();
            return;
        }
        if (inCaption) {
            startDrag(*t, w, false, screen);
            return;
        }
        // The grip overlaps the toolbar's bottom-right corner, so it is tested before the point is
        // offered to the controls.
        if ((t->flags & TOOLWINresizable) && sizeGrip(c).contains(p.x, p.y)) {
            startDrag(*t, w, true, screen);
            return;
        }
    }
    // As with the grip of a docked toolbar, the first press of the double-click began a drag that
    // ended unmoved.
    if (!t->capturing && message == os::msg::lButtonDblClk && inCaption) {
        TOOLFLOATtoggle(*t);
        TOOLSCREENchanged();
        return;
    }
    // Over the size grip the pointer shows that it sizes.
    if (message == os::msg::mouseMove && !t->capturing)
        WNDsetCursorType((t->flags & TOOLWINresizable) && sizeGrip(c).contains(p.x, p.y) ? WNDcursorSizeNWSE
                                                                                        : WNDcursorArrow);
    // From here on the toolbar's own coordinates count. A floating toolbar's rect starts at (0,
    // 0), as TOOLFLOATapply sets it, so the local point can be compared with it directly. While a
    // control is capturing, points outside are passed on too.
    qpoint local{p.x - 1, p.y - h - 2};
    if (!t->capturing && !inside(t->rect, local)) {
        if (message == os::msg::mouseMove)
            TOOLTIPtrackOff(frameClientPoint(os::winClientToScreen(w, p)), APPframeWindow());
        return;
    }
    // The toolbar's top-left corner goes to the tooltip in the frame's client coordinates, the
    // same system the docking areas use.
    os::Point origin = os::winClientToScreen(w, os::Point{1, h + 2});
    toolbarMouse(*t, w, message, local, frameClientPoint(origin));
}

intptr_t toolfloatframe::eventProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    switch (id) {
    case os::msg::paint: {
        os::PaintInfo info;
        if (os::Dc* dc = os::paintBegin(win, info)) {
            toolfloatframe::paint(win, *dc);
            os::paintEnd(win, info);
        }
        return 0;
    }
    case os::msg::eraseBkgnd: return 1;
    // A click on a floating toolbar leaves the window the user works in active.
    case os::msg::mouseActivate: return os::ma::noActivate;
    case os::msg::lButtonDown:
    case os::msg::lButtonDblClk:
    case os::msg::lButtonUp:
    case os::msg::mouseMove: toolfloatframe::mouse(win, id, pointOf(lp)); return 0;
    case os::msg::captureChanged:
        if (drag().window == win && os::captureGet() != win)
            endDrag(false);
        return 0;
    default: return os::winDefProc(win, id, wp, lp);
    }
}

intptr_t syncProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    if (id == syncMessage) {
        // The flag is cleared before the sync runs, so a change made during it can post another
        // message instead of being lost.
        state().pending = false;
        TOOLSCREENsync();
        return 0;
    }
    return os::winDefProc(win, id, wp, lp);
}

// A class of ours (registering a name again changes nothing).
void registerClass(const char* name, os::WinProc proc, uint32_t style)
{
    os::ClassInfo info;
    info.name = name;
    info.style = style;
    info.proc = proc;
    os::classRegister(info);
}

void closeWindow(os::Win& w)
{
    // The drag must end while its window still exists: this takes away the outline and releases
    // the capture. The handle is a reference into the caller's state, so setting it to 0 marks the
    // slot as empty there as well.
    if (w && drag().window == w)
        endDrag(false);
    if (w && os::winIsWindow(w))
        os::winDestroy(w);
    w = 0;
}

// Puts a window at a rectangle (screen or parent coordinates, inclusive) and shows it.
void place(os::Win w, const qrect& r)
{
    // The rectangle is inclusive, hence the 1 on both sizes. Showing without activation keeps the
    // focus where it was.
    os::winMove(w, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, true);
    if (!os::winIsVisible(w))
        os::winShow(w, os::show::showNA);
    invalidate(w);
}

void syncAreas(tooldock& dock, os::Win frame)
{
    for (int i = 0; i < 4; ++i) {
        toolbarfld* a = dock.areas[i];
        os::Win& w = state().areas[i];
        // An inclusive rectangle is empty only when right is less than left, or bottom less than
        // top: 0 to 0 is still one pixel. A hidden, missing or empty area loses its window and
        // gets a new one when it shows again.
        if (!a || !a->visible || a->rect.right < a->rect.left || a->rect.bottom < a->rect.top) {
            closeWindow(w);
            continue;
        }
        // The handle is tested as well as the slot, because a child window is destroyed along with
        // its parent and the slot would then hold a dead handle.
        if (!w || !os::winIsWindow(w)) {
            registerClass(TOOLSCREENareaClass, tooldockcontainer::eventProc, os::cs::dblClks);
            os::CreateInfo ci;
            ci.className = TOOLSCREENareaClass;
            ci.style = os::ws::child | os::ws::clipSiblings;
            ci.parent = frame;
            ci.id = TOOLposTop + i + 1;
            w = os::winCreate(ci);
        }
        if (!w)
            continue;
        place(w, a->rect);
        // Under the frame's windows: one that opened where the area now shows stays in sight.
        os::winSetPos(w, os::swp::bottom, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize | os::swp::noActivate);
    }
}

void syncFloating(tooldock& dock, os::Win frame)
{
    auto& floating = state().floating;
    // First the frames go whose toolbar no longer floats or is hidden, then the second loop makes
    // and places the rest. The erase answers the next iterator, so the loop must not advance after
    // it.
    for (auto it = floating.begin(); it != floating.end();) {
        const toolwindow* t = it->first;
        // The address is searched for in the holder's list before t->flags is read. The toolbar
        // may already have been freed, and the order of the && keeps a stale key from being
        // dereferenced.
        bool keep = std::find(dock.holder->shown.begin(), dock.holder->shown.end(), t) != dock.holder->shown.end() &&
                    !(t->flags & TOOLWINhidden);
        if (keep) {
            ++it;
            continue;
        }
        closeWindow(it->second);
        it = floating.erase(it);
    }
    for (toolwindow* t : dock.holder->shown) {
        if (t->flags & TOOLWINhidden)
            continue;
        // The lookup creates an entry with handle 0 for a toolbar that has none. If the window
        // cannot be made, the entry stays at 0 and the next sync tries again.
        os::Win& w = floating[t];
        if (!w || !os::winIsWindow(w)) {
            registerClass(TOOLSCREENfloatClass, toolfloatframe::eventProc, os::cs::dblClks);
            os::CreateInfo ci;
            ci.className = TOOLSCREENfloatClass;
            ci.text = t->title;
            ci.style = os::ws::popup;
            ci.exStyle = os::wsx::toolWindow;
            ci.width = 1, ci.height = 1;
            ci.parent = frame;
            w = os::winCreate(ci);
        }
        if (!w)
            continue;
        const qrect& f = t->floatingRect;
        // floatingRect is kept in the frame's client coordinates, but a popup is placed on the
        // screen, so the corner is converted and the size carried over. This is also why a sync is
        // needed for the toolbars to follow a frame that has moved.
        os::Point tl = os::winClientToScreen(frame, os::Point{f.left, f.top});
        place(w, qrect{tl.x, tl.y, tl.x + f.right - f.left, tl.y + f.bottom - f.top});
        // In the holder's order: the one raised last lies above the others.
        os::winSetPos(w, os::swp::top, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize | os::swp::noActivate);
    }
}

}  // namespace

void TOOLSCREENchanged()
{
    screenState& s = state();
    // Several changes in a row cost one sync: while a message is waiting, later calls return at
    // once. Nothing is posted without a frame, since there would be nowhere to show the windows.
    if (s.pending || !APPframeWindow())
        return;
    // The hidden window exists only to receive the message. Posting puts the work off until the
    // current handler has returned, so a mouse handler does not have its own window destroyed
    // while it still runs.
    if (!s.sync || !os::winIsWindow(s.sync)) {
        registerClass(syncClass, syncProc, 0);
        os::CreateInfo ci;
        ci.className = syncClass;
        ci.style = os::ws::popup;
        s.sync = os::winCreate(ci);
    }
    // The flag is set only when the post succeeded; otherwise a failed post would block all later
    // ones.
    if (s.sync && os::msgPost(s.sync, syncMessage, 0, 0))
        s.pending = true;
}

void TOOLSCREENsync()
{
    tooldock* dock = TOOLDOCK();
    os::Win frame = APPframeWindow();
    // When the manager or the frame is gone, the windows left over are removed instead of updated.
    if (!dock || !frame) {
        TOOLSCREENclose();
        return;
    }
    syncAreas(*dock, frame);
    syncFloating(*dock, frame);
}

void TOOLSCREENclose()
{
    hideOutline();
    screenState& s = state();
    // closeWindow also ends a drag that belongs to one of these windows. The map is emptied only
    // after the loop, because the loop holds references into it.
    for (os::Win& w : s.areas)
        closeWindow(w);
    for (auto& [t, w] : s.floating)
        closeWindow(w);
    s.floating.clear();
}

void TOOLrefreshFloatingTitle(toolinst& instance)
{
    toolwindow* t = instance.window.get();
    // A docked toolbar gives 0 here, as does a floating one whose frame has not been made yet;
    // that frame takes the title when it is created.
    os::Win w = t && t->isFloating() ? TOOLSCREENfloatWindow(*t) : 0;
    if (!w || !os::winIsWindow(w))
        return;
    // The window text alone does not change the picture: paint draws the caption from the
    // toolbar's title, so a repaint is asked for as well.
    os::winSetText(w, t->title);
    invalidate(w);
}

bool TOOLMOVEtrack(uint32_t message, os::Point screen)
{
    // True means that the message belonged to a drag and the caller must go no further. A press
    // always answers false, and so do a move and a release while nothing is dragged, so that they
    // reach the toolbars.
    if (message == os::msg::mouseMove)
        return trackDrag(screen);
    if (message == os::msg::lButtonUp)
        return endDrag(true, screen);
    return false;
}

toolbarfld* TOOLDOCKareaOfWindow(os::Win window)
{
    // The test of window matters because empty slots hold 0: without it a zero handle would match
    // the first area that has no window.
    for (int i = 0; i < 4; ++i)
        if (window && state().areas[i] == window)
            return TOOLDOCKfield(i);
    return nullptr;
}

toolwindow* TOOLDOCKfloatingOfWindow(os::Win window)
{
    // The keys are const so that a const toolbar can be looked up; the pointers themselves came
    // from the holder's list of non-const toolbars, so the cast only gives back what was stored.
    for (auto& [t, w] : state().floating)
        if (window && w == window)
            return const_cast<toolwindow*>(t);
    return nullptr;
}

void TOOLDOCKraiseFloating(os::Win window)
{
    toolwindow* t = TOOLDOCKfloatingOfWindow(window);
    toolbarfld* holder = TOOLDOCKfield(TOOLposFloating);
    if (!t || !holder)
        return;
    std::vector<toolwindow*>& list = holder->shown;
    auto it = std::find(list.begin(), list.end(), t);
    if (it == list.end())
        return;
    // The holder's order is the stacking order, with the last on top. The list has to change
    // together with the window, because syncFloating stacks the frames by the list again and would
    // undo a raise made on the window alone.
    list.erase(it);
    list.push_back(t);
    os::winSetPos(window, os::swp::top, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize | os::swp::noActivate);
}

os::Win TOOLSCREENareaWindow(int position)
{
    return position >= 0 && position < 4 ? state().areas[position] : 0;
}

void TOOLDOCKredraw(int index)
{
    if (index >= 0 && index < 4) {
        if (os::Win w = state().areas[index])
            invalidate(w);
        return;
    }
    // Position 4 stands for all floating frames together; any other index outside 0 to 3 does
    // nothing.
    if (index == TOOLposFloating)
        for (auto& [t, w] : state().floating)
            invalidate(w);
}

void TOOLDOCKredrawAll()
{
    for (int index = 0; index <= TOOLposFloating; ++index)
        TOOLDOCKredraw(index);
}

os::Win TOOLSCREENfloatWindow(const toolwindow& toolbar)
{
    // Uses find rather than [], which would add an empty entry for every docked toolbar asked
    // about.
    auto it = state().floating.find(&toolbar);
    return it == state().floating.end() ? 0 : it->second;
}

qpoint TOOLSCREENframePoint(const toolwindow& toolbar, qpoint local)
{
    // In an area the toolbar's place and the area's place add up: local (3, 4) in a toolbar at (5,
    // 0) of an area at (0, 30) gives (8, 34). A floating toolbar goes through its window instead.
    // For a toolbar in any other field, or floating without a window yet, the point stays relative
    // to the field.
    qpoint p{toolbar.rect.left + local.x, toolbar.rect.top + local.y};
    toolbarfld* field = toolbar.field;
    if (field && field->isArea())
        return qpoint{p.x + field->rect.left, p.y + field->rect.top};
    if (os::Win w = field && field->isHolder() ? TOOLSCREENfloatWindow(toolbar) : 0)
        return frameClientPoint(os::winClientToScreen(w, os::Point{1 + local.x, captionHeight() + 2 + local.y}));
    return p;
}

bool TOOLSCREENscreenPoint(const toolwindow& toolbar, qpoint local, os::Point& out)
{
    const toolbarfld* field = toolbar.field;
    if (!field)
        return false;
    const os::Point p{toolbar.rect.left + local.x, toolbar.rect.top + local.y};
    os::Win w = 0;
    // A toolbar in a window's own field is measured from that field's window, an area's toolbar
    // from the area window. The floating case returns at once, because its offsets are the frame's
    // border and caption. Without a window the answer is false and out is untouched.
    if (field->windowField)
        w = FLDgetHwnd(field->windowField);
    else if (field->isArea())
        w = TOOLSCREENareaWindow(field->position);
    else if (field->isHolder() && (w = TOOLSCREENfloatWindow(toolbar)))
        return out = os::winClientToScreen(w, os::Point{1 + local.x, captionHeight() + 2 + local.y}), true;
    if (!w)
        return false;
    out = os::winClientToScreen(w, p);
    return true;
}

bool TOOLSCREENpopupPlace(const toolwindow& toolbar, const qrect& control, MENUplace& out)
{
    const toolbarfld* field = toolbar.field;
    // Floating toolbars and those in a window's field are treated like the top area: the menu
    // opens below the control.
    const int position = field && field->isArea() && !toolbar.inWindowField ? field->position : TOOLposTop;
    qpoint corner{control.left, control.bottom + 1};
    out = MENUplace{};
    switch (position) {
    // The menu opens away from the edge the area lies on. For a control from (10, 2) to (33, 25)
    // the corner is (10, 26) in the top area and (34, 2) in the left one; at the bottom and right
    // the menu is aligned by its far side, so it ends at the control.
    case TOOLposBottom: corner = qpoint{control.left, control.top}, out.alignBottom = true; break;
    case TOOLposLeft: corner = qpoint{control.right + 1, control.top}; break;
    case TOOLposRight: corner = qpoint{control.left, control.top}, out.alignRight = true; break;
    default: break;
    }
    os::Point at;
    // On failure out keeps an alignment but no position, so callers must look at the answer before
    // using it.
    if (!TOOLSCREENscreenPoint(toolbar, corner, at))
        return false;
    out.x = at.x, out.y = at.y;
    return true;
}

void TOOLpaintToolbar(os::Dc& dc, toolwindow& t, int32_t x0, int32_t y0)
{
    dc.setBkMode(os::BkTransparent);
    // Labels in the menu font, in which they were measured.
    os::Handle font = GDIcreateFont(&GDImenuFont, GDImenuFontStyle);
    os::Handle oldFont = dc.selectObject(font);
    paintControls(dc, t, x0, y0);
    // The old font goes back before the delete, since a font still selected in a device context
    // must not be deleted.
    dc.selectObject(oldFont);
    GDIdeleteObject(font);
}

namespace {

// The icon id of a control (0: none).
int32_t iconOf(const toolobject& c)
{
    const auto* b = dynamic_cast<const toolbutton*>(&c);
    return b ? b->icon : 0;
}

// Draws a control's icon in its place, in the toolbar's icon size, greyed while the control is
// disabled; false when it has no picture (in the toolbar's library or the program's files).
bool drawControlIcon(os::Dc& dc, const toolwindow& t, const toolobject& c, const os::Rect& place, int side)
{
    const int32_t id = iconOf(c);
    if (id <= 0)
        return false;
    ICNentry* entry = ICNgetIcon(uint32_t(id), 0, t.cls.library);
    const bool found = entry && entry->page;
    if (found) {
        const int kind = side >= TOOLlargeIcon ? 2 : 1;
        // The place comes as an os::Rect and ICNdraw is given a qrect, so right and bottom are
        // reduced by one to stay inclusive.
        qrect target{place.left, place.top, place.right - 1, place.bottom - 1};
        ICNdraw(entry, &dc, target, kind, 0, !c.TOOLCTLdrawnEnabled(), 2, 2, -1, false);
    }
    ICNrelease(entry);
    return found;
}

void paintControls(os::Dc& dc, toolwindow& t, int32_t x0, int32_t y0)
{
    // The grip is two raised bars, each 3 pixels thick, at offsets 3 and 6 along the toolbar:
    // stacked at the top when it is vertical, side by side at the left otherwise. They lie within
    // the toolbar's rect, where onGrip looks for the press.
    if ((t.flags & TOOLWINgrip) && !t.isFloating() && !t.inWindowField) {
        const int32_t w = t.rect.right - t.rect.left + 1, h = t.rect.bottom - t.rect.top + 1;
        if (t.TOOLWINisVertical())
            for (int32_t k = 3; k <= 6; k += 3)
                raisedEdge(dc, os::Rect{x0 + 2, y0 + k, x0 + w - 2, y0 + k + 3}, false);
        else
            for (int32_t k = 3; k <= 6; k += 3)
                raisedEdge(dc, os::Rect{x0 + k, y0 + 2, x0 + k + 3, y0 + h - 2}, false);
    }
    for (toolobject* c : t.allControls()) {
        if (!c->visible() || c->hiddenForRoom())
            continue;
        // Control rectangles are relative to the toolbar and inclusive. Adding the origin and 1 to
        // right and bottom gives the exclusive rectangle used for the rest of the drawing.
        const os::Rect r{x0 + c->rect.left, y0 + c->rect.top, x0 + c->rect.right + 1, y0 + c->rect.bottom + 1};
        if (c->kind == TOOLrtSeparator) {
            if (!c->noLine) {
                // A dark and a light line next to each other, either side of the middle, look like
                // a groove. A separator with noLine only leaves its space.
                const int32_t mid = (r.left + r.right) / 2;
                GDIfillColour(dc, os::Rect{mid - 1, r.top + 2, mid, r.bottom - 2}, shadowColour);
                GDIfillColour(dc, os::Rect{mid, r.top + 2, mid + 1, r.bottom - 2}, lightColour);
            }
            continue;
        }
        if (c->kind == TOOLrtGroup)
            continue;  // its members draw themselves
        auto* check = dynamic_cast<toolcheck*>(c);
        // A checked button looks just like one held down: sunken edge, and icon and text moved one
        // pixel right and down by shift below.
        const bool on = c->pressed || (check && check->checked);
        if (c->kind == TOOLrtContainer) {
            GDIfillColour(dc, r, GDIcolourNumber(os::sys::window));
            raisedEdge(dc, r, true);
        } else if (on) {
            raisedEdge(dc, r, true);
        } else if (c->hot) {
            raisedEdge(dc, r, false);
        }
        GDIsetTextColor(&dc, c->TOOLCTLdrawnEnabled() ? textColour : greyColour);
        const int32_t shift = on ? 1 : 0;
        if (c->kind == TOOLrtContainer) {
            const std::string& value = static_cast<toolcontainer*>(c)->value;
            // A container shows its value as an entry field does: sunken, on the window colour,
            // cut to 80 characters. It has neither icon nor label, so the rest is skipped.
            GDIdrawText(&dc, r.left + 4, r.top + 3, value.data(), uint16_t(std::min<size_t>(value.size(), 80)), 0);
            continue;
        }
        const bool vertical = t.TOOLWINisVertical();
        // Because one branch is a temporary, the expression gives a copy of the options, which the
        // reference keeps alive until the end of the loop step. A toolbar without field is drawn
        // with the default options.
        const TOOLoptions& o = t.field ? t.field->options : TOOLoptions{};
        const std::string label = c->shownLabel();
        if (auto* b = dynamic_cast<const toolbutton*>(c); b && b->textOnly) {
            const int32_t x = (r.left + r.right - TOOLmeasureText(label)) / 2;
            const int32_t y = (r.top + r.bottom - GDIfontHeight(&GDImenuFont)) / 2;
            GDIdrawText(&dc, x + shift, y + shift, label.data(), uint16_t(std::min<size_t>(label.size(), 80)), 0);
            continue;
        }
        const bool withLabel = !label.empty() && c->TOOLCTLshowsLabel(o, vertical);
        const bool below = withLabel && TOOLlabelBelow(o, vertical);
        // The icon's place: centred, above a label below it, or left of a label beside it.
        const int32_t side = o.largeIcons ? TOOLlargeIcon : TOOLsmallIcon;
        // Only left and top count here. Both start centred, one of them is replaced when a label
        // is shown, and the full rectangle with the pressed shift is built afterwards. With r from
        // 0 to 24 and a side of 16 the centred start is 4.
        os::Rect icon{(r.left + r.right - side) / 2, (r.top + r.bottom - side) / 2, 0, 0};
        if (below)
            icon.top = r.top + 3;
        else if (withLabel)
            icon.left = r.left + 4;
        icon = os::Rect{icon.left + shift, icon.top + shift, icon.left + side + shift, icon.top + side + shift};
        // A control whose label is drawn gets no letter in place of a missing picture. Otherwise
        // the letter comes from the label, or from the tooltip when there is no label.
        if (!drawControlIcon(dc, t, *c, icon, side))
            drawIconStandIn(dc, icon, withLabel ? std::string{} : label.empty() ? c->tooltipText : label);
        // A colour button shows its colour, a line button its line, under the icon's place.
        if (c->kind == TOOLrtColour || c->kind == TOOLrtLine) {
            const int32_t value = static_cast<toolpalettebutton*>(c)->value;
            // A line width is kept between 1 and the swatch height, so a value of 0 still shows
            // one pixel and a large one does not cover the icon. A colour always fills the full
            // swatch height.
            const int32_t thick = c->kind == TOOLrtColour ? TOOLswatchHeight : std::clamp(value, 1, TOOLswatchHeight);
            GDIfillColour(dc, os::Rect{icon.left, icon.bottom - thick, icon.right, icon.bottom},
                          c->kind == TOOLrtColour ? uint32_t(value) : textColour);
        }
        if (!withLabel)
            continue;
        const int32_t width = TOOLmeasureText(label);
        // The label is placed from the icon, which already includes the shift, and shift is added
        // again for both axes. Below the icon it is centred on the control, beside it it starts 3
        // pixels after the icon.
        const int32_t x = below ? (r.left + r.right - width) / 2 : icon.right + 3;
        const int32_t y = below ? icon.bottom + 1 : (r.top + r.bottom - GDIfontHeight(&GDImenuFont)) / 2;
        GDIdrawText(&dc, x + shift, y + shift, label.data(), uint16_t(std::min<size_t>(label.size(), 80)), 0);
    }
}

}  // namespace

bool TOOLFLOATchooseShape(toolwindow& toolbar, qpoint p, qrect& out, bool near)
{
    toolbarfld* holder = TOOLDOCKfield(TOOLposFloating);
    std::vector<qrect> shapes = holder ? TOOLFLOATcomputeShapes(toolbar, holder->options) : std::vector<qrect>{};
    // Without a holder or any shape the caller still gets a small, valid rectangle and a
    // horizontal layout.
    if (shapes.empty()) {
        out = qrect{0, 0, 10, 10};
        return false;
    }
    // Narrowest first (the list runs from one row to one column): the widest is the default, and
    // a point left of the middle between two neighbours' right edges takes the narrower.
    std::reverse(shapes.begin(), shapes.end());
    size_t chosen = shapes.size() - 1;
    // With right edges 40, 100 and 200, the limits are 70 and 150: x = 65 takes the first shape,
    // 120 the second and 180 the third. With near set, the point must instead lie within 6 pixels
    // of a shape's bottom-right corner. The widest is never tested, as it is the choice when
    // nothing hits.
    for (size_t i = 1; i < shapes.size(); ++i) {
        const qrect& s = shapes[i - 1];
        bool hit = near ? std::abs(s.right - p.x) <= 6 && std::abs(s.bottom - p.y) <= 6
                        : p.x < (s.right + shapes[i].right) / 2;
        if (hit) {
            chosen = i - 1;
            break;
        }
    }
    // The shapes are enlarged by 4 all round: the margins the controls are laid out in.
    const qrect& s = shapes[chosen];
    // The shape is moved to start at (0, 0). Only the narrowest of several shapes is vertical, and
    // only for a toolbar that can be; a single shape stays horizontal.
    out = qrect{0, 0, s.right - s.left, s.bottom - s.top};
    return chosen == 0 && shapes.size() > 1 && toolbar.canBeVertical();
}

void TOOLFLOATapply(toolwindow& toolbar, const qrect& shape, bool vertical)
{
    toolbarfld* holder = TOOLDOCKfield(TOOLposFloating);
    // Only a toolbar in the floating holder is changed; for a docked one the call does nothing.
    if (!holder || toolbar.field != holder)
        return;
    const int32_t w = shape.right - shape.left + 1;
    int32_t h = shape.bottom - shape.top + 1;
    // The layout has to come first, because the height below is read from the rectangles it gives
    // the controls.
    toolbar.TOOLWINlayoutControls(w, h, holder->options, vertical, true, true);
    // The rows the controls took (separators and labels of other widths wrap differently from
    // the shape's count), with the shape's margin below the last.
    int32_t bottom = 0;
    for (toolobject* c : toolbar.allControls())
        bottom = std::max(bottom, c->rect.bottom);
    // bottom is inclusive, so the controls take bottom + 1 rows: with 45 the height is 46 plus the
    // margin, whatever height the shape had.
    h = bottom + 1 + TOOLshapeMargin;
    toolbar.rect = qrect{0, 0, w - 1, h - 1};
    qrect frame = TOOLFLOATtoolbarToFrame(qrect{0, 0, w - 1, h - 1 + 2}, captionHeight());
    // The frame keeps its top-left corner and only grows or shrinks to the right and down, so a
    // resize does not move the toolbar.
    toolbar.floatingRect = qrect{toolbar.floatingRect.left, toolbar.floatingRect.top,
                                 toolbar.floatingRect.left + frame.right - frame.left,
                                 toolbar.floatingRect.top + frame.bottom - frame.top};
    TOOLSCREENchanged();
}

void TOOLFLOATfloatingSize(toolwindow& toolbar)
{
    toolbarfld* holder = TOOLDOCKfield(TOOLposFloating);
    if (!holder || toolbar.field != holder)
        return;
    const qrect f = toolbar.floatingRect;
    const std::vector<qrect> shapes = TOOLFLOATcomputeShapes(toolbar, holder->options);
    // Floating for the first time: one row.
    if (f.right <= f.left || f.bottom <= f.top || shapes.empty())
        return TOOLFLOATdock(toolbar, nullptr);
    // The shape nearest to the size it has now: a toolbar the user made narrower and deeper keeps
    // about that size when its controls change theirs (it went back to one row).
    const qrect now = TOOLFLOATframeToToolbar(f, captionHeight());
    const int32_t w = now.right - now.left + 1, h = now.bottom - now.top + 1;
    size_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (size_t k = 0; k < shapes.size(); ++k) {
        const qrect& s = shapes[k];
        // The distance is the difference in width plus the difference in height. For a present
        // size of 120 by 60, shapes of 200 by 30, 110 by 55 and 40 by 150 are 110, 15 and 170
        // away, so the second wins. On a tie the earlier shape stays, the one nearer to a single
        // row.
        const int32_t distance = std::abs(s.right - s.left + 1 - w) + std::abs(s.bottom - s.top + 1 - h);
        if (distance < bestDistance)
            best = k, bestDistance = distance;
    }
    const qrect& s = shapes[best];
    // Here the list is not reversed, so the single column is the last entry, not the first as in
    // TOOLFLOATchooseShape.
    const bool vertical = best + 1 == shapes.size() && shapes.size() > 1 && toolbar.canBeVertical();
    TOOLFLOATapply(toolbar, qrect{0, 0, s.right - s.left, s.bottom - s.top}, vertical);
}

TOOLMOVEplace TOOLMOVEtarget(toolwindow& toolbar, qpoint press, qpoint release)
{
    TOOLMOVEplace place;
    // A toolbar without field, or in a field of another kind such as a window's, gets a place
    // without target. TOOLMOVEdrop then leaves before it uses the field, so its own code need not
    // test it for null.
    toolbarfld* from = toolbar.field;
    if (!from || from->kind != TOOLFLDkindArea)
        return place;
    const int32_t dx = release.x - press.x, dy = release.y - press.y;
    place.target = TOOLDOCKareaAtPoint(release);
    if (!place.target)
        return place;
    if (place.target->isHolder()) {
        const qrect& f = toolbar.floatingRect;
        if (from->isHolder()) {
            // A floating toolbar moved in the open: its frame follows the pointer.
            place.at = qpoint{f.left + dx, f.top + dy};
            place.outline = qrect{f.left + dx, f.top + dy, f.right + dx, f.bottom + dy};
            return place;
        }
        // Docked to floating: at the size it last had floating with the pointer in its caption, or
        // the first time where the docked toolbar was dragged to, one row long.
        if (f.right > f.left) {
            // The pointer ends up in the middle of the caption. For a last frame from 100 to 299,
            // a release at (400, 300) and a caption of 20, the corner becomes (301, 290).
            place.at = qpoint{release.x - (f.right - f.left) / 2, release.y - captionHeight() / 2};
            place.outline = qrect{place.at.x, place.at.y, place.at.x + f.right - f.left, place.at.y + f.bottom - f.top};
        } else {
            // A docked toolbar's rect is relative to its area, so the area's corner is added to
            // get the frame's client coordinates before the pointer's movement is.
            place.at = qpoint{toolbar.rect.left + from->rect.left + dx, toolbar.rect.top + from->rect.top + dy};
            // One row long, as it will float (without the grip it has docked).
            int32_t w = 0, h = 0;
            toolbar.sizeInField(*place.target, w, h);
            const std::vector<qrect> shapes = TOOLFLOATcomputeShapes(toolbar, place.target->options);
            if (!shapes.empty())
                w = shapes.front().right - shapes.front().left + 1;
            // The bottom is h + 1, that is h - 1 for an inclusive height of h plus the two extra
            // rows that TOOLFLOATapply adds as well.
            const qrect frame = TOOLFLOATtoolbarToFrame(qrect{0, 0, w - 1, h + 1}, captionHeight());
            place.outline = qrect{place.at.x, place.at.y, place.at.x + frame.right - frame.left,
                                  place.at.y + frame.bottom - frame.top};
        }
        return place;
    }
    // Into a docking area: the toolbar's top-left 7 pixels up and left of the pointer, in the row
    // under it.
    toolbarfld& area = *place.target;
    // For an area at (0, 30) a release at (107, 40) gives (100, 3). The clamps keep the point
    // within the area, and the inner max keeps the upper limit from falling below 0 when the area
    // has no size.
    qpoint p{release.x - area.rect.left - 7, release.y - area.rect.top - 7};
    const int32_t areaWidth = area.rect.right - area.rect.left + 1, areaHeight = area.rect.bottom - area.rect.top + 1;
    p.x = std::clamp(p.x, 0, std::max(areaWidth - 1, 0));
    p.y = std::clamp(p.y, 0, std::max(areaHeight - 1, 0));
    // A point past the last row is taken into the last one, so a drop here does not ask for a new
    // row. Across the rows the place then snaps to the row's start; along the row it stays where
    // the pointer put it.
    const int row = std::min<int>(area.TOOLFLDrowOf(p.x, p.y), area.rows - 1);
    place.at = area.horizontal() ? qpoint{p.x, area.TOOLFLDrowStart(row)} : qpoint{area.TOOLFLDrowStart(row), p.y};
    int32_t w = 0, h = 0;
    // The size is asked for the target area, not taken from the present rect, since the toolbar
    // may change between horizontal and vertical on the way.
    toolbar.sizeInField(area, w, h);
    place.outline = qrect{area.rect.left + place.at.x, area.rect.top + place.at.y, area.rect.left + place.at.x + w - 1,
                          area.rect.top + place.at.y + h - 1};
    return place;
}

void TOOLMOVEdrop(toolwindow& toolbar, qpoint press, qpoint release)
{
    const TOOLMOVEplace place = TOOLMOVEtarget(toolbar, press, release);
    toolbarfld* from = toolbar.field;
    toolbarfld* target = place.target;
    if (!target)
        return;
    if (target->isHolder()) {
        if (from->isHolder()) {
            qrect& f = toolbar.floatingRect;
            // The new rectangle is worked out completely from the old f before it is assigned, so
            // the size is preserved. The toolbar stays in the holder, and the new place is also
            // kept as its preferred one.
            f = qrect{place.at.x, place.at.y, place.at.x + f.right - f.left, place.at.y + f.bottom - f.top};
            toolbar.hasPreferred = true;
            toolbar.preferred = place.at;
        } else {
            // Copied before the removal, which may change the toolbar's rectangle. The docked
            // place and the old field are recorded afterwards on the toolbar.
            const qrect docked = toolbar.rect;
            from->TOOLFLDremove(toolbar, nullptr, nullptr, false);
            toolbar.dockedRect = docked;
            toolbar.previousField = from;
            target->TOOLFLDdock(toolbar, &place.at, nullptr, false);
        }
        TOOLSCREENchanged();
        return;
    }
    qpoint origin = place.at;
    if (from == target) {
        // The size is measured while the toolbar is still in the area; then it is taken out and
        // dropped back in, so that its old place is free when the new one is worked out.
        int32_t w = 0, h = 0;
        toolbar.sizeInField(*target, w, h);
        qrect r{origin.x, origin.y, origin.x + w - 1, origin.y + h - 1};
        target->TOOLFLDremove(toolbar, &r, &origin, false);
        target->TOOLFLDdropAt(toolbar, r);
    } else {
        // Only a docked rectangle is kept here. A floating toolbar's rect starts at (0, 0) and
        // says nothing about a place in an area.
        if (!from->isHolder())
            toolbar.dockedRect = toolbar.rect;
        from->TOOLFLDremove(toolbar, nullptr, nullptr, false);
        toolbar.previousField = from;
        // At this point the toolbar is already out of the holder, so when the area refuses it, it
        // must be put back there or no field would show it.
        if (!target->TOOLFLDdock(toolbar, &origin, nullptr, false) && from->isHolder())
            TOOLFLOATdock(toolbar, nullptr);  // a vertical area refused it: it floats on
    }
    TOOLSCREENchanged();
}
