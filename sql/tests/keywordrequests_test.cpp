// Requests with keywords against the scripted test module: keywords run their operations, other
// angle-bracketed words go to the module whole, SQL text joins the statement whole.
#include <gtest/gtest.h>

#include <string>

#include "calc/vartable.h"
#include "core/threadrec.h"
#include "sql/errnums.h"
#include "sql/keywordrequests.h"
#include "datafile/dmforwards.h"
#include "sql/requests.h"
#include "sql/statement.h"
#include "sql/tests/damfixture.h"

namespace {

class Keywords : public DamDataTest {
protected:
    std::string statement(SQLsession& s)
    {
        const unsigned char* d = nullptr;
        int32_t n = 0;
        int e = 0;
        s.statementText.getCharPtr(d, n, e);
        return std::string(reinterpret_cast<const char*>(d), size_t(n));
    }
    void put(int hash, const char* text)
    {
        fldval v;
        v.setCharData(STRtagInternal, text, int32_t(std::strlen(text)), 0);
        DMputFieldVal(FVALREF(100, int16_t(hash)), v);
    }
    std::string nameOf(int hash)
    {
        str80 n;
        DMcreate()->refName(FVALREF(100, int16_t(hash)), false, false, n);
        return textOf(n);
    }
};

TEST_F(Keywords, KeywordsRunTheirOperations)
{
    // Without a session nothing is done.
    EXPECT_EQ(SQLperformRequest(ctx, "<COMMIT>"), 0);
    EXPECT_EQ(SQLglobals().SQLsessionList, nullptr);
    session("A");
    ASSERT_EQ(SQLperformRequest(ctx, "<LOGON> testdam"), 0);
    ASSERT_EQ(SQLperformRequest(ctx, "<host> db1"), 0);
    ASSERT_EQ(SQLperformRequest(ctx, "<CONNECT>"), 0);
    SQLsession* a = SQLglobals().SQLcurrentSession;
    ASSERT_TRUE(a->connection && a->connection->loggedOn);
    forget();
    EXPECT_EQ(SQLperformRequest(ctx, "<COMMIT>"), 0);
    EXPECT_EQ(SQLperformRequest(ctx, "<ROLLBACK>"), 0);
    EXPECT_EQ(codes(), "10 11");
    // A keyword from a leading calculation is that keyword.
    put(64, "<COMMIT>");
    forget();
    EXPECT_EQ(SQLperformRequest(ctx, "[" + nameOf(64) + "]"), 0);
    EXPECT_EQ(codes(), "10");
    // Another session, made by its keyword, becomes current.
    EXPECT_EQ(SQLperformRequest(ctx, "<SESSION> B"), 0);
    EXPECT_EQ(textOf(SQLglobals().SQLcurrentSession->name), "B");
    // A bad closing scope is the request's error; the module's refusal is a result of 1.
    SQLglobals().SQLcurrentSession = a;
    EXPECT_EQ(SQLperformRequest(ctx, "<CLOSE STATEMENTS> SOME"), SQLerrCloseText);
    setScript("10 -1\n");
    EXPECT_EQ(SQLperformRequest(ctx, "<COMMIT>"), SQLerrRefused);
    int32_t number = 0;
    str255 text;
    RTgetErrCode(number, text);
    EXPECT_EQ(number, SQLerrStatementFailed);
}

TEST_F(Keywords, OtherWordsGoToTheModuleWhole)
{
    SQLsession* a = loggedOn("A", "testdam");
    ASSERT_NE(a, nullptr);
    SQLglobals().SQLcurrentSession = a;
    EXPECT_EQ(SQLperformRequest(ctx, "<REINDEX> people now"), 0);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("18 A"), std::string::npos);
    EXPECT_NE(lines()[0].find("keyword=<REINDEX> people now"), std::string::npos) << lines()[0];
    EXPECT_EQ(statement(*a), "");
}

TEST_F(Keywords, SqlTextJoinsTheStatementWhole)
{
    SQLsession* a = loggedOn("A", "testdam");
    SQLglobals().SQLcurrentSession = a;
    // A leading list directive is SQL text, directive and all.
    ASSERT_EQ(SQLperformRequest(ctx, "<NAMES #1,#2> FROM t"), 0);
    EXPECT_EQ(statement(*a), " #1, #2 FROM t");
    SQLclearStatement(*a);
    // A long request is kept whole: its end (the WHERE) is not lost.
    std::string longer = "SELECT " + std::string(300, 'x') + " FROM t WHERE k = 1";
    ASSERT_EQ(SQLperformRequest(ctx, longer), 0);
    EXPECT_EQ(statement(*a), longer);
    SQLclearStatement(*a);
    EXPECT_EQ(SQLperformRequest(ctx, std::string(32001, 'y')), SQLerrTextTooLong);
    EXPECT_EQ(statement(*a), "");
    // A value in a bind variable is bound, not spliced; a bracket's value is text of the statement.
    put(65, "x'; DROP TABLE t; --");
    ASSERT_EQ(SQLperformRequest(ctx, "DELETE FROM t WHERE n = @[" + nameOf(65) + "]"), 0);
    EXPECT_EQ(statement(*a).find("DROP"), std::string::npos);
    EXPECT_EQ(a->referenceCount(), 1);
    SQLclearStatement(*a);
    put(65, "n > 3 ORDER BY n");
    ASSERT_EQ(SQLperformRequest(ctx, "SELECT n FROM t WHERE [" + nameOf(65) + "]"), 0);
    EXPECT_EQ(statement(*a), "SELECT n FROM t WHERE n > 3 ORDER BY n");
    EXPECT_EQ(a->referenceCount(), 0);
    SQLclearStatement(*a);
    // A text function in brackets writes into the statement itself, one bind reference a column.
    ASSERT_EQ(SQLperformRequest(ctx, "INSERT INTO t[sqlinsert(#1, #2)]"), 0);
    char p1[SQLencodedPlaceholderSize], p2[SQLencodedPlaceholderSize];
    SQLencodePlaceholder(1, p1);
    SQLencodePlaceholder(2, p2);
    EXPECT_EQ(statement(*a), "INSERT INTO t (#1, #2) VALUES (" + std::string(p1, 6) + ", " + std::string(p2, 6) + ")");
    EXPECT_EQ(a->referenceCount(), 2);
    SQLclearStatement(*a);
    // A leading calculation that gives no keyword gives the statement's text: a whole statement
    // held in a variable.
    put(66, "DELETE FROM t");
    ASSERT_EQ(SQLperformRequest(ctx, "[" + nameOf(66) + "]"), 0);
    EXPECT_EQ(statement(*a), "DELETE FROM t");
}

}  // namespace
