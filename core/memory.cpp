// Memory: zero-filled allocation, handles, byte primitives and the ZV family.
#include "core/memory.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/strings.h"

namespace {

// Allocates zero-filled memory, resizes the movable blocks behind handle, and supplies byte and
// text helpers. MEMallocZeroed and handle::resize both ask refused() first, so one hook can
// simulate a full heap for either; the former then calls ERRoutOfMemory, the latter answers false.
// A handle's record comes from ZVnew, hence from MEMallocZeroed, while its data block comes from
// malloc, calloc or realloc. Two things outlive a call: the fail hook, which is atomic, and the
// ZVstrtok position, which is a plain pointer.
constexpr const char* moduleTag = "MEMORY";

std::atomic<MEMfailHook> failHook{nullptr};

bool refused(std::size_t n)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // changes the hook in between.
    MEMfailHook hook = failHook.load(std::memory_order_relaxed);
    return hook && hook(n);
}

// Bytes added behind each allocation; a handle's size never counts them.
constexpr std::size_t spare = 4;
constexpr std::int32_t keepSlack = 1024;  // a block shrinking by at most this keeps its memory

}  // namespace

void MEMsetFailHook(MEMfailHook hook) { failHook.store(hook, std::memory_order_relaxed); }

void* MEMallocZeroed(std::size_t n)
{
    // The hook is asked about n without the spare bytes, whereas handle::resize passes its count
    // with them. For n = 0 the request is still 4 bytes.
    void* p = refused(n) ? nullptr : std::calloc(1, n + spare);
    if (!p) {
        ERRoutOfMemory(moduleTag, __LINE__);
    }
    return p;
}

void MEMfree(void* p) { std::free(p); }

// ---- handle -----------------------------------------------------------------

handle::~handle() { release(); }

handle& handle::operator=(handle&& other) noexcept
{
    // Without this test a self-assignment would free the block it is meant to keep.
    if (this != &other) {
        release();
        info_ = std::exchange(other.info_, nullptr);
    }
    return *this;
}

void handle::release()
{
    if (!info_)
        return;
    // The data block goes first, because its only pointer lives in the record deleted next. It may
    // be null after a failed first allocation, which free ignores.
    std::free(info_->data);
    ZVdelete(info_);
    info_ = nullptr;
}

// Makes the record on first use, then keeps, allocates or reallocates the data block. Any growth
// reallocates and may move the block, so pointers from data() must be fetched again after a
// resize.
bool handle::resize(std::int32_t n, bool zeroed)
{
    if (n <= 0) {
        release();
        return true;
    }
    if (!info_)
        info_ = ZVnew<qHandleInfo>();
    qHandleInfo& h = *info_;
    // A kept block also keeps its old size and clears nothing, even when zeroed is set: from 3000
    // bytes, asking for 2000 leaves size at 3000 (slack 1000), while asking for 1900 (slack 1100)
    // reallocates.
    if (h.data && h.size >= n && h.size - n <= keepSlack)
        return true;
    std::size_t bytes = static_cast<std::size_t>(n) + spare;
    if (refused(bytes))
        return false;
    if (!h.data) {
        unsigned char* d = static_cast<unsigned char*>(zeroed ? std::calloc(1, bytes) : std::malloc(bytes));
        if (!d)
            return false;
        h.data = d;
        h.length = 0;
    } else {
        // The result goes into a local first: when realloc refuses, the old block is still valid
        // and the handle keeps its data and size.
        unsigned char* d = static_cast<unsigned char*>(std::realloc(h.data, bytes));
        if (!d)
            return false;
        h.data = d;
        // Clears from the old size, not the old size plus 4, since the former spare bytes now fall
        // inside the block. Growing from 10 to 20 clears offsets 10 to 23. The length is left as
        // it was.
        if (zeroed && static_cast<std::size_t>(h.size) < bytes)
            std::memset(d + h.size, 0, bytes - h.size);
    }
    h.size = n;
    return true;
}

bool handle::toGlobal(std::vector<unsigned char>& out)
{
    if (!hasData() || size() <= 0)
        return false;
    // Copies size bytes, not just the length in use, and must come before release() frees them.
    out.assign(data(), data() + size());
    release();
    return true;
}

bool handle::copyFrom(const handle& other)
{
    if (&other == this)
        return true;
    // The old content is gone before the new block is requested, so a refusal leaves this handle
    // without data. An empty source counts as success.
    release();
    if (!other.hasData() || other.info_->size <= 0)
        return true;
    if (!setSize(other.info_->size))
        return false;
    std::memcpy(info_->data, other.info_->data, static_cast<std::size_t>(other.info_->size));
    info_->length = other.info_->length;
    return true;
}

bool handle::toStr(strxxx& s, int tag) const
{
    if (!hasData()) {
        s.set("", s.tag());
        return true;
    }
    // A negative length is treated as 0, so set never receives a negative count from it.
    std::int32_t n = info_->length < 0 ? 0 : info_->length;
    bool whole = n <= s.capacity();
    s.set(info_->data, whole ? n : s.capacity(), tag);
    return whole;
}

