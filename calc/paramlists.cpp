// Command parameter lists, the tokenizing side: see paramlists.h. The showing side, the token
// maps and the collection of field references are in paramtext.cpp.
//
// Lists are built entry by entry: each entry is tokenized into a buffer of its own by its item's
// rule, then appended as one item; the count byte comes first and is written last. A list that a
// function call carries ends at the call's ")" (a terminator outside parentheses and quotes).
#include "calc/paramlists.h"

#include <cstring>
#include <string>

#include "calc/calctexts.h"
#include "calc/constants.h"
#include "calc/errnums.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/vartable.h"
#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/keys.h"
#include "core/strings.h"

namespace {

// Turns the text of a command parameter into tokens, by rules that the syntax kind selects.
// TOKtokenizeParams sets up a Params with the context, the text and the locale's characters, and
// byKind sends the text to the plain tokenizers, to list or headed, or to a rule of its own. list
// and headed cut the text into pieces, which entry hands on as column references, clauses, texts
// or calculations. Methods return 0 or an error code and leave the place of the error in the
// shared span, which TOKtokenizeParams passes out after taking back the partial output.
constexpr int errRangeOwners = 818;
constexpr int errModifierNumber = 820;
constexpr int errNotSingleReference = 821;
constexpr int errRangeEnd = 822;
constexpr int errNotKey = 824;
constexpr int errNeitherKeyNorCalculation = 825;
constexpr int errRangeNotColumns = 833;
constexpr int errNotFixedName = 838;
constexpr int errModifierLetter = 839;
constexpr int errUnterminated = 810;
constexpr int errTooManyItems = 801;
constexpr int errKeyword = 22055;
constexpr int errNeedsOperand = 22056;
constexpr int errNoOperand = 22057;
constexpr int errAfterQuote = 22058;
constexpr int errNoList = 22068;
constexpr int errCondition = 22069;

// byKind sends these kinds to list and those of isHeadKind to headed, after its own cases. A kind
// in neither set and without a case is refused as not valid, so a new kind has to be entered in
// one of these places.
bool isListKind(int k) { return k == 3 || k == 7 || k == 9 || k == 10 || k == 11 || k == 60 || k == 61 || k == 64; }
bool isHeadKind(int k) { return k == 4 || k == 5 || k == 6 || k == 8 || k == 62 || k == 63 || k == 65; }

// Offsets into the text being tokenized, with end one past the last character.
struct Span {
    int32_t start = 0, end = 0;
};

// The tokenizing of one parameter text.
struct Params {
    // The context and the text are borrowed, not copied: both must outlive the Params.
    // conditionOperand depends on this when it points a second Params at a local string.
    const RECREF& ctx;
    const uint8_t* text;
    CALClocaleChars loc;
    Span error;

    Params(const RECREF& c, const uint8_t* t) : ctx(c), text(t) { CALCgetLocaleChars(loc); }

    // Records the place and hands the code back, so a caller can write return fail(...). The last
    // call wins, which lets an outer method replace a span with a better one.
    int fail(int err, int32_t from, int32_t to)
    {
        error.start = from;
        error.end = to;
        return err;
    }
    int32_t skipBlanks(int32_t p, int32_t end) const
    {
        while (p < end && text[p] == ' ')
            ++p;
        return p;
    }
    bool isTerminator(const strxxx* terms, uint8_t c) const
    {
        // A null or empty set ends nothing; entries then end at the separator or at the end of the
        // text.
        return terms && terms->length() && std::memchr(terms->chars(), c, size_t(terms->length()));
    }
    // Where the entry from p ends: the separator or a terminator outside quotes, parentheses and
    // brackets, or end.
    int32_t entryEnd(int32_t p, int32_t end, const strxxx* terms) const
    {
        // One depth counter serves both bracket types. With a comma as separator, f(a,b),c ends at
        // offset 6, since the first comma lies at depth 1. A closing bracket at depth 0 is not
        // counted, so it can act as the terminator that ends a list inside a function call.
        int depth = 0;
        uint8_t quote = 0;
        for (; p < end; ++p) {
            uint8_t c = text[p];
            if (quote) {
                // A doubled quote closes the part and opens it again at once, so it needs no case
                // of its own. An unclosed quote runs to the end of the text.
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '\'' || c == '"')
                quote = c;
            else if (c == '(' || c == '[')
                ++depth;
            else if ((c == ')' || c == ']') && depth > 0)
                --depth;
            else if (depth == 0 && (c == uint8_t(loc.parameter) || isTerminator(terms, c)))
                return p;
        }
        return end;
    }

