// Input masks from libraries: a mask text compiled, and, when it is valid, its places queried,
// characters tested and input shown through it.
//
// Input: a byte (bit 0 signed), the mask's length (one byte), the mask, then the input text.
#include <vector>

#include "core/strings.h"
#include "fuzz/harness.h"
#include "values/inputmask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int mode = in.byte();
    const std::string_view text = in.take(in.byte());
    str255 source;
    source.set(text.data(), static_cast<int>(text.size()), STRtagInternal);
    inputmask mask;
    MASKcompile(mask, source, mode & 1);
    str255 message;
    if (!mask.valid) {
        MASKerrorText(mask, message);
        return 0;
    }
    FUZZcheck(mask.length >= 0 && mask.length <= static_cast<int>(sizeof mask.elements));
    for (int n = -1; n <= mask.inputs + 1; ++n) {
        MASKoffsetOfInput(mask, n);
        int place = MASKplaceOfInput(mask, n);
        MASKinputsBefore(mask, place);
    }
    MASKdecimalPlace(mask);
    const std::string_view input = in.rest();
    const auto* chars = reinterpret_cast<const unsigned char*>(input.data());
    const int count = static_cast<int>(input.size());
    for (int n = 0; n < count && n <= mask.inputs; ++n) {
        unsigned char ch = chars[n];
        MASKtestChar(mask, n, ch);
    }
    for (int from = 0; from <= mask.inputs; from += 1 + mask.inputs / 4) {
        int matched = MASKmatch(mask, from, chars, count);
        FUZZcheck(matched >= 0 && matched <= count);
    }
    const int limit = 1 + mode % 255;
    std::vector<unsigned char> shown(static_cast<std::size_t>(limit) + 1);
    int length = 0;
    if (MASKshowText(mask, chars, count, shown.data(), length, limit))
        FUZZcheck(length >= 0 && length <= limit);
    return 0;
}
