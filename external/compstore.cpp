// The component library store: see compstore.h.
#include "external/compstore.h"
#include "external/compinspector.h"
#include "external/comppictures.h"
#include "external/objchooser.h"

#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/eventlog.h"
#include "core/texts.h"
#include "external/callbacks.h"
#include "external/compnames.h"
#include "external/extnums.h"
#include "platform/shell.h"
#include "rows/qlist.h"
#include "server/tracelog.h"
#include "values/fldval.h"

namespace {

constexpr const char* source = "EXTCOMP";

// The one store of the program, made on first use. It exists before EXTCOMPcreateStore runs, but
// its built flag tells whether the callback tables have been set up.
extcompstore& theStore()
{
    static extcompstore s;
    return s;
}

// Rows count from 1, so both 0 and rowCount + 1 are reported.
void checkRow(qlist& list, int32_t row)
{
    if (row < 1 || row > list.rowCount())
        ERRreport(source, __LINE__, true, EXTerrNoSuchItem);
}

// A null list stands for the library's own items, so most callers pass none.
qlist& itemsOf(extcomplib& lib, qlist* list)
{
    qlist* l = list ? list : lib.items;
    if (!l)
        ERRreport(source, __LINE__, true, EXTerrNoSuchItem);
    return *l;
}

void putCell(qlist& list, int32_t row, int column, fldval& v)
{
    checkRow(list, row);
    if (list.putColValGrow(row, column, v, false))
        ERRoutOfMemory(source, __LINE__);
}

// An exact match is tried first; compareFlags decides only when the caller allows a loose one.
bool findByName(const extcomplib& lib, const strxxx& name, bool loose)
{
    return lib.name.compare(name) == 0 || (loose && lib.name.compareFlags(name, true) == 0);
}

}  // namespace

extcomplib::extcomplib() = default;

// Frees the entries, name tables and items but neither takes the library out of the chain nor
// frees its bitmaps. EXTCOMPunlinkLibrary and EXTCOMPdestroyLibrary do that, so a registered
// library is not to be deleted directly.
extcomplib::~extcomplib()
{
    // An open chooser must not keep nodes of a library that goes.
    EXTCOMPcollapseLibraryObjects(this);
    while (extcompentry* e = firstEntry) {
        firstEntry = e->next;
        EXTCOMPfreeNameTables(e->names);
        EXTCOMPfreeInspectorIds(*e);
        delete e;
    }
    EXTCOMPfreeNameTables(names);
    EXTCOMPfreeObjectNameTables(*this);
    delete items;
}

extcompstore& EXTCOMPstore() { return theStore(); }

// Can be called any number of times: once built is set, the store and its libraries are left as
// they are.
void EXTCOMPcreateStore()
{
    extcompstore& s = theStore();
    if (s.built)
        return;
    s = extcompstore{};
    CALLBACKbuildTables();
    s.built = true;
}

// The libraries go first, while the chain, the callback tables and the icon strips they use still
// exist. The store is reset afterwards, so EXTCOMPcreateStore can build it again.
void EXTCOMPdestroyStore()
{
    extcompstore& s = theStore();
    EXTCOMPremoveAll();
    delete s.cache;
    s = extcompstore{};
    CALLBACKresetTables();
    EXTCOMPfreeIconStrips();
}

std::vector<std::vector<std::string>> EXTlistLibraries()
{
    std::vector<std::vector<std::string>> rows;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next) {
        if (lib->name.isEmpty())
            continue;
        // The conversion works on a copy, because lookups compare against the library's name in
        // its own character set.
        str80 name(lib->name);
        name.convertCharset(STRtagInternal);
        rows.push_back({std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()))});
    }
    return rows;
}

// ---- finding ----------------------------------------------------------------------------------------

extcomplib* EXTCOMPfindLibrary(const strxxx& name, bool byLibraryName, bool objectsOnly, bool loose)
{
    // The first match in chain order wins. With byLibraryName false the names of the components
    // are compared, and the library that has the component is returned.
    for (extcomplib* lib = theStore().first; lib; lib = lib->next) {
        if (objectsOnly && !(lib->flags & ECOflagObjects))
            continue;
        if (byLibraryName) {
            if (findByName(*lib, name, loose))
                return lib;
            continue;
        }
        for (extcompentry* e = lib->firstEntry; e; e = e->next)
            if (e->name.compare(name) == 0 || (loose && e->name.compareFlags(name, true) == 0))
                return lib;
    }
    return nullptr;
}

