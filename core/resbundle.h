// Resource bundles: numbered resources (texts, dialog templates, icons, ...) in one byte block.
//
// Layout, little-endian throughout:
//   0  "ZVRB"                       magic
//   4  u16 version (1)   6  u16 0
//   8  u32 entry count n
//  12  n entries of 16 bytes, sorted by (type, id) with no two alike:
//        u16 type, u16 0, u32 id, u32 offset of the data from the start, u32 length
//  then the data.
// A text resource holds its characters in the OS character set, without a terminator.
// The reader checks every offset and length against the block, so a damaged bundle is refused
// as a whole and never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

enum RESBtype : uint16_t {
    RESBtext = 1,
    RESBdialog = 2,
    RESBicon = 3,
    RESBcursor = 4,
    RESBbitmap = 5,
    RESBdata = 6,
    RESBplist = 7,  // command palette lists (commandpalette.h)
};

class RESbundleReader {
public:
    // False, and an empty reader, when the block is not a sound bundle.
    bool open(const uint8_t* data, size_t size);
    bool isOpen() const { return data_ != nullptr; }
    // The bytes of a resource; false when the bundle has none of that type and id.
    bool find(uint16_t type, uint32_t id, std::string_view& bytes) const;
    uint32_t count() const { return count_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint32_t count_ = 0;
};

class RESbundleWriter {
public:
    // False when the bundle already holds that type and id.
    bool add(uint16_t type, uint32_t id, std::string_view bytes);
    bool has(uint16_t type, uint32_t id) const { return entries_.count({type, id}) != 0; }
    std::vector<uint8_t> bytes() const;

private:
    std::map<std::pair<uint16_t, uint32_t>, std::vector<uint8_t>> entries_;
};
