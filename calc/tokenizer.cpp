// The tokenizer: see tokenizer.h.
#include "calc/tokenizer.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "calc/calctexts.h"
#include "calc/errnums.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "core/charmap.h"
#include "core/strings.h"

namespace {

// ---- the function name table ----------------------------------------------------------------------

struct FunctionEntry {
    // Narrow is enough here: the ids that reach the table run from 0 to 499.
    uint16_t id;
    // Folded by upperOf, the same routine TOKfindFunction applies to the name it looks for. The
    // two foldings must stay the same or names stop matching.
    std::string upper;  // as looked up
    std::string name;   // as written in the text
};
// Two views of the same names: buckets leads from a folded name to its id, names from an id to its
// spelling. An id whose text gives no name has an empty string in names and no entry in buckets.
struct FunctionTable {
    std::vector<FunctionEntry> buckets[16];
    std::string names[500];
};

// Guards the table pointer while the table is built and while it is dropped.
std::mutex tableLock;
FunctionTable* table = nullptr;
// Null when no parameter list tokenizer is registered, so nameAt and TOKtokenizeItem test it
// before calling.
const TOKparamListTokenizer& paramLists = CALCserviceTable().paramListTokenizer;

// Cuts the function name out of a text: what lies after the first "~" and before the next "(",
// without outer blanks. "Text~ abs (n)" gives "abs". With no "~" the name starts at 0, with no "("
// it runs to the end of the text.
void nameOfText(const strxxx& text, std::string& out)
{
    const char* s = reinterpret_cast<const char*>(text.chars());
    int n = text.length();
    int from = 0;
    for (int i = 0; i < n; ++i)
        if (s[i] == '~') {
            from = i + 1;
            break;
        }
    int to = n;
    // Starts at from, so that a "(" in front of the "~" does not end the name.
    for (int i = from; i < n; ++i)
        if (s[i] == '(') {
            to = i;
            break;
        }
    // Both trims stop where from meets to, so a name of blanks alone comes out empty and not with
    // a negative length.
    while (from < to && s[from] == ' ')
        ++from;
    while (to > from && s[to - 1] == ' ')
        --to;
    out.assign(s + from, size_t(to - from));
}

std::string upperOf(const std::string& s)
{
    std::string u = s;
    CHRSETupperText(u.data(), int32_t(u.size()), STRtagInternal);
    return u;
}

// Returns the table, building it on the first call. The lock is held for the whole build, so a
// second thread waits and then finds the finished table.
const FunctionTable& functionTable()
{
    std::lock_guard<std::mutex> guard(tableLock);
    if (table)
        return *table;
    auto* t = new FunctionTable;
    // Ids 0 to 499 take the texts 30000 to 30499. The bound matches the size of names and the
    // range test in TOKfunctionName.
    for (int id = 0; id < 500; ++id) {
        str255 text;
        CALCloadText(30000 + id, text);
        nameOfText(text, t->names[id]);
        if (t->names[id].empty())
            continue;
        std::string u = upperOf(t->names[id]);
        // The bucket is the low four bits of the first folded byte: "A" (0x41) and "Q" (0x51) both
        // land in bucket 1, and the full compare in TOKfindFunction tells them apart. u[0] is
        // there because empty names were passed over above.
        t->buckets[uint8_t(u[0]) & 15].push_back({uint16_t(id), u, t->names[id]});
    }
    // Set only when the table is filled, so the pointer never leads to a half-built one.
    table = t;
    return *table;
}

// ---- separator allowances and closing rules ------------------------------------------------------

int allowanceOf(int id)
{
    // The value is the number of separators a call may hold, one less than its arguments. Values
    // below 10 are also the number it must hold, unless closeLevel makes an exception for the id:
    // id 22 has 2 and so takes exactly three arguments. 99 and 999 are upper limits only. The
    // default of 0 refuses a separator altogether.
    switch (id) {
    case 18:
    case 20:
    case 30:
    case 32:
    case 34:
    case 35:
    case 37:
    case 41:
    case 44:
    case 67:
    case 68:
    case 79:
    case 85:
    case 86:
    case 92:
    case 128:
    case 129:
    case 130:
    case 135:
    case 136:
    case 137:
    case 138:
    case 142:
    case 144:
    case 152:
    case 161:
    case 165:
    case 169:
    case 174:
    case 175:
    case 181:
    case 189:
    case 200: return 1;
    case 22:
    case 40:
    case 80:
    case 132:
    case 133:
    case 134:
    case 139:
    case 141:
    case 143:
    case 154:
    case 155:
    case 164:
    case 171: return 2;
    case 77:
    case 78:
    case 182: return 5;
    case 21:
    case 24:
    case 33:
    case 38:
    case 43:
    case 69:
    case 70:
    case 71:
    case 84:
    case 101:
    case 102:
    case 103:
    case 159:
    case 160:
    case 162:
    case 172:
    case 180:
    case 185:
    case 186: return 99;
    case 157:
    case 158: return 999;
    default: return 0;
    }
}

// ---- the tokenizer's state ------------------------------------------------------------------------

struct Level {
    // The function whose arguments are being read. It is 0 for plain parentheses and for the
    // outermost level, where a separator is an error.
    int id = 0;
    // Separators still allowed: counted down at each one, and what is left is judged by
    // closeLevel.
    int allowance = 0;
    // Cleared by a string or number at this level and set by a resolved name or notation.
    // Operators and nested calls leave it alone. closeLevel reads it for the functions that need a
    // reference as their argument.
    bool reference = false;
};

// A one-pass reader. run looks at the character at p and hands over to one of the "At" methods,
// which on success appends its tokens, moves p past what it read and returns 0. On an error it
// returns what fail gave it, and p no longer matters. Tokens go straight to out and are not taken
// back on an error.
struct Tokenizer {
    const RECREF& ctx;
    const uint8_t* text;
    int32_t end;
    const strxxx* terminators;
    tokbuf& out;
    bool flag;
    CALClocaleChars loc;
    // Index 0 is the calculation itself, 1 to 8 the open parentheses and calls. Both places that
    // open a level test for depth 8 before they add one, which keeps the index inside the array.
    Level levels[9];
    int depth = 0;
    // True when a complete operand stands just before p. A binary operator or separator needs it
    // true, and whatever starts an operand needs it false, which is how "1 2" and "1 + * 2" are
    // refused.
    bool operand = false;
    // Set after an external function's number has been written: the number and the first argument
    // need a separator between them that the text does not have. It is not counted against the
    // allowance.
    bool pendingSeparator = false;
    int32_t errorStart = 0, errorEnd = 0;
    // The last operator written, so that a calculation ending on one ("1 +") is refused there.
    int32_t operatorStart = -1, operatorEnd = -1;

