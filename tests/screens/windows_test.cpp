// Windows of window classes as a person sees them: their background and the labels on it, push
// buttons, a window moved through the notation, a maximised window's buttons.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

// A window of a check box, a radio button and two push buttons: one greys the window through
// the notation, the other closes it.
const std::map<std::string, std::string> labels = {
    {"Startup.cls", startup("wForm")},
    {"wForm.cls", R"(class wForm
kind window
title Form
property 403 200
property 404 400
instancevar iKeep boolean
instancevar iPick integer
field checkbox cKeep 10 10 20 150
data iKeep
text Keep me posted
field radio rPick 40 10 20 150
data iPick
text Pick me
field button bGrey 80 10 24 100
text Grey
method $event
  On evClick
  Calculate $cinst.$backcolor as kGray
field button bMove 80 120 24 100
text Move
method $event
  On evClick
  Calculate $windows.wForm.$left as 300
  Calculate $windows.wForm.$top as 250
field button bClose 80 230 24 100
text Close
method $event
  On evClick
  Close window wForm
)"}};

TEST_F(ScreenTest, AWindowShowsTheButtonFaceAndItsLabelsOnIt)
{
    ASSERT_TRUE(run(labels));
    Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The client area is the button face, not black.
    EXPECT_TRUE(shot.all(Rect{area.left + 200, area.top + 120, area.left + 380, area.top + 190}, face)) << keep("face");
    // The labels are dark text on the face beside their boxes.
    for (int top : {10, 40}) {
        const Rect label{area.left + 10 + 18, area.top + top, area.left + 10 + 150, area.top + top + 20};
        EXPECT_GT(shot.dark(label), 20) << "label at " << top << ": " << keep("labels");
        EXPECT_GT(shot.count(label, face), label.width() * label.height() / 2) << keep("labels");
    }
}

TEST_F(ScreenTest, APushButtonHasARaisedFaceWithItsTextAndAClickRunsItsMethod)
{
    ASSERT_TRUE(run(labels));
    Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect button{area.left + 10, area.top + 80, area.left + 110, area.top + 104};
    const Rect inside{button.left + 3, button.top + 3, button.right - 3, button.bottom - 3};
    EXPECT_GT(shot.dark(inside), 15) << "no text on the face: " << keep("button");
    EXPECT_GT(shot.count(inside, face), inside.width() * inside.height() / 2) << keep("button");
    // Raised: light along its top, dark along its bottom.
    EXPECT_GT(shot.count(Rect{button.left + 2, button.top, button.right - 2, button.top + 1}, white), 80) << keep("button");
    EXPECT_GT(shot.dark(Rect{button.left + 2, button.bottom - 1, button.right - 2, button.bottom}), 80) << keep("button");

    display->click(button.left + 50, button.top + 12);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.at(area.left + 300, area.top + 150) == shadow; }))
        << "the window did not turn grey: " << keep("grey");
}

TEST_F(ScreenTest, AWindowMovedThroughTheNotationLeavesNothingAtItsOldPlace)
{
    ASSERT_TRUE(run(labels));
    const Rect before = waitForWindow();
    ASSERT_FALSE(before.empty()) << keep("none") << program->errors();
    const Rect area = fieldArea(before);
    display->click(area.left + 170, area.top + 92);
    Rect after;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        after = innerCaption(s);
        return !after.empty() && after.left > before.left + 100;
    })) << keep("moved");
    // Where the window's caption and fields were, the frame's workspace shows again; the window
    // is drawn whole at its new place.
    const Rect old{before.left, before.top, before.right, std::min(before.top + 150, after.top - 5)};
    EXPECT_TRUE(shot.all(Rect{old.left, old.top, std::min(old.right, after.left - 5), old.bottom}, workspace))
        << "a ghost at the old place: " << keep("ghost");
    const Rect moved = fieldArea(after);
    EXPECT_TRUE(shot.all(Rect{moved.left + 200, moved.top + 120, moved.left + 380, moved.top + 190}, face)) << keep("moved");

    display->click(moved.left + 280, moved.top + 92);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return innerCaption(s).empty(); })) << keep("closed");
    EXPECT_TRUE(shot.all(Rect{old.left, old.top, moved.right, moved.top + 150}, workspace))
        << "something left behind: " << keep("closed");
}

// The raised buttons in a strip of a bar, right to left: the runs of their light top edges.
std::vector<Rect> buttonsRightToLeft(const Shot& s, const Rect& strip)
{
    std::vector<Rect> out;
    for (int y = strip.top; y < strip.bottom && out.empty(); ++y)
        for (int x = strip.right - 1; x >= strip.left; --x) {
            int from = x;
            while (from >= strip.left && s.at(from, y) == white)
                --from;
            if (x - from >= 10)
                out.push_back(Rect{from + 1, y, x + 1, y + 1});
            x = from;
        }
    return out;
}

TEST_F(ScreenTest, AMaximisedWindowPutsItsRestoreAndCloseBoxesOnTheFramesMenuBar)
{
    std::map<std::string, std::string> sources = labels;
    ASSERT_TRUE(run(sources));
    const Rect caption = waitForWindow();
    ASSERT_FALSE(caption.empty()) << keep("none") << program->errors();
    const Rect frame = display->frame();
    ASSERT_FALSE(frame.empty());
    // The frame's menu bar: the rows below its caption.
    const Rect frameCaption = findRun(shot, activeCaption, 200, frame.top);
    int barTop = frameCaption.top;
    while (shot.at((frameCaption.left + frameCaption.right) / 2, barTop) == activeCaption)
        ++barTop;
    const Rect barEnd{frame.right - 70, barTop + 2, frame.right - 4, barTop + 18};
    EXPECT_TRUE(buttonsRightToLeft(shot, barEnd).empty()) << "buttons before the window is maximised: " << keep("bar");

    // The maximise box: left of the close box at the caption's right end.
    const int box = caption.height() - 4;
    display->click(caption.right - 2 - box - 2 - box / 2, caption.top + caption.height() / 2);
    std::vector<Rect> buttons;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        buttons = buttonsRightToLeft(s, barEnd);
        return buttons.size() >= 2 && innerCaption(s).top != caption.top;
    })) << "no buttons on the menu bar: " << keep("maximised");
    // The window fills the frame; the second button from the right restores it.
    display->click((buttons[1].left + buttons[1].right) / 2, barTop + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return innerCaption(s).top == caption.top && buttonsRightToLeft(s, barEnd).empty();
    })) << "not restored: " << keep("restored");
}

}  // namespace
}  // namespace screens
