// Window objects: creation, closing and freeing, the two lists, order and activation, iteration
// and lookup, and the docking manager's windows. See xwnd.h; geometry, titles, icons and states
// are in xwndgeometry.cpp.
#include "platform/xwnd.h"

#include <cstdlib>
#include <vector>

#include "core/appevent.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/services.h"
#include "os/input.h"
#include "os/update.h"
#include "platform/displaysettings.h"
#include "platform/framebar.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wobproc.h"

namespace {

constexpr const char* moduleTag = "XWND";

// Two doubly linked lists, frontmost window first, with the links inside the objects. Each
// object's listHead and listTail point at the members here, so this struct has to stay at its
// address; XWNDreset therefore assigns it in place.
struct Lists {
    xwnd* normalHead = nullptr;
    xwnd* normalTail = nullptr;
    xwnd* floatHead = nullptr;
    xwnd* floatTail = nullptr;
    // The head of the list that was last brought forward; it also decides which list an iteration
    // starts with.
    xwnd* top = nullptr;
    uint32_t serial = 0;
    // Set while XWNDfreePending runs, so that a nested call turns back.
    bool freeing = false;
    xwnd* lastDocument = nullptr;
    std::vector<xwnd*> unlisted;  // kinds 5 and 6, in no list, freed at the end all the same
};

Lists& lists()
{
    static Lists l;
    return l;
}

const PLATservices& plat() { return PLATserviceTable(); }

os::Win frameWindow() { return APPshell().frame; }

// listHead names the list an object belongs to. It is set before the object is linked, so it does
// not prove that the links are in place.
bool inList(const xwnd* o) { return o && o->listHead; }

int32_t rootKind(const xwnd* o) { return o->rootField && plat().fields.kind ? plat().fields.kind(o->rootField) : 0; }

bool isToolbarRoot(const xwnd* o) { return rootKind(o) == XWNDtoolbarKind; }

void listChanged()
{
    WNDwindowBar::the().rebuild(true);  // the window bar follows the window list
    SVCtell(plat().windows.listChanged);
}

void unlink(xwnd* o)
{
    if (!o->listHead)
        return;
    // An object that has a list but was never linked has no neighbours and is neither head nor
    // tail, so these tests leave the list untouched. listHead itself stays set, which allows
    // linking again at once.
    if (o->prev)
        o->prev->next = o->next;
    else if (*o->listHead == o)
        *o->listHead = o->next;
    if (o->next)
        o->next->prev = o->prev;
    else if (*o->listTail == o)
        *o->listTail = o->prev;
    o->next = o->prev = nullptr;
}

// The object must be out of its list, with listHead and listTail set; the same holds for linkBack
// and linkAfter.
void linkFront(xwnd* o)
{
    o->prev = nullptr;
    o->next = *o->listHead;
    if (o->next)
        o->next->prev = o;
    else
        *o->listTail = o;
    *o->listHead = o;
}

void linkBack(xwnd* o)
{
    o->next = nullptr;
    o->prev = *o->listTail;
    if (o->prev)
        o->prev->next = o;
    else
        *o->listHead = o;
    *o->listTail = o;
}

// Both objects must belong to the same list, because the tail updated here is the one of o.
void linkAfter(xwnd* o, xwnd* before)
{
    o->prev = before;
    o->next = before->next;
    if (o->next)
        o->next->prev = o;
    else
        *o->listTail = o;
    before->next = o;
}

void startObject(xwnd* o)
{
    // Registration comes before the system window: onCreate turns down a pointer that XWNDisObject
    // does not know.
    o->alive = 1;
    o->serial = ++lists().serial;
    REGenter(o, XWNDtag, o->serial);
}

// Creates the system window of an object, or reports fatal error 1443 from the given line.
void createSystemWindow(xwnd* o, const qrect& r, uint32_t style, uint32_t exStyle, int line)
{
    os::CreateInfo ci;
    ci.className = isToolbarRoot(o) ? "J4Toolbar" : "QChild";
    ci.style = style;
    ci.exStyle = exStyle;
    ci.x = r.left;
    ci.y = r.top;
    ci.width = r.right - r.left + 1;
    // The rectangle includes its right and bottom edges: left 10 and right 109 give a width of
    // 100.
    ci.height = r.bottom - r.top + 1;
    ci.parent = frameWindow();
    // The object's address serves as the child's control id. It is never 0, by which WOBtopChild
    // tells such windows from others.
    ci.id = reinterpret_cast<intptr_t>(o);
    ci.param = o;
    // Without a frame there is no parent for a child window, so the style is dropped.
    if (!ci.parent)
        ci.style &= ~os::ws::child;
    os::Win w = os::winCreate(ci);
    if (!w)
        ERRreport(moduleTag, line, true, XWNDerrNotCreated);
    // onCreate has normally attached the window during winCreate already; this covers a creation
    // in which it did not.
    if (!o->window)
        XWNDattach(o, w);
}

// The root field's layer window fills the client rectangle.
void createRootWindow(xwnd* o)
{
    // Runs after createSystemWindow, as it needs o->window to measure the client area and to serve
    // as the parent.
    const SHELLfields& f = plat().fields;
    if (!o->rootField || !f.createWindow)
        return;
    // The system's right and bottom lie just outside the area: a client area of 640 by 480 becomes
    // 0, 0, 639, 479 for the fields.
    os::Rect c;
    os::winClientRect(o->window, c);
    // The field layer's rectangles include their right and bottom edges.
    qrect client{0, 0, c.right - 1, c.bottom - 1};
    int kind = o->kind & 0xF;
    int border = kind == 0 || kind == 2 ? 3 : 0;
    f.createWindow(o->rootField, o, o->window, client, border, (o->kind & XWNDsizable) != 0);
}

// The first listed object with the same owner (closing a main window closes them all).
std::vector<xwnd*> liveObjects()
{
    // Copies the pointers, normal windows before floating ones, so a caller can close windows
    // without walking a list that changes. Objects in no list are missing, and a pointer may go
    // stale when closing frees others; callers at risk keep the serial with it.
    std::vector<xwnd*> all;
    for (xwnd* o = lists().normalHead; o; o = o->next)
        if (!o->closed)
            all.push_back(o);
    for (xwnd* o = lists().floatHead; o; o = o->next)
        if (!o->closed)
            all.push_back(o);
    return all;
}

void closeOne(xwnd* o)
{
    // A maximised window's buttons leave the frame's menu bar with it.
    if (o->window && os::winIsZoomed(o->window))
        XWNDredrawFrameBar();
    // Closing only marks the object. Memory and system window stay until it is freed, so code
    // further up the call chain can still use them.
    o->closed = 1;
    if (o->rootField)
        SVCtell(plat().fields.windowClosed, o->rootField);
}

void freeObject(xwnd* o)
{
    // The object must still be registered here: destroying the system window sends a message that
    // finds the object through the registry, and onDestroy then drops its system menu and pending
    // key.
    XWNDdestroy(o);
    REGleave(o);
    delete o;
}

// Walks a list from its tail, freeing closed objects; answers whether it freed any.
bool freeClosedIn(xwnd** tail)
{
    bool any = false;
    for (xwnd* o = *tail; o;) {
        if (o->closed) {
            freeObject(o);
            any = true;
            // Freeing an object runs field code and window messages that can change the list, so
            // the walk starts again from the current tail instead of a remembered neighbour.
            o = *tail;
        } else {
            o = o->prev;
        }
    }
    return any;
}

bool isToolbar(xwnd* o) { return isToolbarRoot(o) || XWNDisToolbarWindow(o); }

// The frontmost undocked window now shown in the frame, or null.
xwnd* frontmostShown(bool checked)
{
    os::Win topChild = WOBtopChild(frameWindow());
    xwnd* o = XWNDfirstUndockedWindow(WOBobjectOfWindow(topChild, checked));
    // XWNDfirstUndockedWindow can answer a hidden window when it finds no visible one, hence the
    // test.
    return o && o->window && os::winIsVisible(o->window) ? o : nullptr;
}

void setPosition(xwnd* o, os::Win after, uint32_t flags)
{
    if (o->window)
        os::winSetPos(o->window, after, 0, 0, 0, 0, flags | os::swp::noMove | os::swp::noSize | os::swp::noActivate);
}

}  // namespace

