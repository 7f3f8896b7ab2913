// Opening and creating data files from methods: where a path leads (as it stands, the program's
// folder, a remote data file), which failures the method sees as its current error and which end
// it, the main context, the print state call; and the text form of the lines compiling.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "app/startup.h"
#include "core/command.h"
#include "core/errnums.h"
#include "core/file.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "exec/assigncommands.h"
#include "exec/compiler.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/filelist.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "exec/tests/support.h"
#include "library/datafiles.h"
#include "library/libfile.h"
#include "library/openlibs.h"

namespace fs = std::filesystem;

namespace {

L openLine(uint16_t command, const std::string& path, uint32_t options = 0)
{
    return {.command = command, .calc = "\"" + path + "\"", .options = options};
}
L mark(int32_t n) { return {.command = 40, .number = n}; }
L cmd(uint16_t c) { return {.command = c}; }

// The open data files' full names, in no particular order.
std::vector<std::string> openFiles()
{
    std::vector<std::string> names;
    for (DMfileRef* f = nullptr; APPnextDataFile(f);) {
        str255 name;
        DMfileText(f, name, true);
        name.convertCharset(STRtagOs);
        names.push_back(textOf(name));
    }
    return names;
}

class DataFiles : public ExecTest {
protected:
    void SetUp() override
    {
        changeServices = [this](EXECservices& s) {
            s.data.printState = [this] { ++printStates; };
        };
        ExecTest::SetUp();
        DATAcontribute();
        recordWith40();
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string templ = std::string(base ? base : "/tmp") + "/exec-datafiles-XXXXXX";
        dir = ::mkdtemp(templ.data());
        program = dir + "/program";
        fs::create_directories(program);
        FILEsetProgramFolder(program);
        oldFolder = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override
    {
        APPcloseDataFile(nullptr, false);
        APPsetDataFilesRestricted(false);
        DATAforgetRecord(&main->record);
        fs::current_path(oldFolder);
        FILEsetProgramFolder("");
        ExecTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int run(const std::vector<L>& lines)
    {
        queue(lines);
        return dispatch();
    }

    std::string dir, program;
    fs::path oldFolder;
    int printStates = 0;
};

TEST_F(DataFiles, WherePathsLead)
{
    struct Case {
        const char* what;
        L line;
        std::string made;  // where the file is, relative to the test folder
    } cases[] = {
        {"a name alone is in the program's folder", openLine(422, "Alone.df1"), "program/Alone.df1"},
        {"a relative folder is used as it stands", openLine(422, "./Here.df1"), "Here.df1"},
        {"a full path", openLine(422, dir + "/sub/../Full.df1"), "Full.df1"},
        {"a backslash names a folder too", openLine(422, ".\\Back.df1"), "Back.df1"},
    };
    fs::create_directories(dir + "/sub");
    for (const Case& c : cases) {
        main->record.flag = 0;
        EXPECT_EQ(run({c.line}), 0) << c.what;
        EXPECT_EQ(main->record.flag, 1) << c.what;
        EXPECT_TRUE(fs::exists(dir + "/" + c.made)) << c.what;
        EXPECT_EQ(main->record.errorCode, 0) << c.what;
    }
    EXPECT_EQ(openFiles().size(), 4u);
    // The files made open again by the same paths, and stay open once each.
    APPcloseDataFile(nullptr, false);
    for (const Case& c : cases) {
        L again = c.line;
        again.command = 165;
        EXPECT_EQ(run({again, again}), 0) << c.what;
        EXPECT_EQ(main->record.flag, 1) << c.what << " " << main->record.errorCode << " "
                                        << textOf(main->record.errorText);
    }
    EXPECT_EQ(openFiles().size(), 4u);
}

TEST_F(DataFiles, FailuresBecomeTheCurrentErrorAndTheMethodGoesOn)
{
    ASSERT_EQ(run({openLine(422, "./Kept.df1")}), 0);
    APPcloseDataFile(nullptr, false);
    struct Case {
        const char* what;
        L line;
        bool restricted;
    } cases[] = {
        {"no such file", openLine(165, "./Missing.df1"), false},
        {"no such folder", openLine(422, "./nowhere/New.df1"), false},
        {"an empty path", openLine(165, "  "), false},
        {"a file that is not a data file", openLine(165, "./plain.txt"), false},
        {"creating over a file that is there", openLine(422, "./Kept.df1"), false},
        {"data files restricted to the design tasks", openLine(165, "./Kept.df1"), true},
    };
    {
        FILE* f = std::fopen((dir + "/plain.txt").c_str(), "w");
        std::fputs("not a data file, not at all, and long enough to read a header from it", f);
        std::fclose(f);
    }
    auto keptSize = fs::file_size(dir + "/Kept.df1");
    for (const Case& c : cases) {
        APPsetDataFilesRestricted(c.restricted);
        main->record.flag = 1;
        main->record.errorCode = 0;
        recorded.clear();
        EXPECT_EQ(run({c.line, mark(7)}), 0) << c.what;
        EXPECT_EQ(main->record.flag, 0) << c.what;
        EXPECT_NE(main->record.errorCode, 0) << c.what;
        EXPECT_FALSE(main->record.errorText.isEmpty()) << c.what;
        EXPECT_EQ(recorded, std::vector<int32_t>{7}) << c.what;
        EXPECT_TRUE(openFiles().empty()) << c.what;
    }
    // Nothing was made where the opens failed, and the file that was there is whole.
    EXPECT_FALSE(fs::exists(dir + "/Missing.df1"));
    EXPECT_FALSE(fs::exists(dir + "/nowhere"));
    EXPECT_EQ(fs::file_size(dir + "/Kept.df1"), keptSize);
    APPsetDataFilesRestricted(false);
    EXPECT_EQ(run({openLine(165, "./Kept.df1")}), 0);
    EXPECT_EQ(main->record.flag, 1);
}

TEST_F(DataFiles, RemoteDataFilesOpenThroughTheirClient)
{
    const std::string name = "xkb://server:5912:/data/Remote.df1";
    // Without a client no remote file can be reached (the real one is taken away for this test).
    SVCservices withClient = SVCserviceTable();
    SVCservices withoutClient = withClient;
    withoutClient.files.remote = {};
    SVCsetServices(withoutClient);
    struct restore {
        SVCservices& s;
        ~restore() { SVCsetServices(s); }
    } restoreClient{withClient};
    main->record.flag = 1;
    EXPECT_EQ(run({openLine(165, name), mark(1)}), 0);
    EXPECT_EQ(main->record.flag, 0);
    EXPECT_EQ(main->record.errorCode, FILEerrNotConnected);
    EXPECT_EQ(recorded, std::vector<int32_t>{1});
    // With the client, a remote name opens as it stands: this process reaches no server, and the
    // data file layer makes no remote files.
    struct Case {
        uint16_t command;
        int32_t error;
    } cases[] = {{165, FILEerrNotConnected}, {422, 1275}};
    for (const Case& c : cases) {
        main->record.flag = 1;
        main->record.errorCode = 0;
        EXPECT_EQ(run({openLine(c.command, name)}), 0) << c.command;
        EXPECT_EQ(main->record.flag, 0) << c.command;
        EXPECT_EQ(main->record.errorCode, c.error) << c.command;
    }
    // A remote name never takes the program's folder, and nothing local is made.
    EXPECT_TRUE(fs::is_empty(program));
    EXPECT_TRUE(openFiles().empty());
}

TEST_F(DataFiles, MainContextAndPrintState)
{
    EXPECT_EQ(run({openLine(422, "./One.df1"), openLine(165, "./One.df1", 1)}), 0);
    EXPECT_EQ(printStates, 1);  // option 1 leaves the print state alone
    qworkercontext worker;
    for (uint16_t command : {165, 422}) {
        methodcall* c = callOf({openLine(command, "./One.df1")});
        EXPECT_EQ(c->run(worker, nullptr), ASSIGNerrMainOnly) << command;
        delete c;
    }
    EXPECT_EQ(printStates, 1);
}

TEST_F(DataFiles, AnOpenedFileIsTheCurrentDataFile)
{
    EXPECT_EQ(run({openLine(422, "./First.df1"), openLine(422, "./Second.df1")}), 0);
    ASSERT_NE(main->record.currentDataFile, nullptr);
    str255 name;
    DMfileText(static_cast<DMfileRef*>(main->record.currentDataFile), name, true);
    name.convertCharset(STRtagOs);
    EXPECT_NE(textOf(name).find("Second.df1"), std::string::npos) << textOf(name);
}

// The text form compiles to the lines the handlers read, and runs.
class DataFileText : public DataFiles {
protected:
    void SetUp() override
    {
        DataFiles::SetUp();
        APPregisterLayers();
        INSTFMT2freeTables();
        EXECsetServices(services);
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        ASSERT_EQ(lib.open(str255((dir + "/T.LBS").c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        ASSERT_EQ(lib.createClass(str255("Code", STRtagInternal), 7, number), 0);
    }
    void TearDown() override
    {
        lib.close();
        DataFiles::TearDown();
    }
    tqappfile lib;
    int32_t number = 0;
};

TEST_F(DataFileText, LinesCompileAndRun)
{
    const char* text = "Create data file ./counter.df1\rOpen data file (Option 1) ./counter.df1";
    handle block;
    ASSERT_EQ(INSTFMT2textToLines(str255(text, STRtagInternal), CLASSREF{&lib, number}, block), 0);
    seqnrecbuf lines;
    lines.block.copyFrom(block);
    lines.indexLines();
    ASSERT_EQ(lines.lineCount(), 2);
    methodcall* call = methodcall::initForClass(&lib, number, 0, 0);
    struct Want {
        uint16_t command;
        bool option1;
    } want[] = {{422, false}, {165, true}};
    for (int n = 1; n <= 2; ++n) {
        seqnrec2 line;
        ASSERT_TRUE(lines.getEditLine(n, line));
        EXPECT_EQ(line.command(), want[n - 1].command);
        EXPECT_EQ(line.hasOption(1), want[n - 1].option1);
        str255 path;
        EXPECT_EQ(line.getParamText(call->contextRecord, path), 0);
        EXPECT_EQ(textOf(path), "./counter.df1");
    }
    delete call;
    call = methodcall::initForClass(&lib, number, 0, 0);
    call->setLines(std::move(block));
    main->insertAfter(call, nullptr);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_TRUE(fs::exists(dir + "/counter.df1"));
    EXPECT_EQ(printStates, 1);
}

TEST_F(DataFiles, PromptingForADataFile)
{
    // The dialog's choice opens (or, with option 2, makes) the file; a cancel clears the flag.
    std::vector<std::string> asked;
    std::string choice;
    services.data.chooseDataFile = [&](const strxxx& start, bool save, strxxx& out) {
        asked.push_back(textOf(start) + (save ? " save" : ""));
        out.set(choice.c_str(), STRtagInternal);
        return !choice.empty();
    };
    EXECsetServices(services);
    struct Case {
        L line;
        std::string choice;
        uint8_t flag;
        std::string asked;
    } cases[] = {
        {openLine(166, "start.df1", 2), dir + "/Made.df1", 1, "start.df1 save"},
        {openLine(166, ""), dir + "/Made.df1", 1, ""},
        {openLine(166, "x"), "", 0, "x"},                             // cancelled
        {openLine(166, "", 2), dir + "/nowhere/No.df1", 0, " save"},  // cannot be made
    };
    for (const Case& c : cases) {
        choice = c.choice;
        asked.clear();
        main->record.flag = 1 - c.flag;
        EXPECT_EQ(run({c.line}), 0) << c.asked;
        EXPECT_EQ(main->record.flag, c.flag) << c.asked;
        EXPECT_EQ(asked, std::vector<std::string>{c.asked});
    }
    EXPECT_TRUE(fs::exists(dir + "/Made.df1"));
    // A remote path asks no dialog (its host is not known here: not found); without a dialog
    // nothing is chosen.
    asked.clear();
    EXPECT_EQ(run({openLine(166, "xkb://server:1:/r.df1")}), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(main->record.errorCode, FILEerrNotFound);
    services.data.chooseDataFile = nullptr;
    EXECsetServices(services);
    main->record.flag = 1;
    EXPECT_EQ(run({openLine(166, "")}), 0);
    EXPECT_EQ(main->record.flag, 0);
    qworkercontext worker;
    methodcall* c = callOf({openLine(166, "")});
    EXPECT_EQ(c->run(worker, nullptr), ASSIGNerrMainOnly);
    delete c;
}

TEST_F(DataFiles, LockWaitRetriesOnWorkersUntilTheHeadIsCancelled)
{
    qworkercontext worker;
    worker.pushHead(new qcmdevent(1));
    struct Case {
        qcontext* context;
        uint8_t waitByte;
        std::vector<int> answers;  // the operation's answers, try by try
        int result;
        std::vector<bool> waits;  // the wait argument of each try
        bool cancelAtLast;
    };
    const Case cases[] = {
        {main, 1, {1028}, 1028, {true}, false},                               // the main context waits itself
        {main, 0, {1028}, 1028, {false}, false},                              // no wait byte: once
        {&worker, 0, {1028}, 1028, {false}, false},                           // no wait byte on a worker: once
        {&worker, 1, {1028, 1028, 0}, 0, {false, false, false}, false},       // retried until free
        {&worker, 1, {1028, 1028, 1028}, 1028, {false, false, false}, true},  // until cancelled
        {&worker, 1, {21}, 21, {false}, false},                               // other errors at once
    };
    for (const Case& c : cases) {
        DATAstateOf(*c.context).waitForLocks = c.waitByte;
        worker.head()->cancelled = 0;
        std::vector<bool> waits;
        int r = DATAlockWait(*c.context, [&](bool wait) {
            waits.push_back(wait);
            int answer = c.answers[std::min(waits.size(), c.answers.size()) - 1];
            if (c.cancelAtLast && waits.size() == c.answers.size())
                worker.head()->cancelled = 1;
            return answer;
        });
        EXPECT_EQ(r, c.result) << c.answers.size();
        EXPECT_EQ(waits, c.waits) << c.answers.size();
    }
    DATAforgetRecord(&worker.record);
    worker.clear();
}

// Two open libraries, A and B (B opened last), each with its default data file.
class Libraries : public DataFiles {
protected:
    void SetUp() override
    {
        DataFiles::SetUp();
        APPregisterLayers();
        EXECsetServices(services);
        for (const char* name : {"A", "B"}) {
            LIBopenOptions create;
            create.create = true;
            tqappfile* lib = nullptr;
            std::string file = dir + "/" + name + ".LBS";
            ASSERT_EQ(APPopenLibrary(lib, str255(file.c_str(), STRtagOs), FILEfolder(), create), 0);
            libs.push_back(lib);
        }
    }
    void TearDown() override
    {
        APPcloseAllLibraries(true, true);
        main->record.currentLibrary = nullptr;
        DataFiles::TearDown();
    }
    std::vector<tqappfile*> libs;
};

TEST_F(Libraries, TheThreadsLibraryAndItsRestoration)
{
    EXPECT_EQ(run({openLine(424, "a")}), 0);  // any case
    EXPECT_EQ(main->record.currentLibrary, libs[0]);
    EXPECT_EQ(DATAthreadLibrary(*main), libs[0]);
    for (const char* name : {"NOSUCH", ""})
        EXPECT_EQ(run({openLine(424, name)}), DATAerrLibraryNotOpen) << name;
    EXPECT_EQ(main->record.currentLibrary, libs[0]);
    // Inside a reversible block the choice lasts until the method ends.
    recorded.clear();
    EXPECT_EQ(run({cmd(10), openLine(424, "B"), cmd(11)}), 0);
    EXPECT_EQ(main->record.currentLibrary, libs[0]);
    // Any context may choose its own; the application's current library is the main context's.
    qworkercontext worker;
    methodcall* c = callOf({openLine(424, "B")});
    EXPECT_EQ(c->run(worker, nullptr), EXECended);
    delete c;
    EXPECT_EQ(worker.record.currentLibrary, libs[1]);
    c = callOf({openLine(423, "B")});
    EXPECT_EQ(c->run(worker, nullptr), ASSIGNerrMainOnly);
    delete c;
    // The application's current library is the one opened last until a method chooses one.
    EXPECT_EQ(APPgetCurrentLibrary(), libs[1]);
    EXPECT_EQ(run({openLine(423, "A")}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(APPgetCurrentLibrary(), libs[0]);
    main->record.currentLibrary = nullptr;
    EXPECT_EQ(DATAthreadLibrary(*main), libs[0]) << "a thread without a library of its own takes it";
    EXPECT_EQ(run({openLine(423, "NOSUCH")}), DATAerrLibraryNotOpen);
    EXPECT_EQ(APPgetCurrentLibrary(), libs[0]);
    // A library that closes is no longer the thread's, nor the application's.
    APPcloseLibrary(libs[0], false);
    EXPECT_NE(DATAthreadLibrary(*main), libs[0]);
    EXPECT_EQ(APPgetCurrentLibrary(), libs[1]);
}

TEST_F(Libraries, TheLibrarysDataFileBecomesTheThreadsCurrentOne)
{
    // A's data file, opened first, is remembered by both libraries; another file opens after it.
    ASSERT_EQ(APPopenDefaultDataFile(libs[0]), 0);
    void* a = main->record.currentDataFile;
    ASSERT_EQ(run({openLine(422, "./Other.df1")}), 0);
    void* other = main->record.currentDataFile;
    ASSERT_TRUE(a && other && a != other);
    L use{.command = 243};
    L none{.command = 243, .options = 1};
    EXPECT_EQ(run({openLine(424, "A"), use}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(main->record.currentDataFile, a);
    EXPECT_EQ(run({none}), 0);
    EXPECT_EQ(main->record.currentDataFile, nullptr);
    // Put back at the end of a reversible block, with the thread's library.
    THRVsetCurrentDataFile(&main->record, other, false);
    EXPECT_EQ(run({cmd(10), openLine(424, "B"), use, cmd(11)}), 0);
    EXPECT_EQ(main->record.currentDataFile, other);
    EXPECT_EQ(main->record.currentLibrary, libs[0]);
    // The library's file no longer open: the flag is cleared and nothing changes.
    APPcloseDataFile(static_cast<DMfileRef*>(a), false);
    EXPECT_EQ(run({use}), 0);
    EXPECT_EQ(main->record.flag, 0);
    EXPECT_EQ(main->record.currentDataFile, other);
    // While the preference is off only the flag is set.
    DATAsetDirectCommands(false);
    EXPECT_EQ(run({none}), 0);
    DATAsetDirectCommands(true);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(main->record.currentDataFile, other);
}

TEST_F(Libraries, TheFileListChoosesTheMainFile)
{
    int32_t n = 0, orders = 0;
    ASSERT_EQ(libs[0]->createClass(str255("PEOPLE", STRtagInternal), 1, n), 0);
    ASSERT_EQ(libs[1]->createClass(str255("ORDERS", STRtagInternal), 1, orders), 0);
    ASSERT_EQ(libs[1]->createClass(str255("Code", STRtagInternal), 7, n), 0);
    std::vector<size_t> shown;
    services.fields.showFileList = [&](FILELISTwindow& w) { shown.push_back(w.lines().size()); };
    EXECsetServices(services);
    ASSERT_EQ(FILELISTcommand(), 0);
    FILELISTwindow* w = FILELISTcurrent();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> lines;
    for (const FILELISTline& l : w->lines())
        lines.push_back(textOf(l.library) + "." + textOf(l.name));
    EXPECT_EQ(lines, (std::vector<std::string>{"A.PEOPLE", "B.ORDERS"}));
    EXPECT_EQ(w->confirm(2), 0);
    EXPECT_EQ(main->record.flag, 1);
    // The main file is the file class in its library's context.
    const FVALREF& chosen = DATAstateOf(*main).mainFile;
    EXPECT_EQ(chosen.getKind(), orders);
    EXPECT_EQ(chosen.getNumber(), 0);
    EXPECT_EQ(chosen.context.owner, libs[1]);
    for (int line : {0, 3, -1}) {
        EXPECT_EQ(w->confirm(line), FILELISTerrNoLine) << line;
        EXPECT_EQ(main->record.flag, 0) << line;
    }
    // A line whose library closed names nothing; the next command lists what is open.
    APPcloseLibrary(libs[0], false);
    EXPECT_EQ(w->confirm(1), FILELISTerrNoLine);
    ASSERT_EQ(FILELISTcommand(), 0);
    EXPECT_EQ(FILELISTcurrent()->lines().size(), 1u);
    EXPECT_EQ(shown, (std::vector<size_t>{2, 1}));
    FILELISTclose();
    EXPECT_EQ(FILELISTcurrent(), nullptr);
}

// A library's default data file that did not open: the user is asked for another, which opens;
// nothing chosen (or nobody to ask) is a cancel, and a choice that does not open is its error.
TEST_F(DataFiles, AnotherDataFileChosenInPlaceOfTheDefault)
{
    DMcreateDataFile(str255((dir + "/Chosen.df1").c_str(), STRtagOs), FILEfolder(), true, false, nullptr);
    std::vector<std::string> asked;
    std::string choice;
    services.data.chooseDataFile = [&](const strxxx& start, bool save, strxxx& out) {
        asked.push_back(textOf(start) + (save ? " save" : ""));
        out.set(choice.c_str(), STRtagInternal);
        return !choice.empty();
    };
    EXECsetServices(services);
    struct Case {
        const char* what;
        std::string choice;
        bool opened;
        bool cancelled;
    } cases[] = {
        {"an existing file", dir + "/Chosen.df1", true, false},
        {"nothing chosen", "", false, true},
        {"a file in no folder there is", dir + "/nowhere/No.df1", false, false},
    };
    for (const Case& c : cases) {
        APPcloseDataFile(nullptr, false);
        choice = c.choice;
        asked.clear();
        int r = EXECpromptDefaultDataFile(str255("APP.QD1", STRtagInternal));
        EXPECT_EQ(r == 0, c.opened) << c.what << ": " << r;
        EXPECT_EQ(r == DATAerrPromptCancelled, c.cancelled) << c.what;
        EXPECT_EQ(asked, std::vector<std::string>{"APP.QD1"}) << c.what << ": the open dialog, at the name";
        DMfileRef* open = nullptr;
        EXPECT_EQ(APPnextDataFile(open), c.opened) << c.what;
    }
    services.data.chooseDataFile = nullptr;
    EXECsetServices(services);
    EXPECT_EQ(EXECpromptDefaultDataFile(str255("APP.QD1", STRtagInternal)), DATAerrPromptCancelled);
}

}  // namespace
