// Direct readers of a packed row (no values are made) and whole-row walks.
#include <cstring>

#include "core/byteorder.h"
#include "core/errors.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"

namespace {

constexpr const char* moduleTag = "DMROWREAD";

// Backing byte for entries of class PRclassOne, whose value 1 lies in the tag alone. locateEntry
// hands out its address so that such an entry reads like one with a data byte, and readText
// compares against that address to tell it from bytes inside the row.
const unsigned char oneByte = 1;

// A run is one tag with code 0 followed by a count byte, so it stands for several neighbouring
// columns and holds no data of its own.
bool isRun(unsigned char tag) { return PRcodeOf(tag) == 0 && PRclassOf(tag) <= PRclassNull; }

}  // namespace

// Whether column c must be read from the row (its value does not hold newer data).
static bool readsRow(const crbcol& d) { return d.notLoaded || (d.state & crbRaw); }

// The offset of column c's tag in the packed row. True does not mean that the column has data: the
// offset may be that of a run or of the end marker, so callers must look at the tag first.
bool crb::entryAt(int c, std::int32_t& position)
{
    if (c < 1 || !src_ || packedLen_ <= 0 || (c > n_ && !growColumns(c)))
        return false;
    // Offsets are worked out on demand; cols_[c].offset may be read only after this call.
    buildOffsets(c);
    position = cols_[c].offset;
    return position >= 0 && position < packedLen_;
}

// False means that there is no entry to look at. True can still leave data null (end marker, run,
// a class without plain data, or a size that does not fit the row), so the readers below test data
// and ignore the result. The pointer goes into the row itself, nothing is copied.
bool crb::locateEntry(int c, int& code, const unsigned char*& data, std::int32_t& length)
{
    code = 0;
    data = nullptr;
    length = 0;
    std::int32_t pos;
    if (!entryAt(c, pos))
        return false;
    const unsigned char* row = rowBytes();
    unsigned char tag = row[pos];
    if (tag >= PRend || isRun(tag))
        return true;
    code = PRcodeOf(tag);
    std::int32_t s = entryDataSize(pos);
    // Summed in 64 bits, because a damaged entry could give a size near the 32-bit maximum, and
    // the sum would then wrap round and pass the check.
    if (s < 0 || pos + 1 + static_cast<std::int64_t>(s) > packedLen_)
        return true;
    switch (PRclassOf(tag)) {
    case PRclassFixed:
        data = row + pos + 1;
        length = DMpackedSize(code);
        break;
    case PRclassVar: {
        int prefix;
        // The prefix is counted from the tag, so no extra 1 is added here as it is for a fixed
        // entry.
        DMreadLength(row + pos, packedLen_ - pos, prefix, length);
        data = row + pos + prefix;
        break;
    }
    case PRclassOne:
        code = PRcodeByte;
        data = &oneByte;
        length = 1;
        break;
    default: break;
    }
    return true;
}

// Looks at the packed row alone, even when the column's value holds newer data. Entries that are
// not of the variable class give null and length 0.
void crb::columnBytes(int c, const unsigned char*& data, std::int32_t& length)
{
    data = nullptr;
    length = 0;
    std::int32_t pos;
    if (!entryAt(c, pos))
        return;
    unsigned char tag = rowBytes()[pos];
    if (tag >= PRend || PRclassOf(tag) != PRclassVar || PRcodeOf(tag) == 0)
        return;
    int code;
    locateEntry(c, code, data, length);
}

// Takes a loaded value when it is current, else decodes the entry in place. Missing, null and
// non-integer entries give 0. A byte is unsigned (FF gives 255) while a short keeps its sign (FF
// FE gives -2).
std::int32_t crb::readLong(int c)
{
    if (c < 1 || (c > n_ && !growColumns(c)))
        return 0;
    if (!readsRow(cols_[c]))
        return vals_[c].getLong();
    int code;
    const unsigned char* data;
    std::int32_t length;
    locateEntry(c, code, data, length);
    if (!data || length < DMpackedSize(code))
        return 0;
    switch (code) {
    case PRcodeInteger:
    case PRcodeSequence: return length == 4 ? static_cast<std::int32_t>(BYTEgetLongBE(data)) : 0;
    case PRcodeByte: return data[0];
    case PRcodeShort: return static_cast<std::int16_t>(BYTEgetShortBE(data));
    default: return 0;
    }
}

// A packed entry counts only when it is an 8-byte number: an integer stored in the row gives 0
// here and is not converted.
double crb::readNum(int c)
{
    if (c < 1 || (c > n_ && !growColumns(c)))
        return 0;
    if (!readsRow(cols_[c]))
        return vals_[c].getNum();
    int code;
    const unsigned char* data;
    std::int32_t length;
    locateEntry(c, code, data, length);
    if (!data || code != PRcodeNumber || length != 8)
        return 0;
    return DMgetPackedDouble(data);
}

