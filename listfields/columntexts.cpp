// The comma texts of column lists (columntexts.h).
#include "listfields/columntexts.h"

#include <cstdlib>

// Empty parts are kept, so positions still match columns: "a,,b" gives "a", "" and "b", "a," gives
// "a" and "", and an empty text gives one empty part.
std::vector<std::string> LSTsplitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

int32_t LSTwidthPart(const std::vector<std::string>& parts, size_t index, int32_t fallback, int32_t most)
{
    const std::string part = index < parts.size() ? parts[index] : std::string();
    if (part.find_first_not_of(' ') == std::string::npos)
        return fallback;
    // Only the leading number counts: "12px" gives 12, "abc" gives 0, and "-5" is raised to 0.
    return std::clamp(std::atoi(part.c_str()), 0, most);
}
