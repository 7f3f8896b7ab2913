// The SQL services of components and the statement-building commands (see componentsql.h).
#include "sql/componentsql.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "calc/evaluator.h"
#include "calc/valueref.h"
#include "core/charmap.h"
#include "core/thread.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "library/filefmt.h"
#include "library/objects.h"
#include "sql/callback.h"
#include "sql/damproto.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "calc/vartable.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/sqlobjects.h"
#include "sql/sqltokens.h"
#include "sql/tableinstance.h"
#include "values/dates.h"
#include "values/fldval.h"

// ---- entries ----------------------------------------------------------------------------------

SQLbindEntry::SQLbindEntry() = default;
// The value may be borrowed from a caller's parameter list (see SQLSVCreadBinds), so it is deleted
// only when ownsValue is set.
SQLbindEntry::~SQLbindEntry()
{
    if (ownsValue)
        delete value;
}
// Built on the assignment, which deletes the old value when ownsValue is set. A new entry must
// therefore start with ownsValue false.
SQLbindEntry::SQLbindEntry(SQLbindEntry&& o) noexcept { *this = std::move(o); }
SQLbindEntry& SQLbindEntry::operator=(SQLbindEntry&& o) noexcept
{
    if (this == &o)
        return *this;
    if (ownsValue)
        delete value;
    type = o.type;
    subtype = o.subtype;
    length = o.length;
    position = o.position;
    reference = std::move(o.reference);
    parameter = o.parameter;
    value = o.value;
    ownsValue = o.ownsValue;
    kind = o.kind;
    // The source gives up the value, so that its destructor, which still runs, doesn't delete what
    // this entry now holds.
    o.value = nullptr;
    o.ownsValue = false;
    return *this;
}

namespace {

// The renderer's view of a collector.
class collectorBuilder final : public CALCsqlBuilder {
public:
    // Holds only a reference to the collector, so it must not outlive it. addLine makes one for
    // each line and drops it when the line is rendered.
    explicit collectorBuilder(SQLtextCollector& c) : c_(c) {}
    // Looks at the whole statement collected so far, not just at the line being rendered.
    bool isEmpty() override { return c_.text().empty(); }
    char separator() override { return 0; }
    void appendChar(char c) override { c_.appendBytes(reinterpret_cast<const uint8_t*>(&c), 1); }
    // A calculation's result is statement text as it is; values come in through bind variables.
    void appendText(const uint8_t* text, int32_t length) override { c_.appendBytes(text, length); }
    void appendPlaceholder(const strxxx& placeholder) override
    {
        c_.appendBytes(placeholder.chars(), placeholder.length());
    }
    void appendLiteral(const uint8_t* text, int32_t length) override { c_.appendBytes(text, length); }
    // Every bind variable is written as "?" at first. SQLSVCbuildText and SQLSVCstatementWithNames
    // later replace it by way of the entry's position.
    void nextPlaceholder(strxxx& out) override { out.set("?", STRtagInternal); }
    // The entry takes the current end of the text as its position, so it points at its "?" only
    // when the placeholder is the next thing appended.
    int addBindVariable(const FVALREF& ref) override { return c_.addReference(ref); }
    void registerBindVariable(int, const strxxx&) override {}
    bool reportsErrors() override { return false; }
    void reportError(int e) override
    {
        // The first error is kept and later ones are dropped; addLine returns it when the
        // rendering itself reports none.
        if (!error)
            error = e;
    }
    int error = 0;

private:
    SQLtextCollector& c_;
};

// The type an entry gets: date-times bind as date (subtypes 0 to 2), time (6) or date-time. A
// reference without a declared type of its own (a column of a row or list variable) takes its
// value's.
void entryType(SQLbindEntry& e, const FVALREF& ref)
{
    DMtypedesc d;
    if (!DMcreate()->getRefType(ref, d, nullptr, false) || d.type == 0) {
        fldvalbuf v;
        DMgetFieldVal(ref, 0, 0, v);
        // With neither a declared type nor a value, the entry's type fields stay as they were.
        if (v.type() == fftEmpty)
            return;
        d.type = ffttype(v.type());
        d.subtype = int16_t(v.subtype());
        d.length = 0;
    }
    e.type = d.type;
    e.subtype = d.subtype;
    e.length = d.length;
    // Subtype 2 becomes 1, 6 stays 6, and 3, 5 or anything above 6 becomes 4.
    if (e.type == fftDate)
        e.subtype = e.subtype <= 2 ? 1 : e.subtype == 6 ? 6 : 4;
}

}  // namespace

