// The start-up scan and the library cache: see compscan.h.
#include "external/compscan.h"
#include "external/compinspector.h"
#include "external/comppictures.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/config.h"
#include "external/compdescribe.h"
#include "external/compnames.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/splashwindow.h"

namespace fs = std::filesystem;

namespace {

// The names still to be handed out by EXTCOMPnextLibraryFile. There is one list for the whole
// program, so a walk over a folder has to end before another one starts.
std::vector<std::string>& searchState()
{
    static std::vector<std::string> names;
    return names;
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// A name must have something before the suffix: ".so" alone is refused, "a.so" is taken. Case does
// not matter, so "A.SO" is taken too.
bool hasLibrarySuffix(const std::string& name)
{
    if (name.size() <= 3)
        return false;
    std::string end = name.substr(name.size() - 3);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return end == ".so";
}

// The order of the columns must match the EXTcache column numbers, which count from 1. The
// fftEmpty entry ends the table and is no column.
qlist* newCacheList()
{
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0},    {fftBinary, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                            {fftChar, 0, 80, 0},     {fftList, 0, 0, 0},   {fftChar, 0, 15, 0},
                                            {fftChar, 0, 80, 0},     {fftInteger, 0, 0, 0}, {fftChar, 0, 15, 0},
                                            {fftEmpty, 0, 0, 0}};
    return qlist::newFromDef(columns);
}

// Columns 1, 2 and 3 hold a component's id, name and flags; EXTCOMPcacheAdd and
// EXTCOMPrestoreFromCache address them by these plain numbers.
qlist* newComponentList()
{
    static const LSTcolumnDesc columns[] = {
        {fftInteger, 0, 0, 0}, {fftChar, 0, 80, 0}, {fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    return qlist::newFromDef(columns);
}

void putText(qlist& list, int32_t row, int column, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, FVALdefaultSubtype);
    list.putColVal(row, column, v);
}

void putLong(qlist& list, int32_t row, int column, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    list.putColVal(row, column, v);
}

// The date as 12 bytes: year (big-endian), month, day, hour, minute, second, hundredths and the
// four validity bytes; so the seconds survive whatever the date formats of the settings show.
void putDate(qlist& list, int32_t row, int column, const datestamptype& d)
{
    // The year takes two bytes, high byte first: 2024 is 0x07E8 and is stored as 7 and 232.
    // getDate reads the bytes by the same positions, so both must change together.
    const unsigned char bytes[12] = {uint8_t(uint16_t(d.year) >> 8), uint8_t(d.year), d.month, d.day, d.hour,
                                     d.minute, d.second, d.hundredths, d.hasDate, d.hasTime, d.hasSeconds,
                                     d.hasHundredths};
    fldvalbuf v;
    v.setData(fftBinary, bytes, int32_t(sizeof bytes), 0);
    list.putColVal(row, column, v);
}

void getText(qlist& list, int32_t row, int column, strxxx& out)
{
    fldvalbuf v;
    list.getColVal(row, column, fftChar, 0, v);
    v.getChar(out);
}

int32_t getLong(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, fftInteger, 0, v);
    return v.getLong();
}

// A cell that does not hold exactly 12 bytes gives a date of zeros. Such a date never equals one
// from EXTCOMPfileDate, which sets the validity bytes to 1, so a damaged row counts as a changed
// file and the library is loaded again.
datestamptype getDate(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, fftBinary, 0, v);
    unsigned char* b = nullptr;
    int32_t length = 0;
    v.getRaw(b, length);
    datestamptype d{};
    if (!b || length != 12)
        return d;
    d.year = int16_t(uint16_t(b[0] << 8 | b[1]));
    d.month = b[2];
    d.day = b[3];
    d.hour = b[4];
    d.minute = b[5];
    d.second = b[6];
    d.hundredths = b[7];
    d.hasDate = b[8];
    d.hasTime = b[9];
    d.hasSeconds = b[10];
    d.hasHundredths = b[11];
    return d;
}

