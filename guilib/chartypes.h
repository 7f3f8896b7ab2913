// The library's character: one Unicode code point in 32 bits, in the platform's byte order.
// Texts are arrays of them, passed with a count or ended by the character 0.
#pragma once

#include <cstdint>

namespace klpw {

using qchar = std::uint32_t;

}  // namespace klpw
