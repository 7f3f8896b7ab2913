// Variant values in their binary form from outside (remote method parameters): read, written
// again byte for byte, turned into a system value and back, and read once more through Base64.
//
// Input: the binary form.
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "rows/variant.h"
#include "values/fldval.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    qvariant v;
    const unsigned char* end = v.readBinary(data, data + size);
    if (!end) {
        FUZZcheck(v.kind() == VARnone);
        return 0;
    }
    FUZZcheck(end >= data && end <= data + size);
    std::vector<unsigned char> out(static_cast<std::size_t>(v.binarySize()));
    FUZZcheck(v.writeBinary(out.data()) == out.data() + out.size());
    // An unknown kind reads as none; every known kind writes back what was read.
    if (data[0] <= VARdate)
        FUZZcheck(out.size() == static_cast<std::size_t>(end - data) && std::memcmp(out.data() + 2, data + 2, out.size() - 2) == 0);

    fldvalbuf f;
    v.toValue(f);
    qvariant back;
    back.fromValue(f);

    std::int32_t n = 0;
    auto text = v.toBase64(n);
    FUZZcheck(text);
    qvariant again;
    FUZZcheck(again.fromBase64(text.get(), n) || out.size() <= 2);
    std::int32_t c = v.getInteger();
    (void)c;
    v.convert(VARcharacter);
    return 0;
}
