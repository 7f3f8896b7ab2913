// The design toolbars on the headless display: installed at start-up from the settings, the
// controls kept in step (library controls, the preference button, the run mode), the toolbars
// dialog that confirms or puts back, and the display options dialog with its three groups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "core/queue.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/buttons.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "ide/debugger/debugshortcuts.h"
#include "ide/idenums.h"
#include "ide/idetoolbars.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "ide/tests/testfolder.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "menus/toolbarfield.h"
#include "menus/toolinstall.h"
#include "menus/toolwindow.h"
#include "notation/prefsitem.h"
#include "platform/corestartup.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

class IdeToolbars : public idetest::DisplayOver<::testing::Test> {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }

    void setUpBeforeDisplay() override
    {
        dir = idetest::makeTestFolder("ide-toolbars");
        ASSERT_FALSE(dir.empty());
        // The settings go to a file of the test's own, which starts without entries.
        wasLoaded = CFGisLoaded();
        if (wasLoaded)
            CFGclose();
        FILEsetProgramFolder(dir);
        ASSERT_EQ(CFGload(), 0);
    }

    void setUpTest() override
    {
        TOOLDOCKcreate();
        IDEresetModeToolbarFlag();
    }

    void closeWindows() override
    {
        PRPcloseWindow();
        helpers.windows.clear();
        TOOLDOCKdestroy();
    }

    void releaseAfterDisplay() override
    {
        CFGclose();
        FILEsetProgramFolder("");
        if (wasLoaded)
            CFGload();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static bool installed(int i) { return TOOLDOCKfindBuiltin(IDEtoolbarId(i)) != nullptr; }
    static int32_t setting(int group, int key, int32_t def)
    {
        int32_t v = def;
        CFGget(group, key, v, def);
        return v;
    }
    static toolobject* control(int32_t toolbar, int32_t id, bool members = true)
    {
        toolwindow* t = TOOLDOCKfindBuiltin(toolbar);
        return t ? t->findControl(id, members) : nullptr;
    }
    static int selectedMode()
    {
        auto* g = dynamic_cast<toolgroup*>(control(IDEtoolbarMode, IDEctlMode, false));
        if (!g || !g->selected)
            return 0;
        for (size_t m = 0; m < g->members.size(); ++m)
            if (g->members[m].get() == g->selected)
                return int(m) + 1;
        return 0;
    }
    static void click(fldbasic* f)
    {
        qkey none;
        f->mouseEvent(FLDgetHwnd(f), FLDmLeftDown, none, qpoint{3, 3}, true);
        f->mouseEvent(FLDgetHwnd(f), FLDmLeftUp, none, qpoint{3, 3}, true);
    }

    fldtest::FieldHelpers helpers;
    std::string dir;
    bool wasLoaded = false;
};

TEST_F(IdeToolbars, WithoutSettingsAllFourAreInstalledOnceAndASettingOfZeroLeavesOneOut)
{
    IDEinstallToolbars();
    for (int i = 0; i < IDEtoolbarCount; ++i)
        EXPECT_TRUE(installed(i)) << i;
    // Installing again makes no second copy.
    IDEinstallToolbars();
    EXPECT_EQ(TOOLDOCKfield(TOOLposTop)->shown.size(), 4u);
    // The controls come from the toolbars' texts.
    EXPECT_NE(control(IDEtoolbarDebugging, IDEctlPreference), nullptr);
    EXPECT_NE(control(IDEtoolbarLibrary, IDEctlLibrarySecond), nullptr);

    IDEtoolbarsSetShown({false, false, false, false});
    EXPECT_TRUE(TOOLDOCKfield(TOOLposTop)->shown.empty());
    CFGsetValue(IDEtoolbarShownGroup, IDEtoolbarShownFirst + 1, 0);
    IDEinstallToolbars();
    EXPECT_TRUE(installed(0));
    EXPECT_FALSE(installed(1));
    EXPECT_TRUE(installed(2));
    EXPECT_TRUE(installed(3));
}

