// Cursors of the data manager over native data files, and the small entries through which other
// code reaches them, their search conditions and other data objects.
//
// dmcursor is the base of every cursor: the data manager's list of open cursors links them. A
// table cursor (dmtablecursor) walks the records of one file class in the order of one of its
// indexes, optionally only the children of a connected file's current record, optionally only
// records with the start key, optionally filtered by a search condition (search.h), and
// optionally sorted in memory by sort columns. The multi-file query (joinquery.h) is another.
//
// Record places kept by cursors (sorted arrays, collected rows) are 32-bit record references:
// segment (4 bits), block (19 bits) and index (9 bits) of the record's place, 0 for none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "calc/valueref.h"
#include "core/memory.h"
#include "datafile/blockaddr.h"
#include "rows/keydesc.h"
#include "values/fldval.h"

class crb;
class dmindex;
class dmthreadctx;
class dmtrans;

inline constexpr int DMerrNoFileClass = 1232;
inline constexpr int DMerrBadSlotKind = 8150;
inline constexpr int DMerrNoUsableIndex = 8142;
inline constexpr int DMerrRecordGone = 23;
inline constexpr int DMerrCancelled = 3;
inline constexpr int DMerrNoSortMemory = 9110;  // the message shown when sort memory runs out

// Fetch directions.
enum : int { DMfetchFirst = 0, DMfetchLast = 1, DMfetchNext = 2, DMfetchPrevious = 3, DMfetchFromFirst = 4,
             DMfetchFromLast = 5 };

// In line: a query's rows hold their records so, and every fetch decodes them.
inline uint32_t MEMencodeRecordRef(const dmblockaddr& a)
{
    if (!a.isSet())
        return 0;
    return (uint32_t(a.segment & 0xF) << 28) | ((a.block & 0x7FFFF) << 9) | (a.index & 0x1FF);
}
inline dmblockaddr MEMdecodeRecordRef(uint32_t ref)
{
    dmblockaddr a;
    a.segment = static_cast<uint16_t>(ref >> 28);
    a.block = (ref >> 9) & 0x7FFFF;
    a.index = static_cast<uint16_t>(ref & 0x1FF);
    return a;
}

class dmcursor {
public:
    virtual ~dmcursor();
    // 0 a record (row) is current, 22 none in that direction, or an error.
    virtual int fetch(int direction, int loadOption, bool userBreak) = 0;
    // Completes a record just read.
    virtual int recordLoaded() { return 0; }

    dmcursor* next = nullptr;  // the data manager's list
    dmcursor* prev = nullptr;
    dmthreadctx* dataManager = nullptr;
    FVALREF fileRef;
};

// One sort column: a column of a file (or, with tokens, a calculation), its direction and case.
struct DMsortColumn {
    FVALREF column;
    bool descending = false;
    bool caseless = false;
};

class dmtablecursor;

// The sort state of a table cursor, also used for the query's collected rows: the key
// descriptor (one part per sort column, each taking its value from the sorter's values), the
// image size (the key plus two 4-byte fields) and two scratch key areas.
class dmsorter {
public:
    // 0, or 1109 when no key part could be made for a column.
    dmsorter(dmtrans* t, const std::vector<DMsortColumn>& columns, int extra1, int extra2, dmtablecursor* cursor,
             int& error);
    dmsorter(const dmsorter&) = delete;
    dmsorter& operator=(const dmsorter&) = delete;

    // The key image of the current records into out (key.length bytes).
    void buildImage(dmtrans* t, unsigned char* out);

    DMkeyDesc key{500};
    std::vector<DMsortColumn> columns;
    std::unique_ptr<fldvalbuf[]> values;  // the current values of the parts (their sources)
    // The buffer and column of each key column, found once by a caller whose bindings cannot
    // change while it builds images (none: found for each image).
    std::vector<std::pair<crb*, int>> plain;
    int32_t imageSize = 0;
    dmtablecursor* cursor = nullptr;
    uint32_t comparisons = 0;
    int16_t threshold = 500;
    std::vector<unsigned char> scratch[2];
    std::vector<unsigned char> pivot;
};

