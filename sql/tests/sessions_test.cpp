// Sessions, logon and the call gate, against the scripted test module: what the host sends, in
// which order, and what it makes of the answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/registry.h"
#include "core/threadrec.h"
#include "library/idetable.h"
#include "library/services.h"
#include "sql/errnums.h"
#include "platform/shell.h"
#include "sql/gate.h"
#include "sql/tests/damfixture.h"
#include "values/fldval.h"

namespace {

using Logon = DamTest;

TEST_F(Logon, IntroducesANewModuleThenCreatesTheSessionAsksCapabilityAndVersion)
{
    // The script pairs a message code with the answer to give: 31 answers 1, the value expected in
    // capability below. A code that is not listed gets the test module's own answer, which for 24
    // is the accepted version 4.
    setScript("31 1\n");
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    EXPECT_EQ(codes(), "21 0 31 24");
    EXPECT_EQ(a->connection->open, 1);
    EXPECT_EQ(a->connection->capability, 1);
    ASSERT_NE(a->connection->module, nullptr);
    EXPECT_EQ(textOf(a->connection->module->name), "TESTDAM");
    EXPECT_NE(a->slot, nullptr);  // the module's context for the session
    // Every message carries the current session's name; the introduction names the file found.
    EXPECT_NE(lines()[0].find("21 A "), std::string::npos);
    EXPECT_NE(lines()[0].find("file=testdam.so"), std::string::npos) << lines()[0];
}

// The version is asked after the session has been created, so a refusal has four things to undo:
// the attached flag, the module pointer, the session's slot and the mapped library. The caller
// gets -1, not the version 3 that the module answered.
TEST_F(Logon, AVersionOtherThanFourIsRefusedAndTheLibraryFreed)
{
    setScript("24 3\n");
    SQLsession* a = session("A");
    EXPECT_EQ(logon(a, "testdam"), -1);
    EXPECT_EQ(codes(), "21 0 31 24 22");
    EXPECT_EQ(a->connection->open, 0);
    EXPECT_EQ(a->connection->moduleAttached, 0);
    EXPECT_EQ(a->connection->module, nullptr);
    EXPECT_EQ(a->slot, nullptr);
    EXPECT_FALSE(mapped("testdam.so"));
}

// The first negative answer ends the sequence and becomes the status unchanged: with 21 failing, 0
// is never sent. Message 22 follows even a failed introduction.
TEST_F(Logon, AFailedIntroductionOrSessionEndsWithTheModuleLetGo)
{
    struct row {
        const char* script;
        int16_t status;
        const char* sent;
    } rows[] = {
        {"21 -1500\n", -1500, "21 22"},
        {"0 -1600\n", -1600, "21 0 22"},
        {"21 -7\n", -7, "21 22"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.script);
        // The record of sent messages is cleared for each row, so the codes compared below belong
        // to this row alone.
        forget();
        setScript(r.script);
        SQLsession* a = session("A");
        EXPECT_EQ(logon(a, "testdam"), r.status);
        EXPECT_EQ(codes(), r.sent);
        EXPECT_EQ(a->connection->module, nullptr);
        EXPECT_EQ(a->connection->open, 0);
        // Takes away this row's session and connection, so that the next row's A starts with no
        // module and no status left from this one.
        SQLfreeAllSessions();
    }
    EXPECT_FALSE(mapped("testdam.so"));
}

TEST_F(Logon, ASecondConnectionSharesTheLoadedModule)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    forget();
    SQLsession* b = session("B");
    ASSERT_EQ(logon(b, "TestDam"), 0);  // the key is upper case
    // The introduction (21) and the version question (24) belong to the module and are not
    // repeated. The session context (0) and the capability (31) belong to the connection, so B
    // still asks for them.
    EXPECT_EQ(codes(), "0 31");
    EXPECT_EQ(b->connection->module, a->connection->module);
    EXPECT_NE(b->connection, a->connection);

    // The first connection's logoff only forgets the module; the last one ends it.
    forget();
    // SQLscopeSession works on the current session. A has to be made current first, or B, the
    // latest one made, would be logged off instead.
    SQLglobals().SQLcurrentSession = a;
    SQLlogoff(SQLscopeSession, true);
    EXPECT_EQ(codes(), "7");
    EXPECT_TRUE(mapped("testdam.so"));
    forget();
    SQLglobals().SQLcurrentSession = b;
    SQLlogoff(SQLscopeSession, true);
    EXPECT_EQ(codes(), "7 22");
    EXPECT_FALSE(mapped("testdam.so"));
}

