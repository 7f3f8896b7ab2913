// Object classes and object instances: see objects.h. Object references, the value operations
// and the names of external objects are in objrefs.cpp.
#include "library/objects.h"

#include "core/errors.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "library/classcache.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/instancevars.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr const char* moduleTag = "OBJINST";
constexpr int objectKind = INSTkindObject;

bool sameClass(const CLASSREF& a, const CLASSREF& b) { return a.library == b.library && a.number == b.number; }

// Message n with text in place of its "$".
void messageWith(int number, const strxxx& text, str255& out)
{
    RESloadString(number, out);
    out.insertstr(text);
}

bool sendToComponent(void* library, int32_t number, uint32_t message, int32_t wParam, void* first, void* second,
                     void* context = nullptr)
{
    const auto& s = LIBserviceTable();
    return library && s.componentMessage &&
           s.componentMessage(library, number, message, wParam, first, second, context);
}

}  // namespace

// ---- the object class format ---------------------------------------------------------------------

objfmt::objfmt(tqappfile* library, int32_t number, int& error) : INSTFMT(library, number, startError_)
{
    finish(error);
}

objfmt::objfmt(crb* record, bool owns, tqappfile* context, int& error) : INSTFMT(record, owns, context, startError_)
{
    finish(error);
}

objfmt::objfmt(const objfmt& source, int& error) : INSTFMT(source.record(), source.library(), objectKind, startError_)
{
    finish(error);
}

// The base's error goes to the caller. A record never opened gets version 1 and is written back
// at once, so that the second open writes nothing.
void objfmt::finish(int& error)
{
    error = startError_;
    if (error || !hasRecord())
        return;
    crb* row = properties();
    if (row && row->getLong(OBJcolVersion) == 0) {
        row->setLong(OBJcolVersion, 1);
        row->markChanged(OBJcolVersion);
        markSlotChanged(FMTslotProperties);
        saveClass(true);
    }
}

crb* objfmt::properties() { return hasRecord() ? getPropertyRecord() : nullptr; }

bool objfmt::privateCopyFlag()
{
    crb* row = properties();
    return row && row->getLong(OBJcolPrivateCopy) != 0;
}

void objfmt::setPrivateCopyFlag(bool on)
{
    if (crb* row = properties()) {
        row->setLong(OBJcolPrivateCopy, on ? 1 : 0);
        row->markChanged(OBJcolPrivateCopy);
        markSlotChanged(FMTslotProperties);
    }
}

void objfmt::getText(strxxx& out)
{
    out.set("", STRtagInternal);
    crb* row = properties();
    if (fldval* v = row ? row->getFieldVal(OBJcolText, false) : nullptr)
        v->getChar(out);
}

void objfmt::setText(const strxxx& text)
{
    crb* row = properties();
    if (fldval* v = row ? row->getFieldVal(OBJcolText, true) : nullptr) {
        v->setChar(text, 0);
        v->makeOwnCopy();
        row->markChanged(OBJcolText);
        markSlotChanged(FMTslotProperties);
    }
}

void objfmt::getValue(fldval& out)
{
    crb* row = properties();
    fldval* v = row ? row->getFieldVal(OBJcolValue, false) : nullptr;
    if (!v) {
        out.setEmptyChar(0);
        return;
    }
    out.assign(*v);
    out.makeOwnCopy();
}

void objfmt::setValue(fldval& value)
{
    crb* row = properties();
    if (!row || !row->growColumns(OBJcolValue))
        return;
    if (fldval* v = row->getFieldVal(OBJcolValue, true)) {
        v->assign(value);
        v->makeOwnCopy();
        row->markChanged(OBJcolValue);
        markSlotChanged(FMTslotProperties);
    }
}

int objfmt::remapReferences(void* linkTable, bool) { return INSTFMT::remapReferences(linkTable, true); }

