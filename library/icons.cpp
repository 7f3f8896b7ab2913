// The icon cache: see icons.h.
//
// The cache keeps the loaded pages in the order they were made; a lookup walks them and the
// files in a fixed order (a library's own files first, then the program's picture files, then the
// icon folder's). A page belongs to the library whose icon file holds it, or to nobody for the
// program's files; a library's pages are searched only for that library, unless the library lets
// others use its icons.
#include "library/icons.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/errnums.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/texts.h"
#include "library/iconcache.h"
#include "library/libbase.h"
#include "library/services.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr size_t unusedPagesKept = 20;
// loadInto drops lookups beyond this number and limits positions to 0 to 19, which keeps cellOf
// within the page's layout.
constexpr size_t entriesPerPage = 20;

// The default entry is what ICNgetIcon hands out when there is no icon to give; it belongs to no
// page list, so it outlives ICNclose.
struct iconCache {
    ICNpageList<ICNpage> list;
    ICNfiles files;
    ICNentry defaultEntry;
};

iconCache& cache()
{
    static iconCache c;
    return c;
}

// Kept per thread, so forbidding the linked search on one thread does not affect lookups on
// another.
thread_local bool linkedSearchForbidden = false;

const LIBservices& services() { return LIBserviceTable(); }

// Accepts null, but does not clear the caller's pointer: callers erase or reset their record
// afterwards.
void closeFile(void* file)
{
    if (file && services().iconFileClose)
        services().iconFileClose(file);
}

void* openFile(const strxxx& path, bool showFailure)
{
    int error = 0;
    void* file = services().iconFileOpen ? services().iconFileOpen(path, error) : nullptr;
    // A picture file that is not there is left out quietly (the program may come without them);
    // one that is there but does not open is shown.
    if (!file && showFailure && error != FILEerrNotFound && services().iconFileOpen && services().showText) {
        str255 message;
        RESloadString(14394, message);
        message.insertstr(path);
        services().showText(message);
    }
    return file;
}

// Reads a page of its file into the page (flags, name, bitmaps, entries): false when the file
// lacks it.
bool loadInto(ICNpage& page)
{
    // The old bitmaps go first, so a failed load leaves no stale pictures behind. On failure the
    // entries get id 0, which ICNpage::find never matches.
    const LIBservices& s = services();
    page.freeBitmaps();
    uint32_t flags = 0;
    str255 name;
    if (!s.iconFileReadPage || s.iconFileReadPage(page.file, page.pageId, flags, name) != ICNfound) {
        // The page holds nothing now; entries still held keep their place.
        for (auto& e : page.entries)
            e->id = 0;
        return false;
    }
    // A cursor page counts as having the 16 and 32-pixel kinds, so ICNhasImage accepts them and
    // sourceOf can choose a cursor cell.
    if (flags & ICNpageCursors)
        flags |= ICNpageKind1 | ICNpageKind2;
    // The flags must be in place before ICNmakePageBitmaps, which reads them from the page.
    page.flags = flags;
    page.name = name;
    ICNmakePageBitmaps(page);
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
        // The entry list never shrinks. If a page had 5 entries and now reads 3 lookups, the last
        // 2 are reset from a default lookup, and pointers to them stay valid because each entry is
        // allocated on its own.
        LIBservices::iconLookup l = i < lookups.size() ? lookups[i] : LIBservices::iconLookup();
        e.page = &page;
        // ICNgetIcon strips the same top four bits from the id asked for, so both sides of the
        // comparison match.
        e.id = l.id & 0x0FFFFFFF;
        // Values from the file are forced into range here, so the drawing code can use position
        // and kind unchecked.
        e.position = std::clamp(l.position, 0, int(entriesPerPage) - 1);
        e.defaultKind = std::clamp(l.defaultKind, 0, 3);
        e.storedWidth = std::max(l.width, 0);
        e.storedHeight = std::max(l.height, 0);
        e.lookupFlags = l.flags;
        e.hasAlpha = l.alpha;
    }
    return true;
}

bool endsWithDf1(const std::string& upper)
{
    // Expects an upper-case name. The length must exceed 4, so a file called just ".DF1" does not
    // count.
    return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DF1") == 0;
}

