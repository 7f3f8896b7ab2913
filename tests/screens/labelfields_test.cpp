// The plain fields of a window class as a person sees them: a ruler across the top and one down
// the side with their ticks, a static text against its field's right edge, an icon, a rich-text
// field whose red word stays red and whose typed text takes the colour where it is typed, and a
// colour palette whose clicked colour reaches its variable.
#include <algorithm>
#include <vector>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

constexpr uint32_t keyRight = 0xFF53;

const char* const board = R"(class wBoard
kind window
title Board
property $width 460
property $height 300
instancevar iNote character 200
method $construct
  Calculate iNote as join('Plain ',style(kEscColour,kRed),'red')
field ruler rAcross 0 20 20 420
field ruler rDown 20 0 260 20
field statictext sTotal 40 40 20 200
text Total
property $textalign kRightJst
field icon iLogo 40 260 32 32
property $iconid 1710
field richtext rNote 90 40 60 300
data iNote
field entry eOther 170 40 20 100
)";

// Pixels that are plainly red (the text's edges blend into the white behind it).
int redPixels(const Shot& s, const Rect& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = s.at(x, y);
            const int red = int(p >> 16) & 0xFF, green = int(p >> 8) & 0xFF, blue = int(p) & 0xFF;
            n += red > 150 && green < 110 && blue < 110;
        }
    return n;
}

// The leftmost and rightmost columns of the rectangle that hold a dark pixel; empty when none.
std::pair<int, int> darkColumns(const Shot& s, const Rect& r)
{
    int first = -1, last = -1;
    for (int x = r.left; x < r.right; ++x)
        if (s.dark(Rect{x, r.top, x + 1, r.bottom}) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

TEST_F(ScreenTest, RulersStaticTextsIconsAndRichTextOfAWindowClassAreDrawn)
{
    ASSERT_TRUE(run({{"Startup.cls", startup("wBoard")}, {"wBoard.cls", board}}));
    const Rect caption = waitForWindow(400, 260);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    keep("board");

    // The rulers: ticks along their inner edges, the centimetre ones about 38 pixels apart.
    const Rect across{area.left + 20, area.top, area.left + 440, area.top + 20};
    const Rect down{area.left, area.top + 20, area.left + 20, area.top + 280};
    EXPECT_GT(shot.dark(across), 60) << keep("rulers");
    EXPECT_GT(shot.dark(down), 60) << keep("rulers");
    int longTicks = 0;
    for (int x = across.left; x < across.right; ++x)
        longTicks += shot.dark(Rect{x, area.top + 12, x + 1, area.top + 19}) >= 7;
    EXPECT_GE(longTicks, 10) << "centimetre ticks across 420 pixels: " << keep("rulers");
    EXPECT_LE(longTicks, 14) << keep("rulers");

    // The static text ends at its field's right edge; its left half is empty.
    const Rect text{area.left + 40, area.top + 40, area.left + 240, area.top + 60};
    const auto [first, last] = darkColumns(shot, text);
    ASSERT_GE(first, 0) << "no text: " << keep("static");
    EXPECT_GT(first, text.left + 120) << keep("static");
    EXPECT_GT(last, text.right - 8) << keep("static");

    // The icon shows something other than the window's face.
    const Rect icon{area.left + 260, area.top + 40, area.left + 292, area.top + 72};
    EXPECT_LT(shot.count(icon, face), 32 * 32 - 40) << "no icon drawn: " << keep("icon");

    // The rich text: "Plain" in black, "red" in red after it.
    const Rect note{area.left + 42, area.top + 92, area.left + 338, area.top + 148};
    const int redBefore = redPixels(shot, note);
    EXPECT_GT(redBefore, 20) << "no red word: " << keep("rich");
    EXPECT_EQ(redPixels(shot, Rect{note.left, note.top, note.left + 30, note.bottom}), 0) << keep("rich");
    EXPECT_GT(shot.dark(Rect{note.left, note.top, note.left + 30, note.top + 20}), 20) << keep("rich");

    // A click past the text's end and typing there: the typed letters take the red in force.
    display->click(note.right - 20, note.top + 6);
    display->type("more");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return redPixels(s, note) > redBefore * 2; }))
        << "typed text not red: " << keep("typed") << program->errors();
    keep("typed");
}

const char* const paint = R"(class wPaint
kind window
title Paint
property $width 300
property $height 220
instancevar iColour integer
field colourpalette pColour 10 10 150 150
data iColour
method $event
  On evClick
  Calculate $cinst.$backcolor as iColour
)";

