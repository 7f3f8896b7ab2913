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
#include "rows/packedrow.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

constexpr int listHeader = 32;

void outOfMemory(int line)
{
    ERRreport("DMLSTUFF", line, true, 1109);
}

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
    if (rowLen_ != 0)
        size += isFixedKind() ? static_cast<std::int64_t>(count_ + 1) * rowLen_ : used_;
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
    const std::int32_t rowsLength =
        rowLen_ == 0 ? 0 : (isFixedKind() ? (count_ + 1) * rowLen_ : used_);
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
        outOfMemory(__LINE__);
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
        outOfMemory(__LINE__);
    std::memcpy(rowData_.data(), rows, static_cast<std::size_t>(at));
    used_ = at;
    return 0;
}

qlist* qlist::qlistFromData(const unsigned char* bytes, std::int32_t length, bool refuse, void* context, int& error)
{
    auto* list = new qlist(LSTstandard);
    list->nameMatch_ = 1;
    error = 0;
    if (refuse) {
        RTsetErrCode(25228, nullptr);
        error = 25228;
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
    const std::int32_t headerLength = BYTEgetShortBE(bytes + 2);
    if (headerLength > length)
        return inconsistent();
    auto field = [&](int offset) -> std::int64_t {
        return headerLength >= offset + 4 ? static_cast<std::int32_t>(BYTEgetLongBE(bytes + offset)) : 0;
    };
    const std::int64_t rowsAt = field(4);
    const std::int64_t total = field(8);
    const std::int64_t rowLength = field(12);
    const std::int64_t count = field(16);
    std::int64_t maximum = field(20);
    std::int64_t current = field(24);
    std::int64_t extraAt = field(28);
    if (extraAt == 0)
        extraAt = total;
    if (count < 0 || rowsAt < headerLength || extraAt < rowsAt || total < extraAt || total > length ||
        rowLength < 0 || maximum < -1 || (maximum == -1 && count > 1))
        return inconsistent();
    const std::int64_t rowsLength = extraAt - rowsAt;
    const bool fixedKind = kind == LSTfixed || kind == LSTfixedLayout;
    if (fixedKind && (rowsLength > 0 || count > 0) &&
        (rowLength < 3 || (count + 1) * rowLength > rowsLength))
        return inconsistent();
    if (!fixedKind && kind != LSTsmart && rowsLength == 0 && count > 0)
        return inconsistent();

    // The definition.
    if (rowsAt > headerLength) {
        int e = 0;
        recdef* def = RECDEFread(bytes + headerLength, static_cast<std::int32_t>(rowsAt - headerLength), e);
        if (e != 0) {
            RECDEFdelete(def);
            error = e;
            return list;
        }
        list->setRecordDefinition(def, true, false);
    }
    list->kind_ = kind == LSTsmart ? LSTstandard : kind;

    // Column sources, by name, when the block has no table class (no context:
    // the variable table answers for the thread's current one).
    const LSTrefServices& rs = LSTrefServicesGet();
    recdef* def = list->definition();
    if (extraAt == total && def && rs.hasLibrary && rs.hasLibrary(context)) {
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
                list->setColumnSource(c, ref, false);
                if (rs.free)
                    rs.free(ref);
            }
        }
    }

    // The table class: its stored reference record is kept and its name read; no instance is made.
    if (total > extraAt) {
        int e = 0;
        list->storedRef_ = new crb(e);
        list->storedRef_->setRowBytes(bytes + extraAt, static_cast<std::int32_t>(total - extraAt));
        fldvalbuf name;
        list->storedRef_->putFieldVal(1, 127, 0, name, true);
        if (name.type() == fftChar && !name.isEmpty()) {
            str255 text;
            name.getChar(text);
            list->tableClass_ = new str255;
            *list->tableClass_ = text;
        }
    }

    // The rows.
    if (kind == LSTsmart) {
        // No smart list reader is available: the list stays a standard list without rows.
        error = 1;
        return list;
    }
    list->max_ = maximum > LSTmaxRows ? LSTmaxRows : static_cast<std::int32_t>(maximum);
    if (list->max_ >= 0 && list->max_ < count)
        list->max_ = static_cast<std::int32_t>(count);
    if (rowsLength > 0) {
        if (fixedKind) {
            list->rowLen_ = static_cast<std::int32_t>(rowLength);
            if (kind == LSTfixedLayout) {
                list->computeFixedLayout(1);
                if (list->fixedRowSize(1) != list->rowLen_)
                    return inconsistent();
            }
            const std::int64_t n = (count + 1) * rowLength;
            if (!list->rowData_.setSize(static_cast<std::int32_t>(n)))
                outOfMemory(__LINE__);
            std::memcpy(list->rowData_.data(), bytes + rowsAt, static_cast<std::size_t>(n));
            list->used_ = static_cast<std::int32_t>(n);
        } else {
            const std::int32_t expected = kind == LSTtext ? 11 : 3;
            if (rowLength != expected)
                return inconsistent();
            list->rowLen_ = expected;
            if (list->readRowsPart(bytes + rowsAt, static_cast<std::int32_t>(rowsLength), expected,
                                   static_cast<std::int32_t>(count)) != 0)
                return inconsistent();
        }
        list->count_ = static_cast<std::int32_t>(count);
    }
    list->cur_ = current < 0 || current > list->count_ + 1 ? 0 : static_cast<std::int32_t>(current);
    if (list->isRow()) {
        list->cur_ = 1;
    }
    return list;
}
