// The file dialog: filters from texts, patterns, centring in the work area, and the dialog window
// answered by typed names and keys on the headless display: folders opened, a filter chosen by
// its pattern, a missing file refused, and an existing file neither deleted nor replaced unasked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/strings.h"
#include "core/textmodule.h"
#include "os/input.h"
#include "platform/filedialog.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/services.h"

namespace fs = std::filesystem;

namespace {

// Puts the text into the input queue one byte at a time. The tests call it before
// DLGrunFileWindow, whose loop then reads the waiting characters and keys in the order they were
// queued. The cast keeps a byte above 127 from being sign-extended to a negative number.
void type(const std::string& text)
{
    for (char c : text)
        os::inputChar(uint8_t(c));
}

// Gives a test its own folder of small files, a loaded text module, the drawing layer, and a
// message box that records its text instead of waiting for a user.
class FileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
        // The table is kept before it is changed, since the replacement below holds a pointer to
        // this fixture and must be gone before the fixture is.
        saved = PLATserviceTable();
        PLATservices p = saved;
        // A box of kind 0 gets false whatever answerYes holds. The member is read at the time of
        // the call, so a test can change the answer between two dialogs.
        p.boxes.messageBox = [this](const strxxx& text, const strxxx&, int kind, int) {
            boxes.emplace_back(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
            return kind != 0 && answerYes;
        };
        PLATsetServices(p);
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id keeps runs at the same time out of each other's folder. A folder left by
        // an earlier run with the same id is cleared first.
        dir = fs::path(t ? t : "/tmp") / ("filedialog-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        // The folder "sub" must exist by now, because an ofstream creates no directories.
        for (const char* name : {"orders.lbs", "stock.lbs", "notes.txt", "sub/inner.lbs"})
            std::ofstream(dir / name) << "x";
    }
    void TearDown() override
    {
        // Drops keys a failed or cancelled dialog left unread, which would otherwise answer the
        // next test's dialog.
        os::inputFlush();
        PLATsetServices(saved);
        // Entries can be removed only from a folder the owner may write and search, so those
        // rights come before remove_all.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
        GDI_term();
        // The module is detached before it is closed, so nothing is left pointing at a closed one.
        RESsetTextModule(nullptr);
        RESclose(module);
    }
    DLGfileDialogSpec spec(bool save)
    {
        DLGfileDialogSpec s;
        s.save = save;
        s.title = save ? "Save" : "Open";
        static const char filter[] = "Libraries\0*.lbs\0Text\0*.txt\0All files\0*.*\0";  // and the final NUL
        // sizeof counts the NUL the compiler adds, so the string ends in two NULs, the end of the
        // list. Built without a length it would stop after "Libraries".
        s.filter = std::string(filter, sizeof filter);
        // On entry this is the folder to start in; after an accepted dialog it holds the chosen
        // file.
        s.fileName = dir.string();
        s.flags = save ? DLGoverwritePrompt : DLGmustExist;
        return s;
    }
    REStextModule* module = nullptr;
    PLATservices saved;
    fs::path dir;
    std::vector<std::string> boxes;
    bool answerYes = false;
};

}  // namespace

TEST(FileFilters, BarSeparatedAndReadyFiltersBecomePairs)
{
    DLGfilters f = DLGfilterPairs("a|*.x|b|*.y", false);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], (std::pair<std::string, std::string>{"a", "*.x"}));
    EXPECT_EQ(f[1], (std::pair<std::string, std::string>{"b", "*.y"}));
    // The pair "a", "*.x" is followed by an empty description, which ends the list, so "b" is
    // never reached.
    static const char early[] = "a\0*.x\0\0b\0*.y";
    EXPECT_EQ(DLGfilterPairs(std::string(early, sizeof early), true).size(), 1u);  // ends at the double NUL
    EXPECT_EQ(DLGfilterPairs("a|*.x|b", false).size(), 1u);  // a description without a pattern
    // The index counts from 1 and ignores case; 0 means that no filter has the pattern.
    EXPECT_EQ(DLGfilterIndexOf(f, "*.Y"), 2);
    EXPECT_EQ(DLGfilterIndexOf(f, "*.z"), 0);
    struct Case {
        const char* patterns;
        const char* name;
        bool match;
    };
    // "*.*" takes a name without a dot, "?" stands for exactly one character, and a pattern must
    // cover the whole name: "*.lbs" fails on "orders.lbs.bak".
    const Case cases[] = {{"*.lbs", "Orders.LBS", true}, {"*.lbs;*.df1", "data.df1", true}, {"*.*", "README", true},
                          {"*.lbs", "orders.lbs.bak", false}, {"?.x", "ab.x", false}, {"a?c*", "abcdef", true}};
    for (const auto& c : cases)
        EXPECT_EQ(DLGpatternMatches(c.patterns, c.name), c.match) << c.patterns << " " << c.name;
}

