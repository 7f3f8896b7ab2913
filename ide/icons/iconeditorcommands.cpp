// The icon editor's commands, keys, dialogs, recent entries and settings: see iconeditor.h.
//
// A read-only editor (a read-only library) carries out only the commands that change nothing:
// choosing pages, sizes, positions and tools, views, files and the window.
#include <algorithm>
#include <cctype>

#include "core/clipboard.h"
#include "core/config.h"
#include "ide/icons/iconeditor.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "windows/messageboxes.h"
#include "windows/prompt.h"

namespace {

// The cap and the fallback both apply in sideOf. The largest ready-made size below, 1024 by 768,
// just fits under the cap.
constexpr int32_t defaultSide = 128, maxSide = 1024;
constexpr uint32_t lowestCellId = 100;
// Options 20 to 23 pick the row of resizeSizes at option minus 20. Option 24 has no row, so it
// must never be used as an index, and a new ready-made size needs both a row and an option number
// before 24.
constexpr int resizeFirstOption = 20, resizeOptionFree = 24;
constexpr int resizeBoxKeep = 10, resizeBoxRatio = 11, resizeFieldWidth = 33;
constexpr int32_t resizeSizes[][2] = {{320, 200}, {640, 480}, {800, 600}, {1024, 768}};
// The recent commands are numbered without gaps, so their range gives the number of stored slots.
// Slots count from 0.
constexpr int recentCount = ICEcmdRecentLast - ICEcmdRecentFirst + 1;

str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

// The text is copied first because the conversion works in place and the argument is const. The
// length is passed on, so the result does not depend on a closing zero.
std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// A size typed into a dialog: a number, at most 1024; 128 for anything else (and for 0).
int32_t sideOf(const std::string& typed)
{
    // Signs, blanks and decimal points fail the digit test, so "-5" or " 64" gives 128. The test
    // also ensures that std::stol below only sees digits and has no reason to throw.
    if (typed.empty() || !std::all_of(typed.begin(), typed.end(), [](char c) { return std::isdigit((unsigned char)c); }))
        return defaultSide;
    // Text of more than six characters is taken as the maximum without being converted, so a long
    // row of digits cannot overflow. "2000" converts to 2000 and is then cut to 1024.
    const long n = typed.size() > 6 ? maxSide : std::stol(typed);
    return n >= 1 ? int32_t(std::min<long>(n, maxSide)) : defaultSide;
}

// The message window with its box that stops the message for good: false when Cancel was chosen.
bool confirmOnce(int text, int setting)
{
    int32_t v = 0;
    // A result other than zero from the setting means that the question is not asked and the
    // answer counts as yes.
    if (CFGget(ICEsettingsGroup, setting, v, 0))
        return true;
    MISCmessageRequest request(internal(ICEtext(text)), ICEtxtDoNotShow);
    MISCrunModalWindow(request, nullptr);
    // Cancel returns before the box is looked at, so ticking the box and then cancelling does not
    // silence the message.
    if (request.result == 2)
        return false;
    if (request.checked)
        CFGsetValue(ICEsettingsGroup, setting, 1);
    return true;
}

// Closes the gap at slot n (0 to recentCount - 1) by moving the later entries down one place.
// Paths and names lie in two parallel ranges of settings and must move together, or a name would
// stand beside another entry's path.
void removeRecent(int n)
{
    // Going upward, each slot is read before it is overwritten. For the last slot the loop does
    // not run, and only the clearing below takes effect.
    for (int i = n; i < recentCount - 1; ++i) {
        str255 path, name, empty;
        CFGgetText(ICEsettingsGroup, ICEsetRecentPaths + i + 1, path, empty);
        CFGgetText(ICEsettingsGroup, ICEsetRecentNames + i + 1, name, empty);
        CFGsetText(ICEsettingsGroup, ICEsetRecentPaths + i, path);
        CFGsetText(ICEsettingsGroup, ICEsetRecentNames + i, name);
    }
    str255 empty;
    CFGsetText(ICEsettingsGroup, ICEsetRecentPaths + recentCount - 1, empty);
    CFGsetText(ICEsettingsGroup, ICEsetRecentNames + recentCount - 1, empty);
    CFGsave();
}

}  // namespace

