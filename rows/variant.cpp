// Variant values and their binary form. The binary form comes from outside (remote requests
// carry it in Base64), so reading checks every length against the block and caps nesting;
// conversions never leave a half-changed value.
#include "rows/variant.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/base64.h"
#include "core/strings.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Stores v with its highest byte first and moves the caller's pointer past the four bytes. The
// pointer is taken by reference, so successive calls append. getU32 does not advance, so its
// callers step over the bytes themselves.
void putU32(unsigned char*& p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
    p += 4;
}

std::uint32_t getU32(const unsigned char* p)
{
    // Each byte is widened to 32 unsigned bits before its shift. As a plain int, a first byte of
    // 0x80 or more shifted by 24 would reach the sign bit.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The 10 bytes of a date stamp after its year, in field order.
void stampTail(const datestamptype& s, unsigned char* out)
{
    // This order is part of the binary form and must match stampFromTail index for index. Both
    // sides copy field by field, so the struct's own layout does not matter.
    const unsigned char tail[10] = {s.month,  s.day,     s.hour,       s.minute,     s.second,
                                    s.hundredths, s.hasDate, s.hasTime, s.hasSeconds, s.hasHundredths};
    std::memcpy(out, tail, 10);
}

void stampFromTail(datestamptype& s, const unsigned char* in)
{
    s.month = in[0];
    s.day = in[1];
    s.hour = in[2];
    s.minute = in[3];
    s.second = in[4];
    s.hundredths = in[5];
    s.hasDate = in[6];
    s.hasTime = in[7];
    s.hasSeconds = in[8];
    s.hasHundredths = in[9];
}

}  // namespace

// ---- parsing and formatting ----------------------------------------------------------------

// Blanks (and bytes above 127), "," and "+" are skipped; one "-" anywhere negates; more than ten
// digits or a magnitude beyond 2147483647 fails, as does any other character.
bool REPparseInteger(const void* text, std::int32_t length, std::int32_t& value)
{
    // Set before anything can fail, so each failing return leaves 0. Empty text, or text with only
    // skipped characters, succeeds with 0.
    value = 0;
    const auto* p = static_cast<const unsigned char*>(text);
    bool negative = false;
    int digits = 0;
    std::int64_t magnitude = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        unsigned char c = p[i];
        if (c < '!' || c > 127 || c == ',' || c == '+')
            continue;
        if (c == '-') {
            if (negative)
                return false;
            negative = true;
        } else if (c >= '0' && c <= '9') {
            // Leading zeros count as digits, so the text 00000000001 fails. Together with the test
            // on the magnitude this keeps the 64-bit sum far from overflow.
            if (++digits > 10)
                return false;
            magnitude = magnitude * 10 + (c - '0');
            if (magnitude > 2147483647)
                return false;
        } else {
            return false;
        }
    }
    // The magnitude is at most 2147483647 here, so both signs fit 32 bits. The value -2147483648
    // can't be parsed, although REPformatInteger can write it.
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// Punctuation other than "+", ",", "-" and ".", and letters, fail; blanks, bytes above 127, "+"
// and "," are skipped; one "-" negates and one "." starts the fraction.
bool REPparseNumber(const void* text, std::int32_t length, double& value)
{
    value = 0;
    const auto* p = static_cast<const unsigned char*>(text);
    bool negative = false, fraction = false;
    double v = 0, divisor = 1;
    for (std::int32_t i = 0; i < length; ++i) {
        unsigned char c = p[i];
        if (c < '!' || c > 127 || c == '+' || c == ',')
            continue;
        if (c == '-') {
            if (negative)
                return false;
            negative = true;
        } else if (c == '.') {
            if (fraction)
                return false;
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            // Digits on both sides of the point go into one number, and the divisor grows by ten
            // for each fraction digit. For 1,234.25 that gives 123425 and a divisor of 100, so
            // 1234.25.
            v = v * 10 + (c - '0');
            if (fraction)
                divisor *= 10;
        } else {
            return false;
        }
    }
    v /= divisor;
    value = negative ? -v : v;
    return true;
}

