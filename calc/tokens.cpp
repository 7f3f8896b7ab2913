// The calculation token stream: see tokens.h.
#include "calc/tokens.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "core/strings.h"

// Measures, reads and edits the byte stream that holds calculations, and collects the text or
// class map made from it. TOKtokenSize steps through a stream one token at a time and hands
// notation paths to TOKpathSize, which walks them with TOKpathItem. The item functions treat a
// packed list as a count byte followed by items found only by walking from the front, so adding or
// deleting one must also change that count. Growth goes through tokbuf::reserve, which may move
// the bytes, so pointers into a buffer are fetched again afterwards.
const char TOKoperatorTable[] = "+ - * / ( ) > < <>= >=<=& | + + + + , ";

namespace {

// Used by TOKgetItem in place of the list's own count byte when countFromContext is set. It keeps
// its value until the same thread sets another.
thread_local int16_t lastItemCount = 0;

// An item's header is its kind byte and its data length: 2 bytes when bit 7 of the kind is set.
int32_t headerSize(uint8_t kind) { return (kind & 0x80) ? 3 : 2; }
// The data length in the header at p; all of the header must be there.
int32_t itemDataLength(const uint8_t* p) { return (p[0] & 0x80) ? int32_t(BYTEgetShortBE(p + 1)) : p[1]; }

// Header, length bytes and data of the item at p (within end); 0 when it does not fit at all.
int32_t itemSize(const uint8_t* s, int32_t p, int32_t end, bool extraByte)
{
    if (p >= end)
        return 0;
    int32_t head = headerSize(s[p]);
    // With the header cut off by end, its length bytes are not read. The size returned then
    // reaches past end, so callers clip it or test the new position.
    if (p + head > end)
        return extraByte ? head + 1 : head;
    return (extraByte ? head + 1 : head) + itemDataLength(s + p);
}

}  // namespace

// Code 11 reads the pair at offset 20, ">=", and answers 2. Code 19 reads offset 36, the comma,
// which becomes the parameter separator. For a one-character operator out[1] is not written.
int TOKoperatorText(int code, char out[2], char parameterSeparator)
{
    if (!((code >= 1 && code <= 14) || code == 19))
        return 0;
    const char* p = TOKoperatorTable + 2 * (code - 1);
    out[0] = p[0] == ',' ? parameterSeparator : p[0];
    if (p[1] == ' ')
        return 1;
    out[1] = p[1];
    return 2;
}

bool TOKpathItem(const uint8_t* s, int32_t& p, int32_t end, int& kind, int32_t& dataOffset, int32_t& dataLength)
{
    if (p >= end)
        return false;
    // The walk uses a copy, so p moves only once the whole item is known to fit.
    int32_t q = p;
    uint8_t h = s[q++];
    kind = h & 7;
    // Kind 2 in the header means that the real kind is in the next byte.
    if (kind == 2) {
        if (q >= end)
            return false;
        kind = s[q++];
    }
    // Codes 0 to 4 are the data length itself, 5 puts it in one byte, 6 in two, and 7 is refused.
    // Header 0x11 gives kind 1 and code 2, so two data bytes follow.
    int code = (h >> 3) & 7;
    int32_t len;
    if (code <= 4)
        len = code;
    else if (code == 5) {
        if (q >= end)
            return false;
        len = s[q++];
    } else if (code == 6) {
        if (q + 2 > end)
            return false;
        len = BYTEgetShortBE(s + q);
        q += 2;
    } else
        return false;
    if (len > end - q)
        return false;
    dataOffset = q;
    dataLength = len;
    p = q + len;
    return true;
}

int32_t TOKpathSize(const uint8_t* s, int32_t pos, int32_t end)
{
    // The item count is the third byte, so a path without items is still 3 bytes long.
    if (end - pos < 3)
        return 0;
    int count = s[pos + 2];
    int32_t p = pos + 3;
    for (int i = 0; i < count; ++i) {
        int kind;
        int32_t offset, length;
        if (!TOKpathItem(s, p, end, kind, offset, length))
            return 0;
    }
    return p - pos;
}

