// Compiled loops beside the usual road: every method here runs both ways and must give the same
// value, while the counts show which loops ran compiled and where a line was handed back.
#include "exec/tests/sourcelibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/startup.h"
#include "core/file.h"
#include "exec/compiledloops.h"
#include "exec/errnums.h"
#include "exec/methodcache.h"
#include "exec/seqlog.h"
#include "core/ticks.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

const char* source = R"(class Loops
kind code
classvar cList list
classvar cValue integer
classvar cName character 10
classvar cTotal integer
method sums
local lI integer
local lX integer
local lY number
  Calculate cTotal as 0
  For lI from 1 to 1000 step 1
    Calculate lX as lX + lI
    Calculate lY as lY - 3
    Calculate cTotal as cTotal + 2
  End For
  Quit method join(lX, ' ', lY, ' ', cTotal, ' ', lI)
method overflow
local lI integer
local lX integer
  For lI from 1 to 10 step 1
    Calculate lX as lX + 1000000000
  End For
  Quit method lX
method bigger
local lI integer
local lN number
  For lI from 1 to 10 step 1
    Calculate lN as lN + 1000000000
  End For
  Quit method lN
method division
local lI integer
local lN number
  For lI from 1 to 9 step 1
    Calculate lN as lN + 12 / (lI - 5)
  End For
  Quit method lN
method text
local lI integer
local lC character 10
  For lI from 1 to 5 step 1
    Calculate lC as lI + 1
  End For
  Quit method lC
method steps
local lI number
local lX number
  For lI from 10 to 1 step -0.5
    Calculate lX as lX + lI
  End For
  Quit method join(lX, ' ', lI)
method counter
local lI integer
local lX integer
  For lI from 1 to 100 step 1
    Calculate lI as lI + 1
    Calculate lX as lX + 1
  End For
  Quit method join(lX, ' ', lI)
method fill
parameter pCount integer
local lI integer
  Do cList.$definewith(cValue, cName)
  For lI from 1 to pCount step 1
    Do cList.$add(lI, join('n', lI))
  End For
  Quit method cList.$linecount
method listsum
parameter pFrom integer
parameter pTo integer
local lI integer
local lSum number
  For lI from pFrom to pTo step 1
    Calculate cList.$currentline as lI
    Calculate lSum as lSum + cList.cValue
  End For
  Quit method join(lSum, ' ', cList.$currentline)
method cellwrite
local lI integer
  For lI from 1 to 10 step 1
    Calculate cList.$currentline as lI
    Calculate cList.cValue as lI + 100
  End For
  Calculate cList.$currentline as 4
  Quit method cList.cValue
method namesum
local lI integer
local lSum number
  For lI from 1 to cList.$linecount step 1
    Calculate cList.$currentline as lI
    Calculate lSum as lSum + cList.cName
  End For
  Quit method lSum
method calls
local lI integer
local lX integer
  For lI from 1 to 500 step 1
    Do method addOne (lI) Returns lX
  End For
  Quit method lX
method addOne
parameter pN integer
  Quit method pN + 1
method callsHalf
local lI integer
local lH number
local lX integer
  For lI from 1 to 50 step 1
    Calculate lH as lI + 0.5
    Do method addOne (lH) Returns lX
  End For
  Quit method lX
method callsLonger
local lI integer
local lX integer
  For lI from 1 to 50 step 1
    Do method addTwo (lI) Returns lX
  End For
  Quit method lX
method addTwo
parameter pN integer
local lM integer
  Calculate lM as pN + 1
  Quit method lM + 1
method whileSums
parameter pCount integer
local lI integer
local lX integer
local lY number
  While lI < pCount
    Calculate lI as lI + 1
    Calculate lX as lI * 2 - lX
    Calculate lY as lY - lI
  End While
  Quit method join(lI, ' ', lX, ' ', lY)
