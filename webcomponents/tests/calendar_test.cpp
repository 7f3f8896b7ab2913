// The calendar component: the month grid with the days around it, dates that carry over, clicks
// on days of this and the other months, day icons by day of month, and a calendar that does not
// allow change.
#include "webcomponents/tests/hostfixture.h"

#include "core/datestamp.h"

namespace {

using webtest::WebHost;

class Calendar : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("calendar");
        // 210 x 170 without the heading: cells 30 wide and 28 high.
        field = place(lib, qrect{0, 0, 209, 169});
        ASSERT_TRUE(field->instance);
        assign(field, 1, 0);
    }
    int32_t setDay(int year, int month, int day)
    {
        datestamptype d{};
        d.year = int16_t(year);
        d.month = uint8_t(month);
        d.day = uint8_t(day);
        d.hasDate = 1;
        auto* v = new fldval;
        v->setDate(d, 255);
        return field->instance->send(eECOmessSetProperty, 0, 0, {{13, v}});
    }
    std::tuple<int, int, int> day()
    {
        fldval got;
        bool gotValue = false;
        field->instance->send(eECOmessGetProperty, 0, 0, {{13, new fldval}}, &got, &gotValue);
        datestamptype d{};
        bool ok = false;
        got.getDate(d, 255, ok);
        return {d.year, d.month, d.day};
    }
    void clickCell(int i, uint32_t message = 513)
    {
        const int32_t x = (i % 7) * 30 + 15, y = (i / 7) * 28 + 14;
        send(field, message, 0, intptr_t(uint32_t(x) | uint32_t(y) << 16));
    }
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(Calendar, AMonthThatBeginsOnTheFirstColumnShowsAWeekOfTheMonthBefore)
{
    // 1 June 2003 was a Sunday, the first column's day: cell 0 is 25 May, cell 7 is 1 June.
    ASSERT_EQ(setDay(2003, 6, 15), 1);
    clickCell(7);
    EXPECT_EQ(day(), std::make_tuple(2003, 6, 1));
    clickCell(0);
    EXPECT_EQ(day(), std::make_tuple(2003, 5, 25));
    // With Monday first, 1 June stands in the last column of the first row.
    setDay(2003, 6, 15);
    assign(field, 6, 13);
    clickCell(6);
    EXPECT_EQ(day(), std::make_tuple(2003, 6, 1));
    clickCell(41);  // the last cell: 6 July
    EXPECT_EQ(day(), std::make_tuple(2003, 7, 6));
}

TEST_F(Calendar, ADayPastTheEndOfTheMonthCarriesIntoTheNext)
{
    ASSERT_EQ(setDay(2003, 2, 31), 1);
    EXPECT_EQ(day(), std::make_tuple(2003, 3, 3));
    setDay(2004, 2, 29);  // a leap day stays
    EXPECT_EQ(day(), std::make_tuple(2004, 2, 29));
}

TEST_F(Calendar, ClicksSendTheirEventsAndAFixedCalendarIgnoresThem)
{
    setDay(2003, 6, 15);
    clickCell(10);  // 4 June
    clickCell(11, 515);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(events[1].id, 3);
    EXPECT_EQ(day(), std::make_tuple(2003, 6, 5));
    assign(field, 7, 0);
    clickCell(20);
    clickCell(0);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(day(), std::make_tuple(2003, 6, 5));
}

TEST_F(Calendar, ADayIconBelongsToTheDayOfTheMonthInEveryMonth)
{
    setDay(2003, 6, 5);
    assign(field, 26, 1650);
    EXPECT_EQ(get(field, 26).second, 1650);
    setDay(2003, 9, 5);
    EXPECT_EQ(get(field, 26).second, 1650);
    setDay(2003, 9, 6);
    EXPECT_EQ(get(field, 26).second, 0);
    assign(field, 26, 7);
    setDay(2003, 6, 5);
    EXPECT_EQ(get(field, 26).second, 1650);
}

TEST_F(Calendar, PropertiesAndItsOwnTab)
{
    EXPECT_EQ(get(field, 6).second, 12);
    EXPECT_EQ(assign(field, 2, 5), 1);  // a boolean is 1 only for 1
    EXPECT_EQ(get(field, 2).second, 0);
    EXPECT_EQ(assign(field, 60, 1), 1);
    EXPECT_FALSE(get(field, 60).first);
    std::string tab;
    EXPECT_EQ(ask(lib, eECOmessGetPropTabName, 2001, 0, &tab), 1);
    EXPECT_EQ(tab, "Calendar");
    EXPECT_EQ(send(field, eECOmessPrintMode), 1);
    extcompentry* e = lib->firstEntry;
    EXPECT_EQ(itemText(*lib, e->first[EXTmemberProperties] + 5), "$otherdaymode:The border of the days of other months");
}

}  // namespace
