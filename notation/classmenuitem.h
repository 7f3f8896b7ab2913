// The menus a window class installs, in the notation: the class's menu list ($menuclasses of a
// window class) and the item of one of its entries.
//
// The list is column 24 of the class's property record, one row per installed menu: a menu class
// of the window's library by name, or "*" and the number of a standard menu. An entry item holds
// the class and the entry's number only; every request opens the class again, so an item whose
// class went, or whose entry is past the list's end, answers only what the common members answer.
// Entry items hang under the class item's menu group, so that their path and their group are the
// class's own.
#pragma once

#include <cstdint>

#include "library/classref.h"
#include "notation/item.h"

class APPFMTclassItem;
class tqappfile;
struct RECREF;

inline constexpr int32_t NOTkindClassMenu = 51;

class classmenuitem : public notationitem {
public:
    classmenuitem(const CLASSREF& cls, int32_t entry, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    const CLASSREF& ref() const { return cls_; }
    int32_t entry() const { return entry_; }
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    // 0 the entry again, 1 and 444 its menu's name (assigned: another installable menu that no other
    // entry holds), 24 the menu group, 25 the entry's number; the rest the base's.
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    CLASSREF cls_;
    int32_t entry_;
};

// An entry item of a window class's menu list; without a parent it hangs under a new menu group
// (NOTnewClassMenuParent).
notationitem* NOTnewClassMenuItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int32_t entry,
                                  notationitem* parent, int16_t id);
// The menu group of a window class: its class item with the group step (111) below it.
notationitem* NOTnewClassMenuParent(const RECREF& ctx, tqappfile* library, int32_t classNumber);
// The entry an item names when it is an entry item of that class.
bool NOTclassMenuEntryOf(notationitem* item, const CLASSREF& cls, int32_t& entry);

// The menu group (111) of a window class item: 40 by name, 41 by number, 42 first, 47 next, 44 add,
// 45 and 46 insert before and after an entry, 49 remove, the count. At most 24 entries, no name
// twice. 1 when answered.
int APPFMTmenuBarGroup(APPFMTclassItem& item, int groupId, int m2, int m3, notationparams& params, fldval& result);