int32_t TOKtokenSize(const uint8_t* s, int32_t pos, int32_t end, bool embedded)
{
    if (pos >= end)
        return 0;
    uint8_t b = s[pos];
    if (b == TOKend || (embedded && b == TOKembedEnd))
        return 0;
    // A token cut short takes just the bytes that are left, so adding the size to pos never passes
    // end.
    auto clip = [&](int32_t n) { return pos + n > end ? end - pos : n; };
    if (b == TOKquote) {
        int32_t p = pos + 1;
        if (p < end && s[p] == 1)
            ++p;
        while (p < end) {
            if (s[p] == TOKquote) {
                // A doubled quote is a character of the text, not its end: 27 61 27 27 62 27 is
                // one token of 6 bytes.
                if (p + 1 < end && s[p + 1] == TOKquote) {
                    p += 2;
                    continue;
                }
                return p + 1 - pos;
            }
            ++p;
        }
        return end - pos;
    }
    if (b == '.' || (b >= '0' && b <= '9')) {
        int32_t p = pos;
        // The byte that stops the number is not part of it: "12]" has size 2.
        while (p < end && s[p] > 0x20 && s[p] != ']' && s[p] != TOKquote)
            ++p;
        return p - pos;
    }
    if (b == TOKname119 || b == TOKname123)
        return clip(pos + 1 < end ? 2 + s[pos + 1] : 2);
    if (b == TOKfunction16)
        return clip(3);
    if (b == TOKlongRef)
        return clip(7);
    if (b >= 0x80)
        return clip(2);
    if (b == TOKpath) {
        int32_t n = TOKpathSize(s, pos, end);
        // An unreadable path takes the rest of the stream, so that its inner bytes are not read as
        // tokens.
        return n ? n : end - pos;
    }
    if (b == TOKexternal) {
        int32_t p = pos + 1;
        while (p < end && s[p] != TOKsep && s[p] != TOKclose)
            ++p;
        return p - pos;
    }
    return 1;
}

// ---- packed item lists ------------------------------------------------------------------------

int TOKitemCount(const uint8_t* list, int32_t length) { return list && length > 0 ? list[0] : 0; }

void TOKsetLastItemCount(int16_t count) { lastItemCount = count; }
int16_t TOKlastItemCount() { return lastItemCount; }

bool TOKgetItem(int n, const uint8_t* list, int32_t length, bool extraByte, bool countFromContext, int& kind,
                int32_t& dataOffset, int32_t& dataLength)
{
    kind = 0;
    dataOffset = 0;
    dataLength = 0;
    // The count only limits n; the walk below is still held within length.
    int count = countFromContext ? lastItemCount : TOKitemCount(list, length);
    if (!list || length <= 0 || n < 1 || n > count)
        return false;
    int32_t p = 1;
    for (int i = 1; i < n; ++i) {
        // Only the first item can have the extra byte, so only its size includes it.
        int32_t size = itemSize(list, p, length, extraByte && i == 1);
        if (!size)
            return false;
        p += size;
    }
    if (p >= length)
        return false;
    uint8_t h = list[p];
    int32_t head = headerSize(h);
    int32_t len = p + head <= length ? itemDataLength(list + p) : 0;
    // The extra byte lies between header and data and is not in the stored length. In {1, kind, 3,
    // x, a, b, c} item 1 has offset 4 and length 3.
    if (extraByte && n == 1)
        ++head;
    kind = h & 0x7f;
    dataOffset = p + head;
    if (dataOffset >= length) {
        dataOffset = length;
        dataLength = 0;
    } else
        dataLength = len > length - dataOffset ? length - dataOffset : len;
    return true;
}

int32_t TOKitemListSize(const uint8_t* stream, int32_t offset, int32_t end)
{
    if (offset >= end)
        return 0;
    int count = stream[offset];
    int32_t p = offset + 1;
    for (int i = 0; i < count && p <= end && p < end; ++i) {
        int32_t head = headerSize(stream[p]);
        int32_t len = p + head <= end ? itemDataLength(stream + p) : 0;
        // A damaged length can carry p beyond end, so the result may be larger than the bytes
        // available.
        p += head + len;
    }
    return p - offset;
}

