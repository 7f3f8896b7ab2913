// The library list of a class browser: one row per open library, each owning the class list of
// its library. See browser.h.
#include <algorithm>

#include "core/errors.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/idenums.h"
#include "library/basestart.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/headedlist.h"
#include "listfields/iconarray.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Keeps one row per open library and, apart from the rows, a map that owns the class lists. A cell
// of each row holds the id of its list, so rows can be sorted or deleted without touching the map;
// listOfRow follows that id and the other lookups build on it. refreshLibraries first drops the
// rows of libraries that are gone, then fillLibraryList adds or updates the rest, sorts them and
// picks the current row. CBRsetFilter and CBRshowsKind work on the resulting lists.
tqappfile* asLibrary(libfile* l) { return l && l->isOpen() ? static_cast<tqappfile*>(l) : nullptr; }

}  // namespace

// An id is not handed out again when its row goes, so an old id does not lead to a newer list.
int32_t tclassbrowser::newListId() { return nextListId_++; }

// Null for a row out of range or an id not in the map. The map keeps ownership: the pointer is
// good until refreshLibraries erases the entry.
tbrowserlist* tclassbrowser::listOfRow(int32_t row)
{
    if (row < 1 || row > libraries_->rowCount())
        return nullptr;
    auto i = lists_.find(CBRcellInt(*libraries_, row, CBRlibColList));
    return i == lists_.end() ? nullptr : i->second.get();
}

tbrowserlist* tclassbrowser::currentList() { return listOfRow(libraries_->curRow()); }

// The library is checked against the open ones before it is returned, so a row that outlived its
// library gives null.
tqappfile* tclassbrowser::libraryOfRow(int32_t row)
{
    tbrowserlist* list = listOfRow(row);
    return list && APPlibIsOpen(list->library()) ? list->library() : nullptr;
}

tqappfile* tclassbrowser::currentLibrary() { return libraryOfRow(libraries_->curRow()); }

// Compares addresses only, so the library passed in may already be closed. The row counts from 1
// and is 0 when nothing is found.
tbrowserlist* tclassbrowser::findLibrary(const void* library, int32_t& row)
{
    row = 0;
    for (int32_t r = 1; r <= libraries_->rowCount(); ++r)
        if (tbrowserlist* list = listOfRow(r); list && list->library() == library) {
            row = r;
            return list;
        }
    return nullptr;
}

// Works for new and known libraries alike: a known one keeps its row, class list and filter, and
// only its icon, name and path are written again.
void tclassbrowser::addLibrary(tqappfile* library)
{
    const int16_t icon = CBRisDeployLibrary(library) ? CBRiconDeployLibrary : CBRiconLibrary;
    int32_t row = 0;
    tbrowserlist* list = findLibrary(library, row);
    if (!list) {
        if (int e = libraries_->addRow(&row); e || row < 1)
            ERRreportNoLocation(true, e ? e : CBRerrNoMemory);
        const int32_t id = newListId();
        auto made = std::make_unique<tbrowserlist>(library, icon, tbrowserlist::initialFilter(library));
        list = made.get();
        // Moving the owner into the map leaves the object where it is, so the plain pointer taken
        // above stays good for setIcon.
        lists_[id] = std::move(made);
        CBRsetCellInt(*libraries_, row, CBRlibColList, id);
    }
    list->setIcon(icon);
    CBRsetCellText(*libraries_, row, CBRlibColName, library->internalName);
    CBRsetCellInt(*libraries_, row, CBRlibColIcon, icon);
    str255 path;
    library->getFileName(path);
    CBRsetCellText(*libraries_, row, CBRlibColPath, path);
}

void tclassbrowser::fillLibraryList(const void* current)
{
    // The design environment's own library is the program's, not the developer's: it is not listed.
    for (libfile* l = nullptr; APPlibNext(l, true, nullptr);)
        if (tqappfile* library = asLibrary(l); library && l != BASEideLibrary())
            addLibrary(library);
    CBRsortList(*libraries_, CBRlibColName, false);
    // Looked up after the sort, because sorting changes the row numbers. Without a match the first
    // row becomes current, or 0 when there are no rows.
    int32_t row = 0;
    findLibrary(current, row);
    libraries_->setCurRow(row ? row : (libraries_->rowCount() ? 1 : 0));
}

void tclassbrowser::refreshLibraries(const void* current)
{
    // Goes from last to first, so a deleted row does not shift those still to be visited.
    for (int32_t row = libraries_->rowCount(); row >= 1; --row) {
        tbrowserlist* list = listOfRow(row);
        tqappfile* library = list ? list->library() : nullptr;
        // The order of the tests matters: APPlibIsOpen checks the pointer before isOpen and
        // owningTask read through it.
        const bool keep = library && APPlibIsOpen(library) && library->isOpen() && !library->owningTask &&
                          library != BASEideLibrary();
        if (keep)
            continue;
        // The current row steps to the one before: removing current row 3 makes row 2 current, and
        // removing row 1 leaves 0 until fillLibraryList chooses again.
        if (libraries_->curRow() == row)
            libraries_->setCurRow(row > 1 ? row - 1 : 0);
        // The views let go of a class list before it goes.
        if (list && classView && (detailsView || iconView) &&
            ((detailsView && detailsView->getList() == &list->shown()) ||
             (iconView && iconView->getList() == &list->shown()))) {
            if (detailsView)
                detailsView->setList(nullptr, false);
            if (iconView)
                iconView->setIconList(nullptr, false, 1, 1);
        }
        // The id must be read from the row before the row is deleted. Erasing the entry destroys
        // the class list with its rows, so the views have to be detached by now.
        lists_.erase(CBRcellInt(*libraries_, row, CBRlibColList));
        libraries_->deleteRow(row);
        // Rows after the deleted one move up: with row 2 gone, a current row still given as 4
        // becomes 3.
        if (libraries_->curRow() > row)
            libraries_->setCurRow(libraries_->curRow() - 1);
    }
    fillLibraryList(current);
}

// Rewrites the name cell only; the rows are not sorted again here. In class view the window title
// follows if the library is the current one.
void tclassbrowser::renameLibrary(tqappfile* library)
{
    int32_t row = 0;
    if (!findLibrary(library, row))
        return;
    CBRsetCellText(*libraries_, row, CBRlibColName, library->internalName);
    if (classView && currentList() && currentList()->library() == library)
        XWNDsetTitle(windowObject, library->internalName);
    else if (!classView)
        redrawViews();
}

void CBRsetFilter(tclassbrowser* browser, tbrowserlist* list, uint32_t mask)
{
    // setFilter runs before the browser is tested, so the filter is stored and the rows move even
    // without a browser. An unchanged mask ends here with no redraw.
    if (!list || !list->setFilter(mask) || !browser)
        return;
    if (browser->classView && browser->currentList() == list) {
        browser->showCounts();
        browser->redrawViews();
    }
}

// False as well when there is no browser or no current row.
bool CBRshowsKind(tclassbrowser* browser, int kind)
{
    tbrowserlist* list = browser ? browser->currentList() : nullptr;
    return list && (list->filter() & CBRkindMask(kind)) != 0;
}
