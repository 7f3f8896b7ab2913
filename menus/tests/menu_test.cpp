// Menu objects: the line text syntax, building from numbered texts, the table and its collection,
// line editing and item identifiers, and cascades that would close a cycle.
#include "library/classref.h"
#include "menus/menucommands.h"
#include "menus/tests/fixture.h"

namespace {

using menutest::Fatal;
using menutest::Menus;

TEST_F(Menus, LineSyntaxReadsHelpCommandKeyStyleAndIcon)
{
    std::string ctrl = text(MENUtextCtrl);
    struct Case {
        const char* in;
        std::string text;
        int16_t command;
        std::string help;
        uint8_t keyCode;  // a Ctrl key's character, 0 for none
        uint8_t style;
        int16_t icon;
    } cases[] = {
        {"!help~&Open\\cO 12", "&Open\t" + ctrl + "O", 12, "help", 'O', 0, 0},
        {"12", "", 0, "", 0, 0, 0},               // two digits: no command, no text
        {"ab12", "ab", 12, "", 0, 0, 0},          // two letters keep their text
        {"12345", "12", 345, "", 0, 0, 0},        // the first two characters are never the number
        {"Open", "", 0, "", 0, 0, 0},             // no number at the end
        {"Open.", "", 0, "", 0, 0, 0},            // last character below "0"
        {"-\\cQ 45", "", 45, "", 'Q', 0, 0},      // a hidden line with its command and key
        {"Save*33", "Save", 33, "", 0, 0, 33},    // the command is the icon too
        {"Heavy<b 7", "Heavy", 7, "", 0, 1, 0},   // style bold
        {"Slant<I 8", "Slant", 8, "", 0, 2, 0},   // style italic
        {"Minus 64537", "Minus", -999, "", 0, 0, 0},
        {"no bang~Plain 3", "Plain", 3, "no bang", 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string t = c.in;
        MENUparsed p;
        MENUparseLineText(true, t, p);
        EXPECT_EQ(t, c.text) << c.in;
        EXPECT_EQ(p.command, c.command) << c.in;
        EXPECT_EQ(p.help, c.help) << c.in;
        EXPECT_EQ(p.key.code, c.keyCode) << c.in;
        if (c.keyCode) {
            EXPECT_TRUE(p.key.isCtrl()) << c.in;
        }
        EXPECT_EQ(p.style, c.style) << c.in;
        EXPECT_EQ(p.iconCommand, c.icon) << c.in;
    }
}

TEST_F(Menus, LineSyntaxSubmenuNumberFollowsTheLibraryOption)
{
    bool option = false;
    menutest::changeServices([&](MNUservices& s) { s.libOptionFlag = [&] { return option; }; });
    for (auto [flag, expected] : {std::pair{false, 7}, std::pair{true, 9}}) {
        option = flag;
        std::string t = "p7%9!Opens more~&More 20";
        MENUparsed p;
        MENUparseLineText(true, t, p);
        EXPECT_EQ(p.submenu, expected);
        EXPECT_EQ(p.help, "Opens more");
        EXPECT_EQ(t, "&More");
        EXPECT_EQ(p.command, 20);
    }
    std::string t = "p7!x~&More 20";
    MENUparsed p;
    MENUparseLineText(true, t, p, false);
    EXPECT_EQ(p.submenu, 0) << "the submenu is read only when asked for";
}

TEST_F(Menus, BuildingFromTextsJoinsSeparatorsAndHidesKeyOnlyLines)
{
    texts = {{500, "!Files~&Files"}, {501, "&New 1"},    {502, "-"},          {503, "-"},
             {504, "&Open\\cO 2"},   {505, "-\\cK 3"},   {506, "Gone 4"},     {507, "Grey 5"},
             {508, "- 64537"},       {509, "-"}};
    for (int i = 0; i <= 9; ++i)
        texts[100 + i] = texts[500 + i];  // the same lines as the standard menu 102
    states[4].hidden = true;
    states[5].disabled = true;
    states[1].checked = true;
    qmenuref ref;
    MENUloadBuiltin(ref, 7000, 500);
    qmenu* m = MENUfromRef(ref);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, "&Files");
    EXPECT_EQ(m->titleMnemonic, 'F');
    // New, one separator for two, Open, the key-only line 3, Gone, Grey; the line of -999 adds
    // nothing and the trailing separator goes.
    ASSERT_EQ(m->lineCount(), 6);
    EXPECT_EQ(m->lines[1].command, 1);
    EXPECT_TRUE(m->lines[2].separator);
    EXPECT_EQ(m->separatorCount, 2) << "the key-only line has no text either";
    EXPECT_EQ(m->lines[3].command, 2);
    EXPECT_EQ(m->lines[3].textNumber, 504);
    EXPECT_EQ(m->lines[4].command, 3);
    EXPECT_EQ(m->lines[4].place(), 0) << "hidden";
    EXPECT_EQ(m->lines[4].key.code, 'K');
    EXPECT_EQ(m->itemCount(), 5);
    EXPECT_FALSE(m->lines[1].checked) << "menus outside 102..117 do not ask the command states";

    // The standard menu 102 asks: 4 is hidden, 5 disabled, 1 checked.
    qmenuref standard;
    MENUloadBuiltin(standard, MENUfile, 0);
    qmenu* s = MENUfromRef(standard);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->baseText, 100);
    EXPECT_TRUE(s->builtinFilled);
    EXPECT_TRUE(s->lines[1].checked);
    EXPECT_EQ(MENUlineOfCommand(*s, 4), 0);
    EXPECT_FALSE(MENUisCommandEnabled(standard, 5));
}

