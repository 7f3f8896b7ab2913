// Segment files: their names, opening them, adding, extending and removing segments, and
// reopening them in another sharing mode. See datafile.h.
//
// Segment 1 is named by the user; segment n's name is segment 1's with the "1" of its ".DF1",
// ".OD1" or ".DD1" (found in that order, without regard to case) replaced by the segment's
// character: "2" to "9", "0" for 10, "B" to "F" for 11 to 15. A name without any of them gets
// the ending appended: ".DF2", or failing that ".OD2", then ".DD2". The rest of the name keeps
// its case.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <new>

#include "core/byteorder.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/journal.h"
#include "datafile/keptlock.h"
#include "datafile/services.h"
#include "datafile/transaction.h"
#include "os/pathmap.h"

namespace {

constexpr int errNoSuchSegment = 1234;
constexpr int errNoMoreSegments = 1235;
constexpr int errNotLast = 1236;
constexpr int errFileExists = 1227;
constexpr int fillBlocks = 40;

bool byName = false;

const char* const endings[3] = {".DF1", ".OD1", ".DD1"};

char segmentChar(int n)
{
    if (n >= 1 && n <= 9)
        return static_cast<char>('0' + n);
    if (n == 10)
        return '0';
    return static_cast<char>('B' + (n - 11));
}

// The position (0-based) of the ending's "1" in the name, or -1.
int endingDigit(const strxxx& name)
{
    str255 upper;
    upper = name;
    upper.upper();
    for (const char* e : endings) {
        int p = upper.pos(e, STRtagNeutral);
        if (p > 0)
            return p - 1 + 3;
    }
    return -1;
}

// The number of passes over the names of a file, and whether its ending is its own.
int passesOf(const strxxx& name, int& first)
{
    first = endingDigit(name) >= 0 ? 0 : 1;
    return first == 0 ? 1 : 3;
}

void closeFurther(dmdatafile& f)
{
    for (int i = 2; i <= DMmaxSegments; ++i)
        if (f.segments[i].isOpen()) {
            DMcacheDropFile(f.engine, &f.segments[i]);
            f.segments[i].close();
        }
}

// Opens one segment file; 0, or an error (1276 when a shared file has no byte locks).
int openOne(dmdatafile& f, int n, const strxxx& name)
{
    if (int e = f.segments[n].openResolvingLink(name, FILEfolder(), f.readOnly, !f.shared))
        return e;
    if (f.shared) {
        int e = DMioLockTestFault(n);
        if (e || f.segments[n].probeLocking() != 0) {
            f.segments[n].close();
            return DMerrNoLocks;
        }
    }
    return 0;
}

// Fills blocks from..to of a segment file with zero blocks in writes of 40 (fewer when memory
// is short); reached gets the end written. 0, or the error that stopped it.
int fillZeros(qfile& file, int segment, uint32_t from, uint32_t to, uint32_t& reached, bool mayStop, bool retryShorter)
{
    reached = from;
    uint32_t step = fillBlocks;
    unsigned char* buffer = nullptr;
    for (uint32_t tryBlocks : {40u, 10u, 1u}) {
        buffer = new (std::nothrow) unsigned char[tryBlocks * DMblockSize]();
        if (buffer) {
            step = tryBlocks;
            break;
        }
    }
    if (!buffer)
        return ERRnoMemory;
    int error = 0;
    uint32_t sinceProgress = 0;
    while (reached < to) {
        uint32_t n = to - reached < step ? to - reached : step;
        int e = DMioWrite(file, buffer, static_cast<int32_t>(reached * DMblockSize),
                          static_cast<int32_t>(n * DMblockSize), segment);
        if (e && retryShorter) {
            while (e && --n > 0)
                e = DMioWrite(file, buffer, static_cast<int32_t>(reached * DMblockSize),
                              static_cast<int32_t>(n * DMblockSize), segment);
            reached += n;
            error = e;
            break;
        }
        if (e) {
            error = e;
            break;
        }
        reached += n;
        sinceProgress += n;
        if (sinceProgress >= 10) {
            sinceProgress = 0;
            const auto& progress = DMserviceTable().progress;
            if (progress && !progress(reached - from, to - from) && mayStop) {
                error = ERRuserBreak;
                break;
            }
        }
    }
    delete[] buffer;
    return error;
}

}  // namespace

