// Toolbars of the frame as a person meets them: a toolbar docked at the top shows its controls
// with their labels; a click on one runs its method with the event's parameters; the pointer
// resting on one shows its tip; its grip drags it out to float in a frame of its own, whose size
// grip steps it through its shapes and whose caption drags it back into the docking area; a
// toolbar a method disables greys its labels and takes no click; a list a method widens pushes
// the controls after it along; a menu button opens its menu on the side facing the frame; a press
// raises a floating toolbar, a method retitles it; a docking area offers the toolbar options.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> toolbars = {
    {"Startup.cls", R"(class Startup
kind task
startup
method $construct
  Open window wPad/40/160
  Open toolbar {tEdit}
)"},
    {"wPad.cls", R"(class wPad
kind window
title Pad
property 403 120
property 404 360
field button bSeen 10 10 24 300
text none
method $event
  On evClick
  Calculate $toolbars.tEdit.$enabled as kFalse
  Calculate $windows.wPad.$fields.bSeen.$text as 'locked'
)"},
    {"tEdit.cls", R"(class tEdit
kind toolbar
title Editing
property $movable 1
property $resizable 1
property $initialdock 1
control button bBold
text Bold
tooltip Make the text bold
control button bItalic
text Italic
tooltip Slant the text
method $event
  On evClick
  Calculate $windows.wPad.$fields.bSeen.$text as join('clicked line ',pLineNumber)
control separator sGap
control button bUnder
text Under
control button bStrike
text Strike
control button bBig
text Big
control button bSmall
text Small
control colour cInk
text Ink
tooltip The colour of the ink
method $event
  On evClick
  Calculate $windows.wPad.$fields.bSeen.$text as join('ink ',$cinst.$fields.cInk.$contents)
)"}};

// Where the frame shows the toolbar, from the frame's top-left corner: the second row of the top
// docking area (the built-in toolbars take the first), its grip, and its first two controls.
constexpr int firstRowY = 57, rowY = 84, gripX = 10, boldX = 55, italicX = 118, inkX = 460;

class Toolbars : public ScreenTest {
protected:
    bool open()
    {
        if (!run(toolbars))
            return false;
        if (waitForWindow(200, 80).empty()) {
            ADD_FAILURE() << "no window came: " << keep("none") << program->errors();
            return false;
        }
        frame = display->frame();
        const Rect bold = at(boldX - 20, rowY - 8, boldX + 30, rowY + 8);
        if (!waitUntil([&](const Shot& s) { return s.dark(bold) > 20; })) {
            ADD_FAILURE() << "the toolbar is not docked at the top: " << keep("docked");
            return false;
        }
        return true;
    }
    // A rectangle from the frame's top-left corner.
    Rect at(int left, int top, int right, int bottom) const
    {
        return Rect{frame.left + left, frame.top + top, frame.left + right, frame.top + bottom};
    }
    // The popup of the program that is not the tip: the floating toolbar's frame.
    Rect floating(int minWidth) const
    {
        for (const Rect& r : display->popups())
            if (r.width() >= minWidth && r.height() > 30)
                return r;
        return Rect{};
    }
    // The bounds of the pixels of a colour inside an area (empty when there are none).
    static Rect find(const Shot& s, const Rect& area, uint32_t colour)
    {
        Rect r{1 << 20, 1 << 20, 0, 0};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (s.at(x, y) == colour)
                    r = Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
        return r.empty() ? Rect{} : r;
    }
    // Drags with the left button from one point to another, in steps as a hand does.
    void dragFromTo(int x, int y, int toX, int toY) const
    {
        display->press(x, y);
        for (int k = 1; k <= 8; ++k)
            display->moveTo(x + (toX - x) * k / 8, y + (toY - y) * k / 8);
        display->release();
    }
    Rect frame;
};

