// A tree list drawn with visual styles: the node text under the pointer is hot (underlined, in
// the hot colour), and goes plain again when the pointer leaves it.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> tree = {
    {"Startup.cls", startup("wShelves", 5, 0)},
    {"wShelves.cls", R"(class wShelves
kind window
title Shelves
property 403 160
property 404 220
instancevar iPaths list
instancevar iShelf character 30
method $construct
  Do iPaths.$definewith(iShelf)
  Do iPaths.$add('Fruit')
  Do iPaths.$add('Nuts')
  Do iPaths.$add('Bread')
  Do $cinst.$fields.tlShelves.$setnodelist(0,0,iPaths)
  Calculate $cinst.$fields.tlShelves.$treelook as kThemeOn
field 20 tlShelves 10 10 130 190
)"}};

class TreeHot : public ScreenTest {};

TEST_F(TreeHot, TheNodeTextUnderThePointerIsDrawnHotUntilThePointerLeavesIt)
{
    if (!run(tree))
        return;
    const Rect caption = waitForWindow(200, 140);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect field{area.left + 10, area.top + 10, area.left + 200, area.top + 140};
    // The pointer starts clear of the tree (a test before may have left it anywhere).
    display->moveTo(field.right + 40, field.bottom + 40);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(field) > 30; })) << keep("nodes");
    waitUntil([](const Shot&) { return true; });  // one more round of drawing after the move
    keep("nodes");
    const Shot plain = shot;
    // The first node's row, and the pointer on the middle of its text.
    const Rect first{field.left + 2, field.top + 2, field.right - 2, field.top + 18};
    int textLeft = first.right, textRight = first.left;
    for (int x = first.left; x < first.right; ++x)
        for (int y = first.top; y < first.bottom; ++y)
            if (plain.dark(Rect{x, y, x + 1, y + 1})) {
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
            }
    ASSERT_LT(textLeft, textRight) << "no text on the first row: " << keep("nodes");
    display->moveTo(textRight - 4, first.top + 8);
    // Underlined in the hot colour, the text has other dark pixels than plain.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(first) != plain.dark(first); }))
        << "the node under the pointer is not drawn hot: " << keep("hot");
    keep("hot");
    display->moveTo(field.right + 40, field.bottom + 40);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(first) == plain.dark(first); }))
        << "the node stays hot: " << keep("left");
    keep("left");
}

}  // namespace
}  // namespace screens
