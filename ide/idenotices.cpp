// Calls of the design environment's registered objects: see idenotices.h.
#include "ide/idenotices.h"

#include <memory>

#include "core/rootapp.h"
#include "core/strings.h"
#include "exec/tasks.h"
#include "library/basestart.h"
#include "library/instance.h"
#include "notation/answers.h"
#include "notation/designcalls.h"
#include "notation/item.h"
#include "notation/params.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "values/fldval.h"

namespace {

constexpr int actionMethod = 169;
constexpr int receiveListMethod = 175;

// Whether the session is still one of the list (a called method may have dropped it).
bool sessionListed(const SQLsession* session)
{
    // Only addresses are compared and the sought session is not dereferenced, so a pointer to a
    // session already freed can be passed.
    for (const SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next)
        if (s == session)
            return true;
    return false;
}

// The caller's current task, SQL session and run mode, put back when the call is over; the
// design environment's session is current meanwhile.
class callerScope {
public:
    // The initialisers save the caller's state before the body switches the session. If the design
    // session has no name or is not found, the caller's session stays current.
    callerScope() : task_(TASKcurrent()), session_(SQLglobals().SQLcurrentSession), mode_(RTapp().mode)
    {
        str255 name;
        BASEideSessionName(name);
        if (!name.isEmpty())
            if (SQLsession* own = SQLfindSessionByName(name))
                SQLsetCurrentSession(own);
    }
    ~callerScope()
    {
        // The called method may have closed the caller's task; then the current task is left as it
        // is.
        if (task_ && INSTisValid(task_, 0))
            TASKswapCurrentTask(task_);
        // A session that has left the list is replaced by null, so no dangling pointer becomes
        // current.
        SQLsetCurrentSession(session_ && sessionListed(session_) ? session_ : nullptr);
        RTsetMode(mode_, false, false);
    }
    callerScope(const callerScope&) = delete;
    callerScope& operator=(const callerScope&) = delete;

private:
    taskinst* task_;
    SQLsession* session_;
    int mode_;
};

}  // namespace

void IDEcallMethod(void* task, const char* method, void* item, const std::vector<fldval*>& values, fldval* result)
{
    if (!task || !method || !INSTisValid(task, 0))
        return;
    // Declared before the other locals, so it is destroyed last: the values below are released
    // before the caller's state returns.
    callerScope caller;
    std::vector<fldval*> parameters;
    fldvalbuf itemValue;
    if (item) {
        itemValue.setItemRef(static_cast<notationitem*>(item)->duplicate(nullptr), true);
        parameters.push_back(&itemValue);
    }
    // With an item and two values the method gets three parameters, the item first.
    parameters.insert(parameters.end(), values.begin(), values.end());
    fldvalbuf answer;
    // The call needs an object to answer into, so a null result is replaced by the local one.
    NOTcallTaskMethod(task, str255(method, STRtagInternal), parameters.data(), int(parameters.size()), nullptr,
                      result ? *result : static_cast<fldval&>(answer));
}

// Goes through the task's notation item and, unlike IDEcallMethod, sets up no callerScope, so
// nothing here switches or restores session, task or run mode.
void IDErunAction(void* task, int32_t argument)
{
    if (!task || !INSTisValid(task, 0))
        return;
    std::unique_ptr<notationitem> item(NOTinstanceItemOf(task));
    if (!item)
        return;
    fldvalbuf value;
    value.setLong(argument);
    fldval* parameters[] = {&value};
    notationparams block(item.get(), nullptr, parameters, -1);
    fldvalbuf answer;
    item->callMethod(actionMethod, 0, 0, block, answer);
}

void IDEsendList(void* task, fldval& list)
{
    if (!task || !INSTisValid(task, 0))
        return;
    std::unique_ptr<notationitem> item(NOTinstanceItemOf(task));
    if (!item)
        return;
    // The caller's own list is passed by address; no copy is made here.
    fldval* parameters[] = {&list};
    notationparams block(item.get(), nullptr, parameters, -1);
    fldvalbuf answer;
    item->callMethod(receiveListMethod, 0, 0, block, answer);
}
