// Field reference parameters given a list cell, a column of a list's current line or a row's
// column: the called method works on the caller's cell itself. Given a value that names nothing,
// the method reads and changes a value of its own that holds it.
#include <string>

#include "exec/tests/sourcelibrary.h"

namespace {

const char* source = R"(class Refs
kind code
method cells
local lList list
local lRow row
local lName character 10
local lQty integer
  Do lList.$definewith(lName, lQty)
  Do lList.$add('nails', 10)
  Do lList.$add('screws', 20)
  Do method add (lList.2.lQty, 3)
  Calculate lList.$currentline as 1
  Do method add (lList.lQty, 4)
  Do lRow.$definewith(lName, lQty)
  Calculate lRow.lQty as 50
  Do method add (lRow.lQty, 1)
  Quit method join(lList.1.lQty, ' ', lList.2.lQty, ' ', lRow.lQty)
method add
parameter pTarget fieldref
parameter pBy integer
  Calculate pTarget as pTarget + pBy
method read
parameter pTarget fieldref
  Quit method pTarget
method readOn
parameter pTarget fieldref
local lRead integer
  Do method add (pTarget, 1)
  Do method read (pTarget) Returns lRead
  Quit method lRead
method values
local lQty integer
local lA integer
local lB integer
local lC integer
  Calculate lQty as 5
  Do method read (7) Returns lA
  Do method readOn (lQty * 2) Returns lB
  Do method readOn (lQty) Returns lC
  Quit method join(lA, ' ', lB, ' ', lC, ' ', lQty)
method aListMadeByAFunction
local lList list
local lName character 10
local lQty integer
local lText character 100
local lLine itemref
  Do lList.$definewith(lName, lQty)
  Do lList.$add('nails', 10)
  Do method restock (list(lList), lLine) Returns lText
  Quit method join(lText, ' / ', lList.$linecount, lList.1.lName, lList.1.lQty, ' / ', lLine.lName, lLine.lQty)
method restock
parameter pLines fieldref
parameter pAdded fieldref
  Calculate pLines.1.lQty as pLines.1.lQty + 5
  Calculate pLines.1.lName as 'NAILS'
  Do pLines.$add('tacks', 1)
  Calculate pLines.2.lQty as 2
  Do pLines.$first(0, 1) Returns pAdded
  Quit method join(pLines.$linecount, pLines.1.lName, pLines.1.lQty, pLines.2.lName, pLines.2.lQty)
method currentLine
local lList list
local lName character 10
local lQty integer
local lText character 100
  Do lList.$definewith(lName, lQty)
  Do lList.$add('nails', 10)
  Do lList.$add('screws', 20)
  Do lList.$add('bolts', 30)
  Calculate lList.$currentline as 1
  Do method toLine (lList, 2) Returns lText
  Quit method join(lText, ' / ', lList.$line, ' ', lList.$currentline, lList.lName)
method toLine
parameter pLines fieldref
parameter pTo integer
  Calculate pLines.$currentline as pTo
  Calculate pLines.$line as 3
  Quit method join(pLines.$line, ' ', pLines.$currentline, pLines.lName)
method ofTheInstance
local lKeeper object
  Do $clib.$classes.Keeper.$new() Returns lKeeper
  Quit method lKeeper.$run()
)";

// Calls of the running instance written as a line ("Do $cinst.$m(...)") pass the fields the
// line names, as "Do method" does.
const char* keeperSource = R"(class Keeper
kind object
method $run
local lList list
local lName character 10
local lN integer
local lCopy integer
  Do lList.$definewith(lName)
  Do $cinst.$fill(lList, 'a')
  Do $cinst.$fill(lList, 'b')
  Do $cinst.$bump(lN)
  Do $cinst.$bump(lN) Returns lCopy
  Do $cinst.$bump(lN * 10) Returns lCopy
  Quit method join(lList.$linecount, lList.2.lName, ' ', lN, ' ', lCopy)
method $fill
parameter pList fieldref
parameter pName character 10
  Do pList.$add(pName)
method $bump
parameter pN fieldref
  Calculate pN as pN + 1
  Quit method pN
)";

class FieldRefParams : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Refs.cls", source}, {"Keeper.cls", keeperSource}}, "Refs");
    }
};

TEST_F(FieldRefParams, CellsAndRowColumnsAreChangedWhereTheCallerHoldsThem)
{
    EXPECT_EQ(run("cells"), "14 23 51");
}

TEST_F(FieldRefParams, AValueThatNamesNothingIsTheMethodsOwnToChange)
{
    // Changed by a method it is passed on to, and read there again; the caller's variable in
    // the calculation stays as it was.
    EXPECT_EQ(run("values"), "7 11 6 6");
}

TEST_F(FieldRefParams, AListThatNamesNothingIsChangedCellByCellAndItsLinesOutliveTheCall)
{
    // The method's changes to lines and cells stay in its own list; the caller's list is as it
    // was, and the line handed back still reads the method's list after the call.
    EXPECT_EQ(run("aListMadeByAFunction"), "2NAILS15tacks2 / 1nails10 / tacks2");
}

TEST_F(FieldRefParams, AListPassedByReferenceAnswersItsLineNamesAsTheCallersListDoes)
{
    // The current line set through the parameter is the caller's list's; $line reads that line
    // and takes no value, through the parameter as on the list itself.
    EXPECT_EQ(run("currentLine"), "2 2screws / 2 2screws");
}

TEST_F(FieldRefParams, CallsOfTheInstanceWrittenAsALineReachTheCallersFields)
{
    // A list and a number named on the line are changed where the caller holds them; a
    // calculation still gives the method a value of its own.
    EXPECT_EQ(run("ofTheInstance"), "2b 2 21");
}

}  // namespace
