// File class operations: creating file classes and indexes, renaming, the lock mode, deleting,
// clearing, dropping and rebuilding indexes, damage flags and connections. See fileclass.h.
//
// Every operation works under the data file's update lock, in the caller's active transaction or
// in one of its own, so that its changes to rows, blocks and descriptors commit together or not
// at all. The notifications of the design environment follow the work, whatever its outcome
// where the design environment expects to hear of the attempt.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "calc/vartable.h"
#include "core/byteorder.h"
#include "core/datestamp.h"
#include "core/ticks.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/transaction.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "values/packedcodes.h"

namespace {

constexpr int errNoClass = 1233;
constexpr int errBlocked = 1237;
constexpr int errInUse = 1238;
constexpr int errBrokenMaking = 1263;
constexpr int errSystemDelete = 1266;
constexpr int errSystemChange = 1267;
constexpr int minimumPerBlock = 3;

// The transaction an operation works in: the caller's when it is active, else one of its own.
class opScope {
public:
    opScope(dmtrans& caller, dmdatafile& f)
        : own_(caller.engine ? caller.engine : &f.engine, caller.dataManager ? caller.dataManager : f.dataManager,
               caller.context, nullptr),
          mine_(!caller.active), use_(mine_ ? own_ : caller)
    {
        if (mine_)
            TRANSbegin(own_);
    }
    dmtrans& t() { return use_; }
    bool mine() const { return mine_; }
    // Ends a transaction of its own (committing unless an error is pending); the result, or the
    // transaction's error when the result is 0.
    int finish(int result)
    {
        if (!mine_)
            return result ? result : use_.pendingError;
        int e = TRANSend(own_, true, false, false);
        return result ? result : e;
    }

private:
    dmtrans own_;
    bool mine_;
    dmtrans& use_;
};

void setText(dmbuffer& b, int column, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    b.assignCol(column, v, true, false, false);
}

void setNow(dmbuffer& b, int column)
{
    fldvalbuf v;
    datestamptype now{};
    DATEnow(now);
    v.setDate(now, 4);
    b.assignCol(column, v, true, false, false);
}

void setBytes(dmbuffer& b, int column, const unsigned char* data, int32_t length)
{
    fldvalbuf v;
    v.setData(fftBinary, data, length, 0);
    b.assignCol(column, v, true, false, false);
}

int errorOf(dmtrans& t, int fallback) { return t.pendingError ? t.pendingError : fallback; }

bool listed(const int32_t* numbers, int count, int32_t n)
{
    for (int i = 0; i < count; ++i)
        if (numbers[i] == n)
            return true;
    return false;
}

// A key made again from its row, fitted as a new one is. Its last part is the sequence number,
// which is always four bytes without a null byte: a damaged row that gives it a null byte (or
// skips part of it) would have the fit cut the number short, and records whose numbers differ
// only in the lost byte share one key, so that all but one are left out of the index.
void refitKey(DMkeyDesc& k, bool connection)
{
    if (k.count > 0) {
        DMkeyPart& last = k.parts[k.count - 1];
        if (last.column == -1 && last.kind == PRcodeSequence) {
            last.length = 4;
            last.start = 0;
            last.noNull = 1;
            last.caseInsensitive = 0;
        }
    }
    k.fit(connection);
}

// The index fields that follow from a key descriptor; false when the key cannot make an index.
bool shapeIndex(dmindex& ix, const DMkeyDesc& key)
{
    ix.key.copyFrom(key);
    if (ix.key.length > DMindexMaxKey || 504 / (ix.key.length + 4) < minimumPerBlock)
        ix.key.fit(ix.key.count > 0 && ix.key.parts[0].column < -1);
    if (ix.key.count == 0 || ix.key.length <= 0 || ix.key.length > DMindexMaxKey)
        return false;
    DMindexFieldsFromKey(ix);
    return true;
}

// The class's file class table row read into the table's buffer; 0 or 1265 / the error.
int readRow(dmdatafile& f, dmtrans& t, const dmblockaddr& row)
{
    int e = DMreadRecord(t, *f.classTableBuffer, row, false);
    return e == DMerrNotFound ? DMerrClassGone : (e == DMerrPending ? errorOf(t, DMerrClassGone) : e);
}

// Frees every data block on the class's 32 chains.
void freeChains(dmfileclass& c, dmtrans& t)
{
    dmdatafile& f = c.dataFile;
    uint32_t limit = 1;
    for (int s = 1; s <= f.segmentCount; ++s)
        limit += f.seg[s].size;
    uint32_t steps = 0;
    for (dmblockaddr& head : c.chains) {
        dmblockaddr a = head;
        while (a.isSet() && ++steps <= limit) {
            unsigned char* p = nullptr;
            int saved = t.pendingError;
            if (!DMvalidBlock(f, a.segment, a.block) || !DMgetBlock(f.engine, t, f, a.segment, a.block, p, false)) {
                t.pendingError = saved;
                break;
            }
            if (p[510] != 0x81 || static_cast<int32_t>(BYTEgetLongBE(p)) != c.number)
                break;
            dmblockaddr next = DMdecodeAddress(f.mode1, p + 4);
            DMfreeDataBlock(c, t, a.blockOnly());
            a = next;
            // Long work lets the user interface breathe and shows how far it got.
            if (steps % 10 == 0) {
                TIMEdelay(false, 20, false);
                if (const auto& progress = DMserviceTable().progress)
                    progress(steps, c.dataBlocks);
            }
        }
        head = dmblockaddr{};
    }
}

int connectionCount(recdef& def)
{
    int n = 0;
    str255 name;
    for (int number = 0; n < DMmaxConnections && RECDEFnextConnection(def, number, name);)
        ++n;
    return n;
}

// The sequence index and the connection indexes every file class has.
bool makeStandardIndexes(dmtrans& t, dmfileclass& c, int connections)
{
    str255 none;
    DMkeyDesc k;
    k.order = &c.dataFile.localisation;
    k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
    if (!DMcreateIndex(t, c, k, none, DMindexUnique, 0))
        return false;
    for (int i = 1; i <= connections; ++i)
        if (!DMcreateConnectionIndex(t, c, i))
            return false;
    return true;
}

dmfileclass* createClass(dmtrans& t, dmdatafile& f, const strxxx& name, const recdef& definition, int32_t number)
{
    if (number == 0)
        if (dmfileclass* existing = DMclassByName(f, t, name, true, false))
            return existing;
    if (t.pendingError)
        return nullptr;
    if (number != 0 && DMclassByNumber(f, t, number, true)) {
        TRANSsetError(t, DMerrDuplicate, false);
        return nullptr;
    }
    int error = 0;
    recdef* copy = RECDEFinitFrom(definition, error);
    if (!copy) {
        TRANSsetError(t, error ? error : ERRnoMemory, false);
        return nullptr;
    }
    int connections = connectionCount(*copy);
    unsigned char d[DMdescriptorSize] = {};
    for (int k = 0; k < connections; ++k)
        BYTEputLongBE(0xFFFFFFFFu, d + 174 + 4 * k);
    dmbuffer& rows = *f.classTableBuffer;
    rows.forgetRecord(&t);
    setText(rows, 2, name);
    setNow(rows, 8);
    setNow(rows, 9);
    fldvalbuf v;
    v.setRowDef(copy, true);
    rows.assignCol(6, v, true, false, false);
    setBytes(rows, 5, d, DMdescriptorSize);
    if (number > 0 && static_cast<uint32_t>(number) > f.classTable->lastSequence) {
        f.classTable->lastSequence = static_cast<uint32_t>(number);
        f.classTable->descriptorChanged = 1;
    }
    if (int e = DMinsertRecord(t, rows, static_cast<uint32_t>(number))) {
        TRANSsetError(t, e, false);
        return nullptr;
    }
    dmfileclass* c = nullptr;
    if (!f.addFileClass(t, c, static_cast<int32_t>(rows.sequence), name, rows.address))
        return nullptr;
    c->createdBy = &t;
    if (!makeStandardIndexes(t, *c, connections))
        return nullptr;
    recdef* own = DMclassDefinition(*c, t);
    if (!own)
        return nullptr;
    for (int i = 1; i <= RECDEFindexCount(own) && !t.pendingError; ++i) {
        DMkeyDesc k;
        k.order = &f.localisation;
        int option = RECDEFbuildKeyDesc(*own, i, k);
        if (k.count < 2)
            continue;
        str255 indexName;
        RECDEFgetIndexName(*own, i, indexName);
        DMcreateIndex(t, *c, k, indexName, (option & 1) ? DMindexUnique : 0, 0);
    }
    RECDEFdelete(own);
    return t.pendingError ? nullptr : c;
}

}  // namespace

