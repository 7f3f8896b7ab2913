// The locale's localisation data file and the index work of a change of sort order: see
// localefile.h.
//
// The records of a file class are taken in file order, the order of their sequence numbers. Each
// read runs in a transaction that ends without writing; the one write (the selection) commits in
// a transaction of its own. The national order only changes the keys of national text parts, so
// only indexes with such a part are taken down and built again; one taken down stays flagged to
// be rebuilt until it is, so a conversion that stops half way is found by a check.
#include "datafile/localefile.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/strings.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/slotmaint.h"
#include "rows/keydesc.h"
#include "values/fldval.h"
#include "values/packedcodes.h"

namespace {

constexpr int codeNational = 2;

dmindex* sequenceIndex(dmfileclass& c)
{
    for (dmindex* ix = c.indexes; ix; ix = ix->next)
        if (ix->column == -1 && ix->key.count == 1)
            return ix;
    return nullptr;
}

// Column n of the buffer's record as text in the internal set.
std::string columnText(dmbuffer& b, int n)
{
    fldval* v = b.getFieldVal(n, false);
    if (!v)
        return {};
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    if (v->type() == fftChar) {
        v->getCharPtr(data, length, encoding);
        if (encoding == STRtagInternal && data)
            return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    }
    str255 text;
    v->getChar(text);
    text.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(text.chars()), static_cast<size_t>(text.length()));
}

class localeFile : public LOCdataFile {
public:
    ~localeFile() override { close(); }

    int open(const std::string& name, bool withSearchPath) override
    {
        close();
        if (int e = DMattachDataManager(dm_))
            return e;
        str255 n(static_cast<int>(name.size()), name.data(), STRtagOs);
        FILEfolder folder = withSearchPath ? FILEfolder::noFolderToken() : FILEfolder();
        int e = VARTopenDataFile(dm_, n, folder, false, false, 0, ref_);
        if (e == DMerrReadOnly || e == FILEerrAccess || e == FILEerrDenied || e == FILEerrReadOnly)
            e = VARTopenDataFile(dm_, n, folder, false, true, 0, ref_);
        if (e) {
            close();
            return e;
        }
        return 0;
    }

    bool bindClass(int fileClass, const std::string& className) override
    {
        if (!ref_ || fileClass < 1 || fileClass > 2)
            return false;
        dmtrans t(&ref_->file->engine, dm_, nullptr, nullptr);
        TRANSbegin(t);
        str255 name(static_cast<int>(className.size()), className.data(), STRtagInternal);
        dmfileclass* c = DMclassByName(*ref_->file, t, name, true, false);
        dmbuffer* b = c ? DMmakeClassBuffer(*c, t) : nullptr;
        TRANSend(t, false, false, false);
        delete buffers_[fileClass];
        buffers_[fileClass] = b;
        return b != nullptr;
    }

    int readSelection(std::string& name) override
    {
        std::vector<std::string> columns(1);
        int e = read(1, true, columns);
        name = columns[0];
        return e == DMerrNoRecord ? 0 : e;
    }

    int nextLocalisation(bool first, std::vector<std::string>& columns) override
    {
        int e = read(2, first, columns);
        return e == DMerrNoRecord ? 1 : e;
    }

    int writeSelection(const std::string& name) override
    {
        dmbuffer* b = buffers_[1];
        if (!b)
            return DMerrNotOpen;
        dmtrans t(&ref_->file->engine, dm_, nullptr, nullptr);
        TRANSbegin(t);
        int e = step(t, *b, true);
        fldvalbuf v;
        v.setChar(str255(static_cast<int>(name.size()), name.data(), STRtagInternal), 0);
        if (e == 0) {
            b->assignCol(1, v, false, false, false);
            e = DMupdateRecord(t, *b);
        } else if (e == DMerrNoRecord) {
            b->assignCol(1, v, false, false, false);
            e = DMinsertRecord(t, *b, 0);
        }
        if (e && e != 27)
            TRANSsetError(t, e, false);
        int end = TRANSend(t, true, false, false);
        return e && e != 27 ? e : end;
    }

