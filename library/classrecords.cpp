// Class records: making, packing and unpacking them, and loading and storing a library's class
// records through its class table. See classrecords.h.
#include "library/classrecords.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/byteorder.h"
#include "core/datestamp.h"
#include "datafile/dataman.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "library/classcache.h"
#include "library/conversion.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/services.h"
#include "library/webservices.h"
#include "rows/crb.h"
#include "values/fldval.h"

// ---- records ----

crb* LIBnewClassRecord(int kind, int& error)
{
    error = 0;
    const LIBservices& s = LIBserviceTable();
    if (s.newClassRecord)
        return s.newClassRecord(kind, error);
    crb* record = new crb(error);
    if (error) {
        delete record;
        return nullptr;
    }
    record->growColumns(LIBslotFlags);
    record->setLong(LIBslotKind, kind);
    record->setLong(LIBslotVersion, LIBrecordVersion);
    return record;
}

void LIBpackRecord(crb& record, std::string& out)
{
    record.packRow(false, true);
    const unsigned char* bytes = record.rowBytes();
    out.assign(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? size_t(record.packedLength()) : 0);
}

crb* LIBunpackRecord(const unsigned char* bytes, int32_t length, int& error)
{
    error = 0;
    crb* record = new crb(error);
    if (error) {
        delete record;
        error = LIBerrNoMemory;
        return nullptr;
    }
    // Class records are the library's own: lists in their slots keep their smart list filters.
    record->setTrustedSource(true);
    if (length > 0)
        record->setRowBytes(bytes, length);
    return record;
}

bool LIBreadSlotBytes(crb& record, int slot, unsigned char* out, int32_t length)
{
    fldval* v = record.getFieldVal(slot, false);
    if (!v || v->type() != fftBinary)
        return false;
    unsigned char* data = nullptr;
    int32_t n = 0;
    v->getRaw(data, n);
    if (n != length || !data)
        return false;
    std::memcpy(out, data, size_t(length));
    return true;
}

void LIBwriteSlotBytes(crb& record, int slot, const unsigned char* bytes, int32_t length)
{
    record.growColumns(slot);
    if (fldval* v = record.getFieldVal(slot, true))
        v->setData(fftBinary, bytes, length, 0);
}

void LIBswapSystemHeader(crb& record)
{
    fldval* v = record.getFieldVal(LIBslotSystemHeader, false);
    if (!v || v->type() != fftBinary)
        return;
    unsigned char* data = nullptr;
    int32_t n = 0;
    v->getRaw(data, n);
    if (n < 24 || !data || !(data[0] & 0x40))
        return;
    std::string h(reinterpret_cast<const char*>(data), size_t(n));
    auto* p = reinterpret_cast<unsigned char*>(h.data());
    for (int at : {2, 4, 6})
        std::swap(p[at], p[at + 1]);
    for (int at : {8, 12, 16, 20}) {
        std::swap(p[at], p[at + 3]);
        std::swap(p[at + 1], p[at + 2]);
    }
    LIBwriteSlotBytes(record, LIBslotSystemHeader, p, n);
}

// ---- rows ----

namespace {

void setText(crb& row, int column, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    row.assignCol(column, v, false, false, false);
}

void setNow(crb& row, int column, const datestamptype* stamp)
{
    datestamptype now{};
    if (stamp)
        now = *stamp;
    else
        DATEnow(now);
    fldvalbuf v;
    v.setDate(now, 7);
    row.assignCol(column, v, false, false, false);
}

void setBytes(crb& row, int column, const std::string& bytes)
{
    fldvalbuf v;
    v.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
    row.assignCol(column, v, false, false, false);
}

// The next number the class table's sequence gives: above every number in use and above the
// library record, skipping rows that exist.
int32_t nextSequence(tqappfile& library, dmtrans& t, dmfileclass& table)
{
    uint32_t n = std::max<uint32_t>(table.lastSequence + 1, LIBlibraryRecord + 1);
    for (int tries = 0; tries < 1000 && n < uint32_t(LIBfirstCacheOnly); ++tries, ++n)
        if (library.seekRow(t, int32_t(n)) != 0)
            return int32_t(n);
    return 0;
}

}  // namespace

int LIBinsertClassRow(tqappfile& library, dmtrans& t, const strxxx& name, int kind, int32_t& number, crb& record)
{
    dmbuffer* b = library.newRow(t);
    if (!b)
        return tqappfile::mapError(t.pendingError ? t.pendingError : LIBerrNoMemory);
    dmfileclass& table = *b->fileClassObject();
    if (number == 0)
        number = nextSequence(library, t, table);
    if (number == 0) {
        delete b;
        return LIBerrClassTableDamaged;
    }
    setText(*b, LIBcolName, name);
    b->setLong(LIBcolKind, kind);
    setNow(*b, LIBcolCreated, nullptr);
    setNow(*b, LIBcolChanged, nullptr);
    std::string packed;
    LIBpackRecord(record, packed);
    setBytes(*b, LIBcolRecord, packed);
    b->setLong(LIBcolRecordSize, int32_t(packed.size()));
    b->setLong(LIBcolFlags, 0);
    b->setLong(LIBcolCheck, LIBflagsCheck(library.identityStamp, number, 0));
    int e = DMinsertRecord(t, *b, uint32_t(number));
    // A damaged number index can take the row where no search finds it: the class would be made
    // and lost at once, so the insert fails and the transaction takes it back.
    if (!e && library.seekRow(t, number) != 0)
        e = LIBerrClassTableDamaged;
    if (!e && uint32_t(number) > table.lastSequence) {
        table.lastSequence = uint32_t(number);
        table.descriptorChanged = 1;
    }
    b->transaction = nullptr;
    delete b;
    return tqappfile::mapError(e);
}

