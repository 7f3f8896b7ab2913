// os/settingsfile: the per-user settings store, one INI file.
//
// The program keeps small named values (texts) per user between runs. They live in
// "settings.ini" in $XDG_CONFIG_HOME/zarvo/ (or ~/.config/zarvo/): sections in brackets, each
// followed by its "name=value" lines. Section names are key paths and may hold any byte but "]"
// and line ends; names hold no "=", no line ends and no blank at either end. Values are bytes:
// "\" , CR and LF in a value are written as "\\", "\r" and "\n", so no value can add a line.
// Names and sections are matched exactly (bytes).
//
// Writing replaces the whole file: the new contents go to a temporary file in the same folder,
// are synced and renamed over the old one, and the folder is synced, under an advisory lock on
// "settings.lock" that every writer of the folder takes, so that two processes writing at once
// lose neither value and a crash leaves the old file or the new one, never a part. A value
// written as it is stored already leaves the file alone. A damaged file reads as far as it
// makes sense: lines that are neither sections nor names are passed over (and dropped at the
// next write).
#pragma once

#include <string>

namespace os {

// The folder of the store (made on first write, mode 0700).
std::string settingsFolder();

// The value of name in section; false (out empty) when there is none or the file cannot be read.
bool settingsRead(const std::string& section, const std::string& name, std::string& out);

// Sets (or adds) the value; false when the name or section cannot be stored or the write failed
// (the old file then stays as it was).
bool settingsWrite(const std::string& section, const std::string& name, const std::string& value);

}  // namespace os
