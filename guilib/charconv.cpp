// guilib/charconv: see charconv.h.
//
// The native 8-bit set and its reverse map, and the UTF-8 encoder, are the main program's own
// (core/unicode): one table and one encoder for both builds. The UTF-8 decoder differs: this
// library decodes leniently (any lead byte starts a sequence of its length, continuation bytes
// are not tested, 0xF8 to 0xFF stand for themselves), because it always yields code points and
// has no error reporter.
#include "guilib/charconv.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/unicode.h"

namespace klpw {

// Converts text between code points held in qchar units and UTF-16, UTF-8 or the native 8-bit set.
// Most conversions are objects that own their result: the constructor takes inline or heap
// storage, fills it and counts the units, and the destructor frees a heap block. Constructors
// given only a pointer pass the ending zero through the conversion as well and then take it off
// the count. The functions for encoded characters choose between UTF-8 and the native set by the
// caller's flag or by one mode shared by the whole process.
const char CHRbadText[5] = "!BAD";

namespace {

constexpr qchar maxUnicode = 0x10FFFF;

bool isHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Expects halves already tested with isHigh and isLow. 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
// 0x200 = 0x1F600.
qchar joinPair(std::uint32_t high, std::uint32_t low) { return 0x10000 + ((high & 0x3FF) << 10) + (low & 0x3FF); }

// The count leaves out the ending zero; null counts as empty.
std::int32_t lengthOf(const qchar* text)
{
    std::int32_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

// Units of one character in UTF-16.
int unitsOf(qchar c) { return c >= 0x10000 && c <= maxUnicode ? 2 : 1; }

// Writes one character as UTF-16 (1 or 2 units); answers the units written.
int putUtf16(qchar c, std::uint16_t* out)
{
    // A value beyond Unicode becomes the single unit 1, so it still takes a place in the output;
    // unitsOf counts it as one unit too and must stay in step.
    if (c > maxUnicode) {
        out[0] = 0x0001;
        return 1;
    }
    if (c >= 0x10000) {
        // 0x1F600 less 0x10000 is 0xF600; its upper part 0x3D gives 0xD83D and the low ten bits
        // 0x200 give 0xDE00. The low half needs no subtraction because the low ten bits of 0x10000
        // are zero.
        out[0] = std::uint16_t(0xD800 + ((c - 0x10000) >> 10));
        out[1] = std::uint16_t(0xDC00 + (c & 0x3FF));
        return 2;
    }
    out[0] = std::uint16_t(c);
    return 1;
}

// The leading :: picks the main program's class; without it the name would mean this library's
// class of the same name.
unsigned char toNative(qchar c) { return ::CHRunicode::fromUnicode(static_cast<char32_t>(c)); }

// Relaxed access is enough for the flag itself, as no other data is published through it.
std::atomic<bool> encodingModeOn{false};

// Either source is enough: while the mode is on, a caller passing 0 still gets UTF-8.
bool useUtf8(int flag) { return flag || encodingModeOn.load(std::memory_order_relaxed); }

}  // namespace

// ---- result holder ------------------------------------------------------------------------------

template <class T>
CHRconvResult<T>::~CHRconvResult()
{
    if (heap_)
        std::free(ptr_);
}

template <class T>
T* CHRconvResult<T>::room(std::int32_t n, bool inlineOk)
{
    // With inlineOk the caller vouches that the result fits inline, and n is not checked. Counts
    // of zero also end here, so an empty result still has a valid pointer.
    if (inlineOk || n <= CHRinlineUnits) {
        ptr_ = inline_;
        return ptr_;
    }
    ptr_ = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(n)));
    // After a failed allocation the pointer is null and nothing is marked for freeing. An earlier
    // heap block is not released here, so this is for an object that holds none.
    heap_ = ptr_ != nullptr;
    return ptr_;
}

// Moves the stored units into a new block of n units, which must be at least the present length.
// On failure the old storage and its contents stay as they were.
template <class T>
bool CHRconvResult<T>::moveToHeap(std::int32_t n)
{
    T* block = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(n)));
    if (!block)
        return false;
    if (len_ > 0)
        std::memcpy(block, ptr_, sizeof(T) * static_cast<std::size_t>(len_));
    // Only after the copy, since the old block is its source; inline storage belongs to the object
    // and is not freed.
    if (heap_)
        std::free(ptr_);
    ptr_ = block;
    heap_ = true;
    return true;
}

