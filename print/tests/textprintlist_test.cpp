// The text printer's body and list printing: cells in columns, room on the page, whole lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "print/destination.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

str255 named(const char* s)
{
    str255 t;
    t.set(s, STRtagInternal);
    return t;
}

// Each test runs with its own print settings for the thread, paged character output, and the
// settings found at the start go back afterwards. The lists are printed through
// PRIprintListStrings and judged by the texts the base fixture's log collected.
class TextPrintList : public DocumentTest {
public:
    void SetUp() override
    {
        PRDinstall();
        DocumentTest::SetUp();
        PRIinitDestinations();
        // The copy has to be taken before the next line overwrites the thread's settings, or
        // TearDown would restore the test's own.
        saved = PRIthreadSettings();
        PRIthreadSettings() = characterSettings();
        PRIthreadSettings().flags1 |= PRIflagPaged;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the settings first, then the base fixture.
        PRIthreadSettings() = saved;
        DocumentTest::TearDown();
    }

    // A list of two character columns with a row per pair.
    static std::unique_ptr<qlist> listOf(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        auto list = std::make_unique<qlist>();
        for (int c = 0; c < 2; ++c) {
            fftdesc t{fftChar, 0, 100};
            int column = 0;
            EXPECT_EQ(list->defineColumn(column, nullptr, &t, nullptr, nullptr, false), 0);
        }
        for (const auto& [a, b] : rows) {
            // addRow gets the address of row, and the cells below are stored under the number it
            // holds afterwards.
            std::int32_t row = 0;
            list->addRow(&row);
            // List columns count from 1 here, while the printer's columnLeft and printCellText
            // count columns from 0.
            for (int col = 1; col <= 2; ++col) {
                str255 t;
                const std::string& s = col == 1 ? a : b;
                t.set(s.data(), int(s.size()), STRtagInternal);
                fldvalbuf v;
                v.setChar(t, 0);
                list->putColVal(row, col, v);
            }
        }
        return list;
    }

    // Every text printed, page after page.
    std::vector<std::string> allTexts() const
    {
        // Page boundaries are dropped, so a test that cares about them looks at log.pages instead.
        std::vector<std::string> out;
        for (const auto& [page, texts] : log.textsSeen)
            out.insert(out.end(), texts.begin(), texts.end());
        return out;
    }

    PRIsettings saved;
};

TEST_F(TextPrintList, AListPrintsItsTitleHeadingsAndCellsInOrder)
{
    auto list = listOf({{"Ann", "Leeds"}, {"Bob", "York"}, {"Cy", "Bath"}});
    ASSERT_TRUE(PRIprintListStrings(*list, named("Customers"), "Name,Town", "2:M40,M40", false, false, false));
    ASSERT_EQ(log.pages, std::vector<std::int32_t>{1});
    std::vector<std::string> texts = allTexts();
    // Ten texts are the page number, the title, two headings and three rows of two cells.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "Page 1");
    // Only the start of the title line is compared, as more text follows the name; rfind with
    // position 0 matches at the beginning or not at all.
    EXPECT_EQ(texts[1].rfind("Customers ", 0), 0u) << texts[1];
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.end()),
              (std::vector<std::string>{"Name", "Town", "Ann", "Leeds", "Bob", "York", "Cy", "Bath"}));
}

TEST_F(TextPrintList, AnEmptyListPrintsOnlyWhenAsked)
{
    auto list = listOf({});
    ASSERT_TRUE(PRIprintListStrings(*list, named("Nobody"), "Name,Town", "2:M40,M40", false, false, false));
    // The call succeeds although nothing was printed, so an empty list is not an error. The first
    // of the three flags, true in the next call, asks for the page anyway.
    EXPECT_TRUE(log.calls.empty());
    ASSERT_TRUE(PRIprintListStrings(*list, named("Nobody"), "Name,Town", "2:M40,M40", true, false, false));
    ASSERT_EQ(log.pages, std::vector<std::int32_t>{1});
    const std::vector<std::string> texts = allTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "Name");
    EXPECT_EQ(texts[3], "Town");
}

TEST_F(TextPrintList, ALongListGoesOnOverPagesWithEveryRowOnce)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 1; i <= 150; ++i)
        rows.push_back({"row" + std::to_string(i), "t" + std::to_string(i)});
    auto list = listOf(rows);
    ASSERT_TRUE(PRIprintListStrings(*list, named("Long"), "Name,Town", "2:M40,M40", false, false, false));
    EXPECT_GT(log.pages.size(), 1u);
    std::vector<std::string> cells;
    // The prefix picks out first-column cells only: the second column holds t1, t2 and so on, and
    // the heading Town does not match either.
    for (const std::string& t : allTexts())
        if (t.rfind("row", 0) == 0)
            cells.push_back(t);
    // An assertion, because the loop below indexes 150 entries. With the count right, comparing
    // cells[0] with row1 up to cells[149] with row150 rules out lost, repeated and reordered rows.
    ASSERT_EQ(cells.size(), 150u);
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(cells[std::size_t(i - 1)], "row" + std::to_string(i));
}

