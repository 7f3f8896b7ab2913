// Stored calculations shown as text (the method editor, error reports, notation): token streams
// of every kind turned back into text and into a map of token classes, and packed item lists
// walked item by item.
//
// Input: a kind byte (below 128 an index into the table below, else the kind itself), then the
// tokens.
#include <vector>

#include "calc/detokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "fuzz/harness.h"

namespace {

const int kinds[] = {0, 1, 2, 14, 16, 28, 3, 60, 63};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int k = in.byte();
    const int kind = k < 128 ? kinds[k % (sizeof kinds / sizeof kinds[0])] : k;
    const std::string_view bytes = in.rest();
    const auto* tokens = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto n = static_cast<std::int32_t>(bytes.size());
    RECREF ctx;

    handle text;
    CALCtextOut out(text, 0);
    TOKdetokenizeItem(ctx, kind, tokens, n, out);
    std::vector<std::uint8_t> map(bytes.size() + 4, 0);
    CALCtextOut mapOut(map.data(), static_cast<std::int32_t>(map.size()));
    TOKdetokenizeItem(ctx, kind, tokens, n, mapOut);
    FUZZcheck(mapOut.mapPosition() <= static_cast<std::int32_t>(map.size()));

    // From every offset, as the editor shows a part of a line.
    for (std::int32_t start = 0; start < n && start < 64; ++start) {
        handle part;
        CALCtextOut partOut(part, 0);
        std::int32_t end = n;
        TOKdetokenize(ctx, tokens, start, end, partOut);
        FUZZcheck(end >= start && end <= n);
        std::int32_t nameEnd = n;
        handle name;
        CALCtextOut nameOut(name, 0);
        TOKdetokenizeName(ctx, tokens, start, nameEnd, nameOut);
    }

    const int count = TOKitemCount(tokens, n);
    for (int i = 0; i <= count + 1 && i < 300; ++i) {
        int itemKind;
        std::int32_t offset, length;
        for (bool extra : {false, true})
            if (TOKgetItem(i, tokens, n, extra, false, itemKind, offset, length))
                FUZZcheck(offset >= 0 && length >= 0 && offset + length <= n);
    }
    const std::int32_t listSize = TOKitemListSize(tokens, 0, n);
    FUZZcheck(listSize >= 0);
    return 0;
}
