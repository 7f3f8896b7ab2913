// The icon file methods: see iconmethods.h. This file holds the handles, the table of methods,
// the parameter helpers and the methods on icons, page lists and settings; the methods on pages
// and pictures are in iconpagemethods.cpp.
#include "ide/icons/iconmethods.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "calc/valueref.h"
#include "core/config.h"
#include "datafile/dataman.h"
#include "ide/icons/iconcalls.h"
#include "ide/icons/iconstable.h"
#include "library/icons.h"
#include "library/libfile.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "platform/gdibitmaps.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Runs icon file methods by name: the entry point looks the name up in a table and calls a
// function that fetches its arguments by number and answers through the result, a written-back
// parameter or both. Calls are tied together by one list of handles, which maps the id a caller
// holds to an iconfile. Methods on a page first turn handle and page number into a loaded page and
// do nothing when either is unknown. That load must come first, because the current flags and name
// are then read from the iconfile. The settings methods need no handle and go straight to the
// configuration.
constexpr int32_t notationLibraryKind = 9;

// One open handle; a borrowed one uses a library's table and does not own its file.
struct iconfileref {
    int32_t id = 0;
    std::unique_ptr<iconfile> owned;
    // The iconfile to work on, for both kinds of handle: it points at what owned holds, or into
    // the library's table when owned is null.
    iconfile* file = nullptr;
    const tqappfile* library = nullptr;  // a borrowed one's, whose table may go when it closes
};

struct handleChain {
    std::vector<iconfileref> refs;  // newest first
    int32_t counter = 1;
};
handleChain& chain()
{
    static handleChain c;
    return c;
}

// A new handle for an iconfile: its id.
int32_t addHandle(std::unique_ptr<iconfile> owned, iconfile* borrowed, const tqappfile* library = nullptr)
{
    iconfileref r;
    r.library = library;
    // Raised before use from a start of 1, so 0 is not handed out as an id and can stand for "no
    // handle" in a result or a missing parameter.
    r.id = ++chain().counter;
    // Must be read before owned is moved from on the next line: after the move owned is null and
    // the borrowed pointer would be taken instead, which is null for a file the handle owns.
    r.file = owned ? owned.get() : borrowed;
    r.owned = std::move(owned);
    // Inserting shifts the other entries within the vector, but the iconfile objects stay where
    // they are, so iconfile pointers held elsewhere remain good. References to the entries
    // themselves do not.
    chain().refs.insert(chain().refs.begin(), std::move(r));
    return chain().refs.front().id;
}

void setResult(fldval& result, int32_t n) { result.setLong(n); }

// ---- opening and closing

void openIconFile(ICMparams& p, fldval& result)
{
    str255 path;
    ICMtext(p, 4, path);
    if (path.length() == 0)
        return;
    auto file = std::make_unique<iconfile>();
    // A file that does not open gives no handle: the caller sees 0 rather than a dead handle.
    if (file->open(path) != 0) {
        setResult(result, 0);
        return;
    }
    setResult(result, addHandle(std::move(file), nullptr));
}

void newIconFile(ICMparams& p, fldval& result)
{
    str255 path;
    ICMtext(p, 4, path);
    if (path.length() == 0)
        return;
    auto file = std::make_unique<iconfile>();
    // Unlike a failed open, which answers 0, a failed create leaves the result as the caller
    // passed it.
    if (file->create(path) != 0)
        return;
    setResult(result, addHandle(std::move(file), nullptr));
}

void openIconApp(ICMparams& p, fldval& result)
{
    fldvalbuf v;
    if (!p.get(4, v) || v.type() != fftItemRef)
        return;
    notationitem* item = v.getItemRef(false, true);
    // The kind is tested before the cast because static_cast checks nothing itself; an item of
    // another kind ends as a null library and no handle.
    auto* library = item && item->kind() == notationLibraryKind ? static_cast<libraryitem*>(item)->library() : nullptr;
    if (!library)
        return;
    // Comes before ICTfile, whose answer alone decides whether there is a table to borrow. Each
    // call adds a new handle, so several ids may name the same table.
    ICTcreate(*library);
    if (iconfile* f = ICTfile(*library))
        setResult(result, addHandle(nullptr, f, library));
}

