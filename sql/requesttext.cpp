// Request text. See requesttext.h.
#include "sql/requesttext.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "calc/evaluator.h"
#include "calc/functions.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string textOf(const strxxx& s)
{
    str255 copy(s);
    copy.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

int append(SQLsession& s, const std::string& text)
{
    int error = 0;
    s.appendText(text.data(), int32_t(text.size()), error, STRtagInternal);
    return error;
}

std::string encoded(int number)
{
    char p[SQLencodedPlaceholderSize];
    SQLencodePlaceholder(number, p);
    return std::string(p, sizeof p);
}

int fail(int error) { return SQLmapStatus(SQLglobals().SQLactiveConnection, -error); }

// The text of a square-bracket calculation (the brackets included); false when it cannot be
// evaluated.
bool evaluateBracket(const RECREF& ctx, const std::string& bracketed, std::string& out)
{
    handle h;
    tokbuf tokens{&h, 0};
    int32_t end = int32_t(bracketed.size()), es = 0, ee = 0;
    if (TOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(bracketed.data()), 0, end, nullptr, es, ee, tokens))
        return false;
    fldvalbuf value;
    CALCparam param{&ctx, 0, tokens.data(), tokens.length()};
    if (CALCevaluate(DMcurrentTrans(), param, CALCasProduced, 0, value))
        return false;
    CALCvalueText(value, out);
    // A calculation that failed gives its own text back.
    return out.compare(0, bracketed.size(), bracketed) != 0;
}

// ---- list directives

struct directiveName {
    FVALREF ref;
    int modifier = 0;  // 1 /N, 2 /NN, 3 /Q
};

int directiveKind(const std::string& text, size_t at, size_t& length)
{
    std::string head = upper(text.substr(at, 15));
    for (int k = 0; k < 5; ++k) {
        str80 d;
        RESloadString(SQLtextDirectives + k, d);
        std::string word = upper(textOf(d));
        if (!word.empty() && head.compare(0, word.size(), word) == 0) {
            length = word.size();
            return k;
        }
    }
    return -1;
}

bool hasQuestionMark(const FVALREF& ref)
{
    str255 name;
    DMcreate()->refName(ref, true, false, name);
    return std::memchr(name.chars(), '?', size_t(name.length())) != nullptr;
}

// The columns of a file class, in order.
void fileColumns(const RECREF& ctx, int32_t kind, int from, int to, int modifier, std::vector<directiveName>& out)
{
    recdef* def = nullptr;
    bool owned = false, ignore = true;
    if (!DMcreate()->findRefTarget(ctx, kind, def, owned, ignore) || !def)
        return;
    int count = RECDEFcolumnCount(def);
    for (int c = from < 1 ? 1 : from; c <= count && (to <= 0 || c <= to); ++c) {
        directiveName n;
        n.ref = FVALREF(kind, int16_t(c));
        n.ref.context = ctx;
        n.modifier = modifier;
        out.push_back(n);
    }
    if (owned)
        RECDEFdelete(def);
}

