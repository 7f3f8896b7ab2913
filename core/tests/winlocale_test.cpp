/*
 * Checks how the locale functions turn entries of a Windows profile into date order, separators,
 * AM/PM texts and date names. Each test installs a fake profile lookup through the shared locale
 * services, or none at all, and then calls the functions, which consult that lookup. Because the
 * services are process-wide, the fixture empties them after every test. An installed profile that
 * lacks a key and no profile at all are separate cases and can give different results.
 */
#include "core/winlocale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/tests/kernelservices.h"

namespace {

std::string text(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), s.length()); }

class WinLocale : public ::testing::Test {
protected:
    void TearDown() override { setKernelServices(&SVCservices::locale, {}); }

    // A profile holding exactly these entries.
    void useProfile(std::map<std::string, std::string> entries)
    {
        // The lookup copies the map, so it stays valid after this function returns. For an unknown
        // key it returns false and leaves value untouched.
        LOCservices s;
        s.windowsProfile = [entries](const char* key, std::string& value) {
            auto it = entries.find(key);
            if (it == entries.end())
                return false;
            value = it->second;
            return true;
        };
        setKernelServices(&SVCservices::locale, s);
    }
};

TEST_F(WinLocale, DateOrderFromTheShortDateFormat)
{
    // Only the two formats that begin with the day give false. Formats that begin with the year,
    // and an empty one, count as month first.
    const std::pair<const char*, bool> cases[] = {
        {"dd/MM/yyyy", false}, {"MM/dd/yy", true}, {"yyyy", true}, {"yyyy-mm-dd", true}, {"d.M.yy", false}, {"", true},
    };
    for (auto [format, monthFirst] : cases) {
        useProfile({{"sShortDate", format}});
        EXPECT_EQ(LOCwindowsDateOrder(), monthFirst) << format;
    }
    useProfile({});
    EXPECT_TRUE(LOCwindowsDateOrder());
}

TEST_F(WinLocale, SeparatorsFallBackWhenMissingOrEmpty)
{
    char dec = 0, thou = 0;
    useProfile({});
    LOCwindowsDecimal(dec);
    LOCwindowsThousands(thou);
    EXPECT_EQ(dec, '.');
    EXPECT_EQ(thou, ',');
    // An empty entry is treated like a missing one, since it has no first character to use.
    useProfile({{"sDecimal", ""}, {"sThousand", ""}});
    LOCwindowsDecimal(dec);
    LOCwindowsThousands(thou);
    EXPECT_EQ(dec, '.');
    EXPECT_EQ(thou, ',');
    // Only the first character counts, so ",x" gives a comma.
    useProfile({{"sDecimal", ",x"}, {"sThousand", "'"}});
    LOCwindowsDecimal(dec);
    LOCwindowsThousands(thou);
    EXPECT_EQ(dec, ',');
    EXPECT_EQ(thou, '\'');
}

TEST_F(WinLocale, AmPmTextsInTheOsSet)
{
    // pm starts with text so that the check can show a missing entry empties it instead of leaving
    // the old value.
    str80 am, pm("old", STRtagInternal);
    useProfile({{"s1159", "vorm."}});
    LOCwindowsAm(am);
    LOCwindowsPm(pm);
    EXPECT_EQ(text(am), "vorm.");
    EXPECT_EQ(am.tag(), STRtagOs);
    EXPECT_EQ(text(pm), "");
    useProfile({{"s1159", std::string(200, 'a')}});
    // Large enough for all 200 characters, so the cut to 127 cannot come from the target string.
    str255 longAm;
    LOCwindowsAm(longAm);
    EXPECT_EQ(longAm.length(), 127);  // the profile buffer's limit
}

TEST_F(WinLocale, FixedTableWithoutAProfile)
{
    char dec = 0, thou = 0;
    LOCwindowsDecimal(dec);
    LOCwindowsThousands(thou);
    EXPECT_TRUE(LOCwindowsDateOrder());
    EXPECT_EQ(dec, '.');
    EXPECT_EQ(thou, ',');
    str80 am, pm;
    // With no profile the texts are "AM" and "PM", whereas a profile without the entry gives an
    // empty text.
    LOCwindowsAm(am);
    LOCwindowsPm(pm);
    EXPECT_EQ(text(am), "AM");
    EXPECT_EQ(text(pm), "PM");
}

TEST_F(WinLocale, DateNamesRunFromMondayAndJanuary)
{
    // The arrays are passed without lengths, so they need exactly this room: seven entries for
    // each set of days and twelve for each set of months.
    str80 shortDays[7], days[7], shortMonths[12], months[12];
    LOCwindowsDateNames(shortDays, days, shortMonths, months);
    EXPECT_EQ(text(days[0]), "Monday");
    EXPECT_EQ(text(days[6]), "Sunday");
    EXPECT_EQ(text(shortDays[2]), "Wed");
    EXPECT_EQ(text(months[8]), "September");
    EXPECT_EQ(text(shortMonths[11]), "Dec");
    EXPECT_EQ(months[0].tag(), STRtagOs);
    EXPECT_EQ(sizeof(str80), 84u);  // callers pass arrays with 84-byte spacing
}

}  // namespace
