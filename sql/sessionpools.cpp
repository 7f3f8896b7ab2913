// Session pools (see sessionpools.h).
#include "sql/sessionpools.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/thread.h"
#include "core/ticks.h"
#include "exec/answers.h"
#include "library/instance.h"
#include "library/objects.h"
#include "library/services.h"
#include "sql/session.h"
#include "sql/sqlobjects.h"
#include "values/fldval.h"

// A session of a pool.
struct SQLPOOLentry {
    // The pointer alone cannot tell whether the object still lives, so it goes with the serial
    // noted when the entry was made; usable and dropSession hand both to INSTisValid before they
    // touch the object.
    objinst* session = nullptr;
    uint32_t serial = 0;
    bool inUse = false;
};

// Callers keep the address of this object as their handle. The entries and the target change under
// the mutex in poolState, while the class, logon and method fields are set once in SQLPOOLmakePool
// before the pool is listed.
class SQLPOOLpool {
public:
    ~SQLPOOLpool() { wipe(password); }

    static void wipe(std::string& secret)
    {
        // Overwrite through a volatile pointer so the stores are not dropped as dead.
        volatile char* p = secret.data();
        for (size_t i = 0; i < secret.size(); ++i)
            p[i] = 0;
        secret.clear();
    }

    str255 name;
    std::vector<SQLPOOLentry> entries;
    // The number of sessions the pool means to keep. It can be below entries.size() while sessions
    // are handed out, and SQLPOOLreturnSession then drops them as they come back.
    int32_t target = 0;
    CLASSREF cls;
    void* componentLibrary = nullptr;
    int32_t componentNumber = 0;
    int32_t componentRow = 0;
    std::string host, user, password;
    str255 initMethod;
};

namespace {

// The condition variable is waited on with this same mutex. The pools are held by unique_ptr, so a
// pool's address stays the same while others are added or removed.
struct poolState {
    std::mutex mutex;
    std::condition_variable returned;
    std::list<std::unique_ptr<SQLPOOLpool>> pools;
};

poolState& state()
{
    // Built on first use, which C++ makes safe between threads.
    static poolState s;
    return s;
}

bool usable(const SQLPOOLentry& e)
{
    return e.session && INSTisValid(static_cast<instlevel*>(e.session), e.serial);
}

// A session object leaves its pool: without the pool's flags it is an ordinary object again,
// and this release is the pool's own hold going.
void dropSession(objinst* session, uint32_t serial)
{
    // The serial is checked before the flags are written, so an object that has already gone is
    // left alone. Call this without the pool mutex. Both flags must be off before the release, or
    // SQLPOOLusesInstance could take it for a session coming back.
    if (!session || !INSTisValid(static_cast<instlevel*>(session), serial))
        return;
    session->sqlKept = false;
    session->sqlHeld = false;
    OBJrelease(session);
}

// The caller holds the pool mutex, here and in listedLocked and takeLocked. The mutex is not
// recursive, so these must not call the public functions that lock it.
SQLPOOLpool* findLocked(const strxxx& name)
{
    for (auto& p : state().pools)
        if (p->name.compareFlags(name, true) == 0 && p->name.length() == name.length())
            return p.get();
    return nullptr;
}

// Compares addresses only and does not look inside pool, so it can be asked about a handle whose
// pool has been destroyed.
bool listedLocked(SQLPOOLpool* pool)
{
    for (auto& p : state().pools)
        if (p.get() == pool)
            return true;
    return false;
}

// Makes one session object of the pool and logs it on; null when it cannot be made. caller is
// the instance whose method asked for it: the initialisation method is one of its methods.
objinst* makeSession(SQLPOOLpool& pool, void* caller, uint32_t callerSerial)
{
    auto* session = new objinst(pool.cls.library ? &pool.cls : nullptr, nullptr, pool.componentLibrary,
                                pool.componentNumber, pool.componentRow, nullptr);
    // An object without a session link cannot serve the pool, so it is released before any method
    // runs on it.
    if (!SQLOBJsessionLink(*session)) {
        OBJrelease(session);
        return nullptr;
    }
    if (!pool.initMethod.isEmpty()) {
        // The method is named as the caller's methods are, and gets a reference to the new
        // session as its one parameter; without a caller that still lives it names nothing.
        fldvalbuf reference, result;
        reference.setObjRef(new objref(session, true), true);
        auto* level = static_cast<instlevel*>(caller);
        // The order of the tests matters: level is used only after the caller is known to be
        // non-null and still valid under the serial taken earlier.
        if (!caller || !INSTisValid(caller, callerSerial) ||
            !level->callMethod(nullptr, 0, &pool.initMethod, 0, nullptr, &reference, 1, &result)) {
            OBJrelease(session);
            return nullptr;
        }
    }
    // Set before the logon and taken back if that fails, so the release on the failure path is
    // that of an ordinary object.
    session->sqlKept = true;
    // With neither host nor user the logon is skipped and the session joins the pool as made; a
    // password alone does not cause one.
    if (!pool.host.empty() || !pool.user.empty()) {
        fldvalbuf host, user, password;
        host.setCharData(STRtagInternal, pool.host.data(), int32_t(pool.host.size()), 0);
        user.setCharData(STRtagInternal, pool.user.data(), int32_t(pool.user.size()), 0);
        password.setCharData(STRtagInternal, pool.password.data(), int32_t(pool.password.size()), 0);
        int32_t answer = SQLcallObjectMethodLong(*session, nullptr, SQLOBJopLogon, &host, &user, &password);
        // The password's copy in the value is cleared before the value goes.
        password.setCharData(STRtagInternal, "", 0, 0);
        if (answer != 1) {
            session->sqlKept = false;
            OBJrelease(session);
            return nullptr;
        }
    }
    return session;
}

}  // namespace

