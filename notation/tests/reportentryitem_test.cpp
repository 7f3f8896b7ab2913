// Report entry items over a real library with a stand-in for the report format: the entries are
// kept in the fixture, names and types as the test sets them. The program cases reach the real
// format; these cover what no program reaches: time-only dates, unusable numbers and the mark of
// a copy.
#include <memory>
#include <string>
#include <vector>

#include "notation/reportentryitem.h"
#include "notation/services.h"
#include "notation/tests/libfixture.h"

namespace {

class ReportEntries : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        rep = makeClass(lib, "rep", 3);
        NOTservices n = NOTserviceTable();
        n.reportEntries = [this](const CLASSREF&, std::vector<NOTreportEntry>& e, bool write) {
            if (write) {
                for (NOTreportEntry& one : e)
                    if (one.renamed && one.name == "unknown")
                        return false;
                entries = e;
            } else
                e = entries;
            ++calls;
            return true;
        };
        NOTsetServices(std::move(n));
    }
    std::unique_ptr<notationitem> entry(int n)
    {
        return std::unique_ptr<notationitem>(NOTnewReportEntryItem(ctx, lib, rep, int16_t(n), nullptr, 0));
    }
    void typed(int n, int32_t type, int subtype)
    {
        entries[size_t(n - 1)].name = "v" + std::to_string(n);
        entries[size_t(n - 1)].type = type;
        entries[size_t(n - 1)].subtype = subtype;
    }
    int32_t assign(notationitem* item, int id, int32_t value)
    {
        auto v = longValue(value);
        fldvalbuf out;
        call(item, id, 9, 0, {v.get()}, out);
        return out.getLong();
    }

    int32_t rep = 0;
    int calls = 0;
    std::vector<NOTreportEntry> entries = std::vector<NOTreportEntry>(9);
};

}  // namespace

TEST_F(ReportEntries, DateAndTimePartsFollowTheSubtype)
{
    struct {
        int subtype;
        int constant;
        bool taken;
    } cases[] = {
        {0, NOTconstFirstBreak, true},
        {0, 688, false},
        {0, 695, true},
        {6, NOTconstFirstBreak, true},
        {6, 688, true},
        {6, 695, false},
        {-1, 688, true},
        {-1, 703, true},
        {3, 689, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NOTreportBreakAllowed(c.subtype, c.constant), c.taken) << c.subtype << " " << c.constant;
    }
    typed(1, fftDate, 6);
    auto item = entry(1);
    EXPECT_EQ(assign(item.get(), NOTidEntryNewPageBy, 5), 1);  // kBreakHour by its value
    EXPECT_EQ(entries[0].numbers[2], 5.0);
    EXPECT_EQ(assign(item.get(), NOTidEntryNewPageBy, 7), 0);  // a day means nothing to a time
    EXPECT_EQ(entries[0].numbers[2], 5.0);
}

TEST_F(ReportEntries, UnusableEntriesAndTypesThatTakeNoNumber)
{
    for (int n : {0, 10}) {
        auto item = entry(n);
        fldvalbuf out;
        calls = 0;
        EXPECT_EQ(assign(item.get(), NOTidEntryDescending, 1), 0) << n;
        EXPECT_EQ(calls, 0) << n;
    }
    typed(2, fftList, 0);
    entries[1].numbers[0] = 4;
    auto item = entry(2);
    EXPECT_EQ(assign(item.get(), NOTidEntrySubtotalsBy, 3), 0);
    fldvalbuf out;
    call(item.get(), NOTidEntrySubtotalsBy, 0, 0, {}, out);
    EXPECT_EQ(out.getLong(), 0);  // a list counts by nothing, whatever is stored
}

TEST_F(ReportEntries, ACopyCarriesItsSettingsAndIsMarkedOnlyWhenAsked)
{
    typed(2, fftChar, 0);
    entries[1].flags[3] = true;
    entries[1].numbers[0] = 12;
    auto target = entry(5);
    for (int mark : {31, 0}) {
        auto source = itemValue(entry(2).release());
        fldvalbuf out;
        call(target.get(), 9, mark, 0, {source.get()}, out);
        EXPECT_EQ(out.getLong(), 1);
        EXPECT_EQ(entries[4].name, "v2");
        EXPECT_TRUE(entries[4].flags[3]);
        EXPECT_EQ(entries[4].flags[4], mark == 31);
        EXPECT_EQ(entries[4].numbers[0], 12.0);
    }
    // A name that does not parse in the class leaves the entry as it was.
    auto name = textValue("unknown");
    fldvalbuf out;
    call(target.get(), NOTidEntryDataName, 9, 0, {name.get()}, out);
    EXPECT_EQ(entries[4].name, "v2");
}

// The four flags read as 0 or 1 and take the truth of whatever is given, each landing in its
// own stored byte and leaving the others as they were.
TEST_F(ReportEntries, FlagsReadAsZeroOrOneAndTakeAnyTruth)
{
    const int ids[] = {NOTidEntryDescending, NOTidEntryIgnoreCase, NOTidEntryNewPage, NOTidEntrySubtotals};
    auto boolValue = [](int16_t b) {
        auto v = std::make_unique<fldvalbuf>();
        v->setBool(b, 0);
        return v;
    };
    struct {
        const char* what;
        std::unique_ptr<fldvalbuf> value;
        bool taken;
    } cases[] = {
        {"kTrue", boolValue(fvbYes), true},   {"kFalse", boolValue(fvbNo), false},
        {"YES", textValue("YES"), true},      {"NO", textValue("NO"), false},
        {"2", longValue(2), true},            {"0", longValue(0), false},
    };
    typed(3, fftChar, 0);
    auto item = entry(3);
    for (int slot = 0; slot < 4; ++slot) {
        for (auto& c : cases) {
            for (bool& f : entries[2].flags)
                f = !c.taken;  // every other flag holds the opposite, so a stray write shows
            fldvalbuf answer;
            call(item.get(), ids[slot], 9, 0, {c.value.get()}, answer);
            EXPECT_EQ(answer.getLong(), 1) << ids[slot] << " " << c.what;
            for (int other = 0; other < 5; ++other)
                EXPECT_EQ(entries[2].flags[other], other == slot ? c.taken : !c.taken)
                    << ids[slot] << " " << c.what << " byte " << other;
            fldvalbuf read;
            call(item.get(), ids[slot], 0, 0, {}, read);
            EXPECT_EQ(read.type(), fftInteger) << ids[slot] << " " << c.what;
            EXPECT_EQ(read.getLong(), c.taken ? 1 : 0) << ids[slot] << " " << c.what;
        }
    }
}