template <class T>
void CHRconvResult<T>::clear()
{
    if (heap_)
        std::free(ptr_);
    // Resetting the pointer and the heap mark keeps the destructor from freeing the block a second
    // time.
    ptr_ = nullptr;
    len_ = 0;
    heap_ = false;
}

// The member templates are defined in this source file, so these instantiations supply their code
// to other files; a further element type needs a line here.
template class CHRconvResult<unsigned char>;
template class CHRconvResult<std::uint16_t>;
template class CHRconvResult<qchar>;

// ---- UTF-16 -------------------------------------------------------------------------------------

CHRconvToOs::CHRconvToOs(const qchar* text, std::int32_t count)
{
    if (!text || count <= 0)
        return;
    // Inline while every character could still fit as one unit; the heap block takes the worst case.
    std::int32_t capacity = count <= CHRinlineUnits ? CHRinlineUnits : 2 * count;
    if (!room(capacity, false))
        return;
    doConvToOs(text, count, capacity);
}

// The count includes the ending zero so that it is stored too; null passes 0 and converts nothing.
CHRconvToOs::CHRconvToOs(const qchar* text) : CHRconvToOs(text, text ? lengthOf(text) + 1 : 0)
{
    // The zero stays in the buffer just behind the counted units.
    if (len_ > 0)
        --len_;
}

void CHRconvToOs::doConvToOs(const qchar* text, std::int32_t count, std::int32_t capacity)
{
    // A failed append stops everything, and outputChar has already cleared the result, so running
    // out of memory gives an empty text and not a shortened one.
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint16_t units[2];
        int n = putUtf16(text[i], units);
        for (int k = 0; k < n; ++k)
            if (!outputChar(units[k], capacity))
                return;
    }
}

bool CHRconvToOs::outputChar(std::uint16_t unit, std::int32_t& capacity)
{
    if (len_ >= capacity && !expandBuffer(capacity)) {
        clear();
        return false;
    }
    ptr_[len_++] = unit;
    return true;
}

// The capacity changes only after the move has succeeded. One step is enough: an inline text has
// at most CHRinlineUnits characters, so even if each is a pair it needs no more than twice that
// many units.
bool CHRconvToOs::expandBuffer(std::int32_t& capacity)
{
    if (!moveToHeap(capacity + CHRinlineUnits))
        return false;
    capacity += CHRinlineUnits;
    return true;
}

// Writes no ending zero and checks no limit, so out needs room for two units per character in the
// worst case.
std::int32_t CHRconvToOs::convToOs(const qchar* text, std::int32_t count, std::uint16_t* out)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; text && out && i < count; ++i)
        n += putUtf16(text[i], out + n);
    return n;
}

// Answers false when the output is full, which ends the caller's loop with the characters stored
// so far.
bool CHRconvFromOs::outputChar(qchar c, qchar* out, std::int32_t& stored, std::int32_t limit)
{
    if (stored >= limit)
        return false;
    out[stored++] = c;
    return true;
}

std::int32_t CHRconvFromOs::doConvFromOs(const std::uint16_t* units, std::int32_t count, qchar* out,
                                         std::int32_t limit)
{
    std::int32_t stored = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t u = units[i];
        // A broken surrogate ends the text: what came before it is the result.
        if (isLow(u) || (isHigh(u) && (i + 1 >= count || !isLow(units[i + 1]))))
            break;
        // The increment inside the index consumes the low half, so a pair uses two input units but
        // counts as one character against the limit.
        qchar c = isHigh(u) ? joinPair(u, units[++i]) : u;
        if (!outputChar(c, out, stored, limit))
            break;
    }
    return stored;
}

CHRconvFromOs::CHRconvFromOs(const std::uint16_t* units, std::int32_t count)
{
    // Each character takes at least one unit, so count places are enough.
    if (!units || count <= 0 || !room(count, false))
        return;
    len_ = doConvFromOs(units, count, ptr_, count);
}

