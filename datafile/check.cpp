// The check and repair of a data file: the problem log, the records and indexes of file classes,
// and the entry points. The structure check is in checkstructure.cpp. See check.h.
#include "datafile/check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/checkwork.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/slotmaint.h"
#include "rows/packedrow.h"

namespace {

constexpr int maxSlots = 510;
constexpr int problemLimit = 20;
constexpr uint8_t firstBit = 0x40;
constexpr uint8_t lastBit = 0x80;

struct logEntry {
    const dmdatafile* file;
    DMproblem problem;
};

std::vector<logEntry>& theLog()
{
    static std::vector<logEntry> log;
    return log;
}

int pendingOr(dmtrans& t, int fallback) { return DMpendingOr(t, fallback); }

}  // namespace

uint32_t DMfileBlocks(const dmdatafile& f)
{
    uint32_t n = 1;
    for (int s = 1; s <= f.segmentCount; ++s)
        n += f.seg[s].size;
    return n;
}

unsigned char* DMclassRecordBlock(DMmaintenance& m, const DMslot& c, const dmblockaddr& a)
{
    dmdatafile& f = m.file();
    dmtrans& t = m.t();
    unsigned char* p = nullptr;
    int saved = t.pendingError;
    bool readable = DMvalidBlock(f, a.segment, a.block) && DMgetBlock(f.engine, t, f, a.segment, a.block, p, false);
    t.pendingError = saved;
    // Both kind bytes, as every read of records asks: a block the reads refuse is no block of the
    // class, whatever its slot table holds.
    if (!readable || p[510] != 0x81 || p[511] != 0x81 || static_cast<int32_t>(BYTEgetLongBE(p)) != c.number)
        return nullptr;
    return p;
}

// ---- the problem log ----

bool DMisSeriousProblem(int code)
{
    switch (code) {
    case DMproblemFreeSpace:
    case DMproblemSlotChains:
    case DMproblemSlotTable:
    case DMproblemShortRecord:
    case DMproblemPieces:
    case DMproblemIndexFlagged:
    case DMproblemIndexDamaged:
    case DMproblemIndexEntry:
    case DMproblemDuplicate:
    case DMproblemBlockKind:
    case DMproblemStrayBlock:
    case DMproblemSequence: return true;
    default: return false;
    }
}

void DMlogProblem(dmdatafile& f, DMproblem problem)
{
    problem.serious = DMisSeriousProblem(problem.code);
    theLog().push_back(logEntry{&f, problem});
    if (const auto& tell = DMserviceTable().checkLogProblem)
        tell(&f, problem);
}

std::vector<DMproblem> DMproblemsOf(const dmdatafile& f)
{
    std::vector<DMproblem> out;
    for (const logEntry& e : theLog())
        if (e.file == &f)
            out.push_back(e.problem);
    return out;
}

void DMforgetProblems(const dmdatafile& f)
{
    auto& log = theLog();
    log.erase(std::remove_if(log.begin(), log.end(), [&](const logEntry& e) { return e.file == &f; }), log.end());
}

bool DMhasNoSeriousProblems(const dmdatafile& f)
{
    for (const logEntry& e : theLog())
        if (e.file == &f && e.problem.serious && !e.problem.repaired)
            return false;
    return true;
}

void DMreportProblem(DMmaintenance& m, bool log, bool repair, DMproblem p)
{
    if (log) {
        p.repaired = repair && p.repaired;
        DMlogProblem(m.file(), p);
        return;
    }
    if (!repair)
        return;
    for (logEntry& e : theLog())
        if (e.file == &m.file() && e.problem.code == p.code && e.problem.slot == p.slot &&
            (!p.block.isSet() || e.problem.block == p.block))
            e.problem.repaired = true;
}

// ---- record blocks ----

int DMrecordBlockView::count() const { return BYTEgetShortBE(p + 12) & 0x7FF; }

int DMrecordBlockView::chainClass() const { return BYTEgetShortBE(p + 12) >> 11; }

int DMrecordBlockView::offset(int i) const { return i == 0 ? 510 : BYTEgetShortBE(p + 12 + 2 * i); }

int DMrecordBlockView::validSlots() const
{
    int n = std::min(count(), maxSlots);
    int previous = 510;
    for (int i = 1; i <= n; ++i) {
        int o = offset(i);
        if (o > previous || o < 14 + 2 * i)
            return i - 1;
        previous = o;
    }
    return n;
}

