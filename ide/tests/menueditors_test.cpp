// The menu and toolbar class editors over a real library on the headless display: opened from the
// class browser's editor request (once per class), their lines and controls read back from the
// classes after each change, the toolbar editor's selection, stepping, deleting and moving.
#include <algorithm>

#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include "app/startup.h"
#include "core/config.h"
#include "core/file.h"
#include "core/queue.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/classbrowser/classeditor.h"
#include "ide/menueditors/menueditor.h"
#include "ide/menueditors/tooleditor.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "menus/menu.h"
#include "menus/menuclass.h"
#include "menus/menueditfields.h"
#include "menus/menuinst.h"
#include "menus/toolfmt.h"
#include "menus/tooldock.h"
#include "menus/toolinst.h"
#include "menus/toolwindow.h"
#include "windows/messageboxes.h"

namespace {

class MenuEditors : public idetest::DataMaintDisplayTest {
protected:
    MenuEditors()
    {
        sources = {{"mTools.cls", "class mTools\nkind menu\ntitle &Tools\nline Options\ntext &Options\nline Sort\n"
                                  "text &Sort\n"},
                   {"mEmpty.cls", "class mEmpty\nkind menu\ntitle Empty\n"},
                   {"mToolsMore.cls", "class mToolsMore\nkind menu\nsuperclass mTools\nline Find\ntext &Find\n"},
                   {"tEdit.cls", "class tEdit\nkind toolbar\ntitle Edit\ncontrol button bCut\ntext Cut\n"},
                   {"tNav.cls", "class tNav\nkind toolbar\ntitle Navigate\ncontrol button bBack\ntext Back\n"
                                "control button bNext\ntext Next\ncontrol separator sGap\ncontrol button bHome\n"
                                "text Home\n"},
                   {"tNavMore.cls", "class tNavMore\nkind toolbar\nsuperclass tNav\ntitle More\ncontrol button bFind\n"
                                    "text Find\n"}};
    }

    void setUpBeforeDisplay() override { APPregisterLayers(); }

    void setUpTest() override
    {
        MSGsetAnswerer([this](const MSGbox&) { return answer; });
        FILEsetProgramFolder(dir.string());
        ASSERT_EQ(CFGload(), 0);
    }

    void closeWindows() override { PRPcloseWindow(); }

    void releaseAfterDisplay() override
    {
        CFGclose();
        FILEsetProgramFolder("");
    }

    CLASSREF classOf(const char* name)
    {
        CLASSREF cls;
        int kind = 0;
        EXPECT_TRUE(CLASSREF::findByName(cls, internalText(name), library.get(), false, &kind)) << name;
        return cls;
    }
    std::vector<std::string> menuLines(const CLASSREF& cls)
    {
        int error = 0;
        menufmt f(cls.library, cls.number, &error);
        std::vector<std::string> out;
        for (int32_t line = 1; line <= f.lineCountOf(); ++line)
            out.push_back(f.detokenise(f.getTextCalc(line)));
        return out;
    }
    std::vector<std::string> controlNames(const CLASSREF& cls)
    {
        int error = 0;
        toolfmt f(cls.library, cls.number, &error);
        std::vector<std::string> out;
        for (int line = 1; line <= f.lineCount(); ++line) {
            str255 name;
            f.getLineName(line, name);
            out.push_back(textOf(name));
        }
        return out;
    }
    tooleditor* openToolbar()
    {
        const CLASSREF cls = classOf("tNav");
        EXPECT_EQ(EDITREQopenDesign(cls, 0), 0);
        tooleditor* e = TOOLEDfind(cls);
        EXPECT_NE(e, nullptr);
        return e;
    }
    int answer = 6;  // Yes
};

}  // namespace

TEST_F(MenuEditors, TheEditorRequestOpensOneMenuEditorPerClassWithTheClassesLines)
{
    const CLASSREF tools = classOf("mTools");
    ASSERT_EQ(EDITREQopenDesign(tools, 0), 0);
    menueditor* e = MNUfindEditor(tools);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(EDITREQclassHasEditor(tools.library, tools.number));
    ASSERT_NE(e->bar(), nullptr);
    EXPECT_EQ(e->bar()->entryCount(), 1);
    EXPECT_EQ(e->bar()->titleText(1), "&Tools");
    ASSERT_NE(e->list(), nullptr);
    EXPECT_EQ(e->list()->getLineCount(), 2);
    // Asked again, the same editor comes to the front with the line asked for.
    ASSERT_EQ(EDITREQopenDesign(tools, 2), 0);
    EXPECT_EQ(MNUfindEditor(tools), e);
    EXPECT_EQ(e->list()->getCurrentLine(), 2);
    EXPECT_FALSE(e->selectLine(9));
}

