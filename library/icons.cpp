// The icon cache: see icons.h.
//
// The cache keeps the loaded pages in the order they were made; a lookup walks them and the
// files in a fixed order (a library's own files first, then the program's picture files, then the
// icon folder's). A page belongs to the library whose icon file holds it, or to nobody for the
// program's files; a library's pages are searched only for that library.
#include "library/icons.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/file.h"
#include "core/texts.h"
#include "library/libbase.h"
#include "library/services.h"
#include "rows/qlist.h"
#include "values/fldval.h"

struct ICNpage {
    std::vector<std::unique_ptr<ICNentry>> entries;
    int32_t pageId = 0;
    void* file = nullptr;
    int32_t useCount = 0;
    uint32_t flags = 0;
    libfile* owner = nullptr;
    bool released = false;
    str255 name;
};

namespace {

constexpr int found = 21;
constexpr int unusedPagesKept = 20;
constexpr size_t entriesPerPage = 20;

struct iconFile {
    void* file = nullptr;
    libfile* library = nullptr;  // a library's file
    str255 displayName;          // a folder file's
};

struct iconCache {
    std::vector<std::unique_ptr<ICNpage>> pages;
    std::vector<std::unique_ptr<ICNpage>> released;
    iconFile pictureA, pictureB;
    std::vector<iconFile> libraryFiles;
    std::vector<iconFile> folderFiles;
    ICNentry defaultEntry;
};

iconCache& cache()
{
    static iconCache c;
    return c;
}

const LIBservices& services() { return LIBserviceTable(); }

void closeFile(void* file)
{
    if (file && services().iconFileClose)
        services().iconFileClose(file);
}

void* openFile(const strxxx& path, bool showFailure)
{
    int error = 0;
    void* file = services().iconFileOpen ? services().iconFileOpen(path, error) : nullptr;
    if (!file && showFailure && services().iconFileOpen && services().showText) {
        str255 message;
        RESloadString(14394, message);
        message.insertstr(path);
        services().showText(message);
    }
    return file;
}

ICNentry* entryOf(ICNpage& page, uint32_t id)
{
    for (auto& e : page.entries) {
        if (e->id == id)
            return e.get();
    }
    return nullptr;
}

// Reads a page of its file into the page (flags, name, entries): false when the file lacks it.
bool loadInto(ICNpage& page)
{
    const LIBservices& s = services();
    uint32_t flags = 0;
    str255 name;
    if (!s.iconFileReadPage || s.iconFileReadPage(page.file, page.pageId, flags, name) != found)
        return false;
    if (flags & ICNpageCursors)
        flags |= ICNpageKind1 | ICNpageKind2;
    page.flags = flags;
    page.name = name;
    std::vector<LIBservices::iconLookup> lookups;
    if (s.iconFileReadLookup)
        s.iconFileReadLookup(page.file, page.pageId, lookups);
    if (lookups.size() > entriesPerPage)
        lookups.resize(entriesPerPage);
    // Entries already handed out stay where they are: they are refreshed, the rest made anew.
    page.entries.resize(std::max(page.entries.size(), lookups.size()));
    for (size_t i = 0; i < page.entries.size(); ++i) {
        if (!page.entries[i])
            page.entries[i] = std::make_unique<ICNentry>();
        ICNentry& e = *page.entries[i];
        LIBservices::iconLookup l = i < lookups.size() ? lookups[i] : LIBservices::iconLookup();
        e.page = &page;
        e.id = l.id & 0x0FFFFFFF;
        e.position = l.position;
        e.defaultKind = l.defaultKind;
        e.storedWidth = l.width;
        e.storedHeight = l.height;
        e.lookupFlags = l.flags;
        e.hasAlpha = l.alpha;
    }
    return true;
}

// A page whose file no longer gives it holds no icon; entries still held keep their place.
void emptyPage(ICNpage& page)
{
    page.pageId = -1;
    for (auto& e : page.entries)
        e->id = 0;
}

ICNentry* take(ICNentry* entry)
{
    if (entry && entry->page)
        ++entry->page->useCount;
    return entry;
}

ICNentry* searchLoaded(uint32_t id, libfile* owner, bool programPages)
{
    for (auto& page : cache().pages) {
        if (programPages ? page->owner != nullptr : page->owner != owner)
            continue;
        if (ICNentry* e = entryOf(*page, id))
            return take(e);
    }
    return nullptr;
}

// The page of a file: an unused page of the same file and number again, else the last unused
// page reloaded in place when more than 20 are unused, else a new page.
ICNentry* loadPage(uint32_t id, void* file, int32_t pageId, libfile* owner)
{
    iconCache& c = cache();
    int unused = 0;
    ICNpage* lastUnused = nullptr;
    for (auto& page : c.pages) {
        if (page->useCount >= 1)
            continue;
        ++unused;
        lastUnused = page.get();
        if (page->owner == owner && page->file == file && page->pageId == pageId) {
            ICNentry* e = entryOf(*page, id);
            return e ? take(e) : nullptr;
        }
    }
    ICNpage* page = nullptr;
    if (unused > unusedPagesKept) {
        page = lastUnused;
    } else {
        c.pages.push_back(std::make_unique<ICNpage>());
        page = c.pages.back().get();
    }
    page->file = file;
    page->pageId = pageId;
    page->owner = owner;
    if (!loadInto(*page)) {
        if (page == c.pages.back().get() && page != lastUnused)
            c.pages.pop_back();
        else
            emptyPage(*page);
        return nullptr;
    }
    ICNentry* e = entryOf(*page, id);
    return e ? take(e) : nullptr;
}

ICNentry* loadFrom(uint32_t id, const iconFile& f, libfile* owner)
{
    const LIBservices& s = services();
    int32_t pageId = 0;
    if (!f.file || !s.iconFileFind || s.iconFileFind(f.file, id, pageId) != found)
        return nullptr;
    return loadPage(id, f.file, pageId, owner);
}

const iconFile* libraryFileOf(libfile* library)
{
    for (const iconFile& f : cache().libraryFiles) {
        if (f.library == library)
            return &f;
    }
    return nullptr;
}

ICNentry* findInLibrary(uint32_t id, libfile* library)
{
    libfile* first = library->linkedLibrary ? library->linkedLibrary : library;
    if (ICNentry* e = searchLoaded(id, first, false))
        return e;
    if (first != library) {
        if (ICNentry* e = searchLoaded(id, library, false))
            return e;
    }
    for (libfile* owner : {first, library}) {
        if (const iconFile* f = libraryFileOf(owner)) {
            if (ICNentry* e = loadFrom(id, *f, owner))
                return e;
        }
        if (first == library)
            break;
    }
    return nullptr;
}

bool endsWithDf1(const std::string& upper)
{
    return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DF1") == 0;
}

std::string upperOf(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

void setCell(qlist& list, int32_t row, int column, const std::string& text)
{
    fldvalbuf v;
    v.setCharData(STRtagOs, text.data(), static_cast<int32_t>(text.size()), 0);
    list.putColVal(row, column, v);
}

}  // namespace

int ICNsizeKindOfId(uint32_t id)
{
    if (id & 0x40000000u)
        return 3;
    if (id & 0x20000000u)
        return 2;
    return id & 0x10000000u ? 1 : 0;
}

uint32_t ICNidForSize(uint32_t id, int kind)
{
    switch (kind) {
    case 1: return id - 0x70000000u;
    case 2: return id - 0x60000000u;
    case 3: return id - 0x40000000u;
    default: return id;
    }
}

ICNentry* ICNdefaultEntry() { return &cache().defaultEntry; }

ICNentry* ICNgetIcon(uint32_t id, uint32_t alternative, libfile* library)
{
    if (id == 0)
        id = alternative;
    id &= 0x0FFFFFFF;
    if (id == 0)
        return ICNdefaultEntry();
    if (library) {
        if (ICNentry* e = findInLibrary(id, library))
            return e;
    }
    if (ICNentry* e = searchLoaded(id, nullptr, true))
        return e;
    iconCache& c = cache();
    for (const iconFile* f : {&c.pictureB, &c.pictureA}) {
        if (ICNentry* e = loadFrom(id, *f, nullptr))
            return e;
    }
    for (const iconFile& f : c.folderFiles) {
        if (ICNentry* e = loadFrom(id, f, nullptr))
            return e;
    }
    return ICNdefaultEntry();
}

void ICNrelease(ICNentry* entry)
{
    if (!entry || !entry->page)
        return;
    ICNpage* page = entry->page;
    --page->useCount;
    if (!page->released || page->useCount >= 1)
        return;
    auto& released = cache().released;
    released.erase(std::remove_if(released.begin(), released.end(), [page](auto& p) { return p.get() == page; }),
                   released.end());
}

bool ICNhasImage(const ICNentry* entry, int kind)
{
    if (kind == 0)
        return true;
    if (!entry || !entry->page || kind < 0 || kind > 3)
        return false;
    return (entry->page->flags & (ICNpageKind1 << (kind - 1))) != 0;
}

bool ICNhasStates(const ICNentry* entry, bool flag)
{
    if (!entry || !entry->page)
        return false;
    return flag ? (entry->page->flags & ICNpageStates) != 0 : true;
}

uint32_t ICNpageFlags(const ICNentry* entry) { return entry && entry->page ? entry->page->flags : 0; }

void ICNpageName(const ICNentry* entry, strxxx& out)
{
    if (entry && entry->page)
        out = entry->page->name;
    else
        out.set("", STRtagOs);
}

int32_t ICNuseCount(const ICNentry* entry) { return entry && entry->page ? entry->page->useCount : 0; }

void ICNaddLibrary(libfile* library)
{
    if (!library || libraryFileOf(library) || !services().iconFileOfLibrary)
        return;
    if (void* file = services().iconFileOfLibrary(*library))
        cache().libraryFiles.push_back(iconFile{file, library, str255()});
}

void ICNdropLibraryPages(libfile* library)
{
    iconCache& c = cache();
    std::vector<std::unique_ptr<ICNpage>> kept;
    for (auto& page : c.pages) {
        if (page->owner != library) {
            kept.push_back(std::move(page));
        } else if (page->useCount >= 1) {
            page->released = true;
            c.released.push_back(std::move(page));
        }
    }
    c.pages = std::move(kept);
}

void ICNremoveLibrary(libfile* library)
{
    if (!library)
        return;
    ICNdropLibraryPages(library);
    auto& files = cache().libraryFiles;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it->library == library) {
            closeFile(it->file);
            files.erase(it);
            break;
        }
    }
}

