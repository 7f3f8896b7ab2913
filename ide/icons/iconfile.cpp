// iconfile: see iconfile.h.
#include "ide/icons/iconfile.h"

#include <algorithm>
#include <cstring>

#include "core/strings.h"
#include "ide/icons/icondatafile.h"
#include "ide/icons/iconstable.h"
#include "os/color.h"

namespace {

// Forwards icon and page work to whichever store is in force, a bound table or an opened data
// file, which store() picks afresh on each call. Page lookups and successful saves set the current
// page (pageId_, flags_, name_), and later calls lean on it: savePage writes flags_,
// getPagePicture reads by pageId_, and cropPageBitmap takes its size from flags_. So load a page,
// or set its flags, before saving. Working pictures go from makePageBitmaps through
// saveWorkingBitmaps, which crops, encodes and stores them.
const unsigned char* hotspotBytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Case-insensitive order of page names.
bool nameBefore(const strxxx& a, const strxxx& b) { return a.compare(b, true) < 0; }

}  // namespace

// The table is borrowed, not owned, and must outlive this object because the destructor calls it
// again.
iconfile::iconfile(iconstable* table) : table_(table)
{
    if (table_)
        table_->setOwner(this);
}

iconfile::~iconfile()
{
    close();
    if (table_)
        table_->setOwner(nullptr);
}

ICFstore* iconfile::store() const
{
    // A bound table always wins; until it is loaded the answer is null, with no fallback to file_.
    // The pointer is borrowed and dies with close(), so fetch it again after reopening.
    if (table_)
        return table_->isLoaded() ? table_ : nullptr;
    return file_.get();
}

int iconfile::open(const strxxx& path, bool readOnly)
{
    // Runs before anything can fail, so even a failed open drops the previous file, the current
    // page and unsaved working pictures.
    close();
    if (table_)
        return ICFnotFound;
    int error = 0;
    file_ = ICFopenDataFile(path, readOnly, error);
    if (!file_)
        return error ? error : ICFnotFound;
    path_.assign(reinterpret_cast<const char*>(path.chars()), size_t(path.length()));
    return 0;
}

int iconfile::create(const strxxx& path)
{
    close();
    if (table_)
        return ICFnotFound;
    if (int e = ICFcreateDataFile(path))
        return e;
    // The new file is left open for writing. A failure to open it is reported as 1, whatever code
    // open gave.
    return open(path) ? ICFnotFound : 0;
}

// Resets only this object's own state. A bound table stays attached, so isOpen() can still be true
// afterwards.
void iconfile::close()
{
    file_.reset();
    path_.clear();
    pageId_ = 0;
    flags_ = 0;
    normal_.reset();
    alpha_.reset();
}

// ---- icons

int iconfile::putIcon(int32_t defSize, uint32_t oldId, uint32_t newId, int32_t page, int32_t position,
                      const ICFhotspots* hotspots, bool isNew, int32_t origWidth, int32_t origHeight)
{
    ICFstore* s = store();
    if (!s)
        return ICFnotFound;
    // Must come before the oldId test: changeIcon(1, 5, 0, nullptr) ends here and deletes icon 5.
    if (!isNew && newId == 0)
        return s->deleteIcon(oldId);
    if (oldId == 0)
        isNew = true;
    ICFiconRecord r;
    if (!isNew) {
        // Starting from the stored record keeps everything the caller does not pass, such as the
        // flags. The page and position arguments are ignored on this path.
        if (s->findIcon(oldId, r) != ICFfound)
            return ICFnotFound;
    } else {
        r.page = page;
        r.position = position;
    }
    r.defSize = defSize;
    // Ids are stored without their upper bits, so 0x10000005 is kept as 5, the form lookups use.
    r.id = newId & ICFidMask;
    if (origWidth >= 0)
        r.origWidth = origWidth;
    if (origHeight >= 0)
        r.origHeight = origHeight;
    if (hotspots)
        r.hotspots = ICFwriteHotspots(*hotspots);
    return isNew ? s->insertIcon(r) : s->updateIcon(oldId, r);
}

