// The destination dialog and the page setup window, answered by a person (a timer inside their
// modal loops that types and presses keys as a user does) on the headless display: the choice
// is taken on Return, left alone on Escape; where nobody can answer they answer as cancelled.
#include "print/printdialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/locale.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "os/input.h"
#include "os/message.h"
#include "os/printers.h"
#include "os/tests/printserver.h"
#include "os/timer.h"
#include "os/window.h"
#include "platform/xwnd.h"
#include "print/chardest.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printers.h"
#include "print/prinums.h"
#include "print/reportdestcommands.h"
#include "print/tests/document_support.h"
#include "windows/prompt.h"
#include "windows/services.h"

namespace {

std::function<void(fldprintdialog*)> act;
os::Win personWindow = 0;

// Posts what a person does to the dialog's window: keys, and typed characters.
void press(fldprintdialog* d, int vk)
{
    os::msgPost(d->getWindowObject()->window, os::msg::keyDown, uintptr_t(vk), 0);
}
void typeText(fldprintdialog* d, const std::string& text)
{
    for (char c : text)
        os::msgPost(d->getWindowObject()->window, os::msg::character, uintptr_t(std::uint8_t(c)), 0);
}

class PrintDialogs : public DocumentTest {
public:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        FLDprovideServices();
        WINprovideServices();
        PRDinstall();
        DocumentTest::SetUp();
        PRIinstallCharacterDestinations();
        PRIinitDestinations();
        MISCsetInteractive(1);
        os::ClassInfo info;
        if (!os::classFind("zarvoPrintPerson", info)) {
            info.name = "zarvoPrintPerson";
            info.proc = [](os::Win w, uint32_t id, uintptr_t wp, intptr_t lp) -> intptr_t {
                if (id == os::msg::timer) {
                    if (fldprintdialog* d = PRIopenPrintDialog(); d && act) {
                        os::timerKill(w, 1);
                        auto job = std::move(act);
                        act = nullptr;
                        job(d);
                    }
                    return 0;
                }
                return os::winDefProc(w, id, wp, lp);
            };
            os::classRegister(info);
        }
        os::CreateInfo ci;
        ci.className = "zarvoPrintPerson";
        ci.style = os::ws::popup;
        personWindow = os::winCreate(ci);
    }
    void TearDown() override
    {
        os::winDestroy(personWindow);
        MISCsetInteractive(-1);
        XWNDcloseAll();
        XWNDfreePending();
        PRIfreeDestinations();
        DocumentTest::TearDown();
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
    }
    // What the person does once the dialog is open.
    void whenOpen(std::function<void(fldprintdialog*)> job)
    {
        act = std::move(job);
        os::timerSet(personWindow, 1, 20);
    }
};

TEST_F(PrintDialogs, TheDestinationDialogTakesTheDestinationAndItsFileOnReturn)
{
    PRIsettings s;
    PRIsettingsDefaults(s);
    s.destination = PRDscreen;
    std::vector<std::string> offered;
    whenOpen([&](fldprintdialog* d) {
        fldprintchoices* list = d->list(PRIddList);
        ASSERT_TRUE(list);
        offered = list->lines();
        // The text file: down from the screen to the print file, then past the clipboard and the port.
        for (int i = 0; i < 4; ++i)
            press(d, os::vk::down);
        press(d, os::vk::tab);
        typeText(d, "stock.txt");
        press(d, os::vk::enter);
    });
    bool ok = false;
    ASSERT_EQ(PRIdestinationDialog(s, false, ok), 0);
    EXPECT_TRUE(ok);
    ASSERT_GE(offered.size(), 5u);
    EXPECT_EQ(offered[0], "Printer");
    EXPECT_EQ(s.destination, PRDtextFile);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.textFile.chars()), size_t(s.textFile.length())), "stock.txt");
}

