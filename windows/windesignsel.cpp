// windows/windesignsel: selecting fields in a design window, walks over the selection, counts and
// the menu states that follow from them.
#include "windows/windesignsel.h"

#include <algorithm>
#include <functional>

#include "core/clipboard.h"
#include "core/locale.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/container.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "notation/services.h"
#include "windows/services.h"
#include "windows/windesignhandles.h"
#include "windows/windesignmove.h"
#include "windows/winnums.h"

namespace {

// How deep walks are nested now (each open level shifts every visit word once).
int visitDepth = 0;

// Every field below the root in child order, depth first (a field before its children).
void eachBelow(fldbasic* root, const std::function<void(fldbasic*)>& fn)
{
    // The root itself is not visited, and a null root visits nothing. The next sibling is read
    // only after fn and the descent return, so fn must not delete or unlink the field it is given;
    // walks that may delete use their own loop with serials.
    for (fldbasic* c = root ? root->firstChild : nullptr; c; c = c->nextSibling) {
        fn(c);
        eachBelow(c, fn);
    }
}

fldbasic* firstSelectedBelow(fldbasic* root)
{
    // The order is the same as in eachBelow: a selected container is returned before a selected
    // field inside it, and null means nothing below the root is selected.
    for (fldbasic* c = root ? root->firstChild : nullptr; c; c = c->nextSibling) {
        if (FLDMODisSelected(c))
            return c;
        if (fldbasic* f = firstSelectedBelow(c))
            return f;
    }
    return nullptr;
}

// Counts the selected fields that pass the test, each group once.
int countGroups(fldbasic* root, const std::function<bool(fldbasic*)>& test)
{
    // The visit level is opened on the whole window even when only a part is counted, because
    // marking a field done also marks its group members elsewhere in the window. Without a window
    // the level covers the root's tree alone.
    fldwindow* w = FLDMODwindowOf(root);
    int n = 0;
    FLDMODopenVisitLevel(w ? w : root);
    eachBelow(root, [&](fldbasic* f) {
        // A group is judged by its first selected member; the others are already marked when the
        // walk reaches them. With A and B in group 7 and C ungrouped, all selected, the test runs
        // for A and C and the count is at most 2.
        if (!FLDMODisSelected(f) || FLDMODisDone(f))
            return;
        if (test(f))
            ++n;
        FLDMODflagDone(w, f);
    });
    FLDMODcloseVisitLevel(w ? w : root);
    return n;
}

// The field's window rectangle on the screen (right and bottom one past the edges).
bool screenRect(fldbasic* f, qrect& out)
{
    os::Rect r;
    os::Win win = FLDgetHwnd(f);
    // On failure out is left as it was, so a caller must look at the result before using the
    // rectangle.
    if (!win || !os::winRect(win, r))
        return false;
    out = qrect{r.left, r.top, r.right, r.bottom};
    return true;
}

void unite(FLDMODrectSum& sum, const qrect& r)
{
    // The first rectangle is copied whole, since sum.rect stands for no field yet and taking
    // minima against it could stretch the union to a place where nothing lies.
    if (!sum.any) {
        sum.rect = r;
        sum.any = true;
        return;
    }
    sum.rect.left = std::min(sum.rect.left, r.left);
    sum.rect.top = std::min(sum.rect.top, r.top);
    sum.rect.right = std::max(sum.rect.right, r.right);
    sum.rect.bottom = std::max(sum.rect.bottom, r.bottom);
}

void inspect(void* object, bool alone)
{
    if (const auto& s = WINserviceTable().inspectDesign)
        s(object, alone);
}

void propertyChanged(int id, bool immediate)
{
    if (const auto& s = NOTserviceTable().propertyChanged)
        s(id, immediate);
}

// The nearest field at or above the field that carries the class-field bit.
fldbasic* classFieldOf(fldbasic* f)
{
    // When no field on the way up has the bit, the topmost one is returned, so the result is null
    // only for a null field.
    for (fldbasic* at = f; at; at = at->parent)
        if (at->isClassField() || !at->parent)
            return at;
    return f;
}

bool windowReadOnly(fldwindow* w) { return w && (w->designBits & FLDdReadOnly); }

}  // namespace