// The sort buffer's size for a number of records: image size times (records + 1), capped at
// 0x70000000; allocating lowers it to the memory available (DMsetSortMemoryLimit), but not below
// 1000 bytes, and resizes the handle (1109 when that fails).
int DMTABLEsortBufferSize(int32_t imageSize, uint32_t records, handle* block, int64_t& size, bool allocate);
// Tests: the most bytes a sort or collect buffer may take (0: no limit but the cap).
void DMsetSortMemoryLimit(int64_t bytes);
int64_t DMsortMemoryLimit();

class dmbuffer;
struct DMkeptBinding;
// The first index whose key begins with the column (compared with or without case as asked), and
// the index whose value parts are exactly the sort's columns of the file (one direction); null
// when there is none. DMorderIndex: the one that gives a sort's order (either kind), or null.
dmindex* DMfindIndex(dmbuffer& b, int column, bool caseless);
dmindex* DMfindCompoundIndex(dmbuffer& b, const FVALREF& file, const std::vector<DMsortColumn>& sort);
dmindex* DMorderIndex(dmbuffer& b, const FVALREF& file, const std::vector<DMsortColumn>& sort);
int KEYcompareImages(const DMkeyDesc& key, const unsigned char* a, const unsigned char* b);
// A step of the file's walk through the index of a column (DMsearch* operations), and the record at
// a record reference (23 when it is no longer there).
int DMSLOTstepIndex(dmtrans* t, const FVALREF& file, int op, int column);
int DMSLOTreadRecord(dmtrans* t, const FVALREF& file, uint32_t recordRef, DMkeptBinding* kept = nullptr);
// The class number of the next parent file of the buffer's file class after connection (0 starts;
// connection becomes that one's number), or 0 after the last.
int32_t DMnextParentFile(dmbuffer& b, int& connection);

// Whether an index's order agrees with how a leaf compares its column with a value (its first key
// part compares as the values do: not national, not without case, and the value fits the part),
// so that the index may narrow a walk for the leaf.
bool DMindexOrderAgrees(const dmindex& index, const fldval& value, bool caseless);
// A buffer of at most wanted bytes for a sort or a collect: lowered to what the memory gives (and
// to DMsetSortMemoryLimit), but not below 1000 bytes; false when not even that can be had. Its
// bytes are zeros unless the caller writes every byte it reads (zeroed false).
bool DMallocSortBuffer(handle& block, int64_t wanted, bool zeroed = true);

// Sorts refs[1..n] (refs[0] is spare) with an explicit stack: ranges of more than 10 are
// partitioned around the median of three, the rest finished by one insertion pass. compare
// answers <0, 0, >0 for two elements (index -1: the pivot the caller keeps); cancelled is polled
// on every step and stops the sort with 3.
int DMTABLEquicksort(int32_t n, const std::function<int(int32_t, int32_t)>& compare,
                     const std::function<void(int32_t)>& takePivot, const std::function<void(int32_t, int32_t)>& swap,
                     const std::function<bool()>& cancelled);
// The same sort over callables of the caller's own, in line: a sort of many rows calls compare
// some million times.
template <class Compare, class TakePivot, class Swap, class Cancelled>
int DMquicksort(int32_t n, const Compare& compare, const TakePivot& takePivot, const Swap& swap,
                const Cancelled& cancelled)
{
    struct range {
        int32_t low, high;
    };
    range stack[30];
    int depth = 0;
    int32_t low = 1, high = n;
    for (;;) {
        if (high - low > 9) {
            int32_t q = (high - low) / 4;
            int32_t a = low + q, b = low + 2 * q, c = low + 3 * q;
            if (compare(a, b) > 0)
                std::swap(a, b);
            int32_t m = compare(c, a) < 0 ? a : (compare(c, b) < 0 ? c : b);
            takePivot(m);
            int32_t i = low, j = high;
            while (i <= j) {
                while (compare(i, -1) < 0) {
                    if (cancelled())
                        return DMerrCancelled;
                    ++i;
                }
                while (compare(j, -1) > 0) {
                    if (cancelled())
                        return DMerrCancelled;
                    --j;
                }
                if (j < i)
                    break;
                swap(i, j);
                ++i;
                --j;
            }
            // The smaller part goes on, the larger waits (the stack then never overflows).
            range larger = j - low < high - i ? range{i, high} : range{low, j};
            range smaller = j - low < high - i ? range{low, j} : range{i, high};
            if (depth < 30) {
                stack[depth++] = larger;
                low = smaller.low;
                high = smaller.high;
                continue;
            }
            // Deeper than the stack: the insertion pass finishes what is left unsorted.
        }
        if (!depth)
            break;
        --depth;
        low = stack[depth].low;
        high = stack[depth].high;
    }
    for (int32_t k = 2; k <= n; ++k) {
        takePivot(k);
        int32_t j = k;
        while (j > 1 && compare(j - 1, -1) > 0) {
            if (cancelled())
                return DMerrCancelled;
            swap(j - 1, j);
            --j;
        }
    }
    return 0;
}

