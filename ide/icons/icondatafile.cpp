// The icon data file store: see icondatafile.h.
//
// Lookups by icon id and by page go through the indexes on LOOKUP columns 1 and 2 and PAGES
// column 1; a file whose class lacks the index (made elsewhere, or its index dropped) is scanned
// instead, so it still answers the same. Every value read from a record is checked before use:
// a record too short for a column reads that column as empty.
#include "ide/icons/icondatafile.h"

#include <algorithm>
#include <memory>

#include "core/errnums.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "rows/recdef.h"
#include "server/dmwork.h"
#include "values/fldval.h"

namespace {

constexpr int32_t hotspotMaximum = 100;
constexpr int32_t pageNameLength = 255;
const char* const lookupName = "LOOKUP";
const char* const pagesName = "PAGES";

str255 internalText(const char* text) { return str255(text, STRtagInternal); }

// One row describes one column, and its place in the array gives the column number, counted from
// 1. Moving or inserting a row therefore renumbers the columns that the ICFlookup and ICFpages
// constants address.
struct columnDesc {
    const char* name;
    int32_t type;
    int16_t subtype;
    int32_t length;
};

// Column 7 (the flags word) has no name but is typed integer, so that the flags are kept. The
// source sizes are full integers: a picture page's source can be wider than a byte holds.
const columnDesc lookupColumns[] = {
    {"lookup_iconid", fftInteger, 0, 0},     {"lookup_iconpage", fftInteger, 0, 0},
    {"lookup_iconpos", fftInteger, 0, 0},    {"lookup_icondefsize", fftInteger, 0, 0},
    {"lookup_origwidth", fftInteger, 0, 0},  {"lookup_origheight", fftInteger, 0, 0},
    {nullptr, fftInteger, 0, 0},             {"lookup_hotspots", fftBinary, 0, hotspotMaximum},
};
const columnDesc pagesColumns[] = {
    {"page_id", fftInteger, 0, 0},   {"page_flags", fftInteger, 0, 0}, {"page_name", fftChar, 0, pageNameLength},
    {"page_normal", fftPicture, 0, 0}, {"page_alpha", fftPicture, 0, 0},
};

using recdefOwner = std::unique_ptr<recdef, void (*)(recdef*)>;

// The definition of a file class: its columns and key entries (entry number, column).
recdefOwner definitionOf(const columnDesc* columns, int count, std::initializer_list<std::pair<int, int>> keys)
{
    // The owner's deleter passes the definition to RECDEFdelete. When RECDEFinit gives null, the
    // empty owner is returned and the caller has to test it before use.
    int error = 0;
    recdefOwner def(RECDEFinit(error), [](recdef* d) { RECDEFdelete(d); });
    if (!def)
        return def;
    // Columns count from 1 but the array from 0, so column 7 of LOOKUP is columns[6], the row
    // whose null name skips the naming call and still gets its type.
    for (int c = 1; c <= count; ++c) {
        const columnDesc& d = columns[c - 1];
        if (d.name)
            RECDEFsetColumnName(*def, c, internalText(d.name));
        RECDEFsetColumnType(*def, c, fftdesc{d.type, d.subtype, d.length});
    }
    for (auto [entry, column] : keys) {
        RECDEFkeyPart part;
        part.column = column;
        RECDEFputKey(*def, entry, part, 0);
    }
    return def;
}

// Null, empty and unconvertible values all read as 0, so a caller cannot tell a missing number
// from a stored zero.
int32_t longOf(dmbuffer& b, int column)
{
    fldval* v = b.getFieldVal(column, false);
    if (!v || v->isNull() || v->type() == fftEmpty)
        return 0;
    bool ok = true;
    int32_t n = v->getLongConv(ok);
    return ok ? n : 0;
}

// The bytes are copied by length, so zero bytes inside a picture or hot spot value survive; a null
// value gives an empty string.
std::string bytesOf(dmbuffer& b, int column)
{
    fldval* v = b.getFieldVal(column, false);
    unsigned char* data = nullptr;
    int32_t n = 0;
    if (v && !v->isNull())
        v->getRaw(data, n);
    return data && n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

// Changes the record buffer alone. The file sees the value once DMinsertRecord or DMupdateRecord
// has run and the session has committed.
void setLongCol(dmbuffer& b, int column, int32_t n)
{
    fldvalbuf v;
    v.setLong(n);
    b.assignCol(column, v, false, false, false);
}

void setBytesCol(dmbuffer& b, int column, int32_t type, const std::string& bytes)
{
    fldvalbuf v;
    v.setData(type, bytes.data(), int32_t(bytes.size()), 0);
    b.assignCol(column, v, false, false, false);
}

// Owns the file reference and the data manager handed to the constructor. Each operation opens a
// session of its own, so no record position or uncommitted change is carried from one call to the
// next.
class dataFileStore final : public ICFstore {
public:
    dataFileStore(dmresolver* dm, DMfileRef* ref) : dm_(dm), ref_(ref), file_(ref->file) {}
    ~dataFileStore() override
    {
        // The file was opened through the data manager, so the reference is closed before the
        // manager is detached.
        VARTcloseDataFile(ref_);
        if (dm_)
            DMdetachDataManager(dm_);
    }
    dataFileStore(const dataFileStore&) = delete;
    dataFileStore& operator=(const dataFileStore&) = delete;

    // Finds both classes: 0, or 1 when one is missing.
    int bind()
    {
        SRVdmwork w(dm_);
        dmfileclass* lookup = DMclassByName(*file_, w.t, internalText(lookupName), true, false);
        dmfileclass* pages = DMclassByName(*file_, w.t, internalText(pagesName), true, false);
        if (!lookup || !pages)
            return ICFnotFound;
        // The class numbers are kept, not the pointers, which were looked up under this
        // transaction. Each session finds its class again by number within its own.
        lookupNumber_ = lookup->number;
        pagesNumber_ = pages->number;
        return 0;
    }

    int findIcon(uint32_t id, ICFiconRecord& out) override
    {
        int found = ICFnotFound;
        session s(*this, lookupNumber_);
        // The id is masked here just as fill masks it on writing and iconOf on reading, so bits
        // outside ICFidMask in the caller's id make no difference to the match.
        visit(s, ICFlookupId, int32_t(id & ICFidMask), [&](dmbuffer& b) {
            out = iconOf(b);
            found = ICFfound;
            // Stops at the first match; if several records held the same id, the later ones would
            // not be looked at.
            return false;
        });
        return found;
    }

    int insertIcon(const ICFiconRecord& r) override
    {
        session s(*this, lookupNumber_);
        if (!s.buffer)
            return s.failure();
        // The buffer is cleared of any record before it is filled, so the insert starts from empty
        // columns.
        s.buffer->forgetRecord(&s.w.t);
        fill(*s.buffer, r);
        return s.end(DMinsertRecord(s.w.t, *s.buffer, 0));
    }

    // The record is found by oldId but written with r.id, so the same call can give an icon a new
    // id.
    int updateIcon(uint32_t oldId, const ICFiconRecord& r) override
    {
        session s(*this, lookupNumber_);
        int result = ICFnotFound;
        visit(s, ICFlookupId, int32_t(oldId & ICFidMask), [&](dmbuffer& b) {
            fill(b, r);
            result = DMupdateRecord(s.w.t, b);
            return false;
        });
        // A successful update's 0 becomes ICFfound, which end also treats as a success to commit.
        // With no match the result is still ICFnotFound and nothing is committed.
        return s.end(result == 0 ? ICFfound : result);
    }

    int deleteIcon(uint32_t id) override
    {
        session s(*this, lookupNumber_);
        int result = ICFnotFound;
        visit(s, ICFlookupId, int32_t(id & ICFidMask), [&](dmbuffer& b) {
            result = DMdeleteRecord(s.w.t, b, false);
            return false;
        });
        return s.end(result == 0 ? ICFfound : result);
    }

    // Records are appended to out, which is not cleared first. Page -1 asks for the icons of all
    // pages and reads the whole class.
    void icons(int32_t page, std::vector<ICFiconRecord>& out) override
    {
        session s(*this, lookupNumber_);
        auto take = [&](dmbuffer& b) {
            out.push_back(iconOf(b));
            return true;
        };
        if (page == -1)
            scan(s, take);
        else
            visit(s, ICFlookupPage, page, take);
    }

    int findPage(int32_t page, ICFpageRow& out) override
    {
        session s(*this, pagesNumber_);
        int found = ICFnotFound;
        visit(s, ICFpagesId, page, [&](dmbuffer& b) {
            out = pageOf(b);
            found = ICFfound;
            return false;
        });
        return found;
    }

    void pages(std::vector<ICFpageRow>& out) override
    {
        session s(*this, pagesNumber_);
        scan(s, [&](dmbuffer& b) {
            out.push_back(pageOf(b));
            return true;
        });
        // The scan promises no order by page id, hence the sort. It covers the whole vector,
        // including rows the caller already had in it, and keeps rows of equal id in their order.
        std::stable_sort(out.begin(), out.end(), [](const ICFpageRow& a, const ICFpageRow& b) { return a.id < b.id; });
    }

    // A page without the wanted picture still answers ICFfound, with out set to size 0. When the
    // page itself is missing, out is left as it was.
    int pagePicture(int32_t page, bool alpha, handle& out) override
    {
        session s(*this, pagesNumber_);
        int found = ICFnotFound;
        visit(s, ICFpagesId, page, [&](dmbuffer& b) {
            std::string bytes = bytesOf(b, alpha ? ICFpagesAlpha : ICFpagesNormal);
            out.setSize(int32_t(bytes.size()));
            if (!bytes.empty() && out.data())
                std::copy(bytes.begin(), bytes.end(), out.data());
            found = ICFfound;
            return false;
        });
        return found;
    }

    int writePage(int32_t& page, bool isNew, const strxxx* name, uint32_t flags, const handle* picture,
                  bool alpha) override
    {
        // The new id goes back to the caller through page. nextPageId uses a session of its own,
        // which has ended before the writing session below begins. When no id is left, page
        // becomes 0 and nothing is written.
        if (isNew && (page = nextPageId()) <= 0)
            return ICFnotFound;
        session s(*this, pagesNumber_);
        if (!s.buffer)
            return s.failure();
        // Shared by insert and update. The flags are written on both paths, while a null name or
        // null picture leaves its column alone, so an update can replace one picture and keep the
        // other.
        auto write = [&](dmbuffer& b) {
            if (name) {
                fldvalbuf v;
                v.setChar(*name, 0);
                b.assignCol(ICFpagesName, v, false, false, false);
            }
            setLongCol(b, ICFpagesFlags, int32_t(flags));
            if (picture) {
                std::string bytes(reinterpret_cast<const char*>(picture->data()), size_t(picture->size()));
                setBytesCol(b, alpha ? ICFpagesAlpha : ICFpagesNormal, fftPicture, bytes);
            }
        };
        if (isNew) {
            s.buffer->forgetRecord(&s.w.t);
            setLongCol(*s.buffer, ICFpagesId, page);
            write(*s.buffer);
            return s.end(DMinsertRecord(s.w.t, *s.buffer, 0));
        }
        // An update that succeeds answers 0, the same as an insert, whereas updateIcon and
        // deletePage answer ICFfound.
        int result = ICFnotFound;
        visit(s, ICFpagesId, page, [&](dmbuffer& b) {
            write(b);
            result = DMupdateRecord(s.w.t, b);
            return false;
        });
        return s.end(result);
    }

    // The id comes from the row and not from nextPageId, so a page can be stored under a given
    // number.
    int insertPageAs(const ICFpageRow& row, const handle& normal, const handle& alpha) override
    {
        session s(*this, pagesNumber_);
        if (!s.buffer)
            return s.failure();
        s.buffer->forgetRecord(&s.w.t);
        setLongCol(*s.buffer, ICFpagesId, row.id);
        setLongCol(*s.buffer, ICFpagesFlags, int32_t(row.flags));
        fldvalbuf v;
        v.setChar(row.name, 0);
        s.buffer->assignCol(ICFpagesName, v, false, false, false);
        // An empty picture is skipped, which leaves its column unset in the new record.
        for (auto [column, picture] : {std::pair{ICFpagesNormal, &normal}, std::pair{ICFpagesAlpha, &alpha}})
            if (picture->size())
                setBytesCol(*s.buffer, column, fftPicture,
                            std::string(reinterpret_cast<const char*>(picture->data()), size_t(picture->size())));
        return s.end(DMinsertRecord(s.w.t, *s.buffer, 0));
    }

    int32_t nextPageId() override
    {
        session s(*this, pagesNumber_);
        if (!s.buffer)
            return 0;
        int32_t highest = 0;
        DMindexEntry* e = s.buffer->findColumnIndex(ICFpagesId);
        // The last index entry holds the highest id, which saves reading all pages. A search that
        // fails, as on a class without records, falls through to the scan.
        if (e && DMindexSearch(DMsearchLast, s.w.t, *s.buffer, *e, nullptr, 0, false) == 0) {
            highest = longOf(*s.buffer, ICFpagesId);
        } else {
            scan(s, [&](dmbuffer& b) {
                highest = std::max(highest, longOf(b, ICFpagesId));
                return true;
            });
        }
        // With a highest id of 7 the answer is 8; with no pages, or only negative ids, it is 1. At
        // 0x7FFFFFFF adding one would overflow, so 0 is returned to mean that no id is left.
        return highest < 0x7FFFFFFF ? std::max(highest, 0) + 1 : 0;
    }

    // Removes the PAGES record alone; LOOKUP records that name the page stay, and a caller has to
    // delete them through deleteIcon.
    int deletePage(int32_t page) override
    {
        session s(*this, pagesNumber_);
        int result = ICFnotFound;
        visit(s, ICFpagesId, page, [&](dmbuffer& b) {
            result = DMdeleteRecord(s.w.t, b, false);
            return false;
        });
        return s.end(result == 0 ? ICFfound : result);
    }

private:
    // A transaction with a record buffer of one class.
    struct session {
        // Declared before the buffer, so the buffer, which was made under this transaction, is
        // destroyed first. Keep this order.
        SRVdmwork w;
        std::unique_ptr<dmbuffer> buffer;
        // The buffer stays null when the class cannot be found. scan and visit then do nothing,
        // while the inserting methods test it themselves and answer with failure().
        session(dataFileStore& store, int32_t number) : w(store.dm_)
        {
            if (dmfileclass* c = DMclassByNumber(*store.file_, w.t, number, true))
                buffer.reset(DMmakeClassBuffer(*c, w.t));
        }
        int failure() const { return w.t.pendingError ? w.t.pendingError : ICFnotFound; }
        // Commits a change that succeeded; the change's result, or the commit's error.
        int end(int result)
        {
            // A failed or unmatched change returns here without a commit; 0 and ICFfound go on to
            // it.
            if (result != 0 && result != ICFfound)
                return result;
            int e = w.commit();
            return e ? e : result;
        }
    };

    // Every record of the class, until visit answers false.
    template <class Visit>
    void scan(session& s, Visit visit)
    {
        if (!s.buffer)
            return;
        DMreadEachRecord(s.w.t, *s.buffer, [&](dmbuffer& b) { return bool(visit(b)); });
    }

    // The records whose column holds the value (through the column's index when it has one), until
    // visit answers false.
    template <class Visit>
    void visit(session& s, int column, int32_t value, Visit visit)
    {
        if (!s.buffer)
            return;
        DMindexEntry* e = s.buffer->findColumnIndex(column);
        if (!e) {
            // A record with another value answers true, so the scan goes on without calling visit;
            // for a matching record visit's own answer decides.
            scan(s, [&](dmbuffer& b) { return longOf(b, column) != value || visit(b); });
            return;
        }
        // The index search takes its key from the buffer, so the buffer is emptied and given just
        // the wanted value. The search then overwrites it with the record found.
        s.buffer->forgetRecord(&s.w.t);
        setLongCol(*s.buffer, column, value);
        // At-least may land on a larger key, so the loop compares the column again. For value 5
        // over keys 3, 5, 5, 8 it starts at the first 5, visits both and ends at 8.
        int r = DMindexSearch(DMsearchAtLeast, s.w.t, *s.buffer, *e, nullptr, 0, false);
        // A file cannot make the walk endless: it stops at the index's end or at the first other key.
        while ((r == 0 || r == ICFfound) && longOf(*s.buffer, column) == value) {
            if (!visit(*s.buffer))
                return;
            // The next step continues from the record in the buffer. A visitor that updates or
            // deletes that record should answer false, as those in this class do, so that the walk
            // does not go on from a changed position.
            r = DMindexSearch(DMsearchNext, s.w.t, *s.buffer, *e, nullptr, 0, false);
        }
    }

    static ICFiconRecord iconOf(dmbuffer& b)
    {
        ICFiconRecord r;
        r.id = uint32_t(longOf(b, ICFlookupId)) & ICFidMask;
        r.page = longOf(b, ICFlookupPage);
        r.position = longOf(b, ICFlookupPosition);
        r.defSize = longOf(b, ICFlookupDefSize);
        r.origWidth = longOf(b, ICFlookupWidth);
        r.origHeight = longOf(b, ICFlookupHeight);
        r.flags = uint32_t(longOf(b, ICFlookupFlags));
        r.hotspots = bytesOf(b, ICFlookupHotspots);
        return r;
    }

    static void fill(dmbuffer& b, const ICFiconRecord& r)
    {
        setLongCol(b, ICFlookupId, int32_t(r.id & ICFidMask));
        setLongCol(b, ICFlookupPage, r.page);
        setLongCol(b, ICFlookupPosition, r.position);
        setLongCol(b, ICFlookupDefSize, r.defSize);
        // A negative width or height means leave the column alone: an update keeps the stored
        // size, and a new record has an empty column, which iconOf reads as 0.
        if (r.origWidth >= 0)
            setLongCol(b, ICFlookupWidth, r.origWidth);
        if (r.origHeight >= 0)
            setLongCol(b, ICFlookupHeight, r.origHeight);
        setLongCol(b, ICFlookupFlags, int32_t(r.flags));
        setBytesCol(b, ICFlookupHotspots, fftBinary, r.hotspots);
    }

    // Leaves the pictures out, so listing pages does not copy them; pagePicture fetches one when
    // it is needed.
    static ICFpageRow pageOf(dmbuffer& b)
    {
        ICFpageRow p;
        p.id = longOf(b, ICFpagesId);
        p.flags = uint32_t(longOf(b, ICFpagesFlags));
        // The name is taken only from a character value; otherwise it keeps the row's default.
        if (fldval* v = b.getFieldVal(ICFpagesName, false); v && v->type() == fftChar)
            v->getChar(p.name);
        return p;
    }

    dmresolver* dm_;
    DMfileRef* ref_;
    // Borrowed from ref_, so it must not be used once the reference is closed.
    dmdatafile* file_;
    int32_t lookupNumber_ = 0;
    int32_t pagesNumber_ = 0;
};

// Opens the data file on a data manager of its own, through a reference of its own: another
// opener in this process (the icon cache, a handle of the icon file methods) shares the file
// object, which goes with the last reference.
int openFile(const strxxx& path, bool readOnly, dmresolver*& dm, DMfileRef*& ref)
{
    dm = nullptr;
    ref = nullptr;
    if (int e = DMattachDataManager(dm))
        return e;
    int e = VARTopenDataFile(dm, path, FILEfolder(), false, readOnly, 0, ref);
    if (e) {
        // After a failure both outputs are null and the manager is already detached, so the caller
        // has nothing to release.
        ref = nullptr;
        DMdetachDataManager(dm);
        dm = nullptr;
    }
    return e;
}

}  // namespace

std::unique_ptr<ICFstore> ICFopenDataFile(const strxxx& path, bool readOnly, int& error)
{
    dmresolver* dm = nullptr;
    DMfileRef* ref = nullptr;
    if ((error = openFile(path, readOnly, dm, ref)) != 0)
        return nullptr;
    // From here the store owns both handles. If bind fails, destroying the store closes the file
    // and detaches the manager.
    auto store = std::make_unique<dataFileStore>(dm, ref);
    if ((error = store->bind()) != 0)
        return nullptr;
    return store;
}

int ICFcreateDataFile(const strxxx& path)
{
    if (int e = DMcreateDataFile(path, FILEfolder(), false, false, nullptr))
        return e;
    dmresolver* dm = nullptr;
    DMfileRef* ref = nullptr;
    if (int e = openFile(path, false, dm, ref))
        return e;
    dmdatafile* file = ref->file;
    int error = 0;
    {
        // The block ends the transaction and frees both definitions before the file is closed
        // below.
        SRVdmwork w(dm);
        // Column keys on the icon id, the icon's page and the page id give visit and nextPageId
        // the indexes they search; without them both fall back to scans.
        recdefOwner lookup = definitionOf(lookupColumns, 8, {{2, ICFlookupId}, {3, ICFlookupPage}});
        recdefOwner pages = definitionOf(pagesColumns, 5, {{2, ICFpagesId}});
        // Both classes are made in one transaction and committed together, so an error in the
        // second leaves the first uncommitted too.
        if (!lookup || !pages || !DMcreateClass(w.t, *file, internalText(lookupName), *lookup, nullptr, 0) ||
            !DMcreateClass(w.t, *file, internalText(pagesName), *pages, nullptr, 0))
            error = w.t.pendingError ? w.t.pendingError : ICFnotFound;
        else
            error = w.commit();
    }
    VARTcloseDataFile(ref);
    DMdetachDataManager(dm);
    return error;
}

// ---- the picture catalogue's files

namespace {

// Callers hold this as an untyped pointer from ICFcatalogueOpen; it must go back to
// ICFcatalogueClose, which frees it.
struct catalogueFile {
    dmresolver* dm = nullptr;
    DMfileRef* ref = nullptr;
};

// Returns the value as text in the internal character set, whatever the column's type; null and
// empty values give an empty string.
std::string cellText(dmbuffer& b, int column)
{
    fldval* v = b.getFieldVal(column, false);
    if (!v || v->isNull() || v->type() == fftEmpty)
        return std::string();
    str255 text;
    v->getChar(text);
    text.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
}

}  // namespace

void* ICFcatalogueOpen(const strxxx& path, int mode)
{
    auto file = std::make_unique<catalogueFile>();
    if (DMattachDataManager(file->dm))
        return nullptr;
    // The second mode is the fallback: the file shared with other processes from the start.
    int e = VARTopenDataFile(file->dm, path, FILEfolder(), mode == 1, true, 0, file->ref);
    if (e || !file->ref) {
        DMdetachDataManager(file->dm);
        return nullptr;
    }
    return file.release();
}

void ICFcatalogueClose(void* file)
{
    auto* f = static_cast<catalogueFile*>(file);
    if (!f)
        return;
    VARTcloseDataFile(f->ref);
    DMdetachDataManager(f->dm);
    delete f;
}

// Rows are appended to what the vector holds. True with no new rows means the class has no
// records, while false means the file is null or the class could not be opened.
bool ICFcatalogueRows(void* file, const strxxx& fileClass, std::vector<std::vector<std::string>>& rows)
{
    auto* f = static_cast<catalogueFile*>(file);
    if (!f)
        return false;
    SRVdmwork w(f->dm);
    dmfileclass* c = DMclassByName(*f->ref->file, w.t, fileClass, true, false);
    std::unique_ptr<dmbuffer> buffer(c ? DMmakeClassBuffer(*c, w.t) : nullptr);
    if (!buffer)
        return false;
    DMreadEachRecord(w.t, *buffer, [&](dmbuffer& b) {
        std::vector<std::string> row;
        // Columns count from 1, so column 1 lands in row[0]. Empty cells are added as empty
        // strings, which keeps the later columns in their places.
        for (int column = 1; column <= b.colCount(); ++column)
            row.push_back(cellText(b, column));
        rows.push_back(std::move(row));
        return true;
    });
    return true;
}
