// The built-in SQL engine: the order in which the loops of a join over several tables nest.
//
// The conditions joined by AND at the top of the WHERE clause are read before the search is
// built. A comparison of a column with a constant (on either side), an IN list or a BETWEEN
// filters its table; an equality between columns of two tables joins them, through an index of
// the inner table's column when it has one; a column compared with an expression of other tables
// must run inside those tables. Each table's rows are estimated from its record count and its
// filters, and the order is the cheapest that a greedy walk finds from each table in turn: it
// adds, at each step, the table that costs the rows so far least to reach (a seek through the
// join key's index, a walk of the table's filtering index, or a scan) and leaves the fewest
// rows. The search then compares each equality's inner column with the outer one, so that the
// inner table's index is sought with the outer row's value, and the query keeps the order
// wherever nothing else (a computed column, the sort) says otherwise.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/search.h"
#include "datafile/threadctx.h"
#include "sql/engineimpl.h"

using namespace SQLtree;

namespace {

constexpr double equalShare = SQLENGplanEqualShare, rangeShare = SQLENGplanRangeShare,
                 otherShare = SQLENGplanOtherShare;

// What one side of a comparison is.
struct side {
    int table = -1;               // a plain column: its table's place after FROM
    int column = 0;               // and its number
    bool constant = true;         // reads no column
    std::vector<int> tablesRead;  // the tables an expression reads
};

struct filter {
    int column = 0;
    double share = 1;
    bool equality = false;  // an equality (or an IN list) with constants
};

struct joinKey {
    int a = -1, columnA = 0, b = -1, columnB = 0;
    double reachA = 0, reachB = 0;  // reads to reach a's (b's) rows for one row of the other, 0: none by index
};

struct tableFacts {
    double records = 0;
    double estimate = 0;  // rows left by its filters
    double walk = 0;      // reads to find them alone
    std::vector<filter> filters;
    std::vector<int> after;    // tables it must run inside
    std::vector<int> indexed;  // columns that lead an index; unique ones negative
};

class planner {
public:
    explicit planner(SQLENGcursor& c) : c_(c), r_(*c.tree), facts_(c.tables.size()) {}

    bool read(uint32_t where)
    {
        if (!conjunction(where, 0))
            return false;
        dmtrans* t = DMcurrentTrans();
        for (size_t i = 0; i < facts_.size(); ++i) {
            tableFacts& f = facts_[i];
            dmbuffer* b = DMgetFileClass(t, c_.tables[i]);
            const dmfileclass* k = b ? b->fileClassObject() : nullptr;
            f.records = k ? double(k->recordCount) : SQLENGplanUnknownRows;
            f.estimate = std::max(f.records, 1.0);
            f.walk = f.estimate;
            for (const filter& x : f.filters) {
                bool unique = false;
                bool hasIndex = indexed(i, x.column, unique);
                double share = x.equality && unique ? x.share / std::max(f.records, 1.0) : x.share;
                f.estimate *= share;
                if (hasIndex)
                    f.walk = std::min(f.walk, std::max(1.0, f.records * share));
            }
            f.estimate = std::max(f.estimate, SQLENGplanLeastRows);
        }
        for (joinKey& k : keys_) {
            k.reachA = reach(size_t(k.a), k.columnA);
            k.reachB = reach(size_t(k.b), k.columnB);
        }
        return true;
    }

    // The cheapest order found, outermost first.
    std::vector<int> order()
    {
        const int n = int(facts_.size());
        std::vector<int> best;
        double bestCost = std::numeric_limits<double>::infinity();
        for (int start = 0; start < n; ++start) {
            if (!facts_[size_t(start)].after.empty())
                continue;
            double cost = 0;
            std::vector<int> walk = from(start, cost);
            if (int(walk.size()) == n && cost < bestCost) {
                bestCost = cost;
                best = walk;
            }
        }
        return best;
    }

    // The comparisons of two columns of two tables: the record, the left column's table, the
    // right one's.
    const std::vector<std::tuple<uint32_t, int, int>>& pairs() const { return pairs_; }

private:
    SQLENGcursor& c_;
    std::vector<std::tuple<uint32_t, int, int>> pairs_;
    SQLtreeReader& r_;
    std::vector<tableFacts> facts_;
    std::vector<joinKey> keys_;
    std::vector<std::pair<int, int>> loose_;  // tables compared otherwise than by equality

