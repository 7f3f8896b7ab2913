// The host services that a running external routine calls back (EXTCODEcallback).
//
// Services work on the call at the top of the thread's stack of calls: its context, its
// arguments and its result field. Fields are named by numbers:
//   256 and up   a reference of the call's context: the reference kind in the low byte and the
//                item number (1 to 127) in the high byte;
//   below 0      a stored reference, the number negated its place in a pool of references
//                (service 56 frees one): every other reference a routine is given goes there;
//   200          the calling line's return field;  201 the address of the routine being called;
//   202          the result of the external function being evaluated (written only);
//   210          the number of arguments;  211 to 255 the arguments.
// Numbers without a service do nothing and answer 0 (the list services are in extcodelists.cpp,
// those that run commands and methods in extcodecmdservices.cpp).
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "calc/builtins.h"
#include "calc/evaluator.h"
#include "calc/paramlists.h"
#include "calc/tokens.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "external/extcode.h"
#include "external/extcodeservices.h"
#include "external/extcodetypes.h"
#include "notation/hooks.h"
#include "notation/item.h"
#include "notation/resolve.h"
#include "rows/qlist.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

constexpr int maxItemNumber = 127;
constexpr int maxPooled = 32768;  // field numbers -1 to -32768

std::vector<std::unique_ptr<FVALREF>>& pool()
{
    static std::vector<std::unique_ptr<FVALREF>> refs;
    return refs;
}

// The places of the pool that service 56 freed, handed out again before the pool grows.
std::vector<size_t>& freedPlaces()
{
    static std::vector<size_t> places;
    return places;
}

// A named value of service 47: a number or a block's address, pointer-wide.
struct namedValue {
    std::string name;
    intptr_t value;
};
std::vector<namedValue>& namedValues()
{
    static std::vector<namedValue> values;
    return values;
}

std::string counted(intptr_t p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return b ? std::string(reinterpret_cast<const char*>(b + 1), b[0]) : std::string();
}

// ---- arguments ----

int argumentCount(const extcallrec& call)
{
    if (call.function) {
        fldvalbuf v;
        CALCgetExternalArg(EXTCODEfieldArgCount, &v, 0, nullptr);
        return v.getLong();
    }
    const int items = TOKitemCount(call.params, call.paramLength);
    return items > 1 ? items - 1 : 0;
}

// Argument k's item of a command's parameter: its kind and tokens.
bool argumentItem(const extcallrec& call, int k, int& kind, const uint8_t*& data, int32_t& length)
{
    int32_t offset = 0;
    if (call.function || !TOKgetItem(k + 1, call.params, call.paramLength, false, false, kind, offset, length) ||
        length <= 0)
        return false;
    data = call.params + offset;
    return true;
}

// The reference argument k names (false when it names none).
bool argumentRef(const extcallrec& call, int k, FVALREF& out)
{
    if (call.function) {
        const FVALREF* ref = nullptr;
        CALCgetExternalArg(EXTCODEfieldArgCount + k, nullptr, EXTCODEtypeInteger, &ref);
        if (!ref)
            return false;
        out = *ref;
        return true;
    }
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    if (!argumentItem(call, k, kind, data, length) || kind != 2)
        return false;
    int32_t end = length;
    return out.readTokens(call.context, data, 0, end);
}

// ---- field numbers ----

int16_t numberOfRef(const extcallrec& call, const FVALREF& ref)
{
    if (!ref.item && ref.kind > 0 && ref.kind < 256 && ref.number >= 1 && ref.number <= maxItemNumber &&
        ref.context.owner == call.context.owner && ref.context.methodCall == call.context.methodCall &&
        ref.context.instance == call.context.instance && ref.context.classId == call.context.classId)
        return int16_t(ref.kind | (ref.number << 8));
    auto& refs = pool();
    auto& freed = freedPlaces();
    size_t i = refs.size();
    if (!freed.empty()) {
        i = freed.back();
        freed.pop_back();
    } else if (i >= size_t(maxPooled)) {
        // A full pool names no field: a number past it would wrap round to one of the call's
        // own references and write to it.
        return 0;
    } else {
        refs.emplace_back();
    }
    refs[i] = std::make_unique<FVALREF>(ref);
    return int16_t(-int(i + 1));
}