// The key keeps the ending that was typed, so TESTDAM and TESTDAM.SO are two module records, and
// the second goes through the whole introduction again instead of sharing the first.
TEST_F(Logon, ANameWithItsEndingIsAnotherModule)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    forget();
    SQLsession* b = session("B");
    ASSERT_EQ(logon(b, "testdam.so"), 0);
    EXPECT_EQ(codes(), "21 0 31 24");
    EXPECT_NE(b->connection->module, a->connection->module);
    EXPECT_EQ(textOf(b->connection->module->name), "TESTDAM.SO");
}

TEST_F(Logon, ModulesLoadOnlyByPlainNameFromTheModuleFolder)
{
    installModule("noentry.so", "noentrydam.so");
    std::ofstream(modules / "notelf.so") << "not a shared object";
    // Held in a variable of its own because the table below keeps the pointer from c_str(), which
    // must stay valid until the loop ends.
    std::string absolute = (modules / "testdam.so").string();
    // Names with a folder, a drive or a separator of either kind get the same status as a missing
    // file, a library without the entry and a file that is no library. A caller cannot tell these
    // cases apart by the status.
    const char* names[] = {"../modules/testdam", "modules/testdam", absolute.c_str(), "sub\\testdam", "c:testdam",
                           "",   "missing",          "noentry",         "notelf"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        SQLsession* a = session("A");
        EXPECT_EQ(logon(a, name), DAMstatusNoModule);
        EXPECT_EQ(a->connection->module, nullptr);
        EXPECT_EQ(a->connection->moduleAttached, 0);
        SQLfreeAllSessions();
    }
    EXPECT_EQ(codes(), "");
}

TEST_F(Logon, AModulePlantedInTheCurrentFolderIsNotLoaded)
{
    std::filesystem::path planted = dir / "cwd";
    std::filesystem::create_directories(planted);
    // The planted file is a copy of the working module, so a search that reached the current
    // folder would log on successfully and fail this test.
    std::filesystem::copy_file(std::filesystem::path(ZV_TEST_DAMS) / "testdam.so", planted / "planted.so");
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(planted);
    SQLsession* a = session("A");
    int16_t status = logon(a, "planted");
    // The current folder belongs to the whole process. It is put back before the checks, with the
    // status kept in a variable, so later tests do not run inside the planted folder.
    std::filesystem::current_path(before);
    EXPECT_EQ(status, DAMstatusNoModule);
    EXPECT_EQ(codes(), "");
    EXPECT_FALSE(mapped("planted.so"));
}

TEST_F(Logon, LoggingOnAgainClosesTheSessionsOfTheConnectionFirst)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    SQLsession* c = session("C", true);  // a cursor on A's connection: message 0 with A's context
    EXPECT_EQ(c->connection, a->connection);
    EXPECT_NE(lines().back().find(" shared"), std::string::npos);
    forget();
    // The order matters here: contexts belong to the loaded module, so both are freed (7 7) before
    // it ends (22). The cursor's new context is linked to A's, so it can be made only after A's
    // logon has been through 21 0 31 24.
    ASSERT_EQ(logon(a, "testdam"), 0);
    // Both contexts freed, the module ended and loaded again, and the cursor given a context
    // linked to the new one.
    EXPECT_EQ(codes(), "7 7 22 21 0 31 24 0");
    EXPECT_NE(lines().back().find("0 C "), std::string::npos);
    EXPECT_NE(lines().back().find(" shared"), std::string::npos);
    EXPECT_NE(c->slot, nullptr);
}

