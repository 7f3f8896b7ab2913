// The packed row: length prefixes, the offset index, making room for an entry,
// the packer and the unpacker, hidden columns and the fixed layout.
#include "rows/packedrow.h"

#include <cmath>
#include <cstring>

#include "core/byteorder.h"
#include "core/errors.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/services.h"

namespace {

constexpr const char* moduleTag = "DMPACKED";

bool isVariableType(std::int32_t type)
{
    switch (type) {
    case fftChar:
    case fftPicture:
    case fftBinary:
    case fftList:
    case fftRowDef:
    case fftCrb:
    case fftItemRef:
    case fftObject: return true;
    default: return false;
    }
}

}  // namespace

// ---- length prefixes ---------------------------------------------------------------------------

int DMprefixSize(std::int32_t dataLength)
{
    if (dataLength <= 253)
        return 2;
    if (dataLength <= 65535)
        return 4;
    return 6;
}

int PRputVarHead(unsigned char* p, int code, std::int32_t length)
{
    const int prefix = DMprefixSize(length);
    p[0] = PRtag(PRclassVar, code);
    if (prefix == 2) {
        p[1] = static_cast<unsigned char>(length);
    } else if (prefix == 4) {
        p[1] = 0xFE;
        BYTEputShortBE(static_cast<std::uint16_t>(length), p + 2);
    } else {
        p[1] = 0xFF;
        BYTEputLongBE(static_cast<std::uint32_t>(length), p + 2);
    }
    return prefix;
}

// ---- sizes and the offset index ------------------------------------------------------------------

std::int32_t crb::entryDataSize(std::int32_t position) const
{
    return PRentrySize(rowBytes() + position, packedLen_ - position);
}

// Ends the row at offset (an entry that runs past the row is cut there).
void crb::cutAt(std::int32_t offset)
{
    ensureOwnRow();
    if (own_.size() < offset + 1 && !own_.setSize(offset + 1))
        ERRoutOfMemory(moduleTag, __LINE__);
    own_.data()[offset] = PRend;
    packedLen_ = offset + 1;
    own_.setLength(packedLen_);
}

void crb::buildOffsets(int c)
{
    if (fixed_)
        return;
    if (c > n_)
        c = n_;
    if (c <= offsetsKnown_)
        return;
    if (packedLen_ <= 1 || !src_)
        setEmptyRow(0);
    int col;
    std::int32_t pos;
    if (offsetsKnown_ == 0) {
        col = 1;
        pos = rowBytes()[0] + 1;
        if (pos >= packedLen_) {
            setEmptyRow(0);
            pos = 1;
        }
    } else {
        col = offsetsKnown_;
        pos = cols_[col].offset;
        unsigned char tag = rowBytes()[pos];
        std::int32_t s = tag == PRend || PRisRun(tag) ? -1 : entryDataSize(pos);
        if (s >= 0) {
            // Go on after the last known column's entry.
            ++col;
            pos += 1 + s;
        } else {
            // A run or the end: restart at the first column it covers.
            while (col > 1 && cols_[col - 1].offset == pos)
                --col;
        }
    }
    const unsigned char* row = rowBytes();
    while (col <= c) {
        if (pos >= packedLen_ - 1) {
            // No room for an entry before the last byte: the row ends here.
            if (pos >= packedLen_ || row[pos] != PRend) {
                cutAt(pos);
                row = rowBytes();
            }
        }
        unsigned char tag = row[pos];
        if (tag == PRend) {
            for (; col <= n_; ++col)
                cols_[col].offset = pos;
            break;
        }
        std::int32_t s = PRentrySize(row + pos, packedLen_ - pos);
        if (s < 0 || pos + 1 + static_cast<std::int64_t>(s) >= packedLen_) {
            cutAt(pos);
            row = rowBytes();
            continue;
        }
        if (PRisRun(tag)) {
            int count = row[pos + 1];
            for (int k = 0; k < count && col <= n_; ++k)
                cols_[col++].offset = pos;
        } else {
            cols_[col++].offset = pos;
        }
        pos += 1 + s;
    }
    offsetsKnown_ = static_cast<std::int16_t>(col - 1 > c ? col - 1 : c);
    if (offsetsKnown_ > n_)
        offsetsKnown_ = n_;
}

void crb::resizeAt(int d, std::int32_t position, std::int32_t delta)
{
    if (delta == 0)
        return;
    ensureOwnRow();
    std::int32_t newLength = packedLen_ + delta;
    if (own_.size() < newLength && !own_.setSize(newLength + 100))
        ERRoutOfMemory(moduleTag, __LINE__);
    unsigned char* row = own_.data();
    if (delta > 0) {
        std::memmove(row + position + delta, row + position, static_cast<std::size_t>(packedLen_ - position));
        std::memset(row + position, 0, static_cast<std::size_t>(delta));
    } else {
        std::memmove(row + position, row + position - delta, static_cast<std::size_t>(packedLen_ - position + delta));
    }
    packedLen_ = newLength;
    own_.setLength(newLength);
    for (int k = d + 1; k <= offsetsKnown_; ++k)
        cols_[k].offset += delta;
}