void closeIconFile(ICMparams& p, fldval&)
{
    int32_t id = ICMint(p, 4);
    auto& refs = chain().refs;
    // Erasing the entry destroys an owned iconfile with it; for a borrowed one only the pointer
    // goes and the library keeps its table. An unknown id changes nothing.
    auto it = std::find_if(refs.begin(), refs.end(), [id](const iconfileref& r) { return r.id == id; });
    if (it != refs.end())
        refs.erase(it);
}

// ---- page lists and icons

void getPageList(ICMparams& p, fldval& result)
{
    iconfile* f = ICMfile(p);
    if (!f)
        return;
    // Columns: whether the page has an alpha picture (1 or 0), its name and its id.
    auto list = ICTnewList({{fftInteger, 0}, {fftChar, 255}, {fftInteger, 0}});
    if (!list)
        return;
    for (const ICFpageRow& row : f->listPages(false, 0, true)) {
        int32_t r = 0;
        list->addRow(&r);
        ICTputLong(*list, r, 1, (row.flags & ICFpageAlpha) ? 1 : 0);
        fldvalbuf name;
        name.setChar(row.name, 0);
        list->putColVal(r, 2, name);
        ICTputLong(*list, r, 3, row.id);
    }
    ICMreturnList(p, 5, result, std::move(list), false);
}

void getPageArray(ICMparams& p, fldval& result)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    // A list passed in is added to, not replaced; only without one is a new five-column list made
    // (id, default size, flags, hot spot x and y).
    std::unique_ptr<qlist> list = ICMlistParam(p, 6);
    if (!list)
        list = ICTnewList({{fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}});
    if (!list)
        return;
    ICFpageEntries entries;
    f->readPageIcons(entries, page);
    // Taken before any row is added, so the hot spot loop finds the new rows behind existing ones:
    // with 3 rows already there, first is 4 and the 20 new rows are 4 to 23.
    int32_t first = list->rowCount() + 1;
    for (int k = 0; k < ICFpositions; ++k) {
        const ICFpageEntry& e = entries[size_t(k)];
        int32_t r = 0;
        list->addRow(&r);
        ICTputLong(*list, r, 1, int32_t(e.id));
        ICTputLong(*list, r, 2, e.defSize);
        ICTputLong(*list, r, 3, int32_t(e.flags));
    }
    // Rows 1 to 16 carry the cells' hot spots (four per icon of positions 1 to 4), rows 17 to 20
    // the first hot spot of their own icon.
    for (int32_t row = 1; row <= ICFpositions; ++row) {
        // Row 6 gives entry (6 - 1) / 4 = 1 and point (6 - 1) % 4 = 1, the second hot spot of the
        // second icon. Row 18 gives entry 17 and point 0.
        const ICFpageEntry& e = entries[size_t(row <= ICFcellCount ? (row - 1) / 4 : row - 1)];
        if (!e.hotspots)
            continue;
        const ICFpoint& point = (*e.hotspots)[size_t(row <= ICFcellCount ? (row - 1) % 4 : 0)];
        ICTputLong(*list, first + row - 1, 4, point.x);
        ICTputLong(*list, first + row - 1, 5, point.y);
    }
    ICMreturnList(p, 6, result, std::move(list), false);
}

void getPageInfo(ICMparams& p, fldval& result)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    auto row = ICTnewList({{fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0},
                           {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0},
                           {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}});
    if (!row)
        return;
    row->setIsRow(true);
    uint32_t flags = f->currentFlags();
    // Bit b goes to column b + 1, so 0x001 is column 1 and 0x200 column 10. ICMsetPageInfo reads
    // its flags by the same column numbers, with 0x400 in column 13 for both; a change here must
    // be made there too.
    for (int bit = 0; bit < 10; ++bit)
        ICTputLong(*row, 1, bit + 1, (flags >> bit) & 1);
    if (flags & ICFpagePicture) {
        // A picture that cannot be read leaves columns 11 and 12 unwritten, while the flags are
        // still returned.
        if (auto picture = ICMfullPicture(*f, false)) {
            ICTputLong(*row, 1, 11, picture->width());
            ICTputLong(*row, 1, 12, picture->height());
        }
    }
    ICTputLong(*row, 1, 13, (flags & ICFpageNewAlpha) ? 1 : 0);
    ICMreturnList(p, 6, result, std::move(row), true);
}

