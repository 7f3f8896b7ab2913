// The class table of a library: its classes by number, name and kind, their flags and columns,
// the library record's slots and passwords, and the maintenance of the data file. See libfile.h.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/byteorder.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/slotmaint.h"
#include "datafile/transaction.h"
#include "library/classcache.h"
#include "library/classrecords.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/webservices.h"
#include "rows/crb.h"
#include "rows/keydesc.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Finds, lists, creates, changes and deletes the classes of a library, each a row of the class
// table, and keeps the settings in the library's own record. Row access goes through a work on the
// library, closed with w.end, and through the shared buffer row_, so one call can overwrite the
// row another has loaded. The class cache is asked before the table for existence, names, kinds
// and flags. Row changes run between beginUpdate and endUpdate, with updateFailed_ set in between
// when they fail. Names are walked in the order of the name index, or over the rows when that
// index is absent or cannot be followed.
constexpr int textCacheOnlyName = 24016;
constexpr int textHiddenTable = 1551;
constexpr int slotFileNamesAnyCase = 6;
constexpr int slotRights = 50;
constexpr int copyPiece = 4096;

bool designTask()
{
    const LIBservices& s = LIBserviceTable();
    // An empty service entry counts as no design task, so show hidden then adds nothing.
    return s.isDesignTask && s.isDesignTask();
}

// The visibility test of a class with its flags. Show hidden adds the hidden classes (for the
// design environment's task); without it the classes that are not hidden still pass, or a list
// asked for without hidden classes would hold none at all.
bool visible(int32_t flags, bool showHidden, bool showAll)
{
    if (showAll || (flags & LIBflagAlwaysVisible) || !(flags & LIBflagHidden))
        return true;
    // Only a hidden class gets this far, so the task is asked about only when the answer depends
    // on it.
    return showHidden && designTask();
}

void columnText(crb& row, int column, strxxx& out)
{
    fldval* v = row.getFieldVal(column, false);
    // A column without a value gives an empty text, so out never keeps what it held before.
    if (v)
        v->getChar(out);
    else
        out.set("", STRtagInternal);
}

void internalCopy(const strxxx& in, str255& out)
{
    out.set(in.chars(), in.length(), in.tag());
    if (out.tag() != STRtagInternal)
        out.convertCharset(STRtagInternal);
}

// A key image of a name (and nothing else) for the name index.
bool nameKey(tqappfile& library, dmtrans& t, dmindex& ix, const strxxx& name, unsigned char* key)
{
    // A row buffer of its own, so that the row in row_ is left alone. Only the name is filled in,
    // which is why findClassByName seeks with one key part.
    dmbuffer* probe = library.newRow(t);
    if (!probe)
        return false;
    fldvalbuf v;
    v.setChar(name, 0);
    probe->assignCol(LIBcolName, v, false, false, false);
    ix.key.makeKey(probe, key);
    // The transaction is the caller's and goes on, so the probe lets go of it before it is
    // deleted.
    probe->transaction = nullptr;
    delete probe;
    return true;
}

}  // namespace

// ---- the library record ----

void tqappfile::readLibraryColumn(int slot, fldval& out)
{
    crb* record = nullptr;
    // Failure is not reported: a bad slot number or a library record that cannot be had reads as
    // an empty text, which getLong users such as findClassByName take as the setting being off. No
    // use is held on this path, so none is given back.
    if (slot < 1 || getClassRecord(LIBlibraryRecord, record, false) != 0) {
        out.setEmptyChar(0);
        return;
    }
    fldval* v = record->getFieldVal(slot, false);
    if (v) {
        out.assign(*v);
        // Made independent of the record's storage before the use of the record is given back
        // below.
        out.makeOwnCopy();
    } else {
        out.setEmptyChar(0);
    }
    releaseClassRecord(LIBlibraryRecord);
}

void tqappfile::readSettingText(int slot, strxxx& out)
{
    fldvalbuf v;
    readLibraryColumn(slot, v);
    v.getChar(out);
}

int tqappfile::writeLibraryColumn(int slot, fldval& value, bool write)
{
    crb* record = nullptr;
    if (slot < 1)
        return 1;
    if (int e = getClassRecord(LIBlibraryRecord, record, false))
        return e;
    // The record is widened first, so that a slot past its present last column can be written.
    record->growColumns(slot);
    fldval* v = record->getFieldVal(slot, true);
    // The slot's own type is noted before assign overwrites it.
    int32_t type = v->type();
    int subtype = v->subtype();
    v->assign(value);
    v->makeOwnCopy();
    // A slot that already has a type keeps it: the text "12" written to a slot holding a long
    // number is converted to a number. Empty and binary slots take the type of the value.
    if (type != fftEmpty && type != fftBinary && type != value.type())
        v->conv(type, subtype);
    setClassChanged(LIBlibraryRecord, true);
    // Without write, only the record in the cache changes and stays marked. A caller with several
    // slots to set can so write back once at the end, as normaliseLibraryColumns does.
    int error = write ? writeBackClass(LIBlibraryRecord, nullptr) : 0;
    releaseClassRecord(LIBlibraryRecord);
    return error;
}

// ---- passwords ----

void tqappfile::getPasswordName(int n, strxxx& out)
{
    out.set("", STRtagInternal);
    LIBblock block;
    int error = 0;
    work w(*this);
    // The same eight characters stand for any password, so neither its text nor its length is
    // given out.
    if (readBlock(w.t(), block, error) && block.passwordSet(n))
        out.set("********", STRtagInternal);
    w.end(0);
}

bool tqappfile::passwordMatches(int n, const strxxx& text)
{
    LIBblock block;
    int error = 0;
    work w(*this);
    bool ok = readBlock(w.t(), block, error);
    w.end(0);
    str255 internal;
    // Converted because setPasswordName stores its text in the internal character set. A block
    // that cannot be read matches nothing.
    internalCopy(text, internal);
    return ok && block.passwordMatches(n, internal);
}

bool tqappfile::hasPasswords()
{
    LIBblock block;
    int error = 0;
    work w(*this);
    bool ok = readBlock(w.t(), block, error);
    w.end(0);
    // Entry 0 alone decides: a password set only for another entry does not count, and neither
    // does a block that cannot be read.
    return ok && block.passwordSet(0);
}

