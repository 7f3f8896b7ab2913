// notation/designitem: the design item ($design, the root's child 75), through which the design
// environment's own code reaches the core.
//
// Its properties read and set switches and references the design environment needs (screen size,
// cursor and cursor lock, the thread's current classes, the method nesting limit, the library
// that serves DDE); its methods register design environment objects, run the design settings
// actions, forward calls to registered objects and run the numbered service operations
// (designsvc.h). The root gives the item only to the design environment's code (rootitem.cpp).
//
// The state the properties change outlives every item: the thread's switches live in its record,
// everything else is process-wide and kept here, read on the thread that holds the baton.
#pragma once

#include <cstdint>

#include "notation/item.h"

inline constexpr int32_t NOTkindDesign = 3;

class designitem : public notationitem {
public:
    designitem(notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    notationitem* duplicate(uint32_t* serialOut) override;
    // Any two design items are the same item.
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

private:
    int property(int m1, int m2, notationparams& params, fldval& result);
    int classProperty(int m1, int m2, notationparams& params, fldval& result);
    int cursorProperty(int m2, notationparams& params, fldval& result);
};

// A new root with its child 75 below it (made without the child-id test); answers the child.
notationitem* NOTnewDesignRoot();
// A design item with that id; a null parent is replaced by a new root (NOTnewDesignRoot).
notationitem* NOTnewDesignItem(notationitem* parent, int16_t id = 75);

// The method nesting limit: 30 at start, never below 5. Method calls of instances nest at most
// this deep on a thread (error 1065).
inline constexpr int NOTnestingLimitStart = 30;
inline constexpr int NOTnestingLimitLeast = 5;
int NOTmethodNestingLimit();
void NOTsetMethodNestingLimit(int limit);

// The process-wide switches of the design item and its service operations. The layers that read
// them (window design, list fields, the message pump) ask through these functions.
struct NOTdesignSwitches {
    uint8_t switch662 = 0;
    uint8_t switch668 = 0;
    uint8_t switch669 = 0;
    uint8_t switch670 = 0;
    uint8_t refreshSuppressed = 0;  // editors are not refreshed while set
    uint8_t componentType = 0;
    uint8_t browserOption = 0;
    uint8_t pumpSwitch = 0;
    uint8_t listSwitch = 0;
    uint8_t foregroundSwitch = 0;
    uint8_t followReferences = 1;       // field-reference resolution follows references
    int32_t fieldDefaultNumber = 65541;  // its low byte is what group boxes and grids read
    int32_t designWidth = -1;            // asked of the design environment once
};
NOTdesignSwitches& NOTdesignState();
