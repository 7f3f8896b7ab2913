// The web service log: see wslog.h.
//
// Every operation runs in a transaction of its own on a data manager attached for the log, under
// the log's lock, so calls answered on several workers write one after the other.
#include "server/wslog.h"

#include <cstring>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/config.h"
#include "core/datestamp.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "os/socket.h"
#include "rows/recdef.h"
#include "server/dmwork.h"
#include "values/fldval.h"

namespace {

// Column numbers of the WSSLOG class, counted from 1. They must follow the row order of the table
// in logDefinition, where a row's position gives its number: the third row, "library", is
// colLibrary.
enum : int {
    colSequence = 1,
    colDateTime = 2,
    colLibrary = 3,
    colService = 4,
    colFault = 5,
    colRequest = 6,
    colResponse = 7,
    colClientIp = 8,
};
constexpr int32_t longText = 100000000;
constexpr int32_t longBinary = 2147483632;

// The one log of the process; its fields are read and written with logLock held. A non-null file
// is what counts as open. The data manager can be set while the file is null, because it stays
// attached when opening the file fails, and the next attempt uses it again.
struct wslog {
    dmresolver* dm = nullptr;
    dmdatafile* file = nullptr;
    std::string path;
    int maximum = 0;  // 0: read from the setting
};
// Recursive because SRVlogWebServiceCall holds it while calling SRVopenWebServiceLog, which takes
// it again on the same thread.
std::recursive_mutex logLock;
// Made on first use and left allocated, so no destructor runs on it at program exit.
wslog& theLog()
{
    static auto* l = new wslog;
    return *l;
}

using logwork = SRVdmwork;

// Builds a new definition on each call, or null when none could be made. The caller owns it and
// frees it with RECDEFdelete, as classNamed does.
recdef* logDefinition()
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        return nullptr;
    struct column {
        const char* name;
        int32_t type;
        int subtype;
        int32_t length;
    };
    // The row order is the column order in the data file. Inserting or moving a row means
    // renumbering the col constants, and a log file that already has the class keeps the columns
    // it was made with.
    static const column columns[] = {{"seqno", fftSequence, 0, 0},      {"datetime", fftDate, 7, 0},
                                     {"library", fftChar, 0, longText}, {"service", fftChar, 0, longText},
                                     {"soapfault", fftBool, 0, 0},      {"request", fftBinary, 0, longBinary},
                                     {"response", fftBinary, 0, longBinary}, {"clientip", fftChar, 0, longText}};
    // Incremented before use, so the first row becomes column 1.
    int c = 0;
    for (const column& k : columns) {
        ++c;
        str255 name;
        name.set(k.name, STRtagInternal);
        RECDEFsetColumnName(*def, c, name);
        fftdesc type{};
        type.type = decltype(type.type)(k.type);
        type.subtype = decltype(type.subtype)(k.subtype);
        type.length = k.length;
        RECDEFsetColumnType(*def, c, type);
    }
    return def;
}

// The definition for WSSTEST, with the same ownership as logDefinition. Columns count from 1 but
// the two arrays from 0, hence the c - 1; only the character columns get a length.
recdef* testDefinition()
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        return nullptr;
    const char* names[] = {"library", "service", "testdata"};
    const int32_t types[] = {fftChar, fftChar, fftList};
    for (int c = 1; c <= 3; ++c) {
        str255 name;
        name.set(names[c - 1], STRtagInternal);
        RECDEFsetColumnName(*def, c, name);
        fftdesc type{};
        type.type = decltype(type.type)(types[c - 1]);
        type.length = types[c - 1] == fftChar ? longText : 0;
        RECDEFsetColumnType(*def, c, type);
    }
    return def;
}

str255 internalName(const char* name)
{
    str255 t;
    t.set(name, STRtagInternal);
    return t;
}

// Finds the class or makes it from the definition, which is built only when the class is missing.
// The log's file must be open, since it is dereferenced at once. Null means that the definition or
// the class could not be made.
dmfileclass* classNamed(logwork& w, const char* name, recdef* (*definition)())
{
    wslog& l = theLog();
    if (dmfileclass* c = DMclassByName(*l.file, w.t, internalName(name), true, true))
        return c;
    // The holder frees the definition after the class has been made from it, and equally when that
    // fails.
    std::unique_ptr<recdef, void (*)(recdef*)> def(definition(), [](recdef* d) { RECDEFdelete(d); });
    return def ? DMcreateClass(w.t, *l.file, internalName(name), *def, nullptr, 0) : nullptr;
}