// The reference a field number of 256 and up, or below 0, names.
bool refOfNumber(const extcallrec& call, int field, FVALREF& out)
{
    if (field < 0) {
        auto& refs = pool();
        size_t i = size_t(-field - 1);
        if (i >= refs.size() || !refs[i])
            return false;
        out = *refs[i];
        return true;
    }
    if (field < 256)
        return false;
    out = FVALREF(field & 0xFF, int16_t((field >> 8) & 0x7F));
    out.context.copy(call.context);
    return true;
}

void readField(const extcallrec& call, int field, fldval& out)
{
    out.setEmptyChar(0);
    FVALREF ref;
    if (field == EXTCODEfieldRoutine) {
        out.setNum(double(reinterpret_cast<intptr_t>(EXTCODEhost().current)), 0);
    } else if (field == EXTCODEfieldArgCount) {
        out.setLong(argumentCount(call));
    } else if (field >= EXTCODEfieldFirstArg && field <= EXTCODEfieldLastArg) {
        const int k = field - EXTCODEfieldArgCount;
        if (call.function) {
            CALCgetExternalArg(field, &out, 0, nullptr);
            return;
        }
        int kind = 0;
        const uint8_t* data = nullptr;
        int32_t length = 0;
        if (argumentItem(call, k, kind, data, length) && DMevalCalc(call.context, kind, data, length, CALCasProduced,
                                                                    FVALdefaultSubtype, out) != 0)
            out.setEmptyChar(0);
    } else if (refOfNumber(call, field, ref)) {
        DMgetFieldVal(ref, 0, 0, out);
    }
}

void writeField(const extcallrec& call, int field, fldval& value)
{
    FVALREF ref;
    if (field == EXTCODEfieldResult) {
        if (!call.result.isNull())
            DMputFieldVal(call.result, value);
    } else if (field == EXTCODEfieldFunctionResult) {
        if (fldval* slot = call.function ? CALCgetExternalArgs() : nullptr) {
            slot->assign(value);
            slot->makeOwnCopy();
        }
    } else if (field >= EXTCODEfieldFirstArg && field <= EXTCODEfieldLastArg) {
        if (argumentRef(call, field - EXTCODEfieldArgCount, ref))
            DMputFieldVal(ref, value);
    } else if (refOfNumber(call, field, ref)) {
        DMputFieldVal(ref, value);
    }
}

// Service 38 (and 51): a field in an external type; 240 gives the field number of an argument
// that names a field, and the value of one that does not.
void fieldToData(const extcallrec& call, int field, int type, int32_t longest, void* out)
{
    FVALREF ref;
    if (type == EXTCODEtypeInteger && field >= EXTCODEfieldFirstArg && field <= EXTCODEfieldLastArg &&
        argumentRef(call, field - EXTCODEfieldArgCount, ref)) {
        fldvalbuf number;
        number.setLong(numberOfRef(call, ref));
        EXTCODEvalueToData(number, type, longest, out);
        return;
    }
    fldvalbuf v;
    readField(call, field, v);
    EXTCODEvalueToData(v, type, longest, out);
}

// ---- services with records ----

// The name of a named-value record. Callers give it either counted or as a length byte of 255
// followed by a zero-terminated name, so the name ends at its count or at its first zero byte:
// "DB2EXT" then matches whatever lies after the terminator.
std::string namedValueName(const uint8_t* rec)
{
    const char* chars = reinterpret_cast<const char*>(rec + 1);
    return std::string(chars, strnlen(chars, rec[0]));
}

