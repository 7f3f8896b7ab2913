// External code: registering the libraries built for the tests, loading and calling their
// routines, the host services they call back, and the plain data they exchange.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/datestamp.h"
#include "core/ticks.h"
#include "core/services.h"
#include "external/compstore.h"
#include "external/extcode.h"
#include "rows/recdef.h"
#include "core/commandpalette.h"
#include "rows/qlist.h"
#include "external/extcodeservices.h"
#include "external/extcodetypes.h"
#include "external/tests/compfixture.h"
#include "fields/tests/fixture.h"
#include "platform/xwnd.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "values/fldval.h"

namespace fs = std::filesystem;

namespace {

// The routine table and its folder are reached through EXTCODEhost() and outlive a single test, so
// both ends of each test empty them. The members folder and dir and the trace() reader come from
// the base fixture.
class ExternalCode : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        EXTCODEreset();
        EXTCODEsetFolder(folder);
        // The path reaches the routine libraries through the environment, and calls() reads the
        // same file back. The last argument of setenv replaces the value a previous test left,
        // which would point at that test's log.
        routineLog = dir + "/routines.log";
        ::setenv("ZV_TESTROUTINE_LOG", routineLog.c_str(), 1);
    }
    void TearDown() override
    {
        // The undoing runs in the reverse order of SetUp: the table is emptied while the folder
        // setting still stands, and the base fixture goes last.
        EXTCODEreset();
        EXTCODEsetFolder("");
        ComponentTest::TearDown();
    }
    // Copies a built routine library into the external folder and registers it.
    bool registerLib(const std::string& name)
    {
        installLib(name);
        // The closing 0 stands for a 32-bit library. A 1 here takes the 16-bit path instead, which
        // the test of refused libraries uses.
        return EXTCODEregisterLibrary(folder, name + ".so", true, 0);
    }
    // An "as" name puts the same library in the folder under another file name, so a call by file
    // can be told from a registered entry: "plainlib" installed as "direct" becomes direct.so.
    // Copying over an existing file is allowed because a test may install one library in several
    // rounds.
    void installLib(const std::string& name, const std::string& as = "")
    {
        fs::copy_file(std::string(ZV_TEST_ROUTINES) + "/" + name + ".so", folder + (as.empty() ? name : as) + ".so",
                      fs::copy_options::overwrite_existing);
    }
    // What the routines logged since the last call: "<export> <call code> <routine index>".
    std::vector<std::string> calls() { return EXTTtakeLines(routineLog); }
    // Walks the table's chain from its head and returns the first entry whose call name matches
    // exactly, so with equal names the one nearer the head wins. The entry still belongs to the
    // table; after a reset it has to be looked up again.
    static extroutine* entry(const std::string& name)
    {
        for (extroutine* e = EXTCODEhost().first; e; e = e->next)
            if (e->callName() == name)
                return e;
        return nullptr;
    }
    static int entryCount()
    {
        int n = 0;
        for (extroutine* e = EXTCODEhost().first; e; e = e->next)
            ++n;
        return n;
    }
    std::string routineLog;
};

// ---- registration ----

TEST_F(ExternalCode, FunctionStringsGiveNamesNumbersIndexesAndOneExport)
{
    // One routine as registration should leave it. The exportName column is the same for all
    // routines of a library, and index is the number the routine is handed at a call: in starlib
    // the "*" string takes the first position, so Sum has index 2 although its declared number is
    // 1.
    struct row {
        const char* lib;
        const char* routine;
        const char* exportName;
        int32_t declared;
        int16_t index;
    };
    for (const row& r : {row{"plainlib", "Sum", "Sum", 1, 1}, row{"plainlib", "Avg", "Sum", 2, 2},
                         row{"starlib", "Sum", "MAINENTRY", 1, 2}, row{"starlib", "Avg", "MAINENTRY", 2, 3},
                         row{"grouplib", "Sum", "Sum", 1, 1}, row{"grouplib", "Hidden", "Sum", 3, 2},
                         row{"grouplib", "After~Late", "Sum", 4, 3}}) {
        // Sum occurs in all three libraries and Avg in two, so without a reset in each round
        // entry() could return the one registered in an earlier round.
        EXTCODEreset();
        ASSERT_TRUE(registerLib(r.lib)) << r.lib;
        extroutine* e = entry(r.routine);
        ASSERT_NE(e, nullptr) << r.lib << " " << r.routine;
        EXPECT_EQ(e->exportName, r.exportName) << r.routine;
        EXPECT_EQ(e->declaredNumber, r.declared) << r.routine;
        EXPECT_EQ(e->routineIndex, r.index) << r.routine;
        EXPECT_EQ(e->kind, "7FNC");
        EXPECT_EQ(e->form, EXTformPlain);
        EXPECT_EQ(e->libraryFile, folder + r.lib + ".so");
        ASSERT_NE(e->groupHead, nullptr);
        // Routines of one library share the load count of their group head. This is why closing
        // the library through one routine also unloads the others.
        EXPECT_EQ(e->loadCountInUse, &e->groupHead->loadCount);
    }
}

TEST_F(ExternalCode, TheFunctionListTakesGroupsAndHidesFromATilde)
{
    ASSERT_TRUE(registerLib("plainlib"));
    // The part before the tilde is the group, and it is written only with the first routine of a
    // library: an ungrouped first routine gives "~Sum", the one after it plain "Avg".
    EXPECT_EQ(EXTCODEhost().functionList, (std::vector<std::string>{"~Sum", "Avg"}));
    EXTCODEreset();
    ASSERT_TRUE(registerLib("grouplib"));
    EXPECT_EQ(EXTCODEhost().functionList, (std::vector<std::string>{"Math~Sum"}))
        << "~Hidden hides itself and the rest of its library";
    EXPECT_TRUE(EXTCODEhost().hiddenFunctions);
    // The next library's first routine starts afresh, also when a "*" string comes first.
    ASSERT_TRUE(registerLib("starlib"));
    EXPECT_EQ(EXTCODEhost().functionList, (std::vector<std::string>{"Math~Sum", "~Sum", "Avg"}));
}