// The pool is listed before its sessions are made, because SQLPOOLaddSessions refuses a pool that
// is not in the list. If a session then fails, SQLPOOLdestroyPool unlinks the pool and drops the
// ones already made.
SQLPOOLpool* SQLPOOLmakePool(SQLPOOLspec& spec)
{
    auto pool = std::make_unique<SQLPOOLpool>();
    pool->name = spec.name;
    pool->cls = spec.cls;
    pool->componentLibrary = spec.componentLibrary;
    pool->componentNumber = spec.componentNumber;
    pool->componentRow = spec.componentRow;
    pool->host = spec.host;
    pool->user = spec.user;
    pool->password = spec.password;
    pool->initMethod = spec.initMethod;
    // Done ahead of the checks, so the caller's spec comes back without its password whether or
    // not the pool is made.
    SQLPOOLpool::wipe(spec.password);
    // A count of 0 is accepted and gives an empty pool that can grow later.
    if (spec.count < 0 || spec.name.isEmpty() || (!spec.cls.library && !spec.componentLibrary))
        return nullptr;
    SQLPOOLpool* made = pool.get();
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // The name check and the insertion share one lock, so two threads cannot both take the
        // same name.
        if (findLocked(spec.name))
            return nullptr;
        state().pools.push_back(std::move(pool));
    }
    // Runs with the mutex free, since making a session calls the initialisation method and the
    // logon.
    if (SQLPOOLaddSessions(made, spec.count, spec.caller) != 0) {
        SQLPOOLdestroyPool(made);
        return nullptr;
    }
    return made;
}

SQLPOOLpool* SQLPOOLfindPool(const strxxx& name)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return findLocked(name);
}

SQLPOOLpool* SQLPOOLnextPool(SQLPOOLpool* pool)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& pools = state().pools;
    // Each call looks its place up afresh, so no iterator is kept between calls. A pool that has
    // left the list ends the walk with null.
    if (!pool)
        return pools.empty() ? nullptr : pools.front().get();
    for (auto it = pools.begin(); it != pools.end(); ++it)
        if (it->get() == pool)
            return ++it == pools.end() ? nullptr : it->get();
    return nullptr;
}