void crb::readCharData(int c, int& form, const unsigned char*& data, std::int32_t& length)
{
    form = 16;
    data = nullptr;
    length = 0;
    if (c < 1 || (c > n_ && !growColumns(c)))
        return;
    if (!readsRow(cols_[c])) {
        if (!vals_[c].getRefItem(form, data, length)) {
            form = 16;
            data = nullptr;
            length = 0;
        }
        return;
    }
    int code;
    const unsigned char* bytes;
    std::int32_t n;
    locateEntry(c, code, bytes, n);
    // The first data byte is the form and the rest the content: 5 bytes give the form and a length
    // of 4. A lone form byte counts as empty and leaves form at 16.
    if (!bytes || n <= 1)
        return;
    form = bytes[0];
    data = bytes + 1;
    length = n - 1;
}

// Null also for a column past the current count; unlike the readers around it, this does not grow
// the columns.
fldval* crb::loadedValue(int c) { return c >= 1 && c <= n_ && !readsRow(cols_[c]) ? &vals_[c] : nullptr; }

void crb::readText(int c, const unsigned char*& data, std::int32_t& length, bool& fromRow)
{
    data = nullptr;
    length = 0;
    fromRow = false;
    if (c < 1 || (c > n_ && !growColumns(c)))
        return;
    // A value with storage fvsColumn does not supply the text itself, so it is read from the row
    // even when the column counts as loaded.
    if (!readsRow(cols_[c]) && vals_[c].storage() != fvsColumn) {
        int encoding;
        vals_[c].getCharPtr(data, length, encoding);
        return;
    }
    int code;
    locateEntry(c, code, data, length);
    fromRow = data != nullptr && data != &oneByte;  // the integer 1 has its byte outside the row
}

// A null target is created here and left in the caller's pointer, so it can be passed in again for
// the next read. A column number that cannot be reached returns target with its row untouched.
crb* crb::readCrb(int c, crb*& target)
{
    if (!target) {
        int error = 0;
        target = new crb(error);
    }
    if (c < 1 || (c > n_ && !growColumns(c)))
        return target;
    if (!readsRow(cols_[c]) && vals_[c].storage() == fvsCrb) {
        crb* held = vals_[c].getCrb(false);
        if (held && held != target) {
            // The held record is packed first, since its changed values would otherwise be absent
            // from the bytes handed to target.
            held->packRow(true, false);
            target->setRowBytes(held->rowBytes(), held->packedLength());
        }
        return target;
    }
    int code;
    const unsigned char* data;
    std::int32_t length;
    locateEntry(c, code, data, length);
    if (data && code == PRcodeCrb && length > 0)
        target->setRowBytes(data, length);
    else
        target->setRowBytes(nullptr, 0);
    return target;
}