TEST_F(Logon, VersionTextPartsAllBecomeWords)
{
    // A part that is not a number, or is too large for 32 bits, becomes 0 and keeps its place: in
    // 4.x.3.99999999999 the 3 is still the third word. Parts that are absent count as 0.
    struct row {
        const char* text;
        int32_t words[4];
    } rows[] = {
        {"4.0.12.7", {4, 0, 12, 7}},
        {"4.1", {4, 1, 0, 0}},
        {"10", {10, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"4.x.3.99999999999", {4, 0, 3, 0}},
    };
    for (const row& r : rows) {
        // Left without initial values on purpose of the check: DAMversionWords has to write all
        // four words, also for a text such as 10 that has one part.
        int32_t words[4];
        DAMversionWords(str255(r.text, STRtagOs), words);
        EXPECT_EQ(std::vector<int32_t>(words, words + 4), std::vector<int32_t>(r.words, r.words + 4)) << r.text;
    }
}

using Gate = DamTest;

// The gate has three conditions, met here one at a time: a module on the connection, the attached
// flag, and the open flag. Until the last is set, session creation and capability pass, while
// commit and logon get -1 without reaching the module.
TEST_F(Gate, OnlyTheBeforeOpenCodesPassWhileTheConnectionIsNotOpen)
{
    SQLsession* a = session("A");
    SQLconnection& c = *a->connection;
    EXPECT_EQ(SQLsendDamMessage(&c, eDAMmsgCreateSession, intptr_t(0)), -1);  // no module attached
    // Obtaining the module loads it but sends nothing, not even the introduction, which is why the
    // record is still empty further down.
    ASSERT_EQ(DAMobtain(c, str255("TESTDAM", STRtagOs)), DAMloaded);
    EXPECT_EQ(SQLsendDamMessage(&c, eDAMmsgCreateSession, intptr_t(0)), -1);  // attached flag still 0
    c.moduleAttached = 1;
    EXPECT_EQ(SQLsendDamMessage(&c, eDAMmsgCommit, intptr_t(0)), -1);
    EXPECT_EQ(SQLsendDamMessage(&c, eDAMmsgLogon, intptr_t(0)), -1);
    EXPECT_EQ(codes(), "");
    EXPECT_EQ(SQLsendDamMessage(&c, eDAMmsgCreateSession, intptr_t(0)), 0);
    EXPECT_EQ(SQLsendDamMessage(&c, eDAMmsgCapability, intptr_t(0)), 0);
    EXPECT_EQ(codes(), "0 31");
    // Set by hand in place of a full logon, so that the open flag is the one thing that changes
    // between the refused commit and the accepted one.
    c.open = 1;
    EXPECT_EQ(SQLsendDamMessage(&c, eDAMmsgCommit, intptr_t(0)), 0);
    EXPECT_EQ(codes(), "0 31 10");
}

TEST_F(Gate, AChangedModuleContextIsKeptOnlyWhenTheCallSucceeds)
{
    setScript("21 0 context=77\n");
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    DAMmodule* m = a->connection->module;
    EXPECT_EQ(reinterpret_cast<intptr_t>(m->context), 77);
    EXPECT_NE(lines().back().find("ctx=77"), std::string::npos);  // message 24 carried it

    // The module sets its context to 99 and then fails the commit. The host must drop the 99 and
    // keep 77, and the rollback that follows shows which value travels with the next call.
    setScript("10 -1 context=99\n11 0\n");
    EXPECT_EQ(SQLsendDamMessage(a->connection, eDAMmsgCommit, intptr_t(0)), -1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(m->context), 77);
    EXPECT_EQ(SQLsendDamMessage(a->connection, eDAMmsgRollback, intptr_t(0)), 0);
    EXPECT_NE(lines().back().find("11 A ctx=77"), std::string::npos) << lines().back();
}

TEST_F(Gate, NothingAModuleThrowsComesThrough)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    // The scripted answer to the commit is 0, so the error status can come only from the gate
    // catching the exception, not from the module's answer.
    setScript("10 0 escape=1\n");
    EXPECT_EQ(SQLsendDamMessage(a->connection, eDAMmsgCommit, intptr_t(0)), DAMstatusModuleError);
    EXPECT_EQ(SQLmapStatus(a->connection, DAMstatusModuleError), SQLerrModule);
}

namespace {
// Holds the arguments of the latest recordingEntry call. The window and instance start at -1, so
// the instance of 0 checked later must have been passed in and cannot be a leftover default.
struct EntryCall {
    uint32_t message = 0;
    DAMsessionSlot* slot = nullptr;
    DAMparamBlock* block = nullptr;
    intptr_t window = -1, instance = -1;
} entryCall;
// A plain function has no object to write to, so it records into the file-level entryCall. It
// answers 42 to be told apart from the 0 that DAMcallEntry gives when there is no entry.
int32_t recordingEntry(uint32_t message, DAMsessionSlot* slot, DAMparamBlock* block, intptr_t window, intptr_t instance)
{
    entryCall = EntryCall{message, slot, block, window, instance};
    return 42;
}
}  // namespace

