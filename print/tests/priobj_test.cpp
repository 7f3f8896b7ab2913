// Print-output objects: the global list, closing, and the confirmation of a printer job.
#include <gtest/gtest.h>

#include "print/destination.h"
#include "print/printapi.h"
#include "print/priobj.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"

namespace {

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
    EXPECT_FALSE(PRInextPrintObject(cursor) && cursor != nullptr && cursor != a && cursor != b);
    delete b;
    EXPECT_EQ(PRIfirstPrintObject(), a);
    delete a;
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
    if (e == PRIerrNoDestination) {
        delete p;
        GTEST_SKIP() << "no printer destination here";
    }
    EXPECT_EQ(e, PRIerrBreak);
    ASSERT_NE(p->document(), nullptr);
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
