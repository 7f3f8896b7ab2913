// Stored calculations, sort fields, binding columns by name, type descriptor questions and the
// registration of reference services: see calcbuf.h.
#include "calc/calcbuf.h"

#include <cstring>

#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/tokentext.h"
#include "calc/vartable.h"
#include "core/memory.h"
#include "rows/recdef.h"
#include "rows/services.h"
#include "values/fldval.h"
#include "values/services.h"

// ---- calcbuf -------------------------------------------------------------------------------------------

void calcbuf::set(const RECREF& ctx, int16_t k, const uint8_t* bytes, int32_t n, int32_t m, int16_t o, int32_t x)
{
    freeTokens();
    context = ctx;
    kind = k;
    mode = m;
    option = o;
    extra = x;
    length = n > 0 ? n : 0;
    if (length) {
        tokens = static_cast<uint8_t*>(MEMallocZeroed(size_t(length)));
        if (bytes)
            std::memcpy(tokens, bytes, size_t(length));
    }
}

void calcbuf::copy(const calcbuf& other)
{
    if (this == &other)
        return;
    freeTokens();
    context = other.context;
    kind = other.kind;
    mode = other.mode;
    option = other.option;
    extra = other.extra;
    if (other.tokens && other.length > 0)
        CALCcopyPrepared(kind, other.tokens, other.length, tokens, length, true);
}

void calcbuf::freeTokens()
{
    if (tokens)
        CALCfreePrepared(kind, tokens, length, true);
    tokens = nullptr;
    length = 0;
}

int calcbuf::evaluate(dmtrans* t, fldval& result)
{
    if (!tokens || length <= 0) {
        result.setEmptyChar(0);
        return 0;
    }
    CALCparam p{&context, kind, tokens, length};
    return CALCevaluate(t ? t : context.getTransaction(), p, CALCasProduced, 0, result);
}

void calcbuf::release(bool) { freeTokens(); }

void calcbuf::detokenizeInto(fldval& v)
{
    if (kind != 1 || !tokens) {
        v.setEmptyChar(0);
        return;
    }
    FVALsetCharFromTokens(v, context, kind, tokens, length);
}

// ---- sort fields -----------------------------------------------------------------------------------------

void sortfield::clear()
{
    ref.releaseItem();
    descending = upperCase = flag3 = flag4 = 0;
    std::memset(options, 0, sizeof options);
    if (calc && ownsCalc)
        delete calc;
    calc = nullptr;
    ownsCalc = 0;
}

void sortfield::copy(const sortfield& other)
{
    if (this == &other)
        return;
    clear();
    ref.copy(other.ref);
    descending = other.descending;
    upperCase = other.upperCase;
    flag3 = other.flag3;
    flag4 = other.flag4;
    std::memcpy(options, other.options, sizeof options);
    if (other.calc && other.ownsCalc) {
        calc = new calcbuf;
        calc->copy(*other.calc);
        ownsCalc = 1;
    } else {
        calc = other.calc;
        ownsCalc = 0;
    }
}

void sortfield::setCalc(calcbuf* c, bool owns)
{
    if (calc && ownsCalc && calc != c)
        delete calc;
    calc = c;
    ownsCalc = owns ? 1 : 0;
}

void sortfieldlist::clear()
{
    for (int i = 1; i <= 9; ++i)
        entries[i].clear();
    count = 0;
}

void sortfieldlist::copy(const sortfieldlist& other)
{
    count = other.count;
    for (int i = 1; i <= 9; ++i)
        entries[i].copy(other.entries[i]);
}

// ---- binding a column by name -------------------------------------------------------------------------

bool FVALREF::bindColumnName(const RECREF& ctx, int32_t groupKind, const strxxx& name)
{
    RECREF c = ctx;
    if (groupKind == REFkindTaskVar)
        c.toTask();
    bool walks = groupKind == REFkindInstanceVar || groupKind == REFkindClassVar || groupKind == REFkindTaskVar;
    const VARTservices& v = VARTserviceTable();
    for (int attempt = 0; attempt < 10; ++attempt) {
        bool owned = false;
        recdef* def = DMgetColumnDef(c, groupKind, -1, 0, owned);
        if (!def && !owned)
            def = VARTgetGroupDef(c.getContext(), c, groupKind);
        int column = 0;
        bool found = def && RECDEFfindColumn(*def, name, column, v.ignoresCase ? v.ignoresCase(c.owner) : true);
        if (owned)
            RECDEFdelete(def);
        if (found) {
            releaseItem();
            context = c;
            kind = groupKind;
            number = int16_t(column);
            extra = 0;
            return true;
        }
        if (!walks || !c.toParent(false))
            return false;
    }
    return false;
}