// ---- creating ----

dmfileclass* DMcreateClass(dmtrans& caller, dmdatafile& f, const strxxx& name, const recdef& definition, void* library,
                           int32_t number)
{
    (void)library;
    if (f.readOnly) {
        TRANSsetError(caller, DMerrReadOnly, false);
        return nullptr;
    }
    opScope op(caller, f);
    dmtrans& t = op.t();
    dmfileclass* c = nullptr;
    if (DMreadHeader(f, t, false, true) && f.classTable && f.indexTable && DMloadClass(*f.classTable, t, false, true) &&
        DMloadClass(*f.indexTable, t, false, true))
        c = createClass(t, f, name, definition, number);
    int32_t made = c ? c->number : 0;
    int e = op.finish(0);
    if (op.mine() && e) {
        TRANSsetError(caller, e, false);
        c = nullptr;
    }
    DMclassNotice notice;
    notice.number = made;
    notice.name = name;
    notice.file = &f;
    DMnotifyClass("$v4_newslot", notice, true);
    return c;
}

namespace {

// Inserts a row of the index table describing the index shape (of file class c, with number, or
// the next one when 0); the table's buffer holds it after. False with the error on the
// transaction.
bool insertIndexRow(dmtrans& t, dmfileclass& c, const dmindex& shape, const strxxx& name, int32_t number)
{
    dmdatafile& f = c.dataFile;
    unsigned char d[DMindexDescriptorSize];
    DMindexEncodeDescriptor(shape, d);
    unsigned char stored[DMkeyStoredMaximum];
    shape.key.writeStored(stored);
    dmbuffer& rows = *f.indexTableBuffer;
    rows.forgetRecord(&t);
    rows.setLong(2, c.number);
    setNow(rows, 6);
    if (name.length() > 0)
        setText(rows, 9, name);
    setBytes(rows, 4, d, DMindexDescriptorSize);
    setBytes(rows, 5, stored, shape.key.storedSize());
    if (number > 0 && static_cast<uint32_t>(number) > f.indexTable->lastSequence) {
        f.indexTable->lastSequence = static_cast<uint32_t>(number);
        f.indexTable->descriptorChanged = 1;
    }
    if (int e = DMinsertRecord(t, rows, static_cast<uint32_t>(number))) {
        TRANSsetError(t, e == DMerrIndexBroken ? errBrokenMaking : e, e == DMerrIndexBroken);
        return false;
    }
    if (t.pendingError == DMerrIndexBroken)
        TRANSsetError(t, errBrokenMaking, true);
    return t.pendingError == 0;
}

}  // namespace

