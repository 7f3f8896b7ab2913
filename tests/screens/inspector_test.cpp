// The property inspector beside a design window as a person sees it: the tabs of a selected
// field's properties on its strip, above its grid.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const char* const form = R"(class wForm
kind window
title Form
property $width 420
property $height 300
field button bSave 20 20 24 120
text Save
field label lNote 80 20 20 150
text A note
)";

// The caption of the widest inner window (the design window, not the narrower inspector).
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

class Inspector : public ScreenTest {
protected:
    // The form opened for design; its field area.
    Rect designed(const char* source = form)
    {
        if (!run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wForm}\n"},
                  {"wForm.cls", source}}))
            return {};
        Rect caption;
        waitUntil([&](const Shot& s) {
            caption = wideCaption(s);
            return !caption.empty() && s.at(caption.left + 100, caption.bottom + 250) == face;
        });
        return caption.empty() ? Rect{} : fieldArea(caption);
    }
};

// The inspector's grid at the right of the design window: the grey line between its names and
// values columns (the first grey past the workspace and 60 pixels of something else), its top
// the top of the grid's first line; empty when it is not there. The answer's left is where the
// names column starts.
Rect gridCorner(const Shot& s, const Rect& design)
{
    for (int y = design.top + 70; y < design.top + 76; ++y) {
        int x = design.right + 20;
        while (x < s.width && s.at(x, y) == shadow)
            ++x;
        const int from = x;
        while (x < s.width && s.at(x, y) != shadow)
            ++x;
        if (x >= s.width || x - from < 60 || !s.all(Rect{x, y, x + 1, y + 30}, shadow))
            continue;
        int top = y;
        while (top > 0 && s.at(x, top - 1) == shadow)
            --top;
        return Rect{x - 90, top, x - 89, top + 1};
    }
    return {};
}

// Dark pixels of the captions in the strip's row that ends `above` pixels over the grid's top
// (past the window menu's box at the left of the inspector's caption).
int captionText(const Shot& s, const Rect& corner, int above)
{
    return s.dark(Rect{corner.left + 20, corner.top - above - 22, corner.left + 160, corner.top - above - 2});
}

// A push button's five tabs do not fit one row: they wrap onto two, and the grid's first line
// starts below both, so no caption is hidden under it. A field whose tabs fit one row brings
// the grid back up.
TEST_F(Inspector, TabsThatWrapOntoTwoRowsAllShowAboveTheGrid)
{
    const Rect area = designed();
    ASSERT_FALSE(area.empty()) << "no design window: " << keep("none") << program->errors();
    const Rect design{area.left, area.top - 20, area.right, area.top};
    display->click(area.left + 20 + 60, area.top + 20 + 12);
    Rect corner;
    const bool twoRows = waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty() && captionText(s, corner, 0) > 40 && captionText(s, corner, 24) > 40;
    });
    EXPECT_TRUE(twoRows) << "a row of tabs is missing: " << keep("button") << " "
                         << (corner.empty() ? -1 : captionText(shot, corner, 0)) << " "
                         << (corner.empty() ? -1 : captionText(shot, corner, 24));
    const int twoRowTop = corner.top;
    // The label's three tabs fit one row: the grid starts a row higher, under the one row of
    // captions.
    display->click(area.left + 20 + 60, area.top + 80 + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty() && corner.top < twoRowTop - 15 && captionText(s, corner, 0) > 40;
    })) << "the grid did not come back up: " << keep("label");
}

const char* const entryForm = R"(class wForm
kind window
title Form
property $width 420
property $height 300
instancevar iTotal number 2dp
instancevar iTax number 2dp
instancevar iCount integer
field entry eTotal 20 20 20 150
)";

// An entry field's calculation line takes a calculation: a pause in typing opens the list of the
// class's names that could follow, Escape shuts it, and Alt+Down opens it again at once.
TEST_F(Inspector, TypingACalculationIntoItsLineOpensTheNamesList)
{
    const Rect area = designed(entryForm);
    ASSERT_FALSE(area.empty()) << "no design window: " << keep("none") << program->errors();
    const Rect design{area.left, area.top - 20, area.right, area.top};
    display->click(area.left + 20 + 60, area.top + 20 + 10);
    // The field's General rows, sorted by name: the calculation is the fifth.
    constexpr int rowHeight = 14, calculationRow = 5;
    Rect corner;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty() && s.dark(Rect{corner.left, corner.top, corner.left + 80, corner.top + 8 * rowHeight}) > 300;
    })) << "no rows of the entry field: " << keep("entry");
    const int x = corner.left + 90 + 40, y = corner.top + (calculationRow - 1) * rowHeight + rowHeight / 2;
    display->click(x, y);
    // The names list drops over the lines below, inside the inspector: the first name highlighted,
    // the others dark on white.
    const Rect below{corner.left + 92, y + rowHeight / 2 + 1, corner.left + 90 + 140, y + rowHeight / 2 + 2 * rowHeight};
    const auto listShown = [&](const Shot& s) {
        return s.count(below, activeCaption) > 200 && s.count(below, white) > 200 && s.dark(below) > 20;
    };
    shot = program->waitFor(*display, [](const Shot&) { return false; }, 500);
    ASSERT_FALSE(listShown(shot)) << keep("before");
    display->type("iT");
    ASSERT_TRUE(waitUntil(listShown)) << "no names list after a pause: " << keep("typed");
    keep("names");
    display->key(keyEscape);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !listShown(s); })) << keep("escape");
    display->keyWith(keyAlt, keyDown);
    EXPECT_TRUE(waitUntil(listShown)) << "Alt+Down opens no names list: " << keep("altdown");
}

}  // namespace
}  // namespace screens