// The validity bytes take part as well, so an unset date does not match a real one.
bool sameDate(const datestamptype& a, const datestamptype& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.hundredths == b.hundredths && a.hasDate == b.hasDate && a.hasTime == b.hasTime &&
           a.hasSeconds == b.hasSeconds && a.hasHundredths == b.hasHundredths;
}

void registerLibrary(extcomplib* lib)
{
    EXTCOMPappendLibrary(lib);
}

// The further libraries of a multi-library file, until it has none. Each is asked for from the
// id of the one before it; a library that failed without moving the file on to another id would
// be asked the same question again and again, so the walk ends there too.
void openMultiLibrary(extcomplib& file, int folderIndex)
{
    for (;;) {
        const int32_t before = file.libraryId;
        int status = 0;
        extcomplib* lib = EXTCOMPnewLibrary(file.fileName, nullptr, status, folderIndex, &file);
        // Status 0 means that the library has joined the chain, which now owns it; the walk asks
        // for the next one.
        if (status == 0)
            continue;
        // A library that did not open is in no chain, so it is destroyed here. Status -1 ends the
        // walk; status 1 skips just this library, provided the file has moved on to another id.
        EXTCOMPdestroyLibrary(lib);
        if (status < 0 || file.libraryId == before)
            return;
    }
}

// Opens each library file of one folder. All names are collected before the first file is opened,
// so the shared search list is used up by then. Sorting makes the chain's order, and with it the
// numbers given to constants and event parameters, independent of the order in which the directory
// lists its files.
void scanFolder(int folderIndex)
{
    std::vector<std::string> names;
    str255 name;
    for (int index = 1; EXTCOMPnextLibraryFile(index, name, nullptr, folderIndex); ++index)
        names.push_back(textOf(name));
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        str80 file(int(n.size()), n.data(), STRtagOs);
        int status = 0;
        extcomplib* lib = EXTCOMPnewLibrary(file, nullptr, status, folderIndex, nullptr);
        // Counted before the status is looked at, so that a file that fails to open also moves the
        // bar; APPcountComponentLibraries counted it too.
        SPLASHstep();
        if (status != 0) {
            EXTCOMPdestroyLibrary(lib);
            continue;
        }
        // The further libraries are opened with this object as their parent, so it has to be
        // registered and stay alive while they exist.
        if (lib->flags & ECOflagMultiLibrary)
            openMultiLibrary(*lib, folderIndex);
    }
}

}  // namespace

// Uses the same walk as the scan and runs each folder to its end, which leaves the search list
// empty for scanFolder.
int32_t APPcountComponentLibraries()
{
    int32_t count = 0;
    str255 name;
    for (int folderIndex = 0; folderIndex <= 1; ++folderIndex)
        for (int index = 1; EXTCOMPnextLibraryFile(index, name, nullptr, folderIndex); ++index)
            ++count;
    return count;
}


// Hands out one file name per call. Index 1 reads the folder anew; any other index just takes the
// next stored name, so a caller starts at 1 and counts up until the result is false. A given
// folder takes precedence over folderIndex.
bool EXTCOMPnextLibraryFile(int index, strxxx& name, const strxxx* folder, int folderIndex)
{
    std::vector<std::string>& found = searchState();
    if (index == 1) {
        found.clear();
        std::string where = folder ? textOf(*folder) : EXTCOMPcomponentFolder(folderIndex);
        std::error_code ec;
        // The error codes keep the file system from throwing: a folder that is missing or can't be
        // read ends the loop, and the caller gets false.
        for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
            std::string file = it->path().filename().string();
            std::error_code e2;
            // Names longer than EXTmaxName are passed over here, so no name is cut short when it
            // is put into a string of the host.
            if (hasLibrarySuffix(file) && !it->is_directory(e2) && file.size() <= size_t(EXTmaxName))
                found.push_back(file);
        }
        // Names are taken from the back, so the reversal gives them out in the order the directory
        // listed them.
        std::reverse(found.begin(), found.end());
    }
    if (found.empty())
        return false;
    name.set(found.back().data(), int(found.back().size()), STRtagOs);
    found.pop_back();
    return true;
}