int DMrecordBlockView::chainOf() const
{
    int n = count();
    if (n == 0 || n > maxSlots || validSlots() < n)
        return -1;
    int freeBytes = offset(n) - (14 + 2 * n);
    if (freeBytes < 0)
        return -1;
    return (n == maxSlots ? 0 : freeBytes / 32) + (chainClass() >= 16 ? 16 : 0);
}

void DMrecordBlockView::truncate(int n)
{
    int chain = chainClass();
    BYTEputShortBE(static_cast<uint16_t>(chain << 11 | n), p + 12);
}

namespace {

// A piece of a record chain after the first must lie in a record block of the same file class,
// in a slot of its table, and not be a first piece.
bool pieceAt(DMmaintenance& m, DMslot& c, const dmblockaddr& a, uint8_t kind, bool& last, dmblockaddr& next)
{
    unsigned char* p = DMclassRecordBlock(m, c, a);
    if (!p)
        return false;
    DMrecordBlockView v{p};
    int n = v.validSlots();
    if (a.index < 1 || a.index > n || v.count() != n)
        return false;
    int size = v.size(a.index);
    uint8_t flag = p[v.offset(a.index)];
    if (size < 5 || (flag & firstBit) || (flag & 63) != kind)
        return false;
    last = flag & lastBit;
    if (!last)
        next = DMdecodeAddress(m.file().mode1, p + v.offset(a.index) + 1);
    return true;
}

// 0 when the chain of pieces of the first piece in slot i holds together, else the problem code.
int followPieces(DMmaintenance& m, DMslot& c, unsigned char* p, int i)
{
    DMrecordBlockView v{p};
    uint8_t flag = p[v.offset(i)];
    if (v.size(i) < 5)
        return DMproblemShortRecord;
    if (flag & lastBit)
        return 0;
    dmblockaddr a = DMdecodeAddress(m.file().mode1, p + v.offset(i) + 1);
    uint32_t limit = DMfileBlocks(m.file());
    for (uint32_t n = 0; n < limit; ++n) {
        bool last = false;
        dmblockaddr next;
        if (!pieceAt(m, c, a, flag & 63, last, next))
            return DMproblemPieces;
        if (last)
            return 0;
        a = next;
    }
    return DMproblemPieces;
}

// The sequence number of the record at the address (0 when it cannot be read); damaged tells
// that its pieces do not make a row, so that no read of the record would succeed.
uint32_t sequenceOf(DMmaintenance& m, DMslot& c, dmbuffer* reader, const dmblockaddr& a, bool& damaged)
{
    damaged = false;
    if (!reader)
        return 0;
    dmblockaddr at = a;
    handle h;
    int saved = m.t().pendingError;
    int e = DMrecordOp(c, DMopRead, m.t(), nullptr, 0, at, DMkindRecord, true, &h);
    m.t().pendingError = saved;
    if (e)
        return 0;
    if (!PRrowIsWhole(h.data(), h.length())) {
        damaged = true;
        return 0;
    }
    reader->takeRecord(at, h.data(), h.length());
    return static_cast<uint32_t>(reader->getHidden(-1));
}

// The slots of a block: live records counted, records whose pieces cannot be followed or whose
// bytes do not read reported (and flagged dropped by a repair).
void checkSlots(DMmaintenance& m, DMslot& c, dmbuffer* reader, const dmblockaddr& block, unsigned char* p,
                bool log, bool repair, bool& problem, DMrecordTally& tally)
{
    DMrecordBlockView v{p};
    for (int i = v.validSlots(); i >= 1; --i) {
        int size = v.size(i);
        if (size == 0)
            continue;
        uint8_t flag = p[v.offset(i)];
        if ((flag & 63) > 1)
            continue;  // not a piece of a record or value (a record a repair dropped)
        tally.bytes += static_cast<uint32_t>((flag & lastBit) ? size - 1 : std::max(size - 5, 0));
        if ((flag & 0x7F) != firstBit)
            continue;
        dmblockaddr at{block.segment, static_cast<uint16_t>(i), block.block};
        int code = followPieces(m, c, p, i);
        bool damaged = false;
        const uint32_t sequence = code ? 0 : sequenceOf(m, c, reader, at, damaged);
        if (damaged)
            code = DMproblemShortRecord;  // whole in its pieces, but no read of it succeeds
        if (code) {
            problem = true;
            DMproblem bad(code, true, c.number, 0, at, i, 0);
            DMreportProblem(m, log, repair, bad);
            if (repair) {
                p[v.offset(i)] = DMdroppedFlag;
                DMsetBlockDirty(p);
            }
            continue;
        }
        tally.records++;
        tally.highestSequence = std::max(tally.highestSequence, sequence);
        if (sequence && !tally.sequences.insert(sequence).second && !tally.sharedSequence)
            tally.sharedSequence = sequence;
    }
}

dmbuffer* readerOf(DMslot& c, dmtrans& t)
{
    int saved = t.pendingError;
    dmbuffer* b = DMmakeClassBuffer(c, t);
    t.pendingError = saved;
    return b;
}

}  // namespace

