// Dynamic libraries: load a shared library by path, find an exported symbol, unload it.
// Every loader in the program (the text module, data access modules, components) goes through
// here so that nothing above os/ calls the system loader directly.
#pragma once

#include <string>

namespace os {

struct Library;

// Loads the library at path. On failure answers null and sets error: 2 file not found,
// 3 folder not found, else the system's error number (ENOEXEC when it gave none).
Library* loadLibrary(const std::string& path, int& error);
// The address of an exported symbol, or null.
void* findSymbol(Library* lib, const char* name);
void freeLibrary(Library* lib);
// The loader's last message, for logs (empty when there is none).
std::string libraryError();

}  // namespace os
