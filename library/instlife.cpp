// The life of an instance: ready for use, construct, destruct, closing one instance and closing
// many, and whether a task may use an instance.
#include "core/thread.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/services.h"
#include "values/fldval.h"

namespace {

appinst* currentTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

bool libraryRefusesDestruct(const CLASSREF& ref)
{
    // The library's "no destruct" setting.
    return CLASSREF::exists(ref) && ref.library->settings.flag5;
}

int lineCountOf(appinst& instance)
{
    if (!instance.hasLineMap)
        instance.buildLineMap(true);
    return int(instance.lineMap.size());
}

}  // namespace

namespace {

thread_local const fldval* constructValues = nullptr;
thread_local int constructCount = 0;
thread_local const FVALREF* constructRefs = nullptr;

}  // namespace

INSTconstructRefs::INSTconstructRefs(const fldval* values, int count, const FVALREF* refs)
    : oldValues_(constructValues), oldCount_(constructCount), oldRefs_(constructRefs)
{
    constructValues = values;
    constructCount = count;
    constructRefs = refs;
}

INSTconstructRefs::~INSTconstructRefs()
{
    constructValues = oldValues_;
    constructCount = oldCount_;
    constructRefs = oldRefs_;
}

const FVALREF* INSTconstructRefs::of(const fldval* values, int count)
{
    return values && count > 0 && values == constructValues && count == constructCount ? constructRefs : nullptr;
}

bool appinst::readyForUse()
{
    if (reportDeferredError())
        return false;
    if ((kind == INSTkindTable || kind == INSTkindObject) && !(flags & INSTready))
        return construct(variables, nullptr, INSTnoParameters, nullptr, false);
    return true;
}

bool appinst::construct(void* vars, fldval* values, int count, fldval* result, bool linesToo)
{
    if (reportDeferredError())
        return true;
    INSTwatcher watch(this);
    flags = uint8_t((flags | INSTconstructing | INSTready) & ~INSTlinesToo) | (linesToo ? INSTlinesToo : 0);
    const auto& s = LIBserviceTable();
    if (s.switchTask)
        s.switchTask(task);
    if (linesToo && hasClass()) {
        int n = lineCountOf(*this);
        for (int line = 1; line <= n; ++line) {
            if (flags & INSTclosing)
                break;
            callMethod(nullptr, line, nullptr, INSTmethodConstruct, nullptr, nullptr, INSTnoParameters, nullptr);
            if (!watch.alive())
                return false;
        }
    }
    if (!(flags & INSTclosing))
        callMethod(nullptr, 0, nullptr, INSTmethodConstruct, vars, values, count, result);
    if (!watch.alive())
        return false;
    flags &= uint8_t(~INSTconstructing);
    if (flags & INSTclosing) {
        // A close asked for while construct ran (by a derived kind that closes later).
        flags &= uint8_t(~INSTclosing);
        close(true);
        return false;
    }
    return true;
}

void appinst::destruct(bool linesToo)
{
    if (flags & INSTdestructed)
        return;
    flags |= INSTdestructed | (linesToo ? INSTlinesToo : 0);
    if (externalObject) {
        flags |= INSTready;
        callMethodById(INSTmethodDestruct);
        return;
    }
    if (!hasClass() || libraryRefusesDestruct(cls))
        return;
    flags |= INSTready;
    INSTwatcher watch(this);
    callMethodById(INSTmethodDestruct);
    if (linesToo && watch.alive())
        for (int line = lineCountOf(*this); line >= 1 && watch.alive(); --line)
            callMethod(nullptr, line, nullptr, INSTmethodDestruct, nullptr, nullptr, INSTnoParameters, nullptr);
}

void appinst::close(bool runDestruct)
{
    if (flags & INSTclosing)
        return;
    flags |= INSTclosing;
    INSTwatcher watch(this);
    if (flags & INSTconstructing) {
        const auto& s = LIBserviceTable();
        if (!runDestruct) {
            flags |= INSTdestructed;
            if (s.instanceGoing)
                s.instanceGoing(*this);
        }
        if (s.resetRunMode)
            s.resetRunMode();
    }
    if (runDestruct)
        destruct((flags & INSTlinesToo) != 0);
    if (watch.alive())
        delete this;
}

