// The multi-file query's collected rows, their sorting, and opening a query: see joinquery.h.
#include "datafile/joinquery.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "core/byteorder.h"
#include "core/ticks.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/holders.h"
#include "datafile/index.h"
#include "datafile/joinshared.h"
#include "datafile/keptserve.h"
#include "datafile/records.h"
#include "datafile/search.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/recdef.h"
#include "values/packedcodes.h"

using namespace joinshared;

// ---- collecting and sorting ----

namespace {

// The room of kept bytes the thread's last query let go, for its next one: a large gathering's
// bytes are fresh memory each time otherwise, and taking it page by page from the system costs
// about what reading the records does.
thread_local std::vector<unsigned char> spareKept;

dmjoinfilestep* outermostFileStep(dmjoincursor& q)
{
    for (auto& s : q.steps)
        if (s->isFileStep)
            return static_cast<dmjoinfilestep*>(s.get());
    return nullptr;
}

}  // namespace

bool dmjoincursor::chooseOrderIndex(const std::vector<DMsortColumn>& sort)
{
    auto unfix = [&] {
        for (auto& s : steps)
            if (s->isFileStep) {
                auto* f = static_cast<dmjoinfilestep*>(s.get());
                f->fixedIndex = false;
                f->indexColumn = 0;
                f->descending = false;
            }
        return true;
    };
    if (sort.empty())
        return false;
    dmjoinfilestep* outermost = outermostFileStep(*this);
    if (!outermost || sort[0].column.getNumber() <= 0 || !outermost->owns(sort[0].column))
        return unfix();
    dmbuffer* b = DMgetFileClass(t, outermost->table);
    if (!b)
        return unfix();
    int state = 0;
    uint32_t records = 0;
    DMbindingState(t, outermost->table, state, records);
    int16_t searchIndex = 0;
    if (hasSearch && records <= DMJOINstreamRecords) {
        std::fill(outermost->nodeResults.begin(), outermost->nodeResults.end(), 0);
        searchIndex = searchIndexFor(*outermost);
    }
    dmindex* found = DMorderIndex(*b, outermost->table, sort);
    if (found && (!searchIndex || searchIndex == found->column)) {
        outermost->fixedIndex = true;
        outermost->indexColumn = found->column;
        outermost->descending = sort[0].descending != (found->descending != 0);
        return false;
    }
    return unfix();
}

bool dmjoincursor::walkGivesOrder(const std::vector<DMsortColumn>& sort)
{
    if (sort.size() != 1 || sort[0].descending || !sorter || sorter->key.count != 1)
        return false;
    dmjoinfilestep* outermost = outermostFileStep(*this);
    if (!outermost || outermost != firstStep || sort[0].column.getNumber() <= 0 || !outermost->owns(sort[0].column))
        return false;
    dmbuffer* b = DMgetFileClass(t, outermost->table);
    if (!b)
        return false;
    fftdesc type;
    if (!DMgetFieldRefName(t, sort[0].column, type, nullptr) || type.type == fftChar)
        return false;
    dmindex* found = DMorderIndex(*b, outermost->table, sort);
    if (!found || found->descending || found->damaged || !found->usable() || DMindexFirstPartShort(*found))
        return false;
    // The index's first part and the sort's key make the same images.
    const DMkeyPart& x = found->key.parts[0];
    const DMkeyPart& y = sorter->key.parts[0];
    if (x.kind != y.kind || x.length != y.length || x.start != y.start || x.noNull != y.noNull ||
        x.caseInsensitive != y.caseInsensitive || x.descending || y.descending)
        return false;
    int16_t searchIndex = 0;
    if (hasSearch) {
        std::fill(outermost->nodeResults.begin(), outermost->nodeResults.end(), 0);
        searchIndex = searchIndexFor(*outermost);
    }
    if (searchIndex && searchIndex != found->column)
        return false;
    outermost->fixedIndex = true;
    outermost->indexColumn = found->column;
    outermost->descending = false;
    return true;
}

namespace {

int64_t allocationSize(int64_t wanted)
{
    int64_t size = wanted;
    if (int64_t limit = DMsortMemoryLimit())
        size = std::min(size, limit);
    return std::max<int64_t>(size, 1000);
}

}  // namespace

