// Error reporting: see errors.h.
#include "core/errors.h"
#include "core/runtimereports.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/charmap.h"
#include "core/eventlog.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/sysinfo.h"
#include "core/textcatalog.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "core/unicode.h"

// Turns error numbers into texts, reports them, and keeps the lists of error handlers. ERRreport
// is the main path: it shows the message through the window layer or on the standard error stream,
// then either returns an error code or, for a fatal error, cleans up and ends the process.
// RTreportRuntimeError is a quieter path that writes to the event log, the debugger's trace or a
// file. ERRhandlerList pairs a linked list, newest entry first, with a set of keys and a count,
// and all three must change together.
str255 ERRcomposedText;

namespace {

constexpr const char* moduleTag = "ERRORS";

std::atomic<int> composedNumber{0};
// Set by the first fatal report and not cleared afterwards.
std::atomic<bool> fatalLatch{false};
// Held while one report is being shown; a report raised meanwhile is not shown but still takes its
// other effects.
std::atomic<bool> reportInProgress{false};
std::atomic<int> reportCount{0};

constexpr int textErrorHead = 1498;            // "Error" and the number, heading a logged message
constexpr int errShownPlain = 1496;            // a fatal error whose message is shown as it is
constexpr uint32_t eventErrorShown = 0xC0000064u;  // the event of a message box nobody sees
bool runtimeReportInProgress = false;  // under the global lock
std::atomic<int> runtimeReports{0};

std::mutex fatalMutex;
std::function<void(int)> fatalHandler;

// Run-time errors already written to the event log: message, detail, method, line in UTF-8 (to
// find one again), and the same texts as the program holds them, in the order they were logged.
std::set<std::array<std::string, 4>>& loggedErrors()
{
    // Never deleted, so a report made while static objects are being destroyed can still use it.
    static auto* s = new std::set<std::array<std::string, 4>>;
    return *s;
}
std::vector<std::array<std::string, 4>>& loggedErrorRows()
{
    static auto* s = new std::vector<std::array<std::string, 4>>;
    return *s;
}

std::string bytesOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// The UTF-8 form of a string, for places outside the program (stderr, files).
std::string utf8Of(const strxxx& s)
{
    str255 os(s);
    os.convertCharset(STRtagOs);
    return TXTosToUtf8(bytesOf(os));
}

// Replaces the first "$" of a numbered text with a value that may itself hold "$".
void insertValue(strxxx& text, const strxxx& value)
{
    // The markers stand as NUL while the value goes in, so a "$" inside the value is not mistaken
    // for one. Once the text is restored, though, a later call sees that "$" as a marker.
    text.markersToNul();
    text.insertstrNul(value);
    // Markers not filled are "$" again.
    for (int i = 0; i < text.length(); ++i)
        if (text.chars()[i] == 0)
            text.chars()[i] = '$';
}

void decimal(int64_t n, strxxx& out)
{
    std::string digits = std::to_string(n);
    out.set(digits.c_str(), STRtagNeutral);
}

// A source file name without its folder, read as UTF-8 into the internal set.
void sourceName(const char* file, strxxx& out)
{
    std::string name = file ? file : "";
    // Both separators count, so "src/core/errors.cpp" gives "errors.cpp"; a null file gives an
    // empty name.
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    unsigned char codes[256];
    // The limit is the capacity of out, not the size of codes, so out must not hold more than 256
    // characters.
    int32_t n = CHRunicode::utf8ToChar(reinterpret_cast<const unsigned char*>(name.data()), int32_t(name.size()), codes,
                                       out.capacity());
    out.set(codes, n, STRtagInternal);
}

void cleanUp()
{
    // The main queue is cleared here only when no emergency clean-up service is installed.
    const SVClibrary& lib = SVClibraryServices();
    if (lib.emergencyCleanUp) {
        lib.emergencyCleanUp();
    } else if (qeventqueue* q = EVTmainQueue()) {
        q->clear();
    }
}

// The start-up switches "/X" (embedded in a host window) and "/SVR" (server mode).
bool startupSwitch(int code)
{
    SYSinfoValue v;
    return SYSgetInfo(code, v) && v.integer != 0;
}

// An error record of the event log: "Error" and the number, then the message's lines.
void logMessage(const strxxx& text, int number)
{
    str255 head;
    RESloadString(textErrorHead, head);
    str15 n;
    decimal(number, n);
    insertValue(head, n);
    // The heading is the first of the record's four texts, which leaves three for the message:
    // "a//b//c//d" becomes "a", "b" and "c; d". A single "/" stays in its line.
    std::vector<str255> lines(1);
    const unsigned char* c = text.chars();
    for (int i = 0; i < text.length(); ++i) {
        if (c[i] == '/' && i + 1 < text.length() && c[i + 1] == '/') {
            // The fourth text takes the rest, its lines joined by "; ".
            if (lines.size() < 3) {
                lines.emplace_back();
            } else {
                lines.back().concat("; ", 2, STRtagInternal);
            }
            ++i;
            continue;
        }
        lines.back().concat(c + i, 1, text.tag());
    }
    EVLOGreport(1, 1, eventErrorShown, &head, &lines[0], lines.size() > 1 ? &lines[1] : nullptr,
                lines.size() > 2 ? &lines[2] : nullptr);
}

// The report being shown: the number and kind a box nobody can answer writes with its message.
struct Shown {
    bool active = false;
    int number = 0;
    bool fatal = false;
};
// Active only while the window layer's showMessage runs, so that ERRwriteUnanswered, which
// receives just a text, can find the number and kind.
Shown shownReport;

// A message nobody can answer: it goes to the standard error stream, with its number, since
// without the text module the text itself may be empty; in server mode also to the event log.
void writeUnanswered(const strxxx& text, int number, bool fatal)
{
    // Looking for "/" byte by byte works because no byte of a multibyte UTF-8 character equals it.
    std::string raw = utf8Of(text), line;
    for (size_t i = 0; i < raw.size(); ++i) {
        bool lineBreak = raw[i] == '/' && i + 1 < raw.size() && raw[i + 1] == '/';
        line += lineBreak ? '\n' : raw[i];
        i += lineBreak ? 1 : 0;
    }
    std::fprintf(stderr, "zarvo: %s %d: %s\n", fatal ? "fatal error" : "error", number, line.c_str());
    std::fflush(stderr);
    if (startupSwitch(203) && EVLOGisOpen())
        logMessage(text, number);
}

void showMessage(const strxxx& text, int number, bool fatal)
{
    const SVCwindows& w = SVCwindowServices();
    if (!w.showMessage) {
        writeUnanswered(text, number, fatal);
        return;
    }
    // Cleared however the showing ends (a test's fatal handler leaves by an exception).
    struct Showing {
        Showing(int n, bool f) { shownReport = {true, n, f}; }
        ~Showing() { shownReport = {}; }
    } showing(number, fatal);
    w.showMessage(text);
}

void show(const char* file, int line, bool fatal, int number, const strxxx* objectText)
{
    str255 message;
    ERRgetText(number, objectText, message);
    const SVCevents& ev = SVCeventServices();
    // The event goes out before the message and carries the bare text, without the fatal wrapping
    // added below.
    if (ev.sendErrorEvent)
        ev.sendErrorEvent(number, message);
    // Other fatal errors have their message set into text 234, followed by the source place when a
    // file is given, as in "//name.cpp:120".
    if (!fatal || number == errShownPlain) {
        showMessage(message, number, fatal);
        return;
    }
    str255 shown;
    RESloadString(234, shown);
    insertValue(shown, message);
    if (file && *file) {
        str255 name;
        sourceName(file, name);
        str15 lineText;
        decimal(line, lineText);
        shown.concat("//", 2, STRtagNeutral);
        shown.concat(name);
        shown.concat(":", 1, STRtagNeutral);
        shown.concat(lineText);
    }
    showMessage(shown, number, true);
}

[[noreturn]] void endProcess(int number)
{
    std::function<void(int)> handler;
    {
        // The handler is copied under the lock and called outside it, so it may itself call
        // ERRsetFatalHandler.
        std::lock_guard<std::mutex> g(fatalMutex);
        handler = fatalHandler;
    }
    if (handler)
        handler(number);  // a test's handler throws
    // _Exit runs no destructors or exit handlers, so the C streams are flushed here first. A
    // handler that returns does not prevent the exit.
    std::fflush(nullptr);
    std::_Exit(-1);
}

}  // namespace

