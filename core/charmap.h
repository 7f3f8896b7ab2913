// Character sets: the byte maps between the internal set (tag 1) and the OS
// set (tag 2), the case tables, tag conversion and the character-set
// comparison that every string operation uses when tags differ.
//
// The OS set is a fixed table (the Windows-1252 code page), never the process
// locale. The internal-to-OS map is the built-in table (a permutation of
// 128..255, so both directions lose nothing) unless "charmap.ini" in the
// program folder names a language section that replaces it; the OS-to-internal
// map is always its inverse. Maps and case tables hold the built-in state from
// program start, are rebuilt once by CHRSETloadMaps on the main thread before
// other threads exist, and are read-only afterwards.
//
// A CHRmap is also a plain object that other subsystems load from their own
// files (one per direction of a database connection) and own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/memory.h"

class strxxx;

struct CHRmap {
    std::uint8_t id = 0;     // 0 from a file or "charmap.ini", n + 1 from built-in table n
    std::uint8_t first = 0;  // lowest code the map changes; the table is the identity below it
    std::array<unsigned char, 256> table{};
    std::uint8_t savedActive = 0;
    std::uint8_t active = 0;  // the map is applied only while set

    void reset();                        // identity, id 0, first 0, inactive
    void copyFrom(const CHRmap& other);  // both flags take other's active flag
    // 0: built-in table 1; 1: the same, inverted; n >= 2: built-in table n + 1.
    // False when there is no such table.
    bool loadResource(int n);
    void setTable(int id, const unsigned char* table256);
    void compose(const CHRmap& other);  // each entry e becomes other's entry for e
    void invert();                      // only while active
    constexpr unsigned char mapChar(unsigned char ch) const { return active ? table[ch] : ch; }
    void suspend();
    void resume();
    void apply(void* bytes, std::int32_t n) const;
    // Reads a "charmap.ini" (the file at path); 0, or 1201 when it names no
    // language (the map is then unchanged).
    int loadIni(const std::string& path);
    // Reads a map file from the program's external map folder; 0, 1201 when
    // there is no such file, or the file error.
    int loadFile(const strxxx& name);
};

// Scratch space for one conversion: 128 bytes inline, a handle block beyond.
struct CHRSETscratch {
    unsigned char inlineBytes[128];
    handle block;
};
void CHRSETscratchInit(CHRSETscratch& scratch);
// The inline bytes for n <= 128, else a handle block of n bytes (fatal 1109
// when it cannot be had). Any earlier block is freed first.
unsigned char* CHRSETscratchAlloc(CHRSETscratch& scratch, std::int32_t n);
void CHRSETscratchFree(CHRSETscratch& scratch);

// Where the program lives; "charmap.ini" and map files are found from it.
// Empty (the default) means there is no program folder to read from.
void CHRSETsetProgramFolder(const std::string& folder);
const std::string& CHRSETprogramFolder();

// Builds both maps and the four case tables; 0, or 1126 without the built-in map.
int CHRSETloadMaps();
const CHRmap& CHRSETmapToOs();
const CHRmap& CHRSETmapFromOs();

// Converts n bytes from one tag to another: tag 3 relabels both ways, 1 <-> 2
// apply the maps. out/outLength get the result: the input itself when inPlace
// is set (the bytes must then be writable), else a copy in scratch. Equal tags
// or n = 0 give the input unchanged. False for any other pair of tags.
bool CHRSETconvert(int fromTag, const void* bytes, std::int32_t n, int toTag, unsigned char*& out,
                   std::int32_t& outLength, CHRSETscratch& scratch, bool inPlace);
// Converts the text of a handle block (its length bytes) in place.
bool CHRSETconvertHandle(int fromTag, int toTag, handle& h);

bool CHRSETconvertCase(int tag, void* bytes, std::int32_t n, bool upper);
unsigned char CHRSETcaseChar(int tag, unsigned char ch, bool upper);
inline unsigned char CHRSETupperChar(unsigned char ch, int tag) { return CHRSETcaseChar(tag, ch, true); }
inline unsigned char CHRSETlowerChar(unsigned char ch, int tag) { return CHRSETcaseChar(tag, ch, false); }
inline bool CHRSETupperText(void* bytes, std::int32_t n, int tag) { return CHRSETconvertCase(tag, bytes, n, true); }
const unsigned char* CHRSETcaseTable(bool internal, bool upper);

// -1, 0 or 1: byte order of the tag's set, case-folded on request. A neutral
// B is read in A's tag; otherwise A is converted to B's tag first.
int CHRSETcompare(int tagA, const void* a, std::int32_t nA, int tagB, const void* b, std::int32_t nB, bool ignoreCase);
int CHRSETcompareNoCase(const void* a, const void* b, std::int32_t n, int tag);

inline bool CHRSETisCharset(int tag) { return tag >= 1 && tag <= 3; }
inline bool CHRSETisNeutral(int tag) { return tag == 3; }
// A letter of the tag's set: OS characters are tested directly, others are
// converted to the OS set first. Letters are the characters the OS set's case
// tables tell apart, plus its letters that have a single case.
bool CHRSETisLetter(unsigned char ch, int tag);
// Word characters: digits, letters, "_" and 128..255.
bool CHRSETinCharClass(unsigned char ch);