int dmjoincursor::collect(const std::vector<DMsortColumn>& sort, int loadOption, bool brk, bool collectFirst)
{
    (void)loadOption;
    userBreak = brk;
    // 1. The row layout.
    rowWidth = 4;
    for (auto& s : steps)
        if (s->isFileStep) {
            static_cast<dmjoinfilestep*>(s.get())->rowOffset = rowWidth;
            rowWidth = static_cast<int16_t>(rowWidth + 4);
        }
    // Beside each record's place, the place of its bytes when the walk read them.
    settleLazy();  // their bytes go
    kept.clear();
    if (kept.capacity() == 0)
        kept.swap(spareKept);
    keptReserved = false;
    keeping = true;
    keptCount = DMchangeCount();
    for (auto& s : steps)
        if (s->isFileStep) {
            auto* f = static_cast<dmjoinfilestep*>(s.get());
            f->keptOffset = rowWidth;
            f->keptClass = nullptr;
            f->keptByFetch.clear();
            f->lastKept = {};
            f->gathered = {};
            f->entryBlock = {};
            rowWidth = static_cast<int16_t>(rowWidth + 4);
        }
    // 3. The sort state: the keys that name columns of the query's files or its computed columns
    // (each computed for the row before the row is kept).
    auto computes = [&](const FVALREF& column) {
        for (auto& s : steps)
            if (!s->isFileStep && s->owns(column))
                return true;
        return false;
    };
    std::vector<DMsortColumn> keys;
    for (const DMsortColumn& k : sort)
        if (k.column.getNumber() > 0 && (fileStepOfKind(*this, k.column.getKind()) || computes(k.column)))
            keys.push_back(k);
    int error = 0;
    sorter.reset(new (std::nothrow) dmsorter(t, keys, 0, 0, nullptr, error));
    if (!sorter)
        return ERRnoMemory;
    if (error) {
        sorter.reset();
        return error;
    }
    // 4. An index that gives the order: the query streams.
    if (!collectFirst && !chooseOrderIndex(sort)) {
        sorter.reset();
        return 1;
    }
    // Collected first through the index of the one key: they come in its order.
    walkOrdered = collectFirst && keys.size() == sort.size() && walkGivesOrder(sort);
    // 5. The row store.
    int64_t full = 0;
    DMTABLEsortBufferSize(rowWidth + (walkOrdered ? 0 : sorter->imageSize), static_cast<uint32_t>(maximumRows),
                          nullptr, full, false);
    fullSize = full;
    bool grows = full > DMJOINfirstStore;
    // Not zeroed: every row is written whole, every image before it is read, and the zero row
    // after the last is written when the gathering ends (a query of one row need not clear 100 KB).
    if (!DMallocSortBuffer(rowStore, grows ? DMJOINfirstStore : full, false)) {
        sorter.reset();
        return ERRnoMemory;
    }
    growthAllowed = grows && allocationSize(full) > rowStore.size();
    // 6, 7. Gathered.
    collected = true;
    int r = gatherRows();
    // A change while the rows were gathered (a calculation may write) leaves nothing kept.
    if (DMchangeCount() != keptCount) {
        keeping = false;
        settleLazy();  // the rows handed out while gathering, from the bytes that go
        kept.clear();
        for (auto& s : steps)
            if (s->isFileStep) {
                auto* f = static_cast<dmjoinfilestep*>(s.get());
                f->keptByFetch.clear();
                f->lastKept = {};
            }
    }
    // Bytes let go are given back (to the thread's spare room, up to its size). Room grown for the
    // bytes stays: copying the whole of them once more to drop room never written (which holds no
    // memory yet) would cost more than the room.
    if (kept.empty())
        giveBackKept();
    else if (kept.capacity() > DMJOINspareKept && kept.capacity() > 2 * kept.size() + DMJOINkeptJump)
        kept.shrink_to_fit();
    if (r == 0 || r == DMerrNoRecord) {
        // Rows collected only to be found first, without a key, stay in the order found.
        r = keys.empty() || walkOrdered ? 0 : DMJOINsortRows(*sorter, *this, userBreak);
        if (r == 0) {
            int64_t keep = int64_t(rowCount + 1) * rowWidth;
            // The rows alone remain; their images go with the cut.
            for (int32_t k = 0; k < rowCount; ++k)
                putRef(rowStore.data() + int64_t(k) * rowWidth, 0);
            if (!rowStore.setSize(static_cast<int32_t>(std::max<int64_t>(keep, rowWidth))))
                r = ERRnoMemory;
            currentRow = 0;
        }
    }
    if (r) {
        collected = false;
        rowStore.setSize(0);
    }
    sorter.reset();
    endSteps();
    return r;
}

