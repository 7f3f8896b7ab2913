// The life of named sessions: see sessionlist.h.
//
// Invariants: every session of the list has a connection; a connection is deleted only when no
// session of the list refers to it any more (the list is its reference count), and its module is
// let go at the same moment. A session that is being created (in-use byte 1) is passed over by
// logoff, and so is its connection.
#include "sql/sessionlist.h"

#include <set>

#include "core/charmap.h"
#include "core/file.h"
#include "core/texts.h"
#include "library/idetable.h"
#include "library/services.h"
#include "platform/mainloop.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/modules.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

// Whether an SQL object session of the notation already has the name. The object sessions are
// not here yet: no name is taken.
bool objectSessionNamed(const strxxx&) { return false; }

// Passing null as self makes every session in the list count, which answers whether the connection
// still has any user at all. A session not yet linked is not seen here.
bool usedByAnother(const SQLsession* self, const SQLconnection* c)
{
    for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next)
        if (s != self && s->connection == c)
            return true;
    return false;
}

// Does not free the session. The list head is changed only when the session really is the head, so
// a session with no neighbours that was never linked leaves the list as it is.
void unlink(SQLsession* s)
{
    SQLsessionGlobals& g = SQLglobals();
    if (s->prev)
        s->prev->next = s->next;
    else if (g.SQLsessionList == s)
        g.SQLsessionList = s->next;
    if (s->next)
        s->next->prev = s->prev;
    // Cleared so that a session held after unlinking cannot lead a walk back into the list.
    s->prev = s->next = nullptr;
}

// The session must not be in the list already: its old neighbours would go on pointing at it.
// Because new sessions enter here, list order runs from newest to oldest.
void linkAtHead(SQLsession* s)
{
    SQLsessionGlobals& g = SQLglobals();
    s->prev = nullptr;
    s->next = g.SQLsessionList;
    if (g.SQLsessionList)
        g.SQLsessionList->prev = s;
    g.SQLsessionList = s;
}

// Makes a session current and active for one step of work.
void activate(SQLsession* s)
{
    // The current session has to be set first, since SQLmakeCurrent activates nothing while there
    // is no current one. Callers that go on to delete the session must clear the active pair
    // themselves.
    SQLglobals().SQLcurrentSession = s;
    SQLmakeCurrent(s, true);
}

// Step 2 of logoff for one session: the module frees its context, the session forgets its
// statement.
void resetSession(SQLsession* t)
{
    // Changes the current session as a side effect, which is why SQLlogoff saves the old one and
    // puts it back at its end. The session stays linked and keeps its connection.
    SQLconnection* c = t->connection;
    activate(t);
    // The module is told before the slot is cleared below, while the session is still active.
    // Without an open connection there is no module context to free, and only the local state is
    // reset.
    if (c && c->open)
        SQLsendDamMessage(c, eDAMmsgDeleteSession, intptr_t(0));
    if (t->outputFile)
        t->outputFile->close();
    t->statementText.freeData();
    SQLfreeReferences(*t);
    SQLresetIntoReferences(*t, nullptr);
    t->slot = nullptr;
    t->sessionListRequest = t->cursorListRequest = 0;
    t->listPosition = nullptr;
    t->rowCount = 0;
}

// The name of the last session in list order on the connection ("" when none).
void lastSessionName(const SQLconnection* c, strxxx& out)
{
    // With new sessions at the head, the last match is the oldest one. If A is created and then
    // cursor B on it, the list is B, A and the answer is "A".
    out.set("", STRtagOs);
    for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next)
        if (s->connection == c)
            out = s->name;
}