void ERRsetComposed(const strxxx& text, int number)
{
    ERRcomposedText = text;
    // Only the low 16 bits are kept: 65537 would read back as 1.
    composedNumber = uint16_t(number);
}

int ERRcomposedNumber() { return composedNumber; }

bool ERRfatalReported() { return fatalLatch; }

int ERRreportCount() { return reportCount; }

void ERRsetFatalHandler(std::function<void(int)> handler)
{
    std::lock_guard<std::mutex> g(fatalMutex);
    fatalHandler = std::move(handler);
}

namespace {
// The kinds of the shell's standard message box.
constexpr int okBox = 0;
constexpr int noYesBox = 2;
}  // namespace

void MSGokTextIcon(int number, int icon)
{
    const auto& box = SVCserviceTable().commands.messageBox;
    if (!box)
        return;
    str255 text;
    ERRgetText(number, nullptr, text);
    box(text, okBox, icon);
}

bool MSGnoYesIcon(const strxxx& text, int icon)
{
    const auto& box = SVCserviceTable().commands.messageBox;
    // Without a message box service the answer is false, as if the box itself had returned false.
    return box && box(text, noYesBox, icon);
}

void ERRgetText(int number, const strxxx* objectText, strxxx& out)
{
    // ERRreport hands out codes raised by 100000, and both forms give the same text: 101109
    // becomes 1109. Exactly 100000 is not reduced and gets the general text at the end.
    if (number > 100000)
        number -= 100000;
    // An object text wins over the number, even over 0 and ERRcomposed.
    if (objectText && !objectText->isEmpty()) {
        out = *objectText;
    } else if (number == 0) {
        out.set("", STRtagNeutral);
    } else if (number == ERRcomposed) {
        out = ERRcomposedText;
    } else if (number >= 100 && number <= 65535) {
        RESloadString(number, out);
    } else {
        // Reached by 1 to 99, such as ERRuserBreak, by negative numbers and by those still above
        // 65535; the text then names the number itself.
        RESloadString(1499, out);
        str15 n;
        decimal(number, n);
        insertValue(out, n);
    }
}

