// The list box of window classes in open window instances: the list variable its data name names,
// a new list in that variable shown after message 1059, lines through a calculation with the
// list's current line kept, its properties, and its field record written back and read again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "libbuild/libsource.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "listfields/headedlist.h"
#include "listfields/listbox.h"
#include "listfields/tests/classwindow.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/enterdata.h"
#include "windows/fieldmake.h"
#include "windows/subwin.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {


const char* const pickSource = R"(class wPick
kind window
instancevar iColours list
instancevar iSizes list
instancevar iName character 20
method $construct
  Do iColours.$definewith(iName)
  Do iColours.$add('red')
  Do iColours.$add('green')
  Do iColours.$add('blue')
  Calculate iColours.$currentline as 2
  Do iSizes.$definewith(iName)
  Do iSizes.$add('small')
field 5 lbColour 10 10 100 150
data iColours
field 5 lbShout 10 170 100 150
data iColours
text upper(iColours.iName)
property 463 1
property 410 1
field 5 lbNone 120 10 60 150
field 30 hlColours 120 170 100 250
data iColours
)";

class ListBoxes : public lsttest::ClassWindow {
protected:
    void SetUp() override { openClass(pickSource, "wPick", "listbox"); }
    fldboundlist* box(int n) { return LSTasListBox(fieldOf(n)); }
    static std::vector<std::string> lines(fldboundlist* b)
    {
        std::vector<std::string> out;
        for (int32_t n = 1; n <= b->getLineCount(); ++n)
            out.push_back(b->getLineText(n));
        return out;
    }
    static bool assignBool(fldbasic* f, int id, bool on)
    {
        fldval v, done;
        v.setBool(on ? fvbYes : fvbNo, 0);
        EXPECT_TRUE(FLDattribute(f, id, FLDopAssign, &v, done)) << id;
        return done.getBool() == fvbYes;
    }
};

