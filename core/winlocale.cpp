// Windows national settings: profile values are cut to the buffer sizes the
// profile was always read with (79, 1 and 127 characters).
#include "core/winlocale.h"

#include <utility>

#include "core/services.h"

namespace {

bool fixedTable(const char* key, std::string& value)
{
    static const std::pair<const char*, const char*> kUnitedStates[] = {
        {"sShortDate", "M/d/yyyy"}, {"sDecimal", "."}, {"sThousand", ","}, {"s1159", "AM"}, {"s2359", "PM"},
    };
    for (auto [k, v] : kUnitedStates)
        if (std::string(k) == key)
            return value = v, true;
    return false;
}

// The profile value, or empty when missing, cut to bufferSize - 1 characters.
std::string profile(const char* key, size_t bufferSize)
{
    std::string value;
    const auto& reader = SVCserviceTable().locale.windowsProfile;
    bool found = reader ? reader(key, value) : fixedTable(key, value);
    if (!found)
        value.clear();
    if (value.size() > bufferSize - 1)
        value.resize(bufferSize - 1);
    return value;
}

char firstOr(const char* key, char fallback)
{
    std::string v = profile(key, 2);
    return v.empty() ? fallback : v[0];
}

void setOs(strxxx& out, const std::string& text) { out.set(text.data(), static_cast<int>(text.size()), STRtagOs); }

}  // namespace

bool LOCwindowsDateOrder()
{
    for (char c : profile("sShortDate", 80)) {
        if (c == 'M' || c == 'm')
            return true;
        if (c == 'D' || c == 'd')
            return false;
    }
    return true;
}

void LOCwindowsDecimal(char& ch) { ch = firstOr("sDecimal", '.'); }
void LOCwindowsThousands(char& ch) { ch = firstOr("sThousand", ','); }
void LOCwindowsAm(strxxx& text) { setOs(text, profile("s1159", 128)); }
void LOCwindowsPm(strxxx& text) { setOs(text, profile("s2359", 128)); }

void LOCwindowsDateNames(str80 shortDays[7], str80 days[7], str80 shortMonths[12], str80 months[12])
{
    static const char* const kDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    for (int i = 0; i < 7; ++i) {
        days[i].set(kDays[i], STRtagOs);
        shortDays[i].set(kDays[i], 3, STRtagOs);
    }
    for (int i = 0; i < 12; ++i) {
        months[i].set(kMonths[i], STRtagOs);
        shortMonths[i].set(kMonths[i], 3, STRtagOs);
    }
}
