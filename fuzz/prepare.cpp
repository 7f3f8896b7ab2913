// The prepared form made from stored calculations: a token stream prepared (with and without list
// cells bound), evaluated in its prepared form, copied and freed.
//
// Input: a byte (bit 0 bind list cells, bits 1 and 2 the kind: a calculation, text with
// calculations, a list of items, a list of items of kind 64), then the tokens.
#include <string>

#include "calc/evaluator.h"
#include "calc/valueref.h"
#include "core/memory.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    static const bool variables = (FUZZinstallVariables(), true);
    (void)variables;
    FUZZinput in(data, size);
    const int mode = in.byte();
    static const std::int16_t kinds[] = {1, 0, 3, 64};
    const std::int16_t kind = kinds[(mode >> 1) & 3];
    const std::string_view bytes = in.rest();
    const auto* tokens = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto n = static_cast<std::int32_t>(bytes.size());
    RECREF ctx;

    handle* prepared = nullptr;
    std::int16_t newKind = 0;
    if (CALCprepare(ctx, kind, tokens, n, newKind, prepared, mode & 1) && prepared) {
        fldvalbuf v;
        CALCparam p{&ctx, newKind, prepared->data(), prepared->length()};
        CALCevaluate(nullptr, p, CALCasProduced, 0, v);
        std::uint8_t* copy = nullptr;
        std::int32_t copyLength = 0;
        CALCcopyPrepared(newKind, prepared->data(), prepared->length(), copy, copyLength, true);
        if (copy) {
            CALCparam q{&ctx, newKind, copy, copyLength};
            fldvalbuf w;
            CALCevaluate(nullptr, q, CALCasProduced, 0, w);
            CALCfreePrepared(newKind, copy, copyLength, true);
        }
        CALCfreePrepared(newKind, prepared->data(), prepared->length(), false);
    }
    delete prepared;

    std::int16_t kindOut = 0;
    std::uint8_t* out = nullptr;
    std::int32_t outLength = 0;
    CALCprepareParam(true, ctx, kind, tokens, n, kindOut, out, outLength, mode & 1);
    if (out) {
        fldvalbuf v;
        CALCparam p{&ctx, kindOut, out, outLength};
        CALCevaluate(nullptr, p, CALCasProduced, 0, v);
        CALCfreePrepared(kindOut, out, outLength, true);
    }
    return 0;
}
