// The menu bar: order of positions, modes, title states; chosen commands and shortcut keys.
#include "menus/popup.h"
#include "menus/tests/fixture.h"

namespace {

using menutest::commandOf;
using menutest::Menus;

// Gives the bar as menu numbers from left to right, so an order can be compared as a plain list.
// Slots are looked up without a null check, which relies on the chain naming only slots that hold
// a menu.
std::vector<int32_t> chainBuiltins()
{
    std::vector<int32_t> out;
    for (int16_t s : MENUbarChain())
        out.push_back(MENUinSlot(s)->builtin);
    return out;
}

TEST_F(Menus, BarKeepsArrivalOrderAtEqualPositionsAndWindowAndHelpLast)
{
    qmenuref help = make(MENUhelp), window = make(MENUwindow), a = make(7001), b = make(7002), c = make(7003);
    // Help and window ask for 5 and 1, lower than the others' 10 and 20, yet end up last: for
    // these two the number asked for is replaced by a fixed position, and that is what reads back.
    MENUsetMenuBarPosition(help, 5);
    MENUsetMenuBarPosition(window, 1);
    MENUsetMenuBarPosition(a, 20);
    MENUsetMenuBarPosition(b, 10);
    MENUsetMenuBarPosition(c, 20);
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{7002, 7001, 7003, MENUwindow, MENUhelp}));
    EXPECT_EQ(MENUgetBarPosition(window), MENUwindowPosition);
    EXPECT_EQ(MENUgetBarPosition(help), MENUhelpPosition);
    EXPECT_TRUE(MENUbarChanged());
    // Moving one to an equal position puts it after the others there.
    MENUsetMenuBarPosition(a, 10);
    // The list equals the first one though a moved from 20 to 10: b was at 10 already, so a goes
    // in behind it, and c stays at 20.
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{7002, 7001, 7003, MENUwindow, MENUhelp}));
    // b now leaves 10 and joins c at 20 as the later arrival, which gives a (10), c (20), b (20).
    MENUsetMenuBarPosition(b, 20);
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{7001, 7003, 7002, MENUwindow, MENUhelp}));
    // Position 0 takes a menu out of the bar. The menu itself lives on through its reference, but
    // a search of the bar by number no longer finds it.
    MENUsetMenuBarPosition(c, 0);
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{7001, 7002, MENUwindow, MENUhelp}));
    EXPECT_EQ(MENUgetBarPosition(c), 0);
    EXPECT_EQ(MENUfindBarMenu(7002), MENUfromRef(b));
    EXPECT_EQ(MENUfindBarMenu(7003), nullptr);
}

TEST_F(Menus, StandardMenusGoInAtTheirNumbersUnlessTheirCommandIsHiddenAndComeOut)
{
    // 103 and 105 go in at their own numbers, in that order whatever the order of the calls; 108
    // (the debugger's, hidden while no debugger runs) stays out.
    qmenuref edit = make(MENUdesignEdit), runEdit = make(105), debug = make(108);
    // 105 is installed before 103 on purpose: the expected order can then only come from the
    // numbers used as positions, not from arrival.
    RTinstallStandardMenu(105, 0);
    RTinstallStandardMenu(MENUdesignEdit, 0);
    RTinstallStandardMenu(108, 0);
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{MENUdesignEdit, 105}));
    EXPECT_EQ(MENUgetBarPosition(edit), MENUdesignEdit);
    RTremoveStandardMenu(MENUdesignEdit);
    RTremoveStandardMenu(7999);  // in no bar: nothing happens
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{105}));
    EXPECT_EQ(MENUgetBarPosition(edit), 0);
    // A menu kept out because its command is hidden has no position at all, unlike one kept out by
    // the mode, which still reports the position it asked for.
    EXPECT_EQ(MENUgetBarPosition(debug), 0);
    EXPECT_NE(MENUfromRef(runEdit), nullptr);
}

