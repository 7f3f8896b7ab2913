// dmsearch: a search condition over the current records of one or more file classes, a tree of
// record tests joined by AND and OR, built step by step from a stream of codes and evaluated per
// record (or, during a join, table by table).
//
// The whole condition lives in one movable block (a handle): a header at its start, then the
// nodes in the order they were made, each linked to the others by its offset in the block, so the
// block can grow (and be copied) without fixing pointers. What a node owns outside the block (its
// column reference, its comparison value, its calculation's tokens, a precomputed value) is freed
// by free().
//
// Building codes: 47 start, a leaf code (below), 40 AND, 41 OR, 43 open, 44 open negated, 45
// close, 46 open around everything, 48 end, 49 the comparison flag (leaves made afterwards compare
// text without regard to case). AND binds tighter than OR. The end step pushes every NOT down to
// the leaves, so an evaluated tree holds no negation.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/valueref.h"
#include "core/memory.h"

class dmbuffer;
struct DMkeptBinding;
class dmtrans;
class fldval;
class fldvalbuf;

// Leaf codes.
enum : int {
    DMSRCHalways = 0,
    DMSRCHisParentOf = 1,      // this record's parent through the connection is the other file's current record
    DMSRCHhasParent = 2,       // the other file's current record has this record as parent
    DMSRCHnotParentOf = 3,
    DMSRCHnotHasParent = 4,
    DMSRCHgreater = 10,
    DMSRCHgreaterEqual = 11,
    DMSRCHless = 12,
    DMSRCHlessEqual = 13,
    DMSRCHnotEqual = 14,
    DMSRCHnotLike = 15,
    DMSRCHnotEmpty = 16,
    DMSRCHnoRecord = 17,       // the leaf's file has no current record (outer join)
    DMSRCHhasRecord = 18,
    DMSRCHequal = 20,
    DMSRCHlike = 21,
    DMSRCHempty = 22,
    DMSRCHcontains = 23,
    DMSRCHbeginsWith = 24,
    DMSRCHtrue = 30,
    DMSRCHcalcTrue = 31,
    DMSRCHcalcFalse = 32,
};
// Operator and building codes.
enum : int {
    DMSRCHand = 40,
    DMSRCHor = 41,
    DMSRCHundecided = 42,  // an operator not decided yet
    DMSRCHopen = 43,
    DMSRCHopenNot = 44,
    DMSRCHclose = 45,
    DMSRCHopenAll = 46,
    DMSRCHstart = 47,
    DMSRCHend = 48,
    DMSRCHcompareFlag = 49,
};

inline constexpr int DMerrTooManyNodes = 1229;
inline constexpr int DMerrBadCondition = 1230;
inline constexpr int DMsearchMaxNodes = 1023;
// The block a search starts in.
inline constexpr int32_t DMsearchFirstBlock = 228;

// Node results: the state of every node for the current (partial) row, by node id.
enum : int32_t { DMSRCHopenState = 0, DMSRCHfalse = 1, DMSRCHtrueState = 2 };
inline constexpr int DMsearchResultCount = DMsearchMaxNodes + 1;

// How a leaf's value is given (add's value kind).
enum : int {
    DMSRCHvalueLiteral = 0,     // the value as it stands
    DMSRCHvalueTokens = 1,      // value holds calculation tokens (binary), evaluated as the leaf says
};

struct dmsearchheader {
    int16_t count;     // nodes made so far; also the id of the last node
    int32_t root;      // offsets of the root, the first and last node made, and the current one
    int32_t first;
    int32_t last;
    int32_t current;
    uint8_t compareFlag;
};

struct dmsearchnode {
    int16_t id;
    int32_t next;  // the node made after this one
    int32_t left;
    int32_t right;
    int32_t parent;
    int32_t code;
    FVALREF* column;       // owned; null: none
    fldvalbuf* value;      // owned: the comparison value (connection leaves: the other file's kind)
    uint8_t* tokens;       // owned: the calculation of codes 31/32 or of a calculated value
    int32_t tokenLength;
    RECREF* context;       // owned: where the calculation runs
    fldvalbuf* precomputed;  // owned: the calculated value computed at the node's computed level
    int16_t table;           // the table (join level) the leaf belongs to; 0 any
    int16_t computedLevel;
    uint8_t negate;
    uint8_t open;
    uint8_t caseless;
    uint8_t calculated;  // the value is a calculation evaluated for each record
};

