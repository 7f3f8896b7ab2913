// os/clipimage: bitmap headers are little-endian whatever the machine; every
// size they give is checked against the bytes there before a row is read.
#include "os/clipimage.h"

#include <cstring>

#include "os/png.h"

namespace os {

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

// What the bitmap's header says, checked against its length.
struct Dib {
    int32_t width = 0, height = 0;  // height as stored: negative is top row first
    uint16_t bits = 0;
    uint32_t compression = 0;
    size_t headerSize = 0, colours = 0, bitsAt = 0, stride = 0;
    uint32_t rows() const { return uint32_t(height < 0 ? -int64_t(height) : height); }
};

bool readDib(const uint8_t* p, size_t n, Dib& d)
{
    if (!p || n < kInfoHeader)
        return false;
    d.headerSize = le32(p);
    if (d.headerSize < kInfoHeader || d.headerSize > n)
        return false;
    d.width = int32_t(le32(p + 4));
    d.height = int32_t(le32(p + 8));
    d.bits = le16(p + 14);
    d.compression = le32(p + 16);
    uint32_t used = le32(p + 32);
    if (d.width <= 0 || d.height == 0 || d.height == INT32_MIN)
        return false;
    if (d.bits <= 8)
        d.colours = used ? used : (size_t(1) << d.bits);
    if (d.colours > 256)
        return false;
    size_t masks = d.compression == kBitFields && d.headerSize == kInfoHeader ? 12 : 0;
    d.bitsAt = d.headerSize + masks + d.colours * 4;
    d.stride = (uint64_t(d.width) * d.bits + 31) / 32 * 4;
    return d.bitsAt <= n;
}

}  // namespace

bool dibToBmpFile(const uint8_t* dib, size_t n, std::vector<uint8_t>& out)
{
    Dib d;
    if (!readDib(dib, n, d))
        return false;
    out.clear();
    out.reserve(kFileHeader + n);
    put16(out, kBmpMagic);
    put32(out, uint32_t(kFileHeader + n));
    put32(out, 0);
    put32(out, uint32_t(kFileHeader + d.bitsAt));
    out.insert(out.end(), dib, dib + n);
    return true;
}

bool bmpFileToDib(const uint8_t* bmp, size_t n, std::vector<uint8_t>& out)
{
    Dib d;
    if (!bmp || n < kFileHeader || le16(bmp) != kBmpMagic || !readDib(bmp + kFileHeader, n - kFileHeader, d))
        return false;
    out.assign(bmp + kFileHeader, bmp + n);
    return true;
}

bool dibToPng(const uint8_t* dib, size_t n, std::vector<uint8_t>& out)
{
    Dib d;
    if (!readDib(dib, n, d) || (d.compression != kUncompressed && !(d.compression == kBitFields && d.bits == 32)))
        return false;
    if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24 && d.bits != 32)
        return false;
    uint32_t h = d.rows();
    uint64_t w = uint64_t(d.width);
    if (w * h > kPngMaxPixels || d.bitsAt + d.stride * h > n)
        return false;
    const uint8_t* table = dib + d.headerSize + (d.compression == kBitFields && d.headerSize == kInfoHeader ? 12 : 0);
    std::vector<uint8_t> rows(size_t(w) * 3 * h);
    for (uint32_t y = 0; y < h; y++) {
        // Bottom row first unless the height is negative.
        const uint8_t* src = dib + d.bitsAt + d.stride * (d.height > 0 ? h - 1 - y : y);
        uint8_t* dst = rows.data() + size_t(w) * 3 * y;
        for (uint64_t x = 0; x < w; x++, dst += 3) {
            if (d.bits >= 24) {
                memcpy(dst, src + x * (d.bits / 8), 3);
                continue;
            }
            unsigned perByte = 8 / d.bits;
            unsigned shift = 8 - d.bits * (1 + unsigned(x % perByte));
            size_t index = (src[x / perByte] >> shift) & ((1u << d.bits) - 1);
            if (index < d.colours)
                memcpy(dst, table + index * 4, 3);
            else
                memset(dst, 0, 3);
        }
    }
    return pngEncode(uint32_t(w), h, PngBgr24, rows.data(), int32_t(w * 3), nullptr, out) == PngOk;
}

bool pngToDib(const uint8_t* png, size_t n, std::vector<uint8_t>& out)
{
    PngInfo info;
    if (pngInfo(png, n, info) != PngOk || !info.width || !info.height ||
        uint64_t(info.width) * info.height > kPngMaxPixels)
        return false;
    size_t stride = size_t(info.width) * 4;
    std::vector<uint8_t> rows(stride * info.height);
    if (pngDecode(png, n, PngBgra32, rows.data(), int32_t(stride)) != PngOk)
        return false;
    out.clear();
    out.reserve(kInfoHeader + rows.size());
    put32(out, uint32_t(kInfoHeader));
    put32(out, info.width);
    put32(out, info.height);
    put16(out, 1);
    put16(out, 32);
    put32(out, kUncompressed);
    put32(out, uint32_t(rows.size()));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (uint32_t y = info.height; y-- > 0;)
        out.insert(out.end(), rows.begin() + ptrdiff_t(stride * y), rows.begin() + ptrdiff_t(stride * (y + 1)));
    return true;
}

}  // namespace os