intptr_t FLDMODsend(fldbasic* field, int code, intptr_t argument)
{
    // A null field answers 0, the same value the default handler gives for a message it does not
    // carry out, so callers may pass the result of a search straight in.
    return field ? field->eventProc(FLDgetHwnd(field), FLDmDesign, uintptr_t(code), argument, 0) : 0;
}

bool FLDMODisSelected(const fldbasic* f) { return f && (f->stateFlags & FLDsSelected); }

bool FLDMODisEditable(const fldbasic* f)
{
    return f && !(f->updateFlags & FLDuInherited) && !(f->designBits & FLDdReadOnly);
}

bool FLDMODhasOrigin(const fldbasic* f) { return f && f->classLevel() > 0; }

fldwindow* FLDMODwindowOf(fldbasic* field)
{
    // A field without a top parent is tried as the window itself. The cast gives null when the top
    // is not a design window, so callers have to allow for null.
    fldbasic* top = field ? FLDgetTopParent(field) : nullptr;
    return dynamic_cast<fldwindow*>(top ? top : field);
}

fldbasic* FLDMODprimary(fldwindow* w)
{
    // The pointer alone proves nothing, because the field may have been deleted since it was
    // stored; the serial kept beside it must still match.
    return w && w->primaryField && FLDisSame(w->primaryField, w->primarySerial) ? w->primaryField : nullptr;
}

// ---- the default answers

intptr_t FLDMODapplyOperation(fldbasic* f, int code, intptr_t argument)
{
    if (f->parent && f->parent->kind == FLDkindToolbarField)
        return 0;
    // A field made for the window's own use is edited as the class field it belongs to.
    if (!f->isClassField() && f->parent && code != FLDMODdelete) {
        // The search starts at the parent, so the message moves up and the owner carries it out in
        // place of this field. Delete is excepted above: it removes the very field it was sent to.
        fldbasic* owner = classFieldOf(f->parent);
        return owner != f ? FLDMODsend(owner, code, argument) : 0;
    }
    // Selecting and deselecting go through a call that also sets the inherited bit, so the present
    // value is handed back to leave it unchanged.
    const bool inherited = f->updateFlags & FLDuInherited;
    switch (code) {
    case FLDMODselect: FLDMODsetSelection(f, true, argument != 0, inherited, true); return 1;
    case FLDMODdeselect: FLDMODsetSelection(f, false, false, inherited, true); return 1;
    case FLDMODaddRect: {
        qrect r;
        // The argument is the running union that the sender keeps across several fields. A field
        // without a screen rectangle adds nothing, yet the answer is still 1.
        if (argument && screenRect(f, r))
            unite(*reinterpret_cast<FLDMODrectSum*>(argument), r);
        return 1;
    }
    case FLDMODinspect: inspect(f, argument != 0); return 1;
    case FLDMODselectInRect: {
        qrect r;
        auto* area = reinterpret_cast<const qrect*>(argument);
        // A hidden field, or one without a window rectangle, cannot be caught by dragging over it.
        if (!area || !screenRect(f, r) || !FLDisShown(f, true))
            return 0;
        // Right and bottom are one past the edge on both sides, so rectangles that merely touch do
        // not meet: a field from 10 to 20 and an area starting at 20 fail the test area->left <
        // r.right.
        if (r.left < area->right && area->left < r.right && r.top < area->bottom && area->top < r.bottom) {
            FLDMODsetSelection(f, true, true, inherited, true);
            return 1;
        }
        return 0;
    }
    case FLDMODshowLabel:
        f->designBits = uint8_t(argument ? f->designBits | FLDdShowsName : f->designBits & ~FLDdShowsName);
        f->invalidateRect(nullptr);
        return 1;
    case FLDMODdelete:
        // The field list is told while the field still exists. After the delete nothing here may
        // touch f, and a walk that sent this message has to check the serial before using its
        // pointer again.
        if (const auto& going = WINserviceTable().fieldListGoing)
            going(FLDMODwindowOf(f), f);
        delete f;
        return 1;
    case FLDMODreselectSingle:
        // Each selected field below f stays selected but loses the one-of-several bit. The group
        // is not followed, since the walk reaches every selected field anyway.
        eachBelow(f, [](fldbasic* c) {
            if (FLDMODisSelected(c))
                FLDMODsetSelection(c, true, false, c->updateFlags & FLDuInherited, false);
        });
        return 1;
    case FLDMODsetInherited:
        // A field with an origin keeps its inherited bit whatever is asked, in step with
        // FLDMODsetSelection, which forces the bit on for such fields.
        if (!FLDMODhasOrigin(f))
            f->updateFlags = uint8_t(argument ? f->updateFlags | FLDuInherited : f->updateFlags & ~FLDuInherited);
        FLDMODrepaintHandles(f);
        return 1;
    case FLDMODsetGroup:
        // Only a real change of group marks the field as changed; setting the same number again
        // leaves it alone.
        if (f->groupId != int32_t(argument)) {
            f->groupId = int32_t(argument);
            FLDmarkChanged(f, true);
        }
        return 1;
    case FLDMODredraw: f->invalidateRect(nullptr); return 1;
    case FLDMODrepaintSquares: FLDMODrepaintHandles(f); return 1;
    case FLDMODdoubleClick:
        // The class field above receives this field as the argument, so it can tell which one was
        // clicked. A field without a parent answers 0.
        return f->parent ? FLDMODsend(classFieldOf(f->parent), FLDMODdoubleClick, reinterpret_cast<intptr_t>(f)) : 0;
    case FLDMODdropTarget: return argument;
    case FLDMODapply:
        // The argument is a pointer to the caller's operation record, not a copy. A null one is
        // skipped and still answered with 1, as in the two cases that follow.
        if (argument)
            FLDMODapplyOperationTo(f, *reinterpret_cast<FLDMODoperation*>(argument));
        return 1;
    case FLDMODsnap:
        if (argument)
            FLDMODsnapOperation(f, *reinterpret_cast<FLDMODoperation*>(argument));
        return 1;
    case FLDMODdrawOutline:
        if (argument)
            FLDMODdrawOperationOutline(f, *reinterpret_cast<FLDMODoperation*>(argument));
        return 1;
    default: return 0;
    }
}