TEST_F(Menus, MenuOutsideTheModeKeepsItsPositionUntilTheModeChanges)
{
    qmenuref run = make(7001), always = make(7002);
    MENUsetModeBits(run, MENUmodeRun);
    MENUsetModeBits(always, MENUmodeRun | MENUmodeDesign);
    // The fixture does not start in run mode, so this request is only remembered: 30 reads back
    // while the chain holds just 7002.
    MENUsetMenuBarPosition(run, 30);
    MENUsetMenuBarPosition(always, 40);
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{7002}));
    EXPECT_EQ(MENUgetBarPosition(run), 30) << "requested";
    mode = MENUmodeRun;
    // The bar is worked out again here, so the mode has to be set first. The run menu then enters
    // at its remembered 30, ahead of the 40 of the other.
    MENUapplyModeAll();
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{7001, 7002}));
    mode = MENUmodeDesign;
    MENUapplyModeAll();
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{7002}));
    EXPECT_EQ(MENUfromRef(run)->requestedPosition, 30);
    // A menu of mode 4 (design) asked into the bar in another mode switches to that mode where
    // that is allowed.
    mode = MENUmodeRun;
    MENUapplyModeAll();
    qmenuref designMenu = make(7003);
    MENUsetModeBits(designMenu, MENUmodeDesign);
    menutest::changeServices([&](MNUservices& s) { s.modeSwitchAllowed = [] { return true; }; });
    menutest::changeServices([&](MNUservices& s) {
        s.switchToDesign = [&] {
            mode = MENUmodeDesign;
            MENUapplyModeAll();
        };
    });
    MENUsetMenuBarPosition(designMenu, 50);
    EXPECT_EQ(mode, MENUmodeDesign);
    EXPECT_EQ(chainBuiltins(), (std::vector<int32_t>{7002, 7003}));
}

TEST_F(Menus, TitleStatesFollowBusyModalAndWholeMenuDisabling)
{
    qmenuref sys = make(MENUsystem), file = make(MENUfile), edit = make(MENUedit), window = make(MENUwindow);
    for (qmenuref r : {sys, file, edit, window})
        MENUsetMenuBarPosition(r, 10);
    int redraws = 0;
    menutest::changeServices([&](MNUservices& s) { s.redrawBar = [&] { ++redraws; }; });
    // Title states in the fixed order system, file, edit, window, whatever their order in the bar.
    auto states = [&] {
        std::vector<int> out;
        for (qmenuref r : {sys, file, edit, window})
            out.push_back(MENUfromRef(r)->barState);
        return out;
    };
    busy = true;
    MENUupdateBar(true);
    EXPECT_EQ(states(), (std::vector<int>{0, 2, 2, 0})) << "busy: only the system and window menus";
    EXPECT_GT(redraws, 0);
    busy = false;
    modal = true;
    MENUupdateBar(true);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 0})) << "modal greys all but 101, 104 and 113";
    modal = false;
    MENUupdateBar(true);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0, 0}));
    // Command 0 addresses the menu as a whole, so its title changes and not a line.
    MENUenableCommand(file, 0, false);
    EXPECT_EQ(MENUfromRef(file)->barState, MENUtitleGreyed) << "applied at once";
    EXPECT_FALSE(MENUisCommandEnabled(file, 0));
    // Counting restarts so that only the updates below are seen: the first finds the change still
    // flagged, redraws once and clears the flag, the second finds nothing to do.
    redraws = 0;
    MENUupdateBar(false);
    EXPECT_EQ(redraws, 1);
    MENUupdateBar(false);
    EXPECT_EQ(redraws, 1) << "nothing flagged: no redraw";
}

TEST_F(Menus, BusyChangeFollowsWithTheCloseCommand)
{
    states[MENUfile] = {};
    // Menu 102 takes its texts from 100 on: the title first, then the lines. The 10 ending the
    // line is its command and has to equal MENUcmdClose for the checks below to find it.
    texts = {{100, "File"}, {101, "&Close 10"}};
    qmenuref file;
    MENUloadBuiltin(file, MENUfile, 0);
    busy = true;
    // The event carries no state of its own, so busy must be changed before it is sent.
    MENUeventHook(MENUevBusyChanged, 0, {});
    EXPECT_FALSE(MENUisCommandEnabled(file, MENUcmdClose));
    busy = false;
    MENUeventHook(MENUevBusyChanged, 0, {});
    EXPECT_TRUE(MENUisCommandEnabled(file, MENUcmdClose));
}

