// Toolbar instances: where a class opens, finding open toolbars, moving between areas, a vertical
// area that refuses a toolbar, the docking constant, and the text of the open command.
#include "menus/tests/toollibrary.h"
#include "menus/menu.h"
#include "menus/toolinst.h"
#include "exec/tasks.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "platform/gdiscreen.h"

namespace {

// Each test writes a toolbar class into the fixture's library through toolfmt, opens it with
// TOOLopenInstance and checks the resulting toolinst, its window and the docking area it landed
// in. The class is saved before it is opened, because the instance takes its position and controls
// from the stored class. Docking areas and the list of open toolbars are shared state, so tests
// either close what they open or leave it to the fixture's TearDown. The last test needs none of
// this and only parses text.
class ToolInstances : public toollib::DockedToolLibrary {
protected:
    // Two buttons, and a combo box when asked; the class's stored position.
    void build(int position, bool combo = false)
    {
        toolfmt f(&lib, cls);
        for (int i = 1; i <= 2; ++i) {
            f.addLine(i);
            f.setKind(i, TOOLkindButton);
            f.setControlLong(i, TOOLctlActive, 1);
        }
        if (combo) {
            f.addLine(3);
            f.setKind(3, TOOLkindComboBox);
        }
        f.setDockPosition(position);
        f.saveClass(true);
    }
    // Returns null when the open is refused, since `made` starts null; the call's own return code
    // goes to `answer` if one is given. Without a name a null pointer is passed, not an empty
    // string.
    toolinst* open(toolbarfld* target = nullptr, const char* name = nullptr, int* answer = nullptr)
    {
        toolinst* made = nullptr;
        str255 n;
        n.set(name ? name : "", STRtagInternal);
        int a = TOOLopenInstance(CLASSREF{&lib, cls}, name ? &n : nullptr, target, nullptr, nullptr, true, nullptr,
                                 false, nullptr, INSTnoParameters, made);
        if (answer)
            *answer = a;
        return made;
    }
};

TEST_F(ToolInstances, AClassOpensWhereItsStoredPositionSays)
{
    struct {
        int stored, position;
    } cases[] = {{0, TOOLposTop}, {1, TOOLposTop}, {2, TOOLposBottom}, {3, TOOLposLeft}, {4, TOOLposRight},
                 {5, TOOLposFloating}};
    bool built = false;
    for (auto c : cases) {
        // build() adds lines to the class, so it runs for the first case only; later cases change
        // just the stored position and the toolbar keeps its two controls.
        if (!built)
            build(c.stored), built = true;
        {
            toolfmt f(&lib, cls);
            f.setDockPosition(c.stored);
        }
        toolinst* t = open();
        ASSERT_NE(t, nullptr) << c.stored;
        EXPECT_EQ(TOOLdockingPosition(*t), c.position) << c.stored;
        EXPECT_EQ(t->window->controls.size(), 2u);
        // The docking constant reads position + 1 (floating: 5).
        notationparams params(nullptr, nullptr, nullptr, 0);
        fldvalbuf r;
        ASSERT_TRUE(TOOLattribute(t, nullptr, TOOLpropDocked, 0, 0, params, r));
        bool ok = false;
        // Stored 0 and stored 1 both open at the top, so both read back the same constant: the
        // answer comes from where the toolbar is, not from the stored number.
        EXPECT_EQ(r.getLongConv(ok), c.position + 1);
        t->close(false);
        EXPECT_EQ(TOOLnextInstance(nullptr), nullptr);
        // Its area lost its only toolbar and hid again.
        if (c.position != TOOLposFloating) {
            EXPECT_FALSE(TOOLDOCKfield(c.position)->visible);
        }
    }
}

TEST_F(ToolInstances, AVerticalAreaRefusesAToolbarWithAComboBox)
{
    build(3, true);
    int answer = 0;
    EXPECT_EQ(open(nullptr, nullptr, &answer), nullptr);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(TOOLnextInstance(nullptr), nullptr);
    // An explicit target area overrides the stored left position, so the same class opens in the
    // horizontal top area.
    EXPECT_NE(open(TOOLDOCKfield(TOOLposTop)), nullptr);
}

TEST_F(ToolInstances, OpenToolbarsAreFoundByClassAndName)
{
    build(1);
    toolinst* first = open(nullptr, "Tools");
    toolinst* second = open(nullptr, "Second");
    ASSERT_TRUE(first && second);
    CLASSREF ref{&lib, cls};
    EXPECT_EQ(TOOLfindOpen(ref, true), first);
    str255 name;
    name.set("second", STRtagInternal);
    // The toolbar was opened as "Second" and is found as "second": the lookup by name ignores
    // case.
    EXPECT_EQ(TOOLfindByName(ref, name), second);
    // Two toolbars in the top area, side by side.
    EXPECT_EQ(second->window->rect.left, first->window->rect.right + 1);
    // Floating and back.
    TOOLsetDockingArea(*second, TOOLposFloating);
    EXPECT_EQ(TOOLdockingPosition(*second), TOOLposFloating);
    TOOLsetDockingArea(*second, TOOLposBottom);
    EXPECT_EQ(TOOLdockingPosition(*second), TOOLposBottom);
    EXPECT_TRUE(TOOLDOCKfield(TOOLposBottom)->visible);
    first->close(false);
    // The second toolbar is still open in the bottom area, yet the answer is null: with `true`, an
    // open instance of the class is not enough to be found.
    EXPECT_EQ(TOOLfindOpen(ref, true), nullptr);
}

TEST_F(ToolInstances, TaskBoundToolbarsShowOnlyWhileTheirTaskIsCurrent)
{
    build(1);
    TASKmakeDefault();
    taskinst* own = TASKdefault();
    ASSERT_NE(own, nullptr);
    // The toolbar is expected to belong to the task that is current when it opens, so the swap has
    // to come before open().
    TASKswapCurrentTask(own);
    toolinst* t = open();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->task, own);
    str255 otherName;
    otherName.set("Other", STRtagInternal);
    int32_t taskClass = 0;
    ASSERT_EQ(lib.createClass(otherName, INSTkindTask, taskClass), 0);
    taskinst* other = nullptr;
    ASSERT_EQ(TASKopen(CLASSREF{&lib, taskClass}, &otherName, nullptr, INSTnoParameters, nullptr, other), 0);
    TASKswapCurrentTask(other);
    fldvalbuf on, r;
    on.setLong(1);
    fldval* values[] = {&on};
    // From the other task: refused.
    RECREF fromOther;
    fromOther.initInstance(other, &lib, taskClass);
    notationparams asOther(nullptr, &fromOther, values, -1);
    // The call itself still returns true; the refusal shows only as 0 in the result and in the
    // unchanged flag.
    ASSERT_TRUE(TOOLattribute(t, nullptr, TOOLpropTaskBound, 9, 0, asOther, r));
    bool ok = false;
    EXPECT_EQ(r.getLongConv(ok), 0);
    EXPECT_FALSE(t->taskBound);
    // From its own task while the other is current: bound, and hidden at once.
    RECREF fromOwn;
    fromOwn.initInstance(own, &lib, 0);
    notationparams asOwn(nullptr, &fromOwn, values, -1);
    // The item passed in the parameters identifies the caller. The other task is still current
    // here, so permission follows the caller, while visibility follows the current task.
    ASSERT_TRUE(TOOLattribute(t, nullptr, TOOLpropTaskBound, 9, 0, asOwn, r));
    EXPECT_TRUE(t->taskBound);
    EXPECT_TRUE(t->flags & INSTprivate);
    EXPECT_TRUE(t->window->flags & TOOLWINhidden);
    EXPECT_TRUE(TOOLDOCKfield(TOOLposTop)->shown.empty());
    TASKswapCurrentTask(own);
    // The toolbar is closed before the default task is freed, because t->task points to that task.
    t->close(false);
    other->close(false);
    TASKfreeDefault();
}

