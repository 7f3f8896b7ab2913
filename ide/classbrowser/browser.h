// ide/classbrowser/browser: the class browser, the design environment's window over the open libraries and
// their classes. One window shows either the list of open libraries (library view) or the
// classes of one library (class view), in one of two views over the same place: the icon view
// (large or small icons) or the details view (a headed list).
//
// Open browsers form a chain, the most recently opened first. Each library row of a browser owns
// the tbrowserlist of that library; rows hold the list's id (column 3), never an address. The
// acting browser is the window whose own command is changing classes: the notifications its
// command causes refresh the other browsers row by row and leave it to refresh itself.
//
// UI thread only; the module's globals are not guarded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "library/classref.h"
#include "windows/dialogfields.h"

class fldhlist;
class fldicons;
class qcmdevent;
class qlist;
class tbrowserlist;
class tclassbrowser;
struct qkey;
struct qrect;

// The columns of a browser's library list.
enum : int { CBRlibColName = 1, CBRlibColIcon = 2, CBRlibColList = 3, CBRlibColPath = 4 };

// The display modes and pane flags of a browser.
enum : int32_t { CBRmodeLargeIcons = 1, CBRmodeSmallIcons = 2, CBRmodeDetails = 3 };
enum : uint16_t { CBRpaneToolbar = 1, CBRpaneStatusBar = 2, CBRpaneMenuBar = 4 };
// The details view's window flag while the status bar is hidden.
inline constexpr uint32_t CBRnoStatusFlag = 0x800000;

// The view settings a window hands to a browser it opens.
struct CBRviewSettings {
    int32_t viewMode = CBRmodeLargeIcons;
    uint16_t paneFlags = 7;
};

// Makes a row of a class list its only selected and current row; when the list is the browser's
// current one in class view, the view shows it and the property inspector follows.
void CBRselectRow(tclassbrowser* browser, tbrowserlist* list, int32_t row);

// A menu line's state as a state builder leaves it.
struct CBRlineState {
    bool enabled = false;
    bool checked = false;
    bool present = true;
};
using CBRmenuStates = std::map<int, CBRlineState>;

class tclassbrowser : public fldDialogWindow {
public:
    explicit tclassbrowser(const FLDCREATE* record);
    ~tclassbrowser() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // ---- the library list (cbrlibraries.cpp)
    qlist& libraryList() { return *libraries_; }
    // The class list of the current library row, or null.
    tbrowserlist* currentList();
    tbrowserlist* listOfRow(int32_t row);
    tbrowserlist* findLibrary(const void* library, int32_t& row);
    tqappfile* libraryOfRow(int32_t row);
    tqappfile* currentLibrary();
    // Every open library gets a row (an existing row keeps its list); sorted by name; the row of
    // the library asked for becomes current, else row 1.
    void fillLibraryList(const void* current);
    void addLibrary(tqappfile* library);
    // Drops the rows of libraries no longer open (or now owned by a task), then refills.
    void refreshLibraries(const void* current);
    void renameLibrary(tqappfile* library);

    // ---- views and display (browser.cpp)
    void showMode();
    void setViewMode(int32_t mode);
    void showCounts();
    void setStatus(const strxxx& text);
    const std::string& statusText() const { return status_; }
    void captureWidths();
    void saveSettings();
    void togglePane(uint16_t pane);
    fldbasic* visibleView();
    // The list the views are bound to: the library list, or the current library's shown classes.
    qlist* boundList();
    // Redraws the views' lines after rows changed.
    void redrawViews();

    // ---- commands and menus (browsercommands.cpp)
    void doCommand(int command, int32_t first, int32_t second, bool fromMenu);
    void updateToolbar();
    CBRmenuStates updateLibraryMenu();
    CBRmenuStates updateClassMenu();
    CBRmenuStates updateViewMenu();
    CBRmenuStates newClassMenuStates();
    // The context menu of a line (21006 in library view, 21007 in class view); the class line
    // becomes the open-test class, and testText gets the text of line 1250.
    CBRmenuStates contextMenu(int32_t line, std::string& testText);
    // The property inspector shows the selected classes (class view) or the current library;
    // with bringForward its window comes to the front.
    void inspect(bool bringForward);
    // When the inspector is open and this is the top window, it follows the selection.
    void followInspector();
    // The class of the current row when it is also selected (empty otherwise).
    CLASSREF selectedClass();
    std::vector<CLASSREF> selectedClasses();
    // Makes the last shown row of a list (a class just made) its only selected row.
    void selectLastRow(tbrowserlist* list);
    void openLibraryWindow();
    // The views' open (a double click, Return) and Delete keys.
    void onKey(const qkey& key);
    void deleteCommand();

