// external/compdescribe: describing component libraries, reading their tables, activating them.
//
// A library is described once (fresh from its file, or completed from its cache row). Only an
// active library has its tables read: its constants, objects and library methods, and each
// component's properties, events and methods become rows of its item list, its constants and
// event parameter names are registered in the catalog definitions (kinds 123 and 119) and its
// component icons are copied into the icon strips.
#pragma once

#include <cstdint>

class fldval;
class qlist;
class strxxx;
struct extcomplib;
struct extcompstore;

// Table kinds.
enum EXTtableKind : int {
    EXTtableProperties = 0,
    EXTtableEvents = 1,
    EXTtableMethods = 2,
    EXTtableConstants = 3,
    EXTtableObjects = 5,
    EXTtableStaticMethods = 6,
};

// 0 described, 1 a failure (reported), -1 no component library. cacheRow 0: fresh.
int EXTCOMPdescribeLibrary(extcomplib& lib, int32_t cacheRow);
void EXTCOMPreadComponents(extcomplib& lib, bool fresh, int32_t count);
void EXTCOMPreadTables(extcomplib& lib, bool readComponents);
void EXTCOMPreadTable(extcomplib& lib, int32_t id, int kind, int32_t& firstRow, int32_t& lastRow, intptr_t lParam);
void EXTCOMPparseTable(extcomplib& lib, fldval& returned, int kind);

void EXTCOMPactivate(extcomplib& lib);
bool EXTCOMPuseLibrary(extcomplib& lib);
bool EXTCOMPensureActive(extcomplib& lib);
bool EXTCOMPisActive(const extcomplib& lib);
void EXTCOMPsetActive(const extcomplib& lib, bool on);

// Catalog registration; lib null: every library, counters restarted.
void EXTCOMPregisterConstants(extcompstore& store, extcomplib* lib);
void EXTCOMPregisterEventParams(extcompstore& store, extcomplib* lib);

// A multi-library file's list of changes: column 1 a library id, 2 the action (0 remove, 1 add
// the library that follows the id of column 3). A library in use is not removed (text 24993).
bool EXTCOMPapplySubLibraryList(extcomplib& parent, qlist& changes);

// Replaces the first ch of text by value (nothing when there is none).
void EXTCOMPreplaceMarker(strxxx& text, char ch, const strxxx& value);
