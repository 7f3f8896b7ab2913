// Fields of an open window as a person sees them: fields inside a group box, on a tab pane's page
// and in a subwindow, buttons added while the window runs (made from another class's field and
// copied from another window's live field) that run that class's methods when clicked; and a
// window class opened for design from a method, its fields moved with the mouse.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const char* const desk = R"(class wDesk
kind window
title Desk
property $width 460
property $height 330
field groupbox gBox 10 10 90 200
text Box
field entry eInBox 30 10 20 150
in gBox
field tabpane tPages 10 220 90 230
property $tabcount 2
field checkbox cOnPage 10 10 20 150
text On the page
in tPages 1
field subwindow sNote 110 10 60 430
property $fieldclass wNote
)";

const char* const note = R"(class wNote
kind window
field button bNote 10 10 24 120
text Note
)";

const char* const tally = R"(class wTally
kind window
title Tally
field button bTally 10 10 24 120
text Tally
method $event
  On evClick
  Calculate $cinst.$backcolor as kGray
)";

// The desk at the left of the work area, the tally window beside it; the desk then takes a
// button made from the tally class's field and a copy of the open tally window's button.
std::map<std::string, std::string> deskSources()
{
    return {{"Startup.cls", startup("wTally", 520, 30, R"(  Open window wDesk/10/30
  Do $windows.wDesk.$fields.$add($clib.$classes.wTally.$fields.bTally) Returns lRef
  Calculate lRef.$top as 190
  Calculate lRef.$left as 10
  Do $windows.wDesk.$fields.$add($windows.wTally.$fields.bTally) Returns lRef
  Calculate lRef.$top as 190
  Calculate lRef.$left as 150
  Calculate lRef.$text as 'Copy'
  Do $windows.wDesk.$fields.gBox.$fields.$add(kFieldEntry, 10, 55, 150, 20)
local lRef itemref
)")},
            {"wDesk.cls", desk},
            {"wNote.cls", note},
            {"wTally.cls", tally}};
}

TEST_F(ScreenTest, FieldsStandInsideTheirContainersAndAddedFieldsRunTheirClasssMethods)
{
    ASSERT_TRUE(run(deskSources()));
    Rect caption = waitForWindow(300, 300);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The group box holds its class's entry field and the one added to it: white insides below
    // its caption, each with its sunken edge above.
    for (int top : {30 + 10, 55 + 10}) {
        const Rect inside{area.left + 10 + 24, area.top + top + 4, area.left + 10 + 150, area.top + top + 16};
        EXPECT_TRUE(shot.all(inside, white)) << "entry at " << top << ": " << keep("box");
        EXPECT_GT(shot.dark(Rect{inside.left, area.top + top - 1, inside.right, area.top + top + 2}), 100)
            << "no sunken edge at " << top << ": " << keep("box");
    }
    // The pane's first page shows its check box's text; the subwindow shows its class's button.
    EXPECT_GT(shot.dark(Rect{area.left + 240, area.top + 45, area.left + 400, area.top + 75}), 40) << keep("page");
    EXPECT_GT(shot.dark(Rect{area.left + 30, area.top + 120, area.left + 130, area.top + 140}), 15) << keep("note");
    // The two added buttons show their texts.
    for (int left : {10, 150})
        EXPECT_GT(shot.dark(Rect{area.left + left + 20, area.top + 194, area.left + left + 100, area.top + 210}), 15)
            << "button at " << left << ": " << keep("added");
    const Rect empty{area.left + 250, area.top + 250, area.left + 440, area.top + 320};
    ASSERT_TRUE(shot.all(empty, face)) << keep("desk");
    // The copied button runs the tally class's method on the desk: the desk turns grey, the
    // tally window stays as it was.
    display->click(area.left + 150 + 60, area.top + 190 + 12);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(empty, shadow); }))
        << "the desk did not turn grey: " << keep("grey");
    EXPECT_TRUE(shot.all(Rect{area.left + 520 + 10, area.top + 60, area.left + 520 + 200, area.top + 120}, face))
        << "the tally window changed: " << keep("grey");
    keep("desk");
}

// The caption of the widest inner window (the design window, not the narrower property
// inspector beside it): its rows.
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

