// The program's own pictures as a person sees them: a message box shows its icon left of its
// text, an icon array shows each item's picture above its name, and a toolbar's buttons show
// their icons, all from the icon file that comes with the program.
#include <vector>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

// Colours of the pictures: the information disc, the blue of a file class's cylinder and of the
// window class's title bar, the orange of the task's gear.
constexpr uint32_t infoDisc = 0x729FCF, infoRing = 0x204A87, classBlue = 0x3465A4, taskOrange = 0xF57900;

const std::map<std::string, std::string> saving = {
    {"Startup.cls", startup("wOrder")},
    {"wOrder.cls", R"(class wOrder
kind window
title Order
property 403 200
property 404 400
field button bSave 80 150 24 100
text Save
method $event
  On evClick
  OK message Orders (Option 1) {The order is saved}
  OK message Orders {No icon this time}
)"}};

const std::map<std::string, std::string> shelf = {
    {"Startup.cls", startup("wShelf")},
    {"wShelf.cls", R"(class wShelf
kind window
title Shelf
property 403 240
property 404 400
instancevar iItems list
instancevar iIcon integer
instancevar iText character 40
method $construct
  Do iItems.$definewith(iIcon, iText)
  Do iItems.$add(1702, 'Stock')
  Do iItems.$add(1706, 'Nightly run')
  Do iItems.$add(1704, 'Order form')
field 25 iaShelf 10 10 150 360
data iItems
property 212 1
)"}};

const std::map<std::string, std::string> tools = {
    {"Startup.cls", R"(class Startup
kind task
startup
method $construct
  Open window wPad/40/160
  Open toolbar {tRun}
)"},
    {"wPad.cls", R"(class wPad
kind window
title Pad
property 403 120
property 404 360
)"},
    {"tRun.cls", R"(class tRun
kind toolbar
title Running
control button bRun
text Run
icon 1706
control button bStock
text Stock
icon 1702
)"}};

// The bounds of a colour's pixels inside an area (empty when there are none).
Rect boundsOf(const Shot& s, const Rect& area, uint32_t colour)
{
    Rect r{1 << 20, 1 << 20, 0, 0};
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, s.height); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, s.width); ++x)
            if (s.at(x, y) == colour)
                r = Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r.empty() ? Rect{} : r;
}

TEST_F(ScreenTest, AMessageBoxWithAnIconShowsItLeftOfItsText)
{
    ASSERT_TRUE(run(saving));
    const Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    display->click(area.left + 200, area.top + 92);
    // Below the frame's toolbars, whose own pictures share the colours.
    const Rect frame = display->frame();
    const Rect screen{0, frame.top + 110, 1024, 768};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(screen, infoDisc) > 200; }))
        << "no box with its icon: " << keep("box");
    keep("with-icon");
    // A 32-pixel disc with its ring, the text to its right, the OK button below both.
    const Rect disc = boundsOf(shot, screen, infoDisc);
    EXPECT_GE(disc.width(), 20) << keep("with-icon");
    EXPECT_LE(disc.width(), 32) << keep("with-icon");
    EXPECT_GT(shot.count(Rect{disc.left - 2, disc.top - 2, disc.right + 2, disc.bottom + 2}, infoRing), 40)
        << "the disc has no ring: " << keep("with-icon");
    const Rect text{disc.right + 6, disc.top - 8, disc.right + 100, disc.bottom};
    EXPECT_GT(shot.dark(text), 30) << "no text right of the icon: " << keep("with-icon");
    EXPECT_EQ(shot.dark(Rect{disc.left - 12, disc.top, disc.left - 1, disc.bottom}), 0)
        << "the text runs into the icon: " << keep("with-icon");
    shot.writePng(program->folder() + "/icon.png", Rect{disc.left - 4, disc.top - 4, disc.right + 4, disc.bottom + 4}, 6);
    // The second box has none, and its text starts where the icon stood.
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.count(screen, infoDisc) == 0 && s.dark(Rect{disc.left - 4, disc.top, disc.right + 60, disc.bottom}) > 30;
    })) << "the plain box does not come: " << keep("plain");
    keep("plain");
    display->key(keyReturn);
}

TEST_F(ScreenTest, AnIconArrayShowsEachItemsPictureAboveItsName)
{
    ASSERT_TRUE(run(shelf));
    const Rect caption = waitForWindow(380, 100);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect field{area.left + 12, area.top + 12, area.left + 368, area.top + 158};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(field, taskOrange) > 30; }))
        << "no pictures in the icon array: " << keep("items");
    keep("items");
    // Each of the three pictures stands in its own place, left to right, its name below it.
    const Rect stock = boundsOf(shot, field, infoDisc);  // the cylinder's top
    const Rect gear = boundsOf(shot, field, taskOrange);
    EXPECT_FALSE(stock.empty()) << "the file class's picture is missing: " << keep("items");
    EXPECT_LT(stock.right, gear.left) << keep("items");
    EXPECT_GT(shot.count(Rect{gear.right, field.top, field.right, field.bottom}, classBlue), 30)
        << "the window's picture is missing: " << keep("items");
    EXPECT_GT(shot.dark(Rect{gear.left - 20, gear.bottom, gear.right + 20, gear.bottom + 24}), 10)
        << "no name below the picture: " << keep("items");
}

TEST_F(ScreenTest, AToolbarsButtonsShowTheirIcons)
{
    ASSERT_TRUE(run(tools));
    ASSERT_FALSE(waitForWindow(200, 80).empty()) << keep("none") << program->errors();
    const Rect frame = display->frame();
    const Rect docked{frame.left, frame.top + 40, frame.left + 400, frame.top + 110};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(docked, taskOrange) > 10; }))
        << "the toolbar shows no icons: " << keep("toolbar");
    keep("toolbar");
    // The design toolbars come first: the gear is the rightmost orange picture.
    const Rect lastOrange = boundsOf(shot, docked, taskOrange);
    const Rect gear = boundsOf(shot, Rect{lastOrange.right - 18, docked.top, lastOrange.right, docked.bottom}, taskOrange);
    EXPECT_LE(gear.width(), 16) << "the gear is not the small picture: " << keep("toolbar");
    EXPECT_GT(shot.count(Rect{gear.right, gear.top - 4, gear.right + 120, gear.bottom + 4}, classBlue), 10)
        << "the second button shows no icon: " << keep("toolbar");
    shot.writePng(program->folder() + "/buttons.png", Rect{gear.left - 30, gear.top - 10, gear.right + 140, gear.bottom + 10}, 4);
}

}  // namespace
}  // namespace screens
