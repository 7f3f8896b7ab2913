// A tab pane's properties in its field record, without a live window: the tab count and the
// design tab that stands for the current tab, captions of all tabs, style and rows.
#include <gtest/gtest.h>

#include <string>

#include "exec/tests/support.h"

#include "values/fldval.h"
#include "windows/winnums.h"
#include "rows/crb.h"
#include "windows/wrfmt.h"
#include "windows/wrtabpane.h"

namespace {

int assignField(wrfmt& f, int field, int property, int32_t value)
{
    fldvalbuf v, result;
    v.setLong(value);
    return f.fieldAttribute(field, property, 9, 0, &v, result) ? result.getLong() : -1;
}

int assignText(wrfmt& f, int field, int property, const std::string& text)
{
    fldvalbuf v, result;
    v.setChar(str255(int(text.size()), text.data(), STRtagInternal), 0);
    return f.fieldAttribute(field, property, 9, 0, &v, result) ? result.getLong() : -1;
}

int32_t readField(wrfmt& f, int field, int property, int code = 0)
{
    fldvalbuf result;
    EXPECT_TRUE(f.fieldAttribute(field, property, code, 0, nullptr, result)) << property;
    return result.getLong();
}

std::string readText(wrfmt& f, int field, int property)
{
    fldvalbuf result;
    EXPECT_TRUE(f.fieldAttribute(field, property, 0, 0, nullptr, result)) << property;
    str255 s;
    result.getChar(s);
    return std::string(s.cstring(STRtagInternal), size_t(s.length()));
}

int addPane(wrfmt& f, int kind)
{
    EXPECT_EQ(WRFMTaddField(f, kind, true, 10, 10, 200, 300, 0), 0);
    return f.currentField();
}

}  // namespace

TEST(StoredTabPane, AnEmptyRecordIsOneTabAndTheCountMakesCaptionedTabs)
{
    wrfmt f(nullptr, nullptr, false);
    const int pane = addPane(f, WRkindTabPane);
    EXPECT_EQ(readField(f, pane, 840), 1);
    EXPECT_EQ(readField(f, pane, 864), 1);
    EXPECT_EQ(assignField(f, pane, 840, 3), 1);
    EXPECT_EQ(readField(f, pane, 866), 3);
    EXPECT_EQ(readText(f, pane, 928), "Tab 1\rTab 2\rTab 3\r");
    // Out of range, the count and the design tab are refused and nothing changes.
    EXPECT_EQ(assignField(f, pane, 840, 33), 0);
    EXPECT_EQ(assignField(f, pane, 864, 4), 0);
    EXPECT_EQ(readField(f, pane, 840), 3);
    // The design tab stands for the current tab: its caption is read and set.
    EXPECT_EQ(assignField(f, pane, 864, 2), 1);
    EXPECT_EQ(assignText(f, pane, 841, "Town"), 1);
    EXPECT_EQ(readText(f, pane, 841), "Town");
    EXPECT_EQ(assignText(f, pane, 928, "A\rB"), 1);
    EXPECT_EQ(readText(f, pane, 928), "A\rB\r\r");
    // Fewer tabs: the design tab goes back to the first.
    EXPECT_EQ(assignField(f, pane, 840, 1), 1);
    EXPECT_EQ(readField(f, pane, 864), 1);
}

TEST(StoredTabPane, SlantedTabsKeepOneRowAndOnlyAPagedPaneHasTabNames)
{
    wrfmt f(nullptr, nullptr, false);
    const int pane = addPane(f, WRkindTabPane);
    EXPECT_EQ(readField(f, pane, 846), 1);  // several rows
    EXPECT_EQ(assignField(f, pane, 843, 677), 1);     // slanted
    EXPECT_EQ(readField(f, pane, 846), 0);
    EXPECT_EQ(readField(f, pane, 846, 10), 0);
    EXPECT_EQ(assignField(f, pane, 846, 1), 0);
    EXPECT_EQ(assignField(f, pane, 843, 699), 0);
    fldvalbuf unused;
    EXPECT_FALSE(f.fieldAttribute(pane, 1079, 0, 0, nullptr, unused));
    const int paged = addPane(f, WRkindPagePane);
    EXPECT_EQ(assignText(f, paged, 1079, "Step"), 1);
    EXPECT_EQ(readText(f, paged, 1079), "Step");
    EXPECT_FALSE(f.fieldAttribute(paged, 928, 0, 0, nullptr, unused));
}

namespace {

std::vector<int32_t> sharedOf(wrfmt& f, int pane)
{
    WRFMTsetCurrentField(f, pane);
    crb* record = WRFMTcurrentFieldRecord(f);
    fldval* held = record ? record->getFieldVal(3, false) : nullptr;
    return WRTPANEsharedLines(held && held->type() == fftCrb ? held->getCrb(false) : nullptr);
}

}  // namespace

// The shared list names records by their line, so it must follow the lines when a record before a
// shared field is deleted, when two records change places and when a shared field is deleted.
TEST(StoredTabPane, TheSharedListFollowsTheLinesOfDeletedAndExchangedRecords)
{
    wrfmt f(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(f, WRkindEntry, true, 300, 10, 20, 100, 0), 0);  // 1, before the pane
    const int pane = addPane(f, WRkindTabPane);                                // 2
    for (int n = 0; n < 3; ++n)                                                // 3, 4, 5
        ASSERT_EQ(WRFMTaddField(f, WRkindEntry, true, 40 + 30 * n, 20, 20, 100, 0), 0);
    WRFMTsetCurrentField(f, pane);
    ASSERT_TRUE(WRTPANEsetShared(f, 4, true));
    ASSERT_TRUE(WRTPANEsetShared(f, 5, true));
    ASSERT_EQ(sharedOf(f, pane), (std::vector<int32_t>{4, 5}));
    // The first record goes: every line after it moves up one.
    WRFMTsetCurrentField(f, 1);
    WRFMTdeleteField(f);
    ASSERT_EQ(sharedOf(f, 1), (std::vector<int32_t>{3, 4}));
    // The shared field at 3 changes places with the plain one at 2.
    ASSERT_TRUE(f.exchangeFields(2, 3));
    EXPECT_EQ(sharedOf(f, 1), (std::vector<int32_t>{2, 4}));
    // A shared field deleted leaves the list.
    WRFMTsetCurrentField(f, 2);
    WRFMTdeleteField(f);
    EXPECT_EQ(sharedOf(f, 1), (std::vector<int32_t>{3}));
}
