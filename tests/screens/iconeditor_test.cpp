// The icon editor as a developer meets it: opened from the Tools menu of a frame no larger than
// the program's own, it lies inside the work area and its close box closes it.
#include <vector>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

// The frame's Tools title from the frame's top left, and the Icon editor line of its menu from
// the menu's top (after three lines and two separators).
constexpr int toolsTitleX = 111, frameBarY = 33, iconEditorLineY = 110;

// The editor's layout is larger than the frame's work area here: it is fitted in, so its caption's
// right end (the close box) lies inside the frame, and the close box closes it.
TEST_F(ScreenTest, TheIconEditorFitsTheWorkAreaAndItsCloseBoxClosesIt)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Quit method\n"}}));
    Rect frame;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        frame = display->frame();
        return !frame.empty() && s.dark(Rect{frame.left + toolsTitleX - 12, frame.top + frameBarY - 6,
                                             frame.left + toolsTitleX + 12, frame.top + frameBarY + 6}) > 20;
    })) << "no frame: " << keep("noframe") << program->errors();
    display->click(frame.left + toolsTitleX, frame.top + frameBarY);
    std::vector<Rect> menus;
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !(menus = display->popups()).empty(); })) << keep("notools");
    display->click(menus.front().left + 40, menus.front().top + iconEditorLineY);
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && caption.right - caption.left > 300;
    })) << "no icon editor: " << keep("noeditor") << program->errors();
    keep("editor");
    // The close box stands at the caption's right end (its cross is black ink there; cut off,
    // the caption ran on out of the frame with nothing at its end).
    const Rect closeBox{caption.right - 18, caption.top + 2, caption.right - 2, caption.bottom - 2};
    EXPECT_GT(shot.count(closeBox, black), 10) << "no close box at the caption's end: " << keep("wide");
    display->click(caption.right - 11, (caption.top + caption.bottom) / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return c.empty() || c.right - c.left < 300;
    })) << "the close box did not close the editor: " << keep("notclosed");
}

}  // namespace
}  // namespace screens
