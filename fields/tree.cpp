// The field tree, lookup, focus and deferred field work: see tree.h.
#include "fields/tree.h"

#include <string>

#include "core/errors.h"
#include "exec/tasks.h"
#include "fields/container.h"
#include "fields/eventproc.h"
#include "fields/fieldevent.h"
#include "fields/services.h"
#include "library/instance.h"
#include "library/openlibs.h"
#include "notation/item.h"
#include "os/input.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/corestartup.h"
#include "platform/shell.h"
#include "platform/xwnd.h"

// ---- tree

void FLDlink(fldbasic* f, fldbasic* parent, fldbasic* after)
{
    // Sibling order is kept in a doubly linked list with both ends held by the parent. With
    // children A, B and after = A, f gets prev A and next B, then B's back link and A's forward
    // link are turned to f. A null after puts f in front of the old first child. The caller must
    // have f out of its former list first.
    f->parent = parent;
    // A field without a parent joins no list, so its sibling links are left as they were.
    if (!parent)
        return;
    f->prevSibling = after;
    f->nextSibling = after ? after->nextSibling : parent->firstChild;
    if (f->nextSibling)
        f->nextSibling->prevSibling = f;
    else
        parent->lastChild = f;
    if (after)
        after->nextSibling = f;
    else
        parent->firstChild = f;
}

// Takes f out of its siblings' chain. f->parent keeps its old value, so a caller that goes on
// using f has to link it anew, as FLDmoveTo does.
void FLDunlink(fldbasic* f)
{
    // The ancestors, from the parent up to the top, are told while f still has its sibling links,
    // so childRemoved can still read the neighbours.
    for (fldbasic* up = f->parent; up; up = up->parent)
        up->childRemoved(f);
    if (f->prevSibling)
        f->prevSibling->nextSibling = f->nextSibling;
    if (f->nextSibling)
        f->nextSibling->prevSibling = f->prevSibling;
    f->prevSibling = f->nextSibling = nullptr;
}

// The replacement is linked directly behind old and its window placed directly behind old's in
// z-order, so it holds the same position once old is gone. Old is deleted here, and callers must
// drop their pointers to it.
void FLDreplaceBy(fldbasic* old, fldbasic* replacement)
{
    FLDlink(replacement, old->parent, old);
    os::Win o = FLDgetHwnd(old), n = FLDgetHwnd(replacement);
    if (o && n)
        WNDsetWindowPos(n, o, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize);
    // The roles are handed over while old still exists, hence before the delete.
    FLDpassButtonRoles(old, replacement);
    delete old;
}

// The field becomes the first child of its new parent. With a null newParent it ends up as a top
// field without siblings, and its native window stays under the window it had.
void FLDmoveTo(fldbasic* f, fldbasic* newParent)
{
    FLDunlink(f);
    FLDlink(f, newParent, nullptr);
    // The new native parent is the fieldWindow of newParent, not the client window that FLDgetHwnd
    // would prefer.
    if (os::Win w = FLDgetHwnd(f); w && newParent)
        WNDsetParent(w, newParent->fieldWindow);
}

namespace {

bool inside(fldbasic* root, fldbasic* f)
{
    // The climb starts at the parent, so a root does not count as inside itself; a null f gives
    // false.
    for (fldbasic* at = f ? f->parent : nullptr; at; at = at->parent)
        if (at == root)
            return true;
    return false;
}

}  // namespace

namespace {

// One step of a pre-order walk below the root, forward (first child, next sibling) or backward.
bool stepInTree(fldbasic* root, fldbasic*& pos, bool descend, bool enterSubwindow, bool forward)
{
    // Backward swaps both directions but still visits a parent before its children, so it is not
    // the exact reverse of forward. For a root with A(A1, A2) and B, forward gives A, A1, A2, B
    // and backward gives B, A, A2, A1.
    auto first = [&](fldbasic* f) { return forward ? f->firstChild : f->lastChild; };
    auto sibling = [&](fldbasic* f) { return forward ? f->nextSibling : f->prevSibling; };
    // A null position, the root itself or a field outside the root starts the walk afresh.
    // enterSubwindow matters only here, when the root itself is a subwindow.
    if (!pos || !inside(root, pos)) {
        if (root->kind == FLDkindSubwindow && !enterSubwindow) {
            pos = nullptr;
            return false;
        }
        pos = first(root);
        return pos != nullptr;
    }
    // A subwindow met on the way is visited but its children are skipped. A caller passes descend
    // = false to skip the children of the current field.
    if (descend && first(pos) && pos->kind != FLDkindSubwindow) {
        pos = first(pos);
        return true;
    }
    // Without a child to enter, the walk climbs to the nearest field that has a sibling in the
    // walking direction. It stops at the root before looking at the root's own siblings, which
    // keeps it within the subtree.
    for (fldbasic* at = pos; at && at != root; at = at->parent)
        if (sibling(at)) {
            pos = sibling(at);
            return true;
        }
    // The position is reset at the end, so a further call with it would begin again; loops must
    // stop on false.
    pos = nullptr;
    return false;
}

}  // namespace

