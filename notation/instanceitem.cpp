// Instances in the notation: see instanceitem.h.
#include "notation/instanceitem.h"

#include <vector>

#include "calc/constants.h"
#include "core/errors.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/namelists.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/classmethods.h"
#include "notation/errnums.h"
#include "notation/itemmakers.h"
#include "notation/libraryitem.h"
#include "notation/memberitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "notation/vargroups.h"
#include "notation/variableitem.h"
#include "rows/recdef.h"

namespace {

// A request arrives as up to three ids: m1 names the member, m2 what is asked of it and m3 a
// further step. So m1 idName with m2 idRead reads an instance's name, with idAssign sets it, and
// with idCanAssign asks whether it can be set.
constexpr int idName = NOTidName;
constexpr int idRead = NOTidValue;
constexpr int idAssign = NOTidAssign;
constexpr int idCanAssign = NOTidCanAssign;
constexpr int idBuiltIn = NOTidObj;
constexpr int idFindName = NOTidFindName;
constexpr int idInstance = NOTidCInst;
constexpr int groupClassKinds = 29;
constexpr int textNoReason = 845;
// While either of these error codes is pending, NOTreportMethodNotFound returns without reporting
// anything.
constexpr int32_t pendingQuiet1 = 101438;
constexpr int32_t pendingQuiet2 = 108740;
constexpr int menuKind = 5;
constexpr int reportPrintSection = 773;

// Null when the service table has no currentTask entry, so callers compare the result with a task
// and must not dereference it unchecked.
appinst* currentTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

// A null item becomes an empty reference instead of a failure, so the result of a search or an
// item maker can be passed straight in and the request still counts as answered.
void giveItem(fldval& result, notationitem* item)
{
    if (item)
        result.setItemRef(item, true);
    else
        NOTsetEmptyRef(result);
}

// The variable of a name among the variables of a kind of each level from level on.
notationitem* variableOnLevels(instlevel* from, int32_t kind, const strxxx& name)
{
    // The walk starts at the given level and follows next, and the first level with a matching
    // column wins. A variable of a nearer level therefore hides one of the same name further along
    // the chain.
    for (instlevel* level = from; level; level = level->next.get()) {
        bool owned = false;
        // The call reports through owned whether this function has to delete the definition. The
        // column number found is the variable's number, counted from 1, so 0 can stand for not
        // found.
        recdef* def = NOTgetVarDefinition(level->levelContext, kind, -1, 0, false, owned);
        int found = 0;
        for (int c = 1; def && c <= RECDEFcolumnCount(def) && !found; ++c) {
            str255 column;
            RECDEFgetColumnName(*def, c, column);
            // Case is ignored unless the level's library has flag6 set. The class is tested first
            // because a level without one has no library to ask.
            bool ignoreCase = !CLASSREF::exists(level->cls) || !level->cls.library->settings.flag6;
            if (column.length() == name.length() && column.compare(name, ignoreCase) == 0)
                found = c;
        }
        // The definition is released before either way out of the turn; the new item needs just
        // the column number, which outlives it.
        if (owned)
            RECDEFdelete(def);
        if (found)
            return NOTnewVariableItem(level->levelContext, kind, int16_t(found), nullptr, 0);
    }
    return nullptr;
}

// The first class variable of the name along the calling context's chain, the context itself
// not tested (at most 9 steps).
notationitem* classVariableOfCaller(const notationparams& params, const strxxx& name)
{
    // This is a copy because toParent moves it along the chain; the caller's own context must stay
    // where it is.
    RECREF at = NOTcallContext(params);
    for (int step = 0; step < 9; ++step) {
        // Moving up before looking is what leaves the calling context itself untested. The search
        // ends early when there is no further parent.
        if (!at.toParent(true))
            return nullptr;
        bool owned = false;
        recdef* def = NOTgetVarDefinition(at, REFkindClassVar, -1, 0, true, owned);
        int found = 0;
        for (int c = 1; def && c <= RECDEFcolumnCount(def) && !found; ++c) {
            str255 column;
            RECDEFgetColumnName(*def, c, column);
            // Case is ignored here whatever the library's settings, unlike in variableOnLevels.
            if (column.length() == name.length() && column.compare(name, true) == 0)
                found = c;
        }
        if (owned)
            RECDEFdelete(def);
        if (found)
            return NOTnewVariableItem(at, REFkindClassVar, int16_t(found), nullptr, 0);
    }
    return nullptr;
}

// The instance of the calling context, when there is one.
instlevel* callerLevel(const notationparams& params)
{
    const RECREF& ctx = NOTcallContext(params);
    void* instance = ctx.getInstance();
    // The context holds a bare pointer, so it is checked with INSTisValid before it is treated as
    // a level; an instance that has gone gives null.
    return instance && INSTisValid(instance, 0) ? static_cast<instlevel*>(instance) : nullptr;
}

// Runs a method of line 0 of the level's class with the number (or, when given, the name),
// passing the call on.
bool runClassMethod(instlevel& level, notationitem* item, int m1, int m2, int m3, notationparams& params,
                    fldval& result, const strxxx* name = nullptr)
{
    // An object or table made on first use is constructed before a method of its class runs on
    // it, whatever the method is named: one named like a built-in ($add) too.
    if (level.isInstance() && m1 != INSTmethodDestruct && !level.instance->readyForUse())
        return true;
    INSTcall call;
    call.item = item;
    call.line = 0;
    call.name = name;
    // With a name the number is 0, so the method is looked up by name. The id asked for still goes
    // into targetMethod below: a $count call made by name has number 0 but keeps the id of $count
    // as its target.
    call.number = name ? 0 : m1;
    call.m2 = m2;
    call.m3 = m3;
    call.notation = &params;
    call.variables = level.variables;
    call.count = params.count();
    call.result = &result;
    // The same params object can already be serving an outer call, so its target fields are saved
    // here and put back after the call, whether or not a method ran.
    notationitem* oldTarget = params.targetItem;
    const int16_t oldMethod = params.targetMethod, oldExtra = params.targetExtra;
    params.targetItem = item;
    params.targetMethod = int16_t(m1);
    params.targetExtra = int16_t(m2);
    bool handled = level.callMethodDirect(call);
    params.targetItem = oldTarget;
    params.targetMethod = oldMethod;
    params.targetExtra = oldExtra;
    return handled;
}

// The class, library or instance item of a level asked for the names that follow it on the path.
int askOwnItem(instlevel& level, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The path moves one step to the left: for $class.$name the class item is made here and m2,
    // the id of $name, is what it is asked first, with m3 as the next step. The caller has already
    // checked that the class exists, which the class and library branches rely on.
    notationitem* own = m1 == NOTidClass
                            ? APPFMTnewClassItem(level.levelContext, level.cls.library, level.cls.number,
                                                 level.cls.library->getClassKind(level.cls.number), nullptr, 0)
                        : m1 == NOTidInst ? INSTnewItemRef(&level, nullptr, 0)
                                          : NOTnewLibraryItem(level.levelContext, level.cls.library, nullptr, 0);
    return NOTaskMadeItem(own, m2, m3, params, result);
}

// Works in two passes. The first switch takes members that can be followed by further names; what
// is left must be a plain request to reach the second switch. A return of 0 means not answered
// here, and INSTattribute then goes on to instanceAttribute.
int levelAttribute(instlevel& level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const bool exists = CLASSREF::exists(level.cls);
    switch (m1) {
    case NOTidTaskVars: {
        appinst* task = level.instance ? level.instance->task : nullptr;
        if (!level.hasClass() || !task || !INSTisValid(task, 0))
            return 0;
        const RECREF& caller = NOTcallContext(params);
        // Task variables are given just to code running in the same task as the instance; any
        // other caller gets no answer.
        if (caller.getTaskInstance() != task)
            return 0;
        return NOTvarGroupCall(item, task->levelContext, REFkindTaskVar, -1, 0, false, m1, m2, m3, params, result);
    }
    case NOTidInstVars: {
        if (!level.hasClass())
            return 0;
        // Instance variables are open to code running on this same level, and to an instance whose
        // class is in the same library. Failing both, they are open when the level's library has
        // no owning task.
        instlevel* caller = callerLevel(params);
        bool allowed = caller == &level || (caller && caller->instance && CLASSREF::exists(caller->instance->cls) &&
                                            caller->instance->cls.library == level.cls.library);
        if (!allowed && exists)
            allowed = !level.cls.library->owningTask;
        if (!allowed)
            return 0;
        return NOTvarGroupCall(item, level.levelContext, REFkindInstanceVar, -1, 0, false, m1, m2, m3, params, result);
    }
    case 153: return INSTlineMethodsGroup(level, 0, item, m1, m2, m3, params, result);
    case NOTidClass:
    case NOTidLib:
    case NOTidInst:
        // A name after the class, the library or the instance ($cinst.$class.$name) is that
        // item's to answer.
        if (m2 != 0 && exists)
            return askOwnItem(level, m1, m2, m3, params, result);
        break;
    default: break;
    }
    // From here on a second name is refused, except m2 of 11 on a find by name, which the
    // idFindName case answers with true without searching.
    if (m2 != 0 && !(m1 == idFindName && m2 == 11))
        return 0;
    switch (m1) {
    case NOTidType:
    case NOTidSubType:
    case NOTidLength: NOTtypeConstant(m1, fftItemRef, item ? item->id() : 0, 0, result); return 1;
    case NOTidClass:
        if (!exists)
            return 0;
        giveItem(result, APPFMTnewClassItem(level.levelContext, level.cls.library, level.cls.number,
                                            level.cls.library->getClassKind(level.cls.number), nullptr, 0));
        return 1;
    case NOTidLib:
        if (!exists)
            return 0;
        giveItem(result, NOTnewLibraryItem(level.levelContext, level.cls.library, nullptr, 0));
        return 1;
    case NOTidInst: giveItem(result, INSTnewItemRef(&level, nullptr, 0)); return 1;
    case idFindName: {
        if (m3 != 0)
            return 0;
        if (m2 == 11) {
            NOTsetBool(result, true);
            return 1;
        }
        str255 name;
        NOTparamText(params, 1, name);
        // Every level is searched for instance variables before any class variable is considered.
        // An instance variable found far along the chain therefore wins over a class variable of
        // the same name on the first level.
        notationitem* found = variableOnLevels(&level, REFkindInstanceVar, name);
        if (!found)
            found = variableOnLevels(&level, REFkindClassVar, name);
        giveItem(result, found);
        return 1;
    }
    case NOTidClassKind: {
        // A level without an existing class falls back on its own kind. The kind is then answered
        // as the constant of that value, or as the bare number when the group has no such
        // constant.
        int kind = level.hasClass() && exists ? level.cls.library->getClassKind(level.cls.number) : level.kind;
        int16_t constant = 0;
        if (CALCfindConstByValue(14, groupClassKinds, kind, constant))
            result.setConst(constant);
        else
            result.setLong(kind);
        return 1;
    }
    case NOTidInherits: {
        fldvalbuf given;
        params.getItem(1, given);
        // Anything but a reference to a class item leaves named unusable and the answer false; a
        // class given as text is not looked up.
        notationitem* named = given.type() == fftItemRef ? given.getItemRef(false, true) : nullptr;
        bool is = false;
        if (named && NOTisItem(named) && named->kind() == NOTkindClass) {
            const CLASSREF& want = static_cast<APPFMTclassItem*>(named)->ref();
            // The walk begins with the level itself, so an instance also inherits from its own
            // class. Library and number must both agree, since class numbers are told apart by
            // their library: class 12 of one library does not match class 12 of another.
            for (instlevel* l = &level; l && !is; l = l->next.get())
                is = l->cls.library == want.library && l->cls.number == want.number;
        }
        NOTsetBool(result, is);
        return 1;
    }
    case NOTidOwnerTask: {
        appinst* task = level.instance ? level.instance->task : nullptr;
        const auto& s = NOTserviceTable();
        // No task, a task that has ended or an absent service all give an empty reference, and the
        // request still counts as answered.
        giveItem(result, task && INSTisValid(task, 0) && s.newTaskItem ? s.newTaskItem(task) : nullptr);
        return 1;
    }
    default: return 0;
    }
}

// A menu counts as installed when the service places it at position 1 or higher; without the
// service no menu does.
bool installedMenu(appinst& instance)
{
    const auto& s = NOTserviceTable();
    return instance.kind == menuKind && s.menuBarPosition && s.menuBarPosition(&instance) > 0;
}

int instanceAttribute(appinst& inst, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // Closing and asking whether closing is possible depend on this: a request without parameters,
    // such as a plain read of the member, answers false and closes nothing.
    const bool asMethod = params.hasParams();
    switch (m1) {
    case idName:
        // The name is given when there is no item or the item has id 0. An item reached under
        // another id gets 0 here, leaving the request to whatever is asked next.
        if (m2 == idRead && m3 == 0 && (!item || item->id() == 0)) {
            fldval name;
            name.setChar(inst.name, 0);
            result.assign(name);
            // The local value ends with this block and the instance can be renamed or closed
            // later, so the result is made to hold its own text.
            result.makeOwnCopy();
            return 1;
        }
        if (m2 == idAssign) {
            str255 name;
            NOTparamText(params, 1, name);
            NOTsetBool(result, inst.setName(&name, false));
            return 1;
        }
        if (m2 == idCanAssign) {
            NOTsetBool(result, true);
            return 1;
        }
        return 0;
    case NOTidTaskOwned:
        if (m2 == idRead) {
            NOTsetBool(result, (inst.flags & INSTprivate) != 0);
            return 1;
        }
        if (m2 == idAssign) {
            // Object instances, installed menus and callers running in another task get false and
            // the flag stays as it was. This still returns 1, so the refusal is the final answer.
            if (inst.kind == INSTkindObject || installedMenu(inst) || currentTask() != inst.task) {
                NOTsetBool(result, false);
                return 1;
            }
            fldvalbuf on;
            params.get(1, on);
            if (on.getLong())
                inst.flags |= INSTprivate;
            else
                inst.flags &= uint8_t(~INSTprivate);
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 == idCanAssign) {
            NOTsetBool(result, inst.kind != INSTkindObject);
            return 1;
        }
        return 0;
    case NOTidClose:
        if (m2 != 0)
            return 0;
        // The order of the tests matters: requestClose has an effect and runs last, after the
        // parameters and the hidden test have passed. The instance may be gone when it returns, so
        // nothing after this touches inst.
        NOTsetBool(result, asMethod && !INSTisHiddenFromTask(&inst, true) && inst.requestClose(true, true));
        return 1;
    case NOTidCanClose:
        if (m2 != 0)
            return 0;
        // Applies the same two tests as the close request, then asks about usability from the
        // current task instead of closing.
        NOTsetBool(result,
                   asMethod && !INSTisHiddenFromTask(&inst, true) && inst.isUsableFrom(false, currentTask(), false));
        return 1;
    case 329:
        if (m2 != 0)
            return 0;
        NOTsetBool(result, true);
        return 1;
    default: return 0;
    }
}

}  // namespace