TEST_F(Menus, ItemIdentifiersFollowInsertsDeletesAndHiddenLines)
{
    qmenuref ref = make(7000, {{1, "A"}, {2, "B"}});
    MENUappendLine(ref, 3, "Hidden", {}, true, false, true);
    MENUappendLine(ref, 4, "C");
    MENUinsertLine(ref, 1, 5, "X");
    qmenu* m = MENUfromRef(ref);
    auto places = [&] {
        std::vector<int> out;
        for (int i = 1; i <= m->lineCount(); ++i)
            out.push_back(m->lines[size_t(i)].place());
        return out;
    };
    EXPECT_EQ(places(), (std::vector<int>{1, 2, 3, 0, 4}));
    EXPECT_EQ(m->lines[2].itemId, (ref.slot << 8) | 2);
    MENUdeleteCommand(ref, 2);
    EXPECT_EQ(places(), (std::vector<int>{1, 2, 0, 3}));
    MENUinsertLine(ref, 0, 6, "First");
    MENUinsertLine(ref, 99, 7, "Last");  // no line carries 99: appended
    EXPECT_EQ(places(), (std::vector<int>{1, 2, 3, 0, 4, 5}));
    // Changing the text of a hidden line leaves it as it was.
    MENUsetText(ref, 3, "Shown now");
    EXPECT_EQ(MENUgetText(ref, 3), "Hidden");
    MENUsetText(ref, 4, "Renamed");
    EXPECT_EQ(MENUgetText(ref, 4), "Renamed");
    int32_t c = 0;
    std::vector<int32_t> order;
    while (MENUnextCommand(ref, c))
        order.push_back(c);
    EXPECT_EQ(order, (std::vector<int32_t>{6, 1, 5, 3, 4, 7}));
    c = 2;  // not in the menu: goes on from the first line with a greater command
    ASSERT_TRUE(MENUnextCommand(ref, c));
    EXPECT_EQ(c, 6);
}

TEST_F(Menus, TwentyFifthLineGrowsTheBlockToThirtyLines)
{
    qmenuref ref = make(7000);
    for (int i = 1; i <= 24; ++i)
        MENUappendLine(ref, i, "Line");
    EXPECT_EQ(MENUfromRef(ref)->lineRoom, 24);
    MENUappendLine(ref, 25, "Line");
    EXPECT_EQ(MENUfromRef(ref)->lineRoom, 30);
    EXPECT_EQ(MENUgetLineCount(ref), 25);
}

