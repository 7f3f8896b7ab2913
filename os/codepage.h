// os/codepage: the OS character set (the Windows-1252 code page) against
// Unicode, the one table every part of os/ converts through: file names,
// text drawing, window titles and typed characters. The five bytes the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their C1 code
// point, so every byte survives a round trip.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

char32_t cp1252ToUnicode(uint8_t byte);
// The byte for a code point; -1 when the code page lacks it.
int cp1252FromUnicode(char32_t c);
// UTF-8 of OS text; a code point as UTF-8 onto out.
std::string cp1252ToUtf8(std::string_view bytes);
void appendUtf8(std::string& out, char32_t c);
// Decodes one UTF-8 sequence at s[i] and moves i past it; a malformed byte
// stands for itself (read as Latin-1).
char32_t nextUtf8(std::string_view s, size_t& i);

}  // namespace os
