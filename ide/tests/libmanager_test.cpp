// The component library manager: the tree of the store's libraries in their groups, the modes
// shown and chosen, what OK stores in "#EXTCOMPLIBS" and the "Components" settings (and what
// Cancel leaves), removing a library, and one window a library.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/queue.h"
#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compstore.h"
#include "external/compusedlibs.h"
#include "fields/buttons.h"
#include "fields/tests/fixture.h"
#include "ide/components/libmanager.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/libfile.h"
#include "listfields/listbase.h"
#include "platform/filedialog.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

// Drives the manager window's functions directly against the global component store, which the
// tests fill with hand-made libraries that have no real file behind them. A test adds its
// libraries first and opens the window afterwards, then makes a line of the tree current and calls
// the mode, remove or menu code on the window. A chosen mode gathers in the window's pending list
// and reaches the data file library through EXTCOMPapplyModes. The results are read back from the
// tree, from the window's fields, or from the stored list, which is read afresh from the library.
str80 named(const std::string& s) { return str80(int(s.size()), s.data(), STRtagInternal); }

class LibraryManager : public idetest::DataMaintDisplayTest {
protected:
    // The store is reached through a global function and not held by the fixture, so libraries
    // left in it would turn up in the next test's tree and counts.
    void releaseAfterDisplay() override { EXTCOMPremoveAll(); }

    // A library of the store that is not loaded: its components by name.
    static extcomplib* addLibrary(const std::string& name, uint16_t flags, std::vector<std::string> components = {},
                                  extcomplib* parent = nullptr)
    {
        // The fixture never deletes this object: it is linked into the store below, and
        // EXTCOMPremoveAll empties the store after the test.
        auto* lib = new extcomplib();
        lib->name = named(name);
        lib->fileName = named(name + ".so");
        lib->flags = flags;
        lib->parent = parent;
        // Points at the link to fill next, first the list head and then the last entry's next. So
        // the first component needs no special case and the order is kept: {"Needle", "Dial"}
        // becomes firstEntry Needle, then Dial.
        extcompentry** tail = &lib->firstEntry;
        for (const std::string& c : components) {
            *tail = new extcompentry();
            (*tail)->name = named(c);
            tail = &(*tail)->next;
        }
        EXTCOMPappendLibrary(lib);
        // Callers use the pointer to set further members, such as folderIndex or useCount. That
        // has to happen before open(), so that the window is built from the finished data.
        return lib;
    }
    extcomplibwin& open()
    {
        // The call returns an error code and no window, so the window is looked up by its library.
        // While it is open, a second call finds the same one.
        EXPECT_EQ(EXTCOMPopenLibraryWindow(*library), 0);
        extcomplibwin* w = EXTCOMPlibraryWindowOf(*library);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Makes the line of the library current, as a click on it does.
    static void select(extcomplibwin& w, const std::string& name)
    {
        // Rows count from 1, and the last one is getLineCount() itself.
        for (int32_t row = 1; row <= w.tree->getLineCount(); ++row)
            if (TREEnode* n = w.tree->nodeOfRow(row); n && n->text == name) {
                // The line is set first because EXTCOMPshowLibrary is handed nothing but the
                // window and has to find the library to show from the window's state.
                w.tree->setCurrentLine(row, true);
                EXTCOMPshowLibrary(w);
                return;
            }
        ADD_FAILURE() << "no line " << name;
    }
    // The tree as "group{child,child} | ...".
    static std::string shape(extcomplibfield& tree)
    {
        std::string out;
        for (int32_t row = 1; row <= tree.getLineCount(); ++row) {
            TREEnode* n = tree.nodeOfRow(row);
            // Rows below level 1 are skipped, since their group has already listed them from its
            // children; otherwise a library would also be printed as a group of its own.
            if (n->level != 1)
                continue;
            if (!out.empty())
                out += " | ";
            out += n->text + "{";
            for (size_t i = 0; i < n->children.size(); ++i)
                out += (i ? "," : "") + n->children[i]->text;
            out += "}";
        }
        return out;
    }
    // The radio button that is on (0 for none) and whether the three are disabled.
    static int checkedMode(extcomplibwin& w)
    {
        // The mode values double as the numbers of the radio buttons, so a ticked button's field
        // number is returned directly as the mode.
        for (int m : {EXTmodeNotUsed, EXTmodeEveryLibrary, EXTmodeThisLibrary})
            if (fldradio* r = FLDasRadio(WNDfieldByNumber(&w, m)); r && r->isTicked())
                return m;
        return 0;
    }
    static std::string fieldText(extcomplibwin& w, int32_t number)
    {
        str255 t;
        FLDgetText(WNDfieldByNumber(&w, number), t);
        return textOf(t);
    }
    std::vector<std::string> stored()
    {
        extcompliblist list;
        // Set before the read, which is wanted for the names alone: the callers check
        // EXTCOMPisActive right afterwards.
        list.activateOnAdd = false;
        // Reads from the data file library and not from the window, so a choice that is still
        // pending does not show up here.
        EXPECT_TRUE(EXTCOMPreadUsedList(list, *library));
        std::vector<std::string> names;
        for (const auto& e : list.entries)
            names.push_back(textOf(e.name));
        return names;
    }
};

}  // namespace

