// The method text compiler: see compiler.h.
#include "exec/compiler.h"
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
#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "exec/callvars.h"
#include "exec/classnames.h"
#include "exec/commands.h"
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

namespace {

using namespace comp;

// ---- recognising a line ------------------------------------------------------------------------

// Where in the line the words of a phrase (its "$" words standing for values) occur in order,
// among the words after from; the values found. False when they do not occur.
bool findPhrase(const std::string& line, size_t from, const std::string& phrase, size_t maxLead, size_t& at,
                std::vector<std::string>& values, size_t& end)
{
    std::vector<std::string> pw = wordsOf(phrase);
    std::vector<std::pair<size_t, size_t>> spans;  // the words of the line after from
    for (size_t p = skipSpaces(line, from); p < line.size(); p = skipSpaces(line, p)) {
        size_t e = wordEnd(line, p);
        spans.emplace_back(p, e);
        p = e;
    }
    if (pw.empty())
        return false;
    for (size_t s = 0; s < spans.size() && s <= maxLead; ++s) {
        if (upper(line.substr(spans[s].first, spans[s].second - spans[s].first)) != upper(pw[0]))
            continue;
        values.clear();
        size_t w = s + 1;
        bool ok = true;
        for (size_t k = 1; k < pw.size() && ok; ++k) {
            if (pw[k][0] != '$')
                continue;
            // The value runs up to the phrase's next literal word (or the end, or a comment).
            std::string next = k + 1 < pw.size() ? upper(pw[k + 1]) : std::string();
            size_t first = w;
            while (w < spans.size()) {
                std::string word = line.substr(spans[w].first, spans[w].second - spans[w].first);
                if ((!next.empty() && upper(word) == next) || word.compare(0, 1, ";") == 0)
                    break;
                ++w;
            }
            if (w == first) {
                ok = false;
                break;
            }
            values.push_back(line.substr(spans[first].first, spans[w - 1].second - spans[first].first));
            if (!next.empty()) {
                if (w >= spans.size() || upper(line.substr(spans[w].first, spans[w].second - spans[w].first)) != next) {
                    // A phrase may stop before its last "word $" pair when the line (or its code)
                    // ends there: "For lI from 1 to 10" takes the step's default.
                    bool lineEnds = w >= spans.size() || line.compare(spans[w].first, 1, ";") == 0;
                    ok = k + 2 >= pw.size() || (lineEnds && k + 3 == pw.size() && pw.back()[0] == '$');
                    break;
                }
                ++w;
                ++k;
            }
        }
        if (!ok || values.empty())
            continue;
        at = spans[s].first;
        end = w < spans.size() ? spans[w].first : line.size();
        return true;
    }
    return false;
}

bool wordsFollow(const std::string& line, size_t from, int text)
{
    std::vector<std::string> want = wordsOf(upper(loadText(text)));
    if (want.empty())
        return false;
    std::vector<std::string> have = wordsOf(upper(line.substr(std::min(from, line.size()))));
    size_t k = 0;
    for (const std::string& w : have)
        if (k < want.size() && w == want[k])
            ++k;
    return k == want.size();
}

std::string nextWord(const std::string& line, size_t from)
{
    std::string word;
    INSTFMT2readWord(line, from, word, true);
    return word;
}

bool nextWordIs(const std::string& line, size_t from, int text)
{
    std::string t = upper(trim(loadText(text)));
    return !t.empty() && nextWord(line, from) == t;
}

// The loop phrase of commands 169 and 171 becomes a list "(start,end,step)".
bool rewriteLoopPhrase(int command, std::string& line, size_t nameEnd)
{
    size_t at = 0, end = 0;
    std::vector<std::string> values;
    if (!findPhrase(line, nameEnd, loadText(textLoopPhrase), command == MCMDfor ? 2 : 64, at, values, end))
        return false;
    // Before the phrase of a loop over the current list only its options may stand: a word there
    // (a list's name, say) would be dropped without a trace.
    if (command == MCMDforEachLine) {
        std::string lead = trim(line.substr(nameEnd, at - nameEnd));
        if (!lead.empty() && (lead.front() != '(' || lead.back() != ')'))
            return false;
    }
    while (values.size() < 3)
        values.push_back("1");
    std::string list = "(";
    for (size_t k = 0; k < 3; ++k) {
        if (k)
            list += char(LOCchars.parameter);
        list += trim(values[k]);
    }
    list += ")";
    line = line.substr(0, at) + list + (end < line.size() ? " " + line.substr(end) : std::string());
    return true;
}

// The values of a case line are a list that shows without parentheses ("Case 1, 2"): they are
// read back as the parenthesised list the tokenizer takes, else they would become an empty list
// and no case would ever match.
void wrapCaseValues(std::string& line, size_t nameEnd)
{
    size_t end = line.size();
    char quote = 0;
    for (size_t p = nameEnd; p < line.size(); ++p) {
        char c = line[p];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'' || c == '`')
            quote = c;
        else if (c == ';' && p + 1 < line.size() && line[p + 1] == ';') {
            end = p;
            break;
        }
    }
    std::string values = trim(line.substr(nameEnd, end - nameEnd));
    if (values.empty())
        return;
    line = line.substr(0, nameEnd) + " (" + values + ")" + (end < line.size() ? " " + line.substr(end) : std::string());
}

