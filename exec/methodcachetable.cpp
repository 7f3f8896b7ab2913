// The keyed index of the method cache and the method line reset: see methodcachetable.h.
#include "exec/methodcachetable.h"

#include <cstring>
#include <new>

#include "core/errors.h"
#include "rows/crb.h"

namespace {

void putBig(uint8_t* p, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        p[i] = uint8_t(value);
}

uint64_t getBig(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

}  // namespace

methodcachetable::methodcachetable()
{
    try {
        block_.reserve(100);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("DMRECDEF", __LINE__);
    }
}

void methodcachetable::setKey(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t value)
{
    putBig(buffer_, reinterpret_cast<uintptr_t>(cls.library), 8);
    putBig(buffer_ + 8, uint32_t(cls.classNumber), 4);
    putBig(buffer_ + 12, uint16_t(id), 2);
    putBig(buffer_ + 14, uint16_t(line), 2);
    putBig(buffer_ + keySize, value, 8);
}

int methodcachetable::lowerBound() const
{
    int low = 0, high = count_;
    while (low < high) {
        int mid = (low + high) / 2;
        if (std::memcmp(at(mid), buffer_, entrySize) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool methodcachetable::lookup(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t& value, int& index)
{
    setKey(cls, id, line, 0);
    index = lowerBound();
    if (index < count_ && std::memcmp(at(index), buffer_, keySize) == 0) {
        value = uintptr_t(getBig(at(index) + keySize, 8));
        return true;
    }
    value = 0;
    return false;
}

void methodcachetable::insert(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t value)
{
    setKey(cls, id, line, value);
    int index = lowerBound();
    if (index < count_ && std::memcmp(at(index), buffer_, entrySize) == 0)
        return;
    try {
        size_t needed = size_t(count_ + 1) * entrySize;
        if (block_.capacity() < needed)
            block_.reserve(needed + 100);
        block_.insert(block_.begin() + ptrdiff_t(index) * entrySize, buffer_, buffer_ + entrySize);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("DMRECDEF", __LINE__);
    }
    ++count_;
}

void methodcachetable::remove(int index, uintptr_t)
{
    if (index < 0 || index >= count_)
        return;
    auto first = block_.begin() + ptrdiff_t(index) * entrySize;
    block_.erase(first, first + entrySize);
    --count_;
}

bool methodcachetable::previous(int& index, uintptr_t& value)
{
    if (index < 0 || index > count_)
        index = count_;
    --index;
    if (index < 0) {
        value = 0;
        return false;
    }
    value = uintptr_t(getBig(at(index) + keySize, 8));
    return true;
}

void SEQattachPackedRow(crb& buffer, const handle* block, int32_t offset, int32_t length)
{
    buffer.setRowSource(block, offset, length, false);
    // The loaded state with no change: what loading a row into the buffer's own block leaves.
    buffer.setLoaded(true);
}
