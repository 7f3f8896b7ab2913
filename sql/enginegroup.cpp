// The built-in SQL engine: aggregates and grouping.
//
// A query with aggregates or GROUP BY reads all its rows when it opens, sorted by the GROUP BY
// columns, accumulates each aggregate per group and makes one result line per group. Each result
// column has a template: the calculation text of its select item with "__AGG_COL__n__" for
// aggregate n and "__GRP_COL__n__" for the grouped column in variable n. A template that is one
// placeholder takes the value itself (its type kept); any other has its placeholders replaced by
// the values written as calculation literals (texts quoted, each quote doubled), so a stored value
// that holds quotes or calculation text stays a value, and is then evaluated.
//
// Groups change when any GROUP BY column changes, whether it is selected or not; a grouped query
// over no rows gives no line, one with aggregates only gives one line (COUNT 0, the others NULL).
// Where the GROUP BY columns are all integers, the rows are not sorted: each row's key image finds
// its group as the rows stream (found again by the columns' values for the rows after the first of
// those values), and the groups give their lines in the images' order, the order the sort would
// have given.
//
// The first aggregate with DISTINCT sorts the rows by its column too, so that equal values meet;
// any other keeps the values it met in each group.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <memory>
#include <vector>

#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "rows/crb.h"
#include "sql/engineimpl.h"

using namespace SQLtree;