TEST_F(ScreenTest, AWindowClassOpenedForDesignFromAMethodHasItsFieldsMovedWithTheMouse)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wDesk}\n"},
                     {"wDesk.cls", desk},
                     {"wNote.cls", note}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // In design, the entry field in the group box shows its name on its white inside; nothing
    // is below it in the box.
    const Rect entry{area.left + 10 + 10, area.top + 10 + 30, area.left + 10 + 160, area.top + 10 + 50};
    const Rect below{entry.left + 60, entry.top + 30, entry.right - 4, entry.bottom + 26};
    EXPECT_GT(shot.dark(Rect{entry.left + 2, entry.top + 3, entry.left + 60, entry.bottom - 3}), 15)
        << "no name in the entry: " << keep("design");
    ASSERT_LT(shot.count(below, white), below.width() * below.height() / 4) << keep("design");
    // Dragged 32 pixels down with the mouse, it stands there, still inside the box.
    // As a hand does it: the press is taken before the pointer moves, and each move before the
    // next (the screen holding still between them says the program has taken it).
    const auto settled = [](const Shot&) { return true; };
    display->press(entry.left + 100, entry.top + 10);
    // Pressed, it is selected: its handles show at its corners.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.at(entry.left - 1, entry.top + 1) == black; }))
        << "not selected: " << keep("selected");
    for (int step = 1; step <= 4; ++step) {
        display->moveTo(entry.left + 100, entry.top + 10 + 8 * step);
        waitUntil(settled);
    }
    display->release();
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(below, white) > below.width() * below.height() / 2; }))
        << "the field did not move: " << keep("moved");
    EXPECT_LT(shot.count(Rect{entry.left + 60, entry.top + 3, entry.right - 4, entry.top + 8}, white), 40)
        << "the field is still at its old place: " << keep("moved");
    keep("moved");
}

// A right click on a field of a design window selects it and opens the design context menu at
// the pointer; its Delete line removes the field.
TEST_F(ScreenTest, ARightClickInADesignWindowOpensItsContextMenuWhoseLinesActOnTheField)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wDesk}\n"},
                     {"wDesk.cls", desk},
                     {"wNote.cls", note}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect entry{area.left + 10 + 10, area.top + 10 + 30, area.left + 10 + 160, area.top + 10 + 50};
    display->rightClick(entry.left + 100, entry.top + 10);
    // Selected (its handles at its corners) and a menu below and right of the pointer.
    const Rect menu{entry.left + 104, entry.top + 14, entry.left + 220, entry.top + 120};
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        return s.at(entry.left - 1, entry.top + 1) == black && s.dark(menu) > 200;
    })) << "no context menu: " << keep("nomenu") << program->errors();
    keep("menu");
    // Its lines stand 21 pixels apart from just below the pointer: field methods, class methods,
    // the shown class's methods and the superclass's (both greyed: the entry is no subwindow and
    // the class has no superclass), cut, copy, paste, delete. Delete takes the field out of the box.
    const Rect inside{entry.left + 60, entry.top + 3, entry.right - 4, entry.bottom - 3};
    ASSERT_GT(shot.count(inside, white), inside.width() * inside.height() / 2) << keep("menu");
    // A greyed line's text shows no black; the class methods' line has black text.
    const auto line = [&](int n) {
        const int middle = entry.top + 10 + 11 + 21 * n;
        return Rect{entry.left + 112, middle - 7, entry.left + 230, middle + 7};
    };
    EXPECT_GT(shot.count(line(1), black), 20) << keep("menu");
    for (int greyed : {2, 3}) {
        EXPECT_EQ(shot.count(line(greyed), black), 0) << "line " << greyed + 1 << " " << keep("menu");
        EXPECT_GT(shot.count(line(greyed), shadow), 20) << "line " << greyed + 1 << " " << keep("menu");
    }
    display->click(entry.left + 140, entry.top + 10 + 11 + 21 * 7);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(inside, white) == 0; }))
        << "the field was not deleted: " << keep("deleted");
    keep("deleted");
}