int DMrecordBlockWork(DMmaintenance& m, DMslot& c, const dmblockaddr& block, const dmblockaddr* expectedPrev,
                      dmbuffer* reader, bool log, bool repair, bool& problem, dmblockaddr& next, DMrecordTally& tally)
{
    dmdatafile& f = m.file();
    dmtrans& t = m.t();
    next = dmblockaddr{};
    unsigned char* p = DMclassRecordBlock(m, c, block);
    if (!p || (expectedPrev && !(DMdecodeAddress(f.mode1, p + 8).blockOnly() == *expectedPrev))) {
        problem = true;
        DMreportProblem(m, log, false, DMproblem(DMproblemStrayBlock, false, c.number, 0, block));
        return 0;
    }
    DMpinnedBlock pin(p);
    next = DMdecodeAddress(f.mode1, p + 4).blockOnly();
    DMrecordBlockView v{p};
    int valid = v.validSlots();
    if (valid < v.count()) {
        // A slot table that does not hold together keeps the slots that do.
        problem = true;
        DMreportProblem(m, log, repair, DMproblem(DMproblemSlotTable, true, c.number, 0, block, v.count() - valid));
        if (repair) {
            v.truncate(valid);
            DMsetBlockDirty(p);
        }
    }
    std::unique_ptr<dmbuffer> own(reader ? nullptr : readerOf(c, t));
    checkSlots(m, c, reader ? reader : own.get(), block, p, log, repair, problem, tally);
    return 0;
}

int DMslotRecordsWork(DMmaintenance& m, DMslot& c, bool log, bool repair, bool& problems, bool& sequenceTooLow)
{
    dmtrans& t = m.t();
    problems = sequenceTooLow = false;
    DMrecordTally tally;
    uint32_t limit = DMfileBlocks(m.file()), steps = 0;
    std::unique_ptr<dmbuffer> reader(readerOf(c, t));
    for (int chain = 0; chain < DMchainCount; ++chain) {
        dmblockaddr a = c.chains[chain].blockOnly(), prev;
        for (uint32_t n = 0; a.isSet() && n < limit; ++n) {
            if (int e = DMmaintenanceStep(steps, !repair))
                return e;
            dmblockaddr next;
            if (int e = DMrecordBlockWork(m, c, a, &prev, reader.get(), log, repair, problems, next, tally))
                return e;
            prev = a;
            a = next;
        }
    }
    bool countsKept = c.kept[24];
    // Two records that share a sequence number cannot both stand in the file class's indexes
    // (every key ends with it): like a number below the records', it is mended by renumbering.
    if (!countsKept && (tally.highestSequence > c.lastSequence || tally.sharedSequence)) {
        sequenceTooLow = true;
        if (log) {
            DMlogProblem(m.file(),
                         DMproblem(DMproblemSequence, false, c.number, 0, {}, static_cast<int32_t>(c.lastSequence),
                                   static_cast<int32_t>(tally.highestSequence)));
            problems = true;
        }
    }
    if ((problems && !repair) || countsKept)
        return t.pendingError;
    if (tally.records != c.recordCount || tally.bytes != c.dataBytes || sequenceTooLow) {
        if (tally.records != c.recordCount)
            DMreportProblem(m, log, false,
                            DMproblem(DMproblemSlotCounts, false, c.number, 0, {}, static_cast<int32_t>(c.recordCount),
                                      static_cast<int32_t>(tally.records)));
        c.recordCount = tally.records;
        c.dataBytes = tally.bytes;
        c.lastSequence = std::max(c.lastSequence, tally.highestSequence);
        c.descriptorChanged = 1;
        if (!DMwriteClass(c, t))
            return pendingOr(t, DMerrSlotTableKey);
        DMreportProblem(m, false, repair, DMproblem(DMproblemSequence, true, c.number));
    }
    return t.pendingError;
}

