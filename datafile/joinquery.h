// dmjoincursor: the rows of a query over one or more file classes of native data files.
//
// The FROM tables and the computed columns become a chain of scan steps, one nested loop inside
// the other, ordered so that each step runs inside the steps it depends on (a parent file inside
// its child, a table compared with an expression of another inside that other, an outer join's
// optional side inside every other table). The search condition is evaluated level by level as
// the loops advance: each step evaluates only its own leaves, and the node results of the steps
// around it are copied in. A row is the combined current records; nothing is copied out.
//
// With a sort list the rows come in that order: streamed through an index of the outermost file
// when one gives it (a file of more than 5000 records always takes the ORDER BY index), otherwise
// collected at opening (each row the record references of its files and, while memory lasts,
// its sort key image), sorted in memory, and fetched by row number.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "datafile/blockaddr.h"
#include "datafile/cursors.h"
#include "datafile/dataman.h"
#include "datafile/keptplaces.h"
#include "datafile/records.h"

inline constexpr int DMerrTooManySteps = 22066;
inline constexpr int DMJOINmaxSteps = 255;
inline constexpr int32_t DMJOINnativeMaxRows = 999999;
inline constexpr int32_t DMJOINengineMaxRows = 1000000;
inline constexpr uint32_t DMJOINstreamRecords = 5000;  // above: the ORDER BY index always streams
inline constexpr int32_t DMJOINfirstStore = 100000;
inline constexpr size_t DMJOINkeptBytes = size_t(64) << 20;  // above: records are read again at fetch
inline constexpr size_t DMJOINfirstKept = size_t(64) << 10;   // the kept bytes' first room
inline constexpr size_t DMJOINkeptJump = size_t(4) << 20;     // their room once the first is full, at most
inline constexpr size_t DMJOINspareKept = size_t(16) << 20;   // the most room a thread keeps for its next query
inline constexpr int32_t DMJOINreadAhead = 128;  // rows whose records one fetch reads for those after it
inline constexpr int32_t DMJOINprefetchRows = 8;  // rows ahead whose kept records a fetch brings near
inline constexpr size_t DMJOINprobesKept = 65536;  // inner entries remembered by the value sought
inline constexpr size_t DMJOINservedSteps = 8;  // above: a fetch of a row of kept records runs the whole way
inline constexpr int DMJOINnearLeaves = 1;      // leaves an inner seek walks on past its copy before it seeks

class dmfileclass;
class dmjoincursor;
class dmsearch;
struct dmsearchnode;

// A computed column: the variable it is computed into and its calculation's tokens.
struct DMJOINcomputed {
    FVALREF column;
    std::vector<uint8_t> tokens;
};

class dmjoinstep {
public:
    virtual ~dmjoinstep() = default;
    // 0 a row at this level, 22 none left in this pass, or an error.
    virtual int next(dmjoincursor& q) = 0;
    virtual const FVALREF& reference() const = 0;
    virtual int start(dmjoincursor& q)
    {
        (void)q;
        return 0;
    }
    // Restores the step from a collected row.
    virtual int position(dmjoincursor& q, const unsigned char* row) = 0;
    virtual void end() {}
    // Whether a column reference is this step's (a file step: any column of its file).
    virtual bool owns(const FVALREF& column) const = 0;

    bool isFileStep = false;
    bool first = false;
    int16_t position_ = 0;  // 1-based place in the chain
    dmjoinstep* inner = nullptr;
    dmjoinstep* outer = nullptr;
    std::bitset<256> dependsOn;
    bool hasConditions = false;
    bool hasComputedConditions = false;
    bool outerJoin = false;
    std::vector<int32_t> nodeResults = std::vector<int32_t>(1024, 0);
};