int iconfile::addIcon(int32_t defSize, uint32_t newId, int32_t page, int32_t position, const ICFhotspots* hotspots,
                      int32_t origWidth, int32_t origHeight)
{
    return putIcon(defSize, 0, newId, page, position, hotspots, true, origWidth, origHeight);
}

int iconfile::changeIcon(int32_t defSize, uint32_t oldId, uint32_t newId, const ICFhotspots* hotspots)
{
    // The zeros for page and position matter only when oldId is 0, since putIcon then inserts a
    // new record with them.
    return putIcon(defSize, oldId, newId, 0, 0, hotspots, false, -1, -1);
}

int iconfile::setIconFlags(uint32_t id, uint32_t flags, const ICFhotspots* hotspots)
{
    ICFstore* s = store();
    ICFiconRecord r;
    if (!s || s->findIcon(id, r) != ICFfound)
        return ICFnotFound;
    // Replaces the whole flags word. To change one bit, read the record first and pass the other
    // bits back.
    r.flags = flags;
    if (hotspots)
        r.hotspots = ICFwriteHotspots(*hotspots);
    return s->updateIcon(id, r);
}

int iconfile::findIcon(uint32_t id, ICFiconRecord& out)
{
    ICFstore* s = store();
    return s && (id & ICFidMask) ? s->findIcon(id & ICFidMask, out) : ICFnotFound;
}

int iconfile::findIconPage(uint32_t id, int32_t& page)
{
    ICFiconRecord r;
    if (findIcon(id, r) != ICFfound)
        return ICFnotFound;
    page = r.page;
    return ICFfound;
}

void iconfile::readPageIcons(ICFpageEntries& entries, int32_t page)
{
    // Done before the store is checked, so the caller never sees entries left from another page.
    entries.fill(ICFpageEntry{});
    ICFstore* s = store();
    if (!s)
        return;
    ICFpageRow row;
    bool picturePage = s->findPage(page, row) == ICFfound && (row.flags & ICFpagePicture);
    std::vector<ICFiconRecord> records;
    s->icons(page, records);
    int taken = 0;
    for (const ICFiconRecord& r : records) {
        if (r.id == 0)
            continue;
        // Positions count from 1 and the array from 0: 1 goes to entry 0, 20 to entry 19, and
        // stray values such as 0 or 25 land on the nearest end. When two records share a position,
        // the later one wins.
        size_t at = size_t(std::clamp(r.position, 1, ICFpositions) - 1);
        ICFpageEntry& e = entries[at];
        e.id = r.id;
        e.defSize = r.defSize;
        // A width of -1, meaning none stored, becomes 0, and 40000 becomes 32767, so the cast to
        // 16 bits cannot wrap.
        e.origWidth = int16_t(std::clamp(r.origWidth, 0, 0x7FFF));
        e.origHeight = int16_t(std::clamp(r.origHeight, 0, 0x7FFF));
        e.flags = r.flags;
        e.hotspots = ICFreadHotspots(hotspotBytes(r.hotspots), int32_t(r.hotspots.size()));
        // A picture page yields just its first icon with a non-zero id.
        if (++taken >= ICFpositions || picturePage)
            break;
    }
}

int iconfile::deletePageIcons(int32_t page)
{
    ICFstore* s = store();
    if (!s)
        return ICFnotFound;
    std::vector<ICFiconRecord> records;
    // The list is taken in full before the first delete, so deleting cannot disturb the walk. Page
    // -1 would select every icon in the store.
    s->icons(page, records);
    for (const ICFiconRecord& r : records) {
        int e = s->deleteIcon(r.id);
        // An icon that is already gone does not stop the loop; any other error does, leaving the
        // remaining icons in place.
        if (e != ICFfound && e != ICFnotFound)
            return e;
    }
    return 0;
}

std::vector<uint32_t> iconfile::listIcons(int32_t page, uint32_t flagMask)
{
    std::vector<uint32_t> out;
    ICFstore* s = store();
    if (!s)
        return out;
    // loadPage makes this the current page as a side effect. One shared bit satisfies the mask
    // here, while listPages wants them all; page -1 skips both tests.
    if (page != -1 && (loadPage(page) != ICFfound || (flagMask && !(flags_ & flagMask))))
        return out;
    std::vector<ICFiconRecord> records;
    s->icons(page, records);
    for (const ICFiconRecord& r : records)
        if (r.id)
            out.push_back(r.id);
    return out;
}

