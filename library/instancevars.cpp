// Variable definitions of classes and methods, and the variable groups of instance levels: see
// instancevars.h.
#include "library/instancevars.h"

#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/registry.h"
#include "datafile/dmforwards.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The slot of a class record that holds a kind's definitions; 0 for a kind a class does not keep.
int slotOfKind(int32_t kind)
{
    switch (kind) {
    case REFkindClassVar: return INSTslotClassVars;
    case REFkindInstanceVar: return FMTslotInstanceVars;
    case REFkindTaskVar: return INSTslotTaskVars;
    default: return 0;
    }
}

// The open library a pointer names (a registered library object with its file open), or null.
tqappfile* openLibrary(void* object)
{
    if (!object || !libfile::isRegistered(object))
        return nullptr;
    auto* library = dynamic_cast<tqappfile*>(static_cast<libfile*>(object));
    return library && library->isOpen() ? library : nullptr;
}

recdef* copyOrEmpty(const recdef* stored)
{
    int error = 0;
    recdef* def = stored ? RECDEFinitFrom(*stored, error) : RECDEFinit(error);
    if (error) {
        RECDEFdelete(def);
        return nullptr;
    }
    return def;
}

bool isTaskKind(int kind) { return kind == INSTkindTask || kind == INSTkindRemoteTask; }

// A level that the registry still knows (never read before).
instlevel* liveLevel(intptr_t key)
{
    void* p = reinterpret_cast<void*>(key);
    return p && REGisLive(p, INSTtag) ? static_cast<instlevel*>(p) : nullptr;
}

}  // namespace

recdef* INSTclassVariableDef(tqappfile* library, int32_t number, int32_t kind)
{
    int slot = slotOfKind(kind);
    if (!slot || !openLibrary(library) || !library->classExists(number))
        return nullptr;
    int error = 0;
    APPFMT format(library, number, error);
    if (error || !format.hasRecord())
        return nullptr;
    fldval* v = format.getSlot(slot, false, error);
    recdef* stored = v && v->type() == fftRowDef ? v->getRowDef(false, true) : nullptr;
    return copyOrEmpty(stored);
}

int INSTstoreClassVariableDef(tqappfile* library, int32_t number, int32_t kind, const recdef& def)
{
    int slot = slotOfKind(kind);
    if (!slot)
        return 1;
    if (!openLibrary(library) || !library->classExists(number))
        return FMTerrNoRecord;
    int error = 0;
    APPFMT format(library, number, error);
    if (error)
        return error;
    fldval* v = format.getSlot(slot, true, error);
    if (!v)
        return error ? error : FMTerrNoRecord;
    if (RECDEFcolumnCount(&def) == 0) {
        v->setEmpty(fftRowDef, 0);
    } else {
        recdef* copy = RECDEFinitFrom(def, error);
        if (!copy)
            return error ? error : ERRnoMemory;
        v->setRowDef(copy, true);
    }
    format.markSlotChanged(slot);
    return 0;
}

recdef* INSTmethodVariableDef(tqappfile* library, int32_t number, int item, int method)
{
    if (!openLibrary(library) || !library->classExists(number) || method < 0 || method > INSTmaxMethod)
        return nullptr;
    int error = 0;
    INSTFMT format(library, number, error);
    if (error || !format.hasRecord())
        return nullptr;
    format.setPosition(item, method);
    INSTcode code;
    format.readCode(code, true);
    recdef* def = code.variables;
    code.variables = nullptr;
    return def ? def : copyOrEmpty(nullptr);
}

int INSTstoreMethodVariableDef(tqappfile* library, int32_t number, int item, int method, const recdef& def)
{
    if (!openLibrary(library) || !library->classExists(number))
        return FMTerrNoRecord;
    if (method < 0 || method > INSTmaxMethod)
        return 1;
    int error = 0;
    INSTFMT format(library, number, error);
    if (error)
        return error;
    format.setPosition(item, method);
    INSTcode code;
    format.readCode(code, false);
    code.variables = RECDEFinitFrom(def, error);
    if (error)
        return error;
    return format.setLineData(code, true);
}

