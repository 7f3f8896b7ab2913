// A tree list filled from a list of paths, as a person opens it: the top nodes come collapsed,
// a click on a node's box shows its children below it, and a second click hides them again.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> shop = {
    {"Startup.cls", startup("wShop", 5, 0)},
    {"wShop.cls", R"(class wShop
kind window
title Shop
property 403 180
property 404 220
instancevar iPaths list
instancevar iShelf character 30
instancevar iItem character 30
method $construct
  Do iPaths.$definewith(iShelf, iItem)
  Do iPaths.$add('Fruit', 'Apples')
  Do iPaths.$add('Fruit', 'Pears')
  Do iPaths.$add('Nuts', 'Almonds')
  Do $cinst.$fields.tlShop.$setnodelist(0,0,iPaths)
field 20 tlShop 10 10 150 190
)"}};

class TreeExpand : public ScreenTest {};

TEST_F(TreeExpand, AClickOnANodesBoxShowsItsChildrenBelowItAndASecondHidesThem)
{
    if (!run(shop))
        return;
    const Rect caption = waitForWindow(200, 140);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect field{area.left + 10, area.top + 10, area.left + 200, area.top + 160};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(field) > 30; })) << keep("nodes");
    keep("nodes");
    // Rows of 16 pixels: the two top nodes, and below them nothing yet.
    const auto row = [&](int n) { return Rect{field.left + 2, field.top + 2 + 16 * (n - 1), field.right - 4, field.top + 2 + 16 * n}; };
    ASSERT_GT(shot.dark(row(2)), 5) << keep("nodes");
    ASSERT_EQ(shot.dark(row(3)), 0) << "the nodes do not come collapsed: " << keep("nodes");
    const int nuts = shot.dark(row(2));
    // Fruit's box, left of its folder.
    display->click(field.left + 9, field.top + 9);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(row(3)) > 5 && s.dark(row(4)) > 5 && s.dark(row(5)) == 0; }))
        << "Fruit's two children are not shown below it: " << keep("expanded");
    keep("expanded");
    EXPECT_NE(shot.dark(row(2)), nuts) << "the first child is not on the second row: " << keep("expanded");
    display->click(field.left + 9, field.top + 9);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(row(3)) == 0 && s.dark(row(2)) == nuts; }))
        << "Fruit's children stay: " << keep("collapsed");
    keep("collapsed");
}

}  // namespace
}  // namespace screens
