// The tab strip: tab geometry from the name widths, slant and overlap; the names text; a change
// of tab that the methods may refuse, and the parent told of an accepted one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "fields/attributes.h"
#include "fields/services.h"
#include "fields/tabstrip.h"
#include "fields/tests/fixture.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdi.h"
#include "platform/wnd.h"
#include "os/window.h"
#include "values/fldval.h"

namespace {

// Names of fixed widths, so that the geometry does not hang on a font.
class FixedTabs : public fldtabstrip {
public:
    using fldtabstrip::fldtabstrip;
    int32_t nameWidth(const std::string& name) override { return int32_t(name.size()) * 10; }
};

class TabStrip : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        fldbasic* window = openWindow(qrect{10, 10, 509, 309});
        owner = addField(window, 1, qrect{0, 0, 299, 99}, FLDkindPlain);
    }
    FixedTabs* make(const std::string& names)
    {
        FLDCREATE rec;
        rec.initFromParent(owner, nullptr);
        rec.number = 2;
        rec.rect = qrect{0, 0, 199, 29};
        auto* t = new FixedTabs(&rec);
        t->updateFlags |= FLDuClassField;
        t->setDefaults();
        FLDsetText(t, STRtagOs, names.data(), int32_t(names.size()), false);
        t->createWindow(rec);
        return t;
    }
    std::vector<uintptr_t> told()
    {
        std::vector<uintptr_t> out;
        for (auto [message, wp] : owner->messages)
            if (message == TABmChanged)
                out.push_back(wp);
        return out;
    }
    fldtest::RecField* owner = nullptr;
};

TEST_F(TabStrip, TabsAreTheirNamePlusTwoSlantsAndOverlap)
{
    FixedTabs* t = make("ab,cde");
    qrect r;
    EXPECT_EQ(t->tabRect(1, r), 20);
    EXPECT_EQ(std::vector<int32_t>({r.left, r.right}), (std::vector<int32_t>{5, 37}));
    EXPECT_EQ(t->tabRect(2, r), 30);
    EXPECT_EQ(std::vector<int32_t>({r.left, r.right}), (std::vector<int32_t>{32, 74}));
    EXPECT_EQ(t->tabRect(3, r), 0);
}

TEST_F(TabStrip, TwoCommasMakeATabWithNoName)
{
    FixedTabs* t = make("One,,Three");
    EXPECT_EQ(t->tabs, (std::vector<std::string>{"One", "", "Three"}));
    EXPECT_EQ(t->current, 1);
    EXPECT_EQ(t->tabsText(), "One,,Three");
}

TEST_F(TabStrip, ARefusedChangeKeepsTheTabAndTellsNobody)
{
    FixedTabs* t = make("ab,cde,f");
    bool refuse = true;
    method = [&](evtmessage& m) {
        if (m.code == TABevChanging && refuse)
            m.result = EVTresultDiscarded;
    };
    qkey none;
    os::Win w = FLDgetHwnd(t);
    t->mouseEvent(w, FLDmLeftDown, none, qpoint{50, 5}, true);  // on tab 2
    EXPECT_EQ(t->current, 1);
    EXPECT_TRUE(told().empty());

    refuse = false;
    t->mouseEvent(w, FLDmLeftDown, none, qpoint{50, 5}, true);
    EXPECT_EQ(t->current, 2);
    EXPECT_EQ(told(), std::vector<uintptr_t>{0});  // code 0; the tab comes as the value

    // The current tab clicked again, and a click left of the margin, change nothing.
    size_t events = seen.size();
    t->mouseEvent(w, FLDmLeftDown, none, qpoint{50, 5}, true);
    t->mouseEvent(w, FLDmLeftDown, none, qpoint{2, 5}, true);
    EXPECT_EQ(seen.size(), events);
    EXPECT_EQ(t->current, 2);
}

// Where two tabs overlap, a click picks the first of them that is not current: with tab 1
// current (x 5 to 37) a click at 34 is on tab 2 (32 to 74); with tab 2 current, tab 1.
TEST_F(TabStrip, AClickWhereTabsOverlapChoosesTheOneThatIsNotCurrent)
{
    FixedTabs* t = make("ab,cde");
    qkey none;
    os::Win w = FLDgetHwnd(t);
    t->mouseEvent(w, FLDmLeftDown, none, qpoint{34, 5}, true);
    EXPECT_EQ(t->current, 2);
    t->mouseEvent(w, FLDmLeftDown, none, qpoint{34, 5}, true);
    EXPECT_EQ(t->current, 1);
}