std::int32_t crb::makeRoom(int b, std::int32_t n)
{
    if (b < 1 || (b > n_ && !growColumns(b)))
        return -1;
    if (fixed_) {
        std::int32_t start = cols_[b].offset;
        std::int32_t end = b < n_ ? cols_[b + 1].offset : fixedSize_ - 1;
        if (n + 1 > end - start || packedLen_ < end)
            return -1;
        ensureOwnRow();
        return start;
    }
    buildOffsets(b);
    ensureOwnRow();
    std::int32_t pos = cols_[b].offset;
    unsigned char tag = own_.data()[pos];
    if (tag != PRend && PRisRun(tag)) {
        int l = b;
        while (l > 1 && cols_[l - 1].offset == pos)
            --l;
        int m = l + own_.data()[pos + 1] - 1;
        if (l < b) {
            own_.data()[pos + 1] = static_cast<unsigned char>(b - l);
            std::int32_t at = pos + 2;
            if (m > b) {
                resizeAt(m, at, 2);
                own_.data()[at] = tag;
                own_.data()[at + 1] = static_cast<unsigned char>(m - b);
                for (int k = b + 1; k <= m && k <= offsetsKnown_; ++k)
                    cols_[k].offset = at;
            }
            resizeAt(b, at, n + 1);
            cols_[b].offset = at;
            return at;
        }
        if (m > b) {
            own_.data()[pos + 1] = static_cast<unsigned char>(m - b);
            resizeAt(b - 1, pos, n + 1);
            cols_[b].offset = pos;
            return pos;
        }
        resizeAt(b, pos + 1, n + 1 - 2);
        return pos;
    }
    if (tag == PRend) {
        int l = b;
        while (l > 1 && cols_[l - 1].offset == pos)
            --l;
        int before = b - l;
        int runs = (before + 254) / 255;
        resizeAt(l - 1, pos, 2 * runs + n + 1);
        std::int32_t at = pos;
        int col = l;
        for (int left = before; left > 0; left -= 255) {
            int k = left > 255 ? 255 : left;
            own_.data()[at] = PRrunInitial;
            own_.data()[at + 1] = static_cast<unsigned char>(k);
            for (int j = 0; j < k; ++j)
                cols_[col++].offset = at;
            at += 2;
        }
        cols_[b].offset = at;
        return at;
    }
    std::int32_t s = entryDataSize(pos);
    if (PRclassOf(tag) == PRclassExternal) {
        unsigned char* addr = own_.data() + pos + 1;
        bool any = addr[0] | addr[1] | addr[2] | addr[3];
        if (fileClass_ && any && PRholdsAddress(tag) && CRBfileServicesGet().deleteExternal)
            CRBfileServicesGet().deleteExternal(*this, addr);
        std::memset(addr, 0, 4);
    }
    if (s != n)
        resizeAt(b, pos + 1, n - s);
    return pos;
}

std::int32_t crb::writeVarEntry(int c, int code, const unsigned char* data, std::int32_t length)
{
    int prefix = DMprefixSize(length);
    std::int32_t at = makeRoom(c, prefix - 1 + length);
    if (at < 0)
        return -1;
    unsigned char* p = own_.data() + at;
    PRputVarHead(p, code, length);
    if (data && length > 0)
        std::memcpy(p + prefix, data, static_cast<std::size_t>(length));
    return at + prefix;
}

bool crb::storeExternal(int c, int code, const unsigned char* data, std::int32_t length)
{
    const CRBfileServices& fs = CRBfileServicesGet();
    if (!fileClass_ || !fs.storeExternal)
        return false;
    // Always a new place: making room for the entry below frees what an external entry there held,
    // and the bytes before an entry's data are no tag to test (a length, or none at all for the
    // integer 1, whose byte lies outside the row).
    unsigned char addr[4] = {0, 0, 0, 0};
    if (!fs.storeExternal(*this, data, length, addr))
        return false;
    std::int32_t at = makeRoom(c, 4);
    if (at < 0)
        return false;
    own_.data()[at] = PRtag(PRclassExternal, code);
    std::memcpy(own_.data() + at + 1, addr, 4);
    return true;
}

// ---- the packer ----------------------------------------------------------------------------------

