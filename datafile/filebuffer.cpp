// The record buffer's side of data files: making the buffer of a file class, its index entries,
// partial access to large binary columns, the not-NULL check before a write, re-basing on a
// value holder, and the tests on column references. See dataman.h.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "calc/fieldref.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/memory.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/holders.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Answered for a file class with both damage flags set, for arguments that writePart or
// largeDataOp refuses, and for a row that cannot make room for the new entry.
constexpr int errUnusable = 1;

bool entryTag(crb& b, int c, unsigned char& tag, int32_t& position) { return b.packedEntryTag(c, tag, position); }

// The test against PRend comes first, so PRclassOf is never asked about a tag from PRend upward;
// such tags count as not external.
bool isExternal(unsigned char tag) { return tag < PRend && PRclassOf(tag) == PRclassExternal; }

// An external entry takes five bytes, the tag and a four-byte address. With position 20 the row
// must be at least 25 bytes long; a shorter row gives an empty address instead of a read past its
// end. The byte layout depends on mode1 of the data file, and writePart encodes with the same
// setting.
dmblockaddr externalAddress(dmbuffer& b, int32_t position)
{
    if (position + 5 > b.packedLength())
        return dmblockaddr{};
    return DMdecodeAddress(b.fileClassObject()->dataFile.mode1, b.rowBytes() + position + 1);
}

// The stored bytes of an inline entry (none for others).
void inlineBytes(dmbuffer& b, int c, const unsigned char*& data, int32_t& length)
{
    // The outputs start as null and zero, so an entry that locateEntry does not fill in reads as
    // empty.
    int code = 0;
    data = nullptr;
    length = 0;
    b.locateEntry(c, code, data, length);
}

// With a handle given, the bytes go there and the column's value in the buffer stays as it was;
// without one they replace that value.
void deliver(dmbuffer& b, int c, handle& bytes, handle* into)
{
    if (into) {
        into->setSize(bytes.length());
        into->setLength(bytes.length());
        // The copy is skipped for an empty result, whose data pointer may be null.
        if (bytes.length() > 0)
            std::memcpy(into->data(), bytes.data(), static_cast<size_t>(bytes.length()));
        return;
    }
    // Held, not dirty: a part is never packed back over the whole.
    if (fldval* v = b.getFieldVal(c, false))
        v->setData(fftBinary, bytes.data(), bytes.length(), 0);
}

}  // namespace

// ---- making the buffer ----

dmbuffer* dmbuffer::crbForFile(dmtrans& t, dmfileclass& c, int& error, const recdef* columns)
{
    error = 0;
    // One damage flag alone does not stop the buffer from being made; it takes both.
    if (c.dataDamaged && c.secondDamage) {
        error = errUnusable;
        RTreportRuntimeError("dmcrb", 1, errUnusable);
        return nullptr;
    }
    recdef* own = DMclassDefinition(c, t);
    if (!own) {
        // A pending error of the transaction explains the failure better than the general code, so
        // it has precedence.
        error = t.pendingError ? t.pendingError : DMerrClassGone;
        return nullptr;
    }
    if (columns) {
        int e = 0;
        recdef* merged = RECDEFinitFrom(*columns, e);
        if (!merged || e) {
            RECDEFdelete(merged);
            RECDEFdelete(own);
            ERRoutOfMemory("DMCRB", __LINE__);
        }
        int listed = RECDEFcolumnCount(merged);
        int count = RECDEFcolumnCount(own);
        // Columns the list lacks are copied from the class, and a listed column keeps its own type
        // unless the base type differs. With 3 listed columns and 5 in the class, 4 and 5 are
        // copied, while 1 to 3 are compared by base type. Listed columns beyond the class's count
        // stay as they are.
        for (int n = 1; n <= count; ++n) {
            fftdesc classType, listType;
            RECDEFgetColumnType(own, n, classType);
            RECDEFgetColumnType(merged, n, listType);
            if (n > listed)
                RECDEFcopyColumn(*merged, n, own, n);
            else if (FVALbaseType(classType.type) != FVALbaseType(listType.type))
                RECDEFsetColumnType(*merged, n, classType);
        }
        // From here on own names the one definition still alive, whichever way it was made, so the
        // failure path below frees the right one.
        RECDEFdelete(own);
        own = merged;
    }
    auto* b = new (std::nothrow) dmbuffer(c, own, true, false, error);
    if (!b) {
        RECDEFdelete(own);
        ERRoutOfMemory("DMCRB", __LINE__);
    }
    // The constructor reports failure through error, not by a null pointer. The definition was
    // handed to the buffer, so it is not deleted separately here.
    if (error) {
        delete b;
        return nullptr;
    }
    DMbufferSyncEntries(*b);
    return b;
}