int tqappfile::getPasswordLevel(int n)
{
    LIBblock block;
    int error = 0;
    work w(*this);
    bool ok = readBlock(w.t(), block, error);
    w.end(0);
    // 0 stands for a block that cannot be read as well.
    return ok ? block.level(n) : 0;
}

int tqappfile::setPasswordName(int n, const strxxx& text)
{
    if (n < 0 || n >= LIBpasswordEntries)
        return 1;
    work w(*this);
    LIBblock block;
    int error = 0;
    // The whole block is read, one entry changed and the block written back, so the other entries
    // keep their values.
    if (!readBlock(w.t(), block, error))
        return w.end(error);
    str255 internal;
    internalCopy(text, internal);
    // Cut after the conversion, since converting can change the length and 15 is the limit for the
    // stored text.
    if (internal.length() > 15)
        internal.setLength(15);
    block.setPassword(n, internal);
    return w.end(writeBlock(w.t(), block));
}

int tqappfile::setPasswordLevel(int n, int level)
{
    // Entry 0 is refused here, though setPasswordName accepts it: levels can be set for entries 1
    // to 8 only.
    if (n < 1 || n > 8)
        return 1;
    work w(*this);
    LIBblock block;
    int error = 0;
    if (!readBlock(w.t(), block, error))
        return w.end(error);
    block.setLevel(n, level);
    return w.end(writeBlock(w.t(), block));
}

// ---- maintenance ----

int tqappfile::maintainClassTable()
{
    if (!dataFile) {
        runtimeError(2, internalName);
        return 1;
    }
    if (!classTable_) {
        runtimeError(3, internalName);
        return 1;
    }
    // Changed classes still held in memory are written first, so that the indexes are rebuilt over
    // their rows too.
    saveChangedClasses();
    int32_t number = classTable_->number;
    int error = DMsetSlotIndexes(*dataFile, number, false, false);
    // Rebuilds the indexes that the step before has flagged, so it runs only when that step
    // succeeded.
    if (!error)
        error = DMrebuildFlaggedIndexes(*dataFile, number);
    return mapError(error);
}

int tqappfile::getFileStatistics(DMfileStats& out, uint32_t& classBytes)
{
    out = DMfileStats{};
    classBytes = 0;
    if (!dataFile)
        return LIBerrNotOpen;
    work w(*this);
    int error = DMfileStatistics(*dataFile, w.t(), out);
    // Adds up the data bytes of every file class in the data file's list. The sum is filled in
    // even when the statistics themselves fail.
    for (dmfileclass* c = dataFile->classes; c; c = c->next)
        classBytes += c->dataBytes;
    return w.end(error);
}

int tqappfile::ensureFileSize(uint32_t bytes)
{
    if (!dataFile)
        return LIBerrNotOpen;
    // Bytes are rounded up to blocks of 512: 1000 bytes give 2 blocks, 1024 also 2, and 1025 give
    // 3.
    uint32_t wanted = (bytes + 511) / 512;
    work w(*this);
    if (int e = w.ready())
        return w.end(e);
    uint32_t before = dataFile->seg[1].size;
    // A segment that is large enough is left alone; this never makes the file smaller.
    if (before >= wanted)
        return w.end(0);
    uint32_t size = before;
    int error = DMextendSegment(*dataFile, w.t(), 1, wanted, size);
    error = w.end(error);
    // The size is read again after the work has ended, and this size decides, not the one the
    // extension reported. Success needs both no error and the full size.
    uint32_t now = dataFile->seg[1].size;
    if (!error && now >= wanted)
        return 0;
    str255 text;
    // Tells a segment that grew, but not far enough, from one that did not grow at all.
    int number = now != before ? LIBerrGrownLess : LIBerrNotGrown;
    RESloadString(number, text);
    char digits[16];
    // The message ends in the size reached, in bytes: 4 blocks give " 2048".
    std::snprintf(digits, sizeof digits, " %u", unsigned(now) * 512u);
    text.concat(digits, int(std::strlen(digits)), STRtagNeutral);
    ERRsetComposed(text, number);
    return LIBerrComposed;
}

int tqappfile::copyToFile(qfile& target)
{
    if (!dataFile) {
        runtimeError(1, internalName);
        return 1;
    }
    // The data file's own descriptor: the file may be open for this process alone.
    qfile& source = dataFile->segments[1];
    int32_t length = source.size();
    unsigned char piece[copyPiece];
    int error = 0;
    // A length of 10000 is copied as 4096, 4096 and 1808 bytes. The first error ends the loop, and
    // the target then keeps the pieces written so far.
    for (int32_t at = 0; at < length && !error; at += copyPiece) {
        int32_t n = std::min<int32_t>(copyPiece, length - at);
        error = source.read(piece, at, n);
        if (!error)
            error = target.write(piece, at, n);
    }
    return error;
}

int tqappfile::stampSystemTables(bool force)
{
    if (!dataFile)
        return LIBerrNotOpen;
    const LIBservices& s = LIBserviceTable();
    int32_t result = 0;
    // Needs a converted file or force, and a service that supplies the stamp. Without them the
    // rights below are still written.
    if ((dataFile->converted || force) && s.systemTableStamp && s.systemTableStamp(*this, result)) {
        int32_t number = 0;
        str255 name;
        fldvalbuf v;
        v.setLong(result);
        // The loop may write as it goes: nextClassOfKind finds its place again from the number at
        // each step and does not rely on row_.
        while (nextClassOfKind(number, LIBkindSystemTable, name, true, true))
            writeClassColumn(number, LIBcolSystemStamp, v);
    }
    // Starts with every bit set. Bit 16 is cleared without passwords and bit 17 with the option
    // on: no passwords and the option off give 0xFFFEFFFF, both cleared give 0xFFFCFFFF.
    int32_t rights = -1;
    if (!hasPasswords())
        rights &= ~(1 << 16);
    if (APPlibOptionFlag())
        rights &= ~(1 << 17);
    fldvalbuf v;
    v.setLong(rights);
    return writeLibraryColumn(slotRights, v, true);
}

// ---- normalising stored texts ----

