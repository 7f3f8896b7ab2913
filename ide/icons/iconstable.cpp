// iconstable: see iconstable.h.
//
// Opening a library changes nothing in it: a library without "#ICONS" answers as an empty table,
// and the class is made with the first page written. Every cell read from the class record is
// checked (its type, the slot range, the hot spot length), so a damaged table gives fewer icons,
// never wrong ones.
#include "ide/icons/iconstable.h"

#include <algorithm>
#include <memory>

#include "library/libfile.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// These column numbers are the stored layout of the one class record that holds the whole table.
// readRecord copies the columns into memory, the methods work on that copy, and each change goes
// through commit, which rewrites the record. colAlpha must stay the highest number, because store
// grows the record to it.
enum : int {
    colKind = 1,
    colVersion = 2,
    colIcons = 3,
    colPages = 4,
    colNormal = 5,
    colLastPage = 6,
    colAlpha = 7,
};
constexpr int32_t tableVersion = 6;
constexpr int32_t hotspotMaximum = 100;
constexpr int32_t pageNameLength = 255;
const char* const tableName = "#ICONS";

str255 tableNameText() { return str255(tableName, STRtagInternal); }

// Null and empty values both give an empty string. The bytes are copied, so the result outlives
// the value it came from.
std::string bytesOf(fldval& v)
{
    unsigned char* data = nullptr;
    int32_t n = 0;
    if (!v.isNull())
        v.getRaw(data, n);
    return data && n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

int32_t cellLong(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, 127, 0, v);
    bool ok = true;
    // An empty cell and one that does not convert to a number both read as 0, which lets
    // readRecord go on through damaged rows.
    int32_t n = v.type() == fftEmpty ? 0 : v.getLongConv(ok);
    return ok ? n : 0;
}

std::string cellBytes(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, 127, 0, v);
    return bytesOf(v);
}

void putBytes(qlist& list, int32_t row, int column, int32_t type, const std::string& bytes)
{
    fldvalbuf v;
    v.setData(type, bytes.data(), int32_t(bytes.size()), 0);
    list.putColVal(row, column, v);
}

// A one-row list of 400 pictures.
std::unique_ptr<qlist> newPictureRow()
{
    std::vector<LSTcolumnDesc> d(ICTslots, LSTcolumnDesc{fftPicture, 0, 0, 0});
    // One picture column per slot, so a page's slot is directly its column number in row 1. The
    // fftEmpty entry ends the description.
    d.push_back({fftEmpty, 0, 0, 0});
    std::unique_ptr<qlist> row(qlist::newFromDef(d.data()));
    if (row)
        row->setIsRow(true);
    return row;
}

// The list a column of the record holds, or null.
qlist* listIn(crb& record, int column)
{
    fldval* v = record.getFieldVal(column, false);
    // The type is checked before the list is asked for, so a column of another type reads as
    // missing. Use the list before the class record is released.
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

void putList(crb& record, int column, std::unique_ptr<qlist> list, bool asRow)
{
    if (!list)
        return;
    fldvalbuf v;
    // release() gives the list up to the value, so nothing here may touch it afterwards.
    v.setList(list.release(), true, asRow);
    record.growColumns(column);
    record.assignCol(column, v, false, false, false);
}

// The file works on the table, so it is declared after it: members are destroyed in reverse order
// and the file goes first.
struct tableEntry {
    tqappfile* library;
    std::unique_ptr<iconstable> table;
    std::unique_ptr<iconfile> file;
};
// The entries move when the vector grows, but tables and files are separate heap objects, so
// pointers to them hold until ICTforget.
std::vector<tableEntry>& tables()
{
    static std::vector<tableEntry> all;
    return all;
}

}  // namespace

iconstable::iconstable(tqappfile& library) : library_(library) {}

iconstable::~iconstable() = default;

// Loading is lazy: the public methods call this before they use the memory copy. A failed load
// leaves loaded_ false, so the next call tries again.
bool iconstable::isLoaded() { return loaded_ || load(); }

