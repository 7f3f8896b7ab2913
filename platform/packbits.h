// platform/packbits: the run-length coder of colour pictures. Packed data is
// a sequence of groups ended by the byte 0x80: a control byte k of 0..127 is
// followed by k + 1 literal bytes; a control byte of 0x81..0xFF (-1..-127 as
// a signed byte) by one byte repeated 1 - k times.
#pragma once
#include <cstdint>

#include "core/memory.h"

// Packs length bytes into out (its length becomes the packed size, the end
// byte included). False, with out's length 0, when the packed form would be
// longer than the input or memory cannot be had.
bool PICpackBits(const uint8_t* source, int32_t length, handle& out);
// Unpacks from sourceLength bytes into out, which gets exactly expected bytes.
// Groups are expanded until the end byte or until expected bytes are written;
// a group that would write past expected, a group cut short by the end of the
// source, or fewer than expected bytes in all make it fail (out is emptied).
bool PICunpackBits(const uint8_t* source, int32_t sourceLength, int32_t expected, handle& out);
