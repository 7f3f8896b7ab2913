// Value references and method context records: see valueref.h.
#include "calc/valueref.h"

#include "calc/errnums.h"
#include "calc/services.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/registry.h"
#include "core/strings.h"

namespace {

// Keeps references to values, each a context (owner, class, instance, method call) with a kind and
// number or a notation item, and turns them into tokens and back. While an item is live it decides
// the target, and the plain fields serve otherwise. readTokens and parseName pass a new chain to
// takeChain, which reduces it to kind and number where it can; writeTokens picks the form to
// store. Items may be owned or borrowed and are checked by serial before use. Entries of the
// service table can be absent, so each is tested before it is called.
const REFservices& services = REFserviceTable();
constexpr uint32_t itemTag = REGtag("ITEM");

bool instanceInfo(void* instance, REFinstanceInfo& info)
{
    return instance && services.instanceInfo && services.instanceInfo(instance, info);
}

// 0 stands for no usable item: a null pointer, one the registry does not know, or one registered
// under another tag. itemValid treats a serial of 0 as dead.
uint32_t serialOf(notationitem* item)
{
    uint32_t tag = 0, serial = 0;
    if (!item || !REGlookup(item, tag, serial) || tag != itemTag)
        return 0;
    return serial;
}

}  // namespace

const RECREF& REFcontextOf(const void* context)
{
    // A null context reads as one shared empty record, so callers get a reference in either case.
    static const RECREF none;
    return context ? *static_cast<const RECREF*>(context) : none;
}

uint32_t REFmethodCallId(const FVALREF& ref)
{
    FVALREF plain;
    const FVALREF* r = &ref;
    // A live item is first resolved into a plain copy, because its own kind and context decide
    // whether it names a local variable. The reference passed in stays unchanged.
    if (ref.itemValid()) {
        ref.resolveCopy(plain, false, false);
        r = &plain;
    }
    if (r->getKind() != REFkindLocal || !r->context.methodCall)
        return 0;
    return REGidOf(r->context.methodCall);
}

uint32_t REFrunningCallId(const void* context)
{
    const RECREF& ctx = REFcontextOf(context);
    return ctx.methodCall ? REGidOf(ctx.methodCall) : 0;
}

// ---- RECREF ---------------------------------------------------------------------------------------

void RECREF::init(void* o)
{
    clear();
    owner = o;
}

void RECREF::clear() { *this = RECREF{}; }

void RECREF::copy(const RECREF& other) { *this = other; }

// Clears all that belonged to the earlier position, including the running and moved-to-parent
// marks. The class number is stored with a bias, and a classId of 0 means no class.
void RECREF::setClass(void* o, int32_t cls)
{
    owner = o;
    classId = REFbiasClass(cls);
    methodCall = nullptr;
    instance = nullptr;
    context = nullptr;
    runningInstance = 0;
    movedToParent = 0;
}

void RECREF::setClassInstance(void* o, int32_t cls, void* inst)
{
    setClass(o, cls);
    instance = inst;
}

// Unlike setClass, this leaves runningInstance and movedToParent as they were.
void RECREF::initLibClass(void* o, int32_t cls)
{
    owner = o;
    classId = REFbiasClass(cls);
    methodCall = nullptr;
    instance = nullptr;
    context = nullptr;
}

// The context pointer and both marks keep their values here; only owner, class, instance and
// method call change.
void RECREF::initInstance(void* inst, void* o, int32_t cls)
{
    owner = o;
    methodCall = nullptr;
    classId = REFbiasClass(cls);
    instance = inst;
}

void RECREF::getClass(void*& library, int32_t& cls) const
{
    // Without a class the owner is not reported either, so a caller can test both outputs for
    // empty.
    if (!classId) {
        library = nullptr;
        cls = 0;
        return;
    }
    library = owner;
    cls = classId - REFclassBias;
}

void RECREF::getTaskClass(void*& library, int32_t& cls) const
{
    library = nullptr;
    cls = 0;
    if (!classId || !owner || !services.taskClass)
        return;
    // Outputs are cleared again on failure, since the service may have written to them. toTask
    // relies on both being empty to see that there is no task class.
    if (!services.taskClass(owner, classId - REFclassBias, library, cls)) {
        library = nullptr;
        cls = 0;
    }
}

