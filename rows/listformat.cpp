// The serialised list: one block of bytes that a list is written to and rebuilt from.
//
//   header (32 bytes, big-endian): 0 format 0x82 (0x81 read too), 1 kind,
//     2 header length (16-bit), 4 rows offset, 8 total length, 12 row length,
//     16 row count, 20 maximum, 24 current line, 28 extra offset
//   definition: the record definition's stored form (may be left out)
//   rows: fixed kinds (count + 1) x row length bytes; standard and text lists
//     4 unused bytes, then the images of rows 0..count in row order
//   extra: the packed row of the table instance's stored reference, or empty
//
// Reading trusts nothing: every length and offset is checked against the
// block, a malformed block gives error 1 and an empty list, and nothing in the
// block is run: column sources and the table class are restored by name only.
#include <cstring>

#include "core/byteorder.h"
#include "core/errors.h"
#include "core/threadrec.h"
#include "rows/errnums.h"
#include "rows/packedrow.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"

namespace {

constexpr const char* moduleTag = "DMLSTFMT";

constexpr int listHeader = 32;

}  // namespace

// The stored reference record: the table instance's, else one naming the table class.
static crb* extraRecord(qlist& list, crb*& storedRef, const str255* tableClass)
{
    const LSTinstanceServices& is = LSTinstanceServicesGet();
    void* owner = list.getOwner();
    if (owner && is.toStoredRef && (!is.isValid || is.isValid(owner))) {
        crb* r = is.toStoredRef(owner);
        if (r) {
            delete storedRef;
            storedRef = r;
            return r;
        }
    }
    if (storedRef)
        return storedRef;
    if (!tableClass || tableClass->isEmpty())
        return nullptr;
    int error = 0;
    storedRef = new crb(error);
    fldvalbuf name;
    name.setChar(*tableClass, 0);
    storedRef->assignCol(1, name, true, false, false);
    fldvalbuf one;
    one.setLong(1);
    storedRef->assignCol(5, one, true, false, false);
    return storedRef;
}

std::int32_t qlist::packedSize(bool omitDefinition)
{
    if (count_ == 0 && colCnt() == 0 && !isRow())
        return 0;
    unloadRow();
    std::int64_t size = listHeader;
    if (!omitDefinition && definition())
        size += RECDEFstoredSize(*definition());
    if (partner_) {
        handle stored;
        partner_->toData(stored);
        size += stored.length();
    } else if (rowLen_ != 0) {
        size += isFixedKind() ? static_cast<std::int64_t>(count_ + 1) * rowLen_ : used_;
    }
    if (crb* extra = extraRecord(*this, storedRef_, tableClass_))
        size += extra->packRow(false, false);
    return size > 0x7fffffff ? 0x7fffffff : static_cast<std::int32_t>(size);
}

void qlist::packInto(unsigned char* out, bool omitDefinition)
{
    if (count_ == 0 && colCnt() == 0 && !isRow())
        return;
    unloadRow();
    crb* extra = extraRecord(*this, storedRef_, tableClass_);
    const std::int32_t extraLength = extra ? extra->packRow(false, false) : 0;
    const std::int32_t defLength = !omitDefinition && definition() ? RECDEFstoredSize(*definition()) : 0;
    // A smart list's rows part is its partner's stored form.
    handle stored;
    if (partner_)
        partner_->toData(stored);
    const std::int32_t rowsLength =
        partner_ ? stored.length() : (rowLen_ == 0 ? 0 : (isFixedKind() ? (count_ + 1) * rowLen_ : used_));
    const std::int32_t rowsAt = listHeader + defLength;
    const std::int32_t extraAt = rowsAt + rowsLength;
    const std::int32_t total = extraAt + extraLength;
    out[0] = 0x82;
    out[1] = static_cast<unsigned char>(kind_);
    BYTEputShortBE(listHeader, out + 2);
    BYTEputLongBE(static_cast<std::uint32_t>(rowsAt), out + 4);
    BYTEputLongBE(static_cast<std::uint32_t>(total), out + 8);
    BYTEputLongBE(static_cast<std::uint32_t>(rowLen_), out + 12);
    BYTEputLongBE(static_cast<std::uint32_t>(count_), out + 16);
    BYTEputLongBE(static_cast<std::uint32_t>(max_), out + 20);
    BYTEputLongBE(static_cast<std::uint32_t>(cur_), out + 24);
    BYTEputLongBE(static_cast<std::uint32_t>(extraAt), out + 28);
    if (defLength > 0)
        RECDEFwrite(*definition(), out + listHeader);
    if (extraLength > 0)
        std::memcpy(out + extraAt, extra->rowBytes(), static_cast<std::size_t>(extraLength));
    if (rowsLength == 0)
        return;
    unsigned char* rows = out + rowsAt;
    if (partner_) {
        std::memcpy(rows, stored.data(), static_cast<std::size_t>(rowsLength));
        return;
    }
    if (!isFixedKind() && outOfOrder_ && count_ > 0) {
        std::memcpy(rows, rowData_.data(), 4);
        std::int32_t at = 4;
        for (std::int32_t n = 0; n <= count_; ++n) {
            std::int32_t length = imageLength(n);
            std::memcpy(rows + at, rowPtr(n), static_cast<std::size_t>(length));
            at += length;
        }
    } else {
        std::memcpy(rows, rowData_.data(), static_cast<std::size_t>(rowsLength));
    }
}