SQLtextCollector::SQLtextCollector() = default;
SQLtextCollector::~SQLtextCollector() = default;

void SQLtextCollector::reset(bool o1, bool o2)
{
    text_.clear();
    entries_.clear();
    option1 = o1;
    option2 = o2;
}

void SQLtextCollector::appendBytes(const uint8_t* bytes, int32_t length)
{
    // A null pointer or a length of 0 or less adds nothing.
    if (bytes && length > 0)
        text_.append(reinterpret_cast<const char*>(bytes), size_t(length));
}

// Returns the entry's number counted from 1, so the first bind variable gives 1. The reference is
// copied, as the entry outlives the caller's own.
int SQLtextCollector::addReference(const FVALREF& ref)
{
    SQLbindEntry e;
    e.reference = std::make_unique<FVALREF>();
    e.reference->copy(ref);
    e.kind = SQLSVCbindVariable;
    entryType(e, ref);
    // Counted in bytes from 0: after "where a = " the position is 10, which is where the "?" then
    // lands.
    e.position = int32_t(text_.size());
    entries_.push_back(std::move(e));
    return int(entries_.size());
}

int SQLtextCollector::addLine(const RECREF& ctx, const uint8_t* tokens, int32_t length)
{
    // The break goes between lines, so the first line gets none. Option 1 gives a carriage return,
    // option 2 a line feed, both give the pair, and neither gives a space, which keeps the words
    // of two lines apart.
    if (!text_.empty()) {
        if (option1)
            text_ += '\r';
        if (option2)
            text_ += '\n';
        if (!option1 && !option2)
            text_ += ' ';
    }
    collectorBuilder builder(*this);
    int error = CALCassembleSqlText(DMcurrentTrans(), ctx, 32, tokens, length, builder, false);
    // The renderer's own error comes before one reported through the builder. Text and entries
    // added before the error stay in the collector.
    return error ? error : builder.error;
}

namespace {
// Each thread builds its own statement, and the collector lasts until the thread ends, so lines
// from separate commands add up in it.
thread_local std::unique_ptr<SQLtextCollector> threadCollector;
}

SQLtextCollector& SQLSVCthreadCollector()
{
    if (!threadCollector)
        threadCollector = std::make_unique<SQLtextCollector>();
    return *threadCollector;
}

// Doesn't create one, so SQLSVCbuildText can tell a thread that has never used the statement
// commands from one whose statement is empty.
SQLtextCollector* SQLSVCthreadCollectorIfAny() { return threadCollector.get(); }

std::string SQLSVCstatementWithNames(const SQLtextCollector& collector)
{
    std::string out = collector.text();
    const auto& entries = collector.entries();
    // Goes from the last entry to the first, because a name is longer than the one character it
    // replaces and moves the text after it. In "a=? and b=?" the positions are 2 and 10: replacing
    // the one at 10 first leaves the one at 2 right.
    for (size_t i = entries.size(); i-- > 0;) {
        const SQLbindEntry& e = entries[i];
        // An entry without a reference has no name to show and keeps its "?".
        if (size_t(e.position) >= out.size() || !e.reference)
            continue;
        str255 name;
        DMcreate()->refName(*e.reference, true, false, name);
        name.convertCharset(STRtagInternal);
        std::string bind = "@[" + std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())) + "]";
        out.replace(size_t(e.position), 1, bind);
    }
    return out;
}