TEST_F(IdeToolbars, TheLibraryControlsAreOffWithoutAUserLibraryAfterStartUp)
{
    ASSERT_FALSE(IDEhasUserLibrary());
    IDEinstallToolbars();
    // The library toolbar is installed after 19100: it is brought in step as well.
    for (int32_t id : {IDEctlLibraryFirst, IDEctlLibrarySecond}) {
        toolobject* c = control(IDEtoolbarLibrary, id);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->enabled) << id;
    }
    EXPECT_TRUE(control(IDEtoolbarLibrary, 1)->enabled);
}

TEST_F(IdeToolbars, TheLibraryControlsFollowAUserLibraryOpenedAndClosed)
{
    CTXcreateMain();
    ASSERT_EQ(DMstart(), 0);
    IDEinstallToolbars();
    std::vector<LSclass> classes;
    LSclass cls;
    LSerror error;
    ASSERT_TRUE(LSparseClass("Code.cls", "class Code\nkind code\n", cls, error)) << error.text();
    classes.push_back(cls);
    const std::string path = dir + "/user.lbs";
    ASSERT_EQ(LSbuildLibrary(classes, path, error), 0) << error.text();
    const std::string second = dir + "/second.lbs";
    ASSERT_EQ(LSbuildLibrary(classes, second, error), 0) << error.text();
    tqappfile* lib = nullptr;
    ASSERT_EQ(APPopenLibrary(lib, str255(path.c_str(), STRtagOs), FILEfolder(), LIBopenOptions{}), 0);
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(control(IDEtoolbarLibrary, IDEctlLibraryFirst)->enabled);
    EXPECT_TRUE(control(IDEtoolbarLibrary, IDEctlLibrarySecond)->enabled);
    tqappfile* other = nullptr;
    ASSERT_EQ(APPopenLibrary(other, str255(second.c_str(), STRtagOs), FILEfolder(), LIBopenOptions{}), 0);
    ASSERT_NE(other, nullptr);
    // The first library closing leaves the second: still a user library.
    EXPECT_TRUE(APPcloseLibrary(lib, false));
    EXPECT_TRUE(control(IDEtoolbarLibrary, IDEctlLibraryFirst)->enabled);
    EXPECT_TRUE(APPcloseLibrary(other, false));
    EXPECT_FALSE(control(IDEtoolbarLibrary, IDEctlLibraryFirst)->enabled);
    DMstop();
    CTXdeleteMain();
}

TEST_F(IdeToolbars, ThePreferenceButtonShowsTheFlagNegated)
{
    IDEinstallToolbars();
    auto* c = dynamic_cast<toolcheck*>(control(IDEtoolbarDebugging, IDEctlPreference));
    ASSERT_NE(c, nullptr);
    const bool kept = NOTprefs().states[0];
    NOTprefs().states[0] = false;
    IDEupdateToolbar19115();
    EXPECT_TRUE(c->checked);
    NOTprefs().states[0] = true;
    IDEupdateToolbar19115();
    EXPECT_FALSE(c->checked);
    NOTprefs().states[0] = kept;
}

TEST_F(IdeToolbars, TheModeControlFollowsModesOneTwoAndFourOnly)
{
    EXPECT_EQ(IDEmodeControlValue(1), 1);
    EXPECT_EQ(IDEmodeControlValue(2), 2);
    EXPECT_EQ(IDEmodeControlValue(4), 3);
    EXPECT_EQ(IDEmodeControlValue(3), 0);
    IDEinstallToolbars();
    const int before = BASErunMode();
    // Setting the run mode reaches the toolbar through the shell.
    BASEsetRunMode(BASEmodeRun);
    EXPECT_EQ(selectedMode(), 2);
    BASEsetRunMode(BASEmodeDesign);
    EXPECT_EQ(selectedMode(), 3);
    BASEsetRunMode(3);
    EXPECT_EQ(selectedMode(), 3);
    BASEsetRunMode(BASEmodeOne);
    EXPECT_EQ(selectedMode(), 1);
    BASEsetRunMode(before);
}

