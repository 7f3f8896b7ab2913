// The notation child filter: ids hidden per item kind, per class kind under class items, the
// field rule of form field items, the one id shown under a few kinds only, and the run-time list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ide/notationbrowser/notationfilter.h"
#include "notation/classitem.h"
#include "notation/item.h"
#include "server/remoteform.h"

namespace {

// Checks which ids may be listed under a notation item by building items in memory and asking
// NOTisChildAllowed about one id at a time. The answer depends on the item's kind, on the class
// kind for class items, on the number given to a form field item, and on an optional list passed
// with the call. No library is opened for this.
std::unique_ptr<notationitem> itemOfKind(int32_t kind) { return std::make_unique<notationitem>(kind, nullptr, 0); }

TEST(NotationFilter, HiddenIdsPerItemKind)
{
    struct Case {
        int32_t kind;
        int id;
        bool listed;
    };
    // The same id can go either way: 61 is hidden under kind 1 but listed under 10, and 688 is the
    // reverse. Neighbours such as 484 and 485 under kind 16 pin where a hidden range stops.
    const Case cases[] = {
        {1, 61, false},  {1, 863, false}, {1, 62, true},   {1, 688, true},  {10, 688, false}, {10, 700, false},
        {10, 61, true},  {16, 479, false}, {16, 484, false}, {16, 485, true}, {25, 482, false}, {25, 478, true},
        {26, 491, false}, {26, 492, true}, {30, 64, false}, {30, 68, false}, {30, 65, true},   {2, 61, true},
        {0, 491, true},
    };
    for (const Case& c : cases) {
        auto item = itemOfKind(c.kind);
        EXPECT_EQ(NOTisChildAllowed(item.get(), c.id), c.listed) << "kind " << c.kind << " id " << c.id;
    }
}

TEST(NotationFilter, TaskVariablesOnlyUnderTheirKinds)
{
    // Id 106 works the other way round from the table above: it is refused unless the item has one
    // of these kinds. The temporary item lives until the call has returned, so the raw pointer
    // stays valid.
    for (int32_t kind : {24, 54, 55, 58, 73, 89})
        EXPECT_TRUE(NOTisChildAllowed(itemOfKind(kind).get(), 106)) << kind;
    for (int32_t kind : {0, 1, 11, 16, 26, 56})
        EXPECT_FALSE(NOTisChildAllowed(itemOfKind(kind).get(), 106)) << kind;
}

TEST(NotationFilter, ClassItemsByClassKind)
{
    struct Case {
        int classKind;
        std::vector<int> hidden;
    };
    // Each row must name the full hidden set, because a candidate id left out of it is expected to
    // be listed. Class kinds 14 and 0 hide none of the candidates.
    const Case cases[] = {
        {1, {147, 150, 153, 156, 157, 159, 230}},  {4, {147, 150, 153, 156, 157, 159, 230}},
        {9, {147, 150, 153, 156, 157, 159, 230}},  {12, {147, 150, 153, 156, 157, 159, 230}},
        {2, {150, 230}},                           {3, {150, 230}},
        {5, {150, 230}},                           {8, {150, 230}},
        {33, {150, 230}},                          {6, {150, 151, 230}},
        {11, {150, 151, 230}},                     {32, {150, 151, 230}},
        {7, {147, 150, 151, 159, 230}},            {10, {150, 151, 159, 230}},
        {13, {147, 150, 151, 153, 156, 157, 159, 230}}, {34, {147, 150, 151, 153, 156, 157, 159, 230}},
        {14, {}},                                  {0, {}},
    };
    // 148 and 152 are in no hidden set, so they catch a rule that hides too much.
    const int candidates[] = {147, 150, 151, 153, 156, 157, 159, 230, 148, 152};
    for (const Case& c : cases) {
        APPFMTclassItem cls(nullptr, 1, c.classKind, nullptr, 0);
        for (int id : candidates) {
            bool hidden = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
            EXPECT_EQ(NOTisChildAllowed(&cls, id), !hidden) << "class kind " << c.classKind << " id " << id;
        }
    }
}

TEST(NotationFilter, FormFieldsHideTheirGroupsOnlyForAField)
{
    // The second argument decides: with 0 the item keeps 151 and 152, with 3 it counts as a field
    // and loses both.
    formfielditem form(nullptr, 0, nullptr);
    EXPECT_TRUE(NOTisChildAllowed(&form, 151));
    EXPECT_TRUE(NOTisChildAllowed(&form, 152));
    formfielditem field(nullptr, 3, nullptr);
    EXPECT_FALSE(NOTisChildAllowed(&field, 151));
    EXPECT_FALSE(NOTisChildAllowed(&field, 152));
    EXPECT_TRUE(NOTisChildAllowed(&field, 153));
}

TEST(NotationFilter, RunTimeHiddenListComesFirst)
{
    // The first element is the count, so 2 makes 62 and 700 the hidden ids. Id 62 is listed under
    // kind 1 without this list, which shows that the list is what hides it.
    const uint16_t hidden[] = {2, 62, 700, 0};
    auto root = itemOfKind(1);
    EXPECT_FALSE(NOTisChildAllowed(root.get(), 62, hidden));
    EXPECT_FALSE(NOTisChildAllowed(itemOfKind(24).get(), 700, hidden));
    EXPECT_TRUE(NOTisChildAllowed(root.get(), 65, hidden));
    // Only the counted ids are hidden: the 0 after them is not an id.
    EXPECT_TRUE(NOTisChildAllowed(root.get(), 0, hidden) == NOTisChildAllowed(root.get(), 0));
}

}  // namespace
