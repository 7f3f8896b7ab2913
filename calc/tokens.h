// The calculation token stream: the stored form of every calculation and command parameter.
//
// Operators, function calls and references are single bytes or short fixed forms; number and
// string literals stay as readable characters. Streams are stored in class records and method
// lines and must read back unchanged in later versions, so every byte value here is fixed.
// Multi-byte numbers are big-endian. A stream's length is held outside it.
//
// Token starts: 0x00 end; 0x01..0x0E operators (+ - * / ( ) > < <> = >= <= & |); 0x13 argument
// separator; 0x19 unary minus; 0x27 string literal (0x27 [0x01 when written in double quotes]
// characters with ' doubled, 0x27); '.' and digits a number literal up to the next byte <= 0x20,
// ']' or 0x27; 0x54 external function call (its number as digits); 0x5D end of an embedded
// calculation; 0x7B/0x7C a name of kind 119/123 (length byte, characters); 0x7D a function with a
// 16-bit id; 0x7E a notation path; 0x7F a long reference (kind 32 bits, number 16 bits);
// 0x80..0xFF a short reference (kind = byte & 0x7F, one number byte); any other byte from 0x0F to
// 0x7A a function whose id is that byte. A function token opens its call; 0x06 closes it.
// Functions 87 to 91 and 100 are followed by a packed item list instead of arguments.
//
// Packed item list: a count byte, then items {header: kind in bits 0-6, bit 7 = 16-bit length;
// length (1 or 2 bytes); data}.
#pragma once

#include <cstdint>

#include "core/memory.h"

class strxxx;

enum : uint8_t {
    TOKend = 0x00,
    TOKadd = 0x01,
    TOKsub = 0x02,
    TOKmul = 0x03,
    TOKdiv = 0x04,
    TOKopen = 0x05,
    TOKclose = 0x06,
    TOKgt = 0x07,
    TOKlt = 0x08,
    TOKne = 0x09,
    TOKeq = 0x0A,
    TOKge = 0x0B,
    TOKle = 0x0C,
    TOKand = 0x0D,
    TOKor = 0x0E,
    TOKsep = 0x13,
    TOKneg = 0x19,
    TOKquote = 0x27,
    TOKexternal = 0x54,
    TOKembedEnd = 0x5D,
    TOKname119 = 0x7B,
    TOKname123 = 0x7C,
    TOKfunction16 = 0x7D,
    TOKpath = 0x7E,
    TOKlongRef = 0x7F,
};

inline constexpr int TOKfunctionExternal = 84;
// Functions whose token is followed by a packed item list. 91 is the search condition of 100 and
// takes its list as 100 does, since the evaluator reads a list after it.
inline bool TOKtakesItemList(int id) { return (id >= 87 && id <= 91) || id == 100; }
// The operator table: code n is the pair of characters at 2n-2, 2n-1; a blank second character
// is not part of the operator; the comma stands for the locale's parameter separator.
extern const char TOKoperatorTable[];
// The characters of operator code (1..14, 19) without the trailing blank; 0 for another code.
int TOKoperatorText(int code, char out[2], char parameterSeparator);

// The size of a token at pos (pos < end): the bytes it occupies, not counting arguments of a
// function call. Reading stops (0) at 0x00, at end, and at 0x5D when embedded is set.
int32_t TOKtokenSize(const uint8_t* s, int32_t pos, int32_t end, bool embedded);
// The size of the items of a 0x7E path starting at pos (header included); 0 when unreadable.
int32_t TOKpathSize(const uint8_t* s, int32_t pos, int32_t end);
// Steps p over one item of a path (header, kind byte, length bytes, data, all within end): its
// kind and where its data lie. False, p unchanged, when the item does not fit.
bool TOKpathItem(const uint8_t* s, int32_t& p, int32_t end, int& kind, int32_t& dataOffset, int32_t& dataLength);

// ---- packed item lists ------------------------------------------------------------------------
int TOKitemCount(const uint8_t* list, int32_t length);
// Walks to item n (1-based). Not found: false, offset and length 0.
bool TOKgetItem(int n, const uint8_t* list, int32_t length, bool extraByte, bool countFromContext, int& kind,
                int32_t& dataOffset, int32_t& dataLength);
// The size of a packed item list at offset: 1 + the items that begin at or before end.
int32_t TOKitemListSize(const uint8_t* stream, int32_t offset, int32_t end);
// The item count the parameter list tokenizer left for TOKgetItem's count-from-context flag
// (per thread).
void TOKsetLastItemCount(int16_t count);
int16_t TOKlastItemCount();

// ---- token buffers ----------------------------------------------------------------------------
// A handle plus a start offset; the stream is the handle's used bytes from the offset on.
// Growing it failing is fatal error 1109.
struct tokbuf {
    handle* h = nullptr;
    int32_t start = 0;

    int32_t length() const { return h ? h->length() - start : 0; }
    uint8_t* data() const { return h && h->data() ? h->data() + start : nullptr; }
    // Grows to n more bytes and answers where they go.
    uint8_t* reserve(int32_t n);
    void append(const void* bytes, int32_t n);
    void append(uint8_t b) { append(&b, 1); }
    // Appends text of a character set, converting OS text (tag 2) to the internal set.
    void appendText(int tag, const void* bytes, int32_t n);
    void truncate(int32_t n);  // the stream keeps its first n bytes
};

bool TOKappendItem(int kind, const void* data, int32_t length, tokbuf& buffer);
void TOKsetItem(int n, int kind, const void* data, int32_t length, tokbuf& buffer, bool extraByte);
int32_t TOKdeleteItem(int n, uint8_t* list, int32_t length, bool extraByte);

// ---- text and token-map output --------------------------------------------------------------------
// Where the detokenizer writes: text appended to a handle from an offset (internal set), or a
// token map: one class code per token byte, written at the first byte of each run whose class
// differs from the previous run's, other bytes 0.
class CALCtextOut {
public:
    explicit CALCtextOut(handle& text, int32_t offset = -1);  // -1: after the used bytes
    CALCtextOut(uint8_t* map, int32_t size);
    bool isMap() const { return map_ != nullptr; }
    // n token bytes of class cls that show as the given text.
    void emit(int32_t tokenBytes, int cls, const void* text, int32_t textLength);
    void emit(int32_t tokenBytes, int cls, char c) { emit(tokenBytes, cls, &c, 1); }
    void text(const void* bytes, int32_t n);
    void text(const strxxx& s);
    void resetClass() { previous_ = -1; }
    int32_t textLength() const;
    int32_t mapPosition() const { return mapPos_; }

private:
    handle* text_ = nullptr;
    uint8_t* map_ = nullptr;
    int32_t mapSize_ = 0;
    int32_t mapPos_ = 0;
    int previous_ = -1;
};
