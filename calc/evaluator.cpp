// The calculation evaluator: the per-thread stack, the stack machine over the token and prepared
// forms, and the entry points. See evaluator.h; the prepared form is built in prepared.cpp, its
// program compiled in compiled.cpp and run in program.cpp, the operators are in operators.cpp and
// the operands of both forms are read as operands.h says.
#include "calc/evaluator.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "calc/calctexts.h"
#include "calc/compiled.h"
#include "calc/constants.h"
#include "calc/detokenizer.h"
#include "calc/errnums.h"
#include "calc/operands.h"
#include "calc/operators.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/numbers.h"
#include "core/services.h"
#include "core/strings.h"
#include "values/dates.h"

using namespace calcform;

namespace {

// The table is bound once at start-up, and any function in it may be absent, so each call through
// dataOps below first tests its pointer.
const CALCdata& dataOps = CALCdataOps();
// Shared by all threads. A thread's stack takes up a changed size in runStream, when no evaluation
// is using that stack.
std::atomic<int> stackSizeSetting{30};

// Leaves a valid empty stack behind: null arrays, capacity 0 and both tops at -1, so freeing twice
// does no harm.
void freeArrays(calcstack& s)
{
    delete[] s.entries;
    delete[] s.refs;
    delete[] s.refPtrs;
    s.entries = nullptr;
    s.refs = nullptr;
    s.refPtrs = nullptr;
    s.capacity = 0;
    s.top = s.finalTop = -1;
}

// Nothing in the old arrays is carried over, and a running Machine keeps their addresses. Call
// this for a new stack or while useCount is 0. The trailing "()" sets the pointers in refPtrs to
// null.
void allocateArrays(calcstack& s, int capacity)
{
    freeArrays(s);
    s.entries = new calcentry[size_t(capacity)];
    s.refs = new FVALREF[size_t(capacity)];
    s.refPtrs = new FVALREF*[size_t(capacity)]();
    s.capacity = capacity;
}

thread_local calcstack* liveStack = nullptr;  // the holder's stack, reached without its guard

// Owns the thread's stack and frees it when the thread ends. liveStack is cleared first because it
// points at the same object.
struct StackHolder {
    calcstack* stack = nullptr;
    ~StackHolder()
    {
        if (stack) {
            liveStack = nullptr;
            freeArrays(*stack);
            delete stack;
        }
    }
};
thread_local StackHolder threadStack;
thread_local CALCthreadFlags threadFlags;
// Stands in as the result of a run that left no value on the stack. It lies outside the entries
// array, so CALCevaluateAndGive compares against its address before working out a slot index.
thread_local calcentry emptyResult;
// Working text of readTokenOperand, kept between operands to save allocations. A nested evaluation
// on the same thread overwrites it.
thread_local std::string textScratch;

}  // namespace

// Creates the stack at the thread's first use. Later calls return through liveStack at once.
calcstack& CALCthreadStack()
{
    if (liveStack)
        return *liveStack;
    if (!threadStack.stack) {
        threadStack.stack = new calcstack;
        // The arrays hold two entries more than the setting, 32 for the default of 30. runStream
        // compares against the same sum, so both places must change together.
        allocateArrays(*threadStack.stack, stackSizeSetting.load() + 2);
    }
    liveStack = threadStack.stack;
    return *threadStack.stack;
}

// Answers false when this way of copying does not fit the source, with the entry left for the
// caller to fill by another route.
bool calcentry::takeShortText(const fldval& source)
{
    if (copyShortText(source))
        return true;
    // Past the short form, a text is taken only when its subtype is not the default one and it is
    // stored as a string or a handle.
    if (source.type() != fftChar || source.subtype() == FVALdefaultSubtype ||
        (source.storage() != fvsString && source.storage() != fvsHandle))
        return false;
    // A buffer that also carries a valid cached text or date format is refused.
    if (const fldvalbuf* b = source.asBuf())
        if (b->textValid() || b->dateFormatValid())
            return false;
    assign(source);  // a longer text (or this entry itself): shared, then owned
    makeOwnCopy();
    return true;
}

// Sizes below 5 become 5: a call with 3 stores 5, which gives arrays of 7 entries.
void CALCsetStackSize(int size) { stackSizeSetting = size < 5 ? 5 : size; }
int CALCstackSize() { return stackSizeSetting.load(); }
CALCthreadFlags& CALCflags() { return threadFlags; }

// ---- reading values -------------------------------------------------------------------------------