// Checks the images of a standard or text rows part and builds the offsets.
int qlist::readRowsPart(const unsigned char* rows, std::int32_t length, std::int32_t rowLength, std::int32_t count)
{
    if (length < 4 + rowLength)
        return 1;
    if (static_cast<std::int64_t>(count) + 1 > (length - 4) / 3)
        return 1;
    const std::int64_t offsetBytes = (static_cast<std::int64_t>(count) + 1) * 4 + 40;
    if (offsetBytes > 0x7ffffff0 || !rowOffsets_.setSize(static_cast<std::int32_t>(offsetBytes)))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::int32_t* off = offsets();
    std::int32_t at = 4;
    for (std::int32_t n = 0; n <= count; ++n) {
        if (at + 3 > length)
            return 1;
        const unsigned char* p = rows + at;
        int h = p[0];
        bool headerOk = kind_ == LSTtext ? h == 9 : (h == 1 || h == 2 || h == 3 || h == 5);
        if (!headerOk || at + 1 + h + 1 > length)
            return 1;
        std::int32_t image = imageLengthAt(p);
        if (image < rowLength || image < h + 2 || (h == 1 && image != 3) || image > length - at)
            return 1;
        off[n] = at;
        at += image;
    }
    if (!rowData_.setSize(at + 100))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(rowData_.data(), rows, static_cast<std::size_t>(at));
    used_ = at;
    return 0;
}

namespace {

// The header fields of a serialised list; those past its header length read as 0.
struct listFields {
    std::int32_t headerLength;
    std::int64_t rowsAt, total, rowLength, count, maximum, current, extraAt;
};

// Reads the header fields of a block of a known kind; false when they do not fit the block and
// each other.
bool readListFields(const unsigned char* bytes, std::int32_t length, int kind, listFields& h)
{
    h.headerLength = BYTEgetShortBE(bytes + 2);
    if (h.headerLength > length)
        return false;
    auto field = [&](int offset) -> std::int64_t {
        return h.headerLength >= offset + 4 ? static_cast<std::int32_t>(BYTEgetLongBE(bytes + offset)) : 0;
    };
    h.rowsAt = field(4);
    h.total = field(8);
    h.rowLength = field(12);
    h.count = field(16);
    h.maximum = field(20);
    h.current = field(24);
    h.extraAt = field(28);
    if (h.extraAt == 0)
        h.extraAt = h.total;
    if (h.count < 0 || h.rowsAt < h.headerLength || h.extraAt < h.rowsAt || h.total < h.extraAt || h.total > length ||
        h.rowLength < 0 || h.maximum < -1 || (h.maximum == -1 && h.count > 1))
        return false;
    const std::int64_t rowsLength = h.extraAt - h.rowsAt;
    const bool fixedKind = kind == LSTfixed || kind == LSTfixedLayout;
    if (fixedKind && (rowsLength > 0 || h.count > 0) && (h.rowLength < 3 || (h.count + 1) * h.rowLength > rowsLength))
        return false;
    if (!fixedKind && kind != LSTsmart && rowsLength == 0 && h.count > 0)
        return false;
    return true;
}

// Column sources, by name (no context: the variable table answers for the thread's current one).
void restoreColumnSources(qlist& list, int format, void* context)
{
    const LSTrefServices& rs = LSTrefServicesGet();
    recdef* def = list.definition();
    if (!def || !rs.hasLibrary || !rs.hasLibrary(context))
        return;
    for (int c = 1; c <= RECDEFcolumnCount(def); ++c) {
        FVALREF* ref = nullptr;
        if (format == 0x82) {
            ref = RECDEFgetColumnSource(*def, c, context);
        } else if (rs.findVariable) {
            str255 name;
            RECDEFgetColumnName(*def, c, name);
            if (!name.isEmpty())
                ref = rs.findVariable(context, name);
        }
        if (ref) {
            list.setColumnSource(c, ref, false);
            if (rs.free)
                rs.free(ref);
        }
    }
}

}  // namespace

// The table class: its stored reference record is kept and its name read; no instance is made.
void qlist::readTableClass(const unsigned char* extra, std::int32_t length)
{
    int e = 0;
    storedRef_ = new crb(e);
    storedRef_->setRowBytes(extra, length);
    fldvalbuf name;
    storedRef_->putFieldVal(1, 127, 0, name, true);
    if (name.type() == fftChar && !name.isEmpty()) {
        str255 text;
        name.getChar(text);
        tableClass_ = new str255;
        *tableClass_ = text;
    }
}