TEST_F(Gate, AnEntryIsCalledWithTheMessageTheSlotTheBlockAndTheFrameAndNoEntryAnswersZero)
{
    DAMparamBlock block{};
    DAMsessionSlot slot = nullptr;
    entryCall = EntryCall{};
    EXPECT_EQ(DAMcallEntry(19, &slot, block, nullptr), 0);
    EXPECT_EQ(entryCall.block, nullptr);  // nothing was called
    EXPECT_EQ(DAMcallEntry(19, &slot, block, recordingEntry), 42);
    EXPECT_EQ(entryCall.message, 19u);
    EXPECT_EQ(entryCall.slot, &slot);
    EXPECT_EQ(entryCall.block, &block);
    EXPECT_EQ(entryCall.window, intptr_t(APPshell().frame));
    EXPECT_EQ(entryCall.instance, 0);
}

TEST_F(Gate, AModuleMayAskForTheTypeMapInsideItsOwnCall)
{
    setScript("21 0 typemap=1\n");
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    // The module calls back while it is still answering 21, so one 28 per type map entry lies
    // between 21 and 0. With a count of 2 the whole record would be 21 28 28 0 31 24.
    std::string expected = "21";
    for (int i = 0; i < a->connection->typeMap->count; ++i)
        expected += " 28";
    EXPECT_EQ(codes(), expected + " 0 31 24");
    RECREF context;
    EXPECT_FALSE(SQLcallbackContext(context));  // the context stack is empty again
}

TEST_F(Gate, WithNoCurrentSessionTheNameIsEmptyAndNoSlotTravels)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    forget();
    SQLglobals().SQLcurrentSession = nullptr;
    EXPECT_EQ(SQLsendDamMessage(a->connection, eDAMmsgGetVersion, intptr_t(0)), 4);
    // The two blanks after 24 enclose the empty session name. Searching backwards from position 0
    // can match only at the start of the line, so this tests the beginning of the record.
    EXPECT_EQ(lines().at(0).rfind("24  ctx=", 0), 0u) << lines().at(0);
}

// Statuses from -1000 to -9000, both ends included, change sign; -999 and -9001 lie just outside
// and stay as they are. Below that range of size, -1, -3 and -7 have errors of their own, -5
// passes unchanged, and so do 0 and positive values.
TEST(MapStatus, StatusesBecomeTheErrorsMethodsSee)
{
    struct row {
        int status, error;
    } rows[] = {{-8731, 8731}, {-999, -999}, {-9001, -9001}, {-3, 1109}, {5, 5},  {0, 0},
                {-1, 1},       {-7, 8742},   {-1000, 1000},  {-9000, 9000}, {-5, -5}};
    // One connection serves all rows, so lastError has to be overwritten each time. The row for 0
    // comes right after the one for 5 and shows that a success replaces an earlier error.
    SQLconnection c;
    for (const row& r : rows) {
        // A value that no row expects, so an error argument left unwritten would be noticed.
        int error = -12345;
        EXPECT_EQ(SQLmapStatus(&c, r.status, error), r.error) << r.status;
        EXPECT_EQ(error, r.error);
        EXPECT_EQ(c.lastError, r.error);
    }
}

TEST(MapStatus, InterruptedIsRefusedWithTheInterruptionAsTheMethodsError)
{
    qthreadrec record(nullptr, nullptr);
    // The error code and text are kept in the thread's record, so one must be in place before the
    // status is mapped and read back.
    THRVsetSlots(nullptr, &record, nullptr);
    SQLconnection c;
    EXPECT_EQ(SQLmapStatus(&c, -2), 1);
    int32_t code = 0;
    str255 text;
    RTgetErrCode(code, text);
    // The record is a local variable, so the slot is emptied before it goes out of scope. The
    // checks below use the copies already taken.
    THRVsetSlots(nullptr, nullptr, nullptr);
    EXPECT_EQ(code, SQLtextInterrupted);
    EXPECT_FALSE(text.isEmpty());
}

using Sessions = DamTest;