namespace {

// Writes a tag without data, or a tag with fixed data, at column c.
void writeFixed(crb& b, int c, unsigned char tag, const unsigned char* data, int size)
{
    std::int32_t at = b.makeRoom(c, size);
    if (at < 0)
        return;
    unsigned char* p = b.ownRowBytes() + at;
    p[0] = tag;
    if (size > 0)
        std::memcpy(p + 1, data, static_cast<std::size_t>(size));
}

int packedDateCode(const datestamptype& d)
{
    bool finer = d.hasTime || d.hasSeconds || d.hasHundredths;
    if (d.hasDate && !finer)
        return PRcodeDate;
    if (d.hasTime && !d.hasDate && !d.hasSeconds && !d.hasHundredths)
        return PRcodeTime;
    return PRcodeDateTime;
}

// An integer takes the fewest bytes that hold it: 0 and 1 are a tag alone, then one, two or four
// bytes. Writes the entry (tag first) to out; its size.
int integerEntry(std::int32_t x, unsigned char* out)
{
    if (x == 0) {
        out[0] = PRtag(PRclassEmpty, PRcodeByte);
        return 1;
    }
    if (x == 1) {
        out[0] = PRtag(PRclassOne, PRcodeByte);
        return 1;
    }
    if (x >= 2 && x <= 255) {
        out[0] = PRtag(PRclassFixed, PRcodeByte);
        out[1] = static_cast<unsigned char>(x);
        return 2;
    }
    if ((x >= 256 && x <= 32767) || (x >= -32767 && x < 0)) {
        out[0] = PRtag(PRclassFixed, PRcodeShort);
        BYTEputShortBE(static_cast<std::uint16_t>(x), out + 1);
        return 3;
    }
    out[0] = PRtag(PRclassFixed, PRcodeInteger);
    BYTEputLongBE(static_cast<std::uint32_t>(x), out + 1);
    return 5;
}

// A scalar held in the value itself: a fixed entry of the code's size (a date takes the
// shortest of the date codes that holds what it has). Writes the entry (tag first, at most
// PRentryHeadMax bytes) to out; its size.
int inlineEntry(int code, fldval& v, unsigned char* out)
{
    unsigned char* data = out + 1;
    std::memset(data, 0, 12);
    switch (code) {
    case PRcodeInteger: return integerEntry(v.getLong(), out);
    case PRcodeDateTime: {
        datestamptype d{};
        unsigned char* raw = nullptr;
        std::int32_t rawLength = 0;
        v.getRaw(raw, rawLength);
        if (raw && rawLength == static_cast<std::int32_t>(sizeof d))
            std::memcpy(&d, raw, sizeof d);
        code = packedDateCode(d);
        DMputPackedDate(d, code, data);
        break;
    }
    case PRcodeByte: {
        std::int32_t x = v.getLong();
        data[0] = static_cast<unsigned char>(x < 0 ? 0 : (x > 255 ? 255 : x));
        break;
    }
    case PRcodeBool: data[0] = static_cast<unsigned char>(v.getBool()); break;
    case PRcodeHundredths: DMputPackedHundredths(v.getNum(), data); break;
    case PRcodeNumber: DMputPackedDouble(v.getNum(), data); break;
    case PRcodeSequence: BYTEputLongBE(static_cast<std::uint32_t>(v.getLong()), data); break;
    case PRcodeConstant: {
        unsigned char* raw = nullptr;
        std::int32_t rawLength = 0;
        v.getRaw(raw, rawLength);
        std::int32_t id = 0;
        if (raw && rawLength == 4)
            std::memcpy(&id, raw, 4);
        BYTEputShortBE(static_cast<std::uint16_t>(id), data);
        break;
    }
    case PRcodeFieldRef: {
        int kind = 0, number = 0;
        v.getFieldRefInline(kind, number);
        data[0] = static_cast<unsigned char>(kind);
        data[1] = static_cast<unsigned char>(number);
        break;
    }
    default: break;
    }
    out[0] = PRtag(PRclassFixed, code);
    return 1 + DMpackedSize(code);
}

// The entry of an empty, NULL or inline value (tag first, at most PRentryHeadMax bytes) written to
// out; its size, 0 for a value of another storage.
int scalarEntry(int code, fldval& v, unsigned char* out)
{
    switch (v.storage()) {
    case fvsNone:
    case fvsRef: out[0] = PRtag(PRclassEmpty, code); return 1;
    case fvsNull: out[0] = PRtag(PRclassNull, code); return 1;
    case fvsInline: return inlineEntry(code, v, out);
    default: return 0;
    }
}

// A list or row: its packed form in the entry, or outside the row when large enough.
void packList(crb& b, int c, int code, fldval& v, bool allowExternal, std::int32_t& externalSize)
{
    auto* list = v.getList(false, true, false);
    if (static_cast<crb*>(list) == &b)
        return;
    std::int32_t size = list ? list->packedSize(false) : 0;
    // With no bytes the column decides; otherwise the list says whether it is a row.
    if (size <= 0)
        code = code == PRcodeRow ? PRcodeRow : PRcodeList;
    else
        code = list->isRow() ? PRcodeRow : PRcodeList;
    if (size <= 0) {
        b.writeVarEntry(c, code, nullptr, 0);
        return;
    }
    if (allowExternal && b.fileClass() && size >= 256) {
        handle tmp;
        if (!tmp.setSize(size))
            ERRoutOfMemory(moduleTag, __LINE__);
        list->packInto(tmp.data(), false);
        list->clearListChanged();
        externalSize += size;
        if (b.storeExternal(c, code, tmp.data(), size))
            return;
    }
    std::int32_t at = b.writeVarEntry(c, code, nullptr, size);
    if (at >= 0)
        list->packInto(b.ownRowBytes() + at, false);
    list->clearListChanged();
}

void packRowDef(crb& b, int c, fldval& v)
{
    recdef* def = v.getRowDef(false, true);
    std::int32_t size = def ? RECDEFstoredSize(*def) : 0;
    std::int32_t at = b.writeVarEntry(c, PRcodeRowDef, nullptr, size > 0 ? size : 0);
    if (def && size > 0 && at >= 0) {
        RECDEFwrite(*def, b.ownRowBytes() + at);
        def->changed = 0;
    }
}

// A nested record buffer: its packed row, packed first unless the caller already did.
void packNested(crb& b, int c, fldval& v, bool allowExternal, bool nestedPacked, std::int32_t& externalSize)
{
    crb* nested = v.getCrb(false);
    if (!nested || nested == &b)
        return;
    if (!nestedPacked)
        nested->packRow(true, false);
    std::int32_t size = nested->packedLength();
    if (size <= 0) {
        b.writeVarEntry(c, PRcodeCrb, nullptr, 0);
    } else {
        // Copied aside first: the nested row may be borrowed from a block that moves.
        handle tmp;
        if (!tmp.setSize(size))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(tmp.data(), nested->rowBytes(), static_cast<std::size_t>(size));
        bool done = false;
        if (allowExternal && b.fileClass() && size >= 256) {
            externalSize += size;
            done = b.storeExternal(c, PRcodeCrb, tmp.data(), size);
        }
        if (!done)
            b.writeVarEntry(c, PRcodeCrb, tmp.data(), size);
    }
    nested->clearChanged(0);
}

// An item, object or object reference: the stored form its holder operations write.
void packHeld(crb& b, int c, int storage, fldval& v)
{
    FVALholderOps* ops = FVALholderOpsOf(storage);
    void* object = nullptr;
    if (storage == fvsItem)
        object = v.getItemRef(false, true);
    else if (storage == fvsObject)
        object = v.getObject(false);
    else
        object = v.getObjRef(false);
    std::int32_t size = ops && object ? ops->storedSize(object) : 0;
    if (storage == fvsObjRef) {
        unsigned char data[8] = {};
        if (size == 8)
            ops->writeStored(object, data);
        writeFixed(b, c, PRtag(PRclassFixed, PRcodeObjRef), data, 8);
        return;
    }
    int ocode = storage == fvsItem ? PRcodeItemRef : PRcodeObject;
    std::int32_t at = b.writeVarEntry(c, ocode, nullptr, size > 0 ? size : 0);
    if (size > 0 && at >= 0)
        ops->writeStored(object, b.ownRowBytes() + at);
}

// Bytes: character, binary, picture and the stored forms that values hold as bytes.
void packBytes(crb& b, int c, int code, fldval& v, bool allowExternal, std::int32_t& externalSize)
{
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    if (code == PRcodeList || code == PRcodeRow)
        code = v.subtype() == 1 ? PRcodeRow : PRcodeList;
    const unsigned char* row = b.rowBytes();
    bool fromOwnRow = row && data && data >= row && data < row + b.packedLength();
    if (allowExternal && b.fileClass() && length >= 256) {
        if (b.column(c)->state & crbPartial)
            return;
        externalSize += length;
        if (!fromOwnRow && b.storeExternal(c, code, data, length))
            return;
    }
    if (!fromOwnRow) {
        b.writeVarEntry(c, code, data, length);
        return;
    }
    // The bytes lie in this row and move while it is resized: copy them aside.
    handle tmp;
    if (length > 0 && !tmp.setSize(length))
        ERRoutOfMemory(moduleTag, __LINE__);
    if (length > 0)
        std::memcpy(tmp.data(), data, static_cast<std::size_t>(length));
    b.writeVarEntry(c, code, tmp.data(), length);
}

}  // namespace

