// The file class editor's window on the headless display: it opens with the editor, its fields
// follow the editor's operations, and it goes with the editor.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <string>

#include "core/queue.h"
#include "core/strings.h"
#include "fields/field.h"
#include "fields/tests/fixture.h"
#include "external/objchooser.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/fileclasses/fcefields.h"
#include "listfields/listbase.h"
#include "ide/fileclasses/fcenums.h"
#include "ide/popups/popupchoice.h"
#include "ide/popups/popupgrids.h"
#include "core/keys.h"
#include "fields/fldnums.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/classref.h"
#include "library/filefmt.h"
#include "os/tests/wm_fixture.h"
#include "platform/appinit.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

// Opens the editor on the class Items and checks what its window's fields show after each
// operation. The tests act on the editor itself: they set the current line or a field's text, then
// pass an event or command to it, and read the result back from the window's fields by number. An
// open editor is reached through FCEeditors() or by its class reference, and both lookups must
// come up empty once it closes. Editor references and field pointers are good only while the
// editor is open, so whatever is needed later is copied out before the close.
class FceWindow : public idetest::DataMaintDisplayTest {
protected:
    FceWindow()
    {
        sources = {{"Items.cls", "class Items\nkind file\ncolumn Code character 10 indexed\ncolumn Qty integer\n"}};
        answersBoxes = true;
        boxAnswer = 6;
        closeAllWindows = false;
    }

    void closeWindows() override
    {
        // The loop ends only because FCEclose takes the editor out of FCEeditors(). Asking for the
        // last one afresh on each pass avoids walking a list that shrinks underneath.
        while (!FCEeditors().empty())
            FCEclose(FCEeditors().back());
    }

    std::string fieldText(fileclasseditor& e, int number)
    {
        fldbasic* f = WNDfieldByNumber(static_cast<fldbasic*>(e.windowRoot), number);
        if (!f)
            return "<none>";
        // A list shows its current line.
        if (auto* list = dynamic_cast<fldlist*>(f))
            return list->current ? list->getLineText(list->current) : std::string();
        str255 t;
        FLDgetText(f, t);
        return textOf(t);
    }
    // A missing field and a hidden one both give false.
    bool fieldShown(fileclasseditor& e, int number)
    {
        fldbasic* f = WNDfieldByNumber(static_cast<fldbasic*>(e.windowRoot), number);
        return f && FLDisShown(f, false);
    }
};

TEST_F(FceWindow, TheWindowFollowsTheEditor)
{
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(library->findClassByName(internalText("Items"), number, kind, true, true));
    ASSERT_EQ(FCEopen(CLASSREF{library.get(), number}, nullptr), 0);
    fileclasseditor& e = *FCEeditors().front();
    ASSERT_TRUE(FCEhasWindow(e));
    // Kept before the close, because e can't be asked for its window once FCEclose has run.
    auto* o = static_cast<xwnd*>(e.window);
    EXPECT_EQ(o->id, FCEeditorKind);
    EXPECT_EQ(fieldText(e, FCEfName), "Code");
    // The line's cells are parted by tabs. Five characters cover the name and the first tab, so
    // this also proves the name ends there, whatever the later cells hold.
    EXPECT_EQ(fieldText(e, FCEfColumnList).substr(0, 5), "Code\t");
    EXPECT_TRUE(fieldShown(e, FCEfLength));
    EXPECT_FALSE(fieldShown(e, FCEfIndexName));

    // The event carries no line number, so the current line has to be set before the click is
    // passed on.
    e.columnList.current = 2;
    FCEhandleChildEvent(e, FCEfColumnList, FCEevClick);
    EXPECT_EQ(fieldText(e, FCEfName), "Qty");
    EXPECT_FALSE(fieldShown(e, FCEfLength)) << "a number column shows its places instead";
    EXPECT_TRUE(fieldShown(e, FCEfSubtype));

    FCEcommand(e, FCEcmdNewIndex, 0, 0);
    EXPECT_TRUE(fieldShown(e, FCEfIndexName));
    EXPECT_FALSE(fieldShown(e, FCEfName));
    EXPECT_EQ(fieldText(e, FCEfSwitch), loadedText(FCEtxtSwitchToColumns));

    FCEclose(&e);
    // The registry is asked first, so o->closed is read only while the object is still live.
    // Either being gone or being marked closed passes.
    EXPECT_FALSE(REGisLive(o, XWNDtag, 0) && !o->closed) << "the window goes with the editor";
}

