// Text operations on character values: appending, searching, cutting,
// splicing and re-encoding. Every operation first makes the value character
// and keeps it in the cheapest storage that holds the result: up to 255 bytes
// in the text cache or a 255-character string, more in a handle block.
// Positions are 1-based and never fail: out of range they clip.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/charmap.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/texts.h"
#include "core/unicode.h"
#include "values/fldval.h"

namespace {

// Appends, searches, cuts and re-encodes the text of a value. setMid and concat do the basic work:
// deleting, inserting and replacing the first match save the tail, cut the value to its head with
// setMid and append the rest with concat. Pointers from textBytes, getCharPtr and getRaw may lead
// into the value's own storage and go stale once it changes, so bytes needed later are copied into
// vectors first. Changes to string or handle storage also clear the valid mark of the cached text.
constexpr const char* moduleTag = "TEXTOPS";

using bytes = std::vector<unsigned char>;

bytes bytesOf(const unsigned char* p, std::int32_t n) { return n > 0 ? bytes(p, p + n) : bytes(); }

// Gives the 0-based offset of the first match at or after from, or -1; an empty needle is never
// found. memchr jumps to the next possible first byte and looks only where the whole needle still
// fits. For "abcab" and "ca" it scans the first 5 - 2 + 1 = 4 bytes and hits offset 2.
int findBytes(const unsigned char* hay, std::int32_t n, const unsigned char* needle, std::int32_t m, std::int32_t from)
{
    if (m <= 0 || m > n)
        return -1;
    for (std::int32_t i = from; i + m <= n; ++i) {
        const void* hit = std::memchr(hay + i, needle[0], static_cast<std::size_t>(n - m - i + 1));
        if (!hit)
            return -1;
        i = static_cast<std::int32_t>(static_cast<const unsigned char*>(hit) - hay);
        if (std::memcmp(hay + i, needle, static_cast<std::size_t>(m)) == 0)
            return i;
    }
    return -1;
}

// Bytes converted from one tag to another (unchanged when the tags agree or
// either is not set); false when they cannot be converted.
bool convertBytes(int from, int to, const unsigned char* p, std::int32_t n, bytes& out)
{
    out = bytesOf(p, n);
    if (from == to || n == 0 || from == 0 || to == 0)
        return true;
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    unsigned char* r;
    std::int32_t rn;
    bool ok = CHRSETconvert(from, p, n, to, r, rn, scratch, false);
    // Copied out before the scratch is freed, because the result may lie in it.
    if (ok)
        out = bytesOf(r, rn);
    CHRSETscratchFree(scratch);
    return ok;
}

// A range of 1-based positions as cutting takes it: a start before 1 gives an empty range at 1.
void clampRange(std::int32_t& start, std::int32_t& length)
{
    if (start < 1) {
        start = 1;
        length = 0;
    }
    if (length < 1)
        length = 0;
}

}  // namespace

// ---- appending --------------------------------------------------------------------------------

void fldval::concat(const void* source, std::int32_t length, int encoding)
{
    if (length <= 0 || !source)
        return;
    bytes add = bytesOf(static_cast<const unsigned char*>(source), length);  // it may be our own bytes
    // With no text to join, the value simply becomes the new text and takes its encoding. A
    // character value keeps its subtype; others start at 0.
    if (storage_ == fvsNone || storage_ == fvsNull || (type_ == fftChar && encoding_ == 0 && getDataSize() == 0)) {
        int subtype = type_ == fftChar ? subtype_ : 0;
        setCharData(encoding, add.data(), length, subtype);
        return;
    }
    // Other types become text in the encoding of what is added, so nothing needs converting below.
    if (type_ != fftChar)
        convCharset(encoding);
    if (encoding_ != encoding) {
        // A neutral value moves to the new text's encoding. Otherwise the new bytes are converted
        // to the value's, and if that fails the value stays as it was.
        if (encoding_ == STRtagNeutral) {
            convCharset(encoding);
        } else {
            bytes converted;
            if (!convertBytes(encoding, encoding_, add.data(), length, converted))
                return;
            add.swap(converted);
        }
    }
    std::int32_t n = static_cast<std::int32_t>(add.size());
    // Bytes in a column or in a block the value does not own may serve others too, so the value
    // gets its own copy before anything is written. The comparison relies on fvsHandle coming
    // before the other storages of that kind.
    if (storage_ == fvsColumn || (storage_ >= fvsHandle && !owns_))
        makeOwnCopy();
    if (storage_ == fvsCache || storage_ == fvsString) {
        strxxx* s = storage_ == fvsCache ? &asBuf()->text_ : static_cast<strxxx*>(heldPtr());
        // A result of exactly 255 bytes still fits; 250 + 10 does not and goes on to the handle
        // below.
        if (s->length() + n <= 255) {
            std::memcpy(s->chars() + s->length(), add.data(), static_cast<std::size_t>(n));
            s->setLength(s->length() + n);
            // With cache storage the cache is the text itself and has just been updated, so its
            // valid mark stays.
            if (storage_ == fvsString)
                clearTextValid();
            return;
        }
        int e;
        // Moves the short text into a handle, which the code below then extends.
        getCharHandle(false, e);
        clearTextValid();
    }
    if (storage_ != fvsHandle) {
        // Any other storage of a character value holds no bytes.
        setCharData(encoding_, add.data(), n, subtype_);
        return;
    }
    if (!hnd_) {
        hnd_ = ZVnew<handle>();
        owns_ = 1;
    }
    // A negative length is taken as no bytes yet.
    std::int32_t old = std::max<std::int32_t>(hnd_->length(), 0);
    // The block grows only when it is too small, and then to exactly the new length.
    if (!hnd_->hasData() || hnd_->size() < old + n)
        if (!hnd_->setSize(old + n))
            ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(hnd_->data() + old, add.data(), static_cast<std::size_t>(n));
    hnd_->setLength(old + n);
    clearTextValid();
}

