// A value's text and calculation tokens: a text stored as the tokens of a field-reference item,
// tokens shown as text, and the texts inside an item carried over to OS bytes.
//
// Converting an item's texts to OS bytes finds them through the item's token map (one class code
// per token byte, written where a run of another class starts): literal runs, string contents and
// stored names are text; the bytes of names and texts inside notation paths are text; everything
// else (references, function ids, lengths, key codes, object references) is copied unchanged.
// The conversion between the internal set and the OS set maps byte for byte, so no length or
// header around a converted run changes, and stored tokens stay readable by the token reader.
#include "calc/tokentext.h"

#include <cstring>
#include <vector>

#include "calc/detokenizer.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/memory.h"
#include "values/fldval.h"

namespace {

constexpr int errNotFieldRef = 25261;
constexpr int errUnreadable = 25264;
// The notation's answer for a path item that carries no text.
constexpr int errNoText = 25265;

// Token map classes, as the detokenizer and the parameter lists write them.
enum : std::uint8_t {
    mapLiteral = 1,
    mapCountedName = 3,
    mapPath = 12,
    mapListText = 14,
    mapStoredName = 16,
    mapItemKind = 17,
    mapEnd = 21,
};

void toOs(unsigned char* bytes, std::int32_t n)
{
    if (n <= 0)
        return;
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    unsigned char* out = nullptr;
    std::int32_t outLength = 0;
    CHRSETconvert(STRtagInternal, bytes, n, STRtagOs, out, outLength, scratch, true);
    CHRSETscratchFree(scratch);
}

// An item's bytes with their token map; the map may be shorter (missing codes read as 0).
struct mapped {
    unsigned char* s;
    std::int32_t n;
    const unsigned char* map;
    std::int32_t mapLength;

    int at(std::int32_t i) const { return i < mapLength ? map[i] : 0; }
    mapped slice(std::int32_t from, std::int32_t length) const
    {
        bool inMap = from < mapLength;
        return {s + from, length, inMap ? map + from : map, inMap ? mapLength - from : 0};
    }
    // The class in force after [from, to): the last code written there, else cls.
    int classAfter(std::int32_t from, std::int32_t to, int cls) const
    {
        for (std::int32_t i = to - 1; i >= from; --i)
            if (at(i))
                return at(i);
        return cls;
    }
};

int convertRuns(const RECREF& ctx, const mapped& m, bool firstItemHasOption);

// The texts of a nested item at i (its kind byte); end gets the offset after it. An item whose
// list has an option byte after the first item's header skips that byte.
int convertNestedItem(const RECREF& ctx, const mapped& m, std::int32_t i, bool option, std::int32_t& end)
{
    std::uint8_t head = m.s[i];
    std::int32_t lengthBytes = (head & 0x80) ? 2 : 1;
    if (m.n - i < 1 + lengthBytes)
        return errUnreadable;
    std::int32_t length = lengthBytes == 2 ? std::int32_t(BYTEgetShortBE(m.s + i + 1)) : m.s[i + 1];
    std::int32_t data = i + 1 + lengthBytes + (option ? 1 : 0);
    if (data > m.n || length > m.n - data)
        return errUnreadable;
    if (int err = convertRuns(ctx, m.slice(data, length), (head & 0x7f) == 63))
        return err;
    end = data + length;
    return 0;
}

// The texts of a notation path at i (its 0x7E); end gets the offset after it. The notation reads
// each item's data: names (item kinds 1, 4 and 8) are characters, and the calculations inside
// computed names (5) and parameter lists (6) keep their reference, number and length bytes while
// their texts are converted. Other items, an object reference's stored form among them, are
// copied. Without the notation only plain names (1, 4) are converted.
int convertPath(const RECREF& ctx, const mapped& m, std::int32_t i, std::int32_t& end)
{
    if (m.n - i < 3)
        return errUnreadable;
    const auto& recode = CALCserviceTable().notation.recodePathItem;
    int count = m.s[i + 2];
    std::int32_t p = i + 3;
    for (int k = 0; k < count; ++k) {
        int kind;
        std::int32_t offset, length;
        if (!TOKpathItem(m.s, p, m.n, kind, offset, length))
            return errUnreadable;
        if (recode) {
            int err = recode(ctx, kind, m.s + offset, length);
            if (err && err != errNoText)
                return err;
        } else if (kind == 1 || kind == 4)
            toOs(m.s + offset, length);
    }
    end = p;
    return 0;
}

int convertRuns(const RECREF& ctx, const mapped& m, bool firstItemHasOption)
{
    bool optionPending = firstItemHasOption;
    int cls = 0;
    std::int32_t i = 0;
    while (i < m.n) {
        if (m.at(i))
            cls = m.at(i);
        if (cls == mapEnd)
            return 0;
        std::int32_t end = i + 1;
        if (cls == mapItemKind) {
            if (int err = convertNestedItem(ctx, m, i, optionPending, end))
                return err;
            optionPending = false;
        } else if (cls == mapPath && m.s[i] == TOKpath) {
            if (int err = convertPath(ctx, m, i, end))
                return err;
        } else {
            while (end < m.n && !m.at(end))
                ++end;
            if (cls == mapLiteral || cls == mapCountedName || cls == mapListText || cls == mapStoredName)
                toOs(m.s + i, end - i);
        }
        // After an item or a path, bytes without a code of their own are copied.
        bool structural = end > i + 1 && (cls == mapItemKind || cls == mapPath);
        cls = m.classAfter(i + 1, end, structural ? 0 : cls);
        i = end;
    }
    return 0;
}

}  // namespace

