// The value table: a component's view of the host's values (fldval).
//
// Text crosses in the OS character set: the host converts on the way out and takes what comes in
// as OS characters. A setter with a keep flag may store the component's data by reference only
// when the flag allows it; otherwise the value is made an owned copy before the slot returns.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/datestamp.h"
#include "core/memory.h"
#include "core/strings.h"
#include "external/cbguard.h"
#include "rows/crb.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "calc/evaluator.h"
#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "datafile/dataman.h"
#include "datafile/threadctx.h"
#include "fields/field.h"
#include "platform/wnd.h"
#include "windows/winst.h"

namespace {

using cbslot::lax;
using cbslot::strict;

// Values that cross in call records are made with new and freed with delete (ECIfree): the value
// slots keep to the same pair.
fldval* valueNew()
{
    auto* v = new fldval;
    v->setEmpty(fftEmpty, FVALdefaultSubtype);
    return v;
}

void valueDelete(fldval* v)
{
    if (!v)
        return;
    v->freeData();
    delete v;
}

uint8_t isEmpty(fldval& v) { return v.isEmpty(); }
uint8_t isNull(fldval& v) { return v.storage() == fvsNull; }
uint8_t holdsList(fldval& v) { return v.storage() == fvsList; }

// False when the text did not fit or could not be converted whole.
uint8_t getChar(fldval& v, strxxx& out)
{
    v.getChar(out);
    bool whole = out.convertCharset(STRtagOs);
    if (!whole)
        return 0;
    if (v.type() == fftChar && v.isLongText())
        return 0;
    return 1;
}

// The OS characters of the text, at most maximum of them; converted on a copy.
int32_t getChars(fldval& v, int32_t maximum, char* buffer, int32_t* length, uint8_t)
{
    fldval copy;
    copy.assign(v);
    copy.makeOwnCopy();
    const unsigned char* data = nullptr;
    int32_t n = 0;
    copy.getCharData(STRtagOs, data, n);
    int32_t count = n < 0 ? 0 : (maximum < n ? (maximum < 0 ? 0 : maximum) : n);
    if (!buffer)
        count = 0;
    if (count > 0)
        std::memcpy(buffer, data, size_t(count));
    copy.freeData();
    if (length)
        *length = count;
    return count;
}

void setChar(fldval& v, const strxxx& text) { v.setChar(text, FVALdefaultSubtype); }

void setCharData(fldval& v, const char* chars, int32_t length)
{
    if (length < 0 || (!chars && length > 0))
        return;
    v.setCharData(STRtagOs, chars, length, FVALdefaultSubtype);
}

uint8_t isLongText(fldval& v) { return v.type() == fftChar && v.isLongText(); }

void getNum(fldval& v, double& number, int32_t& places, uint8_t& ok)
{
    int dp = 0;
    bool good = false;
    number = v.getNum(dp, good);
    places = dp;
    ok = good;
}

void setNum(fldval& v, const double& number, int32_t places) { v.setNum(number, places); }
int32_t getLong(fldval& v) { return v.getLong(); }
void setLong(fldval& v, int32_t n) { v.setLong(n); }

void getDate(fldval& v, datestamptype& stamp, int32_t subtype, uint8_t& ok)
{
    bool good = false;
    v.getDate(stamp, subtype, good);
    ok = good;
}

void setDate(fldval& v, const datestamptype& stamp, int32_t subtype) { v.setDate(stamp, subtype); }
int16_t getBool(fldval& v) { return v.getBool(); }
void setBool(fldval& v, int16_t b) { v.setBool(b, FVALdefaultSubtype); }

void getList(fldval& v, uint8_t copy, lsthandle& out, uint8_t)
{
    out.setList(v.getList(copy, false, true));
}

uint8_t setList(fldval& v, qlist* list, uint8_t keep, uint8_t row)
{
    if (!qlist::isValid(list))
        return 0;
    v.setList(list, keep, row);
    if (!keep)
        v.makeOwnCopy();
    return 1;
}

void getBinary(fldval& v, int32_t maximum, void* buffer, int32_t& length)
{
    v.getBinary(maximum < 0 ? 0 : maximum, buffer, length);
}

int32_t getDataSize(fldval& v) { return v.getDataSize(); }

void setData(fldval& v, int32_t type, const void* data, int32_t length, int32_t subtype)
{
    if (length < 0 || (!data && length > 0))
        return;
    v.setData(type, data, length, subtype);
}

uint8_t conv(fldval& v, int32_t type, int32_t subtype) { return v.conv(type, subtype); }

void concatChars(fldval& v, const char* chars, int32_t length)
{
    if (length > 0 && chars)
        v.concat(chars, length, STRtagOs);
}

void concatVal(fldval& v, fldval& other) { v.concatVal(other); }
void concatStr(fldval& v, const strxxx& text) { v.concatStr(text); }
int32_t compare(fldval& v, fldval& other) { return v.compare(other); }
int16_t compareTexts(fldval& v, fldval& other, int32_t option) { return int16_t(v.compareChars(other, option)); }
int16_t compareCharStr(fldval& v, const strxxx& text, int32_t option) { return int16_t(v.compareCharStr(text, option)); }
int32_t posVal(fldval& v, fldval& other) { return v.posVal(other); }

int32_t posChars(fldval& v, const char* chars, int32_t length)
{
    if (length <= 0)
        return 0;
    if (v.type() != fftChar)
        v.conv(fftChar, FVALdefaultSubtype);
    return v.posBytes(chars, length, STRtagOs);
}

int32_t posCharacter(fldval& v, uint8_t ch) { return v.posChar(ch, STRtagOs); }
int32_t posStr(fldval& v, const strxxx& text) { return v.posStr(text); }

void insertText(fldval& v, int32_t start, const strxxx& text)
{
    if (v.type() != fftChar)
        v.conv(fftChar, FVALdefaultSubtype);
    v.insertText(start, text);
}

uint8_t replaceFirst(fldval& v, const strxxx& find, const strxxx& replacement, uint8_t ignoreCase)
{
    if (v.isEmpty())
        return 0;
    return v.replaceFirst(find, replacement, ignoreCase);
}

void replaceByValue(fldval& v, fldval& find, fldval& replacement, uint8_t all)
{
    if (find.type() != fftChar)
        find.conv(fftChar, FVALdefaultSubtype);
    if (all) {
        v.replaceAll(find, replacement, false);
        return;
    }
    str255 f, r;
    find.getChar(f);
    replacement.getChar(r);
    v.replaceFirst(f, r, false);
}

void getType(fldval& v, int32_t& type, int32_t* subtype)
{
    type = v.type();
    if (subtype)
        *subtype = v.subtype();
}

// The variable (or column) a name denotes in a context, itself, for the component to read and
// change; a reference held in a variable is followed to what it finally names.
fldval* variableNamed(const RECREF& ctx, const strxxx& name)
{
    str255 internal;
    internal.set(name.chars(), name.length(), name.tag());
    internal.convertCharset(STRtagInternal);
    FVALREF ref;
    if (!DMresolveName(ctx, internal, ref, true))
        return nullptr;
    FVALREF final;
    if (DMresolveFieldRef(DMcurrentTrans(), ref, final, true))
        return DMsourceVariable(final, nullptr);
    return DMsourceVariable(ref, nullptr);
}

// In the context of the window's field: the instance of the window that holds it.
fldval* variableForWindow(os::Win win, const strxxx* name, int32_t)
{
    WNDprocClass* proc = win ? WNDgetProcInst(win) : nullptr;
    if (!name || !proc || !FLDisField(proc))
        return nullptr;
    for (fldbasic* f = static_cast<fldbasic*>(proc); f; f = f->parent)
        if (fldwininst* w = WINSTof(f)) {
            wininst* inst = w->windowInstance();
            if (!inst)
                return nullptr;
            RECREF ctx;
            ctx.initInstance(inst, inst->cls.library, inst->cls.number);
            return variableNamed(ctx, *name);
        }
    return nullptr;
}

fldval* variableInContext(void* context, const strxxx* name, int32_t)
{
    if (!context || !name)
        return nullptr;
    return variableNamed(*static_cast<const RECREF*>(context), *name);
}

handle* getBlock(fldval& v, uint8_t copy)
{
    if (v.type() == fftChar)
        return v.getCharDataHandle(STRtagOs);
    return v.makeHandle(copy);
}

uint8_t setBlock(fldval& v, int32_t type, handle* block, uint8_t keep, int32_t subtype)
{
    if (!block)
        return 0;
    if (type == fftChar)
        v.setCharRef(STRtagOs, block, false, subtype);
    else
        v.setDataRef(type, block, false, subtype);
    if (!keep)
        v.makeOwnCopy();
    return 1;
}

crb* getCrb(fldval& v, uint8_t copy) { return v.getCrb(copy); }

uint8_t setCrb(fldval& v, crb* buffer, uint8_t keep)
{
    if (!crb::isValid(buffer))
        return 0;
    v.setCrb(buffer, keep);
    if (!keep)
        v.makeOwnCopy();
    return 1;
}

// The text cache, in the OS character set.
strxxx* cacheText(fldval& v, uint8_t)
{
    strxxx* text = v.cacheText();
    if (text)
        text->convertCharset(STRtagOs);
    return text;
}

objinst* getObject(fldval& v, uint8_t copy) { return v.getObject(copy); }

uint8_t setObject(fldval& v, objinst* object, uint8_t keep)
{
    v.setObject(object, keep);
    if (!keep)
        v.makeOwnCopy();
    return 1;
}

// Calculations. A token value is a binary value holding the token form, its calculation kind
// as its subtype; names in it resolve in the evaluation context given (the call record's
// context of the method that called the component), else in no class or instance.
constexpr int32_t noCalculation = 1;  // the error of a tokenize given no characters
constexpr int kindWithoutText = 16;

RECREF contextOf(const void* given)
{
    RECREF context;
    if (given)
        context.copy(*static_cast<const RECREF*>(given));
    return context;
}

int32_t tokenize(fldval* result, void* context, int32_t kind, const char* chars, int32_t length, int32_t* position,
                 int32_t* errorLength)
{
    if (position)
        *position = 0;
    if (errorLength)
        *errorLength = 0;
    if (!chars || length < 0)
        return noCalculation;
    fldval text;
    text.setCharData(STRtagOs, chars, length, 0);
    const unsigned char* internal = nullptr;
    int32_t n = 0;
    text.getCharData(STRtagInternal, internal, n);
    handle tokens;
    int32_t errorStart = 0, errorEnd = 0;
    const int error = DMtokenize(contextOf(context), kind, internal, n, STRtagInternal, tokens, errorStart, errorEnd);
    if (error) {
        if (position)
            *position = errorStart;
        if (errorLength)
            *errorLength = errorEnd > errorStart ? errorEnd - errorStart : 0;
        return error;
    }
    if (result)
        result->setData(fftBinary, tokens.data(), std::max(tokens.length(), 0), kind);
    return 0;
}

// Kind 16 holds no calculation text of its own: it is left alone.
void detokenize(fldval& tokens, int32_t* kind, void* context, fldval* result)
{
    if (kind)
        *kind = tokens.subtype();
    if (tokens.type() != fftBinary || tokens.subtype() == kindWithoutText)
        return;
    std::vector<unsigned char> bytes(size_t(std::max(tokens.getDataSize(), 0)));
    int32_t n = 0;
    tokens.getBinary(int32_t(bytes.size()), bytes.data(), n);
    handle text;
    if (!DMdetokenize(contextOf(context), tokens.subtype(), bytes.data(), n, text) || !result)
        return;
    result->setCharData(STRtagInternal, text.data(), text.length(), 0);
    result->makeOwnCopy();
}

// The result of an evaluation that the component does not own lives until the next one.
fldval& keptResult()
{
    static thread_local fldval kept;
    return kept;
}

// A token value, or without one the calculation text; an error gives an empty value.
fldval* evaluate(fldval* tokens, void* context, uint8_t makeNew, const strxxx* calculation)
{
    const RECREF ctx = contextOf(context);
    std::vector<unsigned char> bytes;
    int kind = 1;
    if (tokens && tokens->type() == fftBinary) {
        bytes.resize(size_t(std::max(tokens->getDataSize(), 0)));
        int32_t n = 0;
        tokens->getBinary(int32_t(bytes.size()), bytes.data(), n);
        bytes.resize(size_t(std::max(n, 0)));
        kind = tokens->subtype();
    } else if (calculation && calculation->length() > 0) {
        str255 text;
        text.set(reinterpret_cast<const char*>(calculation->chars()), calculation->length(), calculation->tag());
        text.convertCharset(STRtagInternal);
        handle made;
        int32_t errorStart = 0, errorEnd = 0;
        if (DMtokenize(ctx, 1, text.chars(), text.length(), STRtagInternal, made, errorStart, errorEnd) == 0)
            bytes.assign(made.data(), made.data() + std::max(made.length(), 0));
    }
    fldval value;
    if (!bytes.empty()) {
        CALCparam p;
        p.context = &ctx;
        p.kind = int16_t(kind);
        p.data = bytes.data();
        p.length = int32_t(bytes.size());
        if (CALCevaluate(nullptr, p, CALCasProduced, 0, value) != 0)
            value.setEmptyChar(0);
    }
    fldval* out = makeNew ? new fldval : &keptResult();
    out->assign(value);
    out->makeOwnCopy();
    return out;
}

uint8_t assign(fldval& v, fldval& other)
{
    if (&v == &other)
        return 1;
    v.assign(other);
    v.makeOwnCopy();
    return 1;
}

void setEmpty(fldval& v, int32_t type, int32_t subtype) { v.setEmpty(type, subtype); }
void setNull(fldval& v, int32_t type, int32_t subtype) { v.setNull(type, subtype); }

int32_t getConst(fldval& v, int32_t first, int32_t last, strxxx* text)
{
    bool ok = false;
    int id = v.getConst(first, last, ok);
    if (text) {
        v.getChar(*text);
        text->convertCharset(STRtagOs);
    }
    return ok ? id : 0;
}

int32_t getConstValue(fldval& v, int32_t first, int32_t last, uint8_t)
{
    bool ok = false;
    return v.getConstValue(first, last, ok);
}

void setConst(fldval& v, int32_t id) { v.setConst(int16_t(id)); }
void setConstOrLong(fldval& v, int32_t first, int32_t last, int32_t n) { v.setConstOrLong(first, last, n); }

int32_t textLength(fldval& v)
{
    if (v.type() != fftChar)
        return 0;
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int encoding = 0;
    v.getCharPtr(data, n, encoding);
    return n;
}

objinst* objectOfReference(fldval& v) { return v.storage() == fvsObjRef ? v.getObjectInst() : nullptr; }
uint8_t setObjRef(fldval&, objinst*) { return 0; }
uint8_t setConstByName(fldval& v, const strxxx& name) { return v.setConstByName(name); }

// clang-format off
const cbslot::entry valueEntries[] = {
    {0, strict<valueNew>()}, {1, lax<valueDelete>()}, {2, strict<isEmpty>()}, {3, strict<isNull>()},
    {4, strict<holdsList>()}, {5, strict<getChar>()}, {6, lax<getChars>()}, {7, strict<setChar>()},
    {8, lax<setCharData>()}, {9, strict<isLongText>()}, {10, strict<getNum>()}, {11, strict<setNum>()},
    {12, strict<getLong>()}, {13, strict<setLong>()}, {14, strict<getDate>()}, {15, strict<setDate>()},
    {16, strict<getBool>()}, {17, strict<setBool>()}, {18, strict<getList>()}, {19, lax<setList>()},
    {20, lax<getBinary>()}, {21, strict<getDataSize>()}, {22, lax<setData>()}, {23, strict<conv>()},
    {24, lax<concatChars>()}, {25, strict<concatVal>()}, {26, strict<concatStr>()}, {28, strict<compare>()},
    {29, strict<compareTexts>()}, {30, strict<compareCharStr>()}, {31, strict<posVal>()},
    {32, strict<posChars>()}, {33, strict<posCharacter>()}, {34, strict<posStr>()}, {35, strict<insertText>()},
    {36, strict<replaceFirst>()}, {37, strict<replaceByValue>()}, {38, lax<getType>()},
    {39, lax<variableForWindow>()}, {40, strict<getBlock>()}, {41, lax<setBlock>()}, {42, strict<getCrb>()},
    {43, lax<setCrb>()}, {44, lax<variableInContext>()}, {45, strict<cacheText>()}, {46, strict<getObject>()},
    {47, lax<setObject>()}, {48, lax<tokenize>()}, {49, lax<detokenize>()}, {50, lax<evaluate>()},
    {51, strict<assign>()}, {54, strict<setEmpty>()}, {55, strict<setNull>()}, {56, lax<getConst>()},
    {57, strict<getConstValue>()}, {58, strict<setConst>()}, {59, strict<setConstOrLong>()},
    {60, strict<textLength>()}, {61, strict<objectOfReference>()}, {62, lax<setObjRef>()},
    {63, strict<setConstByName>()},
};
// clang-format on

}  // namespace

void CALLBACKfillValue(ECOslot* table)
{
    CALLBACKfill(table, ECOtableValueSlots, valueEntries, int(std::size(valueEntries)));
}