// ---- the services ------------------------------------------------------------------------------

namespace {

// The references are copied, so the array stays usable after the collector is reset or destroyed.
// Values are not taken over: SQLSVCreadBinds reads them later.
void copyEntries(const std::vector<SQLbindEntry>& from, SQLbindArray& to)
{
    SQLSVCfreeBinds(to, true);
    for (const auto& e : from) {
        SQLbindEntry c;
        c.type = e.type;
        c.subtype = e.subtype;
        c.length = e.length;
        c.position = e.position;
        if (e.reference) {
            c.reference = std::make_unique<FVALREF>();
            c.reference->copy(*e.reference);
        }
        c.parameter = e.parameter;
        c.kind = e.kind;
        to.entries.push_back(std::move(c));
    }
    to.owned = true;
}

}  // namespace

int SQLSVCbuildText(const RECREF& ctx, const uint8_t* tokens, int32_t length, const char* placeholder,
                    std::string& text, SQLbindArray& binds)
{
    std::unique_ptr<SQLtextCollector> fresh;
    SQLtextCollector* c = nullptr;
    // Given tokens are rendered in a collector of their own, so the statement the thread is
    // building is not touched. Without tokens, the thread's statement is used and stays in place
    // for further calls.
    if (tokens && length > 0) {
        fresh = std::make_unique<SQLtextCollector>();
        // On an error the caller's text and binds are still as they were, as both are set only
        // after this point.
        if (int error = fresh->addLine(ctx, tokens, length))
            return error;
        c = fresh.get();
    } else {
        c = SQLSVCthreadCollectorIfAny();
        if (!c)
            return SQLSVCerrNoStatement;
    }
    text = c->text();
    copyEntries(c->entries(), binds);
    std::string mark = placeholder ? placeholder : "";
    // The text already has "?" at each position, so there is nothing to replace.
    if (mark.empty() || mark == "?")
        return 0;
    // Each "?" becomes the placeholder's first character with the rest inserted after it; later
    // entries move by what was inserted before them.
    const std::string rest = mark.substr(1);
    // With the mark "@P", "a=? and b=?" becomes "a=@P and b=@P". The first entry stays at 2 and
    // inserts one character, so the second moves from 10 to 11.
    int32_t shift = 0;
    for (auto& e : binds.entries) {
        e.position += shift;
        // The text changes only where a "?" really stands; an entry that points elsewhere has its
        // position moved but leaves the text and the shift alone.
        if (size_t(e.position) < text.size() && text[size_t(e.position)] == '?') {
            text[size_t(e.position)] = mark[0];
            text.insert(size_t(e.position) + 1, rest);
            shift += int32_t(rest.size());
        }
    }
    return 0;
}

void SQLSVCtypeText(int32_t type, int32_t subtype, int32_t length, strxxx& out)
{
    FILEFMTtype t;
    t.type = fftdesc{type, int16_t(subtype), length};
    FILEFMTtypeText(t, nullptr, out, true, true, false, nullptr);
}

bool SQLSVCconvertChars(int fromKind, int toKind, unsigned char* buffer, int32_t length)
{
    // A null buffer is accepted only together with length 0.
    if (length < 0 || (!buffer && length > 0))
        return false;
    CHRSETscratch scratch;
    unsigned char* converted = nullptr;
    int32_t n = 0;
    return CHRSETconvert(fromKind, buffer, length, toKind, converted, n, scratch, true);
}

void SQLSVCdateText(const datestamptype& stamp, fldval& out, const strxxx& format)
{
    out.freeData();
    // Both ways leave characters in out: without a format the value converts its own date-time,
    // otherwise DATEformat makes the text.
    if (format.isEmpty()) {
        out.setDate(stamp, 4);
        out.convToChar(0, false);
        return;
    }
    str255 text;
    DATEformat(stamp, format, text);
    out.setChar(text, 0);
}

