// Variable watches: halts on a change (every time or once) and on a calculation turning true,
// the smallest and largest values, the first line after a resume, the order of two watches, the
// watch commands of methods, and the break calculation window's model.
#include <gtest/gtest.h>

#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "ide/tests/debugfixture.h"
#include "menus/menu.h"
#include "values/fldval.h"

namespace {

std::string haltText(int number, const std::string& name)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    std::string s = DBGtestText(t);
    s.replace(s.find('$'), 1, name);
    return s;
}

class Watches : public DebuggerTest {
protected:
    // Runs the method; at each halt notes where and why, and goes on.
    std::vector<std::string> run(const char* method)
    {
        std::vector<std::string> halts;
        queueMethod(method);
        dispatch();
        for (int turns = 0; halted() && turns < 20; ++turns) {
            halts.push_back(where() + " " + status());
            DBGcommand(DBGgo, 0, false, false);
            dispatch();
        }
        return halts;
    }
    std::vector<uint8_t> tokens(const char* calculation)
    {
        RECREF ctx;
        ctx.initLibClass(&lib, classNumber);
        handle out;
        int32_t es = 0, ee = 0;
        const auto* text = reinterpret_cast<const uint8_t*>(calculation);
        EXPECT_EQ(DMtokenize(ctx, 1, text, int32_t(std::strlen(calculation)), 0, out, es, ee), 0);
        return std::vector<uint8_t>(out.data(), out.data() + out.length());
    }
    std::string changed(const char* where) { return std::string(where) + " " + haltText(DBGtextWatchChangeHalt, "cN"); }
};

TEST_F(Watches, ABreakOnChangeHaltsAtEveryChange)
{
    DBGwatchCommand(DBGwatchOnChange, nullptr, classVar("cN"));
    // cN goes 0, 5, 3, 8, 8: a halt before each line that follows a change.
    EXPECT_EQ(run("count"), (std::vector<std::string>{changed("count/2"), changed("count/3"), changed("count/4")}));
    EXPECT_EQ(DBGwatchHaltKind(), 0);
}

TEST_F(Watches, ABreakOnceHaltsOnceAndClearsItself)
{
    DBGwatchCommand(DBGwatchToggleOnce, nullptr, classVar("cN"));
    EXPECT_EQ(run("count"), (std::vector<std::string>{changed("count/2")}));
    EXPECT_EQ(DBGwatchFind(classVar("cN")), 0) << "left without flags, the entry went when the halt ended";
}

