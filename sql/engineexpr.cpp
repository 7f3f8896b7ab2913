// The built-in SQL engine: expressions as calculations, computed columns and search conditions.
//
// An expression becomes a constant or calculation text. The text is made only of what the engine
// writes itself: column names it resolved ("TABLE.COLUMN"), the four operators, parentheses,
// functions of the allow-list (texts 8790 to 8792) and constants written as calculation literals
// (numbers as numbers, texts in single quotes with each quote doubled). A function outside the
// allow-list is refused (8850), so statement text cannot call the calculation layer's other
// built-ins. Nothing is cut: a long literal stays whole.
//
// A computed column is a column of the cursor's own variable group (named "ZarvoSQLCalc__" and
// its number), which the query computes from the column's tokens for every candidate row.
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "calc/evaluator.h"
#include "calc/operators.h"
#include "calc/vartable.h"
#include "core/locale.h"
#include "core/texts.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/search.h"
#include "datafile/threadctx.h"
#include "notation/remaprefs.h"
#include "sql/engineimpl.h"
#include "sql/fetchvalues.h"
#include "sql/session.h"

using namespace SQLtree;

namespace {

// Kinds of the cursors' computed-column groups, handed out in turn.
std::atomic<int32_t> nextComputedKind{0x3ff00000};

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string lower(std::string s)
{
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Whether the text (a list of names separated by blanks) holds the name.
bool listHolds(int text, const std::string& name)
{
    str255 list;
    RESloadString(text, list);
    std::istringstream in(lower(textOf(list)));
    for (std::string word; in >> word;)
        if (word == name)
            return true;
    return false;
}

std::string asText(SQLENGrendered& r) { return r.calc ? r.text : SQLENGliteral(r.value); }

void hintType(SQLENGcursor& c, const fftdesc& type)
{
    if (c.hint && !c.hint->set) {
        c.hint->type = type;
        c.hint->set = true;
    }
    if (!c.aggregates.empty() && c.inAggregate) {
        SQLENGaggregate& a = c.aggregates.back();
        if (a.typeOpen) {
            a.type = type;
            a.typeOpen = false;
        }
    }
}

// An integer type learnt from the first leaf would round what the arithmetic makes of a
// fraction (q * 1.5, q / 2), so a number leaf with decimals, or a division, turns an integer
// hint into a floating number; a division also lets go of fixed decimal places.
void widenType(fftdesc& type, bool division)
{
    bool whole = type.type == fftInteger || type.type == fftSequence;
    bool fixed = type.type == fftNumber && type.subtype != FVALfloating;
    if (whole || (division && fixed))
        type = fftdesc{fftNumber, FVALfloating, 0};
}

void widenHint(SQLENGcursor& c, bool division)
{
    if (c.hint && c.hint->set)
        widenType(c.hint->type, division);
    if (!c.aggregates.empty() && c.inAggregate && !c.aggregates.back().typeOpen)
        widenType(c.aggregates.back().type, division);
}

// A sum, difference, product or negation of whole numbers can pass the 32 bits of an integer:
// its column holds a number of no decimal places instead (exact to 2^53), as the calculation
// widens its own result.
void widenWhole(fftdesc& type)
{
    if (type.type == fftInteger || type.type == fftSequence)
        type = fftdesc{fftNumber, 0, 0};
}

void widenWholeHint(SQLENGcursor& c)
{
    if (c.hint && c.hint->set)
        widenWhole(c.hint->type);
    if (!c.aggregates.empty() && c.inAggregate && !c.aggregates.back().typeOpen)
        widenWhole(c.aggregates.back().type);
}

// Whether a value or a column type carries decimals that an integer would lose.
bool hasFraction(fldval& v)
{
    if (v.isNull() || v.type() != fftNumber)
        return false;
    double d = v.getNum();
    return d != std::floor(d);
}

// A string literal's characters: the quotes taken off, each doubled quote made one.
std::string unquote(const std::string& literal)
{
    if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'')
        return literal;
    std::string out;
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        out += literal[i];
        if (literal[i] == '\'' && i + 2 < literal.size() && literal[i + 1] == '\'')
            ++i;
    }
    return out;
}

void setText(fldvalbuf& v, const std::string& s)
{
    v.setCharData(1, s.data(), int32_t(s.size()), 0);
    v.makeOwnCopy();
}

// How deep a translation may go into a tree before it is refused (the module's parser nests less).
constexpr int maxDepth = 3000;

struct depthGuard {
    int& depth;
    explicit depthGuard(int& d) : depth(++d) {}
    ~depthGuard() { --depth; }
    bool tooDeep() const { return depth > maxDepth; }
};

// A part that stands alone passes its translation on.
int passOn(SQLENGrendered& part, SQLENGrendered& out)
{
    out.calc = part.calc;
    out.text = part.text;
    out.value.assign(part.value);
    out.value.makeOwnCopy();
    return 0;
}

// A NULL written as a constant, or a bound value that is NULL.
bool constantNull(SQLENGrendered& r) { return !r.calc && r.value.isNull(); }

int nullResult(SQLENGrendered& out)
{
    out.calc = false;
    out.text.clear();
    out.value.setNull(fftChar, 0);
    return 0;
}

// Two parts joined by an operator, as the tree has them (no parentheses are added). Arithmetic
// with a constant NULL is NULL: the calculation has no way to write one, and an empty text in its
// place would count as 0.
int joined(SQLENGrendered& left, char op, SQLENGrendered& right, SQLENGrendered& out)
{
    if (constantNull(left) || constantNull(right))
        return nullResult(out);
    out.calc = true;
    out.text = asText(left) + op + asText(right);
    return 0;
}

int renderSum(SQLENGcursor& c, uint32_t expr, SQLENGrendered& out);

int renderFactor(SQLENGcursor& c, uint32_t factor, SQLENGrendered& out)
{
    SQLtreeReader& r = *c.tree;
    uint8_t sign = r.u8(factor, SQLtreeFactor::sign);
    uint32_t primary = r.link(factor, SQLtreeFactor::primary);
    if (!primary)
        return SQLENGerrBadValue;
    SQLENGrendered p;
    if (int e = SQLENGrenderPrimary(c, primary, p))
        return e;
    // A unary plus leaves its operand as it is.
    if (sign <= 1 || constantNull(p))
        return passOn(p, out);
    widenWholeHint(c);
    out.calc = true;
    out.text = std::string(sign == 1 ? "+" : "-") + asText(p);
    return 0;
}