// One name of a directive's list, with its modifier, into references.
int expandName(const RECREF& ctx, int kind, std::string item, std::vector<directiveName>& out)
{
    int modifier = 0;
    size_t slash = item.find('/');
    if (slash != std::string::npos) {
        std::string m = upper(trim(item.substr(slash + 1)));
        if (m == "Q")
            modifier = 3;
        else if (m == "NN")
            modifier = 2;
        else if (m == "N")
            modifier = 1;
        else
            return SQLerrModifier;
        if ((kind == SQLdirectiveCreate) == (modifier == 3))
            return SQLerrModifierKind;
        item = item.substr(0, slash);
    }
    std::string name = trim(item);
    if (name.empty())
        return modifier ? SQLerrModifierName : 0;
    FVALREF ref;
    if (name[0] == '^') {
        fldval holder;
        qlist* list = nullptr;
        if (DMcreate()->resolveName(ctx, str255(name.c_str() + 1, STRtagInternal), ref, true, false))
            list = CALCreadList(DMcurrentTrans(), ref, holder);
        if (!list)
            return SQLerrNotAList;
        for (int32_t r = 1; r <= list->rowCount(); ++r) {
            fldval v;
            list->getColVal(r, 1, fftChar, 0, v);
            const unsigned char* d = nullptr;
            int32_t n = 0;
            int e = 0;
            v.getCharPtr(d, n, e);
            directiveName entry;
            entry.modifier = modifier;
            str255 rowName(int(n > 255 ? 255 : n), reinterpret_cast<const char*>(d), STRtagInternal);
            if (!DMcreate()->resolveName(ctx, rowName, entry.ref, false, false))
                return SQLerrListRowName;
            out.push_back(entry);
        }
        return 0;
    }
    if (DMcreate()->resolveName(ctx, str255(name.c_str(), STRtagInternal), ref, false, false)) {
        out.push_back({ref, modifier});
        return 0;
    }
    int32_t fileKind = 0;
    if (DMcreate()->findFileClassByName(ctx, str255(name.c_str(), STRtagInternal), fileKind)) {
        size_t before = out.size();
        fileColumns(ctx, fileKind, 1, 0, modifier, out);
        // Columns whose names hold "?" are no columns of the server's table.
        for (size_t i = out.size(); i > before; --i)
            if (hasQuestionMark(out[i - 1].ref))
                out.erase(out.begin() + long(i - 1));
        return 0;
    }
    size_t range = name.find("..");
    if (range != std::string::npos) {
        FVALREF a, b;
        if (!DMcreate()->resolveName(ctx, str255(trim(name.substr(0, range)).c_str(), STRtagInternal), a, false,
                                     false) ||
            !DMcreate()->resolveName(ctx, str255(trim(name.substr(range + 2)).c_str(), STRtagInternal), b, false,
                                     false))
            return SQLerrRangeName;
        if (a.getKind() != b.getKind())
            return SQLerrRangeFiles;
        fileColumns(a.context, a.getKind(), a.getNumber(), b.getNumber(), modifier, out);
        return 0;
    }
    return SQLerrUnknownName;
}


// One character of a WHERE directive's operator at p: 0 taken (or a blank passed over), 1 the
// operator has ended, 2 a repeated or third operator character.
int SQLparseOperatorChar(const std::string& t, size_t& p, std::string& chars)
{
    if (p >= t.size())
        return 1;
    char c = t[p];
    if (c == ' ') {
        ++p;
        return 0;
    }
    if (c == 0 || std::strchr("=<>!", c) == nullptr)
        return 1;
    if (chars.find(c) != std::string::npos || chars.size() == 2)
        return 2;
    chars += c;
    ++p;
    return 0;
}

// The names of a directive's list, separated by the list separator, into references.
int SQLexpandNameList(const RECREF& ctx, int kind, const std::string& names, std::vector<directiveName>& refs)
{
    char separator = char(LOCchars.parameter ? LOCchars.parameter : ',');
    size_t from = 0;
    while (from <= names.size()) {
        size_t to = names.find(separator, from);
        if (to == std::string::npos)
            to = names.size();
        if (int error = expandName(ctx, kind, names.substr(from, to - from), refs))
            return error;
        from = to + 1;
    }
    return 0;
}

int SQLappendColumnList(SQLsession& s, int kind, const std::vector<directiveName>& refs, const std::string& op,
                        const std::string& conjunction);

