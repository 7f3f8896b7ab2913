// What the notation gives the layers below it: the operations of notation items held in values,
// and the notation as calculations call it. notation/provides.cpp sets them.
#pragma once

class libfile;

#include "calc/services.h"
#include "values/services.h"

// Items held in values (storage 12): released by deleting their chain, copied by cloning it,
// stored as their token group and read back from it as an unresolved chain.
FVALitemOps NOTvalueItemOps();

// The notation as calculations call it (CALCnotationServices, one function per member; the items'
// attributes and the mouse information belong to the layers above). Items held in values are
// checked live before each use: a gone one answers as none.
void NOTdestroyHeldItem(notationitem* item);
notationitem* NOTcloneHeldItem(notationitem* item, int flags);
// The variable an item stands for (plain set when it is one).
bool NOTheldItemVariable(notationitem* item, bool checkContext, bool implicitParents, bool rejectSpecial, RECREF& ctx,
                         int32_t& kind, int16_t& number, bool& plain);
bool NOTheldItemIsEmpty(notationitem* item);
bool NOTheldItemsEqual(notationitem* a, notationitem* b, const RECREF& ctx);
bool NOTheldItemResolvable(notationitem* item);
// The chain resolved again in the context: a new chain, or null.
notationitem* NOTresolveHeldItemAgain(notationitem* item, const RECREF& ctx);
// The chain's variables bound to the context.
void NOTreanchorHeldItem(notationitem* item, const RECREF& ctx);
// The tokens of the chain (length 0 first), or of the chain from its top.
bool NOTheldItemTokens(notationitem* item, const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& length);
bool NOTheldItemChainTokens(notationitem* item, const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& length,
                            bool top);
// A new variable item under the parent (a live one, else its kind's group).
notationitem* NOTvariableItemUnder(const RECREF& ctx, int32_t kind, int16_t number, notationitem* parent);
// A new top item, implicit when generated.
notationitem* NOTnewCalculationRoot(bool generated);
// The child of an id (0 to 32767) with the calculation layer's flags (checked, generated).
notationitem* NOTchildOfHeldItem(notationitem* item, const RECREF& ctx, int id, int flags);
// The path parser over text in the internal character set.
int NOTevaluatePathText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                        int32_t& errorStart, int32_t& errorEnd, notationitem*& chain);
// A notation path that names a class (kind 11: its library, number and class kind) or a method of
// one (kind 20: its library, class number and method number in member). The path is only walked:
// one that would call a method or calculate a part of itself names nothing.
bool NOTclassFromNotation(const strxxx& path, const void* context, libfile*& library, int32_t& number, int& kind,
                          int32_t& member, void** dataFile);
notationitem* NOTreadPathToken(const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end);
// The text of a stored path, as the developer wrote it (coloured when the output is a map).
bool NOTstoredPathText(bool map, const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end,
                       CALCtextOut& out);
bool NOTheldChainValue(notationitem* item, const RECREF& ctx, fldval& out);
// The list cell a path reads at the list's current line, when it is one (for bound reads).
bool NOTheldListCell(notationitem* item, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number,
                     qlist*& list, int& column);
bool NOTassignHeldChain(notationitem* item, const RECREF& ctx, fldval& value);
bool NOTheldItemText(notationitem* item, const RECREF& ctx, strxxx& out);
