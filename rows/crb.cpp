// The record buffer: columns, reading and assigning, change tracking and the row source.
#include "rows/crb.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/locale.h"
#include "core/numbers.h"
#include "rows/errnums.h"
#include "rows/packedrow.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/dates.h"
#include "values/services.h"

namespace {

constexpr const char* moduleTag = "DMCRB";

REGcounter serials;
// Counts destroyed buffers: a pointer found live is known to stay live while
// no buffer has been destroyed since, which spares the registry on hot paths.
std::atomic<std::uint64_t> destroyed{0};
// The last pointer this thread found live, and the value of destroyed at that time; isValid
// believes the pair only while the count is unchanged.
thread_local const void* lastValid = nullptr;
thread_local std::uint64_t lastValidEpoch = 0;
// References followed at once through reference columns (limit maxReferenceDepth).
thread_local int referenceDepth = 0;

// Callers pass the column count plus one, because columns are numbered from 1 and slot 0 exists as
// well. The values are constructed in raw memory, so the array must go through freeValues and not
// delete[].
fldval* newValues(int count)
{
    auto* v = static_cast<fldval*>(MEMallocZeroed(sizeof(fldval) * static_cast<std::size_t>(count)));
    for (int i = 0; i < count; ++i)
        ::new (&v[i]) fldval;
    return v;
}

void freeValues(fldval* v, int count)
{
    if (!v)
        return;
    // The memory did not come from new[], so the destructors have to be run by hand before it is
    // freed.
    for (int i = 0; i < count; ++i)
        v[i].~fldval();
    MEMfree(v);
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------

crb::crb()
{
    loc_ = &LOCcurrentTable();
    serial_ = serials.take();
    REGenter(this, CRBtag, serial_);
    // The columns must exist before setLoaded(false), which gives each of them its initial value.
    buildColumns();
    setLoaded(false);
}

crb::crb(int& error)
{
    loc_ = &LOCcurrentTable();
    serial_ = serials.take();
    REGenter(this, CRBtag, serial_);
    error = 0;
    buildColumns();
    setLoaded(false);
}

crb::crb(recdef* definition, bool owns, bool copy, int& error, const crb* templ)
{
    // A buffer made after a template uses the template's locale table; otherwise the current one.
    loc_ = templ ? templ->loc_ : &LOCcurrentTable();
    serial_ = serials.take();
    REGenter(this, CRBtag, serial_);
    error = 0;
    // A copy is made only of a definition that is not handed over; with owns set the definition is
    // adopted as it is and copy has no effect.
    if (definition && !owns && copy) {
        def_ = RECDEFinitFrom(*definition, error);
        if (error != 0) {
            // The constructor ends here before any column is built. crbFromDef still returns the
            // object, so its caller has to look at error before using it.
            RECDEFdelete(def_);
            def_ = nullptr;
            return;
        }
        ownsDef_ = 1;
    } else {
        // A definition neither owned nor copied is only pointed to and must outlive the buffer.
        def_ = definition;
        ownsDef_ = owns ? 1 : 0;
    }
    buildColumns();
    setLoaded(false);
}

void crb::renewSerial()
{
    // The pointer stays registered under the same tag, but with a new serial.
    REGleave(this);
    serial_ = serials.take();
    REGenter(this, CRBtag, serial_);
}

crb::~crb()
{
    // Counted before anything is torn down, so that a cached pointer in any thread stops being
    // accepted by isValid without a registry lookup.
    destroyed.fetch_add(1, std::memory_order_acq_rel);
    release();
    REGleave(this);
}

crb* crb::crbFromDef(recdef* definition, bool owns, bool copy, int& error, const crb* templ)
{
    return new crb(definition, owns, copy, error, templ);
}

crb* crb::crbCopy(const crb& source, int& error)
{
    // The new buffer is returned even when copyFrom fails; the caller deletes it in both cases.
    auto* b = new crb(error);
    error = b->copyFrom(source, true);
    return b;
}

bool crb::isValid(const void* pointer)
{
    if (!pointer)
        return false;
    // Read before the registry is asked: a buffer destroyed in between leaves an older count
    // stored here, and the next call looks it up again.
    const std::uint64_t epoch = destroyed.load(std::memory_order_acquire);
    if (pointer == lastValid && epoch == lastValidEpoch)
        return true;
    // A list is a record buffer too but is registered under its own tag, so both tags are tried.
    if (!REGisLive(pointer, CRBtag) && !REGisLive(pointer, LSTtag))
        return false;
    lastValid = pointer;
    lastValidEpoch = epoch;
    return true;
}

void crb::release()
{
    // The file class is told first, while the values, columns and definition still exist.
    if (fileClass_ && CRBfileServicesGet().leave)
        CRBfileServicesGet().leave(*this);
    fileClass_ = nullptr;
    // The arrays have cap_ + 1 slots, which can be more than n_; freeing by n_ would miss the
    // values of the spare slots.
    freeValues(vals_, cap_ + 1);
    MEMfree(cols_);
    vals_ = nullptr;
    cols_ = nullptr;
    n_ = cap_ = 0;
    offsetsKnown_ = 0;
    own_.setSize(0);
    src_ = nullptr;
    srcOffset_ = 0;
    packedLen_ = 0;
    // A borrowed definition is only forgotten. Clearing the pointer and the flag lets release run
    // again, as it does when copyFrom is followed by the destructor.
    if (ownsDef_)
        RECDEFdelete(def_);
    def_ = nullptr;
    ownsDef_ = 0;
    fixed_ = 0;
}

// ---- columns -------------------------------------------------------------------------------------

void crb::setColumnsFromDef()
{
    hasNotNull_ = 0;
    for (int c = 1; c <= n_; ++c) {
        crbcol& d = cols_[c];
        fftdesc t;
        RECDEFgetColumnType(def_, c, t);
        d.buffer = this;
        d.type = t.type;
        d.subtype = static_cast<std::uint8_t>(t.subtype);
        // Four flag bits are kept. Bit 1 marks a column that checkNotNull tests, bit 2 a column
        // whose initial value is NULL.
        d.flags = static_cast<std::uint8_t>(RECDEFgetColumnFlags(def_, c) & 15);
        d.maxLength = t.length;
        d.notLoaded = 1;
        if (d.flags & 1)
            hasNotNull_ = 1;
    }
}

void crb::buildColumns()
{
    ++definitionChanges_;
    // The old arrays are freed by the old cap_, so this must come before n_ and cap_ are set
    // below.
    freeValues(vals_, cap_ + 1);
    MEMfree(cols_);
    const int count = def_ ? RECDEFcolumnCount(def_) : 0;
    n_ = static_cast<std::int16_t>(count < maxColumns ? count : maxColumns);
    cap_ = n_;
    // Slot 0 is allocated even without a definition, so the arrays are there when growColumns
    // copies cap_ + 1 slots.
    cols_ = static_cast<crbcol*>(MEMallocZeroed(sizeof(crbcol) * static_cast<std::size_t>(cap_ + 1)));
    vals_ = newValues(cap_ + 1);
    offsetsKnown_ = 0;
    setColumnsFromDef();
}

// Makes column m exist. When the arrays grow they move, so a column or value pointer taken before
// the call must not be used after it.
bool crb::growColumns(int m)
{
    if (m <= n_)
        return true;
    if (m > maxColumns)
        return false;
    // Nine further columns are added at once to spare repeated growth: asking for column 12 makes
    // n_ 21, unless maxColumns is lower.
    int newCount = m + 9 < maxColumns ? m + 9 : maxColumns;
    if (newCount > cap_) {
        auto* cols = static_cast<crbcol*>(MEMallocZeroed(sizeof(crbcol) * static_cast<std::size_t>(newCount + 1)));
        auto* vals = static_cast<fldval*>(MEMallocZeroed(sizeof(fldval) * static_cast<std::size_t>(newCount + 1)));
        std::memcpy(static_cast<void*>(cols), cols_, sizeof(crbcol) * static_cast<std::size_t>(cap_ + 1));
        // The values move over bit for bit: what they own goes with them.
        std::memcpy(static_cast<void*>(vals), static_cast<const void*>(vals_),
                    sizeof(fldval) * static_cast<std::size_t>(cap_ + 1));
        // Only the new slots are constructed; the ones below already hold the moved values.
        for (int i = cap_ + 1; i <= newCount; ++i)
            ::new (&vals[i]) fldval;
        MEMfree(cols_);
        // Freed without destructors, as freeValues would destroy what the moved values now own.
        MEMfree(vals_);
        cols_ = cols;
        vals_ = vals;
        cap_ = static_cast<std::int16_t>(newCount);
    }
    for (int c = n_ + 1; c <= newCount; ++c) {
        // A column beyond the definition is binary and not loaded, so a read takes whatever the
        // row holds for it.
        crbcol& d = cols_[c];
        d = crbcol{};
        d.buffer = this;
        d.type = fftBinary;
        d.subtype = 0;
        d.notLoaded = 1;
        d.flags = 1;
        if (fixed_)
            d.offset = fixedSize_ - 1;  // no slot: it sits on the end tag
    }
    n_ = static_cast<std::int16_t>(newCount);
    return true;
}

void crb::refreshColumn(int c)
{
    if (!def_ || c < 1 || c > RECDEFcolumnCount(def_) || !growColumns(c))
        return;
    fftdesc t;
    RECDEFgetColumnType(def_, c, t);
    crbcol& d = cols_[c];
    d.type = t.type;
    d.subtype = static_cast<std::uint8_t>(t.subtype);
    d.maxLength = t.length;
    d.flags = static_cast<std::uint8_t>(RECDEFgetColumnFlags(def_, c) & 15);
    // Worked out again over all columns, since this one may have been the only one with the flag,
    // or the first to get it.
    hasNotNull_ = 0;
    for (int k = 1; k <= n_; ++k)
        if (cols_[k].flags & 1)
            hasNotNull_ = 1;
}

int crb::setRecDef(recdef* definition, bool owns, bool copy)
{
    // Installs a definition and rebuilds the columns on it. If the copy fails, the buffer keeps
    // its old definition, columns and row.
    recdef* def = definition;
    bool ownsNew = owns;
    if (definition && !owns && copy) {
        int error = 0;
        def = RECDEFinitFrom(*definition, error);
        if (error != 0) {
            RECDEFdelete(def);
            return error;
        }
        ownsNew = true;
    }
    // Setting the definition the buffer already owns must not free it.
    if (ownsDef_ && def_ != def)
        RECDEFdelete(def_);
    def_ = def;
    ownsDef_ = ownsNew ? 1 : 0;
    redefine();
    return 0;
}

void crb::redefine()
{
    fixed_ = 0;
    // Only a row in the buffer's own block survives a new definition; a borrowed one is let go.
    bool keep = ownsRow() && packedLen_ > 0;
    // cols_ still describe the old columns here, so pending values are written to the row before
    // buildColumns frees them.
    if (keep)
        packRow(true, true);
    else {
        src_ = nullptr;
        packedLen_ = 0;
    }
    buildColumns();
    // With a kept row the new columns are read from its bytes on demand; without one they get
    // their initial values.
    setLoaded(keep);
}

void crb::getColumnType(void* context, int c, fftdesc& out, bool raw)
{
    out = fftdesc{};
    if (c < 1 || c > n_ || !def_)
        return;
    const crbcol& d = cols_[c];
    // Unless raw is set, a reference column answers with the type of what it refers to, and with
    // plain text when that cannot be found.
    if (!raw && (d.type == fftReference || d.type == fftItemRef)) {
        fldval* v = getFieldVal(c, false, context);
        const CRBrefServices& rs = CRBrefServicesGet();
        if (!v || !rs.typeOf || !rs.typeOf(*v, context, out)) {
            out = fftdesc{};
            out.type = fftChar;
        }
        return;
    }
    out.type = d.type;
    out.subtype = d.subtype;
    out.length = d.maxLength;
}

void crb::setColumnSubtype(int code, int c)
{
    if (c < 1 || !growColumns(c))
        return;
    // Codes count from 101, so 103 gives subtype 2; 124 is the exception and gives 24.
    int subtype = code == 124 ? 24 : code - 101;
    if (subtype == cols_[c].subtype || !def_)
        return;
    cols_[c].subtype = static_cast<std::uint8_t>(subtype);
    fftdesc t;
    RECDEFgetColumnType(def_, c, t);
    t.subtype = static_cast<std::int16_t>(subtype);
    // The definition is changed along with the column; otherwise refreshColumn or a rebuild would
    // bring the old subtype back.
    RECDEFsetColumnType(*def_, c, t);
}

void crb::setColumnData(int c, const unsigned char* data, std::int32_t length, int kind)
{
    if (!def_ || c < 1)
        return;
    RECDEFsetColumnData(*def_, c, data, length, kind);
    // With both bits off, packRow does not write this column's value into the row.
    if (c <= n_)
        cols_[c].state &= static_cast<std::uint8_t>(~(crbChanged | crbDirty));
}

std::int32_t crb::columnMaxLength(int c) const
{
    if (!def_ || c < 1 || c > n_)
        return 0;
    return cols_[c].maxLength;
}

std::int32_t crb::loadedDataSize(int c)
{
    // Measures the value as it stands. Nothing is loaded or unpacked, so for a column not yet read
    // this is not the size of the row's data.
    if (c < 1 || c > n_)
        return 0;
    return vals_[c].getDataSize();
}

// ---- reading and writing columns -------------------------------------------------------------------

void crb::refreshIfNeeded()
{
    // Only a buffer tied to a file class and out of step with it asks for a refresh.
    if (fileClass_ && !inSync_ && CRBfileServicesGet().refresh)
        CRBfileServicesGet().refresh(*this);
}

// Gives the value of column c, growing the buffer if needed, but possibly still unread: crbRaw
// says the row's entry has yet to be unpacked. assignCol relies on this to overwrite a value
// without unpacking it first; getFieldVal does the unpacking. Null for c below 1 or above the
// limit.
fldval* crb::loadColumn(int c, void* context)
{
    (void)context;
    if (c < 1)
        return nullptr;
    refreshIfNeeded();
    if (c > n_ && !growColumns(c))
        return nullptr;
    crbcol& d = cols_[c];
    if (d.notLoaded) {
        // The value stands for the row's entry from now on; it is unpacked before it is read.
        d.notLoaded = 0;
        // Set, not added: a column fresh from its row starts without changed or dirty bits.
        d.state = crbRaw;
    }
    return &vals_[c];
}

// Gives the value of column c ready to read. It comes from the hidden value -1 for a sequence,
// from the calculation for an untouched calculated column, and otherwise from the row's entry,
// unpacked once. With markIt the column counts as changed, for callers that write through the
// pointer.
fldval* crb::getFieldVal(int c, bool markIt, void* context)
{
    fldval* v = loadColumn(c, context);
    if (!v)
        return nullptr;
    crbcol& d = cols_[c];
    // A value assigned to the column wins: it is neither calculated over nor bound again.
    const bool untouched = !(d.state & (crbChanged | crbDirty));
    const CRBcolumnServices& cs = CRBcolumnServicesGet();
    if (d.type == fftSequence) {
        v->setLong(getHidden(-1));
        d.state &= static_cast<std::uint8_t>(~crbRaw);
    } else if (calcColumns_ && untouched && cs.evalColumnCalc) {
        cs.evalColumnCalc(*this, c, *v, context);
        // Without this the unpacking below would replace the calculated value with the row's
        // entry.
        d.state &= static_cast<std::uint8_t>(~crbRaw);
    } else if (d.type == fftObject && untouched && cs.bindObjectColumn) {
        // Unpacked ahead of the bind, so that the general unpacking further down cannot overwrite
        // what the bind leaves.
        if (d.state & crbRaw) {
            unpackColumn(context, c, d, *v);
            d.state &= static_cast<std::uint8_t>(~crbRaw);
        }
        cs.bindObjectColumn(*this, c, nullptr, context);
    } else if ((d.type == fftList || d.type == 36) && untouched && cs.bindListColumn) {
        if (d.state & crbRaw) {
            unpackColumn(context, c, d, *v);
            d.state &= static_cast<std::uint8_t>(~crbRaw);
        }
        cs.bindListColumn(*this, c, context);
    }
    if (d.state & crbRaw) {
        unpackColumn(context, c, d, *v);
        d.state &= static_cast<std::uint8_t>(~crbRaw);
    }
    // Marked last: the choice above depends on whether the column was touched before this call.
    if (markIt)
        markChanged(c);
    return v;
}

// Copies a column into out: a negative c reads a hidden value, 0 gives undefined, and a reference
// column is followed unless raw is set.
void crb::putFieldVal(int c, std::int32_t type, int subtype, fldval& out, bool raw, void* context)
{
    if (c < 0) {
        out.setLong(getHidden(c));
    } else if (c == 0) {
        out.setUndefined();
        return;
    } else {
        if (c > n_ && !growColumns(c)) {
            out.setUndefined();
            return;
        }
        crbcol& d = cols_[c];
        if (d.type == fftSequence) {
            refreshIfNeeded();
            out.setLong(getHidden(-1));
        } else if (!raw && (d.type == fftReference || d.type == fftItemRef)) {
            fldval* v = getFieldVal(c, false, context);
            const CRBrefServices& rs = CRBrefServicesGet();
            bool ok = false;
            // The depth limit ends a chain of references that leads back to itself; the result is
            // then undefined.
            if (rs.read && referenceDepth < maxReferenceDepth) {
                ++referenceDepth;
                ok = rs.read(*v, context, out);
                --referenceDepth;
            }
            if (!ok) {
                out.setUndefined();
                return;
            }
        } else {
            out.assign(*getFieldVal(c, false, context));
        }
    }
    // Type 127 asks for the value as it is.
    if (type != 127)
        out.conv(type, subtype);
}

namespace {

// An assignment by class: a value of another type becomes an item reference for an item-reference
// column, and goes to the bound object of an object column. True when nothing is left to assign.
bool assignByClass(crb& b, int c, const crbcol& d, fldval& v, fldvalbuf& tmp, void* context)
{
    const CRBrefServices& rs = CRBrefServicesGet();
    if (d.type == fftItemRef && v.type() != fftItemRef && rs.toItemRef) {
        // tmp gets data of its own before it is changed in place.
        tmp.makeOwnCopy();
        rs.toItemRef(tmp, context);
    } else if (d.type == fftObject && v.type() != fftObject && v.type() != fftObjRef) {
        if (CRBcolumnServicesGet().bindObjectColumn)
            CRBcolumnServicesGet().bindObjectColumn(b, c, &v, context);
        // Marked changed even when no service binds objects; the caller then assigns nothing more.
        b.markChanged(c);
        return true;
    }
    return false;
}

// The value converted to the column's type (binary columns take any; a number column takes
// integers as they are).
void convertToColumn(fldvalbuf& tmp, const crbcol& d)
{
    // An object reference stands for its object in an object column: made into an object it
    // would become a new, empty one.
    if (d.type == fftBinary || (d.type == fftObject && tmp.type() == fftObjRef))
        return;
    bool integerInNumber = d.type == fftNumber && (tmp.type() == fftInteger || tmp.type() == fftSequence);
    if (!integerInNumber && (tmp.type() != d.type || tmp.subtype() != d.subtype)) {
        // A value whose data lies elsewhere and is not its own is copied before the conversion
        // alters it.
        if (tmp.storage() >= fvsColumn && !tmp.owns())
            tmp.makeOwnCopy();
        tmp.conv(d.type, d.subtype);
    }
}

// A text cut to the column's length. True when the column is short enough (at most 255
// characters) for the text to go straight into the row.
bool fitText(fldvalbuf& tmp, std::int32_t max)
{
    // No limit, or one of RECDEFmaxLength and more, means the text is neither cut nor packed at
    // once.
    if (max <= 0 || max >= RECDEFmaxLength)
        return false;
    const unsigned char* data;
    std::int32_t length;
    int encoding;
    tmp.getCharPtr(data, length, encoding);
    // With a limit of 10, a text of 14 is cut to 10 and may go straight into the row; with a limit
    // of 400 it may be cut but goes the usual way.
    if (length > max) {
        tmp.makeOwnCopy();
        tmp.setCharLen(max);
    }
    return max <= 255 && tmp.storage() != fvsNull;
}

// Normalised to the column's kind of date: the parts its format does not show are dropped. (Not
// through the format's text: a two-digit year would lose its century there.)
void fitDate(fldvalbuf& tmp, const crbcol& d)
{
    if (d.type != fftDate || tmp.isEmpty() || tmp.storage() != fvsInline)
        return;
    unsigned char* raw = nullptr;
    std::int32_t rawLength = 0;
    tmp.getRaw(raw, rawLength);
    datestamptype stamp{};
    // Data of any other size leaves the stamp all zero.
    if (raw && rawLength == static_cast<std::int32_t>(sizeof stamp))
        std::memcpy(&stamp, raw, sizeof stamp);
    str80 format;
    DATEdefaultFormat(d.subtype, format);
    DATEclearAbsentParts(stamp, format);
    tmp.setDate(stamp, d.subtype);
}

// Rounded to the column's places, unless the value keeps its own.
void fitNumber(fldvalbuf& tmp, const crbcol& d, bool keepSubtype)
{
    int places = d.subtype & 31;
    // With 2 places 1.237 becomes 1.24. Places of 24 mean the number is not rounded.
    if (!keepSubtype && places != 24 && !tmp.isEmpty() && d.type == fftNumber)
        tmp.setNum(NUMround(tmp.getNum(), places), d.subtype);
}

// A byte column clamps to 0..255; an integer column with a subtype takes it.
void fitInteger(fldvalbuf& tmp, const crbcol& d, bool keepSubtype)
{
    // Subtype bit 0x20 marks a byte column: -5 is stored as 0 and 300 as 255.
    if (d.type == fftInteger && (d.subtype & 0x20) && tmp.storage() == fvsInline) {
        std::int32_t x = tmp.getLong();
        tmp.setLong(x < 0 ? 0 : (x > 255 ? 255 : x));
    }
    // An integer in a column of fixed places (an integer or a number column) is shown with them.
    const int places = d.subtype & 31;
    if (!keepSubtype && (d.type == fftInteger || d.type == fftNumber) && !tmp.isEmpty() && places != 0 &&
        places != 24)
        tmp.convToInteger(places);
}

// A text column's value that reads its text in the row (after the text was packed there).
void readTextInRow(fldval& col, int c, int subtype, crb* buffer)
{
    // The reference is set only when the value is not already one of this type and subtype, which
    // spares the work on repeated assignments.
    if (col.storage() != fvsColumn || col.type() != fftChar || col.subtype() != subtype)
        col.setColumnRef(fftChar, subtype, buffer, c);
}

// A date, number or integer fitted to its column.
void fitScalar(fldvalbuf& tmp, const crbcol& d, bool keepSubtype)
{
    // Chosen by the value's type and not the column's: an integer kept in a number column goes to
    // fitInteger, which handles both kinds of column.
    switch (tmp.type()) {
    case fftDate: fitDate(tmp, d); break;
    case fftNumber: fitNumber(tmp, d, keepSubtype); break;
    case fftInteger: fitInteger(tmp, d, keepSubtype); break;
    default: break;
    }
}

}  // namespace

// Converts v for a scalar or text column and says where the result is: v or work for a text the
// caller still has to put into the row, the column's own value otherwise. Null means this short
// way does not apply. It sets no state bits and marks nothing changed; that is left to the caller.
fldval* crb::convertForColumn(int c, fldval& v, fldvalbuf& work)
{
    refreshIfNeeded();
    if (c < 1 || c > n_)
        return nullptr;
    const crbcol& d = cols_[c];
    switch (d.type) {
    case fftInteger:
    case fftNumber:
    case fftBool:
    case fftDate:
    case fftChar: break;
    default: return nullptr;
    }
    fldval& col = vals_[c];
    if (d.type == fftChar && v.type() == fftChar && v.subtype() == d.subtype && d.maxLength > 0 && d.maxLength <= 255 &&
        (v.storage() == fvsCache || v.storage() == fvsString) && v.getEncoding() == STRtagInternal) {
        // A text that already fits the column goes into the row as it is: no copy to convert.
        const unsigned char* data;
        std::int32_t length;
        int encoding;
        v.getCharPtr(data, length, encoding);
        // An empty text takes the long way, because the form it ends in depends on what the column
        // held.
        if (length >= 1 && length <= d.maxLength) {
            readTextInRow(col, c, d.subtype, this);
            return &v;
        }
    }
    work.assign(v);
    convertToColumn(work, d);
    // A text still in another encoding after the conversion is not handled here.
    if (work.type() == fftChar && work.storage() >= fvsCache && work.getEncoding() != STRtagInternal)
        return nullptr;
    if (work.type() == fftChar) {
        if (fitText(work, d.maxLength)) {
            readTextInRow(col, c, d.subtype, this);
            return &work;
        }
    } else {
        fitScalar(work, d, false);
    }
    // Taken over by the column's value: its form (an empty text may stay a text of no characters
    // there, or become the empty value) depends on what the column held before.
    col.take(work);
    return &col;
}

// Assigns v to column c: plain scalars take a short way, references pass the value on, short texts
// go straight into the row, and the rest is converted, fitted and left dirty for packRow. A
// negative c sets a hidden value; 0 does nothing.
void crb::assignCol(int c, fldval& v, bool raw, bool byClass, bool keepSubtype, void* context, bool takeOwned)
{
    if (c < 0) {
        setHidden(c, v.getLong());
        return;
    }
    // This also refreshes and grows the buffer, but leaves the old entry packed, as it is about to
    // be replaced.
    if (c == 0 || !loadColumn(c, context))
        return;
    crbcol& d = cols_[c];
    if (!byClass && assignPlainScalar(c, d, v, keepSubtype))
        return;
    fldvalbuf tmp;
    // An object or a list a passing value owns moves into the column: a copy would be one more
    // instance (or one more list of copies of the objects of its rows), whose destruct would run
    // when the value goes.
    if (takeOwned && v.owns() &&
        ((v.storage() == fvsObject && d.type == fftObject) || (v.storage() == fvsList && d.type == fftList)))
        tmp.take(v);
    else
        tmp.assign(v);
    if (byClass && assignByClass(*this, c, d, v, tmp, context))
        return;
    if (!raw && (d.type == fftReference || d.type == fftItemRef)) {
        fldval* ref = getFieldVal(c, false, context);
        const CRBrefServices& rs = CRBrefServicesGet();
        bool written = false;
        // The same depth limit as in putFieldVal, so that a circle of references ends here too.
        if (rs.write && referenceDepth < maxReferenceDepth) {
            ++referenceDepth;
            written = rs.write(*ref, context, tmp);
            --referenceDepth;
        }
        // An item reference variable that refers to nothing yet takes the item reference it is
        // given (nothing would be written anywhere otherwise, and nothing would say so).
        if (written || d.type != fftItemRef || tmp.type() != fftItemRef || referenceDepth > 0)
            return;
    }
    if (d.type == fftSequence) {
        setHidden(-1, tmp.getLong());
        // The number lives in the hidden value, so the column is reported as changed without the
        // dirty bit that would make packRow write it.
        markColumnChanged(c);
        return;
    }
    convertToColumn(tmp, d);
    switch (tmp.type()) {
    case fftChar:
        if (fitText(tmp, d.maxLength)) {
            std::int32_t external = 0;
            packColumn(c, d, tmp, false, false, external);
            // The column's value now reads the text in the row (a damaged row may have left it
            // reading the entry as another type).
            readTextInRow(vals_[c], c, d.subtype, this);
            // The row already holds the text, so nothing is left to unpack or to pack.
            d.state &= static_cast<std::uint8_t>(~(crbRaw | crbDirty));
            // Set by hand, because markChanged would also make the column dirty again.
            changed_ = 1;
            markColumnChanged(c);
            return;
        }
        break;
    case fftDate:
    case fftNumber:
    case fftInteger: fitScalar(tmp, d, keepSubtype); break;
    case fftList: {
        fldval& col = vals_[c];
        if (tmp.isEmpty() && (d.state & crbRaw)) {
            // Until it is unpacked the column's value is what an earlier row left there: the list
            // that counts is the one in this row's entry.
            unpackColumn(context, c, d, col);
            d.state &= static_cast<std::uint8_t>(~crbRaw);
        }
        // An empty value does not replace a list the column holds: the same list object stays and
        // is redefined with its own kind.
        if (tmp.isEmpty() && col.storage() == fvsList) {
            if (qlist* held = col.getList(false, true, false))
                held->redefine(held->getKind());
            markChanged(c);
            return;
        }
        // Only a buffer whose columns are watched directly passes its watcher on; the list then
        // reports its changes under column c.
        if (watcher_ && watchColumn_ == 0)
            if (qlist* l = tmp.getList(false, true, false))
                l->setWatch(watcher_, watcherSerial_, c);
        break;
    }
    default: break;
    }
    vals_[c].take(tmp);
    // A raw bit left on would let the next read unpack the old entry over the new value.
    d.state &= static_cast<std::uint8_t>(~crbRaw);
    markChanged(c);
}

// The short way of assignCol. It answers false before touching the column when the case does not
// fit, so the caller can go on with the full conversion.
bool crb::assignPlainScalar(int c, crbcol& d, const fldval& v, bool keepSubtype)
{
    // What the conversion and fitting of assignCol leave for an inline integer or number that is
    // already of the column's kind, without the work copy: the one case every loop's variable
    // takes.
    std::int32_t i;
    double x;
    int subtype;
    fldval& col = vals_[c];
    if ((d.type == fftInteger && d.subtype == 0) || d.type == fftNumber) {
        if (v.plainInteger(i)) {
            col.setLong(i);
            // It shows with the places of its number column.
            const int places = d.subtype & 31;
            if (d.type == fftNumber && !keepSubtype && places != 0 && places != 24)
                col.convToInteger(places);
        } else if (d.type == fftNumber && v.plainNumber(x, subtype) && subtype == d.subtype) {
            const int places = d.subtype & 31;
            col.setNum(keepSubtype || places == 24 ? x : NUMround(x, places), d.subtype);
        } else
            return false;
    } else
        return false;
    d.state &= static_cast<std::uint8_t>(~crbRaw);
    markChanged(c);
    return true;
}

std::int32_t crb::getLong(int c)
{
    fldval* v = getFieldVal(c, false);
    return v ? v->getLong() : 0;
}

void crb::setLong(int c, std::int32_t n)
{
    // Written directly into the column's value, without the conversion and fitting that assignCol
    // does.
    if (fldval* v = getFieldVal(c, true))
        v->setLong(n);
}

void crb::setNum(int c, double x)
{
    if (fldval* v = getFieldVal(c, true))
        v->setNum(x, 255);
}

// ---- change tracking ---------------------------------------------------------------------------------

void crb::markChanged(int c)
{
    // The buffer as a whole counts as changed even when c names no column.
    changed_ = 1;
    if (c >= 1 && c <= n_) {
        markColumnChanged(c);
        cols_[c].state |= crbDirty;
    }
}

// Sets the changed bit of column c and passes it to the watching instance. It leaves changed_ and
// the dirty bit alone; markChanged sets those.
void crb::markColumnChanged(int c)
{
    if (c < 1 || c > n_)
        return;
    cols_[c].state |= crbChanged;
    if (!watcher_)
        return;
    const CRBwatchServices& ws = CRBwatchServicesGet();
    // The instance may be gone by now, so its pointer is used only if the serial still matches.
    if (!ws.isValid || !ws.changeTable || !ws.isValid(watcher_, watcherSerial_))
        return;
    instchangetable* table = ws.changeTable(watcher_);
    if (!table || !table->entries)
        return;
    // Watch column 0 means the instance's table has an entry for each of this buffer's columns.
    if (watchColumn_ == 0) {
        if (c < table->count)
            table->entries[c].changed = 1;
        return;
    }
    if (watchColumn_ >= table->count)
        return;
    instchangeentry& e = table->entries[watchColumn_];
    // Otherwise this buffer belongs to one column of the instance: the change goes to the part for
    // c, or to that whole column when its parts do not reach c.
    if (e.sub && e.count >= c)
        e.sub[c].changed = 1;
    else
        e.changed = 1;
}

bool crb::isChanged(int c) const
{
    // Column 0 asks about the buffer as a whole; an index out of range is never changed.
    if (c == 0)
        return changed_ != 0;
    if (c >= 1 && c <= n_)
        return (cols_[c].state & crbChanged) != 0;
    return false;
}

void crb::clearChanged(int c)
{
    // Clearing 0 leaves the columns' own bits. The dirty bit stays in either case, so packRow
    // still writes the value.
    if (c == 0)
        changed_ = 0;
    else if (c >= 1 && c <= n_)
        cols_[c].state &= static_cast<std::uint8_t>(~crbChanged);
}

void crb::dropColumnValue(int c)
{
    if (c < 1 || c > n_)
        return;
    // The value goes but the row's entry stays. With the bits off packRow does not write the
    // emptied value over it.
    vals_[c].setEmpty(vals_[c].type(), vals_[c].subtype());
    cols_[c].state &= static_cast<std::uint8_t>(~(crbDirty | crbChanged));
}

// Also asks the lists, row definitions and buffers held in the columns, whose changes do not set
// changed_ here by themselves.
bool crb::isChangedDeep()
{
    if (changed_)
        return true;
    for (int c = 1; c <= n_; ++c) {
        // Until a column is unpacked, its value may be left over from an earlier row and says
        // nothing about this one.
        if (cols_[c].notLoaded || (cols_[c].state & crbRaw))
            continue;
        fldval& v = vals_[c];
        switch (v.storage()) {
        case fvsList:
            // The test against this keeps a buffer that holds itself from being followed.
            if (auto* l = v.getList(false, true, false); l && static_cast<crb*>(l) != this && l->isListChanged())
                return true;
            break;
        case fvsRowDef:
            if (recdef* d = v.getRowDef(false, true); d && d->changed)
                return true;
            break;
        case fvsCrb:
            if (crb* b = v.getCrb(false); b && b != this && b->isChangedDeep())
                return true;
            break;
        default: break;
        }
    }
    return false;
}

void crb::clearChangedDeep()
{
    // The columns' own changed bits are not cleared here.
    changed_ = 0;
    for (int c = 1; c <= n_; ++c) {
        if (cols_[c].notLoaded || (cols_[c].state & crbRaw))
            continue;
        fldval& v = vals_[c];
        if (v.storage() == fvsList) {
            if (auto* l = v.getList(false, true, false); l && static_cast<crb*>(l) != this) {
                // Both calls are needed: one for the list's own changes, the other for what the
                // columns of its buffer hold.
                l->clearListChanged();
                l->clearChangedDeep();
            }
        } else if (v.storage() == fvsRowDef) {
            if (recdef* d = v.getRowDef(false, true))
                d->changed = 0;
        } else if (v.storage() == fvsCrb) {
            if (crb* b = v.getCrb(false); b && b != this)
                b->clearChangedDeep();
        }
    }
}

void crb::setWatcher(void* instance, std::uint32_t serial)
{
    watcher_ = instance;
    watcherSerial_ = serial;
}

void crb::setWatch(void* instance, std::uint32_t serial, int column)
{
    watcher_ = instance;
    watcherSerial_ = serial;
    watchColumn_ = static_cast<std::int16_t>(column);
}

// ---- row source and loading -----------------------------------------------------------------------------

void crb::getRowSource(const handle*& block, std::int32_t& offset, std::int32_t& length) const
{
    block = src_;
    offset = srcOffset_;
    length = packedLen_;
}

// Makes the row writable: a row borrowed from another block is copied into own_, and with no row
// an empty one is made. Code that changes row bytes in place needs this first.
void crb::ensureOwnRow()
{
    if (src_ == &own_)
        return;
    std::int32_t length = packedLen_;
    if (!src_ || !src_->data() || length <= 0) {
        setEmptyRow(0);
        return;
    }
    // The source may be a block of another object: copy before touching the own row.
    const unsigned char* from = src_->data() + srcOffset_;
    // src_ is not own_ here, so growing own_ cannot move the bytes that from points to. The extra
    // 100 bytes leave room for the row to grow.
    if (own_.size() < length && !own_.setSize(length + 100))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memmove(own_.data(), from, static_cast<std::size_t>(length));
    own_.setLength(length);
    src_ = &own_;
    srcOffset_ = 0;
}

unsigned char* crb::mutableRow()
{
    ensureOwnRow();
    return own_.data();
}

// Makes every column read from the row again. Values not yet packed are forgotten with their dirty
// bits, so a caller that needs them must run packRow first.
void crb::markAllNotLoaded()
{
    for (int c = 1; c <= n_; ++c) {
        cols_[c].notLoaded = 1;
        cols_[c].state = 0;
    }
    // In a fixed layout the offsets do not depend on the row, so they stay known.
    if (!fixed_)
        offsetsKnown_ = 0;
}

void crb::setRowSource(const handle* block, std::int32_t offset, std::int32_t length, bool copy)
{
    if (copy) {
        if (own_.size() < length && !own_.setSize(length + 100))
            ERRoutOfMemory(moduleTag, __LINE__);
        if (length > 0 && block && block->data())
            std::memmove(own_.data(), block->data() + offset, static_cast<std::size_t>(length));
        own_.setLength(length);
        src_ = &own_;
        srcOffset_ = 0;
    } else {
        // Without a copy the buffer only points to the block, which must stay alive and unmoved
        // while it is the source.
        src_ = block;
        srcOffset_ = offset;
    }
    packedLen_ = length;
    markAllNotLoaded();
    // changed_ is left as it was; attachPackedRow clears it through setLoaded.
    loaded_ = 1;
    inSync_ = 1;
}

// Finds the tag byte of column c's entry and its position from the start of the row, without
// unpacking. False without a row, or when the column has no place within it.
bool crb::packedEntryTag(int c, unsigned char& tag, std::int32_t& position)
{
    if (!rowBytes() || packedLength() <= 0 || c < 1 || !growColumns(c))
        return false;
    buildOffsets(c);
    const crbcol* d = column(c);
    if (!d || d->offset < 0 || d->offset >= packedLength())
        return false;
    position = d->offset;
    tag = rowBytes()[position];
    return true;
}

bool crb::checkNotNull()
{
    crb& b = *this;
    if (!b.hasNotNullColumn())
        return true;
    for (int c = 1; c <= b.colCount(); ++c) {
        const crbcol* d = b.column(c);
        if (!d || !(d->flags & 1))
            continue;
        // A column not loaded is judged by its tag alone, which spares unpacking it.
        if (d->notLoaded) {
            unsigned char tag = 0;
            int32_t position = 0;
            if (!packedEntryTag(c, tag, position) || tag == PRend)
                tag = PRrunInitial;  // past the row's end: the initial value
            int cls = PRclassOf(tag);
            // A run tag can stand for several columns and is compared whole; other tags are judged
            // by their class. An initial value counts as NULL when flag bit 2 is set.
            bool run = tag == PRrunInitial || tag == PRrunEmpty || tag == PRrunNull;
            if (run ? (tag == PRrunNull || (tag == PRrunInitial && (d->flags & 2)))
                    : (cls == PRclassNull || (cls == PRclassInitial && (d->flags & 2))))
                return false;
            continue;
        }
        if (fldval* v = b.getFieldVal(c, false); v && v->isNull())
            return false;
    }
    return true;
}

void crb::attachPackedRow(const handle* block, std::int32_t offset, std::int32_t length)
{
    setRowSource(block, offset, length, false);
    // The loaded state with no change: what loading a row into the buffer's own block leaves.
    setLoaded(true);
}

void crb::clearRowSource()
{
    // The bytes in own_ stay but are no longer read.
    src_ = nullptr;
    srcOffset_ = 0;
    packedLen_ = 0;
    markAllNotLoaded();
}

// Puts the buffer into one of two unchanged states. Loaded: the columns are read from the row on
// demand. Not loaded: the row is empty and the columns hold their initial values. Callers that
// want changed_ set must do so afterwards.
void crb::setLoaded(bool loaded)
{
    inSync_ = 1;
    loaded_ = loaded ? 1 : 0;
    changed_ = 0;
    if (loaded) {
        markAllNotLoaded();
        // The first byte gives the length of what precedes the entries: with 3 there, they start
        // at 4, and a row of only 4 bytes has none. Such a row, or one longer than its block's
        // data, is replaced by an empty one.
        if (ownsRow() && (own_.length() < packedLen_ || packedLen_ <= 0 || own_.data()[0] + 1 >= packedLen_))
            setEmptyRow(0);
    } else {
        hasRecord_ = 0;
        setEmptyRow(0);
        for (int c = 1; c <= n_; ++c) {
            initialValue(c);
            // The initial value itself counts from here on, so a read does not go to the empty
            // row.
            cols_[c].notLoaded = 0;
            cols_[c].state = 0;
        }
    }
    if (!fixed_)
        offsetsKnown_ = 0;
}

// True in the state setLoaded(false) leaves without a fixed layout: a row of two bytes, 0 and the
// end tag, and no column waiting or changed. The values themselves are not compared.
bool crb::isCleared() const
{
    if (loaded_ || hasRecord_ || changed_ || !inSync_ || fixed_ || src_ != &own_ || packedLen_ != 2 ||
        own_.length() != 2 || own_.data()[0] != 0 || own_.data()[1] != PRend)
        return false;
    for (int c = 1; c <= n_; ++c)
        if (cols_[c].notLoaded || cols_[c].state)
            return false;
    return true;
}

// Writes pending values into the row and returns the row's size plus that of data kept outside it.
// The first pass finds columns whose held list, definition, buffer or object may have changed; the
// second packs the dirty ones.
std::int32_t crb::packRow(bool allowExternal, bool mustOwn)
{
    bool anyDirty = false;
    for (int c = 1; c <= n_ && !anyDirty; ++c)
        anyDirty = !cols_[c].notLoaded && (cols_[c].state & crbDirty);
    // A borrowed row without a dirty column stays borrowed, which saves copying it; the objects
    // held in its columns are not asked either.
    if (!src_ || packedLen_ <= 0 || (!ownsRow() && !anyDirty)) {
        if (mustOwn && !src_)
            ERRreport(moduleTag, __LINE__, true, CRBerrNoOwnRow);
        return src_ ? packedLen_ : 0;
    }
    std::int32_t external = 0;
    for (int c = 1; c <= n_; ++c) {
        crbcol& d = cols_[c];
        // A raw column has nothing newer than its entry.
        if (d.notLoaded || (d.state & (crbPartial | crbRaw)))
            continue;
        fldval& v = vals_[c];
        switch (v.storage()) {
        case fvsList:
            if (auto* l = v.getList(false, true, false); l && static_cast<crb*>(l) != this) {
                // The list puts its current row away first, so that a change made there shows in
                // the test that follows.
                l->unloadRow();
                if (l->isListChanged()) {
                    changed_ = 1;
                    d.state |= crbDirty;
                    // The change is now carried by this column's dirty bit.
                    l->clearListChanged();
                }
            }
            break;
        case fvsRowDef:
            if (recdef* def = v.getRowDef(false, true); def && def->changed) {
                changed_ = 1;
                d.state |= crbDirty;
            }
            break;
        case fvsCrb:
            if (crb* b = v.getCrb(false); b && b != this) {
                // Packed before it is asked, so that changes deeper inside it have reached its own
                // changed flag.
                b->packRow(allowExternal, false);
                if (b->isChanged(0)) {
                    changed_ = 1;
                    d.state |= crbDirty;
                }
            }
            break;
        // Nothing here tells whether the object changed, so the column is packed every time.
        case fvsObjRef:
            changed_ = 1;
            d.state |= crbDirty;
            break;
        default: break;
        }
    }
    for (int c = 1; c <= n_; ++c) {
        crbcol& d = cols_[c];
        if (d.notLoaded || !(d.state & crbDirty) || (d.state & crbPartial))
            continue;
        packColumn(c, d, vals_[c], allowExternal, true, external);
        // Only the dirty bit goes: the row is up to date, but the column still counts as changed.
        d.state &= static_cast<std::uint8_t>(~crbDirty);
    }
    if (ownsRow())
        own_.setLength(packedLen_);
    return packedLen_ + external;
}

// Makes own_ the source and takes the length from it. loaded_, inSync_ and changed_ are the
// caller's to set.
void crb::readOwnRow()
{
    src_ = &own_;
    srcOffset_ = 0;
    packedLen_ = own_.length();
    if (packedLen_ <= 0)
        setEmptyRow(0);
    markAllNotLoaded();
}

void crb::setRowBytes(const unsigned char* bytes, std::int32_t length)
{
    if (own_.size() < length && !own_.setSize(length + 100))
        ERRoutOfMemory(moduleTag, __LINE__);
    // The bytes must not lie in own_ itself: it may just have moved, and memcpy allows no overlap.
    if (length > 0)
        std::memcpy(own_.data(), bytes, static_cast<std::size_t>(length));
    own_.setLength(length);
    readOwnRow();
    inSync_ = 1;
    loaded_ = 1;
    changed_ = 0;
}

// Adds bytes after the row, or writes them from its start when append is false. The columns are
// not marked for reading again, only the offsets are forgotten.
void crb::appendRowBytes(const unsigned char* bytes, std::int32_t length, bool append)
{
    ensureOwnRow();
    std::int32_t at = append ? packedLen_ : 0;
    if (own_.size() < at + length && !own_.setSize(at + length + 100))
        ERRoutOfMemory(moduleTag, __LINE__);
    if (length > 0)
        std::memcpy(own_.data() + at, bytes, static_cast<std::size_t>(length));
    packedLen_ = at + length;
    own_.setLength(packedLen_);
    if (!fixed_)
        offsetsKnown_ = 0;
}

void crb::reserveRow(std::int32_t length)
{
    if (own_.size() < length) {
        std::int32_t used = own_.length();
        if (!own_.setSize(length + 100))
            ERRoutOfMemory(moduleTag, __LINE__);
        // Only room is wanted, so the used length is put back. Pointers into the row do not hold
        // after it has grown.
        own_.setLength(used);
    }
}

// Two kinds of ownership come back. With copy, or when the row is borrowed, the handle is new and
// the caller deletes it; otherwise it is this buffer's own block and must not be deleted.
handle* crb::copyRowTo(bool copy)
{
    packRow(true, false);
    if (copy || !ownsRow()) {
        auto* h = new handle;
        if (packedLen_ > 0) {
            if (!h->setSize(packedLen_))
                ERRoutOfMemory(moduleTag, __LINE__);
            std::memcpy(h->data(), rowBytes(), static_cast<std::size_t>(packedLen_));
            h->setLength(packedLen_);
        }
        return h;
    }
    own_.setLength(packedLen_);
    return &own_;
}

void crb::adoptRowHandle(handle& h)
{
    // Any values not yet packed are lost; the row taken over replaces them.
    own_ = std::move(h);
    readOwnRow();
    loaded_ = 1;
    inSync_ = 1;
}

void crb::exchangeRowHandle(handle& h)
{
    // Pending values go into the row first, so that the caller receives all of it.
    packRow(true, false);
    ensureOwnRow();
    own_.setLength(packedLen_);
    handle mine = std::move(own_);
    own_ = std::move(h);
    h = std::move(mine);
    readOwnRow();
}

void crb::loadRowFrom(crb& other)
{
    other.packRow(true, false);
    setRowBytes(other.rowBytes(), other.packedLength());
    setLoaded(true);
    // Set after setLoaded, which clears it: the row is new to this buffer even though no column
    // was assigned.
    changed_ = 1;
}

// ---- copying ------------------------------------------------------------------------------------------

int crb::copyFrom(const crb& source, bool withValues)
{
    // Without this test release would destroy the source.
    if (&source == this)
        return 0;
    // Reading and packing change the source's cached values and row, hence the cast.
    crb& src = const_cast<crb&>(source);
    release();
    bufferMode_ = source.bufferMode_;
    calcColumns_ = source.calcColumns_;
    trusted_ = source.trusted_;
    loc_ = source.loc_;
    // An owned definition is copied; a borrowed one is shared and has to outlive both buffers.
    if (source.def_ && source.ownsDef_) {
        int error = 0;
        def_ = RECDEFinitFrom(*source.def_, error);
        if (error != 0) {
            RECDEFdelete(def_);
            def_ = nullptr;
            return error;
        }
        ownsDef_ = 1;
    } else {
        def_ = source.def_;
        ownsDef_ = 0;
    }
    buildColumns();
    // The offsets of a fixed layout are not rebuilt from the definition, so they are copied.
    if (source.fixed_) {
        fixed_ = 1;
        fixedSize_ = source.fixedSize_;
        for (int c = 1; c <= n_ && c <= source.n_; ++c)
            cols_[c].offset = source.cols_[c].offset;
        offsetsKnown_ = n_;
    }
    setLoaded(false);
    if (withValues) {
        if (def_) {
            int count = source.n_ < n_ ? source.n_ : n_;
            for (int c = 1; c <= count; ++c) {
                fldval* from = src.getFieldVal(c, false);
                fldval* to = getFieldVal(c, true);
                if (from && to) {
                    to->assign(*from);
                    // The copy must not keep pointing into the source's row.
                    to->makeOwnCopy();
                }
            }
        } else {
            // Without a definition there are no column types to copy values by, so the packed row
            // is taken as bytes.
            src.packRow(true, false);
            setRowBytes(src.rowBytes(), src.packedLength());
            changed_ = 1;
        }
    }
    // With a definition, marking the columns has already set the flag where there was something to
    // copy.
    changed_ = withValues && !def_ ? 1 : changed_;
    if (!withValues)
        changed_ = 0;
    return 0;
}

// Exchanges contents while both objects keep their address and serial, so pointers to the buffers
// remain good.
void crb::swap(crb& other)
{
    if (&other == this)
        return;
    // Everything goes into the rows first, so that no value refers to a buffer it leaves.
    ensureOwnRow();
    packRow(true, false);
    other.ensureOwnRow();
    other.packRow(true, false);
    std::swap(fileClass_, other.fileClass_);
    std::swap(bufferMode_, other.bufferMode_);
    std::swap(trusted_, other.trusted_);
    std::swap(loc_, other.loc_);
    std::swap(loaded_, other.loaded_);
    std::swap(hasRecord_, other.hasRecord_);
    std::swap(inSync_, other.inSync_);
    std::swap(changed_, other.changed_);
    std::swap(def_, other.def_);
    std::swap(n_, other.n_);
    std::swap(cap_, other.cap_);
    std::swap(cols_, other.cols_);
    std::swap(vals_, other.vals_);
    std::swap(offsetsKnown_, other.offsetsKnown_);
    std::swap(own_, other.own_);
    std::swap(packedLen_, other.packedLen_);
    std::swap(ownsDef_, other.ownsDef_);
    std::swap(hasNotNull_, other.hasNotNull_);
    std::swap(fixed_, other.fixed_);
    std::swap(fixedSize_, other.fixedSize_);
    std::swap(watcher_, other.watcher_);
    std::swap(watcherSerial_, other.watcherSerial_);
    std::swap(watchColumn_, other.watchColumn_);
    std::swap(calcColumns_, other.calcColumns_);
    // own_ is a member, so a swapped source pointer would lead to the other buffer's block; each
    // side is set to its own.
    src_ = &own_;
    srcOffset_ = 0;
    other.src_ = &other.own_;
    other.srcOffset_ = 0;
    // The column arrays changed hands, and each column points back to its buffer.
    for (int c = 0; c <= n_; ++c)
        cols_[c].buffer = this;
    for (int c = 0; c <= other.n_; ++c)
        other.cols_[c].buffer = &other;
    // All values were packed above, so they can be unpacked again from the rows now held here.
    markAllNotLoaded();
    other.markAllNotLoaded();
}

// Gives the buffer held in column c. For reading, a column that holds something else gives null.
crb* crb::heldRow(int c, bool forWriting)
{
    fldval* held = getFieldVal(c, forWriting);
    if (!held)
        return nullptr;
    // For writing, any other value is replaced by a new, empty buffer.
    if (forWriting && held->type() != fftCrb) {
        int error = 0;
        held->setCrb(new crb(error), true);
    }
    return held->type() == fftCrb ? held->getCrb(false) : nullptr;
}

crb* crb::crbFromPackedValue(fldval* v)
{
    unsigned char* data = nullptr;
    int32_t length = 0;
    // A missing or NULL value leaves no data, which leads to an empty buffer below.
    if (v && !v->isNull())
        v->getRaw(data, length);
    FVALholderOps* ops = FVALholderOpsOf(fvsCrb);
    int e = 0;
    crb* made = nullptr;
    if (data && length > 0 && ops && ops->fromStored)
        made = static_cast<crb*>(ops->fromStored(data, length, e));
    // The result is never null: data that cannot be turned into a buffer also gives a new, empty
    // one, and the error is not passed on.
    return made ? made : new crb(e);
}
