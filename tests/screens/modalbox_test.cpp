// A message box waits for its answer above everything it stands over: clicks on the window
// beneath it, on the frame's empty area or on the frame's caption leave the box active (its
// caption blue) and on top, and Return answers the box. The same holds for a box that comes
// up as a file dialog closes, as the export's report does.
#include <algorithm>
#include <vector>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

// The window's button asks; once answered, the window turns grey.
const std::map<std::string, std::string> asking = {
    {"Startup.cls", startup("wAsk")},
    {"wAsk.cls", R"(class wAsk
kind window
title Ask
property 403 200
property 404 300
field button bAsk 80 10 24 100
text Ask
method $event
  On evClick
  OK message Orders {The order is saved}
  Calculate $cinst.$backcolor as kGray
field button bSave 80 120 24 100
text Save
method $event
  On evClick
  Prompt for export file
  OK message Orders {The file is written}
  Calculate $cinst.$backcolor as kGray
)"}};

// The message box's caption is narrower than this (its text sets its width); the file dialog's
// is wider.
constexpr int boxWidest = 250;

class ModalBox : public ScreenTest {
protected:
    // Every band of the active caption colour at least 14 rows high and 100 wide.
    static std::vector<Rect> activeCaptions(const Shot& s)
    {
        std::vector<Rect> found;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width;) {
                if (s.at(x, y) != activeCaption || s.at(x, y - 1) == activeCaption) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < s.width && s.at(end, y) == activeCaption)
                    ++end;
                int bottom = y;
                while (bottom < s.height && s.at(x, bottom) == activeCaption)
                    ++bottom;
                if (end - x >= 100 && bottom - y >= 14)
                    found.push_back(Rect{x, y, end, bottom});
                x = end;
            }
        return found;
    }
    // The box is up and the only active caption on the screen.
    static Rect soleBox(const Shot& s)
    {
        const std::vector<Rect> c = activeCaptions(s);
        if (c.size() != 1 || c[0].width() > boxWidest)
            return {};
        return c[0];
    }
    bool turnedGrey(const Rect& area)
    {
        return waitUntil([&](const Shot& s) { return s.at(area.left + 250, area.top + 150) == shadow; });
    }
};

TEST_F(ModalBox, ClicksBeneathTheBoxLeaveItActiveAndReturnAnswersIt)
{
    ASSERT_TRUE(run(asking));
    const Rect caption = waitForWindow(250, 150);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect frame = display->frame();
    display->click(area.left + 50, area.top + 92);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !soleBox(s).empty(); }))
        << "no active box: " << keep("box") << program->errors();
    const Rect box = soleBox(shot);

    struct Place {
        const char* what;
        int x, y;
    };
    const Place places[] = {
        {"the window beneath", area.left + 250, area.top + 150},
        {"the window's caption", caption.left + 30, (caption.top + caption.bottom) / 2},
        {"the frame's empty area", frame.right - 40, frame.bottom - 40},
        {"the frame's caption", frame.left + 300, frame.top + 8},
    };
    for (const Place& p : places) {
        ASSERT_TRUE(p.x < box.left || p.x >= box.right) << p.what << " is under the box";
        display->click(p.x, p.y);
        // The click has been taken once the screen holds still; the box is still the one
        // active caption, where it was, and nothing covers it.
        EXPECT_TRUE(waitUntil([&](const Shot& s) {
            const Rect now = soleBox(s);
            return now.left == box.left && now.top == box.top;
        })) << "after a click on " << p.what << " the box is not active on top: " << keep("after-click");
    }
    keep("box-after-clicks");
    display->key(keyReturn);
    EXPECT_TRUE(turnedGrey(area)) << "Return did not answer the box: " << keep("answered");
    const std::vector<Rect> active = activeCaptions(shot);
    EXPECT_TRUE(std::any_of(active.begin(), active.end(), [&](const Rect& c) { return c.top == caption.top; }))
        << "the window beneath is not active again: " << keep("answered");
}

TEST_F(ModalBox, ABoxThatComesAsAFileDialogClosesIsActiveAndTakesReturn)
{
    ASSERT_TRUE(run(asking));
    const Rect caption = waitForWindow(250, 150);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    display->click(area.left + 170, area.top + 92);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const std::vector<Rect> c = activeCaptions(s);
        return c.size() == 1 && c[0].width() > boxWidest;
    })) << "no file dialog: " << keep("nofiledialog") << program->errors();
    display->type("orders");
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !soleBox(s).empty(); }))
        << "the box after the file dialog is not active: " << keep("box") << program->errors();
    display->key(keyReturn);
    EXPECT_TRUE(turnedGrey(area)) << "Return did not answer the box: " << keep("answered");
}

// A quit signal while the program waits in a loop of its own (a message box, a method halted in
// the debugger, a menu being tracked) ends that loop and quits the program as its quit command
// would: at once, exit code 0, and without spinning in the loop meanwhile.
class QuitSignal : public ModalBox {
protected:
    void expectQuit()
    {
        int exitCode = -1, cpuMs = 0;
        ASSERT_TRUE(program->quitBySignal(1000, exitCode, cpuMs))
            << "still running a second after the signal, after " << cpuMs << " ms of processor time";
        EXPECT_EQ(exitCode, 0) << program->errors();
        EXPECT_LT(cpuMs, 500) << "the quit took more processor time than a quit does";
    }
};

TEST_F(QuitSignal, WhileAMessageBoxWaits)
{
    ASSERT_TRUE(run(asking));
    const Rect caption = waitForWindow(250, 150);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    display->click(area.left + 50, area.top + 92);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !soleBox(s).empty(); }))
        << "no active box: " << keep("box") << program->errors();
    expectQuit();
}

TEST_F(QuitSignal, WhileAMethodIsHaltedInTheDebugger)
{
    // The line after the halt would put up a box: the quit ends the halted method instead.
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Calculate #1 as 1\n  Breakpoint {Halted here}\n  OK message {After}\n"}}));
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !innerCaption(s).empty(); }))
        << "the method did not halt in its editor: " << keep("nohalt") << program->errors();
    expectQuit();
}

TEST_F(QuitSignal, WhileAMenuIsTracked)
{
    ASSERT_TRUE(run(asking));
    ASSERT_FALSE(waitForWindow(250, 150).empty()) << "no window came: " << keep("none") << program->errors();
    const Rect frame = display->frame();
    display->click(frame.left + 24, frame.top + 32);  // the menu bar's File
    ASSERT_TRUE(waitUntil([&](const Shot&) { return !display->popups().empty(); }))
        << "no menu: " << keep("nomenu") << program->errors();
    expectQuit();
}

}  // namespace
}  // namespace screens
