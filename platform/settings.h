// platform/settings: the settings store as the program names it, the single-instance protocol
// and the saved frame placement.
//
// Values live in the per-user store of os/settingsfile.h under key paths: own text 70
// ("Software\Zarvo\"), the product name, " V", the major version digit and "\", then (for every
// value the program keeps) the program's folder with each separator made a "." and "\", then
// the section: own texts 60 "General", 61 "Help", 62 the national ordering, 63 "Components" and
// 64 "Fonts", named by their number 0 to 4. So each installation folder keeps its own settings.
// A missing value reads as missing (0 bytes); write errors are ignored.
//
// Single instance: a started instance with "SingleInstance" on keeps its frame window's number in
// "HWND" and listens on the per-user hand-over channel of os/instance.h; "0" is stored at its end
// whatever the setting says. A second start finds it by asking that channel whether the window
// in "HWND" is its live frame; a value nobody confirms is stale and becomes "0".
#pragma once

#include <cstdint>
#include <string>

#include "os/message.h"

class strxxx;

enum : int { INIgeneral = 0, INIhelp = 1, INInational = 2, INIcomponents = 3, INIfonts = 4 };

// The product name: text 22551 with the application option flag, else text 1.
void INIproductName(strxxx& out);
// The key path without the section (with or without the folder part).
std::string INIkeyPath(bool withFolder);
// The value (at most size - 1 bytes); the number of bytes read, 0 when missing (out empty).
int INIgetString(int section, const char* name, std::string& out, int size, bool withFolder);
void INIputString(int section, const char* name, const std::string& value, bool withFolder);
// The national ordering lines of the locale, in their section under the program's folder: false
// when the line is not there.
bool INIreadOrderingLine(const std::string& name, int maxChars, std::string& value);
void INIwriteOrderingLine(const std::string& name, const std::string& value);
// True when the value named by that text is present in section General and its decimal value
// is not 0.
bool INIgetFlag(int textNumber);
// Forgets the cached key paths (the product name or the program folder changed).
void INIresetCache();

// Without a value reads "SingleInstance" (true when present and not 0); with one stores "1" or
// "0", then the frame's number in "HWND" when turning it on, "0" when turning it off.
bool SIsetSingleInstance();
bool SIsetSingleInstance(bool on);
// With lookUp: the frame window of a running instance of this installation (brought to the
// front), or 0 (a stale "HWND" is then overwritten with "0"). Without: stores win in "HWND" and,
// for a window other than 0, listens for later starts; 0 stops listening.
os::Win SIfindInstance(os::Win win, bool lookUp);
// Hands a file to the running instance found by SIfindInstance: true when it was taken.
bool SIhandOver(os::Win instance, const strxxx& file);

// The frame placement "WindowPos": saved at close-down, restored at start (show command 1 or 5
// only, and not inside a host window; "max" makes the show command 3).
void APPsaveWindowPos(os::Win frame);
void APPrestoreWindowPos(os::Win frame, int& showCommand);