TEST_F(ExternalCode, ObjectLibrariesMakeFunctionsOfEqualsAndCommandsOfTheRest)
{
    ASSERT_TRUE(registerLib("objlib"));
    struct row {
        const char* routine;
        const char* kind;
        int16_t form;
        int32_t declared;
    };
    // Shape is the object itself, and the strings after it join its group. Area is registered as a
    // function under its name without the equals sign, while =Size, whose declared number is 0,
    // keeps the sign and counts as a command.
    for (const row& r : {row{"Shape", "7OBJ", EXTformObject, 1}, row{"Area", "7FNC", EXTformPlain, 5},
                         row{"Draw", "7CMD", EXTformPlain, 6}, row{"=Size", "7CMD", EXTformPlain, 0}}) {
        extroutine* e = entry(r.routine);
        ASSERT_NE(e, nullptr) << r.routine;
        EXPECT_EQ(e->kind, r.kind) << r.routine;
        EXPECT_EQ(e->form, r.form) << r.routine;
        EXPECT_EQ(e->declaredNumber, r.declared) << r.routine;
        EXPECT_EQ(e->exportName, "Shape");
        EXPECT_EQ(e->groupHead, entry("Shape"));
    }
    // Only the function reaches the list, and there it keeps the equals sign that its call name
    // lacks.
    EXPECT_EQ(EXTCODEhost().functionList, (std::vector<std::string>{"~=Area"}));
}

TEST_F(ExternalCode, HandlerLibrariesGiveEachStringItsOwnExportAndPosition)
{
    ASSERT_TRUE(registerLib("evhlib"));
    extroutine* key = entry("onKey");
    extroutine* mouse = entry("onMouse");
    ASSERT_TRUE(key && mouse);
    EXPECT_EQ(key->ordinal, 1);
    EXPECT_EQ(mouse->ordinal, 2);
    EXPECT_EQ(mouse->kind, EXTcodeKindSingle);
    EXPECT_EQ(mouse->form, EXTformUndecided);
    // A handler has no group head and so counts its loads by itself; the test that opens onKey
    // reads key->loadCount directly for this reason.
    EXPECT_EQ(mouse->groupHead, nullptr);
    EXPECT_TRUE(mouse->routineName.empty());
}

TEST_F(ExternalCode, RefusedKindsAndMissingOrSixteenBitLibrariesAreLoggedAndRegisterNothing)
{
    EXPECT_FALSE(registerLib("refusedlib"));
    EXPECT_EQ(entryCount(), 0);
    EXPECT_FALSE(EXTCODEregisterLibrary(folder, "missing.so", true, 0));
    // No old.so is installed here. The flag of 1 alone decides, as the third log line speaks of a
    // 16-bit library and not of one that could not be loaded.
    EXPECT_FALSE(EXTCODEregisterLibrary(folder, "old.so", true, 1)) << "16-bit, and no bridge";
    auto rows = trace();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].find("refusedlib.so is of a kind"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("missing.so could not be loaded"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("old.so is a 16-bit library"), std::string::npos) << rows[2];
}

TEST_F(ExternalCode, TheHeaderCheckTellsLibrariesApart)
{
    installLib("plainlib");
    // Starting at -1 shows that the 0 expected below was written by the check and was not there
    // before.
    int16_t flags = -1;
    EXPECT_TRUE(EXTCODEheaderCheck(folder + "plainlib.so", flags));
    EXPECT_EQ(flags, 0);
    // An old executable header pointing at a 16-bit header.
    std::string old(128, '\0');
    // The two offsets, at bytes 24 and 60, both hold 64, and the second header's letters "NE"
    // stand at byte 64. The string is 128 bytes long, so that header lies inside the file.
    old[0] = 'M', old[1] = 'Z', old[24] = 64, old[60] = 64, old[64] = 'N', old[65] = 'E';
    std::ofstream(folder + "old.so", std::ios::binary) << old;
    EXPECT_TRUE(EXTCODEheaderCheck(folder + "old.so", flags));
    EXPECT_EQ(flags, 1);
    std::ofstream(folder + "text.so") << "not a library at all, but long enough to be read as a header......";
    EXPECT_FALSE(EXTCODEheaderCheck(folder + "text.so", flags));
    // The flags held 1 from the check before, so a refused file also resets them to 0.
    EXPECT_EQ(flags, 0);
}

TEST_F(ExternalCode, CommandsAndFunctionsAreNumberedNewestFirst)
{
    ASSERT_TRUE(registerLib("objlib"));  // commands Draw and =Size, function Area
    ASSERT_TRUE(registerLib("cmdlib"));  // commands Greet, Twice, Count, Describe and Append, newer
    ASSERT_TRUE(registerLib("plainlib"));
    // Commands count up from 2001 and functions from 256, each from the newest library back and
    // from the last string of a library to its first. The five commands of cmdlib get 2001 to
    // 2005, then objlib follows with =Size at 2006 and Draw at 2007.
    EXTCODEnumberRoutines();
    EXPECT_EQ(entry("Append")->assignedNumber, 2001);
    EXPECT_EQ(entry("Twice")->assignedNumber, 2004);
    EXPECT_EQ(entry("Greet")->assignedNumber, 2005);
    EXPECT_EQ(entry("=Size")->assignedNumber, 2006);
    EXPECT_EQ(entry("Draw")->assignedNumber, 2007);
    EXPECT_EQ(entry("Avg")->assignedNumber, 256);
    EXPECT_EQ(entry("Sum")->assignedNumber, 257);
    EXPECT_EQ(entry("Area")->assignedNumber, 258);
    EXPECT_EQ(entry("Area")->numberClass, EXTclassFunction);
    // This look-up takes the declared number, not the assigned one: 10 is what the library gives
    // Greet, whose assigned number is 2005. The same 10 asked for as a function finds nothing,
    // because the two classes are numbered apart.
    EXPECT_EQ(EXTCODEgetCommandName(10, EXTclassCommand), "Greet");
    EXPECT_EQ(EXTCODEgetCommandName(10, EXTclassFunction), "");
    EXPECT_EQ(EXTCODEnameOfAssigned(258, EXTclassFunction), "Area");
    // The two directions between the numbers: Twice is 2004 assigned and 11 declared, Draw is 6
    // declared and 2007 assigned. A declared number that no command has gives 0.
    EXPECT_EQ(EXTCODEdeclaredOfAssigned(2004, EXTclassCommand), 11);
    EXPECT_EQ(EXTCODEassignedOfDeclared(6, EXTclassCommand), 2007);
    EXPECT_EQ(EXTCODEassignedOfDeclared(99, EXTclassCommand), 0);
}

