// The notification of the design environment's value windows: after a variable's value was
// changed, every method editor (window id 200) and value viewer (1930 bound to a variable
// reference, 1940 of a value) is told, so that each shows the new value. The windows are reached
// through SVCruntime (services.h); runs on the user-interface thread.
#pragma once

#include <cstdint>

class fldbasic;

inline constexpr int32_t VVWmethodEditor = 200;
inline constexpr int32_t VVWreferenceViewer = 1930;
inline constexpr int32_t VVWvalueViewer = 1940;
// The notification code the value viewers send after storing a value.
inline constexpr int32_t VVWvalueChanged = 16;

// Hands (code, data, argument) to the root field of every such window in window order, except the
// window whose root field is skip (when given).
void VVWnotifyWindows(fldbasic* skip, int32_t code, void* data, int32_t argument);
