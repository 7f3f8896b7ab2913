// The icon cache's mouse cursors: cursor pages found and loaded like icon pages (up to 10 unused
// ones stay), and the built-in page of the system's standard cursors.
//
// A cursor page is a page with flag 0x80 whose first four icons become cursors of the system's
// cursor size (16 or 32 pixels square) cut from the page picture's cursor sets. The built-in page
// maps ids n x 0x01000000 (n = 1 to 27) to the standard cursors 1 to 27; cursors of ids whose low
// 24 bits are 0 are never destroyed.
#include <algorithm>
#include <memory>

#include "library/iconcache.h"
#include "library/libbase.h"
#include "library/services.h"
#include "os/bitmap.h"
#include "os/surface.h"
#include "platform/gdibitmaps.h"

namespace {

constexpr size_t unusedCursorPagesKept = 10;
constexpr int standardCursors = 27;
constexpr size_t cursorsPerPage = 4;

struct cursorCache {
    ICNpageList<ICNcursorPage> list;
    ICNcursorPage builtIn;
    ICNcursor empty;
};

cursorCache& cursors()
{
    static cursorCache c;
    return c;
}

const LIBservices& services() { return LIBserviceTable(); }

bool isStandardId(uint32_t id) { return (id & 0xFFFFFF) == 0 && id >> 24 >= 1 && id >> 24 <= standardCursors; }

// A square of the picture (or mask) as a bitmap of its own.
os::Handle cut(const os::Surface& from, const qrect& cell, int32_t size, int depth)
{
    auto out = std::make_shared<os::Surface>(size, size, depth, os::kWhitePixel);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            int32_t sx = cell.left + x, sy = cell.top + y;
            if (sx < from.width() && sy < from.height())
                out->set(x, y, from.get(sx, sy));
        }
    }
    return os::bitmapFromSurface(out);
}

// Cursor i of the page made anew; one still held keeps its place.
void makeCursor(ICNcursorPage& page, size_t i, const LIBservices::iconLookup& lookup, const os::Surface& picture,
                const os::Surface& mask)
{
    // The system's cursor size: 16 or 32 pixels square.
    int32_t size = os::kCursorSize >= 32 ? 32 : 16;
    int position = std::clamp(lookup.position, 0, 19);  // a page holds 20 icons
    qrect cell = ICNcursorCell(position * 4 + (size == 32 ? 2 : 0));
    os::Handle image = cut(picture, cell, size, 32);
    os::Handle bits = cut(mask, cell, size, 1);
    qpoint hot;
    if (i >= page.cursors.size())
        page.cursors.push_back(std::make_unique<ICNcursor>());
    ICNcursor& c = *page.cursors[i];
    c.page = &page;
    c.id = lookup.id & 0x0FFFFFFF;
    c.handle = GDIcreateCursor(&hot, image, bits);
    os::deleteObject(image);
    os::deleteObject(bits);
}

bool loadInto(ICNcursorPage& page)
{
    const LIBservices& s = services();
    page.freeCursors();
    uint32_t flags = 0;
    str255 name;
    if (!s.iconFileReadPage || s.iconFileReadPage(page.file, page.pageId, flags, name) != ICNfound)
        return false;
    if (flags & ICNpageCursors)
        flags |= ICNpageKind1 | ICNpageKind2;
    page.flags = flags;
    page.name = name;
    std::shared_ptr<os::Surface> picture =
        s.iconFilePicture ? s.iconFilePicture(page.file, page.pageId, false) : nullptr;
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        return true;
    std::shared_ptr<os::Surface> mask = ICNmaskOf(*picture, flags);
    page.image = os::bitmapFromSurface(std::make_shared<os::Surface>(*picture));
    page.mask = os::bitmapFromSurface(mask);
    if (!(flags & ICNpageCursors))
        return true;
    std::vector<LIBservices::iconLookup> lookups;
    if (s.iconFileReadLookup)
        s.iconFileReadLookup(page.file, page.pageId, lookups);
    for (size_t i = 0; i < lookups.size() && i < cursorsPerPage; ++i)
        makeCursor(page, i, lookups[i], *picture, *mask);
    return true;
}

}  // namespace

ICNcursorPage::~ICNcursorPage() { freeCursors(); }

void ICNcursorPage::freeCursors()
{
    for (auto& c : cursors) {
        if (c->handle && !isStandardId(c->id) && c->handle > standardCursors)
            GDIdeleteCursor(c->handle);
        c->handle = 0;
        c->id = 0;
    }
    for (os::Handle* h : {&image, &mask}) {
        if (*h)
            os::deleteObject(*h);
        *h = 0;
    }
}

ICNcursor* ICNcursorPage::find(uint32_t id)
{
    for (auto& c : cursors) {
        if (c->id == id && id != 0 && c->handle)
            return c.get();
    }
    return nullptr;
}

void ICNinitCursors()
{
    ICNcloseCursors();
    cursorCache& c = cursors();
    for (int n = 1; n <= standardCursors; ++n) {
        auto cursor = std::make_unique<ICNcursor>();
        cursor->page = &c.builtIn;
        cursor->id = uint32_t(n) * 0x01000000u;
        cursor->handle = os::Handle(n);
        c.builtIn.cursors.push_back(std::move(cursor));
    }
}

void ICNcloseCursors()
{
    cursorCache& c = cursors();
    c.list.pages.clear();
    c.list.released.clear();
    c.builtIn.cursors.clear();
    c.builtIn.flags = 0;
    c.builtIn.useCount = 0;
}

void ICNdropCursorPages(const libfile* library, const void* file)
{
    ICNdropPages(cursors().list,
                 [library, file](const ICNcursorPage& p) { return library ? p.owner == library : p.file == file; });
}

int ICNreloadCursorPages(const void* file, const std::function<void(int)>& each)
{
    int n = 0;
    for (auto& page : cursors().list.pages) {
        if (file && page->file != file)
            continue;
        if (each)
            each(++n);
        if (!loadInto(*page))
            page->pageId = -1, page->flags = 0;
    }
    return n;
}

ICNcursor* ICNemptyCursor() { return &cursors().empty; }

ICNcursor* ICNgetCursor(uint32_t id, uint32_t alternative, libfile* library)
{
    if (id == 0)
        id = alternative;
    cursorCache& c = cursors();
    if (isStandardId(id)) {
        if (ICNcursor* standard = c.builtIn.find(id)) {
            ++c.builtIn.useCount;
            return standard;
        }
    }
    id &= 0x0FFFFFFF;
    if (id == 0)
        return ICNemptyCursor();
    if (library && !libfile::isRegistered(library))
        library = nullptr;
    ICNcursor* found = ICNlookup(c.list, id, library, unusedCursorPagesKept, loadInto);
    return found ? found : ICNemptyCursor();
}

void ICNreleaseCursor(ICNcursor* cursor)
{
    if (!cursor || !cursor->page)
        return;
    if (cursor->page == &cursors().builtIn) {
        --cursors().builtIn.useCount;
        return;
    }
    ICNreleasePage(cursors().list, cursor->page);
}

int ICNcursorPageCount() { return static_cast<int>(cursors().list.pages.size()); }
int ICNreleasedCursorCount() { return static_cast<int>(cursors().list.released.size()); }