class dmjoinfilestep : public dmjoinstep {
public:
    explicit dmjoinfilestep(const FVALREF& table);
    int next(dmjoincursor& q) override;
    const FVALREF& reference() const override { return table; }
    int start(dmjoincursor& q) override;
    int position(dmjoincursor& q, const unsigned char* row) override;
    bool owns(const FVALREF& column) const override { return column.getKind() == table.getKind(); }
    // The record of every column null and not loaded (the NULL row of an outer join).
    int nullRow(dmjoincursor& q);
    // The record a collected row kept, as the buffer's current one, while nothing can have
    // changed it since it was read: false when the record must be read again.
    bool takeKept(dmjoincursor& q, uint32_t kept, uint32_t ref);

    FVALREF table;
    // The table's buffer, its binding found once for the walk and the fetches while it stands.
    // Without settle a row this query handed out for it stays untaken.
    dmbuffer* buffer(dmjoincursor& q, bool settle = true);
    DMkeptBinding binding;
    // The index entry of the walked column (findColumnIndex), taken again while the rows are
    // gathered and nothing but the walk ran since it was found.
    // In line (keptserve.h) while it is held; else found by findWalkedEntry.
    inline DMindexEntry* walkedEntry(dmjoincursor& q, dmbuffer* b);
    DMindexEntry* findWalkedEntry(dmjoincursor& q, dmbuffer* b);
    void hold(dmjoincursor& q, dmbuffer* b);
    // The buffer and entry found while the rows were gathered, under which stillness of the query.
    struct {
        dmbuffer* buffer = nullptr;
        uint32_t still = 0;
        DMindexEntry* entry = nullptr;
        int16_t column = 0;
    } held;
    // The index the search chose for the walk, kept while the buffer, its file class and every
    // block stand as they were (an index made or dropped moves the blocks' change count).
    struct {
        const dmbuffer* buffer = nullptr;
        const dmfileclass* fileClass = nullptr;
        uint32_t generation = 0;
        uint64_t count = 0;
        int16_t column = 0;
    } chosenIndex;
    int16_t indexColumn = 0;  // 0: none chosen yet (the record-number index is -1)
    bool descending = false;
    bool fixedIndex = false;
    int32_t rowOffset = 0;
    // Where a collected row keeps the place of this step's record bytes among the query's kept
    // ones (0: none kept), and the file class they were read from at what generation.
    int32_t keptOffset = 0;
    const dmfileclass* keptClass = nullptr;
    uint32_t keptGeneration = 0;
    // An inner step's records read by fetches (its rows meet the same records again), by place;
    // and those its walk by key images stood on while the rows were gathered, read then, with the
    // data block the last of them was found in.
    dmkeptplaces keptByFetch;
    DMlastBlock entryBlock;
    dmblockaddr probeLanding;  // where the last seek that found its entry remembered landed
    // One entry of it as the last look found it (ref 0: none), for the fetch that looks again.
    struct {
        uint32_t ref = 0;
        uint32_t at = 0;
    } lastKept;
    bool nullRowGiven = false;  // this pass ended with the NULL row
    uint32_t reads = 0;         // index entries read (the bounds keep it low)
    uint32_t boundsAsked = 0;   // steps whose place the bounds of the search decided (for the tests)
    uint32_t lastEqualEnds = 0;  // walks ended past their one equal entry (lastEqualHit; for the tests)
    // The key images of the constant bound values, by leaf id, made once for the index walked.
    struct boundImage {
        const dmindex* index = nullptr;
        int32_t number = 0;  // the index's number and key length too: an index made anew elsewhere
        int32_t length = 0;  // is another
        std::vector<unsigned char> key;
    };
    std::vector<boundImage> boundImages;
    // While rows are gathered, a walk whose whole condition compares its index's one integer
    // column with constants is decided from the key images alone: no record is read until a row
    // is fetched. The images of the constants, by the leaf's offset in the search.
    bool byKey = false;
    std::vector<std::pair<int32_t, std::vector<unsigned char>>> keyBounds;