void crb::packColumn(int c, const crbcol& desc, fldval& v, bool allowExternal, bool nestedPacked,
                     std::int32_t& externalSize)
{
    if (c < 1 || (c > n_ && !growColumns(c)))
        return;
    int code = DMpackedCodeIn(v.type(), v.subtype(), desc.type, desc.subtype);
    if (v.type() == fftChar && v.getEncoding() != STRtagInternal && v.storage() >= fvsCache) {
        // Rows hold the internal set; the value itself (perhaps shared) is left as it is.
        fldvalbuf internal;
        internal.assign(v);
        internal.makeOwnCopy();
        internal.convCharset(STRtagInternal);
        if (internal.getEncoding() == STRtagInternal) {
            packColumn(c, desc, internal, allowExternal, nestedPacked, externalSize);
            return;
        }
    }
    const int storage = v.storage();
    unsigned char entry[PRentryHeadMax];
    if (const int size = scalarEntry(code, v, entry)) {
        writeFixed(*this, c, entry[0], entry + 1, size - 1);
        return;
    }
    switch (storage) {
    case fvsList: packList(*this, c, code, v, allowExternal, externalSize); return;
    case fvsRowDef: packRowDef(*this, c, v); return;
    case fvsCrb: packNested(*this, c, v, allowExternal, nestedPacked, externalSize); return;
    case fvsItem:
    case fvsObject:
    case fvsObjRef: packHeld(*this, c, storage, v); return;
    default: break;
    }
    if (storage == fvsColumn && (cols_[c].state & crbRaw) == 0 && &v == &vals_[c]) {
        // The column's own reference into this row: its entry is already right.
        return;
    }
    packBytes(*this, c, code, v, allowExternal, externalSize);
}

bool crb::entryBytes(const crbcol& desc, fldval& v, PRentryBytes& out)
{
    const int code = DMpackedCodeIn(v.type(), v.subtype(), desc.type, desc.subtype);
    out.data = nullptr;
    out.dataLength = 0;
    out.headLength = scalarEntry(code, v, out.head);
    if (out.headLength > 0)
        return true;
    switch (v.storage()) {
    case fvsCache:
    case fvsColumn:
    case fvsHandle:
    case fvsString: break;
    default: return false;
    }
    if (v.type() != fftChar || v.getEncoding() != STRtagInternal)
        return false;
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    out.headLength = PRputVarHead(out.head, code, length);
    out.data = data;
    out.dataLength = length;
    return true;
}

// ---- the unpacker ---------------------------------------------------------------------------------

void crb::initialValue(int c)
{
    const crbcol& d = cols_[c];
    vals_[c].setEmptyOrNull(d.type, d.subtype, d.flags);
}