bool FLDnextInTree(fldbasic* root, fldbasic*& pos, bool descend, bool enterSubwindow)
{
    return stepInTree(root, pos, descend, enterSubwindow, true);
}

// The forward walk of FLDnextInTree without its subwindow limits: the children of subwindows are
// visited too, and a root that is a subwindow needs no permission.
bool FLDnextInTreeAndParts(fldbasic* root, fldbasic*& pos)
{
    if (!pos || !inside(root, pos)) {
        pos = root->firstChild;
        return pos != nullptr;
    }
    if (pos->firstChild) {
        pos = pos->firstChild;
        return true;
    }
    for (fldbasic* at = pos; at && at != root; at = at->parent)
        if (at->nextSibling) {
            pos = at->nextSibling;
            return true;
        }
    pos = nullptr;
    return false;
}

bool FLDprevInTree(fldbasic* root, fldbasic*& pos, bool descend, bool enterSubwindow)
{
    return stepInTree(root, pos, descend, enterSubwindow, false);
}

// ---- lookup

namespace {

// Decides only whether the lookup goes below a field. A subwindow or toolbar can itself be found
// by number, but the numbers inside it are separate and are reached only by searching from it as
// the container.
bool searchable(const fldbasic* f) { return f->kind != FLDkindSubwindow && f->kind != FLDkindToolbar; }

// Depth-first search: a field is compared before its children, and its children before its next
// sibling, so the first match in that order wins when a number occurs twice. A negative level
// accepts a field of any class level. The container itself is not compared.
fldbasic* findBelow(fldbasic* container, int32_t number, int32_t level)
{
    for (fldbasic* c = container->firstChild; c; c = c->nextSibling) {
        if (c->number == number && (level < 0 || c->classLevel() == level))
            return c;
        if (c->firstChild && searchable(c))
            if (fldbasic* f = findBelow(c, number, level))
                return f;
    }
    return nullptr;
}

fldbasic* findIdentBelow(fldbasic* container, int16_t ident)
{
    for (fldbasic* c = container->firstChild; c; c = c->nextSibling) {
        if (c->ident == ident)
            return c;
        if (c->firstChild && searchable(c))
            if (fldbasic* f = findIdentBelow(c, ident))
                return f;
    }
    return nullptr;
}

bool stopsContainerWalk(int32_t kind)
{
    // Wider than FLDisContainerKind, which leaves out the two design window kinds.
    return kind == FLDkindDesignWindow || kind == FLDkindDesignWindow2 || FLDkindWindow == kind ||
           kind == FLDkindSubwindow || kind == FLDkindToolbarField || kind == FLDkindContainer1068;
}

}  // namespace

fldbasic* FLDfindField(fldbasic* container, int32_t number, bool report, int32_t level)
{
    // A null container counts as not found, so it is reported too when report is set.
    fldbasic* f = container ? findBelow(container, number, level) : nullptr;
    if (!f && report) {
        // The number goes behind the standard error text: a failed search for 12 ends in "(12)".
        std::string text = "(" + std::to_string(number) + ")";
        str255 detail(text.c_str(), STRtagInternal);
        str255 message;
        ERRgetText(FLDerrNoField, nullptr, message);
        message.concat(' ', STRtagInternal);
        message.concat(detail);
        ERRreport("FLDTREE", 1, true, FLDerrNoField, &message);
    }
    return f;
}

fldbasic* FLDfindFieldByIdent(fldbasic* container, int16_t ident)
{
    return container ? findIdentBelow(container, ident) : nullptr;
}

bool FLDhasChild(fldbasic* f, int32_t number)
{
    // Looks at direct children only; a field deeper down does not count.
    for (fldbasic* c = f ? f->firstChild : nullptr; c; c = c->nextSibling)
        if (c->number == number)
            return true;
    return false;
}

bool FLDisContainerKind(const fldbasic* f)
{
    return f && (f->kind == FLDkindWindow || f->kind == FLDkindSubwindow || f->kind == FLDkindToolbarField ||
                 f->kind == FLDkindContainer1068);
}

// The client window has precedence over the field's own window when a field has both. Code that
// needs the outer one reads fieldWindow directly.
os::Win FLDgetHwnd(const fldbasic* f) { return !f ? 0 : f->clientWindow ? f->clientWindow : f->fieldWindow; }

fldbasic* FLDfromHwnd(os::Win win)
{
    // Climbs the native parents until a window belongs to a field, so a plain native window inside
    // a field leads to that field.
    for (os::Win w = win; w; w = os::winParent(w)) {
        WNDprocClass* p = WNDgetProcInst(w);
        if (p && FLDisField(p))
            return static_cast<fldbasic*>(p);
    }
    return nullptr;
}

