// ide/classbrowser/sqlclasseditors: the schema class editor (window 10101) and the query class
// editor (window 10104). Each shows its class's lines in a grid, one row per line and one more,
// empty, row that takes a new line, and the class-level text above the grid: the schema's server
// table name and whether it makes table instances, the query's extra SQL text (the names of a
// calculation in square brackets offered as they are typed). A double click, F2 or Return on a cell edits it in
// place; what is typed goes through the class formats, so their rules (unique names, the limits)
// hold, and every accepted change is written to the library at once.
//
// What the grids show and how a typed cell is stored (SQLEDrows, SQLEDstoreCell) need no window,
// so that they are tested alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/classref.h"

inline constexpr int32_t SCHEMAEDwindowId = 10101;
inline constexpr int32_t QUERYEDwindowId = 10104;
// The grids' columns: the line number first.
inline constexpr int SCHEMAEDcolumns = 7;
inline constexpr int QUERYEDcolumns = 6;
enum : int { SQLEDcolLine = 1, SQLEDcolName = 2 };
enum : int { SCHEMAEDcolType = 3, SCHEMAEDcolLength = 4, SCHEMAEDcolDescription = 5, SCHEMAEDcolKey = 6, SCHEMAEDcolNulls = 7 };
enum : int { QUERYEDcolColumn = 3, QUERYEDcolAlias = 4, QUERYEDcolDescription = 5 };
// The fields of both windows: the class-level text and the place of the grid; the schema's
// table instance box.
enum : int32_t { SQLEDfieldText = 2, SQLEDfieldGrid = 3, SCHEMAEDfieldInstances = 5 };
// Texts: the headings (base + column - 2; the last three characters are the column's width),
// the titles, the length error.
enum : int {
    SCHEMAEDtxtHeadings = 14201,
    QUERYEDtxtHeadings = 16201,
    SCHEMAEDtxtTitle = 14210,
    QUERYEDtxtTitle = 16210,
    SCHEMAEDtxtBadLength = 14257,
    SCHEMAEDtxtBadChoice = 14258,
    SQLEDtxtReadOnly = 1551,
};

// The rows of the grid, the empty last row included, each with its cells from column 1.
std::vector<std::vector<std::string>> SQLEDrows(const CLASSREF& cls);
// Stores the text typed into a cell of row r (line r; the row after the last adds a line): 0, or
// the error (a class format error, SCHEMAEDtxtBadLength or SCHEMAEDtxtBadChoice) when the edit is
// refused.
int SQLEDstoreCell(const CLASSREF& cls, int32_t row, int column, const std::string& text);
// Whether the cell takes typing: the line number never; a key cell only for a scalar type.
bool SQLEDcanEdit(const CLASSREF& cls, int32_t row, int column);
// A heading and its default width.
std::string SQLEDheading(int kind, int column, int32_t& width);
// Opens the editor of a schema class (kind 9; SCHEMAEDopen) or a query class (kind 12; QUERYEDopen),
// or brings the open one to the front; with a line ident, that line's row becomes current. 0 (a
// class of another kind opens nothing), 230 when the class is gone, or the error shown.
int SCHEMAEDopen(const CLASSREF& cls, int32_t lineIdent);
int QUERYEDopen(const CLASSREF& cls, int32_t lineIdent);
// The open editor's rows as it shows them, for tests and the screen; empty when none is open.
std::vector<std::string> SQLEDshownRows(const CLASSREF& cls);