TEST_F(MenuEditors, AMenuWithoutLinesTakesOneFromTheContextMenuAndRevertBringsTheSavedClassBack)
{
    const CLASSREF empty = classOf("mEmpty");
    ASSERT_EQ(MNUopenEditor(empty, 0), 0);
    menueditor* e = MNUfindEditor(empty);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->list(), nullptr);
    EXPECT_EQ(e->list()->getLineCount(), 0);
    qmenuref ref;
    MENUloadBuiltin(ref, MNUEDcontextMenu, MNUEDcontextMenu);
    e->buildContextMenu(ref);
    EXPECT_TRUE(MENUisCommandEnabled(ref, 12));
    EXPECT_FALSE(MENUisCommandEnabled(ref, MNUEDcmdLineMethods));
    MENUrelease(ref);
    ASSERT_TRUE(e->command(12));
    EXPECT_EQ(menuLines(empty).size(), 1u);
    ASSERT_TRUE(e->list()->setLineText("Refresh", 1));
    EXPECT_EQ(menuLines(empty), std::vector<std::string>{"Refresh"});
    // The class was never saved with the line: reverting (confirmed) drops it again.
    ASSERT_TRUE(e->command(MNUEDcmdRevert));
    EXPECT_TRUE(menuLines(empty).empty());
    EXPECT_EQ(e->list()->getLineCount(), 0);
    // Saved, the line stays through a revert.
    ASSERT_TRUE(e->command(12));
    ASSERT_TRUE(e->list()->setLineText("Refresh", 1));
    ASSERT_TRUE(e->command(MNUEDcmdSave));
    ASSERT_TRUE(e->command(MNUEDcmdRevert));
    EXPECT_EQ(menuLines(empty), std::vector<std::string>{"Refresh"});
}

TEST_F(MenuEditors, TestingTheMenuInstallsItAsEditedAndTestingAgainTakesItOut)
{
    const CLASSREF tools = classOf("mTools");
    ASSERT_EQ(MNUopenEditor(tools, 0), 0);
    menueditor* e = MNUfindEditor(tools);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->list()->setLineText("Re&number", 1));
    const auto testLine = [&] {
        qmenuref ref;
        MENUloadBuiltin(ref, MNUEDcontextMenu, MNUEDcontextMenu);
        e->buildContextMenu(ref);
        const std::string text = MENUgetText(ref, MNUEDcmdTest);
        MENUrelease(ref);
        return text;
    };
    EXPECT_EQ(testLine(), "Test the menu");
    // The line changed in the editor, unsaved, is in the menu installed.
    ASSERT_TRUE(e->command(MNUEDcmdTest));
    ASSERT_TRUE(e->tested());
    menuinst* installed = MNUfindDefault(tools, false, nullptr);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(MENUgetText(installed->menu, MENUcommandOfLine(installed->menu, 1)), "Re&number");
    EXPECT_EQ(testLine(), "Remove the tested menu");
    ASSERT_TRUE(e->command(MNUEDcmdTest));
    EXPECT_FALSE(e->tested());
    EXPECT_EQ(testLine(), "Test the menu");
}

TEST_F(MenuEditors, TheToolbarEditorShowsTheClassesControlsAndStepsThroughThem)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->design(), nullptr);
    const std::vector<toolobject*> controls = e->design()->allControls();
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(e->selected, 0);
    // Right with nothing selected takes the first, Left the last; steps stop at the ends.
    struct Step {
        int32_t from;
        int direction;
        size_t expected;
    } steps[] = {{0, 1, 0}, {0, -1, 3}, {controls[1]->id, 1, 2}, {controls[3]->id, 1, 3}, {controls[0]->id, -1, 0}};
    for (const Step& s : steps) {
        e->selected = s.from;
        e->step(s.direction);
        EXPECT_EQ(e->selected, controls[s.expected]->id) << "from " << s.from << " by " << s.direction;
    }
    e->select(controls[2]->id);
    EXPECT_EQ(e->selectedLine(), 3);
}

TEST_F(MenuEditors, DeletingAControlAsksTakesItsLineAndSelectsTheNext)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    const CLASSREF cls = e->cls;
    e->select(e->design()->allControls()[1]->id);
    answer = 7;  // No: nothing goes
    EXPECT_FALSE(e->deleteSelected(true));
    EXPECT_EQ(controlNames(cls).size(), 4u);
    answer = 6;
    ASSERT_TRUE(e->deleteSelected(true));
    EXPECT_EQ(controlNames(cls), (std::vector<std::string>{"bBack", "sGap", "bHome"}));
    ASSERT_EQ(e->design()->allControls().size(), 3u);
    EXPECT_EQ(e->selectedLine(), 2);  // the separator that followed
    // The last control deleted leaves nothing selected; with nothing selected Delete beeps.
    e->select(e->design()->allControls()[2]->id);
    ASSERT_TRUE(e->deleteSelected(false));
    EXPECT_EQ(e->selected, 0);
    EXPECT_FALSE(e->deleteSelected(false));
}

