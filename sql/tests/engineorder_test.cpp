// What an application's SQL meets first: ORDER BY a column's number, a name the select list gave,
// an aggregate or another expression; names given to result columns; IS NULL over an expression
// (also over an aggregate in HAVING); UNIQUE columns. Each answer is compared with sqlite3's.
#include "sql/tests/enginefixture.h"

namespace {

// googletest builds a new fixture for each test, so the table filled here starts the same for
// every test, whatever an earlier one did.
class EngineOrder : public EngineTest {
protected:
    void SetUp() override
    {
        // googletest calls only the most derived SetUp, so the base fixture's has to be called by
        // hand, before the first exec.
        EngineTest::SetUp();
        exec("CREATE TABLE sale (id INTEGER, shop VARCHAR(10), qty INTEGER, price NUMBER)");
        // The NULLs are placed on purpose by shop: west has nothing but NULLs, so its SUM(qty) and
        // AVG(price) are NULL, while north and east mix NULLs with values that aggregates must
        // skip. For example, north sums 3 and 5 to 8 over three rows. Changing a row can add ties
        // or empty the results that the tests below rely on.
        const char* rows[] = {"1, 'north', 3, 2.5", "2, 'south', 10, 1",   "3, 'north', NULL, 4", "4, 'east', 7, NULL",
                              "5, 'south', 1, 9",   "6, 'west', NULL, NULL", "7, 'east', 2, 3",   "8, 'north', 5, 1.5"};
        for (const char* r : rows)
            exec(std::string("INSERT INTO sale VALUES (") + r + ")");
    }
};

TEST_F(EngineOrder, PlainRowsSortByNumberNameGivenAndExpression)
{
    // Rows 1 and 8 both give qty * price = 7.5 (3 * 2.5 and 5 * 1.5), and rows 3, 4 and 6 give
    // NULL. A sort on that product therefore needs id as a second key, or the order of the tied
    // rows would be open and the comparison could fail by chance.
    for (const char* sql : {
             "SELECT id, qty FROM sale ORDER BY 2, 1",
             "SELECT id, qty FROM sale ORDER BY 2 DESC, id",
             "SELECT id, qty * price AS worth FROM sale ORDER BY worth DESC, id",
             "SELECT id, qty * price worth FROM sale ORDER BY worth, 1",
             "SELECT id FROM sale ORDER BY qty * price, id",
             "SELECT id, shop FROM sale ORDER BY upper(shop) DESC, id DESC",
             "SELECT * FROM sale ORDER BY 3, 1",
             "SELECT DISTINCT shop FROM sale ORDER BY 1 DESC",
             // A name given wins over a column of that name, as it is what the result shows.
             "SELECT id, price AS qty FROM sale ORDER BY qty, id",
             "SELECT id AS n FROM sale WHERE qty > 2 ORDER BY n DESC",
         })
        same(sql);
}

TEST_F(EngineOrder, GroupsSortByAggregatesNumbersAndNamesGiven)
{
    // The sums of qty are north 8, south 11, east 9 and west NULL, all different, so a sort on
    // them alone is already definite. The row counts are 3, 2, 2 and 1, so south and east tie and
    // those statements add shop.
    for (const char* sql : {
             "SELECT shop, SUM(qty) FROM sale GROUP BY shop ORDER BY 2 DESC",
             "SELECT shop, SUM(qty) AS total FROM sale GROUP BY shop ORDER BY total, shop",
             "SELECT shop FROM sale GROUP BY shop ORDER BY COUNT(*) DESC, shop",
             "SELECT shop, COUNT(qty) FROM sale GROUP BY shop ORDER BY MAX(price) DESC, 1",
             "SELECT shop, SUM(qty) FROM sale GROUP BY shop ORDER BY SUM(qty) * 2 - COUNT(*), shop DESC",
             // NULL comes first going up, last going down, as in sqlite3.
             "SELECT shop, SUM(qty) FROM sale GROUP BY shop ORDER BY 2, 1",
             "SELECT shop, AVG(price) FROM sale GROUP BY shop ORDER BY 2 DESC, 1",
             "SELECT shop, COUNT(*) FROM sale GROUP BY shop HAVING COUNT(*) > 1 ORDER BY 2 DESC, shop",
             "SELECT COUNT(*) AS n FROM sale ORDER BY n",
             // Groups of whole numbers, found as the rows stream.
             "SELECT qty, COUNT(*) FROM sale GROUP BY qty ORDER BY 2 DESC, 1 DESC",
             "SELECT id, SUM(price) s FROM sale GROUP BY id HAVING SUM(price) IS NOT NULL ORDER BY s, id",
         })
        same(sql);
}

TEST_F(EngineOrder, ResultColumnsTakeTheNamesGiven)
{
    // Three ways to a column name: given with AS, given without it, and not given, where the
    // expression's own text is the name.
    engineRun r = run("SELECT id AS number, id * 2 twice, SUM(qty) FROM sale GROUP BY id ORDER BY 1");
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(columnNames(r.cursor), (std::vector<std::string>{"number", "twice", "SUM(qty)"}));
    // The rows are never fetched, so the cursor is freed here, after its names have been read.
    DAMcallback(eDAMcbFreeCursor, r.cursor);
}

TEST_F(EngineOrder, NullTestsOverExpressionsAndAggregates)
{
    // Statements without ORDER BY give at most one row, so no order can differ: the three HAVING
    // tests for NULL that lack it, or have constants, keep west or nothing. In the first
    // statement, rows 3, 4 and 6 qualify because one NULL factor makes the product NULL.
    for (const char* sql : {
             "SELECT id FROM sale WHERE qty * price IS NULL ORDER BY id",
             "SELECT id FROM sale WHERE qty + 1 IS NOT NULL AND price IS NOT NULL ORDER BY id",
             "SELECT id FROM sale WHERE NOT (price * 2 IS NULL) ORDER BY id",
             "SELECT shop FROM sale GROUP BY shop HAVING SUM(qty) IS NULL",
             "SELECT shop, MAX(price) FROM sale GROUP BY shop HAVING MAX(price) IS NOT NULL AND COUNT(*) > 1 "
             "ORDER BY shop",
             "SELECT shop FROM sale GROUP BY shop HAVING AVG(price) IS NULL OR SUM(qty) < 5 ORDER BY shop",
             "SELECT shop FROM sale GROUP BY shop HAVING shop IS NOT NULL AND MIN(qty) IS NULL",
             // A constant is NULL, or not, for every row and group.
             "SELECT id FROM sale WHERE NULL IS NULL AND 'x' IS NOT NULL ORDER BY id",
             "SELECT id FROM sale WHERE 2 IS NULL",
             "SELECT shop FROM sale GROUP BY shop HAVING COUNT(*) > 1 AND NULL IS NOT NULL",
         })
        same(sql);
}

TEST_F(EngineOrder, KeysThatNameNothingAreRefused)
{
    // These run in the engine alone, since the codes are its own and sqlite3 accepts some of the
    // statements, such as a bare column in a grouped query.
    const struct {
        const char* sql;
        int error;
    } cases[] = {
        {"SELECT id, qty FROM sale ORDER BY 3", SQLENGerrOrderColumn},
        {"SELECT shop, COUNT(*) FROM sale GROUP BY shop ORDER BY 5", SQLENGerrOrderColumn},
        {"SELECT id FROM sale ORDER BY COUNT(*)", SQLENGerrNotGrouped},
        {"SELECT shop, COUNT(*) FROM sale GROUP BY shop ORDER BY qty + 1", SQLENGerrNotGrouped},
        {"SELECT shop, COUNT(*) FROM sale GROUP BY shop ORDER BY SUM(MAX(qty))", SQLENGerrNestedAggregate},
        {"SELECT id FROM sale ORDER BY nothere * 2", SQLENGerrExprColumn},
        {"SELECT shop FROM sale GROUP BY shop HAVING qty IS NULL AND COUNT(*) > 1", SQLENGerrNotGrouped},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.sql).error, c.error) << c.sql;
}

