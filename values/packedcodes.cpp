// The fixed data forms of the date codes of packed rows and key images (see packedcodes.h; the
// code tables and the number forms are inline there, for the per-cell paths).
#include "values/packedcodes.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/datestamp.h"

// ---- fixed data of the date codes ------------------------------------------------------------

void DMputPackedDate(const datestamptype& d, int code, unsigned char* out)
{
    std::memset(out, 0, static_cast<std::size_t>(DMpackedSize(code)));
    if (code == PRcodeDate) {
        BYTEputShortBE(static_cast<std::uint16_t>(d.year), out);
        out[2] = d.month;
        out[3] = d.day;
        return;
    }
    if (code == PRcodeTime) {
        out[0] = static_cast<unsigned char>(d.hour + 1);
        out[1] = d.minute;
        return;
    }
    // From the first component present, that one and all finer ones.
    int from = d.hasDate ? 0 : d.hasTime ? 1 : d.hasSeconds ? 2 : d.hasHundredths ? 3 : 4;
    if (from <= 0) {
        BYTEputShortBE(static_cast<std::uint16_t>(d.year + 1), out);
        out[2] = d.month;
        out[3] = d.day;
    }
    if (from <= 1) {
        out[4] = static_cast<unsigned char>(d.hour + 1);
        out[5] = d.minute;
    }
    if (from <= 2)
        out[6] = static_cast<unsigned char>(d.second + 1);
    if (from <= 3)
        out[7] = static_cast<unsigned char>(d.hundredths + 1);
}

void DMgetPackedDate(int code, const unsigned char* p, datestamptype& d)
{
    std::memset(&d, 0, sizeof d);
    if (code == PRcodeDate) {
        if (p[2] != 0) {
            d.year = static_cast<std::int16_t>(BYTEgetShortBE(p));
            d.month = p[2];
            d.day = p[3];
            d.hasDate = 1;
        }
        return;
    }
    if (code == PRcodeTime) {
        if (p[0] != 0) {
            d.hour = static_cast<std::uint8_t>(p[0] - 1);
            d.minute = p[1];
            d.hasTime = 1;
        }
        return;
    }
    std::uint16_t year = BYTEgetShortBE(p);
    if (year != 0) {
        d.year = static_cast<std::int16_t>(year - 1);
        d.month = p[2];
        d.day = p[3];
        d.hasDate = 1;
    }
    if (p[4] != 0) {
        d.hour = static_cast<std::uint8_t>(p[4] - 1);
        d.minute = p[5];
        d.hasTime = 1;
    }
    if (p[6] != 0) {
        d.second = static_cast<std::uint8_t>(p[6] - 1);
        d.hasSeconds = 1;
    }
    if (p[7] != 0) {
        d.hundredths = static_cast<std::uint8_t>(p[7] - 1);
        d.hasHundredths = 1;
    }
}
