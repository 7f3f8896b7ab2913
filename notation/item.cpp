// The notation item base: construction, the item test, the base operations and the chain
// operations. Path text and tokens are in itempath.cpp, invocation in invoke.cpp, resolution in
// resolve.cpp, the common handler in names.cpp.
#include "notation/item.h"

#include <atomic>

#include "calc/valueref.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

// The last serial handed out. Only the thread holding the execution baton builds items, but an
// atomic costs nothing here and keeps a stray thread from handing out one serial twice.
std::atomic<uint32_t> lastSerial{12345678};

uint32_t takeSerial()
{
    uint32_t last = lastSerial.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = last + 1 == 0 ? 1 : last + 1;
    } while (!lastSerial.compare_exchange_weak(last, next, std::memory_order_relaxed));
    return next;
}

}  // namespace

uint32_t NOTlastSerial() { return lastSerial.load(std::memory_order_relaxed); }
void NOTsetLastSerial(uint32_t serial) { lastSerial.store(serial, std::memory_order_relaxed); }

bool NOTisLiveItem(const void* item, uint32_t serial)
{
    return item && serial != 0 && REGisLive(item, NOTitemTag, serial);
}

bool NOTisItem(const void* item) { return item && REGisLive(item, NOTitemTag); }

// ---- construction -------------------------------------------------------------------------------

notationitem::notationitem(int32_t kind, notationitem* parent, int16_t id, uint16_t* children, uint32_t* serialOut)
    : kind_(kind), serial_(takeSerial()), children_(children ? children : NOTdefaultChildList(id)), parent_(parent),
      id_(id)
{
    REGenter(this, NOTitemTag, serial_);
    if (serialOut)
        *serialOut = serial_;
    if (parent)
        parentSerial_ = parent->serial_;
    NOTsortChildList(children_);
}

notationitem::~notationitem()
{
    notationitem* p = parent();
    parent_ = nullptr;
    parentSerial_ = 0;
    serial_ = 0;
    REGleave(this);
    delete p;
}

int notationitem::headingGroup() { return 0; }

notationitem* notationitem::headingPlace() { return nullptr; }

void notationitem::setChildren(uint16_t* list)
{
    children_ = list ? list : NOTcommonChildList();
    NOTsortChildList(children_);
}

notationitem* NOTnewPlainItem(int16_t id, notationitem* parent) { return new notationitem(0, parent, id); }

// ---- the base operations --------------------------------------------------------------------------

