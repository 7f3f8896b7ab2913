// The components of a component library and their members in the notation: see compitems.h.
#include "external/compitems.h"

#include "calc/constants.h"
#include "external/compdescribe.h"
#include "external/compevents.h"
#include "external/complibitems.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "values/fldval.h"

#include <vector>

namespace {

// The library of a name while the store has it, with its tables read; null otherwise.
extcomplib* activeLibrary(const strxxx& name)
{
    // The flag is tested again after the load attempt, because asking for a library doesn't prove
    // that it became active. A library without an items table also counts as absent, since the
    // member code reads its rows.
    extcomplib* lib = EXTCOMPlibraryNamed(name);
    if (lib && !(lib->flags & ECOflagActive))
        EXTCOMPuseLibrary(*lib);
    return lib && (lib->flags & ECOflagActive) && lib->items ? lib : nullptr;
}

// Accepts the null that activeLibrary may return, so callers can chain the two. The false passed
// here makes the number a component id; the group walk passes true to count components by position
// from 0.
extcompentry* entryOf(extcomplib* lib, int32_t componentId)
{
    return lib ? EXTCOMPgetComponent(*lib, componentId, false, true) : nullptr;
}

// The item a parameter holds when it is of the kind, or null.
template <class T>
T* paramItemOf(const notationparams& params, int n, fldvalbuf& holder, int32_t kind)
{
    // The caller owns the holder, so the value the item was taken from is still there while the
    // caller uses the returned pointer.
    if (!params.get(n, holder) || holder.type() != fftItemRef)
        return nullptr;
    notationitem* it = holder.getItemRef(false, true);
    // The cast is unchecked: T must be the class that goes with the kind passed in, as compitem
    // does with EXTkindComponent. The item test comes first because kind() is called on the
    // pointer.
    return it && NOTisItem(it) && it->kind() == kind ? static_cast<T*>(it) : nullptr;
}

// The text of parameter 1, at most limit characters.
void firstParamText(const notationparams& params, int limit, str255& out)
{
    NOTparamText(params, 1, out);
    // A longer text is cut, not refused: with a limit of 80, a 90 character request is compared by
    // its first 80 characters.
    if (out.length() > limit)
        out.setLength(limit);
}

// A member found by a group: made under a clone of the group step the request came through (a
// new one under base when it came without), as an owned reference.
void answerMember(notationparams& params, int16_t groupId, notationitem* base, notationitem* member, fldval& result)
{
    // Takes over both base and member. The base either becomes the parent of a new group step or
    // is deleted when a cloned step replaces it, so callers must pass a fresh item and not touch
    // it afterwards.
    notationitem* step = params.item ? params.item->findAncestor(groupId, groupId) : nullptr;
    notationitem* group = step ? step->clone() : nullptr;
    if (group)
        delete base;
    else
        group = NOTnewPlainItem(groupId, base);
    // The member arrives without a parent and is hung under the group before the result takes it
    // over, so the answer already carries its path.
    member->setParent(group, false);
    result.setItemRef(member, true);
}

// A group request that found nothing, or that is none of find, first and next.
int groupMiss(notationitem* item, int32_t memberKind, int available, int m1, int m2, int m3, notationparams& params,
              fldval& result)
{
    // Callers pass 0 as available when the request is no find at all, and 1 when it is one that
    // gave no member.
    return NOTgetCommonProperty(item, memberKind, 0, available, 0, m1, m2, m3, params, result);
}

void cutAtColon(strxxx& text, bool name)
{
    // Positions count from 1 and 0 means no colon, in which case the whole text serves as both
    // name and description. For "Size:Width" the colon is at 5: the name keeps 4 characters,
    // "Size", and the description takes the 5 characters after it, "Width".
    const int colon = text.pos(':', text.tag());
    if (!colon)
        return;
    if (name)
        text.setLength(colon - 1);
    else
        text.set(text.chars() + colon, text.length() - colon, text.tag());
}

// The name a row goes by in a find: built-in members by their constant, others by their text.
void rowName(extcomplib& lib, int32_t row, strxxx& out)
{
    const int32_t value = EXTCOMPgetItemLong(lib, row);
    if (value < 0)
        CALCgetConstName(int(EXTfirstEventConstant - value), out);
    else
        EXTCOMPgetItemText(lib, row, out, false, false);
    cutAtColon(out, true);
}

}  // namespace

