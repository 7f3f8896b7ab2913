// The structure check of a data file: every block judged by its kind, the free space rebuilt or
// checked, the file classes' record chains and block counts, the index block counts. See check.h.
//
// The walk goes through each segment from its last block down. A free block just below the
// segment's used end lowers the used end (free blocks at the end are on no chain); any other
// free block is chained to the free block met before it, so a repaired chain runs upwards from
// the lowest free block. A repair also puts every record block it keeps at the front of its
// file class's chain for its free space, so the chains it leaves run upwards too.
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/check.h"
#include "datafile/checkwork.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/slotmaint.h"

namespace {

struct slotTally {
    DMslot* c = nullptr;
    uint32_t recordBlocks = 0;
    uint32_t olderBlocks = 0;
    bool older = false;
    dmblockaddr heads[DMchainCount];
    // An internal table whose chains were whole before a repair, and held as many blocks as it
    // counts, keeps those blocks only (below).
    bool keepChained = false;
    bool chainsWhole = true;
    std::set<uint64_t> chained;
    std::set<uint32_t> chainedRows;  // the sequence numbers of the rows begun on those blocks
};

struct indexTally {
    DMindex* ix = nullptr;
    uint32_t blocks = 0;
};

struct walkState {
    walkState(DMmaintenance& m, bool log, bool repair) : m(m), log(log), repair(repair) {}
    DMmaintenance& m;
    bool log;
    bool repair;
    std::map<int32_t, slotTally> slots;
    std::map<int32_t, indexTally> indexes;
    uint32_t freeCounted = 0;
    uint32_t computedEnd[DMmaxSegments + 1] = {};
    uint32_t steps = 0;
    bool problems = false;
    std::set<uint64_t> system;  // blocks the header leads to: the sort order, the lock table chains
    std::vector<dmblockaddr> damagedRows;  // rows of the index table that do not read
    std::vector<dmblockaddr> damagedClassRows;  // rows of the class table whose class does not load
};

uint64_t keyOf(const dmblockaddr& a) { return uint64_t{a.segment} << 32 | a.block; }

int pendingOr(dmtrans& t, int fallback) { return DMpendingOr(t, fallback); }

// ---- gathering the file classes and indexes ----

int rowsOf(DMslot& table, dmtrans& t, std::vector<dmblockaddr>& rows)
{
    return DMforEachRecord(table, t, [&](const dmblockaddr& a) {
        rows.push_back(a);
        return 0;
    });
}

void addClass(walkState& w, DMslot* c)
{
    slotTally& s = w.slots[c->number];
    s.c = c;
    s.older = c->number <= 60 && c->kept[24] && !c->kept[25];
    for (DMindex* ix = c->indexes; ix; ix = ix->next)
        w.indexes[ix->number].ix = ix;
}

// The blocks the header names, and the chains behind them (linked at 506), as far as they read.
void gatherSystemBlocks(walkState& w)
{
    dmdatafile& f = w.m.file();
    dmtrans& t = w.m.t();
    uint32_t limit = DMfileBlocks(f);
    w.system.insert(keyOf(f.sortOrder));
    for (dmblockaddr start : {f.carried, f.lockChain}) {
        dmblockaddr a = start.blockOnly();
        for (uint32_t n = 0; a.isSet() && n < limit && w.system.insert(keyOf(a)).second; ++n) {
            unsigned char* p = nullptr;
            int saved = t.pendingError;
            bool readable =
                DMvalidBlock(f, a.segment, a.block) && DMgetBlock(f.engine, t, f, a.segment, a.block, p, false);
            t.pendingError = saved;
            if (!readable)
                break;
            a = DMdecodeAddress(f.mode1, p + 506).blockOnly();
        }
    }
}

int gather(walkState& w)
{
    dmdatafile& f = w.m.file();
    dmtrans& t = w.m.t();
    gatherSystemBlocks(w);
    std::vector<dmblockaddr> rows;
    if (int e = rowsOf(*f.classTable, t, rows))
        return e;
    addClass(w, f.classTable);
    addClass(w, f.indexTable);
    // The tables' own indexes exist whether or not their objects or rows could be read: their
    // blocks are never taken for no index's and freed, or the file would no longer open.
    for (int32_t n = DMfirstInternalIndex; n <= DMlastInternalIndex; ++n)
        w.indexes[n];
    for (const dmblockaddr& row : rows) {
        const int saved = t.pendingError;
        DMslot* c = DMclassByAddress(f, t, row);
        if (c && DMloadClass(*c, t, false, true)) {
            addClass(w, c);
            continue;
        }
        // A class that does not load stops no check: the rest of the file is still checked. One
        // whose row was read keeps its blocks; a row that does not read is reported (a repair
        // drops it, settleClassRows), and the records of its class are kept as strays.
        t.pendingError = saved;
        if (c)
            addClass(w, c);
        else
            w.damagedClassRows.push_back(row);
    }
    // Indexes whose file class has no row are still indexes of the file.
    rows.clear();
    if (int e = rowsOf(*f.indexTable, t, rows))
        return e;
    const uint8_t damaged = f.indexTable->dataDamaged;
    for (const dmblockaddr& row : rows) {
        const int saved = t.pendingError;
        if (int e = DMreadRecord(t, *f.indexTableBuffer, row, false)) {
            if (e != DMerrDamaged)
                return pendingOr(t, e == DMerrNotFound ? DMerrSlotTableKey : e);
            // Its bytes no longer make a row: it describes no index anyone can read, and goes
            // (settleIndexRows).
            t.pendingError = saved;
            w.damagedRows.push_back(row);
            continue;
        }
        const auto number = static_cast<int32_t>(f.indexTableBuffer->sequence);
        if (!DMindexRowFitsTables(f, f.indexTableBuffer->getLong(2), number)) {
            // A table's index of a number no table index has: its row was damaged, and its
            // blocks (numbered as the index they are) are not its own.
            w.damagedRows.push_back(row);
            continue;
        }
        w.indexes[number];
    }
    f.indexTable->dataDamaged = damaged;
    return 0;
}

// ---- the walk ----

// A free block: counted, and either below the used end (which moves down to it) or chained.
void takeFree(walkState& w, int segment, uint32_t block, unsigned char* p, uint32_t& usedEnd, dmblockaddr& chainTop)
{
    dmdatafile& f = w.m.file();
    w.freeCounted++;
    unsigned char want[DMblockSize] = {};
    bool below = block + 1 == usedEnd;
    if (below)
        usedEnd = block;
    else
        DMencodeAddress(f.mode1, chainTop, want + 506);
    if (w.repair && std::memcmp(p, want, DMblockSize) != 0) {
        std::memcpy(p, want, DMblockSize);
        DMsetBlockDirty(p);
    }
    if (!below)
        chainTop = dmblockaddr{static_cast<uint16_t>(segment), 0, block};
}

// Puts a kept record block at the front of its chain.
int chainRecordBlock(walkState& w, slotTally& s, const dmblockaddr& a, unsigned char* p, int chain)
{
    dmdatafile& f = w.m.file();
    dmblockaddr old = s.heads[chain];
    DMencodeAddress(f.mode1, old, p + 4);
    std::memset(p + 8, 0, 4);
    BYTEputShortBE(static_cast<uint16_t>(chain << 11 | DMrecordBlockView{p}.count()), p + 12);
    DMsetBlockDirty(p);
    if (old.isSet()) {
        unsigned char* q = nullptr;
        if (!DMgetBlock(f.engine, w.m.t(), f, old.segment, old.block, q, false))
            return pendingOr(w.m.t(), DMerrDamaged);
        DMencodeAddress(f.mode1, a, q + 8);
        DMsetBlockDirty(q);
    }
    s.heads[chain] = a;
    return 0;
}

bool holdsData(unsigned char* p)
{
    DMrecordBlockView v{p};
    for (int i = 1; i <= v.validSlots(); ++i)
        if (v.size(i) > 0)
            return true;
    return false;
}

enum class verdict { keep, free, problem, strayRecords, strayIndex };

// The sequence numbers of the rows whose first pieces a record block holds: a row's number is its
// first hidden value, at the front of its packed bytes.
void firstPieceRows(unsigned char* p, std::set<uint32_t>& out)
{
    DMrecordBlockView v{p};
    for (int i = 1; i <= v.validSlots(); ++i) {
        const int at = v.offset(i);
        const uint8_t flag = p[at];
        if ((flag & 0x7F) != 0x40)
            continue;  // not the first piece of a record
        const int front = (flag & 0x80) ? 1 : 5;  // a piece that is not the last leads to the next
        if (v.size(i) >= front + 5 && p[at + front] >= 4)
            out.insert(BYTEgetLongBE(p + at + front + 1));
    }
}

// Whether a record block begins a row that the whole chains of its table begin too.
bool repeatsChainedRows(const slotTally& s, unsigned char* p)
{
    std::set<uint32_t> rows;
    firstPieceRows(p, rows);
    for (uint32_t row : rows)
        if (s.chainedRows.count(row))
            return true;
    return false;
}

// Before a repair the index table's chains were broken, so some of its rows, and the numbers of
// the indexes they describe, may not have been read: an index block of no index gathered may
// still be in use (the file's own indexes among them), and freeing it would break that index.
bool indexRowsUnread(walkState& w)
{
    auto it = w.slots.find(w.m.file().indexTable->number);
    return w.repair && it != w.slots.end() && !it->second.chainsWhole;
}

// A record block: counted for its file class; a repair mends its slot table and chains it.
verdict recordBlock(walkState& w, const dmblockaddr& a, unsigned char* p, int& error)
{
    auto owner = static_cast<int32_t>(BYTEgetLongBE(p));
    auto it = w.slots.find(owner);
    if (it == w.slots.end())
        return holdsData(p) ? verdict::strayRecords : verdict::problem;
    slotTally& s = it->second;
    if (s.keepChained && !s.chained.count(keyOf(a)) && repeatsChainedRows(s, p)) {
        // A block of an internal table that its whole chains do not hold, while they hold as many
        // blocks as the table counts and begin rows it begins too, is a stale copy (a block
        // written over with another's bytes): taken in, the table would hold those rows twice
        // and the file would no longer open. Left where it is and reported, by a check as by the
        // repair, so that the chains a repair leaves are not found short of it again. A block
        // whose rows the chains lack is the table's own (the chains may hold only a block that a
        // write into the damaged table added), and is taken in.
        DMproblem stray(DMproblemBlockKind, false, owner, 0, a, DMrecordBlockView{p}.validSlots(), 0);
        DMreportProblem(w.m, w.log || w.repair, false, stray);
        w.problems = true;
        return verdict::keep;
    }
    if (p[511] != 0x81) {
        // A block of a file class whose second kind byte was damaged: no read takes it, so its
        // records are lost to the class until a repair makes it a record block again.
        DMproblem kind(DMproblemBlockKind, true, owner, 0, a, p[510], p[511]);
        DMreportProblem(w.m, w.log || w.repair, w.repair, kind);
        w.problems = true;
        if (!w.repair)
            return verdict::keep;
        p[511] = 0x81;
        DMsetBlockDirty(p);
    }
    s.recordBlocks++;
    if (!w.repair)
        return verdict::keep;
    DMrecordBlockView v{p};
    int valid = v.validSlots();
    if (valid < v.count()) {
        DMproblem lost(DMproblemSlotTable, true, owner, 0, a, v.count() - valid, 0);
        DMreportProblem(w.m, true, true, lost);
        v.truncate(valid);
        DMsetBlockDirty(p);
    }
    int chain = v.chainOf();
    if (chain < 0) {
        s.recordBlocks--;
        return verdict::problem;
    }
    error = chainRecordBlock(w, s, a, p, chain);
    return verdict::keep;
}

verdict judge(walkState& w, const dmblockaddr& a, unsigned char* p, int& error)
{
    int kind = p[510], second = p[511];
    if (kind == 0)
        return verdict::free;
    if (kind == 0x81)
        return recordBlock(w, a, p, error);
    if (kind >= 1 && kind <= 60 && second == 0) {
        auto it = w.slots.find(kind);
        if (it == w.slots.end() || !it->second.older)
            return verdict::problem;
        it->second.olderBlocks++;
        return verdict::keep;
    }
    int32_t index = -1;
    if (kind >= 1 && kind <= 60)
        index = kind * 256 + second;
    else if (kind == 0x82)
        index = static_cast<int32_t>(BYTEgetLongBE(p));
    if (index >= 0) {
        auto it = w.indexes.find(index);
        if (it == w.indexes.end())
            return indexRowsUnread(w) ? verdict::strayIndex : verdict::problem;
        it->second.blocks++;
        return verdict::keep;
    }
    return kind != 128 && second == kind ? verdict::keep : verdict::problem;
}

int walkSegment(walkState& w, int s)
{
    dmdatafile& f = w.m.file();
    dmtrans& t = w.m.t();
    uint32_t usedEnd = f.seg[s].size;
    dmblockaddr chainTop;
    for (uint32_t b = f.seg[s].size; b-- > (s == 1 ? 1u : 0u);) {
        if (int e = DMmaintenanceStep(w.steps, !w.repair))
            return e;
        unsigned char* p = nullptr;
        if (!DMgetBlock(f.engine, t, f, s, b, p, false))
            return pendingOr(t, DMerrDamaged);
        DMpinnedBlock pin(p);
        dmblockaddr a{static_cast<uint16_t>(s), 0, b};
        int error = 0;
        verdict v = judge(w, a, p, error);
        if (error)
            return error;
        if (v == verdict::strayRecords || v == verdict::strayIndex) {
            // Records of no file class: left where they are for someone to take them out. An
            // index block whose index could not be told: left as it is.
            bool records = v == verdict::strayRecords;
            DMproblem stray(DMproblemBlockKind, false, records ? static_cast<int32_t>(BYTEgetLongBE(p)) : 0, 0, a,
                            records ? DMrecordBlockView{p}.validSlots() : p[510], records ? 0 : p[511]);
            DMreportProblem(w.m, w.log || w.repair, false, stray);
            w.problems = true;
            continue;
        }
        // A block the header leads to holds system data: reported, never freed or overwritten.
        bool system = w.system.count(keyOf(a)) != 0;
        if (v == verdict::free && system)
            v = verdict::problem;
        if (v == verdict::problem) {
            DMproblem odd(DMproblemBlockKind, w.repair && !system, 0, 0, a, p[510], p[511]);
            DMreportProblem(w.m, w.log || (w.repair && system), w.repair && !system, odd);
            w.problems = true;
            if (!w.repair || system)
                continue;
        } else if (v != verdict::free) {
            continue;
        }
        takeFree(w, s, b, p, usedEnd, chainTop);
    }
    w.computedEnd[s] = usedEnd;
    if (w.repair) {
        f.seg[s].highWater = usedEnd;
        f.seg[s].freeHead = chainTop;
        f.freeCount = w.freeCounted;
        f.headerChanged = true;
        DMtouchHeader(f, t);
    }
    return 0;
}

// ---- after the walk ----

// Follows a free chain: every block on it must be readable and free.
int followFreeChain(walkState& w, dmblockaddr a)
{
    dmdatafile& f = w.m.file();
    dmtrans& t = w.m.t();
    uint32_t limit = DMfileBlocks(f);
    for (uint32_t n = 0; a.isSet() && n < limit; ++n) {
        if (int e = DMmaintenanceStep(w.steps, true))
            return e;
        unsigned char* p = nullptr;
        int saved = t.pendingError;
        bool readable = DMvalidBlock(f, a.segment, a.block) && DMgetBlock(f.engine, t, f, a.segment, a.block, p, false);
        t.pendingError = saved;
        if (!readable || p[510] != 0) {
            DMproblem bad(DMproblemFreeSpace, false, 0, 0, a, readable ? p[510] : -1, 0);
            DMreportProblem(w.m, w.log, false, bad);
            w.problems = true;
            return 0;
        }
        a = DMdecodeAddress(f.mode1, p + 506).blockOnly();
    }
    return 0;
}

int checkFreeSpace(walkState& w)
{
    dmdatafile& f = w.m.file();
    bool before = w.problems;
    w.problems = false;
    for (int s = 1; s <= f.segmentCount; ++s)
        if (f.seg[s].highWater < w.computedEnd[s]) {
            DMproblem low(DMproblemFreeSpace, false, 0, 0, dmblockaddr{static_cast<uint16_t>(s), 0, 0}, s,
                          static_cast<int32_t>(f.seg[s].highWater));
            DMreportProblem(w.m, w.log, false, low);
            w.problems = true;
        }
    if (int e = followFreeChain(w, f.generalFree))
        return e;
    for (int s = 1; s <= f.segmentCount; ++s)
        if (int e = followFreeChain(w, f.seg[s].freeHead))
            return e;
    if (!w.problems && f.freeCount != w.freeCounted) {
        DMproblem count(DMproblemFreeCount, false, 0, 0, {}, static_cast<int32_t>(f.freeCount),
                        static_cast<int32_t>(w.freeCounted));
        f.freeCount = w.freeCounted;
        f.headerChanged = true;
        DMtouchHeader(f, w.m.t());
        DMreportProblem(w.m, w.log, false, count);
    }
    w.problems = w.problems || before;
    return 0;
}

// Follows the 32 chains of a file class: how many blocks they hold (and which, and the rows they
// begin, when asked), false when one breaks.
int followSlotChains(walkState& w, slotTally& s, uint32_t& chained, bool& whole, std::set<uint64_t>* blocks = nullptr,
                     std::set<uint32_t>* rows = nullptr)
{
    dmdatafile& f = w.m.file();
    uint32_t limit = DMfileBlocks(f);
    chained = 0;
    whole = true;
    for (int chain = 0; chain < DMchainCount; ++chain) {
        dmblockaddr a = s.c->chains[chain].blockOnly(), prev;
        for (uint32_t n = 0; a.isSet(); ++n) {
            if (int e = DMmaintenanceStep(w.steps, !w.repair))
                return e;
            unsigned char* p = n < limit ? DMclassRecordBlock(w.m, *s.c, a) : nullptr;
            if (!p || DMrecordBlockView{p}.chainClass() != chain ||
                !(DMdecodeAddress(f.mode1, p + 8).blockOnly() == prev)) {
                whole = false;
                break;
            }
            chained++;
            if (blocks)
                blocks->insert(keyOf(a));
            if (rows)
                firstPieceRows(p, *rows);
            prev = a;
            a = DMdecodeAddress(f.mode1, p + 4).blockOnly();
        }
    }
    return 0;
}

// Before the walk: the blocks on the chains of a table, kept when the chains are whole and hold
// as many blocks as the table counts.
int noteWholeChains(walkState& w, slotTally& s)
{
    uint32_t count = 0;
    bool whole = true;
    dmtrans& t = w.m.t();
    const int saved = t.pendingError;
    const uint8_t damaged = s.c->dataDamaged;
    if (int e = followSlotChains(w, s, count, whole, &s.chained, &s.chainedRows))
        return e;
    // Only looked at: a broken chain is the walk's to mend, not an error of the repair.
    t.pendingError = saved;
    s.c->dataDamaged = damaged;
    // The chains and the table's own block count must agree, and a table holds its own rows:
    // chains that lost a block, or hold none, leave it to be taken in.
    s.keepChained = whole && count > 0 && int64_t{count} == int64_t{s.c->dataBlocks} + s.c->dataBlocksPending;
    s.chainsWhole = whole;
    if (!whole) {
        s.chained.clear();
        s.chainedRows.clear();
    }
    return 0;
}

// A repair gives every file class the chains and block count of the walk before it writes any:
// writing one class's row can add a block to a table, which must land on the table's new chains.
void takeChains(slotTally& s)
{
    DMslot& c = *s.c;
    for (int i = 0; i < DMchainCount; ++i)
        c.chains[i] = s.heads[i];
    c.dataBlocks = s.recordBlocks + s.olderBlocks;
    c.dataBlocksPending = 0;
    c.dataDamaged = 0;
    c.descriptorChanged = 1;
}

int settleSlot(walkState& w, slotTally& s)
{
    DMslot& c = *s.c;
    dmtrans& t = w.m.t();
    uint32_t blocks = s.recordBlocks + s.olderBlocks;
    if (w.repair) {
        c.descriptorChanged = 1;
        if (!DMwriteClass(c, t))
            return pendingOr(t, DMerrSlotTableKey);
        for (int code : {DMproblemSlotChains, DMproblemStrayBlock})
            DMreportProblem(w.m, false, true, DMproblem(code, true, c.number));
        return 0;
    }
    uint32_t chained = 0;
    bool whole = true;
    if (int e = followSlotChains(w, s, chained, whole))
        return e;
    if (!whole || chained != s.recordBlocks) {
        DMreportProblem(w.m, w.log, false,
                        DMproblem(DMproblemSlotChains, false, c.number, 0, {}, static_cast<int32_t>(chained),
                                  static_cast<int32_t>(s.recordBlocks)));
        w.problems = true;
        return 0;
    }
    int64_t stored = int64_t{c.dataBlocks} + c.dataBlocksPending;
    if (!c.kept[24] && stored != blocks) {
        DMreportProblem(w.m, w.log, false,
                        DMproblem(DMproblemSlotCounts, false, c.number, 0, {}, static_cast<int32_t>(stored),
                                  static_cast<int32_t>(blocks)));
        c.dataBlocks = blocks;
        c.dataBlocksPending = 0;
        c.descriptorChanged = 1;
        if (!DMwriteClass(c, t))
            return pendingOr(t, DMerrSlotTableKey);
    }
    return 0;
}

// ---- the tables' rows ----

// Drops a row of one of the tables that no read takes (its bytes were damaged): flagged dropped,
// its bytes kept. False when it could not be.
bool dropRow(walkState& w, DMslot& table, const dmblockaddr& a)
{
    unsigned char* p = DMclassRecordBlock(w.m, table, a.blockOnly());
    if (!p)
        return false;
    DMrecordBlockView v{p};
    if (a.index < 1 || a.index > v.validSlots() || v.size(a.index) < 1)
        return false;
    p[v.offset(a.index)] = DMdroppedFlag;
    DMsetBlockDirty(p);
    if (table.recordCount > 0)
        table.recordCount--;
    table.descriptorChanged = 1;
    // A check may have logged it (marked repaired now); a repair that met it first logs it.
    const DMproblem dropped(DMproblemShortRecord, true, table.number, 0, a, a.index, 0);
    bool logged = false;
    for (const DMproblem& q : DMproblemsOf(w.m.file()))
        logged = logged || (q.code == dropped.code && q.slot == dropped.slot && q.block == a);
    DMreportProblem(w.m, w.log || !logged, true, dropped);
    return true;
}

// The row of the index table that stands for one index of one file class when several read as
// it (a block of the table written over with an older copy of another): the row the index object
// was read from, which the open found through the header's index on class numbers, or else the
// first met. The others' roots are stale, and whichever an open met last would be taken.
using indexOwner = std::pair<int32_t, int32_t>;  // the file class, the index number
using ownedRow = std::pair<dmblockaddr, indexOwner>;

std::map<indexOwner, dmblockaddr> standingRows(dmdatafile& f, const std::vector<ownedRow>& read)
{
    std::map<indexOwner, dmblockaddr> out;
    for (const auto& [row, owner] : read)
        out.emplace(owner, row);
    for (auto& [owner, row] : out) {
        DMslot* c = f.classes;
        while (c && c->number != owner.first)
            c = c->next;
        DMindex* ix = c ? DMfindIndexObject(*c, owner.second) : nullptr;
        if (!ix)
            continue;
        for (const auto& [other, of] : read)
            if (of == owner && other == ix->row)
                row = other;
    }
    return out;
}

// A repair that took in rows of the index table, or rebuilt its indexes over rows that were not
// read before, must leave a file that opens: every row an index of the tables finds is read when
// the file opens. Rows that cannot be read, that give a table an index no table has, or that
// repeat the file class and number of the row standing for an index are dropped, the index
// objects they described with them (a table's own index gets a new row), and a table's own index
// that has no row at all is made again. The tables' indexes are built again after it.
int settleIndexRows(walkState& w)
{
    dmdatafile& f = w.m.file();
    dmtrans& t = w.m.t();
    // The rows as the repaired chains hold them: those the gathering met, and those of blocks the
    // walk took in.
    std::vector<dmblockaddr> rows;
    if (int e = rowsOf(*f.indexTable, t, rows))
        return e;
    std::set<uint64_t> dropped;
    std::vector<ownedRow> read;
    const uint8_t damaged = f.indexTable->dataDamaged;
    for (const dmblockaddr& row : rows) {
        const int saved = t.pendingError;
        const int e = DMreadRecord(t, *f.indexTableBuffer, row, false);
        t.pendingError = saved;
        const int32_t owner = e == 0 ? f.indexTableBuffer->getLong(2) : 0;
        const auto number = static_cast<int32_t>(f.indexTableBuffer->sequence);
        const bool fits = e == 0 && DMindexRowFitsTables(f, owner, number);
        if (e == 0 && fits)
            read.push_back({row, {owner, number}});
        if (e != DMerrDamaged && (e != 0 || fits))
            continue;
        if (!dropRow(w, *f.indexTable, row))
            return DMerrDamaged;
        dropped.insert(keyOf(row) << 16 | row.index);
    }
    const auto standing = standingRows(f, read);
    for (const auto& [row, owner] : read) {
        if (standing.at(owner) == row)
            continue;
        // Dropped as a row no read takes: its bytes kept, logged with its block and slot.
        if (!dropRow(w, *f.indexTable, row))
            return DMerrDamaged;
        dropped.insert(keyOf(row) << 16 | row.index);
    }
    f.indexTable->dataDamaged = damaged;
    f.indexTableBuffer->forgetRecord(&t);
    if (dropped.empty())
        return 0;
    // The tables' own indexes whose rows are kept take them (the open may have found none of
    // them), so that only those without a row are made again below.
    rows.clear();
    if (int e = rowsOf(*f.indexTable, t, rows))
        return e;
    if (!DMadoptInternalIndexRows(f, t, rows))
        return pendingOr(t, DMerrDamaged);
    // The table's indexes, built over the rows kept, no longer lead to the rows dropped.
    bool found = false;
    if (int e = DMslotIndexesWork(w.m, *f.indexTable, false, true, false, found))
        return e;
    for (DMslot* c = f.classes; c; c = c->next)
        for (DMindex* ix = c->indexes; ix;) {
            DMindex* next = ix->next;
            if (dropped.count(keyOf(ix->row) << 16 | ix->row.index)) {
                bool own = c == f.classTable || c == f.indexTable;
                if (own && !DMindexRowFitsTables(f, c->number, ix->number)) {
                    // Known only from the damaged row: the blocks it would lead to are another
                    // index's, so nothing is freed.
                    DMremoveIndexObject(*c, ix);
                } else if (own && !DMindexNewRow(t, *ix)) {
                    return pendingOr(t, DMerrDamaged);
                }
                if (!own) {
                    // Dropped as a drop of the index would: its blocks freed, the class's
                    // structure moved for other processes.
                    if (int e = DMindexClear(*ix, t))
                        return e;
                    c->structureChanged = 1;
                    c->descriptorChanged = 1;
                    DMremoveIndexObject(*c, ix);
                }
            }
            ix = next;
        }
    bool created = false;
    if (!DMensureInternalIndexes(f, t, created))
        return pendingOr(t, DMerrDamaged);
    return 0;
}

// The same for the file class table: the blocks the walk took into its chains may hold rows the
// gathering never read, and one whose bytes no longer make a row describes no file class anyone
// can open (every later check and open would stop at it). It is dropped; the table's indexes are
// built again after it. The tables' own rows read when the file opened and stay.
int settleClassRows(walkState& w)
{
    dmdatafile& f = w.m.file();
    dmtrans& t = w.m.t();
    std::vector<dmblockaddr> rows;
    if (int e = rowsOf(*f.classTable, t, rows))
        return e;
    const uint8_t damaged = f.classTable->dataDamaged;
    for (const dmblockaddr& row : rows) {
        if (row == f.classRow || row == f.indexRow)
            continue;
        const int saved = t.pendingError;
        const int e = DMreadRecord(t, *f.classTableBuffer, row, false);
        t.pendingError = saved;
        if (e == DMerrDamaged && !dropRow(w, *f.classTable, row))
            return DMerrDamaged;
    }
    f.classTable->dataDamaged = damaged;
    f.classTableBuffer->forgetRecord(&t);
    return 0;
}

}  // namespace