// ---- creation

uint16_t XWNDnormaliseKind(uint16_t kind, bool minBox)
{
    // The low four bits are the frame type. Type 1 with a caption loses the maximise box; types 1
    // to 3 otherwise lose the system menu and the maximise box; types 4 to 6 pass unchanged,
    // without the minimise rule below.
    int frame = kind & 0xF;
    if (frame == 1 && (kind & XWNDcaption))
        kind &= uint16_t(~XWNDmaxBox);
    else if (frame == 1 || frame == 2 || frame == 3)
        kind &= uint16_t(~(XWNDsysMenu | XWNDmaxBox));
    else if (frame >= 4 && frame <= 6)
        return kind;
    // A minimise box is added only where system menu and maximise box both survived, so types 1 to
    // 3 do not get one here.
    if (minBox && (kind & XWNDsysMenu) && (kind & XWNDmaxBox))
        kind |= XWNDminBox;
    return kind;
}

xwnd* XWNDcreateAt(xwnd* o, fldbasic* root, const qrect* rect, uint16_t kind, uint8_t floating)
{
    Lists& l = lists();
    // Root, registration, kind, id and list are all set before createSystemWindow, because the
    // creation message already uses them: onCreate shapes the menu by kind and id and links the
    // object into its list.
    o->rootField = root;
    startObject(o);
    o->kind = XWNDnormaliseKind(kind, true);
    if (root && plat().fields.kind)
        o->id = plat().fields.kind(root);
    int frame = o->kind & 0xF;
    // The caller's wish to float counts only for frame types 4, 7 and 12 to 15. Other types go to
    // the normal list, yet any floating request gives the window the instance window's id in place
    // of its root's.
    bool floats = floating && (frame == 4 || frame == 7 || frame >= 12);
    if (floating)
        o->id = XWNDinstanceWindowId;
    if (frame == 5 || frame == 6) {
        // Without list pointers XWNDattach links nothing; the separate vector lets XWNDdestroyAll
        // find these objects.
        o->listHead = o->listTail = nullptr;
        l.unlisted.push_back(o);
    } else if (floats) {
        o->listHead = &l.floatHead;
        o->listTail = &l.floatTail;
    } else {
        o->listHead = &l.normalHead;
        o->listTail = &l.normalTail;
    }
    uint32_t style = XWNDstyleOfKind(o->kind, false), exStyle = XWNDstyleOfKind(o->kind, true);
    if (frame == 1 && (o->kind & XWNDcaption)) {
        exStyle |= os::wsx::dlgModalFrame;
        // The system does not combine the context help button with minimise or maximise boxes, so
        // it is asked for only when both are absent.
        if (!(o->kind & (XWNDminBox | XWNDmaxBox)) && (o->kind & XWNDcontextHelp))
            exStyle |= os::wsx::contextHelp;
    }
    qrect r = rect ? *rect : qrect{};
    createSystemWindow(o, r, style, exStyle, __LINE__);
    if (!isToolbarRoot(o))
        listChanged();
    if (root) {
        XWNDsetIcon(o, 2006);
        createRootWindow(o);
    }
    return o;
}