    Tokenizer(const RECREF& c, const uint8_t* t, int32_t e, const strxxx* term, tokbuf& o, bool f)
        : ctx(c), text(t), end(e), terminators(term), out(o), flag(f)
    {
        CALCgetLocaleChars(loc);
    }

    // Notes the span at fault and passes the error number through, so that a caller can leave with
    // one return statement.
    int fail(int error, int32_t from, int32_t to)
    {
        errorStart = from;
        errorEnd = to;
        return error;
    }
    bool isTerminator(uint8_t c) const
    {
        // Searches by length and not up to a zero byte, so the set may hold any byte value. A null
        // or empty set ends nothing.
        return terminators && terminators->length() &&
               std::memchr(terminators->chars(), c, size_t(terminators->length())) != nullptr;
    }
    bool rangeStop(int32_t p) const
    {
        // The byte 0x1F in the set stands for "..", which one character could not express. With
        // it, "1..5" ends after the "1", because numberAt asks stopsHere before it takes the first
        // point.
        return isTerminator(0x1f) && p + 1 < end && text[p] == '.' && text[p + 1] == '.';
    }
    // Outside parentheses, a terminator or ".." ends the calculation.
    bool stopsHere(int32_t p) const { return depth == 0 && (isTerminator(text[p]) || rangeStop(p)); }
    bool isOperator(uint8_t c) const
    {
        // The blank is included so that names and numbers end at one. The test for 0 is needed
        // because strchr also finds the zero that ends its string, which would make a zero byte an
        // operator.
        return c == ' ' || c == uint8_t(loc.parameter) || (c != 0 && std::strchr("+-*/()><=&|", c) != nullptr);
    }
    bool startsWithPrefix(int32_t p) const
    {
        // A prefix length of 0 switches the test off. The bounds check comes before the compare,
        // so nothing is read beyond end.
        return loc.prefixLength > 0 && p + loc.prefixLength <= end &&
               std::memcmp(text + p, loc.prefix, size_t(loc.prefixLength)) == 0;
    }
    void writeSeparatorIfPending()
    {
        if (pendingSeparator) {
            out.append(TOKsep);
            pendingSeparator = false;
        }
    }