bool RECREF::toParent(bool check)
{
    // Set before anything is tested, so it remains set when the move fails. writeTokens reads this
    // mark to choose the path form.
    movedToParent = 1;
    if (instance) {
        REFinstanceInfo info;
        bool valid = instanceInfo(instance, info);
        if (check && !valid)
            return false;
        REFinstanceInfo parentInfo;
        // The parent must answer for itself too, because owner and class are taken from its own
        // information. Nothing but the mark has changed if it does not.
        if (!valid || !info.parent || !instanceInfo(info.parent, parentInfo))
            return false;
        instance = info.parent;
        owner = parentInfo.library;
        classId = REFbiasClass(parentInfo.classNumber);
        return true;
    }
    // With no instance the move goes along the class hierarchy: the superclass replaces owner and
    // class.
    if (!owner || !classId || !services.superclass)
        return false;
    void* lib = nullptr;
    int32_t cls = 0;
    // A service that succeeds with neither library nor class means that there is no superclass.
    if (!services.superclass(owner, classId - REFclassBias, lib, cls) || (!lib && !cls))
        return false;
    owner = lib;
    classId = REFbiasClass(cls);
    return true;
}

bool RECREF::resolveClass()
{
    // A class already set is kept, and the instance is asked only when there is none. The result
    // is true only with both an owner and a class.
    if (!classId && instance) {
        REFinstanceInfo info;
        if (instanceInfo(instance, info) && info.classNumber) {
            owner = info.library;
            classId = REFbiasClass(info.classNumber);
        }
    }
    return owner && classId;
}

bool RECREF::toTask()
{
    REFinstanceInfo info, taskInfo;
    // With the running mark set, the task instance's whole context is taken over, method call and
    // marks included. Otherwise only the task class can be found, and setClass leaves no instance.
    if (runningInstance && instanceInfo(instance, info) && instanceInfo(info.task, taskInfo) && taskInfo.context) {
        copy(*taskInfo.context);
        return true;
    }
    void* lib;
    int32_t cls;
    getTaskClass(lib, cls);
    if (!lib && !cls)
        return false;
    setClass(lib, cls);
    return true;
}

qcontext* RECREF::getContext() const
{
    // The record's own context comes first, then that of the method call when workers exist, and
    // last the main context. The result is null when none of these can be had.
    if (context)
        return context;
    if (methodCall && services.workersExist && services.workersExist() && services.methodCallContext) {
        if (qcontext* c = services.methodCallContext(methodCall))
            return c;
    }
    return services.mainContext ? services.mainContext() : nullptr;
}

dmtrans* RECREF::getTransaction() const
{
    qcontext* c = getContext();
    return c && services.transactionOf ? services.transactionOf(c) : nullptr;
}

void* RECREF::getInstance() const
{
    REFinstanceInfo info;
    // The instance counts only while its information can be read and its owner is this record's
    // owner. getOwnInstance below compares library and class instead.
    if (!instanceInfo(instance, info) || info.owner != owner)
        return nullptr;
    return instance;
}

void* RECREF::getOwnInstance() const
{
    REFinstanceInfo info;
    if (!instanceInfo(instance, info))
        return nullptr;
    if (info.library != owner || REFbiasClass(info.classNumber) != classId)
        return nullptr;
    return instance;
}

bool RECREF::ownerIsOpen() const { return owner && services.libraryIsOpen && services.libraryIsOpen(owner); }

void* RECREF::getInstanceOrRunning() const
{
    if (void* i = getInstance())
        return i;
    // The running instance is a fallback only for a record that names no instance. One whose
    // instance fails the test above gets null, not some other instance.
    if (!instance && runningInstance && services.runningInstance && services.currentContext)
        return services.runningInstance(services.currentContext());
    return nullptr;
}

void* RECREF::getTaskInstance() const
{
    REFinstanceInfo info;
    if (!instanceInfo(instance, info))
        return nullptr;
    // Instances of class kinds 6 and 32 are their own task instance; for others the task comes
    // from the instance information.
    if (info.classKind == 6 || info.classKind == 32)
        return instance;
    return info.task;
}

