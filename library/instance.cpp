// The instance base: levels, creation, naming, the global instance list, watchers, liveness,
// finding instances, destruction.
#include "library/instance.h"

#include <string>

#include "core/services.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "library/classformat.h"
#include "library/instancevars.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/services.h"
#include "values/fldval.h"

namespace {

REGcounter levelSerials;
int hiddenCounter = 0;
appinst* listHead = nullptr;
appinst* listTail = nullptr;
INSTwatcher* watchHead = nullptr;
INSTwatcher* watchTail = nullptr;

tqappfile* libraryOf(const CLASSREF& ref) { return CLASSREF::exists(ref) ? ref.library : nullptr; }

appinst* currentTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

bool sameName(const strxxx& a, const strxxx& b) { return a.length() == b.length() && a.compare(b, true) == 0; }

// Five "_", the hidden-name counter, then "_" and the text when there is one.
void makeHiddenName(const strxxx& text, str255& out)
{
    std::string s = "_____" + std::to_string(hiddenCounter++);
    out.set(s.c_str(), STRtagInternal);
    if (!text.isEmpty()) {
        out.concat('_', STRtagInternal);
        out.concat(text);
    }
}

bool isReservedHidden(const strxxx& name)
{
    if (name.length() <= 5)
        return false;
    const unsigned char* c = name.chars();
    for (int i = 0; i < 5; ++i)
        if (c[i] != '_')
            return false;
    return c[5] >= '0' && c[5] <= '9';
}

bool taskKind(int kind) { return kind == INSTkindTask || kind == INSTkindRemoteTask; }

}  // namespace

// ---- levels

instlevel::instlevel(appinst* owner, const CLASSREF& ref, int k) { initLevel(owner, ref, k); }

void instlevel::initLevel(appinst* owner, const CLASSREF& ref, int k)
{
    serial = levelSerials.take();
    instance = owner;
    cls = ref;
    kind = k;
    if (tqappfile* lib = libraryOf(ref))
        kind = lib->getClassKind(ref.number);
    REGenter(this, INSTtag, serial);
}

instlevel::~instlevel()
{
    for (auto& release : attached)
        if (release)
            release();
    attached.clear();
    next.reset();
    INSTreleaseLevelVariables(*this);
    // The last instance of a library that waits to close lets it go.
    if (CLASSREF::exists(cls) && cls.library->closeWhenIdleFlag)
        libfile::closeWhenIdle(cls.library, false);
    REGleave(this);
    // Rows of the dynamic method table go from the highest to the lowest; ids of other levels
    // are stable slots, so nothing else moves.
    while (!dynamicRows.empty()) {
        int id = dynamicRows.back();
        dynamicRows.pop_back();
        instlevel* owner = nullptr;
        int line = 0;
        if (INSTdynamicMethodRow(id, owner, line) && owner == this)
            INSTremoveDynamicMethod(id);
    }
    serial = 0;
}

instlevel* INSTnthAncestor(instlevel* level, int n)
{
    while (level && n-- > 0)
        level = level->next.get();
    return level;
}

int INSTlevelIndex(const instlevel* level)
{
    if (!level || !level->instance)
        return 0;
    int n = 0;
    for (const instlevel* l = level->instance; l && l != level; l = l->next.get())
        ++n;
    return n;
}

// ---- watchers

INSTwatcher::INSTwatcher(const instlevel* instance) : instance_(instance)
{
    qlockGuard lock;
    prev_ = watchTail;
    if (watchTail)
        watchTail->next_ = this;
    else
        watchHead = this;
    watchTail = this;
}

INSTwatcher::~INSTwatcher()
{
    qlockGuard lock;
    (prev_ ? prev_->next_ : watchHead) = next_;
    (next_ ? next_->prev_ : watchTail) = prev_;
}

// ---- liveness

bool INSTisValid(const void* level, uint32_t serial) { return level && REGisLive(level, INSTtag, serial); }