namespace {

// Searches an expression for aggregates: the count, and whether one is nested.
int countIn(SQLENGcursor& c, uint32_t expr, bool insideAggregate, int depth);

int countPrimary(SQLENGcursor& c, uint32_t primary, bool insideAggregate, int depth)
{
    SQLtreeReader& r = *c.tree;
    uint8_t kind = r.u8(primary, SQLtreePrimary::kind);
    if (kind == SQLprimParen)
        return countIn(c, r.link(primary, SQLtreePrimary::inner), insideAggregate, depth + 1);
    if (kind != SQLprimCall)
        return 0;
    uint32_t call = r.link(primary, SQLtreePrimary::call);
    std::vector<uint32_t> args = r.chain(r.link(call, SQLtreeCall::args));
    bool aggregate = call && !r.text(call, SQLtreeCall::name);
    if (aggregate) {
        if (insideAggregate)
            return SQLENGerrNestedAggregate;
        if (args.size() > 1)
            return SQLENGerrAggregateArgs;
        ++c.aggregateCount;
    }
    for (uint32_t a : args)
        if (int e = countIn(c, a, insideAggregate || aggregate, depth + 1))
            return e;
    return 0;
}

int countTerm(SQLENGcursor& c, uint32_t term, bool insideAggregate, int depth)
{
    SQLtreeReader& r = *c.tree;
    for (; term && !r.failed; term = r.link(term, SQLtreeTerm::left)) {
        uint32_t factor = r.link(term, SQLtreeTerm::factor);
        if (factor)
            if (int e = countPrimary(c, r.link(factor, SQLtreeFactor::primary), insideAggregate, depth))
                return e;
    }
    return 0;
}

int countIn(SQLENGcursor& c, uint32_t expr, bool insideAggregate, int depth)
{
    SQLtreeReader& r = *c.tree;
    if (depth > 1000)
        return SQLENGerrRefused;
    for (; expr && !r.failed; expr = r.link(expr, SQLtreeExpr::left))
        if (int e = countTerm(c, r.link(expr, SQLtreeExpr::term), insideAggregate, depth))
            return e;
    return 0;
}

bool sameColumn(const FVALREF& a, const FVALREF& b) { return a.getKind() == b.getKind() && a.getNumber() == b.getNumber(); }

int valueClassOf(int32_t type)
{
    switch (type) {
    case fftChar: return 1;
    case fftDate: return 2;
    case fftBool:
    case fftSequence:
    case fftNumber:
    case fftInteger: return 3;
    default: return 4;
    }
}

void clearAggregates(SQLENGcursor& c)
{
    for (SQLENGaggregate& a : c.aggregates) {
        a.hasValue = false;
        a.unusable = false;
        a.count = 0;
        a.accumulator = 0;
        a.hasLastDistinct = false;
        a.seen.clear();
        a.value.setNull(fftChar, 0);
    }
}

void read(SQLENGcursor& c, int variable, fldvalbuf& out)
{
    out.setUndefined();
    if (variable >= 1 && size_t(variable) < c.plainReads.size()) {
        const auto& [b, column] = c.plainReads[size_t(variable)];
        if (b && b->plainScalar(column, out))
            return;
    }
    if (variable >= 1 && variable <= int(c.variables.size()))
        SQLENGreadColumn(DMcurrentTrans(), c.variables[size_t(variable - 1)], out);
    else
        out.makeOwnCopy();
}

// A value as a key of the values a DISTINCT aggregate met: equal values give equal images.
std::string distinctImage(fldval& v)
{
    const int32_t type = v.type();
    if (type == fftNumber || type == fftInteger || type == fftSequence || type == fftBool) {
        double d = v.getNum();
        if (d == 0)
            d = 0;  // -0 is 0
        std::string image(1, 'n');
        image.append(reinterpret_cast<const char*>(&d), sizeof d);
        return image;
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
    std::string image(1, char('a' + (type & 15)));
    if (data && n > 0)
        image.append(reinterpret_cast<const char*>(data), size_t(n));
    return image;
}

void accumulate(SQLENGcursor& c)
{
    fldvalbuf v;
    const FVALREF* held = nullptr;  // the column v holds, read once for the aggregates of it
    for (SQLENGaggregate& a : c.aggregates) {
        if (a.mode == 3) {
            a.accumulator += 1;
            a.valueClass = 3;
            a.hasValue = true;
            continue;
        }
        const FVALREF* column = a.column >= 1 && a.column <= int(c.variables.size()) ? &c.variables[size_t(a.column - 1)]
                                                                                   : nullptr;
        if (!column || !held || !sameColumn(*column, *held))
            read(c, a.column, v);
        held = column;
        if (v.isNull())
            continue;
        if (a.mode == 2 && a.distinctBySet) {
            if (!a.seen.insert(distinctImage(v)).second)
                continue;
        } else if (a.mode == 2) {
            if (a.hasLastDistinct && v.compare(a.lastDistinct) == 0)
                continue;
            a.lastDistinct.setUndefined();
            a.lastDistinct.assign(v);
            a.lastDistinct.makeOwnCopy();
            a.hasLastDistinct = true;
        }
        switch (a.kind) {
        case SQLaggAvg:
        case SQLaggSum:
            if (a.valueClass == 3)
                a.accumulator += v.getNum();
            else
                a.unusable = true;
            break;
        case SQLaggMax:
        case SQLaggMin: {
            bool wantMax = a.kind == SQLaggMax;
            if (a.valueClass == 4) {
                a.unusable = true;
            } else if (a.valueClass == 3) {
                double d = v.getNum();
                if (!a.hasValue || (wantMax ? d > a.accumulator : d < a.accumulator))
                    a.accumulator = d;
            } else if (!a.hasValue || (wantMax ? v.compare(a.value) > 0 : v.compare(a.value) < 0)) {
                a.value.setUndefined();
                a.value.assign(v);
                a.value.makeOwnCopy();
            }
            break;
        }
        case SQLaggCount:
            a.valueClass = 3;
            a.accumulator += 1;
            break;
        default: break;
        }
        a.hasValue = true;
        ++a.count;
    }
}

// The result of an aggregate for the group just ended.
void aggregateValue(SQLENGaggregate& a, fldvalbuf& out)
{
    out.setUndefined();
    if (a.kind == SQLaggCount || a.mode == 3) {
        out.setLong(int32_t(a.accumulator));
        return;
    }
    if (a.count == 0 || a.unusable) {
        out.setNull(a.type.type == fftChar ? fftChar : a.type.type, 0);
        return;
    }
    if (a.valueClass != 3) {
        out.assign(a.value);
        out.makeOwnCopy();
        return;
    }
    double d = a.accumulator;
    if (a.kind == SQLaggAvg) {
        out.setNum(d / a.count, 24);
        return;
    }
    bool integral = a.type.type == fftInteger || a.type.type == fftSequence || a.type.type == fftBool;
    if (integral && std::fabs(d) < 2147483647.0)
        out.setLong(int32_t(d));
    else
        out.setNum(d, a.type.type == fftNumber ? a.type.subtype : 24);
}

// Replaces each "prefix n__" of the text by what value(n) writes; false when a placeholder is bad.
// Only placeholders outside quoted literals are the engine's: the same letters inside a literal
// are data (a statement's constant, or a value put in before), which stays as it is.
template <class F>
bool replacePlaceholders(std::string& text, const std::string& prefix, F value)
{
    bool quoted = false;  // a doubled quote inside a literal turns this off and on again
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\'') {
            quoted = !quoted;
            ++at;
            continue;
        }
        if (quoted || text.compare(at, prefix.size(), prefix) != 0) {
            ++at;
            continue;
        }
        size_t digits = at + prefix.size();
        size_t end = text.find("__", digits);
        if (end == std::string::npos || end == digits)
            return false;
        int n = std::atoi(text.substr(digits, end - digits).c_str());
        std::string v;
        if (!value(n, v))
            return false;
        text.replace(at, end + 2 - at, v);
        at += v.size();
    }
    return true;
}