bool RECREF::sameScope(const RECREF& other, int32_t kind) const
{
    // Columns and parameters do not depend on owner or instance, so they are in scope everywhere.
    if (REFisColumnKind(kind) || kind == REFkindParameter)
        return true;
    // Tested before the owners, since contexts with different owners can share one task instance.
    if (kind == REFkindTaskVar)
        return getTaskInstance() == other.getTaskInstance();
    if (owner != other.owner)
        return false;
    switch (kind) {
    case REFkindRow:
    case REFkindInstanceVar: return instance == other.instance;
    case REFkindClassVar: return classId == other.classId;
    case REFkindLocal: return methodCall == other.methodCall;
    default: return true;
    }
}

// ---- FVALREF --------------------------------------------------------------------------------------

FVALREF::FVALREF(const FVALREF& other) { copy(other); }

FVALREF& FVALREF::operator=(const FVALREF& other)
{
    if (this != &other)
        copy(other);
    return *this;
}

FVALREF::~FVALREF() { dropItem(); }

void FVALREF::dropItem()
{
    // Only an owned item that is still live is destroyed, so one already destroyed elsewhere is
    // just forgotten. A borrowed item is left to its owner.
    if (item && ownsItem && itemValid())
        CALCnotationOps().destroy(item);
    item = nullptr;
    ownsItem = 0;
}

// Without items the four plain fields are enough. A live item that the source owns is cloned, so
// that each side can destroy its own; a borrowed one is borrowed again. A dead source item is left
// out, and the copy then has the plain fields only.
void FVALREF::copy(const FVALREF& other)
{
    if (!item && !other.item) {
        context = other.context;
        kind = other.kind;
        number = other.number;
        extra = other.extra;
        return;
    }
    notationitem* sourceItem = other.itemValid() ? other.item : nullptr;
    bool sourceOwns = other.ownsItem != 0;
    if (item != sourceItem)
        dropItem();
    else {
        item = nullptr;
        ownsItem = 0;
    }
    RECREF ctx = other.context;
    context = ctx;
    kind = other.kind;
    number = other.number;
    extra = other.extra;
    if (sourceItem)
        setItem(ctx, sourceItem, false, sourceOwns);
}

// The target gets an item of its own even when the source only borrows one. With resolve set, an
// item that no longer resolves is looked up again from the source's context. If that fails,
// nullIfLost makes the target empty; without it the unresolved item is cloned as it is.
void FVALREF::copyResolved(FVALREF& target, const FVALREF& source, bool resolve, bool nullIfLost)
{
    target.dropItem();
    target.context = source.context;
    target.kind = source.kind;
    target.number = source.number;
    target.extra = source.extra;
    if (!source.itemValid())
        return;
    CALCnotation& n = CALCnotationOps();
    if (resolve && !n.isResolvable(source.item)) {
        if (notationitem* fresh = n.reresolve(source.item, source.context)) {
            target.item = fresh;
            target.itemSerial = serialOf(fresh);
            target.ownsItem = 1;
            return;
        }
        if (nullIfLost) {
            target.kind = 0;
            target.number = 0;
            return;
        }
    }
    notationitem* c = n.clone(source.item, 0);
    if (!c)
        ERRoutOfMemory("VALREF", __LINE__);
    target.item = c;
    target.itemSerial = serialOf(c);
    target.ownsItem = 1;
}

// The item pointer is forgotten without being destroyed, so an owned item must have been passed on
// or released before. releaseItem is the form that destroys it.
void FVALREF::clearTail()
{
    kind = 0;
    number = 0;
    extra = 0;
    item = nullptr;
}

void FVALREF::releaseItem()
{
    kind = 0;
    number = 0;
    extra = 0;
    dropItem();
}

void FVALREF::reset(const RECREF& ctx)
{
    releaseItem();
    context = ctx;
}

// The pointer alone proves nothing once an item can be destroyed elsewhere. The registry must
// still list it under the same tag and serial.
bool FVALREF::itemValid() const { return item && itemSerial != 0 && REGisLive(item, itemTag, itemSerial); }

bool FVALREF::ownerValid() const { return context.ownerIsOpen(); }

bool FVALREF::targetOf(RECREF& ctx, int32_t& k, int16_t& n) const
{
    if (!itemValid()) {
        ctx = context;
        k = kind;
        n = number;
        return true;
    }
    // The lookup starts from this reference's own context. If it fails, kind and number are
    // answered as 0, so kindOfItem and numberOfItem can ignore the result.
    ctx = context;
    bool plain = false;
    if (!CALCnotationOps().getRef(item, false, false, false, ctx, k, n, plain)) {
        k = 0;
        n = 0;
        return false;
    }
    return true;
}