bool objfmt::classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result)
{
    if (subOperation != 0 || (id != OBJpropPrivateCopy && id != OBJpropText && id != OBJpropValue))
        return INSTFMT::classProperty(item, id, operation, subOperation, parameters, result);
    switch (operation) {
    case 0:
        if (id == OBJpropPrivateCopy)
            result.setBool(privateCopyFlag() ? fvbYes : fvbNo, 0);
        else if (id == OBJpropText) {
            str255 text;
            getText(text);
            result.setChar(text, 0);
            result.makeOwnCopy();
        } else
            getValue(result);
        return true;
    case 9: {
        fldvalbuf given;
        const auto& s = LIBserviceTable();
        if (parameters) {
            if (!s.notationParameter || !s.notationParameter(parameters, 1, given))
                given.setEmptyChar(0);
        } else if (item)
            given.assign(*static_cast<fldval*>(item));
        // A class that must not be changed refuses every assignment.
        if (library() && FMTcheckChange(CLASSREF{library(), classNumber()}) != 0) {
            result.setLong(0);
            return true;
        }
        bool ok = false;
        if (id == OBJpropPrivateCopy)
            setPrivateCopyFlag(given.getLongConv(ok) != 0);
        else if (id == OBJpropText) {
            str255 text;
            given.getChar(text);
            setText(text);
        } else
            setValue(given);
        result.setLong(1);
        return true;
    }
    case 10: result.setLong(1); return true;
    default: return INSTFMT::classProperty(item, id, operation, subOperation, parameters, result);
    }
}

// ---- component object links ----------------------------------------------------------------------

EXTOBJlink::EXTOBJlink(objinst* ownerInstance, void* lib, int32_t objectNumber, int32_t objectRow, bool& ok)
    : number(objectNumber), row(objectRow), library(lib), owner(ownerInstance)
{
    const auto& s = LIBserviceTable();
    ownerSerial = owner ? owner->serial : 0;
    libraryTaken = library && s.componentTakeUse && s.componentTakeUse(library);
    ok = libraryTaken;
    if (!libraryTaken) {
        library = nullptr;
        return;
    }
    if (s.componentAnnounce)
        s.componentAnnounce(library);
    sendToComponent(library, number, OBJmsgConstruct, 1, owner, nullptr);
}

EXTOBJlink::EXTOBJlink(objinst* ownerInstance, const EXTOBJlink& source, objinst* sourceInstance, bool& ok)
    : EXTOBJlink(ownerInstance, source.library, source.number, source.row, ok)
{
    if (!ok)
        return;
    if (source.description)
        description = std::make_unique<EXTOBJdescription>(*source.description);
    constructed = source.constructed;
    destructed = source.destructed;
    sendToComponent(library, number, OBJmsgCopied, 0, sourceInstance, owner);
    // The source's values are read into a row: a value without one would take none.
    fldvalbuf state;
    auto* row = new qlist(LSTstandard);
    row->setIsRow(true);
    state.setList(row, true, true);
    const_cast<EXTOBJlink&>(source).readState(sourceInstance, state);
    writeState(owner, state);
}

EXTOBJlink::~EXTOBJlink() { tag = 0; }

bool EXTOBJlink::sharedMode() const
{
    const auto& s = LIBserviceTable();
    return library && s.componentCapabilities && (s.componentCapabilities(library) & OBJsharedObjects) != 0;
}

objinst* EXTOBJlink::liveOwner() const
{
    return owner && INSTisValid(static_cast<instlevel*>(owner), ownerSerial) ? owner : nullptr;
}

bool EXTOBJlink::releaseCheck(objinst* instance)
{
    if (instance != owner || useCount <= 1)
        return true;
    releasePending = true;
    return false;
}

void EXTOBJlink::share(objinst* holder)
{
    ++useCount;
    sendToComponent(library, number, OBJmsgShare, 0, holder, liveOwner());
}