namespace {

// A character value in another character set is converted to the internal one; false when
// nothing had to change.
bool normalised(fldval& v)
{
    if (v.type() != fftChar || v.getEncoding() == STRtagInternal)
        return false;
    // The value may share its bytes with the record it came from, so the conversion works on a
    // copy of its own.
    v.makeOwnCopy();
    v.convCharset(STRtagInternal);
    return true;
}

}  // namespace

int tqappfile::normaliseLibraryColumns()
{
    if (!dataFile)
        return CMDerrNoLibrary;
    bool any = false;
    for (int slot : {1, 30, 36, 37, 39, 41, 42, 47, 53}) {
        fldvalbuf v;
        readLibraryColumn(slot, v);
        if (normalised(v)) {
            // Changed in the cached record only; the single write back after the loop stores all
            // the slots at once, and nothing is written when no slot had to change.
            writeLibraryColumn(slot, v, false);
            any = true;
        }
    }
    return any ? writeBackClass(LIBlibraryRecord, nullptr) : 0;
}

int tqappfile::normaliseClassTexts(int32_t number)
{
    if (!dataFile)
        return LIBerrNotOpen;
    if (!beginUpdate())
        return LIBerrUpdateRefused;
    int error = 0;
    {
        work w(*this);
        error = w.ready();
        // A number without a row is not an error here: nothing is changed.
        if (!error && seekRow(w.t(), number) == 0) {
            bool any = false;
            for (int column : {LIBcolName, LIBcolDescription, LIBcolSuperclass, LIBcolTaskClass})
                if (fldval* v = row_->getFieldVal(column, false); v && v->type() == fftChar) {
                    // Converted in a copy and put back through assignCol, so a column that was
                    // already internal is not assigned again.
                    fldvalbuf copy;
                    copy.assign(*v);
                    if (normalised(copy)) {
                        row_->assignCol(column, copy, false, false, false);
                        any = true;
                    }
                }
            // The row is written once for all four columns, and not at all when none of them
            // changed.
            if (any)
                error = updateRow(w.t());
        }
        error = w.end(error);
    }
    // Set before endUpdate, which runs on success and failure alike so that it matches the
    // beginUpdate above.
    if (error)
        updateFailed_ = true;
    endUpdate();
    return error;
}

// ---- classes by name ----

int tqappfile::refuseHiddenClass(const strxxx& name)
{
    int32_t number = 0;
    int kind = 0;
    // Only system tables are refused. An unknown name and a class of any other kind answer 0,
    // hidden or not.
    if (!findClassByName(name, number, kind, true, true) || kind != LIBkindSystemTable)
        return 0;
    if (!(getClassFlags(number) & LIBflagHidden))
        return 0;
    str255 text;
    RESloadString(textHiddenTable, text);
    text.concat(name);
    ERRsetComposed(text, textHiddenTable);
    return LIBerrComposed;
}

bool tqappfile::findClassByName(const strxxx& name, int32_t& number, int& kind, bool showHidden, bool showAll)
{
    number = 0;
    kind = 0;
    if (!dataFile || !name.length())
        return false;
    // A class the cache knows is found without touching the file.
    if (LIBcache::get().findByName(this, name, showHidden, showAll, number, kind))
        return true;
    // A value other than 0 in this slot lets the names of file classes match without regard to
    // case; see rowNamed.
    fldvalbuf slot6;
    readLibraryColumn(slotFileNamesAnyCase, slot6);
    bool anyCase = slot6.getLong() != 0;
    str255 wanted;
    internalCopy(name, wanted);
    work w(*this);
    if (w.ready())
        return w.end(0), false;
    DMindexEntry* e = row_->findColumnIndex(LIBcolName);
    if (!e) {
        // A class table without a name index (open read-only, so it was not built again):
        // the rows are searched.
        bool found = findClassOverRows(w.t(), wanted, anyCase, number, kind, showHidden, showAll);
        w.end(0);
        return found;
    }
    dmindex& ix = *e->index;
    unsigned char key[DMindexMaxKey + 1] = {};
    if (!nameKey(*this, w.t(), ix, wanted, key))
        return w.end(0), false;
    DMindexHit hit;
    // Lands on the first entry at or after the name. Only the name part of the key takes part, as
    // the probe row holds nothing else.
    int r = DMindexSeek(ix, w.t(), key, 1, false, hit);
    // The walk goes on while a row agrees with the wanted name in its first 12 characters, or in
    // all of them when the name is shorter. For "customerOrders" that is "customerOrde"; the first
    // row that begins otherwise ends the walk.
    int cut = std::min(12, wanted.length());
    bool found = false, matched = false;
    // The bound makes the loop end even when the index leads back to entries already passed.
    for (uint64_t steps = 0; r == 0 && steps < DMentryLimit(*dataFile); ++steps) {
        row_->transaction = &w.t();
        if ((r = DMreadRecord(w.t(), *row_, hit.address, false)) != 0)
            break;
        if (rowNamed(wanted, anyCase)) {
            // The first row with the name settles the search, visible or not. matched keeps the
            // two apart: a class that was found but may not be shown must not start a search over
            // the rows.
            matched = true;
            found = visible(validatedFlags(), showHidden, showAll);
            if (found) {
                number = int32_t(row_->sequence);
                kind = row_->getLong(LIBcolKind);
            }
            break;
        }
        str255 rowName;
        columnText(*row_, LIBcolName, rowName);
        if (rowName.comparePrefix(wanted, cut, true) != 0)
            break;
        r = DMindexStep(ix, w.t(), true, hit);
    }
    // A name tree that cannot be walked (a damaged file) would lose the class, the start-up task
    // among them: the rows are then searched, as the listing does.
    if (!matched && ((r != 0 && r != DMerrNoRecord) || rowListingReported_))
        found = findClassOverRows(w.t(), wanted, anyCase, number, kind, showHidden, showAll);
    w.end(0);
    return found;
}

bool tqappfile::rowNamed(const strxxx& wanted, bool anyCase)
{
    str255 rowName;
    columnText(*row_, LIBcolName, rowName);
    // An exact match, byte for byte, counts for any kind. Failing that, "Orders" and "orders" are
    // the same only for a file class, and only with anyCase set.
    if (rowName.length() == wanted.length() &&
        std::memcmp(rowName.chars(), wanted.chars(), size_t(wanted.length())) == 0)
        return true;
    return row_->getLong(LIBcolKind) == LIBkindFile && anyCase && rowName.compare(wanted, true) == 0;
}