CHRconvFromOs::CHRconvFromOs(const std::uint16_t* units)
{
    std::int32_t n = 0;
    if (units)
        while (units[n])
            ++n;
    if (!units || !room(n + 1, false))
        return;
    len_ = doConvFromOs(units, n + 1, ptr_, n + 1);
    // Tested and not assumed: a broken surrogate can end the text before its zero, and then the
    // last stored character is real text that has to be counted.
    if (len_ > 0 && ptr_[len_ - 1] == 0)
        --len_;
}

// The limit counts characters and no zero is added. A limit of 0 stores nothing here, whereas in
// utf8ToChar it means no limit.
std::int32_t CHRconvFromOs::convFromOs(const std::uint16_t* units, std::int32_t count, qchar* out, std::int32_t limit)
{
    if (!units || !out || count <= 0 || limit <= 0)
        return 0;
    return doConvFromOs(units, count, out, limit);
}

std::int32_t CHRconvFromOs::pascalStringFromOs(const std::uint16_t* units, std::int32_t count, qchar* out,
                                               std::int32_t limit)
{
    if (!out)
        return 0;
    // The first element holds the length and the text follows, so out needs limit + 1 elements.
    // Null or empty input leaves a length of 0.
    out[0] = static_cast<qchar>(convFromOs(units, count, out + 1, limit));
    return static_cast<std::int32_t>(out[0]);
}

CHRconvToUniChar::CHRconvToUniChar(const qchar* text, std::int32_t count)
{
    std::int32_t units = 0;
    for (std::int32_t i = 0; text && i < count; ++i)
        units += unitsOf(text[i]);
    // Measured beforehand with unitsOf, plus one place for the zero, so convToOs can write without
    // checks. Null input also gives a terminated, empty text.
    if (!room(units + 1, false))
        return;
    len_ = count > 0 && text ? CHRconvToOs::convToOs(text, count, ptr_) : 0;
    ptr_[len_] = 0;
}

// ---- UTF-8 --------------------------------------------------------------------------------------

int CHRunicode::utf8EncodeChar(qchar c, unsigned char* out, unsigned char)
{
    // The leading :: matters here: without it the call would find this very function and recurse.
    return ::CHRunicode::utf8EncodeChar(static_cast<char32_t>(c), out, false);
}

// There is no check on the size of out; the result objects that use this encoder set aside four
// bytes per character.
std::int32_t CHRunicode::charToUtf8(const qchar* text, std::int32_t count, unsigned char* out)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < count; ++i)
        n += utf8EncodeChar(text[i], out + n);
    return n;
}

// Leaves position on the last byte it used, not behind it, so that the increment in the caller's
// loop steps to the next character.
qchar CHRunicode::getUtf8EncodedChar(const unsigned char* bytes, std::int32_t length, std::int32_t& position,
                                     unsigned char)
{
    if (!bytes || position < 0 || position >= length)
        return 0;
    unsigned char b = bytes[position];
    if (b < 0x80)
        return b;
    int extra;
    qchar c;
    if (b <= 0xDF)
        extra = 1, c = b & 0x1F;
    else if (b <= 0xEF)
        extra = 2, c = b & 0x0F;
    else if (b <= 0xF7)
        extra = 3, c = b & 0x07;
    else
        return b;
    // A sequence cut off by the end gives one 0 and uses up the remaining bytes. With length 2 the
    // bytes E2 82 need index 2, so position becomes 2 and the caller's loop ends.
    if (position + extra >= length) {
        position = length;
        return 0;
    }
    // Each further byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and then 0x20AC.
    for (int k = 1; k <= extra; ++k)
        c = c << 6 | (bytes[position + k] & 0x3F);
    position += extra;
    return c;
}

std::int32_t CHRunicode::utf8ToChar(const unsigned char* bytes, std::int32_t length, qchar* out, std::int32_t limit)
{
    std::int32_t stored = 0;
    // A limit of 0 means none; out then needs up to length places, as every character uses at
    // least one byte.
    for (std::int32_t i = 0; bytes && i < length && (limit == 0 || stored < limit); ++i)
        out[stored++] = getUtf8EncodedChar(bytes, length, i);
    return stored;
}