bool FVALREF::getFieldType(int32_t& type, int& subtype) const
{
    type = 0;
    subtype = 0;
    if (isNull())
        return false;
    RECREF c;
    int32_t k = 0;
    int16_t n = 0;
    int32_t x = 0;
    getTarget(c, k, n, x);
    // The columns of the hash variables are one group; the kind only chooses how #1 to #60 read.
    const int32_t group = REFisColumnKind(k) ? REFkindHash : k;
    bool owned = false;
    recdef* def = DMgetColumnDef(c, group, -1, 0, owned);
    if (!def && !owned)
        def = VARTgetGroupDef(c.getContext(), c, group);
    const bool found = def && n >= 1 && n <= RECDEFcolumnCount(def);
    fftdesc t;
    if (found)
        RECDEFgetColumnType(def, n, t);
    if (owned)
        RECDEFdelete(def);
    if (!found)
        return false;
    type = t.type == fftSequence ? fftInteger : t.type == fftObjRef ? fftObject : t.type;
    subtype = t.subtype;
    if (k != REFkindHash && REFisColumnKind(k) && n <= REFhashNumbers && type == fftNumber)
        subtype = k == REFkindHashFloat ? REFfloatingSubtype : k - REFkindHash - 1;
    return true;
}

// ---- type descriptors ------------------------------------------------------------------------------------

bool DMisVarLenType(const fftdesc& t)
{
    return t.type == 0 || t.type == 5 || t.type == 8 || t.type == 13 || t.type == 21 || t.type == 28;
}

int32_t DMmaxLength(const fftdesc& t) { return DMisVarLenType(t) ? RECDEFmaxLength : 0; }

int32_t DMstoredSize(const fftdesc& t)
{
    if (t.type == fftChar)
        return t.length <= 253 ? t.length + 1 : t.length + 5;
    if (t.type == fftItemRef)
        return 10;
    return 0x7ffffff0;
}

bool DMnumberFacts(const fftdesc& t, bool& isNumber, bool& hasDecimals, bool& floating)
{
    isNumber = hasDecimals = floating = false;
    switch (t.type) {
    case fftNumber:
        isNumber = true;
        hasDecimals = (t.subtype & 0x1f) != 0;
        floating = (t.subtype & 0x1f) == 24;
        return true;
    case fftInteger: isNumber = (t.subtype & 0x20) == 0; return true;
    case fftSequence: return true;
    default: return false;
    }
}

bool DMisLargeValueType(const fftdesc& t)
{
    return t.type == 21 || t.type == 27 || t.type == 28 || t.type == 29 || t.type == 30 || t.type == 37;
}

bool DMisScalarType(const fftdesc& t)
{
    return !((t.type >= 14 && t.type <= 16) || (t.type >= 27 && t.type <= 30) || t.type == 37 || t.type == 38);
}

bool DMisSequenceType(const fftdesc& t) { return t.type == fftSequence; }
bool DMisLongVarType(const fftdesc& t) { return DMisVarLenType(t) && t.type != 28; }

// ---- services of references for values and lists --------------------------------------------------------