bool tqappfile::findClassOverRows(dmtrans& t, const strxxx& wanted, bool anyCase, int32_t& number, int& kind,
                                  bool showHidden, bool showAll)
{
    if (!classTable_)
        return false;
    reportNameIndexBroken();
    bool found = false;
    uint64_t seen = 0;
    row_->transaction = &t;
    // Reads that fail during this search are its own affair: the transaction's pending error is
    // put back afterwards, so they do not spoil the work it runs in.
    const int saved = t.pendingError;
    DMforEachRecord(*classTable_, t, [&](const dmblockaddr& a) {
        // A callback answer of -1 ends the walk and 0 goes on. The count bounds chains that lead
        // back to themselves.
        if (++seen > DMentryLimit(*dataFile))
            return -1;
        if (DMreadRecord(t, *row_, a, false) != 0) {
            // A row that cannot be read is passed over, but remembered as lost for the library.
            rowsLost_ = true;
            return 0;
        }
        if (!rowNamed(wanted, anyCase))
            return 0;
        found = visible(validatedFlags(), showHidden, showAll);
        if (found) {
            number = int32_t(row_->sequence);
            kind = row_->getLong(LIBcolKind);
        }
        // As in findClassByName, the first row with the name ends the search even when the class
        // may not be shown.
        return -1;
    });
    t.pendingError = saved;
    return found;
}

// ---- iteration ----

namespace {

// The step to the next row: the rows that are not hidden, every row with show all. A hidden row
// is passed over even with show hidden (only the row a walk starts on may be one).
struct stepFilter {
    int kind;  // 0: any
    bool showAll;
    bool passes(crb& row) const
    {
        if (kind && row.getLong(LIBcolKind) != kind)
            return false;
        int32_t flags = row.getLong(LIBcolFlags);
        return showAll || (flags & LIBflagAlwaysVisible) || !(flags & LIBflagHidden);
    }
};

}  // namespace

bool tqappfile::nextClassOfKind(int32_t& number, int kind, strxxx& name, bool showHidden, bool showAll)
{
    name.set("", STRtagInternal);
    // Kind 0 would mean any kind to nextClass, so it is refused here. Callers start with number 0
    // and hand back the number they got, until the answer is false and the number is 0 again.
    if (!dataFile || kind == 0)
        return number = 0, false;
    int found = 0;
    bool ok = nextClass(number, name, found, showHidden, showAll, kind);
    return ok;
}

bool tqappfile::nextClass(int32_t& number, strxxx& name, int& kind, bool showHidden, bool showAll)
{
    return nextClass(number, name, kind, showHidden, showAll, 0);
}

bool tqappfile::nextClass(int32_t& number, strxxx& name, int& kind, bool showHidden, bool showAll, int ofKind)
{
    name.set("", STRtagInternal);
    kind = 0;
    // The number asked from is kept and the output cleared at once, so each return without a class
    // leaves 0 there.
    int32_t from = number;
    number = 0;
    if (!dataFile)
        return false;
    work w(*this);
    if (w.ready())
        return w.end(0), false;
    DMindexEntry* e = row_->findColumnIndex(LIBcolName);
    if (!e) {
        // A class table without a name index is listed from its rows, in the same order.
        bool found = listOverRows(w.t(), from, number, name, kind, showAll, ofKind);
        w.end(0);
        return found;
    }
    dmindex& ix = *e->index;
    stepFilter filter{ofKind, showAll};
    DMindexHit hit;
    int r = 0;
    // True when the walk starts on a row not yet offered, which is then judged by visible and its
    // show hidden. Rows reached by stepping on are judged by the filter.
    bool takeCurrent = false;
    // The keys met must rise above the class asked from: a damaged tree that leads back (an entry
    // twice, keys out of order) would otherwise list a class again and again.
    unsigned char floor[DMindexMaxKey + 1] = {};
    bool floored = false;
    unsigned char fromKey[DMindexMaxKey + 1] = {};  // the key of the class asked from
    bool fromKeyed = false;
    // Three ways to start. 0 takes the first entry. A class that still has its row is found by its
    // full key and stepped past. A class whose row is gone can be continued from only if it was
    // the last one listed, through the key kept in iterKey_.
    if (from == 0) {
        r = DMindexFirst(ix, w.t(), false, hit);
        takeCurrent = true;
    } else if (seekRow(w.t(), from) == 0) {
        ix.key.makeKey(row_, floor);
        floored = fromKeyed = true;
        std::memcpy(fromKey, floor, sizeof fromKey);
        r = DMindexSeek(ix, w.t(), floor, ix.key.count, false, hit);
        if (r == 0)
            r = DMindexStep(ix, w.t(), true, hit);
    } else if (iterKeyValid_ && iterNumber_ == from) {
        std::memcpy(floor, iterKey_, sizeof floor < sizeof iterKey_ ? sizeof floor : sizeof iterKey_);
        std::memcpy(fromKey, floor, sizeof fromKey);
        floored = fromKeyed = true;
        // Seeks past the kept key, which lands on the entry that followed the row now gone. That
        // entry is new to the caller, so it is not stepped over.
        r = DMindexSeek(ix, w.t(), iterKey_, ix.key.count, true, hit);
        takeCurrent = true;
    } else {
        // Neither a row nor the last class listed: there is no place to go on from, so the listing
        // ends.
        return w.end(0), false;
    }
    // A tree that cannot be walked (a damaged file) would hide every class: the rows are then
    // taken over the table's own chains, in the same order.
    if (r != 0 && r != DMerrNoRecord) {
        bool found = listOverRows(w.t(), from, number, name, kind, showAll, ofKind);
        w.end(0);
        return found;
    }
    int32_t passed = from;  // the last row the walk read
    for (uint64_t steps = 0; r == 0 && steps < DMentryLimit(*dataFile); ++steps) {
        if (floored && ix.key.compare(hit.key, floor, ix.key.count) <= 0) {
            r = DMerrIndexBroken;
            break;
        }
        // Each key accepted becomes the new floor, so the next one has to be greater still.
        std::memcpy(floor, hit.key, ix.keyLength);
        floored = true;
        row_->transaction = &w.t();
        const int saved = w.t().pendingError;
        if (DMreadRecord(w.t(), *row_, hit.address, false) != 0) {
            // A row that cannot be read is left out, and the listing goes on past it; its number
            // is the last part of its key.
            w.t().pendingError = saved;
            runtimeError(LIBrtClassRowUnreadable, int32_t(BYTEgetLongBE(hit.key + ix.keyLength - 4)));
            takeCurrent = false;
            r = DMindexStep(ix, w.t(), true, hit);
            continue;
        }
        // The row's own key must lie above the class asked from too: entries that lead back to
        // a row already listed would list it again at every step.
        if (from != 0) {
            // The entry's key was tested above; this one is made from the row the entry leads to,
            // as the two can differ. Without a key for the class asked from, only the number is
            // compared.
            unsigned char own[DMindexMaxKey + 1] = {};
            ix.key.makeKey(row_, own);
            if (int32_t(row_->sequence) == from || (fromKeyed && ix.key.compare(own, fromKey, ix.key.count) <= 0)) {
                r = DMerrIndexBroken;
                break;
            }
        }
        // Number 0 asks for the first class: a row that says 0 (damaged) would be listed again at
        // every step, so it is passed over.
        if (row_->sequence == 0) {
            takeCurrent = false;
            r = DMindexStep(ix, w.t(), true, hit);
            continue;
        }
        // Noted for rows the filter turns down as well, so that a fallback to the rows goes on
        // from here and not from the start of this call.
        passed = int32_t(row_->sequence);
        bool passes = takeCurrent ? (!ofKind || row_->getLong(LIBcolKind) == ofKind) &&
                                        visible(validatedFlags(), showHidden, showAll)
                                  : filter.passes(*row_);
        takeCurrent = false;
        if (passes) {
            number = int32_t(row_->sequence);
            kind = row_->getLong(LIBcolKind);
            columnText(*row_, LIBcolName, name);
            // Kept so that a caller may delete the class it has just been given and still ask for
            // the next one.
            std::memcpy(iterKey_, hit.key, sizeof iterKey_ < sizeof hit.key ? sizeof iterKey_ : sizeof hit.key);
            iterNumber_ = number;
            iterKeyValid_ = true;
            w.end(0);
            return true;
        }
        r = DMindexStep(ix, w.t(), true, hit);
    }
    // The tree broke partway: the rest comes from the rows, after the last row read.
    if (r != 0 && r != DMerrNoRecord) {
        // r is an error here, either from reading the tree or from the order tests in the loop.
        bool found = listOverRows(w.t(), passed, number, name, kind, showAll, ofKind);
        w.end(0);
        return found;
    }
    w.end(0);
    return false;
}