namespace {

void setInteger(fldval& v, std::int32_t x, int subtype)
{
    v.setLong(x);
    if (subtype != 0)
        v.convToInteger(subtype);
}

// The number codes of a fixed size: true when code was one of them. Inlined: a number read
// straight from a row's bytes costs little more than the call.
[[gnu::always_inline]] inline bool unpackFixedNumber(int code, const unsigned char* p, int subtype, fldval& v)
{
    switch (code) {
    case PRcodeNumber: v.setNum(DMgetPackedDouble(p), subtype); return true;
    case PRcodeInteger:
    case PRcodeSequence: setInteger(v, static_cast<std::int32_t>(BYTEgetLongBE(p)), subtype); return true;
    case PRcodeByte: setInteger(v, p[0], subtype); return true;
    case PRcodeShort: setInteger(v, static_cast<std::int16_t>(BYTEgetShortBE(p)), subtype); return true;
    case PRcodeHundredths: v.setNum(static_cast<std::int32_t>(BYTEgetLongBE(p)) / 100.0, 2); return true;
    default: return false;
    }
}

// The codes of a fixed size (and an inline field reference): true when code was one of them.
bool unpackFixed(int cls, int code, const unsigned char* p, int subtype, fldval& v)
{
    switch (code) {
    case PRcodeNumber:
    case PRcodeInteger:
    case PRcodeSequence:
    case PRcodeByte:
    case PRcodeShort:
    case PRcodeHundredths: return unpackFixedNumber(code, p, subtype, v);
    case PRcodeDate:
    case PRcodeTime:
    case PRcodeDateTime: {
        datestamptype d;
        DMgetPackedDate(code, p, d);
        v.setDate(d, subtype);
        return true;
    }
    case PRcodeBool: v.setBool(p[0], 0); return true;
    case PRcodeConstant: v.setConst(static_cast<std::int16_t>(BYTEgetShortBE(p))); return true;
    case PRcodeObjRef: {
        FVALholderOps* ops = FVALholderOpsOf(fvsObjRef);
        int error = 0;
        void* r = ops ? ops->fromStored(p, 8, error) : nullptr;
        if (r)
            v.setObjRef(static_cast<objref*>(r), true);
        else
            v.setEmpty(fftObjRef, 0);
        return true;
    }
    case PRcodeFieldRef:
        if (cls != PRclassFixed)
            return false;
        v.setFieldRefInline(p[0], p[1]);
        return true;
    default: return false;
    }
}

void unpackList(crb& b, void* context, int c, int code, const unsigned char* p, std::int32_t length, fldval& v)
{
    int error = 0;
    qlist* list = qlist::qlistFromData(p, length, false, context, error, b.trustedSource());
    if (list && error == 0) {
        if (code == PRcodeRow && !list->isRow())
            list->setIsRow(true);
        if (b.watchColumn() == 0 && b.watcher())
            list->setWatch(b.watcher(), b.watcherSerial(), c);
        v.setList(list, true, code == PRcodeRow);
    } else {
        delete list;
        if (error > 99)
            ERRreport(moduleTag, __LINE__, true, error);
        v.setEmpty(fftList, code == PRcodeRow ? 1 : 0);
    }
}

void unpackRowDef(const unsigned char* p, std::int32_t length, fldval& v)
{
    int error = 0;
    recdef* def = length > 0 ? RECDEFread(p, length, error) : nullptr;
    if (def)
        v.setRowDef(def, true);
    else
        v.setEmpty(fftRowDef, 0);
}

// An item or object: made from its stored form by its holder operations, as trusted bytes when
// the buffer's row came from a trusted source.
void unpackHeld(int code, const unsigned char* p, std::int32_t length, fldval& v, bool trusted)
{
    int storage = code == PRcodeItemRef ? fvsItem : fvsObject;
    FVALholderOps* ops = FVALholderOpsOf(storage);
    int error = 0;
    auto build = ops && trusted && ops->fromTrustedStored ? ops->fromTrustedStored : ops ? ops->fromStored : nullptr;
    void* object = build && length > 0 ? build(p, length, error) : nullptr;
    if (!object && error > 99)
        ERRreport(moduleTag, __LINE__, true, error);
    if (!object)
        v.setEmpty(DMpackedType(code), 0);
    else if (storage == fvsItem)
        v.setItemRef(static_cast<notationitem*>(object), true);
    else {
        v.setObject(static_cast<objinst*>(object), true);
        // The object lives on in the row: this instance is one reading of it.
        if (FVALobjectOps* objects = FVALobjectOpsGet(); objects && objects->keep)
            objects->keep(static_cast<objinst*>(object));
    }
}

}  // namespace

// The data of the entry at position (size bytes after its tag): after its length prefix, read
// from outside the row into external, or right after the tag. False when there is none to read;
// v then holds what stands for the column.
bool crb::entryData(int c, const crbcol& desc, std::int32_t position, std::int32_t size, const unsigned char*& data,
                    std::int32_t& length, handle& external, fldval& v)
{
    const unsigned char* entry = rowBytes() + position;
    data = entry + 1;
    length = size;
    switch (PRclassOf(entry[0])) {
    case PRclassFixed: return true;
    case PRclassVar: {
        int prefix;
        DMreadLength(entry, packedLen_ - position, prefix, length);
        data = entry + prefix;
        return true;
    }
    case PRclassExternal: {
        const CRBfileServices& fs = CRBfileServicesGet();
        bool any = data[0] | data[1] | data[2] | data[3];
        if (!any || !fileClass_ || !fs.readExternal) {
            v.setEmpty(desc.type, desc.subtype);
            return false;
        }
        std::int32_t maximum = 0;
        if (desc.type == fftBinary && !(desc.state & crbPartialOp)) {
            std::int32_t max = columnMaxLength(c);
            if (max > 0 && max < RECDEFmaxLength)
                maximum = max;
        }
        bool incomplete = false;
        unsigned char addr[4];
        std::memcpy(addr, data, 4);
        int error = fs.readExternal(*this, addr, maximum, external, incomplete);
        if (incomplete)
            cols_[c].state |= crbPartial;
        else if (error != 0) {
            v.setEmpty(desc.type, desc.subtype);
            return false;
        }
        data = external.data();
        length = external.length();
        return true;
    }
    default: v.setEmptyOrNull(desc.type, desc.subtype, desc.flags); return false;
    }
}

