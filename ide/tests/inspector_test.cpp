// The property inspector's model over real class items: the property lists and tabs of a window
// class, a file class and a code class; reading values as the grid shows them; committing one
// and several objects; the rules of several inspected objects; holding, freezing, detaching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/config.h"
#include "core/services.h"
#include "fields/field.h"
#include "ide/components/libmanager.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectortext.h"
#include "ide/tests/inspectorfixture.h"
#include "library/classformat.h"
#include "library/libfile.h"
#include "notation/item.h"
#include "notation/memberitems.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

std::vector<std::string> lineNames(const PRPgrid& g)
{
    std::vector<std::string> out;
    for (const PRPline& l : g.lines)
        out.push_back(l.name);
    return out;
}

std::vector<int> rowIds(const PRPgrid& g)
{
    std::vector<int> out;
    for (const PRProw& r : g.rows)
        if (r.id)
            out.push_back(r.id);
    return out;
}

class Inspector : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        window = makeClass("wCustomer", 2);
        other = makeClass("wOrder", 2);
        file = makeClass("fAccount", 1);
        code = makeClass("cTools", 7);
    }
    PRPgrid& inspect(int32_t number, int kind, bool replace = true)
    {
        PRPinspect(ctx, this, 0, classItem(number, kind), nullptr, replace, false, false);
        return *PRPcurrent();
    }
    std::string valueText(PRPgrid& g, int id)
    {
        fldvalbuf v;
        PRPgetValue(v, g, id, 0, nullptr);
        return text(v);
    }
    int32_t window = 0, other = 0, file = 0, code = 0;
};

TEST_F(Inspector, ClassKindsHaveTheirListsAndTabsInTheOrderTheirGroupsOccur)
{
    struct {
        int32_t* number;
        int kind;
        std::vector<std::string> tabs;
    } cases[] = {
        // The class's one method (990) has no notation name: it shows no blank line, and so no
        // Methods tab of its own.
        {&window, 2, {"General", "Text", "Appearance"}},
        {&file, 1, {"General"}},
        {&code, 7, {"General"}},
    };
    for (const auto& c : cases) {
        PRPgrid& g = inspect(*c.number, c.kind);
        std::vector<std::string> captions;
        for (const PRPtab& t : g.tabs)
            captions.push_back(t.caption);
        EXPECT_EQ(captions, c.tabs) << c.kind;
        // The general tab is shown, its lines sorted by name, the first one current.
        EXPECT_EQ(g.currentTab, 1);
        EXPECT_EQ(g.currentLine, 1);
        std::vector<std::string> names = lineNames(g);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << c.kind;
        // Every class shows the general class properties first; a class line never shows 956
        // without descending from its kind's root.
        const std::vector<int> ids = rowIds(g);
        ASSERT_GE(ids.size(), 16u);
        EXPECT_EQ(ids[0], 1);
        EXPECT_EQ(ids[15], 25);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 956), 0) << c.kind;
    }
}

TEST_F(Inspector, RowRoomAndTheUnsortedOption)
{
    PRPgrid& g = inspect(window, 2);
    EXPECT_EQ(g.rowRoom, 300);
    // Off: the lines keep the order of the property list.
    ASSERT_TRUE(PRPcommand(PRPoptSorted));
    std::vector<std::string> names = lineNames(g);
    std::vector<std::string> inListOrder;
    for (const PRProw& r : g.rows)
        if (r.id && NOTpropertyInfo(r.id).tabGroup == PRPtabGeneral) {
            str255 n;
            NOTgetItemName(r.id, n);
            inListOrder.emplace_back(reinterpret_cast<const char*>(n.chars()), std::size_t(n.length()));
        }
    EXPECT_EQ(names, inListOrder);
    ASSERT_TRUE(PRPcommand(PRPoptSorted));
    names = lineNames(g);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(Inspector, SelectingAPropertyShowsItsTab)
{
    PRPgrid& g = inspect(window, 2);
    PRPshowProperty(416);  // a colour: the appearance tab
    ASSERT_GT(g.currentTab, 0);
    EXPECT_EQ(g.tabs[std::size_t(g.currentTab - 1)].group, 2);
    const PRProw* row = PRPlineRow(g, g.currentLine);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, 416);
}

