// What a line's Returns field receives when it is an item reference variable: each item handed
// back points the variable at it, a method that hands back nothing leaves it referring to nothing,
// and what the variable pointed at before is left as it was, whether the line it named is still
// there or was removed.
#include <string>

#include "exec/tests/sourcelibrary.h"

namespace {

const char* source = R"(class Refs
kind code
classvar cList list
classvar cName character 10
classvar cCount integer
method setUp
  Do cList.$definewith(cName)
  Do cList.$add('ann')
  Do cList.$add('bob')
  Do cList.$add('cy')
method names
  Quit method join(cList.1.cName, ' ', cList.2.cName, ' ', cList.3.cName)
method lineOf
parameter pLine integer
  Quit method cList.[pLine]
method nothing
  Calculate cName as 'x'
method kinds
local lRef itemref
local lText character 80
local lNames character 40
  Do method setUp
  Do cList.$first() Returns lRef
  Do cList.$first(0, 1) Returns lRef
  Do method names Returns lNames
  Calculate lText as join(lRef.cName, ':', lNames)
  Do method lineOf (2) Returns lRef
  Do method names Returns lNames
  Calculate lText as join(lText, ' / ', lRef.cName, ':', lNames)
  Do cList.1 Returns lRef
  Do method names Returns lNames
  Calculate lText as join(lText, ' / ', lRef.cName, ':', lNames)
  Do method nothing Returns lRef
  Do method names Returns lNames
  Quit method join(lText, ' / ', len(lRef), ':', lNames)
method removed
local lRef itemref
  Do method setUp
  Do cList.$first() Returns lRef
  Do cList.$remove(1)
  Do cList.$first(0, 1) Returns lRef
  Quit method join(lRef.cName, ':', cList.1.cName, ' ', cList.2.cName, ' ', cList.$linecount)
method value
local lRef itemref
  Calculate cCount as 4
  Do lRef.$self.$assign($classvars.cCount)
  Do 5 + 2 Returns lRef
  Quit method join(cCount, ' ', lRef)
method walk
local lRef itemref
local lText character 200
  Calculate cCount as 0
  Do $clib.$classes.Refs.$methods.$first() Returns lRef
  While lRef
    Calculate lText as join(lText, ' ', lRef.$name)
    Do $clib.$classes.Refs.$methods.$next(lRef) Returns lRef
  End While
  Quit method join(trim(lText), ':', cCount, ':', len(lRef.$name))
method bump
  Calculate cCount as cCount + 1
  Quit method cCount
)";

class ReturnTargets : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Refs.cls", source}}, "Refs");
    }
};

TEST_F(ReturnTargets, AnItemReferenceIsPointedAtEachLineItIsHanded)
{
    // Do <calculation> and Do method each point it anew; a method that hands back nothing
    // leaves it referring to nothing, and the line it referred to as it was.
    EXPECT_EQ(run("kinds"), "cy:ann bob cy / bob:ann bob cy / ann:ann bob cy / 0:ann bob cy");
}

TEST_F(ReturnTargets, TheLineThatTookARemovedLinesNumberIsNotOverwritten)
{
    EXPECT_EQ(run("removed"), "cy:bob cy 2");
}

TEST_F(ReturnTargets, AWalkHandsTheReferenceOnAndEndsReferringToNothing)
{
    // $next takes the method the reference names, not what running it gives; after the last one
    // the answer is an empty reference, not a value written through to that method.
    EXPECT_EQ(run("walk"), "setUp names lineOf nothing kinds removed value walk bump:0:0");
}

TEST_F(ReturnTargets, AValueThatIsNoItemStillGoesWhereTheReferencePoints)
{
    EXPECT_EQ(run("value"), "7 7");
}

}  // namespace