// The longest result, -2147483648, is 11 characters, which with the terminator fills the 12 bytes
// exactly.
int REPformatInteger(std::int32_t n, char* out) { return std::snprintf(out, 12, "%d", n); }

int REPformatNumber(double x, char* out) { return std::snprintf(out, 32, "%g", x); }

// ---- the array ---------------------------------------------------------------------------------

qvariantarray::qvariantarray(std::int32_t columns, std::int32_t rows)
    : columns_(columns < 0 ? 0 : columns), rows_(rows < 0 ? 0 : rows),
      items_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_))
{
}

qvariant* qvariantarray::item(std::int32_t row, std::int32_t column)
{
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        return nullptr;
    // With 3 columns, row 2 and column 1 give index 3, the first item of the second row. The row
    // offset is widened to size_t before the multiplication, so it does not overflow 32 bits.
    return &items_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)];
}

const qvariant* qvariantarray::item(std::int32_t row, std::int32_t column) const
{
    // The cast lets both overloads share one bounds check. The other overload changes nothing in
    // the array, and the result is const again on return.
    return const_cast<qvariantarray*>(this)->item(row, column);
}

// ---- the value ---------------------------------------------------------------------------------

qvariant& qvariant::operator=(const qvariant& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

// The members already hold their defaults when the assignment runs, so its clear finds nothing to
// release.
qvariant::qvariant(qvariant&& other) noexcept { *this = std::move(other); }

qvariant& qvariant::operator=(qvariant&& other) noexcept
{
    if (this == &other)
        return *this;
    // The old content goes first, then the array pointer and the data are taken over. The source
    // is left as none with a null array, so its destructor can't delete the array a second time.
    clear();
    kind_ = std::exchange(other.kind_, VARnone);
    length_ = std::exchange(other.length_, 0);
    data_ = std::move(other.data_);
    array_ = std::exchange(other.array_, nullptr);
    boolean_ = other.boolean_;
    number_ = other.number_;
    integer_ = other.integer_;
    return *this;
}

void qvariant::clear()
{
    delete array_;  // its items first, by their destructors
    array_ = nullptr;
    data_.reset();
    length_ = 0;
    kind_ = VARnone;
}

// Kinds other than text, binary and picture are stored as binary. At least one byte is allocated,
// so data_ is not null even for empty content.
void qvariant::setBytes(const void* bytes, std::int32_t length, std::int32_t kind)
{
    if (kind < VARcharacter || kind > VARpicture)
        kind = VARbinary;
    if (length < 0)
        length = 0;
    // Copy before clearing: the bytes may be this value's own.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[length > 0 ? length : 1]);
    if (length > 0)
        std::memcpy(copy.get(), bytes, static_cast<std::size_t>(length));
    clear();
    data_ = std::move(copy);
    length_ = length;
    kind_ = kind;
}

void qvariant::setBoolean(bool b)
{
    clear();
    boolean_ = b;
    kind_ = VARboolean;
}

void qvariant::setNumber(double x)
{
    clear();
    number_ = x;
    kind_ = VARnumber;
}

void qvariant::setInteger(std::int32_t n)
{
    clear();
    integer_ = n;
    kind_ = VARinteger;
}

void qvariant::setArray(qvariantarray* array, bool isRow)
{
    // Handing back the array already held only changes between list and row. Going on to clear
    // would delete that array and then store the dangling pointer.
    if (array == array_) {
        kind_ = array ? (isRow ? VARrow : VARlist) : VARnone;
        return;
    }
    clear();
    array_ = array;
    kind_ = array ? (isRow ? VARrow : VARlist) : VARnone;
}

void qvariant::setDate(const datestamptype& stamp)
{
    // Copied before clear because the stamp may be the one getDate returned, which lives in this
    // value's data_. length_ stays 0, so a date does not count as stored bytes.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[sizeof(datestamptype)]);
    std::memcpy(copy.get(), &stamp, sizeof(datestamptype));
    clear();
    data_ = std::move(copy);
    kind_ = VARdate;
}

// Shared by getInteger, getBoolean and convert, so they agree on what counts as an integer. None
// is 0, text is parsed, and lists, rows, binary, pictures and dates fail. The value itself is not
// changed.
bool qvariant::scalarInteger(std::int32_t& n) const
{
    n = 0;
    switch (kind_) {
    case VARnone:
        return true;
    case VARcharacter:
        return REPparseInteger(data_.get(), length_, n);
    case VARboolean:
        n = boolean_ ? 1 : 0;
        return true;
    case VARnumber:
        // Truncated toward zero; a number no integer holds fails rather than wrapping.
        if (!(number_ > -2147483649.0 && number_ < 2147483648.0))
            return false;
        n = static_cast<std::int32_t>(number_);
        return true;
    case VARinteger:
        n = integer_;
        return true;
    default:
        return false;
    }
}

bool qvariant::scalarNumber(double& x) const
{
    x = 0;
    switch (kind_) {
    case VARnone:
        return true;
    case VARcharacter:
        return REPparseNumber(data_.get(), length_, x);
    case VARboolean:
        x = boolean_ ? 1 : 0;
        return true;
    case VARnumber:
        x = number_;
        return true;
    case VARinteger:
        x = integer_;
        return true;
    default:
        return false;
    }
}

std::int32_t qvariant::getInteger() const
{
    std::int32_t n;
    return scalarInteger(n) ? n : 0;
}

bool qvariant::getBoolean() const { return getInteger() != 0; }

double qvariant::getNumber() const
{
    double x;
    return scalarNumber(x) ? x : 0;
}

// The pointer stays owned by this value. It is valid until the value is next set, cleared, read
// into or destroyed, and the caller must not delete it.
qvariantarray* qvariant::getArray() const { return kind_ == VARlist || kind_ == VARrow ? array_ : nullptr; }

const datestamptype* qvariant::getDate() const
{
    return kind_ == VARdate ? reinterpret_cast<const datestamptype*>(data_.get()) : nullptr;
}

std::int32_t qvariant::copyBytes(void* destination, std::int32_t maximum) const
{
    // length() is 0 for kinds without stored bytes, so a date copies nothing although its stamp
    // sits in data_. A negative maximum also gives 0.
    std::int32_t n = length();
    if (n > maximum)
        n = maximum < 0 ? 0 : maximum;
    if (n > 0)
        std::memcpy(destination, data_.get(), static_cast<std::size_t>(n));
    return n;
}

bool qvariant::convert(std::int32_t kind)
{
    if (kind == kind_)
        return true;
    switch (kind) {
    case VARinteger: {
        std::int32_t n;
        // The result is worked out in a local variable first, since the setter clears the old
        // content. This order is what keeps the value intact on failure.
        if (!scalarInteger(n))
            return false;
        setInteger(n);
        return true;
    }
    case VARnumber: {
        double x;
        if (!scalarNumber(x))
            return false;
        setNumber(x);
        return true;
    }
    case VARboolean: {
        std::int32_t n;
        if (!scalarInteger(n))
            return false;
        setBoolean(n != 0);
        return true;
    }
    case VARcharacter: {
        // Large enough for both formatters, which need 12 and 32 bytes. For a none value n is 0
        // and the uninitialized buffer is not read.
        char text[32];
        int n;
        if (kind_ == VARnone)
            n = 0;
        else if (kind_ == VARboolean)
            n = REPformatInteger(boolean_ ? 1 : 0, text);
        else if (kind_ == VARinteger)
            n = REPformatInteger(integer_, text);
        else if (kind_ == VARnumber)
            n = REPformatNumber(number_, text);
        else
            return false;
        setText(text, n);
        return true;
    }
    default:
        return false;
    }
}

// ---- binary form -------------------------------------------------------------------------------

std::int64_t qvariant::binarySize() const
{
    // Must match writeBinary case for case, because callers allocate exactly this many bytes and
    // writeBinary checks no bounds. The fixed sizes include the two header bytes: a date is 2 + 4
    // for the year + 10 for the rest. The sum is 64 bits wide since the items of a list may add up
    // to more than 32 bits hold.
    switch (kind_) {
    case VARcharacter:
    case VARbinary:
    case VARpicture:
        return 6 + std::int64_t{length_};
    case VARboolean:
        return 3;
    case VARnumber:
        return 10;
    case VARinteger:
        return 6;
    case VARdate:
        return 16;
    case VARlist:
    case VARrow: {
        std::int64_t n = 10;
        if (array_)
            for (std::int32_t r = 1; r <= array_->rows(); ++r)
                for (std::int32_t c = 1; c <= array_->columns(); ++c)
                    n += array_->item(r, c)->binarySize();
        return n;
    }
    default:
        return 2;
    }
}

// The buffer must have room for binarySize() bytes. The returned end is where the next value
// starts, which is how the items of a list are laid one after another.
unsigned char* qvariant::writeBinary(unsigned char* p) const
{
    *p++ = static_cast<unsigned char>(kind_);
    *p++ = 0;
    switch (kind_) {
    case VARcharacter:
    case VARbinary:
    case VARpicture:
        putU32(p, static_cast<std::uint32_t>(length_));
        if (length_ > 0)
            std::memcpy(p, data_.get(), static_cast<std::size_t>(length_));
        return p + length_;
    case VARboolean:
        *p++ = boolean_ ? 1 : 0;
        return p;
    case VARnumber: {
        // Little-endian IEEE 754, whatever the processor.
        std::uint64_t bits;
        std::memcpy(&bits, &number_, 8);
        // The shifts take the bits from lowest to highest, so the byte order does not depend on
        // how the host stores a double. For 1.5 the last two bytes are f8 and 3f.
        for (int i = 0; i < 8; ++i)
            *p++ = static_cast<unsigned char>(bits >> (8 * i));
        return p;
    }
    case VARinteger:
        putU32(p, static_cast<std::uint32_t>(integer_));
        return p;
    case VARdate: {
        const datestamptype* s = getDate();
        // The year is sign-extended to 32 bits, which lets the reader accept negative years and
        // refuse anything outside 16 bits.
        putU32(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(s->year)));
        stampTail(*s, p);
        return p + 10;
    }
    case VARlist:
    case VARrow: {
        std::int32_t rows = array_ ? array_->rows() : 0, columns = array_ ? array_->columns() : 0;
        putU32(p, static_cast<std::uint32_t>(rows));
        putU32(p, static_cast<std::uint32_t>(columns));
        // Row after row, the same order in which readBinary fills the array. Changing one loop
        // alone would move items to other cells.
        for (std::int32_t r = 1; r <= rows; ++r)
            for (std::int32_t c = 1; c <= columns; ++c)
                p = array_->item(r, c)->writeBinary(p);
        return p;
    }
    default:
        return p;
    }
}