int64_t dmjoincursor::growRowStore(int64_t end, int64_t room)
{
    // Grown once, to the size for the maximum rows: rows to the start, images to the end.
    growthAllowed = false;
    handle bigger;
    if (!DMallocSortBuffer(bigger, fullSize, false) || bigger.size() <= rowStore.size())
        return room;
    int64_t shift = bigger.size() - rowStore.size();
    std::memcpy(bigger.data(), rowStore.data(), static_cast<size_t>(int64_t(rowCount) * rowWidth));
    std::memcpy(bigger.data() + keyTop + shift, rowStore.data() + keyTop, static_cast<size_t>(rowStore.size() - keyTop));
    for (int32_t k = 0; k < rowCount; ++k) {
        unsigned char* row = bigger.data() + int64_t(k) * rowWidth;
        if (uint32_t off = getRef(row))
            putRef(row, static_cast<uint32_t>(off + shift));
    }
    keyTop = static_cast<int32_t>(keyTop + shift);
    rowStore = std::move(bigger);
    return keyTop - end - rowWidth;
}

void dmjoincursor::giveUpLastImage(int32_t image)
{
    for (int32_t k = rowCount - 1; k >= 0; --k) {
        unsigned char* row = rowStore.data() + int64_t(k) * rowWidth;
        if (getRef(row)) {
            putRef(row, 0);
            break;
        }
    }
    --rowsWithImage;
    keyTop += image;
    imagesStopped = true;
}

int dmjoincursor::passEndedStep(dmjoinstep*& from)
{
    // An innermost step that gave its one entry for the value is over without a step of its own:
    // the loops go on outside it.
    if (from != lastStep || !from->isFileStep || !from->outer)
        return 0;
    const int e = static_cast<dmjoinfilestep*>(from)->endAfterUniqueHit(*this);
    if (e == 0)
        from = from->outer;
    return e > 0 ? e : 0;
}

int dmjoincursor::gatherRows()
{
    previousEmpty = true;
    rowCount = 0;
    rowsWithImage = 0;
    imagesStopped = false;
    keyTop = rowStore.size();
    const int32_t image = walkOrdered ? 0 : sorter->key.length;
    if (!firstStep)
        return DMerrNoRecord;
    // Still from here to the end of the gathering, unless something stirs it.
    struct stillness {
        dmjoincursor& q;
        explicit stillness(dmjoincursor& c) : q(c)
        {
            q.still = 1;
            q.stirred();
        }
        ~stillness()
        {
            if (q.runner)
                q.runner->endRun(q);
            q.runner = nullptr;
            q.still = 0;
        }
    } gathering(*this);
    if (int e = restart(firstStep))
        return e;
    // One table walked by its keys takes the runs of its leaves without a step each.
    runner = steps.size() == 1 && firstStep->isFileStep ? static_cast<dmjoinfilestep*>(firstStep) : nullptr;
    dmjoinstep* from = firstStep;
    int r = 0;
    for (;;) {
        const bool inRun = runner && runner->nextInRun(*this) == 0;
        if (!inRun && (r = passEndedStep(from)) != 0)
            break;
        r = inRun ? 0 : runLoops(from);
        from = lastStep;
        if (r)
            break;
        if (rowCount && rowCount % 20 == 0 && progressShown()) {
            if (runner)
                runner->endRun(*this);  // what shows the progress may read the buffer
            stirred();
            advanceProgress(20);
        }
        int64_t end = int64_t(rowCount + 1) * rowWidth;  // the row, and the zero row after it
        int64_t room = keyTop - end - rowWidth;
        // Grown before the room runs short of the next image, so that images do not stop early.
        if (room < image && growthAllowed)
            room = growRowStore(end, room);
        for (; room < 0 && rowsWithImage > 0; room += image)
            giveUpLastImage(image);
        if (room < 0) {
            if (runner)
                runner->endRun(*this);
            if (const auto& show = DMserviceTable().showError)
                show(DMerrNoSortMemory);
            return DMerrCancelled;
        }
        unsigned char* row = rowStore.data() + int64_t(rowCount) * rowWidth;
        uint32_t keyOffset = 0;
        if (!imagesStopped && image > 0 && room >= image) {
            keyTop -= image;
            if (runner)
                runner->endRun(*this);
            stirred();
            settleLazy();  // the image reads the buffers where they stand
            sorter->buildImage(t, rowStore.data() + keyTop);
            keyOffset = static_cast<uint32_t>(keyTop);
            ++rowsWithImage;
            row = rowStore.data() + int64_t(rowCount) * rowWidth;
        } else {
            imagesStopped = true;
        }
        putRef(row, keyOffset);
        // Each file step's place, from the buffer its walk moved (a run: the entry it took, whose
        // record is not read).
        if (inRun) {
            putRef(row + runner->rowOffset, MEMencodeRecordRef(runner->run.address));
            putRef(row + runner->keptOffset, 0);
        }
        for (auto& s : steps)
            if (s->isFileStep && !inRun) {
                auto* f = static_cast<dmjoinfilestep*>(s.get());
                dmbuffer* b = f->rowBuffer;
                bool current = b && b->hasCurrent();
                putRef(row + f->rowOffset, current ? MEMencodeRecordRef(b->address) : 0);
                putRef(row + f->keptOffset, current ? keepRecord(*f, b) : 0);
            }
        ++rowCount;
        if (rowCount >= maximumRows) {
            r = 0;
            break;
        }
    }
    std::memset(rowStore.data() + int64_t(rowCount) * rowWidth, 0, static_cast<size_t>(rowWidth));
    if (runner)
        runner->endRun(*this);
    for (auto& s : steps)
        if (s->isFileStep) {
            auto* f = static_cast<dmjoinfilestep*>(s.get());
            if (!f->recordPending)
                continue;
            if (int e = f->loadPending(*this, f->rowBuffer); e && (r == 0 || r == DMerrNoRecord))
                r = e;
        }
    return r;
}

