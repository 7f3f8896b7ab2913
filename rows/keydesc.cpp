// Key descriptors, key images and their comparison: see keydesc.h.
#include "rows/keydesc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/strings.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/packedcodes.h"

namespace {

// Turns row columns into fixed-layout key images and orders, steps and bounds those images. Parts
// enter through addPart, readStored or copyFrom; each of these ends in place(), which sets the
// offsets, the total length and the flag that allows a single byte comparison, and drops the work
// buffers. makeKey writes an image by that layout, and compare, comparePartBytes, stepPart,
// fillPart and setNullByte rely on the same layout. An image therefore means something only to a
// descriptor with the same parts as the one that made it.
constexpr const char* moduleTag = "DMKEY";

// The four bytes between the two limits hold the sequence number that RECDEFbuildKeyDesc puts
// behind the column parts.
constexpr int fittedInner = 75;
constexpr int fittedKey = 79;

// Relies on the codes from PRcodeNatChar to PRcodeHundredths being contiguous; a code inside that
// range gets the comparison by value.
bool comparedAsBytes(int kind) { return kind < PRcodeNatChar || kind > PRcodeHundredths; }

bool isText(int kind) { return kind == PRcodeChar || kind == PRcodeNatChar; }

bool keepsCase(int kind) { return kind == 1 || kind == 2 || (kind >= 32 && kind <= 35); }

// Reduces memcmp's answer to -1, 0 or 1. No bytes at all count as equal.
inline int byteCompare(const unsigned char* a, const unsigned char* b, int n)
{
    int r = n > 0 ? std::memcmp(a, b, static_cast<size_t>(n)) : 0;
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// An exponent of eleven one bits marks an infinity or a NaN. The mask 0x7F leaves the sign out, so
// both signs are recognised.
bool finite(const unsigned char* le)
{
    // The exponent of a little-endian double: bits 4-7 of byte 6 and bits 0-6 of byte 7.
    return ((le[7] & 0x7F) != 0x7F) || ((le[6] & 0xF0) != 0xF0);
}

// The value bytes of a part (after its null byte) compared by the part's code.
inline int compareValues(int kind, const unsigned char* a, const unsigned char* b, int n)
{
    switch (kind) {
    case PRcodeNumber:
        // A NaN is neither smaller nor larger than anything and would pass as equal to every
        // number, so such values, and parts cut below 8 bytes, go by their bytes.
        if (n >= 8 && finite(a) && finite(b)) {
            double x = DMgetPackedDouble(a), y = DMgetPackedDouble(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return byteCompare(a, b, n);
    case PRcodeInteger:
    case PRcodeHundredths:
        if (n >= 4) {
            // The signed cast matters: as unsigned bytes -1 (FF FF FF FF) would come after 1 (00
            // 00 00 01).
            auto x = static_cast<int32_t>(BYTEgetLongBE(a)), y = static_cast<int32_t>(BYTEgetLongBE(b));
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return byteCompare(a, b, n);
    default: return byteCompare(a, b, n);
    }
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside the table must not index it; it counts as 31 days.
    if (month < 1 || month > 12)
        return 31;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Steps a date-and-time image (code 10: year + 1, month, day, hour + 1, minute, second + 1,
// hundredths + 1) by its smallest unit present, carrying through the larger ones.
bool stepDate(unsigned char* v, bool next)
{
    // The fields stored with 1 added use 0 for "absent"; removing the bias here gives plain
    // numbers to calculate with.
    int year = (v[0] << 8 | v[1]) - 1;
    int month = v[2], day = v[3];
    int hour = v[4] - 1, minute = v[5], second = v[6] - 1, hundredths = v[7] - 1;
    // Picks the smallest unit present: 4 hundredths, 3 seconds, 2 hours and minutes, 1 a date
    // alone. The minute has no bias, so only the hour byte tells whether there is a time.
    int unit = v[7] ? 4 : v[6] ? 3 : v[4] ? 2 : (v[0] | v[1]) ? 1 : 0;
    if (unit == 0)
        return false;
    int d = next ? 1 : -1;
    // Starting with a carry makes the first unit that applies take the step; each larger one moves
    // only when the smaller one wrapped. 31 December 1999 23:59 steps to minute 0, hour 0, day 1,
    // month 1, year 2000.
    bool carry = true;
    if (unit == 4) {
        hundredths += d;
        carry = hundredths < 0 || hundredths > 99;
        // Adding the range first keeps the remainder from going negative: -1 becomes 99.
        hundredths = (hundredths + 100) % 100;
    }
    if (carry && unit >= 3) {
        second += d;
        carry = second < 0 || second > 59;
        second = (second + 60) % 60;
    }
    if (carry && unit >= 2) {
        minute += d;
        carry = minute < 0 || minute > 59;
        minute = (minute + 60) % 60;
        if (carry) {
            hour += d;
            carry = hour < 0 || hour > 23;
            hour = (hour + 24) % 24;
        }
    }
    if (carry && (v[0] | v[1])) {
        day += d;
        if (day < 1) {
            // The month moves before its days are looked up, so 1 March 2000 steps back to 29
            // February.
            if (--month < 1) {
                month = 12;
                --year;
            }
            day = daysInMonth(year, month);
        } else if (day > daysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        // Nothing has been written to v yet, so a refused step leaves the key as it was.
        if (year < 0 || year > 9999)
            return false;
    } else if (carry) {
        return false;  // a time alone does not pass midnight
    }
    // Only fields that were present are written back; an absent one must keep its 0.
    if (v[0] | v[1]) {
        BYTEputShortBE(static_cast<uint16_t>(year + 1), v);
        v[2] = static_cast<unsigned char>(month);
        v[3] = static_cast<unsigned char>(day);
    }
    if (unit >= 2) {
        v[4] = static_cast<unsigned char>(hour + 1);
        v[5] = static_cast<unsigned char>(minute);
    }
    if (unit >= 3)
        v[6] = static_cast<unsigned char>(second + 1);
    if (unit >= 4)
        v[7] = static_cast<unsigned char>(hundredths + 1);
    return true;
}

// Steps bytes taken as one unsigned number; false when they are all 255 (next) or all 0.
bool stepBytes(unsigned char* v, int n, bool next)
{
    // Finds the last byte that can still move and resets those behind it: 01 FF steps up to 02 00,
    // and 02 00 steps down to 01 FF. When no byte can move, nothing is changed.
    for (int i = n - 1; i >= 0; --i) {
        if (next ? v[i] < 255 : v[i] > 0) {
            v[i] = static_cast<unsigned char>(v[i] + (next ? 1 : -1));
            std::memset(v + i + 1, next ? 0 : 255, static_cast<size_t>(n - i - 1));
            return true;
        }
    }
    return false;
}

}  // namespace

DMkeyDesc::~DMkeyDesc() { free(); }

// maximum and order survive, so a caller that reuses the descriptor sets its maximum after this
// call.
void DMkeyDesc::free()
{
    for (int k = 0; k < count; ++k) {
        DMkeyPart& p = parts[k];
        if (p.calculation && p.freeCalculation)
            p.freeCalculation(p.calculation);
        p = DMkeyPart{};
    }
    count = 0;
    length = 0;
    plain_ = 1;
    for (unsigned char*& w : work_) {
        delete[] w;
        w = nullptr;
    }
}

void DMkeyDesc::copyFrom(const DMkeyDesc& other)
{
    // Copying onto itself would free the very parts that are to be copied.
    if (&other == this)
        return;
    free();
    maximum = other.maximum;
    order = other.order;
    count = other.count;
    for (int k = 0; k < count; ++k) {
        parts[k] = other.parts[k];
        // Both descriptors would otherwise free the same calculation. The source pointer is
        // shared, since a descriptor never frees it.
        parts[k].calculation = nullptr;
        parts[k].freeCalculation = nullptr;
    }
    place();
}

// Lays the parts out one after the other and works out whether all compare as bytes.
void DMkeyDesc::place()
{
    int at = 0;
    plain_ = 1;
    for (int k = 0; k < count; ++k) {
        parts[k].offset = static_cast<int16_t>(at);
        at += parts[k].length;
        // One part that needs its value compared, or that inverts its answer, rules out the single
        // memcmp over the image.
        if (!parts[k].plainBytes || parts[k].descending)
            plain_ = 0;
    }
    length = static_cast<int16_t>(at);
    // The buffers were sized for the old length; pointers obtained from work() end here.
    for (unsigned char*& w : work_) {
        delete[] w;
        w = nullptr;
    }
}

bool DMkeyDesc::addPart(int column, int kind, int32_t size, int characters, int start, bool caseInsensitive,
                        bool descending, bool noNull)
{
    if (count >= DMkeyMaxParts)
        return false;
    int fixed = DMpackedSize(kind);
    // With maximum 75 and a first part of 61 bytes, 14 are left: a nullable text of 20 characters
    // wants 21 and is cut to 14, null byte included.
    int room = std::min<int>(maximum - length, DMkeyPartLimit);
    int32_t want = fixed ? fixed : (characters > 0 ? characters : (size > 0 ? size : room));
    want += noNull ? 0 : 1;
    int partLength = static_cast<int>(std::min<int32_t>(want, room));
    if (partLength <= 0)
        return false;
    DMkeyPart& p = parts[count];
    p = DMkeyPart{};
    p.column = static_cast<int16_t>(column);
    p.kind = kind;
    p.length = static_cast<int16_t>(partLength);
    // The stored form has one byte for the start, and makeKey sizes its buffer for at most 255.
    p.start = static_cast<int16_t>(std::clamp(start, 0, 255));
    p.caseInsensitive = caseInsensitive && keepsCase(kind) ? 1 : 0;
    p.descending = descending ? 1 : 0;
    p.noNull = noNull ? 1 : 0;
    p.plainBytes = comparedAsBytes(kind) ? 1 : 0;
    ++count;
    place();
    return true;
}

bool DMkeyDesc::addColumn(crb& row, int c, int characters, int start, bool caseInsensitive, bool descending,
                          bool noNull)
{
    // A hidden column has no type to ask the row for; it enters as a four-byte sequence number.
    if (c < 0)
        return addPart(c, PRcodeSequence, 4, 0, 0, false, descending, noNull);
    fftdesc type;
    row.getColumnType(nullptr, c, type, false);
    int kind = DMpackedCode(type.type, type.subtype);
    return addPart(c, kind, type.length, characters, start, caseInsensitive, descending, noNull);
}

bool DMkeyDesc::fromColumn(crb& row, int c)
{
    free();
    maximum = DMkeyListMaximum;
    return addColumn(row, c, 0, 0, false, false, false);
}

bool DMkeyDesc::fromSortColumns(crb& row, int n, const int* columns, const bool* descending,
                                const bool* caseInsensitive)
{
    free();
    maximum = DMkeyListMaximum;
    bool any = false;
    // The call stands before "|| any" on purpose: the other way round, the first success would
    // keep later columns from being added. Either flag array may be null, meaning false
    // throughout.
    for (int i = 0; i < n && count < DMkeyMaxParts; ++i)
        any = addColumn(row, columns[i], 0, 0, caseInsensitive && caseInsensitive[i], descending && descending[i],
                        false) ||
              any;
    return any;
}

void DMkeyDesc::fit(bool connection)
{
    int at = 0;
    for (int k = 0; k < count; ++k) {
        DMkeyPart& p = parts[k];
        bool last = k == count - 1;
        // Read before noNull is overwritten, so that gaining or losing the null byte leaves the
        // number of value bytes unchanged as long as there is room.
        int oldNull = p.noNull ? 0 : 1;
        int value = p.length - oldNull;
        p.noNull = (last || connection) ? 1 : 0;
        // Limits are end positions, not lengths: after inner parts filling 75 bytes, the last part
        // can have 4.
        int limit = (last ? fittedKey : fittedInner) - at;
        int want = value + (p.noNull ? 0 : 1);
        p.length = static_cast<int16_t>(std::max(0, std::min(want, limit)));
        at += p.length;
    }
    // Parts left without room go.
    int kept = 0;
    // kept never passes k, so the parts can be moved down in place.
    for (int k = 0; k < count; ++k)
        if (parts[k].length > 0)
            parts[kept++] = parts[k];
    for (int k = kept; k < count; ++k)
        parts[k] = DMkeyPart{};
    count = static_cast<int16_t>(kept);
    maximum = fittedKey;
    place();
}

// out must have room for storedSize() bytes.
void DMkeyDesc::writeStored(unsigned char* out) const
{
    out[0] = 0;
    out[1] = static_cast<unsigned char>(count);
    for (int k = 0; k < count; ++k) {
        const DMkeyPart& p = parts[k];
        unsigned char* e = out + 2 + 8 * k;
        BYTEputShortBE(static_cast<uint16_t>(p.column), e);
        e[2] = static_cast<unsigned char>(p.kind);
        e[3] = 0;
        e[4] = static_cast<unsigned char>(std::min<int>(p.length, 255));
        e[5] = static_cast<unsigned char>(p.start);
        e[6] = p.caseInsensitive;
        e[7] = p.noNull;
    }
}

bool DMkeyDesc::readStored(const unsigned char* bytes, int32_t size)
{
    free();
    if (!bytes || size < 2 || bytes[0] != 0)
        return false;
    int n = std::min<int>(bytes[1], DMkeyMaxParts);
    // Only whole 8-byte entries count: 20 bytes hold two parts, whatever the count byte says.
    n = std::min<int>(n, (size - 2) / 8);
    for (int k = 0; k < n; ++k) {
        const unsigned char* e = bytes + 2 + 8 * k;
        DMkeyPart& p = parts[k];
        p = DMkeyPart{};
        // The cast restores the sign, so FFFF reads as -1, the sequence number.
        p.column = static_cast<int16_t>(BYTEgetShortBE(e));
        p.kind = e[2];
        p.length = e[4];
        p.start = e[5];
        p.caseInsensitive = e[6] ? 1 : 0;
        p.noNull = e[7] ? 1 : 0;
        p.plainBytes = comparedAsBytes(p.kind) ? 1 : 0;
    }
    count = static_cast<int16_t>(n);
    place();
    if (length > DMkeyStoredLengthMax) {
        // Not the descriptor of an index key: building its key would run past every key image.
        free();
        return false;
    }
    return true;
}

void DMkeyDesc::makeKey(crb* row, unsigned char* out, void* context) const
{
    // The ranks are the second 256 bytes of the table, indexed by character.
    const uint8_t* ranks = (order ? order->bytes() : LOCcurrentTable().bytes()) + 256;
    // The largest request is a start of 255 plus a part of 512 bytes, 767 in all.
    unsigned char tmp[DMkeyPartLimit + 256 + 8];
    for (int k = 0; k < count; ++k) {
        const DMkeyPart& p = parts[k];
        unsigned char* dst = out + p.offset;
        int pre = p.noNull ? 0 : 1;
        // The bytes to leave out come first in the value, so they are requested too and skipped
        // when copying.
        int32_t want = pre + p.start + (p.length - pre);
        int32_t got = 0;
        if (p.source)
            const_cast<fldval*>(p.source)->encodeColumn(p.kind, pre != 0, want, tmp, got, true);
        else if (row)
            row->readRaw(context, p.column, p.kind, pre != 0, want, tmp, got);
        got = std::clamp<int32_t>(got, 0, want);
        // Clearing first gives short values their zero padding; leftover bytes would make equal
        // values compare as different.
        std::memset(dst, 0, static_cast<size_t>(p.length));
        if (pre)
            dst[0] = got > 0 ? tmp[0] : 0;
        // With a null byte, start 3 and length 11, a value of 8 bytes arrives as 9 and yields 9 -
        // 1 - 3 = 5. A value no longer than the start leaves only the null byte and zeros.
        int32_t n = std::min<int32_t>(got - pre - p.start, p.length - pre);
        if (n <= 0)
            continue;
        unsigned char* v = dst + pre;
        std::memcpy(v, tmp + pre + p.start, static_cast<size_t>(n));
        // Upper-casing has to precede the rank mapping, whose results are no longer characters.
        if (p.caseInsensitive)
            CHRSETupperText(v, n, STRtagInternal);
        if (p.kind == PRcodeNatChar)
            for (int32_t i = 0; i < n; ++i)
                v[i] = ranks[v[i]];
    }
}

namespace {

// One part of two key images (the comparison of DMkeyDesc::comparePart, inlined in compare).
inline int partOrder(const DMkeyPart& p, const unsigned char* a, const unsigned char* b)
{
    const unsigned char* x = a + p.offset;
    const unsigned char* y = b + p.offset;
    int n = p.length;
    int r;
    // The null byte leads the part, so one byte comparison already puts NULL first.
    if (p.plainBytes) {
        r = byteCompare(x, y, n);
    } else {
        r = 0;
        if (!p.noNull && n > 0) {
            r = x[0] == y[0] ? 0 : (x[0] < y[0] ? -1 : 1);
            ++x;
            ++y;
            --n;
        }
        if (r == 0)
            r = compareValues(p.kind, x, y, n);
    }
    // Inverting the whole answer also moves NULL behind the other values of a descending part.
    return p.descending ? -r : r;
}

}  // namespace

int DMkeyDesc::comparePartFully(int k, const unsigned char* a, const unsigned char* b) const
{
    return partOrder(parts[k], a, b);
}

int DMkeyDesc::compare(const unsigned char* a, const unsigned char* b, int upTo) const
{
    int n = std::min<int>(upTo, count);
    // The parts adjoin without gaps, so the first n of them are one run of bytes.
    if (plain_)
        return byteCompare(a, b, prefixLength(n));
    for (int k = 0; k < n; ++k)
        if (int r = partOrder(parts[k], a, b))
            return r;
    return 0;
}

// No null byte is skipped here, so both pointers must stand at the value bytes for the parts
// compared by value.
int DMkeyDesc::comparePartBytes(int k, const unsigned char* part, int32_t partLength, const unsigned char* value,
                                int32_t valueLength) const
{
    const DMkeyPart& p = parts[k];
    int32_t n = std::min(partLength, valueLength);
    int r = p.plainBytes ? byteCompare(part, value, n) : compareValues(p.kind, part, value, n);
    // Text "ab" comes before "abc"; for other codes an equal common length is equality.
    if (r == 0 && isText(p.kind) && partLength != valueLength)
        r = partLength < valueLength ? -1 : 1;
    return p.descending ? -r : r;
}

// Steps by value and ignores the descending flag. Numbers are refused, and stepping down from the
// lowest value does not lead on to NULL.
bool DMkeyDesc::stepPart(int k, unsigned char* key, bool next) const
{
    if (k < 0 || k >= count)
        return false;
    const DMkeyPart& p = parts[k];
    unsigned char* v = key + p.offset;
    int n = p.length;
    if (p.kind == PRcodeNumber)
        return false;
    if (!p.noNull) {
        if (v[0] == 0) {
            if (!next)
                return false;
            // The lowest value that is not NULL.
            v[0] = 1;
            std::memset(v + 1, 0, static_cast<size_t>(n - 1));
            // Zero bytes would mean the integer 0 and skip every negative value; 0x80000000 is the
            // lowest one. The length still includes the null byte here, hence 5.
            if ((p.kind == PRcodeInteger || p.kind == PRcodeHundredths) && n >= 5)
                BYTEputLongBE(0x80000000u, v + 1);
            return true;
        }
        ++v;
        --n;
    }
    if ((p.kind == PRcodeInteger || p.kind == PRcodeHundredths) && n >= 4) {
        auto x = static_cast<int32_t>(BYTEgetLongBE(v));
        // Tested before the addition, which would overflow.
        if (next ? x == INT32_MAX : x == INT32_MIN)
            return false;
        BYTEputLongBE(static_cast<uint32_t>(next ? x + 1 : x - 1), v);
        return true;
    }
    if (p.kind == PRcodeDateTime && n >= 8)
        return stepDate(v, next);
    return stepBytes(v, n, next);
}

void DMkeyDesc::fillPart(int k, unsigned char* key, int from, unsigned char fill) const
{
    if (k < 0 || k >= count)
        return;
    const DMkeyPart& p = parts[k];
    int pre = p.noNull ? 0 : 1;
    // from counts value bytes, so the null byte is kept: in a nullable part of 11 bytes, from 3
    // fills bytes 4 to 10. A from past the end fills nothing.
    int at = std::clamp(pre + from, 0, static_cast<int>(p.length));
    std::memset(key + p.offset + at, fill, static_cast<size_t>(p.length - at));
}

void DMkeyDesc::setNullByte(int k, unsigned char* key, unsigned char value) const
{
    if (k < 0 || k >= count || parts[k].noNull)
        return;
    unsigned char* v = key + parts[k].offset;
    std::memset(v, 0, static_cast<size_t>(parts[k].length));
    v[0] = value;
}

unsigned char* DMkeyDesc::work(int i)
{
    if (i < 0 || i > 1)
        return nullptr;
    if (!work_[i]) {
        // At least one zeroed byte is allocated, even for an empty descriptor.
        work_[i] = new (std::nothrow) unsigned char[static_cast<size_t>(std::max<int>(length, 1))]();
        if (!work_[i])
            ERRreport(moduleTag, __LINE__, true, ERRnoMemory);
    }
    return work_[i];
}

int RECDEFbuildKeyDesc(recdef& def, int i, DMkeyDesc& out)
{
    out.free();
    out.maximum = fittedInner;
    RECDEFkeyPart first;
    int option = 0;
    RECDEFgetKey(def, i, first, option);
    int n = RECDEFindexPartCount(def, i);
    if (n == 0)
        return 0;
    // At most eight column parts are taken, which leaves the ninth place for the sequence number.
    for (int k = 1; k <= n && out.count < DMkeyMaxParts - 1; ++k) {
        RECDEFkeyPart part;
        RECDEFgetKeyPart(def, i, k, part);
        if (part.column <= 0)
            continue;
        fftdesc type;
        RECDEFgetColumnType(&def, part.column, type);
        // The part's first field serves as the case-insensitive flag and its second as the
        // no-null-byte flag. A part that finds no room is not added.
        out.addPart(part.column, DMpackedCode(type.type, type.subtype), type.length, part.characters, part.skip,
                    part.first != 0, false, part.second != 0);
    }
    // Raising the limit only now guarantees the sequence number its 4 bytes, even when the columns
    // used all 75.
    out.maximum = fittedKey;
    out.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
    return option;
}