std::string upperOf(std::string s)
{
    // The cast to unsigned char matters: std::toupper is undefined for negative values, which a
    // plain char above 127 may have.
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), static_cast<size_t>(s.length()));
}

// The display name of a folder file: its upper-case name without ".DF1".
std::string displayNameOf(const std::string& path)
{
    // Only the last part of the path counts: "icons/Tools.df1" becomes "TOOLS".
    std::string upper = upperOf(std::filesystem::path(path).filename().string());
    return endsWithDf1(upper) ? upper.substr(0, upper.size() - 4) : upper;
}

// Takes an upper-case name. These two are kept out of the folder's files, both when listing and
// when opening one.
bool isPictureFileName(const std::string& upper) { return upper == "RIZURUVI.DF1" || upper == "USERPIC.DF1"; }

void setCell(qlist& list, int32_t row, int column, const std::string& text)
{
    fldvalbuf v;
    v.setCharData(STRtagOs, text.data(), static_cast<int32_t>(text.size()), 0);
    list.putColVal(row, column, v);
}

// Has to run before the file is closed, as pages are matched by the file pointer. The null library
// makes the cursor side match by file too.
void dropFilePages(const void* file)
{
    ICNdropPages(cache().list, [file](const ICNpage& p) { return p.file == file; });
    ICNdropCursorPages(nullptr, file);
}

void showProgress(const std::function<void(const strxxx&)>& progress, int text, int number)
{
    if (!progress)
        return;
    str255 message;
    RESloadString(text, message);
    // A number of 0 shows the text alone. If insertstr reports that it did not insert the number,
    // it is added at the end.
    if (number > 0) {
        str80 n;
        stri(number, n);
        if (!message.insertstr(n))
            message.concat(n);
    }
    progress(message);
}

}  // namespace

ICNpage::~ICNpage() { freeBitmaps(); }

// Id 0 marks an empty entry, so asking for 0 finds nothing. The pointer returned still belongs to
// the page.
ICNentry* ICNpage::find(uint32_t id)
{
    for (auto& e : entries) {
        if (e->id == id && id != 0)
            return e.get();
    }
    return nullptr;
}

ICNfiles& ICNfileList() { return cache().files; }

const ICNiconFile* ICNlibraryFile(const libfile* library)
{
    for (const ICNiconFile& f : cache().files.libraries) {
        if (f.library == library)
            return &f;
    }
    return nullptr;
}

// Pages without an owner serve everyone. A library with no icon file on record does not.
bool ICNservesEveryone(const libfile* owner)
{
    if (!owner)
        return true;
    const ICNiconFile* f = ICNlibraryFile(owner);
    return f && f->shared;
}

// The library must not be null. Order of preference: the linked library, if still registered, then
// the library's icon library, then the library itself.
libfile* ICNfirstOwner(libfile* library)
{
    if (library->linkedLibrary && libfile::isRegistered(library->linkedLibrary))
        return library->linkedLibrary;
    if (libfile* icons = libfile::iconLibrary(library))
        return icons;
    return library;
}

bool ICNlinkedSearchAllowed() { return !linkedSearchForbidden; }

// Returns the former setting so that a caller can put it back, which lets such sections nest.
bool ICNforbidLinkedSearch(bool forbid)
{
    bool old = linkedSearchForbidden;
    linkedSearchForbidden = forbid;
    return old;
}

// The largest size wins if several bits are set: 0x60000000 gives 3, while 0x20000064 gives 2.
int ICNsizeKindOfId(uint32_t id)
{
    if (id & 0x40000000u)
        return 3;
    if (id & 0x20000000u)
        return 2;
    return id & 0x10000000u ? 1 : 0;
}

// The unsigned subtraction wraps around: id 100 with kind 2 becomes 0xA0000064, in which
// ICNsizeKindOfId finds the 0x20000000 bit and answers 2. This works for ids whose top four bits
// are clear.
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