    // The buffer start() found for the walk it begins, for the walk's first step (null: none).
    dmbuffer* startBuffer = nullptr;
    // The buffer the step walks, as its last next() found it (the gathering reads the row's place
    // from it).
    dmbuffer* rowBuffer = nullptr;
    // While the rows of one table are gathered by a forward walk by key images: the next entry of
    // the leaf copied, when it meets the condition, taken for a row without standing the buffer on
    // it (only its address, for the row). 0 a row (run.address), or 1 when the walk must take its
    // next entry itself; the buffer then stands on the last entry taken so, as the walk leaves it.
    int nextInRun(dmjoincursor& q);
    // Stands the buffer on the last entry taken so, as a step of the walk would have.
    void endRun(dmjoincursor& q);
    struct {
        bool on = false;  // entries were taken without the buffer
        size_t last = 0;  // the last one's place in the leaf copied
        dmblockaddr address;
    } run;
    uint32_t runTaken = 0;  // entries taken so (for the tests)
    uint32_t probesHit = 0;  // inner seeks that landed on an entry remembered by its value (for the tests)
    // Entries of the leaf copied before this place are known to meet the condition (0: none
    // known) while the levels' results its leaves read stay as they were then (runStates); those
    // taken so without a verdict of their own (for the tests).
    size_t runAccepted = 0;
    std::vector<int32_t> runStates;
    uint32_t runDecided = 0;
    // The verdict of the entry at a place of the leaf copied (not false), deciding the rest of the
    // leaf at once when it can.
    bool acceptsInRun(dmjoincursor& q, dmindex& ix, size_t at);
    // Whether the entry at the place is known to meet the condition so.
    bool decidedInRun(dmjoincursor& q, size_t at);
    void forgetLeaf()
    {
        leafEntries.clear();
        runAccepted = 0;
    }
    // While the rows are gathered, an inner walk that gave the one entry its unique index holds
    // for the value has no other: it ends as its next step would end it. -1 when it has not given
    // that entry; else 0 (the walk is over) or the error.
    // In line (keptserve.h): it runs at every step of an inner walk; endUniqueWalk ends it.
    inline int endAfterUniqueHit(dmjoincursor& q);
    int endUniqueWalk(dmjoincursor& q);
    // A walk by key images ended on an entry whose record is read once the rows are gathered.
    bool recordPending = false;
    // Reads the record of the entry the walk stands on when it is not read yet: 0 or the error.
    int loadPending(dmjoincursor& q, dmbuffer* b);

private:
    bool decidesByKey(dmjoincursor& q, dmbuffer* b);
    // Where decidesByKey last found its checks met: the buffer, under which stillness, and the
    // walked index's entry found standing then (null: none).
    struct keyShape {
        const dmbuffer* buffer = nullptr;
        uint32_t still = 0;
        const DMindexEntry* entry = nullptr;
    } keyShaped;
    // The leaves of this level that the key images decide, for the index walked (none usable when
    // one of them cannot be decided so), and their images for the values they now compare with:
    // false when a value cannot be put into the key exactly.
    void planKeyLeaves(dmjoincursor& q, dmindex& ix, bool alone);
    bool keyImages(dmbuffer* b, bool alone);
    // The value a leaf of this level compares the walked column with, when the key images can
    // decide it (whole gets it as a whole number): else null.
    const fldval* keyBoundValue(const dmsearchnode& leaf, bool alone, int32_t* whole = nullptr) const;
    // The state of the condition for a key image of the walked index: 2 true, 1 false, 0 undecided.
    int keyVerdict(dmjoincursor& q, const DMkeyDesc& key, const unsigned char* current);
    // 1 go on, 0 the index was moved and a record read, 22 no later entry can qualify. From the
    // start the walk stands before its first entry, so a bound seeks there without reading it.
    int positionByKey(dmjoincursor& q, dmbuffer* b, bool fromStart = false);
    // After a seek from the entry of key current at from: 0 when it moved the walk on, else 1 with
    // the walk back where it stood, to step on from there.
    int seekMovedOn(dmjoincursor& q, dmbuffer* b, dmindex& ix, const unsigned char* current, const dmblockaddr& from);
    // One step of the walk the bounds place: 0 (or 21) on an entry, or why not.
    int stepOn(dmjoincursor& q, dmbuffer* b, bool fromStart);
    // The end of a walk by key images: 0 or the error of reading the last entry's record.
    int endByKey(dmjoincursor& q, dmbuffer* b);
    // Takes the next entry of the leaf copied: the condition's state for it (2 true, 1 false), or
    // 0 when none was taken (the leaf is done, or the index was walked elsewhere).
    int stepInLeaf(dmjoincursor& q, dmbuffer* b);
    // A forward walk that reads every record it stands on, while no one can change the index
    // between its steps (the rows are all gathered at once): the next entry of the leaf copied,
    // its record read. 0 on it, the error, or 1 when the leaf copied cannot give it.
    int recordInLeaf(dmjoincursor& q, dmbuffer* b);
public:
    // The record of an entry of the leaf copied, read into the query's kept bytes and handed out
    // to the buffer, which stands on the entry (see dmjoincursor::lazyGathering): false, nothing
    // done, when it must be read into the buffer; else r is 0.
    bool handOutEntry(dmjoincursor& q, dmtrans& t, dmbuffer& b, dmindex& ix, const unsigned char* entry, int& r);
    // The record handed out so last: its bytes' place among the kept ones (from 1; 0 none) and
    // its address, for the row that takes it; the buffer's entry of the walked index then, under
    // which stillness of the query.
    // The data block that record was found in, for the next one in the same block.
    struct {
        uint32_t at = 0;
        dmblockaddr address;
        DMindexEntry* entry = nullptr;
        uint32_t still = 0;
        DMlastBlock block;
    } gathered;
private:

    struct {
        const dmindex* index = nullptr;  // with its number and key length: one made anew is another
        int32_t number = 0;
        int32_t length = 0;
        bool usable = false;
        std::vector<dmsearchnode*> leaves;  // beside keyBounds, one for one
        DMkeyDesc key;  // the index's, its first part taking the leaf's value
        // An equality every row must meet, on a unique index of one column: its place among the
        // leaves, or -1. Past the one entry equal to its value the walk can give no row.
        int unique = -1;
        // The whole condition is leaves joined by AND: its state is then that of its leaves, the
        // other levels' leaves (others, by id) as they decided.
        bool andOnly = false;
        std::vector<int16_t> others;
    } keyPlan;
    // A walk that reads its records (not decided by key images alone): the leaves of this level
    // that compare the walked column with a constant, decided from the entry's key image instead
    // of from the record, and their images. Made again when the walk is of another index.
    struct {
        const dmindex* index = nullptr;
        int32_t number = 0;
        int32_t length = 0;
        std::vector<const dmsearchnode*> leaves;
        std::vector<std::vector<unsigned char>> images;
        // Those are all the leaves that can place the walk (none an equality on a unique index of
        // one column), and the entry at the address met them all: the bounds then let the walk go
        // on from it to the next entry without being asked.
        bool coversBounds = false;
        bool met = false;
        dmblockaddr at;
        // Rows fetched one at a time leave the application free to run between the steps: the
        // entry still meets them while the buffer stands on it in the file class it was met in and
        // no block has changed since (count).
        const dmbuffer* buffer = nullptr;
        const dmfileclass* fileClass = nullptr;
        uint64_t count = 0;
    } recordKeys;
    // Whether the walk goes on to its next entry without asking the bounds (see recordKeys).
    inline bool boundsLetOn(dmjoincursor& q, dmbuffer* b, bool fromStart) const;  // keptserve.h
    void planRecordKeys(dmjoincursor& q, dmindex& ix, dmbuffer* b);
    // Puts the states of those leaves for the entry the walk stands on into the level's results.
    void settleByKey(dmjoincursor& q, dmbuffer* b);
    bool uniqueHit = false;  // the walk stands on that one entry
    // A walk that reads its records, placed by a seek on the one entry equal to the value every
    // row must equal in a unique index of one column: the buffer, the entry's address and the
    // count of block changes then. Its next step ends the walk without asking the bounds.
    struct {
        bool on = false;
        const dmbuffer* buffer = nullptr;
        dmblockaddr at;
        uint64_t count = 0;
    } lastEqualHit;
    // Where an inner step's last seek for that equality landed, and the rest of its leaf copied:
    // the next outer row's value, equal to that one or found further on in the copy, places the
    // walk without a seek while no block of any file has changed (count) since.
    struct {
        const dmindex* index = nullptr;
        int32_t number = 0;
        int32_t length = 0;
        uint64_t count = 0;
        std::vector<unsigned char> key;  // the entry landed on
        dmblockaddr address;
        std::vector<unsigned char> rest;  // the entries after it in its leaf
        size_t at = 0;
        // The block the copy is of, and the last entry it covers (the one landed on when the copy
        // is empty) with its place there: past it the copy goes on into the next leaf.
        dmblockaddr leaf;
        int16_t lastPosition = 0;
        std::vector<unsigned char> lastKey;
        dmblockaddr lastAddress;
    } nearSeek;
    // Copies the next leaf after the copy's last entry: false when it cannot.
    bool nearSeekOnward(dmjoincursor& q, dmindex& ix);
    // An equality's image that a new whole number can be written into in place (by leaf).
    std::vector<uint8_t> patchable;
    // Places the walk from the last seek's place: 0 on the entry, -1 when a seek must do it. The
    // entry is the buffer's for the walked column, as the caller just found it.
    int seekNear(dmjoincursor& q, dmbuffer* b, DMindexEntry* e);
    void rememberSeek(dmjoincursor& q, dmbuffer* b);
    // The entries those seeks found equal to their value, by the value's image, while no block of
    // any file has changed (count) since: an outer value met again lands on its entry without a
    // seek or a scan of the copy, in whatever order the outer rows bring the values.
    struct {
        const dmindex* index = nullptr;
        int32_t number = 0;
        int32_t length = 0;
        uint64_t count = 0;
        dmkeptplaces byValue;             // the image's value bits -> place in addresses (from 1)
        std::vector<unsigned char> keys;  // one key of the index's length a place
        std::vector<dmblockaddr> addresses;
    } probes;
    // The entry remembered for the image of a value (its key, and its address into address), or
    // null; remembers one found equal to it.
    const unsigned char* probeHit(const dmindex& ix, const unsigned char* wanted, dmblockaddr& address);
    void rememberProbe(const dmindex& ix, const unsigned char* wanted, const unsigned char* key,
                       const dmblockaddr& address);
    bool onRow = false;  // the walk stands on an entry that qualified
    std::vector<unsigned char> leafEntries;  // the rest of the leaf, copied
    size_t leafAt = 0;
    const dmindex* leafIndex = nullptr;
    dmblockaddr leafBlock;
    int16_t leafBase = 0;  // the leaf position of the first entry copied
    uint64_t leafCount = 0;  // the count of block changes when the leaf was copied
public:
    uint32_t leafSteps = 0;  // entries the walk took from its leaf copies (for the tests)
};