dmindex* DMcreateIndex(dmtrans& t, dmfileclass& c, const DMkeyDesc& key, const strxxx& name, int flags, int32_t number)
{
    dmdatafile& f = c.dataFile;
    if (f.readOnly) {
        TRANSsetError(t, DMerrReadOnly, false);
        return nullptr;
    }
    if (!f.indexTable || !f.indexTableBuffer) {
        TRANSsetError(t, errBrokenMaking, false);
        return nullptr;
    }
    // The fields of the descriptor, worked out on a scratch object.
    dmindex shape(c, 0, dmblockaddr{});
    if (!shapeIndex(shape, key)) {
        TRANSsetError(t, errBrokenMaking, false);
        return nullptr;
    }
    shape.unique = (flags & DMindexUnique) ? 1 : 0;
    shape.disabled = (flags & DMindexDisabled) ? 1 : 0;
    shape.descending = (flags & DMindexDescending) ? 1 : 0;
    if (!insertIndexRow(t, c, shape, name, number))
        return nullptr;
    dmbuffer& rows = *f.indexTableBuffer;
    dmindex* ix = nullptr;
    if (!DMaddIndexObject(c, t, ix, static_cast<int32_t>(rows.sequence), rows.address))
        return nullptr;
    // An empty root block, which keeps its place for the life of the index.
    dmblockaddr root;
    unsigned char* p = nullptr;
    if (!DMallocBlock(f, t, root, p))
        return nullptr;
    BYTEputLongBE(static_cast<uint32_t>(ix->number), p);
    p[510] = p[511] = 0x82;
    DMsetBlockDirty(p);
    ix->blockPending++;
    ix->root = root;
    if (&c == f.indexTable && ix->number == 16386) {
        f.indexRoot = root;
        f.sizesChanged = f.headerChanged = true;
        DMtouchHeader(f, t);
    }
    DMindexSetChanged(*ix, t, false);
    return ix;
}