    int run(int32_t start, int32_t& stopAt);
    int operatorAt(int32_t& p);
    int closeLevel(int32_t p);
    int stringAt(int32_t& p);
    int numberAt(int32_t& p);
    int nameAt(int32_t& p);
    int notationAt(int32_t& p);
    int writeReference(const FVALREF& ref, const strxxx& name);
};

int Tokenizer::run(int32_t p, int32_t& stopAt)
{
    for (;;) {
        if (p >= end) {
            // Terminators do not count inside parentheses, so an unclosed one is found only here,
            // and the span is the empty one at the end of the text.
            if (depth > 0)
                return fail(CALCerrNotClosed, end, end);
            // An empty or blank calculation passes with no tokens, since no operator was seen. "1
            // +" fails, and the span is that of the "+".
            if (!operand && operatorStart >= 0)
                return fail(CALCerrMissingOperand, operatorStart, operatorEnd);
            stopAt = end;
            return 0;
        }
        // Asked before blanks are skipped, so a blank in the terminator set can end the
        // calculation.
        if (stopsHere(p)) {
            if (!operand && operatorStart >= 0)
                return fail(CALCerrMissingOperand, operatorStart, operatorEnd);
            stopAt = p;
            return 0;
        }
        uint8_t c = text[p];
        if (c == ' ') {
            ++p;
            continue;
        }
        int err;
        // The order matters: the prefix goes first, because its characters could also be operators
        // or digits, and whatever no other test claims is read as a name.
        if (startsWithPrefix(p))
            err = notationAt(p);
        else if (isOperator(c))
            err = operatorAt(p);
        else if (c == '\'' || c == '"')
            err = stringAt(p);
        else if (c == '.' || (c >= '0' && c <= '9') || c == uint8_t(loc.decimal))
            err = numberAt(p);
        else
            err = nameAt(p);
        if (err)
            return err;
    }
}

int Tokenizer::operatorAt(int32_t& p)
{
    uint8_t c = text[p];
    int code;
    int32_t length = 1;
    // strchr would also match a zero byte after the operator, hence the last test. Pairs other
    // than "<>", ">=" and "<=", such as "==" or "=>", are refused with both characters in the
    // span.
    if ((c == '>' || c == '<' || c == '=') && p + 1 < end && std::strchr("<=>", text[p + 1]) && text[p + 1]) {
        uint8_t d = text[p + 1];
        if (c == '<' && d == '>')
            code = TOKne;
        else if (c == '>' && d == '=')
            code = TOKge;
        else if (c == '<' && d == '=')
            code = TOKle;
        else
            return fail(CALCerrUnknownOperator, p, p + 2);
        length = 2;
    } else if (c == uint8_t(loc.parameter)) {
        code = TOKsep;
    } else {
        static const char ops[] = "+-*/()><=&|";
        static const int codes[] = {TOKadd, TOKsub, TOKmul, TOKdiv, TOKopen, TOKclose,
                                    TOKgt,  TOKlt,  TOKeq,  TOKand, TOKor};
        // The two arrays run in parallel, so an operator added to one needs its code at the same
        // place in the other. c is always found: run sends only operator characters here, and
        // blanks and the separator are dealt with before.
        code = codes[std::strchr(ops, c) - ops];
    }
    if (code != TOKclose)
        writeSeparatorIfPending();
    operatorStart = p;
    operatorEnd = p + length;
    // A minus with no operand before it is a sign. operand stays false, so "--1" gives two TOKneg
    // and still needs its number. A plus in that place falls to the default case and is refused.
    if (code == TOKsub && !operand) {
        out.append(TOKneg);
        p += 1;
        return 0;
    }
    switch (code) {
    case TOKopen:
        // An operand directly before "(", as in "2 (3)", lacks an operator between them.
        if (operand)
            return fail(CALCerrMissingOperand, p, p + 1);
        if (depth == 8)
            return fail(CALCerrTooManyOpen, p, p + 1);
        // A fresh Level, because the slot may still hold the values of an earlier parenthesis at
        // this depth.
        levels[++depth] = Level{};
        break;
    case TOKclose:
        if (depth == 0)
            return fail(CALCerrNoOpening, p, p + 1);
        // Must come before depth goes down, since closeLevel judges the level that is still open.
        if (int err = closeLevel(p))
            return err;
        --depth;
        break;
    case TOKsep: {
        if (!operand)
            return fail(CALCerrMissingOperand, p, p + 1);
        // For id 22 the allowance goes 2, 1, 0 over three arguments, and a third separator finds 0
        // and is refused.
        Level& l = levels[depth];
        if (depth == 0 || l.id == 0 || l.allowance <= 0)
            return fail(CALCerrTooManyArguments, p, p + 1);
        --l.allowance;
        break;
    }
    default:
        if (!operand)
            return fail(CALCerrMissingOperand, p, p + length);
    }
    out.append(uint8_t(code));
    // A closed parenthesis or call counts as one operand for what follows it. After the other
    // operators an operand must come next.
    operand = code == TOKclose;
    p += length;
    return 0;
}

// Judges the argument count at ")" from the allowance left over. First come the exceptions by
// function id, then the general rule: 1 to 9 left means too few arguments. The rule asks
// allowanceOf again because a limit of 99 can be counted down into that range: 95 separators leave
// 4, which is no error.
int Tokenizer::closeLevel(int32_t p)
{
    Level& l = levels[depth];
    switch (l.id) {
    case 20:
    case 35:
    case 77:
    case 78:
    case 79:
    case 92:
        // One separator short is accepted here, so the last argument may be left out: id 20 takes
        // one or two arguments, id 77 five or six.
        if (l.allowance == 1)
            l.allowance = 0;
        break;
    // Starts at 2 and any rest is forgiven, so one to three arguments pass.
    case 80: l.allowance = 0; break;
    case 38:
        // Counts down from 99, so an even rest means an odd number of separators and an even
        // number of arguments: two arguments leave 98 and pass, three leave 97 and fail.
        if (l.allowance & 1)
            return fail(CALCerrNotPairs, p, p + 1);
        break;
    case 40:
    case 41:
        // The count is free up to the limit, but the level's reference flag must still be set: a
        // string or number as the last operand read at this level is refused.
        l.allowance = 0;
        if (!l.reference)
            return fail(CALCerrNotColumn, p, p + 1);
        break;
    case 75:
    case 83:
        if (!l.reference)
            return fail(CALCerrNotVariable, p, p + 1);
        break;
    default: break;
    }
    // An allowance of 10 or more makes any count up to its limit valid.
    if (l.id != 0 && l.allowance >= 1 && l.allowance <= 9 && allowanceOf(l.id) < 10)
        return fail(CALCerrTooFewArguments, p, p + 1);
    return 0;
}

// Reads a string in either quote, where a doubled quote stands for one. The characters are
// collected plain and escaped again on writing, because the stream doubles only the apostrophe,
// whichever quote the text used.
int Tokenizer::stringAt(int32_t& p)
{
    uint8_t q = text[p];
    int32_t i = p + 1;
    std::string chars;
    for (;;) {
        if (i >= end)
            return fail(CALCerrOpenQuote, p + 1, end);
        if (text[i] == q) {
            if (i + 1 < end && text[i + 1] == q) {
                chars += char(q);
                i += 2;
                continue;
            }
            break;
        }
        chars += char(text[i++]);
    }
    // Tested after the scan, so that the error span covers the whole string.
    if (operand)
        return fail(CALCerrMissingOperand, p, i + 1);
    writeSeparatorIfPending();
    out.append(TOKquote);
    // The byte 1 after the opening token records that the text used double quotes. "it's" in
    // double quotes becomes TOKquote, 1, it''s, TOKquote.
    if (q == '"')
        out.append(uint8_t(1));
    for (char ch : chars) {
        out.append(uint8_t(ch));
        if (ch == '\'')
            out.append(uint8_t(ch));
    }
    out.append(TOKquote);
    levels[depth].reference = false;
    operand = true;
    p = i + 1;
    return 0;
}

// A normalised number literal: digits and thousands commas, an optional point and digits, an
// optional exponent; at least one digit in the mantissa.
bool validNumber(const std::string& s)
{
    // Accepts "1,234.5e-3", ".5" and "5.". Refuses "," (no digit), "1e" (no exponent digit) and
    // "1.2.3", where reading stops at the second point and i falls short of n.
    size_t i = 0, n = s.size();
    int digits = 0;
    // A comma is skipped wherever it stands before the point; the grouping is not checked, and
    // commas do not count as digits.
    while (i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == ','))
        digits += s[i++] != ',';
    if (i < n && s[i] == '.')
        for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
            ++digits;
    if (!digits)
        return false;
    if (i < n && s[i] == 'e') {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        int e = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i, ++e;
        if (!e)
            return false;
    }
    return i == n;
}