TEST(FileFilters, ADialogIsCentredUnlessItIsAsWideOrAsHighAsTheWorkArea)
{
    // The work area is 800 by 600 and starts at y 20. A 400 by 300 dialog gets left (800 - 400) /
    // 2 = 200 and top 20 + (600 - 300) / 2 = 170. If either side equals that of the area, the
    // dialog keeps its place in both directions.
    const os::Rect work{0, 20, 800, 620};
    EXPECT_EQ(DLGcentreInWorkArea(os::Rect{5, 5, 405, 305}, work), (os::Rect{200, 170, 600, 470}));
    EXPECT_EQ(DLGcentreInWorkArea(os::Rect{5, 5, 805, 105}, work), (os::Rect{5, 5, 805, 105}));
    EXPECT_EQ(DLGcentreInWorkArea(os::Rect{5, 5, 105, 605}, work), (os::Rect{5, 5, 105, 605}));
}

TEST_F(FileDialog, FoldersOpenByNameAndAFileIsChosenFromTheList)
{
    DLGfileDialogSpec s = spec(false);
    type("sub");
    os::inputKeyPress(os::vk::enter);  // into the folder
    os::inputKeyPress(os::vk::down);   // "..", then the one library
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    ASSERT_TRUE(DLGrunFileWindow(s));
    // The expected path is canonical because the temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(fs::path(s.fileName), fs::weakly_canonical(dir / "sub" / "inner.lbs"));
    EXPECT_EQ(DLGfileWindow(), 0u);
}

TEST_F(FileDialog, APatternOfTheFilterListSelectsThatFilterAndAMissingFileIsRefused)
{
    DLGfileDialogSpec s = spec(false);
    type("*.txt");
    os::inputKeyPress(os::vk::enter);
    type("missing.txt");
    os::inputKeyPress(os::vk::enter);  // refused: the dialog stays
    // Eleven backspaces, one for each character of "missing.txt", which stays in the name field
    // after the refusal.
    for (int i = 0; i < 11; i++)
        os::inputKeyPress(os::vk::back);
    for (int i = 0; i < 3; i++)
        os::inputKeyPress(os::vk::down);  // past "..", the folder, to the one file the filter shows
    os::inputKeyPress(os::vk::enter);
    ASSERT_TRUE(DLGrunFileWindow(s));
    EXPECT_EQ(s.filterIndex, 2);
    EXPECT_EQ(fs::path(s.fileName).filename(), "notes.txt");
    // The pattern itself raised no box; the one recorded comes from the refused name.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("missing.txt"), std::string::npos);
    // Escape cancels.
    DLGfileDialogSpec again = spec(false);
    os::inputKeyPress(os::vk::escape);
    EXPECT_FALSE(DLGrunFileWindow(again));
}

TEST_F(FileDialog, SavingOverAFileAsksFirstAndNeverDeletesIt)
{
    DLGfileDialogSpec s = spec(true);
    type("orders.lbs");
    os::inputKeyPress(os::vk::enter);  // asked; no: the dialog stays
    os::inputKeyPress(os::vk::escape);
    EXPECT_FALSE(DLGrunFileWindow(s));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "orders.lbs"));

    answerYes = true;
    DLGfileDialogSpec yes = spec(true);
    type("orders.lbs");
    os::inputKeyPress(os::vk::enter);
    ASSERT_TRUE(DLGrunFileWindow(yes));
    EXPECT_EQ(fs::path(yes.fileName).filename(), "orders.lbs");
    EXPECT_TRUE(fs::exists(dir / "orders.lbs"));  // the caller replaces it, the dialog does not

    // The file keeps read permission for its owner and nothing else. answerYes is still true here,
    // so a dialog that stays open cannot be put down to a "no".
    fs::permissions(dir / "stock.lbs", fs::perms::owner_read, fs::perm_options::replace);
    DLGfileDialogSpec readOnly = spec(true);
    type("stock.lbs");
    os::inputKeyPress(os::vk::enter);  // reported: the dialog stays
    os::inputKeyPress(os::vk::escape);
    EXPECT_FALSE(DLGrunFileWindow(readOnly));
    EXPECT_TRUE(fs::exists(dir / "stock.lbs"));
    // The list runs over all three dialogs: the refused question, the accepted one, and the box
    // for the read-only file.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[2].find("stock.lbs"), std::string::npos);
}
