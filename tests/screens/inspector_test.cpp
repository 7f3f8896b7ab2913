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
    // Each of the label's names is written whole, from the names column's left edge: the ink of
    // its first letter starts there (a name drawn shifted or clipped left loses that letter, "ame"
    // for "name"). Its rows, sorted: calculation, dataname, enterable, fieldkind, height, left,
    // listname, locked, name, order, top, uservalue, width.
    constexpr int rowHeight = 14, labelRows = 13;
    shot = program->waitFor(*display, [&](const Shot& s) {
        return s.dark(Rect{corner.left + 2, corner.top + (labelRows - 1) * rowHeight, corner.left + 88,
                           corner.top + labelRows * rowHeight}) > 20;
    });
    for (int row = 1; row <= labelRows; ++row) {
        const int top = corner.top + (row - 1) * rowHeight + 2, bottom = top + rowHeight - 4;
        int first = corner.left + 1;
        while (first < corner.left + 88 && shot.inked(Rect{first, top, first + 1, bottom}) == 0)
            ++first;
        EXPECT_LE(first, corner.left + 4) << "the name of row " << row << " starts at " << first - corner.left
                                          << ", cut at its left: " << keep("names-cut");
    }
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

namespace screens {
namespace {

// Where the letters of an area lie (dark ones, or white ones on a selection), as one number: it
// changes when what is written there does.
long darkSignature(const Shot& s, const Rect& r)
{
    long sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t c = s.at(x, y);
            if (c == white || ((c >> 16 & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c & 0xFF) < 0x60))
                sum += long(x - r.left) * 131 + (y - r.top) + 1;
        }
    return sum;
}

// The rightmost dark column of an area (its left edge when none).
int darkRight(const Shot& s, const Rect& r)
{
    for (int x = r.right - 1; x >= r.left; --x)
        if (s.dark(Rect{x, r.top, x + 1, r.bottom}) > 0)
            return x;
    return r.left;
}

// The value of each kind is changed in its line, with the mouse and with keys: a pattern stepped
// by a double click in its swatch, a boolean by a double click, a constant chosen from its list
// with Alt+Down, Down and Return, an icon's number typed into the icon field's number entry and
// its sizes dropped from the drop area beside it, and a text typed, cut back with Backspace and
// committed with Return.
TEST_F(Inspector, EachKindOfValueIsChangedInItsLineWithTheMouseAndKeys)
{
    const Rect area = designed();
    ASSERT_FALSE(area.empty()) << "no design window: " << keep("none") << program->errors();
    const Rect design{area.left, area.top - 20, area.right, area.top};
    // The window's own properties, on its Appearance tab (sorted: backcolor, closebox, edgestyle,
    // forecolor, gridheight, gridshown, gridsnap, gridwidth, growbox, minimizebox, pattern,
    // windowiconid, windowstyle, zoombox).
    display->click(area.left + 300, area.top + 200);
    Rect corner;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty();
    })) << keep("window");
    constexpr int rowHeight = 14, gridWidth = 237;
    const int left = corner.left, right = corner.left + gridWidth;
    const auto rowTop = [&](int row) { return corner.top + (row - 1) * rowHeight; };
    const auto rowY = [&](int row) { return rowTop(row) + rowHeight / 2; };
    const auto value = [&](int row) { return Rect{left + 92, rowTop(row) + 2, right - 20, rowTop(row) + rowHeight - 2}; };
    const auto below = [&](int row) { return Rect{left + 92, rowTop(row + 1) + 1, left + 200, rowTop(row + 1) + 3 * rowHeight}; };
    const auto names = [&](int from, int to) { return Rect{left + 2, rowTop(from), left + 88, rowTop(to + 1)}; };
    // A typed value on the General tab (shown first), the window's left edge: typed over the
    // selected value, two digits taken back with Backspace, committed.
    constexpr int leftEdge = 12;
    display->click(left + 150, rowY(leftEdge));
    shot = program->waitFor(*display, [](const Shot&) { return false; }, 300);
    display->type("2345");
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return darkRight(s, value(leftEdge)) > left + 92 + 20; })) << keep("typed");
    const int typedRight = darkRight(shot, value(leftEdge));
    display->key(0xFF08);  // Backspace
    display->key(0xFF08);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return darkRight(s, value(leftEdge)) < typedRight - 8; }))
        << "Backspace did not take the digits back: " << keep("backspace");
    display->key(keyReturn);
    display->key(keyDown);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const int r = darkRight(s, value(leftEdge));
        return r > left + 92 + 6 && r < typedRight - 8;
    })) << "the text was not committed: " << keep("committed");
    keep("committed");

    constexpr int pattern = 11, closebox = 2, windowstyle = 13, iconid = 12;
    // The tab is clicked again while the General rows (22 of them) still show.
    const auto appearance = [&](const Shot& s) { return s.dark(names(15, 22)) == 0 && s.dark(names(1, 14)) > 300; };
    // A changed value can bring the General tab back (the class is shown again when it changes):
    // the Appearance tab is then chosen again.
    const auto toAppearance = [&] {
        shot = program->waitFor(*display, appearance, 500);
        for (int tries = 0; tries < 3 && !appearance(shot); ++tries) {
            display->click(left + 130, corner.top - 17);  // the third tab, after General and Text
            shot = program->waitFor(*display, appearance, 3000);
        }
        return appearance(shot);
    };
    ASSERT_TRUE(toAppearance()) << "no Appearance rows: " << keep("appearance");

    // The pattern's swatch: a double click in it steps the pattern.
    display->click(left + 150, rowY(pattern));
    const Rect swatch{left + 96, rowTop(pattern) + 4, left + 124, rowTop(pattern) + rowHeight - 4};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(swatch, black) > 0; })) << keep("pattern");
    const int patternBlack = shot.count(swatch, black);
    display->click(left + 110, rowY(pattern));
    display->click(left + 110, rowY(pattern));
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(swatch, black) != patternBlack; }))
        << "the pattern did not step: " << keep("pattern-stepped");
    shot.writePng(program->folder() + "/pattern-zoomed.png", Rect{left, rowTop(pattern) - 2, right, rowTop(pattern) + 16}, 3);

    // A boolean steps on a double click.
    ASSERT_TRUE(toAppearance()) << keep("appearance-again");
    display->click(left + 150, rowY(closebox));
    waitUntil([&](const Shot& s) { return s.dark(value(closebox)) > 10; });
    const long booleanBefore = darkSignature(shot, value(closebox));
    display->click(left + 150, rowY(closebox));
    display->click(left + 150, rowY(closebox));
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(value(closebox)) > 10 && darkSignature(s, value(closebox)) != booleanBefore;
    })) << "the boolean did not change: " << keep("boolean");

    // A constant: Alt+Down drops its list over the lines below, Down and Return take the next one.
    ASSERT_TRUE(toAppearance()) << keep("appearance-again");
    display->click(left + 150, rowY(windowstyle));
    // Made current, its text is selected.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(value(windowstyle), activeCaption) > 20; }))
        << keep("constant-current");
    const long constantBefore = darkSignature(shot, value(windowstyle));
    const int whiteBelow = shot.count(below(windowstyle), white);
    display->keyWith(keyAlt, keyDown);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(below(windowstyle), white) > whiteBelow + 300; }))
        << "no list of constants: " << keep("constants");
    keep("constants");
    display->key(keyDown);
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.count(below(windowstyle), white) <= whiteBelow + 50 && darkSignature(s, value(windowstyle)) != constantBefore;
    })) << "the next constant was not taken: " << keep("constant-chosen");

    // The icon field: its number entry at the right end takes a typed number, and the drop area
    // beside it drops the sizes.
    ASSERT_TRUE(toAppearance()) << keep("appearance-again");
    display->click(left + 150, rowY(iconid));
    const int fieldRight = right - 1 - 16 - 2;
    const Rect number{fieldRight - 37, rowTop(iconid) + 2, fieldRight - 2, rowTop(iconid) + rowHeight - 2};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(number, white) > 50; })) << keep("icon");
    const int digitsBefore = shot.dark(number);
    display->click(fieldRight - 20, rowY(iconid));
    display->type("1600");
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(number) > digitsBefore * 3 && s.dark(number) > 20; }))
        << "the typed number does not show: " << keep("icon-number");
    shot.writePng(program->folder() + "/icon-zoomed.png", Rect{left, rowTop(iconid) - 2, right, rowTop(iconid) + 16}, 3);
    const int whiteUnderIcon = shot.count(below(iconid), white);
    display->click(fieldRight - 49, rowY(iconid));
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(below(iconid), white) > whiteUnderIcon + 300; }))
        << "the drop area shows no sizes: " << keep("icon-sizes");
    keep("icon-sizes");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(below(iconid), white) <= whiteUnderIcon + 50; }))
        << keep("icon-sizes-closed");

}