// Works for a value appended to itself, since concat copies the bytes before it changes the
// storage.
void fldval::concatVal(fldval& other)
{
    const unsigned char* data;
    std::int32_t n;
    int e;
    other.getCharPtr(data, n, e);
    concat(data, n, e);
}

void fldval::concatStr(const strxxx& text) { concat(text.chars(), text.length(), text.tag()); }

// Goes through a 255-character string, so longer input is cut to 255 bytes and a negative length
// counts as 0.
void fldval::concatChars(const void* data, std::int32_t length, int encoding)
{
    str255 s;
    s.set(data, std::min<std::int32_t>(std::max<std::int32_t>(length, 0), 255), encoding);
    concatStr(s);
}

void fldval::appendStyle(std::uint16_t style)
{
    // The sequence is 27, 7 and the two bytes of the style in the machine's byte order. A style
    // byte may be zero, so the length 4 is given explicitly.
    unsigned char seq[4] = {27, 7, 0, 0};
    std::memcpy(seq + 2, &style, 2);
    str15 s(4, seq, STRtagOs);
    concatStr(s);
}

void fldval::appendStyle(std::uint16_t style, const strxxx& text)
{
    appendStyle(style);
    concatStr(text);
}

void fldval::appendStyle(std::uint16_t style, fldval& other)
{
    appendStyle(style);
    concatVal(other);
}

void fldval::concatBinary(const void* data, std::int32_t length)
{
    if (length <= 0)
        return;
    unsigned char* old;
    std::int32_t n;
    getRaw(old, n);
    // An empty value has nothing to join, so the data becomes its whole content.
    if (n == 0) {
        setData(fftBinary, data, length, 0);
        return;
    }
    // The joined bytes go into a new block, because old and perhaps data point into the present
    // storage. That storage must stay untouched until setDataRef replaces it.
    handle* h = ZVnew<handle>();
    if (!h->setSize(n + length))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(h->data(), old, static_cast<std::size_t>(n));
    std::memcpy(h->data() + n, data, static_cast<std::size_t>(length));
    h->setLength(n + length);
    setDataRef(fftBinary, h, true, 0);
}

// Appends the raw bytes of the other value, whatever its type, so numbers are not turned into
// text.
void fldval::concatBinaryVal(fldval& other)
{
    unsigned char* data;
    std::int32_t n;
    other.getRaw(data, n);
    bytes copy = bytesOf(data, n);
    concatBinary(copy.data(), n);
}

// ---- searching ---------------------------------------------------------------------------------

int fldval::posBytes(const void* data, std::int32_t length, int encoding)
{
    // Must come first: it makes the value text, and encoding_ is read below to convert the
    // pattern.
    convToChar(255, false);
    if (length <= 0 || !data)
        return 0;
    bytes pattern;
    if (!convertBytes(encoding, encoding_, static_cast<const unsigned char*>(data), length, pattern))
        return 0;
    const unsigned char* text;
    std::int32_t n;
    textBytes(text, n);
    int at = findBytes(text, n, pattern.data(), static_cast<std::int32_t>(pattern.size()), 0);
    // Turns the offset into a 1-based position: offset 2 gives 3, and -1 for no match gives 0. A
    // pattern that can't be converted also gives 0.
    return at + 1;
}

