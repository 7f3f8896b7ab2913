// File class objects and their rows: loading and writing descriptors, the index objects of a
// class, the directory write of a transaction, the internal indexes of a data file and finding
// file class objects. See classlayer.h and fileclass.h.
//
// A file class object mirrors its row of the file class table (column 5 the descriptor, 4 the
// system flag, 2 the name) and its index objects mirror the rows of the index table that the
// index on column HI2 (16386) finds for its number. Inside a transaction the object is read once
// per cache generation under the update lock; its changes stay in memory until the transaction's
// directory write puts them into the rows. Every change of an index descriptor raises the class's
// structure number, so that another process reads the index objects again when it sees it moved.
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "core/byteorder.h"
#include "core/datestamp.h"
#include "datafile/blockcache.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "values/packedcodes.h"

namespace {

constexpr int32_t classIndexNumber = 16386;
constexpr int32_t classSequenceIndex = 16387;
constexpr int32_t classNameIndex = 16388;
constexpr int32_t indexSequenceIndex = 16385;
constexpr int earlyClassLimit = 61;

bool directoryBusy = false;

void readText(dmbuffer& b, int column, strxxx& out)
{
    out.setLength(0);
    if (fldval* v = b.getFieldVal(column, false))
        v->getChar(out);
}

void readBytes(dmbuffer& b, int column, unsigned char*& data, int32_t& length)
{
    data = nullptr;
    length = 0;
    if (fldval* v = b.getFieldVal(column, false))
        v->getRaw(data, length);
}

// Reads the class's row into the file class table's buffer: 0, or 1265 / the read's error.
int readClassRow(dmfileclass& c, dmtrans& t)
{
    dmdatafile& f = c.dataFile;
    dmbuffer& rows = *f.classTableBuffer;
    int e = DMreadRecord(t, rows, c.row, false);
    if (e == DMerrNotFound || (!e && rows.sequence != static_cast<uint32_t>(c.number)))
        return DMerrClassGone;
    return e == DMerrPending ? (t.pendingError ? t.pendingError : DMerrClassGone) : e;
}

// The time a class row is stamped with: the local time to the second, worked out again only when
// the second moves (a loop of commits writes its class's row with each).
void stampNow(datestamptype& out)
{
    thread_local std::time_t second = -1;
    thread_local datestamptype stamp{};
    const std::time_t now = std::time(nullptr);
    if (now != second) {
        DATEnow(stamp);
        second = now;
    }
    out = stamp;
}

bool writeRows(dmfileclass* c, dmtrans& t)
{
    return !c || !(c->descriptorChanged || c->structureChanged) || DMwriteClass(*c, t);
}

// The key descriptors of the internal indexes.
void sequenceKey(DMkeyDesc& k) { k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true); }

}  // namespace

// ---- loading ----

bool DMloadClass(dmfileclass& c, dmtrans& t, bool force, bool wait)
{
    dmdatafile& f = c.dataFile;
    if (t.active && !DMtakeUpdateLock(f, t, wait))
        return false;
    if (!force && c.generation == f.generation && !c.indexesStale)
        return true;
    if (!c.row.isSet() || !f.classTableBuffer || (!force && (c.descriptorChanged || c.structureChanged))) {
        c.generation = f.generation;
        return true;
    }
    // A read of the class's own table comes back here: it finds the class current.
    uint32_t was = c.generation;
    bool stale = c.indexesStale;
    c.generation = f.generation;
    c.indexesStale = 0;
    if (int e = readClassRow(c, t)) {
        c.generation = was;
        c.indexesStale = stale;
        TRANSsetError(t, e, false);
        return false;
    }
    dmbuffer& rows = *f.classTableBuffer;
    unsigned char* d = nullptr;
    int32_t length = 0;
    readBytes(rows, 5, d, length);
    uint32_t structure = c.structureNumber;
    DMreadDescriptor(c, d, length);
    c.system = DMreadSystemFlag(rows) ? 1 : 0;
    readText(rows, 2, c.name);
    c.connectionsResolved = 0;
    if (structure != c.structureNumber || !c.indexes || stale) {
        for (dmindex* ix = c.indexes; ix; ix = ix->next)
            ix->depth = 0;
        if (!DMloadIndexes(c, t)) {
            c.generation = was;
            c.indexesStale = 1;
            return false;
        }
    }
    return true;
}