int ERRreport(const char* file, int line, bool fatal, int number, const strxxx* objectText, bool clean)
{
    // Written only while false, so a later non-fatal report cannot take the latch back. It is set
    // before anything is shown, so code running during the showing already sees it.
    if (!fatalLatch)
        fatalLatch = fatal;
    const SVCwindows& windows = SVCwindowServices();
    if (fatal && windows.quietProgress)
        windows.quietProgress();
    if (clean)
        cleanUp();
    EVTsetRedirectTarget(nullptr);
    const SVCdebugger& dbg = SVCdebuggerServices();
    if (dbg.endTracking)
        dbg.endTracking();

    bool embedded = startupSwitch(200);
    bool expected = false;
    // The exchange lets one report at a time through. A nested one, or one from another thread,
    // skips the showing but is still counted or, if fatal, still ends the process. In embedded
    // mode nothing is shown at all.
    if (!embedded && reportInProgress.compare_exchange_strong(expected, true)) {
        // Cleared however the showing ends (a test's fatal handler leaves by an exception).
        struct Done {
            ~Done() { reportInProgress = false; }
        } done;
        // Only a non-fatal error can be taken over by an active debugger, and then neither the
        // error event nor the message goes out.
        bool taken =
            !fatal && dbg.breakOnError && dbg.isActive && dbg.isActive() && dbg.breakOnError(number, objectText);
        if (!taken)
            show(file, line, fatal, number, objectText);
    }

    if (fatal) {
        // A fatal report cleans up after the showing whatever the clean argument says, so with
        // clean set it happens twice.
        cleanUp();
        endProcess(number);
    }
    // Fatal reports do not get this far, so the count covers the others, shown or not.
    ++reportCount;
    // 1109 is passed on as 101109; a number already at 100000 or more goes through unchanged.
    return RTsetErrCode(number < 100000 ? number + 100000 : number, objectText);
}

