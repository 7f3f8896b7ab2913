// ide/documentation/docitems: the notation item the documentation walks for a page that no item of the
// running system stands for: a named set of members (the standard properties, the standard group
// methods, the standard events), documented once on a shared page.
#pragma once

#include <cstdint>
#include <string>

#include "notation/item.h"

inline constexpr int32_t DOCkindNamedItem = 96;

// A named item: its name, a zero-terminated list of the property and method ids it documents and
// a second zero-terminated list (event codes, for the shared events page). The lists are not
// owned and must outlive the item. It has no children of its own.
class docnameditem : public notationitem {
public:
    docnameditem(const std::string& name, const uint16_t* members, const uint16_t* second, notationitem* parent,
                 int16_t id);

    const std::string& name() const { return name_; }
    const uint16_t* memberIds() const { return members_; }
    const uint16_t* secondList() const { return second_; }

    // A new item without parent with the same name, lists and id.
    notationitem* duplicate(uint32_t* serialOut) override;
    // The same kind, name and lists.
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    // Attribute 0: the item itself; attribute 1: its name (without a notation id), or the type of
    // a character value; 4 to 6: the type of an item reference to such an item; else the base's.
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    std::string name_;
    const uint16_t* members_;
    const uint16_t* second_;
};

// A new named item; without a parent it hangs under a new plain root item.
docnameditem* DOCnewNamedItem(const std::string& name, const uint16_t* members, const uint16_t* second,
                              notationitem* parent, int16_t id);