int renderTerm(SQLENGcursor& c, uint32_t term, SQLENGrendered& out)
{
    depthGuard guard(c.depth);
    if (guard.tooDeep())
        return SQLENGerrBadValue;
    SQLtreeReader& r = *c.tree;
    uint32_t left = r.link(term, SQLtreeTerm::left);
    SQLENGrendered l;
    if (left)
        if (int e = renderTerm(c, left, l))
            return e;
    uint32_t factor = r.link(term, SQLtreeTerm::factor);
    if (!factor)
        return SQLENGerrBadValue;
    SQLENGrendered f;
    if (int e = renderFactor(c, factor, f))
        return e;
    if (!left)
        return passOn(f, out);
    bool division = r.u8(term, SQLtreeTerm::op) != 1;
    if (division)
        widenHint(c, true);
    else
        widenWholeHint(c);
    return joined(l, division ? '/' : '*', f, out);
}

int renderSum(SQLENGcursor& c, uint32_t expr, SQLENGrendered& out)
{
    depthGuard guard(c.depth);
    if (guard.tooDeep())
        return SQLENGerrBadValue;
    SQLtreeReader& r = *c.tree;
    uint32_t term = r.link(expr, SQLtreeExpr::term);
    if (!term) {
        if (!r.u8(expr, SQLtreeExpr::null))
            return SQLENGerrBadValue;
        out.calc = false;
        out.value.setNull(fftChar, 0);
        return 0;
    }
    uint32_t left = r.link(expr, SQLtreeExpr::left);
    SQLENGrendered l;
    if (left)
        if (int e = renderSum(c, left, l))
            return e;
    SQLENGrendered t;
    if (int e = renderTerm(c, term, t))
        return e;
    if (left)
        widenWholeHint(c);
    return left ? joined(l, r.u8(expr, SQLtreeExpr::op) == 1 ? '+' : '-', t, out) : passOn(t, out);
}

// A column leaf inside an expression.
int renderColumn(SQLENGcursor& c, const char* text, SQLENGrendered& out)
{
    if (!text)
        return SQLENGerrExprColumn;
    std::string name = text;
    if (SQLENGapplyAlias(c, name))
        return SQLENGerrExprColumn;
    FVALREF ref;
    int found = SQLENGfindColumn(c, name, ref);
    if (found == 1)
        return SQLENGerrExprColumn;
    if (found == 2)
        return SQLENGerrExprNotInTables;
    fftdesc type;
    bool nullable = true;
    SQLENGcolumnType(c, ref, type, nullable, nullptr);
    if (!c.buildingSearch) {
        bool plain = !c.grouped && !c.aggregateCount;
        if (!plain && !c.inAggregate && !(c.grouped && SQLENGisGroupColumn(c, ref)))
            return SQLENGerrNotGrouped;
        if (c.grouped && !c.inAggregate) {
            int n = 0;
            SQLENGaddGroupColumn(c, ref, n);
            out.calc = true;
            out.text = "__GRP_COL__" + std::to_string(n) + "__";
            hintType(c, type);
            return 0;
        }
    }
    out.calc = true;
    out.text = SQLENGcolumnText(c, ref);
    hintType(c, type);
    if (type.type == fftNumber)
        widenHint(c, false);
    return 0;
}

// A function of the allow-list: its name in lower case and its result type.
int renderCall(SQLENGcursor& c, uint32_t call, SQLENGrendered& out)
{
    SQLtreeReader& r = *c.tree;
    const char* name = r.text(call, SQLtreeCall::name);
    if (!name)
        return SQLENGerrBadValue;
    std::string fn = lower(name);
    bool date = listHolds(SQLENGtextDateFunctions, fn), number = listHolds(SQLENGtextNumberFunctions, fn),
         chars = listHolds(SQLENGtextCharFunctions, fn);
    if (!date && !number && !chars)
        return SQLENGerrFunction;
    std::string text = fn + "(";
    bool first = true;
    for (uint32_t arg : r.chain(r.link(call, SQLtreeCall::args))) {
        SQLENGrendered a;
        if (int e = renderSum(c, arg, a))
            return e;
        text += (first ? "" : ",") + asText(a);
        first = false;
    }
    out.calc = true;
    out.text = text + ")";
    fftdesc type{fftChar, 0, 32000};
    if (date)
        type = fftdesc{fftDate, 1, 0};
    if (number)
        type = fftdesc{fftNumber, 24, 0};
    if (chars)
        type = fftdesc{fftChar, 0, 32000};
    hintType(c, type);
    if (type.type == fftNumber)
        widenHint(c, false);
    return 0;
}

int renderAggregate(SQLENGcursor& c, uint32_t call, SQLENGrendered& out)
{
    if (c.buildingSearch || c.inAggregate)
        return SQLENGerrNestedAggregate;
    if (int e = SQLENGaddAggregate(c, call))
        return e;
    int n = int(c.aggregates.size());
    SQLtreeReader& r = *c.tree;
    std::vector<uint32_t> args = r.chain(r.link(call, SQLtreeCall::args));
    c.inAggregate = true;
    int e = 0;
    if (!args.empty())
        e = SQLENGaddColumnExpr(c, args[0], true);
    c.inAggregate = false;
    if (e)
        return e;
    if (!args.empty())
        c.aggregates.back().column = int(c.variables.size());
    out.calc = true;
    out.text = "__AGG_COL__" + std::to_string(n) + "__";
    return 0;
}

}  // namespace