bool ERRreportShowing() { return shownReport.active; }

bool ERRwriteUnanswered(const strxxx& text)
{
    // Without a report on show there is no number to write with the text, so the caller keeps it.
    if (!shownReport.active)
        return false;
    writeUnanswered(text, shownReport.number, shownReport.fatal);
    return true;
}

int ERRreportNoLocation(bool fatal, int number, const strxxx* objectText)
{
    return ERRreport("", 0, fatal, number, objectText, false);
}

void ERRoutOfMemory(const char* source, int line)
{
    ERRreport(source, line, true, ERRnoMemory);
    std::abort();  // a fatal report does not return
}

void ERRappendToErrorFile(const strxxx& text, const strxxx& detail)
{
    const std::string& folder = CHRSETprogramFolder();
    if (folder.empty())
        return;
    std::string path = folder + (folder.back() == '/' ? "" : "/") + "INTERROR.TXT";
    // Logging is switched on by the file being there: it is appended to but never created.
    if (::access(path.c_str(), F_OK) != 0)
        return;
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f << utf8Of(text) << ": " << utf8Of(detail) << "\r\n";
}

void RTreportRuntimeError(const char* file, int line, int number, const strxxx* objectText)
{
    str255 message, detail;
    RESloadString(ERRruntime, message);
    str15 lineText;
    decimal(line, lineText);
    str255 name;
    std::string f = file ? file : "";
    name.set(f.c_str(), STRtagOs);
    // Each call fills the first open "$", so the order must follow the text "at line $ of $". The
    // digits hold no "$" of their own that the second call could take for the name's place.
    insertValue(message, lineText);
    insertValue(message, name);
    if (objectText && !objectText->isEmpty())
        detail = *objectText;
    else
        decimal(number, detail);

    // Counted ahead of the lock and the flag, so errors dropped below are included.
    ++runtimeReports;
    qlockGuard guard;
    // Drops an error raised while another is being written, for instance by a service called
    // below, which would otherwise recurse.
    if (runtimeReportInProgress)
        return;
    runtimeReportInProgress = true;
    if (startupSwitch(203) && EVLOGisOpen()) {
        str255 method, methodLine;
        const SVCexec& x = SVCexecServices();
        if (x.innermostMethod)
            x.innermostMethod(method, methodLine);
        std::array<std::string, 4> row{utf8Of(message), utf8Of(detail), utf8Of(method), utf8Of(methodLine)};
        // An error repeated with the same place, detail, method and method line is logged once.
        // The rows grow only together with the set.
        if (loggedErrors().insert(row).second) {
            loggedErrorRows().push_back({bytesOf(message), bytesOf(detail), bytesOf(method), bytesOf(methodLine)});
            EVLOGreport(1, 1, 3221225575u, &message, &detail, &method, &methodLine);
        }
    } else {
        const SVCdebugger& dbg = SVCdebuggerServices();
        if (dbg.addTraceLine)
            dbg.addTraceLine(message, detail, false, true);
        else
            ERRappendToErrorFile(message, detail);
    }
    runtimeReportInProgress = false;
}

int RTruntimeReportCount() { return runtimeReports.load(); }

std::vector<std::array<std::string, 4>> ERRloggedErrors()
{
    // The caller gets a copy made under the lock and can read it without holding the lock.
    qlockGuard guard;
    return loggedErrorRows();
}

// ---- error-handler lists

struct ERRhandlerSnapshot {
    // Compared in restore, so that a snapshot goes back only into the list it was taken from.
    const ERRhandlerList* list;
    int16_t count;
    std::vector<ERRhandler> entries;  // head first
};

namespace {

// Gives out a handler's owner and numbers; none found (null) gives them cleared.
void giveOut(const ERRhandler* e, ERRowner& owner, uint16_t& number1, uint16_t& number2)
{
    owner = e ? e->owner : ERRowner{};
    number1 = e ? e->number1 : 0;
    number2 = e ? e->number2 : 0;
}

}  // namespace

