// The built-in SQL engine: a HAVING condition that names an aggregate.
//
// Such a condition cannot be tested on the rows: it is a condition on each group. Each of its
// comparisons becomes a calculation over the group's line, written like a result column's
// template (its aggregates and grouped columns as placeholders), and the comparisons are joined
// by AND, OR and NOT in the order of a stack (havingSteps). A comparison that meets a NULL is
// neither true nor false, and AND, OR and NOT treat it as SQL does; a group whose condition is
// not true gives no line; a null test over the group is true or false. A HAVING condition without
// aggregates stays a condition on the rows, where it selects the same groups.
//
// An ORDER BY key of an aggregate or grouped query is such a template too (SQLENGgroupTemplate).
#include "sql/engineimpl.h"

using namespace SQLtree;

namespace {

int renderOr(SQLENGcursor& c, uint32_t o, int depth);

void step(SQLENGcursor& c, int op, const std::string& text = std::string())
{
    c.havingSteps.push_back(SQLENGhavingStep{op, text});
}

int expression(SQLENGcursor& c, uint32_t expr, std::string& out)
{
    SQLENGrendered r;
    if (int e = SQLENGrenderExpr(c, expr, r, false))
        return e;
    out = r.calc ? r.text : SQLENGliteral(r.value);
    return 0;
}

// A column by its name in a condition over the groups: one of the GROUP BY columns.
int groupedColumn(SQLENGcursor& c, const char* text, std::string& out)
{
    if (!text)
        return SQLENGerrNullColumn;
    std::string name = text;
    FVALREF column;
    if (SQLENGapplyAlias(c, name))
        return SQLENGerrNullColumn;
    if (int found = SQLENGfindColumn(c, name, column))
        return found == 2 ? SQLENGerrNullNotInTables : SQLENGerrNullColumn;
    if (!c.grouped || !SQLENGisGroupColumn(c, column))
        return SQLENGerrNotGrouped;
    int n = 0;
    SQLENGaddGroupColumn(c, column, n);
    out = "__GRP_COL__" + std::to_string(n) + "__";
    return 0;
}

int comparison(SQLENGcursor& c, uint32_t left, const char* op, uint32_t right)
{
    std::string l, r;
    if (int e = expression(c, left, l))
        return e;
    if (int e = expression(c, right, r))
        return e;
    step(c, SQLENGhavingTest, "(" + l + ")" + op + "(" + r + ")");
    return 0;
}

int predicate(SQLENGcursor& c, uint32_t p)
{
    SQLtreeReader& r = *c.tree;
    if (uint32_t cmp = r.link(p, SQLtreePredicate::compare)) {
        static const char* const ops[] = {nullptr, "<", ">", "=", "<>", ">=", "<="};
        uint8_t op = r.u8(cmp, SQLtreeCompare::op);
        if (op < 1 || op > 6)
            return SQLENGerrBadPredicate;  // an outer join joins rows, not groups
        return comparison(c, r.link(cmp, SQLtreeCompare::left), ops[op], r.link(cmp, SQLtreeCompare::right));
    }
    if (uint32_t b = r.link(p, SQLtreePredicate::between)) {
        uint32_t v = r.link(b, SQLtreeBetween::left);
        if (int e = comparison(c, v, ">=", r.link(b, SQLtreeBetween::low)))
            return e;
        if (int e = comparison(c, v, "<=", r.link(b, SQLtreeBetween::high)))
            return e;
        step(c, SQLENGhavingAnd);
        if (r.u8(b, SQLtreeBetween::negated))
            step(c, SQLENGhavingNot);
        return 0;
    }
    if (uint32_t in = r.link(p, SQLtreePredicate::in)) {
        std::string v;
        if (int e = expression(c, r.link(in, SQLtreeIn::left), v))
            return e;
        bool first = true;
        for (uint32_t value : r.chain(r.link(in, SQLtreeIn::values))) {
            fldvalbuf x;
            if (int e = SQLENGrenderValue(c, value, x))
                return e;
            step(c, SQLENGhavingTest, "(" + v + ")=" + SQLENGliteral(x));
            if (!first)
                step(c, SQLENGhavingOr);
            first = false;
        }
        if (first)
            return SQLENGerrBadPredicate;
        if (r.u8(in, SQLtreeIn::negated))
            step(c, SQLENGhavingNot);
        return 0;
    }
    if (uint32_t n = r.link(p, SQLtreePredicate::null)) {
        std::string v;
        if (uint32_t expr = r.linkAdded(n, SQLtreeNullTest::expr)) {
            SQLENGrendered x;
            if (int e = SQLENGrenderExpr(c, expr, x, false))
                return e;
            // A constant NULL is written as the calculation's own NULL, which the test takes.
            v = x.calc ? x.text : x.value.isNull() ? "#NULL" : SQLENGliteral(x.value);
        } else if (int e = groupedColumn(c, r.text(n, SQLtreeNullTest::column), v)) {
            return e;
        }
        step(c, SQLENGhavingNull, v);
        if (r.u8(n, SQLtreeNullTest::negated))
            step(c, SQLENGhavingNot);
        return 0;
    }
    return SQLENGerrBadPredicate;  // LIKE names a column of the rows
}

int renderAnd(SQLENGcursor& c, uint32_t a, int depth)
{
    SQLtreeReader& r = *c.tree;
    bool first = true;
    for (int parts = 0; a; a = r.u8(a, SQLtreeAnd::more) ? r.link(a, SQLtreeAnd::next) : 0) {
        if (++parts > SQLENGmaxConditionParts || r.failed)
            return SQLENGerrRefused;
        uint32_t n = r.link(a, SQLtreeAnd::negation);
        uint32_t cp = n ? r.link(n, SQLtreeNot::primary) : 0;
        if (!cp)
            return SQLENGerrBadPredicate;
        if (r.u8(cp, SQLtreeCondPrimary::kind)) {
            uint32_t p = r.link(cp, SQLtreeCondPrimary::predicate);
            if (!p)
                return SQLENGerrBadPredicate;
            if (int e = predicate(c, p))
                return e;
        } else if (int e = renderOr(c, r.link(cp, SQLtreeCondPrimary::inner), depth + 1)) {
            return e;
        }
        if (r.u8(n, SQLtreeNot::flag))
            step(c, SQLENGhavingNot);
        if (!first)
            step(c, SQLENGhavingAnd);
        first = false;
    }
    return first ? SQLENGerrBadPredicate : 0;
}

int renderOr(SQLENGcursor& c, uint32_t o, int depth)
{
    SQLtreeReader& r = *c.tree;
    if (!o || depth > SQLENGmaxConditionDepth)
        return SQLENGerrBadPredicate;
    bool first = true;
    for (int parts = 0; o; o = r.u8(o, SQLtreeOr::more) ? r.link(o, SQLtreeOr::next) : 0) {
        if (++parts > SQLENGmaxConditionParts || r.failed)
            return SQLENGerrRefused;
        if (int e = renderAnd(c, r.link(o, SQLtreeOr::conjunction), depth))
            return e;
        if (!first)
            step(c, SQLENGhavingOr);
        first = false;
    }
    return 0;
}

// Whether the condition names an aggregate anywhere.
bool holdsAggregate(SQLENGcursor& c, uint32_t o, int depth)
{
    SQLtreeReader& r = *c.tree;
    if (!o || depth > SQLENGmaxConditionDepth)
        return false;
    for (int parts = 0; o && ++parts < SQLENGmaxConditionParts;
         o = r.u8(o, SQLtreeOr::more) ? r.link(o, SQLtreeOr::next) : 0)
        for (uint32_t a = r.link(o, SQLtreeOr::conjunction); a && ++parts < SQLENGmaxConditionParts;
             a = r.u8(a, SQLtreeAnd::more) ? r.link(a, SQLtreeAnd::next) : 0) {
            uint32_t n = r.link(a, SQLtreeAnd::negation);
            uint32_t cp = n ? r.link(n, SQLtreeNot::primary) : 0;
            if (!cp)
                continue;
            if (!r.u8(cp, SQLtreeCondPrimary::kind)) {
                if (holdsAggregate(c, r.link(cp, SQLtreeCondPrimary::inner), depth + 1))
                    return true;
                continue;
            }
            uint32_t p = r.link(cp, SQLtreeCondPrimary::predicate);
            if (!p)
                continue;
            std::vector<uint32_t> sides;
            if (uint32_t cmp = r.link(p, SQLtreePredicate::compare))
                sides = {r.link(cmp, SQLtreeCompare::left), r.link(cmp, SQLtreeCompare::right)};
            else if (uint32_t b = r.link(p, SQLtreePredicate::between))
                sides = {r.link(b, SQLtreeBetween::left), r.link(b, SQLtreeBetween::low),
                         r.link(b, SQLtreeBetween::high)};
            else if (uint32_t in = r.link(p, SQLtreePredicate::in))
                sides = {r.link(in, SQLtreeIn::left)};
            else if (uint32_t null = r.link(p, SQLtreePredicate::null))
                sides = {r.linkAdded(null, SQLtreeNullTest::expr)};
            for (uint32_t s : sides)
                if (SQLENGexpressionHasAggregate(c, s))
                    return true;
        }
    return false;
}

}  // namespace

bool SQLENGhavingNamesAggregate(SQLENGcursor& c, uint32_t having) { return having && holdsAggregate(c, having, 0); }

int SQLENGsetHaving(SQLENGcursor& c, uint32_t having)
{
    if (!c.hasResultList || (!c.grouped && !c.aggregateCount))
        return SQLENGerrNestedAggregate;
    c.templateColumn = 0;  // its aggregates' arguments are hidden columns, not a result column's
    c.havingSteps.clear();
    if (int e = renderOr(c, having, 0))
        return e;
    return c.tree->failed ? SQLENGerrRefused : 0;
}

int SQLENGgroupTemplate(SQLENGcursor& c, uint32_t expr, std::string& out)
{
    c.templateColumn = 0;  // its aggregates' arguments are hidden columns, not a result column's
    if (int e = SQLENGcheckAggregates(c, expr))
        return e;
    if (int e = expression(c, expr, out))
        return e;
    return c.tree->failed ? SQLENGerrRefused : 0;
}