TEST_F(TabStrip, ANegativeOrMissingTabIsRefusedWithoutAnEvent)
{
    FixedTabs* t = make("ab,cde");
    for (int n : {-1, -5, 3})
        t->setCurrentTab(n);
    EXPECT_EQ(t->current, 1);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(told().empty());
    t->setCurrentTab(0);
    EXPECT_EQ(t->current, 0);
}

TEST_F(TabStrip, FewerNamesThanTheCurrentTabSelectTheFirst)
{
    FixedTabs* t = make("a,b,c");
    t->setCurrentTab(3);
    ASSERT_EQ(t->current, 3);
    seen.clear();
    t->setTabs("x,y,z,w", true);
    EXPECT_EQ(t->current, 3);
    EXPECT_TRUE(seen.empty());
    t->setTabs("x,y", true);
    EXPECT_EQ(t->current, 1);
    EXPECT_EQ(codes(), std::vector<int32_t>{TABevChanging});
}

TEST_F(TabStrip, ThePropertiesReadAndSetTheStrip)
{
    FixedTabs* t = make("a,b,c");
    auto set = [&](int id, fldval& v) {
        fldval r;
        EXPECT_TRUE(FLDattribute(t, id, FLDopAssign, &v, r)) << id;
        return r.getBool() == fvbYes;
    };
    fldval r;
    auto get = [&](int id) -> fldval& {
        EXPECT_TRUE(FLDattribute(t, id, FLDopGet, nullptr, r)) << id;
        return r;
    };
    fldval v;
    // Numbers and flags: what is set reads back (a flag is on only for 1).
    struct Case {
        int id;
        int32_t given, read;
    } cases[] = {{838, 7, 7}, {839, 12, 12}, {832, 0x00FF00, 0x00FF00}, {835, int32_t(0x80000031), int32_t(0x80000031)},
                 {836, 0, 0}, {836, 1, 1}, {837, 2, 0}};
    for (const Case& c : cases) {
        v.setLong(c.given);
        EXPECT_TRUE(set(c.id, v)) << c.id;
        get(c.id);
        EXPECT_EQ(c.id == 836 || c.id == 837 ? int32_t(r.getBool() == fvbYes) : r.getLong(), c.read) << c.id;
    }
    EXPECT_EQ(t->overlap, 7);
    EXPECT_EQ(t->leftMargin, 12);
    EXPECT_EQ(t->selectedFill, 0x00FF00u);

    // The current tab goes through event 43; fewer names than it select the first tab.
    seen.clear();
    v.setLong(3);
    EXPECT_TRUE(set(864, v));
    EXPECT_EQ(get(864).getLong(), 3);
    const std::vector<int32_t> sent = codes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), TABevChanging), 1);
    v.setCharData(STRtagOs, "x,y", 3, 0);
    EXPECT_TRUE(set(831, v));
    str255 names;
    get(831).getChar(names);
    EXPECT_EQ(std::string(names.cstring(STRtagOs), size_t(names.length())), "x,y");
    EXPECT_EQ(t->current, 1);
    EXPECT_EQ(told().size(), 2u);  // the parent heard of both changes
}

