// Stored SQL text (token kind 32) as libraries keep it: checked, shown as text and as a map of
// token classes. A stream the check refuses must be shown no further than its fault.
//
// Input: the token stream.
#include <vector>

#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/memory.h"
#include "fuzz/harness.h"
#include "sql/sqltokens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const auto n = static_cast<std::int32_t>(size);
    RECREF ctx;
    const int check = SQLTOKcheck(data, n);
    handle text;
    CALCtextOut out(text, 0);
    const int shown = SQLTOKdetokenize(ctx, data, n, out);
    FUZZcheck(shown == check);
    std::vector<std::uint8_t> map(size + 4, 0);
    CALCtextOut mapOut(map.data(), static_cast<std::int32_t>(map.size()));
    SQLTOKdetokenize(ctx, data, n, mapOut);
    FUZZcheck(mapOut.mapPosition() <= static_cast<std::int32_t>(map.size()));
    return 0;
}
