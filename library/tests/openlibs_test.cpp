// The chain of open libraries: internal names, the checks of an open, passwords, settings, the
// start-up task of a new library, closing, and the open, create and close commands.
#include <cstring>
#include <filesystem>

#include "core/config.h"
#include "core/file.h"
#include "core/texts.h"
#include "library/errnums.h"
#include "library/libanswers.h"
#include "library/libblock.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "values/fldval.h"

namespace fs = std::filesystem;

class OpenLibs : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The commands split their text at "/": they name files in the working folder.
        previous = fs::current_path();
        fs::current_path(dir);
        LIBservices s = LIBserviceTable();
        s.closeAllDataFiles = [this] { dataFilesClosed++; };
        s.canCloseInstances = [this](libfile&, void*, bool force) { return force || !refuseClose; };
        LIBsetServices(s);
    }
    // A library file in a folder of its own (made when needed).
    std::string libraryIn(const std::string& folder, const std::string& name)
    {
        fs::create_directories(path(folder));
        std::string relative = folder + "/" + name;
        if (!fs::exists(path(relative)))
            makeLibrary(relative);
        return path(relative);
    }
    int open(const std::string& file, tqappfile*& out, LIBopenOptions o = {})
    {
        return APPopenLibrary(out, osText(file), FILEfolder(), o);
    }
    std::string internal(tqappfile* l) { return l ? textOf(l->internalName) : std::string("(none)"); }
    std::vector<std::string> chain()
    {
        std::vector<std::string> out;
        libfile* l = nullptr;
        while (APPlibNext(l, false, nullptr))
            out.push_back(textOf(l->internalName));
        return out;
    }
    void TearDown() override
    {
        LibraryTest::TearDown();
        fs::current_path(previous);
    }
    int dataFilesClosed = 0;
    bool refuseClose = false;
    fs::path previous;
};

TEST_F(OpenLibs, TheSameFileNameInOtherFoldersGetsNumberedNames)
{
    tqappfile* a = nullptr;
    tqappfile* b = nullptr;
    tqappfile* c = nullptr;
    ASSERT_EQ(open(libraryIn("one", "x.lbs"), a), 0);
    ASSERT_EQ(open(libraryIn("two", "x.lbs"), b), 0);
    ASSERT_EQ(open(libraryIn("three", "x.lbs"), c), 0);
    EXPECT_EQ(internal(a), "x");
    EXPECT_EQ(internal(b), "x1");
    EXPECT_EQ(internal(c), "x2");
    EXPECT_EQ(chain(), (std::vector<std::string>{"x", "x1", "x2"}));
    EXPECT_EQ(APPlibFindByName(text("X1"), false, nullptr), b) << "names compare without regard to case";
    EXPECT_EQ(APPlibFirst(false), c) << "the most recently opened";
}

TEST_F(OpenLibs, InternalNamesFromFileNames)
{
    struct nameCase {
        const char* file;
        const char* expected;
    };
    const nameCase cases[] = {
        {"a$b(c)[d].lbs", "a_b_c__d_"}, {"my.file.lbs", "my_file"}, {"9lives.lbs", "_9lives"}, {"noext", "noext"},
        {"two.ab", "two_ab"},           {".lbs", "_lbs"},
    };
    for (const nameCase& c : cases) {
        str255 out;
        ASSERT_TRUE(LIBderiveInternalName(str255("", STRtagInternal), osText(c.file), out)) << c.file;
        EXPECT_EQ(textOf(out), c.expected) << c.file;
    }
    // A preferred name (library setting 30) comes first; a clash counts on.
    str255 out;
    ASSERT_TRUE(LIBderiveInternalName(text("Sales"), osText("x.lbs"), out));
    EXPECT_EQ(textOf(out), "Sales");
}

