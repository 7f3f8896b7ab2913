// Docking area items: see dockitems.h.
#include "menus/dockitems.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "core/textutils.h"
#include "library/instance.h"
#include "menus/tooldock.h"
#include "menus/toolinst.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

// The first three arrive as m2. opInspector is looked for in m3, where callMethod accepts it
// beside 0.
constexpr int opGet = 0, opAssign = 9, opCanAssign = 10, opInspector = 11;
// Areas 1 to 4 belong to the frame and area 5 does not, which is why some properties can be
// changed on the first four only.
constexpr int frameAreas = 4, allAreas = 5;
// Group requests (the character codes of the notation's group protocol).
constexpr int byName = '(', byNumber = ')', first = '*', following = '+', next = '/', last = '0';
// The options word of 1095: the three option values at bits 7, 6 and 5; bit 8 keeps them.
constexpr int32_t keepOptions = 0x100, modeBit = 0x80, secondBit = 0x40, thirdBit = 0x20;

// One list shared by all dock items. It is filled on the first request and must not change
// afterwards, since the pointer to its data is handed to each item and a resize would move it.
std::vector<uint16_t> childStore;
uint16_t* dockChildList()
{
    if (childStore.empty())
        NOTownChildList(childStore, {TOOLidDockVisible, TOOLgroupDockedToolbars, TOOLidDockAccepts, TOOLidDockLabels,
                                     TOOLidDockOptions});
    return childStore.data();
}

}  // namespace

// $root.$prefs.$dockingareas, made without the id test.
notationitem* NOTdockParent()
{
    // The system item is made only to be the parent of the group item that is returned.
    notationitem* system = NOTnewSystemItem(RECREF(), nullptr, 0);
    return system->createChild(RECREF(), int16_t(TOOLgroupDockingAreas), false);
}

namespace {


// Area numbers count from 1 and the dock fields from 0, so area 5 is field 4. Callers have to test
// for null, which is the result for 0 and any other number out of range.
toolbarfld* areaOf(int number) { return number >= 1 && number <= allAreas ? TOOLDOCKfield(number - 1) : nullptr; }

// Whether the conversion worked is not reported; callers that pick a member test the range of the
// number instead.
int32_t paramLong(const notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    bool ok = false;
    return v.getLongConv(ok);
}

// An assigned value counts as true only when it is 1.
bool paramOn(const notationparams& params) { return paramLong(params) == 1; }

void setLong(fldval& result, int32_t n) { result.setLong(n); }

// A property only the frame's four areas have: the others read 1 and refuse an assignment.
bool frameAreaProperty(int m2, bool frameArea, notationparams& params, fldval& result, bool current,
                       const std::function<void(bool)>& set)
{
    // The setter runs for frame areas only, so the functions passed in may use the area without
    // testing it. Area 5 reads as 1, and an assignment to it changes nothing and answers 0.
    if (m2 == opGet)
        setLong(result, frameArea ? (current ? 1 : 0) : 1);
    else if (m2 == opAssign) {
        if (frameArea)
            set(paramOn(params));
        setLong(result, frameArea ? 1 : 0);
    } else if (m2 == opCanAssign)
        setLong(result, frameArea ? 1 : 0);
    else
        return false;
    return true;
}

// The length is passed along, so the characters need no terminating zero.
std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The toolbars docked in an area, in the order the instance list holds them.
std::vector<toolinst*> dockedIn(toolbarfld* area)
{
    std::vector<toolinst*> out;
    if (!area)
        return out;
    // The order found here is what gives a docked toolbar its number, so the numbers shift when a
    // toolbar is docked or removed. Hidden instances are left out and take no number.
    for (toolinst* t = TOOLnextInstance(nullptr); t; t = TOOLnextInstance(t))
        if (t->window && t->window->field == area && !INSTisHiddenFromTask(t, true))
            out.push_back(t);
    return out;
}

// Each step is tried only if the one before gave something, and a failure anywhere ends in null.
// NOTisItem is asked before the pointer is used as an item.
toolinst* toolbarOfParameter(const notationparams& params)
{
    fldvalbuf v;
    params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    instlevel* level = it && NOTisItem(it) ? INSTgetFromObject(it) : nullptr;
    return level ? TOOLof(level) : nullptr;
}

// The area number a member request names: a docking constant's name or a number 1 to 5.
int areaOfParameter(const notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    if (v.type() == fftChar) {
        str255 text;
        v.getChar(text);
        // Constant names are in the internal character set, so the text is converted before it is
        // compared.
        text.convertCharset(STRtagInternal);
        const std::string name = textOf(text);
        for (int n = 1; n <= allAreas; ++n)
            if (STRsameNoCase(TOOLdockConstantName(n), name))
                return n;
    }
    // Text that matches no constant still gets a chance as a number: "3" gives area 3, while 0, 6
    // or a word that does not convert gives 0 for no area.
    bool ok = false;
    const int32_t n = v.getLongConv(ok);
    return ok && n >= 1 && n <= allAreas ? int(n) : 0;
}

}  // namespace

