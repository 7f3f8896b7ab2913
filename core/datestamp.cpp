// The local clock. tzset runs on every call so that a changed TZ setting takes
// effect at once; localtime_r alone keeps whatever zone it saw first.
#include "core/datestamp.h"

#include <ctime>

void DATEnow(datestamptype& stamp)
{
    std::time_t now = std::time(nullptr);
    tzset();
    std::tm t{};
    localtime_r(&now, &t);
    stamp = datestamptype{};
    stamp.year = static_cast<int16_t>(t.tm_year + 1900);
    stamp.month = static_cast<uint8_t>(t.tm_mon + 1);
    stamp.day = static_cast<uint8_t>(t.tm_mday);
    stamp.hour = static_cast<uint8_t>(t.tm_hour);
    stamp.minute = static_cast<uint8_t>(t.tm_min);
    stamp.second = static_cast<uint8_t>(t.tm_sec);
    stamp.hasDate = stamp.hasTime = stamp.hasSeconds = 1;
}