xwnd* XWNDcreate(xwnd* o, fldbasic* root, uint32_t templateNumber)
{
    Lists& l = lists();
    o->rootField = root;
    startObject(o);
    o->templateNumber = templateNumber;
    o->listHead = &l.normalHead;
    o->listTail = &l.normalTail;
    if (root && plat().fields.kind)
        o->id = plat().fields.kind(root);
    RESreader reader;
    // Without its template the object is returned registered, but with no system window and not
    // linked into the list.
    if (!RESopen(reader, templateNumber, 0, 0, 0))
        return o;
    RESrect dialog;
    uint16_t kind;
    str255 caption;
    RESgetDialog(reader, dialog, kind, caption);
    o->kind = XWNDnormaliseKind(kind, true);
    qrect r = XWNDwindowRectFromClient(o->kind, qrect{dialog.left, dialog.top, dialog.right, dialog.bottom});
    // Adding the frame around the client area can push an edge below zero. The whole window is
    // then shifted and its size kept: left -4 and right 200 become 0 and 204.
    if (r.left < 0) {
        r.right -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        r.bottom -= r.top;
        r.top = 0;
    }
    str255 title;
    int32_t icon = XWNDsplitCaption(caption, title);
    uint32_t style = XWNDstyleOfKind(o->kind, false), exStyle = XWNDstyleOfKind(o->kind, true);
    if (!(style & (os::ws::minimizeBox | os::ws::maximizeBox)))
        exStyle |= os::wsx::contextHelp;
    createSystemWindow(o, r, style, exStyle, __LINE__);
    XWNDsetTitle(o, title);
    if (templateNumber != 400 && templateNumber != 401 && templateNumber != 700) {
        XWNDsetIcon(o, icon);
        createRootWindow(o);
    }
    // The reader is passed on while still open, so it is closed only after the fields are built.
    if (root)
        SVCtell(plat().windows.buildFromTemplate, reader, root);
    RESclose(reader);
    return o;
}

int32_t XWNDsplitCaption(const strxxx& caption, strxxx& title)
{
    title = caption;
    // Positions count from 1, and 0 means not found. For "Name+2010~Orders" the tilde is at 10 and
    // the plus at 5: the title becomes "Orders" and the icon 2010. Without a tilde the whole
    // caption is the title, and the icon is 2000.
    int tilde = caption.pos('~', STRtagNeutral);
    if (tilde <= 0)
        return 2000;
    title.mid(caption, tilde + 1, caption.length() - tilde);
    int plus = 0;
    // Searched backwards from the tilde, so the last plus before it counts; an earlier one belongs
    // to the text.
    for (int i = tilde - 1; i >= 1 && !plus; --i)
        if (caption.chars()[i - 1] == '+')
            plus = i;
    if (!plus)
        return 2000;
    int32_t icon = 0;
    // Reading stops at the first character that is no digit; no digits at all give 0. Digits are
    // ignored once the number has reached 100000000, so the largest result is 999999999, which
    // fits 32 bits.
    for (int i = plus + 1; i < tilde && caption.chars()[i - 1] >= '0' && caption.chars()[i - 1] <= '9'; ++i)
        icon = icon < 100000000 ? icon * 10 + (caption.chars()[i - 1] - '0') : icon;
    return icon;
}