// A relative XDG_STATE_HOME is ignored, as the leading "/" is required. Without a usable HOME the
// folder lies below the current directory: "./.local/state/zarvo".
std::string stateFolder()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/zarvo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/zarvo";
}

// A maximum set by SRVsetWebServiceLogMax wins; otherwise the setting is read afresh on each call,
// so a change to it counts from the next record on. The answer is at least 1, which lets
// SRVlogWebServiceCall subtract one from it.
int maximumRecords()
{
    wslog& l = theLog();
    if (l.maximum > 0)
        return l.maximum;
    int32_t n = 0;
    CFGget(0, SRVcfgWsLogMax, n, SRVwsLogDefaultMax);
    return n < 1 ? SRVwsLogDefaultMax : int(n);
}

// Every record's address and sequence number, oldest first.
struct entry {
    dmblockaddr address;
    uint32_t sequence = 0;
};
// Collects all addresses before anything is deleted, so trimTo does not change the class while it
// is being walked. The buffer is overwritten by each record read and afterwards holds the last of
// them.
int recordsOf(logwork& w, dmfileclass& log, dmbuffer& buffer, std::vector<entry>& out)
{
    out.clear();
    int error = DMforEachRecord(log, w.t, [&](const dmblockaddr& at) {
        if (int e = DMreadRecord(w.t, buffer, at, false))
            return e;
        out.push_back(entry{at, uint32_t(buffer.getLong(colSequence))});
        return 0;
    });
    // The walk's order is not relied on for age: the lowest sequence number is taken as the oldest
    // record.
    std::sort(out.begin(), out.end(), [](const entry& a, const entry& b) { return a.sequence < b.sequence; });
    return error;
}

// Deletes the oldest records until at most keep are left.
int trimTo(logwork& w, dmfileclass& log, dmbuffer& buffer, size_t keep)
{
    std::vector<entry> all;
    if (int error = recordsOf(w, log, buffer, all))
        return error;
    // Deletes from the old end: with 12 records and keep at 10, entries 0 and 1 go. Adding keep to
    // i, instead of subtracting it from the size, avoids unsigned wraparound when fewer than keep
    // records exist.
    for (size_t i = 0; i + keep < all.size(); ++i) {
        // Each record is read into the buffer first, because the delete works on the record the
        // buffer holds.
        if (int error = DMreadRecord(w.t, buffer, all[i].address, false))
            return error;
        if (int error = DMdeleteRecord(w.t, buffer, false))
            return error;
    }
    return 0;
}

// A transaction on the log's record class with a record buffer of it.
struct logsession {
    // Declared before the buffer, so the buffer is destroyed first, while the transaction it was
    // made with still exists.
    logwork w;
    dmfileclass* log = nullptr;
    std::unique_ptr<dmbuffer> buffer;
    logsession() : w(theLog().dm)
    {
        log = classNamed(w, "WSSLOG", logDefinition);
        if (log)
            buffer.reset(DMmakeClassBuffer(*log, w.t));
    }
    // To be asked before log or buffer is used: both the class and its buffer can fail to come
    // about, and a null buffer covers either case.
    bool ok() const { return buffer != nullptr; }
};

