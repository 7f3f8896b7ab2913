// The notation items of tasks: see taskitems.h.
#include "exec/taskitems.h"

#include <memory>
#include <vector>

#include "calc/valueref.h"
#include "core/errors.h"
#include "core/services.h"
#include "exec/services.h"
#include "exec/tasks.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/services.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/vargroups.h"
#include "values/fldval.h"

namespace {

constexpr int kTaskVarsGroup = 106;
constexpr int kNameProperty = 1;
constexpr int kNameLookup = 40;
constexpr int kNumberLookup = 41;
constexpr int kIdeTaskObject = 9;

bool isRemote(const taskinst* t) { return t && t->kind == INSTkindRemoteTask; }

// What every instance answers of itself (its class, library, class kind, ancestry, methods and
// instance variables, its task and whether it is private to it, a new name, and whether it may
// close and closing it): a task is asked through its task item, whichever root step reached it.
// Its name is read by the task item itself.
bool isInstanceMember(int m1)
{
    switch (m1) {
    case NOTidName:
    case NOTidTaskOwned:
    case NOTidOwnerTask:
    case NOTidMethods:
    case NOTidClass:
    case NOTidLib:
    case NOTidClassKind:
    case NOTidInherits:
    case NOTidInstVars:
    case NOTidClose:
    case NOTidCanClose: return true;
    default: return false;
    }
}

// The request's values, evaluated once: for a set (mode 9) the first is the value.
struct requestValues {
    std::vector<std::unique_ptr<fldval>> owned;
    std::vector<fldval*> values;
    explicit requestValues(const notationparams& params)
    {
        for (int n = 1; n <= params.count(); ++n) {
            owned.push_back(std::make_unique<fldval>());
            params.get(n, *owned.back());
            values.push_back(owned.back().get());
        }
    }
};

notationitem* defaultParent(taskinst* task)
{
    return NOTnewPlainItem(int16_t(isRemote(task) ? TASKremoteGroupId : TASKgroupId), NOTnewItem());
}

// The item a value refers to, when it is one.
notationitem* itemOf(fldval& value)
{
    notationitem* it = value.type() == fftItemRef ? value.getItemRef(false, true) : nullptr;
    return it && NOTisItem(it) ? it : nullptr;
}

}  // namespace

taskitem::taskitem(taskinst* task, notationitem* parent, int16_t id, int32_t kind)
    // Its members (properties, methods, the task variables' group) are asked of it: any id may
    // follow it in a path.
    : notationitem(kind, parent ? parent : defaultParent(task), id, NOTfullChildList()), task_(task),
      taskSerial_(task ? task->serial : 0)
{}

taskinst* taskitem::task() const { return task_ && INSTisLive(task_, taskSerial_, false, false) ? task_ : nullptr; }

notationitem* taskitem::duplicate(uint32_t* serialOut)
{
    auto* d = new taskitem(task(), nullptr, id(), kind());
    giveFlagsTo(*d);
    if (serialOut)
        *serialOut = d->serial();
    return d;
}

bool taskitem::isSameItem(const RECREF& ctx, notationitem* other)
{
    if (!other || other->kind() != kind() || !NOTisItem(other))
        return false;
    return static_cast<taskitem*>(other)->task() == task() && notationitem::isSameItem(ctx, other);
}

// The task is an instance: its class's methods answer by name through its item, as they do
// through $ctask inside the task.
bool taskitem::getObjectRef(void** instance, CLASSREF* cls, bool flag)
{
    taskinst* t = flag ? nullptr : task();
    if (!t)
        return false;
    if (instance)
        *instance = t;
    if (cls)
        *cls = t->cls;
    return true;
}

// An item made where no task runs (a library being built): what follows it, a method of the
// task's class among them, is looked up at run time.
bool taskitem::isValid(bool check) { return task_ && notationitem::isValid(check); }

// The task's top window as a step of a path ($ctask.$topwindow.$name): the window's own item, as
// the call $topwindow() answers it.
notationitem* taskitem::makeChild(const RECREF& ctx, int16_t id)
{
    if (id == NOTidTopWindow)
        if (taskinst* t = task())
            if (void* item = SVCask(EXECserviceTable().tasks.firstWindowItem, nullptr, static_cast<void*>(t))) {
                auto* window = static_cast<notationitem*>(item);
                window->setParent(this, false);
                return window;
            }
    return notationitem::makeChild(ctx, id);
}

int taskitem::contextOf(RECREF& out)
{
    taskinst* t = task();
    if (!t)
        return 0;
    out = t->levelContext;
    return 1;
}