int32_t FVALREF::kindOfItem() const
{
    RECREF c;
    int32_t k;
    int16_t n;
    targetOf(c, k, n);
    return k;
}

int16_t FVALREF::numberOfItem() const
{
    RECREF c;
    int32_t k;
    int16_t n;
    targetOf(c, k, n);
    return n;
}

notationitem* FVALREF::getItem() const { return itemValid() ? item : nullptr; }

// When owned comes back true the item was made for this call and the caller must destroy it.
// Otherwise it still belongs to this reference's side and must be left alone.
notationitem* FVALREF::getOrMakeItem(bool& owned) const
{
    owned = false;
    if (itemValid())
        return item;
    owned = true;
    return CALCnotationOps().makeItem(context, kind, number, nullptr);
}

void FVALREF::setItem(const RECREF& ctx, notationitem* it, bool owned, bool cloneIfShared)
{
    context = ctx;
    // The old item goes while itemSerial still belongs to it, because dropItem checks the two
    // together. The new serial is therefore stored last, after any clone has replaced the pointer.
    if (item && item != it)
        dropItem();
    item = it;
    ownsItem = owned ? 1 : 0;
    if (it && !owned && cloneIfShared) {
        item = CALCnotationOps().clone(it, 0);
        if (!item)
            ERRoutOfMemory("VALREF", __LINE__);
        ownsItem = 1;
    }
    itemSerial = serialOf(item);
}

// Turns a borrowed item into a clone of its own. An item already owned, or one no longer live, is
// left as it is.
void FVALREF::ownItem()
{
    if (!itemValid() || ownsItem)
        return;
    notationitem* c = CALCnotationOps().clone(item, 0);
    if (!c)
        ERRoutOfMemory("VALREF", __LINE__);
    item = c;
    itemSerial = serialOf(c);
    ownsItem = 1;
}

// Writes the item's target into the plain fields and then lets the item go. A dead item is only
// forgotten, and the fields keep their last values.
void FVALREF::flattenItem()
{
    if (itemValid()) {
        bool plain;
        CALCnotationOps().getRef(item, true, false, false, context, kind, number, plain);
        dropItem();
    }
    item = nullptr;
}

void FVALREF::setKind(int32_t k)
{
    // Flattening must come first: it writes kind and number from the item, and would overwrite a
    // kind set before it.
    flattenItem();
    kind = k;
}

void FVALREF::setNumber(int16_t n)
{
    flattenItem();
    number = n;
}

bool FVALREF::isNull() const
{
    if (itemValid())
        return CALCnotationOps().isEmpty(item);
    return kind == 0;
}

namespace {

bool sameTask(const RECREF& a, const RECREF& b) { return a.getTaskInstance() == b.getTaskInstance(); }

}  // namespace

bool FVALREF::equals(const FVALREF& other, bool strict) const
{
    if (itemValid()) {
        if (other.item)
            return other.itemValid() && CALCnotationOps().equals(item, other.item, context);
        // The sides are swapped so that the plain one leads. As other has no item, this goes only
        // one level deep.
        return other.equals(*this, false);
    }
    RECREF oc;
    int32_t ok;
    int16_t on;
    if (!other.targetOf(oc, ok, on))
        return isNull() && other.isNull();
    // References with different numbers are equal only if both are empty; for kind 0 the number
    // means nothing.
    if (number != on)
        return kind == 0 && ok == 0;
    // Unless strict is set, two different column kinds with the same number count as equal.
    if (kind != ok)
        return !strict && REFisColumnKind(kind) && REFisColumnKind(ok);
    // The kinds below differ in what else must match: nothing for these, owner and extra for 1 to
    // 99, and instance, task, method call or class for variables. The task test precedes the owner
    // test, as tasks are compared across owners.
    if (kind == 0 || kind == REFkindHash || kind == REFkindParameter || kind == REFkindConstant)
        return true;
    if (kind >= 1 && kind <= 99)
        return context.owner == oc.owner && extra == other.extra;
    if (kind == REFkindRow || kind == REFkindInstanceVar)
        return context.instance == oc.instance;
    if (kind == REFkindTaskVar)
        return sameTask(context, oc);
    if (context.owner != oc.owner)
        return false;
    if (kind == REFkindLocal)
        return context.methodCall == oc.methodCall;
    if (kind == REFkindClassVar)
        return context.classId == oc.classId;
    return extra == other.extra;
}