std::string osBytes(const strxxx& text)
{
    // Converts a copy, so the caller's text keeps its own character set.
    str255 copy(text);
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

// Whether a text is the numbered text (its words compared without regard to case).
bool isText(const strxxx& text, int number)
{
    str255 t;
    RESloadString(number, t);
    // An empty numbered text matches nothing; otherwise an absent text would equal an empty
    // argument.
    return !t.isEmpty() && text.compare(t, true) == 0;
}

// Shared by queueing, delivery and polling. The flushing flag stops a delivery from starting
// inside another one, and anyLoggedOn remembers what the previous idle turn found.
struct notifyState {
    std::vector<SQLnotification> queue;
    bool flushing = false;
    bool anyLoggedOn = false;
};
notifyState& notices()
{
    // Allocated once and never deleted, so sessions destroyed during program exit can still reach
    // the queue.
    static notifyState* n = new notifyState;
    return *n;
}

int32_t hostPump() noexcept
{
    // The module gets this function through the logon record. An exception leaving a noexcept
    // function would end the program, so whatever the pump throws is dropped here.
    try {
        APPmodalPump(false, false);
    } catch (...) {
    }
    return 0;
}

}  // namespace

// ---- names -------------------------------------------------------------------------------------------

int16_t SQLcheckSessionName(const strxxx& name)
{
    // Length is tested first, so the look at the first character below has one to read. A name of
    // 16 characters fails here; "1abc" and "_x" fail on their first character.
    if (name.length() == 0 || name.length() > SQLmaxNameLength)
        return int16_t(-SQLerrSessionNameLength);
    const unsigned char* c = name.chars();
    // From "A" up, so that no name begins with a digit or "_".
    if (c[0] < 'A' || c[0] == '_')
        return int16_t(-SQLerrSessionNameChars);
    // Starts at 0 again because "from A up" also lets through punctuation such as "[", which the
    // class test has to judge.
    for (int i = 0; i < name.length(); ++i)
        if (!CHRSETinCharClass(c[i]))
            return int16_t(-SQLerrSessionNameChars);
    return 0;
}

void SQLsetSessionName(SQLsession& s, const strxxx& name)
{
    // Names are stored in the OS character set, and SQLfindSessionByName converts its argument the
    // same way. Changing one side only would make names with converted characters impossible to
    // find.
    str255 os(name);
    os.convertCharset(STRtagOs);
    s.name = os;
}

SQLsession* SQLfindSessionByName(const strxxx& name)
{
    str255 os(name);
    os.convertCharset(STRtagOs);
    for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next)
        if (s->name.length() == os.length() && s->name.compare(os) == 0)
            return s;
    return nullptr;
}

bool SQLhasConnection(const SQLsession& s) { return s.connection != nullptr; }

bool SQLnewConnection(SQLsession& s)
{
    // The nothrow form gives null when memory runs out, which lets SQLselectSession undo the
    // half-made session and answer a status. A connection already held would be overwritten, so
    // the session should have none.
    s.connection = new (std::nothrow) SQLconnection;
    return s.connection != nullptr;
}

// ---- choosing a session ----------------------------------------------------------------------------

int16_t SQLselectSession(bool cursor, const strxxx& name, bool mustExist, uint8_t inUse)
{
    // On success the named session is current but none is active, whether it was found or created.
    // A caller that wants to send messages has to activate it.
    SQLsessionGlobals& g = SQLglobals();
    SQLsession* s0 = g.SQLcurrentSession;
    SQLmakeCurrent(s0, false);

    SQLsession* shared = nullptr;
    if (cursor) {
        // A cursor needs a session to share with. Without a current one the head of the list
        // serves; with an empty list the request turns into a plain session with its own
        // connection.
        if (!g.SQLcurrentSession)
            g.SQLcurrentSession = g.SQLsessionList;
        shared = g.SQLcurrentSession;
        cursor = shared != nullptr;
    }
    int16_t status = SQLcheckSessionName(name);
    if (status == 0 && objectSessionNamed(name))
        status = int16_t(-SQLerrObjectSessionName);
    if (status == 0) {
        // An existing session is taken as it is: the cursor and in-use arguments have no effect on
        // it, and no notification is queued.
        if (SQLsession* found = SQLfindSessionByName(name)) {
            g.SQLcurrentSession = found;
            return 0;
        }
        if (mustExist)
            status = int16_t(-SQLerrNoSuchSession);
    }
    if (status != 0) {
        // Needed even though nothing was created, because the cursor branch may have made the head
        // of the list current.
        g.SQLcurrentSession = s0;
        return status;
    }

    // The new session stays out of the list until everything has succeeded, so a failure only has
    // to delete it. Not yet marked as announced, it then queues no deletion notice either.
    auto* s = new SQLsession;
    s->inUse = inUse;
    SQLsetSessionName(*s, name);
    g.SQLcurrentSession = s;
    if (cursor) {
        s->connection = shared->connection;
        SQLmakeCurrent(s, true);
        // On a connection that is not open no message is sent and the slot stays null. Otherwise
        // the module receives the slot of the shared session along with the request for a new one.
        if (s->connection && s->connection->open) {
            status = SQLsendDamMessage(s->connection, eDAMmsgCreateSession, reinterpret_cast<intptr_t>(shared->slot));
            if (status < 0) {
                // Clears the active pair before the delete, so that it never points at a freed
                // session.
                SQLmakeCurrent(nullptr, false);
                delete s;
                g.SQLcurrentSession = s0;
                return status;
            }
        }
    } else {
        if (!SQLnewConnection(*s)) {
            delete s;
            g.SQLcurrentSession = s0;
            return DAMstatusNoMemory;
        }
        SQLmakeCurrent(s, true);
        s->connection->transactionMode = uint8_t(SQLtransAutomatic);
        s->connection->moduleAttached = 0;
    }
    SQLmakeCurrent(nullptr, false);
    linkAtHead(s);
    SQLnotifyCreated(*s, cursor ? shared : nullptr);
    return 0;
}

