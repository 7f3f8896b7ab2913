// Containers: the special buttons and the window field's design-change undo.
#include "fields/container.h"

#include <gtest/gtest.h>

#include "fields/tests/fixture.h"

using fldtest::Fields;
using fldtest::RecField;

TEST_F(Fields, SpecialButtonsAndTheFocusButton)
{
    auto* w = openWindow();
    RecField* ok = addField(w, 1, qrect{0, 0, 49, 19}, FLDkindPushButton);
    RecField* other = addField(w, 2, qrect{0, 30, 49, 49}, FLDkindPushButton);
    RecField* label = addField(w, 3, qrect{0, 60, 49, 79}, FLDkindPlain);
    FLDglobals().focusButton = nullptr;

    // A default button with no focus button becomes the focus button too.
    w->setSpecialButton(ok, FLDbuttonDefault);
    EXPECT_EQ(w->defaultButton, ok);
    EXPECT_EQ(FLDglobals().focusButton, ok);
    EXPECT_EQ(w->specialButtonRole(ok), FLDbuttonDefault);

    // Another default button while the first is the focus button: the focus button follows.
    w->setSpecialButton(other, FLDbuttonDefault);
    EXPECT_EQ(w->defaultButton, other);
    EXPECT_EQ(FLDglobals().focusButton, other);

    // A field that is no push button hands the focus button role to the default button.
    w->setSpecialButton(ok, FLDbuttonFocus);
    EXPECT_EQ(FLDglobals().focusButton, ok);
    w->setSpecialButton(label, FLDbuttonFocus);
    EXPECT_EQ(FLDglobals().focusButton, other);
    // Setting a label as the default button makes the default button the focus button.
    w->setSpecialButton(label, FLDbuttonDefault);
    EXPECT_EQ(w->defaultButton, other);

    w->setSpecialButton(ok, FLDbuttonCancel);
    EXPECT_EQ(w->getSpecialButton(FLDbuttonCancel), ok);
    EXPECT_EQ(label->getSpecialButton(FLDbuttonCancel), ok);  // children ask their container

    // The focus moving onto a field makes its container's focus button follow it.
    settle();
    FLDsetFocusField(label);
    EXPECT_EQ(FLDglobals().focusButton, other);
    FLDsetFocusField(ok);
    EXPECT_EQ(FLDglobals().focusButton, ok);
}

TEST_F(Fields, UndoingAMoveTwiceRedoesIt)
{
    auto* w = openWindow();
    RecField* f = addField(w, 4, qrect{10, 10, 59, 29});
    qrect before;
    FLDgetRectInParent(f, before);
    WNDmoveWindow(FLDgetHwnd(f), 40, 50, 50, 20, 1);
    FLDdesignChange moved;
    moved.kind = 2;
    moved.fieldNumber = 4;
    moved.left = before.left;
    moved.top = before.top;
    w->recordDesignChange(moved);
    EXPECT_TRUE(w->hasDesignChanges());
    EXPECT_EQ(w->lastDesignChange(), 2);

    qrect r;
    w->undoDesignChange();
    FLDgetRectInParent(f, r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    w->undoDesignChange();  // the undo of the undo: back where it was moved to
    FLDgetRectInParent(f, r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left + 1, 50);

    w->clearDesignChanges();
    EXPECT_FALSE(w->hasDesignChanges());
    EXPECT_EQ(w->lastDesignChange(), 0);
}

TEST_F(Fields, AModalWindowRefusesWindowCommandsOfItsFields)
{
    auto* w = openWindow();
    RecField* f = addField(w, 1, qrect{0, 0, 49, 19});
    w->windowFieldFlags |= FLDwinModal;
    for (int32_t code : {FLDevWindowActivate, FLDevCommand, FLDevClick}) {
        fldevent e(code, f, nullptr, nullptr, 0, false, 0, nullptr);
        qevent* out = nullptr;
        w->sendEventToOwner(e, out);
        EXPECT_EQ(out == &EVTemptyEvent, code != FLDevClick) << code;
    }
}

TEST_F(Fields, AWindowIsShownInTheModesItsModeWordHolds)
{
    auto* w = openWindow();
    ASSERT_NE(w->windowObject, nullptr);
    w->modeWord = 1 | 2;  // shown in modes 1 and 2 (run), hidden in design (4)
    struct Step {
        int mode;
        bool shown;
    };
    const Step steps[] = {{2, true}, {4, false}, {4, false}, {1, true}, {2 | 4, true}};
    for (const Step& s : steps) {
        EXPECT_EQ(w->showForMode(s.mode), s.shown) << s.mode;
        EXPECT_EQ(XWNDisVisible(w->windowObject) != 0, s.shown) << s.mode;
    }
    // A detached window keeps its visibility whatever the mode.
    w->windowFieldFlags |= FLDwinDetached;
    EXPECT_TRUE(w->showForMode(4));
    EXPECT_NE(XWNDisVisible(w->windowObject), 0);
    w->windowFieldFlags &= uint8_t(~FLDwinDetached);
}
