// Sorting lists, exchanging and moving rows, and the row iterator: see listsort.h.
#include "rows/listsort.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/sysinfo.h"
#include "core/ticks.h"
#include "rows/keydesc.h"
#include "rows/packedrow.h"
#include "rows/rowcursor.h"
#include "rows/services.h"
#include "rows/smartlist.h"
#include "values/packedcodes.h"

namespace {

constexpr const char* moduleTag = "DMLSTSORT";

thread_local LSTsortStats lastStats;

// The progress and break test of a sort, run at every 64th comparison.
class sortTicker {
public:
    explicit sortTicker(bool checkBreak) : checkBreak_(checkBreak)
    {
        const LSTsortServices& s = LSTsortServicesGet();
        working_ = s.workingShown && s.workingShown();
    }
    // True when the user asked to break off.
    bool tick()
    {
        if ((++count_ & 63) != 0)
            return false;
        if (count_ > 500 && working_) {
            if (const auto& advance = LSTsortServicesGet().advanceProgress)
                advance(count_ / 100);
            count_ %= 100;
        }
        return breakAsked();
    }
    // The break test alone, for the work before the comparisons.
    bool breakAsked() { return checkBreak_ && TIMEdelay(true, 20, false); }

private:
    bool checkBreak_;
    bool working_ = false;
    std::int32_t count_ = 0;
};

// Quicksort and final insertion pass over entries[1..n], comparing them with cmp(a, b) (below 0,
// 0, above 0). An entry is a row number, or a row number with the head of its sort form: the order
// reached depends only on the answers of cmp, so both give the same order for the same answers.
// False after a user break (the entries are then as far as they got).
template <class Entry, class Compare>
bool sortEntries(Entry* entries, std::int32_t n, Compare& cmp, sortTicker& ticker, LSTsortStats& stats)
{
    struct range {
        std::int32_t lo, hi;
    };
    range stack[32];
    int depth = 0;
    if (n > 10)
        stack[depth++] = {1, n};
    while (depth > 0) {
        range r = stack[--depth];
        while (r.hi - r.lo > 9) {
            const std::int32_t q = (r.hi - r.lo) / 4;
            const Entry& a = entries[r.lo + q];
            const Entry& b = entries[r.lo + 2 * q];
            const Entry& c = entries[r.lo + 3 * q];
            ++stats.quickComparisons;
            if (ticker.tick())
                return false;
            const Entry* m1 = &a;
            const Entry* m2 = &b;
            if (cmp(b, a) < 0)
                std::swap(m1, m2);
            Entry pivot;
            ++stats.quickComparisons;
            if (cmp(c, *m1) < 0) {
                pivot = *m1;
            } else {
                ++stats.quickComparisons;
                pivot = cmp(c, *m2) < 0 ? c : *m2;
            }
            std::int32_t i = r.lo, j = r.hi;
            while (i <= j) {
                while (true) {
                    ++stats.quickComparisons;
                    if (ticker.tick())
                        return false;
                    if (cmp(entries[i], pivot) >= 0)
                        break;
                    ++i;
                }
                while (true) {
                    ++stats.quickComparisons;
                    if (ticker.tick())
                        return false;
                    if (cmp(entries[j], pivot) <= 0)
                        break;
                    --j;
                }
                if (i <= j) {
                    std::swap(entries[i], entries[j]);
                    ++i;
                    --j;
                }
            }
            // The smaller side goes on now, the larger waits on the stack.
            range left{r.lo, j}, right{i, r.hi};
            range smaller = left.hi - left.lo < right.hi - right.lo ? left : right;
            range larger = left.hi - left.lo < right.hi - right.lo ? right : left;
            if (larger.hi - larger.lo > 9 && depth < 31)
                stack[depth++] = larger;
            r = smaller;
        }
    }
    for (std::int32_t i = 2; i <= n; ++i) {
        const Entry v = entries[i];
        std::int32_t j = i - 1;
        while (j >= 1) {
            ++stats.insertionComparisons;
            if (ticker.tick())
                return false;
            if (cmp(entries[j], v) <= 0)
                break;
            entries[j + 1] = entries[j];
            --j;
        }
        entries[j + 1] = v;
    }
    return true;
}

// Builds the key of a row, giving calculation parts their value for the row first. A row whose
// key columns all hold data of their part's own code has its key copied straight from its
// packed image, as the record buffer would copy it; any other row is loaded and its key made
// the whole way.
class keyMaker {
public:
    keyMaker(qlist& list, DMkeyDesc& key) : list_(list), key_(key)
    {
        direct_ =
            list.getKind() != LSTtext && !list.hasFixedLayout() && !list.calculatedColumns() && !list.loadedForUpdate();
        const int columns = std::min<int>(list.colCnt(), list.colCount());
        for (int k = 0; k < key.count; ++k) {
            const DMkeyPart& p = key.parts[k];
            if (p.calculation)
                calcs_ = true;
            if (p.calculation || p.source || p.column < 1 || p.column > columns) {
                direct_ = false;
                continue;
            }
            const crbcol* c = list.column(p.column);
            integerColumn_[k] = p.kind == PRcodeInteger && c && c->type == fftInteger && c->subtype == 0;
        }
        ranks_ = (key.order ? key.order->bytes() : LOCcurrentTable().bytes()) + 256;
    }
    void make(std::int32_t row, unsigned char* out)
    {
        if (direct_ && fromImage(row, out))
            return;
        if (calcs_) {
            const auto& eval = LSTsortServicesGet().evalCalculation;
            for (int k = 0; k < key_.count; ++k) {
                DMkeyPart& p = key_.parts[k];
                if (!p.calculation)
                    continue;
                values_[k].setUndefined();
                if (eval)
                    eval(p.calculation, list_, row, values_[k]);
                else
                    values_[k].setEmpty(fftChar, 0);
                p.source = &values_[k];
            }
        }
        list_.loadRow(row, false);
        key_.makeKey(&list_, out);
        if (calcs_)
            for (int k = 0; k < key_.count; ++k)
                if (key_.parts[k].calculation)
                    key_.parts[k].source = nullptr;
    }

private:
    // The key of the row from its image, byte for byte what makeKey makes of the row's entries
    // when each is fixed or length-prefixed data of the part's code; false when one is not.
    bool fromImage(std::int32_t row, unsigned char* out)
    {
        std::int32_t length = 0;
        const unsigned char* image = list_.rowImage(row, length);
        if (!image || length < 2)
            return false;
        for (int k = 0; k < key_.count; ++k) {
            const DMkeyPart& p = key_.parts[k];
            std::int32_t pos = image[0] + 1, size = 0;
            int col = 1;
            if (PRfindEntry(image, length, pos, col, p.column, size) != 1)
                return false;
            const unsigned char tag = image[pos];
            const unsigned char* data;
            std::int32_t n;
            unsigned char integer[4];
            if (integerColumn_[k] && (tag == PRtag(PRclassOne, PRcodeByte) || tag == PRtag(PRclassFixed, PRcodeByte) ||
                                      tag == PRtag(PRclassFixed, PRcodeShort))) {
                // A small integer stored short: its key takes the value as a 32-bit number.
                const std::int32_t x = PRclassOf(tag) == PRclassOne ? 1
                                       : PRcodeOf(tag) == PRcodeByte
                                           ? image[pos + 1]
                                           : static_cast<std::int16_t>(BYTEgetShortBE(image + pos + 1));
                BYTEputLongBE(static_cast<std::uint32_t>(x), integer);
                data = integer;
                n = 4;
            } else if (PRcodeOf(tag) != p.kind) {
                return false;
            } else if (PRclassOf(tag) == PRclassFixed) {
                data = image + pos + 1;
                n = size;
            } else if (PRclassOf(tag) == PRclassVar) {
                int prefix;
                if (!DMreadLength(image + pos, length - pos, prefix, n))
                    return false;
                data = image + pos + prefix;
            } else {
                return false;
            }
            const int pre = p.noNull ? 0 : 1;
            unsigned char* dst = out + p.offset;
            std::memset(dst, 0, static_cast<std::size_t>(p.length));
            if (pre)
                dst[0] = 1;
            const std::int32_t m = std::min<std::int32_t>(n - p.start, p.length - pre);
            if (m <= 0)
                continue;
            unsigned char* v = dst + pre;
            std::memcpy(v, data + p.start, static_cast<std::size_t>(m));
            if (p.caseInsensitive)
                CHRSETupperText(v, m, STRtagInternal);
            if (p.kind == PRcodeNatChar)
                for (std::int32_t i = 0; i < m; ++i)
                    v[i] = ranks_[v[i]];
        }
        return true;
    }