int SQLselectSessionCmd(SQLconnection* c, int kind, const strxxx& name, bool mustExist)
{
    if (name.isEmpty())
        return SQLmapStatus(c, -SQLerrSessionNameLength);
    // The connection is only passed on for mapping the status; the cursor itself shares the
    // current session's connection, whichever c is.
    return SQLmapStatus(c, SQLselectSession(kind == SQLkindCursor, name, mustExist, 0));
}

int SQLfindSession(const strxxx& name, strxxx& currentName, SQLconnection*& currentConnection)
{
    SQLsessionGlobals& g = SQLglobals();
    // Name and connection are recorded before the selection changes them, so the caller can later
    // hand the name to SQLreselectSession. An empty name means there was no current session.
    currentName.set("", STRtagOs);
    currentConnection = nullptr;
    if (g.SQLcurrentSession) {
        currentName = g.SQLcurrentSession->name;
        currentConnection = g.SQLcurrentSession->connection;
    }
    if (!g.SQLsessionList)
        return SQLerrNoSessionForServices;
    int error = SQLselectSessionCmd(currentConnection, SQLkindServices, name, true);
    return error == SQLerrNoSuchSession ? SQLerrNoSessionForServices : error;
}

void SQLreselectSession(const strxxx& name, SQLconnection*)
{
    // Counterpart of SQLfindSession: an empty name leaves the selection alone. With mustExist set,
    // a session closed in the meantime is not created again, and the failure is not reported.
    if (!name.isEmpty())
        SQLselectSession(false, name, true, 0);
}

// ---- logoff ------------------------------------------------------------------------------------------

