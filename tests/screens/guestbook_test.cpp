// The guest book of tests/screens/guestbook, written from the documentation alone, signed by a
// person at the screen: the name typed, the button clicked, the book shown in both lists.
#include <filesystem>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

TEST_F(ScreenTest, AGuestSignsTheBookAndEveryListShowsTheName)
{
    program = std::make_unique<Program>("guestbook");
    ASSERT_TRUE(program->buildFolder(ZV_SCREEN_CASES "/guestbook", why)) << why;
    ASSERT_TRUE(program->start(*display, why)) << why;
    const Rect caption = waitForWindow(400, 40);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    // Below the window's own menu bar.
    const Rect area = fieldArea(caption);
    constexpr int bar = 20, lineHeight = 16, header = 21, edge = 2;
    const int top = area.top + bar;
    // The lists inside their sunken edges.
    const Rect names{area.left + 10 + edge, top + 74 + edge, area.left + 150 - edge, top + 224 - edge};
    const Rect headed{area.left + 170 + edge, top + 74 + edge, area.left + 440 - edge, top + 224 - edge};
    auto line = [&](const Rect& list, int n, int from, int to, int skip = 0) {
        const int y = list.top + skip + (n - 1) * lineHeight;
        return Rect{list.left + from + 2, y + 1, list.left + to - 2, y + lineHeight - 1};
    };
    EXPECT_GT(shot.dark(line(names, 2, 0, 120)), 20) << keep("opened");
    EXPECT_EQ(shot.dark(line(names, 3, 0, 120)), 0) << keep("opened");

    display->click(area.left + 100, top + 22);
    display->type("Cy Dee");
    display->click(area.left + 260, top + 22);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(line(names, 3, 0, 120)) > 20 && s.dark(line(headed, 3, 0, 100, header)) > 20 &&
               s.dark(line(headed, 3, 100, 200, header)) > 20;
    })) << "the new guest is not in every list: " << keep("signed");
    // The entry field is empty again.
    EXPECT_EQ(shot.dark(Rect{area.left + 14, top + 13, area.left + 205, top + 31}), 0) << keep("signed");
}

}  // namespace
}  // namespace screens