void crb::unpackColumn(void* context, int c, const crbcol& desc, fldval& v)
{
    const std::int32_t T = desc.type;
    const int S = desc.subtype;
    auto initial = [&] { v.setEmptyOrNull(T, S, desc.flags); };
    if (!src_ || packedLen_ <= 0 || c < 1 || c > n_) {
        initial();
        return;
    }
    buildOffsets(c);
    std::int32_t pos = desc.offset;
    if (pos < 0 || pos >= packedLen_) {
        initial();
        return;
    }
    const unsigned char tag = rowBytes()[pos];
    const int cls = PRclassOf(tag);
    const int code = PRcodeOf(tag);
    if (tag >= PRend || code == 0) {
        if (tag != PRend && cls == PRclassEmpty)
            v.setEmpty(T, S);
        else if (tag != PRend && cls == PRclassNull)
            v.setNull(T, S);
        else
            initial();
        return;
    }
    std::int32_t s = entryDataSize(pos);
    if (s < 0 || pos + 1 + static_cast<std::int64_t>(s) > packedLen_) {
        initial();
        return;
    }
    switch (cls) {
    case PRclassInitial: initial(); return;
    case PRclassEmpty: v.setEmpty(T, S); return;
    case PRclassNull: v.setNull(T, S); return;
    case PRclassOne: setInteger(v, 1, S); return;
    default: break;
    }

    const unsigned char* p = nullptr;
    std::int32_t length = 0;
    handle external;
    if (!entryData(c, desc, pos, s, p, length, external, v))
        return;
    // A fixed-size code whose entry holds fewer bytes is damaged: nothing past its data is read.
    if (code != PRcodeFieldRef && length < DMpackedSize(code)) {
        initial();
        return;
    }

    switch (code) {
    case PRcodeList:
    case PRcodeRow: unpackList(*this, context, c, code, p, length, v); return;
    case PRcodeRowDef: unpackRowDef(p, length, v); return;
    case PRcodeItemRef:
    case PRcodeObject: unpackHeld(code, p, length, v, trustedSource()); return;
    default:
        if (unpackFixed(cls, code, p, S, v))
            return;
        break;
    }

    // Character, binary, picture, nested buffers and long field references stay in the row.
    const std::int32_t type = DMpackedType(code);
    const int subtype = (type == T || code == PRcodeBinary) ? S : 255;
    if (cls == PRclassExternal) {
        handle* h = ZVnew<handle>(std::move(external));
        v.setDataRef(type, h, true, subtype);
        return;
    }
    std::int32_t max = T == fftBinary && !(desc.state & crbPartialOp) ? columnMaxLength(c) : 0;
    if (max > 0 && max < length) {
        v.setData(type, p, max, subtype);
        cols_[c].state |= crbPartial;
        return;
    }
    v.setColumnRef(type, subtype, this, c);
}

namespace {

// Column c's entry in a row image, found as buildOffsets finds it (runs stand for count columns,
// the end for all the rest), read as unpackColumn reads an entry that holds no data: 1 when v is
// set so, 0 when the entry at pos holds n bytes of data, -1 when the row cannot be read this way.
// Inlined: it runs for every column read straight from a row, and a call costs as much as its walk.
[[gnu::always_inline]] inline int entryInImage(const unsigned char* image, std::int32_t length, int c,
                                              const crbcol& desc, fldval& v, std::int32_t& pos, std::int32_t& n)
{
    const std::int32_t T = desc.type;
    const int S = desc.subtype;
    pos = image[0] + 1;
    int col = 1;
    n = 0;
    switch (PRfindEntry(image, length, pos, col, c, n)) {
    case 0: v.setEmptyOrNull(T, S, desc.flags); return 1;
    case 1: break;
    default: return -1;
    }
    const unsigned char tag = image[pos];
    const int cls = PRclassOf(tag);
    // Most entries hold data (fixed, with a length, or outside the row): they are told first.
    if (cls >= PRclassFixed && cls <= PRclassExternal && PRcodeOf(tag) != 0)
        return 0;
    if (tag >= PRend || PRcodeOf(tag) == 0 || cls == PRclassInitial) {
        if (tag < PRend && cls == PRclassEmpty)
            v.setEmpty(T, S);
        else if (tag < PRend && cls == PRclassNull)
            v.setNull(T, S);
        else
            v.setEmptyOrNull(T, S, desc.flags);
        return 1;
    }
    switch (cls) {
    case PRclassEmpty: v.setEmpty(T, S); return 1;
    case PRclassNull: v.setNull(T, S); return 1;
    case PRclassOne: setInteger(v, 1, S); return 1;
    default: return 0;
    }
}

}  // namespace

bool crb::cellFromImage(const unsigned char* image, std::int32_t length, int c, fldval& v) const
{
    if (fixed_ || calcColumns_ || c < 1 || c > n_ || !image || length < 2)
        return false;
    const crbcol& desc = cols_[c];
    const std::int32_t T = desc.type;
    const int S = desc.subtype;
    if (T != fftChar && T != fftNumber && T != fftInteger && T != fftDate && T != fftBool)
        return false;
    std::int32_t pos = 0, n = 0;
    if (int found = entryInImage(image, length, c, desc, v, pos, n))
        return found > 0;
    const unsigned char tag = image[pos];
    const int cls = PRclassOf(tag);
    const int code = PRcodeOf(tag);
    const unsigned char* p = image + pos + 1;
    switch (cls) {
    case PRclassFixed: break;
    case PRclassVar: {
        int prefix;
        DMreadLength(image + pos, length - pos, prefix, n);
        p = image + pos + prefix;
        break;
    }
    default: return false;  // kept outside the row
    }
    if (code != PRcodeFieldRef && n < DMpackedSize(code)) {
        v.setEmptyOrNull(T, S, desc.flags);
        return true;
    }
    switch (code) {
    case PRcodeList:
    case PRcodeRow:
    case PRcodeRowDef:
    case PRcodeItemRef:
    case PRcodeObject:
    case PRcodeObjRef: return false;
    default: break;
    }
    if (unpackFixed(cls, code, p, S, v))
        return true;
    if (DMpackedType(code) != fftChar)
        return false;
    // The text of the row, as the unpacker's column reference reads once copied.
    v.setCharData(STRtagInternal, p, n, T == fftChar ? S : 255);
    return true;
}

