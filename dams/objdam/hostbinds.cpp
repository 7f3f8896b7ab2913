// The host's bind array as the framework keeps it. The array is the host's own record: its
// entries are made and freed by the host (SQL slots 0 to 2); the framework only gives it room,
// zero-filled (an empty array), and reads the entries' fields. Its layout comes from the host's
// header; nothing of the host's code is called from here.
#include <cstring>
#include <new>

#include "dams/objdam/damframework.h"
#include "sql/componentsql.h"

namespace dam {

namespace {

SQLbindArray& arrayOf(unsigned char* storage) { return *reinterpret_cast<SQLbindArray*>(storage); }
const SQLbindArray& arrayOf(const unsigned char* storage) { return *reinterpret_cast<const SQLbindArray*>(storage); }

}  // namespace

static_assert(sizeof(SQLbindArray) <= 64, "room for the host's bind array");

DAMbindArray::DAMbindArray() { std::memset(storage_, 0, sizeof storage_); }

DAMbindArray::~DAMbindArray() { free(); }

int DAMbindArray::count() const { return int(arrayOf(storage_).entries.size()); }
int32_t DAMbindArray::type(int i) const { return arrayOf(storage_).entries[size_t(i)].type; }
int16_t DAMbindArray::subtype(int i) const { return arrayOf(storage_).entries[size_t(i)].subtype; }
int32_t DAMbindArray::length(int i) const { return arrayOf(storage_).entries[size_t(i)].length; }
void* DAMbindArray::value(int i) const { return arrayOf(storage_).entries[size_t(i)].value; }
int32_t DAMbindArray::direction(int) const { return directionIn; }

void DAMbindArray::free()
{
    SQLbindArray& a = arrayOf(storage_);
    if (!a.entries.empty())
        ECOsqlFreeBinds(storage_, true);
    // The host cleared the entries; the vector's own room is given back here, without running
    // any of the entries' code (there is none left to run).
    if (void* room = static_cast<void*>(a.entries.data()))
        ::operator delete(room);
    std::memset(storage_, 0, sizeof storage_);
}

}  // namespace dam