    qlist& list_;
    DMkeyDesc& key_;
    bool calcs_ = false;
    bool direct_ = false;
    bool integerColumn_[DMkeyMaxParts] = {};  // a part of an integer column: its short forms read too
    const std::uint8_t* ranks_ = nullptr;
    fldvalbuf values_[DMkeyMaxParts];
};

// ---- sort forms ---------------------------------------------------------------------------------------
// A key image compares part by part: integers as signed numbers, numbers by value, descending
// parts the other way round. Its sort form is the same image rewritten so that one unsigned byte
// comparison over the whole length answers as the key comparison does: an integer's sign bit
// flipped, a number as the ordered 64-bit pattern of its value (minus zero as zero), the bytes a
// comparison by value never reads cleared, and a descending part complemented. A number part that
// holds an infinity or a NaN compares such values by their bytes, which no rewriting reproduces:
// its keys are then compared as they are.

bool isIntegerPart(const DMkeyPart& p) { return p.kind == PRcodeInteger || p.kind == PRcodeHundredths; }

// The value bytes of part p of a key (after its null byte) and their count.
unsigned char* partValue(const DMkeyPart& p, unsigned char* key, int& n)
{
    n = p.length;
    unsigned char* v = key + p.offset;
    if (!p.plainBytes && !p.noNull && n > 0) {
        ++v;
        --n;
    }
    return v;
}

bool finiteNumber(const unsigned char* v)
{
    return (v[7] & 0x7F) != 0x7F || (v[6] & 0xF0) != 0xF0;  // the exponent of a little-endian double
}

// Whether the key of a row can take its sort form (every number it holds is finite).
bool formable(const DMkeyDesc& key, unsigned char* k)
{
    for (int i = 0; i < key.count; ++i) {
        const DMkeyPart& p = key.parts[i];
        int n;
        const unsigned char* v = partValue(p, k, n);
        if (p.kind == PRcodeNumber && n >= 8 && !finiteNumber(v))
            return false;
    }
    return true;
}

void toSortForm(const DMkeyDesc& key, unsigned char* k)
{
    for (int i = 0; i < key.count; ++i) {
        const DMkeyPart& p = key.parts[i];
        if (!p.plainBytes) {
            int n;
            unsigned char* v = partValue(p, k, n);
            if (isIntegerPart(p) && n >= 4) {
                v[0] ^= 0x80;
                std::memset(v + 4, 0, static_cast<std::size_t>(n - 4));
            } else if (p.kind == PRcodeNumber && n >= 8) {
                double x = DMgetPackedDouble(v);
                if (x == 0)
                    x = 0;  // minus zero equals zero
                std::uint64_t bits;
                std::memcpy(&bits, &x, 8);
                bits = bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63);
                BYTEputLongBE(static_cast<std::uint32_t>(bits >> 32), v);
                BYTEputLongBE(static_cast<std::uint32_t>(bits), v + 4);
                std::memset(v + 8, 0, static_cast<std::size_t>(n - 8));
            }
        }
        if (p.descending)
            for (unsigned char* b = k + p.offset; b < k + p.offset + p.length; ++b)
                *b = static_cast<unsigned char>(~*b);
    }
}