// The validity bytes are set before the file is asked. A file whose time can't be read therefore
// has a date of zeros marked as valid, which differs from the date of an existing file.
void EXTCOMPfileDate(const std::string& path, datestamptype& out)
{
    out = datestamptype{};
    out.hasDate = out.hasTime = out.hasSeconds = out.hasHundredths = 1;
    std::error_code ec;
    fs::file_time_type written = fs::last_write_time(path, ec);
    if (ec)
        return;
    // The file clock may count from another start than the system clock. The distance from the
    // file clock's present to the write time is applied to the system clock's present, and the
    // result is cut to whole seconds; the hundredths stay 0.
    auto system = std::chrono::time_point_cast<std::chrono::seconds>(
        written - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    out.year = int16_t(local.tm_year + 1900);
    out.month = uint8_t(local.tm_mon + 1);
    out.day = uint8_t(local.tm_mday);
    out.hour = uint8_t(local.tm_hour);
    out.minute = uint8_t(local.tm_min);
    out.second = uint8_t(local.tm_sec);
}

// Always leaves a list in the store, as far as one can be made: without a configuration, an entry
// or a readable list the cache starts empty, and each file of the scan is then loaded.
void EXTCOMPreadCache(extcompstore& store)
{
    store.cacheChanged = false;
    delete store.cache;
    store.cache = nullptr;
    std::string bytes;
    if (CFGisLoaded() && CFGgetBytes(EXTcfgCacheGroup, EXTcfgCacheKey, bytes) && !bytes.empty()) {
        int error = 0;
        std::unique_ptr<qlist> stored(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                           int32_t(bytes.size()), false, nullptr, error));
        // A list with fewer columns than the version column is dropped. One that ends at the
        // version column is accepted, which is why EXTCOMPrestoreFromCache asks for the column
        // count before it reads the picture format.
        if (stored && !error && stored->colCnt() >= EXTcacheVersion)
            store.cache = stored.release();
    }
    if (!store.cache)
        store.cache = newCacheList();
}

// Ends the cache's life: it is tidied, written when something changed, and deleted in every case.
// Afterwards store.cache is null, so EXTCOMPcacheFind finds nothing and EXTCOMPcacheAdd does
// nothing until the next EXTCOMPreadCache.
bool EXTCOMPsaveCache(extcompstore& store)
{
    qlist* cache = store.cache;
    if (!cache)
        return false;
    // Runs from the last row to the first, because deleting a row moves the later ones up. Rows
    // without the seen mark were matched or added by no library of this scan.
    for (int32_t row = cache->rowCount(); row >= 1; --row) {
        int32_t flags = getLong(*cache, row, EXTcacheFlags);
        if (!(flags & EXTcacheSeen)) {
            cache->deleteRow(row);
            store.cacheChanged = true;
        } else
            putLong(*cache, row, EXTcacheFlags, flags & ~(ECOflagLoaded | ECOflagActive));
    }
    bool written = false;
    if (store.cacheChanged && CFGisLoaded()) {
        int32_t size = cache->packedSize(false);
        if (size > 0) {
            std::string bytes(size_t(size), '\0');
            cache->packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
            CFGsetBytes(EXTcfgCacheGroup, EXTcfgCacheKey, bytes);
            written = true;
        }
    }
    delete cache;
    store.cache = nullptr;
    return written;
}