int FVALsetRefItemFromText(fldval& value, const RECREF& context, int itemKind, int tag, const void* text,
                           std::int32_t length, std::int32_t& errorStart, std::int32_t& errorEnd)
{
    errorStart = errorEnd = 0;
    handle internal;
    if (length > 0) {
        if (!internal.setSize(length))
            ERRoutOfMemory("TOKENS", __LINE__);
        std::memcpy(internal.data(), text, static_cast<std::size_t>(length));
        internal.setLength(length);
        CHRSETconvertHandle(tag, STRtagInternal, internal);
    }
    handle tokens;
    tokbuf out{&tokens, 0};
    if (int err = TOKtokenizeItem(context, itemKind, internal.data(), internal.length(), errorStart, errorEnd, out))
        return err;
    value.setRefItem(itemKind, out.data(), out.length());
    return 0;
}

void FVALsetCharFromTokens(fldval& value, const RECREF& context, int itemKind, const unsigned char* tokens,
                           std::int32_t length)
{
    handle* text = ZVnew<handle>();
    CALCtextOut out(*text, 0);
    if (tokens && length > 0)
        TOKdetokenizeItem(context, itemKind, tokens, length, out);
    value.setCharRef(STRtagInternal, text, true, 0);
}

int FVALitemTextToOs(fldval& value, const RECREF& context, const unsigned char* map, std::int32_t mapLength)
{
    if (value.type() != fftFieldRef || value.isEmpty())
        return errNotFieldRef;
    if (value.storage() == fvsInline)
        return 0;  // a kind and a number: no text
    int kind;
    const unsigned char* data;
    std::int32_t length;
    if (!value.getRefItem(kind, data, length) || !data || length <= 0)
        return errNotFieldRef;
    std::vector<unsigned char> item(data, data + length);
    std::vector<unsigned char> built;
    if (!map) {
        built.assign(static_cast<std::size_t>(length) + 4, 0);
        CALCtextOut out(built.data(), length + 4);
        if (!TOKdetokenizeItem(context, kind, item.data(), length, out))
            return errUnreadable;
        // Bytes the walk did not reach (after an end of stream) are not the item's text.
        if (out.mapPosition() < length)
            built[static_cast<std::size_t>(out.mapPosition())] = mapEnd;
        map = built.data();
        mapLength = length;
    }
    mapped m{item.data(), length, map, mapLength < 0 ? 0 : mapLength};
    if (int err = convertRuns(context, m, kind == 63))
        return err;
    value.setRefItem(kind, item.data(), length);
    return 0;
}
