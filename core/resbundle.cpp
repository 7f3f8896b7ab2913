// Resource bundles: see resbundle.h. The reader and the writer below are the only code that knows
// the layout.
#include "core/resbundle.h"

#include <cstring>

namespace {

constexpr size_t headerSize = 12;
constexpr size_t entrySize = 16;
constexpr uint16_t version = 1;

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t keyOf(const uint8_t* entry) { return uint64_t(get16(entry)) << 32 | get32(entry + 4); }

}  // namespace

bool RESbundleReader::open(const uint8_t* data, size_t size)
{
    data_ = nullptr;
    size_ = 0;
    count_ = 0;
    if (!data || size < headerSize || std::memcmp(data, "ZVRB", 4) != 0 || get16(data + 4) != version)
        return false;
    uint32_t n = get32(data + 8);
    if (n > (size - headerSize) / entrySize)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = data + headerSize + size_t(i) * entrySize;
        uint64_t offset = get32(e + 8), length = get32(e + 12);
        if (offset + length > size)
            return false;
        if (i > 0 && keyOf(e - entrySize) >= keyOf(e))
            return false;  // unsorted or doubled: the lookup could not trust it
    }
    data_ = data;
    size_ = size;
    count_ = n;
    return true;
}

bool RESbundleReader::find(uint16_t type, uint32_t id, std::string_view& bytes) const
{
    if (!data_)
        return false;
    uint64_t key = uint64_t(type) << 32 | id;
    uint32_t lo = 0, hi = count_;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        const uint8_t* e = data_ + headerSize + size_t(mid) * entrySize;
        uint64_t k = keyOf(e);
        if (k == key) {
            bytes = std::string_view(reinterpret_cast<const char*>(data_) + get32(e + 8), get32(e + 12));
            return true;
        }
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

bool RESbundleWriter::add(uint16_t type, uint32_t id, std::string_view bytes)
{
    return entries_.emplace(std::pair{type, id}, std::vector<uint8_t>(bytes.begin(), bytes.end())).second;
}

std::vector<uint8_t> RESbundleWriter::bytes() const
{
    std::vector<uint8_t> out{'Z', 'V', 'R', 'B'};
    put16(out, version);
    put16(out, 0);
    put32(out, uint32_t(entries_.size()));
    uint32_t offset = uint32_t(headerSize + entries_.size() * entrySize);
    for (const auto& [key, data] : entries_) {
        put16(out, key.first);
        put16(out, 0);
        put32(out, key.second);
        put32(out, offset);
        put32(out, uint32_t(data.size()));
        offset += uint32_t(data.size());
    }
    for (const auto& entry : entries_)
        out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}
