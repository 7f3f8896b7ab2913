// The SQL text commands: where the text goes, when it is executed, and what the method sees of
// each outcome (the flag, the error variables, its error).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/errnums.h"
#include "calc/valueref.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "sql/errnums.h"
#include "sql/requests.h"
#include "sql/sqlcommands.h"
#include "sql/statement.h"
#include "sql/tests/damfixture.h"
#include "values/fldval.h"

namespace {

class Commands : public DamTest {
protected:
    SQLsession* a = nullptr;
    RECREF ctx;
    std::unique_ptr<dataManagerScope> data;
    std::vector<uint8_t> tokens;
    uint8_t flag = 7;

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
    // SQL text in token form: literal pieces, and bind references where a piece is empty.
    void text(std::initializer_list<const char*> pieces, const FVALREF* ref = nullptr)
    {
        tokens.clear();
        auto item = [&](int tag, const uint8_t* b, size_t n) {
            tokens.push_back(uint8_t(tag));
            tokens.push_back(uint8_t(n >> 8));
            tokens.push_back(uint8_t(n));
            tokens.insert(tokens.end(), b, b + n);
        };
        for (const char* p : pieces) {
            if (*p) {
                item(35, reinterpret_cast<const uint8_t*>(p), std::strlen(p));
            } else if (ref) {
                uint8_t b[32];
                int32_t n = 0;
                ASSERT_TRUE(ref->writeTokens(sizeof b, b, n));
                item(33, b, size_t(n));
            }
        }
    }
    int run(int command, bool onMain = true, const std::string& cursor = "")
    {
        SQLcommandLine line;
        line.command = command;
        line.data = tokens.data();
        line.length = int32_t(tokens.size());
        line.cursorName = cursor;
        return SQLrunCommand(line, ctx, onMain, flag);
    }
    std::string statement(SQLsession* s)
    {
        const unsigned char* d = nullptr;
        int32_t n = 0;
        int encoding = 0;
        s->statementText.getCharPtr(d, n, encoding);
        return std::string(reinterpret_cast<const char*>(d), size_t(n));
    }
    static int32_t errorVariable()
    {
        int32_t number = 0;
        str255 text;
        RTgetErrCode(number, text);
        return number;
    }
};

TEST_F(Commands, TheCommandTableSendsTheThreeCommandsHere)
{
    for (int command : {SQLcmdAddText, SQLcmdPerform, SQLcmdCursorText})
        EXPECT_EQ(CMDhandlerOf(uint16_t(command)), &SQLrunMethodCommand) << command;
}

TEST_F(Commands, OffTheMainContextNothingIsTouched)
{
    text({"SELECT 1"});
    for (int command : {SQLcmdAddText, SQLcmdPerform, SQLcmdCursorText}) {
        EXPECT_EQ(run(command, false, "C"), SQLerrNotMainContext);
        EXPECT_EQ(flag, 7);
    }
    EXPECT_EQ(codes(), "");
    EXPECT_EQ(statement(a), "");
    EXPECT_EQ(SQLglobals().SQLcurrentSession, a);  // no cursor selected
}

TEST_F(Commands, PerformClearsAssemblesAndExecutes)
{
    FVALREF n1(105, 1);
    fldval v;
    v.setLong(5);
    DMputFieldVal(n1, v);
    text({"SELECT * FROM t WHERE n > ", ""}, &n1);
    ASSERT_EQ(run(SQLcmdPerform), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(codes(), "25 26 4");  // the placeholder asked once, then prepare and execute
    // Run again: the old statement is gone, not added to.
    forget();
    ASSERT_EQ(run(SQLcmdPerform), 0);
    EXPECT_EQ(statement(a), "SELECT * FROM t WHERE n > ?");
}

// A statement run after the session list was asked for gives its own rows to the fetches that
// follow, and the count of rows delivered starts again.
TEST_F(Commands, PerformEndsTheSessionListAskedForBefore)
{
    SQLrequestSessionList(*a);
    a->rowCount = 3;
    text({"SELECT * FROM t"});
    ASSERT_EQ(run(SQLcmdPerform), 0);
    EXPECT_EQ(a->sessionListRequest, 0);
    EXPECT_EQ(a->rowCount, 0);
    SQLrequestCursorList(*a);
    text({"UPDATE t SET a = 2"});
    ASSERT_EQ(run(SQLcmdAddText), 0);
    EXPECT_EQ(a->cursorListRequest, 1);  // adding text runs nothing
}

TEST_F(Commands, AddTextExtendsTheStatementWithoutExecuting)
{
    text({"SELECT name"});
    ASSERT_EQ(run(SQLcmdPerform), 0);
    forget();
    text({"FROM people"});
    ASSERT_EQ(run(SQLcmdAddText), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(statement(a), "SELECT name FROM people");
    EXPECT_EQ(codes(), "");
}

// The outcomes a method sees: success, a statement the module refused (no method error, the
// flag false and 8908 in the error variables), and any other error, which is the method's.
TEST_F(Commands, OutcomesReachTheFlagAndTheErrorVariables)
{
    struct outcome {
        const char* script;
        int result;
        uint8_t flag;
        int32_t errorVariable;
    } cases[] = {
        {"", 0, 1, 0},
        {"4 -1\n", 0, 0, SQLerrStatementFailed},
        {"26 -1\n", 0, 0, SQLerrStatementFailed},
        {"4 2345\n", 2345, 0, 0},
    };
    text({"DELETE FROM t"});
    for (const outcome& c : cases) {
        setScript(c.script);
        RTsetErrCode(0, nullptr);
        flag = 7;
        EXPECT_EQ(run(SQLcmdPerform), c.result) << c.script;
        EXPECT_EQ(flag, c.flag) << c.script;
        if (c.errorVariable) {
            EXPECT_EQ(errorVariable(), c.errorVariable) << c.script;
        }
    }
}

TEST_F(Commands, CursorTextSelectsTheNamedCursorAndOnlyAssembles)
{
    text({"UPDATE t SET n = 1"});
    ASSERT_EQ(run(SQLcmdCursorText, true, "C1"), 0);
    SQLsession* c1 = SQLglobals().SQLcurrentSession;
    ASSERT_NE(c1, a);
    EXPECT_EQ(textOf(c1->name), "C1");
    EXPECT_EQ(c1->connection, a->connection);  // a cursor on the session's connection
    EXPECT_EQ(statement(c1), "UPDATE t SET n = 1");
    EXPECT_EQ(statement(a), "");
    EXPECT_EQ(codes().find("26"), std::string::npos);  // not executed
    // A name that is no session name is the method's error.
    EXPECT_EQ(run(SQLcmdCursorText, true, "1bad"), SQLerrSessionNameChars);
    EXPECT_EQ(flag, 0);
}

TEST_F(Commands, WithoutASessionOneIsMadeThatIsNotLoggedOn)
{
    SQLglobals().SQLcurrentSession = nullptr;
    text({"SELECT 1"});
    EXPECT_EQ(run(SQLcmdPerform), 0);
    EXPECT_EQ(flag, 0);  // it cannot run the statement
    ASSERT_NE(SQLglobals().SQLcurrentSession, nullptr);
    EXPECT_EQ(textOf(SQLglobals().SQLcurrentSession->name), "DEFAULT");
}

// Text in another form (here the characters as they are) is read as SQL text: a bind reference
// in it binds the variable.
TEST_F(Commands, TextNotInSqlFormIsReadAsSqlText)
{
    SQLcommandLine line;
    line.command = SQLcmdPerform;
    line.kind = 16;
    const std::string text = "SELECT * FROM t WHERE n > @[#5]";
    line.data = reinterpret_cast<const uint8_t*>(text.data());
    line.length = int32_t(text.size());
    ASSERT_EQ(SQLrunCommand(line, ctx, true, flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(statement(a), "SELECT * FROM t WHERE n > ?");
    EXPECT_EQ(a->referenceCount(), 1);
}

}  // namespace
