#include "core/datestamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ for the test's lifetime and restores the old setting after it.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old, hadOld_ = true;
        setenv("TZ", zone, 1);
    }
    ~ZoneGuard()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

// DATEnow and the UTC fields of the same second (retried across a tick).
void nowWithUtc(datestamptype& stamp, std::tm& utc)
{
    for (;;) {
        std::time_t before = std::time(nullptr);
        DATEnow(stamp);
        if (std::time(nullptr) == before) {
            gmtime_r(&before, &utc);
            return;
        }
    }
}

TEST(DateStamp, NowFillsEveryPartAndTheFirstThreeFlags)
{
    ZoneGuard zone("UTC0");
    datestamptype s;
    std::tm utc;
    nowWithUtc(s, utc);
    EXPECT_EQ(s.year, utc.tm_year + 1900);
    EXPECT_EQ(s.month, utc.tm_mon + 1);
    EXPECT_EQ(s.day, utc.tm_mday);
    EXPECT_EQ(s.hour, utc.tm_hour);
    EXPECT_EQ(s.minute, utc.tm_min);
    EXPECT_EQ(s.second, utc.tm_sec);
    EXPECT_EQ(s.hundredths, 0);
    EXPECT_EQ(s.hasDate, 1);
    EXPECT_EQ(s.hasTime, 1);
    EXPECT_EQ(s.hasSeconds, 1);
    EXPECT_EQ(s.hasHundredths, 0);
}

TEST(DateStamp, NowFollowsTheZoneSetting)
{
    datestamptype east;
    std::tm utc;
    ZoneGuard zone("XYZ-5:30");  // five and a half hours ahead of UTC
    nowWithUtc(east, utc);
    int utcMinutes = utc.tm_hour * 60 + utc.tm_min;
    int eastMinutes = east.hour * 60 + east.minute;
    EXPECT_EQ(((eastMinutes - utcMinutes) % 1440 + 1440) % 1440, 330);
}

}  // namespace
