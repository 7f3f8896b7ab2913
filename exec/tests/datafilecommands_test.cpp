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
#include "core/strings.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "exec/assigncommands.h"
#include "exec/compiler.h"
#include "exec/datacommands.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "exec/tests/support.h"
#include "library/datafiles.h"
#include "library/libfile.h"

namespace fs = std::filesystem;

namespace {

L openLine(uint16_t command, const std::string& path, uint32_t options = 0)
{
    return {.command = command, .calc = "\"" + path + "\"", .options = options};
}
L mark(int32_t n) { return {.command = 40, .number = n}; }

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
            if (remoteAnswer >= 0)
                s.data.remoteFile = [this](const strxxx& name, bool create) {
                    remoteAsked.push_back(textOf(name) + (create ? " create" : ""));
                    return remoteAnswer;
                };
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
    // Runs the lines again with the remote client's answer (-1: no client).
    void useRemote(int answer)
    {
        remoteAnswer = answer;
        changeServices(services);
        if (answer < 0)
            services.data.remoteFile = nullptr;
        EXECsetServices(services);
    }

    std::string dir, program;
    fs::path oldFolder;
    int printStates = 0;
    int remoteAnswer = -1;
    std::vector<std::string> remoteAsked;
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

TEST_F(DataFiles, RemoteDataFilesAskTheirClientFirst)
{
    const std::string name = "xkb://server:5912:/data/Remote.df1";
    // Without a client no remote file is there.
    main->record.flag = 1;
    EXPECT_EQ(run({openLine(165, name), mark(1)}), 0);
    EXPECT_EQ(main->record.flag, 0);
    EXPECT_EQ(main->record.errorCode, FILEerrNotFound);
    EXPECT_EQ(recorded, std::vector<int32_t>{1});
    // The client's answer is the error; a file it has lets the open go on (and this process
    // reaches no server).
    useRemote(FILEerrDenied);
    EXPECT_EQ(run({openLine(422, name)}), 0);
    EXPECT_EQ(main->record.errorCode, FILEerrDenied);
    useRemote(0);
    EXPECT_EQ(run({openLine(165, name)}), 0);
    EXPECT_EQ(main->record.flag, 0);
    EXPECT_EQ(main->record.errorCode, FILEerrNotConnected);
    EXPECT_EQ(remoteAsked, (std::vector<std::string>{name + " create", name}));
    // A remote name never takes the program's folder, and nothing local is made.
    EXPECT_TRUE(fs::is_empty(program));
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
    methodcall* call = methodcall::forClass(&lib, number, 0, 0);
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
    call = methodcall::forClass(&lib, number, 0, 0);
    call->setLines(std::move(block));
    main->insertAfter(call, nullptr);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_TRUE(fs::exists(dir + "/counter.df1"));
    EXPECT_EQ(printStates, 1);
}

}  // namespace