TEST_F(IdeToolbars, TheModeToolbarFloatsAtTheBottomLeftOnlyTheFirstTime)
{
    IDEshowModeToolbar(false);
    EXPECT_FALSE(installed(2));
    IDEshowModeToolbar(true);
    toolwindow* t = TOOLDOCKfindBuiltin(IDEtoolbarMode);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isFloating());
    EXPECT_EQ(t->floatingRect.left, 4);
    TOOLDOCKcloseBuiltin(IDEtoolbarMode);
    IDEshowModeToolbar(true);
    EXPECT_FALSE(installed(2));
}

TEST_F(IdeToolbars, TheToolbarsDialogStoresOnOkAndPutsBackOnCancel)
{
    CFGsetValue(IDEtoolbarShownGroup, IDEtoolbarShownFirst + 3, 0);
    IDEinstallToolbars();
    IDEtoolbarsWindow* w = IDEopenToolbarsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(XWNDfindById(IDEtoolbarsWindowId), nullptr);
    // A second open brings the same window forward.
    EXPECT_EQ(IDEopenToolbarsWindow(), w);
    EXPECT_TRUE(w->lineChecked(0));
    EXPECT_FALSE(w->lineChecked(3));
    EXPECT_EQ(w->currentLine, 1);
    // Lines changed, then the window cancelled: the toolbars as they were, nothing stored. The
    // toolbars changed meanwhile (19115 removed elsewhere) come back too.
    w->setLineChecked(0, false);
    w->setLineChecked(3, true);
    TOOLDOCKcloseBuiltin(IDEtoolbarDebugging);
    w->cancel();
    XWNDfreePending();
    EXPECT_EQ(XWNDfindById(IDEtoolbarsWindowId), nullptr);
    EXPECT_TRUE(installed(0));
    EXPECT_TRUE(installed(1));
    EXPECT_FALSE(installed(3));
    EXPECT_EQ(setting(IDEtoolbarShownGroup, IDEtoolbarShownFirst, -1), -1);

    // OK (a click on its button) stores every line and installs or removes by them.
    w = IDEopenToolbarsWindow();
    ASSERT_NE(w, nullptr);
    w->setLineChecked(0, false);
    w->setLineChecked(3, true);
    fldbasic* ok = WNDfieldByNumber(w, WNDitemDefaultButton);
    ASSERT_NE(ok, nullptr);
    click(ok);
    fldtest::FieldHelpers::pumpMessages();
    XWNDfreePending();
    EXPECT_EQ(XWNDfindById(IDEtoolbarsWindowId), nullptr);
    EXPECT_FALSE(installed(0));
    EXPECT_TRUE(installed(3));
    EXPECT_EQ(setting(IDEtoolbarShownGroup, IDEtoolbarShownFirst, -1), 0);
    EXPECT_EQ(setting(IDEtoolbarShownGroup, IDEtoolbarShownFirst + 3, -1), 1);
    // Its library controls are in step although it came through the dialog.
    EXPECT_FALSE(control(IDEtoolbarLibrary, IDEctlLibraryFirst)->enabled);
}

TEST_F(IdeToolbars, OptionSwitchesResetTheirGroupToOnOffOn)
{
    struct Case {
        int32_t value;
        int box;
        int32_t after;
    } cases[] = {
        {0x000, 1, 0x000},  // the switch is off: nothing to reset
        {0x001, 1, 0x00B},  // turned on: 1011
        {0x0F3, 5, 0x0B3},  // group 2's switch checked: its flags become on, off, on
        {0x0E3, 5, 0x0E3},  // its switch is off
        {0x1F3, 9, 0xBF3},  // group 3 reset, the others kept
        {0x7FF, 2, 0x7FF},  // not a switch
    };
    for (const Case& c : cases)
        EXPECT_EQ(IDEoptionsAfterSwitch(c.value, c.box), c.after) << std::hex << c.value << " box " << c.box;
}