// ---- indexes ----

namespace {

// Each record of chains 0 to 15 once: a key of a unique index found twice is a problem.
int checkUnique(DMmaintenance& m, DMslot& c, bool log, bool& problems, int& found)
{
    dmtrans& t = m.t();
    std::vector<DMindex*> unique;
    for (DMindex* ix = c.indexes; ix; ix = ix->next)
        if (ix->checksUniqueness() && ix->usable())
            unique.push_back(ix);
    if (unique.empty())
        return 0;
    std::unique_ptr<dmbuffer> reader(readerOf(c, t));
    if (!reader)
        return pendingOr(t, DMerrClassGone);
    std::vector<std::set<std::string>> seen(unique.size());
    std::vector<unsigned char> key(DMindexMaxKey + 1);
    constexpr int full = -1;
    int e = DMforEachRecord(c, t, [&](const dmblockaddr& a) {
        dmblockaddr at = a;
        if (DMrecordOp(DMopRead, t, *reader, at, DMkindRecord, 0, true, nullptr) != 0)
            return 0;
        for (size_t k = 0; k < unique.size(); ++k) {
            DMindex& ix = *unique[k];
            ix.key.makeKey(reader.get(), key.data());
            std::string value(reinterpret_cast<const char*>(key.data()),
                              static_cast<size_t>(ix.key.prefixLength(ix.valueParts())));
            if (seen[k].insert(value).second)
                continue;
            problems = true;
            DMreportProblem(m, log, false, DMproblem(DMproblemDuplicate, false, c.number, ix.number, a));
            if (++found >= problemLimit)
                return full;
        }
        return 0;
    });
    return e == full ? 0 : e;
}

// Whether an index entry names a live record of the file class.
bool entryPointsHome(DMmaintenance& m, DMslot& c, const dmblockaddr& a)
{
    unsigned char* p = DMclassRecordBlock(m, c, a);
    if (!p)
        return false;
    DMrecordBlockView v{p};
    int n = v.count();
    if (n > maxSlots || v.validSlots() < n || a.index < 1 || a.index > n || v.size(a.index) < 5)
        return false;
    return (p[v.offset(a.index)] & 0x7F) == firstBit;
}

// A record's address as one number, for sorting and comparing sets of them.
uint64_t addressKey(const dmblockaddr& a)
{
    return (uint64_t{a.segment} << 48) | (uint64_t{a.block} << 16) | a.index;
}

dmblockaddr keyAddress(uint64_t k)
{
    return dmblockaddr{static_cast<uint16_t>(k >> 48), static_cast<uint16_t>(k & 0xFFFF),
                       static_cast<uint32_t>((k >> 16) & 0xFFFFFFFF)};
}

// What a walk of one index found: its entries, the records they lead to (sorted), and whether it
// reached the end with every entry leading to a record.
struct DMindexWalk {
    uint64_t entries = 0;
    std::vector<uint64_t> reached;
    bool whole = false;
};

// Walks the entries of one index, logging the entries that lead nowhere and a walk that fails.
DMindexWalk walkEntries(DMmaintenance& m, DMslot& c, DMindex& ix, bool log, bool& problems, int& found)
{
    dmtrans& t = m.t();
    DMindexWalk w;
    bool strays = false;
    DMindexHit hit;
    int saved = t.pendingError;
    int r = DMindexFirst(ix, t, false, hit);
    uint64_t limit = DMentryLimit(m.file());
    for (uint64_t n = 0; r == 0 && n < limit; ++n) {
        ++w.entries;
        if (entryPointsHome(m, c, hit.address)) {
            w.reached.push_back(addressKey(hit.address));
        } else {
            strays = problems = true;
            DMreportProblem(
                m, log, false,
                DMproblem(DMproblemIndexEntry, false, c.number, ix.number, hit.address, static_cast<int32_t>(n + 1)));
            if (++found >= problemLimit)
                break;
        }
        r = DMindexStep(ix, t, true, hit);
    }
    t.pendingError = saved;
    if (r != 0 && r != DMerrNoRecord) {
        problems = true;
        DMreportProblem(m, log, false, DMproblem(DMproblemIndexEntry, false, c.number, ix.number, {}, 0, r));
    }
    w.whole = r == DMerrNoRecord && !strays;
    std::sort(w.reached.begin(), w.reached.end());
    return w;
}

// The live records of the file class's record chains, sorted: every maintained index has one
// entry for each of them.
int liveRecords(DMmaintenance& m, DMslot& c, std::vector<uint64_t>& out)
{
    dmtrans& t = m.t();
    const int saved = t.pendingError;
    int e = DMforEachRecord(c, t, [&](const dmblockaddr& a) {
        out.push_back(addressKey(a));
        return 0;
    });
    t.pendingError = saved;
    std::sort(out.begin(), out.end());
    return e;
}

// Whether the record's key for the index is that of an entry the index holds: the record shares
// every part of it, its sequence number too, with another record, and the index can hold only one
// of them. A shared number is the records check's to find and the repair's to renumber.
bool keyHeldByAnother(DMmaintenance& m, DMslot& c, DMindex& ix, std::unique_ptr<dmbuffer>& reader,
                      const dmblockaddr& a)
{
    dmtrans& t = m.t();
    if (!reader)
        reader.reset(readerOf(c, t));
    if (!reader || !ix.usable())
        return false;
    const int saved = t.pendingError;
    dmblockaddr at = a;
    bool held = false;
    if (DMrecordOp(DMopRead, t, *reader, at, DMkindRecord, 0, true, nullptr) == 0) {
        unsigned char key[DMindexMaxKey + 1] = {};
        ix.key.makeKey(reader.get(), key);
        DMindexHit hit;
        held = DMindexSeek(ix, t, key, ix.key.count, false, hit) == 0 && std::memcmp(hit.key, key, ix.keyLength) == 0;
    }
    t.pendingError = saved;
    return held;
}

// An index whose entries all lead to records can still lack the entries of some: a search through
// it would not find those records. The first record without an entry is logged, with the
// index's entry count and the class's record count.
void compareWithRecords(DMmaintenance& m, DMslot& c, DMindex& ix, const DMindexWalk& w,
                        const std::vector<uint64_t>& records, bool log, bool& problems, int& found)
{
    std::unique_ptr<dmbuffer> reader;
    for (uint64_t k : records) {
        if (std::binary_search(w.reached.begin(), w.reached.end(), k) || keyHeldByAnother(m, c, ix, reader, keyAddress(k)))
            continue;
        problems = true;
        DMreportProblem(m, log, false,
                        DMproblem(DMproblemIndexEntry, false, c.number, ix.number, keyAddress(k),
                                  static_cast<int32_t>(std::min<uint64_t>(w.entries, INT32_MAX)),
                                  static_cast<int32_t>(records.size())));
        ++found;
        return;
    }
}

}  // namespace

