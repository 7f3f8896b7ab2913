// The class browser on the headless display over a library with classes of several kinds: the
// kind table and filter, the class lists, opening and switching the window, its status line and
// settings, its commands (new, duplicate, rename, delete) with the library as stored afterwards,
// and the notifications that keep an open browser current when a method changes classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/command.h"
#include "core/config.h"
#include "core/keys.h"
#include "core/file.h"
#include "core/eventmessage.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/field.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/browserviews.h"
#include "ide/classbrowser/cbrmenus.h"
#include "libbuild/libsource.h"
#include "menus/menubarfield.h"
#include "ide/classbrowser/cbrcopy.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/classbrowser/cbrnotify.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/components/libmanager.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/classbrowser/libentrygrid.h"
#include "ide/classbrowser/libpasswordeditor.h"
#include "ide/classbrowser/recentclasses.h"
#include "ide/idenums.h"
#include "fields/tests/fixture.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/systables.h"
#include "menus/menu.h"
#include "menus/menunums.h"
#include "notation/classitem.h"
#include "os/input.h"
#include "os/tests/wm_fixture.h"
#include "os/window.h"
#include "platform/appinit.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"
#include "windows/windesign.h"
#include "windows/winst.h"

namespace {

// Drives real browser windows on a test display and compares what the rows, menus, titles and
// status line show with what the library holds. The ClassBrowser fixture opens a library of six
// classes for a test, and its helpers turn names into class numbers, open browsers and select
// rows. Tests then send commands through doCommand, or call the functions behind them, and read
// the lists and the library back. Message boxes are collected in boxes and answered with answer,
// where 6 is Yes and 7 is No, so a test sets answer before the command and clears boxes before it
// counts again. RecentClasses adds a menu to the same fixture for the list of recently edited
// classes.
std::vector<std::string> column(qlist& list, int c)
{
    std::vector<std::string> out;
    for (int32_t r = 1; r <= list.rowCount(); ++r) {
        str255 t;
        CBRcellText(list, r, c, t);
        out.push_back(textOf(t));
    }
    return out;
}

// The library has one class of each of the kinds file, window, report, menu, task and code. Tests
// count on this: a filter for windows alone leaves one class shown and five hidden besides the
// system rows, so a further class here changes the numbers expected in several tests.
class ClassBrowser : public idetest::IdeFixture {
protected:
    ClassBrowser()
        : IdeFixture("ide-browser",
                     {.display = true, .classBrowser = true, .config = true, .messages = true, .commandMessages = true})
    {
    }

    void setUpTest() override
    {
        library = openLibrary("shop", {
            {"Customers.cls", "class Customers\nkind file\ncolumn Name character 40\n"},
            {"wMain.cls", "class wMain\nkind window\n"},
            {"rSales.cls", "class rSales\nkind report\n"},
            {"mFile.cls", "class mFile\nkind menu\ntitle File\n"},
            {"Startup.cls", "class Startup\nkind task\n"},
            {"Helpers.cls", "class Helpers\nkind code\n"},
        });
    }

    void closeWindows() override { closeBrowsers(); }

    // Gives 0 for a name the library does not have, so tests use the result both to find a class
    // and to show that it is gone. Without a second argument it looks in "shop".
    int32_t classNumber(const std::string& name, tqappfile* lib = nullptr)
    {
        int32_t number = 0;
        int kind = 0;
        return (lib ? lib : library)->findClassByName(internalText(name), number, kind, true, true) ? number : 0;
    }

    static void closeBrowsers()
    {
        // Takes the first browser again on each pass instead of following nextBrowser, because
        // closing a window takes it out of the chain. The loop ends only if XWNDclose does so at
        // once.
        while (tclassbrowser* b = CBRfirstBrowser())
            XWNDclose(b->windowObject, 1, 0);
    }

    // The library's system tables and its settings record: hidden by a new library's filter.
    int32_t systemRows(tqappfile* lib)
    {
        // A separate list with all filter bits set is counted, so the result does not depend on
        // the filter stored in the library or used by an open browser.
        tbrowserlist all(lib, CBRiconLibrary, 0xFFFFFFFF);
        all.fill();
        int32_t n = 0;
        // The low 16 bits of the key are the kind number and the bits above hold the name's sort
        // position, so the key has to be masked before it is compared with a kind.
        for (int32_t r = 1; r <= all.shown().rowCount(); ++r)
            n += (CBRcellInt(all.shown(), r, CBRcolKindKey) & 0xFFFF) == LIBkindSystemTable;
        return n;
    }

    // Without a library the window opens in library view, with one it opens in class view. A
    // failure is reported here and the test then gets whatever pointer CBRopenBrowser left, null
    // at the start.
    tclassbrowser* open(tqappfile* lib = nullptr)
    {
        tclassbrowser* b = nullptr;
        EXPECT_EQ(CBRopenBrowser(lib, nullptr, nullptr, &b), 0);
        return b;
    }

    // Makes the named class the only selected and current row of the browser's shown list.
    void select(tclassbrowser* b, const std::string& name)
    {
        tbrowserlist* list = b->currentList();
        ASSERT_NE(list, nullptr);
        bool hidden = false;
        // findClass searches the shown and the hidden rows and tells through hidden which of the
        // two the row number belongs to. CBRselectRow works on shown rows, hence the check below.
        // A failed ASSERT leaves this helper only, not the test that called it.
        const int32_t row = list->findClass(classNumber(name), hidden);
        ASSERT_GT(row, 0) << name;
        ASSERT_FALSE(hidden) << name;
        CBRselectRow(b, list, row);
    }

