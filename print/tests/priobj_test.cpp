// Print-output objects: the global list, closing, and the confirmation of a printer job.
#include <gtest/gtest.h>

#include "print/destination.h"
#include "print/job.h"
#include "print/printerbackend.h"
#include "print/printapi.h"
#include "print/priobj.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"
#include "print/textprint.h"

namespace {

// Puts the print destinations in place around the document fixture: PRDinstall runs before the
// base SetUp and PRIinitDestinations after it. TearDown takes the confirmation hook away before
// the base class cleans up, so a test that installed one does not pass it on to the next.
class PrintObjects : public DocumentTest {
public:
    void SetUp() override
    {
        PRDinstall();
        DocumentTest::SetUp();
        PRIinitDestinations();
    }
    void TearDown() override
    {
        PRIsetConfirmJob(nullptr);
        DocumentTest::TearDown();
    }
};

// Plays the user who cancels the confirmation: it ignores the settings and hands back the break
// error, which open is then expected to return.
int cancelled(PRIsettings&) { return PRIerrBreak; }

}  // namespace

TEST_F(PrintObjects, NewObjectsGoToTheHeadOfTheList)
{
    auto* a = new priobj;
    auto* b = new priobj;
    EXPECT_EQ(PRIfirstPrintObject(), b);
    priobj* cursor = nullptr;
    ASSERT_TRUE(PRInextPrintObject(cursor));
    EXPECT_EQ(cursor, b);
    ASSERT_TRUE(PRInextPrintObject(cursor));
    EXPECT_EQ(cursor, a);
    // Fails only when the walk goes on to a third object. A false result and a null cursor are
    // both accepted as the end.
    EXPECT_FALSE(PRInextPrintObject(cursor) && cursor != nullptr && cursor != a && cursor != b);
    delete b;
    EXPECT_EQ(PRIfirstPrintObject(), a);
    delete a;
    // The pointer is asked about after its delete, so the answer must come from comparing
    // addresses; reading the object would touch freed memory.
    EXPECT_FALSE(PRIisPrintObject(a));
}

TEST_F(PrintObjects, ClosingAnObjectThatNeverOpenedDeletesIt)
{
    auto* p = new priobj;
    EXPECT_EQ(p->close(false), 0);
    EXPECT_FALSE(PRIisPrintObject(p));
}

TEST_F(PrintObjects, ClosingWhileAMethodRunsOnlyAsksForTheClose)
{
    auto* p = new priobj;
    p->settings = characterSettings();
    ASSERT_EQ(p->open(nullptr, false), 0);
    // A nesting count above zero stands for a method still running on the object. close then
    // reports success but merely sets the request bit; the object goes later, with finish, once
    // the count is back at 0.
    p->methodNesting = 1;
    EXPECT_EQ(p->close(false), 0);
    ASSERT_TRUE(PRIisPrintObject(p));
    EXPECT_EQ(p->state & (PRIobjCloseRequested | PRIobjClosed), PRIobjCloseRequested);
    EXPECT_TRUE(p->isOpen());
    EXPECT_FALSE(PRIisLibraryIdle(nullptr));
    p->methodNesting = 0;
    EXPECT_TRUE(p->finish(true, false));
    EXPECT_FALSE(PRIisPrintObject(p));
}

TEST_F(PrintObjects, ACancelledConfirmationSticksToTheDocument)
{
    PRIsetConfirmJob(cancelled);
    auto* p = new priobj;
    p->settings = characterSettings();
    p->settings.destination = PRDprinter;
    const int e = p->open(nullptr, true);
    // Where no printer is set up there is nothing to confirm. The object still exists after this
    // failure, so the test deletes it before skipping.
    if (e == PRIerrNoDestination) {
        delete p;
        GTEST_SKIP() << "no printer destination here";
    }
    EXPECT_EQ(e, PRIerrBreak);
    ASSERT_NE(p->document(), nullptr);
    // The document keeps the error: a later request for a page gets the same break code that open
    // gave.
    EXPECT_EQ(PRInewPage(p->document()), PRIerrBreak);
    p->finish(true, true);
    EXPECT_FALSE(PRIisPrintObject(p));
}

