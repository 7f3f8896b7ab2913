// ide/search/findresults: the one global find results list: header, hit, count and error lines, each
// hit line carrying the search position of its hit.
//
// Column 1 is the line as shown, led by the styled-text escapes (an icon, then a start 24 pixels
// in); column 5 is the order in which lines were added, from a counter that is never reset. The
// list lives from first use to FARfreeResults and is touched only on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ide/search/findpos.h"

struct FARsettings;

// Icons of result lines.
inline constexpr int FARiconCount = 1756;
inline constexpr int FARiconReplaced = 1757;
inline constexpr int FARiconError = 1758;
// Where the text of every line begins, clear of the icon.
inline constexpr int FARtextIndent = 24;

struct FARresultRow {
    std::string text;         // column 1
    std::string description;  // column 2
    std::string found;        // column 3
    bool hasPosition = false;  // column 4 holds a position
    FINDPOS position;          // its notation item is never kept
    int64_t order = 0;         // column 5
};

struct FARresultsList {
    std::vector<FARresultRow> rows;
    int lastHeaderType = -1;  // -1: no header written yet
};

// The list, or null before first use.
FARresultsList* FARresults();
void FARensureResults();
void FARfreeResults();
// Appends a row with the next order number; its 1-based row number.
int FARaddResultRow();
// A text line: escapes when icon is not 0, text1, a space, text2.
int FARaddResultText(const std::string* text1, const std::string* text2, int icon);
// A hit line from a position and the text the hit lies in.
int FARaddResultPosition(const FINDPOS& position, const std::string& found);
// Writes the header of a search (see findresults.cpp); rowsBefore gets the row count before it.
void FARwriteHeader(const FARsettings& settings, int type, bool write, int& rowsBefore,
                    const std::string& scopeText, bool batch);
// Shows line n of the list in the find window, when it is open (redraw: the whole list).
void FARshowResultLine(int line, bool redraw);
// True when the line holds a position whose library is open.
bool FARpositionOfLine(int line, FINDPOS& out);
// Removes the hit lines of a class (number 0: of every class of the library).
void FARremoveResults(void* library, uint32_t number);
// The commands of the results list's menu (menu 15963) and of the window: clear, print, delete
// the selected lines, sort in the order found, sort by description and then the order found.
inline constexpr int32_t FARresultsMenu = 15963;
enum : int32_t {
    FARcmdClearResults = 1101,
    FARcmdPrintResults = 1102,
    FARcmdDeleteSelected = 1103,
    FARcmdSortByOrder = 1104,
    FARcmdSortByDescription = 1105,
};
// Removes the rows of the given 1-based row numbers (others out of range are ignored).
void FARdeleteResultRows(const std::vector<int32_t>& rows);
// Sorts the rows in the order found, or by their description and then in the order found.
void FARsortResults(bool byDescription);
// The printable rows: three columns, escapes removed, separator lines left out.
std::vector<std::vector<std::string>> FARprintableResults();
// The status text after a walk: hit count and, with errors, the error count.
std::string FARstatusCount(const FARsettings& settings);
// The escapes that lead column 1.
std::string FARlineEscapes(int icon);
// Removes every escape (ESC up to and including the next "#").
std::string FARstripEscapes(const std::string& text);

// What the list needs to describe a place: the class's name and kind, a property's name and a
// method group's name. Absent members give empty names and kind 0.
struct FARnamers {
    std::function<std::string(void* library, uint32_t number)> className;
    std::function<int(void* library, uint32_t number)> classKind;
    std::function<std::string(int propertyId)> propertyName;
    std::function<std::string(const FINDPOS& pos)> objectName;
    std::function<std::string(const FINDPOS& pos)> groupName;
    std::function<std::string(const FINDPOS& pos)> methodName;
    // Shows line n of the list in the find window (window 3000), when it exists.
    std::function<void(int line, bool redraw)> showLine;
};
FARnamers& FARgetNamers();

// A numbered text with its "$" placeholders filled in order.
std::string FARtext(int id, const std::vector<std::string>& inserts = {});