TEST_F(OpenLibs, ClashingNamesCountOnAndGiveUpAfter99Tries)
{
    std::vector<tqappfile*> placeholders;
    auto occupy = [&](const std::string& name) {
        auto* l = new tqappfile;
        l->internalName = text(name);
        LIBappendOpenLibrary(l);
        placeholders.push_back(l);
    };
    occupy("lib9");
    str255 out;
    ASSERT_TRUE(LIBderiveInternalName(str255("", STRtagInternal), osText("lib9.lbs"), out));
    EXPECT_EQ(textOf(out), "lib10") << "a 9 becomes 10";
    // The names tried after "name": the last digit counts up, a 9 becoming 10.
    std::string next = "name";
    for (int i = 0; i < 100; ++i) {
        occupy(next);
        char last = next.back();
        if (last >= '0' && last <= '8')
            next.back() = char(last + 1);
        else if (last == '9')
            next.back() = '1', next += '0';
        else
            next += '1';
    }
    EXPECT_FALSE(LIBderiveInternalName(str255("", STRtagInternal), osText("name.lbs"), out))
        << "no name is stored twice";
    for (tqappfile* l : placeholders)
        APPcloseLibrary(l, false);
    EXPECT_TRUE(chain().empty());
}

TEST_F(OpenLibs, OpeningAnOpenFileAgain)
{
    std::string file = libraryIn("re", "again.lbs");
    tqappfile* first = nullptr;
    ASSERT_EQ(open(file, first), 0);
    tqappfile* second = nullptr;
    ASSERT_EQ(open(file, second), 0) << "not interactive: closed and opened afresh";
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(chain(), std::vector<std::string>{"again"});

    // The close refused: no library, and the old one stays.
    refuseClose = true;
    libfile* before = APPlibFirst(true);
    tqappfile* third = nullptr;
    LIBservices s = LIBserviceTable();
    s.severalTasks = [] { return true; };
    LIBsetServices(s);
    EXPECT_EQ(open(file, third), 0);
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(APPlibFirst(true), before);
    refuseClose = false;

    // From the design environment: 1577; owned by a task: 1578.
    designTaskOn = true;
    LIBopenOptions interactive;
    interactive.interactive = true;
    EXPECT_EQ(open(file, third, interactive), LIBerrOpenInteractive);
    designTaskOn = false;
    int task = 0;
    second->owningTask = &task;
    EXPECT_EQ(open(file, third), LIBerrOwnedByTask);
    second->owningTask = nullptr;
}

TEST_F(OpenLibs, AGivenInternalNameMustBeFree)
{
    tqappfile* a = nullptr;
    tqappfile* b = nullptr;
    LIBopenOptions named;
    str255 name = text("Shared");
    named.internalName = &name;
    ASSERT_EQ(open(libraryIn("n1", "a.lbs"), a, named), 0);
    EXPECT_EQ(internal(a), "Shared");
    EXPECT_EQ(open(libraryIn("n2", "b.lbs"), b, named), LIBerrNameInUse);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(chain(), std::vector<std::string>{"Shared"});
}