// A row with the first eight bytes of its sort form as one number: most comparisons are decided
// there without reading the sort forms themselves.
struct formEntry {
    std::uint64_t head;
    std::int32_t row;
};

std::uint64_t headOf(const unsigned char* form, std::int32_t length)
{
    unsigned char b[8] = {};
    std::memcpy(b, form, static_cast<std::size_t>(std::min<std::int32_t>(length, 8)));
    return static_cast<std::uint64_t>(BYTEgetLongBE(b)) << 32 | BYTEgetLongBE(b + 4);
}

// ---- the sort ----------------------------------------------------------------------------------------

// The memory a sort may take for its keys: what the system has free less 100000 bytes (half of
// it when that little is free); unlimited when the system does not say.
std::int64_t memoryAvailable()
{
    SYSinfoValue v;
    if (!SYSgetInfo(SYSinfoAvailableMemory, v) || v.kind != SYSinfoValue::kindNumber)
        return INT64_MAX;
    const double free = v.number;
    return static_cast<std::int64_t>(free > 100000 ? free - 100000 : free / 2);
}

// Sorts with the keys of all rows built once into a block of length bytes per row (row i's at
// i x length). With sort forms the entries (n + 1 of them) carry their heads and move themselves;
// else the index moves and each comparison compares two keys.
bool sortWithKeys(DMkeyDesc& key, keyMaker& maker, unsigned char* keys, formEntry* entries, std::int32_t length,
                  std::int32_t* index, std::int32_t n, sortTicker& ticker)
{
    bool forms = true;
    for (std::int32_t i = 1; i <= n; ++i) {
        // A long list takes a while to build its keys: the break test runs meanwhile too.
        if ((i & 4095) == 0 && ticker.breakAsked())
            return false;
        unsigned char* k = keys + static_cast<std::size_t>(i) * length;
        maker.make(i, k);
        forms = forms && formable(key, k);
    }
    lastStats.withKeys = true;
    if (!forms) {
        auto cmp = [&](std::int32_t a, std::int32_t b) {
            return key.compare(keys + static_cast<std::size_t>(a) * length,
                               keys + static_cast<std::size_t>(b) * length);
        };
        return sortEntries(index, n, cmp, ticker, lastStats);
    }
    lastStats.sortForms = true;
    for (std::int32_t i = 1; i <= n; ++i) {
        unsigned char* k = keys + static_cast<std::size_t>(i) * length;
        toSortForm(key, k);
        entries[i] = {headOf(k, length), i};
    }
    const std::int32_t tail = length - 8;
    const unsigned char* tails = keys + 8;
    auto cmp = [tail, tails, length](const formEntry& a, const formEntry& b) {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        if (tail <= 0)
            return 0;
        const int r = std::memcmp(tails + static_cast<std::size_t>(a.row) * length,
                                  tails + static_cast<std::size_t>(b.row) * length, static_cast<std::size_t>(tail));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    };
    const bool done = sortEntries(entries, n, cmp, ticker, lastStats);
    for (std::int32_t i = 1; i <= n; ++i)
        index[i] = entries[i].row;
    return done;
}