// A click on the tab strip beside its tabs changes nothing: the grid's lines stay in sight.
TEST_F(Inspector, AClickBesideTheTabsLeavesTheLinesShowing)
{
    const Rect area = designed();
    ASSERT_FALSE(area.empty()) << "no design window: " << keep("none") << program->errors();
    const Rect design{area.left, area.top - 20, area.right, area.top};
    display->click(area.left + 300, area.top + 200);
    Rect corner;
    const auto names = [&](const Shot& s) { return s.dark(Rect{corner.left + 2, corner.top, corner.left + 88, corner.top + 140}); };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty() && names(s) > 300;
    })) << keep("window");
    display->click(corner.left + 220, corner.top - 12);
    shot = program->waitFor(*display, [&](const Shot& s) { return names(s) < 300; }, 1500);
    EXPECT_GT(names(shot), 300) << "the lines went: " << keep("beside");
}

// The grid's lines that do not fit are reached with its scroll bar; a swatch's text is drawn in
// the grid's text colour; and with nothing inspected the strip shows no empty tab.
TEST_F(Inspector, TheGridScrollsItsLinesItsSwatchesAreLabelledAndNothingInspectedShowsNoTab)
{
    const Rect area = designed();
    ASSERT_FALSE(area.empty()) << "no design window: " << keep("none") << program->errors();
    const Rect design{area.left, area.top - 20, area.right, area.top};
    constexpr int rowHeight = 14;
    Rect corner;
    // The window's Appearance tab: its pattern line (the eleventh) reads "Pattern 0" to the right
    // of the swatch, in dark letters (they were white, unreadable on the grey).
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty();
    })) << keep("window");
    const Rect windowCorner = corner;
    display->click(corner.left + 125, corner.top - 12);
    const int valueLeft = corner.left + 91, patternTop = corner.top + 10 * rowHeight;
    shot = program->waitFor(*display, [&](const Shot& s) {
        return s.dark(Rect{valueLeft + 41, patternTop + 2, valueLeft + 110, patternTop + rowHeight - 2}) > 20;
    });
    EXPECT_GT(shot.dark(Rect{valueLeft + 41, patternTop + 2, valueLeft + 110, patternTop + rowHeight - 2}), 20)
        << "the pattern's text is not dark: " << keep("appearance");
    // A push button's lines run past the grid's bottom: a scroll bar stands at its right. The grid
    // line under the first row ends where the bar begins; the down arrow's glyph is the first
    // black in the bar's middle column below its upper part.
    display->click(area.left + 20 + 60, area.top + 20 + 12);
    // The button keeps the Appearance tab; its General tab (the first, now on the upper of two
    // rows) holds the long list.
    waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty() && corner.top > windowCorner.top + 10;
    });
    display->click(windowCorner.left + 25, windowCorner.top - 10);
    const auto firstName = [&](const Shot& s) {
        return s.dark(Rect{corner.left + 2, corner.top + rowHeight + 2, corner.left + 88, corner.top + 2 * rowHeight - 2});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty() && corner.top > windowCorner.top + 10 && firstName(s) > 20 &&
               s.dark(Rect{corner.left + 2, corner.top + 28 * rowHeight, corner.left + 88,
                           corner.top + 29 * rowHeight}) > 20;
    })) << keep("button");
    const int lineY = corner.top + rowHeight - 1;
    int barLeft = corner.left + 100;
    while (barLeft < shot.width && shot.at(barLeft, lineY) == shadow)
        ++barLeft;
    int arrowY = corner.top + 8 * rowHeight;
    while (arrowY < shot.height && shot.at(barLeft + 8, arrowY) != black)
        ++arrowY;
    ASSERT_LT(arrowY, shot.height) << "no scroll bar at the grid's right (x " << barLeft << "): " << keep("no-bar");
    const Shot before = shot;
    display->click(barLeft + 8, arrowY);
    display->click(barLeft + 8, arrowY);
    const auto moved = [&](const Shot& s) {
        for (int y = corner.top + 2; y < corner.top + 2 * rowHeight - 2; ++y)
            for (int x = corner.left + 2; x < corner.left + 88; ++x)
                if (s.at(x, y) != before.at(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(moved)) << "the lines did not scroll: " << keep("not-scrolled");
    // The design window closed, nothing is inspected: no tab (its dark edges) stands on the strip.
    display->click(area.right - 9, area.top - 11);
    const Rect strip{windowCorner.left - 4, windowCorner.top - 24, windowCorner.left + 60, windowCorner.top - 2};
    shot = program->waitFor(*display, [&](const Shot& s) { return s.dark(strip) == 0; });
    EXPECT_EQ(shot.dark(strip), 0) << "a tab stands on the strip with nothing inspected: " << keep("closed");
}

// The method editor opened from the design menu of a field while the inspector is shown beside the
// design window opens beside the inspector too, not over its grid: the editor's caption, the active
// one, ends left of the grid's names column.
TEST_F(Inspector, TheMethodEditorOpensBesideTheInspector)
{
    const Rect area = designed();
    ASSERT_FALSE(area.empty()) << "no design window: " << keep("none") << program->errors();
    const Rect design{area.left, area.top - 20, area.right, area.top};
    Rect corner;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(corner = gridCorner(s, design)).empty(); })) << keep("nogrid");
    const Rect designCaption = findRun(shot, activeCaption, 200, area.top - 30);
    // The button's design menu: its first line, Field methods.
    display->rightClick(area.left + 80, area.top + 32);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); })) << keep("nomenu");
    display->key(keyDown);
    display->key(keyReturn);
    Rect editor;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const Rect frame = findRun(s, activeCaption, 60, 0);
        editor = frame.empty() ? Rect{} : findRun(s, activeCaption, 200, frame.top + 30);
        return !editor.empty() && (editor.top != designCaption.top || editor.right != designCaption.right);
    })) << "no method editor: " << keep("noeditor") << program->errors();
    EXPECT_LE(editor.right, corner.left) << "the editor covers the inspector: " << keep("editor");
    keep("editor");
}

