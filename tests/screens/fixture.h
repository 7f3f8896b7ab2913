// The fixture of the screen tests: the private display, and a program built and started from
// class sources with the first inner window found on the screen.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/screens/screen.h"

namespace screens {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = Display::get(why);
        if (!display)
            GTEST_SKIP() << "no private X server: " << why;
    }
    void TearDown() override
    {
        if (program)
            program->stop();
    }

    // The program alone, with no library and its design library beside it; the test fails when
    // it does not start.
    bool startWithoutLibrary()
    {
        program = std::make_unique<Program>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code e;
        const std::filesystem::path design = std::filesystem::path(ZV_PROGRAM).parent_path() / "tanvel" / "v40.lbs";
        std::filesystem::create_directories(program->folder() + "/bin/tanvel", e);
        std::filesystem::create_symlink(design, program->folder() + "/bin/tanvel/v40.lbs", e);
        if (!program->start(*display, why, false)) {
            ADD_FAILURE() << why;
            return false;
        }
        return true;
    }

    // Builds the sources and starts the program; the test fails when either does not happen.
    bool run(const std::map<std::string, std::string>& sources)
    {
        program = std::make_unique<Program>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        if (!program->build(sources, why)) {
            ADD_FAILURE() << "the library does not build: " << why;
            return false;
        }
        if (!program->start(*display, why)) {
            ADD_FAILURE() << why;
            return false;
        }
        return true;
    }

    // Waits until an inner window is shown whose field area holds the colour at a point of it,
    // and answers its caption (empty when none came).
    Rect waitForWindow(int x = 300, int y = 100, uint32_t colour = face)
    {
        Rect caption;
        shot = program->waitFor(*display, [&](const Shot& s) {
            caption = innerCaption(s);
            if (caption.empty())
                return false;
            const Rect area = fieldArea(caption);
            return s.at(area.left + x, area.top + y) == colour;
        });
        caption = innerCaption(shot);
        return caption;
    }

    // Waits until a condition holds on the screen; the shot it held on is kept in shot.
    bool waitUntil(const std::function<bool(const Shot&)>& ready)
    {
        shot = program->waitFor(*display, ready, waitMs, !movingScreen);
        return ready(shot);
    }

    // Keeps the screen as a picture beside the test's folder, to look at when the test failed.
    std::string keep(const std::string& name) const
    {
        const std::string path = program->folder() + "/" + name + ".png";
        shot.writePng(path);
        return path;
    }

    // Set where something on the screen moves by itself (an animation): it holds still for one
    // poll at the most.
    bool movingScreen = false;
    static constexpr int waitMs = 20000;
    Display* display = nullptr;
    std::unique_ptr<Program> program;
    Shot shot;
    std::string why;
};

// A start-up task that opens a window at a place of the work area.
inline std::string startup(const std::string& window, int left = 40, int top = 30, const std::string& more = "")
{
    return "class Startup\nkind task\nstartup\nmethod $construct\n  Open window " + window + "/" +
           std::to_string(left) + "/" + std::to_string(top) + "\n" + more;
}

// The drop-down hanging under a field's box (empty when none shows): a window in the frame, found
// as what covers the window's face colour below the box.
inline Rect dropDownUnder(const Shot& s, const Rect& box)
{
    const int x = box.left + 20;
    int top = box.bottom - 3;
    while (top < box.bottom + 6 && s.at(x, top) == face)
        ++top;
    if (s.at(x, box.bottom + 8) == face)
        return Rect{};
    int bottom = box.bottom + 8;
    while (bottom < box.bottom + 400 && s.at(x, bottom) != face)
        ++bottom;
    const int middle = (box.bottom + 8 + bottom) / 2;
    int right = box.right + 20;
    while (right > x && s.at(right - 1, middle) == face)
        --right;
    return Rect{box.left, box.bottom + 1, right, bottom};
}

}  // namespace screens