method whileOverflow
local lI integer
local lX integer
  Calculate lX as 1
  While lI < 25
    Calculate lI as lI + 1
    Calculate lX as lX * 3
  End While
  Quit method lX
method whileHalves
parameter pStep number
local lI integer
local lX integer
local lY integer
  While lI < 9
    Calculate lI as lI + 1
    Calculate lY as lI * -3
    Calculate lX as lI * pStep / 2
  End While
  Quit method join(lI, ' ', lX, ' ', lY)
method whileCompares
local lI integer
local lN integer
local lX number
  While lI <= 10
    Calculate lI as lI + 1
  End While
  While 20 > lI
    Calculate lI as lI + 2
  End While
  While lI <> 30
    Calculate lI as lI + 1
  End While
  While lN = 0
    Calculate lN as lN + 1
  End While
  While lI >= 25
    Calculate lI as lI - 3
  End While
  While lN < lI
    Calculate lN as lN * 2
  End While
  Calculate lX as 1
  While lX < 5
    Calculate lX as lX + 1.5
  End While
  Quit method join(lI, ' ', lN, ' ', lX)
method whileDivision
parameter pFrom integer
local lI integer
local lN number
  Calculate lI as pFrom
  While 12 / lI < 100
    Calculate lN as lN + 12 / lI
    Calculate lI as lI - 1
  End While
  Quit method join(lI, ' ', lN)
method whileNever
local lX integer
  While lX > 0
    Calculate lX as lX + 1
  End While
  Quit method lX
method whileText
local lI integer
local lC character 10
  While lI < 5
    Calculate lI as lI + 1
    Calculate lC as lI * 2
  End While
  Quit method lC
method whileNested
local lI integer
local lJ integer
local lX integer
  While lI < 20
    Calculate lI as lI + 1
    For lJ from 1 to 3 step 1
      Calculate lX as lX + lJ
    End For
  End While
  Quit method lX
method whileReversible
local lI integer
local lX integer
  Begin reversible block
  While lI < 100
    Calculate lI as lI + 1
    Calculate lX as lX + lI
  End While
  End reversible block
  Quit method lX
method whileBreaks
local lI integer
local lX integer
  While lI < 1000
    Calculate lI as lI + 1
    Calculate lX as lX + 7
    If lI = 300
      Break to end of loop
    End If
  End While
  Quit method join(lI, ' ', lX)
method repeatSums
parameter pCount integer
local lI integer
local lX integer
  Repeat
    Calculate lI as lI + 1
    Calculate lX as lX + lI * 3 - 2
  Until lI >= pCount
  Quit method join(lI, ' ', lX)
method whileFirst
local lI integer
local lX integer
  While lI < 50
    Calculate lI as lI + 1
    Calculate lX as lX * 2 - lI + 7
  End While
  Quit method lX
method callsThree
parameter pCount integer
local lI integer
local lX integer
  For lI from 1 to pCount step 1
    Do method addThree (lI, lX) Returns lX
  End For
  Quit method lX
method addThree
parameter pN integer
parameter pX integer
local lY integer
  Calculate lY as pN * 2
  ; a comment line
  Calculate lY as lY - pX
  Quit method lY
method callsGrowing
local lI integer
local lX integer
  While lI < 40
    Calculate lI as lI + 1
    Do method twice (lX, lI) Returns lX
  End While
  Quit method lX
method twice
parameter pX integer
parameter pStep integer
local lY number 2dp
  Calculate lY as pX / 3
  Calculate lY as lY * 6 + pStep
  Quit method lY
method callsUnset
local lI integer
local lX integer
  For lI from 1 to 50 step 1
    Do method readsUnset (lI) Returns lX
  End For
  Quit method lX
method readsUnset
parameter pN integer
local lY integer
  Calculate lY as lY + pN
  Quit method lY + pN
method callsShort
local lI integer
local lX integer
  For lI from 1 to 50 step 1
    Do method addThree (lI) Returns lX
  End For
  Quit method lX