// ---- selecting

void FLDMODsetSelection(fldbasic* f, bool selected, bool several, bool inherited, bool withGroup)
{
    if (!f)
        return;
    // A field with an origin counts as inherited whatever the caller passes, so no selection
    // change can make it editable.
    if (FLDMODhasOrigin(f))
        inherited = true;
    const bool wasSelected = FLDMODisSelected(f), wasSeveral = f->designBits & FLDdOneOfSeveral;
    const bool wasInherited = f->updateFlags & FLDuInherited;
    // An unselected field cannot be one of several, so the flag is dropped before the comparison
    // with the old state.
    if (!selected)
        several = false;
    // A field already in the asked state ends the call here: nothing is repainted and its group is
    // not followed either.
    if (wasSelected == selected && wasSeveral == several && wasInherited == inherited)
        return;
    if (wasSeveral != several || wasInherited != inherited || (!selected && wasSeveral))
        FLDMODrepaintHandles(f);
    f->stateFlags = uint8_t(selected ? f->stateFlags | FLDsSelected : f->stateFlags & ~FLDsSelected);
    f->designBits = uint8_t(several ? f->designBits | FLDdOneOfSeveral : f->designBits & ~FLDdOneOfSeveral);
    f->updateFlags = uint8_t(inherited ? f->updateFlags | FLDuInherited : f->updateFlags & ~FLDuInherited);
    // Only a change of the selected bit redraws the field itself; a change of the other two bits
    // is a matter for the handles alone.
    if (selected != wasSelected)
        f->invalidateRect(nullptr);
    // Group number 0 means ungrouped; without this test all ungrouped fields would be treated as
    // one group.
    if (!withGroup || !f->groupId)
        return;
    if (fldwindow* w = FLDMODwindowOf(f))
        eachBelow(w, [&](fldbasic* other) {
            // Passing false for withGroup keeps each member from walking the window for the same
            // group again. Every member keeps its own inherited bit.
            if (other != f && other->groupId == f->groupId)
                FLDMODsetSelection(other, selected, several, other->updateFlags & FLDuInherited, false);
        });
}