TEST_F(Toolbars, AClickRunsTheControlsMethodWithItsLineAndThePointerOnAControlShowsItsTip)
{
    ASSERT_TRUE(open());
    keep("docked");
    // Resting on Bold shows its tip below the control.
    display->moveTo(frame.left + boldX, frame.top + rowY);
    Rect tip;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const Rect& r : display->popups())
            if (r.top > frame.top + rowY && r.top < frame.top + rowY + 40 && s.dark(r) > 30)
                return (tip = r), true;
        return false;
    })) << "no tip over the control: " << keep("tip");
    keep("tip");
    EXPECT_GT(tip.width(), 100) << "the whole text: " << keep("tip");
    // Italic's method hears the click with its line: the window's button says which.
    const Rect seen = innerCaption(shot);
    ASSERT_FALSE(seen.empty());
    const Rect button{seen.left + 14, seen.bottom + 8, seen.left + 300, seen.bottom + 30};
    const int before = shot.dark(button);
    display->click(frame.left + italicX, frame.top + rowY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(button) > before + 40; }))
        << "the method did not run: " << keep("clicked") << program->errors();
    keep("clicked");
    // The palette button opens its palette just below it (a window of the frame's own); a colour
    // chosen there reaches the button's method as its value.
    const int inked = shot.dark(button);
    display->click(frame.left + inkX, frame.top + rowY);
    const Rect below = at(inkX - 40, rowY + 14, inkX + 200, rowY + 330);
    Rect red;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        red = find(s, below, 0xFF0000);
        return red.width() >= 10 && red.height() >= 10;
    })) << "no palette below the button: " << keep("palette");
    keep("palette");
    // The lowest red is the basic colours' cell (the grid above holds reds too).
    red = find(shot, Rect{below.left, red.bottom - 12, below.right, red.bottom}, 0xFF0000);
    display->click((red.left + red.right) / 2, (red.top + red.bottom) / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return find(s, below, 0xFF0000).empty() && s.dark(button) != inked; }))
        << "the chosen colour did not reach the method: " << keep("inked") << program->errors();
    // The button shows the colour in a bar where its icon goes.
    const Rect swatch = at(inkX - 30, rowY + 2, inkX - 5, rowY + 12);
    int coloured = 0;
    for (int y = swatch.top; y < swatch.bottom; ++y)
        for (int x = swatch.left; x < swatch.right; ++x)
            coloured += shot.at(x, y) != face && shot.at(x, y) != white && shot.at(x, y) != shadow;
    EXPECT_GE(coloured, 30) << "the button does not show its colour: " << keep("inked");
    keep("inked");
}

TEST_F(Toolbars, AToolbarAMethodDisablesGreysItsControlsAtOnceAndTakesNoMoreClicks)
{
    ASSERT_TRUE(open());
    keep("docked");
    const Rect seen = innerCaption(shot);
    ASSERT_FALSE(seen.empty());
    const Rect button{seen.left + 14, seen.bottom + 8, seen.left + 300, seen.bottom + 30};
    const Rect bold = at(boldX - 20, rowY - 8, boldX + 30, rowY + 8);
    ASSERT_GT(shot.dark(bold), 20);
    // The window's button disables the toolbar: its labels turn grey while the pointer stays away.
    display->click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(button) > 40 && s.dark(bold) < 3; }))
        << "the labels stay black: " << keep("locked") << program->errors();
    keep("locked");
    EXPECT_GT(shot.count(bold, face), 0) << keep("locked");
    // Italic no longer runs: the window's button keeps saying "locked".
    const int says = shot.dark(button);
    display->click(frame.left + italicX, frame.top + rowY);
    shot = program->waitFor(*display, [&](const Shot& s) { return s.dark(button) != says; }, 1500, true);
    EXPECT_EQ(shot.dark(button), says) << "a disabled toolbar ran a click: " << keep("refused");
    keep("refused");
}