// Never returns null, and each call is to be matched by ICNrelease. The alternative replaces only
// an id of 0; it is not tried when the lookup finds nothing or when the id consists of size bits
// alone.
ICNentry* ICNgetIcon(uint32_t id, uint32_t alternative, libfile* library)
{
    if (id == 0)
        id = alternative;
    id &= 0x0FFFFFFF;
    if (id == 0)
        return ICNdefaultEntry();
    // A library no longer registered is treated as none, so its pointer is not carried into the
    // lookup.
    if (library && !libfile::isRegistered(library))
        library = nullptr;
    ICNentry* e = ICNlookup(cache().list, id, library, unusedPagesKept, loadInto);
    return e ? e : ICNdefaultEntry();
}

void ICNrelease(ICNentry* entry)
{
    // Null and entries without a page are ignored, so callers can release whatever ICNgetIcon gave
    // them.
    if (entry && entry->page)
        ICNreleasePage(cache().list, entry->page);
}

bool ICNhasImage(const ICNentry* entry, int kind)
{
    // Tested before the entry, so kind 0 is true even for a null entry.
    if (kind == 0)
        return true;
    if (!entry || !entry->page || kind < 0 || kind > 3)
        return false;
    // Relies on the three kind flags being consecutive bits: kind 3 tests ICNpageKind1 shifted by
    // 2.
    return (entry->page->flags & (ICNpageKind1 << (kind - 1))) != 0;
}

bool ICNhasStates(const ICNentry* entry, bool flag)
{
    if (!entry || !entry->page)
        return false;
    // With flag false the answer is true for any entry that has a page.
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

// Adding a library twice changes nothing, so there is at most one record for each. The file
// obtained is closed by ICNremoveLibrary or ICNclose.
void ICNaddLibrary(libfile* library)
{
    if (!library || ICNlibraryFile(library) || !services().iconFileOfLibrary)
        return;
    if (void* file = services().iconFileOfLibrary(*library)) {
        ICNiconFile f;
        f.file = file;
        f.library = library;
        cache().files.libraries.push_back(std::move(f));
    }
}

// Drops icon and cursor pages only; the library's record and its open file stay.
void ICNdropLibraryPages(libfile* library)
{
    ICNdropPages(cache().list, [library](const ICNpage& p) { return p.owner == library; });
    ICNdropCursorPages(library, nullptr);
}

void ICNremoveLibrary(libfile* library)
{
    if (!library)
        return;
    // Pages go before their file is closed, since they still refer to it.
    ICNdropLibraryPages(library);
    auto& files = cache().files.libraries;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it->library == library) {
            closeFile(it->file);
            files.erase(it);
            // Leaving the loop is required, because erase has made the iterator invalid; there is
            // no second record to find.
            break;
        }
    }
}

void ICNsetSharesIcons(libfile* library, bool on)
{
    // Has no effect for a library that ICNaddLibrary has not recorded.
    for (ICNiconFile& f : cache().files.libraries) {
        if (f.library == library)
            f.shared = on;
    }
}

void ICNreloadFile(void* file)
{
    if (!file)
        return;
    for (auto& page : cache().list.pages) {
        // A page that can no longer be read stays in the list, so entries still held remain valid;
        // page id -1 and flags 0 take away its identity and kinds.
        if (page->file == file && !loadInto(*page))
            page->pageId = -1, page->flags = 0;
    }
    ICNreloadCursorPages(file, {});
}

void ICNreloadAll(const std::function<void(const strxxx& text)>& progress)
{
    int number = 0;
    for (auto& page : cache().list.pages) {
        showProgress(progress, 14390, ++number);
        if (!loadInto(*page))
            page->pageId = -1, page->flags = 0;
    }
    // The callback's own count is ignored so that the numbering runs on: after 3 icon pages the
    // first cursor page shows 4.
    ICNreloadCursorPages(nullptr, [&](int) { showProgress(progress, 14390, ++number); });
    showProgress(progress, 14391, 0);
    // Windows and toolbars come after all pages are reloaded, so that they pick up the new
    // pictures.
    if (services().redrawAllWindows)
        services().redrawAllWindows();
    if (services().refreshToolbars)
        services().refreshToolbars();
    showProgress(progress, 14392, 0);
}

