// Choosing the export file or print file before output, and opening the export file again
// after a method asked for it to be chosen.
#include <string>

#include <gtest/gtest.h>

#include "core/threadrec.h"
#include "platform/filedialog.h"
#include "print/chardest.h"
#include "print/destination.h"
#include "print/destprepare.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"

namespace {

std::string text(const str255& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

class DestinationPreparation : public ::testing::Test {
protected:
    void SetUp() override
    {
        THRVsetSlots(nullptr, &record, nullptr);
        chosen = PRTtestPath("chosen-export.txt");
        std::remove(chosen.c_str());
        PRIfileSettings().textFile.set("first.txt", STRtagOs);
        PRIfileSettings().destination = PRDprinter;
        DLGsetAnswerer([this](DLGfileDialogSpec& spec) {
            asked = spec;
            ++times;
            if (cancel)
                return false;
            spec.fileName = chosen;
            return true;
        });
    }
    void TearDown() override
    {
        DLGsetAnswerer(nullptr);
        PRDunprepare(PRIdestTextFile);
        PRIfileSettings().destination = 0;
        THRVsetSlots(nullptr, nullptr, nullptr);
    }
    qthreadrec record{nullptr, nullptr};
    std::string chosen;
    DLGfileDialogSpec asked;
    int times = 0;
    bool cancel = false;
};

TEST_F(DestinationPreparation, TheFileDestinationsAskWithTheirOwnTextsFromTheFileTheyHave)
{
    ASSERT_TRUE(PRIOUTprepareOutput(PRDtextFile));
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.titleText, PRItextExportFileTitle);
    EXPECT_EQ(asked.filterText, PRItextExportFileFilter);
    EXPECT_EQ(asked.fileName, "first.txt");
    EXPECT_EQ(text(PRIfileSettings().textFile), chosen);

    ASSERT_TRUE(PRIOUTprepareOutput(PRDpageFile, "Where to", "Pages|*.pg"));
    EXPECT_EQ(asked.title, "Where to");
    EXPECT_EQ(asked.filter, std::string("Pages\0*.pg\0", 11));
    EXPECT_EQ(text(PRIfileSettings().pageFile), chosen);

    // Nothing to ask for a printer; DDE cannot be prepared this way.
    times = 0;
    EXPECT_TRUE(PRIOUTprepareOutput(PRDprinter));
    EXPECT_FALSE(PRIOUTprepareOutput(PRDdde));
    EXPECT_EQ(times, 0);
}

TEST_F(DestinationPreparation, ReopeningTheExportFileOpensTheChosenFileOrLeavesTheOldDestination)
{
    ASSERT_EQ(PRINTreopenDest(PRDtextFile), 0);
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(PRIfileSettings().destination, PRDtextFile);
    EXPECT_EQ(PRDcheckPrepared(PRDtextFile), 0);
    ASSERT_EQ(PRIOUTsendText(PRDtextFile, "line", 4, true, false), 0);
    PRDunprepare(PRDtextFile);
    EXPECT_EQ(PRTfileBytes(chosen), "line\r\n");

    // Cancelled: the destination before is current again, nothing is open and the flag is clear.
    PRIfileSettings().destination = PRDpageFile;
    cancel = true;
    EXPECT_EQ(PRINTreopenDest(PRDtextFile), 1);
    EXPECT_EQ(record.flag, 0);
    EXPECT_EQ(PRIfileSettings().destination, PRDpageFile);
    EXPECT_NE(PRDcheckPrepared(PRDtextFile), 0);

    // A file that cannot be opened: reopened, but the flag says it did not open.
    cancel = false;
    chosen = PRTtestPath("no-such-folder/x.txt");
    EXPECT_EQ(PRINTreopenDest(PRDtextFile), 0);
    EXPECT_EQ(record.flag, 0);
}

}  // namespace