    tqappfile* library = nullptr;
};

TEST_F(ClassBrowser, KindTableOrdersKindsByNameAndMapsBitsAndIcons)
{
    CBRbuildKindTable();
    // The ordered kinds follow the kind names alphabetically; the sort key puts the name's
    // position above the kind number, so sorting by it sorts by name.
    std::vector<std::string> names;
    // CBRorderedKind gives 0 past the last kind, which ends the loop before CBRkindCount if fewer
    // kinds are ordered. The size check below then fails instead of an empty name being compared.
    for (int i = 0; i < CBRkindCount && CBRorderedKind(i); ++i)
        names.push_back(CBRkindNameText(CBRorderedKind(i)));
    EXPECT_EQ(names.size(), 16u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(CBRkindNameText(1), "file class");
    EXPECT_EQ(CBRkindNameText(14), "");
    EXPECT_LT(CBRkindSortKey(LIBkindCode), CBRkindSortKey(LIBkindFile)) << "code sorts before file";
    EXPECT_EQ(CBRkindSortKey(LIBkindWindow) & 0xFFFF, LIBkindWindow);
    EXPECT_EQ(CBRkindSortKey(20), 20) << "an unknown kind is its own key";
    // For the low kinds the filter bit equals the kind number, but kinds 32, 33 and 34 are packed
    // into bits 14, 15 and 16. Number 14 itself is not a kind: it has no name, bit or icon, so it
    // cannot be mistaken for kind 32, which owns bit 14.
    struct Case {
        int kind, bit;
        int32_t icon, subclassIcon;
    } cases[] = {{1, 1, 1702, 1702}, {2, 2, 1704, 1668}, {3, 3, 1707, 1670}, {13, 13, 1710, 1710},
                 {32, 14, 1718, 1718}, {33, 15, 1719, 1669}, {34, 16, 614, 614}, {14, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CBRkindBit(c.kind), c.bit) << c.kind;
        EXPECT_EQ(CBRkindIcon(c.kind, false), c.icon) << c.kind;
        EXPECT_EQ(CBRkindIcon(c.kind, true), c.subclassIcon) << c.kind;
    }
}

TEST_F(ClassBrowser, ANewLibraryShowsEveryKindAndAnOldFilterGainsKind12)
{
    // A new library's own setting hides the system tables (and flagged classes).
    EXPECT_EQ(tbrowserlist::initialFilter(library), 0xFFFFDFFEu);
    // The column holds the complement of the filter. The default above, 0xFFFFDFFE, has bits 0 and
    // 13 clear; a stored 0 reads back as 0xFFFFFFFF and so hides nothing.
    fldvalbuf stored;
    stored.setLong(0);
    ASSERT_EQ(library->writeLibraryColumn(CBRprefFilter, stored, true), 0);
    EXPECT_EQ(tbrowserlist::initialFilter(library), 0xFFFFFFFFu) << "a stored 0 shows every kind";
    // A filter stored without bit 28 (complemented in the library) gains the bit of kind 12.
    stored.setLong(int32_t(~uint32_t(0x06)));
    // The value stands for bits 1 and 2 with bit 28 absent. Read back it is 0x06 again, and the
    // missing bit 28 makes initialFilter add CBRfilterKind12.
    ASSERT_EQ(library->writeLibraryColumn(CBRprefFilter, stored, true), 0);
    EXPECT_EQ(tbrowserlist::initialFilter(library), 0x06u | CBRfilterKind12);
    // One written by this version keeps its bits.
    stored.setLong(int32_t(~uint32_t(0x10000006)));
    // Here 0x10000006 carries bit 28, so the same two kinds come back with no bit added.
    ASSERT_EQ(library->writeLibraryColumn(CBRprefFilter, stored, true), 0);
    EXPECT_EQ(tbrowserlist::initialFilter(library), 0x10000006u);
}

TEST_F(ClassBrowser, AFilledListGroupsKindsByNameWithTheSettingsAfterSystemTables)
{
    // The list is used without a browser window: it takes the library, an icon and the filter, and
    // has no rows until fill has run.
    tbrowserlist list(library, CBRiconLibrary, 0xFFFFFFFF);
    list.fill();
    ASSERT_TRUE(list.filled());
    const std::vector<std::string> names = column(list.shown(), CBRcolName);
    // Code, file, menu, report, system tables (with the settings after them), task, window.
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    // The lambda gives a position from 0; a name that is not in the list gives the list's size,
    // which is greater than the position of any row. The chain of comparisons therefore spells out
    // one order over the kinds.
    EXPECT_LT(at("Helpers"), at("Customers"));
    EXPECT_LT(at("Customers"), at("mFile"));
    EXPECT_LT(at("mFile"), at("rSales"));
    EXPECT_LT(at("rSales"), at(loadedText(CBRtxtSettingsClass)));
    EXPECT_LT(at(loadedText(CBRtxtSettingsClass)), at("Startup"));
    EXPECT_LT(at("Startup"), at("wMain"));
    EXPECT_EQ(list.hidden().rowCount(), 0);
    // Filling also selects: the first row is current and has its selection flag set, so a command
    // works on a class straight after the list is filled.
    EXPECT_EQ(list.shown().curRow(), 1);
    EXPECT_TRUE(list.shown().getRowFlag(1, 0));
    bool hidden = true;
    const int32_t row = list.findClass(classNumber("wMain"), hidden);
    ASSERT_GT(row, 0);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(CBRcellInt(list.shown(), row, CBRcolKindKey) & 0xFFFF, LIBkindWindow);
    EXPECT_EQ(CBRcellInt(list.shown(), row, CBRcolIcon) & 0xFFFF, 1704);
    EXPECT_EQ(list.classOfRow(row, false).number, classNumber("wMain"));
    // A row past the end gives an empty reference with number 0 rather than the last row's class.
    EXPECT_EQ(list.classOfRow(999, false).number, 0);
}

TEST_F(ClassBrowser, SettingAFilterMovesRowsAndStoresItComplementedOnce)
{
    tbrowserlist list(library, CBRiconLibrary, tbrowserlist::initialFilter(library));
    list.fill();
    // Filtering moves rows between the two lists and deletes none, so this sum is the fixed point
    // that the counts below are measured against.
    const int32_t all = list.shown().rowCount() + list.hidden().rowCount();
    EXPECT_EQ(list.hidden().rowCount(), systemRows(library));
    const uint32_t windowsOnly = CBRkindMask(LIBkindWindow);
    // The result says whether the filter changed. CBRfilterCurrent is added by setFilter itself,
    // which is why the mask read back below has one bit more than the mask passed in.
    EXPECT_TRUE(list.setFilter(windowsOnly));
    EXPECT_EQ(column(list.shown(), CBRcolName), std::vector<std::string>{"wMain"});
    EXPECT_EQ(list.hidden().rowCount(), all - 1);
    // The first row was a code class, which the filter hides. The list then has no current row,
    // shown as 0, instead of moving on to another class.
    EXPECT_EQ(list.shown().curRow(), 0) << "the current row moved away";
    EXPECT_EQ(list.filter(), windowsOnly | CBRfilterCurrent);
    fldvalbuf stored;
    library->readLibraryColumn(CBRprefFilter, stored);
    EXPECT_EQ(uint32_t(stored.getLong()), ~(windowsOnly | CBRfilterCurrent));
    // The same mask again changes nothing and stores nothing.
    fldvalbuf other;
    // 12345 is planted in the column as a marker: if the second setFilter call stored its mask
    // again, the marker would be overwritten and the comparison below would fail.
    other.setLong(12345);
    library->writeLibraryColumn(CBRprefFilter, other, true);
    EXPECT_FALSE(list.setFilter(windowsOnly));
    library->readLibraryColumn(CBRprefFilter, stored);
    EXPECT_EQ(stored.getLong(), 12345);
    // Back to everything: every row is shown again.
    EXPECT_TRUE(list.setFilter(CBRfilterEverything));
    // The count returns to the earlier sum, system rows included, although those were hidden when
    // the test began.
    EXPECT_EQ(list.shown().rowCount(), all);
    EXPECT_EQ(list.hidden().rowCount(), 0);
}

TEST_F(ClassBrowser, OpensInLibraryViewAndSwitchesToTheClassesOfALibrary)
{
    // Opened after "shop", so it is row 2 of the library list, which the command below relies on.
    tqappfile* other = openLibrary("tools", {{"cTools.cls", "class cTools\nkind code\n"}});
    tclassbrowser* b = open();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CBRfirstBrowser(), b);
    EXPECT_EQ(b->classView, 0);
    EXPECT_EQ(column(b->libraryList(), CBRlibColName), (std::vector<std::string>{"shop", "tools"}));
    EXPECT_EQ(b->statusText(), "2 libraries");
    str255 title;
    XWNDgetTitle(b->windowObject, title);
    EXPECT_EQ(textOf(title), loadedText(CBRtxtLibrariesTitle));
    EXPECT_EQ(b->boundList(), &b->libraryList());
    // Opening the library row in single-window mode switches this window to class view.
    CBRsetSingleWindow(true);
    // The command is given no row and works on the list's current one, so that is set first.
    b->libraryList().setCurRow(2);
    b->doCommand(CBRcmdOpenLibraryRow, 0, 0, true);
    EXPECT_EQ(b->classView, 1);
    EXPECT_EQ(b->currentLibrary(), other);
    // The new library still has its default filter: the code class is shown and the system rows
    // are the hidden ones. One class takes the singular text.
    EXPECT_EQ(b->statusText(), "1 class (" + std::to_string(systemRows(other)) + " hidden)");
    XWNDgetTitle(b->windowObject, title);
    EXPECT_EQ(textOf(title), "tools");
    // The list that the views are bound to changes with the view: the library list before, the
    // shown rows of the current class list now. Code that keeps the earlier pointer would read the
    // wrong rows.
    EXPECT_EQ(b->boundList(), &b->currentList()->shown());
    b->doCommand(CBRcmdUp, 0, 0, true);
    EXPECT_EQ(b->classView, 0);
    // A browser opened on a library starts in class view with the hidden count in its status.
    fldvalbuf stored;
    // Written the way setFilter stores it, complemented and with CBRfilterCurrent. With windows
    // alone let through, "wMain" is shown and the five other classes join the system rows in the
    // hidden count.
    stored.setLong(int32_t(~(CBRkindMask(LIBkindWindow) | CBRfilterCurrent)));
    library->writeLibraryColumn(CBRprefFilter, stored, true);
    tclassbrowser* c = open(library);
    EXPECT_EQ(c->classView, 1);
    EXPECT_EQ(c->currentLibrary(), library);
    EXPECT_EQ(c->statusText(), "1 class (" + std::to_string(5 + systemRows(library)) + " hidden)");
}

TEST_F(ClassBrowser, TheOpenCommandBringsTheLibraryViewWindowForward)
{
    EXPECT_EQ(CBRopenCommand(qkey{}), 0);
    tclassbrowser* first = CBRfirstBrowser();
    ASSERT_NE(first, nullptr);
    // The same window must be found again: the first browser is unchanged and has no successor in
    // the chain.
    EXPECT_EQ(CBRopenCommand(qkey{}), 0);
    EXPECT_EQ(CBRfirstBrowser(), first);
    EXPECT_EQ(first->nextBrowser, nullptr) << "no second window";
    // A class-view window does not count with single-window mode off: a library view opens.
    closeBrowsers();
    ASSERT_EQ(CBRfirstBrowser(), nullptr) << "a closed window leaves the chain";
    // This window shows classes, so the command does not reuse it and makes another. The new
    // window goes to the front of the chain, which is why the checks below look for the library
    // view at CBRfirstBrowser.
    open(library);
    EXPECT_EQ(CBRopenCommand(qkey{}), 0);
    ASSERT_NE(CBRfirstBrowser()->nextBrowser, nullptr);
    EXPECT_EQ(CBRfirstBrowser()->classView, 0);
}

TEST_F(ClassBrowser, DisplayModesPanesAndSettingsAreKept)
{
    tclassbrowser* b = open(library);
    EXPECT_EQ(b->viewMode, CBRmodeLargeIcons);
    // The browser has a view object per display mode; visibleView follows viewMode, as the switch
    // to the details below shows.
    EXPECT_EQ(b->visibleView(), b->iconView);
    b->doCommand(CBRcmdDetails, 0, 0, true);
    EXPECT_EQ(b->viewMode, CBRmodeDetails);
    EXPECT_EQ(b->visibleView(), b->detailsView);
    EXPECT_TRUE(b->updateViewMenu()[CBRcmdDetails].checked);
    EXPECT_EQ(b->toolbarStates.control7Picture, 9);
    b->doCommand(CBRcmdStatusBar, 0, 0, true);
    // The three panes start switched on as 7. Taking the status bar away leaves 5, the number that
    // the saved settings hold further down.
    EXPECT_EQ(b->paneFlags, 7 & ~CBRpaneStatusBar);
    EXPECT_NE(WNDgetWindowLong(FLDgetHwnd(b->detailsView), -20) & CBRnoStatusFlag, 0u);
    b->doCommand(CBRcmdSaveSettings, 0, 0, true);
    // The fallback values differ from the expected ones on purpose: single falls back to -1, so
    // reading 0 shows that a 0 was really stored and not just missing.
    int32_t mode = 0, panes = 0, single = -1;
    CFGget(CBRsettingsGroup, CBRcfgViewMode, mode, 0);
    CFGget(CBRsettingsGroup, CBRcfgPanes, panes, 0);
    CFGget(CBRsettingsGroup, CBRcfgSingleWindow, single, -1);
    EXPECT_EQ(mode, CBRmodeDetails);
    EXPECT_EQ(panes, 5);
    EXPECT_EQ(single, 0);
    int32_t widths[8] = {};
    // The column widths go out with the same command as one list of short numbers; a width above 0
    // shows that real widths were stored.
    EXPECT_TRUE(CFGgetShortList(CBRsettingsGroup, CBRcfgClassWidths, widths, 8));
    EXPECT_GT(widths[0], 0);
    // The next browser takes the saved mode and panes.
    tclassbrowser* c = open();
    EXPECT_EQ(c->viewMode, CBRmodeDetails);
    EXPECT_EQ(c->paneFlags, 5);
}

TEST_F(ClassBrowser, DetailsCellsShowKindNamesAndIndentedNames)
{
    tclassbrowser* b = open(library);
    b->doCommand(CBRcmdDetails, 0, 0, true);
    // Commands and key events go through the base view; cellText belongs to the details view, so
    // the cast is needed to read a cell as it is drawn.
    auto* details = static_cast<tdetailsview*>(b->detailsView);
    tbrowserlist* list = b->currentList();
    bool hidden = false;
    const int32_t row = list->findClass(classNumber("rSales"), hidden);
    // The indent is part of the cell's text and not of the class name, so code that takes a name
    // from this cell has to allow for it.
    EXPECT_EQ(details->cellText(row, 1), std::string(CBRnameIndent) + "rSales");
    EXPECT_EQ(details->cellText(row, 2), "report class");
    // View columns and list columns are numbered separately. View column 2 reads the kind key and
    // turns it into the kind's name; a view column past the last maps to 0.
    EXPECT_EQ(CBRviewColumn(2), CBRcolKindKey);
    EXPECT_EQ(CBRviewColumn(8), 0);
    // Sorting by the kind column orders by the kinds' names: code before file before menu.
    b->doCommand(CBRcmdSortFirst + 1, 0, 0, true);
    // The names are read again after the sort, since the row found above may now hold another
    // class. They come out alphabetical because the kind key being sorted has the name's position
    // in its upper bits.
    std::vector<std::string> kinds;
    for (int32_t r = 1; r <= list->shown().rowCount(); ++r)
        kinds.push_back(details->cellText(r, 2));
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end())) << kinds.front() << " .. " << kinds.back();
}

TEST_F(ClassBrowser, CtrlShiftLettersSwitchTheKindFilter)
{
    tclassbrowser* b = open(library);
    // The position of a letter in this text is its filter bit, with the first letter standing for
    // everything. A translated text can change the letters but must keep their order.
    const std::string letters = loadedText(CBRtxtFilterKeys);
    // The third letter stands for bit 2: window classes only.
    b->keyEvent(FLDgetHwnd(b), 0, qkey::qkeyChar(uint32_t(std::tolower(letters[2])), true, false, true), true);
    EXPECT_EQ(column(b->currentList()->shown(), CBRcolName), std::vector<std::string>{"wMain"});
    EXPECT_EQ(b->statusText(), "1 class (" + std::to_string(5 + systemRows(library)) + " hidden)");
    // The first letter shows every kind.
    b->keyEvent(FLDgetHwnd(b), 0, qkey::qkeyChar(uint32_t(letters[0]), true, false, true), true);
    EXPECT_EQ(b->currentList()->hidden().rowCount(), 0);
    // CBRfilterCurrent is present here too: the key goes through the same setFilter path as the
    // other ways of choosing kinds.
    EXPECT_EQ(b->currentList()->filter(), CBRfilterEverything | CBRfilterCurrent);
}

