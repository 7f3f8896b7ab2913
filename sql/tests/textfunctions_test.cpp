// The SQL text functions over the columns of a file class, as a calculation calls them and as an
// SQL command's statement calls them; what a real engine makes of the texts; the SQL information
// functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/vartable.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "rows/recdef.h"
#include "sql/damproto.h"
#include "sql/errnums.h"
#include "datafile/dmforwards.h"
#include "sql/requests.h"
#include "sql/statement.h"
#include "sql/sqlcommands.h"
#include "sql/sqltokens.h"
#include "sql/tests/damfixture.h"
#include "sql/textfunctions.h"

namespace {

// File class T: columns a, b (a number) and one whose name holds "?".
recdef* fileClassT(int32_t kind)
{
    if (kind != 5)
        return nullptr;
    recdef* def = columnsNamed({"a", "tmp?", "b"});
    RECDEFsetColumnType(*def, 3, fftdesc{fftInteger, 0, 0});
    return def;
}

class TextFunctions : public FileClassTest {
protected:
    void SetUp() override
    {
        FileClassTest::SetUp();
        useFileClasses({{5, "T"}}, fileClassT);
    }
    // The value of a calculation in the context, as text.
    std::string evaluate(const std::string& calculation)
    {
        handle h;
        tokbuf tokens{&h, 0};
        int32_t end = int32_t(calculation.size()), es = 0, ee = 0;
        int e = TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(calculation.data()), 0, end, nullptr, es, ee,
                            tokens);
        EXPECT_EQ(e, 0) << calculation << " at " << es;
        fldval result;
        CALCparam param{&ctx, 1, tokens.data(), tokens.length()};
        EXPECT_EQ(CALCevaluate(DMcurrentTrans(), param, CALCasProduced, 0, result), 0) << calculation;
        return valueText(result);
    }
};

TEST_F(TextFunctions, ColumnsBecomeNamesAndBindReferences)
{
    struct form {
        const char* calculation;
        const char* text;
    } forms[] = {
        {"sqlnames(a, b)", " a, b"},
        {"sqlinsert(a, b)", " (a, b) VALUES (@[a], @[b])"},
        {"sqlset(a, b)", " SET a=@[a], b=@[b]"},
        {"sqlmatch(a, b)", " a = @[a] AND b = @[b]"},
        // The first joining word and the first operator word count, wherever they stand.
        {"sqlmatch(a, 'OR', b, '<>', 'LIKE', 'AND')", " a <> @[a] OR b <> @[b]"},
        {"sqlmatch('!=', a)", " a <> @[a]"},
        // A whole file class gives its columns; one whose name holds "?" is left out whole.
        {"sqlinsert(T)", " (a, b) VALUES (@[a], @[b])"},
        {"sqlinsert(T, -a)", " (b) VALUES (@[b])"},
        {"sqlnames(a/Q, b)", " T.a, b"},
        {"sqlinsert()", ") VALUES)"},
        {"sqlset()", ""},
    };
    for (const form& f : forms)
        EXPECT_EQ(evaluate(f.calculation), f.text) << f.calculation;
}