int fldval::posChar(unsigned char ch, int encoding) { return posBytes(&ch, 1, encoding); }

int fldval::posStr(const strxxx& text) { return posBytes(text.chars(), text.length(), text.tag()); }

int fldval::posVal(fldval& other)
{
    const unsigned char* data;
    std::int32_t n;
    int e;
    other.getCharPtr(data, n, e);
    // posBytes may convert this value before it reads the pattern, which would spoil the bytes if
    // other is the same value.
    bytes copy = bytesOf(data, n);
    return posBytes(copy.data(), n, e);
}

// Compares position by position, not in sorting order. With direction 0, value "az" fails against
// "ba": a passes against b, but z is greater than a. Any other direction value runs the opposite
// test, over the length both texts share. Text that can't be converted gives false.
bool fldval::boundTest(fldval& other, int direction)
{
    convToChar(255, false);
    const unsigned char* od;
    std::int32_t on;
    int oe;
    other.getCharPtr(od, on, oe);
    bytes q;
    if (!convertBytes(oe, encoding_, od, on, q))
        return false;
    const unsigned char* p;
    std::int32_t n;
    textBytes(p, n);
    std::int32_t m = static_cast<std::int32_t>(q.size());
    if (direction == 0) {
        if (m < n)
            return false;
        for (std::int32_t i = 0; i < n; ++i)
            if (q[i] < p[i])
                return false;
        return true;
    }
    // An empty value would pass the loop below without a comparison, so it is accepted only
    // against another empty text.
    if (n == 0)
        return m == 0;
    for (std::int32_t i = 0; i < std::min(n, m); ++i)
        if (p[i] < q[i])
            return false;
    return true;
}

bool fldval::equalsKeywordText()
{
    static str255 keyword;
    static std::once_flag once;
    // The keyword is loaded on the first call only and shared by all values, so the text module
    // must be registered by then, and changing the module later does not change the keyword.
    std::call_once(once, [] { RESloadStringConv(25015, keyword, STRtagInternal); });
    // Unlike the searches, this does not convert the value: a number is just not the keyword.
    if (type_ != fftChar)
        return false;
    const unsigned char* p;
    std::int32_t n;
    int e;
    getCharPtr(p, n, e);
    if (n != keyword.length())
        return false;
    return n == 0 || CHRSETcompare(e, p, n, keyword.tag(), keyword.chars(), keyword.length(), true) == 0;
}