// A template pressed in the component store and dragged into the design window is dropped
// there: a new push button stands where the button came up.
TEST_F(ScreenTest, ATemplateDraggedFromTheComponentStoreIsDroppedIntoTheDesignWindow)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wDesk}\n"},
                     {"wDesk.cls", desk},
                     {"wNote.cls", note}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The store shows below the design window: its push button template's name on the row
    // that shows under the window's bottom edge. Pressed, the store comes to the front over the
    // design window's left part: the drop goes to its right part.
    const Rect drop{area.left + 362, area.top + 232, area.left + 452, area.top + 262};
    ASSERT_TRUE(shot.all(drop, face)) << keep("design");
    const int templateX = area.left + 42, templateY = area.top + 363;
    ASSERT_GT(shot.dark(Rect{templateX - 20, templateY - 4, templateX + 20, templateY + 8}), 20)
        << "no button template in the store: " << keep("design");
    const auto settled = [](const Shot&) { return true; };
    display->press(templateX, templateY);
    waitUntil(settled);
    for (int step = 1; step <= 4; ++step) {
        display->moveTo(templateX + (drop.left + 10 - templateX) * step / 4, templateY + (drop.top - templateY) * step / 4);
        waitUntil(settled);
    }
    display->release();
    // The new button: its text on a raised face at the drop.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(drop) > 20 && s.count(drop, white) > 20; }))
        << "nothing was dropped: " << keep("dropped") << program->errors();
    keep("dropped");
}

TEST_F(ScreenTest, AFieldDraggedWithCtrlInADesignWindowIsCopiedWhereItIsDropped)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wDesk}\n"},
                     {"wDesk.cls", desk},
                     {"wNote.cls", note}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect entry{area.left + 10 + 10, area.top + 10 + 30, area.left + 10 + 160, area.top + 10 + 50};
    // Below the subwindow the window is empty.
    const Rect drop{area.left + 10, area.top + 200, area.left + 160, area.top + 220};
    ASSERT_TRUE(shot.all(drop, face)) << keep("design");
    const auto settled = [](const Shot&) { return true; };
    display->hold(keyControl, true);
    display->press(entry.left + 100, entry.top + 10);
    waitUntil(settled);
    for (int step = 1; step <= 4; ++step) {
        display->moveTo(entry.left + 100 - 5 * step, entry.top + 10 + 40 * step);
        waitUntil(settled);
    }
    display->release();
    display->hold(keyControl, false);
    // The copy stands where it was dropped, on the window; the field stays in the box.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(drop, white) > 1000; }))
        << "no copy at the drop: " << keep("copied");
    EXPECT_GT(shot.count(Rect{entry.left + 60, entry.top + 4, entry.right - 4, entry.bottom - 4}, white), 600)
        << "the field left its place: " << keep("copied");
    keep("copied");
}

TEST_F(ScreenTest, TheProgramsPromptHasRaisedPushButtonsThatTakeAClick)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "local lName character 30\n"
                                     "  Prompt for input Your name Returns lName (Option 2)\n"
                                     "  If flag true\n    Quit program\n  End If\n"}}));
    // The two buttons below the message: raised faces (light top, dark bottom) with their texts.
    auto buttonTops = [](const Shot& s, const Rect& caption) {
        const Rect area = fieldArea(caption);
        const Rect row{area.left, area.top + 30, caption.right - 2, area.top + 70};
        std::vector<Rect> tops;
        for (int y = row.top; y < row.bottom && tops.empty(); ++y)
            for (int x = row.left; x < row.right; ++x) {
                int to = x;
                while (to < row.right && s.at(to, y) == white)
                    ++to;
                if (to - x >= 40)
                    tops.push_back(Rect{x, y, to, y + 1});
                x = to;
            }
        return tops;
    };
    // Waiting for the buttons themselves: the prompt has no plain face at a fixed point to wait for.
    waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return !c.empty() && buttonTops(s, c).size() == 2;
    });
    const Rect caption = innerCaption(shot);
    ASSERT_FALSE(caption.empty()) << "no prompt came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const std::vector<Rect> tops = buttonTops(shot, caption);
    ASSERT_EQ(tops.size(), 2u) << "no raised buttons: " << keep("prompt");
    for (const Rect& t : tops) {
        const Rect face{t.left + 3, t.top + 3, t.right - 3, t.top + 18};
        EXPECT_GT(shot.dark(face), 15) << "no text on the button: " << keep("prompt");
        EXPECT_GT(shot.count(face, screens::face), face.width() * face.height() / 2) << keep("prompt");
        EXPECT_GT(shot.dark(Rect{t.left + 2, t.top + 20, t.right - 2, t.top + 24}), 40) << "no dark bottom: " << keep("prompt");
    }
    // The message is whole: its text is not cut at its field's edges.
    EXPECT_GT(shot.dark(Rect{area.left + 10, area.top + 10, tops[0].left, area.top + 28}), 40) << keep("prompt");
    // Typed into and its OK button clicked, the prompt closes and the method goes on.
    keep("asked");
    display->type("Ann");
    display->click((tops[0].left + tops[0].right) / 2, tops[0].top + 10);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return innerCaption(s).empty(); })) << keep("closed");
    keep("prompt");
}