TEST_F(FceWindow, ClosingTheWindowClosesTheEditorAndKeepsWhatChanged)
{
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(library->findClassByName(internalText("Items"), number, kind, true, true));
    // Held by value, so the same class can be looked up and opened again after the editor is gone.
    const CLASSREF cls{library.get(), number};
    ASSERT_EQ(FCEopen(cls, nullptr), 0);
    fileclasseditor& e = *FCEeditors().front();
    e.field(FCEfDescription).text = "The stock code";
    FCEcommitField(e, FCEfDescription, false);
    XWNDclose(static_cast<xwnd*>(e.window), 1, 0);
    XWNDfreePending();
    EXPECT_EQ(FCEfind(cls), nullptr);
    EXPECT_TRUE(FCEeditors().empty());
    // Opened again, the editor shows the column as it was left.
    ASSERT_EQ(FCEopen(cls, nullptr), 0);
    ASSERT_NE(FCEfind(cls), nullptr);
    EXPECT_TRUE(FCEhasWindow(*FCEfind(cls)));
    EXPECT_EQ(fieldText(*FCEfind(cls), FCEfDescription), "The stock code");
}

TEST_F(FceWindow, TheNumberSetButtonChoosesTheColumnsBits)
{
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(library->findClassByName(internalText("Items"), number, kind, true, true));
    ASSERT_EQ(FCEopen(CLASSREF{library.get(), number}, nullptr), 0);
    fileclasseditor& e = *FCEeditors().front();
    e.columnList.current = 2;
    FCEhandleChildEvent(e, FCEfColumnList, FCEevClick);
    // Gives null both when no grid popup is open and when the popup's first child is no choice
    // list.
    auto choice = []() -> fldchoicelist* {
        auto* w = dynamic_cast<fldwindow*>(POPopenGridPopup());
        return w ? dynamic_cast<fldchoicelist*>(w->firstChild) : nullptr;
    };
    FCEhandleChildEvent(e, FCEfNumberSet, FCEevClick);
    fldchoicelist* l = choice();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLineCount(), 32);
    // A new column belongs to every set.
    EXPECT_EQ(l->checkedValue(), 0xFFFFFFFFu);
    // The popup is as wide as the button, and shows five lines with a scroll bar.
    fldbasic* button = WNDfieldByNumber(static_cast<fldbasic*>(e.windowRoot), FCEfNumberSet);
    // Both rectangles include their last pixel, hence the + 1. With a button 100 wide, the list
    // has to be 94 wide.
    qrect b, list;
    WNDgetClientRect(FLDgetHwnd(button), &b);
    FLDgetRectInParent(l, list);
    EXPECT_EQ(list.right - list.left + 1, b.right - b.left + 1 - 6);
    // An odd line height is rounded up to even: 15 gives 16, and 16 stays 16. Five lines of 16 and
    // the 4 extra make a list 84 high.
    const int32_t even = l->lineHeight + (l->lineHeight & 1);
    EXPECT_EQ(list.bottom - list.top + 1, 5 * even + 4);
    l->toggle(2);
    l->toggle(3);
    l->keyEvent(FLDgetHwnd(l), FLDmKeyDown, qkey::qkeyVirtual(28, false, false, false), true);
    EXPECT_EQ(POPopenGridPopup(), nullptr);
    EXPECT_EQ(FCEcolumnLineTexts(e, 2)[5], FCEnumberSetText(~6u));
    // Opened again it shows the set; an editor closed meanwhile takes nothing.
    FCEhandleChildEvent(e, FCEfNumberSet, FCEevClick);
    l = choice();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->checkedValue(), ~6u);
    FCEclose(&e);
    // The popup is still open without its editor, so l may still be used here. The key then has to
    // close the popup with no column to give the set to.
    l->toggle(1);
    l->keyEvent(FLDgetHwnd(l), FLDmKeyDown, qkey::qkeyVirtual(28, false, false, false), true);
    EXPECT_EQ(POPopenGridPopup(), nullptr);
}

