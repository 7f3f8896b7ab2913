// The icon picker as a developer meets it: a window class opened for design, the inspector beside
// it. A click on a field shows the field's properties, a tab shows its rows, and the drop button
// of the window's icon property opens the picker, which shows the pictures of the program's own
// icon file; a double click on one puts its number into the property.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wShelf}\n"},
    {"wShelf.cls", R"(class wShelf
kind window
title Shelf
property $width 460
property $height 330
field button bRun 20 20 24 120
text Run
)"}};

// Colours of the pictures: the leading dot of the working message's ring, the green of the small
// field pictures.
constexpr uint32_t leadingDot = 0x1F4E9A, fieldGreen = 0x4E9A06;

// Places from the frame's top left corner: the inspector's names column, its Appearance tab (for a
// window class, whose tabs are General, Methods, Text and Appearance), the value of its twelfth
// row there ($windowiconid, sorted by name) and that row's drop button; the picker's icons.
struct Place {
    int dx, dy;
};
constexpr int rowHeight = 14;
constexpr Place namesTop{545, 106}, appearanceTab{670, 89}, iconValue{640, 259}, iconDrop{774, 259};
constexpr Place pickerIcons{332, 108};

// The caption of the widest inner window (the design window, not the narrower inspector beside
// it).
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

class IconPicker : public ScreenTest {
protected:
    Rect at(Place p, int width, int height) const { return Rect{frame.left + p.dx, frame.top + p.dy, frame.left + p.dx + width, frame.top + p.dy + height}; }
    void click(Place p) const { display->click(frame.left + p.dx, frame.top + p.dy); }
    // The names of the inspector's rows from row `from` (from 1) to row `to`.
    Rect names(int from, int to) const { return at(Place{namesTop.dx, namesTop.dy + (from - 1) * rowHeight}, 80, (to - from + 1) * rowHeight); }
    Rect frame;
};

TEST_F(IconPicker, TheWindowsIconPropertyOpensThePickerWithTheProgramsPictures)
{
    ASSERT_TRUE(run(sources));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    frame = display->frame();
    const Rect area = fieldArea(caption);
    // The window's own properties: 22 rows on the General tab.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(names(15, 22)) > 100; })) << keep("window");
    // A click on the button shows its own properties instead, more than the window's 22 (a push
    // button's modes, styles and entry switches among them), and they stay when the window has
    // become active.
    display->click(area.left + 20 + 60, area.top + 20 + 12);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(names(23, 30)) > 100; }))
        << "the inspector does not show the button: " << keep("button");
    shot = program->waitFor(*display, [&](const Shot& s) { return s.dark(names(23, 30)) == 0; }, 1500);
    EXPECT_GT(shot.dark(names(23, 30)), 100) << "the window's rows came back: " << keep("button-later");
    // The background shows the window again; its Appearance tab has the window's icon among its
    // rows.
    display->click(area.left + 300, area.top + 200);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(names(15, 22)) > 100 && s.dark(names(23, 30)) == 0; }))
        << keep("window-again");
    click(appearanceTab);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(names(1, 14)) > 300 && s.dark(names(15, 22)) == 0; }))
        << "the Appearance tab shows no rows: " << keep("appearance");
    // Not set, the value shows the default size's name, in the grid's text colour.
    const Rect value = at(Place{iconValue.dx, iconValue.dy - 6}, 120, 12);
    ASSERT_GT(shot.dark(value), 0) << keep("appearance");
    const int darkBefore = shot.dark(value);
    // The row made current shows its drop button inside the inspector; it opens the picker.
    click(iconValue);
    waitUntil([](const Shot&) { return true; });
    const Rect icons = at(pickerIcons, 450, 60);
    ASSERT_EQ(shot.count(icons, leadingDot), 0) << keep("before");
    click(iconDrop);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(icons, leadingDot) > 5 && s.count(icons, fieldGreen) > 10; }))
        << "no picker with the program's pictures: " << keep("nopicker") << program->errors();
    keep("picker");
    shot.writePng(program->folder() + "/picker-zoomed.png", Rect{icons.left - 6, icons.top - 40, icons.right, icons.bottom}, 2);
    // On the icons' white ground, each picture in its own place.
    EXPECT_GT(shot.count(icons, white), icons.width() * icons.height() / 2) << keep("picker");
    // A double click on the first green picture chooses it: the picker closes, the row shows
    // the number.
    int gx = 0, gy = 0;
    for (int y = icons.top; y < icons.bottom && !gx; ++y)
        for (int x = icons.left; x < icons.right && !gx; ++x)
            if (shot.at(x, y) == fieldGreen)
                gx = x + 3, gy = y + 3;
    display->click(gx, gy);
    display->click(gx, gy);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(icons, fieldGreen) == 0; }))
        << "the picker stays open: " << keep("stays");
    // Another row made current, the icon's row shows the number beside the size's name.
    click(Place{namesTop.dx + 20, namesTop.dy + rowHeight / 2});
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(value) > darkBefore + 8; }))
        << "the icon's number is not shown: " << keep("chosen");
    keep("chosen");
}

}  // namespace
}  // namespace screens
