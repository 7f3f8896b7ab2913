// Dynamic libraries: load a shared library by path, find an exported symbol, unload it.
// Every loader in the program (the text module, data access modules, components) goes through
// here so that nothing above os/ calls the system loader directly.
#pragma once

#include <cstddef>
#include <string>

namespace os {

struct Library;

// Loads the library at path. On failure answers null and sets error: 2 file not found,
// 3 folder not found, else the system's error number (ENOEXEC when it gave none).
Library* loadLibrary(const std::string& path, int& error);
// The address of an exported symbol, or null.
void* findSymbol(Library* lib, const char* name);
// An exported data object and its size in bytes (from the library's symbol table); null when
// the library has no such symbol.
const void* findData(Library* lib, const char* name, size_t& size);
void freeLibrary(Library* lib);
// Whether the address lies in the loaded library (code that must not be called once it is gone).
bool holdsAddress(Library* lib, const void* address);
// The loader's last message, for logs (empty when there is none).
std::string libraryError();

}  // namespace os