bool DMindexKeyBuildable(dmindex& ix)
{
    // Every index of a file class ends its key with the record's sequence number, which keeps its
    // entries apart; a part before it names a column or a connection. A key otherwise (its row was
    // damaged) could give many records one key, and the index one entry for them all.
    const DMkeyDesc& have = ix.key;
    if (have.count < 1)
        return false;
    const DMkeyPart& last = have.parts[have.count - 1];
    if (last.column != -1 || last.kind != PRcodeSequence || last.length != 4)
        return false;
    for (int k = 0; k + 1 < have.count; ++k) {
        const int column = have.parts[k].column;
        if (column == 0 || column == -1 || column > RECDEFmaxColumns || column < -(DMmaxConnections + 1))
            return false;
        // A part of no more than its null byte holds nothing of the value: every record would
        // have one key, and a unique index would refuse all but the first.
        if (have.parts[k].length < 2)
            return false;
    }
    dmindex shape(ix.fileClass, 0, dmblockaddr{});
    DMkeyDesc k;
    k.copyFrom(ix.key);
    refitKey(k, ix.column < -1);
    return shapeIndex(shape, k);
}

bool DMindexNewRow(dmtrans& t, dmindex& ix)
{
    dmdatafile& f = ix.fileClass.dataFile;
    if (!f.indexTable || !f.indexTableBuffer) {
        TRANSsetError(t, errBrokenMaking, false);
        return false;
    }
    str255 none;
    if (!insertIndexRow(t, ix.fileClass, ix, none, ix.number))
        return false;
    ix.row = f.indexTableBuffer->address;
    ix.descriptorChanged = ix.definitionChanged = 0;
    return true;
}

// ---- names and lock mode ----