TEST_F(LibraryManager, TheTreeGroupsTheLibrariesAndShowsTheChosenOne)
{
    // Added first because DIALS needs it as its parent, which places DIALS under BUNDLE instead of
    // in one of the general groups.
    extcomplib* file = addLibrary("BUNDLE", ECOflagMultiLibrary);
    addLibrary("DIALS", 0, {}, file);
    addLibrary("GAUGES", ECOflagActive, {"Needle", "Dial"});
    addLibrary("HIDDEN", ECOflagHidden);
    addLibrary("TIMER", ECOflagBackground);
    addLibrary("EXTRA", 0)->folderIndex = 1;
    extcomplibwin& w = open();
    // HIDDEN is in the store but has no line in the expected tree. The general group names come
    // from the loaded texts, while BUNDLE heads a group under its own name.
    EXPECT_EQ(shape(*w.tree), "BUNDLE{DIALS} | " + loadedText(15650) + "{GAUGES} | " + loadedText(15535) +
                                  "{TIMER} | " + loadedText(15536) + "{EXTRA}");

    select(w, "GAUGES");
    ASSERT_NE(w.components, nullptr);
    ASSERT_EQ(w.components->getLineCount(), 2);
    EXPECT_EQ(w.components->getLineText(1), "Needle");
    EXPECT_EQ(fieldText(w, EXTlibFieldName), "GAUGES (1.0)");
    EXPECT_EQ(fieldText(w, EXTlibFieldState), loadedText(24972));
    // The active flag alone ticks neither of the using modes: GAUGES carries ECOflagActive and
    // still shows as not used.
    EXPECT_EQ(checkedMode(w), EXTmodeNotUsed);

    // A library of a multi-library file names its file and has no remove button of its own.
    select(w, "DIALS");
    EXPECT_EQ(fieldText(w, EXTlibFieldName), "DIALS");
    EXPECT_EQ(fieldText(w, EXTlibFieldState), "Part of BUNDLE, " + loadedText(24971));
    EXPECT_FALSE(FLDisShown(WNDfieldByNumber(&w, EXTlibFieldRemove), false));

    // Opening it again brings the same window to the front.
    EXPECT_EQ(&open(), &w);
}

TEST_F(LibraryManager, AnAlwaysActiveLibraryShowsNoModeAndTakesNone)
{
    addLibrary("CORE", ECOflagAlwaysActive | ECOflagActive);
    extcomplibwin& w = open();
    select(w, "CORE");
    EXPECT_EQ(checkedMode(w), 0);
    for (int m : {EXTmodeNotUsed, EXTmodeEveryLibrary, EXTmodeThisLibrary})
        EXPECT_TRUE(FLDisDisabled(WNDfieldByNumber(&w, m))) << m;
    // Called directly, past the disabled buttons, so the refusal has to come from
    // EXTCOMPchooseMode itself.
    EXTCOMPchooseMode(w, EXTmodeThisLibrary);
    EXPECT_TRUE(w.pending.entries.empty());
}