notationitem* notationitem::duplicate(uint32_t* serialOut)
{
    auto* d = new notationitem(kind_, nullptr, id_, NOTcommonChildList(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool notationitem::isSameItem(const RECREF& ctx, notationitem* other)
{
    if (!other || other->kind_ != kind_ || other->id_ != id_)
        return false;
    notationitem* a = parent();
    notationitem* b = other->parent();
    if (!a || !b)
        return !a && !b;
    return a->isSameItem(ctx, b);
}

bool notationitem::getVariableRef(bool, bool, bool, RECREF&, int32_t& kind, int16_t& number)
{
    kind = 0;
    number = 0;
    return false;
}

bool notationitem::getObjectRef(void**, CLASSREF*, bool) { return false; }

notationitem* notationitem::makeChild(const RECREF&, int16_t id) { return new notationitem(0, this, id); }

void notationitem::getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames)
{
    separator = true;
    if (id_ != 0) {
        str255 name;
        NOTgetItemName(id_, name);
        result.setChar(name, 0);
        quote = false;
        return;
    }
    quote = true;
    notationparams params(this, &ctx, nullptr, NOTnoParams);
    params.request = withObjectNames;
    callMethod(1, 0, 0, params, result);
}

bool NOTisContextStepId(int id)
{
    switch (id) {
    case NOTidCLine:
    case NOTidCObject:
    case NOTidCInst:
    case NOTidCField:
    case NOTidCSubField:
    case NOTidCInstTask:
    case NOTidEventField:
    case NOTidSession:
    case NOTidStatement: return true;
    default: return false;
    }
}

bool notationitem::isValid(bool)
{
    if (id_ == 13 || id_ == 57)
        return parentIsLive();
    if (id_ == 983 && kind_ == 0) {
        notationitem* p = parent();
        return p && p->kind_ == 94;
    }
    // The current or top window where none was open when the path was made (a library being
    // built, a method run before its window opens): what follows it is looked up at run time.
    if ((id_ == NOTidCWindow || id_ == NOTidTopWindow) && kind_ == 0)
        return false;
    return NOTisContextStepId(id_) ? kind_ != 0 : true;
}

bool notationitem::checkUse(const RECREF&, strxxx&) { return true; }

int notationitem::contextOf(RECREF&) { return 0; }
void* notationitem::dataFileOf(bool& decided)
{
    decided = false;
    return nullptr;
}
qlist* notationitem::listLineOf(int32_t& line)
{
    line = 0;
    return nullptr;
}
bool notationitem::rebindVariable(const RECREF&) { return false; }

// ---- chain operations ------------------------------------------------------------------------------

bool notationitem::parentIsLive() const { return parent_ && NOTisLiveItem(parent_, parentSerial_); }

notationitem* notationitem::clone(uint32_t* serialOut)
{
    notationitem* copy = duplicate(serialOut);
    if (!copy)
        return nullptr;
    if (notationitem* p = parent()) {
        notationitem* pc = p->clone(nullptr);
        if (!pc) {
            delete copy;
            return nullptr;
        }
        copy->parent_ = pc;
        copy->parentSerial_ = pc->serial_;
    }
    return copy;
}

void notationitem::setParent(notationitem* parent, bool deleteOld)
{
    if (parent == parent_ && (!parent || parentSerial_ == parent->serial_))
        return;
    notationitem* old = this->parent();
    parent_ = parent;
    parentSerial_ = parent ? parent->serial_ : 0;
    if (deleteOld && old)
        deleteChainUpTo(parent, old);
}

void notationitem::deleteChainUpTo(notationitem* stop, notationitem* first)
{
    notationitem* it = first;
    while (it && it != stop) {
        notationitem* next = it->parent();
        it->setParent(nullptr, false);
        delete it;
        it = next;
    }
}

notationitem* notationitem::findAncestor(int low, int high)
{
    for (notationitem* it = this; it; it = it->parent())
        if (it->id_ >= low && it->id_ <= high)
            return it;
    return nullptr;
}

notationitem* notationitem::findByKind(int32_t kind)
{
    for (notationitem* it = this; it; it = it->parent())
        if (it->kind_ == kind)
            return it;
    return nullptr;
}

bool notationitem::isChainValid(bool flag)
{
    for (notationitem* it = this; it; it = it->parent())
        if (!it->isValid(flag))
            return false;
    return true;
}

bool notationitem::isUnresolvedChain()
{
    for (notationitem* it = this; it; it = it->parent())
        if (it->kind_ != 0)
            return false;
    return true;
}

bool notationitem::isEmptyPlain() const { return kind_ == 0 && id_ == 0 && !parentIsLive(); }

notationitem* notationitem::childOf(notationitem* step)
{
    for (notationitem* it = this; it; it = it->parent())
        if (it->parent() == step)
            return it;
    return nullptr;
}

notationitem* notationitem::top()
{
    notationitem* it = this;
    while (notationitem* p = it->parent())
        it = p;
    return it;
}

notationitem* notationitem::createChild(const RECREF& ctx, int16_t id, bool check)
{
    if (check && id_ != 13 && id_ != 57 && !acceptsAnyChild() && !NOTchildPosition(children_, id))
        return nullptr;
    return makeChild(ctx, id);
}

// ---- context record and data file -------------------------------------------------------------------

void notationitem::getContextRecord(RECREF& out, bool switchTask)
{
    const NOTservices& s = NOTserviceTable();
    if (switchTask && s.switchToDefaultTask)
        s.switchToDefaultTask();
    RECREF fallback;
    fallback.init(s.currentLibrary ? s.currentLibrary() : nullptr);
    for (notationitem* it = this; it; it = it->parent()) {
        RECREF own;
        int given = it->contextOf(own);
        if (given == 1) {
            out = own;
            return;
        }
        if (given == 2)
            break;
    }
    out = fallback;
}

void* notationitem::findDataFile()
{
    for (notationitem* it = this; it; it = it->parent()) {
        bool decided = false;
        void* file = it->dataFileOf(decided);
        if (decided)
            return file;
        if (it->id_ == 65) {
            qthreadrec* r = THRVrecord();
            return r ? r->currentDataFile : nullptr;
        }
    }
    return nullptr;
}

void notationitem::bindDataFile(void* file)
{
    // Walk up from the parent to the point that decides: an id-65 step, a data file item, an
    // id-60 root or the end; below keeps the last item passed.
    notationitem* below = this;
    notationitem* it = parent();
    for (; it; below = it, it = it->parent()) {
        bool decided = false;
        void* named = it->dataFileOf(decided);
        if (decided) {
            if (named == file)
                return;
            break;
        }
        if (it->id_ == 65) {
            qthreadrec* r = THRVrecord();
            if (r && r->currentDataFile == file)
                return;
            break;
        }
        if (it->id_ == 60)
            break;
    }
    const NOTservices& s = NOTserviceTable();
    if (!s.newDataFileItem)
        return;
    notationitem* item = s.newDataFileItem(file, nullptr);
    if (!item)
        ERRoutOfMemory("NOTITEM", __LINE__);
    // The new item takes the place of what the walk stopped at, which stays above it.
    notationitem* old = below->parent();
    below->setParent(nullptr, false);
    if (old)
        item->setParent(old, false);
    below->setParent(item, false);
}

// ---- names and descriptions ---------------------------------------------------------------------------

unsigned char NOTtildeChar() { return LOCchars.parameter; }
unsigned char NOTseparatorChar() { return LOCchars.nameSeparator; }

int NOTgetItemName(int id, strxxx& out)
{
    RESloadStringConv(26000 + id, out, STRtagInternal);
    int colon = out.pos(':', STRtagNeutral);
    if (colon > 1)
        out.setLength(colon - 1);
    return out.length();
}

void NOTgetItemDescription(int id, strxxx& out)
{
    str255 text;
    RESloadStringConv(26000 + id, text, STRtagInternal);
    int colon = text.pos(':', STRtagNeutral);
    out.mid(text, colon + 1, text.length() - colon);
    unsigned char tilde = NOTtildeChar();
    if (tilde != '~') {
        unsigned char* c = out.chars();
        for (int i = 0; i < out.length(); ++i)
            if (c[i] == '~')
                c[i] = tilde;
    }
}

void NOTgetItemText(int id, strxxx& out) { NOTgetItemDescription(id, out); }

void NOTsetBool(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

void NOTsetEmptyRef(fldval& result) { result.setEmpty(fftItemRef, 0); }

bool NOTfollowsReference(int m2) { return m2 == NOTidName || m2 > NOTidAvailable; }

int NOTcallReferred(fldval& reference, int m1, int m2, notationparams& params, fldval& result)
{
    notationitem* it = reference.type() == fftItemRef ? reference.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it)) {
        result.setEmptyChar(0);
        return 1;
    }
    return it->callMethod(m1, m2, 0, params, result);
}
