// Conversion of text in place between the ANSI code page of OS text
// (Windows-1252) and the OEM code page of DOS files (850). Both directions are
// fixed tables: every character the two pages share maps exactly (so such
// text survives a round trip); the others become the nearest plain character
// (box drawing to "-", "|", "+", blocks to "#", typographic quotes to ASCII
// quotes, ...) or "?" when there is none. Bytes below 128 never change.
#pragma once

#include <cstdint>

// A text buffer with its length; there is room for one byte behind the text.
struct qcountedBuf {
    int32_t length;
    char* bytes;
};

// Write a NUL behind the counted bytes, then convert them (nothing for an
// empty or null buffer).
void CHRoemToAnsiBuf(qcountedBuf& buffer);
void CHRansiToOemBuf(qcountedBuf& buffer);

// Convert a NUL-terminated text (nothing for null).
void CHRoemToAnsi(char* text);
void CHRansiToOem(char* text);

// Convert length bytes (nothing for null or length <= 0).
void CHRoemToAnsiLen(char* bytes, int32_t length);
void CHRansiToOemLen(char* bytes, int32_t length);
