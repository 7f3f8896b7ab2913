// A component library's version text, read from its file without loading it: loading would run
// the library's own start-up code, and a version is asked of files that may never be used.
#pragma once

#include <cstdint>
#include <string>

class strxxx;

// The text of resource id of the bundle a 64-bit ELF shared object exports under the bundle
// symbols; false when the file is no such object, names no bundle or the bundle lacks the text.
// Every offset the file gives is checked against its length: a damaged file answers false.
bool EXTCOMPreadBundleText(const std::string& path, uint32_t id, std::string& out);

// String 31020 of the component library file: a path as given, else a file of that name in the
// component folders (index 0, then 1). False when no such file carries the text.
bool EXTCOMPversionText(const strxxx& file, strxxx& out);
