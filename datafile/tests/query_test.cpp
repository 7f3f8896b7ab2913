// Search conditions, table cursors and the multi-file query over the PEOPLE file: the shape of
// built conditions and their errors, the cursors' walks and sorts (also with too little sort
// memory), and the query's loop order, outer joins, limits and sorted results, checked against
// sqlite3 over the same rows.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/services.h"
#include "core/ticks.h"
#include "datafile/cursors.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/joinquery.h"
#include "datafile/search.h"
#include "datafile/services.h"
#include "datafile/tests/datamanfixture.h"
#include "datafile/threadctx.h"
#include "rows/services.h"

namespace {

constexpr int32_t otherKind = 6;  // a second binding over PEOPLE, for self-joins

FVALREF col(int32_t kind, int16_t number) { return FVALREF(kind, number); }

// A condition built code by code through the data manager's entry.
struct condition {
    handle h;
    int add(int code, const FVALREF* column = nullptr, fldval* value = nullptr, bool calc = false)
    {
        return DMsearchAdd(DMthreadCtx(), h, code, column, value, calc, 0);
    }
    int leaf(int code, int32_t kind, int16_t column, int32_t n)
    {
        FVALREF c = col(kind, column);
        fldvalbuf v;
        v.setLong(n);
        return add(code, &c, &v);
    }
    int text(int code, int32_t kind, int16_t column, const std::string& s)
    {
        FVALREF c = col(kind, column);
        fldvalbuf v;
        v.setChar(str255(s.c_str(), STRtagInternal), 0);
        return add(code, &c, &v);
    }
    // column code (the other binding's column), as a calculation of one reference.
    int joined(int code, int32_t kind, int16_t column, int32_t otherK, int16_t otherColumn)
    {
        FVALREF c = col(kind, column);
        fldvalbuf v;
        v.setEmpty(fftBinary, 0);
        uint8_t tokens[2] = {static_cast<uint8_t>(0x80 | otherK), static_cast<uint8_t>(otherColumn)};
        v.concatBinary(tokens, 2);
        return add(code, &c, &v, true);
    }
    ~condition() { DMINSTfreeHandle(DMthreadCtx(), h); }
};

// The tree in a readable form: operators as AND(..)/OR(..), leaves as their code and node id.
std::string shape(handle& h)
{
    dmsearch s(h);
    std::function<std::string(int32_t)> show = [&](int32_t offset) -> std::string {
        dmsearchnode* n = s.node(offset);
        if (!n)
            return "-";
        if (dmsearch::isLeaf(n->code))
            return std::to_string(n->code) + "#" + std::to_string(n->id);
        std::string name = n->code == DMSRCHand ? "AND" : n->code == DMSRCHor ? "OR" : "E";
        return name + "(" + show(n->left) + (n->right ? "," + show(n->right) : "") + ")";
    };
    return show(s.header()->root);
}

class Query : public DataManager {
protected:
    void SetUp() override
    {
        DataManager::SetUp();
        {
            work w(dm);
            for (int32_t i = 1; i <= 9; ++i)
                ASSERT_EQ(insert(w.t, i, "n" + std::to_string(i % 3), i % 4), 0);
            ASSERT_EQ(w.commit(), 0);
        }
        bind(otherKind, 0);
        rows = {{10, "n1", 1}, {20, "n2", 2}, {30, "n3", 3}, {40, "n4", 4}, {50, "n5", 5}};
        for (int32_t i = 1; i <= 9; ++i)
            rows.push_back({i, "n" + std::to_string(i % 3), double(i % 4)});
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        exec("CREATE TABLE p (id INTEGER, name TEXT, amount REAL)");
        for (const auto& r : rows)
            exec("INSERT INTO p VALUES (" + std::to_string(r.id) + ",'" + r.name + "'," + std::to_string(r.amount) +
                 ")");
    }
    void TearDown() override
    {
        DMsetSortMemoryLimit(0);
        if (breaking) {
            SVCsetServices(beforeBreak);
            SYSsetBreakSeen(false);
        }
        sqlite3_close(db);
        DataManager::TearDown();
    }
    // The user asks to break off (the pump reports the key).
    void breakOn()
    {
        beforeBreak = SVCserviceTable();
        SVCservices s = beforeBreak;
        s.shell.modalPump = [](bool, bool) { return true; };
        SVCsetServices(s);
        SYSsetBreakSeen(true);
        breaking = true;
    }
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    std::vector<std::string> sqlite(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c)
                    row += "|";
                row += sqlite3_column_type(st, c) == SQLITE_NULL
                           ? "NULL"
                           : std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    std::string value(const FVALREF& ref)
    {
        fldvalbuf v;
        DMreadFieldRef(nullptr, ref, v);
        if (v.isNull())
            return "NULL";
        str255 s;
        v.getChar(s);
        return textOf(s);
    }
    // Every row of a cursor (forwards from the first), as its columns' texts.
    std::vector<std::string> all(dmcursor& c, const std::vector<FVALREF>& columns)
    {
        std::vector<std::string> out;
        for (int r = c.fetch(DMfetchFirst, 1, true); r == 0; r = c.fetch(DMfetchNext, 1, true)) {
            std::string row;
            for (size_t k = 0; k < columns.size(); ++k)
                row += (k ? "|" : "") + value(columns[k]);
            out.push_back(row);
            if (out.size() > 10000)
                break;
        }
        return out;
    }
    int open(std::vector<FVALREF> tables, condition* where, dmjoincursor*& q, DMJOINoptions o = {})
    {
        return DMJOINopen(DMthreadCtx(), tables, where ? &where->h : nullptr, o, q);
    }
    static std::vector<std::string> sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    struct person {
        int32_t id;
        std::string name;
        double amount;
    };
    std::vector<person> rows;
    sqlite3* db = nullptr;
    SVCservices beforeBreak;
    bool breaking = false;
    const FVALREF aId = col(peopleKind, 1), aName = col(peopleKind, 2), aAmount = col(peopleKind, 3);
    const FVALREF bId = col(otherKind, 1), bAmount = col(otherKind, 3);
    const FVALREF a = col(peopleKind, 0), b = col(otherKind, 0);
};

// ---- building conditions ----

TEST_F(Query, ConditionsBuildWithAndBindingTighterThanOr)
{
    struct step {
        int code;
        bool leaf;
    };
    struct {
        std::vector<int> codes;  // 1 stands for a leaf (code 20)
        std::string tree;
    } cases[] = {
        {{1, DMSRCHor, 1, DMSRCHand, 1}, "OR(20#2,AND(20#3,20#5))"},
        {{DMSRCHopen, 1, DMSRCHor, 1, DMSRCHclose, DMSRCHand, 1}, "AND(OR(20#3,20#4),20#5)"},
        {{1, DMSRCHand, 1, DMSRCHor, 1}, "OR(AND(20#2,20#3),20#5)"},
        {{1}, "E(20#2)"},
    };
    for (const auto& c : cases) {
        condition w;
        ASSERT_EQ(w.add(DMSRCHstart), 0);
        for (int code : c.codes)
            ASSERT_EQ(code == 1 ? w.leaf(DMSRCHequal, peopleKind, 1, 10) : w.add(code), 0);
        ASSERT_EQ(w.add(DMSRCHend), 0);
        EXPECT_EQ(shape(w.h), c.tree);
    }

    // NOT (A AND B) ends as OR of the negated leaves; a negated "contains" stays as it is.
    condition n;
    n.add(DMSRCHstart);
    n.add(DMSRCHopenNot);
    n.leaf(DMSRCHless, peopleKind, 1, 10);
    n.add(DMSRCHand);
    n.text(DMSRCHcontains, peopleKind, 2, "n");
    n.add(DMSRCHclose);
    ASSERT_EQ(n.add(DMSRCHend), 0);
    EXPECT_EQ(shape(n.h), "E(OR(11#3,23#4))");
}

TEST_F(Query, MisplacedCodesAndTooManyNodesAreRefused)
{
    struct {
        std::vector<int> codes;
        int error;
    } cases[] = {
        {{1, DMSRCHclose}, DMerrBadCondition},             // a close without an open
        {{DMSRCHopen, 1, DMSRCHend}, DMerrBadCondition},   // an open left at the end
        {{1, 1}, DMerrBadCondition},                       // two leaves with no operator
        {{DMSRCHand}, DMerrBadCondition},                  // an operator with nothing before it
        {{1, DMSRCHor, DMSRCHend}, DMerrBadCondition},     // an operator with nothing after it
    };
    for (const auto& c : cases) {
        condition w;
        w.add(DMSRCHstart);
        int e = 0;
        for (int code : c.codes)
            if (!e)
                e = code == 1 ? w.leaf(DMSRCHequal, peopleKind, 1, 1) : w.add(code);
        if (!e)
            e = w.add(DMSRCHend);
        EXPECT_EQ(e, c.error);
    }
    condition w;
    ASSERT_EQ(w.leaf(DMSRCHequal, peopleKind, 1, 1), DMerrBadCondition);  // no start: nothing to add to
    w.add(DMSRCHstart);
    // The root takes the first OR; 512 leaves and 510 more operators make 1023 nodes, and the
    // next one is refused.
    ASSERT_EQ(w.leaf(DMSRCHequal, peopleKind, 1, 1), 0);
    for (int k = 0; k < 511; ++k) {
        ASSERT_EQ(w.add(DMSRCHor), 0);
        ASSERT_EQ(w.leaf(DMSRCHequal, peopleKind, 1, k), 0) << k;
    }
    EXPECT_EQ(dmsearch(w.h).header()->count, DMsearchMaxNodes);
    EXPECT_EQ(w.add(DMSRCHor), DMerrTooManyNodes);
}

TEST_F(Query, TheEntriesAllocateAndFreeTheHandle)
{
    handle h;
    FVALREF c = aId;
    fldvalbuf v;
    v.setLong(1);
    EXPECT_EQ(DMsearchAdd(DMthreadCtx(), h, DMSRCHequal, &c, &v, false, 0), DMerrBadCondition);
    EXPECT_EQ(h.size(), DMsearchFirstBlock);  // made before the code was applied
    DMINSTfreeHandle(DMthreadCtx(), h);
    EXPECT_FALSE(h.hasData());
    DMINSTfreeHandle(DMthreadCtx(), h);  // twice is harmless
    EXPECT_FALSE(h.hasData());
    EXPECT_EQ(DMsearchMatches(DMthreadCtx(), h), 0);  // no condition accepts

    // The cursor list: the head's successor becomes the head; the only one leaves it empty.
    dmthreadctx* dm = DMthreadCtx();
    dmtablecursor one, two;
    DMlinkCursor(dm, &one);
    DMlinkCursor(dm, &two);
    EXPECT_EQ(DMfirstCursor(dm), &two);
    DMunlinkCursor(dm, &two);
    EXPECT_EQ(DMfirstCursor(dm), &one);
    DMunlinkCursor(dm, &one);
    EXPECT_EQ(DMfirstCursor(dm), nullptr);
}

TEST_F(Query, ACalculationConditionIsSplitIntoLeavesLeftToRight)
{
    // Token streams: a short reference is 0x80 | kind and the column; operators are single bytes.
    const uint8_t id = 0x80 | peopleKind, gt = 0x07, lt = 0x08, eq = 0x0A, andOp = 0x0D, orOp = 0x0E, q = 0x27;
    struct {
        std::vector<uint8_t> tokens;
        std::string tree;
        std::string where;
    } cases[] = {
        {{id, 1, gt, '3', andOp, id, 3, lt, '2', orOp, id, 2, eq, q, 'n', '1', q}, "E(OR(AND(10#4,12#5),20#6))",
         "(id > 3 AND amount < 2) OR name = 'n1'"},
        // "&" and "|" share one level: this is (id < 3 | id > 40) & amount > 4.
        {{id, 1, lt, '3', orOp, id, 1, gt, '4', '0', andOp, id, 3, gt, '4'}, "E(AND(OR(12#4,10#5),10#6))",
         "(id < 3 OR id > 40) AND amount > 4"},
        // A part that is no column comparison stays a calculation; a whole one that is, a leaf.
        {{id, 1, gt, '3', andOp, '1'}, "E(AND(10#3,31#4))", "id > 3"},
        {{id, 3, eq, '2'}, "E(20#2)", "amount = 2"},
        {{'(', id, 1, gt, '3', ')'}, "E(31#2)", "id > 3"},
    };
    for (auto& c : cases) {
        for (uint8_t& b : c.tokens)
            if (b == '(')
                b = 0x05;
            else if (b == ')')
                b = 0x06;
        condition w;
        w.add(DMSRCHstart);
        fldvalbuf v;
        v.setEmpty(fftBinary, 0);
        v.concatBinary(c.tokens.data(), int32_t(c.tokens.size()));
        ASSERT_EQ(w.add(DMSRCHcalcTrue, nullptr, &v, true), 0) << c.where;
        ASSERT_EQ(w.add(DMSRCHend), 0) << c.where;
        EXPECT_EQ(shape(w.h), c.tree) << c.where;
        dmcursor* cursor = nullptr;
        ASSERT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, false, &w.h, {{aId}}, cursor, false), 0);
        EXPECT_EQ(all(*cursor, {aId}), sqlite("SELECT id FROM p WHERE " + c.where + " ORDER BY id")) << c.where;
        DMINSTdeleteObject(cursor);
    }
}