int DMrenameClass(dmtrans& caller, dmdatafile& f, int32_t number, const strxxx& name)
{
    if (f.readOnly)
        return DMerrReadOnly;
    opScope op(caller, f);
    dmtrans& t = op.t();
    str255 old;
    int result = 0;
    dmfileclass* c = DMclassByNumber(f, t, number, true);
    if (!c) {
        result = errorOf(t, DMerrClassGone);
    } else if (c->system) {
        old = c->name;
        result = errSystemChange;
    } else if (int e = readRow(f, t, c->row)) {
        result = e;
    } else {
        dmbuffer& rows = *f.classTableBuffer;
        if (fldval* v = rows.getFieldVal(2, false))
            v->getChar(old);
        if (old.compare(name) != 0) {
            setText(rows, 2, name);
            result = DMupdateRecord(t, rows);
            if (!result)
                c->name = name;
        }
    }
    result = op.finish(result);
    DMclassNotice notice;
    notice.number = number;
    notice.name = old;
    notice.newName = name;
    notice.file = &f;
    DMnotifyClass("$v4_slotnamechange", notice, true);
    return result;
}

int DMsetUniqueLocks(dmtrans& caller, dmdatafile& f, int32_t number, bool flag)
{
    if (f.readOnly)
        return DMerrReadOnly;
    opScope op(caller, f);
    dmtrans& t = op.t();
    int result = 0;
    str255 name;
    dmfileclass* c = DMclassByNumber(f, t, number, true);
    if (!c) {
        result = errorOf(t, DMerrClassGone);
    } else {
        name = c->name;
        if (c->system)
            result = errSystemChange;
        else if (DMloadClass(*c, t, false, true) && (c->uniqueLocks != 0) != flag) {
            c->uniqueLocks = flag ? 1 : 0;
            c->descriptorChanged = 1;
            if (!DMwriteClass(*c, t))
                result = errorOf(t, DMerrClassGone);
        }
    }
    result = op.finish(result);
    DMclassNotice notice;
    notice.number = number;
    notice.name = name;
    notice.flag = flag ? 1 : 0;
    notice.file = &f;
    DMnotifyClass("$v4_slotuniquechange", notice, true);
    return result;
}

// ---- deleting and clearing ----

int DMcanDeleteClasses(dmtrans& caller, dmdatafile& f, const int32_t* numbers, int count, int32_t& blocked, int32_t& by)
{
    blocked = by = 0;
    opScope op(caller, f);
    dmtrans& t = op.t();
    int result = 0;
    dmindex* ix = f.classTable ? DMfindIndexObject(*f.classTable, 16387) : nullptr;
    if (!f.classTableBuffer || !ix || !DMreadHeader(f, t, false, true))
        return op.finish(errorOf(t, errNoClass));
    DMindexHit hit;
    int r = DMindexFirst(*ix, t, false, hit);
    dmbuffer& rows = *f.classTableBuffer;
    for (uint64_t n = 0, limit = DMentryLimit(f); r == 0 && !result && n < limit; ++n) {
        auto number = static_cast<int32_t>(BYTEgetLongBE(hit.key + ix->keyLength - 4));
        if (DMreadRecord(t, rows, hit.address, false) == 0) {
            bool isListed = listed(numbers, count, number);
            bool system = DMreadSystemFlag(rows);
            dmfileclass* open = nullptr;
            for (dmfileclass* c = f.classes; c; c = c->next)
                if (c->number == number && c->row.isSet())
                    open = c;
            unsigned char* d = nullptr;
            int32_t length = 0;
            if (fldval* v = rows.getFieldVal(5, false))
                v->getRaw(d, length);
            if (isListed && system) {
                result = errSystemDelete;
                blocked = number;
            } else if (isListed && open && open->buffers) {
                result = errInUse;
                blocked = number;
            } else if (!isListed) {
                for (int k = 0; k < DMmaxConnections && !result && d && 174 + 4 * k + 4 <= length; ++k) {
                    auto other = static_cast<int32_t>(BYTEgetLongBE(d + 174 + 4 * k));
                    if (other > 0 && listed(numbers, count, other)) {
                        result = errBlocked;
                        blocked = other;
                        by = number;
                    }
                }
            }
        }
        if (!result)
            r = DMindexStep(*ix, t, true, hit);
    }
    return op.finish(result);
}

