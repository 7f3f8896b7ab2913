// A design window's method commands open the method editor: a field's own line, the class's
// methods, and those of the class that defines an inherited field or of the superclass.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <string>

#include "core/queue.h"
#include "fields/field.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "fields/tests/fixture.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/classref.h"
#include "os/tests/wm_fixture.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/windesignsel.h"
#include "windows/winfields.h"
#include "windows/winnums.h"

namespace {

class DesignMethods : public idetest::DataMaintDisplayTest {
protected:
    DesignMethods()
    {
        sources = {{"wBase.cls", "class wBase\nkind window\nfield 0 eBase 10 10 20 100\n"
                                 "method $construct\n  Calculate #1 as 1\n"},
                   {"wSub.cls", "class wSub\nkind window\nsuperclass wBase\nfield 0 eOwn 40 10 20 100\n"
                                "method $event\n  Calculate #1 as 2\n"}};
        answersBoxes = true;
    }

    void setUpTest() override
    {
        WINservices s = WINserviceTable();
        s.openDesignMethods = MEDopenDesignMethods;
        WINsetServices(std::move(s));
    }

    void closeWindows() override
    {
        WINservices s = WINserviceTable();
        s.openDesignMethods = nullptr;
        WINsetServices(std::move(s));
    }

    CLASSREF classOf(const char* name)
    {
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(library->findClassByName(internalText(name), number, kind, true, true));
        return CLASSREF{library.get(), number};
    }
    fldwindesign* design(const char* name)
    {
        const CLASSREF cls = classOf(name);
        EXPECT_EQ(WINSTopenDesign(cls, 0), 0);
        return WINSTfindDesignWindow(cls);
    }
    static fldbasic* named(fldwindesign* w, const std::string& name)
    {
        for (fldbasic* at = nullptr; FLDnextInTree(w, at, true, false);)
            if (at->isClassField() && FLDgetName(at->parent, at) == name)
                return at;
        return nullptr;
    }
    // The editors open now: their classes and groups.
    static std::vector<std::pair<int32_t, int16_t>> editors()
    {
        std::vector<std::pair<int32_t, int16_t>> out;
        MEDforEachEditor([&](methodeditor& e) {
            out.push_back({e.cls.number, e.group});
            return true;
        });
        return out;
    }
};

TEST_F(DesignMethods, AFieldsLineTheClassAndTheDefiningClassOpenInTheMethodEditor)
{
    fldwindesign* w = design("wSub");
    ASSERT_NE(w, nullptr);
    const int32_t sub = classOf("wSub").number, base = classOf("wBase").number;

    // The own field's methods: the editor of the class at the field's line.
    FLDMODsend(w, FLDMODdoubleClick, reinterpret_cast<intptr_t>(named(w, "eOwn")));
    auto open = editors();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], (std::pair<int32_t, int16_t>{sub, 1}));
    // The title names the field, which has no methods yet, not its number.
    MEDforEachEditor([](methodeditor& e) {
        EXPECT_NE(e.title.find("wSub, methods of eOwn"), std::string::npos) << e.title;
        return true;
    });

    // Key command 28 on the inherited field: the class that defines it.
    FLDMODselectAll(w, w, false, false);
    FLDMODselectField(w, named(w, "eBase"), 0, true);
    w->eventProc(FLDgetHwnd(w), FLDmCommand, WINdesignKeySuperMethods, 0, 0);
    open = editors();
    bool baseShown = false;
    for (const auto& [cls, group] : open)
        baseShown = baseShown || cls == base;
    EXPECT_TRUE(baseShown);
}

// An editor that comes to a field's methods selects that field in the open design window.
TEST_F(DesignMethods, TheFieldWhoseMethodsTheEditorShowsIsSelectedInTheDesignWindow)
{
    fldwindesign* w = design("wSub");
    ASSERT_NE(w, nullptr);
    fldbasic* own = named(w, "eOwn");
    ASSERT_NE(own, nullptr);
    FLDMODdeselectOthers(w, nullptr);
    FLDMODsetSelection(named(w, "eBase"), true, false, true, false);
    ASSERT_FALSE(FLDMODisSelected(own));
    methodpos p;
    p.library = library.get();
    p.classNumber = classOf("wSub").number;
    p.group = int16_t(own->classWord & 0xFFFF);
    ASSERT_NE(MEDopenMethod(p, nullptr, nullptr), nullptr);
    EXPECT_TRUE(FLDMODisSelected(own));
    EXPECT_EQ(FLDMODcountSelected(w), 1);
}

TEST_F(DesignMethods, AClassWithoutASuperclassOpensNothingForTheSuperclassCommand)
{
    fldwindesign* w = design("wBase");
    ASSERT_NE(w, nullptr);
    FLDMODselectAll(w, w, false, false);
    w->eventProc(FLDgetHwnd(w), FLDmCommand, WINdesignKeySuperMethods, 0, 0);
    EXPECT_TRUE(editors().empty());
    // Its own methods open.
    w->eventProc(FLDgetHwnd(w), FLDmCommand, WINdesignKeyClassMethods, 0, 0);
    ASSERT_EQ(editors().size(), 1u);
    EXPECT_EQ(editors()[0].first, classOf("wBase").number);
}

}  // namespace