TEST_F(Sessions, NamesAreCheckedBeforeAnythingIsMade)
{
    // A name starts with a letter and goes on with letters, digits or underscores, 15 characters
    // at most: A to O passes, A to P is one too long and gives -8728. A wrong character gives
    // -8731.
    struct row {
        const char* name;
        int16_t status;
    } rows[] = {
        {"1abc", -8731},          {"_abc", -8731},           {"a b", -8731}, {"", -8728},
        {"ABCDEFGHIJKLMNOP", -8728}, {"ABCDEFGHIJKLMNO", 0}, {"Sales_2", 0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(SQLselectSession(false, str255(r.name, STRtagOs), false, 0), r.status) << r.name;
        EXPECT_EQ(SQLcheckSessionName(str255(r.name, STRtagOs)), r.status) << r.name;
    }
    // The command form reports a positive error number, 8728 where the name check gives -8728.
    EXPECT_EQ(SQLselectSessionCmd(nullptr, 0, str255("", STRtagOs), false), 8728);
    EXPECT_EQ(SQLselectSessionCmd(nullptr, 0, str255("NONE", STRtagOs), true), 8907);
}

TEST_F(Sessions, SelectingAnExistingSessionMakesItCurrentAndCreatesNothing)
{
    SQLsession* a = session("A");
    SQLsession* b = session("B");
    // The cursor flag matters only when a session has to be made. For a name already in the list
    // both values just select it.
    for (bool cursor : {false, true}) {
        EXPECT_EQ(SQLselectSession(cursor, str255("A", STRtagOs), false, 0), 0);
        EXPECT_EQ(SQLglobals().SQLcurrentSession, a);
    }
    EXPECT_EQ(SQLglobals().SQLsessionList, b);  // the newest at the head
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, nullptr);
    // A failed selection leaves the current session as it was.
    EXPECT_EQ(SQLselectSession(false, str255("9", STRtagOs), false, 0), -8731);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, a);
}

TEST_F(Sessions, TheComponentsFindASessionByNameAndReturnToTheirOwn)
{
    str15 name;
    SQLconnection* connection = nullptr;
    EXPECT_EQ(SQLfindSession(str255("A", STRtagOs), name, connection), SQLerrNoSessionForServices);
    SQLsession* a = session("A");
    SQLsession* b = session("B");
    EXPECT_EQ(SQLfindSession(str255("NONE", STRtagOs), name, connection), SQLerrNoSessionForServices);
    // Selects A and hands back the name and connection of the session that was current, B.
    // SQLreselectSession needs exactly this pair to return to it.
    EXPECT_EQ(SQLfindSession(str255("A", STRtagOs), name, connection), 0);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, a);
    EXPECT_EQ(textOf(name), "B");
    EXPECT_EQ(connection, b->connection);
    SQLreselectSession(name, connection);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, b);
}

TEST_F(Sessions, TheIdleTurnSeesAConnectionLoggedOnOnce)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    // The fixture's logon attaches the module and opens the connection but does not log on to a
    // database. SQLconnect does that, and the idle turn then reports the change a single time.
    EXPECT_FALSE(SQLpollConnections());
    int error = 0;
    ASSERT_EQ(SQLconnect(a->connection, error, SQLkindLogon, 0), 0);
    EXPECT_TRUE(SQLpollConnections());
    EXPECT_FALSE(SQLpollConnections());
    SQLlogoff(SQLscopeAll, true);
    EXPECT_FALSE(SQLpollConnections());
}

TEST_F(Sessions, ACursorOnAConnectionNotOpenSendsNothing)
{
    SQLsession* a = session("A");
    // Message 0 for a cursor waits until its connection is open, so making one here shares the
    // connection and sends nothing.
    SQLsession* c = session("C", true);
    EXPECT_EQ(c->connection, a->connection);
    EXPECT_EQ(codes(), "");
}

TEST_F(Sessions, LogoffOfOneSessionLeavesItsCursorAndTheModule)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    SQLsession* c = session("C", true);
    forget();
    // Making the cursor left C current, so A is chosen again before the logoff. Afterwards no
    // session is current: C is not picked in its place, though it keeps the connection open and
    // the module loaded.
    SQLglobals().SQLcurrentSession = a;
    SQLlogoff(SQLscopeSession, true);
    EXPECT_EQ(codes(), "7");
    EXPECT_EQ(SQLglobals().SQLcurrentSession, nullptr);
    EXPECT_EQ(SQLglobals().SQLsessionList, c);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->connection->open, 1);
}