int Tokenizer::numberAt(int32_t& p)
{
    // The end of the literal is found first and its form checked afterwards, so that a malformed
    // number is reported as a whole.
    int32_t i = p;
    while (i < end) {
        uint8_t c = text[i];
        // Keeps the sign of an exponent in the number: "1e-5" is one literal, while "1-5" ends at
        // the minus.
        bool afterE = i > p && (text[i - 1] == 'e' || text[i - 1] == 'E');
        if (isOperator(c) && !(afterE && (c == '+' || c == '-')))
            break;
        if (stopsHere(i))
            break;
        ++i;
    }
    if (operand)
        return fail(CALCerrMissingOperand, p, i);
    if (i - p > 255)
        return fail(CALCerrBadName, p, i);
    std::string s;
    // Brings the locale's characters to one form. With a decimal comma and a point for thousands,
    // "1.234,5" becomes "1,234.5". Each character is mapped once, so swapping the two signs does
    // not undo itself.
    for (int32_t k = p; k < i; ++k) {
        char c = char(text[k]);
        if (c == 'E')
            c = 'e';
        else if (c == loc.decimal)
            c = '.';
        else if (c == loc.thousands)
            c = ',';
        s += c;
    }
    if (!validNumber(s))
        return fail(CALCerrBadName, p, i);
    writeSeparatorIfPending();
    // The number goes into the stream as its normalised text, not as a binary value.
    out.append(s.data(), int32_t(s.size()));
    levels[depth].reference = false;
    operand = true;
    p = i;
    return 0;
}

