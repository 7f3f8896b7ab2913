/*
 * Puts numbered questions to SYSgetInfo, first with only the built-in defaults and then with a set
 * of registered answers. FakeSource supplies fixed answers as callbacks, which setKernelServices
 * installs in the service table. The callbacks hold the address of the fake, so no question may be
 * asked once it has gone out of scope. The SysInfo fixture asks the questions, checks the kind of
 * each integer or text answer, and removes the registered answers after each test.
 */
#include "core/sysinfo.h"
#include "os/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "core/services.h"
#include "core/tests/kernelservices.h"

namespace {

// A platform layer as it will register itself once the shell exists.
class FakeSource {
public:
    // The return value says whether there is an answer and the reference carries it; here one
    // assignment serves for both.
    bool mousePresent(bool& present) const { return present = true; }
    bool printerName(std::string& name) const
    {
        name = printer;
        return true;
    }
    // The answer is false but the question counts as answered, so the value of the assignment is
    // negated for the return.
    bool paletteDisplay(bool& flag) const { return !(flag = false); }
    bool screenSize(int& w, int& h) const
    {
        w = 1280, h = 1024;
        return true;
    }
    bool dialogBaseUnits(int& x, int& y) const
    {
        x = 8, y = 16;
        return true;
    }
    bool embedded() const { return isEmbedded; }
    std::string hostText() const { return "host says hi"; }
    std::string commandLine() const { return "zarvo /SVR app.lbs"; }
    bool serverMode() const { return true; }
    int processorType() const { return cpu; }
    bool memoryStatus(SYSmemoryStatus& m) const
    {
        // Code 109 is expected to be the sum of available physical memory and available page file:
        // 1e9 + 2e9 = 3e9.
        m.availablePhysical = 1e9, m.totalPhysical = 4e9, m.availablePageFile = 2e9, m.loadPercent = 75;
        return true;
    }
    bool osVersion(SYSosVersion& v) const
    {
        // Resets the whole structure first, so that fields not set below keep nothing from the
        // caller.
        v = SYSosVersion{};
        v.major = 5, v.minor = 1, v.build = 2600, v.platformId = 2, v.servicePack = "Service Pack 3";
        v.servicePackMajor = 3, v.suiteMask = 256, v.productType = 1;
        return true;
    }

    // The answers as the platform layer registers them.
    SYSinfoServices services() const
    {
        SYSinfoServices s;
        // Each callback forwards to a member function at the time of the call. A test can
        // therefore change cpu, printer or isEmbedded and see the new answer without registering
        // again.
        s.mousePresent = [this](auto&&... a) { return mousePresent(std::forward<decltype(a)>(a)...); };
        s.printerName = [this](auto&&... a) { return printerName(std::forward<decltype(a)>(a)...); };
        s.paletteDisplay = [this](auto&&... a) { return paletteDisplay(std::forward<decltype(a)>(a)...); };
        s.screenSize = [this](auto&&... a) { return screenSize(std::forward<decltype(a)>(a)...); };
        s.dialogBaseUnits = [this](auto&&... a) { return dialogBaseUnits(std::forward<decltype(a)>(a)...); };
        s.embedded = [this](auto&&... a) { return embedded(std::forward<decltype(a)>(a)...); };
        s.hostText = [this](auto&&... a) { return hostText(std::forward<decltype(a)>(a)...); };
        s.commandLine = [this](auto&&... a) { return commandLine(std::forward<decltype(a)>(a)...); };
        s.serverMode = [this](auto&&... a) { return serverMode(std::forward<decltype(a)>(a)...); };
        s.processorType = [this](auto&&... a) { return processorType(std::forward<decltype(a)>(a)...); };
        s.memoryStatus = [this](auto&&... a) { return memoryStatus(std::forward<decltype(a)>(a)...); };
        s.osVersion = [this](auto&&... a) { return osVersion(std::forward<decltype(a)>(a)...); };
        return s;
    }

    bool isEmbedded = false;
    int cpu = 586;
    std::string printer = "Office";
};

class SysInfo : public ::testing::Test {
protected:
    // The empty second argument brings back the defaults, so the answers of one test do not reach
    // the next.
    void TearDown() override { setKernelServices(&SVCservices::system, {}); }