ERRhandlerList::Key ERRhandlerList::keyOf(const ERRhandler& e)
{
    // The range is part of the key, so one handler may be listed for several ranges; the shared
    // flag, text and value are not.
    return {e.owner.object, e.owner.serial, e.number1, e.number2, e.lowest, e.highest};
}

ERRhandlerList::~ERRhandlerList()
{
    while (head_) {
        ERRhandler* e = head_;
        head_ = e->next;
        delete e;
    }
}

bool ERRhandlerList::add(const ERRowner& owner, uint16_t number1, uint16_t number2, bool anyOwner, int32_t lowest,
                      int32_t highest, const strxxx* text, int32_t value)
{
    // A highest of 0 means a single number: 5 and 0 become 5 to 5. Both 0 stay 0 and match every
    // number.
    if (highest == 0)
        highest = lowest;
    // A duplicate counts as success, but the entry already there keeps its own shared flag, text
    // and value.
    if (keys_.count({owner.object, owner.serial, number1, number2, lowest, highest}))
        return true;
    if (count_ >= maxEntries)
        return false;
    auto* e = new (std::nothrow) ERRhandler;
    if (!e)
        return false;
    e->owner = owner;
    e->number1 = number1;
    e->number2 = number2;
    e->anyOwner = anyOwner ? 1 : 0;
    e->lowest = lowest;
    e->highest = highest;
    // Only an entry added with a text is extended and keeps the value; take passes over the
    // others.
    if (text) {
        e->extended = true;
        e->text = *text;
        e->value = value;
    }
    // New entries go to the head, so searches meet the latest handler first.
    e->next = head_;
    head_ = e;
    ++count_;
    keys_.insert(keyOf(*e));
    return true;
}

bool ERRhandlerList::next(ERRowner& owner, uint16_t& number1, uint16_t& number2, int& cursor) const
{
    const ERRhandler* e = head_;
    // The cursor is the count of entries already given out, so start at 0. Since it is a position
    // and not a pointer, adding or removing entries between calls shifts what comes next.
    for (int i = 0; e && i < cursor; ++i)
        e = e->next;
    if (!e || cursor < 0) {
        // Reset at the end, so the next call starts over from the head.
        cursor = 0;
        return false;
    }
    giveOut(e, owner, number1, number2);
    ++cursor;
    return true;
}

bool ERRhandlerList::matches(const ERRhandler& e, int32_t number)
{
    // Both ends belong to the range: 10 to 20 takes 10 and 20.
    return (e.lowest == 0 && e.highest == 0) || (e.lowest <= number && number <= e.highest);
}

bool ERRhandlerList::findFirst(int32_t number, const ERRowner& owner, bool ownerRefusesShared, ERRowner& foundOwner,
                            uint16_t& number1, uint16_t& number2) const
{
    for (const ERRhandler* e = head_; e; e = e->next)
        if (matches(*e, number) && (e->owner == owner || (e->anyOwner && !ownerRefusesShared))) {
            giveOut(e, foundOwner, number1, number2);
            return true;
        }
    giveOut(nullptr, foundOwner, number1, number2);
    return false;
}

int ERRhandlerList::findNext(int32_t number, const ERRowner& owner, uint16_t number1, uint16_t number2,
                          ERRowner& foundOwner, uint16_t& foundNumber1, uint16_t& foundNumber2) const
{
    auto belongs = [&](const ERRhandler* e) { return e->owner == owner || e->anyOwner; };
    const ERRhandler* e = head_;
    int position = 1;
    // First finds the handler that was tried before, then goes on after it. Positions start at 1
    // and count every entry passed: from position 2, with 3 not matching and 4 matching, the
    // result is 4. It is 0 when the earlier handler is gone or no later one fits.
    for (; e; e = e->next, ++position)
        if (belongs(e) && e->number1 == number1 && e->number2 == number2 && matches(*e, number))
            break;
    if (e)
        for (e = e->next, ++position; e; e = e->next, ++position)
            if (matches(*e, number) && belongs(e)) {
                giveOut(e, foundOwner, foundNumber1, foundNumber2);
                return position;
            }
    giveOut(nullptr, foundOwner, foundNumber1, foundNumber2);
    return 0;
}

