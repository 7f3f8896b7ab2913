// Memory: the system's zero-filled allocation, movable blocks (`handle`), the
// byte primitives and the null-safe text functions of the ZV family.
//
// Allocation. The system's own objects are allocated zero-filled with 4 spare
// bytes after them, and running out of memory is fatal error 1109 (reported
// from "XNEW" line 106): the allocator never returns null. This is offered as
// explicit calls (MEMallocZeroed, ZVnew, ZVdelete) rather than by replacing the
// global operator new, which would change the behaviour of every library and
// test framework linked into the program. Code that wants the system's
// allocation semantics asks for them by name.
//
// Handles. A `handle` is one pointer to a block record {size, length, data}.
// `size` is what the data block was last allocated for (the block is size + 4
// bytes); `length` is kept by the block's users. A block asked to shrink by at
// most 1024 bytes keeps its memory, so texts that shrink and grow a little do
// not move. Resizing never ends the process: it answers false when the heap
// refuses, and the caller decides whether that is fatal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

class strxxx;

// ---- allocation -------------------------------------------------------------

// n zero-filled bytes followed by 4 zero spare bytes; never null (fatal 1109).
void* MEMallocZeroed(std::size_t n);
// Frees a block from MEMallocZeroed; null is ignored.
void MEMfree(void* p);

// Test hook: when set and it answers true for a request of n bytes, that
// allocation (MEMallocZeroed or a handle's data block) fails as if the heap
// had refused. nullptr removes it.
using MEMfailHook = bool (*)(std::size_t n);
void MEMsetFailHook(MEMfailHook hook);

// Builds a T in zero-filled memory from MEMallocZeroed.
template <class T, class... Args>
T* ZVnew(Args&&... args)
{
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types need their own allocator");
    void* p = MEMallocZeroed(sizeof(T));
    if constexpr (sizeof...(Args) == 0)
        return ::new (p) T;
    else
        return ::new (p) T(std::forward<Args>(args)...);
}

// Destroys and frees an object made by ZVnew; null is ignored.
template <class T>
void ZVdelete(T* p)
{
    if (!p)
        return;
    p->~T();
    MEMfree(const_cast<void*>(static_cast<const void*>(p)));
}

// ---- handles ----------------------------------------------------------------

struct qHandleInfo {
    std::int32_t size = 0;    // bytes the data block was allocated for (4 spare bytes not counted)
    std::int32_t length = 0;  // bytes in use, kept by the block's users
    unsigned char* data = nullptr;
};

class handle {
public:
    handle() = default;
    ~handle();
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;
    handle(handle&& other) noexcept : info_(std::exchange(other.info_, nullptr)) {}
    handle& operator=(handle&& other) noexcept;

    // Resizes to n bytes (n <= 0 frees everything); false when the heap refuses.
    bool setSize(std::int32_t n) { return resize(n, false); }
    // As setSize; bytes from the old size up to n + 4 are cleared.
    bool setSizeZeroed(std::int32_t n) { return resize(n, true); }
    // Empties this handle, then copies other's block (size bytes) and length.
    bool copyFrom(const handle& other);
    bool hasData() const { return info_ && info_->data; }
    // Moves the block (size bytes) out into a block of its own for a place outside the handles
    // (the desktop's clipboard) and empties the handle; false, the handle untouched, when empty.
    bool toGlobal(std::vector<unsigned char>& out);
    // Copies min(length, capacity) bytes into s with the tag; true when nothing
    // was cut. An empty handle empties s and leaves its tag.
    bool toStr(strxxx& s, int tag) const;
    // Removes trailing and then leading spaces of the length bytes.
    void trim(bool leading, bool trailing);

    qHandleInfo* info() const { return info_; }
    unsigned char* data() const { return info_ ? info_->data : nullptr; }
    std::int32_t size() const { return info_ ? info_->size : 0; }
    std::int32_t length() const { return info_ ? info_->length : 0; }
    // Sets the length in use; needs a record (any setSize with n > 0 makes one).
    void setLength(std::int32_t n)
    {
        if (info_)
            info_->length = n;
    }

private:
    bool resize(std::int32_t n, bool zeroed);
    void release();

    qHandleInfo* info_ = nullptr;
};

// ---- byte primitives (counts are 32-bit; nothing happens for n <= 0) ---------

// Copies n bytes from the first byte upwards; overlap is safe only when the
// target lies below the source. Nothing for null pointers or equal pointers.
void MEMmove(const void* source, void* target, std::int32_t n);
// Copies n bytes from the last byte downwards: for moving bytes to a higher address.
void MEMcopy(const void* source, void* target, std::int32_t n);
void MEMfill(void* target, std::int32_t n, unsigned char value);
// Offset of the first byte equal to value (stopOnEqual) or different from it,
// looking forwards for count > 0 and backwards (offsets 0, -1, ...) for
// count < 0; count itself when there is none, or for a null start or count 0.
std::int32_t MEMscan(bool stopOnEqual, std::int32_t count, unsigned char value, const void* start);
// Replaces each of n bytes b by table[b].
void MEMtranslate(const unsigned char* table, void* bytes, std::int32_t n);
// Available memory as an estimate: halved when at most 100000 bytes, else less 100000.
std::int64_t MEMfreeEstimate();
// Reverse the bytes of a 16- or 32-bit value in place; return p.
void* BYTEswap16(void* p);
void* BYTEswap32(void* p);
// Flushes an OS file descriptor to storage; 0 or the OS error code.
int FILEflushHandle(int fd);

// A (block, offset) pair as some records keep it; PTRresolveOffset turns the
// offset into an address relative to base.
struct qPtrOffset {
    void* block;
    std::uintptr_t offset;
};
qPtrOffset PTRresolveOffset(qPtrOffset pair, const void* base);

// ---- null-safe zero-terminated texts and memory (the ZV family) --------------
// Bytes compare unsigned; comparisons answer -1, 0 or 1; null counts as empty.

std::size_t ZVstrlen(const char* s);
char* ZVstrcpy(char* target, const char* s);
char* ZVstrncpy(char* target, const char* s, std::size_t n);
char* ZVstrcat(char* target, const char* s);
char* ZVstrncat(char* target, const char* s, std::size_t n);
bool ZVstrequal(const char* a, const char* b);
const char* ZVstrstr(const char* s, const char* part);
const char* ZVstrchr(const char* s, int ch);
const char* ZVstrrchr(const char* s, int ch);
std::size_t ZVstrcspn(const char* s, const char* set);
std::size_t ZVstrspn(const char* s, const char* set);
const char* ZVstrpbrk(const char* s, const char* set);
int ZVstrcmp(const char* a, const char* b);
int ZVstrncmp(const char* a, const char* b, std::size_t n);
// Splits s in place at delimiter bytes; a null s continues the previous text
// (one position for the whole process, as the classic form has).
char* ZVstrtok(char* s, const char* delimiters);
char* ZVlongToString(char* target, std::int32_t value);
// Skips spaces and tabs, reads a sign and digits of base 2..36 (0: "0x" means
// 16, a leading "0" means 8, else 10); *end gets the position after the last
// digit (s when there is none). No overflow test: the value wraps.
std::int32_t ZVstrtoul(const char* s, const char** end, int base);
void* ZVmemmove(void* target, const void* source, std::size_t n);
void* ZVmemset(void* target, int value, std::size_t n);
int ZVmemcmp(const void* a, const void* b, std::size_t n);
const void* ZVmemchr(const void* p, int ch, std::size_t n);