void XWNDattach(xwnd* o, os::Win window)
{
    o->window = window;
    // A window alone in its list has no neighbours either, so the head is compared to tell linked
    // from unlinked. A second call therefore does not link twice. New windows start at the back
    // until they are brought forward.
    if (o->listHead && !o->prev && !o->next && *o->listHead != o)
        linkBack(o);
}

// ---- closing and freeing

uint8_t XWNDclose(xwnd* o, uint8_t freeNow, int argument)
{
    if (!XWNDisObject(o) || o->closed)
        return 0;
    const SHELLfields& f = plat().fields;
    // The field layer can refuse the close; nothing has been changed by then.
    if (o->rootField && f.canClose && !f.canClose(o->rootField, argument))
        return 0;
    fldbasic* owner = o->owner;
    // Closing the owner's main window closes every listed window of that owner, and after them the
    // owner itself.
    if (owner && f.mainWindowOf && f.mainWindowOf(owner) == o) {
        for (xwnd* other : liveObjects())
            if (other->owner == owner)
                closeOne(other);
        // An object that is in no list was not reached by the loop.
        if (!o->closed)
            closeOne(o);
        if (f.activeInstance && f.activeInstance() == owner)
            SVCtell(f.setActiveInstance, nullptr);
        SVCtell(f.closeOwner, owner);
    } else {
        closeOne(o);
    }
    // Closing the owner may have freed the object already, so it is asked for again.
    if (freeNow && XWNDisObject(o))
        freeObject(o);
    return 1;
}

void XWNDcloseAll()
{
    // Collected first and closed afterwards, since closing one window may free others. Address and
    // serial are kept together, so a new object at a reused address is not mistaken for the
    // remembered one.
    std::vector<std::pair<xwnd*, uint32_t>> bound;
    xwnd* o = nullptr;
    while (XWNDprevWindow(o))
        if (o->instanceBound)
            bound.emplace_back(o, o->serial);
    for (auto [w, serial] : bound)
        if (REGisLive(w, XWNDtag, serial) && !w->closed)
            XWNDclose(w, 0, 1);
}

void XWNDcloseByCommand(int command)
{
    Lists& l = lists();
    xwnd* ref = l.top;
    // The reference is the top window, unless a document window leads the normal list. A floating
    // window in front thus does not stand in for the document behind it.
    if (!ref || (l.normalHead && XWNDisDocumentWindow(l.normalHead)))
        ref = l.normalHead;
    std::vector<std::pair<xwnd*, uint32_t>> chosen;
    bool refToolbar = ref && isToolbar(ref);
    // Toolbars are passed over by all three commands. The first takes the windows of the
    // reference's owner; the second takes windows without an owner or of another owner, but not
    // the reference itself.
    for (xwnd* o : liveObjects()) {
        bool take = false;
        if (command == ACMDcloseTopWindow)
            take = ref && !refToolbar && o->owner == ref->owner;
        else if (command == ACMDcloseOtherWindows)
            take = o != ref && !isToolbar(o) && (!o->owner || !ref || o->owner != ref->owner);
        else if (command == ACMDcloseAllButToolbars)
            take = !isToolbar(o);
        if (take)
            chosen.emplace_back(o, o->serial);
    }
    for (auto [o, serial] : chosen)
        if (REGisLive(o, XWNDtag, serial) && !o->closed)
            XWNDclose(o, 0, 1);
}

uint8_t XWNDfreePending()
{
    Lists& l = lists();
    // Freeing runs field code and window messages that can lead back here; the nested call answers
    // 0 and leaves the outer walk undisturbed.
    if (l.freeing)
        return 0;
    l.freeing = true;
    bool any = freeClosedIn(&l.normalTail);
    // The call stands before the ||, or the floating list would be skipped whenever the normal
    // list had freed something.
    any = freeClosedIn(&l.floatTail) || any;
    l.freeing = false;
    return any ? 1 : 0;
}