// Column definitions take the module's type names and, for /N and /NN (in either case), its
// null texts.
TEST_F(TextFunctions, ColumnDefinitionsAskTheModule)
{
    SQLsession* s = loggedOn("A", "testdam");
    ASSERT_NE(s, nullptr);
    SQLglobals().SQLcurrentSession = s;
    setScript("25.1 0 text=4e554c4c\n25.2 0 text=4e4f54204e554c4c\n");
    std::string definitions = evaluate("sqllist(a/N, b/nn)");
    EXPECT_EQ(definitions, " a T21 NULL, b T26 NOT NULL");
    EXPECT_EQ(evaluate("sqllist(T)"), " a T21, b T26");
    // A real engine creates the table from them.
    std::string command = "sqlite3 :memory: 'CREATE TABLE u(" + definitions + ")' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// What the functions make is SQL a real engine accepts, with the bind references as parameters.
TEST_F(TextFunctions, ARealEngineTakesTheTexts)
{
    auto bound = [](std::string s) {
        for (size_t at; (at = s.find("@[")) != std::string::npos;)
            s.replace(at, s.find(']', at) - at + 1, "?");
        return s;
    };
    std::string script = "CREATE TABLE t(a, b);\n";
    script += "EXPLAIN SELECT" + evaluate("sqlnames(a, b)") + " FROM t;\n";
    script += "EXPLAIN INSERT INTO t" + bound(evaluate("sqlinsert(a, b)")) + ";\n";
    script += "EXPLAIN UPDATE t" + bound(evaluate("sqlset(a, b)")) + " WHERE" +
              bound(evaluate("sqlmatch(a, 'OR', b, '<>')")) + ";\n";
    std::string file = (dir / "check.sql").string();
    std::ofstream(file) << script;
    std::string command = "sqlite3 :memory: < " + file + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
}

// Inside an SQL command the functions write into the statement: each column becomes one bind
// variable and the module receives its placeholders.
TEST_F(TextFunctions, InsideAnSqlCommandTheStatementTakesTheColumns)
{
    ASSERT_EQ(SQLselectSession(false, str255("A", STRtagOs), false, 0), 0);
    SQLsession* s = SQLglobals().SQLcurrentSession;
    ASSERT_EQ(logon(s, "testdam"), 0);
    int error = 0;
    SQLmakeCurrent(s, true);
    ASSERT_EQ(SQLconnect(s->connection, error, SQLkindLogon, 0), 0);
    SQLmakeCurrent(nullptr, false);
    forget();
    std::string text = "INSERT INTO t sqlinsert(a, b)";
    handle h;
    tokbuf tokens{&h, 0};
    ASSERT_EQ(SQLTOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), tokens), 0);
    SQLcommandLine line;
    line.command = SQLcmdPerform;
    line.data = tokens.data();
    line.length = tokens.length();
    uint8_t flag = 0;
    ASSERT_EQ(SQLrunCommand(line, ctx, true, flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(s->referenceCount(), 2);
    std::string prepared, all;
    for (const std::string& l : lines()) {
        all += l + "\n";
        if (l.rfind("26 ", 0) == 0)
            prepared = l;
    }
    EXPECT_NE(prepared.find("text=INSERT INTO t  (a, b) VALUES (?, ?)"), std::string::npos) << all;
    // Called in square brackets it writes the same, and its empty result adds no value of its own.
    forget();
    std::string bracketed = "INSERT INTO t [sqlinsert(a, b)] -- end";
    handle hb;
    tokbuf bracketTokens{&hb, 0};
    ASSERT_EQ(SQLTOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(bracketed.data()), int32_t(bracketed.size()),
                                 bracketTokens),
              0);
    line.data = bracketTokens.data();
    line.length = bracketTokens.length();
    ASSERT_EQ(SQLrunCommand(line, ctx, true, flag), 0);
    EXPECT_EQ(s->referenceCount(), 2);
    prepared.clear();
    for (const std::string& l : lines())
        if (l.rfind("26 ", 0) == 0)
            prepared = l;
    EXPECT_NE(prepared.find("text=INSERT INTO t  (a, b) VALUES (?, ?) -- end"), std::string::npos) << prepared;
    // An empty value of the method's own in brackets puts nothing into the text (a bracket is
    // text, not a value), where a text function that wrote into the statement adds nothing more.
    forget();
    fldval empty;
    empty.setCharData(STRtagInternal, "", 0, 0);
    DMputFieldVal(FVALREF(100, 64), empty);
    str80 name;
    DMcreate()->refName(FVALREF(100, 64), false, false, name);
    std::string compared = "SELECT a FROM t WHERE b = [" + textOf(name) + "]";
    handle hc;
    tokbuf comparedTokens{&hc, 0};
    ASSERT_EQ(SQLTOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(compared.data()), int32_t(compared.size()),
                                 comparedTokens),
              0);
    line.data = comparedTokens.data();
    line.length = comparedTokens.length();
    ASSERT_EQ(SQLrunCommand(line, ctx, true, flag), 0);
    EXPECT_EQ(s->referenceCount(), 0);
    // An unclosed call of a listed function is refused when the text is read.
    handle bad;
    tokbuf badTokens{&bad, 0};
    std::string open = "INSERT INTO t sqlinsert(a, b";
    EXPECT_EQ(SQLTOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(open.data()), int32_t(open.size()), badTokens),
              SQLerrParenthesis);
}

// Values that look like calculations, bind references or keywords stay data: expanding brackets
// works out the method's calculation once and never its result.
TEST_F(TextFunctions, BracketsAreExpandedOnceAndValuesStayData)
{
    for (const char* held : {"[sys(5)]", "@[a]", "<COMMIT>"}) {
        fldval v;
        v.setCharData(STRtagInternal, held, int32_t(std::strlen(held)), 0);
        DMputFieldVal(FVALREF(100, 64), v);
        str80 name;
        DMcreate()->refName(FVALREF(100, 64), false, false, name);
        std::string out;
        SQLexpandBrackets(ctx, "x [" + textOf(name) + "] y", out);
        EXPECT_EQ(out, std::string("x ") + held + " y");
    }
    std::string out;
    SQLexpandBrackets(ctx, "n=[1+1", out);  // an unclosed bracket takes the rest
    EXPECT_EQ(out, "n=2");
}

