// The icon editor: the one design window (id 670) in which a developer edits the icons of an
// icon data file or of a library's "#ICONS" table. Pages are made, named, flagged, resized and
// deleted; icons are given ids, default sizes, flags and hot spots; images are painted on the
// canvas (iconcanvas.h) at 16x16, 32x32 and 48x48, or whole on picture pages.
//
// The editor object holds the state and does the work; its window (iconeditorwin.cpp) shows it
// and hands mouse, keys and commands to it, and the editor works without one where there is no
// display. Fields of the window are kept here by number (their text, whether they show and take
// input), as updateLayout sets them.
//
// Saving: the current page is kept in memory (the page view's picture) while it is painted and
// written through iconfile only when it is saved, on a page change, a close or command 1038. A
// save that fails leaves the page marked changed, so nothing painted is lost, and the stored page
// as it was. A new page whose picture cannot be stored is taken out of the file again.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ide/icons/iconcanvas.h"
#include "ide/icons/iconfile.h"
#include "menus/menu.h"
#include "os/objects.h"

class tqappfile;
struct xwnd;

// A text of the text module in the internal character set, and with its "$" markers filled in
// order (a value holding "$" is not taken for a marker).
std::string ICEtext(int number);
std::string ICEtextWith(int number, std::initializer_list<std::string> values);

// One field of the window as the editor sets it.
struct ICEfield {
    std::string text;
    bool shown = true;
    bool enabled = true;
};

// The dialog the editor has open (page, picture page, icon id or resize dialog): what it was
// opened with; the window or a test fills in the answer and calls iconeditor::dialogOk.
struct ICEdialog {
    enum Mode { newPage, rename, setId, findId, resize };
    int window = 0;  // 671, 672, 673 or 623
    Mode mode = newPage;
    int kind = 1;  // new pages: 1 icon page, 4 picture page, 5 cell page
    std::string title;
    std::string name;
    std::string width = "128", height = "128";  // as typed
    uint32_t id = 0;
    int position = 1;
    // Resize: the chosen option (20 to 24) and the two boxes.
    int option = 20;
    bool box10 = true, box11 = true;
    // Which of the size fields and boxes take input (resize dialog).
    bool sizesEnabled = true, box10Enabled = true, box11Enabled = false;
};

// A line of one of the editor's menus: its command, and whether it is enabled and ticked.
struct ICEmenuLine {
    int32_t command = 0;
    bool enabled = true;
    bool checked = false;
};

class iconeditor {
public:
    iconeditor();
    ~iconeditor();
    iconeditor(const iconeditor&) = delete;
    iconeditor& operator=(const iconeditor&) = delete;

    // ---- what is shown
    std::unique_ptr<iconfile> ownFile;
    iconfile* file = nullptr;  // ownFile, or the library's table
    tqappfile* library = nullptr;
    bool fileOpen = false;
    bool readOnly = false;
    int32_t pageId = 0;
    uint32_t pageFlags = 0;  // as loaded: the bits the options do not hold are kept from here
    ICFpageEntries entries;
    std::vector<ICFpageRow> pageList;
    int pageLine = 0;  // the page list's current line (0 none)

    iconpageview pageView;
    iconcolourpicker colourPicker;
    iconcanvas canvas;
    std::array<iconsizeview, 3> sizeViews{iconsizeview(1), iconsizeview(2), iconsizeview(3)};

    std::string title;
    std::string status;
    int32_t panes = 23;
    bool gridButton = false, hotspotButton = false;
    std::map<int, ICEfield> fields;
    std::optional<ICEdialog> dialog;
    // Set while the shown library closes: the icon cache, busy letting it go, is not told.
    bool libraryGoing = false;

    // The window on the display: its object and serial, and its top field.
    xwnd* window = nullptr;
    uint32_t windowSerial = 0;
    void* windowRoot = nullptr;

    ICEfield& field(int number) { return fields[number]; }
    bool modified() const { return canvas.modified; }
    // The icon id at the current position (0 none).
    uint32_t currentIconId() const;

    // ---- files and libraries
    // With an empty path the open-file dialog asks. False when nothing was opened; text 14456 is
    // shown unless status is given (it gets the error).
    bool openFile(const std::string& path, int* status = nullptr);
    bool openLibrary(tqappfile& library);
    bool newFile(const std::string& path = std::string());
    // Asks to save a changed page first; false when that save failed (the file stays open).
    bool closeFile();
    // Copies an icon data file into a new one, the icons first, then the pages under their own
    // ids (empty paths: the dialogs ask). A copy that fails leaves no new file behind.
    bool copyFile(const std::string& from = std::string(), const std::string& to = std::string());
    bool showsLibrary(const tqappfile& library) const { return fileOpen && this->library == &library; }
    void refreshLibraryMenu();
    // The open libraries as the file menu's submenu lists them (commands 4000 onward).
    std::vector<tqappfile*> libraryMenu;

