// The column set of the export and import windows: see transferdesign.h.
#include "ide/datatools/transferdesign.h"

#include "ide/compstore/compstorewindow.h"
#include "ide/datatools/transfercommands.h"

#include <memory>

#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "ide/idenums.h"
#include "library/basestart.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// The set lives behind a function-local static, so it is made when first asked for. Callers get a
// reference to the pointer itself, which lets XFRdesignColumns fill it and XFRfreeDesignColumns
// empty it.
std::unique_ptr<xfrcolumns>& designColumns()
{
    static std::unique_ptr<xfrcolumns> set;
    return set;
}

constexpr int kindFileClass = LIBkindFile, kindWindowClass = LIBkindWindow;

std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(t.cstring(STRtagInternal), size_t(t.length()));
}

// The bytes are taken as already in the internal character set, and only the first 255 are kept,
// the most a str255 holds.
str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size() > 255 ? 255 : s.size()), STRtagInternal);
    return t;
}

RECREF contextOf(tqappfile* library)
{
    RECREF ctx;
    ctx.init(library);
    return ctx;
}

// Column number 0 stands for the file class itself; kind and context stay, so the result still
// names the same file in the same library.
FVALREF fileOf(const FVALREF& column)
{
    FVALREF file = column;
    file.setNumber(0);
    return file;
}

bool isColumn(const FVALREF& ref) { return !ref.isNull() && REFisFileClassKind(ref.getKind()) && ref.getNumber() > 0; }

// A column of a file class by the class's and the column's names.
bool columnNamed(tqappfile* library, const std::string& cls, const std::string& column, FVALREF& out)
{
    return DMresolveColumnName(contextOf(library), internal(cls + "." + column), out) && isColumn(out);
}

// The class of a name and kind in the library: its number, 0 when none.
int32_t classNamed(tqappfile* library, const std::string& name, int kind)
{
    int32_t number = 0;
    int found = 0;
    if (!library || name.empty() || !library->findClassByName(internal(name), number, found, false, false) ||
        found != kind)
        return 0;
    return number;
}

// The columns of a file class in order, the first indexed one first; the first indexed one
// alone with firstIndexedOnly.
std::vector<FVALREF> fileClassColumns(tqappfile* library, int32_t number, bool firstIndexedOnly)
{
    std::vector<FVALREF> out;
    int error = 0;
    filefmt format(library, number, &error);
    if (error)
        return out;
    str255 clsName;
    library->getClassName(number, clsName);
    const std::string cls = plain(clsName);
    format.ensureColumn(0);
    std::vector<FVALREF> rest;
    bool haveIndexed = false;
    while (format.nextColumn()) {
        str255 name;
        format.getColumnName(name);
        FVALREF ref;
        // A column whose name does not resolve is left out, and does not count as the first
        // indexed one even if it has an index.
        if (name.isEmpty() || !columnNamed(library, cls, plain(name), ref))
            continue;
        if (!haveIndexed && format.indexOfColumn(format.currentColumn()) != 0) {
            haveIndexed = true;
            out.push_back(ref);
            if (firstIndexedOnly)
                return out;
        } else {
            rest.push_back(ref);
        }
    }
    if (firstIndexedOnly)
        return {};
    out.insert(out.end(), rest.begin(), rest.end());
    // The file classes it connects to, by their first indexed column.
    int at = 0;
    int32_t connected = 0;
    // The inner call asks for the first indexed column only and returns before it reaches this
    // loop, so the recursion is one level deep and classes that connect to each other cannot make
    // it endless.
    while (format.nextConnection(at, connected))
        for (const FVALREF& ref : fileClassColumns(library, connected, true))
            out.push_back(ref);
    return out;
}

// Fills from slot 1 and stops at XFRmaxColumns. Slots above the new count are not touched, so
// callers clear the set first.
void takeColumns(xfrcolumns& set, const std::vector<FVALREF>& columns)
{
    int16_t n = 0;
    for (const FVALREF& ref : columns) {
        if (n >= XFRmaxColumns)
            break;
        set.columns[++n] = ref;
    }
    set.count = n;
}

}  // namespace

xfrcolumns* XFRdesignColumns()
{
    auto& set = designColumns();
    // A failed allocation gives null instead of an exception, and the next call tries again.
    if (!set)
        set.reset(new (std::nothrow) xfrcolumns);
    return set.get();
}

// Ends every pointer that XFRdesignColumns has handed out; a later call there starts with a new
// set.
void XFRfreeDesignColumns() { designColumns().reset(); }

