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
)";

const char* counterSource = R"(class Counter
kind object
instancevar iStep integer
instancevar iCalls integer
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
    std::string value;
    both("missing", value);
    EXPECT_NE(value.find(' '), std::string::npos);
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
