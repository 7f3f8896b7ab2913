// Docking area items: their names, which properties an area outside the frame's four takes, the
// options word, and the toolbars docked in an area.
#include "menus/tests/toollibrary.h"
#include "menus/dockitems.h"
#include "menus/tooldock.h"
#include "menus/toolinst.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "platform/gdiscreen.h"

namespace {

class DockItems : public toollib::DockedToolLibrary {
protected:
    void SetUp() override
    {
        DockedToolLibrary::SetUp();
        // The class gets one button line and dock position 2, and is saved before a test body
        // runs. Toolbars opened from it therefore turn up in the bottom area.
        toolfmt f(&lib, cls);
        f.addLine(1);
        f.setKind(1, TOOLkindButton);
        f.setControlLong(1, TOOLctlActive, 1);
        f.setDockPosition(2);  // the bottom area
        f.saveClass(true);
    }
    toolinst* open(const char* name)
    {
        // Stays null unless the open call fills it in, so a test can assert on the returned
        // pointer.
        toolinst* made = nullptr;
        str255 n;
        n.set(name, STRtagInternal);
        TOOLopenInstance(CLASSREF{&lib, cls}, &n, nullptr, nullptr, nullptr, true, nullptr, false, nullptr,
                         INSTnoParameters, made);
        return made;
    }
    // Calls m1/m2 on the item, with one whole-number parameter when `value` is given.
    int call(notationitem* item, int m1, int m2, const int32_t* value, fldval& result)
    {
        // The parameter array points at this local, so it has to live until callMethod has
        // returned.
        fldval v;
        fldval* values[1] = {&v};
        if (value)
            v.setLong(*value);
        notationparams params(item, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        return item->callMethod(m1, m2, 0, params, result);
    }
    int32_t read(notationitem* item, int m1)
    {
        fldval r;
        // ASSERT_EQ can't be used in a function that returns a value. After a failure here the
        // test goes on with whatever the result holds.
        EXPECT_EQ(call(item, m1, 0, nullptr, r), 1);
        return r.getLong();
    }
    int32_t assign(notationitem* item, int m1, int32_t value)
    {
        fldval r;
        EXPECT_EQ(call(item, m1, NOTidAssign, &value, r), 1);
        // This is the assignment's own answer, not the property's new value: assigning 0xC0 to the
        // options gives 1. Tests read the property again to see what was stored.
        return r.getLong();
    }
    RECREF ctx;
};

TEST_F(DockItems, NamesAreTheDockingConstantsOrTheNumber)
{
    // Numbers 1, 2 and 5 have a constant as their name; 9 has none, so its name is its digits.
    for (auto [number, name] : std::vector<std::pair<int, std::string>>{
             {1, "kDockTop"}, {2, "kDockBottom"}, {5, "kDockFloating"}, {9, "9"}}) {
        std::unique_ptr<notationitem> item(NOTnewDockItem(RECREF(), int16_t(number), nullptr, 0));
        fldval r;
        ASSERT_EQ(call(item.get(), NOTidName, 0, nullptr, r), 1);
        EXPECT_EQ(toollib::textOf(r), name) << number;
        EXPECT_EQ(read(item.get(), NOTidIdent), number);
    }
}

TEST_F(DockItems, OnlyTheFramesFourAreasShowHideAndRefuseDocking)
{
    std::unique_ptr<notationitem> left(NOTnewDockItem(RECREF(), 3, nullptr, 0)), floating(NOTnewDockItem(RECREF(), 5, nullptr, 0));
    EXPECT_EQ(read(left.get(), TOOLidDockVisible), 0);
    EXPECT_EQ(assign(left.get(), TOOLidDockVisible, 1), 1);
    EXPECT_EQ(read(left.get(), TOOLidDockVisible), 1);
    // Looks at the docking field itself, so a value held only in the item would not pass.
    EXPECT_TRUE(TOOLDOCKfield(TOOLposLeft)->visible);
    // Only 1 counts as true.
    EXPECT_EQ(assign(left.get(), TOOLidDockAccepts, 2), 1);
    // The 2 was accepted as an assignment, which answered 1, yet it stored false.
    EXPECT_EQ(read(left.get(), TOOLidDockAccepts), 0);
    EXPECT_FALSE(TOOLDOCKfield(TOOLposLeft)->areaFlags & TOOLareaAccepts);
    // The floating holder always shows and always takes toolbars; assigning changes nothing.
    EXPECT_EQ(assign(floating.get(), TOOLidDockVisible, 0), 0);
    EXPECT_EQ(read(floating.get(), TOOLidDockVisible), 1);
    EXPECT_EQ(assign(floating.get(), TOOLidDockAccepts, 0), 0);
    EXPECT_EQ(read(floating.get(), TOOLidDockAccepts), 1);
}

TEST_F(DockItems, TheOptionsWordPacksTheThreeValuesAndCanKeepThem)
{
    std::unique_ptr<notationitem> top(NOTnewDockItem(RECREF(), 1, nullptr, 0));
    EXPECT_EQ(assign(top.get(), TOOLidDockOptions, 0x80 | 0x40), 1);
    EXPECT_EQ(read(top.get(), TOOLidDockOptions), 0xC0);
    // Bit 0x80 carries the labels value 1: labels read 1 while the word is 0xC0, and setting them
    // to 0 further down leaves 0x40.
    EXPECT_EQ(read(top.get(), TOOLidDockLabels), 1);
    // Bit 8 re-applies the options the area has.
    EXPECT_EQ(assign(top.get(), TOOLidDockOptions, 0x100 | 0x20), 1);
    // The 0x20 sent along with bit 8 is dropped, although the assignment answered 1.
    EXPECT_EQ(read(top.get(), TOOLidDockOptions), 0xC0);
    // The labels alone keep the two other values.
    EXPECT_EQ(assign(top.get(), TOOLidDockLabels, 0), 1);
    EXPECT_EQ(read(top.get(), TOOLidDockOptions), 0x40);
    // An area that does not exist has no options.
    std::unique_ptr<notationitem> none(NOTnewDockItem(RECREF(), 9, nullptr, 0));
    fldval r;
    int32_t v = 1;
    // Two results are checked: the call returns 1 because the item knows the method, while the
    // value it hands back is 0 because nothing was assigned.
    EXPECT_EQ(call(none.get(), TOOLidDockLabels, NOTidAssign, &v, r), 1);
    EXPECT_EQ(r.getLong(), 0);
}

TEST_F(DockItems, TheDockedToolbarsAreThoseOfTheArea)
{
    // The order matters: One is opened first, so it is the area's first member and Two its second.
    ASSERT_TRUE(open("One") && open("Two"));
    std::unique_ptr<notationitem> bottom(NOTnewDockItem(RECREF(), 2, nullptr, 0)), top(NOTnewDockItem(RECREF(), 1, nullptr, 0));
    // Asks an area for one of its docked toolbars and returns that toolbar's name, or "(none)"
    // when the answer is not an item reference. The number n is passed with NOTidFirst too, where
    // the tests give 0.
    auto member = [&](notationitem* area, int request, int32_t n) {
        fldval r;
        EXPECT_EQ(call(area, TOOLgroupDockedToolbars, request, &n, r), 1);
        // The item taken out of the result is owned here and deleted when the lambda returns; the
        // type is tested first, so getItemRef is called only on an item reference.
        std::unique_ptr<notationitem> m(r.type() == fftItemRef ? r.getItemRef(true, true) : nullptr);
        fldval name;
        if (!m)
            return std::string("(none)");
        notationparams none(m.get(), &ctx, nullptr, NOTnoParams);
        m->callMethod(NOTidName, 0, 0, none, name);
        return toollib::textOf(name);
    };
    EXPECT_EQ(member(bottom.get(), NOTidMember, 2), "Two");
    EXPECT_EQ(member(bottom.get(), NOTidFirst, 0), "One");
    // Both toolbars are open at this point, so an empty top area shows that the group lists its
    // own area's toolbars rather than every open one.
    EXPECT_EQ(member(top.get(), NOTidFirst, 0), "(none)");
}

}  // namespace