namespace {

// The text of a value for joining: its bytes in the internal set, appended to out. A constant
// used as text stands for its text (a character for kTab, a word for kTrue), or, when it has
// none, its name.
void appendTextOf(fldval& v, std::string& out)
{
    // The value is changed in place if it has to be converted, so v is a text after this call
    // unless it was a constant with a text of its own. A constant without a text falls through to
    // the general conversion.
    if (v.type() == fftConstant) {
        bool ok = false;
        const int id = v.getConst(0, 0, ok);
        str255 text;
        CALCgetConstText(id, text);
        if (ok && !text.isEmpty()) {
            text.convertCharset(STRtagInternal);
            out.append(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
            return;
        }
    }
    if (v.type() != fftChar)
        v.convToChar(FVALdefaultSubtype, false);
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int enc = 1;
    v.getCharPtr(data, n, enc);
    if (n <= 0)
        return;
    // Text in the system's character set is converted to the internal one first. If the conversion
    // fails, nothing is appended.
    if (enc == STRtagOs) {
        CHRSETscratch scratch;
        CHRSETscratchInit(scratch);
        unsigned char* conv = nullptr;
        int32_t cn = 0;
        if (CHRSETconvert(STRtagOs, data, n, STRtagInternal, conv, cn, scratch, false))
            out.append(reinterpret_cast<const char*>(conv), size_t(cn));
        CHRSETscratchFree(scratch);
        return;
    }
    out.append(reinterpret_cast<const char*>(data), size_t(n));
}

}  // namespace

// ---- scanning an operand of the token form ------------------------------------------------------

// Defined here, beside its hot caller (readTokenOperand), and declared in operands.h for the
// prepared form.
void calcform::scanOperand(const uint8_t* d, int32_t& p, int32_t end, bool rawNext, Scan& sc)
{
    // Collects one operand up to the next code. Literal text gathers in sc.text, a reference or a
    // name is only noted by its position, and p ends behind the code. The caller clears the
    // reference, name and quoted fields, since only the text and the code are set on every path.
    std::string& text = *sc.text;
    text.clear();
    // The argument after certain function codes is an item list whose bytes could look like codes,
    // so it is copied whole by its size. Marking it quoted makes it a text and not a number.
    if (rawNext) {
        int32_t size = TOKitemListSize(d, p, end);
        // A damaged size is cut to what the stream still holds.
        if (p + size > end)
            size = end - p;
        text.append(reinterpret_cast<const char*>(d + p), size_t(size));
        p += size;
        sc.quoted = true;
    }
    bool inQuotes = false, atStart = !rawNext;
    for (;;) {
        // The end of the stream reads like an end code, with p left at the end.
        if (p >= end) {
            sc.code = 0;
            sc.codePos = p;
            return;
        }
        uint8_t b = d[p];
        if (inQuotes) {
            if (b != TOKquote) {
                // Copies everything up to the next quote in one step, control bytes included, as
                // codes have no meaning inside quotes.
                int32_t q = p + 1;
                while (q < end && d[q] != TOKquote)
                    ++q;
                text.append(reinterpret_cast<const char*>(d + p), size_t(q - p));
                p = q;
                continue;
            }
            if (b == TOKquote) {
                // Two quotes in a row inside a quoted text stand for one apostrophe: a''b between
                // quotes gives a'b. A single quote closes the text.
                if (p + 1 < end && d[p + 1] == TOKquote) {
                    text += '\'';
                    p += 2;
                    continue;
                }
                inQuotes = false;
                ++p;
                continue;
            }
            text += char(b);
            ++p;
            continue;
        }
        if (b == TOKquote) {
            inQuotes = true;
            sc.quoted = true;
            atStart = false;
            ++p;
            // A byte 1 directly behind the opening quote is skipped and does not become part of
            // the text.
            if (p < end && d[p] == 1)
                ++p;
            continue;
        }
        // Bytes up to 32 are codes wherever they stand outside quotes, so they end the operand.
        if (b <= 32) {
            sc.code = b;
            sc.codePos = p;
            ++p;
            return;
        }
        if (b >= '0' && b <= '9') {
            atStart = false;
            int32_t q = p + 1;
            while (q < end && ((d[q] >= '0' && d[q] <= '9') || d[q] == '.' || d[q] == ','))
                ++q;
            text.append(reinterpret_cast<const char*>(d + p), size_t(q - p));
            p = q;
            continue;
        }
        // Only the span is kept here; the caller decodes the reference from refPos. An unknown
        // size counts as one byte, so the loop still moves forward.
        if (b >= 126) {
            sc.refPos = p;
            int32_t size = TOKtokenSize(d, p, end, false);
            p += size ? size : 1;
            sc.refEnd = p;
            atStart = false;
            continue;
        }
        if (b == TOKname119 || b == TOKname123) {
            sc.nameKind = b == TOKname119 ? REFkindParameter : REFkindConstant;
            // The token is its code, a length byte and the name. A length that runs past the end
            // is cut to the bytes present, or to 0.
            sc.nameLength = p + 1 < end ? d[p + 1] : 0;
            sc.namePos = p + 2;
            if (sc.namePos + sc.nameLength > end)
                sc.nameLength = end - sc.namePos > 0 ? end - sc.namePos : 0;
            p += 2 + sc.nameLength;
            if (p > end)
                p = end;
            atStart = false;
            continue;
        }
        if (b == TOKfunction16) {
            // A two-byte function number, high byte first: the bytes 1 and 2 give 1 * 256 + 2 =
            // 258. If the number is cut off, the code is 0, which ends the calculation.
            sc.code = p + 2 < end ? BYTEgetShortBE(d + p + 1) : 0;
            sc.codePos = p;
            p = p + 3 > end ? end : p + 3;
            return;
        }
        if (b == '.') {
            atStart = false;
            text += '.';
            ++p;
            continue;
        }
        if (b == TOKembedEnd) {
            // p stays on the "]" and does not pass it, so that embeddedText can find the end of
            // the calculation there.
            sc.code = 0;
            sc.codePos = p;
            return;
        }
        // The same byte has two meanings. Before any operand it is an operator or function code;
        // once an operand has begun it is one more character of its text.
        if (atStart) {
            sc.code = b;
            sc.codePos = p;
            ++p;
            return;
        }
        text += char(b);
        ++p;
    }
}

namespace {

// The operand at p of the prepared form passed over (as Machine::readPreparedOperand reads it),
// and the code after it: its position and value.
int skipPreparedOperand(const uint8_t* d, int32_t& p, int32_t end, int32_t& codePos)
{
    // Operand sizes by tag: '2' is a pointer, '1' a 4-byte kind and 2-byte number, '0' a 4-byte
    // length and that many token bytes, '3' a pointer, 4-byte row and 2-byte column. With 8-byte
    // pointers that makes 9, 7, 5 + length and 15 bytes. These must agree with
    // Machine::readPreparedOperand, or skipping would land inside an operand.
    const int32_t pointer = int32_t(sizeof(void*));
    if (p < end) {
        uint8_t tag = d[p];
        if (tag == '2' && p + 1 + pointer <= end)
            p += 1 + pointer;
        else if (tag == '1' && p + 7 <= end)
            p += 7;
        else if (tag == '0' && p + 5 <= end)
            p += 5 + readHost<int32_t>(d + p + 1);
        else if (tag == '3' && p + 7 + pointer <= end)
            p += 7 + pointer;
    }
    codePos = p;
    if (p >= end)
        return 0;
    uint8_t b = d[p++];
    if (b != TOKfunction16)
        return b;
    // The prepared form keeps this number in the machine's own byte order, unlike the token form,
    // which is high byte first.
    int code = p + 2 <= end ? readHost<uint16_t>(d + p) : 0;
    p += 2;
    return code;
}

}  // namespace

// Moves the position to the ")" that closes the current level, or to the end code, without
// evaluating anything. From the start of 1+(2*3)) the inner pair raises and lowers the depth, and
// the position lands on the last ")". On false the position is unchanged.
bool CALCskipToClose(calcstate& st, int32_t* position)
{
    if (!st.stream || !position || *position < 0 || *position > st.streamEnd)
        return false;
    if (st.preparedStream) {
        int32_t p = *position, codePos = 0;
        for (int depth = 0; p < st.streamEnd;) {
            const int code = skipPreparedOperand(st.stream, p, st.streamEnd, codePos);
            if (code == TOKend || (code == TOKclose && depth == 0)) {
                *position = codePos;
                return true;
            }
            // A function code opens a level as "(" does, because each call is closed by its own
            // ")".
            depth += code == TOKclose ? -1 : code == TOKopen || isFunctionCode(code) ? 1 : 0;
        }
        return false;
    }
    std::string text;
    // One Scan serves all rounds: only code and codePos are used, and scanOperand sets both on
    // every return.
    Scan sc;
    sc.text = &text;
    int32_t p = *position;
    int depth = 0;
    bool rawNext = false;
    for (;;) {
        scanOperand(st.stream, p, st.streamEnd, rawNext, sc);
        const int code = sc.code;
        // The same codes as in Machine::run. If the two tests differed, the bytes of an item list
        // would be counted as parentheses here.
        rawNext = (code >= 87 && code <= 91) || code == 100;
        if (code == TOKend || (code == TOKclose && depth == 0)) {
            *position = sc.codePos;
            return true;
        }
        if (code == TOKclose)
            --depth;
        else if (code == TOKopen || isFunctionCode(code))
            ++depth;
        // The last code used up the stream without closing the level, for example when it ends
        // right after "(".
        if (p >= st.streamEnd)
            return false;
    }
}

// ---- the stack machine ------------------------------------------------------------------------------

namespace {

// State of one run. Values build up in entries, while operators, open parentheses and calls wait
// in st.ops until reduce performs them. The run starts above the stack's current top, so a nested
// evaluation leaves the values of the outer one alone.
struct Machine {
    calcstate st;
    calcstack& s;
    const uint8_t* d;
    int32_t end;
    bool prepared;
    // The stack's arrays do not move while an evaluation holds the stack.
    calcentry* const entries;
    // For each slot, the reference its value was read from, or null when the value was computed or
    // literal.
    FVALREF** const refPtrs;
    const int32_t capacity;
    // The stack's top, kept here while the machine runs and written back to the stack around
    // anything that may evaluate in turn (a variable read, a function call).
    int top;

