// os/clipboard: the clipboard of the program: formats (numbers; 1 plain
// text, 8 device-independent bitmap, registered names above 0xC000) each
// holding one block of bytes. Emptying it makes a new content; putting a
// format adds to the content or replaces that format.
//
// On the headless display the clipboard lives in the process. Any thread may
// use it; each call is atomic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

enum ClipFormat : uint32_t { ClipText = 1, ClipDib = 8 };

void clipboardEmpty();
void clipboardPut(uint32_t format, const uint8_t* data, size_t n);
bool clipboardHas(uint32_t format);
// False (out emptied) when the format is not there.
bool clipboardGet(uint32_t format, std::vector<uint8_t>& out);
// The formats there, in the order they were put.
std::vector<uint32_t> clipboardFormats();
// Counts every change, so a holder can tell that the content changed.
uint32_t clipboardSequence();

}  // namespace os