// Takes the object apart but does not delete it: callers then remove it from the registry and
// delete it. The destroying flag makes a repeated call return at once and tells onDestroy not to
// free the object itself.
void XWNDdestroy(xwnd* o)
{
    Lists& l = lists();
    if (o->destroying)
        return;
    o->destroying = 1;
    const SHELLfields& f = plat().fields;
    delete o->title;
    o->title = nullptr;
    bool wasToolbar = false;
    if (fldbasic* root = o->rootField) {
        // Asked while the root still exists, since the answer comes from its kind.
        wasToolbar = isToolbarRoot(o);
        SVCtell(f.setWindowObject, root, nullptr, os::Win(0));
        // Cleared before the field is destroyed, so that messages arriving meanwhile do not reach
        // a root that is going away.
        o->rootField = nullptr;
        SVCtell(f.destroy, root);
    }
    bool wasTop = false;
    // Remembered because listHead is cleared below, while the successor is looked for in the same
    // list at the end.
    xwnd** ownHead = o->listHead;
    if (o->listHead) {
        wasTop = l.top == o && !o->prev;
        unlink(o);
        o->listHead = o->listTail = nullptr;
    }
    if (l.top == o)
        l.top = nullptr;
    std::erase(l.unlisted, o);
    if (l.lastDocument == o)
        l.lastDocument = nullptr;
    // The object has left the lists by now, so messages sent during the destruction do not meet it
    // there. The flag is already set when onDestroy caused this call, and the window is then left
    // alone.
    if (!o->destroyed && o->window) {
        o->destroyed = 1;
        os::winDestroy(o->window);
    }
    o->window = 0;
    // A release service takes precedence. The platform's own cache gets the icon back only when no
    // windowIcon service is present either.
    if (o->iconHandle) {
        if (plat().windows.releaseWindowIcon)
            plat().windows.releaseWindowIcon(o->iconHandle);
        else if (!plat().windows.windowIcon)
            ICNreleaseWindowIcon(os::Handle(o->iconHandle));  // one of the platform's own cache
        o->iconHandle = 0;
    }
    if (frameWindow()) {
        if (wasTop) {
            // The successor is the front of the object's own list, then of the normal list, then
            // of the floating one; it is raised without taking the focus.
            xwnd* next = ownHead && *ownHead ? *ownHead : l.normalHead ? l.normalHead : l.floatHead;
            if (next)
                XWNDbringToFront(next, 0, 0);
            else
                l.top = nullptr;
        }
        if (!wasToolbar)
            listChanged();
    }
}

void XWNDdestroyAll()
{
    Lists& l = lists();
    // Each turn removes the object it frees from its list, which ends the loop; the vector below
    // shrinks in the same way through XWNDdestroy.
    while (xwnd* o = l.normalTail ? l.normalTail : l.floatTail)
        freeObject(o);
    while (!l.unlisted.empty())
        freeObject(l.unlisted.back());
}

void XWNDreset()
{
    XWNDdestroyAll();
    Lists& l = lists();
    // The count goes on across a reset, so a serial remembered earlier does not match a new
    // object.
    uint32_t serial = l.serial;
    l = Lists{};
    l.serial = serial;
}

// ---- order and activation

xwnd* XWNDtopWindow() { return lists().top; }

xwnd* XWNDmaximisedInFrame()
{
    for (xwnd* o = lists().normalHead; o; o = o->next) {
        if (o->closed || !o->window || !os::winIsVisible(o->window))
            continue;
        // Only the front one counts: a maximised window behind another shows no buttons.
        return os::winIsZoomed(o->window) && os::winParent(o->window) == frameWindow() ? o : nullptr;
    }
    return nullptr;
}

void XWNDredrawFrameBar()
{
    if (os::Win frame = frameWindow()) {
        // A null region would mean the whole client area; the empty one confines the redraw to the
        // window's frame, where the menu bar is.
        os::Region none;
        os::winRedraw(frame, nullptr, &none, os::redraw::frame | os::redraw::invalidate | os::redraw::noChildren);
    }
}
xwnd* XWNDnormalHead() { return lists().normalHead; }
xwnd* XWNDfloatingHead() { return lists().floatHead; }
xwnd* XWNDlistHeadOf(const xwnd* o) { return o && o->listHead ? *o->listHead : nullptr; }

void XWNDbringToFront(xwnd* o, uint8_t activate, uint8_t restore)
{
    Lists& l = lists();
    if (!XWNDisObject(o))
        return;
    if (activate && restore && o->minimised)
        XWNDrestore(o, 1, 1);
    bool dockToolbar = XWNDisToolbarWindow(o);
    // Toolbar windows of the dock manager keep their place in the list, as the manager orders them
    // itself.
    if (o->listHead && *o->listHead != o && !dockToolbar) {
        unlink(o);
        linkFront(o);
    }
    // Taken before the order changes: if o was in front already, the other captions need no
    // update.
    xwnd* frontmost = frontmostShown(false);
    if (XWNDhasDockManager() && dockToolbar) {
        XWNDbringToolbarToFront(o);
        return;
    }
    uint32_t show =
        !activate && o->window && !os::winIsVisible(o->window) && !isToolbarRoot(o) ? os::swp::showWindow : 0;
    // With floating windows present a document window goes no higher than just behind the last of
    // them. They are raised first, so that the tail of their list is the lowest and can serve as
    // the mark.
    if (l.floatHead && XWNDisDocumentWindow(o)) {
        XWNDraiseFloating();
        setPosition(o, l.floatTail->window, show);
    } else {
        setPosition(o, os::swp::top, show);
    }
    l.top = XWNDlistHeadOf(o) ? XWNDlistHeadOf(o) : o;
    XWNDsetCaptionActive(o, 1);
    if (frontmost != o)
        XWNDupdateCaptions();
    if (l.floatHead == o)
        XWNDraiseFloating();
    // The focus comes last, once the window is shown and in its place.
    if (activate)
        XWNDsetFocus(o);
}