// ---- the instance item

instanceitem::instanceitem(instlevel* lvl, notationitem* parent, int16_t id, uint32_t* serialOut)
    : instanceitem(NOTkindInstance, lvl, parent, id, serialOut)
{}

// The serial is taken once, while the level is known to be valid, and 0 records that there was no
// valid level. It lets level() tell the original level from another one that later occupies the
// same address.
instanceitem::instanceitem(int32_t kind, instlevel* lvl, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(kind, parent, id, NOTfullChildList(), serialOut), level_(lvl),
      levelSerial_(lvl && INSTisValid(lvl, 0) ? lvl->serial : 0)
{}

// Methods that work on the level must come through here each time and not keep the pointer: once
// the instance closes, this gives null while level_ still holds the old address.
instlevel* instanceitem::level() const { return levelSerial_ && INSTisValid(level_, levelSerial_) ? level_ : nullptr; }

notationitem* instanceitem::duplicate(uint32_t* serialOut)
{
    // The copy is made without a level and then given the stored pointer and serial. Passing
    // level_ to the constructor would read a fresh serial, so a copy of a stale reference could
    // come to life on a new level at the same address.
    auto* d = new instanceitem(nullptr, nullptr, id(), serialOut);
    d->level_ = level_;
    d->levelSerial_ = levelSerial_;
    giveFlagsTo(*d);
    return d;
}

bool instanceitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != NOTkindInstance)
        return false;
    auto* o = static_cast<instanceitem*>(other);
    // The stored values are compared, not the live levels, so two references to one closed
    // instance remain the same item.
    return o->level_ == level_ && o->levelSerial_ == levelSerial_;
}