// The tips of the tabs come from the data name: its items in order, ",," a comma inside one.
TEST_F(TabStrip, TheDataNameGivesEachTabItsTipInTheTabBand)
{
    EXPECT_EQ(TABtipItems("a,,b,c,,"), (std::vector<std::string>{"a,b", "c,"}));
    EXPECT_EQ(TABtipItems(",x"), (std::vector<std::string>{"", "x"}));
    const std::vector<std::string> long300 = TABtipItems(std::string(300, 'a') + ",b");
    EXPECT_EQ(long300, (std::vector<std::string>{std::string(255, 'a'), "b"}));  // an item is cut, not the text

    FixedTabs* t = make("ab,cde,f");
    auto ask = [&](int32_t x, int32_t y) {
        FLDtipRequest tip;
        tip.x = x;
        tip.y = y;
        EXPECT_EQ(t->eventProc(FLDgetHwnd(t), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&tip), 0), 0);
        return tip;
    };
    EXPECT_FALSE(ask(10, 2).ready);  // no data name: no tips
    fldval v, r;
    const std::string name = "Open,,close,[2+3] more";
    v.setCharData(STRtagOs, name.data(), int32_t(name.size()), 0);
    ASSERT_TRUE(FLDattribute(t, TABpropDataName, FLDopAssign, &v, r));
    ASSERT_EQ(r.getBool(), fvbYes);
    ASSERT_TRUE(FLDattribute(t, TABpropDataName, FLDopGet, nullptr, r));
    str255 back;
    r.getChar(back);
    EXPECT_EQ(std::string(back.cstring(STRtagOs), size_t(back.length())), name);

    qfnt font = FLDfontOf(t);
    const int32_t band = GDIfontHeight(&font) + 2;
    FLDtipRequest first = ask(10, 2);
    ASSERT_TRUE(first.ready);
    EXPECT_EQ(first.text, "Open,close");
    EXPECT_EQ(std::vector<int32_t>({first.left, first.right, first.bottom}), (std::vector<int32_t>{5, 37, band}));
    EXPECT_EQ(first.pointY, band + 8);
    // Where tab 2 overlaps tab 1 the first tab in order answers; past it, tab 2 with its value.
    EXPECT_EQ(ask(35, 2).text, "Open,close");
    EXPECT_EQ(ask(50, 2).text, "5 more");
    EXPECT_FALSE(ask(80, 2).ready);      // tab 3 has no item
    EXPECT_FALSE(ask(10, band).ready);   // below the tab band
    EXPECT_FALSE(ask(200, 2).ready);     // right of every tab
    // A value longer than 255 characters still gives the later tabs their items.
    const std::string hundred = "'" + std::string(100, 'x') + "'";
    ASSERT_TRUE(t->tips.set(t->tips.context, "[join(" + hundred + "," + hundred + "," + hundred + ")],far"));
    EXPECT_EQ(ask(10, 2).text, std::string(255, 'x'));
    EXPECT_EQ(ask(50, 2).text, "far");
    ASSERT_TRUE(t->tips.set(t->tips.context, name));
    // A text that does not read is refused and the tips stay.
    v.setCharData(STRtagOs, "Bad [1+", 7, 0);
    ASSERT_TRUE(FLDattribute(t, TABpropDataName, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    EXPECT_EQ(ask(50, 2).text, "5 more");
}

// A tab colour of 0x80000031 draws the built-in default: the current tab in 0x80000033, the
// others in 0x8000002D; any other colour is drawn as it is.
TEST_F(TabStrip, TheDefaultColourDrawsTheBuiltInTabColours)
{
    FixedTabs* t = make(",,");  // three tabs without names: nothing but their fill at the points
    const qpoint current{11, 5}, other{19, 8};
    ASSERT_EQ(t->current, 1);
    auto pixelAt = [&](qpoint p) {
        t->invalidateRect(nullptr);
        os::winUpdate(FLDgetHwnd(t));
        os::Win w = FLDgetHwnd(t);
        os::Dc* dc = WNDstartDraw(w);
        const uint32_t c = GDIgetPixel(dc, p.x, p.y) & 0xFFFFFF;
        WNDendDraw(w, dc);
        return c;
    };
    EXPECT_EQ(pixelAt(current), GDIgetRealColor(0x80000033) & 0xFFFFFF);
    EXPECT_EQ(pixelAt(other), GDIgetRealColor(0x8000002D) & 0xFFFFFF);
    fldval v, r;
    v.setLong(0x00FF00);
    ASSERT_TRUE(FLDattribute(t, TABpropSelectedFill, FLDopAssign, &v, r));
    v.setLong(0x0000FF);
    ASSERT_TRUE(FLDattribute(t, TABpropUnselectedFill, FLDopAssign, &v, r));
    EXPECT_EQ(pixelAt(current), 0x00FF00u);
    EXPECT_EQ(pixelAt(other), 0x0000FFu);
}

}  // namespace

TEST_F(TabStrip, TheChangingEventCarriesTheTabItMovesTo)
{
    FixedTabs* t = make("a,b,c");
    seen.clear();
    t->setCurrentTab(3);
    auto changing = std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.code == TABevChanging; });
    ASSERT_NE(changing, seen.end());
    EXPECT_EQ(changing->ints[FLDparTab], 3);
}
