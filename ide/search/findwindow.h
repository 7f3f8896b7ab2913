// ide/search/findwindow: what the find and replace window keeps apart from its drawing: the histories
// of its two texts, its options that exclude each other, and which of its buttons may be used.
#pragma once

#include <string>
#include <vector>

// Message texts and limits of the window.
inline constexpr int FARwindowId = 3000;
inline constexpr int FARhistoryEntries = 10;
inline constexpr int FARhistoryGroup = 35;
inline constexpr int FARhistoryFindKey = 1000;
inline constexpr int FARhistoryReplaceKey = 2000;
inline constexpr int FARerrTooManyWindows = 22275;
inline constexpr int FARmaxOpenWindows = 30;
inline constexpr int FARerrNoWindow = 1249;
// The settings of the window's group: its options word and its current tab.
inline constexpr int FARoptionsKey = 3000;
inline constexpr int FARtabKey = 4000;
// The title (then headings and layout) of the printed results.
inline constexpr int FARtextPrintResults = 15946;

// Up to ten earlier texts, the latest first.
struct FARhistory {
    int firstKey = FARhistoryFindKey;
    std::vector<std::string> entries;

    // Moves text to the top: an equal entry is removed first, empty texts are not added, the
    // oldest beyond ten are dropped.
    void push(const std::string& text);
};

struct FARwindowOptions {
    bool selectedResultsOnly = false;
    bool currentMethodOnly = false;
    bool selectedLinesOnly = false;

    // Turning one of the two scopes on turns the other off.
    void setSelectedResultsOnly(bool on);
    void setCurrentMethodOnly(bool on);
};

// Whether the five command buttons may be used: not while a search runs, and not with one
// library selected and none of its classes (unless every class is searched).
bool FARbuttonsEnabled(int selectedLibraries, int selectedClasses, bool allClasses, bool searching);

// Checks the window's texts before a search: 0, or the message text to show.
int FARcheckFindText(const std::string& findText);
// Whether another window may open: 0, or the error of too many open windows.
int FARcheckOpenWindows(int openWindows);

// ---- the window itself (over the open libraries)

// Opens the window, or brings it to the front. With a find text (and a replace text) the texts are
// taken; with a library too, only that library is chosen, with all its classes. 0, or 1249 when
// the window cannot be made.
int FARopenWindow(void* library, const std::string* findText, const std::string* replaceText);
// Prints the results in three columns: place, description and the text found.
void FARprintResults();
// A find step of the open window from where it stands: 0, or 1 when no window is open.
int FARfindNext();
// Closes the window and forgets the settings and the results.
void FARcloseWindow();
// Whether the window is open with its Find Next button usable.
bool FARcanFindNext();
bool FARwindowOpen();
// A class of an open library was made, renamed (deleted false) or deleted: the scope page takes
// its name and place again, and a deleted class's lines leave the results.
void FARclassChanged(void* library, int32_t classNumber, bool deleted);
// An open library got a new name: the scope page shows it.
void FARlibraryRenamed(void* library);
// The lines that drop down under the find (or replace) text of the open window: its history.
std::vector<std::string> FARhistoryLines(bool replaceText);
// The lines of the window's results list (for tests): 0 when it is not open.
int FARwindowResultLines();
