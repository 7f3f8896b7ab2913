// The shortcut of a popup menu field's line works from anywhere in its window: with the focus in
// an entry field, Ctrl+K runs the line's method, which retitles the window; the focus stays.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {{"Startup.cls", startup("wDesk", 5, 0)},
                                                    {"mTools.cls", R"(class mTools
kind menu
title Tools
line Stamp
text Stamp
key Ctrl+K
method $event
  Calculate $windows.wDesk.$title as 'Stamped'
)"},
                                                    {"wDesk.cls", R"(class wDesk
kind window
title Desk
property 403 200
property 404 400
instancevar iText character 40
field 0 eText 10 10 24 160
data iText
field popupmenu pmTools 10 200 24 140
text mTools
)"}};

constexpr uint32_t keyCtrl = 0xFFE3;

TEST_F(ScreenTest, APopupMenusLineShortcutWorksWithTheFocusInAnotherField)
{
    ASSERT_TRUE(run(sources));
    const Rect caption = waitForWindow(350, 150);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The title's words, white on the caption: "Stamped" is wider than "Desk".
    const Rect title{caption.left + 18, caption.top, caption.left + 160, caption.bottom};
    const int before = shot.count(title, white);
    ASSERT_GT(before, 10) << keep("before");
    display->click(area.left + 80, area.top + 22);  // into eText
    display->keyWith(keyCtrl, 'k');
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(title, white) > before + 20; }))
        << "the line's method did not run: " << keep("after") << program->errors();
    // The focus stayed in the entry field: typing goes on there.
    const Rect entry{area.left + 12, area.top + 12, area.left + 168, area.top + 32};
    const int empty = shot.dark(entry);
    display->type("abc");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(entry) > empty + 10; })) << keep("typed");
    keep("after");
}

}  // namespace
}  // namespace screens