TEST_F(PrintDialogs, EscapeLeavesTheSettingsAndNobodyToAnswerIsACancel)
{
    PRIsettings s;
    PRIsettingsDefaults(s);
    s.destination = PRDscreen;
    whenOpen([](fldprintdialog* d) {
        press(d, os::vk::up);
        press(d, os::vk::escape);
    });
    bool ok = true;
    ASSERT_EQ(PRIdestinationDialog(s, false, ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.destination, PRDscreen);
    MISCsetInteractive(0);
    ok = true;
    ASSERT_EQ(PRIdestinationDialog(s, false, ok), 0);
    EXPECT_FALSE(ok);
    bool changed = true;
    EXPECT_EQ(PRIsetupDialog(nullptr, changed), 0);
    EXPECT_FALSE(changed);
}

TEST_F(PrintDialogs, ThePageSetupTakesTheOrientationAndCopies)
{
    PRIjob* job = PRIcurrentJob();
    ASSERT_TRUE(job);
    job->orientation = 1;
    job->copies = 1;
    whenOpen([](fldprintdialog* d) {
        // The orientation button, then the copies: Tab twice from the printers to the copies.
        fldbasic* button = WNDfieldByNumber(d, PRIpsOrientation);
        fldevent click(FLDevClick, button, nullptr, nullptr, 0, false, 0, nullptr);
        qevent* none = nullptr;
        d->handleChildEvent(button, click, none);
        press(d, os::vk::tab);
        press(d, os::vk::tab);
        press(d, os::vk::back);
        typeText(d, "3");
        press(d, os::vk::enter);
    });
    bool changed = false;
    ASSERT_EQ(PRIsetupDialog(nullptr, changed), 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(job->orientation, 2);
    EXPECT_EQ(job->copies, 3);
}

// The text output of the clipboard and the text file: paging turned on by its option brings the
// form feed and the page length with it; the lengths typed become the settings' own.
TEST_F(PrintDialogs, TheTextOutputWindowTakesPagingAndTheLengthsTyped)
{
    PRIsettings settings;
    settings.flags1 = PRIflagFormFeed;  // kept, though it shows only with paging
    settings.pageLength = 66;
    bool formFeedOffBefore = false, formFeedOnAfter = false;
    whenOpen([&](fldprintdialog* d) {
        formFeedOffBefore = FLDisDisabled(d->option(PRItoFormFeed));
        d->click(d->option(PRItoPaged)->fieldWindow, 0);
        formFeedOnAfter = !FLDisDisabled(d->option(PRItoFormFeed));
        // The form feed turned off again, the page length typed anew, the lines cut at 80.
        d->click(d->option(PRItoFormFeed)->fieldWindow, 0);
        press(d, os::vk::back);
        press(d, os::vk::back);
        typeText(d, "60");
        d->click(d->option(PRItoCutLines)->fieldWindow, 0);
        press(d, os::vk::tab);
        press(d, os::vk::back);
        typeText(d, "80");
        // Twelve characters an inch; the lines per inch typed as 0 take the six of a plain cell.
        press(d, os::vk::tab);
        typeText(d, "12");
        press(d, os::vk::tab);
        typeText(d, "0");
        press(d, os::vk::enter);
    });
    ASSERT_TRUE(PRIrunTextOutputSettings(settings));
    EXPECT_EQ(settings.charWidth, 25400 / 12);
    EXPECT_EQ(settings.lineHeight, 4233);
    EXPECT_TRUE(formFeedOffBefore);
    EXPECT_TRUE(formFeedOnAfter);
    EXPECT_EQ(settings.flags1 & (PRIflagPaged | PRIflagFormFeed | PRIflagCutLines), PRIflagPaged | PRIflagCutLines);
    EXPECT_EQ(settings.pageLength, 60);
    EXPECT_EQ(settings.pageWidth, 80);
}

// Without a scheduler to ask there is no printer, but the common sheets are still offered, the
// job's own chosen: another one chosen becomes the job's paper by its number and size.
TEST_F(PrintDialogs, WithoutAPrinterThePageSetupOffersTheCommonPapers)
{
    os::printerUseServer("127.0.0.1:9");
    PRIreplaceJob();
    PRIjob* job = PRIcurrentJob();
    ASSERT_TRUE(job);
    job->paper = 9;
    job->width = 210000;
    job->length = 297000;
    std::vector<std::string> printers, papers;
    std::int32_t chosenFirst = -1;
    whenOpen([&](fldprintdialog* d) {
        printers = d->list(PRIpsPrinters)->lines();
        papers = d->list(PRIpsPapers)->lines();
        chosenFirst = d->list(PRIpsPapers)->chosen();
        press(d, os::vk::tab);
        for (int i = 0; i < 3; ++i)
            press(d, os::vk::down);
        press(d, os::vk::enter);
    });
    bool changed = false;
    const int answer = PRIsetupDialog(nullptr, changed);
    os::printerUseServer("");
    ASSERT_EQ(answer, 0);
    EXPECT_TRUE(printers.empty());
    ASSERT_GE(papers.size(), 4u);
    ASSERT_GE(chosenFirst, 0);
    EXPECT_EQ(papers[size_t(chosenFirst)], "A4");
    EXPECT_EQ(papers[size_t(chosenFirst) + 3], "Letter");
    EXPECT_TRUE(changed);
    EXPECT_EQ(job->paper, 1);
    EXPECT_EQ(job->width, 215900);
    EXPECT_EQ(job->length, 279400);
    PRIreplaceJob();
}

// With a print server of the tests' own: its printer is listed, and choosing one of its papers
// makes it the job's paper.
TEST_F(PrintDialogs, ThePageSetupListsThePrintersAndTheirPapers)
{
    printtest::PrintServer server;
    std::string why;
    if (!server.start("dialogs", why))
        GTEST_SKIP() << "no print server of the tests' own: " << why;
    os::printerUseServer("");
    PRIreplaceJob();
    PRIjob* job = PRIcurrentJob();
    std::vector<std::string> printers;
    std::string paperShown;
    whenOpen([&](fldprintdialog* d) {
        printers = d->list(PRIpsPrinters)->lines();
        fldprintchoices* papers = d->list(PRIpsPapers);
        // The paper below the one chosen.
        press(d, os::vk::tab);
        press(d, os::vk::down);
        if (papers->chosen() + 1 < std::int32_t(papers->lines().size()))
            paperShown = papers->lines()[size_t(papers->chosen() + 1)];
        press(d, os::vk::enter);
    });
    bool changed = false;
    ASSERT_EQ(PRIsetupDialog(nullptr, changed), 0);
    EXPECT_TRUE(changed);
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0], printtest::PrintServer::printer);
    os::PrinterInfo p;
    ASSERT_TRUE(os::printerDetails(printtest::PrintServer::printer, p, why)) << why;
    const int chosen = os::printerPaperOfSize(p, job->width, job->length);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(p.papers[size_t(chosen)].displayName, paperShown);
    server.stop();
    os::printerUseServer("");
    PRIreplaceJob();
}

}  // namespace