// Works within the length in use and changes only that, never the size. With both flags, "  ab "
// of length 5 drops to 4, then two leading spaces are found, "ab" moves to the front and the
// length becomes 2.
void handle::trim(bool leading, bool trailing)
{
    if (!hasData())
        return;
    unsigned char* d = info_->data;
    std::int32_t n = info_->length;
    // Trailing spaces go first, so a text of spaces only is already at length 0 and the leading
    // pass has nothing to move.
    if (trailing)
        while (n > 0 && d[n - 1] == ' ')
            --n;
    if (leading) {
        std::int32_t k = 0;
        while (k < n && d[k] == ' ')
            ++k;
        if (k > 0) {
            std::memmove(d, d + k, static_cast<std::size_t>(n - k));
            n -= k;
        }
    }
    info_->length = n;
}

// ---- byte primitives -----------------------------------------------------------

void MEMmove(const void* source, void* target, std::int32_t n)
{
    if (!source || !target || source == target || n <= 0)
        return;
    auto* s = static_cast<const unsigned char*>(source);
    auto* t = static_cast<unsigned char*>(target);
    // Here an upward copy never reads a byte it has already overwritten, so memmove gives the same
    // result.
    if (t < s || t >= s + n) {
        std::memmove(t, s, static_cast<std::size_t>(n));
        return;
    }
    // Target inside the source above it: an upward copy repeats the leading
    // bytes, which is what this primitive promises.
    for (std::int32_t i = 0; i < n; ++i)
        t[i] = s[i];
}

// Mirror image of MEMmove: when the target overlaps the source from below, the downward loop
// repeats trailing bytes. With "abcd", copying 3 bytes from offset 1 to offset 0 gives "dddd".
void MEMcopy(const void* source, void* target, std::int32_t n)
{
    if (!source || !target || source == target || n <= 0)
        return;
    auto* s = static_cast<const unsigned char*>(source);
    auto* t = static_cast<unsigned char*>(target);
    if (t > s || t + n <= s) {
        std::memmove(t, s, static_cast<std::size_t>(n));
        return;
    }
    for (std::int32_t i = n - 1; i >= 0; --i)
        t[i] = s[i];
}

void MEMfill(void* target, std::int32_t n, unsigned char value)
{
    if (target && n > 0)
        std::memset(target, value, static_cast<std::size_t>(n));
}

std::int32_t MEMscan(bool stopOnEqual, std::int32_t count, unsigned char value, const void* start)
{
    if (!start || count == 0)
        return count;
    auto* p = static_cast<const unsigned char*>(start);
    if (count > 0) {
        // The comparison with stopOnEqual lets one loop serve both searches: it stops on a match
        // when true and on a mismatch when false.
        for (std::int32_t i = 0; i < count; ++i)
            if ((p[i] == value) == stopOnEqual)
                return i;
    } else {
        for (std::int32_t i = 0; i > count; --i)
            if ((p[i] == value) == stopOnEqual)
                return i;
    }
    return count;
}