std::int32_t CHRunicode::convertZarvoToUnicode(const unsigned char* bytes, std::int32_t length, qchar* out,
                                               std::int32_t limit)
{
    // The limit applies only when positive and below length; one byte always gives one character.
    std::int32_t n = limit > 0 && limit < length ? limit : length;
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = ::CHRunicode::toUnicode(bytes[i]);
    return n > 0 ? n : 0;
}

std::int32_t CHRunicode::encodedCharactersToChar(int utf8, const unsigned char* bytes, std::int32_t length, qchar* out,
                                                 std::int32_t limit)
{
    if (useUtf8(utf8))
        return utf8ToChar(bytes, length, out, limit);
    convertZarvoToUnicode(bytes, length, out, limit);
    return length;
}

std::int32_t CHRunicode::charToEncodedCharacters(int utf8, const qchar* text, std::int32_t count, unsigned char* out)
{
    if (useUtf8(utf8))
        return charToUtf8(text, count, out);
    // The native set takes exactly one byte per character, so count bytes are enough here, against
    // up to four each in UTF-8.
    for (std::int32_t i = 0; i < count; ++i)
        out[i] = toNative(text[i]);
    return count > 0 ? count : 0;
}

void CHRunicode::setEncodingMode(bool on) { encodingModeOn.store(on, std::memory_order_relaxed); }
bool CHRunicode::encodingMode() { return encodingModeOn.load(std::memory_order_relaxed); }

CHRconvToBytes::CHRconvToBytes(const qchar* text, std::int32_t count) { convert(text, count); }

CHRconvToBytes::CHRconvToBytes(const qchar* text)
{
    convert(text, text ? lengthOf(text) + 1 : 0);
    if (len_ > 0)
        --len_;
}

void CHRconvToBytes::convert(const qchar* text, std::int32_t count)
{
    if (!text || count <= 0)
        return;
    // Starts inline whatever the count, because the bytes needed are known only as the characters
    // are encoded.
    ptr_ = inline_;
    // The heap block is sized for the whole text, not just the rest, because the bytes already
    // stored are copied into it. Once heap_ is set the test is skipped and no second move happens.
    for (std::int32_t i = 0; i < count; ++i) {
        // Inline while a whole character still fits; then once to the worst case for the rest.
        if (!heap_ && CHRinlineUnits - len_ < 4 && !moveToHeap(4 * count)) {
            clear();
            return;
        }
        len_ += CHRunicode::utf8EncodeChar(text[i], ptr_ + len_);
    }
}

CHRconvFromBytes::CHRconvFromBytes(const unsigned char* bytes, std::int32_t count)
{
    if (!bytes || count <= 0 || !room(count, false))
        return;
    len_ = CHRunicode::utf8ToChar(bytes, count, ptr_, 0);
}

CHRconvFromBytes::CHRconvFromBytes(const char* text)
    : CHRconvFromBytes(reinterpret_cast<const unsigned char*>(text),
                       text ? static_cast<std::int32_t>(std::strlen(text)) + 1 : 0)
{
    if (len_ > 0)
        --len_;
}

CHRconvToUtf16::CHRconvToUtf16(const unsigned char* utf8, std::int32_t count, int bigEndian, int bom)
{
    if (!utf8 || count <= 0)
        return;
    std::int32_t extra = bom ? 1 : 0;
    // Every byte gives at most one unit, and a pair takes at least four bytes.
    if (!room(count + extra, false))
        return;
    // Sets the two bytes in memory one by one, so the result does not depend on the processor's
    // own byte order: 0xFEFF is stored as FE FF for big-endian and FF FE otherwise.
    auto order = [bigEndian](std::uint16_t u) {
        unsigned char b[2] = {static_cast<unsigned char>(bigEndian ? u >> 8 : u & 0xFF),
                              static_cast<unsigned char>(bigEndian ? u & 0xFF : u >> 8)};
        std::uint16_t stored;
        std::memcpy(&stored, b, 2);
        return stored;
    };
    // The byte order mark is counted in the length, hence the extra unit reserved above.
    if (bom)
        ptr_[len_++] = order(0xFEFF);
    for (std::int32_t i = 0; i < count; ++i) {
        qchar c = CHRunicode::getUtf8EncodedChar(utf8, count, i);
        // The decoder can yield values beyond Unicode, such as 0x1FFFFF from F7 BF BF BF. They are
        // left out here, where putUtf16 would have written a unit 1.
        if (c > maxUnicode)
            continue;
        std::uint16_t units[2];
        int n = putUtf16(c, units);
        for (int k = 0; k < n; ++k)
            ptr_[len_++] = order(units[k]);
    }
}