int DMstructureWork(DMmaintenance& m, bool log, bool repair, bool& problems)
{
    dmdatafile& f = m.file();
    dmtrans& t = m.t();
    walkState w{m, log, repair};
    if (int e = gather(w))
        return e;
    for (DMslot* table : {f.classTable, f.indexTable})
        if (int e = noteWholeChains(w, w.slots[table->number]))
            return e;
    if (repair) {
        f.generalFree = dmblockaddr{};
        for (int s = 1; s <= f.segmentCount; ++s)
            f.seg[s].freeHead = dmblockaddr{};
        f.headerChanged = true;
        DMtouchHeader(f, t);
    }
    for (int s = f.segmentCount; s >= 1; --s)
        if (int e = walkSegment(w, s))
            return e;
    if (repair)
        DMreportProblem(m, false, true, DMproblem(DMproblemFreeSpace, true));
    else if (int e = checkFreeSpace(w))
        return e;
    if (repair)
        for (auto& [number, s] : w.slots)
            takeChains(s);
    for (auto& [number, s] : w.slots)
        if (int e = settleSlot(w, s))
            return e;
    for (auto& [number, x] : w.indexes) {
        if (!x.ix || x.ix->blockCount + x.ix->blockPending == static_cast<int32_t>(x.blocks))
            continue;
        x.ix->blockCount = static_cast<int32_t>(x.blocks);
        x.ix->blockPending = 0;
        DMindexSetChanged(*x.ix, t, false);
    }
    if (repair && !t.pendingError) {
        f.damaged = 0;
        f.headerChanged = true;
        DMtouchHeader(f, t);
    }
    if (repair) {
        if (int e = settleClassRows(w))
            return e;
        if (int e = settleIndexRows(w))
            return e;
        std::vector<dmblockaddr> rows;
        if (int e = rowsOf(*f.indexTable, t, rows))
            return e;
        if (!DMadoptInternalIndexRows(f, t, rows))
            return pendingOr(t, DMerrDamaged);
    } else {
        for (const dmblockaddr& row : w.damagedRows)
            DMreportProblem(m, log, false,
                            DMproblem(DMproblemShortRecord, true, f.indexTable->number, 0, row, row.index, 0));
        for (const dmblockaddr& row : w.damagedClassRows)
            DMreportProblem(m, log, false,
                            DMproblem(DMproblemShortRecord, true, f.classTable->number, 0, row, row.index, 0));
        w.problems = w.problems || !w.damagedRows.empty() || !w.damagedClassRows.empty();
    }
    for (DMslot* table : {f.classTable, f.indexTable}) {
        bool found = false;
        if (int e = DMslotIndexesWork(m, *table, log, repair, false, found))
            return e;
        w.problems = w.problems || found;
    }
    problems = w.problems;
    return t.pendingError;
}

