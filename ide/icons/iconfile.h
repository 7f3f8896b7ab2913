// iconfile: the one object through which icons are read and written, bound to an icon data file
// that it opens itself or to the "#ICONS" table of a library (iconstable.h).
//
// An icon data file is a native data file with two file classes:
//   LOOKUP, one record per icon: 1 icon id (indexed), 2 page id (indexed), 3 position 1 to 20,
//     4 default size class, 5 and 6 the source picture's width and height, 7 the flags word,
//     8 the hot spots (16 bytes, iconformat.h);
//   PAGES, one record per page: 1 page id (indexed), 2 page flags, 3 name, 4 the page picture,
//     5 the alpha picture.
// Icon ids are looked up by their low 28 bits; a new page takes the highest page id plus 1.
//
// Both kinds of store answer the same data operations (ICFstore); this object adds what they
// share: the current page (flags and name loaded by every page lookup), the 20 entries of a page,
// page lists, and the working pictures of the page being edited and their saving.
//
// Status results: 21 found, 1 not found or failed, else the data manager's error.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/strings.h"
#include "ide/icons/iconformat.h"
#include "os/surface.h"

inline constexpr int ICFfound = 21;
inline constexpr int ICFnotFound = 1;

// One LOOKUP record (or "#ICONS" icon row). origWidth and origHeight are -1 where the store has
// none; hotspots holds the stored bytes as they are.
struct ICFiconRecord {
    uint32_t id = 0;
    int32_t page = 0;
    int32_t position = 0;
    int32_t defSize = 1;
    int32_t origWidth = -1;
    int32_t origHeight = -1;
    uint32_t flags = 0;
    std::string hotspots;
};

// One PAGES record (or "#ICONS" page row) without its pictures.
struct ICFpageRow {
    int32_t id = 0;
    uint32_t flags = 0;
    str255 name;
};

// One of the 20 positions of a page as read.
struct ICFpageEntry {
    uint32_t id = 0;
    int32_t defSize = 1;
    int16_t origWidth = 0;
    int16_t origHeight = 0;
    uint32_t flags = 0;
    std::optional<ICFhotspots> hotspots;
};
using ICFpageEntries = std::array<ICFpageEntry, ICFpositions>;

// The data operations of an icon data file or of a library's icon table.
class ICFstore {
public:
    virtual ~ICFstore() = default;
    // 21 with the record of the id (bits 0 to 27), else 1.
    virtual int findIcon(uint32_t id, ICFiconRecord& out) = 0;
    virtual int insertIcon(const ICFiconRecord& record) = 0;
    // The record of oldId rewritten (21 when there was one, else 1).
    virtual int updateIcon(uint32_t oldId, const ICFiconRecord& record) = 0;
    virtual int deleteIcon(uint32_t id) = 0;
    // The icons of a page in the store's order (page -1: every icon).
    virtual void icons(int32_t page, std::vector<ICFiconRecord>& out) = 0;
    virtual int findPage(int32_t page, ICFpageRow& out) = 0;
    // Every page in page id order.
    virtual void pages(std::vector<ICFpageRow>& out) = 0;
    // The stored picture of a page (empty when it has none): 21, or 1 when there is no page.
    virtual int pagePicture(int32_t page, bool alpha, handle& out) = 0;
    // Writes a page: a new one (its id set here) or the existing one; the name when given, the
    // flags, the picture when given.
    virtual int writePage(int32_t& page, bool isNew, const strxxx* name, uint32_t flags, const handle* picture,
                          bool alpha) = 0;
    virtual int32_t nextPageId() = 0;
    // A page written whole under its own id (copies between files): 0, or the error; a store that
    // cannot keep the id refuses (1).
    virtual int insertPageAs(const ICFpageRow& row, const handle& normal, const handle& alpha)
    {
        (void)row, (void)normal, (void)alpha;
        return 1;
    }
    // The page record (and its pictures); its icons stay.
    virtual int deletePage(int32_t page) = 0;
};

class iconstable;

class iconfile {
public:
    // An empty object; bound to the table when one is given.
    explicit iconfile(iconstable* table = nullptr);
    ~iconfile();
    iconfile(const iconfile&) = delete;
    iconfile& operator=(const iconfile&) = delete;