int SQLENGrenderPrimary(SQLENGcursor& c, uint32_t primary, SQLENGrendered& out)
{
    SQLtreeReader& r = *c.tree;
    uint8_t kind = r.u8(primary, SQLtreePrimary::kind);
    switch (kind) {
    case SQLprimParen: {
        uint32_t inner = r.link(primary, SQLtreePrimary::inner);
        if (!inner)
            return SQLENGerrBadValue;
        SQLENGrendered in;
        if (int e = renderSum(c, inner, in))
            return e;
        if (constantNull(in))
            return passOn(in, out);
        out.calc = true;
        out.text = "(" + asText(in) + ")";
        return 0;
    }
    case SQLprimCall: {
        uint32_t call = r.link(primary, SQLtreePrimary::call);
        if (!call)
            return SQLENGerrBadValue;
        return r.text(call, SQLtreeCall::name) ? renderCall(c, call, out) : renderAggregate(c, call, out);
    }
    default: break;
    }
    uint32_t value = r.link(primary, SQLtreePrimary::value);
    if (!value)
        return SQLENGerrBadValue;
    if (kind == SQLprimBind || r.s16(value, SQLtreeValue::kind) == SQLvalBind) {
        out.calc = false;
        SQLENGbindValue(c, int(r.number(value, SQLtreeValue::number)), out.value);
        if (hasFraction(out.value))
            widenHint(c, false);
        return 0;
    }
    if (kind == SQLvalColumn)
        return renderColumn(c, r.text(value, SQLtreeValue::text), out);
    out.calc = false;
    return SQLENGrenderValue(c, value, out.value);
}

namespace {

bool isPlainLeaf(SQLtreeReader& r, uint32_t expr, uint32_t& value)
{
    if (!expr || r.link(expr, SQLtreeExpr::left))
        return false;
    uint32_t term = r.link(expr, SQLtreeExpr::term);
    if (!term || r.link(term, SQLtreeTerm::left))
        return false;
    uint32_t factor = r.link(term, SQLtreeTerm::factor);
    if (!factor || r.u8(factor, SQLtreeFactor::sign) > 1)  // a unary plus changes nothing
        return false;
    uint32_t primary = r.link(factor, SQLtreeFactor::primary);
    if (!primary || r.u8(primary, SQLtreePrimary::kind) != SQLvalColumn)
        return false;
    value = r.link(primary, SQLtreePrimary::value);
    return value != 0;
}

// Makes the cursor's group of computed columns on first use.
int computedGroup(SQLENGcursor& c)
{
    if (c.computedKind)
        return 0;
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        return SQLENGerrMemory;
    int32_t kind = 0x3ff00000 + (nextComputedKind++ - 0x3ff00000) % 0xf0000;
    VARTsetGroup(nullptr, c.ctx, kind, str80("ZarvoSQLCalc", STRtagInternal), 2, nullptr);
    vargroup* g = VARTfindGroup(nullptr, c.ctx, kind);
    if (!g) {
        RECDEFdelete(def);
        return SQLENGerrMemory;
    }
    RECDEFdelete(g->def);
    g->def = def;
    c.computedKind = kind;
    c.computedDef = def;
    return 0;
}

// A computed column of the cursor for a calculation's text, of that type.
int computedFromText(SQLENGcursor& c, const std::string& text, const fftdesc& type, FVALREF& out)
{
    std::vector<uint8_t> tokens;
    if (int e = SQLENGtokenize(c, text, tokens))
        return e;
    int n = int(c.computed.size()) + 1;
    std::string name = SQLENGcomputedPrefix + std::to_string(n);
    RECDEFsetColumnName(*c.computedDef, n, str80(name.c_str(), STRtagInternal));
    RECDEFsetColumnType(*c.computedDef, n, type);
    out = FVALREF(c.computedKind, int16_t(n));
    out.context = c.ctx;
    c.computed.push_back(DMJOINcomputed{out, tokens});
    return 0;
}

}  // namespace

int SQLENGcomputedColumn(SQLENGcursor& c, uint32_t expr, bool make, FVALREF& out, fftdesc& type)
{
    if (make)
        if (int e = computedGroup(c))
            return e;
    SQLENGtypeHint hint;
    SQLENGtypeHint* saved = c.hint;
    c.hint = &hint;
    SQLENGrendered r;
    int e = SQLENGrenderExpr(c, expr, r, false);
    c.hint = saved;
    if (e)
        return e;
    type = hint.set ? hint.type : fftdesc{fftChar, 0, 32000};
    // A value that is NULL whatever the row (NULL in arithmetic) is the calculation's own NULL,
    // which an aggregate passes over; an empty text would be a value.
    const std::string text = constantNull(r) ? std::string("#NULL") : asText(r);
    if (!make) {
        if (c.templateColumn >= 1 && c.templateColumn <= int(c.templates.size()))
            c.templates[size_t(c.templateColumn - 1)] = text;
        return 0;
    }
    if (c.inAggregate && !c.aggregates.empty() && !c.aggregates.back().typeOpen)
        type = c.aggregates.back().type;
    return computedFromText(c, text, type, out);
}

namespace {

// The title of a select item, as its text reads.
std::string titleOf(SQLENGcursor& c, uint32_t expr);

std::string titlePrimary(SQLENGcursor& c, uint32_t primary)
{
    SQLtreeReader& r = *c.tree;
    uint8_t kind = r.u8(primary, SQLtreePrimary::kind);
    if (kind == SQLprimParen)
        return "(" + titleOf(c, r.link(primary, SQLtreePrimary::inner)) + ")";
    if (kind == SQLprimCall) {
        uint32_t call = r.link(primary, SQLtreePrimary::call);
        const char* name = r.text(call, SQLtreeCall::name);
        static const char* const aggregates[] = {"AVG", "MAX", "MIN", "SUM", "COUNT"};
        uint8_t a = r.u8(call, SQLtreeCall::aggregate);
        std::string t = name ? std::string(name) : (a >= 1 && a <= 5 ? aggregates[a - 1] : "COUNT");
        t += "(";
        std::vector<uint32_t> args = r.chain(r.link(call, SQLtreeCall::args));
        if (!name && args.empty())
            return t + "*)";
        if (!name && r.u8(call, SQLtreeCall::quantifier) == SQLquantDistinct)
            t += "DISTINCT ";
        for (size_t i = 0; i < args.size(); ++i)
            t += (i ? "," : "") + titleOf(c, args[i]);
        return t + ")";
    }
    uint32_t value = r.link(primary, SQLtreePrimary::value);
    if (kind == SQLprimBind)
        return "?";
    if (kind == SQLvalNumber) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.12g", r.number(value, SQLtreeValue::number));
        return buf;
    }
    if (kind == SQLvalNull)
        return "NULL";
    const char* text = r.text(value, SQLtreeValue::text);
    std::string t = text ? text : "";
    if (kind == SQLvalColumn) {
        std::string rewritten = t;
        if (!SQLENGapplyAlias(c, rewritten))
            t = rewritten;
    }
    return t;
}