TEST_F(ListBoxes, ShowTheListVariableOfTheirDataNameAndANewListAfterARefresh)
{
    fldboundlist* b = box(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(lines(b), (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_EQ(b->current, 2);  // the list's current line
    // The variable gets another list: after message 1059 the field shows it.
    auto* other = new qlist(LSTstandard);
    other->addColumn(nullptr, fftdesc{fftChar, 0, 20});
    for (const char* t : {"north", "south"}) {
        str255 text(t, STRtagOs);
        other->insertRow(0, &text, 0);
    }
    other->setCurRow(2);
    fldval v;
    v.setList(other, true, false);
    DMputFieldVal(b->dataRef, v);
    b->eventProc(FLDgetHwnd(b), LSTmRefreshFromData, 0, 0, 0);
    EXPECT_EQ(lines(b), (std::vector<std::string>{"north", "south"}));
    EXPECT_EQ(b->current, 2);
}

TEST_F(ListBoxes, ALineCalculationSeesEachLineAsTheCurrentLineAndPutsTheListBack)
{
    fldboundlist* b = box(2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(lines(b), (std::vector<std::string>{"RED", "GREEN", "BLUE"}));
    EXPECT_EQ(b->getList()->curRow(), 2);
    // Type-ahead searches what the lines show.
    FLDsetFocusField(b);
    b->keyEvent(FLDgetHwnd(b), FLDmKeyDown, qkey::qkeyChar('b', false, false, false), true);
    EXPECT_EQ(b->current, 3);
    EXPECT_EQ(b->getList()->curRow(), 3);
    EXPECT_EQ(b->selectedLines(), std::vector<int32_t>{3});
}

TEST_F(ListBoxes, PropertiesOfTheListAndItsSelectionMode)
{
    fldboundlist* plain = box(1);
    fldboundlist* several = box(2);
    fldboundlist* none = box(3);
    ASSERT_TRUE(plain && several && none);
    // 500 is a copy of the list; without a data name an empty list.
    for (auto [b, count] : {std::pair{plain, 3}, std::pair{none, 0}}) {
        fldval r;
        ASSERT_TRUE(FLDattribute(b, LBOXpropContents, FLDopGet, nullptr, r));
        qlist* copy = r.getList(false, false, true);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->rowCount(), count);
        EXPECT_NE(copy, b->getList());
    }
    EXPECT_TRUE(lines(none).empty());
    // The multiple-selection property given the value it has: nothing changes, and true.
    several->setLineSelected(1, true);
    EXPECT_TRUE(assignBool(several, LBOXpropMultiple, true));
    EXPECT_EQ(several->selectedLines(), std::vector<int32_t>{1});
    EXPECT_TRUE(assignBool(plain, LBOXpropMultiple, true));
    EXPECT_TRUE(plain->optionsA & LSTaMultiple);
    // A data name that names nothing is refused and the field keeps its list.
    fldval name, done;
    name.setChar(str255("iNothing", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(none, LBOXpropDataName, FLDopAssign, &name, done));
    EXPECT_EQ(done.getBool(), fvbNo);
    name.setChar(str255("iSizes", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(none, LBOXpropDataName, FLDopAssign, &name, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    EXPECT_EQ(lines(none), std::vector<std::string>{"small"});
    // Extra line spacing makes the lines taller.
    const int32_t before = plain->lineHeight;
    fldval spacing;
    spacing.setLong(4);
    ASSERT_TRUE(FLDattribute(plain, LBOXpropLineSpacing, FLDopAssign, &spacing, done));
    EXPECT_EQ(plain->lineHeight, before + 4);
}

TEST_F(ListBoxes, AListBoxWrittenBackIsMadeAgainTheSame)
{
    fldboundlist* b = box(2);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->optionsA & LSTaMultiple);
    EXPECT_TRUE(WNDgetWindowLong(FLDgetHwnd(b), -16) & FLDstyleVScroll);
    assignBool(b, LBOXpropStyled, true);
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(b, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindListBox);
    const uint32_t flags = uint32_t(copy.fieldLong(WRfldFlags)), flags2 = uint32_t(copy.fieldLong(WRfldFlags2));
    EXPECT_TRUE(flags & (1u << LBOXbitMultiple));
    EXPECT_TRUE(flags & (1u << LBOXbitVertBar));
    EXPECT_FALSE(flags & (1u << LBOXbitHorzBar));
    EXPECT_TRUE(flags2 & (1u << LBOXbitStyled));
    str255 stored;
    copy.getFieldDataName(stored);
    EXPECT_EQ(std::string(stored.cstring(STRtagInternal), size_t(stored.length())), "iColours");
    fldboundlist* again = LSTasListBox(remake(copy, line));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->optionsA & LSTaMultiple, LSTaMultiple);
    EXPECT_TRUE(again->optionsC & LSTcStyledText);
    EXPECT_EQ(again->calc.source, b->calc.source);
    EXPECT_TRUE(again->dataRef.equals(b->dataRef, false));
    EXPECT_EQ(lines(again), (std::vector<std::string>{"RED", "GREEN", "BLUE"}));
}

TEST_F(ListBoxes, AHeadedListOfAClassWithoutColumnSettingsHasOneColumnOf100Pixels)
{
    fldhlist* h = LSTasHeadedList(static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), window, 4, nullptr, 0)));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->columnCount(), 1);
    EXPECT_EQ(h->columns[0]->width, HLstoredDefaultWidth);
    EXPECT_EQ(h->defaultWidth, HLstoredDefaultWidth);
    EXPECT_EQ(h->getLineText(2), "green");  // no calculation: the first column of the line
    EXPECT_TRUE(h->optionsC & LSTcStyledText);
    // Columns set up by the methods are written back and read again.
    h->setColumnWidths("Colour,10+Shade+Note,3+");
    h->columns[1]->setTitle("Shade");
    h->boldHeader = true;
    h->clickable = false;
    fldval v, done;
    v.setLong(120);
    ASSERT_TRUE(FLDattribute(h, HLpropDefaultWidth, FLDopAssign, &v, done));
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(h, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindHeadedList);
    fldhlist* again = LSTasHeadedList(remake(copy, line));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->columnCount(), 3);
    EXPECT_EQ(again->edges, h->edges);
    EXPECT_EQ(again->titlesText(), "Colour,Shade,Note");
    EXPECT_EQ(again->defaultWidth, 120);
    EXPECT_TRUE(again->boldHeader);
    EXPECT_FALSE(again->clickable);
    EXPECT_EQ(again->userResizes, h->userResizes);
    // A record without column settings keeps a new headed list's: its edges are dragged.
    EXPECT_TRUE(h->userResizes);
    EXPECT_TRUE(again->dataRef.equals(h->dataRef, false));
}

}  // namespace

namespace {

// Lines whose calculation gives a boolean constant: a shop's shelf, each item in stock or not.
const char* const shelfSource = R"(class wShelf
kind window
instancevar iShelf list
instancevar iItem character 20
instancevar iIn boolean
method $construct
  Do iShelf.$definewith(iItem,iIn)
  Do iShelf.$add('tea',kTrue)
  Do iShelf.$add('cake',kFalse)
field 5 lbStocked 10 10 100 150
data iShelf
text pick(iShelf.iIn,kFalse,kTrue)
field 5 lbOther 10 170 100 150
data iShelf
text pick(iShelf.iIn,evClick,kBlack)
field 5 lbFlag 120 10 100 150
data iShelf
text iShelf.iIn
)";

class ShelfLists : public lsttest::ClassWindow {
protected:
    void SetUp() override { openClass(shelfSource, "wShelf", "listbox"); }
    std::vector<std::string> lines(int n)
    {
        std::vector<std::string> out;
        fldboundlist* b = LSTasListBox(fieldOf(n));
        EXPECT_NE(b, nullptr) << n;
        for (int32_t line = 1; b && line <= b->getLineCount(); ++line)
            out.push_back(b->getLineText(line));
        return out;
    }
};

// A boolean constant is the YES or NO word on the line, as the boolean column itself is; other
// constants keep their names.
TEST_F(ShelfLists, ABooleanConstantOnALineShowsAsTheBooleanItStandsFor)
{
    EXPECT_EQ(lines(1), (std::vector<std::string>{"YES", "NO"}));
    EXPECT_EQ(lines(2), (std::vector<std::string>{"kBlack", "evClick"}));
    EXPECT_EQ(lines(3), (std::vector<std::string>{"YES", "NO"}));
}

}  // namespace
