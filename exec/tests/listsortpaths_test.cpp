// A list sorted by paths through the list's own current line (lList.lQty) sorts each column by
// its own type, whether or not the list has a current line when the sort starts: a list just
// filled has none, and read with no line such a path is empty text, which would sort whole
// numbers as text (10 before 2). A calculation that gives numbers sorts by their whole value,
// fractions and all. A smart list sorts the rows it keeps apart, which such a path reaches
// through the list's visible lines.
#include "exec/tests/sourcelibrary.h"

namespace {

const char* stock = R"(class Stock
kind code
method sorted
parameter pLine integer
local lList list
local lName character 20
local lQty integer
local lText character 200
local lN integer
  Do lList.$definewith(lName, lQty)
  Do lList.$add('pear', 3)
  Do lList.$add('apple', 10)
  Do lList.$add('Fig', 1)
  Do lList.$add('apple', 2)
  Calculate lList.$currentline as pLine
  Do lList.$sortrows(lList.lQty, 1)
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, lList.[lN].lQty, ' ')
  End For
  Calculate lText as join(lText, '/')
  Do lList.$sortrows(lList.lName, 2, lList.lQty, 0)
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, ' ', lList.[lN].lName, lList.[lN].lQty)
  End For
  Quit method join(lText, ' @', lList.$currentline)
method byValue
local lList list
local lName character 20
local lQty integer
local lPrice number 2dp
local lText character 200
local lN integer
  Do lList.$definewith(lName, lQty, lPrice)
  Do lList.$add('pear', 3, 0.5)
  Do lList.$add('fig', 1, 2)
  Do lList.$add('date', 0, 4)
  Do lList.$add('apple', 10, 0.25)
  Do lList.$add('kiwi', 2, 0.3)
  Do lList.$sortrows(lList.lPrice * lList.lQty, 1)
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, lList.[lN].lName, ' ')
  End For
  Do lList.$sortrows(lQty / 4, 0)
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, ' ', lList.[lN].lName)
  End For
  Quit method lText
method smart
local lList list
local lName character 20
local lQty integer
local lText character 200
local lN integer
  Do lList.$definewith(lName, lQty)
  Do lList.$add('d', 4)
  Do lList.$add('b', 2)
  Do lList.$add('a', 1)
  Do lList.$add('c', 3)
  Calculate lList.$issmart as kTrue
  Calculate lList.2.lQty as 20
  Do lList.$add('e', 5)
  Do lList.$sortrows(lList.lQty, 1)
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, lList.[lN].lName, lList.[lN].lQty, ' ')
  End For
  Do lList.$addfilter(lList.lQty < 10)
  Do lList.$sortrows(lList.lName, 0)
  Calculate lText as join(lText, '/')
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, ' ', lList.[lN].lName, lList.[lN].$rowstatus)
  End For
  Quit method lText
)";

class ListSortPaths : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Stock.cls", stock}}, "Stock");
    }
};

TEST_F(ListSortPaths, ColumnsReachedThroughTheCurrentLineSortByTheirOwnType)
{
    // Without a current line, and with one: the same order, and no current line made by the sort.
    EXPECT_EQ(run("sorted", {0}), "10 3 2 1 / apple2 apple10 Fig1 pear3 @0");
    EXPECT_EQ(run("sorted", {2}), "10 3 2 1 / apple2 apple10 Fig1 pear3 @2");
}

TEST_F(ListSortPaths, CalculatedNumbersSortWithTheirFractions)
{
    // 2.5 2 1.5 0.6 0 by value; then 0 0.25 0.5 0.75 2.5 by a quarter of the quantity.
    EXPECT_EQ(run("byValue"), "apple fig pear kiwi date  date fig kiwi pear apple");
}

TEST_F(ListSortPaths, ASmartListSortsItsRowsThroughItsVisibleLines)
{
    // Sorted with a changed and an inserted row; then, under a filter, the rows it shows.
    EXPECT_EQ(run("smart"), "b20 e5 d4 c3 a1 / aUnchanged cUnchanged dUnchanged eInserted");
}

}  // namespace