TEST_F(Query, LikePatterns)
{
    struct {
        std::string text, pattern;
        bool match;
    } cases[] = {
        {"", "%", true},     {"abc", "%", true},  {"abc", "a%", true},  {"abc", "%c", true},
        {"abc", "a_c", true}, {"abc", "a_", false}, {"abc", "%b%", true}, {"abc", "%d%", false},
        {"aXbXc", "a%b%c", true}, {"ab", "a%b%c", false}, {"", "_", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DMSRCHlikeMatch(reinterpret_cast<const unsigned char*>(c.text.data()), int32_t(c.text.size()),
                                  reinterpret_cast<const unsigned char*>(c.pattern.data()),
                                  int32_t(c.pattern.size()), false),
                  c.match)
            << c.text << " " << c.pattern;
}

// ---- table cursors ----

TEST_F(Query, TableCursorsFilterAndSortLikeSqlite)
{
    struct {
        std::string where;  // sqlite's WHERE
        std::function<void(condition&)> build;
        std::vector<DMsortColumn> sort;
        std::string order;  // sqlite's ORDER BY
        bool indexed;       // an index gives the order: no array
    } cases[] = {
        {"name LIKE '%'", [](condition& w) { w.text(DMSRCHlike, peopleKind, 2, "%"); }, {{col(peopleKind, 1)}},
         "id", true},
        {"amount >= 2 AND id < 40", [](condition& w) {
             w.leaf(DMSRCHgreaterEqual, peopleKind, 3, 2);
             w.add(DMSRCHand);
             w.leaf(DMSRCHless, peopleKind, 1, 40);
         }, {{col(peopleKind, 3)}, {col(peopleKind, 1), true}}, "amount, id DESC", false},
        {"id = 3 OR name = 'n2'", [](condition& w) {
             w.leaf(DMSRCHequal, peopleKind, 1, 3);
             w.add(DMSRCHor);
             w.text(DMSRCHequal, peopleKind, 2, "n2");
         }, {{col(peopleKind, 2), true}, {col(peopleKind, 1)}}, "name DESC, id", false},
        {"NOT (id > 5 AND amount < 3)", [](condition& w) {
             w.add(DMSRCHopenNot);
             w.leaf(DMSRCHgreater, peopleKind, 1, 5);
             w.add(DMSRCHand);
             w.leaf(DMSRCHless, peopleKind, 3, 3);
             w.add(DMSRCHclose);
         }, {{col(peopleKind, 1), true}}, "id DESC", true},
    };
    {
        for (const auto& c : cases) {
            condition w;
            w.add(DMSRCHstart);
            c.build(w);
            ASSERT_EQ(w.add(DMSRCHend), 0) << c.where;
            dmcursor* cursor = nullptr;
            ASSERT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, false, &w.h, c.sort, cursor, false), 0) << c.where;
            EXPECT_FALSE(w.h.hasData());  // taken over
            auto* tc = static_cast<dmtablecursor*>(cursor);
            EXPECT_EQ(tc->sorted, !c.indexed) << c.where;
            EXPECT_EQ(all(*cursor, {aId}), sqlite("SELECT id FROM p WHERE " + c.where + " ORDER BY " + c.order))
                << c.where;
            DMINSTdeleteObject(cursor);
        }
    }
    EXPECT_EQ(DMfirstCursor(DMthreadCtx()), nullptr);
}

