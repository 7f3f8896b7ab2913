// List holds: a hold pins the list that a variable holds, or a list nested in a cell of that
// list (at any depth), while a field or an operation uses it.
//
// The hold is recorded in the list's hold field, and every handle on the list shares the one hold
// record (its use count). At the last release the variable is read again: when it no longer
// holds the held list (it was given another one meanwhile) and the held list is still the same
// list, that list is destroyed, since nothing else owns it any more.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/valueref.h"

class qlist;

// One nesting level of a held list: the cell of the list above that holds it. A row of 0 is the
// list's current row (row 1 of a row).
struct LSTholdCell {
    int16_t column = 0;
    int32_t row = 0;
};

struct LSThold {
    int16_t useCount = 0;
    qlist* list = nullptr;
    uint32_t serial = 0;  // the held list's serial when the hold was made
    FVALREF ref;          // the variable that holds the list
    int16_t depth = 0;    // nesting levels below the variable (none for a hold by reference)
    // The cells from the variable's list inwards, their rows as they were when the hold was made
    // (the current line may move before the hold goes).
    std::vector<LSTholdCell> cells;

    // Lowers the use count; the last release clears the list's hold and frees an orphaned list.
    void release();
};

// A hold handle: (list, hold).
struct LSTholdHandle {
    qlist* list = nullptr;
    LSThold* hold = nullptr;

    // Releases any previous hold of this handle first.
    bool acquireByRef(const FVALREF& ref, bool& created);
    bool acquireByPath(const FVALREF& ref, const std::vector<LSTholdCell>& cells, bool& created);
    void drop();
};

// Holds the list of the variable a reference names; false (an empty handle) when it holds none.
bool LSTholdByRef(const FVALREF& ref, bool& created, LSTholdHandle& out);
// Holds the list that the cells lead to from the list of the variable a reference names (no
// cells: that list itself); false (an empty handle) when a step finds no list. The notation
// layer reads the cells from an item path.
bool LSTholdByPath(const FVALREF& ref, const std::vector<LSTholdCell>& cells, bool& created, LSTholdHandle& out);
