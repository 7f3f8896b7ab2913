// The root item and its groups: see rootitem.h.
#include "notation/rootitem.h"

#include "calc/constants.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/texts.h"
#include "core/thread.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/libbase.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/designcalls.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootprefs.h"
#include "notation/shellmethods.h"
#include "notation/services.h"
#include "notation/vargroups.h"
#include "notation/variableitem.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int lastBuiltinHashVar = CALCbuiltinConstLast;

// A new list of references to the open objects of every object class; parameter 1 keeps it to
// the running task's objects.
int openObjects(notationparams& params, fldval& result)
{
    const bool ownTask = params.count() >= 1 && NOTparamLong(params, 1) != 0;
    qlist* list = OBJREFnewList();
    if (!list) {
        result.setEmpty(fftList, 0);
        return 1;
    }
    {
        qlockGuard lock;
        for (appinst* i = INSTfirst(); i; i = i->nextInstance)
            if (objinst* o = OBJfromLevel(i))
                if (OBJREFaddRow(*list, *o, ownTask) != 0)
                    break;
    }
    result.setList(list, true, false);
    return 1;
}

// $redraw of the root: its three flags (refresh, redraw, own redraw step) default to yes, no, no.
int redrawWindows(notationparams& params, fldval& result)
{
    auto flag = [&params](int n, bool absent) { return params.count() >= n ? NOTparamLong(params, n) != 0 : absent; };
    if (const auto& redraw = NOTserviceTable().redrawWindows)
        redraw(flag(1, true), flag(2, false), flag(3, false));
    result.setLong(1);
    return 1;
}

}  // namespace

bool NOTonMainContext()
{
    const LIBservices& s = LIBserviceTable();
    return !s.onMainContext || s.onMainContext();
}

void NOTmemberUnderGroup(int groupId, notationparams& params, notationitem* member, fldval& result)
{
    notationitem* group = params.item ? params.item->findAncestor(groupId, groupId) : nullptr;
    notationitem* base = group ? group->clone() : nullptr;
    if (!base)
        base = NOTnewPlainItem(int16_t(groupId), NOTnewItem());
    member->setParent(base, false);
    result.setItemRef(member, true);
}

void NOTgroupStep(int groupId, notationparams& params, fldval& result)
{
    notationitem* group = params.item ? params.item->findAncestor(groupId, groupId) : nullptr;
    notationitem* copy = group ? group->clone() : nullptr;
    if (copy)
        result.setItemRef(copy, true);
    else
        result.setItemRef(NOTnewPlainItem(int16_t(groupId), NOTnewItem()), true);
}

void NOTassignToParameter(const notationparams& params, int n, fldval& value)
{
    FVALREF ref;
    const CALCdata& data = CALCdataOps();
    if (n <= params.count() && params.getRef(n, ref) && data.assign)
        data.assign(NOTcallContext(params).getTransaction(), ref, value, 0);
}

namespace {

// The library a library item given as parameter n stands for (null when closed or not one).
tqappfile* libraryOfParameter(const notationparams& params, int n)
{
    fldvalbuf v;
    params.getItem(n, v);
    return NOTlibraryOfItem(v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr);
}

}  // namespace

namespace {

// The variable kind of a root variable group id; 0 for other ids.
int32_t variableGroupKind(int id)
{
    switch (id) {
    case NOTidHashGroup:
    case NOTidHashGroup2: return REFkindHash;
    case NOTidParams: return REFkindParameter;
    case NOTidTaskVars: return REFkindTaskVar;
    case NOTidInstVars: return REFkindInstanceVar;
    case NOTidClassVars: return REFkindClassVar;
    case NOTidRowVars: return REFkindRow;
    case NOTidLocalVars: return REFkindLocal;
    default: return 0;
    }
}

// The number of hash variables: the built-in ones, then the columns of the user-defined
// definition from 1768 up.
int hashVariableCount(const RECREF& ctx)
{
    bool owned = false;
    recdef* def = DMgetColumnDef(ctx, REFkindConstant, 0, 0, owned);
    int count = def ? RECDEFcolumnCount(def) : 0;
    if (def && owned)
        RECDEFdelete(def);
    return count > lastBuiltinHashVar ? count : lastBuiltinHashVar;
}

bool hashVariableExists(const RECREF& ctx, int n)
{
    if (n < 1)
        return false;
    if (n <= lastBuiltinHashVar)
        return CALCconstExists(n);
    return n <= hashVariableCount(ctx);
}

// The hash variable after n (from 1767 on to 1768 and the user-defined ones); 0 after the last.
int nextHashVariable(const RECREF& ctx, int n)
{
    if (n < lastBuiltinHashVar) {
        int16_t id = int16_t(n);
        if (CALCnextConst(id))
            return id;
    }
    int next = n < lastBuiltinHashVar ? lastBuiltinHashVar + 1 : n + 1;
    return next <= hashVariableCount(ctx) ? next : 0;
}

}  // namespace

