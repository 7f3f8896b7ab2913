// The call gate: see gate.h.
#include "sql/gate.h"

#include <vector>

#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "platform/shell.h"
#include "sql/callback.h"
#include "sql/errnums.h"
#include "sql/modules.h"
#include "sql/session.h"

namespace {

// The codes a module takes while its connection is not open yet: the session's creation, the
// introduction, its version, the type map, the capability and, so that a failed logon can still
// end the module it introduced, its termination.
bool passesBeforeOpen(int code)
{
    switch (code) {
    case eDAMmsgCreateSession:
    case eDAMmsgSetCallback:
    case eDAMmsgTerminate:
    case eDAMmsgGetVersion:
    case eDAMmsgTypeMapEntry:
    case eDAMmsgReserved30:
    case eDAMmsgCapability: return true;
    default: return false;
    }
}

}  // namespace

int32_t DAMcallEntry(uint32_t message, DAMsessionSlot* slot, DAMparamBlock& block, DAMentryProc entry)
{
    if (!entry)
        return 0;
    // Module code runs inside this block. Turning an exception into a status also lets
    // SQLsendDamMessage go on to pop the context and restore the active connection.
    try {
        return entry(message, slot, &block, intptr_t(APPshell().frame), 0);
    } catch (...) {
        return DAMstatusModuleError;
    }
}

namespace {

struct contextStack {
    std::vector<RECREF> entries;
};
// One stack per thread, so the contexts of calls on different threads do not mix and need no lock.
thread_local contextStack stack;

}  // namespace

int16_t SQLsendDamMessage(SQLconnection* connection, int code, intptr_t argument)
{
    if (!connection || !connection->moduleAttached)
        return DAMstatusRefused;
    if (code != eDAMmsgCreateSession && !connection->open && !passesBeforeOpen(code))
        return DAMstatusRefused;
    DAMmodule* module = connection->module;
    if (!module)
        return DAMstatusRefused;

    SQLsession* current = SQLglobals().SQLcurrentSession;
    str15 name{STRtagOs};
    if (current)
        name = current->name;
    DAMparamBlock block{module->context, name.cstring(STRtagOs), argument, DAMcallback};

    // The callbacks the module makes while it answers are this connection's.
    SQLconnection* active = SQLglobals().SQLactiveConnection;
    // Saved and put back around the call because sends can nest: a callback may send on another
    // connection, and the outer call must find its own one active again.
    SQLglobals().SQLactiveConnection = connection;
    bool pushed = SQLpushContext();
    int32_t result = 0;
    result = DAMcallEntry(uint32_t(code & 0xFF), current ? &current->slot : nullptr, block, module->entry);
    SQLpopContext(pushed);
    SQLglobals().SQLactiveConnection = active;

    // The module changes only the copy in the block. After a failed call that copy is dropped and
    // the module's stored context stays as it was.
    if (result == 0 && block.moduleContext != module->context)
        module->context = block.moduleContext;
    return int16_t(result);
}

int SQLmapStatus(SQLconnection* connection, int status, int& error)
{
    // Zero passes through here too, so a successful call resets the connection's last error to 0.
    if (status >= 0)
        error = status;
    else if (status == DAMstatusRefused)
        error = SQLerrRefused;
    else if (status == DAMstatusInterrupted) {
        error = SQLerrRefused;
        RTsetErrCode(SQLtextInterrupted, nullptr);
    } else if (status == DAMstatusNoMemory)
        error = SQLerrNoMemory;
    else if (status == DAMstatusModuleError)
        error = SQLerrModule;
    else if (status >= -9000 && status <= -1000)
        error = -status;
    else
        error = status;
    if (connection)
        connection->lastError = int16_t(error);
    return error;
}

int SQLmapStatus(SQLconnection* connection, int status)
{
    int error = 0;
    return SQLmapStatus(connection, status, error);
}

bool SQLpushContext()
{
    // A full stack only skips the save; the message is still sent, and callbacks then see the
    // context below.
    if (int(stack.entries.size()) >= SQLcontextStackSize)
        return false;
    // Without a thread context an empty reference is pushed, which keeps pushes and pops paired.
    RECREF context;
    if (dmthreadctx* t = DMthreadCtx())
        context = t->methodContext;
    stack.entries.push_back(context);
    return true;
}

void SQLpopContext(bool pushed)
{
    // The flag must come from the matching push. Popping after a skipped push would remove the
    // context of an outer call.
    if (pushed && !stack.entries.empty())
        stack.entries.pop_back();
}

bool SQLcallbackContext(RECREF& out)
{
    if (stack.entries.empty())
        return false;
    // A copy is handed out, so it stays valid after the entry is popped.
    out = stack.entries.back();
    return true;
}

