// Calls of one-line methods worked out in place: every method here runs with calls made as usual,
// then with calls in place, and the two must agree; the count shows whether calls ran in place.
#include <string>
#include <vector>

#include "exec/instcallsinplace.h"
#include "exec/methodcache.h"
#include "exec/tests/sourcelibrary.h"

namespace {

const char* mainSource = R"(class Calls
kind code
method loop
parameter pCount integer
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$loop(pCount) Returns lX
  Quit method lX
method numbers
local lA object
local lText character 500
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$numbers() Returns lText
  Quit method lText
method failing
local lA object
local lText character 500
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$failing() Returns lText
  Quit method join(lText, ' ', #ERRCODE)
method deep
parameter pDepth integer
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$down(pDepth) Returns lX
  Quit method lX
method classes
local lA object
local lI integer
local lX integer
local lText character 300
  For lI from 1 to 6 step 1
    If mod(lI, 2) = 0
      Do $clib.$classes.Counter.$new() Returns lA
    Else
      Do $clib.$classes.Doubler.$new() Returns lA
    End If
    Calculate lX as lA.$addOne(lI) * 1
    Calculate lText as join(lText, lX, ' ', lA.$viaInstance(lI), ' ')
  End For
  Quit method lText
method reversible
local lA object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$reversible() Returns lX
  Quit method join(lX, ' ', lA.$step())
method passed
local lA object
local lText character 500
  Do $clib.$classes.Counter.$new() Returns lA
  Do lA.$passed() Returns lText
  Quit method lText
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
    Calculate lX as lX + $cinst.$addOne(lI) * 2 - $cinst.$sum(lI, lX)
  Until lI >= pCount
  Quit method lX
method $addOne
parameter pN integer
  Quit method pN + 1
method $sum
parameter pA integer
parameter pB integer
  Quit method pA * 3 - pB / 4
method $viaInstance
parameter pN integer
  Quit method $cinst.$addOne(pN) + 10
method $quarter
parameter pN integer
  Quit method pN / 4
method $rounded
parameter pN number 1dp
  Quit method pN
method $whole
parameter pN number 0dp
  Quit method pN * 2
method $flag
parameter pN integer
  Quit method mod(pN, 2) = 1
method $less
parameter pA integer
parameter pB integer
  Quit method pA < pB
method $numbers
local lI integer
local lN number 2dp
local lM number 1dp
local lText character 500
  For lI from 1 to 4 step 1
    Calculate lN as lI / 3
    Calculate lM as lI / 4
    Calculate lText as join(lText, $cinst.$quarter(lI), ' ', $cinst.$rounded(lM), ' ', $cinst.$rounded(lN), ' ')
    Calculate lText as join(lText, $cinst.$whole(lN), ' ', $cinst.$flag(lI), ' ', $cinst.$less(lI, 3), '; ')
  End For
  Quit method lText
method $ratio
parameter pN integer
  Quit method 12 / (pN - 2)
method $failing
local lI integer
local lText character 500
  For lI from 1 to 4 step 1
    Calculate lText as join(lText, $cinst.$ratio(lI), ' ')
  End For
  Quit method lText
method $down
parameter pN integer
local lX integer
  If pN <= 1
    Calculate lX as $cinst.$addOne(pN) - 1
    Quit method lX
  End If
  Calculate lX as $cinst.$down(pN - 1) + 1
  Quit method lX
method $times
parameter pN integer
  Quit method pN * iStep
method $step
  Quit method iStep
method $reversible
local lX integer
  Calculate iStep as 5
  Begin reversible block
    Calculate iStep as 7
    Calculate lX as $cinst.$addOne(iStep) + $cinst.$times(2)
  End reversible block
  Calculate lX as lX + $cinst.$addOne(iStep)
  Quit method lX
method $counted
parameter pN integer
  Calculate iCalls as iCalls + 1
  Quit method pN + iCalls
method $passed
local lI integer
local lC character 10
local lText character 500
  Calculate lC as '41'
  For lI from 1 to 3 step 1
    Calculate lText as join(lText, $cinst.$addOne(lI + 1), ' ', $cinst.$addOne(lC), ' ', $cinst.$addOne(7), ' ')
    Calculate lText as join(lText, $cinst.$addOne(), ' ', $cinst.$sum(lI), ' ', $cinst.$addOne(lI, 99), ' ')
    Calculate lText as join(lText, $cinst.$addOne($cinst.$counted(lI)), ' ', $cinst.$counted(lI), '; ')
  End For
  Quit method lText
)";

// A subclass whose override is the method its instances' calls reach.
const char* doublerSource = R"(class Doubler
kind object
superclass Counter
method $addOne
parameter pN integer
  Quit method pN * 2 + 1
)";