    // ---- pages
    bool loadPage(int32_t page);
    // To another page: a changed page is saved after question 14393 (No discards it).
    bool changePage(int32_t page);
    // Saves the current page when it changed: true when nothing is left unsaved.
    bool savePage();
    bool newPage(const std::string& name, int kind, int32_t width, int32_t height);
    bool deletePage();
    void revertPage();
    bool resizePicturePage(int32_t width, int32_t height, bool keepSize);
    uint32_t storePageFlags() const;
    void ensureEditedRow();
    void fillPageList();
    void selectPageLine(int line);

    // ---- icons and positions
    void selectPosition(int position);
    void selectCell(int cell);
    // The size class to edit (1 to 3); false when the page has no such row.
    bool chooseSize(int sizeClass);
    bool setDefaultSize(int sizeClass);
    void toggleIconFlag();
    // Hot spot k (1 to 4) of the current cell's icon.
    void setHotspot(int k, os::Point point);
    // Drags in the page view: one position onto another (moving, or copying with ctrl), and one
    // size preview onto another.
    bool dragPosition(int from, int to, bool copy);
    bool dragSize(int from, int to);

    // ---- the window's parts
    void setTitle();
    void updateLayout();
    void canvasChanged();
    void statusFor(int mode, os::Point point);
    // The lines of the page, icon, view and file menus enabled and ticked from the state, as they
    // are before the menu opens; lines of other commands are left as they are.
    void updatePageMenu(std::vector<ICEmenuLine>& lines) const;
    void updateIconMenu(std::vector<ICEmenuLine>& lines) const;
    void updateViewMenu(std::vector<ICEmenuLine>& lines) const;
    void updateFileMenu(std::vector<ICEmenuLine>& lines) const;
    // Commands of the menus, the toolbar and the keys (false when the command is not one).
    bool command(int number, bool shift = false);
    void keyChar(char32_t ch);
    // The edit menu's commands (ICEeditUndo to ICEeditSelectAll) and whether each can run now.
    bool editCommand(int command);
    bool editCommandEnabled(int command) const;
    // A cell (column, row) chosen in the colour picker's popup grid.
    void colourChosen(int column, int row);
    // Opens a dialog; OK applies what it holds.
    void openDialog(int window, ICEdialog::Mode mode, int kind);
    bool dialogOk();
    // The resize dialog: an option chosen (20 to 24), a box switched (10 or 11), a size typed
    // into field 33 (width) or 34 (height).
    void resizeOption(int option);
    void resizeBox(int box, bool on);
    void resizeTyped(int fieldNumber, const std::string& text);
    void saveSettings();
    void loadSettings();

private:
    bool openRecent(int n, bool shift);
    // A new white page of the flags, saved and loaded; false (and no page) when it cannot be stored.
    bool addPage(const std::string& name, uint32_t flags, int32_t width, int32_t height);
    void toggleOption(bool ICEpageOptions::*option);
    void toggle24Bit();
    void afterOpen();
    void clearCanvas();
    bool applyPageDialog();
    bool applyIdDialog();
    bool applyResizeDialog();
    void flushIconCache();
};

// The cursor the cursor test area shows for the current cell of a cell page: 16x16 for the first
// two cells of a row, 32x32 for the others; white (green on pages flagged 0x020) is transparent
// and the cell's hot spot is the cursor's. 0 when the page is no cell page; the caller deletes it.
os::Handle ICEcursorOfCell(const iconeditor& e);

// ---- the one editor
// Brings window 670 to the front or makes the editor; with the design environment's flag for
// icons set and Shift up, sends "$v4_openicons" instead (0 then).
int ICEopenEditor(bool shift = false);
// Shows a library's icons in the editor (made when there is none): 0, or 1 when it could not.
int ICEopenLibraryIcons(tqappfile& library);
iconeditor* ICEcurrent();
// Closes the editor (after the save question): false when a failed save keeps it open.
bool ICEcloseEditor();
// A library closes: an editor that shows its icons saves a changed page (there is nobody to ask
// at this point, and nothing painted is lost) and lets the library go.
void ICElibraryClosing(const tqappfile& library);
// The window was closed by the developer: the file or library is closed after the save question
// and the editor goes (it stays, without a window, when that save failed).
void ICEwindowGone();
// Where "$v4_openicons" goes instead of the built-in editor (design environment notification).
void ICEsetOpenIconsNotification(bool on);

// ---- the window on the display (iconeditorwin.cpp)
bool ICEopenWindow(iconeditor& e);
void ICEcloseWindow(iconeditor& e);
void ICEsyncWindow(iconeditor& e);
bool ICEhasWindow(const iconeditor& e);
// The menu of a menu class (ICEmenuPage to ICEmenuFile) on the window's menu bar, its lines as
// the editor's state sets them; an empty reference without a window.
qmenuref ICEwindowMenu(const iconeditor& e, int32_t menuClass);