TEST_F(Menus, ItemIdentifiersBecomeCommandObjects)
{
    int made = 0;
    qmenuref ref = make(7000, {{12, "Open"}, {13, "Save"}, {0, ""}});
    // Set for command 0, the factory serves the lines that have no object of their own.
    MENUsetItemObject(ref, 0, new menutest::Factory(&made));
    // An item identifier is the menu's slot in the high byte and the line's place, counted from 1,
    // in the low byte: slot 3, place 2 is 0x0302. A high byte of 0xFF names no slot but gives 9100
    // plus the low byte, so 0xFF05 is 9105; 0xFFFF is the exception and means quit.
    struct Case {
        uint16_t item;
        int32_t command;
    } cases[] = {
        {0xFFFF, MENUcmdQuit},
        {0xFF05, 9105},
        {0xFF00, 9100},
        {uint16_t(ref.slot << 8 | 2), 13},
        {uint16_t(ref.slot << 8 | 3), -1},   // a separator: no command
        {uint16_t(ref.slot << 8 | 9), -1},   // no such line
        {uint16_t(150 << 8 | 1), -1},        // no such menu
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandOf(MENUcommandFromItem(c.item, {})), c.command) << std::hex << c.item;
    EXPECT_EQ(made, 1);
    // A line's own object makes its command instead of the factory.
    int own = 0;
    MENUsetItemObject(ref, 12, new menutest::Factory(&own));
    EXPECT_EQ(commandOf(MENUeventHook(MENUevMenuCommand, uint16_t(ref.slot << 8 | 1), {})), 12);
    EXPECT_EQ(own, 1);
    // A command that cannot run now is refused when checked.
    menutest::changeServices([&](MNUservices& s) { s.canRun = [](qevent*) { return false; }; });
    EXPECT_EQ(MENUcommandObject(*MENUfromRef(ref), 2, {}, true), nullptr);
}

TEST_F(Menus, ShortcutKeysFindOnlyEnabledLines)
{
    qkey ctrlK = qkey::qkeyChar('K', false, false, true);
    qmenuref a = make(7001), b = make(7002);
    MENUappendLine(a, 21, "Kept", ctrlK, false);  // disabled
    MENUsetMenuBarPosition(a, 20);
    EXPECT_EQ(MENUfindKeyInBar(ctrlK), nullptr) << "the key is only on a disabled line";
    EXPECT_EQ(MENUfindKeyInBar(qkey{}), nullptr);
    MENUappendLine(b, 22, "Other", ctrlK);
    MENUsetMenuBarPosition(b, 10);
    EXPECT_EQ(commandOf(MENUfindKeyInBar(ctrlK)), 22);
    // Through a cascade: the submenu is searched first.
    qmenuref sub = make(7003);
    MENUappendLine(sub, 23, "Deep", qkey::qkeyChar('J', false, false, true));
    MENUappendLine(a, 24, "More");
    MENUsetSubmenu(a, 24, sub);
    EXPECT_EQ(commandOf(MENUfindKeyInBar(qkey::qkeyChar('J', false, false, true))), 23);
    // A menu whose title is disabled is skipped; busy does not count for event keys.
    busy = true;
    EXPECT_EQ(MENUfindKeyInBar(ctrlK), nullptr);
    qkey fromEvent = ctrlK;
    // The same key gives nothing while busy disables the titles; the event bit alone makes the
    // search pass over that and find 22 again.
    fromEvent.flags |= qkey::eventBit;
    EXPECT_EQ(commandOf(MENUfindKeyInBar(fromEvent)), 22);
    EXPECT_TRUE(MENUmatchesMnemonic(a, qkey::qkeyChar('m', false, false, false)));
}

TEST_F(Menus, FiftyLinesOnAnEightHundredPixelScreenOpenAsAList)
{
    qmenuref ref = make(7000);
    for (int i = 1; i <= 50; ++i)
        MENUappendLine(ref, i, "Line");
    qmenu* m = MENUfromRef(ref);
    // 50 lines of 21 pixels and 1 more make 1051, which is over a screen of 800 and under one of
    // 1200.
    EXPECT_EQ(MENUestimatedHeight(*m), 1051);
    EXPECT_TRUE(MENUopensAsList(*m, 800));
    EXPECT_FALSE(MENUopensAsList(*m, 1200));
    MENUappendLine(ref, 0, "");
    // A separator counts as a line of 21 less 17, so it adds only 4 and the height becomes 1055.
    EXPECT_EQ(MENUestimatedHeight(*m), 1051 + 21 - 17);
}

}  // namespace
