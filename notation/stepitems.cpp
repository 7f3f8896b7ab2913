// Name, index, computed name and call steps: see stepitems.h. Value items are in valueitem.cpp.
#include "notation/stepitems.h"

#include <algorithm>
#include <cstring>

#include "calc/detokenizer.h"
#include "calc/errnums.h"
#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/threadrec.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"

namespace {

// The text bytes of a character value, as it holds them.
void bytesOf(fldval& v, const unsigned char*& data, int32_t& length)
{
    int encoding = 0;
    data = nullptr;
    length = 0;
    if (v.type() == fftChar)
        v.getCharPtr(data, length, encoding);
}

// The text a step shows: its method 1.
void methodOneText(notationitem& item, const RECREF& ctx, fldval& result)
{
    notationparams params(&item, &ctx, nullptr, NOTnoParams);
    item.callMethod(1, 0, 0, params, result);
}

// Writes a held value's bytes unconverted (embedded calculation tokens must stay as they are).
bool putHeldBytes(notationitem& item, const fldval& held, int kind, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    fldvalbuf copy;
    copy.assign(held);
    const unsigned char* data;
    int32_t length;
    bytesOf(copy, data, length);
    return NOTputToken(capacity, buffer, used, kind, data, length, item.implicit(), item.byValue());
}

// Deletes what the walk built so far unless it lies in the chain of keep.
void dropUnless(notationitem*& soFar, notationitem* keep)
{
    if (!soFar || !NOTisItem(soFar))
        return;
    for (notationitem* it = keep; it; it = it->parent())
        if (it == soFar) {
            soFar = nullptr;
            return;
        }
    delete soFar;
    soFar = nullptr;
}

void numberText(int32_t n, fldval& out)
{
    str15 text;
    stri(n, text);
    text.setTag(STRtagInternal);
    out.setChar(text, 0);
}

}  // namespace

bool NOTisRootName(const strxxx& name)
{
    str255 root;
    NOTgetItemName(60, root);
    return !root.isEmpty() && root.compare(name, true) == 0;
}

// ---- name steps -------------------------------------------------------------------------------------

int nameitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 == 0 && m1 == 0) {
        result.setEmptyChar(0);
        return 1;
    }
    if (m2 == 0 && m1 == 1) {
        result.assign(held_);
        result.makeOwnCopy();
        return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

bool nameitem::writeTokens(const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    return putOwnText(capacity, buffer, used, NOTtokenName, held_);
}

notationitem* nameitem::resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText)
{
    str255 text;
    held_.getChar(text);
    if (!soFar) {
        soFar = NOTnewTopItem();
        soFar->setImplicit(!NOTisRootName(text));
    }
    // Only quoted names keep a "$" in a name step, so the name is looked up as quoted.
    notationitem* below = soFar;
    notationitem* found = NOTfindChildByName(below, ctx, held_, true, true);
    if (found) {
        if (below)
            dropUnless(soFar, found);
        soFar = nullptr;
        return found;
    }
    if (below && below->kind() == NOTkindRoot)
        if (notationitem* column = NOTfileColumnItem(ctx, text.chars(), text.length())) {
            dropUnless(soFar, column);
            soFar = nullptr;
            return column;
        }
    notationitem* before = parent();
    int beforeId = before && before->kind() == 0 ? before->id() : 0;
    if (beforeId == 79 || beforeId == 77) {
        bool detail = beforeId == 79 ? ctx.instance != nullptr : ctx.getInstance() != nullptr;
        int number = !detail          ? NOTerrNotBelowTask
                     : beforeId == 79 ? NOTerrNotBelowTaskOfInstance
                                      : NOTerrNotBelowInstance;
        RTsetErrCode(number, &text);
        error = 1;
        return nullptr;
    }
    error = NOTerrNoName;
    errorText = text;
    return nullptr;
}

// ---- number steps ---------------------------------------------------------------------------------------

numberitem::numberitem(int32_t number, uint32_t* serialOut)
    : notationitem(NOTkindIndex, nullptr, 0, NOTfullChildList(), serialOut), number_(number)
{
    setByValue(true);
}

notationitem* numberitem::duplicate(uint32_t* serialOut)
{
    auto* d = new numberitem(number_, serialOut);
    giveFlagsTo(*d);
    return d;
}

bool numberitem::isSameItem(const RECREF& ctx, notationitem* other)
{
    return other && other->kind() == kind() && static_cast<numberitem*>(other)->number_ == number_ &&
           notationitem::isSameItem(ctx, other);
}

int numberitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 == 0 && (m1 == 0 || m1 == 1 || m1 == NOTidIdent)) {
        if (m1 == 0)
            result.setEmptyChar(0);
        else if (m1 == 1)
            numberText(number_, result);
        else
            result.setLong(number_);
        return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

void numberitem::getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool)
{
    methodOneText(*this, ctx, result);
    separator = true;
    quote = false;
}