TEST_F(MenuEditors, AControlMovesToWhereItIsDropped)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    const CLASSREF cls = e->cls;
    struct Case {
        int from;
        int position;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 5, {"bNext", "sGap", "bHome", "bBack"}},  // past the last: after it
        {4, 1, {"bBack", "bNext", "sGap", "bHome"}},  // back before the first
        {2, 4, {"bBack", "sGap", "bNext", "bHome"}},  // before the control at the place
    };
    for (const Case& c : cases) {
        e->select(e->design()->allControls()[size_t(c.from - 1)]->id);
        ASSERT_TRUE(e->moveOrCopy(c.position, nullptr)) << c.from << " to " << c.position;
        EXPECT_EQ(controlNames(cls), c.expected) << c.from << " to " << c.position;
        EXPECT_EQ(e->design()->allControls().size(), 4u);
    }
    // Dropped onto its own place, nothing moves.
    e->select(e->design()->allControls()[0]->id);
    EXPECT_FALSE(e->moveOrCopy(1, nullptr));
    // A point left of every control's right edge is place 1; beyond them all, the count + 1.
    toolwindow* t = e->design();
    EXPECT_EQ(e->dropPosition(qpoint{int16_t(t->rect.left + 1), 5}), 1);
    EXPECT_EQ(e->dropPosition(qpoint{int16_t(t->rect.left + t->allControls().back()->rect.right + 5), 5}), 5);
}

TEST_F(MenuEditors, AControlIsAddedInItsKindBeforeTheControlAtThePlaceNamedAndSelected)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    const CLASSREF cls = e->cls;
    // The context menu offers every kind under its Add line.
    qmenuref ref;
    MENUloadBuiltin(ref, TOOLEDcontextMenu, TOOLEDcontextMenu);
    e->buildContextMenu(ref);
    EXPECT_TRUE(MENUisCommandEnabled(ref, TOOLEDcmdAdd));
    qmenuref kinds;
    MENUgetSubmenu(ref, TOOLEDcmdAdd, kinds);
    EXPECT_EQ(MENUgetLineCount(kinds), TOOLkindPattern + 1);
    EXPECT_EQ(MENUgetText(kinds, TOOLEDcmdAddKind + TOOLkindDropList, false), "Drop list");
    MENUrelease(kinds);
    MENUrelease(ref);

    struct Case {
        int position, kind;
        int line;       // where it lands in the class
        int32_t width;  // its stored width (0: none)
        const char* name;  // the class's, its kind's and its ident's
    } cases[] = {
        {2, TOOLkindDropList, 2, TOOLEDnewFieldWidth, "tnav_droplist_1005"},  // before the second control
        {9, TOOLkindCheck, 6, 0, "tnav_check_1006"},                          // past the last: at the end
        {1, TOOLkindComboBox, 1, TOOLEDnewFieldWidth, "tnav_combo_1007"},
    };
    for (const Case& c : cases) {
        const size_t before = controlNames(cls).size();
        ASSERT_TRUE(e->addControl(c.position, c.kind)) << c.kind;
        int error = 0;
        toolfmt f(cls.library, cls.number, &error);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(f.lineCount(), int(before) + 1);
        EXPECT_EQ(f.kind(c.line), c.kind);
        EXPECT_EQ(f.controlLong(c.line, TOOLctlActive), 1);
        EXPECT_EQ(f.controlLong(c.line, TOOLctlWidth), c.width);
        str255 name;
        f.getLineName(c.line, name);
        EXPECT_EQ(textOf(name), c.name);
        EXPECT_EQ(e->selectedLine(), c.line);
        EXPECT_EQ(e->design()->allControls().size(), before + 1);
    }
    EXPECT_EQ(controlNames(cls)[1], "bBack");
    // An editor that may not change the class beeps and adds nothing.
    e->readOnly = true;
    EXPECT_FALSE(e->addControl(1, TOOLkindButton));
    EXPECT_EQ(controlNames(cls).size(), 7u);
}

TEST_F(MenuEditors, AControlDroppedFromAnotherToolbarEditorIsCopiedThereAndSelected)
{
    tooleditor* nav = openToolbar();
    ASSERT_NE(nav, nullptr);
    const CLASSREF edit = classOf("tEdit");
    ASSERT_EQ(TOOLEDopen(edit, 0), 0);
    tooleditor* e = TOOLEDfind(edit);
    ASSERT_NE(e, nullptr);
    // Nothing selected over there: nothing to copy.
    EXPECT_FALSE(e->moveOrCopy(1, nav));
    nav->select(nav->design()->allControls()[1]->id);
    ASSERT_TRUE(e->moveOrCopy(1, nav));
    EXPECT_EQ(controlNames(edit), (std::vector<std::string>{"bNext", "bCut"}));
    EXPECT_EQ(e->selectedLine(), 1);
    EXPECT_EQ(e->design()->allControls()[0]->shownLabel(), "Next");
    // Past the last control: at the end; the source keeps its controls.
    ASSERT_TRUE(e->moveOrCopy(9, nav));
    EXPECT_EQ(controlNames(edit), (std::vector<std::string>{"bNext", "bCut", "bNext"}));
    EXPECT_EQ(controlNames(nav->cls).size(), 4u);
}

