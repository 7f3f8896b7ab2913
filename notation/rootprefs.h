// notation/rootprefs: the two root items whose properties reach the platform: the preferences
// item ($prefs, the root's child 74, where the system-wide items hang) with the frame window's
// full screen, and the design environment's service item ($design, 75) with the library that
// answers DDE conversations. Each answers reading (0), assigning (9) and whether it may be
// assigned (10, always); every other request goes to the base item.
#pragma once

#include "notation/item.h"

inline constexpr int32_t NOTkindDesign = 3;

// The preferences item (kind 2) and the design item (kind 3): one class, told apart by kind.
class rootpropertyitem : public notationitem {
public:
    rootpropertyitem(int32_t kind, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
};

// A preferences item under a parent; a design item with that id (without a parent it hangs
// under a new root).
notationitem* NOTnewPrefsItem(notationitem* parent, int16_t id);
notationitem* NOTnewDesignItem(notationitem* parent, int16_t id = 75);