void iconstable::reload()
{
    loaded_ = false;
    refused_ = false;
    load();
}

// Step 1 of opening the table: find the class and read it (an older layout is made anew), or
// stand as an empty table when there is none yet.
bool iconstable::load()
{
    // Everything is emptied first, so a load that fails midway leaves no rows of the earlier
    // state.
    icons_.clear();
    pages_.clear();
    normal_.clear();
    alpha_.clear();
    lastPage_ = 0;
    number_ = 0;
    if (!library_.isOpen())
        return false;
    int32_t number = 0;
    int kind = 0;
    if (!library_.findClassByName(tableNameText(), number, kind, true, true)) {
        // number_ stays 0, which tells store to create the class at the first write.
        loaded_ = true;
        return true;
    }
    // A class of this name but another kind is left alone; the table stays unloaded and lookups
    // answer ICFnotFound.
    if (kind != ICTclassKind) {
        refused_ = true;
        return false;
    }
    number_ = number;
    int32_t flags = library_.getClassFlags(number);
    if (!(flags & ICTclassFlag))
        library_.setClassFlags(number, flags | ICTclassFlag);
    if (!readRecord()) {
        // An older layout: the class is made anew, empty.
        library_.deleteClass(number);
        // With 0 here store creates a new class instead of writing to the deleted one. lastPage_
        // is still 0, so the first new page gets id 1.
        number_ = 0;
        icons_.clear();
        pages_.clear();
        loaded_ = store() == 0;
        return loaded_;
    }
    loaded_ = true;
    return true;
}

// False for the older layout (a list in column 1).
bool iconstable::readRecord()
{
    crb* record = nullptr;
    // False would make load delete the class, so a record that cannot be had answers true and
    // leaves the collections empty.
    if (library_.getClassRecord(number_, record, true) || !record)
        return true;
    fldval* first = record->getFieldVal(colKind, false);
    if (first && first->type() == fftList) {
        library_.releaseClassRecord(number_);
        return false;
    }
    if (qlist* list = listIn(*record, colIcons)) {
        for (int32_t r = 1; r <= list->rowCount(); ++r) {
            ICFiconRecord i;
            // The id is masked just as findIcon, updateIcon and deleteIcon mask theirs; otherwise
            // the comparisons would miss.
            i.id = uint32_t(cellLong(*list, r, 1)) & ICFidMask;
            i.page = cellLong(*list, r, 2);
            i.position = cellLong(*list, r, 3);
            i.defSize = cellLong(*list, r, 4);
            i.flags = uint32_t(cellLong(*list, r, 5));
            i.hotspots = cellBytes(*list, r, 6);
            icons_.push_back(std::move(i));
        }
    }
    if (qlist* list = listIn(*record, colPages)) {
        for (int32_t r = 1; r <= list->rowCount(); ++r) {
            pageEntry p;
            p.slot = cellLong(*list, r, 1);
            p.row.id = cellLong(*list, r, 2);
            p.row.flags = uint32_t(cellLong(*list, r, 3));
            fldvalbuf v;
            list->getColVal(r, 4, 127, 0, v);
            if (v.type() == fftChar)
                v.getChar(p.row.name);
            // The slot becomes a column number in the picture rows, so a page with slot 0 or one
            // above ICTslots is dropped here, before its pictures are looked up.
            if (p.slot >= 1 && p.slot <= ICTslots)
                pages_.push_back(std::move(p));
        }
    }
    // This runs after the pages because only the slots they use are read. An empty cell makes no
    // map entry, so a missing entry means no picture.
    for (auto [column, pictures] : {std::pair{colNormal, &normal_}, std::pair{colAlpha, &alpha_}}) {
        if (qlist* row = listIn(*record, column)) {
            for (const pageEntry& p : pages_) {
                std::string bytes = cellBytes(*row, 1, p.slot);
                if (!bytes.empty())
                    (*pictures)[p.slot] = std::move(bytes);
            }
        }
    }
    lastPage_ = record->getLong(colLastPage);
    library_.releaseClassRecord(number_);
    return true;
}