std::string titleTerm(SQLENGcursor& c, uint32_t term)
{
    SQLtreeReader& r = *c.tree;
    depthGuard guard(c.depth);
    if (guard.tooDeep())
        return "";
    std::string t;
    if (uint32_t left = r.link(term, SQLtreeTerm::left))
        t = titleTerm(c, left) + (r.u8(term, SQLtreeTerm::op) == 1 ? "*" : "/");
    uint32_t factor = r.link(term, SQLtreeTerm::factor);
    uint8_t sign = r.u8(factor, SQLtreeFactor::sign);
    return t + (sign == 1 ? "+" : sign >= 2 ? "-" : "") + titlePrimary(c, r.link(factor, SQLtreeFactor::primary));
}

std::string titleOf(SQLENGcursor& c, uint32_t expr)
{
    SQLtreeReader& r = *c.tree;
    depthGuard guard(c.depth);
    if (!expr || guard.tooDeep())
        return "";
    uint32_t term = r.link(expr, SQLtreeExpr::term);
    if (!term)
        return "NULL";
    std::string t;
    if (uint32_t left = r.link(expr, SQLtreeExpr::left))
        t = titleOf(c, left) + (r.u8(expr, SQLtreeExpr::op) == 1 ? "+" : "-");
    return t + titleTerm(c, term);
}

// The only aggregate of a template that is nothing else, or 0.
int soleAggregate(const std::string& text)
{
    if (text.rfind("__AGG_COL__", 0) != 0 || text.size() < 14 || text.compare(text.size() - 2, 2, "__") != 0)
        return 0;
    std::string digits = text.substr(11, text.size() - 13);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atoi(digits.c_str());
}

// ---- searches ----

int add(SQLENGcursor& c, int code, const FVALREF* column = nullptr, fldval* value = nullptr, bool calc = false)
{
    c.searchCodes.push_back(code);
    return DMsearchAdd(DMthreadCtx(), c.search, code, column, value, calc,
                       calc ? DMSRCHvalueTokens : DMSRCHvalueLiteral, &c.ctx);
}

// IS NULL and IS NOT NULL. The search's empty test also takes a stored 0 or '' (the empty value
// of an integer, a number or a text), which is no NULL in SQL: for those types the test is a
// computed column that asks the calculation whether the value is NULL. Other types keep the
// empty test.
int nullTest(SQLENGcursor& c, const FVALREF& column, bool negated)
{
    fftdesc type;
    bool nullable = true;
    const bool computed = SQLENGcolumnType(c, column, type, nullable, nullptr) &&
                          (type.type == fftInteger || type.type == fftNumber || type.type == fftChar);
    if (!computed)
        return add(c, negated ? DMSRCHnotEmpty : DMSRCHempty, &column);
    if (int e = computedGroup(c))
        return e;
    FVALREF isNull;
    if (int e = computedFromText(c, "isnull(" + SQLENGcolumnText(c, column) + ")", fftdesc{fftInteger, 0, 0}, isNull))
        return e;
    fldvalbuf yes;
    yes.setLong(1);
    return add(c, negated ? DMSRCHnotEqual : DMSRCHequal, &isNull, &yes);
}

// IS NULL over an expression: a computed column asks the calculation.
int expressionNullTest(SQLENGcursor& c, uint32_t expr, bool negated)
{
    if (int e = computedGroup(c))
        return e;
    SQLENGrendered r;
    if (int e = SQLENGrenderExpr(c, expr, r, false))
        return e;
    // A constant (a literal, NULL, a bound value) is NULL or not for every row.
    const std::string test = r.calc ? "isnull(" + r.text + ")" : r.value.isNull() ? "1" : "0";
    FVALREF isNull;
    if (int e = computedFromText(c, test, fftdesc{fftInteger, 0, 0}, isNull))
        return e;
    fldvalbuf yes;
    yes.setLong(1);
    return add(c, negated ? DMSRCHnotEqual : DMSRCHequal, &isNull, &yes);
}

// LIKE over an expression: a computed column of text, which the pattern then tests.
int expressionText(SQLENGcursor& c, uint32_t expr, FVALREF& out)
{
    if (int e = computedGroup(c))
        return e;
    SQLENGrendered r;
    if (int e = SQLENGrenderExpr(c, expr, r, false))
        return e;
    return computedFromText(c, constantNull(r) ? std::string("#NULL") : asText(r), fftdesc{fftChar, 0, 32000}, out);
}

// Whether a calculation's text is only a number, with its sign (digits, one point, no exponent).
bool numberText(const std::string& text, double& out)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    size_t end = i;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (!digits || i != text.size())
        return false;
    out = std::strtod(text.substr(start, end - start).c_str(), nullptr);
    return true;
}

// The right side of a comparison as a leaf value.
int rightValue(SQLENGcursor& c, uint32_t expr, fldvalbuf& value, bool& calc)
{
    // A column alone (the other side of a join) is its reference's tokens: nothing to tokenize.
    if (const char* name = SQLENGplainColumn(c, expr)) {
        std::string n = name;
        FVALREF ref;
        uint8_t tokens[512];
        int32_t length = 0;
        if (!SQLENGapplyAlias(c, n) && SQLENGfindColumn(c, n, ref) == 0 &&
            ref.writeTokens(sizeof tokens, tokens, length)) {
            calc = true;
            value.setEmpty(fftBinary, 0);
            value.concatBinary(tokens, length);
            return 0;
        }
    }
    SQLENGrendered r;
    if (int e = SQLENGrenderExpr(c, expr, r, true))
        return e;
    calc = r.calc;
    if (!r.calc) {
        value.assign(r.value);
        value.makeOwnCopy();
        return 0;
    }
    // A signed number ("-1.5") is rendered as a calculation; it is a constant all the same.
    if (double d = 0; numberText(r.text, d)) {
        calc = false;
        if (d == std::floor(d) && std::fabs(d) < 2147483647.0)
            value.setLong(int32_t(d));
        else
            value.setNum(d, 24);
        return 0;
    }
    value.setEmpty(fftBinary, 0);
    value.concatBinary(r.tokens.data(), int32_t(r.tokens.size()));
    return 0;
}