int soleOf(const std::string& t, const char* prefix)
{
    size_t p = std::strlen(prefix);
    if (t.rfind(prefix, 0) != 0 || t.size() < p + 3 || t.compare(t.size() - 2, 2, "__") != 0)
        return 0;
    std::string digits = t.substr(p, t.size() - p - 2);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atoi(digits.c_str());
}

const fldvalbuf* groupValue(SQLENGcursor& c, int variable)
{
    for (const SQLENGgroupColumn& g : c.groupColumns)
        if (g.variable == variable)
            return &g.value;
    return nullptr;
}

// A line's template with its placeholders replaced by the group's values: false when one is bad.
// null tells whether one of them was NULL.
bool fillTemplate(SQLENGcursor& c, std::string& t, bool& null)
{
    bool ok = replacePlaceholders(t, "__AGG_COL__", [&](int n, std::string& out) {
        if (n < 1 || n > int(c.aggregates.size()))
            return false;
        fldvalbuf v;
        aggregateValue(c.aggregates[size_t(n - 1)], v);
        null = null || v.isNull();
        out = SQLENGliteral(v);
        return true;
    });
    return ok && replacePlaceholders(t, "__GRP_COL__", [&](int n, std::string& out) {
               const fldvalbuf* v = groupValue(c, n);
               if (!v)
                   return false;
               fldvalbuf copy;
               copy.assign(*v);
               null = null || copy.isNull();
               out = SQLENGliteral(copy);
               return true;
           });
}

// The value of a template over the group just ended: NULL when one of its values is.
int groupValueOf(SQLENGcursor& c, const std::string& text, fldvalbuf& out)
{
    std::string t = text;
    bool null = false;
    out.setUndefined();
    if (!fillTemplate(c, t, null))
        return SQLENGerrBadValue;
    if (null) {
        out.setNull(fftChar, 0);
        return 0;
    }
    std::vector<uint8_t> tokens;
    if (int e = SQLENGtokenize(c, t, tokens))
        return e;
    if (int e = SQLENGevaluate(c, tokens, out))
        return e;
    out.makeOwnCopy();
    return 0;
}