    // Copies the array addresses and the capacity, so the stack must have its final size before a
    // Machine is made.
    Machine(calcstack& stack, const RECREF& ctx, dmtrans* t, const uint8_t* data, int32_t e, bool prep)
        : s(stack), d(data), end(e), prepared(prep), entries(stack.entries), refPtrs(stack.refPtrs),
          capacity(stack.capacity), top(stack.top)
    {
        st.stack = &stack;
        st.context = ctx;
        st.transaction = t;
        st.stream = data;
        st.streamEnd = e;
        st.preparedStream = prep;
    }

    [[gnu::always_inline]] int reduce(int incoming, int32_t& p);
    void read(const FVALREF& r, calcentry& e)
    {
        // The slot being filled is already counted in top, so an evaluation started by this read
        // builds above it.
        s.top = int16_t(top);
        readReference(st.transaction, r, e);
    }
    [[gnu::always_inline]] int push(int code, int32_t p);
    bool readTokenOperand(int32_t& p, calcentry& e, int idx, bool rawNext, int& code);
    [[gnu::always_inline]] bool readPreparedOperand(int32_t& p, calcentry& e, int idx, int& code);
    template <bool Prepared>
    int run(int32_t& p);
};

// Puts an operator, parenthesis or call on the waiting list. At most 14 can wait; the next one
// fails. valueIndex is the slot its next operand will get, so a binary operator finds its left
// operand one slot below.
inline int Machine::push(int code, int32_t p)
{
    if (st.depth == 14)
        return CALCerrTooDeep;
    calcop& op = st.ops[++st.depth];
    op.code = uint16_t(code);
    op.argState = -1;
    op.position = p;
    op.valueIndex = int16_t(top + 1);
    return 0;
}

// Performs waiting operators for as long as the incoming code lets them go first. For 2*3+4 on an
// empty stack, "*" waits with valueIndex 1; when "+" arrives, slots 0 and 1 are combined to 6 in
// slot 0 and top becomes 0.
inline int Machine::reduce(int incoming, int32_t& p)
{
    while (st.depth > 0) {
        calcop& op = st.ops[st.depth];
        if (!reduces(incoming, op.code))
            return 0;
        // A ")" removes its "(" and stops there, so operators outside the pair keep waiting. Any
        // other code that gets here drops an unclosed "(" and goes on.
        if (op.code == TOKopen) {
            --st.depth;
            if (incoming == TOKclose)
                return 0;
            continue;
        }
        if (op.code == TOKneg) {
            // A damaged stream can end before the operand: there is nothing to negate then, and
            // the slot holds what an earlier calculation left.
            if (op.valueIndex <= top) {
                negate(entries[op.valueIndex]);
                // The slot now holds a computed value, so it must no longer pass for the variable
                // it was read from.
                refPtrs[op.valueIndex] = nullptr;
            }
            --st.depth;
            continue;
        }
        if (isFunctionCode(op.code)) {
            // The function may evaluate on the same stack and change the number of values, so top
            // is written out before the call and read back after it.
            s.top = int16_t(top);
            int r = CALCcallFunction(st, st.depth, true, &p);
            top = s.top;
            // -1 is no error: the call stays on the waiting list and reading goes on from p, which
            // was handed to the function.
            if (r == -1)
                return 0;
            if (r)
                return r;
            --st.depth;
            // The ")" belongs to this call alone; reducing further would perform operators outside
            // it too early.
            if (incoming == TOKclose)
                return 0;
            continue;
        }
        int vi = op.valueIndex;
        // An operator is performed only when both operand slots are filled; otherwise it is
        // dropped without touching the values.
        if (vi >= 1 && vi <= top) {
            int err = 0;
            // fastBinary answers false for operand pairs it does not handle, which then go to the
            // general binary.
            if (!fastBinary(st.context, op.code, entries[vi - 1], entries[vi], err))
                err = binary(st.context, op.code, entries[vi - 1], entries[vi]);
            if (err)
                return err;
            // The result replaces the left operand, so that slot loses its reference as well.
            refPtrs[vi - 1] = nullptr;
            top = vi - 1;
        }
        --st.depth;
    }
    return 0;
}

// Fills entry e at slot idx, sets code to the code behind the operand and moves p past that code.
// Answers false when there is no operand. The quick cases work on a copy of p, so what they cannot
// finish is scanned again from the start.
bool Machine::readTokenOperand(int32_t& p, calcentry& e, int idx, bool rawNext, int& code)
{
    // The common operands first: a plain number, or a short reference, followed by a code.
    if (!rawNext && p < end) {
        uint8_t b = d[p];
        if (b <= 32) {
            // No operand: an operator or parenthesis follows the previous code at once.
            code = b;
            ++p;
            return false;
        }
        if ((b >= '0' && b <= '9') || b == '.') {
            int32_t q = p;
            int32_t whole = 0;
            // Nine digits at most, because 999999999 still fits 32 bits and ten digits might not.
            // A longer number is read by setNumberLiteral.
            while (q < end && d[q] >= '0' && d[q] <= '9' && q - p < 9)
                whole = whole * 10 + (d[q++] - '0');
            // The digits must be followed by a code or the end. A leading "." leaves q at p and
            // goes to the decimal case below.
            if (q > p && (q >= end || d[q] <= 32)) {
                e.putLong(whole);
                code = q < end ? d[q] : 0;
                // At the end of the stream there is no code byte to pass.
                p = q < end ? q + 1 : q;
                return true;
            }
            while (q < end && ((d[q] >= '0' && d[q] <= '9') || d[q] == '.' || d[q] == ','))
                ++q;
            if (q >= end || d[q] <= 32) {
                setNumberLiteral(e, reinterpret_cast<const char*>(d + p), size_t(q - p));
                code = q < end ? d[q] : 0;
                p = q < end ? q + 1 : q;
                return true;
            }
        } else if (b >= 0x81 && p + 2 <= end && (p + 2 == end || d[p + 2] <= 32)) {
            FVALREF& r = s.refs[idx];
            // The slots' references are reused from one calculation to the next, so an item left
            // by an earlier one is released first.
            if (r.item)
                r.releaseItem();
            r.context = st.context;
            // The first byte holds the kind in its low seven bits and the second the number: 0x83
            // 0x05 is number 5 of kind 3. The byte 0x80 is left to the general path below.
            r.kind = b & 0x7f;
            r.number = d[p + 1];
            r.extra = 0;
            refPtrs[idx] = &r;
            read(r, e);
            code = p + 2 < end ? d[p + 2] : 0;
            p = p + 2 < end ? p + 3 : p + 2;
            return true;
        }
    }
    Scan sc;
    sc.text = &textScratch;
    scanOperand(d, p, end, rawNext, sc);
    code = sc.code;
    bool valueSet = false;
    // Reading a variable may evaluate in turn and reuse the scratch text: keep what follows the
    // reference apart (it is rarely there).
    std::string trailing;
    if ((sc.refPos >= 0 || sc.nameKind) && !sc.text->empty()) {
        trailing = *sc.text;
        sc.text->clear();
    }
    if (sc.refPos >= 0) {
        FVALREF& r = s.refs[idx];
        // The two-byte token with kind 0 is read directly; other references go through the full
        // reader.
        if (d[sc.refPos] == 0x80) {
            r.releaseItem();
            r.context = st.context;
            r.kind = 0;
            r.number = sc.refPos + 1 < end ? d[sc.refPos + 1] : 0;
        } else {
            int32_t len = end;
            r.readTokens(st.context, d, sc.refPos, len);
        }
        refPtrs[idx] = &r;
        read(r, e);
        valueSet = true;
    } else if (sc.nameKind) {
        FVALREF& r = s.refs[idx];
        str255 name;
        name.set(d + sc.namePos, sc.nameLength, STRtagInternal);
        int16_t number = 0;
        r.releaseItem();
        r.context = st.context;
        r.kind = sc.nameKind;
        // The token holds a name and no number, so the number is looked up at each evaluation.
        if (dataOps.findName && dataOps.findName(st.context, sc.nameKind, name, number)) {
            r.number = number;
            refPtrs[idx] = &r;
            read(r, e);
        } else {
            // No definition holds the name: reading stops here, the operand is empty.
            r.number = 0;
            e.setEmptyChar(0);
            code = 0;
            p = end;
        }
        valueSet = true;
    }
    const std::string& text = *sc.text;
    if (valueSet) {
        // Literal text directly behind a reference is joined to its value, which turns the operand
        // into a text.
        if (!trailing.empty()) {
            std::string joined;
            appendTextOf(e, joined);
            joined += trailing;
            e.setCharData(1, joined.data(), int32_t(joined.size()), 0);
        }
        return true;
    }
    // Quotes decide the type: quoted digits stay a text, and an empty quoted text is a real
    // operand and not a missing one.
    if (sc.quoted) {
        e.setCharData(1, text.data(), int32_t(text.size()), 0);
        return true;
    }
    if (text.empty())
        return false;
    setNumberLiteral(e, text.data(), text.size());
    return true;
}

// Counterpart of readTokenOperand for the prepared form, with the same results. Each tag is
// accepted only when its fixed part fits before the end.
inline bool Machine::readPreparedOperand(int32_t& p, calcentry& e, int idx, int& code)
{
    bool produced = false;
    if (p < end) {
        uint8_t tag = d[p];
        if (tag == '2' && p + 1 + int32_t(sizeof(void*)) <= end) {
            // The stream holds the address of a constant. The value is copied into the slot
            // because operators write their results there and would otherwise change the constant
            // for later runs.
            const calcentry* v = readHost<const calcentry*>(d + p + 1);
            if (!e.copyInline(*v))
                assignOwned(e, *v);
            p += 1 + int32_t(sizeof(void*));
            produced = true;
        } else if (tag == '1' && p + 7 <= end) {
            FVALREF& r = s.refs[idx];
            if (r.item)
                r.releaseItem();
            r.context = st.context;
            r.kind = readHost<int32_t>(d + p + 1);
            r.number = readHost<int16_t>(d + p + 5);
            refPtrs[idx] = &r;
            read(r, e);
            p += 7;
            produced = true;
        } else if (tag == '0' && p + 5 <= end) {
            int32_t n = readHost<int32_t>(d + p + 1);
            FVALREF& r = s.refs[idx];
            // An end offset and not a length: tokens of 4 bytes at p = 0 run from 5 to 9.
            int32_t len = p + 5 + n;
            r.readTokens(st.context, d, p + 5, len);
            refPtrs[idx] = &r;
            read(r, e);
            p += 5 + n;
            produced = true;
        } else if (tag == '3' && p + 7 + int32_t(sizeof(void*)) <= end) {
            qlist* list = readHost<qlist*>(d + p + 1);
            int32_t row = readHost<int32_t>(d + p + 1 + sizeof(void*));
            uint16_t column = readHost<uint16_t>(d + p + 5 + sizeof(void*));
            // Row 0 is passed on as -1. A cell that cannot be read counts as an empty text, so the
            // calculation goes on.
            if (!dataOps.readListCell || !dataOps.readListCell(list, row ? row : -1, column, e))
                e.setEmptyChar(0);
            else if (e.storage() > 3 && !e.owns())
                e.makeOwnCopy();
            p += 7 + int32_t(sizeof(void*));
            produced = true;
        }
    }
    if (p >= end) {
        code = 0;
        return produced;
    }
    uint8_t b = d[p++];
    if (b == TOKfunction16) {
        code = p + 2 <= end ? readHost<uint16_t>(d + p) : 0;
        // With a number cut off by the end, p can pass the end here; the tests against end in the
        // next round treat that as the end of the stream.
        p += 2;
    } else
        code = b;
    return produced;
}

// Each round reads one operand and the code behind it, then acts on the code. The result is the
// value at top when the end code comes.
template <bool Prepared>
int Machine::run(int32_t& p)
{
    bool rawNext = false;
    for (;;) {
        // The slot is claimed before reading, since a nested evaluation must see it as taken. When
        // the arrays are full, the claim is undone and the run fails.
        if (++top >= capacity) {
            --top;
            return CALCerrTooDeep;
        }
        int idx = top;
        refPtrs[idx] = nullptr;
        calcentry& e = entries[idx];
        int code = 0;
        bool produced = Prepared ? readPreparedOperand(p, e, idx, code) : readTokenOperand(p, e, idx, rawNext, code);
        rawNext = false;
        if (!produced) {
            // A missing argument (before ")", or before "," inside a call): the function may read
            // its slot, which must not hold what an earlier calculation left there.
            if (code == TOKclose || (code == TOKsep && st.depth > 0))
                e.setEmptyChar(0);
            // No operand came, so the claimed slot is given back.
            --top;
        }
        if (code <= 14) {
            // Waiting operators are performed before the new one is pushed, because push takes the
            // slot above their result as its operand.
            if (st.depth > 0 && reduces(code, st.ops[st.depth].code))
                if (int err = reduce(code, p))
                    return err;
            if (code == TOKend)
                return 0;
            // Nothing is pushed for ")". The next round usually finds no operand either and just
            // picks up the code behind it.
            if (code == TOKclose)
                continue;
            if (int err = push(code, p))
                return err;
        } else if (code == TOKsep) {
            // Outside a call a separator does nothing more than finish the waiting operators: for
            // 1,2 both values stay on the stack and the last, 2, is the result.
            if (st.depth > 0) {
                if (int err = reduce(TOKsep, p))
                    return err;
                if (st.depth > 0) {
                    s.top = int16_t(top);
                    // Tells the waiting function, before its ")" is reached, that one more
                    // argument is complete. This lets it act on the argument or move p.
                    int r = CALCcallFunction(st, st.depth, false, &p);
                    top = s.top;
                    if (r && r != -1)
                        return r;
                }
            }
        } else {
            if (int err = push(code, p))
                return err;
            rawNext = (code >= 87 && code <= 91) || code == 100;
        }
    }
}

}  // namespace

namespace {

// The stack machine over a stream from start, or the stream's program; whole: the caller wants
// the value of the whole stream and not the position where reading stopped, so a token-form
// calculation may run its cached program.
int runStream(dmtrans* t, const RECREF& ctx, const uint8_t* stream, int32_t start, int32_t& length, bool prepared,
              bool whole, fldvalbuf*& result, const cprogram* known = nullptr)
{
    // The result points into the stack, or at emptyResult, and holds only until the next
    // evaluation on this thread. Callers must copy or use it before that.
    calcstack& s = CALCthreadStack();
    // The size may change only between evaluations, as a running Machine keeps the addresses of
    // the arrays.
    if (s.useCount == 0 && s.capacity != stackSizeSetting.load() + 2)
        allocateArrays(s, stackSizeSetting.load() + 2);
    ++s.useCount;
    int16_t base = s.top;
    // -2 means not evaluated yet. runProgram also answers it to decline, and the stack machine
    // then runs the stream from its start.
    int err = -2;
    int32_t end = length;
    // A program stands for a stream from its first byte, so a start further in goes to the stack
    // machine.
    if (start == 0) {
        const cprogram* program = nullptr;
        tokenEntry* held = nullptr;
        if (prepared)
            program = known ? known : programOf(stream, length);
        else if (whole && known)
            program = known;  // the caller holds the token form's program
        else if (whole && (held = holdTokenProgram(stream, length)))
            program = &programOf(*held);
        if (program) {
            int top = -1;
            err = runProgram(*program, s, base, ctx, t, top);
            if (err != -2) {
                // runProgram counts slots from base + 1: with base 2 and top 0 the result is in
                // slot 3, and top -1 means no value.
                s.top = int16_t(base + 1 + top);
                if (prepared)
                    length = program->end;
            }
        }
        // Comes after the last use of program, which belongs to the held entry. held is null when
        // no token program was taken.
        releaseTokenProgram(held);
    }
    if (err == -2) {
        Machine m(s, ctx, t, stream, length, prepared);
        int32_t p = start;
        err = prepared ? m.run<true>(p) : m.run<false>(p);
        if (m.st.temps)
            CALCreleaseTemporaries(m.st);
        s.top = int16_t(m.top);
        length = p;
    }
    // Without a value above base, the top entry belongs to the caller's own evaluation and must
    // not be given out.
    result = s.top > base ? &s.entries[s.top] : &emptyResult;
    if (result == &emptyResult)
        emptyResult.setUndefined();
    s.finalTop = s.top;
    // The values are given up but not erased, so result stays readable although it now lies above
    // the top. finalTop keeps the height the run reached.
    s.top = base;
    --s.useCount;
    // A prepared stream holds addresses, not tokens: it is reported without its text.
    if (err)
        CALCreportError(ctx, prepared ? 37 : 1, stream + start, end - start, err);
    return err;
}

// A whole calculation in token (kind 1 or 28) or prepared form; known: its program, when the
// caller has it (held for a token form).
int runWhole(dmtrans* t, const RECREF& ctx, const uint8_t* stream, int32_t length, bool prepared, fldvalbuf*& result,
             const cprogram* known = nullptr)
{
    // length is a copy here, so the position where reading stopped is dropped.
    return runStream(t, ctx, stream, 0, length, prepared, true, result, known);
}

// A program of integers and numbers only, run without the stack (when the stack has room for it,
// as the machine would need it): true with the result set, false with nothing changed.
bool runScalarsWhole(const cprogram& program, dmtrans* t, const RECREF& ctx, fldval& result)
{
    if (program.scalarSteps.empty())
        return false;
    calcstack& s = CALCthreadStack();
    // An idle stack of outdated size is left to runStream, which resizes it. For the room: with
    // top -1 and highest slot 2, index 2 must lie below the capacity.
    if ((s.useCount != 0 || s.capacity == stackSizeSetting.load() + 2) &&
        s.top + 1 + program.highestSlot < s.capacity && runScalarSteps(program, s, ctx, t, result)) {
        // Leaves the mark the stack machine would have left, as if the values had really been on
        // the stack.
        s.finalTop = int16_t(s.top + 1 + program.resultSlot);
        return true;
    }
    return false;
}

}  // namespace

// Passes whole as false because callers need the stop position in length, so token forms run on
// the stack machine here.
int CALCrun(dmtrans* t, const RECREF& ctx, const uint8_t* stream, int32_t start, int32_t& length, bool prepared,
            fldvalbuf*& result)
{
    return runStream(t, ctx, stream, start, length, prepared, false, result);
}

// ---- entry points ------------------------------------------------------------------------------------

namespace {

// A token form that is one reference and nothing more: its value into result. False, result
// untouched, for any other form.
bool readWholeReference(dmtrans* t, const RECREF& ctx, const uint8_t* d, int32_t n, fldval& result)
{
    // The reader moves len to the end of the reference; if that is not n, something follows and
    // the form is more than one reference.
    FVALREF ref;
    int32_t len = n;
    if (!ref.readTokens(ctx, d, 0, len) || len != n)
        return false;
    fldvalbuf& scratch = CALCthreadStack().scratch;
    readReference(t, ref, scratch);
    // What the read owns moves on: a copy of an object would be one more instance to destruct.
    if (scratch.storage() > 3 && scratch.owns())
        result.take(scratch);
    else
        assignOwned(result, scratch);
    return true;
}

// An error goes one way only: it becomes the transaction's pending error when the owner is open
// without its error flag, or when the thread raises errors; otherwise it is reported if asked for.
// Error 27 in the raising case is dropped.
void disposeError(dmtrans* t, const RECREF& ctx, int16_t kind, const uint8_t* d, int32_t n, int err, bool report)
{
    if (!err)
        return;
    const REFservices& svc = REFserviceTable();
    bool libraryRaises = ctx.ownerIsOpen() && !(svc.calcErrorFlag && svc.calcErrorFlag(ctx.owner));
    if (libraryRaises || threadFlags.raiseErrors) {
        if (err != 27 && dataOps.setPendingError)
            dataOps.setPendingError(t, err);
    } else if (report)
        CALCreportError(ctx, kind, d, n, err);
}

// Appends text and turns each "//" of it into a line break, as the string layer's line breaking
// does (from the end; one right after a URL scheme stays); what acc holds already is not broken.
void appendBreakingLines(std::string& acc, const char* text, size_t n)
{
    static const char* const schemes[] = {"xkb:", "XKB:", "http:", "HTTP:", "https:", "HTTPS:", "ftp:", "FTP:"};
    const size_t from = acc.size();
    acc.append(text, n);
    if (acc.size() < from + 2)
        return;
    // Going from the end, a///b becomes a/, a line break and b: the last two slashes are replaced
    // first, and the one left has no partner. Two bytes replace two, so the positions stay right.
    for (size_t i = acc.size() - 1; i-- > from;) {
        if (acc[i] != '/' || acc[i + 1] != '/')
            continue;
        bool url = false;
        for (const char* s : schemes) {
            const size_t k = std::strlen(s);
            // Looks back into text that was there before, so a scheme ending just before the
            // appended part still protects its slashes.
            url = url || (k <= i && acc.compare(i - k, k, s) == 0);
        }
        if (!url) {
            acc[i] = '\r';
            acc[i + 1] = '\n';
        }
    }
}

// Copies literal text and puts the value of each calculation in its place. For ab[X]c with X
// giving 7: "ab" is copied, the run starts at 3 and stops at the "]" at 4, copying goes on at 5,
// and the result is ab7c.
int embeddedText(dmtrans* t, const RECREF& ctx, const uint8_t* d, int32_t n, uint8_t delimiter, bool breakLines,
                 fldval& result)
{
    std::string acc;
    int32_t p = 0;
    while (p < n) {
        int32_t q = p;
        while (q < n && d[q] != delimiter)
            ++q;
        if (breakLines)
            appendBreakingLines(acc, reinterpret_cast<const char*>(d + p), size_t(q - p));
        else
            acc.append(reinterpret_cast<const char*>(d + p), size_t(q - p));
        if (q >= n)
            break;
        p = q + 1;
        if (p >= n)
            break;
        // A "[" right after the delimiter is a literal bracket, so "[[" gives "[" and starts no
        // calculation.
        if (d[p] == '[') {
            acc += '[';
            ++p;
            continue;
        }
        int32_t stop = n;
        fldvalbuf* r = nullptr;
        int err = CALCrun(t, ctx, d, p, stop, false, r);
        if (err) {
            // One failing calculation discards the whole text, including the parts already built.
            result.setUndefined();
            return err;
        }
        // Copied at once, because the next calculation reuses the stack slot r points to.
        appendTextOf(*r, acc);
        // Without a "]" at the stop position, copying goes on from there.
        p = stop < n && d[stop] == ']' ? stop + 1 : stop;
    }
    result.setCharData(1, acc.data(), int32_t(acc.size()), 0);
    return 0;
}

// Evaluates by kind into result and leaves it untouched where there is nothing to evaluate. The
// loop unwraps item lists: a list kind picks one item, and the next round works on that item with
// its own kind.
int evaluateKind(dmtrans* t, const RECREF& ctx, int16_t kind, const uint8_t* d, int32_t n, int32_t wantedType,
                 int wantedSubtype, fldval& result, bool& converted, int& prefix, bool& report, bool& breakLines)
{
    converted = false;
    int outerKind = kind;
    while (n > 0) {
        switch (kind) {
        case 0:
        case 14: {
            report = true;
            // Only the literal parts are broken into lines. Clearing the flag keeps CALCevaluate
            // from breaking the inserted values afterwards.
            const bool own = breakLines;
            breakLines = false;  // done here
            return embeddedText(t, ctx, d, n, kind == 0 ? '[' : 31, own, result);
        }
        case 1:
        case 28:
        case 37: {
            if (kind == 37 && !isPrepared(d, n))
                return 0;
            if (kind != 37 && isShortReference(d, n) && readWholeReference(t, ctx, d, n, result))
                return 0;
            // A token form's program is held for the whole run: one sighting in the token cache.
            tokenEntry* held = kind != 37 ? holdTokenProgram(d, n) : nullptr;
            const cprogram* program = held ? &programOf(*held) : nullptr;
            if (program && runScalarsWhole(*program, t, ctx, result)) {
                releaseTokenProgram(held);
                if (wantedType != CALCasProduced) {
                    result.conv(wantedType, wantedSubtype);
                    converted = true;
                }
                return 0;
            }
            fldvalbuf* r = nullptr;
            int err = runWhole(t, ctx, d, n, kind == 37, r, program);
            releaseTokenProgram(held);
            if (err) {
                result.setEmptyChar(0);
                return err;
            }
            if (wantedType != CALCasProduced) {
                // Converted in the stack slot first, so result gets the finished value in a single
                // copy.
                r->conv(wantedType, wantedSubtype);
                converted = true;
            }
            assignOwned(result, *r);
            return 0;
        }
        case 2: readWholeReference(t, ctx, d, n, result); return 0;
        case 16: result.setCharData(1, d, n, 0); return 0;
        case 21: {
            report = true;
            // A byte 1 at offset 1 marks a calculation that starts at offset 2; anything else is
            // binary data from offset 2, taken as it stands.
            if (n < 2 || d[1] != 1) {
                result.setData(fftBinary, n > 2 ? d + 2 : nullptr, n > 2 ? n - 2 : 0, 0);
                return 0;
            }
            int32_t stop = n;
            fldvalbuf* r = nullptr;
            if (int err = CALCrun(t, ctx, d, 2, stop, false, r))
                return err;
            std::string text;
            // The calculation yields source text, which is tokenized in turn. The result is the
            // tokens and not their value.
            appendTextOf(*r, text);
            handle h;
            tokbuf out{&h, 0};
            int32_t end = int32_t(text.size()), es, ee;
            if (int err = TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, es, ee, out))
                return err;
            result.setData(fftBinary, out.data(), out.length(), 0);
            return 0;
        }
        case 45: {
            if (n != 2)
                return 0;
            int item = BYTEgetShortBE(d);
            str255 text;
            if (item == 3)
                text.set(char(LOCchars.decimal), STRtagInternal);
            else if (item == 4)
                text.set(char(LOCchars.thousands), STRtagInternal);
            else
                LOCgetItem(item, text, STRtagInternal, false);
            result.setChar(text, 0);
            return 0;
        }
        case 127: result.setLong(TOKitemCount(d, n)); return 0;
        default:
            // These list kinds stand for their first item. From 128 on, the kind itself holds the
            // item number: 128 - 127 is item 1, and 130 is item 3.
            if ((kind >= 3 && kind <= 11) || (kind >= 60 && kind <= 65))
                kind = 128;
            if (kind >= 128 && kind <= 255) {
                int itemKind;
                int32_t offset, length;
                if (!TOKgetItem(kind - 127, d, n, false, false, itemKind, offset, length))
                    return 0;
                report = true;
                if (outerKind == 63) {
                    // The first item's header is followed by a prefix character that its length
                    // does not count; only a text item takes the suffix it chooses.
                    if (offset < n && itemKind == 0)
                        prefix = d[offset];
                    TOKgetItem(kind - 127, d, n, true, false, itemKind, offset, length);
                }
                // Overwriting outerKind confines the prefix handling to the outermost list; lists
                // nested in it are read as plain ones.
                outerKind = kind;
                kind = int16_t(itemKind);
                d += offset;
                n = length;
                continue;
            }
            return 0;
        }
    }
    return 0;
}

}  // namespace