// With out null only the size is reported, the fixed size plus the presence byte, and nothing is
// read. Otherwise at most maximum bytes are written, longer data being cut. Column 0 gives just a
// presence byte of 0, a negative number a hidden value, and a positive one the column.
void crb::readRaw(void* context, int c, int code, bool withPresence, std::int32_t maximum, unsigned char* out,
                  std::int32_t& length)
{
    const int fixed = DMpackedSize(code);
    const int presence = withPresence ? 1 : 0;
    if (!out) {
        length = fixed + presence;
        return;
    }
    length = 0;
    if (maximum <= 0)
        return;
    if (c == 0) {
        if (withPresence) {
            out[0] = 0;
            length = 1;
        }
        return;
    }
    auto zeros = [&](unsigned char presenceByte) {
        std::int32_t n = presence + fixed;
        if (n > maximum)
            n = maximum;
        // The presence byte is set after the fill, which would otherwise clear it.
        std::memset(out, 0, static_cast<std::size_t>(n));
        if (withPresence)
            out[0] = presenceByte;
        length = n;
    };
    if (c < 0) {
        std::int32_t x = getHidden(c);
        if (code == PRcodeInteger || code == PRcodeSequence) {
            // Built with the presence byte in front and copied from b or b + 1: 258 gives 01 00 00
            // 01 02 with presence and 00 00 01 02 without.
            unsigned char b[5];
            b[0] = 1;
            BYTEputLongBE(static_cast<std::uint32_t>(x), b + 1);
            std::int32_t n = 4 + presence;
            if (n > maximum)
                n = maximum;
            std::memcpy(out, withPresence ? b : b + 1, static_cast<std::size_t>(n));
            length = n;
        } else {
            fldvalbuf v;
            v.setLong(x);
            v.encodeColumn(code, withPresence, maximum, out, length, true);
        }
        return;
    }
    if (c > n_ && !growColumns(c))
        return;
    std::int32_t pos = -1;
    // A dirty column is excluded because its value is newer than the row. entryAt stands last
    // since it sets pos, which is used only when the whole test holds.
    bool fromRow = readsRow(cols_[c]) && !(cols_[c].state & crbDirty) && entryAt(c, pos);
    if (fromRow) {
        unsigned char tag = rowBytes()[pos];
        if (tag == PRend || isRun(tag) || PRclassOf(tag) <= PRclassNull) {
            // A column past the end marker or in its initial state is null only when its flags are
            // neither 0 nor 1. At the end marker, flags 2 give presence 0 and flags 1 give
            // presence 1, with zeros after it in both cases.
            bool null = PRclassOf(tag) == PRclassNull || ((tag == PRend || PRclassOf(tag) == PRclassInitial) &&
                                                          cols_[c].flags != 0 && cols_[c].flags != 1);
            zeros(null ? 0 : 1);
            return;
        }
        // Bytes are copied straight across only when the stored code is the one asked for; other
        // entries go through the field value below, which encodes them as the requested code.
        if (PRcodeOf(tag) == code && (PRclassOf(tag) == PRclassFixed || PRclassOf(tag) == PRclassVar)) {
            int ecode;
            const unsigned char* data;
            std::int32_t n;
            locateEntry(c, ecode, data, n);
            if (data) {
                std::int32_t room = maximum - presence;
                if (n > room)
                    n = room;
                if (withPresence)
                    out[0] = 1;
                std::memcpy(out + presence, data, static_cast<std::size_t>(n));
                length = n + presence;
                return;
            }
        }
    }
    fldval* v = getFieldVal(c, false, context);
    if (v)
        v->encodeColumn(code, withPresence, maximum, out, length, true);
}

// Drops the bytes after the end marker. With the marker at offset 20 of a 32-byte row, the length
// becomes 21. A row with a damaged entry or without a marker keeps its length.
void crb::trimToEnd()
{
    if (fixed_ || !src_ || packedLen_ <= 0)
        return;
    const unsigned char* row = rowBytes();
    // Byte 0 counts the header bytes that follow it, so with 3 there the first tag is at offset 4.
    std::int32_t pos = row[0] + 1;
    while (pos < packedLen_) {
        unsigned char tag = row[pos];
        if (tag == PRend) {
            packedLen_ = pos + 1;
            // The handle is shortened only when the row lives in it; src_ may also point to bytes
            // held elsewhere.
            if (ownsRow())
                own_.setLength(packedLen_);
            return;
        }
        std::int32_t s = PRentrySize(row + pos, packedLen_ - pos);
        if (s < 0)
            return;
        pos += 1 + s;
    }
}

// Ends the row after column n_. It works on an own copy because it writes into the row, and the
// walk stops short of the last byte, which leaves a place for the end marker. An entry whose size
// does not fit ends the row at that point.
void crb::cutToColumnCount()
{
    if (fixed_ || !src_ || packedLen_ <= 0)
        return;
    ensureOwnRow();
    unsigned char* row = own_.data();
    std::int32_t pos = row[0] + 1;
    int col = 1;
    while (col <= n_ && pos < packedLen_ - 1) {
        unsigned char tag = row[pos];
        if (tag == PRend)
            return;
        std::int32_t s = entryDataSize(pos);
        if (s < 0 || pos + 1 + static_cast<std::int64_t>(s) >= packedLen_)
            break;
        if (isRun(tag)) {
            int count = row[pos + 1];
            // A run that crosses the last column is shortened, not dropped: with n_ 5, a run of 6
            // starting at column 4 would reach column 9, so its count becomes 2.
            if (col + count - 1 > n_) {
                row[pos + 1] = static_cast<unsigned char>(n_ - col + 1);
                col = n_ + 1;
            } else {
                col += count;
            }
        } else {
            ++col;
        }
        pos += 1 + s;
    }
    if (pos >= packedLen_ || row[pos] == PRend)
        return;
    // The external data of every entry past the last column goes too.
    const CRBfileServices& fs = CRBfileServicesGet();
    for (std::int32_t p = pos; p < packedLen_ - 1;) {
        unsigned char tag = row[p];
        if (tag == PRend)
            break;
        std::int32_t s = entryDataSize(p);
        if (s < 0 || p + 1 + static_cast<std::int64_t>(s) >= packedLen_)
            break;
        if (PRholdsAddress(tag) && fileClass_ && fs.deleteExternal) {
            const unsigned char* addr = row + p + 1;
            // An address of four zero bytes refers to no external data, so there is nothing to
            // delete.
            if (addr[0] | addr[1] | addr[2] | addr[3])
                fs.deleteExternal(*this, addr);
        }
        p += 1 + s;
    }
    // Written only after the walk above, which still needed the tag at this place.
    row[pos] = PRend;
    packedLen_ = pos + 1;
    own_.setLength(packedLen_);
    // Known offsets past the cut now point at the end marker, so columns there read as absent and
    // no offset lies beyond the shortened row.
    if (offsetsKnown_ > 0) {
        for (int k = 1; k <= offsetsKnown_; ++k)
            if (cols_[k].offset > pos)
                cols_[k].offset = pos;
    }
}