// ---- loading and storing ----

int tqappfile::loadClassRecord(int32_t number, bool convert)
{
    if (!dataFile)
        return LIBerrNotOpen;
    work w(*this);
    if (int e = w.ready())
        return w.end(e);
    int r = seekRow(w.t(), number);
    if (r == DMerrNoRecord) {
        w.end(0);
        runtimeError(9, number);
        return 1;
    }
    if (r)
        return w.end(mapError(r));
    int kind = row_->getLong(LIBcolKind);
    int32_t flags = validatedFlags();
    str255 name;
    row_->getFieldVal(LIBcolName, false)->getChar(name);
    fldval* v = row_->getFieldVal(LIBcolRecord, false);
    unsigned char* data = nullptr;
    int32_t length = 0;
    if (v)
        v->getRaw(data, length);
    // Every class has a record of its slots. None at all is a record that could not be read (the
    // blocks that hold it apart from its row are damaged, and the row's value then reads empty):
    // the class is damaged, not a class of nothing that would open and do nothing.
    if (!data || length <= 0) {
        w.end(0);
        runtimeError(LIBrtClassRecordLost, number);
        return LIBerrClassTableDamaged;
    }
    int error = 0;
    crb* record = LIBunpackRecord(data, data ? length : 0, error);
    if (!record)
        return w.end(error);
    if (int e = w.end(0)) {
        delete record;
        return e;
    }
    if (kind == LIBkindSystemTable && !(flags & LIBflagStoredOrder))
        LIBswapSystemHeader(*record);
    record->growColumns(LIBslotFlags);
    if (record->getLong(LIBslotFlags) != flags)
        record->setLong(LIBslotFlags, flags);
    record->clearChangedDeep();
    LIBcache::get().add(this, number, &name, record);
    // A library opened read-only is read as it stands: its classes could not be written back.
    if (convert && !readOnly && record->getLong(LIBslotVersion) < LIBrecordVersion)
        return CONVclass(*this, number, *record, false);
    return 0;
}

int tqappfile::storeClassRecord(int32_t number, crb& record, const datestamptype* stamp)
{
    if (!dataFile)
        return LIBerrNotOpen;
    work w(*this);
    if (int e = w.ready())
        return w.end(e);
    int r = seekRow(w.t(), number);
    if (r == DMerrNoRecord) {
        w.end(0);
        if (!isCacheOnlyNumber(number))
            runtimeError(7, number);
        return 1;
    }
    if (r)
        return w.end(mapError(r));
    int kind = row_->getLong(LIBcolKind);
    int32_t rowFlags = row_->getLong(LIBcolFlags);
    int32_t valid = validatedFlags();
    record.growColumns(LIBslotFlags);
    int32_t recordFlags = record.getLong(LIBslotFlags);
    if (recordFlags != valid) {
        if (valid & LIBflagHidden) {
            record.setLong(LIBslotFlags, valid);
        } else {
            row_->setLong(LIBcolFlags, recordFlags);
            row_->setLong(LIBcolCheck, LIBflagsCheck(identityStamp, number, recordFlags));
            rowFlags = recordFlags;
        }
    }
    std::string packed;
    LIBpackRecord(record, packed);
    if (kind == LIBkindSystemTable && !(rowFlags & LIBflagStoredOrder)) {
        int error = 0;
        if (crb* copy =
                LIBunpackRecord(reinterpret_cast<const unsigned char*>(packed.data()), int32_t(packed.size()), error)) {
            LIBswapSystemHeader(*copy);
            LIBpackRecord(*copy, packed);
            delete copy;
        }
    }
    bool changed = true;
    if (!stamp) {
        fldval* v = row_->getFieldVal(LIBcolRecord, false);
        unsigned char* data = nullptr;
        int32_t length = 0;
        if (v)
            v->getRaw(data, length);
        changed = !(data && size_t(length) == packed.size() && std::memcmp(data, packed.data(), packed.size()) == 0);
    }
    setBytes(*row_, LIBcolRecord, packed);
    row_->setLong(LIBcolRecordSize, int32_t(packed.size()));
    if (changed)
        setNow(*row_, LIBcolChanged, stamp);
    if (int e = updateRow(w.t()))
        return w.end(e);
    if (int e = w.end(0))
        return e;
    const LIBservices& s = LIBserviceTable();
    if (s.classColumnChanged) {
        s.classColumnChanged(*this, number, LIBcolRecordSize);
        if (changed)
            s.classColumnChanged(*this, number, LIBcolChanged);
    }
    if (changed && (kind == LIBkindSchema || kind == LIBkindRemoteTask)) {
        WSclassStored(*this, number, kind);
        if (s.webServicesChanged)
            s.webServicesChanged(*this, number, kind);
    }
    return 0;
}

// ---- files ----

namespace {

std::string pathOf(const strxxx& name)
{
    str255 copy;
    copy.set(name.chars(), name.length(), name.tag());
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

}  // namespace

bool LIBsamePath(const strxxx& a, const strxxx& b)
{
    std::error_code ec;
    std::filesystem::path pa = std::filesystem::weakly_canonical(pathOf(a), ec);
    if (ec)
        pa = pathOf(a);
    std::filesystem::path pb = std::filesystem::weakly_canonical(pathOf(b), ec);
    if (ec)
        pb = pathOf(b);
    std::string sa = pa.string(), sb = pb.string();
    return sa.size() == sb.size() && std::equal(sa.begin(), sa.end(), sb.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int LIBrenameFile(const strxxx& from, const strxxx& to)
{
    std::error_code ec;
    std::filesystem::rename(pathOf(from), pathOf(to), ec);
    return ec ? 1 : 0;
}