recdef* INSTgroupDef(void* owner, intptr_t key)
{
    dmresolver* dm = DMmanager();
    if (dm && owner == dm->token(VARTinstanceToken)) {
        instlevel* level = liveLevel(key);
        return level && level->hasClass()
                   ? INSTclassVariableDef(level->cls.library, level->cls.number, REFkindInstanceVar)
                   : nullptr;
    }
    if (dm && owner == dm->token(VARTtaskToken)) {
        instlevel* task = liveLevel(key);
        return task && task->hasClass() ? INSTclassVariableDef(task->cls.library, task->cls.number, REFkindTaskVar)
                                        : nullptr;
    }
    if (key > REFclassBias)
        if (tqappfile* library = openLibrary(owner))
            return INSTclassVariableDef(library, int32_t(key - REFclassBias), REFkindClassVar);
    if (REFisFileClassKind(int32_t(key)) && key < REFkindBuiltinDef)
        if (tqappfile* library = openLibrary(owner))
            return LIBgetRecordDefinition(library, int32_t(key));
    return nullptr;
}

namespace {

// The library and class a context record names for a kind's definitions: the task's class for
// task variables.
bool classOfContext(const RECREF& ctx, int32_t kind, tqappfile*& library, int32_t& number)
{
    void* lib = nullptr;
    int32_t cls = 0;
    if (kind == REFkindTaskVar) {
        if (instlevel* task = liveLevel(intptr_t(ctx.getTaskInstance()))) {
            lib = task->cls.library;
            cls = task->cls.number;
        } else {
            ctx.getTaskClass(lib, cls);
        }
    } else {
        ctx.getClass(lib, cls);
    }
    library = openLibrary(lib);
    number = cls;
    return library && cls;
}

}  // namespace

recdef* INSTcontextDef(const RECREF& ctx, int32_t kind, int method, int line)
{
    tqappfile* library = nullptr;
    int32_t number = 0;
    if (!classOfContext(ctx, kind, library, number))
        return nullptr;
    if (kind == REFkindLocal)
        return method >= 0 ? INSTmethodVariableDef(library, number, line, method) : nullptr;
    return INSTclassVariableDef(library, number, kind);
}

int INSTstoreContextDef(const RECREF& ctx, int32_t kind, int method, int line, const recdef& def)
{
    tqappfile* library = nullptr;
    int32_t number = 0;
    if (kind != REFkindLocal && !slotOfKind(kind))
        return 0;  // not kept by a class: the variable table's own definition serves
    if (!classOfContext(ctx, kind, library, number))
        return 0;
    if (kind == REFkindLocal)
        return method >= 0 ? INSTstoreMethodVariableDef(library, number, line, method, def) : 0;
    return INSTstoreClassVariableDef(library, number, kind, def);
}

// ---- the groups of a level

void INSTmakeLevelVariables(instlevel& level)
{
    RECREF& ctx = level.levelContext;
    if (level.hasClass())
        ctx.initInstance(&level, level.cls.library, level.cls.number);
    else
        ctx.initInstance(&level, nullptr, 0);
    ctx.runningInstance = 1;
    ctx.movedToParent = level.isInstance() ? 0 : 1;
    level.variables = &ctx;
    // Without a data manager the groups are made on first use instead.
    if (!DMmanager() || !level.hasClass())
        return;
    qcontext* context = ctx.getContext();
    VARTgetGroupDef(context, ctx, REFkindInstanceVar);
    if (level.isInstance() && isTaskKind(level.kind))
        VARTgetGroupDef(context, ctx, REFkindTaskVar);
}

void INSTreleaseLevelVariables(instlevel& level)
{
    dmresolver* dm = DMmanager();
    if (!dm)
        return;
    // The groups are keyed by the level (and the task) itself, so they are found without asking
    // whether the instance is still valid.
    VARTtable& main = VARTtableOf(nullptr);
    const intptr_t key = intptr_t(&level);
    VARTfreeGroup(main, VARTfindGroupIn(main, dm->token(VARTinstanceToken), key));
    if (level.isInstance() && isTaskKind(level.kind))
        VARTfreeGroup(main, VARTfindGroupIn(main, dm->token(VARTtaskToken), key));
}

void INSTcopyLevelVariables(instlevel& level, const instlevel& from)
{
    if (!DMmanager() || !level.hasClass())
        return;
    const RECREF& ctx = level.levelContext;
    recdef* def = VARTgetGroupDef(ctx.getContext(), ctx, REFkindInstanceVar);
    int count = def ? RECDEFcolumnCount(def) : 0;
    for (int column = 1; column <= count; ++column) {
        FVALREF source(REFkindInstanceVar, int16_t(column)), target(REFkindInstanceVar, int16_t(column));
        source.context = from.levelContext;
        target.context = ctx;
        fldval value;
        DMgetFieldVal(source, 0, 0, value);
        value.makeOwnCopy();
        DMputFieldVal(target, value);
    }
}