int DMclearClass(dmtrans& caller, dmfileclass& c)
{
    dmdatafile& f = c.dataFile;
    if (f.readOnly)
        return DMerrReadOnly;
    opScope op(caller, f);
    dmtrans& t = op.t();
    if (!DMprepareClass(c, t, true))
        return op.finish(errorOf(t, DMerrClassGone));
    for (dmindex* ix = c.indexes; ix && !t.pendingError; ix = ix->next)
        DMindexClear(*ix, t);
    freeChains(c, t);
    c.recordCount = c.lastSequence = c.dataBlocks = c.dataBytes = c.longest = 0;
    c.dataBlocksPending = 0;
    c.dataDamaged = 0;
    c.descriptorChanged = 1;
    return op.finish(0);
}

int DMdeleteClasses(dmtrans& caller, dmdatafile& f, const int32_t* numbers, int count)
{
    if (f.readOnly)
        return DMerrReadOnly;
    opScope op(caller, f);
    dmtrans& t = op.t();
    std::vector<DMclassNotice> deleted;
    int result = 0;
    for (int i = 0; i < count && !result; ++i) {
        for (dmfileclass* c = f.classes; c; c = c->next)
            if (c->number == numbers[i] && c->row.isSet() && c->buffers)
                result = errInUse;
        if (result)
            break;
        int saved = t.pendingError;
        dmfileclass* c = DMclassByNumber(f, t, numbers[i], true);
        if (!c || c->system || c == f.classTable || c == f.indexTable) {
            t.pendingError = saved;
            continue;
        }
        DMclassNotice notice;
        notice.number = c->number;
        notice.name = c->name;
        notice.file = &f;
        c->deleting = 1;
        DMclearClass(t, *c);
        while (c->indexes && !t.pendingError)
            DMindexDrop(*c->indexes, t);
        dmblockaddr row = c->row;
        f.removeFileClass(c);
        if (!t.pendingError && readRow(f, t, row) == 0)
            DMdeleteRecord(t, *f.classTableBuffer, false);
        if (t.pendingError) {
            // One class that could not go does not stop the others.
            t.pendingError = saved;
            continue;
        }
        deleted.push_back(notice);
    }
    result = op.finish(result);
    for (size_t i = 0; i < deleted.size(); ++i)
        DMnotifyClass("$v4_slotdeleted", deleted[i], i + 1 == deleted.size());
    return result;
}

int DMdropIndexes(dmtrans& caller, dmdatafile& f, int32_t number)
{
    if (f.readOnly)
        return DMerrReadOnly;
    opScope op(caller, f);
    dmtrans& t = op.t();
    dmfileclass* c = DMclassByNumber(f, t, number, true);
    if (!c)
        return op.finish(errNoClass);
    for (dmindex* ix = c->indexes; ix && !t.pendingError; ix = ix->next) {
        if (ix->column <= 0)
            continue;
        DMindexClear(*ix, t);
        ix->disabled = ix->incomplete = 1;
        DMindexSetChanged(*ix, t, true);
    }
    return op.finish(0);
}

int DMsetDamaged(dmtrans& caller, dmfileclass& c, bool indexDamage, bool dataDamage)
{
    dmdatafile& f = c.dataFile;
    if (f.readOnly)
        return DMerrReadOnly;
    opScope op(caller, f);
    dmtrans& t = op.t();
    if (DMprepareClass(c, t, true)) {
        if (indexDamage)
            c.secondDamage = 1;
        if (dataDamage)
            c.dataDamaged = 1;
        c.descriptorChanged = 1;
        DMwriteClass(c, t);
    }
    return op.finish(0);
}

// ---- connections ----