// An object let go of and shown again (a design window made anew does that) comes back on the
// tab it was shown on; an object that has no such tab starts on its first. A component that
// changed its list is heard of only for an object the inspector shows.
TEST_F(Inspector, AnObjectShownAgainAfterADetachKeepsItsTab)
{
    PRPgrid& g = inspect(window, 2);
    PRPshowProperty(416);
    const int group = g.tabs[std::size_t(g.currentTab - 1)].group;
    ASSERT_NE(g.currentTab, 1);
    PRPdetach(this);
    PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, true, false, false);
    ASSERT_GT(g.currentTab, 0);
    EXPECT_EQ(g.tabs[std::size_t(g.currentTab - 1)].group, group);
    const PRProw* row = PRPlineRow(g, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(g.info(row->id).tabGroup, group);

    EXPECT_FALSE(PRPcomponentChanged(&g, nullptr));
    notationitem* shown = g.entries.front().item;
    PRPshowProperty(416);
    EXPECT_TRUE(PRPcomponentChanged(nullptr, shown));
    ASSERT_NE(PRPlineRow(g, g.currentLine), nullptr);
    EXPECT_EQ(PRPlineRow(g, g.currentLine)->id, 416) << "the current property stays current";
}

TEST_F(Inspector, ReadingAndCommittingAValue)
{
    PRPgrid& g = inspect(window, 2);
    fldvalbuf title;
    title.setChar(internal("Customers"), 0);
    ASSERT_TRUE(PRPassignValue(title, g, 400, 0, false));
    EXPECT_TRUE(g.refresh);
    EXPECT_EQ(valueText(g, 400), "Customers");
    PRProwState state;
    fldvalbuf v;
    PRPgetValue(v, g, 400, 0, &state);
    EXPECT_EQ(state.assignable, 1);
    EXPECT_EQ(state.inherited, 0);
    // A method is not read (it would run) and cannot be assigned; nor can a hidden value.
    PRPgetValue(v, g, 990, 0, &state);
    EXPECT_EQ(state.assignable, 0);
    EXPECT_EQ(state.method, 1);
    PRPgetValue(v, g, 154, 0, &state);
    EXPECT_EQ(state.hidden, 1);
    EXPECT_EQ(state.assignable, 0);
    // The change stamp is never assignable, and an assignment to it is refused.
    PRPgetValue(v, g, 141, 0, &state);
    EXPECT_EQ(state.assignable, 0);
    fldvalbuf n;
    n.setLong(5);
    EXPECT_FALSE(PRPassignValue(n, g, 141, 0, false));
}

TEST_F(Inspector, SeveralObjectsShowOnlyCommonRowsAndDifferingValuesAsEmpty)
{
    PRPgrid& g = inspect(window, 2);
    PRPinspect(ctx, this, 0, classItem(other, 2), nullptr, false, false, false);
    ASSERT_EQ(g.entries.size(), 2u);
    fldvalbuf a, b;
    a.setChar(internal("One"), 0);
    b.setChar(internal("Two"), 0);
    // Each object alone.
    {
        PRPgrid single;
        PRPaddEntry(single, ctx, 0, classItem(window, 2), nullptr, true, false);
        ASSERT_TRUE(PRPassignValue(a, single, 400, 0, false));
        PRPaddEntry(single, ctx, 0, classItem(other, 2), nullptr, true, false);
        ASSERT_TRUE(PRPassignValue(b, single, 400, 0, false));
    }
    fldvalbuf v;
    PRPgetValue(v, g, 400, 0, nullptr);
    EXPECT_EQ(v.type(), PRPtypeDiffering);
    // One value for both: they read the same again.
    ASSERT_TRUE(PRPassignValue(a, g, 400, 0, false));
    EXPECT_EQ(valueText(g, 400), "One");
    // A window and a file class: the window's own properties have no row.
    PRPinspect(ctx, this, 0, classItem(file, 1), nullptr, false, false, false);
    const std::vector<int> ids = rowIds(g);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 400), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2), 1);
    // A property that may not be edited for several objects is not assignable.
    PRProwState state;
    PRPgetValue(v, g, 145, 0, &state);
    EXPECT_EQ(state.assignable, 0);
    // Copying needs exactly one object.
    EXPECT_FALSE(PRPcommandEnabled(PRPcmdCopy));
}