// Writes the tokens of a resolved name. It returns a bare error number without noting a span, so
// nameAt wraps it in fail with the span of the name.
int Tokenizer::writeReference(const FVALREF& ref, const strxxx& name)
{
    int32_t k = ref.getKind();
    int16_t n = ref.getNumber();
    // These constants and parameters are stored by name: a token, a length byte and the
    // characters. Other references are written by writeTokens.
    if ((k == REFkindConstant && n >= REFuserConstantFirst) || (k == REFkindParameter && n > 99)) {
        str255 stored;
        const CALCresolver& r = CALCresolverOps();
        if (r.getRefName)
            r.getRefName(ref, false, false, stored);
        if (stored.isEmpty() || stored.compare("#???", STRtagNeutral) == 0)
            stored = name;
        stored.convertCharset(STRtagInternal);
        out.append(k == REFkindConstant ? TOKname123 : TOKname119);
        out.append(uint8_t(stored.length()));
        out.append(stored.chars(), stored.length());
        return 0;
    }
    uint8_t buffer[512];
    int32_t length = 0;
    if (!ref.writeTokens(sizeof buffer, buffer, length))
        return CALCerrBadName;
    out.append(buffer, length);
    return 0;
}

// Tries three readings in turn: a function call if "(" follows at once, a name known to the
// resolver, and last the notation parser. The later ones start again from p, and nothing is
// written until a reading has succeeded, so a failed try leaves no tokens behind.
int Tokenizer::nameAt(int32_t& p)
{
    int32_t i = p;
    while (i < end && text[i] != '(' && !isOperator(text[i]) && !stopsHere(i))
        ++i;
    if (operand)
        return fail(CALCerrMissingOperand, p, i);
    str255 name;
    // A blank ends the scan as well, so "abs (1)" does not get here as a function call. Names of
    // 256 characters or more do not fit str255 and go to notationAt.
    if (i < end && text[i] == '(' && i - p < 256) {
        name.set(text + p, i - p, STRtagInternal);
        name.trim(true, true);
        int id = 0;
        int32_t number = 0;
        if (!name.isEmpty() && TOKfindFunction(name, id, number)) {
            if (depth == 8)
                return fail(CALCerrTooManyOpen, p, i + 1);
            writeSeparatorIfPending();
            levels[++depth] = Level{id, allowanceOf(id), true};
            // Ids below 125 are their own token. Larger ones take three bytes, high byte first:
            // 300 becomes TOKfunction16, 1, 44.
            if (id < 125)
                out.append(uint8_t(id));
            else {
                uint8_t b[3] = {TOKfunction16, uint8_t(id >> 8), uint8_t(id)};
                out.append(b, 3);
            }
            p = i + 1;
            operand = false;
            // Such functions share one id, so the number that tells them apart follows as decimal
            // digits.
            if (id == TOKfunctionExternal) {
                str15 digits;
                stri(number, digits);
                out.append(digits.chars(), digits.length());
                pendingSeparator = true;
            } else if (TOKtakesItemList(id)) {
                // The arguments are not an ordinary calculation, so the registered tokenizer reads
                // them up to ")" and appends to the same buffer. run then goes on from where the
                // list ended.
                if (!paramLists)
                    return fail(CALCerrBadName, i + 1, end);
                int kind = id == 90 ? 61 : id >= 91 ? 10 : 60;
                str15 close(")", STRtagNeutral);
                int32_t listEnd = end;
                int32_t es = 0, ee = 0;
                if (int err = paramLists(ctx, kind, text, p, listEnd, &close, es, ee, out))
                    return fail(err, es, ee);
                p = listEnd;
            }
            return 0;
        }
        return notationAt(p);
    }
    if (i - p < 256) {
        name.set(text + p, i - p, STRtagInternal);
        FVALREF ref;
        const CALCresolver& r = CALCresolverOps();
        if (r.resolveName && r.resolveName(ctx, name, ref, flag, true)) {
            writeSeparatorIfPending();
            if (int err = writeReference(ref, name))
                return fail(err, p, i);
            levels[depth].reference = true;
            operand = true;
            p = i;
            return 0;
        }
    }
    return notationAt(p);
}