TEST_F(OpenLibs, Passwords)
{
    std::string file = libraryIn("pw", "secret.lbs");
    {
        tqappfile l;
        ASSERT_EQ(openLibrary(l, "pw/secret.lbs"), 0);
        ASSERT_EQ(l.setPasswordName(0, text("BOSS")), 0);
        ASSERT_EQ(l.setPasswordName(3, text("CLERK")), 0);
        ASSERT_EQ(l.setPasswordLevel(3, 7), 0);
    }
    struct pwCase {
        const char* password;  // null: none given
        bool required;
        int error;
        int index;
        int level;
    };
    const pwCase cases[] = {
        {nullptr, false, 0, -1, -1},
        {"BOSS", false, 0, 0, 0},
        {"CLERK", true, 0, 3, 7},
        {"WRONG", true, LIBerrPassword, 0, 0},
        {nullptr, true, LIBerrPassword, 0, 0},
        {"WRONG", false, 0, -1, -1},
    };
    for (const pwCase& c : cases) {
        str255 pw = text(c.password ? c.password : "");
        LIBopenOptions o;
        o.password = c.password ? &pw : nullptr;
        o.passwordRequired = c.required;
        tqappfile* l = nullptr;
        EXPECT_EQ(open(file, l, o), c.error) << (c.password ? c.password : "(none)");
        if (c.error) {
            EXPECT_EQ(l, nullptr);
            continue;
        }
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->passwordIndex, c.index) << (c.password ? c.password : "(none)");
        EXPECT_EQ(l->accessLevel, c.level) << (c.password ? c.password : "(none)");
        APPcloseLibrary(l, false);
    }
    // Without passwords: index and level 0.
    tqappfile* plain = nullptr;
    ASSERT_EQ(open(libraryIn("pw", "plain.lbs"), plain), 0);
    EXPECT_EQ(plain->passwordIndex, 0);
    EXPECT_EQ(plain->accessLevel, 0);
    EXPECT_EQ(APPsetPassword(plain, 0x8000), 1) << "pending: the prompt is asked for";
    EXPECT_EQ(APPsetPassword(plain, 0), 0);
}

TEST_F(OpenLibs, SettingsLoadAndWriteBack)
{
    std::string file = libraryIn("set", "s.lbs");
    tqappfile* l = nullptr;
    ASSERT_EQ(open(file, l), 0);
    EXPECT_EQ(l->settings.value56, 96) << "slot 56 of 0 loads as 96";
    l->settings.working56 = 50;
    l->settings.flag17 = true;
    l->settings.value43 = 123456;
    ASSERT_TRUE(APPcloseLibrary(l, false));
    ASSERT_EQ(open(file, l), 0);
    EXPECT_EQ(l->settings.value56, 50);
    EXPECT_TRUE(l->settings.flag17);
    EXPECT_EQ(l->settings.value43, 123456);
    EXPECT_FALSE(l->settings.flag4) << "cleared at every open";
}

TEST_F(OpenLibs, ANewLibraryGetsItsStartupTask)
{
    tqappfile* l = nullptr;
    LIBopenOptions o;
    o.create = true;
    ASSERT_EQ(APPopenLibrary(l, osText(path("fresh.lbs")), FILEfolder(), o), 0);
    str255 task;
    RESloadString(19246, task);
    str255 setting;
    l->readSettingText(36, setting);
    EXPECT_EQ(textOf(setting), textOf(task));
    int32_t number = 0;
    int kind = 0;
    EXPECT_TRUE(l->findClassByName(task, number, kind, true, true));
    EXPECT_EQ(kind, LIBkindTask);
    fldvalbuf version;
    l->readLibraryColumn(LIBslotVersion, version);
    EXPECT_EQ(version.getLong(), LIBrecordVersion) << "the settings never overwrite the format version";
    fldvalbuf rights;
    l->readLibraryColumn(50, rights);
    EXPECT_EQ(rights.getLong() & (1 << 16), 0) << "no passwords: bit 16 clear";
    for (int slot : {17, 51, 58}) {
        fldvalbuf v;
        l->readLibraryColumn(slot, v);
        EXPECT_EQ(v.getLong(), 1) << slot;
    }
}

// The quit's question: a library that a task owns is asked as its task would ask, so only the
// close checks of instances refuse; closing all asks the same question first.
TEST_F(OpenLibs, EveryLibraryAgreesToCloseUnlessAnInstanceRefuses)
{
    int owner = 0, running = 0;
    LIBservices s = LIBserviceTable();
    s.severalTasks = [] { return true; };
    s.currentTask = [&running] { return static_cast<void*>(&running); };
    LIBsetServices(s);
    tqappfile* a = nullptr;
    tqappfile* b = nullptr;
    ASSERT_EQ(open(libraryIn("agree", "a.lbs"), a), 0);
    ASSERT_EQ(open(libraryIn("agree", "b.lbs"), b), 0);
    a->owningTask = &owner;
    EXPECT_FALSE(libfile::canClose(a, &running, false)) << "another task may not close it";
    EXPECT_TRUE(APPlibrariesAgreeToClose()) << "but the program may";
    refuseClose = true;
    EXPECT_FALSE(APPlibrariesAgreeToClose());
    EXPECT_FALSE(APPcloseAllLibraries(true, false));
    EXPECT_EQ(chain().size(), 2u) << "nothing closed when one refused";
    refuseClose = false;
    EXPECT_TRUE(APPcloseAllLibraries(true, false));
    EXPECT_TRUE(chain().empty());
}