TEST_F(Inspector, ARefusalLeavesEveryObjectUnchanged)
{
    PRPgrid& g = inspect(window, 2);
    PRPinspect(ctx, this, 0, classItem(other, 2), nullptr, false, false, false);
    fldvalbuf a;
    a.setChar(internal("Same"), 0);
    ASSERT_TRUE(PRPassignValue(a, g, 400, 0, false));
    // A class that is gone cannot take the value: the other keeps its old one.
    ASSERT_EQ(lib->deleteClass(other), 0);
    fldvalbuf b;
    b.setChar(internal("Changed"), 0);
    EXPECT_FALSE(PRPassignValue(b, g, 400, 0, false));
    PRPgrid first;
    PRPaddEntry(first, ctx, 0, classItem(window, 2), nullptr, true, false);
    EXPECT_EQ(valueText(first, 400), "Same");
}

TEST_F(Inspector, HoldFreezeDetachAndRedraw)
{
    PRPbeginSelection(true);
    PRPgrid& g = *PRPcurrent();
    PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, false, false, false);
    PRPinspect(ctx, this, 0, classItem(other, 2), nullptr, false, false, false);
    // Held: entries grow without rows.
    EXPECT_EQ(g.entries.size(), 2u);
    EXPECT_TRUE(g.rows.empty());
    PRPendSelection();
    EXPECT_FALSE(g.rows.empty());
    str255 title;
    PRPupdateTitle(g, title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title.chars()), std::size_t(title.length())), "2 objects");

    // A property without a line redraws nothing; one with a line redraws that line.
    g.redrawn.clear();
    PRPpropertyChanged(9999, true);
    EXPECT_TRUE(g.redrawn.empty());
    PRPpropertyChanged(1, true);
    EXPECT_EQ(g.redrawn.size(), 1u);

    // Frozen: another object changes nothing; unfreezing does not rebuild.
    ASSERT_TRUE(PRPcommand(PRPcmdFreeze));
    PRPinspect(ctx, &title, 0, classItem(file, 1), nullptr, true, false, false);
    EXPECT_EQ(g.entries.size(), 2u);
    EXPECT_EQ(PRPgetInspected(), this);
    ASSERT_TRUE(PRPcommand(PRPcmdFreeze));
    EXPECT_EQ(g.entries.size(), 2u);

    // Detaching another object changes nothing; detaching this one empties the grid.
    PRPdetach(&title);
    EXPECT_EQ(g.entries.size(), 2u);
    PRPdetach(this);
    EXPECT_TRUE(g.entries.empty());
    EXPECT_TRUE(g.lines.empty());
    EXPECT_EQ(PRPgetInspected(), nullptr);
}

// A component field asks the inspector to redraw one of its rows, or to show it again: only the
// field the inspector shows is followed, and showing it again keeps what is shown.
TEST_F(Inspector, AComponentFieldHasItsRowRedrawnOnlyWhileItIsShown)
{
    FLDCREATE rec;
    fldbasic shown(&rec), other(&rec);
    PRPinspect(ctx, this, 0, classItem(window, 2), &shown, true, false, false);
    PRPgrid& g = *PRPcurrent();
    ASSERT_EQ(g.entries.size(), 1u);
    g.redrawn.clear();
    EXTCOMPrefreshInspector(other, 1);
    EXPECT_TRUE(g.redrawn.empty());
    EXTCOMPrefreshInspector(shown, 1);
    EXPECT_EQ(g.redrawn.size(), 1u);
    const std::size_t rows = g.rows.size();
    EXTCOMPrefreshInspector(shown, 0);
    EXPECT_EQ(g.entries.size(), 1u);
    EXPECT_EQ(g.rows.size(), rows);
    PRPdetach(this);
}

