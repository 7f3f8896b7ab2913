// Find and replace over a real library: the scope of the open libraries, classes read as the
// search sees them, replacements written back only when every changed line parses, and the find
// window opened over the library on the headless display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcache.h"
#include "exec/compiler.h"
#include "exec/lineedit.h"
#include "exec/linereader.h"
#include "fields/field.h"
#include "ide/methodeditor/methodeditor.h"
#include "fields/tests/fixture.h"
#include "ide/search/findresults.h"
#include "ide/search/findwindow.h"
#include "ide/search/libstore.h"
#include "ide/search/searchengine.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"

namespace {

const char* pricesClass = R"(class Prices
kind code
method $discount
parameter pNet number 2dp
local lNet number 2dp
  Calculate lNet as pNet*0.9
  Quit method lNet
method $tax
parameter pNet number 2dp
  Quit method pNet*0.2
)";

const char* accountsClass = R"(class accounts
kind code
classvar cTotal number 2dp
method $add
  Calculate cTotal as cTotal+0.9
)";

class SearchLibraryTest : public idetest::IdeFixture {
protected:
    SearchLibraryTest()
        : IdeFixture("ide-search", {.mainContext = true, .display = true, .messages = true, .editors = true})
    {
        answer = 1;
    }

    void setUpTest() override
    {
        file = dir.string() + "/shop.lbs";
        openLibraryFile(lib, file, {{"Prices.cls", pricesClass}, {"accounts.cls", accountsClass}});
    }

    void TearDown() override
    {
        FARcloseWindow();
        IdeFixture::TearDown();
    }

    uint32_t number(const char* name)
    {
        int32_t n = 0;
        int kind = 0;
        EXPECT_TRUE(lib.findClassByName(str255(name, STRtagInternal), n, kind, true, true)) << name;
        return uint32_t(n);
    }

    // The scope of the open libraries with every class of this library chosen.
    FINDscope wholeLibrary()
    {
        FINDscope scope = FARscopeOfOpenLibraries();
        for (FINDscopeLibrary& l : scope) {
            l.selected = l.library == &lib;
            for (FINDscopeClass& c : l.classes)
                c.selected = l.selected;
        }
        return scope;
    }

    std::vector<std::string> linesOf(const char* cls, const char* method)
    {
        FARclassImage img;
        EXPECT_EQ(FARopenLibraries().load(&lib, number(cls), img), 0);
        for (const FARmethodGroup& g : img.methodGroups)
            for (const FARmethod& m : g.methods)
                if (m.name == method)
                    return m.lines;
        return {};
    }

    // A replace all of one text by another over the whole library: the hits and the errors.
    std::pair<int, int> replaceAll(const std::string& find, const std::string& replace)
    {
        FARsettings s;
        s.findText = find;
        s.replaceText = replace;
        s.quiet = true;
        FINDPOS at;
        EXPECT_TRUE(FARsearch(s, FARopenLibraries(), wholeLibrary(), FARtypeReplaceAll, at, true, false, "shop"));
        return {s.hitCount, s.errorCount};
    }

    std::string file;
    tqappfile lib;
};

TEST_F(SearchLibraryTest, TheScopeListsTheOpenLibraryWithItsClassesByName)
{
    const FINDscope scope = FARscopeOfOpenLibraries();
    const auto mine = std::find_if(scope.begin(), scope.end(), [&](const FINDscopeLibrary& l) { return l.library == &lib; });
    ASSERT_NE(mine, scope.end());
    ASSERT_EQ(mine->classes.size(), 2u);
    // Without regard to case.
    EXPECT_EQ(mine->classes[0].name, "accounts");
    EXPECT_EQ(mine->classes[1].name, "Prices");
    EXPECT_FALSE(mine->selected);
}

TEST_F(SearchLibraryTest, AClassReadsAsItsMethodNamesAndTheirLinesAsTheyPrint)
{
    FARclassImage img;
    ASSERT_EQ(FARopenLibraries().load(&lib, number("Prices"), img), 0);
    EXPECT_EQ(img.name, "Prices");
    ASSERT_FALSE(img.methodGroups.empty());
    std::vector<std::string> names;
    for (const FARmethod& m : img.methodGroups[0].methods)
        if (!m.name.empty())
            names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"$discount", "$tax"}));
    EXPECT_EQ(linesOf("Prices", "$discount"), (std::vector<std::string>{"Calculate lNet as pNet*0.9", "Quit method lNet"}));
    EXPECT_EQ(FARopenLibraries().load(&lib, 9999, img), FARerrNoClass);
}