void EXTOBJlink::release(EXTOBJlink* link, objinst* instance)
{
    if (!link)
        return;
    const auto& s = LIBserviceTable();
    if (link->sharedMode() && instance != link->owner)
        sendToComponent(link->library, link->number, OBJmsgShare, 1, instance, link->liveOwner());
    int was = link->useCount--;
    if (was <= 1) {
        if (link->constructed && !link->destructed) {
            sendToComponent(link->library, link->number, OBJmsgDestruct, 0, link->liveOwner(), nullptr);
            link->destructed = true;
        }
        sendToComponent(link->library, link->number, OBJmsgDestruct, 1, link->liveOwner(), nullptr);
        if (link->libraryTaken && s.componentReleaseUse)
            s.componentReleaseUse(link->library);
        delete link;
        return;
    }
    if (was == 2 && link->releasePending) {
        link->releasePending = false;
        if (objinst* o = link->liveOwner(); o && o != instance)
            OBJrelease(o);
    }
}

bool EXTOBJlink::describe(const void* methodTable, const void* propertyTable)
{
    const auto& s = LIBserviceTable();
    if (!library)
        return false;
    description.reset();
    auto d = std::make_unique<EXTOBJdescription>();
    auto names = [&](const void* table, std::vector<std::string>& out) {
        std::vector<std::string> rows;
        if (!table || !s.componentListEntries || !s.componentListEntries(library, table, rows))
            return;
        // Each name is cut at its first ":" and loses its first character.
        for (std::string& r : rows) {
            std::string n = r.substr(0, r.find(':'));
            out.push_back(n.empty() ? n : n.substr(1));
        }
    };
    names(methodTable, d->methods);
    names(propertyTable, d->properties);
    description = std::move(d);
    return true;
}

namespace {

bool holdsRow(fldval& value) { return value.type() == fftList && value.getList(false, true, false) != nullptr; }

}  // namespace

void EXTOBJlink::readState(objinst* instance, fldval& value)
{
    const auto& s = LIBserviceTable();
    if (!holdsRow(value)) {
        value.setEmpty(fftBinary, 0);
        return;
    }
    if (library && instance && s.componentState)
        s.componentState(library, number, *instance, value, false);
}

void EXTOBJlink::writeState(objinst* instance, fldval& value)
{
    const auto& s = LIBserviceTable();
    if (library && instance && holdsRow(value) && s.componentState)
        s.componentState(library, number, *instance, value, true);
}

bool EXTOBJlink::call(INSTcall& c)
{
    const auto& s = LIBserviceTable();
    objinst* o = liveOwner();
    if (!library || !o)
        return false;
    if (c.number == INSTmethodConstruct && !c.name) {
        bool handled = sendToComponent(library, number, OBJmsgConstruct, 0, o, nullptr, c.variables);
        constructed = true;
        return handled;
    }
    if (c.number == INSTmethodDestruct && !c.name) {
        bool handled = sendToComponent(library, number, OBJmsgDestruct, 0, o, nullptr, c.variables);
        destructed = true;
        return handled;
    }
    if (!constructed) {
        sendToComponent(library, number, OBJmsgConstruct, 0, o, nullptr, c.variables);
        constructed = true;
    }
    return s.componentCall && s.componentCall(library, number, *o, c);
}

bool EXTOBJrunMethod(instlevel& level, INSTcall& call)
{
    auto* link = static_cast<EXTOBJlink*>(level.externalObject);
    return link && link->tag == OBJlinkTag && link->call(call);
}

// ---- object instances ----------------------------------------------------------------------------

