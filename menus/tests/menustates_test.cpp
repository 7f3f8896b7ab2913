// Edit command states from the focused field, the front-window restriction, and menu help.
#include "core/services.h"
#include "menus/menucommands.h"
#include "menus/services.h"
#include "menus/tests/fixture.h"
#include "platform/framebar.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace {

using menutest::Menus;

// A field or window that answers 1038 by filling the record, or does not answer.
struct Answerer {
    // By default the field and the window are asked but refuse, so a test that sets nothing runs
    // the case where nobody answers.
    bool answers = false;
    // Counts every message sent here, including those that are refused.
    int asked = 0;
    // May stay empty: the message then counts as answered and the record keeps its values. The
    // record's real type depends on kind, so a fill has to check kind before it casts.
    std::function<void(uintptr_t kind, void* record)> fill;
};

class MenuStates : public Menus {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        // Changing a copy of the installed table keeps whatever the base SetUp put there; only the
        // three members below are replaced.
        MNUservices s = MNUserviceTable();
        s.targetField = [this] { return static_cast<void*>(&field); };
        s.topParent = [this](void*) { return static_cast<void*>(&window); };
        s.send = [](void* who, uint32_t message, uintptr_t kind, void* record) {
            // The cast holds because targetField and topParent hand out nothing but the fixture's
            // own Answerer objects.
            auto* a = static_cast<Answerer*>(who);
            ++a->asked;
            if (message != MENUmsgEditStates || !a->answers)
                return false;
            if (a->fill)
                a->fill(kind, record);
            return true;
        };
        MNUsetServices(std::move(s));
        // The tests below show how an entry is read. "&Undo\\cZ 1" becomes the line text "&Undo",
        // a tab, the Ctrl text and "Z", for command 1. A part before "~" is help, and "\\C" makes
        // a Ctrl+C shortcut just as "\\cZ" makes Ctrl+Z.
        texts = {{125, "Edit~&Edit"},       {126, "&Undo\\cZ 1"},       {127, "-"},
                 {128, "Cu&t\\cX 2"},       {129, "&Copy\\C 3"},       {130, "&Paste\\cV 4"},
                 {131, "Clear 5"},          {132, "Select all 6"},      {133, "!Finds text~&Find... 3000"},
                 {134, "Find next 3004"},   {135, "Insert 9000"},       {136, "-"},
                 {137, "Link 134"},         {138, "-"},                 {139, "Paste special 9100"},
                 {29070, "Other 9019"}};
    }
    qmenuref editMenu()
    {
        qmenuref ref;
        MENUloadBuiltin(ref, MENUedit, 0);
        MENUsetMenuBarPosition(ref, 40);
        return ref;
    }
    Answerer field, window;
};

TEST_F(MenuStates, AFieldThatDoesNotAnswerLeavesItsWindowToAnswer)
{
    qmenuref edit = editMenu();
    window.answers = true;
    window.fill = [](uintptr_t kind, void* record) {
        // ASSERT_EQ leaves only this lambda, not the test, but it does so before the record is
        // cast to the wrong type.
        ASSERT_EQ(kind, MENUeditStandard);
        auto* r = static_cast<MENUeditStates*>(record);
        // The arrays start at zero while commands start at 1. Command 2 is not touched here, which
        // is why it is expected to be disabled below.
        r->enable[0] = true;        // command 1
        r->texts[0] = "Undo typing";
    };
    MENUeditStates record = MENUnewEditStates();
    ASSERT_TRUE(MENUaskTarget(MENUeditStandard, &record));
    // One call each shows that the refusal by the field passes the question on and that nobody is
    // asked twice.
    EXPECT_EQ(field.asked, 1);
    EXPECT_EQ(window.asked, 1);
    MENUapplyEditStates(&record);
    qmenu* m = MENUfromRef(edit);
    int undo = MENUlineOfCommand(*m, 1);
    EXPECT_EQ(m->lines[size_t(undo)].text, "Undo typing\t" + text(MENUtextCtrl) + "Z") << "keeps its shortcut";
    EXPECT_TRUE(MENUisCommandEnabled(edit, 1));
    EXPECT_FALSE(MENUisCommandEnabled(edit, 2));
}