bool crb::fixedFromImage(const unsigned char* image, std::int32_t length, int c, fldval& v) const
{
    if (fixed_ || calcColumns_ || c < 1 || c > n_ || !image || length < 2)
        return false;
    const crbcol& desc = cols_[c];
    const std::int32_t T = desc.type;
    if (T != fftInteger && T != fftNumber && T != fftDate && T != fftBool)
        return false;
    std::int32_t pos = 0, n = 0;
    int col = 1;
    if (!PRfindPlainEntry(image, length, c, pos) &&
        (pos = image[0] + 1, PRfindEntry(image, length, pos, col, c, n) != 1))
        return false;
    // Only data held in the row in one of its fixed forms, whose size the tag gives, lying in the
    // row before its end tag; an empty, NULL or initial entry, a run and anything else are the
    // general readers'.
    const unsigned char tag = image[pos];
    if (PRclassOf(tag) != PRclassFixed || pos + 1 + static_cast<std::int64_t>(PRtagStep.step[tag]) >= length)
        return false;
    const int code = PRcodeOf(tag);
    const unsigned char* p = image + pos + 1;
    if (unpackFixedNumber(code, p, desc.subtype, v))
        return true;
    switch (code) {
    case PRcodeDate:
    case PRcodeTime:
    case PRcodeDateTime: {
        datestamptype d;
        DMgetPackedDate(code, p, d);
        v.setDate(d, desc.subtype);
        return true;
    }
    case PRcodeBool: v.setBool(p[0], 0); return true;
    default: return false;
    }
}

bool crb::readFromImage(const unsigned char* image, std::int32_t length, int c, fldval& v) const
{
    const crbcol* d = column(c);
    if (!d)
        return false;
    if (d->type == fftChar)
        return cellFromImage(image, length, c, v);
    if (d->type == fftInteger || d->type == fftNumber)
        return scalarFromImage(image, length, c, v);
    return fixedFromImage(image, length, c, v);
}

int crb::readRunFromImage(const unsigned char* image, std::int32_t length, const int* cs, int count,
                          fldval* const* outs) const
{
    if (fixed_ || calcColumns_ || !image || length < 2) {
        // Each reader answers so itself.
        int n = 0;
        while (n < count && readFromImage(image, length, cs[n], *outs[n]))
            ++n;
        return n;
    }
    // Where the walk stands: the entry at pos holds column col.
    const std::int32_t start = image[0] + 1;
    std::int32_t pos = start;
    int col = 1;
    int n = 0;
    for (; n < count; ++n) {
        const int c = cs[n];
        const crbcol* d = column(c);
        if (!d)
            break;
        fldval& v = *outs[n];
        if (c < col) {
            pos = start;
            col = 1;
        }
        std::int32_t size = 0;
        if (c > col && PRfindEntry(image, length, pos, col, c, size) != 1)
            col = 0;
        // A text of a short length held in the row, or a number in one of its fixed forms, sized
        // and held inside the row as PRfindEntry finds them, is read here as its reader reads it.
        if (c == col && pos + 2 < length) {
            const unsigned char tag = image[pos];
            const unsigned char* p = image + pos + 1;
            if (d->type == fftChar) {
                if ((tag == PRtag(PRclassVar, PRcodeChar) || tag == PRtag(PRclassVar, PRcodeNatChar)) && p[0] < 254 &&
                    pos + 2 + static_cast<std::int32_t>(p[0]) < length) {
                    v.setCharData(STRtagInternal, p + 1, p[0], d->subtype);
                    pos += 2 + p[0];
                    ++col;
                    continue;
                }
            } else if ((d->type == fftInteger || d->type == fftNumber) && PRclassOf(tag) == PRclassFixed) {
                size = PRtagStep.step[tag];
                if (pos + 1 + size < length && size >= DMpackedSize(PRcodeOf(tag)) &&
                    unpackFixedNumber(PRcodeOf(tag), p, d->subtype, v)) {
                    pos += 1 + size;
                    ++col;
                    continue;
                }
            }
        }
        // Any other entry is left to its column's reader; the walk starts again after it.
        pos = start;
        col = 1;
        if (!readFromImage(image, length, c, v))
            break;
    }
    return n;
}

bool crb::plainScalar(int c, fldval& v) const
{
    if (c < 1 || c > n_ || calcColumns_ || (fileClass_ && !inSync_))
        return false;
    const crbcol& desc = cols_[c];
    const std::int32_t T = desc.type;
    const int S = desc.subtype;
    if (T != fftInteger && T != fftNumber)
        return false;
    if (!desc.notLoaded && !(desc.state & crbRaw)) {
        v.assign(vals_[c]);
        v.makeOwnCopy();
        return true;
    }
    if (fixed_ || (desc.state & (crbDirty | crbChanged | crbPartialOp)))
        return false;
    if (!src_ || packedLen_ <= 0) {
        v.setEmptyOrNull(T, S, desc.flags);
        return true;
    }
    return scalarFromImage(rowBytes(), packedLen_, c, v);
}