objinst::objinst(const CLASSREF* ref, crb* stored, void* componentLibrary, int32_t componentNumber,
                 int32_t componentRow, appinst* givenTask)
    : appinst(ref && ref->library ? ref : nullptr, nullptr, objectKind, givenTask)
{
    kind = objectKind;
    flags &= uint8_t(~INSTprivate);  // an object is never task-private
    if (componentLibrary) {
        bool ok = false;
        externalObject = new EXTOBJlink(this, componentLibrary, componentNumber, componentRow, ok);
        if (stored)
            if (fldval* state = stored->getFieldVal(3, false))
                topLink()->writeState(this, *state);
        return;
    }
    addExternalSuperclass();
    if (!hasClass() || !CLASSREF::exists(cls) || tqappfile::isCacheOnlyNumber(cls.number))
        return;
    int error = 0;
    bool wanted = false;
    {
        objfmt format(cls.library, cls.number, error);
        wanted = !error && format.privateCopyFlag();
    }
    if (wanted)
        takePrivateCopyOf(cls);
}

// The chain of classes ends in a class whose superclass names an external object: a level
// without class, whose component object runs its methods.
void objinst::addExternalSuperclass()
{
    instlevel* last = this;
    while (last->next)
        last = last->next.get();
    tqappfile* lib = last->hasClass() && libfile::isRegistered(last->cls.library) ? last->cls.library : nullptr;
    fldvalbuf stored;
    if (!lib || !lib->readClassColumn(last->cls.number, LIBcolSuperclass, stored))
        return;
    str255 name;
    stored.getChar(name);
    libfile* superLib = nullptr;
    int32_t superNumber = 0;
    if (name.isEmpty() || lib->getSuperclass(last->cls.number, superLib, superNumber, nullptr))
        return;
    void* component = nullptr;
    int32_t number = 0, row = 0;
    if (!EXTCOMPfindByName(name, component, number, row, true, false))
        return;
    last->next = std::make_unique<instlevel>(this, CLASSREF{}, objectKind);
    bool ok = false;
    auto* link = new EXTOBJlink(this, component, number, row, ok);
    last->next->externalObject = link;
    INSTmakeLevelVariables(*last->next);
}

objinst::objinst(objinst& source) : appinst(source, nullptr)
{
    kind = objectKind;
    flags &= uint8_t(~INSTprivate);
    if (source.privateClass && CLASSREF::exists(cls)) {
        // The copy runs the same cache-only class and holds its own lock on it.
        crb* record = nullptr;
        if (cls.library->getClassRecord(cls.number, record, false) == 0)
            privateClass = true;
    }
    // Every level's component object: shared when the component allows it, else copied.
    instlevel* to = this;
    for (instlevel* from = &source; from && to; from = from->next.get(), to = to->next.get()) {
        auto* link = static_cast<EXTOBJlink*>(from->externalObject);
        if (!link || link->tag != OBJlinkTag)
            continue;
        if (link->sharedMode()) {
            to->externalObject = link;
            link->share(this);
        } else {
            bool ok = false;
            to->externalObject = new EXTOBJlink(this, *link, &source, ok);
        }
    }
}

objinst::~objinst()
{
    for (instlevel* level = this; level; level = level->next.get()) {
        auto* link = static_cast<EXTOBJlink*>(level->externalObject);
        level->externalObject = nullptr;
        if (link && link->tag == OBJlinkTag)
            EXTOBJlink::release(link, this);
    }
    releasePrivateClass();
}

EXTOBJlink* objinst::firstLink() const
{
    for (const instlevel* level = this; level; level = level->next.get())
        if (auto* link = static_cast<EXTOBJlink*>(level->externalObject); link && link->tag == OBJlinkTag)
            return link;
    return nullptr;
}