    void close() override
    {
        for (dmbuffer*& b : buffers_) {
            delete b;
            b = nullptr;
        }
        if (ref_)
            VARTcloseDataFile(ref_);
        ref_ = nullptr;
        if (dm_)
            DMdetachDataManager(dm_);
        dm_ = nullptr;
    }

private:
    // The first (next) record of a bound class, its first columns as texts: 0, 22 or an error.
    int read(int fileClass, bool first, std::vector<std::string>& columns)
    {
        dmbuffer* b = buffers_[fileClass];
        if (!b)
            return DMerrNotOpen;
        dmtrans t(&ref_->file->engine, dm_, nullptr, nullptr);
        TRANSbegin(t);
        int e = step(t, *b, first);
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i] = e == 0 ? columnText(*b, static_cast<int>(i) + 1) : std::string();
        TRANSend(t, false, false, false);
        return e;
    }

    // The first record in file order, or the one after the buffer's: 0, 22 or an error.
    int step(dmtrans& t, dmbuffer& b, bool first)
    {
        dmfileclass* c = b.fileClassObject();
        if (!c || !DMprepareClass(*c, t, false))
            return t.pendingError ? t.pendingError : DMerrClassGone;
        dmindex* ix = sequenceIndex(*c);
        DMindexEntry* entry = ix ? b.findIndexEntry(ix->number) : nullptr;
        if (!entry)
            return DMerrIndexBroken;
        int r = DMindexSearch(first ? DMsearchFirst : DMsearchNext, t, b, *entry, nullptr, 0, false);
        return r == 21 ? 0 : r;
    }

    dmresolver* dm_ = nullptr;
    DMfileRef* ref_ = nullptr;
    dmbuffer* buffers_[3] = {};
};

dmdatafile& fileOf(datafile* f) { return *reinterpret_cast<dmdatafile*>(f); }

bool national(const dmindex& ix)
{
    for (int k = 0; k < ix.key.count; ++k)
        if (ix.key.parts[k].kind == codeNational)
            return true;
    return false;
}

// The indexes whose order follows the national order: of the two tables and every file class.
std::vector<dmindex*> nationalIndexes(DMmaintenance& m)
{
    std::vector<dmindex*> out;
    dmdatafile& f = m.file();
    dmtrans& t = m.t();
    std::vector<dmfileclass*> classes{f.classTable, f.indexTable};
    std::vector<dmblockaddr> rows;
    DMforEachRecord(*f.classTable, t, [&](const dmblockaddr& a) {
        rows.push_back(a);
        return 0;
    });
    for (const dmblockaddr& row : rows)
        if (dmfileclass* c = DMclassByAddress(f, t, row); c && c != f.classTable && c != f.indexTable)
            classes.push_back(c);
    for (dmfileclass* c : classes)
        if (DMloadClass(*c, t, false, true))
            for (dmindex* ix = c->indexes; ix; ix = ix->next)
                if (national(*ix))
                    out.push_back(ix);
    return out;
}

// Runs work on index i of the file's national indexes in an operation of its own.
template <class Work>
int onIndex(datafile* file, int i, Work work)
{
    DMmaintenance m(fileOf(file));
    if (m.error())
        return m.finish(m.error());
    std::vector<dmindex*> list = nationalIndexes(m);
    if (i < 0 || i >= static_cast<int>(list.size()))
        return m.finish(DMerrNotFound);
    return m.finish(work(m, *list[static_cast<size_t>(i)]));
}

}  // namespace

std::unique_ptr<LOCdataFile> DMlocaleDataFile() { return std::make_unique<localeFile>(); }

datafile* DMlocaleHandle(dmdatafile* file) { return reinterpret_cast<datafile*>(file); }

void DMlocaleTableOf(datafile* file, uint8_t* table)
{
    std::memcpy(table, fileOf(file).localisation.bytes(), 512);
}

int DMlocaleIndexCount(datafile* file)
{
    DMmaintenance m(fileOf(file));
    int n = m.error() ? 0 : static_cast<int>(nationalIndexes(m).size());
    m.finish(27);
    return n;
}

// An index is named by its file class and number.
std::string DMlocaleIndexName(datafile* file, int i)
{
    std::string name;
    onIndex(file, i, [&](DMmaintenance&, dmindex& ix) {
        name = std::string(reinterpret_cast<const char*>(ix.fileClass.name.chars()),
                           static_cast<size_t>(ix.fileClass.name.length())) +
               "." + std::to_string(ix.number);
        return 27;
    });
    return name;
}

int DMlocaleTakeDown(datafile* file, int i)
{
    return onIndex(file, i, [](DMmaintenance& m, dmindex& ix) {
        if (int e = DMindexClear(ix, m.t()))
            return e;
        ix.disabled = 1;
        DMindexSetChanged(ix, m.t(), false);
        return 0;
    });
}

// The file takes the locale's table, which is the one the caller hands over.
int DMlocaleCopyTable(datafile* file, const uint8_t*)
{
    dmdatafile& f = fileOf(file);
    dmtrans t(&f.engine, f.dataManager, nullptr, nullptr);
    return f.storeLocalisation(t);
}

int DMlocaleRebuild(datafile* file, int i)
{
    return onIndex(file, i, [](DMmaintenance& m, dmindex& ix) {
        dmindex* one = &ix;
        return DMrebuildIndexes(m.t(), ix.fileClass, &one, 1, false);
    });
}