TEST_F(Query, SortedCursorsEndThenStartAgainAndDescendingStartsAtTheLastEntry)
{
    dmcursor* c = nullptr;
    ASSERT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, false, nullptr, {{aAmount}, {aId}}, c, false), 0);
    std::vector<std::string> first = all(*c, {aId});
    EXPECT_EQ(first, sqlite("SELECT id FROM p ORDER BY amount, id"));
    // all() met 22 after the last row; the next request starts again from the first.
    ASSERT_EQ(c->fetch(DMfetchNext, 1, true), 0);
    EXPECT_EQ(value(aId), first.front());
    ASSERT_EQ(c->fetch(DMfetchLast, 1, true), 0);
    EXPECT_EQ(value(aId), first.back());
    DMINSTdeleteObject(c);

    ASSERT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, false, nullptr, {{aId, true}}, c, false), 0);
    ASSERT_EQ(c->fetch(DMfetchFirst, 1, true), 0);
    EXPECT_EQ(value(aId), "50");
    DMINSTdeleteObject(c);

    // The order is made once: a record deleted afterwards answers 23 where it stood.
    ASSERT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, false, nullptr, {{aAmount}, {aId}}, c, false), 0);
    ASSERT_EQ(findId(20), DMfound);
    ASSERT_EQ(DMdeleteBinding(nullptr, a, false), 0);
    std::vector<int> answers;
    for (int r = c->fetch(DMfetchFirst, 1, true); r != DMerrNoRecord && answers.size() < 20;
         r = c->fetch(DMfetchNext, 1, true))
        answers.push_back(r);
    EXPECT_EQ(answers.size(), rows.size());
    EXPECT_EQ(std::count(answers.begin(), answers.end(), DMerrRecordGone), 1);
    DMINSTdeleteObject(c);

    // A user break while sorting ends the open with 3 and leaves no cursor.
    breakOn();
    EXPECT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, false, nullptr, {{aAmount}}, c, false), DMerrCancelled);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(DMfirstCursor(DMthreadCtx()), nullptr);
}

TEST_F(Query, SortsStayInOrderWhenKeyImagesRunOutAndCancelWhenEntriesDoNot)
{
    auto add = [&](int32_t from, int32_t to) {
        work w(dm);
        for (int32_t i = from; i < to; ++i) {
            std::string name = "k" + std::to_string(i % 7);
            ASSERT_EQ(insert(w.t, i, name, i % 6), 0);
            exec("INSERT INTO p VALUES (" + std::to_string(i) + ",'" + name + "'," + std::to_string(i % 6) + ")");
        }
        ASSERT_EQ(w.commit(), 0);
    };
    add(200, 260);
    std::vector<int> shown;
    DMservices saved = DMserviceTable(), s = saved;
    s.showError = [&](int n) { shown.push_back(n); };
    DMsetServices(s);
    // 1000 bytes take the entries of the 74 records but the key images of only a few.
    DMsetSortMemoryLimit(1000);
    std::vector<DMsortColumn> order{{aName, true}, {aId}};
    dmcursor* c = nullptr;
    ASSERT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, false, nullptr, order, c, false), 0);
    auto* tc = static_cast<dmtablecursor*>(c);
    EXPECT_GT(tc->keptImages, 0);
    EXPECT_LT(tc->keptImages, 74);
    EXPECT_EQ(all(*c, {aId}), sqlite("SELECT id FROM p ORDER BY name DESC, id"));
    DMINSTdeleteObject(c);

    DMJOINoptions o;
    o.sort = &order;
    dmjoincursor* q = nullptr;
    ASSERT_EQ(DMJOINopen(DMthreadCtx(), {a}, nullptr, o, q), 0);
    ASSERT_TRUE(q->collected);
    EXPECT_GT(q->rowsWithImage, 0);
    EXPECT_LT(q->rowsWithImage, q->rowCount);
    EXPECT_EQ(all(*q, {aId}), sqlite("SELECT id FROM p ORDER BY name DESC, id"));
    DMINSTdeleteObject(q);
    EXPECT_TRUE(shown.empty());

    // Rows (or entries) that do not fit even with every image given up: message 9110 and 3.
    ASSERT_EQ(DMJOINopen(DMthreadCtx(), {a, b}, nullptr, o, q), DMerrCancelled);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(shown, std::vector<int>{DMerrNoSortMemory});
    add(260, 400);
    EXPECT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, false, nullptr, order, c, false), DMerrCancelled);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(shown, (std::vector<int>{DMerrNoSortMemory, DMerrNoSortMemory}));
    EXPECT_EQ(DMfirstCursor(DMthreadCtx()), nullptr);
    DMsetServices(saved);
}

TEST_F(Query, AnExactKeyCursorStopsWhereTheKeyChanges)
{
    condition w;
    w.add(DMSRCHstart);
    w.text(DMSRCHequal, peopleKind, 2, "n1");
    w.add(DMSRCHend);
    dmcursor* c = nullptr;
    ASSERT_EQ(DMopenCursor(DMthreadCtx(), a, nullptr, true, &w.h, {}, c, false), 0);
    EXPECT_EQ(static_cast<dmtablecursor*>(c)->indexColumn, 2);  // the search's key range chose NAME
    EXPECT_EQ(sorted(all(*c, {aId})), sorted(sqlite("SELECT id FROM p WHERE name = 'n1'")));
    DMINSTdeleteObject(c);
}

// ---- the query ----

TEST_F(Query, UnrelatedTablesRunTheSecondOutsideAndAJoinedOneInside)
{
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open({a, b}, nullptr, q), 0);
    ASSERT_EQ(q->steps.size(), 2u);
    EXPECT_EQ(q->firstStep->reference().getKind(), otherKind);  // b is the outer loop
    auto got = all(*q, {aId, bId});
    EXPECT_EQ(got.size(), rows.size() * rows.size());
    EXPECT_EQ(sorted(got), sorted(sqlite("SELECT a.id, b.id FROM p a, p b")));
    // Rows come in the order of b, then a.
    EXPECT_EQ(got[0].substr(got[0].find('|')), got[1].substr(got[1].find('|')));
    EXPECT_EQ(q->fetch(DMfetchLast, 1, true), DMerrNoRecord);  // a streamed query goes forwards only
    EXPECT_EQ(q->fetch(DMfetchPrevious, 1, true), DMerrNoRecord);
    DMINSTdeleteObject(q);

    // Sorted by a, then b: the loops follow the sort, a outside; the rows are sorted all the same.
    std::vector<DMsortColumn> sort{{aId}, {bId, true}};
    DMJOINoptions o;
    o.sort = &sort;
    ASSERT_EQ(open({a, b}, nullptr, q, o), 0);
    EXPECT_EQ(q->firstStep->reference().getKind(), peopleKind);
    EXPECT_EQ(all(*q, {aId, bId}), sqlite("SELECT a.id, b.id FROM p a, p b ORDER BY a.id, b.id DESC"));
    EXPECT_EQ(DMINSTcallObject(DMthreadCtx(), q, DMfetchLast, 1, 1), 0);  // collected: any direction
    EXPECT_EQ(value(aId) + "|" + value(bId), "50|1");
    DMINSTdeleteObject(q);

    // b.ID = a.AMOUNT: b runs inside a.
    condition w;
    w.add(DMSRCHstart);
    ASSERT_EQ(w.joined(DMSRCHequal, otherKind, 1, peopleKind, 3), 0);
    w.add(DMSRCHend);
    ASSERT_EQ(open({a, b}, &w, q), 0);
    EXPECT_EQ(q->firstStep->reference().getKind(), peopleKind);
    EXPECT_EQ(sorted(all(*q, {aId, bId})), sorted(sqlite("SELECT a.id, b.id FROM p a, p b WHERE b.id = a.amount")));
    DMINSTdeleteObject(q);
}

// The steps take their buffers and index entries again without asking while the rows are
// gathered; past the gathering they ask. A table bound anew between fetches (its old buffer freed)
// is read through the new binding, streamed or collected.
TEST_F(Query, AJoinFetchedAfterItsTableIsBoundAnewReadsTheNewBinding)
{
    const char* expected = "SELECT a.id, b.id FROM p a, p b WHERE b.id = a.amount";
    for (bool collected : {false, true}) {
        condition w;
        w.add(DMSRCHstart);
        ASSERT_EQ(w.joined(DMSRCHequal, otherKind, 1, peopleKind, 3), 0);
        w.add(DMSRCHend);
        DMJOINoptions o;
        o.collectFirst = collected;
        dmjoincursor* q = nullptr;
        ASSERT_EQ(open({a, b}, &w, q, o), 0);
        ASSERT_EQ(q->fetch(DMfetchFirst, 1, true), 0);
        ASSERT_EQ(q->fetch(DMfetchNext, 1, true), 0);
        // The inner table's group freed with its buffer, and the kind bound again.
        vargroup* old = groups.back();
        ASSERT_EQ(old->key, otherKind);
        VARTfreeGroup(VARTtableOf(nullptr), old);
        groups.pop_back();
        bind(otherKind, 0);
        EXPECT_EQ(sorted(all(*q, {aId, bId})), sorted(sqlite(expected))) << (collected ? "collected" : "streamed");
        DMINSTdeleteObject(q);
    }
}

