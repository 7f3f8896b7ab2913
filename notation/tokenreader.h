// Reading stored notation back: a token group into a chain of items.
//
// The group is the bytes 126, 0 and the item count, then the items' tokens (tokenwriter.h), the
// first step first. A chain that does not begin at a root (13, 57 or the top item 60) is read
// below an implicit top item. Each token becomes one step under the one before it: an id (kind 0)
// the child with that id; a text (1) what the object's member-by-name request (40) answers, else a
// name item; a name (4) a name item; an indirect name (5) a computed name item; a parameter list
// (6) a call item; a number (3, and 7 without bit 7) what the member-by-number request (41)
// answers, else a number item; a member name (8) the instance layer's member-name item; a tree node
// (9: window instance serial, field number, node ident) the window layer's tree node item. Bit 6 of
// a head is the step's implicit flag and bit 7 its by-value flag. A count beyond the bytes ends
// the group at their end with the steps read; a token that runs past them, a length code of 7, a
// kind or an item the layers cannot make gives no chain at all. Bytes that do not begin with 126
// are read as a reference token and give the item bound to it.
#pragma once

#include <cstdint>

class notationitem;
class CALCtextOut;
struct RECREF;

// One token at p (p < end): its kind, its two flag bits and where its data lie; p moves past it.
// False, p unchanged, when the token does not fit.
bool NOTreadToken(const uint8_t* s, int32_t& p, int32_t end, int& kind, bool& implicit, bool& byValue,
                  int32_t& dataOffset, int32_t& dataLength);
// The chain of the group at position; end is the end of the bytes on entry and the position after
// the group on success. Null when the bytes hold no readable group.
notationitem* NOTreadItemTokens(const RECREF& ctx, const uint8_t* s, int32_t position, int32_t& end);

// The switch that keeps the implicit flags of a chain when a number token is read (a class format
// operation sets it for its own duration); answers the previous state.
bool NOTsetKeepPlaceholders(bool on);

// The method editor's colours of a token group at position (nothing when the byte there is not
// 126): the head and each token NOTcolourPath, or NOTcolourIndirect from the first indirect name
// on; an indirect name's head and its byte-1 markers, quotes and "]" NOTcolourIndirect, its
// literal text NOTcolourText, its calculations as the detokenizer colours them. end moves past
// the group; false when nothing was coloured.
inline constexpr int NOTcolourPath = 12;
inline constexpr int NOTcolourIndirect = 5;
inline constexpr int NOTcolourText = 1;
bool NOTcolourTokens(const RECREF& ctx, const uint8_t* s, int32_t position, int32_t& end, CALCtextOut& out);