void namedValueService(uint8_t* rec)
{
    const std::string name = namedValueName(rec);
    const int16_t op = EXTCODEget16(rec + 262);
    auto& values = namedValues();
    auto found = values.end();
    for (auto it = values.end(); it != values.begin();) {
        --it;
        if (it->name == name) {
            found = it;
            break;
        }
    }
    int16_t ok = 0;
    switch (op) {
    case 1:
        if (found != values.end()) {
            std::memcpy(rec + 272, &found->value, sizeof found->value);
            ok = 1;
        }
        break;
    case 2:
        if (found != values.end()) {
            std::memcpy(&found->value, rec + 272, sizeof found->value);
            ok = 1;
        }
        break;
    case 3: {
        intptr_t value = 0;
        std::memcpy(&value, rec + 272, sizeof value);
        values.push_back({name, value});
        ok = 1;
        break;
    }
    case 4:
        if (found != values.end()) {
            values.erase(found);
            std::memset(rec + 272, 0, sizeof(intptr_t));
            ok = 1;
        }
        break;
    default: break;
    }
    EXTCODEput16(rec + 332, ok);
}

int hexDigit(char c)
{
    const char* digits = "0123456789ABCDEF";
    const char* at = c ? std::strchr(digits, c) : nullptr;
    return at ? int(at - digits) : -1;
}

void decodeData(const std::string& text, uint8_t* out)
{
    size_t at = text.find("DATA(");
    if (at == std::string::npos || !out)
        return;
    for (size_t i = at + 5; i + 1 < text.size() && text[i] != ')'; i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return;
        *out++ = uint8_t(hi * 16 + lo);
    }
}

int16_t calculateInto(const extcallrec& call, const std::string& text, int field)
{
    handle tokens;
    int32_t es = 0, ee = 0;
    fldvalbuf v;
    int16_t ok = 0;
    if (TOKtokenizeParameter(call.context, 1, STRtagOs, reinterpret_cast<const uint8_t*>(text.data()),
                             int32_t(text.size()), tokens, es, ee) == 0) {
        ok = 1;
        if (DMevalCalc(call.context, 1, tokens.data(), tokens.length(), CALCasProduced, FVALdefaultSubtype, v) != 0)
            v.setEmptyChar(0);
    } else {
        v.setEmptyChar(0);
    }
    writeField(call, field, v);
    return ok;
}

int16_t nameToNumber(const extcallrec& call, const std::string& name)
{
    FVALREF ref;
    str255 n(int(name.size()), name.data(), STRtagOs);
    n.convertCharset(STRtagInternal);
    if (!DMresolveName(call.context, n, ref, false) || ref.isNull())
        return 0;
    return numberOfRef(call, ref);
}

// Service 45: the field a name (or, without one, a field number) names, described by its type.
void describeField(const extcallrec& call, uint8_t* rec)
{
    std::string name(reinterpret_cast<const char*>(rec + 1), rec[0]);
    std::string upperName = name;
    for (char& c : upperName)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upperName == "___LOC") {
        // The localisation text asked for takes the name's place; nothing else is filled.
        const int item = EXTCODEget16(rec + 262);
        str255 text;
        if (LOCisLoaded() || (item >= 7 && item <= 54))
            LOCgetItem(item, text, STRtagOs, false);
        rec[0] = uint8_t(text.length());
        std::memcpy(rec + 1, text.chars(), size_t(text.length()));
        rec[1 + text.length()] = 0;
        return;
    }
    EXTCODEput16(rec + 258, -1);
    EXTCODEput16(rec + 260, -1);
    std::memset(rec + 264, 0, 8);
    EXTCODEput16(rec + 332, 0);
    rec[1 + rec[0]] = 0;
    FVALREF ref;
    bool found = false;
    if (!name.empty()) {
        str255 n(int(name.size()), name.data(), STRtagOs);
        n.convertCharset(STRtagInternal);
        found = DMresolveName(call.context, n, ref, false) && !ref.isNull();
    } else {
        found = refOfNumber(call, EXTCODEget16(rec + 256), ref);
    }
    if (!found)
        return;
    fldvalbuf v;
    DMgetFieldVal(ref, 0, 0, v);
    int32_t type = v.type(), subtype = v.subtype();
    EXTCODEfieldType(type, subtype);
    EXTCODEput16(rec + 256, numberOfRef(call, ref));
    EXTCODEput16(rec + 258, int16_t(type));
    EXTCODEput16(rec + 260, int16_t(subtype));
    EXTCODEput16(rec + 332, 1);
}