// The left side: a column of the FROM tables, or a computed column of the expression.
int leftColumn(SQLENGcursor& c, uint32_t expr, int error, FVALREF& out)
{
    uint32_t value = 0;
    if (isPlainLeaf(*c.tree, expr, value)) {
        const char* text = c.tree->text(value, SQLtreeValue::text);
        if (!text)
            return error;
        std::string name = text;
        if (SQLENGapplyAlias(c, name) || SQLENGfindColumn(c, name, out) != 0)
            return error;
        if (!c.inAggregate && c.grouped && !c.buildingSearch && !SQLENGisGroupColumn(c, out))
            return SQLENGerrNotGrouped;
        return 0;
    }
    fftdesc type;
    int e = SQLENGcomputedColumn(c, expr, true, out, type);
    return e == SQLENGerrExprColumn || e == SQLENGerrExprNotInTables ? error : e;
}

// A comparison of a whole-number column with a number that has a fraction: the search converts
// its value to the column's type, which would round it (k > 1.5 would become k > 2 and lose 2),
// so the bound is moved to the whole number that keeps the comparison's meaning; an equality
// never holds and an inequality holds for every value.
int fitToWholeColumn(int code, const FVALREF& column, fldvalbuf& v)
{
    fftdesc type;
    if (v.type() != fftNumber || v.isNull() ||
        !DMgetFieldRefName(DMcurrentTrans(), column, type, nullptr) ||
        (type.type != fftInteger && type.type != fftSequence))
        return code;
    int places = 0;
    bool ok = true;
    const double d = v.getNum(places, ok);
    if (!ok || d == std::floor(d))
        return code;
    const double whole = code == DMSRCHgreater || code == DMSRCHlessEqual ? std::floor(d) : std::ceil(d);
    switch (code) {
    case DMSRCHequal:
        v.setLong(0x7fffffff);
        return DMSRCHgreater;
    case DMSRCHnotEqual:
        v.setLong(int32_t(0x80000000u));
        return DMSRCHgreaterEqual;
    default:
        if (std::fabs(whole) >= 2147483647.0)
            return code;
        v.setLong(int32_t(whole));
        return code;
    }
}

int leaf(SQLENGcursor& c, int code, const FVALREF& column, uint32_t expr)
{
    fldvalbuf v;
    bool calc = false;
    if (int e = rightValue(c, expr, v, calc))
        return e;
    if (!calc)
        code = fitToWholeColumn(code, column, v);
    return add(c, code, &column, &v, calc);
}

int condition(SQLENGcursor& c, uint32_t orRecord);

// One bound of a BETWEEN as a comparison of its own, in parentheses (left op right, mirrored when
// right is the column).
int boundComparison(SQLENGcursor& c, uint32_t left, uint8_t op, uint32_t right)
{
    static const int codes[] = {
        30, DMSRCHless, DMSRCHgreater, DMSRCHequal, DMSRCHnotEqual, DMSRCHgreaterEqual, DMSRCHlessEqual};
    if (SQLENGmirrorComparison(c, 0, left, right))
        op = SQLENGmirroredOperator(op);
    FVALREF column;
    int e = leftColumn(c, left, SQLENGerrBetweenColumn, column);
    if (!e)
        e = add(c, DMSRCHopen);
    if (!e)
        e = leaf(c, op <= 6 ? codes[op] : 30, column, right);
    if (!e)
        e = add(c, DMSRCHclose);
    return e;
}

// A plain column named in LIKE or IS NULL.
int namedColumn(SQLENGcursor& c, const char* text, int unknown, int notIn, FVALREF& out)
{
    if (!text)
        return unknown;
    std::string name = text;
    if (SQLENGapplyAlias(c, name))
        return unknown;
    int found = SQLENGfindColumn(c, name, out);
    return found == 0 ? 0 : found == 2 ? notIn : unknown;
}