TEST_F(OpenLibs, FirstOpenAndLastCloseEvents)
{
    tqappfile* a = nullptr;
    tqappfile* b = nullptr;
    ASSERT_EQ(open(libraryIn("ev", "a.lbs"), a), 0);
    EXPECT_EQ(events, std::vector<int>{32});
    ASSERT_EQ(open(libraryIn("ev", "b.lbs"), b), 0);
    EXPECT_EQ(events, std::vector<int>{32}) << "only the first library posts 32";
    ASSERT_TRUE(APPcloseLibrary(a, true));
    EXPECT_EQ(dataFilesClosed, 0);
    ASSERT_TRUE(APPcloseLibrary(b, true));
    EXPECT_EQ(events, (std::vector<int>{32, 33}));
    EXPECT_EQ(dataFilesClosed, 1) << "the last library closes every data file";
    EXPECT_TRUE(LIBlistChanged(true));
}

// Closing a library takes its entries out of the recently edited classes; the last one to close
// also tells the component libraries, before the data files close.
TEST_F(OpenLibs, ClosingTellsTheRecentClassesAndTheLastCloseTheComponents)
{
    std::vector<std::string> told;
    LIBservices s = LIBserviceTable();
    s.classMenuUpdate = [&](int operation, libfile* library, int32_t number) {
        told.push_back("classes " + std::to_string(operation) + " " + internal(static_cast<tqappfile*>(library)) +
                       " " + std::to_string(number));
    };
    s.componentsShutdown = [&](libfile& library) { told.push_back("components " + textOf(library.internalName)); };
    s.closeAllDataFiles = [&] { told.push_back("data files"); };
    LIBsetServices(s);
    tqappfile* a = nullptr;
    tqappfile* b = nullptr;
    ASSERT_EQ(open(libraryIn("cl", "a.lbs"), a), 0);
    ASSERT_EQ(open(libraryIn("cl", "b.lbs"), b), 0);
    ASSERT_TRUE(APPcloseLibrary(a, true));
    ASSERT_TRUE(APPcloseLibrary(b, true));
    EXPECT_EQ(told, (std::vector<std::string>{"classes 5 a 0", "classes 5 b 0", "components b", "data files"}));
}

// An open that is to be remembered puts the library's path, with its file name, at the top of the
// recently opened libraries of the configuration file; a plain open does not.
TEST_F(OpenLibs, ARememberedOpenGoesToTheTopOfTheRecentLibraries)
{
    FILEsetProgramFolder(dir);
    ASSERT_EQ(CFGload(), 0);
    auto recent = [](int i) { return recentEntry(4, 1050, 1010, i); };
    LIBopenOptions remember;
    remember.rememberRecent = true;
    tqappfile* a = nullptr;
    tqappfile* b = nullptr;
    tqappfile* c = nullptr;
    std::string first = libraryIn("re", "first.lbs"), second = libraryIn("re", "second.lbs");
    ASSERT_EQ(open(first, a, remember), 0);
    ASSERT_EQ(open(second, b, remember), 0);
    ASSERT_EQ(open(libraryIn("re", "plain.lbs"), c), 0);
    EXPECT_EQ(recent(0), second + "=second.lbs");
    EXPECT_EQ(recent(1), first + "=first.lbs");
    EXPECT_EQ(recent(2), "=") << "the list's other places are empty";
    APPcloseAllLibraries(true, true);
    CFGclose();
    FILEsetProgramFolder("");
}