TEST_F(ScreenTest, TheWindowMenusLastLineListsEveryOpenWindow)
{
    // Eleven windows: more than the menu's nine lines.
    std::string more;
    for (int i = 1; i <= 10; ++i)
        more += "  Open window wTally/w" + std::to_string(i) + "/" + std::to_string(40 + 8 * i) + "/" +
                std::to_string(40 + 8 * i) + "\n";
    ASSERT_TRUE(run({{"Startup.cls", startup("wTally", 40, 40, more)}, {"wTally.cls", tally}}));
    ASSERT_FALSE(waitForWindow(20, 20).empty()) << keep("none") << program->errors();
    const Rect frame = display->frame();
    display->click(frame.left + 168, frame.top + 32);
    std::vector<Rect> popups;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "no Window menu: " << keep("menu");
    // Nine windows and the line of them all below them.
    const Rect menu = popups.front();
    EXPECT_GT(menu.height(), 10 * 18) << keep("menu");
    display->click(menu.left + 40, menu.bottom - 10);
    // The list of windows comes in front, a line for each of the eleven and no more.
    Rect list;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        list = innerCaption(s);
        return display->popups().empty() && !list.empty() && list.width() < 300;
    })) << "no list of windows: " << keep("list");
    const Rect lines = fieldArea(list);
    int shown = 0;
    for (int line = 0; line < 14; ++line) {
        const int top = lines.top + 8 + 16 * line;
        // Dark text on white, or the chosen line's light text on its highlight.
        if (!shot.all(Rect{lines.left + 12, top + 2, lines.left + 40, top + 14}, white))
            ++shown;
    }
    EXPECT_EQ(shown, 11) << keep("list");
}

// Two window classes open for design; a field of the front one dragged over the other shows a
// frame inside that window until the field is dropped there as a copy.
TEST_F(ScreenTest, AFieldDraggedOverAnotherDesignWindowLightsItUpUntilItIsDropped)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wNote}\n"
                                     "  Modify class {wDesk}\n"},
                     {"wDesk.cls", desk},
                     {"wNote.cls", note}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 100, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect entry{area.left + 10 + 10, area.top + 10 + 30, area.left + 10 + 160, area.top + 10 + 50};
    // The note's design window stands behind, cascaded: a strip of it shows right of the desk's.
    const int row = caption.bottom + 130;
    int edge = caption.right + 4;
    while (edge < caption.right + 200 && shot.at(edge, row) == face)
        ++edge;
    ASSERT_LT(edge, caption.right + 200) << keep("two");
    const Rect strip{edge - 8, row - 40, edge, row + 40};
    const int faceBefore = shot.count(strip, face);
    ASSERT_GT(faceBefore, strip.width() * strip.height() / 2) << keep("two");
    const auto settled = [](const Shot&) { return true; };
    display->press(entry.left + 100, entry.top + 10);
    waitUntil(settled);
    const int toX = caption.right + 15, toY = row;
    for (int step = 1; step <= 4; ++step) {
        display->moveTo(entry.left + 100 + (toX - entry.left - 100) * step / 4, entry.top + 10 + (toY - entry.top - 10) * step / 4);
        waitUntil(settled);
    }
    // Over it, the note's window shows the frame inside its edge: the strip is no longer plain.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(strip, face) < faceBefore - strip.height(); }))
        << "no highlight: " << keep("over");
    keep("over");
    // Released there, the copy stands at the drop in the note's window, which comes to the front
    // with its edge plain again.
    display->release();
    const Rect copy{toX - 90, toY - 8, toX, toY + 8};
    const Rect below{edge - 8, row + 30, edge, row + 45};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(copy, white) > 800 && s.all(below, face); }))
        << "no copy, or the highlight stayed: " << keep("dropped");
    keep("dropped");
}