    int calculation(int32_t start, int32_t& end, const strxxx* terms, tokbuf& out, int& itemKind,
                    bool resolveGroups = false);
    int entry(int syntaxKind, int itemKind, int32_t start, int32_t end, tokbuf& out, int& kindOut);
    int columnEntry(int syntaxKind, int32_t start, int32_t end, tokbuf& out);
    int modifier(int syntaxKind, int32_t& p, int32_t end, tokbuf& out);
    int clause(int32_t start, int32_t end, tokbuf& out);
    int clauseOperand(int code, int32_t start, int32_t end, tokbuf& out);
    int quotedOperand(int32_t p, int32_t end, tokbuf& out);
    int conditionOperand(int32_t p, int32_t end, tokbuf& out);
    int notationName(int32_t start, int32_t end, tokbuf& out);
    int list(int syntaxKind, int32_t start, int32_t& end, const strxxx* terms, tokbuf& out);
    int headed(int syntaxKind, int32_t start, int32_t end, tokbuf& out);
    int keys(int32_t start, int32_t end, tokbuf& out);
    int numbers(int32_t start, int32_t end, tokbuf& out);
    int byKind(int syntaxKind, int32_t start, int32_t& end, const strxxx* terms, tokbuf& out);
};

// True when the tokens are exactly one reference.
bool oneReference(const RECREF& ctx, const uint8_t* d, int32_t n)
{
    if (n <= 0)
        return false;
    FVALREF ref;
    int32_t length = n;
    // readTokens puts the length it read into length; fewer than n bytes means that something
    // follows the reference.
    return ref.readTokens(ctx, d, 0, length) && length == n;
}

// Tokenizes one calculation and moves end to where the tokenizer stopped. The item kind is 2 when
// the result is a lone reference, else 1.
int Params::calculation(int32_t start, int32_t& end, const strxxx* terms, tokbuf& out, int& itemKind,
                        bool resolveGroups)
{
    int32_t es = 0, ee = 0;
    // out may already hold tokens, so only those added from here on are tested for being one
    // reference.
    int32_t from = out.length();
    if (int err = TOKtokenize(ctx, text, start, end, terms, es, ee, out, resolveGroups))
        return fail(err, es, ee);
    itemKind = oneReference(ctx, out.data() + from, out.length() - from) ? 2 : 1;
    return 0;
}

void appendItem(tokbuf& list, int kind, const tokbuf& data, int& count)
{
    if (data.length() >= 65536)
        return;
    uint8_t head[3];
    int n;
    // Bit 7 of the kind marks a two-byte length, so item kinds must stay below 128. An item of
    // kind 1 with 300 bytes starts 0x81 0x01 0x2C; with 5 bytes it starts 0x01 0x05.
    if (data.length() > 255) {
        head[0] = uint8_t(kind | 0x80);
        BYTEputShortBE(uint16_t(data.length()), head + 1);
        n = 3;
    } else {
        head[0] = uint8_t(kind);
        head[1] = uint8_t(data.length());
        n = 2;
    }
    list.append(head, n);
    if (data.length())
        list.append(data.data(), data.length());
    ++count;
}

// ---- column references with modifiers (item kind 12) -----------------------------------------------

bool allowsNumber(int k) { return k == 3; }
bool allowsQ(int k) { return k == 10 || k == 60; }
bool allowsN(int k) { return k == 61; }

// Reads the modifier after a column reference; p stands on the slash. The modifier runs to the
// next blank and has to be the last thing in the entry. Which ones are accepted depends on the
// syntax kind: a number, Q, or N and NN.
int Params::modifier(int syntaxKind, int32_t& p, int32_t end, tokbuf& out)
{
    int32_t at = p++;
    int32_t q = p;
    while (q < end && text[q] != ' ')
        ++q;
    std::string word(reinterpret_cast<const char*>(text + p), size_t(q - p));
    // Only the letters a to z are raised, which is enough for the fixed words compared below.
    for (char& c : word)
        c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (!word.empty() && word[0] >= '0' && word[0] <= '9' && allowsNumber(syntaxKind)) {
        int64_t n = 0;
        for (char c : word) {
            // Testing n before each multiplication keeps it small however many digits follow. A
            // digit run with a letter in it, such as 12A, fails here as a bad number.
            if (c < '0' || c > '9' || n > 65535)
                return fail(errModifierNumber, at, q);
            n = n * 10 + (c - '0');
        }
        if (n < 1 || n > 65535)
            return fail(errModifierNumber, at, q);
        uint8_t b[4] = {TOKmodifierFlag, TOKmodNumber, 0, 0};
        // The number is written high byte first: /300 gives the flag, TOKmodNumber, 1 and 44.
        BYTEputShortBE(uint16_t(n), b + 2);
        out.append(b, 4);
    } else if (word == "Q" && allowsQ(syntaxKind)) {
        uint8_t b[2] = {TOKmodifierFlag, TOKmodQ};
        out.append(b, 2);
    } else if ((word == "N" || word == "NN") && allowsN(syntaxKind)) {
        uint8_t b[2] = {TOKmodifierFlag, uint8_t(word == "N" ? TOKmodN : TOKmodNN)};
        out.append(b, 2);
    } else if (allowsNumber(syntaxKind) && (word.empty() || !(word[0] >= 'A' && word[0] <= 'Z')))
        return fail(errModifierNumber, at, q);
    else
        return fail(errModifierLetter, at, q);
    // Blanks may follow the modifier; anything else is an error whose span covers the rest of the
    // entry.
    p = skipBlanks(q, end);
    return p < end ? fail(errModifierLetter, p, end) : 0;
}

// Whether a name (quotes and blanks removed, upper case) is in the fixed name list (text 3340,
// names separated by "$").
bool fixedName(const std::string& name)
{
    // The name must arrive already stripped of blanks and in upper case; each list entry is
    // brought to the same form before the comparison.
    str255 list;
    CALCloadText(3340, list);
    std::string all(reinterpret_cast<const char*>(list.chars()), size_t(list.length()));
    size_t from = 0;
    while (from <= all.size()) {
        size_t to = all.find('$', from);
        std::string n = all.substr(from, to == std::string::npos ? std::string::npos : to - from);
        std::string u;
        for (char c : n)
            if (c != ' ')
                u += c;
        CHRSETconvertCase(STRtagInternal, u.data(), int32_t(u.size()), true);
        // An empty piece, as between two adjacent separators, is passed over, so an empty name
        // matches nothing.
        if (!u.empty() && u == name)
            return true;
        if (to == std::string::npos)
            break;
        from = to + 1;
    }
    return false;
}

// The reference kinds that may stand at either end of a column range.
bool columnKind(int32_t kind)
{
    return REFisColumnKind(kind) || REFisFileClassKind(kind) || kind == REFkindClassVar || kind == REFkindTaskVar ||
           kind == REFkindInstanceVar || kind == REFkindLocal;
}

// Writes one column entry in the order modifier, form byte, first reference, and for a range the
// second reference. The modifier comes last in the text but first in the tokens, so the references
// wait in buffers of their own until it has been read.
int Params::columnEntry(int syntaxKind, int32_t start, int32_t end, tokbuf& out)
{
    int32_t p = skipBlanks(start, end);
    uint8_t prefix = 0;
    if (p < end && (text[p] == '^' || text[p] == '-'))
        prefix = text[p++];
    p = skipBlanks(p, end);
    handle first;
    tokbuf head{&first, 0};
    // A quoted name of the fixed name list.
    if (syntaxKind == 10 && p < end && text[p] == '\'') {
        // The first quote after the opening one ends the name; a doubled quote has no special
        // meaning here.
        int32_t q = p + 1;
        while (q < end && text[q] != '\'')
            ++q;
        if (q >= end)
            return fail(errUnterminated, p + 1, end);
        std::string name;
        // Blanks and case are levelled for the lookup only. The tokens further down take the
        // characters as typed, between quotes.
        for (int32_t i = p + 1; i < q; ++i)
            if (text[i] != ' ')
                name += char(text[i]);
        CHRSETconvertCase(STRtagInternal, name.data(), int32_t(name.size()), true);
        if (!fixedName(name))
            return fail(errNotFixedName, p, q + 1);
        int32_t after = skipBlanks(q + 1, end);
        if (after < end && text[after] == '/') {
            if (int err = modifier(syntaxKind, after, end, out))
                return err;
        } else if (after < end)
            return fail(errModifierLetter, after, end);
        out.append(TOKformFixedName);
        out.append(TOKquote);
        out.append(text + p + 1, q - p - 1);
        out.append(TOKquote);
        return 0;
    }
    // An entry that starts with "..": a range of two empty references.
    if (p + 1 < end && text[p] == '.' && text[p + 1] == '.') {
        uint8_t b[5] = {TOKformRange, 0x80, 0, 0x80, 0};
        out.append(b, 5);
        return 0;
    }
    // With the slash as a terminator, the slash in A/2 starts a modifier instead of being read as
    // a division.
    str15 stops("/", STRtagInternal);
    stops.concat(char(0x1f), STRtagInternal);
    int32_t stop = end;
    int kind = 0;
    // A file class named alone stands for all its columns.
    if (int err = calculation(p, stop, &stops, head, kind, true))
        return err;
    if (kind != 2)
        return fail(CALCerrNotValid, p, stop);
    // The first calculation stops on the dots, so two of them at its end mean that a second
    // reference follows.
    bool range = stop + 1 < end && text[stop] == '.' && text[stop + 1] == '.';
    handle second;
    tokbuf tail{&second, 0};
    int32_t secondStart = stop + 2;
    if (range) {
        stop = end;
        int k2 = 0;
        if (int err = calculation(secondStart, stop, &stops, tail, k2))
            return err;
        if (k2 != 2)
            return fail(errRangeEnd, secondStart, stop);
        // Both token runs are read back as references to check what they name. Neither may be a
        // notation item, both must be of a column kind, and the two kinds must be equal.
        FVALREF a, b;
        int32_t la = head.length(), lb = tail.length();
        a.readTokens(ctx, head.data(), 0, la);
        b.readTokens(ctx, tail.data(), 0, lb);
        if (a.getItem() || b.getItem() || !columnKind(a.getKind()) || !columnKind(b.getKind()))
            return fail(errRangeNotColumns, p, stop);
        if (a.getKind() != b.getKind())
            return fail(errRangeOwners, p, stop);
    }
    // What is left after the references can only be blanks or a modifier.
    int32_t q = skipBlanks(stop, end);
    if (q < end && text[q] == '/') {
        if (int err = modifier(syntaxKind, q, end, out))
            return err;
    } else if (q < end)
        return fail(errModifierLetter, q, end);
    out.append(range ? TOKformRange : prefix == '-' ? TOKformMinus : prefix == '^' ? TOKformCaret : TOKformPlain);
    out.append(head.data(), head.length());
    if (range)
        out.append(tail.data(), tail.length());
    return 0;
}

// ---- clauses of the search syntax (item kind 13) ------------------------------------------------------

// The text with every free-standing "and" (outside quotes and parentheses) made the separator.
std::string conditionText(const uint8_t* t, int32_t start, int32_t end, char separator)
{
    std::string s(reinterpret_cast<const char*>(t + start), size_t(end - start));
    int depth = 0;
    char quote = 0;
    // Only a whole word counts: it needs a blank or the text's edge on each side, so the letters
    // inside band stay. With a comma as separator, "a and b" becomes "a ,   b", which has the same
    // length.
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(')
            ++depth;
        else if (c == ')' && depth)
            --depth;
        else if (depth == 0 && i + 3 <= s.size() && (c == 'a' || c == 'A') && (s[i + 1] | 32) == 'n' &&
                 (s[i + 2] | 32) == 'd' && (i == 0 || s[i - 1] == ' ') && (i + 3 == s.size() || s[i + 3] == ' ')) {
            // Two blanks keep every later offset where it was in the text (error spans).
            s.replace(i, 3, std::string(1, separator) + "  ");
        }
    }
    return s;
}

// A quoted operand (form 17 or 18): the characters with the quote doubled inside.
int Params::quotedOperand(int32_t p, int32_t end, tokbuf& out)
{
    // The caller has checked that text[p] is a quote of either type; the same character must close
    // the operand.
    uint8_t q = text[p];
    std::string chars;
    int32_t i = p + 1;
    for (;; ++i) {
        if (i >= end)
            return fail(errUnterminated, p + 1, end);
        // A doubled quote is taken as one character here and doubled again on output: 'it''s' is
        // collected as it's and written as it''s without the outer quotes. The form byte tells
        // which quote was used.
        if (text[i] == q) {
            if (i + 1 < end && text[i + 1] == q) {
                chars += char(q);
                ++i;
                continue;
            }
            break;
        }
        chars += char(text[i]);
    }
    int32_t after = skipBlanks(i + 1, end);
    if (after < end)
        return fail(errAfterQuote, after, end);
    out.append(q == '\'' ? TOKclauseQuoted : TOKclauseDoubleQuoted);
    for (char c : chars) {
        out.append(uint8_t(c));
        if (uint8_t(c) == q)
            out.append(uint8_t(c));
    }
    return 0;
}

// A condition (form 11): its free-standing "and" splits it into exactly two calculations.
int Params::conditionOperand(int32_t p, int32_t end, tokbuf& out)
{
    std::string cond = conditionText(text, p, end, loc.parameter);
    handle h;
    tokbuf items{&h, 0};
    // The inner Params reads the rewritten copy, so cond has to live until the list is done and
    // the error span has been taken over.
    Params inner(ctx, reinterpret_cast<const uint8_t*>(cond.data()));
    int32_t e = int32_t(cond.size());
    // The inner offsets count from the start of cond, which is p in the real text. Adding p makes
    // the span valid for the caller.
    if (int err = inner.list(11, 0, e, nullptr, items))
        return fail(err, p + inner.error.start, p + inner.error.end);
    if (TOKitemCount(items.data(), items.length()) != 2)
        return fail(errCondition, p, end);
    out.append(TOKclauseCondition);
    out.append(items.data(), items.length());
    return 0;
}

// Picks the operand's form from the keyword code first and from the text second. Codes 26 and 27
// take a condition, 28 and 29 a parenthesised list. The rest are tried as quoted text, a group
// name, a calculation and, when none of these fits, plain text.
int Params::clauseOperand(int code, int32_t start, int32_t end, tokbuf& out)
{
    int32_t p = skipBlanks(start, end);
    if (code == 26 || code == 27)
        return conditionOperand(p, end, out);
    if (code == 28 || code == 29) {
        const void* open = std::memchr(text + p, '(', size_t(end - p));
        int32_t o = open ? int32_t(static_cast<const uint8_t*>(open) - text) : -1;
        int32_t close = end;
        while (close > o && text[close - 1] != ')')
            --close;
        if (o < 0 || close <= o || text[close - 1] != ')')
            return fail(errNoList, p, end);
        handle h;
        tokbuf items{&h, 0};
        // The range handed over starts at the bracket itself. When that bracket matches the last
        // one, headed finds an empty head and takes what lies between them as the list.
        if (int err = headed(4, o, close, items))
            return err;
        out.append(TOKclauseList);
        out.append(items.data(), items.length());
        return 0;
    }
    if (p < end && (text[p] == '\'' || text[p] == '"'))
        return quotedOperand(p, end, out);
    int32_t to = end;
    while (to > p && text[to - 1] == ' ')
        --to;
    str255 name;
    name.set(text + p, to - p, STRtagInternal);
    const CALCresolver& r = CALCresolverOps();
    FVALREF ref;
    // For codes 1 to 4, a name that resolves to a reference with number 0 and no item is kept as
    // its kind byte and its text, not as reference tokens.
    if (code >= 1 && code <= 4 && r.resolveName && to - p < 256 && r.resolveName(ctx, name, ref, true, false) &&
        ref.getNumber() == 0 && !ref.getItem()) {
        out.append(TOKclauseGroup);
        out.append(uint8_t(ref.getKind()));
        out.append(name.chars(), name.length());
        return 0;
    }
    bool calc = p < end && text[p] == '(';
    // The scan starts at the second character, so a leading sign alone does not make a
    // calculation: A+1 is one, while -5 goes on to the name test below.
    for (int32_t i = p + 1; i < to && !calc; ++i)
        calc = std::strchr("[(+-*/", text[i]) != nullptr;
    FVALREF probe;
    // A bare name without operators is also a calculation if it resolves; otherwise it is written
    // as text.
    if (!calc && to - p < 256 && r.resolveName && r.resolveName(ctx, name, probe, false, false))
        calc = true;
    int32_t e = to;
    int32_t es = 0, ee = 0;
    if (calc) {
        out.append(TOKclauseCalculation);
        if (int err = TOKtokenize(ctx, text, p, e, nullptr, es, ee, out))
            return fail(err, es, ee);
        return 0;
    }
    out.append(TOKclauseText);
    if (int err = TOKtokenizeText(ctx, text, p, e, nullptr, es, ee, out))
        return fail(err, es, ee);
    return 0;
}

// Splits a clause into its first word and the operand after it. The keyword service supplies the
// code byte and says whether an operand is required; a missing operand and an unwanted one are
// separate errors.
int Params::clause(int32_t start, int32_t end, tokbuf& out)
{
    int32_t p = skipBlanks(start, end);
    int32_t q = p;
    while (q < end && text[q] != ' ')
        ++q;
    str255 word;
    word.set(text + p, q - p, STRtagInternal);
    word.upper();
    const CALCresolver& sql = CALCresolverOps();
    if (!sql.sqlKeyword)
        return fail(CALCerrNotValid, p, end);
    int code = 0;
    bool takesOperand = false;
    if (word.isEmpty() || !sql.sqlKeyword(word, code, takesOperand))
        return fail(errKeyword, p, q);
    int32_t operand = skipBlanks(q, end);
    // Trailing blanks go first, so an operand made up of blanks counts as missing.
    int32_t to = end;
    while (to > operand && text[to - 1] == ' ')
        --to;
    if (takesOperand && operand >= to)
        return fail(errNeedsOperand, p, q);
    if (!takesOperand && operand < to)
        return fail(errNoOperand, operand, to);
    out.append(uint8_t(code));
    if (!takesOperand)
        return 0;
    return clauseOperand(code, operand, to, out);
}

// ---- notation names with a prefix (item kind 44) ------------------------------------------------------

// The id of a notation name ("$name", text 26000 + id up to its colon); 0 when none.
int notationId(const std::string& name)
{
    if (name.size() < 2 || name[0] != '$')
        return 0;
    // The ids are tried in order, loading one text each, so an unknown name costs 1999 loads.
    for (int id = 1; id < 2000; ++id) {
        str255 t;
        CALCloadText(26000 + id, t);
        int colon = t.pos(':', STRtagInternal);
        // pos counts from 1 and gives 0 when there is no colon. In "$name:..." the colon is at 6,
        // which leaves a name of 5 characters.
        int n = colon ? colon - 1 : t.length();
        // The lengths must agree before the prefix is compared; otherwise a short name would match
        // the start of a longer one.
        if (n == int(name.size()) && t.comparePrefix(str255(name.c_str(), STRtagInternal), n, true) == 0)
            return id;
    }
    return 0;
}

int Params::notationName(int32_t start, int32_t end, tokbuf& out)
{
    int32_t p = skipBlanks(start, end);
    while (end > p && text[end - 1] == ' ')
        --end;
    std::string all(reinterpret_cast<const char*>(text + p), size_t(end - p));
    size_t split = all.find(loc.nameSeparator);
    std::string prefix, name = all;
    // The split is made at the first separator, and only with text on both sides. A separator at
    // either edge stays part of the name.
    if (split != std::string::npos && split > 0 && split + 1 < all.size()) {
        prefix = all.substr(0, split);
        name = all.substr(split + 1);
    }
    uint8_t ids[4];
    int named = notationId(name);
    // Both ids are written high byte first, the prefix's before the name's. A known name is given
    // by its id alone; the text follows only when its id is 0.
    BYTEputShortBE(uint16_t(prefix.empty() ? 0 : notationId(prefix)), ids);
    BYTEputShortBE(uint16_t(named), ids + 2);
    out.append(ids, 4);
    if (!named)
        out.append(name.data(), int32_t(name.size()));
    return 0;
}

// ---- lists --------------------------------------------------------------------------------------------

// One entry of a list by its item rule; kindOut gets the item kind written.
int Params::entry(int syntaxKind, int itemKind, int32_t start, int32_t end, tokbuf& out, int& kindOut)
{
    // The kind of the rule stands unless the default case replaces it: a calculation there is
    // reported as 1, or as 2 when it is a lone reference.
    kindOut = itemKind;
    int32_t es = 0, ee = 0, e = end;
    switch (itemKind) {
    case 12: return columnEntry(syntaxKind, start, end, out);
    case 13: return clause(start, end, out);
    case 0:
        if (int err = TOKtokenizeText(ctx, text, skipBlanks(start, end), e, nullptr, es, ee, out))
            return fail(err, es, ee);
        return 0;
    default: {
        int k = 1;
        // A notation method's parameter may name a file class as a whole ($definewith(Customer)).
        if (int err = calculation(start, e, nullptr, out, k, syntaxKind == 9))
            return err;
        kindOut = k;
        // Every entry of a kind 6 list has to be a single reference, so a calculation that is
        // valid in itself is still refused.
        if (syntaxKind == 6 && k != 2)
            return fail(errNotSingleReference, start, end);
        return 0;
    }
    }
}

// Gives the rule for a list's entries: 12 for column references, 13 for clauses, 0 for text and 1
// for calculations. entry may turn the 1 into 2.
int listItemKind(int syntaxKind)
{
    switch (syntaxKind) {
    case 3:
    case 10:
    case 60:
    case 61: return 12;
    case 7: return 13;
    case 64: return 0;
    default: return 1;
    }
}

// Entries separated by the parameter separator from start up to end or a terminator; end moves
// to where the list stopped. The items are appended to out as a list of their own.
int Params::list(int syntaxKind, int32_t start, int32_t& end, const strxxx* terms, tokbuf& out)
{
    int32_t p = skipBlanks(start, end);
    int32_t stopAt = p < end ? entryEnd(p, end, terms) : end;
    // The list is empty when only blanks are left or a terminator comes first. A separator in
    // first place is different: it means that an empty entry precedes it, and the normal loop
    // handles that.
    if (p >= end || (stopAt == p && (stopAt >= end || text[stopAt] != uint8_t(loc.parameter)))) {
        end = p < end ? stopAt : end;
        // A list inside a calculation always has its count byte: the ")" after it must not be
        // read as one.
        if (terms)
            out.append(uint8_t(0));
        return 0;
    }
    handle h;
    tokbuf items{&h, 0};
    // This byte holds the place of the count, which is known only after the loop.
    items.append(uint8_t(0));
    int count = 0;
    int itemKind = listItemKind(syntaxKind);
    for (;;) {
        int32_t e = entryEnd(p, end, terms);
        handle eh;
        tokbuf data{&eh, 0};
        int kind = itemKind;
        if (int err = entry(syntaxKind, itemKind, p, e, data, kind))
            return err;
        if (count == 255)
            return fail(errTooManyItems, p, e);
        appendItem(items, kind, data, count);
        // After a separator there is one more round, even at the end of the text: "a," hands entry
        // a second, empty entry.
        if (e < end && text[e] == uint8_t(loc.parameter)) {
            p = e + 1;
            continue;
        }
        // The caller finds the terminator, if there is one, at this position.
        end = e;
        break;
    }
    items.data()[0] = uint8_t(count);
    TOKsetLastItemCount(int16_t(count));
    out.append(items.data(), items.length());
    return 0;
}

// The "(" that matches a final ")", skipping quoted parts; -1 when there is none.
int32_t matchingOpen(const uint8_t* t, int32_t start, int32_t end)
{
    // The scan runs backwards from the final bracket. For f(a)(b) it returns 4, the second opening
    // bracket, so f(a) is left as the head. The caller makes sure that the last character is a
    // closing bracket.
    int depth = 0;
    uint8_t quote = 0;
    for (int32_t i = end - 1; i >= start; --i) {
        uint8_t c = t[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == ')')
            ++depth;
        else if (c == '(' && --depth == 0)
            return i;
    }
    return -1;
}

// The option of a kind-63 head: the option byte and where the head's text ends.
uint8_t headOption(const uint8_t* t, int32_t start, int32_t& end, bool& bad)
{
    bad = false;
    const void* slash = nullptr;
    // The search runs from the end, so only the last slash can start an option.
    for (int32_t i = end - 1; i >= start && !slash; --i)
        if (t[i] == '/')
            slash = t + i;
    if (!slash)
        return 38;
    int32_t at = int32_t(static_cast<const uint8_t*>(slash) - t);
    int32_t w = at + 1, q = w;
    while (q < end && t[q] != ' ')
        ++q;
    std::string word(reinterpret_cast<const char*>(t + w), size_t(q - w));
    CHRSETconvertCase(STRtagInternal, word.data(), int32_t(word.size()), true);
    static const struct {
        int text;
        uint8_t option;
    } options[] = {{8210, 40}, {8211, 39}, {8212, 41}, {8217, 42}};
    for (auto& o : options) {
        str255 name;
        CALCloadText(o.text, name);
        name.upper();
        // An empty loaded text is passed over; otherwise a slash with nothing after it would match
        // it.
        if (name.isEmpty() || std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())) != word)
            continue;
        // A known option must be the last thing in the head. Other text after it marks the head as
        // bad.
        for (int32_t i = q; i < end; ++i)
            if (t[i] != ' ') {
                bad = true;
                return 38;
            }
        // Only a recognised option is cut from the head. With an unknown word, end stays as it
        // was, so the slash and the word remain part of the head's text, and 38 is returned.
        end = at;
        return o.option;
    }
    return 38;
}

