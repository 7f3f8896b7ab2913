// PNG pictures from files, the clipboard and web clients: the header read, and pictures of a
// sane size decoded into each row format, top-down and bottom-up.
//
// Input: a format byte (bit 0 24-bit rows, bit 1 bottom row first), then the PNG bytes.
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
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(pixels) * (fmt / 8) + 1);
    // A negative stride: the bottom row comes first, and the buffer points at it.
    os::pngDecode(p, bytes.size(), fmt, rows.data(), mode & 2 ? -stride : stride);
    auto surface = os::Surface::decodePng(p, bytes.size());
    if (surface)
        FUZZcheck(std::uint32_t(surface->width()) == info.width && std::uint32_t(surface->height()) == info.height);
    return 0;
}