void FLDMODupdateWindow(fldwindow* w)
{
    if (!w)
        return;
    // Groups count once here, so a selection made of one group gives n = 1 and the select message
    // below carries 0, as for a single field; two groups give 2 and it carries 1.
    const int n = FLDMODcountSelected(w);
    if (const auto& follow = WINserviceTable().fieldListSelection)
        follow(w);
    if (n >= 1) {
        // Sending select again to fields already selected brings their one-of-several bit in line
        // with the new count, for instance when a second field joins the first.
        FLDMODforEachSelected(w, w, FLDMODselect, n > 1 ? 1 : 0, true, true);
        fldbasic* first = FLDMODfirstSelected(w);
        w->primaryField = first;
        // Pointer and serial are always stored together, because FLDMODprimary trusts the pointer
        // only while the serial matches.
        w->primarySerial = FLDserialOf(first);
        FLDMODrefreshSelection(w, true);
        return;
    }
    // With nothing selected there is no primary field and no handle to show, and the window itself
    // is inspected instead.
    w->primaryField = nullptr;
    w->primarySerial = 0;
    FLDMODhideHandles();
    FLDMODsend(w, FLDMODinspect, 1);
}

void FLDMODselectField(fldwindow* w, fldbasic* f, int, bool select)
{
    if (!f || FLDMODisSelected(f) == select)
        return;
    // The field is first selected as if it were alone; FLDMODupdateWindow then counts the blocks
    // and corrects the one-of-several bit on all of them.
    FLDMODsend(f, select ? FLDMODselect : FLDMODdeselect, 0);
    FLDMODupdateWindow(w);
}

void FLDMODselectAll(fldwindow* w, fldbasic* f, bool select, bool update)
{
    // Deselecting reaches every field, while selecting takes only those with the selectable bit.
    // Each field is marked as one of several even if it is the only one; the update afterwards
    // puts that right, so a caller passing update as false has to call it later.
    eachBelow(f, [&](fldbasic* c) {
        if (!select)
            FLDMODsetSelection(c, false, false, c->updateFlags & FLDuInherited, false);
        else if (c->designBits & FLDdSelectable)
            FLDMODsetSelection(c, true, true, c->updateFlags & FLDuInherited, false);
    });
    if (update)
        FLDMODupdateWindow(w);
}

void FLDMODdeselectOthers(fldbasic* f, fldbasic* keep)
{
    // Groups are not followed, so members of keep's own group are deselected as well. Handles and
    // inspector are not refreshed here; that is left to the caller.
    eachBelow(f, [&](fldbasic* c) {
        if (c != keep && FLDMODisSelected(c))
            FLDMODsetSelection(c, false, false, c->updateFlags & FLDuInherited, false);
    });
}

void FLDMODdeselectOutside(fldbasic* f, os::Win parentWindow)
{
    eachBelow(f, [&](fldbasic* c) {
        os::Win win = FLDgetHwnd(c);
        // A field without a window has no parent window to compare, so it counts as outside and is
        // deselected.
        if (FLDMODisSelected(c) && !(win && os::winParent(win) == parentWindow))
            FLDMODsetSelection(c, false, false, c->updateFlags & FLDuInherited, false);
    });
}

void FLDMODdeselectByKind(fldwindow* w, int32_t kind, bool state)
{
    if (!w)
        return;
    eachBelow(w, [&](fldbasic* c) {
        // Component hosts are recognised by their number range rather than by their kind; every
        // other kind is compared directly.
        const bool matches = kind == FLDkindComponentHost ? c->number >= FLDMODfirstBackgroundNumber : c->kind == kind;
        if (matches && FLDMODisSelected(c) && !state)
            FLDMODsetSelection(c, false, false, c->updateFlags & FLDuInherited, false);
    });
    if (fldbasic* first = FLDMODfirstSelected(w)) {
        // FLDMODselectField does nothing for a field already selected, so the first remaining one
        // is deselected for a moment. Selecting it again then runs the full window update.
        FLDMODsetSelection(first, false, false, first->updateFlags & FLDuInherited, false);
        FLDMODselectField(w, first, 0, true);
        return;
    }
    FLDMODhideHandles();
    FLDMODsend(w, FLDMODinspect, 1);
}