// Reads a head followed by a parenthesised list and writes both as one flat list, with the head as
// its first item. Empty text writes nothing at all, not even a count byte.
int Params::headed(int syntaxKind, int32_t start, int32_t end, tokbuf& out)
{
    int32_t p = skipBlanks(start, end);
    while (end > p && text[end - 1] == ' ')
        --end;
    if (p >= end)
        return 0;
    // Only a bracket that closes at the very end opens a list; otherwise the whole text is head,
    // apart from the kinds treated next.
    int32_t open = end > p && text[end - 1] == ')' ? matchingOpen(text, p, end) : -1;
    int32_t headEnd = open >= 0 ? open : end;
    // Kind 62 has no head: its list is the whole text unless the text is one parenthesised list
    // (it shows without parentheses, and what it shows must read back as the same list).
    bool listWithoutParens = (open < 0 && syntaxKind == 8) || (syntaxKind == 62 && open != p);
    // This leaves the head empty and gives the whole text to the list. For kind 62, (a),(b) goes
    // this way because the last bracket's partner is not at the start, while (a,b) is opened up.
    if (listWithoutParens)
        headEnd = p;
    handle h;
    tokbuf items{&h, 0};
    items.append(uint8_t(0));
    int count = 0;
    if (syntaxKind != 62) {
        while (headEnd > p && text[headEnd - 1] == ' ')
            --headEnd;
        handle hh;
        tokbuf head{&hh, 0};
        // 16 remains the kind of a head without text, unless a branch below sets another one.
        int kind = 16;
        uint8_t option = 0;
        int32_t e = headEnd;
        int32_t es = 0, ee = 0;
        if (listWithoutParens)
            ;  // an empty head item
        else if (syntaxKind == 4 || syntaxKind == 63 ||
                 (syntaxKind == 65 && std::memchr(text + p, '[', size_t(headEnd - p)))) {
            if (syntaxKind == 63) {
                // headOption moves e back to the slash when it finds an option, so the text
                // tokenized below no longer contains it.
                bool bad = false;
                option = headOption(text, p, e, bad);
                if (bad)
                    return fail(CALCerrNotValid, p, headEnd);
                while (e > p && text[e - 1] == ' ')
                    --e;
            }
            kind = 0;
            if (int err = TOKtokenizeText(ctx, text, p, e, nullptr, es, ee, head))
                return fail(err, es, ee);
        } else if (syntaxKind == 65) {
            kind = 44;
            notationName(p, headEnd, head);
        } else if (headEnd > p) {
            if (int err = calculation(p, e, nullptr, head, kind))
                return err;
        }
        if (syntaxKind == 63) {
            int32_t before = items.length();
            appendItem(items, kind, head, count);
            // The option byte follows the header; the item's length does not count it.
            int32_t headerBytes = (items.data()[before] & 0x80) ? 3 : 2;
            // One more byte makes room for the option. With two data bytes x y, the item 00 02 x y
            // becomes 00 02 option x y; the length stays 2, so a reader has to allow for the extra
            // byte.
            items.reserve(1);
            std::memmove(items.data() + before + headerBytes + 1, items.data() + before + headerBytes,
                         size_t(items.length() - 1 - before - headerBytes));
            items.data()[before + headerBytes] = option ? option : 38;
        } else
            appendItem(items, kind, head, count);
    }
    if (open >= 0 || listWithoutParens) {
        // Without parentheses the list is the whole text; with them it lies strictly between the
        // matching pair.
        int32_t from = listWithoutParens ? p : open + 1;
        int32_t to = listWithoutParens ? end : end - 1;
        handle lh;
        tokbuf inner{&lh, 0};
        int32_t e = to;
        // Kind 6 keeps its rule that entries are single references. The other kinds use the rules
        // of kind 9, where an entry may name a file class as a whole.
        if (int err = list(syntaxKind == 6 ? 6 : 9, from, e, nullptr, inner))
            return err;
        int n = TOKitemCount(inner.data(), inner.length());
        // The head takes one of the 255 places that the count byte allows.
        if (count + n > 255)
            return fail(errTooManyItems, from, to);
        // The inner list's own count byte is dropped, so its items follow the head directly. An
        // empty inner list, or one with just a count, adds nothing.
        if (inner.length() > 1)
            items.append(inner.data() + 1, inner.length() - 1);
        count += n;
    }
    items.data()[0] = uint8_t(count);
    TOKsetLastItemCount(int16_t(count));
    out.append(items.data(), items.length());
    return 0;
}

