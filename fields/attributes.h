// fields/attributes: the properties every field has, whatever its kind: its name and number, place
// and size, colours and pattern, type, visibility and enabling, a few flags. A field class serves its
// own properties first and hands the rest to FLDattribute; what this does not serve answers false.
//
// Operations: 0 get (the value into result), 9 assign (value is the new value; result says whether it
// took effect; the field is marked changed first), 10 can-assign (result the permission).
#pragma once

#include <cstdint>

#include "fields/field.h"

class fldval;

enum : int {
    FLDopGet = 0,
    FLDopAssign = 9,
    FLDopCanAssign = 10,
};

// Property ids served here (their notation names are texts 26000 + id).
enum : int {
    FLDpropName = 1,
    FLDpropNumber = 25,
    FLDpropTop = 401,
    FLDpropLeft = 402,
    FLDpropHeight = 403,
    FLDpropWidth = 404,
    FLDpropTextColour = 416,
    FLDpropPattern = 417,
    FLDpropHeightOnly = 439,
    FLDpropType = 441,
    FLDpropVisible = 446,
    FLDpropBackColour = 464,
    FLDpropHasFocus = 505,
    FLDpropEnabled = 506,
    FLDpropActive = 514,
};

// The colour value that stands for a property's default colour.
inline constexpr uint32_t FLDcolourDefault = 0x80000031u;
// The first of the notation constants that name field types (441: 87 + type).
inline constexpr int FLDfirstTypeConstant = 87, FLDlastTypeConstant = 129;
// The smallest height and width an assignment gives a field.
inline constexpr int32_t FLDsmallestSize = 4;

bool FLDattribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
// The type number of a field kind (441), -1 when the kind has none; and the first kind of a type.
int FLDkindToType(int32_t kind);
int32_t FLDtypeToKind(int type);
