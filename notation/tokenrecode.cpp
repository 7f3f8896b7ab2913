// Recoding the texts of stored notation tokens: see tokenrecode.h.
#include "notation/tokenrecode.h"

#include <cstring>
#include <vector>

#include "calc/tokens.h"
#include "calc/tokentext.h"
#include "core/byteorder.h"
#include "core/charmap.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

// The recoder's answer for tokens it cannot walk.
constexpr int errUnwalkable = 25264;
// The item kind of a plain calculation.
constexpr int calculationKind = 1;
// The opening byte of a calculation inside a computed name, and its closing bracket.
constexpr uint8_t calculationMark = 1;
constexpr uint8_t calculationEnd = ']';

void toOs(uint8_t* bytes, int32_t n)
{
    if (n <= 0)
        return;
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    unsigned char* out = nullptr;
    int32_t outLength = 0;
    CHRSETconvert(STRtagInternal, bytes, n, STRtagOs, out, outLength, scratch, true);
    CHRSETscratchFree(scratch);
}

// The texts of one calculation's tokens, in place (their length never changes).
int recodeCalculation(const RECREF& ctx, int kind, uint8_t* tokens, int32_t length)
{
    if (length <= 0)
        return 0;
    fldvalbuf item;
    item.setRefItem(kind, tokens, length);
    if (int err = FVALitemTextToOs(item, ctx))
        return err;
    int itemKind = 0;
    const unsigned char* data = nullptr;
    int32_t recoded = 0;
    if (!item.getRefItem(itemKind, data, recoded) || recoded != length || !data)
        return errUnwalkable;
    std::memcpy(tokens, data, size_t(length));
    return 0;
}

// A computed name: literal text, and per calculation the mark, the name quote when one follows,
// the calculation's tokens and "]".
int recodeComputedName(const RECREF& ctx, std::vector<uint8_t>& s)
{
    const char* quote = NOTnameQuote();
    auto quoteLength = int32_t(std::strlen(quote));
    auto end = int32_t(s.size());
    int32_t p = 0;
    while (p < end) {
        if (s[size_t(p)] != calculationMark) {
            int32_t from = p;
            while (p < end && s[size_t(p)] != calculationMark)
                ++p;
            toOs(s.data() + from, p - from);
            continue;
        }
        ++p;
        if (quoteLength && p + quoteLength <= end && std::memcmp(s.data() + p, quote, size_t(quoteLength)) == 0)
            p += quoteLength;
        int32_t from = p;
        while (p < end) {
            int32_t n = TOKtokenSize(s.data(), p, end, true);
            if (n <= 0)
                break;
            p += n;
        }
        if (p >= end || s[size_t(p)] != calculationEnd)
            return errUnwalkable;
        if (int err = recodeCalculation(ctx, calculationKind, s.data() + from, p - from))
            return err;
        ++p;
    }
    return 0;
}

// A parameter list: the count, then per parameter its calculation kind (the high bit announcing a
// two-byte length), its length and its tokens.
int recodeParameters(const RECREF& ctx, std::vector<uint8_t>& s)
{
    auto end = int32_t(s.size());
    if (end < 1)
        return errUnwalkable;
    int count = s[0];
    int32_t p = 1;
    for (int i = 0; i < count; ++i) {
        if (p >= end)
            return errUnwalkable;
        uint8_t head = s[size_t(p)];
        int32_t lengthBytes = (head & 0x80) ? 2 : 1;
        if (end - p < 1 + lengthBytes)
            return errUnwalkable;
        int32_t length = lengthBytes == 2 ? int32_t(BYTEgetShortBE(s.data() + p + 1)) : s[size_t(p + 1)];
        int32_t data = p + 1 + lengthBytes;
        if (length > end - data)
            return errUnwalkable;
        if (int err = recodeCalculation(ctx, head & 0x7F, s.data() + data, length))
            return err;
        p = data + length;
    }
    return 0;
}

}  // namespace

namespace {

// The recoded data of a token of a kind; the bytes are left as they came on an error.
int recodeData(const RECREF& ctx, int kind, std::vector<uint8_t>& bytes)
{
    switch (kind) {
    case NOTtokenText:
    case NOTtokenName:
    case NOTtokenMemberName: toOs(bytes.data(), int32_t(bytes.size())); return 0;
    case NOTtokenComputedName: return recodeComputedName(ctx, bytes);
    case NOTtokenCall: return recodeParameters(ctx, bytes);
    default: return NOTerrNoTextToken;
    }
}

}  // namespace

int NOTrecodeToken(const RECREF& ctx, int kind, const uint8_t* data, int32_t length, bool implicit, bool byValue,
                   fldval& out)
{
    if (length < 0 || (length > 0 && !data))
        return errUnwalkable;
    std::vector<uint8_t> bytes(data, data + length);
    if (int err = recodeData(ctx, kind, bytes))
        return err;
    return NOTappendToken(kind, implicit, byValue, bytes.data(), length, out);
}

int NOTrecodeTokenData(const RECREF& ctx, int kind, uint8_t* data, int32_t length)
{
    if (length < 0 || (length > 0 && !data))
        return errUnwalkable;
    std::vector<uint8_t> bytes(data, data + length);
    if (int err = recodeData(ctx, kind, bytes))
        return err;
    if (length > 0)
        std::memcpy(data, bytes.data(), size_t(length));
    return 0;
}