TEST_F(ClassBrowser, NewAndDuplicateMakeUniqueClassesThatBecomeTheSelection)
{
    tclassbrowser* b = open(library);
    b->doCommand(CBRcmdNewWindow, 0, 0, true);
    // The expected name is built from the loaded texts, not written out, so it stays right when
    // the texts change. insertstr changes its string in place, hence the small function that makes
    // the string, fills it and returns it.
    const std::string made = textOf([&] {
        str255 n = internalText(loadedText(CBRtxtNewClassName));
        n.insertstr(internalText(CBRkindNameText(LIBkindWindow)));
        return n;
    }());
    ASSERT_GT(classNumber(made), 0) << made;
    EXPECT_EQ(library->getClassKind(classNumber(made)), LIBkindWindow);
    // The new class is the selection straight away, so a command that follows works on it without
    // a further click.
    EXPECT_EQ(b->selectedClass().number, classNumber(made));
    // A second one takes the next free name.
    b->doCommand(CBRcmdNewWindow, 0, 0, true);
    // The text's own name is taken by the first class, so the second gets a space and the number
    // 1.
    EXPECT_GT(classNumber(made + " 1"), 0);
    // Duplicating takes text 15111 with the name, made unique.
    select(b, "wMain");
    b->doCommand(CBRcmdDuplicateClass, 0, 0, true);
    // The text is a pattern with a place for the name. It is filled twice below: once with "wMain"
    // and then with the finished copy's name, since the copy is what is selected at the second
    // command.
    str255 copy = internalText(loadedText(CBRtxtCopyName));
    copy.insertstr(internalText("wMain"));
    const int32_t number = classNumber(textOf(copy));
    ASSERT_GT(number, 0);
    EXPECT_EQ(b->selectedClass().number, number);
    b->doCommand(CBRcmdDuplicateClass, 0, 0, true);  // the copy is selected: its copy
    str255 copy2 = internalText(loadedText(CBRtxtCopyName));
    copy2.insertstr(copy);
    EXPECT_GT(classNumber(textOf(copy2)), 0);
    // Six classes from the fixture, two new windows and two duplicates. The system rows do not
    // count, as the default filter keeps them hidden.
    EXPECT_EQ(b->currentList()->shown().rowCount(), 10);
}