// ---- pages

int iconfile::loadPage(int32_t page)
{
    ICFstore* s = store();
    ICFpageRow row;
    if (!s || s->findPage(page, row) != ICFfound) {
        // Only the flags are cleared on failure; the id and name still belong to the page loaded
        // before, so test the result before using them.
        flags_ = 0;
        return ICFnotFound;
    }
    pageId_ = row.id;
    flags_ = row.flags;
    name_ = row.name;
    return ICFfound;
}

// The first match in page id order wins. Unlike loadPage, a miss leaves the current page and its
// flags untouched.
int iconfile::findPageByName(const strxxx& name)
{
    ICFstore* s = store();
    if (!s)
        return ICFnotFound;
    std::vector<ICFpageRow> rows;
    s->pages(rows);
    for (const ICFpageRow& row : rows) {
        if (row.name.compare(name, true) == 0) {
            pageId_ = row.id;
            flags_ = row.flags;
            name_ = row.name;
            return ICFfound;
        }
    }
    return ICFnotFound;
}

void iconfile::getPagePicture(handle& out, bool alpha)
{
    out.setSize(0);
    if (ICFstore* s = store())
        s->pagePicture(pageId_, alpha, out);
}

int iconfile::savePage(const strxxx* name, int32_t& page, const handle* picture, bool isNew, bool alpha)
{
    ICFstore* s = store();
    if (!s)
        return ICFnotFound;
    // The flags written are the current ones, not an argument, so they must already belong to this
    // page. For a new page the store puts the id into page.
    int e = s->writePage(page, isNew, name, flags_, picture, alpha);
    if (e == 0 || e == ICFfound) {
        pageId_ = page;
        if (name)
            name_ = *name;
    }
    return e;
}

int32_t iconfile::nextPageId()
{
    ICFstore* s = store();
    return s ? s->nextPageId() : 0;
}

int iconfile::renamePage(const strxxx& name, int32_t page)
{
    // Needed for its side effect: without it savePage would write another page's flags over this
    // one.
    if (loadPage(page) != ICFfound)
        return ICFnotFound;
    return savePage(&name, page, nullptr, false, false);
}

int iconfile::deletePage(int32_t page)
{
    ICFstore* s = store();
    if (!s)
        return ICFnotFound;
    // The page goes first, so if that fails its icons are untouched. If an icon then fails to go,
    // the page is already deleted and the error is returned.
    int e = s->deletePage(page);
    if (e != ICFfound)
        return e;
    if (int d = deletePageIcons(page))
        return d;
    return ICFfound;
}

std::vector<ICFpageRow> iconfile::listPages(bool sorted, uint32_t flagMask, bool all)
{
    std::vector<ICFpageRow> rows, out;
    if (ICFstore* s = store())
        s->pages(rows);
    const uint32_t kinds = ICFpageRows | ICFpageCells;
    for (ICFpageRow& row : rows) {
        // With a mask of the 16 and 32 row bits, a page having 16, 32 and 48 stays and one having
        // only 16 is dropped. A mask without row or cell bits lets every page through, and all
        // counts only when the mask is 0.
        if (flagMask ? (row.flags & flagMask & kinds) != (flagMask & kinds) : (row.flags & ICFpageCells) && !all)
            continue;
        if (!sorted) {
            out.push_back(std::move(row));
            continue;
        }
        // Inserts before the first name that sorts strictly later, so names equal but for case
        // keep page id order.
        auto at = std::find_if(out.begin(), out.end(), [&](const ICFpageRow& r) { return nameBefore(row.name, r.name); });
        out.insert(at, std::move(row));
    }
    return out;
}

// ---- working pictures