// The full command list takes the loaded external commands: the routine table counts them, gives
// each one still without a number the list's next number, and a list built again renumbers none.
TEST_F(ExternalCode, TheFullCommandListNumbersTheLoadedCommandsInTurn)
{
    ASSERT_TRUE(registerLib("objlib"));
    ASSERT_TRUE(registerLib("cmdlib"));
    // Two commands come from objlib, Draw and =Size, and five from cmdlib. EXTCODEnumberRoutines
    // is not called in this test, so the numbers seen below are given while the list is built.
    ASSERT_EQ(EXTCODEcountKind(EXTcodeKindCommands), 7);
    std::string bytes;
    // Each word goes into the resource low byte first, so 100 becomes the bytes 100 and 0. The
    // casts to uint16_t keep the shift free of sign bits for the markers below zero.
    for (int16_t v : std::initializer_list<int16_t>{0, 100, CMDLgroupEnd, CMDLlistEnd, 200, CMDLlistEnd, CMDLresourceEnd}) {
        bytes += char(uint16_t(v) & 0xff);
        bytes += char(uint16_t(v) >> 8);
    }
    // The view only points into bytes, so it is made after the last append, which could move the
    // characters, and bytes has to outlive the lists built from it.
    const std::string_view resource(bytes);
    for (int built = 0; built < 2; ++built) {
        commandlist full(false, &resource);
        ASSERT_EQ(full.externalCommands(), 7);
        std::vector<int16_t> values;
        // Twelve values cover the whole expected list: 0, 100, a -2, the seven external commands,
        // a second -2 and the closing 0. The 200 that stands after the first list end in the
        // resource does not show up among them.
        for (int32_t i = 0; i < 12; ++i)
            values.push_back(full.value(i));
        EXPECT_EQ(values, (std::vector<int16_t>{0, 100, -2, 2001, 2002, 2003, 2004, 2005, 2006, 2007, -2, 0}));
        EXPECT_EQ(EXTCODEnameOfAssigned(2001, EXTclassCommand), "Append");
        EXPECT_EQ(EXTCODEnameOfAssigned(2005, EXTclassCommand), "Greet");
        EXPECT_EQ(EXTCODEnameOfAssigned(2007, EXTclassCommand), "Draw");
    }
}

// The routine table as command 330's list shows it: a list of three columns takes the file, the
// name and the ordinal only; the kind and the width of every library follow in five columns; a
// name written with blanks around it still finds its number, and a tag outside the ten shows as
// "????".
TEST_F(ExternalCode, TheRoutineListFillsTheColumnsTheListHas)
{
    ASSERT_TRUE(registerLib("cmdlib"));
    EXTCODEnumberRoutines();
    extroutine* greet = entry("Greet");
    ASSERT_NE(greet, nullptr);
    // The ordinal is set by hand to a number that can be recognised in the third column.
    greet->ordinal = 7;
    // Each letter defines one column, "i" an integer and any other letter a character column, so
    // "cci" gives room for file, name and ordinal. The caller owns the list through the returned
    // pointer.
    auto listOf = [](const char* types) {
        auto* l = new qlist;
        for (const char* t = types; *t; ++t) {
            fftdesc type;
            type.type = *t == 'i' ? fftInteger : fftChar;
            int column = 0;
            l->defineColumn(column, nullptr, &type, nullptr, nullptr, false);
        }
        return std::unique_ptr<qlist>(l);
    };
    // Reads a cell as characters whatever the type of its column, so the integer 7 comes back as
    // "7". The text is converted to the system's character set before it is compared with a
    // literal.
    auto cell = [](qlist& l, int32_t row, int column) {
        fldval v;
        l.getColVal(row, column, fftChar, 0, v);
        str255 t;
        v.getChar(t);
        t.convertCharset(STRtagOs);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    };
    std::unique_ptr<qlist> three = listOf("cci");
    EXTCODElistRoutines(*three);
    ASSERT_EQ(three->rowCount(), entryCount());
    // Rows count from 1, so 0 can stand for "not found". The row found in the first list is used
    // again for the later ones, which relies on the table being listed in the same order while no
    // entry is added or removed.
    int32_t greetRow = 0;
    for (int32_t r = 1; r <= three->rowCount(); ++r)
        if (cell(*three, r, 2) == "Greet")
            greetRow = r;
    ASSERT_GT(greetRow, 0);
    EXPECT_EQ(cell(*three, greetRow, 1), "cmdlib.so");
    EXPECT_EQ(cell(*three, greetRow, 3), "7");
    std::unique_ptr<qlist> five = listOf("cciccc");
    EXTCODElistRoutines(*five);
    EXPECT_EQ(cell(*five, greetRow, 4), "7CMD");
    EXPECT_EQ(cell(*five, greetRow, 5), "32 Bit");
    EXPECT_EQ(cell(*five, greetRow, 6), "") << "no sixth column is written";
    // Only the flags change between the two listings, so the move from "32 Bit" to "16 Bit" comes
    // from this field.
    greet->flags = 1;
    std::unique_ptr<qlist> again = listOf("ccicc");
    EXTCODElistRoutines(*again);
    EXPECT_EQ(cell(*again, greetRow, 5), "16 Bit");

    // The blanks are ignored, and the answer is the declared number, not the one assigned by
    // EXTCODEnumberRoutines above. Asked for in the other class, the same name gives 0.
    EXPECT_EQ(EXTCODEnumberByFunction("  Greet ", EXTclassCommand), greet->declaredNumber);
    EXPECT_EQ(EXTCODEnumberByFunction("Greet", EXTclassFunction), 0);
    EXPECT_EQ(EXTCODEkindName("7OBJ"), "7OBJ");
    EXPECT_EQ(EXTCODEkindName("XXXX"), "????");
    str255 text;
    // The wording depends on the system, so only its presence is checked.
    EXTCODEsystemErrorText(2, text);
    EXPECT_GT(text.length(), 0);
}

// ---- loading and calling ----

TEST_F(ExternalCode, ACallByFileAndExportAddsAnEntryThatTheNextCallFinds)
{
    installLib("plainlib", "direct");
    extcallrec none;
    // The part before the slash names the file in the external folder and the part after it the
    // export, so "direct/Sum" loads direct.so and calls Sum.
    EXPECT_EQ(EXTCODEcallByName("direct/Sum", EXTCODEcall, none, true, EXTformPlain), 0);
    extroutine* e = entry("Sum");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, "Z7ER");
    EXPECT_EQ(e->libraryFile, folder + "direct.so");
    EXPECT_FALSE(e->loaded) << "a call loads and releases around itself";
    EXPECT_EQ(EXTCODEcallByName("direct/Sum", EXTCODEcall, none, true, EXTformPlain), 0);
    EXPECT_EQ(entryCount(), 1);
    // Two calls, both with call code 1, and no open or close logged around them. The index is 0,
    // since this entry did not come from a library's own routine strings.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Sum 1 0", "Sum 1 0"}));
    // Without a file part no library is loaded.
    EXPECT_EQ(EXTCODEcallByName("Nothing", EXTCODEcall, none, true, EXTformPlain), 1);
    EXPECT_EQ(EXTCODEcallByName("direct/", EXTCODEcall, none, true, EXTformPlain), 1);
}