TEST_F(Sessions, LogoffOfEverySessionPassesOverOneInUse)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    // The last argument marks B as in use, which is why the logoff passes over it. B never logged
    // on, so the two 7s are for A and C, and the single 22 follows once both connections have let
    // the shared module go.
    session("B", false, 1);
    SQLsession* c = session("C");
    ASSERT_EQ(logon(c, "testdam"), 0);
    forget();
    SQLlogoff(SQLscopeAll, true);
    ASSERT_NE(SQLglobals().SQLsessionList, nullptr);
    EXPECT_EQ(textOf(SQLglobals().SQLsessionList->name), "B");
    EXPECT_EQ(SQLglobals().SQLsessionList->next, nullptr);
    EXPECT_EQ(codes(), "7 7 22");
    EXPECT_EQ(SQLglobals().SQLcurrentSession, nullptr);
}

TEST_F(Sessions, LogoffByTextAndKindChooseTheScope)
{
    session("A");
    session("B");
    session("C", true);  // shares B's connection
    EXPECT_EQ(SQLlogoffByText(nullptr, str255("SOME", STRtagOs)), 8723);
    EXPECT_EQ(SQLlogoffByText(nullptr, str255("connection", STRtagOs)), 0);  // C and B
    ASSERT_NE(SQLglobals().SQLsessionList, nullptr);
    EXPECT_EQ(textOf(SQLglobals().SQLsessionList->name), "A");
    EXPECT_EQ(SQLglobals().SQLsessionList->next, nullptr);
    session("D");
    // Unlike the connection text above, this kind reaches past the current session's connection: A
    // and D have separate ones and both are freed.
    SQLlogoffByKind(SQLkindServer);
    EXPECT_EQ(SQLglobals().SQLsessionList, nullptr);
}

TEST_F(Sessions, TransactionModesAreSentOnlyForKnownKindsAndTextsWhileLoggedOn)
{
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    SQLconnection* c = a->connection;
    // Before the database logon the mode is accepted and stored on the connection.
    EXPECT_EQ(SQLsetTransactionModeText(c, str255("MANUAL", STRtagOs)), 0);  // not logged on yet
    EXPECT_EQ(c->transactionMode, SQLtransManual);
    int error = 0;
    ASSERT_EQ(SQLconnect(c, error, SQLkindLogon, 0), 0);
    forget();
    // An unknown text gives 8722 and an unknown kind 8750. Both are refused before the stored mode
    // changes or a message goes out.
    EXPECT_EQ(SQLsetTransactionModeText(c, str255("sometimes", STRtagOs)), 8722);
    EXPECT_EQ(SQLsetTransactionMode(c, 99), 8750);
    EXPECT_EQ(codes(), "");
    EXPECT_EQ(c->transactionMode, SQLtransManual);
    EXPECT_EQ(SQLsetTransactionModeText(c, str255("", STRtagOs)), 0);
    EXPECT_EQ(SQLsetTransactionMode(c, SQLkindServer), 0);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_NE(lines()[0].find("mode=1"), std::string::npos);
    EXPECT_NE(lines()[1].find("mode=2"), std::string::npos);
    // The commit's failure goes through the status mapping: -1500 lies in the range that changes
    // sign, so the caller and lastError both get 1500.
    setScript("10 -1500\n");
    EXPECT_EQ(SQLcommit(c), 1500);
    EXPECT_EQ(c->lastError, 1500);
}

TEST_F(Sessions, ConnectNeedsAnOpenConnectionAndLogsOffFirst)
{
    SQLsession* a = session("A");
    int error = 0;
    EXPECT_EQ(SQLconnect(a->connection, error, SQLkindLogon, 0), 1);
    ASSERT_EQ(logon(a, "testdam"), 0);
    forget();
    setScript("1 -1234\n");
    // The character kind is taken from the mode even though the logon then fails. The failure
    // leaves loggedOn at 0, so the next connect has nothing to log off and the record holds 1 1
    // and not 1 6 1.
    EXPECT_EQ(SQLconnect(a->connection, error, SQLkindLogon, SQLmodeOsCharacters), 1234);
    EXPECT_EQ(a->connection->loggedOn, 0);
    EXPECT_EQ(a->connection->characterKind, STRtagOs);
    setScript("");
    EXPECT_EQ(SQLconnect(a->connection, error, SQLkindLogon, 0), 0);
    EXPECT_EQ(a->connection->loggedOn, 1);
    EXPECT_EQ(SQLconnect(a->connection, error, 0, 0), 0);  // off only
    EXPECT_EQ(a->connection->loggedOn, 0);
    EXPECT_EQ(codes(), "1 1 6");
}