// ---- token buffers ----------------------------------------------------------------------------

uint8_t* tokbuf::reserve(int32_t n)
{
    if (!h)
        ERRoutOfMemory("TOKENS", __LINE__);
    // A handle shorter than start counts as filled up to it, so the stream's first byte lands at
    // start. The 100 spare bytes below save a resize on each small append.
    int32_t used = h->length() < start ? start : h->length();
    int32_t need = used + n;
    if (need > h->size() || !h->data()) {
        if (!h->setSize(need + 100))
            ERRoutOfMemory("TOKENS", __LINE__);
    }
    h->setLength(need);
    return h->data() + used;
}

void tokbuf::append(const void* bytes, int32_t n)
{
    if (n <= 0)
        return;
    uint8_t* p = reserve(n);
    std::memcpy(p, bytes, size_t(n));
}

void tokbuf::appendText(int tag, const void* bytes, int32_t n)
{
    if (n <= 0)
        return;
    if (tag != STRtagOs) {
        append(bytes, n);
        return;
    }
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    unsigned char* out = nullptr;
    int32_t outLength = 0;
    // Text that cannot be converted is kept as it came. The scratch is freed only after out has
    // been copied.
    if (CHRSETconvert(STRtagOs, bytes, n, STRtagInternal, out, outLength, scratch, false))
        append(out, outLength);
    else
        append(bytes, n);
    CHRSETscratchFree(scratch);
}

void tokbuf::truncate(int32_t n)
{
    if (h && n >= 0 && start + n < h->length())
        h->setLength(start + n);
}

bool TOKappendItem(int kind, const void* data, int32_t length, tokbuf& buffer)
{
    if (length >= 65536 || length < 0)
        return false;
    // An empty buffer first gets its count byte, 0, which is raised once the item is in place.
    if (buffer.length() <= 0)
        buffer.append(uint8_t(0));
    else if (buffer.data()[0] == 255)
        return false;  // the count byte is full
    uint8_t head[3];
    int32_t headLength;
    // A length above 255 needs the two-byte form: 300 is stored as 01 2C with bit 7 of the kind
    // set.
    if (length > 255) {
        head[0] = uint8_t((kind & 0x7f) | 0x80);
        head[1] = uint8_t(length >> 8);
        head[2] = uint8_t(length);
        headLength = 3;
    } else {
        head[0] = uint8_t(kind & 0x7f);
        head[1] = uint8_t(length);
        headLength = 2;
    }
    buffer.append(head, headLength);
    buffer.append(data, length);
    // Fetched after the appends, because growing can move the stream.
    uint8_t* list = buffer.data();
    list[0] = uint8_t(list[0] + 1);
    return true;
}

