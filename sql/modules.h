// Data access modules: loading them, attaching them to connections (logon) and letting them go.
//
// A module is a shared library that exports "sqlmain" (damproto.h). It is named by the
// application, by a plain name: no folder, no "..". The name is taken in upper case and ".SO" is
// added when it does not contain it; the file is looked for only in the program's module folder
// (the program's folder, then text 330, "external" when the text is missing), with the file's
// case found as the file system has it. It must be a 64-bit ELF shared object of this machine
// and export sqlmain. The current folder is never searched, so a file planted there is not
// loaded.
//
// Connections that log on with the same module name share one DAMmodule; there is no counter:
// the session list is the reference count, and a module is unloaded (message 22, then the
// library freed) when the last connection that holds it lets it go. Everything runs on the
// thread that holds the execution baton.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"
#include "sql/damproto.h"

namespace os {
struct Library;
}
class SQLconnection;

struct DAMmodule {
    os::Library* library = nullptr;  // null while not loaded
    str255 name{STRtagOs};           // as given to the logon, upper case: the key of sharing
    str255 folder{STRtagOs};         // the folder the file was found in, ending in "/"
    str80 fileName{STRtagOs};        // the file it was loaded from, as the file system names it
    void* context = nullptr;         // the module's global state: word 0 of every block
    DAMentryProc entry = nullptr;
    int16_t version = 0;             // the answer to message 24
};

// Loader results.
inline constexpr int DAMloaded = 1;
inline constexpr int DAMnotLoaded = 2;
inline constexpr int DAMshared = 4;

// ---- the module folder and files
// The folder modules load from (a system path ending in "/"): the one set here, else the
// program's folder followed by text 330 ("external").
void DAMsetModuleFolder(const std::string& folder);
std::string DAMmoduleFolder();
// Whether a module name is a plain name: not empty, no "/", "\", ":" or "..", no NUL.
bool DAMisPlainName(const strxxx& name);
// The file name of a module name: upper case, ".SO" added when it does not contain it.
void DAMfileNameOf(const strxxx& name, strxxx& out);
// Where the module's file is: its folder (ending in "/") and file name; false when it is not
// there, or the name is not plain.
bool EXTlocateDam(const strxxx& name, strxxx& folder, strxxx& fileName);
// Whether the file is a 64-bit ELF shared object of this machine.
bool DAMisModuleFile(const std::string& path);
// Loads the module's file and takes its entry: DAMloaded, or DAMnotLoaded (nothing held).
int EXTloadDam(const strxxx& name, DAMmodule& module);
// Frees the library and clears the handle and the entry.
void EXTfreeDam(DAMmodule& module);

// ---- attaching modules to connections
// True when a connection other than c, held by a session of the list, has a loaded module of
// that name; the module is given.
bool DAMfindShared(const SQLconnection* c, const strxxx& name, DAMmodule*& out);
// DAMshared when another connection's module was found (c now refers to it); otherwise a new
// module is loaded for c: DAMloaded, or DAMnotLoaded (c then holds none).
int DAMobtain(SQLconnection& c, const strxxx& name);
// Attaches the module of that name to the current session's connection, creates the session's
// context and, for a new module, checks its version: 0, or a negative status (-6 the module is
// not there or not loadable; -1 a wrong version; a module's own negative answer). A failed logon
// leaves the connection closed with no module. The session must be the current one.
int16_t SQLlogon(SQLconnection& c, const strxxx& moduleName);
// The connection lets its module go: only forgotten while another connection holds it, else
// sent message 22 and unloaded.
void SQLunloadDam(SQLconnection& c);
// The version text's four dotted parts as numbers (a missing or unreadable part gives 0).
void DAMversionWords(const strxxx& version, int32_t words[4]);
// Sends the current connection's type map to its module again; the procedure handed at message 21.
int32_t DAMhostTypeMapProc() noexcept;
