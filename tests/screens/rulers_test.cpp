// The rulers of a design window as a developer sees them: chosen from the window's design context
// menu, a horizontal scale across the top and a vertical one down the left show centimetres as
// ticks along their inner edges with the numbers beside the centimetre ticks.
#include <algorithm>
#include <vector>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

const char* const plain = R"(class wPlain
kind window
title Plain
property $width 400
property $height 260
field button bOne 150 150 24 120
text One
)";

// The design window's caption: the widest run of the active caption colour.
Rect designCaption(const Shot& s)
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

TEST_F(ScreenTest, TheRulersOfADesignWindowShowItsScale)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wPlain}\n"},
                     {"wPlain.cls", plain}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = designCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 100) == face;
    })) << "no design window came: "
        << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // Without rulers the window's top and left edges show the plain face.
    const Rect top{area.left + 22, area.top, area.left + 360, area.top + 18};
    const Rect left{area.left, area.top + 22, area.left + 18, area.top + 240};
    ASSERT_EQ(shot.dark(top) + shot.dark(left), 0) << keep("plain");
    // The design context menu's fifteenth line shows the rulers: the lines above it for fields
    // stand greyed, nothing being selected, and the property events line is not there for a
    // class not derived from the root of its kind.
    display->rightClick(area.left + 40, area.top + 40);
    const Rect menu{area.left + 44, area.top + 44, area.left + 160, area.top + 200};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(menu) > 200; })) << "no menu: " << keep("nomenu");
    display->click(area.left + 120, area.top + 40 + 11 + 21 * 14);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(menu) < 50 && s.dark(top) > 100 && s.dark(left) > 100; }))
        << "no rulers: " << keep("norulers") << program->errors();
    keep("rulers");
    // Along each ruler the centimetre ticks, the longest ones, stand 37 or 38 pixels apart.
    for (const bool across : {true, false}) {
        const Rect strip = across ? top : left;
        const int length = across ? strip.width() : strip.height();
        std::vector<int> longest;
        int most = 0;
        std::vector<int> ink(size_t(length), 0);
        for (int i = 0; i < length; ++i) {
            const Rect line = across ? Rect{strip.left + i, strip.top + 8, strip.left + i + 1, strip.bottom + 2}
                                     : Rect{strip.left + 8, strip.top + i, strip.right + 2, strip.top + i + 1};
            ink[size_t(i)] = shot.dark(line);
            most = std::max(most, ink[size_t(i)]);
        }
        for (int i = 0; i < length; ++i)
            if (ink[size_t(i)] == most)
                longest.push_back(i);
        ASSERT_GE(longest.size(), 4u) << across << ": " << keep("rulers");
        for (size_t k = 1; k < longest.size(); ++k) {
            const int gap = longest[k] - longest[k - 1];
            EXPECT_TRUE(gap == 37 || gap == 38)
                << across << " gap " << gap << " at " << longest[k] << ": " << keep("rulers");
        }
        // Between two centimetre ticks four shorter ones.
        int shorter = 0;
        for (int i = longest[0] + 1; i < longest[1]; ++i)
            shorter += ink[size_t(i)] > 0 && ink[size_t(i)] < most && (i == 0 || ink[size_t(i - 1)] == 0);
        EXPECT_EQ(shorter, 4) << across << ": " << keep("rulers");
    }
}

}  // namespace
}  // namespace screens