TEST_F(ExternalCode, ARoutineOpenedByFileAndExportIsClosedAtTheMethodsEnd)
{
    installLib("plainlib", "direct");
    extcallrec none;
    // Unlike EXTCODEcall, an open leaves the library loaded after it returns. The log below pairs
    // call code 0 for the open with 2 for the close.
    EXPECT_EQ(EXTCODEcallByName("direct/Sum", EXTCODEopen, none, true, EXTformPlain), 0);
    ASSERT_NE(entry("Sum"), nullptr);
    EXPECT_TRUE(entry("Sum")->loaded);
    EXPECT_EQ(EXTCODEcloseOpened("direct/Sum", false), 0);
    EXPECT_FALSE(entry("Sum")->loaded) << "the library is not left loaded";
    EXPECT_EQ(calls(), (std::vector<std::string>{"Sum 0 0", "Sum 2 0"}));
}

TEST_F(ExternalCode, ACallByFileLoadsOnlyPlainNamesOfTheExternalFolder)
{
    installLib("plainlib", "direct");
    fs::create_directories(dir + "/elsewhere");
    fs::copy_file(std::string(ZV_TEST_ROUTINES) + "/plainlib.so", dir + "/elsewhere/out.so");
    // The link has a plain name and lies in the folder, but its target lies outside, so looking at
    // the name alone would let it through.
    fs::create_symlink(dir + "/elsewhere/out.so", folder + "link.so");
    extcallrec none;
    // The names cover both kinds of slash, the link, a drive prefix and a bare parent folder. As
    // direct.so is really there, "C:direct/Sum" would find a library if the prefix were merely
    // dropped.
    for (const char* name : {"../elsewhere/out/Sum", "..\\elsewhere\\out/Sum", "link/Sum", "C:direct/Sum", "../Sum"})
        EXPECT_EQ(EXTCODEcallByName(name, EXTCODEcall, none, true, EXTformPlain), 1) << name;
    // A refused name leaves nothing behind: no entry joins the table and no routine runs.
    EXPECT_EQ(entryCount(), 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(ExternalCode, AMissingLibraryIsLoggedAsNotLoadingThenAsWantingTheBridge)
{
    extcallrec none;
    EXPECT_EQ(EXTCODEcallByName("absent/Sum", EXTCODEcall, none, true, EXTformPlain), 1);
    auto rows = trace();
    // One failed call writes two lines, because after the failed load the library is taken for a
    // 16-bit one, and that way fails too.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("absent.so could not be loaded"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("absent.so is a 16-bit library"), std::string::npos) << rows[1];
}

TEST_F(ExternalCode, AMissingExportIsFoundByOrdinalOrLogged)
{
    ASSERT_TRUE(registerLib("evhlib"));
    os::Library* module = nullptr;
    void* proc = nullptr;
    int16_t flags = -1;
    // The path may come with or without ".so". The name onMouse is the same in both loads and only
    // the ordinal differs, so it is the ordinal that decides: 2 yields a procedure and 3 yields an
    // error with one log line.
    EXPECT_EQ(EXTCODEloadLibrary(module, folder + "evhlib", "onMouse", 2, proc, flags, true), 0);
    EXPECT_NE(proc, nullptr);
    // The module was loaded for this caller, with no table entry to hold it, so it is given back
    // here.
    EXTCODEreleaseModule(module);
    EXPECT_EQ(EXTCODEloadLibrary(module, folder + "evhlib.so", "onMouse", 3, proc, flags, true), 1);
    auto rows = trace();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("has no procedure named onMouse/3"), std::string::npos) << rows[0];
}

TEST_F(ExternalCode, AnEventHandlerOpensOnceTakesMessagesAndClosesItsLibrary)
{
    ASSERT_TRUE(registerLib("evhlib"));
    extcallrec none;
    EXPECT_EQ(EXTCODEcallByName("onKey", EXTCODEopen, none, true, EXTformHandler), 0);
    // A second open succeeds but does nothing further: the log at the end holds a single "onKey 0
    // 0", and one close is enough to bring the load count back to 0.
    EXPECT_EQ(EXTCODEcallByName("onKey", EXTCODEopen, none, true, EXTformHandler), 0);
    extroutine* key = entry("onKey");
    EXPECT_TRUE(key->opened && key->loaded);
    // The two messages differ in their second value only. The handler is called for both, which
    // gives the two "onKey 1 0" lines, but it takes only the one with 77 and leaves its answer,
    // 42, in the result word.
    EXTCODEmessage other{0, 12, 0, 0}, taken{0, 77, 0, 0};
    RECREF ctx;
    EXPECT_FALSE(EXTCODEdispatchEvent(other, ctx));
    EXPECT_TRUE(EXTCODEdispatchEvent(taken, ctx));
    EXPECT_EQ(EXTCODEhost().resultWord, 42);
    EXPECT_EQ(EXTCODEcallByName("onKey", EXTCODEclose, none, true, EXTformHandler), 0);
    EXPECT_FALSE(key->loaded);
    EXPECT_EQ(key->loadCount, 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"onKey 0 0", "onKey 1 0", "onKey 1 0", "onKey 2 0"}));
    // The switch is set by hand while no handler is open; the next dispatch finds none to ask,
    // answers false and turns it off itself.
    EXTCODEhost().eventRouting = true;
    EXPECT_FALSE(EXTCODEdispatchEvent(taken, ctx));
    EXPECT_FALSE(EXTCODEhost().eventRouting) << "no handler is open: the routing stops";
}

TEST_F(ExternalCode, ARegisteredRoutineIsOpenedOnceAndItsGroupUnloadedByTheClose)
{
    ASSERT_TRUE(registerLib("starlib"));
    extcallrec none;
    // The first call to a registered routine opens it, which logs "MAINENTRY 0 3" before
    // "MAINENTRY 1 3". The call to Sum that follows logs only its own line with index 2, as its
    // group is already open.
    EXPECT_EQ(EXTCODEcallByName("Avg", EXTCODEcall, none, true, EXTformPlain), 0);
    EXPECT_EQ(EXTCODEcallByName("sum", EXTCODEcall, none, true, EXTformPlain), 0) << "names match in any case";
    extroutine* sum = entry("Sum");
    extroutine* avg = entry("Avg");
    EXPECT_TRUE(sum->loaded && avg->loaded);
    EXPECT_EQ(sum->module, avg->module);
    // Closing through Avg sends one close, with Avg's index 3, and unloads Sum as well, because
    // both use the same load count.
    EXPECT_EQ(EXTCODEcallByName("Avg", EXTCODEclose, none, true, EXTformPlain), 0);
    EXPECT_FALSE(sum->loaded);
    EXPECT_FALSE(avg->loaded);
    EXPECT_EQ(*avg->loadCountInUse, 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"MAINENTRY 0 3", "MAINENTRY 1 3", "MAINENTRY 1 2",
                                                 "MAINENTRY 2 3"}));
}

