// The find and replace window's histories, options and button state. See findwindow.h.
#include "ide/search/findwindow.h"

#include <algorithm>

#include "ide/search/searchengine.h"

void FARhistory::push(const std::string& text) {
    if (text.empty())
        return;
    // An equal entry goes before the insert, so pushing "a" onto "b", "a" gives "a", "b". The
    // match is exact: "A" and "a" are two entries.
    entries.erase(std::remove(entries.begin(), entries.end(), text), entries.end());
    entries.insert(entries.begin(), text);
    if (entries.size() > size_t(FARhistoryEntries))
        entries.resize(size_t(FARhistoryEntries));
}

void FARwindowOptions::setSelectedResultsOnly(bool on) {
    selectedResultsOnly = on;
    if (on)
        currentMethodOnly = false;
}

void FARwindowOptions::setCurrentMethodOnly(bool on) {
    currentMethodOnly = on;
    if (on)
        selectedResultsOnly = false;
}

bool FARbuttonsEnabled(int selectedLibraries, int selectedClasses, bool allClasses, bool searching) {
    if (searching || selectedLibraries == 0)
        return false;
    // With one library the chosen classes decide; with two or more the class count is not looked
    // at.
    return !(selectedLibraries == 1 && selectedClasses == 0 && !allClasses);
}

int FARcheckFindText(const std::string& findText) { return findText.empty() ? FARtextEmptyFind : 0; }

// The limit itself still passes: 30 gives 0, 31 gives the error.
int FARcheckOpenWindows(int openWindows) { return openWindows > FARmaxOpenWindows ? FARerrTooManyWindows : 0; }
