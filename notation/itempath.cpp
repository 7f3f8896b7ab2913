// The text and the stored tokens of an item chain.
#include <cstring>
#include <string>

#include "calc/valueref.h"
#include "core/strings.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

// The text of one step for the path: method 25 for a by-value step (with the path-text flag
// set), else slot 7, quoted when it asks. separator tells whether a separator goes before it.
void stepText(notationitem* it, const RECREF& ctx, fldval& out, bool withObjectNames, bool& separator)
{
    out.setEmptyChar(0);
    separator = true;
    if (it->byValue()) {
        bool old = NOTsetPathText(true);
        notationparams params(it, &ctx, nullptr, NOTnoParams);
        params.request = withObjectNames;
        it->callMethod(25, 0, 0, params, out);
        NOTsetPathText(old);
        out.convToChar(0, false);
        return;
    }
    bool quote = false;
    it->getValue(ctx, out, separator, quote, withObjectNames);
    if (out.type() != fftChar)
        out.convToChar(0, false);
    if (!quote)
        return;
    if (out.isEmpty()) {
        // An empty name still is a step of the path: shown as an empty quoted name, it reads back.
        std::string twice = std::string(NOTnameQuote()) + NOTnameQuote();
        out.setCharData(STRtagInternal, twice.data(), int32_t(twice.size()), 0);
        return;
    }
    NOTquoteName(out);
}

}  // namespace

void notationitem::getTextValue(const RECREF& ctx, fldval& result, bool quote, bool withObjectNames)
{
    result.setEmptyChar(0);
    bool separator = false, wantsQuote = false;
    getValue(ctx, result, separator, wantsQuote, withObjectNames);
    if (wantsQuote && quote) {
        if (result.type() != fftChar)
            result.convToChar(0, false);
        NOTquoteName(result);
    }
}

void notationitem::fullPath(const RECREF& ctx, fldval& result, bool withObjectNames, bool includeImplicit,
                            bool clearFirst)
{
    if (clearFirst)
        result.setEmptyChar(0);
    if (notationitem* p = parent()) {
        p->fullPath(ctx, result, withObjectNames, includeImplicit, false);
        if (implicit() && !includeImplicit)
            return;
        fldvalbuf text;
        bool separator = true;
        stepText(this, ctx, text, withObjectNames, separator);
        if (text.isEmpty())
            return;
        if (separator && !result.isEmpty()) {
            char sep = char(NOTseparatorChar());
            result.concatChars(&sep, 1, STRtagInternal);
        }
        result.concatVal(text);
        return;
    }
    if (implicit() && !includeImplicit && !clearFirst)
        return;
    fldvalbuf text;
    bool separator = true;
    stepText(this, ctx, text, withObjectNames, separator);
    if (result.isEmpty())
        result.assign(text), result.makeOwnCopy();
    else
        result.concatVal(text);
}

bool notationitem::putOwnToken(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, const void* data,
                               int32_t length)
{
    return NOTputToken(capacity, buffer, used, kind, data, length, implicit(), byValue());
}

bool notationitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    if (id_ != 0)
        return NOTputIdToken(capacity, buffer, used, NOTtokenId, uint16_t(id_), implicit(), byValue());
    fldvalbuf text;
    bool separator = false, quote = false;
    getValue(ctx, text, separator, quote, false);
    text.convCharset(osText() ? STRtagOs : STRtagInternal);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    text.getCharPtr(data, length, encoding);
    return putOwnToken(capacity, buffer, used, NOTtokenText, data, length);
}

bool notationitem::writeChainTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used, bool first)
{
    if (first) {
        RECREF vctx = ctx;
        int32_t kind = 0;
        int16_t number = 0;
        if (getVariableRef(true, true, true, vctx, kind, number)) {
            FVALREF ref(kind, number);
            ref.context = vctx;
            // The variable token is at most a few bytes, or a short path when it must name its
            // instance; written into scratch space so that measuring needs no buffer.
            uint8_t scratch[1024];
            int32_t length = 0;
            if (!ref.writeTokens(int32_t(sizeof scratch), scratch, length) || used + length > capacity)
                return false;
            if (buffer)
                std::memcpy(buffer + used, scratch, size_t(length));
            used += length;
            return true;
        }
    }
    if (capacity - used < 3)
        return false;
    int32_t head = used;
    if (buffer) {
        buffer[head] = NOTgroupHead;
        buffer[head + 1] = 0;
        buffer[head + 2] = 0;
    }
    used += 3;
    uint8_t count = 0;
    if (!writeChainItems(ctx, capacity, buffer, used, count)) {
        used = head;
        return false;
    }
    if (buffer)
        buffer[head + 2] = count;
    return true;
}

bool notationitem::writeChainItems(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used, uint8_t& count)
{
    if (notationitem* p = parent())
        if (!p->writeChainItems(ctx, capacity, buffer, used, count))
            return false;
    // The head counts the items in one byte.
    if (count == 255 || !writeTokens(ctx, capacity, buffer, used))
        return false;
    ++count;
    return true;
}
