// A data grid whose second column shows icons: each cell draws the icon whose id is its value,
// and clicking one puts the picture editor over it, which shows the same icon in place.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> grid = {
    {"Startup.cls", startup("wParts", 5, 0)},
    {"wParts.cls", R"(class wParts
kind window
title Parts
property 403 200
property 404 320
instancevar iRows list
instancevar iName character 20
instancevar iIcon integer
method $construct
  Do iRows.$definewith(iName, iIcon)
  Do iRows.$add('nut', 1710)
  Do iRows.$add('bolt', 0)
  Do iRows.$add('washer', 1710)
  Calculate $cinst.$fields.gParts.$columndefinitions as kTrue
  Calculate $cinst.$fields.gParts.$designcolumn as 2
  Calculate $cinst.$fields.gParts.$columneditorkind as 3
field 26 gParts 10 10 150 260
data iRows
)"}};

constexpr int rowHeight = 20, headerWidth = 34;

class DataGridCells : public ScreenTest {};

TEST_F(DataGridCells, AnIconColumnDrawsTheIconOfEachValueAndKeepsItUnderTheEditor)
{
    if (!run(grid))
        return;
    const Rect caption = waitForWindow(300, 180);
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect grid{area.left + 10, area.top + 10, area.left + 270, area.top + 160};
    // The icon part of a data row's second cell (rows 1 on; the header row and column come first).
    auto icon = [&](int row) {
        const int top = grid.top + rowHeight * row;
        return Rect{grid.left + headerWidth + 2, top + 2, grid.left + headerWidth + 24, top + rowHeight - 2};
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(icon(1)) > 5 && s.dark(icon(3)) > 5; }))
        << "the icons are not drawn: " << keep("rows");
    keep("rows");
    EXPECT_EQ(shot.dark(icon(2)), 0) << "an id of 0 shows no icon";
    const int drawn = shot.dark(icon(3));
    // A click on the third row's icon cell puts the editor over it: the icon stays where it was,
    // and the first row's cell draws its own again.
    display->click(icon(3).right + 40, icon(3).top + 4);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(icon(3)) == drawn && s.dark(icon(1)) > 5; }))
        << keep("clicked");
    keep("clicked");
}

}  // namespace
}  // namespace screens