uint32_t dmjoincursor::keepRecord(dmjoinfilestep& f, dmbuffer* b)
{
    // A record handed out by the walk is kept already.
    if (f.gathered.at && b->address == f.gathered.address)
        return f.gathered.at;
    // Only a record read whole (its bytes as stored beside it), of a file no other process writes.
    dmfileclass* c = b->fileClassObject();
    if (!keeping || !c || c->dataFile.shared)
        return 0;
    if (!b->isLoaded()) {
        // An entry its seek found remembered was stood on before: its record was offered then.
        if (!(b->address == f.probeLanding))
            keepEntryRecord(f, *b, *c);
        return 0;
    }
    if (b->storedRow.empty())
        return 0;
    if (!f.keptClass) {
        f.keptClass = c;
        f.keptGeneration = c->dataFile.generation;
    } else if (f.keptClass != c || f.keptGeneration != c->dataFile.generation) {
        return 0;
    }
    const size_t n = b->storedRow.size();
    if (kept.size() + n + 4 > DMJOINkeptBytes || kept.size() >= UINT32_MAX - n - 8)
        return 0;
    roomForKept(*c);
    const size_t at = kept.size();
    // Appended, not grown and then overwritten: the store need not be cleared first.
    unsigned char length[4];
    putRef(length, static_cast<uint32_t>(n));
    kept.insert(kept.end(), length, length + 4);
    kept.insert(kept.end(), b->storedRow.data(), b->storedRow.data() + n);
    return static_cast<uint32_t>(at + 1);
}

void dmjoincursor::giveBackKept()
{
    kept.clear();
    if (kept.capacity() <= DMJOINspareKept && kept.capacity() > spareKept.capacity())
        kept.swap(spareKept);
    std::vector<unsigned char>().swap(kept);
}

void dmjoincursor::growKept(const dmfileclass& c)
{
    const size_t most = std::min<size_t>(std::max<uint32_t>(c.longest, 1), DMonePieceLimit) + 4;
    const size_t size = kept.size(), room = kept.capacity(), least = size + DMonePieceLimit + 4;
    const size_t every = (size_t(c.recordCount) + 1) * most;
    size_t wanted = std::max(least, 2 * room);
    if (room == 0)
        wanted = std::max(least, std::min(every, DMJOINfirstKept));
    else if (room < DMJOINkeptJump)
        wanted = std::max(wanted, std::min(every, DMJOINkeptJump));
    kept.reserve(wanted);
}

void dmjoincursor::keepEntryRecord(dmjoinfilestep& f, dmbuffer& b, dmfileclass& c)
{
    // An inner step's walk by key images stands on its entry without reading the record: the
    // fetches of its rows would each read it the whole way the first time they meet it. Its bytes
    // are read now, once, into the kept ones, where those fetches find them as they find the
    // records fetches read (by place, while nothing has changed since the rows were found).
    if (&f == firstStep || !b.hasCurrent() || b.pendingRow.query || b.hasFixedLayout() || !f.keptOffset ||
        f.keptByFetch.size() >= 65536 || kept.size() + 4 >= DMJOINkeptBytes)
        return;
    if (f.keptClass && (f.keptClass != &c || f.keptGeneration != c.dataFile.generation))
        return;
    dmtrans* by = t ? t : DMcurrentTrans();
    if (!by || !by->active || by->locking || DMchangeCount() != keptCount)
        return;
    const uint32_t ref = MEMencodeRecordRef(b.address);
    if (f.keptByFetch.find(ref))
        return;
    roomForKept(c);
    const size_t at = kept.size();
    static const unsigned char noLength[4] = {};
    kept.insert(kept.end(), noLength, noLength + 4);
    // Only a whole row of one piece whose sequence number is the entry's: anything else is read
    // the whole way by its fetch, which reports what is wrong.
    if (DMreadRecordBytes(*by, b, b.address, kept, &f.entryBlock) != 0) {
        kept.resize(at);
        return;
    }
    const unsigned char* bytes = kept.data() + at + 4;
    const size_t n = kept.size() - at - 4;
    const uint32_t sequence = n >= 5 && bytes[0] >= 4 ? BYTEgetLongBE(bytes + 1) : 0;
    if (n < 2 || bytes[n - 1] != PRend || size_t(bytes[0]) + 1 >= n || (b.sequence && sequence != b.sequence)) {
        kept.resize(at);
        return;
    }
    putRef(kept.data() + at, static_cast<uint32_t>(n));
    if (!f.keptClass) {
        f.keptClass = &c;
        f.keptGeneration = c.dataFile.generation;
    }
    f.keptByFetch.put(ref, static_cast<uint32_t>(at + 1));
}

