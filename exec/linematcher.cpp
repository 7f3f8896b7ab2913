// The template matcher: fits the words of a method line to the elements of one command's
// template (names, references, calculations, options, named values), keeping the best parse.
#include "exec/compilerparts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "calc/paramlists.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "exec/callvars.h"
#include "exec/classnames.h"
#include "exec/commands.h"
#include "exec/compiler.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/instcommands.h"
#include "exec/lineedit.h"
#include "exec/linetext.h"
#include "exec/methodblock.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/item.h"
#include "notation/names.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace comp {

// ---- the template matcher ----------------------------------------------------------------------

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// Tokenizes a text in a parameter kind: 0, or the tokenizer's error with the span at fault
// (offsets in the text).
int tokenizeText(const RECREF& ctx, int kind, const std::string& text, std::string& out, int32_t& errorStart,
                 int32_t& errorEnd)
{
    handle tokens;
    // The span is zeroed first, so a caller reading it after a failure finds 0 wherever the
    // tokenizer left it alone. On an error out keeps its previous contents, since it is assigned
    // only after success.
    errorStart = errorEnd = 0;
    if (int e = DMtokenize(ctx, kind, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                           STRtagInternal, tokens, errorStart, errorEnd))
        return e;
    out.assign(reinterpret_cast<const char*>(tokens.data()), size_t(tokens.length() > 0 ? tokens.length() : 0));
    return 0;
}

// Tokenizes a text in a parameter kind; false when it does not tokenize.
bool tokenize(const RECREF& ctx, int kind, const std::string& text, std::string& out)
{
    int32_t es = 0, ee = 0;
    return tokenizeText(ctx, kind, text, out, es, ee) == 0;
}

// Accepts 1 to 255 bytes made of letters, digits, underscores and bytes from 128 up, with no digit
// in front. The cast to uint8_t keeps high bytes from reaching isalnum as negative values.
bool isIdentifier(const std::string& s)
{
    if (s.empty() || s.size() > 255)
        return false;
    for (char ch : s) {
        auto c = uint8_t(ch);
        if (!(std::isalnum(c) || c == '_' || c >= 128))
            return false;
    }
    return !std::isdigit(uint8_t(s[0]));
}

// The text of line[from, to) without the spaces around it; at gets where it starts in the line.
std::string trimmedSpan(const std::string& line, size_t from, size_t to, size_t& at)
{
    // The end is clamped before the start, so a span that begins past the line or is reversed
    // comes out empty instead of making substr throw. For "  ab " with from 0 and to 5 the result
    // is "ab" and at is 2.
    to = std::min(to, line.size());
    from = std::min(from, to);
    while (from < to && uint8_t(line[from]) <= 32)
        ++from;
    while (to > from && uint8_t(line[to - 1]) <= 32)
        --to;
    at = from;
    return line.substr(from, to - from);
}

// Returning true does not mean a calculation was found: an empty span also fits, with score 0 and
// hasCalc unset, and complete() then ranks that parse below one in which each element scored.
bool matcher::parseCalc(const element& e, size_t start, size_t end, effect& out)
{
    size_t at = 0;
    std::string text;
    if (e.code == 'Z') {
        // This element ignores the span's start and reads from one character past the name's end,
        // so whatever lies between there and end belongs to the calculation.
        size_t from = std::min(line.size(), nameEnd + 1);
        text = trimmedSpan(line, from, end > from ? end : from, at);
    } else {
        text = trimmedSpan(line, start, end, at);
    }
    if (text.empty())
        return true;
    if (text.compare(0, 2, ";;") == 0)
        return false;
    // With nameEnd at 9, a span starting at 10 is turned down and one starting at 11 is accepted.
    // No refusal is recorded, so the search simply tries another span.
    if ((d.command == MCMDcalculate || d.command == MCMDcalculateEvaluated) && start < nameEnd + 2)
        return false;
    if (e.code == 'I') {
        if (text[0] != '=')
            return refuse(textNotExpected, at, wordEnd(line, at));
        // The end is worked out from the old at before the call overwrites it. For "= 5" found at
        // 12, the span 13 to 15 gives "5" with at 14, so later error offsets still point into the
        // line.
        text = trimmedSpan(line, at + 1, at + text.size(), at);
    }
    bool wrapped = text.size() >= 2 && text.front() == '{' && text.back() == '}';
    if (wrapped)
        text = trimmedSpan(line, at + 1, at + text.size() - 1, at);
    if (!relaxed) {
        int32_t es = 0, ee = 0;
        // A text that fails the check is refused even when the tokenizer accepts it: error then
        // stays COMPerrNoFit, and the tokenizer ran only to find a more exact error and span.
        int error = INSTFMT2checkText(d.calcKind, text) ? 0 : COMPerrNoFit;
        if (!error)
            error = tokenizeText(ctx, d.calcKind, text, out.calc, es, ee);
        else if (int t = tokenizeText(ctx, d.calcKind, text, out.calc, es, ee))
            error = t;  // the tokenizer says where a text that fails the check goes wrong
        if (error)
            return refuse(textCalculation, at + size_t(std::max(es, 0)), at + size_t(std::max(ee, 0)), error);
    }
    out.hasCalc = true;
    out.calcKind = d.calcKind;
    // Braces around the calculation of an 'E' element raise its score from 4 to 6, so this reading
    // beats an otherwise equal one when complete() compares sums.
    out.score = e.code == 'E' && wrapped ? 6 : 4;
    if (e.code == 'I' && current.size() > 0) {
        // Looks among the effects of the current parse for the variable in slot 1 that this "="
        // calculation is assigned to. This relies on the reference element having been parsed
        // before this one, as search() fills current from left to right.
        for (const effect& f : current)
            if (f.hasRef && f.refSlot == 1 &&
                isOneOf(f.ref.kind, {REFkindClassVar, REFkindTaskVar, REFkindInstanceVar, REFkindLocal}) &&
                f.ref.number > 0) {
                out.assignedKind = f.ref.kind;
                out.assignedNumber = f.ref.number;
            }
    }
    return true;
}