// Each case replaces over the whole library and reads the lines back.
TEST_F(SearchLibraryTest, ReplaceAllWritesTheLinesThatParseAndLeavesTheRest)
{
    struct Case {
        const char* find;
        const char* replace;
        int hits, errors;
        const char* discountFirst;  // line 1 of Prices.$discount afterwards
        const char* addFirst;       // line 1 of accounts.$add afterwards
    };
    const Case cases[] = {
        // A line of each class changes.
        {"0.9", "0.75", 2, 0, "Calculate lNet as pNet*0.75", "Calculate cTotal as cTotal+0.75"},
        // A command name that is no command: found, refused in every line, nothing written.
        {"Calculate", "Calculat", 2, 2, "Calculate lNet as pNet*0.75", "Calculate cTotal as cTotal+0.75"},
        // Back again, case ignored.
        {"0.75", "0.9", 2, 0, "Calculate lNet as pNet*0.9", "Calculate cTotal as cTotal+0.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.find) + " -> " + c.replace);
        const auto [hits, errors] = replaceAll(c.find, c.replace);
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(linesOf("Prices", "$discount").at(0), c.discountFirst);
        EXPECT_EQ(linesOf("accounts", "$add").at(0), c.addFirst);
    }
    // A replaced class is marked changed so that it is saved.
    EXPECT_TRUE(lib.isClassChanged(int32_t(number("Prices"))));
}

// The store writes a class whole or not at all: one line that does not parse keeps the others.
TEST_F(SearchLibraryTest, AStoreWithOneBadLineChangesNothing)
{
    FARclassImage img;
    ASSERT_EQ(FARopenLibraries().load(&lib, number("Prices"), img), 0);
    FARmethod& discount = img.methodGroups[0].methods[0];
    ASSERT_EQ(discount.name, "$discount");
    discount.lines[0] = "Calculate lNet as pNet*0.5";
    discount.lines[1] = "Quit methd lNet";
    EXPECT_EQ(FARopenLibraries().store(&lib, number("Prices"), img), FARerrRefused);
    EXPECT_EQ(linesOf("Prices", "$discount").at(0), "Calculate lNet as pNet*0.9");
    discount.lines[1] = "Quit method lNet";
    discount.name = "$reduce";
    EXPECT_EQ(FARopenLibraries().store(&lib, number("Prices"), img), 0);
    EXPECT_EQ(linesOf("Prices", "$reduce").at(0), "Calculate lNet as pNet*0.5");
}

// The window over the open libraries: opened with texts and a library it finds every hit in it,
// a second open brings the same window back, Find Next needs the window.
TEST_F(SearchLibraryTest, TheWindowOpenedWithATextFindsInTheChosenLibrary)
{
    EXPECT_EQ(FARfindNext(), 1);
    EXPECT_FALSE(FARcanFindNext());
    const std::string find = "0.9", replace;
    ASSERT_EQ(FARopenWindow(&lib, &find, &replace), 0);
    ASSERT_TRUE(FARwindowOpen());
    EXPECT_TRUE(FARcanFindNext());
    EXPECT_EQ(FARfindNext(), 0);
    // The header (dashes, title, dashes) and the first hit.
    const FARresultsList* list = FARresults();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows.size(), 4u);
    EXPECT_TRUE(list->rows[3].hasPosition);
    EXPECT_NE(list->rows[3].text.find("accounts"), std::string::npos) << list->rows[3].text;
    EXPECT_EQ(FARwindowResultLines(), 4);
    // The next step finds the hit in the other class, under a header of its own.
    EXPECT_EQ(FARfindNext(), 0);
    ASSERT_EQ(list->rows.size(), 9u);
    EXPECT_TRUE(list->rows.back().hasPosition);
    EXPECT_NE(list->rows.back().text.find("Prices"), std::string::npos) << list->rows.back().text;
    // Past the last hit there is nothing more: no further hit line.
    EXPECT_EQ(FARfindNext(), 0);
    EXPECT_FALSE(list->rows.back().hasPosition);
    // The text searched for heads the lines that drop down under the find entry, once.
    const std::vector<std::string> history = FARhistoryLines(false);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front(), "0.9");
    EXPECT_EQ(std::count(history.begin(), history.end(), "0.9"), 1);
    EXPECT_TRUE(FARhistoryLines(true).empty()) << "an empty replace text is not kept";
    ASSERT_EQ(FARopenWindow(nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(FARwindowOpen());
    FARcloseWindow();
    EXPECT_FALSE(FARwindowOpen());
    EXPECT_EQ(FARresults(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

// A method editor open on a class: the line it holds changed but not yet stored goes into the
// class before the search reads it, and after the replacement the editor shows the new lines.
TEST_F(SearchLibraryTest, AReplacementKeepsWhatAnOpenEditorHeldAndShowsItsResultThere)
{
    methodpos p;
    p.library = &lib;
    p.classNumber = int32_t(number("Prices"));
    p.group = 0;
    p.method = 0;
    p.line = 1;
    methodeditor* e = MEDopenMethod(p, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->currentMethod, 1);
    // The editor's own change to line 2, not yet in the class.
    seqnrec2 edited;
    std::string error;
    ASSERT_EQ(INSTFMT2parseLine(e->context, "Quit method lNet+0.9", edited, error, 1), 0);
    ASSERT_TRUE(error.empty()) << error;
    e->lines.putLine(2, edited);
    e->lines.changed = true;
    const auto [hits, errors] = replaceAll("0.9", "0.5");
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(hits, 3);  // the editor's line counts among them
    EXPECT_EQ(linesOf("Prices", "$discount"),
              (std::vector<std::string>{"Calculate lNet as pNet*0.5", "Quit method lNet+0.5"}));
    std::string shown;
    seqnrec reader;
    ASSERT_TRUE(e->lines.getLine(1, reader));
    reader.lineToText(e->cls, e->context, shown, nullptr, false);
    EXPECT_EQ(shown, "Calculate lNet as pNet*0.5");
}

// A class deleted while its hits are listed: its lines leave the results, the other class's stay.
TEST_F(SearchLibraryTest, ADeletedClassLeavesTheResults)
{
    const std::string find = "0.9", replace;
    ASSERT_EQ(FARopenWindow(&lib, &find, &replace), 0);
    ASSERT_EQ(FARfindNext(), 0);
    ASSERT_EQ(FARfindNext(), 0);
    const FARresultsList* list = FARresults();
    ASSERT_NE(list, nullptr);
    const uint32_t prices = number("Prices");
    const auto hitsIn = [&](uint32_t cls) {
        return std::count_if(list->rows.begin(), list->rows.end(), [&](const FARresultRow& r) {
            return r.hasPosition && r.position.classLibrary == &lib && r.position.classNumber == cls;
        });
    };
    ASSERT_GT(hitsIn(prices), 0);
    const size_t others = std::count_if(list->rows.begin(), list->rows.end(), [](const FARresultRow& r) { return r.hasPosition; }) -
                          size_t(hitsIn(prices));
    ASSERT_GT(others, 0u);
    FARclassChanged(&lib, int32_t(prices), false);
    EXPECT_GT(hitsIn(prices), 0) << "a rename keeps the lines";
    FARclassChanged(&lib, int32_t(prices), true);
    EXPECT_EQ(hitsIn(prices), 0);
    EXPECT_EQ(size_t(std::count_if(list->rows.begin(), list->rows.end(), [](const FARresultRow& r) { return r.hasPosition; })),
              others);
    FARcloseWindow();
}

// A library closed while the window is open leaves its scope and its results: the next step
// finds nothing and stands on no closed library.
TEST_F(SearchLibraryTest, ALibraryClosedUnderTheWindowLeavesItsScopeAndResults)
{
    const std::string find = "0.9", replace;
    ASSERT_EQ(FARopenWindow(&lib, &find, &replace), 0);
    ASSERT_EQ(FARfindNext(), 0);
    ASSERT_EQ(FARwindowResultLines(), 4);
    LIBremoveOpenLibrary(&lib);
    xwnd* window = XWNDfindById(FARwindowId);
    ASSERT_NE(window, nullptr);
    FLDbroadcastToRoot(window->rootField, 28, nullptr, 0);
    const FARresultsList* list = FARresults();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(std::none_of(list->rows.begin(), list->rows.end(), [](const FARresultRow& r) { return r.hasPosition; }));
    EXPECT_EQ(FARfindNext(), 0);
    EXPECT_TRUE(std::none_of(list->rows.begin(), list->rows.end(), [](const FARresultRow& r) { return r.hasPosition; }));
    LIBappendOpenLibrary(&lib);
}

}  // namespace