// Choices wait in the window: Cancel leaves the table and the settings as they were, OK writes
// them; each mode adds, keeps out or takes back the name, and a name is stored once.
TEST_F(LibraryManager, OkStoresTheChoicesAndCancelDropsThem)
{
    extcomplib* gauges = addLibrary("GAUGES", 0);
    extcomplib* dials = addLibrary("DIALS", 0);
    // Stores the list before any choice is made, so that the check after the cancelled window has
    // a stored list to read back as empty.
    ASSERT_EQ(EXTCOMPsaveUsedLibraries(*library), 0);
    {
        extcomplibwin& w = open();
        select(w, "GAUGES");
        EXTCOMPchooseMode(w, EXTmodeThisLibrary);
        EXPECT_EQ(checkedMode(w), EXTmodeThisLibrary);
        // Closing without EXTCOMPapplyModes is the Cancel path: the pending choice goes with the
        // window.
        XWNDclose(w.windowObject, 1, 0);
    }
    EXPECT_EQ(stored(), std::vector<std::string>{});
    EXPECT_FALSE(EXTCOMPisActive(*gauges));

    // One choice and the state expected after it. The steps build on each other, so stored is the
    // whole list at that point and not just the step's own name.
    struct step {
        const char* library;
        int16_t mode;
        std::vector<std::string> stored;
        bool everyLibrary;
    };
    // The order matters. After the third step the list is {GAUGES, DIALS}; the fourth moves GAUGES
    // to every library, which takes its name out and leaves {DIALS}, and makes it active in the
    // store. The fifth ends that without touching DIALS.
    const step steps[] = {
        {"GAUGES", EXTmodeThisLibrary, {"GAUGES"}, false},
        {"DIALS", EXTmodeThisLibrary, {"GAUGES", "DIALS"}, false},
        {"GAUGES", EXTmodeThisLibrary, {"GAUGES", "DIALS"}, false},  // chosen again: still once
        {"GAUGES", EXTmodeEveryLibrary, {"DIALS"}, true},
        {"GAUGES", EXTmodeNotUsed, {"DIALS"}, false},
        {"DIALS", EXTmodeNotUsed, {}, false},
    };
    for (const step& s : steps) {
        extcomplibwin& w = open();
        select(w, s.library);
        EXTCOMPchooseMode(w, s.mode);
        // Has to come before the close, because the pending choices live in the window.
        EXPECT_TRUE(EXTCOMPapplyModes(w));
        XWNDclose(w.windowObject, 1, 0);
        SCOPED_TRACE(std::string(s.library) + " " + std::to_string(s.mode));
        EXPECT_EQ(stored(), s.stored);
        // The two using modes are recorded in different places: this library's mode as a name in
        // the stored list, every library's mode as the active state in the store. Both are
        // checked, so a change of mode that left the old record behind would fail.
        EXPECT_EQ(EXTCOMPisActive(*EXTCOMPfindLibrary(named(s.library), true, false, false)), s.everyLibrary);
        // A window opened afresh shows what was applied.
        extcomplibwin& again = open();
        select(again, s.library);
        EXPECT_EQ(checkedMode(again), s.mode);
        XWNDclose(again.windowObject, 1, 0);
    }
    (void)dials;
}

TEST_F(LibraryManager, RemovingAsksAndRefusesALibraryInUse)
{
    addLibrary("GAUGES", 0);
    // A use count above zero is what makes the removal refuse.
    addLibrary("DIALS", 0)->useCount = 1;
    std::vector<std::string> boxes;
    // 7 is No and 6 is Yes. The answerer captures the variable by reference, so changing it later
    // changes the reply without setting a new answerer.
    int answer = 7;
    MSGsetAnswerer([&](const MSGbox& box) {
        boxes.push_back(box.message);
        return answer;
    });
    extcomplibwin& w = open();
    select(w, "DIALS");
    EXPECT_FALSE(EXTCOMPremoveLibrary(w));
    // Just one box: a library in use is refused with a message, and the question is not asked.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The component library DIALS is in use and stays");

    select(w, "GAUGES");
    EXPECT_FALSE(EXTCOMPremoveLibrary(w)) << "No keeps it";
    EXPECT_NE(EXTCOMPfindLibrary(named("GAUGES"), true, false, false), nullptr);
    answer = 6;
    EXPECT_TRUE(EXTCOMPremoveLibrary(w));
    EXPECT_EQ(EXTCOMPfindLibrary(named("GAUGES"), true, false, false), nullptr);
    // The group stays because DIALS is still in it.
    EXPECT_EQ(shape(*w.tree), loadedText(15650) + "{DIALS}");
    EXPECT_EQ(boxes.back(), "Remove the component library GAUGES from the store?");
}

TEST_F(LibraryManager, ALibraryThatCannotChangeOpensReadOnly)
{
    addLibrary("GAUGES", 0);
    // Set before the window opens, so that its fields are built for a library that cannot change.
    library->readOnly = true;
    extcomplibwin& w = open();
    select(w, "GAUGES");
    EXPECT_TRUE(FLDisDisabled(WNDfieldByNumber(&w, EXTlibFieldOk)));
    EXPECT_TRUE(FLDisDisabled(WNDfieldByNumber(&w, EXTmodeThisLibrary)));
    EXTCOMPchooseMode(w, EXTmodeThisLibrary);
    EXPECT_TRUE(w.pending.entries.empty());
    XWNDclose(w.windowObject, 1, 0);
    library->readOnly = false;
}