// Sorts building the keys of the two rows of each comparison: for when the keys of all rows do
// not fit the memory available.
bool sortWithoutKeys(DMkeyDesc& key, keyMaker& maker, std::int32_t length, std::int32_t* index, std::int32_t n,
                     sortTicker& ticker)
{
    // Two key buffers, each remembering the row whose key it holds: the pivot's stays put.
    std::unique_ptr<unsigned char[]> work(new unsigned char[static_cast<std::size_t>(length) * 2]);
    std::int32_t held[2] = {0, 0};
    int older = 0;
    auto keyOf = [&](std::int32_t row, std::int32_t keep) -> const unsigned char* {
        for (int s = 0; s < 2; ++s)
            if (held[s] == row)
                return work.get() + s * length;
        int s = held[0] == keep ? 1 : (held[1] == keep ? 0 : older);
        older = 1 - s;
        held[s] = row;
        maker.make(row, work.get() + s * length);
        return work.get() + s * length;
    };
    auto cmp = [&](std::int32_t a, std::int32_t b) {
        const unsigned char* ka = keyOf(a, b);
        const unsigned char* kb = keyOf(b, a);
        return key.compare(ka, kb);
    };
    return sortEntries(index, n, cmp, ticker, lastStats);
}

// Sorts an index of the list's rows, with the keys of all rows built once when they fit the key
// block or the memory available, else building keys per comparison. False after a break.
bool sortIndexOf(qlist& list, DMkeyDesc& key, std::int32_t* index, bool checkBreak)
{
    const std::int32_t n = list.rowCount();
    for (std::int32_t i = 1; i <= n; ++i)
        index[i] = i;
    lastStats = LSTsortStats{};
    sortTicker ticker(checkBreak);
    keyMaker maker(list, key);
    const std::int32_t length = key.length > 0 ? key.length : 1;
    // The keys, and the entries that carry the heads of their sort forms.
    const std::int64_t block =
        (static_cast<std::int64_t>(length) + static_cast<std::int64_t>(sizeof(formEntry))) * (std::int64_t{n} + 2);
    std::unique_ptr<unsigned char[]> keys;
    std::unique_ptr<formEntry[]> entries;
    if (block <= LSTsortKeyLimit || block <= memoryAvailable()) {
        const std::size_t rows = static_cast<std::size_t>(n) + 1;
        keys.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(length) * rows]);
        entries.reset(new (std::nothrow) formEntry[rows]);
    }
    const bool done = keys && entries ? sortWithKeys(key, maker, keys.get(), entries.get(), length, index, n, ticker)
                                      : sortWithoutKeys(key, maker, length, index, n, ticker);
    list.unloadRow();
    return done;
}

}  // namespace

