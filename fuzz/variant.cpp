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
    // An unknown kind reads as none; every known kind writes back a block of the size read, which
    // reads back to the same value (bytes a value does not use, such as a boolean's beyond 0 and
    // 1 or an item's second header byte, come back in their plain form).
    if (data[0] <= VARdate) {
        FUZZcheck(out.size() == static_cast<std::size_t>(end - data));
        qvariant reread;
        FUZZcheck(reread.readBinary(out.data(), out.data() + out.size()) == out.data() + out.size());
        std::vector<unsigned char> again(static_cast<std::size_t>(reread.binarySize()));
        FUZZcheck(reread.writeBinary(again.data()) == again.data() + again.size());
        FUZZcheck(again.size() == out.size() && std::memcmp(again.data() + 2, out.data() + 2, out.size() - 2) == 0);
    }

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