fldbasic* FLDMODfirstSelected(fldbasic* f) { return firstSelectedBelow(f); }

// ---- counting

int FLDMODcountAll(fldbasic* f)
{
    int n = 0;
    // Every selected field counts by itself here: a selected group of three gives 3, where
    // FLDMODcountSelected gives 1.
    eachBelow(f, [&](fldbasic* c) { n += FLDMODisSelected(c) ? 1 : 0; });
    return n;
}

int FLDMODcountSelected(fldbasic* f)
{
    return countGroups(f, [](fldbasic*) { return true; });
}

int FLDMODcountFixed(fldbasic* f)
{
    return countGroups(f, [](fldbasic* c) { return !FLDMODisEditable(c); });
}

int FLDMODcountWithOrigin(fldbasic* f)
{
    return countGroups(f, [](fldbasic* c) { return FLDMODhasOrigin(c); });
}

bool FLDMODsameParent(fldwindow* w)
{
    // Each parent is compared with the one before, which is enough because one difference settles
    // the answer. An empty selection counts as having the same parent, so callers test the number
    // of fields separately.
    bool any = false, same = true;
    os::Win parent = 0;
    eachBelow(w, [&](fldbasic* c) {
        if (!FLDMODisSelected(c))
            return;
        os::Win p = FLDgetHwnd(c) ? os::winParent(FLDgetHwnd(c)) : 0;
        if (any && p != parent)
            same = false;
        parent = p;
        any = true;
    });
    return same;
}

bool FLDMODisNotOneGroup(fldwindow* w)
{
    bool any = false, one = true;
    int32_t group = 0;
    eachBelow(w, [&](fldbasic* c) {
        if (!FLDMODisSelected(c))
            return;
        // One ungrouped field is enough to fail. Groups 7 and 7 make one group; 7 and 8, or 7 and
        // 0, do not. An empty selection answers false.
        if (!c->groupId || (any && c->groupId != group))
            one = false;
        group = c->groupId;
        any = true;
    });
    return any && !one;
}

bool FLDMODgroupBounds(fldwindow* w, int32_t group, qrect& out, bool flagAsDone)
{
    FLDMODrectSum sum;
    eachBelow(w, [&](fldbasic* c) {
        qrect r;
        // Group 0 stands for no group and matches nothing, so the result is then false.
        if (c->groupId != group || !group)
            return;
        if (screenRect(c, r))
            unite(sum, r);
        // The mark goes into the current visit level, so the caller must have one open. A member
        // without a screen rectangle is marked too, though it adds nothing to the bounds.
        if (flagAsDone)
            c->visitWord |= 1;
    });
    out = sum.rect;
    return sum.any;
}

// ---- walks

void FLDMODopenVisitLevel(fldbasic* root)
{
    ++visitDepth;
    // Bit 0 is the done mark of the current level and the higher bits keep those of the outer
    // ones. A word of 1 becomes 2 on opening, 3 once marked inside, and 1 again on closing. The
    // word has 16 bits, so a mark is lost when sixteen further levels are opened over it. The
    // root's own word is not shifted.
    eachBelow(root, [](fldbasic* c) { c->visitWord = uint16_t(c->visitWord << 1); });
}

void FLDMODcloseVisitLevel(fldbasic* root)
{
    if (visitDepth > 0)
        --visitDepth;
    // Must be called with the same root as the opening call; otherwise some words would be shifted
    // one way only and outer marks would end up in the wrong bit.
    eachBelow(root, [](fldbasic* c) { c->visitWord = uint16_t(c->visitWord >> 1); });
}

bool FLDMODisDone(const fldbasic* f) { return f->visitWord & 1; }

