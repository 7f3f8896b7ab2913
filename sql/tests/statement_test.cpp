// A statement's way through a data access module (the scripted test module): what is prepared,
// what is bound, how result buffers are sized, and how rows reach variables, lists and value
// arrays, block by block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/valueref.h"
#include "calc/vartable.h"
#include "datafile/dmforwards.h"
#include "rows/qlist.h"
#include "sql/cursor.h"
#include "sql/errnums.h"
#include "sql/statement.h"
#include "sql/tests/damfixture.h"
#include "sql/tests/statementpieces.h"
#include "values/fldval.h"

namespace {

// Hash variables of the data manager: #1 to #60 hold numbers, #S1 to #S5 characters.
FVALREF number(int n) { return FVALREF(105, n); }
FVALREF chars(int n) { return FVALREF(105, 63 + n); }

class Statement : public DamTest {
protected:
    SQLsession* a = nullptr;
    RECREF ctx;
    std::unique_ptr<dataManagerScope> data;
    const FVALREF s1 = chars(1), s2 = chars(2), n1 = number(1), n2 = number(2);

    void SetUp() override
    {
        DamTest::SetUp();
        data = std::make_unique<dataManagerScope>();
        a = loggedOn("A", "testdam");
    }
    void TearDown() override
    {
        DamTest::TearDown();
        data.reset();
    }
    sqlcursor& cursor() { return SQLcursorOf(*a); }

    static void put(const FVALREF& ref, const char* text) { SQLtestPut(ref, std::string(text)); }
    static void put(const FVALREF& ref, double value) { SQLtestPut(ref, value, 4); }
    static void putNull(const FVALREF& ref)
    {
        fldval v;
        v.setNull(fftChar, 0);
        DMputFieldVal(ref, v);
    }
    // A statement from pieces of text and bind variables, as the assembly builds it.
    void statement(SQLtestPieces pieces)
    {
        ASSERT_EQ(SQLtestBuild(*a, pieces), 0);
        forget();  // the module was asked for its placeholder
    }
    // The record lines of one message code, without the code, the session and the context.
    std::vector<std::string> facts(int code)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines()) {
            if (line.substr(0, line.find(' ')) != std::to_string(code))
                continue;
            size_t at = line.find(" ctx=");
            at = line.find(' ', at + 1);
            out.push_back(at == std::string::npos ? "" : line.substr(at + 1));
        }
        return out;
    }
    void inlineCharacters()
    {
        sqltypemap& map = *a->connection->typeMap;
        map.setRow(0, fftChar, 0, 1, 0, 1, "'", "'", "", 32767, 32767);
    }
};


TEST_F(Statement, BindVariablesAreBoundAndTheTextKeepsItsPlaceholders)
{
    put(s1, "O'Neil");
    put(n1, 12);
    putNull(s2);
    statement({{"SELECT id FROM people WHERE name = ", &s1}, {" AND age > ", &n1}, {" OR note = ", &s2}});
    ASSERT_EQ(cursor().execute(), 0);
    EXPECT_EQ(codes(), "26 4");
    EXPECT_EQ(facts(26), (std::vector<std::string>{"text=SELECT id FROM people WHERE name = ? AND age > ? OR note = ?"}));
    // Character values go as characters (buffer type 1), numbers as 10-byte floats (10), a null
    // value only with its indicator.
    EXPECT_EQ(facts(4), (std::vector<std::string>{"p1=21/1/\"O'Neil\" p2=25/10/12 p3=21/1/null"}));

    // Executed again with new values: prepared once, bound each time.
    forget();
    put(s1, "Ann");
    ASSERT_EQ(cursor().execute(), 0);
    EXPECT_EQ(codes(), "4");
    EXPECT_EQ(facts(4), (std::vector<std::string>{"p1=21/1/\"Ann\" p2=25/10/12 p3=21/1/null"}));
}