TEST_F(EngineOrder, UniqueColumnsAndListsRefuseASecondValue)
{
    // Email is unique by itself, but first and last only as a pair: Ann Lee, Bo Lee and Ann Ray
    // repeat single names and are all accepted.
    exec("CREATE TABLE member (id INTEGER PRIMARY KEY, email VARCHAR(40) UNIQUE, first VARCHAR(20), "
         "last VARCHAR(20), UNIQUE (first, last))");
    exec("INSERT INTO member VALUES (1, 'ann@example.org', 'Ann', 'Lee')");
    exec("INSERT INTO member VALUES (2, 'bo@example.org', 'Bo', 'Lee')");
    exec("INSERT INTO member VALUES (3, 'cy@example.org', 'Ann', 'Ray')");
    // Each statement breaks one rule only: a repeated email, a repeated pair under a new email,
    // and an UPDATE that takes another member's email.
    for (const char* refused : {"INSERT INTO member VALUES (4, 'ann@example.org', 'Di', 'Fox')",
                                "INSERT INTO member VALUES (5, 'di@example.org', 'Bo', 'Lee')",
                                "UPDATE member SET email = 'bo@example.org' WHERE id = 3"}) {
        EXPECT_NE(run(refused).error, 0) << refused;
        char* message = nullptr;
        // run reaches only the engine, so sqlite3 is given the statement separately and must
        // refuse it too.
        EXPECT_NE(sqlite3_exec(db, refused, nullptr, nullptr, &message), SQLITE_OK) << refused;
        // sqlite3 allocates the error text, so the caller has to release it with sqlite3_free.
        sqlite3_free(message);
    }
    // Both sides must still hold the three original rows, with member 3's email unchanged by the
    // refused UPDATE.
    same("SELECT id, email, first, last FROM member ORDER BY id");
    // A UNIQUE list naming a column the table lacks, or one twice, defines nothing.
    EXPECT_EQ(run("CREATE TABLE bad (a INTEGER, UNIQUE (a, b))").error, SQLENGerrIndexNoColumn);
    EXPECT_EQ(run("CREATE TABLE bad (a INTEGER, UNIQUE (a, a))").error, SQLENGerrIndexSame);
    // The SELECT fails only if neither refused CREATE left a table behind.
    EXPECT_NE(run("SELECT a FROM bad").error, 0);
    // A key said twice over the same columns is one key.
    exec("CREATE TABLE code (c VARCHAR(4) PRIMARY KEY UNIQUE, d INTEGER UNIQUE, UNIQUE (d))");
    exec("INSERT INTO code VALUES ('a', 1)");
    // This row collides on c alone and the next on d alone, so each key is shown to work without
    // the other.
    EXPECT_NE(run("INSERT INTO code VALUES ('a', 2)").error, 0);
    EXPECT_NE(run("INSERT INTO code VALUES ('b', 1)").error, 0);
    same("SELECT c, d FROM code");
}

}  // namespace
