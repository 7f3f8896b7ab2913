// Tooltips of window-class fields as a person meets them: the pointer rests on a field and its
// tip shows below and right of the pointer, with its calculations evaluated; the pointer leaves
// and the tip goes.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> tips = {
    {"Startup.cls", startup("wTips", 5, 0)},
    {"wTips.cls", R"(class wTips
kind window
title Tips
property 403 300
property 404 420
instancevar iName character 40
method $construct
  Calculate iName as 'Ann Smith'
field entry eName 10 10 24 160
data iName
property $tooltip Paid to [iName] for the whole week
field button bSave 60 10 24 100
text Save
property $tooltip Save
field entry eNone 110 10 24 160
field button bShorter 160 10 24 100
text Shorter
method $event
  On evClick
  Calculate $cinst.$fields.eName.$tooltip as 'Owed [iName]'
)"}};

class Tooltips : public ScreenTest {
protected:
    Rect area;
    bool open()
    {
        if (!run(tips))
            return false;
        const Rect caption = waitForWindow(400, 280);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        return true;
    }
    // The popup that hangs below and right of a point: the tip the pointer there shows.
    Rect tipNear(int x, int y) const
    {
        for (const Rect& r : display->popups())
            if (r.left >= x + 6 && r.left <= x + 24 && r.top >= y + 6 && r.top <= y + 24)
                return r;
        return Rect{};
    }
    // Whether the condition comes to hold within ms milliseconds.
    bool within(int ms, const std::function<bool()>& cond)
    {
        shot = program->waitFor(*display, [&](const Shot&) { return cond(); }, ms);
        return cond();
    }
    // Rests the pointer on a point and waits for its tip (empty when none came).
    Rect restOn(int x, int y)
    {
        display->moveTo(x, y);
        Rect tip;
        waitUntil([&](const Shot& s) {
            tip = tipNear(x, y);
            return !tip.empty() && s.dark(Rect{tip.left + 2, tip.top + 2, tip.right - 2, tip.bottom - 2}) > 10;
        });
        return tipNear(x, y);
    }
};

TEST_F(Tooltips, AFieldsTipShowsWhereThePointerRestsAndGoesWhenItLeaves)
{
    ASSERT_TRUE(open());
    const int x = area.left + 10 + 40, y = area.top + 10 + 12;
    const Rect tip = restOn(x, y);
    ASSERT_FALSE(tip.empty()) << "no tip over the entry field: " << keep("entry");
    keep("entry-tip");
    // The tip is a box of its own colour with a dark text, wide enough for the evaluated text.
    const uint32_t back = shot.at(tip.left + tip.width() / 2, tip.top + 2);
    EXPECT_NE(back, face) << keep("entry-tip");
    EXPECT_GT(shot.count(tip, back), tip.width() * tip.height() / 2) << keep("entry-tip");
    EXPECT_GT(shot.dark(tip), 60) << "no text: " << keep("entry-tip");
    EXPECT_GT(tip.width(), 150) << "the name is part of the text: " << keep("entry-tip");
    // Moved within the field, the tip stays (a watch of over a second does not see it go).
    display->moveTo(x + 20, y);
    EXPECT_FALSE(within(1500, [&] { return display->popups().empty(); })) << keep("moved");
    // Away from every field, the tip goes.
    display->moveTo(area.left + 300, area.top + 250);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("left");
    // The button's shorter tip is narrower; a field without a tooltip shows none.
    const int bx = area.left + 10 + 40, by = area.top + 60 + 12;
    const Rect button = restOn(bx, by);
    ASSERT_FALSE(button.empty()) << "no tip over the button: " << keep("button");
    EXPECT_LT(button.width(), tip.width()) << keep("button");
    display->moveTo(area.left + 300, area.top + 250);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("left2");
    display->moveTo(area.left + 10 + 40, area.top + 110 + 12);
    EXPECT_FALSE(within(2000, [&] { return !display->popups().empty(); })) << keep("none");
    // A method gives the entry field a shorter tip: resting on it again shows that one.
    display->click(area.left + 10 + 50, area.top + 160 + 12);
    display->moveTo(area.left + 300, area.top + 250);
    const Rect shorter = restOn(x, y);
    ASSERT_FALSE(shorter.empty()) << "no tip after the method changed it: " << keep("changed");
    keep("changed-tip");
    EXPECT_LT(shorter.width(), tip.width() / 2) << keep("changed-tip");
    EXPECT_GT(shot.dark(shorter), 20) << keep("changed-tip");
}

