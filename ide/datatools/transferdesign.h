// ide/datatools/transferdesign: what the export and import windows edit, without the windows: the one
// program-wide column set they share (kept between uses: the last format, main file, columns and
// options), the library they work in, the lines of their column lists, the column edits of their
// commands and what the class and library picker puts into the set.
//
// Columns are numbered 1 to 400; a null column is a hole, which an export writes empty and an
// import reads and drops. Inserting at an index moves the columns from there up by one (the one
// at 400 is lost); deleting moves the later ones down. The key column moves with its column and
// is cleared with it.
#pragma once

#include <string>
#include <vector>

#include "ide/datatools/transferchannels.h"

class tqappfile;

// The set of the design windows, made on first use (null only when that failed). Freed by
// XFRcloseAll.
xfrcolumns* XFRdesignColumns();
void XFRfreeDesignColumns();

// The library the windows work in: the current library, else the first open one; never the
// design environment's own library. Null when there is none.
tqappfile* XFRcurrentLibrary();

// The column edits of the windows' commands (index 1 to 400; others change nothing).
void XFRinsertColumn(xfrcolumns& set, int index);
void XFRdeleteColumn(xfrcolumns& set, int index);
void XFRclearColumns(xfrcolumns& set);

// The name of a column or of a file class as the lists show it (empty for a hole).
std::string XFRcolumnName(const FVALREF& ref);
// Line index of the export window's column list: the index, "*" on the key column, the name,
// separated by tabs; of the import window's list: the index and the name.
std::string XFRexportLine(const xfrcolumns& set, int index);
std::string XFRimportLine(const xfrcolumns& set, int index);

// A name typed for the main file: empty clears it, a file class of the library becomes it; 0,
// or 6201 with nothing changed when the name names no file class.
int XFRsetMainFileName(xfrcolumns& set, tqappfile* library, const std::string& name);
// A name typed for a column: empty makes the column a hole; 0, or 6201 with nothing changed when
// the name names no column of a file class.
int XFRsetColumnName(xfrcolumns& set, tqappfile* library, int index, const std::string& name);

// Whether the column's index can order the set's main file.
bool XFRcanOrderMainFile(const xfrcolumns& set, const FVALREF& column);
// The key becomes the first column whose index can order the main file (0 when none does).
void XFRchooseKeyColumn(xfrcolumns& set);

// The picker's kinds: 0 a window class, 1 a file class, 2 and 3 another library for the export
// and the import window.
inline constexpr int XFRpickWindowClass = 0, XFRpickFileClass = 1, XFRpickExportLibrary = 2,
                     XFRpickImportLibrary = 3;
// The names the picker lists: the classes of the library of the kind (in the order of its class
// table), or the open libraries.
std::vector<std::string> XFRpickerNames(int kind, tqappfile* library);
// The named file class takes the set (the main file; its first indexed column first, then its
// other columns, then the first indexed column of each file class it connects to), or the named
// window class (its main file, and the columns its fields show, in field order). False, with the
// set unchanged, when the library has no class of that name and kind.
bool XFRtakeFileClass(xfrcolumns& set, tqappfile* library, const std::string& name);
bool XFRtakeWindowClass(xfrcolumns& set, tqappfile* library, const std::string& name);
// The open library of a name, null when none.
tqappfile* XFRlibraryNamed(const std::string& name);
std::string XFRlibraryName(tqappfile* library);
