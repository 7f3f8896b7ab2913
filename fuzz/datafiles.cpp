// Data files for the targets that read native data files: see datafiles.h.
#include "fuzz/datafiles.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/strings.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/io.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "fuzz/harness.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int stepLimit = 400;  // steps of one walk: a damaged tree must not make a target slow

recdef* peopleDefinition()
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    const char* names[] = {"ID", "NAME", "AMOUNT"};
    RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 40});
    RECDEFsetColumnType(*d, 3, fftdesc{fftNumber, 0, 0});
    for (int i = 0; i < 3; ++i)
        RECDEFsetColumnName(*d, i + 1, str255(names[i], STRtagInternal));
    RECDEFkeyPart id;
    id.column = 1;
    RECDEFputKey(*d, 1, id, 1);
    RECDEFkeyPart name;
    name.column = 2;
    RECDEFputKey(*d, 2, name, 0);
    return d;
}

void setText(dmbuffer& b, int column, const std::string& text)
{
    fldvalbuf v;
    v.setChar(str255(text.c_str(), STRtagInternal), 0);
    b.assignCol(static_cast<int16_t>(column), v, true, false, false);
}

// Walks one index first to last, then last to first, finding each record again by its key.
void walkIndex(dmtrans& t, dmbuffer& b, int32_t number)
{
    for (int op : {DMsearchFirst, DMsearchLast}) {
        DMindexEntry* e = b.findIndexEntry(number);
        int r = e ? DMindexSearch(op, t, b, *e, nullptr, 0, false) : 22;
        for (int n = 0; (r == 0 || r == 21) && n < stepLimit; ++n) {
            if (n % 16 == 0)
                if (DMindexEntry* again = b.findIndexEntry(number))
                    DMindexSearch(DMsearchAtLeast, t, b, *again, nullptr, 0, false);
            e = b.findIndexEntry(number);
            if (!e)
                break;
            r = DMindexSearch(op == DMsearchFirst ? DMsearchNext : DMsearchPrevious, t, b, *e, nullptr, 0, false);
        }
    }
}

void useClass(dmtrans& t, dmfileclass& c)
{
    dmbuffer* b = DMmakeClassBuffer(c, t);
    if (!b)
        return;
    std::vector<int32_t> indexes;
    for (dmindex* ix = c.indexes; ix && indexes.size() < 12; ix = ix->next)
        indexes.push_back(ix->number);
    for (int32_t number : indexes)
        walkIndex(t, *b, number);
    // A record found first by an index is changed, then another is added and the first deleted.
    if (!indexes.empty())
        if (DMindexEntry* e = b->findIndexEntry(indexes.front()))
            if (DMindexSearch(DMsearchFirst, t, *b, *e, nullptr, 0, false) == 0) {
                if (b->colCount() >= 2)
                    setText(*b, 2, "changed by the target");
                DMupdateRecord(t, *b);
                b->setLong(1, 424242);
                DMinsertRecord(t, *b, 0);
                if (DMindexEntry* again = b->findIndexEntry(indexes.front()))
                    if (DMindexSearch(DMsearchFirst, t, *b, *again, nullptr, 0, false) == 0)
                        DMdeleteRecord(t, *b, false);
            }
    delete b;
}

}  // namespace

dmresolver* FUZZdataManager()
{
    static dmresolver* dm = [] {
        dmresolver* d = nullptr;
        FUZZcheck(DMattachDataManager(d) == 0);
        FUZZskipSyncs();
        return d;
    }();
    return dm;
}

dmdatafile* FUZZopenDataFileBytes(const std::uint8_t* data, std::size_t size, const char* fileName)
{
    const std::string& folder = FUZZfolder();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    const std::string path = folder + "/" + fileName;
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(FUZZdataManager(), f, name, FILEfolder(), false, false, 0, nullptr) != 0)
        return nullptr;
    return f;
}

bool FUZZmakePeopleFile(const std::string& path, int people)
{
    dmresolver* dm = FUZZdataManager();
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    if (DMcreateDataFile(name, FILEfolder(), true, true, nullptr) != 0)
        return false;
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0 || !f)
        return false;
    bool made = false;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        recdef* d = peopleDefinition();
        dmfileclass* c = d ? DMcreateClass(t, *f, str255("PEOPLE", STRtagInternal), *d, nullptr, 0) : nullptr;
        RECDEFdelete(d);
        if (dmbuffer* b = c ? DMmakeClassBuffer(*c, t) : nullptr) {
            made = true;
            for (int i = 1; i <= people && made; ++i) {
                b->setLong(1, i * 10);
                setText(*b, 2, "person " + std::to_string(i));
                b->setNum(3, i * 1.5);
                made = DMinsertRecord(t, *b, 0) == 0;
            }
            delete b;
        }
        made = TRANSend(t, made, false, false) == 0 && made;
    }
    DMremoveOpenFile(f, false);
    return made;
}

std::vector<dmblockaddr> FUZZclassRows(dmdatafile& f, dmtrans& t)
{
    std::vector<dmblockaddr> rows;
    if (f.classTable)
        DMforEachRecord(*f.classTable, t, [&](const dmblockaddr& a) {
            if (rows.size() < 8 && !(a == f.classRow) && !(a == f.indexRow))
                rows.push_back(a);
            return 0;
        });
    return rows;
}

std::vector<int32_t> FUZZclassSlots(dmdatafile& f)
{
    std::vector<int32_t> slots;
    dmtrans t(DMfileManagerGet(), FUZZdataManager(), nullptr, nullptr);
    TRANSbegin(t);
    for (const dmblockaddr& row : FUZZclassRows(f, t)) {
        int saved = t.pendingError;
        if (dmfileclass* c = DMclassByAddress(f, t, row))
            slots.push_back(c->number);
        if (!saved)
            t.pendingError = 0;
    }
    TRANSend(t, false, false, false);
    return slots;
}

void FUZZuseDataFile(dmdatafile& f)
{
    dmtrans t(DMfileManagerGet(), FUZZdataManager(), nullptr, nullptr);
    TRANSbegin(t);
    const std::vector<dmblockaddr> rows = FUZZclassRows(f, t);
    for (const dmblockaddr& row : rows) {
        int saved = t.pendingError;
        if (dmfileclass* c = DMclassByAddress(f, t, row))
            useClass(t, *c);
        if (!saved)
            t.pendingError = 0;
    }
    TRANSend(t, true, false, false);
}