TEST_F(Watches, TheSmallestAndLargestValues)
{
    setClassVar("cN", 5);
    DBGwatchCommand(DBGwatchOnRange, nullptr, classVar("cN"));
    EXPECT_TRUE(run("count").empty()) << "tracking never halts";
    const DBGwatch* w = DBGwatchAt(DBGwatchFind(classVar("cN")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(DBGvalueText(w->minimum.get(), 40), "3");
    EXPECT_EQ(DBGvalueText(w->maximum.get(), 40), "8");
    DBGwatchCommand(DBGwatchForgetRange, nullptr, classVar("cN"));
    EXPECT_FALSE(w->minimum || w->maximum);
}

TEST_F(Watches, ACalculationHaltsOnlyWhenItTurnsTrue)
{
    // True from the start (9, then 5): it halts only after it was false once (3) and is true again.
    setClassVar("cN", 9);
    const std::vector<uint8_t> calc = tokens("cN > 4");
    DBGwatchCommand(DBGwatchOnCalc, nullptr, classVar("cN"));
    DBGwatchCommand(DBGwatchSetCalc, &calc, classVar("cN"));
    EXPECT_EQ(run("count"),
              (std::vector<std::string>{"count/4 " + haltText(DBGtextWatchCalcHalt, "cN")}));
    EXPECT_EQ(DBGwatchHaltKind(), 1);
}

TEST_F(Watches, AChangeWhileHaltedHaltsOnTheLineAfterTheResumedOne)
{
    DBGwatchCommand(DBGwatchOnChange, nullptr, classVar("cN"));
    DBGwatchCommand(DBGwatchOnChange, nullptr, classVar("cM"));
    ASSERT_TRUE(DBGaddBreakpoint(at("count", 1), false, false));
    queueMethod("count");
    dispatch();
    ASSERT_EQ(where(), "count/1");
    setClassVar("cN", 50);
    setClassVar("cM", 50);
    DBGcommand(DBGgo, 0, false, false);
    dispatch();
    // Both changed before line 2; one halt, named after the first watch in the table.
    EXPECT_EQ(where() + " " + status(), changed("count/2"));
    DBGcommand(DBGgo, 0, false, false);
    dispatch();
    EXPECT_EQ(where() + " " + status(), changed("count/3"));
}

TEST_F(Watches, CommandsThatNeedASingleValueLeaveAListAlone)
{
    for (int command : {DBGwatchOnChange, DBGwatchToggleChange, DBGwatchToggleOnce}) {
        DBGwatchCommand(command, nullptr, classVar("cL"));
        EXPECT_EQ(DBGwatchFind(classVar("cL")), 0) << command;
    }
    DBGwatchCommand(DBGwatchOnListed, nullptr, classVar("cL"));
    EXPECT_NE(DBGwatchFind(classVar("cL")), 0) << "a list may be listed";
}

TEST_F(Watches, FlagsComeAndGoAndAnEntryWithoutFlagsGoes)
{
    const FVALREF n = classVar("cN");
    DBGwatchCommand(DBGwatchToggleChange, nullptr, n);
    DBGwatchCommand(DBGwatchToggleRange, nullptr, n);
    ASSERT_EQ(DBGwatchCount(), 1);
    DBGwatchCommand(DBGwatchToggleChange, nullptr, n);
    EXPECT_EQ(DBGwatchCount(), 1) << "tracking keeps it";
    DBGwatchCommand(DBGwatchToggleRange, nullptr, n);
    EXPECT_EQ(DBGwatchCount(), 0);
    // Clearing the watch flags of every entry keeps only the listed ones.
    DBGwatchCommand(DBGwatchOnChange, nullptr, n);
    DBGwatchCommand(DBGwatchOnListed, nullptr, classVar("cM"));
    DBGwatchCommand(DBGwatchOnChange, nullptr, classVar("cM"));
    DBGcommand(DBGclearWatchFlags, 0, false, false);
    EXPECT_EQ(DBGwatchCount(), 1);
    EXPECT_NE(DBGwatchFind(classVar("cM")), 0);
}

TEST_F(Watches, TheVariableMenuShowsTheEntrysFlagsAndItsRange)
{
    struct Shown {
        std::vector<int32_t> commands;
        std::vector<int32_t> checked, disabled;
        std::string minimum, maximum;
    };
    auto menuOf = [](const FVALREF& v) {
        qmenuref menu;
        MENUcreateFresh(menu, 0);
        DBGvariableMenu(menu, v);
        Shown out;
        for (int line = 1; line <= MENUgetLineCount(menu); ++line) {
            const int32_t c = MENUcommandOfLine(menu, line);
            out.commands.push_back(c);
            if (!c)
                continue;
            if (MENUisChecked(menu, c))
                out.checked.push_back(c);
            if (!MENUisCommandEnabled(menu, c))
                out.disabled.push_back(c);
            if (c == DBGwatchTraceMinimum2)
                out.minimum = MENUgetText(menu, c);
            if (c == DBGwatchTraceMaximum2)
                out.maximum = MENUgetText(menu, c);
        }
        MENUrelease(menu);
        return out;
    };
    const std::vector<int32_t> watchLines{0, 3461, 3462, 3463, 3464, 3465, 3466};
    Shown plain = menuOf(classVar("cN"));
    EXPECT_EQ(plain.commands, watchLines);
    EXPECT_TRUE(plain.checked.empty());
    EXPECT_EQ(plain.disabled, (std::vector<int32_t>{3464})) << "no calculation to switch yet";
    // A list takes no change watches.
    EXPECT_EQ(menuOf(classVar("cL")).disabled, (std::vector<int32_t>{3461, 3462, 3464}));
    // Once a range was seen, its extremes follow with their values.
    setClassVar("cN", 5);
    DBGwatchCommand(DBGwatchToggleChange, nullptr, classVar("cN"));
    DBGwatchCommand(DBGwatchToggleRange, nullptr, classVar("cN"));
    run("count");
    Shown tracked = menuOf(classVar("cN"));
    std::vector<int32_t> withRange = watchLines;
    withRange.insert(withRange.end(), {0, 3468, 3469, 3470});
    EXPECT_EQ(tracked.commands, withRange);
    EXPECT_EQ(tracked.checked, (std::vector<int32_t>{3461, 3465}));
    EXPECT_NE(tracked.minimum.find('3'), std::string::npos) << tracked.minimum;
    EXPECT_NE(tracked.maximum.find('8'), std::string::npos) << tracked.maximum;
}

TEST_F(Watches, TheMethodCommandsOfWatches)
{
    run("watchOn");
    const int i = DBGwatchFind(classVar("cN"));
    ASSERT_NE(i, 0);
    EXPECT_TRUE(DBGwatchAt(i)->onChange);
    // Without variables, switching on goes to nobody; switching off goes to every watched one.
    run("watchOnAll");
    EXPECT_EQ(DBGwatchCount(), 1);
    DBGwatchCommand(DBGwatchOnRange, nullptr, classVar("cN"));
    run("watchOffAll");
    ASSERT_EQ(DBGwatchCount(), 1);
    EXPECT_FALSE(DBGwatchAt(1)->onChange);
    // A break calculation set by a method halts when it turns true.
    DBGwatchDelete(0);
    run("breakCalc");
    ASSERT_EQ(DBGwatchCount(), 1);
    EXPECT_TRUE(DBGwatchAt(1)->onCalculation);
    EXPECT_FALSE(DBGwatchAt(1)->calculation.empty());
    const std::string turnedTrue = " " + haltText(DBGtextWatchCalcHalt, "cN");
    EXPECT_EQ(run("count"), (std::vector<std::string>{"count/2" + turnedTrue, "count/4" + turnedTrue}));
}

TEST_F(Watches, TheBreakCalculationWindowStoresWhatWasTyped)
{
    const FVALREF n = classVar("cN");
    DBGwatchCommand(DBGwatchCalcWindow, nullptr, n);
    DBGcalcWindow& window = DBGcalcWindowState();
    ASSERT_TRUE(window.open);
    EXPECT_EQ(window.title, haltText(DBGtextCalcWindowTitle, "cN"));
    window.text = "cN = 3";
    DBGcloseCalcWindow(true);
    EXPECT_EQ(run("count"), (std::vector<std::string>{"count/3 " + haltText(DBGtextWatchCalcHalt, "cN")}));
    // Reopened, it shows the calculation; cancelled, it keeps it.
    DBGopenCalcWindow(n);
    EXPECT_EQ(window.text, "cN=3");
    window.text = "cN > 100";
    DBGcloseCalcWindow(false);
    EXPECT_EQ(run("count"), (std::vector<std::string>{"count/3 " + haltText(DBGtextWatchCalcHalt, "cN")}));
    // A text that does not read is not stored.
    DBGopenCalcWindow(n);
    window.text = "cN > (";
    DBGcloseCalcWindow(true);
    EXPECT_EQ(run("count"), (std::vector<std::string>{"count/3 " + haltText(DBGtextWatchCalcHalt, "cN")}));
}

}  // namespace
