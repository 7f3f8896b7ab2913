// Owned byte blocks: the data a queued event carries.
#pragma once

#include <cstdint>
#include <vector>

// A copy of a run of bytes with its length, as queued events carry their data: copied by
// value, never shared.
class ownedbytes {
public:
    ownedbytes() = default;
    ownedbytes(const void* bytes, std::int32_t count) { set(bytes, count); }

    // Holds nothing.
    ownedbytes& clear()
    {
        bytes_.clear();
        return *this;
    }
    // A copy of count bytes (none when count is 0 or less, or there are no bytes).
    void set(const void* bytes, std::int32_t count)
    {
        if (bytes && count > 0)
            bytes_.assign(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + count);
        else
            bytes_.clear();
    }
    // What was held goes, then the copy is taken.
    void assign(const void* bytes, std::int32_t count)
    {
        free();
        set(bytes, count);
    }
    void free() { std::vector<std::uint8_t>().swap(bytes_); }

    std::int32_t size() const { return std::int32_t(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::vector<std::uint8_t>::const_iterator begin() const { return bytes_.begin(); }
    std::vector<std::uint8_t>::const_iterator end() const { return bytes_.end(); }
    bool operator==(const ownedbytes&) const = default;

private:
    std::vector<std::uint8_t> bytes_;
};