std::string textOf(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t n = 0;
    v.getCharData(STRtagOs, data, n);
    return n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

// Accepts a null value, and gives an empty string for it as for an empty one. The size is passed
// on explicitly, so zero bytes inside a body survive.
std::string bytesOf(fldval* v)
{
    unsigned char* data = nullptr;
    int32_t n = 0;
    if (v)
        v->getRaw(data, n);
    return n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

}  // namespace

// Reads the setting on every call and needs neither the lock nor an open log. At level 1 a
// successful call gives false and a fault true; from level 2 on both give true.
bool SRVwsLogWanted(bool fault)
{
    int32_t level = 0;
    CFGget(0, SRVcfgWsLogLevel, level, 0);
    return level >= 2 || (level == 1 && fault);
}

int SRVopenWebServiceLog(const std::string& folder)
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    wslog& l = theLog();
    // When the log is already open the folder argument has no effect; moving the log takes a close
    // first.
    if (l.file)
        return 0;
    std::string where = folder.empty() ? stateFolder() : folder;
    // Makes each folder on the way down: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the
    // leading slash. The results are ignored since existing folders fail too; a folder that is
    // really lacking shows up as an error when the file is created or opened.
    for (size_t i = 1; i <= where.size(); ++i)
        if (i == where.size() || where[i] == '/')
            ::mkdir(where.substr(0, i).c_str(), 0700);
    str255 name;
    RESloadString(SRVtextWsLogFile, name);
    std::string path = where + "/" + std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    str255 osPath;
    osPath.set(path.data(), int(std::min<size_t>(path.size(), 255)), STRtagOs);
    struct stat st {};
    // The file is created only when it is missing, so earlier records survive a restart. The
    // owner-only mode is then set on new and existing files alike.
    if (::stat(path.c_str(), &st) != 0) {
        if (int error = DMcreateDataFile(osPath, FILEfolder(), false, false, nullptr))
            return error;
    }
    ::chmod(path.c_str(), 0600);
    // Attached once and kept until SRVcloseWebServiceLog.
    if (!l.dm)
        if (int error = DMattachDataManager(l.dm))
            return error;
    if (int error = DMopenDataFileObject(l.dm, l.file, osPath, FILEfolder(), false, false, 0, nullptr)) {
        l.file = nullptr;
        return error;
    }
    // Both classes are looked up or made in this one transaction, committed at the end. Later
    // sessions therefore normally find WSSLOG in place.
    logwork w(l.dm);
    if (!classNamed(w, "WSSLOG", logDefinition) || !classNamed(w, "WSSTEST", testDefinition)) {
        // Falls back to 1 when the transaction recorded no error, so that a failure is not
        // answered with 0. The file is closed again and its pointer cleared, which lets a later
        // call start over.
        int error = w.t.pendingError ? w.t.pendingError : 1;
        DMremoveOpenFile(l.file, false);
        l.file = nullptr;
        return error;
    }
    l.path = path;
    return w.commit();
}

// Harmless to call when nothing is open. The file goes before the data manager it was opened on,
// and a maximum set by the program is dropped, so the setting applies again after reopening.
void SRVcloseWebServiceLog()
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    wslog& l = theLog();
    if (l.file)
        DMremoveOpenFile(l.file, false);
    l.file = nullptr;
    l.path.clear();
    l.maximum = 0;
    if (l.dm)
        DMdetachDataManager(l.dm);
    l.dm = nullptr;
}

bool SRVwebServiceLogIsOpen()
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    return theLog().file != nullptr;
}

// Returns a copy made under the lock, empty while the log is closed.
std::string SRVwebServiceLogPath()
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    return theLog().path;
}