TEST_F(Inspector, ClosedInspectorIgnoresChanges)
{
    PRPcloseWindow();
    PRPpropertyChanged(1, true);
    PRPdetach(this);
    EXPECT_EQ(PRPcurrent(), nullptr);
    EXPECT_EQ(PRPgetInspected(), nullptr);
    EXPECT_FALSE(PRPisRuntime());
}

TEST(InspectorLists, MemberListsFollowTheGroupFlags)
{
    // Group 111 under an owner of kind 24: flags 13 (1, 4 and 8).
    EXPECT_EQ(PRPbuildMemberList(111, 24, 0), (std::vector<int16_t>{53, 50, 51, 52, 54, 42, 47, 40, 41, 44, 49}));
    // Group 111 under another owner: flags 14 (2, 4 and 8).
    EXPECT_EQ(PRPbuildMemberList(111, 52, 0),
              (std::vector<int16_t>{53, 50, 51, 52, 54, 42, 47, 40, 41, 44, 46, 45, 49}));
    // Group 350 ends with 620; 981 (flags 20) takes find by name and remove.
    EXPECT_EQ(PRPbuildMemberList(350, 0, 0).back(), 620);
    EXPECT_EQ(PRPbuildMemberList(981, 0, 0), (std::vector<int16_t>{53, 50, 51, 52, 54, 42, 47, 40, 49}));
    EXPECT_TRUE(PRPbuildMemberList(7, 0, 0).empty());
}

TEST(InspectorLists, EveryListedPropertyHasARecord)
{
    // Building the rows stops at the first id without a record: a list must hold none.
    std::vector<const std::vector<int16_t>*> lists = {&PROPwindowFieldList(), &PROPcolumnList(),
                                                      &PROPitemKindList(PRPkindMenuLineList)};
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 32, 33, 34})
        lists.push_back(&PROPclassKindList(kind));
    for (const auto* list : lists)
        for (int16_t id : *list)
            EXPECT_TRUE(NOTpropertyInfo(id).exists()) << id;
    EXPECT_TRUE(PROPclassKindList(15).empty());
    EXPECT_FALSE(NOTpropertyInfo(0).exists());
    EXPECT_FALSE(NOTpropertyInfo(PRPmaxPropertyId + 1).exists());
}

TEST(InspectorLists, ConstantRangesAndShownFieldProperty)
{
    int first = 0, last = 0;
    struct {
        int id, first, last;
    } cases[] = {{4, 30, 49}, {1148, 1500, 1549}, {1170, 1560, 1565}, {600, 50, 84}};
    for (const auto& c : cases) {
        ASSERT_TRUE(PRPconstantRange(c.id, first, last)) << c.id;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    EXPECT_FALSE(PRPconstantRange(1, first, last));
    EXPECT_EQ(PRPgetShownFieldProperty(2), 440);
    EXPECT_EQ(PRPgetShownFieldProperty(3), 25);
    EXPECT_EQ(PRPgetShownFieldProperty(5), 0);
    PRPsetShownFieldProperty(3, 401);
    EXPECT_EQ(PRPgetShownFieldProperty(3), 401);
    PRPsetShownFieldProperty(3, 0);  // a stored 0 reads as the default
    EXPECT_EQ(PRPgetShownFieldProperty(3), 25);
}

}  // namespace

