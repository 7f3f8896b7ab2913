// The link table: the map that every reference pass over a class runs through, and the mode that
// decides what the pass does with each (kind, number) reference it meets.
//
// Methods and variable definitions name variables and file columns by number, so copying methods
// between classes, renumbering variables or relinking file classes rewrites every reference
// through one table. The table maps 32-bit keys to 32-bit values (a missing key maps to 0); it
// also carries the group kind the pass concerns, a source and a target pair for the one-variable
// modes, and an optional report list of the variables a merge added.
//
// Storage: chained blocks of 256 keys and 256 values; a key lives in bucket key mod 256 or one of
// the next three (wrapping), and a new block is chained when all four are taken. A key is never
// stored twice, so lookups stop at the first block that holds it. A table starts with one block
// and never rehashes.
//
// A table can keep a trace of the links it made: with a trace list set and the trace letter "y"
// or "~", each trace call adds a row (letter, new number, text) to it.
#pragma once

#include <cstdint>
#include <memory>

class qlist;
class recdef;
class strxxx;
struct RECREF;

// What a reference pass does with each reference (kind k, number n).
enum : int {
    LINKmapFileClasses = 0,  // file class k -> table[k]; unmapped: kind 100, number 240
    LINKrenumber = 1,        // k == table kind: n -> table[n] (0 when absent)
    LINKcollectFileClasses = 2,
    LINKcollectNumbers = 3,  // k == table kind: records n -> 1
    LINKreencode = 4,        // references bound to a notation item are always written again
    LINKreplace = 5,         // (k, n) == source pair -> target pair
    LINKinstanceToClass = 6,
    LINKfindTaskVars = 7,  // kind 125 reports a change, nothing is altered
    LINKconvertOld = 8,    // older-version id translation of stored notation; references untouched
    LINKunbind = 9,        // (k, n) == source pair: the context's second flag is set
};

// The kind and number a mode-0 pass gives a column reference whose file class has no mapping.
inline constexpr int32_t LINKunmappedKind = 100;
inline constexpr int32_t LINKunmappedNumber = 240;

class klinktab {
public:
    klinktab(int mode, int32_t kind);
    ~klinktab();
    klinktab(const klinktab&) = delete;
    klinktab& operator=(const klinktab&) = delete;

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    int32_t kind() const { return kind_; }
    void setKind(int32_t kind) { kind_ = kind; }
    void setSource(int32_t kind, int32_t number) { sourceKind_ = kind, sourceNumber_ = number; }
    void setTarget(int32_t kind, int32_t number) { targetKind_ = kind, targetNumber_ = number; }
    int32_t sourceKind() const { return sourceKind_; }
    int32_t sourceNumber() const { return sourceNumber_; }
    int32_t targetKind() const { return targetKind_; }
    int32_t targetNumber() const { return targetNumber_; }

    // Stores the pair, replacing the value of a key already held, and answers the slot (0 to
    // 255 within its block) that holds it.
    int set(int32_t key, int32_t value);
    void add(int32_t key, int32_t value) { set(key, value); }
    // The value held for the key, 0 when the table does not hold it.
    int32_t lookup(int32_t key) const;
    bool holds(int32_t key) const;
    // Zeroes the values of every key from low to high (the keys stay held).
    void clearValues(int32_t low, int32_t high);
    void zeroRange(int32_t low, int32_t high) { clearValues(low, high); }
    int32_t count() const { return count_; }
    int blockCount() const;
    // Frees every block: the table holds nothing afterwards (a later set starts a block again).
    void free();

    // The trace letter (a character code; 0: none) and the trace list, which the table does not
    // own.
    int32_t letter() const { return letter_; }
    void setLetter(int32_t letter) { letter_ = letter; }
    void setTraceList(qlist* list) { trace_ = list; }
    qlist* traceList() const { return trace_; }
    // A new list with the trace columns: integer, integer, character of 255; failing is fatal.
    static qlist* newTraceList();
    // Adds (letter, number, text) to the trace list when there is one and the letter is "y" or
    // "~"; a list that cannot grow is fatal.
    void trace(const strxxx& text, int32_t number);

    // The list that a merge reports the variables it added to: rows (kind, number, name).
    void setReportList(qlist* list) { report_ = list; }
    qlist* reportList() const { return report_; }
    // Appends (kind, number, name) to the report list when there is one and the kind is 121 or
    // 126; a list that cannot grow is fatal.
    void reportPlacement(const strxxx& name, int32_t number);

    // The pass was cancelled (the collecting modes then decide nothing).
    bool cancelled = false;

private:
    struct block;
    block* place(int32_t key, bool create);

    int mode_;
    int32_t kind_;
    int32_t sourceKind_ = 0, sourceNumber_ = 0, targetKind_ = 0, targetNumber_ = 0;
    int32_t count_ = 0;
    int32_t letter_ = 0;
    block* first_ = nullptr;
    qlist* report_ = nullptr;
    qlist* trace_ = nullptr;
};

// Whether a kind is the number of a file class of a library (1 to 99, 256 to 0x3FFFEFFF); data
// file slots opened by name are not.
inline bool LINKisFileClass(int32_t kind) { return (kind >= 1 && kind <= 99) || (kind >= 256 && kind <= 0x3FFFEFFF); }

// The mode table applied to one (kind, number) in a context; changed tells whether the pair (or,
// in mode 9, the context's second flag) was changed. Kinds and numbers below 1 are left alone.
void CLIPremapRefParts(RECREF& ctx, int32_t& kind, int32_t& number, klinktab& table, bool& changed);
// Modes 0 and 2 for a bare file class number; other modes leave it.
void CLIPremapFileClass(int32_t& number, klinktab& table, bool& changed);

// Merges every named column of source into target, recording source number -> target number in
// the table: a same-named target column takes it (overwrite: takes the source's definition too;
// rename: the source column is added under its name followed by the first of 1 to 999 that is
// free), else the next free target column counting on from the last one this merge used (at most
// 400; none maps to 0). Added variables are reported to the table's list. Answers whether the
// target changed.
bool RECDEFmergeColumns(recdef& target, recdef& source, klinktab& table, bool rename, bool ignoreCase, bool overwrite);