bool INSTisLive(const void* instance, uint32_t serial, bool inList, bool backward)
{
    if (!instance)
        return false;
    if (!inList)
        return REGisLive(instance, INSTtag, serial) && static_cast<const instlevel*>(instance)->isInstance();
    qlockGuard lock;
    for (appinst* i = backward ? listTail : listHead; i; i = backward ? i->prevInstance : i->nextInstance)
        if (i == instance)
            return serial == 0 || i->serial == serial;
    return false;
}

// ---- creation

appinst::appinst(const CLASSREF* ref, const strxxx* givenName, int givenKind, appinst* givenTask)
{
    initLevel(this, ref ? *ref : CLASSREF{}, givenKind);
    task = givenTask;
    enterList();
    if (!task)
        chooseTask();
    if (task && (task->flags & INSTprivate))
        flags |= INSTprivate;
    setName(givenName, true);
    buildSuperclassLevels();
    makeVariables(nullptr);
}

appinst::appinst(const appinst& other, const strxxx* givenName)
{
    initLevel(this, other.cls, other.kind);
    kind = other.kind;
    flags = INSTready | (other.flags & INSTprivate);
    task = other.task == &other ? this : other.task;
    enterList();
    setName(givenName, true);
    instlevel* level = this;
    for (const instlevel* from = other.next.get(); from; from = from->next.get()) {
        level->next = std::make_unique<instlevel>(this, from->cls, from->kind);
        level = level->next.get();
    }
    makeVariables(&other);
}

void appinst::makeVariables(const appinst* copyOf)
{
    const instlevel* from = copyOf;
    for (instlevel* level = this; level; level = level->next.get()) {
        INSTmakeLevelVariables(*level);
        if (from) {
            INSTcopyLevelVariables(*level, *from);
            from = from->next.get();
        }
    }
}

void appinst::enterList()
{
    qlockGuard lock;
    prevInstance = listTail;
    (listTail ? listTail->nextInstance : listHead) = this;
    listTail = this;
}

void appinst::chooseTask()
{
    switch (kind) {
    case INSTkindNone:
    case INSTkindNoClass: task = nullptr; break;
    case INSTkindTask:
    case INSTkindRemoteTask: task = this; break;
    case INSTkindObject: {
        const auto& s = SVCexecServices();
        auto* d = s.defaultTask ? static_cast<appinst*>(s.defaultTask()) : nullptr;
        task = d ? d->instancesOwner() : nullptr;
        break;
    }
    case INSTkindTable: task = currentTask(); break;
    default: {
        appinst* c = currentTask();
        task = c ? c->instancesOwner() : nullptr;
    }
    }
}

void appinst::buildSuperclassLevels()
{
    instlevel* level = this;
    while (tqappfile* lib = libraryOf(level->cls)) {
        libfile* superLib = nullptr;
        int32_t superNumber = 0;
        str255 superName;
        if (!lib->getSuperclass(level->cls.number, superLib, superNumber, &superName)) {
            // An answer without the name: the stored name tells a missing superclass from
            // none.
            // (A class the cache knows to have none is not read again: instances of it are made
            // for every web service call.)
            if (superName.isEmpty() && lib->knownWithoutSuperclass(level->cls.number))
                return;
            fldvalbuf stored;
            if (superName.isEmpty() && lib->readClassColumn(level->cls.number, LIBcolSuperclass, stored))
                stored.getChar(superName);
            if (superName.isEmpty())
                return;  // no superclass
            // An object class over an external object: the object layer adds that level.
            void* component = nullptr;
            int32_t number = 0, row = 0;
            if (level->kind == INSTkindObject && EXTCOMPfindByName(superName, component, number, row, true, false))
                return;
            str255 message;
            RESloadStringConv(INSTerrNoSuperclass, message, STRtagInternal);
            message.insertstr(superName);
            RTsetErrCode(INSTerrNoSuperclass, &message);
            return;
        }
        CLASSREF superRef{static_cast<tqappfile*>(superLib), superNumber};
        for (instlevel* l = this; l; l = l->next.get())
            if (l->cls.library == superRef.library && l->cls.number == superRef.number)
                return;  // a loop in the chain ends it
        level->next = std::make_unique<instlevel>(this, superRef, level->kind);
        level = level->next.get();
    }
}

