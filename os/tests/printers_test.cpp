// The machine's printers through a scheduler of the tests' own with one PDF printer: the list and
// the default, the printer's papers, margins and resolution from its attributes, and a job that
// comes out as the PDF printer's file with the text that was sent. Skipped where the scheduler
// cannot run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/font.h"
#include "os/pdfpages.h"
#include "os/printers.h"
#include "os/tests/printserver.h"

namespace {

printtest::PrintServer* server = nullptr;
std::string why;

class Printers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new printtest::PrintServer;
        // A paper that is neither the machine's nor the client library's own default, so that
        // only the printer's attributes can have given it.
        if (!server->start("os", why, "A5")) {
            delete server;
            server = nullptr;
        }
        os::printerUseServer("");
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        os::printerUseServer("");
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no print server of the tests' own: " << why;
    }
    static std::string tmpFile(const std::string& name)
    {
        const char* tmp = std::getenv("ZV_TEST_TMP");
        return std::string(tmp ? tmp : "/tmp") + "/" + name;
    }
};

TEST_F(Printers, TheSchedulersPrinterIsListedAndIsTheDefault)
{
    std::vector<os::PrinterInfo> all;
    ASSERT_TRUE(os::printerList(all));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, printtest::PrintServer::printer);
    EXPECT_TRUE(all[0].isDefault);
    EXPECT_EQ(os::printerDefault(), printtest::PrintServer::printer);
}

TEST_F(Printers, APrintersPapersMarginsAndResolutionComeFromItsAttributes)
{
    os::PrinterInfo p;
    std::string reason;
    ASSERT_TRUE(os::printerDetails(printtest::PrintServer::printer, p, reason)) << reason;
    ASSERT_GE(p.defaultPaper, 0);
    const os::PrinterPaper& paper = p.papers[size_t(p.defaultPaper)];
    EXPECT_NEAR(paper.width, 148000, 1000) << paper.name;
    EXPECT_NEAR(paper.length, 210000, 1000) << paper.name;
    EXPECT_GE(os::printerPaperOfSize(p, 215900, 279400), 0);
    EXPECT_GE(os::printerPaperOfSize(p, 210000, 297000), 0);
    EXPECT_EQ(os::printerPaperOfSize(p, 12345, 54321), -1);
    for (const os::PrinterPaper& q : p.papers) {
        EXPECT_GE(q.left, 0);
        EXPECT_LT(q.left + q.right, q.width) << q.name;
    }
    EXPECT_GT(p.dpiX, 0);
    EXPECT_GT(p.dpiY, 0);
    EXPECT_GE(p.maxCopies, 1);
    EXPECT_FALSE(os::printerDetails("no-such-printer", p, reason));
    EXPECT_FALSE(reason.empty());
}

TEST_F(Printers, AJobComesOutOfThePdfPrinterWithItsText)
{
    const std::string sent = tmpFile("job.pdf"), got = tmpFile("job-printed.pdf");
    std::string reason;
    {
        auto pdf = os::PdfPages::create(sent, 300, 300, reason);
        ASSERT_TRUE(pdf) << reason;
        os::FontSpec spec;
        spec.face = "Arial";
        spec.height = -40;
        const os::Handle font = os::createFont(spec);
        pdf->beginPage(2480, 3508);
        pdf->text(300, 300, font, 0, U"Printed through the queue");
        os::deleteObject(font);
        ASSERT_TRUE(pdf->finish(reason)) << reason;
    }
    os::PrintJobOptions o;
    o.title = "os-printers-job";
    EXPECT_GT(os::printerSubmit(printtest::PrintServer::printer, sent, o, reason), 0) << reason;
    ASSERT_TRUE(server->take(o.title, got, reason)) << reason;
    if (!printtest::havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed: the text is not read back";
    EXPECT_NE(printtest::pdfText(got).find("Printed through the queue"), std::string::npos);
    EXPECT_EQ(os::printerSubmit("no-such-printer", sent, o, reason), 0);
    EXPECT_FALSE(reason.empty());
}

}  // namespace