TEST_F(MenuEditors, AControlAddedIsStoredWithTheClassWhenTheEditorCloses)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    const CLASSREF cls = e->cls;
    const auto dropHeldCopy = [&] {
        int error = 0;
        toolfmt f(cls.library, cls.number, &error);
        ASSERT_EQ(error, 0);
        f.release();  // the class as the library stores it is read next
    };
    // Not stored yet: the library's copy has no such control.
    ASSERT_TRUE(e->addControl(1, TOOLkindButton));
    dropHeldCopy();
    EXPECT_EQ(controlNames(cls).size(), 4u);
    e->reload();
    ASSERT_TRUE(e->addControl(1, TOOLkindButton));
    ASSERT_TRUE(e->canClose(1, 0));
    dropHeldCopy();
    EXPECT_EQ(controlNames(cls).size(), 5u);
}

TEST_F(MenuEditors, AFieldControlsWidthIsDraggedAtItsRightEdgeBetween40And450Pixels)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->addControl(9, TOOLkindDropList));
    const int line = e->selectedLine();
    ASSERT_EQ(line, 5);
    tooleditdock& dock = *e->dock();
    const os::Win win = FLDgetHwnd(&dock);
    const auto storedWidth = [&] {
        int error = 0;
        toolfmt f(e->cls.library, e->cls.number, &error);
        return f.controlLong(line, TOOLctlWidth);
    };
    struct Case {
        int32_t grabFromRight;  // how far left of the right edge the press is
        int32_t dropWidth;      // the width the pointer is let go at
        int32_t stored;
    } cases[] = {
        {0, 120, 120},
        {2, 20, TOOLminContainerWidth},
        {1, 1000, TOOLmaxContainerWidth},
        {10, 200, TOOLmaxContainerWidth},  // too far inside: no handle, the width stays
    };
    for (const Case& c : cases) {
        toolwindow* t = e->design();
        toolobject* box = t->findControl(e->design()->allControls()[4]->id, true);
        ASSERT_NE(box, nullptr);
        const int32_t left = t->rect.left + box->rect.left, right = t->rect.left + box->rect.right;
        const int16_t y = int16_t(t->rect.top + box->rect.top + 5);
        const qkey none;
        dock.mouseEvent(win, FLDmLeftDown, none, qpoint{int16_t(right - c.grabFromRight), y}, false);
        dock.mouseEvent(win, FLDmMouseMove, none, qpoint{int16_t(left + c.dropWidth / 2), y}, false);
        dock.mouseEvent(win, FLDmLeftUp, none, qpoint{int16_t(left + c.dropWidth - 1), y}, false);
        EXPECT_EQ(storedWidth(), c.stored) << c.grabFromRight << " " << c.dropWidth;
        EXPECT_EQ(controlNames(e->cls).size(), 5u);  // a width drag moves no control
    }
}

TEST_F(MenuEditors, EditorsShowTheirClassAfreshWhenItChangesElsewhere)
{
    const CLASSREF tools = classOf("mTools");
    ASSERT_EQ(MNUopenEditor(tools, 0), 0);
    tooleditor* t = openToolbar();
    ASSERT_NE(t, nullptr);
    const CLASSREF nav = t->cls;
    {
        int error = 0;
        menufmt f(tools.library, tools.number, &error);
        ASSERT_EQ(error, 0);
        ASSERT_NE(f.addLine(3), 0);
        toolfmt g(nav.library, nav.number, &error);
        ASSERT_EQ(error, 0);
        g.deleteLine(1);
    }
    EDITREQrefreshEditors(tools.library, tools.number);
    EDITREQrefreshEditors(nav.library, nav.number);
    ASSERT_NE(MNUfindEditor(tools)->list(), nullptr);
    EXPECT_EQ(MNUfindEditor(tools)->list()->getLineCount(), 3);
    ASSERT_NE(t->design(), nullptr);
    EXPECT_EQ(t->design()->allControls().size(), 3u);
}

// A control's text set in the property inspector reaches the class, and the design toolbar shows
// it once the assignment is over (the control kept its old label).
TEST_F(MenuEditors, AControlsTextSetInTheInspectorShowsOnTheDesignToolbar)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    e->select(e->design()->allControls()[1]->id);
    PRPgrid* grid = PRPcurrent();
    ASSERT_NE(grid, nullptr);
    fldvalbuf text;
    text.setChar(str255("Forward", STRtagInternal), 0);
    ASSERT_TRUE(PRPassignValue(text, *grid, 444, 0, false));
    EVTmainQueue()->process();
    ASSERT_NE(e->design(), nullptr);
    EXPECT_EQ(e->design()->allControls()[1]->shownLabel(), "Forward");
    EXPECT_EQ(e->design()->findControl(e->selected, true), e->design()->allControls()[1]) << "the selection stays";
}