namespace {

// Value holder of storage 8: a value that holds a reference owns a heap copy of it.
std::int32_t refStoredSize(void* object)
{
    uint8_t buf[8];
    int32_t n = 0;
    static_cast<FVALREF*>(object)->writeTokens(sizeof buf, buf, n);
    return n;
}

void refWriteStored(void* object, unsigned char* out)
{
    uint8_t buf[8];
    int32_t n = 0;
    if (static_cast<FVALREF*>(object)->writeTokens(sizeof buf, buf, n))
        std::memcpy(out, buf, size_t(n));
}

void* refFromStored(const unsigned char* data, std::int32_t length, int& error)
{
    error = 0;
    auto* r = new FVALREF;
    int32_t n = length;
    if (!r->readTokens(RECREF{}, data, 0, n)) {
        delete r;
        return nullptr;
    }
    return r;
}

FVALholderOps makeRefHolder()
{
    FVALholderOps o;
    o.release = [](void* object) { delete static_cast<FVALREF*>(object); };
    o.copy = [](void* object, int& error) -> void* {
        error = 0;
        return new FVALREF(*static_cast<FVALREF*>(object));
    };
    o.storedSize = refStoredSize;
    o.writeStored = refWriteStored;
    o.fromStored = refFromStored;
    o.makeEmpty = []() -> void* { return new FVALREF; };
    o.isEmpty = [](void* object) { return static_cast<FVALREF*>(object)->isNull(); };
    return o;
}

// Kinds of the variables and columns a list column can stand for.
bool namesVariable(int32_t kind)
{
    return REFisColumnKind(kind) || REFisFileClassKind(kind) || kind == REFkindClassVar || kind == REFkindTaskVar ||
           kind == REFkindInstanceVar || kind == REFkindLocal || kind == REFkindParameter;
}

}  // namespace

const FVALholderOps& REFholderOps()
{
    static const FVALholderOps ops = makeRefHolder();
    return ops;
}

LSTrefServices REFlistSourceServices()
{
    LSTrefServices s;
    s.copy = [](const FVALREF& r) { return new FVALREF(r); };
    s.free = [](FVALREF* r) { delete r; };
    s.equals = [](const FVALREF& a, const FVALREF& b) { return a.equals(b, false); };
    s.isNull = [](const FVALREF& r) { return r.isNull(); };
    s.name = [](const FVALREF& r, bool, strxxx& out) {
        const CALCresolver& res = CALCresolverOps();
        if (!res.getRefName) {
            out.set("#???", STRtagInternal);
            return;
        }
        // A variable reached through the notation ($taskvars.tName) names its column as the
        // variable itself would.
        if (r.itemValid()) {
            FVALREF plain;
            r.resolveCopy(plain, false, false);
            if (plain.getNumber() != 0 && namesVariable(plain.getKind())) {
                res.getRefName(plain, false, false, out);
                return;
            }
        }
        res.getRefName(r, false, false, out);
    };
    s.typeOf = [](const FVALREF& r, bool, fftdesc& type, strxxx& className) {
        className.set("", 0, STRtagInternal);
        const CALCresolver& res = CALCresolverOps();
        int32_t t = 0, length = 0;
        int subtype = 0;
        if (!res.getRefType || !res.getRefType(r, t, subtype, length))
            return false;
        type.type = t;
        type.subtype = int16_t(subtype);
        type.length = length;
        return true;
    };
    s.boundItem = [](const FVALREF& r, std::uint32_t& serial) {
        serial = r.itemSerial;
        return r.itemValid();
    };
    auto resolve = [](void* context, const strxxx& name) -> FVALREF* {
        const CALCresolver& res = CALCresolverOps();
        auto* r = new FVALREF;
        if (res.resolveName && res.resolveName(REFcontextOf(context), name, *r, false, false))
            return r;
        delete r;
        return nullptr;
    };
    s.resolveName = resolve;
    s.findVariable = resolve;
    s.findMethodVariable = [resolve](void* context, const strxxx& name) -> FVALREF* {
        FVALREF* r = resolve(context, name);
        if (r && r->getKind() != REFkindLocal && r->getKind() != REFkindParameter) {
            delete r;
            return nullptr;
        }
        return r;
    };
    s.methodCallOf = REFmethodCallId;
    s.runningCallOf = REFrunningCallId;
    s.hasLibrary = [](void* context) { return REFcontextOf(context).owner != nullptr; };
    // The current list's line, maximum, count and selected state name pseudo-columns of lists.
    s.systemVariable = [](const FVALREF& r) {
        int n = r.getNumber();
        return r.getKind() == REFkindHash && (n == 102 || n == 103 || n == 104 || n == 120) ? n : 0;
    };
    s.kindOf = [](const FVALREF& r, std::int32_t& kind, std::int32_t& number) {
        kind = r.getKind();
        number = r.getNumber();
    };
    return s;
}