int CALCevaluate(dmtrans* t, const CALCparam& p, int32_t wantedType, int wantedSubtype, fldval& result)
{
    // A compiled calculation wanted as produced: straight to its program, as evaluateKind would.
    const cprogram* program =
        p.kind == 37 && wantedType == CALCasProduced && !p.breakLines ? programOf(p.data, p.length) : nullptr;
    if (program) {
        // Serves calls without a context, so this quick path needs no RECREF of its own.
        static const RECREF noContext;
        const RECREF& context = p.context ? *p.context : noContext;
        // Integers and numbers only: without the stack, when it has room for the program (as the
        // stack machine would need it).
        if (runScalarsWhole(*program, t, context, result))
            return 0;
        // The string the result held its last text in is kept for this one: a text result goes
        // into it where assigning it would free it and make another (an empty text holds none).
        std::optional<fldval> spare;
        // Must come before the reset below, which would free the string.
        if (!result.hasTextCache() && result.storage() == fvsString && result.owns())
            spare.emplace().take(result);
        if (result.type() != fftEmpty || result.storage() != fvsNone)
            result.setUndefined();
        fldvalbuf* r = nullptr;
        int32_t length = p.length;
        int err = runStream(t, context, p.data, 0, length, true, true, r, program);
        if (err) {
            result.setEmptyChar(0);
            disposeError(t, context, p.kind, p.data, p.length, err, false);
            return err;
        }
        const unsigned char* text;
        int32_t n;
        // Only a result with a non-empty text of its own goes into the kept string; every other
        // value is assigned the usual way.
        if (spare && spare->storage() == fvsString && r->ownText(text, n) && n > 0) {
            spare->setCharData(r->getEncoding(), text, n, r->subtype());
            result.take(*spare);
        } else
            assignOwned(result, *r);
        if (result.type() == fftEmpty && result.storage() == fvsNone)
            result.setEmptyChar(0);
        return 0;
    }
    RECREF ctx;
    if (p.context)
        ctx = *p.context;
    if (result.type() != fftEmpty || result.storage() != fvsNone)
        result.setUndefined();
    bool converted = false, report = false;
    int prefix = 0;
    int err = 0;
    bool breakLines = p.breakLines;
    if (p.length > 0)
        err = evaluateKind(t, ctx, p.kind, p.data, p.length, wantedType, wantedSubtype, result, converted, prefix,
                           report, breakLines);
    if (err)
        result.setEmptyChar(0);
    if (breakLines && !err && result.type() == fftChar) {
        // Two strings are needed because appendBreakingLines breaks just what it appends. Here the
        // whole value is broken, unlike the text forms, which did their literal parts already.
        std::string whole, broken;
        appendTextOf(result, whole);
        appendBreakingLines(broken, whole.data(), whole.size());
        result.setCharData(1, broken.data(), int32_t(broken.size()), 0);
    }
    if (result.type() == fftEmpty && result.storage() == fvsNone)
        result.setEmptyChar(0);
    // Converts what evaluateKind left in another type, including the empty text of a failed
    // calculation.
    if (wantedType != CALCasProduced && !converted && result.type() != wantedType)
        result.conv(wantedType, wantedSubtype);
    if (prefix >= 39 && prefix <= 42 && p.kind == 63) {
        static const int texts[] = {8211, 8210, 8212, 8217};
        str255 suffix;
        // The prefix picks the suffix text: 39 takes the first number, 40 the second, which is
        // 8210. It is added after a "/", as the last step, so the result is a text whatever type
        // was wanted.
        CALCloadText(texts[prefix - 39], suffix);
        std::string acc;
        appendTextOf(result, acc);
        acc += '/';
        acc.append(reinterpret_cast<const char*>(suffix.chars()), size_t(suffix.length()));
        result.setCharData(1, acc.data(), int32_t(acc.size()), 0);
    }
    disposeError(t, ctx, p.kind, p.data, p.length, err, report);
    return err;
}

