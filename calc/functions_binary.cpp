// Built-in functions on bits and bytes: bitwise operations, bit ranges, shifts and rotations of a
// variable, byte ranges, hexadecimal and big-endian forms, byte search, zlib compression and the
// web client frame check. See functions.h.
//
// Bits are numbered from 0 for the most significant: bit i of an integer is 2 to the power
// 31 - i, bit i of a binary is bit 7 - (i mod 8) of byte i / 8. Functions on a variable read it
// through the data manager, work on an own copy and assign the result back; given a computed
// value they do nothing and answer 0 (-1 for 140). No binary grows beyond the longest value a
// column holds (RECDEFmaxLength): a byte or bit beyond it is not set, and such a size is refused.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "calc/constants.h"
#include "calc/functions.h"
#include "calc/services.h"
#include "core/byteorder.h"
#include "rows/recdef.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t maxBytes = RECDEFmaxLength;
constexpr int errCompressMemory = 1249;

bool isIntegral(const fldval& v)
{
    return v.type() == fftInteger || v.type() == fftSequence || v.type() == fftConstant;
}

uint32_t integerOf(fldval& v)
{
    if (v.type() == fftConstant) {
        bool ok = false;
        return uint32_t(v.getConstValue(0, 0, ok));
    }
    return uint32_t(v.getLong());
}

void bytesOf(fldval& v, Bytes& out)
{
    unsigned char* data = nullptr;
    int32_t n = 0;
    v.getRaw(data, n);
    out.assign(data, data + (n > 0 ? n : 0));
}

void setBinary(fldval& v, const Bytes& b) { v.setData(fftBinary, b.data(), int32_t(b.size()), 0); }

bool bit(const Bytes& b, int64_t i) { return (b[size_t(i / 8)] >> (7 - i % 8)) & 1; }
void putBit(Bytes& b, int64_t i, bool on)
{
    uint8_t m = uint8_t(1u << (7 - i % 8));
    b[size_t(i / 8)] = on ? b[size_t(i / 8)] | m : b[size_t(i / 8)] & uint8_t(~m);
}

// Bits shifted towards bit 0 (left) or away from it, zeros coming in; n from 0 to the length.
Bytes shifted(const Bytes& in, int64_t n, bool left)
{
    Bytes out(in.size(), 0);
    int64_t bits = int64_t(in.size()) * 8;
    for (int64_t i = 0; i < bits; ++i) {
        int64_t from = left ? i + n : i - n;
        if (from >= 0 && from < bits && bit(in, from))
            putBit(out, i, true);
    }
    return out;
}

// ---- bitwise operations on values ----------------------------------------------------------------

// 128, 129, 130: and, or, exclusive or.
int bitwise(CALCcall& c)
{
    fldvalbuf& a = c.result();
    fldvalbuf empty;
    empty.setData(fftBinary, nullptr, 0, 0);
    fldval& b = c.has(1) ? static_cast<fldval&>(c.arg(1)) : empty;
    int id = c.id();
    if (isIntegral(a) && isIntegral(b)) {
        uint32_t x = integerOf(a), y = integerOf(b);
        a.setLong(int32_t(id == 128 ? x & y : id == 129 ? x | y : x ^ y));
        return 0;
    }
    Bytes x, y;
    bytesOf(a, x);
    bytesOf(b, y);
    if (x.size() < y.size())
        x.swap(y);
    for (size_t i = 0; i < x.size(); ++i) {
        bool both = i < y.size();
        if (id == 128)
            x[i] = both ? x[i] & y[i] : 0;
        else if (both)
            x[i] = id == 129 ? x[i] | y[i] : x[i] ^ y[i];
    }
    setBinary(a, x);
    return 0;
}

// ---- functions on a variable -------------------------------------------------------------------

struct Variable {
    fldvalbuf value;
    bool isInteger = false;
    bool isBinary = false;
};

// Reads the variable of argument 0; false for a computed value.
bool readVariable(CALCcall& c, Variable& v)
{
    if (!CALCreadVariable(c, 0, v.value))
        return false;
    v.isInteger = isIntegral(v.value);
    v.isBinary = v.value.type() == fftBinary;
    return true;
}

int64_t argOf(CALCcall& c, int k, int64_t otherwise = 0) { return c.has(k) ? CALCintegerOf(c.arg(k)) : otherwise; }

// Assigns the changed value back and answers 1 (0 when the assignment failed).
int store(CALCcall& c, fldval& value)
{
    int err = CALCassignVariable(c, 0, value);
    c.result().setLong(err ? 0 : 1);
    return 0;
}

int answer(CALCcall& c, int32_t v)
{
    c.result().setLong(v);
    return 0;
}

