// Template dialogs: where a dialog object places its dialog, the title it takes, and the modal
// run on the headless display ended by the object, by Escape, and refused for a missing template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/textmodule.h"
#include "core/texts.h"
#include "os/input.h"
#include "os/message.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/templatedialog.h"

namespace {

constexpr uint32_t workingTemplate = 8;  // "Working" in the text module
constexpr uint32_t narrowTemplate = 29016;  // "Measure", 40 dialog units wide
constexpr uint32_t missingTemplate = 29015;
constexpr int longText = 25513;  // longer than a dialog title may be

std::string titleText(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

TEST(TemplateDialogPlacement, OffsetsCountFromTheFrameClientAndFallBackToTheScreen)
{
    struct Case {
        const char* name;
        int32_t x, y, w, h;
        int32_t expectX, expectY;
    };
    // Frame client at (100, 50), 400 high, on a 1000 by 700 screen.
    const Case cases[] = {
        {"inside the frame", 10, 20, 200, 100, 110, 70},
        {"negative y from the bottom", 10, -5, 200, 100, 110, 50 + 400 - 100 - 5},
        {"right edge past the screen", 850, 20, 200, 100, 850, 70},
        {"left edge off the screen", -150, 20, 200, 100, -150, 70},
        {"bottom past the screen", 10, 600, 200, 100, 110, 600},
        {"exactly at the right edge", 700, 20, 200, 100, 800, 70},
    };
    for (const Case& c : cases) {
        const os::Point p = WNDplaceDialog(c.x, c.y, c.w, c.h, 100, 50, 400, 1000, 700);
        EXPECT_EQ(p.x, c.expectX) << c.name;
        EXPECT_EQ(p.y, c.expectY) << c.name;
    }
}

class TemplateDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
    }
    void TearDown() override
    {
        GDI_term();
        RESsetTextModule(nullptr);
        RESclose(module);
    }
    REStextModule* module = nullptr;
};

// Ends with the number of the key pressed on Enter, and notes what it saw of its window.
class DialogRecorder : public tqdialog {
public:
    std::vector<uint32_t> seen;
    std::string shownTitle;
    os::Rect placed{};
    os::Win during = 0;
    bool closeAtOnce = false;  // asks for its window's close box as soon as it starts
    int32_t startWidth = 0;
    intptr_t dialogProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp) override
    {
        seen.push_back(message);
        const intptr_t base = tqdialog::dialogProc(win, message, wp, lp);
        if (message == WNDinitDialog) {
            shownTitle = os::winText(win);
            during = WNDtemplateDialogWindow();
            os::Rect r;
            os::winRect(win, r);
            startWidth = r.width();
            if (closeAtOnce)
                os::msgPost(win, os::msg::close, 0, 0);
        }
        if (message == os::msg::keyDown && wp == os::vk::enter) {
            os::winRect(win, placed);
            end(42);
            return 1;
        }
        return base;
    }
};

TEST_F(TemplateDialogs, TheObjectEndsTheRunWithItsResultAndEscapeCancels)
{
    // Ended by the object, with its title and placement.
    DialogRecorder answered;
    answered.x = 30;
    answered.y = 40;
    os::inputKeyPress(os::vk::enter);
    EXPECT_EQ(WNDrunDialogTemplate(0, module, workingTemplate, 1, answered), 42);
    EXPECT_EQ(answered.shownTitle, "Zarvo");
    EXPECT_EQ(titleText(answered.title), "Zarvo");
    EXPECT_EQ(answered.module, module);
    ASSERT_FALSE(answered.seen.empty());
    EXPECT_EQ(answered.seen.front(), WNDinitDialog) << "the object hears of its dialog first";
    EXPECT_NE(answered.during, 0u);
    EXPECT_EQ(answered.placed.left, 30);
    EXPECT_EQ(answered.placed.top, 40);
    EXPECT_EQ(WNDtemplateDialogWindow(), 0u) << "the window is gone afterwards";

    // Escape, which the object leaves alone, cancels; without a title the template's caption shows.
    DialogRecorder cancelled;
    os::inputKeyPress(os::vk::escape);
    EXPECT_EQ(WNDrunDialogTemplate(0, module, workingTemplate, 0, cancelled), WNDdialogCancelled);
    EXPECT_EQ(cancelled.shownTitle, "Working");
    EXPECT_TRUE(cancelled.title.isEmpty());

    // The close box cancels too; a title wider than the template widens the dialog to hold it.
    DialogRecorder narrow, widened;
    narrow.closeAtOnce = widened.closeAtOnce = true;
    EXPECT_EQ(WNDrunDialogTemplate(0, module, narrowTemplate, 0, narrow), WNDdialogCancelled);
    EXPECT_EQ(WNDrunDialogTemplate(0, module, narrowTemplate, longText, widened), WNDdialogCancelled);
    const std::string shown = titleText(widened.title);
    const int32_t need = GDItextWidth(shown.data(), uint16_t(shown.size()), &GDIdialogFont) + 20;
    EXPECT_LT(narrow.startWidth, need);
    EXPECT_GE(widened.startWidth, need);

    // A template the text module does not have: nothing runs.
    DialogRecorder missing;
    EXPECT_EQ(WNDrunDialogTemplate(0, module, missingTemplate, 1, missing), -1);
    EXPECT_TRUE(missing.seen.empty());
}

TEST_F(TemplateDialogs, TitlesAreCutAtSixtyFourCharactersAndAMissingTextLeavesNone)
{
    struct Case {
        const char* name;
        int id;
        int length;
    };
    str255 full;
    RESloadString(longText, full);
    ASSERT_GT(full.length(), WNDdialogTitleMax);
    const Case cases[] = {
        {"a long text", longText, WNDdialogTitleMax},
        {"a short text", 1, 5},
        {"title id 0", 0, 0},
        {"no such text", 999999, 0},
    };
    for (const Case& c : cases) {
        tqdialog d;
        d.title.set("left over", STRtagOs);
        d.setTitle(module, c.id);
        EXPECT_EQ(d.title.length(), c.length) << c.name;
        EXPECT_EQ(d.module, module) << c.name;
    }
}

}  // namespace