class CallsInPlace : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Calls.cls", mainSource}, {"Counter.cls", counterSource}, {"Doubler.cls", doublerSource}},
                    "Calls");
    }
    void TearDown() override
    {
        EXECsetCallsInPlace(true);
        SourceLibraryTest::TearDown();
    }
    // The method's value with every call made, then with calls in place: the two must agree. The
    // calls that ran in place.
    long both(const char* method, std::string& value, std::vector<int> parameters = {})
    {
        EXECsetCallsInPlace(false);
        EXECcallsInPlaceCount(true);
        std::string made = run(method, parameters);
        EXPECT_EQ(EXECcallsInPlaceCount(true), 0) << method;
        EXECsetCallsInPlace(true);
        value = run(method, parameters);
        EXPECT_EQ(value, made) << method;
        return EXECcallsInPlaceCount(true);
    }
};

TEST_F(CallsInPlace, OneLineCallsInALoopAgreeAndRunInPlace)
{
    std::string value;
    long inPlace = both("loop", value, {40});
    // The first calls of each method are made (they cache its line and plan), the rest run in place.
    EXPECT_GT(inPlace, 2 * 40 - 10);
    std::string again;
    both("loop", again, {40});
    EXPECT_EQ(again, value);
}

TEST_F(CallsInPlace, NumbersPlacesAndComparisonsComeBackAsFromACall)
{
    // Fractions of integers, numbers of the parameter's places and of others (rounded by the
    // parameter as a call stores them), booleans from comparisons.
    std::string value;
    long inPlace = both("numbers", value);
    // 1 / 4 as the calculation gives it; 0.25 into one place is 0.3; 0.33 into none is 0.
    EXPECT_EQ(value.substr(0, value.find(';')), ".25 0.3 0.3 0 1 1");
    EXPECT_GT(inPlace, 0);
}

TEST_F(CallsInPlace, ADivisionByZeroFailsAsTheCallFails)
{
    // The call with pN = 2 divides by zero: it is made as usual and gives what such a call
    // gives, #ERRCODE as it leaves it; the other three run in place.
    std::string value;
    EXPECT_EQ(both("failing", value), 3);
    EXPECT_EQ(value, "-12 1e100 12 6  0");
}

TEST_F(CallsInPlace, TheNestingLimitHoldsForACallThatWouldRunInPlace)
{
    // The innermost level calls a one-line method: below the limit it runs in place, at the
    // limit it fails with 1065 both ways.
    // The innermost call is made at the depth asked for: 29 levels leave room for it, 30 do not.
    std::string value;
    both("deep", value, {5});
    for (int depth : {5, 28, 29, 30, 31}) {
        long inPlace = both("deep", value, {depth});
        EXPECT_EQ(value, depth < 30 ? std::to_string(depth) : std::string()) << depth;
        EXPECT_EQ(inPlace, depth < 30 ? 1 : 0) << depth;
        EXPECT_EQ(run("deep", {depth}), value) << depth;
    }
}

TEST_F(CallsInPlace, EachInstanceReachesItsOwnClassesMethod)
{
    // One line calls the method of instances of a class and of its subclass in turn: each gets
    // its own class's method, whether called from outside or by the instance itself.
    std::string value;
    long inPlace = both("classes", value);
    EXPECT_EQ(value, "3 13 3 13 7 17 5 15 11 21 7 17 ");
    EXPECT_GT(inPlace, 0);
}

TEST_F(CallsInPlace, ReversibleBlocksAndInstanceVariablesRead)
{
    // $times reads an instance variable: always a call. The block puts iStep back when the
    // method ends: 8 + 14, then 8 again.
    std::string value;
    both("reversible", value);
    EXPECT_EQ(value, "30 5");
}

TEST_F(CallsInPlace, ParametersThatAreNotPlainVariablesMakeTheCall)
{
    // Sums, texts, literals, missing and extra parameters, and calls among the parameters (which
    // must run once each, as they change the instance).
    std::string value;
    both("passed", value);
    EXPECT_EQ(value.substr(0, value.find(';')), "3 42 8 1 3 2 3 3");
}

TEST_F(CallsInPlace, TheMethodCacheDiscardedBetweenRuns)
{
    std::string first;
    both("loop", first, {10});
    MCACHEfreeAll();
    EXPECT_EQ(run("loop", {10}), first);
    EXPECT_GT(EXECcallsInPlaceCount(true), 0);
}

}  // namespace