fldbasic* FLDgetTopParent(fldbasic* f)
{
    while (f && f->parent)
        f = f->parent;
    return f;
}

fldbasic* FLDgetFlaggedAncestor(fldbasic* f)
{
    // The search includes f itself. Where no class field encloses it the top field stands in, so
    // the result is null only for a null f.
    for (fldbasic* at = f; at; at = at->parent)
        if (at->isClassField())
            return at;
    return FLDgetTopParent(f);
}

fldbasic* FLDgetContainer(fldbasic* f, bool report, bool includeSelf)
{
    // With includeSelf off the climb starts at the parent, so a container asks for the one around
    // it instead of getting itself back.
    for (fldbasic* at = f ? (includeSelf ? f : f->parent) : nullptr; at; at = at->parent)
        if (stopsContainerWalk(at->kind))
            return at;
    if (report)
        ERRreport("FLDTREE", 2, true, FLDerrNoContainer);
    return nullptr;
}

fldbasic* FLDgetEnclosingWindow(fldbasic* f, bool report)
{
    for (fldbasic* at = f; at; at = at->parent)
        if (at->kind == FLDkindWindow)
            return at;
    if (report)
        ERRreport("FLDTREE", 3, true, FLDerrNoContainer);
    return nullptr;
}

// Asks the top field, through its event procedure, for an item naming the field. The caller owns
// the result: FLDheldFieldItem deletes what it got from here.
void* FLDfieldItem(void* field)
{
    auto* f = static_cast<fldbasic*>(field);
    if (!f || !FLDisField(f))
        return nullptr;
    // The top field is the window: a design window is no run-time window kind.
    fldbasic* window = FLDgetTopParent(f);
    if (!window)
        return nullptr;
    return reinterpret_cast<void*>(window->eventProc(FLDgetHwnd(window), FLDmFieldItem, 0, reinterpret_cast<intptr_t>(f), 0));
}

void FLDhideAndCloseWindow(fldbasic* field)
{
    xwnd* o = field ? field->getWindowObject() : nullptr;
    if (!o || !XWNDisObject(o))
        return;
    // Hiding comes first, while the window object still has its window.
    if (o->window)
        WNDshowWindow(o->window, os::show::hide);
    XWNDclose(o, 0, 3);
}

fldbasic* FLDgetWindowLevelField(fldbasic* f)
{
    for (fldbasic* at = f; at; at = at->parent)
        if (at->kind == FLDkindDesignWindow || at->kind == FLDkindDesignWindow2)
            return at;
    return nullptr;
}

// Turns the platform's rectangle, whose right and bottom lie just outside, into one with inclusive
// edges: a window at left 10 that is 100 wide has right 110 there and 109 here. Width is therefore
// right - left + 1. Without a window the result is the empty default rectangle.
void FLDgetRectInParent(fldbasic* f, qrect& out)
{
    out = qrect{};
    os::Win w = FLDgetHwnd(f);
    if (!w)
        return;
    os::Rect r;
    os::winRectInParent(w, r);
    out = qrect{r.left, r.top, r.right - 1, r.bottom - 1};
}

// Sizes a label to its text and moves its field up against it. The label is found by number: field
// 5 belongs to label 905. If either field or its window is missing, nothing moves.
void FLDplaceLabel(fldbasic* window, int32_t number)
{
    fldbasic* f = FLDfindField(window, number, false, -1);
    fldbasic* label = FLDfindField(window, number + 900, false, -1);
    if (!f || !label || !FLDgetHwnd(f) || !FLDgetHwnd(label))
        return;
    str255 text;
    FLDgetText(label, text);
    // The text is measured in the field's font, not in one asked of the label.
    qfnt font = FLDfontOf(f);
    int32_t width = GDItextWidth(reinterpret_cast<const char*>(text.chars()), uint16_t(text.length()), &font) + 2;
    qrect lr, fr;
    FLDgetRectInParent(label, lr);
    FLDgetRectInParent(f, fr);
    WNDsetWindowPos(FLDgetHwnd(label), 0, lr.left, lr.top, width, lr.bottom - lr.top + 1, os::swp::noZOrder);
    // With the label at left 10 and a text 48 wide, the label becomes 50 wide and the field starts
    // at 64. The field keeps its size and its top edge.
    WNDsetWindowPos(FLDgetHwnd(f), 0, lr.left + width + 4, fr.top, fr.right - fr.left + 1, fr.bottom - fr.top + 1,
                    os::swp::noZOrder);
}

int32_t FLDlineAtY(fldbasic* f, int32_t y)
{
    os::Win w = FLDgetHwnd(f);
    // The vUnit test also keeps the division below from dividing by zero.
    if (!w || !f->vUnit)
        return 0;
    return os::scrollGetPos(w, os::bar::vert) + y / f->vUnit;
}

// ---- focus, hot, activation