void XWNDsendToBack(xwnd* o, uint8_t activate)
{
    Lists& l = lists();
    if (!XWNDisObject(o) || !o->listHead || XWNDisToolbarWindow(o) || *o->listTail == o)
        return;
    bool wasTop = l.top == o;
    unlink(o);
    linkBack(o);
    bool floating = o->listHead == &l.floatHead;
    // A floating window goes behind the last of its own list and not to the bottom, where the
    // documents would cover it. The previous object exists here, because o was not the tail and is
    // not the only one.
    if (floating && l.floatHead != o)
        setPosition(o, o->prev->window, 0);
    else if (!floating && l.normalHead != o)
        setPosition(o, os::swp::bottom, 0);
    if (activate && wasTop)
        XWNDbringToFront(*o->listHead, 1, 0);
}

void XWNDplaceBehind(xwnd* o, xwnd* other)
{
    Lists& l = lists();
    // Only two windows of the same list can be ordered this way; floating and normal ones keep to
    // their own lists.
    if (!XWNDisObject(o) || !XWNDisObject(other) || o == other || !o->listHead || o->listHead != other->listHead ||
        XWNDisToolbarWindow(o))
        return;
    bool wasTop = l.top == o;
    unlink(o);
    linkAfter(o, other);
    setPosition(o, other->window, 0);
    if (wasTop)
        XWNDbringToFront(*o->listHead, 1, 0);
}

void XWNDsetCaptionActive(xwnd* o, uint8_t on)
{
    // This message redraws the caption as active or not; the system's activation does not move
    // with it.
    if (o && o->window)
        os::msgSend(o->window, os::msg::ncActivate, on ? 1 : 0, 0);
}

void XWNDupdateCaptions()
{
    const SHELLfields& f = plat().fields;
    xwnd* first = XWNDfirstUndockedWindow(WOBobjectOfWindow(WOBtopChild(frameWindow()), true));
    bool firstFloating = false;
    if (first) {
        firstFloating = XWNDisFloating(first);
        // The active instance follows the front window's owner, and there is none while that
        // window is minimised.
        if (first->owner && !first->closed)
            SVCtell(f.setActiveInstance, first->minimised ? nullptr : first->owner);
    }
    bool appActive = frameWindow() && XWNDactiveHwnd() == frameWindow();
    xwnd* lead = nullptr;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        bool active;
        // The first window of the iteration leads and looks active whenever the frame does.
        if (!lead) {
            lead = o;
            active = appActive;
        } else if (first && firstFloating) {
            // With a floating window in front, all floating windows and the document leading the
            // normal list look active together.
            active = appActive && (XWNDisFloating(o) || (o == lists().normalHead && XWNDisDocumentWindow(o)));
        } else {
            // Otherwise the windows that share the leading window's owner look active with it.
            active = appActive && lead->owner && o->owner == lead->owner;
        }
        XWNDsetCaptionActive(o, active);
    }
}

void XWNDsetFocus(xwnd* o)
{
    if (!XWNDisObject(o) || !o->window)
        return;
    const SHELLfields& f = plat().fields;
    // The field last remembered by XWNDsetFocusField gets the focus back; without one the system
    // window takes it.
    if (o->focusField && f.setFocusField)
        f.setFocusField(o->focusField);
    else
        os::focusSet(o->window);
}

fldbasic* XWNDsetFocusField(xwnd* o, fldbasic* field)
{
    fldbasic* old = o->focusField;
    if (!field || field == old)
        return old;
    const SHELLfields& f = plat().fields;
    // The real focus moves only if the old field holds it now. Otherwise the new field is just
    // remembered until XWNDsetFocus is called.
    if (old && f.focusField && f.focusField() == old)
        SVCtell(f.setFocusField, field);
    o->focusField = field;
    return old;
}

// ---- iteration and lookup

namespace {

// The list iteration starts with (the top window's, else the normal list) and the other one.
void iterationLists(xwnd**& first, xwnd**& second, xwnd**& firstTail, xwnd**& secondTail)
{
    // The addresses of the list members are handed out, so the iterators can compare them with an
    // object's listHead to see which list it is in.
    Lists& l = lists();
    bool floatFirst = l.top && l.top->listHead == &l.floatHead;
    first = floatFirst ? &l.floatHead : &l.normalHead;
    firstTail = floatFirst ? &l.floatTail : &l.normalTail;
    second = floatFirst ? &l.normalHead : &l.floatHead;
    secondTail = floatFirst ? &l.normalTail : &l.floatTail;
}

}  // namespace

