// external/compstore: the component library store, its libraries and their components.
//
// The store is one chain of library objects (extcomplib), one per library of a component file
// (a multi-library file has one object of its own, the parent, and one per library it presents).
// A library keeps what its description gave (name, components, constant prefix, version), its
// load state (flag word, use count, module, procedure) and, once active, an item list: one list
// whose rows hold the library's components, constants, objects and library methods and each
// component's properties, events and methods, in ranges that the library and its component
// entries record. Component icons live in shared icon strips (512 by 32 pixel bitmaps of 64
// cells). The store is used on the thread that holds the baton only; there is no lock.
//
// Invariants: a library's ranges name rows of its own item list (0 and 0 when empty); a library
// with ECOflagLoaded has a module and a procedure and a use count of at least 1 (a library of a
// multi-library file borrows both from its parent); libraries are destroyed only through
// EXTCOMPdestroyLibrary, which releases the file first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "external/compapi.h"
#include "os/objects.h"

class qlist;
class fldval;
struct RECREF;
namespace os {
struct Library;
}

using str31 = strcap<31>;

struct extcompentry {
    extcompentry* next = nullptr;
    int32_t id = 0;
    int32_t first[3] = {};  // properties, events, methods
    int32_t last[3] = {};
    str80 name;
    void* inspectorIds = nullptr;  // cached inspector id list (built by the name indexes)
    uint8_t inspectorKey = 0;
    uint8_t flags = 0;  // the answer to eECOmessGetCompId; low 6 bits: the field kind built on
    void* names = nullptr;  // name indexes, built on first need
};

enum EXTmemberKind : int { EXTmemberProperties = 0, EXTmemberEvents = 1, EXTmemberMethods = 2 };

struct extcomplib {
    extcomplib();
    ~extcomplib();
    extcomplib(const extcomplib&) = delete;
    extcomplib& operator=(const extcomplib&) = delete;

    str80 fileName;
    std::unique_ptr<str255> folder;  // null: the component folder of the folder index
    str80 name;
    str15 prefix;
    extcomplib* parent = nullptr;
    extcompentry* firstEntry = nullptr;
    extcomplib* next = nullptr;
    std::unique_ptr<str15> pictFormat;
    std::unique_ptr<str31> groupName;
    os::Handle groupBitmap = 0;
    os::Handle fileBitmap = 0;
    int32_t libraryId = 0;
    int32_t useCount = 0;
    uint16_t flags = 0;
    intptr_t dataWord = 0;
    int32_t constFirst = 0, constLast = 0;
    int32_t objFirst = 0, staticFirst = 0, objLast = 0, staticLast = 0;
    qlist* items = nullptr;
    std::unique_ptr<str80> procName;
    EXTcompProc proc = nullptr;
    os::Library* module = nullptr;
    intptr_t secondHandle = 0;
    int32_t version = 0x10000;
    void* names = nullptr;
    void* objectNames = nullptr;  // the object classes' name indexes (compobjnames.cpp)
    uint8_t folderIndex = 0;
};

// Columns of the item list (the fifth, the cache, comes into being when first written).
enum : int { EXTcolId = 1, EXTcolNumber = 2, EXTcolDescriptor = 3, EXTcolText = 4, EXTcolCache = 5 };

struct extcompstore {
    extcomplib* first = nullptr;
    qlist* cache = nullptr;  // the library cache, only while the start-up scan runs
    bool cacheChanged = false;
    extcomplib* delivering = nullptr;  // the library whose event is being delivered
    int32_t nextConstant = 0;
    int32_t nextEventParam = 0;
    bool built = false;
};

// The one store. EXTCOMPcreateStore builds the callback tables; EXTCOMPdestroyStore removes
// every library (with force), resets the tables' built flag and frees every icon strip.
extcompstore& EXTCOMPstore();
void EXTCOMPcreateStore();
void EXTCOMPdestroyStore();

// ---- finding --------------------------------------------------------------------------------------
extcomplib* EXTCOMPfindLibrary(const strxxx& name, bool byLibraryName, bool objectsOnly, bool loose);
bool EXTCOMPfindComponentByName(extcomplib& lib, const strxxx& name, int32_t& id);
bool EXTCOMPgetComponentName(extcomplib& lib, int32_t n, strxxx& out);
extcompentry* EXTCOMPgetComponent(extcomplib& lib, int32_t value, bool byPosition, bool findOnly);
int32_t EXTCOMPfindItemRow(extcomplib& lib, int32_t id, int32_t firstRow, int32_t lastRow);

