// platform/filedialog: the program's own dialog for choosing a file to open or a name to save
// under: the folder's subfolders and the files that match the chosen filter, a name field and
// the filter in use. Typing a name and Enter (or a double click) chooses; a folder's name (or
// "..") opens that folder; a pattern of the filter list typed as the name selects that filter.
//
// Saving never deletes anything: an existing file is replaced only after the user agreed (with
// the overwrite flag), by the caller writing the new file, and a file that cannot be written is
// reported (text 226) with the dialog kept open. The dialog shows on the X11 display only: on the
// headless display and in server mode nobody can answer it, and it answers cancelled.
// UI thread only; one file dialog at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "os/window.h"

inline constexpr uint32_t DLGmustExist = 0x1000, DLGoverwritePrompt = 0x2;

struct DLGfileDialogSpec {
    bool save = false;
    int titleText = 0;       // the title's text number, unless title is given
    std::string title;
    int filterText = 0;      // a text of description|pattern|description|pattern..., unless filter is given
    std::string filter;      // a ready filter: description NUL pattern NUL ... NUL
    std::string fileName;    // in: the name to start with (a folder or a file); out: the chosen file
    int extensionText = 0;   // the default extension's text number, 0 none
    uint32_t flags = 0;
    int filterIndex = 1;     // 1-based, in and out
};

using DLGfilters = std::vector<std::pair<std::string, std::string>>;  // description, pattern

// Runs the dialog: true with the chosen file's full name in spec.fileName.
bool DLGfileDialog(DLGfileDialogSpec& spec);
// Waits a moment for the release of the button that closed a dialog, then drops every button
// release still queued, so that none reaches the window behind.
void DLGflushMouseUps();
// Someone other than a person answers the dialogs (tests, scripted runs): the function gets the
// spec and answers as DLGfileDialog does, on any display. Empty: the dialog's window.
void DLGsetAnswerer(std::function<bool(DLGfileDialogSpec& spec)> answerer);
// The dialog window itself, wherever the display is (tests); as DLGfileDialog.
bool DLGrunFileWindow(DLGfileDialogSpec& spec);
os::Win DLGfileWindow();

// A "|"-separated filter text, or a ready NUL-separated one, as its pairs.
DLGfilters DLGfilterPairs(const std::string& filter, bool ready);
// The 1-based index of the pair whose pattern equals the pattern (ignoring case), 0 when none.
int DLGfilterIndexOf(const DLGfilters& filters, const std::string& pattern);
// Whether a file name matches a pattern list ("*.lbs;*.df1"; * and ? as wildcards, any case).
bool DLGpatternMatches(const std::string& patterns, const std::string& name);
// A window centred in the work area, or where it is when it is as wide or as high as the area.
os::Rect DLGcentreInWorkArea(const os::Rect& window, const os::Rect& work);
