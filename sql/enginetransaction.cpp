// A connection's manual transaction: in manual mode the changes of one statement after another
// wait in one transaction of the data manager until a commit writes them all or a rollback throws
// them all away. The transaction has a data context of its own, so its records leave the
// application's and the cursors' current records alone.
//
// The connection's SELECTs read in that transaction too: one of their own would be refused the
// blocks and the file the manual transaction holds, and reading there they see the changes that
// wait, as the session that made them expects.
//
// Another connection over the same data file is refused at once while changes wait: in one
// process it would otherwise wait for a commit that its own thread would have to make.
//
// A statement that fails inside the transaction leaves its error with it: the rows it changed
// before it failed cannot be taken back alone, so the commit fails with that error and throws
// the whole transaction away; a rollback clears it.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "core/strings.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "sql/engine.h"
#include "sql/engineimpl.h"
#include "sql/session.h"

namespace {

struct manualState {
    // Shared with the cursors that read in it, which may outlive the mode.
    std::shared_ptr<DMdataContext> data;
    // The error of a statement that failed inside the transaction (the data manager reports and
    // clears a transaction's own pending error as each statement ends).
    int failed = 0;
};

std::mutex manualLock;
// The connections in manual mode, read without the lock: while there are none, which is the
// common case, a statement or a fetch asks nothing more.
std::atomic<size_t> manualCount{0};
std::map<const SQLconnection*, manualState>& manualStates()
{
    static std::map<const SQLconnection*, manualState> states;
    return states;
}

const SQLconnection* activeOne() { return SQLglobals().SQLactiveConnection; }

manualState* stateOf(const SQLconnection* c)
{
    if (!c)
        return nullptr;
    auto it = manualStates().find(c);
    return it == manualStates().end() ? nullptr : &it->second;
}

// Ends what waits: committed when asked and nothing failed, else thrown away. 0 or the error.
int endWaiting(manualState& m, bool commit)
{
    dmtrans* t = m.data ? m.data->transaction() : nullptr;
    if (!t || !t->active)
        return 0;
    const int failed = m.failed;
    m.failed = 0;
    DMtransSwitch use(t);
    int e = TRANSend(*t, commit && !failed, false, true);
    return commit && failed ? failed : e;
}

}  // namespace

int SQLENGtransaction(uint8_t kind)
{
    const SQLconnection* c = activeOne();
    if (!c)
        return SQLENGerrRefused;
    std::lock_guard<std::mutex> lock(manualLock);
    switch (kind) {
    case SQLstmtManualMode:
        manualStates().try_emplace(c);
        manualCount = manualStates().size();
        return 0;
    case SQLstmtAutomaticMode: {
        manualState* m = stateOf(c);
        int e = m ? endWaiting(*m, true) : 0;
        manualStates().erase(c);
        manualCount = manualStates().size();
        return e;
    }
    case SQLstmtCommit:
    case SQLstmtRollback: {
        manualState* m = stateOf(c);
        return m ? endWaiting(*m, kind == SQLstmtCommit) : 0;
    }
    default: return SQLENGerrRefused;
    }
}

// In manual mode the active connection's data context, made on first use (the lock held).
static std::shared_ptr<DMdataContext> manualContextLocked(bool& manual)
{
    manualState* m = stateOf(activeOne());
    manual = m != nullptr;
    if (m && !m->data)
        m->data = SQLENGnewContext();
    return m ? m->data : nullptr;
}

dmtrans* SQLENGmanualTransaction(int& error)
{
    error = 0;
    if (manualCount.load(std::memory_order_relaxed) == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(manualLock);
    bool manual = false;
    std::shared_ptr<DMdataContext> data = manualContextLocked(manual);
    if (!manual)
        return nullptr;
    dmtrans* t = data ? data->transaction() : nullptr;
    if (!t) {
        error = SQLENGerrMemory;
        return nullptr;
    }
    if (!t->active) {
        DMtransSwitch use(t);
        error = TRANSbegin(*t);
        if (error)
            return nullptr;
    }
    return t;
}

std::shared_ptr<DMdataContext> SQLENGmanualContext()
{
    if (manualCount.load(std::memory_order_relaxed) == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(manualLock);
    bool manual = false;
    return manualContextLocked(manual);
}

// The name of the data file a connection attached, empty without one.
static void catalogName(const SQLconnection& c, str255& out)
{
    out = str255();
    if (auto* ref = static_cast<DMfileRef*>(c.catalogFile); ref && ref->file)
        ref->file->name(out);
}

int SQLENGheldElsewhere()
{
    if (manualCount.load(std::memory_order_relaxed) == 0)
        return 0;
    const SQLconnection* c = activeOne();
    if (!c || !c->catalogFile)
        return 0;
    std::lock_guard<std::mutex> lock(manualLock);
    str255 mine;
    bool named = false;
    for (auto& [other, m] : manualStates()) {
        dmtrans* t = m.data ? m.data->transaction() : nullptr;
        if (other == c || !t || !t->active || !other->catalogFile)
            continue;
        if (!named) {
            catalogName(*c, mine);
            named = true;
        }
        str255 theirs;
        catalogName(*other, theirs);
        if (!mine.isEmpty() && mine.compare(theirs) == 0)
            return DMerrRecordInUse;
    }
    return 0;
}

void SQLENGmanualFailed(int error)
{
    if (manualCount.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> lock(manualLock);
    manualState* m = stateOf(activeOne());
    if (m && error && !m->failed)
        m->failed = error;
}

void SQLENGendManual(const SQLconnection& c)
{
    std::lock_guard<std::mutex> lock(manualLock);
    manualState* m = stateOf(&c);
    if (!m)
        return;
    endWaiting(*m, false);
    manualStates().erase(&c);
    manualCount = manualStates().size();
}