// Writes the table into its class record (making the class first when there is none): 0 or the
// library's error.
int iconstable::store()
{
    // The new number is kept at once, so later stores write to the same class.
    if (number_ == 0) {
        int32_t number = 0;
        if (int e = library_.createClass(tableNameText(), ICTclassKind, number))
            return e;
        number_ = number;
        library_.setClassFlags(number_, library_.getClassFlags(number_) | ICTclassFlag);
    }
    crb* record = nullptr;
    if (int e = library_.getClassRecord(number_, record, true))
        return e;
    if (!record)
        return ICFnotFound;
    record->growColumns(colAlpha);
    record->setLong(colKind, ICTclassKind);
    record->setLong(colVersion, tableVersion);
    auto iconList = ICTnewList({{fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0},
                             {fftBinary, hotspotMaximum}});
    auto pageList = ICTnewList({{fftInteger, 0}, {fftInteger, 0}, {fftInteger, 0}, {fftChar, pageNameLength}});
    auto normal = newPictureRow(), alpha = newPictureRow();
    // All four lists must exist before any row is filled. If one is missing, the record is
    // released without being written back.
    if (!iconList || !pageList || !normal || !alpha) {
        library_.releaseClassRecord(number_);
        return ICFnotFound;
    }
    for (const ICFiconRecord& i : icons_) {
        int32_t r = 0;
        iconList->addRow(&r);
        ICTputLong(*iconList, r, 1, int32_t(i.id));
        ICTputLong(*iconList, r, 2, i.page);
        ICTputLong(*iconList, r, 3, i.position);
        ICTputLong(*iconList, r, 4, i.defSize);
        // The signed cell keeps the bits: flags 0x80000000 are stored as -2147483648, and the cast
        // in readRecord turns them back.
        ICTputLong(*iconList, r, 5, int32_t(i.flags));
        putBytes(*iconList, r, 6, fftBinary, i.hotspots);
    }
    for (const pageEntry& p : pages_) {
        int32_t r = 0;
        pageList->addRow(&r);
        ICTputLong(*pageList, r, 1, p.slot);
        ICTputLong(*pageList, r, 2, p.row.id);
        ICTputLong(*pageList, r, 3, int32_t(p.row.flags));
        fldvalbuf v;
        v.setChar(p.row.name, 0);
        pageList->putColVal(r, 4, v);
    }
    for (auto& [slot, bytes] : normal_)
        putBytes(*normal, 1, slot, fftPicture, bytes);
    for (auto& [slot, bytes] : alpha_)
        putBytes(*alpha, 1, slot, fftPicture, bytes);
    putList(*record, colIcons, std::move(iconList), false);
    putList(*record, colPages, std::move(pageList), false);
    putList(*record, colNormal, std::move(normal), true);
    record->setLong(colLastPage, lastPage_);
    putList(*record, colAlpha, std::move(alpha), true);
    library_.setClassChanged(number_, true);
    // The result is held in e so that the record is released after a failed write as well.
    int e = library_.writeBackClass(number_, nullptr);
    library_.releaseClassRecord(number_);
    return e;
}

// Memory is changed first and stored second. When the store fails, reload drops the change and
// reads the library's state again, so pointers and references into icons_ or pages_ are invalid
// after this call.
int iconstable::commit()
{
    int e = store();
    if (e)
        reload();
    return e;
}

// Does not load the table, so callers check isLoaded first. The pointer goes into pages_ and holds
// only until that vector grows, shrinks or is reloaded.
iconstable::pageEntry* iconstable::pageOf(int32_t page)
{
    auto it = std::find_if(pages_.begin(), pages_.end(), [page](const pageEntry& p) { return p.row.id == page; });
    return it == pages_.end() ? nullptr : &*it;
}