const unsigned char* qvariant::readBinary(const unsigned char* p, const unsigned char* end, int depth)
{
    // Clearing first means that each failing return below leaves the value as none. The buffer
    // must therefore not be this value's own data.
    clear();
    if (!p || end - p < 2)
        return nullptr;
    std::int32_t kind = p[0];
    p += 2;
    std::ptrdiff_t left = end - p;
    switch (kind) {
    case VARcharacter:
    case VARbinary:
    case VARpicture: {
        if (left < 4)
            return nullptr;
        std::uint32_t n = getU32(p);
        // left is at least 4 here, so the subtraction can't go negative before the cast to
        // unsigned. The first test keeps the length within a signed 32-bit integer.
        if (n > 0x7fffffffu || static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(left - 4))
            return nullptr;
        setBytes(p + 4, static_cast<std::int32_t>(n), kind);
        return p + 4 + n;
    }
    case VARboolean:
        if (left < 1)
            return nullptr;
        setBoolean(p[0] != 0);
        return p + 1;
    case VARnumber: {
        if (left < 8)
            return nullptr;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= std::uint64_t{p[i]} << (8 * i);
        double x;
        std::memcpy(&x, &bits, 8);
        setNumber(x);
        return p + 8;
    }
    case VARinteger:
        if (left < 4)
            return nullptr;
        setInteger(static_cast<std::int32_t>(getU32(p)));
        return p + 4;
    case VARdate: {
        if (left < 14)
            return nullptr;
        // The year is a 16-bit field sent as 32 bits: one that does not fit was never written.
        const std::int32_t year = static_cast<std::int32_t>(getU32(p));
        if (year < INT16_MIN || year > INT16_MAX)
            return nullptr;
        datestamptype s{};
        s.year = static_cast<std::int16_t>(year);
        stampFromTail(s, p + 4);
        setDate(s);
        return p + 14;
    }
    case VARlist:
    case VARrow: {
        // The outermost value has depth 0, so lists at depths 0 to 31 are accepted and a list at
        // depth 32 is refused. Other kinds are still read at depth 32.
        if (left < 8 || depth >= VARmaxDepth)
            return nullptr;
        std::uint32_t rows = getU32(p), columns = getU32(p + 4);
        p += 8;
        // Every item takes at least two bytes: a count the block cannot hold is refused before
        // anything is allocated for it. Rows without columns (or columns without rows) take no
        // bytes at all, so their number is held to VARmaxEmptyExtent: a few bytes cannot make a
        // list of millions of rows or columns.
        std::uint64_t items = std::uint64_t{rows} * columns;
        // Both counts are limited to 31 bits first, so items stays below 2^62 and doubling it
        // can't overflow. A block claiming 1 row and 2 columns with only 2 bytes left fails, since
        // it needs 4. When one count is 0 that product is 0, and only the last test limits the
        // other count.
        if (rows > 0x7fffffffu || columns > 0x7fffffffu || items * 2 > static_cast<std::uint64_t>(end - p) ||
            (items == 0 && std::max(rows, columns) > VARmaxEmptyExtent))
            return nullptr;
        // Held by a unique_ptr until all items are read: if one fails, the items read so far are
        // freed and this value stays none.
        auto array = std::make_unique<qvariantarray>(static_cast<std::int32_t>(columns), static_cast<std::int32_t>(rows));
        for (std::uint32_t r = 1; r <= rows; ++r)
            for (std::uint32_t c = 1; c <= columns; ++c) {
                // Each item reports where it ended, and the next one starts there. All of them are
                // checked against the same outer end, and the depth grows by one per level.
                p = array->item(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c))->readBinary(p, end, depth + 1);
                if (!p)
                    return nullptr;
            }
        setArray(array.release(), kind == VARrow);
        return p;
    }
    default:
        // None, or a kind this reader does not know: two bytes, no data.
        return p;
    }
}