uint8_t XWNDnextWindow(xwnd*& o)
{
    Lists& l = lists();
    xwnd **first, **second, **firstTail, **secondTail;
    iterationLists(first, second, firstTail, secondTail);
    bool floating = l.floatHead != nullptr;
    xwnd* n;
    // Null starts the iteration. The step to the second list happens only from the first, so the
    // end of the second ends it, with o null and the answer 0. The current object must stay alive
    // between calls, as its links lead on.
    if (!o)
        n = floating && l.top && l.top->listHead == first ? l.top : *first;
    else
        n = o->next ? o->next : (floating && o->listHead == first ? *second : nullptr);
    while (n && n->closed)
        n = n->next ? n->next : (floating && n->listHead == first ? *second : nullptr);
    o = n;
    return n ? 1 : 0;
}

uint8_t XWNDprevWindow(xwnd*& o)
{
    Lists& l = lists();
    xwnd **first, **second, **firstTail, **secondTail;
    iterationLists(first, second, firstTail, secondTail);
    bool floating = l.floatHead != nullptr;
    // This is no mirror image of XWNDnextWindow: both begin with the same list. With A B in the
    // first list and C D in the second, next gives A B C D and this gives B A D C.
    auto step = [&](xwnd* p) { return p->prev ? p->prev : (floating && p->listHead == first ? *secondTail : nullptr); };
    xwnd* n = o ? step(o) : *firstTail;
    while (n && n->closed)
        n = step(n);
    o = n;
    return n ? 1 : 0;
}

// The normal list is searched first and from the front, so of several windows with one id the
// frontmost normal one is found. Closed windows do not count.
xwnd* XWNDfindById(int32_t id)
{
    for (xwnd* o = lists().normalHead; o; o = o->next)
        if (!o->closed && o->id == id)
            return o;
    for (xwnd* o = lists().floatHead; o; o = o->next)
        if (!o->closed && o->id == id)
            return o;
    return nullptr;
}

// The tag makes a live object of another type fail the test.
bool XWNDisObject(const void* object) { return object && REGisLive(object, XWNDtag); }

uint8_t WNDisLiveTopWindow(const void* object)
{
    if (!XWNDisObject(object))
        return 0;
    auto* o = static_cast<xwnd*>(const_cast<void*>(object));
    // A toolbar window counts even if it is in no list.
    if (XWNDisToolbarWindow(o))
        return 1;
    return inList(o) && !o->closed ? 1 : 0;
}

// The number startObject will give to the next object.
uint32_t XWNDnextSerial() { return lists().serial + 1; }

// ---- the lists as other layers ask them

uint8_t XWNDisFloating(const xwnd* o) { return o && o->listHead == &lists().floatHead ? 1 : 0; }

uint8_t XWNDisDocumentWindow(const xwnd* o)
{
    return o && o->listHead == &lists().normalHead && o->id == XWNDinstanceWindowId && !(o->kind & XWNDhiddenFromList)
               ? 1
               : 0;
}

uint8_t XWNDisFloatingOrDocument(const xwnd* o) { return XWNDisFloating(o) || XWNDisDocumentWindow(o); }

void XWNDnoteActivation(xwnd* o)
{
    // Noted only while floating windows exist.
    if (lists().floatHead && XWNDisDocumentWindow(o))
        lists().lastDocument = o;
}

xwnd* XWNDlastDocumentWindow() { return lists().lastDocument; }

void XWNDraiseFloating()
{
    Lists& l = lists();
    if (!l.floatHead)
        return;
    xwnd* active = WOBobjectOfWindow(WOBtopChild(frameWindow()), true);
    // If something other than a floating or document window is in front, the floating ones stay
    // where they are and do not cover it.
    if (!XWNDisFloatingOrDocument(active))
        return;
    // Each window is put on top in turn, starting with the tail, so the head ends up highest: a
    // list of A, B, C is raised as C, B, A.
    for (xwnd* o = l.floatTail; o; o = o->prev)
        setPosition(o, os::swp::top, 0);
}

// ---- the docking manager's windows

uint8_t XWNDhasDockManager() { return SVCask(plat().frame.dockManager, false) ? 1 : 0; }

uint8_t XWNDisToolbarWindow(xwnd* o)
{
    const SHELLframe& f = plat().frame;
    if (!o || !XWNDhasDockManager())
        return 0;
    return SVCask(f.isDockArea, false, o) || SVCask(f.isFloatingToolbar, false, o) ? 1 : 0;
}