// Answers just the request made with the flag off, and fails once the instance has closed. Either
// output may be null when the caller does not need it.
bool instanceitem::getObjectRef(void** instance, CLASSREF* cls, bool flag)
{
    if (flag)
        return false;
    instlevel* l = level();
    if (!l)
        return false;
    if (instance)
        *instance = l;
    if (cls)
        *cls = l->cls;
    return true;
}

namespace {

// The group below the root whose members are the open instances of a kind, or 0.
int groupOfInstances(const instlevel* level)
{
    // A level that is not the instance itself, such as one for an inherited class, belongs to no
    // group and gives 0.
    if (!level || !level->isInstance())
        return 0;
    switch (level->instance->kind) {
    case INSTkindWindow: return NOTidWindows;
    case LIBkindReport: return NOTidReports;
    case INSTkindMenu: return NOTidMenus;
    case INSTkindTask: return NOTidTasks;
    case LIBkindToolbar: return NOTidToolbars;
    default: return 0;
    }
}

}  // namespace

// An instance that heads its chain ($cinst, a reference handed on) is its name alone, which names
// nothing when read back (a list line stored, a row copied, a full name typed in): it is the member
// of its group.
int instanceitem::headingGroup() { return id() == 0 && !parent() ? groupOfInstances(level()) : 0; }

