// The event log: where a program records errors and notices when nobody watches its screen.
//
// Records are appended, one line each, to "<source>.log" in $XDG_STATE_HOME/<folder>/ (or
// ~/.local/state/<folder>/): the local time, the type, the category, the event id and the texts,
// separated by TABs, in UTF-8; TABs and line breaks inside a text become spaces. Nothing is
// written until the source is opened, and a record that cannot be written is lost without
// stopping the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

// Opens the log for a source: makes the folder when needed; false (logging stays off) when it
// cannot.
bool eventLogOpen(const std::string& folder, const std::string& source);
void eventLogClose();
bool eventLogIsOpen();
std::string eventLogPath();

// Writes one record of UTF-8 texts. False when no log is open or the write failed.
bool eventLogWrite(uint16_t type, uint16_t category, uint32_t eventId, const std::vector<std::string>& texts);

}  // namespace os
