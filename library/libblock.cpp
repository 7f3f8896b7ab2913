// The library block, its passwords and checksums: see libblock.h.
#include "library/libblock.h"

#include <chrono>
#include <cstring>
#include <random>

#include "core/byteorder.h"

namespace {

constexpr int offVersion = 2;
constexpr int offStamp = 4;
constexpr int offCheck = 24;
constexpr int offEntries = 28;
constexpr int offSalts = 172;
constexpr int entrySize = 16;
constexpr int hashBytes = 15;
constexpr int passwordIterations = 4000;

// ---- SHA-256 ----

constexpr uint32_t roundK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

struct sha256 {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char block[64] = {};
    size_t used = 0;
    uint64_t total = 0;

    void compress()
    {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = BYTEgetLongBE(block + 4 * i);
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + roundK[i] + w[i];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
    }
    void add(const unsigned char* p, size_t n)
    {
        total += n;
        while (n) {
            size_t take = std::min(n, sizeof block - used);
            std::memcpy(block + used, p, take);
            used += take, p += take, n -= take;
            if (used == sizeof block) {
                compress();
                used = 0;
            }
        }
    }
    void finish(unsigned char out[32])
    {
        uint64_t bits = total * 8;
        unsigned char pad = 0x80;
        add(&pad, 1);
        pad = 0;
        while (used != 56)
            add(&pad, 1);
        unsigned char len[8];
        for (int i = 0; i < 8; ++i)
            len[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        add(len, 8);
        for (int i = 0; i < 8; ++i)
            BYTEputLongBE(h[i], out + 4 * i);
    }
};

void hmac(const unsigned char* key, size_t keyLength, const unsigned char* data, size_t length, unsigned char out[32])
{
    unsigned char k[64] = {};
    if (keyLength > 64)
        LIBsha256(key, keyLength, k);
    else if (keyLength)
        std::memcpy(k, key, keyLength);
    unsigned char pad[64];
    sha256 inner;
    for (int i = 0; i < 64; ++i)
        pad[i] = k[i] ^ 0x36;
    inner.add(pad, 64);
    inner.add(data, length);
    unsigned char innerHash[32];
    inner.finish(innerHash);
    sha256 outer;
    for (int i = 0; i < 64; ++i)
        pad[i] = k[i] ^ 0x5c;
    outer.add(pad, 64);
    outer.add(innerHash, 32);
    outer.finish(out);
}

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
    int length = std::min(text.length(), 15);
    LIBpbkdf2(text.chars(), static_cast<size_t>(length), b.bytes + offSalts + entrySize * n, entrySize,
              passwordIterations, out, hashBytes);
}

}  // namespace

void LIBsha256(const unsigned char* data, size_t length, unsigned char out[32])
{
    sha256 s;
    s.add(data, length);
    s.finish(out);
}

void LIBpbkdf2(const unsigned char* password, size_t passwordLength, const unsigned char* salt, size_t saltLength,
               int iterations, unsigned char* out, size_t outLength)
{
    for (uint32_t blockNumber = 1; outLength; ++blockNumber) {
        unsigned char first[128];
        size_t saltUsed = std::min(saltLength, sizeof first - 4);
        std::memcpy(first, salt, saltUsed);
        BYTEputLongBE(blockNumber, first + saltUsed);
        unsigned char u[32], t[32];
        hmac(password, passwordLength, first, saltUsed + 4, u);
        std::memcpy(t, u, 32);
        for (int i = 1; i < iterations; ++i) {
            hmac(password, passwordLength, u, 32, u);
            for (int j = 0; j < 32; ++j)
                t[j] ^= u[j];
        }
        size_t take = std::min<size_t>(outLength, 32);
        std::memcpy(out, t, take);
        out += take, outLength -= take;
    }
}

uint32_t LIBcheckWordOf(uint32_t stamp)
{
    uint32_t w = mix(stamp ^ 0x2096A5C3U);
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
    hashOf(*this, n, text, entry + 1);
}

int LIBblock::level(int n) const
{
    if (n < 1 || n > 8)
        return 0;
    return static_cast<int16_t>(BYTEgetShortBE(bytes + 6 + 2 * n));
}

void LIBblock::setLevel(int n, int level)
{
    if (n >= 1 && n <= 8)
        BYTEputShortBE(static_cast<uint16_t>(level), bytes + 6 + 2 * n);
}