namespace {

class InspectorCopy : public InspectorTest {};

TEST_F(InspectorCopy, CopiedPropertiesPasteOntoAnotherObjectOfTheKind)
{
    const int32_t from = makeClass("wFrom", 2);
    const int32_t to = makeClass("wTo", 2);
    const int32_t file = makeClass("fOther", 1);
    PRPgrid source;
    PRPaddEntry(source, ctx, 0, classItem(from, 2), nullptr, true, false);
    fldvalbuf title;
    title.setChar(internal("Copied title"), 0);
    ASSERT_TRUE(PRPassignValue(title, source, 400, 0, false));
    fldvalbuf list;
    ASSERT_TRUE(PRPcopyList(source, list));
    ASSERT_EQ(list.type(), fftList);
    // The class's record (a hidden value) and its methods are not copied.
    qlist* rows = list.getList(false, false, false);
    ASSERT_NE(rows, nullptr);
    for (std::int32_t r = 1; r <= rows->rowCount(); ++r) {
        const int id = rows->getColValRef(r, 1, false)->getLong();
        EXPECT_NE(id, 154);
        EXPECT_NE(id, 990);
    }

    PRPgrid target;
    PRPaddEntry(target, ctx, 0, classItem(to, 2), nullptr, true, false);
    EXPECT_GT(PRPpasteList(target, list), 0);
    fldvalbuf v;
    PRPgetValue(v, target, 400, 0, nullptr);
    EXPECT_EQ(text(v), "Copied title");
    // A name another class has is refused: the target keeps its own.
    fldvalbuf name;
    PRPgetValue(name, target, 1, 0, nullptr);
    EXPECT_EQ(text(name), "wTo");

    // A file class offers none of the window's own properties: its title stays unset.
    PRPgrid other;
    PRPaddEntry(other, ctx, 0, classItem(file, 1), nullptr, true, false);
    PRPpasteList(other, list);
    fldvalbuf none;
    PRPgetValue(none, other, 400, 0, nullptr);
    EXPECT_NE(text(none), "Copied title");
    // Two objects cannot be copied from.
    PRPaddEntry(source, ctx, 0, classItem(to, 2), nullptr, false, false);
    fldvalbuf two;
    EXPECT_FALSE(PRPcopyList(source, two));
}

}  // namespace


namespace {

TEST_F(InspectorCopy, TheClipboardCarriesCopiedPropertiesAndPastingAsksFirst)
{
    const SVCservices saved = SVCserviceTable();
    bool answerYes = false;
    int asked = 0;
    SVCservices s = SVCserviceTable();
    s.commands.messageBox = [&](const strxxx&, int, int) {
        ++asked;
        return answerYes;
    };
    SVCsetServices(s);

    const int32_t from = makeClass("wFrom", 2);
    const int32_t to = makeClass("wTo", 2);
    PRPinspect(ctx, this, 0, classItem(from, 2), nullptr, true, false, false);
    PRPgrid& g = *PRPcurrent();
    fldvalbuf title;
    title.setChar(internal("On the clipboard"), 0);
    ASSERT_TRUE(PRPassignValue(title, g, 400, 0, false));
    ASSERT_TRUE(PRPcommandEnabled(PRPcmdCopy));
    ASSERT_TRUE(PRPcommand(PRPcmdCopy));
    EXPECT_TRUE(CLIPhasData(CLIPtypeProperties));

    PRPinspect(ctx, this, 0, classItem(to, 2), nullptr, true, false, false);
    ASSERT_TRUE(PRPcommandEnabled(PRPcmdPaste));
    // No (the default) pastes nothing.
    EXPECT_EQ(PRPpasteProperties(g), -1);
    EXPECT_EQ(asked, 1);
    fldvalbuf v;
    PRPgetValue(v, g, 400, 0, nullptr);
    EXPECT_NE(text(v), "On the clipboard");
    answerYes = true;
    EXPECT_GT(PRPpasteProperties(g), 0);
    PRPgetValue(v, g, 400, 0, nullptr);
    EXPECT_EQ(text(v), "On the clipboard");

    // Bytes that do not form a list change nothing.
    const unsigned char junk[] = {0xff, 0x00, 0x13};
    ASSERT_EQ(CLIPputData(CLIPtypeProperties, junk, 3, true), 0);
    EXPECT_EQ(PRPpasteProperties(g), -1);
    SVCsetServices(saved);
}

}  // namespace