// Compares the name's words with the line's; nameEnd gets where the name ends in the line.
bool nameMatches(const nameEntry& e, const std::string& line, size_t& nameEnd)
{
    size_t p = 0;
    for (const std::string& w : e.words) {
        size_t s = skipSpaces(line, p);
        size_t end = wordEnd(line, s);
        if (s >= line.size() || upper(line.substr(s, end - s)) != w)
            return false;
        p = end;
    }
    nameEnd = p;
    return !e.words.empty();
}

// Declares a variable that a declaration line names. Instance and task variables belong to the
// class until an instance is made: while the method compiles there is none, so the name is added
// to the definition the class keeps for that kind (once), which the later lines and the
// instances made from the class then read.
int declareVariable(const RECREF& ctx, int32_t kind, const fftdesc& type, const strxxx& name)
{
    if ((kind != REFkindInstanceVar && kind != REFkindTaskVar) || ctx.getInstance())
        return DMaddVariable(ctx, kind, type, name);
    void* library = nullptr;
    int32_t number = 0;
    ctx.getClass(library, number);
    auto* lib = static_cast<tqappfile*>(library);
    if (!lib || !number)
        return COMPerrNoFit;
    recdef* def = INSTclassVariableDef(lib, number, kind);
    if (!def)
        return COMPerrNoFit;
    int column = 0;
    int error = 0;
    if (!RECDEFfindColumn(*def, name, column, true)) {
        column = RECDEFcolumnCount(def) + 1;
        if (!RECDEFsetColumnName(*def, column, name))
            error = ERRnoMemory;
        else {
            RECDEFsetColumnType(*def, column, type);
            error = INSTstoreClassVariableDef(lib, number, kind, *def);
        }
    }
    RECDEFdelete(def);
    return error;
}

// The line becomes a line of the command described by the best parse.
int applyParse(const RECREF& ctx, const descriptor& d, const std::vector<effect>& parse, seqnrec2& out)
{
    out.clear();
    out.setCommand(uint16_t(d.command));
    uint32_t options = 0;
    for (const effect& f : parse)
        options |= f.options;
    if (options)
        out.setOptions(options);
    for (const effect& f : parse) {
        if (f.choice)
            out.setNumberA(f.choice);
        if (f.hasCalc)
            out.setParam(0, f.calcKind, reinterpret_cast<const uint8_t*>(f.calc.data()), int32_t(f.calc.size()));
        if (f.hasComment)
            out.setTextParam(reinterpret_cast<const uint8_t*>(f.comment.data()), int32_t(f.comment.size()));
        FVALREF ref = f.ref;
        if (!f.declare.empty()) {
            str255 name(int(f.declare.size()), f.declare.data(), STRtagInternal);
            fftdesc type;
            type.type = fftChar;
            type.length = RECDEFmaxLength;
            if (int error = declareVariable(ctx, d.declares, type, name))
                return error == ERRnoMemory ? ERRnoMemory : COMPerrNoFit;
            if (!DMresolveName(ctx, name, ref, false) || ref.isNull())
                return COMPerrNoFit;
        }
        if (f.hasRef || !f.declare.empty()) {
            if (f.refSlot == 2)
                out.setRefB(ref);
            else
                out.setRefA(ref);
        }
        if (f.hasNumber)
            f.refSlot == 2 ? out.setNumberB(f.number) : out.setNumberA(f.number);
        if (f.hasNumberTokens) {
            const auto* t = reinterpret_cast<const uint8_t*>(f.numberTokens.data());
            if (f.refSlot == 2)
                out.setNumberBTokens(f.numberKind, t, int32_t(f.numberTokens.size()));
            else
                out.setNumberATokens(f.numberKind, t, int32_t(f.numberTokens.size()));
        }
        if (f.assignedKind) {
            // The assigned variable keeps the calculation as its stored one.
            if (recdef* def = VARTgetGroupDef(ctx.getContext(), ctx, f.assignedKind))
                if (f.assignedNumber <= RECDEFcolumnCount(def))
                    RECDEFsetColumnData(*def, f.assignedNumber, reinterpret_cast<const uint8_t*>(f.calc.data()),
                                        int32_t(f.calc.size()), f.calcKind);
        }
    }
    return 0;
}

// Matches the rest of the line against the template: 0 with the line made, 1 when the line is not
// this command (error gets 24062), or an error that ends the parse.
int INSTFMT2matchTemplate(const RECREF& ctx, const descriptor& d, const std::string& line, size_t nameEnd,
                  const std::string& templ, size_t nameWords, seqnrec2& out, int& error)
{
    matcher m(ctx, d, line, nameEnd);
    if (!splitTemplate(templ, nameWords, m.elements))
        return ERRnoMemory;
    if (m.elements.empty())
        return 1;
    m.current.resize(m.elements.size());
    m.search(0, nameEnd);
    if (m.bestSum < 0) {
        error = COMPerrNoFit;
        return 1;
    }
    if (int e = applyParse(ctx, d, m.best, out)) {
        error = e == ERRnoMemory ? ERRnoMemory : COMPerrNoFit;
        return e == ERRnoMemory ? ERRnoMemory : 1;
    }
    return 0;
}