int FLDsetFocusField(fldbasic* f)
{
    FLDglobalState& g = FLDglobals();
    // Setting the same focus again has no effects and returns 0, the same value as when the event
    // below yields false.
    if (g.focus == f)
        return 0;
    g.focusGuard = 1;
    fldbasic* old = g.focus;
    // The record changes before the notifications, so code called from them already sees the new
    // focus field.
    g.focus = f;
    // The old field may have been destroyed since it got the focus, so it is used only after
    // FLDisField confirms it.
    if (old && FLDisField(old)) {
        if (os::Win w = old->fieldWindow; w && WNDhasCapture(w, 2))
            WNDsetCapture(0, 2);
        if (old->parent)
            old->parent->childFocus(old, false);
    }
    if (f) {
        if (f->parent)
            f->parent->childFocus(f, true);
        // Each window object remembers its last focus field; FLDdoDeferredWork puts the focus back
        // there when the window comes forward again.
        if (xwnd* o = f->getWindowObject(); o && XWNDisObject(o))
            o->focusField = f;
        if (f->fieldWindow)
            WNDsetCapture(f->fieldWindow, 2);
        if (auto* c = dynamic_cast<fldcontainer*>(f->getButtonContainer()))
            c->setSpecialButton(f, FLDbuttonFocus);
    }
    bool result = EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
    g.focusGuard = 0;
    return result ? 1 : 0;
}

// Makes the focus field look unannounced, so a later FLDdoDeferredWork with sendEvents sends
// FLDevFocused for it again, once no window activation goes first.
void FLDannounceFocusAgain() { FLDglobals().lastFocusedSerial = 0; }

void FLDsetHotField(fldbasic* f)
{
    FLDglobalState& g = FLDglobals();
    // Moving the platform focus and notifying fields can lead back here. A nested call is dropped,
    // so the change under way finishes with its own field.
    if (g.hot == f || g.hotGuard)
        return;
    g.hotGuard = 1;
    fldbasic* old = g.hot;
    g.hot = f;
    if (old && FLDisField(old)) {
        // The old field gives up its state before the new one takes it, so the two do not both
        // carry FLDsHot in between.
        old->loseHot();
        if (old->parent)
            old->parent->childHot(old, false);
    }
    if (f) {
        if (f->parent)
            f->parent->childHot(f, true);
        f->becomeHot();
        if (xwnd* o = f->getWindowObject(); o && XWNDisObject(o)) {
            XWNDsetFocus(o);
            // The keys go where the hot field is: the keyboard focus moves to its window object
            // when it lies in another one.
            os::Win w = o->window, at = os::focusGet();
            while (at && at != w)
                at = os::winParent(at);
            if (w && !at)
                os::focusSet(w);
        }
    }
    g.hotGuard = 0;
}

namespace {

// Set while the deferred work makes the field of a window that came forward hot: it is not
// scrolled into view.
bool keepScrolled = false;

}  // namespace

void fldbasic::becomeHot()
{
    stateFlags |= FLDsHot;
    // A field that the scrolling of the windows it lies in hides is brought into view.
    if (os::Win w = FLDgetHwnd(this); w && os::winParent(w) && !keepScrolled) {
        // The field names the rectangle to show; a zero answer means that nothing is scrolled.
        qrect r;
        if (eventProc(w, FLDmRectToShow, 0, intptr_t(&r), 0))
            FLDscrollIntoView(os::winParent(w), r);
    }
    // Raises the window above its siblings without moving or resizing it. A field that is already
    // first in its parent's list is left in place.
    if (prevSibling && FLDgetHwnd(this))
        WNDsetWindowPos(FLDgetHwnd(this), os::swp::top, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize);
}

void fldbasic::loseHot()
{
    if (hotFrame)
        WNDshowWindow(hotFrame, os::show::hide);
    stateFlags &= uint8_t(~FLDsHot);
}

void XWNDsetActiveInstance(fldbasic* f)
{
    FLDglobalState& g = FLDglobals();
    if (g.activeWindow == f)
        return;
    fldbasic* old = g.activeWindow;
    // Both activate calls run with the new record in place, and the old window is deactivated
    // before the new one is activated.
    g.activeWindow = f;
    if (old && FLDisField(old))
        old->activate(false);
    if (f)
        f->activate(true);
}

bool FLDcanBeSeen(os::Win w)
{
    if (WNDisWindowVisible(w))
        return true;
    // Server mode never shows its frame: a window below it counts as shown when it and each of
    // its parents up to the frame are, so that its fields take the focus in their order.
    const os::Win frame = APPshell().frame;
    if (!frame || !APPserverMode())
        return false;
    for (os::Win at = w; at; at = os::winParent(at)) {
        if (at == frame)
            return true;
        // Reads each window's own style bit instead of the platform's effective visibility, which
        // the hidden frame would make false. A chain that never reaches the frame does not count
        // as shown.
        if (!(os::winStyle(at) & FLDstyleVisible))
            return false;
    }
    return false;
}