// Tests the form of the bytes only. The high bits of a lead byte tell how many bytes follow, and
// each of those must look like 10xxxxxx. As many as five followers are accepted, and empty text
// passes.
bool fldval::isUtf8(const void* data, std::int32_t length)
{
    auto p = static_cast<const unsigned char*>(data);
    for (std::int32_t i = 0; i < length;) {
        unsigned char c = p[i];
        int follow;
        if (c < 0x80)
            follow = 0;
        else if ((c & 0xE0) == 0xC0)
            follow = 1;
        else if ((c & 0xF0) == 0xE0)
            follow = 2;
        else if ((c & 0xF8) == 0xF0)
            follow = 3;
        else if ((c & 0xFC) == 0xF8)
            follow = 4;
        else if ((c & 0xFE) == 0xFC)
            follow = 5;
        else
            return false;
        // A sequence cut off at the end fails here, before bytes past the end are read: for 0xC3
        // alone, 0 + 1 >= 1.
        if (i + follow >= length && follow > 0)
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

// ---- cutting and splicing -----------------------------------------------------------------------

void fldval::setMid(std::int32_t start, std::int32_t length)
{
    convToChar(255, false);
    clampRange(start, length);
    const unsigned char* p;
    std::int32_t n;
    textBytes(p, n);
    if (n <= 255) {
        // Cut in the value's own short string.
        std::int32_t keep = start > n ? 0 : std::min(length, n - start + 1);
        int encoding = encoding_;
        if (storage_ == fvsCache || (storage_ == fvsString && owns_)) {
            strxxx* s = storage_ == fvsCache ? &asBuf()->text_ : static_cast<strxxx*>(heldPtr());
            // Source and target may overlap, so memmove is needed.
            if (keep > 0)
                std::memmove(s->chars(), s->chars() + start - 1, static_cast<std::size_t>(keep));
            s->setLength(keep);
            clearTextValid();
            // The cache holds the value itself here, so the mark just cleared must be set again.
            if (storage_ == fvsCache)
                asBuf()->textValid_ = 1;
            return;
        }
        bytes text = bytesOf(p, n);  // the bytes may be freed as the value changes
        setCharData(encoding, keep > 0 ? text.data() + start - 1 : nullptr, keep, subtype_);
        return;
    }
    // The cut below happens in place, so a block the value does not own must be copied first.
    if (storage_ != fvsHandle || !owns_)
        makeOwnCopy();
    // Of 3000 bytes, start 501 and length 400 keep min(400, 2500) = 400. A length beyond the end
    // is reduced to what is left, and a start beyond it keeps nothing.
    std::int32_t keep = start > n ? 0 : std::min(length, n - start + 1);
    if (keep > 0)
        std::memmove(hnd_->data(), hnd_->data() + start - 1, static_cast<std::size_t>(keep));
    hnd_->setLength(keep);
    // Gives back the memory of the cut part but leaves four spare bytes. The length is set again
    // afterwards, so it does not depend on what the resize does to it.
    if (!hnd_->setSize(keep + 4))
        ERRoutOfMemory(moduleTag, __LINE__);
    hnd_->setLength(keep);
    clearTextValid();
}

void fldval::deleteRange(std::int32_t start, std::int32_t length)
{
    convToChar(255, false);
    clampRange(start, length);
    std::int32_t n = getDataSize();
    // clampRange has made a start below 1 an empty range, so deleting from 0 removes nothing, even
    // if the length would reach into the text.
    if (length == 0 || start > n)
        return;
    if (start == 1 && length >= n) {
        int subtype = subtype_;
        setEmptyChar(subtype);
        return;
    }
    if (start == 1) {
        // Passing n as the length means everything to the end, since setMid clips it: deleting two
        // bytes at 1 from "abcdef" keeps positions 3 to 6.
        setMid(1 + length, n);
        return;
    }
    const unsigned char* p;
    std::int32_t total;
    textBytes(p, total);
    // Saved before setMid cuts it off. For "abcdef", start 3 and length 2, the tail begins at
    // offset 4 and has 6 - 3 - 2 + 1 = 2 bytes, "ef"; setMid keeps "ab".
    bytes tail = start + length <= total ? bytesOf(p + start + length - 1, total - start - length + 1) : bytes();
    int encoding = encoding_;
    setMid(1, start - 1);
    concat(tail.data(), static_cast<std::int32_t>(tail.size()), encoding);
}

void fldval::insertText(std::int32_t start, const strxxx& text)
{
    convToChar(255, false);
    std::int32_t n = getDataSize();
    // The position n + 1 is allowed and means appending; the tail is then empty.
    start = std::clamp<std::int32_t>(start, 1, n + 1);
    const unsigned char* p;
    std::int32_t total;
    textBytes(p, total);
    bytes tail = bytesOf(p + start - 1, total - start + 1);
    int encoding = encoding_;
    setMid(1, start - 1);
    concatStr(text);
    // The tail is passed with the encoding it was saved in, because the inserted text may have
    // moved a neutral value to another one.
    concat(tail.data(), static_cast<std::int32_t>(tail.size()), encoding);
}

bool fldval::replaceFirst(const strxxx& find, const strxxx& replacement, bool ignoreCase)
{
    convToChar(255, false);
    const unsigned char* p;
    std::int32_t n;
    textBytes(p, n);
    if (n == 0 || find.isEmpty())
        return false;
    bytes pattern;
    if (!convertBytes(find.tag(), encoding_, find.chars(), find.length(), pattern))
        return false;
    bytes text = bytesOf(p, n);
    std::int32_t m = static_cast<std::int32_t>(pattern.size());
    if (ignoreCase) {
        // Both texts are converted in copies, in place and without a change of length, so an
        // offset found in the copy also holds for the original bytes.
        int tag = textTag();
        CHRSETconvertCase(tag, text.data(), n, true);
        CHRSETconvertCase(tag, pattern.data(), m, true);
    }
    int at = findBytes(text.data(), n, pattern.data(), m, 0);
    if (at < 0)
        return false;
    // Taken from the original bytes, not the case-converted copy, and before setMid makes p stale.
    bytes tail = bytesOf(p + at + m, n - at - m);
    int encoding = encoding_;
    setMid(1, at);
    concatStr(replacement);
    concat(tail.data(), static_cast<std::int32_t>(tail.size()), encoding);
    return true;
}

void fldval::replaceAll(fldval& find, fldval& replacement, bool deferred)
{
    convToChar(255, false);
    // The caller's find value is itself turned into text here; replacement is only read.
    find.convToChar(255, false);
    const unsigned char* fp;
    std::int32_t fn;
    int fe;
    find.getCharPtr(fp, fn, fe);
    const unsigned char* rp;
    std::int32_t rn;
    int re;
    replacement.getCharPtr(rp, rn, re);
    // Tested before the switch to deferred mode below, so a call that asked for immediate mode is
    // not stopped by a zero byte.
    if (deferred && rn > 0 && std::memchr(rp, 0, static_cast<std::size_t>(rn)))
        return;
    // An empty find text, or one of the two texts failing to convert, leaves the value unchanged.
    bytes pattern, rep;
    if (fn <= 0 || !convertBytes(fe, encoding_, fp, fn, pattern) || !convertBytes(re, encoding_, rp, rn, rep))
        return;
    std::int32_t m = static_cast<std::int32_t>(pattern.size());
    const unsigned char* p;
    std::int32_t n;
    textBytes(p, n);
    bytes text = bytesOf(p, n);
    // A replacement that holds the find text would match again for ever: it
    // is replaced in one pass, as the deferred mode does.
    if (!deferred && findBytes(rep.data(), static_cast<std::int32_t>(rep.size()), pattern.data(), m, 0) >= 0)
        deferred = true;
    bool changed = false;
    if (deferred) {
        bytes out;
        std::int32_t from = 0;
        // from moves past the match in the old text, so replaced text is never searched. For
        // "aabb" without "ab", the match is at 1 and from becomes 3; the output is "a" plus the
        // rest "b".
        for (int at; (at = findBytes(text.data(), n, pattern.data(), m, from)) >= 0; from = at + m) {
            out.insert(out.end(), text.begin() + from, text.begin() + at);
            out.insert(out.end(), rep.begin(), rep.end());
            changed = true;
        }
        out.insert(out.end(), text.begin() + from, text.end());
        text.swap(out);
    } else {
        // Starts again at 0 after each replacement, so matches formed by the join are found too:
        // "aabb" becomes "ab" and then empty.
        for (int at;
             (at = findBytes(text.data(), static_cast<std::int32_t>(text.size()), pattern.data(), m, 0)) >= 0;) {
            text.erase(text.begin() + at, text.begin() + at + m);
            text.insert(text.begin() + at, rep.begin(), rep.end());
            changed = true;
        }
    }
    // Without a match the value is not written, so its storage stays as it was.
    if (changed) {
        int encoding = encoding_;
        setCharData(encoding, text.data(), static_cast<std::int32_t>(text.size()), subtype_);
    }
}

// ---- re-encoding ----------------------------------------------------------------------------------

void fldval::setCharFromUtf8(const void* data, std::int32_t length)
{
    CHRconvFromOs text(true, data, std::max<std::int32_t>(length, 0), STRtagInternal);
    setCharData(STRtagInternal, text.dataPtr(), text.len(), 0);
}

void fldval::toUtf8()
{
    const unsigned char* p;
    std::int32_t n;
    int e;
    getCharPtr(p, n, e);
    // A value without an encoding is read as internal text.
    CHRconvToOs utf8(true, p, n, e ? e : STRtagInternal);
    int subtype = subtype_;
    // The tag says internal although the bytes are now UTF-8. getTextAutoUtf8 still reads such a
    // value, because it goes by the bytes and not by the tag.
    setCharData(STRtagInternal, utf8.dataPtr(), utf8.len(), subtype);
}

void fldval::getTextAutoUtf8(strxxx& out)
{
    const unsigned char* p;
    std::int32_t n;
    int e;
    getCharPtr(p, n, e);
    // Plain ASCII counts as UTF-8 and gets the internal tag. Anything that fails the test is
    // copied unchanged and tagged as system text, whatever encoding e names. Both ways the text is
    // cut to the capacity of out.
    if (isUtf8(p, n)) {
        CHRconvFromOs text(true, p, n, STRtagInternal);
        out.set(text.dataPtr(), std::min<std::int32_t>(text.len(), out.capacity()), STRtagInternal);
    } else {
        out.set(p, std::min<std::int32_t>(n, out.capacity()), STRtagOs);
    }
}