notationitem* NOTnewItem() { return new rootitem; }

notationitem* NOTnewSystemItem(const RECREF&, notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTnewPrefsItem(NOTnewItem(), int16_t(NOTidPrefs));
    if (id == NOTidPrefs && parent->kind() == NOTkindRoot)
        return NOTnewPrefsItem(parent, id);
    return new notationitem(NOTkindSystem, parent, id);
}

rootitem::rootitem(uint32_t* serialOut) : notationitem(NOTkindRoot, nullptr, 60, NOTrootChildList(), serialOut) {}

notationitem* rootitem::duplicate(uint32_t* serialOut)
{
    auto* d = new rootitem(serialOut);
    giveFlagsTo(*d);
    return d;
}

bool rootitem::isSameItem(const RECREF&, notationitem* other) { return other && other->kind() == kind(); }

notationitem* rootitem::makeChild(const RECREF& ctx, int16_t id)
{
    switch (id) {
    case NOTidCurrentClass: {
        void* owner = nullptr;
        int32_t number = 0;
        ctx.getClass(owner, number);
        tqappfile* library = NOTopenLibrary(owner);
        if (library && number && library->classExists(number))
            return APPFMTnewClassItem(ctx, library, number, library->getClassKind(number), this,
                                      int16_t(NOTidCurrentClass));
        break;
    }
    case NOTidCurrentLibrary:
        if (tqappfile* library = NOTopenLibrary(ctx.owner))
            return NOTnewLibraryItem(ctx, library, this, int16_t(NOTidCurrentLibrary));
        break;
    case NOTidPrefs: return NOTnewSystemItem(ctx, this, int16_t(NOTidPrefs));
    case NOTidDesign: {
        // The design environment's service item reaches every library, class and setting: only
        // the design environment's own code gets it. The design layer makes it when it is there.
        if (!NOTisIdeCaller(&ctx))
            return nullptr;
        const NOTservices& s = NOTserviceTable();
        notationitem* child = s.rootChild ? s.rootChild(id, ctx) : nullptr;
        if (!child)
            return NOTnewDesignItem(this, id);
        child->setParent(this, false);
        return child;
    }
    case NOTidCWindow:
    case NOTidTopWindow:
        if (const NOTservices& s = NOTserviceTable(); s.windowRootChild)
            if (notationitem* child = s.windowRootChild(id, ctx)) {
                child->setParent(this, false);
                return child;
            }
        [[fallthrough]];
    case NOTidCComponent:
        if (const NOTservices& s = NOTserviceTable(); s.currentComponentEvent)
            if (notationitem* child = s.currentComponentEvent()) {
                child->setParent(this, false);
                return child;
            }
        [[fallthrough]];
    case NOTidCData:
    case NOTidCTask:
    case NOTidActiveTask:
    case NOTidDefaultTask: {
        const NOTservices& s = NOTserviceTable();
        if (notationitem* child = s.rootChild ? s.rootChild(id, ctx) : nullptr) {
            child->setParent(this, false);
            return child;
        }
        break;
    }
    case NOTidCDest: {
        const NOTservices& s = NOTserviceTable();
        if (notationitem* child = s.currentDestItem ? s.currentDestItem(ctx) : nullptr) {
            child->setParent(this, false);
            return child;
        }
        break;
    }
    default: break;
    }
    return notationitem::makeChild(ctx, id);
}

int rootitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(NOTnewItem(), true);
        return 1;
    }
    if (m1 >= 4 && m1 <= 6 && m2 == 0) {
        NOTtypeConstant(m1, fftItemRef, 1, 0, result);
        return 1;
    }
    if (m1 == NOTidSucceed || m1 == NOTidGetPrinters || m1 == NOTidFlashFrame) {
        const bool askedOfName = m2 != 0 || m3 != 0;
        bool answered = m1 == NOTidSucceed       ? ROOTsucceed(askedOfName, params, result)
                        : m1 == NOTidGetPrinters ? ROOTgetPrinterList(askedOfName, params, result)
                                                 : ROOTflashFrame(askedOfName, params, result);
        return answered ? 1 : notationitem::callMethod(m1, m2, m3, params, result);
    }
    if (m1 == NOTidLibs)
        return librariesGroup(m2, m3, params, result);
    if (m1 == NOTidHashVars)
        return hashVariablesGroup(m2, m3, params, result);
    if (int32_t kind = variableGroupKind(m1))
        return NOTvarGroupCall(this, NOTcallContext(params), kind, 0, 0, false, m1, m2, m3, params, result);
    return otherGroup(m1, m2, m3, params, result);
}

