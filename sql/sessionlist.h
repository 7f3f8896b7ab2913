// The life of named sessions: choosing a session by name (creating it, with a connection of its
// own or as a cursor on the current session's), logging the connection on to its server and off
// again, commit, rollback and the transaction mode, closing sessions in three scopes, and telling
// the design environment about each of these events.
//
// Session names have 1 to 15 characters of the identifier class and begin with a letter (or a
// character from 128 up); they are compared exactly. Failures answer negative statuses whose
// absolute value is the error (SQLmapStatus turns them into it).
//
// Notifications are queued while SQL works and delivered later, from the application's idle
// turn, never inside the call that caused them. A password is never part of one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"

class SQLconnection;
class SQLsession;

// Checks a session name: 0, -8728 (empty or longer than 15) or -8731 (a character outside the
// identifier class, or a first one that is no letter).
int16_t SQLcheckSessionName(const strxxx& name);
// Makes the session of that name current, creating it when it does not exist (a cursor on the
// current session's connection with cursor set); 0 or a negative status. The current session is
// restored when it fails.
int16_t SQLselectSession(bool cursor, const strxxx& name, bool mustExist, uint8_t inUse);
// The command form: an empty name is 8728; kind 33 asks for a cursor. The mapped error.
int SQLselectSessionCmd(SQLconnection* c, int kind, const strxxx& name, bool mustExist);
// For the components' services: remembers the current session's name and connection, then
// selects the named one; 14253 when there is none of that name.
int SQLfindSession(const strxxx& name, strxxx& currentName, SQLconnection*& currentConnection);
void SQLreselectSession(const strxxx& name, SQLconnection* connection);
bool SQLhasConnection(const SQLsession& s);
// Gives the session a new, empty connection; false when none can be made.
bool SQLnewConnection(SQLsession& s);
void SQLsetSessionName(SQLsession& s, const strxxx& name);
// The session of that name, or null.
SQLsession* SQLfindSessionByName(const strxxx& name);

// Scope 0 the current session, 1 every session on its connection, 2 every session; sessions in
// use are passed over.
void SQLlogoff(int scope, bool remove);
// Kind 24 scope 1, 25 scope 2, else 0, with removal; then the first session becomes current.
void SQLlogoffByKind(int kind);
// Text 8701 scope 2, 8705 scope 1, empty scope 0, with removal; any other text is 8723.
int SQLlogoffByText(SQLconnection* c, const strxxx& text);
// Logs the active connection off its server when it is logged on and, for kind 9, on again
// with its host, user and password. 0 or the error (also in error).
int SQLconnect(SQLconnection* c, int& error, int kind, int mode);
int SQLcommit(SQLconnection* c);
int SQLrollback(SQLconnection* c);
int SQLsetTransactionMode(SQLconnection* c, int kind);
int SQLsetTransactionModeText(SQLconnection* c, const strxxx& text);

// ---- notifications to the design environment
struct SQLnotification {
    std::string method;
    std::vector<std::string> parameters;  // OS character set
};
// Queues a call of the design environment's method with up to five texts (none when no design
// environment object is registered, or when it is the running task).
void SQLnotify(const char* method, int count, const strxxx* const* texts);
// Delivers the queued notifications in order (not while one is being delivered, nor while calls
// into the design environment are held back).
void SQLflushNotifications();
// The queue as it stands.
const std::vector<SQLnotification>& SQLnotifyQueue();
void SQLclearNotifications();
void SQLnotifyCreated(SQLsession& s, SQLsession* sharedFrom);
void SQLnotifyDeleted(SQLsession& s);
// One notification per session on the connection: its name, the last session's name, and when
// logged on the host and the user; the password is never passed.
void SQLnotifyLogon(SQLconnection& c);
void SQLnotifyObjectLogon(const strxxx& name, const strxxx& text2, const strxxx& text3, const strxxx& text4);
// Cancels an undelivered "$i_nv_logged_on" of the name instead, when there is one.
void SQLnotifyObjectLogoff(const strxxx& name);
// The application's idle turn: delivers the notifications; true when a connection was logged on
// since the last turn while none had been.
bool SQLpollConnections();