// The directive of kind at t[i] (its word wordLength long): its list expanded into the statement;
// i moves past it. 0 or the error.
int SQLexpandDirective(SQLsession& s, const RECREF& ctx, const std::string& t, size_t& i, int kind, size_t wordLength)
{
    size_t p = i + wordLength;
    std::string op = " = ", conjunction = " AND ";
    if (kind == SQLdirectiveWhere) {
        std::string chars;
        for (;;) {
            int step = SQLparseOperatorChar(t, p, chars);
            if (step == 2)
                return fail(SQLerrDirectiveOperator);
            if (step == 1)
                break;
        }
        if (!chars.empty())
            op = " " + chars + " ";
        std::string rest = upper(t.substr(p, 4));
        if (rest.compare(0, 4, "AND ") == 0) {
            conjunction = " AND ";
            p += 4;
        } else if (rest.compare(0, 3, "OR ") == 0) {
            conjunction = " OR ";
            p += 3;
        }
    }
    size_t close = t.find('>', p);
    std::string names;
    if (close == std::string::npos) {
        if (kind == SQLdirectiveWhere)
            return fail(SQLerrDirectiveOperator);
        names = t.substr(p);
        i = t.size();
    } else {
        names = t.substr(p, close - p);
        i = close + 1;
    }
    std::vector<directiveName> refs;
    if (int error = SQLexpandNameList(ctx, kind, names, refs))
        return fail(error);
    return SQLappendColumnList(s, kind, refs, op, conjunction);
}

// The SQL text of one directive over its resolved names, appended to the statement: names for
// kind 0, the column and value parts of INSERT, the SET part of UPDATE, column definitions for
// CREATE, a search condition for WHERE; one bind reference per value. Names with "?" are left out.
int SQLappendColumnList(SQLsession& s, int kind, const std::vector<directiveName>& refs, const std::string& op,
                        const std::string& conjunction)
{
    std::string out;
    std::string second;  // INSERT: the values
    bool first = true;
    for (const directiveName& d : refs) {
        if (hasQuestionMark(d.ref))
            continue;
        str255 n;
        DMcreate()->refName(d.ref, d.modifier == 3, false, n);
        std::string name = textOf(n);
        switch (kind) {
        case SQLdirectiveNames: out += (first ? " " : ", ") + name; break;
        case SQLdirectiveInsert:
            out += (first ? " (" : ", ") + name;
            second += (first ? " (" : ", ") + encoded(s.addReference(d.ref));
            break;
        case SQLdirectiveUpdate:
            out += (first ? " SET " : ", ") + name + "=" + encoded(s.addReference(d.ref));
            break;
        case SQLdirectiveCreate: {
            std::string type;
            if (int error = SQLcolumnTypeText(s, d.ref, type))
                return error;
            out += (first ? " " : ", ") + name + " " + type;
            if (d.modifier == 1 || d.modifier == 2) {
                str15 nullText;
                d.modifier == 1 ? SQLgetText1(s, nullText) : SQLgetText2(s, nullText);
                out += " " + textOf(nullText);
            }
            break;
        }
        default: out += (first ? " " : conjunction) + name + op + encoded(s.addReference(d.ref)); break;
        }
        first = false;
    }
    if (kind == SQLdirectiveInsert && !first)
        out += ") VALUES" + second + ")";
    return append(s, out);
}

}  // namespace

int SQLappendValueText(SQLsession& s, const uint8_t* text, int32_t length)
{
    std::string value(reinterpret_cast<const char*>(text), size_t(length > 0 ? length : 0));
    // The statement goes to the module as a NUL-terminated text: a NUL would cut it short.
    if (value.find('\0') != std::string::npos)
        return fail(SQLerrBadCalculation);
    return append(s, value);
}

