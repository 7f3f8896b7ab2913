// Inside the icon cache (icons.cpp, icondraw.cpp, iconcursors.cpp): the loaded pages, the cursor
// pages and the icon files they come from. Not for use outside these files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "library/icons.h"
#include "library/services.h"
#include "os/objects.h"
#include "platform/gdi.h"

class libfile;
namespace os {
class Surface;
}

// The icon file layer's answer for a page or icon found.
constexpr int ICNfound = 21;

// What an icon page and a cursor page share: where the page comes from and who holds it.
struct ICNpageHead {
    int32_t pageId = 0;
    void* file = nullptr;
    int32_t useCount = 0;
    uint32_t flags = 0;
    libfile* owner = nullptr;
    bool released = false;
    str255 name;
};

struct ICNpage : ICNpageHead {
    std::vector<std::unique_ptr<ICNentry>> entries;
    // The page picture and what is made of it (0 when the file gave no picture).
    os::Handle image = 0, mask = 0, disabled = 0, greyed = 0;
    bool alpha = false;
    os::Handle alphaImage = 0, alphaDisabled = 0, alphaBlended = 0;
    qrect imageRect;
    ~ICNpage();
    void freeBitmaps();
    ICNentry* find(uint32_t id);
};

struct ICNcursorPage : ICNpageHead {
    std::vector<std::unique_ptr<ICNcursor>> cursors;
    os::Handle image = 0, mask = 0;
    ~ICNcursorPage();
    void freeCursors();
    ICNcursor* find(uint32_t id);
};

struct ICNiconFile {
    void* file = nullptr;
    libfile* library = nullptr;  // a library's file
    bool shared = false;         // a library's that lets other libraries use its icons
    str255 displayName;          // a folder file's
    std::string path;            // a folder file's
};

// The icon files in search order and the libraries' options.
struct ICNfiles {
    ICNiconFile pictureA, pictureB;
    std::vector<ICNiconFile> libraries;
    std::vector<ICNiconFile> folder;
};
ICNfiles& ICNfileList();
// The icon file of a library (null when it has none open).
const ICNiconFile* ICNlibraryFile(const libfile* library);
// Whether a page of that owner serves lookups without a library (no owner, or a sharing one).
bool ICNservesEveryone(const libfile* owner);
// The first owner of a library's lookups: its linked library or its icon library, else itself.
libfile* ICNfirstOwner(libfile* library);
// Whether the calling thread lets lookups go on from a linked library to the library itself.
bool ICNlinkedSearchAllowed();

// The bitmaps of an icon page made from its file's pictures (the page's flags are read).
void ICNmakePageBitmaps(ICNpage& page);
// The cursors of a cursor page made from its file's picture and its lookup records.
void ICNmakePageCursors(ICNcursorPage& page);
// The mask of a page picture: white where it has the page's transparent colour (white, or green
// with page flag 0x20), black elsewhere.
std::shared_ptr<os::Surface> ICNmaskOf(const os::Surface& picture, uint32_t flags);
// The cell of a cursor set (index), 32 pixels square.
qrect ICNcursorCell(int index);

// Cursor pages: the cache's set-up (the built-in page) and release, dropping a library's or a
// file's, reloading them.
void ICNinitCursors();
void ICNcloseCursors();
void ICNdropCursorPages(const libfile* library, const void* file);
int ICNreloadCursorPages(const void* file, const std::function<void(int)>& each);

// ---- the page lists, shared by icon pages and cursor pages
template <class Page>
struct ICNpageList {
    std::vector<std::unique_ptr<Page>> pages;
    std::vector<std::unique_ptr<Page>> released;
};

// The item of a loaded page of that owner (or, with everyone, of a page that serves every
// lookup); its page's use count rises.
template <class Page>
auto ICNsearchLoaded(ICNpageList<Page>& list, uint32_t id, const libfile* owner, bool everyone)
    -> decltype(list.pages.front()->find(id))
{
    for (auto& page : list.pages) {
        if (everyone ? !ICNservesEveryone(page->owner) : page->owner != owner)
            continue;
        if (auto* item = page->find(id)) {
            ++page->useCount;
            return item;
        }
    }
    return nullptr;
}

