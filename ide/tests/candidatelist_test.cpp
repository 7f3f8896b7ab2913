// The type-ahead list built for a text over an open library: a path's group lists its members by
// name with their descriptions, then its own methods; a path's item lists its properties; what
// the notation cannot read offers nothing, and a name typed in full is no candidate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calc/rowcontext.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "ide/notationbrowser/notationcandidates.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "calc/vartable.h"
#include "notation/item.h"

namespace {

std::string idName(int id)
{
    str255 t;
    NOTgetItemName(id, t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

class CandidateList : public idetest::IdeFixture {
protected:
    CandidateList() : IdeFixture("ide-candidates", {}) {}

    void setUpTest() override
    {
        const std::vector<std::pair<std::string, std::string>> sources = {
            {"wMain.cls", "class wMain\nkind window\ndescription The main window\nmethod $setup\n  Calculate #1 as 1\n"},
            {"wMore.cls", "class wMore\nkind window\n"},
            {"Helpers.cls", "class Helpers\nkind code\n"},
            {"Customers.cls", "class Customers\nkind file\ncolumn Name character 40\ncolumn Number integer\n"},
        };
        ASSERT_NO_FATAL_FAILURE(openLibraryInto("shop", sources, library));
        ctx.init(library);
    }

    std::vector<std::string> names(const std::string& text)
    {
        nhpopuplist list;
        const int n = NHbuildList(list, text, ctx, 1);
        EXPECT_EQ(n, list.count()) << text;
        std::vector<std::string> out;
        for (const nhpopupline& l : list.lines())
            out.push_back(l.name);
        return out;
    }

    static bool has(const std::vector<std::string>& v, const std::string& name)
    {
        return std::find(v.begin(), v.end(), name) != v.end();
    }

    tqappfile* library = nullptr;
    RECREF ctx;
};

TEST_F(CandidateList, AGroupListsItsMembersThenItsOwnMethods)
{
    const std::string classes = "$root.$libs.shop.$windowclasses.";
    const std::vector<std::string> windows = names(classes + "w");
    EXPECT_EQ(windows, (std::vector<std::string>{"wMain", "wMore"})) << "members by name, sorted, the word's only";
    nhpopuplist list;
    NHbuildList(list, classes + "wMa", ctx, 1);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.line(1).description, "The main window");
    // After the separator alone every member and the group's methods, $first among them.
    const std::vector<std::string> all = names(classes);
    EXPECT_TRUE(has(all, "wMain") && has(all, "wMore")) << all.size();
    EXPECT_FALSE(has(all, "Helpers")) << "the window classes' group holds no code class";
    EXPECT_TRUE(has(all, idName(42))) << "the group's own methods follow its members";
    EXPECT_TRUE(names(classes + "$").size() > 0 && !has(names(classes + "$"), "wMain"));
}

TEST_F(CandidateList, WhatOffersNothing)
{
    const std::string classes = "$root.$libs.shop.$windowclasses.";
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "nothing typed"},
        {"abc", "a name that no variable or column begins with"},
        {"$nosuchname.$na", "a path the notation cannot read"},
        {classes + "wMain", "the only candidate typed in full"},
        {classes + "zz", "no member begins so"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(names(c.text).empty()) << c.why << ": " << c.text;
}

TEST_F(CandidateList, APathsItemListsItsPropertiesAndTheRootItsGroups)
{
    const std::vector<std::string> root = names("$root.$li");
    EXPECT_TRUE(has(root, "$libs")) << "the root's libraries group";
    const std::vector<std::string> library = names("$root.$libs.shop.$n");
    EXPECT_TRUE(has(library, idName(1))) << "a library's $name";
    for (const std::string& n : library)
        EXPECT_EQ(n.rfind("$n", 0), 0u) << n << " does not begin with the word";
    // A group's member named in the path lists that member's properties.
    const std::string methods = "$root.$libs.shop.$windowclasses.wMain.$methods.";
    constexpr int idMethodText = 490;
    EXPECT_TRUE(has(names(methods + "$setup.$meth"), idName(idMethodText))) << "the method's $methodtext";
    EXPECT_TRUE(has(names(methods + "$SETUP.$meth"), idName(idMethodText))) << "names are matched in any case";
}

// A word without "$" and without a path: the columns and variables the class can reach.
TEST_F(CandidateList, AWordWithoutAPathListsTheColumnsInReach)
{
    const std::vector<std::string> n = names("1+Na");
    ASSERT_FALSE(n.empty());
    for (const std::string& name : n)
        EXPECT_NE(name.find("Na"), std::string::npos) << name;
    EXPECT_TRUE(std::any_of(n.begin(), n.end(), [](const std::string& s) { return s.find("Name") != std::string::npos; }));
}

// In a class's editor the heads that name the edited class are completed as the class's own path;
// a head of another kind of class is left to the notation.
TEST_F(CandidateList, HeadsNamingTheEditedClassAreCompletedAsTheClass)
{
    int32_t window = 0, code = 0;
    int kind = 0;
    ASSERT_TRUE(library->findClassByName(internalText("wMain"), window, kind, true, true));
    ASSERT_TRUE(library->findClassByName(internalText("Helpers"), code, kind, true, true));
    const CLASSREF editedWindow{library, window}, editedCode{library, code};
    const auto namesIn = [&](const CLASSREF& edited, const std::string& text) {
        nhpopuplist list;
        NHbuildList(list, text, ctx, 1, &edited);
        std::vector<std::string> out;
        for (const nhpopupline& l : list.lines())
            out.push_back(l.name);
        return out;
    };
    const std::vector<std::string> asClass = names("$root.$libs.shop.$windowclasses.wMain.$");
    ASSERT_FALSE(asClass.empty());
    for (const char* head : {"$cinst.$", "$cwindow.$", "$CINST.$"})
        EXPECT_EQ(namesIn(editedWindow, head), asClass) << head;
    EXPECT_EQ(namesIn(editedCode, "$cinst.$"), names("$root.$libs.shop.$codeclasses.Helpers.$"));
    // Rewritten only for its kind of class, and only a whole head.
    const struct {
        std::string path;
        bool rewritten;
        std::string becomes;
    } rules[] = {
        {"$cinst", true, idName(109) + ".wMain"},
        {"$cinst.$name", true, idName(109) + ".wMain.$name"},
        {"$cwindow.$fields", true, idName(109) + ".wMain.$fields"},
        {"$topwindow", false, "$topwindow"},
        {"$topwindow.$name", true, idName(109) + ".wMain.$name"},
        {"$ctask.$name", false, "$ctask.$name"},
        {"$cinstance", false, "$cinstance"},
        {"$root.$cinst", false, "$root.$cinst"},
    };
    for (const auto& r : rules) {
        std::string path = r.path;
        EXPECT_EQ(NHapplyHeadRules(path, editedWindow), r.rewritten) << r.path;
        EXPECT_EQ(path, r.becomes);
    }
    std::string path = "$cwindow.$name";
    EXPECT_FALSE(NHapplyHeadRules(path, editedCode)) << "a code class is no window";
}

}  // namespace