// Said once an open: the listing then walks every row at each step.
void tqappfile::reportNameIndexBroken()
{
    if (!rowListingReported_) {
        // The flag does more than silence a second message: once it is set, findClassByName also
        // searches the rows for a name its index does not give.
        rowListingReported_ = true;
        str255 file;
        getFileName(file);
        runtimeError(LIBrtNameIndexBroken, file);
    }
}

bool tqappfile::listOverRows(dmtrans& t, int32_t from, int32_t& number, strxxx& name, int& kind, bool showAll,
                             int ofKind)
{
    reportNameIndexBroken();
    return nextClassOverRows(t, from, number, name, kind, showAll, ofKind);
}

bool tqappfile::nextClassOverRows(dmtrans& t, int32_t from, int32_t& number, strxxx& name, int& kind, bool showAll,
                                  int ofKind)
{
    if (!classTable_)
        return false;
    // The name index's order; a table without that index takes it from the class table's
    // definition, which the index would have been made from.
    DMindexEntry* e = row_->findColumnIndex(LIBcolName);
    DMkeyDesc made;
    if (!e) {
        // The definition is needed only to build the key description and is freed at once. When it
        // has no index on the name, made stays empty and there is no order to list in.
        recdef* def = classTableDefinition();
        const int index = RECDEFfindIndexForColumn(*def, LIBcolName);
        if (index > 0)
            RECDEFbuildKeyDesc(*def, index, made);
        RECDEFdelete(def);
        if (made.count == 0)
            return false;
    }
    const DMkeyDesc& order = e ? e->index->key : made;
    struct listed {
        std::vector<unsigned char> key;
        int32_t number;
        dmblockaddr at;
    };
    // Each call gathers the whole table, sorts it and takes one row, so a full listing reads the
    // table once for every class it gives.
    std::vector<listed> rows;
    const stepFilter filter{ofKind, showAll};
    row_->transaction = &t;
    const int saved = t.pendingError;
    DMforEachRecord(*classTable_, t, [&](const dmblockaddr& a) {
        if (DMreadRecord(t, *row_, a, false) != 0)
            return 0;
        if (row_->sequence == 0)
            return 0;  // not a class number: listed, it would start the listing again
        // The key buffer starts as zeros, so bytes that makeKey does not fill are the same for
        // every row.
        listed l{std::vector<unsigned char>(DMindexMaxKey + 1, 0), int32_t(row_->sequence), a};
        order.makeKey(row_, l.key.data());
        // The class asked from stays in the list, so that the one after it can be found.
        if (l.number == from || filter.passes(*row_))
            rows.push_back(std::move(l));
        return rows.size() < DMentryLimit(*dataFile) ? 0 : -1;
    });
    t.pendingError = saved;
    std::sort(rows.begin(), rows.end(), [&](const listed& a, const listed& b) {
        int c = order.compare(a.key.data(), b.key.data());
        // Rows with equal keys are ordered by number. The order has to come out the same at every
        // call, as the next call finds its place by searching for the number.
        return c ? c < 0 : a.number < b.number;
    });
    size_t i = 0;
    if (from != 0) {
        // After the last row of the number: rows that share it (a damaged table) would otherwise
        // lead back to one already listed.
        size_t last = rows.size();
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k].number == from)
                last = k;
        // The class asked from is no longer in the table, so there is no place to go on from.
        if (last == rows.size())
            return false;
        i = last + 1;
    }
    // Read again, because row_ still holds whatever row the gathering read last.
    if (i == rows.size() || DMreadRecord(t, *row_, rows[i].at, false) != 0)
        return false;
    number = rows[i].number;
    kind = row_->getLong(LIBcolKind);
    columnText(*row_, LIBcolName, name);
    // No index key belongs to this answer, so an older one must not be taken for it by the next
    // nextClass.
    iterKeyValid_ = false;
    return true;
}

