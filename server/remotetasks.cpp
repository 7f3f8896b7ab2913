// The remote tasks group of the root ($root.$remotetasks): see formrequests.h.
#include "server/formrequests.h"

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

remotetaskinst* RTnextRemoteTask(remotetaskinst* position)
{
    qlockGuard lock;
    appinst* cursor = position;
    while (INSTnextOfKind(cursor, INSTkindRemoteTask, false))
        if (auto* task = dynamic_cast<remotetaskinst*>(cursor); task && !INSTisHiddenFromTask(task, true))
            return task;
    return nullptr;
}

namespace {

void taskMember(notationparams& params, remotetaskinst* task, fldval& result)
{
    if (!task) {
        NOTsetEmptyRef(result);
        return;
    }
    // The member is the task's instance, as $ctask is in its own methods.
    notationitem* item = INSTnewItemRef(task, nullptr, 0);
    if (notationitem* parent = item->parent()) {
        item->setParent(nullptr, false);
        delete parent;
    }
    NOTmemberUnderGroup(NOTidRemoteTasks, params, item, result);
}

// The remote task a parameter's item stands for (null when it is none, or gone).
remotetaskinst* taskOfParameter(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    notationitem* item = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!item || !NOTisItem(item))
        return nullptr;
    instlevel* level = INSTgetFromObject(item);
    appinst* instance = level && level->instance ? level->instance : nullptr;
    return instance && instance->kind == INSTkindRemoteTask && INSTisLive(instance, 0, false, false)
               ? dynamic_cast<remotetaskinst*>(instance)
               : nullptr;
}

}  // namespace

bool RTrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidRemoteTasks)
        return false;
    // A remote task comes with its client's connect and goes with its disconnect: nothing is
    // added or removed here.
    if (m3 == NOTidAvailable && m2 >= NOTidAdd && m2 <= NOTidInsertAfter) {
        result.setLong(0);
        return true;
    }
    switch (m3 == 0 ? m2 : -1) {
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        appinst* found = name.length() ? INSTfindByName(INSTkindRemoteTask, name) : nullptr;
        taskMember(params, dynamic_cast<remotetaskinst*>(found), result);
        return true;
    }
    case NOTidFirst: taskMember(params, RTnextRemoteTask(nullptr), result); return true;
    case NOTidNext: {
        remotetaskinst* after = taskOfParameter(params, 1);
        taskMember(params, after ? RTnextRemoteTask(after) : nullptr, result);
        return true;
    }
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: NOTsetEmptyRef(result); return true;
    case NOTidRemove: result.setLong(0); return true;
    default: break;
    }
    if (m2 == NOTidValue && m3 == NOTidValue)
        return false;  // the group step itself: the root answers it
    return NOTgetCommonProperty(root, 0, 0, 0, 0, m1, m2, m3, params, result) != 0;
}