int Tokenizer::notationAt(int32_t& p)
{
    if (operand)
        return fail(CALCerrMissingOperand, p, p + 1);
    str255 stops;
    stops.set("+-*/><=&|)", STRtagInternal);
    stops.concat(loc.parameter, STRtagInternal);
    // Inside parentheses the caller's terminators are ordinary text, as in stopsHere.
    if (depth == 0 && terminators)
        stops.concat(*terminators);
    CALCnotation& nt = CALCnotationOps();
    // Owned here once evaluateText has filled it, possibly even when that fails. The ways out
    // after that call destroy it, and a new return must do the same.
    notationitem* chain = nullptr;
    int32_t stop = end;
    int32_t es = p, ee = end;
    int err = nt.evaluateText(ctx, text, p, stop, &stops, es, ee, chain);
    if (err) {
        if (chain)
            nt.destroy(chain);
        if (err == CALCerrNotNotation && es == p && ee >= end) {
            // Report the name itself rather than the rest of the text.
            int32_t i = p;
            while (i < end && !isOperator(text[i]) && !stopsHere(i))
                ++i;
            // At least one character, so that the error has something to show when p stands on an
            // operator.
            ee = i > p ? i : p + 1;
        }
        return fail(err, es, ee);
    }
    writeSeparatorIfPending();
    uint8_t buffer[512];
    int32_t length = 0;
    // Most of the work is to fit any length: first the stack buffer, then a call with no buffer
    // that only measures, up to 30000 bytes, then a buffer of exactly that size.
    if (nt.writeItemChain(chain, ctx, sizeof buffer, buffer, length, true)) {
        out.append(buffer, length);
    } else {
        int32_t needed = 0;
        nt.writeItemChain(chain, ctx, 30000, nullptr, needed, true);
        if (needed <= 0 || needed > 30000) {
            nt.destroy(chain);
            return fail(CALCerrBadName, p, stop);
        }
        std::vector<uint8_t> big(static_cast<size_t>(needed), 0);
        int32_t written = 0;
        if (!nt.writeItemChain(chain, ctx, needed, big.data(), written, true)) {
            nt.destroy(chain);
            return fail(CALCerrBadName, p, stop);
        }
        out.append(big.data(), written);
    }
    nt.destroy(chain);
    levels[depth].reference = true;
    operand = true;
    p = stop;
    return 0;
}