TEST_F(ExternalCode, ClosingASelectionLeavesHandlersOrFunctionsAlone)
{
    ASSERT_TRUE(registerLib("evhlib"));
    ASSERT_TRUE(registerLib("plainlib"));
    installLib("plainlib", "direct");
    extcallrec none;
    EXTCODEcallByName("onKey", EXTCODEopen, none, true, EXTformHandler);
    EXTCODEcallByName("Sum", EXTCODEopen, none, true, EXTformPlain);      // a function, kind 7FNC
    EXTCODEcallByName("direct/Avg", EXTCODEopen, none, true, EXTformPlain);  // no such export
    EXTCODEcallByName("direct/Sum", EXTCODEopen, none, true, EXTformPlain);  // matches Sum first
    // Reading the log also empties it, so the comparison at the end sees the closes and not the
    // opens above.
    calls();
    // The first argument decides about the handlers: false passes over them, true closes them in
    // the next round. The function stays loaded both times and goes only with EXTCODEcloseAll.
    EXTCODEcloseSelection(false, false);
    EXPECT_TRUE(entry("onKey")->loaded) << "handlers stay";
    EXPECT_TRUE(entry("Sum")->loaded) << "functions stay";
    EXTCODEcloseSelection(true, false);
    EXPECT_FALSE(entry("onKey")->loaded);
    EXPECT_TRUE(entry("Sum")->loaded);
    EXTCODEcloseAll(true);
    EXPECT_FALSE(entry("Sum")->loaded);
    // The group is closed through its newest loaded entry, Avg.
    EXPECT_EQ(calls(), (std::vector<std::string>{"onKey 2 0", "Sum 2 2"}));
}

TEST_F(ExternalCode, ACommandIsCalledByItsDeclaredNumberOpenedFirst)
{
    ASSERT_TRUE(registerLib("cmdlib"));
    EXTCODEnumberRoutines();
    extcallrec none;
    EXPECT_EQ(EXTCODEcallByNumber(99, none), 1);
    // The number is the declared one, 11 for Twice, and not the one just assigned. The routine
    // itself is handed neither of them but its index 3, and the open comes before the first call
    // only.
    EXPECT_EQ(EXTCODEcallByNumber(11, none), 0);
    EXPECT_EQ(EXTCODEcallByNumber(11, none), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"ENTRY 0 3", "ENTRY 1 3", "ENTRY 1 3"}));
    EXPECT_TRUE(entry("Twice")->loaded) << "open until closed";
}

TEST_F(ExternalCode, TracingAddsOneLinePerCallButNoneForHandlers)
{
    ASSERT_TRUE(registerLib("evhlib"));
    installLib("plainlib", "direct");
    EXTCOMPoption(true);
    extcallrec none;
    EXTCODEcallByName("direct/Sum", EXTCODEcall, none, true, EXTformPlain);
    EXTCODEcallByName("onKey", EXTCODEopen, none, true, EXTformHandler);
    auto rows = trace();
    ASSERT_EQ(rows.size(), 1u);
    // Searching backwards from position 0 tests whether the line starts with this text, so
    // whatever follows the file name is left open. MODE is the call code, 1 for a call.
    EXPECT_EQ(rows[0].rfind("  MODE=1  EXTNAME=Sum  FUNCNAME=  FILENAME=" + folder + "direct.so", 0), 0u) << rows[0];
}

TEST_F(ExternalCode, TheCallStackHoldsFiftyCalls)
{
    RECREF ctx;
    EXPECT_EQ(EXTCODEpop(), 0);
    // Fifty pushes fit. The next one answers false and leaves the depth at 50, so a caller has to
    // check the answer before it goes on with the call.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(EXTCODEpush(nullptr, ctx));
    EXPECT_FALSE(EXTCODEpush(nullptr, ctx));
    EXPECT_EQ(EXTCODEstackDepth(), 50);
    while (EXTCODEpop() > 1) {
    }
    EXPECT_EQ(EXTCODEtopCall(), nullptr);
}

// ---- services ----