// The groups and methods of the layers above, and the common handler after them.
int rootitem::otherGroup(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    if (m1 == NOTidWindows && s.windowsGroup && s.windowsGroup(this, m1, m2, m3, params, result))
        return 1;
    if (m1 == NOTidMenus && s.menusGroup && s.menusGroup(this, m1, m2, m3, params, result))
        return 1;
    if (m1 == NOTidReports && s.reportsGroup && s.reportsGroup(this, m1, m2, m3, params, result))
        return 1;
    if (m1 == NOTidDests && s.destsGroup && s.destsGroup(this, m1, m2, m3, params, result))
        return 1;
    if ((m1 == NOTidSqlObjects || m1 == NOTidSessions) && s.sqlRootGroup &&
        s.sqlRootGroup(this, m1, m2, m3, params, result))
        return 1;
    if (m1 == NOTidToolbars && s.toolbarsGroup && s.toolbarsGroup(this, m1, m2, m3, params, result))
        return 1;
    if (m1 == NOTidRemoteForms && s.remoteFormsGroup && s.remoteFormsGroup(this, m1, m2, m3, params, result))
        return 1;
    if (m1 == NOTidRemoteTasks && s.remoteTasksGroup && s.remoteTasksGroup(this, m1, m2, m3, params, result))
        return 1;
    if ((m1 == NOTidCompLibs || m1 == NOTidComponents) && s.compLibsGroup &&
        s.compLibsGroup(this, m1, m2, m3, params, result))
        return 1;
    if (m1 == NOTidCatalog && m2 == 0 && m3 == 0) {
        result.setLong(s.helpLookup ? s.helpLookup(params) : 0);
        return 1;
    }
    if (s.rootCall && s.rootCall(this, m1, m2, m3, params, result))
        return 1;
    if (m1 == NOTidOpenObjects && m2 == 0 && m3 == 0)
        return openObjects(params, result);
    if (m1 == NOTidRedraw && m2 == 0 && m3 == 0)
        return redrawWindows(params, result);
    switch (m1) {
    case NOTidDataFiles:
    case NOTidWindows:
    case NOTidTasks:
    case NOTidReports:
    case NOTidMenus:
    case NOTidToolbars:
    case NOTidDests:
    case NOTidComponents:
    case NOTidCompLibs:
    case NOTidRemoteTasks:
    case NOTidRemoteForms:
    case NOTidSqlObjects:
    case NOTidSessions:
        if (m2 == 0 && m3 == 0) {
            NOTgroupStep(m1, params, result);
            return 1;
        }
        if (m3 == 0 && m2 >= 40 && m2 <= 47) {
            NOTsetEmptyRef(result);
            return 1;
        }
        if (m3 == 0 && m2 == 49) {
            result.setLong(0);
            return 1;
        }
        return NOTgetCommonProperty(this, 0, 0, 0, 0, m1, m2, m3, params, result);
    default: return notationitem::callMethod(m1, m2, m3, params, result);
    }
}

// ---- the libraries group ---------------------------------------------------------------------

namespace {

// Opens a library for group 68: the error, and the library on success.
int openThroughGroup(notationparams& params, int k, tqappfile*& out)
{
    out = nullptr;
    fldvalbuf fileValue, flag, internal, password;
    params.get(k, fileValue);
    params.get(k + 1, flag);
    params.get(k + 2, internal);
    params.get(k + 3, password);
    str255 file;
    fileValue.getChar(file);
    if (!file.length() || !NOTonMainContext())
        return NOTerrCannotOpenHere;
    file.convertCharset(STRtagInternal);
    bool startupTask = true;
    bool interactive = true;
    auto dropPrefix = [&file](const char* prefix) {
        if (file.length() >= 3 && file.comparePrefix(str15(prefix, STRtagInternal), 3, false) == 0) {
            file.deleet(1, 3);
            return true;
        }
        return false;
    };
    if (dropPrefix("!!!"))
        startupTask = false;
    void* task = NOTcurrentTask();
    if (BASEisIdeTask(task) && dropPrefix("@@@"))
        interactive = false;
    if (!file.length())
        return NOTerrCannotOpenHere;
    str255 osName = file;
    osName.convertCharset(STRtagOs);
    for (libfile* l = nullptr; APPlibNext(l, false, nullptr);)
        if (static_cast<tqappfile*>(l)->isSameFile(osName, FILEfolder()))
            return LIBerrOpenInteractive;
    str255 name, pw;
    internal.getChar(name);
    password.getChar(pw);
    pw.trim(true, true);
    LIBopenOptions o;
    o.closeOthers = flag.getBool() == fvbYes;
    o.internalName = &name;
    o.password = &pw;
    // The design environment's own task opens without a password; everyone else must match one.
    o.passwordRequired = !(task && BASEfindIdeObject(9) == task);
    o.interactive = interactive;
    int error = APPopenLibrary(out, osName, FILEfolder(), o);
    if (error) {
        out = nullptr;
        if ((error == LIBerrTooOld || error == LIBerrConversion) && !BASEisIdeTask(task))
            MSGokTextIcon(error, MSGiconWarning);
        return error;
    }
    if (!out)
        return 0;
    libfile::start(out, startupTask, 0, nullptr, 0);
    if (!NOTopenLibrary(out))
        out = nullptr;
    return 0;
}

}  // namespace

