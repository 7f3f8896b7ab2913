// The OS file object: see file.h.
//
// Sharing rules are kept with an open-file-description lock on one byte far beyond any data
// (shareByte): every local open holds a read lock on it, an exclusive open a write lock, so an
// exclusive open and any other open of the same file exclude each other, in this process and in
// others, on local and network file systems alike. Byte-range locks of callers lie below 2^32 and
// never meet it. A file system without locks opens without the sharing rule.
#include "core/file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/remotefile.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "os/pathmap.h"

namespace {

constexpr int errNoLocks = 1116;
constexpr int errPortRead = 1219;
constexpr int errPortWrite = 1220;
constexpr int errRemoteOnly = 1275;
constexpr int errTooManyOpen = 1255;
constexpr int errNoMoreFiles = 1256;
// Port errors: the numbers of PORTmapError's table.
constexpr int errPortInUse = 1218;
constexpr int errNoSuchPort = 1244;
constexpr int errProfileFolder = 1245;  // the profile folder could not be made
constexpr int errPort1246 = 1246;
constexpr int errPort1247 = 1247;
constexpr int errPortNotOpened = 1248;
constexpr int errPort1249 = 1249;
constexpr int errPortOpenFailed = 1250;
constexpr int osPortInUse = 85;  // the system code of a port already assigned
constexpr int chunk = 512;  // port transfers, so the pump runs between chunks
constexpr off_t shareByte = off_t(1) << 62;

// Raised by openStep for an open that FILEisOnNetwork recognises and lowered again when
// qfile::close ends it. FILEsuspendAllowed refuses while it is not 0, so a new way of opening or
// closing a file has to keep the two steps paired.
std::atomic<int> networkCount{0};
std::atomic<bool> programOnNetwork{false};
std::atomic<bool> sharedWrite{false};

// Byte ranges locked through each descriptor, so that a range cannot be locked twice through
// the same open file (the system would quietly grant it again).
std::mutex heldMutex;
std::map<int, std::vector<std::pair<uint32_t, uint32_t>>> heldRanges;
// The access mode of each descriptor that locked a range (its locks are shared or exclusive by
// it), asked of the system once: the update lock of a shared data file is taken at every commit.
std::map<int, int> lockModes;

// Call this before the descriptor is closed. The system hands a closed number out again at once,
// perhaps to another thread, and ranges left under it would make lockRange refuse locks on a file
// that has none.
void forgetRanges(int fd)
{
    std::lock_guard<std::mutex> g(heldMutex);
    heldRanges.erase(fd);
    lockModes.erase(fd);
}

uint32_t tickMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string osString(const strxxx& s)
{
    str255 t;
    t = s;
    return t.cstring(STRtagOs);
}

void setOs(strxxx& out, const std::string& text) { out.set(text.data(), static_cast<int>(text.size()), STRtagOs); }

// Moves length bytes through move(offset, room) (one read or write call on the
// bytes from offset on), again after a signal and after a part transfer, until
// all are done or move answers 0 (the end of the file). count is what moved.
template <class Move>
int moveAll(Move move, int32_t length, int32_t& count)
{
    count = 0;
    while (count < length) {
        ssize_t n = move(count, static_cast<size_t>(length - count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FILEmapOsError(FILEosErrorOf(errno), false);
        // The end of the file is not an error here. With length 1000 and 600 bytes left, the first
        // call moves 600 and the second answers 0, so the result is 0 with count 600. The callers
        // decide what that means: read makes it FILEerrShortRead, readAvailable lets it stand.
        if (n == 0)
            break;
        count += static_cast<int32_t>(n);
    }
    return 0;
}

// With no modal pump installed there is nobody to ask, so waiting loops run on without a break.
bool userBreak()
{
    auto& pump = SVCshellServices().modalPump;
    return pump && pump(true, false);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A file with no write bit at all carries the read-only attribute.
bool hasReadOnlyAttribute(const std::string& path)
{
    // One write bit for owner, group or others is enough to clear the attribute, whether or not
    // this process may use it. A path that cannot be examined, such as a missing file, counts as
    // not read-only, so the call that follows reports the real reason.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The absolute form of a system path, "." and ".." taken out by their text.
std::string fullPath(const std::string& path)
{
    // Works on the text alone and follows no links: "/a/./b/../c" gives the parts a and c, so
    // "/a/c". A ".." with nothing left to take away is dropped. Without a current folder the path
    // comes back unchanged.
    std::string abs = path;
    if (abs.empty() || abs[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return path;
        abs = std::string(cwd) + "/" + abs;
    }
    std::vector<std::string> parts;
    // The bound includes abs.size() so that the last part, which has no slash after it, is handled
    // like the others. Doubled and trailing slashes yield empty parts, which are left out.
    for (size_t start = 0; start <= abs.size();) {
        size_t slash = abs.find('/', start);
        if (slash == std::string::npos)
            slash = abs.size();
        std::string part = abs.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

// Opens a local file with the sharing rule; answers the descriptor or -1 with the system code.
int openShared(const std::string& path, int flags, bool exclusiveUse, int& osError)
{
    osError = 0;
    bool writing = (flags & O_ACCMODE) != O_RDONLY;
    // A privileged process may open such a file for writing in spite of its mode, so the attribute
    // is enforced here and not left to the system.
    if (writing && hasReadOnlyAttribute(path)) {
        osError = FILEosAccessDenied;
        return -1;
    }
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        osError = FILEosErrorOf(errno);
        return -1;
    }
    struct stat st;
    // The system lets a folder be opened for reading, so folders are turned away after the open,
    // with the code a denied file gets.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        osError = FILEosAccessDenied;
        return -1;
    }
    // Zeroed as a whole because the open-file-description lock calls require l_pid to be 0. The
    // lock belongs to this open and goes when its last descriptor is closed, so no unlock is
    // needed. A write lock needs a descriptor open for writing, which is why openStep asks for
    // exclusive use on read-write opens only.
    struct flock fl = {};
    fl.l_type = static_cast<short>(exclusiveUse ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = shareByte;
    fl.l_len = 1;
    // Just the two codes of a conflicting lock refuse the open. Any other failure is taken as a
    // file system without locks, and the open goes ahead.
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0 && (errno == EAGAIN || errno == EACCES)) {
        ::close(fd);
        osError = FILEosSharingViolation;
        return -1;
    }
    return fd;
}

// Whether any object, here or in another process, holds the file open (its sharing lock).
bool isOpenSomewhere(const std::string& path)
{
    // Opened without blocking so that a pipe or device at this path cannot hold up the question. A
    // file that cannot be opened for reading is reported as not in use.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = shareByte;
    fl.l_len = 1;
    // Nothing is locked here: the call asks whether a write lock could be placed and sets l_type
    // to F_UNLCK if so. An open through another descriptor of this same process counts as a holder
    // too, hence close drops its own descriptor before it deletes the file.
    bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// One byte-range lock through a descriptor: 0, or the system code of the refusal.
int lockRange(int fd, uint32_t offset, uint32_t length)
{
    // For fcntl a length of 0 means up to the end of any possible file, which would take in
    // shareByte and collide with the sharing locks.
    if (length == 0)
        return FILEosOther;
    int mode = -1;
    {
        std::lock_guard<std::mutex> g(heldMutex);
        auto it = heldRanges.find(fd);
        // Two ranges meet when each starts before the other ends. With 10 to 14 held (offset 10,
        // length 5), a request for offset 14, length 1 is refused and one for offset 15 is not.
        // The sums are done in 64 bits because offset plus length can pass 2^32.
        if (it != heldRanges.end())
            for (auto [o, l] : it->second)
                if (uint64_t(offset) < uint64_t(o) + l && uint64_t(o) < uint64_t(offset) + length)
                    return FILEosLockViolation;
        if (auto known = lockModes.find(fd); known != lockModes.end())
            mode = known->second;
    }
    // The access mode of a descriptor does not change while it is open, so one question per
    // descriptor is enough. The system is asked outside the mutex. Two threads that both ask get
    // the same answer and store it twice.
    if (mode < 0) {
        mode = ::fcntl(fd, F_GETFL);
        if (mode < 0)
            return FILEosErrorOf(errno);
        std::lock_guard<std::mutex> g(heldMutex);
        lockModes[fd] = mode;
    }
    struct flock fl = {};
    // The system refuses a write lock on a descriptor opened for reading, so such a descriptor
    // takes a shared lock: several readers can hold the same range together, while a writer's lock
    // excludes them.
    fl.l_type = static_cast<short>((mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0)
        return errno == EAGAIN || errno == EACCES ? FILEosLockViolation : FILEosErrorOf(errno);
    std::lock_guard<std::mutex> g(heldMutex);
    // Noted after the system has granted the lock, so a refused range leaves no entry that would
    // block a later attempt.
    heldRanges[fd].emplace_back(offset, length);
    return 0;
}

void unlockRange(int fd, uint32_t offset, uint32_t length)
{
    {
        std::lock_guard<std::mutex> g(heldMutex);
        auto it = heldRanges.find(fd);
        if (it == heldRanges.end())
            return;
        auto& v = it->second;
        // The pair must match exactly. After locking offset 0, length 10, a request to unlock
        // offset 0, length 5 finds nothing and changes nothing.
        auto r = std::find(v.begin(), v.end(), std::make_pair(offset, length));
        if (r == v.end())
            return;  // only a range locked as such can be unlocked
        v.erase(r);
    }
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

// Whether a descriptor was opened for reading only: size changes are then denied, as writes are.
bool readOnlyDescriptor(int fd)
{
    // When the mode cannot be read the answer is false, and the size change that follows then
    // reports its own error.
    int mode = ::fcntl(fd, F_GETFL);
    return mode >= 0 && (mode & O_ACCMODE) == O_RDONLY;
}

}  // namespace

// ---- error mapping ------------------------------------------------------------------------------

int FILEosErrorOf(int e)
{
    // EBADF stands with the denied codes because that is what the system answers to a write
    // through a read-only descriptor. Codes without a case, EEXIST or ENOSPC for example, become
    // FILEosOther.
    switch (e) {
    case 0: return FILEosOk;
    case ENOENT: return FILEosNotFound;
    case ENOTDIR: return FILEosPathNotFound;
    case EMFILE:
    case ENFILE: return FILEosTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBADF: return FILEosAccessDenied;
    case EWOULDBLOCK: return FILEosSharingViolation;
    default: return FILEosOther;
    }
}

int FILEmapOsError(int osError, bool otherKind)
{
    // The path-not-found and lock-violation codes have no case of their own and end in the
    // default. There otherKind picks the number: callers that create, resize or flush pass true
    // and get FILEerrNotCreated, opens and transfers pass false and get FILEerrAccess.
    switch (osError) {
    case FILEosOk: return 0;
    case FILEosNotFound: return FILEerrNotFound;
    case FILEosTooManyOpen: return errTooManyOpen;
    case FILEosAccessDenied: return FILEerrDenied;
    case FILEosNoMoreFiles: return errNoMoreFiles;
    case FILEosSharingViolation: return FILEerrInUse;
    default: return otherKind ? FILEerrNotCreated : FILEerrAccess;
    }
}

int PORTmapError(int code)
{
    // Positive and negative codes share one table. Anything unlisted becomes 1, and that includes
    // 0, so call this only once an operation has failed, as openPort does.
    switch (code) {
    case 2:
    case -1: return errNoSuchPort;
    case 5:
    case 6:
    case 2250:
    case -10: return errPortNotOpened;
    case osPortInUse:
    case -2: return errPortInUse;
    case 110:
    case -3: return errPortOpenFailed;
    case -12: return errProfileFolder;
    case -11: return errPort1246;
    case -5: return errPort1247;
    case -4: return errPort1249;
    default: return 1;
    }
}

// ---- module functions ---------------------------------------------------------------------------

const FILEremoteClient* FILEremoteClientInUse()
{
    // Whether a client exists is judged by its connect function alone. The answer points into the
    // service table itself, and callers have to test it for null before each use.
    const FILEremoteClient& client = SVCserviceTable().files.remote;
    return client.connect ? &client : nullptr;
}

bool FILEisRemoteName(const strxxx& name)
{
    static const char scheme[] = "xkb://";
    if (name.length() < 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        unsigned char c = name.chars()[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        if (c != static_cast<unsigned char>(scheme[i]))
            return false;
    }
    return true;
}

bool FILEhasPath(const strxxx& name)
{
    // The colon counts as well, so a name like "C:x.dat" has a path. In open, a name with a path
    // is not looked for in the search folders.
    for (int i = 0; i < name.length(); ++i) {
        unsigned char c = name.chars()[i];
        if (c == ':' || c == '\\' || c == '/')
            return true;
    }
    return false;
}

void FILEprefixFolder(strxxx& name, const FILEfolder& folder)
{
    // The folder text is put in front exactly as it is, with no separator added, so it has to end
    // in one: "C:\D\" and "x.dat" give "C:\D\x.dat". The other folder kinds leave the name alone,
    // and the callers treat them separately.
    if (folder.kind != FILEfolder::path || FILEisRemoteName(name))
        return;
    str255 joined;
    setOs(joined, folder.text);
    joined.concat(name);
    name = joined;
}

int FILEdelete(const strxxx& name, const FILEfolder& folder)
{
    if (FILEisRemoteName(name))
        return errRemoteOnly;
    str255 n;
    n = name;
    FILEprefixFolder(n, folder);
    std::string path = os::resolvePath(osString(n));
    // Unlinking needs rights on the folder, not on the file, so the system would remove a
    // read-only file or one that is in use. Both cases are therefore asked about first.
    if (hasReadOnlyAttribute(path) || isOpenSomewhere(path))
        return FILEerrNotDeleted;
    if (::unlink(path.c_str()) == 0)
        return 0;
    return errno == ENOENT ? FILEerrNotFound : FILEerrNotDeleted;
}

bool FILEexists(const strxxx& name)
{
    // A remote file has no local path to examine, so it is opened for reading and closed again.
    // The answer is thus also false when the server cannot be reached or the open is refused.
    if (FILEisRemoteName(name)) {
        qfile f;
        bool ok = f.open(name, false, false) == 0;
        f.close();
        return ok;
    }
    const std::string n = osString(name);
    if (os::hasWildcards(n))  // as a search would: true when anything matches
        return !os::matchingNames(n).empty();
    struct stat st;
    return ::stat(os::resolvePath(n).c_str(), &st) == 0;
}

int FILEresolveShortcut(const strxxx& name, strxxx& out)
{
    std::string path = os::resolvePath(osString(name));
    char target[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return -1;
    std::string t(target, static_cast<size_t>(n));
    // A relative target counts from the folder of the link. For a link "/a/b/x" that holds "../c"
    // the text becomes "/a/b/../c", and fullPath makes "/a/c" of it. One link is followed; a
    // target that is a link itself is answered as it stands.
    if (t[0] != '/') {
        size_t slash = path.find_last_of('/');
        t = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + t;
    }
    setOs(out, os::pathFromSystem(fullPath(t)));
    return 0;
}

bool FILEisOnNetwork(const strxxx& name)
{
    struct statfs fs;
    std::string path = os::resolvePath(osString(name));
    if (::statfs(path.c_str(), &fs) != 0) {
        // A file about to be created does not exist yet, so its folder is asked instead. If that
        // fails too, the name counts as local.
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || ::statfs(path.substr(0, slash + 1).c_str(), &fs) != 0)
            return false;
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x564C:      // NCP
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
        return true;
    default: return false;
    }
}

bool FILEwaitForRetry() { return SYSwaitBreakable(); }

bool SYSwaitBreakable()
{
    // Waits until 20 ticks have passed, in naps of 5 ms, so that other contexts can run and the
    // user can break off. At least one round is made. False means the user broke the wait, and a
    // retry loop should then give up.
    uint32_t start = TIMEticks();
    do {
        if (const auto& yield = SVCserviceTable().files.yieldContext)
            yield();
        if (userBreak())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (TIMEsince(start) < 20);
    return true;
}

int FILEnetworkCount() { return networkCount.load(); }

void FILEsetProgramOnNetwork(bool onNetwork) { programOnNetwork.store(onNetwork); }

bool FILEsuspendAllowed(bool interactive)
{
    // Suspending could cost the connection to files on a network, so it is allowed when neither
    // the program nor an open file lies on one. The message is shown for interactive callers only,
    // but the answer is the same for both.
    if (!programOnNetwork.load() && networkCount.load() == 0)
        return true;
    if (interactive && SVCwindowServices().showMessage) {
        str255 text;
        RESloadString(19006, text);
        SVCwindowServices().showMessage(text);
    }
    return false;
}

void FILEsetSharedWrite(bool on) { sharedWrite.store(on); }

bool FILEnextSearchFolder(int& counter, strxxx& out)
{
    static thread_local std::string entries;  // what is left of "ZARVO"
    static thread_local bool active = false;
    out.set("", STRtagOs);
    // Counter 0 starts a search: its first answer is the folder of the current data file, which is
    // empty without one, and the list is then used up entry by entry. The remainder is kept per
    // thread, so starting another search on the same thread replaces the one under way.
    if (counter == 0) {
        const char* v = std::getenv("ZARVO");
        entries = v ? v : "";
        active = true;
        str255 file;
        qthreadrec* record = THRVrecord();
        if (record && record->currentDataFile && SVCdataServices().dataFileName)
            SVCdataServices().dataFileName(record->currentDataFile, file);
        std::string folder = osString(file);
        size_t cut = folder.find_last_of("\\/:");
        setOs(out, cut == std::string::npos ? std::string() : folder.substr(0, cut + 1));
        ++counter;
        return true;
    }
    while (active && !entries.empty()) {
        // Leading blanks are cut, blank entries skipped and a missing separator added. The list
        // "C:\A; ;D:\B" gives "C:\A\" and then "D:\B\".
        size_t semi = entries.find(';');
        std::string entry = entries.substr(0, semi);
        entries = semi == std::string::npos ? std::string() : entries.substr(semi + 1);
        entry.erase(0, entry.find_first_not_of(' ') == std::string::npos ? entry.size() : entry.find_first_not_of(' '));
        if (entry.empty())
            continue;
        if (!isSeparator(entry.back()))
            entry += '\\';
        setOs(out, entry);
        ++counter;
        return true;
    }
    // Once used up, the search answers false until a call with counter 0 starts it anew.
    active = false;
    entries.clear();
    return false;
}

int FILEerrorText(int& error, const strxxx& name, bool forWrite, bool forRead)
{
    // The number passed in is returned in every case, while error itself becomes ERRcomposed when
    // a text was made. Callers that need to know what happened must use the result. A textId of 0
    // means no text of this kind: error stays untouched. A negative one takes the text from the
    // remote client, or from the resource numbered like the error.
    int given = error;
    int textId = 0;
    switch (error) {
    case FILEerrAccess:
    case FILEerrNotCreated:
    case FILEerrShortRead:
    case FILEerrShortWrite: textId = forWrite ? 222 : forRead ? 221 : 0; break;
    case FILEerrNotFound: textId = 227; break;
    case FILEerrDenied: textId = 228; break;
    case FILEerrInUse: textId = 229; break;
    case FILEerrReadOnly: textId = forWrite ? 231 : 232; break;
    case FILEerrNotDeleted: textId = 226; break;
    case FILEerrNotConnected:
    case 1259: textId = -1; break;
    default: break;
    }
    if (textId == 0)
        return given;
    str255 message;
    if (textId < 0 && FILEremoteClientInUse()) {
        FILEremoteClientInUse()->errorText(error, name, message);
    } else {
        RESloadString(textId < 0 ? error : textId, message);
        str255 n;
        n = name;
        // When the text has no place to insert the name, the name goes at its end, so it is shown
        // in either case.
        if (!message.insertstr(n))
            message.concat(n);
        if (textId < 0) {
            str15 code("2", STRtagOs);  // connecting failed: there is no client to connect with
            message.insertstr(code);
        }
    }
    ERRsetComposed(message, given);
    error = ERRcomposed;
    return given;
}

namespace {
std::string& programFolderOverride()
{
    // Held inside a function so that it is constructed at first use, whatever the order in which
    // static objects of other files are set up.
    static std::string folder;
    return folder;
}
}  // namespace

void FILEsetProgramFolder(const std::string& folder) { programFolderOverride() = folder; }

bool FILEprogramFolder(strxxx& out)
{
    out.set("", STRtagOs);
    if (const std::string& folder = programFolderOverride(); !folder.empty()) {
        setOs(out, os::pathFromSystem(folder.back() == '/' ? folder : folder + "/"));
        return true;
    }
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return false;
    // Cuts the program's own name and keeps the slash: "/opt/app/prog" becomes "/opt/app/".
    // Callers append names directly, so the slash must stay.
    while (n > 0 && path[n - 1] != '/')
        --n;
    if (n == 0)
        return false;
    setOs(out, os::pathFromSystem(std::string_view(path, static_cast<size_t>(n))));
    return true;
}

bool FILEcreateFolder(const strxxx& path)
{
    // Makes one level, so the parent must exist. A folder that is already there also answers
    // false. The process's file mode mask reduces the rights given here.
    return ::mkdir(os::pathToSystem(osString(path)).c_str(), 0777) == 0;
}

void FILEprogramRelative(strxxx& name)
{
    // A tilde in the name stands for a separator: "data~x.dat" becomes "data\x.dat" behind the
    // program folder. If that folder cannot be found the prefix is empty and the name stays
    // relative.
    for (int i = 0; i < name.length(); ++i)
        if (name.chars()[i] == '~')
            name.chars()[i] = '\\';
    str255 full;
    FILEprogramFolder(full);
    full.concat(name);
    name = full;
}

// ---- qfile: opening and closing -----------------------------------------------------------------

qfile::qfile() : name_(STRtagOs) {}

qfile::~qfile()
{
    // Only the counted hold on a remote connection is given back here. A local descriptor stays
    // open, since copies made by copyFrom use the same one, so the owner has to call close itself.
    if (remote_)
        releaseRemote();
}

int qfile::openStep(const std::string& name, bool readOnly, bool exclusive, bool shared)
{
    network_ = false;
    int flags = O_RDWR;
    bool exclusiveUse = false;
    // A shared open is read-write and not exclusive, whatever the other two flags say. Otherwise
    // readOnly outranks exclusive: a read-only open takes the shared sharing lock even if
    // exclusive use was asked for.
    if (!shared) {
        if (readOnly)
            flags = O_RDONLY;
        else
            exclusiveUse = exclusive;
    }
    std::string path = os::resolvePath(name);
    int osError = 0;
    fd_ = openShared(path, flags, exclusiveUse, osError);

    std::string full = os::pathFromSystem(fullPath(path));
    // The absolute name is kept so that a later change of the current folder does not alter what
    // getName, isFile and the delete in close refer to. One of more than 255 bytes would not fit,
    // so the name as given is kept instead.
    if (!full.empty() && full.size() <= 255)
        setOs(name_, full);
    else
        setOs(name_, name);

    if (fd_ >= 0 && FILEisOnNetwork(name_)) {
        network_ = true;
        ++networkCount;
    }
    return osError;
}

int qfile::openHandle(const strxxx& name, bool readOnly, bool exclusive, bool shared)
{
    return openStep(osString(name), readOnly, exclusive, shared);
}

int qfile::finishFailedOpen(int osError, const strxxx& name)
{
    int err = FILEmapOsError(osError, false);
    // A refused write to a file without write bits gets its own error number, so the user is told
    // that the file is read-only. This reads readOnly_, which the open methods set before they
    // try.
    if (err && !readOnly_ && hasReadOnlyAttribute(os::resolvePath(osString(name))))
        err = FILEerrReadOnly;
    return err;
}

int qfile::open(const strxxx& name, bool readOnly, bool exclusive)
{
    readOnly_ = readOnly;
    close();
    if (FILEisRemoteName(name))
        return openRemote(name, readOnly, exclusive);
    deleteOnClose_ = port_ = false;
    std::string n = osString(name);
    int osError = openStep(n, readOnly, exclusive, false);
    if (fd_ >= 0)
        return 0;
    const char* zarvo = std::getenv("ZARVO");
    // The list is tried after the name itself has failed, and only for a bare name. For "x.dat"
    // and the list "C:\A;D:\B\" the attempts are "x.dat", "C:\A\x.dat" and "D:\B\x.dat". Each
    // attempt replaces osError, so the error reported comes from the last one.
    if (!FILEhasPath(name) && zarvo) {
        std::string list = zarvo;
        for (size_t start = 0; start <= list.size();) {
            size_t semi = list.find(';', start);
            if (semi == std::string::npos)
                semi = list.size();
            std::string entry = list.substr(start, semi - start);
            start = semi + 1;
            if (entry.empty())
                continue;
            if (!isSeparator(entry.back()))
                entry += '\\';
            osError = openStep(entry + n, readOnly, exclusive, false);
            if (fd_ >= 0)
                return 0;
        }
    }
    return finishFailedOpen(osError, name);
}

int qfile::openResolvingLink(const strxxx& name, const FILEfolder& folder, bool readOnly, bool exclusive)
{
    readOnly_ = readOnly;
    str255 n;
    n = name;
    str255 upperName;
    upperName = name;
    upperName.upper();
    str255 target;
    // The copy in capitals serves the comparison only, so ".lnk" matches in any case while the
    // name keeps its spelling. If the file is not a symbolic link after all, it is opened under
    // its own name.
    if (upperName.pos(".LNK", STRtagNeutral) > 0 && FILEresolveShortcut(name, target) == 0)
        n = target;
    close();
    if (FILEisRemoteName(name))
        return openRemote(n, readOnly, exclusive);
    // Two things must agree for a shared open: the caller's folder kind and the global switch set
    // by FILEsetSharedWrite. Otherwise the flags of the call apply as usual.
    bool shared = folder.kind == FILEfolder::sharedOpen && sharedWrite.load();
    if (folder.kind == FILEfolder::searchPath)
        return open(n, readOnly, exclusive);
    deleteOnClose_ = port_ = false;
    FILEprefixFolder(n, folder);
    int osError = openStep(osString(n), readOnly, exclusive, shared);
    return fd_ >= 0 ? 0 : finishFailedOpen(osError, n);
}

int qfile::create(const strxxx& name, const FILEfolder& folder, bool exclusive)
{
    close();
    if (FILEisRemoteName(name))
        return errRemoteOnly;
    deleteOnClose_ = port_ = false;
    str255 n;
    n = name;
    FILEprefixFolder(n, folder);
    int osError = 0;
    // Opened without truncation and emptied only once the sharing lock is held. Truncating in the
    // open itself would wipe a file that another object holds exclusively before the refusal came.
    int fd = openShared(os::resolvePath(osString(n)), O_RDWR | O_CREAT, false, osError);
    if (fd < 0)
        return FILEmapOsError(osError, true);
    int truncated = ::ftruncate(fd, 0) == 0 ? 0 : FILEosErrorOf(errno);
    ::close(fd);
    if (truncated)
        return FILEmapOsError(truncated, true);
    // The first descriptor had to be closed by now, because its own read lock would refuse an
    // exclusive open. The name is passed on without the folder, which openResolvingLink adds
    // itself. Passing n would add it twice.
    return openResolvingLink(name, folder, false, exclusive);
}

int qfile::createTemp(bool named)
{
    close();
    port_ = false;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    // The first attempt uses TMPDIR, or "/tmp" when it is unset or empty, and the second the
    // current folder. If the first folder already starts with a dot, the second attempt is left
    // out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            if (folder[0] == '.')
                break;
            folder.assign(1, '.');
        }
        std::string templ = folder;
        if (!isSeparator(templ.back()))
            templ.push_back('/');
        templ.append("ZVXXXXXX.tmp");
        // The 4 is the length of ".tmp", which must stay behind the six X that the call replaces
        // in place. The call also creates the file, so the name is taken from that moment; its
        // descriptor is closed because create opens the file again by name.
        int fd = ::mkstemps(templ.data(), 4);
        if (fd < 0)
            continue;
        ::close(fd);
        str255 name;
        setOs(name, os::pathFromSystem(templ));
        if (create(name, FILEfolder(), true) == 0) {
            // Set after create, which clears the flag on its way. A named file is deleted by
            // close. An unnamed one loses its folder entry at once and lives on until its
            // descriptor is closed, so it vanishes even if the program ends abruptly.
            deleteOnClose_ = named;
            if (!named)
                ::unlink(templ.c_str());
            return 0;
        }
        ::unlink(templ.c_str());
    }
    return 1;
}

void qfile::freeBuffer()
{
    // The buffer object is kept and merely emptied, because copies of this file share it.
    // getBuffer gives it room again when it is next needed.
    if (buffer_)
        buffer_->setSize(0);
}

void qfile::close()
{
    if (remote_) {
        closeRemote();
        return;
    }
    freeBuffer();
    if (fd_ < 0)
        return;
    if (port_) {
        ::close(fd_);
        fd_ = -1;
        deleteOnClose_ = port_ = false;
        return;
    }
    str255 full;
    if (deleteOnClose_)
        full = name_;
    // The ranges go first, while the number still belongs to this file. Copies made by copyFrom
    // hold the same descriptor, so this close ends the file for them as well.
    forgetRanges(fd_);
    ::close(fd_);
    fd_ = -1;
    if (network_) {
        --networkCount;
        network_ = false;
    }
    // Comes after the descriptor is closed: FILEdelete refuses a file whose sharing lock is held,
    // and this object's own lock would count.
    if (deleteOnClose_) {
        FILEdelete(full, FILEfolder());
        deleteOnClose_ = false;
    }
}

void qfile::copyFrom(const qfile& other)
{
    // The descriptor is shared, not duplicated, and one held here before is overwritten without
    // being closed, so the target should have no local file open. The buffer is shared too, the
    // port name gets a copy of its own, and a remote connection is counted once more for this
    // object.
    fd_ = other.fd_;
    deleteOnClose_ = other.deleteOnClose_;
    port_ = other.port_;
    readOnly_ = other.readOnly_;
    network_ = other.network_;
    syncsDeferred_ = other.syncsDeferred_;
    buffer_ = other.buffer_;
    bufferWord_ = other.bufferWord_;
    name_ = other.name_;
    lastReceive_ = other.lastReceive_;
    portTimeout_ = other.portTimeout_;
    portName_ = other.portName_ ? std::make_unique<str255>(*other.portName_) : nullptr;
    if (remote_)
        releaseRemote();
    if (other.remote_) {
        if (auto* client = FILEremoteClientInUse())
            client->addRef(other.remote_);
        remote_ = other.remote_;
    }
    segment_ = other.segment_;
    remotePosition_ = other.remotePosition_;
}

bool qfile::isSameOpenFile(const qfile& other) const
{
    // Several segments can be reached through one connection, so both must agree. For local files
    // the descriptor decides: two separate opens of one path are different here, while two closed
    // objects compare as equal. isFile is the comparison by name.
    if (remote_ || other.remote_)
        return remote_ == other.remote_ && segment_ == other.segment_;
    return fd_ == other.fd_ && port_ == other.port_;
}

bool qfile::isFile(const strxxx& name, const FILEfolder& folder) const
{
    if (remote_) {
        auto* client = FILEremoteClientInUse();
        return client && client->isSameFile(remote_, segment_, name);
    }
    str255 mine;
    // For a bare name with the search-path kind, the folder it was found in is unknown to the
    // caller, so only the last part is compared: an open "C:\D\x.dat" then matches "x.dat".
    getName(mine, folder.kind != FILEfolder::searchPath || FILEhasPath(name));
    str255 given;
    given = name;
    FILEprefixFolder(given, folder);
    // Both names go to the system form and back, so that different spellings of one path become
    // alike before they are compared without regard to case.
    return os::sameNameNoCase(os::pathFromSystem(os::pathToSystem(osString(mine))),
                              os::pathFromSystem(os::pathToSystem(osString(given))));
}

// ---- qfile: data --------------------------------------------------------------------------------

int qfile::read(void* buffer, int32_t position, int32_t length)
{
    if (remote_) {
        auto* client = FILEremoteClientInUse();
        return client ? client->read(remote_, segment_, remotePosition_, position, buffer, length)
                      : FILEerrNotConnected;
    }
    if (fd_ < 0)
        return FILEerrNotOpen;
    if (length <= 0)
        return 0;
    if (port_)
        return portRead(static_cast<unsigned char*>(buffer), length);
    int32_t count = 0;
    if (int err = readAvailable(buffer, position, length, count))
        return err;
    // Here fewer bytes than asked for are an error, though those that were read are already in the
    // buffer. Callers that can use a part should call readAvailable, which reports the count.
    return count < length ? FILEerrShortRead : 0;
}

int qfile::readAvailable(void* buffer, int32_t position, int32_t length, int32_t& count)
{
    count = 0;
    if (remote_) {
        auto* client = FILEremoteClientInUse();
        return client ? client->readAvailable(remote_, segment_, remotePosition_, position, buffer, length, count)
                      : FILEerrNotConnected;
    }
    if (fd_ < 0)
        return FILEerrNotOpen;
    if (length <= 0)
        return 0;
    auto* p = static_cast<unsigned char*>(buffer);
    if (port_) {
        // Ports are opened non-blocking, so this takes what is waiting and returns at once.
        // Nothing waiting is a success with count 0.
        ssize_t n = ::read(fd_, p, static_cast<size_t>(length));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return errPortRead;
        if (n > 0) {
            count = static_cast<int32_t>(n);
            stampReceive();
        }
        return 0;
    }
    // A negative position means to go on from the current one.
    if (position >= 0)
        if (int err = seek(position))
            return err;
    return moveAll([&](int32_t at, size_t room) { return ::read(fd_, p + at, room); }, length, count);
}

int qfile::write(const void* buffer, int32_t position, int32_t length)
{
    if (remote_) {
        auto* client = FILEremoteClientInUse();
        return client ? client->write(remote_, segment_, remotePosition_, position, buffer, length)
                      : FILEerrNotConnected;
    }
    if (fd_ < 0)
        return FILEerrNotOpen;
    if (length < 1)
        return 0;
    if (readOnly_)
        return FILEerrDenied;  // opened for reading: refuse rather than drop the bytes unseen
    auto* p = static_cast<const unsigned char*>(buffer);
    if (port_)
        return portWrite(p, length);
    if (position >= 0)
        if (int err = seek(position))
            return err;
    int32_t done = 0;
    if (int err = moveAll([&](int32_t at, size_t room) { return ::write(fd_, p + at, room); }, length, done))
        return err;
    return done < length ? FILEerrShortWrite : 0;
}

int qfile::readAt(void* buffer, int32_t position, int32_t length)
{
    // Below this line the position travels with each system call and the file's own position stays
    // where it is, so a readAt does not disturb a sequence of plain reads through the same
    // descriptor. A negative position needs the current one and goes to read.
    if (remote_ || port_ || position < 0)
        return read(buffer, position, length);
    if (fd_ < 0)
        return FILEerrNotOpen;
    if (length <= 0)
        return 0;
    auto* p = static_cast<unsigned char*>(buffer);
    int32_t count = 0;
    if (int err =
            moveAll([&](int32_t at, size_t room) { return ::pread(fd_, p + at, room, position + at); }, length, count))
        return err;
    return count < length ? FILEerrShortRead : 0;
}

int qfile::writeAt(const void* buffer, int32_t position, int32_t length)
{
    // The counterpart of readAt: pwrite leaves the file position untouched, and the cases that
    // have no position of their own go to write.
    if (remote_ || port_ || position < 0)
        return write(buffer, position, length);
    if (fd_ < 0)
        return FILEerrNotOpen;
    if (length < 1)
        return 0;
    if (readOnly_)
        return FILEerrDenied;
    auto* p = static_cast<const unsigned char*>(buffer);
    int32_t done = 0;
    if (int err =
            moveAll([&](int32_t at, size_t room) { return ::pwrite(fd_, p + at, room, position + at); }, length, done))
        return err;
    return done < length ? FILEerrShortWrite : 0;
}

int32_t qfile::position()
{
    if (remote_)
        return remotePosition_;
    if (fd_ < 0 || port_)
        return 0;
    off_t p = ::lseek(fd_, 0, SEEK_CUR);
    // A position that fails to be read or exceeds 2147483647 is answered as 0, so 0 does not prove
    // that the file stands at its start.
    return p < 0 || p > INT32_MAX ? 0 : static_cast<int32_t>(p);
}

int qfile::seek(int32_t position)
{
    if (remote_) {
        auto* client = FILEremoteClientInUse();
        return client ? client->seek(remote_, segment_, remotePosition_, position) : FILEerrNotConnected;
    }
    if (fd_ < 0)
        return FILEerrNotOpen;
    if (port_)
        return 0;
    return ::lseek(fd_, position, SEEK_SET) < 0 ? FILEerrAccess : 0;
}

int32_t qfile::size()
{
    if (remote_) {
        auto* client = FILEremoteClientInUse();
        return client ? client->size(remote_, segment_) : 0;
    }
    if (fd_ < 0)
        return 0;
    if (port_) {
        // For a port the size is the number of bytes received and not yet read, which tells a
        // caller how much a read can take without waiting.
        int waiting = 0;
        return ::ioctl(fd_, FIONREAD, &waiting) == 0 ? waiting : 0;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return 0;
    // Sizes are 32-bit here: a file of 3000000000 bytes answers 2147483647 and not a negative
    // number.
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

int qfile::setSize(int32_t size)
{
    if (remote_) {
        auto* client = FILEremoteClientInUse();
        return client ? client->setSize(remote_, segment_, size) : FILEerrNotConnected;
    }
    if (fd_ < 0)
        return FILEerrNotOpen;
    // A negative size and a port are passed over with success, so callers need not tell ports and
    // files apart.
    if (size < 0 || port_)
        return 0;
    // Asked beforehand because the system's own refusal carries a code that would be reported as
    // FILEerrNotCreated instead of FILEerrDenied.
    if (readOnlyDescriptor(fd_))
        return FILEerrDenied;
    // The position is left at the new end, so a write without a position appends. A file made
    // longer reads as zeros in the added part.
    if (::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) < 0)
        return FILEmapOsError(FILEosErrorOf(errno), true);
    return 0;
}

int qfile::clear()
{
    if (remote_)
        return setSize(0);
    if (fd_ < 0)
        return FILEerrNotOpen;
    // Output already written is given time to leave before the queues are emptied. In the other
    // order the flush would throw away bytes that write has reported as sent.
    if (port_) {
        ::tcdrain(fd_);
        ::tcflush(fd_, TCIOFLUSH);
        freeBuffer();
        return 0;
    }
    if (readOnlyDescriptor(fd_))
        return FILEerrDenied;
    if (::lseek(fd_, 0, SEEK_SET) < 0 || ::ftruncate(fd_, 0) != 0)
        return FILEmapOsError(FILEosErrorOf(errno), true);
    return 0;
}

int qfile::flush()
{
    // With syncs deferred this answers success without writing anything through to the disk.
    // Whoever defers them has to see to the flush later.
    if (remote_ || port_ || fd_ < 0 || syncsDeferred_)
        return 0;
    const int e = FILEflushHandle(fd_);
    return e ? FILEmapOsError(FILEosErrorOf(e), true) : 0;
}

int qfile::flushData()
{
    if (remote_ || port_ || fd_ < 0 || syncsDeferred_)
        return 0;
    // Leaves out details such as the modification time that are not needed to read the data back,
    // which can spare a disk write. A changed file size is still written.
    if (::fdatasync(fd_) == 0)
        return 0;
    return FILEmapOsError(FILEosErrorOf(errno), true);
}

bool qfile::lock(uint32_t offset, uint32_t length)
{
    if (remote_) {
        auto* client = FILEremoteClientInUse();
        return client && client->lock(remote_, segment_, offset, length);
    }
    // Does not wait: a range held elsewhere, or already held through this descriptor, answers
    // false at once. A file that is not open answers false too.
    return lockRange(fd_, offset, length) == 0;
}

void qfile::unlock(uint32_t offset, uint32_t length)
{
    if (remote_) {
        if (auto* client = FILEremoteClientInUse())
            client->unlock(remote_, segment_, offset, length);
        return;
    }
    unlockRange(fd_, offset, length);
}

int qfile::probeLocking()
{
    if (remote_)
        return 0;
    int result = lockRange(fd_, 0, 1);
    if (result == 0) {
        unlockRange(fd_, 0, 1);
        return 0;
    }
    // A violation means that someone else holds the byte, which proves that locks work here, so it
    // counts as success. Other refusals mean that the file system cannot lock.
    return result == FILEosLockViolation ? 0 : errNoLocks;
}

handle& qfile::getBuffer()
{
    if (!buffer_)
        buffer_ = std::make_shared<handle>();
    // Covers a new buffer as well as one emptied by freeBuffer, so callers get at least some room
    // in either case.
    if (!buffer_->hasData())
        buffer_->setSize(100);
    return *buffer_;
}

// ---- qfile: names -------------------------------------------------------------------------------

void qfile::getName(strxxx& out, bool full) const
{
    out.set("", STRtagOs);
    if (remote_) {
        if (auto* client = FILEremoteClientInUse())
            client->getName(remote_, segment_, out);
        return;
    }
    if (fd_ < 0)
        return;
    if (port_) {
        getPortName(out);
        return;
    }
    if (full) {
        out = name_;
        return;
    }
    // Walks back to the last separator: "C:\D\x.dat" gives "x.dat". A colon does not stop it,
    // unlike in FILEhasPath.
    int i = name_.length();
    while (i > 0 && !isSeparator(static_cast<char>(name_.chars()[i - 1])))
        --i;
    out.set(name_.chars() + i, name_.length() - i, name_.tag());
}

bool qfile::setPortName(const strxxx& name)
{
    portName_ = std::make_unique<str255>(name);
    return true;
}

bool qfile::getPortName(strxxx& out) const
{
    if (!portName_) {
        out.set("", STRtagOs);
        return false;
    }
    out = *portName_;
    return true;
}

// ---- qfile: ports -------------------------------------------------------------------------------

int qfile::openPort(const strxxx& name)
{
    close();
    deleteOnClose_ = false;
    readOnly_ = false;
    setPortName(name);
    std::string device = os::pathToSystem(osString(name));
    if (!device.empty() && device.back() == ':')
        device.pop_back();
    // Without O_NONBLOCK the open of a serial line can hang until a carrier appears. The
    // descriptor stays non-blocking afterwards, and the port loops rely on that to look for a user
    // break while the device is idle.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int osError = fd < 0 ? FILEosErrorOf(errno) : 0;
    // Gives each port one user among those that take this lock. It goes with the descriptor, so
    // closing the port frees it. Any failure to lock is reported as a port in use.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
        osError = osPortInUse;
    }
    if (fd < 0) {
        port_ = false;
        portName_.reset();
        return PORTmapError(osError);
    }
    struct termios t;
    // A device that is not a terminal fails here and is used as it is.
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);  // bytes pass unchanged until the port is configured
        ::tcsetattr(fd, TCSANOW, &t);
    }
    fd_ = fd;
    port_ = true;
    portWriteTimeoutMs_ = 0;
    return 0;
}

int qfile::portRead(unsigned char* buffer, int32_t length)
{
    int32_t done = 0;
    while (done < length) {
        // Waits at most 100 ms at a time, so a user break is noticed soon on a silent line. There
        // is no time-out in this loop: it ends when all bytes are in, on an error or on a break,
        // and after a break the bytes already read are not counted for the caller.
        pollfd p = {fd_, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            ssize_t n = ::read(fd_, buffer + done, static_cast<size_t>(std::min(chunk, length - done)));
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return errPortRead;
            if (n > 0) {
                done += static_cast<int32_t>(n);
                stampReceive();
            }
        }
        if (userBreak())
            return ERRuserBreak;
    }
    return 0;
}

int qfile::portWrite(const unsigned char* buffer, int32_t length)
{
    ::tcdrain(fd_);
    int32_t done = 0;
    // The clock starts after earlier output has drained, so that wait is not charged to this
    // write, and each accepted part starts it again. A slow device that keeps taking bytes is thus
    // not given up on. The unsigned difference stays right when the millisecond count wraps.
    uint32_t lastProgress = tickMs();
    while (done < length) {
        // At most 512 bytes go out per round. If the device takes all it is offered, 1300 bytes
        // leave as 512, 512 and 276, with the user break looked at after each.
        ssize_t n = ::write(fd_, buffer + done, static_cast<size_t>(std::min(chunk, length - done)));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return errPortWrite;
        if (n > 0) {
            done += static_cast<int32_t>(n);
            lastProgress = tickMs();
        } else {
            // A device that takes nothing for the whole write time-out is given up on.
            if (portWriteTimeoutMs_ && tickMs() - lastProgress > portWriteTimeoutMs_)
                return errPortWrite;
            pollfd p = {fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
        if (userBreak())
            return ERRuserBreak;
    }
    return 0;
}

void qfile::stampReceive(int timeoutSeconds)
{
    lastReceive_ = tickMs();
    // A negative value keeps the time-out that was set before, so the arrival of data can be
    // stamped without changing it.
    if (timeoutSeconds >= 0)
        portTimeout_ = static_cast<int16_t>(timeoutSeconds);
}

bool qfile::receiveTimedOut() const
{
    // With a time-out of 5 this turns true once more than 5000 ms have passed since the last
    // stamp. A time-out of 0 means none.
    return portTimeout_ > 0 && tickMs() - lastReceive_ > static_cast<uint32_t>(portTimeout_) * 1000u;
}

// ---- qfile: remote data files -------------------------------------------------------------------

int qfile::openRemote(const strxxx& name, bool readOnly, bool exclusive)
{
    const FILEremoteClient* client = FILEremoteClientInUse();
    if (!client)
        return FILEerrNotConnected;
    std::string address, rest;
    int port = 0;
    if (!client->parseAddress(name, address, port, rest))
        return FILEerrNotFound;
    // The segment number may follow the path after a colon: "sales:3" is segment 3 of "sales", and
    // "sales" alone is segment 1. Nine digits at most keep the conversion within an int;
    // useSegment then checks the range 1 to 15.
    int segment = 1;
    std::string path = rest;
    size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        path = rest.substr(0, colon);
        std::string digits = rest.substr(colon + 1);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return FILEerrNotFound;
        segment = std::atoi(digits.c_str());
    }
    FILEremoteConnection* connection = nullptr;
    if (int err = client->connect(address, port, path, readOnly, exclusive, connection))
        return err;
    // connect hands over a hold on the connection and attachSegment adds one for this object. The
    // first is given back whether or not attaching worked, so after a failure none taken here is
    // left behind.
    int err = attachSegment(connection, segment);
    releaseConnection(connection);  // the holders keep it alive from here on
    if (err)
        return err;
    if ((err = client->startPolling()) != 0)
        closeRemote();
    return err;
}

int qfile::useSegment(FILEremoteConnection* connection, int segment, bool create)
{
    const FILEremoteClient* client = FILEremoteClientInUse();
    if (!client)
        return FILEerrNotConnected;
    if (segment < 1 || segment > 15)
        return FILEerrNotFound;
    segment_ = segment;
    remotePosition_ = 0;
    int err = create ? client->createSegment(connection, segment) : client->openSegment(connection, segment);
    if (err)
        return err;
    // The old connection is let go before the new one is counted, and the two can be the same. The
    // caller must therefore hold the connection itself during this call, as openRemote does.
    if (remote_)
        releaseRemote();
    client->addRef(connection);
    remote_ = connection;
    return 0;
}

int qfile::attachSegment(FILEremoteConnection* connection, int segment)
{
    return useSegment(connection, segment, false);
}

int qfile::createSegment(FILEremoteConnection* connection, int segment)
{
    return useSegment(connection, segment, true);
}

int qfile::deleteSegment()
{
    const FILEremoteClient* client = FILEremoteClientInUse();
    if (!remote_ || !client)
        return FILEerrNotConnected;
    int err = client->deleteSegment(remote_, segment_);
    // The hold is given up even when the deletion failed, so the object no longer refers to the
    // connection after this call and the error is all that remains.
    releaseRemote();
    return err;
}

void qfile::releaseConnection(FILEremoteConnection* connection)
{
    if (connection)
        if (auto* client = FILEremoteClientInUse())
            client->release(connection);
}

void qfile::closeRemote()
{
    if (!remote_)
        return;
    // The client is told while this object still holds the connection. Releasing first could leave
    // it with a connection that is already gone.
    if (auto* client = FILEremoteClientInUse())
        client->close(remote_);
    releaseRemote();
}

void qfile::releaseRemote()
{
    releaseConnection(remote_);
    remote_ = nullptr;
}

// ---- searching a folder ----

bool qfile::FILEfindFirst(strxxx& pattern, bool longNames)
{
    FILEfindClose();
    // All matches are collected at once, so files that come or go during the search do not change
    // the list. The pattern is overwritten with the first name found, and a caller that needs it
    // again has to keep a copy.
    found_ = os::matchingNames(osString(pattern));
    return FILEfindNext(pattern, longNames);
}

bool qfile::FILEfindNext(strxxx& name, bool)
{
    // A found name longer than the text can hold is passed over rather than cut into another name.
    while (foundNext_ < found_.size()) {
        const std::string& next = found_[foundNext_++];
        if (int(next.size()) <= name.capacity()) {
            setOs(name, next);
            return true;
        }
    }
    // The list is dropped at the end, so a further call answers false until FILEfindFirst fills it
    // again.
    FILEfindClose();
    return false;
}

void qfile::FILEfindClose()
{
    found_.clear();
    foundNext_ = 0;
}