const std::map<std::string, std::string> iconTips = {
    {"Startup.cls", startup("wIconTips", 5, 0)},
    {"wIconTips.cls", R"(class wIconTips
kind window
title Icon tips
property 403 300
property 404 420
instancevar iItems list
instancevar iIcon integer
instancevar iText character 40
method $construct
  Do iItems.$definewith(iIcon, iText)
  Do iItems.$add(1710, 'Letters to the bank')
  Do iItems.$add(1706, 'Invoices')
field 25 iaTips 10 10 100 200
data iItems
property 274 1
)"}};

TEST_F(Tooltips, AnIconArrayWithoutLabelsShowsAnItemsLabelAsItsTip)
{
    if (!run(iconTips))
        return;
    const Rect caption = waitForWindow(400, 280);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    area = fieldArea(caption);
    // The first item's cell, at the field's top left inside its edge.
    const int x = area.left + 10 + 2 + 14, y = area.top + 10 + 2 + 14;
    // The tip hangs below the item's icon, where the pointer rests.
    display->moveTo(x, y);
    Rect tip;
    waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (r.left >= x - 20 && r.left <= x + 24 && r.top > y && r.top <= y + 30 &&
                s.dark(Rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}) > 10)
                tip = r;
        return !tip.empty();
    });
    ASSERT_FALSE(tip.empty()) << "no tip over the item: " << keep("item");
    keep("item-tip");
    EXPECT_GT(shot.dark(tip), 60) << "no label in the tip: " << keep("item-tip");
    EXPECT_GT(tip.width(), 90) << "the whole label: " << keep("item-tip");
    display->moveTo(area.left + 300, area.top + 250);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("left");
}

// Fields that track the pointer themselves (lists, palettes, tab strips, the ruler, static texts,
// icon fields, check boxes) show their tips too.
const std::map<std::string, std::string> kindTips = {
    {"Startup.cls", startup("wKindTips", 5, 0)},
    {"wKindTips.cls", R"(class wKindTips
kind window
title Kind tips
property 403 300
property 404 560
instancevar iLines list
instancevar iText character 20
instancevar iOn boolean
instancevar iNumber integer
method $construct
  Do iLines.$definewith(iText)
  Do iLines.$add('One')
field 5 lsTips 10 10 60 120
data iLines
property $tooltip Tip of the list
field colourpalette cpTips 10 150 120 120
data iNumber
property $tooltip Tip of the palette
field tabstrip tsTips 10 290 30 200
text One,Two
property $tooltip Tip of the strip
field ruler ruTips 150 10 20 200
property $tooltip Tip of the ruler
field statictext stTips 150 290 20 200
text Static
property $tooltip Tip of the text
field checkbox cbTips 200 10 20 160
data iOn
text Box
property $tooltip Tip of the box
)"}};

TEST_F(Tooltips, FieldsThatTrackThePointerThemselvesShowTheirTipsToo)
{
    if (!run(kindTips))
        return;
    const Rect caption = waitForWindow(540, 280);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    area = fieldArea(caption);
    const struct {
        const char* what;
        int x, y;
    } places[] = {{"list", 50, 50}, {"palette", 210, 70}, {"strip", 390, 25},
                  {"ruler", 100, 160}, {"static text", 330, 160}, {"check box", 60, 210}};
    for (const auto& p : places) {
        display->moveTo(area.left + 530, area.top + 280);
        waitUntil([&](const Shot&) { return display->popups().empty(); });
        const Rect tip = restOn(area.left + p.x, area.top + p.y);
        EXPECT_FALSE(tip.empty()) << "no tip over the " << p.what << ": " << keep(p.what);
    }
    keep("last-tip");
}

}  // namespace
}  // namespace screens
