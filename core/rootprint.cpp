// The print settings of the root application object in configuration group 32: see rootapp.h.
#include <cstring>

#include "core/config.h"
#include "core/errors.h"
#include "core/rootapp.h"
#include "core/services.h"

namespace {

constexpr int group = 32;

// A list of byte strings as one binary entry: a 16-bit count, then each string's 32-bit length
// and bytes, big-endian.
std::string joinStrings(const std::vector<std::string>& items)
{
    std::string out;
    out += char(items.size() >> 8);
    out += char(items.size() & 0xFF);
    for (const std::string& s : items) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((s.size() >> shift) & 0xFF);
        out += s;
    }
    return out;
}

// False (out empty) when the bytes are not such a list.
bool splitStrings(const std::string& bytes, std::vector<std::string>& out)
{
    out.clear();
    if (bytes.size() < 2)
        return false;
    size_t count = size_t(uint8_t(bytes[0])) << 8 | uint8_t(bytes[1]);
    size_t at = 2;
    for (size_t i = 0; i < count; ++i) {
        if (bytes.size() - at < 4) {
            out.clear();
            return false;
        }
        size_t length = 0;
        for (int k = 0; k < 4; ++k)
            length = length << 8 | uint8_t(bytes[at + size_t(k)]);
        at += 4;
        if (bytes.size() - at < length) {
            out.clear();
            return false;
        }
        out.push_back(bytes.substr(at, length));
        at += length;
    }
    return at == bytes.size();
}

int32_t get(int id, int32_t current)
{
    int32_t v = 0;
    return CFGget(group, id, v, current);
}

}  // namespace

std::vector<std::string> RTrealignRows(const std::vector<std::string>& storedNames,
                                       const std::vector<std::string>& storedRows,
                                       const std::vector<std::string>& currentNames)
{
    std::vector<std::string> rows(currentNames.size());
    for (size_t i = 0; i < storedNames.size() && i < storedRows.size(); ++i)
        for (size_t n = 0; n < currentNames.size() && n < 32; ++n)
            if (currentNames[n] == storedNames[i]) {
                rows[n] = storedRows[i];
                break;
            }
    return rows;
}

void RTloadPrintSettings()
{
    const SVCprint& p = SVCprintServices();
    if (!p.getSettings || !p.setSettings)
        return;
    RTprintSettings s;
    p.getSettings(s);
    s.value1001 = get(1001, s.value1001);
    s.value1002 = get(1002, s.value1002);
    s.value1003 = int16_t(get(1003, s.value1003));
    s.value1004 = int16_t(get(1004, s.value1004));
    // Only bit 2 of the flags is stored, as 2.
    int32_t flags = get(1005, (s.flags & 4) ? 2 : 0);
    s.flags = uint8_t((s.flags & ~4) | ((flags & 2) ? 4 : 0));
    s.value1006 = get(1006, s.value1006);
    s.value1007 = get(1007, s.value1007);
    s.value1008 = get(1008, s.value1008);
    std::string names, rows;
    std::vector<std::string> storedNames, storedRows;
    if (CFGgetBytes(group, 1011, names) && CFGgetBytes(group, 1012, rows) && splitStrings(names, storedNames) &&
        splitStrings(rows, storedRows))
        s.rows = RTrealignRows(storedNames, storedRows, p.destinationNames ? p.destinationNames() : storedNames);
    CFGgetText(group, 1013, s.text1013, str255(s.text1013));
    CFGgetText(group, 1014, s.text1014, str255(s.text1014));
    s.value1015 = int16_t(get(1015, s.value1015));
    p.setSettings(s);
}

void RTsavePrintSettings()
{
    const SVCprint& p = SVCprintServices();
    if (!p.getSettings || !CFGisLoaded())
        return;
    RTprintSettings s;
    p.getSettings(s);
    CFGsetValue(group, 1001, s.value1001);
    CFGsetValue(group, 1002, s.value1002);
    CFGsetValue(group, 1003, s.value1003);
    CFGsetValue(group, 1004, s.value1004);
    CFGsetValue(group, 1005, (s.flags & 4) ? 2 : 0);
    CFGsetValue(group, 1006, s.value1006);
    CFGsetValue(group, 1007, s.value1007);
    CFGsetValue(group, 1008, s.value1008);
    CFGsetBytes(group, 1011, joinStrings(p.destinationNames ? p.destinationNames() : std::vector<std::string>{}));
    CFGsetBytes(group, 1012, joinStrings(s.rows));
    CFGsetText(group, 1013, s.text1013);
    CFGsetText(group, 1014, s.text1014);
    CFGsetValue(group, 1015, s.value1015);
    if (int error = CFGsave())
        ERRreportNoLocation(false, error);
}
