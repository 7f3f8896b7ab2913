// The local clock. A changed TZ setting takes effect at once: the zone is read again whenever the
// setting's text differs from the last call's, and at most once a second otherwise (reading it
// asks the disk for the system zone's file, which a commit that stamps its date would pay for
// each time); localtime_r alone keeps whatever zone it saw first.
#include "core/datestamp.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace {

std::mutex zoneLock;
bool zoneKnown = false;
bool zoneWasSet = false;  // TZ was set at the last reading
std::string lastZone;
std::time_t zoneReadAt = 0;

void readZoneWhenChanged(std::time_t now)
{
    const char* tz = std::getenv("TZ");
    std::lock_guard<std::mutex> hold(zoneLock);
    bool sameSetting = zoneKnown && zoneWasSet == (tz != nullptr) && (!tz || lastZone == tz);
    if (sameSetting && now == zoneReadAt)
        return;
    tzset();
    zoneKnown = true;
    zoneWasSet = tz != nullptr;
    lastZone = tz ? tz : "";
    zoneReadAt = now;
}

}  // namespace

void DATEnow(datestamptype& stamp)
{
    std::time_t now = std::time(nullptr);
    readZoneWhenChanged(now);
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