TEST_F(Query, AnOuterJoinGivesOneNullRowWhereNothingMatches)
{
    // FROM a LEFT JOIN b ON b.ID = a.AMOUNT: the optional side's condition, or no record there.
    condition w;
    w.add(DMSRCHstart);
    w.add(DMSRCHopen);
    w.joined(DMSRCHequal, otherKind, 1, peopleKind, 3);
    w.add(DMSRCHor);
    FVALREF none = bId;
    w.add(DMSRCHnoRecord, &none);
    w.add(DMSRCHclose);
    w.add(DMSRCHand);
    w.leaf(DMSRCHless, peopleKind, 1, 30);
    ASSERT_EQ(w.add(DMSRCHend), 0);
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open({b, a}, &w, q), 0);
    EXPECT_EQ(q->firstStep->reference().getKind(), peopleKind);  // the optional side inside
    auto got = all(*q, {aId, bId});
    EXPECT_EQ(sorted(got), sorted(sqlite("SELECT a.id, b.id FROM p a LEFT JOIN p b ON b.id = a.amount WHERE a.id < 30")));
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("4|NULL")), 1);  // amount 0: one NULL row
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("5|1")), 1);     // a match: no NULL row
    DMINSTdeleteObject(q);
}

TEST_F(Query, AQueryOf255StepsOpensAnd256AreRefused)
{
    std::vector<FVALREF> tables(255, a);
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open(tables, nullptr, q), 0);
    EXPECT_EQ(q->steps.size(), 255u);
    DMINSTdeleteObject(q);
    tables.push_back(a);
    condition w;
    w.add(DMSRCHstart);
    w.leaf(DMSRCHequal, peopleKind, 1, 1);
    w.add(DMSRCHend);
    EXPECT_EQ(open(tables, &w, q), DMerrTooManySteps);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(DMfirstCursor(DMthreadCtx()), nullptr);  // nothing half made is left
}

TEST_F(Query, SortedQueriesMatchSqliteAndKeepExactlyTheMaximumRows)
{
    struct {
        std::vector<DMsortColumn> sort;
        std::string order;
    } cases[] = {
        {{{bId, true}, {aId}}, "b.id DESC, a.id"},  // a key of the inner table: collected
        {{{aName}, {aId, true}}, "a.name, a.id DESC"},
    };
    {
        for (const auto& c : cases) {
            condition w;
            w.add(DMSRCHstart);
            w.joined(DMSRCHequal, otherKind, 1, peopleKind, 3);
            w.add(DMSRCHend);
            DMJOINoptions o;
            o.sort = &c.sort;
            dmjoincursor* q = nullptr;
            ASSERT_EQ(open({a, b}, &w, q, o), 0);
            EXPECT_TRUE(q->collected);
            std::vector<std::string> want =
                sqlite("SELECT a.id, b.id FROM p a, p b WHERE b.id = a.amount ORDER BY " + c.order);
            EXPECT_EQ(all(*q, {aId, bId}), want) << c.order;
            // From the last row backwards, and nothing before the first.
            ASSERT_EQ(q->fetch(DMfetchLast, 1, true), 0);
            EXPECT_EQ(value(aId) + "|" + value(bId), want.back());
            ASSERT_EQ(q->fetch(DMfetchFirst, 1, true), 0);
            EXPECT_EQ(q->fetch(DMfetchPrevious, 1, true), DMerrNoRecord);
            DMINSTdeleteObject(q);

            o.maximumRows = 3;
            ASSERT_EQ(open({a, b}, nullptr, q, o), 0);
            EXPECT_EQ(q->rowCount, 3);
            EXPECT_EQ(all(*q, {aId}).size(), 3u);
            DMINSTdeleteObject(q);
        }
    }
}

// The rows of a sort are ordered by a prefix of their first key before the whole keys: whole
// numbers below zero and above, text, numbers with fractions, either direction, ties broken by
// the next key. Each order ends in a key no two rows share, so sqlite3 gives the one order.
TEST_F(Query, SortsByEveryKindOfFirstKeyMatchSqlite)
{
    {
        work w(dm);
        const std::vector<person> more = {{-7, "m", -1.5}, {-2147483647, "a", 2.25}, {2147483647, "zz", -3},
                                          {-1, "n1", 0.5},  {0, "b", 7}};
        for (const person& r : more) {
            ASSERT_EQ(insert(w.t, r.id, r.name, r.amount), 0);
            exec("INSERT INTO p VALUES (" + std::to_string(r.id) + ",'" + r.name + "'," + std::to_string(r.amount) +
                 ")");
        }
        ASSERT_EQ(w.commit(), 0);
    }
    struct {
        std::vector<DMsortColumn> sort;
        std::string order;
    } cases[] = {
        {{{aId}}, "id"},
        {{{aId, true}}, "id DESC"},
        {{{aName}, {aId}}, "name, id"},
        {{{aName, true}, {aId, true}}, "name DESC, id DESC"},
        {{{aAmount}, {aId}}, "amount, id"},
        {{{aAmount, true}, {aName}, {aId}}, "amount DESC, name, id"},
    };
    for (const auto& c : cases) {
        DMJOINoptions o;
        o.sort = &c.sort;
        o.collectFirst = true;
        dmjoincursor* q = nullptr;
        ASSERT_EQ(open({a}, nullptr, q, o), 0) << c.order;
        EXPECT_EQ(all(*q, {aId}), sqlite("SELECT id FROM p ORDER BY " + c.order)) << c.order;
        DMINSTdeleteObject(q);
    }
}

TEST_F(Query, DistinctDropsARowEqualToThePreviousOne)
{
    std::vector<FVALREF> vars{aAmount};
    std::vector<DMsortColumn> sort{{aAmount}};
    DMJOINoptions o;
    o.variables = &vars;
    o.distinct = true;
    dmjoincursor* q = nullptr;
    // Sorted, every duplicate is adjacent and goes.
    o.sort = &sort;
    ASSERT_EQ(open({a}, nullptr, q, o), 0);
    EXPECT_EQ(all(*q, {aAmount}), sqlite("SELECT DISTINCT CAST(amount AS INTEGER) FROM p ORDER BY amount"));
    DMINSTdeleteObject(q);
    // Streamed, only adjacent duplicates go: compared as a set with sqlite's.
    o.sort = nullptr;
    ASSERT_EQ(open({a}, nullptr, q, o), 0);
    auto got = all(*q, {aAmount});
    std::set<std::string> unique(got.begin(), got.end());
    auto want = sqlite("SELECT DISTINCT CAST(amount AS INTEGER) FROM p");
    EXPECT_EQ(unique, std::set<std::string>(want.begin(), want.end()));
    for (size_t k = 1; k < got.size(); ++k)
        EXPECT_NE(got[k], got[k - 1]);
    DMINSTdeleteObject(q);
}

TEST_F(Query, AnIndexedOrderStreamsOnlyOverABigFileOrWhenTheSearchAgrees)
{
    // NAME has an index, so does ID; the WHERE prefers the ID index.
    auto openByName = [&](dmjoincursor*& q) {
        condition w;
        w.add(DMSRCHstart);
        w.leaf(DMSRCHgreaterEqual, peopleKind, 1, 0);
        w.add(DMSRCHend);
        std::vector<DMsortColumn> sort{{aName}};
        DMJOINoptions o;
        o.sort = &sort;
        return open({a}, &w, q, o);
    };
    dmjoincursor* q = nullptr;
    ASSERT_EQ(openByName(q), 0);
    EXPECT_TRUE(q->collected);  // 14 records: the search's index is kept, the rows sorted
    std::vector<std::string> small = all(*q, {aName});
    EXPECT_EQ(small, sqlite("SELECT name FROM p ORDER BY name"));
    DMINSTdeleteObject(q);

    // Without a search, or ordered by the column the search uses, the index streams.
    std::vector<DMsortColumn> byId{{aId, true}};
    DMJOINoptions o;
    o.sort = &byId;
    ASSERT_EQ(open({a}, nullptr, q, o), 0);
    EXPECT_FALSE(q->collected);
    EXPECT_EQ(all(*q, {aId}), sqlite("SELECT id FROM p ORDER BY id DESC"));
    DMINSTdeleteObject(q);

    {
        work w(dm);
        exec("BEGIN");
        for (int32_t i = 100; i < 100 + 5000; ++i) {
            std::string name = "m" + std::to_string(i % 97);
            ASSERT_EQ(insert(w.t, i, name, i % 13), 0);
            exec("INSERT INTO p VALUES (" + std::to_string(i) + ",'" + name + "'," + std::to_string(i % 13) + ")");
        }
        exec("COMMIT");
        ASSERT_EQ(w.commit(), 0);
    }
    ASSERT_EQ(openByName(q), 0);
    EXPECT_FALSE(q->collected);  // more than 5000 records: the ORDER BY index streams
    std::vector<std::string> names = all(*q, {aName});
    EXPECT_EQ(names.size(), 5014u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    DMINSTdeleteObject(q);

    // No index on AMOUNT: the rows are collected, and the store grows past its first 100000 bytes.
    std::vector<DMsortColumn> byAmount{{aAmount, true}, {aId}};
    o.sort = &byAmount;
    ASSERT_EQ(open({a}, nullptr, q, o), 0);
    EXPECT_TRUE(q->collected);
    EXPECT_EQ(q->rowCount, 5014);
    EXPECT_EQ(all(*q, {aId}), sqlite("SELECT id FROM p ORDER BY amount DESC, id"));
    DMINSTdeleteObject(q);
}

TEST_F(Query, AComputedColumnRunsInsideTheFilesItReadsAndIsNeverCutShort)
{
    constexpr int32_t holderKind = 8;  // the computed value goes into a column of a binding of its own
    bind(holderKind, 0);
    // a.AMOUNT * 10 + 0 + 0 ...: more than 256 bytes of tokens.
    std::vector<uint8_t> tokens{static_cast<uint8_t>(0x80 | peopleKind), 3, 0x03, '1', '0'};
    while (tokens.size() <= 300) {
        tokens.push_back(0x01);
        tokens.push_back('0');
    }
    std::vector<DMJOINcomputed> computed{{col(holderKind, 3), tokens}, {col(holderKind, 1), {}}};
    condition w;
    w.add(DMSRCHstart);
    w.leaf(DMSRCHgreater, holderKind, 3, 20);
    w.add(DMSRCHend);
    DMJOINoptions o;
    o.computed = &computed;
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open({a}, &w, q, o), 0);
    ASSERT_EQ(q->steps.size(), 2u);  // the empty calculation gets no step
    EXPECT_TRUE(q->firstStep->isFileStep);
    EXPECT_EQ(sorted(all(*q, {aId})), sorted(sqlite("SELECT id FROM p WHERE amount * 10 > 20")));
    DMINSTdeleteObject(q);

    // Collected and sorted by the file's column, the computed value is computed again per row.
    std::vector<DMsortColumn> sort{{aId, true}};
    o.sort = &sort;
    o.collectFirst = true;
    condition again;
    again.add(DMSRCHstart);
    again.leaf(DMSRCHgreater, holderKind, 3, 20);
    again.add(DMSRCHend);
    ASSERT_EQ(open({a}, &again, q, o), 0);
    EXPECT_TRUE(q->collected);
    EXPECT_EQ(all(*q, {aId, col(holderKind, 3)}),
              sqlite("SELECT id, CAST(amount * 10 AS INTEGER) FROM p WHERE amount * 10 > 20 ORDER BY id DESC"));
    DMINSTdeleteObject(q);
}

