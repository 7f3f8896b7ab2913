// The import and export windows as a developer meets them: chosen from the Tools menu over a
// library whose data file holds records, a tab-separated file is read in through the import
// format window, the file dialog and the import window (its columns picked from the file class),
// and then every record goes out through the export window, which keeps the columns and format
// of the import, in the order of the indexed column.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> shopLibrary = {
    {"fItems.cls", "class fItems\nkind file\ncolumn ItName character 20 indexed\ncolumn ItQty integer\n"},
    {"wShop.cls", "class wShop\nkind window\ntitle Shop\nproperty 403 80\nproperty 404 200\n"},
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                    "  Create data file ./shop.df1\n"
                    "  Set main file {fItems}\n"
                    "  Do method add ('pears', 4)\n"
                    "  Do method add ('apples', 12)\n"
                    "  Do method add ('figs', 7)\n"
                    "  Open window wShop/40/300\n"
                    "method add\nparameter pName character 20\nparameter pQty integer\n"
                    "  Prepare for insert\n  Calculate ItName as pName\n  Calculate ItQty as pQty\n  Update files\n"}};

// Places from the frame's top left: the Tools title and its import and export lines.
constexpr int toolsX = 111, barY = 33, toolsLineX = 150, exportLineY = 203, importLineY = 224;
// The widths of the windows' captions: the export and import windows, the picker, the import
// format window, the file dialog and the message box.
constexpr int transferWidth = 450, pickerWidth = 240, formatWidth = 272, fileDialogWidth = 440, messageWidth = 152;
// Places in the windows from the left end and the bottom of their captions.
constexpr int fileClassX = 45, buttonsY = 19, okX = 313, okY = 410;  // export and import windows
// Their column lists' names: the export window's list starts lower and has the key column.
constexpr int exportNamesX = 76, exportFirstY = 188, importNamesX = 46, importFirstY = 152, rowHeight = 16;
constexpr int formatLineX = 40, tabsLineY = 53, formatOkX = 133, formatOkY = 194;
constexpr int pickerOkX = 104, pickerOkY = 257;
// The boxes: the import window's insert radio and the export window's key box.
constexpr int insertRadioX = 303, insertRadioY = 85, keyBoxX = 318, keyBoxY = 377;

class TransferWindows : public ScreenTest {
protected:
    // An active caption of a width (within a few pixels) below the frame's bars: a band of the
    // caption colour at least 14 rows high (a chosen list line is lower).
    static Rect captionOfWidth(const Shot& s, int width)
    {
        for (int y = 80;;) {
            const Rect run = findRun(s, activeCaption, 100, y);
            if (run.empty())
                return {};
            int bottom = run.top;
            while (s.at(run.left, bottom) == activeCaption)
                ++bottom;
            if (bottom - run.top >= 14 && run.width() >= width - 4 && run.width() <= width + 4)
                return Rect{run.left, run.top, run.right, bottom};
            y = bottom + 1;
        }
    }
    // Waits for the window of a caption width, no menu open.
    Rect waitForWidth(int width)
    {
        waitUntil([&](const Shot& s) { return display->popups().empty() && !captionOfWidth(s, width).empty(); });
        return captionOfWidth(shot, width);
    }
    void toolsLine(int y)
    {
        display->click(frame.left + toolsX, frame.top + barY);
        waitUntil([&](const Shot&) { return !display->popups().empty(); });
        display->click(frame.left + toolsLineX, frame.top + y);
    }
    // The ink of the name of column n in the import or export window's list.
    static int columnName(const Shot& s, const Rect& c, int n, bool exportWindow = false)
    {
        const int x = c.left + (exportWindow ? exportNamesX : importNamesX);
        const int y = c.bottom + (exportWindow ? exportFirstY : importFirstY) + rowHeight * (n - 1);
        return s.dark(Rect{x, y - 5, x + 120, y + 5});
    }
    Rect frame;
};