// Returns the row whose path and date match the library's file, or 0. A row already marked as seen
// is not offered again. A row with the right path but another date is deleted at once, so that
// EXTCOMPcacheAdd can put a fresh one in after the file has been loaded.
int32_t EXTCOMPcacheFind(extcompstore& store, extcomplib& lib)
{
    qlist* cache = store.cache;
    if (!cache)
        return 0;
    str255 path;
    EXTCOMPgetLibraryPath(lib, path, false, false);
    for (int32_t row = 1; row <= cache->rowCount(); ++row) {
        if (getLong(*cache, row, EXTcacheFlags) & EXTcacheSeen)
            continue;
        str255 stored;
        getText(*cache, row, EXTcachePath, stored);
        if (stored.compare(path) != 0)
            continue;
        datestamptype now;
        EXTCOMPfileDate(textOf(path), now);
        if (sameDate(now, getDate(*cache, row, EXTcacheDate))) {
            // The mark is what keeps the row when the cache is saved.
            putLong(*cache, row, EXTcacheFlags, getLong(*cache, row, EXTcacheFlags) | EXTcacheSeen);
            return row;
        }
        cache->deleteRow(row);
        store.cacheChanged = true;
        return 0;
    }
    return 0;
}

// Writes a row for a library that has just been loaded and described. Always active libraries,
// multi-library files and the libraries inside them get no row, so they are loaded at every start.
void EXTCOMPcacheAdd(extcompstore& store, extcomplib& lib)
{
    qlist* cache = store.cache;
    if (!cache || lib.parent || (lib.flags & (ECOflagAlwaysActive | ECOflagMultiLibrary)))
        return;
    store.cacheChanged = true;
    int32_t row = 0;
    if (cache->addRow(&row) || row < 1)
        return;
    str255 path;
    EXTCOMPgetLibraryPath(lib, path, false, false);
    datestamptype date;
    EXTCOMPfileDate(textOf(path), date);
    putText(*cache, row, EXTcachePath, path);
    putDate(*cache, row, EXTcacheDate, date);
    // The loaded and active bits describe this run only and are left out. The new row is marked as
    // seen, or EXTCOMPsaveCache would drop it again.
    putLong(*cache, row, EXTcacheFlags, (lib.flags & ~(ECOflagLoaded | ECOflagActive)) | EXTcacheSeen);
    putText(*cache, row, EXTcacheName, lib.name);
    qlist* components = newComponentList();
    for (extcompentry* e = lib.firstEntry; e && components; e = e->next) {
        int32_t r = 0;
        if (components->addRow(&r) || r < 1)
            break;
        putLong(*components, r, 1, e->id);
        putText(*components, r, 2, e->name);
        putLong(*components, r, 3, e->flags);
    }
    fldvalbuf list;
    list.setList(components, true, false);
    cache->putColVal(row, EXTcacheComponents, list);
    putText(*cache, row, EXTcachePrefix, lib.prefix);
    const extcomplib& owner = lib.parent ? *lib.parent : lib;
    str80 procedure;
    if (owner.procName)
        procedure = *owner.procName;
    putText(*cache, row, EXTcacheProcedure, procedure);
    putLong(*cache, row, EXTcacheVersion, lib.version);
    if (lib.pictFormat)
        putText(*cache, row, EXTcachePictFormat, *lib.pictFormat);
}