class dmjoincalcstep : public dmjoinstep {
public:
    explicit dmjoincalcstep(const DMJOINcomputed& c);
    int next(dmjoincursor& q) override;
    const FVALREF& reference() const override { return column; }
    int position(dmjoincursor& q, const unsigned char* row) override;
    bool owns(const FVALREF& c) const override
    {
        return c.getKind() == column.getKind() && c.getNumber() == column.getNumber();
    }
    int compute(dmjoincursor& q);

    FVALREF column;
    std::vector<uint8_t> tokens;
};

// The options of opening a query.
struct DMJOINoptions {
    const std::vector<FVALREF>* variables = nullptr;  // the result variables (DISTINCT compares them)
    const std::vector<DMsortColumn>* sort = nullptr;  // up to nine keys
    const std::vector<DMJOINcomputed>* computed = nullptr;
    bool noAutomaticJoins = true;
    bool distinct = false;
    int32_t maximumRows = DMJOINengineMaxRows;
    int loadOption = 1;
    bool userBreak = true;
    bool collectFirst = false;  // every row found at opening, with or without a sort
    bool takenAtOpen = false;   // streamed, but every row is fetched before the cursor is used
    bool lazyRows = false;      // the records the rows are gathered from are handed out untaken
    // The tables come in the order their loops should nest, outermost first: the chain keeps it
    // wherever no dependency says otherwise, a computed column as soon as what it reads is there.
    bool plannedOrder = false;
    const RECREF* context = nullptr;
};

