// The bodies of stored methods as the notation changes them: counted, replaced from a text, a
// line appended from its text, a line removed. Each call reads the method from its class record
// and writes it back through the class cache; a text that does not convert changes nothing.
#pragma once

#include <cstdint>
#include <string>

// The number of lines of the method (0 when it is empty or not there).
int EXECmethodLineCount(void* library, int32_t classNumber, int16_t item, int16_t method);
// Replaces the method's lines by the text compiled (strictly) with the class's and the method's
// variables; an empty text empties the method and its local variables. 0, or 1 with the
// compiler's message.
int EXECsetMethodText(void* library, int32_t classNumber, int16_t item, int16_t method, const std::string& text,
                      std::string& message);
// Appends the first line the text compiles to: the new line's number, or 0 with a message.
int EXECappendMethodLine(void* library, int32_t classNumber, int16_t item, int16_t method, const std::string& text,
                         std::string& message);
// Replaces line n (1 to 240) by the first line the text compiles to: 0, or 1 with a message.
int EXECsetMethodLine(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line,
                      const std::string& text, std::string& message);
// Removes line n; false when the method has no such line.
bool EXECremoveMethodLine(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line);