class dmsearch {
public:
    // A view of the condition held in block (which need not hold one yet).
    explicit dmsearch(handle& block) : block_(block) {}

    // Applies one building code: 0, 1229 (too many nodes), 1230 (the codes do not form a valid
    // condition) or 1109 (memory). A leaf's value is copied; with valueIsCalc (or for codes 31 and
    // 32) it holds calculation tokens, run in context.
    int add(dmtrans* t, int code, const FVALREF* column, fldval* value, bool valueIsCalc, int valueKind,
            const RECREF* context = nullptr);
    // Evaluates the undecided leaves of a table (0: all) for the current records into results
    // (DMsearchResultCount entries, by node id), and answers the root's state: 2 true, 1 false,
    // 0 undecided.
    // A caller that evaluates for many records may keep the bindings of the leaves' columns, by
    // leaf id, in kept (as many as the results).
    int evaluate(dmtrans* t, int32_t* results, int table, std::vector<DMkeptBinding>* kept = nullptr);
    // The whole condition: 0 when the current records are accepted, 1 when not.
    int matches(dmtrans* t);
    // Frees what every node owns and the block.
    void free();

    // In line: a query's steps look nodes up for every row.
    static constexpr int32_t headerSize = (sizeof(dmsearchheader) + 7) & ~int32_t(7);
    static constexpr int32_t nodeSize = (sizeof(dmsearchnode) + 7) & ~int32_t(7);
    bool empty() const { return !block_.hasData() || block_.size() < headerSize; }
    dmsearchheader* header() const { return empty() ? nullptr : reinterpret_cast<dmsearchheader*>(block_.data()); }
    dmsearchnode* node(int32_t offset) const
    {
        if (offset < headerSize || empty() || offset + nodeSize > block_.size())
            return nullptr;
        return reinterpret_cast<dmsearchnode*>(block_.data() + offset);
    }
    dmsearchnode* root() const { return node(header() ? header()->root : 0); }
    // Leaves and nodes in the order they were made (null starts; null at the end).
    dmsearchnode* nextNode(const dmsearchnode* after) const;
    int32_t offsetOf(const dmsearchnode* n) const;
    // The node results a step copies: ids up to the last one made.
    int resultBytes() const
    {
        dmsearchheader* h = header();
        return h ? (h->count + 1) * static_cast<int>(sizeof(int32_t)) : static_cast<int>(sizeof(int32_t));
    }

    // A leaf's state found another way (from a key image) put into results, with the nodes above
    // it that it decides.
    void settleLeaf(int32_t* results, const dmsearchnode& leaf, int state) const;
    // What a leaf decides for the current records: 2 true, 1 false.
    int decideLeaf(dmtrans* t, dmsearchnode& leaf, DMkeptBinding* kept = nullptr);
    // The value a calculation leaf compares with now: the precomputed one, else computed.
    static bool isLeaf(int code) { return code < DMSRCHand; }
    static bool isConnection(int code) { return code >= DMSRCHisParentOf && code <= DMSRCHnotHasParent; }
    // The code of a leaf's negation (codes without one stay).
    static int negation(int code);

private:
    // A calculation condition split at its top-level "&" and "|" into leaves joined by AND and
    // OR nodes, a part "column comparison expression" made a comparison leaf: -1 when it was
    // built so, 0 when it stays one calculation leaf, or an error.
    int splitCalculation(dmtrans* t, fldval& value, const RECREF* context);
    // The steps of add.
    int startCondition();
    int addConnector(int code);
    int addStructure(int code, bool& handled);
    int addLeaf(dmtrans* t, int code, const FVALREF* column, fldval* value, bool valueIsCalc, const RECREF* context);
    int newNode(int code, int32_t& offset);
    bool attach(int32_t parent, int32_t child);
    bool complete(const dmsearchnode& n) const;
    void pushNot(int32_t offset, bool negated);
    void freeNode(dmsearchnode& n);

    handle& block_;
    bool splitting_ = false;
};

// The reference of a reference's whole file (column 0), and the record buffer of its binding in
// the transaction (null: the thread's current one), which holds the file class and its current
// record; null when the reference has no binding there.
FVALREF DMfileOfRef(const FVALREF& ref);
dmbuffer* DMgetFileClass(dmtrans* t, const FVALREF& ref);

// A LIKE pattern: "%" any run of characters, "_" any one.
bool DMSRCHlikeMatch(const unsigned char* text, int32_t textLength, const unsigned char* pattern,
                     int32_t patternLength, bool caseless);