bool matcher::parseRef(const element& e, size_t start, size_t end, effect& out)
{
    size_t at = 0;
    std::string text = trimmedSpan(line, start, end, at);
    out.refSlot = e.code == 'F' ? 1 : 2;
    // The score is set before the empty test, so a reference left out still counts as scored in
    // complete(), unlike an empty calculation. Only the 'F' reference of MCMDfor may not be left
    // out.
    out.score = 4;
    if (text.empty())
        return !(d.command == MCMDfor && e.code == 'F');
    if (!e.prefix.empty() || !e.suffix.empty()) {
        // The length test comes first so that prefix and suffix cannot overlap and the subtraction
        // cannot wrap round. With prefix "(" and suffix ")", the text "(a)" becomes "a" and at
        // moves on by one.
        if (text.size() < e.prefix.size() + e.suffix.size() || text.compare(0, e.prefix.size(), e.prefix) != 0 ||
            text.compare(text.size() - e.suffix.size(), e.suffix.size(), e.suffix) != 0)
            return false;
        text = trimmedSpan(line, at + e.prefix.size(), at + text.size() - e.suffix.size(), at);
    }
    // In these commands something must follow the reference, so a span that reaches the end of the
    // line is turned down and the search keeps a shorter one.
    if ((d.command == MCMDcalculate || d.command == MCMDcalculateEvaluated) && skipSpaces(line, end) >= line.size())
        return false;
    // A relaxed match looks no name up and fills in neither reference nor number; only the length
    // is checked.
    if (relaxed)
        return text.size() <= 255;
    if (d.refKind == 3) {
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            int32_t es = 0, ee = 0;
            // The tokenizer sees the text inside the brackets untrimmed, so its offsets are one
            // short of those in text; the added 1 makes up for the "[".
            if (int error = tokenizeText(ctx, 1, text.substr(1, text.size() - 2), out.numberTokens, es, ee))
                return refuse(textCalculation, at + 1 + size_t(std::max(es, 0)), at + 1 + size_t(std::max(ee, 0)),
                              error);
            out.hasNumberTokens = true;
            out.numberKind = 1;
            return true;
        }
        // Nine digits at most keep the value within int32_t (999999999 fits, ten digits might
        // not). A sign is no digit, so "-1" is refused here before the range is looked at.
        if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
            return refuse(textNotExpected, at, at + text.size());
        int32_t n = std::stoi(text);
        if (n < d.low || n > d.high)
            return refuse(textNotExpected, at, at + text.size());
        out.hasNumber = true;
        out.number = n;
        return true;
    }
    if (d.refKind == 4) {
        int32_t es = 0, ee = 0;
        if (int error = tokenizeText(ctx, 0, text, out.numberTokens, es, ee))
            return refuse(textCalculation, at + size_t(std::max(es, 0)), at + size_t(std::max(ee, 0)), error);
        out.hasNumberTokens = true;
        out.numberKind = 0;
        return true;
    }
    if (!INSTFMT2checkText(2, text) || text.size() > 255)
        return refuse(textNotName, at, at + text.size());
    // "Member.No (lNo)": the parentheses after a space are the line's options, never a call of
    // the name (which would read as a field that is no column); the options' own refusal says why.
    if (const size_t open = text.find(" ("); open != std::string::npos && text.back() == ')')
        return false;
    str255 name(int(text.size()), text.data(), STRtagInternal);
    // A name that resolves to a null reference is treated like one that does not resolve, so it
    // can still become a declaration below.
    if (DMresolveName(ctx, name, out.ref, true) && !out.ref.isNull()) {
        out.hasRef = true;
        return true;
    }
    // A declaration names a variable that does not exist yet: it is made when the line is taken.
    if (d.declares && isIdentifier(text)) {
        out.declare = text;
        return true;
    }
    return refuse(d.declares ? textNotName : textUnknownName, at, at + text.size());
}