bool SQLPOOLisPool(SQLPOOLpool* pool)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return pool && listedLocked(pool);
}

void SQLPOOLname(SQLPOOLpool* pool, str255& out)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (pool && listedLocked(pool))
        out = pool->name;
    else
        out.set("", STRtagInternal);
}

namespace {

// The first free usable session of a listed pool, marked in use; the pool mutex is held.
objinst* takeLocked(SQLPOOLpool* pool)
{
    if (!pool || !listedLocked(pool))
        return nullptr;
    for (auto& e : pool->entries)
        if (!e.inUse && usable(e)) {
            e.inUse = true;
            e.session->sqlHeld = true;
            return e.session;
        }
    return nullptr;
}

}  // namespace

objinst* SQLPOOLtakeSession(SQLPOOLpool* pool)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return takeLocked(pool);
}

objinst* SQLPOOLwaitForSession(SQLPOOLpool* pool, double seconds)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(std::max(0.0, seconds)));
    // Outside the worker contexts (whose methods have no input to look at) the wait wakes every
    // 20 ticks to look for a user break; the look runs the input pump, so it is made with the
    // pool's mutex released.
    qcontext* context = THRcurrentContext();
    const bool breakable = !context || EXECisMainContext(context);
    // Ticks are sixtieths of a second: 1000 * 20 / 60 gives 333 ms in whole numbers.
    const auto slice = std::chrono::milliseconds(1000 * SQLPOOLbreakTicks / 60);
    std::unique_lock<std::mutex> lock(state().mutex);
    for (;;) {
        // Tried before any waiting, so a time-out of 0 still gets a session that is free now.
        if (objinst* session = takeLocked(pool))
            return session;
        // Checked again on every pass, because the pool can be destroyed while the mutex is
        // released; SQLPOOLdestroyPool signals the condition so that waiters get here.
        if (!pool || !listedLocked(pool))
            return nullptr;
        const auto until = breakable ? std::min(deadline, clock::now() + slice) : deadline;
        if (state().returned.wait_until(lock, until) == std::cv_status::timeout) {
            // A time-out may only be the end of a slice. With 1 second to wait, the first slice
            // ends at 333 ms, which is short of the deadline, so the loop goes on.
            if (clock::now() >= deadline)
                return takeLocked(pool);  // one last look: a return may have come as the time ran out
            if (breakable) {
                lock.unlock();
                const bool broken = TIMEdelay(true, SQLPOOLbreakTicks, false);
                lock.lock();
                if (broken)
                    return nullptr;
            }
        }
    }
}

bool SQLPOOLreturnSession(objinst& session)
{
    objinst* drop = nullptr;
    uint32_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        SQLPOOLpool* holder = nullptr;
        size_t at = 0;
        // The object does not record its pool, so the entries of every pool are searched for its
        // address.
        for (auto& p : state().pools)
            for (size_t i = 0; i < p->entries.size(); ++i)
                if (p->entries[i].session == &session) {
                    holder = p.get();
                    at = i;
                }
        if (!holder)
            return false;
        session.sqlHeld = false;
        holder->entries[at].inUse = false;
        // With a target of 2 and 3 entries the returning session is taken out, leaving 2. The
        // entry is erased under the lock and the object released after it.
        if (holder->target < int32_t(holder->entries.size())) {
            drop = &session;
            serial = holder->entries[at].serial;
            holder->entries.erase(holder->entries.begin() + long(at));
        }
    }
    // A dropped session frees nothing for a waiter, so only a session that stays in the pool
    // signals.
    if (drop)
        dropSession(drop, serial);
    else
        state().returned.notify_all();
    return true;
}

bool SQLPOOLusesInstance(appinst& instance)
{
    objinst* object = OBJfromLevel(&instance);
    // The flags are tested first, so ordinary objects cost no search of the pools. Sessions that
    // dropSession lets go have both flags off and are answered false.
    return object && object->sqlKept && object->sqlHeld && SQLPOOLreturnSession(*object);
}