void MEMtranslate(const unsigned char* table, void* bytes, std::int32_t n)
{
    if (!table || !bytes)
        return;
    auto* p = static_cast<unsigned char*>(bytes);
    for (std::int32_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
}

std::int64_t MEMfreeEstimate()
{
    struct sysinfo si {};
    if (sysinfo(&si) != 0)
        return 0;
    // sysinfo counts in units of mem_unit bytes, so the sum is scaled before it is compared with
    // the byte limit.
    std::int64_t avail = (static_cast<std::int64_t>(si.freeram) + si.bufferram + si.freeswap) * si.mem_unit;
    return avail <= 100000 ? avail / 2 : avail - 100000;
}

void* BYTEswap16(void* p)
{
    auto* b = static_cast<unsigned char*>(p);
    std::swap(b[0], b[1]);
    return p;
}

void* BYTEswap32(void* p)
{
    auto* b = static_cast<unsigned char*>(p);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    return p;
}

int FILEflushHandle(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

qPtrOffset PTRresolveOffset(qPtrOffset pair, const void* base)
{
    // Only the caller's copy-by-value pair is altered; block passes through unchanged.
    pair.offset += reinterpret_cast<std::uintptr_t>(base);
    return pair;
}

// ---- ZV family --------------------------------------------------------------------

namespace {

int sign(int d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

const char* orEmpty(const char* s) { return s ? s : ""; }

// Where ZVstrtok resumes; null when no text is left. It points into the caller's buffer, which
// must stay alive between calls.
char* tokPosition = nullptr;

}  // namespace

std::size_t ZVstrlen(const char* s) { return s ? std::strlen(s) : 0; }

char* ZVstrcpy(char* target, const char* s)
{
    if (target && s)
        std::memmove(target, s, std::strlen(s) + 1);
    return target;
}

// Pads with zeros up to n bytes, but writes no terminator when s has n or more characters.
char* ZVstrncpy(char* target, const char* s, std::size_t n)
{
    if (!target)
        return target;
    std::size_t k = ZVstrlen(s);
    if (k > n)
        k = n;
    if (k)
        std::memmove(target, s, k);
    std::memset(target + k, 0, n - k);
    return target;
}

char* ZVstrcat(char* target, const char* s)
{
    if (target && s)
        std::memmove(target + std::strlen(target), s, std::strlen(s) + 1);
    return target;
}

// Target needs room for up to n more characters plus the terminator, which is always written here.
char* ZVstrncat(char* target, const char* s, std::size_t n)
{
    if (!target || !s)
        return target;
    char* end = target + std::strlen(target);
    std::size_t k = 0;
    while (k < n && s[k])
        ++k;
    std::memmove(end, s, k);
    end[k] = 0;
    return target;
}

bool ZVstrequal(const char* a, const char* b) { return std::strcmp(orEmpty(a), orEmpty(b)) == 0; }

const char* ZVstrstr(const char* s, const char* part)
{
    if (!s)
        return nullptr;
    if (!part || !*part)
        return s;
    return std::strstr(s, part);
}

const char* ZVstrchr(const char* s, int ch) { return s ? std::strchr(s, ch) : nullptr; }

// An empty s gives null even when ch is 0, unlike ZVstrchr, which then finds the terminator.
const char* ZVstrrchr(const char* s, int ch) { return s && *s ? std::strrchr(s, ch) : nullptr; }

std::size_t ZVstrcspn(const char* s, const char* set) { return s ? std::strcspn(s, orEmpty(set)) : 0; }

std::size_t ZVstrspn(const char* s, const char* set) { return s ? std::strspn(s, orEmpty(set)) : 0; }

const char* ZVstrpbrk(const char* s, const char* set) { return s && set ? std::strpbrk(s, set) : nullptr; }

int ZVstrcmp(const char* a, const char* b)
{
    return sign(std::strcmp(orEmpty(a), orEmpty(b)));  // strcmp compares as unsigned char
}

int ZVstrncmp(const char* a, const char* b, std::size_t n) { return sign(std::strncmp(orEmpty(a), orEmpty(b), n)); }

char* ZVstrtok(char* s, const char* delimiters)
{
    const char* set = orEmpty(delimiters);
    char* p = s ? s : tokPosition;
    if (!p)
        return nullptr;
    // Skipping leading delimiters means empty tokens are never returned: "a,,b" split at "," gives
    // "a", "b", then null.
    p += std::strspn(p, set);
    if (!*p) {
        tokPosition = nullptr;
        return nullptr;
    }
    char* end = p + std::strcspn(p, set);
    if (*end) {
        *end = 0;
        tokPosition = end + 1;
    } else {
        tokPosition = nullptr;
    }
    return p;
}

char* ZVlongToString(char* target, std::int32_t value)
{
    if (!target)
        return target;
    char digits[12];
    int k = 0;
    // Negating as unsigned also covers -2147483648, whose magnitude does not fit in an int32. The
    // longest result needs 12 bytes in target, terminator included.
    std::uint32_t mag = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        digits[k++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag);
    char* t = target;
    if (value < 0)
        *t++ = '-';
    while (k)
        *t++ = digits[--k];
    *t = 0;
    return target;
}

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above the highest base of 36, so any other character, the terminator included, ends the
    // digit loop.
    return 99;
}

}  // namespace

std::int32_t ZVstrtoul(const char* s, const char** end, int base)
{
    if (end)
        *end = s;
    if (!s || base < 0 || base == 1 || base > 36)
        return 0;
    const char* p = s;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    // Requires a hex digit after the x, so "0xg" is read as the number 0 and *end points at the x.
    bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        base = 16;
        p += 2;
    } else if (base == 0) {
        // The leading 0 is not skipped, so it counts as a digit and a lone "0" is a valid number;
        // "017" gives 15.
        base = p[0] == '0' ? 8 : 10;
    }
    std::uint32_t value = 0;
    const char* first = p;
    while (digitValue(*p) < base)
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digitValue(*p++));
    if (p == first)
        return 0;
    if (end)
        *end = p;
    // The wrapped 32 bits are returned as signed: "4294967295" gives -1, as does "-1".
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

void* ZVmemmove(void* target, const void* source, std::size_t n)
{
    if (!target || !source || target == source)
        return target;
    // Upwards in 32-bit steps, so that overlapping blocks behave as MEMmove's do.
    auto* t = static_cast<unsigned char*>(target);
    auto* s = static_cast<const unsigned char*>(source);
    const std::size_t step = 0x40000000;
    for (std::size_t done = 0; done < n; done += step)
        MEMmove(s + done, t + done, static_cast<std::int32_t>(std::min(step, n - done)));
    return target;
}

void* ZVmemset(void* target, int value, std::size_t n)
{
    if (target && n)
        std::memset(target, value, n);
    return target;
}

int ZVmemcmp(const void* a, const void* b, std::size_t n)
{
    if (!n || a == b)
        return 0;
    // With n above 0, a null block sorts before a non-null one, whatever the bytes are.
    if (!a || !b)
        return a ? 1 : -1;
    return sign(std::memcmp(a, b, n));
}

const void* ZVmemchr(const void* p, int ch, std::size_t n) { return p && n ? std::memchr(p, ch, n) : nullptr; }
