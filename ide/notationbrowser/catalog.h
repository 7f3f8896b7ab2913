// ide/notationbrowser/catalog: the catalog (window 60), the floating window that lists the names a
// developer can use while writing methods, by tab: the variables in scope and the columns of file
// classes, schema classes, query classes, hash variables, constants, events, functions and string
// tables. It works for the window behind it, usually a method editor, whose class it takes as its
// context; a double click on a name pastes it into that window's focused entry field.
//
// What the tabs list (CATfillGroups, CATfillNames) needs no window, so that it is tested alone;
// the window (catalogwindow.cpp) shows those lists and keeps the current lines of every tab.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/namegroups.h"

class recdef;
class tqappfile;

inline constexpr int32_t CATwindowId = 60;
inline constexpr uint32_t CATtemplate = 60;
inline constexpr int CATtabCount = 8;
enum : int {
    CATtabVariables = 1,
    CATtabSchemas = 2,
    CATtabQueries = 3,
    CATtabHash = 4,
    CATtabConstants = 5,
    CATtabEvents = 6,
    CATtabFunctions = 7,
    CATtabStrings = 8,
};
// The kinds of a group that is no class: the variables (1 to 6) and the name tables.
enum : int32_t {
    CATgroupTaskVars = 1,
    CATgroupClassVars = 2,
    CATgroupInstanceVars = 3,
    CATgroupLocals = 4,
    CATgroupParameters = 5,
    CATgroupEventParameters = 6,
    CATgroupHash = 7,
    CATgroupFunctions = 8,
    CATgroupConstants = 10,
    CATgroupEvents = 11,
    CATgroupStringTables = 14,
};
// Texts: the tab captions (first + tab - 1), the titles, the variable groups.
enum : int {
    CATtxtFirstCaption = 21031,
    CATtxtTitle = 21043,
    CATtxtTitleNone = 21044,
    CATtxtTaskVars = 21081,
    CATtxtClassVars = 21082,
    CATtxtInstanceVars = 21083,
    CATtxtLocals = 21084,
    CATtxtParameters = 21085,
};
// The window's fields: the two lists, the info line and the tab strip.
enum : int32_t { CATfieldGroups = 1, CATfieldNames = 2, CATfieldInfo = 903, CATfieldTabs = 949 };
// Every tab shown.
inline constexpr uint32_t CATallTabs = 0xFF;

// A line of the group list: its name and data ({library, class} for a class group, {null, kind}
// otherwise).
struct CATgroupLine {
    std::string name;
    tqappfile* library = nullptr;
    int32_t kind = 0;  // the class number of a class group, else the group kind
    bool isClass() const { return library != nullptr; }
};

// What the catalog works for: the class of the window behind it and whether the method shown
// there runs on the web client.
struct CATcontext {
    tqappfile* library = nullptr;
    int32_t classNumber = 0;  // 0: no class
    bool clientMethod = false;
    // The local variables and parameters of the method shown behind (not owned; null: none).
    recdef* locals = nullptr;
};

// A tab's caption: its text, cut before "~".
std::string CATtabCaption(int tab);
// The title for the library shown (null: none).
std::string CATtitle(const tqappfile* library);
// The groups of a tab for the context; a tab outside 1 to 8 lists nothing.
std::vector<CATgroupLine> CATfillGroups(int tab, const CATcontext& context);
// The names of a group of a tab.
CATlines CATfillNames(int tab, const CATgroupLine& group, const CATcontext& context);
// Hides or shows a tab of the mask; hiding the last shown tab is refused (false).
bool CATsetTabShown(uint32_t& mask, int tab, bool shown);

// ---- the window
// Opens the catalog, or brings it to the front; with schemas it turns to the schemas tab unless
// that tab is hidden. False when the window could not be made (or there is no display).
bool CATopenWindow(bool schemas);
// Whether the schemas tab is the current one.
bool CATisSchemaTab();
// The open catalog's current tab (0: not open) and, for tests and the screen, the lines shown.
int CATcurrentTab();
bool CATselectTab(int tab);
bool CATselectGroup(int line);
std::vector<std::string> CATshownGroups();
std::vector<std::string> CATshownNames();
// Pastes a name into the focused entry field of the window behind the catalog: false when no
// such field takes it.
bool CATpasteEntry(const std::string& name);
// Application command 60 opens the catalog: 1 when the command is another one.
int CATapplicationCommand(int32_t command);
