// The root's preferences item answers the frame window's full screen, and the design item the
// library that serves DDE: read, assigned and asked whether they may be assigned; other names go
// to the base item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/dde.h"
#include "core/locale.h"
#include "library/services.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/rootprefs.h"
#include "platform/framebar.h"
#include "platform/help.h"
#include "platform/shell.h"
#include "values/fldval.h"

namespace {

// The parameter blocks take its address, so it has to outlive the calls made with them.
RECREF noContext;

// The least a DDE library can be: it has a name, knows no value and refuses reads and assignments.
// Choosing a library goes by the name, so that is enough here.
class named : public ddelibrary {
public:
    explicit named(std::string n) : own(std::move(n)) {}
    std::string name() const override { return own; }
    int valueType(const std::string&) override { return -1; }
    bool readValue(const std::string&, DDEvalue&) override { return false; }
    bool assignValue(const std::string&, const DDEvalue&) override { return false; }
    std::string own;
};

// Calls one name of an item: m1 is the name, m2 what is done with it. The returned number says
// whether the item answered at all; whether an assignment was taken is told in the result.
int call(notationitem* item, int m1, int m2, std::vector<fldval*> params, fldval& result)
{
    // The count is passed negative, so three parameters give -3. The cast comes before the minus
    // because negating the unsigned size would wrap.
    notationparams p(item, &noContext, params.data(), -static_cast<int32_t>(params.size()));
    // An empty list would give a count of 0, so the mark for no parameters is set in its place.
    if (params.empty())
        p.countField = NOTnoParams;
    return item->callMethod(m1, m2, 0, p, result);
}

std::string text(fldval& v)
{
    str255 s;
    v.getChar(s);
    // The length is passed along, so the characters need no closing zero.
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

TEST(RootPrefs, FullScreenIsReadAndAssignedThroughThePreferencesItem)
{
    std::unique_ptr<notationitem> root(NOTnewItem());
    std::unique_ptr<notationitem> prefs(root->createChild(noContext, NOTidPrefs, true));
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->kind(), NOTkindSystem);
    // Both items are held by a unique_ptr, so the child is cut from its parent and each pointer
    // deletes its own item.
    prefs->setParent(nullptr, false);
    // Full screen is a state of the process, so the test sets its starting point itself.
    WNDsetFullScreen(false);
    fldvalbuf result, on, off;
    on.setBool(fvbYes, 0);
    off.setBool(fvbNo, 0);
    ASSERT_EQ(call(prefs.get(), NOTidFullScreen, NOTidValue, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbNo);
    // This asks whether an assignment would be accepted and changes nothing: no value is passed.
    ASSERT_EQ(call(prefs.get(), NOTidFullScreen, NOTidCanAssign, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    ASSERT_EQ(call(prefs.get(), NOTidFullScreen, NOTidAssign, {&on}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    // Asks the window layer directly, so the test does not rest on the item's own answer.
    EXPECT_TRUE(WNDisFullScreen());
    call(prefs.get(), NOTidFullScreen, NOTidAssign, {&off}, result);
    EXPECT_FALSE(WNDisFullScreen());
    // A copy is a preferences item too.
    std::unique_ptr<notationitem> copy(prefs->duplicate(nullptr));
    ASSERT_EQ(call(copy.get(), NOTidFullScreen, NOTidValue, {}, result), 1);
    // The last assignment was off, and the copy reads that same state.
    EXPECT_EQ(result.getBool(), fvbNo);
}

TEST(RootPrefs, TheStatusLineFollowsItsPreferenceAndTheBarWaitsForAFrameWindow)
{
    std::unique_ptr<notationitem> root(NOTnewItem());
    std::unique_ptr<notationitem> prefs(root->createChild(noContext, NOTidPrefs, true));
    ASSERT_NE(prefs, nullptr);
    prefs->setParent(nullptr, false);
    fldvalbuf result, on, off, top;
    on.setBool(fvbYes, 0);
    off.setBool(fvbNo, 0);
    top.setLong(WNDbarTop);
    struct Case {
        fldval* value;
        bool shown;
    };
    // On, off and on again, so the line is also shown once more after it was hidden.
    for (const Case& c : {Case{&on, true}, Case{&off, false}, Case{&on, true}}) {
        ASSERT_EQ(call(prefs.get(), NOTidPrefStatusLine, NOTidAssign, {c.value}, result), 1);
        EXPECT_EQ(WNDframeExtras::the().statusShown, c.shown);
        ASSERT_EQ(call(prefs.get(), NOTidPrefStatusLine, NOTidValue, {}, result), 1);
        EXPECT_EQ(result.getBool(), c.shown ? fvbYes : fvbNo);
    }
    // The last round left the line shown; it is hidden again for the tests that follow.
    WNDhideStatusLine();
    // Without a frame window the bar has nowhere to go: it may not be assigned, and is not.
    ASSERT_EQ(APPframeWindow(), os::Win(0));
    ASSERT_EQ(call(prefs.get(), NOTidPrefFrameMode, NOTidCanAssign, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbNo);
    // The call returns 1 because the name is known, while the result says no because the value was
    // not taken.
    ASSERT_EQ(call(prefs.get(), NOTidPrefFrameMode, NOTidAssign, {&top}, result), 1);
    EXPECT_EQ(result.getBool(), fvbNo);
    EXPECT_EQ(WNDwindowBar::the().position(), WNDbarOff);
}

TEST(RootPrefs, TheDesignItemChoosesTheLibraryThatServesDde)
{
    auto orders = std::make_shared<named>("orders.lbs"), stock = std::make_shared<named>("stock.lbs");
    DDErecord* first = DDEcreateRecord(orders);
    DDErecord* second = DDEcreateRecord(stock);
    // Made without a parent, so there is nothing to cut it from.
    std::unique_ptr<notationitem> design(NOTnewDesignItem(nullptr));
    fldvalbuf result, name;
    ASSERT_EQ(call(design.get(), NOTidDdeLibrary, NOTidValue, {}, result), 1);
    EXPECT_EQ(text(result), "") << "none chosen yet";
    // The rounds build on each other. STOCK.LBS finds stock.lbs, so case does not count; an
    // unknown name is refused and stock.lbs goes on serving; an empty name is taken and leaves
    // none chosen.
    struct {
        const char* assigned;
        bool taken;
        const char* serving;
    } cases[] = {{"STOCK.LBS", true, "stock.lbs"}, {"nosuch.lbs", false, "stock.lbs"}, {"", true, ""}};
    for (const auto& c : cases) {
        name.setChar(str255(c.assigned, STRtagOs), 0);
        ASSERT_EQ(call(design.get(), NOTidDdeLibrary, NOTidAssign, {&name}, result), 1) << c.assigned;
        EXPECT_EQ(result.getBool(), c.taken ? fvbYes : fvbNo) << c.assigned;
        call(design.get(), NOTidDdeLibrary, NOTidValue, {}, result);
        EXPECT_EQ(text(result), c.serving) << c.assigned;
    }
    // The last round left no library chosen, so neither record is serving when it is destroyed.
    DDEdestroyRecord(second);
    DDEdestroyRecord(first);
}

// The settings the preferences item keeps for the process: each assignment is taken, refused or
// clamped by its own rule and read back as stored.
TEST(RootPrefs, ProcessSettingsKeepTheirRanges)
{
    std::unique_ptr<notationitem> prefs(NOTnewPrefsItem(nullptr, NOTidPrefs));
    // Order matters, since a refused row reads back what an earlier row left: 0 for size 1142 is
    // refused and still reads 6. Out of range values are handled in two ways. The interval 5 is
    // raised to 30 and the wait of 90 lowered to 60, both answered as taken, while 3 for byte 1048
    // is refused and changes nothing.
    struct {
        int id;
        int32_t assigned;
        bool taken;
        int32_t readBack;
    } cases[] = {
        {NOTidPrefInterval, 5, true, 30},         {NOTidPrefInterval, 45, true, 45},
        {NOTidPrefWaitSeconds, 90, true, 60},     {NOTidPrefWaitSeconds, -4, true, 0},
        {NOTidPrefByte1048, 3, false, 0},         {NOTidPrefByte1048, 2, true, 2},
        {NOTidPrefSize1142, 64, false, 0},        {NOTidPrefSize1142, 6, true, 6},
        {NOTidPrefSize1142, 0, false, 6},  // no start-up value noted: 0 stands for nothing in range
        {NOTidPrefNumber992, -7, true, -7},       {334, 99, true, 99},
    };
    fldvalbuf result, value;
    for (const auto& c : cases) {
        value.setLong(c.assigned);
        // A refused value returns 1 as well; the refusal shows in the result alone.
        ASSERT_EQ(call(prefs.get(), c.id, NOTidAssign, {&value}, result), 1) << c.id;
        EXPECT_EQ(result.getBool(), c.taken ? fvbYes : fvbNo) << c.id << " = " << c.assigned;
        call(prefs.get(), c.id, NOTidValue, {}, result);
        EXPECT_EQ(result.getLong(), c.readBack) << c.id << " = " << c.assigned;
    }
    // Fixed answers and read-only states.
    call(prefs.get(), NOTidPrefIgnored678, NOTidValue, {}, result);
    EXPECT_EQ(result.getLong(), 1);
    // Asked without a value, as the answer does not depend on one.
    call(prefs.get(), NOTidPrefZero640, NOTidCanAssign, {}, result);
    EXPECT_EQ(result.getBool(), fvbNo);
    call(prefs.get(), NOTidPrefReadOnly651, NOTidAssign, {&value}, result);
    EXPECT_EQ(result.getBool(), fvbNo);
    // A copy answers the same.
    std::unique_ptr<notationitem> copy(prefs->duplicate(nullptr));
    call(copy.get(), NOTidPrefInterval, NOTidValue, {}, result);
    // 45 was assigned through the first item, so the setting belongs to the process and not to the
    // item.
    EXPECT_EQ(result.getLong(), 45);
}

// The punctuation is five characters: another length changes nothing and answers 0.
TEST(RootPrefs, SeparatorsAreFiveCharacters)
{
    std::unique_ptr<notationitem> prefs(NOTnewPrefsItem(nullptr, NOTidPrefs));
    // Assigning the separators writes the global characters, so they are saved here and put back
    // at the end. The checks between are EXPECTs, which carry on after a failure, so the restoring
    // line is still reached.
    const LOCcharacters saved = LOCchars;
    fldvalbuf result, value;
    call(prefs.get(), NOTidPrefSeparators, NOTidValue, {}, result);
    const std::string before = text(result);
    EXPECT_EQ(before.size(), 5u);
    // Three characters: the answer is 0 and the old five must read back unchanged.
    value.setChar(str255(",.;", STRtagInternal), 0);
    call(prefs.get(), NOTidPrefSeparators, NOTidAssign, {&value}, result);
    EXPECT_EQ(result.getLong(), 0);
    call(prefs.get(), NOTidPrefSeparators, NOTidValue, {}, result);
    EXPECT_EQ(text(result), before);
    value.setChar(str255(",.;-.", STRtagInternal), 0);
    call(prefs.get(), NOTidPrefSeparators, NOTidAssign, {&value}, result);
    EXPECT_EQ(result.getLong(), 1);
    // The first of the five characters becomes the decimal sign, so the assignment reaches the
    // global table and not just the item.
    EXPECT_EQ(LOCchars.decimal, ',');
    EXPECT_EQ(LOCchars.datePunctuation[1], '.');
    call(prefs.get(), NOTidPrefSeparators, NOTidValue, {}, result);
    EXPECT_EQ(text(result), ",.;-.");
    LOCchars = saved;
}

// The configuration methods take the program's own groups only, and at least three parameters.
TEST(RootPrefs, ConfigurationMethodsRefuseOtherGroups)
{
    std::unique_ptr<notationitem> prefs(NOTnewPrefsItem(nullptr, NOTidPrefs));
    fldvalbuf result, group, key, def;
    key.setLong(3);
    // The default differs from 0 so that the two outcomes can be told apart: a refused call gives
    // 0, an accepted group without an entry gives 17.
    def.setLong(17);
    // 599 and 610 lie on either side of 605, the group accepted below; 0 and 12 are far from it.
    for (int32_t g : {599, 610, 0, 12}) {
        group.setLong(g);
        ASSERT_EQ(call(prefs.get(), NOTidPrefReadConfigNumber, NOTidValue, {&group, &key, &def}, result), 1);
        EXPECT_EQ(result.getLong(), 0) << g;
    }
    group.setLong(605);
    // The group is a good one here, so the 0 comes from the missing default alone.
    call(prefs.get(), NOTidPrefReadConfigNumber, NOTidValue, {&group, &key}, result);
    EXPECT_EQ(result.getLong(), 0) << "two parameters";
    call(prefs.get(), NOTidPrefReadConfigNumber, NOTidValue, {&group, &key, &def}, result);
    EXPECT_EQ(result.getLong(), 17) << "no entry: the default";
}

}  // namespace