tqappfile* XFRcurrentLibrary()
{
    // The design environment's own library is never it.
    libfile* design = BASEideLibrary();
    if (auto* current = dynamic_cast<tqappfile*>(APPgetCurrentLibrary()); current && current != design)
        return current;
    // A library that the start-up task opened for itself stays private once the task is done; the
    // component store's template library is the program's own.
    for (libfile* l = nullptr; APPlibNext(l, false, nullptr) && l;)
        if (auto* library = dynamic_cast<tqappfile*>(l); library && l != design && !CSTisTemplateLibrary(library))
            return library;
    return nullptr;
}

void XFRinsertColumn(xfrcolumns& set, int index)
{
    if (index < 1 || index > XFRmaxColumns)
        return;
    // Runs from the top down so that each column is copied before its slot is overwritten.
    for (int c = XFRmaxColumns; c > index; --c)
        set.columns[c] = set.columns[c - 1];
    set.columns[index] = FVALREF();
    // A key at 5 becomes 6 after an insert at 3; a key at 400 becomes 0, because its column has
    // just dropped off the end.
    if (set.keyColumn >= index)
        set.keyColumn = set.keyColumn < XFRmaxColumns ? int16_t(set.keyColumn + 1) : int16_t(0);
    // Inserting past the last used column adds nothing to the count: with count 5, an insert at 3
    // gives 6, while one at 7 leaves 5.
    if (set.count >= index && set.count < XFRmaxColumns)
        ++set.count;
}

void XFRdeleteColumn(xfrcolumns& set, int index)
{
    if (index < 1 || index > XFRmaxColumns)
        return;
    for (int c = index; c < XFRmaxColumns; ++c)
        set.columns[c] = set.columns[c + 1];
    set.columns[XFRmaxColumns] = FVALREF();
    // With count 5 and key 4, deleting column 2 gives key 3 and count 4.
    if (set.keyColumn == index)
        set.keyColumn = 0;
    else if (set.keyColumn > index)
        --set.keyColumn;
    if (set.count >= index)
        --set.count;
}

// The main file and the options stay as they are.
void XFRclearColumns(xfrcolumns& set)
{
    for (int c = 1; c <= XFRmaxColumns; ++c)
        set.columns[c] = FVALREF();
    set.count = 0;
    set.keyColumn = 0;
}

std::string XFRcolumnName(const FVALREF& ref)
{
    if (ref.isNull())
        return std::string();
    // A file class (column 0): the name of the library's file class of that number.
    if (ref.getNumber() == 0 && REFisFileClassKind(ref.getKind()) && APPlibIsOpen(ref.context.owner))
        if (auto* library = dynamic_cast<tqappfile*>(static_cast<libfile*>(ref.context.owner))) {
            int32_t number = 0;
            str255 name;
            while (library->nextClassOfKind(number, kindFileClass, name, false, false))
                if (library->getFileClassNumber(number) == ref.getKind() || number == ref.getKind())
                    return plain(name);
        }
    fldval name;
    DMgetRefValue(ref, 1, name);
    str255 text;
    name.getChar(text);
    return plain(text);
}

std::string XFRexportLine(const xfrcolumns& set, int index)
{
    if (index < 1 || index > XFRmaxColumns)
        return std::string();
    // Both tabs are written even without the "*", so the name is the third field on every line:
    // "3", "*", name for the key, "3", empty, name otherwise.
    return std::to_string(index) + "\t" + (set.keyColumn == index ? "*" : "") + "\t" +
           XFRcolumnName(set.columns[index]);
}

std::string XFRimportLine(const xfrcolumns& set, int index)
{
    if (index < 1 || index > XFRmaxColumns)
        return std::string();
    return std::to_string(index) + "\t" + XFRcolumnName(set.columns[index]);
}

// The columns and the key column are not adjusted to the new main file; XFRcheckColumns refuses an
// export whose key cannot order it.
int XFRsetMainFileName(xfrcolumns& set, tqappfile* library, const std::string& name)
{
    if (name.empty()) {
        set.mainFile = FVALREF();
        return 0;
    }
    FVALREF ref;
    if (!library || !DMresolveName(contextOf(library), internal(name), ref, true) || ref.isNull() ||
        !REFisFileClassKind(ref.getKind()))
        return XFRerrNameNotFile;
    set.mainFile = fileOf(ref);
    return 0;
}