// With free set, clearing destroys the entries and what they own. Without it, both the value and
// the reference are detached first, because clearing would otherwise run the destructors and
// delete them; the caller must then have the pointers elsewhere.
void SQLSVCfreeBinds(SQLbindArray& binds, bool free)
{
    if (free)
        binds.entries.clear();
    else
        for (auto& e : binds.entries) {
            // Not freed: the values stay with whoever else holds them.
            e.ownsValue = false;
            e.value = nullptr;
            e.reference.release();
        }
    binds.entries.clear();
    binds.owned = false;
}

namespace {

// A bind variable of a table instance's statement, read in the instance's context ("$cinst.NAME"
// or a row variable's column): the instance gives it from its row, as it does for a module.
bool tableRowValue(const FVALREF& ref, fldval& out)
{
    tabinst* t = TABINSTof(ref.context.getInstance());
    // False tells SQLSVCreadBinds to read the reference through the data manager, as it does when
    // the instance can't give the value.
    if (!t)
        return false;
    str255 name;
    DMcreate()->refName(ref, true, false, name);
    name.convertCharset(STRtagInternal);
    return t->bindValue(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), out);
}

}  // namespace

// Can be called again before each execution: it replaces what the last call put in and so picks up
// the current values. A missing reference stops it, and the entries before that one keep their new
// values.
int SQLSVCreadBinds(SQLbindArray& binds, fldval* const* parameters, int count)
{
    for (auto& e : binds.entries) {
        switch (e.kind) {
        case SQLSVCbindVariable:
        case SQLSVCbindCopy: {
            if (!e.reference)
                return SQLSVCerrNoReference;
            if (e.ownsValue)
                delete e.value;
            e.value = new fldval();
            e.ownsValue = true;
            if (!tableRowValue(*e.reference, *e.value))
                DMgetFieldVal(*e.reference, 0, 0, *e.value);
            // Only the copy kind is turned into its declared type, and only when it has one; a
            // plain bind variable keeps the type it was read with.
            if (e.kind == SQLSVCbindCopy && e.type)
                e.value->conv(e.type, e.subtype);
            break;
        }
        default: {
            // An optional parameter numbered 0 was not given a place in the list, and its entry is
            // left as it is.
            if (e.kind == SQLSVCbindOptionalParameter && e.parameter == 0)
                break;
            if (e.ownsValue)
                delete e.value;
            e.value = nullptr;
            e.ownsValue = false;
            // Parameters count from 1, so parameter 2 takes parameters[1]. The value is borrowed,
            // with ownsValue false, and the caller must keep it alive as long as the entry is
            // used.
            if (parameters && e.parameter >= 1 && e.parameter <= count && parameters[e.parameter - 1]) {
                e.value = parameters[e.parameter - 1];
            } else {
                // A number outside the list, or a null in it, binds an empty character value, so
                // the entry has a value in any case.
                e.value = new fldval();
                e.value->setEmptyChar(0);
                e.ownsValue = true;
            }
            break;
        }
        }
    }
    return 0;
}

void SQLSVCnewBinds(SQLbindArray& binds, int n)
{
    SQLSVCfreeBinds(binds, true);
    // A count of 0 or less gives an empty array, which is then not marked as owned.
    binds.entries.resize(size_t(n > 0 ? n : 0));
    binds.owned = n > 0;
}

int SQLSVCwriteBinds(SQLbindArray& binds)
{
    for (auto& e : binds.entries) {
        // Only copy entries go back to their variables; parameters and plain bind variables are
        // input. An entry without a value is skipped, while one without a reference ends the run,
        // with the earlier ones already written.
        if (e.kind != SQLSVCbindCopy)
            continue;
        if (!e.reference)
            return SQLSVCerrNoReference;
        if (e.value)
            DMputFieldVal(*e.reference, *e.value);
    }
    return 0;
}

