// The window icon cache (shared by number and owner, reused when released, the 17th in use
// answered uncached) and the following of a new default printer.
#include <gtest/gtest.h>

#include <vector>

#include "os/bitmap.h"
#include "os/message.h"
#include "os/printers.h"
#include "os/tests/wm_fixture.h"
#include "os/window.h"
#include "platform/displaysettings.h"
#include "platform/gdi.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace {

class WindowIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        ICNclearWindowIcons();
        saved = PLATserviceTable();
        PLATservices p = saved;
        p.icons.windowIconPictures = [this](int32_t number, bool, void* library, os::Handle& color, os::Handle& mask) {
            asked.push_back(number);
            libraries.push_back(library);
            if (number == 404)
                return false;  // not in the store
            color = os::createBitmap(16, 16, 32);
            mask = os::createBitmap(16, 16, 1);
            return true;
        };
        PLATsetServices(p);
    }
    void TearDown() override
    {
        PLATsetServices(saved);
        ICNclearWindowIcons();
    }
    PLATservices saved;
    std::vector<int32_t> asked;
    std::vector<void*> libraries;
};

bool alive(os::Handle icon)
{
    os::IconInfo info;
    return os::iconInfo(icon, info);
}

}  // namespace

TEST_F(WindowIcons, IconsAreSharedByNumberAndOwnerAndTheSeventeenthGoesUncached)
{
    int a = 0, b = 0;
    os::Handle first = ICNwindowIcon(100, &a, false);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(ICNwindowIcon(100, &a, false), first);
    EXPECT_NE(ICNwindowIcon(100, &b, false), first);  // another owner
    EXPECT_NE(ICNwindowIcon(100, &a, true), first);   // the large form
    EXPECT_EQ(asked.size(), 3u);
    ICNclearWindowIcons();

    std::vector<os::Handle> held;
    for (int32_t n = 1; n <= ICNcacheSize; n++)
        held.push_back(ICNwindowIcon(n, &a, false));
    EXPECT_EQ(ICNkeptWindowIcons(), ICNcacheSize);
    os::Handle extra = ICNwindowIcon(17, &a, false);
    ASSERT_NE(extra, 0u);
    EXPECT_EQ(ICNkeptWindowIcons(), ICNcacheSize);
    ICNreleaseWindowIcon(extra);
    EXPECT_FALSE(alive(extra));  // destroyed on release

    // A released entry is reused, and its old icon goes then.
    ICNreleaseWindowIcon(held[0]);
    EXPECT_TRUE(alive(held[0]));
    os::Handle reused = ICNwindowIcon(18, &a, false);
    EXPECT_FALSE(alive(held[0]));
    EXPECT_TRUE(alive(reused));
    EXPECT_EQ(ICNkeptWindowIcons(), ICNcacheSize);
}

TEST_F(WindowIcons, AMissingIconFallsBackToTheDefaultOne)
{
    int owner = 0;
    EXPECT_NE(ICNwindowIcon(404, &owner, false), 0u);
    EXPECT_EQ(asked, (std::vector<int32_t>{404, ICNdefaultIcon}));
    // Both are looked for in the owner's library first.
    EXPECT_EQ(libraries, (std::vector<void*>{&owner, &owner}));
}

TEST_F(WindowIcons, TheProgramIconBecomesTheFramesAndReplacesTheOneBefore)
{
    wmtest::registerClasses();
    os::CreateInfo ci;
    ci.className = "TestWin";
    ci.style = os::ws::overlappedWindow;
    ci.width = 100;
    ci.height = 80;
    appshell shell;
    shell.frame = os::winCreate(ci);
    ASSERT_NE(shell.frame, 0u);
    ASSERT_TRUE(ICNsetFrameIcons(shell, 300));
    os::Handle small = os::Handle(os::msgSend(shell.frame, os::msg::getIcon, 0, 0));
    os::Handle large = os::Handle(os::msgSend(shell.frame, os::msg::getIcon, 1, 0));
    EXPECT_EQ(small, shell.frameIcons[0]);
    EXPECT_EQ(large, shell.frameIcons[1]);
    EXPECT_NE(small, large);
    EXPECT_EQ(shell.frameIconNumber, 300);
    EXPECT_EQ(libraries, (std::vector<void*>{nullptr, nullptr}));  // the program's own icons

    // The program's own icon: the default one; the icons before go back to the cache.
    ASSERT_TRUE(ICNsetFrameIcons(shell, 0));
    EXPECT_EQ(asked, (std::vector<int32_t>{300, 300, ICNdefaultIcon, ICNdefaultIcon}));
    EXPECT_NE(os::Handle(os::msgSend(shell.frame, os::msg::getIcon, 1, 0)), large);
    os::Handle reused = ICNwindowIcon(301, nullptr, false);
    for (int n = 302; n < 302 + ICNcacheSize; n++)
        ICNwindowIcon(n, nullptr, false);  // the released entries are taken: their icons go
    EXPECT_FALSE(alive(small) && alive(large));
    EXPECT_TRUE(alive(reused));
    os::winDestroy(shell.frame);
}