int DMresolveConnections(dmtrans& caller, dmfileclass& c, void* library)
{
    dmdatafile& f = c.dataFile;
    if (c.connectionsResolved)
        return 0;
    bool pending = false;
    for (int k = 0; k < c.connectionCount; ++k)
        pending = pending || c.connections[k] == -1;
    if (!pending) {
        c.connectionsResolved = 1;
        return 0;
    }
    if (f.readOnly)
        return DMerrReadOnly;
    // Resolving may make file classes: it runs in a transaction.
    opScope op(caller, f);
    dmtrans& t = op.t();
    recdef* def = DMclassDefinition(c, t);
    if (!def)
        return op.finish(errorOf(t, DMerrClassGone));
    int k = 0;
    str255 name;
    bool all = true;
    for (int number = 0; k < DMmaxConnections && RECDEFnextConnection(*def, number, name); ++k) {
        if (c.connections[k] != -1)
            continue;
        dmfileclass* target = DMclassByName(f, t, name, true, false);
        if (!target && !t.pendingError)
            if (vargroup* g = VARTfindGroupByName(VARTtableOf(nullptr), name, true))
                if (g->def)
                    target = DMcreateClass(t, f, name, *g->def, library, 0);
        if (target) {
            c.connections[k] = target->number;
            c.connected[k] = target;
            c.descriptorChanged = 1;
        } else {
            all = false;
        }
    }
    RECDEFdelete(def);
    c.connectionsResolved = all ? 1 : 0;
    return op.finish(0);
}

// ---- rebuilding ----

int DMrebuildIndexes(dmtrans& caller, dmfileclass& c, dmindex* const* indexes, int count, bool remake)
{
    dmdatafile& f = c.dataFile;
    if (f.readOnly)
        return DMerrReadOnly;
    opScope op(caller, f);
    dmtrans& t = op.t();
    if (!DMprepareClass(c, t, true))
        return op.finish(errorOf(t, DMerrClassGone));
    std::vector<dmindex*> list(indexes, indexes + count);
    for (dmindex* ix : list) {
        if (remake) {
            DMkeyDesc k;
            k.copyFrom(ix->key);
            refitKey(k, ix->column < -1);
            shapeIndex(*ix, k);
            c.indexVersion++;
        }
        DMindexClear(*ix, t);
    }
    dmbuffer* b = t.pendingError ? nullptr : DMmakeClassBuffer(c, t);
    int e = b ? DMforEachRecord(c, t,
                                [&](const dmblockaddr& a) {
                                    dmblockaddr at = a;
                                    if (int r = DMrecordOp(DMopRead, t, *b, at, DMkindRecord, 0, true, nullptr))
                                        return r == 23 ? 0 : r;
                                    for (dmindex* ix : list) {
                                        unsigned char* key = ix->key.work(1);
                                        ix->key.makeKey(b, key);
                                        // A record whose key the index already holds (it
                                        // shares a sequence number) is left out of it.
                                        int r = DMindexInsert(*ix, t, key, a);
                                        if (r && r != DMerrDuplicate)
                                            return r;
                                    }
                                    return 0;
                                })
              : errorOf(t, DMerrClassGone);
    delete b;
    if (e)
        TRANSsetError(t, e, false);
    else
        for (dmindex* ix : list) {
            ix->disabled = ix->incomplete = ix->damaged = 0;
            DMindexSetChanged(*ix, t, true);
        }
    return op.finish(e);
}

dmindex* DMcreateConnectionIndex(dmtrans& t, dmfileclass& c, int k)
{
    str255 none;
    DMkeyDesc key;
    key.order = &c.dataFile.localisation;
    key.addPart(-(k + 1), PRcodeSequence, 4, 0, 0, false, false, true);
    key.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
    return DMcreateIndex(t, c, key, none, 0, 0);
}

void DMindexFieldsFromKey(dmindex& ix)
{
    ix.column = ix.key.parts[0].column;
    DMindexColumnsChanged();
    ix.forgetChecked();
    ix.keyLength = static_cast<uint8_t>(ix.key.length);
    ix.entrySize = static_cast<uint8_t>(ix.key.length + 4);
    ix.perBlock = static_cast<uint16_t>(504 / ix.entrySize);
    ix.splitCount = 0;
}