TEST_F(Sessions, StatementTextStopsAt32000Bytes)
{
    SQLsession* a = session("A");
    // 31990 bytes plus the next 10 make exactly 32000, which is still accepted. One more character
    // is refused whole and the size stays the same.
    std::string text(31990, 'x');
    int error = -1;
    a->appendText(text.data(), int32_t(text.size()), error, STRtagInternal);
    EXPECT_EQ(error, 0);
    a->appendText("0123456789", 10, error, STRtagInternal);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(a->statementText.getDataSize(), 32000);
    a->appendChar('!', error, STRtagInternal);
    EXPECT_EQ(error, SQLerrTextTooLong);
    EXPECT_EQ(a->statementText.getDataSize(), 32000);
}

TEST_F(Sessions, ThePlaceholderAndItsKindComeFromTheModule)
{
    // The answer's bytes are written in hex, and a kind may follow the placeholder: 3a01 gives a
    // colon and kind 1, while 3f has no such byte and gives kind 0.
    struct row {
        const char* script;
        const char* text;
        int kind;
    } rows[] = {
        {"25.3 0 text=3a01\n", ":", 1},
        {"25.3 0 text=3f\n", "?", 0},
        {"25.3 0 text=25402404\n", "%@$", 4},
        {"25.3 -1 text=21\n", "?", 0},  // a failed answer gives the default
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.script);
        setScript(r.script);
        SQLsession* a = session("A");
        ASSERT_EQ(logon(a, "testdam"), 0);
        str15 placeholder;
        a->placeholderText(placeholder);
        EXPECT_EQ(textOf(placeholder), r.text);
        EXPECT_EQ(a->placeholderKind, r.kind);
        forget();
        a->placeholderText(placeholder);  // asked once per session
        EXPECT_EQ(codes(), "");
        // The placeholder is remembered by the session, so the next row needs a new one or it
        // would get this row's answer.
        SQLfreeAllSessions();
    }
}

// ---- notifications

constexpr uint32_t taskTag = REGtag("TSKT");
// Only its entry in the registry matters. The constructor and destructor keep that entry for just
// as long as the object lives, so the registry holds no pointer to a dead task.
struct fakeTask {
    fakeTask() { REGenter(this, taskTag, 1); }
    ~fakeTask() { REGleave(this); }
};

// Two tasks stand for the design environment and the program being run, and running says which is
// current. Replaced services read that pointer and record method calls, so a test can watch both
// the queue and what is delivered.
class Notifications : public DamTest {
protected:
    fakeTask designer, user;
    void* running = nullptr;
    struct call {
        std::string method;
        std::vector<std::string> values;
    };
    std::vector<call> calls;
    LIBservices saved;

    void SetUp() override
    {
        DamTest::SetUp();
        saved = LIBserviceTable();
        // Changes a copy of the whole table, so the services not replaced here go on working, and
        // the saved one can be put back later.
        LIBservices s = saved;
        s.currentTask = [this] { return running; };
        s.ideCallMethod = [this](void*, const char* method, void*, const std::vector<fldval*>& values, fldval*) {
            call c{method, {}};
            for (fldval* v : values) {
                const unsigned char* data = nullptr;
                int32_t n = 0;
                int encoding = 0;
                // The field gives a pointer and a length, with no promise of a closing zero. The
                // characters are copied into a string because the values belong to the caller and
                // the checks run later.
                v->getCharPtr(data, n, encoding);
                c.values.emplace_back(reinterpret_cast<const char*>(data), size_t(n));
            }
            calls.push_back(c);
        };
        LIBsetServices(std::move(s));
        // The receiver is registered while the designer is current, which makes it the designer's.
        // Switching to the user afterwards matters, since sessions made by the receiver's own task
        // are not queued.
        running = &designer;
        BASEregisterIdeObject(SQLideReceiver, str255("SQL", STRtagOs), 0, str255(), false);
        running = &user;
    }
    void TearDown() override
    {
        // The tables go while the replaced services are still in place. The saved services must
        // then return, because the replacements capture this fixture and would outlive it.
        BASEfreeIdeTables();
        LIBsetServices(saved);
        DamTest::TearDown();
    }
};

TEST_F(Notifications, NothingIsQueuedWithoutTheDesignEnvironmentOrFromItsOwnTask)
{
    BASEfreeIdeTables();
    session("A");
    EXPECT_TRUE(SQLnotifyQueue().empty());
    running = &designer;
    BASEregisterIdeObject(SQLideReceiver, str255("SQL", STRtagOs), 0, str255(), false);
    session("B");
    EXPECT_TRUE(SQLnotifyQueue().empty());
    // The receiver is present in both this case and the one before. Only the current task differs,
    // so the one queued entry is C's.
    running = &user;
    session("C");
    EXPECT_EQ(SQLnotifyQueue().size(), 1u);
}

