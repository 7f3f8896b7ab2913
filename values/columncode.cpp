// Column codes, snapshots and viewer text of values.
#include "values/columncode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/byteorder.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "values/fldval.h"
#include "values/packedcodes.h"
#include "values/services.h"

namespace {

// Turns values into the bytes of a column code and back, takes snapshots of values, and describes
// values as short viewer text. FVALcodeSize steers the encoding: a nonzero size normally leads
// through writeFixed, zero through the value's own bytes or a holder's stored form. The pack and
// unpack helpers come in pairs that must agree on offset, byte order and bit layout, because the
// stored bytes do not name their code. Lists, records, items and objects go through operations
// looked up at run time, and the code has a fallback for when these are absent.
constexpr const char* moduleTag = "COLCODE";

// Added to a scaled number so that negatives become plain digits and the stored bytes sort in
// numeric order. The sum runs from 0 to 199999999998, which fits the 12 digits of 6 BCD bytes.
constexpr double bcdOffset = 99999999999.0;
// The same shift for the 32-bit codes: the sum runs from 0 to 1999999998, within an unsigned
// 32-bit number.
constexpr double longOffset = 999999999.0;

// Callers pass 0 to 19 decimal places, and these powers are exact in a double; 0 gives 1.
double power10(int k)
{
    double p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

// Fills the 6 bytes from the last to the first, two digits a byte, so 1234 becomes 00 00 00 00 12
// 34. Digits beyond the twelfth are dropped, so the caller limits v first.
void putBcd(std::uint64_t v, unsigned char* out)
{
    for (int i = 5; i >= 0; --i) {
        unsigned lo = static_cast<unsigned>(v % 10);
        v /= 10;
        unsigned hi = static_cast<unsigned>(v % 10);
        v /= 10;
        out[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
}

// Inverse of putBcd: each byte adds two decimal digits, the high half first. The halves are not
// checked to be 0 to 9.
std::uint64_t getBcd(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 6; ++i)
        v = v * 100 + (p[i] >> 4) * 10 + (p[i] & 15);
    return v;
}

// The holder storage kind a variable code writes the stored form of.
int holderFor(int code)
{
    switch (code) {
    case PRcodeList:
    case PRcodeRow: return fvsList;
    case PRcodeRowDef: return fvsRowDef;
    case PRcodeCrb: return fvsCrb;
    case PRcodeItemRef: return fvsItem;
    case PRcodeObject: return fvsObject;
    case PRcodeObjRef: return fvsObjRef;
    default: return -1;
    }
}

// Packs years since base, month and day into 7, 4 and 5 bits. With base 1980, 15 March 2024 gives
// 44 << 9 | 3 << 5 | 15 = 0x586F. No date, month 0 or a year before base gives 0, which date16
// reads back as no date.
std::uint16_t packDate16(const datestamptype& d, int base)
{
    if (!d.hasDate || d.month == 0 || d.year < base)
        return 0;
    // The year count is limited to 99; later dates become 0xC79F, which unpacks to 31 December of
    // base + 99.
    int years = d.year - base;
    if (years >= 100)
        return 0xC79F;
    return static_cast<std::uint16_t>(years << 9 | (d.month & 15) << 5 | (d.day & 31));
}

// The fixed-size data of a code, n bytes into out (zeroed first).
void writeFixed(fldval& v, int code, int n, unsigned char* out)
{
    // Branches that find nothing suitable to write leave these zeros as the result.
    std::memset(out, 0, static_cast<std::size_t>(n));
    bool ok;
    switch (code) {
    case PRcodeNumber: DMputPackedDouble(v.getNum(), out); break;
    case PRcodeInteger:
    case PRcodeSequence: BYTEputLongBE(static_cast<std::uint32_t>(v.getLong()), out); break;
    case PRcodeHundredths: DMputPackedHundredths(v.getNum(), out); break;
    // Out-of-range numbers stick to the nearest end: 300 is stored as 255 and -5 as 0.
    case PRcodeByte: out[0] = static_cast<unsigned char>(std::clamp(v.getLong(), 0, 255)); break;
    case PRcodeDate:
    case PRcodeTime:
    case PRcodeDateTime: {
        datestamptype d;
        v.getDate(d, code == PRcodeDate ? 1 : code == PRcodeTime ? 6 : 4, ok);
        DMputPackedDate(d, code, out);
        break;
    }
    case PRcodeBool: out[0] = static_cast<unsigned char>(v.getBool()); break;
    case PRcodeShort:
    case PRcodeConstant: {
        std::int32_t i = v.getLong();
        // A number outside the range is replaced by -32767 rather than cut to its low 16 bits,
        // which could look like an ordinary value. -32768 is replaced too.
        if (i < -32767 || i > 32767)
            i = -32767;
        BYTEputShortBE(static_cast<std::uint16_t>(i), out);
        break;
    }
    case PRcodeFieldRef: {
        int kind, number;
        if (v.getFieldRefInline(kind, number)) {
            out[0] = static_cast<unsigned char>(kind);
            out[1] = static_cast<unsigned char>(number);
        }
        break;
    }
    case PRcodeObjRef:
        // A live reference is written only when its stored form is exactly 8 bytes, the size
        // copied for this code; otherwise the zeros stay.
        if (v.storage() == fvsObjRef) {
            if (FVALholderOps* ops = FVALholderOpsOf(fvsObjRef); ops && ops->storedSize(v.getObjRef(false)) == 8)
                ops->writeStored(v.getObjRef(false), out);
        } else if (v.type() == fftObjRef && v.storage() >= fvsCache && v.storage() <= fvsString &&
                   v.getDataSize() == 8) {
            // A reference still held as its stored form (read back from a key or row).
            unsigned char* raw;
            std::int32_t length;
            v.getRaw(raw, length);
            std::memcpy(out, raw, 8);
        }
        break;
    case 36:
    case 37: {
        datestamptype d;
        v.getDate(d, code == 36 ? 0 : 1, ok);
        std::uint16_t packed = packDate16(d, code == 36 ? 1900 : 1980);
        // Low byte first, unlike the big-endian integers above; date16 reads the bytes in the same
        // order.
        out[0] = static_cast<unsigned char>(packed & 0xFF);
        out[1] = static_cast<unsigned char>(packed >> 8);
        break;
    }
    default:
        if (code >= 40 && code <= 59) {
            // Code 42 keeps two places: -1.5 scales to -150, the offset makes it 99999999849, and
            // the bytes are 09 99 99 99 98 49.
            double scaled = v.getNum() * power10(code - 40);
            double digits;
            // Numbers too large become the highest storable value. Those too small give a negative
            // sum, which is stored as 0 below.
            if (scaled > bcdOffset)
                digits = 2 * bcdOffset;
            else
                digits = std::round(scaled) + bcdOffset;
            // Negative sums and NaN are caught before the cast, because converting either to an
            // unsigned integer is undefined.
            putBcd(digits < 0 || std::isnan(digits) ? 0 : static_cast<std::uint64_t>(digits), out);
        } else if (code >= 60 && code <= 79) {
            double scaled = v.getNum() * power10(code - 60);
            double r;
            // NaN has to be tested by name: it fails both range comparisons and would otherwise
            // reach the integer cast.
            if (std::isnan(scaled) || scaled < -longOffset)
                r = 0;
            else if (scaled > longOffset)
                r = 2 * longOffset;
            else
                r = std::round(scaled) + longOffset;
            BYTEputLongBE(static_cast<std::uint32_t>(r), out);
        }
        break;
    }
}

}  // namespace

// Gives the data bytes of a fixed-size code, without the presence byte. Zero tells encodeColumn to
// treat the code as variable-length, and codes outside the listed ranges get it too.
int FVALcodeSize(int code)
{
    if (code >= 0 && code <= 23)
        return DMpackedSize(code);
    if (code == 36 || code == 37)
        return 2;
    if (code == 39)
        return 8;
    if (code >= 40 && code <= 59)
        return 6;
    if (code >= 60 && code <= 79)
        return 4;
    return 0;
}

std::int32_t FVALcodeType(int code)
{
    if (code == 0)
        return fftEmpty;
    if (code >= 1 && code <= 23)
        return DMpackedType(code);
    if (code == 36 || code == 37)
        return fftDate;
    if (code == 38)
        return fftList;
    // Code 60 is left out of this range because it has no decimal places and decodes to an
    // integer, while 61 to 79 carry 1 to 19 places. Code 40 has no places either but stays a
    // number.
    if (code == 39 || (code >= 40 && code <= 59) || (code >= 61 && code <= 79))
        return fftNumber;
    if (code == 60)
        return fftInteger;
    return fftBinary;
}

// ---- encoding ----------------------------------------------------------------------------------

namespace {

// The value's own bytes in the type of a variable-length code (text in the internal set),
// converted in a private copy when keep is set.
void ownBytes(fldval& value, int code, bool keep, std::vector<unsigned char>& form)
{
    // With keep unset, the conversions below change the caller's value itself. With keep set they
    // work on a copy that first gets its own storage.
    std::int32_t target = FVALcodeType(code);
    bool convert =
        FVALbaseType(value.type()) != FVALbaseType(target) || (value.type() == fftChar && value.getEncoding() != 1);
    fldval copy;
    fldval* v = &value;
    if (convert && keep) {
        copy.assign(value);
        copy.makeOwnCopy();
        v = &copy;
    }
    // The type is converted before the character set, since a value that has just become text may
    // still need the second step.
    if (FVALbaseType(v->type()) != FVALbaseType(target))
        v->conv(target, 255);
    if (v->type() == fftChar && v->getEncoding() != 1)
        v->convCharset(1);
    unsigned char* raw;
    std::int32_t size;
    v->getRaw(raw, size);
    // The bytes are copied out because raw may point into the local copy, which ends with this
    // function.
    form.assign(raw, raw + size);
}

// Whether a value's own bytes are its variable-length form under a code (no conversion needed).
bool plainBytesOf(const fldval& value, int code)
{
    // These storage kinds expose their bytes through getRaw; the others must go through ownBytes
    // or their holder operations.
    switch (value.storage()) {
    case fvsInline:
    case fvsCache:
    case fvsColumn:
    case fvsHandle:
    case fvsString:
    case fvsPacked: break;
    default: return false;
    }
    std::int32_t target = FVALcodeType(code);
    if (FVALbaseType(value.type()) != FVALbaseType(target))
        return false;
    // Text counts as plain only in encoding 1, the set that variable-length text is stored in.
    return value.type() != fftChar || value.getEncoding() == 1;
}

// Writes a variable-length form after the presence byte, if any: a held object's stored form
// whole or not at all, other bytes cut to the room left. length gets what was written.
void writeVariable(unsigned char* buffer, int pre, std::int32_t maximum, const std::vector<unsigned char>& form,
                   bool holderForm, std::int32_t& length)
{
    // On entry length must hold the full size, presence byte included: a holder form that fits
    // leaves it untouched.
    auto size = static_cast<std::int32_t>(form.size());
    std::int32_t room = maximum - pre;
    if (holderForm) {
        // A truncated stored form could not be read back, so one that does not fit is dropped and
        // length becomes 0.
        if (size > room) {
            length = 0;
            return;
        }
    } else {
        // What is written is what is reported: a caller never reads past the cut.
        size = std::clamp<std::int32_t>(size, 0, std::max(room, 0));
        // With a maximum of 10 and a presence byte, 20 bytes of text are cut to 9 and length is
        // 10. With a maximum of 0 nothing is written and length is 0.
        length = std::min(size + pre, std::max(maximum, 0));
    }
    if (size > 0)
        std::memcpy(buffer + pre, form.data(), static_cast<std::size_t>(size));
}

}  // namespace

// A null buffer asks for a measurement: length then gets the full size, with no regard to maximum.
// With a buffer, length gets what was written, including the presence byte. Unless keep is set,
// encoding a variable-length code may convert this value in place.
void fldval::encodeColumn(int code, bool withPresence, std::int32_t maximum, unsigned char* buffer,
                          std::int32_t& length, bool keep)
{
    int n = FVALcodeSize(code);
    int pre = withPresence ? 1 : 0;
    length = 0;
    // Only a null value gets presence 0; an undefined one is marked present and has zeros or no
    // bytes after it.
    if (buffer && withPresence && maximum > 0)
        buffer[0] = storage_ == fvsNull ? 0 : 1;
    // Code 19 has a fixed size but leaves the fixed path when the value is not held inline, so
    // that a longer form can be written whole.
    if (n == 0 || (code == 19 && storage_ > fvsInline)) {
        if (plainBytesOf(*this, code)) {
            // Bytes that need no conversion go straight where they belong.
            unsigned char* raw;
            std::int32_t size;
            getRaw(raw, size);
            length = size + pre;
            if (buffer) {
                std::int32_t room = std::max(maximum - pre, 0);
                std::int32_t n2 = std::clamp<std::int32_t>(size, 0, room);
                if (n2 > 0)
                    std::memcpy(buffer + pre, raw, static_cast<std::size_t>(n2));
                // n2 already respects the room; the outer limit matters when maximum is 0 and the
                // presence byte was not written either.
                length = std::min(n2 + pre, std::max(maximum, 0));
            }
            return;
        }
        std::vector<unsigned char> form;
        bool holderForm = false;
        switch (storage_) {
        case fvsInline:
        case fvsCache:
        case fvsColumn:
        case fvsHandle:
        case fvsString:
        case fvsPacked: ownBytes(*this, code, keep, form); break;
        default: {
            FVALholderOps* ops = FVALholderOpsOf(storage_);
            // The held object must be of the kind this code stores. On a mismatch form stays
            // empty, and the result is the presence byte alone or nothing.
            if (storage_ == holderFor(code) && ops && heldPtr()) {
                std::int32_t size = ops->storedSize(heldPtr());
                form.resize(static_cast<std::size_t>(size));
                if (size > 0)
                    ops->writeStored(heldPtr(), form.data());
                holderForm = true;
            }
            break;
        }
        }
        length = static_cast<std::int32_t>(form.size()) + pre;
        if (buffer)
            writeVariable(buffer, pre, maximum, form, holderForm, length);
        return;
    }
    length = n + pre;
    if (!buffer)
        return;
    unsigned char fixed[8];
    // An undefined or null value is written as zeros without calling the getters, so the field
    // keeps its fixed width.
    if (storage_ == fvsNone || storage_ == fvsNull)
        std::memset(fixed, 0, sizeof fixed);
    else
        writeFixed(*this, code, n, fixed);
    // With a maximum of 3, a presence byte and a 4-byte code, 2 data bytes are copied and length
    // is reduced from 5 to 3.
    std::int32_t copy = std::clamp<std::int32_t>(maximum - pre, 0, n);
    std::memcpy(buffer + pre, fixed, static_cast<std::size_t>(copy));
    if (length > maximum)
        length = std::max(maximum, 0);
}

// ---- decoding ----------------------------------------------------------------------------------

namespace {

// A list or row from its stored form through the list operations (the bytes as they are without
// them); a list that cannot be read is the empty one.
void decodeList(fldval& v, int code, const unsigned char* data, std::int32_t length)
{
    FVALlistOps* ops = FVALlistOpsGet();
    if (!ops) {
        v.setData(fftList, data, length, code == 21 ? 1 : 0);
        return;
    }
    // Errors up to 99 pass without a report, but a list that failed to read is still replaced by
    // an empty one.
    int error = 0;
    qlist* list = length > 0 ? ops->fromStoredMode(data, length, code == 38 ? 2 : 1, error) : nullptr;
    if (!list && error > 99)
        ERRreport(moduleTag, __LINE__, true, error);
    if (!list) {
        list = static_cast<qlist*>(ops->makeEmpty());
        // An empty row still has to be marked as a row, which the general empty list is not.
        if (list && code == 21)
            ops->define(list, true);
    }
    v.setList(list, true, code == 21);
}

// A record definition, record buffer or item from its stored form through its holder operations
// (the bytes as they are without them).
void decodeHeld(fldval& v, int code, const unsigned char* data, std::int32_t length)
{
    int storage = code == 15 ? fvsRowDef : code == 16 ? fvsCrb : fvsItem;
    FVALholderOps* ops = FVALholderOpsOf(storage);
    void* object = nullptr;
    if (ops) {
        int error = 0;
        // Empty data is not an error: it gives a new empty object instead of a read attempt.
        object = length > 0 ? ops->fromStored(data, length, error) : ops->makeEmpty();
        if (!object && error > 99)
            ERRreport(moduleTag, __LINE__, true, error);
    }
    // Unlike an unreadable list, an unreadable object is not replaced by an empty one: its bytes
    // are kept under the type of the code.
    if (!object)
        v.setData(FVALcodeType(code), data, length, 0);
    else if (storage == fvsRowDef)
        v.setRowDef(static_cast<recdef*>(object), true);
    else if (storage == fvsCrb)
        v.setCrb(static_cast<crb*>(object), true);
    else
        v.setItemRef(static_cast<notationitem*>(object), true);
}

// A 16-bit date: years after base, month and day; no month is no date.
datestamptype date16(const unsigned char* b, int base)
{
    datestamptype d{};
    std::uint16_t packed = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    // The month decides: when its 4 bits are 0, year and day are ignored and the date stays unset.
    // Otherwise 0x586F with base 1980 gives year 1980 + 44, month 3 and day 15.
    int month = packed >> 5 & 15;
    if (month) {
        d.hasDate = 1;
        d.year = static_cast<std::int16_t>(base + (packed >> 9));
        d.month = static_cast<std::uint8_t>(month);
        d.day = static_cast<std::uint8_t>(packed & 31);
    }
    return d;
}

// The offset numbers: BCD (codes 40 to 59) and 32-bit (60 to 79), with the places the code
// gives. False for any other code.
bool decodeOffsetNumber(fldval& v, int code, const unsigned char* b)
{
    if (code >= 40 && code <= 59) {
        // Undoes the shift before the scaling: for code 42, digits 99999999849 less the offset
        // give -150, and dividing by 100 gives -1.5 with two places.
        double x = (static_cast<double>(getBcd(b)) - bcdOffset) / power10(code - 40);
        v.setNum(x, code - 40);
        return true;
    }
    if (code == 60) {
        // Widened to 64 bits so that a stored number below the offset turns negative instead of
        // wrapping: 1000000004 gives 5, and 0 gives -999999999.
        v.setLong(static_cast<std::int32_t>(static_cast<std::int64_t>(BYTEgetLongBE(b)) - 999999999));
        return true;
    }
    if (code >= 61 && code <= 79) {
        double x = (static_cast<double>(BYTEgetLongBE(b)) - longOffset) / power10(code - 60);
        v.setNum(x, code - 60);
        return true;
    }
    return false;
}

}  // namespace

// Reads what encodeColumn wrote under the same code and the same withPresence. The code is not
// stored with the data, so a different one reads the bytes as something else.
void fldval::decodeColumn(int code, int subtype, bool withPresence, const unsigned char* data, std::int32_t length)
{
    if (withPresence) {
        // A null comes back as a character null whatever the code, because the type is not
        // consulted before this return.
        if (length > 0 && data[0] == 0) {
            setNull(fftChar, 0);
            return;
        }
        // Empty data has no presence byte to skip and goes on to be decoded as an empty value.
        if (length > 0) {
            ++data;
            --length;
        }
    }
    // Fixed codes read their bytes from a zero-padded copy, so short data never reads past its end.
    unsigned char b[8] = {};
    if (int n = FVALcodeSize(code); n > 0 && length > 0)
        std::memcpy(b, data, static_cast<std::size_t>(std::min(n, length)));
    // A subtype of 255 is stored as 0 for whole numbers.
    auto setLongSub = [&](std::int32_t v) {
        setLong(v);
        subtype_ = static_cast<std::uint16_t>(subtype == 255 ? 0 : subtype);
    };
    datestamptype d{};
    switch (code) {
    case PRcodeNumber: setNum(DMgetPackedDouble(b), subtype); return;
    // Needs exactly 8 bytes. A shorter or longer field gives 0 rather than a number built from
    // part of a double.
    case 39: setNum(length == 8 ? BYTEgetDouble(b) : 0.0, subtype); return;
    case PRcodeInteger:
    case PRcodeSequence: setLongSub(static_cast<std::int32_t>(BYTEgetLongBE(b))); return;
    // The bytes are a signed count of hundredths, so 1234 becomes 12.34. The places are fixed at 2
    // and the subtype argument is not used.
    case PRcodeHundredths: setNum(static_cast<std::int32_t>(BYTEgetLongBE(b)) / 100.0, 2); return;
    case PRcodeByte: setLongSub(b[0]); return;
    case PRcodeShort:
    // The cast through 16 bits restores the sign: bytes FF FF give -1, not 65535.
    case PRcodeConstant: setLongSub(static_cast<std::int16_t>(BYTEgetShortBE(b))); return;
    case PRcodeDate:
    case PRcodeTime:
    case PRcodeDateTime:
        DMgetPackedDate(code, b, d);
        setDate(d, subtype);
        return;
    case PRcodeBool: setBool(b[0], subtype); return;
    case PRcodeList:
    case PRcodeRow:
    // Variable-length forms take data and length, already moved past the presence byte, because b
    // holds 8 bytes at most.
    case 38: decodeList(*this, code, data, length); return;
    case PRcodeRowDef:
    case PRcodeCrb:
    case PRcodeItemRef: decodeHeld(*this, code, data, length); return;
    case PRcodeFieldRef:
        // Two bytes are the kind and number of an inline reference. Longer data is kept in its
        // stored form, and less than two bytes cannot name a field.
        if (length < 2)
            setEmpty(fftFieldRef, 0);
        else if (length == 2)
            setFieldRefInline(data[0], data[1]);
        else
            setData(fftFieldRef, data, length, 0);
        return;
    case 36:
    case 37: setDate(date16(b, code == 36 ? 1900 : 1980), subtype); return;
    default: break;
    }
    // Codes that match nothing above keep their bytes unconverted, under the type that
    // FVALcodeType gives.
    if (!decodeOffsetNumber(*this, code, b))
        setData(FVALcodeType(code), data, length, subtype);
}

// ---- snapshots -----------------------------------------------------------------------------------

void FVALsnapshot::capture(fldval& v)
{
    // Type and subtype are recorded before the early returns, so a snapshot without data still
    // tells setFromSnapshot which empty value to make.
    type = v.type();
    subtype = static_cast<std::int16_t>(v.subtype());
    data.setSize(0);
    if (type == fftEmpty)
        return;
    // Large enough for the widest fixed form, the 12-byte date. The forms use the machine's own
    // layout, so they suit memory rather than exchange between platforms.
    unsigned char fixed[12];
    const unsigned char* bytes = fixed;
    std::int32_t n = 0;
    bool ok;
    switch (type) {
    case fftBool: {
        std::int16_t b = v.getBool();
        std::memcpy(fixed, &b, 2);
        n = 2;
        break;
    }
    case fftDate: {
        datestamptype d;
        v.getDate(d, v.subtype(), ok);
        std::memcpy(fixed, &d, 12);
        n = 12;
        break;
    }
    case fftNumber: {
        double d = v.getNum();
        std::memcpy(fixed, &d, 8);
        n = 8;
        break;
    }
    case fftSequence:
    case fftInteger:
    case fftConstant: {
        std::int32_t i = v.getLong();
        std::memcpy(fixed, &i, 4);
        n = 4;
        break;
    }
    case fftChar: {
        int e;
        // This converts the captured value itself, not a copy. The snapshot has no field for the
        // character set, so restoring relies on the internal one.
        v.convCharset(STRtagInternal);
        v.getCharPtr(bytes, n, e);
        break;
    }
    default: {
        unsigned char* raw;
        v.getRaw(raw, n);
        bytes = raw;
        break;
    }
    }
    if (n <= 0)
        return;
    if (!data.setSize(n))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(data.data(), bytes, static_cast<std::size_t>(n));
    data.setLength(n);
}

void fldval::setFromSnapshot(const FVALsnapshot& s)
{
    setUndefined();
    // The base type picks the branch, so a type derived from another comes back as its base.
    std::int32_t type = FVALbaseType(s.type);
    std::int32_t n = s.data.hasData() ? s.data.length() : 0;
    const unsigned char* p = s.data.data();
    if (n <= 0) {
        setEmpty(type, s.subtype);
        return;
    }
    // Zero padding lets data shorter than a number or date be read without passing its end, and
    // memcpy avoids any need for alignment.
    unsigned char fixed[12] = {};
    std::memcpy(fixed, p, static_cast<std::size_t>(std::min<std::int32_t>(n, 12)));
    switch (type) {
    case fftChar: setCharData(STRtagInternal, p, n, s.subtype); return;
    case fftBool: {
        std::int16_t b;
        std::memcpy(&b, fixed, 2);
        setBool(b, s.subtype);
        return;
    }
    case fftDate: {
        datestamptype d;
        std::memcpy(&d, fixed, 12);
        setDate(d, s.subtype);
        return;
    }
    case fftNumber: {
        double d;
        std::memcpy(&d, fixed, 8);
        setNum(d, s.subtype);
        return;
    }
    case fftInteger:
    case fftConstant: {
        std::int32_t i;
        std::memcpy(&i, fixed, 4);
        setLong(i);
        return;
    }
    default: setData(type, p, n, s.subtype); return;
    }
}

// ---- viewer text ---------------------------------------------------------------------------------

namespace {

void messageWith(int number, const char* inserted, strxxx& out)
{
    str255 text;
    RESloadString(number, text);
    if (inserted) {
        str255 value(inserted, STRtagNeutral);
        text.insertstr(value);
    }
    out = text;
}

// The longest number, -2147483648, takes 11 characters and a terminator, so 16 are enough.
void messageWithNumber(int number, std::int32_t n, strxxx& out)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(n));
    messageWith(number, digits, out);
}

}  // namespace

