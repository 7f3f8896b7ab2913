// File names: see pathmap.h.
#include "os/pathmap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "os/codepage.h"

namespace os {

namespace {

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
            appendUtf8(out, cp1252ToUnicode(b));
    }
    return out;
}

std::string pathFromSystem(std::string_view path)
{
    std::string out;
    for (size_t i = 0; i < path.size();) {
        int b = cp1252FromUnicode(nextUtf8(path, i));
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