// Flips one page option, given as a pointer to member so that the plain switches can share this
// code. Only the options in memory change; the modified mark is what leads savePage to store them.
// The guard is here, so command can call it without checks of its own.
void iconeditor::toggleOption(bool ICEpageOptions::*option)
{
    if (!fileOpen || readOnly || !pageId)
        return;
    pageView.options.*option = !(pageView.options.*option);
    canvas.modified = true;
    // Called after the flip, because the option may be the very row that is being edited.
    ensureEditedRow();
    updateLayout();
}

// Like toggleOption, but with a question first. Switching on and switching off have separate texts
// and separate "do not show" settings, so silencing one leaves the other. Cancel leaves the option
// and the modified mark as they were.
void iconeditor::toggle24Bit()
{
    if (!fileOpen || readOnly || !pageId)
        return;
    const bool on = !pageView.options.bits24;
    if (!confirmOnce(on ? ICEtxt24BitOn : ICEtxt24BitOff, on ? ICEsetAsk24BitOn : ICEsetAsk24BitOff))
        return;
    pageView.options.bits24 = on;
    canvas.modified = true;
    updateLayout();
}

// Runs recent entry n, counted from 0. An empty slot gives false, and a library entry gives the
// result of openLibrary. The other paths return true even when nothing was opened, since the
// command has been dealt with.
bool iconeditor::openRecent(int n, bool shift)
{
    str255 stored, empty;
    CFGgetText(ICEsettingsGroup, ICEsetRecentPaths + n, stored, empty);
    const std::string path = plain(stored);
    if (path.empty())
        return false;
    // With Shift the entry is offered for removal and not opened.
    if (shift) {
        if (MSGyesNoText(ICEtxtRecentRemove, false))
            removeRecent(n);
        return true;
    }
    // Libraries and files share one list. A library is stored as its window title, so the fixed
    // text before the "$" marker tells them apart, and the rest is the library's name. If that
    // text were "Library $", the entry "Library tools" would give the name "tools".
    const std::string title = ICEtext(ICEtxtLibraryTitle);
    const std::string prefix = title.substr(0, title.find('$'));
    // An empty prefix would match every path and turn all files into libraries, hence the first
    // test.
    if (!prefix.empty() && path.compare(0, prefix.size(), prefix) == 0) {
        const std::string name = path.substr(prefix.size());
        // The cast gives null both when no library has the name and when the object found is of
        // another class. Either way the message is shown and the entry stays in the list, because
        // the library may be opened later.
        auto* lib = dynamic_cast<tqappfile*>(APPlibFindByName(internal(name), false, nullptr));
        if (!lib) {
            MSGok(internal(ICEtextWith(ICEtxtLibraryNotOpen, {name})), false);
            return true;
        }
        return openLibrary(*lib);
    }
    // Unlike a library that is not open, a file that cannot be opened loses its entry.
    if (!openFile(path))
        removeRecent(n);
    return true;
}

// Builds a fresh dialog from the present state and replaces the one held before, so no answer is
// carried over. Nothing in the file changes until dialogOk.
void iconeditor::openDialog(int windowId, ICEdialog::Mode mode, int kind)
{
    ICEdialog d;
    d.window = windowId;
    d.mode = mode;
    d.kind = kind;
    d.position = pageView.position;
    d.id = currentIconId();
    if (mode == ICEdialog::newPage) {
        d.title = ICEtext(ICEtxtNewPageTitle);
        d.name = ICEtext(ICEtxtNewPageName);
    } else if (mode == ICEdialog::rename) {
        d.title = ICEtext(ICEtxtRenameTitle);
        // The name comes from the current line of the page list, the same line that
        // applyPageDialog renames. The line counts from 1, and 0 means none.
        if (pageLine >= 1 && pageLine <= int(pageList.size()))
            d.name = plain(pageList[size_t(pageLine - 1)].name);
    } else if (mode == ICEdialog::findId) {
        d.title = ICEtext(ICEtxtFindTitle);
    } else if (mode == ICEdialog::resize) {
        // These match option 20, which a new ICEdialog starts with. Without them the fields would
        // show the 128 by 128 meant for new picture pages.
        d.width = "320";
        d.height = "200";
    }
    dialog = d;
}

