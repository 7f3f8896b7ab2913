// The built-in function executor: the calling protocol of the evaluator, the helpers the function
// files share, and the general functions (indirect references, picking, minimum and maximum,
// names, evaluating text, external routines). See builtins.h and functions.h.
//
// Each function id has one entry in a table of 500 built once; an id without a function leaves
// its first argument as the result. Only eleven ids are called at argument separators; every
// other id returns at once there and leaves the stack alone.
#include "calc/builtins.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "calc/errnums.h"
#include "calc/functions.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "core/threadrec.h"
#include "rows/qlist.h"

namespace {

const CALCdata& dataOps = CALCdataOps();

}  // namespace

bool CALCcalledAtSeparator(int id)
{
    switch (id) {
    case 21:
    case 33:
    case 38:
    case 43:
    case 69:
    case 70:
    case 71:
    case 79:
    case 157:
    case 158:
    case 186: return true;
    default: return false;
    }
}

namespace {

// ---- settings ---------------------------------------------------------------------------------

std::atomic<bool> radians{false};
std::atomic<double> fraction{0.05};
std::mutex keyLock;
str15 scrambleKey("ZRVK", STRtagInternal);

// ---- general functions ------------------------------------------------------------------------

// 33: the accumulated text names a variable; its value keeps the reference.
int indirect(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (c.op.argState == -1) {
        if (first.type() != fftChar)
            first.convToChar(FVALdefaultSubtype, false);
        c.op.argState = 1;
    }
    if (c.has(1)) {
        std::string& acc = CALCscratch(0);
        CALCtextOf(first, acc);
        CALCvalueText(c.arg(1), acc);
        CALCsetText(first, acc);
    }
    if (!c.final)
        return 0;
    std::string& name = CALCscratch(0);
    CALCtextOf(first, name);
    if (name.empty()) {
        first.setLong(0);
        return 0;
    }
    str255 text;
    text.set(name.data(), int(name.size()), STRtagInternal);
    text.trim(true, true);
    FVALREF& ref = c.s.refs[c.op.valueIndex];
    ref.reset(c.context());
    const CALCresolver& r = CALCresolverOps();
    if (text.isEmpty() || !r.resolveName || !r.resolveName(c.context(), text, ref, false, false)) {
        first.setLong(0);
        return CALCerrNameUnresolved;
    }
    if (dataOps.read) {
        dataOps.read(c.transaction(), ref, first);
        first.makeOwnCopy();
    } else
        first.setEmptyChar(0);
    c.s.refPtrs[c.op.valueIndex] = &ref;
    c.st.keepReference = true;
    return 0;
}

// 69: the item numbered n among the later arguments. The state counts the items still to skip;
// -2 once the item is in entry 0, -3 when n names none.
int pick(CALCcall& c)
{
    fldvalbuf& first = c.result();
    int16_t& state = c.op.argState;
    if (state == -1) {
        int32_t n = CALCintegerOf(first);
        state = n >= 0 && n <= 254 ? int16_t(n) : int16_t(-3);
    } else if (c.has(1)) {
        if (state == 0) {
            first.take(c.arg(1));
            first.makeOwnCopy();
            c.keepReferenceOf(1);
            state = -2;
        } else if (state > 0)
            --state;
    }
    if (state == -2)
        c.st.keepReference = true;
    if (c.final && state != -2)
        first.setEmptyChar(0);
    return 0;
}

// 70, 71: the smallest or largest argument; NULL as soon as one is NULL (state 2).
int extreme(CALCcall& c)
{
    fldvalbuf& first = c.result();
    int16_t& state = c.op.argState;
    if (state == -1) {
        state = first.isNull() ? 2 : 1;
    } else if (c.has(1)) {
        fldvalbuf& next = c.arg(1);
        if (state != 2 && next.isNull()) {
            first.take(next);
            state = 2;
        } else if (state != 2) {
            int order = first.compare(next);
            if (c.id() == 70 ? order > 0 : order < 0) {
                first.take(next);
                first.makeOwnCopy();
            }
        }
    }
    return 0;
}

// 75: the name of the referenced variable, column or item; the result keeps the reference.
int nameOf(CALCcall& c)
{
    const FVALREF* ref = c.ref(0);
    if (!ref) {
        c.result().setEmptyChar(0);
        return 0;
    }
    str255 name;
    const CALCresolver& r = CALCresolverOps();
    if (r.getRefName)
        r.getRefName(*ref, false, false, name);
    name.convertCharset(STRtagInternal);
    c.result().setChar(name, 0);
    c.st.keepReference = true;
    return 0;
}

// The error text of a calculation that did not tokenize: "start:end:" and the error's text.
void noteTokenizeError(int error, int32_t start, int32_t end)
{
    str255 message, text;
    ERRgetText(error, nullptr, message);
    std::string s = std::to_string(start) + ":" + std::to_string(end) + ":";
    text.set(s.data(), int(s.size()), STRtagNeutral);
    text.concat(message);
    RTsetErrCode(error, &text);
}

// 82, 83: the first argument's text evaluated as a calculation; 83 stores the token form back
// into the variable (the byte 1 and the tokens), so that the next evaluation skips tokenizing.
int evaluateText(CALCcall& c)
{
    fldvalbuf& first = c.result();
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int enc = 1;
    if (first.type() != fftChar)
        first.convToChar(FVALdefaultSubtype, false);
    first.getCharPtr(data, n, enc);
    if (n <= 0) {
        first.setEmptyChar(0);
        return 0;
    }
    handle h;
    tokbuf tokens{&h, 0};
    if (data[0] == 1) {
        tokens.append(data + 1, n - 1);
    } else {
        std::string text;
        CALCtextOf(first, text);
        int32_t end = int32_t(text.size()), es = 0, ee = 0;
        int err =
            TOKtokenize(c.context(), reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, es, ee, tokens);
        if (err) {
            noteTokenizeError(err, es, ee);
            return CALCerrNotCalculation;
        }
        if (c.id() == 83 && c.ref(0)) {
            fldvalbuf stored;
            std::string bytes(1, '\1');
            bytes.append(reinterpret_cast<const char*>(tokens.data()), size_t(tokens.length()));
            CALCsetText(stored, bytes);
            CALCassignVariable(c, 0, stored);
        }
    }
    // The nested evaluation builds above this call's arguments.
    int16_t saved = c.s.top;
    if (c.s.top < c.op.valueIndex)
        c.s.top = c.op.valueIndex;
    int32_t length = tokens.length();
    fldvalbuf* r = nullptr;
    int err = CALCrun(c.transaction(), c.context(), tokens.data(), 0, length, false, r);
    c.s.top = saved;
    if (err)
        return err;
    first.assign(*r);
    first.makeOwnCopy();
    return 0;
}

// 84: runs external routine n with the later arguments; the result is the routine's error.
int externalRoutine(CALCcall& c)
{
    const CALCexternal& ext = CALCexternalOps();
    str255 name;
    int32_t number = CALCintegerOf(c.result());
    if (ext.functionName)
        ext.functionName(number, name, 2);
    if (name.isEmpty() || !ext.callRoutine) {
        c.result().setEmptyChar(0);
        return 0;
    }
    int16_t savedIndex = c.s.externalIndex;
    fldvalbuf* savedArgs = c.s.externalArgs;
    c.s.externalIndex = int16_t(c.op.valueIndex + 1);
    c.s.externalArgs = &c.result();
    int16_t savedTop = c.s.top;
    int err = ext.callRoutine(c.context(), name);
    c.s.top = savedTop;
    c.s.externalIndex = savedIndex;
    c.s.externalArgs = savedArgs;
    return err;
}

int isNull(CALCcall& c)
{
    c.result().setLong(c.result().isNull() ? 1 : 0);
    return 0;
}

int unavailable(CALCcall&) { return CALCerrUnavailable; }
int answersZero(CALCcall& c)
{
    c.result().setLong(0);
    return 0;
}
int failsWithOne(CALCcall&) { return 1; }
int keepsFirst(CALCcall&) { return 0; }

struct Table {
    CALCfunction f[500];
    Table()
    {
        for (CALCfunction& e : f)
            e = keepsFirst;
        CALCaddGeneralFunctions(f);
        CALCaddTextFunctions(f);
        CALCaddFormatFunctions(f);
        CALCaddMathFunctions(f);
        CALCaddDateFunctions(f);
        CALCaddListFunctions(f);
        CALCaddBinaryFunctions(f);
        CALCaddSystemFunctions(f);
        CALCaddDifferenceFunctions(f);
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

thread_local std::string scratch[4];

}  // namespace

void CALCaddGeneralFunctions(CALCfunction* t)
{
    t[33] = indirect;
    t[69] = pick;
    t[70] = extreme;
    t[71] = extreme;
    t[75] = nameOf;
    t[82] = evaluateText;
    t[83] = evaluateText;
    t[84] = externalRoutine;
    t[95] = isNull;
    for (int id : {182, 183, 185, 186, 187, 188})
        t[id] = unavailable;
    t[184] = answersZero;
    t[194] = answersZero;
    t[195] = failsWithOne;
}

int CALCcallFunction(calcstate& st, int16_t index, bool final, int32_t* position)
{
    calcop& op = st.ops[index];
    int id = op.code;
    if (!final && !CALCcalledAtSeparator(id))
        return 0;
    calcstack& s = *st.stack;
    if (op.valueIndex < 0 || op.valueIndex >= s.capacity)
        return CALCerrTooDeep;
    if (s.top < op.valueIndex) {
        // Called without arguments: the result entry still holds whatever an earlier calculation
        // left there, perhaps a view of data since freed.
        s.entries[op.valueIndex].setEmptyChar(0);
        s.refPtrs[op.valueIndex] = nullptr;
    }
    st.keepReference = false;
    CALCcall c{st, op, s, final, position};
    int err = id < 500 ? table().f[id](c) : 0;
    s.top = int16_t(op.valueIndex + (c.keepTop ? 1 : 0));
    if (!st.keepReference)
        s.refPtrs[op.valueIndex] = nullptr;
    return err;
}

// ---- the call's helpers ---------------------------------------------------------------------------

void CALCcall::keepReferenceOf(int k)
{
    int vi = op.valueIndex;
    const FVALREF* r = ref(k);
    if (!r) {
        s.refPtrs[vi] = nullptr;
        return;
    }
    if (k != 0)
        s.refs[vi] = *r;
    s.refPtrs[vi] = &s.refs[vi];
    st.keepReference = true;
}

std::string& CALCscratch(int n) { return scratch[n & 3]; }

void CALCtextOf(fldval& v, std::string& out)
{
    out.clear();
    CALCvalueText(v, out);
}

void CALCsetText(fldval& v, const std::string& text, int tag)
{
    v.setCharData(tag, text.data(), int32_t(text.size()), 0);
}

void CALCsetText(fldval& v, const void* text, int32_t length, int tag) { v.setCharData(tag, text, length, 0); }

bool CALCisInteger(const fldval& v) { return v.type() == fftInteger || v.type() == fftSequence; }

double CALCnumberOf(fldval& v)
{
    int places;
    return CALCnumberOf(v, places);
}

double CALCnumberOf(fldval& v, int& places)
{
    places = 0;
    if (CALCisInteger(v))
        return v.getLong();
    bool ok;
    return v.getNum(places, ok);
}

int32_t CALCintegerOf(fldval& v)
{
    if (CALCisInteger(v))
        return v.getLong();
    bool ok;
    return v.getLongConv(ok);
}

void CALCsetClampedNumber(fldval& v, double x) { v.setNum(CALCclamped(x), FVALfloating); }

bool CALCreadVariable(CALCcall& c, int k, fldval& out)
{
    const FVALREF* ref = c.ref(k);
    if (!ref)
        return false;
    if (dataOps.read) {
        dataOps.read(c.transaction(), *ref, out);
        out.makeOwnCopy();
    } else
        out.setEmptyChar(0);
    return true;
}

int CALCassignVariable(CALCcall& c, int k, fldval& value)
{
    const FVALREF* ref = c.ref(k);
    if (!ref || !dataOps.assign)
        return 0;
    // Assigning may evaluate in turn: it builds above this call's arguments.
    int16_t saved = c.s.top;
    if (c.s.top < c.op.valueIndex + k)
        c.s.top = int16_t(c.op.valueIndex + k);
    int err = dataOps.assign(c.transaction(), *ref, value, 0);
    c.s.top = saved;
    return err;
}

qlist* CALClistOf(fldval& v)
{
    if (v.type() != fftList || v.storage() != fvsList)
        return nullptr;
    return v.getList(false, true, false);
}

qlist* CALCreadList(dmtrans* t, const FVALREF& ref, fldval& holder)
{
    if (!dataOps.read)
        return nullptr;
    dataOps.read(t, ref, holder);
    return CALClistOf(holder);
}

bool CALCcurrentList(dmtrans* t, FVALREF& out) { return dataOps.currentList && dataOps.currentList(t, out); }

void CALCsetThreadError(int error)
{
    RTsetErrCode(error, nullptr);
    // The success flag is the method's flag: a method tests a difference that failed with
    // "If flag false".
    if (qthreadrec* rec = THRVrecord())
        rec->success = rec->flag = error == 0 ? 1 : 0;
}

// ---- settings and the external routine window ------------------------------------------------------

void CALCsetRadians(bool on) { radians = on; }
bool CALCradians() { return radians; }
void CALCsetFraction(double f) { fraction = f; }
double CALCfraction() { return fraction; }

void CALCsetScrambleKey(const strxxx& key)
{
    std::lock_guard<std::mutex> guard(keyLock);
    if (key.isEmpty())
        scrambleKey.set("ZRVK", STRtagInternal);
    else {
        scrambleKey = key;
        scrambleKey.convertCharset(STRtagInternal);
    }
}

void CALCscrambleKey(strxxx& out)
{
    std::lock_guard<std::mutex> guard(keyLock);
    out = scrambleKey;
}

void CALCgetExternalArg(int code, fldval* out, int kind, const FVALREF** refOut)
{
    calcstack& s = CALCthreadStack();
    if (refOut)
        *refOut = nullptr;
    int first = s.externalIndex - 1;
    bool running = s.externalIndex > 0 && s.externalArgs;
    int count = running ? s.top - first : 0;
    if (running && code == 201) {
        if (out)
            out->setLong(0);
        return;
    }
    if (running && code == 210) {
        if (out)
            out->setLong(count > 0 ? count : 0);
        return;
    }
    int k = code - 210;
    if (!running || k < 1 || k > count) {
        if (out)
            out->setEmptyChar(0);
        return;
    }
    int index = first + k;
    if (kind == 240) {
        if (refOut)
            *refOut = s.refPtrs[index];
        return;
    }
    if (!out)
        return;
    out->assign(s.entries[index]);
    out->makeOwnCopy();
    if (kind == 1 || kind == 2 || kind == 16)
        out->convCharset(STRtagOs);
}

fldval* CALCgetExternalArgs()
{
    calcstack& s = CALCthreadStack();
    return s.externalIndex > 0 ? s.externalArgs : nullptr;
}