void crb::inlineExternal(bool dropFromFile)
{
    const CRBfileServices& fs = CRBfileServicesGet();
    for (int c = 1; c <= n_; ++c) {
        std::int32_t pos;
        if (!entryAt(c, pos))
            continue;
        unsigned char tag = rowBytes()[pos];
        if (!PRholdsAddress(tag))
            continue;
        // The value must be loaded before the external data is deleted below. Marking it dirty
        // then makes it count as newer than the row, whose entry still holds just an address.
        getFieldVal(c, false);
        cols_[c].state |= crbDirty;
        if (dropFromFile) {
            ensureOwnRow();
            // The address is located again through own_ and the column's offset, as the row may
            // have been moved into its own storage since the tag was read.
            unsigned char* addr = own_.data() + cols_[c].offset + 1;
            if (fileClass_ && fs.deleteExternal && (addr[0] | addr[1] | addr[2] | addr[3]))
                fs.deleteExternal(*this, addr);
            // Clearing the address keeps a later cutToColumnCount from deleting the same external
            // data again.
            std::memset(addr, 0, 4);
        }
    }
}

void crb::releaseHeldData(bool freeIt, bool copy, bool flatten)
{
    // Entries above 0xE0 would point to held data; rows never contain them.
    (void)freeIt;
    (void)copy;
    (void)flatten;
}

// Column k of target receives column columns[k - 1] of this row, and 0 or a negative number leaves
// column k as it is: 3, 0, 1 puts column 3 into 1, skips 2 and puts column 1 into 3. Entries are
// copied byte for byte without conversion to the target's column types.
void crb::copyColumnsTo(crb& target, int count, const std::int16_t* columns, bool alreadyPacked)
{
    if (!alreadyPacked)
        packRow(true, false);
    if (!target.src_ || target.packedLen_ <= 0)
        target.setEmptyRow(0);
    for (int k = 1; k <= count; ++k) {
        int from = columns[k - 1];
        if (from <= 0 || (fixed_ && from > n_))
            continue;
        std::int32_t pos;
        if (!entryAt(from, pos))
            continue;
        unsigned char tag = rowBytes()[pos];
        if (tag == PRend)
            continue;
        // A run covers several columns and cannot be copied for one of them. A null run becomes a
        // single null tag made from the target column's own type, which is why that column must
        // exist first; other runs leave the target column unchanged.
        if (isRun(tag)) {
            if (PRclassOf(tag) == PRclassNull) {
                if (k > target.n_ && !target.growColumns(k))
                    continue;
                const crbcol& d = target.cols_[k];
                std::int32_t at = target.makeRoom(k, 0);
                if (at >= 0)
                    target.own_.data()[at] = PRtag(PRclassNull, DMpackedCode(d.type, d.subtype));
            }
            continue;
        }
        std::int32_t s = entryDataSize(pos);
        if (s < 0 || pos + 1 + static_cast<std::int64_t>(s) > packedLen_)
            continue;
        // Copied aside: the target may share nothing with this row, but be safe when it does.
        unsigned char small[64];
        handle big;
        unsigned char* entry = small;
        // The tag counts too: 63 data bytes still fit the local buffer, 64 need the handle.
        if (1 + s > static_cast<std::int32_t>(sizeof small)) {
            if (!big.setSize(1 + s))
                ERRoutOfMemory(moduleTag, __LINE__);
            entry = big.data();
        }
        std::memcpy(entry, rowBytes() + pos, static_cast<std::size_t>(1 + s));
        std::int32_t at = target.makeRoom(k, s);
        if (at < 0)
            continue;
        std::memcpy(target.own_.data() + at, entry, static_cast<std::size_t>(1 + s));
        // The external data moves with its address. Clearing the address in this row leaves target
        // as the one holder, so cutting this row later does not delete data that target refers to.
        if (tag < PRend && PRclassOf(tag) == PRclassExternal) {
            ensureOwnRow();
            std::memset(own_.data() + cols_[from].offset + 1, 0, 4);
        }
    }
    // The entries were written beneath the target's field values, so those must be read from the
    // row again.
    target.markAllNotLoaded();
}