class dmjoincursor : public dmcursor {
public:
    ~dmjoincursor() override;
    // Directions 0 first, 1 last, 2 next, 3 previous (a streamed query serves only 0 and 2).
    int fetch(int direction, int loadOption, bool userBreak) override;

    // ---- opening ----
    int addConnectionJoins();
    int plan(const std::vector<FVALREF>& tables, const std::vector<DMJOINcomputed>* computed,
             const std::vector<DMsortColumn>* sort, bool plannedOrder = false);
    void assignLevels();
    int precomputeLevel(int level);
    // 0 collected and sorted, 1 streamed through an index, or an error.
    int collect(const std::vector<DMsortColumn>& sort, int loadOption, bool userBreak, bool collectFirst);
    // False when the outermost file step now walks an index in the sort's order.
    bool chooseOrderIndex(const std::vector<DMsortColumn>& sort);
    // Whether rows collected first come in the order of a one-key sort without sorting: the
    // outermost file step then walks the index of the key, the one its search would walk anyway,
    // whose images order as the sort's own.
    bool walkGivesOrder(const std::vector<DMsortColumn>& sort);

    // ---- running ----
    // Whether a fetch in that direction reads no file: its row's records are all kept (or it
    // finds the end), while nothing changed since they were read.
    bool keptServes(int direction);
    // A fetch in that direction of a row of one table whose record is kept, handed out untaken as
    // fetchCollected would hand it out, without reading a file: true with the row current and, in
    // stood, the table's binding when the fetch found it standing (null: none); false, nothing
    // done, when the fetch must run the whole way.
    // A row of several tables is served so too when every table's record is kept, stood then
    // the binding of the last table's (the last one found).
    bool serveKept(int direction, const DMkeptBinding*& stood)
    {
        stood = nullptr;
        return collected && lazyRows &&
               (steps.size() == 1 ? serveKeptRow(direction, stood) : serveKeptJoin(direction, stood));
    }
    bool serveKeptRow(int direction, const DMkeptBinding*& stood);
    bool serveKeptJoin(int direction, const DMkeptBinding*& stood);
    int restart(dmjoinstep* step);
    void copyResults(dmjoinstep* step);
    int evaluateLevel(dmjoinstep* step);  // the search's state for the step's level
    bool isNewDistinctRow();
    void endSteps();
    // The index a file step should walk at its level for the search (0: none).
    int16_t searchIndexFor(dmjoinfilestep& step);
    int32_t* nodeResultsOf(dmjoinstep* step) { return step->nodeResults.data(); }
    // Compares collected rows a and b (-1: the pivot's key).
    int compareRowsAt(int32_t a, int32_t b);