int SQLPOOLaddSessions(SQLPOOLpool* pool, int32_t n, void* caller)
{
    if (!SQLPOOLisPool(pool))
        return 1;
    // Taken once before the loop, so makeSession notices if the caller goes away between two
    // sessions.
    const uint32_t callerSerial = caller ? static_cast<instlevel*>(caller)->serial : 0;
    int result = 0;
    for (int32_t i = 0; i < n; ++i) {
        objinst* session = makeSession(*pool, caller, callerSerial);
        if (!session) {
            result = 1;
            break;
        }
        std::lock_guard<std::mutex> lock(state().mutex);
        pool->entries.push_back({session, session->serial, false});
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Set even after a failure, when the sessions already made stay. It also cancels a pending
        // shrink: with a target of 1 and 3 sessions still out, adding 1 makes the target 4.
        pool->target = int32_t(pool->entries.size());
    }
    state().returned.notify_all();
    return result;
}

int SQLPOOLsetSize(SQLPOOLpool* pool, int32_t n, void* caller)
{
    if (n < 0 || !SQLPOOLisPool(pool))
        return 1;
    if (n > SQLPOOLsessionCount(pool))
        return SQLPOOLaddSessions(pool, n - SQLPOOLsessionCount(pool), caller);
    std::vector<SQLPOOLentry> dropped;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        pool->target = n;
        auto& entries = pool->entries;
        // Goes from the last entry down and skips those in use. With 4 entries, n of 2 and the
        // last one in use, the third and second are dropped; any excess still out goes on its
        // return.
        for (size_t i = entries.size(); i-- > 0 && int32_t(entries.size()) > n;)
            if (!entries[i].inUse) {
                dropped.push_back(entries[i]);
                entries.erase(entries.begin() + long(i));
            }
    }
    for (auto& e : dropped)
        dropSession(e.session, e.serial);
    return 0;
}

int32_t SQLPOOLsessionCount(SQLPOOLpool* pool)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return pool && listedLocked(pool) ? int32_t(pool->entries.size()) : 0;
}

int32_t SQLPOOLfreeCount(SQLPOOLpool* pool)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!pool || !listedLocked(pool))
        return 0;
    // Sessions whose object has gone are left out here but still count in SQLPOOLsessionCount.
    return int32_t(std::count_if(pool->entries.begin(), pool->entries.end(),
                                 [](const SQLPOOLentry& e) { return !e.inUse && usable(e); }));
}

void SQLPOOLdestroyPool(SQLPOOLpool* pool)
{
    std::unique_ptr<SQLPOOLpool> gone;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& pools = state().pools;
        for (auto it = pools.begin(); it != pools.end(); ++it)
            if (it->get() == pool) {
                // Taking the pool out of the list under the lock means that only one of two
                // competing calls gets it; the other finds nothing and returns.
                gone = std::move(*it);
                pools.erase(it);
                break;
            }
    }
    if (!gone)
        return;
    for (auto& e : gone->entries) {
        if (e.inUse) {
            // It stays with its user; without the pool's flags its release destroys it.
            if (usable(e)) {
                e.session->sqlKept = false;
                e.session->sqlHeld = false;
            }
            continue;
        }
        dropSession(e.session, e.serial);
    }
    // Wakes the waiters so that they see the pool is no longer listed and give up.
    state().returned.notify_all();
}

void SQLPOOLdestroyAll()
{
    // Starts from the front each time, since the pool just destroyed is no longer there to step on
    // from.
    while (SQLPOOLpool* pool = SQLPOOLnextPool(nullptr))
        SQLPOOLdestroyPool(pool);
}

void SQLPOOLfinalRelease()
{
    // The pools go first, so their sessions are released while the registry still stands.
    SQLPOOLdestroyAll();
    SQLOBJfreeRegistry();
    SQLfreeAllSessions();
}