TEST_F(PrintObjects, WithoutAReportTheCountersAreTheLastReports)
{
    EXPECT_FALSE(PRIanyReportPrinting());
    PRIsetLastReportCounts(0, 0);
    EXPECT_EQ(PRIlastReportPageNumber(), 0);
    PRIsetLastReportCounts(4, 31);
    EXPECT_EQ(PRIlastReportPageNumber(), 4);
    EXPECT_EQ(PRIlastReportRecordCount(), 31);
    PRIsetLastReportCounts(0, 0);
}

TEST_F(PrintObjects, TheTextPrinterHeadsItsPagesWithLabelTitleAndHeadings)
{
    keeps = true;
    str255 title;
    title.set("Customers", STRtagInternal);
    int error = -1;
    auto* t = new pritextobj(title, error, false, true);
    ASSERT_EQ(error, 0);
    t->settings = characterSettings();
    t->settings.flags1 |= PRIflagPaged;
    ASSERT_EQ(t->openText(nullptr), 0);
    EXPECT_TRUE(t->settings.flags1 & PRIflagFrames);
    if (t->settings.flags1 & PRIflagCharacters) {
        EXPECT_EQ(t->bodyHeight, 4000);
    }
    // Three headings are given for two columns, so the third has nowhere to go and page 1 carries
    // two.
    ASSERT_TRUE(t->setColumns("Name,Town,Extra", "2:M40,M40", *PRIcurrentJob(), false));
    PRIdocument* d = t->document();
    opened.push_back(d);
    ASSERT_EQ(PRInewPage(d), 0);
    ASSERT_EQ(PRInewPage(d), 0);
    PRIpagePos pos;
    pos.page = 1;
    pos.pagePart = 1;
    ASSERT_EQ(PRIdocPageGeometry(*d, pos), 0);
    EXPECT_EQ(pos.header.bottom - pos.header.top + 1, (t->headingHeight + t->bodyHeight) * 2 + 2000);
    EXPECT_EQ(pos.body.top, pos.header.bottom + 1);
    const std::vector<std::string> page1 = texts(*d, 1), page2 = texts(*d, 2);
    ASSERT_EQ(page1.size(), 4u);  // label, title, two headings (the third has no column)
    EXPECT_EQ(page1[0], "Page 1");
    EXPECT_EQ(page1[1].rfind("Customers ", 0), 0u) << page1[1];
    EXPECT_EQ(page1[2], "Name");
    EXPECT_EQ(page1[3], "Town");
    ASSERT_FALSE(page2.empty());
    EXPECT_EQ(page2[0], "Page 2");
    EXPECT_TRUE(t->finish(true, false));
    EXPECT_FALSE(PRIisPrintObject(t));
}

// An error reported while a print object is open (a report field naming nothing, say) clears the
// uses of the print system left behind, never the one the open object holds: its document goes
// on taking output, and closing gives the use back.
TEST_F(PrintObjects, AnErrorLeavesTheUseThatAnOpenObjectHolds)
{
    ASSERT_EQ(PRIgetJob(), 0);  // a use nobody gives back (beside the fixture's own)
    auto* p = new priobj;
    p->settings = characterSettings();
    ASSERT_EQ(p->open(nullptr, false), 0);
    ASSERT_GE(XPRIentryCount(), 2);
    for (int error = 0; error < 2; ++error) {  // one error per record of a report
        PRIleaveJob();
        EXPECT_EQ(XPRIentryCount(), 1) << error;
        EXPECT_EQ(PRIcheckDocument(p->request.document), 0) << error;
    }
    p->state |= PRIobjDeleteWhenClosed;
    EXPECT_EQ(p->close(false), 0);
    // The count ends at 0 and not 1: PRIleaveJob had already dropped the fixture's own use along
    // with the spare one, which left the object's as the last.
    EXPECT_EQ(XPRIentryCount(), 0);
    PRIleaveJob();  // outside any print: nothing to leave
    EXPECT_EQ(XPRIentryCount(), 0);
}