// 131: every bit inverted.
int invert(CALCcall& c)
{
    Variable v;
    if (!readVariable(c, v) || !(v.isInteger || v.isBinary))
        return answer(c, 0);
    if (v.isInteger) {
        fldvalbuf r;
        r.setLong(int32_t(~integerOf(v.value)));
        return store(c, r);
    }
    Bytes b;
    bytesOf(v.value, b);
    for (uint8_t& x : b)
        x = uint8_t(~x);
    setBinary(v.value, b);
    return store(c, v.value);
}

bool validRange(int64_t from, int64_t to) { return from >= 0 && to >= 0 && from <= to; }

uint32_t integerMask(int64_t from, int64_t to)
{
    uint32_t m = 0;
    for (int64_t i = from; i <= to && i <= 31; ++i)
        m |= 1u << (31 - i);
    return m;
}

// 132, 133: bits from..to set or cleared; a binary first grows to the byte of bit "to".
int setBits(CALCcall& c)
{
    Variable v;
    int64_t from = argOf(c, 1), to = argOf(c, 2);
    if (!readVariable(c, v) || !(v.isInteger || v.isBinary) || !validRange(from, to))
        return answer(c, 0);
    bool on = c.id() == 132;
    if (v.isInteger) {
        if (from > 31)
            return answer(c, 0);
        uint32_t x = integerOf(v.value), m = integerMask(from, to);
        fldvalbuf r;
        r.setLong(int32_t(on ? x | m : x & ~m));
        return store(c, r);
    }
    if (to / 8 >= maxBytes)
        return answer(c, 0);
    Bytes b;
    bytesOf(v.value, b);
    if (int64_t(b.size()) <= to / 8)
        b.resize(size_t(to / 8 + 1), 0);
    for (int64_t i = from; i <= to; ++i)
        putBit(b, i, on);
    setBinary(v.value, b);
    return store(c, v.value);
}

// 134: whether any bit from..to is set.
int testBits(CALCcall& c)
{
    Variable v;
    int64_t from = argOf(c, 1), to = argOf(c, 2);
    if (!readVariable(c, v) || !validRange(from, to))
        return answer(c, 0);
    if (v.isInteger)
        return answer(c, from <= 31 && (integerOf(v.value) & integerMask(from, to)) ? 1 : 0);
    if (!v.isBinary)
        return answer(c, 0);
    Bytes b;
    bytesOf(v.value, b);
    int64_t bits = int64_t(b.size()) * 8;
    for (int64_t i = from; i <= to && i < bits; ++i)
        if (bit(b, i))
            return answer(c, 1);
    return answer(c, 0);
}

// 135 to 138: shifts (zeros in; integers logical, count modulo 32) and rotations.
int shift(CALCcall& c)
{
    Variable v;
    int64_t n = argOf(c, 1);
    int id = c.id();
    bool left = id == 135 || id == 137, rotate = id >= 137;
    if (!readVariable(c, v) || !(v.isInteger || v.isBinary))
        return answer(c, 0);
    if (v.isInteger) {
        uint32_t x = integerOf(v.value);
        if (rotate && (n < 1 || n > 32))
            return answer(c, 0);
        uint32_t k = uint32_t(n) & 31;
        uint32_t r = x;
        if (k)
            r = rotate ? (left ? (x << k) | (x >> (32 - k)) : (x >> k) | (x << (32 - k))) : (left ? x << k : x >> k);
        fldvalbuf out;
        out.setLong(int32_t(r));
        return store(c, out);
    }
    Bytes b;
    bytesOf(v.value, b);
    int64_t bits = int64_t(b.size()) * 8;
    if (n < 1 || n > bits)
        return answer(c, 0);
    Bytes r = shifted(b, n, left);
    if (rotate) {
        Bytes back = shifted(b, bits - n, !left);
        for (size_t i = 0; i < r.size(); ++i)
            r[i] |= back[i];
    }
    setBinary(v.value, r);
    return store(c, v.value);
}

// 139: the bits from..to, right-aligned in an integer, or from bit 0 of a new binary.
int bitRange(CALCcall& c)
{
    Variable v;
    int64_t from = argOf(c, 1), to = argOf(c, 2);
    if (!readVariable(c, v) || !validRange(from, to))
        return answer(c, 0);
    if (v.isInteger) {
        if (from > 31)
            return answer(c, 0);
        if (to > 31)
            to = 31;
        uint32_t x = integerOf(v.value);
        uint32_t r = (x >> (31 - to)) & (to - from >= 31 ? 0xffffffffu : (1u << (to - from + 1)) - 1);
        return answer(c, int32_t(r));
    }
    if (!v.isBinary)
        return answer(c, 0);
    Bytes b;
    bytesOf(v.value, b);
    int64_t bits = int64_t(b.size()) * 8;
    if (to >= bits)
        to = bits - 1;
    Bytes r(size_t(to >= from ? (to - from) / 8 + 1 : 0), 0);
    for (int64_t i = from; i <= to; ++i)
        if (bit(b, i))
            putBit(r, i - from, true);
    setBinary(c.result(), r);
    return 0;
}