int rootitem::librariesGroup(int m2, int m3, notationparams& params, fldval& result)
{
    void* task = NOTcurrentTask();
    if (m3 == 11 && m2 >= 44 && m2 <= 46) {
        result.setLong(m2 == 44 ? 1 : 0);
        return 1;
    }
    if (m3 == 0) {
        switch (m2) {
        case NOTidValue: NOTgroupStep(68, params, result); return 1;
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            tqappfile* lib = name.length() ? NOTopenLibrary(APPlibFindByName(name, true, task)) : nullptr;
            if (lib)
                NOTmemberUnderGroup(68, params, new libraryitem(lib, nullptr, 0), result);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidFirst:
        case NOTidNext: {
            libfile* l = nullptr;
            if (m2 == 47 && !(l = libraryOfParameter(params, 1))) {
                NOTsetEmptyRef(result);
                return 1;
            }
            tqappfile* lib = APPlibNext(l, true, task) ? NOTopenLibrary(l) : nullptr;
            if (lib)
                NOTmemberUnderGroup(68, params, new libraryitem(lib, nullptr, 0), result);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: {
            int k = m2 == 44 ? 1 : 2;
            tqappfile* lib = nullptr;
            int error = openThroughGroup(params, k, lib);
            fldvalbuf number;
            number.setLong(error);
            NOTassignToParameter(params, k + 4, number);
            if (error) {
                str255 text;
                ERRgetText(error, nullptr, text);
                fldvalbuf t;
                t.setChar(text, 0);
                NOTassignToParameter(params, k + 5, t);
            }
            if (lib)
                NOTmemberUnderGroup(68, params, new libraryitem(lib, nullptr, 0), result);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidRemove: {
            tqappfile* lib = NOTonMainContext() ? libraryOfParameter(params, 1) : nullptr;
            result.setLong(lib && APPcloseLibrary(lib, true) ? 1 : 0);
            return 1;
        }
        default: break;
        }
    }
    int description = m2 >= 44 && m2 <= 46 ? 1900 : m2 == 49 ? 1901 : 0;
    return NOTgetCommonProperty(this, NOTkindLibrary, 1537, 0, description, 68, m2, m3, params, result);
}

// ---- the hash variables group ------------------------------------------------------------------

int rootitem::hashVariablesGroup(int m2, int m3, notationparams& params, fldval& result)
{
    const RECREF& ctx = NOTcallContext(params);
    auto member = [&](int n, bool byValue) {
        notationitem* item = NOTnewVariableItem(ctx, REFkindConstant, int16_t(n), nullptr, 0);
        // The item's own group goes: the member hangs under the calling group step.
        notationitem* old = item->parent();
        item->setParent(nullptr, false);
        delete old;
        item->setByValue(byValue);
        NOTmemberUnderGroup(71, params, item, result);
    };
    if (m3 == 0) {
        switch (m2) {
        case NOTidValue: NOTgroupStep(71, params, result); return 1;
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            int16_t id = 0;
            if (name.length() && CALCfindConstByName(name, id) && id > 0)
                member(id, false);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidMember: {
            fldvalbuf v;
            params.get(1, v);
            int32_t n = v.getLong();
            if (n > 0 && n <= 32767 && hashVariableExists(ctx, n))
                member(n, true);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidFirst:
        case NOTidNext: {
            int n = 0;
            if (m2 == 42)
                n = hashVariableExists(ctx, 1) ? 1 : nextHashVariable(ctx, 1);
            else {
                fldvalbuf v;
                params.getItem(1, v);
                notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
                RECREF itemCtx;
                int32_t kind = 0;
                int16_t number = 0;
                if (it && NOTisItem(it) && it->kind() == NOTkindVariable &&
                    it->getVariableRef(false, false, false, itemCtx, kind, number) && kind == REFkindConstant)
                    n = nextHashVariable(ctx, number);
            }
            if (n > 0)
                member(n, false);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        default: break;
        }
    }
    if (m3 >= 4 && m3 <= 6 && m2 != 0) {
        NOTtypeConstant(m3, fftItemRef, 26, 0, result);
        return 1;
    }
    return NOTgetCommonProperty(this, 0, 0, 0, 0, 71, m2, m3, params, result);
}
