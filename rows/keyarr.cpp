// The sorted key array: binary search, insertion and removal over a block.
#include "rows/keyarr.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/strings.h"

namespace {

constexpr const char* moduleTag = "DMKEYARR";

constexpr int headerSize = 8;
constexpr int growSlack = 100;

// Makes the holder's block an empty one of the kind.
void makeEmptyBlock(handle& h, int kind)
{
    if (!h.setSize(headerSize))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memset(h.data(), 0, headerSize);
    BYTEputShortBE(static_cast<std::uint16_t>(kind), h.data() + 4);
    h.setLength(headerSize);
}

}  // namespace

void KEYARRnewBlock(handle& holder, int kind)
{
    holder.setSize(0);
    makeEmptyBlock(holder, kind);
}

bool KEYARRcheck(const handle& holder, int keyLength, int kind)
{
    if (!holder.hasData() || holder.length() < headerSize || holder.length() > holder.size())
        return false;
    const std::int64_t count = static_cast<std::int32_t>(BYTEgetLongBE(holder.data()));
    if (count < 0 || headerSize + count * (keyLength + 4) > holder.length())
        return false;
    return kind == 0 || BYTEgetShortBE(holder.data() + 4) == kind;
}

keyarr::keyarr(int keyLength, unsigned char* work, bool create, int valueSize)
    : keyLen_(static_cast<std::int16_t>(keyLength)),
      entryLen_(static_cast<std::int16_t>(keyLength + (valueSize == 8 ? 8 : 4)))
{
    attachWork(work);
    if (create) {
        block_ = new handle;
        owns_ = true;
        makeEmptyBlock(*block_, 1);
    }
}

keyarr::keyarr(handle& holder, int keyLength, unsigned char* work)
    : block_(&holder), keyLen_(static_cast<std::int16_t>(keyLength)),
      entryLen_(static_cast<std::int16_t>(keyLength + 4))
{
    attachWork(work);
    if (!holder.hasData() || holder.length() < headerSize)
        makeEmptyBlock(holder, 0);
    else
        count_ = static_cast<std::int32_t>(BYTEgetLongBE(holder.data()));
}

keyarr::~keyarr()
{
    if (owns_)
        delete block_;
}

void keyarr::attachWork(unsigned char* work)
{
    if (work) {
        cur_ = work;
    } else {
        ownWork_.assign(static_cast<std::size_t>(entryLen_), 0);
        cur_ = ownWork_.data();
    }
}

int keyarr::compare(const unsigned char* entry, bool whole) const { return compareBytes(entry, whole); }

