// The date-time stamp of values and the local clock.
//
// `datestamptype` is 12 bytes: year, month, day, hour, minute, second,
// hundredths, then four presence flags. A stamp whose four flags are 0 is an
// empty date. The calendar arithmetic on stamps belongs to the value layer.
#pragma once

#include <cstdint>

struct datestamptype {
    int16_t year;        // 0 when absent
    uint8_t month;       // 1 to 12; 0 when absent
    uint8_t day;         // 1 to 31; 0 when absent
    uint8_t hour;        // 0 to 23
    uint8_t minute;      // 0 to 59
    uint8_t second;      // 0 to 59
    uint8_t hundredths;  // 0 to 99
    uint8_t hasDate;
    uint8_t hasTime;
    uint8_t hasSeconds;
    uint8_t hasHundredths;
};
static_assert(sizeof(datestamptype) == 12);

// The local date and time, in the time zone of the TZ setting as it is now
// (the system zone when unset): date, time and seconds present, hundredths 0.
void DATEnow(datestamptype& stamp);