// ---- index entries ----

namespace {

// For a real column the index must be usable, undamaged and maintained. A negative column number
// passes without these tests, so a caller asking for one may get an entry whose index is not
// usable.
bool qualifiesForColumn(const DMindexEntry& e, int column)
{
    const dmindex& ix = *e.index;
    return column < 0 || (ix.usable() && !ix.damaged && ix.maintained());
}

}  // namespace

// Looks for an entry in order of preference: the first one that qualifies, else the first that is
// at least usable, else null. If column 3 has a usable but damaged index followed by a good one,
// the good one is returned; if the damaged one stands alone, it is returned.
DMindexEntry* dmbuffer::findColumnIndex(int column)
{
    dmbuffer& b = *this;
    if (b.isSequenceColumn(column))
        column = -1;
    // The steps of a walk ask for the same column on every row.
    auto& memo = b.columnIndexMemo;
    const dmfileclass* c = b.fileClassObject();
    // The remembered entry is a pointer into the entry list, so it is used only while the list is
    // in step with the class's index version. The state of the index is tested again, because
    // usability or damage can differ from what it was when the entry was remembered.
    if (memo.entry && c && b.entriesVersion == c->indexVersion && memo.version == b.entriesVersion &&
        memo.column == column && memo.columns == DMindexColumnsCount() && qualifiesForColumn(*memo.entry, column))
        return memo.entry;
    DMbufferSyncEntries(b);
    DMindexEntry* usable = nullptr;
    bool first = true;
    for (DMindexEntry* e = b.indexEntries; e; e = e->next) {
        dmindex& ix = *e->index;
        if (ix.column != column)
            continue;
        if (qualifiesForColumn(*e, column)) {
            // An entry is remembered only if no entry for the same column was passed over before
            // it. Otherwise the memo would keep answering the later entry even after the earlier
            // one had come to qualify.
            if (first)
                memo = {column, b.entriesVersion, DMindexColumnsCount(), e};
            return e;
        }
        first = false;
        if (!usable && ix.usable())
            usable = e;
    }
    return usable;
}

DMindexEntry* dmbuffer::findIndexById(int32_t id)
{
    dmbuffer& b = *this;
    // Ids 1 to 13 are found by negative column number: id 2 means the entry whose column is -2.
    // Other ids go to findIndexEntry.
    if (id >= 1 && id <= 13) {
        DMbufferSyncEntries(b);
        for (DMindexEntry* e = b.indexEntries; e; e = e->next)
            if (e->index->column == -id)
                return e;
        return nullptr;
    }
    return b.findIndexEntry(id);
}

// Counts from zero where the ids count from one: n = 0 asks for id 1, and so for column -1.
DMindexEntry* dmbuffer::findIndexNot(int n) { return findIndexById(n + 1); }