TEST_F(MenuEditors, ShiftF8OpensTheSelectedControlsMethodsAndBeepsWithoutOne)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    const auto editorsOn = [&] {
        int n = 0;
        MEDforEachEditor([&](methodeditor& m) {
            n += m.cls.library == e->cls.library && m.cls.number == e->cls.number;
            return true;
        });
        return n;
    };
    const qkey shiftF8 = qkey::qkeyVirtual(8, true, false, false);
    e->dock()->keyEvent(FLDgetHwnd(e->dock()), FLDmKeyDown, shiftF8, false);
    EXPECT_EQ(editorsOn(), 0);
    // A separator has no methods either.
    e->select(e->design()->allControls()[2]->id);
    EXPECT_FALSE(e->openSelectedMethods());
    e->select(e->design()->allControls()[0]->id);
    e->dock()->keyEvent(FLDgetHwnd(e->dock()), FLDmKeyDown, shiftF8, false);
    EXPECT_EQ(editorsOn(), 1);
}

TEST_F(MenuEditors, F8InTheMenuEditorOpensTheClassesMethodsAndShiftF8TheCurrentLinesNotAShortcut)
{
    const CLASSREF tools = classOf("mTools");
    ASSERT_EQ(MNUopenEditor(tools, 0), 0);
    fldmenueditlist* list = MNUfindEditor(tools)->list();
    ASSERT_NE(list, nullptr);
    const auto editorsOn = [&] {
        int n = 0;
        MEDforEachEditor([&](methodeditor& m) {
            n += m.cls.library == tools.library && m.cls.number == tools.number;
            return true;
        });
        return n;
    };
    const auto press = [&](bool shift) {
        list->keyEvent(FLDgetHwnd(list), FLDmKeyDown, qkey::qkeyVirtual(8, shift, false, false), false);
    };
    // No line current: Shift+F8 has no line to open.
    press(true);
    EXPECT_EQ(editorsOn(), 0);
    list->setCurrentLine(1, true);
    press(true);
    EXPECT_EQ(editorsOn(), 1);
    int error = 0;
    menufmt f(tools.library, tools.number, &error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(f.getKey(1, 1).empty()) << "F8 became the line's shortcut";
    MEDforEachEditor([](methodeditor& m) { return FLDcloseWindow(&m, false, 3), true; });
    ASSERT_EQ(editorsOn(), 0);
    press(false);
    EXPECT_EQ(editorsOn(), 1);
}

TEST_F(MenuEditors, TheInspectorListsThePropertiesOfTheSelectedControlsKindNotAMenuLines)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    const auto listed = [&](int control) {
        e->select(control < 0 ? 0 : e->design()->allControls()[size_t(control)]->id);
        PRPgrid* grid = PRPcurrent();
        return grid && grid->entries.size() == 1 ? grid->entries.front().ids : std::vector<int16_t>{};
    };
    const auto has = [](const std::vector<int16_t>& ids, int16_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    // The separator (the third control): its name, 441 and 1157 only.
    EXPECT_EQ(listed(2), (std::vector<int16_t>{1, 441, 1157}));
    // A button: its text, no check state and none of a menu line's own (its cascade, 577).
    const std::vector<int16_t> button = listed(0);
    EXPECT_TRUE(has(button, 444));
    EXPECT_FALSE(has(button, 571));
    EXPECT_FALSE(has(button, 577));
    EXPECT_EQ(button, TOOLEDpropertyList(e->cls, 1));
    // Nothing selected: the class's, from its name and description on.
    const std::vector<int16_t> ofClass = listed(-1);
    ASSERT_GE(ofClass.size(), 3u);
    EXPECT_EQ(ofClass[1], 102);
    EXPECT_EQ(TOOLEDpropertyList(e->cls, 99), ofClass);
}

// The menu and toolbar editors are class editors like the others: found among a class's design
// editors, and closed when they become active over a class deleted behind their back.
TEST_F(MenuEditors, TheEditorsAreTheClasssDesignEditorsAndCloseWhenItIsDeleted)
{
    const CLASSREF tools = classOf("mTools");
    ASSERT_EQ(MNUopenEditor(tools, 0), 0);
    tooleditor* t = openToolbar();
    ASSERT_NE(t, nullptr);
    const CLASSREF nav = t->cls;
    menueditor* m = MNUfindEditor(tools);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(classeditor::nextEditor(nullptr, tools.library, tools.number, CLASSEDgroupDesign), m);
    EXPECT_EQ(classeditor::nextEditor(nullptr, nav.library, nav.number, CLASSEDgroupDesign), t);
    EXPECT_EQ(classeditor::nextEditor(m, tools.library, tools.number, CLASSEDgroupDesign), nullptr)
        << "one editor for the menu class";

    ASSERT_EQ(tools.library->deleteClass(tools.number), 0);
    m->activate(true);
    EXPECT_TRUE(!m->windowObject || m->windowObject->closed) << "the deleted class's editor stays open";
    EXPECT_EQ(classeditor::nextEditor(nullptr, tools.library, tools.number, CLASSEDgroupDesign), nullptr);
    t->activate(true);
    EXPECT_TRUE(t->windowObject && !t->windowObject->closed) << "the toolbar's editor closed with the menu's";
}

TEST_F(MenuEditors, InheritedControlsShowAndAreInspectedButNotMovedDeletedOrChanged)
{
    const CLASSREF cls = classOf("tNavMore"), base = classOf("tNav");
    ASSERT_EQ(EDITREQopenDesign(cls, 0), 0);
    tooleditor* e = TOOLEDfind(cls);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->design(), nullptr);
    // The superclass's four controls come first, then the class's own.
    std::vector<toolobject*> shown = e->design()->allControls();
    ASSERT_EQ(shown.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(TOOLEDisInherited(shown[i]->id)) << i;
    EXPECT_FALSE(TOOLEDisInherited(shown[4]->id));
    CLASSREF owner;
    int line = 0;
    bool inherited = false;
    ASSERT_TRUE(e->resolveControl(shown[1]->id, owner, line, inherited));
    EXPECT_TRUE(inherited);
    EXPECT_EQ(owner.number, base.number);
    EXPECT_EQ(line, 2);

    // Selected and inspected as the superclass has it, locked against change.
    e->select(shown[1]->id);
    EXPECT_EQ(e->selectedLine(), 0);
    ASSERT_NE(PRPcurrent(), nullptr);
    ASSERT_EQ(PRPcurrent()->entries.size(), 1u);
    EXPECT_TRUE(PRPcurrent()->entries.front().locked);
    EXPECT_EQ(PRPcountLocked(*PRPcurrent()), 1);
    // Deleting or moving it beeps and changes neither class.
    EXPECT_FALSE(e->deleteSelected(false));
    EXPECT_FALSE(e->moveOrCopy(6, nullptr));
    // Nor is it copied onto another toolbar's editor.
    const CLASSREF edit = classOf("tEdit");
    ASSERT_EQ(TOOLEDopen(edit, 0), 0);
    ASSERT_NE(TOOLEDfind(edit), nullptr);
    EXPECT_FALSE(TOOLEDfind(edit)->moveOrCopy(1, e));
    EXPECT_EQ(controlNames(edit), (std::vector<std::string>{"bCut"}));
    e->select(shown[1]->id);
    EXPECT_EQ(controlNames(cls), (std::vector<std::string>{"bFind"}));
    EXPECT_EQ(controlNames(base), (std::vector<std::string>{"bBack", "bNext", "sGap", "bHome"}));
    // Its methods are the superclass's (the line has none yet: the editor opens on it all the same).
    int onBase = 0;
    e->openSelectedMethods();
    MEDforEachEditor([&](methodeditor& m) {
        onBase += m.cls.number == base.number && m.cls.library == base.library;
        return true;
    });
    EXPECT_EQ(onBase, 1);
    // Its events are shown from its own class: a message says so.
    std::string said;
    MSGsetAnswerer([&](const MSGbox& box) {
        said = box.message;
        return 1;
    });
    EXPECT_FALSE(e->showEvents());
    EXPECT_NE(said.find("superclass"), std::string::npos) << said;
    // Its own class opens in its editor with the control selected there.
    ASSERT_TRUE(e->command(TOOLEDcmdOpenOwner));
    tooleditor* up = TOOLEDfind(base);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->selectedLine(), 2);

    // Added between two inherited controls, a control goes before the next own one; the own
    // control selected again is inspected unlocked.
    ASSERT_TRUE(e->addControl(3, TOOLkindButton));
    ASSERT_EQ(controlNames(cls).size(), 2u);
    EXPECT_EQ(controlNames(cls)[1], "bFind");
    shown = e->design()->allControls();
    ASSERT_EQ(shown.size(), 6u);
    e->select(shown[5]->id);
    EXPECT_EQ(e->selectedLine(), 2);
    EXPECT_FALSE(PRPcurrent()->entries.front().locked);
    // Moved before the inherited controls, it lands before the first own line.
    ASSERT_TRUE(e->moveOrCopy(1, nullptr));
    EXPECT_EQ(controlNames(cls)[0], "bFind");
}