bool iconeditor::applyPageDialog()
{
    const ICEdialog& d = *dialog;
    if (d.mode == ICEdialog::rename) {
        if (pageLine < 1 || pageLine > int(pageList.size()))
            return false;
        // The page renamed is the one on the current line of the list, which need not be the page
        // on the canvas.
        const int32_t page = pageList[size_t(pageLine - 1)].id;
        // If it is the page being edited, its unsaved changes are stored first. A failed save
        // stops the rename and leaves the dialog open.
        if (page == pageId && !savePage())
            return false;
        if (file->renamePage(internal(d.name), page) != ICFfound && file->loadPage(page) != ICFfound)
            return false;
        fillPageList();
        // This is the file's loadPage, not the editor's: the file is set to the editor's page
        // again after work on a possibly different one, while the picture in memory stays as it
        // is.
        if (pageId)
            file->loadPage(pageId);
        return true;
    }
    // Only the picture page dialog has sizes; icon and cell pages are made with 0 by 0.
    int32_t w = 0, h = 0;
    if (d.window == ICEpictureDialog)
        w = sideOf(d.width), h = sideOf(d.height);
    return newPage(d.name, d.kind, w, h);
}

// Serves both setting and finding an id. A false result keeps the dialog open so that another id
// can be tried. Setting an id goes straight to the file and does not wait for savePage.
bool iconeditor::applyIdDialog()
{
    const ICEdialog& d = *dialog;
    const uint32_t id = d.id & ICFidMask;
    const uint32_t current = entries[size_t(pageView.position - 1)].id;
    // An unchanged id counts as done. This also covers 0 on a position without an icon, so addIcon
    // below is never reached with id 0.
    if (d.mode == ICEdialog::setId && id == current)
        return true;
    if (pageView.options.cells && id < lowestCellId) {
        MSGok(internal(ICEtext(ICEtxtCellIdTooLow)), false);
        return false;
    }
    ICFiconRecord found;
    const bool exists = id && file->findIcon(id, found) == ICFfound;
    if (d.mode == ICEdialog::findId) {
        if (!exists) {
            MSGok(internal(ICEtext(ICEtxtIdNotFound)), false);
            return false;
        }
        // Changing page may ask about unsaved changes. If it fails, the search ends here and the
        // position is left alone.
        if (found.page != pageId && !changePage(found.page))
            return false;
        // The position comes from the stored record, so it is forced into the valid range before
        // it is used.
        selectPosition(std::clamp(found.position, 1, ICFpositions));
        return true;
    }
    // The unchanged id has already returned above, so a match here means that the id is in use
    // elsewhere in the file.
    if (exists) {
        MSGok(internal(ICEtext(ICEtxtIdExists)), false);
        return false;
    }
    // A position that has an icon gets a new id and passes on its present default size; an empty
    // position gets a new icon.
    const int e = current ? file->changeIcon(entries[size_t(pageView.position - 1)].defSize, current, id, nullptr)
                          : file->addIcon(1, id, pageId, pageView.position, nullptr, -1, -1);
    // Read again whether or not the call succeeded, so that the entries show what the file really
    // holds.
    file->readPageIcons(entries, pageId);
    updateLayout();
    return e == ICFfound || e == 0;
}

void iconeditor::resizeOption(int option)
{
    // The range check also protects the table lookup below: option 20 reads 320 by 200, and option
    // 23 reads 1024 by 768.
    if (!dialog || dialog->window != ICEresizeDialog || option < resizeFirstOption || option > resizeOptionFree)
        return;
    ICEdialog& d = *dialog;
    d.option = option;
    d.sizesEnabled = option != resizeOptionFree;
    d.box10Enabled = d.sizesEnabled;
    d.box11Enabled = d.sizesEnabled && !d.box10;
    if (option != resizeOptionFree) {
        d.width = std::to_string(resizeSizes[option - resizeFirstOption][0]);
        d.height = std::to_string(resizeSizes[option - resizeFirstOption][1]);
    }
}