int XFRsetColumnName(xfrcolumns& set, tqappfile* library, int index, const std::string& name)
{
    if (index < 1 || index > XFRmaxColumns)
        return 0;
    if (name.empty()) {
        // Count and key column stay even when this was the last or the key column; XFRcheckColumns
        // recounts before a transfer and, for an export, drops a key that points to a hole.
        set.columns[index] = FVALREF();
        return 0;
    }
    FVALREF ref;
    if (!library || !DMresolveName(contextOf(library), internal(name), ref, false) || !isColumn(ref))
        return XFRerrNameNotFile;
    set.columns[index] = ref;
    // Naming column 5 when count is 2 makes it 5, and unnamed columns 3 and 4 become holes within
    // the set.
    if (index > set.count)
        set.count = int16_t(index);
    return 0;
}

// The index is looked up through the current data transaction, so without one, or without a main
// file, the answer is false for every column.
bool XFRcanOrderMainFile(const xfrcolumns& set, const FVALREF& column)
{
    return isColumn(column) && DMisIndexFor(column, set.mainFile);
}

// Needs the main file set beforehand, and searches all slots, not just those up to count.
void XFRchooseKeyColumn(xfrcolumns& set)
{
    set.keyColumn = 0;
    for (int c = 1; c <= XFRmaxColumns; ++c)
        if (XFRcanOrderMainFile(set, set.columns[c])) {
            set.keyColumn = int16_t(c);
            return;
        }
}

std::vector<std::string> XFRpickerNames(int kind, tqappfile* library)
{
    std::vector<std::string> out;
    // The open libraries are listed without using the library argument, which may be null here;
    // the same libraries are passed over as in XFRcurrentLibrary's search.
    if (kind == XFRpickExportLibrary || kind == XFRpickImportLibrary) {
        for (libfile* l = nullptr; APPlibNext(l, false, nullptr) && l;)
            if (auto* lib = dynamic_cast<tqappfile*>(l); lib && l != BASEideLibrary() && !CSTisTemplateLibrary(lib))
                out.push_back(plain(l->internalName));
        return out;
    }
    if (!library)
        return out;
    const int classKind = kind == XFRpickFileClass ? kindFileClass : kindWindowClass;
    int32_t number = 0;
    str255 name;
    while (library->nextClassOfKind(number, classKind, name, false, false))
        out.push_back(plain(name));
    return out;
}

bool XFRtakeFileClass(xfrcolumns& set, tqappfile* library, const std::string& name)
{
    const int32_t number = classNamed(library, name, kindFileClass);
    if (!number)
        return false;
    // The columns are gathered before the set is cleared, and the main file is set before the key
    // is chosen, since the choice depends on it.
    const std::vector<FVALREF> columns = fileClassColumns(library, number, false);
    XFRclearColumns(set);
    FVALREF file;
    if (DMresolveName(contextOf(library), internal(name), file, true) && !file.isNull())
        set.mainFile = fileOf(file);
    else if (!columns.empty())
        set.mainFile = fileOf(columns.front());
    takeColumns(set, columns);
    XFRchooseKeyColumn(set);
    return true;
}

bool XFRtakeWindowClass(xfrcolumns& set, tqappfile* library, const std::string& name)
{
    const int32_t number = classNamed(library, name, kindWindowClass);
    if (!number)
        return false;
    int error = 0;
    wrfmt format(library, number, false, &error);
    if (error)
        return false;
    std::vector<FVALREF> columns;
    const RECREF ctx = contextOf(library);
    while (WRFMTnextField(format)) {
        str255 dataName;
        format.getFieldDataName(dataName);
        FVALREF ref;
        // Fields that show something other than a file class column are passed over. A column
        // shown by two fields is taken twice, and columns of several files may be mixed.
        if (!dataName.isEmpty() && DMresolveName(ctx, dataName, ref, false) && isColumn(ref))
            columns.push_back(ref);
    }
    XFRclearColumns(set);
    // The main file is the file of the first column the fields show.
    if (!columns.empty())
        set.mainFile = fileOf(columns.front());
    takeColumns(set, columns);
    XFRchooseKeyColumn(set);
    return true;
}

tqappfile* XFRlibraryNamed(const std::string& name)
{
    // An open library that is not a tqappfile also gives null.
    return dynamic_cast<tqappfile*>(APPlibFindByName(internal(name), false, nullptr));
}

std::string XFRlibraryName(tqappfile* library) { return library ? plain(library->internalName) : std::string(); }