TEST_F(MenuEditors, TestingTheToolbarOpensItAsEditedAndTestingAgainClosesIt)
{
    // The frame's docking areas, where the toolbar opens.
    TOOLDOCKcreate();
    struct Areas {
        ~Areas() { TOOLDOCKdestroy(); }
    } areas;
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    const auto testLine = [&] {
        qmenuref ref;
        MENUloadBuiltin(ref, TOOLEDcontextMenu, TOOLEDcontextMenu);
        e->buildContextMenu(ref);
        const std::string text = MENUgetText(ref, TOOLEDcmdTest);
        MENUrelease(ref);
        return text;
    };
    EXPECT_EQ(testLine(), "Test the toolbar");
    // A control added in the editor, unsaved, is on the toolbar opened.
    ASSERT_TRUE(e->addControl(5, TOOLkindButton));
    ASSERT_TRUE(e->command(TOOLEDcmdTest));
    toolinst* open = TOOLfindOpen(e->cls, false);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->window, nullptr);
    EXPECT_EQ(open->window->allControls().size(), 5u);
    EXPECT_EQ(testLine(), "Remove the tested toolbar");
    ASSERT_TRUE(e->command(TOOLEDcmdTest));
    EXPECT_FALSE(e->tested());
    EXPECT_EQ(testLine(), "Test the toolbar");
}

