// The notation browser as a developer meets it: Tools, "Notation browser" opens a window titled
// with its number, its tree rooted at $root; a click on the root's box lists the root's children
// below it, the status line under the tree shows the path of the line clicked, and the tree's
// context menu re-roots it there.
#include <filesystem>
#include <map>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

// The Tools title from the frame's left edge, and the row of the frame's menu bar.
constexpr int toolsTitle = 111, barRow = 33;
// The highlight of a current line.
constexpr uint32_t chosenLine = 0x0A246A;

class NotationBrowser : public ScreenTest {
protected:
    // Rows of the area that hold text: runs of rows with dark pixels, counted once each.
    static int textRows(const Shot& s, const Rect& area)
    {
        int rows = 0;
        bool inText = false;
        for (int y = area.top; y < area.bottom; ++y) {
            const bool dark = s.dark(Rect{area.left, y, area.right, y + 1}) > 0;
            if (dark && !inText)
                ++rows;
            inText = dark;
        }
        return rows;
    }
};

TEST_F(NotationBrowser, ToolsOpensItAtTheRootAndTheRootExpandsToItsChildren)
{
    ASSERT_TRUE(startWithoutLibrary());
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !innerCaption(s).empty(); })) << "no class browser: " << keep("start");
    const Rect browser = innerCaption(shot);
    const Rect frame = display->frame();
    display->click(frame.left + toolsTitle, frame.top + barRow);
    std::vector<Rect> popups;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << keep("tools");
    keep("tools");
    // "Notation browser" is the menu's last line.
    const Rect tools = popups.front();
    display->click(tools.left + 40, tools.bottom - 14);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return display->popups().empty() && !c.empty() && (c.top != browser.top || c.left != browser.left);
    })) << "no notation browser opened: " << keep("opened") << program->errors();
    const Rect caption = innerCaption(shot);
    // Its caption carries its title and number.
    EXPECT_GT(shot.count(Rect{caption.left + 4, caption.top + 2, caption.left + 150, caption.bottom - 2}, white), 40)
        << keep("opened");
    const Rect fields = fieldArea(caption);
    const Rect tree{fields.left, fields.top + 24, fields.right - 20, fields.top + 24 + 380};
    // One line, the root, current.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(tree, chosenLine) > 100; }))
        << "the root is not current: " << keep("opened");
    EXPECT_LE(textRows(shot, Rect{tree.left + 30, tree.top + 20, tree.right, tree.bottom}), 1) << keep("opened");
    // The root's box is at the tree's left edge on its first row: a click opens it.
    Rect root = findRun(shot, chosenLine, 10, tree.top, tree.bottom, tree.left);
    ASSERT_FALSE(root.empty()) << keep("opened");
    keep("opened");
    display->click(tree.left + 6, root.top + 4);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return textRows(s, Rect{tree.left, root.top + 20, tree.right, tree.bottom}) >= 10; }))
        << "the root's children are not listed: " << keep("expanded");
    keep("expanded");
    // A click on the first child's name makes it current: the status line under the tree shows
    // its longer path, and the program goes on answering.
    const Rect status{fields.left, caption.bottom + 466, fields.left + 200, caption.bottom + 484};
    const int before = shot.dark(status);
    EXPECT_GT(before, 10) << "no path in the status line: " << keep("expanded");
    display->click(tree.left + 50, root.top + 20);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(status) > before + 20; }))
        << "the status line does not show the clicked line's path: " << keep("clicked") << program->errors();
    keep("clicked");
    // The tree's context menu: "Root at this node" leaves the clicked node the only line.
    display->rightClick(tree.left + 50, root.top + 20);
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "no context menu: " << keep("context");
    keep("context");
    display->click(popups.front().left + 40, popups.front().top + 31);
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        return display->popups().empty() && textRows(s, Rect{tree.left, root.top + 18, tree.right, tree.bottom}) == 0 &&
               s.inked(Rect{tree.left, root.top, tree.right, root.top + 16}) > 60;
    })) << "the node did not become the root: " << keep("rerooted");
    keep("rerooted");
}

// A window of the application with one entry field, opened at the start at the right of the frame.
const std::map<std::string, std::string> customerWindow = {
    {"Startup.cls", startup("wCustomer", 420, 200)},
    {"wCustomer.cls", R"(class wCustomer
kind window
title Customer
property 403 80
property 404 300
instancevar iName character 40
field entry eName 20 20 24 200
data iName
)"}};

// "Pick from a window" in the tree's menu, then a click on a field of an application window: the
// tree is rooted at that field.
TEST_F(NotationBrowser, PickFromAWindowRootsTheTreeAtTheFieldClicked)
{
    program = std::make_unique<Program>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(program->build(customerWindow, why)) << why;
    std::error_code e;
    const fs::path design = fs::path(ZV_PROGRAM).parent_path() / "tanvel" / "v40.lbs";
    fs::create_directories(program->folder() + "/bin/tanvel", e);
    fs::create_symlink(design, program->folder() + "/bin/tanvel/v40.lbs", e);
    ASSERT_TRUE(program->start(*display, why)) << why;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !innerCaption(s).empty(); })) << keep("start") << program->errors();
    const Rect frame = display->frame();
    display->click(frame.left + toolsTitle, frame.top + barRow);
    std::vector<Rect> popups;
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << keep("tools");
    const Rect tools = popups.front();
    display->click(tools.left + 40, tools.bottom - 14);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const Rect c = innerCaption(s);
        return display->popups().empty() && !c.empty() && c.left < frame.left + 100;
    })) << "no notation browser opened: " << keep("opened") << program->errors();
    const Rect caption = innerCaption(shot);
    const Rect fields = fieldArea(caption);
    const Rect tree{fields.left, fields.top + 24, fields.right - 20, fields.top + 24 + 380};
    const Rect rootRow{tree.left, tree.top, tree.right, tree.top + 16};
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(rootRow, chosenLine) > 100; })) << keep("opened");
    const Shot before = shot;
    auto rowChanged = [&](const Shot& s) {
        for (int y = rootRow.top; y < rootRow.bottom; ++y)
            for (int x = rootRow.left + 20; x < rootRow.left + 120; ++x)
                if (s.at(x, y) != before.at(x, y))
                    return true;
        return false;
    };
    // The tree's menu, "Pick from a window", then a click on the customer window's entry field.
    display->rightClick(tree.left + 50, tree.top + 8);
    ASSERT_TRUE(waitUntil([&](const Shot&) {
        popups = display->popups();
        return !popups.empty();
    })) << "no context menu: " << keep("context");
    display->click(popups.front().left + 40, popups.front().top + 73);
    ASSERT_TRUE(waitUntil([&](const Shot&) { return display->popups().empty(); })) << keep("picking");
    // The customer window, right of the browser: the light top edge of its frame, and its entry
    // field below the caption.
    const Rect customer = findRun(shot, white, 80, frame.top + 200, frame.bottom, caption.right + 20);
    ASSERT_FALSE(customer.empty()) << keep("picking");
    display->click(customer.left + 60, customer.top + 55);
    // The root's line now holds the field's path from $root through the window's name, and the
    // status line shows it.
    const Rect status{fields.left, caption.bottom + 466, fields.right, caption.bottom + 484};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return rowChanged(s) && s.dark(status) > before.dark(status) + 150; }))
        << "the tree was not rooted at the field: " << keep("picked") << program->errors();
    keep("picked");
}

}  // namespace
}  // namespace screens