void DMsetOpenSegmentsByName(bool on) { byName = on; }

bool DMsegmentName(const strxxx& segment1, int n, int pass, strxxx& out)
{
    if (n < 1 || n > DMmaxSegments)
        return false;
    int digit = endingDigit(segment1);
    out = segment1;
    if (pass == 0) {
        if (digit < 0 || digit >= out.length())
            return false;
        out.deleet(digit + 1, 1);
        return out.insert(segmentChar(n), digit + 1, STRtagNeutral);
    }
    if (digit >= 0 || pass < 1 || pass > 3)
        return false;
    char ending[5];
    std::memcpy(ending, endings[pass - 1], 5);
    ending[3] = segmentChar(n);
    return out.concat(ending, 4, STRtagNeutral);
}

void dmdatafile::name(strxxx& out) const { segments[1].getName(out, true); }

namespace {

// Tries the passes of names for segments 2 to the count: the first pass that opens every one of
// them wins. open(i, name) answers 0, an error, or 1276, which ends the whole attempt.
bool openByPasses(dmdatafile& f, const strxxx& base, const std::function<int(int, const strxxx&)>& open)
{
    int first = 0;
    int passes = passesOf(base, first);
    for (int pass = first; pass < first + passes; ++pass) {
        bool all = true;
        for (int i = 2; i <= f.segmentCount && all; ++i) {
            if (f.segments[i].isOpen())
                continue;
            str255 n;
            DMsegmentName(base, i, pass, n);
            int e = open(i, n);
            if (e == DMerrNoLocks) {
                closeFurther(f);
                return false;
            }
            all = e == 0;
        }
        if (all)
            return true;
        closeFurther(f);
    }
    return false;
}

}  // namespace

bool dmdatafile::openSegments()
{
    if (segmentCount <= 1)
        return true;
    if (FILEremoteConnection* connection = segments[1].remoteConnection()) {
        for (int i = 2; i <= segmentCount; ++i)
            if (!segments[i].isOpen() && segments[i].attachSegment(connection, i) != 0) {
                closeFurther(*this);
                return false;
            }
        return true;
    }
    if (byName)
        return openSegmentsByName();
    str255 full;
    name(full);
    return openByPasses(*this, full, [this](int i, const strxxx& n) { return openOne(*this, i, n); });
}

bool dmdatafile::openSegmentsByName()
{
    if (segmentCount <= 1)
        return true;
    str255 full;
    name(full);
    // The bare name, and segment 1's folder (up to its last "\", "/" or ":").
    int cut = full.length();
    while (cut > 0 && full.chars()[cut - 1] != '\\' && full.chars()[cut - 1] != '/' && full.chars()[cut - 1] != ':')
        --cut;
    str255 bare;
    bare.set(full.chars() + cut, full.length() - cut, full.tag());
    return openByPasses(*this, bare, [&](int i, const strxxx& n) {
        // Segment 1's folder first, so that a file of the same name elsewhere is not taken.
        str255 inFolder;
        inFolder.set(full.chars(), cut, full.tag());
        inFolder.concat(n);
        int e = openOne(*this, i, inFolder);
        return e && e != DMerrNoLocks ? openOne(*this, i, n) : e;
    });
}

bool dmdatafile::openSegmentFile(int n)
{
    if (n < 1 || n > DMmaxSegments)
        return false;
    if (segments[n].isOpen())
        return true;
    str255 full;
    name(full);
    int first = 0;
    int passes = passesOf(full, first);
    for (int pass = first; pass < first + passes; ++pass) {
        str255 candidate;
        if (DMsegmentName(full, n, pass, candidate) && openOne(*this, n, candidate) == 0)
            return true;
    }
    return false;
}

