// GIF pictures from outside, as the gif component takes them: raw GIF data is wrapped, wrapped
// data is parsed into frames. Nothing may read past the input, and every frame's image must hold
// exactly width x (height + 1) colour indexes within the reader's limits.
//
// Input: the bytes of a picture value (raw GIF data or the wrapped form).
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "webcomponents/gif/gifread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    std::vector<std::uint8_t> bytes(data, data + size);
    const bool raw = GIFhasSignature(bytes.data(), bytes.size());
    if (!GIFwrap(bytes)) {
        FUZZcheck(!raw);
        return 0;
    }
    FUZZcheck(bytes.size() == size + (raw ? GIFwrapperSize : 0));
    GIFpicture picture = GIFparse(bytes.data(), bytes.size());
    FUZZcheck(!picture.frames.empty() || picture.error != GIFok);
    std::uint64_t total = 0;
    for (const GIFframe& f : picture.frames) {
        const std::uint64_t pixels = std::uint64_t(f.image.width) * (std::uint64_t(f.image.height) + 1);
        FUZZcheck(f.image.pixels.size() == pixels);
        FUZZcheck(pixels <= GIFmaxPixels);
        FUZZcheck(f.colours.size() == (f.colours.empty() ? 0 : std::size_t(f.colourCount) * 4));
        FUZZcheck(f.width <= picture.largestWidth && f.height <= picture.largestHeight);
        total += pixels;
    }
    FUZZcheck(total <= GIFmaxTotalPixels);
    return 0;
}