TEST_F(Query, RowsCollectedThroughTheIndexOfTheirOneKeyComeInOrderUnsorted)
{
    // Collected first and ordered by ID: the walk takes the ID index, which the search's range
    // would take anyway, so the rows come in order and are not sorted. A search that walks
    // another index, a key in the other direction or a second key sort as before.
    struct {
        std::string where;  // over PEOPLE (NAME is text: its leaf takes the NAME index)
        std::vector<DMsortColumn> sort;
        std::string order;
        bool walkOrdered;
    } cases[] = {
        {"id > 2", {{col(peopleKind, 1)}}, "id", true},
        {"", {{col(peopleKind, 1)}}, "id", true},
        {"name = 'n1'", {{col(peopleKind, 1)}}, "id", false},
        {"id > 2", {{col(peopleKind, 1), true}}, "id DESC", false},
        {"id > 2", {{col(peopleKind, 3)}, {col(peopleKind, 1)}}, "amount, id", false},
    };
    for (const auto& c : cases) {
        condition w;
        w.add(DMSRCHstart);
        if (c.where == "id > 2")
            w.leaf(DMSRCHgreater, peopleKind, 1, 2);
        else if (!c.where.empty())
            w.text(DMSRCHequal, peopleKind, 2, "n1");
        w.add(DMSRCHend);
        DMJOINoptions o;
        o.sort = &c.sort;
        o.collectFirst = true;
        dmjoincursor* q = nullptr;
        ASSERT_EQ(open({a}, c.where.empty() ? nullptr : &w, q, o), 0) << c.where;
        EXPECT_TRUE(q->collected);
        EXPECT_EQ(q->walkOrdered, c.walkOrdered) << c.where << " by " << c.order;
        EXPECT_EQ(all(*q, {aId}), sqlite("SELECT id FROM p" + (c.where.empty() ? "" : " WHERE " + c.where) +
                                         " ORDER BY " + c.order))
            << c.where << " by " << c.order;
        DMINSTdeleteObject(q);
    }
}

// Rows fetched one at a time: from an entry that met every bound the walk steps on without asking
// the bounds again, while nothing changed; a record written between two fetches has the next step
// ask them again. Either way the rows are those sqlite3 finds.
TEST_F(Query, AStreamedRangeAsksItsBoundsAgainOnlyAfterAChange)
{
    const std::string sql = "SELECT id FROM p WHERE id > 3 AND id <= 40 ORDER BY id";
    for (bool changeBetween : {false, true}) {
        condition w;
        w.add(DMSRCHstart);
        w.leaf(DMSRCHgreater, peopleKind, 1, 3);
        w.add(DMSRCHand);
        w.leaf(DMSRCHlessEqual, peopleKind, 1, 40);
        w.add(DMSRCHend);
        dmjoincursor* q = nullptr;
        ASSERT_EQ(open({a}, &w, q), 0);
        ASSERT_FALSE(q->collected);
        std::vector<std::string> got;
        for (int r = q->fetch(DMfetchFirst, 1, true); r == 0; r = q->fetch(DMfetchNext, 1, true)) {
            got.push_back(value(aId));
            if (changeBetween && got.size() == 3) {
                // Through the other binding: the walked buffer stays on its record.
                ASSERT_EQ(findId(50, otherKind), DMfound);
                fldvalbuf name;
                name.setChar(str255("moved", STRtagInternal), 0);
                set(otherKind, 2, name);
                ASSERT_EQ(DMwriteRecord(nullptr, refTo(otherKind, 0), false, 0), 0);
            }
        }
        EXPECT_EQ(got, sqlite(sql)) << changeBetween;
        // The seek to the start, the step from the entry it found (a seek decides no leaf by its
        // key) and the one to the entry past 40 that ends the walk; after the change, the step
        // from the entry the walk stood on asks once more.
        EXPECT_EQ(static_cast<dmjoinfilestep*>(q->firstStep)->boundsAsked, changeBetween ? 4u : 3u);
        DMINSTdeleteObject(q);
    }
}

// An inner walk whose seek lands on the one entry a unique index holds for the value it must
// equal ends at its next step without asking its bounds again; a value with no entry (amount 0)
// ends as the bounds end it.
TEST_F(Query, AStreamedJoinEndsAnInnerWalkPastItsOneEqualEntry)
{
    condition w;
    w.add(DMSRCHstart);
    ASSERT_EQ(w.joined(DMSRCHequal, otherKind, 1, peopleKind, 3), 0);
    w.add(DMSRCHend);
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open({a, b}, &w, q), 0);
    ASSERT_FALSE(q->collected);
    const std::vector<std::string> got = all(*q, {aId, bId});
    EXPECT_EQ(sorted(got), sorted(sqlite("SELECT a.id, b.id FROM p a, p b WHERE b.id = a.amount")));
    EXPECT_EQ(static_cast<dmjoinfilestep*>(q->lastStep)->lastEqualEnds, got.size());
    DMINSTdeleteObject(q);
}

TEST_F(Query, AUserBreakWhileCollectingEndsTheOpenWith3)
{
    breakOn();
    std::vector<DMsortColumn> sort{{aAmount}};
    DMJOINoptions o;
    o.sort = &sort;
    dmjoincursor* q = nullptr;
    EXPECT_EQ(open({a, b}, nullptr, q, o), DMerrCancelled);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(DMfirstCursor(DMthreadCtx()), nullptr);
}

TEST_F(Query, AColumnEqualToAValueSeeksAndStopsOnTheIndex)
{
    // id = 5 on the ID index: the walk seeks to 5 and stops after it, reading no further entries.
    condition w;
    w.add(DMSRCHstart);
    w.leaf(DMSRCHequal, peopleKind, 1, 5);
    w.add(DMSRCHend);
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open({a}, &w, q), 0);
    EXPECT_EQ(all(*q, {aId}), std::vector<std::string>{"5"});
    // The seek to 5 alone: the walk starts there, not at the first entry, and as the ID index is
    // unique no entry after 5 can be equal, so the walk stops without reading another.
    EXPECT_EQ(static_cast<dmjoinfilestep*>(q->firstStep)->reads, 1u);
    DMINSTdeleteObject(q);

    // NAME = 'n1' on the NAME index, which is not unique: the seek, the three entries after it that
    // are equal too, and the first one beyond them, which ends the walk.
    condition named;
    named.add(DMSRCHstart);
    named.text(DMSRCHequal, peopleKind, 2, "n1");
    named.add(DMSRCHend);
    ASSERT_EQ(open({a}, &named, q), 0);
    EXPECT_EQ(sorted(all(*q, {aId})), sorted(sqlite("SELECT id FROM p WHERE name = 'n1'")));
    EXPECT_EQ(static_cast<dmjoinfilestep*>(q->firstStep)->reads, 5u);
    DMINSTdeleteObject(q);

    // Ranges in both directions of the walk agree with sqlite.
    struct {
        int low, high;
    } ranges[] = {{3, 20}, {0, 2}, {45, 100}};
    for (bool descending : {false, true})
        for (const auto& r : ranges) {
            condition c;
            c.add(DMSRCHstart);
            c.leaf(DMSRCHgreater, peopleKind, 1, r.low);
            c.add(DMSRCHand);
            c.leaf(DMSRCHlessEqual, peopleKind, 1, r.high);
            c.add(DMSRCHend);
            std::vector<DMsortColumn> sort{{aId, descending}};
            DMJOINoptions o;
            o.sort = &sort;
            ASSERT_EQ(open({a}, &c, q, o), 0);
            EXPECT_EQ(all(*q, {aId}), sqlite("SELECT id FROM p WHERE id > " + std::to_string(r.low) + " AND id <= " +
                                             std::to_string(r.high) + " ORDER BY id" + (descending ? " DESC" : "")))
                << r.low << ".." << r.high << (descending ? " descending" : "");
            DMINSTdeleteObject(q);
        }
}