void iconeditor::resizeBox(int box, bool on)
{
    if (!dialog || dialog->window != ICEresizeDialog)
        return;
    ICEdialog& d = *dialog;
    if (box == resizeBoxKeep)
        d.box10 = on;
    else if (box == resizeBoxRatio)
        d.box11 = on;
    d.box11Enabled = d.sizesEnabled && !d.box10;
}

void iconeditor::resizeTyped(int fieldNumber, const std::string& text)
{
    if (!dialog || dialog->window != ICEresizeDialog)
        return;
    // The text is kept exactly as typed, even when it is no number yet. It becomes a size only
    // through sideOf, when the dialog is applied.
    ICEdialog& d = *dialog;
    (fieldNumber == resizeFieldWidth ? d.width : d.height) = text;
    if (!d.box11 || !pageView.picture || pageView.picture->width() <= 0 || pageView.picture->height() <= 0)
        return;
    // 64-bit values keep the products below from overflowing. The checks above rule out a division
    // by zero.
    const int64_t n = sideOf(text), w = pageView.picture->width(), h = pageView.picture->height();
    // Half the divisor is added so that the division rounds to the nearest whole number. For a
    // picture of 300 by 200, a typed width of 100 gives (20000 + 150) / 300 = 67. The result is at
    // least 1, so a very flat picture does not end up with side 0.
    if (fieldNumber == resizeFieldWidth)
        d.height = std::to_string(std::max<int64_t>(1, (n * h + w / 2) / w));
    else
        d.width = std::to_string(std::max<int64_t>(1, (n * w + h / 2) / h));
}

bool iconeditor::applyResizeDialog()
{
    const ICEdialog& d = *dialog;
    const int32_t w = sideOf(d.width), h = sideOf(d.height);
    const bool keep = d.box10 && d.option == resizeOptionFree;
    // One shrinking side is enough for the warning: going from 640 by 480 to 800 by 400 asks
    // because of the height. Declining either question returns false, and the dialog stays open
    // with its values.
    if (pageView.picture && (w < pageView.picture->width() || h < pageView.picture->height()) && !keep &&
        !MSGnoYesText(ICEtxtResizeSmaller, false))
        return false;
    if (!MSGyesNoText(ICEtxtResizeNow, false))
        return false;
    return resizePicturePage(w, h, keep);
}

// Hands the open dialog to the function for its window; the page and picture page dialogs share
// one. Those functions hold a reference into the dialog, so it is dropped only after they return,
// and only on success.
bool iconeditor::dialogOk()
{
    if (!dialog)
        return false;
    bool done = false;
    if (dialog->window == ICEiconIdDialog)
        done = applyIdDialog();
    else if (dialog->window == ICEresizeDialog)
        done = applyResizeDialog();
    else
        done = applyPageDialog();
    if (done)
        dialog.reset();
    updateLayout();
    return done;
}