void ICNreloadAll()
{
    for (auto& page : cache().pages) {
        if (!loadInto(*page))
            emptyPage(*page);
    }
}

void ICNlistIconFiles(qlist& list)
{
    str255 folder;
    FILEprogramFolder(folder);
    str255 sub;
    RESloadString(4452, sub);
    folder.concat(sub);
    std::string path(reinterpret_cast<const char*>(folder.chars()), static_cast<size_t>(folder.length()));
    std::error_code ec;
    std::vector<std::pair<std::string, std::string>> rows;  // name without ".DF1", path
    for (const auto& item : std::filesystem::directory_iterator(path, ec)) {
        std::string name = item.path().filename().string();
        std::string upper = upperOf(name);
        if (!endsWithDf1(upper) || upper == "RIZURUVI.DF1" || upper == "USERPIC.DF1")
            continue;
        rows.emplace_back(upper.substr(0, upper.size() - 4), path + "/" + name);
    }
    std::sort(rows.begin(), rows.end());
    for (const auto& [name, file] : rows) {
        int32_t row = 0;
        if (list.addRow(&row))
            break;
        setCell(list, row, 1, file);
        setCell(list, row, 2, name);
    }
    list.unloadRow();
}

void ICNinit()
{
    ICNclose();
    iconCache& c = cache();
    for (auto [text, file] : {std::pair{3299, &c.pictureA}, std::pair{3298, &c.pictureB}}) {
        str255 name;
        RESloadString(text, name);
        FILEprogramRelative(name);
        file->file = openFile(name, true);
    }
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    if (!list)
        ERRoutOfMemory("ICONS", __LINE__);
    ICNlistIconFiles(*list);
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        str255 path, name;
        fldvalbuf v;
        list->getColVal(row, 1, 127, 0, v);
        v.getChar(path);
        list->getColVal(row, 2, 127, 0, v);
        v.getChar(name);
        if (void* file = openFile(path, false))
            c.folderFiles.push_back(iconFile{file, nullptr, name});
    }
}

void ICNclose()
{
    iconCache& c = cache();
    c.pages.clear();
    c.released.clear();
    closeFile(c.pictureA.file);
    closeFile(c.pictureB.file);
    c.pictureA = iconFile();
    c.pictureB = iconFile();
    for (iconFile& f : c.libraryFiles)
        closeFile(f.file);
    for (iconFile& f : c.folderFiles)
        closeFile(f.file);
    c.libraryFiles.clear();
    c.folderFiles.clear();
}

int ICNpageCount() { return static_cast<int>(cache().pages.size()); }
int ICNreleasedCount() { return static_cast<int>(cache().released.size()); }
