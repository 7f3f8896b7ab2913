// The class options dialog of the class browser: the radio button a class's flags check, the flags
// OK stores (the five store flags replaced, the others kept), and Cancel leaving them.
#include <gtest/gtest.h>

#include "fields/buttons.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/classbrowser/classoptions.h"
#include "ide/idenums.h"
#include "ide/tests/idefixture.h"
#include "library/libfile.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

TEST(ClassOptionFlags, TheFirstStoreFlagChoosesTheButtonAndAChoiceReplacesAllFive)
{
    struct Case {
        int32_t flags;
        int button;
    };
    // 0x80 is looked for first, then 0x100, 0x200, 0x400 and 0x800; other bits choose nothing.
    const Case cases[] = {{0, 1},     {0x21, 1},   {0x100, 2},  {0x200, 3},        {0x80, 4},
                          {0x400, 5}, {0x800, 6},  {0x880, 4},  {0x300 | 0x1, 2}, {0xC00, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(CBRclassOptionButton(c.flags), c.button) << std::hex << c.flags;
    // A choice keeps the lock and checked-out bits and leaves one store flag.
    EXPECT_EQ(CBRclassOptionApply(0x21 | 0x880, 3), 0x21 | 0x200);
    EXPECT_EQ(CBRclassOptionApply(0x21 | 0x880, 1), 0x21);
    EXPECT_EQ(CBRclassOptionApply(0x400, 6), 0x800);
    EXPECT_EQ(CBRclassOptionApply(0x400, 7), 0x400) << "no such button: nothing changes";
}

class ClassOptionsDialog : public idetest::IdeFixture {
protected:
    ClassOptionsDialog() : IdeFixture("ide-classoptions", {.display = true, .classBrowser = true, .config = true}) {}

    void setUpTest() override
    {
        library = openLibrary("store", {{"wDialog.cls", "class wDialog\nkind window\n"}});
        int kind = 0;
        ASSERT_TRUE(library->findClassByName(str255("wDialog", STRtagInternal), cls.number, kind, true, true));
        cls.library = library;
    }

    void closeWindows() override
    {
        if (xwnd* o = XWNDfindById(CBRclassOptionsId))
            XWNDclose(o, 1, 0);
    }

    // An event of the dialog's own, as its buttons send them.
    static void send(int32_t code)
    {
        xwnd* o = XWNDfindById(CBRclassOptionsId);
        ASSERT_TRUE(o && o->rootField);
        auto* w = static_cast<fldDialogWindow*>(o->rootField);
        fldevent e(code, w, nullptr, nullptr, FLDgetHwnd(w), true, 0, nullptr);
        qevent* out = nullptr;
        w->handleChildEvent(w, e, out);
    }

    fldradio* radio(int n)
    {
        xwnd* o = XWNDfindById(CBRclassOptionsId);
        return o && o->rootField ? FLDasRadio(WNDfieldByNumber(o->rootField, n)) : nullptr;
    }

    tqappfile* library = nullptr;
    CLASSREF cls;
};

TEST_F(ClassOptionsDialog, ShowsTheClassesFlagAndOkStoresTheOneChosen)
{
    ASSERT_EQ(library->setClassFlags(cls.number, 0x20 | 0x200), 0);
    CBRopenClassOptions(cls, nullptr);
    ASSERT_EQ(CBRclassOptionsClass().number, cls.number) << "no dialog";
    for (int n = 1; n <= CBRclassOptionButtons; ++n) {
        ASSERT_NE(radio(n), nullptr) << n;
        EXPECT_EQ(radio(n)->isTicked(), n == 3) << n;
    }
    radio(3)->setTicked(false);
    radio(4)->setTicked(true);
    send(FLDevOk);
    EXPECT_EQ(library->getClassFlags(cls.number), 0x20 | 0x80);
    EXPECT_EQ(CBRclassOptionsClass().library, nullptr) << "OK closes it";
}

TEST_F(ClassOptionsDialog, CancelAndTheLibraryClosingLeaveTheFlags)
{
    ASSERT_EQ(library->setClassFlags(cls.number, 0x400), 0);
    CBRopenClassOptions(cls, nullptr);
    ASSERT_NE(radio(6), nullptr);
    radio(5)->setTicked(false);
    radio(6)->setTicked(true);
    send(FLDevCancel);
    EXPECT_EQ(library->getClassFlags(cls.number), 0x400);
    EXPECT_EQ(CBRclassOptionsClass().library, nullptr) << "Cancel closes it";

    CBRopenClassOptions(cls, nullptr);
    CBRclassOptionsLibraryClosed(static_cast<const libfile*>(library));
    EXPECT_EQ(CBRclassOptionsClass().library, nullptr) << "the dialog of a closed library's class stays";
}

}  // namespace