// The tree's context menu: which menu, what is ticked and enabled, and the commands that come
// back as message 1031.
TEST_F(LibraryManager, TheTreesMenuShowsTheModeAndItsCommandsChooseIt)
{
    extcomplib* file = addLibrary("BUNDLE", ECOflagMultiLibrary);
    addLibrary("DIALS", 0, {}, file);
    addLibrary("CORE", ECOflagAlwaysActive | ECOflagActive);
    addLibrary("GAUGES", 0);
    extcomplibwin& w = open();
    // The position in both vectors is the command number less 1000, so index 3 stands for command
    // 1003.
    struct row {
        const char* line;
        int32_t menu;
        std::vector<bool> ticked, enabled;  // commands 1000 to 1004
        bool hasRemove;
    };
    // With nothing chosen the tick is at index 2, the not used mode. CORE has indexes 2 to 4
    // disabled, as it takes no mode, yet keeps its remove command; DIALS, being part of BUNDLE,
    // has none.
    const row rows[] = {
        {"BUNDLE", 14830, {false, false, true, false, false}, {true, true, true, true, true}, true},
        {"DIALS", 14820, {false, false, true, false, false}, {true, false, true, true, true}, false},
        {"CORE", 14820, {false, false, false, false, false}, {true, true, false, false, false}, true},
        {"GAUGES", 14820, {false, false, true, false, false}, {true, true, true, true, true}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        select(w, r.line);
        const EXTlibMenuStates s = w.tree->menuStates();
        EXPECT_EQ(s.menu, r.menu);
        EXPECT_EQ(std::vector<bool>(s.ticked, s.ticked + 5), r.ticked);
        EXPECT_EQ(std::vector<bool>(s.enabled, s.enabled + 5), r.enabled);
        EXPECT_EQ(s.hasRemove, r.hasRemove);
    }
    // Command 1003 is this library's mode (9), 1004 every library's (8).
    select(w, "GAUGES");
    // The command is sent straight to the tree, as if picked from its menu; a result of 1 means
    // the tree handled it.
    EXPECT_EQ(w.tree->eventProc(FLDgetHwnd(w.tree), EXTlibMsgCommand, EXTlibCmdThisLibrary, 0, 0), 1);
    ASSERT_EQ(w.pending.entries.size(), 1u);
    EXPECT_EQ(w.pending.entries[0].mode, EXTmodeThisLibrary);
    EXPECT_EQ(checkedMode(w), EXTmodeThisLibrary);
    EXPECT_TRUE(w.tree->menuStates().ticked[3]);
    w.tree->eventProc(FLDgetHwnd(w.tree), EXTlibMsgCommand, EXTlibCmdEveryLibrary, 0, 0);
    // A second choice for the same library changes its pending entry instead of adding another.
    EXPECT_EQ(w.pending.entries[0].mode, EXTmodeEveryLibrary);
    EXPECT_TRUE(w.tree->menuStates().ticked[4]);
    // An always-active library takes no mode from the menu either.
    select(w, "CORE");
    w.tree->eventProc(FLDgetHwnd(w.tree), EXTlibMsgCommand, EXTlibCmdThisLibrary, 0, 0);
    // The one entry is still that of GAUGES; CORE added none.
    EXPECT_EQ(w.pending.entries.size(), 1u);
}

namespace {

// The add button asks for a library file with the file dialog; a file that is no component
// library, or none chosen, leaves the store as it was.
TEST_F(LibraryManager, AFileThatIsNoComponentLibraryAddsNothing)
{
    // Puts one library in the store, so the count compared below starts at 1 and would show a loss
    // as well as an addition.
    addLibrary("ALPHA", ECOflagActive, {"One"});
    extcomplibwin& w = open();
    const std::string notALibrary = ::testing::TempDir() + "notacomponent.so";
    {
        // The file exists and has the right ending, so it is its contents that make the load fail,
        // not a missing file.
        FILE* f = std::fopen(notALibrary.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("plain text", f);
        std::fclose(f);
    }
    std::vector<int> titles;
    std::string answer = notALibrary;
    // Returning false stands for a cancelled dialog, true for the file placed in spec.fileName. An
    // empty answer selects the cancel.
    DLGsetAnswerer([&](DLGfileDialogSpec& spec) {
        titles.push_back(spec.titleText);
        if (answer.empty())
            return false;
        spec.fileName = answer;
        return true;
    });
    auto count = [] {
        int n = 0;
        for (extcomplib* l = EXTCOMPstore().first; l; l = l->next)
            ++n;
        return n;
    };
    const int before = count();
    EXPECT_FALSE(EXTCOMPaddLibrary(w));
    answer.clear();
    EXPECT_FALSE(EXTCOMPaddLibrary(w)) << "cancelled";
    // The answerer holds references to this test's locals, so it is taken out before they go out
    // of scope.
    DLGsetAnswerer(nullptr);
    EXPECT_EQ(count(), before);
    // Two entries show that the dialog came up in both calls, so neither returned false before
    // asking.
    EXPECT_EQ(titles, (std::vector<int>{25021, 25021}));
    std::remove(notALibrary.c_str());
    XWNDclose(w.windowObject, 1, 0);
}

}  // namespace