void SQLlogoff(int scope, bool remove)
{
    // Each pass handles one connection: reset its sessions, delete them if asked, then let the
    // module go once the scope or the last user allows it. Scope 0 handles just the current
    // session, so others sharing the connection stay logged on.
    SQLsessionGlobals& g = SQLglobals();
    SQLsession* s0 = g.SQLcurrentSession;
    bool wasActive = g.SQLactiveSession != nullptr;
    SQLmakeCurrent(s0, false);
    if (scope == SQLscopeSession)
        remove = true;

    bool removedAny = false;
    std::set<SQLconnection*> handled;
    // The next session to start from: not in use, on a connection not handled yet.
    auto nextCandidate = [&](SQLsession* from) {
        while (from && (from->inUse || handled.count(from->connection)))
            from = from->next;
        return from;
    };
    // Scopes 0 and 1 start from the current session only: one being created is left alone.
    SQLsession* candidate = scope == SQLscopeAll ? nextCandidate(g.SQLsessionList)
                            : g.SQLcurrentSession && !g.SQLcurrentSession->inUse ? g.SQLcurrentSession
                                                             : nullptr;
    while (candidate) {
        SQLconnection* c = candidate->connection;
        handled.insert(c);
        if (scope == SQLscopeSession) {
            // The order matters: the reset needs the session active, the unlinking keeps the list
            // free of it, and the active pair is cleared before the memory goes.
            resetSession(candidate);
            unlink(candidate);
            SQLmakeCurrent(nullptr, false);
            delete candidate;
            removedAny = true;
        } else {
            SQLsession* t = g.SQLsessionList;
            while (t) {
                if (t->connection != c || t->inUse) {
                    t = t->next;
                    continue;
                }
                resetSession(t);
                SQLmakeCurrent(nullptr, false);
                if (remove) {
                    unlink(t);
                    delete t;
                    removedAny = true;
                    // The deleted session's next pointer can no longer be read, so the walk starts
                    // again at the head. Sessions of other connections and those in use are simply
                    // stepped over again.
                    t = g.SQLsessionList;
                } else {
                    t = t->next;
                }
            }
        }
        // The last session on a connection takes it with it; scopes 1 and 2 let the module go
        // even while a session that is being created still refers to the connection.
        if (c && !usedByAnother(nullptr, c)) {
            // No session in the list refers to the connection now, including those in use, so
            // nothing is left holding a pointer to it.
            SQLunloadDam(*c);
            delete c;
        } else if (c && scope != SQLscopeSession) {
            SQLunloadDam(*c);
        }
        candidate = scope == SQLscopeAll ? nextCandidate(g.SQLsessionList) : nullptr;
    }
    // Resetting made other sessions current along the way. The old one may itself have been
    // deleted, so any removal leaves no current session; without removal the old one returns.
    g.SQLcurrentSession = removedAny ? nullptr : s0;
    if (wasActive && g.SQLcurrentSession)
        SQLmakeCurrent(g.SQLcurrentSession, true);
}

void SQLlogoffByKind(int kind)
{
    int scope = kind == SQLkindManual ? SQLscopeConnection : kind == SQLkindServer ? SQLscopeAll : SQLscopeSession;
    SQLlogoff(scope, true);
    // Any removal left no current session, so the head, the newest one remaining, takes over; null
    // if the list is empty. Scope 2 keeps what SQLlogoff decided.
    if (scope != SQLscopeAll)
        SQLglobals().SQLcurrentSession = SQLglobals().SQLsessionList;
}

int SQLlogoffByText(SQLconnection*, const strxxx& text)
{
    int scope;
    if (text.isEmpty())
        scope = SQLscopeSession;
    else if (isText(text, SQLtextAllSessions))
        scope = SQLscopeAll;
    else if (isText(text, SQLtextConnection))
        scope = SQLscopeConnection;
    else
        return SQLerrLogoffText;
    SQLlogoff(scope, true);
    return 0;
}

// ---- the server login -----------------------------------------------------------------------------

int SQLconnect(SQLconnection* c, int& error, int kind, int mode)
{
    error = 0;
    // A refusal here returns before any notification is queued.
    if (!c || !c->open)
        return SQLmapStatus(c, DAMstatusRefused, error);
    // The reply to the logoff message is not looked at: the connection counts as logged off either
    // way, and the pending list requests and row counts of all its sessions are dropped.
    if (c->loggedOn) {
        SQLsendDamMessage(c, eDAMmsgLogoff, intptr_t(0));
        c->loggedOn = 0;
        for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next) {
            if (s->connection == c) {
                s->sessionListRequest = s->cursorListRequest = 0;
                s->rowCount = 0;
            }
        }
    }
    if (kind == SQLkindLogon) {
        c->characterKind = uint8_t(mode == SQLmodeOsCharacters ? STRtagOs : STRtagInternal);
        // The record holds pointers into these copies, so they have to live until the message
        // returns. The connection's own fields keep their values for a later logon.
        str255 host(c->host), user(c->user), password(c->password);
        DAMlogonRecord record{host.cstring(STRtagOs), user.cstring(STRtagOs), password.cstring(STRtagOs), hostPump};
        int16_t status = SQLsendDamMessage(c, eDAMmsgLogon, &record);
        // Wiped before the status is examined, so neither outcome leaves this copy behind.
        SQLwipe(password);
        if (status == 0) {
            // A transaction mode the module then rejects does not undo the login: loggedOn stays 1
            // and only the returned error tells of it.
            c->loggedOn = 1;
            // A mode chosen before the logon reaches the module now, which had no login to set it on.
            if (c->transactionMode != SQLtransAutomatic)
                SQLmapStatus(c, SQLsendDamMessage(c, eDAMmsgSetTransactionMode, intptr_t(c->transactionMode)),
                             error);
        } else
            SQLmapStatus(c, status, error);
    }
    // Also reached when a logon failed; loggedOn is 0 then, and the sessions are reported as
    // logged off.
    SQLnotifyLogon(*c);
    return error;
}