TEST_F(Toolbars, ItsGripDragsItOutToFloatItsSizeGripStepsItsShapesAndItsCaptionDocksItAgain)
{
    ASSERT_TRUE(open());
    // Out by the grip into the open: while the button is down an outline shows where it goes;
    // released, the row empties and a frame of its own shows the toolbar.
    display->press(frame.left + gripX, frame.top + rowY);
    for (int k = 1; k <= 8; ++k)
        display->moveTo(frame.left + gripX + (300 - gripX) * k / 8, frame.top + rowY + (400 - rowY) * k / 8);
    std::vector<Rect> sides;
    EXPECT_TRUE(waitUntil([&](const Shot&) {
        sides.clear();
        for (const Rect& r : display->popups())
            if (r.width() <= 3 || r.height() <= 3)
                sides.push_back(r);
        return sides.size() == 4;
    })) << "no outline while dragging: " << keep("dragging");
    keep("dragging");
    Rect outline{1 << 20, 1 << 20, 0, 0};
    for (const Rect& r : sides)
        outline = Rect{std::min(outline.left, r.left), std::min(outline.top, r.top), std::max(outline.right, r.right),
                       std::max(outline.bottom, r.bottom)};
    EXPECT_GT(outline.width(), 300) << "one row long: " << keep("dragging");
    EXPECT_LE(outline.top, frame.top + 400) << keep("dragging");
    EXPECT_GE(outline.bottom, frame.top + 400) << "the pointer in it: " << keep("dragging");
    display->release();
    Rect floated;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        floated = floating(150);
        return !floated.empty() && s.dark(floated) > 60;
    })) << "it does not float: " << keep("floated");
    keep("floated");
    EXPECT_EQ(shot.dark(at(boldX - 20, rowY - 8, boldX + 30, rowY + 8)), 0) << "still docked: " << keep("floated");
    EXPECT_GT(floated.width(), floated.height() * 2) << "one row at first: " << keep("floated");
    EXPECT_GT(shot.count(Rect{floated.left + 2, floated.top + 2, floated.right - 30, floated.top + 10}, activeCaption),
              100)
        << "no caption: " << keep("floated");
    // The size grip pulled in and down: fewer controls to a row, more rows.
    dragFromTo(floated.right - 3, floated.bottom - 3, floated.left + floated.width() / 3, floated.bottom + 80);
    Rect taller;
    EXPECT_TRUE(waitUntil([&](const Shot&) {
        taller = floating(40);
        return !taller.empty() && taller.height() > floated.height() + 20 && taller.width() < floated.width();
    })) << "the size grip changed nothing: " << keep("resized");
    keep("resized");
    // Back by its caption onto the free end of the top area's row: the frame goes, and the
    // toolbar, longer than the room left there, opens a row of its own below the built-in ones.
    const Rect freeEnd = at(560, firstRowY - 10, 790, firstRowY + 10);
    const Rect secondRow = at(gripX, rowY - 10, 500, rowY + 10);
    EXPECT_EQ(shot.dark(secondRow), 0) << keep("resized");
    dragFromTo(taller.left + 20, taller.top + 8, freeEnd.left + 10, frame.top + firstRowY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return floating(40).empty() && s.dark(secondRow) > 100; }))
        << "it does not dock again: " << keep("docked-again");
    EXPECT_EQ(shot.dark(freeEnd), 0) << keep("docked-again");
    keep("docked-again");
    // Its double-clicked grip floats it once more, next to the area it leaves.
    display->click(frame.left + gripX, frame.top + rowY);
    display->click(frame.left + gripX, frame.top + rowY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect again = floating(40);
        return !again.empty() && s.dark(again) > 60 && s.dark(secondRow) == 0;
    })) << "a double-click does not float it: " << keep("toggled");
    keep("toggled");
}

// A toolbar with a drop list and a button after it; the window's button widens the list.
const std::map<std::string, std::string> widened = {
    {"Startup.cls", R"(class Startup
kind task
startup
method $construct
  Open window wFind/40/160
  Open toolbar {tFind}
)"},
    {"wFind.cls", R"(class wFind
kind window
title Find
property 403 120
property 404 360
field button bWiden 10 10 24 300
text Widen
method $event
  On evClick
  Calculate $toolbars.tFind.$fields.lWhere.$width as 250
  Calculate $windows.wFind.$fields.bWiden.$text as 'wider'
)"},
    {"tFind.cls", R"(class tFind
kind toolbar
title Finding
property $initialdock 1
control droplist lWhere
property 404 100
control button bGo
text Go
)"}};

TEST_F(Toolbars, AListMadeWiderByAMethodPushesTheButtonAfterItAlong)
{
    if (!run(widened))
        return;
    ASSERT_FALSE(waitForWindow(200, 80).empty()) << keep("none") << program->errors();
    frame = display->frame();
    // The list is the white box in the docking area's rows, the button's label just after it.
    const int areaTop = frame.top + 45, areaBottom = frame.top + 110;
    Rect list;
    auto labelAfter = [](const Shot& s, const Rect& box) {
        return s.dark(Rect{box.right + 2, box.top + 2, box.right + 60, box.top + 16});
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        list = findRun(s, white, 60, areaTop, areaBottom, frame.left);
        return !list.empty() && labelAfter(s, list) > 10;
    })) << "no list with a button after it: " << keep("docked");
    keep("docked");
    const Rect go{list.right + 2, list.top + 2, list.right + 60, list.top + 16};
    const Rect seen = innerCaption(shot);
    ASSERT_FALSE(seen.empty());
    display->click(seen.left + 150, seen.bottom + 20);
    Rect wider;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        wider = findRun(s, white, 60, areaTop, areaBottom, frame.left);
        return wider.width() >= list.width() + 140;
    })) << "the list did not grow: " << keep("widened") << program->errors();
    keep("widened");
    // The button moved along with the list's end (the toolbar takes a row of its own when the row
    // it shared has no room left): nothing of it is left where it was, and its label shows after
    // the list's new end.
    EXPECT_EQ(shot.dark(go), 0) << "the button stays under the list: " << keep("widened");
    EXPECT_GT(labelAfter(shot, wider), 10) << "no button after the list: " << keep("widened");
}

