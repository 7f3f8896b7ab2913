// The design item: its child list, copies and sameness, its switches and limits, its current
// classes, and the guards of its methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/threadrec.h"
#include "library/errnums.h"
#include "notation/childlists.h"
#include "notation/designitem.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/libraryitem.h"
#include "notation/tests/libfixture.h"
#include "notation/tests/support.h"
#include "values/fldval.h"

namespace {

RECREF noContext;

int call(notationitem* item, int m1, int m2, std::vector<fldval*> params, fldval& result)
{
    notationparams p(item, &noContext, params.data(), -static_cast<int32_t>(params.size()));
    if (params.empty())
        p.countField = NOTnoParams;
    return item->callMethod(m1, m2, 0, p, result);
}

int32_t readLong(notationitem* item, int id)
{
    fldvalbuf out;
    call(item, id, NOTidValue, {}, out);
    return out.getLong();
}

std::vector<uint16_t> childIds(notationitem* item)
{
    uint16_t* list = item->children();
    return std::vector<uint16_t>(list + 1, list + 1 + list[0]);
}

TEST(DesignItem, ChildListCopiesAndSameness)
{
    std::unique_ptr<notationitem> design(NOTnewDesignRoot());
    ASSERT_EQ(design->kind(), NOTkindDesign);
    EXPECT_EQ(design->id(), NOTidDesign);
    ASSERT_NE(design->parent(), nullptr);
    EXPECT_EQ(design->parent()->kind(), NOTkindRoot);
    // The item's own ids come after the common head (the lists are kept in name order); 668
    // and 669 are answered but not offered.
    const std::vector<uint16_t> ids = childIds(design.get());
    EXPECT_EQ(ids.size(), size_t(NOTcommonHeadCount + 20));
    for (uint16_t id : {168, 176, 177, 403, 404, 660, 661, 662, 663, 664, 665, 666, 667, 670, 671, 672, 679, 884,
                        907, 974})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    for (uint16_t id : {668, 669})
        EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    fldvalbuf out;
    EXPECT_EQ(call(design.get(), NOTidGlobalSwitch2, NOTidValue, {}, out), 1);

    design->setImplicit(true);
    uint32_t serial = 0;
    std::unique_ptr<notationitem> copy(design->duplicate(&serial));
    EXPECT_EQ(copy->kind(), NOTkindDesign);
    EXPECT_EQ(copy->id(), NOTidDesign);
    EXPECT_EQ(copy->serial(), serial);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(copy->implicit());
    // Any two design items are the same item, whatever their ids and parents.
    std::unique_ptr<notationitem> other(NOTnewDesignItem(nullptr, 12));
    EXPECT_EQ(other->kind(), NOTkindDesign);
    EXPECT_TRUE(copy->isSameItem(noContext, other.get()));
    std::unique_ptr<notationitem> plain(NOTnewPlainItem(NOTidDesign));
    EXPECT_FALSE(copy->isSameItem(noContext, plain.get()));
}

// Property 24 and the item's own value lead to design items; asking whether 24 is there makes
// nothing.
TEST(DesignItem, GroupAndValueLeadToDesignItems)
{
    std::unique_ptr<notationitem> design(NOTnewDesignRoot());
    fldvalbuf out;
    const uint32_t before = NOTlastSerial();
    ASSERT_EQ(call(design.get(), NOTidGroup, NOTidAvailable, {}, out), 1);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_EQ(NOTlastSerial(), before) << "no item was made";
    ASSERT_EQ(call(design.get(), NOTidGroup, NOTidValue, {}, out), 1);
    notationitem* group = out.getItemRef(false, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind(), NOTkindDesign);
    EXPECT_NE(group, design.get());

    // The item's value: the nearest item with id 75 at or above the calling item.
    std::unique_ptr<notationitem> below(NOTnewPlainItem(NOTidName, design.release()));
    notationparams p(below.get(), &noContext, nullptr, NOTnoParams);
    fldvalbuf self;
    ASSERT_EQ(below->parent()->callMethod(NOTidValue, NOTidValue, 0, p, self), 1);
    EXPECT_EQ(self.getItemRef(false, true), below->parent());
}

// Each switch reads and assigns by its own rule; the first three store the inverse of what
// they read.
TEST(DesignItem, SwitchesAndLimitsKeepTheirRules)
{
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    std::unique_ptr<notationitem> design(NOTnewDesignItem(nullptr));
    const int savedLimit = NOTmethodNestingLimit();
    struct {
        int id;
        int32_t assigned;
        int32_t readBack;
    } cases[] = {
        {NOTidThreadSwitch1, 0, 0}, {NOTidThreadSwitch1, 7, 1}, {NOTidGlobalSwitch1, 0, 0},
        {NOTidGlobalSwitch1, 1, 1}, {NOTidThreadSwitch2, 0, 0}, {NOTidGlobalSwitch2, 5, 1},
        {NOTidGlobalSwitch3, 0, 0}, {NOTidGlobalSwitch4, -1, 1}, {NOTidCursorLock, 2, 1},
        {NOTidCursorLock, 0, 0},    {NOTidNestingLimit, 3, 5},   {NOTidNestingLimit, 12, 12},
    };
    fldvalbuf result, value;
    for (const auto& c : cases) {
        value.setLong(c.assigned);
        ASSERT_EQ(call(design.get(), c.id, NOTidAssign, {&value}, result), 1) << c.id;
        EXPECT_EQ(readLong(design.get(), c.id), c.readBack) << c.id << " = " << c.assigned;
        ASSERT_EQ(call(design.get(), c.id, NOTidCanAssign, {}, result), 1) << c.id;
        EXPECT_EQ(result.getLong(), 1) << c.id;
    }
    // Assigning 0 to the first thread switch stores 1 in the thread's record.
    value.setLong(0);
    call(design.get(), NOTidThreadSwitch1, NOTidAssign, {&value}, result);
    EXPECT_EQ(record.designSwitches[0], 1);
    EXPECT_EQ(NOTmethodNestingLimit(), 12);
    NOTsetMethodNestingLimit(savedLimit);

    // Read-only properties leave assignment to the base.
    EXPECT_EQ(readLong(design.get(), NOTidCatalogueLibrary), 0);
    EXPECT_GT(readLong(design.get(), NOTidScreenWidth), 1);
    EXPECT_GT(readLong(design.get(), NOTidScreenHeight), 1);
    fldvalbuf description;
    ASSERT_EQ(call(design.get(), NOTidScreenWidth, NOTidDesc, {}, description), 1);
    EXPECT_EQ(textOf(description), "The width of the screen in pixels");
    THRVsetSlots(nullptr, nullptr, nullptr);
}

// The guards of the methods: missing or wrong parameters answer 0.
TEST(DesignItem, MethodsWithoutTheirParametersAnswerZero)
{
    std::unique_ptr<notationitem> design(NOTnewDesignItem(nullptr));
    fldvalbuf result, receiver, services, named, number, upper;
    receiver.setConst(int16_t(NOTconstObjectFirst + NOTdesignObjectAnswers));
    services.setConst(int16_t(NOTconstObjectFirst + NOTdesignObjectService));
    number.setLong(8);
    upper.setChar(str255("$SETCOMPTYPE", STRtagInternal), 0);
    named.setLong(1);
    for (int method : {NOTidRegisterObject, NOTidSettingsAction, NOTidServiceCall, NOTidBrowserCall}) {
        result.setLong(77);
        ASSERT_EQ(call(design.get(), method, NOTidValue, {}, result), 1) << method;
        EXPECT_EQ(result.getLong(), 0) << method;
        result.setLong(77);
        call(design.get(), method, NOTidValue, {&number, &named}, result);
        EXPECT_EQ(result.getLong(), 0) << method << ": no object 8, no action of value 8";
    }
    // No object 8 is registered: nothing answers, and the component-type switch stays.
    const uint8_t before = NOTdesignState().componentType;
    result.setLong(77);
    call(design.get(), NOTidServiceCall, NOTidValue, {&receiver, &upper, &named}, result);
    EXPECT_EQ(result.getLong(), 0);
    EXPECT_EQ(NOTdesignState().componentType, before);
    // The services object with one parameter only: 0.
    result.setLong(77);
    call(design.get(), NOTidServiceCall, NOTidValue, {&services}, result);
    EXPECT_EQ(result.getLong(), 0);
}

// The thread's record keeps its current classes.
class DesignClasses : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        THRVsetSlots(nullptr, &record, nullptr);
    }
    void TearDown() override
    {
        THRVsetSlots(nullptr, nullptr, nullptr);
        LibNotation::TearDown();
    }
    qthreadrec record{nullptr, nullptr};
};