    // The members, in the order the window keeps them.
    int32_t viewMode = CBRmodeLargeIcons;
    uint16_t paneFlags = 7;
    int32_t classView = 0;
    uint8_t busy = 0;
    qevent* pendingCall = nullptr;
    tclassbrowser* nextBrowser = nullptr;
    fldhlist* detailsView = nullptr;
    fldicons* iconView = nullptr;
    fldbasic* menuBar = nullptr;
    fldbasic* toolbar = nullptr;
    fldbasic* statusBar = nullptr;
    uint8_t batch = 0;
    tqappfile* viewLibrary = nullptr;
    uint32_t sortDirections = 0;
    uint8_t widthFlags = 0;
    int16_t libraryWidths[3] = {};
    int16_t classWidths[8] = {};
    // Toolbar controls 1, 5, 7 (picture), 11 and 12 as the last refresh left them.
    struct toolbarState {
        bool control1 = false, control5 = false, control11 = false, control12 = false;
        int control7Picture = 7;
        uint8_t borderFirstByte = 255;
    } toolbarStates;
    bool classMenuEnabled = false;

private:
    int32_t newListId();
    void bindViews();
    std::unique_ptr<qlist> libraries_;
    std::map<int32_t, std::unique_ptr<tbrowserlist>> lists_;
    int32_t nextListId_ = 1;
    std::string status_;
};

// ---- opening (browser.cpp)
// Opens a browser: on a library in class view when one is given; at a rectangle (fitted to the
// screen) or the saved one; with the view settings given, else the stored ones. 0, or 1249 when
// the window cannot be made.
int CBRopenBrowser(tqappfile* library, const qrect* rect, const CBRviewSettings* settings,
                   tclassbrowser** made = nullptr);
// A browser opened on the library at its saved place and with its stored view settings (service 18).
int BRWopenLibraryBrowser(tqappfile* library);
// The command that opens the class browser: the IDE's own browser when it answers
// "$v4_openbrowser" with a window (unless Shift, Ctrl and Alt are all held), else the first
// browser that fits comes to the front, else a new one opens.
int CBRopenCommand(const qkey& key);
// The design environment's browser commands through the command dispatcher.
int CBRapplicationCommand(qcmdevent& command);
// The chain of open browsers, most recent first; null when none.
tclassbrowser* CBRfirstBrowser();
// A text of the text module with a name put in its marker, in the internal character set.
str255 CBRtextWithName(int text, const strxxx& name);
// Whether a pointer is a live browser of the chain.
bool CBRisBrowser(const void* object);
// Single-window mode (settings group 1 id 1002).
bool CBRsingleWindow();
void CBRsetSingleWindow(bool on);
// The acting browser, while its own command changes classes; null otherwise.
tclassbrowser* CBRactingBrowser();
void CBRsetActingBrowser(tclassbrowser* browser);
// Clears what a run keeps (the "$eb_width" answer, the single-window flag read once); tests.
void CBRresetForTests();
// Applies a kind filter to a list (wait cursor); when the list is the browser's current class
// list in class view, the counts and the views follow.
void CBRsetFilter(tclassbrowser* browser, tbrowserlist* list, uint32_t mask);
// Whether the browser's current list shows classes of a kind.
bool CBRshowsKind(tclassbrowser* browser, int kind);
// Sorts the current class list by a list column (negative: descending), keeping the current
// class current; with remember the direction is kept for the column.
void CBRsortBy(tclassbrowser* browser, int column, bool remember);
// The text of a class's test line when it has an instance to act on (window, menu, task and
// toolbar classes), else 0.
int CBRtestText(const CLASSREF& cls);
// The test operation of a class with an instance to act on: every instance of a window, menu,
// task or toolbar class asked to close (a menu or toolbar so leaves the bar); one that stays says
// so. 0, or 230 when the class is gone; other kinds do nothing.
int CBRtestClass(const CLASSREF& cls);
// The class the last class-view context menu was built for.
CLASSREF CBRopenTestClass();
// What command 1137 hands design object 0: a list of one column of item references, the selected
// classes but the settings and locked classes (class view) or the current library (library view).
qlist* CBRitemsToSend(tclassbrowser* b);
// Clears the 40 bytes of a minimum and maximum size record.
void WNDclearMinMaxInfo(void* record);

// Shows counts in the status line: the text for one, or for many with the count for "$", and
// text 15018 with the hidden count when that is not 0.
void CBRcountsText(int32_t shown, int32_t hidden, int textOne, int textMany, strxxx& out);

// A unique class name in a library: " n" (or "_n") appended from 1 up; false after 100 tries
// (message 15107 shown).
bool CBROWSEuniqueName(str255& name, tqappfile* library, bool underscore);
// The same in the library of one of a browser's class lists, with a space before the number.
bool CBRuniqueNameIn(tclassbrowser* browser, str255& name, const tbrowserlist& list);