class dmtablecursor : public dmcursor {
public:
    dmtablecursor() = default;
    ~dmtablecursor() override;
    int fetch(int direction, int loadOption, bool userBreak) override;
    int recordLoaded() override;

    // Set up and, with sort columns, sort; 0 or the error.
    int open(dmtrans* t, const FVALREF& file, const FVALREF* connected, bool exactKey, handle* searchHandle,
             const std::vector<DMsortColumn>& sort, bool formulas);

    dmtrans* t = nullptr;  // null: the thread's current transaction
    bool hasSearch = false;
    handle search;
    bool sorted = false;
    std::vector<uint32_t> sortedRecords;  // record references in sort order
    int32_t position = 0;                 // 1-based, 0 before the first
    bool exactKey = false;
    int16_t indexColumn = -1;  // the column whose index is walked; -1 the record-number index
    FVALREF parentRef;         // walking the children of its current record, when set
    int connection = 0;
    bool descending = false;
    bool keyRange = false;
    fldvalbuf startKey;
    RECREF context;
    bool formulas = false;
    int32_t keptImages = 0;
    bool sortIndex = false;  // an index gives the sort's order (walked in the sort's direction)  // records whose key image the sort kept (the rest were read again)

private:
    int navigate(int direction, bool userBreak);
    int sort(const std::vector<DMsortColumn>& columns);
    int accept();  // 0 accepted, 1 rejected, else an error
};

// ---- the data manager's entries ----
void DMlinkCursor(dmthreadctx* dataManager, dmcursor* cursor);
void DMunlinkCursor(dmthreadctx* dataManager, dmcursor* cursor);
dmcursor* DMfirstCursor(dmthreadctx* dataManager);
// A table cursor over the file class of file, connected through connected (a column of the
// parent file) when given; the search handle is taken over (left empty). 0 with the cursor, or
// the error (no cursor is then left).
int DMopenCursor(dmthreadctx* dataManager, const FVALREF& file, const FVALREF* connected, bool exactKey,
                 handle* searchHandle, const std::vector<DMsortColumn>& sort, dmcursor*& out, bool formulas);
// A data object: slot 0 its deleting destructor, slot 1 its main operation.
int DMINSTcallObject(dmthreadctx* dataManager, dmcursor* object, int a, int b, int c);
void DMINSTdeleteObject(dmcursor* object);
// Applies one building code to the condition in the handle (a 228-byte block is made first when
// it holds none; 1109 frees the handle).
int DMsearchAdd(dmthreadctx* dataManager, handle& search, int code, const FVALREF* column, fldval* value,
                bool valueIsCalc, int type, const RECREF* context = nullptr);
// 0 accepted, 1 not, or 1109 (the handle is then freed).
int DMsearchMatches(dmthreadctx* dataManager, handle& search);
// Frees the condition and the handle; harmless on an empty handle.
void DMINSTfreeHandle(dmthreadctx* dataManager, handle& search);
// One comparison of a sort: the images at a and b (-1: the pivot the sorter holds).
int DMsortCompare(dmsorter& sorter, const unsigned char* a, const unsigned char* b);
// Whether a data manager is still there (a cursor may outlive it).
bool DMdataManagerValid(dmthreadctx* dataManager);