// A break asked for while a routine lets the events run: service 27 makes it the program's
// break request; service 26 answers it, and pumps without a break when the thread allows none.
TEST_F(ExternalCode, ABreakDuringEventPumpingReachesTheMethods)
{
    // The replaced pump is a plain function pointer, so its lambda can't capture locals and has to
    // reach these two as statics. As statics they keep their contents, hence the clear() for a
    // test that is run again.
    static std::vector<bool> pumped;
    static bool breakAsked = true;
    pumped.clear();
    SVCservices saved = SVCserviceTable();
    // The fake is a copy of the whole table, so just the pump differs. The saved one is put back
    // below so that later tests get the real services.
    SVCservices fake = saved;
    fake.shell.modalPump = [](bool interruptible, bool) {
        pumped.push_back(interruptible);
        return interruptible && breakAsked;
    };
    SVCsetServices(fake);
    SYSsetBreakSeen(false);
    EXPECT_EQ(EXTCODEcallback(27, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(SYSbreakSeen());
    SYSsetBreakSeen(false);
    // Service 26 pumps once a tick has passed since the last pump.
    for (const uint32_t start = TIMEticks(); TIMEticks() == start;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(EXTCODEcallback(26, 0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(SYSbreakSeen()) << "26 answers the break to the routine";
    SVCsetServices(saved);
    ASSERT_EQ(pumped.size(), 2u);
    EXPECT_TRUE(pumped[0]);
    SYSsetBreakSeen(false);
}

TEST_F(ExternalCode, NamedValuesAreAddedReadReplacedAndRemoved)
{
    uint8_t rec[340] = {};
    // Runs one operation of service 47 on the record: operation at byte 262, value at 272, success
    // word at 332. The value field serves both ways, holding the new value going in and the stored
    // one coming out of a read. Copying with memcpy avoids any demand on the alignment of the byte
    // array.
    auto op = [&](int16_t operation, int32_t value) {
        std::memcpy(rec + 262, &operation, 2);
        std::memcpy(rec + 272, &value, 4);
        EXTCODEcallback(47, reinterpret_cast<intptr_t>(rec), 0, 0, 0, 0);
        int16_t ok;
        std::memcpy(&ok, rec + 332, 2);
        int32_t out;
        std::memcpy(&out, rec + 272, 4);
        return std::make_pair(ok, out);
    };
    rec[0] = 4;
    std::memcpy(rec + 1, "name", 4);
    EXPECT_EQ(op(1, 0).first, 0);
    // Operation 3 adds, 1 reads, 2 replaces and 4 removes. Equal names behave like a stack: after
    // adding 7 and 8 a read gives 8, the replace turns that one into 9, and the first remove
    // uncovers the 7 again. The second remove empties it, so a third fails, as does the unknown
    // operation 5.
    EXPECT_EQ(op(3, 7), std::make_pair(int16_t(1), 7));
    EXPECT_EQ(op(3, 8).first, 1) << "a name may be added twice";
    EXPECT_EQ(op(1, 0), std::make_pair(int16_t(1), 8)) << "the newest is found first";
    EXPECT_EQ(op(2, 9).first, 1);
    EXPECT_EQ(op(1, 0).second, 9);
    EXPECT_EQ(op(4, 0).first, 1);
    EXPECT_EQ(op(1, 0).second, 7);
    EXPECT_EQ(op(4, 0).first, 1);
    EXPECT_EQ(op(4, 0).first, 0);
    EXPECT_EQ(op(5, 0).first, 0);
}

// A name comes counted or as a length byte of 255 and a zero-terminated name; what lies after
// the terminator is not part of the name.
TEST_F(ExternalCode, NamedValuesMatchCountedAndTerminatedNames)
{
    struct form {
        uint8_t length;
        const char* chars;  // copied with its terminator
        uint8_t filler;     // the bytes after the terminator, up to the record's operation
    };
    auto call = [](const form& f, int16_t operation, int32_t value) {
        uint8_t rec[340] = {};
        // The filler goes in first and the name with its terminator over it, so the bytes behind
        // the terminator hold the filler and a comparison that ran past the end would notice.
        std::memset(rec + 1, f.filler, 255);
        rec[0] = f.length;
        std::memcpy(rec + 1, f.chars, std::strlen(f.chars) + 1);
        std::memcpy(rec + 262, &operation, 2);
        std::memcpy(rec + 272, &value, 4);
        EXTCODEcallback(47, reinterpret_cast<intptr_t>(rec), 0, 0, 0, 0);
        int16_t ok;
        std::memcpy(&ok, rec + 332, 2);
        int32_t out;
        std::memcpy(&out, rec + 272, 4);
        return std::make_pair(ok, out);
    };
    // In the fifth case the count of 4 cuts the name to "BLOC" although all of "BLOCK" is in the
    // record, so it doesn't match. The last case shows that upper and lower case differ.
    const struct {
        form added, sought;
        bool found;
    } cases[] = {
        {{255, "BLOCK", 0}, {255, "BLOCK", 0xCD}, true},
        {{255, "BLOCK", 0xAB}, {5, "BLOCK", 0}, true},
        {{5, "BLOCK", 0}, {255, "BLOCK", 0x11}, true},
        {{255, "BLOCK", 0}, {255, "BLOCKS", 0}, false},
        {{255, "BLOCK", 0}, {4, "BLOCK", 0}, false},
        {{255, "block", 0}, {255, "BLOCK", 0}, false},
    };
    int32_t value = 100;
    for (const auto& c : cases) {
        // Each case stores a value of its own, so a pair left over from an earlier case can't pass
        // for the right one.
        ++value;
        ASSERT_EQ(call(c.added, 3, value).first, 1);
        const auto read = call(c.sought, 1, 0);
        EXPECT_EQ(read.first, c.found ? 1 : 0) << c.added.chars << " / " << c.sought.chars << int(c.sought.length);
        if (c.found)
            EXPECT_EQ(read.second, value);
        EXPECT_EQ(call(c.added, 4, 0).first, 1) << "the added pair is found by its own form";
    }
}

TEST_F(ExternalCode, ServicesWithoutACallOrANumberDoNothing)
{
    std::string text = "\x0eLINE DATA(03414243) rest";
    // The first byte is a count and is set to the number of characters after it, whatever the
    // literal holds.
    text[0] = char(text.size() - 1);
    uint8_t out[8] = {};
    // The hex digits inside DATA(...) come out as bytes: 03 41 42 43 gives 3, 65, 66, 67. The
    // fifth byte checked is still 0, so nothing is written past them.
    EXTCODEcallback(50, reinterpret_cast<intptr_t>(text.data()), reinterpret_cast<intptr_t>(out), 0, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{3, 65, 66, 67, 0}));
    char chars[] = "abc";
    EXPECT_EQ(EXTCODEcallback(65, reinterpret_cast<intptr_t>(chars), 3, 1, 0, 0), -2) << "no SQL session";
    EXPECT_STREQ(chars, "abc");
    // A null text answers 5 even though there is no session, so the pointer is looked at before
    // the session.
    EXPECT_EQ(EXTCODEcallback(65, 0, 3, 1, 0, 0), 5);
    EXPECT_EQ(EXTCODEcallback(67, 0, 0, 0, 0, 0), -1);
    for (int32_t service : {15, 66, 72, 99, 0x10000 + 15})
        EXPECT_EQ(EXTCODEcallback(service, 1, 2, 3, 4, 5), 0) << service;
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the letters a, b and c would become part of the number.
    std::string name = "\x03" "abc";
    EXPECT_EQ(EXTCODEcallback(28, reinterpret_cast<intptr_t>(name.data()), 0, 0, 0, 0), 0) << "no call runs";
    double d = 5;
    EXPECT_EQ(EXTCODEcallback(29, 210, reinterpret_cast<intptr_t>(&d), 0, 0, 0), 0);
    EXPECT_EQ(d, 5) << "nothing read without a call";
    // The services that run commands and methods need a call to run them in.
    for (int32_t service : {11, 12, 13, 14, 23, 24, 32, 33, 34, 35, 36, 37, 43, 44})
        EXPECT_EQ(EXTCODEcallback(service, 0, 1, 0, 0, 0), 0) << service;
    EXPECT_EQ(EXTCODEcallback(70, reinterpret_cast<intptr_t>(name.data()), 0, 0, 0, 0), -1);
    EXPECT_EQ(EXTCODEhost().pendingError, 0);
    // The field look-up's state word answers before anything is looked up.
    uint8_t look[268] = {};
    // The first call answers 0 and sets the state to 1. With that state the service tries a real
    // look-up, which fails with -1 for want of a running call, and a state of 0 answers 1 without
    // one.
    look[0] = look[1] = 0xFF;
    EXPECT_EQ(EXTCODEcallback(63, reinterpret_cast<intptr_t>(look), 0, 0, 0, 0), 0);
    EXPECT_EQ(look[0], 1);
    EXPECT_EQ(EXTCODEcallback(63, reinterpret_cast<intptr_t>(look), 0, 0, 0, 0), -1) << "no call runs";
    look[0] = 0;
    EXPECT_EQ(EXTCODEcallback(63, reinterpret_cast<intptr_t>(look), 0, 0, 0, 0), 1);
    EXTCODEhost().userWord = 1234;
    intptr_t word = 0;
    EXTCODEcallback(49, reinterpret_cast<intptr_t>(&word), 0, 0, 0, 0);
    EXPECT_EQ(word, 1234);
}

TEST_F(ExternalCode, ArgumentCountAndEmptyArgumentsOfACallWithoutParameters)
{
    RECREF ctx;
    // The entry on the stack makes a call run, but with no call record behind it, so there are no
    // parameters. That is the difference from the test before, where service 29 left the number
    // untouched; here it writes a count of 0.
    ASSERT_TRUE(EXTCODEpush(nullptr, ctx));
    double d = -1;
    EXTCODEcallback(29, 210, reinterpret_cast<intptr_t>(&d), 0, 0, 0);
    EXPECT_EQ(d, 0);
    char text[8] = "xyz";
    EXTCODEcallback(38, 214, 2, 7, reinterpret_cast<intptr_t>(text), 0);
    EXPECT_STREQ(text, "") << "an argument that is not there reads empty";
    EXPECT_EQ(EXTCODEcallback(61, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(EXTCODEcallback(62, 0, 0, 0, 0, 0), 0);
    // Leaves the call stack empty again, as other tests depend on no call running.
    EXTCODEpop();
}

// References that no field number carries go to a pool of 32768; a full pool names no field
// (0) instead of wrapping round to a positive number, which would name one of the call's own
// references. A freed place is handed out again.
TEST_F(ExternalCode, AFullPoolOfReferencesNamesNoFieldRatherThanWrappingRound)
{
    extcallrec call;
    FVALREF far(10, 200);
    std::vector<int16_t> numbers;
    int16_t n = 0;
    // The limit of 40000 lies above the pool's 32768, so a pool that did not fill up would still
    // end the loop and then fail the check for 0.
    while (numbers.size() < 40000 && (n = EXTCODEnumberOfRef(call, far)) != 0)
        numbers.push_back(n);
    EXPECT_EQ(n, 0);
    EXPECT_LE(numbers.size(), 32768u);
    // Negative numbers belong to the pool and positive ones to the call's own references. An
    // int16_t has exactly 32768 negative values, from -1 down to -32768, which fits the size of
    // the pool.
    EXPECT_TRUE(std::all_of(numbers.begin(), numbers.end(), [](int16_t k) { return k < 0; }));
    ASSERT_FALSE(numbers.empty());
    // Service 56 frees the place. It is the only free one in a full pool, so the next request has
    // to get the same number.
    EXTCODEcallback(56, numbers.back(), 0, 0, 0, 0);
    EXPECT_EQ(EXTCODEnumberOfRef(call, far), numbers.back());
    // Frees the whole pool, including the number just handed out again, so that later tests find
    // room.
    for (int16_t k : numbers)
        EXTCODEcallback(56, k, 0, 0, 0, 0);
}

// ---- data types ----

TEST_F(ExternalCode, TextsCrossCutToTheirRoomAndLengthsFitTheirWidth)
{
    fldvalbuf v;
    std::string longText(40000, 'x');
    v.setCharData(STRtagOs, longText.data(), int32_t(longText.size()), 0);
    uint8_t out[16] = {};
    EXTCODEvalueToData(v, EXTCODEtypeTextLength, 2, out);
    int16_t n16;
    std::memcpy(&n16, out, 2);
    // A length too large for two bytes stops at the highest value; simply cut to 16 bits, 40000
    // would read as -25536.
    EXPECT_EQ(n16, 32767);
    EXTCODEvalueToData(v, EXTCODEtypeTextLength, 4, out);
    int32_t n32;
    std::memcpy(&n32, out, 4);
    EXPECT_EQ(n32, 40000);

    v.setCharData(STRtagOs, "abcdef", 6, 0);
    uint8_t counted[8] = {};
    // The room counts characters only. With a room of 4 the length byte comes on top, so five
    // bytes are written; likewise the zero-ended text below needs four bytes for a room of 3.
    EXTCODEvalueToData(v, EXTCODEtypeCounted, 4, counted);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(counted), 5), "\x04" "abcd");
    char zero[8] = "ZZZZZZZ";
    EXTCODEvalueToData(v, EXTCODEtypeZeroEnded, 3, zero);
    EXPECT_STREQ(zero, "abc");
    char untouched[4] = "ZZZ";
    EXTCODEvalueToData(v, EXTCODEtypeZeroEnded, 0, untouched);
    EXPECT_STREQ(untouched, "ZZZ") << "no room given: nothing written";

    fldvalbuf back;
    EXTCODEdataToValue(back, EXTCODEtypeCounted, counted);
    const unsigned char* chars = nullptr;
    int32_t length = 0;
    back.getCharData(STRtagOs, chars, length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars), size_t(length)), "abcd");
}

TEST_F(ExternalCode, DatesBlocksAndIntegersConvertBothWays)
{
    fldvalbuf v;
    const int16_t noMonth[3] = {2024, 0, 5};
    EXTCODEdataToValue(v, EXTCODEtypeDate, noMonth);
    datestamptype d{};
    bool ok = false;
    v.getDate(d, FVALdefaultSubtype, ok);
    EXPECT_FALSE(ok && d.hasDate) << "month 0: no date";
    const int16_t date[3] = {2024, 2, 29};
    EXTCODEdataToValue(v, EXTCODEtypeDate, date);
    int16_t words[7] = {};
    EXTCODEvalueToData(v, EXTCODEtypeDate, 0, words);
    EXPECT_EQ(std::vector<int16_t>(words, words + 3), (std::vector<int16_t>{2024, 2, 29}));

    void* block = EXTCODEnewBlock("hello", 5, nullptr);
    EXTCODEdataToValue(v, EXTCODEtypeTextBlock, &block);
    // The block goes in by the address of its pointer, since fitting it to a new length may move
    // it. Cut to 3, "hello" becomes "hel" with a zero behind it, which the length of 3 doesn't
    // count.
    EXTCODEvalueToData(v, EXTCODEtypeTextBlock, 3, &block);  // the routine's block, reused
    EXPECT_EQ(EXTCODEblockLength(block), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(EXTCODEblockData(block)), 4), std::string("hel\0", 4));
    int32_t negative = -5;
    // The first four bytes of a block hold its length, so this overwrites the length and not the
    // text.
    std::memcpy(block, &negative, 4);
    EXTCODEdataToValue(v, EXTCODEtypeTextBlock, &block);
    EXPECT_TRUE(v.isEmpty()) << "a negative length gives an empty value";
    std::free(block);

    v.setLong(70000);
    int16_t small = 0;
    EXTCODEvalueToData(v, EXTCODEtypeInteger, 2, &small);
    // Integers lose their upper bits where text lengths stop at the maximum: 70000 in two bytes
    // leaves 70000 - 65536 = 4464.
    EXPECT_EQ(small, int16_t(70000 & 0xFFFF));
    double wide = 0;
    // A width of 8 means a double here, not a 64-bit integer.
    EXTCODEvalueToData(v, EXTCODEtypeInteger, 8, &wide);
    EXPECT_EQ(wide, 70000);
}

TEST_F(ExternalCode, ValueTypesMapToFieldTypeCodes)
{
    struct row {
        int32_t type, subtype, code, flags;
    };
    // For dates the subtype alone picks the code: 0, 9, 2, 6 and 3 give 3, 7, 11, 6 and 17.
    // Objects and empty values keep their type as the code, but an object loses its subtype while
    // an empty value keeps it.
    for (const row& r : {row{fftChar, 1, 5, 0}, row{fftChar, 0, 0, 0}, row{fftBool, 0, 2, 0}, row{fftDate, 0, 3, 0},
                         row{fftDate, 9, 7, 0}, row{fftDate, 2, 11, 0}, row{fftDate, 6, 6, 0}, row{fftDate, 3, 17, 0},
                         row{fftSequence, 0, 4, 0}, row{fftNumber, 0x22, 10, 2}, row{fftNumber, 4, 1, 4},
                         row{fftInteger, 0x20, 12, 0}, row{fftInteger, 0, 10, 0}, row{fftPicture, 0, 14, 0},
                         row{fftBinary, 0, 15, 0}, row{fftList, 0, 16, 0}, row{fftReference, 0, 18, 0},
                         row{fftObject, 7, fftObject, 0}, row{fftEmpty, 7, fftEmpty, 7}}) {
        // EXTCODEfieldType writes its answers over both arguments, so it gets copies and the row
        // stays intact for the messages.
        int32_t type = r.type, subtype = r.subtype;
        EXTCODEfieldType(type, subtype);
        EXPECT_EQ(type, r.code) << r.type << "/" << r.subtype;
        EXPECT_EQ(subtype, r.flags) << r.type << "/" << r.subtype;
    }
}


// A routine is given the frame window and the application's top window: the top window's handle
// while one is open, 0 without one and once it is closed.
class ExternalCodeWindows : public ExternalCode, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        ExternalCode::SetUp();
        fldtest::startDisplay();
    }
    void TearDown() override
    {
        // The windows need the display, so they go before it is stopped, and the base fixture
        // comes last, in the reverse order of SetUp.
        windows.clear();
        fldtest::stopDisplay();
        ExternalCode::TearDown();
    }
    // The top window handle the routine logged for one call.
    std::string topGiven()
    {
        extcallrec none;
        EXPECT_EQ(EXTCODEcallByName("direct/Windows", EXTCODEcall, none, true, EXTformPlain), 0);
        // Reading the log empties it, so each use sees the line of its own call. From "frame 0 top
        // 25" the text after " top ", five characters long, is returned: "25". The words "not
        // called" can't be mistaken for a handle.
        for (const std::string& line : calls())
            if (line.rfind("frame ", 0) == 0)
                return line.substr(line.find(" top ") + 5);
        return "not called";
    }
};

