// Sorting the rows of a list and walking them in sorted or filtered order.
//
// A sort orders the rows by the key images of a key descriptor (keydesc.h), so that lists and
// indexes order values alike. The sort works on a table of row numbers: a quicksort with an
// explicit stack, whose ranges of ten rows or fewer are left to one final insertion pass; the
// rows themselves move once, at the end (or at a user break, in the order reached so far). The
// key of every row is built once, into one block: the key block of LSTsortKeyLimit bytes, or a
// larger one allocated for the sort while the memory available holds it. The keys are then
// rewritten into sort forms that compare as plain bytes, and the row numbers travel with the
// first eight bytes of their forms, so that most comparisons read no key at all. Only when the
// memory available cannot hold the keys does every comparison build the keys of the two rows it
// compares. Every way makes the same comparisons with the same answers, so the order is the same:
// rows with equal keys may change their relative order, alike in each.
//
// Every 64th comparison advances the working message (when one was shown as the sort began)
// and, when asked, tests for a user break; the break test also runs at every 4096th key built.
#pragma once

#include <cstdint>
#include <vector>

#include "rows/qlist.h"
#include "rows/rowcursor.h"

struct DMkeyDesc;

// The key block every sort may take: (key length + 16) x (row count + 2) bytes. A larger block is
// taken when the memory available holds it.
inline constexpr std::int64_t LSTsortKeyLimit = 524288;
// The text of the working message a sorted iterator shows while it sorts.
inline constexpr int LSTsortingText = 9101;

// How a sort went, for tests: whether the keys were built into one block, whether they compared
// as sort forms, and how many comparisons each pass made.
struct LSTsortStats {
    bool withKeys = false;
    bool sortForms = false;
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