bool SQLSVCregisterSession(void* instance, const strxxx& host, const strxxx& user, const strxxx& database,
                           const strxxx& name)
{
    // The notice of the logon goes out only after the session has been registered with an object.
    // If the level gives no object or the registration is refused, the result is false and nothing
    // is announced.
    objinst* object = OBJfromLevel(instance);
    if (!object || !SQLOBJregisterSession(*object, name))
        return false;
    SQLnotifyObjectLogon(name, host, user, database);
    return true;
}

void SQLSVCunregisterSession(const strxxx& name)
{
    // A name that was not registered gives no logoff notice, so notices of logon and logoff stay
    // paired.
    if (SQLOBJunregisterSession(name))
        SQLnotifyObjectLogoff(name);
}

// ---- the host callback for components -------------------------------------------------------

namespace {

// The lock a component keeps between codes 18 and 19, and since when. The global lock can be
// left only by the thread that holds it, so the record is the keeping thread's own: its thread
// ending gives the lock back, and so does its first call after the limit.
struct keptLock {
    std::unique_ptr<qlockGuard> guard;
    // Has a meaning only while guard is set.
    std::chrono::steady_clock::time_point since;
};
thread_local keptLock kept;

// Nothing watches the time between calls: the limit takes effect only when this thread makes
// another call, with a code other than keep or give.
void expireKeptLock()
{
    if (kept.guard &&
        std::chrono::steady_clock::now() - kept.since > std::chrono::duration<double>(SQLSVClockLimit))
        kept.guard.reset();
}

int nextSessionNumber()
{
    // Shared by all threads and counted up from 1, so a closed session's number is not given out
    // again.
    static std::atomic<int> counter{0};
    return ++counter;
}

}  // namespace

void SQLSVCsessionName(int counter, str15& out)
{
    // "ZVCOMP" leaves nine digits of the fifteen for the counter.
    std::string text = "ZVCOMP" + std::to_string(counter);
    if (text.size() > 15)
        text.resize(15);
    out.set(text.data(), int(text.size()), STRtagOs);
}