// Follows the rules of equals but leaves out number and extra, so it tells whether two targets are
// of one kind in one place. Column kinds match each other here without a strict form.
bool FVALREF::sameKind(const RECREF& ctx, int32_t k, const RECREF& otherCtx, int32_t otherKind)
{
    if (REFisColumnKind(k) && REFisColumnKind(otherKind))
        return true;
    if (k != otherKind)
        return false;
    if (k == 0 || k == REFkindHash || k == REFkindParameter || k == REFkindConstant)
        return true;
    if (k == REFkindTaskVar)
        return sameTask(ctx, otherCtx);
    if (ctx.owner != otherCtx.owner)
        return false;
    if (k == REFkindRow || k == REFkindInstanceVar)
        return ctx.instance == otherCtx.instance;
    if (k == REFkindClassVar)
        return ctx.classId == otherCtx.classId;
    if (k == REFkindLocal)
        return ctx.methodCall == otherCtx.methodCall;
    return true;
}

void FVALREF::getTarget(RECREF& ctx, int32_t& k, int16_t& n, int32_t& x) const
{
    targetOf(ctx, k, n);
    x = extra;
}

void FVALREF::resolveCopy(FVALREF& target, bool a, bool b) const
{
    if (!itemValid()) {
        target.copy(*this);
        return;
    }
    RECREF ctx = context;
    // Kind and number start at 0, so a lookup that leaves them untouched gives an empty target.
    // Results go to locals first because releaseItem clears the target's fields.
    int32_t k = 0;
    int16_t n = 0;
    bool plain;
    CALCnotationOps().getRef(item, a, b, false, ctx, k, n, plain);
    target.releaseItem();
    target.context = ctx;
    target.kind = k;
    target.number = n;
    target.extra = extra;
}

void FVALREF::refresh()
{
    if (!itemValid())
        return;
    CALCnotation& nt = CALCnotationOps();
    if (!nt.isResolvable(item)) {
        // Without a fresh item the old one stays, so the reference keeps its path and can be tried
        // again later.
        if (notationitem* fresh = nt.reresolve(item, context)) {
            dropItem();
            item = fresh;
            itemSerial = serialOf(fresh);
            ownsItem = 1;
        }
    }
    bool plain = false;
    RECREF ctx = context;
    int32_t k;
    int16_t n;
    // An item that comes down to a plain target is replaced by its kind and number. The context
    // found by the lookup is not stored.
    if (nt.getRef(item, false, true, false, ctx, k, n, plain) && plain) {
        kind = k;
        number = n;
        dropItem();
    }
}

// True means that the item has been replaced by a plain kind and number. With retry, a failed
// lookup is repeated on a newly resolved item, which this reference then owns even if the second
// lookup gives no plain target.
bool FVALREF::setItemValue(bool a, bool b, bool c, bool retry)
{
    if (!itemValid())
        return false;
    CALCnotation& nt = CALCnotationOps();
    RECREF ctx = context;
    int32_t k;
    int16_t n;
    bool plain = false;
    bool ok = nt.getRef(item, a, b, c, ctx, k, n, plain);
    if (!ok && retry) {
        notationitem* fresh = nt.reresolve(item, context);
        if (!fresh)
            return false;
        dropItem();
        item = fresh;
        itemSerial = serialOf(fresh);
        ownsItem = 1;
        ok = nt.getRef(item, a, b, c, ctx, k, n, plain);
    }
    if (ok && plain) {
        kind = k;
        number = n;
        dropItem();
        return true;
    }
    return false;
}

bool FVALREF::getItemAttribute(int& out1, int& out2, int& out3, bool retry) const
{
    out1 = out2 = out3 = 0;
    if (!itemValid())
        return false;
    CALCnotation& nt = CALCnotationOps();
    if (nt.attributes(item, out1, out2, out3))
        return true;
    if (!retry)
        return false;
    // As the method is const, the newly resolved item serves this one reading and is destroyed
    // again. The reference keeps its old item.
    notationitem* fresh = nt.reresolve(item, context);
    if (!fresh)
        return false;
    bool ok = nt.attributes(fresh, out1, out2, out3);
    nt.destroy(fresh);
    return ok;
}