TEST_F(ExternalCodeWindows, ARoutineIsGivenTheTopWindowWhileOneIsOpen)
{
    installLib("plainlib", "direct");
    EXPECT_EQ(topGiven(), "0");
    fldbasic* w = openWindow();
    xwnd* o = w->getWindowObject();
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(XWNDtopWindow(), o);
    EXPECT_EQ(topGiven(), std::to_string(static_cast<long long>(o->window)));
    // The window is closed through the window object itself, before TearDown clears the list that
    // openWindow() fills.
    XWNDclose(o, 1, 0);
    EXPECT_EQ(topGiven(), "0") << "a closed window is not given";
}

}  // namespace

TEST_F(ExternalCode, SessionTextGoesThroughTheCurrentSessionsMaps)
{
    str255 name;
    name.set("ROUTINES", STRtagInternal);
    // Selecting the session makes it the current one, and service 65 takes its maps from there;
    // without a session it answers -2.
    ASSERT_EQ(SQLselectSession(false, name, false, 0), 0);
    SQLsession* session = SQLglobals().SQLcurrentSession;
    ASSERT_NE(session, nullptr);
    // The server's "x" is the program's "y" and back.
    unsigned char table[256];
    // The table starts with each byte standing for itself, then x and y change places. Such a swap
    // undoes itself, so one table serves both directions.
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(i);
    table['x'] = 'y', table['y'] = 'x';
    session->inboundMap = std::make_unique<CHRmap>();
    session->inboundMap->setTable(2, table);
    session->outboundMap = std::make_unique<CHRmap>();
    session->outboundMap->setTable(3, table);
    session->inboundMap->active = session->outboundMap->active = 1;
    char text[] = "xyz";
    // The fourth argument chooses the direction, 1 or 2. The first turns "xyz" into "yxz", with z
    // unchanged, and the second turns it back; any result is written over the caller's text.
    EXPECT_EQ(EXTCODEcallback(65, reinterpret_cast<intptr_t>(text), 3, 1, 0, 0), 0);
    EXPECT_STREQ(text, "yxz");
    EXPECT_EQ(EXTCODEcallback(65, reinterpret_cast<intptr_t>(text), 3, 2, 0, 0), 0);
    EXPECT_STREQ(text, "xyz");
    // An unknown direction such as 7 answers -3 and leaves the text as it was.
    EXPECT_EQ(EXTCODEcallback(65, reinterpret_cast<intptr_t>(text), 3, 7, 0, 0), -3);
    EXPECT_STREQ(text, "xyz");
    // Sessions are kept in the program's globals, and the test that expects "no SQL session" would
    // fail if this one stayed behind.
    SQLfreeAllSessions();
}
