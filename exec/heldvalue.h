// exec/heldvalue: a value that a field reference parameter refers to when what was passed names no
// variable (a calculated list, a request's parameter list).
//
// The parameter refers to a value item that reaches the value through a cell, so that every step
// of a path made from it (a list line, a cell: "pLines.1.lPrice") works on the one value and not on
// a copy that the step would take away with it. Items made from the parameter may be kept after
// the holder is gone (a line's reference returned into an instance variable): each of them shares
// the cell, which lives as long as the last of them, and a value held elsewhere is copied into the
// cell before the holder lets it go, so nothing they read is ever freed under them.
#pragma once

#include <memory>

#include "calc/valueref.h"
#include "values/fldval.h"

class EXECheldValue {
public:
    // Holds a value of its own, taken from value (value is left empty).
    EXECheldValue(const RECREF& context, fldval& value);
    // Reaches a value held elsewhere, which must live until the holder's end.
    EXECheldValue(const RECREF& context, fldval* outside);
    ~EXECheldValue();
    EXECheldValue(const EXECheldValue&) = delete;
    EXECheldValue& operator=(const EXECheldValue&) = delete;

    // The reference the parameter is given (it does not own the item).
    const FVALREF& reference() const { return passed_; }
    // The value as it stands.
    fldval& value();

    struct cell {
        fldval* at = nullptr;  // the value: own, or one held elsewhere
        fldvalbuf own;
    };

private:
    std::shared_ptr<cell> cell_;
    FVALREF held_;  // owns the item
    FVALREF passed_;
};