bool objinst::takePrivateCopyOf(const CLASSREF& source)
{
    if (!CLASSREF::exists(source))
        return false;
    crb* record = nullptr;
    if (source.library->getClassRecord(source.number, record, false) != 0 || !record)
        return false;
    int error = 0;
    crb* copy = crb::crbCopy(*record, error);
    source.library->releaseClassRecord(source.number);
    if (!copy || error) {
        delete copy;
        return false;
    }
    libfile* superLibrary = nullptr;
    int32_t superclass = 0;
    libfile* taskLibrary = nullptr;
    int32_t taskClass = 0;
    source.library->getSuperclass(source.number, superLibrary, superclass, nullptr);
    source.library->getTaskClass(source.number, taskLibrary, taskClass);
    LIBcacheEntry* entry = nullptr;
    if (source.library->addCacheClass(copy, entry, superLibrary, superclass, taskLibrary, taskClass) != 0 || !entry) {
        delete copy;
        return false;
    }
    // The new entry starts with one use: that is this instance's lock, held until it closes.
    releasePrivateClass();
    INSTreleaseLevelVariables(*this);
    cls = CLASSREF{source.library, entry->number};
    classView.reset();
    hasLineMap = false;
    lineMap.clear();
    namedMap.clear();
    INSTmakeLevelVariables(*this);
    privateClass = true;
    return true;
}

void objinst::releasePrivateClass()
{
    if (!privateClass)
        return;
    privateClass = false;
    if (!libfile::isRegistered(cls.library) || !CLASSREF::exists(cls))
        return;
    cls.library->releaseClassRecord(cls.number);
    // A cache-only class lives only while an instance holds it.
    LIBcacheEntry* e = LIBcache::get().find(cls.library, cls.number);
    if (e && e->useCount == 0)
        APPclassCacheDrop(cls.library, cls.number, true);
}

// Releases what the instance base holds: component links, superclass levels, variables, the line
// map and the class. The instance itself stays, so values that hold it still find it.
void objinst::detach()
{
    if (detached)
        return;
    detached = true;
    for (instlevel* level = this; level; level = level->next.get()) {
        auto* link = static_cast<EXTOBJlink*>(level->externalObject);
        level->externalObject = nullptr;
        if (link && link->tag == OBJlinkTag)
            EXTOBJlink::release(link, this);
    }
    next.reset();
    INSTreleaseLevelVariables(*this);
    classView.reset();
    hasLineMap = false;
    lineMap.clear();
    namedMap.clear();
    releasePrivateClass();
    tqappfile* library = libfile::isRegistered(cls.library) ? cls.library : nullptr;
    cls = CLASSREF{};
    // The task may go before the holders let go of the object.
    task = nullptr;
    // The last instance of a library that waits to close lets it go.
    if (library && library->closeWhenIdleFlag)
        libfile::closeWhenIdle(library, false);
}

int OBJconstructingCount(const CLASSREF& ref, const objinst* except)
{
    qlockGuard lock;
    int n = 0;
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        if (i != except && (i->flags & INSTconstructing) && sameClass(i->cls, ref))
            ++n;
    return n;
}

bool objinst::construct(void* vars, fldval* values, int count, fldval* result, bool linesToo)
{
    if (detached)
        return true;
    if (hasClass() && OBJconstructingCount(cls, this) >= OBJmaxConstructing) {
        str255 name, message;
        CLASSREF::fullName(cls, name);
        messageWith(OBJerrTooManyConstructing, name, message);
        RTsetErrCode(OBJerrTooManyConstructing, &message);
        setDeferredError(OBJerrTooManyConstructingKept, &message);
        // Closed without a destruct: the construct never ran.
        flags |= INSTclosing | INSTdestructed;
        destructDone = true;
        detach();
        return true;
    }
    bool noParameters = !values || count <= 0;
    if (savedConstructValue && noParameters) {
        fldvalbuf saved;
        saved.assign(*savedConstructValue);
        return appinst::construct(variables, &saved, 1, result, linesToo);
    }
    return appinst::construct(vars, values, count, result, linesToo);
}

void objinst::destruct(bool)
{
    if (flags & INSTdestructed)
        return;
    flags |= INSTdestructed | INSTready;
    EXTOBJlink* link = topLink();
    if (link && link->tag == OBJlinkTag && !link->sharedMode()) {
        INSTcall call;
        call.number = INSTmethodDestruct;
        call.variables = variables;
        link->call(call);
    }
}