int dmjoincursor::compareRows(int32_t a, int32_t b, int which)
{
    (void)which;
    dmsorter& s = *sorter;
    auto imageOf = [&](int32_t k, int area) -> const unsigned char* {
        if (k < 0)
            return s.pivot.data();
        const unsigned char* row = rowStore.data() + int64_t(k - 1) * rowWidth;
        if (uint32_t off = getRef(row))
            return rowStore.data() + off;
        for (auto& st : steps)
            st->position(*this, row);
        s.buildImage(t, s.scratch[area].data());
        s.threshold = static_cast<int16_t>(s.threshold - 2 * static_cast<int>(steps.size()) - 2);
        return s.scratch[area].data();
    };
    const unsigned char* x = imageOf(a, 0);
    const unsigned char* y = imageOf(b, 1);
    return DMsortCompare(s, x, y);
}

bool DMJOINsortProgress(dmsorter& sorter, bool userBreak)
{
    if (sorter.comparisons % 16 != 0)
        return false;
    if (sorter.comparisons > static_cast<uint32_t>(std::max<int16_t>(sorter.threshold, 0))) {
        advanceProgress(sorter.comparisons / 100);
        sorter.threshold = 500;
        sorter.comparisons %= 100;
    }
    return broke(userBreak);
}

namespace {

// A row in the sort by images: a prefix of its image's first part, which orders as the part does
// (equal prefixes leave the order to the whole images), the image's place, and the row's number.
struct sortEntry {
    uint64_t prefix;
    uint32_t image;
    int32_t row;
};

// How the first part of a key gives a prefix: 0 none (every prefix equal), 1 a whole number (the
// null byte above its value, the sign bit turned so that the values order as unsigned ones: the
// prefix decides the part), 2 the first eight bytes of bytes compared as they are.
int prefixKind(const DMkeyPart& p)
{
    if ((p.kind == PRcodeInteger || p.kind == PRcodeHundredths) && !p.plainBytes && p.length >= (p.noNull ? 4 : 5))
        return 1;
    return p.plainBytes && p.length > 0 ? 2 : 0;
}

uint64_t prefixOf(const DMkeyPart& p, int kind, const unsigned char* image)
{
    const unsigned char* x = image + p.offset;
    if (kind == 1) {
        uint64_t nullByte = p.noNull ? 1 : x[0];
        return nullByte << 32 | (BYTEgetLongBE(x + (p.noNull ? 0 : 1)) ^ 0x80000000u);
    }
    if (kind == 2) {
        uint64_t out = 0;
        for (int k = 0; k < 8; ++k)
            out = out << 8 | (k < p.length ? x[k] : 0);
        return out;
    }
    return 0;
}

// The rows sorted as DMJOINsortRows sorts them, in the same order, when every row has its image:
// the quicksort moves small entries instead of the rows and compares their prefixes before it
// reads the images (which lie apart from the rows, in the order gathered). The rows are put in
// the order found at the end. 1 when it cannot run (a row without an image, no memory).
int sortByImages(dmsorter& sorter, dmjoincursor& q, bool userBreak)
{
    const int32_t n = q.rowCount;
    const size_t width = static_cast<size_t>(q.rowWidth);
    std::unique_ptr<sortEntry[]> entries(new (std::nothrow) sortEntry[size_t(n) + 1]);
    std::unique_ptr<unsigned char[]> ordered(new (std::nothrow) unsigned char[size_t(n) * width]);
    if (!entries || !ordered || sorter.key.count < 1)
        return 1;
    unsigned char* base = q.rowStore.data();
    const DMkeyPart& first = sorter.key.parts[0];
    const int kind = prefixKind(first);
    // The prefix decides the whole key when it decides its only part.
    const bool decides = kind == 1 && sorter.key.count == 1;
    const int direction = first.descending ? -1 : 1;
    for (int32_t k = 1; k <= n; ++k) {
        const uint32_t image = getRef(base + int64_t(k - 1) * q.rowWidth);
        if (!image)
            return 1;
        entries[size_t(k)] = sortEntry{prefixOf(first, kind, base + image), image, k};
    }
    sortEntry pivot{};
    const DMkeyDesc& key = sorter.key;
    auto at = [&](int32_t k) -> const sortEntry& { return k < 0 ? pivot : entries[size_t(k)]; };
    const int r = DMquicksort(
        n,
        [&](int32_t a, int32_t b) {
            ++sorter.comparisons;
            const sortEntry& x = at(a);
            const sortEntry& y = at(b);
            if (x.prefix != y.prefix)
                return x.prefix < y.prefix ? -direction : direction;
            return decides ? 0 : key.compare(base + x.image, base + y.image);
        },
        [&](int32_t k) { pivot = entries[size_t(k)]; },
        [&](int32_t a, int32_t b) { std::swap(entries[size_t(a)], entries[size_t(b)]); },
        // The call only on every 16th comparison, where it has anything to do.
        [&] { return sorter.comparisons % 16 == 0 && DMJOINsortProgress(sorter, userBreak); });
    if (r)
        return r;
    for (int32_t k = 1; k <= n; ++k)
        std::memcpy(ordered.get() + size_t(k - 1) * width, base + int64_t(entries[size_t(k)].row - 1) * q.rowWidth,
                    width);
    std::memcpy(base, ordered.get(), size_t(n) * width);
    return 0;
}

}  // namespace