bool numberitem::isValid(bool) { return false; }

bool numberitem::writeTokens(const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    return NOTputIdToken(capacity, buffer, used, NOTtokenIndex, uint32_t(number_), implicit(), byValue());
}

notationitem* numberitem::resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText)
{
    if (!soFar)
        return nullptr;
    fldvalbuf number;
    number.setLong(number_);
    notationitem* next = NOTaskMember(soFar, ctx, 41, number);
    if (!next) {
        error = NOTerrNoMember;
        str15 text;
        stri(number_, text);
        errorText = text;
        return nullptr;
    }
    next->setByValue(byValue());
    dropUnless(soFar, next);
    return next;
}

// ---- computed names ------------------------------------------------------------------------------------

namespace {

// One part of a computed name: literal bytes, or a calculation (with its quote flag).
struct namePart {
    bool calculation = false;
    bool quoted = false;
    int32_t start = 0;
    int32_t end = 0;
};

// Steps p over the next part of the text; false at the end or when a calculation is not closed.
bool nextPart(const unsigned char* s, int32_t length, int32_t& p, namePart& part)
{
    if (p >= length)
        return false;
    part = namePart{};
    if (s[p] != 1) {
        part.start = p;
        while (p < length && s[p] != 1)
            ++p;
        part.end = p;
        return true;
    }
    ++p;
    const char* q = NOTnameQuote();
    int32_t ql = int32_t(std::strlen(q));
    if (p + ql <= length && std::memcmp(s + p, q, size_t(ql)) == 0) {
        part.quoted = true;
        p += ql;
    }
    part.calculation = true;
    part.start = p;
    while (p < length) {
        int32_t n = TOKtokenSize(s, p, length, true);
        if (n <= 0)
            break;
        p += n;
    }
    if (p >= length || s[p] != TOKembedEnd)
        return false;
    part.end = p;
    ++p;
    return true;
}

}  // namespace

int computednameitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 != 0 || (m1 != 0 && m1 != 1))
        return notationitem::callMethod(m1, m2, m3, params, result);
    result.setEmptyChar(0);
    if (m1 == 0)
        return 1;
    const unsigned char* s;
    int32_t length;
    bytesOf(held_, s, length);
    RECREF none;
    const RECREF& ctx = params.context ? *params.context : none;
    handle text;
    CALCtextOut out(text);
    namePart part;
    for (int32_t p = 0; nextPart(s, length, p, part);) {
        if (!part.calculation) {
            out.text(s + part.start, part.end - part.start);
            continue;
        }
        handle calculation;
        CALCtextOut calculationOut(calculation);
        int32_t end = part.end;
        TOKdetokenize(ctx, s, part.start, end, calculationOut);
        out.text("[", 1);
        const char* quote = NOTnameQuote();
        const auto quoteLength = int32_t(std::strlen(quote));
        if (part.quoted)
            out.text(quote, quoteLength);
        else if (quoteLength && calculation.length() >= quoteLength &&
                 std::memcmp(calculation.data(), quote, size_t(quoteLength)) == 0)
            out.text(" ", 1);  // a quote right after "[" would flag the calculation as quoted
        out.text(calculation.data(), calculation.length());
        out.text("]", 1);
    }
    result.setCharData(STRtagInternal, text.data(), text.length(), 0);
    return 1;
}

void computednameitem::getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool)
{
    methodOneText(*this, ctx, result);
    separator = true;
    quote = false;
}

bool computednameitem::writeTokens(const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    return putHeldBytes(*this, held_, NOTtokenComputedName, capacity, buffer, used);
}

bool computednameitem::checkUse(const RECREF& ctx, strxxx& message)
{
    const NOTservices& s = NOTserviceTable();
    if (!s.checkCalculation)
        return true;
    const unsigned char* data;
    int32_t length;
    bytesOf(held_, data, length);
    namePart part;
    for (int32_t p = 0; nextPart(data, length, p, part);)
        if (part.calculation && !s.checkCalculation(ctx, data + part.start, part.end - part.start, message))
            return false;
    return true;
}

int computednameitem::buildName(const RECREF& ctx, fldval& out)
{
    const unsigned char* s;
    int32_t length;
    bytesOf(held_, s, length);
    out.setEmptyChar(0);
    const char* q = NOTnameQuote();
    int32_t ql = int32_t(std::strlen(q));
    namePart part;
    int32_t p = 0;
    while (p < length) {
        if (!nextPart(s, length, p, part))
            return CALCerrNotValid;
        if (!part.calculation) {
            out.concatChars(s + part.start, part.end - part.start, STRtagInternal);
            continue;
        }
        CALCparam param;
        param.context = &ctx;
        param.data = s + part.start;
        param.length = part.end - part.start;
        fldvalbuf v;
        int error = CALCevaluate(ctx.getTransaction(), param, CALCasProduced, 255, v);
        if (error)
            return error;
        v.convToChar(0, false);
        if (part.quoted)
            out.concatChars(q, ql, STRtagInternal);
        out.concatVal(v);
        if (part.quoted) {
            out.concatChars(q, ql, STRtagInternal);
            char marker = 31;
            out.concatChars(&marker, 1, STRtagInternal);
        }
    }
    return 0;
}