bool tqappfile::nextClassByNumber(int32_t& number, int& kind)
{
    kind = 0;
    if (!dataFile)
        return number = 0, false;
    work w(*this);
    if (w.ready())
        return w.end(0), number = 0, false;
    DMindexEntry* e = row_->findColumnIndex(LIBcolNumber);
    if (!e)
        return w.end(0), number = 0, false;
    dmindex& ix = *e->index;
    // The number is put into the shared row only to build the key, and the row's own is put back
    // straight after.
    int32_t kept = row_->getHidden(-1);
    row_->setHidden(-1, number);
    unsigned char key[DMindexMaxKey + 1] = {};
    ix.key.makeKey(row_, key);
    row_->setHidden(-1, kept);
    DMindexHit hit;
    // Seeks past the key, so the number given need not exist: with classes 1, 2 and 5, both 2 and
    // 3 lead to 5, while 5 leads to the end.
    int r = DMindexSeek(ix, w.t(), key, ix.valueParts(), true, hit);
    row_->transaction = &w.t();
    // A damaged index can lead to a record whose number is not past the one given: the walk
    // ends there, as every caller walks on from the number it got and would never end.
    if (r == 0 && DMreadRecord(w.t(), *row_, hit.address, false) == 0 && int32_t(row_->sequence) > number) {
        number = int32_t(row_->sequence);
        kind = row_->getLong(LIBcolKind);
        w.end(0);
        return true;
    }
    w.end(0);
    // 0 at the end means that a caller who goes on after false would start from the beginning.
    number = 0;
    return false;
}

// ---- creating and deleting ----

int tqappfile::createClass(const strxxx& name, int kind, int32_t& number)
{
    number = 0;
    if (!dataFile)
        return LIBerrNotOpen;
    if (!beginUpdate())
        return LIBerrUpdateRefused;
    int error = 0;
    {
        work w(*this);
        error = w.ready();
        int32_t n = 0;
        // File classes are numbered here, below the library record; other kinds leave n at 0, and
        // the table's sequence chooses.
        if (!error && kind == LIBkindFile && seekRow(w.t(), LIBlibraryRecord) == 0) {
            int32_t before = 0;
            int32_t probe = 0;
            int found = 0;
            // The highest number below the library record.
            while (nextClassByNumber(probe, found) && probe < LIBlibraryRecord)
                before = probe;
            // One past the highest number, so gaps are not filled: 1, 2 and 5 give 6, and in an
            // empty range the first is 1.
            n = before + 1;
            // A number past the range for file classes, or one already taken, falls back to the
            // sequence.
            if (n > LIBlastFileClass || seekRow(w.t(), n) == 0)
                n = 0;
        }
        crb* record = error ? nullptr : LIBnewClassRecord(kind, error);
        if (record) {
            // n goes in as the wanted number or 0 and comes back as the one used. The record stays
            // with this method, which deletes it whether or not the insert succeeded.
            error = LIBinsertClassRow(*this, w.t(), name, kind, n, *record);
            delete record;
        }
        if (!error)
            number = n;
        error = w.end(error);
    }
    if (error)
        updateFailed_ = true;
    endUpdate();
    // Ending the work can fail after number has been set, so it is cleared again here.
    if (error)
        number = 0;
    return error;
}

int tqappfile::deleteClass(int32_t number)
{
    if (!dataFile)
        return LIBerrNotOpen;
    if (!beginUpdate())
        return LIBerrUpdateRefused;
    APPclassCacheDrop(this, number, false);
    int error = 0;
    // Read while the row still exists, since the notice to the web services at the end needs the
    // kind.
    int kind = getClassKind(number);
    {
        work w(*this);
        error = w.ready();
        if (!error && seekRow(w.t(), number) == 0) {
            bool fileClass = row_->getLong(LIBcolKind) == LIBkindFile;
            // Deleting a file class has to be enclosed in beginWork and endWork. When beginWork
            // refuses, the row stays and the caller gets LIBerrWorkRefused.
            if (!fileClass || beginWork() == 0) {
                // row_ is shared, so it is tied to this work's transaction again before the
                // delete.
                row_->transaction = &w.t();
                error = mapError(DMdeleteRecord(w.t(), *row_, false));
                if (fileClass)
                    endWork(false);
            } else {
                error = LIBerrWorkRefused;
            }
        }
        error = w.end(error);
    }
    if (error)
        updateFailed_ = true;
    endUpdate();
    APPclassCacheDrop(this, number, true);
    // Only schemas and remote tasks matter to the web services, and they are told only once the
    // deletion has gone through.
    if (!error && (kind == LIBkindSchema || kind == LIBkindRemoteTask))
        WSclassStored(*this, number, kind);
    return error;
}

// ---- one class ----

bool tqappfile::classExists(int32_t number)
{
    // A cache-only number has no row, so the cache has the last word. For other numbers the cache
    // is just the quicker answer, and the table is asked next.
    if (isCacheOnlyNumber(number))
        return LIBcache::get().find(this, number) != nullptr;
    if (LIBcache::get().find(this, number))
        return true;
    if (!dataFile)
        return false;
    work w(*this);
    bool exists = w.ready() == 0 && seekRow(w.t(), number) == 0;
    w.end(0);
    return exists;
}

void tqappfile::getClassName(int32_t number, strxxx& out)
{
    out.set("", STRtagInternal);
    if (isCacheOnlyNumber(number)) {
        // Cache-only classes share one text, whatever their number.
        RESloadString(textCacheOnlyName, out);
        return;
    }
    // An entry without a name does not answer; the row is read instead.
    if (LIBcacheEntry* e = LIBcache::get().find(this, number); e && !e->name.empty()) {
        out.set(e->name.data(), int(e->name.size()), STRtagInternal);
        return;
    }
    if (!dataFile)
        return;
    work w(*this);
    if (w.ready() == 0 && seekRow(w.t(), number) == 0)
        columnText(*row_, LIBcolName, out);
    w.end(0);
}

