// dockitems: the frame's docking areas as notation items ($prefs.$dockingareas): areas 1 to 4 are
// the frame's top, bottom, left and right areas, 5 the holder of floating toolbars. An item shows
// and hides its area, sets its docking options and walks the toolbars docked in it.
#pragma once

#include <cstdint>

#include "notation/item.h"

class notationparams;
class fldval;

inline constexpr int32_t TOOLkindDockItem = 39;
inline constexpr int TOOLgroupDockingAreas = 653, TOOLgroupDockedToolbars = 211;
inline constexpr int TOOLidDockAccepts = 210, TOOLidDockLabels = 212, TOOLidDockVisible = 446,
                     TOOLidDockOptions = 1095;

class dockitem : public notationitem {
public:
    dockitem(int16_t number, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    int16_t number() const { return number_; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    bool property(int m1, int m2, notationparams& params, fldval& result);
    int toolbarsGroup(int m1, int m2, int m3, notationparams& params, fldval& result);

    int16_t number_;
};

// A docking area item of area `number` under a parent (null: NOTdockParent).
notationitem* NOTnewDockItem(const RECREF& ctx, int16_t number, notationitem* parent, int16_t id);
// The default parent of a docking area item: $root.$prefs.$dockingareas.
notationitem* NOTdockParent();

// The docking areas group of the preferences item: members by docking constant, by number 1 to 5,
// the first and the one after a given member. True when it answered.
bool TOOLprefsDockingGroup(notationitem* item, int m1, int m2, notationparams& params, fldval& result);
