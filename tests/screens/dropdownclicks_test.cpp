// Drop lists and combo boxes dropped from the keyboard or the mouse and then clicked, as a person
// meets them: Alt+Down drops the list of the field with the focus, a click on one of its lines
// takes that line, the list goes, the field shows the line and its method hears the choice (it
// titles the frame with the line, which another program on the desktop reads back).
#include "tests/screens/fixture.h"

#include <chrono>
#include <thread>

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", startup("wPick", 5, 0)},
    {"wPick.cls", R"(class wPick
kind window
title Picking
property 403 240
property 404 420
instancevar iColours list
instancevar iShades list
instancevar iName character 20
instancevar iShade character 20
method $construct
  Do iColours.$definewith(iName)
  Do iColours.$add('red')
  Do iColours.$add('green')
  Do iColours.$add('blue')
  Do iColours.$add('white')
  Calculate iColours.$currentline as 1
  Do iShades.$definewith(iName)
  Do iShades.$add('crimson')
  Do iShades.$add('olive')
  Do iShades.$add('navy')
  Do iShades.$add('ivory')
  Calculate iShade as 'crimson'
field 8 dlColour 10 10 22 160
data iColours
method $event
  On evClick
  Set program title Colour [iColours.iName]
field 11 cbShade 10 220 22 160
data iShade
property 435 iShades
method $event
  On evClick
  Set program title Shade [$cfield.$contents]
)"}};

// How a drop-down is opened in a case.
enum class Opener { altDown, mouse };

struct Case {
    const char* name;
    bool combo;
    Opener opener;
    int line;            // the line clicked (1 = the first)
    const char* title;   // what the field's method titles the frame with
};

class DropDownClicks : public ScreenTest {
protected:
    Rect area;
    bool open()
    {
        if (!run(sources))
            return false;
        const Rect caption = waitForWindow(400, 200);
        if (caption.empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        area = fieldArea(caption);
        return true;
    }
    Rect boxOf(bool combo) const
    {
        return combo ? Rect{area.left + 220, area.top + 10, area.left + 380, area.top + 32}
                     : Rect{area.left + 10, area.top + 10, area.left + 170, area.top + 32};
    }
    Rect waitForDrop(const Rect& box)
    {
        waitUntil([&](const Shot& s) {
            const Rect drop = dropDownUnder(s, box);
            return !drop.empty() && s.dark(drop) > 20;
        });
        return dropDownUnder(shot, box);
    }
    bool waitGone(const Rect& box)
    {
        return waitUntil([&](const Shot& s) { return dropDownUnder(s, box).empty(); });
    }
    bool waitForTitle(const std::string& title)
    {
        for (int i = 0; i < 200 && display->frameTitle() != title; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return display->frameTitle() == title;
    }
    // The field's text area changed from what the shot before showed there.
    int changedIn(const Rect& box, const Shot& before) const
    {
        int n = 0;
        for (int y = box.top + 3; y < box.bottom - 3; ++y)
            for (int x = box.left + 3; x < box.right - 20; ++x)
                n += shot.at(x, y) != before.at(x, y);
        return n;
    }
};

TEST_F(DropDownClicks, ALineClickedInADroppedListIsTakenHoweverTheListWasDropped)
{
    const Case cases[] = {
        {"droplist-altdown", false, Opener::altDown, 3, "Colour blue"},
        {"combo-altdown", true, Opener::altDown, 2, "Shade olive"},
        {"droplist-mouse", false, Opener::mouse, 4, "Colour white"},
        {"combo-mouse", true, Opener::mouse, 3, "Shade navy"},
    };
    ASSERT_TRUE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect box = boxOf(c.combo);
        const Shot before = display->shot();
        if (c.opener == Opener::altDown) {
            // The drop list has the focus when the window opens; Tab takes it to the combo box.
            if (c.combo)
                display->key(keyTab);
            display->keyWith(keyAlt, keyDown);
        } else {
            display->click(c.combo ? box.right - 7 : box.left + 40, box.top + 11);
        }
        const Rect drop = waitForDrop(box);
        ASSERT_FALSE(drop.empty()) << "no drop-down: " << keep(std::string(c.name) + "-none");
        keep(std::string(c.name) + "-open");
        // Four lines, each a fifth of the list's height or so: the middle of the line asked for.
        const int lineHeight = (drop.height() - 2) / 4;
        display->click(drop.left + 30, drop.top + 1 + lineHeight * (c.line - 1) + lineHeight / 2);
        ASSERT_TRUE(waitGone(box)) << "the list stays: " << keep(std::string(c.name) + "-stays");
        EXPECT_TRUE(waitForTitle(c.title)) << "the method heard '" << display->frameTitle() << "'";
        EXPECT_TRUE(waitUntil([&](const Shot&) { return changedIn(box, before) > 5; }))
            << "the box shows its old line: " << keep(std::string(c.name) + "-chosen");
        keep(std::string(c.name) + "-chosen");
    }
}

}  // namespace
}  // namespace screens