method callsDivide
local lI integer
local lX number
  For lI from -20 to 20 step 1
    Do method divide (lI) Returns lX
  End For
  Quit method lX
method divide
parameter pN integer
local lY number
  Calculate lY as 100 / pN
  Quit method lY + 1
method repeatDivision
local lI integer
local lN number
  Calculate lI as 5
  Repeat
    Calculate lI as lI - 1
    Calculate lN as lN + 1
  Until 10 / lI < 0
  Quit method join(lI, ' ', lN)
)";

class CompiledLoops : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Loops.cls", source}}, "Loops");
    }
    void TearDown() override
    {
        EXECsetCompiledLoops(true);
        SourceLibraryTest::TearDown();
    }
    // The method's value by the usual road, then compiled: the two must agree. The counts of the
    // compiled run.
    EXECloopCounts both(const char* method, std::string& value, std::vector<int> parameters = {})
    {
        EXECsetCompiledLoops(false);
        std::string usual = run(method, parameters);
        EXECsetCompiledLoops(true);
        EXECcompiledLoopCounts(true);
        value = run(method, parameters);
        EXPECT_EQ(value, usual) << method;
        return EXECcompiledLoopCounts(true);
    }
};

TEST_F(CompiledLoops, SumsRunCompiledAndAgreeWithTheUsualRoad)
{
    std::string value;
    EXECloopCounts c = both("sums", value);
    EXPECT_EQ(value, "500500 -3000 2000 1000");
    EXPECT_GE(c.bursts, 1);
    EXPECT_EQ(c.linesLeft, 0);
    // A counter changed by the body, a number counter stepped down by halves.
    for (const char* method : {"counter", "steps"}) {
        c = both(method, value);
        EXPECT_GE(c.bursts, 1) << method;
    }
    EXPECT_EQ(run("counter"), "50 100");
}

TEST_F(CompiledLoops, ALineTheRoadCannotTakeIsHandedToTheUsualRoad)
{
    struct Case {
        const char* method;
        bool compiled;   // a burst runs at all
        bool handedOn;   // and hands a line to the usual road
    };
    // An integer past its range and a division by zero (and what the usual road makes of each);
    // a number past the integers is still one the variable takes; a character variable is never
    // held by a burst.
    for (Case k : {Case{"overflow", true, true}, Case{"bigger", true, false}, Case{"division", true, true},
                   Case{"text", false, false}}) {
        std::string value;
        EXECloopCounts c = both(k.method, value);
        EXPECT_EQ(c.bursts > 0, k.compiled) << k.method;
        EXPECT_EQ(c.linesLeft > 0, k.handedOn) << k.method;
    }
    EXPECT_EQ(run("bigger"), "10000000000");
}

TEST_F(CompiledLoops, ListCellsAndCurrentLines)
{
    ASSERT_EQ(run("fill", {200}), "200");
    std::string value;
    EXECloopCounts c = both("listsum", value, {1, 200});
    EXPECT_EQ(value, "20100 200");
    EXPECT_GE(c.bursts, 1);
    EXPECT_EQ(c.linesLeft, 0);
    // Lines outside the list read empty cells: the usual road reads them.
    c = both("listsum", value, {0, 201});
    EXPECT_GT(c.linesLeft, 0);
    // A cell of characters is no number: every such line is read the usual way.
    c = both("namesum", value);
    EXPECT_GT(c.linesLeft, 0);
    // A cell as the target: the notation assigns it, the loop never runs compiled.
    c = both("cellwrite", value);
    EXPECT_EQ(value, "104");
    EXPECT_EQ(c.bursts, 0);
    // The list defined and filled again: the cells read are the new list's.
    ASSERT_EQ(run("fill", {20}), "20");
    c = both("listsum", value, {1, 20});
    EXPECT_EQ(value, "210 20");
}