// ---- keys and numbers ---------------------------------------------------------------------------------

int Params::keys(int32_t start, int32_t end, tokbuf& out)
{
    // Reads the text as key names or else as one calculation, and the first word decides. Keys
    // give 21, 0 and then a code and flags byte for each; a calculation gives 21, 1 and its
    // tokens.
    int32_t p = skipBlanks(start, end);
    if (p >= end)
        return 0;
    handle h;
    tokbuf codes{&h, 0};
    bool firstWord = true;
    int32_t firstEnd = p;
    while (p < end) {
        int32_t q = p;
        while (q < end && text[q] != ' ')
            ++q;
        str255 word;
        word.set(text + p, q - p, STRtagInternal);
        qkeyCode key;
        if (!key.parse(word)) {
            // Once one key has been read, a word that is no key is an error; only at the first
            // word does the text get its second chance as a calculation.
            if (!firstWord)
                return fail(errNotKey, p, q);
            firstEnd = q;
            break;
        }
        uint8_t b[2] = {key.code, key.flags};
        codes.append(b, 2);
        firstWord = false;
        p = skipBlanks(q, end);
    }
    uint8_t head[2] = {21, 0};
    if (!firstWord) {
        out.append(head, 2);
        out.append(codes.data(), codes.length());
        return 0;
    }
    head[1] = 1;
    out.append(head, 2);
    int32_t e = end, es = 0, ee = 0;
    // The tokenizer's own error is replaced: the text was neither form, and the span marks its
    // first word.
    if (TOKtokenize(ctx, text, skipBlanks(start, end), e, nullptr, es, ee, out))
        return fail(errNeitherKeyNorCalculation, skipBlanks(start, end), firstEnd);
    return 0;
}