// Why a line whose name is this command's does not fit its template: the line is first split
// into its elements by their structure alone, then each element is parsed on its own span, and
// the first that fails says why. A line whose structure does not fit is at fault at the furthest
// word the structure reached. out.text stays 0 when nothing better than the general message can
// be said.
void diagnoseMatch(const RECREF& ctx, const descriptor& d, const std::string& line, size_t nameEnd,
                   const std::string& templ, size_t nameWords, failure& out)
{
    matcher m(ctx, d, line, nameEnd);
    m.relaxed = true;
    if (!splitTemplate(templ, nameWords, m.elements) || m.elements.empty())
        return;
    m.current.resize(m.elements.size());
    m.search(0, nameEnd);
    if (m.bestSum < 0) {
        size_t at = skipSpaces(line, std::max(m.furthest, nameEnd));
        if (at < line.size())
            out = failure{textNotExpected, at, wordEnd(line, at)};
        return;
    }
    m.relaxed = false;
    m.budget = parseBudget;
    std::vector<effect> split = m.best;
    m.current.assign(m.elements.size(), effect{});
    for (size_t i = 0; i < m.elements.size(); ++i) {
        m.why = failure{};
        if (INSTFMT2parseElement(m, i, split[i].start, split[i].end, m.current[i]))
            continue;
        size_t at = skipSpaces(line, split[i].start);
        out = m.why.text ? m.why : failure{textNotExpected, at, wordEnd(line, at)};
        return;
    }
}

// The command-specific looks further into the line: false refuses the candidate.
struct lineLook {
    bool noPhrase = false;
    int command = 0;
};

// The text of a notation call's line before its return phrase and comment: "$name(...)" or
// "$cinst.$name(...)". Other paths (a list's methods, a window's fields) are calculations.
bool isInstanceCall(const std::string& line, size_t nameEnd)
{
    std::string want = upper(trim(loadText(textWith)));
    size_t end = line.size();
    for (size_t p = skipSpaces(line, nameEnd); p < line.size(); p = skipSpaces(line, wordEnd(line, p))) {
        size_t e = wordEnd(line, p);
        if (line.compare(p, 2, ";;") == 0 || upper(line.substr(p, e - p)) == want) {
            end = p;
            break;
        }
    }
    std::string call = trim(line.substr(std::min(nameEnd, end), end - std::min(nameEnd, end)));
    if (!call.empty() && call.back() == ')') {
        size_t open = call.find('(');
        if (open == std::string::npos)
            return false;
        call = trim(call.substr(0, open));
    }
    std::string instance = loadText(26000 + 77);
    instance = upper(instance.substr(0, instance.find(':'))) + char(LOCchars.nameSeparator);
    if (upper(call).compare(0, instance.size(), instance) == 0)
        call = call.substr(instance.size());
    if (call.size() < 2 || call[0] != '$' || std::isdigit(uint8_t(call[1])))
        return false;
    // A name that steps to an object of its own ($cinst, $ctask, ...) is no method of this class.
    int id = NOTfindNameId(STRtagInternal, reinterpret_cast<const unsigned char*>(call.data()), int32_t(call.size()));
    if (id && (NOTisContextStepId(id) || NOTchildPosition(NOTrootChildList(), id)))
        return false;
    for (size_t i = 1; i < call.size(); ++i) {
        auto ch = uint8_t(call[i]);
        if (!(std::isalnum(ch) || ch == '_' || ch >= 128))
            return false;
    }
    return true;
}

bool lookFurther(std::string& line, size_t nameEnd, lineLook& look)
{
    int c = look.command;
    if (c == MCMDnotationCall && !isInstanceCall(line, nameEnd))
        return false;
    if (isOneOf(c, {MCMDdoMethod, MCMDexternalHandler51, MCMDplatformCall139}) && wordsFollow(line, nameEnd, textWith))
        return false;
    if (isOneOf(c, {MCMDstartProgram, MCMDcallMethod, MCMDcallExternal, MCMDplatformCall148, INSTCMDbuiltIn,
                    INSTCMDsend, INSTCMDinherited, MCMDprompt, MCMDnotationCall, MCMDcallByReference,
                    MCMDcalculateByReference, MCMDstartOnWorker}) &&
        !wordsFollow(line, nameEnd, textWith))
        look.noPhrase = true;
    if ((c == MCMDfor || c == MCMDforEachLine) && !rewriteLoopPhrase(c, line, nameEnd))
        return false;
    if (c == MCMDcase)
        wrapCaseValues(line, nameEnd);
    if (c == MCMDopenWindow && (nextWordIs(line, nameEnd, 24018) || nextWordIs(line, nameEnd, 24019)))
        return false;
    if (c == MCMDpopupMenu && nextWordIs(line, nameEnd, 24030))
        look.command = MCMDpopupList;
    return true;
}

// A line that names an external command: command 510 bound to it.
bool INSTFMT2parseExternalCall(const RECREF& ctx, std::string line, seqnrec2& out)
{
    const auto& find = EXECserviceTable().external.findCommand;
    if (!find)
        return false;
    std::string comment;
    size_t c = line.find(";;");
    if (c != std::string::npos) {
        comment = trim(line.substr(c + 2));
        line = trim(line.substr(0, c));
    }
    for (size_t p = 1; p <= line.size() && p <= 256; ++p) {
        if (p < line.size() && line[p] != '(' && uint8_t(line[p]) > 32)
            continue;
        std::string prefix = upper(trim(line.substr(0, p)));
        int32_t number = 0;
        if (prefix.empty() || !find(str255(int(prefix.size()), prefix.data(), STRtagInternal), number))
            continue;
        std::string params = trim(line.substr(p));
        std::string into = trim(loadText(25002));
        FVALREF target;
        bool hasTarget = false;
        if (!into.empty()) {
            std::string up = upper(params), key = ' ' + upper(into) + ' ';
            size_t k = (' ' + up + ' ').find(key);
            if (k != std::string::npos) {
                std::string name = trim(params.substr(std::min(params.size(), k + into.size())));
                params = trim(params.substr(0, k));
                str255 n(int(std::min<size_t>(name.size(), 255)), name.data(), STRtagInternal);
                hasTarget = DMresolveName(ctx, n, target, false) && !target.isNull();
                if (!hasTarget)
                    return false;
            }
        }
        if (params.empty() || params.front() != '(')
            params = "(" + params + ")";
        std::string call = std::to_string(number) + params;
        out.clear();
        out.setCommand(MCMDexternalLine);
        if (out.setParamFromText(0, ctx, reinterpret_cast<const uint8_t*>(call.data()), int32_t(call.size()),
                                 SEQkindExternal) != 0)
            return false;
        if (hasTarget)
            out.setRefA(target);
        if (!comment.empty())
            out.setTextParam(reinterpret_cast<const uint8_t*>(comment.data()), int32_t(comment.size()));
        return true;
    }
    return false;
}

