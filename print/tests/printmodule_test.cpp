// The print module's start and stop: what the stop leaves behind, and that a start after it
// builds the destination table again.
#include <gtest/gtest.h>

#include "print/destination.h"
#include "print/job.h"
#include "print/printers.h"
#include "print/printmodule.h"
#include "print/tests/document_support.h"

namespace {

class PrintModule : public DocumentTest {
public:
    void TearDown() override
    {
        PRIfreeDestinations();
        DocumentTest::TearDown();
    }
    static int builtInObjects()
    {
        int n = 0;
        for (int type = 1; type <= 9; ++type)
            n += PRDget(type) != nullptr;
        return n;
    }
};

// A used print system (its global job and its printer's information context made) is left with
// none of them, and a start after the stop brings every built-in destination back.
TEST_F(PrintModule, TheStopFreesTheDestinationsTheJobAndTheContextAndAStartBuildsTheTableAgain)
{
    PRIinitModule();
    const int built = builtInObjects();
    EXPECT_GE(built, 8);  // the printer, preview, screen, files, port, clipboard, ...
    ASSERT_NE(PRIcurrentJob(), nullptr);  // the fixture entered the print system, which made the job
    PRIcreateJobIC();
    ASSERT_NE(PRIjobIC(), nullptr);

    EXPECT_EQ(PRItermModule(), 0);
    EXPECT_EQ(builtInObjects(), 0);
    EXPECT_EQ(PRIcurrentJob(), nullptr);
    EXPECT_EQ(PRIjobIC(), nullptr);

    // Stopping again with nothing made (no job, no context, no destinations) only answers 0.
    EXPECT_EQ(PRItermModule(), 0);

    PRIinitModule();
    EXPECT_EQ(builtInObjects(), built);
}

}  // namespace