int predicate(SQLENGcursor& c, uint32_t p)
{
    SQLtreeReader& r = *c.tree;
    if (uint32_t cmp = r.link(p, SQLtreePredicate::compare)) {
        uint8_t op = r.u8(cmp, SQLtreeCompare::op);
        static const int codes[] = {30, DMSRCHless, DMSRCHgreater, DMSRCHequal, DMSRCHnotEqual, DMSRCHgreaterEqual,
                                    DMSRCHlessEqual, DMSRCHequal, DMSRCHequal};
        uint32_t left = r.link(cmp, SQLtreeCompare::left), right = r.link(cmp, SQLtreeCompare::right);
        if (SQLENGmirrorComparison(c, cmp, left, right))
            op = SQLENGmirroredOperator(op);
        int code = op <= 8 ? codes[op] : 30;
        bool outer = op == SQLcmpLeftOuter || op == SQLcmpRightOuter;
        FVALREF column;
        if (int e = leftColumn(c, left, SQLENGerrCompareColumn, column))
            return e;
        if (outer)
            if (int e = add(c, DMSRCHopen))
                return e;
        if (int e = leaf(c, code, column, right))
            return e;
        if (!outer)
            return 0;
        FVALREF optional;
        uint32_t value = 0;
        if (op == SQLcmpLeftOuter) {
            const char* text = isPlainLeaf(r, right, value) ? r.text(value, SQLtreeValue::text) : nullptr;
            std::string name = text ? text : "";
            if (!text || SQLENGapplyAlias(c, name) || SQLENGfindColumn(c, name, optional) != 0)
                return SQLENGerrOuterJoin;
        } else {
            if (!isPlainLeaf(r, left, value))
                return SQLENGerrOuterJoin;
            optional = column;
        }
        if (int e = add(c, DMSRCHor))
            return e;
        if (int e = add(c, DMSRCHnoRecord, &optional))
            return e;
        return add(c, DMSRCHclose);
    }
    if (uint32_t b = r.link(p, SQLtreePredicate::between)) {
        // "5 BETWEEN a AND b" is "a <= 5 AND b >= 5": each bound that is a column becomes a
        // condition on its table instead of the constant a computed column.
        uint32_t value = 0, low = r.link(b, SQLtreeBetween::low), high = r.link(b, SQLtreeBetween::high),
                 left = r.link(b, SQLtreeBetween::left);
        if (!isPlainLeaf(r, left, value) && (isPlainLeaf(r, low, value) || isPlainLeaf(r, high, value))) {
            int e = add(c, r.u8(b, SQLtreeBetween::negated) ? DMSRCHopenNot : DMSRCHopen);
            if (!e)
                e = boundComparison(c, low, SQLcmpLessEqual, left);
            if (!e)
                e = add(c, DMSRCHand);
            if (!e)
                e = boundComparison(c, high, SQLcmpGreaterEqual, left);
            if (!e)
                e = add(c, DMSRCHclose);
            return e;
        }
        FVALREF column;
        if (int e = leftColumn(c, r.link(b, SQLtreeBetween::left), SQLENGerrBetweenColumn, column))
            return e;
        int e = add(c, r.u8(b, SQLtreeBetween::negated) ? DMSRCHopenNot : DMSRCHopen);
        if (!e)
            e = add(c, DMSRCHopen);
        if (!e)
            e = leaf(c, DMSRCHgreaterEqual, column, r.link(b, SQLtreeBetween::low));
        if (!e)
            e = add(c, DMSRCHclose);
        if (!e)
            e = add(c, DMSRCHand);
        if (!e)
            e = add(c, DMSRCHopen);
        if (!e)
            e = leaf(c, DMSRCHlessEqual, column, r.link(b, SQLtreeBetween::high));
        if (!e)
            e = add(c, DMSRCHclose);
        if (!e)
            e = add(c, DMSRCHclose);
        return e;
    }
    if (uint32_t in = r.link(p, SQLtreePredicate::in)) {
        FVALREF column;
        if (int e = leftColumn(c, r.link(in, SQLtreeIn::left), SQLENGerrInColumn, column))
            return e;
        if (int e = add(c, r.u8(in, SQLtreeIn::negated) ? DMSRCHopenNot : DMSRCHopen))
            return e;
        bool first = true;
        for (uint32_t value : r.chain(r.link(in, SQLtreeIn::values))) {
            if (!first)
                if (int e = add(c, DMSRCHor))
                    return e;
            first = false;
            fldvalbuf v;
            if (int e = SQLENGrenderValue(c, value, v))
                return e;
            int e = add(c, DMSRCHopen);
            if (!e)
                e = add(c, fitToWholeColumn(DMSRCHequal, column, v), &column, &v);
            if (!e)
                e = add(c, DMSRCHclose);
            if (e)
                return e;
        }
        return add(c, DMSRCHclose);
    }
    if (uint32_t like = r.link(p, SQLtreePredicate::like)) {
        FVALREF column;
        if (uint32_t expr = r.linkAdded(like, SQLtreeLike::expr)) {
            if (int e = expressionText(c, expr, column))
                return e;
        } else if (int e = namedColumn(c, r.text(like, SQLtreeLike::column), SQLENGerrLikeColumn,
                                       SQLENGerrLikeNotInTables, column)) {
            return e;
        }
        uint32_t pattern = r.link(like, SQLtreeLike::pattern);
        if (!pattern)
            return SQLENGerrBadValue;
        fldvalbuf v;
        if (int e = SQLENGrenderValue(c, pattern, v))
            return e;
        return add(c, r.u8(like, SQLtreeLike::negated) ? DMSRCHnotLike : DMSRCHlike, &column, &v);
    }
    if (uint32_t n = r.link(p, SQLtreePredicate::null)) {
        if (uint32_t expr = r.linkAdded(n, SQLtreeNullTest::expr))
            return expressionNullTest(c, expr, r.u8(n, SQLtreeNullTest::negated) != 0);
        FVALREF column;
        if (int e = namedColumn(c, r.text(n, SQLtreeNullTest::column), SQLENGerrNullColumn, SQLENGerrNullNotInTables,
                                column))
            return e;
        return nullTest(c, column, r.u8(n, SQLtreeNullTest::negated) != 0);
    }
    if (uint32_t conn = r.link(p, SQLtreePredicate::conn)) {
        const char* file = r.text(conn, SQLtreeConnTest::file);
        FVALREF table;
        if (!file || !SQLENGresolveTable(c, file, table))
            return SQLENGerrTable;
        bool direction = r.u8(conn, SQLtreeConnTest::direction) != 0,
             negated = r.u8(conn, SQLtreeConnTest::negated) != 0;
        int code = direction ? (negated ? 3 : 1) : (negated ? 4 : 2);
        return add(c, code, &table);
    }
    return SQLENGerrBadPredicate;
}

int primaryCondition(SQLENGcursor& c, uint32_t cp)
{
    depthGuard guard(c.depth);
    if (guard.tooDeep())
        return SQLENGerrBadPredicate;
    SQLtreeReader& r = *c.tree;
    if (r.u8(cp, SQLtreeCondPrimary::kind)) {
        uint32_t p = r.link(cp, SQLtreeCondPrimary::predicate);
        return p ? predicate(c, p) : SQLENGerrBadPredicate;
    }
    uint32_t inner = r.link(cp, SQLtreeCondPrimary::inner);
    if (!inner)
        return SQLENGerrBadPredicate;
    int e = add(c, DMSRCHopen);
    if (!e)
        e = condition(c, inner);
    if (!e)
        e = add(c, DMSRCHclose);
    return e;
}

int negation(SQLENGcursor& c, uint32_t n)
{
    SQLtreeReader& r = *c.tree;
    uint32_t cp = r.link(n, SQLtreeNot::primary);
    if (!cp)
        return SQLENGerrBadPredicate;
    if (!r.u8(n, SQLtreeNot::flag))
        return primaryCondition(c, cp);
    int e = add(c, DMSRCHopenNot);
    if (!e)
        e = primaryCondition(c, cp);
    if (!e)
        e = add(c, DMSRCHclose);
    return e;
}

int conjunction(SQLENGcursor& c, uint32_t a, int depth)
{
    SQLtreeReader& r = *c.tree;
    if (depth > 10000 || r.failed)
        return SQLENGerrRefused;
    uint32_t n = r.link(a, SQLtreeAnd::negation);
    if (!n)
        return SQLENGerrBadPredicate;
    if (int e = negation(c, n))
        return e;
    if (!r.u8(a, SQLtreeAnd::more))
        return 0;
    uint32_t next = r.link(a, SQLtreeAnd::next);
    if (!next)
        return SQLENGerrBadPredicate;
    if (int e = add(c, DMSRCHand))
        return e;
    return conjunction(c, next, depth + 1);
}

