// The keyed index of the method cache: see methodcachetable.h.
#include "exec/methodcachetable.h"

namespace {

void putBig(uint8_t* p, uint64_t value, int bytes)
{
    // Fills from the last byte back, so 0x0102 in two bytes becomes 01 02 and byte order matches
    // unsigned numeric order.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        p[i] = uint8_t(value);
}

}  // namespace

// The table's own block, made at once; the entry buffer is the table's.
methodcachetable::methodcachetable() : RECDEFkeyArray(keySize, buffer_, true, 8) {}

void methodcachetable::setKey(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t value)
{
    putBig(buffer_, reinterpret_cast<uintptr_t>(cls.library), 8);
    putBig(buffer_ + 8, uint32_t(cls.classNumber), 4);
    // The sign bit is stored as it stands: -1 becomes FF FF and sorts after 32767.
    putBig(buffer_ + 12, uint16_t(id), 2);
    putBig(buffer_ + 14, uint16_t(line), 2);
    RECDEFkeyArray::setValue(value);
}

bool methodcachetable::lookup(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t& value, int& index)
{
    // The zero only fills the value bytes; this overwrites whatever entry the shared buffer held.
    setKey(cls, id, line, 0);
    int32_t at = -1;
    const unsigned char* entry = nullptr;
    bool found = RECDEFkeyArray::find(false, at, &entry);
    index = at;
    value = found ? uintptr_t(valueAt(entry)) : 0;
    return found;
}

void methodcachetable::insert(const THRVclassRef& cls, int16_t id, int16_t line, uintptr_t value)
{
    setKey(cls, id, line, value);
    RECDEFkeyArray::insert();
}

void methodcachetable::remove(int index, uintptr_t) { RECDEFkeyArray::removeAt(index); }

int methodcachetable::compare(const unsigned char* entry, bool whole) const
{
    return RECDEFkeyArray::compareBytes(entry, whole);
}

bool methodcachetable::previous(int& index, uintptr_t& value)
{
    // With three entries, -1 becomes 3 and the step below reaches 2, the last entry.
    if (index < 0 || index > count())
        index = count();
    --index;
    // The index is left at -1, so calling again after false restarts the walk from the end.
    if (index < 0) {
        value = 0;
        return false;
    }
    value = uintptr_t(valueAt(entryAt(index)));
    return true;
}