// 140: the number of the first set bit; -1 when none.
int firstBit(CALCcall& c)
{
    Variable v;
    if (!readVariable(c, v))
        return answer(c, -1);
    if (v.isInteger) {
        uint32_t x = integerOf(v.value);
        for (int i = 0; i < 32; ++i)
            if (x & (1u << (31 - i)))
                return answer(c, i);
        return answer(c, -1);
    }
    if (!v.isBinary)
        return answer(c, -1);
    Bytes b;
    bytesOf(v.value, b);
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i])
            for (int k = 0; k < 8; ++k)
                if (b[i] & (0x80 >> k))
                    return answer(c, int32_t(i * 8 + size_t(k)));
    return answer(c, -1);
}

// 141: bytes from..to (0-based, cut to the binary) as a new binary.
int byteRange(CALCcall& c)
{
    Variable v;
    int64_t from = argOf(c, 1), to = argOf(c, 2);
    if (!readVariable(c, v) || !validRange(from, to))
        return answer(c, 0);
    Bytes b;
    bytesOf(v.value, b);
    if (to >= int64_t(b.size()))
        to = int64_t(b.size()) - 1;
    Bytes r;
    if (from <= to)
        r.assign(b.begin() + from, b.begin() + to + 1);
    setBinary(c.result(), r);
    return 0;
}

// 143: byte n of the binary variable set to v, extending it with zero bytes.
int setByte(CALCcall& c)
{
    Variable v;
    int64_t n = argOf(c, 1), value = argOf(c, 2);
    if (!readVariable(c, v) || n < 0 || n >= maxBytes || !(v.isBinary || v.value.isEmpty()))
        return answer(c, 0);
    Bytes b;
    if (v.isBinary)
        bytesOf(v.value, b);
    if (int64_t(b.size()) <= n)
        b.resize(size_t(n + 1), 0);
    b[size_t(n)] = uint8_t(value);
    setBinary(v.value, b);
    return store(c, v.value);
}

// 145: the data size of the variable's value; 146: the sum of its bytes. Both only read, so a
// computed value answers for itself rather than as an empty variable would.
int sizeOrSum(CALCcall& c)
{
    Variable v;
    if (!readVariable(c, v)) {
        v.value.assign(c.arg(0));
        v.value.makeOwnCopy();
    }
    if (c.id() == 145)
        return answer(c, v.value.getDataSize());
    Bytes b;
    bytesOf(v.value, b);
    uint32_t sum = 0;
    for (uint8_t x : b)
        sum += x;
    return answer(c, int32_t(sum));
}

// ---- binary values ---------------------------------------------------------------------------------

// 142: two binaries joined.
int join(CALCcall& c)
{
    Bytes a, b;
    bytesOf(c.result(), a);
    if (c.has(1))
        bytesOf(c.arg(1), b);
    a.insert(a.end(), b.begin(), b.end());
    setBinary(c.result(), a);
    return 0;
}

// 144: whether two binaries have the same bytes.
int equal(CALCcall& c)
{
    Bytes a, b;
    bytesOf(c.result(), a);
    if (c.has(1))
        bytesOf(c.arg(1), b);
    return answer(c, a == b ? 1 : 0);
}

// 147: two upper-case hexadecimal digits a byte.
int toHex(CALCcall& c)
{
    Bytes b;
    bytesOf(c.result(), b);
    std::string& t = CALCscratch(0);
    t.clear();
    for (uint8_t x : b) {
        t += CALChexDigitChar(x >> 4);
        t += CALChexDigitChar(x & 15);
    }
    CALCsetText(c.result(), t);
    return 0;
}

