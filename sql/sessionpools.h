// Session pools: session objects of one class, made and logged on in advance with one host,
// user and password, and handed out to methods that need a session for a while.
//
// A pooled session object carries the object layer's kept flag (sqlKept) for as long as a pool
// holds it and its held flag (sqlHeld) while it is handed out. Releasing a handed-out session
// gives it back to its pool (SQLPOOLreturnSession, which the object layer calls through
// sqlUsesInstance); releasing one that is not handed out does nothing. A pool that shrank below
// its session count drops sessions as they come back.
//
// Taking a session with a wait blocks on a condition that every return signals, up to the
// wait's time-out; a wait of 0 answers at once. The pool list and the entries change under one
// mutex; sessions are released only after it is left, since releasing runs component code that
// may come back here.
//
// The logon password is kept only for making further sessions: it never appears in a property
// or a log, and its bytes are wiped when the pool goes.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"
#include "library/classref.h"

class objinst;
class appinst;
class SQLPOOLpool;

// Notation ids of pools.
enum : int {
    SQLPOOLgroupId = 981,
    SQLPOOLitemId = 93,
    SQLPOOLmethTake = 920,
    SQLPOOLpropCount = 988,
    SQLPOOLpropFree = 989,
    SQLPOOLmethTakeReference = 1077,
};

// What a pool is made from: the class (or component object) of its sessions and their logon.
struct SQLPOOLspec {
    str255 name;
    int32_t count = 0;
    CLASSREF cls;                     // an object class (library null: the component alone)
    void* componentLibrary = nullptr; // a component object class (null: reached through cls)
    int32_t componentNumber = 0;
    int32_t componentRow = 0;
    std::string host, user, password;
    // Run once for each new session with a reference to it: a method of caller, the instance
    // whose method makes the pool (or grows it).
    str255 initMethod;
    void* caller = nullptr;
};

// Makes a pool and its sessions: the pool, or null when refused (a negative count, an empty or
// taken name, no session object class, or a session that could not be made or logged on).
SQLPOOLpool* SQLPOOLmakePool(SQLPOOLspec& spec);
// The pool of that name (compared without regard to case), or null.
SQLPOOLpool* SQLPOOLfindPool(const strxxx& name);
// The pool after pool, or the first for null; null at the end.
SQLPOOLpool* SQLPOOLnextPool(SQLPOOLpool* pool);
// Whether the pool is still in the list.
bool SQLPOOLisPool(SQLPOOLpool* pool);
void SQLPOOLname(SQLPOOLpool* pool, str255& out);
// The first free usable session, marked in use; null when there is none.
objinst* SQLPOOLtakeSession(SQLPOOLpool* pool);
// As take, waiting up to seconds for a session to come back (0: at once). On the main thread a
// user break (looked for at most every SQLPOOLbreakTicks) ends the wait without a session.
objinst* SQLPOOLwaitForSession(SQLPOOLpool* pool, double seconds);
inline constexpr int32_t SQLPOOLbreakTicks = 20;
// A handed-out session object comes back (its release): whether a pool held it. The session is
// dropped when the pool keeps more sessions than its target.
bool SQLPOOLreturnSession(objinst& session);
// The object layer's question on a release (LIBservices::sqlUsesInstance).
bool SQLPOOLusesInstance(appinst& instance);
// Makes and logs on n more sessions (the initialisation method a method of caller): 0, or 1 when
// one could not be made or initialised.
int SQLPOOLaddSessions(SQLPOOLpool* pool, int32_t n, void* caller = nullptr);
// Grows the pool to n, or sets its target to n and drops free sessions down to it: 0 or 1.
int SQLPOOLsetSize(SQLPOOLpool* pool, int32_t n, void* caller = nullptr);
int32_t SQLPOOLsessionCount(SQLPOOLpool* pool);
int32_t SQLPOOLfreeCount(SQLPOOLpool* pool);
// Drops every entry (a session in use stays with its user) and unlinks the pool.
void SQLPOOLdestroyPool(SQLPOOLpool* pool);
void SQLPOOLdestroyAll();
// Program end: every pool, the registry of session objects, then every session.
void SQLPOOLfinalRelease();