CHRconvFromUtf16::CHRconvFromUtf16(const std::uint16_t* units, std::int32_t count, int swapUnits)
{
    if (!units || count <= 0 || !room(4 * count, false))
        return;
    auto unitAt = [&](std::int32_t i) { return swapUnits ? swap(units[i]) : units[i]; };
    for (std::int32_t i = 0; i < count; ++i) {
        qchar c = unitAt(i);
        // Only a complete pair is joined. A lone half goes to the encoder as it is and the
        // conversion carries on, while CHRconvFromOs ends the text there.
        if (isHigh(c) && i + 1 < count && isLow(unitAt(i + 1)))
            c = joinPair(c, unitAt(++i));
        len_ += CHRunicode::utf8EncodeChar(c, ptr_ + len_);
    }
}

// ---- encoded characters and the native set ------------------------------------------------------

CHRconvToEncodedCharacters::CHRconvToEncodedCharacters(int utf8, const qchar* text, std::int32_t count, unsigned char)
{
    // Bad input becomes an empty conversion instead of an early return, so the result still gets
    // its inline storage.
    if (count < 0 || !text)
        count = 0;
    std::int32_t size = useUtf8(utf8) ? 4 * count : count;
    if (!room(size, false))
        return;
    len_ = CHRunicode::charToEncodedCharacters(utf8, text, count, ptr_);
}

CHRconvFromEncodedCharacters::CHRconvFromEncodedCharacters(int utf8, const unsigned char* bytes, std::int32_t count,
                                                           unsigned char)
{
    if (count < 0 || !bytes)
        count = 0;
    // One character per byte is the most that either encoding can yield.
    if (!room(count, false))
        return;
    len_ = CHRunicode::encodedCharactersToChar(utf8, bytes, count, ptr_, 0);
}

CHRconvFromEncodedCharacters::CHRconvFromEncodedCharacters(int utf8, const char* text)
    : CHRconvFromEncodedCharacters(utf8, reinterpret_cast<const unsigned char*>(text),
                                   text ? static_cast<std::int32_t>(std::strlen(text)) + 1 : 0, 1)
{
    if (len_ > 0)
        --len_;
}

CHRconvToZarvo::CHRconvToZarvo(const qchar* text, std::int32_t count)
{
    if (count < 0 || !text)
        count = 0;
    if (!room(count, false))
        return;
    for (std::int32_t i = 0; i < count; ++i)
        ptr_[i] = toNative(text[i]);
    len_ = count;
}

CHRconvFromZarvo::CHRconvFromZarvo(const unsigned char* bytes, std::int32_t count)
{
    if (count < 0 || !bytes)
        count = 0;
    // The encoding mode plays no part from here on: the bytes are read as the native set even
    // while UTF-8 is switched on.
    if (!room(count, false))
        return;
    len_ = CHRunicode::convertZarvoToUnicode(bytes, count, ptr_, 0);
}

// ---- the rest -----------------------------------------------------------------------------------

void CHRfreeByteArray(void* block) { std::free(block); }
// Like its neighbours it calls free, so the block must come from malloc and not from new; null is
// allowed.
void CHRfreeCharArray(void* block) { std::free(block); }
void CHRfreeOscharArray(void* block) { std::free(block); }
void CHRfreeUcharArray(void* block) { std::free(block); }

// Orders by the value of the first differing character and does not stop at a zero, so both texts
// must have n characters. With n of 0 or less they count as equal.
int charCompare(const qchar* a, const qchar* b, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

}  // namespace klpw