void tqappfile::getClassDescription(int32_t number, strxxx& out)
{
    out.set("", STRtagInternal);
    // Descriptions are read from the row alone, so a cache-only class has an empty one.
    if (!dataFile || isCacheOnlyNumber(number))
        return;
    work w(*this);
    if (w.ready() == 0 && seekRow(w.t(), number) == 0)
        columnText(*row_, LIBcolDescription, out);
    w.end(0);
}

int tqappfile::renameClass(int32_t number, const strxxx& name)
{
    fldvalbuf v;
    v.setChar(name, 0);
    if (!dataFile)
        return LIBerrNotOpen;
    // A cache-only class has no row to rename and is refused like a missing one, with runtime
    // error 4. For the others, writeClassColumn also carries the new name into the cache.
    if (!classExists(number) || isCacheOnlyNumber(number)) {
        runtimeError(4, name);
        return 1;
    }
    return writeClassColumn(number, LIBcolName, v);
}

int tqappfile::setClassDescription(int32_t number, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    if (!dataFile)
        return LIBerrNotOpen;
    if (isCacheOnlyNumber(number) || !classExists(number)) {
        runtimeError(5, text);
        return 1;
    }
    return writeClassColumn(number, LIBcolDescription, v);
}

int tqappfile::getClassKind(int32_t number)
{
    // A cached record answers before the row does, and an entry without a record does not count. 0
    // stands for a class that cannot be found.
    if (LIBcacheEntry* e = LIBcache::get().find(this, number); e && e->record)
        return e->record->getLong(LIBslotKind);
    if (!dataFile || isCacheOnlyNumber(number))
        return 0;
    work w(*this);
    int kind = w.ready() == 0 && seekRow(w.t(), number) == 0 ? row_->getLong(LIBcolKind) : 0;
    w.end(0);
    return kind;
}

// Gives the number itself or 0, so it serves as a test too, as in getFileClassState.
int32_t tqappfile::getFileClassNumber(int32_t number) { return getClassKind(number) == LIBkindFile ? number : 0; }

int32_t tqappfile::getClassFlags(int32_t number)
{
    if (LIBcacheEntry* e = LIBcache::get().find(this, number); e && e->record)
        return e->record->getLong(LIBslotFlags);
    // What cannot be read counts as hidden, here and when the row is missing; CLASSREF::isReadOnly
    // relies on that to refuse changes.
    if (!dataFile)
        return LIBflagHidden;
    work w(*this);
    int32_t flags = w.ready() == 0 && seekRow(w.t(), number) == 0 ? validatedFlags() : LIBflagHidden;
    w.end(0);
    return flags;
}

int tqappfile::setClassFlags(int32_t number, int32_t flags)
{
    LIBcache& cache = LIBcache::get();
    if (LIBcacheEntry* e = cache.find(this, number); e && e->record && e->record->getLong(LIBslotFlags) != flags) {
        e->record->growColumns(LIBslotFlags);
        e->record->setLong(LIBslotFlags, flags);
        e->changed = true;
        // The changed record has to stay in the cache, so the entry may not be evicted.
        e->evictable = false;
    }
    if (!dataFile)
        return LIBerrNotOpen;
    if (!beginUpdate())
        return LIBerrUpdateRefused;
    int error = 0;
    {
        work w(*this);
        error = w.ready();
        int r = error ? error : seekRow(w.t(), number);
        // A missing row leaves early, so the work and the update are both closed here before the
        // error is raised. updateFailed_ is not set, as nothing was changed.
        if (r == DMerrNoRecord) {
            w.end(0);
            endUpdate();
            runtimeError(6, number);
            return 1;
        }
        error = r;
        if (!error) {
            int32_t stored = row_->getLong(LIBcolFlags);
            // The check value ties the flags to the library's stamp and the class number. The row
            // is written only when the two agree, the class is not hidden and the flags really
            // change; otherwise it stays as it is.
            bool checked = row_->getLong(LIBcolCheck) == LIBflagsCheck(identityStamp, number, stored);
            if (checked && !(stored & LIBflagHidden) && flags != stored) {
                row_->setLong(LIBcolFlags, flags);
                // Has to be written together with the flags: with the old check value, the next
                // call would find the two at odds and leave the row alone.
                row_->setLong(LIBcolCheck, LIBflagsCheck(identityStamp, number, flags));
                error = updateRow(w.t());
            }
        }
        error = w.end(error);
    }
    if (error)
        updateFailed_ = true;
    endUpdate();
    return error;
}

bool tqappfile::readClassColumn(int32_t number, int column, fldval& out)
{
    out.setEmptyChar(0);
    if (!dataFile || column < 1 || column > LIBcolumnCount)
        return false;
    work w(*this);
    bool ok = w.ready() == 0 && seekRow(w.t(), number) == 0;
    if (ok) {
        if (fldval* v = row_->getFieldVal(column, false)) {
            out.assign(*v);
            // row_ is overwritten by the next row access, so the value needs bytes of its own.
            out.makeOwnCopy();
        }
    }
    w.end(0);
    // True means that the row was found; a column without a value still answers true, with an
    // empty text.
    return ok;
}

