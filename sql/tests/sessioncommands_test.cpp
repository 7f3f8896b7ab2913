// The session commands of the method language against the scripted test module: what each sends,
// what the method sees (the flag, the error variables, its error), and the fetch loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/locale.h"
#include "core/services.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "sql/errnums.h"
#include "sql/fetchvalues.h"
#include "sql/requests.h"
#include "sql/sqlcommands.h"
#include "sql/statement.h"
#include "sql/tests/damfixture.h"
#include "values/fldval.h"

namespace {

class SessionCommands : public DamDataTest {
protected:
    uint8_t flag = 7;

    int run(int command, const std::string& text = "", int32_t number = 0, bool onMain = true)
    {
        SQLsessionCommand c;
        c.command = command;
        c.text = text;
        c.number = number;
        return SQLrunSessionCommand(c, ctx, onMain, flag);
    }
    int run(const SQLsessionCommand& c) { return SQLrunSessionCommand(c, ctx, true, flag); }
    static int32_t errorVariable()
    {
        int32_t number = 0;
        str255 text;
        RTgetErrCode(number, text);
        return number;
    }
    // A list variable (#L1) defined with the columns given, and its reference.
    FVALREF listVariable(std::initializer_list<LSTcolumnDesc> columns, int32_t maxRows = 0)
    {
        FVALREF ref;
        EXPECT_TRUE(DMcreate()->resolveName(ctx, str15("#L1", STRtagInternal), ref, false, false));
        std::vector<LSTcolumnDesc> defs(columns);
        defs.push_back({20, 0, 0, 0});
        qlist* list = qlist::newFromDef(defs.data());
        if (maxRows)
            list->setMaxRows(maxRows);
        fldval v;
        v.setList(list, true, false);
        EXPECT_EQ(DMassignFieldRef(nullptr, ref, v, 0), 0);
        return ref;
    }
    std::unique_ptr<qlist> listOf(const FVALREF& ref)
    {
        fldval v;
        DMgetFieldVal(ref, 0, 0, v);
        return std::unique_ptr<qlist>(v.getList(true, false, false));
    }
    // Sets the statement by a command (475 or 476) and executes it.
    void execute(const std::string& sql, int command)
    {
        SQLsessionCommand text;
        text.command = command;
        text.text = sql;
        ASSERT_EQ(run(text), 0);
        ASSERT_EQ(run(SQLcmdExecute), 0);
    }
    // Fetches the rows into the list variable (the flag must come back true); its rows.
    std::unique_ptr<qlist> fetchInto(const FVALREF& list)
    {
        SQLsessionCommand fetch;
        fetch.command = SQLcmdFetchToList;
        fetch.listRef = list;
        fetch.hasListRef = true;
        EXPECT_EQ(run(fetch), 0);
        EXPECT_EQ(flag, 1);
        return listOf(list);
    }
    // Session A made, its module attached and logged on, through the commands.
    void logOn()
    {
        ASSERT_EQ(run(SQLcmdSession, "A"), 0);
        ASSERT_EQ(run(SQLcmdLogon, "testdam"), 0);
        ASSERT_EQ(flag, 1);
        ASSERT_EQ(run(SQLcmdSetHost, "db1"), 0);
        ASSERT_EQ(run(SQLcmdConnect), 0);
        ASSERT_EQ(flag, 1);
        forget();
    }
};

TEST_F(SessionCommands, TheCommandTableSendsTheFamilyHere)
{
    for (int command : {SQLcmdLogon, SQLcmdExecute, SQLcmdFetchToList, SQLcmdSession, SQLcmdSeparators,
                        SQLcmdFetchMode2, SQLcmdExecuteCursor})
        EXPECT_EQ(CMDhandlerOf(uint16_t(command)), &SQLcommand) << command;
}

TEST_F(SessionCommands, OffTheMainContextNothingHappens)
{
    for (int command : {SQLcmdSession, SQLcmdLogon, SQLcmdExecute, SQLcmdSeparators, SQLcmdFetchToList}) {
        flag = 7;
        EXPECT_EQ(run(command, "A", 0, false), SQLerrNotMainContext) << command;
        EXPECT_EQ(flag, 7);
    }
    EXPECT_EQ(SQLglobals().SQLsessionList, nullptr);
    EXPECT_EQ(codes(), "");
}

// Log on, set a statement with a bound variable, prepare, execute, fetch into a list whose
// maximum stops the fetch without error.
TEST_F(SessionCommands, ASelectRunsIntoAList)
{
    logOn();
    setScript("27 0 cols=21.1.20,26.3.4 rows=4\n"
              "5 0 data=r1|1;r2|2;r3|3;r4|4;r5|5;r6|6;r7|7;r8|8;r9|9;r10|10;r11|11;r12|12\n");
    FVALREF n(105, 1);
    fldval v;
    v.setLong(3);
    DMputFieldVal(n, v);
    SQLsessionCommand text;
    text.command = SQLcmdStatementText;
    text.text = "SELECT name, n FROM t WHERE n > @[#5]";
    ASSERT_EQ(run(text), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(run(SQLcmdPrepare), 0);
    ASSERT_EQ(run(SQLcmdExecute), 0);
    EXPECT_EQ(flag, 1);
    std::vector<std::string> prepared;
    for (const std::string& line : lines())
        if (line.rfind("26 ", 0) == 0)
            prepared.push_back(line);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_NE(prepared[0].find("text=SELECT name, n FROM t WHERE n > ?"), std::string::npos) << prepared[0];

    FVALREF list = listVariable({{fftChar, 0, 20, 0}, {fftInteger, 0, 0, 0}}, 10);
    std::unique_ptr<qlist> rows = fetchInto(list);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowCount(), 10);
    EXPECT_EQ(valueText(*rows->getColValRef(10, 1, false)), "r10");
    EXPECT_EQ(SQLglobals().SQLsessionList->rowCount, 10);
}

// The user breaks off a fetch: the rows so far stay, the flag is false and the error variables
// say it was broken off.
TEST_F(SessionCommands, ABrokenOffFetchKeepsItsRows)
{
    logOn();
    setScript("27 0 cols=21.1.20 rows=5\n"
              "5 0 data=a;b;c;d\n");
    ASSERT_NO_FATAL_FAILURE(execute("SELECT name FROM t", SQLcmdStatementText));
    FVALREF list = listVariable({{fftChar, 0, 20, 0}});
    SVCservices saved = SVCserviceTable();
    SVCservices breaking = saved;
    breaking.shell.modalPump = [](bool, bool) { return true; };
    SVCsetServices(std::move(breaking));
    SQLsessionCommand fetch;
    fetch.command = SQLcmdFetchToList;
    fetch.listRef = list;
    fetch.hasListRef = true;
    RTsetErrCode(0, nullptr);
    EXPECT_EQ(run(fetch), 0);
    SVCsetServices(std::move(saved));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(errorVariable(), SQLtextInterrupted);
    EXPECT_EQ(listOf(list)->rowCount(), 1);
}

// Soft failures leave the flag false and a text in the error variables; the method goes on.
TEST_F(SessionCommands, SoftFailuresSetTheErrorVariables)
{
    RTsetErrCode(0, nullptr);
    ASSERT_EQ(run(SQLcmdSession, "A"), 0);
    EXPECT_EQ(run(SQLcmdLogon, "nosuchmodule"), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(errorVariable(), SQLerrModuleMissing);
    RTsetErrCode(0, nullptr);
    EXPECT_EQ(run(SQLcmdExecute), 0);  // not logged on
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(errorVariable(), SQLerrStatementFailed);
    // A fetch into a list without any session ends softly too.
    SQLfreeAllSessions();
    RTsetErrCode(0, nullptr);
    flag = 7;
    EXPECT_EQ(run(SQLcmdFetchToList), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(errorVariable(), SQLerrStatementFailed);
}

// A fetch into a name that is no list is the method's error 2865, made the current error, so that
// the soft failure before it (8908 in the error variables) is not reported in its place.
TEST_F(SessionCommands, AFetchIntoWhatIsNoListIsItsOwnError)
{
    logOn();
    ASSERT_NO_FATAL_FAILURE(execute("SELECT name FROM t", SQLcmdStatementText));
    RTsetErrCode(SQLerrStatementFailed, nullptr);
    SQLsessionCommand fetch;
    fetch.command = SQLcmdFetchToList;
    fetch.listRef = FVALREF(105, 1);  // a number variable
    fetch.hasListRef = true;
    EXPECT_EQ(run(fetch), SQLerrNotAList);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(errorVariable(), SQLerrNotAList + 100000);
}

// Errors that are the method's: bad numbers and texts of the commands.
TEST_F(SessionCommands, BadParametersAreTheMethodsErrors)
{
    logOn();
    struct bad {
        int command;
        const char* text;
        int32_t number;
        int error;
    } cases[] = {
        {SQLcmdColumnsOrIndexes, "t", 25, SQLerrUnknownChoice},
        {SQLcmdColumnsOrIndexes, "", 23, SQLerrNoTableName},
        {SQLcmdColumnsOrIndexes, "t/X", 24, SQLerrIndexKind},
        {SQLcmdCatalog, "", 26, SQLerrUnknownChoice},
        {SQLcmdBatchSize, "-5", 0, SQLerrBatchNegative},
        {SQLcmdBatchSize, "", 0, SQLerrBatchNotNumber},
        {SQLcmdBatchSize, "12x", 0, SQLerrBatchNotNumber},
        {SQLcmdSeparators, "./.", 0, SQLerrSeparatorsEqual},
        {SQLcmdSeparators, "ab", 0, SQLerrSeparatorText},
        {SQLcmdSession, "", 0, SQLerrSessionNameLength},
    };
    for (const bad& b : cases) {
        flag = 7;
        EXPECT_EQ(run(b.command, b.text, b.number), b.error) << b.command << " " << b.text;
        EXPECT_EQ(flag, 0);
    }
    // Good ones send what they ask.
    forget();
    EXPECT_EQ(run(SQLcmdBatchSize, " 50 "), 0);
    EXPECT_EQ(run(SQLcmdColumnsOrIndexes, "people/a extra", 24), 0);
    EXPECT_EQ(run(SQLcmdCatalog, "", 24), 0);
    EXPECT_EQ(codes(), "23 8 16 8 20");
    // A refusal of the batch size by the module is its own error.
    setScript("23 3\n");
    EXPECT_EQ(run(SQLcmdBatchSize, "7"), SQLerrBatchRefused);
}

TEST_F(SessionCommands, SeparatorsOfTheSession)
{
    ASSERT_EQ(run(SQLcmdSession, "A"), 0);
    SQLsession& s = *SQLglobals().SQLcurrentSession;
    struct form {
        const char* text;
        int error;
        char decimal, thousands;
    } forms[] = {
        {",/.", 0, ',', '.'},      {"./.", SQLerrSeparatorsEqual, ',', '.'},
        {"ab", SQLerrSeparatorText, ',', '.'}, {"a/bc", SQLerrSeparatorText, ',', '.'},
        {".", SQLerrDecimalIsThousands, ',', '.'}, {"/,", SQLerrThousandsIsDecimal, ',', '.'},
        {" /; ", 0, ',', ';'},     {"x/", 0, 'X', ';'},
        {"", 0, 'X', ';'},         {",./", 0, 'X', ';'},
    };
    for (const form& f : forms) {
        EXPECT_EQ(SQLsetSeparators(s, str80(f.text, STRtagInternal)), f.error) << f.text;
        EXPECT_EQ(s.decimalChar, f.decimal) << f.text;
        EXPECT_EQ(s.thousandsChar, f.thousands) << f.text;
    }
    // While a command runs they are the program's; afterwards the program's own are back.
    unsigned char decimal = LOCchars.decimal;
    EXPECT_EQ(run(SQLcmdSessionSteps), 0);
    EXPECT_EQ(LOCchars.decimal, decimal);
}

// The list code's execute: only with the given and the active connection logged on, and the
// program's separators back afterwards.
TEST_F(SessionCommands, ExecutingWithTheSessionsSeparatorsNeedsBothConnectionsLoggedOn)
{
    logOn();
    SQLsession& s = *SQLglobals().SQLcurrentSession;
    ASSERT_EQ(SQLsetSeparators(s, str80(",/;", STRtagInternal)), 0);
    SQLsessionCommand text;
    text.command = SQLcmdStatementText;
    text.text = "UPDATE t SET n = 1";
    ASSERT_EQ(run(text), 0);
    const unsigned char decimal = LOCchars.decimal, thousands = LOCchars.thousands;
    SQLmakeCurrent(&s, true);
    forget();
    SQLconnection other;  // never logged on
    EXPECT_NE(SQLexecuteWithSeparators(s, &other), 0);
    EXPECT_NE(SQLexecuteWithSeparators(s, nullptr), 0);
    EXPECT_EQ(codes().find('4'), std::string::npos) << codes();
    EXPECT_EQ(SQLexecuteWithSeparators(s, s.connection), 0);
    EXPECT_NE((" " + codes() + " ").find(" 4 "), std::string::npos) << codes();
    EXPECT_EQ(LOCchars.decimal, decimal);
    EXPECT_EQ(LOCchars.thousands, thousands);
    SQLmakeCurrent(nullptr, false);
}

// The names of the sessions as rows: three sessions give three rows and a row count of 3.
TEST_F(SessionCommands, SessionListRowsGoIntoAList)
{
    logOn();
    ASSERT_EQ(run(SQLcmdCursor, "C2"), 0);
    ASSERT_EQ(run(SQLcmdSession, "B"), 0);
    ASSERT_EQ(run(SQLcmdSessionList), 0);
    EXPECT_EQ(flag, 1);
    SQLsession* b = SQLglobals().SQLcurrentSession;
    FVALREF list = listVariable({{fftChar, 0, 15, 0}, {fftChar, 0, 15, 0}, {fftChar, 0, 100, 0},
                                 {fftChar, 0, 15, 0}, {fftChar, 0, 15, 0}, {fftChar, 0, 1, 0}});
    std::unique_ptr<qlist> rows = fetchInto(list);
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(b->rowCount, 3);
    std::vector<std::string> names, logged;
    for (int r = 1; r <= 3; ++r) {
        names.push_back(valueText(*rows->getColValRef(r, 1, false)));
        logged.push_back(valueText(*rows->getColValRef(r, 6, false)));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C2"}));
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, (std::vector<std::string>{"0", "1", "1"}));  // B has no login
    EXPECT_EQ(b->sessionListRequest, 0);
}

TEST_F(SessionCommands, FetchIntoVariablesOneRowAtATime)
{
    logOn();
    setScript("27 0 cols=21.1.20,26.3.4\n"
              "5 0 data=Ann|31\n");
    ASSERT_NO_FATAL_FAILURE(execute("SELECT name, age FROM people", SQLcmdStatementText2));
    SQLsessionCommand fetch;
    fetch.command = SQLcmdFetchNext;
    fetch.refs = {FVALREF(100, 64), FVALREF(100, 8)};
    ASSERT_EQ(run(fetch), 0);
    EXPECT_EQ(flag, 1);
    fldval name, age;
    DMgetFieldVal(FVALREF(100, 64), 0, 0, name);
    DMgetFieldVal(FVALREF(100, 8), 0, 0, age);
    EXPECT_EQ(valueText(name), "Ann");
    EXPECT_EQ(valueText(age), "31");
    // No row left: the flag is false, the method goes on.
    EXPECT_EQ(run(fetch), 0);
    EXPECT_EQ(flag, 0);
}

// Bind variables are bound, never spliced: a variable holding SQL, one holding a bind marker and
// one holding a calculation reach the module as values, the text holding their placeholders; a
// bracket's value is statement text, taken as it is (the calculation it holds is not worked out
// again).
TEST_F(SessionCommands, ValuesAreBoundNeverSpliced)
{
    logOn();
    const char* held[] = {"x'; DROP TABLE t; --", "@[#1]", "[1+1]"};
    for (int i = 0; i < 3; ++i) {
        fldval v;
        v.setCharData(STRtagInternal, held[i], int32_t(std::strlen(held[i])), 0);
        DMputFieldVal(FVALREF(100, int16_t(64 + i)), v);
    }
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        str80 n;
        DMcreate()->refName(FVALREF(100, int16_t(64 + i)), false, false, n);
        names.emplace_back(reinterpret_cast<const char*>(n.chars()), size_t(n.length()));
    }
    ASSERT_NO_FATAL_FAILURE(execute("INSERT INTO t VALUES (@[" + names[0] + "], @[" + names[1] + "], @[" + names[2] +
                                        "], [" + names[2] + "])",
                                    SQLcmdStatementText));
    std::string prepared, executed;
    for (const std::string& line : lines()) {
        if (line.rfind("26 ", 0) == 0)
            prepared = line;
        if (line.rfind("4 ", 0) == 0)
            executed = line;
    }
    EXPECT_NE(prepared.find("text=INSERT INTO t VALUES (?, ?, ?, [1+1])"), std::string::npos) << prepared;
    EXPECT_EQ(prepared.find("DROP"), std::string::npos);
    EXPECT_NE(executed.find("DROP TABLE"), std::string::npos) << executed;
    EXPECT_NE(executed.find("@[#1]"), std::string::npos) << executed;
    EXPECT_NE(executed.find("[1+1]"), std::string::npos) << executed;
}

TEST_F(SessionCommands, ClosingStatementsInScopes)
{
    // No sessions: nothing is sent, nothing becomes current.
    EXPECT_EQ(SQLcloseStatements(SQLkindServer), 0);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, nullptr);
    logOn();
    ASSERT_EQ(run(SQLcmdSession, "B"), 0);  // not logged on: cleared without a message
    SQLsession* b = SQLglobals().SQLcurrentSession;
    int error = 0;
    b->appendText("SELECT 1", 8, error, STRtagInternal);
    forget();
    EXPECT_EQ(SQLcloseStatements(SQLkindServer), 0);
    EXPECT_EQ(codes(), "8");
    EXPECT_EQ(b->statementText.getDataSize(), 0);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, b);
    // The module's refusal is the result.
    setScript("8 -1\n");
    EXPECT_EQ(SQLcloseStatements(SQLkindServer), SQLerrRefused);
}

