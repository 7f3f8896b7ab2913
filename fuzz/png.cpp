// PNG pictures from files, the clipboard and web clients: the header read, and pictures of a
// sane size decoded into each row format, top-down and bottom-up. Both decodes answer alike and
// hold the same rows, in the other order; rows that decoded are written again without loss and
// decode to the same rows.
//
// Input: a format byte (bit 0 24-bit rows), then the PNG bytes.
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "os/png.h"
#include "os/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int mode = in.byte();
    const std::string_view bytes = in.rest();
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    os::PngInfo info;
    if (os::pngInfo(p, bytes.size(), info) != os::PngOk)
        return 0;
    // Large pictures are the decoder's own business to refuse; the fuzzer is kept quick.
    const std::uint64_t pixels = std::uint64_t(info.width) * info.height;
    if (pixels > (1u << 20))
        return 0;
    const os::PngFormat fmt = mode & 1 ? os::PngBgr24 : os::PngBgra32;
    const std::int32_t stride = static_cast<std::int32_t>(info.width * (fmt / 8));
    const std::size_t bytesPerRow = static_cast<std::size_t>(stride);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(pixels) * (fmt / 8) + 1);
    std::vector<std::uint8_t> upwards(rows.size());
    const int down = os::pngDecode(p, bytes.size(), fmt, rows.data(), stride);
    // A negative stride: the bottom row comes first, and the buffer points at it.
    const int up = os::pngDecode(p, bytes.size(), fmt, upwards.data(), -stride);
    FUZZcheck(down == up);
    if (down == os::PngOk && pixels > 0) {
        for (std::uint32_t y = 0; y < info.height; ++y)
            FUZZcheck(std::memcmp(rows.data() + y * bytesPerRow, upwards.data() + (info.height - 1 - y) * bytesPerRow,
                                  bytesPerRow) == 0);
        // What decoded is written again without loss, and decodes to the same rows.
        std::vector<std::uint8_t> again;
        FUZZcheck(os::pngEncode(info.width, info.height, fmt, rows.data(), stride, nullptr, again) == os::PngOk);
        std::vector<std::uint8_t> back(rows.size());
        FUZZcheck(os::pngDecode(again.data(), again.size(), fmt, back.data(), stride) == os::PngOk);
        FUZZcheck(std::memcmp(back.data(), rows.data(), rows.size() - 1) == 0);
    }
    auto surface = os::Surface::decodePng(p, bytes.size());
    if (surface)
        FUZZcheck(std::uint32_t(surface->width()) == info.width && std::uint32_t(surface->height()) == info.height);
    return 0;
}