// Searches below the field before offering the field itself, so a focusable child wins over its
// parent in both directions. Fields in design, and fields whose container is a toolbar field, take
// no focus.
fldbasic* fldbasic::getNextFocusable(bool descend, bool forward, int option)
{
    if (inDesign())
        return nullptr;
    fldbasic* container = FLDgetContainer(this, false, false);
    if (container && container->kind == FLDkindToolbarField)
        return nullptr;
    os::Win w = FLDgetHwnd(this);
    // A field that cannot be seen ends the search for its whole branch.
    if (!hasWindow() || !w || !FLDcanBeSeen(w))
        return nullptr;
    if (descend)
        for (fldbasic* c = forward ? firstChild : lastChild; c; c = forward ? c->nextSibling : c->prevSibling)
            if (fldbasic* r = c->getNextFocusable(true, forward, option))
                return r;
    // FLDwNoFocus bars only the field itself; its children have had their turn above.
    return (windowFlags & FLDwNoFocus) ? nullptr : this;
}

namespace {

fldbasic* askField(fldbasic* f, fldbasic* given, bool forward, bool& stop)
{
    // A table chooses its own next field through the service. It may set stop to end the whole
    // search, even with a null result.
    if (f->kind == FLDkindTable) {
        const FLDservices& s = FLDserviceTable();
        return s.tableNextField ? s.tableNextField(f, nullptr, forward, stop) : nullptr;
    }
    fldbasic* r = f->getNextFocusable(true, forward, 0);
    // Getting the starting field back counts as finding nothing, so the search goes on past it.
    return r == given ? nullptr : r;
}

}  // namespace

// Searches first below start, if descend is set, then the siblings beyond it, then those beyond
// each ancestor. It does not wrap around: null with stop false means the end was reached, while
// stop true means a table ended the search.
fldbasic* FLDfindNextFocusable(fldbasic* start, bool descend, bool forward, bool& stop)
{
    stop = false;
    fldbasic* given = start;
    FLDglobalState& g = FLDglobals();
    // A null start means the focus field, or else the root of the top window. given stays null
    // then, so no field is excluded from the result.
    if (!start)
        start = g.focus;
    if (!start) {
        xwnd* top = XWNDtopWindow();
        start = top && FLDisField(top->rootField) ? top->rootField : nullptr;
    }
    if (!start)
        return nullptr;
    if (descend) {
        if (start->kind == FLDkindTable) {
            if (fldbasic* r = askField(start, given, forward, stop); r || stop)
                return r;
        } else {
            for (fldbasic* c = forward ? start->firstChild : start->lastChild; c;
                 c = forward ? c->nextSibling : c->prevSibling)
                if (fldbasic* r = c->getNextFocusable(true, forward, 0); r && r != given)
                    return r;
        }
    }
    for (fldbasic* at = start; at->parent; at = at->parent) {
        // Inside a table the siblings are not walked; the table is told which child the search
        // comes from. If it gives neither a field nor stop, the search continues beyond the table.
        if (at->parent->kind == FLDkindTable) {
            const FLDservices& s = FLDserviceTable();
            fldbasic* r = s.tableNextField ? s.tableNextField(at->parent, at, forward, stop) : nullptr;
            if (r || stop)
                return r;
            continue;
        }
        for (fldbasic* s = forward ? at->nextSibling : at->prevSibling; s;
             s = forward ? s->nextSibling : s->prevSibling)
            if (fldbasic* r = askField(s, given, forward, stop); r || stop)
                return r;
    }
    return nullptr;
}

void FLDfindDefaultButton(int type, fldbasic* f, fldbasic*& result)
{
    // Direct children are tried before deeper ones, both from last to first, so a button close to
    // the container wins over a nested one. result must be null on entry, since a set result ends
    // the search at once.
    for (fldbasic* c = f ? f->lastChild : nullptr; c && !result; c = c->prevSibling) {
        if (c->kind == FLDkindPushButton && c->isClassField() && c->buttonType == type && !FLDisDisabled(c) &&
            FLDisShown(c, false)) {
            result = c;
            return;
        }
    }
    for (fldbasic* c = f ? f->lastChild : nullptr; c && !result; c = c->prevSibling)
        FLDfindDefaultButton(type, c, result);
}