    int tableOf(const FVALREF& ref) const
    {
        for (size_t i = 0; i < c_.tables.size(); ++i)
            if (c_.tables[i].getKind() == ref.getKind())
                return int(i);
        return -1;
    }

    bool indexed(size_t table, int column, bool& unique)
    {
        unique = false;
        std::vector<int>& known = facts_[table].indexed;
        for (int k : known)
            if (k == column || k == -column) {
                unique = k < 0;
                return true;
            }
        dmbuffer* b = DMgetFileClass(DMcurrentTrans(), c_.tables[table]);
        DMindexEntry* e = b ? b->findColumnIndex(column) : nullptr;
        if (!e || !e->index || e->index->column != column)
            return false;
        unique = e->index->unique != 0;
        known.push_back(unique ? -column : column);
        return true;
    }

    // The reads that find a table's rows for one value of a column through its index; 0 when the
    // column leads no index.
    double reach(size_t table, int column)
    {
        bool unique = false;
        if (!indexed(table, column, unique))
            return 0;
        return unique ? 1.0 : std::max(1.0, facts_[table].records * equalShare);
    }

    // The tables an expression reads, and whether it is one plain column.
    void expression(uint32_t expr, side& out)
    {
        out = side{};
        if (const char* name = SQLENGplainColumn(c_, expr)) {
            FVALREF ref;
            std::string text = name;
            if (!SQLENGapplyAlias(c_, text) && SQLENGfindColumn(c_, text, ref) == 0) {
                out.table = tableOf(ref);
                out.column = ref.getNumber();
                out.constant = false;
                if (out.table >= 0)
                    out.tablesRead.push_back(out.table);
                return;
            }
            out.constant = false;  // an error the search reports
            return;
        }
        columnsIn(expr, out, 0);
    }
    void columnsIn(uint32_t expr, side& out, int depth)
    {
        if (!expr || depth > SQLENGmaxConditionDepth || r_.failed)
            return;
        columnsIn(r_.link(expr, SQLtreeExpr::left), out, depth + 1);
        for (uint32_t term = r_.link(expr, SQLtreeExpr::term); term; term = r_.link(term, SQLtreeTerm::left)) {
            uint32_t factor = r_.link(term, SQLtreeTerm::factor);
            uint32_t primary = factor ? r_.link(factor, SQLtreeFactor::primary) : 0;
            if (!primary)
                continue;
            uint8_t kind = r_.u8(primary, SQLtreePrimary::kind);
            if (kind == SQLprimParen) {
                columnsIn(r_.link(primary, SQLtreePrimary::inner), out, depth + 1);
            } else if (kind == SQLprimCall) {
                uint32_t call = r_.link(primary, SQLtreePrimary::call);
                for (uint32_t arg : r_.chain(call ? r_.link(call, SQLtreeCall::args) : 0))
                    columnsIn(arg, out, depth + 1);
                out.constant = false;  // an aggregate or a function: left to the search
            } else if (kind == SQLvalColumn) {
                out.constant = false;
                uint32_t value = r_.link(primary, SQLtreePrimary::value);
                const char* name = value ? r_.text(value, SQLtreeValue::text) : nullptr;
                FVALREF ref;
                std::string text = name ? name : "";
                if (name && !SQLENGapplyAlias(c_, text) && SQLENGfindColumn(c_, text, ref) == 0)
                    if (int t = tableOf(ref); t >= 0)
                        if (std::find(out.tablesRead.begin(), out.tablesRead.end(), t) == out.tablesRead.end())
                            out.tablesRead.push_back(t);
            }
        }
    }

    void addFilter(const side& s, double share, bool equality)
    {
        if (s.table >= 0)
            facts_[size_t(s.table)].filters.push_back(filter{s.column, share, equality});
    }
    // A column compared with an expression of other tables runs inside them.
    void mustRunInside(const side& column, const side& other)
    {
        for (int t : other.tablesRead)
            if (t != column.table) {
                std::vector<int>& after = facts_[size_t(column.table)].after;
                if (std::find(after.begin(), after.end(), t) == after.end())
                    after.push_back(t);
            }
    }

