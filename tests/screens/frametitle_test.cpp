// The program's frame window as methods change it: titled and maximised at start-up, then
// restored and retitled from a button, as another program on the desktop sees it.
#include "tests/screens/fixture.h"

#include <chrono>
#include <thread>

namespace screens {
namespace {

const std::map<std::string, std::string> stock = {
    {"Startup.cls", startup("wStock", 40, 30,
                            "  Set program title Stock taking\n"
                            "  Maximise program window\n")},
    {"wStock.cls", R"(class wStock
kind window
title Stock
property 403 150
property 404 300
field button bRestore 20 20 24 100
text Restore
method $event
  On evClick
  Restore program window
  Set program title Stock restored
)"}};

class FrameWindow : public ScreenTest {
protected:
    // Waits until the frame carries the title (the screen alone does not show it).
    bool waitForTitle(const std::string& title)
    {
        for (int i = 0; i < 200 && display->frameTitle() != title; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return display->frameTitle() == title;
    }
};

TEST_F(FrameWindow, MethodsTitleMaximiseAndRestoreTheFrameAsOtherProgramsSeeIt)
{
    ASSERT_TRUE(run(stock));
    const Rect caption = waitForWindow(50, 60);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    ASSERT_TRUE(waitForTitle("Stock taking")) << "the frame is titled '" << display->frameTitle() << "'";
    const Rect maximised = display->frame();
    EXPECT_GE(maximised.width(), shot.width - 2) << keep("maximised");
    EXPECT_GE(maximised.height(), shot.height - 40) << keep("maximised");

    const Rect area = fieldArea(caption);
    display->click(area.left + 70, area.top + 32);
    ASSERT_TRUE(waitForTitle("Stock restored")) << "the frame is titled '" << display->frameTitle() << "'";
    ASSERT_TRUE(waitUntil([&](const Shot&) { return display->frame().width() < maximised.width(); }))
        << "the frame stays maximised: " << keep("restored");
    EXPECT_LT(display->frame().height(), maximised.height()) << keep("restored");
}

}  // namespace
}  // namespace screens
