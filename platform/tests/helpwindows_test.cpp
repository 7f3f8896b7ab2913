// Context-help mode over window objects: a remembered window's own fields show their help, other
// windows do not, and a window menu bar field takes the click on only in the top window.
#include "platform/help.h"

#include "platform/tests/xwnd_fixture.h"
#include "platform/wndcursor.h"

namespace {

using xwndtest::Root;

constexpr uint32_t helpCursor = 18;

class HelpWindows : public xwndtest::XwndTest {
protected:
    // rootA and rootB are the fields of the two windows themselves, the ones a test can have
    // remembered. menuBar and entry stand for fields found under the mouse, and windowOf answers 0
    // for them.
    Root rootA, rootB, menuBar{1045}, entry{1};
    xwnd* a = nullptr;
    xwnd* b = nullptr;
    // Empty until a test fills it, so each test decides which field the mouse finds in which
    // window.
    std::map<os::Win, fldbasic*> fieldOf;
    std::vector<os::Win> helpShown;

    void SetUp() override
    {
        XwndTest::SetUp();
        b = open(rootB, "B", 0x100, 0, qrect{300, 10, 499, 109});
        a = open(rootA, "A", 0x100, 0, qrect{10, 10, 209, 109});
        XWNDshow(b, true);
        XWNDshow(a, true);
        // The menu bar test depends on a being the top window. The two rectangles do not overlap,
        // so a point inside one window is never covered by the other.
        XWNDbringToFront(a, 1, 0);
        // Works on a copy of the current table, so the services not replaced here stay as the base
        // fixture left them.
        PLATservices p = PLATserviceTable();
        p.fields.fieldOfWindow = [this](os::Win w) {
            auto it = fieldOf.find(w);
            return it == fieldOf.end() ? nullptr : it->second;
        };
        p.fields.windowOf = [this](fldbasic* f) {
            if (f == field(rootA))
                return a->window;
            return f == field(rootB) ? b->window : os::Win(0);
        };
        p.fields.showHelpForPoint = [this](os::Win w, os::Point) { helpShown.push_back(w); };
        PLATsetServices(p);
        WNDsetCursorType(WNDcursorArrow);
        // Opening and showing the windows may queue messages, which posted would otherwise count
        // as results of a click.
        wmtest::drainQueue();
    }
    void TearDown() override
    {
        WNDendContextHelp();
        XwndTest::TearDown();
    }
    os::Point inside(xwnd* o)
    {
        os::Rect r;
        os::winRect(o->window, r);
        return os::Point{r.left + 20, r.top + 20};
    }
    void mouse(uint32_t message, os::Point screen)
    {
        // Calls the mode's mouse handler directly instead of going through the frame's window
        // procedure, but still in the frame's client coordinates.
        WNDcontextHelpMouse(message, 0, os::longFromPoint(os::winScreenToClient(frame, screen)));
    }
    // The messages waiting for a window, taken off the queue.
    std::vector<uint32_t> posted(os::Win win)
    {
        std::vector<uint32_t> out;
        os::Msg m;
        // Empties the whole queue, and messages for other windows are dropped. A second call for
        // another window would therefore find nothing from before.
        while (os::msgPeek(m))
            if (m.win == win)
                out.push_back(m.id);
        return out;
    }
};

}  // namespace

TEST_F(HelpWindows, ARememberedWindowsOwnFieldsShowTheirHelp)
{
    // Both windows show the same field, so only the window it sits in can make the difference. The
    // field is not the remembered one either; it counts because it lies in the remembered window.
    fieldOf = {{a->window, field(entry)}, {b->window, field(entry)}};
    WNDstartContextHelp(field(rootA));
    mouse(os::msg::mouseMove, inside(b));
    EXPECT_EQ(WNDgetCursorType(), WNDcursorArrow) << "another window's field";
    mouse(os::msg::mouseMove, inside(a));
    EXPECT_EQ(WNDgetCursorType(), helpCursor);
    mouse(os::msg::lButtonDown, inside(a));
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_EQ(helpShown, std::vector<os::Win>{a->window});

    helpShown.clear();
    WNDstartContextHelp(field(rootA));
    mouse(os::msg::lButtonDown, inside(b));
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_TRUE(helpShown.empty());
}

TEST_F(HelpWindows, AMenuBarFieldTakesTheClickOnlyInTheTopWindow)
{
    ASSERT_TRUE(XWNDisTopWindow(a));
    fieldOf = {{a->window, field(menuBar)}, {b->window, field(menuBar)}};
    WNDstartContextHelp(nullptr);
    mouse(os::msg::mouseMove, inside(b));
    // The help cursor shows over the lower window as well, so it does not promise that a click
    // there will be passed on.
    EXPECT_EQ(WNDgetCursorType(), helpCursor);
    mouse(os::msg::lButtonDown, inside(b));
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_EQ(WNDhelpFlags() & WNDhelpPassedOn, 0);
    // The click is used up: it ends the mode, and neither the flag nor the queue shows a trace of
    // it.
    EXPECT_TRUE(posted(b->window).empty());

    WNDstartContextHelp(nullptr);
    mouse(os::msg::lButtonDown, inside(a));
    EXPECT_FALSE(WNDinContextHelp());
    EXPECT_EQ(WNDhelpFlags() & WNDhelpPassedOn, WNDhelpPassedOn);
    // Exactly one message, so the click is passed on once and nothing else is posted to the window
    // along with it.
    EXPECT_EQ(posted(a->window), std::vector<uint32_t>{os::msg::lButtonDown});
    EXPECT_TRUE(helpShown.empty()) << "the menu bar field shows no help of its own";
}