// Writes each entry as a number or as text, told apart by the first byte: 0 before a two-byte
// number, 1 to 254 as the length of a text, 255 before a two-byte length. So 300 gives 0, 1, 44.
int Params::numbers(int32_t start, int32_t end, tokbuf& out)
{
    int32_t p = start;
    while (p < end) {
        int32_t e = entryEnd(p, end, nullptr);
        int32_t a = skipBlanks(p, e), b = e;
        while (b > a && text[b - 1] == ' ')
            --b;
        // Blank entries are dropped, which also means that no text has the length 0, the mark of a
        // number.
        if (b > a) {
            std::string t(reinterpret_cast<const char*>(text + a), size_t(b - a));
            int32_t value = 0;
            // At most five digits keep stoi within range.
            bool number = t.size() <= 5 && t.find_first_not_of("0123456789") == std::string::npos;
            if (number)
                value = std::stoi(t);
            int16_t id = 0;
            // A constant with an id from 900 to 1049 is replaced by its value; any other name
            // stays text.
            if (!number && CALCfindConstByName(str255(t.c_str(), STRtagInternal), id) && id >= 900 && id <= 1049) {
                value = CALCconstValue(id);
                number = true;
            }
            // A number outside 1 to 31999 is kept as text: 32000 is written as 5 and its five
            // digits.
            if (number && value >= 1 && value <= 31999) {
                uint8_t b3[3] = {0, 0, 0};
                BYTEputShortBE(uint16_t(value), b3 + 1);
                out.append(b3, 3);
            } else if (t.size() < 255) {
                out.append(uint8_t(t.size()));
                out.append(t.data(), int32_t(t.size()));
            } else {
                uint8_t b3[3] = {255, 0, 0};
                BYTEputShortBE(uint16_t(t.size() > 65535 ? 65535 : t.size()), b3 + 1);
                out.append(b3, 3);
                out.append(t.data(), int32_t(t.size() > 65535 ? 65535 : t.size()));
            }
        }
        p = e + 1;
    }
    return 0;
}