const LSTsortStats& LSTlastSortStats() { return lastStats; }

// ---- the row storage in a new order ---------------------------------------------------------------------

void qlist::permuteRows(const std::int32_t* perm)
{
    unloadRow();
    if (rowLen_ == 0 || count_ < 2)
        return;
    if (isFixedKind()) {
        handle moved;
        if (!moved.setSize(static_cast<std::int32_t>(static_cast<std::int64_t>(count_) * rowLen_)))
            ERRoutOfMemory(moduleTag, __LINE__);
        for (std::int32_t i = 1; i <= count_; ++i)
            std::memcpy(moved.data() + static_cast<std::int64_t>(i - 1) * rowLen_, rowPtr(perm[i]),
                        static_cast<std::size_t>(rowLen_));
        std::memcpy(rowPtr(1), moved.data(), static_cast<std::size_t>(count_) * rowLen_);
    } else {
        std::vector<std::int32_t> old(offsets(), offsets() + count_ + 1);
        std::int32_t* off = offsets();
        for (std::int32_t i = 1; i <= count_; ++i)
            off[i] = old[static_cast<std::size_t>(perm[i])];
        outOfOrder_ = 1;
    }
    for (qfollower* f = followers_; f; f = f->next_)
        if (f->count_ == count_)
            f->permuteRows(perm);
}

void qlist::swapRowStorage(std::int32_t a, std::int32_t b)
{
    unloadRow();
    if (rowLen_ == 0 || a < 1 || b < 1 || a > count_ || b > count_ || a == b)
        return;
    if (isFixedKind()) {
        handle work;
        if (!work.setSize(rowLen_))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(work.data(), rowPtr(a), static_cast<std::size_t>(rowLen_));
        std::memcpy(rowPtr(a), rowPtr(b), static_cast<std::size_t>(rowLen_));
        std::memcpy(rowPtr(b), work.data(), static_cast<std::size_t>(rowLen_));
    } else {
        std::swap(offsets()[a], offsets()[b]);
        outOfOrder_ = 1;
    }
    for (qfollower* f = followers_; f; f = f->next_)
        f->swapRowStorage(a, b);
}

void qlist::rotateRowStorage(std::int32_t lo, std::int32_t hi, bool forward)
{
    unloadRow();
    if (rowLen_ == 0 || lo < 1 || hi > count_ || lo >= hi)
        return;
    const std::size_t between = static_cast<std::size_t>(hi - lo);
    if (isFixedKind()) {
        handle work;
        if (!work.setSize(rowLen_))
            ERRoutOfMemory(moduleTag, __LINE__);
        const std::size_t len = static_cast<std::size_t>(rowLen_);
        if (forward) {
            std::memcpy(work.data(), rowPtr(lo), len);
            std::memmove(rowPtr(lo), rowPtr(lo + 1), between * len);
            std::memcpy(rowPtr(hi), work.data(), len);
        } else {
            std::memcpy(work.data(), rowPtr(hi), len);
            std::memmove(rowPtr(lo + 1), rowPtr(lo), between * len);
            std::memcpy(rowPtr(lo), work.data(), len);
        }
    } else {
        std::int32_t* off = offsets();
        if (forward) {
            const std::int32_t first = off[lo];
            std::memmove(off + lo, off + lo + 1, between * 4);
            off[hi] = first;
        } else {
            const std::int32_t last = off[hi];
            std::memmove(off + lo + 1, off + lo, between * 4);
            off[lo] = last;
        }
        outOfOrder_ = 1;
    }
    for (qfollower* f = followers_; f; f = f->next_)
        f->rotateRowStorage(lo, hi, forward);
}

// ---- sorting --------------------------------------------------------------------------------------------