void appinst::classNameOf(str255& out) const
{
    out.set("", STRtagInternal);
    if (tqappfile* lib = libraryOf(cls))
        lib->getClassName(cls.number, out);
}

// ---- naming

bool INSTnameIsFree(const strxxx& name, int kind, const appinst* task, const appinst* except)
{
    if (name.length() == 1 && name.chars()[0] == '*')
        return true;
    qlockGuard lock;
    for (appinst* i = listHead; i; i = i->nextInstance) {
        if (i == except || (kind && i->kind != kind) || (task && i->task != task) || i->closePending())
            continue;
        if (sameName(i->name, name))
            return false;
    }
    return true;
}

void INSTresetHiddenCounter() { hiddenCounter = 0; }

bool appinst::setName(const strxxx* given, bool adjust)
{
    qlockGuard lock;
    const appinst* taskFilter = taskKind(kind) ? nullptr : task;
    str255 wanted;
    if (given)
        wanted = *given;
    str255 className;
    classNameOf(className);
    if (wanted.isEmpty() && (kind == INSTkindTable || kind == INSTkindObject)) {
        makeHiddenName(className, wanted);
        name = wanted;
        return true;
    }
    if (isReservedHidden(wanted)) {
        if (!adjust)
            return false;
        wanted.insert('_', 1, STRtagInternal);
    }
    bool star = wanted.length() == 1 && wanted.chars()[0] == '*';
    if (!star && wanted.length() > 1 && wanted.chars()[0] == '*' && !hasClass()) {
        str255 rest;
        rest.mid(wanted, 2, wanted.length() - 1);
        makeHiddenName(rest, wanted);
        name = wanted;
        return true;
    }
    if (star) {
        wanted = className;
    } else {
        if (wanted.isEmpty())
            wanted = className;
        if (sameName(wanted, name) && !name.isEmpty())
            return true;
        if (INSTnameIsFree(wanted, kind, taskFilter, this)) {
            name = wanted;
            return true;
        }
        if (!adjust)
            return false;
    }
    // Adjusting: the name, "_" and the serial; then "_1", "_2", ... while taken in any task.
    str255 candidate = wanted;
    candidate.concat('_', STRtagInternal);
    std::string number = std::to_string(serial);
    candidate.concat(number.c_str(), int(number.size()), STRtagInternal);
    if (!sameName(candidate, name)) {
        str255 base = candidate;
        for (int n = 1; !INSTnameIsFree(candidate, kind, nullptr, this); ++n) {
            candidate = base;
            std::string suffix = "_" + std::to_string(n);
            candidate.concat(suffix.c_str(), int(suffix.size()), STRtagInternal);
        }
    }
    name = candidate;
    return true;
}

// ---- deferred errors

void appinst::setDeferredError(int number, const strxxx* text)
{
    deferredError = int16_t(number);
    if (number == 0)
        deferredText.reset();
    else if (text) {
        if (!deferredText)
            deferredText = std::make_unique<str255>();
        *deferredText = *text;
    }
}

bool appinst::reportDeferredError()
{
    if (!deferredError)
        return false;
    RTsetErrCode(deferredError, deferredText.get());
    return true;
}

// ---- lines

void appinst::getLineName(int line, strxxx& out)
{
    out.set("", STRtagInternal);
    if (classView)
        classView->getLineName(line, out);
}

int appinst::findLineByName(const strxxx& lineName)
{
    if (!classView)
        return 0;
    int32_t r = classView->findLineByName(lineName, true, false);
    if (r > 0)
        return int(r);
    return 0;
}

// ---- the global list

appinst* INSTfirst() { return listHead; }
appinst* INSTlast() { return listTail; }

int INSTcount()
{
    qlockGuard lock;
    int n = 0;
    for (appinst* i = listHead; i; i = i->nextInstance)
        ++n;
    return n;
}