TEST_F(ClassBrowser, DeletingAsksAndRemovesTheClassFromLibraryAndList)
{
    tclassbrowser* b = open(library);
    select(b, "rSales");
    answer = 7;  // No
    b->doCommand(CBRcmdDeleteClasses, 0, 0, true);
    EXPECT_GT(classNumber("rSales"), 0);
    // Exactly one question was asked, and the class is still there after No. The second command
    // below asks again and gets Yes.
    ASSERT_EQ(boxes.size(), 1u);
    answer = 6;
    b->doCommand(CBRcmdDeleteClasses, 0, 0, true);
    EXPECT_EQ(classNumber("rSales"), 0);
    bool hidden = false;
    EXPECT_EQ(b->currentList()->findClass(classNumber("rSales"), hidden), 0);
    EXPECT_EQ(b->currentList()->shown().rowCount(), 5);
    // A locked class alone is refused with a message, and stays.
    ASSERT_EQ(library->setClassFlags(classNumber("Helpers"), library->getClassFlags(classNumber("Helpers")) | 1), 0);
    select(b, "Helpers");
    // The two questions about "rSales" are still in the list and would spoil the count below.
    boxes.clear();
    b->doCommand(CBRcmdDeleteClasses, 0, 0, true);
    EXPECT_GT(classNumber("Helpers"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    str255 locked = internalText(loadedText(CBRtxtLockedClass));
    locked.insertstr(internalText("Helpers"));
    EXPECT_EQ(boxes[0], textOf(locked));
    // Several with a locked one: it is asked about and skipped, the others go.
    tbrowserlist* list = b->currentList();
    // setRowFlag adds a row to the selection, while select replaces the selection. That gives
    // three selected classes, one of them locked. answer is still 6, so the questions are answered
    // with Yes.
    for (const char* n : {"Helpers", "Startup", "mFile"}) {
        const int32_t row = list->findClass(classNumber(n), hidden);
        list->shown().setRowFlag(row, true, 0);
    }
    b->doCommand(CBRcmdDeleteClasses, 0, 0, true);
    EXPECT_GT(classNumber("Helpers"), 0);
    EXPECT_EQ(classNumber("Startup"), 0);
    EXPECT_EQ(classNumber("mFile"), 0);
}

TEST_F(ClassBrowser, AClassMadeOrRenamedByAMethodShowsInAnOpenBrowser)
{
    tclassbrowser* b = open(library);
    // A library view is open as well, so the notifications also reach a browser that has no class
    // list on view.
    tclassbrowser* libraries = open();
    ASSERT_NE(libraries, b);
    const int32_t before = b->currentList()->shown().rowCount();
    // The notation's class actions, as a method reaches them.
    CLASSREF made;
    str255 name = internalText("wOrders");
    // The operation number is the create action plus the kind, so a window is asked for by the sum
    // as well as by the kind argument. made receives the reference that the later actions use.
    ASSERT_EQ(NOTclassAction(NOTactionCreate + LIBkindWindow, library, 0, &name, LIBkindWindow, false, &made), 0);
    EXPECT_EQ(b->currentList()->shown().rowCount(), before + 1);
    // The first nine characters are compared to leave out the hidden count behind them: six
    // classes become "7 classes", which is nine long. With ten classes or more the cut would need
    // one character more.
    EXPECT_EQ(b->statusText().substr(0, 9), std::to_string(before + 1) + " classes");
    bool hidden = false;
    int32_t row = b->currentList()->findClass(made.number, hidden);
    ASSERT_GT(row, 0);
    str255 renamed = internalText("wOrderList");
    // The rename changes the row's cells in place and does not move it, so the row number found
    // before is used again for the name and the description.
    ASSERT_EQ(NOTclassAction(NOTactionRename, library, made.number, &renamed, 0, false, nullptr), 0);
    str255 cell;
    CBRcellText(b->currentList()->shown(), row, CBRcolName, cell);
    EXPECT_EQ(textOf(cell), "wOrderList");
    str255 description = internalText("The orders");
    ASSERT_EQ(NOTclassAction(NOTactionDescribe, library, made.number, &description, 0, false, nullptr), 0);
    CBRcellText(b->currentList()->shown(), row, CBRcolDescription, cell);
    EXPECT_EQ(textOf(cell), "The orders");
    ASSERT_EQ(NOTclassAction(NOTactionDelete, library, made.number, nullptr, 0, false, nullptr), 0);
    // The number stays in made after the class is deleted, so the list can still be asked for it:
    // 0 means the row went too.
    EXPECT_EQ(b->currentList()->findClass(made.number, hidden), 0);
    EXPECT_EQ(b->currentList()->shown().rowCount(), before);
}

TEST_F(ClassBrowser, ALibraryClosingClosesItsClassViewWindowAndLeavesTheLibraryList)
{
    tqappfile* other = openLibrary("tools", {{"cTools.cls", "class cTools\nkind code\n"}});
    tclassbrowser* list = open();
    tclassbrowser* classes = open(other);
    ASSERT_EQ(classes->currentLibrary(), other);
    // Removal and notification are done by hand, in this order. The library object itself stays
    // alive, which is what lets the test put it back further down.
    LIBremoveOpenLibrary(other);
    CBRlibraryBroadcast(*other, CBRlibraryClosed);
    // The window may be gone by now, so its pointer is handed to CBRisBrowser and not followed by
    // the test.
    EXPECT_FALSE(CBRisBrowser(classes)) << "single-window mode off: the window closes";
    ASSERT_TRUE(CBRisBrowser(list));
    EXPECT_EQ(column(list->libraryList(), CBRlibColName), std::vector<std::string>{"shop"});
    EXPECT_EQ(list->statusText(), "1 library");
    // Appended again, the library returns to its old place as the second row once the open note
    // has gone out.
    LIBappendOpenLibrary(other);
    CBRlibraryBroadcast(*other, CBRlibraryOpened);
    EXPECT_EQ(column(list->libraryList(), CBRlibColName), (std::vector<std::string>{"shop", "tools"}));
}

TEST_F(ClassBrowser, UniqueNamesCountUpAndTheDeployTestNeedsTheOptionFlag)
{
    str255 name = internalText("wMain");
    // The name is changed in place. The last argument picks what goes before the number: a space
    // for false, an underscore for true. "wMain" is taken, so the results are "wMain 1" and
    // "wMain_1".
    ASSERT_TRUE(CBROWSEuniqueName(name, library, false));
    EXPECT_EQ(textOf(name), "wMain 1");
    name = internalText("wMain");
    ASSERT_TRUE(CBROWSEuniqueName(name, library, true));
    EXPECT_EQ(textOf(name), "wMain_1");
    name = internalText("Fresh");
    // A name that nobody uses comes back unchanged and the result is still true: true means that
    // the name can be used, not that it was altered.
    ASSERT_TRUE(CBROWSEuniqueName(name, library, false));
    EXPECT_EQ(textOf(name), "Fresh");
    // In a class list: the list's library, with a space.
    tbrowserlist classes(library, 0, 0xFFFFFFFF);
    // The list is not filled here: the name is checked against the library behind it, not against
    // rows.
    name = internalText("wMain");
    ASSERT_TRUE(CBRuniqueNameIn(nullptr, name, classes));
    EXPECT_EQ(textOf(name), "wMain 1");
    EXPECT_FALSE(CBRisDeployLibrary(library)) << "the option flag is off";
    str255 counts;
    // The arguments are the shown count, the hidden count, the text for one and the text for
    // several. With 0 hidden the part in brackets is left out, as the second call shows.
    CBRcountsText(3, 2, CBRtxtOneClass, CBRtxtClasses, counts);
    EXPECT_EQ(textOf(counts), "3 classes (2 hidden)");
    CBRcountsText(1, 0, CBRtxtOneClass, CBRtxtClasses, counts);
    EXPECT_EQ(textOf(counts), "1 class");
}

}  // namespace

namespace {

TEST_F(ClassBrowser, NamesEditedInPlaceAreCheckedBeforeTheClassIsRenamed)
{
    tclassbrowser* b = open(library);
    tbrowserlist* list = b->currentList();
    bool hidden = false;
    const int32_t row = list->findClass(classNumber("wMain"), hidden);
    // The cases run in order on one class. The refused ones must leave the name "wMain" for the
    // next case, and the last one renames it for good, so an accepted case put before them would
    // change what they expect.
    struct Case {
        const char* text;
        bool accepted;
        int message;  // 0: none
        const char* nameAfter;
    } cases[] = {
        {"  wMain  ", true, 0, "wMain"},           // unchanged once trimmed: nothing to do
        {"   ", false, CBRtxtNameEmpty, "wMain"},  // empty
        {"rSales", false, CBRtxtNameTaken, "wMain"},
        {" wStart ", true, 0, "wStart"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // Column 1 is the name. The result says whether the edit may end: false goes with a
        // message, and an unchanged name counts as accepted.
        EXPECT_EQ(CBRfinishEdit(b, row, 1, c.text), c.accepted) << c.text;
        EXPECT_EQ(boxes.size(), c.message ? 1u : 0u) << c.text;
        if (c.message && !boxes.empty())
            EXPECT_EQ(boxes[0], loadedText(c.message));
        // The library and the row are compared separately, because a refused name could still be
        // left in the cell, or an accepted one could reach just one of the two.
        str255 stored;
        library->getClassName(list->numberOfRow(row, false), stored);
        EXPECT_EQ(textOf(stored), c.nameAfter) << c.text;
        str255 cell;
        CBRcellText(list->shown(), row, CBRcolName, cell);
        EXPECT_EQ(textOf(cell), c.nameAfter) << c.text;
    }
    // The description column takes operation 72.
    EXPECT_TRUE(CBRfinishEdit(b, row, 4, "The start window"));
    // The class is looked up as "wStart", the name that the last case gave it.
    str255 description;
    library->getClassDescription(classNumber("wStart"), description);
    EXPECT_EQ(textOf(description), "The start window");
}

TEST_F(ClassBrowser, SystemTablesKeepTheirNamesButNotTheirDescriptions)
{
    fldvalbuf every;
    // 0 is the complement of a filter with all bits set, so a browser opened after this shows the
    // system tables. It has to be stored before open, which reads the filter.
    every.setLong(0);
    library->writeLibraryColumn(CBRprefFilter, every, true);
    tclassbrowser* b = open(library);
    tbrowserlist* list = b->currentList();
    int32_t table = 0;
    // Stops at the first system table other than the settings record. That record has the same
    // kind and is told apart by its number alone.
    for (int32_t r = 1; r <= list->shown().rowCount() && !table; ++r)
        if ((CBRcellInt(list->shown(), r, CBRcolKindKey) & 0xFFFF) == LIBkindSystemTable &&
            CBRcellInt(list->shown(), r, CBRcolNumber) != CBRsettingsClass)
            table = r;
    ASSERT_GT(table, 0);
    // Column 1 is the name and column 4 the description. A library finds its system tables by
    // name, so the name is fixed while the description is free.
    EXPECT_FALSE(CBRcanEdit(b, table, 1));
    EXPECT_TRUE(CBRcanEdit(b, table, 4));
    EXPECT_FALSE(CBRcanEdit(b, table, 2)) << "the kind column is never edited";
    CBRselectRow(b, list, table);
    // The command can still be sent although its menu line is disabled, for instance by a key, so
    // it refuses by itself and says why.
    b->doCommand(CBRcmdRenameClass, 0, 0, true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], loadedText(CBRtxtRenameSystemTable));
    EXPECT_FALSE(b->updateClassMenu()[CBRcmdRenameClass].enabled);
    EXPECT_FALSE(b->updateClassMenu()[CBRcmdDuplicateClass].enabled);
    // A locked class may not be edited at all.
    const int32_t helpers = classNumber("Helpers");
    // The lock closes the description as well, which a system table leaves open, so the two rules
    // are separate checks in CBRcanEdit.
    library->setClassFlags(helpers, library->getClassFlags(helpers) | CBRclassFlagLocked);
    bool hidden = false;
    EXPECT_FALSE(CBRcanEdit(b, list->findClass(helpers, hidden), 4));
}

TEST_F(ClassBrowser, AWrittenClassColumnReachesShownAndHiddenRows)
{
    tclassbrowser* shownIn = open(library);
    tclassbrowser* hiddenIn = open(library);
    const int32_t number = classNumber("rSales");
    // Each browser has a class list of its own: the filter moves "rSales" to the hidden rows in
    // this one and leaves the other as it was.
    hiddenIn->currentList()->setFilter(CBRkindMask(LIBkindWindow));
    fldvalbuf size;
    size.setLong(4321);
    ASSERT_EQ(library->writeClassColumn(number, LIBcolRecordSize, size), 0);
    for (tclassbrowser* b : {shownIn, hiddenIn}) {
        bool hidden = false;
        const int32_t row = b->currentList()->findClass(number, hidden);
        ASSERT_GT(row, 0);
        // The row number is valid for one of the two lists only, so the cell is read from the list
        // that hidden names. A hidden row has to be kept current too, or it would show an old size
        // when the filter lets it back in.
        EXPECT_EQ(hidden, b == hiddenIn);
        EXPECT_EQ(CBRcellInt(hidden ? b->currentList()->hidden() : b->currentList()->shown(), row, CBRcolSize), 4321);
    }
}

TEST_F(ClassBrowser, ContextMenusFollowTheLineAndTheSelection)
{
    tclassbrowser* b = open(library);
    tbrowserlist* list = b->currentList();
    select(b, "wMain");
    bool hidden = false;
    const int32_t row = list->findClass(classNumber("wMain"), hidden);
    std::string test;
    // Besides the states it returns, contextMenu fills in the test line's text and remembers the
    // class of the row. CBRopenTestClass gives that class, and the test command works on it later.
    CBRmenuStates s = b->contextMenu(row, test);
    EXPECT_EQ(CBRopenTestClass().number, classNumber("wMain"));
    EXPECT_EQ(test, "&Open the window") << "no instance yet: the kind's own test line";
    EXPECT_TRUE(s[CBRcmdTestOpenClass].enabled);
    EXPECT_TRUE(s[CBRcmdRenameClass].enabled);
    EXPECT_TRUE(s[CBRcmdNewSubclass].enabled);
    // A code class has no test line and takes no subclass.
    select(b, "Helpers");
    // The text from "wMain" is still in test. It must come back empty, so contextMenu has to clear
    // it for a kind that has no test line.
    s = b->contextMenu(list->findClass(classNumber("Helpers"), hidden), test);
    EXPECT_EQ(test, "");
    EXPECT_FALSE(s[CBRcmdTestOpenClass].enabled);
    EXPECT_FALSE(s[CBRcmdNewSubclass].enabled);
    EXPECT_FALSE(s[CBRcmdOperation67].enabled);
    // Several selected rows: no test line, but delete stays.
    list->shown().setRowFlag(row, true, 0);
    s = b->contextMenu(row, test);
    EXPECT_FALSE(s[CBRcmdTestOpenClass].enabled);
    EXPECT_FALSE(s[CBRcmdOpenClass].enabled);
    EXPECT_TRUE(s[CBRcmdDeleteClasses].enabled);
    // Without the design option every kind may be made; under it, the component store's setting
    // off keeps only the common kinds.
    CBRmenuStates n = b->newClassMenuStates();
    for (int command : {1170, 1171, 1172, 1173, 1174, 1175, 1176, 1177, 1183, 1185, 1186, 1187})
        EXPECT_TRUE(n.count(command) && n.at(command).present && n.at(command).enabled) << command;
    LIBsetOption(0, 1);
    // The option is global. It is put back straight after the states are taken, before the checks,
    // so a failing check cannot leave it set for the next test.
    n = b->newClassMenuStates();
    LIBsetOption(0, 0);
    for (int command : {1170, 1171, 1173, 1186, 1187})
        EXPECT_TRUE(n.count(command) && n.at(command).present && n.at(command).enabled) << command;
    // A kind that may not be made keeps its entry in the map with present false, while the report
    // line has no entry. Code that reads the map has to tell the two apart: no entry means that
    // the menu's own state stands.
    for (int command : {1172, 1175, 1176, 1177, 1178, 1179, 1183, 1184, 1185})
        EXPECT_FALSE(n.at(command).present) << command;
    EXPECT_EQ(n.count(1174), 0u) << "the report line keeps the menu definition's state";
}

}  // namespace

namespace {

TEST_F(ClassBrowser, OpeningAClassShowsItsEditorOnce)
{
    tclassbrowser* b = open(library);
    const CLASSREF window{library, classNumber("wMain")};
    select(b, "wMain");
    b->doCommand(CBRcmdOpenClass, 0, 0, true);
    // The design window is looked up by class and not by the browser that opened it, so another
    // way of opening the class finds it too.
    fldwindesign* design = WINSTfindDesignWindow(window);
    ASSERT_NE(design, nullptr);
    // Opening it again brings the same design window forward.
    b->doCommand(CBRcmdOpenClass, 0, 0, true);
    // The same pointer shows that no second design window was made for the class.
    EXPECT_EQ(WINSTfindDesignWindow(window), design);
    select(b, "Customers");
    b->doCommand(CBRcmdOpenClass, 0, 0, true);
    fileclasseditor* columns = FCEfind(CLASSREF{library, classNumber("Customers")});
    EXPECT_NE(columns, nullptr);
    // Closed by the test because it goes on to other classes. The design window is left open on
    // purpose and counts as an editor further down.
    FCEclose(columns);
    EXPECT_TRUE(boxes.empty());
    // A task's methods open in the method editor; the class then has an editor open.
    const int32_t task = classNumber("Startup");
    // Asked before the command as well, so that the later true is known to come from the method
    // editor opened here.
    EXPECT_FALSE(EDITREQclassHasEditor(library, task));
    select(b, "Startup");
    b->doCommand(CBRcmdOperation62, 0, 0, true);
    EXPECT_TRUE(EDITREQclassHasEditor(library, task));
    EXPECT_TRUE(EDITREQclassHasEditor(library, window.number)) << "the design window is still open";
    EXPECT_TRUE(boxes.empty());

    // A locked class is refused with its name, and opens nothing.
    const int32_t helpers = classNumber("Helpers");
    ASSERT_EQ(library->setClassFlags(helpers, library->getClassFlags(helpers) | 1), 0);
    // The refusal comes back as an error number, 101 for a locked class and 230 for a missing one,
    // and no box is shown by this call. Callers have to look at the result.
    EXPECT_EQ(EDITREQopenDesign(CLASSREF{library, helpers}, 0), 101);
    // A class that is gone.
    EXPECT_EQ(EDITREQopenDesign(CLASSREF{library, 99999}, 0), 230);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ClassBrowser, ASystemTableWithoutAnEditorSaysSo)
{
    int32_t colours = 0, debug = 0, plain = 0;
    ASSERT_EQ(LIBfindOrCreateTable(*library, "#COLORS", colours), 0);
    ASSERT_EQ(LIBfindOrCreateTable(*library, "#DEBUG", debug), 0);
    // A class with the system table kind whose name is not that of a known table, which leads to
    // the third of the three messages.
    ASSERT_EQ(library->createClass(internalText("Notes"), LIBkindSystemTable, plain), 0);
    const struct {
        int32_t number;
        int text;
        const char* name;
    } cases[] = {
        {colours, EDITREQtextNoTableEditor, "#COLORS"},
        {debug, EDITREQtextOwnRecords, "#DEBUG"},
        {plain, EDITREQtextNoSystemTable, "Notes"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // The result is 0 although nothing opened: the message has been shown already, so a caller
        // must not report an error on top of it.
        EXPECT_EQ(EDITREQopenDesign(CLASSREF{library, c.number}, 0), 0) << c.name;
        str255 said = internalText(loadedText(c.text));
        said.insertstr(internalText(c.name));
        // Comparing the whole list checks both that one box appeared and that it names the right
        // table.
        EXPECT_EQ(boxes, std::vector<std::string>{textOf(said)}) << c.name;
    }
}

TEST_F(ClassBrowser, TheSettingsOpenTheLibrarysPasswordsWhichOnlyOkStores)
{
    // A filter that shows every kind, the settings among them.
    fldvalbuf every;
    // The settings record is hidden by the default filter and could not be selected. A stored 0 is
    // the complement of all bits, so every kind is shown.
    every.setLong(0);
    library->writeLibraryColumn(CBRprefFilter, every, true);
    tclassbrowser* b = open(library);
    tbrowserlist* list = b->currentList();
    bool hidden = true;
    const int32_t row = list->findClass(CBRsettingsClass, hidden);
    ASSERT_GT(row, 0);
    ASSERT_FALSE(hidden);
    // The settings record is opened like a class, by its row and the open command; its fixed
    // number CBRsettingsClass leads to the password window instead of a class editor.
    CBRselectRow(b, list, row);
    b->doCommand(CBRcmdOpenClass, 0, 0, true);
    libpasswordeditor* w = LIBPWDopenEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->library, library);
    ASSERT_NE(w->grid(), nullptr);
    str255 title;
    XWNDgetTitle(w->windowObject, title);
    str255 expected = internalText(loadedText(LIBPWDtextTitle));
    expected.insertstr(internalText("shop"));
    EXPECT_EQ(textOf(title), textOf(expected));
    // Opening again brings the same window forward.
    EXPECT_EQ(LIBPWDedit(library, false), 0);
    EXPECT_EQ(LIBPWDopenEditor(), w);

    // Cancel leaves the library's passwords as they were.
    w->grid()->entries[1].set("CLERK", 5, STRtagOs);
    w->grid()->changed[1] = true;
    w->cancel();
    // A closed window is freed later, from a list of pending ones. Without this call the window
    // could still be found and the check below would not be about the finished close.
    XWNDfreePending();
    EXPECT_EQ(LIBPWDopenEditor(), nullptr);
    EXPECT_FALSE(library->passwordMatches(1, str255("CLERK", STRtagOs)));
    // OK writes them.
    ASSERT_EQ(LIBPWDedit(library, false), 0);
    // The window is looked up again: the old pointer belongs to the one that was cancelled and
    // freed.
    w = LIBPWDopenEditor();
    ASSERT_NE(w, nullptr);
    w->grid()->entries[1].set("CLERK", 5, STRtagOs);
    w->grid()->changed[1] = true;
    w->confirm();
    XWNDfreePending();
    EXPECT_EQ(LIBPWDopenEditor(), nullptr);
    // The same question as after Cancel, now with the other answer, asked of the library and not
    // of the grid.
    EXPECT_TRUE(library->passwordMatches(1, str255("CLERK", STRtagOs)));
    EXPECT_TRUE(boxes.empty());

    // A user below the master level is told and gets no window; silently, nothing is said.
    library->passwordIndex = 3;
    EXPECT_EQ(LIBPWDedit(library, true), 1);
    EXPECT_TRUE(boxes.empty());
    b->doCommand(CBRcmdOpenClass, 0, 0, true);
    EXPECT_EQ(LIBPWDopenEditor(), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{loadedText(LIBPWDtextRefused)});
    // Set back because the window has to open once more below, and because teardown works with the
    // same library.
    library->passwordIndex = 0;

    // The window closes with its library.
    ASSERT_EQ(LIBPWDedit(library, false), 0);
    ASSERT_NE(LIBPWDopenEditor(), nullptr);
    // The note is sent without closing the library, so the window must react to the note by itself
    // and not to a missing library.
    CBRlibraryBroadcast(*library, CBRlibraryClosed);
    XWNDfreePending();
    EXPECT_EQ(LIBPWDopenEditor(), nullptr);
}

TEST_F(ClassBrowser, TheViewsKeysOpenLibrariesAndAskBeforeClosingOne)
{
    tclassbrowser* b = open();
    b->doCommand(CBRcmdDetails, 0, 0, true);
    // Delete on a library row asks (Yes first) before closing it; No keeps it open.
    answer = 7;
    // The key goes to the view that has the rows, not to the browser, so this also covers the way
    // from the view to the browser's command.
    b->detailsView->keyEvent(FLDgetHwnd(b->detailsView), 0, qkey::qkeyVirtual(VCHdelete, false, false, false), true);
    ASSERT_EQ(boxes.size(), 1u);
    str255 question = internalText(loadedText(CBRtxtCloseLibrary));
    question.insertstr(internalText("shop"));
    EXPECT_EQ(boxes[0], textOf(question));
    // The answer was No, so the library is still open and its row can be used for the steps that
    // follow.
    EXPECT_TRUE(APPlibIsOpen(library));
    // Opening a library row with single-window mode off gives the library a window of its own;
    // with Ctrl held this window switches.
    b->onKey(qkey{});
    // The new window is first in the chain, and the old one keeps its library view.
    ASSERT_NE(CBRfirstBrowser(), b);
    EXPECT_EQ(CBRfirstBrowser()->classView, 1);
    EXPECT_EQ(b->classView, 0);
    // The last flag is Ctrl. It turns the choice around for this one time, without changing the
    // single-window setting.
    b->onKey(qkey::qkeyVirtual(0, false, false, true));
    EXPECT_EQ(b->classView, 1);
    EXPECT_EQ(b->currentLibrary(), library);
}

}  // namespace

namespace {

TEST_F(ClassBrowser, ClassesCopiedToTheClipboardArePastedIntoALibrary)
{
    tqappfile* other = openLibrary("tools", {{"cTools.cls", "class cTools\nkind code\n"}});
    tclassbrowser* b = open(library);
    select(b, "wMain");
    bool hidden = false;
    tbrowserlist* list = b->currentList();
    // Adds the file class to the selected window, so two classes of different kinds go to the
    // clipboard together.
    list->shown().setRowFlag(list->findClass(classNumber("Customers"), hidden), true, 0);
    // Set before copying and after the browser opened, so the description on the pasted class
    // shows that the copy carries more than name, kind and contents.
    library->setClassDescription(classNumber("wMain"), internalText("The main window"));
    ASSERT_EQ(CBRcopyToClipboard(b), 0);
    ASSERT_TRUE(CLIPhasData(CLIPtypeClassList));
    // Into the same library: copies under text 15111 with the name.
    ASSERT_EQ(CBRpasteFromClipboard(b), 0);
    str255 copy = internalText(loadedText(CBRtxtCopyName));
    copy.insertstr(internalText("wMain"));
    const int32_t made = classNumber(textOf(copy));
    ASSERT_GT(made, 0);
    EXPECT_EQ(library->getClassKind(made), LIBkindWindow);
    str255 description;
    library->getClassDescription(made, description);
    EXPECT_EQ(textOf(description), "The main window");
    // The file class came first and is the first selected row.
    str255 fileCopy = internalText(loadedText(CBRtxtCopyName));
    fileCopy.insertstr(internalText("Customers"));
    EXPECT_EQ(b->selectedClass().number, classNumber(textOf(fileCopy)));
    EXPECT_EQ(b->selectedClasses().size(), 2u);
    // Into another library: under their own names.
    tclassbrowser* c = open(other);
    // The clipboard still holds both classes after the first paste. Neither name is in use in
    // "tools", so no copy name is needed.
    ASSERT_EQ(CBRpasteFromClipboard(c), 0);
    EXPECT_EQ(other->getClassKind(classNumber("wMain", other)), LIBkindWindow);
    EXPECT_EQ(other->getClassKind(classNumber("Customers", other)), LIBkindFile);
    // The settings record is not copied, and nothing goes to the clipboard.
    boxes.clear();
    CBRselectRow(b, list, list->findClass(CBRsettingsClass, hidden));
    if (!hidden) {
        EXPECT_EQ(CBRcopyToClipboard(b), CBRtxtCopySettings);
        EXPECT_EQ(boxes.size(), 1u);
    }
}

TEST_F(ClassBrowser, AClassOfAnotherKindIsReplacedOnlyOnceTheCopyStands)
{
    // The target has a class of the same name but of kind code. The kind cannot simply be
    // overwritten with a window's record, which is what makes this case different from an ordinary
    // replace.
    tqappfile* other = openLibrary("tools", {{"wMain.cls", "class wMain\nkind code\n"}});
    tclassbrowser* b = open(library);
    select(b, "wMain");
    ASSERT_EQ(CBRcopyToClipboard(b), 0);
    tclassbrowser* c = open(other);
    // Copy in without renaming: the code class of that name is offered for replacing.
    CBRclassData data;
    data.name = internalText("wMain");
    data.kind = LIBkindWindow;
    ASSERT_EQ(CLASSREF::copyToHandle(CLASSREF{library, classNumber("wMain")}, data.record), 0);
    CBRcopyState state;
    answer = 7;  // No: the class stays as it was
    // True although nothing was copied: No is a valid answer and a run over several classes may go
    // on. False is kept for a copy that failed.
    EXPECT_TRUE(CBRcopyOneClass(c, c->currentList(), data, false, false, state));
    EXPECT_EQ(other->getClassKind(classNumber("wMain", other)), LIBkindCode);
    answer = 6;
    EXPECT_TRUE(CBRcopyOneClass(c, c->currentList(), data, false, false, state));
    EXPECT_EQ(other->getClassKind(classNumber("wMain", other)), LIBkindWindow);
    // A record that cannot be read leaves the old class alone and no new one behind.
    CBRclassData broken;
    broken.name = data.name;
    broken.kind = LIBkindCode;
    broken.record = "not a class record";
    const int32_t before = classNumber("wMain", other);
    EXPECT_FALSE(CBRcopyOneClass(c, c->currentList(), broken, false, false, state));
    // The same number shows that the old class was not deleted and made anew: the new copy has to
    // stand before the old class is touched.
    EXPECT_EQ(classNumber("wMain", other), before);
    EXPECT_EQ(other->getClassKind(before), LIBkindWindow);
    // The copy is built under a free name first, with an underscore and a number, and takes the
    // real name later. After a failure that working name must be free again.
    str255 spare = internalText("wMain_1");
    int32_t n = 0;
    int k = 0;
    EXPECT_FALSE(other->findClassByName(spare, n, k, true, true)) << "the half-made copy is gone";
}

TEST_F(ClassBrowser, AClassMadeFromARecordTakesItOrLeavesNoClassBehind)
{
    std::string record;
    ASSERT_EQ(CLASSREF::copyToHandle(CLASSREF{library, classNumber("wMain")}, record), 0);
    CLASSREF made;
    // made receives library and number on success. On failure its library is null, so the
    // reference left over from the successful call cannot be mistaken for the new class.
    ASSERT_TRUE(CBRcreateClassFrom(library, internalText("wCopy"), LIBkindWindow, record, made));
    EXPECT_EQ(made.library, library);
    EXPECT_EQ(made.number, classNumber("wCopy"));
    EXPECT_EQ(library->getClassKind(made.number), LIBkindWindow);
    // The class is created before its record is read into it, so a bad record means that it has to
    // be deleted again.
    EXPECT_FALSE(CBRcreateClassFrom(library, internalText("cBroken"), LIBkindCode, "not a class record", made));
    EXPECT_EQ(made.library, nullptr);
    str255 name = internalText("cBroken");
    int32_t n = 0;
    int k = 0;
    EXPECT_FALSE(library->findClassByName(name, n, k, true, true)) << "the half-made class is gone";
}

}  // namespace

namespace {

TEST_F(ClassBrowser, TheKindsDialogListsKindsByNameAndBuildsItsMaskFromZero)
{
    tbrowserlist list(library, CBRiconLibrary, CBRkindMask(LIBkindWindow) | CBRkindMask(LIBkindReport));
    std::vector<CBRkindLine> lines = CBRkindsDialogLines(list);
    // One line per ordered kind, whether checked or not. An extra line for flagged classes would
    // make 17.
    ASSERT_EQ(lines.size(), 16u) << "no line for flagged classes while the option flag is off";
    EXPECT_EQ(lines.front().text, CBRkindNameText(CBRorderedKind(0)));
    int checked = 0;
    for (const CBRkindLine& l : lines)
        checked += l.checked;
    EXPECT_EQ(checked, 2);
    // The mask is put together from the checked lines alone, so it comes out equal to the filter's
    // two kinds, with no bit left over from elsewhere.
    EXPECT_EQ(CBRkindsDialogMask(lines), CBRkindMask(LIBkindWindow) | CBRkindMask(LIBkindReport));
    // The lines are changed as a user would by checking a single kind. The two earlier kinds must
    // vanish from the mask, which shows that it is not added to the old filter.
    for (CBRkindLine& l : lines)
        l.checked = l.mask == CBRkindMask(LIBkindMenu);
    EXPECT_EQ(CBRkindsDialogMask(lines), CBRkindMask(LIBkindMenu));
    str255 title;
    CBRkindsDialogTitle(list, title);
    str255 want = internalText(loadedText(CBRtxtKindsTitle));
    want.insertstr(internalText("shop"));
    EXPECT_EQ(textOf(title), textOf(want));
}

}  // namespace

namespace {

TEST_F(ClassBrowser, ClassesDraggedOntoALibraryRowOfAnotherBrowserAreCopiedThere)
{
    tqappfile* other = openLibrary("tools", {{"cTools.cls", "class cTools\nkind code\n"}});
    tclassbrowser* source = open(library);
    tclassbrowser* target = open();
    select(source, "wMain");
    // The library's row is looked up instead of assumed, as the order of the library list is not
    // what this test is about.
    int32_t toolsRow = 0;
    target->findLibrary(other, toolsRow);
    int32_t shopRow = 0;
    target->findLibrary(library, shopRow);
    // The arguments are the browser dropped on, the browser dragged from and the row under the
    // pointer. The four refusals each break one condition; the call that follows them meets them
    // all.
    EXPECT_FALSE(CBRcanDrop(source, source, 1)) << "not within one browser";
    EXPECT_FALSE(CBRcanDrop(target, source, shopRow)) << "not into the library it comes from";
    EXPECT_FALSE(CBRcanDrop(target, source, 99)) << "not outside the rows";
    EXPECT_FALSE(CBRcanDrop(source, target, 1)) << "only from a class view";
    ASSERT_TRUE(CBRcanDrop(target, source, toolsRow));
    CBRdrop(target, source, toolsRow);
    const int32_t copied = classNumber("wMain", other);
    ASSERT_GT(copied, 0);
    EXPECT_EQ(other->getClassKind(copied), LIBkindWindow);
    // A second drop offers the class for replacing; No leaves it.
    answer = 7;
    boxes.clear();
    CBRdrop(target, source, toolsRow);
    ASSERT_EQ(boxes.size(), 1u);
    // The same number as after the first drop: a replaced class would have been deleted and made
    // again. One box shows that the clash was noticed.
    EXPECT_EQ(classNumber("wMain", other), copied);
}

}  // namespace

namespace {

TEST_F(ClassBrowser, ARecentLibraryThatCannotOpenIsDroppedFromTheList)
{
    const CFGrecentList& r = CFGrecentLibraries;
    // Paths and names are kept under consecutive keys, so entry 2 is at the first key plus 1. No
    // file is made for either entry, so opening the first one fails.
    CFGsetText(r.group, r.firstPathKey, str255((dir / "gone.lbs").c_str(), STRtagOs));
    CFGsetText(r.group, r.firstNameKey, str255("gone", STRtagOs));
    CFGsetText(r.group, r.firstPathKey + 1, str255((dir / "next.lbs").c_str(), STRtagOs));
    CFGsetText(r.group, r.firstNameKey + 1, str255("next", STRtagOs));
    tclassbrowser* b = open();
    b->doCommand(CBRcmdRecentFirst, 0, 0, true);
    ASSERT_EQ(boxes.size(), 1u);
    // Just the first ten characters of the text are compared, because the path is put into the
    // rest of it. rfind with position 0 asks whether the box starts with them.
    EXPECT_EQ(boxes[0].rfind(loadedText(CBRtxtOpenFailed).substr(0, 10), 0), 0u) << boxes[0];
    str255 path;
    CFGgetText(r.group, r.firstPathKey, path, str255("", STRtagOs));
    // Dropping an entry closes the gap: what was entry 2 is now read under the first key.
    EXPECT_EQ(textOf(path), (dir / "next.lbs").string()) << "the later entry moved up";
    // An empty entry does nothing.
    boxes.clear();
    // The sixth entry was never filled, so its command has no path to open and must not lead to an
    // error message.
    b->doCommand(CBRcmdRecentFirst + 5, 0, 0, true);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(column(b->libraryList(), CBRlibColName), std::vector<std::string>{"shop"});
}

}  // namespace

namespace {

// After a drop, the design environment names what it dropped: those classes become the target
// browser's selection, the last one found its current row.
TEST_F(ClassBrowser, ClassesNamedAfterADropBecomeTheTargetsSelection)
{
    // Two classes of different kinds, so that a change of the selection can be seen on each of
    // them separately.
    tqappfile* other = openLibrary("tools", {{"cTools.cls", "class cTools\nkind code\n"},
                                             {"wPanel.cls", "class wPanel\nkind window\n"}});
    tclassbrowser* source = open(library);
    tclassbrowser* target = open(other);
    EXPECT_FALSE(CBRselectByNames(internalText("tools"), {internalText("cTools")})) << "no drop target yet";
    select(source, "wMain");
    // This question also has an effect: a permitted drop makes the target browser the drop target,
    // which CBRselectByNames needs. Before this call it refused.
    ASSERT_TRUE(CBRcanDrop(target, source, 0));
    EXPECT_EQ(CBRdropTarget(), target);
    tbrowserlist* list = target->currentList();
    ASSERT_NE(list, nullptr);
    list->fill();
    bool hidden = false;
    // The two rows are found once and used for the whole table of cases. Selecting does not
    // reorder the list, so they stay right.
    const int32_t panel = list->findClass(classNumber("wPanel", other), hidden);
    const int32_t tools = list->findClass(classNumber("cTools", other), hidden);
    CBRselectRow(target, list, panel);

    // The cases depend on their order, as each starts from the selection that the last one left.
    // The fourth expects exactly the state after the third, because an unknown library must change
    // nothing.
    struct {
        const char* library;
        std::vector<const char*> classes;
        bool taken;
        bool panelSelected, toolsSelected;
        int32_t current;
    } cases[] = {
        {"TOOLS", {"ctools"}, true, false, true, tools},               // names ignore case; the old selection goes
        {"tools", {"wPanel", "nosuch", "cTools"}, true, true, true, tools},  // a missing name is passed over
        {"tools", {"cTools", "wPanel"}, true, true, true, panel},     // the last one named is current
        {"elsewhere", {"cTools"}, false, true, true, panel},          // no such library: nothing changes
    };
    for (const auto& c : cases) {
        std::vector<str255> names;
        for (const char* n : c.classes)
            names.push_back(internalText(n));
        // The result says whether the library was the target's. A name missing from it, as in the
        // second case, does not make the result false.
        EXPECT_EQ(CBRselectByNames(internalText(c.library), names), c.taken) << c.library;
        EXPECT_EQ(list->shown().getRowFlag(panel, 0), c.panelSelected) << c.library << " " << c.classes[0];
        EXPECT_EQ(list->shown().getRowFlag(tools, 0), c.toolsSelected) << c.library << " " << c.classes[0];
        EXPECT_EQ(list->shown().curRow(), c.current) << c.library << " " << c.classes[0];
    }
    XWNDclose(target->windowObject, 1, 0);
    XWNDfreePending();
    EXPECT_EQ(CBRdropTarget(), nullptr) << "a closed browser is no target";
    EXPECT_FALSE(CBRselectByNames(internalText("tools"), {internalText("cTools")}));
}

// The recently edited classes: the lines at the end of menu 106, most recent first, numbered by
// their place, the separator with them.
class RecentClasses : public ClassBrowser {
protected:
    void SetUp() override
    {
        // The base class comes first: it opens the library whose classes are entered. The list
        // itself is static and outlives a test, so it is emptied both here and at the end.
        ClassBrowser::SetUp();
        CLASSMENU::update(LIBclassMenuEmpty, nullptr, 0);
        MENUcreate(menu, MENUtools, "Tools");
        // One line that does not belong to the list, so the tests can see that the list is added
        // after it and that removing the list leaves it alone.
        MENUappendLine(menu, 5101, "Fixed line");
    }
    void TearDown() override
    {
        // The list is emptied while the menu still exists, because emptying it takes its lines out
        // of the menu. The library goes last, with the base class.
        CLASSMENU::update(LIBclassMenuEmpty, nullptr, 0);
        MENUrelease(menu);
        MENUdestroyAll();
        ClassBrowser::TearDown();
    }
    // The list's lines after the fixed one: command and text.
    std::vector<std::pair<int32_t, std::string>> lines()
    {
        std::vector<std::pair<int32_t, std::string>> out;
        for (int line = 2; line <= MENUgetLineCount(menu); ++line) {
            const int32_t command = MENUcommandOfLine(menu, line);
            out.emplace_back(command, MENUgetText(menu, command));
        }
        return out;
    }
    void enter(int operation, const std::string& name, tqappfile* lib = nullptr)
    {
        // A class that is not found is entered as number 0, so the names given to this helper have
        // to exist in the library.
        CLASSMENU::update(operation, lib ? lib : library, classNumber(name, lib));
    }
    qmenuref menu;
};

TEST(RecentLibraryPaths, ALongPathKeepsItsFirstAndLastFoldersInTheLibraryMenu)
{
    // A path over 30 characters keeps its first folder, then "..", its last folder and the file
    // name. A leading slash stays with the first folder, as the second and third cases show. If
    // leaving folders out would save nothing, a longer path is accepted as it is.
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/tmp/shop.lbs", "/tmp/shop.lbs"},
        {"/home/developer/projects/apps/shop.lbs", "/home/../apps/shop.lbs"},
        {"projects/customers/2026/apps/shop.lbs", "projects/../apps/shop.lbs"},
        // 30 characters stay whole; 31 are shortened.
        {"/home/dev/project/app/shop.lbs", "/home/dev/project/app/shop.lbs"},
        {"/home/dev/projects/app/shop.lbs", "/home/../app/shop.lbs"},
        // Nothing between the first and the last folder: the path stays as it is.
        {"/home/a-very-long-folder-name/shop.lbs", "/home/a-very-long-folder-name/shop.lbs"},
        {"/a-very-long-file-name-of-a-library.lbs", "/a-very-long-file-name-of-a-library.lbs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBRrecentPathText(c.path), c.shown) << c.path;
}

TEST_F(RecentClasses, EntriesComeFirstMoveUpWhenEnteredAgainAndNumberTheirLines)
{
    // Methods and design of one class are two entries. Commands are given out in the order of
    // entering, 5901 to 5903, while the lines run the other way with the latest on top, so command
    // and place are independent.
    enter(LIBclassMenuDesign, "wMain");
    enter(LIBclassMenuMethods, "wMain");
    enter(LIBclassMenuMethods, "Startup");  // a task's design is its methods: one design entry
    auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].first, CLASSMENUseparatorCommand);
    EXPECT_EQ(l[0].second, "");
    EXPECT_EQ(l[1].first, 5903);
    // The & before the digit makes it the line's access key, and the digit is the place in the
    // list, not the command.
    EXPECT_EQ(l[1].second.rfind("&1 ", 0), 0u) << l[1].second;
    EXPECT_NE(l[1].second.find("Startup"), std::string::npos);
    EXPECT_EQ(l[2].first, 5902);
    EXPECT_NE(l[2].second.find(loadedText(1510)), std::string::npos) << "a methods entry: " << l[2].second;
    EXPECT_EQ(l[3].first, 5901);
    EXPECT_EQ(l[3].second.rfind("&3 ", 0), 0u) << l[3].second;
    // "Startup" was entered with the methods operation but is kept as a design entry, so entering
    // its design later would find this one and not add a second.
    EXPECT_FALSE(CLASSMENU::entries()[0].methods);

    // The entry at the bottom moves to the top and keeps command 5901. The numbers in the texts
    // are given out anew, so "Startup" goes from place 1 to place 2.
    enter(LIBclassMenuDesign, "wMain");
    l = lines();
    ASSERT_EQ(l.size(), 4u) << "the same entry moves, no new one";
    EXPECT_EQ(l[1].first, 5901);
    EXPECT_EQ(l[1].second.rfind("&1 ", 0), 0u);
    EXPECT_EQ(l[2].second.rfind("&2 ", 0), 0u);
}

TEST_F(RecentClasses, NineEntriesAtMostTheOldestGivingUpItsCommand)
{
    // Ten classes are one more than the list holds. They go into a library of their own, so the
    // class counts of "shop" are not touched.
    std::vector<std::pair<std::string, std::string>> sources;
    for (int n = 1; n <= 10; ++n)
        sources.emplace_back("w" + std::to_string(n) + ".cls", "class w" + std::to_string(n) + "\nkind window\n");
    tqappfile* many = openLibrary("many", sources);
    // The first nine take the commands 5901 to 5909. The tenth pushes "w1" out of the list and
    // takes over its 5901, so the commands stay within nine numbers.
    for (int n = 1; n <= 10; ++n)
        enter(LIBclassMenuDesign, "w" + std::to_string(n), many);
    ASSERT_EQ(CLASSMENU::entries().size(), size_t(CLASSMENUmaxEntries));
    EXPECT_EQ(CLASSMENU::entries().front().number, classNumber("w10", many));
    EXPECT_EQ(CLASSMENU::entries().front().command, 5901) << "w1's command was the free one";
    EXPECT_EQ(CLASSMENU::entries().back().number, classNumber("w2", many));
    // Nine entries and the separator.
    EXPECT_EQ(lines().size(), size_t(CLASSMENUmaxEntries + 1));
}

TEST_F(RecentClasses, ClassesAndLibrariesLeaveTheListAndSomeNeverEnterIt)
{
    tqappfile* other = openLibrary("tools", {{"cTools.cls", "class cTools\nkind code\n"}});
    enter(LIBclassMenuDesign, "wMain");
    enter(LIBclassMenuDesign, "rSales");
    enter(LIBclassMenuDesign, "cTools", other);
    // A hidden class is not listed, nor a cache-only number.
    library->setClassFlags(classNumber("mFile"), library->getClassFlags(classNumber("mFile")) | LIBflagHidden);
    enter(LIBclassMenuDesign, "mFile");
    CLASSMENU::update(LIBclassMenuDesign, library, 0xFF00000);
    ASSERT_EQ(CLASSMENU::entries().size(), 3u);

    enter(LIBclassMenuDropClass, "rSales");
    ASSERT_EQ(CLASSMENU::entries().size(), 2u);
    // The order was "cTools", "rSales", "wMain". With the middle one gone "wMain" stands at index
    // 2, behind the separator and "cTools", and has to show 2 instead of 3.
    EXPECT_EQ(lines()[2].second.rfind("&2 ", 0), 0u) << "the lines are numbered again";
    // Dropping a library needs no class number: all its entries go in one step, here the single
    // one of "tools".
    CLASSMENU::update(LIBclassMenuDropLibrary, other, 0);
    ASSERT_EQ(CLASSMENU::entries().size(), 1u);
    EXPECT_EQ(CLASSMENU::entries()[0].library, library);
    CLASSMENU::update(LIBclassMenuDropLibrary, library, 0);
    EXPECT_TRUE(CLASSMENU::entries().empty());
    EXPECT_TRUE(lines().empty()) << "the separator goes with the last entry";
    EXPECT_EQ(MENUgetLineCount(menu), 1) << "the fixed line stays";
    // The result 1 says that no entry has the command, which matters because a command can arrive
    // after its line has gone.
    EXPECT_EQ(CLASSMENU::openEntry(5901), 1) << "no entry has the command";
}

// The lines' commands reach the list through the command dispatcher: each opens its class's
// editor, methods or design; with Shift held the class runs instead.
TEST_F(RecentClasses, TheLinesCommandsOpenTheirClassesAndRunThemWithShift)
{
    enter(LIBclassMenuMethods, "wMain");    // 5901
    enter(LIBclassMenuDesign, "Customers"); // 5902
    enter(LIBclassMenuDesign, "wMain");     // 5903
    enter(LIBclassMenuDesign, "Startup");   // 5904
    const CLASSREF window{library, classNumber("wMain")}, file{library, classNumber("Customers")},
        task{library, classNumber("Startup")};
    // The design entries, most recent first, for the design environment's code.
    using pair = std::pair<tqappfile*, int32_t>;
    // The methods entry for "wMain" is left out and its design entry counted, so the class appears
    // once. The order is that of the menu, latest first.
    EXPECT_EQ(CLASSMENU::designClasses(), (std::vector<pair>{{library, task.number}, {library, window.number}, {library, file.number}}));

    CMDdispatch(new qcmdevent(5902));
    fileclasseditor* columns = FCEfind(file);
    ASSERT_NE(columns, nullptr) << "the file class's editor opened";
    // Closed straight away; the check above was that the command had opened it.
    FCEclose(columns);
    CMDdispatch(new qcmdevent(5901));
    EXPECT_TRUE(EDITREQclassHasEditor(library, window.number)) << "the methods entry opens the method editor";
    EXPECT_EQ(WINSTfindDesignWindow(window), nullptr) << "not the design";
    // Four entries were made, so 5905 is a command of the list's range with no entry behind it.
    CMDdispatch(new qcmdevent(5905));  // no entry: nothing
    EXPECT_TRUE(boxes.empty());

    // The first flag after the key code is Shift. The event carries its key along, and that is
    // where the list finds out that the class should run instead of opening.
    auto withShift = [](int32_t command) {
        auto* c = new qcmdevent(command);
        c->key = qkey::qkeyVirtual(0, true, false, false);
        return c;
    };
    CMDdispatch(withShift(5903));
    // An instance of the class is running, while the design window asked for next is still
    // missing: Shift replaces the usual action and is not added to it.
    EXPECT_NE(WINSTfindForClass(window), nullptr) << "a window instance of the class opened";
    EXPECT_EQ(WINSTfindDesignWindow(window), nullptr);
    // A null cursor starts the search at the first instance. It is set to null again before the
    // second search, which would otherwise go on from where the first one stopped.
    appinst* cursor = nullptr;
    EXPECT_FALSE(INSTnextInstance(cursor, task, false));
    CMDdispatch(withShift(5904));
    cursor = nullptr;
    EXPECT_TRUE(INSTnextInstance(cursor, task, false)) << "a task instance of the class opened";
    EXPECT_TRUE(boxes.empty());
    // The instances that this test started have to end before teardown closes the library that
    // their classes belong to.
    INSTcloseAll();
}

// Command 1157 asks twice (No stops it), then sets the flag in the library's file, says so and
// closes the library: a library with the flag opens only in a task.
TEST_F(ClassBrowser, SettingTheLibraryFlagAsksTwiceStoresItAndClosesTheLibrary)
{
    tqappfile* other = openLibrary("tools", {{"cTools.cls", "class cTools\nkind code\n"}});
    // Taken while the library is open, because the file is opened again by this path after the
    // command has closed it.
    str255 path;
    other->getFileName(path);
    tclassbrowser* b = open(other);
    ASSERT_EQ(b->currentLibrary(), other);
    answer = 7;  // No
    b->doCommand(CBRcmdSetLibraryFlag, 0, 0, true);
    // One box: No to the first question ends the command before the second is asked, and the flag
    // is not set.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(other->libraryFlag());
    boxes.clear();
    answer = 6;
    b->doCommand(CBRcmdSetLibraryFlag, 0, 0, true);
    // Two questions and then the report that the flag is set. The text of the last one is checked
    // by its start, since the library's name follows.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find("tools"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[2].rfind("The library flag of", 0), 0u) << boxes[2];
    EXPECT_FALSE(APPlibIsOpen(other)) << "the library closed";
    EXPECT_FALSE(CBRisBrowser(b)) << "its class view went with it";
    // If closing has also released the library, the fixture must forget its pointer, or teardown
    // would close a library that no longer exists.
    if (!libfile::isRegistered(other))
        libraries.erase(std::find(libraries.begin(), libraries.end(), other));
    // A fresh library object reads the file from disk, so the flag found below cannot come from
    // the memory of the one that was closed.
    tqappfile again;
    LIBopenArgs args;
    bool converted = false;
    ASSERT_EQ(again.open(path, FILEfolder(), args, converted), 0);
    EXPECT_TRUE(again.libraryFlag()) << "the flag is in the file";
    again.close();
}

// Command 1137's list: the selected classes but the settings and locked ones (class view), or
// the current library (library view), as item references.
TEST_F(ClassBrowser, TheItemsSentToTheDesignObjectLeaveOutLockedClasses)
{
    tclassbrowser* b = open(library);
    tbrowserlist* list = b->currentList();
    const int32_t helpers = classNumber("Helpers");
    ASSERT_EQ(library->setClassFlags(helpers, library->getClassFlags(helpers) | 1), 0);
    // All shown rows are selected, the locked class among them, so what is missing from the result
    // was left out by CBRitemsToSend and not by the selection.
    for (int32_t row = 1; row <= list->shown().rowCount(); ++row)
        list->shown().setRowFlag(row, true, 0);
    // The caller owns the list that is returned; the unique_ptr frees it at the end of the test.
    std::unique_ptr<qlist> items(CBRitemsToSend(b));
    std::vector<int32_t> numbers;
    for (int32_t row = 1; row <= items->rowCount(); ++row) {
        fldvalbuf cell;
        items->getColVal(row, 1, fftItemRef, 0, cell);
        // Column 1 holds references, not names. The kind is checked before the cast below, as the
        // reference's class number exists for class items only.
        notationitem* item = cell.getItemRef(false, true);
        ASSERT_TRUE(item && item->kind() == NOTkindClass);
        numbers.push_back(static_cast<APPFMTclassItem*>(item)->ref().number);
    }
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), helpers), 0) << "a locked class stays";
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), classNumber("wMain")), 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), CBRsettingsClass), 0);
    // Six classes less the locked one.
    EXPECT_EQ(numbers.size(), 5u) << "the other five classes";

    // The same function in a library view has no classes to give and returns one row with the
    // current library.
    tclassbrowser* libraries = open();
    std::unique_ptr<qlist> one(CBRitemsToSend(libraries));
    ASSERT_EQ(one->rowCount(), 1);
    fldvalbuf cell;
    one->getColVal(1, 1, fftItemRef, 0, cell);
    notationitem* item = cell.getItemRef(false, true);
    EXPECT_TRUE(item && item->kind() == NOTkindLibrary);
}

}  // namespace