// The command a line that fits none was most likely meant to be: the one whose name matched the
// most words (the first of those tried whose template was tried), with the line as it was matched
// against its template.
struct candidate {
    size_t words = 0;
    bool refused = false;  // the command's look further into the line refused it
    descriptor d;
    std::string line, templ;
    size_t nameEnd = 0, nameWords = 0;

    void note(size_t nameWordCount, const descriptor& with, const std::string& matched, size_t end,
              const std::string& templateText, size_t templateNameWords)
    {
        // Among forms of one name a form that its look further refused says less than one
        // whose template was tried (a Do line is not a call of the instance's method, say).
        const bool better = nameWordCount > words || (nameWordCount == words && refused && !templateText.empty());
        if (!better)
            return;
        words = nameWordCount;
        refused = templateText.empty();
        d = with;
        line = matched;
        templ = templateText;
        nameEnd = end;
        nameWords = templateNameWords;
    }
};

// The end of the words of a line that name no command: its first word, and each next one while
// the words so far begin some command's name.
size_t unknownCommandEnd(const nameTables& t, const std::string& line)
{
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t p = skipSpaces(line, 0); p < line.size() && spans.size() < 8; p = skipSpaces(line, p)) {
        size_t e = wordEnd(line, p);
        spans.emplace_back(p, e);
        p = e;
    }
    if (spans.empty())
        return line.size();
    size_t matched = 0;
    for (const nameEntry& e : t.entries) {
        size_t k = 0;
        while (k < e.words.size() && k < spans.size() &&
               e.words[k] == upper(line.substr(spans[k].first, spans[k].second - spans[k].first)))
            ++k;
        matched = std::max(matched, k);
    }
    return spans[std::min(matched, spans.size() - 1)].second;
}

// A detail text with its "$" places filled in order.
std::string fillText(int number, std::initializer_list<std::string> values)
{
    std::string s = loadText(number);
    size_t from = 0;
    for (const std::string& v : values) {
        size_t p = s.find('$', from);
        if (p == std::string::npos)
            break;
        s.replace(p, 1, v);
        from = p + v.size();
    }
    return s;
}

// The detail of a line that fits no command: what is wrong, naming the word at fault, and the
// word's column in the line (1-based).
COMPdetail explain(const RECREF& ctx, const nameTables& t, const std::string& text, const candidate& tried)
{
    COMPdetail out;
    failure why;
    if (!tried.words) {
        why = failure{textNoCommand, 0, unknownCommandEnd(t, text)};
    } else if (!tried.refused && wordsOf(tried.templ).size() <= tried.nameWords) {
        size_t at = skipSpaces(tried.line, tried.nameEnd);
        why = failure{textNotExpected, at, wordEnd(tried.line, at)};
    } else if (!tried.refused) {
        diagnoseMatch(ctx, tried.d, tried.line, tried.nameEnd, tried.templ, tried.nameWords, why);
    }
    if (!why.text)
        return out;
    const std::string& line = tried.words ? tried.line : text;
    size_t from = std::min(why.from, line.size()), to = std::min(why.to, line.size());
    if (from == to && from > 0) {
        // An empty span (the end of a calculation): the word before it.
        size_t p = from;
        while (p > 0 && line[p - 1] == ' ')
            --p;
        to = p;
        while (p > 0 && line[p - 1] != ' ')
            --p;
        from = p;
    }
    while (to > from && line[to - 1] == ' ')
        --to;
    std::string word = line.substr(from, to - from);
    if (why.text == textCalculation) {
        str255 message;
        ERRgetText(why.calcError, nullptr, message);
        message.convertCharset(STRtagInternal);
        out.message = fillText(why.text, {word, textOf(message)});
    } else {
        out.message = fillText(why.text, {word});
    }
    // A line rewritten before its match (a loop's phrase) finds the word in the line as written.
    size_t at = line == text ? from : text.find(word);
    out.column = at == std::string::npos ? 0 : int32_t(at + 1);
    return out;
}

bool strictMode = false;

