// ide/popups/popuppagetree: the popup of a property that holds a set of icon pages. A tree shows one
// root per icon source (the edited library's icon table, the program's picture file, the user's
// picture file, then every open library's icon table), each with its pages as children carrying
// a check box. Leaving the popup assigns the checked pages.
//
// The property's value is a text of four groups of page names, one per source number, parted by
// ";" ("," between the names of a group): the library's pages; the program's file's; the user
// file's; the open libraries' as "LIBRARY.page". A name checks the page of that name under the
// root of its group; a name no root has is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/popups/popupeditors.h"
#include "listfields/tree.h"
#include "windows/dialogfields.h"

class qlist;
class wrfmt;

inline constexpr uint32_t POPpageTreeTemplate = 6010;
// The source numbers the roots carry; from the open libraries on, every root has the last.
enum : int32_t { POPpagesLibrary = 0, POPpagesSystem = 1, POPpagesUser = 2, POPpagesOpenLibrary = 3 };
// A page's check box, and its checked state (the node's second image).
inline constexpr int32_t POPpageCheckIcon = 200;
inline constexpr uint8_t POPpageChecked = TREEnOpenImage;

class fldpagetree : public fldtree {
public:
    using fldtree::fldtree;
    // A click on a page's check box toggles it.
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
};

class wndpagetreepopup : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Assigns the checked pages and closes the popup.
    void commit();

    fldpagetree* tree = nullptr;
};

// Builds the roots and pages of the sources (library: the edited library, null for none) and
// checks the pages the value's text names.
void POPfillPageTree(fldtree& tree, tqappfile* library, const std::string& value);
// The checked pages, one row each: the root's source number and the page's name (a new list),
// and the same as the property's text.
qlist* POPcheckedPages(fldtree& tree);
std::string POPcheckedPagesText(fldtree& tree);

intptr_t POPpageTreeFactory(qpropedit& record);

// The page names of a source for a class's format (0: the class's library; 3: the open library
// of that name), which the format keeps the property's names against.
std::vector<std::string> POPiconPageNames(wrfmt& format, int group, const std::string& libraryName);