bool EXTCOMPfindComponentByName(extcomplib& lib, const strxxx& name, int32_t& id)
{
    for (extcompentry* e = lib.firstEntry; e; e = e->next)
        if (e->name.compare(name) == 0) {
            id = e->id;
            return true;
        }
    // The id is cleared on failure, so a caller must go by the result and not by the id.
    id = 0;
    return false;
}

// n counts from 1 while positions count from 0: n = 3 asks for the entry at position 2. The item
// list has a row for each component and more for other members, so passing the row check does not
// yet mean there is such a component.
bool EXTCOMPgetComponentName(extcomplib& lib, int32_t n, strxxx& out)
{
    if (n == 0 || !lib.items || n > lib.items->rowCount())
        return false;
    extcompentry* e = EXTCOMPgetComponent(lib, n - 1, true, true);
    if (!e)
        return false;
    out = e->name;
    return true;
}

// Finds an entry by position, counted from 0, or by id. Only a search by id with findOnly false
// creates a missing entry; the other searches return null.
extcompentry* EXTCOMPgetComponent(extcomplib& lib, int32_t value, bool byPosition, bool findOnly)
{
    extcompentry** at = &lib.firstEntry;
    for (int32_t i = 0; *at; at = &(*at)->next, ++i) {
        if (byPosition ? i == value : (*at)->id == value)
            return *at;
    }
    if (byPosition || findOnly)
        return nullptr;
    // The loop has stopped at the null link after the last entry, so the new one goes to the end
    // and earlier positions stay valid.
    auto* e = new extcompentry;
    e->id = value;
    *at = e;
    return e;
}

// Returns the first row of the range that has the id, or 0. A first row below 1 means an empty
// range, and a last row past the end is pulled back so that the row check does not report it.
int32_t EXTCOMPfindItemRow(extcomplib& lib, int32_t id, int32_t firstRow, int32_t lastRow)
{
    if (!lib.items || firstRow < 1)
        return 0;
    if (lastRow > lib.items->rowCount())
        lastRow = lib.items->rowCount();
    for (int32_t row = firstRow; row <= lastRow; ++row)
        if (EXTCOMPgetItemLong(lib, row) == id)
            return row;
    return 0;
}

// ---- the item list ----------------------------------------------------------------------------------

qlist* EXTCOMPnewItemList()
{
    // The id, number, descriptor and text of an item. The cache column is not defined here;
    // EXTCOMPsetItemCache adds it when the first value is stored.
    static const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0},
                                            {fftInteger, 0, 0, 0},
                                            {fftBinary, 0, 0, 0},
                                            {fftChar, 0, 10000000, 0},
                                            {fftEmpty, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        ERRoutOfMemory(source, __LINE__);
    return list;
}

// Makes a library for a procedure that is already in memory. It is not put into the chain here.
// The use count of 1 makes EXTCOMPremoveById refuse it unless the removal is forced.
extcomplib* EXTCOMPnewLoadedLibrary(const std::string& fileName, EXTcompProc proc)
{
    auto* lib = new extcomplib;
    lib->fileName.set(fileName.c_str(), STRtagOs);
    lib->items = EXTCOMPnewItemList();
    lib->proc = proc;
    lib->flags = ECOflagLoaded;
    lib->useCount = 1;
    return lib;
}

// Reads from the library's own items unless another list is passed.
int32_t EXTCOMPgetItemLong(extcomplib& lib, int32_t row, qlist* list)
{
    qlist& l = itemsOf(lib, list);
    checkRow(l, row);
    fldvalbuf v;
    l.getColVal(row, EXTcolId, fftInteger, 0, v);
    return v.getLong();
}

// Only a library whose file name contains EXTjavaObjectsFile is affected by qualify. There the
// descriptor holds a path that is put in front: "java/util" and "List" give "java/util\List".
void EXTCOMPgetItemText(extcomplib& lib, int32_t row, strxxx& out, bool beforeColon, bool qualify)
{
    qlist& l = itemsOf(lib, nullptr);
    checkRow(l, row);
    fldvalbuf v;
    l.getColVal(row, EXTcolText, fftChar, 0, v);
    v.getChar(out);
    // "Click:Mouse" has its colon at 6 and is cut to 5 characters. A text without a colon stays
    // whole.
    if (beforeColon)
        if (int colon = out.pos(':', STRtagNeutral))
            out.setLength(colon - 1);
    if (!qualify || !lib.fileName.pos(EXTjavaObjectsFile, STRtagNeutral))
        return;
    std::string path = EXTCOMPgetItemDescriptor(lib, row);
    if (path.empty())
        return;
    str255 qualified(int(path.size()), path.data(), STRtagOs);
    qualified.concat('\\', STRtagNeutral);
    qualified.concat(out);
    out = qualified;
}