int iconstable::findIcon(uint32_t id, ICFiconRecord& out)
{
    if (!isLoaded())
        return ICFnotFound;
    id &= ICFidMask;
    // The first match in stored order wins if an id occurs twice.
    for (const ICFiconRecord& i : icons_) {
        if (i.id == id) {
            out = i;
            return ICFfound;
        }
    }
    return ICFnotFound;
}

// Success is commit's 0 here, while updateIcon and deleteIcon answer ICFfound.
int iconstable::insertIcon(const ICFiconRecord& record)
{
    if (!isLoaded())
        return ICFnotFound;
    ICFiconRecord r = record;
    r.origWidth = r.origHeight = -1;  // the table keeps no source sizes
    icons_.push_back(std::move(r));
    return commit();
}

int iconstable::updateIcon(uint32_t oldId, const ICFiconRecord& record)
{
    if (!isLoaded())
        return ICFnotFound;
    for (ICFiconRecord& i : icons_) {
        if (i.id == (oldId & ICFidMask)) {
            // The whole record is replaced, including its id, so this also renumbers: oldId 500
            // with a record of id 501 leaves no icon 500 from this entry.
            i = record;
            i.origWidth = i.origHeight = -1;
            // commit may reload and empty icons_, so the loop must end here and i must not be used
            // again.
            int e = commit();
            return e ? e : ICFfound;
        }
    }
    return ICFnotFound;
}

int iconstable::deleteIcon(uint32_t id)
{
    if (!isLoaded())
        return ICFnotFound;
    auto it = std::find_if(icons_.begin(), icons_.end(),
                           [id](const ICFiconRecord& i) { return i.id == (id & ICFidMask); });
    if (it == icons_.end())
        return ICFnotFound;
    icons_.erase(it);
    int e = commit();
    return e ? e : ICFfound;
}

void iconstable::icons(int32_t page, std::vector<ICFiconRecord>& out)
{
    if (!isLoaded())
        return;
    for (const ICFiconRecord& i : icons_)
        if (page == -1 || i.page == page)
            out.push_back(i);
}

int iconstable::findPage(int32_t page, ICFpageRow& out)
{
    pageEntry* p = isLoaded() ? pageOf(page) : nullptr;
    if (!p)
        return ICFnotFound;
    out = p->row;
    return ICFfound;
}

void iconstable::pages(std::vector<ICFpageRow>& out)
{
    if (!isLoaded())
        return;
    for (const pageEntry& p : pages_)
        out.push_back(p.row);
    // Stored order follows insertion, so callers get the pages sorted by id. The sort covers the
    // whole of out, including rows that were already in it.
    std::stable_sort(out.begin(), out.end(), [](const ICFpageRow& a, const ICFpageRow& b) { return a.id < b.id; });
}

int iconstable::pagePicture(int32_t page, bool alpha, handle& out)
{
    pageEntry* p = isLoaded() ? pageOf(page) : nullptr;
    if (!p)
        return ICFnotFound;
    const auto& pictures = alpha ? alpha_ : normal_;
    auto it = pictures.find(p->slot);
    const std::string empty;
    // Both sides are const strings, so this binds a reference and does not copy the picture; empty
    // has to outlive it. A page without a picture answers ICFfound with size 0, and only an
    // unknown page gives ICFnotFound.
    const std::string& bytes = it == pictures.end() ? empty : it->second;
    out.setSize(int32_t(bytes.size()));
    if (!bytes.empty() && out.data())
        std::copy(bytes.begin(), bytes.end(), out.data());
    return ICFfound;
}