// The thread's current report class: set by name, read as "library.class", cleared by an empty
// text; a class of another kind or no class leaves it to the base.
TEST_F(DesignClasses, CurrentReportClassIsSetReadAndCleared)
{
    makeClass(lib, "rSales", LIBkindReport);
    makeClass(lib, "wSales", LIBkindWindow);
    std::unique_ptr<notationitem> design(NOTnewDesignItem(nullptr));
    std::unique_ptr<notationitem> caller(NOTnewLibraryItem(ctx, lib, nullptr, 0));
    fldvalbuf out;
    auto assign = [&](const std::string& name) {
        auto v = textValue(name);
        fldval* values[] = {v.get()};
        notationparams block(caller.get(), &ctx, values, -1);
        return design->callMethod(NOTidCurrentReport, NOTidAssign, 0, block, out);
    };
    auto read = [&] {
        fldvalbuf r;
        notationparams block(caller.get(), &ctx, nullptr, NOTnoParams);
        design->callMethod(NOTidCurrentReport, NOTidValue, 0, block, r);
        return text(r);
    };
    ASSERT_EQ(assign("rSales"), 1);
    EXPECT_EQ(out.getLong(), 1);
    const std::string full = read();
    EXPECT_NE(full.find("rSales"), std::string::npos) << full;
    EXPECT_GT(full.size(), std::string("rSales").size()) << "the library's name comes first";
    assign("wSales");  // a window class is no report class: left to the base
    EXPECT_EQ(read(), full);
    ASSERT_EQ(assign(""), 1);
    EXPECT_EQ(read(), "");
}

}  // namespace