// A menu button opens its menu class below itself, at its left edge (it opened at the screen's
// corner), and the line chosen there runs its method.
TEST_F(Toolbars, AMenuButtonOpensItsMenuBelowItAndTheChosenLineRunsItsMethod)
{
    const std::map<std::string, std::string> sources = {
        {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Open window wPad/40/160\n"
                        "  Open toolbar {tPick}\n"},
        {"wPad.cls", "class wPad\nkind window\ntitle Pad\nproperty 403 120\nproperty 404 360\n"
                     "field button bSeen 10 10 24 300\ntext none\n"},
        {"tPick.cls", "class tPick\nkind toolbar\ntitle Picks\nproperty $initialdock 1\ncontrol menu mOpen\n"
                      "text Choose\nproperty 432 mPick\n"},
        {"mPick.cls", "class mPick\nkind menu\ntitle Pick\nline First\ntext First choice\nmethod $event\n"
                      "  Calculate $windows.wPad.$fields.bSeen.$text as 'first chosen'\nline Second\n"
                      "text Second choice\n"}};
    ASSERT_TRUE(run(sources));
    ASSERT_FALSE(waitForWindow(200, 80).empty()) << "no window came: " << keep("none") << program->errors();
    frame = display->frame();
    // The toolbar fits in the first row, after the built-in toolbars: its label's dark columns.
    const Rect row = at(490, firstRowY - 7, 790, firstRowY + 7);
    Rect label;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(label = find(s, row, 0x000000)).empty(); }))
        << "no menu button: " << keep("docked");
    display->click((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const std::vector<Rect> shown = display->popups();
        return shown.size() == 1 && (menu = shown.front()).height() > 30 && s.dark(menu) > 40;
    })) << "the button opened no menu: "
        << keep("nomenu") << program->errors();
    keep("menu");
    // Its top-left corner at the button's bottom-left one: just below the row, a little left of
    // the label.
    EXPECT_LE(std::abs(menu.top - (label.bottom + 8)), 8) << keep("menu");
    EXPECT_LE(label.left - menu.left, 30) << keep("menu");
    EXPECT_GE(label.left - menu.left, 0) << keep("menu");
    // The window's button shows "none" until the first line's method gives it its text.
    const Rect seen = at(62, 272, 357, 290);
    const int before = shot.dark(seen);
    display->click(menu.left + 30, menu.top + 11);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return display->popups().empty() && s.dark(seen) > before + 30; }))
        << "the chosen line's method did not run: " << keep("chosen") << program->errors();
    keep("chosen");
}

// In the bottom docking area a menu button opens its menu above itself: the menu's bottom edge at
// the button's top, its left edge at the button's (it opened below the button, off the frame).
TEST_F(Toolbars, AMenuButtonInTheBottomAreaOpensItsMenuAboveIt)
{
    const std::map<std::string, std::string> sources = {
        {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Open window wPad/40/160\n"
                        "  Open toolbar {tPick}\n"},
        {"wPad.cls", "class wPad\nkind window\ntitle Pad\nproperty 403 120\nproperty 404 360\n"
                     "field button bSeen 10 10 24 300\ntext none\n"},
        {"tPick.cls", "class tPick\nkind toolbar\ntitle Picks\nproperty $initialdock 2\ncontrol menu mOpen\n"
                      "text Choose\nproperty 432 mPick\n"},
        {"mPick.cls", "class mPick\nkind menu\ntitle Pick\nline First\ntext First choice\nmethod $event\n"
                      "  Calculate $windows.wPad.$fields.bSeen.$text as 'first chosen'\nline Second\n"
                      "text Second choice\n"}};
    ASSERT_TRUE(run(sources));
    ASSERT_FALSE(waitForWindow(200, 80).empty()) << "no window came: " << keep("none") << program->errors();
    frame = display->frame();
    // The button's label in the bottom area, left of the frame's status line.
    const Rect strip{frame.left, frame.bottom - 60, frame.left + 200, frame.bottom - 20};
    Rect label;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(label = find(s, strip, 0x000000)).empty(); }))
        << "no menu button at the bottom: " << keep("docked");
    keep("docked");
    display->click((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const std::vector<Rect> shown = display->popups();
        return shown.size() == 1 && (menu = shown.front()).height() > 30 && s.dark(menu) > 40;
    })) << "the button opened no menu: "
        << keep("nomenu") << program->errors();
    keep("menu");
    EXPECT_LE(menu.bottom, label.top) << "the menu covers the button: " << keep("menu");
    EXPECT_LE(label.top - menu.bottom, 12) << "the menu is not at the button's top: " << keep("menu");
    EXPECT_GE(label.left - menu.left, 0) << keep("menu");
    EXPECT_LE(label.left - menu.left, 30) << keep("menu");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("left");
}

