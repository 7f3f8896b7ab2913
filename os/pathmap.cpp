// File names: see pathmap.h.
#include "os/pathmap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

namespace os {

namespace {

// Windows-1252 0x80..0x9F; the five unassigned codes keep their C1 code point so every byte
// survives a round trip.
constexpr char16_t high1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t fromByte(unsigned char b) { return b >= 0x80 && b < 0xA0 ? high1252[b - 0x80] : b; }

int toByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (high1252[i] == c)
            return 0x80 + i;
    return -1;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; a malformed byte stands for itself (read as Latin-1).
char32_t nextUtf8(std::string_view s, size_t& i)
{
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return b;
    }
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        c = c << 6 | (t & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return c;
}

unsigned char upper1252(unsigned char b)
{
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<unsigned char>(b - 0x20);
    switch (b) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return b;
    }
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The entry of folder whose name equals name without regard to case; empty when none.
std::string findNoCase(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string wanted = pathFromSystem(name), best;
    while (dirent* e = ::readdir(dir)) {
        std::string entry = e->d_name;
        if (sameNameNoCase(pathFromSystem(entry), wanted) && (best.empty() || entry < best))
            best = entry;
    }
    ::closedir(dir);
    return best;
}

}  // namespace

std::string pathToSystem(std::string_view name)
{
    std::string out;
    size_t i = 0;
    if (name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0]))
        i = 2;
    for (; i < name.size(); ++i) {
        auto b = static_cast<unsigned char>(name[i]);
        if (b == '\\')
            out += '/';
        else
            appendUtf8(out, fromByte(b));
    }
    return out;
}

std::string pathFromSystem(std::string_view path)
{
    std::string out;
    for (size_t i = 0; i < path.size();) {
        int b = toByte(nextUtf8(path, i));
        out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

bool sameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper1252(static_cast<unsigned char>(a[i])) != upper1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string resolvePath(std::string_view name)
{
    std::string mapped = pathToSystem(name);
    if (mapped.empty() || exists(mapped))
        return mapped;
    std::vector<std::string> parts;
    for (size_t start = 0; start <= mapped.size();) {
        size_t slash = mapped.find('/', start);
        if (slash == std::string::npos)
            slash = mapped.size();
        if (slash > start)
            parts.push_back(mapped.substr(start, slash - start));
        start = slash + 1;
    }
    std::string cur = mapped[0] == '/' ? "/" : "";
    bool found = true;
    for (const std::string& part : parts) {
        std::string next = join(cur, part);
        if (found && !exists(next) && part != "." && part != "..") {
            std::string match = findNoCase(cur, part);
            if (match.empty())
                found = false;
            else
                next = join(cur, match);
        }
        cur = next;
    }
    if (mapped.back() == '/' && (cur.empty() || cur.back() != '/'))
        cur += '/';
    return cur;
}

}  // namespace os
