// The running application's values: the event's hash variables, the system function's values and
// switches, and the lines of the standard menus, with the layers above faked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/rootapp.h"
#include "core/runtime.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "kernelservices.h"

namespace {

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { RTdefaultEventRecord().reset(); }
    void TearDown() override
    {
        setKernelServices(&SVCservices::runtime, SVCruntime{});
        RTdefaultEventRecord().reset();
    }

    static RTvalue hash(int n)
    {
        RTvalue v;
        EXPECT_TRUE(RTgetHashVar(n, v)) << n;
        return v;
    }
    static bool flag(int n) { return hash(n).boolean; }
    static RTvalue sys(int n)
    {
        RTvalue v;
        EXPECT_TRUE(RTgetSystemValue(n, v)) << n;
        return v;
    }
};

TEST_F(RuntimeTest, EventBooleansFollowTheCodesOfTheRecord)
{
    struct Case {
        int32_t code, second;
        std::vector<int> trueOnes;  // among 69 to 85 and 127 to 161
    } cases[] = {
        {1, 1, {69, 70}},
        {2, 1, {69, 71}},
        {6, 5, {73, 76}},
        {7, 10, {74, 79}},
        {12, 15, {82, 84, 127}},
        {10, 16005, {80, 144}},
        {8, 5006, {85, 144}},  // 16005 - 10999
        {16, 32, {155, 160}},
        {3, 25, {72, 140}},
    };
    qeventrecord& r = RTdefaultEventRecord();
    for (const Case& c : cases) {
        r.code = c.code, r.secondCode = c.second;
        for (int n = 69; n <= 161; ++n) {
            if ((n > 85 && n < 127) || n == 128 || n == 129 || n == 134 || n == 150 || n == 156 || n == 157)
                continue;
            if (n == 81)
                continue;
            bool wanted = std::find(c.trueOnes.begin(), c.trueOnes.end(), n) != c.trueOnes.end();
            EXPECT_EQ(flag(n), wanted) << "code " << c.code << " second " << c.second << " #" << n;
        }
    }
    RTvalue untouched;
    untouched.setInteger(42);
    EXPECT_FALSE(RTgetHashVar(150, untouched));  // not a value here: left as it was
    EXPECT_EQ(untouched.integer, 42);
}

TEST_F(RuntimeTest, KeyVariablesReadTheEventKey)
{
    qeventrecord& r = RTdefaultEventRecord();
    r.key = qkey::qkeyVirtual(RTkeyKeypadEnter, true, false, true);
    EXPECT_TRUE(flag(86));
    EXPECT_FALSE(flag(87));
    EXPECT_TRUE(flag(88));
    EXPECT_TRUE(flag(89) && flag(90));
    EXPECT_FALSE(flag(91) || flag(92));
    EXPECT_EQ(hash(RThashVirtualKey).integer, RTkeyKeypadEnter);
    EXPECT_EQ(hash(RThashKeyText).text, "");

    r.key = qkey::qkeyChar('q', false, true, false);
    EXPECT_FALSE(flag(86) || flag(87));
    EXPECT_TRUE(flag(91));
    EXPECT_EQ(hash(RThashKeyText).text, "q");
    EXPECT_EQ(hash(RThashVirtualKey).integer, 0);
}

