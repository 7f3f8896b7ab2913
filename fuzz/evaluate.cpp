// Stored calculations and parameters, as libraries and web clients carry them: token streams of
// every kind a stored parameter may have evaluated, to a value and as it is produced.
//
// Input: a kind byte (below 128 an index into the table below, else the kind of an item list), a
// wanted-type byte (0 as produced, else a type from 20), then the stored bytes.
#include <string>

#include "calc/evaluator.h"
#include "calc/valueref.h"
#include "fuzz/harness.h"

namespace {

// The kinds of stored parameters (37, the prepared form, lives in memory only and never comes
// from outside).
const std::int16_t kinds[] = {0, 1, 2, 14, 16, 21, 28, 45, 127, 3, 7, 60, 63, 65};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    static const bool variables = (FUZZinstallVariables(), true);
    (void)variables;
    FUZZinput in(data, size);
    const int k = in.byte();
    const std::int16_t kind = k < 128 ? kinds[k % (sizeof kinds / sizeof kinds[0])] : static_cast<std::int16_t>(k);
    const int wanted = in.byte() % 20;
    const std::string_view bytes = in.rest();
    RECREF ctx;
    CALCparam p{&ctx, kind, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                static_cast<std::int32_t>(bytes.size())};

    fldvalbuf v;
    CALCevaluate(nullptr, p, wanted == 0 ? CALCasProduced : 19 + wanted, 0, v);
    std::string text;
    CALCvalueText(v, text);
    fldval* produced = nullptr;
    if (CALCevaluateToValue(nullptr, p, produced) == 0 && produced)
        CALCvalueText(*produced, text);
    return 0;
}
