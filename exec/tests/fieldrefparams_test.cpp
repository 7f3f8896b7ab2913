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
)";

class FieldRefParams : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Refs.cls", source}}, "Refs");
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

}  // namespace
