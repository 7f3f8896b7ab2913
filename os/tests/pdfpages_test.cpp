// PDF pages: what is drawn comes out as pages of the given size whose text a PDF reader finds in
// order; an unfinished file is removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os/dc.h"
#include "os/font.h"
#include "os/pdfpages.h"
#include "os/tests/printserver.h"

namespace {

// Draws small documents through PdfPages and checks the files left on disk. The calls go in a
// fixed order: create, beginPage for each page, drawing on the page begun last, then finish, which
// completes the file. The first test reads the text, page count, size and title back with the
// poppler tools if they are installed; the second drops the object without finish and expects the
// file to be gone.
std::string tmpFile(const std::string& name)
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    return std::string(tmp ? tmp : "/tmp") + "/" + name;
}

// Takes a positive size in dots and stores it negated in the spec. The caller owns the handle and
// must delete it.
os::Handle sansFont(int32_t height, bool bold = false)
{
    os::FontSpec spec;
    spec.face = "Arial";
    spec.height = -height;
    spec.weight = bold ? os::WeightBold : os::WeightNormal;
    return os::createFont(spec);
}

TEST(PdfPages, TextStaysTextInOrderOnPagesOfTheGivenSize)
{
    const std::string file = tmpFile("pages.pdf");
    std::string why;
    // A4 at 300 dots per inch: 2480 x 3508 dots.
    auto pdf = os::PdfPages::create(file, 300, 300, why);
    ASSERT_TRUE(pdf) << why;
    pdf->setTitle("Stock list");
    const os::Handle heading = sansFont(50, true), body = sansFont(40);
    for (int page = 1; page <= 2; ++page) {
        pdf->beginPage(2480, 3508);
        pdf->text(300, 300, heading, os::rgb(0, 0, 0), U"Stock list page " + std::u32string(1, char32_t('0' + page)));
        pdf->rectangle(os::Rect{300, 380, 2180, 390}, os::rgb(0, 0, 0), 0, 0);
        for (int line = 0; line < 3; ++line) {
            std::u32string text = U"Item ";
            // Letters run on across the pages: page 1 gets A to C, page 2 gets D to F.
            text += char32_t('A' + (page - 1) * 3 + line);
            text += U" caf\u00e9";
            pdf->text(300, 450 + line * 60, body, os::rgb(0, 0, 128), text);
        }
    }
    EXPECT_EQ(pdf->pageCount(), 2);
    // Advances are the drawing layer's: the text measures what it draws.
    EXPECT_EQ(pdf->textWidth(body, U"Item"), pdf->text(0, 0, body, 0, U"Item"));
    ASSERT_TRUE(pdf->finish(why)) << why;
    pdf.reset();
    os::deleteObject(heading);
    os::deleteObject(body);

    std::ifstream in(file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    if (!printtest::havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed: the text is not read back";
    const std::string text = printtest::pdfText(file);
    const std::vector<std::string> wanted = {"Stock list page 1", "Item A café", "Item B café", "Item C café",
                                             "Stock list page 2", "Item D café", "Item F café"};
    // Each search starts after the previous hit, so the strings must be found in this order and
    // not merely somewhere in the file.
    size_t at = 0;
    for (const std::string& w : wanted) {
        const size_t found = text.find(w, at);
        ASSERT_NE(found, std::string::npos) << "\"" << w << "\" after offset " << at << " in:\n" << text;
        at = found + w.size();
    }
    EXPECT_EQ(printtest::pdfInfo(file, "Pages"), "2");
    // PDF sizes are in points, 72 to the inch: 2480 * 72 / 300 = 595.2 and 3508 * 72 / 300 =
    // 841.92. The 14 characters kept are just these two numbers with the " x " between them.
    EXPECT_EQ(printtest::pdfInfo(file, "Page size").substr(0, 14), "595.2 x 841.92");
    EXPECT_EQ(printtest::pdfInfo(file, "Title"), "Stock list");
}

TEST(PdfPages, AnUnfinishedFileIsRemovedAndAnUnwritableOneRefused)
{
    const std::string file = tmpFile("unfinished.pdf");
    std::string why;
    {
        // The inner block ends the object's life without finish, so its destructor has run before
        // the file is looked for.
        auto pdf = os::PdfPages::create(file, 600, 600, why);
        ASSERT_TRUE(pdf) << why;
        pdf->beginPage(100, 100);
        pdf->rectangle(os::Rect{0, 0, 50, 50}, os::rgb(255, 0, 0), 0, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    // A folder that does not exist makes create return null, with the reason left in why.
    EXPECT_FALSE(os::PdfPages::create("/nonexistent-folder/x.pdf", 600, 600, why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
