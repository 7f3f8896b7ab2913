// The file class editor's window on the headless display: it opens with the editor, its fields
// follow the editor's operations, and it goes with the editor.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <string>

#include "core/queue.h"
#include "core/strings.h"
#include "fields/field.h"
#include "fields/tests/fixture.h"
#include "ide/fileclasses/fceeditor.h"
#include "listfields/listbase.h"
#include "ide/fileclasses/fcenums.h"
#include "ide/popups/popupchoice.h"
#include "ide/popups/popupgrids.h"
#include "core/keys.h"
#include "fields/fldnums.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/classref.h"
#include "os/tests/wm_fixture.h"
#include "platform/appinit.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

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
    auto* o = static_cast<xwnd*>(e.window);
    EXPECT_EQ(o->id, FCEeditorKind);
    EXPECT_EQ(fieldText(e, FCEfName), "Code");
    EXPECT_EQ(fieldText(e, FCEfColumnList).substr(0, 5), "Code\t");
    EXPECT_TRUE(fieldShown(e, FCEfLength));
    EXPECT_FALSE(fieldShown(e, FCEfIndexName));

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
    EXPECT_FALSE(REGisLive(o, XWNDtag, 0) && !o->closed) << "the window goes with the editor";
}

TEST_F(FceWindow, ClosingTheWindowClosesTheEditorAndKeepsWhatChanged)
{
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(library->findClassByName(internalText("Items"), number, kind, true, true));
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
    qrect b, list;
    WNDgetClientRect(FLDgetHwnd(button), &b);
    FLDgetRectInParent(l, list);
    EXPECT_EQ(list.right - list.left + 1, b.right - b.left + 1 - 6);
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
    l->toggle(1);
    l->keyEvent(FLDgetHwnd(l), FLDmKeyDown, qkey::qkeyVirtual(28, false, false, false), true);
    EXPECT_EQ(POPopenGridPopup(), nullptr);
}

}  // namespace
