// Counted loops over variables that are not plain numbers: a date counts in days, from and to the
// dates its line gives, whatever form the dates were made in.
#include <string>

#include "exec/tests/sourcelibrary.h"

namespace {

const char* source = R"(class Loops
kind code
method days
local lDate date
local lText character 200
local lN integer
  For lDate from date('2026-12-30', 'Y-M-D') to date('2027-01-02', 'Y-M-D') step 1
    Calculate lText as join(lText, day(lDate), ' ')
    Calculate lN as lN + 1
    If lN > 10
      Break to end of loop
    End If
  End For
  Quit method join(lText, year(lDate))
method everyOtherDay
local lDate date
local lEnd date
local lN integer
  Calculate lEnd as date('2026-03-01', 'Y-M-D')
  For lDate from lEnd - 6 to lEnd step 2
    Calculate lN as lN + 1
  End For
  Quit method join(lN, ' ', day(lDate))
)";

class LoopVariables : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Loops.cls", source}}, "Loops");
    }
};

TEST_F(LoopVariables, ADateCountsInDaysBetweenTheDatesOfItsLine)
{
    EXPECT_EQ(run("days"), "30th 31st 1st 2nd 2027");
    EXPECT_EQ(run("everyOtherDay"), "4 1st");
}

}  // namespace