// Whether the group passes the HAVING condition over it (none: every group does), the truth of
// each comparison 1 false, 2 true or 0 unknown (it met a NULL), joined as SQL joins them: 0 or
// the error.
int passesHaving(SQLENGcursor& c, bool& passes)
{
    passes = true;
    if (c.havingSteps.empty())
        return 0;
    std::vector<int> stack;
    for (const SQLENGhavingStep& s : c.havingSteps) {
        if (s.op == SQLENGhavingTest || s.op == SQLENGhavingNull) {
            fldvalbuf v;
            if (int e = groupValueOf(c, s.text, v))
                return e;
            if (s.op == SQLENGhavingNull)
                stack.push_back(v.isNull() ? 2 : 1);
            else
                stack.push_back(v.isNull() ? 0 : v.getNum() != 0 ? 2 : 1);
            continue;
        }
        if (stack.empty() || (s.op != SQLENGhavingNot && stack.size() < 2))
            return SQLENGerrBadPredicate;
        const int a = stack.back();
        if (s.op == SQLENGhavingNot) {
            stack.back() = a == 0 ? 0 : 3 - a;
            continue;
        }
        stack.pop_back();
        int& b = stack.back();
        if (s.op == SQLENGhavingAnd)
            b = a == 1 || b == 1 ? 1 : a == 2 && b == 2 ? 2 : 0;
        else
            b = a == 2 || b == 2 ? 2 : a == 1 && b == 1 ? 1 : 0;
    }
    passes = stack.size() == 1 && stack.back() == 2;
    return 0;
}

// Finishes the current line from the templates.
int finishLine(SQLENGcursor& c)
{
    bool passes = true;
    if (int e = passesHaving(c, passes))
        return e;
    if (!passes)
        return 0;
    std::vector<std::unique_ptr<fldvalbuf>> line;
    for (int i = 0; i < c.columnCount; ++i) {
        auto cell = std::make_unique<fldvalbuf>();
        std::string t = c.templates[size_t(i)];
        if (int n = soleOf(t, "__AGG_COL__"); n >= 1 && n <= int(c.aggregates.size())) {
            aggregateValue(c.aggregates[size_t(n - 1)], *cell);
        } else if (int g = soleOf(t, "__GRP_COL__"); g && groupValue(c, g)) {
            cell->assign(*groupValue(c, g));
            cell->makeOwnCopy();
        } else {
            bool isNull = false;
            if (!fillTemplate(c, t, isNull))
                return SQLENGerrBadValue;
            if (isNull) {
                cell->setNull(fftChar, 0);
            } else {
                std::vector<uint8_t> tokens;
                if (int e = SQLENGtokenize(c, t, tokens))
                    return e;
                if (int e = SQLENGevaluate(c, tokens, *cell))
                    return e;
                cell->makeOwnCopy();
            }
        }
        line.push_back(std::move(cell));
    }
    // The values the lines are sorted by follow the result columns.
    for (const SQLENGlineKey& k : c.lineOrder) {
        auto cell = std::make_unique<fldvalbuf>();
        if (k.column >= 1 && k.column <= c.columnCount) {
            cell->assign(*line[size_t(k.column - 1)]);
            cell->makeOwnCopy();
        } else if (int e = groupValueOf(c, k.text, *cell)) {
            return e;
        }
        line.push_back(std::move(cell));
    }
    c.lines.push_back(std::move(line));
    return 0;
}

}  // namespace

bool SQLENGexpressionHasAggregate(SQLENGcursor& c, uint32_t expr)
{
    const int before = c.aggregateCount;
    const int e = countIn(c, expr, false, 0);
    const bool found = e == SQLENGerrNestedAggregate || c.aggregateCount != before;
    c.aggregateCount = before;
    return found;
}

int SQLENGcheckAggregates(SQLENGcursor& c, uint32_t expr)
{
    const int before = c.aggregateCount;
    const int e = countIn(c, expr, false, 0);
    c.aggregateCount = before;
    return e;
}

