// The built-in function executor: the calling protocol of the evaluator and the functions it
// needs of its own. A function works on the stack entries from its value index up to the top and
// leaves its result in the first one; afterwards the top is that entry again.
//
// Only a few functions are here so far (joining, position, case, length, the NULL test and
// evaluating a text); every other id fails with error 1299 until its function is written.
#include <cstring>
#include <string>

#include "calc/evaluator.h"
#include "calc/tokenizer.h"
#include "core/charmap.h"
#include "core/memory.h"
#include "core/strings.h"

namespace {

thread_local std::string joinScratch;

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

void setText(fldval& v, const std::string& s) { v.setCharData(1, s.data(), int32_t(s.size()), 0); }

// 21: the first argument made text, then each later argument's text appended.
void join(calcstack& s, calcop& op)
{
    fldvalbuf& first = s.entries[op.valueIndex];
    if (op.argState == -1) {
        if (first.type() != fftChar)
            first.convToChar(FVALdefaultSubtype, false);
        op.argState = 1;
    }
    if (s.top <= op.valueIndex)
        return;
    std::string& acc = joinScratch;
    acc.clear();
    CALCvalueText(first, acc);
    for (int i = op.valueIndex + 1; i <= s.top; ++i)
        CALCvalueText(s.entries[i], acc);
    setText(first, acc);
}

// 18: the 1-based position of the first argument's text in the second's; 0 when absent or empty.
void position(calcstack& s, calcop& op)
{
    fldvalbuf& first = s.entries[op.valueIndex];
    std::string find, in;
    CALCvalueText(first, find);
    if (op.valueIndex + 1 <= s.top)
        CALCvalueText(s.entries[op.valueIndex + 1], in);
    size_t at = find.empty() ? std::string::npos : in.find(find);
    first.setLong(at == std::string::npos ? 0 : int32_t(at + 1));
}

void changeCase(calcstack& s, calcop& op, bool upper)
{
    fldvalbuf& first = s.entries[op.valueIndex];
    if (first.isNull())
        return;
    std::string& text = joinScratch;
    text.clear();
    CALCvalueText(first, text);
    CHRSETconvertCase(STRtagInternal, text.data(), int32_t(text.size()), upper);
    setText(first, text);
}

// 82: the first argument's text tokenized and evaluated in the running context.
int evaluateText(calcstate& st, calcop& op)
{
    calcstack& s = *st.stack;
    fldvalbuf& first = s.entries[op.valueIndex];
    std::string text;
    CALCvalueText(first, text);
    handle h;
    tokbuf tokens{&h, 0};
    int32_t end = int32_t(text.size()), es = 0, ee = 0;
    if (TOKtokenize(st.context, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, es, ee, tokens))
        return 1261;
    // The nested evaluation builds above this call's arguments.
    int16_t saved = s.top;
    if (s.top < op.valueIndex)
        s.top = op.valueIndex;
    int32_t length = tokens.length();
    fldvalbuf* r = nullptr;
    int err = CALCrun(st.transaction, st.context, tokens.data(), 0, length, false, r);
    s.top = saved;
    if (err)
        return err;
    first.assign(*r);
    first.makeOwnCopy();
    return 0;
}

}  // namespace

int CALCcallFunction(calcstate& st, int16_t index, bool final, int32_t* position)
{
    (void)position;
    calcop& op = st.ops[index];
    int id = op.code;
    if (!final && !CALCcalledAtSeparator(id))
        return 0;
    calcstack& s = *st.stack;
    st.keepReference = false;
    fldvalbuf& first = s.entries[op.valueIndex];
    int err = 0;
    switch (id) {
    case 17: {
        std::string t;
        CALCvalueText(first, t);
        first.setLong(int32_t(t.size()));
        break;
    }
    case 18: ::position(s, op); break;
    case 21: join(s, op); break;
    case 26: changeCase(s, op, true); break;
    case 72: changeCase(s, op, false); break;
    case 82: err = evaluateText(st, op); break;
    case 95: first.setLong(first.isNull() ? 1 : 0); break;
    default: err = 1299; break;
    }
    s.top = op.valueIndex;
    if (!st.keepReference)
        s.refPtrs[op.valueIndex] = nullptr;
    return err;
}