// The number is stored unchecked, so an item may name an area that does not exist; areaOf then
// yields null and the property code has to cope with it.
dockitem::dockitem(int16_t number, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(TOOLkindDockItem, parent, id, dockChildList(), serialOut), number_(number)
{
}

notationitem* dockitem::duplicate(uint32_t* serialOut)
{
    // The copy has the same number and id but no parent; the flags are not constructor arguments
    // and are carried over separately.
    auto* d = new (std::nothrow) dockitem(number_, nullptr, id(), serialOut);
    if (!d)
        ERRoutOfMemory("DOCKITEM", __LINE__);
    giveFlagsTo(*d);
    return d;
}

bool dockitem::isSameItem(const RECREF&, notationitem* other)
{
    // The kinds are compared first because the cast is valid only for another dock item. The
    // number alone decides: parents and ids play no part.
    return other && other->kind() == kind() && static_cast<dockitem*>(other)->number_ == number_;
}

bool dockitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // An item with an id of its own is written by the base class; only a member reached through
    // the group, which has id 0, is written by its number.
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    // Read back as member number of the docking areas group.
    return NOTputIdToken(capacity, buffer, used, 3, uint32_t(number_), implicit(), byValue());
}

// False means that nothing was done, and callMethod then asks the base class.
bool dockitem::property(int m1, int m2, notationparams& params, fldval& result)
{
    toolbarfld* area = areaOf(number_);
    const bool frameArea = area && number_ <= frameAreas;
    switch (m1) {
    case TOOLidDockAccepts:
        // frameArea is tested before the flags because it is false for a null area. An item with
        // number 0 does not have this property at all.
        return number_ != 0 &&
               frameAreaProperty(m2, frameArea, params, result, frameArea && (area->areaFlags & TOOLareaAccepts), [&](bool on) {
                   if (on)
                       area->areaFlags |= TOOLareaAccepts;
                   else
                       area->areaFlags &= uint8_t(~TOOLareaAccepts);
               });
    case TOOLidDockLabels:
        if (number_ == 0)
            return false;
        // Labels can be switched on all five areas, so this does not go through frameAreaProperty.
        if (m2 == opGet) {
            if (area)
                setLong(result, area->options.showLabels ? 1 : 0);
        } else if (m2 == opAssign) {
            if (area)
                area->TOOLFLDsetOptions(paramOn(params), area->options.largeIcons, area->options.labelsRight, frameArea);
            setLong(result, area ? 1 : 0);
        } else if (m2 == opCanAssign)
            setLong(result, 1);
        else
            return false;
        return true;
    case TOOLidDockVisible:
        // Showing and hiding go through the dock functions and not the visible member, and these
        // take the number counted from 0: area 2 is index 1.
        return number_ != 0 && frameAreaProperty(m2, frameArea, params, result, frameArea && area->visible, [&](bool on) {
                   if (on)
                       TOOLDOCKshowArea(number_ - 1);
                   else
                       TOOLDOCKhideArea(number_ - 1);
               });
    case TOOLidDockOptions: {
        if (!area)
            return false;
        const TOOLoptions& o = area->options;
        // Labels and labels on the right without large icons read as 0x80 + 0x20 = 0xA0; the keep
        // bit is never part of the answer.
        if (m2 == opGet)
            setLong(result, (o.showLabels ? modeBit : 0) | (o.largeIcons ? secondBit : 0) | (o.labelsRight ? thirdBit : 0));
        else if (m2 == opAssign) {
            const int32_t v = paramLong(params);
            // With bit 8 set the other bits are ignored: 0x1A0 sets the present options again,
            // while 0x60 turns labels off and the other two on.
            if (v & keepOptions)
                area->TOOLFLDsetOptions(o.showLabels, o.largeIcons, o.labelsRight, frameArea);
            else
                area->TOOLFLDsetOptions((v & modeBit) != 0, (v & secondBit) != 0, (v & thirdBit) != 0, frameArea);
            setLong(result, 1);
        } else if (m2 == opCanAssign)
            setLong(result, 1);
        else
            return false;
        return true;
    }
    default: return false;
    }
}

