// The remote tasks group of the root ($root.$remotetasks): see formrequests.h.
#include "server/formrequests.h"
#include "server/livegroup.h"

#include "core/queue.h"
#include "core/strings.h"
#include "exec/tasks.h"
#include "library/instance.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "values/fldval.h"

// Finds the open remote tasks and answers the notation of the root's group of them. RTrootGroup
// accepts only that group's id and passes the request to SRVliveGroupAttribute with a remoteTasks
// object, which looks tasks up by position, name or parameter. The walk by position goes through
// RTnextRemoteTask, which holds the queue lock while it searches.
remotetaskinst* RTnextRemoteTask(remotetaskinst* position)
{
    qlockGuard lock;
    appinst* cursor = position;
    // The call moves the cursor on, so a hidden task is simply passed over.
    while (INSTnextOfKind(cursor, INSTkindRemoteTask, false))
        if (auto* task = dynamic_cast<remotetaskinst*>(cursor); task && !INSTisHiddenFromTask(task, true))
            return task;
    return nullptr;
}

namespace {

// The open remote tasks, as the root lists them.
class remoteTasks : public SRVliveGroup {
public:
    appinst* next(appinst* after) override { return RTnextRemoteTask(static_cast<remotetaskinst*>(after)); }
    appinst* findName(const str255& name) override
    {
        return dynamic_cast<remotetaskinst*>(INSTfindByName(INSTkindRemoteTask, name));
    }
    appinst* ofParameter(const notationparams& params, int n) override
    {
        fldvalbuf v;
        params.get(n, v);
        notationitem* item = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        if (!item || !NOTisItem(item))
            return nullptr;
        // An item counts only if it leads to an instance that is live and a remote task; otherwise
        // the result is null.
        instlevel* level = INSTgetFromObject(item);
        appinst* instance = level && level->instance ? level->instance : nullptr;
        return instance && instance->kind == INSTkindRemoteTask && INSTisLive(instance, 0, false, false)
                   ? dynamic_cast<remotetaskinst*>(instance)
                   : nullptr;
    }
};

}  // namespace

bool RTrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidRemoteTasks)
        return false;
    remoteTasks tasks;
    return SRVliveGroupAttribute(tasks, NOTidRemoteTasks, 0, root, m2, m3, params, result);
}