// out points at a value the thread owns, either a stack slot or the scratch value, and the next
// evaluation may overwrite it. The caller must not free it.
int CALCevaluateToValue(dmtrans* t, const CALCparam& p, fldval*& out)
{
    calcstack& s = CALCthreadStack();
    RECREF ctx;
    if (p.context)
        ctx = *p.context;
    // A lone short reference takes the path through CALCevaluate, which reads the variable
    // directly.
    if ((p.kind == 1 || (p.kind == 37 && isPrepared(p.data, p.length))) && p.length > 0 &&
        !(p.kind == 1 && isShortReference(p.data, p.length))) {
        fldvalbuf* r = nullptr;
        int err = runWhole(t, ctx, p.data, p.length, p.kind == 37, r);
        if (err) {
            s.scratch.setEmptyChar(0);
            out = &s.scratch;
            disposeError(t, ctx, p.kind, p.data, p.length, err, false);
            return err;
        }
        out = r;
        return 0;
    }
    fldvalbuf value;
    int err = CALCevaluate(t, p, CALCasProduced, 0, value);
    s.scratch.assign(value);
    // value ends with this function, so the scratch value needs its own copy of the data.
    s.scratch.makeOwnCopy();
    out = &s.scratch;
    return err;
}

// Hands the result to give while it still lies in the stack, which saves a copy. give is called on
// failure too, with an empty text from the stack path.
int CALCevaluateAndGive(dmtrans* t, const CALCparam& p, void (*give)(fldval& value, void* to), void* to)
{
    calcstack& s = CALCthreadStack();
    RECREF ctx;
    if (p.context)
        ctx = *p.context;
    if ((p.kind == 1 || (p.kind == 37 && isPrepared(p.data, p.length))) && p.length > 0) {
        fldvalbuf* r = nullptr;
        int err = runWhole(t, ctx, p.data, p.length, p.kind == 37, r);
        if (err) {
            disposeError(t, ctx, p.kind, p.data, p.length, err, false);
            fldvalbuf empty;
            empty.setEmptyChar(0);
            give(empty, to);
            return err;
        }
        // Anything evaluated while assigning builds above the result.
        int16_t saved = s.top;
        // Raises the top to the result's own slot, so that a nested evaluation starts above it.
        // emptyResult has no slot, so the top stays as it is for it.
        if (r != &emptyResult)
            s.top = int16_t(static_cast<calcentry*>(r) - s.entries);
        give(*r, to);
        s.top = saved;
        return 0;
    }
    fldvalbuf value;
    int err = CALCevaluate(t, p, CALCasProduced, 0, value);
    give(value, to);
    return err;
}