bool matcher::parseOptions(size_t at, const std::string& text, effect& out)
{
    if (text.size() < 2 || text.front() != '(' || text.back() != ')')
        return false;
    out.score = 5;
    if (relaxed)
        return true;
    // The closing parenthesis serves as the last comma. In "(a, b)" last is 5: the first item
    // spans 1 to 2, the second 3 to 5 with itemAt 4, and from becomes 6, which ends the loop.
    // Empty items are skipped.
    size_t from = 1, last = text.size() - 1;
    while (from <= last) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos || comma > last)
            comma = last;
        size_t itemAt = 0;
        std::string item = trimmedSpan(text, from, comma, itemAt);
        from = comma + 1;
        if (item.empty())
            continue;
        int found = -1;
        for (int k = 0; k < 14 && found < 0; ++k)
            if (d.optionTexts[k] > 0 && INSTFMT2wordsEqual(item, INSTFMT2dropAccelerators(head(d.optionTexts[k]))))
                found = k;
        if (found < 0)
            return refuse(textNoOption, at + itemAt, at + itemAt + item.size());
        // The slot decides where an option lands: 0 to 3 set bits 0 to 3, 4 and 5 set bits 0 and 1
        // again, 6 to 9 set bits 4 to 7, so slot 7 sets bit 5. Slots 10 to 13 give choice 23 to
        // 26, where the last one named wins.
        if (found < 4)
            out.options |= 1u << found;
        else if (found < 6)
            out.options |= 1u << (found - 4);
        else if (found < 10)
            out.options |= 1u << (found - 2);
        else
            out.choice = 23 + found - 10;
    }
    return true;
}

// Splits "name number" (the number and the spaces before it taken off); false without a number.
bool splitNamedValue(std::string s, std::string& name, int32_t& value)
{
    // Works backwards from the end: "Name -12" yields the digits "12", then the minus directly
    // before them negates the value, and the trimmed rest is "Name". More than nine digits are
    // rejected so that stoi cannot overflow.
    s = trim(s);
    size_t p = s.size();
    while (p > 0 && std::isdigit(uint8_t(s[p - 1])))
        --p;
    if (p == s.size() || s.size() - p > 9)
        return false;
    value = std::stoi(s.substr(p));
    if (p > 0 && s[p - 1] == '-') {
        value = -value;
        --p;
    }
    name = trim(s.substr(0, p));
    return true;
}

bool matcher::parseNamed(size_t at, const std::string& text, effect& out)
{
    out.refSlot = 1;
    out.score = 4;
    if (relaxed)
        return true;
    std::string wanted = upper(text);
    // The texts are read in sequence until the first empty one, at most 200 of them, so a gap
    // hides those after it. Only the part behind a "~" counts when there is one, and a text
    // without a trailing number is passed over.
    for (int t = 20461; t < 20461 + 200; ++t) {
        std::string s = loadText(t);
        if (s.empty())
            break;
        size_t tilde = s.find('~');
        std::string name;
        int32_t value = 0;
        if (!splitNamedValue(tilde == std::string::npos ? s : s.substr(tilde + 1), name, value))
            continue;
        if (upper(name) == wanted) {
            out.hasNumber = true;
            out.number = value;
            return true;
        }
    }
    return refuse(textNoValue, at, at + text.size());
}