// ---- the item list ----------------------------------------------------------------------------------
// A new empty item list of four typed columns (id, number, descriptor, text).
qlist* EXTCOMPnewItemList();
// A library record for a component library loaded on its own (not from the component folder's
// list): its file name, an empty item list, its procedure, loaded, one user.
extcomplib* EXTCOMPnewLoadedLibrary(const std::string& fileName, EXTcompProc proc);
// Cells of a row: row 0 or a row past the end is fatal error 1070 (source "EXTCOMP").
int32_t EXTCOMPgetItemLong(extcomplib& lib, int32_t row, qlist* list = nullptr);
void EXTCOMPgetItemText(extcomplib& lib, int32_t row, strxxx& out, bool beforeColon, bool qualify);
int32_t EXTCOMPgetItemNumber(extcomplib& lib, int32_t row);
void EXTCOMPsetItemNumber(extcomplib& lib, int32_t row, int32_t number);
// The descriptor (column 3) as bytes; empty when the cell holds none.
std::string EXTCOMPgetItemDescriptor(extcomplib& lib, int32_t row);
void EXTCOMPsetItemDescriptor(extcomplib& lib, int32_t row, const std::string& bytes);
intptr_t EXTCOMPgetItemCache(extcomplib& lib, int32_t row);
void EXTCOMPsetItemCache(extcomplib& lib, int32_t row, intptr_t value);
// Appends a row (id, number, descriptor, text): its number.
int32_t EXTCOMPappendItem(extcomplib& lib, fldval& id, int32_t number, const std::string* descriptor,
                          const strxxx* text);

// Parameter blocks: entry n (from 1) of a row's block: its 32-bit value (only the type with
// lowByte), its name and its 16-bit number; 20 (no value) when the row has no such entry. n of 0
// answers column 2.
int32_t EXTCOMPreadDescriptorEntry(extcomplib& lib, int32_t row, int n, strxxx* name, int32_t* number,
                                   bool lowByte = false);
int EXTCOMPparamCount(extcomplib& lib, int32_t row, bool optionalOnly);
void EXTCOMPsetParamNumber(extcomplib& lib, int32_t row, int n, int32_t number);
void EXTCOMPsetPropertyConstants(extcomplib& lib, int32_t row, int32_t firstId, int32_t lastId);
inline constexpr int32_t EXTnoValueType = 20;

// Member ranges of a component; the library's object and library-method ranges.
void EXTCOMPgetMemberRange(const extcompentry& e, EXTmemberKind kind, int32_t& first, int32_t& last);
void EXTCOMPsetMemberRange(extcompentry& e, EXTmemberKind kind, int32_t first, int32_t last);
// The two ranges of a library's item list that belong to the library itself, not a component.
enum EXTobjectRows : int { EXTobjectRowsClasses = 0, EXTobjectRowsLibraryMethods = 1 };
// The first and last row of one of them; false when the library has none (first is 0).
bool EXTCOMPgetObjectRows(const extcomplib& lib, int32_t& first, int32_t& last, EXTobjectRows which);

// ---- icons and names --------------------------------------------------------------------------------
// An icon cell: the strip's bitmap and row << 16 | column.
struct EXTiconCell {
    os::Handle strip = 0;
    int32_t cell = 0;
};
EXTiconCell EXTCOMPaddIcon(os::Handle bitmap);
void EXTCOMPreleaseIcon(os::Handle strip, int32_t cell, bool forced);
void EXTCOMPsetIcon(extcomplib& lib, int32_t row, os::Handle bitmap);
bool EXTCOMPgetIcon(extcomplib& lib, int32_t row, EXTiconCell& out);
int EXTCOMPiconStripCount();
void EXTCOMPfreeIconStrips();
bool EXTCOMPgroupName(const extcomplib& lib, strxxx& out);
os::Handle EXTCOMPlibraryBitmap(const extcomplib& lib);
int32_t EXTCOMPgetVersion(const extcomplib& lib, int& major, int& minor);

// The named component libraries of the store, in store order, one row each holding the name
// (command 330's list).
std::vector<std::vector<std::string>> EXTlistLibraries();

// ---- the chain --------------------------------------------------------------------------------------
void EXTCOMPappendLibrary(extcomplib* lib);
void EXTCOMPunlinkLibrary(extcomplib* lib);
// Releases the library with force, frees what it holds and deletes it (it must be unlinked).
void EXTCOMPdestroyLibrary(extcomplib* lib);
bool EXTCOMPremoveById(int32_t libraryId, bool forced);
void EXTCOMPremoveAll();

// A problem of a component library: the event log in unattended server mode, else a line of the
// trace log.
void EXTCOMPreport(const strxxx& text);

// ---- loading (comploader.cpp) ----------------------------------------------------------------------
void EXTCOMPgetLibraryPath(const extcomplib& lib, strxxx& out, bool nameOnly, bool folderOnly);
void EXTCOMPsetLibraryPath(extcomplib& lib, const strxxx& fullPath);
// The folder of component folder index 0 or 1 (program folder and text 333 or 334), ending in "/".
std::string EXTCOMPcomponentFolder(int folderIndex);
// The program's folder (ending in "/"; empty when unknown).
std::string EXTCOMPprogramFolder();
// Tests may place the program folder elsewhere ("" returns to the program's own).
void EXTCOMPsetProgramFolder(const std::string& folder);
bool EXTCOMPloadLibrary(extcomplib& lib);
int EXTCOMPfindProcedure(extcomplib& lib);
int32_t EXTCOMPsendMessage(extcomplib& lib, intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                           EXTCompInfo& info);
void EXTCOMPfreeLibrary(extcomplib& lib, bool forced);
// The component option, the external-call trace switch; a change is told to every library that
// asks for it (active or serving several components).
bool EXTCOMPtraceOn();
void EXTCOMPoption(bool on);