TEST_F(Statement, InlinedLiteralsAreQuotedLeftOutOfBindingAndPreparedEachTime)
{
    inlineCharacters();
    put(s1, "O'Neil");
    put(n1, 3);
    putNull(s2);
    statement({{"SELECT id FROM people WHERE name = ", &s1}, {" AND age > ", &n1}, {" OR note = ", &s2}});
    ASSERT_EQ(cursor().execute(), 0);
    EXPECT_EQ(facts(26), (std::vector<std::string>{"text=SELECT id FROM people WHERE name = 'O''Neil' AND age > ? OR note = NULL"}));
    EXPECT_EQ(facts(4), (std::vector<std::string>{"p1=25/10/3"}));
    EXPECT_FALSE(cursor().leftOut(2));
    EXPECT_TRUE(cursor().leftOut(1) && cursor().leftOut(3));

    // The text holds the values: the next execute prepares it again with the new ones.
    forget();
    put(s1, "x' OR '1'='1");
    ASSERT_EQ(cursor().execute(), 0);
    EXPECT_EQ(codes(), "26 4");
    EXPECT_EQ(facts(26),
              (std::vector<std::string>{"text=SELECT id FROM people WHERE name = 'x'' OR ''1''=''1' AND age > ? OR note = NULL"}));
}

TEST_F(Statement, APrefixWithoutSafeQuotingKeepsTheValueBound)
{
    a->connection->typeMap->setRow(0, fftChar, 0, 1, 0, 1, "N'", "'", "", 32767, 32767);
    put(s1, "O'Neil");
    statement({{"SELECT 1 WHERE a = ", &s1}});
    ASSERT_EQ(cursor().execute(), 0);
    EXPECT_EQ(facts(26), (std::vector<std::string>{"text=SELECT 1 WHERE a = ?"}));
    EXPECT_EQ(facts(4), (std::vector<std::string>{"p1=21/1/\"O'Neil\""}));
}

TEST_F(Statement, ALongParameterIsHandedOverThroughTheRowSetsProcedure)
{
    // Size limit -1: every character value goes as long data, in pieces the module pulls.
    a->connection->typeMap->setRow(0, fftChar, 0, 1, 0, 0, "'", "'", "", -1, -1);
    put(s1, "a text of some length");
    statement({{"INSERT INTO notes VALUES (", &s1}, {")", nullptr}});
    ASSERT_EQ(cursor().execute(), 0);
    EXPECT_EQ(facts(4), (std::vector<std::string>{"p1=21/1/long:a text of some length"}));
}

TEST_F(Statement, FailuresStopTheStepsAndReachTheCaller)
{
    statement({{"SELECT 1", nullptr}});
    setScript("26 1234\n");
    EXPECT_EQ(cursor().execute(), 1234);
    EXPECT_EQ(codes(), "26");  // not executed
    EXPECT_EQ(a->connection->lastError, 1234);

    setScript("4 -3\n");
    forget();
    EXPECT_EQ(cursor().execute(), SQLerrNoMemory);
    EXPECT_EQ(codes(), "26 4");

    // A connection that is not logged on sends nothing.
    a->connection->loggedOn = 0;
    forget();
    EXPECT_NE(cursor().execute(), 0);
    EXPECT_EQ(codes(), "");
}

TEST_F(Statement, ResultBuffersFollowTheTypeMapsSizeLimits)
{
    // A character column asks 50000 bytes a row (capped by the row's limit 32767), an integer 4,
    // a binary column is long data (4 bytes only), a number with a limit of its own.
    a->connection->typeMap->setSizeLimit(4, 6);
    setScript("27 0 cols=21.1.50000,26.3.4,28.8.100000,25.5.8 rows=3\n");
    statement({{"SELECT * FROM t", nullptr}});
    ASSERT_EQ(cursor().execute(), 0);
    ASSERT_EQ(cursor().describe(), 0);
    ASSERT_NE(cursor().result, nullptr);
    DAMrowSet& r = *cursor().result;
    ASSERT_EQ(r.columnCount, 4);
    EXPECT_EQ(r.columns[0].elementSize, 32767);
    EXPECT_EQ(r.columns[1].elementSize, 4);
    EXPECT_EQ(r.columns[2].elementSize, 4);
    EXPECT_EQ(r.columns[3].elementSize, 8);  // a limit of 0..255 leaves the column's size
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(r.columns[i].data && r.columns[i].lengths && r.columns[i].indicators && r.columns[i].longLengths);
    // Described once: a second describe sends nothing.
    forget();
    ASSERT_EQ(cursor().describe(), 0);
    EXPECT_EQ(codes(), "");

    // A module that hands back a description it cannot mean is its error.
    setScript("27 0 cols=21.1.10 rows=0\n");
    cursor().needsDescribe = true;
    EXPECT_EQ(cursor().describe(), SQLerrModule);
}