int disjunction(SQLENGcursor& c, uint32_t o, int depth)
{
    SQLtreeReader& r = *c.tree;
    if (depth > 10000 || r.failed)
        return SQLENGerrRefused;
    uint32_t a = r.link(o, SQLtreeOr::conjunction);
    if (!a)
        return SQLENGerrBadPredicate;
    if (int e = conjunction(c, a, 0))
        return e;
    if (!r.u8(o, SQLtreeOr::more))
        return 0;
    uint32_t next = r.link(o, SQLtreeOr::next);
    if (!next)
        return SQLENGerrBadPredicate;
    if (int e = add(c, DMSRCHor))
        return e;
    return disjunction(c, next, depth + 1);
}

int condition(SQLENGcursor& c, uint32_t o) { return disjunction(c, o, 0); }

}  // namespace

std::string SQLENGliteral(fldval& v)
{
    if (v.isNull())
        return "''";
    int32_t type = v.type();
    if (type == fftNumber || type == fftInteger || type == fftSequence || type == fftBool) {
        double d = v.getNum();
        char buf[64];
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            std::snprintf(buf, sizeof buf, "%.0f", d);
        else
            std::snprintf(buf, sizeof buf, "%.17g", d);
        std::string s = buf;
        if (LOCchars.decimal != '.')
            for (char& ch : s)
                if (ch == '.')
                    ch = char(LOCchars.decimal);
        if (!s.empty() && s[0] == '-')
            s = "(" + s + ")";
        return s;
    }
    fldvalbuf copy;
    copy.assign(v);
    copy.makeOwnCopy();
    if (copy.type() != fftChar)
        copy.convToChar(0, false);
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int encoding = 0;
    copy.getCharPtr(data, n, encoding);
    std::string out = "'";
    for (int32_t i = 0; i < n; ++i) {
        out += char(data[i]);
        if (data[i] == '\'')
            out += '\'';
    }
    return out + "'";
}

