// The sequence log: see seqlog.h.
#include "exec/seqlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/file.h"
#include "core/services.h"
#include "core/strings.h"
#include "exec/errnums.h"
#include "exec/methodcall.h"
#include "exec/services.h"

namespace {

struct logState {
    bool on = false;
    bool includeAll = false;
    bool failed = false;
    int32_t nextIndex = 0;
    int64_t number = 0;
    int32_t limit = 0;
    std::string path;
    std::string separator = "\n";
    std::string folder;
};

logState& state()
{
    static logState s;
    return s;
}

void show(const std::string& text)
{
    str255 t;
    t.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagOs);
    if (const auto& box = SVCserviceTable().commands.messageBox)
        box(t, 0, 64);
}

std::string folderOf(const logState& s)
{
    if (!s.folder.empty())
        return s.folder.back() == '/' ? s.folder : s.folder + "/";
    str255 program;
    if (!FILEprogramFolder(program))
        return "./";
    return std::string(reinterpret_cast<const char*>(program.chars()), size_t(program.length()));
}

// Chooses the first free file number and makes the file; false when none is free.
bool chooseFile(logState& s)
{
    std::string folder = folderOf(s);
    for (int n = 0; n <= SEQLOGlastFileNumber; ++n) {
        std::string path = folder + "SEQLOG" + std::to_string(n) + ".TXT";
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            s.path = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

}  // namespace

bool SEQLOGcontrol(int code)
{
    logState& s = state();
    switch (code) {
    case SEQLOGcodeOn: s.on = true, s.limit = 500; return true;
    case SEQLOGcodeOff: s.on = false; return true;
    case SEQLOGcodeOnUnlimited: s.on = true, s.limit = 0; return true;
    case SEQLOGcodeAllLines: s.includeAll = true; return true;
    case SEQLOGcodeOwnLines: s.includeAll = false; return true;
    default: return false;
    }
}

bool SEQLOGisOn() { return state().on && !state().failed; }

void SEQLOGappend(const strxxx& text)
{
    logState& s = state();
    if (s.failed)
        return;
    if (s.path.empty()) {
        if (!chooseFile(s)) {
            s.failed = true;
            return;
        }
        // The break is written as CR LF: a "//" marker would meet the path's leading "/", and
        // the breaks are made from the end, so the path would lose its first "/" to the line.
        show("Your log file for this session is: \r\n" + s.path);
    }
    // The file made for the log, never what a link put in its place since.
    int fd = ::open(s.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        show("Can not open log file");
        s.failed = true;
        return;
    }
    std::string separator = s.separator.substr(0, 15);
    std::string record = std::to_string(++s.number);
    record.resize(8, ' ');
    size_t room = SEQLOGrecordSize - separator.size();
    record.append(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    record.resize(room, ' ');
    record += separator;
    off_t at = off_t(s.nextIndex) * SEQLOGrecordSize;
    ssize_t written = ::pwrite(fd, record.data(), record.size(), at);
    ::close(fd);
    if (written != ssize_t(record.size())) {
        show("Can not open log file");
        s.failed = true;
        return;
    }
    ++s.nextIndex;
    if (s.limit > 0 && s.nextIndex > s.limit)
        s.nextIndex = 0;
}

void SEQLOGmaskSecret(int command, strxxx& lineText)
{
    if (command != MCMDopenLibrary && command != MCMDsetSqlPassword)
        return;
    std::string text(reinterpret_cast<const char*>(lineText.chars()), size_t(lineText.length()));
    size_t open = text.find('{');
    size_t close = text.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close <= open)
        return;
    size_t from = open + 1;
    if (command == MCMDopenLibrary) {
        // The password follows the second of the separators counted from the end ("," or "/"),
        // before the values in parentheses the start-up task gets.
        size_t end = text.find('(', open);
        end = end == std::string::npos || end > close ? close : end;
        size_t last = text.find_last_of(",/", end - 1);
        if (last == std::string::npos || last <= open)
            return;
        size_t before = text.find_last_of(",/", last - 1);
        if (before == std::string::npos || before <= open)
            return;
        from = last + 1;
        close = end;
    }
    if (from >= close)
        return;
    text.replace(from, close - from, "********");
    lineText.set(text.data(), int(std::min<size_t>(text.size(), 255)), lineText.tag());
}

void SEQLOGwriteLine(methodcall& call, const strxxx& lineText)
{
    logState& s = state();
    if (!s.on || s.failed)
        return;
    if (const auto& excluded = EXECserviceTable().calls.excludedFromLog; !s.includeAll && excluded) {
        void* instance = call.getInstance();
        const auto& parent = EXECserviceTable().library.parentInstance;
        void* up = instance && parent ? parent(instance) : nullptr;
        if (up && excluded(up))
            return;
    }
    str255 text;
    SVCtell(EXECserviceTable().library.methodPlace, call.classRef, call.storedId, call.index, text);
    std::string position = " " + std::to_string(call.lineNumber) + " ";
    text.concat(position.data(), int(position.size()), STRtagInternal);
    text.concat(lineText);
    SEQLOGappend(text);
}

void SEQLOGsetLineSeparator(const std::string& separator) { state().separator = separator.substr(0, 15); }
void SEQLOGsetFolder(const std::string& folder) { state().folder = folder; }
std::string SEQLOGpath() { return state().path; }
int32_t SEQLOGnextIndex() { return state().nextIndex; }
bool SEQLOGfailed() { return state().failed; }

void SEQLOGreset()
{
    logState& s = state();
    std::string separator = s.separator, folder = s.folder;
    s = logState{};
    s.separator = separator;
    s.folder = folder;
}