void deletePage(ICMparams& p, fldval& result)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    f->deletePage(page);
    // The outcome is found by trying to load the page again: 0 when it is still there, 1 when it
    // is not.
    setResult(result, f->loadPage(page) == ICFfound ? 0 : 1);
}

void renamePage(ICMparams& p, fldval& result)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    str255 name;
    ICMtext(p, 6, name);
    f->renamePage(name, page);
    // Loads the page again so that currentName gives the name as stored, which is what the caller
    // gets back in parameter 6.
    f->loadPage(page);
    fldvalbuf stored;
    stored.setChar(f->currentName(), 0);
    p.put(6, stored);
    setResult(result, 1);
}

void findIconId(ICMparams& p, fldval& result)
{
    iconfile* f = ICMfile(p);
    if (!f)
        return;
    int32_t page = 0;
    // An icon that is not found answers 0 in place of a page id.
    setResult(result, f->findIconPage(uint32_t(ICMint(p, 5)), page) == ICFfound ? page : 0);
}

void setIconId(ICMparams& p, fldval&)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    auto oldId = uint32_t(ICMint(p, 7)), newId = uint32_t(ICMint(p, 8));
    // An old id of 0 means there is no icon to change, so the new id is added to the page at the
    // position in parameter 6.
    if (oldId)
        f->changeIcon(ICMint(p, 9), oldId, newId, nullptr);
    else
        f->addIcon(1, newId, page, ICMint(p, 6), nullptr, -1, -1);
}

void setIconDefault(ICMparams& p, fldval&)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    auto id = uint32_t(ICMint(p, 6));
    // The same id is passed as old and new, so the icon keeps its id and only the value from
    // parameter 7 is handed on.
    f->changeIcon(ICMint(p, 7), id, id, nullptr);
}

// "$seticonflags": the flags word, and with a cell given the point of that cell among the 16 of
// the page's first four icons.
void setIconFlags(ICMparams& p, fldval&)
{
    int32_t page = 0;
    iconfile* f = ICMfilePage(p, page);
    if (!f)
        return;
    auto id = uint32_t(ICMint(p, 6)) & ICFidMask;
    auto flags = uint32_t(ICMint(p, 7));
    ICFpageEntries entries;
    f->readPageIcons(entries, page);
    int position = -1;
    // Only the first four positions are searched because they alone own the 16 cells. Empty
    // positions must not match, hence the test that id is not 0.
    for (int k = 0; k < 4; ++k)
        if (entries[size_t(k)].id == id && id)
            position = k;
    int cell = ICMint(p, 10);
    if (p.count() < 8 || position < 0 || cell < 1 || cell > ICFcellCount) {
        f->setIconFlags(id, flags, nullptr);
        return;
    }
    // The points start at 0, so an icon without stored hot spots counts as four points at (0, 0).
    std::array<ICFpoint, ICFcellCount> points{};
    for (int k = 0; k < 4; ++k)
        if (entries[size_t(k)].hotspots)
            for (int j = 0; j < 4; ++j)
                points[size_t(4 * k + j)] = (*entries[size_t(k)].hotspots)[size_t(j)];
    // Cells count from 1 and run four to an icon: cell 6 is points[5], the second point of the
    // icon at index 1.
    points[size_t(cell - 1)] = ICFpoint{ICMint(p, 8), ICMint(p, 9)};
    ICFhotspots own{};
    // Only the icon's own four points are written: the icon at index 1 takes points 4 to 7, which
    // are cells 5 to 8.
    for (int j = 0; j < 4; ++j)
        own[size_t(j)] = points[size_t(4 * position + j)];
    f->setIconFlags(id, flags, &own);
}

// ---- settings and the cache