int keyarr::compareBytes(const unsigned char* entry, bool whole) const
{
    int r = std::memcmp(cur_, entry, static_cast<std::size_t>(whole ? entryLen_ : keyLen_));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void keyarr::reset(int kind)
{
    if (!block_)
        return;
    makeEmptyBlock(*block_, kind);
    count_ = 0;
}

void keyarr::setKeyFromText(const unsigned char* text, int length, int tag, std::int32_t number)
{
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    const unsigned char* bytes = text;
    std::int32_t n = length < 0 ? 0 : length;
    if (tag != STRtagInternal && n > 0) {
        unsigned char* out = nullptr;
        std::int32_t outLength = 0;
        if (CHRSETconvert(tag, text, n, STRtagInternal, out, outLength, scratch, false)) {
            bytes = out;
            n = outLength;
        }
    }
    std::memset(cur_, 0, static_cast<std::size_t>(keyLen_));
    std::memcpy(cur_, bytes, static_cast<std::size_t>(n < keyLen_ ? n : keyLen_));
    CHRSETconvertCase(STRtagInternal, cur_, keyLen_, true);
    CHRSETscratchFree(scratch);
    setCurrentNumber(number);
}

void keyarr::setKey(const unsigned char* key) { std::memcpy(cur_, key, static_cast<std::size_t>(keyLen_)); }

std::int32_t keyarr::currentNumber() const { return static_cast<std::int32_t>(BYTEgetLongBE(cur_ + keyLen_)); }

void keyarr::setCurrentNumber(std::int32_t number)
{
    BYTEputLongBE(static_cast<std::uint32_t>(number), cur_ + keyLen_);
}

std::int32_t keyarr::numberAt(const unsigned char* entry) const
{
    return static_cast<std::int32_t>(BYTEgetLongBE(entry + keyLen_));
}

void keyarr::setValue(std::uint64_t value)
{
    for (int i = entryLen_ - 1; i >= keyLen_; --i, value >>= 8)
        cur_[i] = static_cast<unsigned char>(value);
}

std::uint64_t keyarr::valueAt(const unsigned char* entry) const
{
    std::uint64_t v = 0;
    for (int i = keyLen_; i < entryLen_; ++i)
        v = v << 8 | entry[i];
    return v;
}

const unsigned char* keyarr::entries() const { return block_ ? data() + headerSize : nullptr; }

const unsigned char* keyarr::entryAt(std::int32_t index) const
{
    return entries() + static_cast<std::ptrdiff_t>(index) * entryLen_;
}

bool keyarr::find(bool whole, std::int32_t& index, const unsigned char** entry) const
{
    if (entry)
        *entry = nullptr;
    if (!block_)
        return false;
    if (index >= 0) {
        for (std::int32_t i = index + 1; i < count_; ++i) {
            if (compare(entryAt(i), whole) == 0) {
                index = i;
                if (entry)
                    *entry = entryAt(i);
                return true;
            }
        }
        index = count_;
        return false;
    }
    // Lower bound: the first entry that the current one is not larger than.
    std::int32_t lo = 0, hi = count_;
    while (lo < hi) {
        std::int32_t mid = lo + (hi - lo) / 2;
        if (compare(entryAt(mid), whole) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    if (lo == count_)
        return false;
    if (entry)
        *entry = entryAt(lo);
    return compare(entryAt(lo), whole) == 0;
}

bool keyarr::next(std::int32_t& index, std::int32_t& number) const
{
    if (index + 1 >= count_) {
        index = count_;
        return false;
    }
    ++index;
    number = numberAt(entryAt(index));
    return true;
}

bool keyarr::prev(std::int32_t& index, std::int32_t& number) const
{
    if (index < 0 || index > count_)
        index = count_;
    if (index == 0)
        return false;
    --index;
    number = numberAt(entryAt(index));
    return true;
}

void keyarr::storeCount()
{
    BYTEputLongBE(static_cast<std::uint32_t>(count_), data());
    block_->setLength(headerSize + count_ * entryLen_);
}

void keyarr::insert()
{
    if (!block_)
        return;
    std::int32_t at = -1;
    if (search(true, at))
        return;
    const std::int32_t needed = headerSize + (count_ + 1) * entryLen_;
    if (block_->size() < needed) {
        const std::int32_t used = block_->length();
        if (!block_->setSize(needed + growSlack))
            ERRoutOfMemory(moduleTag, __LINE__);
        block_->setLength(used);
    }
    unsigned char* place = data() + headerSize + static_cast<std::ptrdiff_t>(at) * entryLen_;
    std::memmove(place + entryLen_, place, static_cast<std::size_t>((count_ - at) * entryLen_));
    std::memcpy(place, cur_, static_cast<std::size_t>(entryLen_));
    ++count_;
    storeCount();
}

void keyarr::removeAt(std::int32_t index)
{
    if (!block_ || index < 0 || index >= count_)
        return;
    unsigned char* place = data() + headerSize + static_cast<std::ptrdiff_t>(index) * entryLen_;
    std::memmove(place, place + entryLen_, static_cast<std::size_t>((count_ - index - 1) * entryLen_));
    std::memset(data() + headerSize + static_cast<std::ptrdiff_t>(count_ - 1) * entryLen_, 0,
                static_cast<std::size_t>(entryLen_));
    --count_;
    storeCount();
}

void keyarr::removeCurrent()
{
    std::int32_t at = -1;
    while (search(true, at)) {
        removeAt(at);
        at = -1;
    }
}

void keyarr::renumber(std::int32_t low, std::int32_t high, std::int32_t delta)
{
    if (!block_)
        return;
    for (std::int32_t i = 0; i < count_; ++i) {
        unsigned char* number = data() + headerSize + static_cast<std::ptrdiff_t>(i) * entryLen_ + keyLen_;
        std::int32_t n = static_cast<std::int32_t>(BYTEgetLongBE(number));
        if (n >= low && n <= high)
            BYTEputLongBE(static_cast<std::uint32_t>(n + delta), number);
    }
}