// A class with an object column of an object class of the library.
class FceObjectColumn : public FceWindow {
protected:
    FceObjectColumn()
    {
        // Runs after the base constructor and replaces its sources. The second object class is
        // there so that the chooser's answer can differ from what the column already has.
        sources = {{"oThing.cls", "class oThing\nkind object\n"},
                   {"oOther.cls", "class oOther\nkind object\n"},
                   {"Items.cls", "class Items\nkind file\ncolumn Code character 10\ncolumn Thing object oThing\n"}};
    }
    fileclasseditor& openOnThing()
    {
        int32_t number = 0;
        int kind = 0;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so can't
        // stand in a function that returns one.
        EXPECT_TRUE(library->findClassByName(internalText("Items"), number, kind, true, true));
        EXPECT_EQ(FCEopen(CLASSREF{library.get(), number}, nullptr), 0);
        fileclasseditor& e = *FCEeditors().front();
        e.columnList.current = 2;
        FCEhandleChildEvent(e, FCEfColumnList, FCEevClick);
        return e;
    }
    fcesubtypelist* subtypeField(fileclasseditor& e)
    {
        return dynamic_cast<fcesubtypelist*>(WNDfieldByNumber(static_cast<fldbasic*>(e.windowRoot), FCEfSubtype));
    }
    static bool chooserAsks(fldbasic* field)
    {
        // The chooser is shared, so its being there isn't enough: it must have been asked by this
        // very field.
        extobjchooser* c = EXTCOMPsharedChooser();
        return c && c->asker == field;
    }
    void press(fldbasic* f, int32_t x)
    {
        qrect client;
        WNDgetClientRect(FLDgetHwnd(f), &client);
        // Only x matters to the tests; y is the middle of the client area, so the press lands
        // inside the field whatever its height.
        f->mouseEvent(FLDgetHwnd(f), FLDmLeftDown, qkey{}, qpoint{x, (client.top + client.bottom) / 2}, false);
    }
};

TEST_F(FceObjectColumn, TheSubtypeBoxPicksTheClassInTheChooserFromItsButtonOnly)
{
    fileclasseditor& e = openOnThing();
    fcesubtypelist* f = subtypeField(e);
    ASSERT_NE(f, nullptr) << "the subtype box is the editor's own field";
    EXPECT_EQ(f->iconNumber, FCEiconClass) << "an object column shows its class with the class picture";
    std::string shown;
    f->currentLineText(shown);
    EXPECT_EQ(shown, "oThing");

    qrect client;
    WNDgetClientRect(FLDgetHwnd(f), &client);
    press(f, client.left + 10);
    EXPECT_FALSE(chooserAsks(f)) << "a press on the text opens nothing";
    EXPECT_FALSE(f->dropped) << "nor the drop-down";
    press(f, client.right - 3);
    ASSERT_TRUE(chooserAsks(f)) << "the drop button opens the object class chooser";

    // The chooser's answer is the column's class at once.
    const str255 answer("oOther", STRtagInternal);
    // Hands the field the chooser's answer directly. The event carries the address of the string,
    // so answer must live until the call returns.
    f->eventProc(FLDgetHwnd(f), EXTmChooserAnswer, EXTchooserAnswerCode, reinterpret_cast<intptr_t>(&answer), 0);
    // Reads the class through the library and not from the window, which shows that the answer
    // reached the column itself. The column is chosen first, as getColumnClass takes no column
    // number.
    filefmt fmt(e.library(), e.cls.number);
    fmt.ensureColumn(2);
    str255 cls;
    fmt.getColumnClass(cls);
    EXPECT_EQ(textOf(cls), "oOther");
    f->currentLineText(shown);
    EXPECT_EQ(shown, "oOther");
    EXPECT_EQ(f->iconNumber, FCEiconClass);

    // A character column's subtype box is out of icon mode.
    e.columnList.current = 1;
    FCEhandleChildEvent(e, FCEfColumnList, FCEevClick);
    EXPECT_EQ(f->iconNumber, 0);
    // The shared chooser outlives this test, and its asker is a field that goes when the editor
    // closes, so it is abandoned first.
    if (extobjchooser* c = EXTCOMPsharedChooser())
        EXTCOMPabandonChooser(*c);
}

TEST_F(FceObjectColumn, TheListsAreNeverSizedBelowFiftyPixelsAndFindColumnsByName)
{
    fileclasseditor& e = openOnThing();
    auto* columns = dynamic_cast<fcecolumnlist*>(WNDfieldByNumber(static_cast<fldbasic*>(e.windowRoot), FCEfColumnList));
    auto* indexes = dynamic_cast<fcecolumnlist*>(WNDfieldByNumber(static_cast<fldbasic*>(e.windowRoot), FCEfIndexList));
    ASSERT_NE(columns, nullptr);
    ASSERT_NE(indexes, nullptr);
    for (fcecolumnlist* l : {columns, indexes}) {
        // Starts out zeroed, so the height compared below has to come from the list's own handler.
        WNDminMaxInfo limits{};
        EXPECT_EQ(l->eventProc(FLDgetHwnd(l), FLDmSizeLimits, 0, reinterpret_cast<intptr_t>(&limits), 0), 0);
        EXPECT_EQ(limits.minTrackSize.y, FCElistMinTrackHeight);
    }
    // Lines count from 1: Code is 1, Thing is 2, and 3 is the first without a column.
    EXPECT_EQ(columns->lineText(2), "Thing");
    EXPECT_EQ(columns->lineText(3), "") << "past the last column";
    EXPECT_EQ(columns->getSearchText(1), "Code");
}

}  // namespace
