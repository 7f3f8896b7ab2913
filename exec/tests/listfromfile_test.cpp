// A list filled from a data file: each line takes its record's own connected (parent) record,
// not whichever parent record was current when the list was filled, and the records come in the
// order of the index of the field the line names.

#include <string>

#include "exec/tests/sourcelibrary.h"

namespace {

const char* owner = R"(class Owner
kind file
column OwnName character 20 indexed
)";

const char* pet = R"(class Pet
kind file
connect Owner
column PetName character 20 indexed
column PetKind character 10 indexed
)";

// The path of the data file is put in where @PATH@ stands.
const char* pets = R"(class Pets
kind code
method fill
local lList list
local lText character 200
local lN integer
  Create data file @PATH@
  Set main file {Owner}
  Prepare for insert
  Calculate OwnName as 'Ann'
  Update files
  Set main file {Pet}
  Prepare for insert
  Calculate PetName as 'Rex'
  Calculate PetKind as 'dog'
  Update files
  Set main file {Owner}
  Prepare for insert
  Calculate OwnName as 'Bob'
  Update files
  Set main file {Pet}
  Prepare for insert
  Calculate PetName as 'Ace'
  Calculate PetKind as 'rat'
  Update files
  Prepare for insert
  Calculate PetName as 'Tib'
  Calculate PetKind as 'cat'
  Update files
  ; Ann's record is current again before the list is filled.
  Single file find for OwnName {'Ann'}
  Use list lList
  Make list columns {PetName, OwnName}
  Fill list from data file for PetName
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, trim(lList.[lN].PetName), ':', trim(lList.[lN].OwnName), ' ')
  End For
  Calculate lText as join(lText, #F)
  ; In the order of the kinds, and of the names when the line names a column without an index.
  Do lList.$clear()
  Fill list from data file for PetKind
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, ' ', trim(lList.[lN].PetName))
  End For
  Do lList.$clear()
  Fill list from data file for OwnName
  Calculate lText as join(lText, ' /')
  For lN from 1 to lList.$linecount step 1
    Calculate lText as join(lText, ' ', trim(lList.[lN].PetName))
  End For
  Quit method lText
)";

class ListFromFile : public DataFileLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openOverDataFile("listfile", "pets.df1", {{"Owner.cls", owner}, {"Pet.cls", pet}}, {"Pets.cls", pets}, "Pets");
    }
};

TEST_F(ListFromFile, LinesShowTheirOwnParentsInTheOrderOfTheNamedIndex)
{
    EXPECT_EQ(run("fill"), "Ace:Bob Rex:Ann Tib:Bob 1 Tib Rex Ace / Ace Rex Tib");
}

}  // namespace