TEST_F(CompiledLoops, CallsOfOneLineMethodsRunInTheLoop)
{
    std::string value;
    EXECloopCounts c = both("calls", value);
    EXPECT_EQ(value, "501");
    EXPECT_GE(c.bursts, 1);
    EXPECT_EQ(c.linesLeft, 0);
    // A number given to an integer parameter converts on the usual road; a method of two lines
    // runs in the loop too.
    c = both("callsHalf", value);
    EXPECT_GT(c.linesLeft, 0);
    c = both("callsLonger", value);
    EXPECT_EQ(value, "52");
    EXPECT_GE(c.bursts, 1);
    // The class's methods discarded (as when it changes): the call is made again before the
    // loop runs it compiled, and gives the same.
    MCACHEdiscardClass(THRVclassRef{&lib, classNumber});
    c = both("calls", value);
    EXPECT_EQ(value, "501");
    EXPECT_GE(c.bursts, 1);
}

TEST_F(CompiledLoops, WhileAndRepeatLoopsRunCompiledAndAgreeWithTheUsualRoad)
{
    struct Case {
        const char* method;
        std::vector<int> parameters;
        const char* value;  // "" where only the agreement counts
        bool compiled;      // a burst runs at all
        bool handedOn;      // and hands a line to the usual road
    };
    // Products and numbers in the body, the line the loop leaves the call at, a loop that never
    // runs, an integer past its range, a division by zero in the condition, a character variable,
    // a nested loop (only the inner one is compiled), a loop left by a line of its own, a loop
    // inside a reversible block (never compiled).
    for (const Case& k : {
             Case{"whileSums", {10000}, "10000 10000 -50005000", true, false},
             Case{"whileSums", {3}, "3 4 -6", true, false},
             Case{"whileNever", {}, "0", false, false},
             Case{"whileOverflow", {}, "", true, true},
             Case{"whileDivision", {6}, "", true, true},
             // Whole products (negative too) taken by integers in the loop; a half is not.
             // Each comparison of two integers, a literal on either side; one of numbers.
             Case{"whileCompares", {}, "24 32 5.5", true, false},
             Case{"whileHalves", {2}, "9 9 -27", true, false},
             Case{"whileHalves", {-4}, "9 -18 -27", true, false},
             Case{"whileHalves", {0}, "9 0 -27", true, false},
             Case{"whileHalves", {1}, "", true, true},
             Case{"whileText", {}, "10", false, false},
             Case{"whileNested", {}, "120", true, false},
             Case{"whileBreaks", {}, "300 2100", false, false},
             Case{"whileReversible", {}, "5050", false, false},
             Case{"repeatSums", {5000}, "", true, false},
             Case{"repeatSums", {1}, "1 1", false, false},
             Case{"repeatDivision", {}, "", true, true},
         }) {
        std::string value;
        EXECloopCounts c = both(k.method, value, k.parameters);
        if (*k.value) {
            EXPECT_EQ(value, k.value) << k.method;
        }
        EXPECT_EQ(c.bursts > 0, k.compiled) << k.method << " " << value;
        EXPECT_EQ(c.linesLeft > 0, k.handedOn) << k.method << " " << value;
    }
}

TEST_F(CompiledLoops, CallsOfMethodsOfSeveralLinesRunInTheLoop)
{
    struct Case {
        const char* method;
        std::vector<int> parameters;
        const char* value;
        bool compiled;  // a burst runs at all
        bool handedOn;  // and hands a line to the usual road
    };
    // A method of three lines and a comment; a number variable of two places rounding between
    // the lines (and an integer past its range); a method that reads a variable before it has a
    // value (never run in the loop); a parameter not passed; a division by zero in the method.
    for (const Case& k : {
             Case{"callsThree", {1000}, "1000", true, false},
             Case{"callsGrowing", {}, "", true, true},
             Case{"callsUnset", {}, "", false, false},
             Case{"callsShort", {}, "100", false, false},
             Case{"callsDivide", {}, "6", true, true},
         }) {
        std::string value;
        EXECloopCounts c = both(k.method, value, k.parameters);
        if (*k.value) {
            EXPECT_EQ(value, k.value) << k.method;
        }
        EXPECT_EQ(c.bursts > 0, k.compiled) << k.method << " " << value;
        EXPECT_EQ(c.linesLeft > 0, k.handedOn) << k.method << " " << value;
    }
    // The lines run are counted as the method's own lines count them (its Quit method line and
    // the End For line are not).
    for (const char* method : {"callsThree", "calls"}) {
        long counted[2] = {0, 0};
        for (int compiled : {0, 1}) {
            EXECsetCompiledLoops(compiled != 0);
            long before = main->linesRun;
            run(method, {500});
            counted[compiled] = main->linesRun - before;
        }
        EXPECT_EQ(counted[1], counted[0]) << method;
    }
}

