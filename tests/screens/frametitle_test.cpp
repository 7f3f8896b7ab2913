// The program's frame window as methods change it: titled and maximised at start-up, then
// restored and retitled from a button, and its icon, the program's own until a method names
// another, as another program on the desktop sees them.
#include "tests/screens/fixture.h"

#include <chrono>
#include <thread>

namespace screens {
namespace {

const std::map<std::string, std::string> stock = {
    {"Startup.cls", startup("wStock", 40, 30,
                            "  Set program title Stock taking\n"
                            "  Maximise program window\n")},
    {"wStock.cls", R"(class wStock
kind window
title Stock
property 403 150
property 404 300
field button bRestore 20 20 24 100
text Restore
method $event
  On evClick
  Restore program window
  Set program title Stock restored
)"}};

class FrameWindow : public ScreenTest {
protected:
    // Waits until the frame carries the title (the screen alone does not show it).
    bool waitForTitle(const std::string& title)
    {
        for (int i = 0; i < 200 && display->frameTitle() != title; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return display->frameTitle() == title;
    }
};

TEST_F(FrameWindow, MethodsTitleMaximiseAndRestoreTheFrameAsOtherProgramsSeeIt)
{
    ASSERT_TRUE(run(stock));
    const Rect caption = waitForWindow(50, 60);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    ASSERT_TRUE(waitForTitle("Stock taking")) << "the frame is titled '" << display->frameTitle() << "'";
    const Rect maximised = display->frame();
    EXPECT_GE(maximised.width(), shot.width - 2) << keep("maximised");
    EXPECT_GE(maximised.height(), shot.height - 40) << keep("maximised");

    const Rect area = fieldArea(caption);
    display->click(area.left + 70, area.top + 32);
    ASSERT_TRUE(waitForTitle("Stock restored")) << "the frame is titled '" << display->frameTitle() << "'";
    ASSERT_TRUE(waitUntil([&](const Shot&) { return display->frame().width() < maximised.width(); }))
        << "the frame stays maximised: " << keep("restored");
    EXPECT_LT(display->frame().height(), maximised.height()) << keep("restored");
}

const std::map<std::string, std::string> iconed = {
    {"Startup.cls", startup("wIcon", 40, 30)},
    {"wIcon.cls", R"(class wIcon
kind window
title Icon
property 403 150
property 404 300
field button bGear 20 20 24 100
text Gear
method $event
  On evClick
  Calculate $root.$prefs.$windowiconid as 1706
  Set program title Gear [$root.$prefs.$windowiconid]
)"}};

// What an icon picture shows: how many of its pixels are opaque and how many of those are
// neither white nor black (the picture's colours).
struct IconInk {
    int opaque = 0, coloured = 0;
};
IconInk inkOf(const Icon& icon)
{
    IconInk ink;
    for (uint32_t p : icon.pixels) {
        if ((p >> 24) < 0x80)
            continue;
        ink.opaque++;
        const uint32_t rgb = p & 0xFFFFFF;
        ink.coloured += rgb != 0xFFFFFF && rgb != 0;
    }
    return ink;
}

TEST_F(FrameWindow, TheFrameCarriesTheProgramsIconAndAMethodChangesIt)
{
    ASSERT_TRUE(run(iconed));
    const Rect caption = waitForWindow(50, 60);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    // The desktop is given the large icon, 32 pixels square.
    std::vector<Icon> icons;
    for (int i = 0; i < 200 && (icons = display->frameIcons()).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(icons.size(), 1u) << "the frame has no icon";
    ASSERT_EQ(icons[0].width, 32);
    ASSERT_EQ(icons[0].height, 32);
    // A picture with its own colours on a see-through ground, not a blank square.
    const IconInk ink = inkOf(icons[0]);
    EXPECT_GT(ink.coloured, 32 * 32 / 8);
    EXPECT_LT(ink.opaque, 32 * 32);

    const Rect area = fieldArea(caption);
    display->click(area.left + 70, area.top + 32);
    ASSERT_TRUE(waitForTitle("Gear 1706")) << "the frame is titled '" << display->frameTitle() << "'";
    std::vector<Icon> changed;
    for (int i = 0; i < 200; ++i) {
        changed = display->frameIcons();
        if (changed.size() == 1 && changed[0].pixels != icons[0].pixels)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_NE(changed[0].pixels, icons[0].pixels) << "the icon stays as it was";
    EXPECT_GT(inkOf(changed[0]).coloured, 32 * 32 / 8);
}

}  // namespace
}  // namespace screens