int taskitem::taskCall(taskinst* t, int m1, int m2, notationparams& params, fldval& result)
{
    if (kind() == TASKremoteItemKind) {
        if (m1 == 0 && m2 == 0) {
            result.setItemRef(TASKnewTaskItem(t, nullptr, 0), true);
            return 1;
        }
        if (m1 == 0 && (m2 == 9 || m2 == 10)) {
            NOTsetBool(result, false);
            return 1;
        }
    }
    requestValues request(params);
    if (t->attribute(m1, m2, request.values, result))
        return 1;
    if (m1 == 0 && m2 == 0) {
        result.setItemRef(TASKnewTaskItem(t, nullptr, 0), true);
        return 1;
    }
    // The task is an instance: its name is the instance's (its class's name unless it was opened
    // under another), whichever root step reached it.
    if (m1 == kNameProperty && m2 == 0) {
        result.setChar(t->name, 0);
        result.makeOwnCopy();
        return 1;
    }
    // The current task's variables by name, and by number (the stored form of a task variable
    // in a method line is the current task's variable of that number).
    if ((m1 == kNameLookup || m1 == kNumberLookup) && m2 == 0 && (kind() == TASKcurrentItemKind || t == TASKcurrent()))
        return NOTvarGroupCall(this, t->levelContext, REFkindTaskVar, 0, 0, false, kTaskVarsGroup, m1, 0, params,
                               result);
    // Its group of task variables, for the task's own methods.
    if (m1 == kTaskVarsGroup && (kind() == TASKcurrentItemKind || t == TASKcurrent()))
        return NOTvarGroupCall(this, t->levelContext, REFkindTaskVar, 0, 0, false, m1, m2, 0, params, result);
    return 0;
}

int taskitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The active-task step takes a task as its value, whether the assignment names the step
    // itself (9, 10) or the step's value member (0 with 9, 10).
    const int op = m1 == 0 ? m2 : m2 == 0 ? m1 : 0;
    if (kind() == TASKactiveItemKind && m3 == 0 && (op == 9 || op == 10)) {
        if (op == 10) {
            NOTsetBool(result, true);
            return 1;
        }
        fldval value;
        params.get(1, value);
        notationitem* it = itemOf(value);
        // Any item of a task will do: a task of the group, the current, active or default one.
        taskinst* chosen = TASKofItem(it);
        // Setting the task active shows it; an active task is only brought to the front again.
        if (chosen) {
            TASKsetActiveTask(chosen, false);
            SVCtell(EXECserviceTable().tasks.frontWindow, static_cast<void*>(chosen));
        }
        NOTsetBool(result, chosen != nullptr);
        return 1;
    }
    taskinst* t = task();
    if (t && m3 == 0)
        if (int r = taskCall(t, m1, m2, params, result))
            return r;
    if (t && isInstanceMember(m1) && INSTattribute(*t, this, m1, m2, m3, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* TASKnewTaskItem(taskinst* task, notationitem* parent, int16_t id)
{
    return new taskitem(task, parent, id, isRemote(task) ? TASKremoteItemKind : TASKitemKind);
}

taskinst* TASKofItem(notationitem* item)
{
    if (!item || !NOTisItem(item))
        return nullptr;
    switch (item->kind()) {
    case TASKitemKind:
    case TASKremoteItemKind:
    case TASKcurrentItemKind:
    case TASKactiveItemKind:
    case TASKdefaultItemKind: return static_cast<taskitem*>(item)->task();
    default: return nullptr;
    }
}

notationitem* TASKrootChild(int id, const RECREF&)
{
    taskinst* t = nullptr;
    switch (id) {
    case TASKcurrentItemKind: t = TASKcurrent(); break;
    case TASKactiveItemKind:
        t = TASKactive();
        // The design environment's own task is no task to the application.
        if (void* ide = BASEfindIdeObject(kIdeTaskObject); t && ide && static_cast<void*>(t) == ide)
            t = nullptr;
        break;
    case TASKdefaultItemKind: t = TASKdefault(); break;
    default: return nullptr;
    }
    // The item carries the root's id itself, so that a stored path names it by that id (and a
    // task variable under it by its number).
    return new taskitem(t, nullptr, int16_t(id), id);
}

// ---- the task groups of the root

namespace {

bool visible(taskinst* t) { return t && !INSTisHiddenFromTask(t, true); }

bool inGroup(taskinst* t, int group) { return visible(t) && isRemote(t) == (group == TASKremoteGroupId); }

// The member under a copy of the chain down to the group step, as an owned reference.
void member(int group, notationparams& params, taskinst* t, fldval& result)
{
    if (!t) {
        NOTsetEmptyRef(result);
        return;
    }
    notationitem* step = params.item ? params.item->findAncestor(group, group) : nullptr;
    notationitem* base = step ? step->clone() : nullptr;
    if (!base)
        base = NOTnewPlainItem(int16_t(group), NOTnewItem());
    result.setItemRef(TASKnewTaskItem(t, base, 0), true);
}

taskinst* taskOfParameter(const notationparams& params, int n)
{
    fldval v;
    params.get(n, v);
    return TASKofItem(itemOf(v));
}

taskinst* nextInGroup(taskinst* after, int group)
{
    taskinst* cursor = after;
    while (TASKnextTask(cursor))
        if (inGroup(cursor, group))
            return cursor;
    return nullptr;
}

// Add: parameter k the task class (a name among task classes or a class item), k+1 the instance
// name, the rest the construction's values. A class's own open call comes here on behalf of its
// class item: the class is that item, and its parameters begin with the instance name.
taskinst* openThroughGroup(notationparams& params, int k, int& error)
{
    error = 0;
    CLASSREF cls;
    int kind = 0;
    if (!APPFMTclassOfGroupAdd(params, k, cls, kind) ||
        (kind != INSTkindTask && kind != INSTkindRemoteTask)) {
        error = TASKerrNoClassName;
        return nullptr;
    }
    str255 instanceName;
    NOTparamText(params, k + 1, instanceName);
    requestValues request(params);
    std::vector<fldval*> rest;
    for (int n = k + 2; n <= params.count(); ++n)
        rest.push_back(request.values[size_t(n) - 1]);
    std::vector<fldval> copies(rest.size());
    for (size_t i = 0; i < rest.size(); ++i)
        copies[i].assign(*rest[i]);
    taskinst* made = nullptr;
    int r = TASKopen(cls, instanceName.length() ? &instanceName : nullptr,
                             copies.empty() ? nullptr : copies.data(), int(copies.size()), nullptr, made);
    if (r >= 100)
        error = r;
    // The class becomes a recently edited one, for its design and for its methods.
    if (made)
        if (const auto& recent = LIBserviceTable().classMenuUpdate) {
            recent(LIBclassMenuDesign, cls.library, cls.number);
            recent(LIBclassMenuMethods, cls.library, cls.number);
        }
    return made;
}

}  // namespace

bool TASKrunningTaskNumber(int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 != 0 || m3 != 0)
        return false;
    void* instance = NOTcallContext(params).getInstance();
    const appinst* task = nullptr;
    if (instance && INSTisValid(instance, 0)) {
        auto* level = static_cast<instlevel*>(instance);
        const appinst* whole = level->instance && INSTisValid(level->instance, 0) ? level->instance : nullptr;
        task = whole && whole->task && INSTisValid(whole->task, 0) ? whole->task : nullptr;
    }
    result.setLong(task ? int32_t(task->serial) : 0);
    return true;
}

bool TASKrootGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != TASKgroupId && m1 != TASKremoteGroupId)
        return false;
    const bool remote = m1 == TASKremoteGroupId;
    if (m3 == NOTidAvailable && m2 >= NOTidAdd && m2 <= NOTidInsertAfter) {
        result.setLong(!remote && m2 == NOTidAdd ? 1 : 0);
        return true;
    }
    switch (m3 == 0 ? m2 : -1) {
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        taskinst* t = name.length() ? TASKfindByName(name) : nullptr;
        member(m1, params, inGroup(t, m1) ? t : nullptr, result);
        return true;
    }
    case NOTidFirst: member(m1, params, nextInGroup(nullptr, m1), result); return true;
    case NOTidNext: {
        taskinst* after = taskOfParameter(params, 1);
        member(m1, params, after ? nextInGroup(after, m1) : nullptr, result);
        return true;
    }
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: {
        if (remote)
            return false;
        int error = 0;
        taskinst* made = openThroughGroup(params, m2 == NOTidAdd ? 1 : 2, error);
        member(m1, params, error ? nullptr : made, result);
        return true;
    }
    case NOTidRemove: {
        if (remote)
            return false;
        taskinst* t = taskOfParameter(params, 1);
        result.setLong(visible(t) && !t->isDefault() && t->requestClose(true, true) ? 1 : 0);
        return true;
    }
    default: break;
    }
    if (m2 == NOTidValue && m3 == NOTidValue)
        return false;  // the group step itself: the root answers it
    int description = remote ? 0 : m2 >= NOTidAdd && m2 <= NOTidInsertAfter ? 1934 : m2 == NOTidRemove ? 1935 : 0;
    return NOTgetCommonProperty(root, remote ? TASKremoteItemKind : TASKitemKind, remote ? 0 : 32513, 0, description,
                                m1, m2, m3, params, result) != 0;
}