void qvariant::copyFrom(const qvariant& other)
{
    if (this == &other)
        return;
    // The source is written out completely before readBinary clears this value, so other may be an
    // item inside this value's own array. The copy shares no memory with the source, since nested
    // lists are rebuilt item by item.
    std::int64_t n = other.binarySize();
    std::unique_ptr<unsigned char[]> block(new unsigned char[static_cast<std::size_t>(n)]);
    other.writeBinary(block.get());
    readBinary(block.get(), block.get() + n);
}

bool qvariant::fromBase64(const char* text, std::int32_t length)
{
    clear();
    std::int32_t n = length;
    int error = 0;
    // n goes in as the length of the text and is used afterwards as the number of decoded bytes.
    auto bytes = B64decode(text, n, &error);
    if (!bytes || error != 0)
        return false;
    // One complete value at the start is enough: the position readBinary returns is only tested
    // for null, so bytes after that value are ignored.
    if (!readBinary(bytes.get(), bytes.get() + n)) {
        clear();
        return false;
    }
    return true;
}

std::unique_ptr<char[]> qvariant::toBase64(std::int32_t& outLength) const
{
    outLength = 0;
    std::int64_t n = binarySize();
    // Base64 turns 3 bytes into 4 characters, so this limit (1610612729 bytes) keeps the text
    // length within 32 bits. A larger value gives null with outLength 0.
    if (n > 0x7fffffff / 4 * 3 - 4)
        return nullptr;
    std::unique_ptr<unsigned char[]> block(new unsigned char[static_cast<std::size_t>(n)]);
    writeBinary(block.get());
    std::int32_t length = static_cast<std::int32_t>(n);
    auto text = B64encode(block.get(), length);
    if (text)
        outLength = length;
    return text;
}

