// The per-user settings store: see settingsfile.h.
#include "os/settingsfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "os/durable.h"

namespace os {

namespace {

// A vector rather than a map, so that rewriting the file keeps the order of its entries and
// repeated names; lookups take the first match.
struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};

std::string filePath() { return settingsFolder() + "/settings.ini"; }

// Creates each level in turn: for /a/b first /a, then /a/b. Starting at 1 skips the root slash,
// and a level that already exists is no error.
bool makeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            if (::mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
                return false;
    return true;
}

// Reads the whole file: 0, or the error that stopped it (ENOENT: there is no file).
int readAll(const std::string& path, std::string& out)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[4096];
    ssize_t n;
    // An interrupted read goes round again without appending anything; the loop ends at end of
    // file or on a real error.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out.append(buffer, size_t(n));
    // Taken before close, which may overwrite errno.
    int error = n == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Keeps a value on one line of the file. The backslash itself is doubled so that a literal
// backslash followed by n does not come back as a line break.
std::string escapeValue(const std::string& v)
{
    std::string out;
    for (char c : v)
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    return out;
}

std::string unescapeValue(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A lone backslash at the end stands for itself; before any character other than n or r, a
        // backslash is simply dropped.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char c = v[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Refuses names that parse could not read back: it splits at the first '=', and a line starting
// with '[' may look like a section header. parse applies the same test to the names it finds.
bool validName(const std::string& name)
{
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '[')
        return false;
    for (char c : name)
        if (c == '=' || c == '\n' || c == '\r' || c == '\0')
            return false;
    return true;
}

// An empty section name is allowed and survives the round trip as [].
bool validSection(const std::string& section)
{
    for (char c : section)
        if (c == ']' || c == '\n' || c == '\r' || c == '\0')
            return false;
    return true;
}

// Lines it cannot use are skipped without an error: those before the first section, without '=' or
// with an invalid name. As settingsWrite rebuilds the file from this result, such lines disappear
// at the next write.
std::vector<Section> parse(const std::string& text)
{
    std::vector<Section> sections;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back(Section{line.substr(1, line.size() - 2), {}});
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || sections.empty() || !validName(line.substr(0, eq)))
            continue;
        sections.back().values.emplace_back(line.substr(0, eq), unescapeValue(line.substr(eq + 1)));
    }
    return sections;
}

std::string serialise(const std::vector<Section>& sections)
{
    std::string out;
    for (const Section& s : sections) {
        if (s.values.empty())
            continue;
        out += "[" + s.name + "]\n";
        for (const auto& [name, value] : s.values)
            out += name + "=" + escapeValue(value) + "\n";
        out += "\n";
    }
    return out;
}

// Replaces the file in one step: the text goes to a temporary file in the same folder, is synced,
// and is then renamed over the old one, so a reader sees either the old or the new content whole.
// False can also mean that the rename worked but syncing the folder failed.
bool writeWhole(const std::string& folder, const std::string& path, const std::string& text)
{
    std::string temp = folder + "/.settings.XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the text, hence the loop; a write of 0 bytes counts as
        // failure, so it cannot spin.
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    ok = ok && syncData(fd) == 0;
    // close stands first so that it runs even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok && syncFolderOf(path) == 0;
}

}  // namespace

std::string settingsFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored. Without a usable HOME the folder is relative to the
    // current directory.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/zarvo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/zarvo";
}

// Takes no lock, because writers replace the file by rename. A stored empty value gives true, a
// missing one false; out is empty in both cases.
bool settingsRead(const std::string& section, const std::string& name, std::string& out)
{
    out.clear();
    std::string text;
    if (readAll(filePath(), text) != 0)
        return false;
    for (const Section& s : parse(text))
        if (s.name == section)
            for (const auto& [n, v] : s.values)
                if (n == name) {
                    out = v;
                    return true;
                }
    return false;
}

// Reads, changes and rewrites the whole file under one exclusive lock, so that two processes
// writing different values do not lose each other's change.
bool settingsWrite(const std::string& section, const std::string& name, const std::string& value)
{
    if (!validName(name) || !validSection(section))
        return false;
    std::string folder = settingsFolder();
    if (!makeFolders(folder))
        return false;
    // The lock is on a file of its own because settings.ini is replaced by each write, and a lock
    // on it would stay with the replaced file.
    int lock = ::open((folder + "/settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return false;
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {}
    std::string text;
    // A missing file is the normal first write and starts from empty text.
    if (int error = readAll(filePath(), text); error != 0 && error != ENOENT) {
        ::close(lock);  // a file that cannot be read is not replaced by one value
        return false;
    }
    std::vector<Section> sections = parse(text);
    // Points into sections, so nothing may be added to that vector once target is set.
    Section* target = nullptr;
    for (Section& s : sections)
        if (s.name == section) {
            target = &s;
            break;
        }
    if (!target)
        target = &sections.emplace_back(Section{section, {}});
    bool found = false;
    for (auto& [n, v] : target->values)
        if (n == name) {
            v = value;
            found = true;
            break;
        }
    if (!found)
        target->values.emplace_back(name, value);
    // A value stored as it was changes nothing: the file is not written again.
    std::string changed = serialise(sections);
    // Compares the whole text, so a file laid out differently from serialise's output is rewritten
    // even when the value is the same.
    bool ok = changed == text || writeWhole(folder, filePath(), changed);
    ::close(lock);  // drops the lock
    return ok;
}

}  // namespace os