    // ---- opening and closing
    // 0, the data manager's error, or 1 when LOOKUP or PAGES is missing.
    int open(const strxxx& path, bool readOnly = false);
    // A new icon data file (an existing file is not replaced): 0, or the error.
    int create(const strxxx& path);
    void close();
    bool isOpen() const { return store() != nullptr; }
    bool isTable() const { return table_ != nullptr; }
    iconstable* table() const { return table_; }
    const std::string& path() const { return path_; }

    // ---- icons
    // Inserts, rewrites or deletes one icon: with isNew false and newId 0 the icon oldId goes;
    // otherwise a new record (isNew, or oldId 0) at page and position, or the record of oldId
    // rewritten in its place. Sizes below 0 and null hot spots leave what is stored.
    int putIcon(int32_t defSize, uint32_t oldId, uint32_t newId, int32_t page, int32_t position,
                const ICFhotspots* hotspots, bool isNew, int32_t origWidth, int32_t origHeight);
    int addIcon(int32_t defSize, uint32_t newId, int32_t page, int32_t position, const ICFhotspots* hotspots,
                int32_t origWidth, int32_t origHeight);
    int changeIcon(int32_t defSize, uint32_t oldId, uint32_t newId, const ICFhotspots* hotspots);
    int setIconFlags(uint32_t id, uint32_t flags, const ICFhotspots* hotspots);
    int findIconPage(uint32_t id, int32_t& page);
    int findIcon(uint32_t id, ICFiconRecord& out);
    void readPageIcons(ICFpageEntries& entries, int32_t page);
    int deletePageIcons(int32_t page);
    // Icon ids of a page (-1: all); a page whose flags share no bit with a non-zero mask lists none.
    std::vector<uint32_t> listIcons(int32_t page, uint32_t flagMask);

    // ---- pages
    // 21 with the page's flags and name current; else the flags become 0.
    int loadPage(int32_t page);
    int findPageByName(const strxxx& name);
    int32_t currentPageId() const { return pageId_; }
    uint32_t currentFlags() const { return flags_; }
    void setCurrentFlags(uint32_t flags) { flags_ = flags; }
    const str255& currentName() const { return name_; }
    // The current page's stored picture (empty when none).
    void getPagePicture(handle& out, bool alpha);
    int savePage(const strxxx* name, int32_t& page, const handle* picture, bool isNew, bool alpha);
    int32_t nextPageId();
    int renamePage(const strxxx& name, int32_t page);
    int deletePage(int32_t page);
    // Rows of the pages: a non-zero mask keeps pages that have every one of its row and cell bits;
    // mask 0 leaves out cell pages unless all. Sorted: by name without regard to case.
    std::vector<ICFpageRow> listPages(bool sorted, uint32_t flagMask, bool all);

    // ---- working pictures of the page being edited
    void makePageBitmaps(int32_t width, int32_t height, uint32_t flags);
    std::shared_ptr<os::Surface>& workingNormal() { return normal_; }
    std::shared_ptr<os::Surface>& workingAlpha() { return alpha_; }
    // The stored form of a full 960x80 page picture for the current flags.
    std::shared_ptr<os::Surface> cropPageBitmap(const os::Surface& full) const;
    // Stores a picture as the current page's (cropped unless a picture or cell page): 0, or 1
    // when it cannot be coded, or the store's error.
    int savePageBitmap(const os::Surface& picture, int32_t& page, bool alpha);
    // which 0 the normal picture, 1 the alpha picture, 15 both (normal first); each saved one is
    // freed. isNew is cleared after the first insert.
    int saveWorkingBitmaps(int32_t& page, const strxxx* name, int which, bool& isNew);

    ICFstore* store() const;

    // ---- copying into another open file: every icon record, and every page with its pictures
    // under the same page id. progress is told each record (an icon id, or a page's name). False
    // when an insert fails.
    bool copyLookup(iconfile& target, const std::function<void(const std::string&)>& progress = {});
    bool copyPages(iconfile& target, const std::function<void(const std::string&)>& progress = {});

private:
    std::unique_ptr<ICFstore> file_;
    iconstable* table_ = nullptr;
    std::string path_;
    int32_t pageId_ = 0;
    uint32_t flags_ = 0;
    str255 name_;
    std::shared_ptr<os::Surface> normal_, alpha_;
};
