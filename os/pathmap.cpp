// File names: see pathmap.h.
#include "os/pathmap.h"

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "os/codepage.h"

namespace os {

namespace {

// Accented letters in Windows-1252 sit 0x20 above their capitals just as ASCII letters do, so 0xE9
// becomes 0xC9. 0xF7 is left out because it is the division sign, and subtracting 0x20 would turn
// it into the multiplication sign 0xD7.
unsigned char upper1252(unsigned char b)
{
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<unsigned char>(b - 0x20);
    // These letters have capitals that do not lie 0x20 below them. Bytes without a capital in the
    // set, such as 0xDF, come back unchanged.
    switch (b) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return b;
    }
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// lstat does not follow a symbolic link, so a link whose target is missing still counts as
// existing.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& folder, const std::string& name)
{
    // An empty folder stands for the current one; adding "/" to it would turn a relative name into
    // one at the root.
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The entry of folder whose name equals name without regard to case; empty when none.
std::string findNoCase(const std::string& folder, const std::string& name)
{
    // opendir needs a real name, so the empty folder that join accepts is opened as ".".
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    // Both sides are compared as Windows-1252, where one byte is one character, because the case
    // table works on single bytes.
    std::string wanted = pathFromSystem(name), best;
    while (dirent* e = ::readdir(dir)) {
        std::string entry = e->d_name;
        // readdir gives entries in no fixed order, so the smallest one in byte order is kept to
        // make the answer repeatable: of "Readme" and "README" the second wins.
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
    // Only the two characters of the drive are dropped. "C:\a" becomes "/a", "C:a" becomes "a",
    // and "C:" alone becomes empty.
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
        // nextUtf8 moves i past the character it reads, which is why the loop has no step of its
        // own.
        int b = cp1252FromUnicode(nextUtf8(path, i));
        out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

bool sameNameNoCase(std::string_view a, std::string_view b)
{
    // With one byte per character, names of different length cannot be equal in any case.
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
    // An exact match wins over names that differ in case, and it spares the folder scans below.
    if (mapped.empty() || exists(mapped))
        return mapped;
    std::vector<std::string> parts;
    // Splits at "/" and skips empty pieces, so "a//b/" gives "a" and "b". The last piece sets
    // start to size + 1, which ends the loop.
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
        // After the first component that has no match, found stays false and the rest is appended
        // as mapped, since nothing can be looked up inside a missing folder.
        if (found && !exists(next) && part != "." && part != "..") {
            std::string match = findNoCase(cur, part);
            if (match.empty())
                found = false;
            else
                next = join(cur, match);
        }
        cur = next;
    }
    // The split lost a trailing "/", so it is put back, except after the root, which already ends
    // in one.
    if (mapped.back() == '/' && (cur.empty() || cur.back() != '/'))
        cur += '/';
    return cur;
}

namespace {
bool matchFrom(std::string_view p, std::string_view n)
{
    // Greedy, going back only to the last star: linear in the usual case, never exponential.
    size_t pi = 0, ni = 0, star = std::string_view::npos, resume = 0;
    auto same = [](char a, char b) {
        return upper1252(static_cast<unsigned char>(a)) == upper1252(static_cast<unsigned char>(b));
    };
    while (ni < n.size()) {
        // The star is tested before the literal comparison, so a "*" in the pattern acts as a
        // wildcard even where the name holds the same character.
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = ni;
        } else if (pi < p.size() && (p[pi] == '?' || same(p[pi], n[ni]))) {
            pi++, ni++;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching restarts after it.
            // For "*ab" against "aab", the star first takes nothing and fails at the second "a";
            // then it takes one "a" and "ab" fits.
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over once the name is used up match the empty run.
    while (pi < p.size() && p[pi] == '*')
        pi++;
    return pi == p.size();
}

// Returns the index of the character before the last part, so callers take substr(result + 1); for
// "C:x" that is the colon at 1.
size_t lastSeparator(std::string_view name)
{
    size_t at = name.find_last_of("\\/");
    // "C:x" names x in the current folder.
    if (at == std::string_view::npos && name.size() >= 2 && name[1] == ':')
        return 1;
    return at;
}
}  // namespace

bool nameMatchesPattern(std::string_view pattern, std::string_view name)
{
    if (matchFrom(pattern, name))
        return true;
    // For "*.*" and "README" the first try fails for want of a dot, then "*" alone is tried and
    // matches.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return matchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool hasWildcards(std::string_view name)
{
    size_t sep = lastSeparator(name);
    std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
    return last.find_first_of("*?") != std::string_view::npos;
}

std::vector<std::string> matchingNames(std::string_view pattern)
{
    std::vector<std::string> out;
    size_t sep = lastSeparator(pattern);
    std::string_view last = sep == std::string_view::npos ? pattern : pattern.substr(sep + 1);
    if (last.empty())
        return out;
    if (last.find_first_of("*?") == std::string_view::npos) {
        std::string path = resolvePath(pattern);
        if (exists(path)) {
            size_t slash = path.rfind('/');
            // The name is taken from the resolved path, so it carries the case found on disk
            // rather than the one asked for.
            out.push_back(pathFromSystem(slash == std::string::npos ? path : path.substr(slash + 1)));
        }
        return out;
    }
    // The separator is kept in the folder part, so "C:\*.txt" resolves "C:\" to "/" and not to an
    // empty name.
    std::string folder = sep == std::string_view::npos ? std::string(".") : resolvePath(pattern.substr(0, sep + 1));
    if (folder.empty())  // "C:x": the current folder
        folder = ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return out;
    while (dirent* e = ::readdir(dir)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        std::string stored = pathFromSystem(entry);
        if (nameMatchesPattern(last, stored))
            out.push_back(stored);
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace os