// Service 73: text of a memory block appended to a field's text; other data to its binary data.
void appendToField(const extcallrec& call, int field, int type, const void* data)
{
    fldvalbuf value, added;
    readField(call, field, value);
    EXTCODEdataToValue(added, type, data);
    if (type == EXTCODEtypeTextBlock || type == EXTCODEtypeTextBlock2) {
        const unsigned char* chars = nullptr;
        int32_t length = 0;
        added.getCharData(STRtagOs, chars, length);
        if (value.type() != fftChar)
            value.convToChar(FVALdefaultSubtype, false);
        if (chars && length > 0)
            value.concatChars(chars, length, STRtagOs);
    } else {
        unsigned char* raw = nullptr;
        int32_t length = 0;
        added.getRaw(raw, length);
        if (value.type() != fftBinary)
            value.setEmpty(fftBinary, 0);
        if (raw && length > 0)
            value.concatBinary(raw, length);
    }
    writeField(call, field, value);
}

// What a notation path reaches from a field's item: the path read after the item's own path in
// the caller's context; false when it reaches nothing.
bool pathBelowField(const extcallrec& call, const FVALREF& field, const std::string& path, FVALREF& out)
{
    bool owned = false;
    notationitem* item = field.getOrMakeItem(owned);
    std::unique_ptr<notationitem> held(owned ? item : nullptr);
    str255 full;
    const bool named = item && NOTheldItemText(item, call.context, full);
    if (!named || full.length() == 0)
        return false;
    full.convertCharset(STRtagInternal);
    // A method's own variables show their frame first, as a quoted number the caller's context
    // does not need (and cannot read back): the path starts at the variable.
    if (full.chars()[0] == '`') {
        const auto* chars = reinterpret_cast<const char*>(full.chars());
        const void* dot = std::memchr(chars, '.', size_t(full.length()));
        if (!dot)
            return false;
        const int from = int(static_cast<const char*>(dot) - chars) + 1;
        str255 own(full.length() - from, chars + from, STRtagInternal);
        full.set(own.chars(), own.length(), STRtagInternal);
    }
    str255 rest(int(path.size()), path.data(), STRtagOs);
    rest.convertCharset(STRtagInternal);
    if (full.length() + 1 + rest.length() > full.capacity())
        return false;
    full.concat('.', STRtagInternal);
    full.concat(rest);
    if (!DMresolveName(call.context, full, out, false) || out.isNull())
        return false;
    // A path is resolved when it is used; one that reaches nothing is found out here, quietly.
    if (notationitem* chain = out.getItem()) {
        notationitem* resolved = nullptr;
        const bool reached = NOTresolveChain(chain, call.context, resolved, false) && resolved;
        if (resolved != chain)
            delete resolved;
        return reached;
    }
    return true;
}

// Services 57 to 60: the reference of a field and a name. With field 0 the name is resolved in
// the caller's context; with an empty name the field alone is used; with both, the name is a
// notation path from the field's item. Below a field that holds a list, 57 and 58 read the
// list's $linecount, $linemax, $colcount and $currentline directly.
bool namedRef(const extcallrec& call, int field, const std::string& name, FVALREF& out)
{
    if (field == 0) {
        str255 n(int(name.size()), name.data(), STRtagOs);
        n.convertCharset(STRtagInternal);
        return !name.empty() && DMresolveName(call.context, n, out, false) && !out.isNull();
    }
    if (!refOfNumber(call, field, out))
        return false;
    if (name.empty())
        return true;
    const FVALREF base(out);
    return pathBelowField(call, base, name, out);
}