// Two floating toolbars, the second opened over the first: a press on the first one's caption
// brings its frame to the front, where it covers the second, and leaves it where it was.
TEST_F(Toolbars, APressOnAFloatingToolbarBehindAnotherBringsItToTheFront)
{
    const std::map<std::string, std::string> sources = {
        {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                        "  Open toolbar {tOne/kDockFloating/100/200}\n  Open toolbar {tTwo/kDockFloating/150/215}\n"},
        {"tOne.cls", "class tOne\nkind toolbar\ntitle One\ncontrol button bA\ntext Alpha\ncontrol button bB\n"
                     "text Bravo\ncontrol button bC\ntext Charlie\n"},
        {"tTwo.cls", "class tTwo\nkind toolbar\ntitle Two\ncontrol button bX\ntext X-ray\ncontrol button bY\n"
                     "text Yankee\ncontrol button bZ\ntext Zulu\n"}};
    ASSERT_TRUE(run(sources));
    // The floating frames in the order the display stacks them, the lowest first.
    auto frames = [&] {
        std::vector<Rect> out;
        for (const Rect& r : display->popups())
            if (r.height() > 30 && r.width() > 60)
                out.push_back(r);
        return out;
    };
    std::vector<Rect> shown;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        shown = frames();
        return shown.size() == 2 && s.dark(shown[0]) > 60 && s.dark(shown[1]) > 60;
    })) << "no two floating toolbars: " << keep("none") << program->errors();
    keep("two");
    ASSERT_LT(shown[0].left, shown[1].left) << "the first opened lies lowest: " << keep("two");
    const Rect one = shown[0], two = shown[1];
    const Rect overlap{std::max(one.left, two.left), std::max(one.top, two.top), std::min(one.right, two.right),
                       std::min(one.bottom, two.bottom)};
    ASSERT_FALSE(overlap.empty()) << keep("two");
    const Shot before = shot;
    display->click(one.left + 12, one.top + 6);
    EXPECT_TRUE(waitUntil([&](const Shot&) {
        shown = frames();
        return shown.size() == 2 && shown[1].left == one.left;
    })) << "the pressed toolbar stays behind: " << keep("raised");
    keep("raised");
    EXPECT_EQ(shown[1].top, one.top) << "the press moved it: " << keep("raised");
    int changed = 0;
    for (int y = overlap.top; y < overlap.bottom; ++y)
        for (int x = overlap.left; x < overlap.right; ++x)
            changed += shot.at(x, y) != before.at(x, y);
    EXPECT_GT(changed, 20) << "the overlap still shows the other toolbar: " << keep("raised");
}

// A right click on the top docking area past its toolbars opens a menu of one line at the pointer;
// chosen, it opens the toolbar options dialog.
TEST_F(Toolbars, ARightClickOnADockingAreaOffersTheToolbarOptions)
{
    ASSERT_TRUE(open());
    const Rect before = innerCaption(shot);
    display->rightClick(frame.left + 700, frame.top + firstRowY);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const std::vector<Rect> shown = display->popups();
        return shown.size() == 1 && (menu = shown.front()).height() > 12 && s.dark(menu) > 20;
    })) << "no context menu: " << keep("nomenu") << program->errors();
    keep("menu");
    EXPECT_LE(std::abs(menu.left - (frame.left + 700)), 4) << "not at the pointer: " << keep("menu");
    display->click(menu.left + 20, (menu.top + menu.bottom) / 2);
    Rect dialog;
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        dialog = innerCaption(s);
        return display->popups().empty() && !dialog.empty() && dialog.top != before.top;
    })) << "no options dialog: " << keep("options") << program->errors();
    keep("options");
}

