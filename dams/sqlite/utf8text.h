// Texts between the program's internal character set and the UTF-8 that SQLite keeps.
//
// Every internal code has a code point, so text going out loses nothing. Coming in, a code point
// the internal set lacks, and every malformed UTF-8 sequence, becomes the set's stand-in 0xC0
// (the inverted question mark), one for each character or bad byte, so that nothing vanishes
// without a trace.
#pragma once

#include <cstddef>
#include <string>

namespace sqlitedam {

inline constexpr unsigned char standIn = 0xC0;

std::string utf8FromInternal(const char* text, size_t n);
inline std::string utf8FromInternal(const std::string& text) { return utf8FromInternal(text.data(), text.size()); }
std::string internalFromUtf8(const char* text, size_t n);
inline std::string internalFromUtf8(const std::string& text) { return internalFromUtf8(text.data(), text.size()); }
// The first character of UTF-8 text that the internal set lacks (U+FFFD for a malformed
// sequence); 0 when the set holds every one. A value read with one is refused, not changed.
char32_t firstUnheld(const char* text, size_t n);

}  // namespace sqlitedam
