// The file dialogs of each purpose, answered by a script: the texts each asks with, the paste
// from a file by filter (and the PNG picture it decodes), asking again after a failed operation,
// and a library saved under a new name that never loses the file it replaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/command.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/locale.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/clipboard.h"
#include "os/surface.h"
#include "platform/filedialog.h"
#include "windows/winst.h"
#include "platform/gdipixmap.h"
#include "windows/filechoice.h"
#include "windows/services.h"
#include "windows/winnums.h"

namespace fs = std::filesystem;

namespace {

// Fixture that puts a script in place of the file dialog. Each request is copied to asked, then
// the front of answers supplies the chosen name and filter; an empty queue counts as a cancel. A
// routine that asks again after a failure therefore ends by itself: with one answer queued, the
// second asking is cancelled and asked holds two specs.
class FileChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOCloadChars();
        main = CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("zv-filechoice-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The function captures this, so TearDown takes it out again before the fixture object is
        // gone.
        DLGsetAnswerer([this](DLGfileDialogSpec& spec) {
            // Copied before the answer is written into spec, so the tests see what the caller
            // proposed, not what the script chose.
            asked.push_back(spec);
            if (answers.empty())
                return false;
            auto [name, filter] = answers.front();
            answers.erase(answers.begin());
            spec.fileName = name;
            // Filter 0 leaves the index the caller proposed.
            if (filter)
                spec.filterIndex = filter;
            return true;
        });
        CLIPdropPending();
        os::clipboardEmpty();
    }
    void TearDown() override
    {
        DLGsetAnswerer({});
        // With an error code remove_all reports a failure instead of throwing, so DMstop and
        // CTXdeleteMain still run when the folder can't be removed.
        std::error_code ec;
        fs::remove_all(folder, ec);
        DMstop();
        CTXdeleteMain();
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        std::string path = (folder / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is handed back; binary mode keeps them as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string clipboard(int type)
    {
        handle h;
        if (CLIPget(type, h) != 0)
            return "<none>";
        // Built from pointer and length, so the entry's data needs no zero byte at its end.
        return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
    }
    static std::string png(int32_t w, int32_t h, os::Pixel fill)
    {
        os::Surface s(w, h, 32, fill);
        std::vector<uint8_t> out;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function
        // returning a string can't do.
        EXPECT_EQ(s.encodePng(out), 0);
        return std::string(out.begin(), out.end());
    }

    // Made by CTXcreateMain and released by CTXdeleteMain; the tests read the outcome of a dialog
    // from its record.flag.
    qcontext* main = nullptr;
    fs::path folder;
    std::vector<DLGfileDialogSpec> asked;
    std::vector<std::pair<std::string, int>> answers;  // name, filter (0: as it was)
};

TEST_F(FileChoice, EachPurposeAsksWithItsOwnTexts)
{
    std::string out;
    // Stays unopened: the save dialog is cancelled before anything would be copied from it.
    tqappfile library;
    struct Case {
        const char* what;
        std::function<int()> run;
        bool save;
        // Numbers of the texts the spec must carry, 0 for no extension. Import kind 9 mixes two
        // rows: title 13082 like kinds 1, 3 and 4, but filter 465 and extension 0 like the plain
        // import.
        int title, filter, extension;
    } cases[] = {
        {"new library", [] { return DLGnewLibrary(true); }, true, 400, 461, 440},
        {"open library", [] { return DLGopenLibrary(true); }, false, 406, 460, 440},
        {"save library as", [&] { return DLGsaveLibraryAs(library); }, true, 416, 461, 440},
        {"import", [&] { return DLGopenImportFile(out); }, false, 408, 465, 0},
        {"import kind 1", [&] { return DLGopenImportFileOfKind(1, out); }, false, 13082, 459, 456},
        {"import kind 3", [&] { return DLGopenImportFileOfKind(3, out); }, false, 13082, 470, 450},
        {"import kind 4", [&] { return DLGopenImportFileOfKind(4, out); }, false, 13082, 471, 451},
        {"import kind 9", [&] { return DLGopenImportFileOfKind(9, out); }, false, 13082, 465, 0},
        {"picture", [&] { return DLGopenPicture(out); }, false, 90, 475, 452},
        {"paste from file", [] { return DLGpasteFromFile(0, false); }, false, 13086, 472, 0},
        {"plain save", [&] { return DLGsaveFile(414, 463, 441, out); }, true, 414, 463, 441},
    };
    for (const Case& c : cases) {
        asked.clear();
        // Set beforehand, as a flag that was already 0 would not show that cancelling clears it.
        main->record.flag = 1;
        EXPECT_EQ(c.run(), WINfileCancelled) << c.what;
        EXPECT_EQ(main->record.flag, 0) << c.what << ": cancelling clears the flag";
        // Stops the test if no dialog was asked, since asked[0] below would then be out of range.
        ASSERT_EQ(asked.size(), 1u) << c.what;
        const DLGfileDialogSpec& s = asked[0];
        EXPECT_EQ(s.save, c.save) << c.what;
        EXPECT_EQ(s.flags, c.save ? DLGoverwritePrompt : DLGmustExist) << c.what;
        EXPECT_EQ(s.titleText, c.title) << c.what;
        EXPECT_EQ(s.filterText, c.filter) << c.what;
        EXPECT_EQ(s.extensionText, c.extension) << c.what;
    }
    // The plain routines hand back the chosen name and set the flag.
    answers = {{"/tmp/x.txt", 0}};
    // The test makes no such file: the script answers without looking at the disk, and the chosen
    // name comes back as it is.
    EXPECT_EQ(DLGopenFile(408, 465, 450, out), WINfileChosen);
    EXPECT_EQ(out, "/tmp/x.txt");
    EXPECT_EQ(main->record.flag, 1);
}

TEST_F(FileChoice, TheApplicationCommandsOpenTheirDialogs)
{
    for (auto [command, title] : {std::pair{ACMDopenLibraryDialog, 406}, std::pair{ACMDopenLibraryAndStart, 406},
                                  std::pair{ACMDnewLibraryDialog, 400}, std::pair{ACMDnewLibraryDialog2, 400},
                                  std::pair{ACMDpasteFromFile, 13086}, std::pair{ACMDimportFileDialog, 408}}) {
        asked.clear();
        qcmdevent c(command);
        // The result is 0 although the dialog was cancelled: with answers empty each command asks
        // once, and the cancel is not passed on as an error.
        EXPECT_EQ(DLGfileCommand(c), 0);
        ASSERT_EQ(asked.size(), 1u) << command;
        EXPECT_EQ(asked[0].titleText, title) << command;
    }
}

// The import file dialog hands the chosen name to the import file's open; a file that does not
// open is shown and the dialog asked again, and the flag tells whether one opened.
TEST_F(FileChoice, TheImportFileDialogOpensTheChosenFile)
{
    // Kept to be put back at the end. The checks in between are EXPECTs, which carry on after a
    // failure, so a failed check does not leave the replaced table in force for later tests.
    const WINservices saved = WINserviceTable();
    // Static, so the lambda below reaches it without a capture; it outlives the test, hence the
    // clear before use.
    static std::vector<std::string> opened;
    opened.clear();
    WINservices w = saved;
    w.openImportFile = [](const strxxx& name) {
        opened.emplace_back(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        // The first open fails and later ones succeed, so the two answers lead to one repeat:
        // first.txt is refused, second.txt is taken.
        return opened.size() == 1 ? int(FILEerrNotFound) : 0;
    };
    WINsetServices(w);
    answers = {{"/tmp/first.txt", 0}, {"/tmp/second.txt", 0}};
    asked.clear();
    EXPECT_EQ(DLGaskImportFile(), WINfileChosen);
    EXPECT_EQ(opened, (std::vector<std::string>{"/tmp/first.txt", "/tmp/second.txt"}));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(main->record.flag, 1);
    answers.clear();
    EXPECT_EQ(DLGaskImportFile(), WINfileCancelled);
    EXPECT_EQ(main->record.flag, 0);
    WINsetServices(saved);
}

TEST_F(FileChoice, PasteFromAFileStartsAtTheFieldsFilterAndPutsTheFileByTheChosenOne)
{
    // Field kind and the filter the dialog must start at. No answers are queued, so each call ends
    // as a cancel and just the proposed filterIndex is checked.
    for (auto [kind, first] : {std::pair{400, 3}, std::pair{1040, 3}, std::pair{1028, 2}, std::pair{0, 1}}) {
        asked.clear();
        DLGpasteFromFile(kind, false);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].filterIndex, first) << "field kind " << kind;
    }
    asked.clear();
    DLGpasteFromFile(0, true);
    EXPECT_EQ(asked.at(0).filterIndex, 3) << "forced to pictures";

    // The dialog's filter indexes count from 1, the filter given to DLGpasteBlock from 0: index 1
    // here is the text filter that the next test passes as 0.
    answers = {{file("note.txt", "Dear customer"), 1}};
    EXPECT_EQ(DLGpasteFromFile(0, false), WINfileChosen);
    EXPECT_EQ(clipboard(CLIPtypeText), "Dear customer");
}

TEST_F(FileChoice, FileBytesBecomeTheClipboardEntryOfTheirFilter)
{
    struct Case {
        int filter;
        std::string bytes;
        int kind;
        uint8_t code;  // the picture header's kind byte
        // The bytes expected after the header. Of the file that starts with "BM" the first 14
        // bytes (2 + 12) are dropped, while the same body without "BM" is kept whole.
        std::string payload;
    } cases[] = {
        {0, "plain", CLIPtypeText, 0, "plain"},
        {1, std::string("BM") + std::string(12, 'x') + "DIBDATA", CLIPtypePicture, 4, "DIBDATA"},
        {1, "DIBDATA", CLIPtypePicture, 4, "DIBDATA"},
        {3, "WMF", CLIPtypePicture, 3, "WMF"},
        {4, "EMF", CLIPtypePicture, 8, "EMF"},
    };
    for (const Case& c : cases) {
        int kind = 0;
        std::string block;
        ASSERT_EQ(DLGpasteBlock(c.filter, c.bytes, kind, block), 0) << c.filter;
        EXPECT_EQ(kind, c.kind) << c.filter;
        if (kind == CLIPtypePicture) {
            // A picture block is a 16-byte header followed by the payload, so "WMF" gives 19
            // bytes; text gets no header.
            ASSERT_EQ(block.size(), 16 + c.payload.size()) << c.filter;
            EXPECT_EQ(uint8_t(block[1]), c.code) << c.filter;
            EXPECT_EQ(block.substr(16), c.payload) << c.filter;
        } else {
            EXPECT_EQ(block, c.payload);
        }
    }
    // A PNG file becomes a 24-bit bitmap, rows bottom up in blue, green, red.
    int kind = 0;
    std::string block;
    // The fill 0xFF102030 is alpha FF, red 10, green 20, blue 30. The bitmap drops the alpha, so
    // its first pixel reads 30, 20, 10 in the checks below.
    ASSERT_EQ(DLGpasteBlock(2, png(2, 3, 0xFF102030), kind, block), 0);
    EXPECT_EQ(kind, CLIPtypePicture24);
    GDIdibHeader h;
    // This block has no 16-byte picture header: it starts with the bitmap header itself, so the
    // pixels begin at byte 40.
    ASSERT_TRUE(GDIreadDibHeader(reinterpret_cast<const uint8_t*>(block.data()), int32_t(block.size()), h));
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 2);
    EXPECT_EQ(h.height, 3);
    EXPECT_EQ(h.bitsPerPixel, 24);
    ASSERT_EQ(block.size(), 40u + 8u * 3u);  // rows of 6 bytes padded to 8
    EXPECT_EQ(uint8_t(block[40]), 0x30);
    EXPECT_EQ(uint8_t(block[41]), 0x20);
    EXPECT_EQ(uint8_t(block[42]), 0x10);
    // Without the PNG signature: error 8920.
    EXPECT_EQ(DLGpasteBlock(2, "GIF89a......", kind, block), WINerrNotPng);
}