// A method gives a floating toolbar a longer title: its frame's caption shows it at once.
TEST_F(Toolbars, AFloatingToolbarsCaptionShowsTheTitleAMethodGivesIt)
{
    const std::map<std::string, std::string> sources = {
        {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Open window wPad/40/160\n"
                        "  Open toolbar {tOne/kDockFloating/380/420}\n"},
        {"wPad.cls", "class wPad\nkind window\ntitle Pad\nproperty 403 120\nproperty 404 360\n"
                     "field button bRename 10 10 24 300\ntext Rename\nmethod $event\n  On evClick\n"
                     "  Calculate $toolbars.tOne.$title as 'A much longer title'\n"
                     "  Calculate $windows.wPad.$fields.bRename.$text as 'renamed'\n"},
        {"tOne.cls", "class tOne\nkind toolbar\ntitle One\ncontrol button bA\ntext Alpha\ncontrol button bB\n"
                     "text Bravo\ncontrol button bC\ntext Charlie\ncontrol button bD\ntext Delta\n"}};
    ASSERT_TRUE(run(sources));
    Rect floated;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        floated = floating(150);
        return !floated.empty() && s.dark(floated) > 60;
    })) << "no floating toolbar: " << keep("none") << program->errors();
    // The caption's text: its white pixels left of the close box.
    auto titleWidth = [&](const Shot& s) {
        const Rect caption{floated.left + 2, floated.top + 2, floated.right - 24, floated.top + 16};
        int right = 0;
        for (int y = caption.top; y < caption.bottom; ++y)
            for (int x = caption.left; x < caption.right; ++x)
                if (s.at(x, y) == 0xFFFFFF)
                    right = std::max(right, x - caption.left);
        return right;
    };
    const int before = titleWidth(shot);
    keep("before");
    ASSERT_GT(before, 5) << "no title in the caption: " << keep("before");
    const Rect pad = innerCaption(shot);
    ASSERT_FALSE(pad.empty()) << keep("before");
    display->click(pad.left + 150, pad.bottom + 20);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return titleWidth(s) > before + 40; }))
        << "the caption keeps the old title: " << keep("renamed") << program->errors();
    keep("renamed");
}

// In the right docking area a menu button opens its menu to its left: the menu's right edge at the
// button's left edge, its top at the button's top.
TEST_F(Toolbars, AMenuButtonInTheRightAreaOpensItsMenuToItsLeft)
{
    const std::map<std::string, std::string> sources = {
        {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Open toolbar {tPick}\n"},
        {"tPick.cls", "class tPick\nkind toolbar\ntitle Picks\nproperty $initialdock 4\ncontrol menu mOpen\n"
                      "text Choose\nproperty 432 mPick\n"},
        {"mPick.cls", "class mPick\nkind menu\ntitle Pick\nline First\ntext First choice\nline Second\n"
                      "text Second choice\n"}};
    ASSERT_TRUE(run(sources));
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !(frame = display->frame()).empty(); })) << keep("none");
    // The button in the right area, below the built-in toolbars' row: whatever it draws there.
    const Rect strip{frame.right - 60, frame.top + 80, frame.right - 2, frame.top + 200};
    Rect button;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(button = find(s, strip, 0x000000)).empty(); }))
        << "no menu button at the right: " << keep("docked") << program->errors();
    keep("docked");
    display->click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Rect menu;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const std::vector<Rect> shown = display->popups();
        return shown.size() == 1 && (menu = shown.front()).height() > 30 && s.dark(menu) > 40;
    })) << "the button opened no menu: "
        << keep("nomenu") << program->errors();
    keep("menu");
    EXPECT_LE(menu.right, button.left) << "the menu covers the button: " << keep("menu");
    EXPECT_LE(button.left - menu.right, 16) << "the menu is not beside the button: " << keep("menu");
    // Its top at the button's top, above the label in the middle of the tall button.
    EXPECT_LE(menu.top, button.top) << keep("menu");
    EXPECT_LE(button.top - menu.top, 32) << keep("menu");
    display->key(keyEscape);
    EXPECT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("left");
}

}  // namespace
}  // namespace screens
