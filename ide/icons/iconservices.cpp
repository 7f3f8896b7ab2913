// The icon file layer for the icon cache: see iconservices.h.
#include "ide/icons/iconservices.h"

#include <algorithm>

#include "ide/icons/iconfile.h"
#include "ide/icons/iconformat.h"
#include "ide/icons/iconeditor.h"
#include "ide/icons/iconstable.h"
#include "library/libfile.h"
#include "os/surface.h"

namespace {

// The handles are plain iconfile pointers with two kinds of owner: a file from ICFserviceOpen
// belongs to the caller, one from ICFserviceOfLibrary to the table registry. ICFserviceClose tells
// them apart by table().
iconfile* fileOf(void* file) { return static_cast<iconfile*>(file); }

}  // namespace

void* ICFserviceOpen(const strxxx& path, int& error)
{
    auto file = std::make_unique<iconfile>();
    // Any error leaves the file to the unique_ptr, which deletes it; only a success releases it to
    // the caller.
    error = file->open(path, true);
    return error ? nullptr : file.release();
}

void* ICFserviceOfLibrary(libfile& library)
{
    auto* app = dynamic_cast<tqappfile*>(&library);
    if (!app || !app->isOpen())
        return nullptr;
    // ICTcreate answers an existing table, so repeated calls for a library give the same handle.
    ICTcreate(*app);
    return ICTfile(*app);
}

void ICFserviceClose(void* file)
{
    iconfile* f = fileOf(file);
    if (!f)
        return;
    if (iconstable* table = f->table()) {
        // The library closes: the icon editor lets its table go before the table does.
        ICElibraryClosing(table->library());
        // This destroys f together with its table, so the handle is dead afterwards and must not
        // be deleted here.
        ICTforget(table->library());
    }
    else
        delete f;
}

int ICFserviceFind(void* file, uint32_t id, int32_t& page)
{
    return file ? fileOf(file)->findIconPage(id, page) : ICFnotFound;
}

int ICFserviceReadPage(void* file, int32_t page, uint32_t& flags, strxxx& name)
{
    iconfile* f = fileOf(file);
    // The current-page getters below depend on this load. On failure flags and name stay
    // untouched.
    if (!f || f->loadPage(page) != ICFfound)
        return ICFnotFound;
    flags = f->currentFlags();
    name = f->currentName();
    return ICFfound;
}

void ICFserviceReadLookup(void* file, int32_t page, std::vector<LIBservices::iconLookup>& out)
{
    out.clear();
    iconfile* f = fileOf(file);
    if (!f || f->loadPage(page) != ICFfound)
        return;
    bool alpha = f->currentFlags() & ICFpageAlpha;
    ICFpageEntries entries;
    f->readPageIcons(entries, page);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Empty cells are skipped but still counted: ids 0, 1710, 0, 1711 give positions 1 and 3.
        const ICFpageEntry& e = entries[i];
        if (!e.id)
            continue;
        LIBservices::iconLookup l;
        l.id = e.id;
        l.position = int(i);
        l.defaultKind = std::clamp(e.defSize, 1, 3);
        l.width = e.origWidth;
        l.height = e.origHeight;
        l.flags = e.flags;
        l.alpha = alpha;
        out.push_back(l);
    }
}

std::shared_ptr<os::Surface> ICFservicePicture(void* file, int32_t page, bool alpha)
{
    iconfile* f = fileOf(file);
    // Asking for the alpha picture of a page without ICFpageAlpha gives null, not the normal
    // picture.
    if (!f || f->loadPage(page) != ICFfound || (alpha && !(f->currentFlags() & ICFpageAlpha)))
        return nullptr;
    handle bytes;
    f->getPagePicture(bytes, alpha);
    return ICFreadPagePicture(bytes.data(), bytes.size(), f->currentFlags());
}