TEST_F(MenuEditors, TheDisplayOptionsResizeTheDesignToolbarAndAreKeptWithTheWindowsPlace)
{
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    const CLASSREF cls = e->cls;
    const auto size = [&] {
        toolwindow* t = e->design();
        return t ? std::pair<int, int>{t->rect.right - t->rect.left, t->rect.bottom - t->rect.top} : std::pair<int, int>{};
    };
    const auto checked = [&](int command) {
        qmenuref ref;
        MENUloadBuiltin(ref, TOOLEDcontextMenu, TOOLEDcontextMenu);
        e->buildContextMenu(ref);
        qmenuref sub;
        MENUgetSubmenu(ref, TOOLEDcmdShow, sub);
        const bool on = MENUfromRef(sub) && MENUisChecked(sub, command);
        MENUrelease(sub);
        MENUrelease(ref);
        return on;
    };
    // The area starts with its own defaults; each command turns its option over.
    const TOOLoptions start = e->dock()->area.options;
    ASSERT_FALSE(start.largeIcons);
    const auto small = size();
    EXPECT_EQ(checked(TOOLEDcmdLabels), start.showLabels);
    ASSERT_TRUE(e->command(TOOLEDcmdLargeIcons));
    EXPECT_GT(size().second, small.second) << "large icons make the row taller";
    EXPECT_TRUE(checked(TOOLEDcmdLargeIcons));
    ASSERT_TRUE(e->command(TOOLEDcmdLabels));
    EXPECT_NE(checked(TOOLEDcmdLabels), start.showLabels);
    const auto both = size();
    EXPECT_NE(both, small);
    // Kept with the window's place, the options come back in the next editor.
    ASSERT_TRUE(e->command(TOOLEDcmdKeepSettings));
    FLDcloseWindow(e, false, 3);
    const tooleditor* closed = e;
    EXPECT_EQ(TOOLEDfind(cls), nullptr) << "a closed editor is not found while it waits to be deleted";
    ASSERT_EQ(EDITREQopenDesign(cls, 0), 0);
    e = TOOLEDfind(cls);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e, closed) << "a new editor, not the closed one";
    EXPECT_EQ(size(), both);
    EXPECT_TRUE(checked(TOOLEDcmdLargeIcons));
    EXPECT_NE(checked(TOOLEDcmdLabels), start.showLabels);
    ASSERT_TRUE(e->command(TOOLEDcmdLargeIcons));
    ASSERT_TRUE(e->command(TOOLEDcmdLabels));
    EXPECT_EQ(size(), small) << "turned back";
    EXPECT_TRUE(e->command(TOOLEDcmdKeepSettings));  // the next editor starts as this one did
}

// An editor whose place was kept ("Keep the window's place") opens there: it is not centred over
// the place it was given.
TEST_F(MenuEditors, AnEditorOpensWhereItsWindowsPlaceWasKept)
{
    const CFGrect kept{12, 14, 12 + 420, 14 + 260};
    CFGsetRect(TOOLEDsettingsGroup, kept);
    tooleditor* e = openToolbar();
    ASSERT_NE(e, nullptr);
    qrect r;
    XWNDgetWindowRect(e->windowObject, r);
    EXPECT_EQ(r.left, kept.left);
    EXPECT_EQ(r.top, kept.top);
    CFGsetRect(TOOLEDsettingsGroup, CFGrect{});
}