    SYSinfoValue ask(int code)
    {
        SYSinfoValue v;
        // A failed EXPECT does not end the test, so the caller still gets v and its own checks may
        // fail as well. The printed code tells which question it was.
        EXPECT_TRUE(SYSgetInfo(code, v)) << code;
        return v;
    }
    int32_t integer(int code)
    {
        SYSinfoValue v = ask(code);
        EXPECT_EQ(v.kind, SYSinfoValue::kindInteger) << code;
        return v.integer;
    }
    std::string text(int code)
    {
        SYSinfoValue v = ask(code);
        EXPECT_EQ(v.kind, SYSinfoValue::kindText) << code;
        return v.text;
    }
};

TEST_F(SysInfo, DefaultsBeforeThePlatformLayerRegisters)
{
    EXPECT_EQ(integer(200), 0);
    EXPECT_EQ(text(201), "");
    // Without a registered command line the text still names the running program, so this check
    // depends on the test binary being called core_tests.
    EXPECT_NE(text(202).find("core_tests"), std::string::npos);
    EXPECT_EQ(integer(203), 0);
    EXPECT_EQ(integer(204), 0);
    EXPECT_EQ(integer(205), 0);
    SYSinfoValue v;
    // There is no default for the printer name, the palette flag or the dialog units, so these
    // questions fail instead of returning an invented value.
    for (int code : {101, 102, 120, 121})
        EXPECT_FALSE(SYSgetInfo(code, v)) << code;
    // The mouse and the screen come from the display.
    EXPECT_EQ(integer(100), os::sysMetric(os::sm::mousePresent) != 0 ? 1 : 0);
    EXPECT_EQ(integer(104), os::sysMetric(os::sm::cxScreen));
    EXPECT_EQ(integer(105), os::sysMetric(os::sm::cyScreen));
    EXPECT_GT(integer(104), 0);
}

TEST_F(SysInfo, MachineFactsFromTheOs)
{
    SYSinfoValue total = ask(107), avail = ask(106), load = ask(108), virt = ask(109);
    // Memory sizes come as kindNumber because a figure such as 4e9 does not fit in an int32_t.
    EXPECT_EQ(total.kind, SYSinfoValue::kindNumber);
    EXPECT_GT(total.number, 0);
    EXPECT_GT(avail.number, 0);
    EXPECT_LE(avail.number, total.number);
    EXPECT_GT(virt.number, 0);  // read at another moment than avail: no ordering between them
    EXPECT_GE(load.number, 0);
    EXPECT_LE(load.number, 100);
    SYSinfoValue version = ask(118);
    EXPECT_EQ(version.tag, 3);
    // Eight commas separate nine fields, as in "5,1,2600,2,Service Pack 3,3,0,256,1". The service
    // pack field may be empty, but its comma must remain.
    EXPECT_EQ(std::count(version.text.begin(), version.text.end(), ','), 8) << version.text;
}

TEST_F(SysInfo, RegisteredSourceAnswers)
{
    FakeSource fake;
    setKernelServices(&SVCservices::system, fake.services());
    EXPECT_EQ(integer(100), 1);
    EXPECT_EQ(text(101), "Office");
    EXPECT_EQ(integer(102), 0);
    EXPECT_EQ(integer(104), 1280);
    EXPECT_EQ(integer(105), 1024);
    EXPECT_EQ(integer(120), 8);
    EXPECT_EQ(integer(121), 16);
    EXPECT_EQ(ask(106).number, 1e9);
    EXPECT_EQ(ask(107).number, 4e9);
    EXPECT_EQ(ask(108).number, 75);
    EXPECT_EQ(ask(109).number, 3e9);
    EXPECT_EQ(text(118), "5,1,2600,2,Service Pack 3,3,0,256,1");
    EXPECT_EQ(text(202), "zarvo /SVR app.lbs");
    EXPECT_EQ(integer(203), 1);
    EXPECT_EQ(integer(200), 0);
    EXPECT_EQ(text(201), "");  // the host is asked only when embedded
    fake.isEmbedded = true;
    EXPECT_EQ(integer(200), 1);
    EXPECT_EQ(text(201), "host says hi");
}

TEST_F(SysInfo, ProcessorClass)
{
    FakeSource fake;
    setKernelServices(&SVCservices::system, fake.services());
    const std::pair<int, int> known[] = {{386, 3}, {486, 4}, {586, 5}};
    for (auto [type, cls] : known) {
        fake.cpu = type;
        EXPECT_EQ(integer(110), cls);
    }
    SYSinfoValue v;
    // A processor type outside the known ones leaves the question unanswered; no class is derived
    // from its digits.
    fake.cpu = 8664;
    EXPECT_FALSE(SYSgetInfo(110, v));
}

TEST_F(SysInfo, TextsAreCutAndUnknownCodesUnanswered)
{
    FakeSource fake;
    fake.printer = std::string(300, 'p');
    setKernelServices(&SVCservices::system, fake.services());
    // 255 is the most that a one-byte length can count, so the last 45 of the 300 characters are
    // dropped.
    EXPECT_EQ(text(101).size(), 255u);
    SYSinfoValue v;
    // These include the neighbours of answered codes, such as 99, 122 and 206, and gaps such as
    // 103. A full source is registered, so a false result comes from the code and not from a
    // lacking answer.
    for (int code : {0, 99, 103, 111, 119, 122, 199, 206, -1})
        EXPECT_FALSE(SYSgetInfo(code, v)) << code;
}

}  // namespace
