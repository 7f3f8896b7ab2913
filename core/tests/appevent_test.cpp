// Application events that concern a window: which become field events, the clicks on a window's
// frame, the cursor event, and events for windows that are gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/appevent.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "os/display.h"

namespace {

// Replaces the application event services by recorders that append one line per call to seen, so a
// test can check which handlers an event reached and in what order. The flags live, onTop and
// topClickHandled steer the answers the event gets.
class AppEventTest : public ::testing::Test {
protected:
    SVCservices saved;
    std::vector<std::string> seen;
    int window = 0;  // the window object the events name
    bool live = true, onTop = false, topClickHandled = false;

    void SetUp() override
    {
        saved = SVCserviceTable();
        SVCappEvents h = SVCserviceTable().appEvents;
        // Only the address of this fixture's window counts as live, and only while the flag is
        // set.
        h.isLiveTopWindow = [this](void* w) { return live && w == &window; };
        h.isTopWindow = [this](void*) { return onTop; };
        h.fieldEvent = [this](qappevent& e, int32_t code, bool withField) {
            seen.push_back("field " + std::to_string(code) + (withField ? "" : " no field") +
                           (e.clickFlags[0] ? " flagged" : ""));
        };
        h.topWindowClick = [this](qappevent&) {
            seen.push_back("top click");
            return topClickHandled;
        };
        h.windowEvent = [this](qappevent& e, qevent*&) { seen.push_back("window " + std::to_string(e.code)); };
        // Emptied so that handlers already in the table can't take part in a test.
        h.shellEvent = {};
        h.menuEvent = {};
        setKernelServices(&SVCservices::appEvents, h);
    }
    // The service table is shared by the whole program, so the copy saved in SetUp must go back.
    void TearDown() override { SVCsetServices(saved); }

    void run(int32_t code) { (new qappevent(code, &window))->run(); }
};

// Only the first recorded line is compared, so further calls after it are allowed. Codes 3 and 54
// arrive without a field, 46 and 48 share field event 34, and 44 and 11 reach windowEvent under
// their own numbers.
TEST_F(AppEventTest, WindowEventsBecomeFieldEvents)
{
    struct Case {
        int32_t code;
        const char* got;
    };
    const Case cases[] = {
        {3, "field 21 no field"},   {24, "field 23"},  {26, "field 36"},  {27, "field 35"}, {45, "field 33"},
        {46, "field 34"},           {48, "field 34"},  {47, "field 32"},  {52, "field 40"}, {53, "field 41"},
        {54, "field 130 no field"}, {44, "window 44"}, {11, "window 11"},
    };
    for (const Case& c : cases) {
        seen.clear();
        run(c.code);
        ASSERT_FALSE(seen.empty()) << c.code;
        EXPECT_EQ(seen[0], c.got) << c.code;
    }
}

// A click on a window that isn't on top gives field event 109 and then the window event. On top,
// topWindowClick is asked instead, and its true result ends the handling before the window event.
TEST_F(AppEventTest, AClickOnAWindowBecomesFieldEvent109OnceUnlessItIsOnTop)
{
    run(APPEVframeButtonDown);
    EXPECT_EQ(seen, (std::vector<std::string>{"field 109 flagged", "window 8"}));
    seen.clear();
    run(APPEVframeDoubleClick);
    EXPECT_EQ(seen.front(), "field 109 flagged");

    onTop = true;
    seen.clear();
    run(APPEVframeButtonDown);
    EXPECT_EQ(seen, (std::vector<std::string>{"top click", "window 8"}));
    topClickHandled = true;
    seen.clear();
    run(APPEVframeButtonDown);
    EXPECT_EQ(seen, std::vector<std::string>{"top click"});
}

// The three codes are sent with the right address but live off, so the liveness check alone must
// stop them.
TEST_F(AppEventTest, EventsForAWindowThatIsGoneDoNothing)
{
    live = false;
    run(27);
    run(44);
    run(0);
    EXPECT_TRUE(seen.empty());

    live = true;
    // Starting from another shape makes sure that the arrow found below was set by the event.
    os::cursorSetShape(os::cur::sizeNS);
    run(APPEVcursorToArrow);
    EXPECT_TRUE(seen.empty());  // handled here
    EXPECT_EQ(os::cursorShape(), os::cur::arrow);
}

}  // namespace