bool appinst::requestClose(bool runDestruct, bool check)
{
    if (flags & INSTclosing)
        return true;
    if (check && !isUsableFrom(true, currentTask(), false))
        return false;
    close(runDestruct);
    return true;
}

bool appinst::isUsableFrom(bool ask, appinst* asking, bool force)
{
    if (!force && (flags & INSTprivate) && asking != task && !(task && task->isShared()))
        return false;
    if (!ask)
        return true;
    fldval parameter, result;
    parameter.setBool(force ? fvbYes : fvbNo, 0);
    result.setLong(-1);
    if (!callMethod(nullptr, 0, nullptr, INSTmethodCanClose, nullptr, &parameter, 1, &result))
        return true;
    bool ok = false;
    return result.getLongConv(ok) != 0;
}

// ---- closing many

namespace {

bool matches(appinst* i, const INSTcloseFilter& f)
{
    if (f.kind >= 0 && i->kind != f.kind)
        return false;
    if (f.excludedKind >= 0 && i->kind == f.excludedKind)
        return false;
    if (f.task && (i->task != f.task || i == f.task))
        return false;
    if (f.library || f.cls) {
        for (const instlevel* l = i; l; l = l->next.get()) {
            if (f.library && static_cast<const libfile*>(l->cls.library) == f.library)
                return true;
            if (f.cls && l->cls.library == f.cls->library && l->cls.number == f.cls->number)
                return true;
        }
        return false;
    }
    return true;
}

appinst* step(appinst* i, bool backward) { return backward ? i->prevInstance : i->nextInstance; }

}  // namespace

void INSTcloseMatching(bool runDestruct, bool request, bool backward, const INSTcloseFilter& filter)
{
    qlockGuard lock;
    appinst* i = backward ? INSTlast() : INSTfirst();
    while (i) {
        if (!matches(i, filter)) {
            i = step(i, backward);
            continue;
        }
        uint32_t handled = i->serial;
        appinst* neighbour = step(i, backward);
        bool restart;
        {
            INSTwatcher watch(neighbour);
            if (request)
                i->requestClose(runDestruct, true);
            else
                i->close(runDestruct);
            restart = neighbour && !watch.alive();
        }
        if (!restart) {
            i = neighbour;
            continue;
        }
        // The neighbour went with the close: start again after the last serial handled.
        i = backward ? INSTlast() : INSTfirst();
        while (i && (backward ? i->serial >= handled : i->serial <= handled))
            i = step(i, backward);
    }
}

void INSTcloseClass(const CLASSREF& ref, bool runDestruct, bool request)
{
    INSTcloseFilter f;
    f.cls = &ref;
    INSTcloseMatching(runDestruct, request, false, f);
    if (!request)
        INSTcloseMatching(false, false, false, f);
}

void INSTcloseTask(const appinst* task, bool runDestruct, bool request)
{
    INSTcloseFilter f;
    f.task = task;
    INSTcloseMatching(runDestruct, request, false, f);
    if (!request)
        INSTcloseMatching(false, false, false, f);
}

void INSTcloseLibrary(const libfile* library, bool runDestruct, bool request)
{
    INSTcloseFilter f;
    f.library = library;
    for (int kind : {INSTkindRemoteTask, INSTkindTask, INSTkindWindow}) {
        f.kind = kind;
        INSTcloseMatching(runDestruct, request, true, f);
    }
    f.kind = -1;
    f.excludedKind = INSTkindTable;
    INSTcloseMatching(runDestruct, request, false, f);
    f.excludedKind = -1;
    f.kind = INSTkindTable;
    INSTcloseMatching(runDestruct, request, false, f);
    if (request)
        return;
    f.kind = INSTkindTask;
    INSTcloseMatching(false, false, true, f);
    f.kind = -1;
    INSTcloseMatching(false, false, false, f);
}

void INSTcloseAll()
{
    libfile::beginGlobalClose();
    for (appinst* head = INSTfirst(); head;) {
        tqappfile* lib = head->cls.library;
        INSTcloseLibrary(lib, true, false);
        appinst* now = INSTfirst();
        if (now == head) {
            // Nothing closed the head (no library, or it refused): close what is left.
            INSTcloseMatching(false, false, false, INSTcloseFilter{});
            break;
        }
        head = now;
    }
    libfile::endGlobalClose();
}