// The sign of the row's value picks the source of the text. A negative value refers to something
// built in, named by a constant or by the notation; any other row carries its own
// "name:description" text in the library.
void EXTCOMPmemberText(extcomplib& lib, int group, int32_t row, bool name, strxxx& out)
{
    const int32_t value = EXTCOMPgetItemLong(lib, row);
    const bool inspectorAction = value == EXTinspectorAction1 || value == EXTinspectorAction2;
    if (value < 0 && group == EXTmemberEvents) {
        // Subtracting the negative value moves up from the first event constant: -3 gives
        // EXTfirstEventConstant + 3. Events have just this one text, so it is returned for a name
        // and for a description alike.
        CALCgetConstName(int(EXTfirstEventConstant - value), out);
        return;
    }
    // The two inspector actions are excepted only among the methods, where the library's own row
    // text names them. Any other negative value is a notation id with its sign turned: -12 reads
    // the name or description of item 12.
    if (value < 0 && !(group == EXTmemberMethods && inspectorAction)) {
        if (name)
            NOTgetItemName(int(-value), out);
        else
            NOTgetItemDescription(int(-value), out);
        return;
    }
    EXTCOMPgetItemText(lib, row, out, false, false);
    cutAtColon(out, name);
}

// ---- the components group of a library ------------------------------------------------------------

int EXTCOMPcomponentsGroup(notationitem* item, extcomplib& lib, int m2, int m3, notationparams& params,
                           fldval& result)
{
    const bool finding = m2 == NOTidFindName || m2 == NOTidFirst || m2 == NOTidNext;
    if (!finding)
        return groupMiss(item, EXTkindComponent, 0, EXTidComponents, m2, m3, params, result);
    extcompentry* found = nullptr;
    // A further step after the find skips the search, so the request reaches groupMiss below with
    // nothing found.
    if (m3 == 0) {
        fldvalbuf holder;
        if (m2 == NOTidFindName) {
            str255 wanted;
            firstParamText(params, 80, wanted);
            // Walks by position until the store returns null. An empty name matches nothing, and
            // of two components with the same name the first one wins.
            for (int32_t at = 0; !found; ++at) {
                extcompentry* e = EXTCOMPgetComponent(lib, at, true, true);
                if (!e)
                    break;
                if (!wanted.isEmpty() && e->name.compare(wanted, true) == 0)
                    found = e;
            }
        } else if (m2 == NOTidFirst) {
            found = EXTCOMPgetComponent(lib, 0, true, true);
        } else if (auto* after = paramItemOf<compitem>(params, 1, holder, EXTkindComponent)) {
            // The component given to "next" must belong to this library. One from another library,
            // or one whose id is no longer found, ends the walk just as the last component does,
            // whose next is null.
            extcompentry* e = after->libraryName().compare(lib.name, true) == 0
                                  ? EXTCOMPgetComponent(lib, after->componentId(), false, true)
                                  : nullptr;
            found = e ? e->next : nullptr;
        }
    }
    if (!found)
        return groupMiss(item, EXTkindComponent, 1, EXTidComponents, m2, m3, params, result);
    // The duplicate is made only to be given away: answerMember keeps it as the parent of a new
    // step or deletes it. The component itself is created without a parent because answerMember
    // sets one.
    answerMember(params, int16_t(EXTidComponents), item->duplicate(nullptr),
                 new compitem(lib.name, found->id, nullptr, 0), result);
    return 1;
}

// ---- component items ------------------------------------------------------------------------------

namespace {

uint16_t* componentChildren()
{
    static std::vector<uint16_t> store;
    // The order follows the member group numbers: callMethod subtracts EXTidProperties from the id
    // to get group 0, 1 or 2, and the default parent of a member adds it back. The static list is
    // shared by all component items.
    return NOTownChildList(store, {uint16_t(EXTidProperties), uint16_t(EXTidProperties + 1),
                                   uint16_t(EXTidProperties + 2)});
}

}  // namespace

// The default parent chains: of a component, its library's components step; of a member, its
// group's step under its component, so that the member's full name leads back to it.
notationitem* NOTnewCompParent(const strxxx& library)
{
    return NOTnewPlainItem(int16_t(EXTidComponents), NOTnewCompLibItem(library, nullptr));
}

notationitem* NOTnewCompItem(const strxxx& library, int32_t componentId, notationitem* parent, int16_t id)
{
    // A null parent means "build the default chain" here, whereas the constructor takes null
    // literally. Code that sets the parent later therefore calls the constructor directly and
    // avoids building a chain for nothing.
    return new compitem(library, componentId, parent ? parent : NOTnewCompParent(library), id);
}

notationitem* NOTnewCompMemberParent(const strxxx& library, int32_t componentId, int group)
{
    return NOTnewPlainItem(int16_t(EXTidProperties + group), NOTnewCompItem(library, componentId, nullptr));
}

notationitem* NOTnewCompMemberItem(const strxxx& library, int32_t componentId, int32_t memberId, int group,
                                   notationitem* parent, int16_t id)
{
    // Without a parent the chain becomes member, group step, component, components step, library.
    return new compmemberitem(library, componentId, memberId, group,
                              parent ? parent : NOTnewCompMemberParent(library, componentId, group), id);
}