TEST_F(CompiledLoops, NothingRunsCompiledWhereTheUsualRoadMustSeeEveryLine)
{
    struct Road {
        const char* name;
        std::function<void()> on, off;
    };
    // The sequence log records every line; a break seen is answered by the loop line itself;
    // at the call-depth limit a call fails as a call does.
    const Road roads[] = {
        {"sequence log",
         [&] {
             SEQLOGsetFolder(dir);
             ASSERT_TRUE(SEQLOGcontrol(3002));
         },
         [&] {
             SEQLOGcontrol(3001);
             ::unlink(SEQLOGpath().c_str());
             SEQLOGreset();
             SEQLOGsetFolder("");
         }},
        {"break seen", [] { SYSsetBreakSeen(true); }, [] { SYSsetBreakSeen(false); }},
        {"call depth", [&] { main->callDepth = EXECmaxCallDepth - 1; }, [&] { main->callDepth = 0; }},
    };
    for (const Road& r : roads) {
        const bool depth = std::string(r.name) == "call depth";
        for (const char* method : {"whileSums", "repeatSums", "callsThree"}) {
            std::string value;
            r.on();
            EXECloopCounts c = both(method, value, {300});
            r.off();
            // Loops without calls run compiled at any depth.
            const bool call = std::string(method) == "callsThree";
            EXPECT_EQ(c.bursts == 0, !depth || call) << r.name << " " << method;
            if (depth && call) {
                EXPECT_EQ(value, "error " + std::to_string(EXECerrNestedTooDeep));
            }
        }
    }
    // The called method's class discarded (as when it changes) before a run: the method is read
    // again and gives the same.
    std::string value;
    both("callsThree", value, {400});
    MCACHEdiscardClass(THRVclassRef{&lib, classNumber});
    EXECloopCounts c = both("callsThree", value, {400});
    EXPECT_EQ(value, "400");
    EXPECT_GE(c.bursts, 1);
}

TEST_F(CompiledLoops, ALoopRunsCompiledOnItsFirstCall)
{
    // The calculations are new to the token cache when the loop first comes round: their forms
    // are made a few rounds later, in the same call.
    EXECcompiledLoopCounts(true);
    std::string compiled = run("whileFirst");
    EXPECT_GE(EXECcompiledLoopCounts(true).bursts, 1);
    EXECsetCompiledLoops(false);
    EXPECT_EQ(run("whileFirst"), compiled);
}

TEST_F(CompiledLoops, WhileLoopsCountTheirLinesAsTheUsualRoad)
{
    // The count of lines run and the loop stack a compiled loop leaves are the usual road's.
    for (bool compiled : {false, true}) {
        EXECsetCompiledLoops(compiled);
        long before = main->linesRun;
        EXPECT_EQ(run("whileSums", {2000}), "2000 2000 -2001000");
        EXPECT_EQ(main->linesRun - before, 2000 * 3) << compiled;
        before = main->linesRun;
        EXPECT_EQ(run("repeatSums", {2000}).substr(0, 5), "2000 ");
        EXPECT_EQ(main->linesRun - before, 2000 * 2) << compiled;
    }
}