TEST(DefaultPrinter, ANewDefaultIsAskedAboutOnceAndKeptWhateverTheAnswer)
{
    DSPsetKnownDefaultPrinter("");
    int questions = 0;
    bool answer = false;
    auto ask = [&] {
        questions++;
        return answer;
    };
    EXPECT_FALSE(DSPfollowDefaultPrinter("Office,lp0", 1, ask));  // the first look only keeps it
    EXPECT_EQ(questions, 0);
    // Mode 1: "no" keeps the program's printer, but the new default is kept too.
    EXPECT_FALSE(DSPfollowDefaultPrinter("Lab,lp1", 1, ask));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(DSPknownDefaultPrinter(), "Lab,lp1");
    EXPECT_FALSE(DSPfollowDefaultPrinter("Lab,lp1", 1, ask));
    EXPECT_EQ(questions, 1);
    answer = true;
    EXPECT_TRUE(DSPfollowDefaultPrinter("Office,lp0", 1, ask));
    EXPECT_TRUE(DSPfollowDefaultPrinter("Lab,lp1", 2, ask));  // mode 2 follows without asking
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(DSPfollowDefaultPrinter("Office,lp0", 0, ask));  // mode 0 ignores it
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(DSPknownDefaultPrinter(), "Office,lp0");
}

// The printer settings sections: a change of one of them (or of an unnamed one) replaces the
// print job; a refresh after a setting change follows a new default printer in server mode.
class PrinterSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = PLATserviceTable();
        PLATservices p = saved;
        p.frame.replacePrintJob = [this] { replaced++; };
        PLATsetServices(p);
        os::printerUseServer("127.0.0.1:9");  // nobody there: the machine has no printer
        GDI_init(nullptr, nullptr, 0, nullptr);
    }
    void TearDown() override
    {
        PLATsetServices(saved);
        os::printerUseServer("");
        APPswitchState().printerTracking = 1;
        DSPsetKnownDefaultPrinter("");
        GDI_term();
    }
    PLATservices saved;
    int replaced = 0;
};

TEST_F(PrinterSettings, OnlyThePrinterSectionsReplaceThePrintJob)
{
    struct Case {
        const char* section;
        bool replaces;
    };
    for (const Case& c : {Case{"", true}, Case{"devices", true}, Case{"PrinterPorts", true},
                          Case{"ZARVO7PRINTER", true}, Case{"intl", false}, Case{"devicesx", false}}) {
        replaced = 0;
        EXPECT_EQ(DSPsettingChanged(c.section), c.replaces) << c.section;
        EXPECT_EQ(replaced, c.replaces ? 1 : 0) << c.section;
    }
}

TEST_F(PrinterSettings, WithoutPrintersThePortsAreOneZeroAndANamedPrinterHasNone)
{
    EXPECT_EQ(DSPprinterPorts(""), std::string(1, '\0'));
    EXPECT_EQ(DSPprinterPorts("Office"), "");
    EXPECT_EQ(DSPdefaultPrinter(), "");
    EXPECT_EQ(DSPdefaultPrinterShort(), "");
}

TEST_F(PrinterSettings, ASettingChangeFollowsANewDefaultPrinterOnceInServerMode)
{
    appshell shell;
    APPswitchState().printerTracking = 2;
    DSPsetKnownDefaultPrinter("Lab,winspool,ipp://lab/printers/one");
    DSPrefresh(shell, true, 0);                        // start-up: the printers are not asked
    DSPrefresh(shell, false, os::msg::displayChange);  // not a setting change: only measured again
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(DSPknownDefaultPrinter(), "Lab,winspool,ipp://lab/printers/one");
    DSPrefresh(shell, false, os::msg::settingChange);
    EXPECT_EQ(replaced, 1);
    DSPrefresh(shell, false, os::msg::settingChange);  // the same default again: nothing to follow
    EXPECT_EQ(replaced, 1);
    APPswitchState().printerTracking = 0;
    DSPsetKnownDefaultPrinter("Lab,winspool,ipp://lab/printers/one");
    DSPrefresh(shell, false, os::msg::sysColorChange);  // tracking off: the change is only noted
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(DSPknownDefaultPrinter(), "");
}