TEST_F(SessionCommands, ResultBuffersAboveTheLimitAreHandles)
{
    ASSERT_EQ(run(SQLcmdSession, "A"), 0);
    SQLsession& s = *SQLglobals().SQLcurrentSession;
    for (int32_t wanted : {2048, 2049, 0}) {
        int32_t size = wanted;
        void* data = SQLallocResultBuffer(s, size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(size, wanted);
        EXPECT_EQ(s.resultChunks.back()->isLarge, wanted > SQLsmallBufferLimit) << wanted;
    }
    EXPECT_EQ(s.resultChunks.size(), 3u);
    SQLfreeResultBuffers(s);
    EXPECT_TRUE(s.resultChunks.empty());
}

TEST_F(SessionCommands, CursorsAreMadeRunAndRemovedByName)
{
    logOn();
    SQLsession* a = SQLglobals().SQLcurrentSession;
    ASSERT_EQ(run(SQLcmdCursor, "C1"), 0);
    SQLsession* c1 = SQLglobals().SQLcurrentSession;
    EXPECT_EQ(c1->connection, a->connection);
    // Executing a cursor that does not exist is the method's error.
    EXPECT_EQ(run(SQLcmdExecuteCursor, "C9"), SQLerrNoSuchSession);
    // An empty name removes the current session.
    ASSERT_EQ(run(SQLcmdCloseCursor, ""), 0);
    EXPECT_EQ(SQLfindSessionByName(str15("C1", STRtagOs)), nullptr);
    EXPECT_NE(SQLfindSessionByName(str15("A", STRtagOs)), nullptr);
}

TEST_F(SessionCommands, OutputFileTakesTheRows)
{
    logOn();
    setScript("27 0 cols=21.1.20,26.3.4\n"
              "5 0 data=Ann|31;Bob|40\n");
    std::string file = (dir / "out.txt").string();
    ASSERT_EQ(run(SQLcmdOutputName, file), 0);
    ASSERT_EQ(run(SQLcmdOpenOutput), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_NO_FATAL_FAILURE(execute("SELECT name, age FROM people", SQLcmdStatementText));
    ASSERT_EQ(run(SQLcmdFetchToFile), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(run(SQLcmdCloseOutput), 0);
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "Ann\t31\rBob\t40\r");
    ASSERT_EQ(run(SQLcmdDeleteOutput), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The names of the cursors on the connection go through the row output like fetched rows: into
// the output file (each row ended by a carriage return), a value array (one row), the into
// variables, and a list, where column 1 begins a row; a text number stands in for the data.
TEST_F(SessionCommands, TheRowOutputPutsPseudoRowsWhereTheFetchGoes)
{
    logOn();
    ASSERT_EQ(run(SQLcmdCursor, "C2"), 0);
    ASSERT_EQ(run(SQLcmdCursorList), 0);
    std::string file = (dir / "cursors.txt").string();
    ASSERT_EQ(run(SQLcmdOutputName, file), 0);
    ASSERT_EQ(run(SQLcmdOpenOutput), 0);
    ASSERT_EQ(run(SQLcmdFetchToFile), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(run(SQLcmdCloseOutput), 0);
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(all == "A\rC2\r" || all == "C2\rA\r") << all;

    SQLsession& s = *SQLglobals().SQLcurrentSession;
    std::vector<fldval> values;
    SQLfetchRequest array;
    array.kind = SQLkindIntoValueArray;
    array.values = &values;
    ASSERT_EQ(SQLputColumn(s, array, 1, "x", 1, 0, SQLrawCharacters), 0);
    ASSERT_EQ(SQLputColumn(s, array, 2, nullptr, 0, SQLtextNullable, SQLrawCharacters), 0);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(valueText(values[0]), "x");
    EXPECT_EQ(valueText(values[1]), "NULL");
    ASSERT_EQ(SQLputColumn(s, array, 1, "y", 1, 0, SQLrawCharacters), 0);
    EXPECT_EQ(values.size(), 1u);  // a new row

    std::vector<LSTcolumnDesc> defs{{fftChar, 0, 20, 0}, {fftChar, 0, 20, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> rows(qlist::newFromDef(defs.data()));
    SQLfetchRequest list;
    list.list = rows.get();
    for (const char* text : {"a", "b", "c"})
        ASSERT_EQ(SQLputColumn(s, list, text[0] == 'b' ? 2 : 1, text, 1, 0, SQLrawCharacters), 0);
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(valueText(*rows->getColValRef(1, 1, false)), "a");
    EXPECT_EQ(valueText(*rows->getColValRef(1, 2, false)), "b");
    EXPECT_EQ(valueText(*rows->getColValRef(2, 1, false)), "c");
    list.list = nullptr;
    EXPECT_NE(SQLputColumn(s, list, 1, "a", 1, 0, SQLrawCharacters), 0);

    SQLfetchRequest closedFile;
    closedFile.kind = SQLkindIntoFile;
    EXPECT_EQ(SQLputColumn(s, closedFile, 1, "a", 1, 0, SQLrawCharacters), -1);
}

// A list is lent to the cursor for one fetch only: once the list is gone (a local of a method
// that ended, the work row of a table list), the rest of the result still goes to the output file.
TEST_F(SessionCommands, RowsLeftAfterAListIsGoneReachTheOutputFile)
{
    logOn();
    setScript("27 0 cols=21.1.20,26.3.4\n"
              "5 0 data=Ann|31;Bob|40;Cy|52\n");
    std::string file = (dir / "rest.txt").string();
    ASSERT_EQ(run(SQLcmdOutputName, file), 0);
    ASSERT_EQ(run(SQLcmdOpenOutput), 0);
    ASSERT_NO_FATAL_FAILURE(execute("SELECT name, age FROM people", SQLcmdStatementText));
    {
        std::vector<LSTcolumnDesc> defs{{fftChar, 0, 20, 0}, {fftInteger, 0, 0, 0}, {20, 0, 0, 0}};
        std::unique_ptr<qlist> first(qlist::newFromDef(defs.data()));
        first->setMaxRows(1);
        SQLfetchRequest request;
        request.list = first.get();
        ASSERT_EQ(SQLfetchRows(*SQLglobals().SQLcurrentSession, request, ctx), 0);
        EXPECT_EQ(first->rowCount(), 1);
    }
    ASSERT_EQ(run(SQLcmdFetchToFile), 0);
    ASSERT_EQ(run(SQLcmdCloseOutput), 0);
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "Bob\t40\rCy\t52\r");
}

// The module describes the result's columns into the method's current list, row by row; a list
// without room for a row refuses it.
TEST_F(SessionCommands, DescribedColumnsBecomeRowsOfTheCurrentList)
{
    logOn();
    FVALREF list = listVariable({{fftChar, 0, 20, 0}, {fftChar, 0, 20, 0}, {fftChar, 0, 20, 0},
                                 {fftChar, 0, 20, 0}, {fftChar, 0, 20, 0}},
                                2);
    DMsetCurrentListRef(&list);
    setScript("19 0 describe=3\n");
    ASSERT_EQ(run(SQLcmdDescribe), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_FALSE(lines().empty());
    EXPECT_NE(lines().back().find("row1=0 row2=0 row3=-2"), std::string::npos) << lines().back();
    std::unique_ptr<qlist> rows = listOf(list);
    ASSERT_EQ(rows->rowCount(), 2);
    std::vector<std::string> cells;
    for (int c = 1; c <= 5; ++c)
        cells.push_back(valueText(*rows->getColValRef(1, c, false)));
    EXPECT_EQ(cells, (std::vector<std::string>{"c1", "", "10", "0", "NULL"}));
    EXPECT_EQ(valueText(*rows->getColValRef(2, 5, false)), "NOT NULL");
    DMsetCurrentListRef(nullptr);
    // Without a current list every row is refused.
    forget();
    ASSERT_EQ(run(SQLcmdDescribe), 0);
    EXPECT_NE(lines().back().find("row1=-1"), std::string::npos) << lines().back();
}

}  // namespace