TEST_F(MenuStates, WhenNobodyAnswersEveryEditLineHasItsDefaultTextAndIsDisabled)
{
    qmenuref edit = editMenu();
    // Without this change the row for command 2 would pass even if applying the record never
    // restored the default text.
    MENUsetText(edit, 2, "Cut the thing");
    MENUeditStates record = MENUnewEditStates();
    EXPECT_FALSE(MENUaskTarget(MENUeditStandard, &record));
    MENUapplyEditStates(&record);
    qmenu* m = MENUfromRef(edit);
    std::string ctrl = text(MENUtextCtrl);
    struct Case {
        int32_t command;
        std::string text;
    } cases[] = {{1, "&Undo\t" + ctrl + "Z"}, {2, "Cu&t\t" + ctrl + "X"}, {3, "&Copy\t" + ctrl + "C"},
                 {4, "&Paste\t" + ctrl + "V"}, {5, "Clear"}, {6, "Select all"}, {9100, "Paste special"}};
    for (const Case& c : cases) {
        int line = MENUlineOfCommand(*m, c.command);
        ASSERT_NE(line, 0) << c.command;
        EXPECT_EQ(m->lines[size_t(line)].text, c.text) << c.command;
        EXPECT_TRUE(m->lines[size_t(line)].disabledByField) << c.command;
    }
    EXPECT_TRUE(MENUisCommandEnabled(edit, MENUcmdFind)) << "search is allowed by default";
}

TEST_F(MenuStates, OfferedEntriesMakeAFreshSubmenu)
{
    qmenuref edit = editMenu();
    MENUeditStates record = MENUnewEditStates();
    record.offers[1] = {"As picture", true};
    // This offer is only a flag; its text "Other" comes from string 29070.
    record.offer9019 = true;
    MENUapplyEditStates(&record);
    qmenuref sub;
    MENUgetSubmenu(edit, MENUcmdPasteSpecial, sub);
    ASSERT_NE(MENUfromRef(sub), nullptr);
    EXPECT_EQ(MENUfromRef(sub)->builtin, MENUofferedEntries);
    EXPECT_EQ(MENUcommandOfLine(sub, 1), 9016);
    EXPECT_EQ(MENUgetText(sub, 9016), "As picture");
    EXPECT_EQ(MENUgetText(sub, MENUcmdOffered9019), "Other");
    MENUrelease(sub);
    MENUapplyEditStates(&record);  // again: the old submenu is replaced, not doubled
    int count = 0;
    // Slots count from 1 up to and including the table count, and one may be empty, hence the null
    // test before builtin is read.
    for (int s = 1; s <= MENUtableCount(); ++s)
        count += MENUinSlot(s) && MENUinSlot(s)->builtin == MENUofferedEntries;
    EXPECT_EQ(count, 1);
    // A new record offers nothing, so applying it must take the submenu away; slot 0 in the
    // reference means there is none.
    record = MENUnewEditStates();
    MENUapplyEditStates(&record);
    MENUgetSubmenu(edit, MENUcmdPasteSpecial, sub);
    EXPECT_EQ(sub.slot, 0);
}