// The page of a file: an unused page of the same owner, file and number again, else the last
// unused page loaded again in place when more than keptUnused are unused, else a new page.
// load reads the page (false when the file does not give it).
template <class Page>
auto ICNloadPage(ICNpageList<Page>& list, uint32_t id, void* file, int32_t pageId, libfile* owner, size_t keptUnused,
                 bool (*load)(Page&)) -> decltype(list.pages.front()->find(id))
{
    size_t unused = 0;
    Page* lastUnused = nullptr;
    for (auto& page : list.pages) {
        if (page->useCount >= 1)
            continue;
        ++unused;
        lastUnused = page.get();
        if (page->owner == owner && page->file == file && page->pageId == pageId) {
            auto* item = page->find(id);
            if (item)
                ++page->useCount;
            return item;
        }
    }
    Page* page = nullptr;
    bool made = false;
    if (unused > keptUnused) {
        page = lastUnused;
    } else {
        list.pages.push_back(std::make_unique<Page>());
        page = list.pages.back().get();
        made = true;
    }
    page->file = file;
    page->pageId = pageId;
    page->owner = owner;
    if (!load(*page)) {
        if (made) {
            list.pages.pop_back();
        } else {
            // A page whose file no longer gives it holds nothing; items still held keep their place.
            page->pageId = -1;
            page->flags = 0;
        }
        return nullptr;
    }
    auto* item = page->find(id);
    if (item)
        ++page->useCount;
    return item;
}

// A use of a page given back: a released page is freed with its last use.
template <class Page>
void ICNreleasePage(ICNpageList<Page>& list, Page* page)
{
    if (!page)
        return;
    --page->useCount;
    if (!page->released || page->useCount >= 1)
        return;
    for (auto it = list.released.begin(); it != list.released.end(); ++it) {
        if (it->get() == page) {
            list.released.erase(it);
            break;
        }
    }
}

// Takes the pages that match out of the cache: pages in use wait in the released list, the others
// are freed.
template <class Page, class Match>
void ICNdropPages(ICNpageList<Page>& list, Match match)
{
    std::vector<std::unique_ptr<Page>> kept;
    for (auto& page : list.pages) {
        if (!match(*page)) {
            kept.push_back(std::move(page));
        } else if (page->useCount >= 1) {
            page->released = true;
            list.released.push_back(std::move(page));
        }
    }
    list.pages = std::move(kept);
}

// The item of an id loaded from one icon file for an owner (null when the file lacks it).
template <class Page>
auto ICNloadFrom(ICNpageList<Page>& list, uint32_t id, const ICNiconFile& f, libfile* owner, size_t keptUnused,
                 bool (*load)(Page&)) -> decltype(list.pages.front()->find(id))
{
    const LIBservices& s = LIBserviceTable();
    int32_t pageId = 0;
    if (!f.file || !s.iconFileFind || s.iconFileFind(f.file, id, pageId) != ICNfound)
        return nullptr;
    return ICNloadPage(list, id, f.file, pageId, owner, keptUnused, load);
}

// The search of an id (bits 0 to 27, not 0): with a library, the loaded pages of its first owner
// and then (when the thread allows) of the library itself, then their files; then the pages that
// serve every lookup; then the program's picture files and the icon folder's files. Null when no
// file holds it.
template <class Page>
auto ICNlookup(ICNpageList<Page>& list, uint32_t id, libfile* library, size_t keptUnused, bool (*load)(Page&))
    -> decltype(list.pages.front()->find(id))
{
    if (library) {
        libfile* first = ICNfirstOwner(library);
        bool both = first != library && ICNlinkedSearchAllowed();
        if (auto* item = ICNsearchLoaded(list, id, first, false))
            return item;
        if (both) {
            if (auto* item = ICNsearchLoaded(list, id, library, false))
                return item;
        }
        for (libfile* owner : {first, library}) {
            if (const ICNiconFile* f = ICNlibraryFile(owner)) {
                if (auto* item = ICNloadFrom(list, id, *f, owner, keptUnused, load))
                    return item;
            }
            if (!both)
                break;
        }
    }
    if (auto* item = ICNsearchLoaded(list, id, nullptr, true))
        return item;
    ICNfiles& files = ICNfileList();
    for (const ICNiconFile* f : {&files.pictureB, &files.pictureA}) {
        if (auto* item = ICNloadFrom(list, id, *f, nullptr, keptUnused, load))
            return item;
    }
    for (const ICNiconFile& f : files.folder) {
        if (auto* item = ICNloadFrom(list, id, f, nullptr, keptUnused, load))
            return item;
    }
    return nullptr;
}