namespace {

bool loadIndexes(dmfileclass& c, dmtrans& t, bool onlyNew)
{
    dmdatafile& f = c.dataFile;
    dmindex* byClass = f.indexTable ? DMfindIndexObject(*f.indexTable, classIndexNumber) : nullptr;
    if (!byClass || !byClass->usable() || !f.indexTableBuffer) {
        c.indexesStale = 0;
        return true;
    }
    std::vector<dmindex*> seen;
    unsigned char key[DMindexMaxKey + 1] = {};
    key[0] = 1;
    BYTEputLongBE(static_cast<uint32_t>(c.number), key + 1);
    DMindexHit hit;
    int r = DMindexSeek(*byClass, t, key, 1, false, hit);
    uint32_t limit = 1;
    for (int s = 1; s <= f.segmentCount; ++s)
        limit += f.seg[s].size;
    for (uint32_t n = 0; r == 0 && n < limit && byClass->key.compare(hit.key, key, 1) == 0; ++n) {
        int32_t number = static_cast<int32_t>(BYTEgetLongBE(hit.key + byClass->keyLength - 4));
        dmindex* ix = DMfindIndexObject(c, number);
        if (ix && onlyNew) {
            // Known already: its object may hold changes its row does not have yet.
        } else if (ix) {
            ix->row = hit.address;
            if (!DMindexReadDescriptor(*ix, t))
                return false;
        } else if (!DMaddIndexObject(c, t, ix, number, hit.address)) {
            return false;
        }
        seen.push_back(ix);
        r = DMindexStep(*byClass, t, true, hit);
    }
    if (r != 0 && r != 22)
        return TRANSsetError(t, r, false), false;
    // Index objects whose rows went (another process dropped them) go too.
    for (dmindex* ix = onlyNew ? nullptr : c.indexes; ix;) {
        dmindex* next = ix->next;
        bool kept = false;
        for (dmindex* s : seen)
            kept = kept || s == ix;
        if (!kept)
            DMremoveIndexObject(c, ix);
        ix = next;
    }
    c.indexesStale = 0;
    return true;
}

}  // namespace

bool DMloadIndexes(dmfileclass& c, dmtrans& t) { return loadIndexes(c, t, false); }

bool DMloadNewIndexes(dmfileclass& c, dmtrans& t) { return loadIndexes(c, t, true); }

// ---- writing ----

bool DMwriteClass(dmfileclass& c, dmtrans& t)
{
    dmdatafile& f = c.dataFile;
    if (!c.row.isSet() || !f.classTableBuffer) {
        c.structureChanged = 0;
        return true;
    }
    if (f.readOnly) {
        TRANSsetError(t, DMerrReadOnly, false);
        return false;
    }
    if (c.structureChanged) {
        for (dmindex* ix = c.indexes; ix; ix = ix->next)
            if (ix->descriptorChanged && !DMindexWriteDescriptor(*ix, t))
                return false;
        c.structureNumber++;
        c.structureChanged = 0;
        c.descriptorChanged = 1;
    }
    // Rewriting the row may change the descriptor of the table it lies in (its own, for the file
    // class table): the write is repeated until nothing moved.
    for (int round = 0; round < 4 && c.descriptorChanged; ++round) {
        if (int e = readClassRow(c, t)) {
            TRANSsetError(t, e, false);
            return false;
        }
        dmbuffer& rows = *f.classTableBuffer;
        unsigned char d[DMdescriptorSize];
        DMstoreDescriptor(c, d);
        int64_t blocks = int64_t{c.dataBlocks} + c.dataBlocksPending;
        c.dataBlocks = static_cast<uint32_t>(blocks < 0 ? 0 : blocks);
        c.dataBlocksPending = 0;
        std::memcpy(c.kept, d, DMdescriptorSize);
        c.descriptorChanged = 0;
        fldvalbuf v;
        v.setData(fftBinary, d, DMdescriptorSize, 0);
        rows.assignCol(5, v, true, false, false);
        datestamptype now{};
        stampNow(now);
        v.setDate(now, 4);
        rows.assignCol(9, v, true, false, false);
        if (int e = DMupdateRecord(t, rows)) {
            TRANSsetError(t, e, false);
            return false;
        }
    }
    return true;
}

