// external/compitems: the components of a component library in the notation, and their members.
//
// A library item's components group (234) has one component item (kind 68) per component the
// library offers; a component item has three member groups, its properties (857), events (858)
// and methods (859), whose members are member items (kind 69). Like the library items, these
// keep only the library's name and ids and find the library and its component entry again on
// every request, so an item of a library that was removed answers nothing of its own.
#pragma once

#include <cstdint>

#include "core/strings.h"
#include "notation/item.h"

struct extcomplib;
struct extcompentry;
class fldval;
class notationparams;

class compitem : public notationitem {
public:
    compitem(const strxxx& library, int32_t componentId, notationitem* parent, int16_t id,
                uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    int32_t componentId() const { return componentId_; }
    const str80& libraryName() const { return library_; }

private:
    int memberGroup(extcomplib& lib, int group, int m2, int m3, notationparams& params, fldval& result);

    str80 library_;
    int32_t componentId_;
};

class compmemberitem : public notationitem {
public:
    // group: 0 properties, 1 events, 2 methods.
    compmemberitem(const strxxx& library, int32_t componentId, int32_t memberId, int group, notationitem* parent,
                  int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    int32_t componentId() const { return componentId_; }
    int32_t memberId() const { return memberId_; }
    int group() const { return group_; }
    const str80& libraryName() const { return library_; }

private:
    str80 library_;
    int32_t componentId_;
    int32_t memberId_;
    int group_;
};

// A new component item, or member item (group: 0 properties, 1 events, 2 methods); without a
// parent it is made under its default parent.
notationitem* NOTnewCompItem(const strxxx& library, int32_t componentId, notationitem* parent, int16_t id = 0);
notationitem* NOTnewCompMemberItem(const strxxx& library, int32_t componentId, int32_t memberId, int group,
                                   notationitem* parent, int16_t id = 0);
// The default parents: a component hangs under its library's components step (234), a member
// under its own group's step (857, 858 or 859) of its component, so that its full name reads
// back as the member.
notationitem* NOTnewCompParent(const strxxx& library);
notationitem* NOTnewCompMemberParent(const strxxx& library, int32_t componentId, int group);

// The components group (234) of a library item: members by name (40), first (42) and next (47);
// the rest goes to the common group handling. item is the library item asked.
int EXTCOMPcomponentsGroup(notationitem* item, extcomplib& lib, int m2, int m3, notationparams& params,
                           fldval& result);
// A member's name (before the first ":") or description (after it) as its row names it: built-in
// members (negative values) by their constant or notation names.
void EXTCOMPmemberText(extcomplib& lib, int group, int32_t row, bool name, strxxx& out);
// The member item of the component event being delivered, without parent; null when none is.
notationitem* EXTCOMPcurrentEventItem();
