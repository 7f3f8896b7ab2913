// A search class's calculation line that compares a column with a value ("Deposit < 15") is
// tested as a comparison of that column of the record being read, the column of the class's own
// library: it is not read from a file class of no library, which has no record and would answer
// as if every column were empty (every record below 15, none equal to anything).

#include <string>

#include "exec/tests/sourcelibrary.h"

namespace {

const char* form = R"(class fForm
kind file
column FormName character 4 indexed
column Teacher character 20
)";

const char* pupil = R"(class fPupil
kind file
connect fForm
column PupilName character 30 indexed
column Deposit number 2dp
)";

// Each search is one calculation line; the program fills a list through each in turn.
const char* low = "class sLow\nkind search\nline calculation Deposit < 15\n";
const char* named = "class sNamed\nkind search\nline calculation PupilName = 'Amy'\n";
const char* teacher = "class sTeacher\nkind search\nline calculation fForm.Teacher = 'Dunn'\n";
const char* both = "class sBoth\nkind search\nline calculation fPupil.Deposit >= 15 & len(PupilName) = 3\n";

// The path of the data file is put in where @PATH@ stands.
const char* trip = R"(class Trip
kind code
method fill
local lList list
local lText character 200
local lN integer
local lS integer
  Create data file @PATH@
  Do method pupil ('7A', 'Dunn', 'Amy', 30)
  Do method pupil ('7A', 'Dunn', 'Cal', 10)
  Do method pupil ('7B', 'Hale', 'Dee', 0)
  Do method pupil ('7B', 'Hale', 'Eve', 15)
  Set main file {fPupil}
  Use list lList
  Make list columns {PupilName}
  For lS from 1 to 4 step 1
    Use search class [pick(lS - 1, 'sLow', 'sNamed', 'sTeacher', 'sBoth')]
    Do lList.$clear()
    Fill list from data file for PupilName (Option 2)
    Calculate lText as join(lText, '/')
    For lN from 1 to lList.$linecount step 1
      Calculate lText as join(lText, ' ', trim(lList.[lN].PupilName))
    End For
  End For
  Drop search class
  Quit method lText
method pupil
parameter pForm character 4
parameter pTeacher character 20
parameter pName character 30
parameter pDeposit number 2dp
  Set main file {fForm}
  Single file find for FormName {pForm}
  If flag false
    Prepare for insert
    Calculate FormName as pForm
    Calculate Teacher as pTeacher
    Update files
  End If
  Set main file {fPupil}
  Prepare for insert
  Calculate PupilName as pName
  Calculate Deposit as pDeposit
  Update files
)";

class SearchClassCalculations : public DataFileLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openOverDataFile("searchcalc", "trip.df1",
                         {{"fForm.cls", form},
                          {"fPupil.cls", pupil},
                          {"sLow.cls", low},
                          {"sNamed.cls", named},
                          {"sTeacher.cls", teacher},
                          {"sBoth.cls", both}},
                         {"Trip.cls", trip}, "Trip");
    }
};

TEST_F(SearchClassCalculations, AColumnComparedWithAValueReadsTheRecord)
{
    // Below 15; named Amy; of Dunn's form (a connected file's column); 15 or more and three letters.
    EXPECT_EQ(run("fill"), "/ Cal Dee/ Amy/ Amy Cal/ Amy Eve");
}

}  // namespace
