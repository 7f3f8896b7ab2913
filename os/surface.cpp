// os/surface: pixel buffers.
#include "os/surface.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace os {

Surface::Surface(int32_t w, int32_t h, int depth, Pixel fill)
    : w_(std::max(w, 0)), h_(std::max(h, 0)), depth_(depth == 1 ? 1 : 32)
{
    if (int64_t(w_) * h_ > (int64_t(1) << 28))
        throw std::length_error("surface too large");
    px_.assign(size_t(w_) * size_t(h_), mono() ? (fill == kWhitePixel ? kWhitePixel : kBlackPixel) : fill);
}

Pixel Surface::get(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return 0;
    return row(y)[x];
}

void Surface::set(int32_t x, int32_t y, Pixel p)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return;
    row(y)[x] = p;
}

void Surface::fill(Pixel p) { std::fill(px_.begin(), px_.end(), p); }

void Surface::fill(const Rect& r, Pixel p)
{
    Rect c = intersect(r, bounds());
    for (int32_t y = c.top; y < c.bottom; y++)
        std::fill(row(y) + c.left, row(y) + c.right, p);
}

}  // namespace os

// PNG coding of surfaces.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "os/png.h"

namespace os {

int Surface::encodePng(std::vector<uint8_t>& out) const
{
    if (w_ == 0 || h_ == 0)
        return PngBadArgs;
    if (alpha_)
        return pngEncode(uint32_t(w_), uint32_t(h_), PngBgra32, reinterpret_cast<const uint8_t*>(px_.data()), w_ * 4,
                         nullptr, out);
    std::vector<uint8_t> rows(size_t(w_) * 3 * size_t(h_));
    uint8_t* o = rows.data();
    for (Pixel p : px_) {
        *o++ = uint8_t(p);
        *o++ = uint8_t(p >> 8);
        *o++ = uint8_t(p >> 16);
    }
    return pngEncode(uint32_t(w_), uint32_t(h_), PngBgr24, rows.data(), w_ * 3, nullptr, out);
}

int Surface::savePng(const std::string& path) const
{
    std::vector<uint8_t> bytes;
    if (int e = encodePng(bytes))
        return e;
    // Write beside the target and rename, so a reader never sees half a file.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return PngFileError;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return PngFileError;
    }
    return PngOk;
}

std::shared_ptr<Surface> Surface::decodePng(const uint8_t* data, size_t len)
{
    PngInfo info;
    if (pngInfo(data, len, info) != PngOk)
        return nullptr;
    if (uint64_t(info.width) * info.height > kPngMaxPixels)
        return nullptr;
    std::shared_ptr<Surface> s;
    try {
        s = std::make_shared<Surface>(int32_t(info.width), int32_t(info.height));
    } catch (const std::bad_alloc&) {
        return nullptr;  // a picture from outside never ends the process
    }
    if (pngDecode(data, len, PngBgra32, reinterpret_cast<uint8_t*>(s->data()), s->width() * 4) != PngOk)
        return nullptr;
    s->setHasAlpha(info.alphaChannel || info.transparency);
    return s;
}

std::shared_ptr<Surface> Surface::loadPng(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(bytes.data(), bytes.size());
}

}  // namespace os
