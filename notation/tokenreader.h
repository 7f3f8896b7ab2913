// Reading stored notation back: a token group into a chain of items.
//
// The group is the bytes 126, 0 and the item count, then the items' tokens (tokenwriter.h). Each
// token becomes one step under the one before it: an id (kind 0) a plain item with that id, a name
// (kinds 1 and 4) a name item, an indirect name (5) a computed name item, a parameter list (6) a
// call item, a number (3 and 7) an index item; bit 6 of its head is the step's implicit flag and
// bit 7 its by-value flag. Member names of instances (kind 8) and tree nodes (kind 9) need the
// layers that make their items and are not read here. Every length and offset is checked against
// the bytes given: a token that runs past them, a length code of 7 or an unknown kind gives no
// chain at all.
#pragma once

#include <cstdint>

class notationitem;
struct RECREF;

// One token at p (p < end): its kind, its two flag bits and where its data lie; p moves past it.
// False, p unchanged, when the token does not fit.
bool NOTreadToken(const uint8_t* s, int32_t& p, int32_t end, int& kind, bool& implicit, bool& byValue,
                  int32_t& dataOffset, int32_t& dataLength);
// The chain of the group at position; end is the end of the bytes on entry and the position after
// the group on success. Null when the bytes hold no readable group.
notationitem* NOTreadItemTokens(const RECREF& ctx, const uint8_t* s, int32_t position, int32_t& end);