void TRANSwriteDirectory(dmtrans& t)
{
    if (directoryBusy || !t.engine)
        return;
    directoryBusy = true;
    for (dmdatafile* f = t.engine->firstFile; f && !t.pendingError; f = f->next) {
        if (f->updateOwner != &t || f->readOnly)
            continue;
        bool ok = writeRows(f->classTable, t) && writeRows(f->indexTable, t);
        for (dmfileclass* c = f->classes; c && ok; c = c->next)
            if (c != f->classTable && c != f->indexTable)
                ok = writeRows(c, t);
        // The tables' own rows lie in the tables: a few rounds settle them.
        for (int round = 0; round < 4 && ok; ++round)
            ok = writeRows(f->indexTable, t) && writeRows(f->classTable, t);
    }
    directoryBusy = false;
}

void TRANSreleaseRecordLocks(dmtrans& t)
{
    if (!t.engine)
        return;
    for (dmdatafile* f = t.engine->firstFile; f; f = f->next)
        for (dmfileclass* c = f->classes; c; c = c->next)
            for (dmbuffer* b = c->buffers; b; b = b->classNext)
                if (b->transaction == &t && b->lockedAddress.isSet())
                    b->unlockRecord(&t);
}

void DMupdateEnded(dmdatafile& f, dmtrans& t, bool committed)
{
    for (dmfileclass* c = f.classes; c;) {
        dmfileclass* next = c->next;
        if (committed) {
            if (c->createdBy == &t)
                c->createdBy = nullptr;
        } else if (c->createdBy == &t && c != f.classTable && c != f.indexTable) {
            f.removeFileClass(c);
        } else {
            c->descriptorChanged = c->structureChanged = 0;
            c->dataBlocksPending = 0;
            c->indexesStale = 1;
            for (dmindex* ix = c->indexes; ix; ix = ix->next) {
                ix->descriptorChanged = ix->definitionChanged = 0;
                ix->blockPending = 0;
                ix->depth = 0;
            }
        }
        c = next;
    }
}

// ---- the internal indexes ----

namespace {

struct internalSpec {
    int32_t number;
    bool indexTable;  // of the index table, else of the file class table
    bool named;       // a part on column 2 before the sequence number
    bool unique;
};

constexpr internalSpec internalSpecs[] = {
    {indexSequenceIndex, true, false, true},
    {classIndexNumber, true, true, false},
    {classSequenceIndex, false, false, true},
    {classNameIndex, false, true, false},
};

void internalKey(dmdatafile& f, const internalSpec& s, DMkeyDesc& k)
{
    k.free();
    k.maximum = DMkeyBuiltMaximum;
    k.order = &f.localisation;
    if (s.named && s.indexTable)
        k.addPart(2, PRcodeInteger, 4, 0, 0, false, false, false);
    if (s.named && !s.indexTable) {
        k.maximum = 75;
        k.addPart(2, PRcodeChar, 255, 0, 0, true, false, false);
        k.maximum = 79;
    }
    sequenceKey(k);
}

// The shape an internal index of the tables is made with; null for any other index.
const internalSpec* internalSpecOf(const dmindex& ix)
{
    dmdatafile& f = ix.fileClass.dataFile;
    for (const internalSpec& s : internalSpecs)
        if (s.number == ix.number && &ix.fileClass == (s.indexTable ? f.indexTable : f.classTable))
            return &s;
    return nullptr;
}

}  // namespace