// Kinds 0, 14, 1, 28 and the lists heed terms and may move end to where they stopped. The others
// take the text up to end and leave end alone.
int Params::byKind(int syntaxKind, int32_t start, int32_t& end, const strxxx* terms, tokbuf& out)
{
    int32_t es = 0, ee = 0;
    switch (syntaxKind) {
    case 0:
        if (int err = TOKtokenizeText(ctx, text, start, end, terms, es, ee, out))
            return fail(err, es, ee);
        return 0;
    case 14:
        if (int err = TOKtokenizeFlaggedText(ctx, text, start, end, terms, es, ee, out))
            return fail(err, es, ee);
        return 0;
    case 1:
    case 28:
        if (int err = TOKtokenize(ctx, text, start, end, terms, es, ee, out))
            return fail(err, es, ee);
        return 0;
    // Kind 2 produces no tokens and is not an error.
    case 2: return 0;
    case 16: out.append(text + start, end - start); return 0;
    case 21: return keys(start, end, out);
    case 43: return numbers(start, end, out);
    case 32: {
        const CALCsqlTokenizer& sql = CALCserviceTable().sqlTokenizer;
        if (!sql)
            return fail(CALCerrNotValid, start, end);
        if (int err = sql(ctx, text + start, end - start, out))
            return fail(err, start, end);
        return 0;
    }
    default:
        if (isListKind(syntaxKind))
            return list(syntaxKind, start, end, terms, out);
        if (isHeadKind(syntaxKind))
            return headed(syntaxKind, start, end, out);
        return fail(CALCerrNotValid, start, end);
    }
}

}  // namespace