int SQLcommit(SQLconnection* c)
{
    // Without a login there is nothing to commit, and that counts as success.
    return c && c->loggedOn ? SQLmapStatus(c, SQLsendDamMessage(c, eDAMmsgCommit, intptr_t(0))) : 0;
}

int SQLrollback(SQLconnection* c)
{
    return c && c->loggedOn ? SQLmapStatus(c, SQLsendDamMessage(c, eDAMmsgRollback, intptr_t(0))) : 0;
}

namespace {

int setMode(SQLconnection* c, int mode)
{
    if (!c)
        return 0;
    // Stored even when no message can be sent. Manual mode chosen before the logon answers 0 here,
    // and SQLconnect sends it once the login stands.
    c->transactionMode = uint8_t(mode);
    if (!c->loggedOn)
        return 0;
    return SQLmapStatus(c, SQLsendDamMessage(c, eDAMmsgSetTransactionMode, intptr_t(mode)));
}

}  // namespace

int SQLsetTransactionMode(SQLconnection* c, int kind)
{
    switch (kind) {
    case SQLkindAutomatic: return setMode(c, SQLtransAutomatic);
    case SQLkindManual: return setMode(c, SQLtransManual);
    case SQLkindServer: return setMode(c, SQLtransServer);
    default: return SQLerrUnknownChoice;
    }
}

int SQLsetTransactionModeText(SQLconnection* c, const strxxx& text)
{
    if (text.isEmpty() || isText(text, SQLtextAutomatic))
        return setMode(c, SQLtransAutomatic);
    if (isText(text, SQLtextManual))
        return setMode(c, SQLtransManual);
    // Server mode has no text form; it can be chosen only by kind.
    return SQLerrTransactionText;
}

// ---- notifications -----------------------------------------------------------------------------------

void SQLnotify(const char* method, int count, const strxxx* const* texts)
{
    void* receiver = BASEfindIdeObject(SQLideReceiver);
    if (!receiver)
        return;
    // A receiver that is itself the running task gets no notice of what it caused; the event is
    // dropped, not postponed.
    const LIBservices& lib = LIBserviceTable();
    if (lib.currentTask && lib.currentTask() == receiver)
        return;
    SQLnotification n;
    n.method = method;
    // The texts are copied as OS bytes because a session may be gone by the time of delivery. A
    // null text becomes an empty parameter, so later ones keep their position.
    for (int i = 0; i < count && i < 5; ++i)
        n.parameters.push_back(texts[i] ? osBytes(*texts[i]) : std::string());
    notices().queue.push_back(std::move(n));
}

