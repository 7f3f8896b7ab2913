// Sorting the rows of a list and walking them in sorted or filtered order.
//
// A sort orders the rows by the key images of a key descriptor (keydesc.h), so that lists and
// indexes order values alike. The sort works on a table of row numbers: a quicksort with an
// explicit stack, whose ranges of ten rows or fewer are left to one final insertion pass; the
// rows themselves move once, at the end (or at a user break, in the order reached so far). Keys
// are built once per row into one block while that block stays within LSTsortKeyLimit bytes;
// beyond it every comparison builds the keys of the two rows it compares. Rows with equal keys
// may change their relative order.
//
// Every 64th comparison advances the working message (when one was shown as the sort began)
// and, when asked, tests for a user break.
#pragma once

#include <cstdint>
#include <vector>

#include "rows/qlist.h"
#include "rows/rowcursor.h"

struct DMkeyDesc;

// The largest key block a sort builds: (key length + 4) x (row count + 2) bytes.
inline constexpr std::int64_t LSTsortKeyLimit = 524288;
// The text of the working message a sorted iterator shows while it sorts.
inline constexpr int LSTsortingText = 9101;

// How a sort went, for tests: whether the keys were built into one block, and how many
// comparisons each pass made.
struct LSTsortStats {
    bool withKeys = false;
    std::int64_t quickComparisons = 0;
    std::int64_t insertionComparisons = 0;
};
// The statistics of the calling thread's last sort.
const LSTsortStats& LSTlastSortStats();

// Walks the rows of a list in sorted order (through an index made at construction) or in
// filtered order (rows the test refuses are passed over).
class LSTiterator {
public:
    enum : int { first = 0, last = 1, next = 2, previous = 3 };

    // The test is kept (it filters an unsorted walk only). With a key of parts (and a list that is
    // not a text list) the rows are sorted into the index; error gets 0, or the sort's error other
    // than 1 (a key without parts, or a row: the walk stays unsorted).
    LSTiterator(qlist& list, qlist::rowTest test, DMkeyDesc* key, bool checkBreak, int& error);

    // The row of a step: 0, or 22 for an empty list, a step past either end (the next step then
    // starts again at that end), an unknown mode or a row no longer in the list; an error of the
    // test above 99 is returned as it is.
    int step(qlist& list, int mode, std::int32_t& row);
    // Frees the test and the index.
    void free();
    bool sorted() const { return sorted_; }
    bool filtered() const { return static_cast<bool>(test_); }

private:
    qlist::rowTest test_;
    LSTrowCursor cursor_;  // the unsorted walk
    bool sorted_ = false;
    std::vector<std::int32_t> index_;
    std::int32_t count_ = 0;
    std::int32_t position_ = 0;
};