TEST_F(OpenLibs, ClosingAllLeavesSystemLibrariesUnlessAll)
{
    tqappfile* system = nullptr;
    tqappfile* user = nullptr;
    LIBopenOptions sys;
    sys.systemLibrary = true;
    ASSERT_EQ(open(libraryIn("all", "sys.lbs"), system, sys), 0);
    ASSERT_EQ(open(libraryIn("all", "user.lbs"), user), 0);
    EXPECT_TRUE(APPcloseAllLibraries(false, false));
    EXPECT_EQ(chain(), std::vector<std::string>{"sys"});
    EXPECT_TRUE(APPcloseAllLibraries(true, false));
    EXPECT_TRUE(chain().empty());
}

TEST_F(OpenLibs, APrivateLibraryIsRefusedInteractively)
{
    std::string file = libraryIn("priv", "p.lbs");
    {
        tqappfile l;
        ASSERT_EQ(openLibrary(l, "priv/p.lbs"), 0);
        ASSERT_EQ(l.makePrivateToTask(), 0);
    }
    designTaskOn = true;
    tqappfile* l = nullptr;
    LIBopenOptions interactive;
    interactive.interactive = true;
    EXPECT_EQ(open(file, l, interactive), LIBerrPrivate);
    EXPECT_TRUE(chain().empty());
    designTaskOn = false;
    int task = 0;
    LIBservices s = LIBserviceTable();
    s.currentTask = [&task]() -> void* { return &task; };
    LIBsetServices(s);
    ASSERT_EQ(open(file, l), 0);
    EXPECT_EQ(l->owningTask, &task);
    EXPECT_TRUE(l->privateLibrary);
}

TEST_F(OpenLibs, TheOpenCommandTextIsSplitFromItsEnd)
{
    struct splitCase {
        const char* text;
        bool create;
        const char* file;
        const char* internal;
        const char* password;
    };
    const splitCase cases[] = {
        {"f,int,pw", false, "f", "int", "PW"},
        {"f/int/pw", false, "f", "int", "PW"},
        {" f , int ", false, "f", "int", ""},
        {"f", false, "f", "", ""},
        {"a,b,c,d", false, "a,b", "c", "D"},
        {"f,int,pw", true, "f,int", "pw", ""},
        {"", false, "", "", ""},
    };
    for (const splitCase& c : cases) {
        str255 file, internalName, password;
        LIBsplitOpenText(text(c.text), c.create, file, internalName, password);
        EXPECT_EQ(textOf(file), c.file) << c.text;
        EXPECT_EQ(textOf(internalName), c.internal) << c.text;
        EXPECT_EQ(textOf(password), c.password) << c.text;
    }
}