int DMJOINsortRows(dmsorter& sorter, dmjoincursor& q, bool userBreak)
{
    sorter.comparisons = 0;
    sorter.threshold = 500;
    if (int r = sortByImages(sorter, q, userBreak); r != 1)
        return r;
    sorter.comparisons = 0;
    sorter.threshold = 500;
    std::vector<unsigned char> spare(static_cast<size_t>(q.rowWidth));
    auto rowAt = [&](int32_t k) { return q.rowStore.data() + int64_t(k - 1) * q.rowWidth; };
    auto cancelled = [&] { return DMJOINsortProgress(sorter, userBreak); };
    return DMTABLEquicksort(
        q.rowCount, [&](int32_t a, int32_t b) { return q.compareRowsAt(a, b); },
        [&](int32_t k) {
            const unsigned char* row = rowAt(k);
            if (uint32_t off = getRef(row)) {
                std::memcpy(sorter.pivot.data(), q.rowStore.data() + off, static_cast<size_t>(sorter.key.length));
            } else {
                for (auto& st : q.steps)
                    st->position(q, row);
                sorter.buildImage(q.t, sorter.pivot.data());
            }
        },
        [&](int32_t a, int32_t b) {
            std::memcpy(spare.data(), rowAt(a), spare.size());
            std::memcpy(rowAt(a), rowAt(b), spare.size());
            std::memcpy(rowAt(b), spare.data(), spare.size());
        },
        cancelled);
}

int dmjoincursor::compareRowsAt(int32_t a, int32_t b) { return compareRows(a, b, 0); }

bool dmjoincursor::keptServes(int direction)
{
    if (!collected || !keeping || distinct || DMchangeCount() != keptCount)
        return false;
    const int32_t row = direction == DMfetchFirst  ? 1
                        : direction == DMfetchLast ? rowCount
                        : direction == DMfetchNext ? currentRow + 1
                                                   : currentRow - 1;
    if (row < 1 || row > rowCount)
        return true;
    const unsigned char* at = rowStore.data() + int64_t(row - 1) * rowWidth;
    for (auto& s : steps) {
        // A computed column runs its calculation, a NULL row clears a record.
        if (!s->isFileStep)
            return false;
        auto* f = static_cast<dmjoinfilestep*>(s.get());
        const uint32_t ref = getRef(at + f->rowOffset);
        if (!ref || !f->keptOffset)
            return false;
        if (!getRef(at + f->keptOffset)) {
            if (f == firstStep)
                return false;
            const uint32_t found = f->keptByFetch.find(ref);
            if (!found)
                return false;
            f->lastKept = {ref, found};
        }
    }
    return true;
}