bool crb::scalarFromImage(const unsigned char* image, std::int32_t length, int c, fldval& v) const
{
    if (c < 1 || c > n_ || calcColumns_ || fixed_ || !image || length <= 0)
        return false;
    const crbcol& desc = cols_[c];
    const std::int32_t T = desc.type;
    const int S = desc.subtype;
    if (T != fftInteger && T != fftNumber)
        return false;
    // A row the offsets would cut is left to them; of the entries with data, only the fixed
    // ones of the number codes are read here.
    std::int32_t pos = 0, n = 0;
    if (int found = entryInImage(image, length, c, desc, v, pos, n))
        return found > 0;
    const int code = PRcodeOf(image[pos]);
    if (PRclassOf(image[pos]) != PRclassFixed)
        return false;
    switch (code) {
    case PRcodeNumber:
    case PRcodeInteger:
    case PRcodeSequence:
    case PRcodeByte:
    case PRcodeShort:
    case PRcodeHundredths: break;
    default: return false;
    }
    if (n < DMpackedSize(code)) {
        v.setEmptyOrNull(T, S, desc.flags);
        return true;
    }
    return unpackFixedNumber(code, image + pos + 1, S, v);
}

bool crb::plainText(int c, fldval& v) const
{
    if (c < 1 || c > n_ || calcColumns_ || fixed_ || (fileClass_ && !inSync_) || !src_ || packedLen_ <= 0)
        return false;
    const crbcol& desc = cols_[c];
    if (desc.type != fftChar || (!desc.notLoaded && !(desc.state & crbRaw)) ||
        (desc.state & (crbDirty | crbChanged | crbPartialOp)))
        return false;
    return cellFromImage(rowBytes(), packedLen_, c, v);
}

// ---- hidden columns, header, empty row, fixed layout --------------------------------------------------

std::int32_t crb::getHidden(int n)
{
    if (n > -1)
        return 0;
    if (fileClass_ && !inSync_ && (n != -1 || !hasRecord_))
        refreshIfNeeded();
    if (!src_ || packedLen_ <= 0)
        return 0;
    const std::int64_t end = -4LL * n;
    if (rowBytes()[0] < end || end + 1 > packedLen_)
        return 0;
    return static_cast<std::int32_t>(BYTEgetLongBE(rowBytes() + end - 3));
}

void crb::setHidden(int n, std::int32_t value)
{
    if (n > -1 || n < -63)
        return;
    if (!src_ || packedLen_ <= 0 || rowBytes()[0] + 1 >= packedLen_)
        setEmptyRow(0);  // no row, or a header longer than the row
    const int end = -4 * n;
    int h = rowBytes()[0];
    if (h < end && fixed_)
        return;  // the columns of a fixed layout sit at fixed offsets: its header cannot grow
    if (h < end) {
        resizeAt(0, h + 1, end - h);
        own_.data()[0] = static_cast<unsigned char>(end);
    }
    ensureOwnRow();
    BYTEputLongBE(static_cast<std::uint32_t>(value), own_.data() + end - 3);
    changed_ = 1;
}

void crb::setHeaderSize(int h)
{
    if (!src_ || packedLen_ <= 0 || rowBytes()[0] + 1 >= packedLen_)
        setEmptyRow(0);
    int old = rowBytes()[0];
    if (h == old || fixed_)
        return;
    if (h > old)
        resizeAt(0, old + 1, h - old);
    else
        resizeAt(0, h + 1, h - old);
    own_.data()[0] = static_cast<unsigned char>(h);
}

void crb::setEmptyRow(int h, handle* target)
{
    std::int32_t length = fixed_ ? fixedSize_ : h + 2;
    handle& t = target ? *target : own_;
    std::int32_t want = target ? length : length + 2 * n_;
    if (t.size() < want && !t.setSize(want))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memset(t.data(), 0, static_cast<std::size_t>(length));
    t.data()[0] = static_cast<unsigned char>(h);
    t.data()[length - 1] = PRend;
    t.setLength(length);
    if (!target) {
        src_ = &own_;
        srcOffset_ = 0;
        packedLen_ = length;
        if (!fixed_)
            offsetsKnown_ = 0;
    }
}

namespace {

// The slot of a column in a fixed layout: tag plus data; 0 when unbounded.
std::int64_t slotSize(const crbcol& d, std::int32_t maxLength)
{
    int size = DMpackedSize(DMpackedCode(d.type, d.subtype));
    if (size > 0)
        return 1 + size;
    if (!isVariableType(d.type) || maxLength <= 0)
        return 1;
    if (maxLength >= RECDEFmaxLength)
        return 0;
    if (maxLength < 254)
        return 1 + maxLength + 1;
    if (maxLength < 65536)
        return 1 + maxLength + 3;
    return 1 + maxLength + 5;
}

}  // namespace

// The columns that get slots in a fixed layout: those of the definition.
static int layoutColumns(const recdef* def, int n)
{
    int count = def ? RECDEFcolumnCount(def) : n;
    return count < n ? count : n;
}

std::int32_t crb::fixedRowSize(int h) const
{
    std::int64_t total = h + 1;
    const int count = layoutColumns(def_, n_);
    for (int c = 1; c <= count; ++c) {
        std::int64_t s = slotSize(cols_[c], columnMaxLength(c));
        if (s == 0)
            return 0x7FFFFFF0;
        total += s;
    }
    total += 1;
    return total > 0x7FFFFFF0 ? 0x7FFFFFF0 : static_cast<std::int32_t>(total);
}

void crb::computeFixedLayout(int h)
{
    std::int32_t offset = h + 1;
    const int count = layoutColumns(def_, n_);
    for (int c = 1; c <= count; ++c) {
        cols_[c].offset = offset;
        std::int64_t s = slotSize(cols_[c], columnMaxLength(c));
        offset += static_cast<std::int32_t>(s == 0 ? 1 : s);
    }
    // Columns beyond the definition have no slot: they sit on the end tag.
    for (int c = count + 1; c <= n_; ++c)
        cols_[c].offset = offset;
    fixedSize_ = offset + 1;
    fixed_ = 1;
    offsetsKnown_ = n_;
}