// A control of an open toolbar answers the group that holds it, and the class keeps what a
// changed control shows: one radio button of a set checked, a container's width in its bounds.
TEST_F(ToolInstances, ControlItemsAnswerTheirGroupAndTheClassKeepsWhatTheyShow)
{
    {
        toolfmt f(&lib, cls);
        const int kinds[] = {TOOLkindButton, TOOLkindRadio, TOOLkindRadio, TOOLkindRadio, TOOLkindDropList,
                             TOOLkindRadio};
        for (int line = 1; line <= 6; ++line) {
            f.addLine(line);
            f.setKind(line, kinds[line - 1]);
            f.setControlLong(line, TOOLctlActive, 1);
        }
        f.setControlLong(2, TOOLctlChecked, 1);
        f.setControlLong(6, TOOLctlChecked, 1);  // a set of its own, behind the drop list
        f.setControlLong(5, TOOLctlWidth, 70);
        f.saveClass(true);
    }
    toolinst* t = open();
    ASSERT_NE(t, nullptr);
    // Calls a method on one control as notation would. A value is passed with count -1, no value
    // with count 0; the tests expect 1 as the answer to a handled call.
    auto call = [&](int line, int m1, int m2, fldval* value, fldval& r) {
        toolctrlitem item(t, line, nullptr, 0);
        fldval* values[] = {value};
        notationparams params(&item, nullptr, value ? values : nullptr, value ? -1 : 0);
        return item.callMethod(m1, m2, 0, params, r);
    };
    fldvalbuf r;
    ASSERT_EQ(call(3, NOTidGroup, 53, nullptr, r), 1);
    bool ok = false;
    EXPECT_EQ(r.getLongConv(ok), 6) << "the group's count is the toolbar's controls";
    ASSERT_EQ(call(1, NOTidGroup, NOTidAvailable, nullptr, r), 1);
    EXPECT_EQ(r.getLongConv(ok), 1);

    fldvalbuf on;
    on.setLong(1);
    ASSERT_EQ(call(4, TOOLpropChecked, 9, &on, r), 1);
    {
        // A new toolfmt made from the instance after the call reads what was kept, not a copy
        // taken earlier.
        toolfmt f(*t);
        EXPECT_EQ(f.controlLong(2, TOOLctlChecked), 0) << "the one checked before";
        EXPECT_EQ(f.controlLong(4, TOOLctlChecked), 1);
        EXPECT_EQ(f.controlLong(6, TOOLctlChecked), 1) << "another set";
    }
    // Widths are clamped to 40 to 450 rather than refused: 20 becomes 40, 1000 becomes 450, 120
    // stays, and the call answers 1 each time.
    struct {
        int32_t given, kept;
    } widths[] = {{20, 40}, {1000, 450}, {120, 120}};
    for (auto w : widths) {
        fldvalbuf v;
        v.setLong(w.given);
        ASSERT_EQ(call(5, TOOLpropWidth, 9, &v, r), 1);
        toolfmt f(*t);
        EXPECT_EQ(f.controlLong(5, TOOLctlWidth), w.kept) << w.given;
    }
    t->close(false);
}