TEST_F(Menus, SeparatorsAreDisabledAndShortcutsShowTheirKeys)
{
    qmenuref ref = make(7000);
    MENUappendLine(ref, 0, "");
    qkey f5 = qkey::qkeyVirtual(5, true, false, false);
    MENUappendLine(ref, 8, "&Refresh", f5);
    qmenu* m = MENUfromRef(ref);
    EXPECT_TRUE(m->lines[1].separator);
    EXPECT_TRUE(m->lines[1].disabled);
    EXPECT_EQ(m->lines[2].text, "&Refresh\t" + text(MENUtextShift) + "F5");
    EXPECT_EQ(m->lines[2].mnemonic, 1);
    MENUsetKey(ref, 8, qkey::qkeyChar('R', false, true, true));
    EXPECT_EQ(m->lines[2].text, "&Refresh\t" + text(MENUtextCtrl) + text(MENUtextAlt) + "R");
    MENUsetKey(ref, 8, {});
    EXPECT_EQ(m->lines[2].text, "&Refresh");
    EXPECT_EQ(m->widestText, 7 * 7);
}

// The notation a menu line text writes a shortcut in: modifiers in a fixed order after a
// backslash, a function key always with the backslash, a plain character alone.
TEST(MenuShortcutText, ModifiersAndKeysReadInTheLineNotation)
{
    struct Case {
        qkey key;
        const char* text;
    };
    const Case cases[] = {
        {qkey::qkeyVirtual(5, true, false, true), "\\csF5"},
        {qkey::qkeyChar('a', false, false, true), "\\cA"},
        {qkey::qkeyVirtual(2, false, false, false), "\\F2"},
        {qkey::qkeyChar('q', false, false, false), "Q"},
        {qkey::qkeyChar('x', true, true, true), "\\csaX"},
        {qkey::qkeyVirtual(16, false, true, false), "\\aF16"},
        {qkey::qkeyVirtual(17, false, false, true), ""},  // not a function key
        {qkey{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MENUshortcutText(c.key), c.text) << c.text;
}

TEST_F(Menus, TheTwoHundredthMenuCollectsOnceThenStopsTheProgram)
{
    std::vector<qmenuref> held(MENUslots);
    for (int i = 0; i < MENUslots; ++i)
        MENUcreate(held[size_t(i)], MENUclassMenu, "m");
    EXPECT_EQ(MENUtableCount(), MENUslots);
    // One menu let go: the full table collects it and the new menu takes its slot.
    int16_t freed = held[10].slot;
    MENUrelease(held[10]);
    qmenuref extra;
    MENUcreate(extra, MENUclassMenu, "extra");
    EXPECT_EQ(extra.slot, freed);
    // Nothing to collect now: fatal error 1209.
    qmenuref more;
    try {
        MENUcreate(more, MENUclassMenu, "more");
        FAIL() << "no fatal error";
    } catch (const Fatal& f) {
        EXPECT_EQ(f.number, MENUerrTableFull);
    }
    EXPECT_EQ(more.slot, 0);
}

TEST_F(Menus, CreateFreshReportsAFullTableWithoutCollecting)
{
    std::vector<qmenuref> held(MENUslots);
    for (int i = 0; i < MENUslots; ++i)
        MENUcreate(held[size_t(i)], MENUclassMenu, "m");
    MENUrelease(held[0]);  // collectable, but a fresh menu does not wait for collection
    qmenuref fresh;
    EXPECT_THROW(MENUcreateFresh(fresh, MENUofferedEntries), Fatal);
}

TEST_F(Menus, ABarMenuIsNotCollectedUntilItLeavesTheBar)
{
    qmenuref ref = make(7000, {{1, "One"}});
    int16_t slot = ref.slot;
    MENUsetMenuBarPosition(ref, 10);
    MENUrelease(ref);
    MENUfreeUnused();
    ASSERT_NE(MENUinSlot(slot), nullptr);
    ASSERT_TRUE(MENUselect(ref, 7000));
    MENUsetMenuBarPosition(ref, 0);
    MENUrelease(ref);
    EXPECT_TRUE(MENUcollectPending());
    EXPECT_EQ(MENUfreeUnused(), 1);
    EXPECT_EQ(MENUinSlot(slot), nullptr);
    EXPECT_EQ(MENUtableCount(), 0) << "the count drops past empty top slots";
}

TEST_F(Menus, ReleasedSubmenuStaysWhileALineCascadesToIt)
{
    qmenuref parent = make(7000, {{1, "More"}});
    qmenuref child = make(7001, {{2, "Inner"}});
    int16_t childSlot = child.slot;
    MENUsetSubmenu(parent, 1, child);
    MENUrelease(child);
    MENUfreeUnused();
    ASSERT_NE(MENUinSlot(childSlot), nullptr);
    EXPECT_EQ(MENUinSlot(childSlot)->cascadeCount, 1);
    // The parent goes, and its submenu with it in the same collection.
    MENUrelease(parent);
    EXPECT_EQ(MENUfreeUnused(), 2);
    EXPECT_EQ(MENUinSlot(childSlot), nullptr);
}

TEST_F(Menus, ACascadeThatWouldCloseACycleAttachesTheCycleMenu)
{
    qmenuref a = make(7000, {{1, "To B"}, {3, "Self"}});
    qmenuref b = make(7001, {{2, "To A"}});
    MENUsetSubmenu(a, 1, b);
    EXPECT_TRUE(MENUfromRef(a)->submenus.test(b.slot));
    MENUsetSubmenu(b, 2, a);  // a already reaches b
    MENUsetSubmenu(a, 3, a);
    for (auto [menu, command] : {std::pair{b, 2}, std::pair{a, 3}}) {
        qmenuref sub;
        MENUgetSubmenu(menu, command, sub);
        ASSERT_NE(MENUfromRef(sub), nullptr);
        EXPECT_EQ(MENUfromRef(sub)->builtin, MENUcycle);
        EXPECT_EQ(MENUfromRef(sub)->title, "Menu");
        MENUrelease(sub);
    }
}

TEST_F(Menus, AMenuTextNamingItsOwnMenuGetsTheCycleMenu)
{
    texts = {{600, "Loop~Loop"}, {601, "p7000!~&Again 1"}, {602, "After 2"}};
    qmenuref ref;
    MENUloadBuiltin(ref, 7000, 600);
    qmenu* m = MENUfromRef(ref);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->lineCount(), 2);
    ASSERT_NE(MENUinSlot(m->lines[1].submenu), nullptr);
    EXPECT_EQ(MENUinSlot(m->lines[1].submenu)->builtin, MENUcycle);
}

TEST_F(Menus, ReferencesCountAndSelectFindsByNumber)
{
    qmenuref a;
    EXPECT_FALSE(MENUcreate(a, 7000, "A"));
    qmenuref b;
    EXPECT_TRUE(MENUcreate(b, 7000, "other title")) << "an existing built-in menu is selected";
    EXPECT_TRUE(MENUsameMenu(a, b));
    EXPECT_EQ(MENUfromRef(a)->refCount, 2);
    qmenuref c;
    MENUassignRef(c, a);
    EXPECT_EQ(MENUfromRef(a)->refCount, 3);
    MENUrelease(b);
    MENUrelease(c);
    EXPECT_FALSE(MENUcollectPending());
    EXPECT_EQ(b.slot, 0);
    EXPECT_FALSE(MENUsameMenu(b, c)) << "two empty references are not the same menu";
    // A reference of 0 answers nothing and changes nothing.
    qmenuref none;
    EXPECT_EQ(MENUappendLine(none, 1, "x"), 0);
    EXPECT_EQ(MENUgetText(none, 0), "");
    EXPECT_FALSE(MENUisCommandEnabled(none, 0));
}

}  // namespace

// A "*" name in method text stands for the standard menu that a window's menu bar would take by
// that name or number; any other name is left to the class search.
TEST_F(Menus, AStarNameInMethodTextIsTheStandardMenuOfThatNameOrNumber)
{
    struct Case {
        const char* name;
        int32_t menu;  // 0: none
    } cases[] = {
        {"*Edit", MENUedit}, {"*file", MENUfile}, {"*117", MENUhelp}, {"*103", 0},
        {"*99", 0},          {"*Nothing", 0},     {"Edit", 0},        {"*", 0},
    };
    for (const Case& c : cases) {
        CLASSREF out;
        out.number = -5;
        const str255 name(c.name, STRtagInternal);
        EXPECT_EQ(MENUfindBuiltinClass(name, out), c.menu != 0) << c.name;
        if (c.menu) {
            EXPECT_EQ(out.number, c.menu) << c.name;
            EXPECT_EQ(out.library, nullptr) << c.name;
        } else {
            EXPECT_EQ(out.number, -5) << c.name << ": a name of none changed the reference";
        }
    }
}