void FLDMODflagDone(fldwindow* w, fldbasic* f)
{
    f->visitWord |= 1;
    // Marking the whole group makes a walk handle it once, at the first member it meets. Without a
    // window only the field itself is marked.
    if (f->groupId && w)
        eachBelow(w, [&](fldbasic* c) {
            if (c->groupId == f->groupId)
                c->visitWord |= 1;
        });
}

namespace {

void selectedWalk(fldwindow* w, fldbasic* at, int code, intptr_t argument, bool intoSubwindows)
{
    for (fldbasic* c = at->firstChild; c;) {
        // The next sibling and the serial are taken before anything is sent, because the message
        // may delete the field, as FLDMODdelete does.
        fldbasic* next = c->nextSibling;
        const uint32_t serial = FLDserialOf(c);
        // Children come before their container here, the reverse of eachBelow, so they get the
        // message while the container still exists. A subwindow that is not entered can still
        // receive the message itself.
        if (c->kind != FLDkindSubwindow || intoSubwindows)
            selectedWalk(w, c, code, argument, intoSubwindows);
        if (FLDisSame(c, serial) && FLDMODisSelected(c) && !FLDMODisDone(c)) {
            // The mark is set before sending, since the field may be gone afterwards.
            FLDMODflagDone(w, c);
            FLDMODsend(c, code, argument);
        }
        c = next;
    }
}

void fieldWalk(fldwindow* w, fldbasic* at, int code, intptr_t argument)
{
    for (fldbasic* c = at->firstChild; c;) {
        fldbasic* next = c->nextSibling;
        if (!FLDMODisDone(c)) {
            FLDMODflagDone(w, c);
            const uint32_t serial = FLDserialOf(c);
            FLDMODsend(c, code, argument);
            if (FLDisSame(c, serial) && c->kind != FLDkindSubwindow && c->firstChild) {
                // A fresh level below the field hides the outer marks, so a child is still visited
                // when its group was already done outside. The field comes before its children,
                // and they are reached only if it survived the message.
                FLDMODopenVisitLevel(c);
                fieldWalk(w, c, code, argument);
                FLDMODcloseVisitLevel(c);
            }
        }
        c = next;
    }
}

}  // namespace

void FLDMODforEachSelected(fldwindow* w, fldbasic* f, int code, intptr_t argument, bool freshLevel,
                           bool intoSubwindows)
{
    if (!w || !f)
        return;
    // The level is opened on the window, not on f, because groups are marked across the whole
    // window. With freshLevel false the caller has a level open, and fields already marked in it
    // are passed over.
    if (freshLevel)
        FLDMODopenVisitLevel(w);
    selectedWalk(w, f, code, argument, intoSubwindows);
    if (freshLevel) {
        FLDMODcloseVisitLevel(w);
        // Only a walk with its own level reports to the window, once at the end and with the code
        // that was sent.
        FLDMODsend(w, FLDMODselectionChanged, code);
    }
}

void FLDMODforEachField(fldwindow* w, fldbasic* f, int code, intptr_t argument, bool freshLevel)
{
    if (!w || !f)
        return;
    if (freshLevel)
        FLDMODopenVisitLevel(w);
    fieldWalk(w, f, code, argument);
    if (freshLevel)
        FLDMODcloseVisitLevel(w);
}

void FLDMODsendToGroup(fldwindow* w, int32_t group, FLDMODoperation* operation)
{
    if (!w || !group)
        return;
    // The members are collected with their serials before the first one is sent anything, since
    // applying the operation may remove or remake fields while the tree is being walked.
    std::vector<std::pair<fldbasic*, uint32_t>> members;
    eachBelow(w, [&](fldbasic* c) {
        if (c->groupId == group && !FLDMODisDone(c))
            members.push_back({c, FLDserialOf(c)});
    });
    for (auto [c, serial] : members)
        if (FLDisSame(c, serial)) {
            // The mark belongs to the level the caller has open and keeps the enclosing walk from
            // applying the operation to this member again. All members get the same record, so the
            // deltas are those of the block.
            c->visitWord |= 1;
            FLDMODsend(c, FLDMODapply, reinterpret_cast<intptr_t>(operation));
        }
}