// Task and instance variables just take the new context, and a live item is also anchored to it
// again. Plain references of other kinds keep the context they had.
void FVALREF::rebase(const RECREF& ctx)
{
    if (kind == REFkindTaskVar || kind == REFkindInstanceVar) {
        context = ctx;
        return;
    }
    if (itemValid()) {
        context = ctx;
        CALCnotationOps().reanchor(item, ctx);
    }
}

void FVALREF::normaliseContext()
{
    int32_t k = getKind();
    if ((k >= 1 && k <= 99) || (k >= 256 && k <= 0x3fffefff) || k == REFkindClassVar) {
        // Both marks are saved because setClass and init reset them. The rest is rebuilt from
        // owner and class alone, so method call, instance and context pointer are lost on purpose
        // for these kinds.
        uint8_t running = context.runningInstance, moved = context.movedToParent;
        void* lib;
        int32_t cls;
        context.getClass(lib, cls);
        void* o = context.owner;
        // A class that no longer exists, or cannot be checked, leaves just the owner.
        if (cls && services.classExists && services.classExists(o, cls))
            context.setClass(o, cls);
        else
            context.init(o);
        context.runningInstance = running;
        context.movedToParent = moved;
    } else if (REFisColumnKind(k) || k == REFkindParameter || k == REFkindConstant) {
        context.clear();
    }
}

// On entry length is the end of the bytes, counted from the start of the buffer and not from
// position; on success it becomes the offset after the token. From position 1, the bytes 85 03
// give kind 5, number 3 and length 3. A first byte of any other form answers false and changes
// nothing.
bool FVALREF::readTokens(const RECREF& ctx, const uint8_t* bytes, int32_t position, int32_t& length)
{
    int32_t available = length;
    // A token cut short reads as the hash kind with number 255, and length stays as passed.
    auto tooFew = [&] {
        kind = REFkindHash;
        number = 255;
        extra = 0;
        return false;
    };
    if (position < 0 || position >= available)
        return tooFew();
    uint8_t b = bytes[position];
    if (b >= 0x80) {
        if (available - position < 2)
            return tooFew();
        context = ctx;
        dropItem();
        kind = b & 0x7f;
        number = bytes[position + 1];
        extra = 0;
        length = position + 2;
        return true;
    }
    if (b == 0x7f) {
        if (available - position < 7)
            return tooFew();
        context = ctx;
        dropItem();
        const uint8_t* p = bytes + position + 1;
        // The long form has a 4-byte kind and a 2-byte number after its 7F, 7 bytes in all.
        kind = int32_t(BYTEgetLongBE(p));
        number = int16_t(BYTEgetShortBE(p + 4));
        extra = 0;
        length = position + 7;
        return true;
    }
    if (b == 0x7e) {
        context = ctx;
        dropItem();
        CALCnotation& nt = CALCnotationOps();
        int32_t end = available;
        notationitem* chain = nt.readPathToken(ctx, bytes, position, end);
        if (!chain) {
            clearTarget();
            return false;
        }
        takeChain(ctx, chain);
        length = end;
        return true;
    }
    return false;
}

bool FVALREF::readItem(const RECREF& ctx, const uint8_t* bytes, int32_t length)
{
    if (bytes && length >= 2 && bytes[0] == 2) {
        int32_t end = length;
        // The reference must fill the item exactly: 02 85 03 passes with end 3, while one more
        // byte after it fails. On failure reset clears what may have been read.
        if (readTokens(ctx, bytes, 1, end) && end == length)
            return true;
    }
    reset(ctx);
    return false;
}

void FVALREF::clearTarget()
{
    kind = 0;
    number = 0;
    extra = 0;
}

// Takes over the chain: it is either destroyed once its plain target is known or kept as the owned
// item. Any earlier item must be dropped first, since the pointer is simply overwritten.
void FVALREF::takeChain(const RECREF& ctx, notationitem* chain)
{
    CALCnotation& nt = CALCnotationOps();
    RECREF c = ctx;
    int32_t k = 0;
    int16_t n = 0;
    bool plain = false;
    extra = 0;
    if (nt.getRef(chain, false, true, false, c, k, n, plain) && plain) {
        kind = k;
        number = n;
        nt.destroy(chain);
    } else {
        item = chain;
        itemSerial = serialOf(chain);
        ownsItem = 1;
    }
}