TEST_F(RuntimeTest, SettableEventVariablesChangeTheRecordAndResetRestoresIt)
{
    RTvalue v;
    v.setInteger(7);
    EXPECT_TRUE(RTsetHashVar(RThashEventCode, v));
    v.setText("12");
    EXPECT_TRUE(RTsetHashVar(RThashFurtherNumber, v));  // converted to a number
    v.setInteger(3);
    EXPECT_TRUE(RTsetHashVar(RThashField, v));
    v.setText("Saved");
    EXPECT_TRUE(RTsetHashVar(RThashEventText, v));
    EXPECT_FALSE(RTsetHashVar(RThashOtherField, v));

    EXPECT_EQ(hash(RThashEventCode).integer, 7);
    EXPECT_TRUE(flag(74));
    EXPECT_EQ(hash(RThashFurtherNumber).integer, 12);
    EXPECT_EQ(hash(RThashField).integer, 3);
    EXPECT_EQ(hash(RThashEventText).text, "Saved");

    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    record.eventFlag = 1;
    EXPECT_TRUE(flag(RThashContextFlag));

    bool fieldsReset = false;
    SVCruntime s;
    s.resetFieldEvents = [&] { fieldsReset = true; };
    setKernelServices(&SVCservices::runtime, s);
    RTresetEvent(1);  // mode 1 keeps everything
    EXPECT_EQ(hash(RThashEventCode).integer, 7);
    EXPECT_FALSE(fieldsReset);
    RTresetEvent(0);
    EXPECT_TRUE(fieldsReset);
    EXPECT_EQ(hash(RThashEventCode).integer, 0);
    EXPECT_EQ(hash(RThashFurtherNumber).integer, 1);  // 1 after a reset
    EXPECT_EQ(hash(RThashEventText).text, "");
    EXPECT_FALSE(flag(RThashContextFlag)) << "the context record's event flag is cleared too";
    THRVsetSlots(nullptr, nullptr, nullptr);
}

TEST_F(RuntimeTest, ValuesOfMissingLayersAreNotAnswered)
{
    RTvalue v;
    EXPECT_FALSE(RTgetHashVar(RThashPrintCount, v));
    EXPECT_FALSE(RTgetHashVar(RThashLibraryValue, v));
    EXPECT_FALSE(flag(RThashTopState));
    EXPECT_EQ(hash(RThashTopClass).text, "");
    EXPECT_EQ(sys(30).text, "");
    EXPECT_EQ(sys(50).text, "");
    EXPECT_FALSE(RTgetSystemValue(3000, v));  // no sequence log to switch
    for (int n : {2, 3, 4, 5, 11, 999})
        EXPECT_FALSE(RTgetSystemValue(n, v)) << n;
}

TEST_F(RuntimeTest, SystemValuesOfLibrariesWindowsAndThePlatform)
{
    std::vector<int> switched;
    SVCruntime s;
    // The library layer leaves hidden libraries out: the first open one here is hidden.
    s.shownLibraryNames = [] { return std::vector<std::string>{"SALES", "STOCK"}; };
    s.shownWindowClasses = [] { return std::vector<std::string>{"wOrders"}; };
    s.sequenceLog = [&](int code) {
        switched.push_back(code);
        return code != 3003;
    };
    setKernelServices(&SVCservices::runtime, s);

    EXPECT_EQ(sys(30).text, "SALES");
    EXPECT_EQ(sys(31).text, "STOCK");
    EXPECT_EQ(sys(32).text, "");
    EXPECT_EQ(sys(50).text, "wOrders");
    EXPECT_EQ(sys(79).text, "");
    EXPECT_EQ(sys(6).text, "N");
    EXPECT_EQ(sys(8).text, "WIN32");
    EXPECT_EQ(sys(9).text, "\\");
    EXPECT_EQ(sys(112).integer, 1);
    EXPECT_EQ(sys(113).kind, RTvalue::kindEmptyNumber);
    EXPECT_EQ(sys(116).integer, 0);
    EXPECT_GE(sys(210).integer, 1);
    EXPECT_NE(sys(7).text.find('.'), std::string::npos);

    EXPECT_EQ(sys(3000).integer, 1);
    RTvalue v;
    EXPECT_FALSE(RTgetSystemValue(3003, v));
    EXPECT_EQ(sys(4000).integer, 1);  // a switch without its layer is taken and does nothing
    EXPECT_EQ(switched, (std::vector<int>{3000, 3003}));
}

// The start-up keeps the folder it began in (1) and, for a branded program, its version text,
// which 117 prefers; both are the start-up's texts, with their character sets.
TEST_F(RuntimeTest, StartFolderAndBrandedVersionAreTheStartupsTexts)
{
    RTapplication& a = RTapp();
    const str255 folder = a.startFolder, branded = a.brandedVersion;
    a.startFolder.set("/home/stock", STRtagOs);
    a.brandedVersion.set("", STRtagInternal);
    EXPECT_EQ(sys(1).text, "/home/stock");
    EXPECT_EQ(sys(1).tag, uint8_t(STRtagOs));
    EXPECT_EQ(sys(117).text, "/home/stock");
    a.brandedVersion.set("Stock keeper 2.1", STRtagInternal);
    EXPECT_EQ(sys(117).text, "Stock keeper 2.1");
    EXPECT_EQ(sys(1).text, "/home/stock");
    a.startFolder = folder, a.brandedVersion = branded;
}