// Finds an index whose leading parts fit the whole key, so a key on column 2 can use an index on
// columns 2 and 5, but not one on 5 and 2. caseInsensitive is set if any part of the key is, and
// it is set even when null is returned.
DMindexEntry* dmbuffer::findIndexForKey(const DMkeyDesc& key, bool& caseInsensitive)
{
    dmbuffer& b = *this;
    caseInsensitive = false;
    for (int k = 0; k < key.count; ++k)
        caseInsensitive = caseInsensitive || key.parts[k].caseInsensitive;
    DMbufferSyncEntries(b);
    for (DMindexEntry* e = b.indexEntries; e; e = e->next) {
        const dmindex& ix = *e->index;
        // A key without parts would match any index as an empty prefix, so it is refused here.
        if (!ix.usable() || ix.key.count < key.count || key.count < 1)
            continue;
        bool match = true;
        for (int k = 0; k < key.count && match; ++k) {
            const DMkeyPart& want = key.parts[k];
            const DMkeyPart& has = ix.key.parts[k];
            // The index part may be longer than the wanted one but not shorter, and a descending
            // part never fits.
            match = has.column == want.column && has.kind == want.kind && has.length >= want.length &&
                    !has.descending && has.caseInsensitive == want.caseInsensitive;
        }
        if (match)
            return e;
    }
    return nullptr;
}

void dmbuffer::refreshIndexKey(DMindexEntry& entry, unsigned char* key)
{
    dmbuffer& b = *this;
    // The row is brought up to date before the key is computed from it; in the other order the key
    // could describe former values.
    b.bringUpToDate();
    DMbufferComputeKey(b, entry);
    // The caller's array must hold DMindexMaxKey + 1 bytes, as that many are copied whatever the
    // length of the key.
    if (key)
        std::memcpy(key, entry.key, DMindexMaxKey + 1);
}

// ---- large columns ----

namespace {

// Where the last partial operation on this column's stored value got to; a fresh start for
// another column or another value (a record loaded since), so that no piece of another value is
// followed.
DMvalueResume* resumeFor(dmbuffer& b, int c, const dmblockaddr& value)
{
    // largeColumn is left to the callers, which set it to the column after a success and to 0
    // after a failure. Columns count from 1, so 0 matches none and the next operation starts
    // afresh.
    if (b.largeColumn != c || !(b.largeValue == value)) {
        b.forgetLargePosition();
        b.largeValue = value;
    }
    return &b.largeResume;
}

}  // namespace

// Reads from offset up to maximum bytes and returns how many were delivered. An external value is
// read through DMvalueOp, an inline one straight from the row. A column without an entry gives 0
// with no error, so callers must look at error to tell an empty result from a failure.
int32_t dmbuffer::readPart(dmtrans& t, int c, int32_t offset, int32_t maximum, int& error, handle* into)
{
    dmbuffer& b = *this;
    error = 0;
    if (!t.locking) {
        error = DMerrNotLocking;
        return 0;
    }
    unsigned char tag = 0;
    int32_t position = 0;
    const crbcol* d = b.growColumns(c) ? b.column(c) : nullptr;
    if (!d || d->type != fftBinary || offset < 0 || !entryTag(b, c, tag, position)) {
        if (fldval* v = d ? b.getFieldVal(c, false) : nullptr)
            v->setEmpty(fftBinary, 0);
        return 0;
    }
    handle bytes;
    if (isExternal(tag)) {
        dmblockaddr a = externalAddress(b, position);
        bool incomplete = false;
        int e = DMvalueOp(*b.fileClassObject(), DMopRead, t, a, nullptr, maximum, &bytes, offset, resumeFor(b, c, a),
                          false, &incomplete);
        b.largeColumn = e ? 0 : c;
        if (e) {
            error = e;
            return 0;
        }
    } else {
        const unsigned char* data = nullptr;
        int32_t length = 0;
        inlineBytes(b, c, data, length);
        // For a 10-byte value, offset 4 and maximum 3, n is first 6 and then cut to 3, giving
        // bytes 4 to 6. A maximum of 0 or less sets no limit here, and an offset at or past the
        // end delivers an empty result.
        if (offset < length) {
            int32_t n = length - offset;
            if (maximum > 0 && n > maximum)
                n = maximum;
            bytes.setSize(n);
            bytes.setLength(n);
            std::memcpy(bytes.data(), data + offset, static_cast<size_t>(n));
        }
    }
    deliver(b, c, bytes, into);
    return bytes.length();
}