TEST_F(Statement, RowsReachAListBlockByBlockWithinItsRoom)
{
    setScript("27 0 cols=21.1.20,26.3.4 rows=2\n"
              "5 0 data=Ann|31;Bob|~;Cy|27\n");
    statement({{"SELECT name, age FROM people", nullptr}});
    ASSERT_EQ(cursor().execute(), 0);
    const LSTcolumnDesc columns[] = {{fftChar, 0, 20, 0}, {fftInteger, 0, 0, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> made(qlist::newFromDef(columns));
    qlist& list = *made;
    list.setMaxRows(10);
    for (int i = 0; i < 4; ++i)
        list.addRow();
    ASSERT_EQ(cursor().setDestination(SQLkindIntoList, &list), 0);
    forget();
    int rows = 0;
    int error = 0;
    while ((error = cursor().fetchRow(ctx)) == 0)
        ++rows;
    EXPECT_EQ(error, SQLnoMoreRows);
    EXPECT_EQ(rows, 3);
    // Blocks of two rows; the list has room for 6, then 5 after the first block.
    EXPECT_EQ(facts(5), (std::vector<std::string>{"max=6 rows=2", "max=4 rows=1", "max=3"}));
    ASSERT_EQ(list.rowCount(), 7);
    auto cell = [&](int row, int col) -> fldval& { return *list.getColValRef(row, col, false); };
    EXPECT_EQ(valueText(cell(5, 1)), "Ann");
    EXPECT_EQ(cell(5, 2).getLong(), 31);
    EXPECT_TRUE(cell(6, 2).isNull());
    EXPECT_EQ(valueText(cell(7, 1)), "Cy");
    // The end of the rows asks for the description again.
    EXPECT_TRUE(cursor().needsDescribe);
}

TEST_F(Statement, RowsReachVariablesAndValueArrays)
{
    setScript("27 0 cols=21.1.20,26.3.4,21.1.10\n"
              "5 0 data=Ann|31|x;Bob|40|y\n");
    statement({{"SELECT name, age, tag FROM people", nullptr}});
    ASSERT_EQ(cursor().execute(), 0);
    // Into variables: two targets for three columns; the third column goes nowhere.
    SQLintoBlock& into = *a->intoReferences;
    into.count = 2;
    into.entries[0].ref = s1;
    into.entries[1].ref = n1;
    ASSERT_EQ(cursor().setDestination(SQLkindIntoVariables), 0);
    ASSERT_EQ(cursor().fetchRow(ctx), 0);
    fldval v;
    DMgetFieldVal(s1, 0, 0, v);
    EXPECT_EQ(valueText(v), "Ann");
    DMgetFieldVal(n1, 0, 0, v);
    EXPECT_EQ(v.getLong(), 31);
    EXPECT_EQ(facts(5), (std::vector<std::string>{"max=1 rows=1"}));  // one row at a time

    std::vector<fldval> values(2);
    cursor().valueArray = &values;
    ASSERT_EQ(cursor().setDestination(SQLkindIntoValueArray), 0);
    ASSERT_EQ(cursor().fetchRow(ctx), 0);
    EXPECT_EQ(valueText(values[0]), "Bob");
    EXPECT_EQ(values[1].getLong(), 40);
    EXPECT_EQ(cursor().fetchRow(ctx), SQLnoMoreRows);

    // A code that names no destination is refused, and so is the cursor's own list while it has
    // none; the choice stays. The output file and the text writer are destinations of their own.
    EXPECT_EQ(cursor().setDestination(12345), -1);
    EXPECT_EQ(cursor().setDestination(SQLkindIntoOwnList), -1);
    EXPECT_EQ(cursor().destination, SQLintoValueArray);
    ASSERT_EQ(cursor().setDestination(SQLkindIntoFile), 0);
    EXPECT_EQ(cursor().destination, SQLintoFile);
    ASSERT_EQ(cursor().setDestination(SQLkindIntoText), 0);
    EXPECT_EQ(cursor().destination, SQLintoText);
}

TEST_F(Statement, AStatementWithoutAResultFetchesNothing)
{
    statement({{"DELETE FROM people", nullptr}});
    ASSERT_EQ(cursor().execute(), 0);
    EXPECT_EQ(cursor().fetchRow(ctx), SQLnoMoreRows);
    EXPECT_EQ(codes(), "26 4 27");
}

TEST_F(Statement, ResetForgetsTheStatementsVariablesAndResult)
{
    put(s1, "a");
    setScript("27 0 cols=21.1.20\n");
    statement({{"SELECT x FROM t WHERE y = ", &s1}});
    ASSERT_EQ(cursor().execute(), 0);
    ASSERT_EQ(cursor().describe(), 0);
    ASSERT_NE(cursor().bind, nullptr);
    cursor().reset();
    EXPECT_EQ(a->referenceCount(), 0);
    EXPECT_EQ(cursor().bind, nullptr);
    EXPECT_EQ(cursor().result, nullptr);
    EXPECT_TRUE(cursor().needsPrepare && cursor().needsDescribe && cursor().needsBindDescription &&
                cursor().hasBindValues);
}

TEST_F(Statement, LongDataModesSetTheRowsAndAnswerTheSessionMode)
{
    EXPECT_EQ(cursor().setLongDataMode(24, ""), 3);
    SQLtypeFacts facts = a->connection->typeMap->facts(fftChar, 0);
    EXPECT_EQ(facts.sizeLimit, 0);  // every character column takes its own size
    EXPECT_EQ(cursor().setLongDataMode(23, ""), 2);
    EXPECT_EQ(a->connection->typeMap->facts(fftChar, 0).sizeLimit, 32767);
}

// SQL text in token form: literal text and a bind reference.
TEST_F(Statement, RunTextAssemblesAndExecutesThroughTheCurrentSession)
{
    put(n2, 7);
    std::vector<uint8_t> param;
    auto item = [&](int tag, const std::vector<uint8_t>& b) {
        param.push_back(uint8_t(tag));
        param.push_back(uint8_t(b.size() >> 8));
        param.push_back(uint8_t(b.size()));
        param.insert(param.end(), b.begin(), b.end());
    };
    std::string literal = "SELECT * FROM t WHERE n = ";
    item(35, std::vector<uint8_t>(literal.begin(), literal.end()));
    uint8_t ref[32];
    int32_t length = 0;
    ASSERT_TRUE(n2.writeTokens(sizeof ref, ref, length));
    item(33, std::vector<uint8_t>(ref, ref + length));
    SQLglobals().SQLcurrentSession = a;
    ASSERT_EQ(SQLrunText(ctx, param.data(), int32_t(param.size())), 0);
    EXPECT_EQ(facts(26), (std::vector<std::string>{"text=SELECT * FROM t WHERE n = ?"}));
    EXPECT_EQ(facts(4), (std::vector<std::string>{"p1=25/10/7"}));

    // A module error is the result; without a session nothing is sent.
    setScript("4 2345\n");
    EXPECT_EQ(SQLrunText(ctx, param.data(), int32_t(param.size())), 2345);
    SQLglobals().SQLcurrentSession = nullptr;
    forget();
    EXPECT_NE(SQLrunText(ctx, param.data(), int32_t(param.size())), 0);
    EXPECT_EQ(codes(), "");
}

}  // namespace