namespace {

// Closes every segment file and opens it again in the file's current modes; 0 or the first error.
int reopenSegments(dmdatafile& f, const str255 (&names)[16], const bool (&open)[16])
{
    for (int i = 1; i <= DMmaxSegments; ++i)
        if (f.segments[i].isOpen()) {
            DMcacheDropFile(f.engine, &f.segments[i]);
            f.segments[i].close();
        }
    f.presence.close();
    for (int i = 1; i <= DMmaxSegments; ++i)
        if (open[i])
            if (int e = openOne(f, i, names[i]))
                return e;
    return 0;
}

// Opens the segments in the modes that set() gives, or in the old ones again when that fails.
int switchModes(dmdatafile& f, const std::function<void(bool wantedModes)>& set)
{
    DMdropKeptLock(f);
    f.headerKnown = false;
    // A journal kept open for the old mode must not outlive it.
    if (f.journal)
        f.journal->close();
    str255 names[16];
    bool open[16] = {};
    for (int i = 1; i <= DMmaxSegments; ++i)
        if (f.segments[i].isOpen()) {
            open[i] = true;
            f.segments[i].getName(names[i], true);
        }
    set(true);
    int e = reopenSegments(f, names, open);
    if (e != 0) {
        set(false);
        if (reopenSegments(f, names, open) != 0) {
            // Neither mode can be had again: the file stays closed; its operations answer 1010.
            for (int i = 1; i <= DMmaxSegments; ++i)
                f.segments[i].close();
            return DMerrReopenFailed;
        }
    }
    f.generation++;
    if (f.shared)
        f.presence.openResolvingLink(names[1], FILEfolder(), true, false);
    return e;
}

}  // namespace

int DMsetShared(dmdatafile& f, bool wanted)
{
    if (wanted == f.shared)
        return 0;
    if (f.segments[1].remoteConnection()) {
        DMdropKeptLock(f);
        f.headerKnown = false;
        f.shared = wanted;
        return 0;
    }
    const bool old = f.shared;
    return switchModes(f, [&](bool wantedModes) { f.shared = wantedModes ? wanted : old; });
}

int DMsetReadOnly(dmdatafile& f, bool wanted)
{
    if (wanted == f.readOnly)
        return 0;
    if (f.segments[1].remoteConnection()) {
        // The server holds a remote file in the mode it was opened in: it can only stop writing.
        if (!wanted && f.segments[1].isReadOnly())
            return DMerrReadOnly;
        f.readOnly = wanted;
        return 0;
    }
    const bool old = f.readOnly;
    return switchModes(f, [&](bool wantedModes) { f.readOnly = wantedModes ? wanted : old; });
}