// Changes part of a column's value in the data file and returns length, or 0 on failure. A value
// already external is updated in place; otherwise a new external value is made and the row's entry
// is replaced by its address.
int32_t dmbuffer::writePart(dmtrans& t, int c, int32_t offset, const unsigned char* data, int32_t length, int& error)
{
    dmbuffer& b = *this;
    error = 0;
    if (!t.locking) {
        error = DMerrNotLocking;
        return 0;
    }
    const crbcol* d = b.growColumns(c) ? b.column(c) : nullptr;
    dmfileclass* fc = b.fileClassObject();
    if (!d || d->type != fftBinary || !fc || offset < 0 || length < 0) {
        error = errUnusable;
        return 0;
    }
    // A transaction begun here is also ended here. One that was already active stays open, and on
    // failure it carries the error set below for its owner to find.
    bool began = !t.active;
    if (began)
        TRANSbegin(t);
    b.transaction = &t;
    unsigned char tag = 0;
    int32_t position = 0;
    bool hasEntry = entryTag(b, c, tag, position);
    int e = 0;
    if (hasEntry && isExternal(tag)) {
        dmblockaddr a = externalAddress(b, position);
        e = DMvalueOp(*fc, DMopUpdate, t, a, data, length, nullptr, offset, resumeFor(b, c, a), false, nullptr);
        b.largeColumn = e ? 0 : c;
    } else {
        // The data move out of the row first; the entry then names them.
        const unsigned char* held = nullptr;
        int32_t heldLength = 0;
        if (hasEntry && tag < PRend && PRclassOf(tag) == PRclassVar)
            inlineBytes(b, c, held, heldLength);
        // held points into the row's own bytes, so the value is copied before anything below can
        // change or move the row.
        handle copy;
        copy.setSize(heldLength);
        if (heldLength > 0)
            std::memcpy(copy.data(), held, static_cast<size_t>(heldLength));
        dmblockaddr a;
        // Existing inline bytes are inserted first and the new data then written over them at
        // offset, so that the parts outside the written range are kept.
        e = heldLength > 0
                ? DMvalueOp(*fc, DMopInsert, t, a, copy.data(), heldLength, nullptr, 0, nullptr, false, nullptr)
                : DMvalueOp(*fc, DMopInsert, t, a, data, length, nullptr, 0, nullptr, false, nullptr);
        if (!e && heldLength > 0)
            e = DMvalueOp(*fc, DMopUpdate, t, a, data, length, nullptr, offset, nullptr, false, nullptr);
        if (!e) {
            // The row is touched only after the value is stored, so a failed insert or update
            // leaves the old entry in place. makeRoom is given 4 for the address; the tag byte
            // stands before it.
            int32_t at = b.makeRoom(c, 4);
            if (at < 0) {
                e = errUnusable;
            } else {
                unsigned char* row = b.ownRowBytes();
                row[at] = PRtag(PRclassExternal, PRcodeBinary);
                DMencodeAddress(fc->dataFile.mode1, a, row + at + 1);
                b.setChangedFlag();
            }
        }
    }
    if (e)
        TRANSsetError(t, e, false);
    // The end answers the pending error and clears it: a failed commit is this write's failure.
    if (began)
        if (int end = TRANSend(t, true, false, false))
            e = end;
    error = e;
    return e ? 0 : length;
}