void SQLflushNotifications()
{
    notifyState& n = notices();
    // A called method may bring control back here; the flag makes that inner call return at once,
    // so the rows keep their order.
    if (n.flushing || n.queue.empty())
        return;
    const LIBservices& lib = LIBserviceTable();
    void* receiver = BASEfindIdeObject(SQLideReceiver);
    n.flushing = true;
    // The rows are taken out first: a method called here may queue more for the next turn.
    std::vector<SQLnotification> rows;
    rows.swap(n.queue);
    try {
        for (const SQLnotification& row : rows) {
            // Without a receiver or a call service the rows already taken out are discarded, not
            // queued again.
            if (!receiver || !lib.ideCallMethod)
                break;
            std::vector<fldval> values(row.parameters.size());
            std::vector<fldval*> pointers;
            for (size_t i = 0; i < row.parameters.size(); ++i) {
                values[i].setCharData(STRtagOs, row.parameters[i].data(), int32_t(row.parameters[i].size()), 0);
                pointers.push_back(&values[i]);
            }
            lib.ideCallMethod(receiver, row.method.c_str(), nullptr, pointers, nullptr);
        }
    } catch (...) {
        // Without this reset no later turn would deliver anything. The rows not yet reached are
        // lost with the exception, while those queued meanwhile remain.
        n.flushing = false;
        throw;
    }
    n.flushing = false;
}

const std::vector<SQLnotification>& SQLnotifyQueue() { return notices().queue; }

void SQLclearNotifications() { notices().queue.clear(); }

void SQLnotifyCreated(SQLsession& s, SQLsession* sharedFrom)
{
    str255 last;
    if (sharedFrom)
        lastSessionName(sharedFrom->connection, last);
    else
        last = s.name;
    const strxxx* texts[] = {&s.name, &last};
    SQLnotify("$i_created_session_or_cursor", 2, texts);
    // Set only here, after creation has succeeded, so that a deletion is reported just for
    // sessions whose creation went through this step.
    s.announced = true;
}

void SQLnotifyDeleted(SQLsession& s)
{
    if (!s.announced)
        return;
    str255 last;
    // SQLlogoff unlinks a session before deleting it, so this finds the oldest one remaining on
    // the connection. When it was the last, its own name stands in.
    lastSessionName(s.connection, last);
    if (last.isEmpty())
        last = s.name;
    const strxxx* texts[] = {&s.name, &last};
    SQLnotify("$i_deleted_session_or_cursor", 2, texts);
}

void SQLnotifyLogon(SQLconnection& c)
{
    str255 last;
    lastSessionName(&c, last);
    str255 empty(STRtagOs), host(STRtagOs), user(STRtagOs), password(STRtagOs);
    // After a logoff the host, user and password parameters are still passed, but empty, so both
    // methods receive five.
    if (c.loggedOn) {
        host = c.host;
        user = c.user;
        // The password never leaves the connection: a fixed mask says only whether there is one.
        if (!c.password.isEmpty())
            password.set("*****", STRtagOs);
    }
    for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next) {
        if (s->connection != &c)
            continue;
        const strxxx* texts[] = {&s->name, &last, &host, &user, &password};
        SQLnotify(c.loggedOn ? "$i_logged_on" : "$i_logged_off", 5, texts);
    }
}

void SQLnotifyObjectLogon(const strxxx& name, const strxxx& text2, const strxxx& text3, const strxxx& text4)
{
    const strxxx* texts[] = {&name, &text2, &text3, &text4};
    SQLnotify("$i_nv_logged_on", 4, texts);
}

void SQLnotifyObjectLogoff(const strxxx& name)
{
    std::vector<SQLnotification>& q = notices().queue;
    std::string key = osBytes(name);
    // Only the first match is removed, and the logoff itself is then not reported. A row that a
    // running delivery has already taken is no longer in the queue, so that case queues a logoff
    // as usual.
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->method == "$i_nv_logged_on" && !it->parameters.empty() && it->parameters[0] == key) {
            q.erase(it);
            return;
        }
    }
    const strxxx* texts[] = {&name};
    SQLnotify("$i_nv_logged_off", 1, texts);
}

bool SQLpollConnections()
{
    SQLflushNotifications();
    bool any = false;
    for (SQLsession* s = SQLglobals().SQLsessionList; s && !any; s = s->next)
        any = s->connection && s->connection->loggedOn;
    // Reports the change, not the state: turns that find none, one, two and two connections logged
    // on answer false, true, false, false. After all have logged off, the next logon answers true
    // again.
    notifyState& n = notices();
    bool turnedOn = any && !n.anyLoggedOn;
    n.anyLoggedOn = any;
    return turnedOn;
}