void TOKsetItem(int n, int kind, const void* data, int32_t length, tokbuf& buffer, bool extraByte)
{
    int oldKind;
    int32_t offset, oldLength;
    if (length >= 65536 || length < 0)
        return;
    if (!TOKgetItem(n, buffer.data(), buffer.length(), extraByte, false, oldKind, offset, oldLength))
        return;
    uint8_t* list = buffer.data();
    int32_t extra = extraByte && n == 1 ? 1 : 0;
    int32_t headerAt = 1;
    for (int i = 1; i < n; ++i)
        headerAt += itemSize(list, headerAt, buffer.length(), extraByte && i == 1);
    bool wasLong = (list[headerAt] & 0x80) != 0;
    int32_t oldTotal = itemSize(list, headerAt, buffer.length(), extra != 0);
    if (oldTotal > buffer.length() - headerAt)
        oldTotal = buffer.length() - headerAt;  // a damaged length: only the bytes that are there
    // A long header stays long even for short data; a short one widens when the new length passes
    // 255.
    bool isLong = wasLong || length > 255;
    int32_t newTotal = (isLong ? 3 : 2) + extra + length;
    int32_t total = buffer.length();
    int32_t tail = total - (headerAt + oldTotal);
    if (tail < 0)
        tail = 0;
    int32_t extraAt = headerAt + (wasLong ? 3 : 2);
    // Saved before the tail moves, which may overwrite it, and put back after the new header.
    uint8_t extraValue = extra && extraAt < total ? list[extraAt] : 0;
    // Growing comes before the move so that the tail has room. Going from 3 to 5 data bytes with a
    // short header, oldTotal is 5, newTotal 7, and the tail moves up by 2.
    if (newTotal > oldTotal)
        buffer.reserve(newTotal - oldTotal);
    list = buffer.data();
    std::memmove(list + headerAt + newTotal, list + headerAt + oldTotal, size_t(tail));
    uint8_t* q = list + headerAt;
    if (isLong) {
        q[0] = uint8_t((kind & 0x7f) | 0x80);
        BYTEputShortBE(uint16_t(length), q + 1);
        q += 3;
    } else {
        q[0] = uint8_t(kind & 0x7f);
        q[1] = uint8_t(length);
        q += 2;
    }
    if (extra)
        *q++ = extraValue;
    if (length)
        std::memcpy(q, data, size_t(length));
    buffer.h->setLength(buffer.start + headerAt + newTotal + tail);
}

// The caller must keep the returned length, since the list's own bytes do not record it. When no
// item is removed it is the length passed in.
int32_t TOKdeleteItem(int n, uint8_t* list, int32_t length, bool extraByte)
{
    if (!list || length <= 0 || n < 1 || n > list[0])
        return length;
    int32_t p = 1;
    for (int i = 1; i < n; ++i)
        p += itemSize(list, p, length, extraByte && i == 1);
    if (p >= length)
        return length;
    int32_t size = itemSize(list, p, length, extraByte && n == 1);
    if (p + size > length)
        size = length - p;
    std::memmove(list + p, list + p + size, size_t(length - p - size));
    list[0] = uint8_t(list[0] - 1);
    return length - size;
}

// ---- text and token-map output --------------------------------------------------------------------

CALCtextOut::CALCtextOut(handle& text, int32_t offset) : text_(&text)
{
    if (offset >= 0) {
        if (!text.data() && !text.setSize(offset + 100))
            ERRoutOfMemory("TOKENS", __LINE__);
        text.setLength(offset);
    }
}

// The map must arrive zeroed, as emit writes only the first byte of each run.
CALCtextOut::CALCtextOut(uint8_t* map, int32_t size) : map_(map), mapSize_(size) {}

void CALCtextOut::text(const void* bytes, int32_t n)
{
    if (!text_ || n <= 0)
        return;
    int32_t used = text_->length();
    if (used + n > text_->size() || !text_->data()) {
        if (!text_->setSize(used + n + 100))
            ERRoutOfMemory("TOKENS", __LINE__);
    }
    std::memcpy(text_->data() + used, bytes, size_t(n));
    text_->setLength(used + n);
}

void CALCtextOut::text(const strxxx& s)
{
    if (s.tag() == STRtagOs) {
        str255 t(s);
        t.convertCharset(STRtagInternal);
        text(t.chars(), t.length());
    } else
        text(s.chars(), s.length());
}

void CALCtextOut::emit(int32_t tokenBytes, int cls, const void* t, int32_t textLength)
{
    if (!map_) {
        text(t, textLength);
        return;
    }
    if (tokenBytes <= 0)
        return;
    // Runs of 3 and 2 bytes in class 1, then 1 byte in class 16, give 1 0 0 0 0 16. Beyond the
    // map's size nothing is written, but the position still advances.
    if (cls != previous_ && mapPos_ < mapSize_)
        map_[mapPos_] = uint8_t(cls);
    previous_ = cls;
    mapPos_ += tokenBytes;
}

int32_t CALCtextOut::textLength() const { return text_ ? text_->length() : 0; }