namespace {

// The folder part of a name: everything up to its last "\\", "/" or ":" (empty without one).
int folderLength(const strxxx& name)
{
    for (int i = name.length(); i >= 1; --i) {
        char c = name.chars()[i - 1];
        if (c == '\\' || c == '/' || c == ':')
            return i;
    }
    return 0;
}

std::string systemPath(const strxxx& name)
{
    str255 t;
    t = name;
    return os::resolvePath(t.length() ? t.cstring(STRtagOs) : ".");
}

// Whether a folder names the same place as segment 1's folder.
bool sameFolder(const strxxx& folder, const strxxx& segment1)
{
    str255 own;
    own = segment1;
    own.deleet(folderLength(segment1) + 1, own.length());
    std::string a = systemPath(folder);
    std::string b = systemPath(own);
    char ra[4096], rb[4096];
    if (::realpath(a.c_str(), ra) && ::realpath(b.c_str(), rb))
        return std::strcmp(ra, rb) == 0;
    return a == b;
}

// Makes the link that stands for a segment made elsewhere; 0 or a creation error.
int linkSegment(const strxxx& place, const strxxx& link)
{
    std::string target = systemPath(place);
    std::string at = systemPath(link);
    if (target.empty() || target[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            target = std::string(cwd) + "/" + target;
    }
    return ::symlink(target.c_str(), at.c_str()) == 0 ? 0 : FILEmapOsError(FILEosErrorOf(errno), true);
}

}  // namespace

void DMsegmentPlace(const strxxx& opened, strxxx& out)
{
    if (FILEresolveShortcut(opened, out) != 0)
        out = opened;
}

int DMaddSegment(dmdatafile& f, dmtrans& t, uint32_t blocks, int& number, const strxxx* folder)
{
    number = 0;
    if (f.readOnly)
        return TRANSsetError(t, DMerrReadOnly, false), DMerrReadOnly;
    if (!DMreadHeader(f, t, false, true))
        return t.pendingError;
    if (f.segmentCount >= DMmaxSegments)
        return errNoMoreSegments;
    int n = f.segmentCount + 1;
    if (blocks > DMmaxSegmentBlocks)
        blocks = DMmaxSegmentBlocks;
    qfile& file = f.segments[n];
    if (file.isOpen()) {
        DMcacheDropFile(f.engine, &file);
        file.close();
    }
    str255 name;   // where later opens look for the segment
    str255 place;  // where its blocks are: the name itself, or a file in the folder asked for
    bool remote = f.segments[1].remoteConnection() != nullptr;
    bool linked = false;
    if (remote) {
        if (int e = file.createSegment(f.segments[1].remoteConnection(), n))
            return e == errNoMoreSegments ? errNoMoreSegments : e;
    } else {
        str255 full;
        f.name(full);
        int first = 0;
        passesOf(full, first);
        DMsegmentName(full, n, first, name);
        place = name;
        if (folder && folder->length() && !sameFolder(*folder, full)) {
            place = *folder;
            str255 bare;
            bare = name;
            bare.deleet(1, folderLength(name));
            place.concat(bare);
            linked = true;
        }
        // A file of the name in another folder may be a segment of another data file there:
        // it is kept, and this segment is not made.
        struct stat st {};
        if (linked && ::lstat(systemPath(place).c_str(), &st) == 0)
            return errFileExists;
        int e = FILEdelete(name, FILEfolder());
        if (e && e != FILEerrNotFound)
            return FILEerrNotDeleted;
        if ((e = file.create(place, FILEfolder(), !f.shared)) != 0)
            return e;
        if (linked && (e = linkSegment(place, name)) != 0) {
            file.close();
            FILEdelete(place, FILEfolder());
            return e;
        }
    }
    uint32_t reached = 0;
    int e = fillZeros(file, n, 0, blocks, reached, false, false);
    if (e) {
        if (remote) {
            file.deleteSegment();
        } else {
            file.close();
            FILEdelete(place, FILEfolder());
            if (linked)
                FILEdelete(name, FILEfolder());
        }
        file.close();
        return e;
    }
    f.segmentCount = n;
    f.seg[n] = DMsegmentInfo{blocks, 0, dmblockaddr{}};
    f.freeCount += blocks;
    f.sizesChanged = true;
    DMtouchHeader(f, t);
    number = n;
    return 0;
}

int DMextendSegment(dmdatafile& f, dmtrans& t, int segment, uint32_t blocks, uint32_t& size)
{
    size = 0;
    if (f.readOnly)
        return TRANSsetError(t, DMerrReadOnly, false), DMerrReadOnly;
    if (!DMreadHeader(f, t, false, true))
        return t.pendingError;
    if (segment < 1 || segment > f.segmentCount)
        return errNoSuchSegment;
    if (blocks > DMmaxSegmentBlocks)
        blocks = DMmaxSegmentBlocks;
    uint32_t current = f.seg[segment].size;
    size = current;
    if (blocks <= current)
        return 0;
    uint32_t reached = current;
    int e = fillZeros(f.segments[segment], segment, current, blocks, reached, true, true);
    if (e && e != ERRuserBreak && e != ERRnoMemory)
        e = 0;  // a failed write ends the extension where it got to
    f.seg[segment].size = reached;
    f.freeCount += reached - current;
    f.sizesChanged = true;
    DMtouchHeader(f, t);
    size = reached;
    return e;
}

int DMremoveSegment(dmdatafile& f, dmtrans& t, int segment)
{
    if (f.readOnly)
        return TRANSsetError(t, DMerrReadOnly, false), DMerrReadOnly;
    if (!DMreadHeader(f, t, false, true))
        return t.pendingError;
    if (segment < 1 || segment > f.segmentCount)
        return errNoSuchSegment;
    if (segment != f.segmentCount || f.seg[segment].highWater != 0)
        return errNotLast;
    f.freeCount = f.freeCount >= f.seg[segment].size ? f.freeCount - f.seg[segment].size : 0;
    f.seg[segment] = DMsegmentInfo{};
    f.segmentCount--;
    f.sizesChanged = true;
    // The file goes when the update commits; a rollback keeps it.
    f.segmentToRemove = segment;
    DMtouchHeader(f, t);
    return 0;
}