// ---- read-only and enabled trees

void FLDMODsetReadOnlyTree(fldbasic* f, bool flag)
{
    if (!f)
        return;
    // The field is set separately because the walk below leaves out its root.
    f->designBits = uint8_t(flag ? f->designBits | FLDdReadOnly : f->designBits & ~FLDdReadOnly);
    eachBelow(f, [&](fldbasic* c) {
        c->designBits = uint8_t(flag ? c->designBits | FLDdReadOnly : c->designBits & ~FLDdReadOnly);
    });
}

void FLDsetEnabledTree(fldbasic* f, bool flag)
{
    if (!f)
        return;
    FLDenable(f, flag);
    for (fldbasic* c = f->firstChild; c; c = c->nextSibling)
        FLDsetEnabledTree(c, flag);
}

// ---- the inspector and the handles

void FLDMODinspectSelection(fldwindow* w)
{
    if (!w || (w->designFlags & FLDdesignNoInspect) || w->kind == FLDkindWindow)
        return;
    // Group members count singly here, so a lone group of two is inspected as several fields
    // although FLDMODupdateWindow treats it as one block.
    const int n = FLDMODcountAll(w);
    const auto& s = WINserviceTable();
    if (n >= 2) {
        // The two calls enclose the fields sent in between: true opens the multiple inspection and
        // false ends it. Each field is sent 0, meaning it is not inspected alone.
        if (s.inspectMultiple)
            s.inspectMultiple(true);
        eachBelow(w, [](fldbasic* c) {
            if (FLDMODisSelected(c))
                FLDMODsend(c, FLDMODinspect, 0);
        });
        if (s.inspectMultiple)
            s.inspectMultiple(false);
    } else if (n == 1) {
        FLDMODsend(FLDMODfirstSelected(w), FLDMODinspect, 1);
    } else {
        FLDMODsend(w, FLDMODinspect, 1);
    }
}

void FLDMODrefreshSelection(fldwindow* w, bool inspectToo)
{
    if (!w)
        return;
    fldbasic* first = FLDMODfirstSelected(w);
    if (!first) {
        FLDMODhideHandles();
        if (inspectToo)
            FLDMODsend(w, FLDMODinspect, 1);
        return;
    }
    // Handles are placed in the window that directly holds the selected fields. When the fields
    // lie in different windows, the design window itself takes them.
    os::Win parent = FLDgetHwnd(w);
    if (FLDMODsameParent(w) && FLDgetHwnd(first))
        parent = os::winParent(FLDgetHwnd(first));
    // Only a field selected alone is asked whether it is a line; the default answer is 0.
    const bool line = !(first->designBits & FLDdOneOfSeveral) && FLDMODsend(first, FLDMODisLine, 0) != 0;
    if (inspectToo) {
        FLDMODinspectSelection(w);
    } else {
        // When the inspector need not be rebuilt, only the four geometry values are reported, and
        // just the last of them with the immediate flag set.
        propertyChanged(WRpropLeft, false);
        propertyChanged(w->kind == WINdesignReportKind ? WINpropReportTop : WRpropTop, false);
        propertyChanged(WRpropWidth, false);
        propertyChanged(WRpropHeight, true);
    }
    FLDMODrectSum sum;
    if (line) {
        FLDMODsend(first, FLDMODaddRect, reinterpret_cast<intptr_t>(&sum));
    } else {
        eachBelow(w, [&](fldbasic* c) {
            if (FLDMODisSelected(c))
                FLDMODsend(c, FLDMODaddRect, reinterpret_cast<intptr_t>(&sum));
        });
        // The frame stands three pixels outside the fields on every side, so 100 to 150 becomes 97
        // to 153. A line keeps its exact rectangle.
        sum.rect.left -= 3, sum.rect.top -= 3, sum.rect.right += 3, sum.rect.bottom += 3;
    }
    if (!sum.any)
        return;
    os::Point a = os::winScreenToClient(parent, os::Point{sum.rect.left, sum.rect.top});
    os::Point b = os::winScreenToClient(parent, os::Point{sum.rect.right, sum.rect.bottom});
    // The summed right and bottom are one past the edge, while the handles take inclusive edges,
    // hence the 1 taken off after the change to client coordinates.
    FLDMODplaceHandles(w, parent, qrect{a.x, a.y, b.x - 1, b.y - 1}, line);
}

