// external/compscan: the start-up scan of the component folders and the library cache.
//
// The cache is a list kept as configuration entry 28 with one row per component file: its full
// path, its last-write date (as 12 bytes, field by field), and what the host needs of its description before the library is
// used (flag word, name, components, constant prefix, procedure name, version, picture format).
// A file whose path and date match its row is registered without being loaded (unless it is
// active); a new or changed file is loaded, described and gets a new row; rows of files that are
// gone are dropped when the cache is saved, and the entry is written only when something changed.
#pragma once

#include <cstdint>
#include <string>

#include "core/datestamp.h"

class strxxx;
struct extcomplib;
struct extcompstore;

// Cache columns.
enum : int {
    EXTcachePath = 1,
    EXTcacheDate = 2,
    EXTcacheFlags = 3,
    EXTcacheName = 4,
    EXTcacheComponents = 5,
    EXTcachePrefix = 6,
    EXTcacheProcedure = 7,
    EXTcacheVersion = 8,
    EXTcachePictFormat = 9,
};
inline constexpr int32_t EXTcacheSeen = 0x0001;

// True when the cache was written (something changed).
bool EXTCOMPloadAll(extcompstore& store);
bool EXTCOMPnextLibraryFile(int index, strxxx& name, const strxxx* folder, int folderIndex);
// The library files of both component folders, counted: the splash window's bar gets a step for
// each.
int32_t APPcountComponentLibraries();
void EXTCOMPfileDate(const std::string& path, datestamptype& out);

void EXTCOMPreadCache(extcompstore& store);
// True when configuration entry 28 was written.
bool EXTCOMPsaveCache(extcompstore& store);
int32_t EXTCOMPcacheFind(extcompstore& store, extcomplib& lib);
void EXTCOMPcacheAdd(extcompstore& store, extcomplib& lib);
bool EXTCOMPrestoreFromCache(extcompstore& store, extcomplib& lib);

// A library object for a file, opened: status 0 registered (appended to the chain), 1 a failure,
// -1 no library. The caller destroys objects whose status is not 0.
extcomplib* EXTCOMPnewLibrary(const strxxx& fileName, const strxxx* folder, int& status, int folderIndex,
                              extcomplib* parent);
int EXTCOMPopenLibrary(extcomplib& lib);