bool FLDeventsOn(fldbasic* f, int which)
{
    // which runs from 1 to 4: mouse, right mouse, key and status events. It indexes the tables
    // below, so other values must be turned away first.
    if (!f || which < 1 || which > 4)
        return false;
    static constexpr uint8_t fieldBit[] = {0, FLDoMouseEvents, FLDoRightMouseEvents, FLDoKeyEvents, FLDoStatusEvents};
    // The last entry is 0: a window's properties cannot switch on status events, which must come
    // from the field, its class field or the library.
    static constexpr uint8_t windowBit[] = {0, FLDwinMouseEvents, FLDwinRightMouseEvents, FLDwinKeyEvents, 0};
    if (f->optionFlags & fieldBit[which])
        return true;
    // The class field that the event belongs to switches them on for the fields inside it too.
    if (fldbasic* flagged = FLDgetFlaggedAncestor(f); flagged && (flagged->optionFlags & fieldBit[which]))
        return true;
    if (APPlibEventPrefs(f->getLibrary(nullptr), which))
        return true;
    auto* w = dynamic_cast<fldwindow*>(FLDgetEnclosingWindow(f, false));
    return w && (w->eventProperties & windowBit[which]) != 0;
}

void FLDsetMouseOver(fldbasic* f)
{
    FLDglobalState& g = FLDglobals();
    fldbasic* target = f ? FLDgetFlaggedAncestor(f) : nullptr;
    // Movement is tracked per class field, so passing between parts of one sends nothing. A null f
    // keeps the present record, so leaving for no field sends no leave event.
    if (!target || target == g.mouseOver || !g.appActive)
        return;
    fldbasic* previous = g.mouseOver;
    auto isAncestor = [](fldbasic* a, fldbasic* of) {
        for (fldbasic* at = of ? of->parent : nullptr; at; at = at->parent)
            if (at == a)
                return true;
        return false;
    };
    // Moving from a field into one nested in it is no leave, and moving back out to it is no new
    // enter.
    if (previous && FLDisField(previous) && previous->getWindowObject() == XWNDtopWindow() &&
        FLDeventsOn(previous, 1) && !isAncestor(previous, target))
        EVsendFieldEventToMethods(FLDevMouseLeave, previous, nullptr, nullptr, nullptr, 0);
    // Cleared during the enter event, whose handler may destroy the target. The target is recorded
    // only if its serial shows it is still the same field.
    g.mouseOver = nullptr;
    uint32_t serial = FLDserialOf(target);
    if (serial && target->getWindowObject() == XWNDtopWindow() && FLDeventsOn(target, 1) &&
        !isAncestor(target, previous))
        EVsendFieldEventToMethods(FLDevMouseEnter, target, nullptr, nullptr, nullptr, 0);
    if (FLDisSame(target, serial))
        g.mouseOver = target;
}

// ---- deferred work

namespace {

bool visibleWindow(fldbasic* f)
{
    os::Win w = FLDgetHwnd(f);
    return w && FLDcanBeSeen(w);
}

// Whether the program is the active application: its frame window is the platform's active
// window. A frame that is never shown (server mode) is not, though the platform makes it the
// active window as the root of whatever window comes to the front. Without a frame the field
// layer's own record stands.
void noteAppActive()
{
    const os::Win frame = APPshell().frame;
    if (frame)
        FLDglobals().appActive = !XWNDactiveIsOther() && WNDisWindowVisible(frame);
}

}  // namespace

