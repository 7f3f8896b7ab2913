// A cursor over the rows of a list that a search selects, stepped first, last, next or previous.
//
// The search is a test of one row (the layers above evaluate their search calculation in it);
// without one every row is selected. The cursor reads the list's row count at every step, so rows
// added or removed meanwhile are seen.
#pragma once

#include <cstdint>
#include <functional>

class qlist;

class LSTrowCursor {
public:
    // The search's answer for a row: 0 selected, 1 not selected, above 99 an error.
    using search = std::function<int(qlist& list, std::int32_t row)>;
    enum : int { first = 0, last = 1, next = 2, previous = 3 };

    explicit LSTrowCursor(search test = nullptr) : test_(std::move(test)) {}

    // The row of a step (mode first, last, next or previous): 0, or 22 when there is none (an empty
    // list, the end passed, an unknown mode), or the search's error. Passing either end starts
    // again: a next step after the end gives the first row again.
    int step(qlist& list, int mode, std::int32_t& row);

private:
    search test_;
    std::int32_t position_ = 0;
};

inline constexpr int LSTnoMoreRows = 22;
