// The search class editor's editing: the rows its grid shows (field, operator, value), a line
// changed through the kind and operator buttons and the field and value entries (an empty line
// becoming a comparison), the line commands and their limit, putting a line back, and what is
// written to the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "ide/classbrowser/searcheditor.h"
#include "ide/tests/dfmaintfixture.h"
#include "library/libfile.h"
#include "library/searchfmt.h"

namespace {

using Row = std::vector<std::string>;

class SearchEditor : public DataMaintTest {
protected:
    void SetUp() override
    {
        sources = {
            {"Part.cls", "class Part\nkind file\ncolumn Code character 10 indexed\ncolumn Qty integer\n"
                         "column Colour character 10\n"},
            {"BigOrRed.cls", "class BigOrRed\nkind search\nline compare 10 Qty 50\nline or 0\n"
                             "line compare 13 Colour 'red'\n"},
        };
        DataMaintTest::SetUp();
    }
    CLASSREF search()
    {
        int32_t number = 0;
        int kind = 0;
        library->findClassByName(internalText("BigOrRed"), number, kind, true, true);
        return CLASSREF{library.get(), number};
    }
};

TEST_F(SearchEditor, TheGridShowsEachLinesFieldOperatorAndValue)
{
    SRCHEDstate state(search());
    ASSERT_TRUE(state.ok());
    ASSERT_EQ(state.rowCount(), 3);
    EXPECT_EQ(state.row(1), (Row{"Qty", ">=", "50"}));
    EXPECT_EQ(state.row(2), (Row{"", "or", ""}));
    const Row third = state.row(3);
    EXPECT_EQ(third[0], "Colour");
    EXPECT_EQ(third[1], "=");
    EXPECT_NE(third[2].find("red"), std::string::npos) << third[2];
    // The names of the kinds and operators: one without an item is empty.
    EXPECT_EQ(SRCHEDkindText(16), "is empty");
    EXPECT_EQ(SRCHEDkindText(SRCHcalculation), "calculation");
    EXPECT_EQ(SRCHEDkindText(18), "");
}

TEST_F(SearchEditor, AnEmptyLineBecomesAComparisonAndEveryChangeReachesTheLibrary)
{
    {
        SRCHEDstate state(search());
        ASSERT_EQ(state.command(SRCHEDcmdNext), 0);
        state.makeCurrent(4);  // past the last line: a new, empty one
        EXPECT_EQ(state.row(4), (Row{"", "", ""}));
        ASSERT_EQ(state.setField("Code"), 0);
        EXPECT_EQ(state.currentKind(), SRCHEDdefaultOperator) << "an empty line becomes a comparison";
        ASSERT_EQ(state.setOperator(11), 0);
        ASSERT_EQ(state.setValue("'A100'"), 0);
        EXPECT_EQ(state.row(4)[0], "Code");
        EXPECT_EQ(state.row(4)[1], "<=");
        EXPECT_NE(state.setField("NoSuchColumn"), 0) << "a name that names nothing";
        EXPECT_EQ(state.row(4)[0], "Code");
        // The kind buttons: a connector shows no field; a comparison again takes the default.
        ASSERT_EQ(state.setKind(SRCHand), 0);
        EXPECT_EQ(state.row(4), (Row{"", "and", ""}));
        ASSERT_EQ(state.setKind(SRCHcomparison), 0);
        EXPECT_EQ(state.currentKind(), SRCHEDdefaultOperator);
        ASSERT_EQ(state.setField("Qty"), 0);
        ASSERT_EQ(state.setValue("7"), 0);
        ASSERT_EQ(state.save(), 0);
    }
    SRCHEDstate again(search());
    ASSERT_EQ(again.rowCount(), 4);
    EXPECT_EQ(again.row(4), (Row{"Qty", "=", "7"}));
}

TEST_F(SearchEditor, LineCommandsKeepToFiftyLinesAndALineCanBePutBack)
{
    SRCHEDstate state(search());
    state.makeCurrent(2);
    ASSERT_EQ(state.command(SRCHEDcmdInsert), 0);
    EXPECT_EQ(state.rowCount(), 4);
    EXPECT_EQ(state.row(2), (Row{"", "", ""})) << "inserted before the current line";
    EXPECT_EQ(state.row(3)[1], "or");
    ASSERT_EQ(state.command(SRCHEDcmdDelete), 0);
    EXPECT_EQ(state.rowCount(), 3);
    EXPECT_EQ(state.row(2)[1], "or");

    // Changes of the current line are put back as it was when it became current.
    state.makeCurrent(1);
    ASSERT_EQ(state.setOperator(12), 0);
    EXPECT_EQ(state.row(1)[1], "<>");
    state.restoreLine();
    EXPECT_EQ(state.row(1), (Row{"Qty", ">=", "50"}));

    int error = 0;
    for (int i = 0; i < SRCHEDmaxLines && !error; ++i)
        error = state.command(SRCHEDcmdInsert);
    EXPECT_EQ(error, SRCHEDtxtFull);
    EXPECT_EQ(state.rowCount(), SRCHEDmaxLines);
    ASSERT_EQ(state.command(SRCHEDcmdDeleteAll), 0);
    EXPECT_EQ(state.rowCount(), 1);
    EXPECT_EQ(state.current, 1);
}

TEST_F(SearchEditor, TheGridsColumnWidthsAreKeptAsRisingEdges)
{
    // The settings go to a file of the test's own.
    const bool wasLoaded = CFGisLoaded();
    if (wasLoaded)
        CFGclose();
    FILEsetProgramFolder(dir.string());
    ASSERT_EQ(CFGload(), 0);
    const int32_t widths[3] = {100, 80, 240};
    SRCHEDstoreWidths(widths);
    int32_t back[3] = {};
    ASSERT_TRUE(SRCHEDstoredWidths(back));
    EXPECT_EQ(std::vector<int32_t>(back, back + 3), std::vector<int32_t>(widths, widths + 3));
    int32_t falling[4] = {0, 100, 90, 300};
    CFGsetShortList(SRCHEDsettingsGroup, SRCHEDsetColumns, falling, 4);
    EXPECT_FALSE(SRCHEDstoredWidths(back)) << "edges that do not rise are not widths";
    CFGclose();
    FILEsetProgramFolder("");
    if (wasLoaded)
        CFGload();
}

}  // namespace