// Brings focus, hot field and announcements in line with the front window. settle also repairs a
// hidden focus and moves the hot field, and sendEvents allows the activation and focus events.
// True means that an event was sent, that focus or hot field changed, or that the window went away
// on the way.
bool FLDdoDeferredWork(bool settle, bool windowsOnly, bool sendEvents)
{
    noteAppActive();
    FLDglobalState& g = FLDglobals();
    fldbasic* focusBefore = g.focus;
    fldbasic* hotBefore = g.hot;
    bool sent = false;
    bool broughtForward = false;
    xwnd* target = XWNDtopWindow();
    if (target && (target->closed || !XWNDisObject(target)))
        target = nullptr;
    // Without a usable top window, the focus field's window object serves, provided it is bound to
    // an instance.
    if (!target && g.focus) {
        xwnd* o = g.focus->getWindowObject();
        if (o && XWNDisObject(o) && o->instanceBound)
            target = o;
    }
    if (!target) {
        FLDsetFocusField(nullptr);
    } else {
        if (windowsOnly && target->id != FLDkindWindow)
            return false;
        fldbasic* top = FLDisField(target->rootField) ? target->rootField : nullptr;
        // A field of a subwindow's part has the part's window object, but lies in this window.
        bool elsewhere = !g.focus || g.focus->getWindowObject() != target;
        // elsewhere stays true only if the climb from the focus field never meets the top field.
        for (fldbasic* up = elsewhere && g.focus && top ? g.focus->parent : nullptr; up && elsewhere; up = up->parent)
            elsewhere = up != top;
        if (elsewhere) {
            broughtForward = true;
            fldbasic* owner = FLDisField(target->owner) ? target->owner : nullptr;
            if (owner != g.activeWindow)
                XWNDsetActiveInstance(owner);
            fldbasic* remembered = FLDisField(target->focusField) ? target->focusField : nullptr;
            // The remembered field may have been destroyed, hidden or barred from focus since
            // then, so it is tested again before use.
            if (remembered && visibleWindow(remembered) && !(remembered->windowFlags & FLDwNoFocus)) {
                FLDsetFocusField(remembered);
            } else if (top) {
                // The first focusable field in the order the fields were made.
                fldbasic* first = top->getNextFocusable(true, false, 0);
                if (first || g.focus)
                    FLDsetFocusField(first);
            }
            if (auto* c = dynamic_cast<fldcontainer*>(top)) {
                // A button already set is kept; the search only fills an empty role.
                if (!c->defaultButton)
                    FLDfindDefaultButton(FLDbuttonDefault, c, c->defaultButton);
                if (!c->cancelButton)
                    FLDfindDefaultButton(FLDbuttonCancel, c, c->cancelButton);
            }
            g.lastTargetWindow = target;
        } else if (settle && g.focus && !visibleWindow(g.focus) && g.appActive) {
            // The focus field was hidden: the focus moves on, unless it sits in a visible grid.
            fldbasic* from = g.focus;
            fldbasic* p = from->parent;
            bool inGrid = p && (p->kind == FLDkindGrid || p->kind == FLDkindStringGrid) && visibleWindow(p);
            if (!inGrid) {
                bool stop = false;
                // The search goes forward without entering the hidden field. A null result clears
                // the focus, whereas stop leaves it where it is.
                fldbasic* next = FLDfindNextFocusable(from, false, true, stop);
                if (!stop)
                    FLDsetFocusField(next);
            }
        }
    }
    if (settle) {
        // A window that comes forward shows its fields where its scrolling left them.
        keepScrolled = broughtForward;
        // While another application is active there is no hot field, though the focus record
        // stays.
        FLDsetHotField(g.appActive ? g.focus : nullptr);
        keepScrolled = false;
    }
    if (sendEvents && target) {
        fldbasic* top = FLDisField(target->rootField) ? target->rootField : nullptr;
        // Every change of front window is announced to its top field, a window instance's
        // included: that is the only road by which a window class's event method hears it.
        if (top && target->serial != g.lastActivatedSerial) {
            // The window's modes may call for another program mode, and its task comes forward.
            if (auto* w = dynamic_cast<fldwindow*>(top); w && top->kind != FLDkindToolbarWindow)
                BASEsetRunModeIfNeeded(w->modeWord);
            // Recorded before any event goes out, so a nested run does not announce the same
            // window twice. Resetting the group makes the next focus event count as entering it.
            g.lastActivatedSerial = target->serial;
            g.lastFocusGroup = 0;
            const uint32_t topSerial = FLDserialOf(top);
            FLDactivateTask(top);
            // The task's switch methods may have closed the window.
            if (!FLDisSame(top, topSerial))
                return true;
            auto* e = new fldevent(FLDevActivated, top, nullptr, nullptr, 0, true, 0, nullptr);
            // The first activation of a window object carries the first-time flag.
            e->detail = (target->state & 0x80) ? 0 : 1;
            target->state |= 0x80;
            EVdeliverFieldEvent(e, top);
            // Activation and focus events exclude each other within one run, so the focus event
            // for a newly activated window waits for a later run.
            sent = true;
        } else if (g.focus && g.focus->serialNumber != g.lastFocusedSerial) {
            fldbasic* f = g.focus;
            g.lastFocusedSerial = f->serialNumber;
            fldbasic* group = FLDgetFlaggedAncestor(f);
            bool isGroup = group && (group->extraFlags & FLDxFocusGroup);
            // Only a move within the same focus group is no entry. From outside into group 7 the
            // event's value is 1, and from there to another field of group 7 it is 0. Without a
            // group it is 1.
            bool entering = !(isGroup && group->serialNumber == g.lastFocusGroup);
            g.lastFocusGroup = isGroup ? group->serialNumber : 0;
            auto* e = new fldevent(FLDevFocused, f, nullptr, nullptr, 0, true, 0, nullptr);
            // The detail is 1 for the field's first focus event and 0 afterwards.
            e->detail = (f->stateFlags & FLDsFocusedOnce) ? 0 : 1;
            e->value = entering ? 1 : 0;
            f->stateFlags |= FLDsFocusedOnce;
            EVdeliverFieldEvent(e, f);
            sent = true;
        }
    }
    return sent || g.focus != focusBefore || g.hot != hotBefore;
}

// Marks work for FLDdoDeferredUpdate without drawing yet. A field that cannot be seen at this
// moment is not marked.
void FLDdeferUpdate(fldbasic* f, bool invalidate, bool redraw)
{
    if (!f || !f->hasWindow() || !visibleWindow(f))
        return;
    if (invalidate)
        f->updateFlags |= FLDuInvalidate;
    if (redraw)
        f->updateFlags |= FLDuRedraw;
    // The marks up to the top field form the path by which the update finds this field; a branch
    // without them is not searched.
    for (fldbasic* up = f->parent; up; up = up->parent)
        up->updateFlags |= FLDuChildPending;
}

