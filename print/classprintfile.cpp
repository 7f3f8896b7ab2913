// print/classprintfile: the sections of a file class's printed definition: its columns, its
// indexes and the file classes it connects to.
#include <string>

#include "core/texts.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "print/classprint.h"
#include "rows/recdef.h"

namespace {

// The heading and layout numbers go in pairs: one call of setColumns takes both texts of a table,
// so a column added to one must be added to the other and to the cells printed under them.
constexpr int textColumnsHeads = 5134;
constexpr int textColumnsLayout = 5135;
constexpr int textIndexesHeads = 5136;
constexpr int textIndexesLayout = 5137;
constexpr int textConnected = 3202;
constexpr int textNotConnected = 3203;
constexpr int textSingleColumn = 3201;
constexpr int textNotNull = 3200;
constexpr int textNoLength = 4035;
constexpr int textConnectionsLayout = 5145;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

std::string textOf(int n)
{
    str255 t;
    RESloadString(n, t);
    return plain(t);
}

str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

std::string yesNo(bool flag) { return plain(FMTyesNo(flag)); }

// Prints one row per named column. When setColumns refuses the table, the result is 0 rather than
// an error, so the index and connection sections still follow.
int printColumns(fmtprintobj& printer, filefmt& format)
{
    if (!printer.setColumns(textOf(textColumnsHeads), textOf(textColumnsLayout), true))
        return 0;
    int error = 0;
    const int count = format.columnCount();
    for (int n = 1; n <= count && error == 0; ++n) {
        // The getters below take no column number: they read the column made current here.
        format.ensureColumn(n);
        str255 name, description, className, typeName;
        format.getColumnName(name);
        // A column without a name gets no row but keeps its number, so if column 2 is nameless the
        // printed numbers run 1, 3.
        if (name.length() == 0)
            continue;
        format.getColumnDesc(description);
        format.getColumnClass(className);
        FILEFMTtype type;
        format.getColumnType(type);
        FILEFMTtypeText(type, printer.cls.library, typeName, false, false, false, nullptr);
        bool a = false, b = false;
        format.getColumnFlags(a, b);
        // The cell joins two flags: the first as yes or no, then "/" and text 3200 only when the
        // second is clear.
        std::string flags = yesNo(a);
        if (!b)
            flags += "/" + textOf(textNotNull);
        const std::string length = type.type.length > 0 ? std::to_string(type.type.length) : textOf(textNoLength);
        str255 mask;
        // Attribute bits 1, 2, 3 and 5 print as "1-3 5".
        FMTmaskText(uint32_t(format.getColumnAttr()), mask);
        // The cell order is the column order of the layout text, and the loop's bound of 8 must
        // change with this array.
        const std::string cells[] = {std::to_string(n), plain(name),        plain(typeName), plain(className),
                                     length,            flags,              plain(description), plain(mask)};
        for (int c = 0; c < 8 && error == 0; ++c)
            error = printer.printCellText(internal(cells[c]), c, false);
        printer.newLine();
    }
    return error;
}

int printIndexes(fmtprintobj& printer, filefmt& format)
{
    const int count = format.indexCount();
    // Without indexes not even the headings print.
    if (count <= 0 || !printer.setColumns(textOf(textIndexesHeads), textOf(textIndexesLayout), true))
        return 0;
    int error = 0;
    for (int i = 1; i <= count && error == 0; ++i) {
        // Name, part count, parts and option are all read from the index selected here.
        format.selectIndex(i);
        str255 name;
        format.getIndexName(name);
        std::string columns;
        const int parts = format.indexPartCount();
        for (int k = 1; k <= parts; ++k) {
            RECDEFkeyPart part;
            format.getIndexPart(k, part);
            // A key part holds only a column number, so that column must become current before its
            // name can be read.
            format.ensureColumn(part.column);
            str255 column;
            format.getColumnName(column);
            if (!columns.empty())
                columns += ",";
            columns += plain(column);
        }
        const int option = format.getIndexOption();
        // An index of one column shows the length setting of that column's index.
        std::string segment = textOf(textSingleColumn);
        // A key length of 10 prints "10"; a length of 0, or an index of several columns, leaves
        // text 3201 in the cell.
        if (parts == 1) {
            RECDEFkeyPart part;
            format.getIndexPart(1, part);
            format.ensureColumn(part.column);
            FILEFMTtype type;
            format.getColumnType(type);
            if (type.keyLength > 0)
                segment = std::to_string(type.keyLength);
        }
        // Option bits 1 and 2 have a yes/no cell each: an option of 2 prints no, then yes.
        const std::string cells[] = {std::to_string(i), plain(name), segment,
                                     yesNo(option & 1), yesNo(option & 2), columns};
        for (int c = 0; c < 6 && error == 0; ++c)
            error = printer.printCellText(internal(cells[c]), c, false);
        printer.newLine();
    }
    return error;
}

int printConnections(fmtprintobj& printer, filefmt& format)
{
    std::string names;
    int index = 0;
    int32_t number = 0;
    // The index carries the position from call to call, so it starts at 0 and is not touched in
    // the loop.
    while (format.nextConnection(index, number)) {
        str255 name;
        printer.cls.library->getClassName(number, name);
        if (!names.empty())
            names += ", ";
        names += plain(name);
    }
    if (printer.ensureRoom(3)) {
        printer.newLine();
        printer.newLine();
    }
    // Later page headers print no headings: the table of columns is over.
    printer.setColumns("", textOf(textConnectionsLayout), false);
    // Without connections this cell says so through text 3203 and the names cell after it is
    // empty.
    int error = printer.printCellText(internal(textOf(names.empty() ? textNotConnected : textConnected)), 0, true);
    if (error == 0)
        error = printer.printCellText(internal(names), 1, false);
    printer.newLine();
    printer.newLine();
    return error;
}

}  // namespace

// Prints columns, indexes and connections in that order from one shared format object, stopping at
// the first printing error. Each section selects the column or index it reads, so none relies on
// what the one before left current.
int FMTprintFileSections(fmtprintobj& printer)
{
    if (!CLASSREF::exists(printer.cls))
        return 0;
    int setUp = 0;
    // A class whose format cannot be set up prints no sections and still answers 0, so the caller
    // sees no error.
    filefmt format(printer.cls.library, printer.cls.number, &setUp);
    if (setUp)
        return 0;
    int error = printColumns(printer, format);
    if (error == 0)
        error = printIndexes(printer, format);
    if (error == 0)
        error = printConnections(printer, format);
    return error;
}