// The result tells whether the number is a command, not whether it did anything: a command blocked
// by a read-only file still gives true. Only the recent and library ranges pass on the result of
// what they ran.
bool iconeditor::command(int n, bool shift)
{
    const bool editable = fileOpen && !readOnly;
    if (n >= ICEcmdToolFirst && n <= ICEcmdToolLast) {
        canvas.setTool(n - ICEcmdToolFirst);
        return true;
    }
    if (n >= ICEcmdRecentFirst && n <= ICEcmdRecentLast)
        return openRecent(n - ICEcmdRecentFirst, shift);
    // The upper limit is the present length of libraryMenu, so a number past the last listed
    // library falls through to the switch and is not used as an index.
    if (n >= ICEcmdLibraryFirst && n < ICEcmdLibraryFirst + int(libraryMenu.size())) {
        tqappfile* lib = libraryMenu[size_t(n - ICEcmdLibraryFirst)];
        return openLibrary(*lib);
    }
    switch (n) {
    case ICEcmdNewPage:
    case ICEcmdNewCellPage:
        if (editable)
            openDialog(ICEpageDialog, ICEdialog::newPage, n == ICEcmdNewPage ? 1 : 5);
        break;
    case ICEcmdNewPicturePage:
        if (editable)
            openDialog(ICEpictureDialog, ICEdialog::newPage, 4);
        break;
    case ICEcmdRenamePage:
        if (editable)
            openDialog(ICEpageDialog, ICEdialog::rename, 0);
        break;
    case ICEcmdFixedColoursOn:
    case ICEcmdFixedColoursOff:
        // On and off are separate commands over one option. Flipping only when the state differs
        // makes a second "on" harmless: it neither switches the option off nor marks the page
        // changed.
        if (editable && pageView.options.fixedColours != (n == ICEcmdFixedColoursOn))
            toggleOption(&ICEpageOptions::fixedColours);
        break;
    case ICEcmdToggleOldIcons: toggleOption(&ICEpageOptions::oldIcons); break;
    case ICEcmdToggleRow16: toggleOption(&ICEpageOptions::row16); break;
    case ICEcmdToggleRow32: toggleOption(&ICEpageOptions::row32); break;
    case ICEcmdToggleRow48: toggleOption(&ICEpageOptions::row48); break;
    case ICEcmdToggleGreen: toggleOption(&ICEpageOptions::green); break;
    case ICEcmdToggle24Bit: toggle24Bit(); break;
    case ICEcmdDeletePage: deletePage(); break;
    case ICEcmdRevertPage: revertPage(); break;
    case ICEcmdFillWhite:
    case ICEcmdFillColour: canvas.fill(n == ICEcmdFillWhite); break;
    case ICEcmdSetIconId:
        if (editable && pageId)
            openDialog(ICEiconIdDialog, ICEdialog::setId, 0);
        break;
    case ICEcmdFindIcon:
        if (fileOpen)
            openDialog(ICEiconIdDialog, ICEdialog::findId, 0);
        break;
    case ICEcmdDefaultSize16:
    case ICEcmdDefaultSize32:
    // This sum, like the one for the edit sizes below, needs the three command numbers to follow
    // one another in the order 16, 32, 48, which gives size classes 1 to 3.
    case ICEcmdDefaultSize48: setDefaultSize(n - ICEcmdDefaultSize16 + 1); break;
    case ICEcmdPastePage: {
        if (!editable)
            break;
        handle picture;
        if (CLIPget(CLIPtypePicture, picture) != 0 || !picture.size())
            break;
        // Decoded first to learn the size and to reject data that is no picture before any page is
        // made. The same clipboard picture is then pasted onto the new page, which is current by
        // then.
        auto pasted = ICFdecodePicture(picture.data(), picture.size());
        if (pasted && newPage(ICEtext(ICEtxtPastedPage), 4, pasted->width(), pasted->height()))
            canvas.paste(false, &picture);
        break;
    }
    case ICEcmdEdit16:
    case ICEcmdEdit32:
    case ICEcmdEdit48: chooseSize(n - ICEcmdEdit16 + 1); break;
    case ICEcmdShowIds: pageView.showIds = !pageView.showIds; break;
    case ICEcmdMenuBar: panes ^= ICEpaneMenu; break;
    case ICEcmdToolbar: panes ^= ICEpaneToolbar; break;
    case ICEcmdStatusBar: panes ^= ICEpaneStatus; break;
    case ICEcmdResizePage:
        if (editable && pageView.options.picture)
            openDialog(ICEresizeDialog, ICEdialog::resize, 0);
        break;
    case ICEcmdToggleIconFlag: toggleIconFlag(); break;
    case ICEcmdNewFile: newFile(); break;
    case ICEcmdOpenFile: openFile(std::string()); break;
    case ICEcmdCloseFile: closeFile(); break;
    case ICEcmdSavePage: savePage(); break;
    case ICEcmdCopyFile: copyFile(); break;
    // Returns at once because closing may have destroyed this editor; the updateLayout call after
    // the switch would then use a dead object.
    case ICEcmdCloseWindow: ICEcloseEditor(); return true;
    case ICEcmdSaveSettings: saveSettings(); break;
    case ICEcmdGrid: canvas.grid = !canvas.grid; break;
    default: return false;
    }
    updateLayout();
    return true;
}

