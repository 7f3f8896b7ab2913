// Item reference parameters given a variable that holds an item reference: the called method
// works on what the reference refers to (the caller's list), in the same class, in another
// class and when passed on again, as the caller does through its own variable.
#include <string>

#include "exec/tests/sourcelibrary.h"

namespace {

const char* source = R"(class Refs
kind code
method sameClass
local lList list
local lRef itemref
local lName character 10
  Do lList.$definewith(lName)
  Do lList.$add('nails')
  Do lList.$self Returns lRef
  Do method fill (lRef)
  Quit method join(lList.$linecount, ' ', lList.2.lName, lList.3.lName, ' ', lList.$currentline)
method fill
parameter pRef itemref
local lAdded integer
  Do pRef.$add('screws')
  Calculate lAdded as pRef.$add('bolts')
  Calculate pRef.$currentline as 2
method otherClass
local lList list
local lRef itemref
local lName character 10
  Do lList.$definewith(lName)
  Do lList.$self Returns lRef
  Call method Helper/$fill (lRef, 'tacks')
  Quit method join(lList.$linecount, ' ', lList.1.lName, lList.2.lName, ' ', lList.$currentline)
method emptyReference
local lRef itemref
local lText character 20
  Do method describe (lRef) Returns lText
  Quit method lText
method describe
parameter pRef itemref
  Quit method join('[', pRef, ']')
method ownName
local lList list
local lRef itemref
local lName character 10
local lText character 40
local lPassed character 40
  Do lList.$definewith(lName)
  Do lList.$self Returns lRef
  Calculate lText as lRef.$name
  Do method nameOf (lRef) Returns lPassed
  Quit method join(lText, ' ', lRef.$name, ' ', lRef.$type, ' ', lPassed)
method nameOf
parameter pRef itemref
  Quit method join(pRef.$name, '/', pRef.$linecount)
)";

// Passes the reference on to a method of its own before using it itself.
const char* helperSource = R"(class Helper
kind code
method $fill
parameter pRef itemref
parameter pName character 10
  Do method addOne (pRef, pName)
  Do pRef.$add(join(pName, '!'))
  Calculate pRef.$currentline as pRef.$linecount
method addOne
parameter pLines itemref
parameter pName character 10
  Do pLines.$add(pName)
)";

class ItemRefParams : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Refs.cls", source}, {"Helper.cls", helperSource}}, "Refs");
    }
};

TEST_F(ItemRefParams, TheCalledMethodAddsLinesAndSetsTheCurrentLineOfTheCallersList)
{
    EXPECT_EQ(run("sameClass"), "3 screwsbolts 2");
}

TEST_F(ItemRefParams, AReferencePassedToAnotherClassAndOnAgainStillReachesTheCallersList)
{
    EXPECT_EQ(run("otherClass"), "2 tackstacks! 2");
}

TEST_F(ItemRefParams, AReferenceThatHoldsNothingIsPassedAsNothing)
{
    EXPECT_EQ(run("emptyReference"), "[]");
}

// The reference's own members are those of the local list it names, read in the method that
// holds the list and in one it is handed to.
TEST_F(ItemRefParams, AReferenceToALocalListAnswersTheListsNameAndType)
{
    const std::string got = run("ownName");
    EXPECT_EQ(got.substr(0, 12), "lList lList ");
    EXPECT_EQ(got.substr(got.size() - 8), " lList/0");
}

}  // namespace