namespace {

template <class Match>
bool moveCursor(appinst*& cursor, bool backward, Match match)
{
    qlockGuard lock;
    appinst* i = cursor ? (backward ? cursor->prevInstance : cursor->nextInstance) : (backward ? listTail : listHead);
    for (; i; i = backward ? i->prevInstance : i->nextInstance)
        if (match(i)) {
            cursor = i;
            return true;
        }
    cursor = nullptr;
    return false;
}

bool anyLevel(const appinst* i, bool withLevels, const std::function<bool(const instlevel*)>& test)
{
    for (const instlevel* l = i; l; l = withLevels ? l->next.get() : nullptr)
        if (test(l))
            return true;
    return false;
}

}  // namespace

bool INSTnextInstance(appinst*& cursor, const CLASSREF& ref, bool withLevels)
{
    return moveCursor(cursor, false, [&](appinst* i) {
        return anyLevel(i, withLevels, [&](const instlevel* l) {
            return l->cls.library == ref.library && l->cls.number == ref.number;
        });
    });
}

bool INSTnextOfKind(appinst*& cursor, int kind, bool backward)
{
    return moveCursor(cursor, backward, [&](appinst* i) { return kind < 0 || i->kind == kind; });
}

bool INSTnextOfLibrary(appinst*& cursor, const libfile* library, bool withLevels, bool backward)
{
    return moveCursor(cursor, backward, [&](appinst* i) {
        return anyLevel(i, withLevels,
                        [&](const instlevel* l) { return static_cast<const libfile*>(l->cls.library) == library; });
    });
}

bool INSTnextOfTask(appinst*& cursor, const appinst* task, bool backward)
{
    return moveCursor(cursor, backward, [&](appinst* i) { return i->task == task && i != task; });
}

appinst* INSTfindBySerial(uint32_t serial)
{
    qlockGuard lock;
    for (appinst* i = listHead; i; i = i->nextInstance)
        if (i->serial == serial)
            return i;
    return nullptr;
}

bool INSTisHiddenFromTask(const appinst* instance, bool checkShared)
{
    appinst* current = currentTask();
    if (checkShared && instance->task && instance->task->isShared() && current && current->isShared())
        return false;
    return (instance->flags & INSTprivate) && instance->task != current;
}

appinst* INSTfindByName(int kind, const strxxx& wanted)
{
    if (wanted.length() == 1 && wanted.chars()[0] == '*')
        return nullptr;
    qlockGuard lock;
    appinst* current = currentTask();
    appinst* found = nullptr;
    for (appinst* i = listHead; i; i = i->nextInstance) {
        if (i->kind != kind || !sameName(i->name, wanted) || INSTisHiddenFromTask(i, true))
            continue;
        if (current && i->task == current)
            return i;
        if (!found)
            found = i;
    }
    return found;
}

// ---- destruction

appinst::~appinst()
{
    const auto& s = LIBserviceTable();
    if (s.instanceGoing)
        s.instanceGoing(*this);
    {
        qlockGuard lock;
        for (INSTwatcher* w = watchHead; w; w = w->next_)
            if (w->instance_ == this)
                w->alive_ = false;
        (prevInstance ? prevInstance->nextInstance : listHead) = nextInstance;
        (nextInstance ? nextInstance->prevInstance : listTail) = prevInstance;
        nextInstance = prevInstance = nullptr;
    }
    deferredText.reset();
    classView.reset();
}

// ---- the instances of a library

namespace {

bool usesLibrary(const appinst* i, const libfile* library)
{
    for (const instlevel* l = i; l; l = l->next.get())
        if (l->cls.library && static_cast<const libfile*>(l->cls.library) == library)
            return true;
    return false;
}

}  // namespace

int INSTlibraryInstanceCount(const libfile* library)
{
    qlockGuard lock;
    int n = 0;
    for (appinst* i = listHead; i; i = i->nextInstance)
        n += usesLibrary(i, library) ? 1 : 0;
    return n;
}

bool INSTcanCloseLibrary(const libfile* library, appinst* task, bool force)
{
    for (appinst* i = INSTfirst(); i;) {
        INSTwatcher watch(i->nextInstance);
        appinst* next = i->nextInstance;
        if (usesLibrary(i, library) && !i->isUsableFrom(true, task, force))
            return false;
        if (next && !watch.alive())
            return false;  // the list changed under the question: ask again later
        i = next;
    }
    return true;
}