void iconfile::makePageBitmaps(int32_t width, int32_t height, uint32_t flags)
{
    normal_ = std::make_shared<os::Surface>(std::max(width, 1), std::max(height, 1), 32, os::kWhitePixel);
    if (flags & ICFpageAlpha) {
        alpha_ = std::make_shared<os::Surface>(std::max(width, 1), std::max(height, 1), 32, os::Pixel(0xFFFFFFFFu));
        alpha_->setHasAlpha(true);
    }
}

std::shared_ptr<os::Surface> iconfile::cropPageBitmap(const os::Surface& full) const
{
    int32_t width = 0, height = 0, x = 0, y = 0;
    ICFstoredSize(flags_, width, height);
    ICFstoredOrigin(flags_, x, y);
    if (width <= 0 || height <= 0)
        return nullptr;
    auto out = std::make_shared<os::Surface>(width, height, 32, os::kWhitePixel);
    // Corners are inclusive, hence the -1. A page with only 32x32 cells has size 640x32 and origin
    // 320,0, so columns 320 to 959 and rows 0 to 31 are copied.
    ICFcopyRect(full, qrect{x, y, x + width - 1, y + height - 1}, *out, 0, 0);
    out->setHasAlpha(full.hasAlpha());
    return out;
}

int iconfile::savePageBitmap(const os::Surface& picture, int32_t& page, bool alpha)
{
    std::shared_ptr<os::Surface> stored;
    const os::Surface* source = &picture;
    // Picture and cell pages are stored as they come; row pages are cut down to the bands their
    // flags name.
    if (!(flags_ & (ICFpagePicture | ICFpageCells))) {
        stored = cropPageBitmap(picture);
        if (!stored)
            return ICFnotFound;
        source = stored.get();
    }
    handle bytes;
    if (!ICFencodePagePicture(*source, flags_, alpha, bytes))
        return ICFnotFound;
    return savePage(nullptr, page, &bytes, false, alpha);
}

int iconfile::saveWorkingBitmaps(int32_t& page, const strxxx* name, int which, bool& isNew)
{
    for (int pass : {0, 1}) {
        if (which != 15 && which != pass)
            continue;
        std::shared_ptr<os::Surface>& bitmap = pass ? alpha_ : normal_;
        if (!bitmap)
            continue;
        int e = 0;
        // savePageBitmap only updates an existing page, so a new one is first inserted without a
        // picture. With which 15 and both pictures present, pass 0 inserts and stores the normal
        // one, and pass 1 only adds the alpha one.
        if (isNew) {
            e = savePage(name, page, nullptr, true, false);
            if (e)
                return e;
            isNew = false;
        }
        e = savePageBitmap(*bitmap, page, pass == 1);
        // Freed before the result is checked, so the picture is gone even when saving failed.
        bitmap.reset();
        if (e && e != ICFfound)
            return e;
    }
    return 0;
}

// ---- copying

bool iconfile::copyLookup(iconfile& target, const std::function<void(const std::string&)>& progress)
{
    ICFstore *from = store(), *to = target.store();
    if (!from || !to)
        return false;
    std::vector<ICFiconRecord> records;
    from->icons(-1, records);
    for (const ICFiconRecord& r : records) {
        if (progress)
            progress(std::to_string(r.id));
        // Stops at the first failure; records already inserted stay in the target.
        if (int e = to->insertIcon(r); e != 0 && e != ICFfound)
            return false;
    }
    return true;
}

bool iconfile::copyPages(iconfile& target, const std::function<void(const std::string&)>& progress)
{
    ICFstore *from = store(), *to = target.store();
    if (!from || !to)
        return false;
    std::vector<ICFpageRow> rows;
    from->pages(rows);
    for (const ICFpageRow& row : rows) {
        if (progress) {
            // Converts a copy, so the row handed to the target keeps its name as stored.
            str255 name(row.name);
            name.convertCharset(STRtagInternal);
            progress(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())));
        }
        handle normal, alpha;
        from->pagePicture(row.id, false, normal);
        from->pagePicture(row.id, true, alpha);
        // Keeping the page id matters because the icon records copied by copyLookup refer to their
        // page by it.
        if (to->insertPageAs(row, normal, alpha) != 0)
            return false;
    }
    return true;
}
