// The component store window over a real design window: it serves the design it was opened for,
// shows the window design's groups, arms a template once one is chosen and puts that template's
// field into the design; the pointer and a closed store put in nothing.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include "core/queue.h"
#include "fields/field.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/classref.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"
#include "windows/windesign.h"

namespace {

class StoreWindow : public idetest::DataMaintDisplayTest {
protected:
    StoreWindow()
    {
        sources = {{"wShop.cls", "class wShop\nkind window\nfield 0 eName 10 10 20 100\n"},
                   {"wOther.cls", "class wOther\nkind window\n"}};
        answersBoxes = true;
    }
    fldwindesign* design(const char* name = "wShop")
    {
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(library->findClassByName(internalText(name), number, kind, true, true));
        const CLASSREF cls{library.get(), number};
        EXPECT_EQ(WINSTopenDesign(cls, 0), 0);
        return WINSTfindDesignWindow(cls);
    }
    static int classFields(fldwindesign* w)
    {
        int n = 0;
        for (fldbasic* at = nullptr; FLDnextInTree(w, at, true, false);)
            n += at->isClassField() ? 1 : 0;
        return n;
    }
    // The row of the current group's entry of a type.
    static int rowOfType(const tcstoredisplay& d, int32_t type)
    {
        for (size_t i = 0; d.entries && i < d.entries->size(); ++i)
            if ((*d.entries)[i].type == type)
                return int(i + 1);
        return 0;
    }
};

TEST_F(StoreWindow, ServesTheDesignAndPutsTheChosenTemplatesFieldIn)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CSTfindWindow(), nullptr);
    EXPECT_TRUE(CSTisPointerSelected(w));  // no store: every click selects
    EXPECT_EQ(CSTinsertEntry(2), 0);

    ASSERT_EQ(CSTopenWindow(w, CSTmaskOfWindowDesign), 0);
    ASSERT_NE(CSTfindWindow(), nullptr);
    EXPECT_EQ(CSTgetTarget(), w);
    EXPECT_EQ(CSTgetMask(), CSTmaskOfWindowDesign);
    // A second open finds the same window.
    fldbasic* first = CSTfindWindow();
    ASSERT_EQ(CSTopenWindow(w, CSTmaskOfWindowDesign), 0);
    EXPECT_EQ(CSTfindWindow(), first);

    tcstoredisplay* d = CSTopenDisplay();
    ASSERT_NE(d, nullptr);
    // The window fields' group, led by the pointer, which is chosen first.
    int fields = 0;
    for (size_t i = 0; i < d->groups.size(); ++i)
        if (d->groups[i].mask == eCSTmaskWindowFields)
            fields = int(i + 1);
    ASSERT_GT(fields, 0);
    d->selectGroup(fields);
    ASSERT_TRUE(d->entries && !d->entries->empty());
    EXPECT_TRUE(d->entries->front().pointer);
    EXPECT_TRUE(CSTisPointerSelected(w));
    const int before = classFields(w);
    EXPECT_EQ(CSTinsertEntry(1), 0);
    EXPECT_EQ(classFields(w), before);

    // A push button (type 2) chosen arms it; putting it in makes one more field.
    const int button = rowOfType(*d, 2);
    ASSERT_GT(button, 1);
    d->selectedEntry = button;
    EXPECT_FALSE(CSTisPointerSelected(w));
    EXPECT_GT(CSTinsertEntry(button), 0);
    EXPECT_EQ(classFields(w), before + 1);
    CSTresetSelection();
    EXPECT_TRUE(CSTisPointerSelected(w));

    // Refreshing keeps the mask; the top window's mask is the window design's (the store is skipped).
    CSTrefreshWindow();
    EXPECT_EQ(CSTgetMask(), CSTmaskOfWindowDesign);
    fldbasic* top = nullptr;
    EXPECT_EQ(CSTdesignMaskOfTopWindow(top), CSTmaskOfWindowDesign);
    EXPECT_EQ(top, w);

    // Another design that becomes active is served from then on.
    fldwindesign* other = design("wOther");
    ASSERT_NE(other, nullptr);
    CSTdesignActivated(other);
    EXPECT_EQ(CSTgetTarget(), other);
    EXPECT_EQ(CSTgetMask(), CSTmaskOfWindowDesign);
}

}  // namespace
