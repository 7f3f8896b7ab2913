// The printer destination: a document's pages drawn as PDF pages of the job's paper, their text
// as text, written to the file the settings' device name gives, and kept as one document while
// the printer is prepared for several jobs. Without a printer and without a file, nothing prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "os/printers.h"
#include "os/tests/printserver.h"
#include "print/destination.h"
#include "print/destinationprinter.h"
#include "print/printapi.h"
#include "print/printers.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"

namespace {

class PrinterPages : public DocumentTest {
public:
    void SetUp() override
    {
        PRDinstall();
        DocumentTest::SetUp();
        PRIinitDestinations();
        file = PRTtestPath("printer-" + std::to_string(::getpid()) + ".pdf");
        std::remove(file.c_str());
    }
    void TearDown() override
    {
        std::remove(file.c_str());
        PRIfreeDestinations();
        DocumentTest::TearDown();
    }
    // A closed document of pages holding "page N" and "line N of page M" texts.
    PRIdocument* document(int pages)
    {
        keeps = true;
        PRIdocument* d = open();
        EXPECT_TRUE(d);
        PRIpagePos pos;
        PRIdocPageGeometry(*d, pos);
        const std::int32_t h = pos.region.bottom + 1;
        for (int p = 1; p <= pages; ++p) {
            for (int line = 0; line <= 2; ++line) {
                fldvalbuf v;
                const std::string text =
                    line == 0 ? "page " + std::to_string(p) : "line " + std::to_string(line) + " of page " + std::to_string(p);
                const std::int32_t top = (p - 1) * h + 1000 + line * 6000;
                PRIobject o = DocumentTest::text(v, text.c_str(), 1000, top, 80000, top + 5000);
                EXPECT_EQ(PRIaddObject(d, o), 0);
            }
        }
        EXPECT_EQ(PRIendDocument(d), 0);
        return d;
    }
    PRIsettings toFile()
    {
        PRIsettings s;
        PRIsettingsDefaults(s);
        s.destination = PRDprinter;
        s.deviceName.set(file.c_str(), STRtagOs);
        return s;
    }
    std::string file;
};

TEST_F(PrinterPages, PagesGoToTheDeviceFileAsPdfWithTheirTextInOrder)
{
    PRIdocument* d = document(2);
    PRIsettings s = toFile();
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    if (!printtest::havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed: the text is not read back";
    const std::string text = printtest::pdfText(file);
    size_t at = 0;
    for (const char* w : {"page 1", "line 1 of page 1", "line 2 of page 1", "page 2", "line 2 of page 2"}) {
        const size_t found = text.find(w, at);
        ASSERT_NE(found, std::string::npos) << w << " in:\n" << text;
        at = found;
    }
    EXPECT_EQ(printtest::pdfInfo(file, "Pages"), "2");
    // The job's paper: the default printer's, else the locale's A4 or Letter.
    PRIrect paper, printable;
    PRIpageRects(nullptr, paper, printable);
    const double w = (paper.right + 1) * 72.0 / 25400, h = (paper.bottom + 1) * 72.0 / 25400;
    const std::string size = printtest::pdfInfo(file, "Page size");
    double pw = 0, ph = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &pw, &ph), 2) << size;
    EXPECT_NEAR(pw, w, 0.5);
    EXPECT_NEAR(ph, h, 0.5);
}

TEST_F(PrinterPages, APreparedPrinterKeepsTheDocumentsOfSeveralRunsAsOne)
{
    PRIsettings s = toFile();
    ASSERT_EQ(PRIOUTopenDest(s), 0);
    ASSERT_EQ(PRIoutputDocument(document(1), s), 0);
    if (printtest::havePoppler())
        EXPECT_EQ(printtest::pdfInfo(file, "Pages"), "") << "the job goes on: the file is not whole yet";
    ASSERT_EQ(PRIoutputDocument(document(2), s), 0);
    ASSERT_EQ(PRDunprepare(PRDprinter), 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    if (!printtest::havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_EQ(printtest::pdfInfo(file, "Pages"), "3");
}

TEST_F(PrinterPages, WithoutAPrinterOrAFileThePrinterCannotBeOpened)
{
    if (!os::printerDefault().empty())
        GTEST_SKIP() << "this machine has a printer";
    PRIsettings s;
    PRIsettingsDefaults(s);
    s.destination = PRDprinter;
    EXPECT_EQ(PRIoutputDocument(document(1), s), PRIerrCannotOpenPrinter);
}

}  // namespace