TEST_F(MenuStates, AFrontWindowThatRestrictsMenusDisablesSearchAndMostTitles)
{
    qmenuref edit = editMenu();
    qmenuref runtimeEdit = make(MENUeditRuntime), tools = make(MENUtools), file = make(MENUfile),
             free = make(7000);
    MENUsetMenuBarPosition(runtimeEdit, 41);
    MENUsetMenuBarPosition(tools, 42);
    MENUsetMenuBarPosition(file, 10);
    MENUsetMenuBarPosition(free, 350);
    bool restricts = true, allows = false;
    // The services read restricts and allows by reference, so flipping a variable later changes
    // the answer without installing them again.
    menutest::changeServices([&](MNUservices& s) {
        s.frontWindow = [&](bool& r) {
            r = restricts;
            return true;
        };
        s.field1050 = [&] { return allows; };
        // With this fixed at true, only the restriction can disable the find next command.
        s.findCanContinue = [] { return true; };
    });
    // Updates the bar first, so each call reflects the current flags. The result follows the order
    // edit, runtimeEdit, tools, file, free; in the first check the 2s therefore belong to tools
    // and file.
    auto titles = [&] {
        MENUupdateBar(true);
        std::vector<int> out;
        for (qmenuref r : {edit, runtimeEdit, tools, file, free})
            out.push_back(MENUfromRef(r)->barState);
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<int>{0, 0, 2, 2, 0}));
    EXPECT_FALSE(MENUisCommandEnabled(edit, MENUcmdFind));
    EXPECT_FALSE(MENUisCommandEnabled(edit, MENUcmdFindNext));
    allows = true;
    EXPECT_EQ(titles(), (std::vector<int>{0, 0, 0, 2, 0})) << "106 when its field allows it";
    restricts = false;
    EXPECT_EQ(titles(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(MENUisCommandEnabled(edit, MENUcmdFind));
    EXPECT_TRUE(MENUisCommandEnabled(edit, MENUcmdFindNext));
}

TEST_F(MenuStates, TheMenuModeFlagRestrictsTheMenusOfTheWholeProgram)
{
    qmenuref edit = editMenu();
    menutest::changeServices([](MNUservices& s) {
        // Reads the shell on each call, so setting the flag after installation takes effect at
        // once.
        s.restrictedByApp = [] { return APPshell().menuRestricted; };
        s.findCanContinue = [] { return true; };
    });
    APPsetMenuModeFlag(true);
    EXPECT_TRUE(MENUrestricted());
    EXPECT_FALSE(MENUisCommandEnabled(edit, MENUcmdFind));
    EXPECT_FALSE(MENUisCommandEnabled(edit, MENUcmdFindNext));
    // The flag lives outside the fixture and has to be cleared here. The checks before it are
    // EXPECTs, so a failure does not skip this call.
    APPsetMenuModeFlag(false);
    EXPECT_FALSE(MENUrestricted());
    EXPECT_TRUE(MENUisCommandEnabled(edit, MENUcmdFind));
    EXPECT_TRUE(MENUisCommandEnabled(edit, MENUcmdFindNext));
}

TEST_F(MenuStates, StatusHelpIsThePartBeforeTheTilde)
{
    qmenuref edit = editMenu();
    qmenu* m = MENUfromRef(edit);
    // "!Finds text~&Find... 3000" gives the help without its leading "!"; the topic below comes
    // from the other half, without "&" and the dots.
    EXPECT_EQ(MENUgetLineHelp(edit, MENUlineOfCommand(*m, MENUcmdFind)), "Finds text");
    EXPECT_EQ(MENUgetLineHelp(edit, MENUlineOfCommand(*m, 1)), "") << "no tilde: no help";
    EXPECT_EQ(MENUgetLineHelp(edit, 0), "Edit");
    EXPECT_EQ(MENUlineTopic(edit, MENUlineOfCommand(*m, MENUcmdFind)), "Find");
    std::string shown;
    menutest::changeServices([&](MNUservices& s) { s.statusBar = [&](const std::string& help) { shown = help; }; });
    // Takes the line's item id, not its command or line number, so the line is looked up first.
    MENUshowStatusHelp(m->lines[size_t(MENUlineOfCommand(*m, MENUcmdFind))].itemId);
    EXPECT_EQ(shown, "Finds text");

    // Where the menu layer is provided, the help shows in the frame's status line.
    const SVCservices core = SVCserviceTable();
    const PLATservices platform = PLATserviceTable();
    const MNUservices menus = MNUserviceTable();
    MENUprovideServices();
    menutest::changeServices([&](MNUservices& s) { s.text = menus.text; });  // the test's texts
    MENUshowStatusHelp(m->lines[size_t(MENUlineOfCommand(*m, MENUcmdFind))].itemId);
    EXPECT_EQ(WNDstatusText(), "Finds text");
    // A line without help must clear the status text left by the call before.
    MENUshowStatusHelp(m->lines[size_t(MENUlineOfCommand(*m, 1))].itemId);
    EXPECT_EQ(WNDstatusText(), "");
    SVCsetServices(core);
    PLATsetServices(platform);
    MNUsetServices(menus);
}

TEST_F(MenuStates, DesignEditLinesFollowTheStateBits)
{
    // Strings 191 to 193 carry no shortcuts, while 104, 105 and 109 do. The texts expected at the
    // end include shortcuts, so they depend on the second group.
    texts[190] = "Edit~Edit";
    texts[191] = "Cut 78";
    texts[192] = "Copy 77";
    texts[193] = "Paste 75";
    texts[104] = "Cut\\cX 78";
    texts[105] = "Paste\\cV 75";
    texts[109] = "Copy\\C 77";
    qmenuref design;
    MENUloadBuiltin(design, MENUdesignEdit, 0);
    MENUsetMenuBarPosition(design, 20);
    field.answers = true;
    field.fill = [](uintptr_t kind, void* record) {
        ASSERT_EQ(kind, MENUeditDesign);
        auto* r = static_cast<MENUdesignEditStates*>(record);
        r->bits = 2;  // copy only
        // Given without a shortcut; the expected result still ends in Ctrl+C, as in string 109.
        r->text77 = "Copy field";
    };
    // This single call both asks the field and applies its answer, steps the earlier tests make
    // separately.
    MENUupdateCommandStates();
    EXPECT_FALSE(MENUisCommandEnabled(design, 78));
    EXPECT_TRUE(MENUisCommandEnabled(design, 77));
    EXPECT_FALSE(MENUisCommandEnabled(design, 75));
    EXPECT_EQ(MENUgetText(design, 77), "Copy field\t" + text(MENUtextCtrl) + "C");
    EXPECT_EQ(MENUgetText(design, 78), "Cut\t" + text(MENUtextCtrl) + "X") << "the default text";
}

}  // namespace