// A null name or picture keeps what the page has, while flags are always replaced. One call writes
// at most one of the two pictures, chosen by alpha. Success is 0.
int iconstable::writePage(int32_t& page, bool isNew, const strxxx* name, uint32_t flags, const handle* picture,
                          bool alpha)
{
    if (!isLoaded())
        return ICFnotFound;
    pageEntry* p = nullptr;
    if (isNew) {
        // The lowest free slot is taken: with slots 1, 2 and 4 in use the new page gets 3. A full
        // table returns before anything is changed.
        int slot = 1;
        while (slot <= ICTslots && std::any_of(pages_.begin(), pages_.end(),
                                               [slot](const pageEntry& e) { return e.slot == slot; }))
            ++slot;
        if (slot > ICTslots)
            return ICTerrFull;
        pageEntry e;
        e.slot = slot;
        // Ids come from a stored counter and are not reused as slots are: if lastPage_ is 7 and
        // page 7 was deleted, the next page is still 8. The caller's page is set before the
        // commit, so it counts only when the result is 0.
        e.row.id = page = ++lastPage_;
        pages_.push_back(std::move(e));
        // Taken after push_back, which may move the entries.
        p = &pages_.back();
        // Slots are reused, so no picture under this number may carry over to the new page.
        normal_.erase(slot);
        alpha_.erase(slot);
    } else if (!(p = pageOf(page))) {
        return ICFnotFound;
    }
    if (name)
        p->row.name = *name;
    p->row.flags = flags;
    if (picture)
        (alpha ? alpha_ : normal_)[p->slot] =
            std::string(reinterpret_cast<const char*>(picture->data()), size_t(picture->size()));
    return commit();
}

// Only a preview: nothing is reserved, and the number holds until another new page is written. 0
// means the table cannot be loaded.
int32_t iconstable::nextPageId() { return isLoaded() ? lastPage_ + 1 : 0; }

int iconstable::deletePage(int32_t page)
{
    pageEntry* p = isLoaded() ? pageOf(page) : nullptr;
    if (!p)
        return ICFnotFound;
    // The pictures go first, because p points into pages_ and its slot cannot be read after the
    // erase. Icons that name this page stay in icons_, and lastPage_ is not lowered.
    normal_.erase(p->slot);
    alpha_.erase(p->slot);
    pages_.erase(pages_.begin() + (p - pages_.data()));
    int e = commit();
    return e ? e : ICFfound;
}

// ---- lists

std::unique_ptr<qlist> ICTnewList(std::initializer_list<std::pair<int32_t, int32_t>> columns)
{
    // Each pair is a column's type and length. The closing fftEmpty entry ends the description,
    // and the result can be null, which store checks.
    std::vector<LSTcolumnDesc> d;
    for (auto [type, length] : columns)
        d.push_back({type, 0, length, 0});
    d.push_back({fftEmpty, 0, 0, 0});
    return std::unique_ptr<qlist>(qlist::newFromDef(d.data()));
}

void ICTputLong(qlist& list, int32_t row, int column, int32_t n)
{
    fldvalbuf v;
    v.setLong(n);
    list.putColVal(row, column, v);
}

// ---- the tables of the open libraries

iconstable* ICTcreate(tqappfile& library)
{
    if (iconstable* t = ICTofLibrary(library))
        return t;
    tableEntry e{&library, std::make_unique<iconstable>(library), nullptr};
    // The file is built on the table's address, which stays the same when the entry moves into the
    // vector.
    e.file = std::make_unique<iconfile>(e.table.get());
    tables().push_back(std::move(e));
    return tables().back().table.get();
}

iconstable* ICTofLibrary(const tqappfile& library)
{
    for (tableEntry& e : tables())
        if (e.library == &library)
            return e.table.get();
    return nullptr;
}

void ICTforget(const tqappfile& library)
{
    auto& all = tables();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->library == &library) {
            // The file must go before the table it uses. erase moves later entries down member by
            // member, which would replace the table first, so the file is dropped explicitly.
            it->file.reset();
            all.erase(it);
            return;
        }
    }
}

// Does not create anything: the answer is null until ICTcreate has run for the library. The
// registry keeps ownership of the file.
iconfile* ICTfile(const tqappfile& library)
{
    for (tableEntry& e : tables())
        if (e.library == &library)
            return e.file.get();
    return nullptr;
}
