// The built-in SQL module's parser: the statements it reads and their kinds, the tree's chains in
// reverse text order with literals keeping their quotes and bind slots their places, and the
// texts it refuses (with where), deep nesting among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dams/sqlnative/sqlparse.h"
#include "sql/sqltree.h"

namespace {

using namespace SQLtree;

TEST(SqlParse, StatementsAndTheirKinds)
{
    struct {
        const char* sql;
        uint8_t kind;
    } cases[] = {
        {"select a from t", SQLstmtSelect},
        {"SELECT DISTINCT t.* FROM t x WHERE a = 1 FOR UPDATE;", SQLstmtSelect},
        {"INSERT INTO t VALUES (1, -2, 'x', NULL, ?)", SQLstmtInsert},
        {"INSERT INTO t (a) SELECT b FROM u", SQLstmtInsert},
        {"UPDATE t SET a = a + 1 WHERE b < 2", SQLstmtUpdate},
        {"UPDATE t SET a = 1 WHERE CURRENT OF c", SQLstmtUpdateCurrent},
        {"DELETE FROM t", SQLstmtDelete},
        {"CREATE TABLE t (a INTEGER NOT NULL, b CHAR(10) NULL, c NUMBER(8, 2))", SQLstmtCreateTable},
        {"CREATE UNIQUE INDEX i ON t (a, b DESC)", SQLstmtCreateIndex},
        {"DROP TABLE t", SQLstmtDropTable},
        {"DROP INDEX i", SQLstmtDropIndex},
        {"ALTER TABLE t ADD COLUMN d DATE", SQLstmtAddColumns},
        {"CALL odbc.getaccess('t.a')", SQLstmtHostFunction},
    };
    for (const auto& c : cases) {
        SQLPresult r;
        ASSERT_TRUE(SQLPparse(c.sql, r)) << c.sql << ": " << r.error;
        EXPECT_EQ(r.kind, c.kind) << c.sql;
        SQLtreeReader tree = SQLtreeReader::ofMessage(r.tree.data());
        EXPECT_FALSE(tree.failed) << c.sql;
        EXPECT_EQ(tree.size(), r.tree.size());
    }
}

TEST(SqlParse, ChainsRunBackwardsAndLiteralsKeepTheirQuotes)
{
    SQLPresult r;
    ASSERT_TRUE(SQLPparse("SELECT a, 'it''s', ? FROM t1 x, t2 WHERE b = ? ORDER BY a, c DESC", r));
    SQLtreeReader tree = SQLtreeReader::ofMessage(r.tree.data());
    uint32_t select = tree.link(0, SQLmsgSelect);
    // The first record of the FROM chain is the last table of the text.
    uint32_t from = tree.link(select, SQLtreeSelect::from);
    EXPECT_STREQ(tree.text(from, SQLtreeTable::name), "t2");
    std::vector<uint32_t> tables = tree.chain(from);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_STREQ(tree.text(tables[0], SQLtreeTable::name), "t1");
    EXPECT_STREQ(tree.text(tables[0], SQLtreeTable::alias), "x");
    // The select items in text order: the string literal as written, the bind slot first of two.
    std::vector<uint32_t> items = tree.chain(tree.link(select, SQLtreeSelect::items));
    ASSERT_EQ(items.size(), 3u);
    auto leaf = [&](uint32_t item) {
        uint32_t e = tree.link(item, SQLtreeItem::expr);
        uint32_t f = tree.link(tree.link(e, SQLtreeExpr::term), SQLtreeTerm::factor);
        return tree.link(f, SQLtreeFactor::primary);
    };
    uint32_t literal = tree.link(leaf(items[1]), SQLtreePrimary::value);
    EXPECT_STREQ(tree.text(literal, SQLtreeValue::text), "'it''s'");
    EXPECT_EQ(tree.u8(leaf(items[2]), SQLtreePrimary::kind), SQLprimBind);
    EXPECT_EQ(tree.number(tree.link(leaf(items[2]), SQLtreePrimary::value), SQLtreeValue::number), 1.0);
    EXPECT_EQ(r.bindCount, 2);
    std::vector<uint32_t> order = tree.chain(tree.link(select, SQLtreeSelect::order));
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(tree.u8(order[0], SQLtreeColumn::direction), 0);
    EXPECT_EQ(tree.u8(order[1], SQLtreeColumn::direction), 2);
}

// A keyword in double quotes is a name: a table or column may be called "order" or "from".
TEST(SqlParse, QuotedKeywordsAreNames)
{
    SQLPresult r;
    ASSERT_TRUE(SQLPparse("SELECT \"from\", x.\"order\" FROM \"select\" x WHERE \"from\" = 1 ORDER BY \"order\"", r))
        << r.error;
    SQLtreeReader tree = SQLtreeReader::ofMessage(r.tree.data());
    uint32_t select = tree.link(0, SQLmsgSelect);
    EXPECT_STREQ(tree.text(tree.link(select, SQLtreeSelect::from), SQLtreeTable::name), "select");
    EXPECT_STREQ(tree.text(tree.link(select, SQLtreeSelect::from), SQLtreeTable::alias), "x");
    EXPECT_STREQ(tree.text(tree.link(select, SQLtreeSelect::order), SQLtreeColumn::name), "order");
    ASSERT_TRUE(SQLPparse("CREATE TABLE \"group\" (\"by\" INTEGER, \"null\" CHAR(5))", r)) << r.error;
    // A quoted word is never the keyword: here FROM is missing.
    EXPECT_FALSE(SQLPparse("SELECT a \"FROM\" t", r));
}

// The fields added to the first layout: names given to select items, ORDER BY by number or by an
// expression, IS NULL over an expression, UNIQUE columns and lists. A block says it has them.
TEST(SqlParse, NamesGivenOrderKeysNullTestsAndUniqueKeys)
{
    SQLPresult r;
    ASSERT_TRUE(SQLPparse("SELECT a AS x, b y, c FROM t WHERE a + 1 IS NOT NULL ORDER BY 2 DESC, x, a * 2, t.c", r))
        << r.error;
    SQLtreeReader tree = SQLtreeReader::ofMessage(r.tree.data());
    EXPECT_TRUE(tree.extended);
    uint32_t select = tree.link(0, SQLmsgSelect);
    std::vector<uint32_t> items = tree.chain(tree.link(select, SQLtreeSelect::items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_STREQ(tree.textAdded(items[0], SQLtreeItem::alias), "x");
    EXPECT_STREQ(tree.textAdded(items[1], SQLtreeItem::alias), "y");
    EXPECT_EQ(tree.textAdded(items[2], SQLtreeItem::alias), nullptr);
    std::vector<uint32_t> order = tree.chain(tree.link(select, SQLtreeSelect::order));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(tree.u16added(order[0], SQLtreeColumn::position), 2);
    EXPECT_EQ(tree.u8(order[0], SQLtreeColumn::direction), 2);
    EXPECT_EQ(tree.text(order[0], SQLtreeColumn::name), nullptr);
    EXPECT_STREQ(tree.text(order[1], SQLtreeColumn::name), "x");
    EXPECT_NE(tree.linkAdded(order[2], SQLtreeColumn::expr), 0u);
    EXPECT_EQ(tree.text(order[2], SQLtreeColumn::name), nullptr);
    EXPECT_STREQ(tree.text(order[3], SQLtreeColumn::name), "t.c");
    uint32_t where = tree.link(select, SQLtreeSelect::where);
    uint32_t cp = tree.link(tree.link(tree.link(where, SQLtreeOr::conjunction), SQLtreeAnd::negation), SQLtreeNot::primary);
    uint32_t null = tree.link(tree.link(cp, SQLtreeCondPrimary::predicate), SQLtreePredicate::null);
    EXPECT_EQ(tree.text(null, SQLtreeNullTest::column), nullptr);
    EXPECT_NE(tree.linkAdded(null, SQLtreeNullTest::expr), 0u);
    EXPECT_EQ(tree.u8(null, SQLtreeNullTest::negated), 1);

    ASSERT_TRUE(SQLPparse("CREATE TABLE t (a INTEGER UNIQUE NOT NULL, b CHAR(5), unique INTEGER, UNIQUE (b, unique))", r))
        << r.error;
    tree = SQLtreeReader::ofMessage(r.tree.data());
    uint32_t table = tree.link(0, SQLmsgDefinition);
    std::vector<uint32_t> columns = tree.chain(tree.link(table, SQLtreeCreateTable::columns));
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(tree.u8added(columns[0], SQLtreeColumnDef::unique), 1);
    EXPECT_EQ(tree.u8(columns[0], SQLtreeColumnDef::null), 2);
    EXPECT_EQ(tree.u8added(columns[1], SQLtreeColumnDef::unique), 0);
    EXPECT_STREQ(tree.text(columns[2], SQLtreeColumnDef::name), "unique");
    std::vector<uint32_t> lists = tree.chain(tree.linkAdded(table, SQLtreeCreateTable::unique));
    ASSERT_EQ(lists.size(), 1u);
    std::vector<uint32_t> keys = tree.chain(tree.link(lists[0], SQLtreeUnique::columns));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_STREQ(tree.text(keys[1], SQLtreeColumn::name), "unique");

    // A block of the first layout is never read past its records.
    SQLtreeWriter first;
    first.firstLayout();
    EXPECT_FALSE(SQLtreeReader::ofMessage(first.finish().data()).extended);
}

// GROUP BY a result column's number or the name given to it is that column; in HAVING a name
// given stands for its item's expression, and NULL may stand inside arithmetic.
TEST(SqlParse, GroupByNumbersAndNamesHavingNamesAndNullInArithmetic)
{
    SQLPresult r;
    ASSERT_TRUE(SQLPparse("SELECT t.a AS x, b, SUM(c) AS total FROM t GROUP BY 2, x HAVING total * 2 > NULL + 1", r))
        << r.error;
    SQLtreeReader tree = SQLtreeReader::ofMessage(r.tree.data());
    uint32_t select = tree.link(0, SQLmsgSelect);
    uint32_t group = tree.link(select, SQLtreeSelect::group);
    std::vector<uint32_t> keys = tree.chain(tree.link(group, SQLtreeGroup::list));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_STREQ(tree.text(keys[0], SQLtreeColumn::name), "b");
    EXPECT_STREQ(tree.text(keys[1], SQLtreeColumn::name), "t.a");
    // total * 2: the left operand is the item's SUM(c), kept in parentheses.
    uint32_t having = tree.link(group, SQLtreeGroup::having);
    uint32_t cp = tree.link(tree.link(tree.link(having, SQLtreeOr::conjunction), SQLtreeAnd::negation), SQLtreeNot::primary);
    uint32_t cmp = tree.link(tree.link(cp, SQLtreeCondPrimary::predicate), SQLtreePredicate::compare);
    uint32_t term = tree.link(tree.link(cmp, SQLtreeCompare::left), SQLtreeExpr::term);
    uint32_t named = tree.link(tree.link(tree.link(term, SQLtreeTerm::left), SQLtreeTerm::factor), SQLtreeFactor::primary);
    ASSERT_EQ(tree.u8(named, SQLtreePrimary::kind), SQLprimParen);
    uint32_t inner = tree.link(tree.link(tree.link(tree.link(named, SQLtreePrimary::inner), SQLtreeExpr::term),
                                         SQLtreeTerm::factor), SQLtreeFactor::primary);
    EXPECT_EQ(tree.u8(tree.link(inner, SQLtreePrimary::call), SQLtreeCall::aggregate), SQLaggSum);
    // NULL + 1: a NULL operand.
    uint32_t right = tree.link(cmp, SQLtreeCompare::right);
    uint32_t nullTerm = tree.link(tree.link(right, SQLtreeExpr::left), SQLtreeExpr::term);
    uint32_t nullPrimary = tree.link(tree.link(nullTerm, SQLtreeTerm::factor), SQLtreeFactor::primary);
    EXPECT_EQ(tree.u8(nullPrimary, SQLtreePrimary::kind), SQLvalNull);

    // A name given in HAVING is a test of the item, not of a column of that name.
    ASSERT_TRUE(SQLPparse("SELECT k, SUM(v) s FROM t GROUP BY k HAVING s IS NULL", r)) << r.error;
    tree = SQLtreeReader::ofMessage(r.tree.data());
    having = tree.link(tree.link(tree.link(0, SQLmsgSelect), SQLtreeSelect::group), SQLtreeGroup::having);
    cp = tree.link(tree.link(tree.link(having, SQLtreeOr::conjunction), SQLtreeAnd::negation), SQLtreeNot::primary);
    uint32_t null = tree.link(tree.link(cp, SQLtreeCondPrimary::predicate), SQLtreePredicate::null);
    EXPECT_EQ(tree.text(null, SQLtreeNullTest::column), nullptr);
    EXPECT_NE(tree.linkAdded(null, SQLtreeNullTest::expr), 0u);

    struct {
        const char* sql;
        const char* error;
    } refused[] = {
        {"SELECT a FROM t GROUP BY 2", "a GROUP BY column number out of range"},
        {"SELECT a FROM t GROUP BY 0", "a GROUP BY column number out of range"},
        {"SELECT * FROM t GROUP BY 1", "GROUP BY takes a column"},
        {"SELECT a + 1 AS b FROM t GROUP BY b", "GROUP BY takes a column"},
        {"SELECT a, SUM(c) + ? AS s FROM t GROUP BY a HAVING s > 1", "a name given to a value holding ? cannot stand in HAVING"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(SQLPparse(c.sql, r)) << c.sql;
        EXPECT_EQ(r.error, c.error) << c.sql;
    }

    // A long item named again and again is refused before its copies fill the memory.
    std::string item = "SUM(c)", uses = "s";
    for (int i = 0; i < 900; ++i)
        item += " + SUM(c)";
    for (int i = 0; i < 900; ++i)
        uses += " + s";
    EXPECT_FALSE(SQLPparse("SELECT k, " + item + " AS s FROM t GROUP BY k HAVING " + uses + " > 0", r));
    EXPECT_EQ(r.error, "HAVING names its select items too often");
}

TEST(SqlParse, TextThatIsNotOneStatementIsRefusedWithItsPlace)
{
    struct {
        std::string sql;
        int at;
    } cases[] = {
        {"SELEKT a FROM t", 0},
        {"SELECT a FROM", 13},
        {"SELECT 'open FROM t", 7},
        {"SELECT a FROM t WHERE", 21},
        {"SELECT a FROM t; SELECT b FROM t", 17},
        {"SELECT a FROM t WHERE a + 1 LIKE b", 33},
        {"SELECT SUM(*) FROM t", 11},
        {"CREATE TABLE t (a WHATEVER)", 18},
        {"SELECT a FROM t WHERE a = @", 26},
        {std::string("SELECT 'a\0b' FROM t", 19), 9},
        {"SELECT 1e999 FROM t", 7},
        {"CREATE TABLE t (a CHAR(99999999999))", 23},
        {"CREATE TABLE t (a CHAR(2.5))", 23},
        {"CREATE TABLE t (a NUMBER(10, 99999))", 29},
        {"SELECT select FROM t", 7},
        {"SELECT a FROM t ORDER BY 0", 25},
        {"SELECT a FROM t ORDER BY 70000 DESC", 25},
        {"SELECT a b c FROM t", 11},
        {"SELECT a FROM t ORDER BY a DESC b", 32},
        {"CREATE TABLE t (a INTEGER, UNIQUE ())", 35},
        {"ALTER TABLE t ADD b INTEGER UNIQUE", 28},
    };
    for (const auto& c : cases) {
        SQLPresult r;
        EXPECT_FALSE(SQLPparse(c.sql, r)) << c.sql;
        EXPECT_EQ(r.errorAt, c.at) << c.sql << ": " << r.error;
        EXPECT_TRUE(r.tree.empty());
    }
    // Nesting and long operand lists are bounded, so nothing walks a tree too deep for its stack.
    SQLPresult r;
    EXPECT_FALSE(SQLPparse("SELECT " + std::string(5000, '(') + "a" + std::string(5000, ')') + " FROM t", r));
    EXPECT_EQ(r.error, "the statement nests too deeply");
    std::string sum = "a";
    for (int i = 0; i < 2000; ++i)
        sum += " + a";
    EXPECT_FALSE(SQLPparse("SELECT " + sum + " FROM t", r));
    EXPECT_EQ(r.error, "an expression has too many operands");
    EXPECT_TRUE(SQLPparse("SELECT " + std::string(150, '(') + "a" + std::string(150, ')') + " FROM t", r));
}

}  // namespace
