// File names: the one place where the names the program keeps (Windows-1252 text, which may use
// "\" as separator, drive letters, and any mix of case) become paths of this system (UTF-8,
// "/"), and back.
//
// Mapping: "\" becomes "/"; a drive letter with a separator after it ("C:\x") names the root
// ("/x"), a drive letter without one ("C:x") the current folder; every other byte is converted
// from Windows-1252 to UTF-8. Resolving adds the lookup Windows users expect: a folder or file
// that does not exist with the exact case is found under a name that differs only in case (the
// first such name in byte order when there are several). Nothing here keeps state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

// The system path for a stored name, without looking at the disk.
std::string pathToSystem(std::string_view name);
// A system path as Windows-1252 text ("?" for characters that set lacks), separators unchanged.
std::string pathFromSystem(std::string_view path);
// The system path of an existing file or folder that the stored name denotes, matching each
// component without regard to case when the exact one is missing. Components that exist in no
// case are kept as mapped, so the result also names a file that is still to be created.
std::string resolvePath(std::string_view name);
// Whether two names (Windows-1252) are equal without regard to case.
bool sameNameNoCase(std::string_view a, std::string_view b);

// Whether a name (Windows-1252) matches a pattern without regard to case: "*" stands for any run
// of characters, "?" for any one, and a pattern ending in ".*" also takes the name without an
// extension ("*.*" takes every name).
bool nameMatchesPattern(std::string_view pattern, std::string_view name);
// Whether a stored name's last part holds "*" or "?".
bool hasWildcards(std::string_view name);
// The names (Windows-1252, without their folder) of the files and folders that a stored name
// with wildcards in its last part matches, in byte order; "." and ".." are never among them. A
// name without wildcards gives the one file it names when that exists.
std::vector<std::string> matchingNames(std::string_view pattern);

}  // namespace os