namespace {

bool createInternal(dmdatafile& f, dmtrans& t, const internalSpec& s)
{
    DMkeyDesc k;
    internalKey(f, s, k);
    str255 none;
    return DMcreateIndex(t, s.indexTable ? *f.indexTable : *f.classTable, k, none, s.unique ? DMindexUnique : 0,
                         s.number) != nullptr;
}

}  // namespace

bool DMensureInternalIndexes(dmdatafile& f, dmtrans& t, bool& made)
{
    made = false;
    if (!f.classTable || !f.indexTable)
        return false;
    for (const internalSpec& s : internalSpecs) {
        dmfileclass& table = s.indexTable ? *f.indexTable : *f.classTable;
        if (DMfindIndexObject(table, s.number))
            continue;
        dmblockaddr row;
        const int saved = t.pendingError;
        const int found = DMfindRowByNumber(f, t, *f.indexTable, s.number, row);
        t.pendingError = saved;
        if (found == 0)
            continue;
        if (!createInternal(f, t, s))
            return false;
        made = true;
    }
    return true;
}

bool DMadoptInternalIndexRows(dmdatafile& f, dmtrans& t, const std::vector<dmblockaddr>& rows)
{
    if (!f.classTable || !f.indexTable || !f.indexTableBuffer)
        return false;
    for (const dmblockaddr& row : rows) {
        const int saved = t.pendingError;
        const int e = DMreadRecord(t, *f.indexTableBuffer, row, false);
        const int32_t number = static_cast<int32_t>(f.indexTableBuffer->sequence);
        t.pendingError = saved;
        if (e)
            continue;
        for (const internalSpec& s : internalSpecs) {
            dmfileclass& table = s.indexTable ? *f.indexTable : *f.classTable;
            if (s.number != number || DMfindIndexObject(table, number))
                continue;
            dmindex* ix = nullptr;
            if (!DMaddIndexObject(table, t, ix, number, row))
                return false;
        }
    }
    f.indexTableBuffer->forgetRecord(&t);
    return true;
}

bool DMindexRowFitsTables(const dmdatafile& f, int32_t owner, int32_t number)
{
    const bool ofIndexTable = f.indexTable && owner == f.indexTable->number;
    if (!ofIndexTable && !(f.classTable && owner == f.classTable->number))
        return true;
    for (const internalSpec& s : internalSpecs)
        if (s.number == number && s.indexTable == ofIndexTable)
            return true;
    return false;
}

bool DMcreateInternalIndexes(dmdatafile& f, dmtrans& t)
{
    if (!f.classTable || !f.indexTable)
        return false;
    for (const internalSpec& s : internalSpecs)
        if (!createInternal(f, t, s))
            return false;
    // The tables' rows written before their indexes existed are added now.
    for (dmfileclass* table : {f.indexTable, f.classTable}) {
        dmindex* list[2];
        int n = 0;
        for (dmindex* ix = table->indexes; ix && n < 2; ix = ix->next)
            list[n++] = ix;
        if (DMrebuildIndexes(t, *table, list, n, false) != 0)
            return false;
    }
    return t.pendingError == 0;
}

bool DMinternalIndexMisshapen(const dmindex& ix)
{
    const internalSpec* s = internalSpecOf(ix);
    if (!s)
        return false;
    DMkeyDesc k;
    internalKey(ix.fileClass.dataFile, *s, k);
    unsigned char want[DMkeyStoredMaximum] = {}, have[DMkeyStoredMaximum] = {};
    k.writeStored(want);
    ix.key.writeStored(have);
    return ix.rowMisshapen || k.storedSize() != ix.key.storedSize() ||
           std::memcmp(want, have, static_cast<size_t>(k.storedSize())) != 0 || ix.keyLength != k.length ||
           ix.entrySize != k.length + 4 || (ix.unique != 0) != s->unique || ix.disabled;
}