namespace {

// Gathers the command numbers so that tests can look for lines wherever they stand. Menu lines
// count from 1.
std::vector<int32_t> commandsOf(qmenuref ref)
{
    std::vector<int32_t> out;
    for (int line = 1; line <= MENUgetLineCount(ref); ++line)
        out.push_back(MENUcommandOfLine(ref, line));
    return out;
}

// The menu bar's menus come from their texts and take the states of the browser as they open;
// a chosen line reaches the browser through the main queue, and the lines' keys run them.
TEST_F(ClassBrowser, TheMenuBarsMenusFollowTheBrowserAndRunItsCommands)
{
    const CFGrecentList& r = CFGrecentLibraries;
    // With a recent path stored before the menu is prepared, the menu has a recent line to be
    // found below. The file need not exist, as nothing opens it here.
    CFGsetText(r.group, r.firstPathKey, str255((dir / "old.lbs").c_str(), STRtagOs));
    tclassbrowser* b = open();
    auto* bar = dynamic_cast<FLDmenuBar*>(b->menuBar);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->titleCount(), 3);
    qmenuref libraryMenu, classMenu, viewMenu;
    // Each successful select gives a reference to a menu that the test has to release at the end.
    ASSERT_TRUE(MENUselect(libraryMenu, CBRmenuLibrary));
    ASSERT_TRUE(MENUselect(classMenu, CBRmenuClass));
    ASSERT_TRUE(MENUselect(viewMenu, CBRmenuView));
    // Preparing brings the lines and their states up to date with the browser as it is now. It is
    // done again for each menu after the browser has changed, because states read without it would
    // be those of an earlier moment.
    CBRprepareMenu(*b, libraryMenu, CBRmenuLibrary);
    const std::vector<int32_t> lines = commandsOf(libraryMenu);
    for (int32_t command : {CBRcmdNewLibrary, CBRcmdOpenLibrary, CBRcmdCloseLibrary, CBRcmdRecentFirst})
        EXPECT_NE(std::find(lines.begin(), lines.end(), command), lines.end()) << command;
    EXPECT_EQ(std::find(lines.begin(), lines.end(), CBRcmdDeploy), lines.end()) << "removed without the option flag";
    EXPECT_TRUE(MENUisCommandEnabled(libraryMenu, CBRcmdOpenLibrary));
    // In class view on the library the class line is there; in library view "up" is not usable.
    CBRprepareMenu(*b, viewMenu, CBRmenuView);
    EXPECT_FALSE(MENUisCommandEnabled(viewMenu, CBRcmdUp));
    EXPECT_TRUE(MENUisChecked(viewMenu, CBRcmdLargeIcons));
    b->doCommand(CBRcmdOpenLibraryRow, 1, 0, true);
    ASSERT_TRUE(b->classView);
    select(b, "wMain");
    // Prepared after the view was switched and a class selected, since the lines for opening and
    // renaming depend on both.
    CBRprepareMenu(*b, classMenu, CBRmenuClass);
    EXPECT_TRUE(MENUisCommandEnabled(classMenu, CBRcmdOpenClass));
    EXPECT_TRUE(MENUisCommandEnabled(classMenu, CBRcmdRenameClass));
    // The new-class submenu lists a line per kind.
    qmenu* m = MENUfromRef(classMenu);
    ASSERT_NE(m, nullptr);
    int16_t sub = 0;
    // Looks for the first line with a submenu; 0 means that a line has none. lines is indexed with
    // the line number itself, which starts at 1.
    for (int line = 1; line <= m->lineCount() && !sub; ++line)
        sub = m->lines[size_t(line)].submenu;
    qmenu* kinds = MENUinSlot(sub);
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->builtin, CBRmenuNewClass);
    // Only two commands are looked up, as the line's presence is the question here; the states are
    // covered by the context menu test.
    EXPECT_TRUE(MENUlineOfCommand(*kinds, 1170) && MENUlineOfCommand(*kinds, 1176));
    // A chosen line is message 1031 to the browser, queued: here, display mode 3.
    ASSERT_NE(EVTmainQueue(), nullptr);
    // The event is run directly instead of being posted, so the effect can be checked on the next
    // line without a message loop.
    qevent* chosen = CBRmakeMenuCommand(*b, CBRcmdDetails);
    chosen->run();
    EXPECT_EQ(b->viewMode, CBRmodeDetails);
    // F2 is the rename line's key: the in-place edit of the selected class starts.
    EXPECT_TRUE(CBRmenuKey(*b, qkey::qkeyVirtual(2, false, false, false)));
    // The three references taken with MENUselect are given back.
    MENUrelease(libraryMenu);
    MENUrelease(classMenu);
    MENUrelease(viewMenu);
}

}  // namespace