// A line that fits no command: a comment holding the line, or in strict mode a line of 388
// holding the error text.
void INSTFMT2errorLine(const RECREF& ctx, int error, const std::string& line, seqnrec2& out, std::string& errorText)
{
    str255 message;
    ERRgetText(error, nullptr, message);
    message.convertCharset(STRtagInternal);
    std::string text = textOf(message) + ": " + line;
    if (errorText.empty())
        errorText = text;
    out.clear();
    const std::string& held = strictMode ? text : line;
    std::string tokens;
    int kind = strictMode ? 0 : SEQkindText;
    if (!tokenize(ctx, kind, held, tokens)) {
        kind = SEQkindText;
        tokens = held;
    }
    out.setCommand(strictMode ? MCMDbreakpointMessage : MCMDcomment);
    out.setParam(0, kind, reinterpret_cast<const uint8_t*>(tokens.data()), int32_t(tokens.size()));
}

// ---- whole texts -------------------------------------------------------------------------------

// One line of a text as the compiler parses it: lines that end in "&" are joined to the next.
struct joinedLine {
    std::string text;
    int start = 0;  // the index of the text's line it began on
    // Where each text line's part begins in the joined text, with that line's index.
    std::vector<std::pair<size_t, int>> pieces;

    // The text line (index) and the column in it (1-based, of its trimmed text) of an offset.
    std::pair<int, int> place(size_t offset) const
    {
        std::pair<size_t, int> piece{0, start};
        for (const auto& p : pieces)
            if (p.first <= offset)
                piece = p;
        return {piece.second, int(offset - piece.first) + 1};
    }
};

// The text's lines: split at CR (or a LF alone), stripped, "&" lines joined to the next.
std::vector<joinedLine> joinedLines(const std::string& text)
{
    std::vector<std::string> raw;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            raw.push_back(cur);
            cur.clear();
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            cur += ch;
        }
    }
    raw.push_back(cur);
    std::vector<joinedLine> out;
    for (size_t i = 0; i < raw.size(); ++i) {
        joinedLine j;
        j.start = int(i);
        j.pieces.emplace_back(0, int(i));
        std::string l = trim(raw[i]);
        while (!l.empty() && l.back() == '&') {
            l.pop_back();
            while (!l.empty() && uint8_t(l.back()) <= 32)
                l.pop_back();
            if (i + 1 >= raw.size())
                break;
            l += ' ';
            j.pieces.emplace_back(l.size(), int(i + 1));
            l += trim(raw[++i]);
        }
        j.text = std::move(l);
        out.push_back(std::move(j));
    }
    if (!out.empty() && out.back().text.empty())
        out.pop_back();
    return out;
}

// A method call that stands for the method being compiled: names in the text resolve against
// its class, and its local variables are the method's.
struct methodContext {
    methodcall* call = nullptr;
    explicit methodContext(const CLASSREF& cls, const recdef* locals)
    {
        call = methodcall::initForClass(cls.library, cls.number, 0, 0);
        int error = 0;
        call->setVariables(locals ? RECDEFinitFrom(*locals, error) : RECDEFinit(error));
        EXECmakeCallVariables(*call);
        // The class's variables are read as the class holds them now (a class made in the cache
        // may reuse the number of one that went).
        if (DMmanager())
            DMrefreshGroup(call->contextRecord, REFkindClassVar);
    }
    ~methodContext() { delete call; }
    methodContext(const methodContext&) = delete;
    methodContext& operator=(const methodContext&) = delete;
    const RECREF& ctx() const { return call->contextRecord; }
    // The method's variables as the text left them (a copy the caller owns; null when none).
    recdef* variables() const
    {
        const RECREF& c = ctx();
        vargroup* g = DMmanager() ? VARTfindGroup(c.getContext(), c, REFkindLocal) : nullptr;
        const recdef* def = g && g->def ? g->def : call->variables();
        if (!def || RECDEFcolumnCount(def) == 0)
            return nullptr;
        int error = 0;
        recdef* copy = RECDEFinitFrom(*def, error);
        if (error) {
            RECDEFdelete(copy);
            return nullptr;
        }
        return copy;
    }
};

// A text of another character set in the internal one, converted a piece at a time.
std::string internalText(const std::string& text, int tag)
{
    if (tag == STRtagInternal)
        return text;
    std::string out;
    for (size_t at = 0; at < text.size(); at += 200) {
        str255 piece(int(std::min<size_t>(200, text.size() - at)), text.data() + at, tag);
        piece.convertCharset(STRtagInternal);
        out += textOf(piece);
    }
    return out;
}

// ---- the checks of a compiled method ----------------------------------------------------------

// The commands whose first parameter names the method they call (or register, or start), as a
// class and method name that is resolved when the line runs.
bool namesMethod(int command)
{
    return isOneOf(command,
                   {MCMDdoMethod, MCMDsetControlMethod, MCMDcallMethod, MCMDsetTimerMethod, MCMDsetStartupMethod,
                    MCMDsetErrorHandler, MCMDcallByReference, MCMDcallClassMethod, MCMDstartOnWorker});
}

// The first parameter's name as written when it is one (not computed when the line runs): a
// name head or plain text, without "[".
bool writtenName(const RECREF& ctx, seqnrec& line, std::string& out)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0)
        return false;
    if (SEQisNameKind(kind)) {
        int headKind;
        const uint8_t* head;
        int32_t headLength;
        if (!SEQnameHead(kind, data, length, headKind, head, headLength) || headLength <= 0)
            return false;
        kind = headKind;
        data = head;
        length = headLength;
    }
    if (kind != 0 && kind != SEQkindText)
        return false;
    handle written;
    TOKdetokenizeParameter(ctx, kind, data, length, written);
    out.assign(reinterpret_cast<const char*>(written.data()), size_t(std::max<int32_t>(written.length(), 0)));
    out = trim(out);
    return !out.empty() && (kind == SEQkindText || out.find('[') == std::string::npos);
}