int tqappfile::writeClassColumn(int32_t number, int column, fldval& value)
{
    if (!dataFile)
        return LIBerrNotOpen;
    // Column 1 can be read through readClassColumn but not written here.
    if (column < 2 || column > LIBcolumnCount)
        return 1;
    if (!beginUpdate())
        return LIBerrUpdateRefused;
    int error = 0;
    {
        work w(*this);
        error = w.ready();
        int r = error ? error : seekRow(w.t(), number);
        if (r == DMerrNoRecord)
            error = 1;
        else if (r)
            error = r;
        else {
            // seekRow has just loaded the whole row, so the other columns are written back with
            // the values they had.
            row_->assignCol(column, value, false, false, false);
            error = updateRow(w.t());
        }
        error = w.end(error);
    }
    if (error)
        updateFailed_ = true;
    endUpdate();
    // The cache is touched only after the row has been written, so a failed write leaves it
    // agreeing with the table.
    if (error)
        return error;
    LIBcache& cache = LIBcache::get();
    const LIBservices& s = LIBserviceTable();
    if (column == LIBcolName) {
        str255 name;
        value.getChar(name);
        if (LIBcacheEntry* e = cache.find(this, number))
            cache.rename(*e, name);
        // References kept for other classes were resolved under the old name, so they have to be
        // looked up again.
        cache.clearReferencesTo(this, number);
    }
    if (column == LIBcolSuperclass || column == LIBcolTaskClass)
        if (LIBcacheEntry* e = cache.find(this, number)) {
            // Either column drops both kept answers; the next getSuperclass or getTaskClass then
            // reads the column again.
            e->superclass.valid = false;
            e->taskClass.valid = false;
        }
    if ((column == LIBcolCreated || column == LIBcolChanged || column == LIBcolRecordSize ||
         column == LIBcolAnnounced) &&
        s.classColumnChanged)
        s.classColumnChanged(*this, number, column);
    // A new superclass changes what a remote task class publishes.
    if (column == LIBcolSuperclass && getClassKind(number) == LIBkindRemoteTask)
        WSclassStored(*this, number, LIBkindRemoteTask);
    return 0;
}

// ---- superclass and task class ----

namespace {

bool resolveName(tqappfile& library, const strxxx& text, libfile*& found, int32_t& number)
{
    const LIBservices& s = LIBserviceTable();
    // When the service is there its answer is final: a false from it does not lead on to
    // findByName.
    if (s.resolveClassName)
        return s.resolveClassName(&library, text, found, number);
    CLASSREF ref;
    if (!CLASSREF::findByName(ref, text, &library, true, nullptr))
        return false;
    found = ref.library;
    number = ref.number;
    return true;
}

}  // namespace

bool tqappfile::getSuperclass(int32_t number, libfile*& library, int32_t& superclass, strxxx* name)
{
    library = nullptr;
    superclass = 0;
    if (name)
        name->set("", STRtagInternal);
    LIBcache& cache = LIBcache::get();
    LIBcacheEntry* e = cache.find(this, number);
    // valid with a null library means known to have no superclass, which is why the return below
    // tests the library.
    if (e && e->superclass.valid) {
        library = e->superclass.library;
        superclass = e->superclass.number;
        if (name && library && libfile::isRegistered(library)) {
            auto* owner = static_cast<tqappfile*>(library);
            str255 className;
            owner->getClassName(superclass, className);
            // The name is put together from the present names of library and class, not from the
            // stored text. qualified remembers whether that text had a library part, so the answer
            // has the same form.
            if (e->qualified) {
                name->set(owner->internalName.chars(), owner->internalName.length(), owner->internalName.tag());
                name->concat(char(LOCchars.nameSeparator), STRtagInternal);
                name->concat(className);
            } else {
                name->set(className.chars(), className.length(), className.tag());
            }
        }
        return library != nullptr;
    }
    fldvalbuf v;
    if (!readClassColumn(number, LIBcolSuperclass, v))
        return false;
    str255 text;
    v.getChar(text);
    if (!text.length()) {
        // No superclass is an answer too: kept until the column is written, so that a lookup
        // in a loop does not read the class row again each time.
        if ((e = cache.find(this, number)) != nullptr) {
            // The entry is looked up again and not taken from above, since the read in between may
            // have changed the cache.
            e->superclass = LIBclassRef{nullptr, 0, true};
            e->qualified = false;
        }
        return false;
    }
    // Set before the lookup, so the caller learns the name of a superclass that cannot be found,
    // along with the answer false.
    if (name)
        name->set(text.chars(), text.length(), text.tag());
    bool found = resolveName(*this, text, library, superclass);
    if (!found) {
        // A miss is not kept: the superclass may come with a library opened or a class made
        // later, and nothing would then clear the miss.
        library = nullptr;
        superclass = 0;
        return false;
    }
    if ((e = cache.find(this, number)) != nullptr) {
        e->superclass = LIBclassRef{library, superclass, true};
        // Kept for the cached answer above, which has to know whether to put the library name in
        // front.
        e->qualified = text.pos(char(LOCchars.nameSeparator), STRtagInternal) != 0;
    }
    return true;
}

bool tqappfile::knownWithoutSuperclass(int32_t number)
{
    LIBcacheEntry* e = LIBcache::get().find(this, number);
    // Answers from the cache alone: false can also mean that nobody has looked yet, not that there
    // is a superclass.
    return e && e->superclass.valid && !e->superclass.library;
}

bool tqappfile::getTaskClass(int32_t number, libfile*& library, int32_t& taskClass)
{
    library = nullptr;
    taskClass = 0;
    LIBcache& cache = LIBcache::get();
    LIBcacheEntry* e = cache.find(this, number);
    if (e && e->taskClass.valid) {
        library = e->taskClass.library;
        taskClass = e->taskClass.number;
        return library != nullptr;
    }
    int kind = getClassKind(number);
    // A task is its own task class, whatever its column says.
    if (kind == LIBkindTask || kind == LIBkindRemoteTask) {
        library = this;
        taskClass = number;
    } else {
        fldvalbuf v;
        str255 text;
        if (readClassColumn(number, LIBcolTaskClass, v))
            v.getChar(text);
        if (text.length() && resolveName(*this, text, library, taskClass)) {
            auto* owner = libfile::isRegistered(library) ? static_cast<tqappfile*>(library) : nullptr;
            int k = owner ? owner->getClassKind(taskClass) : 0;
            // A name that leads to a class of another kind, or to a library no longer registered,
            // counts as no task class.
            if (k != LIBkindTask && k != LIBkindRemoteTask) {
                library = nullptr;
                taskClass = 0;
            }
        } else {
            library = nullptr;
            taskClass = 0;
        }
    }
    // Only a found task class is kept, as with superclasses.
    if (library && (e = cache.find(this, number)) != nullptr)
        e->taskClass = LIBclassRef{library, taskClass, true};
    return library != nullptr;
}