int qlist::sort(DMkeyDesc& key, bool checkBreak)
{
    if (key.count < 1 || isRow() || kind_ == LSTtext)
        return 1;
    if (partner_)
        return partner_->sortFor(key, checkBreak);
    if (count_ < 1)
        return 0;
    unloadRow();
    notifyChange(LSTchangeRows);
    std::vector<std::int32_t> index(static_cast<std::size_t>(count_) + 1);
    const bool done = sortIndexOf(*this, key, index.data(), checkBreak);
    permuteRows(index.data());
    return done ? 0 : ERRuserBreak;
}

int qlist::sortByColumns(const sortfieldlist& fields, bool checkBreak)
{
    // The fields name columns by reference or hold calculations: the notation builds their key.
    const LSTsortServices& s = LSTsortServicesGet();
    DMkeyDesc key;
    if (!s.keyFromSortFields || !s.keyFromSortFields(*this, fields, key))
        return 1;
    return sort(key, checkBreak);
}

int qlist::sortIndex(DMkeyDesc& key, std::int32_t* index, bool checkBreak)
{
    if (isRow())
        return 1;
    if (count_ < 1)
        return 0;
    if (kind_ == LSTtext)
        return 1;
    unloadRow();
    return sortIndexOf(*this, key, index, checkBreak) ? 0 : ERRuserBreak;
}

// ---- exchanging and moving rows -----------------------------------------------------------------------

void qlist::exchangeRows(std::int32_t a, std::int32_t b)
{
    if (a < 1 || b < 1 || a > count_ || b > count_ || a == b || isRow())
        return;
    if (partner_) {
        partner_->exchangeFor(a, b);
        return;
    }
    swapRowStorage(a, b);
    notifyChange(LSTchangeRows);
}

void qlist::moveRow(std::int32_t a, std::int32_t b, bool forward)
{
    const std::int32_t lo = a < b ? a : b, hi = a < b ? b : a;
    if (lo < 1 || hi > count_ || isRow())
        return;
    if (lo == hi)
        return;
    if (partner_) {
        partner_->moveFor(lo, hi, forward);
        return;
    }
    rotateRowStorage(lo, hi, forward);
    notifyChange(LSTchangeRows);
}

// ---- the row iterator -----------------------------------------------------------------------------------

LSTiterator::LSTiterator(qlist& list, qlist::rowTest test, DMkeyDesc* key, bool checkBreak, int& error)
    : test_(test), cursor_(std::move(test))
{
    error = 0;
    count_ = list.rowCount();
    if (!key || key->count < 1 || list.getKind() == LSTtext || list.isRow())
        return;
    try {
        index_.assign(static_cast<std::size_t>(count_) + 1, 0);
    } catch (const std::bad_alloc&) {
        error = ERRnoMemory;
        return;
    }
    const LSTsortServices& s = LSTsortServicesGet();
    const bool opened = !(s.workingShown && s.workingShown()) && s.workingOpen && s.workingOpen(LSTsortingText);
    const int e = list.sortIndex(*key, index_.data(), checkBreak);
    if (opened && s.workingClose)
        s.workingClose();
    if (e == 0) {
        sorted_ = true;
        return;
    }
    index_.clear();
    if (e != 1)
        error = e;
}

int LSTiterator::step(qlist& list, int mode, std::int32_t& row)
{
    if (!sorted_)
        return cursor_.step(list, mode, row);
    row = 0;
    if (count_ <= 0 || mode < first || mode > previous)
        return LSTnoMoreRows;
    if (mode == first)
        position_ = 1;
    else if (mode == last)
        position_ = count_;
    else if (mode == next)
        position_ = position_ >= count_ ? count_ + 1 : position_ + 1;
    else
        position_ = position_ <= 1 || position_ > count_ + 1 ? 0 : position_ - 1;
    if (position_ < 1 || position_ > count_) {
        position_ = 0;
        return LSTnoMoreRows;
    }
    row = index_[static_cast<std::size_t>(position_)];
    if (row < 1 || row > (list.isRow() ? 1 : list.rowCount())) {
        row = 0;
        return LSTnoMoreRows;
    }
    return 0;
}

void LSTiterator::free()
{
    test_ = nullptr;
    cursor_ = LSTrowCursor();
    std::vector<std::int32_t>().swap(index_);
    sorted_ = false;
}