// The returned error is that of the calculation. Even after an error the target is assigned, and
// then gets an empty text.
int CALCevaluateAndAssign(dmtrans* t, const CALCparam& p, const FVALREF& target, int flags)
{
    // Carries the arguments through the untyped pointer, since a plain function pointer cannot
    // capture them.
    struct assignment {
        dmtrans* t;
        const FVALREF& target;
        int flags;
    } a{t, target, flags};
    return CALCevaluateAndGive(
        t, p,
        [](fldval& value, void* to) {
            auto& a = *static_cast<assignment*>(to);
            if (dataOps.assign)
                dataOps.assign(a.t, a.target, value, a.flags);
        },
        &a);
}

// Gives the notation item a parameter names, or null when it names none. The caller owns the item.
notationitem* CALCevaluateToItem(dmtrans* t, const CALCparam& p, bool resolve)
{
    RECREF ctx;
    if (p.context)
        ctx = *p.context;
    const uint8_t* d = p.data;
    int32_t n = p.length;
    int16_t kind = p.kind;
    CALCnotation& nt = CALCnotationOps();
    notationitem* item = nullptr;
    if ((kind >= 3 && kind <= 11) || (kind >= 60 && kind <= 65) || (kind >= 128 && kind <= 255)) {
        int itemKind;
        int32_t offset, length;
        // A list kind is reduced to one item, and the function calls itself with that item's kind,
        // so nested lists resolve too.
        if (!TOKgetItem(kind >= 128 ? kind - 127 : 1, d, n, kind == 63, false, itemKind, offset, length))
            return nullptr;
        CALCparam inner{p.context, int16_t(itemKind), d + offset, length};
        return CALCevaluateToItem(t, inner, resolve);
    }
    if (kind == 37 && !isPrepared(d, n))
        return nullptr;
    // A prepared stream that is nothing but one '0' operand is treated like a plain reference: the
    // item is taken from the reference itself, without evaluating. The tokens follow the tag and
    // the 4-byte length, so they start at 5.
    if (kind == 2 || (kind == 37 && n > 5 && d[0] == '0' && 5 + readHost<int32_t>(d + 1) + preparedTrailer >= n)) {
        FVALREF ref;
        int32_t start = kind == 2 ? 0 : 5;
        int32_t len = kind == 2 ? n : 5 + readHost<int32_t>(d + 1);
        if (!ref.readTokens(ctx, d, start, len))
            return nullptr;
        if (notationitem* it = ref.getItem())
            item = nt.clone(it, 0);
        else {
            bool owned;
            item = ref.getOrMakeItem(owned);
        }
    } else if (kind == 0 || kind == 1 || kind == 28 || kind == 37) {
        fldvalbuf value;
        int err = CALCevaluate(t, p, CALCasProduced, 0, value);
        if (err)
            return nullptr;
        // Any other value type is no item, and the answer stays null.
        if (value.type() == fftItemRef)
            item = value.getItemRef(true, true);
    }
    if (item && resolve) {
        // Resolving yields a separate item, so the unresolved one is destroyed. The result may be
        // null.
        notationitem* resolved = nt.reresolve(item, ctx);
        nt.destroy(item);
        item = resolved;
    }
    return item;
}