// Calls of the listed functions inside SQL text are expanded in place; one written after "<" only
// changes case. An argument that is more than names is refused, so text from outside runs no
// calculation of its own.
TEST_F(TextFunctions, KeywordCallsInSqlTextAreExpandedAndOnlyNamesAreTaken)
{
    struct form {
        const char* text;
        int error;
        const char* expanded;
    } forms[] = {
        {"INSERT INTO t sqlinsert(a, b)", 0, "INSERT INTO t  (a, b) VALUES (@[a], @[b])"},
        {"SELECT sqlnames(T) FROM t WHERE SQLMATCH(a, 'OR', b)", 0,
         "SELECT  a, b FROM t WHERE  a = @[a] OR b = @[b]"},
        {"UPDATE t sqlset(b/Q) WHERE sqlmatch(a)", 0, "UPDATE t  SET T.b=@[T.b] WHERE  a = @[a]"},
        // After "<" the name is not a call: it changes case, and that name is not looked for again.
        {"x <sqlnames(a) sqlnames(b)", 0, "x <SQLNAMES(a) sqlnames(b)"},
        {"no calls here", 0, "no calls here"},
        {"SELECT sqlnames(a, b FROM t", SQLerrParenthesis, nullptr},
        {"SELECT sqlnames(a) FROM t WHERE sqlmatch(b", SQLerrParenthesis, nullptr},
        // Anything that could run code is refused and the text is left as it was.
        {"SELECT sqlnames([sys(5)]) FROM t", SQLerrNotPlainNames, nullptr},
        {"SELECT sqlnames($cinst.$m()) FROM t", SQLerrNotPlainNames, nullptr},
        {"SELECT sqlnames(a+1) FROM t", SQLerrNotPlainNames, nullptr},
        // Names that only hold a function's name, or are it without a call, are SQL's own.
        {"SELECT sqlsettings, mysqlnames(a), sqlnames FROM t WHERE (a)", 0,
         "SELECT sqlsettings, mysqlnames(a), sqlnames FROM t WHERE (a)"},
        {"SELECT sqlnames (a) FROM t", 0, "SELECT sqlnames (a) FROM t"},
    };
    for (const form& f : forms) {
        std::string text = f.text;
        EXPECT_EQ(SQLexpandKeywords(ctx, text), f.error) << f.text;
        EXPECT_EQ(text, f.expanded ? f.expanded : f.text);
    }
}

TEST_F(TextFunctions, SystemInformationOfTheCurrentSession)
{
    SQLsession* s = loggedOn("A", "testdam");
    ASSERT_NE(s, nullptr);
    SQLglobals().SQLcurrentSession = s;
    fldval v;
    ASSERT_EQ(SQLsysInfo(136, v), 0);
    EXPECT_EQ(valueText(v), "A");
    EXPECT_EQ(codes(), "") << "136 asks the module nothing";
    s->rowCount = 7;
    s->sessionListRequest = 1;
    SQLsysInfo(135, v);
    EXPECT_EQ(valueText(v), "7");
    SQLsysInfo(133, v);
    EXPECT_EQ(valueText(v), "3");
    EXPECT_EQ(codes(), "9 9");
    s->sessionListRequest = 0;
    SQLsysInfo(137, v);
    EXPECT_EQ(valueText(v), "A");
}

TEST_F(TextFunctions, ModuleInformation)
{
    // No connection: empty, and the error variables say so.
    fldval v;
    v.setCharData(STRtagInternal, "version", 7, 0);
    SQLmoduleInfo(ctx, v);
    EXPECT_EQ(valueText(v), "");
    int32_t number = 0;
    str255 text, expected;
    RTgetErrCode(number, text);
    RESloadString(8911, expected);
    EXPECT_EQ(number, SQLerrStatementFailed);
    EXPECT_EQ(textOf(text), textOf(expected));

    SQLsession* s = loggedOn("A", "testdam");
    SQLglobals().SQLcurrentSession = s;
    v.setCharData(STRtagInternal, "modulename", 10, 0);
    SQLmoduleInfo(ctx, v);
    EXPECT_EQ(valueText(v), "TESTDAM");
    // Anything else is the module's to answer (message 17).
    setScript("17 0 text=322e30\n");
    v.setCharData(STRtagInternal, "version", 7, 0);
    SQLmoduleInfo(ctx, v);
    EXPECT_EQ(valueText(v), "2.0");
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back().substr(0, 3), "17 ");
    EXPECT_NE(lines().back().find("keyword=version"), std::string::npos);
    setScript("17 -1\n");
    RTsetErrCode(0, nullptr);
    SQLmoduleInfo(ctx, v);
    EXPECT_EQ(valueText(v), "");
    RTgetErrCode(number, text);
    RESloadString(8737, expected);
    EXPECT_EQ(textOf(text), textOf(expected));
}

}  // namespace