TEST_F(OpenLibs, OpenCreateAndCloseCommands)
{
    bool flag = true;
    EXPECT_EQ(LIBcommandOpen(text("  "), 0, false, flag), LIBerrNoText);
    EXPECT_FALSE(flag);

    LIBservices s = LIBserviceTable();
    bool mainContext = false;
    s.onMainContext = [&mainContext] { return mainContext; };
    LIBsetServices(s);
    EXPECT_EQ(LIBcommandOpen(text("x.lbs"), 0, false, flag), LIBerrNotMainContext);
    EXPECT_EQ(LIBcommandClose(text(""), flag), LIBerrNotMainContext);
    mainContext = true;

    // Create, then open a second library keeping the first (option 1), then without it.
    std::string one = "cmd1.lbs";
    std::string two = "cmd2.lbs";
    ASSERT_EQ(LIBcommandOpen(text(one + ",First"), 0, true, flag), 0);
    EXPECT_TRUE(flag);
    makeLibrary("cmd2.lbs");
    ASSERT_EQ(LIBcommandOpen(text(two + ",Second"), LIBcmdKeepOthers, false, flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(chain(), (std::vector<std::string>{"First", "Second"}));
    ASSERT_EQ(LIBcommandOpen(text(one + ",First"), 0, false, flag), 0);
    EXPECT_EQ(chain(), std::vector<std::string>{"First"}) << "the others were closed";

    // A missing file: the command succeeds, its flag is false and the error stays with the thread.
    EXPECT_EQ(LIBcommandOpen(text("missing.lbs"), LIBcmdKeepOthers, false, flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_NE(LIBlastCommandError(), 0);
    // 25202 is the command's own error.
    ASSERT_EQ(LIBcommandOpen(text(two + ",First"), LIBcmdKeepOthers, false, flag), LIBerrNameInUse);

    // Close by name, then all.
    EXPECT_EQ(LIBcommandClose(text("First"), flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(chain().empty());
    EXPECT_EQ(LIBcommandClose(text("First"), flag), 0);
    EXPECT_TRUE(flag) << "nothing to close";
}

TEST_F(OpenLibs, OptionFourConvertsWithoutQuestions)
{
    makeLibrary("older.lbs");
    {
        tqappfile l;
        ASSERT_EQ(openLibrary(l, "older.lbs"), 0);
        fldvalbuf v;
        l.readLibraryColumn(LIBslotBlock, v);
        unsigned char* data = nullptr;
        int32_t n = 0;
        v.getRaw(data, n);
        ASSERT_EQ(n, LIBblockSize);
        LIBblock b;
        std::memcpy(b.bytes, data, LIBblockSize);
        LIBscramble(b.bytes, LIBblockSize);
        b.setVersion(2000);
        LIBscramble(b.bytes, LIBblockSize);
        fldvalbuf w;
        w.setData(fftBinary, b.bytes, LIBblockSize, 0);
        ASSERT_EQ(l.writeLibraryColumn(LIBslotBlock, w, true), 0);
    }
    bool flag = false;
    EXPECT_EQ(LIBcommandOpen(text("older.lbs"), 0, false, flag), 0);
    EXPECT_FALSE(flag) << "asked, and No";
    EXPECT_EQ(questions.size(), 1u);
    questions.clear();
    EXPECT_EQ(LIBcommandOpen(text("older.lbs"), LIBcmdNoQuestions, false, flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(libfile::noQuestions()) << "only for the command";
}

TEST_F(OpenLibs, OptionThreeOpensWithoutTheStartupTask)
{
    int opened = 0;
    LIBservices s = LIBserviceTable();
    s.openStartupTask = [&opened](libfile&, const strxxx&, int, const unsigned char*, int32_t) {
        opened++;
        return 0;
    };
    LIBsetServices(s);
    bool flag = false;
    ASSERT_EQ(LIBcommandOpen(text("task.lbs"), 0, true, flag), 0);
    ASSERT_TRUE(flag);
    EXPECT_EQ(opened, 1) << "a new library starts its start-up task";
    ASSERT_EQ(LIBcommandOpen(text("task.lbs"), LIBcmdNoStartup, false, flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(opened, 1) << "option 3: not again";
    ASSERT_EQ(LIBcommandOpen(text("task.lbs"), 0, false, flag), 0);
    EXPECT_EQ(opened, 2);
}

// The command dispatcher asks whether any library is open: commands that need one are refused,
// and shown disabled, while none is.
TEST_F(OpenLibs, AnyLibraryOpenFollowsTheChain)
{
    EXPECT_FALSE(LIBanyLibraryOpen());
    tqappfile* a = nullptr;
    tqappfile* b = nullptr;
    ASSERT_EQ(open(libraryIn("any", "a.lbs"), a), 0);
    ASSERT_EQ(open(libraryIn("any", "b.lbs"), b), 0);
    EXPECT_TRUE(LIBanyLibraryOpen());
    APPcloseLibrary(b, false);
    EXPECT_TRUE(LIBanyLibraryOpen());
    APPcloseLibrary(a, false);
    EXPECT_FALSE(LIBanyLibraryOpen());
}
