// The forward tables of the built-in code pages (encoding numbers 1510 to 1519).
#pragma once

#include <cstdint>

namespace klpw {

inline constexpr int CHRcodePageFirst = 1510;
inline constexpr int CHRcodePageCount = 10;

// Row i is the page of encoding number 1510 + i: the code point of every byte.
extern const std::uint16_t CHRcodePageTables[CHRcodePageCount][256];

}  // namespace klpw
