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

#include <cstdint>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "datafile/transaction.h"

class dmdatafile;
class dmfileclass;
class dmindex;
class recdef;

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
    std::vector<int> storageChanged;               // columns whose type, subtype or length changed
    std::vector<int32_t> drop;                     // index numbers of the class without a match
    std::vector<int> add;                          // indexes (1-based) of the new definition without a match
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
// found is raised to the floor (2 counts as 5; below 4 nothing changes).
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
int DMrebuildSlotIndexes(DMmaintenance& m, dmfileclass& c, const std::vector<dmindex*>& indexes, bool renumber,
                         bool recreate);
// User break and progress every ten steps: 3 when the user broke off (never while repairing).
int DMmaintenanceStep(uint32_t& steps, bool interruptible);