// 148: hexadecimal text back to bytes; a final odd digit is ignored, a character that is no
// digit counts as 0.
int fromHex(CALCcall& c)
{
    std::string& t = CALCscratch(0);
    CALCtextOf(c.result(), t);
    Bytes b(t.size() / 2);
    for (size_t i = 0; i < b.size(); ++i) {
        int hi = CALChexDigitValue(uint8_t(t[2 * i])), lo = CALChexDigitValue(uint8_t(t[2 * i + 1]));
        b[i] = uint8_t((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
    }
    setBinary(c.result(), b);
    return 0;
}

// 149: the first four bytes (fewer when shorter) as a big-endian integer.
int toInteger(CALCcall& c)
{
    Bytes b;
    bytesOf(c.result(), b);
    uint32_t v = 0;
    for (size_t i = 0; i < b.size() && i < 4; ++i)
        v = v << 8 | b[i];
    return answer(c, int32_t(v));
}

// 150: the integer as four big-endian bytes.
int toBytes(CALCcall& c)
{
    uint8_t b[4];
    BYTEputLongBE(uint32_t(CALCintegerOf(c.result())), b);
    c.result().setData(fftBinary, b, 4, 0);
    return 0;
}

// 180: the offset of the pattern in the data from start; -1 when not found.
int findBytes(CALCcall& c)
{
    Bytes pattern, data;
    bytesOf(c.result(), pattern);
    if (c.has(1))
        bytesOf(c.arg(1), data);
    int64_t start = argOf(c, 2);
    if (start < 0)
        start = 0;
    if (pattern.empty() || start > int64_t(data.size()) - int64_t(pattern.size()))
        return answer(c, -1);
    auto at = std::search(data.begin() + start, data.end(), pattern.begin(), pattern.end());
    return answer(c, at == data.end() ? -1 : int32_t(at - data.begin()));
}

// 168: zlib compression; 1249 when memory runs out, 1 for any other failure.
int compressBytes(CALCcall& c)
{
    Bytes in;
    bytesOf(c.result(), in);
    uLongf size = compressBound(uLong(in.size()));
    Bytes out;
    try {
        out.resize(size);
    } catch (const std::bad_alloc&) {
        return errCompressMemory;
    }
    int z = compress(out.data(), &size, in.data(), uLong(in.size()));
    if (z != Z_OK)
        return z == Z_MEM_ERROR ? errCompressMemory : 1;
    out.resize(size);
    setBinary(c.result(), out);
    return 0;
}

// 169: zlib decompression into at most size bytes; errors as 168 (data that is not a sound
// compressed stream, or needs more room, is error 1).
int uncompressBytes(CALCcall& c)
{
    Bytes in;
    bytesOf(c.result(), in);
    int64_t size = argOf(c, 1);
    if (size < 0 || in.empty())
        return 1;
    if (size > maxBytes)
        return errCompressMemory;
    Bytes out;
    try {
        out.resize(size_t(size ? size : 1));
    } catch (const std::bad_alloc&) {
        return errCompressMemory;
    }
    uLongf length = uLongf(size);
    int z = uncompress(out.data(), &length, in.data(), uLong(in.size()));
    if (z != Z_OK)
        return z == Z_MEM_ERROR ? errCompressMemory : 1;
    out.resize(length);
    setBinary(c.result(), out);
    return 0;
}

// 173: a web client frame handed to the server: 1 for 22 bytes or fewer, 2 when the length field
// (or the name length) does not fit the bytes, 3 for the wrong magic, 4 for the wrong version.
int takeFrame(CALCcall& c)
{
    Bytes f;
    bytesOf(c.result(), f);
    if (f.size() <= 22)
        return answer(c, 1);
    if (BYTEgetLongBE(f.data()) != f.size() || size_t(23) + f[22] > f.size())
        return answer(c, 2);
    if (std::memcmp(f.data() + 4, "ZARVO_KLPW", 10) != 0)
        return answer(c, 3);
    if (BYTEgetShortBE(f.data() + 14) != 1)
        return answer(c, 4);
    CALCframe frame;
    frame.messageType = BYTEgetShortBE(f.data() + 16);
    frame.value = int32_t(BYTEgetLongBE(f.data() + 18));
    frame.nameLength = f[22];
    frame.name = f.data() + 23;
    frame.payload = f.data() + 23 + frame.nameLength;
    frame.payloadLength = int32_t(f.size()) - 23 - frame.nameLength;
    std::string reply;
    frame.reply = &reply;
    const REFservices& server = REFserviceTable();
    if (server.takeFrame)
        server.takeFrame(frame);
    // The reply frame takes the place of the request's bytes.
    if (!reply.empty())
        setBinary(c.result(), Bytes(reply.begin(), reply.end()));
    return 0;
}

}  // namespace

void CALCaddBinaryFunctions(CALCfunction* t)
{
    t[128] = bitwise;
    t[129] = bitwise;
    t[130] = bitwise;
    t[131] = invert;
    t[132] = setBits;
    t[133] = setBits;
    t[134] = testBits;
    for (int id : {135, 136, 137, 138})
        t[id] = shift;
    t[139] = bitRange;
    t[140] = firstBit;
    t[141] = byteRange;
    t[142] = join;
    t[143] = setByte;
    t[144] = equal;
    t[145] = sizeOrSum;
    t[146] = sizeOrSum;
    t[147] = toHex;
    t[148] = fromHex;
    t[149] = toInteger;
    t[150] = toBytes;
    t[168] = compressBytes;
    t[169] = uncompressBytes;
    t[173] = takeFrame;
    t[180] = findBytes;
}