    dmtrans* t = nullptr;
    bool hasSearch = false;
    bool collected = false;
    // Every row is fetched while the cursor opens, one after the other (nothing runs between).
    bool takenAtOpen = false;
    handle search;
    std::unique_ptr<dmsorter> sorter;
    handle rowStore;
    int32_t rowCount = 0;
    int32_t currentRow = 0;
    RECREF context;
    bool distinct = false;
    int32_t maximumRows = DMJOINengineMaxRows;
    int16_t rowWidth = 4;
    std::vector<FVALREF> variables;
    std::unique_ptr<fldvalbuf[]> previousRow;
    bool previousEmpty = true;
    std::vector<std::unique_ptr<dmjoinstep>> steps;  // in chain order after planning
    dmjoinstep* firstStep = nullptr;
    dmjoinstep* lastStep = nullptr;
    bool startedOnce = false;
    bool userBreak = true;
    // The key images of collected rows: their bytes, and how many rows have one.
    int32_t keyTop = 0;
    int32_t rowsWithImage = 0;
    bool imagesStopped = false;
    bool growthAllowed = false;
    int64_t fullSize = 0;
    bool walkOrdered = false;  // the rows are gathered in the sort's order: no images, no sort
    // The records the walk read while the rows were gathered, each its length (4 bytes, host
    // order) and its bytes: a fetch takes them instead of reading the records again, as long as
    // the files' change count stays what it was then (keptCount).
    std::vector<unsigned char> kept;
    bool keptReserved = false;  // room was made for the records the fetches read ahead
    bool keeping = false;
    uint64_t keptCount = 0;
    uint32_t keptTaken = 0;  // fetch positions served so (for the tests)
    uint32_t joinRowsServed = 0;  // rows of several tables a fetch served in one pass (for the tests)
    // A fetch hands a kept record out without taking it into its buffer (the buffer's pendingRow):
    // the caller reads plain columns from the bytes (DMreadOrPeekRow), and the buffer takes them
    // when anything else finds it. The buffers that stand so for this query.
    bool lazyRows = false;
    std::vector<dmbuffer*> lazyBuffers;
    uint32_t lazyTaken = 0;  // rows the buffers took later so (for the tests)
    // While the rows are gathered, a walk that reads each record it stands on reads it into the
    // kept bytes and hands it out so too: the values its inner steps compare with are read from
    // the bytes, and the row keeps them as they are.
    bool lazyGathering = false;
    uint32_t lazyGathered = 0;  // records handed out so (for the tests)
    // Every buffer takes the row handed out for it now.
    void settleLazy();
    // The buffer stands for the kept record at the place (from 1) without taking it.
    // In line (keptserve.h): it runs for every record a fetch or the gathering hands out.
    inline void handOut(dmbuffer& b, uint32_t at, const dmblockaddr& address, dmtrans* by);
    // The buffer, standing for no row of this query, is one of its lazy buffers from now on.
    void standFor(dmbuffer& b);
    // Keeps the record the step's buffer holds for its row: the place to put in the row, or 0.
    uint32_t keepRecord(dmjoinfilestep& f, dmbuffer* b);
    // Room in the kept bytes for one more record of the class (its length and its bytes), grown
    // in few steps: a small first room, then at once the room for the class's every record (up
    // to DMJOINkeptJump), then by doubling. Growing from empty by doubling moves the bytes kept so
    // far at each step, which for a large gathering costs more than reading them.
    void roomForKept(const dmfileclass& c)
    {
        if (kept.capacity() - kept.size() < size_t(DMonePieceLimit) + 4)
            growKept(c);
    }
    void growKept(const dmfileclass& c);
    // Lets the kept bytes go, their room to the thread's next query when it is the larger.
    void giveBackKept();
    // Reads the record of the entry an inner step's buffer stands on, not read, into the kept
    // ones among those its fetches find by place, when it is not there yet.
    void keepEntryRecord(dmjoinfilestep& f, dmbuffer& b, dmfileclass& c);
    // The one table's step that takes runs of its leaves while the rows are gathered (null: none).
    dmjoinfilestep* runner = nullptr;
    uint32_t steppedSincePoll = 0;
    // While the rows are gathered, a number that moves whenever anything but the walk may run (a
    // calculation, the poll of the user's break, the progress shown): bindings and index entries
    // found under one number stand while it holds, as only running code changes them. 0 outside
    // the gathering.
    uint32_t still = 0;
    uint32_t stillCount = 0;
    void stirred()
    {
        if (still)
            still = ++stillCount ? stillCount : ++stillCount;
    }
    // A leaf's calculated value that is one column of the levels around, of the compared column's
    // own type, is read where it lies instead of evaluated. By leaf id: 0 not known yet, 1 read
    // so (from plainColumns), 2 evaluated.
    std::vector<uint8_t> plainLeaves;
    std::vector<FVALREF> plainColumns;
    std::vector<DMkeptBinding> plainBindings;  // the bindings of those columns, by leaf id
    std::vector<uint32_t> plainStill;          // the stillness each was last found standing under
    std::vector<DMkeptBinding> leafBindings;   // of the columns the leaves compare, by leaf id
    // The calculated leaves computed at each level (by level from 0), found on first use.
    struct levelLeaves {
        bool known = false;
        std::vector<int32_t> offsets;
    };
    std::vector<levelLeaves> computedLeaves;
    // The leaves each level's evaluation decides (by level from 0), by id, and those it may run a
    // calculation for: a calculation's truth always, a calculated value while it is not
    // precomputed.
    struct levelCode {
        bool known = false;
        bool always = false;
        std::vector<int32_t> calculated;
        std::vector<int32_t> ids;
        int32_t rootId = -1;  // -1: the search's own evaluation runs
    };
    std::vector<levelCode> codeLeaves;
    levelCode& levelLeavesOf(int level);
    // Whether evaluating the level may run a calculation now.
    bool levelRunsCode(levelCode& found);

private:
    int gatherRows();
    // Grows the store of the gathered rows to its full size (once): the room left after the row
    // ending at end, which stays as it was when it cannot grow.
    int64_t growRowStore(int64_t end, int64_t room);
    // The image (of that length) of the most recent gathered row that has one is given up.
    void giveUpLastImage(int32_t image);
    // Passes over the innermost step when it is over (endAfterUniqueHit): from moves outside it.
    // 0, or the error of ending it.
    int passEndedStep(dmjoinstep*& from);
    int fetchCollected(int direction);
    // Reads the records of the rows from the current one on that one table's walk did not keep,
    // into the kept ones, under the fetch's transaction.
    void readAhead();
    int fetchStreamed(int direction);
    int runLoops(dmjoinstep* from);
    int compareRows(int32_t a, int32_t b, int which);
    // Reads a leaf's value as a plain column when it is one: false when it must be evaluated.
    bool readPlainLeaf(dmsearchnode& leaf);
    // That read from the bytes of the record this query handed out, for a leaf found standing so
    // under the stillness that stands: false, the value untouched, when it must be read so.
    bool readStandingLeaf(dmsearchnode& leaf);
};

// The query: 0 with it, or the error (no query is then left). The search handle is taken over.
int DMJOINopen(dmthreadctx* dataManager, const std::vector<FVALREF>& tables, handle* search,
               const DMJOINoptions& options, dmjoincursor*& out);
// Sorts the collected rows 1..n of a query by their keys: 0, 3 or 1109.
int DMJOINsortRows(dmsorter& sorter, dmjoincursor& q, bool userBreak);
// The cancel check of a sort: every 16 comparisons, advances the working message when enough
// comparisons (or record reads) passed, and true when the user broke off.
bool DMJOINsortProgress(dmsorter& sorter, bool userBreak);
// The column references in a calculation's tokens.
void DMJOINtokenRefs(const uint8_t* tokens, int32_t length, std::vector<FVALREF>& out);
