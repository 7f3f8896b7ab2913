// A small GIF writer for the tests: LZW codes as an encoder of the format makes them (or literal
// codes only, or any codes given), images with and without interlacing, graphic control blocks
// and colour tables, so that each decoder path is reached by a file of known pixels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace giftest {

class bitWriter {
public:
    void put(int code, int width)
    {
        bits_ |= uint64_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes.push_back(uint8_t(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    std::vector<uint8_t> finish()
    {
        if (count_)
            bytes.push_back(uint8_t(bits_ & 0xFF));
        count_ = 0;
        return bytes;
    }
    std::vector<uint8_t> bytes;

private:
    uint64_t bits_ = 0;
    int count_ = 0;
};

// The code stream of pixels, led by the given number of clear codes.
inline std::vector<uint8_t> lzw(const std::vector<uint8_t>& pixels, int minimum, int leadingClears = 1)
{
    const int clear = 1 << minimum, end = clear + 1;
    int width = minimum + 1, next = clear + 2;
    std::map<std::pair<int, int>, int> table;
    bitWriter out;
    for (int i = 0; i < leadingClears; ++i)
        out.put(clear, width);
    if (pixels.empty()) {
        out.put(end, width);
        return out.finish();
    }
    auto grow = [&] {
        if (next > (1 << width) - 1 && width < 12)
            ++width;
    };
    int current = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        auto it = table.find({current, pixels[i]});
        if (it != table.end()) {
            current = it->second;
            continue;
        }
        out.put(current, width);
        grow();
        if (next < 4096)
            table[{current, pixels[i]}] = next++;
        else {
            out.put(clear, width);
            table.clear();
            width = minimum + 1;
            next = clear + 2;
        }
        current = pixels[i];
    }
    out.put(current, width);
    grow();
    out.put(end, width);
    return out.finish();
}

// Codes given one by one at a fixed width.
inline std::vector<uint8_t> codes(const std::vector<int>& list, int width)
{
    bitWriter out;
    for (int c : list)
        out.put(c, width);
    return out.finish();
}

inline void le16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

inline void subBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data)
{
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = data.size() - i < 255 ? data.size() - i : 255;
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out.push_back(0);
}

struct image {
    int left = 0, top = 0, width = 1, height = 1;
    bool interlaced = false;
    int minimum = 2;
    std::vector<uint8_t> pixels;       // in stream order
    std::vector<uint8_t> codeBytes;    // used instead of the pixels when not empty
    std::vector<uint8_t> localTable;   // RGB triples; its size a power of two
    std::vector<std::vector<uint8_t>> controls;  // graphic control blocks before the image
};

inline uint8_t tableBits(size_t entries)
{
    uint8_t k = 0;
    while ((size_t(2) << k) < entries)
        ++k;
    return k;
}

// A GIF file: header, screen of the given size, an optional global table (RGB triples) and the
// images, then the trailer.
inline std::vector<uint8_t> file(int width, int height, const std::vector<uint8_t>& globalTable,
                                 const std::vector<image>& images, const char* version = "89a")
{
    std::vector<uint8_t> out = {'G', 'I', 'F', uint8_t(version[0]), uint8_t(version[1]), uint8_t(version[2])};
    le16(out, width);
    le16(out, height);
    out.push_back(globalTable.empty() ? 0 : uint8_t(0x80 | tableBits(globalTable.size() / 3)));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), globalTable.begin(), globalTable.end());
    for (const image& im : images) {
        for (const auto& c : im.controls) {
            out.insert(out.end(), {0x21, 0xF9});
            subBlocks(out, c);
        }
        out.push_back(0x2C);
        le16(out, im.left);
        le16(out, im.top);
        le16(out, im.width);
        le16(out, im.height);
        uint8_t flags = im.interlaced ? 0x40 : 0;
        if (!im.localTable.empty())
            flags |= uint8_t(0x80 | tableBits(im.localTable.size() / 3));
        out.push_back(flags);
        out.insert(out.end(), im.localTable.begin(), im.localTable.end());
        out.push_back(uint8_t(im.minimum));
        subBlocks(out, im.codeBytes.empty() ? lzw(im.pixels, im.minimum) : im.codeBytes);
    }
    out.push_back(0x3B);
    return out;
}

// Four colours: black, red, green, blue.
inline std::vector<uint8_t> fourColours() { return {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}; }

}  // namespace giftest