// The method a call names exists: false with the fault (its text and the word at fault).
bool checkMethodName(const CLASSREF& cls, const RECREF& ctx, seqnrec& line, std::string& message, std::string& word)
{
    std::string name;
    if (!writtenName(ctx, line, name))
        return true;
    CLASSREF target;
    int16_t method = -1;
    int r;
    str255 composed;
    {
        SEQkeepComposed keep;
        r = SEQresolveLineMethod(line, cls, ctx, target, method);
        composed = ERRcomposedText;
        composed.convertCharset(STRtagInternal);
    }
    if (r == SEQnameNone || (r == SEQnameResolved && (method >= 0 || !target.library)))
        return true;
    // A class and a method ("/" or the separator between them): when the class is there, the
    // method is what is missing.
    size_t cut = name.find_last_of(std::string(1, char(LOCchars.nameSeparator)) + "/");
    if (cut != std::string::npos && cut > 0 && cut + 1 < name.size()) {
        str255 className(int(std::min<size_t>(cut, 255)), name.data(), STRtagInternal);
        SEQclassQuery q;
        q.defaultClass = cls;
        CLASSREF found;
        int16_t none = -1;
        int known;
        {
            SEQkeepComposed keep;
            known = SEQresolveClassName(className, q, found, none);
        }
        if (known == SEQnameResolved && found.library) {
            word = name.substr(cut + 1);
            str255 shown;
            found.library->getClassName(found.number, shown);
            shown.convertCharset(STRtagInternal);
            message = fillText(textNoMethod, {textOf(shown), word});
            return false;
        }
    }
    word = name;
    if (cut == std::string::npos) {
        // A name alone is a method of the class itself, or a class.
        str255 shown;
        cls.library->getClassName(cls.number, shown);
        shown.convertCharset(STRtagInternal);
        message = fillText(textNoMethodOrClass, {name, textOf(shown)});
        return false;
    }
    message = textOf(composed);
    return false;
}

// The file classes a data command names exist: false with the fault.
bool checkFileNames(const RECREF& ctx, seqnrec& line, int shape, std::string& message, std::string& word)
{
    std::string text;
    if (!writtenName(ctx, line, text))
        return true;
    str255 all(int(std::min<size_t>(text.size(), 255)), text.data(), STRtagInternal);
    std::vector<str255> names = shape == DATAnamesList ? DATAnameList(all) : std::vector<str255>{all};
    for (const str255& n : names) {
        FVALREF file;
        if (DATAfileByName(ctx, n, file) && REFisFileClassKind(file.getKind()))
            continue;
        word = textOf(n);
        message = fillText(textNoFileClass, {word});
        return false;
    }
    return true;
}

// The event list of an On line names only events there are: a name no event constant has can
// only match an event sent by name, which only components and remote forms send; elsewhere it
// would build and never match. False with the first such name.
bool checkEventNames(seqnrec& line, std::string& message, std::string& word)
{
    int kind;
    const uint8_t* d;
    int32_t n;
    line.readParam(0, kind, d, n);
    if (kind != SEQkindEvents || !d)
        return true;
    for (int32_t p = 0; p + 1 < n;) {
        int32_t length = d[p];
        int32_t at = p + 1;
        if (length == 0) {
            p += 3;
            continue;
        }
        if (length == 255) {
            if (p + 3 > n)
                break;
            length = int32_t(BYTEgetShortBE(d + p + 1));
            at = p + 3;
        }
        if (at + length > n)
            break;
        word.assign(reinterpret_cast<const char*>(d + at), size_t(length));
        message = fillText(textNoEvent, {word});
        return false;
    }
    return true;
}

}  // namespace

bool INSTFMT2isTextCommand(int command)
{
    return (command >= 1 && command <= 499) || (command >= 1800 && command <= 1999);
}

bool INSTFMT2compilesFromText(int command) { return INSTFMT2isTextCommand(command) && command != MCMDdoMethod; }

void INSTFMT2freeTables() { tablesHolder().reset(); }

void INSTFMT2buildTemplate(int command, bool nameOnly, std::string& out)
{
    descriptor d = describe(command);
    buildFrom(d, head(d.nameText), nameOnly, out);
}

std::string INSTFMT2dropAccelerators(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

bool INSTFMT2readWord(const std::string& text, size_t& cursor, std::string& word, bool upperCase)
{
    word.clear();
    auto above32 = [&](size_t p) { return static_cast<unsigned char>(text[p]) > 32; };
    while (cursor < text.size() && !above32(cursor))
        ++cursor;
    if (cursor >= text.size())
        return false;
    size_t start = cursor;
    while (cursor < text.size() && above32(cursor) && (cursor == start || text[cursor - 1] != ';'))
        ++cursor;
    word = text.substr(start, cursor - start);
    if (upperCase)
        word = upper(word);
    return true;
}

bool INSTFMT2wordsEqual(const std::string& a, const std::string& b)
{
    std::vector<std::string> x = wordsOf(upper(a)), y = wordsOf(upper(b));
    return !x.empty() && x == y;
}

bool INSTFMT2checkText(int kind, const std::string& text)
{
    if (kind == 0 || kind == 16)
        return true;
    if (!text.empty() && text.front() == '{' && text.back() != '}')
        return false;
    if (kind == 2) {
        int depth = 0;
        bool call = false;
        for (size_t i = 0; i < text.size(); ++i) {
            auto c = uint8_t(text[i]);
            if (c == '[')
                return true;  // a calculated name: the rest is its calculation
            if (c == '(') {
                call = true;
                ++depth;
                continue;
            }
            if (call) {
                if (c == ')' && --depth < 0)
                    return false;
                continue;
            }
            bool nameChar = std::isalnum(c) || c == '_' || c >= 128 || c == ' ' || c == '#' || c == '$' || c == '%' ||
                            c == LOCchars.nameSeparator || c == '{' || c == '}';
            if (!nameChar)
                return false;
        }
        return depth == 0;
    }
    char quote = 0;
    int depth = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            return false;
    }
    return !quote && depth == 0;
}