// An entry field's font line drops the fonts of its library's font table (the line's drop button
// showed nothing: no list was made for a font number); Down and Return take the next font, whose
// number the line then shows.
TEST_F(Inspector, TheFontLineDropsTheLibrarysFontTable)
{
    const Rect area = designed(entryForm);
    ASSERT_FALSE(area.empty()) << "no design window: " << keep("none") << program->errors();
    const Rect design{area.left, area.top - 20, area.right, area.top};
    display->click(area.left + 20 + 60, area.top + 20 + 10);
    constexpr int rowHeight = 14, gridWidth = 237, fontRow = 3;
    Rect corner;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        corner = gridCorner(s, design);
        return !corner.empty() && s.dark(Rect{corner.left, corner.top, corner.left + 80, corner.top + 8 * rowHeight}) > 300;
    })) << "no rows of the entry field: " << keep("entry");
    const auto rowTop = [&](int row) { return corner.top + (row - 1) * rowHeight; };
    const Rect value{corner.left + 92, rowTop(fontRow) + 2, corner.left + 150, rowTop(fontRow) + rowHeight - 2};
    // The Text tab, the second on the upper row of the two (Action, Text over General, Methods,
    // Appearance): its rows, sorted, are entryoption, entryoption31, font, fontsize, ...
    display->click(corner.left + 143, corner.top - 35);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.dark(Rect{corner.left + 2, rowTop(9), corner.left + 88, rowTop(12)}) == 0 &&
               s.dark(Rect{corner.left + 2, rowTop(1), corner.left + 88, rowTop(8)}) > 200;
    })) << "no Text rows: " << keep("text");
    const long before = darkSignature(shot, value);
    display->click(corner.left + 130, rowTop(fontRow) + rowHeight / 2);
    shot = program->waitFor(*display, [](const Shot&) { return false; }, 500);
    // The list hangs below the line, past where the line's tip may stand.
    const Rect low{corner.left + 92, rowTop(fontRow + 4), corner.left + 200, rowTop(fontRow + 6)};
    const int whiteBefore = shot.count(low, white);
    display->click(corner.left + gridWidth - 10, rowTop(fontRow) + rowHeight / 2);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(low, white) > whiteBefore + 1000 && s.dark(low) > 20; }))
        << "the font line drops no fonts: " << keep("nofonts");
    keep("fonts");
    display->key(keyDown);
    display->key(keyReturn);
    // The next line made current, the font's line shows its value unselected.
    display->key(keyDown);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.count(low, white) < whiteBefore + 200 && s.dark(value) > 5 && darkSignature(s, value) != before;
    })) << "the next font was not taken: " << keep("font-chosen");
}

}  // namespace
}  // namespace screens