// Copies plain text and tokenizes what stands in brackets. "a[1]b" gives a, the opening mark, the
// tokens of 1, "]" and b. The opening mark is "[" or, in the flagged form, 0x1F. On success end
// moves to the terminator met outside brackets, or stays at the end of the text.
int embeddedText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                 int32_t& errorStart, int32_t& errorEnd, tokbuf& out, bool flagged)
{
    int32_t p = start;
    str255 inner;
    inner.set("]", STRtagInternal);
    if (terminators)
        inner.concat(*terminators);
    auto isTerminator = [&](uint8_t c) {
        return terminators && std::memchr(terminators->chars(), c, size_t(terminators->length()));
    };
    while (p < end) {
        int32_t q = p;
        while (q < end && text[q] != '[' && !isTerminator(text[q]))
            ++q;
        // In the flagged form the byte 0x1F starts a calculation: text holding one would be read
        // back as tokens, so it is refused (the form has no way to escape it).
        if (const void* marker = flagged ? std::memchr(text + p, 0x1f, size_t(q - p)) : nullptr) {
            errorStart = int32_t(static_cast<const uint8_t*>(marker) - text);
            errorEnd = errorStart + 1;
            return CALCerrFlagCharacter;
        }
        out.append(text + p, q - p);
        if (q >= end) {
            p = q;
            break;
        }
        if (text[q] != '[') {
            end = q;
            return 0;
        }
        // A doubled bracket is a literal one. It stays two bytes in the stream, the opening mark
        // and "[", so that a reader can tell it from a calculation.
        if (q + 1 < end && text[q + 1] == '[') {
            if (flagged)
                out.append(uint8_t(0x1f));
            else
                out.append(uint8_t('['));
            out.append(uint8_t('['));
            p = q + 2;
            continue;
        }
        out.append(uint8_t(flagged ? 0x1f : '['));
        int32_t stop = end;
        // Where this calculation's tokens begin, so that its first byte can be looked at once it
        // is written.
        const int32_t calculation = out.length();
        if (int err = TOKtokenize(ctx, text, q + 1, stop, &inner, errorStart, errorEnd, out))
            return err;
        // A calculation whose first token is the one-byte function code '[' (sqlmatch) would read
        // back as the doubled bracket of a literal one: that function takes its two-byte form here.
        if (out.length() > calculation && out.data()[calculation] == '[') {
            // Copied out first, because truncate drops these bytes and the wide form is two bytes
            // longer than what it replaces.
            std::vector<uint8_t> rest(out.data() + calculation + 1, out.data() + out.length());
            out.truncate(calculation);
            const uint8_t wide[3] = {TOKfunction16, 0, '['};
            out.append(wide, 3);
            out.append(rest.data(), int32_t(rest.size()));
        }
        // The text ran out before the closing bracket. The error points at the opening one, not at
        // the end.
        if (stop >= end) {
            errorStart = q;
            errorEnd = q + 1;
            return CALCerrOpenBracket;
        }
        out.append(uint8_t(']'));
        p = stop < end ? stop + 1 : stop;
    }
    end = p;
    return 0;
}

}  // namespace