// Uses the same condition as headingGroup, id 0 and no parent. It gives null when the instance has
// closed, when the level is not the instance's own or when no service supplies the place.
notationitem* instanceitem::headingPlace()
{
    instlevel* l = id() == 0 && !parent() ? level() : nullptr;
    const NOTservices& s = NOTserviceTable();
    return l && l->isInstance() && s.instancePlace ? s.instancePlace(l->instance) : nullptr;
}

bool instanceitem::writeChainItems(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used,
                                   uint8_t& count)
{
    if (int group = headingGroup()) {
        // The count is a single byte, so one more item at 255 would wrap it to 0; the write fails
        // instead. The group token has to precede the base class's items, since the group comes
        // before the instance's name on the path.
        if (count == 255 || !NOTputIdToken(capacity, buffer, used, NOTtokenId, uint16_t(group), false, false))
            return false;
        ++count;
    }
    return notationitem::writeChainItems(ctx, capacity, buffer, used, count);
}

// Returns 1 with the level's context copied to out, or 2 when the instance has closed, leaving out
// untouched.
int instanceitem::contextOf(RECREF& out)
{
    instlevel* l = level();
    if (!l)
        return 2;
    out = l->levelContext;
    return 1;
}

// Asks the live instance first, then reports a member an object does not have, then gives the
// answers any reference can give, even one whose instance has closed. What remains goes to the
// base class.
int instanceitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if ((id() == 983 || id() == 1007) && (m1 == idAssign || m1 == idCanAssign) && m2 == 0)
        if (notationitem* p = parent()) {
            // For an item with one of these two ids that hangs under a table instance, the table
            // decides about assignment, so the request goes to the parent's instance before this
            // item's own.
            instlevel* table = INSTgetFromObject(p);
            if (table && table->instance && table->instance->kind == INSTkindTable)
                return INSTattribute(*table->instance, this, m1, m2, m3, params, result);
        }
    instlevel* l = level();
    if (l && INSTattribute(*l, this, m1, m2, m3, params, result))
        return 1;
    // INSTattribute can run a class method that closes the instance, leaving l dangling, so it is
    // validated again before it is dereferenced here.
    if (l && INSTisValid(l, 0) && INSTreportUnknownMember(*l, this, m1, m2, m3, params, result))
        return 1;
    if (m2 == 0) {
        switch (m1) {
        case NOTidValue: {
            // INSTnewItemRef makes its own validity check and may return null, which giveItem
            // turns into an empty reference. A copy that carries the id of $cinst is reset to 0 so
            // that it refers to this instance and not to whichever one is current where it is
            // used.
            notationitem* ref = l ? INSTnewItemRef(l, nullptr, 0) : clone();
            if (ref && ref->id() == idInstance)
                ref->setId(0);
            giveItem(result, ref);
            return 1;
        }
        case NOTidName:
            if (id() != 0)
                break;
            [[fallthrough]];
        case NOTidDesc: result.setEmptyChar(0); return 1;
        case NOTidType:
        case NOTidSubType:
        case NOTidLength: NOTtypeConstant(m1, fftItemRef, id(), 0, result); return 1;
        case NOTidCanAssign: NOTsetBool(result, false); return 1;
        case idFindName:
            // Without a live instance there are no levels to search, so the name is looked for
            // among the class variables along the caller's chain.
            if (!l) {
                str255 name;
                NOTparamText(params, 1, name);
                giveItem(result, classVariableOfCaller(params, name));
                return 1;
            }
            break;
        default: break;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// ---- the member-name item

membernameitem::membernameitem(const fldval& name, uint32_t* serialOut)
    : notationitem(NOTkindMemberName, nullptr, 0, NOTfullChildList(), serialOut)
{
    // The item can outlive the value it was made from, so it holds its own copy of the name.
    name_.assign(name);
    name_.makeOwnCopy();
}

membernameitem::~membernameitem() = default;

// Takes ownership of the list and deletes any list held before. The row is this name's place in
// it, from which INSTnextMethodNameItem goes on.
void membernameitem::setList(namelist* list, int32_t row)
{
    list_.reset(list);
    row_ = row;
}

// The caller becomes the owner and this item is left without a list, but it keeps its row, so a
// later step from the same item can build a new list and still continue after the same place.
namelist* membernameitem::takeList(int32_t& row)
{
    row = row_;
    return list_.release();
}

notationitem* membernameitem::duplicate(uint32_t* serialOut)
{
    auto* d = new membernameitem(name_, serialOut);
    giveFlagsTo(*d);
    // Each item deletes its own list, so the copy gets a separate one; sharing the pointer would
    // delete it twice.
    if (list_)
        d->setList(new namelist(*list_), row_);
    return d;
}

bool membernameitem::isSameItem(const RECREF& ctx, notationitem* other)
{
    if (!other || other->kind() != NOTkindMemberName)
        return false;
    fldvalbuf a, b;
    a.assign(name_);
    b.assign(static_cast<membernameitem*>(other)->name_);
    return a.compare(b) == 0 && notationitem::isSameItem(ctx, other);
}

void membernameitem::getValue(const RECREF&, fldval& result, bool& separator, bool& quote, bool)
{
    result.assign(name_);
    result.makeOwnCopy();
    separator = true;
    quote = false;
}

bool membernameitem::writeTokens(const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // Its own token kind: a plain text token reads back as a name looked up by name, which a
    // member of an object that is not there yet (a method being compiled) is not.
    return putOwnText(capacity, buffer, used, NOTtokenMemberName, name_);
}

namespace {

// The named method of the object an item stands for; true when it ran.
bool runNamedOnObject(notationitem* owner, const fldval& name, int m1, notationparams& params, fldval& result)
{
    // $inst names the instance of the item before it ($cinst.$inst, a field's $inst): a name
    // after it is that instance's method.
    std::unique_ptr<notationitem> instance;
    if (owner->kind() == 0 && owner->id() == NOTidInst && owner->parent()) {
        fldvalbuf ref;
        // The parent is asked for its instance and the reference is taken out of ref into a holder
        // of the whole function, because owner is used long after ref ends with this block. No
        // reference means the name did not run.
        if (!owner->parent()->callMethod(NOTidInst, 0, 0, params, ref) || ref.type() != fftItemRef)
            return false;
        instance.reset(ref.getItemRef(true, true));
        if (!instance)
            return false;
        owner = instance.get();
    }
    void* object = nullptr;
    CLASSREF cls;
    // Some items answer with the flag off and others with it on, so both are tried; an
    // instanceitem answers the first form alone.
    if (!owner->getObjectRef(&object, &cls, false) && !owner->getObjectRef(&object, &cls, true))
        return false;
    if (!object || !INSTisValid(object, 0))
        return false;
    return INSTrunNamedMethod(*static_cast<instlevel*>(object), owner, name, 0, m1, params, result);
}

}  // namespace

// The item answers a few questions about the name itself, then offers the name to the object its
// parent stands for, then to the services for particular parent kinds. The first to answer ends
// the search, so the order decides who wins. A name nobody knows is reported near the end.
int membernameitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 == 0) {
        switch (m1) {
        case NOTidName:
            if (id() != 0)
                break;
            result.assign(name_);
            result.makeOwnCopy();
            return 1;
        // Refused before the name could be run as a method of the object or reported as missing.
        case NOTidFullName: return 0;
        case NOTidType:
        case NOTidSubType:
        case NOTidLength: NOTtypeConstant(m1, fftChar, 0, 100000000, result); return 1;
        case NOTidMethodClass: result.setLong(0); return 1;
        case NOTidParamCount: result.setLong(999); return 1;
        default: break;
        }
    }
    // Questions about the assignment itself are settled before anything runs: m3 of 7 gives 1, and
    // m3 of 8 gives 999, the figure NOTidParamCount gives above.
    if (m1 == NOTidAssign && m2 == 0 && (m3 == 7 || m3 == 8)) {
        result.setLong(m3 == 7 ? 1 : 999);
        return 1;
    }
    const auto& s = NOTserviceTable();
    notationitem* owner = parent();
    if (owner && runNamedOnObject(owner, name_, m1, params, result))
        return 1;
    if (owner && owner->kind() == 80 && m2 == 0 && s.styleVariantName &&
        s.styleVariantName(owner, name_, m1, params, result))
        return 1;
    if (owner && (owner->kind() == 91 || owner->kind() == 86 || owner->kind() == 80) && s.namedMethod &&
        s.namedMethod(owner, name_, m1, m2, m3, params, result))
        return 1;
    if (owner && owner->kind() == NOTkindVariable) {
        void* object = nullptr;
        if (owner->getObjectRef(&object, nullptr, false) && runNamedOnObject(owner, name_, m1, params, result))
            return 1;
    }
    // A component's own property or method under a component field (kind 25) or a component
    // library's item, by its id: the external layer knows which items those are.
    if (owner && m2 == 0 && (m1 == 0 || m1 == NOTidAssign) && s.componentMemberId)
        if (int member = s.componentMemberId(owner, name_))
            return owner->callMethod(member, m1, 0, params, result);
    // A component's own property under a component field of a class in its stored form.
    if (owner && (owner->kind() == NOTkindWindowField || owner->kind() == NOTkindReportField)) {
        NOTcomponentCall call;
        call.name = &name_;
        call.operation = m1;
        call.subOperation = m2;
        call.params = &params;
        call.result = &result;
        if (NOTcomponentRequest(owner, call))
            return 1;
    }
    // A menu line or a toolbar control runs the method of its line.
    if (owner && (owner->kind() == 59 || owner->kind() == 74) && s.lineNamedMethod &&
        s.lineNamedMethod(owner, name_, m1, params, result))
        return 1;
    // The walk begins with the owner and stops at the nearest item of one of these kinds. That one
    // alone is asked: when it does not know the name, items further up are not tried.
    for (notationitem* a = owner; a; a = a->parent()) {
        const int k = a->kind();
        if (k == 16 || k == 17 || k == 25 || k == 62 || k == 80 || k == 91) {
            if (s.namedMethod && s.namedMethod(a, name_, m1, m2, m3, params, result))
                return 1;
            break;
        }
    }
    // A read or an assignment that nobody took ends here as reported. It is still answered, with
    // an empty value or false, so the base class does not try it again.
    if (m1 == 0 || m1 == NOTidAssign) {
        NOTreportMethodNotFound(this, nullptr, m1, params);
        if (m1 == 0)
            result.setEmptyChar(0);
        else
            NOTsetBool(result, false);
        return 1;
    }
    // A group's methods on a name nothing above answered ($count() of a misspelt name): the name
    // is at fault, as it is when it is read, and its group has no members to give.
    if (m2 == 0 && m3 == 0 && m1 >= NOTidFindName && m1 <= NOTidSendAll) {
        // The id passed is 0 and not m1, so the message names the misspelt name itself instead of
        // the group method asked of it.
        NOTreportMethodNotFound(this, nullptr, 0, params);
        if (m1 == NOTidCount)
            result.setLong(0);
        else
            NOTsetEmptyRef(result);
        return 1;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// ---- functions

bool INSTreportUnknownMember(instlevel& level, notationitem* item, int m1, int m2, int m3,
                             const notationparams& params, fldval& result)
{
    // The names of an object reference's own members stay unreported on an object value too.
    const bool referenceMember = m1 == NOTidReleaseObject || m1 == NOTidCopyObject || m1 == NOTidNamesObject;
    // Limited to plain requests on object instances for ids from 60 up. Construction, destruction,
    // the reference's own members and those in the common child list are left out, since their
    // absence from the class is no error.
    if (m1 < 60 || m2 != 0 || m3 != 0 || params.mayUseInternalIds() || !level.isInstance() ||
        level.instance->kind != INSTkindObject || m1 == INSTmethodConstruct || m1 == INSTmethodDestruct ||
        referenceMember || NOTchildPosition(NOTcommonChildList(), m1) != 0)
        return false;
    // Reported as the name asked for under the path that asked, as a name that is no notation
    // name is.
    str255 text;
    NOTgetItemName(m1, text);
    fldval name;
    name.setChar(text, 0);
    membernameitem asked(name);
    // The path is a clone because it becomes the parent of the temporary item, while the caller's
    // item must keep its own place. With it the message shows the full path to the missing name.
    notationitem* path = item && NOTisItem(item) ? item->clone() : nullptr;
    if (path)
        asked.setParent(path, false);
    NOTreportMethodNotFound(&asked, nullptr, 0, params);
    asked.setParent(nullptr, true);
    result.setEmptyChar(0);
    return true;
}

// Ids below 60 are refused here and handled by name at the end of INSTattribute. Calls allowed to
// use internal ids pass the class by, so the built-in member answers them. False means no method
// ran and the built-in answers are still to be tried.
bool INSTrunOverride(instlevel& level, notationitem* item, int m1, int m2, int m3, notationparams& params,
                     fldval& result)
{
    // A component object's members override the built-in names as a class's methods do.
    return m1 >= 60 && !params.mayUseInternalIds() && (level.hasClass() || level.externalObject) &&
           runClassMethod(level, item, m1, m2, m3, params, result);
}

// For as long as the scope lives, a table instance has a copy of the given item as its root, so
// INSTnewItemRef hands out references to that item instead of to the bare instance. For anything
// but a live table it does nothing.
instrootscope::instrootscope(void* instance, notationitem* item)
{
    if (!item || !NOTisItem(item) || !instance || !INSTisValid(instance, 0))
        return;
    auto* table = static_cast<instlevel*>(instance)->instance;
    if (!table || !INSTisValid(table, 0) || table->kind != INSTkindTable)
        return;
    own_ = item->clone();
    if (!own_)
        ERRoutOfMemory("INSTITEM", __LINE__);
    instance_ = table;
    previous_ = table->rootItem;
    // The method run inside the scope may close the table; the watcher tells the destructor
    // whether instance_ can still be touched.
    watch_ = std::make_unique<INSTwatcher>(table);
    table->rootItem = own_;
}

instrootscope::~instrootscope()
{
    // The former root is put back just when the table is alive and its root is still this scope's
    // copy. If something else has replaced the root meanwhile, that value stays. The copy is
    // deleted in either case.
    if (instance_ && watch_->alive() && instance_->rootItem == own_)
        instance_->rootItem = previous_;
    delete own_;
}

bool INSTobjectOwnsMethodId(notationitem* item, int id)
{
    void* object = nullptr;
    if (id < 60 || !item || !NOTisItem(item) || !item->getObjectRef(&object, nullptr, false) || !object ||
        !INSTisValid(object, 0))
        return false;
    const instlevel* level = static_cast<instlevel*>(object);
    if (!level->instance || level->instance->kind != INSTkindObject)
        return false;
    // The walk starts at the instance's own level even if the item stood for an inherited one, so
    // a method defined by any class along the chain counts. Levels without a class, or whose
    // format fails to open, are passed over.
    for (const instlevel* l = level->instance; l; l = l->next.get()) {
        if (!CLASSREF::exists(l->cls))
            continue;
        int error = 0;
        INSTFMT format(l->cls.library, l->cls.number, error);
        if (!error && format.hasRecord() && format.selectMethodByIds(0, id, 0, nullptr))
            return true;
    }
    return false;
}

instlevel* INSTgetFromObject(notationitem* item)
{
    // The cast is by type and not by kind, so items of classes derived from instanceitem are
    // accepted as well. A reference whose instance has closed gives null.
    auto* it = item && NOTisItem(item) ? dynamic_cast<instanceitem*>(item) : nullptr;
    return it ? it->level() : nullptr;
}

// Finds which level of the instance defines the line and asks that level's class for its method
// group, so an inherited line is answered by the class it comes from. Gives 0 when no existing
// class defines it.
int INSTlineMethodsGroup(instlevel& level, int line, notationitem* item, int m1, int m2, int m3,
                         notationparams& params, fldval& result)
{
    if (!level.instance)
        return 0;
    instlevel* defining = nullptr;
    int classLine = 0;
    level.instance->resolveMethod(line, defining, classLine, false);
    if (!defining || !CLASSREF::exists(defining->cls))
        return 0;
    notationitem* cls = APPFMTnewClassItem(defining->levelContext, defining->cls.library, defining->cls.number,
                                           defining->cls.library->getClassKind(defining->cls.number), nullptr, 0);
    if (!cls)
        return 0;
    notationitem* oldTarget = params.targetItem;
    // The members are to act on the instance's item and not on the temporary class item, so it is
    // made the target for the call and the old target is restored before returning.
    params.targetItem = item;
    // The members are the instance's methods: items that ask the instance where each is.
    int answered = APPFMTmethodGroup(cls, defining->cls, classLine, level.instance, m1, m2, m3, params, result,
                                     line == 0 ? -1 : line);
    params.targetItem = oldTarget;
    delete cls;
    return answered;
}

bool INSTrunNamedMethod(instlevel& level, notationitem* owner, const fldval& name, int line, int m1,
                        notationparams& params, fldval& result)
{
    str255 text;
    fldvalbuf copy;
    copy.assign(name);
    copy.getChar(text);
    INSTcall call;
    call.item = owner;
    call.line = line;
    call.name = &text;
    call.number = 0;
    // The name takes the place of the member, so what was asked of it moves one step on: an
    // assignment to the name arrives with m1 NOTidAssign and is passed as m2, with the number left
    // at 0.
    call.m2 = m1;
    call.notation = &params;
    call.variables = level.variables;
    call.count = params.count();
    call.result = &result;
    notationitem* oldTarget = params.targetItem;
    // targetName will point at a local value during the call, so the old pointer must be back in
    // place before this function returns.
    fldval* oldName = params.targetName;
    fldvalbuf held;
    held.assign(name);
    params.targetItem = owner;
    params.targetName = &held;
    // A list's table class method sees the list as its instance.
    instrootscope scope(&level, owner);
    // An instance that is not ready for use counts as handled: nothing runs, the result stays as
    // it was, and callers do not go on to report the name as missing.
    bool ran = true;
    if (!level.isInstance() || level.instance->readyForUse())
        ran = level.callMethodDirect(call);
    params.targetItem = oldTarget;
    params.targetName = oldName;
    return ran;
}

// The new item belongs to the caller. An instance with a root item is represented by a copy of
// that root; a level that is not the instance's own, or an instance without a root, gets a plain
// instanceitem.
notationitem* INSTnewItemRef(instlevel* level, notationitem* parent, int16_t id)
{
    if (!level || !INSTisValid(level, 0))
        return nullptr;
    if (level->isInstance()) {
        auto* root = static_cast<notationitem*>(level->instance->rootItem);
        if (root && NOTisItem(root)) {
            notationitem* copy = root->clone();
            if (!copy)
                ERRoutOfMemory("INSTITEM", __LINE__);
            // An id of 0 leaves the copied root's id in place, so callers that need a bare
            // reference have to clear it themselves.
            if (id)
                copy->setId(id);
            if (parent)
                copy->top()->setParent(parent, false);
            return copy;
        }
    }
    return new instanceitem(level, parent, id);
}

// Offers a request in a fixed order: the class's own methods, the services for the kinds of
// instance, the level, the instance, class methods with low ids, and last a remote form's service.
// Returns 1 at the first answer, or 0 to let the calling item try its general answers.
int INSTattribute(instlevel& level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const auto& s = NOTserviceTable();
    // An object or table made on first use and constructed explicitly: this call is its
    // construction, which its first use must not run again.
    if (m1 == INSTmethodConstruct && m2 == 0 && level.isInstance() && level.hasClass() &&
        (level.instance->kind == INSTkindObject || level.instance->kind == INSTkindTable))
        level.instance->flags |= INSTready;
    // The class's own method of an id runs before what the instance's kind answers for the id
    // (a window's $title, a report's methods): the class overrides its kind. Printing a section
    // stays the report's own.
    const bool printSection = m1 == reportPrintSection && m2 == 0 && level.isInstance() &&
                              level.instance->kind == LIBkindReport;
    if (!printSection && INSTrunOverride(level, item, m1, m2, m3, params, result))
        return 1;
    if (s.windowAttribute && s.windowAttribute(&level, item, m1, m2, m3, params, result))
        return 1;
    if (s.menuAttribute && s.menuAttribute(&level, item, m1, m2, m3, params, result))
        return 1;
    if (s.reportAttribute && s.reportAttribute(&level, item, m1, m2, m3, params, result))
        return 1;
    if (s.instanceAttribute && s.instanceAttribute(&level, item, m1, m2, m3, params, result))
        return 1;
    if (s.toolbarAttribute && s.toolbarAttribute(&level, item, m1, m2, m3, params, result))
        return 1;
    // A class method run here may close the instance: its own level is what the watch knows.
    const bool own = level.isInstance();
    // The instance pointer is copied while the level is known to exist, so the code below can
    // consult the watcher without reading level again.
    appinst* instance = level.instance;
    INSTwatcher watch(instance);
    if (levelAttribute(level, item, m1, m2, m3, params, result))
        return 1;
    // An inherited level stops here: name, closing and the other instance members are answered
    // through the instance's own level.
    if (!watch.alive() || !own)
        return 0;
    if (instanceAttribute(*instance, item, m1, m2, m3, params, result))
        return 1;
    if (!watch.alive())
        return 0;
    // The ids below 60 are not the class's to override, but an instance answers few of them: a
    // method the class names like one of the others ($add, $count, $remove) is the object's own,
    // and runs when nothing above answered the call; so is a component object's member, whose
    // properties ($count) are also assigned.
    const bool ownMembers = level.hasClass() || level.externalObject;
    // For a class method the request must be plain. A component object also accepts the two
    // assignment forms, so setting its $count, with m2 NOTidAssign, reaches it as well as reading
    // it.
    const bool ownForm = m2 == 0 || (level.externalObject && (m2 == NOTidAssign || m2 == NOTidCanAssign));
    if (!(m1 <= 0 || m1 >= 60 || !ownForm || m3 != 0 || params.mayUseInternalIds() || !ownMembers)) {
        str255 name;
        NOTgetItemName(m1, name);
        // The method is run by its name, since the class's method may share a built-in name
        // without being stored under that id. An id with no name is passed over.
        if (!name.isEmpty() && runClassMethod(level, item, m1, m2, m3, params, result, &name))
            return 1;
        // The attempt may have closed the instance even though it gave no answer, and the remote
        // form test below reads the instance's kind.
        if (!watch.alive())
            return 0;
    }
    // A remote form answers what is left itself: the client shows it.
    if (instance->kind == INSTkindRemoteForm && m3 == 0 && s.remoteFormAttribute &&
        s.remoteFormAttribute(instance, m1, m2, params, result))
        return 1;
    return 0;
}

bool INSTgetAttribute(appinst& instance, int id, const RECREF* variables, fldval** values, int32_t count,
                      fldval& result)
{
    // Asked first because an object or table made on first use is constructed by this; if it
    // cannot be made ready, no attribute is read.
    if (!instance.readyForUse())
        return false;
    notationitem* item = nullptr;
    bool temporary = false;
    // A root item belongs to the instance and is used as it is, while an item made here is
    // temporary and is deleted after the call.
    if (instance.rootItem && NOTisItem(instance.rootItem)) {
        item = static_cast<notationitem*>(instance.rootItem);
    } else {
        item = INSTnewItemRef(&instance, nullptr, 0);
        temporary = true;
    }
    // Given values are passed with their count negated, so three values go in as -3, and without
    // values the request carries NOTnoParams. Variables are looked up in the instance's own
    // context unless the caller supplies another.
    notationparams params(item, variables ? variables : &instance.levelContext, values, values ? -count : NOTnoParams);
    int answered = item ? item->callMethod(id, 0, 0, params, result) : 0;
    if (temporary)
        delete item;
    return answered != 0;
}

// Steps through an object's notation methods one item at a time. The caller starts with a null
// previous, passes each returned item back in, and stops at null, which also results when the
// object is not valid.
notationitem* INSTnextMethodNameItem(notationitem* objectItem, notationitem* previous)
{
    void* object = nullptr;
    if (!objectItem || !objectItem->getObjectRef(&object, nullptr, false) || !object || !INSTisValid(object, 0))
        return nullptr;
    auto* level = static_cast<instlevel*>(object);
    std::unique_ptr<namelist> list;
    int32_t row = 0;
    if (previous && previous->kind() == NOTkindMemberName)
        list.reset(static_cast<membernameitem*>(previous)->takeList(row));
    if (!list)
        list.reset(INSTlistMethods(level->instance, level->cls, 0, NAMEnotationOnly));
    const unsigned char separator = NOTseparatorChar();
    for (++row; row <= list->count(); ++row) {
        str255 name;
        list->name(row, name);
        const unsigned char* c = name.chars();
        const int n = name.length();
        if (n == 0 || c[0] != '$')
            continue;
        bool plain = true;
        // A name holding a separator or an opening bracket would be split when read back as part
        // of a path, so it is left out of the walk.
        for (int i = 0; i < n && plain; ++i)
            plain = c[i] != separator && c[i] != '[';
        if (!plain)
            continue;
        // The brackets are not part of the name as it is looked up: $total() has 8 characters and
        // is cut to the first 6, giving $total.
        if (n > 2 && c[n - 2] == '(' && c[n - 1] == ')')
            name.setLength(n - 2);
        fldval value;
        value.setChar(name, 0);
        auto* item = new membernameitem(value);
        // The new item takes over the list at the moment one is found; if the loop runs out
        // instead, the list is freed on return. The parent is a clone, so the item does not depend
        // on objectItem staying alive.
        item->setList(list.release(), row);
        item->setParent(objectItem->clone(), false);
        return item;
    }
    return nullptr;
}

// Builds the message from a text with three places and raises it as a failure in the caller's
// context. The item may be null, which leaves the path empty, and reason may be null, which brings
// in a standard text.
void NOTreportMethodNotFound(notationitem* item, const strxxx* reason, int m1, const notationparams& params)
{
    int32_t pending = 0;
    str255 pendingText;
    RTgetErrCode(pending, pendingText);
    if (pending == pendingQuiet1 || pending == pendingQuiet2)
        return;
    const auto& s = NOTserviceTable();
    const qthreadrec* thread = THRVrecord();
    // The thread's quiet setting silences a plain missing method; a report that comes with a
    // reason is still made.
    if (!reason && thread && thread->quietMissingMethods)
        return;
    str255 message;
    RESloadString(NOTerrMethodNotFound, message);
    RECREF ctx = NOTcallContext(params);
    fldval path;
    if (item)
        item->fullPath(ctx, path, true, false, true);
    str255 pathText;
    path.getChar(pathText);
    str255 name;
    // A member-name item is shown by its name alone; for other items the whole path stands in for
    // the name.
    if (item && item->kind() == NOTkindMemberName) {
        fldvalbuf held;
        held.assign(static_cast<membernameitem*>(item)->name());
        held.getChar(name);
    }
    // The text's three places: the path, the name asked for (with the id asked of it), why.
    str255 where = name.isEmpty() ? pathText : name;
    // When something was asked of the name, its id is spelt out behind it: for $foo with m1
    // NOTidAssign the text becomes $foo, the separator and the name of that id.
    if (m1) {
        str255 idName;
        NOTgetItemName(m1, idName);
        where.concat(char(NOTseparatorChar()), STRtagInternal);
        where.concat(idName);
    }
    str255 why;
    if (reason)
        why = *reason;
    else
        RESloadString(textNoReason, why);
    // The markers become nul characters, and each part then fills the next one in order, so path,
    // name and reason must keep this sequence. When a text has too few places the part is appended
    // at the end: with two places, the reason follows the message.
    message.markersToNul();
    for (const str255* part : {&pathText, &where, &why})
        if (!message.insertstrNul(*part))
            message.concat(*part);
    int number = NOTerrMethodNotFound;
    if (s.reportsInternalErrors && s.reportsInternalErrors(ctx))
        number = NOTerrMethodNotFoundInternal;
    // Not only noted: a method that nobody has must stop the line that asked for it (an error
    // handler may take it), as a path that cannot be resolved does.
    NOTreportFailure("NOTINST", __LINE__, number, message, ctx);
}
