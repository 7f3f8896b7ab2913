// notation/rootprefs: the design environment's service item ($design, the root's child 75) with
// the library that answers DDE conversations: read (0), assigned (9) and whether it may be
// assigned (10, always); every other request goes to the base item. The preferences item is in
// prefsitem.h.
#pragma once

#include "notation/item.h"
#include "notation/prefsitem.h"

inline constexpr int32_t NOTkindDesign = 3;

// The design item (kind 3).
class rootpropertyitem : public notationitem {
public:
    rootpropertyitem(int32_t kind, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
};

// A design item with that id (without a parent it hangs under a new root).
notationitem* NOTnewDesignItem(notationitem* parent, int16_t id = 75);