int TOKtokenize(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                int32_t& errorStart, int32_t& errorEnd, tokbuf& out, bool resolutionFlag)
{
    errorStart = errorEnd = 0;
    Tokenizer t(ctx, text, end, terminators, out, resolutionFlag);
    int32_t stop = end;
    // Works on a copy of end, so the caller's value changes only on success.
    int err = t.run(start, stop);
    if (err) {
        errorStart = t.errorStart;
        errorEnd = t.errorEnd;
        return err;
    }
    end = stop;
    return 0;
}

int TOKtokenizeText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end, const strxxx* terminators,
                    int32_t& errorStart, int32_t& errorEnd, tokbuf& out)
{
    return embeddedText(ctx, text, start, end, terminators, errorStart, errorEnd, out, false);
}

int TOKtokenizeFlaggedText(const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end,
                           const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd, tokbuf& out)
{
    return embeddedText(ctx, text, start, end, terminators, errorStart, errorEnd, out, true);
}

int TOKtokenizeItem(const RECREF& ctx, int kind, const uint8_t* text, int32_t length, int32_t& errorStart,
                    int32_t& errorEnd, tokbuf& out)
{
    // No terminators are passed, so the text is read to its end, and the end position is not
    // handed back.
    int32_t end = length;
    switch (kind) {
    case 0: return TOKtokenizeText(ctx, text, 0, end, nullptr, errorStart, errorEnd, out);
    case 14: return TOKtokenizeFlaggedText(ctx, text, 0, end, nullptr, errorStart, errorEnd, out);
    case 1:
    case 2:
    case 28: return TOKtokenize(ctx, text, 0, end, nullptr, errorStart, errorEnd, out);
    default:
        if (paramLists)
            return paramLists(ctx, kind, text, 0, end, nullptr, errorStart, errorEnd, out);
        errorStart = 0;
        errorEnd = length;
        return CALCerrBadName;
    }
}

// Looks in three places in order: the built-in table, the registered external functions, then the
// form X and digits, so that "x12" is external function 12 even when nothing is registered. A
// built-in name therefore wins over an external one.
bool TOKfindFunction(const strxxx& name, int& id, int32_t& externalNumber)
{
    id = 0;
    externalNumber = 0;
    if (name.isEmpty())
        return false;
    std::string u(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    u = upperOf(u);
    for (const FunctionEntry& e : functionTable().buckets[uint8_t(u[0]) & 15])
        if (e.upper == u) {
            id = e.id;
            return true;
        }
    const CALCexternal& ext = CALCexternalOps();
    if (ext.functionNumber) {
        str255 upper;
        upper.set(u.data(), int(u.size()), STRtagInternal);
        if (int32_t n = ext.functionNumber(upper, 2); n > 0) {
            id = TOKfunctionExternal;
            externalNumber = n;
            return true;
        }
    }
    if (u.size() >= 2 && u[0] == 'X') {
        int32_t n = 0;
        for (size_t i = 1; i < u.size(); ++i) {
            // The limit is tested before multiplying: the largest n let through, 100000000, grows
            // to at most 1000000009, which still fits 32 bits.
            if (u[i] < '0' || u[i] > '9' || n > 100000000)
                return false;
            n = n * 10 + (u[i] - '0');
        }
        id = TOKfunctionExternal;
        externalNumber = n;
        return true;
    }
    return false;
}

bool TOKfunctionName(int id, strxxx& out, bool keepCase)
{
    // Emptied first, so that an id out of range leaves no old text behind. An id in range that has
    // no name gives true with an empty name.
    out.set("", 0, STRtagInternal);
    if (id < 0 || id > 499)
        return false;
    const std::string& n = functionTable().names[id];
    out.set(n.data(), int(n.size()), STRtagInternal);
    if (!keepCase)
        out.convcase(false);
    return true;
}

int TOKseparatorAllowance(int id) { return allowanceOf(id); }

void TOKfreeFunctionTable()
{
    std::lock_guard<std::mutex> guard(tableLock);
    delete table;
    // Without this, functionTable would hand out the deleted table. Null makes the next call build
    // a new one, and a second call here deletes null, which does nothing.
    table = nullptr;
}