TEST_F(Notifications, SessionsComingAndGoingAreDeliveredLaterInOrder)
{
    session("A");
    session("C", true);
    // The names are fixed when the entry is queued, since C no longer exists at delivery. The
    // second value is A for the cursor too, the session whose connection it shares.
    SQLlogoff(SQLscopeSession, true);  // C
    EXPECT_TRUE(calls.empty());
    SQLflushNotifications();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "$i_created_session_or_cursor");
    EXPECT_EQ(calls[0].values, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(calls[1].method, "$i_created_session_or_cursor");
    EXPECT_EQ(calls[1].values, (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(calls[2].method, "$i_deleted_session_or_cursor");
    EXPECT_EQ(calls[2].values, (std::vector<std::string>{"C", "A"}));
    EXPECT_TRUE(SQLnotifyQueue().empty());
}

TEST_F(Notifications, TheObjectLogoffCancelsAnUndeliveredLogon)
{
    str255 name("OBJ", STRtagOs), empty;
    SQLnotifyObjectLogon(name, empty, empty, empty);
    SQLnotifyObjectLogon(str255("OTHER", STRtagOs), empty, empty, empty);
    // The logon for OBJ is still waiting, so the logoff removes it and adds nothing; OTHER stays.
    // The second logoff finds no waiting logon and is queued itself.
    SQLnotifyObjectLogoff(name);
    ASSERT_EQ(SQLnotifyQueue().size(), 1u);
    EXPECT_EQ(SQLnotifyQueue()[0].parameters[0], "OTHER");
    SQLnotifyObjectLogoff(name);
    ASSERT_EQ(SQLnotifyQueue().size(), 2u);
    EXPECT_EQ(SQLnotifyQueue()[1].method, "$i_nv_logged_off");
}

TEST_F(Notifications, ThePasswordReachesTheModuleAndNothingElse)
{
    const std::string password = "Tr0ub4dor&3";
    SQLsession* a = session("A");
    ASSERT_EQ(logon(a, "testdam"), 0);
    session("C", true);
    SQLsetHost(*a->connection, str255("db.example", STRtagOs));
    SQLsetUser(*a->connection, str255("clerk", STRtagOs));
    SQLsetPassword(*a->connection, str255(password.c_str(), STRtagOs));
    int error = 0;
    ASSERT_EQ(SQLconnect(a->connection, error, SQLkindLogon, 0), 0);
    // The module writes down the password's length and not its characters, which proves that it
    // arrived while the log can still be searched for it.
    EXPECT_NE(lines().back().find("host=db.example user=clerk pwlen=11"), std::string::npos) << lines().back();

    SQLflushNotifications();
    int logons = 0;
    for (const call& c : calls) {
        for (const std::string& v : c.values)
            EXPECT_EQ(v.find(password), std::string::npos) << c.method;
        if (c.method == "$i_logged_on") {
            ++logons;
            ASSERT_EQ(c.values.size(), 5u);
            EXPECT_EQ(c.values[2], "db.example");
            EXPECT_EQ(c.values[3], "clerk");
        }
    }
    EXPECT_EQ(logons, 2);  // one per session on the connection
    // Reads the whole log as one text, so the search covers every message sent in this test, not
    // just the logon.
    std::ifstream record(log);
    std::string all((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find(password), std::string::npos);
}

TEST(Passwords, AWipedStringHoldsNoTraceOfItsCharacters)
{
    str255 secret("hunter2-and-more", STRtagOs);
    SQLwipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    // An empty string may still hold its old characters behind a length of zero, so the entire
    // buffer is read, up to and including the position at capacity.
    for (int i = 0; i <= secret.capacity(); ++i)
        EXPECT_EQ(secret.chars()[i], 0) << i;
    SQLconnection c;
    SQLsetPassword(c, str255("first-secret", STRtagOs));
    SQLsetPassword(c, str255("two", STRtagOs));
    // The first password has 12 characters and the second 3, so the nine bytes after it must be
    // zero. The length is given explicitly because a plain literal would end at the first zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.password.chars()), 12), std::string("two\0\0\0\0\0\0\0\0\0", 12));
}

}  // namespace
