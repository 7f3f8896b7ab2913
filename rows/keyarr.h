// keyarr (also RECDEFkeyArray): the sorted key array, fixed-length keys each
// followed by a 32-bit number, kept in one `handle` block in ascending byte
// order. An array that lives in memory only may carry a pointer-wide value
// (8 bytes) instead of the number; its block is never stored.
//
// Block layout (big-endian): entry count (4 bytes), kind word (2), 0 (2), then
// count entries of key length + 4 bytes: the key, then the number. The block's
// length in use is always 8 + count x entry length; its capacity may be larger.
// Entries compare as unsigned byte strings over the whole entry, so equal keys
// are ordered by number and an entry never appears twice.
//
// The block is a plain byte image that its owner stores and reloads as it is
// (the record definition's name index is one). A keyarr object is a short-lived
// accessor laid over such a block; it owns the block only when it made it.
// Running out of memory while making or growing a block is fatal error 1109.
#pragma once

#include <cstdint>
#include <vector>

#include "core/memory.h"

class keyarr {
public:
    // An accessor with no block; with create a new empty block (kind 1) that
    // it owns. work, when given, is the caller's buffer of entry length bytes
    // for the current entry; otherwise the accessor keeps its own.
    // valueSize is 4 (the number) or 8 (a pointer-wide value of an array kept
    // in memory only).
    keyarr(int keyLength, unsigned char* work, bool create, int valueSize = 4);
    // An accessor over the block that holder points to, not owning it. A
    // missing block, or one shorter than 8 bytes, is replaced by a new empty
    // one in the holder.
    keyarr(handle& holder, int keyLength, unsigned char* work);
    virtual ~keyarr();
    keyarr(const keyarr&) = delete;
    keyarr& operator=(const keyarr&) = delete;

    // Compares the current entry with a stored one over the whole entry or
    // the key only, as unsigned bytes: -1 when the current entry is smaller,
    // 0 when equal, 1 when larger.
    // The default is the plain byte comparison, compareBytes.
    virtual int compare(const unsigned char* entry, bool whole) const;
    int compareBytes(const unsigned char* entry, bool whole) const;

    // Empties the block (8 bytes) and sets its kind word.
    void reset(int kind);

    // The current entry: its key from a text (converted to the internal set,
    // cut or zero-padded to the key length, upper-cased), or set directly.
    void setKeyFromText(const unsigned char* text, int length, int tag, std::int32_t number);
    void setKey(const unsigned char* key);
    unsigned char* currentEntry() { return cur_; }
    std::int32_t currentNumber() const;
    void setCurrentNumber(std::int32_t number);
    std::int32_t numberAt(const unsigned char* entry) const;
    // The value behind the key, of the array's value size, big-endian.
    void setValue(std::uint64_t value);
    std::uint64_t valueAt(const unsigned char* entry) const;

    // With a negative index a binary search for the first entry equal to the
    // current one (index = that entry, or the insertion point when absent);
    // with index >= 0 a forward step from the entry after index. entry gets
    // the entry at index (null at the end).
    bool find(bool whole, std::int32_t& index, const unsigned char** entry = nullptr) const;
    bool search(bool whole, std::int32_t& index, const unsigned char** entry = nullptr) const
    {
        return find(whole, index, entry);
    }
    // index + 1 (false at the end); a negative index in prev starts at the end.
    bool next(std::int32_t& index, std::int32_t& number) const;
    bool prev(std::int32_t& index, std::int32_t& number) const;

    // Inserts the current entry unless it is there already.
    void insert();
    // Removes every entry equal (whole) to the current one.
    void removeCurrent();
    void removeAt(std::int32_t index);
    // Adds delta to every number from low to high inclusive.
    void renumber(std::int32_t low, std::int32_t high, std::int32_t delta);

    const unsigned char* entries() const;
    const unsigned char* entryAt(std::int32_t index) const;
    std::int32_t count() const { return count_; }
    int keyLength() const { return keyLen_; }
    int entryLength() const { return entryLen_; }
    handle* block() const { return block_; }

private:
    void attachWork(unsigned char* work);
    unsigned char* data() const { return block_->data(); }
    void storeCount();

    handle* block_ = nullptr;
    bool owns_ = false;
    std::int32_t count_ = 0;
    std::int16_t keyLen_ = 0;
    std::int16_t entryLen_ = 0;
    unsigned char* cur_ = nullptr;
    std::vector<unsigned char> ownWork_;
};

// Frees the holder's block and gives it a new empty 8-byte block of the kind.
void KEYARRnewBlock(handle& holder, int kind);
// The block exists, holds 8 + count x (key length + 4) bytes at least, and
// kind is 0 or equals its kind word.
bool KEYARRcheck(const handle& holder, int keyLength, int kind);

// The name the data file engine and the caches built on it know the key array by.
using RECDEFkeyArray = keyarr;
