// Calls of the running instance inside calculations ($cinst.$m(...) read by operators): a path
// read once per context and lent to later runs must give exactly what reading it every time
// gives. Every method here runs both ways and the values must agree; the counts show whether
// chains were kept and lent.
#include <string>
#include <vector>

#include "calc/compiled.h"
#include "exec/methodcache.h"
#include "exec/tests/sourcelibrary.h"

namespace {

const char* mainSource = R"(class Calls
kind code
method loop
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$loop(50) Returns lX
  Quit method lX
method twoInstances
local lA object
local lB object
local lI integer
local lText character 200
  Do $clib.$classes.Counter.$new() Returns lA
  Do $clib.$classes.Counter.$new() Returns lB
  Do lA.$setStep(3)
  Do lB.$setStep(100)
  For lI from 1 to 3 step 1
    Calculate lText as join(lText, lA.$scaled(lI), ' ', lB.$scaled(lI), ' ')
  End For
  Quit method lText
method recursion
parameter pDepth integer
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$down(pDepth) Returns lX
  Quit method lX
method missing
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$callsMissing() Returns lX
  Quit method join(lX, ' ', #ERRCODE)
method reversible
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$reversibleLoop(20) Returns lX
  Quit method lX
method changing
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$changingLoop(12) Returns lX
  Quit method lX
method types
local lA object
local lText character 1000
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$typesLoop() Returns lText
  Quit method lText
method chained
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$chainedLoop(5) Returns lX
  Quit method lX
)";

const char* counterSource = R"(class Counter
kind object
instancevar iStep integer
instancevar iCalls integer
instancevar iLong character 1000
method $loop
parameter pCount integer
local lI integer
local lX integer
  Repeat
    Calculate lI as lI + 1
    Calculate lX as lX + $cinst.$addOne(lI) * 2
  Until lI >= pCount
  Quit method lX
method $addOne
parameter pN integer
  Calculate iCalls as iCalls + 1
  Quit method pN + 1
method $setStep
parameter pStep integer
  Calculate iStep as pStep
method $scaled
parameter pN integer
local lX integer
  Calculate lX as $cinst.$times(pN) + 0
  Quit method lX
method $times
parameter pN integer
  Quit method pN * iStep
method $down
parameter pN integer
local lX integer
  If pN <= 0
    Quit method 0
  End If
  Calculate lX as $cinst.$down(pN - 1) + 1
  Quit method lX
method $callsMissing
local lI integer
local lX integer
  For lI from 1 to 3 step 1
    Calculate lX as lX + $cinst.$nosuch(lI) + 1
  End For
  Quit method lX
method $reversibleLoop
parameter pCount integer
local lI integer
local lX integer
  Begin reversible block
    Calculate iStep as 7
  End reversible block
  For lI from 1 to pCount step 1
    Calculate lX as lX + $cinst.$times(lI) * 1
  End For
  Quit method lX
method $changingLoop
parameter pCount integer
local lI integer
local lX integer
  For lI from 1 to pCount step 1
    Calculate iStep as mod(lI, 4)
    Calculate lX as lX * 2 - $cinst.$times(lI) * 3
  End For
  Quit method lX
method $typesLoop
local lI integer
local lText character 1000
local lB boolean
local lN number 2dp
local lD date
local lList list
  Do lList.$definewith(lI)
  Do lList.$add(1)
  Do lList.$add(2)
  For lI from 1 to 30 step 1
    Calculate iLong as join(iLong, 'xxxxxxxxxx')
  End For
  For lI from 1 to 3 step 1
    Calculate lN as $cinst.$number(lI) * 1
    Calculate lD as $cinst.$date(lI) + 0
    Calculate lText as join(lText, lN, ' ', lD, ' ')
    Calculate lB as $cinst.$text(lI) = join('text ', lI)
    Calculate lText as join(lText, lB, ' ')
    Calculate lB as $cinst.$long() = iLong
    Calculate lText as join(lText, lB, ' ')
    Calculate lB as $cinst.$flag(lI) | 0
    Calculate lText as join(lText, lB, ' ')
    Calculate lB as $cinst.$list() = lList
    Calculate lText as join(lText, lB, ' ')
    Calculate lB as $cinst.$nothing() = ''
    Calculate lText as join(lText, lB, ' ')
    Calculate lB as $cinst.$self() = ''
    Calculate lText as join(lText, lB, ';')
  End For
  Quit method lText
method $number
parameter pN integer
  Quit method pN / 4
method $date
parameter pN integer
  Quit method addmonths(date('2026-01-31', 'Y-M-D'), pN)
method $text
parameter pN integer
  Quit method join('text ', pN)
method $long
  Quit method iLong
method $flag
parameter pN integer
  Quit method mod(pN, 2) = 1
method $list
local lList list
local lI integer
  Do lList.$definewith(lI)
  Do lList.$add(1)
  Do lList.$add(2)
  Quit method lList
method $nothing
  Quit method
method $self
local lRef itemref
  Calculate lRef as $clib.$classes.$findname('Counter')
  Quit method lRef
method $chainedLoop
parameter pCount integer
local lI integer
local lX integer
  For lI from 1 to pCount step 1
    Calculate lX as lX + $cinst.$addOne(lI) + $cinst.$times(lI) * 0 + iCalls
  End For
  Quit method lX
)";