namespace {

class InspectorMenus : public InspectorTest {};

TEST_F(InspectorMenus, LineMenuAndShownFieldProperty)
{
    const int32_t w = makeClass("wMenu", 2);
    PRPinspect(ctx, this, 0, classItem(w, 2), nullptr, true, false, false);
    PRPgrid& g = *PRPcurrent();
    PRPlineMenu menu;
    EXPECT_FALSE(PRPbuildLineMenu(g, 0, 2, true, menu));
    PRPshowProperty(401);
    ASSERT_TRUE(PRPbuildLineMenu(g, g.currentLine, 2, true, menu));
    // A class without a superclass cannot inherit: 1207 shows, disabled.
    EXPECT_TRUE(menu.cannotInherit);
    EXPECT_FALSE(menu.setInherited);
    EXPECT_FALSE(menu.clearInherited);
    // 1213 for a field of a design window of a window class; not for a menu class.
    EXPECT_TRUE(menu.shownField);
    EXPECT_TRUE(menu.shownFieldEnabled);
    EXPECT_FALSE(menu.shownFieldTicked);
    ASSERT_TRUE(PRPbuildLineMenu(g, g.currentLine, 5, true, menu));
    EXPECT_FALSE(menu.shownField);
    // Choosing 1213 makes the line's property the one window designs show.
    ASSERT_TRUE(PRPlineCommand(g, g.currentLine, PRPoptShownField, 2));
    EXPECT_EQ(PRPgetShownFieldProperty(2), 401);
    ASSERT_TRUE(PRPbuildLineMenu(g, g.currentLine, 2, true, menu));
    EXPECT_TRUE(menu.shownFieldTicked);
    EXPECT_FALSE(PRPlineCommand(g, g.currentLine, PRPoptShownField, 2));  // already so
    PRPsetShownFieldProperty(2, 0);
}

TEST_F(InspectorMenus, PropertyNamesForTheNotation)
{
    const int32_t w = makeClass("wNames", 2);
    std::unique_ptr<notationitem> item(classItem(w, 2));
    const std::vector<std::string> names = PRPpropertyNames(item.get());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    str255 n;
    NOTgetItemName(400, n);
    const std::string title(reinterpret_cast<const char*>(n.chars()), std::size_t(n.length()));
    EXPECT_EQ(std::count(names.begin(), names.end(), title), 1);
    // Methods have no place among them.
    NOTgetItemName(990, n);
    const std::string method(reinterpret_cast<const char*>(n.chars()), std::size_t(n.length()));
    if (!method.empty())
        EXPECT_EQ(std::count(names.begin(), names.end(), method), 0);
}

TEST_F(InspectorMenus, ReplacingTheInspectedItemKeepsTheRows)
{
    const int32_t a = makeClass("wFirst", 2);
    const int32_t b = makeClass("wSecond", 2);
    PRPinspect(ctx, this, 0, classItem(a, 2), nullptr, true, false, false);
    PRPgrid& g = *PRPcurrent();
    const std::size_t rows = g.rows.size();
    PRPreplaceInspected(ctx, classItem(b, 2), nullptr, true);
    ASSERT_EQ(g.entries.size(), 1u);
    EXPECT_EQ(g.rows.size(), rows);
    fldvalbuf name;
    PRPgetValue(name, g, 1, 0, nullptr);
    EXPECT_EQ(text(name), "wSecond");
    // With two objects nothing is replaced.
    PRPinspect(ctx, this, 0, classItem(a, 2), nullptr, false, false, false);
    PRPreplaceInspected(ctx, classItem(a, 2), nullptr, true);
    EXPECT_EQ(g.entries.size(), 2u);
}

}  // namespace


namespace {

class InspectorFields : public InspectorTest {};

TEST_F(InspectorFields, AFieldShowsTheFieldListAndRunTimePropertiesOnlyWithTheOption)
{
    const int32_t w = makeClass("wFields", 2);
    {
        int error = 0;
        APPFMT f(lib, w, error);
        ASSERT_EQ(error, 0);
        f.setLineLong(1, 1001);
        f.saveClass(true);
    }
    notationitem* field = NOTnewFieldItem(ctx, lib, w, 2, 1, nullptr, 0);
    ASSERT_NE(field, nullptr);
    PRPinspect(ctx, this, 0, field, nullptr, true, false, false);
    PRPgrid& g = *PRPcurrent();
    EXPECT_EQ(g.objectClass, PRPclassDesign);
    EXPECT_EQ(g.entries.front().ids, PROPwindowFieldList());
    auto has = [&g](int id) {
        return std::any_of(g.rows.begin(), g.rows.end(), [id](const PRProw& r) { return r.id == id; });
    };
    // Run-time properties show in design while option 1209 is on (the default), and not after.
    EXPECT_TRUE(has(474));
    EXPECT_TRUE(has(416));
    ASSERT_TRUE(PRPcommandEnabled(PRPoptShowRuntime));
    ASSERT_TRUE(PRPcommand(PRPoptShowRuntime));
    EXPECT_FALSE(has(474));
    EXPECT_FALSE(has(759));
    EXPECT_TRUE(has(416));
    // The general tab is shown again after the rebuild.
    ASSERT_GT(g.currentTab, 0);
    EXPECT_EQ(g.tabs[std::size_t(g.currentTab - 1)].group, PRPtabGeneral);
    // In run-time mode the option is not offered.
    g.runtime = true;
    EXPECT_FALSE(PRPcommandEnabled(PRPoptShowRuntime));
}

}  // namespace


