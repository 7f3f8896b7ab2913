// Maintenance of one file class of a data file: comparing its stored definition with a new one,
// changing it to the new one (dropping, adding and rebuilding indexes, converting every record),
// and rebuilding its indexes.
//
// Every operation here and in check.h runs in a transaction of its own under the data file's
// update lock (DMmaintenance): a read-only file refuses with 1593 before anything is read, the
// first error found is the result, and the operation's changes commit together when it ends
// without an error, or are thrown away together when it ends with one. So a change of definition
// that fails half way leaves the file class as it was.
//
// The option byte of an index definition (recdef.h) carries DMoptionUnique and
// DMoptionDescending. The entries of every index stay ascending; descending only tells its users
// which way to walk it, so a change of direction alone converts no record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "datafile/transaction.h"

class dmdatafile;
class dmfileclass;
class dmindex;
class recdef;

// Maintenance works on the objects the data file engine keeps for an open file: a slot is the
// file class object (loaded with its indexes while the file is open, freed with it) and a slot's
// index the engine's index object. These are their names here.
using DMslot = dmfileclass;
using DMindex = dmindex;

// A singly linked list of 32-bit values: added at the front, a given cell removed, walked with a
// position (null starts at the front). The comparison of definitions keeps its index and column
// lists in these; they are short, so a walk is cheap.
class DMptrList {
public:
    struct cell {
        cell* next;
        int32_t value;
    };
    DMptrList() = default;
    ~DMptrList() { clear(); }
    DMptrList(const DMptrList& other) { *this = other; }
    DMptrList& operator=(const DMptrList& other);
    DMptrList(DMptrList&& other) noexcept : head_(other.head_) { other.head_ = nullptr; }
    DMptrList& operator=(DMptrList&& other) noexcept;

    // The new cell (running out of memory is fatal).
    cell* add(int32_t value);
    // False when the cell is not in the list.
    bool remove(const cell* c);
    // The cell after position (the first for null); null at the end.
    cell* next(const cell* position) const { return position ? position->next : head_; }
    bool empty() const { return head_ == nullptr; }
    int count() const;
    bool contains(int32_t value) const;
    void clear();

    // Range-for over the values, front to back.
    struct iterator {
        using iterator_category = std::forward_iterator_tag;
        using value_type = int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const int32_t*;
        using reference = int32_t;
        const cell* c;
        int32_t operator*() const { return c->value; }
        iterator& operator++() { c = c->next; return *this; }
        bool operator==(const iterator& o) const { return c == o.c; }
        bool operator!=(const iterator& o) const { return c != o.c; }
    };
    iterator begin() const { return {head_}; }
    iterator end() const { return {nullptr}; }

private:
    cell* head_ = nullptr;
};

inline constexpr int DMoptionUnique = 1;
inline constexpr int DMoptionDescending = 2;

// Error numbers of maintenance and checks.
inline constexpr int DMerrNoSlot = 1233;
inline constexpr int DMerrSlotTableKey = 1263;
inline constexpr int DMerrInterrupted = 3;

// One maintenance operation: the preamble (read-only refused, own transaction, header brought up
// to date) and its counterpart (commit, or roll back when an error is pending).
class DMmaintenance {
public:
    explicit DMmaintenance(dmdatafile& f);
    ~DMmaintenance();
    DMmaintenance(const DMmaintenance&) = delete;
    DMmaintenance& operator=(const DMmaintenance&) = delete;

    // 0 when the preamble succeeded, else its error.
    int error() const { return error_; }
    dmtrans& t() { return t_; }
    dmdatafile& file() { return f_; }
    // The file class of a number made current; null with 1233 (or the read error) on the
    // transaction.
    dmfileclass* slot(int32_t number);
    // Ends the transaction: commits when result is 0 and nothing is pending. The result, or the
    // transaction's error.
    int finish(int result);

private:
    dmdatafile& f_;
    dmtrans t_;
    int error_ = 0;
    bool ended_ = false;
};

// What a comparison of a file class's definition with a new one found.
struct DMslotComparison {
    int category = 0;                              // 0 nothing, 4 indexes only, 5 records converted, 6 forced
    bool definitionChanged = false;                // names or descriptions of columns
    int firstRemovedColumn = 0;                    // the first column the new definition no longer has
    DMptrList storageChanged;                      // columns whose type, subtype or length changed
    DMptrList drop;                                // index numbers of the class without a match
    DMptrList add;                                 // indexes (1-based) of the new definition without a match
    std::vector<std::pair<int32_t, int>> changed;  // matched, direction or uniqueness differs
    bool columnsChanged = false;                   // a column count difference or a storage change
    bool connectionsChanged = false;
    bool anyDescending = false;  // among the new definition's indexes
    bool anyUnique = false;
};

// Compares without changing anything; force gives category 6.
int DMcompareSlotDef(dmdatafile& f, int32_t slot, recdef& definition, DMslotComparison& out, bool force = false);
// Changes the file class to the definition. floor 3 writes the definition alone (when names or
// descriptions changed) and flips the direction of the changed indexes; otherwise the category
// found is raised to the floor (2 counts as 5; below 4 nothing changes). A record holding values
// for columns past the stored definition's last gives 503 (the stored definition is damaged), and
// the file class stays as it was.
int DMchangeSlotDef(dmdatafile& f, int32_t slot, recdef& definition, int floor);
// Rebuilds every index of the file class; recreate makes each again from its key description;
// renumber gives a record whose sequence number another record already has the next free one
// (rewriting it, problem 20 logged once).
int DMsetSlotIndexes(dmdatafile& f, int32_t slot, bool renumber, bool recreate);
// Rebuilds the indexes flagged to be rebuilt.
int DMrebuildFlaggedIndexes(dmdatafile& f, int32_t slot);
// A new definition of the file class (the caller frees it), with its indexes as index
// definitions when asked; null with the error.
recdef* DMslotDefinition(dmdatafile& f, int32_t slot, bool withIndexes, int& error);

// The working message of a maintenance operation (DMservices): shown by the first one made while
// none shows, closed with it; without the service nothing shows.
class DMworkingMessage {
public:
    // The frame text with the text of the operation in its "$".
    DMworkingMessage(int frame, int operation);
    ~DMworkingMessage();
    DMworkingMessage(const DMworkingMessage&) = delete;
    DMworkingMessage& operator=(const DMworkingMessage&) = delete;
    // The frame text with the step's text after the operation's.
    void step(int text);
    // The frame text with a text of the caller after the operation's.
    void step(const strxxx& text);

private:
    str255 frame_;
    bool opened_ = false;
};

// ---- inside an operation (check.cpp uses them) ----
// The transaction's pending error, else the fallback.
inline int DMpendingOr(dmtrans& t, int fallback) { return t.pendingError ? t.pendingError : fallback; }
// Rebuilds the listed indexes in one pass over the records (see DMsetSlotIndexes).
int DMrebuildSlotIndexes(DMmaintenance& m, DMslot& c, const std::vector<DMindex*>& indexes, bool renumber,
                         bool recreate);
// User break and progress every ten steps: 3 when the user broke off (never while repairing).
int DMmaintenanceStep(uint32_t& steps, bool interruptible);