// A binding whose name column is shorter than the file's: the seek of a bound goes through the
// binding's column (the value cut short) and lands before the entry the walk stands on. The walk
// steps on from there instead of seeking back to it for ever.
TEST_F(Query, ASeekThatLandsBeforeTheWalkLetsItStepOn)
{
    recdef* shortNames = peopleDefinition();
    RECDEFsetColumnType(*shortNames, 2, fftdesc{fftChar, 0, 1});
    bind(peopleKind, 0, shortNames);
    condition named;
    named.add(DMSRCHstart);
    named.text(DMSRCHequal, peopleKind, 2, "n1");
    named.add(DMSRCHend);
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open({a}, &named, q), 0);
    const std::vector<std::string> found = all(*q, {aId});
    EXPECT_LE(found.size(), 14u);
    DMINSTdeleteObject(q);
}

// ---- connected files ----

constexpr int32_t ordersKind = 7;

// ORDERS (CUSTOMER, ITEM) connected to PEOPLE: each order's parent is the person who was current
// when it was written.
class Connected : public Query {
protected:
    void SetUp() override
    {
        Query::SetUp();
        int error = 0;
        def = RECDEFinit(error);
        RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnName(*def, 1, str255("CUSTOMER", STRtagInternal));
        RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 20});
        RECDEFsetColumnName(*def, 2, str255("ITEM", STRtagInternal));
        RECDEFsetConnection(*def, str255("PEOPLE", STRtagInternal), true);
        {
            work w(dm);
            ASSERT_NE(DMcreateClass(w.t, *f, str255("ORDERS", STRtagInternal), *def, nullptr, 0), nullptr);
            ASSERT_EQ(w.commit(), 0);
        }
        vargroup& g = bind(ordersKind, 0, def);
        g.name = str255("ORDERS", STRtagInternal);
        exec("CREATE TABLE o (customer INTEGER, item TEXT)");
        for (auto [customer, item] : std::vector<std::pair<int, std::string>>{
                 {1, "pen"}, {1, "ink"}, {3, "cup"}, {10, "hat"}, {10, "box"}, {10, "key"}}) {
            ASSERT_EQ(findId(customer), DMfound) << customer;
            ASSERT_EQ(DMclearRecord(nullptr, orders), 0);
            setLong(ordersKind, 1, customer);
            fldvalbuf v;
            v.setChar(str255(item.c_str(), STRtagInternal), 0);
            set(ordersKind, 2, v);
            ASSERT_EQ(DMupdateAll(nullptr, orders, true, false), 0);
            exec("INSERT INTO o VALUES (" + std::to_string(customer) + ",'" + item + "')");
        }
    }
    recdef* def = nullptr;  // the group's
    const FVALREF orders = col(ordersKind, 0), oCustomer = col(ordersKind, 1), oItem = col(ordersKind, 2);
};

TEST_F(Connected, AutomaticJoinsRunTheParentInsideItsChild)
{
    DMJOINoptions o;
    o.noAutomaticJoins = false;
    dmjoincursor* q = nullptr;
    ASSERT_EQ(DMJOINopen(DMthreadCtx(), {a, orders}, nullptr, o, q), 0);
    EXPECT_EQ(q->firstStep->reference().getKind(), ordersKind);
    std::vector<std::string> want = sqlite("SELECT o.item, p.id FROM o, p WHERE p.id = o.customer");
    EXPECT_EQ(sorted(all(*q, {oItem, aId})), sorted(want));
    DMINSTdeleteObject(q);

    // The statement's own connection test, written on the child's side, is kept (and evaluated
    // at the deeper step, the parent's); no automatic one is added beside it.
    condition w;
    w.add(DMSRCHstart);
    FVALREF child = col(ordersKind, 1);
    fldvalbuf parentKind;
    parentKind.setLong(peopleKind);
    ASSERT_EQ(w.add(DMSRCHisParentOf, &child, &parentKind), 0);
    w.add(DMSRCHend);
    ASSERT_EQ(DMJOINopen(DMthreadCtx(), {a, orders}, &w.h, o, q), 0);
    EXPECT_EQ(q->firstStep->reference().getKind(), ordersKind);
    int leaves = 0;
    dmsearch s(q->search);
    for (dmsearchnode* n = s.nextNode(nullptr); n; n = s.nextNode(n))
        if (dmsearch::isLeaf(n->code)) {
            ++leaves;
            EXPECT_EQ(n->code, DMSRCHhasParent);  // reversed to the parent's side
            EXPECT_EQ(n->table, 2);
        }
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(sorted(all(*q, {oItem, aId})), sorted(want));
    DMINSTdeleteObject(q);

}

TEST_F(Connected, WithoutJoinsEveryOrderMeetsEveryPersonStreamedOrSorted)
{
    std::vector<DMsortColumn> sort{{oItem}, {aId, true}};
    for (bool sorting : {false, true}) {
        DMJOINoptions o;
        o.sort = sorting ? &sort : nullptr;
        dmjoincursor* q = nullptr;
        ASSERT_EQ(DMJOINopen(DMthreadCtx(), {orders, a}, nullptr, o, q), 0);
        auto got = all(*q, {oItem, aId});
        auto want = sqlite("SELECT o.item, p.id FROM o, p ORDER BY o.item, p.id DESC");
        EXPECT_EQ(sorting ? got : sorted(got), sorting ? want : sorted(want));
        DMINSTdeleteObject(q);
    }
}

TEST_F(Connected, ACursorThroughAConnectionWalksTheChildrenOfTheCurrentParent)
{
    for (int customer : {1, 3, 10, 20}) {
        ASSERT_EQ(findId(customer), DMfound);
        dmcursor* c = nullptr;
        FVALREF parent = col(peopleKind, 1);
        ASSERT_EQ(DMopenCursor(DMthreadCtx(), orders, &parent, false, nullptr, {{oItem}}, c, false), 0);
        EXPECT_EQ(all(*c, {oItem}),
                  sqlite("SELECT item FROM o WHERE customer = " + std::to_string(customer) + " ORDER BY item"))
            << customer;
        DMINSTdeleteObject(c);
    }
}

}  // namespace