// ---- the menus' line states

void iconeditor::updatePageMenu(std::vector<ICEmenuLine>& lines) const
{
    const bool editable = fileOpen && !readOnly;
    const bool page = editable && pageId != 0;
    const ICEpageOptions& o = pageView.options;
    // The row switches make sense only on plain icon pages, so picture and cell pages have them
    // disabled.
    const bool iconPage = page && !o.picture && !o.cells;
    for (ICEmenuLine& l : lines)
        switch (l.command) {
        case ICEcmdNewPage:
        case ICEcmdNewPicturePage:
        case ICEcmdNewCellPage: l.enabled = editable; break;
        case ICEcmdPastePage: l.enabled = editable && CLIPhasData(CLIPtypePicture); break;
        case ICEcmdRenamePage:
        case ICEcmdDeletePage: l.enabled = page; break;
        case ICEcmdRevertPage:
        case ICEcmdSavePage: l.enabled = page && modified(); break;
        case ICEcmdToggleRow16:
        case ICEcmdToggleRow32:
        case ICEcmdToggleRow48: {
            const bool ICEpageOptions::*row = l.command == ICEcmdToggleRow16   ? &ICEpageOptions::row16
                                             : l.command == ICEcmdToggleRow32 ? &ICEpageOptions::row32
                                                                              : &ICEpageOptions::row48;
            l.enabled = iconPage;
            // The tick does not depend on the page being editable, so a read-only library still
            // shows which rows its page has.
            l.checked = fileOpen && pageId && o.*row;
            break;
        }
        case ICEcmdToggle24Bit:
            l.enabled = page;
            l.checked = fileOpen && pageId && o.bits24;
            break;
        case ICEcmdToggleGreen:
            l.enabled = page;
            l.checked = fileOpen && pageId && o.green;
            break;
        case ICEcmdResizePage: l.enabled = page && o.picture; break;
        default: break;
        }
}

void iconeditor::updateIconMenu(std::vector<ICEmenuLine>& lines) const
{
    const bool page = fileOpen && pageId != 0;
    const bool editable = page && !readOnly;
    const bool picture = pageView.options.picture;
    const uint32_t id = currentIconId();
    // Picture pages use the first entry. The clamp keeps the index valid when there is no
    // position: position 0 would give -1 and becomes 0.
    const int at = std::clamp((picture ? 1 : pageView.position) - 1, 0, ICFpositions - 1);
    for (ICEmenuLine& l : lines)
        switch (l.command) {
        case ICEcmdSetIconId: l.enabled = editable && !picture; break;
        case ICEcmdFindIcon: l.enabled = fileOpen; break;
        case ICEcmdDefaultSize16:
        case ICEcmdDefaultSize32:
        case ICEcmdDefaultSize48: {
            const int size = l.command - ICEcmdDefaultSize16 + 1;
            // The default size belongs to an icon, so an id is needed here, whereas choosing the
            // size to edit only needs the page to have that row.
            l.enabled = editable && id && !picture && pageView.hasRow(size);
            l.checked = page && id && entries[size_t(at)].defSize == size;
            break;
        }
        case ICEcmdEdit16:
        case ICEcmdEdit32:
        case ICEcmdEdit48: {
            const int size = l.command - ICEcmdEdit16 + 1;
            l.enabled = page && !picture && pageView.hasRow(size);
            l.checked = page && !picture && pageView.sizeClass == size;
            break;
        }
        case ICEcmdFillWhite:
        case ICEcmdFillColour: l.enabled = editable; break;
        default: break;
        }
}

void iconeditor::updateViewMenu(std::vector<ICEmenuLine>& lines) const
{
    for (ICEmenuLine& l : lines)
        switch (l.command) {
        case ICEcmdShowIds: l.checked = pageView.showIds; break;
        case ICEcmdMenuBar: l.checked = (panes & ICEpaneMenu) != 0; break;
        case ICEcmdToolbar: l.checked = (panes & ICEpaneToolbar) != 0; break;
        case ICEcmdStatusBar: l.checked = (panes & ICEpaneStatus) != 0; break;
        case ICEcmdGrid:
            l.enabled = gridButton;
            l.checked = canvas.grid;
            break;
        default: break;
        }
}

