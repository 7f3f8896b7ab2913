// The splash window on the headless display: one at most, sized to its picture, its bar's steps
// (never beyond the libraries counted), the first click ignored when opened so, and closing when
// the loading is done.
#include "windows/splashwindow.h"

#include <gtest/gtest.h>

#include "core/locale.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/fieldevent.h"
#include "fields/tests/fixture.h"
#include "os/message.h"
#include "platform/xwnd.h"

namespace {

class SplashWindow : public ::testing::Test, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
    }
    void TearDown() override
    {
        XWNDcloseAll();
        XWNDfreePending();
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
    }
    static bool isOpen()
    {
        XWNDfreePending();
        return XWNDfindById(int32_t(SPLASHwindowId)) != nullptr;
    }
    // A click or key press on the window as its fields report it.
    static void press(xwnd* o, int32_t code)
    {
        fldevent e(code, o->rootField, nullptr, nullptr, o->window, false, 0, nullptr);
        qevent* out = nullptr;
        o->rootField->handleChildEvent(o->rootField, e, out);
    }
};

TEST_F(SplashWindow, CountsItsStepsAndClosesWhenTheLoadingIsDone)
{
    int32_t steps = 0, done = 0;
    // Nothing to count without the window.
    SPLASHsetSteps(3);
    SPLASHstep();
    EXPECT_FALSE(SPLASHprogress(steps, done));
    xwnd* o = SPLASHopen(false);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->id, int32_t(SPLASHwindowId));
    EXPECT_TRUE(XWNDisVisible(o));
    EXPECT_EQ(XWNDtopWindow(), o);
    fldbasic* other = openWindow();
    EXPECT_EQ(SPLASHopen(false), o);
    EXPECT_EQ(XWNDtopWindow(), o);
    (void)other;
    ASSERT_TRUE(SPLASHprogress(steps, done));
    EXPECT_EQ(steps, -1);
    SPLASHstep();  // no bar yet: nothing
    ASSERT_TRUE(SPLASHprogress(steps, done));
    EXPECT_EQ(done, 0);
    // Three libraries in one folder and two in the other: five steps, a sixth changes nothing.
    SPLASHsetSteps(5);
    for (int n = 0; n < 6; ++n)
        SPLASHstep();
    ASSERT_TRUE(SPLASHprogress(steps, done));
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(done, 5);
    SPLASHsetSteps(2);
    ASSERT_TRUE(SPLASHprogress(steps, done));
    EXPECT_EQ(done, 0);
    SPLASHdone();
    EXPECT_FALSE(isOpen());
}

TEST_F(SplashWindow, TheFirstClickIsIgnoredWhenAskedAndTheNextCloses)
{
    constexpr int32_t click = 11, key = 21;
    xwnd* o = SPLASHopen(true);
    ASSERT_NE(o, nullptr);
    press(o, click);
    EXPECT_TRUE(isOpen());
    press(o, key);
    EXPECT_FALSE(isOpen());
    // A real click on the picture.
    o = SPLASHopen(false);
    ASSERT_NE(o, nullptr);
    os::msgPost(o->rootField->fieldWindow, os::msg::lButtonDown, 1, 0x00050005);
    os::msgPost(o->rootField->fieldWindow, os::msg::lButtonUp, 0, 0x00050005);
    pumpMessages();
    EXPECT_FALSE(isOpen());
}

}  // namespace