int SQLSVCcallback(int32_t code, str15& session, void* record)
{
    if (code == SQLSVCcodeKeepLock) {
        // Asking again while the lock is kept changes nothing, not even the start time, so the
        // limit runs from the first request.
        if (!kept.guard) {
            kept.guard = std::make_unique<qlockGuard>();
            kept.since = std::chrono::steady_clock::now();
        }
        return 0;
    }
    if (code == SQLSVCcodeGiveLock) {
        // Giving back a lock that isn't kept does nothing.
        kept.guard.reset();
        return 0;
    }
    // Comes before the call's own guard, so a lock kept past the limit is let go first. The guard
    // then covers the rest of the call, including each restore.
    expireKeptLock();
    qlockGuard lock;
    SQLsessionGlobals& g = SQLglobals();
    // What was current and active comes back after the call (found again by name: the call may
    // have removed a session).
    SQLsession* before = g.SQLcurrentSession;
    str255 previous;
    // The name is copied because the session object may be gone by the time of restore, which uses
    // the old pointer only to tell whether there was one.
    if (before)
        previous = before->name;
    const bool wasActive = before && g.SQLactiveSession == before;
    // Has to run on every way out from here on, or the program would go on in the component's
    // session. It is a plain lambda, not a destructor, so a new return needs its own call.
    auto restore = [&] {
        SQLmakeCurrent(nullptr, false);
        SQLsession* back = before ? SQLfindSessionByName(previous) : nullptr;
        g.SQLcurrentSession = back;
        // A session that was current but not active becomes current again without being activated.
        if (back && wasActive)
            SQLmakeCurrent(back, true);
    };
    if (code == SQLSVCcodeOpen) {
        str15 name;
        SQLSVCsessionName(nextSessionNumber(), name);
        // Makes a session under the new name and leaves it as the current one, which the next
        // lines activate so that DAMcallback finds a connection for the file.
        int16_t status = SQLselectSession(false, name, false, 0);
        if (status < 0) {
            restore();
            return SQLmapStatus(nullptr, status);
        }
        SQLmakeCurrent(g.SQLcurrentSession, true);
        int result = DAMcallback(code, record);
        if (result == 0) {
            // The caller's name is set only when the file has opened, so after a failure it still
            // holds what it held before.
            session = name;
        } else {
            // A session whose file did not open is not left behind.
            SQLmakeCurrent(nullptr, false);
            SQLlogoff(0, true);
        }
        restore();
        return result;
    }
    str255 ignoredName;
    SQLconnection* ignoredConnection = nullptr;
    // Codes other than open need the name that open gave. The lookup has to leave the session it
    // finds in g.SQLcurrentSession, as the lines below take it from there.
    if (session.isEmpty() || SQLfindSession(session, ignoredName, ignoredConnection) != 0) {
        restore();
        return SQLerrNoSessionForServices;
    }
    // Fills in the name and then goes on to DAMcallback like the other codes, so the result still
    // comes from there.
    if (code == SQLSVCcodeSessionName && record) {
        auto* out = static_cast<DAMcbSessionName*>(record);
        str15 name = session;
        name.convertCharset(STRtagOs);
        // The name is cut to the field and passed by its length; no terminator is written.
        out->length = uint8_t(std::min(name.length(), int(sizeof out->name)));
        std::memcpy(out->name, name.chars(), out->length);
    }
    SQLmakeCurrent(g.SQLcurrentSession, true);
    int result = DAMcallback(code, record);
    // The session is logged off only after the file has closed without an error. After a failed
    // close it stays, with its name, and the component can call again.
    if (code == SQLSVCcodeClose && result == 0) {
        SQLmakeCurrent(nullptr, false);
        SQLlogoff(0, true);  // the component's session is the current one here
        session.set("", STRtagOs);
    }
    restore();
    return result;
}

// ---- the statement-building commands --------------------------------------------------------

int SQLSTMTcommand(seqnrec& line, RECREF& ctx, qcontext&)
{
    // Any of these commands creates the thread's collector, so from then on SQLSVCbuildText
    // without tokens finds one, even if it is still empty.
    SQLtextCollector& c = SQLSVCthreadCollector();
    switch (line.command()) {
    case SQLSVCcmdBegin: c.reset(line.hasOption(1), line.hasOption(2)); return 0;
    case SQLSVCcmdAddLine: {
        int kind = 0;
        const uint8_t* data = nullptr;
        int32_t length = 0;
        line.readParam(0, kind, data, length);
        // A line whose parameter isn't SQL tokens adds nothing, not even a line break, and is no
        // error.
        if (kind != SQLtokenKind)
            return 0;
        return c.addLine(ctx, data, length);
    }
    // Ending leaves the text and entries where they are: both SQLSVCcmdGet and SQLSVCbuildText can
    // still read the statement, until the next begin resets it.
    case SQLSVCcmdEnd: return 0;
    case SQLSVCcmdGet: {
        FVALREF target;
        line.getParamRef(ctx, target);
        // The variable gets the readable form, with "@[name]" in place of each "?", while the
        // collector keeps the placeholders. Getting the text twice therefore gives the same form.
        std::string text = SQLSVCstatementWithNames(c);
        fldvalbuf value;
        value.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
        DMputFieldVal(target, value);
        return 0;
    }
    default: return 0;
    }
}

void SQLSVCregisterCommands()
{
    // All four share one handler, which tells them apart by the line's command number. A command
    // added here needs a case there, or it does nothing and returns 0.
    for (int command : {SQLSVCcmdBegin, SQLSVCcmdAddLine, SQLSVCcmdEnd, SQLSVCcmdGet})
        CMDsetHandler(command, SQLSTMTcommand);
}
