// ide/tablewindows/fonttablewindow: the font table window of a library (window 630).
//
// A library keeps eight font tables, one per platform (Windows, Unix, classic Mac, Mac OS X) and
// purpose (window and report fonts). The window shows the four tables of one purpose side by
// side in a grid: row 1 names the platforms, rows 2 to 16 are font numbers 1 to 15 (table entries
// 0 to 14; the 16th entry is neither shown nor changed). Beside it a list of the system's fonts:
// a click on one puts it into the grid's current cell. The two radio buttons switch the purpose,
// copying the grid into the tables of the purpose it leaves first.
//
// OK copies the grid into its tables, saves every table loaded (of both purposes) and tells every
// window that the library's fonts changed; Cancel saves nothing. Either way the library's window
// and report fonts are then read again from the library. A library opened read-only shows its
// tables in grey and takes no edits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "library/systables.h"
#include "windows/dialogfields.h"

class tqappfile;
class fldlist;
class fldstrgrid;

inline constexpr int32_t FONTtableWindowId = 630;
// Template fields: the system's fonts, the grid, the two purpose buttons, two fields removed
// when the window opens.
enum : int32_t {
    FONTfieldSystemFonts = 22,
    FONTfieldGrid = 23,
    FONTfieldWindowFonts = 24,
    FONTfieldReportFonts = 25,
    FONTfieldRemoved = 26,
    FONTfieldRemovedLabel = 902,
};
inline constexpr int FONTplatformCount = 4;
inline constexpr int FONTshownEntries = 15;
// Notifications that windows and reports apply a library's new fonts (first: the library).
inline constexpr int FONTnoteWindowFonts = 2, FONTnoteReportFonts = 3;
// The window's settings: its rectangle and, under its key, the font list's current row.
inline constexpr int FONTsettingsGroup = 40, FONTsettingsFontRow = 1000;
// The window's command (from its context menu) that writes those settings.
inline constexpr int FONTcommandSaveSettings = 1012;

// ---- a font table of a library, by name
struct FONTtableObject {
    tqappfile* library = nullptr;
    std::string name;
    FONTTABLE table;
};
// The table of that name read from the library (its default entries when it has none).
FONTtableObject FONTtableOpen(tqappfile& library, const std::string& name);
// Entry n (from 0) as its font name; empty past the entries.
std::string FONTtableEntryText(const FONTtableObject& table, int n);
// Entry n (0 to 15) takes a font name; its size becomes the library's default for the table's
// purpose and its character set that of the installed font for the Windows tables (49 when not
// installed, and always for the other platforms).
void FONTtableSetEntry(FONTtableObject& table, int n, const std::string& name);
// The table written back to its library: 0 or an error.
int FONTtableSave(FONTtableObject& table);
// The library's window or report fonts read again from its tables.
void FONTreloadLibraryFonts(tqappfile& library, bool report);
// The names of the system's fonts for window (screen) or report (printer) use, sorted.
std::vector<std::string> FONTlistSystemFonts(bool report);
// The names of the tables: index mode * 4 + platform (mode 0 window fonts, 1 report fonts).
const char* FONTtableName(int mode, int platform);

class tfonttablewindow : public fldDialogWindow {
public:
    explicit tfonttablewindow(tqappfile& library);

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    // Fills the font list and the grid from the mode's tables (loaded when first shown).
    void fill();
    // Switches to a mode (0 window fonts, 1 report fonts), copying the grid into the tables of the
    // current one first when the mode differs or force is set.
    void switchMode(int newMode, bool force);
    // The grid's rows 2 to 16 and platform columns into the current mode's tables.
    void copyGridToTables();
    // A font name put into the grid's current cell (a platform column and a data row only).
    void chooseFont(const std::string& fontLine);
    // OK and Cancel: see the file comment.
    void close(bool save);
    // A command of the window's context menu: false for one it does not know.
    bool command(int number);
    // The window's rectangle and the font list's current row kept in the settings, written out.
    void saveSettings();
    // The grid's text of a cell (row and column from 1).
    std::string cellText(int32_t row, int32_t column);

    tqappfile* library = nullptr;
    int mode = 0;
    std::array<FONTtableObject, 2 * FONTplatformCount> tables;
    bool loaded[2] = {};
    bool firstFill = true;
    bool saveFlag = false;
    bool readOnly = false;
    bool filling = false;  // the font list is being filled: its current line is no choice
    int firstEditableColumn = 0;
    fldlist* fonts = nullptr;
    fldstrgrid* grid = nullptr;
};

// Opens the window of a library, or brings it to the front switched to the mode (report: report
// fonts). A null library is fatal error 1109.
int FONTopenTableWindow(tqappfile* library, bool report);
// The open window of a library, or null.
tfonttablewindow* FONTfindTableWindow(const tqappfile* library);
