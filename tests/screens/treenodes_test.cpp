// The initial nodes of a tree list as a developer edits them: a window class opened for design,
// the tree list clicked so that the inspector shows its properties, the drop button of its
// design list opening the node editor with one node, a child added and named there, and the
// editor opened again after its close showing both (the design window labels its fields, so the
// tree there shows its name, not its nodes).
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

// Places from the frame's top left corner: the tree in the design window (below its name), a
// row of the inspector's names (for End), the design list's value and its drop button once the
// rows end at the width (sorted by name, nine rows above it), the editor's first rows, its Child
// button and its close box where it opens (kept inside the work area).
struct Place {
    int dx, dy;
};
constexpr Place designTree{100, 140}, inspectorRow{600, 180}, designListValue{668, 429}, designListDrop{758, 429};
constexpr Place editorRows{470, 222}, childButton{624, 570}, editorClose{773, 209};
constexpr uint32_t keyEnd = 0xff57, keyReturn = 0xff0d;

class TreeNodes : public ScreenTest {
protected:
    void click(Place p) const { display->click(frame.left + p.dx, frame.top + p.dy); }
    Rect at(Place p, int width, int height) const
    {
        return Rect{frame.left + p.dx, frame.top + p.dy, frame.left + p.dx + width, frame.top + p.dy + height};
    }
    Rect frame;
};

TEST_F(TreeNodes, TheEditorOpensFromTheInspectorAndItsNodesShowInTheDesign)
{
    ASSERT_TRUE(run(sources));
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !findRun(s, activeCaption, 300, 0).empty(); }))
        << "no design window: " << keep("none") << program->errors();
    frame = display->frame();
    // The tree's own rows, under its name in the design window, are empty.
    const Rect treeRows = at(Place{designTree.dx - 66, designTree.dy - 2}, 170, 60);
    click(designTree);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.dark(at(Place{545, 160}, 80, 300)) > 500; }))
        << "the inspector shows no rows: " << keep("clicked");
    ASSERT_EQ(shot.dark(treeRows), 0) << keep("clicked");
    click(inspectorRow);
    display->key(keyEnd);
    click(designListValue);
    waitUntil([](const Shot&) { return true; });
    // The editor's caption is the active one, over the inspector's rows; its first row holds the
    // one node it starts with.
    const auto editorCaption = [&](const Shot& s) {
        return !findRun(s, activeCaption, 250, frame.top + editorClose.dy - 14, frame.top + editorClose.dy + 8).empty();
    };
    const Rect firstRow = at(editorRows, 300, 16), secondRow = at(Place{editorRows.dx, editorRows.dy + 16}, 300, 16);
    click(designListDrop);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return editorCaption(s) && s.dark(firstRow) > 30; }))
        << "no node editor: " << keep("noeditor") << program->errors();
    EXPECT_EQ(shot.dark(secondRow), 0) << keep("editor");
    // A child of the node, named as it is added.
    click(childButton);
    waitUntil([](const Shot&) { return true; });
    display->type("Rome");
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(secondRow) > 30; })) << keep("nochild");
    keep("child");
    // Closed, the editor writes its nodes into the field: opened again, it shows both.
    click(editorClose);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !editorCaption(s); })) << keep("notclosed");
    EXPECT_EQ(shot.dark(treeRows), 0) << keep("closed");
    click(designListDrop);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return editorCaption(s) && s.dark(firstRow) > 30 && s.dark(secondRow) > 30; }))
        << "the nodes were not kept: " << keep("again") << program->errors();
    keep("again");
}

}  // namespace
}  // namespace screens