namespace {

TEST(InspectorSettings, TheDefaultWindowIsAStripAtTheRightOfTheWorkArea)
{
    const PRPwindowRect r = PRPdefaultWindowRect({0, 30, 1279, 999});
    EXPECT_EQ(r.right, 1274);
    EXPECT_EQ(r.right - r.left + 1, 250);
    EXPECT_EQ(r.top, 35);
    EXPECT_EQ(r.bottom, 994);
}

class InspectorSettingsStore : public InspectorTest {};

TEST_F(InspectorSettingsStore, OptionsAreSavedByTheCommandAndReadWhenTheWindowOpens)
{
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string old = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const bool wasLoaded = CFGisLoaded();
    if (!wasLoaded)
        ASSERT_EQ(CFGload(), 0);
    PRPopenWindow();
    PRPgrid& g = *PRPcurrent();
    g.split = 120;
    g.sorted = false;
    g.tooltips = false;
    ASSERT_TRUE(PRPcommand(PRPcmdSaveSettings));
    PRPcloseWindow();
    PRPopenWindow();
    EXPECT_EQ(PRPcurrent()->split, 120);
    EXPECT_FALSE(PRPcurrent()->sorted);
    EXPECT_FALSE(PRPcurrent()->tooltips);
    EXPECT_TRUE(PRPcurrent()->showRuntime);
    // Back to the defaults for the tests that follow.
    CFGsetValue(PRPsettingsGroup, PRPoptSplit, PRPdefaultSplit);
    CFGsetValue(PRPsettingsGroup, PRPoptSorted, 1);
    CFGsetValue(PRPsettingsGroup, PRPoptTooltips, 1);
    if (!wasLoaded)
        CFGclose();
    if (before)
        ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace


namespace {

class InspectorNames : public InspectorTest {};

TEST_F(InspectorNames, NamesTooltipsAndDraggedNotation)
{
    str255 n;
    NOTgetItemName(400, n);
    const std::string full(reinterpret_cast<const char*>(n.chars()), std::size_t(n.length()));
    ASSERT_EQ(full.front(), '$');
    // In design mode without the leading "$", at run time with it.
    EXPECT_EQ(PRPdecorateName(400, false), full.substr(1));
    EXPECT_EQ(PRPdecorateName(400, true), full);

    const int32_t w = makeClass("wDrag", 2);
    PRPinspect(ctx, this, 0, classItem(w, 2), nullptr, true, false, false);
    PRPgrid& g = *PRPcurrent();
    PRPshowProperty(400);
    const int line = g.currentLine;
    EXPECT_FALSE(PRPtooltipText(g, line).empty());
    EXPECT_TRUE(PRPtooltipText(g, 0).empty());
    const std::string sep(1, char(NOTseparatorChar()));
    // With Shift only the property; without it the object's path comes first.
    EXPECT_EQ(PRPnotationText(g, line, true), sep + "$" + full.substr(1));
    const std::string dragged = PRPnotationText(g, line, false);
    EXPECT_NE(dragged.find("wDrag"), std::string::npos) << dragged;
    EXPECT_EQ(dragged.substr(dragged.size() - full.size() - 1), sep + full);
}

}  // namespace