int TOKtokenizeParams(const RECREF& ctx, int syntaxKind, const uint8_t* text, int32_t start, int32_t& end,
                      const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd, tokbuf& out)
{
    errorStart = errorEnd = 0;
    Params p(ctx, text);
    // out may hold earlier tokens; on an error it is cut back to this length, so they survive and
    // nothing partial is left.
    int32_t from = out.length();
    int err = p.byKind(syntaxKind, start, end, terminators, out);
    if (err) {
        out.truncate(from);
        errorStart = p.error.start;
        errorEnd = p.error.end;
    }
    return err;
}

int TOKtokenizeParameter(const RECREF& ctx, int syntaxKind, int tag, const uint8_t* text, int32_t length, handle& out,
                         int32_t& errorStart, int32_t& errorEnd)
{
    // out is emptied before the text is read, so text must not point into it.
    out.setLength(0);
    tokbuf buffer{&out, 0};
    std::string internal;
    if (tag == STRtagOs && length > 0) {
        handle h;
        tokbuf t{&h, 0};
        t.appendText(STRtagOs, text, length);
        // The converted text is copied to a string of the outer scope, since h ends with this
        // block while text is used until the end. Error offsets then count in the converted text,
        // not in the caller's.
        internal.assign(reinterpret_cast<const char*>(t.data()), size_t(t.length()));
        text = reinterpret_cast<const uint8_t*>(internal.data());
        length = int32_t(internal.size());
    }
    int32_t end = length;
    int err = TOKtokenizeParams(ctx, syntaxKind, text, 0, end, nullptr, errorStart, errorEnd, buffer);
    if (err)
        out.setLength(0);
    return err;
}