xwnd* XWNDfrontToolbarWindow()
{
    const SHELLframe& f = plat().frame;
    if (!XWNDhasDockManager())
        return nullptr;
    if (xwnd* o = SVCask(f.firstFloatingToolbar, (xwnd*)nullptr))
        return o;
    return SVCask(f.firstRaisedArea, (xwnd*)nullptr);
}

void XWNDbringWindowToTop(xwnd* o)
{
    if (o && o->window)
        setPosition(o, os::swp::top, 0);
}

void XWNDbringToolbarToFront(xwnd* o)
{
    const SHELLframe& f = plat().frame;
    if (SVCask(f.isFloatingToolbar, false, o)) {
        SVCtell(f.moveFloatingToEnd, o);
        // A floating toolbar stays just behind the first raised dock area; only without such an
        // area does it go to the very top.
        if (xwnd* area = SVCask(f.firstRaisedArea, (xwnd*)nullptr); area && area->window) {
            setPosition(o, area->window, 0);
            return;
        }
    } else if (SVCask(f.isDockArea, false, o)) {
        SVCtell(f.raiseArea, o);
    }
    XWNDbringWindowToTop(o);
}

void XWNDredrawDocks()
{
    if (XWNDhasDockManager())
        SVCtell(plat().frame.redrawDocks);
}

xwnd* XWNDfirstUndockedWindow(xwnd* o)
{
    if (!o || (o->window && os::winIsVisible(o->window) && !XWNDisToolbarWindow(o)))
        return o;
    xwnd* candidate = nullptr;
    // Goes down through the siblings and passes over toolbar windows. If no visible window object
    // turns up, the answer comes from the last sibling considered and may be hidden or null, so
    // callers test it.
    for (os::Win w = o->window ? os::winRelated(o->window, os::rel::next) : 0; w;
         w = os::winRelated(w, os::rel::next)) {
        xwnd* c = WOBobjectOfWindow(w, true);
        if (c && XWNDisToolbarWindow(c))
            continue;
        candidate = c;
        if (c && c->window && os::winIsVisible(c->window))
            return c;
    }
    return candidate;
}

void XWNDapplyZOrderRule(xwnd* o, os::WinPos& pos)
{
    // Only requests for the very top are changed; a window placed behind a given one keeps that
    // place.
    if ((pos.flags & os::swp::noZOrder) || pos.after != os::swp::top)
        return;
    if (isToolbarRoot(o))
        return;
    if (!XWNDhasDockManager() || XWNDisToolbarWindow(o) || o->mayCoverToolbars)
        return;
    // The request becomes a place right behind the front toolbar window. A window cannot be placed
    // behind itself, hence the last test.
    if (xwnd* front = XWNDfrontToolbarWindow(); front && front->window && front->window != o->window)
        pos.after = front->window;
}

// ---- the window objects as the kernel and the shell ask them (platform/provides.cpp)

namespace {

// The windows the quit closes before the others: the data file browser (asking), and the value
// viewers bound to a reference and of a value (without asking).
constexpr int32_t quitAskingWindow = 60;
constexpr int32_t quitViewerWindows[] = {1930, 1940};
// The close command that takes every window but the toolbars.
constexpr int closeAllButToolbars = 48;

}  // namespace

bool XWNDisOpen(int32_t id) { return XWNDfindById(id) != nullptr; }

void* XWNDnextObject(void* after)
{
    xwnd* o = static_cast<xwnd*>(after);
    return XWNDnextWindow(o) ? o : nullptr;
}

int32_t XWNDobjectId(void* object) { return object ? static_cast<xwnd*>(object)->id : 0; }

fldbasic* XWNDobjectRoot(void* object) { return object ? static_cast<xwnd*>(object)->rootField : nullptr; }

bool XWNDisTopWindow(void* object) { return object && object == XWNDtopWindow(); }

void* XWNDtopObject() { return XWNDtopWindow(); }

fldbasic* XWNDtopWindowField()
{
    xwnd* top = XWNDtopWindow();
    return top && !top->closed ? top->rootField : nullptr;
}

void XWNDcloseForQuit()
{
    if (xwnd* browser = XWNDfindById(quitAskingWindow))
        XWNDclose(browser, 0, 0);
    for (int32_t id : quitViewerWindows)
        while (xwnd* o = XWNDfindById(id))
            if (!XWNDclose(o, 1, 1))
                break;
    XWNDfreePending();
    XWNDcloseByCommand(closeAllButToolbars);
}

bool XWNDfreeDeferred() { return XWNDfreePending() != 0; }

bool XWNDisMinimisedObject(void* object) { return XWNDisObject(object) && static_cast<xwnd*>(object)->minimised; }

os::Win XWNDwindowOfObject(void* object)
{
    return XWNDisObject(object) ? static_cast<xwnd*>(object)->window : os::Win(0);
}

void XWNDhandleAppEvent(qappevent& event, qevent*& result)
{
    XWNDhandleEvent(static_cast<xwnd*>(event.window), event, result);
}