// System values 4000 and 4001 switch the external-call trace: every switch is noted in the trace
// log with its state, and the external layer hears each one (it tells its libraries of changes).
TEST_F(RuntimeTest, ComponentOptionSwitchesReachTheExternalLayerAndTheTraceLog)
{
    int err = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(module, nullptr);
    RESsetTextModule(module);
    std::vector<std::string> heard;
    SVCruntime s;
    s.componentOption = [&](bool on) { heard.push_back(on ? "on" : "off"); };
    setKernelServices(&SVCservices::runtime, s);
    SVCdebugger saved = SVCserviceTable().debugger, d = saved;
    d.addTraceLine = [&](const strxxx& text, const strxxx& detail, bool, bool) {
        heard.push_back(std::string(str255(text).cstring(STRtagOs)) + " / " + str255(detail).cstring(STRtagOs));
    };
    setKernelServices(&SVCservices::debugger, d);

    EXPECT_EQ(sys(4000).integer, 1);
    EXPECT_EQ(sys(4000).integer, 1);
    EXPECT_EQ(sys(4001).integer, 1);
    EXPECT_EQ(sys(4019).integer, 1);  // the component manager's refresh is no trace switch
    EXPECT_EQ(heard, (std::vector<std::string>{"External call trace / On", "on", "External call trace / On", "on",
                                               "External call trace / Off", "off"}));
    setKernelServices(&SVCservices::debugger, saved);
    RESsetTextModule(nullptr);
    RESclose(module);
}

TEST_F(RuntimeTest, EventDescriptionNamesTheTrueBooleansTextAndKeys)
{
    int err = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(module, nullptr);
    RESsetTextModule(module);
    qeventrecord& r = RTdefaultEventRecord();
    r.code = 1, r.secondCode = 15;
    r.text.set("Clicked", STRtagInternal);
    r.fieldNumber = 4;
    r.key = qkey::qkeyChar('a', false, false, false);
    EXPECT_EQ(sys(84).text, "#EV1OR2, #EV1; Clicked (4), #KEY=a, #VKEY=0, #OTHERFIELD=0, #CODE15");
    RESsetTextModule(nullptr);
    RESclose(module);
}

TEST_F(RuntimeTest, StandardMenuLinesRunToTheFirstEmptyText)
{
    int err = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(module, nullptr);
    RESsetTextModule(module);
    // A fake menu layer: menu 104's lines are four texts that exist, followed by a missing one;
    // the second line names command 7, the others none.
    constexpr int base = 30015;
    SVCruntime s;
    s.standardMenuBase = [](int id) { return id == 104 ? base : 0; };
    s.menuLineCommand = [](const strxxx& text) {
        str255 second;
        RESloadString(base + 1, second);
        return text.compare(second) == 0 ? 7 : 0;
    };
    setKernelServices(&SVCservices::runtime, s);

    str255 text;
    int32_t command = -1;
    ASSERT_TRUE(RTmenuLine(104, 1, text, command));
    EXPECT_EQ(command, 0);  // a line without a command
    ASSERT_TRUE(RTmenuLine(104, 2, text, command));
    EXPECT_EQ(command, RTmenuCommandBase + 7);
    EXPECT_TRUE(RTmenuLine(104, 4, text, command));
    EXPECT_FALSE(RTmenuLine(104, 5, text, command));
    EXPECT_FALSE(RTmenuLine(103, 1, text, command));  // no base: no lines
    EXPECT_FALSE(RTmenuLine(118, 1, text, command));  // not a standard menu

    int menu = 0, line = 0;
    EXPECT_TRUE(RTfindMenuLine(RTmenuCommandBase + 7, menu, line));
    EXPECT_EQ(menu, 104);
    EXPECT_EQ(line, 2);
    EXPECT_FALSE(RTfindMenuLine(0, menu, line));  // command 0 is no command to look for
    RESsetTextModule(nullptr);
    RESclose(module);
}

}  // namespace