TEST_F(IdeToolbars, TheOptionsDialogShowsTheSettingAndAppliesOnlyOnOk)
{
    IDEinstallToolbars();
    IDEtoolbarOptionsWindow* w = IDEopenToolbarOptions();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->boxesValue(), IDEoptionsDefault);
    EXPECT_TRUE(w->boxChecked(1));
    EXPECT_TRUE(w->boxChecked(2));
    EXPECT_FALSE(w->boxChecked(3));
    EXPECT_TRUE(w->boxChecked(4));
    EXPECT_TRUE(w->boxEnabled(3));

    // A click on group 1's switch turns it off: its flags are disabled, their checks kept.
    auto* box1 = dynamic_cast<fldcheck*>(WNDfieldByNumber(w, 1));
    ASSERT_NE(box1, nullptr);
    click(box1);
    EXPECT_FALSE(w->boxChecked(1));
    w->setBoxes(w->boxesValue(), true);
    EXPECT_FALSE(w->boxEnabled(2));
    EXPECT_FALSE(w->boxEnabled(4));
    EXPECT_TRUE(w->boxEnabled(5));
    // Turned on again after a flag changed: the group is 1011 again.
    dynamic_cast<fldcheck*>(WNDfieldByNumber(w, 3))->setTicked(true);
    click(box1);
    EXPECT_EQ(w->boxesValue() & 0xF, 0xB);
    EXPECT_TRUE(w->boxEnabled(2));

    // Cancel (its button) stores nothing.
    dynamic_cast<fldcheck*>(WNDfieldByNumber(w, 7))->setTicked(true);
    click(WNDfieldByNumber(w, WNDitemCancelButton));
    fldtest::FieldHelpers::pumpMessages();
    XWNDfreePending();
    EXPECT_EQ(XWNDfindById(IDEoptionsWindowId), nullptr);
    EXPECT_EQ(setting(IDEoptionsGroup, IDEoptionsKey, -1), -1);

    // OK stores and gives the floating area its new flags (large icons); docked areas keep theirs.
    w = IDEopenToolbarOptions();
    ASSERT_NE(w, nullptr);
    dynamic_cast<fldcheck*>(WNDfieldByNumber(w, 7))->setTicked(true);
    const TOOLoptions docked = TOOLDOCKfield(TOOLposTop)->options;
    w->confirm();
    EXPECT_EQ(setting(IDEoptionsGroup, IDEoptionsKey, -1), IDEoptionsDefault | 0x40);
    EXPECT_TRUE(TOOLDOCKfield(TOOLposFloating)->options.largeIcons);
    EXPECT_EQ(TOOLDOCKfield(TOOLposTop)->options.largeIcons, docked.largeIcons);
    // Group 1's flags reach every docking area.
    IDEapplyToolbarOptionsValue((IDEoptionsDefault | 0x40) & ~0x8);
    EXPECT_FALSE(TOOLDOCKfield(TOOLposTop)->options.labelsRight);
    EXPECT_FALSE(TOOLDOCKfield(TOOLposBottom)->options.labelsRight);
}

TEST_F(IdeToolbars, TheThirdGroupReachesTheToolbarsOfOpenWindowsButNotOfTheRemoteOnes)
{
    fldwindow* plain = helpers.openWindow(qrect{10, 10, 309, 209});
    fldwindow* remote = helpers.openWindow(qrect{20, 20, 319, 219});
    auto* plainBar = dynamic_cast<fldtoolbar*>(TOOLnewDockingArea(plain, 0, "", nullptr));
    auto* remoteBar = dynamic_cast<fldtoolbar*>(TOOLnewDockingArea(remote, 0, "", nullptr));
    ASSERT_NE(plainBar, nullptr);
    ASSERT_NE(remoteBar, nullptr);
    remote->windowObject->id = IDEwindowKindRemoteA;
    const TOOLoptions before = plainBar->area.options;
    // Group 3 with large icons on; the other groups as stored.
    IDEapplyToolbarOptionsValue(IDEoptionsDefault | 0x400);
    EXPECT_TRUE(plainBar->area.options.largeIcons);
    EXPECT_EQ(remoteBar->area.options.largeIcons, before.largeIcons);
    EXPECT_EQ(setting(IDEoptionsGroup, IDEoptionsKey, -1), IDEoptionsDefault | 0x400);
    // The stored value again changes nothing.
    plainBar->area.options.largeIcons = false;
    IDEapplyToolbarOptionsValue(IDEoptionsDefault | 0x400);
    EXPECT_FALSE(plainBar->area.options.largeIcons);
}