void iconeditor::updateFileMenu(std::vector<ICEmenuLine>& lines) const
{
    for (ICEmenuLine& l : lines)
        if (l.command == ICEcmdCloseFile || l.command == ICEcmdSavePage)
            l.enabled = fileOpen && (l.command == ICEcmdCloseFile || (!readOnly && modified()));
}

// Copying and selecting everything change nothing in the file, so they alone stay possible when it
// is read-only.
bool iconeditor::editCommandEnabled(int n) const
{
    switch (n) {
    case ICEeditUndo: return canvas.hasUndo && !readOnly;
    case ICEeditCut: return canvas.hasSelection && !readOnly;
    case ICEeditCopy: return canvas.hasSelection;
    case ICEeditPaste: return fileOpen && !readOnly && CLIPhasData(CLIPtypePicture);
    case ICEeditClear: return canvas.hasSelection && !readOnly;
    case ICEeditSelectAll: return fileOpen;
    default: return false;
    }
}

bool iconeditor::editCommand(int n)
{
    // Checked again here because a command can arrive without its menu line having been updated
    // first.
    if (!editCommandEnabled(n))
        return false;
    switch (n) {
    case ICEeditUndo: canvas.undo(); break;
    case ICEeditCut: canvas.cut(); break;
    case ICEeditCopy: canvas.copy(); break;
    case ICEeditPaste: canvas.paste(true, nullptr); break;
    case ICEeditClear: canvas.clear(); break;
    // Unknown numbers were refused above, so the only command left at this point is selecting
    // everything.
    default: canvas.selectAll(); break;
    }
    ICEsyncWindow(*this);
    return true;
}

void iconeditor::colourChosen(int column, int row)
{
    colourPicker.choose(column, row, pageView.options);
    ICEsyncWindow(*this);
}

void iconeditor::keyChar(char32_t ch)
{
    // "=" and "_" are accepted too, because on many keyboards they share a key with "+" and "-";
    // Shift then makes no difference.
    if (ch == '+' || ch == '=') {
        ICEsetBrush(ICEshared().brush + 1);
        return;
    }
    if (ch == '-' || ch == '_') {
        ICEsetBrush(ICEshared().brush - 1);
        return;
    }
    // Characters above 127 are turned away first, since std::isalpha is only defined for values
    // that fit an unsigned char.
    if (ch > 127 || !std::isalpha(int(ch)))
        return;
    // The tool letters come from a text, so they can differ between languages. Case is ignored,
    // and if a letter occurs twice the first tool wins.
    const std::string letters = ICEtext(ICEtxtToolLetters).substr(0, 6);
    for (size_t i = 0; i < letters.size(); ++i) {
        if (std::toupper((unsigned char)letters[i]) == std::toupper(int(ch))) {
            // The first five letters stand for tools 0 to 4. The sixth is the eraser, which has
            // its own constant and does not follow from the index.
            canvas.setTool(i < 5 ? int(i) : ICEtoolEraser);
            return;
        }
    }
}

void iconeditor::loadSettings()
{
    CFGget(ICEsettingsGroup, ICEsetPanes, panes, ICEpanesDefault);
    // From here on the view and the canvas hold these two switches, and the commands change them
    // there, so their bits in panes can be out of date until saveSettings.
    pageView.showIds = panes & ICEpaneShowIds;
    canvas.grid = panes & ICEpaneGrid;
}

void iconeditor::saveSettings()
{
    // Keeps the three bits that the commands flip directly in panes and takes the other two from
    // the live switches. Any further bit is dropped, so a new pane bit must be added here or it
    // will be lost on saving.
    panes = (panes & (ICEpaneMenu | ICEpaneStatus | ICEpaneToolbar)) | (pageView.showIds ? ICEpaneShowIds : 0) |
            (canvas.grid ? ICEpaneGrid : 0);
    CFGsetValue(ICEsettingsGroup, ICEsetPanes, panes);
    CFGsave();
}