// The records a collected query read while it gathered its rows, and the inner records its
// fetches read, are handed to the fetches after without being read again, until anything changes
// a file: from then on each fetch reads its records, and a row changed since shows as it now is.
TEST_F(Query, CollectedRowsKeepTheirRecordsUntilAFileChanges)
{
    // b.ID = a.AMOUNT (each open takes its condition over).
    condition w[3];
    for (condition& c : w) {
        c.add(DMSRCHstart);
        ASSERT_EQ(c.joined(DMSRCHequal, otherKind, 1, peopleKind, 3), 0);
        c.add(DMSRCHend);
    }
    const std::string sql = "SELECT a.id, a.name, b.id FROM p a, p b WHERE b.id = a.amount";
    DMJOINoptions o;
    o.collectFirst = true;
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open({a, b}, &w[0], q, o), 0);
    EXPECT_EQ(sorted(all(*q, {aId, aName, bId})), sorted(sqlite(sql)));
    EXPECT_GT(q->keptTaken, 0u) << "the outer records were read once, while gathering";
    // Fetched again, backwards too: the same rows.
    std::vector<std::string> backwards;
    for (int r = q->fetch(DMfetchLast, 1, true); r == 0; r = q->fetch(DMfetchPrevious, 1, true))
        backwards.push_back(value(aId) + "|" + value(aName) + "|" + value(bId));
    EXPECT_EQ(sorted(backwards), sorted(sqlite(sql)));
    DMINSTdeleteObject(q);

    // A row rewritten between the gathering and the fetch is fetched as it now is.
    ASSERT_EQ(open({a, b}, &w[1], q, o), 0);
    ASSERT_EQ(findId(3, otherKind), DMfound);
    fldvalbuf name;
    name.setChar(str255("changed", STRtagInternal), 0);
    set(otherKind, 2, name);
    ASSERT_EQ(DMwriteRecord(nullptr, refTo(otherKind, 0), false, 0), 0);
    exec("UPDATE p SET name = 'changed' WHERE id = 3");
    const uint32_t before = q->keptTaken;
    EXPECT_EQ(sorted(all(*q, {aId, aName, bId})), sorted(sqlite(sql)));
    EXPECT_EQ(q->keptTaken, before) << "nothing kept is taken once a file changed";
    DMINSTdeleteObject(q);

    // The inner records a fetch read are kept for the rows after it that meet them, until a change.
    const std::string both = "SELECT a.id, a.name, b.id, b.name FROM p a, p b WHERE b.id = a.amount";
    const FVALREF bName = col(otherKind, 2);
    ASSERT_EQ(open({a, b}, &w[2], q, o), 0);
    EXPECT_EQ(sorted(all(*q, {aId, aName, bId, bName})), sorted(sqlite(both)));
    const uint32_t once = q->keptTaken;
    EXPECT_EQ(sorted(all(*q, {aId, aName, bId, bName})), sorted(sqlite(both)));
    EXPECT_GE(q->keptTaken, once + rows.size()) << "fetched again, every inner record is kept";
    ASSERT_EQ(findId(2, otherKind), DMfound);
    name.setChar(str255("twice", STRtagInternal), 0);
    set(otherKind, 2, name);
    ASSERT_EQ(DMwriteRecord(nullptr, refTo(otherKind, 0), false, 0), 0);
    exec("UPDATE p SET name = 'twice' WHERE id = 2");
    EXPECT_EQ(sorted(all(*q, {aId, aName, bId, bName})), sorted(sqlite(both)));
    DMINSTdeleteObject(q);
}