namespace {

TEST_F(ClassBrowser, SelectingARowShowsItsClassInTheOpenInspector)
{
    tclassbrowser* b = open(library);
    tbrowserlist* list = b->currentList();
    ASSERT_TRUE(b->classView);
    ASSERT_EQ(PRPopenWindow(), 0);
    // Opening the inspector put it in front. The browser is brought forward again so that the
    // selection is made in the active window, as it would be by a click.
    XWNDbringToFront(b->windowObject, 1, 0);
    bool hidden = false;
    const int32_t row = list->findClass(classNumber("Helpers"), hidden);
    ASSERT_GT(row, 0);
    ASSERT_FALSE(hidden);
    CBRselectRow(b, list, row);
    EXPECT_EQ(list->shown().curRow(), row);
    ASSERT_NE(PRPcurrent(), nullptr);
    // One selected class gives one entry, so the inspector shows the class itself and nothing left
    // from before.
    EXPECT_EQ(PRPcurrent()->entries.size(), 1u) << "the inspector follows the browser's selection";
    // A row of a list the browser does not show is selected in the list alone.
    PRPdetach(PRPgetInspected());
    // The inspector has just been emptied. This list covers the same library but belongs to no
    // view of the browser, so if the inspector stays empty below, the selection did not reach it.
    tbrowserlist other(library, CBRiconLibrary, ~0u);
    other.fill();
    CBRselectRow(b, &other, 1);
    EXPECT_EQ(other.shown().curRow(), 1);
    EXPECT_TRUE(PRPcurrent()->entries.empty());
    PRPcloseWindow();
}

}  // namespace