int INSTFMT2parseLine(const RECREF& ctx, const std::string& lineText, seqnrec2& out, std::string& errorText, int strict,
                      COMPdetail* detail)
{
    if (strict >= 0) {
        bool saved = strictMode;
        strictMode = strict == 1;
        int r = INSTFMT2parseLine(ctx, lineText, out, errorText, -1, detail);
        strictMode = saved;
        return r;
    }
    const nameTables& t = tables();
    out.clear();
    std::string text = trim(lineText);
    if (text.empty())
        return 0;
    unsigned char letter = CHRSETupperChar(uint8_t(text[0]), STRtagInternal);
    int error = COMPerrNoCommand;
    candidate tried;
    for (int c : t.order) {
        if (!INSTFMT2compilesFromText(c))
            continue;
        const nameEntry& e = t.entries[size_t(c)];
        size_t nameEnd = 0;
        if (e.letter != letter || !nameMatches(e, text, nameEnd))
            continue;
        std::string line = text;
        lineLook look;
        look.command = c;
        if (!lookFurther(line, nameEnd, look)) {
            error = COMPerrNoFit;
            tried.note(e.words.size(), describe(c), line, nameEnd, std::string(), 0);
            continue;
        }
        descriptor d = describe(look.command);
        std::string name = e.name;
        if (look.command != c)
            name = head(d.nameText);
        if (look.noPhrase)
            d.refs = 0;
        else if (c == INSTCMDbuiltIn || c == INSTCMDinherited)
            name = head(c == INSTCMDbuiltIn ? 25134 : 25163);
        if (name.empty())
            continue;
        std::string templ;
        buildFrom(d, name, false, templ);
        // The words the line matched are the command's name; a template of another name text
        // (the return phrase of 357 and 472) goes on after them.
        bool returnPhrase = (c == INSTCMDbuiltIn || c == INSTCMDinherited) && !look.noPhrase;
        size_t nameWords = returnPhrase ? e.words.size() : nameWordList(name).size();
        tried.note(e.words.size(), d, line, nameEnd, templ, nameWords);
        if (wordsOf(templ).size() <= nameWords) {
            if (skipSpaces(line, nameEnd) < line.size()) {
                error = COMPerrLeftOver;
                continue;
            }
            out.clear();
            out.setCommand(uint16_t(d.command));
            return 0;
        }
        int r = INSTFMT2matchTemplate(ctx, d, line, nameEnd, templ, nameWords, out, error);
        if (r == 1)
            continue;
        if (r != 0)
            return r;
        if (c == MCMDfetchRows && upper(text) == upper(loadText(24031)))
            out.setRefA(FVALREF());
        return 0;
    }
    if (INSTFMT2parseExternalCall(ctx, text, out))
        return 0;
    if (detail)
        *detail = explain(ctx, t, text, tried);
    INSTFMT2errorLine(ctx, error, text, out, errorText);
    return 0;
}

int INSTFMT2compileLines(const RECREF& ctx, const std::string& text, bool keepBadLines, seqnrecbuf& out,
                         COMPresult& result, seqnrec2* lastLine)
{
    std::vector<joinedLine> lines = joinedLines(text);
    bool savedMode = strictMode;
    strictMode = !keepBadLines;
    int answer = 0;
    for (int pass = 1; pass <= 2; ++pass) {
        out.clear();
        result = COMPresult{};
        int firstError = 0, stored = 0;
        bool failed = false;
        for (size_t n = 0; n < lines.size(); ++n) {
            if (n >= size_t(SEQmaxLines)) {
                str255 message;
                ERRgetText(COMPerrTooManyLines, nullptr, message);
                message.convertCharset(STRtagInternal);
                result.errorText = textOf(message);
                result.errorLine = int(n + 1);
                result.sourceLine = lines[n].start + 1;
                strictMode = savedMode;
                return COMPerrTooManyLines;
            }
            seqnrec2 line;
            std::string lineError;
            COMPdetail detail;
            int r = INSTFMT2parseLine(ctx, lines[n].text, line, lineError, -1, &detail);
            bool bad = r != 0 || (!lineError.empty() && !keepBadLines);
            if (!lineError.empty() && result.errorText.empty()) {
                result.errorText = lineError;
                result.errorLine = int(n + 1);
                result.sourceLine = lines[n].start + 1;
                result.detail = detail.message;
                if (detail.column > 0) {
                    auto [source, column] = lines[n].place(size_t(detail.column - 1));
                    result.sourceLine = source + 1;
                    result.sourceColumn = column;
                }
            }
            if (bad) {
                if (!firstError)
                    firstError = r ? r : 1;
                failed = true;
                if (r == ERRnoMemory) {
                    strictMode = savedMode;
                    return ERRnoMemory;
                }
                if (pass == 2)
                    break;
                continue;
            }
            if (!lineError.empty())
                failed = true;
            out.putLine(++stored, line);
            result.sourceLines.push_back(lines[n].start + 1);
            if (lastLine)
                lastLine->copyFrom(line);
        }
        result.lines = stored;
        answer = firstError ? firstError : (result.errorText.empty() ? 0 : 1);
        if (!failed)
            break;
    }
    strictMode = savedMode;
    return answer;
}