int DMslotIndexesWork(DMmaintenance& m, DMslot& c, bool log, bool repair, bool renumber, bool& problems)
{
    problems = false;
    if (repair) {
        std::vector<DMindex*> all;
        for (DMindex* ix = c.indexes; ix; ix = ix->next)
            all.push_back(ix);
        return DMrebuildSlotIndexes(m, c, all, renumber, true);
    }
    for (DMindex* ix = c.indexes; ix; ix = ix->next)
        if (ix->disabled) {
            problems = true;
            DMreportProblem(m, log, false, DMproblem(DMproblemIndexFlagged, false, c.number, ix->number));
        } else if (DMinternalIndexMisshapen(*ix)) {
            // Its tree may still be whole, but the next change of a table row would be keyed
            // wrongly: the repair builds it again with its own key.
            problems = true;
            DMreportProblem(m, log, false, DMproblem(DMproblemIndexDamaged, false, c.number, ix->number));
        }
    int found = 0;
    if (int e = checkUnique(m, c, log, problems, found))
        return e;
    if (found >= problemLimit)
        return 0;
    // A broken walk of one index says nothing of the others: each is walked, so that a repair
    // rebuilds every index that needs it.
    found = 0;
    std::vector<uint64_t> records;
    bool recordsRead = false, recordsOk = false;
    for (DMindex* ix = c.indexes; ix && found < problemLimit; ix = ix->next) {
        if (ix->disabled)
            continue;
        DMindexWalk w = walkEntries(m, c, *ix, log, problems, found);
        if (!w.whole)
            continue;  // logged already, and the repair builds it again whole
        // Records that cannot be walked are the record check's to report; then there is nothing
        // to compare with.
        if (!recordsRead)
            recordsOk = liveRecords(m, c, records) == 0, recordsRead = true;
        if (recordsOk)
            compareWithRecords(m, c, *ix, w, records, log, problems, found);
    }
    return 0;
}