// An object's destruct runs once, before it goes or when it closes: a component object that is
// its own (not shared) is told; an object of a class runs its class's destruct when it was made
// ready (constructed, copied or read from its stored form). An object that was never made ready
// never ran a construct and runs no destruct either.
void objinst::destructOnce()
{
    if (destructDone || keptInRow)
        return;
    destructDone = true;
    EXTOBJlink* link = topLink();
    if (link && link->tag == OBJlinkTag) {
        if (!link->sharedMode())
            destruct(false);
        return;
    }
    if ((flags & INSTready) && !deferredError && hasClass())
        appinst::destruct(false);
}

void objinst::close(bool runDestruct)
{
    if (flags & INSTclosing)
        return;
    flags |= INSTclosing;
    INSTwatcher watch(this);
    if (runDestruct)
        destructOnce();
    else
        destructDone = true;
    if (watch.alive())
        detach();
}

objinst* OBJfromLevel(void* level)
{
    if (!level || !INSTisValid(level, 0))
        return nullptr;
    auto* l = static_cast<instlevel*>(level);
    if (!l->isInstance())
        return nullptr;
    return dynamic_cast<objinst*>(l);
}

// ---- making, copying, storing ----------------------------------------------------------------

objinst* OBJnewFromName(const strxxx& name, int& error)
{
    error = 0;
    if (name.isEmpty())
        return nullptr;
    CLASSREF ref;
    int kind = 0;
    auto* current = dynamic_cast<tqappfile*>(APPgetCurrentLibrary());
    if (CLASSREF::findByName(ref, name, current, false, &kind) && kind == objectKind)
        return new objinst(&ref, nullptr, nullptr, 0, 0, nullptr);
    void* library = nullptr;
    int32_t number = 0;
    int32_t row = 0;
    if (EXTCOMPfindByName(name, library, number, row, true, false))
        return new objinst(nullptr, nullptr, library, number, row, nullptr);
    // Nothing of that name: the caller still gets an object, which reports the error when used.
    auto* object = new objinst(nullptr, nullptr, nullptr, 0, 0, nullptr);
    str255 message;
    messageWith(OBJerrUnknownName, name, message);
    RTsetErrCode(OBJerrUnknownName, &message);
    object->setDeferredError(OBJerrUnknownNameKept, &message);
    return object;
}

objinst* OBJnewFromBinary(const unsigned char* bytes, int32_t length, int& error, bool trusted)
{
    error = 0;
    const auto& s = LIBserviceTable();
    if (!bytes || length <= 0 || !s.instanceFromBinary)
        return nullptr;
    appinst* made = s.instanceFromBinary(bytes, length, trusted, error);
    if (!made)
        return nullptr;
    if (objinst* object = OBJfromLevel(made))
        return object;
    // Not an object (a stand-in layer that ignores the kind): it has no holder here.
    made->close(false);
    if (INSTisValid(made, 0))
        delete made;
    return nullptr;
}

objinst* OBJcopyInstance(objinst& source, int& error)
{
    error = 0;
    if (!(source.flags & INSTready) && !source.detached) {
        INSTwatcher watch(&source);
        source.readyForUse();
        if (!watch.alive())
            return nullptr;
    }
    return new objinst(source);
}

bool OBJtoBinary(objinst& instance, std::string& out)
{
    out.clear();
    const auto& s = LIBserviceTable();
    return s.instanceToBinary && s.instanceToBinary(instance, instance.privateClass, out);
}

void OBJbindToHolder(objinst& instance, int variableKind, appinst* holder)
{
    // A pooled session belongs to its pool: the task that takes it gives it back when its
    // variable lets go, and closing that task must not close the pool's session with it.
    if (instance.taskBound || instance.sqlKept)
        return;
    instance.taskBound = true;
    if ((variableKind == 125 || variableKind == 126 || variableKind == 127) && holder &&
        INSTisValid(static_cast<instlevel*>(holder), 0))
        instance.task = holder->task;
}