TEST_F(TextPrintList, HeadingsPartsBeyondTheColumnsAreNotPrinted)
{
    auto list = listOf({{"Ann", "Leeds"}});
    ASSERT_TRUE(PRIprintListStrings(*list, named("One"), "Name,Town,Extra,More", "2:M40,M40", false, false, false));
    const std::vector<std::string> texts = allTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Extra"), 0);
    // Page number, title, two headings and two cells make six, which also rules out the part More.
    EXPECT_EQ(texts.size(), 6u);
}

// The text printer opened on a kept document, so its pages can be read while it prints.
class TextPrinterBody : public TextPrintList {
public:
    pritextobj* openPrinter(const char* layout)
    {
        keeps = true;
        // Starts as a failure value, so the check for 0 passes only if the constructor has set it.
        int error = -1;
        auto* t = new pritextobj(named("Body"), error, false, true);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_EQ(error, 0);
        t->settings = PRIthreadSettings();
        EXPECT_EQ(t->openText(nullptr), 0);
        opened.push_back(t->document());
        EXPECT_TRUE(t->setColumns("", layout, false));
        return t;
    }
};

TEST_F(TextPrinterBody, AGrowingColumnPushesLaterLinesColumnsRight)
{
    pritextobj* t = openPrinter("2:E10,20");
    EXPECT_FALSE(t->ensureRoom(1));  // no page yet: one is started
    // Read before the long text widens the first column; columnLeft gives a different answer
    // afterwards.
    const std::int32_t secondBefore = t->columnLeft(1);
    ASSERT_EQ(t->printCellText(named("a text far wider than ten millimetres"), 0, false), 0);
    ASSERT_EQ(t->printCellText(named("b"), 1, false), 0);
    t->newLine();
    ASSERT_EQ(t->printCellText(named("c"), 1, false), 0);
    // The member needs this-> because the new local of the same name already hides it in its own
    // initialiser.
    const std::vector<std::string> rects = this->rects(*t->document(), 1);
    ASSERT_GE(rects.size(), 3u);
    // A rectangle's text begins with its left edge, so the digits before the first comma are
    // enough.
    auto leftOf = [](const std::string& r) { return std::stol(r.substr(0, r.find(','))); };
    // The line being printed keeps its place; the next line's second column starts further right.
    EXPECT_EQ(leftOf(rects[rects.size() - 2]), secondBefore);
    // The last rectangle is c and the one before it is b, both in the second column but on
    // different lines.
    EXPECT_GT(leftOf(rects.back()), secondBefore);
    EXPECT_GT(t->columnWidths[0], 10000);
    // A cell of a column that does not exist prints nothing.
    const std::size_t before = rects.size();
    // Columns 0 and 1 exist, so 2 is the first index out of range; it is skipped with a result of
    // 0, not an error.
    EXPECT_EQ(t->printCellText(named("x"), 2, false), 0);
    EXPECT_EQ(this->rects(*t->document(), 1).size(), before);
    EXPECT_TRUE(t->finish(true, true));
}

TEST_F(TextPrinterBody, RoomOnAPageWithAHeaderAreaRunsOutAndStartsTheNext)
{
    pritextobj* t = openPrinter("1:40");
    EXPECT_FALSE(t->ensureRoom(5));
    ASSERT_EQ(PRIdocPageCount(t->document()), 1);
    EXPECT_TRUE(t->ensureRoom(5));
    // Move to the last four lines of the page: five no longer fit.
    PRIpagePos pos;
    pos.page = 1;
    pos.pagePart = 1;
    ASSERT_EQ(PRIpageGeometry(t->document(), pos), 0);
    // The region's bottom is its last usable unit, hence the 1. With a bottom of 99999 and lines
    // of 4000, the position is 84000 and four lines end exactly at 99999.
    t->position = pos.region.bottom + 1 - 4 * t->bodyHeight;
    EXPECT_TRUE(t->ensureRoom(4));
    // False reports that a new page was begun, not that printing failed; the page count below goes
    // from 1 to 2.
    EXPECT_FALSE(t->ensureRoom(5));
    EXPECT_EQ(PRIdocPageCount(t->document()), 2);
    EXPECT_EQ(t->lineHeightNow, t->bodyHeight);
    EXPECT_TRUE(t->finish(true, true));
}

TEST_F(TextPrinterBody, EmphasisMakesCellsItalicAndHeadingsBoldItalic)
{
    pritextobj t;
    ASSERT_NE(t.setEmphasis(true, 2), nullptr);
    // Bit 0x01 is bold and 0x02 italic. Cells, style 2, become italic alone, while headings, style
    // 0, are bold already and so reach 0x03.
    EXPECT_EQ(t.styles[2].font.style, 0x02);
    EXPECT_NE(t.styles[2].colour, 0u);
    t.setEmphasis(true, 0);
    EXPECT_EQ(t.styles[0].font.style, 0x03);
    t.setEmphasis(false, 0);
    // Switching emphasis off takes away italic and colour but leaves the heading its bold.
    EXPECT_EQ(t.styles[0].font.style, 0x01);
    EXPECT_EQ(t.styles[0].colour, 0u);
    EXPECT_EQ(t.setEmphasis(true, 3), nullptr);
}

}  // namespace