int SQLENGcountAggregates(SQLENGcursor& c, uint32_t items)
{
    SQLtreeReader& r = *c.tree;
    c.aggregateCount = 0;
    for (uint32_t item : r.chain(items))
        if (!r.u8(item, SQLtreeItem::star))
            if (int e = countIn(c, r.link(item, SQLtreeItem::expr), false, 0))
                return e;
    return r.failed ? SQLENGerrRefused : 0;
}

int SQLENGaddAggregate(SQLENGcursor& c, uint32_t call)
{
    SQLtreeReader& r = *c.tree;
    SQLENGaggregate& a = c.aggregates.emplace_back();
    a.kind = r.u8(call, SQLtreeCall::aggregate);
    if (a.kind < SQLaggAvg || a.kind > SQLaggCount)
        return SQLENGerrBadValue;
    uint8_t quantifier = r.u8(call, SQLtreeCall::quantifier);
    a.mode = quantifier == SQLquantDistinct ? 2 : quantifier == SQLquantStar ? 3 : 1;
    std::vector<uint32_t> args = r.chain(r.link(call, SQLtreeCall::args));
    if (args.empty())
        a.mode = 3;
    if (a.kind == SQLaggCount)
        a.type = fftdesc{fftInteger, 0, 8}, a.typeOpen = false;
    if (a.mode == 2) {
        const char* name = args.empty() ? nullptr : SQLENGplainColumn(c, args[0]);
        if (!name)
            return SQLENGerrBadValue;  // the argument of a DISTINCT aggregate is one column
        std::string n = name;
        DMsortColumn key;
        if (SQLENGapplyAlias(c, n))
            return SQLENGerrOrderColumn;
        int found = SQLENGfindColumn(c, n, key.column);
        if (found)
            return found == 2 ? SQLENGerrOrderNotInTables : SQLENGerrOrderColumn;
        if (c.distinctAggregate) {
            a.distinctBySet = true;
            return 0;
        }
        // Equal values meet when the rows are sorted by the column, within each group when grouped.
        if (c.grouped) {
            if (c.group.size() >= size_t(SQLENGmaxKeys))
                return SQLENGerrTooManyKeys;
            c.distinctKey = key;
        } else {
            c.sort.clear();
            c.sort.push_back(key);
        }
        c.distinctAggregate = true;
    }
    return 0;
}

int SQLENGaddGroupColumn(SQLENGcursor& c, const FVALREF& column, int& n)
{
    n = SQLENGaddVariable(c, column);
    SQLENGgroupColumn& g = c.groupColumns.emplace_back();
    g.variable = n;
    g.groupBy = SQLENGisGroupColumn(c, column);
    return 0;
}

bool SQLENGisGroupColumn(SQLENGcursor& c, const FVALREF& column)
{
    for (const DMsortColumn& k : c.group)
        if (sameColumn(k.column, column))
            return true;
    return false;
}

bool SQLENGgroupsByImage(SQLENGcursor& c)
{
    if (!c.grouped || c.distinctAggregate || c.group.empty())
        return false;
    for (const DMsortColumn& k : c.group) {
        fftdesc type;
        bool nullable = true;
        if (!SQLENGcolumnType(c, k.column, type, nullable, nullptr))
            return false;
        if (type.type != fftInteger && type.type != fftSequence && type.type != fftBool)
            return false;
    }
    return true;
}