int32_t EXTCOMPgetItemNumber(extcomplib& lib, int32_t row)
{
    qlist& l = itemsOf(lib, nullptr);
    checkRow(l, row);
    fldvalbuf v;
    l.getColVal(row, EXTcolNumber, fftInteger, 0, v);
    return v.getLong();
}

void EXTCOMPsetItemNumber(extcomplib& lib, int32_t row, int32_t number)
{
    fldvalbuf v;
    v.setLong(number);
    putCell(itemsOf(lib, nullptr), row, EXTcolNumber, v);
}

// Returns a copy of the bytes, so changes to it take effect only through EXTCOMPsetItemDescriptor.
// An empty cell gives an empty string.
std::string EXTCOMPgetItemDescriptor(extcomplib& lib, int32_t row)
{
    qlist& l = itemsOf(lib, nullptr);
    checkRow(l, row);
    fldvalbuf v;
    l.getColVal(row, EXTcolDescriptor, fftBinary, 0, v);
    unsigned char* data = nullptr;
    int32_t length = 0;
    v.getRaw(data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

void EXTCOMPsetItemDescriptor(extcomplib& lib, int32_t row, const std::string& bytes)
{
    fldvalbuf v;
    v.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
    putCell(itemsOf(lib, nullptr), row, EXTcolDescriptor, v);
}

// Gives 0 when the cache column does not exist yet or the cell holds no value of the right size,
// so a stored 0 can't be told from none. Reading does not create the column.
intptr_t EXTCOMPgetItemCache(extcomplib& lib, int32_t row)
{
    qlist& l = itemsOf(lib, nullptr);
    checkRow(l, row);
    if (l.colCnt() < EXTcolCache)
        return 0;
    fldvalbuf v;
    l.getColVal(row, EXTcolCache, fftBinary, 0, v);
    unsigned char* data = nullptr;
    int32_t length = 0;
    v.getRaw(data, length);
    intptr_t value = 0;
    if (data && length == int32_t(sizeof value))
        std::memcpy(&value, data, sizeof value);
    return value;
}

// Stores the raw bytes of the value. If it is a pointer, nothing here frees what it points to.
void EXTCOMPsetItemCache(extcomplib& lib, int32_t row, intptr_t value)
{
    fldvalbuf v;
    v.setData(fftBinary, &value, int32_t(sizeof value), 0);
    qlist& l = itemsOf(lib, nullptr);
    // The cache column comes into being with its first value, keeping the rows.
    while (l.colCnt() < EXTcolCache) {
        fftdesc binary;
        binary.type = fftBinary;
        int column = 0;
        if (l.defineColumn(column, nullptr, &binary, nullptr, nullptr, true))
            ERRoutOfMemory(source, __LINE__);
    }
    putCell(l, row, EXTcolCache, v);
}

// Adds a row at the item list's end and returns its number. A null descriptor or text leaves that
// cell unset. The caller records the returned row where ranges of members are kept.
int32_t EXTCOMPappendItem(extcomplib& lib, fldval& id, int32_t number, const std::string* descriptor,
                          const strxxx* text)
{
    qlist& l = itemsOf(lib, nullptr);
    int32_t row = 0;
    if (l.addRow(&row) || row < 1)
        ERRoutOfMemory(source, __LINE__);
    putCell(l, row, EXTcolId, id);
    EXTCOMPsetItemNumber(lib, row, number);
    if (descriptor)
        EXTCOMPsetItemDescriptor(lib, row, *descriptor);
    if (text) {
        fldvalbuf v;
        v.setChar(*text, FVALdefaultSubtype);
        putCell(l, row, EXTcolText, v);
    }
    return row;
}

// ---- parameter blocks -------------------------------------------------------------------------------
// byte 0 optional count, byte 1 count, then per entry: u32 value, u16 number, u8 name length, name.
// The block is host memory read in place, so its integers are in the machine's order.

namespace {

// The offset of entry n (from 1) in the block, or npos.
size_t entryOffset(const std::string& block, int n)
{
    // An entry takes 7 bytes plus its name. If the first name has 5 characters, entry 2 starts at
    // 2 + 7 + 5 = 14; with a name of 3 characters it needs a block of at least 24 bytes.
    if (block.size() < 2 || n < 1 || n > uint8_t(block[1]))
        return std::string::npos;
    size_t at = 2;
    for (int i = 1; i < n; ++i) {
        if (at + 7 > block.size())
            return std::string::npos;
        at += 7 + uint8_t(block[at + 6]);
    }
    // Both the fixed part and the name must lie inside the block, so callers can read the entry
    // without further checks.
    return at + 7 <= block.size() && at + 7 + uint8_t(block[at + 6]) <= block.size() ? at : std::string::npos;
}

}  // namespace

// Entry 0 stands for the item itself and gives the row's number column; name and number are then
// left alone. They also stay as they were when there is no entry n, and the result is
// EXTnoValueType. With lowByte a value of 0x0115 comes back as 0x15.
int32_t EXTCOMPreadDescriptorEntry(extcomplib& lib, int32_t row, int n, strxxx* name, int32_t* number,
                                   bool lowByte)
{
    if (n == 0) {
        int32_t value = EXTCOMPgetItemNumber(lib, row);
        return lowByte ? (value & 0xFF) : value;
    }
    std::string block = EXTCOMPgetItemDescriptor(lib, row);
    size_t at = entryOffset(block, n);
    if (at == std::string::npos)
        return EXTnoValueType;
    uint32_t value;
    uint16_t num;
    // Names of any length put the entries at odd offsets, so the integers are copied out byte by
    // byte instead of being read through a pointer.
    std::memcpy(&value, block.data() + at, 4);
    std::memcpy(&num, block.data() + at + 4, 2);
    if (name)
        name->set(block.data() + at + 7, uint8_t(block[at + 6]), STRtagNeutral);
    if (number)
        *number = num;
    return lowByte ? int32_t(value & 0xFF) : int32_t(value);
}

// A row without a full header of two bytes has no parameters.
int EXTCOMPparamCount(extcomplib& lib, int32_t row, bool optionalOnly)
{
    std::string block = EXTCOMPgetItemDescriptor(lib, row);
    if (block.size() < 2)
        return 0;
    return uint8_t(block[optionalOnly ? 0 : 1]);
}

void EXTCOMPsetParamNumber(extcomplib& lib, int32_t row, int n, int32_t number)
{
    std::string block = EXTCOMPgetItemDescriptor(lib, row);
    size_t at = entryOffset(block, n);
    if (at == std::string::npos)
        return;
    // The field has 16 bits, so a number above 65535 would lose its upper part: 70000 would be
    // stored as 4464.
    uint16_t num = uint16_t(number);
    std::memcpy(block.data() + at + 4, &num, 2);
    EXTCOMPsetItemDescriptor(lib, row, block);
}

// Writes the first and last id into bytes 4 to 11 of the property's descriptor. A block too short
// to hold both is left unchanged.
void EXTCOMPsetPropertyConstants(extcomplib& lib, int32_t row, int32_t firstId, int32_t lastId)
{
    std::string block = EXTCOMPgetItemDescriptor(lib, row);
    if (block.size() < 12)
        return;
    std::memcpy(block.data() + 4, &firstId, 4);
    std::memcpy(block.data() + 8, &lastId, 4);
    EXTCOMPsetItemDescriptor(lib, row, block);
}

void EXTCOMPgetMemberRange(const extcompentry& e, EXTmemberKind kind, int32_t& first, int32_t& last)
{
    first = e.first[kind];
    last = e.last[kind];
}

void EXTCOMPsetMemberRange(extcompentry& e, EXTmemberKind kind, int32_t first, int32_t last)
{
    e.first[kind] = first;
    e.last[kind] = last;
}

// Both outputs are set even when the result is false. A first row of 0 means there are none.
bool EXTCOMPgetObjectRows(const extcomplib& lib, int32_t& first, int32_t& last, EXTobjectRows which)
{
    const bool methods = which == EXTobjectRowsLibraryMethods;
    first = methods ? lib.staticFirst : lib.objFirst;
    last = methods ? lib.staticLast : lib.objLast;
    return first != 0;
}

// ---- names ------------------------------------------------------------------------------------------

bool EXTCOMPgroupName(const extcomplib& lib, strxxx& out)
{
    // The library's own group name comes first, then that of its parent, then the parent's plain
    // name. out is left unchanged when none exists.
    if (lib.groupName) {
        out = *lib.groupName;
        return true;
    }
    if (lib.parent && lib.parent->groupName) {
        out = *lib.parent->groupName;
        return true;
    }
    if (lib.parent && !lib.parent->name.isEmpty()) {
        out = lib.parent->name;
        return true;
    }
    return false;
}

// A library inside a multi-library file may show its parent's bitmap. That handle stays the
// parent's, so a caller must not delete it.
os::Handle EXTCOMPlibraryBitmap(const extcomplib& lib)
{
    if (lib.groupBitmap)
        return lib.groupBitmap;
    if (lib.fileBitmap)
        return lib.fileBitmap;
    if (lib.parent)
        return lib.parent->groupBitmap ? lib.parent->groupBitmap : lib.parent->fileBitmap;
    return 0;
}

int32_t EXTCOMPgetVersion(const extcomplib& lib, int& major, int& minor)
{
    // The upper 16 bits are the major number and the lower 16 the minor one: 0x10002 gives 1 and
    // 2. The shift is done unsigned so that a set top bit does not make major negative.
    major = int(uint32_t(lib.version) >> 16);
    minor = int(lib.version & 0xFFFF);
    return lib.version;
}

// ---- the chain --------------------------------------------------------------------------------------

void EXTCOMPappendLibrary(extcomplib* lib)
{
    // Appending keeps the order of registration, which lookups and the numbering of constants
    // follow.
    extcomplib** at = &theStore().first;
    while (*at)
        at = &(*at)->next;
    lib->next = nullptr;
    *at = lib;
}

void EXTCOMPunlinkLibrary(extcomplib* lib)
{
    for (extcomplib** at = &theStore().first; *at; at = &(*at)->next)
        if (*at == lib) {
            *at = lib->next;
            // A caller walking the chain has to fetch the next library before it unlinks this one.
            // A library that is not in the chain is left as it is.
            lib->next = nullptr;
            return;
        }
}

// Gives back everything the library holds outside its own object and then deletes it. The library
// must already be out of the chain, because this does not unlink it; one that never joined can be
// passed directly.
void EXTCOMPdestroyLibrary(extcomplib* lib)
{
    if (!lib)
        return;
    EXTCOMPforgetPictFormat(*lib);
    EXTCOMPfreeLibrary(*lib, true);
    // Icons of the component rows (the first rows, one per entry in order) go back to their strips.
    int32_t row = 1;
    for (extcompentry* e = lib->firstEntry; e && lib->items && row <= lib->items->rowCount(); e = e->next, ++row) {
        EXTiconCell cell;
        if (EXTCOMPgetIcon(*lib, row, cell))
            EXTCOMPreleaseIcon(cell.strip, cell.cell, false);
    }
    if (lib->groupBitmap)
        os::deleteObject(lib->groupBitmap);
    if (lib->fileBitmap)
        os::deleteObject(lib->fileBitmap);
    // The store must not keep a pointer to a library that is about to be deleted.
    if (theStore().delivering == lib)
        theStore().delivering = nullptr;
    delete lib;
}

// False means either that the id is unknown or that the library is in use and the removal was not
// forced.
bool EXTCOMPremoveById(int32_t libraryId, bool forced)
{
    for (extcomplib* lib = theStore().first; lib; lib = lib->next)
        if (lib->libraryId == libraryId) {
            if (!forced && lib->useCount > 0)
                return false;
            EXTCOMPunlinkLibrary(lib);
            EXTCOMPdestroyLibrary(lib);
            return true;
        }
    return false;
}

void EXTCOMPremoveAll()
{
    extcompstore& s = theStore();
    // Libraries of multi-library files go before the files they borrow from.
    for (extcomplib* lib = s.first; lib;) {
        // Unlinking clears lib->next, so the successor is taken first.
        extcomplib* next = lib->next;
        if (lib->parent || (lib->flags & ECOflagMultiLibrary)) {
            EXTCOMPunlinkLibrary(lib);
            EXTCOMPdestroyLibrary(lib);
        }
        lib = next;
    }
    // Each round unlinks the head, which is what ends the loop.
    while (extcomplib* lib = s.first) {
        EXTCOMPunlinkLibrary(lib);
        EXTCOMPdestroyLibrary(lib);
    }
}

// The event log is used only in server mode and while it is open; in all other cases the text
// becomes a trace line, so a message is not dropped for want of a log.
void EXTCOMPreport(const strxxx& text)
{
    if (APPserverMode() && EVLOGisOpen()) {
        str255 copy(text);
        EVLOGreport(EXTeventTypeWarning, 1, EXTeventComponent, &copy);
        return;
    }
    DBGaddTraceLine(&text, nullptr, false, false);
}
