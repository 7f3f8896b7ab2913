// Small mapping functions of the design environment's lists and menus: a negative status to its
// error, the positions of justifications, value types and subtypes in their menus, a size in the
// units of a width, which kinds a class list shows, and whether the clipboard holds what a value
// of a type can take.
#pragma once

#include <cstdint>

// status is a negative error number: with out given, -status is stored there and answered;
// without, -status is reported as a fatal error.
int KMISCerror(int status, int* out);
// 0 gives 1, 2 gives 2, 3 gives 3, anything else 0.
int KMISCjustifyIndex(int code);
// size * 13 / ((510 / width) * 8) + 1, in whole numbers; 0 for a width that gives no units.
int32_t KMISCsizeUnits(int32_t size, int32_t width);
// The position of a value type code in the type menu, and of a subtype in the subtype menu.
int KMISCtypeIndex(int code);
int KMISCsubtypeIndex(int code);
// True for kinds 0, 1 and 4 to 9.
bool KMISCkindIsListed(int kind);
// Whether the clipboard holds what a value of the type can take: any picture for a picture value
// (type 27), plain text for every other type.
bool CLIPcanPaste(int32_t valueType);
