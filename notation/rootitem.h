// The root item: the item of id 60 at the start of every "$" path. It answers the names that
// stand directly below it: the current objects of the running method (class, library, window,
// task, data file), the design environment's service item, and the groups of everything open in
// the running system (libraries, data files, instances, variables, print destinations, component
// libraries).
//
// Every root group follows one protocol: 0 the group step itself, 40 find by name, 42 first, 47
// next after a member, 44 to 46 add, 49 remove; a member answer is made under a clone of the
// chain down to the group step. The groups of the layers above the library (data files, window,
// task, report, menu and toolbar instances, print destinations, components) are theirs
// (NOTservices::rootCall); without them those groups have no members.
//
// The design environment's service item (75) is made only for the design environment's own
// library and tasks; any other code gets error 834 for the name.
#pragma once

#include "notation/item.h"

class rootitem : public notationitem {
public:
    explicit rootitem(uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;

private:
    int librariesGroup(int m2, int m3, notationparams& params, fldval& result);
    int hashVariablesGroup(int m2, int m3, notationparams& params, fldval& result);
    int otherGroup(int m1, int m2, int m3, notationparams& params, fldval& result);
};

// A new root item.
notationitem* NOTnewItem();
// A system item (kind 2, no fields of its own) with that id. Without a parent it hangs under a
// new root's child 74, which is such an item itself (the docking areas and the other system-wide
// groups live below it).
notationitem* NOTnewSystemItem(const RECREF& ctx, notationitem* parent, int16_t id);

// What every root group answers with (the groups of the layers above use them too): a member made
// under a clone of the chain down to the group step (or under a new root's group step when the
// call came without one) as an owned reference; the group step itself; a value assigned to
// parameter n when it is a variable; whether the caller runs on the main execution context.
void NOTmemberUnderGroup(int groupId, notationparams& params, notationitem* member, fldval& result);
void NOTgroupStep(int groupId, notationparams& params, fldval& result);
void NOTassignToParameter(const notationparams& params, int n, fldval& value);
bool NOTonMainContext();

// Error of an add to the libraries or data files group without a file name or off the main
// execution context.
inline constexpr int NOTerrCannotOpenHere = 1657;