namespace {

// The columns of a table that stands twice are named in calculation text by the group of their
// standing's columns: each such reference becomes one of the standing itself (of the same length,
// the kinds lying side by side).
int twinReferences(SQLENGcursor& c, std::vector<uint8_t>& tokens)
{
    std::string map;
    if (!TOKbuildTokenMap(c.ctx, 1, tokens.data(), int32_t(tokens.size()), map))
        return SQLENGerrRefused;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (uint8_t(map[i]) != TMAPreference)
            continue;
        FVALREF ref;
        int32_t end = int32_t(tokens.size());
        if (!ref.readTokens(c.ctx, tokens.data(), int32_t(i), end) || ref.item)
            continue;
        for (size_t t = 0; t < c.twinNameKinds.size(); ++t) {
            if (ref.kind != c.twinNameKinds[t])
                continue;
            FVALREF standing(c.twinKinds[t], ref.number);
            uint8_t bytes[CLIPmaxReference];
            int32_t length = 0;
            if (!standing.writeTokens(sizeof bytes, bytes, length) || length != end - int32_t(i))
                return SQLENGerrRefused;
            std::copy(bytes, bytes + length, tokens.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    return 0;
}

}  // namespace

int SQLENGtokenize(SQLENGcursor& c, const std::string& text, std::vector<uint8_t>& tokens)
{
    handle out;
    int32_t es = 0, ee = 0;
    int e = DMtokenize(c.ctx, 1, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), 0, out, es, ee);
    if (e)
        return e;
    tokens.assign(out.data(), out.data() + out.length());
    return c.twinKinds.empty() ? 0 : twinReferences(c, tokens);
}

int SQLENGevaluate(SQLENGcursor& c, const std::vector<uint8_t>& tokens, fldval& out)
{
    return DMevalCalc(c.ctx, 1, tokens.data(), int32_t(tokens.size()), CALCasProduced, 0, out);
}

bool SQLENGcolumnPlusConstant(SQLENGcursor& c, uint32_t expr, SQLENGcolumnSum& out)
{
    SQLtreeReader& r = *c.tree;
    uint32_t left = expr ? r.link(expr, SQLtreeExpr::left) : 0, term = expr ? r.link(expr, SQLtreeExpr::term) : 0;
    const char* name = left && term && !r.link(term, SQLtreeTerm::left) ? SQLENGplainColumn(c, left) : nullptr;
    uint32_t factor = name ? r.link(term, SQLtreeTerm::factor) : 0;
    if (!factor || r.link(left, SQLtreeExpr::left))
        return false;
    std::string text = name;
    fftdesc type;
    bool nullable = true;
    if (SQLENGapplyAlias(c, text) || SQLENGfindColumn(c, text, out.column) != 0 ||
        !SQLENGcolumnType(c, out.column, type, nullable, nullptr) || (type.type != fftInteger && type.type != fftNumber))
        return false;
    // The constant alone, a number: its literal as the calculation reads it.
    SQLENGrendered k;
    if (renderFactor(c, factor, k) || k.calc || k.value.isNull() ||
        (k.value.type() != fftInteger && k.value.type() != fftNumber))
        return false;
    std::vector<uint8_t> tokens;
    out.constant.setUndefined();
    if (SQLENGtokenize(c, SQLENGliteral(k.value), tokens) || SQLENGevaluate(c, tokens, out.constant))
        return false;
    out.constant.makeOwnCopy();
    out.op = r.u8(expr, SQLtreeExpr::op) == 1 ? TOKadd : TOKsub;
    return true;
}

int SQLENGcolumnSumValue(SQLENGcursor& c, SQLENGcolumnSum& sum, fldvalbuf& out)
{
    calcentry l;
    SQLENGreadColumn(DMcurrentTrans(), sum.column, l, &sum.binding);
    // The operator as applyOperator applies it; its inline path only reads the constant, which is
    // then taken as it is (the whole operator gets a copy of its own).
    int e = 0;
    if (!calcform::fastBinary(c.ctx, sum.op, l, sum.constant, e)) {
        calcentry r;
        r.assign(sum.constant);
        e = calcform::binary(c.ctx, sum.op, l, r);
    }
    if (e)
        return e;
    out.assign(l);
    return 0;
}

int SQLENGrenderExpr(SQLENGcursor& c, uint32_t expr, SQLENGrendered& out, bool tokenize)
{
    if (!expr)
        return SQLENGerrBadValue;
    if (int e = renderSum(c, expr, out))
        return e;
    if (c.tree->failed)
        return SQLENGerrRefused;
    if (tokenize && out.calc) {
        if (int e = SQLENGtokenize(c, out.text, out.tokens))
            return e;
        out.tokenized = true;
    }
    return 0;
}

int SQLENGrenderValue(SQLENGcursor& c, uint32_t value, fldvalbuf& out)
{
    SQLtreeReader& r = *c.tree;
    uint16_t kind = uint16_t(r.s16(value, SQLtreeValue::kind));
    const char* text = r.text(value, SQLtreeValue::text);
    if (kind == SQLvalDecide)
        kind = text ? SQLvalString : SQLvalNumber;
    switch (kind) {
    case SQLvalNumber: {
        double d = r.number(value, SQLtreeValue::number);
        if (d == std::floor(d) && std::fabs(d) < 2147483647.0)
            out.setLong(int32_t(d));
        else
            out.setNum(d, 24);
        if (c.hint)
            hintType(c, fftdesc{fftNumber, 24, 0});
        if (hasFraction(out))
            widenHint(c, false);
        return 0;
    }
    case SQLvalString:
        setText(out, unquote(text ? text : ""));
        if (c.hint)
            hintType(c, fftdesc{fftChar, 0, 32000});
        return 0;
    case SQLvalNull: out.setNull(fftChar, 0); return 0;
    case SQLvalBind: SQLENGbindValue(c, int(r.number(value, SQLtreeValue::number)), out); return 0;
    default: return SQLENGerrBadValue;
    }
}

void SQLENGbindValue(SQLENGcursor& c, int number, fldvalbuf& out)
{
    int index = number;
    if (index <= 0) {  // a slot without its place: the next one in the cursor's order
        if (c.nextBind < 1 && c.parameters)
            c.nextBind = c.parameters->columnCount;
        index = c.nextBind;
        c.nextBind += c.bindUp ? 1 : -1;
    }
    if (c.countingBinds)
        ++c.whereBinds;
    DAMrowSet* set = c.parameters;
    if (!set || index < 1 || index > set->columnCount || !set->columns) {
        out.setNull(fftChar, 0);
        return;
    }
    DAMcolumn& column = set->columns[index - 1];
    for (const SQLENGboundValue& b : c.boundValues)
        if (b.bindNumber == column.bindNumber && b.value) {
            out.assign(*b.value);
            out.makeOwnCopy();
            return;
        }
    SQLsession* session = SQLglobals().SQLcurrentSession;
    if (!session || SQLconvertColumn(column, out, nullptr, c.ctx, 0, *session, 0, false, index - 1, true) != 0) {
        out.setNull(fftChar, 0);
        return;
    }
    out.makeOwnCopy();
}

int SQLENGaddColumnExpr(SQLENGcursor& c, uint32_t expr, bool plain)
{
    SQLtreeReader& r = *c.tree;
    bool fetched = plain || c.inAggregate;
    bool describing = !c.inAggregate;
    SQLENGcolumnDesc d;
    if (describing)
        d.name = titleOf(c, expr).substr(0, 255);
    uint32_t value = 0;
    if ((!c.grouped || c.inAggregate) && isPlainLeaf(r, expr, value)) {
        if (!fetched)
            return SQLENGerrNotGrouped;
        const char* text = r.text(value, SQLtreeValue::text);
        if (!text)
            return SQLENGerrColumn;
        std::string name = text;
        if (SQLENGapplyAlias(c, name))
            return SQLENGerrColumn;
        FVALREF ref;
        int found = SQLENGfindColumn(c, name, ref);
        if (found)
            return found == 2 ? SQLENGerrNotInTables : SQLENGerrColumn;
        fftdesc type;
        bool nullable = true;
        SQLENGcolumnType(c, ref, type, nullable, nullptr);
        hintType(c, type);
        SQLENGaddVariable(c, ref);
        if (describing) {
            d.type = type;
            d.nullable = nullable;
            d.filled = true;
            c.descriptions.push_back(d);
        }
        return 0;
    }
    FVALREF ref;
    fftdesc type;
    if (int e = SQLENGcomputedColumn(c, expr, fetched, ref, type))
        return e;
    if (fetched)
        SQLENGaddVariable(c, ref);
    if (describing) {
        d.type = type;
        if (!fetched && c.templateColumn >= 1 && c.templateColumn <= int(c.templates.size()))
            if (int n = soleAggregate(c.templates[size_t(c.templateColumn - 1)])) {
                const SQLENGaggregate& a = c.aggregates[size_t(n - 1)];
                d.type = a.kind == SQLaggCount ? fftdesc{fftInteger, 0, 8} : a.type;
            }
        d.filled = true;
        c.descriptions.push_back(d);
    }
    return 0;
}

int SQLENGbuildSearch(SQLENGcursor& c, uint32_t where, uint32_t having)
{
    if (c.parameters) {
        c.whereBinds = 0;
        c.countingBinds = true;
        if (c.nextBind < 1 || c.bindUp) {
            c.nextBind = c.parameters->columnCount;
            c.bindUp = false;
        }
    }
    c.searchCodes.clear();
    int e = add(c, DMSRCHstart);
    c.buildingSearch = true;
    if (!e && where)
        e = condition(c, where);
    if (!e && where && having)
        e = add(c, DMSRCHand);
    if (!e && having)
        e = condition(c, having);
    c.buildingSearch = false;
    if (!e)
        e = add(c, DMSRCHend);
    c.countingBinds = false;
    return e;
}

const char* SQLENGplainColumn(SQLENGcursor& c, uint32_t expr)
{
    uint32_t value = 0;
    return isPlainLeaf(*c.tree, expr, value) ? c.tree->text(value, SQLtreeValue::text) : nullptr;
}

void SQLENGremoveComputed(SQLENGcursor& c)
{
    if (!c.computedKind)
        return;
    VARTremoveGroup(nullptr, c.ctx, c.computedKind);
    c.computedKind = 0;
    c.computedDef = nullptr;
    c.computed.clear();
}