// Fills a library from its cache row in place of loading the file. It must find lib without
// entries or items of its own, because the component rows are appended; EXTCOMPopenLibrary
// prepares the item list for it.
bool EXTCOMPrestoreFromCache(extcompstore& store, extcomplib& lib)
{
    int32_t row = EXTCOMPcacheFind(store, lib);
    if (!row)
        return false;
    qlist& cache = *store.cache;
    lib.flags = uint16_t(getLong(cache, row, EXTcacheFlags) & ~(ECOflagLoaded | ECOflagActive));
    getText(cache, row, EXTcacheName, lib.name);
    fldvalbuf v;
    cache.getColVal(row, EXTcacheComponents, fftList, 0, v);
    if (qlist* components = v.type() == fftList ? v.getList(false, true, false) : nullptr)
        for (int32_t r = 1; r <= components->rowCount(); ++r) {
            // With findOnly false a missing entry is created, so the result is not null and can be
            // used unchecked.
            extcompentry* e = EXTCOMPgetComponent(lib, getLong(*components, r, 1), false, false);
            e->flags = uint8_t(getLong(*components, r, 3));
            getText(*components, r, 2, e->name);
            fldvalbuf id;
            id.setLong(e->id);
            // Each component gets one item row, in the order of the entries. EXTCOMPdestroyLibrary
            // relies on this when it pairs entries with rows to give icons back.
            std::string empty(4, '\0');
            EXTCOMPappendItem(lib, id, EXTcomponentRowNumber, &empty, nullptr);
        }
    getText(cache, row, EXTcachePrefix, lib.prefix);
    lib.procName = std::make_unique<str80>();
    getText(cache, row, EXTcacheProcedure, *lib.procName);
    lib.version = cache.colCnt() >= EXTcacheVersion ? getLong(cache, row, EXTcacheVersion) : 0;
    // A version of 0 is replaced by 0x10000, which EXTCOMPgetVersion splits into major 1 and minor
    // 0.
    if (!lib.version)
        lib.version = 0x10000;
    // Lists with no such column were accepted by EXTCOMPreadCache, so the count is checked first.
    if (cache.colCnt() >= EXTcachePictFormat) {
        str15 format;
        getText(cache, row, EXTcachePictFormat, format);
        if (!format.isEmpty()) {
            lib.pictFormat = std::make_unique<str15>(format);
            lib.flags |= ECOflagAlwaysActive;
            EXTCOMPregisterPictFormat(lib);
        }
    }
    EXTCOMPdescribeLibrary(lib, row);
    return true;
}

// Drops what an earlier description left behind, then describes the library from the cache or,
// failing that, from the file. A loaded file is released once it has been described, whatever the
// outcome.
int EXTCOMPopenLibrary(extcomplib& lib)
{
    EXTCOMPfreeNameTables(lib.names);
    for (extcompentry* e = lib.firstEntry; e; e = e->next) {
        EXTCOMPfreeNameTables(e->names);
        EXTCOMPfreeInspectorIds(*e);
    }
    EXTCOMPfreeObjectNameTables(lib);
    delete lib.items;
    lib.items = EXTCOMPnewItemList();
    extcompstore& store = EXTCOMPstore();
    // Libraries inside a multi-library file have no row of their own, so the cache is not searched
    // for them.
    if (!lib.parent && EXTCOMPrestoreFromCache(store, lib))
        return 0;
    if (!EXTCOMPloadLibrary(lib))
        return 1;
    int status = EXTCOMPdescribeLibrary(lib, 0);
    // Only a complete description is cached; a file that failed is tried again at the next start.
    if (status == 0)
        EXTCOMPcacheAdd(store, lib);
    EXTCOMPfreeLibrary(lib, false);
    return status;
}

// Returns the object whatever the status is. Only with status 0 is it in the chain; with any other
// status the caller alone holds it. Just the lowest bit of folderIndex is kept, which selects one
// of the two component folders.
extcomplib* EXTCOMPnewLibrary(const strxxx& fileName, const strxxx* folder, int& status, int folderIndex,
                              extcomplib* parent)
{
    auto* lib = new extcomplib;
    lib->fileName = fileName;
    if (folder)
        lib->folder = std::make_unique<str255>(*folder);
    lib->folderIndex = uint8_t(folderIndex & 1);
    lib->parent = parent;
    status = EXTCOMPopenLibrary(*lib);
    if (status == 0)
        registerLibrary(lib);
    return lib;
}

// The order matters: the cache must be there before files are opened, can be tidied only after
// both folders have set their seen marks, and the catalog columns are numbered last, when the
// chain is complete.
bool EXTCOMPloadAll(extcompstore& store)
{
    EXTCOMPreadCache(store);
    SPLASHsetSteps(APPcountComponentLibraries());
    for (int folderIndex = 0; folderIndex <= 1; ++folderIndex)
        scanFolder(folderIndex);
    SPLASHdone();
    bool written = EXTCOMPsaveCache(store);
    EXTCOMPregisterConstants(store, nullptr);
    EXTCOMPregisterEventParams(store, nullptr);
    return written;
}