// Gives the length of the stored value without reading its contents. Unlike readPart and writePart
// it does not ask for a locking transaction.
int32_t dmbuffer::dataLength(dmtrans& t, int c, int& error)
{
    dmbuffer& b = *this;
    error = 0;
    unsigned char tag = 0;
    int32_t position = 0;
    if (!b.growColumns(c) || !entryTag(b, c, tag, position))
        return 0;
    // Small tags tell the length by themselves: a fixed-size entry has the packed size of its
    // code, and others below 0x80 count as 0.
    if (tag < 0x80)
        return tag < PRend && PRclassOf(tag) == PRclassFixed ? DMpackedSize(PRcodeOf(tag)) : 0;
    if (tag >= 0xC0 && tag <= 0xDF)
        return 1;
    if (isExternal(tag)) {
        // A negative length means the value was not found. It becomes an error, so that the caller
        // never sees it as a length.
        int32_t n = DMvalueLength(*b.fileClassObject(), t, externalAddress(b, position));
        if (n < 0) {
            error = DMerrNotFound;
            return 0;
        }
        return n;
    }
    const unsigned char* data = nullptr;
    int32_t length = 0;
    inlineBytes(b, c, data, length);
    return length;
}

// One entry point for the three operations. count is the maximum for a read and the number of
// bytes for a write; a length query ignores it. Null data is accepted for a write only when count
// is not above 0.
int32_t dmbuffer::largeDataOp(dmtrans& t, TRANSlargeOp op, int c, int32_t offset, const unsigned char* data,
                              int32_t count, int& error, handle* into)
{
    switch (op) {
    case TRANSlargeOp::read: return readPart(t, c, offset, count, error, into);
    case TRANSlargeOp::write:
        if (!data && count > 0) {
            error = errUnusable;
            return 0;
        }
        return writePart(t, c, offset, data, count, error);
    case TRANSlargeOp::length: return dataLength(t, c, error);
    }
    return 0;
}

// ---- re-basing on a value holder ----

namespace {

// Whether the list or object that a class-bound column holds is still of the column's class. A
// list is judged by its table class, an object by what the instances answer; what cannot be told
// is kept.
bool classStillMatches(crb& b, int c)
{
    fldval* v = b.getFieldVal(c, false);
    recdef* def = b.definition();
    // Columns that hold neither a list nor an object have no class to compare.
    if (!v || !def || (v->type() != fftList && v->type() != fftObject))
        return true;
    str255 wanted;
    RECDEFgetColumnClass(*def, c, wanted, false);
    if (wanted.isEmpty())
        return true;
    str255 held;
    if (v->storage() == fvsList) {
        qlist* l = v->getList(false, true, false);
        if (!l)
            return true;
        l->getTableClassName(held);
    } else if (void* object = static_cast<void*>(v->getObjectInst())) {
        const auto& name = DMserviceTable().objectClassName;
        if (!name || !name(object, held))
            return true;
    }
    return held.isEmpty() || held.compare(wanted, true) == 0;
}

}  // namespace