// ---- fldval ----------------------------------------------------------------------------------

void qvariant::toValue(fldval& value) const
{
    switch (kind_) {
    case VARcharacter:
        value.setCharData(STRtagOs, data_.get(), length_, 0);
        return;
    case VARbinary:
        value.setData(fftBinary, data_.get(), length_, 0);
        return;
    case VARpicture:
        value.setData(fftPicture, data_.get(), length_, 0);
        return;
    case VARboolean:
        // Sent as an integer, so a boolean read back with fromValue has kind VARinteger.
        value.setLong(boolean_ ? 1 : 0);
        return;
    case VARinteger:
        value.setLong(integer_);
        return;
    case VARnumber:
        value.setNum(number_, FVALdefaultSubtype);
        return;
    case VARdate:
        value.setDate(*getDate(), FVALdefaultSubtype);
        return;
    case VARlist:
    case VARrow: {
        // One binary column per array column (binary columns hold a value of any type).
        std::int32_t rows = array_ ? array_->rows() : 0, columns = array_ ? array_->columns() : 0;
        // The extra last entry is marked fftEmpty and ends the definition. With 3 columns there
        // are 4 entries, the first three of them binary.
        std::vector<LSTcolumnDesc> desc(static_cast<std::size_t>(columns) + 1, LSTcolumnDesc{fftBinary, 0, 0, 0});
        desc.back().type = fftEmpty;
        std::unique_ptr<qlist> list(columns > 0 ? qlist::newFromDef(desc.data()) : new qlist);
        for (std::int32_t r = 1; r <= rows; ++r) {
            std::int32_t row = 0;
            // If a row can't be added, the loop stops and the list goes out with the rows it has
            // so far.
            if (list->addRow(&row) != 0)
                break;
            for (std::int32_t c = 1; c <= columns; ++c) {
                fldvalbuf cell;
                // Recursion handles lists inside lists. A fresh cell for each item keeps nothing
                // over from the one before.
                array_->item(r, c)->toValue(cell);
                list->putColVal(row, c, cell);
            }
        }
        value.setList(list.release(), true, kind_ == VARrow);
        return;
    }
    default:
        // None becomes a null of character type, so it comes back through fromValue as
        // VARcharacter and not as none.
        value.setNull(fftChar, 0);
        return;
    }
}