// ---- menu states

void FLDMODmenuStates(fldwindow* w, FLDMODmenuState& out)
{
    out = FLDMODmenuState{};
    if (!w)
        return;
    const int s = FLDMODcountSelected(w), f = FLDMODcountFixed(w), n = FLDMODcountWithOrigin(w);
    const bool p = FLDMODsameParent(w), readOnly = windowReadOnly(w);
    // One fixed field among the selected blocks is enough to switch arranging and removing off.
    // Pasting does not depend on the selection, only on the clipboard and the window's read-only
    // bit.
    out.arrange = s >= 1 && f == 0 && p && !readOnly;
    out.originFree = s >= 1 && n == 0 && p;
    out.paste = !readOnly && (CLIPhasPasteData() || CLIPhasField());
    out.remove = s >= 1 && f == 0 && !readOnly;
    out.hasFields = w->firstChild != nullptr;
    out.editable = !readOnly;
    if (w->hasDesignChanges()) {
        out.undo = true;
        str255 head, step;
        RESloadString((w->windowFieldFlags & FLDwinChangeNotice) ? WINtextRedo : WINtextUndo, head);
        const int kind = w->lastDesignChange();
        // The step texts are numbered in a row, so kind 4 loads WINtextUndoStepFirst + 3. For a
        // kind outside 1 to 5 no step text is loaded.
        if (kind >= 1 && kind <= 5)
            RESloadString(WINtextUndoStepFirst + kind - 1, step);
        out.undoText = std::string(head.cstring(STRtagInternal), size_t(head.length())) + " " +
                       std::string(step.cstring(STRtagInternal), size_t(step.length()));
    }
}

void FLDMODupdateMenu(fldwindow* w, FLDMODmenuLines& out)
{
    out = FLDMODmenuLines{};
    if (!w)
        return;
    const int s = FLDMODcountSelected(w), f = FLDMODcountFixed(w), n = FLDMODcountWithOrigin(w);
    const int a = FLDMODcountAll(w);
    out.inheritEnabled = s >= 1 && n == 0;
    // The tick appears only when every selected block is fixed; with a mixed selection s is
    // greater than f and it stays off.
    out.inheritChecked = out.inheritEnabled && s == f;
    // The remaining entries keep the values of a fresh FLDMODmenuLines when any selected block is
    // fixed.
    if (f > 0)
        return;
    const bool p = FLDMODsameParent(w);
    // Grouping counts single fields and arranging counts blocks: one selected group of three gives
    // a = 3 and s = 1, so the group entry is enabled and the arrange entry is not.
    out.groupEnabled = a >= 2 && p;
    out.deleteEnabled = s >= 1;
    out.arrangeEnabled = s >= 2;
    out.orderEnabled = s >= 1;
    out.groupChecked = a >= 2 && !FLDMODisNotOneGroup(w) && n == 0;
}

void FLDMODstatusText(fldwindow* w, FLDMODstatus& out, const std::string& className)
{
    out.className = " " + className;
    // A null window is treated like an empty selection, and both parts of the status then show the
    // class name.
    const int n = w ? FLDMODcountAll(w) : 0;
    if (n == 0) {
        out.selection = " " + className;
        return;
    }
    if (n > 1) {
        str255 several;
        RESloadString(WINtextSeveralFields, several);
        out.selection = " " + std::string(several.cstring(STRtagInternal), size_t(several.length()));
        return;
    }
    fldbasic* f = FLDMODfirstSelected(w);
    std::string name = f->parent ? FLDgetName(f->parent, f) : std::string();
    // A field without a name is shown as the class name, the locale's name separator and the
    // field's number.
    if (name.empty())
        name = className + char(LOCchars.nameSeparator) + std::to_string(f->number);
    out.selection = " " + name;
}