// ---- entry points ----

namespace {

DMslot* slotOf(DMmaintenance& m, int32_t number) { return m.slot(number); }

// The working message names the file class being checked, n of count.
void showProgress(const DMslot& c, int n, int count)
{
    const auto& update = DMserviceTable().workingUpdate;
    if (!update)
        return;
    str255 text = c.name;
    std::string of = " (" + std::to_string(n) + "/" + std::to_string(count) + ")";
    text.concat(of.data(), static_cast<int>(of.size()), STRtagInternal);
    update(text);
}

int checkAllWork(DMmaintenance& m, const std::vector<int32_t>& slots, bool structure, bool records, bool indexes,
                 bool repair, bool& problems)
{
    bool found = false;
    if (structure) {
        if (int e = DMstructureWork(m, true, repair, found))
            return e;
        problems = problems || found;
    }
    int n = 0;
    for (int32_t number : slots) {
        DMslot* c = slotOf(m, number);
        if (!c)
            return pendingOr(m.t(), DMerrNoSlot);
        showProgress(*c, ++n, static_cast<int>(slots.size()));
        bool tooLow = false;
        if (records) {
            if (int e = DMslotRecordsWork(m, *c, true, repair, found, tooLow))
                return e;
            problems = problems || found;
        }
        if (indexes || tooLow) {
            if (int e = DMslotIndexesWork(m, *c, true, repair, repair && tooLow, found))
                return e;
            problems = problems || found;
        }
    }
    return 0;
}

}  // namespace

int DMcheckAll(dmdatafile& f, const std::vector<int32_t>& slots, bool structure, bool records, bool indexes,
               bool repair)
{
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    DMforgetProblems(f);
    DMlogProblem(f, DMproblem(DMproblemStart));
    bool problems = false;
    int e = checkAllWork(m, slots, structure, records, indexes, repair, problems);
    e = m.finish(e);
    if (e == DMerrInterrupted)
        DMlogProblem(f, DMproblem(DMproblemInterrupted));
    DMlogProblem(f, DMproblem(DMproblemEnd));
    if (e)
        return e;
    return problems && !repair ? 1 : 0;
}

int DMcheckStructure(dmdatafile& f, bool log, bool repair, bool& problems)
{
    problems = false;
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    return m.finish(DMstructureWork(m, log, repair, problems));
}

int DMrebuildStructure(dmdatafile& f, uint32_t& freeBlocks)
{
    bool problems = false;
    int e = DMcheckStructure(f, false, true, problems);
    freeBlocks = f.freeCount;
    return e;
}

int DMcheckSlotRecords(dmdatafile& f, int32_t slot, bool log, bool repair, bool& problems, bool& sequenceTooLow)
{
    problems = sequenceTooLow = false;
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    DMslot* c = m.slot(slot);
    return m.finish(c ? DMslotRecordsWork(m, *c, log, repair, problems, sequenceTooLow)
                      : pendingOr(m.t(), DMerrNoSlot));
}

int DMcheckSlotIndexes(dmdatafile& f, int32_t slot, bool log, bool repair, bool renumber, bool& problems)
{
    problems = false;
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    DMslot* c = m.slot(slot);
    return m.finish(c ? DMslotIndexesWork(m, *c, log, repair, renumber, problems) : pendingOr(m.t(), DMerrNoSlot));
}