void OBJsaveConstructValue(objinst& instance, const fldval& value)
{
    if (instance.savedConstructValue)
        return;
    auto copy = std::make_unique<fldval>();
    copy->assign(value);
    copy->makeOwnCopy();
    instance.savedConstructValue = std::move(copy);
}

void OBJrelease(objinst* instance)
{
    if (!OBJfromLevel(instance))
        return;
    if (instance->sqlKept && !instance->sqlHeld)
        return;
    const auto& s = LIBserviceTable();
    if (instance->sqlHeld) {
        EXTOBJlink* link = instance->firstLink();
        bool linkAllows = !link || link->releaseCheck(instance);
        if (linkAllows && s.sqlUsesInstance && s.sqlUsesInstance(*instance))
            return;
    }
    for (instlevel* level = instance; level; level = level->next.get())
        if (auto* link = static_cast<EXTOBJlink*>(level->externalObject);
            link && link->tag == OBJlinkTag && !link->releaseCheck(instance))
            return;  // another holder still shares the component object
    INSTwatcher watch(instance);
    instance->destructOnce();
    if (watch.alive())
        delete instance;
}

void OBJkeepStored(objinst* instance)
{
    if (OBJfromLevel(instance))
        instance->keptInRow = true;
}

void OBJendStored(objinst* instance)
{
    if (!OBJfromLevel(instance))
        return;
    instance->keptInRow = false;
    instance->destructOnce();
}

bool OBJhasComponentObject(const objinst& instance)
{
    for (const instlevel* level = &instance; level; level = level->next.get())
        if (auto* link = static_cast<EXTOBJlink*>(level->externalObject);
            link && link->tag == OBJlinkTag && link->sharedMode())
            return true;
    return false;
}

int OBJcomponentUseCount(const objinst& instance)
{
    EXTOBJlink* link = instance.firstLink();
    return link ? link->useCount : 1;
}

bool OBJisLibraryOpen(const void* library) { return LIBisOpenFile(library); }

int OBJcallByName(objinst& instance, const strxxx& name, fldval** parameters, int count, fldval* result, int mode)
{
    const auto& s = LIBserviceTable();
    if (s.hasRunningContext && !s.hasRunningContext()) {
        RTreportRuntimeError(moduleTag, 1, OBJtextRuntimeError, &name);
        return 1;
    }
    int n = count > 0 ? count : 0;
    std::unique_ptr<fldval[]> values(n ? new fldval[size_t(n)] : nullptr);
    for (int i = 0; i < n; ++i)
        if (parameters && parameters[i + 1])
            values[size_t(i)].assign(*parameters[i + 1]);
    fldval dropped;
    fldval* answer = parameters && parameters[0] ? parameters[0] : result ? result : &dropped;
    for (instlevel* level = &instance; level; level = level->next.get()) {
        if (!level->hasClass() || level->externalObject)
            continue;
        int error = 0;
        INSTFMT format(level->cls.library, level->cls.number, error);
        if (error || format.findMethodByName(0, name) < 0)
            continue;
        INSTcall call;
        call.item = instance.rootItem;
        call.line = 0;
        call.name = &name;
        call.variables = level->variables;
        call.values = values.get();
        call.count = count > 0 ? count : INSTnoParameters;
        call.result = answer;
        bool queued = mode != 1 && s.queueInstanceMethod && s.queueInstanceMethod(*level, call, mode == 2);
        if (!queued && s.runInstanceMethod)
            s.runInstanceMethod(*level, call);
        return 0;
    }
    if (EXTOBJlink* link = instance.topLink(); link && link->tag == OBJlinkTag) {
        INSTcall call;
        call.name = &name;
        call.values = values.get();
        call.count = count > 0 ? count : INSTnoParameters;
        call.result = answer;
        if (link->call(call))
            return 0;
    }
    RTreportRuntimeError(moduleTag, 2, OBJtextRuntimeError, &name);
    return 1;
}
