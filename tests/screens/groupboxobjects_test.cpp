// A group box shows the background objects placed in it, as a window and a scroll box show theirs:
// a text object and a rectangle inside the box are drawn where they stand in it.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", startup("wGrouped", 5, 0)},
    {"wGrouped.cls", R"(class wGrouped
kind window
title Grouped
property 403 200
property 404 400
field groupbox gBox 10 10 120 300
text Opening
field object tHours 30 20 20 200
text Monday to Friday
in gBox
field rectangle rBar 70 20 6 250
in gBox
)"}};

TEST_F(ScreenTest, AGroupBoxShowsTheObjectsPlacedInIt)
{
    ASSERT_TRUE(run(sources));
    const Rect caption = waitForWindow(350, 150);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The box's client area starts at (10, 10) of the window.
    const Rect text{area.left + 10 + 20, area.top + 10 + 30, area.left + 10 + 220, area.top + 10 + 50};
    const Rect rule{area.left + 10 + 40, area.top + 10 + 69, area.left + 10 + 250, area.top + 10 + 72};
    const Rect empty{area.left + 10 + 20, area.top + 10 + 80, area.left + 10 + 280, area.top + 10 + 110};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(text) > 60 && s.dark(rule) > 150; }))
        << "the objects are not drawn: " << keep("grouped") << program->errors();
    EXPECT_EQ(shot.dark(empty), 0) << keep("grouped");
    keep("grouped");
}

}  // namespace
}  // namespace screens
