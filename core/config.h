// The configuration file: the program's persistent preferences between runs.
//
// Every entry is addressed by a group and an id (16-bit numbers) and holds one value, an integer
// or a text. The entries live in a list of the value layer with two columns: the key
// (group * 65536 + id, an integer) and the value (of whatever type it was stored with); rows
// keep the order they were made in and keys are unique. The list is read whole at start-up
// (CFGload) and written whole at the end (CFGclose) and whenever a part asks (CFGsave).
//
// The file is the list's packed form and nothing else. It lies in the program's folder under
// the name of text 54 ("~" standing for a folder separator). A save never empties the file
// before the new contents are safe: they go to a temporary file in the same folder, which is
// synced and renamed over the old one, so a crash leaves the old configuration or the new one.
//
// The list is reached through the kernel's list services (services.h); while they are missing
// there is no configuration list, reads answer their defaults and writes are dropped.
//
// Rectangles are stored as two entries of their group: id 0 holds left * 65536 + right (right as
// 16 bits), id 1 top * 65536 + bottom. A list of small numbers is one text entry, the decimal
// numbers joined by ",". UI thread only.
#pragma once

#include <cstdint>
#include <string>

class strxxx;

// An inclusive rectangle (right and bottom are the last column and row in it).
struct CFGrect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Errors of the configuration file (other numbers are file errors).
constexpr int CFGerrNoFile = 1110;     // the file could neither be opened nor created
constexpr int CFGerrNoBlock = 1249;    // no memory for the file's bytes
constexpr int CFGerrNotAList = 1111;   // the file holds something other than a packed list
constexpr int CFGerrNotLoaded = 1201;  // save without a file that was read or created
constexpr int CFGerrNotKept = 1112;    // a save that could not keep every entry set

// Reads the file into the configuration list, creating the file with an empty list when it is
// missing or empty. The entries read are kept in a list of the configuration's own shape, whatever
// the shape of the list stored. 0 or an error; on an error there is no list.
int CFGload();
// Writes the list to the file: 0 or an error. On an error the file keeps its old contents, except
// for CFGerrNotKept after a value the list would not store: the entries it holds are written.
// Bytes that would not read back as the entries in memory are never written (CFGerrNotKept).
int CFGsave();
// Saves (a failed save is reported), then frees the list. Answers the save's result.
int CFGclose();
// Whether a list is loaded, and the file's full name (empty until a load succeeded).
bool CFGisLoaded();
void CFGfileName(strxxx& out);

// The entry as an integer (converted from its type), or def when there is none; also in out.
int32_t CFGget(int group, int id, int32_t& out, int32_t def);
// The entry as text, or a copy of def.
void CFGgetText(int group, int id, strxxx& out, const strxxx& def);
// Reads the two entries of the group's rectangle (missing ones count as 0). A rectangle that is
// not empty is moved, keeping its size, onto the screen's work area.
void CFGgetRect(int group, CFGrect& r);
// Splits the text entry at "," into n numbers (missing pieces are 0); false when the entry is
// missing or empty.
bool CFGgetShortList(int group, int id, int32_t* numbers, int n);

// A binary entry (for values that are neither integers nor texts); false when there is none.
bool CFGgetBytes(int group, int id, std::string& out);

void CFGsetValue(int group, int id, int32_t value);
void CFGsetBytes(int group, int id, const std::string& bytes);
void CFGsetText(int group, int id, const strxxx& text);
void CFGsetRect(int group, const CFGrect& r);
void CFGsetShortList(int group, int id, const int32_t* numbers, int n);

// A recent list: count = endCommand - firstCommand entries of a group, entry i a path under key
// firstPathKey + i and its name under firstNameKey + i (the two lists are below). Puts the pair
// at the top: the entries above one that holds the same path (by the locale's comparison), or all
// of them when none does, move down one place. Then the file is saved and the list's view told.
// Answers the save's result.
int CFGrecentAdd(const strxxx& name, const strxxx& path, int group, int firstPathKey, int firstNameKey,
                 int firstCommand, int endCommand);
// The two recent lists.
struct CFGrecentList {
    int group, firstPathKey, firstNameKey, firstCommand, endCommand;
};
inline constexpr CFGrecentList CFGrecentLibraries{4, 1050, 1010, 5960, 5969};
inline constexpr CFGrecentList CFGrecentDataFiles{17, 1050, 1070, 2000, 2009};
// Drops entry n of a recent list (the later ones move up, the last becomes empty) and saves the
// file; an n outside the list changes nothing.
void CFGrecentRemove(const CFGrecentList& r, int n);
