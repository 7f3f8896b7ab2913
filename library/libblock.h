// The library block: 512 bytes kept in slot 9 of the library record, scrambled.
//
// Unscrambled layout (numbers big-endian):
//   0 unused, 1 private-to-task flag, 2 block format version (2096 current), 4 identity stamp,
//   8 access levels of password entries 1 to 8 (entry n at 6 + 2n), 24 check word of the stamp,
//   28 password entries 0 to 8 (entry n at 28 + 16n), 172 the salts of the password entries
//   (entry n at 172 + 16n), the rest unused.
//
// A password is never kept: entry n holds a marker byte (0 no password, 1 set) and the first 15
// bytes of a salted, iterated hash (PBKDF2 with HMAC-SHA-256) of its text; the salt is random per
// entry. Comparison runs in constant time. The scrambling only keeps the block from being read
// at a glance; it protects nothing, and no key is built in. The stamp's check word and the class
// flags check value are plain checksums: tamper-evidence, not protection.
#pragma once

#include <cstdint>

#include "core/strings.h"

inline constexpr int LIBblockSize = 512;
inline constexpr int LIBblockVersion = 2096;
inline constexpr int LIBpasswordEntries = 9;

struct LIBblock {
    unsigned char bytes[LIBblockSize] = {};

    int version() const;
    void setVersion(int v);
    uint32_t stamp() const;
    uint32_t checkWord() const;
    bool privateToTask() const { return bytes[1] == 1; }
    void setPrivateToTask() { bytes[1] = 1; }
    // Zeros, the current version, a new identity stamp and its check word.
    void initialise();
    // The check word follows from the stamp again (after an upgrade).
    void renewCheckWord();

    // Passwords: whether entry n (0 to 8) is set, whether a text matches it, setting it (an empty
    // text clears it; the text is cut to 15 characters first).
    bool passwordSet(int n) const;
    bool passwordMatches(int n, const strxxx& text) const;
    void setPassword(int n, const strxxx& text);
    // The level of entry n (0 for n below 1 or above 8).
    int level(int n) const;
    void setLevel(int n, int level);
};

// The check word of an identity stamp: never 0 and never the stamp itself.
uint32_t LIBcheckWordOf(uint32_t stamp);
// The check value of a class's flags: depends on the stamp, the class number and the flags.
int32_t LIBflagsCheck(uint32_t stamp, int32_t number, int32_t flags);
// The reversible scrambling of the stored block (its own inverse).
void LIBscramble(unsigned char* bytes, int length);