    bool comparison(uint32_t cmp)
    {
        uint8_t op = r_.u8(cmp, SQLtreeCompare::op);
        if (op == SQLcmpLeftOuter || op == SQLcmpRightOuter)
            return false;  // outer joins keep the query's own order
        side l, r;
        expression(r_.link(cmp, SQLtreeCompare::left), l);
        expression(r_.link(cmp, SQLtreeCompare::right), r);
        if (l.table < 0 && r.table >= 0)
            std::swap(l, r);
        if (l.table < 0)
            return true;  // a computed column: the query places it
        const double share = op == SQLcmpEqual ? equalShare : op == SQLcmpNotEqual ? 1 : rangeShare;
        if (r.constant) {
            addFilter(l, share, op == SQLcmpEqual);
        } else if (r.table >= 0) {
            if (r.table != l.table)
                pairs_.emplace_back(cmp, l.table, r.table);
            if (r.table == l.table)
                addFilter(l, otherShare, false);
            else if (op == SQLcmpEqual)
                keys_.push_back(joinKey{l.table, l.column, r.table, r.column});
            else
                loose_.emplace_back(l.table, r.table);
        } else if (std::find(r.tablesRead.begin(), r.tablesRead.end(), l.table) == r.tablesRead.end()) {
            mustRunInside(l, r);
        }
        return true;
    }

    bool predicate(uint32_t p)
    {
        if (uint32_t cmp = r_.link(p, SQLtreePredicate::compare))
            return comparison(cmp);
        if (uint32_t b = r_.link(p, SQLtreePredicate::between)) {
            side v, lo, hi;
            expression(r_.link(b, SQLtreeBetween::left), v);
            expression(r_.link(b, SQLtreeBetween::low), lo);
            expression(r_.link(b, SQLtreeBetween::high), hi);
            if (r_.u8(b, SQLtreeBetween::negated))
                return true;
            if (v.table >= 0 && lo.constant && hi.constant)
                addFilter(v, rangeShare * rangeShare * 2, false);
            if (v.constant) {
                addFilter(lo, rangeShare, false);
                addFilter(hi, rangeShare, false);
            }
            return true;
        }
        if (uint32_t in = r_.link(p, SQLtreePredicate::in)) {
            side v;
            expression(r_.link(in, SQLtreeIn::left), v);
            if (v.table >= 0 && !r_.u8(in, SQLtreeIn::negated)) {
                double values = double(r_.chain(r_.link(in, SQLtreeIn::values)).size());
                addFilter(v, std::min(1.0, values * equalShare), true);
            }
            return true;
        }
        auto named = [&](uint32_t record, uint32_t field) {
            side s;
            const char* name = r_.text(record, field);
            FVALREF ref;
            std::string text = name ? name : "";
            if (name && !SQLENGapplyAlias(c_, text) && SQLENGfindColumn(c_, text, ref) == 0) {
                s.table = tableOf(ref);
                s.column = ref.getNumber();
                addFilter(s, otherShare, false);
            }
        };
        if (uint32_t like = r_.link(p, SQLtreePredicate::like))
            named(like, SQLtreeLike::column);
        else if (uint32_t null = r_.link(p, SQLtreePredicate::null))
            named(null, SQLtreeNullTest::column);
        else if (r_.link(p, SQLtreePredicate::conn))
            return false;  // connections order parent and child themselves
        return true;
    }

    // The conditions joined by AND at the top (parenthesized ones too); an OR there says nothing.
    bool conjunction(uint32_t orRecord, int depth)
    {
        if (!orRecord || depth > SQLENGmaxConditionDepth || r_.failed)
            return true;
        if (r_.u8(orRecord, SQLtreeOr::more))
            return true;
        int parts = 0;
        for (uint32_t a = r_.link(orRecord, SQLtreeOr::conjunction); a && ++parts < SQLENGmaxConditionParts;
             a = r_.u8(a, SQLtreeAnd::more) ? r_.link(a, SQLtreeAnd::next) : 0) {
            uint32_t n = r_.link(a, SQLtreeAnd::negation);
            if (!n || r_.u8(n, SQLtreeNot::flag))
                continue;
            uint32_t cp = r_.link(n, SQLtreeNot::primary);
            if (!cp)
                continue;
            if (!r_.u8(cp, SQLtreeCondPrimary::kind)) {
                if (!conjunction(r_.link(cp, SQLtreeCondPrimary::inner), depth + 1))
                    return false;
            } else if (uint32_t p = r_.link(cp, SQLtreeCondPrimary::predicate)) {
                if (!predicate(p))
                    return false;
            }
        }
        return !r_.failed;
    }