namespace {

// The context menu's test line: the class runs as its kind is tried (a window opens, a task
// starts), and with an instance open the line's second command closes it again.
TEST_F(ClassBrowser, TheTestLineRunsAClassAndClosesWhatItOpened)
{
    tclassbrowser* b = open(library);
    tbrowserlist* list = b->currentList();
    ASSERT_NE(list, nullptr);
    bool hidden = false;
    // A window and a task run in different ways but must follow the same course: started by one
    // command, closed by the other.
    for (const char* name : {"wMain", "Startup"}) {
        const CLASSREF cls{library, classNumber(name)};
        select(b, name);
        std::string test;
        // Called for its effect: it remembers the class for the test command. The open command
        // that follows has no class of its own to go by.
        b->contextMenu(list->findClass(cls.number, hidden), test);
        ASSERT_EQ(CBRopenTestClass().number, cls.number);
        b->doCommand(CBRcmdTestOpenClass, 0, 0, true);
        appinst* cursor = nullptr;
        EXPECT_TRUE(INSTnextInstance(cursor, cls, false)) << name << " runs";
        // Its test text now names closing it, and the second command does.
        CBRmenuStates s = b->contextMenu(list->findClass(cls.number, hidden), test);
        EXPECT_TRUE(s[CBRcmdTestClass].enabled) << name;
        // CBRtestText gives the number of the text for closing while an instance is open, and 0
        // when there is none, so it shows both the running state here and the end of it below.
        EXPECT_NE(CBRtestText(cls), 0) << name;
        b->doCommand(CBRcmdTestClass, 0, 0, true);
        XWNDfreePending();
        cursor = nullptr;
        // A closed instance may still be in the chain with INSTclosing set until it is released,
        // so finding one is accepted if it is on its way out. The flag is read only when an
        // instance was found, as cursor is null otherwise.
        EXPECT_FALSE(INSTnextInstance(cursor, cls, false) && !(cursor->flags & INSTclosing)) << name << " closed";
        EXPECT_EQ(CBRtestText(cls), 0) << name;
    }
    // A code class has nothing to run or close; a class that is gone says so.
    EXPECT_EQ(CBRtestClass(CLASSREF{library, classNumber("Helpers")}), 0);
    EXPECT_EQ(CBRtestClass(CLASSREF{library, 99999}), 230);
    EXPECT_TRUE(boxes.empty());
    INSTcloseAll();
}

// The library menu's Components line opens the manager of the library's component libraries, once.
TEST_F(ClassBrowser, TheComponentsLineOpensTheLibrarysComponentLibraries)
{
    tclassbrowser* b = open(library);
    // Asked first, so that the window found after the command is known to come from it.
    EXPECT_EQ(EXTCOMPlibraryWindowOf(*library), nullptr);
    b->doCommand(CBRcmdComponents, 0, 0, true);
    extcomplibwin* w = EXTCOMPlibraryWindowOf(*library);
    ASSERT_NE(w, nullptr);
    b->doCommand(CBRcmdComponents, 0, 0, true);
    // The same pointer after the second command shows that the existing window was used again.
    EXPECT_EQ(EXTCOMPlibraryWindowOf(*library), w);
    EXPECT_TRUE(boxes.empty());
    // closeWindows closes browsers only, so this window has to be closed here, and freed before
    // the library it belongs to is closed.
    XWNDclose(w->windowObject, 1, 0);
    XWNDfreePending();
}

}  // namespace