bool dmjoincursor::serveKeptJoin(int direction, const DMkeptBinding*& stood)
{
    // As fetchCollected steps to the row and each table's step finds its record kept (the outer
    // one among the row's, an inner one among those its fetches read) and takeKept hands it out
    // untaken: every check made before any record is handed out, so that a fetch this cannot
    // serve runs the whole way as before.
    if (!keeping || distinct || steps.size() < 2 || steps.size() > DMJOINservedSteps || !firstStep ||
        DMchangeCount() != keptCount)
        return false;
    const int32_t row = DMJOINrowFetched(*this, direction);
    if (row < 1 || row > rowCount)
        return false;
    dmtrans* by = t ? t : DMcurrentTrans();
    if (!by || by->locking)
        return false;
    struct served {
        dmjoinfilestep* step;
        dmbuffer* buffer;
        uint32_t at;
        uint32_t ref;
        bool byFetch;  // found among the records fetches read
    } found[DMJOINservedSteps];
    size_t n = 0;
    bool marked = false;  // the transaction, by the last step's binding found standing
    const unsigned char* place = rowStore.data() + int64_t(row - 1) * rowWidth;
    for (auto& s : steps) {
        // A computed column runs its calculation, a NULL row clears a record.
        if (!s->isFileStep)
            return false;
        auto* f = static_cast<dmjoinfilestep*>(s.get());
        const uint32_t ref = getRef(place + f->rowOffset);
        if (!ref || !f->keptOffset)
            return false;
        uint32_t at = getRef(place + f->keptOffset);
        const bool byFetch = !at && f != firstStep;
        if (byFetch)
            at = f->lastKept.ref == ref ? f->lastKept.at : f->keptByFetch.find(ref);
        dmbuffer* b = DMJOINservingBuffer(*this, *f, by, at, marked);
        if (!b)
            return false;
        found[n++] = {f, b, at, ref, byFetch};
    }
    if (direction == DMfetchFirst || direction == DMfetchLast)
        previousEmpty = true;
    currentRow = row;
    userBreak = true;
    for (size_t i = 0; i < n; ++i) {
        const served& x = found[i];
        if (x.byFetch)
            x.step->lastKept = {x.ref, x.at};
        handOut(*x.buffer, x.at, MEMdecodeRecordRef(x.ref), by);
        ++keptTaken;
    }
    ++joinRowsServed;
    // The last binding found is as a fetch of that table alone would leave it.
    const served& last = found[n - 1];
    if (last.step->binding.t && last.step->binding.file == last.buffer)
        stood = &last.step->binding;
    return true;
}

void dmjoincursor::readAhead()
{
    // One table whose walk decided its rows by their keys and read no record: the records of the
    // next rows are read by this fetch, under its transaction, and the fetches after it take them
    // as kept records, which needs no transaction: they are served only while no block of any file
    // has changed since the rows were found, and only of a file no other process writes.
    if (steps.size() != 1 || !firstStep || !firstStep->isFileStep || !keeping || distinct ||
        DMchangeCount() != keptCount || currentRow < 1 || currentRow > rowCount)
        return;
    auto* f = static_cast<dmjoinfilestep*>(firstStep);
    auto rowAt = [&](int32_t n) { return rowStore.data() + int64_t(n - 1) * rowWidth; };
    if (!f->keptOffset || getRef(rowAt(currentRow) + f->keptOffset) || !getRef(rowAt(currentRow) + f->rowOffset))
        return;
    dmtrans* tr = t ? t : DMcurrentTrans();
    dmbuffer* b = tr && tr->active && !tr->locking ? f->buffer(*this) : nullptr;
    dmfileclass* c = b ? b->fileClassObject() : nullptr;
    if (!c || c->dataFile.shared || !DMprepareClass(*c, *tr, false) || DMchangeCount() != keptCount)
        return;
    if (f->keptClass && (f->keptClass != c || f->keptGeneration != c->dataFile.generation))
        return;
    f->keptClass = c;
    f->keptGeneration = c->dataFile.generation;
    // Rows of a range mostly lie side by side in their blocks.
    DMlastBlock last;
    for (int32_t n = currentRow; n <= rowCount && n < currentRow + DMJOINreadAhead; ++n) {
        unsigned char* row = rowAt(n);
        const uint32_t ref = getRef(row + f->rowOffset);
        const size_t at = kept.size();
        if (!ref || getRef(row + f->keptOffset) || at + 4 >= DMJOINkeptBytes)
            break;
        // Room for the length, filled in once the bytes are read.
        static const unsigned char noLength[4] = {};
        kept.insert(kept.end(), noLength, noLength + 4);
        // A record that cannot be read so is read by its fetch, which reports why.
        if (DMreadRecordBytes(*tr, *b, MEMdecodeRecordRef(ref), kept, &last) != 0) {
            kept.resize(at);
            break;
        }
        const size_t length = kept.size() - at - 4;
        putRef(kept.data() + at, static_cast<uint32_t>(length));
        putRef(row + f->keptOffset, static_cast<uint32_t>(at + 1));
        // Room, once, for the rest of the rows' records at the size of the class's longest (of
        // one piece): the fetches then append without moving the bytes kept so far as they grow.
        if (!keptReserved) {
            keptReserved = true;
            const size_t most = std::max<size_t>(length, std::min<size_t>(c->longest, DMonePieceLimit));
            const size_t rest = size_t(rowCount - n) * (most + 4);
            kept.reserve(std::min(DMJOINkeptBytes, kept.size() + rest));
        }
    }
}