void FLDdoDeferredUpdate(fldbasic* f)
{
    if (!f || !f->hasWindow())
        return;
    if (f->updateFlags & (FLDuInvalidate | FLDuRedraw)) {
        // Both requests go into one call: invalidate gives 6, redraw gives 1, both together 7.
        uint32_t options = (f->updateFlags & FLDuInvalidate ? 6u : 0u) | (f->updateFlags & FLDuRedraw ? 1u : 0u);
        WNDredrawWindow(FLDgetHwnd(f), nullptr, nullptr, options);
        f->updateFlags &= uint8_t(~(FLDuInvalidate | FLDuRedraw));
    }
    if (f->updateFlags & FLDuChildPending) {
        // Cleared before the children are updated, so a request made while they redraw sets the
        // mark again and is kept for the next pass.
        f->updateFlags &= uint8_t(~FLDuChildPending);
        for (fldbasic* c = f->firstChild; c; c = c->nextSibling)
            FLDdoDeferredUpdate(c);
    }
}

void* FLDgetTask(fldbasic* f)
{
    // The nearest enclosing window with a live instance decides. One whose instance is gone is
    // passed over and the climb continues.
    for (fldbasic* at = f; at; at = at->parent) {
        auto* w = dynamic_cast<fldwindow*>(at);
        if (w && w->instance && INSTisValid(w->instance, w->instanceSerial))
            return static_cast<appinst*>(static_cast<instlevel*>(w->instance))->task;
    }
    return nullptr;
}

// A window of an instance works for the instance's task: that task becomes the current one, with
// its switch events, and the active one, whose menus and toolbars are on show. A window of no
// instance (a message, a built-in window) leaves both alone: it serves whichever task runs.
void FLDactivateTask(fldbasic* f)
{
    auto* task = static_cast<appinst*>(FLDgetTask(f));
    if (!task)
        return;
    // The serial is saved beforehand, because the task cannot be read after the switch if it has
    // been closed.
    const uint32_t serial = task->serial;
    TASKsetCurrentTask(task, false);
    // The switch events may have closed the task.
    if (INSTisValid(task, serial))
        if (auto* t = dynamic_cast<taskinst*>(task))
            TASKsetActiveTask(t, true);
}

void FLDbroadcast(int notification, intptr_t first, intptr_t second)
{
    // A null o starts the walk over the window objects. Those whose root is not a field are passed
    // over.
    xwnd* o = nullptr;
    while (XWNDnextWindow(o))
        if (FLDisField(o->rootField))
            o->rootField->broadcast(notification, first, second);
}

void FLDinvalidateTree(fldbasic* f, bool fieldWindow, bool drawingWindow, bool children)
{
    // A field without a window ends its branch: its children are not invalidated either.
    if (!f || !f->hasWindow())
        return;
    if (fieldWindow && f->fieldWindow)
        WNDinvalidateRect(f->fieldWindow, nullptr);
    if (drawingWindow && FLDgetHwnd(f))
        WNDinvalidateFrame(FLDgetHwnd(f));
    if (children)
        for (fldbasic* c = f->firstChild; c; c = c->nextSibling)
            FLDinvalidateTree(c, fieldWindow, drawingWindow, children);
}

void FLDdoAllDeferredUpdates()
{
    xwnd* o = nullptr;
    while (XWNDnextWindow(o))
        if (FLDisField(o->rootField))
            FLDdoDeferredUpdate(o->rootField);
}

// ---- the roles and windows the layers below ask for

os::Win FLDwindowOf(fldbasic* f) { return FLDisField(f) ? FLDgetHwnd(f) : 0; }

fldbasic* FLDwindowFieldOf(fldbasic* f) { return FLDisField(f) ? FLDgetTopParent(f) : nullptr; }

// The item belongs to this function, and callers must not delete it. It is valid only until the
// next call, which frees it even if that call finds no item.
void* FLDheldFieldItem(void* field)
{
    // Freed by the next ask, never at exit: the items it could name are gone by then.
    static notationitem* held = nullptr;
    delete held;
    held = static_cast<notationitem*>(FLDfieldItem(field));
    return held;
}

fldbasic* FLDfocusField() { return FLDglobals().focus; }

// Anything that is not a field clears the focus.
void FLDfocusOn(fldbasic* f) { FLDsetFocusField(FLDisField(f) ? f : nullptr); }

fldbasic* FLDactiveWindowField() { return FLDglobals().activeWindow; }

void* FLDcommandFocusField()
{
    fldbasic* f = FLDglobals().focus;
    // A focus field that has no window yields null, so commands do not go to it.
    return FLDisField(f) && FLDgetHwnd(f) ? f : nullptr;
}

bool FLDcommandWindowOpen() { return FLDisField(XWNDtopWindowField()); }

// The full pass: settles the focus, takes windows of any kind and sends the events.
bool FLDmainLoopWork() { return FLDdoDeferredWork(true, false, true); }
