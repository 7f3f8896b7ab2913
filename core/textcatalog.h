// Text catalogues: the plain-text sources of the numbered texts.
//
// Each subsystem folder may keep a texts.txt. A line is a decimal number, one TAB and the text,
// taken as it stands up to the end of the line (further TABs included; no escapes, since "\" and
// "//" mean something inside texts). Blank lines and lines starting with "#" are ignored. Sources
// are UTF-8; the texts go into the text module in the OS character set (Windows-1252), and a
// character that set cannot hold is an error. One number defined twice, in one file or in two,
// fails the build.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/resbundle.h"

// Converts UTF-8 to Windows-1252; false on malformed UTF-8 or an unmappable character.
bool TXTutf8ToOs(std::string_view utf8, std::string& out);
// Converts Windows-1252 to UTF-8; the five unused codes become U+FFFD.
std::string TXTosToUtf8(std::string_view os);

// Adds the texts of one catalogue source to the bundle. origin remembers "file:line" of every
// number added so far, so that a second definition can name the first. Errors are appended as
// "file:line: message"; the result is false when there was any.
bool TXTaddCatalog(RESbundleWriter& bundle, std::map<uint32_t, std::string>& origin, std::string_view source,
                   const std::string& fileName, std::vector<std::string>& errors);