// A single pass that copies markup and replaces content, with i moving past each piece handled.
// For example <a b="x">hi</a> becomes <a b="*">*</a>. Each hidden piece gives one "*" whatever its
// length, so the length does not show either.
std::string SRVredactXml(const std::string& body)
{
    std::string out;
    out.reserve(body.size());
    size_t i = 0;
    const size_t n = body.size();
    auto startsAt = [&](size_t at, const char* text) { return body.compare(at, std::strlen(text), text) == 0; };
    // Copies the opener, puts "*" for a non-empty inside and copies the closer.
    auto hidden = [&](const char* open, const char* close) {
        size_t from = i + std::strlen(open);
        size_t end = body.find(close, from);
        // Without a closer the rest of the body counts as the inside: it is hidden, no closer is
        // added, and the scan ends.
        size_t stop = end == std::string::npos ? n : end;
        out += open;
        if (stop > from)
            out += '*';
        if (end != std::string::npos)
            out += close;
        i = end == std::string::npos ? n : end + std::strlen(close);
    };
    while (i < n) {
        // Comments and CDATA sections are tested before ordinary tags, because they also begin
        // with "<" and may contain ">" or quotes that would mislead the tag scan.
        if (startsAt(i, "<!--")) {
            hidden("<!--", "-->");
        } else if (startsAt(i, "<![CDATA[")) {
            hidden("<![CDATA[", "]]>");
        } else if (body[i] == '<') {
            // A tag: names kept, each quoted value hidden unless it declares a namespace (or the
            // tag is the XML declaration).
            const bool declaration = startsAt(i, "<?");
            std::string name;  // the attribute name read last
            bool afterEquals = false;
            while (i < n && body[i] != '>') {
                const char c = body[i];
                // A quote opens a value only after "=". The jump to the matching quote means that
                // a ">" inside the value, as in b="1>0", does not end the tag.
                if ((c == '"' || c == '\'') && afterEquals) {
                    size_t close = body.find(c, i + 1);
                    size_t stop = close == std::string::npos ? n : close;
                    out += c;
                    // The rfind at position 0 is a prefix test, so both xmlns and xmlns:soap keep
                    // their values. An empty value stays empty instead of turning into "*".
                    if (declaration || name.rfind("xmlns", 0) == 0)
                        out.append(body, i + 1, stop - i - 1);
                    else if (stop > i + 1)
                        out += '*';
                    if (close != std::string::npos)
                        out += c;
                    i = close == std::string::npos ? n : close + 1;
                    afterEquals = false;
                    name.clear();
                    continue;
                }
                // The excluded characters are also the ones the search below stops at, apart from
                // ">", which the loop condition rules out. So at least one character is consumed
                // and the loop moves on: b=5 c becomes b=* c.
                if (afterEquals && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '=') {
                    // A value without quotes (not XML, but kept out all the same).
                    size_t stop = body.find_first_of(" \t\r\n>=", i);
                    if (stop == std::string::npos)
                        stop = n;
                    out += (declaration || name.rfind("xmlns", 0) == 0) ? body.substr(i, stop - i) : "*";
                    i = stop;
                    afterEquals = false;
                    name.clear();
                    continue;
                }
                if (c == '=')
                    afterEquals = true;
                else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                    // Blanks after the "=" leave the name alone, so the value that follows is
                    // still judged by it.
                    if (!afterEquals)
                        name.clear();
                } else if (!afterEquals)
                    name += c;
                out += c;
                ++i;
            }
            // False when the body ends inside a tag; no ">" is made up for it.
            if (i < n) {
                out += '>';
                ++i;
            }
        } else {
            // Character data: blanks between tags stay, anything else is one "*".
            size_t next = body.find('<', i);
            size_t stop = next == std::string::npos ? n : next;
            // A search that finds nothing gives npos, which is at least stop, so blanks running to
            // the end of the body count as blank too. In mixed text the blanks go with the rest: "
            // hi " becomes a single "*".
            bool blank = body.find_first_not_of(" \t\r\n", i) >= stop;
            if (blank)
                out.append(body, i, stop - i);
            else
                out += '*';
            i = stop;
        }
    }
    return out;
}

