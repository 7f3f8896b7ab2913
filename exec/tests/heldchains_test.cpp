// Calls of the running instance inside calculations ($cinst.$m(...) read by operators): a path
// read once per context and lent to later runs must give exactly what reading it every time
// gives. Every method here runs both ways and the values must agree; the counts show whether
// chains were kept and lent.
#include "exec/tests/support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/libsource.h"
#include "app/startup.h"
#include "calc/compiled.h"
#include "core/file.h"
#include "exec/methodcache.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"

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

class HeldChains : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        APPregisterLayers();
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        std::string templ = root + "/heldchains-XXXXXX";
        dir = ::mkdtemp(templ.data());
        file = dir + "/calls.lib";
        LSclass calls, counter;
        LSerror error;
        ASSERT_TRUE(LSparseClass("Calls.cls", mainSource, calls, error)) << error.text();
        ASSERT_TRUE(LSparseClass("Counter.cls", counterSource, counter, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary({calls, counter}, file, error), 0) << error.text();
        LIBopenArgs args;
        bool converted = false;
        ASSERT_EQ(lib.open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        LIBappendOpenLibrary(&lib);
        int kind = 0;
        ASSERT_TRUE(lib.findClassByName(str255("Calls", STRtagInternal), classNumber, kind, true, true));
    }
    void TearDown() override
    {
        calcform::useHeldChains(true);
        main->clear();
        MCACHEfreeAll();
        LIBremoveOpenLibrary(&lib);
        lib.close();
        ::unlink(file.c_str());
        ::rmdir(dir.c_str());
        ExecTest::TearDown();
    }
    // Runs a class method as a queued call runs; its value as text, or "error N".
    std::string run(const char* method, int parameter = -1)
    {
        int error = 0;
        INSTFMT format(&lib, classNumber, error);
        bool parens = false;
        if (error || !format.selectMethodByNameValue(0, str255(method, STRtagInternal), 0, &parens))
            return "no method";
        methodcall* call = methodcall::initForClass(&lib, classNumber, 0, int16_t(format.method()));
        fldval value;
        if (parameter >= 0) {
            value.setLong(parameter);
            fldval* values[1] = {&value};
            call->assignParameters(1, values);
        }
        main->pushHead(call);
        fldval result;
        str255 text;
        main->dispatchEvents(call, &result, error, text);
        if (error)
            return "error " + std::to_string(error);
        str255 shown;
        result.getChar(shown);
        return std::string(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length()));
    }
    // The method's value read afresh every time, then with held chains: the two must agree. The
    // counts of the second run.
    calcform::heldChainCounts both(const char* method, std::string& value, int parameter = -1)
    {
        calcform::useHeldChains(false);
        std::string fresh = run(method, parameter);
        calcform::useHeldChains(true);
        calcform::heldChainsSeen(true);
        value = run(method, parameter);
        EXPECT_EQ(value, fresh) << method;
        return calcform::heldChainsSeen(true);
    }
    std::string dir, file;
    tqappfile lib;
    int32_t classNumber = 0;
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
    EXPECT_EQ(run("recursion", 40), value);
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