namespace {

void takeOwnShape(dmindex& ix)
{
    const internalSpec& s = *internalSpecOf(ix);
    internalKey(ix.fileClass.dataFile, s, ix.key);
    ix.unique = s.unique ? 1 : 0;
    // Every open reads through the tables' indexes, so writes must keep them all: one whose row
    // says it is switched off would lose the entries of rows deleted and lead to rows put in their
    // place.
    ix.disabled = 0;
    DMindexFieldsFromKey(ix);
    ix.fileClass.indexVersion++;
}

}  // namespace

void DMreshapeInternalIndex(dmindex& ix, dmtrans& t)
{
    if (!DMinternalIndexMisshapen(ix))
        return;
    takeOwnShape(ix);
    ix.rowMisshapen = 0;
    DMindexSetChanged(ix, t, true);
}

void DMkeepInternalShape(dmindex& ix)
{
    ix.rowMisshapen = 0;
    if (!DMinternalIndexMisshapen(ix))
        return;
    takeOwnShape(ix);
    ix.rowMisshapen = 1;
}

bool DMattachInternalIndex(dmdatafile& f, dmtrans& t)
{
    if (!f.indexTable)
        return false;
    dmindex* ix = DMfindIndexObject(*f.indexTable, classIndexNumber);
    if (!ix && !DMaddIndexObject(*f.indexTable, t, ix, classIndexNumber, dmblockaddr{}))
        return false;
    // Until its row is read through itself, the index is known from what it must be.
    ix->key.free();
    ix->key.order = &f.localisation;
    ix->key.addPart(2, PRcodeInteger, 4, 0, 0, false, false, false);
    sequenceKey(ix->key);
    ix->column = 2;
    DMindexColumnsChanged();
    ix->forgetChecked();
    ix->unique = 0;
    ix->root = f.indexRoot;
    ix->keyLength = static_cast<uint8_t>(ix->key.length);
    ix->entrySize = static_cast<uint8_t>(ix->key.length + 4);
    ix->perBlock = static_cast<uint16_t>(504 / ix->entrySize);
    ix->splitCount = 0;
    f.indexTable->indexVersion++;
    return true;
}

bool DMreadyInternalTables(dmdatafile& f, dmtrans& t)
{
    if (!f.classTable || !f.indexTable)
        return false;
    for (dmfileclass* table : {f.indexTable, f.classTable}) {
        if (!DMloadIndexes(*table, t))
            return false;
        table->generation = f.generation;
    }
    return true;
}

bool DMwalkEarlyClasses(dmdatafile& f, dmtrans& t, bool (*visit)(const unsigned char*, int))
{
    if (!f.classTable || !f.classTableBuffer)
        return false;
    dmindex* ix = DMfindIndexObject(*f.classTable, classSequenceIndex);
    if (!ix || !ix->usable())
        return false;
    DMindexHit hit;
    int r = DMindexFirst(*ix, t, false, hit);
    dmbuffer& rows = *f.classTableBuffer;
    for (uint64_t n = 0, limit = DMentryLimit(f); r == 0 && n < limit; ++n) {
        uint32_t number = BYTEgetLongBE(hit.key + ix->keyLength - 4);
        if (number >= earlyClassLimit)
            break;
        if (DMreadRecord(t, rows, hit.address, false) == 0) {
            unsigned char d[DMdescriptorSize] = {};
            unsigned char* bytes = nullptr;
            int32_t length = 0;
            readBytes(rows, 5, bytes, length);
            if (bytes && length > 0)
                std::memcpy(d, bytes, static_cast<size_t>(length < DMdescriptorSize ? length : DMdescriptorSize));
            if (visit(d, DMdescriptorSize))
                return true;
        }
        r = DMindexStep(*ix, t, true, hit);
    }
    return false;
}

// ---- finding rows and file class objects ----