int TOKappendParam(const RECREF& ctx, int syntaxKind, int tag, const uint8_t* text, int32_t length, tokbuf& list,
                   int32_t& errorStart, int32_t& errorEnd)
{
    handle h;
    // The parameter is tokenized into a handle of its own, so list is unchanged when this fails.
    if (int err = TOKtokenizeParameter(ctx, syntaxKind, tag, text, length, h, errorStart, errorEnd))
        return err;
    TOKappendItem(syntaxKind, h.data(), h.length(), list);
    return 0;
}

void TOKmakeClauseItem(int code, int form, const uint8_t* data, int32_t length, tokbuf& buffer)
{
    buffer.truncate(0);
    // The local item has room for the code, the form and 250 bytes; longer data is cut there.
    if (length > 250)
        length = 250;
    uint8_t item[252];
    item[0] = uint8_t(code);
    item[1] = uint8_t(form);
    if (length > 0)
        std::memcpy(item + 2, data, size_t(length));
    TOKappendItem(13, item, length + 2, buffer);
}

int dmresolver::tokenize(const RECREF& ctx, int syntaxKind, int tag, const uint8_t* text, int32_t length, handle& out,
                         int32_t& errorStart, int32_t& errorEnd)
{
    return TOKtokenizeParameter(ctx, syntaxKind, tag, text, length, out, errorStart, errorEnd);
}
