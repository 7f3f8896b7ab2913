// os/textorder: the order in which a run's characters stand on the line when it is read right
// to left (text drawn with AlignRtlReading, os/dc.h, is drawn in this order).
#pragma once
#include <string>
#include <string_view>

namespace os {

// The run is laid out from the right: characters of right-to-left scripts and the spaces and
// punctuation between them in reverse, each stretch of left-to-right letters and digits (with
// the spaces and punctuation inside it) kept in its own order; brackets at right-to-left places
// face the other way.
std::u32string visualOrderRtl(std::u32string_view text);

}  // namespace os
