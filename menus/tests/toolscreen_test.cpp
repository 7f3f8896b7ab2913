// Moving and resizing toolbars of the frame by the rules the windows follow: where a drag ends,
// and the shapes a floating toolbar steps through.
#include "menus/toolscreen.h"

#include <set>

#include "menus/tests/toolsupport.h"

namespace tooltest {
namespace {

// Every control of a toolbar lies inside its rectangle and none was left out for lack of room.
void expectAllInside(toolwindow& t, const char* what)
{
    for (toolobject* c : t.allControls()) {
        EXPECT_FALSE(c->hiddenForRoom()) << what;
        EXPECT_LE(c->rect.right, t.rect.right) << what;
        EXPECT_LE(c->rect.bottom, t.rect.bottom) << what;
    }
}

TEST_F(Toolbars, AFloatingToolbarHoldsAllItsControlsAtFirstAndInEveryShape)
{
    // Six like buttons; and buttons whose labels differ in width with a separator among them.
    toolwindow& plain = buttons(6);
    toolwindow& mixed = buttons(0);
    const char* labels[] = {"Bold", "Italic", "", "Underline", "Strike", "Big", "Smaller"};
    for (int i = 0; i < 7; ++i) {
        std::unique_ptr<toolobject> c;
        if (!*labels[i]) {
            c = std::make_unique<toolobject>(TOOLrtSeparator);
        } else {
            auto b = std::make_unique<toolbutton>();
            b->label = labels[i];
            b->labelFlags = 1;  // shown beside the icon
            b->command = int16_t(i + 1);
            c = std::move(b);
        }
        mixed.TOOLWINinsertControl(std::move(c), i + 1);
    }
    for (toolwindow* t : {&plain, &mixed}) {
        const char* which = t == &plain ? "plain" : "mixed";
        t->flags |= TOOLWINresizable;
        TOOLDOCKfield(TOOLposTop)->TOOLFLDdock(*t, nullptr, nullptr, false);
        TOOLMOVEdrop(*t, qpoint{3, 10}, qpoint{300, 300});
        ASSERT_TRUE(t->isFloating()) << which;
        expectAllInside(*t, which);
        const auto all = t->allControls();
        EXPECT_EQ(all.back()->rect.top, all.front()->rect.top) << which << ": one row at first";
        // From the one-row shape leftwards to the narrowest: each holds every control, in more rows.
        const int32_t wide = t->rect.right;
        size_t lastRows = 1;
        for (int32_t x : {wide, wide * 2 / 3, wide / 2, 20}) {
            qrect shape;
            const bool vertical = TOOLFLOATchooseShape(*t, qpoint{x, 200}, shape, false);
            TOOLFLOATapply(*t, shape, vertical);
            expectAllInside(*t, which);
            std::set<int32_t> rows;
            for (toolobject* c : t->allControls())
                rows.insert(c->rect.top);
            EXPECT_GE(rows.size(), lastRows) << which << ": narrower is never fewer rows";
            lastRows = rows.size();
        }
        EXPECT_EQ(lastRows, t->allControls().size()) << which << ": the narrowest is one column";
        // The frame follows the toolbar: taller than wide now.
        EXPECT_GT(t->floatingRect.bottom - t->floatingRect.top, t->floatingRect.right - t->floatingRect.left) << which;
    }
}

// Laid out again (the display options changed), a floating toolbar the user narrowed takes the
// shape nearest to its size, not one row, and still holds every control.
TEST_F(Toolbars, ANarrowedFloatingToolbarKeepsItsRowsWhenTheDisplayOptionsChange)
{
    toolwindow& t = buttons(6);
    t.flags |= TOOLWINresizable;
    TOOLDOCKfield(TOOLposTop)->TOOLFLDdock(t, nullptr, nullptr, false);
    TOOLMOVEdrop(t, qpoint{3, 10}, qpoint{300, 300});
    ASSERT_TRUE(t.isFloating());
    qrect shape;
    const bool vertical = TOOLFLOATchooseShape(t, qpoint{t.rect.right / 2, 200}, shape, false);
    TOOLFLOATapply(t, shape, vertical);
    auto rows = [&] {
        std::set<int32_t> tops;
        for (toolobject* c : t.allControls())
            tops.insert(c->rect.top);
        return tops.size();
    };
    ASSERT_GT(rows(), 1u);
    const qrect narrowed = t.floatingRect;
    toolbarfld* holder = TOOLDOCKfield(TOOLposFloating);
    for (bool large : {!holder->options.largeIcons, holder->options.largeIcons}) {
        holder->TOOLFLDsetOptions(holder->options.showLabels, large, holder->options.labelsRight, true);
        EXPECT_GT(rows(), 1u) << "large icons " << large << ": back to one row";
        expectAllInside(t, "laid out again");
        EXPECT_EQ(t.floatingRect.left, narrowed.left);
        EXPECT_EQ(t.floatingRect.top, narrowed.top);
    }
}

TEST_F(Toolbars, ADragEndsDockedInTheAreaUnderThePointerOrFloatingInTheOpen)
{
    toolbarfld* top = TOOLDOCKfield(TOOLposTop);
    toolbarfld* left = TOOLDOCKfield(TOOLposLeft);
    toolwindow& a = buttons(3);
    toolwindow& b = buttons(2);
    top->TOOLFLDdock(a, nullptr, nullptr, false);
    top->TOOLFLDdock(b, nullptr, nullptr, false);
    ASSERT_EQ(top->rows, 1);
    // Along its own row: it stays in the area, now after the other one.
    TOOLMOVEdrop(a, qpoint{3, 10}, qpoint{500, 10});
    EXPECT_EQ(a.field, top);
    EXPECT_GT(a.rect.left, b.rect.right - 1);
    // Into the open: it floats there, with its frame under the pointer; the row it leaves stays.
    TOOLMOVEdrop(a, qpoint{a.rect.left + 3, 10}, qpoint{400, 300});
    ASSERT_TRUE(a.isFloating());
    EXPECT_LE(a.floatingRect.left, 400);
    EXPECT_GE(a.floatingRect.right, 400 - 30);
    EXPECT_TRUE(top->visible) << "b is still docked";
    // Moved in the open: the frame follows the pointer.
    const qrect before = a.floatingRect;
    TOOLMOVEdrop(a, qpoint{before.left + 20, before.top + 5}, qpoint{before.left + 70, before.top + 45});
    EXPECT_EQ(a.floatingRect.left, before.left + 50);
    EXPECT_EQ(a.floatingRect.top, before.top + 40);
    // Onto the left edge of the frame: it docks in the left area, which shows for it.
    TOOLMOVEdrop(a, qpoint{a.floatingRect.left + 20, a.floatingRect.top + 5}, qpoint{2, 300});
    EXPECT_EQ(a.field, left);
    EXPECT_TRUE(left->visible);
    EXPECT_TRUE(a.TOOLWINisVertical());
    // The last one out of the top area hides it.
    TOOLMOVEdrop(b, qpoint{3, 10}, qpoint{400, 300});
    EXPECT_TRUE(b.isFloating());
    EXPECT_FALSE(top->visible);
}

}  // namespace
}  // namespace tooltest
