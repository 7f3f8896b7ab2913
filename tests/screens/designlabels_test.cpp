// The name labels of a design window's fields stand clear of the text the fields draw themselves:
// after a check box's or a radio button's text, below a group box's caption.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const char* const labelled = R"(class wLabels
kind window
title Labels
property $width 400
property $height 260
field checkbox cOk 10 10 20 150
text Ok
field radio rYes 40 10 20 150
text Yes
field groupbox gBox 80 10 70 200
text Box
field entry eName 170 10 20 150
)";

// The caption of the widest inner window: the design window, not the inspector beside it.
Rect wideCaption(const Shot& s)
{
    const Rect first = findRun(s, activeCaption, 60, 0);
    if (first.empty())
        return {};
    const Rect run = findRun(s, activeCaption, 300, first.top + 30);
    if (run.empty())
        return {};
    int bottom = run.top;
    while (s.at(run.left, bottom) == activeCaption)
        ++bottom;
    return Rect{run.left, run.top, run.right, bottom};
}

TEST_F(ScreenTest, ACheckBoxsRadioButtonsAndGroupBoxsNameLabelsLeaveTheirTextsClear)
{
    const char* const start = "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wLabels}\n";
    ASSERT_TRUE(run({{"Startup.cls", start}, {"wLabels.cls", labelled}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 300, caption.bottom + 200) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const auto field = [&](int top, int left, int height, int width) {
        return Rect{area.left + left, area.top + top, area.left + left + width, area.top + top + height};
    };
    // Words inside a field's frame, right of its box (inked columns apart by a gap wider than
    // between two letters): the text, then the name.
    const auto words = [&](const Rect& f) {
        constexpr int wordGap = 4;
        int count = 0, blank = wordGap;
        for (int x = f.left + 16; x < f.right - 4; ++x) {
            if (shot.dark(Rect{x, f.top + 2, x + 1, f.bottom - 2}) == 0) {
                ++blank;
                continue;
            }
            count += blank >= wordGap;
            blank = 0;
        }
        return count;
    };
    const Rect check = field(10, 10, 20, 150), radio = field(40, 10, 20, 150), box = field(80, 10, 70, 200);
    // The check box's own box is drawn clear: nothing written over its white inside.
    const Rect inside{check.left + 3, check.top + 6, check.left + 11, check.top + 14};
    EXPECT_TRUE(shot.all(inside, white)) << "the name is drawn over the check box's box: " << keep("design");
    EXPECT_EQ(words(check), 2) << "the check box's text and its name run together: " << keep("design");
    EXPECT_EQ(words(radio), 2) << "the radio button's text and its name run together: " << keep("design");
    // The group box's name stands inside it, below the caption on its frame.
    EXPECT_GT(shot.dark(Rect{box.left + 3, box.top + 16, box.left + 60, box.top + 32}), 10)
        << "no name below the group box's caption: " << keep("design");
}

}  // namespace
}  // namespace screens