TEST_F(MenuEditors, InheritedMenuLinesAreInspectedLockedAndOpenInTheirOwnClass)
{
    const CLASSREF cls = classOf("mToolsMore"), base = classOf("mTools");
    ASSERT_EQ(EDITREQopenDesign(cls, 0), 0);
    menueditor* e = MNUfindEditor(cls);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->list(), nullptr);
    ASSERT_EQ(e->list()->getLineCount(), 3);
    const auto lineState = [&](int command) {
        qmenuref ref;
        MENUloadBuiltin(ref, MNUEDcontextMenu, MNUEDcontextMenu);
        e->buildContextMenu(ref);
        const qmenu* m = MENUfromRef(ref);
        const bool on = m && MENUlineOfCommand(*m, command) > 0 && MENUisCommandEnabled(ref, command);
        MENUrelease(ref);
        return on;
    };
    // The class's own line: inspected unlocked; "Open the line in its own class" is off.
    e->list()->setCurrentLine(3, true);
    e->inspect();
    ASSERT_NE(PRPcurrent(), nullptr);
    EXPECT_FALSE(PRPcurrent()->entries.front().locked);
    EXPECT_FALSE(lineState(MNUEDcmdOpenOwner));
    EXPECT_TRUE(lineState(MNUEDcmdLineMethods));

    // An inherited line: locked, its methods and its editor are its own class's.
    e->list()->setCurrentLine(2, true);
    e->inspect();
    EXPECT_TRUE(PRPcurrent()->entries.front().locked);
    EXPECT_TRUE(lineState(MNUEDcmdOpenOwner));
    EXPECT_TRUE(lineState(MNUEDcmdLineMethods));
    e->command(MNUEDcmdLineMethods);
    int onBase = 0;
    MEDforEachEditor([&](methodeditor& m) {
        onBase += m.cls.number == base.number && m.cls.library == base.library;
        return true;
    });
    EXPECT_EQ(onBase, 1);
    ASSERT_TRUE(e->command(MNUEDcmdOpenOwner));
    menueditor* up = MNUfindEditor(base);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(up->list(), nullptr);
    EXPECT_EQ(up->list()->getCurrentLine(), 2);
    EXPECT_EQ(up->list()->getLineCount(), 2);
    EXPECT_EQ(menuLines(base), (std::vector<std::string>{"&Options", "&Sort"}));
    EXPECT_EQ(menuLines(cls), (std::vector<std::string>{"&Find"}));
    // With the own line current the command only beeps.
    e->list()->setCurrentLine(3, true);
    EXPECT_FALSE(e->command(MNUEDcmdOpenOwner));
}

TEST_F(MenuEditors, TheDesignFileCommandsSaveRevertAndInspectTheEditedClass)
{
    const CLASSREF empty = classOf("mEmpty");
    ASSERT_EQ(MNUopenEditor(empty, 0), 0);
    menueditor* e = MNUfindEditor(empty);
    ASSERT_NE(e, nullptr);
    const auto request = [&](int code) { return e->eventProc(FLDgetHwnd(e), FLDmEditCommand, MNUEDfileGroup, code, 0); };
    ASSERT_TRUE(e->command(12));
    ASSERT_TRUE(e->list()->setLineText("Refresh", 1));
    // Revert (answered yes) drops the unsaved line.
    EXPECT_EQ(request(MNUEDfileRevert), 1);
    EXPECT_TRUE(menuLines(empty).empty());
    // Saved, it stays through a revert.
    ASSERT_TRUE(e->command(12));
    ASSERT_TRUE(e->list()->setLineText("Refresh", 1));
    EXPECT_EQ(request(MNUEDfileSave), 1);
    EXPECT_EQ(request(MNUEDfileRevert), 1);
    EXPECT_EQ(menuLines(empty), std::vector<std::string>{"Refresh"});
    // Answered no, a revert changes nothing.
    ASSERT_TRUE(e->list()->setLineText("Reload", 1));
    answer = 7;
    EXPECT_EQ(request(MNUEDfileRevert), 1);
    EXPECT_EQ(menuLines(empty), std::vector<std::string>{"Reload"});
    PRPcloseWindow();
    EXPECT_EQ(request(MNUEDfileInspector), 1);
    EXPECT_NE(PRPcurrent(), nullptr);
    // Other groups and codes are not the editor's.
    EXPECT_EQ(request(9), 0);
}

// A line added, typed or deleted in a superclass's editor shows at once in the open editor of a
// class built on it, whose own line stays current, and the typing editor keeps the focus.
TEST_F(MenuEditors, ASubclassesEditorShowsItsSuperclassesLinesAsTheyAreChanged)
{
    const CLASSREF cls = classOf("mToolsMore"), base = classOf("mTools");
    ASSERT_EQ(MNUopenEditor(cls, 0), 0);
    menueditor* below = MNUfindEditor(cls);
    ASSERT_NE(below, nullptr);
    below->list()->setCurrentLine(3, true);
    ASSERT_EQ(MNUopenEditor(base, 0), 0);
    menueditor* up = MNUfindEditor(base);
    ASSERT_NE(up, nullptr);
    fldmenueditlist* list = up->list();
    list->setCurrentLine(2, true);
    list->keyEvent(FLDgetHwnd(list), FLDmKeyDown, qkey::qkeyVirtual(VCHenter, false, false, false), false);
    list->keyEvent(FLDgetHwnd(list), FLDmKeyDown, qkey::qkeyChar('Z', false, false, false), false);
    ASSERT_EQ(below->list()->getLineCount(), 4);
    EXPECT_EQ(below->list()->getLineText(3), "Z");
    EXPECT_EQ(below->list()->getCurrentLine(), 4);
    EXPECT_EQ(below->list()->getLineText(4), "&Find");
    EXPECT_EQ(FLDfocusField(), static_cast<fldbasic*>(list));
    list->deleteLine(1);
    ASSERT_EQ(below->list()->getLineCount(), 3);
    EXPECT_EQ(below->list()->getLineText(1), "&Sort");
    EXPECT_EQ(below->list()->getCurrentLine(), 3);
}