// Calls of the running instance's methods inside a loop's calculations ($cinst.$m(...)): the
// method its class (or a superclass) defines runs in the loop, one that a subclass overrides is
// the subclass's, and what the usual road must see still goes there.
const char* driverSource = R"(class Driver
kind code
method drive
parameter pCount integer
parameter pWhich integer
local lObject object
local lX integer
  If pWhich = 1
    Do $clib.$classes.Counter.$new() Returns lObject
  Else
    Do $clib.$classes.Bigger.$new() Returns lObject
  End If
  Do lObject.$loop(pCount) Returns lX
  Quit method lX
method driveTwo
parameter pCount integer
local lObject object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lObject
  Do lObject.$loopTwo(pCount) Returns lX
  Quit method lX
method driveDivide
parameter pCount integer
local lObject object
local lX number
  Do $clib.$classes.Counter.$new() Returns lObject
  Do lObject.$loopDivide(pCount) Returns lX
  Quit method lX
)";

const char* counterSource = R"(class Counter
kind object
method $loop
parameter pCount integer
local lI integer
local lX integer
  Repeat
    Calculate lI as lI + 1
    Calculate lX as lX + $cinst.$addOne(lI) * 2 - 3
  Until lI >= pCount
  Quit method lX
method $loopTwo
parameter pCount integer
local lI integer
local lX integer
  For lI from 1 to pCount step 1
    Calculate lX as $cinst.$mix(lI, lX)
  End For
  Quit method lX
method $loopDivide
parameter pCount integer
local lI integer
local lX number
  While lI < pCount
    Calculate lI as lI + 1
    Calculate lX as lX + $cinst.$divide(lI - 5)
  End While
  Quit method lX
method $addOne
parameter pN integer
  Quit method pN + 1
method $mix
parameter pN integer
parameter pX integer
local lY integer
  Calculate lY as pN * 3
  Quit method lY - pX
method $divide
parameter pN integer
  Quit method 60 / pN
)";

const char* biggerSource = R"(class Bigger
kind object
superclass Counter
method $addOne
parameter pN integer
  Quit method pN + 100
)";

class InstanceCallLoops : public CompiledLoops {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Driver.cls", driverSource}, {"Counter.cls", counterSource}, {"Bigger.cls", biggerSource}},
                    "Driver");
    }
};

TEST_F(InstanceCallLoops, CallsOfTheInstanceRunInTheLoopAndAgreeWithTheUsualRoad)
{
    struct Case {
        const char* method;
        std::vector<int> parameters;
        const char* value;
        bool handedOn;  // a line is handed to the usual road
    };
    // The class's own method; the subclass's that overrides it; a method of two lines given two
    // values; a division by zero in the called method (that round's line goes the usual way).
    for (const Case& k : {
             Case{"drive", {1000, 1}, "1000000", false},
             Case{"drive", {1000, 2}, "1198000", false},
             Case{"driveTwo", {1000}, "", false},
             Case{"driveDivide", {20}, "", true},
         }) {
        std::string value;
        EXECloopCounts c = both(k.method, value, k.parameters);
        if (*k.value) {
            EXPECT_EQ(value, k.value) << k.method;
        }
        EXPECT_GE(c.bursts, 1) << k.method << " " << value;
        EXPECT_EQ(c.linesLeft > 0, k.handedOn) << k.method << " " << value;
    }
    // The lines run are counted as the usual road counts them.
    for (const auto& [method, parameters] :
         {std::pair<const char*, std::vector<int>>{"drive", {300, 1}}, {"driveTwo", {300}}}) {
        long counted[2] = {0, 0};
        for (int compiled : {0, 1}) {
            EXECsetCompiledLoops(compiled != 0);
            long before = main->linesRun;
            run(method, parameters);
            counted[compiled] = main->linesRun - before;
        }
        EXPECT_EQ(counted[1], counted[0]) << method;
    }
}

}  // namespace
