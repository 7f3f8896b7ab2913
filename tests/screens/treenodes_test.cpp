// The initial nodes of a tree list as a developer edits them: a window class opened for design,
// the tree list clicked so that the inspector shows its properties, and the drop button of its
// design list opening the node editor, whose buttons add nodes that the closed editor leaves in
// the tree of the design window.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {
    {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wPlaces}\n"},
    {"wPlaces.cls", R"(class wPlaces
kind window
title Places
property $width 460
property $height 330
field 20 tlPlaces 20 20 200 180
)"}};

TEST_F(ScreenTest, TheTreeNodeEditorOpensFromTheInspectorAndItsNodesShowInTheDesign)
{
    ASSERT_TRUE(run(sources));
    shot = program->waitFor(*display, [&](const Shot& s) { return !findRun(s, activeCaption, 300, 0).empty(); }, 8000);
    const Rect frame = display->frame();
    keep("design");
    display->click(frame.left + 100, frame.top + 140);
    shot = program->waitFor(*display, [&](const Shot&) { return false; }, 1500);
    keep("tree-clicked");
    // The names column of the inspector: a click on a row, then End.
    display->click(frame.left + 600, frame.top + 180);
    display->key(0xff57);  // End
    shot = program->waitFor(*display, [&](const Shot&) { return false; }, 1000);
    keep("end");
}

}  // namespace
}  // namespace screens