// The rows part of a list of its kind: fixed rows are copied as they stand, the images of a
// standard or text list checked one by one. False when the part does not fit the header.
bool qlist::readRows(const unsigned char* rows, std::int64_t length, std::int64_t rowLength, std::int64_t count)
{
    if (isFixedKind()) {
        rowLen_ = static_cast<std::int32_t>(rowLength);
        if (kind_ == LSTfixedLayout) {
            computeFixedLayout(1);
            if (fixedRowSize(1) != rowLen_)
                return false;
        }
        const std::int64_t n = (count + 1) * rowLength;
        if (!rowData_.setSize(static_cast<std::int32_t>(n)))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(rowData_.data(), rows, static_cast<std::size_t>(n));
        used_ = static_cast<std::int32_t>(n);
    } else {
        const std::int32_t expected = kind_ == LSTtext ? 11 : 3;
        if (rowLength != expected)
            return false;
        rowLen_ = expected;
        if (readRowsPart(rows, static_cast<std::int32_t>(length), expected, static_cast<std::int32_t>(count)) != 0)
            return false;
    }
    count_ = static_cast<std::int32_t>(count);
    return true;
}

qlist* qlist::qlistFromData(const unsigned char* bytes, std::int32_t length, bool refuse, void* context, int& error,
                            bool trusted)
{
    auto* list = new qlist(LSTstandard);
    list->storedTrusted_ = trusted ? 1 : 0;
    // Its rows are as trusted as the bytes: held objects in them are read accordingly.
    list->setTrustedSource(trusted);
    list->nameMatch_ = 1;
    error = 0;
    if (refuse) {
        RTsetErrCode(LSTerrReadRefused, nullptr);
        error = LSTerrReadRefused;
        return list;
    }
    if (!bytes || length < 4 || (bytes[0] != 0x82 && bytes[0] != 0x81)) {
        error = 1;
        return list;
    }
    const int format = bytes[0];
    const int kind = bytes[1];
    auto inconsistent = [&]() {
        RTreportRuntimeError("dmlstuff", 4, 0);
        list->clearDefinition();
        list->resetRows();
        list->kind_ = LSTstandard;
        list->max_ = LSTmaxRows;
        list->cur_ = 0;
        error = 1;
        return list;
    };
    if (kind > 4) {
        str80 text;
        stri(kind, text);
        RTreportRuntimeError("dmlstuff", 3, kind, &text);
        error = 1;
        return list;
    }
    listFields h;
    if (!readListFields(bytes, length, kind, h))
        return inconsistent();

    // The definition.
    if (h.rowsAt > h.headerLength) {
        int e = 0;
        recdef* def = RECDEFread(bytes + h.headerLength, static_cast<std::int32_t>(h.rowsAt - h.headerLength), e);
        if (e != 0) {
            RECDEFdelete(def);
            error = e;
            return list;
        }
        list->setRecordDefinition(def, true, false);
    }
    list->kind_ = kind == LSTsmart ? LSTstandard : kind;
    // Sources only when the block has no table class.
    if (h.extraAt == h.total)
        restoreColumnSources(*list, format, context);
    if (h.total > h.extraAt)
        list->readTableClass(bytes + h.extraAt, static_cast<std::int32_t>(h.total - h.extraAt));

    // The rows.
    if (kind == LSTsmart) {
        // The rows part is the partner's stored form; when it cannot be read the list stays an
        // ordinary list without rows.
        list->max_ = h.maximum > LSTmaxRows || h.maximum < 0 ? LSTmaxRows : static_cast<std::int32_t>(h.maximum);
        if (smartlist::fromData(context, *list, bytes + h.rowsAt, static_cast<std::int32_t>(h.extraAt - h.rowsAt),
                                trusted) != 0) {
            error = 1;
            return list;
        }
        if (list->max_ < list->count_)
            list->max_ = list->count_;
        list->cur_ = h.current < 0 || h.current > list->count_ ? 0 : static_cast<std::int32_t>(h.current);
        return list;
    }
    list->max_ = h.maximum > LSTmaxRows ? LSTmaxRows : static_cast<std::int32_t>(h.maximum);
    if (list->max_ >= 0 && list->max_ < h.count)
        list->max_ = static_cast<std::int32_t>(h.count);
    const std::int64_t rowsLength = h.extraAt - h.rowsAt;
    if (rowsLength > 0 && !list->readRows(bytes + h.rowsAt, rowsLength, h.rowLength, h.count))
        return inconsistent();
    list->cur_ = h.current < 0 || h.current > list->count_ + 1 ? 0 : static_cast<std::int32_t>(h.current);
    if (list->isRow()) {
        list->cur_ = 1;
    }
    return list;
}