TEST_F(IdeToolbars, CommandsFourThousandAndFourThousandFifteenOpenTheirWindows)
{
    EXPECT_TRUE(IDEapplicationCommand(IDEcmdInspectRoot));
    ASSERT_NE(PRPcurrent(), nullptr);
    EXPECT_NE(XWNDfindById(PRPwindowId), nullptr);
    EXPECT_EQ(PRPcurrent()->entries.size(), 1u);
    // Twice: still the root alone.
    EXPECT_EQ(IDEinspectRoot(), 0);
    EXPECT_EQ(PRPcurrent()->entries.size(), 1u);
    EXPECT_TRUE(IDEapplicationCommand(IDEcmdToolbars));
    EXPECT_NE(XWNDfindById(IDEtoolbarsWindowId), nullptr);
    EXPECT_FALSE(IDEapplicationCommand(IDEcmdToolbars + 1));
}

// The debugger's shortcut keys window on the same display and settings file.
using DebuggerKeysWindow = IdeToolbars;

TEST_F(DebuggerKeysWindow, TypedKeysShowTheirNamesAndAreStoredOnlyByOk)
{
    DBGshortcutKeysWindow* w = DBGopenShortcutWindow(nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(DBGopenShortcutWindow(nullptr), w) << "one window, brought forward";
    const auto shown = [&](int i) {
        str255 t;
        FLDgetText(WNDfieldByNumber(w, DBGshortcutFirstField + i), t);
        t.convertCharset(STRtagInternal);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    };
    const std::string goName = shown(0);
    EXPECT_NE(goName.find('G'), std::string::npos) << goName;
    EXPECT_EQ(shown(1), "") << "the go point has no key";

    // Ctrl+J into the go point's field: taken and named; step into's key there is refused.
    EXPECT_TRUE(w->typed(1, qkey::qkeyChar('j', false, false, true)));
    EXPECT_NE(shown(1).find('J'), std::string::npos) << shown(1);
    EXPECT_TRUE(w->typed(1, qkey::qkeyChar('S', true, false, true)));
    EXPECT_NE(shown(1).find('J'), std::string::npos) << "a refused key leaves the field";
    // Cancel keeps the stored keys.
    w->cancel();
    XWNDfreePending();
    EXPECT_EQ(XWNDfindById(DBGshortcutWindowId), nullptr);
    EXPECT_EQ(DBGloadShortcuts(false).keys[1], 0);

    // Backspace clears Go, Defaults puts it back, the go point's new key goes in, OK stores.
    w = DBGopenShortcutWindow(nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->typed(0, qkey::qkeyVirtual(VCHbackspace, false, false, false)));
    EXPECT_EQ(shown(0), "");
    EXPECT_FALSE(w->typed(0, qkey::qkeyVirtual(VCHtab, false, false, false))) << "Tab is the window's";
    click(WNDfieldByNumber(w, DBGshortcutDefaultsButton));
    fldtest::FieldHelpers::pumpMessages();
    EXPECT_EQ(shown(0), goName);
    EXPECT_TRUE(w->typed(1, qkey::qkeyChar('j', false, false, true)));
    w->confirm();
    XWNDfreePending();
    const DBGshortcutKeys stored = DBGloadShortcuts(false);
    EXPECT_EQ(stored.keys[1], uint16_t('J' | DBGkeyCtrl));
    EXPECT_EQ(stored.keys[0], DBGdefaultShortcuts().keys[0]);
    EXPECT_EQ(DBGshortcutCommand(stored, qkey::qkeyChar('j', false, false, true)), DBGgoPointHere);
}

}  // namespace
