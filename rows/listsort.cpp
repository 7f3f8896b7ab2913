// Sorting lists, exchanging and moving rows, and the row iterator: see listsort.h.
#include "rows/listsort.h"

#include <cstring>
#include <memory>

#include "core/errnums.h"
#include "core/errors.h"
#include "core/ticks.h"
#include "rows/keydesc.h"
#include "rows/rowcursor.h"
#include "rows/smartlist.h"

namespace {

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
        return checkBreak_ && SYSpollEvents(true, 20, false);
    }

private:
    bool checkBreak_;
    bool working_ = false;
    std::int32_t count_ = 0;
};

// Quicksort and final insertion pass over index[1..n], comparing the rows the entries name with
// cmp(a, b) (below 0, 0, above 0). False after a user break (the index is then as far as it got).
template <class Compare>
bool sortEntries(std::int32_t* index, std::int32_t n, Compare& cmp, sortTicker& ticker, LSTsortStats& stats)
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
            std::int32_t a = index[r.lo + q], b = index[r.lo + 2 * q], c = index[r.lo + 3 * q];
            ++stats.quickComparisons;
            if (ticker.tick())
                return false;
            std::int32_t m1 = a, m2 = b;
            if (cmp(b, a) < 0)
                std::swap(m1, m2);
            std::int32_t pivot;
            ++stats.quickComparisons;
            if (cmp(c, m1) < 0) {
                pivot = m1;
            } else {
                ++stats.quickComparisons;
                pivot = cmp(c, m2) < 0 ? c : m2;
            }
            std::int32_t i = r.lo, j = r.hi;
            while (i <= j) {
                while (true) {
                    ++stats.quickComparisons;
                    if (ticker.tick())
                        return false;
                    if (cmp(index[i], pivot) >= 0)
                        break;
                    ++i;
                }
                while (true) {
                    ++stats.quickComparisons;
                    if (ticker.tick())
                        return false;
                    if (cmp(index[j], pivot) <= 0)
                        break;
                    --j;
                }
                if (i <= j) {
                    std::swap(index[i], index[j]);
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
        const std::int32_t v = index[i];
        std::int32_t j = i - 1;
        while (j >= 1) {
            ++stats.insertionComparisons;
            if (ticker.tick())
                return false;
            if (cmp(index[j], v) <= 0)
                break;
            index[j + 1] = index[j];
            --j;
        }
        index[j + 1] = v;
    }
    return true;
}

// Builds the key of a row, giving calculation parts their value for the row first.
class keyMaker {
public:
    keyMaker(qlist& list, DMkeyDesc& key) : list_(list), key_(key)
    {
        for (int k = 0; k < key.count; ++k)
            if (key.parts[k].calculation)
                calcs_ = true;
    }
    void make(std::int32_t row, unsigned char* out)
    {
        fldvalbuf values[DMkeyMaxParts];
        if (calcs_) {
            const auto& eval = LSTsortServicesGet().evalCalculation;
            for (int k = 0; k < key_.count; ++k) {
                DMkeyPart& p = key_.parts[k];
                if (!p.calculation)
                    continue;
                if (eval)
                    eval(p.calculation, list_, row, values[k]);
                else
                    values[k].setEmpty(fftChar, 0);
                p.source = &values[k];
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
    qlist& list_;
    DMkeyDesc& key_;
    bool calcs_ = false;
};

// Sorts an index of the list's rows, with a key block when it fits, else building keys per
// comparison. False after a break.
bool sortIndexOf(qlist& list, DMkeyDesc& key, std::int32_t* index, bool checkBreak)
{
    const std::int32_t n = list.rowCount();
    for (std::int32_t i = 1; i <= n; ++i)
        index[i] = i;
    lastStats = LSTsortStats{};
    sortTicker ticker(checkBreak);
    keyMaker maker(list, key);
    const std::int32_t length = key.length > 0 ? key.length : 1;
    const std::int64_t block = (static_cast<std::int64_t>(length) + 4) * (static_cast<std::int64_t>(n) + 2);
    bool done;
    if (block <= LSTsortKeyLimit) {
        lastStats.withKeys = true;
        std::unique_ptr<unsigned char[]> keys(new unsigned char[static_cast<std::size_t>(length) * (n + 1)]);
        for (std::int32_t i = 1; i <= n; ++i)
            maker.make(i, keys.get() + static_cast<std::size_t>(i) * length);
        auto cmp = [&](std::int32_t a, std::int32_t b) {
            return key.compare(keys.get() + static_cast<std::size_t>(a) * length,
                               keys.get() + static_cast<std::size_t>(b) * length);
        };
        done = sortEntries(index, n, cmp, ticker, lastStats);
    } else {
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
        done = sortEntries(index, n, cmp, ticker, lastStats);
    }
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
            ERRoutOfMemory("DMLSTSORT", __LINE__);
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
            ERRoutOfMemory("DMLSTSORT", __LINE__);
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
            ERRoutOfMemory("DMLSTSORT", __LINE__);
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