// Answers for the group of toolbars docked in this area. The toolbars are collected anew for each
// request, so a member found is docked at that moment.
int dockitem::toolbarsGroup(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 == opGet) {
        NOTgroupStep(m1, params, result);
        return 1;
    }
    const std::vector<toolinst*> toolbars = dockedIn(areaOf(number_));
    toolinst* found = nullptr;
    bool byValueMember = false;
    switch (m2) {
    case byName: {
        str255 name;
        NOTparamText(params, 1, name);
        // The search keeps the first match, so of two toolbars with the same name the earlier one
        // in the instance list is given.
        for (toolinst* t : toolbars)
            if (!found && t->name.length() == name.length() && t->name.compare(name, true) == 0)
                found = t;
        break;
    }
    case byNumber: {
        const int32_t n = paramLong(params);
        // The lower bound is tested before the cast, which would turn a negative number into a
        // huge one. Number 2 is element 1.
        if (n >= 1 && size_t(n) <= toolbars.size())
            found = toolbars[size_t(n - 1)];
        byValueMember = true;
        break;
    }
    case first: found = toolbars.empty() ? nullptr : toolbars.front(); break;
    // All three requests are answered with the toolbar after the one in the parameter. The loop
    // stops one short of the end, so the last toolbar has no successor, and writing the test as i
    // + 1 keeps it right for an empty list, where size() - 1 would wrap round.
    case following:
    case next:
    case last: {
        toolinst* after = toolbarOfParameter(params);
        for (size_t i = 0; i + 1 < toolbars.size() && !found; ++i)
            if (toolbars[i] == after)
                found = toolbars[i + 1];
        break;
    }
    default: return NOTgetCommonProperty(this, 73, 0, 0, 0, m1, m2, m3, params, result);
    }
    if (!found)
        return NOTgetCommonProperty(this, 73, 0, 0, 0, m1, m2, m3, params, result);
    // If the notation being worked out already went through this group, that step becomes the
    // parent, so the member keeps the path it was reached by. It is cloned because the member will
    // own it.
    notationitem* step = params.item ? params.item->findAncestor(m1, m1) : nullptr;
    notationitem* base = step ? step->clone() : nullptr;
    if (!base) {
        // A member owns its parent chain: it hangs under a copy of this item, never this one.
        notationitem* copy = clone();
        base = copy ? copy->createChild(RECREF(), int16_t(m1), false) : nullptr;
    }
    notationitem* member = INSTnewItemRef(found, base, 0);
    if (member && byValueMember)
        member->setByValue(true);
    result.setItemRef(member, true);
    return 1;
}

int dockitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // Requests that go deeper than one member are left to the base class.
    if (m3 != 0 && m3 != opInspector)
        return notationitem::callMethod(m1, m2, m3, params, result);
    switch (m1) {
    case NOTidValue:
        // Each break in this switch leads to the base class call at the end, so an op not taken
        // here still gets the common treatment.
        if (m2 != opGet)
            break;
        // The answer is a new item for the same area, with the standard group as its parent, not
        // this item itself.
        result.setItemRef(NOTnewDockItem(RECREF(), number_, nullptr, 0), true);
        return 1;
    case NOTidName: {
        if (m2 != opGet)
            break;
        std::string name = TOOLdockConstantName(number_);
        // An area without a constant name is named by its number, so the name is not empty.
        if (name.empty())
            name = std::to_string(number_);
        str255 text;
        text.set(name.c_str(), STRtagInternal);
        result.setChar(text, 0);
        return 1;
    }
    case NOTidGroup:
        if (m2 != opGet)
            break;
        result.setItemRef(NOTdockParent(), true);
        return 1;
    case NOTidIdent:
        if (m2 != opGet)
            break;
        result.setLong(number_);
        return 1;
    case TOOLgroupDockedToolbars: return toolbarsGroup(m1, m2, m3, params, result);
    default:
        if (property(m1, m2, params, result))
            return 1;
        break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* NOTnewDockItem(const RECREF&, int16_t number, notationitem* parent, int16_t id)
{
    // The item takes over the parent it is given; callers that want to keep theirs pass a clone.
    // Without one, a fresh docking areas group is made.
    if (!parent)
        parent = NOTdockParent();
    auto* item = new (std::nothrow) dockitem(number, parent, id);
    if (!item)
        ERRoutOfMemory("DOCKITEM", __LINE__);
    return item;
}

bool TOOLprefsDockingGroup(notationitem* item, int m1, int m2, notationparams& params, fldval& result)
{
    // Any other group is turned down untouched, so that the caller can try elsewhere.
    if (m1 != TOOLgroupDockingAreas)
        return false;
    // Stays 0 when no area is found, which the test after the switch relies on.
    int number = 0;
    bool byValueMember = false;
    switch (m2) {
    case opGet: NOTgroupStep(m1, params, result); return true;
    case byName: number = areaOfParameter(params); break;
    case byNumber: {
        const int32_t n = paramLong(params);
        number = n >= 1 && n <= allAreas ? int(n) : 0;
        byValueMember = true;
        break;
    }
    case first: number = 1; break;
    case next: {
        fldvalbuf v;
        params.getItem(1, v);
        notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        // Only a dock item has a successor, and the kind must be known before the cast. Area 4
        // leads to 5, and 5 leads to 0, which ends the walk.
        if (it && NOTisItem(it) && it->kind() == TOOLkindDockItem) {
            const int n = static_cast<dockitem*>(it)->number();
            number = n >= 1 && n < allAreas ? n + 1 : 0;
        }
        break;
    }
    default: return NOTgetCommonProperty(item, TOOLkindDockItem, 0, 0, 0, m1, m2, 0, params, result) != 0;
    }
    if (!number) {
        // No such member is a handled request with an empty reference, whereas toolbarsGroup
        // passes that case to the common properties.
        NOTsetEmptyRef(result);
        return true;
    }
    notationitem* group = params.item ? params.item->findAncestor(m1, m1) : nullptr;
    // A null base is fine here, because NOTnewDockItem then makes the standard parent itself.
    notationitem* base = group ? group->clone() : nullptr;
    notationitem* member = NOTnewDockItem(RECREF(), int16_t(number), base, 0);
    // Remembers that the member was asked for by number; writeTokens passes this mark on when the
    // item is stored.
    if (byValueMember)
        member->setByValue(true);
    result.setItemRef(member, true);
    return true;
}