compitem::compitem(const strxxx& library, int32_t componentId, notationitem* parent, int16_t id,
                         uint32_t* serialOut)
    : notationitem(EXTkindComponent, parent, id, componentChildren(), serialOut), library_(library),
      componentId_(componentId)
{
}

notationitem* compitem::duplicate(uint32_t* serialOut)
{
    // The copy has no parent; whoever asked for it places it. The id and flags are carried over.
    auto* copy = new compitem(library_, componentId_, nullptr, id(), serialOut);
    giveFlagsTo(*copy);
    return copy;
}

bool compitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<compitem*>(other);
    // Identity is the library name plus the component id. The parent and the notation id are left
    // out, so the same component reached by two paths compares equal.
    return o->componentId_ == componentId_ && o->library_.compare(library_, true) == 0;
}

int compitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0 && m3 != NOTidAvailable)
        return notationitem::callMethod(m1, m2, m3, params, result);
    // The item keeps a library name and an id, not pointers, so it can outlive the library in the
    // store. Each request looks both up again and may activate the library; either can be null,
    // and cases that need them fall through to the base class.
    extcomplib* lib = activeLibrary(library_);
    extcompentry* e = entryOf(lib, componentId_);
    switch (m1) {
    case NOTidValue:
        if (m2 != NOTidValue)
            break;
        // Built from the stored name and id alone, so this works even when the library is not
        // available.
        result.setItemRef(NOTnewCompItem(library_, componentId_, nullptr), true);
        return 1;
    case NOTidName:
        if (m2 != NOTidValue || !e)
            break;
        result.setChar(e->name, 0);
        return 1;
    case NOTidGroup:
        if (m3 != 0 || (m2 != NOTidValue && m2 != NOTidAvailable))
            break;
        if (m2 == NOTidAvailable)
            result.setLong(1);
        else
            result.setItemRef(NOTnewCompParent(library_), true);
        return 1;
    case NOTidIdent:
        if (m2 != NOTidValue && !(m2 == NOTidAvailable && m3 == 0))
            break;
        result.setLong(m2 == NOTidValue ? componentId_ : 1);
        return 1;
    case EXTidProperties:
    case EXTidProperties + 1:
    case EXTidProperties + 2:
        // The library is dereferenced below, so a missing one goes to the base class, as does a
        // request for the group's own value.
        if (m2 == NOTidValue || !lib)
            break;
        return memberGroup(*lib, m1 - EXTidProperties, m2, m3, params, result);
    default: break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// Finds a member of one of the three groups: by name, the first, or the one after a member.
int compitem::memberGroup(extcomplib& lib, int group, int m2, int m3, notationparams& params, fldval& result)
{
    const int groupId = EXTidProperties + group;
    const bool finding = m2 == NOTidFindName || m2 == NOTidFirst || m2 == NOTidNext;
    if (!finding)
        return groupMiss(this, EXTkindComponentMember, 0, groupId, m2, m3, params, result);
    int32_t first = 0, last = 0;
    // Without an entry the range stays 0 to 0. Row 0 means "none" throughout, so the search below
    // is skipped and the find ends as a miss.
    if (extcompentry* e = entryOf(&lib, componentId_))
        EXTCOMPgetMemberRange(*e, EXTmemberKind(group), first, last);
    int32_t row = 0;
    if (m3 == 0 && first > 0) {
        fldvalbuf holder;
        if (m2 == NOTidFindName) {
            str255 wanted;
            NOTparamText(params, 1, wanted);
            // The range includes its last row, and the first row with the name wins.
            for (int32_t r = first; r <= last && !row; ++r) {
                str255 name;
                rowName(lib, r, name);
                if (!wanted.isEmpty() && name.compare(wanted, true) == 0)
                    row = r;
            }
        } else if (m2 == NOTidFirst) {
            row = first;
        } else if (auto* after = paramItemOf<compmemberitem>(params, 1, holder, EXTkindComponentMember)) {
            // The given member must come from this very group, component and library, because its
            // id is looked up within this row range. Anything else yields row 0 and so no next
            // member.
            const int32_t at = after->group() == group && after->componentId() == componentId_ &&
                                       after->libraryName().compare(lib.name, true) == 0
                                   ? EXTCOMPfindItemRow(lib, after->memberId(), first, last)
                                   : 0;
            // With rows 10 to 14, a member at row 12 leads to 13 and one at 14 to 0. If 13 is a
            // hidden property the loop moves on to 14, and if that is hidden too the result is 0.
            row = at && at < last ? at + 1 : 0;
            // Hidden properties are stepped over; past the last one there is none.
            while (row && group == EXTmemberProperties &&
                   (EXTCOMPreadDescriptorEntry(lib, row, 0, nullptr, nullptr) & EXTpropertyHidden))
                row = row < last ? row + 1 : 0;
        }
    }
    // The item is made from the row's id, not from the row number, and later requests search for
    // the row again. An id of 0 can't identify a member and counts as not found.
    const int32_t member = row ? EXTCOMPgetItemLong(lib, row) : 0;
    if (!member)
        return groupMiss(this, EXTkindComponentMember, 1, groupId, m2, m3, params, result);
    answerMember(params, int16_t(groupId), duplicate(nullptr),
                 new compmemberitem(library_, componentId_, member, group, nullptr, 0), result);
    return 1;
}

// ---- member items -----------------------------------------------------------------------------------

compmemberitem::compmemberitem(const strxxx& library, int32_t componentId, int32_t memberId, int group,
                             notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(EXTkindComponentMember, parent, id, nullptr, serialOut), library_(library),
      componentId_(componentId), memberId_(memberId), group_(group)
{
}

notationitem* compmemberitem::duplicate(uint32_t* serialOut)
{
    auto* copy = new compmemberitem(library_, componentId_, memberId_, group_, nullptr, id(), serialOut);
    giveFlagsTo(*copy);
    return copy;
}

bool compmemberitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<compmemberitem*>(other);
    // The group is part of the identity, so equal ids in two groups are different members.
    return o->componentId_ == componentId_ && o->memberId_ == memberId_ && o->group_ == group_ &&
           o->library_.compare(library_, true) == 0;
}

int compmemberitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0 && m3 != NOTidAvailable)
        return notationitem::callMethod(m1, m2, m3, params, result);
    extcomplib* lib = activeLibrary(library_);
    extcompentry* e = entryOf(lib, componentId_);
    switch (m1) {
    case NOTidValue:
        if (m2 != NOTidValue)
            break;
        result.setItemRef(NOTnewCompMemberItem(library_, componentId_, memberId_, group_, nullptr), true);
        return 1;
    case NOTidName:
    case NOTidDesc: {
        if (m2 != NOTidValue || !e)
            break;
        int32_t first = 0, last = 0;
        EXTCOMPgetMemberRange(*e, EXTmemberKind(group_), first, last);
        // An entry is only ever found through a library, so the check of e above also covers this
        // use of lib. A first row of 0 means the group is empty and there is nothing to search.
        const int32_t row = first ? EXTCOMPfindItemRow(*lib, memberId_, first, last) : 0;
        str255 text;
        // The row's text comes first, so an event that the component does list is named through
        // its row; the branch below serves only those without one.
        if (row)
            EXTCOMPmemberText(*lib, group_, row, m1 == NOTidName, text);
        else if (group_ == EXTmemberEvents && memberId_ < 0)
            // A standard event a component raises without listing it goes by its constant.
            CALCgetConstName(int(EXTfirstEventConstant - memberId_), text);
        else
            break;
        result.setChar(text, 0);
        return 1;
    }
    case NOTidGroup:
        if (m3 != 0 || (m2 != NOTidValue && m2 != NOTidAvailable))
            break;
        if (m2 == NOTidAvailable)
            result.setLong(1);
        else
            result.setItemRef(NOTnewCompMemberParent(library_, componentId_, group_), true);
        return 1;
    case NOTidIdent:
        if (m2 != NOTidValue && !(m2 == NOTidAvailable && m3 == 0))
            break;
        result.setLong(m2 == NOTidValue ? memberId_ : 1);
        return 1;
    default: break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* EXTCOMPcurrentEventItem()
{
    extcomplib* lib = nullptr;
    extcompentry* entry = nullptr;
    int32_t eventId = 0;
    // The pointers filled in here may refer to a library or component that is already gone. Until
    // the walks below have met them in the store, they may be compared but not dereferenced.
    EXTCOMPcurrentEvent(lib, entry, eventId);
    // The last event delivered stays current for the method that a queued event runs later; its
    // library and component are used only while the store still has them.
    extcomplib* stored = EXTCOMPstore().first;
    while (stored && stored != lib)
        stored = stored->next;
    // Only the entries of a library just found in the store are walked. With no current library
    // the first walk runs to its end and this one has nothing to do.
    extcompentry* component = stored ? stored->firstEntry : nullptr;
    while (component && component != entry)
        component = component->next;
    if (!component || stored->name.isEmpty())
        return nullptr;
    // The caller receives a new item without a parent. The event id is passed on as it is, whether
    // or not the component lists such a row; a negative one still gets its name from the event
    // constants.
    return new compmemberitem(stored->name, component->id, eventId, EXTmemberEvents, nullptr, 0);
}