// Gives the caller's buffer the row of the holder's buffer while keeping the caller's object and
// its current column values. The holder's buffer is deleted and the holder left empty. It returns
// false, with nothing changed, if either buffer is missing or both are the same, since the shared
// one would otherwise be deleted under the caller.
bool dmbuffer::rebaseOnHolder(dmtrans& t, crb*& buffer, DMholder& holder)
{
    (void)t;
    if (!buffer || !holder.buffer || buffer == holder.buffer)
        return false;
    crb& mine = *buffer;
    crb& theirs = *holder.buffer;
    // The lock belongs to the row held so far, so it is released before the swap puts another row
    // in its place.
    if (auto* fb = dynamic_cast<dmbuffer*>(&mine))
        fb->unlockRecord(&t);
    // Values that still refer to the row become owned copies, so that they survive the swap; lists
    // and objects are taken out first and pass over as they are.
    std::vector<std::unique_ptr<fldvalbuf>> held(static_cast<size_t>(mine.colCount()) + 1);
    for (int c = 1; c <= mine.colCount(); ++c) {
        fldval* v = mine.getFieldVal(c, false);
        if (!v)
            continue;
        if ((v->type() == fftList || v->type() == fftObject) && v->storage() > fvsNull) {
            held[c] = std::make_unique<fldvalbuf>();
            held[c]->take(*v);
        } else
            v->makeOwnCopy();
    }
    // After this, theirs has the former values and mine the holder's row. The vector was sized
    // from the former column count, which is now that of theirs, so the common columns stay within
    // it.
    mine.swap(theirs);
    int common = mine.colCount() < theirs.colCount() ? mine.colCount() : theirs.colCount();
    for (int c = 1; c <= common; ++c) {
        fftdesc type;
        mine.getColumnType(nullptr, c, type, true);
        fldval* v = mine.getFieldVal(c, false);
        // A list or object of the same type is moved across without a copy. Taking it goes round
        // assignCol, hence the explicit markChanged; a differing type goes through assignCol
        // instead.
        if (held[c] && v && held[c]->type() == type.type) {
            v->take(*held[c]);
            mine.markChanged(c);
        } else if (held[c])
            mine.assignCol(c, *held[c], true, false, false);
        else if (fldval* former = theirs.getFieldVal(c, false))
            mine.assignCol(c, *former, true, false, false);
        // This runs after the value is in place, because the class wanted comes from the
        // definition that arrived with the swap.
        if (!classStillMatches(mine, c))
            mine.dropColumnValue(c);
    }
    // Values beyond the common columns that referred to the other buffer refer to this one.
    for (int c = common + 1; c <= mine.colCount(); ++c) {
        fldval* v = mine.getFieldVal(c, false);
        // The other buffer is deleted just below, and a reference still naming it would be left
        // dangling.
        if (v && v->columnRefBuffer() == &theirs)
            v->setColumnRef(v->type(), v->subtype(), &mine, c);
    }
    delete holder.buffer;
    holder.buffer = nullptr;
    buffer = &mine;
    return true;
}

// ---- references ----

int dmbuffer::connectedClassNumber(dmbuffer& other)
{
    dmbuffer& b = *this;
    dmfileclass* mine = b.fileClassObject();
    dmfileclass* theirs = other.fileClassObject();
    if (!mine || !theirs)
        return 0;
    for (int k = 0; k < mine->connectionCount && k < DMmaxConnections; ++k)
        if (mine->connections[k] == theirs->number)
            return k + 1;
    return 0;
}

namespace {

// The file buffer of a reference's holder in modes 0 and 1 whose column has an index entry.
dmbuffer* indexedColumnBuffer(dmtrans& t, const FVALREF& ref)
{
    crb* b = nullptr;
    int c = 0;
    DMholder* h = nullptr;
    if (!DMrefColumn(t, ref, b, c, &h) || !h || h->mode > 1)
        return nullptr;
    dmbuffer* fb = h->fileBuffer();
    if (!fb || c < 1 || c > fb->colCount())
        return nullptr;
    // The entries are synchronised first, so that an index added or dropped since the last use is
    // taken into account.
    DMbufferSyncEntries(*fb);
    for (DMindexEntry* e = fb->indexEntries; e; e = e->next)
        if (e->index->column == c)
            return fb;
    return nullptr;
}

}  // namespace

bool DMisColumnRef(dmtrans* t, const FVALREF& ref)
{
    // Without a transaction given, the current one is used; if there is none either, the answer is
    // false.
    dmtrans* use = t ? t : DMcurrentTrans();
    return use && indexedColumnBuffer(*use, ref) != nullptr;
}

// The first reference must name an indexed column. The second then passes if it is of the same
// kind, or if it resolves to a file buffer whose class is connected to the first one's class. The
// second needs no index, and the order of the arguments matters.
bool DMsameColumnRef(dmtrans* t, const FVALREF& first, const FVALREF& second)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    dmbuffer* a = use ? indexedColumnBuffer(*use, first) : nullptr;
    if (!a)
        return false;
    if (FVALREF::sameKind(first.context, first.getKind(), second.context, second.getKind()))
        return true;
    crb* b = nullptr;
    int c = 0;
    DMholder* h = nullptr;
    if (!DMrefColumn(*use, second, b, c, &h) || !h || !h->fileBuffer())
        return false;
    return h->fileBuffer()->connectedClassNumber(*a) > 0;
}