// A window whose tab pane holds a group box and a subwindow on its second page, a paged pane and a
// scroll box holding a group box; a button made from another class's field goes into the group box
// on the tab page, a copy of that class's open window's button onto the paged pane's second page.
const char* const shop = R"(class wShop
kind window
title Loyalty
property $width 440
property $height 330
field tabpane tPages 10 10 170 420
property $tabcount 2
field groupbox gCard 10 10 80 300
text Stamps
in tPages 2
field entry eCard 20 10 20 120
in gCard
field subwindow sCard 95 10 40 300
property $fieldclass wNote
in tPages 2
field pagepane pSteps 190 10 70 200
property $pagecount 2
field entry eStep 10 10 20 150
in pSteps 2
field scrollbox sBox 190 220 130 210
field groupbox gInner 5 5 90 180
text Inner
in sBox
field entry eInner 20 10 20 150
in gInner
)";

TEST_F(ScreenTest, FieldsAddedIntoBoxesAndPagesOfEveryContainerRunTheMethodsOfTheFieldTheyCameFrom)
{
    ASSERT_TRUE(run({{"Startup.cls", startup("wTally", 520, 30, R"(  Open window wShop/10/30
  Calculate $windows.wShop.$fields.tPages.$currenttab as 2
  Calculate $windows.wShop.$fields.pSteps.$currentpage as 2
  Do $windows.wShop.$fields.gCard.$fields.$add($clib.$classes.wTally.$fields.bTally) Returns lRef
  Calculate lRef.$top as 45
  Calculate lRef.$left as 150
  Do $windows.wShop.$fields.pSteps.$fields.$add(2, $windows.wTally.$fields.bTally) Returns lRef
  Calculate lRef.$top as 34
  Calculate lRef.$left as 10
  Calculate lRef.$text as 'Copy'
  Do $windows.wShop.$fields.gInner.$fields.$add($windows.wTally.$fields.bTally) Returns lRef
  Calculate lRef.$top as 50
  Calculate lRef.$left as 10
local lRef itemref
)")},
                     {"wShop.cls", shop},
                     {"wNote.cls", note},
                     {"wTally.cls", tally}}));
    Rect caption = waitForWindow(300, 300);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // Each button shows its text where it was put: the one made from the class in the box on the
    // second tab, the copy on the second page, the one in the scroll box's group box, and the
    // subwindow's own button beside them on the tab page.
    const struct {
        const char* what;
        Rect text;
    } buttons[] = {{"in the box on the tab", Rect{area.left + 195, area.top + 100, area.left + 275, area.top + 116}},
                   {"on the page", Rect{area.left + 40, area.top + 230, area.left + 120, area.top + 244}},
                   {"in the scroll box", Rect{area.left + 260, area.top + 253, area.left + 340, area.top + 269}},
                   {"in the subwindow", Rect{area.left + 60, area.top + 152, area.left + 140, area.top + 166}}};
    for (const auto& b : buttons)
        EXPECT_GT(shot.dark(b.text), 15) << "no button " << b.what << ": " << keep("shop");
    // The copy is raised as its source is: a light top edge (it came with a sunken frame).
    EXPECT_TRUE(shot.all(Rect{area.left + 25, area.top + 226, area.left + 135, area.top + 227}, white))
        << "the copy is not raised: " << keep("shop");
    const Rect empty{area.left + 15, area.top + 265, area.left + 200, area.top + 320};
    ASSERT_TRUE(shot.all(empty, face)) << keep("shop");
    // The button in the box on the tab runs the tally class's method on the shop's window.
    display->click(area.left + 235, area.top + 107);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(empty, shadow); }))
        << "the shop did not turn grey: " << keep("grey");
    EXPECT_TRUE(shot.all(Rect{area.left + 520 + 10, area.top + 60, area.left + 520 + 200, area.top + 120}, face))
        << "the tally window changed: " << keep("grey");
    keep("shop");
}

// A pane of two tabs in a design window, two entries below it.
const char* const panes = R"(class wPanes
kind window
title Panes
property $width 440
property $height 300
field tabpane tPages 10 10 150 300
property $tabcount 2
field entry eOut 200 40 20 150
field entry eMore 240 40 20 150
)";