// A get-or-set method over integer settings: parameter 3 + 1 is 1 to store, else to read.
void integerSettings(ICMparams& p, fldval& result, int first, std::initializer_list<int32_t> defaults)
{
    bool set = ICMint(p, 4) == 1;
    int n = 5;
    int32_t last = 0;
    for (int32_t def : defaults) {
        // Setting and parameter advance together: for browserSize, settings 1007 to 1010 pair with
        // parameters 5 to 8 and the defaults 30, 15, 660 and 460. The order of the defaults is
        // therefore part of the interface.
        int id = first + (n - 5);
        if (set) {
            CFGsetValue(ICMsettingsGroup, id, ICMint(p, n));
        } else {
            int32_t value = 0;
            CFGget(ICMsettingsGroup, id, value, def);
            fldvalbuf v;
            v.setLong(value);
            p.put(n, v);
            last = value;
        }
        ++n;
    }
    // A method with a single setting also answers its value as the result, but only when reading;
    // storing leaves the result alone.
    if (!set && defaults.size() == 1)
        setResult(result, last);
}

void zoomSize(ICMparams& p, fldval& r) { integerSettings(p, r, ICMsetZoom, {15}); }
void browserSize(ICMparams& p, fldval& r) { integerSettings(p, r, ICMsetBrowserFirst, {30, 15, 660, 460}); }
void browserOptions(ICMparams& p, fldval& r) { integerSettings(p, r, ICMsetBrowserOptions, {1, 0}); }

void textRender(ICMparams& p, fldval&)
{
    // Follows the store-or-read convention of integerSettings, but is written out because its
    // second setting is a text.
    if (ICMint(p, 4) == 1) {
        CFGsetValue(ICMsettingsGroup, ICMsetTextRender, ICMint(p, 5));
        str255 font;
        ICMtext(p, 6, font);
        CFGsetText(ICMsettingsGroup, ICMsetTextFont, font);
        return;
    }
    int32_t option = 0;
    CFGget(ICMsettingsGroup, ICMsetTextRender, option, 9);
    fldvalbuf v;
    v.setLong(option);
    p.put(5, v);
    str255 font;
    CFGgetText(ICMsettingsGroup, ICMsetTextFont, font, str255());
    fldvalbuf t;
    t.setChar(font, 0);
    p.put(6, t);
}

void alphaSupported(ICMparams&, fldval& result) { setResult(result, GDIhasAlphaSupport() ? 1 : 0); }

void reloadPictures(ICMparams&, fldval&) { ICNreloadAll(); }

using method = void (*)(ICMparams&, fldval&);
// One row of the method table. A new method needs this signature and a row below to be reachable.
struct methodEntry {
    const char* name;
    method run;
};
// In the order names are compared.
const methodEntry methods[] = {
    {"$openiconfile", openIconFile},     {"$newiconfile", newIconFile},       {"$openiconapp", openIconApp},
    {"$closeiconfile", closeIconFile},   {"$getpagelist", getPageList},       {"$getpagearray", getPageArray},
    {"$getpageinfo", getPageInfo},       {"$newpage", ICMnewPage},            {"$deletepage", deletePage},
    {"$renamepage", renamePage},         {"$findiconid", findIconId},         {"$getimage", ICMgetImage},
    {"$getselection", ICMgetSelection},  {"$setimage", ICMsetImage},          {"$bmpreload", reloadPictures},
    {"$resizepage", ICMresizePage},      {"$zoomsize", zoomSize},             {"$browsersize", browserSize},
    {"$setpageinfo", ICMsetPageInfo},    {"$seticonid", setIconId},           {"$seticondefault", setIconDefault},
    {"$seticonflags", setIconFlags},     {"$dragdrop", ICMdragDrop},          {"$transfer", ICMtransfer},
    {"$alphasupported", alphaSupported}, {"$dragtosize", ICMdragToSize},      {"$browseroptions", browserOptions},
    {"$textrender", textRender},         {"$convto24", ICMconvertTo24},
};