    // A greedy walk from one table: the order, its cost.
    std::vector<int> from(int start, double& cost)
    {
        const int n = int(facts_.size());
        std::vector<int> order{start};
        std::vector<char> placed(size_t(n), 0);
        placed[size_t(start)] = 1;
        cost = facts_[size_t(start)].walk;
        double rows = facts_[size_t(start)].estimate;
        while (int(order.size()) < n) {
            int pick = -1;
            double pickCost = 0, pickRows = 0, pickScore = 0;
            for (int t = 0; t < n; ++t) {
                if (placed[size_t(t)])
                    continue;
                const tableFacts& f = facts_[size_t(t)];
                bool ready = true;
                for (int a : f.after)
                    ready = ready && placed[size_t(a)];
                if (!ready)
                    continue;
                double access = f.walk, fan = f.estimate;
                for (const joinKey& k : keys_) {
                    int other = k.a == t ? k.b : k.b == t ? k.a : -1;
                    if (other < 0 || !placed[size_t(other)])
                        continue;
                    if (double reads = k.a == t ? k.reachA : k.reachB; reads > 0)
                        access = std::min(access, reads);
                    fan = std::min(fan, f.estimate / std::max({f.records, facts_[size_t(other)].records, 1.0}));
                }
                for (const auto& [a, b] : loose_)
                    if ((a == t && placed[size_t(b)]) || (b == t && placed[size_t(a)]))
                        fan *= rangeShare;
                double stepRows = std::max(rows, 1.0);
                double stepCost = stepRows * access, nextRows = rows * fan;
                double score = stepCost + nextRows;
                if (pick < 0 || score < pickScore) {
                    pick = t;
                    pickScore = score;
                    pickCost = stepCost;
                    pickRows = nextRows;
                }
            }
            if (pick < 0)
                return order;  // what must run inside something cannot be placed
            placed[size_t(pick)] = 1;
            order.push_back(pick);
            cost += pickCost;
            rows = pickRows;
        }
        return order;
    }
};

}  // namespace

void SQLENGplanJoin(SQLENGcursor& c, uint32_t where)
{
    c.joinRank.clear();
    c.joinSwaps.clear();
    if (c.tables.size() < 2 || c.tables.size() > SQLENGplanMostTables || !c.tree)
        return;
    planner p(c);
    if (!p.read(where))
        return;
    std::vector<int> order = p.order();
    if (order.size() != c.tables.size())
        return;
    c.joinRank.assign(c.tables.size(), 0);
    for (size_t k = 0; k < order.size(); ++k)
        c.joinRank[size_t(order[k])] = int(k);
    // Two columns of two tables: the inner table's column is the one compared, so that its index
    // is sought with the outer row's value.
    c.joinSwaps.clear();
    for (const auto& [cmp, left, right] : p.pairs())
        if (c.joinRank[size_t(left)] < c.joinRank[size_t(right)])
            c.joinSwaps.push_back(cmp);
    std::sort(c.joinSwaps.begin(), c.joinSwaps.end());
}

uint8_t SQLENGmirroredOperator(uint8_t op)
{
    switch (op) {
    case SQLcmpLess: return SQLcmpGreater;
    case SQLcmpGreater: return SQLcmpLess;
    case SQLcmpGreaterEqual: return SQLcmpLessEqual;
    case SQLcmpLessEqual: return SQLcmpGreaterEqual;
    case SQLcmpLeftOuter: return SQLcmpRightOuter;
    case SQLcmpRightOuter: return SQLcmpLeftOuter;
    default: return op;
    }
}

bool SQLENGmirrorComparison(SQLENGcursor& c, uint32_t cmp, uint32_t& left, uint32_t& right)
{
    const bool l = SQLENGplainColumn(c, left) != nullptr, r = SQLENGplainColumn(c, right) != nullptr;
    const bool swap = (!l && r) || (l && r && cmp && std::binary_search(c.joinSwaps.begin(), c.joinSwaps.end(), cmp));
    if (swap)
        std::swap(left, right);
    return swap;
}

void SQLENGtablesInPlannedOrder(const SQLENGcursor& c, std::vector<FVALREF>& out)
{
    out.assign(c.tables.size(), FVALREF());
    for (size_t i = 0; i < c.tables.size(); ++i)
        out[size_t(c.joinRank[i])] = c.tables[i];
}