bool DMreadSystemFlag(crb& row)
{
    fldval* v = row.getFieldVal(4, false);
    if (!v)
        return false;
    return v->type() == fftBool ? v->getBool() != fvbNoValue : v->getLong() != 0;
}

int DMfindRowByNumber(dmdatafile& f, dmtrans& t, dmfileclass& table, int32_t number, dmblockaddr& row)
{
    int32_t indexNumber = &table == f.indexTable ? indexSequenceIndex : classSequenceIndex;
    dmindex* ix = DMfindIndexObject(table, indexNumber);
    if (!ix || !ix->usable())
        return 22;
    unsigned char key[DMindexMaxKey + 1] = {};
    BYTEputLongBE(static_cast<uint32_t>(number), key);
    DMindexHit hit;
    if (int r = DMindexSeek(*ix, t, key, ix->valueParts(), false, hit))
        return r;
    if (ix->key.compare(hit.key, key, ix->valueParts()) != 0)
        return 22;
    row = hit.address;
    return 0;
}

namespace {

// After the index of names found no row of a name: whether a row of the file class table has it
// all the same, read through the table's own chains. 0 when none has (the name is free), 1262
// when one has (the index lost it, and is marked damaged), 503 when a row or chain cannot be read,
// so that the answer cannot be known.
int confirmNoRow(dmdatafile& f, dmtrans& t, dmindex& names, const strxxx& name, bool exact)
{
    dmfileclass& table = *f.classTable;
    dmbuffer& rows = *f.classTableBuffer;
    bool found = false;
    bool unreadable = false;
    int e = DMforEachRecord(table, t, [&](const dmblockaddr& a) {
        if (DMreadRecord(t, rows, a, false) != 0) {
            unreadable = true;
            return 0;
        }
        str255 stored;
        readText(rows, 2, stored);
        found = found || stored.compare(name, !exact) == 0;
        return 0;
    });
    if (e)
        return e;
    if (found) {
        DMindexMarkDamaged(names, t);
        return DMerrIndexBroken;
    }
    return unreadable || table.dataDamaged ? DMerrDamaged : 0;
}

}  // namespace

int DMfindRowByName(dmdatafile& f, dmtrans& t, const strxxx& name, bool exact, dmblockaddr& row)
{
    if (!f.classTable || !f.classTableBuffer || name.length() == 0)
        return 22;
    dmindex* ix = DMfindIndexObject(*f.classTable, classNameIndex);
    if (!ix)
        return DMerrDamaged;
    if (!ix->usable())
        return DMerrIndexBroken;
    // The key of the name, made by the index's own descriptor from the text; the index holds the
    // start of each name, so the rows it gives are compared by their whole names.
    fldvalbuf text;
    text.setChar(name, 0);
    DMkeyDesc k;
    k.copyFrom(ix->key);
    k.parts[0].source = &text;
    unsigned char key[DMindexMaxKey + 1] = {};
    k.makeKey(nullptr, key);
    DMindexHit hit;
    int r = DMindexSeek(*ix, t, key, 1, false, hit);
    dmbuffer& rows = *f.classTableBuffer;
    for (int n = 0; r == 0 && ix->key.compare(hit.key, key, 1) == 0 && n < 100000; ++n) {
        // A row the index names must be there: one that cannot be read may be the one asked for.
        if (int e = DMreadRecord(t, rows, hit.address, false))
            return e == DMerrNotFound || e == DMerrNoRecord ? DMerrIndexBroken : e;
        str255 stored;
        readText(rows, 2, stored);
        if (stored.compare(name, !exact) == 0) {
            row = hit.address;
            return 0;
        }
        // The row must be the one its key was made from: its name gives the key's name part,
        // and its sequence number the key's last bytes.
        fldvalbuf storedText;
        storedText.setChar(stored, 0);
        k.parts[0].source = &storedText;
        unsigned char own[DMindexMaxKey + 1] = {};
        k.makeKey(nullptr, own);
        k.parts[0].source = &text;
        if (ix->key.compare(own, hit.key, 1) != 0 ||
            (ix->keyLength >= 4 && rows.sequence != BYTEgetLongBE(hit.key + ix->keyLength - 4))) {
            DMindexMarkDamaged(*ix, t);
            return DMerrIndexBroken;
        }
        r = DMindexStep(*ix, t, true, hit);
    }
    if (r && r != 22)
        return r;
    if (int e = confirmNoRow(f, t, *ix, name, exact))
        return e;
    return 22;
}