// When a message stands in for the value, shortened stays true and fullLength is 0, except that an
// empty text also ends in a message. Otherwise out holds the text, and shortened tells whether it
// differs from the full value.
void fldval::getViewerText(std::int32_t maximum, strxxx& out, bool& shortened, std::int32_t& fullLength)
{
    // Limiting maximum to what out can hold lets the later cuts use one bound.
    maximum = std::clamp<std::int32_t>(maximum, 0, out.capacity());
    shortened = true;
    fullLength = 0;
    std::int32_t type = FVALbaseType(type_);
    if (storage_ == fvsNull) {
        messageWith(20030, nullptr, out);
        return;
    }
    if (type == fftList) {
        FVALlistOps* ops = FVALlistOpsGet();
        qlist* list = ops ? getList(false, true, false) : nullptr;
        // A missing list or missing operations are shown as empty. Once list is set ops is set
        // too, so the branches below can use it.
        if (!list)
            messageWith(20027, nullptr, out);
        else if (ops->isRow(list))
            messageWith(ops->columnCount(list) > 0 ? 20028 : 20027, nullptr, out);
        else if (std::int32_t rows = ops->rowCount(list); rows > 0)
            messageWithNumber(20047, rows, out);
        else
            messageWith(20027, nullptr, out);
        return;
    }
    if (type == fftObject) {
        objinst* object = getObjectInst();
        // The base type covers objects and references alike, so type_ itself chooses between the
        // two sets of messages.
        bool reference = type_ == fftObjRef;
        FVALobjectOps* ops = FVALobjectOpsGet();
        if (object && ops) {
            str255 name;
            ops->name(object, name);
            messageWith(reference ? 20094 : 20096, name.cstring(STRtagOs), out);
        } else {
            messageWith(reference ? 20095 : 20097, nullptr, out);
        }
        return;
    }
    if (type == fftBinary || type == fftPicture) {
        // A size of 1 has its own message, while 0 and larger sizes are inserted as a number.
        std::int32_t n = getDataSize();
        if (n == 1)
            messageWith(20071, nullptr, out);
        else
            messageWithNumber(20068, n, out);
        return;
    }
    str255 text;
    if (type == fftChar) {
        const unsigned char* p;
        int e;
        getCharPtr(p, fullLength, e);
        // fullLength keeps the size before this cut, which is how the comparison further down
        // finds that text is missing.
        text.set(p, std::min(fullLength, maximum), e);
    } else {
        getChar(text);
        fullLength = text.length();
        text.setLength(std::min<std::int32_t>(text.length(), maximum));
    }
    if (fullLength == 0) {
        // Text of no length has two messages, depending on whether isEmpty also calls the value
        // empty.
        messageWith(isEmpty() ? 20027 : 20028, nullptr, out);
        return;
    }
    shortened = false;
    // Control characters such as tabs and line breaks become spaces. That changes the text without
    // shortening it, yet it also sets shortened, so the caller knows this is not the exact value.
    for (int i = 0; i < text.length(); ++i)
        if (text.chars()[i] < 32) {
            text.chars()[i] = ' ';
            shortened = true;
        }
    if (fullLength > text.length()) {
        shortened = true;
        str255 note;
        messageWithNumber(20054, fullLength, note);
        // The note must be in the character set of the text before the two are joined.
        note.convertCharset(text.tag());
        // Room is kept for two spaces and the note: with a maximum of 50 and a 12-character note,
        // 36 characters of text remain.
        std::int32_t room = std::max<std::int32_t>(maximum - 2 - note.length(), 0);
        text.setLength(std::min<std::int32_t>(text.length(), room));
        text.concat("  ", 2, STRtagNeutral);
        text.concat(note);
    }
    out = text;
}