namespace {

bool anyOf(const std::vector<DMproblem>& log, std::initializer_list<int> codes)
{
    for (const DMproblem& p : log)
        for (int c : codes)
            if (p.code == c)
                return true;
    return false;
}

// The indexes that the log's index problems of a file class name.
// A check that logged as many entries or keys of a class as it logs stopped there, leaving the
// class's later indexes unwalked: then every index of the class is rebuilt.
std::vector<DMindex*> indexesToRebuild(DMslot& c, const std::vector<DMproblem>& log)
{
    std::set<int32_t> numbers;
    int entries = 0, keys = 0;
    for (const DMproblem& p : log)
        if (p.slot == c.number && p.code >= DMproblemIndexFlagged && p.code <= DMproblemDuplicate && p.index) {
            numbers.insert(p.index);
            entries += p.code == DMproblemIndexEntry && p.block.isSet();
            keys += p.code == DMproblemDuplicate;
        }
    const bool stopped = entries >= problemLimit || keys >= problemLimit;
    std::vector<DMindex*> out;
    for (DMindex* ix = c.indexes; ix; ix = ix->next)
        if (stopped || numbers.count(ix->number))
            out.push_back(ix);
    return out;
}

// The indexes of each file class open in the file (not the tables), as the check saw them: the
// tables' own indexes may have been too damaged to find every row, so that it missed some.
std::map<int32_t, std::set<int32_t>> indexesSeen(DMmaintenance& m)
{
    std::map<int32_t, std::set<int32_t>> out;
    dmdatafile& f = m.file();
    // The class table's own indexes are among them: its name index is found through the index
    // table too, and comes back only once that table's indexes are whole.
    for (DMslot* c = f.classes; c; c = c->next)
        if (c != f.indexTable) {
            std::set<int32_t>& numbers = out[c->number];
            for (DMindex* ix = c->indexes; ix; ix = ix->next)
                numbers.insert(ix->number);
        }
    return out;
}

// Once the repair made the tables' indexes whole, the classes' indexes are found again; those
// that now appear were never checked (their blocks may even have gone as blocks of no index),
// and are built again from the records.
int rebuildFoundIndexes(DMmaintenance& m, const std::map<int32_t, std::set<int32_t>>& seen)
{
    for (const auto& [number, known] : seen) {
        const int saved = m.t().pendingError;
        DMslot* c = slotOf(m, number);
        // Only the indexes not known yet are read: those known may hold changes the repair has not
        // written to their rows.
        if (c && !DMloadNewIndexes(*c, m.t()))
            c = nullptr;
        m.t().pendingError = saved;
        if (!c)
            continue;
        std::vector<DMindex*> found;
        for (DMindex* ix = c->indexes; ix; ix = ix->next)
            if (!known.count(ix->number))
                found.push_back(ix);
        if (!found.empty())
            if (int e = DMrebuildSlotIndexes(m, *c, found, false, true))
                return e;
    }
    return 0;
}

// The owners of record blocks the check found of no file class that are file classes once the
// structure's repair made the tables whole: their records were never checked.
std::set<int32_t> ownersFound(DMmaintenance& m, const std::vector<DMproblem>& log)
{
    std::set<int32_t> out;
    dmdatafile& f = m.file();
    for (const DMproblem& p : log) {
        if (p.code != DMproblemBlockKind || p.slot <= 0 || out.count(p.slot))
            continue;
        const int saved = m.t().pendingError;
        DMslot* c = slotOf(m, p.slot);
        m.t().pendingError = saved;
        if (c && c != f.classTable && c != f.indexTable)
            out.insert(p.slot);
    }
    return out;
}

// The file classes whose rows the file class table's chains hold (not the tables).
int classesOfTable(DMmaintenance& m, std::set<int32_t>& out)
{
    dmdatafile& f = m.file();
    dmtrans& t = m.t();
    std::vector<dmblockaddr> rows;
    if (int e = DMforEachRecord(*f.classTable, t, [&](const dmblockaddr& a) {
            rows.push_back(a);
            return 0;
        }))
        return e;
    for (const dmblockaddr& row : rows) {
        const int saved = t.pendingError;
        DMslot* c = DMclassByAddress(f, t, row);
        t.pendingError = saved;
        if (c && c != f.classTable && c != f.indexTable)
            out.insert(c->number);
    }
    return 0;
}

// The file classes the table's rows lead to as far as they read (a check does not fail on them).
std::set<int32_t> classesReadable(DMmaintenance& m)
{
    std::set<int32_t> out;
    const int saved = m.t().pendingError;
    classesOfTable(m, out);
    m.t().pendingError = saved;
    return out;
}

int repairWork(DMmaintenance& m, const std::vector<DMproblem>& log)
{
    bool found = false, tooLow = false;
    // A row of the index table that does not read goes with the structure's repair.
    const int32_t indexTable = m.file().indexTable ? m.file().indexTable->number : 0;
    bool rowDamaged = false;
    for (const DMproblem& p : log)
        rowDamaged = rowDamaged || (p.code == DMproblemShortRecord && p.slot == indexTable);
    const std::map<int32_t, std::set<int32_t>> seen = indexesSeen(m);
    const std::set<int32_t> known = classesReadable(m);
    if (rowDamaged || anyOf(log, {DMproblemFreeSpace, DMproblemSlotChains, DMproblemBlockKind, DMproblemStrayBlock}))
        if (int e = DMstructureWork(m, false, true, found))
            return e;
    // The file class table's chains were broken, or one of its blocks had a slot table the walk
    // cut short: the walk knew only the classes whose rows it could reach, and the others kept
    // their chains as they were. Walked again over the table it mended, every class's chains are
    // settled.
    const int32_t classTable = m.file().classTable ? m.file().classTable->number : 0;
    bool tableChains = false;
    for (const DMproblem& p : log)
        tableChains = tableChains || (p.code == DMproblemSlotChains && p.slot == classTable);
    for (int32_t number : classesReadable(m))
        tableChains = tableChains || !known.count(number);
    std::set<int32_t> reached;  // the classes the mended table leads to, which the check may not have seen
    if (tableChains) {
        if (int e = DMstructureWork(m, false, true, found))
            return e;
        if (int e = classesOfTable(m, reached))
            return e;
    }
    for (const DMproblem& p : log)
        if (p.code == DMproblemSequence) {
            DMslot* c = slotOf(m, p.slot);
            if (!c)
                return pendingOr(m.t(), DMerrNoSlot);
            if (int e = DMslotRecordsWork(m, *c, false, true, found, tooLow))
                return e;
            if (int e = DMslotIndexesWork(m, *c, false, true, true, found))
                return e;
        }
    // Records dropped from a block (a slot table cut short, pieces that do not hold together) are
    // still named by the class's indexes: every index of the class is built again. So are those
    // of a class whose blocks the check could not place.
    std::set<int32_t> dropped = ownersFound(m, log);
    dropped.insert(reached.begin(), reached.end());
    // A class whose chains were broken had only part of its records checked: once the structure's
    // repair chained its blocks again, they are counted (and their numbers checked) again.
    for (const DMproblem& p : log)
        if ((p.code == DMproblemSlotChains || p.code == DMproblemStrayBlock) && p.slot != indexTable &&
            (!m.file().classTable || p.slot != m.file().classTable->number))
            dropped.insert(p.slot);
    for (const DMproblem& p : log)
        if (p.code >= DMproblemSlotTable && p.code <= 8 && p.block.isSet()) {
            DMslot* c = slotOf(m, p.slot);
            if (!c)
                return pendingOr(m.t(), DMerrNoSlot);
            DMrecordTally tally;
            dmblockaddr next;
            if (int e =
                    DMrecordBlockWork(m, *c, p.block.blockOnly(), nullptr, nullptr, false, true, found, next, tally))
                return e;
            if (c != m.file().indexTable && c != m.file().classTable)
                dropped.insert(p.slot);  // the tables' rows go with the structure's repair
        }
    // The records the blocks keep are counted again (a slot table cut short may bring records
    // into the count whose sequence numbers the class has not given out); a number found too low
    // or shared is mended by renumbering as the indexes are built.
    for (int32_t number : dropped) {
        DMslot* c = slotOf(m, number);
        if (!c)
            return pendingOr(m.t(), DMerrNoSlot);
        if (int e = DMslotRecordsWork(m, *c, false, true, found, tooLow))
            return e;
        if (int e = DMslotIndexesWork(m, *c, false, true, tooLow, found))
            return e;
    }
    std::set<int32_t> done(dropped);
    for (const DMproblem& p : log)
        if (p.code >= DMproblemIndexFlagged && p.code <= DMproblemDuplicate && done.insert(p.slot).second) {
            DMslot* c = slotOf(m, p.slot);
            if (!c)
                return pendingOr(m.t(), DMerrNoSlot);
            if (int e = DMrebuildSlotIndexes(m, *c, indexesToRebuild(*c, log), false, true))
                return e;
        }
    return rebuildFoundIndexes(m, seen);
}

}  // namespace

int DMrepairProblems(dmdatafile& f)
{
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    return m.finish(repairWork(m, DMproblemsOf(f)));
}

int DMcheckRecordBlock(dmdatafile& f, int32_t slot, const dmblockaddr& block, bool log, bool repair, bool& problem)
{
    problem = false;
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    DMslot* c = m.slot(slot);
    if (!c)
        return m.finish(pendingOr(m.t(), DMerrNoSlot));
    DMrecordTally tally;
    dmblockaddr next;
    return m.finish(DMrecordBlockWork(m, *c, block.blockOnly(), nullptr, nullptr, log, repair, problem, next, tally));
}
