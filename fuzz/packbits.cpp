// Packed colour picture rows from libraries, icon files and picture files: unpacked to an
// expected length, packed again, and the colour picture operations run in place on a whole
// block. Nothing may read or write past a buffer, and what unpacks must pack and unpack the same.
//
// Input: the expected length (two bytes), then either packed bytes (mode byte 0) or a colour
// picture block (any other mode byte).
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "platform/colpix.h"
#include "platform/packbits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int32_t expected = in.u16();
    const int mode = in.byte();
    const std::string_view rest = in.rest();
    std::vector<uint8_t> bytes(rest.begin(), rest.end());
    const auto n = static_cast<int32_t>(bytes.size());

    if (mode == 0) {
        handle out;
        if (PICunpackBits(bytes.data(), n, expected, out)) {
            FUZZcheck(out.length() == expected);
            handle packed, back;
            if (PICpackBits(out.data(), out.length(), packed)) {
                FUZZcheck(packed.length() <= expected);
                FUZZcheck(PICunpackBits(packed.data(), packed.length(), expected, back));
                FUZZcheck(std::memcmp(back.data(), out.data(), size_t(expected)) == 0);
            }
        }
        return 0;
    }
    handle h;
    if (n <= 0 || !h.setSize(n))
        return 0;
    std::memcpy(h.data(), bytes.data(), bytes.size());
    h.setLength(n);
    COLPIXapplySystemColours(h);
    if (COLPIXunpack(h)) {
        std::vector<uint8_t> unpacked(h.data(), h.data() + h.length());
        if (COLPIXpack(h)) {
            FUZZcheck(COLPIXunpack(h));
            FUZZcheck(std::vector<uint8_t>(h.data(), h.data() + h.length()) == unpacked);
        }
    } else {
        COLPIXpack(h);
    }
    return 0;
}