int DMcheckFileHeader(dmdatafile& f)
{
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    DMforgetProblems(f);
    DMlogProblem(f, DMproblem(DMproblemStart));
    walkState w{m, true, false};
    int e = gather(w);
    bool found = false;
    auto note = [&](DMproblem p) {
        DMlogProblem(f, p);
        found = true;
    };
    if (!e && f.damaged)
        note(DMproblem(DMproblemFreeSpace, false, 0, 0, {}, 1));
    for (const dmblockaddr& row : w.damagedClassRows)
        if (!e)
            note(DMproblem(DMproblemShortRecord, false, f.classTable->number, 0, row, row.index, 0));
    for (auto& [number, s] : w.slots)
        if (!e && (s.c->dataDamaged || s.c->secondDamage))
            note(DMproblem(DMproblemSlotChains, false, number));
    for (auto& [number, x] : w.indexes)
        if (!e && x.ix && (x.ix->disabled || x.ix->damaged))
            note(DMproblem(x.ix->disabled ? DMproblemIndexFlagged : DMproblemIndexDamaged, false,
                           x.ix->fileClass.number, number));
    if (e == DMerrInterrupted)
        DMlogProblem(f, DMproblem(DMproblemInterrupted));
    DMlogProblem(f, DMproblem(DMproblemEnd));
    // Nothing was changed: the transaction ends without writing.
    m.finish(27);
    return e ? e : (found ? 1 : 0);
}
