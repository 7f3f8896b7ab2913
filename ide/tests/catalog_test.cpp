// The catalog's lists: each tab's groups for a library of file, schema, query and window classes,
// the names of a group (columns, query aliases and whole tables, class and instance variables up
// the superclasses), what a client method leaves out, and the rule that one tab always shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ide/notationbrowser/catalog.h"
#include "ide/tests/dfmaintfixture.h"
#include "library/libfile.h"

namespace {

class CatalogLists : public DataMaintTest {
protected:
    void SetUp() override
    {
        sources = {
            {"Items.cls", "class Items\nkind file\ncolumn Code character 10 indexed\ncolumn Qty integer\n"},
            {"Accounts.cls", "class Accounts\nkind file\ncolumn Owner character 20\n"},
            {"Book.cls", "class Book\nkind schema\nservertable BOOKS\ncolumn ISBN character 13 key\ncolumn TITLE character 80\n"},
            {"Shelf.cls", "class Shelf\nkind query\nline Book TITLE Name\nline Book ISBN\nline Book * b_\n"},
            {"Base.cls", "class Base\nkind window\nclassvar cShared integer\ninstancevar iBase integer\n"},
            {"Orders.cls", "class Orders\nkind window\nsuperclass Base\nclassvar cCount integer\n"
                           "classvar aFirst integer\ninstancevar iTotal number\n"},
        };
        DataMaintTest::SetUp();
    }

    CATcontext contextOf(const char* className)
    {
        CATcontext c;
        c.library = library.get();
        int32_t number = 0;
        int kind = 0;
        library->findClassByName(internalText(className), number, kind, true, true);
        c.classNumber = number;
        return c;
    }

    static std::vector<std::string> namesOf(const std::vector<CATgroupLine>& groups)
    {
        std::vector<std::string> out;
        for (const CATgroupLine& g : groups)
            out.push_back(g.name);
        return out;
    }
    static std::vector<std::string> namesOf(const CATlines& lines)
    {
        std::vector<std::string> out;
        for (const CATline& l : lines.lines)
            out.push_back(l.name);
        return out;
    }
    // The group of a tab with that name.
    CATgroupLine group(int tab, const std::string& name, const CATcontext& c)
    {
        for (const CATgroupLine& g : CATfillGroups(tab, c))
            if (g.name == name)
                return g;
        ADD_FAILURE() << "no group " << name << " on tab " << tab;
        return {};
    }
};

TEST_F(CatalogLists, EachTabListsItsGroups)
{
    const CATcontext c = contextOf("Orders");
    const std::vector<std::string> variables{loadedText(CATtxtTaskVars), loadedText(CATtxtClassVars),
                                             loadedText(CATtxtInstanceVars), loadedText(CATtxtLocals),
                                             loadedText(CATtxtParameters), "Accounts", "Items"};
    EXPECT_EQ(namesOf(CATfillGroups(CATtabVariables, c)), variables);
    EXPECT_EQ(namesOf(CATfillGroups(CATtabSchemas, c)), std::vector<std::string>{"Book"});
    EXPECT_EQ(namesOf(CATfillGroups(CATtabQueries, c)), std::vector<std::string>{"Shelf"});
    // A class group carries its library and class; the others their kind.
    const CATgroupLine items = group(CATtabVariables, "Items", c);
    EXPECT_EQ(items.library, library.get());
    EXPECT_GT(items.kind, 0);
    EXPECT_EQ(group(CATtabVariables, loadedText(CATtxtClassVars), c).kind, CATgroupClassVars);
    // The built-in functions come in groups of their own, sorted by name.
    const std::vector<std::string> functions = namesOf(CATfillGroups(CATtabFunctions, c));
    ASSERT_FALSE(functions.empty());
    EXPECT_TRUE(std::is_sorted(functions.begin(), functions.end()));
    EXPECT_TRUE(CATfillGroups(0, c).empty());
    EXPECT_TRUE(CATfillGroups(CATtabCount + 1, c).empty());
}

TEST_F(CatalogLists, AGroupListsItsNames)
{
    const CATcontext c = contextOf("Orders");
    struct Case {
        int tab;
        std::string group;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {CATtabVariables, "Items", {"Code", "Qty"}},
        {CATtabSchemas, "Book", {"ISBN", "TITLE"}},
        // A query line shows its alias, else its column; a line of a whole table its schema's
        // columns.
        {CATtabQueries, "Shelf", {"Name", "ISBN", "b_ISBN", "b_TITLE"}},
        // Class and instance variables of the class and its superclass, sorted, each name once.
        {CATtabVariables, loadedText(CATtxtClassVars), {"aFirst", "cCount", "cShared"}},
        {CATtabVariables, loadedText(CATtxtInstanceVars), {"iBase", "iTotal"}},
        // No method is shown: no locals.
        {CATtabVariables, loadedText(CATtxtLocals), {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(namesOf(CATfillNames(k.tab, group(k.tab, k.group, c), c)), k.names) << k.group;
    // The function names end in "(": a developer types the arguments next.
    const std::vector<CATgroupLine> groups = CATfillGroups(CATtabFunctions, c);
    ASSERT_FALSE(groups.empty());
    const CATlines functions = CATfillNames(CATtabFunctions, groups.front(), c);
    ASSERT_FALSE(functions.lines.empty());
    for (const CATline& l : functions.lines)
        EXPECT_EQ(l.name.back(), '(') << l.name;
}

TEST_F(CatalogLists, AClientMethodSeesNoServerGroups)
{
    CATcontext c = contextOf("Orders");
    c.clientMethod = true;
    const std::vector<std::string> variables{loadedText(CATtxtInstanceVars), loadedText(CATtxtLocals),
                                             loadedText(CATtxtParameters)};
    EXPECT_EQ(namesOf(CATfillGroups(CATtabVariables, c)), variables);
}

TEST_F(CatalogLists, WithoutAClassTheVariableGroupsAreEmpty)
{
    CATcontext c;
    c.library = library.get();
    for (int kind : {CATtxtTaskVars, CATtxtClassVars, CATtxtInstanceVars})
        EXPECT_TRUE(CATfillNames(CATtabVariables, group(CATtabVariables, loadedText(kind), c), c).lines.empty());
}

TEST(CatalogTabs, TheLastShownTabStays)
{
    uint32_t mask = CATallTabs;
    for (int tab = 1; tab < CATtabCount; ++tab)
        EXPECT_TRUE(CATsetTabShown(mask, tab, false)) << tab;
    EXPECT_EQ(mask, 1u << (CATtabCount - 1));
    EXPECT_FALSE(CATsetTabShown(mask, CATtabCount, false));
    EXPECT_EQ(mask, 1u << (CATtabCount - 1));
    EXPECT_TRUE(CATsetTabShown(mask, CATtabSchemas, true));
    EXPECT_EQ(mask, (1u << (CATtabCount - 1)) | 2u);
    EXPECT_FALSE(CATsetTabShown(mask, 0, true));
    EXPECT_FALSE(CATsetTabShown(mask, CATtabCount + 1, true));
}

}  // namespace