// The pair {name, data} a routine hands over: two pointer-wide words.
void namedPair(intptr_t p, intptr_t& name, intptr_t& data)
{
    name = data = 0;
    if (p) {
        std::memcpy(&name, reinterpret_cast<const void*>(p), sizeof name);
        std::memcpy(&data, reinterpret_cast<const uint8_t*>(p) + sizeof name, sizeof data);
    }
}

bool listProperty(const extcallrec& call, int field, const std::string& name, double& out)
{
    if (field == 0 || name.empty() || name[0] != '$')
        return false;
    std::string n(name);
    for (char& ch : n)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    FVALREF ref;
    if (!refOfNumber(call, field, ref))
        return false;
    fldvalbuf v;
    DMgetFieldVal(ref, 0, 0, v);
    const qlist* list = v.type() == fftList ? v.getList(false, true, false) : nullptr;
    if (!list)
        return false;
    if (n == "$linecount")
        out = list->rowCount();
    else if (n == "$linemax")
        out = list->maxRows();
    else if (n == "$colcount")
        out = list->colCnt();
    else if (n == "$currentline")
        out = list->curRow();
    else
        return false;
    return true;
}

void namedValueByName(const extcallrec& call, int32_t service, int field, intptr_t p2, intptr_t p3, intptr_t p4)
{
    intptr_t name = 0, data = 0;
    if (service == 57)
        namedPair(p4, name, data);
    else if (service == 59)
        namedPair(p3, name, data);
    else
        name = p2;
    fldvalbuf v;
    v.setEmptyChar(0);
    if (double property = 0; (service == 57 || service == 58) && listProperty(call, field, counted(name), property)) {
        if (service == 58 && p3)
            *reinterpret_cast<double*>(p3) = property;
        if (service == 57 && data) {
            v.setNum(property, FVALfloating);
            EXTCODEvalueToData(v, int(p2), int32_t(p3), reinterpret_cast<void*>(data));
        }
        return;
    }
    FVALREF ref;
    const bool found = namedRef(call, field, counted(name), ref);
    switch (service) {
    case 57:
        if (found)
            DMgetFieldVal(ref, 0, 0, v);
        if (data)
            EXTCODEvalueToData(v, int(p2), int32_t(p3), reinterpret_cast<void*>(data));
        return;
    case 58:
        if (found)
            DMgetFieldVal(ref, 0, 0, v);
        if (p3)
            *reinterpret_cast<double*>(p3) = v.getNum();
        return;
    case 59:
        EXTCODEdataToValue(v, int(p2), reinterpret_cast<const void*>(data));
        break;
    default:
        if (!p3)
            return;
        v.setNum(*reinterpret_cast<const double*>(p3), FVALfloating);
        break;
    }
    if (found)
        DMputFieldVal(ref, v);
}

// Text handed to or taken from the current SQL session's server, converted in place: 1 through
// the session's inbound map and then into the OS character set, 2 the other way.
int16_t sessionText(intptr_t text, intptr_t length, intptr_t direction)
{
    if (!text)
        return 5;
    SQLsession* session = SQLglobals().SQLcurrentSession;
    if (!session)
        return -2;
    if (direction != 1 && direction != 2)
        return -3;
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    const int32_t n = length > 0 ? int32_t(length) : 0;
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    unsigned char* out = nullptr;
    int32_t outLength = 0;
    if (direction == 1) {
        SQLbytesIn(*session, bytes, n);
        CHRSETconvert(STRtagInternal, bytes, n, STRtagOs, out, outLength, scratch, true);
    } else {
        CHRSETconvert(STRtagOs, bytes, n, STRtagInternal, out, outLength, scratch, true);
        SQLbytesOut(*session, bytes, n);
    }
    CHRSETscratchFree(scratch);
    return 0;
}

