// What the print layer answers to the layers below: the printer's name, and whether a job runs.
#include <gtest/gtest.h>

#include <string>

#include "core/services.h"
#include "os/printers.h"
#include "platform/services.h"
#include "print/job.h"
#include "print/provides.h"

TEST(Provides, ThePrinterNameAndARunningJob)
{
    const SVCservices core = SVCserviceTable();
    const PLATservices platform = PLATserviceTable();
    PRTprovideServices();

    std::string name;
    ASSERT_TRUE(SVCserviceTable().system.printerName);
    EXPECT_TRUE(SVCserviceTable().system.printerName(name));
    // The scheduler's default printer: none where no printer is installed.
    EXPECT_EQ(name, os::printerDefault());

    const auto& running = PLATserviceTable().frame.printJobRunning;
    ASSERT_TRUE(running);
    EXPECT_FALSE(running());
    ASSERT_EQ(PRIgetJob(), 0);
    EXPECT_TRUE(running());
    PRIreleaseJob();
    EXPECT_FALSE(running());

    SVCsetServices(core);
    PLATsetServices(platform);
}
