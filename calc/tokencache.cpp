// The thread's cache of compiled token-form calculations: see compiled.h.
//
// A table of entries found by stream address and length, probed in order from the place the
// address gives, so that two streams never take each other's entry: what runs compiled does not
// depend on where the allocator put the streams. When half the table is taken it is emptied
// (but for entries in use) and fills again. An entry moves through three states: seen (the hash
// of the bytes it was seen with), compiled (a copy of the bytes, the prepared stream and its
// program), and refused (a copy of the bytes: they cannot be compiled). The bytes are compared in
// full before a program runs, so a stream changed or freed and another made at the same address
// never runs a program that is not its own. An entry in use (a program running, perhaps
// evaluating another calculation) is never replaced.
#include <cstring>
#include <memory>
#include <vector>

#include "calc/compiled.h"
#include "calc/operands.h"

namespace calcform {

struct tokenEntry {
    enum : uint8_t { empty, seen, compiled, refused };
    const uint8_t* address = nullptr;
    int32_t length = 0;
    uint8_t state = empty;
    int busy = 0;
    uint64_t hash = 0;
    std::vector<uint8_t> bytes;
    handle* prepared = nullptr;
    const cprogram* program = nullptr;

    tokenEntry() = default;
    tokenEntry(const tokenEntry&) = delete;
    tokenEntry& operator=(const tokenEntry&) = delete;
    ~tokenEntry() { clear(); }
    void clear()
    {
        if (prepared) {
            CALCfreePrepared(37, prepared->data(), prepared->length(), false);
            delete prepared;
        }
        prepared = nullptr;
        program = nullptr;
        bytes.clear();
        state = empty;
    }
    bool holds(const uint8_t* stream) const { return std::memcmp(bytes.data(), stream, bytes.size()) == 0; }
};

namespace {

constexpr size_t entries = 1024;       // a power of two
constexpr int takenAtMost = entries / 2;  // then the table is emptied
constexpr int32_t longest = 4096;         // longer calculations run on the machine

struct tokenCache {
    bool on = true;
    int taken = 0;  // entries with an address
    tokenEntry table[entries];
};
thread_local tokenCache cache;

uint64_t hashOf(const uint8_t* d, int32_t n)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int32_t k = 0; k < n; ++k)
        h = (h ^ d[k]) * 0x100000001b3ull;
    return h;
}

size_t placeOf(const uint8_t* stream, int32_t length)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(stream);
    return ((a >> 3) ^ (a >> 11) ^ uintptr_t(length) * 0x9e37u) & (entries - 1);
}

// Empties every entry not in use. An entry in use keeps its place and is found again while the
// probe reaches it; when it is not, its stream just takes a new entry.
void emptyTable()
{
    cache.taken = 0;
    for (tokenEntry& e : cache.table) {
        if (e.busy) {
            ++cache.taken;
            continue;
        }
        e.clear();
        e.address = nullptr;
        e.length = 0;
    }
}

// The entry with a stream's address and length, else null with the first free entry on its
// probe (one with no address: the table has one while it is at most half taken).
tokenEntry* findEntry(const uint8_t* stream, int32_t length, tokenEntry*& free)
{
    for (size_t i = placeOf(stream, length);; i = (i + 1) & (entries - 1)) {
        tokenEntry& e = cache.table[i];
        if (e.address == stream && e.length == length)
            return &e;
        if (!e.address) {
            free = &e;
            return nullptr;
        }
    }
}

// The entry of a stream: its own, else a free one (the caller gives it the stream's address).
tokenEntry& entryFor(const uint8_t* stream, int32_t length)
{
    tokenEntry* free = nullptr;
    if (tokenEntry* e = findEntry(stream, length, free))
        return *e;
    if (cache.taken >= takenAtMost) {
        emptyTable();
        if (tokenEntry* e = findEntry(stream, length, free))
            return *e;
    }
    ++cache.taken;
    return *free;
}

// Notes a stream seen at an entry's place; compiles it when it is seen again unchanged.
void see(tokenEntry& e, const uint8_t* stream, int32_t length)
{
    uint64_t h = hashOf(stream, length);
    bool again = e.state == tokenEntry::seen && e.address == stream && e.length == length && e.hash == h;
    e.clear();
    e.address = stream;
    e.length = length;
    e.hash = h;
    e.state = tokenEntry::seen;
    if (!again)
        return;
    e.bytes.assign(stream, stream + length);
    e.prepared = prepareTokens(stream, length);
    e.program = e.prepared ? programOf(e.prepared->data(), e.prepared->length()) : nullptr;
    e.state = e.program ? tokenEntry::compiled : tokenEntry::refused;
}

}  // namespace

tokenEntry* holdTokenProgram(const uint8_t* stream, int32_t length)
{
    if (!cache.on || !stream || length <= 2 || length > longest)
        return nullptr;
    tokenEntry& e = entryFor(stream, length);
    if (e.address == stream && e.length == length && e.state >= tokenEntry::compiled && e.holds(stream)) {
        if (e.state != tokenEntry::compiled)
            return nullptr;
        ++e.busy;
        return &e;
    }
    if (e.busy)
        return nullptr;
    see(e, stream, length);
    if (e.state != tokenEntry::compiled)
        return nullptr;
    ++e.busy;
    return &e;
}

const cprogram& programOf(const tokenEntry& entry) { return *entry.program; }

void releaseTokenProgram(tokenEntry* entry)
{
    if (entry)
        --entry->busy;
}

void useTokenCache(bool on) { cache.on = on; }

}  // namespace calcform