TEST_F(TransferWindows, ATabFileIsImportedAndEveryRecordExportedInTheOrderOfTheKey)
{
    ASSERT_TRUE(run(shopLibrary));
    std::ofstream(program->folder() + "/more.txt") << "kiwis\t9\nlimes\t3\n";
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        frame = display->frame();
        return !frame.empty() && !innerCaption(s).empty();
    })) << "no shop window: " << keep("start") << program->errors();

    // Import data: the format window; the tab format and OK ask for the file.
    toolsLine(importLineY);
    Rect c = waitForWidth(formatWidth);
    ASSERT_FALSE(c.empty()) << "no import format window: " << keep("noformat") << program->errors();
    display->click(c.left + formatLineX, c.bottom + tabsLineY);
    display->click(c.left + formatOkX, c.bottom + formatOkY);
    ASSERT_FALSE(waitForWidth(fileDialogWidth).empty()) << "no file dialog: " << keep("nofiledialog");
    display->type("more");
    display->key(keyReturn);
    const Rect import = waitForWidth(transferWidth);
    ASSERT_FALSE(import.empty()) << "no import window: " << keep("noimport") << program->errors();
    EXPECT_EQ(columnName(shot, import, 1), 0) << "a text file names no columns: " << keep("import");

    // Its columns from the file class: ItName and ItQty.
    display->click(import.left + fileClassX, import.bottom + buttonsY);
    c = waitForWidth(pickerWidth);
    ASSERT_FALSE(c.empty()) << "no picker: " << keep("nopicker");
    keep("picker");
    display->click(c.left + pickerOkX, c.bottom + pickerOkY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return !captionOfWidth(s, transferWidth).empty() && columnName(s, import, 2) > 10;
    })) << "the file class gave no columns: " << keep("nocolumns");
    EXPECT_EQ(columnName(shot, import, 3), 0) << keep("columns");
    EXPECT_GT(shot.dark(Rect{import.left + insertRadioX - 2, import.bottom + insertRadioY - 2, import.left + insertRadioX + 3,
                             import.bottom + insertRadioY + 3}),
              6)
        << "records are inserted unless asked otherwise: " << keep("columns");
    keep("columns");
    display->click(import.left + okX, import.bottom + okY);
    ASSERT_FALSE(waitForWidth(messageWidth).empty()) << "no import report: " << keep("noreport") << program->errors();
    keep("imported");
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return captionOfWidth(s, messageWidth).empty() && captionOfWidth(s, transferWidth).empty();
    })) << "the import window stays open: " << keep("importopen");

    // Export data: the window shows the columns the import used; OK asks for the file.
    toolsLine(exportLineY);
    c = waitForWidth(transferWidth);
    ASSERT_FALSE(c.empty()) << "no export window: " << keep("noexport") << program->errors();
    EXPECT_GT(columnName(shot, c, 2, true), 10) << "the columns were not kept: " << keep("export");
    // The first column, chosen, is the key: its box is ticked.
    EXPECT_GT(shot.dark(Rect{c.left + keyBoxX - 3, c.bottom + keyBoxY - 3, c.left + keyBoxX + 3, c.bottom + keyBoxY + 3}), 4)
        << keep("export");
    keep("export");
    display->click(c.left + okX, c.bottom + okY);
    ASSERT_FALSE(waitForWidth(fileDialogWidth).empty()) << "no file dialog: " << keep("nofiledialog2");
    display->type("items");
    display->key(keyReturn);
    const std::string exported = "\"apples\"\t12\r\n\"figs\"\t7\r\n\"kiwis\"\t9\r\n\"limes\"\t3\r\n\"pears\"\t4\r\n";
    const auto written = [&] {
        std::ifstream in(program->folder() + "/items.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The report comes once the file is written, active over the export window (which the file
    // dialog's closing gives the activation back to: it goes on to the box). Its caption is looked
    // for over the export window alone, since the frame's empty area is of the inactive caption's
    // grey.
    const auto reportOver = [&](const Shot& s, uint32_t colour) -> Rect {
        for (int y = c.bottom; y < c.bottom + 440 && y < s.height; ++y)
            for (int x = c.left; x < c.right;) {
                if (s.at(x, y) != colour) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < c.right && s.at(end, y) == colour)
                    ++end;
                int bottom = y;
                while (bottom < s.height && s.at(x, bottom) == colour)
                    ++bottom;
                if (end - x >= messageWidth - 4 && end - x <= messageWidth + 4 && bottom - y >= 14)
                    return Rect{x, y, end, bottom};
                x = end;
            }
        return {};
    };
    Rect report;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        report = reportOver(s, activeCaption);
        return written() == exported && !report.empty();
    })) << "no export report: " << keep("noexportreport");
    EXPECT_EQ(written(), exported);
    keep("exported");
    // The working message closed before the report came: its turning icon, the only coloured
    // pixels there (the list behind is black, white and grey), is gone from beside the report.
    int coloured = 0;
    for (int y = report.top + 40; y < report.top + 70; ++y)
        for (int x = report.left - 40; x < report.left - 15; ++x) {
            const uint32_t p = shot.at(x, y);
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            coloured += std::max({r, g, b}) - std::min({r, g, b}) > 0x30;
        }
    EXPECT_EQ(coloured, 0) << "the working message stays behind the report: " << keep("exported");
    // Return reaches the active report, not the export window beneath it.
    display->key(keyReturn);
    EXPECT_FALSE(waitForWidth(transferWidth).empty()) << "the report stays: " << keep("reportstays");
}

// With no library of the developer's open (the design environment's own library is), there is
// nothing to export or import: both lines are greyed.
TEST_F(TransferWindows, WithOnlyTheDesignLibraryOpenExportAndImportCannotBeChosen)
{
    namespace fs = std::filesystem;
    program = std::make_unique<Program>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code e;
    const fs::path design = fs::path(ZV_PROGRAM).parent_path() / "tanvel" / "v40.lbs";
    fs::create_directories(program->folder() + "/bin/tanvel", e);
    fs::create_symlink(design, program->folder() + "/bin/tanvel/v40.lbs", e);
    ASSERT_TRUE(program->start(*display, why, false)) << why;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !innerCaption(s).empty(); }))
        << "no class browser at start: " << keep("start") << program->errors();
    frame = display->frame();
    display->click(frame.left + toolsX, frame.top + barY);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << keep("notools");
    for (int y : {exportLineY, importLineY}) {
        const Rect line{frame.left + toolsLineX - 10, frame.top + y - 7, frame.left + toolsLineX + 60, frame.top + y + 7};
        EXPECT_EQ(shot.dark(line), 0) << y << ": " << keep("tools");
        EXPECT_GT(shot.count(line, shadow), 20) << y << ": " << keep("tools");
    }
    display->key(keyEscape);
}

}  // namespace
}  // namespace screens
