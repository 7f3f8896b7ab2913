// The list: row storage, loading rows, growing and shrinking, cells,
// followers, table instances and change notification (row flags and selection: qlistselection.cpp).
#include "rows/qlist.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "rows/errnums.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"
#include "values/services.h"

namespace {

// Keeps a list's rows as packed images in one block, rowData_, and loads one row at a time into
// the record buffer underneath, where its cells are read and changed. The fixed kinds find a row
// by multiplying its number by rowLen_, the others through a table of offsets; both keep an extra
// row 0 in front. A changed row returns to its image when another row is loaded or the row is
// unloaded, so code that moves or copies images unloads first. When partner_ is set, the partner
// holds the rows and the storage operations are passed on to it. Changes of the row count are
// repeated in the followers.
constexpr const char* moduleTag = "DMLSTUFF";

REGcounter listSerials;

// Writes an image's total length into its header, in the width that the header size in byte 0
// leaves for it. A length of 300 under a header of 3 becomes 0x01 0x2C in bytes 2 and 3. A header
// of 1 has no length field and is left alone, which suits an image of header, flag byte and end
// tag. Byte 0 must be set before the call.
void writeHeaderLength(unsigned char* p, std::int32_t length)
{
    switch (p[0]) {
    case 2: p[2] = static_cast<unsigned char>(length); break;
    case 3: BYTEputShortBE(static_cast<std::uint16_t>(length), p + 2); break;
    case 5:
    case 9: BYTEputLongBE(static_cast<std::uint32_t>(length), p + 2); break;
    default: break;
    }
}

// The header length a standard-list image needs for a body (entries and end tag).
int headerFor(std::int32_t body)
{
    // A body of one byte is the end tag alone, so no length has to be recorded.
    if (body <= 1)
        return 1;
    // The length tested includes the header itself. A body of 252 gives 1 + 2 + 252 = 255 and
    // still takes the one-byte length; a body of 253 moves on to a header of 3.
    if (1 + 2 + body <= 255)
        return 2;
    // The two-byte length reaches up to a body of 65531, a total of 65535; one byte more needs the
    // header of 5 with its four-byte length.
    if (1 + 3 + body < 65536)
        return 3;
    return 5;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------------

qlist::qlist(int kind)
{
    listSerial_ = listSerials.take();
    REGenter(this, LSTtag, serial_);
    // LSTsmart and numbers outside 0 to 4 fall back to the standard kind. The smart state can't be
    // had by naming it here, because it needs a partner list, which setSmart makes.
    kind_ = kind == LSTsmart || kind < 0 || kind > 4 ? LSTstandard : kind;
    clearRowSource();
}

qlist::qlist(recdef* definition, bool owns, bool copy, int& error, int kind) : crb(definition, owns, copy, error)
{
    listSerial_ = listSerials.take();
    REGenter(this, LSTtag, serial_);
    kind_ = kind == LSTsmart || kind < 0 || kind > 4 ? LSTstandard : kind;
    clearRowSource();
}

// The order matters: row objects end while the images that hold them still exist, a loaded row is
// written back before the partner goes, and the followers are let go last, after clearAllRows has
// set their row count to 0.
qlist::~qlist()
{
    // The rows' objects end with the list (a smart list's rows are its partner's, which goes).
    if (!partner_ && !workList_)
        endRowObjects(1, count_);
    // A smart list's loaded row lies in its partner's storage: written back while it is there.
    if (partner_)
        unloadRow();
    // Keeps clearAllRows below from ending the row objects again: they have ended above, or they
    // were the partner's.
    workList_ = 1;
    delete partner_;
    // Cleared before clearAllRows, which would otherwise try to end the smart state through the
    // deleted partner.
    partner_ = nullptr;
    detachOwner();
    clearAllRows();
    freeColumnSources();
    delete tableClass_;
    tableClass_ = nullptr;
    freeStoredRef();
    // Followers are unlinked, not deleted. Clearing root_ keeps a follower's own destructor from
    // calling back into this list after it is gone.
    while (followers_) {
        qfollower* f = followers_;
        followers_ = f->next_;
        f->root_ = nullptr;
        f->next_ = f->prev_ = nullptr;
    }
}

bool qlist::isValid(const void* pointer) { return REGisLive(pointer, LSTtag); }

qfollower::~qfollower()
{
    if (root_)
        root_->removeFollower(*this);
}

// ---- row storage primitives ----------------------------------------------------------------------------

void qlist::emptyImage(handle& out) const
{
    // Builds the image of a row without cells, rowLen_ bytes long. The handle gets at least 16
    // bytes even when the row is shorter. Everything not set below stays zero, so the flag byte at
    // position 1 starts clear.
    std::int32_t length = rowLen_;
    if (!out.setSize(length > 16 ? length : 16))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memset(out.data(), 0, static_cast<std::size_t>(length));
    if (kind_ == LSTtext) {
        // A text row has a header of 9: flags in byte 1, the image length in bytes 2 to 5 and the
        // row's number value in bytes 6 to 9. The end tag follows at byte 10, and the text itself
        // comes after it from byte 11, so an empty row is 11 bytes long.
        out.data()[0] = 9;
        BYTEputLongBE(11, out.data() + 2);
        out.data()[10] = PRend;
    } else if (kind_ == LSTfixedLayout) {
        out.data()[0] = 1;
        // In this kind the end tag sits on the last byte of the slot, whatever the columns hold;
        // the plain fixed kind below ends right after its header and is padded with zeros.
        out.data()[length - 1] = PRend;
    } else {
        out.data()[0] = 1;
        out.data()[2] = PRend;
    }
    out.setLength(length);
}

// Makes the row storage on first use (row length 0).
int qlist::prepare()
{
    // A row length of 0 means that no storage exists yet. Each failure below sets it back to 0, so
    // that a later call starts over instead of trusting a block that was not made.
    if (rowLen_ != 0)
        return 0;
    unloadRow();
    if (isFixedKind()) {
        if (kind_ == LSTfixedLayout) {
            computeFixedLayout(1);
            rowLen_ = fixedRowSize(1);
        } else {
            clearFixedLayout();
            rowLen_ = fixedRowSize(1);
        }
        // Three bytes are the least an image can have: the header size, the flag byte and the end
        // tag.
        if (rowLen_ < 3)
            rowLen_ = 3;
        // Room for row 0 and four more rows. The bound on rowLen_ is tested first so that the
        // multiplication by 5 stays within 32 bits.
        if (rowLen_ >= 0x7FFFFFF0 / 5 || !rowData_.setSize(rowLen_ * 5)) {
            rowLen_ = 0;
            return ERRnoMemory;
        }
        handle empty;
        emptyImage(empty);
        std::memcpy(rowData_.data(), empty.data(), static_cast<std::size_t>(rowLen_));
        // Slot 0 belongs to row 0, so a list of n fixed rows uses (n + 1) * rowLen_ bytes.
        used_ = rowLen_;
    } else {
        rowLen_ = kind_ == LSTtext ? 11 : 3;
        if (!rowData_.setSize(100) || !rowOffsets_.setSize(20)) {
            rowLen_ = 0;
            return LSTerrTooLarge;
        }
        // The block of a variable kind opens with four zero bytes, and row 0 starts at offset 4.
        // With an empty standard row of 3 bytes, used_ becomes 7 and row 1 will be placed there.
        std::memset(rowData_.data(), 0, 4);
        offsets()[0] = 4;
        handle empty;
        emptyImage(empty);
        std::memcpy(rowData_.data() + 4, empty.data(), static_cast<std::size_t>(rowLen_));
        used_ = rowLen_ + 4;
    }
    return 0;
}

// Raises the row count to n. The new empty rows go in front of row p, or at the end when p is not
// an existing row, for which callers pass -1. An n that is not above the count changes nothing and
// returns 0. The count is raised after the storage is in place, so a failure leaves the list with
// the rows it had.
int qlist::grow(std::int32_t n, std::int32_t p)
{
    if (partner_)
        return partner_->insertRows(n, p);
    if (int e = prepare())
        return e == ERRnoMemory && !isFixedKind() ? LSTerrTooLarge : e;
    if (n <= count_)
        return 0;
    // A loaded row refers to its image by row number and offset, and both may change below; its
    // changes must be stored first.
    unloadRow();
    notifyChange(LSTchangeRows);
    const std::int32_t k = n - count_;
    // The empty images of the variable kinds are constant; fixed ones depend on the columns.
    static constexpr unsigned char standardEmpty[3] = {1, 0, PRend};
    static constexpr unsigned char textEmpty[11] = {9, 0, 0, 0, 0, 11, 0, 0, 0, 0, PRend};
    handle fixedEmpty;
    const unsigned char* empty = kind_ == LSTtext ? textEmpty : standardEmpty;
    if (isFixedKind()) {
        emptyImage(fixedEmpty);
        empty = fixedEmpty.data();
    }
    if (isFixedKind()) {
        if (n > LSTmaxBytes / rowLen_)
            return LSTerrTooLarge;
        std::int64_t need = static_cast<std::int64_t>(used_) + static_cast<std::int64_t>(k) * rowLen_;
        if (rowData_.size() < need) {
            // Spare room is a sixteenth of the rows, at least five. With 200 rows of 40 bytes,
            // used_ is 8040; one more row needs 8080, and 12 spare rows bring the request to 8560.
            std::int64_t extra = (count_ / 16 > 5 ? count_ / 16 : 5) * static_cast<std::int64_t>(rowLen_);
            std::int64_t want = need + extra;
            if (want > 0x7ffffff0)
                want = need;
            if (!rowData_.setSize(static_cast<std::int32_t>(want)))
                return LSTerrTooLarge;
        }
        std::int32_t at = count_ + 1;
        if (p >= 1 && p <= count_) {
            // Opens a gap of k slots. With 5 rows, p = 3 and k = 2, rows 3 to 5 become rows 5 to
            // 7, and slots 3 and 4 are filled with the empty image.
            std::memmove(rowPtr(p + k), rowPtr(p), static_cast<std::size_t>(count_ - p + 1) * rowLen_);
            at = p;
        }
        for (std::int32_t i = 0; i < k; ++i)
            std::memcpy(rowPtr(at + i), empty, static_cast<std::size_t>(rowLen_));
        used_ = static_cast<std::int32_t>(need);
    } else {
        std::int64_t newUsed = static_cast<std::int64_t>(used_) + static_cast<std::int64_t>(k) * rowLen_;
        if (newUsed > LSTmaxBytes)
            return LSTerrTooLarge;
        // The table needs n + 1 entries of four bytes, because row 0 has one too.
        std::int64_t entries = rowOffsets_.size() / 4;
        if (entries < n + 1) {
            // Grows by half again at least, so that adding rows one by one stays linear.
            std::int64_t want = static_cast<std::int64_t>(n) * 4 + 40;
            std::int64_t geometric = static_cast<std::int64_t>(rowOffsets_.size()) * 3 / 2;
            if (geometric > want)
                want = geometric;
            if (want > 0x7ffffff0 || !rowOffsets_.setSize(static_cast<std::int32_t>(want)))
                return LSTerrTooLarge;
        }
        if (!reserveRowData(newUsed))
            return LSTerrTooLarge;
        std::int32_t* off = offsets();
        if (p >= 1 && p <= count_) {
            // An insertion moves offsets, not images: the new images are added at the end of the
            // block. With two empty standard rows the offsets are 4, 7, 10; a row inserted at 2
            // gives 4, 7, 13, 10. Row order and storage order now differ, which outOfOrder_
            // records for resizeImage.
            std::memmove(off + p + k, off + p, static_cast<std::size_t>(count_ - p + 1) * 4);
            outOfOrder_ = 1;
        } else {
            p = count_ + 1;
        }
        for (std::int32_t i = 0; i < k; ++i) {
            off[p + i] = used_ + i * rowLen_;
            std::memcpy(rowData_.data() + used_ + i * rowLen_, empty, static_cast<std::size_t>(rowLen_));
        }
        used_ = static_cast<std::int32_t>(newUsed);
    }
    count_ = n;
    // A negative max_ marks a row and must stay as it is; a list's limit is raised when the new
    // count passes it.
    if (max_ >= 0 && max_ < n)
        max_ = n;
    // Followers take the new rows at the same place, so that their row n keeps standing beside row
    // n of this list.
    for (qfollower* f = followers_; f; f = f->next_)
        f->grow(n, p);
    return 0;
}

// Makes the row storage hold need bytes (a variable kind's), growing by half again at least.
bool qlist::reserveRowData(std::int64_t need)
{
    if (rowData_.size() >= need)
        return true;
    // Asks for 100 spare bytes, or for half again the present size when that is more and stays
    // near the limit. A block of 1000 bytes that must hold 1010 grows to 1500, not to 1110.
    std::int64_t want = need + 100;
    const std::int64_t geometric = static_cast<std::int64_t>(rowData_.size()) * 3 / 2;
    if (geometric > want && geometric <= LSTmaxBytes + 100)
        want = geometric;
    return want <= 0x7ffffff0 && rowData_.setSize(static_cast<std::int32_t>(want));
}

// Gives row n (variable kinds) an image of the length, copying image in when given.
void qlist::resizeImage(std::int32_t n, std::int32_t length, const unsigned char* image)
{
    // Changes an image's length in place by moving what lies behind it and correcting the offsets.
    // Length 0 takes the image's bytes out but leaves its offset entry to the caller. The image
    // passed in must not lie in this list's own block, which may move here; copyRow and setTextRow
    // therefore pass a separate copy.
    std::int32_t* off = offsets();
    const std::int32_t at = off[n];
    const std::int32_t old = imageLengthAt(rowData_.data() + at);
    const std::int32_t d = length - old;
    if (d != 0) {
        const bool last = at + old == used_;
        if (d > 0 && rowData_.size() < static_cast<std::int64_t>(used_) + d) {
            std::int64_t total = static_cast<std::int64_t>(used_) + d;
            // A sparser reserve than in grow: 100 bytes, or a thirty-second of the total from 3200
            // bytes on. A total of 6400 asks for 6600.
            std::int64_t want = total + (total > 3199 ? total / 32 : 100);
            if (want > 0x7ffffff0 || !rowData_.setSize(static_cast<std::int32_t>(want)))
                ERRoutOfMemory(moduleTag, __LINE__);
            off = offsets();
        }
        // Taken after the block may have been resized, since a pointer from before could be stale.
        unsigned char* data = rowData_.data();
        std::memmove(data + at + old + d, data + at + old, static_cast<std::size_t>(used_ - at - old));
        if (!last) {
            // While images lie in row order, those behind this one are exactly the rows after n.
            if (!outOfOrder_) {
                for (std::int32_t k = n + 1; k <= count_; ++k)
                    off[k] += d;
            } else {
                // After an insertion any row may lie behind this image, row 0 being checked as
                // well, so the offsets themselves are compared with this image's place.
                for (std::int32_t k = 0; k <= count_; ++k)
                    if (off[k] > at)
                        off[k] += d;
            }
        }
        used_ += d;
    }
    if (image && length > 0)
        std::memmove(rowData_.data() + at, image, static_cast<std::size_t>(length));
    // The length field goes in last, because the copied image brings its own header. An image
    // being removed has no header left to write to.
    if (length >= rowLen_ && length > 0)
        writeHeaderLength(rowData_.data() + at, length);
}

// Stores the buffer's packed image into row n. False, and row n left as it was, when the image
// is longer than the rows of a fixed kind: cutting it would lose the columns past the cut.
bool qlist::storeImage(std::int32_t n)
{
    keepLoadedObjects();
    if (partner_)
        return partner_->storeFrontRow(n);
    // Brings the changed columns into the packed form first, since the lengths used below are
    // those of the packed row.
    packRow(false, false);
    ensureOwnRow();
    if (isFixedKind()) {
        std::int32_t length = packedLength();
        unsigned char* to = rowPtr(n);
        if (length > rowLen_)
            return false;
        if (length == rowLen_) {
            std::memcpy(to, ownRowBytes(), static_cast<std::size_t>(rowLen_));
            to[rowLen_ - 1] = PRend;
        } else {
            std::memcpy(to, ownRowBytes(), static_cast<std::size_t>(length));
            // The rest of the slot is zeroed so that nothing of a longer former row remains;
            // loadRow trims this padding off again for the plain fixed kind.
            std::memset(to + length, 0, static_cast<std::size_t>(rowLen_ - length));
        }
        return true;
    }
    if (kind_ == LSTstandard) {
        // The header must be able to hold the length, so its size follows from the body. An empty
        // row, header 1 and body 1, that gains a 10-byte entry has body 11 and needs header 2, for
        // a length of 14. The size is set before the length is written, because it changes both
        // the length and the width of its field.
        int h = headerSize();
        std::int32_t body = packedLength() - 1 - h;
        int want = headerFor(body);
        if (want != h)
            setHeaderSize(want);
        writeHeaderLength(ownRowBytes(), packedLength());
    }
    resizeImage(n, packedLength(), ownRowBytes());
    return true;
}

// Stores the loaded row. A row that no longer fits is reported (error 8188) and loaded again as
// it is stored: the changes are not kept, and nothing else of the row is lost.
bool qlist::storeLoaded()
{
    const bool stored = storeImage(loaded_row_);
    // Cleared after a failed store too: the row is then read again from its image, so no change is
    // left waiting.
    clearChanged(0);
    if (!stored) {
        ERRreport(moduleTag, __LINE__, false, LSTrowTooLong);
        reloadRow();
    }
    return stored;
}

// Reads the loaded row again from its image and drops what the buffer holds. Number and mode are
// saved first because loadRow returns at once for a row that is already loaded; with loaded_row_
// at -1 it neither stores the old state nor takes that way out.
void qlist::reloadRow()
{
    const std::int32_t n = loaded_row_;
    const bool forUpdate = forUpdate_;
    loaded_row_ = -1;  // nothing to store back
    forUpdate_ = 0;
    loadRow(n, forUpdate);
}

// Assigns a cell of the loaded row. A fixed-row list packs the write at once and refuses it
// (LSTrowTooLong, the row reloaded as it was) when the row would outgrow its slot; the writes
// before it are stored first, so that only this one is dropped.
int qlist::writeCell(int col, fldval& v, bool raw, bool byClass, bool takeOwned)
{
    if (kind_ != LSTfixed) {
        assignCol(col, v, raw, byClass, false, nullptr, takeOwned);
        return 0;
    }
    // Without this store, a refusal below would reload the row and lose the earlier writes along
    // with this one.
    if (isChanged(0) && !storeLoaded())
        return LSTrowTooLong;
    assignCol(col, v, raw, byClass, false);
    packRow(false, false);
    if (packedLength() <= rowLen_)
        return 0;
    reloadRow();
    return LSTrowTooLong;
}

// Makes row n the row of the buffer, first storing the row loaded before when it was open for
// update and has changed. A number outside 1 to count_ leaves no row loaded. The store has to come
// first, since the steps after it replace the row source that the changes belong to.
void qlist::loadRow(std::int32_t n, bool forUpdate, bool keepSmartStatus)
{
    (void)keepSmartStatus;
    // A list or object a column holds may have changed by itself (a nested list's line added):
    // the row is written back then too.
    if (loaded_row_ >= 1 && forUpdate_ && n != loaded_row_ && loaded_row_ <= count_ && isChangedDeep()) {
        if (storeLoaded())
            notifyChange(LSTchangeRows);
    }
    if (partner_ && n >= 1 && n <= count_) {
        if (n == loaded_row_ && (forUpdate_ || !forUpdate))
            return;
        partner_->loadFrontRow(n, forUpdate);
        return;
    }
    if (n < 1 || n > count_ || rowLen_ == 0) {
        loaded_row_ = -1;
        forUpdate_ = 0;
        clearRowSource();
        return;
    }
    // A loaded row serves again unless it was loaded for reading and is now wanted for update. The
    // reverse request keeps the update mode, and with it the changes that are not stored yet.
    if (n == loaded_row_ && (forUpdate_ || !forUpdate))
        return;
    std::int32_t length = imageLength(n);
    std::int32_t offset = static_cast<std::int32_t>(rowPtr(n) - rowData_.data());
    if (forUpdate) {
        reserveRow(length);
        // The source is given as the block and an offset rather than as a pointer, because the
        // block can move when it grows.
        setRowSource(&rowData_, offset, length, true);
    } else {
        setRowSource(&rowData_, offset, length, false);
    }
    if (kind_ == LSTfixed)
        trimToEnd();  // the slot's padding after the end tag is not part of the row
    loaded_row_ = n;
    forUpdate_ = forUpdate ? 1 : 0;
    clearChanged(0);
}

// ---- rows -----------------------------------------------------------------------------------------------

bool qlist::ensureRowExists()
{
    // A row always shows one line, but its storage is made on first use. max_ leaves its row mark
    // of -1 while grow runs and gets it back before the result is checked.
    if (!isRow() || count_ >= 1)
        return true;
    max_ = LSTmaxRows;
    int e = grow(1, -1);
    max_ = -1;
    cur_ = 1;
    if (e != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    return true;
}

std::int32_t qlist::mapRow(std::int32_t row) const
{
    if (row == -1)
        return isRow() ? 1 : cur_;
    return row;
}

int qlist::setRowCount(std::int32_t n, bool compact)
{
    if (isRow() || n < 0)
        return 1;
    if (n > count_)
        return grow(n, -1);
    if (n < count_)
        shrink(n, compact);
    return 0;
}

// Cuts the list down to n rows; n must not be above count_, which setRowCount sees to. Objects in
// the dropped rows end first, while their images can still be read.
void qlist::shrink(std::int32_t n, bool compact)
{
    if (partner_) {
        partner_->shrinkFor(n);
        return;
    }
    if (!workList_)
        endRowObjects(n + 1, count_);
    unloadRow();
    if (isFixedKind()) {
        used_ = (n + 1) * rowLen_;
    } else if (n == 1 && compact && !followers_) {
        // When a single row stays and there are no followers, the storage is rebuilt around it.
        // The row waits in a work list while this list's block is dropped and made anew. workList_
        // keeps that helper from ending the row's objects when it goes, as they live on in this
        // list.
        qlist tmp(LSTstandard);
        tmp.workList_ = 1;
        tmp.setRecordDefinition(definition(), false, false);
        tmp.kind_ = kind_;
        if (tmp.grow(1, -1) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
        tmp.copyRow(1, *this, 1);
        resetRows();
        if (grow(1, -1) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
        copyRow(1, tmp, 1);
        setChangedFlag();
    } else {
        // Goes from the last row down. In a list stored in row order, the image removed is then
        // the last in the block and nothing moves. The count falls with each step, so that
        // resizeImage no longer corrects offsets of rows already gone.
        for (std::int32_t k = count_; k > n; --k) {
            resizeImage(k, 0, nullptr);
            count_ = k - 1;
        }
        std::int32_t want = n * 4 + 160;
        if (rowOffsets_.size() > want)
            rowOffsets_.setSize(want);
    }
    // The block is cut down when it has more than 100 spare bytes, and 100 are kept for the next
    // rows.
    if (rowLen_ != 0 && rowData_.size() > used_ + 100)
        rowData_.setSize(used_ + 100);
    count_ = n;
    if (cur_ > n)
        cur_ = n;
    notifyChange(LSTchangeRows);
    followersSetCount(n);
}

int qlist::addRow(std::int32_t* rowOut)
{
    if (isRow())
        return 1;
    if (count_ >= max_)
        return LSTerrFull;
    int e = grow(count_ + 1, -1);
    if (e == 0 && rowOut)
        *rowOut = count_;
    return e;
}

// Inserts a row in front of position, or adds it at the end when position lies outside 1 to count_
// + 1. With 3 rows, positions 4 and 9 both give row 4. The new row stays empty when there is
// neither a text nor a value other than 0.
int qlist::insertRow(std::int32_t position, const strxxx* text, std::int32_t value, std::int32_t* rowOut)
{
    if (isRow())
        return 1;
    if (count_ >= max_)
        return LSTerrFull;
    std::int32_t p = position >= 1 && position <= count_ + 1 ? position : count_ + 1;
    int e = grow(count_ + 1, p);
    if (e != 0)
        return e;
    if (text || value)
        setTextRow(p, text, value, true);
    if (rowOut)
        *rowOut = p;
    return 0;
}

// Removes row n's image (and offset entry); the count drops by one.
void qlist::removeRowStorage(std::int32_t n)
{
    // The count is lowered last, because both ways of closing the gap still use the old one. For
    // the variable kinds the image goes before its offset entry, which resizeImage needs to find
    // it.
    if (isFixedKind()) {
        std::memmove(rowPtr(n), rowPtr(n + 1), static_cast<std::size_t>(count_ - n) * rowLen_);
        used_ -= rowLen_;
    } else {
        resizeImage(n, 0, nullptr);
        std::int32_t* off = offsets();
        std::memmove(off + n, off + n + 1, static_cast<std::size_t>(count_ - n) * 4);
    }
    --count_;
}

// Drops the storage without writing a loaded row back, so callers that want its changes kept must
// unload it first. With rowLen_ at 0, prepare builds new storage on the next growth.
void qlist::resetRows()
{
    loaded_row_ = -1;
    forUpdate_ = 0;
    clearRowSource();
    rowOffsets_.setSize(0);
    rowData_.setSize(0);
    count_ = cur_ = rowLen_ = used_ = 0;
    outOfOrder_ = 0;
}

void qlist::clearAllRows()
{
    // Clearing every row ends the smart state: the list takes its partner's kind (the rows
    // loaded next are its rows as they are, not insertions).
    if (partner_)
        setSmart(false);
    if (!workList_)
        endRowObjects(1, count_);
    if (loaded_row_ >= 1)
        unloadRow();
    resetRows();
    propertyObject_ = 0;
    notifyChange(LSTchangeRows);
    followersSetCount(0);
}

// Gives row n the empty image again, which also clears its flag byte. Row 0 is accepted here as
// well.
int qlist::blankRow(std::int32_t n)
{
    if (partner_)
        return partner_->blankFor(n);
    if (n < 0 || n > count_ || rowLen_ == 0)
        return 1;
    unloadRow();
    handle empty;
    emptyImage(empty);
    if (isFixedKind())
        std::memcpy(rowPtr(n), empty.data(), static_cast<std::size_t>(rowLen_));
    else
        resizeImage(n, rowLen_, empty.data());
    notifyChange(LSTchangeRows);
    return 0;
}

// Stores the buffer's values into row n column by column, by position. A column for which the
// buffer gives no value keeps its cell. In a fixed list a cell that doesn't fit is left as it was
// and reported through the result, while the others are still stored.
int qlist::storeBufferRow(std::int32_t n, crb& buffer)
{
    if (kind_ == LSTtext || n < 0 || n > count_)
        return 1;
    if (n == 0 && partner_)
        return partner_->storeBufferRow(0, buffer);
    if (n == 0) {
        // Row 0 is not loadable: build the image in a work list of the same kind.
        qlist tmp(kind_);
        tmp.workList_ = 1;
        tmp.setRecordDefinition(definition(), false, false);
        if (tmp.grow(1, -1) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
        tmp.storeBufferRow(1, buffer);
        return copyRow(0, tmp, 1);
    }
    loadRow(n, true);
    int result = 0;
    for (int c = 1; c <= colCnt(); ++c) {
        fldval* v = buffer.getFieldVal(c, false);
        if (v && writeCell(c, *v, true, false) != 0)
            result = LSTrowTooLong;
    }
    storeLoaded();
    notifyChange(LSTchangeRows);
    return result;
}

int qlist::copyRow(std::int32_t toRow, qlist& from, std::int32_t fromRow)
{
    if (partner_)
        return partner_->copyRowFor(toRow, from, fromRow);
    if (toRow < 0 || toRow > count_ || fromRow < 0 || fromRow > from.count_ || rowLen_ == 0 ||
        from.storageRowLength() == 0)
        return 1;
    if (&from != this || fromRow != toRow)
        unloadRow();
    // The source's image has to include its pending changes before it is read.
    from.unloadRow();
    std::int32_t length = 0;
    const unsigned char* image = from.rowImage(fromRow, length);
    // The image is copied out because the source may be this same list, whose block can move while
    // the target row is resized or loaded.
    handle copy;
    if (!copy.setSize(length > 0 ? length : 1))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(copy.data(), image, static_cast<std::size_t>(length));
    copy.setLength(length);
    int result = 0;
    // Longer fixed rows than this list's are copied cell by cell: a cut image would lose columns.
    const bool fromFixed = from.storageKind() == LSTfixed || from.storageKind() == LSTfixedLayout;
    // Bytes can be copied as they are between two fixed kinds or two variable kinds, provided that
    // both or neither hold text rows and that a fixed image fits its slot. Other pairs go through
    // the cells.
    if (isFixedKind() == fromFixed && (kind_ == LSTtext) == (from.storageKind() == LSTtext) &&
        !(isFixedKind() && length > rowLen_)) {
        if (isFixedKind()) {
            std::memcpy(rowPtr(toRow), copy.data(), static_cast<std::size_t>(length));
            if (length < rowLen_)
                std::memset(rowPtr(toRow) + length, 0, static_cast<std::size_t>(rowLen_ - length));
            rowPtr(toRow)[rowLen_ - 1] = PRend;
        } else {
            resizeImage(toRow, length, copy.data());
        }
    } else {
        // Between storage kinds: cell by cell through the buffer.
        if (toRow < 1 && isFixedKind() && fromFixed)
            result = LSTrowTooLong;  // longer fixed rows, but row 0 cannot be loaded to take cells
        if (kind_ != LSTtext && from.storageKind() != LSTtext && toRow >= 1) {
            loadRow(toRow, true);
            from.loadRow(fromRow, false);
            for (int c = 1; c <= colCnt() && c <= from.colCnt(); ++c)
                if (fldval* v = from.getFieldVal(c, false))
                    if (writeCell(c, *v, true, false) != 0)
                        result = LSTrowTooLong;
            from.unloadRow();
            unloadRow();
        }
        // Cells don't carry the flag byte at position 1 of the image, so it is set by itself; the
        // byte-for-byte copy above brings it along.
        setRowFlags(toRow, copy.data()[1]);
    }
    notifyChange(LSTchangeRows);
    return result;
}

// The limit is held between the present row count and LSTmaxRows, so a lower request doesn't
// remove rows: with 10 rows, a request for 4 gives 10.
int qlist::setMaxRows(std::int32_t n)
{
    if (isRow())
        return 1;
    if (n < count_)
        n = count_;
    if (n > LSTmaxRows)
        n = LSTmaxRows;
    max_ = n;
    for (qfollower* f = followers_; f; f = f->next_)
        f->setMaxRows(n);
    notifyChange(LSTchangeRows);
    return 0;
}

// Accepts 0 and also the line just past the end, count_ + 1.
int qlist::setCurRow(std::int32_t n)
{
    if (isRow() || n < 0 || n > count_ + 1)
        return 1;
    cur_ = n;
    return 0;
}

// A header of 1 is what grow gives a new standard row, and storeImage goes back to it when nothing
// but the end tag is left. Text rows have a header of 9 and so count as filled, as do the rows of
// the fixed kinds.
bool qlist::isRowEmpty(std::int32_t n) const
{
    if (partner_)
        return partner_->frontRowEmpty(n);
    if (n < 1 || n > count_ || rowLen_ == 0)
        return true;
    return !isFixedKind() && rowPtr(n)[0] == 1;
}

// Moves n to the next row and loads it; a scan starts with n at 0. At the end n is 0 again and the
// result false, so the same variable can start a new scan.
bool qlist::nextRow(std::int32_t& n, bool skipEmpty, bool forUpdate)
{
    for (++n; n <= count_; ++n) {
        if (skipEmpty && isRowEmpty(n))
            continue;
        loadRow(n, forUpdate);
        return true;
    }
    n = 0;
    return false;
}

void qlist::followersSetCount(std::int32_t n)
{
    for (qfollower* f = followers_; f; f = f->next_) {
        if (n == 0)
            f->clearAllRows();
        else
            f->setRowCount(n, false);
    }
}

// ---- kind and definition --------------------------------------------------------------------------------

void qlist::setKind(int kind)
{
    if (kind == LSTsmart || kind < 0 || kind > 4 || kind == kind_)
        return;
    if (partner_)
        setSmart(false);
    // Asked again because leaving the smart state gives the list its partner's kind, which may be
    // the one wanted.
    if (kind == kind_)
        return;
    if (tableClass_) {
        delete tableClass_;
        tableClass_ = nullptr;
    }
    detachOwner();
    // The rows go before kind_ changes: their storage is laid out for the old kind and could not
    // be read under the new one.
    clearAllRows();
    clearFixedLayout();
    kind_ = kind;
    // Fixed slots need columns of a bounded size. Character and binary columns longer than 255 are
    // cut to 255, and columns for pictures, lists, row definitions and objects become character
    // columns. The definition itself is changed, so the buffer is set up again afterwards.
    if ((kind == LSTfixed || kind == LSTfixedLayout) && definition()) {
        recdef& def = *definition();
        for (int c = 1; c <= RECDEFcolumnCount(&def); ++c) {
            fftdesc t;
            RECDEFgetColumnType(&def, c, t);
            if ((t.type == fftChar || t.type == fftBinary) && t.length > 255) {
                t.length = 255;
                RECDEFsetColumnType(def, c, t);
            } else if (t.type == fftPicture || t.type == fftList || t.type == fftRowDef || t.type == fftObject) {
                t = fftdesc{fftChar, 0, 0};
                RECDEFsetColumnType(def, c, t);
            }
        }
        crb::redefine();
    }
}

void qlist::redefine(int kind)
{
    clearDefinition();
    setKind(kind);
}

void qlist::clearDefinition()
{
    if (partner_)
        setSmart(false);
    detachOwner();
    delete tableClass_;
    tableClass_ = nullptr;
    clearAllRows();
    if (definition())
        RECDEFclearAll(*definition());
    freeColumnSources();
    crb::redefine();
    notifyChange(LSTchangeDefinition);
}

// Switches between a list and a row, which is marked by max_ at -1. Turning into a list keeps the
// single line. Turning into a row keeps the current line: with 5 rows and cur_ at 3, row 3 becomes
// row 1 and the others go. When cur_ is 0 or past the end, row 1 stays.
void qlist::setIsRow(bool row)
{
    if (row == isRow())
        return;
    if (row && partner_)
        setSmart(false);
    if (!row) {
        max_ = LSTmaxRows;
        cur_ = 1;
        return;
    }
    max_ = LSTmaxRows;
    if (count_ == 0) {
        if (grow(1, -1) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
    } else {
        if (cur_ > 1 && cur_ <= count_) {
            // The current line's row becomes row 1.
            unloadRow();
            qlist tmp(kind_);
            tmp.workList_ = 1;
            tmp.setRecordDefinition(definition(), false, false);
            if (tmp.grow(1, -1) != 0)
                ERRoutOfMemory(moduleTag, __LINE__);
            tmp.copyRow(1, *this, cur_);
            copyRow(1, tmp, 1);
        }
        shrink(1, true);
        // The kept line loses its two lowest flag bits; the other flags stay.
        setRowFlags(1, getRowFlags(1) & ~3);
    }
    max_ = -1;
    cur_ = 1;
}

int qlist::setSmart(bool on)
{
    if (on) {
        if (partner_)
            return 0;
        // A row and a text list can't be smart; the refusal is reported as 1.
        if (isRow() || kind_ == LSTtext)
            return 1;
        new smartlist(*this);
        return 0;
    }
    if (!partner_)
        return 0;
    smartlist* p = partner_;
    // The partner hands the list back before it is deleted, since the rows are in its storage.
    p->unsmart();
    delete p;
    return 0;
}

std::int32_t qlist::storageRowLength() const { return partner_ ? partner_->rowLen_ : rowLen_; }

int qlist::storageKind() const { return partner_ ? partner_->kind_ : kind_; }

int qlist::setRecordDefinition(recdef* definition, bool owns, bool copy, bool keepRows)
{
    // A smart list whose rows are kept stays smart: the partner's rows and the saved old contents
    // of its changed rows are packed images, read through the new columns by position as the
    // rows of any variable kind are. Fixed rows have no room for another layout, so there the
    // list becomes an ordinary list first.
    if (partner_ && (!keepRows || partner_->isFixedKind()))
        setSmart(false);
    if (!keepRows)
        clearAllRows();
    else
        unloadRow();
    int e = setRecDef(definition, owns, copy);
    if (partner_ && e == 0) {
        // The partner reads the same images, so it needs the same columns; it gets a copy of the
        // definition and keeps its rows.
        if (partner_->setRecordDefinition(this->definition(), false, true, true) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
    }
    if (isFixedKind() && rowLen_ != 0) {
        // Fixed rows kept only while they still fit the new columns.
        std::int32_t size = fixedRowSize(1);
        // The size is raised to 3 as prepare does, otherwise a very small layout would look
        // changed and lose its rows.
        if ((size < 3 ? 3 : size) != rowLen_)
            clearAllRows();
        else if (kind_ == LSTfixedLayout)
            computeFixedLayout(1);
    }
    return e;
}

// ---- cells ----------------------------------------------------------------------------------------------

void qlist::getColVal(std::int32_t row, int col, std::int32_t type, int subtype, fldval& out)
{
    // Columns 401 to 405 name no cell but facts about the list: current line, row count, row
    // limit, flag 0 of the row, and the row number. Type 127 asks for the value in the type it
    // has; other types are converted to.
    if (col >= 401 && col <= 405) {
        std::int32_t x = 0;
        switch (col) {
        case 401: x = isRow() ? 1 : cur_; break;
        case 402: x = isRow() ? 1 : count_; break;
        case 403: x = max_; break;
        case 404: x = getRowFlag(mapRow(row), 0) ? 1 : 0; break;
        default: x = row; break;
        }
        out.setLong(x);
        if (type != 127)
            out.conv(type, subtype);
        return;
    }
    ensureRowExists();
    row = mapRow(row);
    // A cell outside the list reads as an empty value of the wanted type, or an empty character
    // value for type 127. A text list has no columns to check, so a column of 1 or more gives the
    // row's text.
    if (row < 1 || row > count_ || col < 1 || (kind_ != LSTtext && col > colCnt())) {
        if (type == 127)
            out.setEmpty(fftChar, 0);
        else
            out.setEmpty(type, subtype);
        return;
    }
    if (kind_ == LSTtext) {
        str255 text;
        std::int32_t value = 0;
        getTextRow(row, text, value);
        out.setChar(text, 0);
        if (type != 127 && type != fftChar)
            out.conv(type, subtype);
        return;
    }
    // A cell of the plain kinds comes straight from its row's image, unless a row is loaded for
    // update (its changes are not in the image yet).
    std::int32_t length = 0;
    const unsigned char* image = loaded_row_ >= 1 && forUpdate_ ? nullptr : rowImage(row, length);
    // When the image can't supply the cell directly, the row is loaded and the buffer gives it.
    if (image && cellFromImage(image, length, col, out)) {
        if (type != 127)
            out.conv(type, subtype);
    } else {
        loadRow(row, false);
        putFieldVal(col, type, subtype, out, true);
    }
    // The buffer's value belongs to the loaded row and changes with the next
    // load: the caller gets a copy of its own.
    if (out.storage() > fvsInline && !out.owns())
        out.makeOwnCopy();
}

// Gives the buffer's own value, not a copy, so it is good until another row is loaded. Null stands
// for a text list or a cell outside the list.
fldval* qlist::getColValRef(std::int32_t row, int col, bool forUpdate)
{
    ensureRowExists();
    row = mapRow(row);
    if (kind_ == LSTtext || row < 1 || row > count_ || col < 1 || col > colCnt())
        return nullptr;
    if (forUpdate || loaded_row_ != row)
        loadRow(row, forUpdate);
    return getFieldVal(col, false);
}

// Writes a cell by the cheapest way that applies: a smart cell that would not change is skipped,
// the next cell of the last row is appended to its image, and the rest goes through the loaded
// row. Of the columns 401 to 405, three can be set; 402 and 405 are accepted without effect.
int qlist::putColVal(std::int32_t row, int col, fldval& v, bool takeOwned)
{
    if (col >= 401 && col <= 405) {
        switch (col) {
        case 401: return setCurRow(v.getLong());
        case 403: return setMaxRows(v.getLong());
        case 404: return setRowFlag(mapRow(row), v.getLong() != 0, 0);
        default: return 0;
        }
    }
    ensureRowExists();
    row = mapRow(row);
    if (row < 1 || row > count_ || col < 1 || col > RECDEFmaxColumns)
        return 1;
    if (kind_ == LSTtext) {
        str255 text;
        std::int32_t value = 0;
        // The row's number value is read first and written back with the new text, so that setting
        // the cell doesn't lose it.
        getTextRow(row, text, value);
        str255 newText;
        v.getChar(newText);
        return setTextRow(row, &newText, value, false);
    }
    if (col > colCnt())
        return 1;
    if (partner_ && unchangedSmartCell(row, col, v))
        return 0;
    if (appendCell(row, col, v, takeOwned)) {
        // What storing the loaded row would have told as well.
        notifyChange(LSTchangeCell);
        notifyChange(LSTchangeRows);
        return 0;
    }
    loadRow(row, true);
    // Done after the row is loaded and before the write, while the cell still holds its former
    // value.
    endCellObject(col, v);
    if (int e = writeCell(col, v, true, false, takeOwned))
        return e;
    notifyChange(LSTchangeCell);
    return 0;
}

// Filling in a new row costs most when it goes through the buffer: each cell loads the row for
// update and the next row packs it back. While the last row is filled in column order (its
// entries cover the columns before col, its end tag is the last byte of the row storage), the
// cell's entry is the one the packer would append: it goes straight before the end tag, and the
// header takes the length as storing the row would. False, nothing changed, for anything else.
bool qlist::appendCell(std::int32_t row, int col, fldval& v, bool takeOwned)
{
    // The walk over the entries before col grows with col; wide rows take the general path.
    constexpr int widest = 32;
    if (kind_ != LSTstandard || row != count_ || loaded_row_ >= 1 || col > widest || col > n_ || fixed_ ||
        calcColumns_ || fileClass_)
        return false;
    const std::int32_t at = offsets()[row];
    unsigned char* image = rowData_.data() + at;
    const int h = image[0];
    const std::int32_t length = imageLengthAt(image);
    const std::int32_t body = length - 1 - h;  // the entries and the end tag
    // The header must have the size headerFor would choose, and the image must end the block, so
    // that growing it moves no other image.
    if (body < 1 || h != headerFor(body) || static_cast<std::int64_t>(at) + length != used_)
        return false;
    std::int32_t end = h + 1;
    int covered = 1;  // the first column after the entries walked
    // Counts the columns covered so far. With entries for columns 1 and 2, covered reaches 3 at
    // the end tag, and column 3 can be appended; column 4 can't, as column 3 has no entry yet. A
    // run adds as many columns as its count byte says.
    while (image[end] != PRend) {
        const std::int32_t s = PRentrySize(image + end, length - end);
        if (s < 0 || end + 1 + static_cast<std::int64_t>(s) >= length)
            return false;
        covered += PRisRun(image[end]) ? image[end + 1] : 1;
        if (covered > col)
            return false;
        end += 1 + s;
    }
    if (covered != col || end != length - 1)
        return false;
    // The converted value may live in this buffer and the entry may point into that value, so it
    // has to last until the bytes are copied.
    fldvalbuf work;
    PRentryBytes entry;
    fldval* value = convertForColumn(col, v, work);
    if (!value || !entryBytes(cols_[col], *value, entry))
        return false;
    const std::int32_t add = entry.headLength + entry.dataLength;
    const unsigned char* block = rowData_.data();
    // The 4 covers the most the header can grow, from 1 to 5. Data that already lies in this block
    // is refused, because the block may move before it is copied.
    if (static_cast<std::int64_t>(used_) + add + 4 > LSTmaxBytes ||
        (entry.data && entry.data >= block && entry.data < block + rowData_.size()))
        return false;
    // For a new row, header 1 and body 1 make 3 bytes. A 6-byte entry gives body 7, so the header
    // becomes 2, the length 10, and used_ rises by 7.
    const int nh = headerFor(body + add);
    const std::int32_t newLength = 1 + nh + body + add;
    // Grows by half again, as adding rows does: rows filled one cell at a time stay linear.
    if (!reserveRowData(static_cast<std::int64_t>(used_) + newLength - length))
        return false;
    used_ += newLength - length;  // the last image: nothing after it moves
    // Found again from its offset, as making room may have moved the block.
    image = rowData_.data() + at;
    // A larger header pushes the entries along. The old end tag is left out, since the new entry
    // takes its place and a new tag is written behind it.
    if (nh != h)
        std::memmove(image + 1 + nh, image + 1 + h, static_cast<std::size_t>(body - 1));
    // Byte 0 comes first, because writeHeaderLength takes the width of the length field from it.
    // The flag byte at 1 isn't touched.
    image[0] = static_cast<unsigned char>(nh);
    writeHeaderLength(image, newLength);
    unsigned char* p = image + nh + body;
    std::memcpy(p, entry.head, static_cast<std::size_t>(entry.headLength));
    if (entry.dataLength > 0)
        std::memcpy(p + entry.headLength, entry.data, static_cast<std::size_t>(entry.dataLength));
    p[add] = PRend;
    // An object given up to the cell lives on in its bytes.
    if (takeOwned && v.storage() == fvsObject)
        if (FVALobjectOps* ops = FVALobjectOpsGet(); ops && ops->keep)
            ops->keep(v.getObject(false));
    return true;
}

int qlist::assignCell(std::int32_t row, int col, fldval& v)
{
    if ((col >= 401 && col <= 405) || kind_ == LSTtext)
        return putColVal(row, col, v);
    ensureRowExists();
    row = mapRow(row);
    if (row < 1 || row > count_ || col < 1 || col > colCnt())
        return 1;
    loadRow(row, true);
    endCellObject(col, v);
    if (int e = writeCell(col, v, false, true))
        return e;
    notifyChange(LSTchangeCell);
    return 0;
}

// Writes a cell and adds rows up to the one named when it lies past the end; a row above max_
// gives -4. If asked, the named row is filled from variables first. With 3 rows and row 6, rows 4
// and 5 stay empty.
int qlist::putColValGrow(std::int32_t row, int col, fldval& v, bool fromVariables, void* context)
{
    // Columns outside the definition are ignored (below 1 they would be the row image's header).
    if (col < 1 || col > colCnt())
        return 0;
    if (isRow()) {
        ensureRowExists();
        row = 1;
    } else {
        if (row > max_)
            return -4;
        if (row > count_) {
            if (int e = grow(row, -1))
                return e;
            if (fromVariables)
                variablesToRow(context, row, nullptr, 0, 0);
        }
    }
    loadRow(row, true);
    if (int e = writeCell(col, v, true, false))
        return e;
    notifyChange(LSTchangeCell);
    return 0;
}

// Reads a row as a text and a number. A text list takes the text from byte 11 on, cut to what the
// string can hold, and the number from bytes 6 to 9. Other kinds give column 1 as text and the
// number 0, which also stands for a missing row.
void qlist::getTextRow(std::int32_t n, strxxx& text, std::int32_t& value)
{
    text.set("", STRtagOs);
    value = 0;
    if (n < 1 || n > count_ || storageRowLength() == 0) {
        if (n == 0 && kind_ == LSTtext && rowLen_ != 0) {
            const unsigned char* p = rowPtr(0);
            std::int32_t length = imageLength(0);
            if (length > 11)
                text.set(p + 11, length - 11 > text.capacity() ? text.capacity() : length - 11, STRtagOs);
            std::memcpy(&value, p + 6, 4);
        }
        return;
    }
    if (kind_ == LSTtext) {
        unloadRow();
        const unsigned char* p = rowPtr(n);
        std::int32_t length = imageLength(n);
        if (length > 11)
            text.set(p + 11, length - 11 > text.capacity() ? text.capacity() : length - 11, STRtagOs);
        unsigned char v[4];
        std::memcpy(v, p + 6, 4);
        value = static_cast<std::int32_t>(v[0] | v[1] << 8 | v[2] << 16 | static_cast<std::uint32_t>(v[3]) << 24);
        return;
    }
    fldvalbuf cell;
    getColVal(n, 1, fftChar, 0, cell);
    cell.getChar(text);
}

int qlist::setTextRow(std::int32_t n, const strxxx* text, std::int32_t value, bool keepListCells)
{
    if (n < 0 || n > count_ || (n == 0 && kind_ != LSTtext) || storageRowLength() == 0)
        return 1;
    if (kind_ == LSTtext) {
        unloadRow();
        str255 os;
        if (text) {
            os = *text;
            os.convertCharset(STRtagOs);
        }
        // The new image is built in a handle of its own, since resizeImage may move the block. The
        // first 11 bytes are copied from the old row to keep its header and flags; resizeImage
        // then writes the new length. A text of 5 characters gives 16 bytes.
        std::int32_t length = 11 + os.length();
        handle image;
        if (!image.setSize(length))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(image.data(), rowPtr(n), 11);
        // The number is kept lowest byte first, unlike the length in the same header: 258 is
        // stored as 02 01 00 00.
        image.data()[6] = static_cast<unsigned char>(value);
        image.data()[7] = static_cast<unsigned char>(value >> 8);
        image.data()[8] = static_cast<unsigned char>(value >> 16);
        image.data()[9] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> 24);
        image.data()[10] = PRend;
        std::memcpy(image.data() + 11, os.chars(), static_cast<std::size_t>(os.length()));
        resizeImage(n, length, image.data());
        notifyChange(LSTchangeRows);
        return 0;
    }
    if (colCnt() < 1)
        return 1;
    loadRow(n, true);
    // Lets insertRow leave a first column that holds a list alone, instead of overwriting it with
    // text.
    if (keepListCells) {
        fldval* cell = getFieldVal(1, false);
        if (cell && cell->type() == fftList)
            return 0;
    }
    fldvalbuf v;
    if (text)
        v.setChar(*text, 0);
    else
        v.setEmpty(fftChar, 0);
    if (int e = writeCell(1, v, true, false))
        return e;
    notifyChange(LSTchangeRows);
    return 0;
}

// ---- other ------------------------------------------------------------------------------------------------

int qlist::swapContents(qlist& other)
{
    if (&other == this)
        return 0;
    if (isRow() != other.isRow())
        return 1;
    // Loaded rows are not exchanged, so both lists store theirs first; the row state on both sides
    // is reset below.
    unloadRow();
    other.unloadRow();
    crb::swap(other);
    std::swap(cur_, other.cur_);
    std::swap(count_, other.count_);
    std::swap(max_, other.max_);
    std::swap(kind_, other.kind_);
    std::swap(propertyObject_, other.propertyObject_);
    std::swap(rowLen_, other.rowLen_);
    std::swap(rowOffsets_, other.rowOffsets_);
    std::swap(used_, other.used_);
    std::swap(rowData_, other.rowData_);
    std::swap(outOfOrder_, other.outOfOrder_);
    std::swap(owner_, other.owner_);
    std::swap(nameMatch_, other.nameMatch_);
    std::swap(sources_, other.sources_);
    std::swap(sourceCount_, other.sourceCount_);
    std::swap(tableClass_, other.tableClass_);
    std::swap(storedRef_, other.storedRef_);
    std::swap(partner_, other.partner_);
    // A partner points back at its list, which is now the other one.
    if (partner_)
        partner_->front_ = this;
    if (other.partner_)
        other.partner_->front_ = &other;
    loaded_row_ = other.loaded_row_ = -1;
    clearRowSource();
    other.clearRowSource();
    // Followers stay with their list object and don't travel with the rows, so they are fitted to
    // the new count.
    followersSetCount(count_);
    other.followersSetCount(other.count_);
    notifyChange(LSTchangeRows);
    other.notifyChange(LSTchangeRows);
    return 0;
}

// Converts the text cells of all rows, and of lists inside cells, between the internal and the
// system character set. Each row is loaded for update and stored when the next one is loaded; the
// final unloadRow stores the last.
void qlist::convertText(bool fromOs, bool toOs)
{
    // Text lists keep their rows in the OS set already.
    if (fromOs == toOs || storageRowLength() == 0 || kind_ == LSTtext)
        return;
    for (std::int32_t n = 1; n <= count_; ++n) {
        loadRow(n, true);
        for (int c = 1; c <= colCnt(); ++c) {
            fldval* v = getFieldVal(c, false);
            if (!v || v->isNull() || v->isEmpty())
                continue;
            if (v->type() == fftChar) {
                const unsigned char* data;
                std::int32_t length;
                int encoding;
                int subtype = v->subtype();
                fldvalbuf work;
                if (toOs) {
                    work.assign(*v);
                    work.makeOwnCopy();
                    work.convCharset(STRtagOs);
                    work.getCharPtr(data, length, encoding);
                    v->setCharData(STRtagInternal, data, length, subtype);  // stored as they are
                } else {
                    v->getCharPtr(data, length, encoding);
                    // The stored bytes are in the system set although the cell doesn't say so.
                    // They are labelled as such in a work value, converted there and put back.
                    work.setCharData(STRtagOs, data, length, subtype);
                    work.convCharset(STRtagInternal);
                    work.getCharPtr(data, length, encoding);
                    v->setCharData(STRtagInternal, data, length, subtype);
                }
                markChanged(c);
            } else if (v->type() == fftList) {
                if (qlist* inner = v->getList(false, true, false)) {
                    inner->convertText(fromOs, toOs);
                    markChanged(c);
                }
            }
        }
    }
    unloadRow();
}

void qlist::detachOwner() { setOwner(nullptr); }

void qlist::setOwner(void* instance)
{
    // While the old instance is being closed, calls that come back here are ignored. owner_
    // already names the new instance by then, so the closing can't undo the change.
    if (detaching_ || instance == owner_)
        return;
    void* old = owner_;
    owner_ = instance;
    const LSTinstanceServices& is = LSTinstanceServicesGet();
    if (old && is.isValid && is.requestClose && is.isValid(old)) {
        detaching_ = 1;
        is.requestClose(old);
        detaching_ = 0;
    }
    if (instance)
        nameMatch_ = 0;
}

bool qlist::restoreTableInstance()
{
    const LSTinstanceServices& is = LSTinstanceServicesGet();
    if (!storedRef_ || !is.fromStoredRef)
        return false;
    // A class named by bytes from outside is made only when it is allowed for that.
    if (!storedTrusted_) {
        str255 name;
        if (fldval* v = storedRef_->getFieldVal(1, false))
            v->getChar(name);
        if (name.isEmpty() || !is.allowedClass || !is.allowedClass(name))
            return false;
    }
    // Packed just before use, so that the bytes and length handed over describe the reference as
    // it now is.
    storedRef_->packRow(false, false);
    void* instance = is.fromStoredRef(*this, storedRef_->rowBytes(), storedRef_->packedLength());
    if (!instance)
        return false;
    setOwner(instance);
    return true;
}

void qlist::getTableClassName(strxxx& out) const
{
    if (tableClass_)
        out = *tableClass_;
    else
        out.set("", STRtagInternal);
}

void qlist::setTableClassName(const strxxx& name)
{
    // A stored reference belongs to the class named before, so it goes with the old name.
    freeStoredRef();
    if (name.isEmpty()) {
        delete tableClass_;
        tableClass_ = nullptr;
        return;
    }
    if (!tableClass_)
        tableClass_ = new str255;
    *tableClass_ = name;
}

void qlist::freeStoredRef()
{
    delete storedRef_;
    storedRef_ = nullptr;
}

void qlist::addFollower(qfollower& f)
{
    // A smart list's followers follow its partner, which holds the rows.
    if (partner_) {
        partner_->addFollower(f);
        return;
    }
    // A follower belongs to one list at a time and leaves its former one before its links are
    // reused.
    if (f.root_)
        f.root_->removeFollower(f);
    f.root_ = this;
    f.prev_ = nullptr;
    f.next_ = followers_;
    if (followers_)
        followers_->prev_ = &f;
    followers_ = &f;
    f.max_ = max_;
    // The newcomer is brought to this list's row count at once, since grow and shrink later pass
    // on changes that assume equal counts.
    if (f.count_ != count_) {
        if (count_ == 0)
            f.clearAllRows();
        else if (f.count_ < count_)
            f.grow(count_, -1);
        else
            f.shrink(count_, false);
    }
}

void qlist::removeFollower(qfollower& f)
{
    if (partner_ && f.root_ == partner_) {
        partner_->removeFollower(f);
        return;
    }
    if (f.root_ != this)
        return;
    // Without a predecessor the follower is the head of the chain, so the head moves on instead.
    if (f.prev_)
        f.prev_->next_ = f.next_;
    else
        followers_ = f.next_;
    if (f.next_)
        f.next_->prev_ = f.prev_;
    f.next_ = f.prev_ = nullptr;
    f.root_ = nullptr;
}

int qlist::getRowStatus(std::int32_t n) const
{
    return partner_ && n >= 1 && n <= count_ ? partner_->rowStatus(n, 0) : 0;
}

// Records the change in the list and, for a watched list, in the watcher's change table. A cell
// change ends with the list's own mark: the watcher learns of it when the row is stored, for which
// loadRow sends LSTchangeRows.
void qlist::notifyChange(int kind)
{
    listChanged_ = 1;
    if (kind == LSTchangeDefinition)
        ++definitionChanges_;
    if (kind == LSTchangeCell || !watcher() || watchColumn() <= 0)
        return;
    const CRBwatchServices& ws = CRBwatchServicesGet();
    // The watcher is checked together with its serial before its table is asked for, as it may
    // have ended in the meantime.
    if (!ws.isValid || !ws.changeTable || !ws.isValid(watcher(), watcherSerial()))
        return;
    instchangetable* table = ws.changeTable(watcher());
    if (!table || !table->entries || watchColumn() >= table->count)
        return;
    if (kind == LSTchangeSelection)
        table->entries[watchColumn()].selectionChanged = 1;
    else
        table->entries[watchColumn()].changed = 1;
}

// ---- copying ----------------------------------------------------------------------------------------------

int qlist::copyFrom(const qlist& other)
{
    if (&other == this)
        return 0;
    qlist& src = const_cast<qlist&>(other);
    // The source is copied from its images, so its loaded row is stored first; this is why the
    // const is cast away.
    src.unloadRow();
    // The own partner is dropped without handing its rows back, since they are about to be
    // replaced. The list becomes a plain standard one for the clearing that follows.
    if (partner_) {
        unloadRow();
        delete partner_;
        partner_ = nullptr;
        kind_ = LSTstandard;
        resetRows();
    }
    detachOwner();
    clearAllRows();
    freeColumnSources();
    // Reset after clearAllRows, which marks the list as changed.
    listChanged_ = 0;
    int e = crb::copyFrom(src, false);
    if (e != 0)
        return e;
    if (src.rowLen_ != 0) {
        if (!rowData_.copyFrom(src.rowData_) || (!src.isFixedKind() && !rowOffsets_.copyFrom(src.rowOffsets_)))
            ERRoutOfMemory(moduleTag, __LINE__);
    }
    cur_ = src.cur_;
    count_ = src.count_;
    max_ = src.max_;
    kind_ = src.kind_;
    propertyObject_ = src.propertyObject_;
    rowLen_ = src.rowLen_;
    used_ = src.used_;
    outOfOrder_ = src.outOfOrder_;
    // The layout is computed again from the copied columns rather than taken over.
    if (kind_ == LSTfixedLayout && rowLen_ != 0)
        computeFixedLayout(1);
    nameMatch_ = src.nameMatch_;
    const LSTrefServices& rs = LSTrefServicesGet();
    if (src.sources_ && rs.copy) {
        growSources(src.sourceCount_);
        for (int c = 1; c <= src.sourceCount_; ++c) {
            if (src.sources_[c].ref)
                sources_[c].ref = rs.copy(*src.sources_[c].ref);
            sources_[c].boundToItem = src.sources_[c].boundToItem;
            sources_[c].itemSerial = src.sources_[c].itemSerial;
            sources_[c].callId = src.sources_[c].callId;
        }
    }
    const LSTinstanceServices& is = LSTinstanceServicesGet();
    if (src.owner_ && is.copyTableInstance)
        owner_ = is.copyTableInstance(*this, src.owner_);
    if (src.tableClass_)
        setTableClassName(*src.tableClass_);
    // Comes after the class name, because setTableClassName frees the stored reference.
    if (src.storedRef_) {
        int error = 0;
        storedRef_ = crb::crbCopy(*src.storedRef_, error);
    }
    loaded_row_ = -1;
    forUpdate_ = 0;
    clearRowSource();
    // A smart source has its rows in its partner, so this list gets a partner made from that one.
    if (src.partner_)
        smartlist::copyOf(*this, *src.partner_);
    return 0;
}
