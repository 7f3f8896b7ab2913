// Character maps applied to values: a map (core/charmap.h) over the text of a value.
#pragma once

struct CHRmap;
class fldval;

// While the map is active, maps the text of a character value in place, after making the value
// own it (other types, and an inactive map, leave the value alone).
void FVALapplyCharMap(const CHRmap& map, fldval& value);