// The colour palette of a window class: its cells show their colours; a click on one puts that
// colour into the variable, and the field's click method colours the window with it.
TEST_F(ScreenTest, AColourPaletteClickedPutsItsColourIntoTheVariable)
{
    ASSERT_TRUE(run({{"Startup.cls", startup("wPaint")}, {"wPaint.cls", paint}}));
    const Rect caption = waitForWindow(250, 180);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    keep("palette");
    // Sixteen cells of 9 pixels across: the tenth of the first row is a pure primary colour.
    const int x = area.left + 10 + 9 * 9 + 4, y = area.top + 10 + 4;
    const uint32_t picked = shot.at(x, y);
    EXPECT_NE(picked, face) << keep("palette");
    EXPECT_NE(shot.at(x + 9, y), picked) << "the next cell shows another colour: " << keep("palette");
    display->click(x, y);
    const Rect free{area.left + 200, area.top + 150, area.left + 280, area.top + 200};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(free, picked); }))
        << "the window did not take the colour: " << keep("clicked") << program->errors();
    keep("clicked");
    // The palette has the focus now: the right arrow picks the next colour.
    const uint32_t next = shot.at(x + 9, y);
    display->key(keyRight);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(free, next); }))
        << "the arrow key picked nothing: " << keep("keyed") << program->errors();
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

const char* const look = R"(class wLook
kind window
title Look
property $width 320
property $height 220
instancevar iPattern integer
instancevar iLine integer
field patternpalette pPattern 10 10 129 129
data iPattern
method $event
  On evClick
  If iPattern=5
    Calculate $cinst.$backcolor as kRed
  End If
field linepalette pLine 10 160 129 129
data iLine
method $event
  On evClick
  If iLine=3
    Calculate $cinst.$backcolor as kBlue
  End If
)";

// The pattern and line palettes of a window class: four by four cells of patterns and lines; a
// click on a cell puts its number into the variable, which the field's click method reads.
TEST_F(ScreenTest, PatternAndLinePalettesClickedPutTheirCellsNumberIntoTheVariable)
{
    ASSERT_TRUE(run({{"Startup.cls", startup("wLook")}, {"wLook.cls", look}}));
    const Rect caption = waitForWindow(250, 180);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    keep("palettes");
    // Cells of 31 pixels: a hatched pattern cell and a line cell hold ink.
    const Rect patternCell{area.left + 10 + 62 + 6, area.top + 10 + 6, area.left + 10 + 93 - 6, area.top + 10 + 31 - 6};
    const Rect lineCell{area.left + 160 + 31 + 4, area.top + 10 + 4, area.left + 160 + 62 - 4, area.top + 10 + 31 - 4};
    EXPECT_GT(shot.dark(patternCell), 0) << keep("palettes");
    EXPECT_GT(shot.dark(lineCell), 0) << keep("palettes");
    // The third row's one-pixel lines each have dashes of their own: gaps along the line, and
    // no two cells alike.
    std::vector<std::vector<bool>> dashes;
    for (int column = 0; column < 4; ++column) {
        const int left = area.left + 160 + 31 * column + 6, right = left + 31 - 12;
        const int top = area.top + 10 + 62 + 4, bottom = top + 31 - 8;
        int row = -1;
        for (int y = top; y < bottom && row < 0; ++y)
            if (shot.dark(Rect{left, y, right, y + 1}) > 0)
                row = y;
        ASSERT_GE(row, 0) << "no line in cell " << 8 + column << ": " << keep("palettes");
        std::vector<bool> ink;
        for (int x = left; x < right; ++x)
            ink.push_back(shot.dark(Rect{x, row, x + 1, row + 1}) > 0);
        EXPECT_NE(std::count(ink.begin(), ink.end(), false), 0) << "cell " << 8 + column << " is solid: " << keep("palettes");
        for (const auto& other : dashes)
            EXPECT_NE(other, ink) << "cell " << 8 + column << " looks like another: " << keep("palettes");
        dashes.push_back(ink);
    }
    // Cell 5 of the pattern palette: second column, second row.
    display->click(area.left + 10 + 31 + 15, area.top + 10 + 31 + 15);
    const Rect free{area.left + 10, area.top + 150, area.left + 120, area.top + 200};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(free, 0xFF0000); }))
        << "the pattern's number did not reach the variable: " << keep("pattern") << program->errors();
    // Cell 3 of the line palette: the end of the first row.
    display->click(area.left + 160 + 93 + 15, area.top + 10 + 15);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(free, 0x0000FF); }))
        << "the line's number did not reach the variable: " << keep("line") << program->errors();
    keep("clicked");
}

}  // namespace
}  // namespace screens