namespace {

// The state of one group found by its image: its aggregates and grouped columns.
struct imageGroup {
    std::deque<SQLENGaggregate> aggregates;
    std::deque<SQLENGgroupColumn> columns;
};

// The values of the group columns of the row as a key of bytes, read where they lie: false when a
// column is not a plain integer or NULL read that way (its group is then found by its image).
// Equal keys are equal values, so their images are equal too: a key names the group its image
// found first.
bool valueKey(dmsorter& sorter, fldvalbuf& v, std::string& key)
{
    key.clear();
    for (const auto& [buffer, column] : sorter.plain) {
        v.setUndefined();
        int32_t x = 0;
        if (!buffer || !buffer->plainScalar(column, v))
            return false;
        if (v.isNull()) {
            x = v.type();
            key.push_back('\1');
        } else if (v.plainInteger(x)) {
            key.push_back('\0');
        } else {
            return false;
        }
        key.append(reinterpret_cast<const char*>(&x), sizeof x);
    }
    return true;
}

// The groups found by their keys of values; a key of one column is held as a number.
class valueGroups {
public:
    const size_t* find(const std::string& key) const
    {
        if (key.size() == oneColumn) {
            auto at = one_.find(numberOf(key));
            return at == one_.end() ? nullptr : &at->second;
        }
        auto at = many_.find(key);
        return at == many_.end() ? nullptr : &at->second;
    }
    void add(const std::string& key, size_t group)
    {
        if (key.size() == oneColumn)
            one_.emplace(numberOf(key), group);
        else
            many_.emplace(key, group);
    }

private:
    static constexpr size_t oneColumn = 1 + sizeof(int32_t);
    static uint64_t numberOf(const std::string& key)
    {
        int32_t x = 0;
        std::memcpy(&x, key.data() + 1, sizeof x);
        return uint64_t(uint8_t(key[0])) << 32 | uint32_t(x);
    }
    std::unordered_map<uint64_t, size_t> one_;
    std::unordered_map<std::string, size_t> many_;
};

int aggregateByImage(SQLENGcursor& c)
{
    dmtrans* t = DMcurrentTrans();
    int error = 0;
    dmsorter sorter(t, c.group, 0, 0, nullptr, error);
    if (error)
        return error;
    // Integer images are equal exactly when their bytes are: a group is found by its bytes, and
    // the groups are put in the images' order at the end.
    std::unordered_map<std::string, size_t> found;
    std::vector<std::string> images;
    std::vector<std::unique_ptr<imageGroup>> groups;
    const size_t length = size_t(std::max<int16_t>(sorter.key.length, 1));
    std::string image(length, '\0');
    int e = c.query->fetch(0, 1, true);
    // Nothing runs between the rows but the walk: the columns' buffers stay the ones found now.
    if (e == 0) {
        c.plainReads.assign(c.variables.size() + 1, {nullptr, 0});
        for (size_t v = 0; v < c.variables.size(); ++v)
            c.plainReads[v + 1].first = DMplainColumnBuffer(t, c.variables[v], c.plainReads[v + 1].second);
        sorter.plain.assign(sorter.columns.size(), {nullptr, 0});
        for (size_t k = 0; k < sorter.columns.size(); ++k)
            sorter.plain[k].first = DMplainColumnBuffer(t, sorter.columns[k].column, sorter.plain[k].second);
    }
    struct forget {
        SQLENGcursor& c;
        ~forget() { c.plainReads.clear(); }
    } forgetting{c};
    valueGroups byValue;
    std::string key;
    fldvalbuf v;
    for (; e == 0; e = c.query->fetch(2, 1, true)) {
        const bool keyed = !sorter.plain.empty() && valueKey(sorter, v, key);
        if (keyed)
            if (const size_t* known = byValue.find(key)) {
                imageGroup& g = *groups[*known];
                std::swap(c.aggregates, g.aggregates);
                accumulate(c);
                std::swap(c.aggregates, g.aggregates);
                continue;
            }
        std::fill(image.begin(), image.end(), '\0');
        sorter.buildImage(t, reinterpret_cast<unsigned char*>(image.data()));
        auto at = found.find(image);
        if (at == found.end()) {
            auto g = std::make_unique<imageGroup>();
            for (const SQLENGaggregate& a : c.aggregates) {
                SQLENGaggregate& n = g->aggregates.emplace_back();
                n.column = a.column;
                n.mode = a.mode;
                n.kind = a.kind;
                n.type = a.type;
                n.typeOpen = a.typeOpen;
                n.valueClass = a.valueClass;
                n.value.setNull(fftChar, 0);
            }
            for (const SQLENGgroupColumn& gc : c.groupColumns) {
                SQLENGgroupColumn& n = g->columns.emplace_back();
                n.variable = gc.variable;
                n.groupBy = gc.groupBy;
                read(c, n.variable, n.value);
            }
            at = found.emplace(image, groups.size()).first;
            images.push_back(image);
            groups.push_back(std::move(g));
        }
        if (keyed)
            byValue.add(key, at->second);
        imageGroup& g = *groups[at->second];
        std::swap(c.aggregates, g.aggregates);
        accumulate(c);
        std::swap(c.aggregates, g.aggregates);
    }
    if (e != SQLENGerrEnd)
        return e;
    std::vector<size_t> order(groups.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    auto imageOf = [&](size_t k) { return reinterpret_cast<const unsigned char*>(images[k].data()); };
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return KEYcompareImages(sorter.key, imageOf(a), imageOf(b)) < 0; });
    for (size_t k : order) {
        imageGroup& g = *groups[k];
        std::swap(c.aggregates, g.aggregates);
        std::swap(c.groupColumns, g.columns);
        int f = finishLine(c);
        std::swap(c.aggregates, g.aggregates);
        std::swap(c.groupColumns, g.columns);
        if (f)
            return f;
    }
    return 0;
}

}  // namespace

