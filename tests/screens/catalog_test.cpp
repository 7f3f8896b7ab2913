// The catalog as a developer meets it: with a library open, F9 opens the catalog at the right of
// the screen with its tabs, the variable groups on the left; a click on another tab lists that
// tab's groups, and a click on a group lists its names on the right.
#include <filesystem>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t keyCtrl = 0xFFE3, keyF9 = 0xFFC6;
// The highlight of the current line of a list.
constexpr uint32_t chosenLine = 0x0A246A;
// The functions tab, from the catalog's left edge.
constexpr int functionsTab = 360;

// The first active caption whose left edge is right of x: the catalog sits at the right of the
// screen.
Rect captionRightOf(const Shot& s, int x, int fromY = 60)
{
    for (int y = fromY; y < s.height; ++y) {
        const Rect run = findRun(s, activeCaption, 150, y, y + 1, x);
        if (run.empty())
            continue;
        int bottom = run.top, left = run.left;
        while (s.at(run.left + 1, bottom) == activeCaption)
            ++bottom;
        while (s.at(left - 1, run.top) == activeCaption)
            --left;
        if (bottom - run.top >= 14)
            return Rect{left, run.top, run.right, bottom};
        y = bottom;
    }
    return {};
}

class Catalog : public ScreenTest {
protected:
    // The text in a row of a list, from x on: the count of its dark pixels.
    int textIn(const Shot& s, int left, int top, int width = 80) const
    {
        return s.dark(Rect{left, top, left + width, top + 12});
    }
};

TEST_F(Catalog, F9OpensItAndItsTabsListTheirGroupsAndNames)
{
    ASSERT_TRUE(startWithoutLibrary());
    // The class browser opens at the start; Ctrl+N makes a library, which the catalog works for.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !captionRightOf(s, 0).empty(); })) << keep("start");
    const Rect browser = captionRightOf(shot, 0);
    display->keyWith(keyCtrl, 'n');
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return captionRightOf(s, 0).top != browser.top || captionRightOf(s, 0).left != browser.left; }))
        << keep("new-library");
    display->type("shop");
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = captionRightOf(s, 0);
        return c.left == browser.left && c.top == browser.top;
    })) << keep("library");

    display->key(keyF9);
    const int rightHalf = shot.width / 2;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !captionRightOf(s, rightHalf).empty(); }))
        << "F9 opens no catalog: " << keep("catalog") << program->errors();
    const Rect catalog = captionRightOf(shot, rightHalf);
    // The tabs below the caption, the lists below them: the group list has the five variable
    // groups, the first one current; the catalog keeps its margin from the screen's right edge.
    const int tabsTop = catalog.bottom + 4, listTop = catalog.bottom + 38, left = catalog.left + 4;
    EXPECT_LT(catalog.right, shot.width);
    auto current = [&](const Shot& s, int x, int row) {
        const Rect r{x, listTop + 16 * row, x + 60, listTop + 16 * row + 14};
        return s.count(r, chosenLine) > 100 || s.count(r, face) > 100;
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return current(s, left, 0); })) << "no current group: " << keep("catalog");
    EXPECT_GT(textIn(shot, left + 4, tabsTop, 60), 20) << "no tab captions: " << keep("catalog");
    // A row has its text dark, or light on the highlight while the list has the focus.
    int groups = 0;
    for (int row = 0; row < 8; ++row) {
        const Rect line{left + 4, listTop + 2 + 16 * row, left + 84, listTop + 14 + 16 * row};
        if (textIn(shot, left + 4, listTop + 2 + 16 * row) > 10 ||
            (shot.count(line, chosenLine) > 100 && shot.count(line, 0xFFFFFFu) > 10))
            ++groups;
    }
    EXPECT_EQ(groups, 5) << keep("catalog");
    // The functions tab: its groups of built-in functions; the first group's functions on the
    // right, the first of them current.
    const int namesLeft = catalog.left + catalog.width() / 2 + 4;
    EXPECT_EQ(textIn(shot, namesLeft, listTop + 2), 0) << "a library without classes has task variables: " << keep("catalog");
    display->click(catalog.left + functionsTab, tabsTop + 8);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return textIn(s, namesLeft, listTop + 2) > 10 && current(s, namesLeft, 0); }))
        << "the functions tab lists no functions: " << keep("functions");
    int functions = 0;
    for (int row = 0; row < 8; ++row)
        if (textIn(shot, namesLeft, listTop + 2 + 16 * row) > 10)
            ++functions;
    EXPECT_GE(functions, 2) << keep("functions");
    keep("functions");
}

}  // namespace
}  // namespace screens