int16_t valueService(const extcallrec& call, int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4)
{
    const int field = int(int16_t(p1));
    fldvalbuf v;
    switch (service) {
    case 29:
        readField(call, field, v);
        if (p2)
            *reinterpret_cast<double*>(p2) = v.getNum();
        return 0;
    case 30:
        EXTCODEdataToValue(v, int(p2), reinterpret_cast<const void*>(p3));
        writeField(call, field, v);
        return 0;
    case 31:
        if (p2)
            v.setNum(*reinterpret_cast<const double*>(p2), FVALfloating);
        writeField(call, field, v);
        return 0;
    case 38:
    case 51: fieldToData(call, field, int(p2), int32_t(p3), reinterpret_cast<void*>(p4)); return 0;
    case 61:
        if (!field)
            return 0;
        readField(call, field, v);
        return v.isNull() ? 1 : 0;
    case 62:
        if (!field)
            return 0;
        v.setNull(fftChar, 0);
        writeField(call, field, v);
        return 1;
    default: return 0;
    }
}

}  // namespace

bool EXTCODErefOfNumber(const extcallrec& call, int field, FVALREF& out) { return refOfNumber(call, field, out); }
std::string EXTCODEcounted(intptr_t p) { return counted(p); }
int16_t EXTCODEnumberOfRef(const extcallrec& call, const FVALREF& ref) { return numberOfRef(call, ref); }
int16_t EXTCODEnameNumber(const extcallrec& call, const std::string& name) { return nameToNumber(call, name); }

int16_t EXTCODEserviceFor(const RECREF& ctx, int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                          intptr_t p5)
{
    if (!EXTCODEpush(nullptr, ctx))
        return 0;
    const int16_t answer = EXTCODEcallback(service, p1, p2, p3, p4, p5);
    EXTCODEpop();
    return answer;
}

int16_t EXTCODEcallback(int32_t serviceIn, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4, intptr_t p5)
{
    const int32_t service = serviceIn & 0xFFFF;
    extcodehost& host = EXTCODEhost();
    const extcallrec* call = EXTCODEtopCall();
    if (int16_t answer = 0; EXTCODEcommandService(call, service, p1, p2, p3, p4, p5, answer))
        return answer;
    switch (service) {
    case 10: {
        qthreadrec* record = THRVrecord();
        return record ? record->flag : 0;
    }
    case 25: host.reclose = true; return 0;
    case 46:
        if (p1)
            EXTCODEdescribeWindowField(reinterpret_cast<uint8_t*>(p1));
        return 0;
    case 47:
        if (p1)
            namedValueService(reinterpret_cast<uint8_t*>(p1));
        return 0;
    case 48:
        if (p1)
            *reinterpret_cast<int16_t*>(p1) = call ? call->routineIndex : 0;
        return 0;
    case 49:
        if (p1)
            *reinterpret_cast<intptr_t*>(p1) = host.userWord;
        return 0;
    case 50: decodeData(counted(p1), reinterpret_cast<uint8_t*>(p2)); return 0;
    case 56: {
        auto& refs = pool();
        size_t i = size_t(-int(int16_t(p1)) - 1);
        if (int16_t(p1) < 0 && i < refs.size() && refs[i]) {
            refs[i].reset();
            freedPlaces().push_back(i);
        }
        return 0;
    }
    case 64: ERRreportNoLocation(true, -1); return 0;
    case 65: return sessionText(p1, p2, p3);
    case 67: return -1;
    default: break;
    }
    if (!call)
        return 0;
    switch (service) {
    case 28: return nameToNumber(*call, counted(p1));
    case 45:
        if (p1)
            describeField(*call, reinterpret_cast<uint8_t*>(p1));
        return 0;
    case 73: appendToField(*call, int(int16_t(p1)), int(p2), reinterpret_cast<const void*>(p3)); return 0;
    case 53: return calculateInto(*call, counted(p1), int(int16_t(p2)));
    case 57:
    case 58:
    case 59:
    case 60: namedValueByName(*call, service, int(int16_t(p1)), p2, p3, p4); return 0;
    default: break;
    }
    if (int16_t answer = 0; EXTCODElistService(*call, service, p1, p2, p3, p4, p5, answer))
        return answer;
    return valueService(*call, service, p1, p2, p3, p4);
}