notationitem* computednameitem::resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText)
{
    fldvalbuf name;
    if (int e = buildName(ctx, name)) {
        error = e;
        return nullptr;
    }
    const unsigned char* text;
    int32_t length;
    bytesOf(name, text, length);
    if (!soFar && length <= 255) {
        str255 plain;
        plain.set(text, length, STRtagInternal);
        FVALREF ref;
        const CALCresolver& r = CALCresolverOps();
        if (r.resolveName && r.resolveName(ctx, plain, ref, false, false)) {
            bool owned = false;
            notationitem* item = ref.getOrMakeItem(owned);
            notationitem* mine = item && !owned ? item->clone() : item;
            if (mine)
                return mine;
        }
    }
    notationitem* parsed = nullptr;
    int32_t stop = length, errorStart = 0, errorEnd = 0;
    int parseError =
        NOTevaluateText(soFar, parsed, ctx, STRtagInternal, text, 0, stop, nullptr, errorStart, errorEnd, false);
    if (!parseError && stop < length) {
        parseError = CALCerrBadName;
        errorStart = stop;
        errorEnd = length;
    }
    if (parseError) {
        if (parsed && NOTisItem(parsed))
            notationitem::deleteChainUpTo(soFar, parsed);
        error = parseError;
        int32_t from = std::max<int32_t>(0, std::min(errorStart, length));
        int32_t to = std::max(from, std::min(errorEnd, length));
        errorText.set(text + from, std::min<int32_t>(to - from, 255), STRtagInternal);
        return nullptr;
    }
    if (parsed->isValid(false)) {
        dropUnless(soFar, parsed);
        return parsed;
    }
    notationitem* result = nullptr;
    bool ok = parsed->resolveChain(ctx, result, error, errorText);
    dropUnless(soFar, parsed);
    delete parsed;
    if (!ok) {
        delete result;
        return nullptr;
    }
    return result;
}

// ---- call steps --------------------------------------------------------------------------------------------

int callitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 != 0 || (m1 != 0 && m1 != 1))
        return notationitem::callMethod(m1, m2, m3, params, result);
    result.setEmptyChar(0);
    if (m1 == 0)
        return 1;
    const unsigned char* s;
    int32_t length;
    bytesOf(held_, s, length);
    RECREF none;
    const RECREF& ctx = params.context ? *params.context : none;
    handle text;
    CALCtextOut out(text);
    out.text("(", 1);
    int count = length > 0 ? TOKitemCount(s, length) : 0;
    char separator = char(LOCchars.parameter);
    for (int i = 1; i <= count; ++i) {
        int kind = 0;
        int32_t offset = 0, size = 0;
        if (!TOKgetItem(i, s, length, false, false, kind, offset, size))
            break;
        if (i > 1)
            out.text(&separator, 1);
        if (size > 0)
            TOKdetokenizeItem(ctx, kind, s + offset, size, out);
    }
    out.text(")", 1);
    result.setCharData(STRtagInternal, text.data(), text.length(), 0);
    return 1;
}

void callitem::getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool)
{
    methodOneText(*this, ctx, result);
    separator = false;
    quote = false;
}

bool callitem::writeTokens(const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    return putHeldBytes(*this, held_, NOTtokenCall, capacity, buffer, used);
}

bool callitem::checkUse(const RECREF& ctx, strxxx& message)
{
    const NOTservices& s = NOTserviceTable();
    const unsigned char* data;
    int32_t length;
    bytesOf(held_, data, length);
    return !s.checkCalculation || length == 0 || s.checkCalculation(ctx, data, length, message);
}

void callitem::callOn(notationitem* owner, const RECREF& ctx, fldval& answer)
{
    const unsigned char* data;
    int32_t length;
    bytesOf(held_, data, length);
    NOTgetChainValue(owner, ctx, 127, 255, length ? data : nullptr, length ? length : NOTnoParams, answer, false);
}

notationitem* callitem::stepOfAnswer(fldval& answer)
{
    if (answer.type() != fftItemRef)
        return NOTnewValueItemTaking(answer);
    notationitem* held = answer.getItemRef(false, true);
    notationitem* next = held && NOTisItem(held) ? held->clone() : nullptr;
    return next ? next : NOTnewPlainItem(0);
}

notationitem* callitem::resolveNext(const RECREF& ctx, notationitem*& soFar, int&, strxxx&)
{
    if (!soFar)
        return nullptr;
    fldvalbuf answer;
    callOn(soFar, ctx, answer);
    notationitem* next = stepOfAnswer(answer);
    dropUnless(soFar, next);
    return next;
}