class HeldChains : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Calls.cls", mainSource}, {"Counter.cls", counterSource}}, "Calls");
    }
    void TearDown() override
    {
        calcform::useHeldChains(true);
        SourceLibraryTest::TearDown();
    }
    // The method's value read afresh every time, then with held chains: the two must agree. The
    // counts of the second run.
    calcform::heldChainCounts both(const char* method, std::string& value, int parameter = -1)
    {
        calcform::useHeldChains(false);
        std::vector<int> parameters;
        if (parameter >= 0)
            parameters.push_back(parameter);
        std::string fresh = run(method, parameters);
        calcform::useHeldChains(true);
        calcform::heldChainsSeen(true);
        value = run(method, parameters);
        EXPECT_EQ(value, fresh) << method;
        return calcform::heldChainsSeen(true);
    }
};

TEST_F(HeldChains, ACallInALoopReadsItsPathOnceAndAgrees)
{
    std::string value;
    calcform::heldChainCounts c = both("loop", value);
    // The sum of 2 * (i + 1) for i from 1 to 50.
    EXPECT_EQ(value, "2650");
    EXPECT_EQ(c.kept, 1);
    EXPECT_EQ(c.lent, 49);
    // Every lent run called on the member the chain names, resolved once.
    EXPECT_EQ(c.onOwner, 49);
}

TEST_F(HeldChains, ValuesOfEveryTypeArriveAsWhenReadAfresh)
{
    // Numbers, dates, short and long texts, booleans, lists, no value and an item reference,
    // each returned by calls that run on the held member from the second round on (those whose
    // steps keep a chain of their own).
    std::string value;
    calcform::heldChainCounts c = both("types", value);
    EXPECT_EQ(value.substr(0, value.find(';')), "0.25 Feb 28 26 YES YES YES YES YES NO");
    EXPECT_GT(c.onOwner, 0);
}

TEST_F(HeldChains, SeveralCallsInOneCalculationAndTheCountTheyChange)
{
    // Three steps of one calculation, each with a slot of its own, while each call of $addOne
    // changes the instance variable the calculation reads after it.
    std::string value;
    calcform::heldChainCounts c = both("chained", value);
    // lX gains (i + 1) + iCalls for i = 1..5, iCalls counting the calls so far.
    EXPECT_EQ(value, std::to_string((2 + 3 + 4 + 5 + 6) + (1 + 2 + 3 + 4 + 5)));
    EXPECT_GE(c.onOwner, 2 * 4);
}

TEST_F(HeldChains, EachInstanceReadsItsOwnChain)
{
    // One step, two instances: a chain kept for one must never serve the other.
    std::string value;
    calcform::heldChainCounts c = both("twoInstances", value);
    EXPECT_EQ(value, "3 100 6 200 9 300 ");
    EXPECT_GE(c.kept, 2);
}

TEST_F(HeldChains, RecursionThroughTheSameStepAndItsLimit)
{
    // Every level evaluates the same step in a context of its own while the outer levels still
    // read theirs; past the nesting limit the call fails the same way both ways.
    std::string value;
    both("recursion", value, 12);
    EXPECT_EQ(value, "12");
    both("recursion", value, 40);
    EXPECT_EQ(run("recursion", {40}), value);
}

TEST_F(HeldChains, AMissingMethodFailsAsWhenReadAfresh)
{
    // The failure inside the called method is shown once and stops the method that waits for
    // it, both ways: the line after the call never runs.
    std::string value;
    both("missing", value);
    EXPECT_EQ(value.find(' '), std::string::npos) << value;
}

TEST_F(HeldChains, ReversibleBlocksAndValuesChangingBetweenCalls)
{
    std::string value;
    both("reversible", value);
    // The block puts iStep back when the method ends; inside the loop it is 7.
    EXPECT_EQ(value, std::to_string(7 * 210));
    calcform::heldChainCounts c = both("changing", value);
    EXPECT_EQ(c.kept, 1);
    EXPECT_EQ(c.lent, 11);
}

TEST_F(HeldChains, TheMethodCacheDiscardedBetweenRuns)
{
    std::string first;
    both("loop", first);
    MCACHEfreeAll();
    EXPECT_EQ(run("loop"), first);
}

}  // namespace