// Opening a file already open returns true without opening it again; closing one that is not open
// returns false. Paths are compared as exact text, so two spellings of one file count as
// different.
bool ICNopenFolderFile(const strxxx& path, bool open)
{
    auto& folder = cache().files.folder;
    std::string p = textOf(path);
    auto it = std::find_if(folder.begin(), folder.end(), [&p](const ICNiconFile& f) { return f.path == p; });
    if (!open) {
        if (it == folder.end())
            return false;
        // The pages are dropped while the file pointer is still valid, then the file is closed,
        // then the record goes.
        dropFilePages(it->file);
        closeFile(it->file);
        folder.erase(it);
        return true;
    }
    if (it != folder.end())
        return true;
    std::string name = upperOf(std::filesystem::path(p).filename().string());
    if (isPictureFileName(name))
        return false;
    void* file = openFile(path, false);
    if (!file)
        return false;
    ICNiconFile f;
    f.file = file;
    f.path = p;
    std::string display = displayNameOf(p);
    f.displayName.set(display.c_str(), STRtagOs);
    folder.push_back(std::move(f));
    return true;
}

void ICNlistIconFiles(qlist& list)
{
    str255 folder;
    FILEprogramFolder(folder);
    str255 sub;
    RESloadString(4452, sub);
    folder.concat(sub);
    std::string path = textOf(folder);
    // Removes trailing slashes so that joining with "/" below gives a single one, but leaves a
    // lone "/" intact.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::error_code ec;
    std::vector<std::pair<std::string, std::string>> rows;  // name without ".DF1", path
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& item : std::filesystem::directory_iterator(path, ec)) {
        std::string name = item.path().filename().string();
        std::string upper = upperOf(name);
        if (!endsWithDf1(upper) || isPictureFileName(upper) || !item.is_regular_file(ec))
            continue;
        rows.emplace_back(upper.substr(0, upper.size() - 4), path + "/" + name);
    }
    // A directory is read in no particular order; sorting by name, then path, fixes the order in
    // which ICNinit opens the files.
    std::sort(rows.begin(), rows.end());
    for (const auto& [name, file] : rows) {
        int32_t row = 0;
        // A nonzero result means no row was added; the rows so far stay in the list.
        if (list.addRow(&row))
            break;
        setCell(list, row, 1, file);
        setCell(list, row, 2, name);
    }
    list.unloadRow();
}

void ICNinit()
{
    // Closing first makes a repeated call start afresh. It also drops the library records, so
    // libraries have to be added again afterwards.
    ICNclose();
    ICNfiles& files = cache().files;
    for (auto [text, file] : {std::pair{3299, &files.pictureA}, std::pair{3298, &files.pictureB}}) {
        str255 name;
        RESloadString(text, name);
        FILEprogramRelative(name);
        // A failure is shown for these two, unlike for the folder's files. The record stays in
        // place with a null file.
        file->file = openFile(name, true);
    }
    ICNinitCursors();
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
        // A folder file that does not open is skipped without a message and gets no record.
        if (void* file = openFile(path, false)) {
            ICNiconFile f;
            f.file = file;
            f.displayName = name;
            f.path = textOf(path);
            files.folder.push_back(std::move(f));
        }
    }
}

// Pages are destroyed before the files they refer to are closed, and with them every entry they
// own, so no entry pointer may be used afterwards.
void ICNclose()
{
    iconCache& c = cache();
    c.list.pages.clear();
    c.list.released.clear();
    ICNcloseCursors();
    ICNfiles& files = c.files;
    closeFile(files.pictureA.file);
    closeFile(files.pictureB.file);
    // Resetting the records clears the file pointers, so a second ICNclose does not close the same
    // files again.
    files.pictureA = ICNiconFile();
    files.pictureB = ICNiconFile();
    for (ICNiconFile& f : files.libraries)
        closeFile(f.file);
    for (ICNiconFile& f : files.folder)
        closeFile(f.file);
    files.libraries.clear();
    files.folder.clear();
}

int ICNpageCount() { return static_cast<int>(cache().list.pages.size()); }
int ICNreleasedCount() { return static_cast<int>(cache().list.released.size()); }