int INSTFMT2compileForClass(const CLASSREF& cls, const recdef* locals, const std::string& text, bool keepBadLines,
                            handle& code, recdef*& variables, COMPresult& result)
{
    variables = nullptr;
    methodContext method(cls, locals);
    seqnrecbuf buffer;
    int r = INSTFMT2compileLines(method.ctx(), text, keepBadLines, buffer, result);
    code.copyFrom(buffer.block);
    variables = method.variables();
    return r;
}

int INSTFMT2compileText(tqappfile* library, int tag, const std::string& text, CLASSREF& cls, COMPresult& result,
                        const CLASSREF* model, seqnrecbuf* codeBuffer, seqnrec2* lastLine, bool keepBadLines)
{
    CLASSREF::clear(cls);
    result = COMPresult{};
    if (!library || !library->isOpen())
        return LIBerrNotOpen;
    CLASSREF made;
    int error = INSTFMT::instFmtFromRef(library, model, made);
    if (error)
        return error;
    auto fail = [&](int e) {
        library->dropClass(made.number);
        return e;
    };
    if (model && model->library)
        for (int32_t k : {REFkindClassVar, REFkindInstanceVar, REFkindTaskVar}) {
            recdef* def = INSTclassVariableDef(model->library, model->number, k);
            if (def && RECDEFcolumnCount(def) > 0)
                INSTstoreClassVariableDef(library, made.number, k, *def);
            RECDEFdelete(def);
        }
    {
        INSTFMT format(library, made.number, error);
        if (error)
            return fail(error);
        format.setPosition(0, 0);
        INSTcode empty;
        if ((error = format.setLineData(empty, false)) != 0)
            return fail(error);
    }
    std::string source = internalText(text, tag);
    recdef* locals = codeBuffer ? codeBuffer->getVariables(false) : nullptr;
    handle code;
    recdef* variables = nullptr;
    int r = INSTFMT2compileForClass(made, locals, source, keepBadLines, code, variables, result);
    if (r == COMPerrTooManyLines || r == ERRnoMemory) {
        RECDEFdelete(variables);
        return fail(r);
    }
    if (lastLine && code.size() > 1) {
        seqnrecbuf b;
        b.block.copyFrom(code);
        b.indexLines();
        b.getEditLine(b.lineCount(), *lastLine);
    }
    INSTFMT format(library, made.number, error);
    if (error) {
        RECDEFdelete(variables);
        return fail(error);
    }
    format.setPosition(0, 0);
    INSTcode stored;
    stored.bytes.assign(reinterpret_cast<const char*>(code.data()), size_t(std::max<int32_t>(code.size(), 0)));
    stored.variables = variables;
    if ((error = format.setLineData(stored, variables != nullptr)) != 0)
        return fail(error);
    cls = made;
    if (r != 0 && r != 1)
        return fail(r);
    return r;
}

int INSTFMT2textToLines(const strxxx& text, const CLASSREF& cls, handle& block)
{
    str255 converted(text);
    converted.convertCharset(STRtagInternal);
    COMPresult result;
    recdef* variables = nullptr;
    int r = INSTFMT2compileForClass(cls, nullptr, textOf(converted), false, block, variables, result);
    RECDEFdelete(variables);
    return r;
}

int INSTFMT2checkMethod(const CLASSREF& cls, const recdef* variables, const handle& code, COMPresult& result,
                        bool namedEvents)
{
    result.errorText.clear();
    result.detail.clear();
    result.errorWord.clear();
    result.errorLine = 0;
    seqnrecbuf block;
    block.block.copyFrom(code);
    block.indexLines();
    methodContext method(cls, variables);
    const RECREF& ctx = method.ctx();
    auto fail = [&](int n, const std::string& message, const std::string& word) {
        result.errorText = result.detail = message;
        result.errorLine = n;
        result.errorWord = word;
        return 1;
    };
    SEQnesting nesting;
    SEQcheckNesting(nesting, true, false, 145);
    std::vector<int> opened;  // the lines of the blocks open, innermost last
    int count = block.lineCount();
    for (int n = 1; n <= count; ++n) {
        seqnrec line;
        if (!block.getLine(n, line))
            continue;
        uint16_t c = line.command();
        int depth = nesting.depth;
        if (int fault = SEQcheckNesting(nesting, false, false, c))
            return fail(n, loadText(fault), std::string());
        if (nesting.depth > depth)
            opened.push_back(n);
        else if (nesting.depth < depth && !opened.empty())
            opened.pop_back();
        std::string message, word;
        if (namesMethod(c) && !checkMethodName(cls, ctx, line, message, word))
            return fail(n, message, word);
        if (c == MCMDonEvents && !namedEvents && !checkEventNames(line, message, word))
            return fail(n, message, word);
        if (int shape = DATAfileNamesOf(c))
            if (!checkFileNames(ctx, line, shape, message, word))
                return fail(n, message, word);
    }
    if (int fault = SEQcheckNesting(nesting, false, true, 0))
        return fail(opened.empty() ? count : opened.back(), loadText(fault), std::string());
    return 0;
}