bool SQLisBindName(const std::string& name)
{
    if (name.empty())
        return false;
    // A step in square brackets (a row number of a list, say) may hold a calculation of its own.
    int depth = 0;
    for (char ch : name) {
        const auto c = uint8_t(ch);
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (depth == 0 && !(std::isalnum(c) || c == '_' || c == '$' || c == '.' || c == '#' || c >= 128))
            return false;
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

namespace {

// The bind variable "@[name]" at t[i]: an encoded placeholder of a new bind reference of the
// session goes to pending (one already encoded stays as it is); i moves past it. 0, 5072 without
// the "]", or 8721 for a name that is nothing.
int SQLexpandBindReferences(SQLsession& s, const RECREF& ctx, const std::string& t, size_t& i, std::string& pending)
{
    if (i + 6 <= t.size() && uint8_t(t[i + 2]) == 0xFF && t[i + 5] == ']') {  // encoded already
        pending.append(t, i, 6);
        i += 6;
        return 0;
    }
    size_t close = t.find(']', i + 2);
    if (close == std::string::npos)
        return SQLerrBindName;
    std::string name = t.substr(i + 2, close - i - 2);
    FVALREF ref;
    bool found = false;
    if (!name.empty() && uint8_t(name[0]) >= 126) {  // a reference in token form
        int32_t end = int32_t(name.size());
        found = ref.readTokens(ctx, reinterpret_cast<const uint8_t*>(name.data()), 0, end);
    } else if (!SQLisBindName(name)) {
        // A calculation is no name: the resolver would stop the method with a parser's error.
        return SQLerrBadCalculation;
    } else {
        str255 text(int(name.size() > 255 ? 255 : name.size()), name.data(), STRtagInternal);
        found = DMcreate()->resolveNameOrPath(ctx, text, ref, false);
    }
    if (!found)
        return SQLerrBadCalculation;
    pending += encoded(s.addReference(ref));
    i = close + 1;
    return 0;
}

}  // namespace

int SQLaddRequestText(SQLsession& s, const RECREF& ctx, const std::string& t)
{
    if (s.statementText.getDataSize() > 0)
        if (int error = append(s, "\r"))
            return error;
    std::string pending;
    auto flush = [&]() {
        int error = pending.empty() ? 0 : append(s, pending);
        pending.clear();
        return error;
    };
    size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (c == '@' && i + 1 < t.size() && t[i + 1] == '[') {
            if (int error = SQLexpandBindReferences(s, ctx, t, i, pending)) {
                flush();
                return fail(error);
            }
        } else if (c == '[') {
            if (i + 1 < t.size() && t[i + 1] == '[') {  // both brackets stay
                pending += "[[";
                i += 2;
                continue;
            }
            size_t close = t.find(']', i + 1);
            // What comes before goes first: a text function the calculation calls may write into
            // the statement itself.
            if (int error = flush())
                return error;
            std::string value;
            int references = s.referenceCount();
            int32_t length = s.statementText.getDataSize();
            if (close == std::string::npos || !evaluateBracket(ctx, t.substr(i, close - i + 1), value))
                return fail(SQLerrBadCalculation);
            // A text function that wrote into the statement itself leaves nothing to add.
            if (value.empty() && (s.referenceCount() != references || s.statementText.getDataSize() != length)) {
                i = close + 1;
                continue;
            }
            if (int error = SQLappendValueText(s, reinterpret_cast<const uint8_t*>(value.data()),
                                               int32_t(value.size())))
                return error;
            i = close + 1;
        } else if (c == '<') {
            size_t wordLength = 0;
            int kind = directiveKind(t, i, wordLength);
            if (kind < 0) {
                pending += c;
                ++i;
                continue;
            }
            if (int error = flush())
                return error;
            if (int error = SQLexpandDirective(s, ctx, t, i, kind, wordLength))
                return error;
        } else {
            pending += c;
            ++i;
        }
    }
    return flush();
}

int SQLcolumnTypeText(SQLsession& s, const FVALREF& ref, std::string& out)
{
    DMtypedesc type;
    DMcreate()->getRefType(ref, type, nullptr, false);
    DAMtypeRecord record{int16_t(type.type), type.subtype, type.length};
    char buffer[256] = {};
    DAMtypeNameRecord ask{&record, buffer};
    int16_t status = SQLsendDamMessage(s.connection, eDAMmsgGetTypeName, &ask);
    if (status)
        return SQLmapStatus(s.connection, status);
    out.assign(buffer, strnlen(buffer, 80));
    return 0;
}