// The parameter block of a notation call.
class notationCall final : public ICMparams {
public:
    explicit notationCall(notationparams& params) : params_(params) {}
    int count() const override { return params_.count(); }
    bool get(int n, fldval& out) override { return params_.get(n, out); }
    void put(int n, fldval& value) override
    {
        FVALREF ref;
        if (params_.getRef(n, ref))
            DMassignFieldRef(nullptr, ref, value, 0);
    }

private:
    // Held by reference, so the object must not outlive the call's parameter block;
    // ICNFILEnotation keeps it only for the length of one dispatch.
    notationparams& params_;
};

}  // namespace

// ---- parameters

int32_t ICMint(ICMparams& p, int n)
{
    fldvalbuf v;
    // A missing, empty or unconvertible parameter reads as 0, so callers cannot tell it from a
    // real 0. For a handle this finds no file, as no handle has id 0.
    if (!p.get(n, v) || v.type() == fftEmpty)
        return 0;
    bool ok = true;
    int32_t value = v.getLongConv(ok);
    return ok ? value : 0;
}

// Only exactly 1 counts as set; 2 or -1 reads as false.
bool ICMflag(ICMparams& p, int n) { return ICMint(p, n) == 1; }

void ICMtext(ICMparams& p, int n, str255& out)
{
    // Cleared first so that a missing parameter gives an empty text and not what the caller's
    // string held before.
    out.set("", STRtagInternal);
    fldvalbuf v;
    if (p.get(n, v))
        v.getChar(out);
}

iconfile* ICMfile(ICMparams& p, int n) { return ICMhandleFile(ICMint(p, n)); }

bool ICMpage(iconfile& f, ICMparams& p, int n, int32_t& page)
{
    // Set even when the page cannot be loaded, so page is meaningful only when the answer is true.
    page = ICMint(p, n);
    return f.loadPage(page) == ICFfound;
}

iconfile* ICMfilePage(ICMparams& p, int32_t& page)
{
    iconfile* f = ICMfile(p);
    return f && ICMpage(*f, p, 5, page) ? f : nullptr;
}

std::unique_ptr<qlist> ICMlistOf(fldval& value)
{
    return value.type() == fftList ? std::unique_ptr<qlist>(value.getList(true, true, false)) : nullptr;
}

std::unique_ptr<qlist> ICMlistParam(ICMparams& p, int n)
{
    fldvalbuf v;
    // The answer can be ignored: a missing parameter leaves v empty, which is no list and so gives
    // null.
    p.get(n, v);
    return ICMlistOf(v);
}

void ICMreturnList(ICMparams& p, int n, fldval& result, std::unique_ptr<qlist> list, bool asRow)
{
    if (!list)
        return;
    // The list is given up to the result here and must not be used afterwards. The same value then
    // goes back through parameter n, so the caller can take it from either place.
    result.setList(list.release(), true, asRow);
    p.put(n, result);
}

// ---- the entry point and the handles

void ICMdispatch(ICMparams& params, fldval& result)
{
    str255 name;
    ICMtext(params, 3, name);
    for (const methodEntry& m : methods) {
        // The first matching row wins and ends the search. When none matches, the loop runs out
        // with the result untouched.
        if (name.compare(m.name, STRtagInternal, true) == 0) {
            m.run(params, result);
            return;
        }
    }
}

void ICNFILEnotation(notationparams& params, fldval& result)
{
    notationCall call(params);
    ICMdispatch(call, result);
}

iconfile* ICMhandleFile(int32_t id)
{
    // A borrowed handle is good only while its library still has the table it was opened on.
    // ICTfile is asked each time, and a table that is gone or has been replaced no longer equals
    // r.file, so the id then gives null.
    for (iconfileref& r : chain().refs)
        if (r.id == id)
            return !r.library || ICTfile(*r.library) == r.file ? r.file : nullptr;
    return nullptr;
}

void ICMcloseAll()
{
    // Destroys the iconfiles that handles own, so pointers obtained earlier from ICMhandleFile
    // must not be kept across this call. Borrowed tables stay with their libraries.
    chain().refs.clear();
    // Ids are given out again from 2, so an id kept from before may later name a different file.
    chain().counter = 1;
}
