// windows/windesigndrop: what a drop onto a design window makes of a field record: the rectangle
// a new field takes, and a field record copied from one class format into another (kept as it
// is, or imported with an ident of its own).
//
// Field numbers here are those of the class format: 1 to 16383 the fields, 16385 and up (0x4000
// plus the row) the background objects of the second list.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi.h"

class crb;
class wrfmt;

// The rectangle of a new field of a component type (from (1, 1)): a stored field record gives its
// own width and height; otherwise the type's width and bottom (a negative bottom lets the field
// settle its own height).
qrect FLDMODdefaultRect(int typeCode, const crb* fieldRecord);
// Copies row number of the source's list into the target's same list at number (below 1: after
// the last; else inserted there); with clear, a record whose column 21 has any of bits 4 to 15 set
// loses column 21. number comes back as the new row's number. 0, or an error number.
int FLDMODcopyFieldRecord(bool background, wrfmt& source, wrfmt& target, bool clear, int32_t& number);
// Copies a field record into the target class with a new ident (above 1000): the new number, 0
// when it could not be added.
int32_t FLDMODimportField(bool background, wrfmt& target, const crb& record, int32_t& number);
// The design groups of fields just pasted into the target: each distinct non-zero group id of
// those rows takes the next id of the class's group counter (all rows of one id alike), and the
// counter is stored, so that a pasted group stays together and never joins a group already there.
void FLDMODrenumberGroups(wrfmt& target, const std::vector<int32_t>& numbers);