TEST(ToolOpenText, TheTextIsReadFromItsEnd)
{
    struct {
        const char* text;
        const char* cls;
        const char* instance;
        int position;
        bool point;
        int x, y;
    } cases[] = {
        {"Tools", "Tools", "", -1, false, 0, 0},
        {"Tools/Second", "Tools", "Second", -1, false, 0, 0},
        {"Tools / Second ", "Tools", "Second", -1, false, 0, 0},
        {"Tools/kDockFloating/100/200", "Tools", "", 5, true, 100, 200},
        {"Tools/Second/kdockbottom", "Tools", "Second", 2, false, 0, 0},
        {"A//B", "A//B", "", -1, false, 0, 0},
        {"Tools/99999", "Tools", "99999", -1, false, 0, 0},
    };
    for (auto& c : cases) {
        // For "Tools/kDockFloating/100/200" the point (100, 200) comes off the end first, then the
        // docking constant, leaving "Tools" as the class and no instance name. Constants match in
        // any case and spaces around names are dropped. A lone trailing number such as 99999 is an
        // instance name, a double slash does not split, and position -1 means none was given.
        TOOLopenText t = TOOLparseOpenText(c.text);
        EXPECT_EQ(t.className, c.cls) << c.text;
        EXPECT_EQ(t.instanceName, c.instance) << c.text;
        EXPECT_EQ(t.position, c.position) << c.text;
        EXPECT_EQ(t.hasPoint, c.point) << c.text;
        if (c.point) {
            EXPECT_EQ(t.point.x, c.x);
            EXPECT_EQ(t.point.y, c.y);
        }
    }
}

}  // namespace