bool ERRhandlerList::contains(const ERRowner& owner, uint16_t number1, uint16_t number2) const
{
    for (const ERRhandler* e = head_; e; e = e->next)
        if (e->owner == owner && e->number1 == number1 && e->number2 == number2)
            return true;
    return false;
}

bool ERRhandlerList::findEqual(const ERRowner& owner, uint16_t number1, uint16_t number2)
{
    for (const ERRhandler* e = head_; e; e = e->next)
        if (e->owner == owner && e->number1 == number1 && e->number2 == number2) {
            // Points into the list itself; unlink, restore and clear reset it so that it never
            // outlives its entry.
            current = e;
            return true;
        }
    return false;
}

bool ERRhandlerList::remove(const ERRowner& owner, uint16_t number1, uint16_t number2)
{
    bool removed = false;
    // Removes the entries of all ranges. After unlink, *link already names the following entry, so
    // the link moves on only when nothing was removed.
    for (ERRhandler** link = &head_; *link;) {
        ERRhandler* e = *link;
        if (e->owner == owner && e->number1 == number1 && e->number2 == number2) {
            unlink(link);
            removed = true;
        } else
            link = &e->next;
    }
    return removed;
}

bool ERRhandlerList::take(const ERRowner& owner, uint16_t number1, uint16_t number2, int32_t& value, strxxx& text)
{
    for (ERRhandler** link = &head_; *link; link = &(*link)->next) {
        ERRhandler* e = *link;
        if (e->extended && e->owner == owner && e->number1 == number1 && e->number2 == number2) {
            // Copied out before unlink deletes the entry. Just the first extended match is taken.
            value = e->value;
            text = e->text;
            unlink(link);
            return true;
        }
    }
    return false;
}

void ERRhandlerList::removeAll(uintptr_t object)
{
    for (ERRhandler** link = &head_; *link;) {
        // Object 0 stands for every owner and empties the list.
        if (object == 0 || (*link)->owner.object == object)
            unlink(link);
        else
            link = &(*link)->next;
    }
}

void ERRhandlerList::unlink(ERRhandler** link)
{
    ERRhandler* e = *link;
    *link = e->next;
    // The key is read from the entry, so it must be erased before the delete; left behind, it
    // would make add take the handler for present.
    keys_.erase(keyOf(*e));
    if (current == e)
        current = nullptr;
    delete e;
    --count_;
}

ERRhandlerSnapshot* ERRhandlerList::snapshot() const
{
    auto* s = new ERRhandlerSnapshot{this, count_, {}};
    s->entries.reserve(size_t(count_));
    for (const ERRhandler* e = head_; e; e = e->next) {
        s->entries.push_back(*e);
        // The copies must not point into the live list, whose entries may be deleted before the
        // restore. The caller releases the snapshot with freeSnapshot.
        s->entries.back().next = nullptr;
    }
    return s;
}

bool ERRhandlerList::restore(const ERRhandlerSnapshot* copy)
{
    if (!copy || copy->list != this)
        return false;
    // A null or foreign snapshot leaves the list untouched, but from here on the old entries are
    // gone: if memory runs out below, the list holds just the entries copied so far.
    clear();
    // Appending at the tail keeps the saved order; add would put each entry at the head and
    // reverse it.
    ERRhandler** tail = &head_;
    for (const ERRhandler& src : copy->entries) {
        auto* e = new (std::nothrow) ERRhandler(src);
        if (!e)
            return false;
        e->next = nullptr;
        *tail = e;
        tail = &e->next;
        ++count_;
        keys_.insert(keyOf(*e));
    }
    current = nullptr;
    return true;
}

void ERRhandlerList::freeSnapshot(ERRhandlerSnapshot* copy) { delete copy; }

void ERRhandlerList::clear()
{
    while (head_) {
        ERRhandler* e = head_;
        head_ = e->next;
        delete e;
        --count_;
    }
    keys_.clear();
    current = nullptr;
    if (count_ != 0) {
        // Put right before the report, because a fatal handler may leave by an exception and the
        // emptied list must then still be consistent.
        count_ = 0;
        str255 why("Unregistered wrong number of handlers", STRtagNeutral);
        ERRreport(moduleTag, __LINE__, true, ERRhandlerCount, &why);
    }
}