// Evaluates from start within a longer stream. length is the end going in and the stop position
// coming out, and result owns its value.
int CALCevaluateRange(dmtrans* t, const RECREF& ctx, const uint8_t* stream, int32_t start, int32_t& length,
                      fldval& result)
{
    fldvalbuf* r = nullptr;
    int err = CALCrun(t, ctx, stream, start, length, false, r);
    if (err)
        result.setEmptyChar(0);
    else
        assignOwned(result, *r);
    return err;
}

// ---- error reports ------------------------------------------------------------------------------------

void CALCreportError(const RECREF& ctx, int16_t kind, const uint8_t* data, int32_t length, int error)
{
    // Errors of an open owner without its error flag are not traced here; disposeError makes those
    // pending instead.
    const REFservices& svc = REFserviceTable();
    if (ctx.ownerIsOpen() && !(svc.calcErrorFlag && svc.calcErrorFlag(ctx.owner)))
        return;
    // Showing the calculation or writing the line could fail in a calculation of its own. The flag
    // stops such an error from starting another report.
    if (threadFlags.reporting)
        return;
    const SVCdebugger& dbg = SVCdebuggerServices();
    if (!dbg.addTraceLine)
        return;
    threadFlags.reporting = true;
    handle h;
    CALCtextOut out(h, 0);
    TOKdetokenizeItem(ctx, kind, data, length, out);
    str255 calc, line, message;
    calc.set(h.data(), h.length(), STRtagInternal);
    CALCloadText(25259, line);
    // If the calculation cannot be inserted into the loaded text, it becomes the whole line.
    if (!line.insertstr(calc))
        line = calc;
    ERRgetText(error, nullptr, message);
    dbg.addTraceLine(line, message, false, false);
    threadFlags.reporting = false;
}

// May convert v to text in place, so pass a copy if the value is needed in its own type
// afterwards.
void CALCvalueText(fldval& v, std::string& out) { appendTextOf(v, out); }