// A range of one table decided by its index keys takes the entries of a leaf that meet it one
// after the other without standing its buffer on each: over many leaves, across the progress shown
// every 20 rows and the polls of the user's break, the rows are those sqlite3 finds, and the
// buffer ends on the record where a walk that reads every record ends.
TEST_F(Query, ARangeTakenInRunsOfItsLeavesAgreesWithAWalkOfEveryRecord)
{
    {
        work w(dm);
        for (int32_t i = 100; i < 700; ++i)
            ASSERT_EQ(insert(w.t, i, "r" + std::to_string(i % 7), i % 5), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    for (int32_t i = 100; i < 700; ++i)
        exec("INSERT INTO p VALUES (" + std::to_string(i) + ",'r" + std::to_string(i % 7) + "'," +
             std::to_string(i % 5) + ")");
    struct {
        int low, high;
    } ranges[] = {{120, 640}, {5, 700}, {300, 302}, {650, 2000}, {0, 1000}};
    for (const auto& r : ranges) {
        const std::string where = "id >= " + std::to_string(r.low) + " AND id < " + std::to_string(r.high);
        // byRecord adds a leaf no key decides: that walk reads every record it stands on.
        auto range = [&](bool byRecord, condition& c) {
            c.add(DMSRCHstart);
            c.leaf(DMSRCHgreaterEqual, peopleKind, 1, r.low);
            c.add(DMSRCHand);
            c.leaf(DMSRCHless, peopleKind, 1, r.high);
            if (byRecord) {
                c.add(DMSRCHand);
                c.text(DMSRCHnotEqual, peopleKind, 2, "none");
            }
            c.add(DMSRCHend);
        };
        std::vector<DMsortColumn> sort{{aId}};
        DMJOINoptions o;
        o.sort = &sort;
        o.collectFirst = true;
        std::string ended[2];
        for (bool byRecord : {false, true}) {
            condition c;
            range(byRecord, c);
            dmjoincursor* q = nullptr;
            // Opened in a transaction, as a statement opens it: the walk then copies its leaves.
            dmtrans& t = *DMcurrentTrans();
            ASSERT_EQ(TRANSbegin(t), 0);
            const int opened = open({a}, &c, q, o);
            TRANSend(t, true, false, false);
            ASSERT_EQ(opened, 0) << where;
            EXPECT_TRUE(q->walkOrdered) << where;
            ended[byRecord] = value(aId) + "|" + value(aName);
            const uint32_t inRuns = static_cast<dmjoinfilestep*>(q->firstStep)->runTaken;
            if (byRecord || r.high - r.low < 30)
                EXPECT_EQ(inRuns, 0u) << where;  // a short range stays in the walk's first leaf steps
            else
                EXPECT_GT(inRuns, q->rowCount / 2) << where;
            EXPECT_EQ(all(*q, {aId, aName}), sqlite("SELECT id, name FROM p WHERE " + where + " ORDER BY id"))
                << where << (byRecord ? " by record" : " by key");
            DMINSTdeleteObject(q);
        }
        EXPECT_EQ(ended[0], ended[1]) << where;
    }
}

// While a join gathers its rows it advances the working message every 20 rows, only while one is
// shown. What shows it may read the records the walk stands on (handed out untaken): the rows stay
// those sqlite3 finds, with the message shown and without it.
TEST_F(Query, AJoinGatheredAdvancesTheProgressOnlyWhileAWorkingMessageIsShown)
{
    {
        work w(dm);
        for (int32_t i = 100; i < 220; ++i)
            ASSERT_EQ(insert(w.t, i, "r" + std::to_string(i % 7), i % 5), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    for (int32_t i = 100; i < 220; ++i)
        exec("INSERT INTO p VALUES (" + std::to_string(i) + ",'r" + std::to_string(i % 7) + "'," +
             std::to_string(i % 5) + ")");
    const std::vector<std::string> want =
        sqlite("SELECT a.id, a.name, b.id FROM p a, p b WHERE a.id >= 100 AND b.id = a.amount ORDER BY a.id");
    ASSERT_GT(want.size(), 80u);
    const DMservices savedData = DMserviceTable();
    const ROWservices savedRows = ROWserviceTable();
    bool shown = true;
    std::vector<std::string> seen;
    DMservices data = savedData;
    data.progress = [&](unsigned, unsigned) {
        seen.push_back(value(aId) + "|" + value(aName));
        return true;
    };
    DMsetServices(data);
    ROWservices rows = savedRows;
    rows.sorting.workingShown = [&] { return shown; };
    ROWsetServices(rows);
    for (bool showing : {true, false}) {
        SCOPED_TRACE(showing ? "shown" : "not shown");
        shown = showing;
        seen.clear();
        condition c;
        c.add(DMSRCHstart);
        c.leaf(DMSRCHgreaterEqual, peopleKind, 1, 100);
        c.add(DMSRCHand);
        c.joined(DMSRCHequal, otherKind, 1, peopleKind, 3);
        c.add(DMSRCHend);
        std::vector<DMsortColumn> sort{{aId}};
        DMJOINoptions o;
        o.sort = &sort;
        o.collectFirst = true;
        o.lazyRows = true;
        dmjoincursor* q = nullptr;
        dmtrans& t = *DMcurrentTrans();
        ASSERT_EQ(TRANSbegin(t), 0);
        const int opened = open({a, b}, &c, q, o);
        TRANSend(t, true, false, false);
        ASSERT_EQ(opened, 0);
        EXPECT_GT(q->lazyGathered, 50u);  // the outer records were handed out untaken
        if (showing) {
            // Each once 20 more rows were found, with the loops on the next row's records.
            ASSERT_EQ(seen.size(), (want.size() - 1) / 20);
            for (size_t k = 0; k < seen.size(); ++k) {
                const std::string& next = want[20 * (k + 1)];
                EXPECT_EQ(seen[k], next.substr(0, next.rfind('|')));
            }
        } else {
            EXPECT_TRUE(seen.empty());
        }
        EXPECT_EQ(all(*q, {aId, aName, bId}), want);
        DMINSTdeleteObject(q);
    }
    DMsetServices(savedData);
    ROWsetServices(savedRows);
}

// Within a run the rest of a leaf whose last entry meets the bounds is taken without a verdict for
// each entry; bounds that end inside a leaf, several leaves on the column and an equality must
// still give exactly the rows a walk that reads every record gives.
TEST_F(Query, ARunDecidesTheRestOfALeafOnlyWhenItsLastEntryMeetsTheBounds)
{
    {
        work w(dm);
        for (int32_t i = 100; i < 1000; ++i)
            ASSERT_EQ(insert(w.t, i, "r" + std::to_string(i % 3), i % 4), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    for (int32_t i = 100; i < 1000; ++i)
        exec("INSERT INTO p VALUES (" + std::to_string(i) + ",'r" + std::to_string(i % 3) + "'," +
             std::to_string(i % 4) + ")");
    struct bound {
        int code, value;
        const char* sql;
    };
    struct {
        std::vector<bound> bounds;
        bool decides;  // the leaves' last entries meet the bounds somewhere in the range
    } cases[] = {
        {{{DMSRCHgreaterEqual, 150, ">="}, {DMSRCHless, 811, "<"}}, true},
        {{{DMSRCHgreater, 99, ">"}, {DMSRCHlessEqual, 810, "<="}, {DMSRCHgreater, 250, ">"}}, true},
        {{{DMSRCHgreaterEqual, 0, ">="}, {DMSRCHless, 4000, "<"}}, true},
        {{{DMSRCHequal, 437, "="}}, false},
        {{{DMSRCHgreaterEqual, 437, ">="}, {DMSRCHlessEqual, 437, "<="}}, false},
    };
    for (const auto& k : cases) {
        condition c;
        c.add(DMSRCHstart);
        std::string where;
        for (size_t i = 0; i < k.bounds.size(); ++i) {
            if (i) {
                c.add(DMSRCHand);
                where += " AND ";
            }
            c.leaf(k.bounds[i].code, peopleKind, 1, k.bounds[i].value);
            where += std::string("id ") + k.bounds[i].sql + " " + std::to_string(k.bounds[i].value);
        }
        c.add(DMSRCHend);
        std::vector<DMsortColumn> sort{{aId}};
        DMJOINoptions o;
        o.sort = &sort;
        o.collectFirst = true;
        dmjoincursor* q = nullptr;
        dmtrans& t = *DMcurrentTrans();
        ASSERT_EQ(TRANSbegin(t), 0);
        const int opened = open({a}, &c, q, o);
        TRANSend(t, true, false, false);
        ASSERT_EQ(opened, 0) << where;
        auto* f = static_cast<dmjoinfilestep*>(q->firstStep);
        if (k.decides)
            EXPECT_GT(f->runDecided, uint32_t(q->rowCount) / 2) << where;
        else
            EXPECT_EQ(f->runDecided, 0u) << where;
        EXPECT_LE(f->runDecided, f->runTaken) << where;
        EXPECT_EQ(all(*q, {aId, aName}), sqlite("SELECT id, name FROM p WHERE " + where + " ORDER BY id")) << where;
        DMINSTdeleteObject(q);
    }
}

// Rows fetched one at a time from a walk through an index take the entries of each leaf from a
// copy of it, also when a walk inside (a table joined to itself walks the same index) moves the
// index's path between them. The copy holds only while nothing changes: records inserted and
// deleted ahead of the walk between the fetches are met and passed over as a walk that finds
// each entry again meets them, across the leaves' ends.
TEST_F(Query, AStreamedWalkTakesItsLeavesFromCopiesUntilTheFileChanges)
{
    constexpr int32_t changerKind = 7;  // a binding of its own for the changes between the fetches
    bind(changerKind, 0);
    {
        work w(dm);
        for (int32_t i = 100; i < 1300; i += 2)
            ASSERT_EQ(insert(w.t, i, "r" + std::to_string(i % 7), i % 5), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    for (int32_t i = 100; i < 1300; i += 2)
        exec("INSERT INTO p VALUES (" + std::to_string(i) + ",'r" + std::to_string(i % 7) + "'," +
             std::to_string(i % 5) + ")");
    auto where = [&](condition& c, bool join) {
        c.add(DMSRCHstart);
        c.leaf(DMSRCHgreaterEqual, peopleKind, 1, 100);
        if (join) {
            c.add(DMSRCHand);
            c.joined(DMSRCHequal, otherKind, 1, peopleKind, 3);
        }
        c.add(DMSRCHend);
    };
    struct {
        bool join, change, gathered;
        const char* name;
    } cases[] = {
        {false, false, false, "one table"},
        {true, false, false, "joined to itself"},
        {false, true, false, "one table, changed between fetches"},
        {true, true, false, "joined to itself, changed between fetches"},
        {true, false, true, "joined to itself, the rows gathered when it opens"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // What the walk must meet: the records of ID 100 on; joined, those whose amount names a
        // record (1 to 4).
        std::set<int32_t> present;
        for (const std::string& id : sqlite("SELECT id FROM p WHERE id >= 100"))
            present.insert(std::stoi(id));
        std::map<int32_t, int32_t> amountOf;
        for (const std::string& row : sqlite("SELECT id, amount FROM p WHERE id >= 100"))
            amountOf[std::stoi(row)] = int32_t(std::stod(row.substr(row.find('|') + 1)));
        condition c;
        where(c, k.join);
        dmtrans& t = *DMcurrentTrans();
        ASSERT_EQ(TRANSbegin(t), 0);
        dmjoincursor* q = nullptr;
        std::vector<DMsortColumn> sort{{aId}};
        DMJOINoptions o;
        if (k.gathered) {
            o.sort = &sort;
            o.collectFirst = true;
        }
        ASSERT_EQ(open(k.join ? std::vector<FVALREF>{a, b} : std::vector<FVALREF>{a}, &c, q, o), 0);
        ASSERT_EQ(q->firstStep->reference().getKind(), peopleKind);
        std::vector<int32_t> got, want;
        int32_t last = 0;
        for (int r = q->fetch(DMfetchFirst, 1, true); r == 0; r = q->fetch(DMfetchNext, 1, true)) {
            const int32_t id = idOf(peopleKind);
            got.push_back(id);
            if (k.join)
                EXPECT_EQ(idOf(otherKind), amountOf[id]) << id;
            // The next entry a walk finds again from the last one.
            auto next = present.upper_bound(last);
            while (k.join && next != present.end() && (amountOf[*next] < 1 || amountOf[*next] > 4))
                ++next;
            want.push_back(next == present.end() ? -1 : *next);
            last = id;
            if (!k.change || got.size() % 5)
                continue;
            // An odd ID just ahead is made, an even one a little further is deleted.
            const int32_t made = id + 1, gone = id + 6;
            if (!present.count(made)) {
                setLong(changerKind, 1, made);
                setLong(changerKind, 3, 1);
                ASSERT_EQ(DMwriteRecord(nullptr, refTo(changerKind, 0), true, 0), 0);
                present.insert(made);
                amountOf[made] = 1;
                exec("INSERT INTO p VALUES (" + std::to_string(made) + ",'',1)");
            }
            if (present.count(gone) && findId(gone, changerKind) == DMfound && idOf(changerKind) == gone) {
                ASSERT_EQ(DMdeleteBinding(nullptr, refTo(changerKind, 0), false), 0);
                present.erase(gone);
                exec("DELETE FROM p WHERE id = " + std::to_string(gone));
            }
            if (got.size() > 5000)
                break;
        }
        auto after = present.upper_bound(last);
        while (k.join && after != present.end() && (amountOf[*after] < 1 || amountOf[*after] > 4))
            ++after;
        EXPECT_TRUE(after == present.end()) << "the walk ended early, before " << *after;
        EXPECT_EQ(got, want);
        const uint32_t copied = static_cast<dmjoinfilestep*>(q->firstStep)->leafSteps;
        // Past a change the next leaf copied is of the file as it now is.
        EXPECT_GT(copied, got.size() / 2);
        DMINSTdeleteObject(q);
        ASSERT_EQ(TRANSend(t, true, false, false), 0);
        if (!k.change)
            EXPECT_EQ(got.size(), sqlite(std::string("SELECT a.id FROM p a") +
                                         (k.join ? ", p b WHERE b.id = a.amount AND" : " WHERE") + " a.id >= 100")
                                      .size());
    }
}

// A walk's buffer whose key column the application changes between two fetches, without writing
// the record, goes on from the entry it stood on, as a walk that finds its entry again goes on.
TEST_F(Query, AStreamedWalkWhoseKeyColumnChangedUnwrittenGoesOnFromThatKey)
{
    {
        work w(dm);
        for (int32_t i = 100; i < 1300; i += 2)
            ASSERT_EQ(insert(w.t, i, "r", i % 5), 0);
        ASSERT_EQ(w.commit(), 0);
    }
    condition c;
    c.add(DMSRCHstart);
    c.leaf(DMSRCHgreaterEqual, peopleKind, 1, 100);
    c.add(DMSRCHend);
    dmtrans& t = *DMcurrentTrans();
    ASSERT_EQ(TRANSbegin(t), 0);
    dmjoincursor* q = nullptr;
    ASSERT_EQ(open({a}, &c, q), 0);
    std::vector<int32_t> got;
    for (int r = q->fetch(DMfetchFirst, 1, true); r == 0 && got.size() < 16; r = q->fetch(DMfetchNext, 1, true)) {
        got.push_back(idOf(peopleKind));
        if (got.size() == 10)
            setLong(peopleKind, 1, 700);
    }
    DMINSTdeleteObject(q);
    ASSERT_EQ(TRANSend(t, true, false, false), 0);
    EXPECT_EQ(got,
              (std::vector<int32_t>{100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 124, 126, 128, 130}));
}