// An entry dragged onto a tab pane in a design window goes on the page shown, and so does a copy
// dragged there with Ctrl; the class keeps them there: run from the design window's menu, the
// window shows them on its first tab.
TEST_F(ScreenTest, AFieldDroppedOnATabPaneInADesignWindowStaysOnThePageShown)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wPanes}\n"},
                     {"wPanes.cls", panes}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.at(caption.left + 300, caption.bottom + 250) == face;
    })) << "no design window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const auto settled = [](const Shot&) { return true; };
    display->press(area.left + 140, area.top + 210);
    waitUntil(settled);
    for (int step = 1; step <= 4; ++step) {
        display->moveTo(area.left + 140, area.top + 210 - 35 * step);
        waitUntil(settled);
    }
    display->release();
    // It stands on the pane's page, where the pointer left it, selected.
    const Rect inside{area.left + 50, area.top + 64, area.left + 180, area.top + 76};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(inside, white) && s.at(area.left + 38, area.top + 68) == black; }))
        << "the entry is not on the page: " << keep("dropped");
    // The other entry dragged there with Ctrl is copied onto the same page, below the first.
    display->hold(keyControl, true);
    display->press(area.left + 140, area.top + 250);
    waitUntil(settled);
    for (int step = 1; step <= 4; ++step) {
        display->moveTo(area.left + 140, area.top + 250 - 35 * step);
        waitUntil(settled);
    }
    display->release();
    display->hold(keyControl, false);
    const Rect copy{inside.left, inside.top + 40, inside.right, inside.bottom + 40};
    // (Built again from the class, the design shows the fields' names on them.)
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(copy, white) > copy.width() * copy.height() / 2; }))
        << "no copy on the page: " << keep("copied");
    // Run the class (the last line of the field's menu): the running window shows both on the
    // first tab, the one shown when they were dropped (they went on the last tab).
    display->rightClick(area.left + 140, area.top + 70);
    waitUntil([&](const Shot&) { return !display->popups().empty(); });
    display->click(area.left + 180, area.top + 70 + 11 + 21 * 19);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return s.all(inside, white) && s.all(copy, white) && s.at(area.left + 38, area.top + 68) == face;
    })) << "the running window does not show the entries on its first tab: " << keep("run");
    keep("run");
}

const char* const wide = R"(class wWide
kind window
title Wide
property $width 850
property $height 260
field button bLeft 20 20 24 120
text Left
field button bRight 20 700 24 120
text Right
)";

// A design window wider than the room left of the property inspector opens beside it, narrowed
// to that room (its contents scroll with the bars it then shows), so the inspector stays whole; the class keeps its width:
// run from the design window with Ctrl+T, the window opens as wide as before.
TEST_F(ScreenTest, ADesignWindowWiderThanTheRoomLeftOfTheInspectorOpensBesideIt)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wWide}\n"},
                     {"wWide.cls", wide}}));
    Rect design, inspector;
    const bool beside = waitUntil([&](const Shot& s) {
        design = wideCaption(s);
        if (design.empty() || s.at(design.left + 100, design.bottom + 200) != face)
            return false;
        // The inspector's caption, to the right of the design window's, at about its height (in
        // the inactive colour: the design window opened keeps the activation).
        inspector = findRun(s, shadow, 60, design.top - 30, design.top + 30, design.right + 1);
        if (inspector.empty() || inspector.width() < 150)
            return false;
        // Nothing of the design window goes on under the inspector and out at its right.
        return s.count(Rect{inspector.right + 4, design.top, s.width, design.bottom}, activeCaption) == 0;
    });
    EXPECT_TRUE(beside) << "the design window is not beside the inspector: " << keep("opened") << " " << design.left << "-" << design.right
                        << " " << inspector.left << "-" << inspector.right << program->errors();
    keep("opened");
    const Rect area = fieldArea(design);
    // The left button shows where the class puts it.
    EXPECT_GT(shot.dark(Rect{area.left + 20, area.top + 20, area.left + 140, area.top + 44}), 10) << keep("opened");
    // Narrowed, it shows a horizontal scroll bar (its class has none): the bar's left arrow stands
    // at the bottom left of the fields' area, where the window's face was.
    const int barY = area.top + 260 - 10;
    EXPECT_GT(shot.dark(Rect{area.left, barY - 6, area.left + 16, barY + 6}), 3)
        << "the narrowed design window has no horizontal scroll bar: " << keep("opened");
    display->keyWith(keyControl, 't');
    // The running window reaches the right button, 700 pixels in (the frame cuts it at its edge).
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect running = wideCaption(s);
        if (running.empty() || running.width() < 600)
            return false;
        const Rect inside = fieldArea(running);
        return s.dark(Rect{inside.left + 720, inside.top + 24, inside.left + 780, inside.top + 40}) > 10;
    })) << "the running window is not as wide as its class: " << keep("run");
    keep("run");
}

}  // namespace
}  // namespace screens
