// The root's preferences item answers the frame window's full screen, and the design item the
// library that serves DDE: read, assigned and asked whether they may be assigned; other names go
// to the base item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/dde.h"
#include "library/services.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/rootprefs.h"
#include "platform/help.h"
#include "values/fldval.h"

namespace {

RECREF noContext;

class named : public ddelibrary {
public:
    explicit named(std::string n) : own(std::move(n)) {}
    std::string name() const override { return own; }
    int valueType(const std::string&) override { return -1; }
    bool readValue(const std::string&, DDEvalue&) override { return false; }
    bool assignValue(const std::string&, const DDEvalue&) override { return false; }
    std::string own;
};

int call(notationitem* item, int m1, int m2, std::vector<fldval*> params, fldval& result)
{
    notationparams p(item, &noContext, params.data(), -static_cast<int32_t>(params.size()));
    if (params.empty())
        p.countField = NOTnoParams;
    return item->callMethod(m1, m2, 0, p, result);
}

std::string text(fldval& v)
{
    str255 s;
    v.getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

TEST(RootPrefs, FullScreenIsReadAndAssignedThroughThePreferencesItem)
{
    std::unique_ptr<notationitem> root(NOTnewItem());
    std::unique_ptr<notationitem> prefs(root->createChild(noContext, NOTidPrefs, true));
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->kind(), NOTkindSystem);
    prefs->setParent(nullptr, false);
    WNDsetFullScreen(false);
    fldvalbuf result, on, off;
    on.setBool(fvbYes, 0);
    off.setBool(fvbNo, 0);
    ASSERT_EQ(call(prefs.get(), NOTidFullScreen, NOTidValue, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbNo);
    ASSERT_EQ(call(prefs.get(), NOTidFullScreen, NOTidCanAssign, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    ASSERT_EQ(call(prefs.get(), NOTidFullScreen, NOTidAssign, {&on}, result), 1);
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_TRUE(WNDisFullScreen());
    call(prefs.get(), NOTidFullScreen, NOTidAssign, {&off}, result);
    EXPECT_FALSE(WNDisFullScreen());
    // A copy is a preferences item too.
    std::unique_ptr<notationitem> copy(prefs->duplicate(nullptr));
    ASSERT_EQ(call(copy.get(), NOTidFullScreen, NOTidValue, {}, result), 1);
    EXPECT_EQ(result.getBool(), fvbNo);
}

TEST(RootPrefs, TheDesignItemChoosesTheLibraryThatServesDde)
{
    auto orders = std::make_shared<named>("orders.lbs"), stock = std::make_shared<named>("stock.lbs");
    DDErecord* first = DDEcreateRecord(orders);
    DDErecord* second = DDEcreateRecord(stock);
    std::unique_ptr<notationitem> design(NOTnewDesignItem(nullptr));
    fldvalbuf result, name;
    ASSERT_EQ(call(design.get(), NOTidDdeLibrary, NOTidValue, {}, result), 1);
    EXPECT_EQ(text(result), "") << "none chosen yet";
    struct {
        const char* assigned;
        bool taken;
        const char* serving;
    } cases[] = {{"STOCK.LBS", true, "stock.lbs"}, {"nosuch.lbs", false, "stock.lbs"}, {"", true, ""}};
    for (const auto& c : cases) {
        name.setChar(str255(c.assigned, STRtagOs), 0);
        ASSERT_EQ(call(design.get(), NOTidDdeLibrary, NOTidAssign, {&name}, result), 1) << c.assigned;
        EXPECT_EQ(result.getBool(), c.taken ? fvbYes : fvbNo) << c.assigned;
        call(design.get(), NOTidDdeLibrary, NOTidValue, {}, result);
        EXPECT_EQ(text(result), c.serving) << c.assigned;
    }
    DDEdestroyRecord(second);
    DDEdestroyRecord(first);
}

}  // namespace
