// The documentation's named item: what the walk reads of it (its name, its members) and when two
// such items are the same.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "calc/rowcontext.h"
#include "ide/documentation/docitems.h"
#include "ide/documentation/docnodes.h"
#include "ide/tests/dfmaintfixture.h"
#include "notation/params.h"
#include "values/fldval.h"

namespace {

class DocItems : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    static std::string nameOf(notationitem* item)
    {
        const RECREF none;
        fldvalbuf name;
        item->invoke(1, 0, 0, none, 127, 255, nullptr, NOTnoParams, name, false);
        str255 s;
        name.getChar(s);
        return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
    }
};

const uint16_t groupMethods[] = {45, 42, 47, 0};
const uint16_t otherMethods[] = {45, 42, 0};

TEST_F(DocItems, ANamedItemIsReadByItsNameAndListsItsMembers)
{
    std::unique_ptr<docnameditem> item(DOCnewNamedItem("Standard group methods", groupMethods, nullptr, nullptr, 0));
    EXPECT_EQ(item->kind(), DOCkindNamedItem);
    EXPECT_EQ(nameOf(item.get()), "Standard group methods");
    EXPECT_EQ(DOCmemberIdsOfItem(item.get()), (std::vector<int>{45, 42, 47}));
    // A copy, made without parent, is the same item; another name or another list is not.
    std::unique_ptr<notationitem> copy(item->duplicate(nullptr));
    EXPECT_EQ(nameOf(copy.get()), "Standard group methods");
    const RECREF none;
    EXPECT_TRUE(item->isSameItem(none, copy.get()));
    std::unique_ptr<docnameditem> renamed(DOCnewNamedItem("Standard properties", groupMethods, nullptr, nullptr, 0));
    std::unique_ptr<docnameditem> fewer(DOCnewNamedItem("Standard group methods", otherMethods, nullptr, nullptr, 0));
    EXPECT_FALSE(item->isSameItem(none, renamed.get()));
    EXPECT_FALSE(item->isSameItem(none, fewer.get()));
    EXPECT_FALSE(item->isSameItem(none, item->parentLink())) << "its plain parent is another kind";
}

}  // namespace