bool INSTFMT2parseElement(matcher& m, size_t i, size_t start, size_t end, effect& out)
{
    // Each attempt costs one unit whether or not it fits. This bounds the backtracking in
    // search(), which stops once the budget is used up and leaves the best parse found so far.
    --m.budget;
    // The slot is reused for one span after another, so it is reset here; otherwise a reference or
    // option from an earlier attempt would leak into this parse.
    out = effect{};
    out.start = start;
    out.end = end;
    const element& e = m.elements[i];
    size_t at = 0;
    const std::string& line = m.line;
    std::string text = trimmedSpan(line, start, end, at);
    switch (e.code) {
    case 'S':
        if (text.empty()) {
            // A word the line leaves out is absent, not passed on to the next element: the
            // line's next word being this one means it is there ("as" is never part of the
            // calculation that follows it).
            size_t next = skipSpaces(line, start);
            return next >= line.size() || upper(line.substr(next, wordEnd(line, next) - next)) != e.word;
        }
        out.score = 4;
        // The template word was stored in upper case by splitTemplate, so case does not matter in
        // the line.
        return upper(text) == e.word || m.refuse(textNotExpected, at, wordEnd(line, at));
    case 'B': return text.empty() || m.parseOptions(at, text, out);
    case 'C':
    case 'E':
    case 'I':
    case 'Z': return m.parseCalc(e, start, end, out);
    case 'D':
        if (text.empty())
            return true;
        return m.parseNamed(at, text, out);
    case 'F':
    case 'G': return m.parseRef(e, start, end, out);
    case 'K':
        if (text.empty())
            return true;
        if (text.compare(0, 2, ";;") != 0)
            return m.refuse(textNotExpected, at, wordEnd(line, at));
        out.hasComment = true;
        out.comment = trim(text.substr(2));
        // A comment scores just 1, less than a reference or calculation, yet enough for the
        // element to count as filled.
        out.score = 1;
        return true;
    default: return false;
    }
}

void matcher::complete()
{
    int sum = 0;
    bool allScored = true;
    for (const effect& f : current) {
        sum += f.score;
        allScored = allScored && f.score > 0;
    }
    // A parse in which each element scored replaces the best even with a lower sum: scores 4 and 1
    // beat 6 and 0. Otherwise the sum must be strictly greater, so on a tie the parse found first
    // stays.
    if (allScored || sum > bestSum) {
        best = current;
        bestSum = sum;
    }
    taken = allScored;
}

// Tries spans for element i from the empty one upwards, a word at a time, and recurses for the
// elements after it with whatever is left. It needs at least one element, and current must have a
// slot for each. Results come back through best, taken and furthest, the last being the rightmost
// start at which a non-empty text failed to fit.
void matcher::search(size_t i, size_t position)
{
    size_t start = skipSpaces(line, position);
    if (i + 1 == elements.size()) {
        // The last element takes the rest of the line.
        if (budget > 0 && INSTFMT2parseElement(*this, i, start, line.size(), current[i]))
            complete();
        else if (start < line.size())
            furthest = std::max(furthest, start);
        return;
    }
    // Spans that cannot lead to a match are not parsed: a literal word is one word or none, and
    // before a closing comment element the rest must be empty or a comment.
    bool literal = elements[i].code == 'S';
    // For a reference followed by a comment element, the line "x y ;;z" has its empty span and "x"
    // skipped, because the rest is neither empty nor a comment; "x y" is the first span parsed.
    bool beforeComment = i + 2 == elements.size() && elements[i + 1].code == 'K';
    size_t end = start;
    while (!taken && budget > 0) {
        size_t rest = skipSpaces(line, end);
        if (!beforeComment || rest >= line.size() || line.compare(rest, 2, ";;") == 0) {
            if (INSTFMT2parseElement(*this, i, start, end, current[i]))
                search(i + 1, end);
            else if (start < line.size() && end > start)
                furthest = std::max(furthest, start);
        }
        if (end >= line.size() || (literal && end > start))
            break;
        end = wordEnd(line, end);
    }
}

// The elements of the template's part after the name's words; false with more than ten.
bool splitTemplate(const std::string& templ, size_t nameWords, std::vector<element>& out)
{
    std::vector<std::string> words = wordsOf(templ);
    for (size_t k = nameWords; k < words.size(); ++k) {
        const std::string& w = words[k];
        element e;
        // "%C" becomes a bare code, "(%F)" becomes code 'F' with prefix "(" and suffix ")", and
        // other words become literals. Text attached to the code is understood only for 'F' and
        // 'G'; with another code the whole word is taken literally.
        size_t p = w.find('%');
        if (w.size() == 2 && w[0] == '%') {
            e.code = w[1];
        } else if (p != std::string::npos && p + 1 < w.size() && (w[p + 1] == 'F' || w[p + 1] == 'G')) {
            e.code = w[p + 1];
            e.prefix = w.substr(0, p);
            e.suffix = w.substr(p + 2);
        } else {
            e.word = upper(w);
        }
        out.push_back(e);
    }
    // The limit is tested only after the loop, so out holds all the elements even when the result
    // is false.
    return out.size() <= size_t(COMPmaxElements);
}

}  // namespace comp