TEST_F(FileChoice, AFailedOperationIsShownAndTheDialogAskedAgain)
{
    // Not a PNG under the PNG filter: shown, asked again, then cancelled.
    const int reports = ERRreportCount();
    // Index 3 is the PNG filter. One answer is queued, so the second asking finds none and the
    // call ends as a cancel although a file was chosen first.
    answers = {{file("fake.png", "not a picture"), 3}};
    EXPECT_EQ(DLGpasteFromFile(0, false), WINfileCancelled);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(ERRreportCount(), reports + 1);
    EXPECT_EQ(asked.at(1).fileName, (folder / "fake.png").string()) << "asked again from the same file";
    EXPECT_EQ(clipboard(CLIPtypePicture24), "<none>");
    // A library that is not there: the open fails, is shown, and the dialog comes back.
    asked.clear();
    answers = {{(folder / "missing.lbs").string(), 0}};
    EXPECT_EQ(DLGopenLibrary(true), WINfileCancelled);
    EXPECT_EQ(asked.size(), 2u);
    // Counted from the same start as above: one report for the false PNG and one for the missing
    // library.
    EXPECT_EQ(ERRreportCount(), reports + 2);
}

TEST_F(FileChoice, SavingALibraryAsAnExistingFileKeepsThatFileWhenTheCopyFails)
{
    // Plain text is enough here, as the test just compares the bytes before and after.
    const std::string old = file("old.lbs", "keep me");
    tqappfile closed;  // not open: nothing can be copied from it
    answers = {{old, 0}};
    const int reports = ERRreportCount();
    // The copy fails, the dialog is asked again, and the empty queue cancels it; that is why a
    // failure comes back as a cancel.
    EXPECT_EQ(DLGsaveLibraryAs(closed), WINfileCancelled);
    EXPECT_EQ(ERRreportCount(), reports + 1) << "the failure is shown";
    std::ifstream in(old, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(fs::exists(old + ".zvsave")) << "no half-written copy is left";
}

TEST_F(FileChoice, ANewLibraryIsMadeAndOpenedAndAnOpenOneSavedOverAnotherFileReplacesIt)
{
    const std::string made = (folder / "made.lbs").string();
    answers = {{made, 0}};
    ASSERT_EQ(DLGnewLibrary(true), WINfileChosen);
    EXPECT_TRUE(fs::exists(made));
    EXPECT_EQ(main->record.flag, 1);
    libfile* opened = APPlibFirst(false);
    ASSERT_NE(opened, nullptr) << "the new library is open";

    // Saved over an existing file: the file becomes the library's copy, with nothing left beside it.
    fs::create_directories(folder / "src");
    // The temporary stream closes with this statement, so the class text is on disk when
    // LSreadFolder looks for it.
    std::ofstream(folder / "src" / "Main.cls") << "class Main\nkind task\n";
    std::vector<LSclass> classes;
    LSerror error;
    ASSERT_TRUE(LSreadFolder((folder / "src").string(), classes, error)) << error.text();
    const std::string source = (folder / "source.lbs").string();
    ASSERT_EQ(LSbuildLibrary(classes, source, error), 0) << error.text();
    tqappfile* library = nullptr;
    LIBopenOptions options;
    ASSERT_EQ(APPopenLibrary(library, str255(source.c_str(), STRtagOs), FILEfolder(), options), 0);
    const std::string old = file("old.lbs", "keep me");
    answers = {{old, 0}};
    EXPECT_EQ(DLGsaveLibraryAs(*library), WINfileChosen);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The whole of old.lbs must be replaced: it matches the source library byte for byte, with
    // nothing of "keep me" left.
    EXPECT_EQ(bytes(old), bytes(source));
    EXPECT_FALSE(fs::exists(old + ".zvsave"));
    // TearDown closes no libraries, so the ones opened here are closed before the folder is
    // removed and DMstop runs.
    APPcloseAllLibraries(true, true);
}

}  // namespace

// Commands 91 and 93 open the export file and the port again through the print layer.
TEST_F(FileChoice, TheExportFileAndPortCommandsReopenTheirDestinations)
{
    const WINservices saved = WINserviceTable();
    static std::vector<int> reopened;
    reopened.clear();
    WINservices w = saved;
    // The comma expression records the number and then yields 0, so the service reports success.
    w.reopenPrintDestination = [](int destination) { return reopened.push_back(destination), 0; };
    WINsetServices(w);
    for (int id : {ACMDtextFileDestination, ACMDportDestination}) {
        qcmdevent command(id);
        EXPECT_EQ(WINSTappCommand(command), 0);
    }
    // In the order the commands ran: ACMDtextFileDestination asks for 8, ACMDportDestination for
    // 7.
    EXPECT_EQ(reopened, (std::vector<int>{8, 7}));
    WINsetServices(saved);
}
