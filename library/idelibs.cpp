// The design environment's library list: see idetable.h.
//
// The list is kept in the settings (section 34, key 1100) as one serialised list of three columns
// (a name, a library file, a flag). It is read on first use; a stored value that is not such a
// list is taken as an empty list, so damaged settings cost the list, never the program.
#include <memory>

#include "core/config.h"
#include "core/errors.h"
#include "library/idetable.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Keeps one in-memory table of libraries for the whole process and edits it for the rest of the
// program. Row access goes through rows(), which loads the stored list the first time it is
// needed. Rows count from 1, and a row outside the table is answered with an empty text, 0 or no
// action. Edits stay in memory until BASEsaveIdeLibraries packs the table and writes it to the
// settings.
constexpr int settingsSection = 34;
constexpr int listKey = 1100;
constexpr int nameColumn = 1, fileColumn = 2, flagColumn = 3;

struct libraryList {
    std::unique_ptr<qlist> rows;
};

libraryList& state()
{
    static libraryList l;
    return l;
}

std::unique_ptr<qlist> emptyList()
{
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    if (!list)
        ERRoutOfMemory("IDELIBS", __LINE__);
    return list;
}

// The flag column only has to be something other than text, while the first two must be text; the
// count is tested first so that the three column reads are in range.
bool hasItsColumns(qlist& list)
{
    if (list.colCnt() != 3)
        return false;
    fftdesc type;
    list.getColumnType(nameColumn, type);
    bool ok = type.type == fftChar;
    list.getColumnType(fileColumn, type);
    ok = ok && type.type == fftChar;
    list.getColumnType(flagColumn, type);
    return ok && type.type != fftChar;
}

// Do not keep the reference across BASEloadIdeLibraries or BASEforgetIdeLibraries: both destroy
// the list it refers to.
qlist& rows()
{
    libraryList& l = state();
    if (!l.rows)
        BASEloadIdeLibraries();
    return *l.rows;
}

bool validRow(int row) { return row >= 1 && row <= rows().rowCount(); }

void getText(int row, int column, strxxx& out)
{
    fldvalbuf v;
    rows().getColVal(row, column, 127, 0, v);
    v.getChar(out);
}

}  // namespace

void BASEloadIdeLibraries()
{
    libraryList& l = state();
    l.rows.reset();
    std::string bytes;
    if (CFGisLoaded() && CFGgetBytes(settingsSection, listKey, bytes) && !bytes.empty()) {
        int error = 0;
        std::unique_ptr<qlist> stored(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                           static_cast<int32_t>(bytes.size()), false, nullptr, error));
        if (stored && !error && hasItsColumns(*stored))
            l.rows = std::move(stored);
    }
    if (!l.rows)
        l.rows = emptyList();
}

void BASEsaveIdeLibraries()
{
    qlist& list = rows();
    // The size and the packing must be asked for with the same flag, as the buffer is made exactly
    // as large as this answer.
    int32_t size = list.packedSize(false);
    if (size <= 0)
        return;
    std::string bytes(static_cast<size_t>(size), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
    if (!CFGisLoaded())
        return;
    CFGsetBytes(settingsSection, listKey, bytes);
    CFGsave();
}

// Saves nothing: edits made since the last save are lost, and the next access reads the settings
// again.
void BASEforgetIdeLibraries() { state().rows.reset(); }

int BASEideLibraryCount() { return rows().rowCount(); }

int BASEfindIdeLibrary(const strxxx& name, int32_t* flag)
{
    str255 name1, file;
    for (int row = 1; row <= BASEideLibraryCount(); ++row) {
        getText(row, nameColumn, name1);
        getText(row, fileColumn, file);
        // Either column may match, and the first such row wins. Empty cells are passed over
        // because rows made by BASEaddIdeLibrary have no name, and an empty search text would
        // otherwise find them.
        if ((!name1.isEmpty() && name1.compare(name, true) == 0) ||
            (!file.isEmpty() && file.compare(name, true) == 0)) {
            if (flag)
                *flag = BASEideLibraryFlag(row);
            return row;
        }
    }
    return 0;
}

bool BASEideLibraryName(int row, strxxx& out)
{
    out.set("", STRtagOs);
    if (!validRow(row))
        return false;
    getText(row, nameColumn, out);
    return true;
}

bool BASEideLibraryFile(int row, strxxx& out)
{
    out.set("", STRtagOs);
    if (!validRow(row))
        return false;
    getText(row, fileColumn, out);
    return true;
}

int32_t BASEideLibraryFlag(int row)
{
    if (!validRow(row))
        return 0;
    fldvalbuf v;
    rows().getColVal(row, flagColumn, 127, 0, v);
    return v.getLong();
}

void BASEideLibraryFlagText(int row, strxxx& out) { stri(BASEideLibraryFlag(row), out); }

void BASEsetIdeLibraryFlag(int row, int32_t flag)
{
    if (!validRow(row))
        return;
    fldvalbuf v;
    v.setLong(flag);
    rows().putColVal(row, flagColumn, v);
}

// A text already present as a name or as a file adds no second row. A new row gets the file and
// flag 1; its name is left unset.
void BASEaddIdeLibrary(const strxxx& file)
{
    if (file.isEmpty() || BASEfindIdeLibrary(file))
        return;
    qlist& list = rows();
    int32_t row = 0;
    if (list.addRow(&row))
        return;
    fldvalbuf v;
    v.setChar(file, 0);
    list.putColVal(row, fileColumn, v);
    fldvalbuf flag;
    flag.setLong(1);
    list.putColVal(row, flagColumn, flag);
    list.unloadRow();
}

void BASEremoveIdeLibrary(const strxxx& file)
{
    if (file.isEmpty())
        return;
    str255 stored;
    // Runs from the last row to the first because a deletion moves later rows up: with matches in
    // rows 2 and 3, deleting row 2 first would put the other match in row 2 while the loop went on
    // to 3.
    for (int row = BASEideLibraryCount(); row >= 1; --row) {
        getText(row, fileColumn, stored);
        if (stored.compare(file, true) == 0)
            rows().deleteRow(row);
    }
}