bool FVALREF::writeTokens(int32_t capacity, uint8_t* buffer, int32_t& length) const
{
    length = 0;
    int32_t k = kind;
    int16_t n = number;
    RECREF ctx = context;
    CALCnotation& nt = CALCnotationOps();
    if (itemValid()) {
        bool plain = false;
        // An item that comes down to a plain target is written in the shorter forms below; any
        // other writes itself as a path.
        if (!nt.getRef(item, true, true, true, ctx, k, n, plain) || !plain)
            return nt.writeTokens(item, context, capacity, buffer, length);
    }
    // The short and long forms hold only kind and number. Task variables and targets reached
    // through a parent therefore need a path, except for columns, parameters and constants, which
    // do not depend on the context.
    bool pathForm = k == REFkindTaskVar ||
                    (ctx.movedToParent && !REFisColumnKind(k) && k != REFkindParameter && k != REFkindConstant);
    if (pathForm) {
        // Without a notation layer nothing can build the path: the plain form below is kept.
        if (notationitem* root = nt.newRoot(true)) {
            notationitem* child =
                nt.createChild(root, ctx, k == REFkindTaskVar ? 79 : 77, CALCchildChecked | CALCchildGenerated);
            if (!child)
                ERRoutOfMemory("VALREF", __LINE__);
            notationitem* leaf = nt.makeItem(ctx, k, n, child);
            bool ok = leaf && nt.writeTokens(leaf, ctx, capacity, buffer, length);
            nt.destroy(leaf ? leaf : root);
            return ok;
        }
    }
    // Parameters up to 99 fit the plain forms below; from 100 on the item form is tried first.
    if (k == REFkindParameter && n > 99) {
        if (notationitem* leaf = nt.makeItem(ctx, k, n, nullptr)) {
            bool ok = nt.writeTokens(leaf, ctx, capacity, buffer, length);
            nt.destroy(leaf);
            return ok;
        }
    }
    // The short form has 7 bits for the kind and one byte for the number. Kind 5 with number 300
    // does not fit and becomes 7F 00 00 00 05 01 2C.
    if (k > 127 || k < 0 || n > 255 || n < 0) {
        if (capacity < 7)
            return false;
        buffer[0] = 0x7f;
        BYTEputLongBE(uint32_t(k), buffer + 1);
        BYTEputShortBE(uint16_t(n), buffer + 5);
        length = 7;
        return true;
    }
    if (capacity < 2)
        return false;
    // Kind 5 with number 3 becomes 85 03, which readTokens turns back into the same pair.
    buffer[0] = uint8_t(k | 0x80);
    buffer[1] = uint8_t(n);
    length = 2;
    return true;
}

int FVALREF::parseName(const RECREF& ctx, const uint8_t* name, int32_t len, int32_t& errorStart, int32_t& errorEnd,
                       bool notationOnly)
{
    context = ctx;
    dropItem();
    errorStart = errorEnd = 0;
    const CALCresolver& r = CALCresolverOps();
    // Names of 255 bytes or more skip the resolver and go straight to the notation.
    if (!notationOnly && len < 255 && r.resolveName) {
        str255 s;
        s.set(name, len, STRtagInternal);
        if (r.resolveName(ctx, s, *this, false, true))
            return 0;
        // A resolver that failed may have changed the context, so it is set again before the
        // notation is tried.
        context = ctx;
    }
    CALCnotation& nt = CALCnotationOps();
    notationitem* chain = nullptr;
    int32_t end = len;
    int err = nt.evaluateText(ctx, name, 0, end, nullptr, errorStart, errorEnd, chain);
    // Text left over is an error even though the front part was read: with 10 bytes and a stop at
    // 6, the error span is 6 to 10.
    if (!err && end < len) {
        errorStart = end;
        errorEnd = len;
        err = CALCerrBadName;
    }
    // A chain may exist despite the error, and nobody else holds it, so it is destroyed here.
    if (err) {
        if (chain)
            nt.destroy(chain);
        clearTarget();
        return err;
    }
    takeChain(ctx, chain);
    return 0;
}

// ---- reference groups and sort fields -----------------------------------------------------------

void refgroup::init()
{
    // The references are emptied in place: the entries of more stay, and each keeps its context,
    // since releaseItem does not touch it.
    first.releaseItem();
    for (FVALREF& r : more)
        r.releaseItem();
    flag = 0;
    value = 0;
}
