// The library block, its passwords and checksums: see libblock.h.
#include "library/libblock.h"

#include <chrono>
#include <cstring>
#include <random>

#include "core/byteorder.h"
#include "core/digest.h"

namespace {

// Reads and writes the fields of one 512-byte block in place, at fixed offsets, and computes its
// checksums and password hashes. Setting and matching a password both go through hashOf, which
// takes the salt from the block itself. The methods work on unscrambled bytes, so a stored block
// passes through LIBscramble after reading and before writing.
constexpr int offVersion = 2;
constexpr int offStamp = 4;
constexpr int offCheck = 24;
constexpr int offEntries = 28;
constexpr int offSalts = 172;
constexpr int entrySize = 16;
constexpr int hashBytes = 15;
constexpr int passwordIterations = 4000;

// Each step can be undone, so different inputs give different results; mix(0) is 0.
uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

void hashOf(const LIBblock& b, int n, const strxxx& text, unsigned char out[hashBytes])
{
    // Characters past the fifteenth do not count: two texts that agree in their first 15 match
    // each other.
    int length = std::min(text.length(), 15);
    DIGpbkdf2Sha256(text.chars(), static_cast<size_t>(length), b.bytes + offSalts + entrySize * n, entrySize,
                    passwordIterations, out, hashBytes);
}

}  // namespace

uint32_t LIBcheckWordOf(uint32_t stamp)
{
    uint32_t w = mix(stamp ^ 0x2096A5C3U);
    // mix gives 0 only for 0, so the stamp 0x2096A5C3 lands here and gets its complement,
    // 0xDF695A3C. The complement of 0xFFFFFFFF would be 0, hence the 1.
    if (w == 0 || w == stamp)
        w = ~stamp ? ~stamp : 1;
    return w;
}

int32_t LIBflagsCheck(uint32_t stamp, int32_t number, int32_t flags)
{
    uint32_t h = mix(stamp + 0x9E3779B9U);
    h = mix(h ^ static_cast<uint32_t>(number));
    h = mix(h ^ static_cast<uint32_t>(flags) ^ 0x85EBCA6BU);
    return static_cast<int32_t>(h);
}

void LIBscramble(unsigned char* bytes, int length)
{
    // The mask depends on the position alone (89, 240, 135 for the first three bytes), so the
    // buffer must start at the block's first byte.
    for (int i = 0; i < length; ++i)
        bytes[i] ^= static_cast<unsigned char>((i * 151 + 89) & 0xFF);
}

int LIBblock::version() const { return BYTEgetShortBE(bytes + offVersion); }
void LIBblock::setVersion(int v) { BYTEputShortBE(static_cast<uint16_t>(v), bytes + offVersion); }
uint32_t LIBblock::stamp() const { return BYTEgetLongBE(bytes + offStamp); }
uint32_t LIBblock::checkWord() const { return BYTEgetLongBE(bytes + offCheck); }

void LIBblock::initialise()
{
    std::memset(bytes, 0, sizeof bytes);
    setVersion(LIBblockVersion);
    auto now = std::chrono::system_clock::now().time_since_epoch();
    uint32_t stamp = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    stamp ^= std::random_device{}() & 0xFFFF;
    if (stamp == 0)
        stamp = 1;
    BYTEputLongBE(stamp, bytes + offStamp);
    // Computed from the stamp in the block, which must therefore be stored first.
    renewCheckWord();
}

void LIBblock::renewCheckWord() { BYTEputLongBE(LIBcheckWordOf(stamp()), bytes + offCheck); }

bool LIBblock::passwordSet(int n) const
{
    return n >= 0 && n < LIBpasswordEntries && bytes[offEntries + entrySize * n] != 0;
}

bool LIBblock::passwordMatches(int n, const strxxx& text) const
{
    if (!passwordSet(n))
        return false;
    unsigned char h[hashBytes];
    hashOf(*this, n, text, h);
    const unsigned char* stored = bytes + offEntries + entrySize * n + 1;
    unsigned char diff = 0;
    for (int i = 0; i < hashBytes; ++i)
        diff |= static_cast<unsigned char>(h[i] ^ stored[i]);
    return diff == 0;
}

void LIBblock::setPassword(int n, const strxxx& text)
{
    if (n < 0 || n >= LIBpasswordEntries)
        return;
    unsigned char* entry = bytes + offEntries + entrySize * n;
    unsigned char* salt = bytes + offSalts + entrySize * n;
    std::memset(entry, 0, entrySize);
    std::memset(salt, 0, entrySize);
    if (!text.length())
        return;
    std::random_device random;
    for (int i = 0; i < entrySize; i += 4)
        BYTEputLongBE(random(), salt + i);
    entry[0] = 1;
    // hashOf reads the salt from the block, so the salt has to be written before this call.
    hashOf(*this, n, text, entry + 1);
}

int LIBblock::level(int n) const
{
    if (n < 1 || n > 8)
        return 0;
    // The cast restores the sign: a stored 0xFFFF reads as -1.
    return static_cast<int16_t>(BYTEgetShortBE(bytes + 6 + 2 * n));
}

void LIBblock::setLevel(int n, int level)
{
    // An entry 9 would land on offset 24, the check word.
    if (n >= 1 && n <= 8)
        BYTEputShortBE(static_cast<uint16_t>(level), bytes + 6 + 2 * n);
}