void qvariant::fromValue(fldval& value)
{
    switch (value.type()) {
    case fftChar: {
        const unsigned char* data = nullptr;
        std::int32_t length = 0;
        value.getCharData(STRtagOs, data, length);
        setText(data, length);
        return;
    }
    case fftBool:
        // Only fvbYes counts as true; any other state of the boolean becomes false.
        setBoolean(value.getBool() == fvbYes);
        return;
    case fftDate: {
        datestamptype s{};
        bool ok;
        value.getDate(s, FVALdefaultSubtype, ok);
        setDate(s);
        return;
    }
    case fftNumber:
        setNumber(value.getNum());
        return;
    case fftInteger:
    case fftSequence:
        setInteger(value.getLong());
        return;
    case fftPicture:
    case fftBinary: {
        unsigned char* data = nullptr;
        std::int32_t length = 0;
        value.getRaw(data, length);
        setBytes(data, length, value.type() == fftPicture ? VARpicture : VARbinary);
        return;
    }
    case fftList: {
        qlist* list = value.getList(false, true, false);
        if (!list) {
            // A missing list becomes an array with no rows and no columns, so the kind is still
            // list or row and getArray does not return null.
            setArray(new qvariantarray(0, 0), value.subtype() == 1);
            return;
        }
        bool isRow = value.subtype() == 1 || list->isRow();
        std::int32_t rows = list->rowCount(), columns = list->colCnt();
        // The new array belongs to the unique_ptr while the cells are converted, and setArray
        // replaces this value's old content only after the last one.
        auto array = std::make_unique<qvariantarray>(columns, rows);
        for (std::int32_t r = 1; r <= rows; ++r)
            for (std::int32_t c = 1; c <= columns; ++c) {
                fldvalbuf cell;
                list->getColVal(r, c, 127, 0, cell);
                array->item(r, c)->fromValue(cell);
            }
        setArray(array.release(), isRow);
        return;
    }
    default:
        clear();
        return;
    }
}