int SQLENGaggregateRows(SQLENGcursor& c)
{
    for (SQLENGaggregate& a : c.aggregates)
        a.valueClass = a.kind == SQLaggCount ? 3 : valueClassOf(a.type.type);
    clearAggregates(c);
    c.lines.clear();
    if (c.groupsByImage)
        return aggregateByImage(c);
    dmtrans* t = DMcurrentTrans();
    std::vector<std::unique_ptr<fldvalbuf>> keys;
    auto storeGroup = [&] {
        keys.clear();
        for (const DMsortColumn& k : c.group) {
            auto v = std::make_unique<fldvalbuf>();
            DMreadFieldRef(t, k.column, *v);
            v->makeOwnCopy();
            keys.push_back(std::move(v));
        }
        for (SQLENGgroupColumn& g : c.groupColumns)
            read(c, g.variable, g.value);
    };
    auto groupChanged = [&] {
        fldvalbuf v;
        for (size_t i = 0; i < c.group.size(); ++i) {
            v.setUndefined();
            DMreadFieldRef(t, c.group[i].column, v);
            if (v.isNull() != keys[i]->isNull() || (!v.isNull() && v.compare(*keys[i]) != 0))
                return true;
        }
        return false;
    };
    int e = c.query->fetch(0, 1, true);
    if (e == SQLENGerrEnd) {
        if (!c.grouped)
            return finishLine(c);
        return 0;
    }
    if (e)
        return e;
    storeGroup();
    for (;;) {
        accumulate(c);
        e = c.query->fetch(2, 1, true);
        if (e == SQLENGerrEnd)
            break;
        if (e)
            return e;
        if (c.grouped && groupChanged()) {
            if (int f = finishLine(c))
                return f;
            storeGroup();
            clearAggregates(c);
        }
    }
    return finishLine(c);
}

void SQLENGsortLines(SQLENGcursor& c)
{
    if (c.lineOrder.empty() || c.lines.size() < 2)
        return;
    const size_t first = size_t(c.columnCount);
    // NULL comes before every value, as the rows' own sort puts it.
    auto before = [&](const std::vector<std::unique_ptr<fldvalbuf>>& a,
                      const std::vector<std::unique_ptr<fldvalbuf>>& b) {
        for (size_t k = 0; k < c.lineOrder.size(); ++k) {
            fldvalbuf& x = *a[first + k];
            fldvalbuf& y = *b[first + k];
            int order = x.isNull() ? (y.isNull() ? 0 : -1) : y.isNull() ? 1 : x.compare(y);
            if (order != 0)
                return c.lineOrder[k].descending ? order > 0 : order < 0;
        }
        return false;
    };
    std::stable_sort(c.lines.begin(), c.lines.end(), before);
}
