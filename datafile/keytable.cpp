// The sorted key table: see keytable.h.
#include "datafile/keytable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/byteorder.h"

namespace {

// Room taken beyond what an insert needs, so that a run of inserts seldom moves the table.
constexpr size_t growthSlack = 100;

}  // namespace

// The eight zero bytes give a count of 0 at once, so only the kind has to be written. The probe
// entry is left as the caller built it.
void dmkeytable::clear(int kind)
{
    data_.assign(headerLength, '\0');
    BYTEputShortBE(uint16_t(kind), data_.data() + 4);
}

// The table is emptied first, so each failing return below leaves a valid empty table. For the
// same reason stored must not be this table's own stored() string.
bool dmkeytable::load(const std::string& stored, int kind)
{
    clear(kind);
    if (stored.size() < size_t(headerLength))
        return false;
    auto* p = reinterpret_cast<const unsigned char*>(stored.data());
    const uint32_t n = BYTEgetLongBE(p);
    const size_t body = stored.size() - size_t(headerLength);
    const size_t length = size_t(entryLength());
    // The count is checked by division, so a huge stored count cannot overflow a product. With a
    // key length of 12, 40 stored bytes leave a body of 32, and the count must be 2.
    if (BYTEgetShortBE(p + 4) != kind || body % length != 0 || body / length != n)
        return false;
    // Equal neighbours fail as well as misplaced ones: the binary searches and the single match of
    // insert rely on strictly ascending entries. Starting at 1 skips tables of none or one.
    for (uint32_t i = 1; i < n; ++i)
        if (std::memcmp(p + headerLength + (i - 1) * length, p + headerLength + i * length, length) >= 0)
            return false;
    data_ = stored;
    return true;
}

int dmkeytable::kind() const
{
    return data_.size() >= size_t(headerLength) ? BYTEgetShortBE(data_.data() + 4) : 0;
}

// Before the first clear or load there are no header bytes to read, and the table counts as empty.
int32_t dmkeytable::count() const
{
    return data_.size() >= size_t(headerLength) ? int32_t(BYTEgetLongBE(data_.data())) : 0;
}

// Big-endian bytes make the byte order follow the value read as unsigned, so under one key
// negative values sort after positive ones.
void dmkeytable::setProbeValue(int32_t value) { BYTEputLongBE(uint32_t(value), probe_.data() + keyLength_); }

const unsigned char* dmkeytable::entry(int32_t i) const
{
    return reinterpret_cast<const unsigned char*>(data_.data()) + headerLength + size_t(i) * size_t(entryLength());
}

const unsigned char* dmkeytable::entryKey(int32_t i) const { return entry(i); }

int32_t dmkeytable::entryValue(int32_t i) const { return int32_t(BYTEgetLongBE(entry(i) + keyLength_)); }

int dmkeytable::compareKey(int32_t i) const { return std::memcmp(entry(i), probe_.data(), size_t(keyLength_)); }

// Entries before lo are below the probe's key and those from hi on are not. Keys 2, 5, 5, 9 with
// probe 5 move hi to 2, then 1, then lo to 1: the first 5.
int32_t dmkeytable::lowerBound() const
{
    int32_t lo = 0, hi = count();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (compareKey(mid) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int32_t dmkeytable::find(bool withValue) const
{
    const size_t length = withValue ? size_t(entryLength()) : size_t(keyLength_);
    // Entries sharing a key lie side by side, so the walk ends at the first other key. Without the
    // value the first step already matches.
    for (int32_t i = lowerBound(); i < count() && compareKey(i) == 0; ++i)
        if (std::memcmp(entry(i), probe_.data(), length) == 0)
            return i;
    return -1;
}

void dmkeytable::insert()
{
    if (data_.size() < size_t(headerLength))
        clear(0);
    const int32_t n = count();
    const size_t length = size_t(entryLength());
    // Unlike lowerBound this compares the value too, because entries of one key are ordered by it.
    int32_t lo = 0, hi = n;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (std::memcmp(entry(mid), probe_.data(), length) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < n && std::memcmp(entry(lo), probe_.data(), length) == 0)
        return;
    if (data_.capacity() < data_.size() + length)
        data_.reserve(data_.size() + length + growthSlack);
    data_.insert(size_t(headerLength) + size_t(lo) * length, probe_.data(), length);
    BYTEputLongBE(uint32_t(n + 1), data_.data());
}

void dmkeytable::removeEqual()
{
    const size_t length = size_t(entryLength());
    // Going backwards, an erase shifts only entries already visited.
    for (int32_t i = count() - 1; i >= 0; --i)
        if (std::memcmp(entry(i), probe_.data(), length) == 0) {
            data_.erase(size_t(headerLength) + size_t(i) * length, length);
            BYTEputLongBE(uint32_t(count() - 1), data_.data());
        }
}

void dmkeytable::addToValues(int32_t first, int32_t last, int32_t delta)
{
    const size_t length = size_t(entryLength());
    std::vector<std::string> entries;
    entries.reserve(size_t(count()));
    bool changed = false;
    for (int32_t i = 0; i < count(); ++i) {
        std::string e(reinterpret_cast<const char*>(entry(i)), length);
        const int32_t v = entryValue(i);
        // The range is tested as signed numbers, on each entry's old value, so no value is moved
        // twice. The sum must fit 32 signed bits.
        if (v >= first && v <= last) {
            BYTEputLongBE(uint32_t(v + delta), e.data() + keyLength_);
            changed = true;
        }
        entries.push_back(std::move(e));
    }
    if (!changed)
        return;
    // Values moved past one another under one key would leave the table out of order, and two
    // made equal would be there twice: the entries are put in order again, each once.
    auto unsignedLess = [length](const std::string& a, const std::string& b) {
        return std::memcmp(a.data(), b.data(), length) < 0;
    };
    std::sort(entries.begin(), entries.end(), unsignedLess);
    // Moving 5 to 5 by 1 turns values 5 and 6 of one key into two 6s, of which one stays.
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    const int kindWas = kind();
    clear(kindWas);
    for (const std::string& e : entries)
        data_.append(e);
    BYTEputLongBE(uint32_t(entries.size()), data_.data());
}