dmfileclass* DMclassByAddress(dmdatafile& f, dmtrans& t, const dmblockaddr& row)
{
    if (!f.classTableBuffer || !row.isSet())
        return nullptr;
    for (dmfileclass* c = f.classes; c; c = c->next)
        if (c->row == row)
            return c;
    dmbuffer& rows = *f.classTableBuffer;
    int e = DMreadRecord(t, rows, row, false);
    if (e) {
        TRANSsetError(t, e == DMerrNotFound ? DMerrClassGone : e, false);
        return nullptr;
    }
    auto number = static_cast<int32_t>(rows.sequence);
    for (dmfileclass* c = f.classes; c; c = c->next)
        if (c->number == number)
            return c;
    str255 name;
    readText(rows, 2, name);
    dmfileclass* c = nullptr;
    return f.addFileClass(t, c, number, name, row) ? c : nullptr;
}

dmfileclass* DMclassByNumber(dmdatafile& f, dmtrans& t, int32_t number, bool create)
{
    for (dmfileclass* c = f.classes; c; c = c->next)
        if (c->number == number && c->row.isSet())
            return c;
    if (!create || !f.classTable)
        return nullptr;
    dmblockaddr row;
    int r = DMfindRowByNumber(f, t, *f.classTable, number, row);
    if (r) {
        if (r != 22)
            TRANSsetError(t, r, false);
        return nullptr;
    }
    return DMclassByAddress(f, t, row);
}

dmfileclass* DMclassByName(dmdatafile& f, dmtrans& t, const strxxx& name, bool create, bool exact)
{
    for (dmfileclass* c = f.classes; c; c = c->next)
        if (c->row.isSet() && c->name.compare(name, !exact) == 0)
            return c;
    if (!create)
        return nullptr;
    dmblockaddr row;
    int r = DMfindRowByName(f, t, name, exact, row);
    if (r) {
        if (r != 22)
            TRANSsetError(t, r, false);
        return nullptr;
    }
    return DMclassByAddress(f, t, row);
}

recdef* DMclassDefinition(dmfileclass& c, dmtrans& t)
{
    dmdatafile& f = c.dataFile;
    int error = 0;
    if (&c == f.classTable || &c == f.indexTable) {
        recdef* d = nullptr;
        f.internalDefinition(t, &c == f.classTable ? 57345 : 57346, d);
        return d;
    }
    if (!c.row.isSet() || !f.classTableBuffer)
        return nullptr;
    if (int e = readClassRow(c, t)) {
        TRANSsetError(t, e, false);
        return nullptr;
    }
    fldval* v = f.classTableBuffer->getFieldVal(6, false);
    recdef* stored = v ? v->getRowDef(false, false) : nullptr;
    recdef* copy = stored ? RECDEFinitFrom(*stored, error) : RECDEFinit(error);
    if (!copy)
        TRANSsetError(t, ERRnoMemory, false);
    return copy;
}

dmbuffer* DMmakeClassBuffer(dmfileclass& c, dmtrans& t)
{
    recdef* d = DMclassDefinition(c, t);
    if (!d)
        return nullptr;
    int error = 0;
    auto* b = new (std::nothrow) dmbuffer(c, d, true, false, error);
    if (!b) {
        RECDEFdelete(d);
        TRANSsetError(t, ERRnoMemory, false);
        return nullptr;
    }
    if (error) {
        delete b;
        TRANSsetError(t, error, false);
        return nullptr;
    }
    return b;
}