int SRVlogWebServiceCall(bool fault, const std::string& path, const std::string& request,
                         const std::string& response, uint32_t clientAddress)
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    // Opens in the user's state folder when the log is closed and returns at once when it is open.
    // It must come before the session, which needs the file.
    if (int error = SRVopenWebServiceLog())
        return error;
    logsession session;
    if (!session.ok())
        return session.w.t.pendingError ? session.w.t.pendingError : 1;
    logwork& w = session.w;
    dmbuffer* buffer = session.buffer.get();
    // Makes room for the new record first: with a maximum of 100 at most 99 stay, and the insert
    // brings it to 100. Deletions and insert share one transaction and one commit.
    if (int error = trimTo(w, *session.log, *buffer, size_t(maximumRecords() - 1)))
        return error;
    // The trim has read old records into this same buffer; it must stop standing for one of them
    // before it is filled as a new record. The columns below are all assigned except the sequence
    // number.
    buffer->forgetRecord(&w.t);
    // The library and service: the text before and after the path's first "/" (after its leading
    // one).
    std::string rest = path.empty() || path[0] != '/' ? path : path.substr(1);
    // "/lib/svc/op" gives library "lib" and service "svc/op"; "/lib" gives library "lib" and an
    // empty service.
    size_t slash = rest.find('/');
    std::string library = rest.substr(0, slash), service = slash == std::string::npos ? "" : rest.substr(slash + 1);
    datestamptype now{};
    DATEnow(now);
    fldvalbuf v;
    v.setDate(now, 7);
    buffer->assignCol(colDateTime, v, true, false, false);
    v.setCharFromUtf8(library.data(), int32_t(library.size()));
    buffer->assignCol(colLibrary, v, true, false, false);
    v.setCharFromUtf8(service.data(), int32_t(service.size()));
    buffer->assignCol(colService, v, true, false, false);
    v.setBool(fault ? fvbYes : fvbNo, 0);
    buffer->assignCol(colFault, v, true, false, false);
    int32_t redact = 0;
    CFGget(0, SRVcfgWsLogRedact, redact, 0);
    // Redacted before the values are set, so the plain bodies do not reach the record. Only the
    // setting's value 1 does this; any other value stores them as they came.
    const std::string in = redact == 1 ? SRVredactXml(request) : request;
    const std::string out = redact == 1 ? SRVredactXml(response) : response;
    v.setData(fftBinary, in.data(), int32_t(in.size()), 0);
    buffer->assignCol(colRequest, v, true, false, false);
    v.setData(fftBinary, out.data(), int32_t(out.size()), 0);
    buffer->assignCol(colResponse, v, true, false, false);
    // An address of 0 is stored as empty text.
    std::string ip = clientAddress ? os::sockAddressText(clientAddress) : std::string();
    v.setCharFromUtf8(ip.data(), int32_t(ip.size()));
    buffer->assignCol(colClientIp, v, true, false, false);
    if (int error = DMinsertRecord(w.t, *buffer, 0))
        return error;
    return w.commit();
}

int SRVsetWebServiceLogMax(int count)
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    wslog& l = theLog();
    // Remembered even while the log is closed, and then applied when the next record is written.
    // It lasts until SRVcloseWebServiceLog resets it.
    l.maximum = count < 1 ? SRVwsLogDefaultMax : count;
    if (!l.file)
        return 0;
    logsession session;
    if (!session.ok())
        return 1;
    if (int error = trimTo(session.w, *session.log, *session.buffer, size_t(l.maximum)))
        return error;
    return session.w.commit();
}

int SRVwebServiceLogMax()
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    return maximumRecords();
}

int SRVtrimWebServiceLog(int count)
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    wslog& l = theLog();
    if (!l.file || count < 1)
        return 0;
    logsession session;
    if (!session.ok())
        return 1;
    std::vector<entry> all;
    if (int error = recordsOf(session.w, *session.log, *session.buffer, all))
        return error;
    // Turns a number to delete into a number to keep: of 10 records, a count of 3 keeps 7. A count
    // of 20 keeps 0, where the bare subtraction would wrap around.
    size_t keep = all.size() > size_t(count) ? all.size() - size_t(count) : 0;
    if (int error = trimTo(session.w, *session.log, *session.buffer, keep))
        return error;
    return session.w.commit();
}

std::vector<SRVwslogrecord> SRVreadWebServiceLog()
{
    std::lock_guard<std::recursive_mutex> hold(logLock);
    std::vector<SRVwslogrecord> out;
    // A closed log is not opened for reading; the result is then empty, as it is for a log without
    // records.
    if (!theLog().file)
        return out;
    logsession session;
    if (!session.ok())
        return out;
    dmbuffer* buffer = session.buffer.get();
    std::vector<entry> all;
    recordsOf(session.w, *session.log, *buffer, all);
    for (const entry& e : all) {
        // The first record that cannot be read ends the list, and the older ones already collected
        // are still returned.
        if (DMreadRecord(session.w.t, *buffer, e.address, false))
            break;
        SRVwslogrecord r;
        r.sequence = e.sequence;
        r.library = textOf(*buffer->getFieldVal(colLibrary, false));
        r.service = textOf(*buffer->getFieldVal(colService, false));
        r.clientIp = textOf(*buffer->getFieldVal(colClientIp, false));
        r.fault = buffer->getFieldVal(colFault, false)->getBool() == fvbYes;
        r.request = bytesOf(buffer->getFieldVal(colRequest, false));
        r.response = bytesOf(buffer->getFieldVal(colResponse, false));
        out.push_back(std::move(r));
    }
    return out;
}
