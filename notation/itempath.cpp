// The text and the stored tokens of an item chain.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "calc/valueref.h"
#include "core/strings.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/rootitem.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

// The text of one step for the path: method 25 for a by-value step (with the path-text flag
// set), else slot 7, quoted when it asks. separator tells whether a separator goes before it.
// A name that would read back as something else is quoted although it is plain: digits alone
// read as a member number; and the first step shown is read by the calculation tokenizer before
// the notation sees it, which takes a digit as the start of a number, a name only up to a space,
// and a name with a parameter list as a function call.
void stepText(notationitem* it, const RECREF& ctx, fldval& out, bool withObjectNames, bool& separator, bool first,
              bool beforeCall)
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
    if (NOTquoteName(out))
        return;
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    out.getCharPtr(data, length, encoding);
    bool digits = std::all_of(data, data + length, [](unsigned char c) { return c >= '0' && c <= '9'; });
    bool firstOnly =
        first && (beforeCall || (data[0] >= '0' && data[0] <= '9') || std::memchr(data, ' ', size_t(length)));
    if (digits || firstOnly)
        NOTwrapName(out);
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

namespace {

// The path of it appended to result; beforeCall tells that a parameter list follows it directly.
void appendPath(notationitem* it, const RECREF& ctx, fldval& result, bool withObjectNames, bool includeImplicit,
                bool clearFirst, bool beforeCall)
{
    if (clearFirst)
        result.setEmptyChar(0);
    bool call = it->kind() == NOTkindCall;
    if (notationitem* p = it->parent()) {
        appendPath(p, ctx, result, withObjectNames, includeImplicit, false, call);
        if (it->implicit() && !includeImplicit)
            return;
        fldvalbuf text;
        bool separator = true;
        stepText(it, ctx, text, withObjectNames, separator, result.isEmpty(), beforeCall);
        if (text.isEmpty())
            return;
        if (separator && !result.isEmpty()) {
            char sep = char(NOTseparatorChar());
            result.concatChars(&sep, 1, STRtagInternal);
        }
        result.concatVal(text);
        return;
    }
    if (it->implicit() && !includeImplicit && !clearFirst)
        return;
    // An instance reached from a place of its own (a subwindow's, from its field) has that path.
    if (includeImplicit)
        if (std::unique_ptr<notationitem> place{it->headingPlace()}) {
            appendPath(place.get(), ctx, result, withObjectNames, includeImplicit, false, beforeCall);
            return;
        }
    // The group an instance heading the chain belongs to is a step the chain implies: shown with
    // the implicit steps ($fullname), left out where the path is only told (an error's text).
    if (int group = includeImplicit ? it->headingGroup() : 0) {
        std::unique_ptr<notationitem> head(NOTnewPlainItem(int16_t(group), NOTnewItem()));
        appendPath(head.get(), ctx, result, withObjectNames, includeImplicit, false, false);
        fldvalbuf text;
        bool separator = true;
        stepText(it, ctx, text, withObjectNames, separator, false, beforeCall);
        if (text.isEmpty())
            return;
        if (separator) {
            char sep = char(NOTseparatorChar());
            result.concatChars(&sep, 1, STRtagInternal);
        }
        result.concatVal(text);
        return;
    }
    fldvalbuf text;
    bool separator = true;
    stepText(it, ctx, text, withObjectNames, separator, result.isEmpty(), beforeCall);
    if (result.isEmpty())
        result.assign(text), result.makeOwnCopy();
    else
        result.concatVal(text);
}

}  // namespace

void notationitem::fullPath(const RECREF& ctx, fldval& result, bool withObjectNames, bool includeImplicit,
                            bool clearFirst)
{
    appendPath(this, ctx, result, withObjectNames, includeImplicit, clearFirst, false);
}

bool notationitem::putOwnToken(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, const void* data,
                               int32_t length)
{
    return NOTputToken(capacity, buffer, used, kind, data, length, implicit(), byValue());
}

bool notationitem::putOwnText(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, const fldval& text)
{
    fldvalbuf copy;
    copy.assign(text);
    if (copy.type() != fftChar)
        copy.convToChar(0, false);
    copy.convCharset(osText() ? STRtagOs : STRtagInternal);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    copy.getCharPtr(data, length, encoding);
    return putOwnToken(capacity, buffer, used, kind, data, length);
}

bool notationitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    if (id_ != 0)
        return NOTputIdToken(capacity, buffer, used, NOTtokenId, uint16_t(id_), implicit(), byValue());
    fldvalbuf text;
    bool separator = false, quote = false;
    getValue(ctx, text, separator, quote, false);
    return putOwnText(capacity, buffer, used, NOTtokenText, text);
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