int dmjoincursor::fetchCollected(int direction)
{
    if (rowCount == 0)
        return DMerrNoRecord;
    bool forwards = direction == DMfetchFirst || direction == DMfetchNext;
    if (direction == DMfetchFirst || direction == DMfetchLast)
        previousEmpty = true;
    switch (direction) {
    case DMfetchFirst: currentRow = 1; break;
    case DMfetchLast: currentRow = rowCount; break;
    case DMfetchNext: ++currentRow; break;
    case DMfetchPrevious: --currentRow; break;
    default: return DMerrNoRecord;
    }
    if (forwards)
        readAhead();
    // Sorted rows take their kept records in no order of their own: those of a row a little
    // further on are brought toward the processor while this one is fetched.
    if (keeping) {
        const int32_t ahead = currentRow + (forwards ? DMJOINprefetchRows : -DMJOINprefetchRows);
        if (ahead >= 1 && ahead <= rowCount) {
            const unsigned char* row = rowStore.data() + int64_t(ahead - 1) * rowWidth;
            for (auto& st : steps)
                if (st->isFileStep)
                    if (const int32_t offset = static_cast<dmjoinfilestep*>(st.get())->keptOffset)
                        if (const uint32_t at = getRef(row + offset); at && at <= kept.size()) {
                            __builtin_prefetch(kept.data() + (at - 1));
                            __builtin_prefetch(kept.data() + (at - 1) + 64);
                        }
        }
    }
    for (;;) {
        if (currentRow < 1 || currentRow > rowCount) {
            currentRow = 0;
            return DMerrNoRecord;
        }
        const unsigned char* row = rowStore.data() + int64_t(currentRow - 1) * rowWidth;
        int e = 0;
        for (auto& st : steps)
            if ((e = st->position(*this, row)) != 0)
                break;
        // A record deleted since the rows were collected is passed over, as a walk passes over
        // it: failing here would end the reader's loop before the rows that are still there.
        if (e == DMerrRecordGone) {
            currentRow += forwards ? 1 : -1;
            continue;
        }
        if (e)
            return e;
        if (!distinct || isNewDistinctRow())
            return 0;
        currentRow += forwards ? 1 : -1;
    }
}

// ---- opening ----

int DMJOINopen(dmthreadctx* dm, const std::vector<FVALREF>& tables, handle* searchHandle, const DMJOINoptions& o,
               dmjoincursor*& out)
{
    out = nullptr;
    auto* q = new (std::nothrow) dmjoincursor;
    if (!q)
        return ERRnoMemory;
    DMlinkCursor(dm, q);
    if (o.context)
        q->context.copy(*o.context);
    else if (!tables.empty()) {
        int32_t kind = 0, extra = 0;
        int16_t number = 0;
        tables.front().getTarget(q->context, kind, number, extra);
    }
    q->distinct = o.distinct;
    q->maximumRows = o.maximumRows > 0 ? o.maximumRows : DMJOINengineMaxRows;
    q->userBreak = o.userBreak;
    if (o.variables)
        for (const FVALREF& v : *o.variables) {
            if (v.isNull())
                break;
            fftdesc type;
            if (DMgetFieldRefName(nullptr, v, type, nullptr) && type.type != fftList && type.type != fftCrb &&
                type.type != fftObject && type.type != fftPicture && type.type != fftBinary)
                q->variables.push_back(v);
        }
    q->takenAtOpen = o.takenAtOpen;
    q->lazyGathering = o.lazyRows;
    if (searchHandle && searchHandle->hasData()) {
        q->search = std::move(*searchHandle);
        q->hasSearch = true;
    }
    int e = 0;
    // The steps first, so that the automatic joins know the files; the plan then orders them.
    if (!o.noAutomaticJoins) {
        for (const FVALREF& table : tables) {
            if (q->steps.size() >= size_t(DMJOINmaxSteps)) {
                e = DMerrTooManySteps;
                break;
            }
            q->steps.emplace_back(new dmjoinfilestep(table));
        }
        if (!e)
            e = q->addConnectionJoins();
        q->steps.clear();
    }
    if (!e)
        e = q->plan(tables, o.computed, o.sort, o.plannedOrder);
    // Collect-first collects without a sort too: every row is found before the first is used.
    static const std::vector<DMsortColumn> unsorted;
    if (!e && ((o.sort && !o.sort->empty()) || o.collectFirst)) {
        e = q->collect(o.sort ? *o.sort : unsorted, o.loadOption, o.userBreak, o.collectFirst);
        if (e == 1)
            e = 0;
    }
    q->endSteps();
    if (e) {
        delete q;
        return e;
    }
    out = q;
    return 0;
}
