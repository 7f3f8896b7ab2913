// The system function's run-time values and lists as a method reads them: the call stack's
// item references, the current search as text, the punctuation settings and the counts the
// kernel asks the method layer for.
#include "exec/tests/sourcelibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "core/file.h"
#include "exec/methodcache.h"
#include "exec/runtimelists.h"
#include "exec/services.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/hooks.h"
#include "notation/item.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

const char* source = R"(class Probe
kind code
method stack
  Quit method sys(192)
method search
local lA integer
  Use search calculation {lA > 2}
  Quit method sys(89)
method values
  Quit method join(sys(91), sys(92), sys(93), sys(94), '|', sys(87), '|', sys(90), '|', sys(197), sys(211))
method logged
  Quit method sys(212)
method windows
  Quit method sys(193)
method designitems
  Quit method sys(194)
method libs
  Quit method sys(195)
)";

class RuntimeValues : public SourceLibraryTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        openLibrary({{"Probe.cls", source}}, "Probe");
    }
    // Runs a class method as a queued call runs; false when it did not run.
    bool run(const char* method, fldval& value) { return runForValue(method, value) == 0; }
    std::string text(const char* method)
    {
        fldval value;
        if (!run(method, value))
            return "did not run";
        str255 shown;
        value.getChar(shown);
        return std::string(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length()));
    }
};

TEST_F(RuntimeValues, TheCallStackNamesEachCallsClassAndLineAsItems)
{
    fldval value;
    ASSERT_TRUE(run("stack", value));
    ASSERT_EQ(value.type(), fftList);
    qlist* stack = value.getList(false, true, false);
    ASSERT_NE(stack, nullptr);
    ASSERT_GE(stack->rowCount(), 1);
    fldval* caller = stack->getColValRef(1, 1, false);
    ASSERT_NE(caller, nullptr);
    ASSERT_EQ(caller->type(), fftItemRef);
    // Held in the list's row, the reference keeps the path that names the class.
    notationitem* item = caller->getItemRef(false, true);
    ASSERT_NE(item, nullptr);
    str255 shown;
    ASSERT_TRUE(NOTheldItemText(item, RECREF{}, shown));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length())), "Probe");
    fldval* line = stack->getColValRef(1, 7, false);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->type(), fftItemRef);
    EXPECT_NE(line->getItemRef(false, true), nullptr);
}

TEST_F(RuntimeValues, SystemValuesOfTheSearchThePunctuationAndTheQueues)
{
    EXPECT_EQ(text("search"), "lA>2");
    // The punctuation of text 712, the screen's 96 pixels per inch, no call waiting, no visual
    // styles and no component library.
    EXPECT_EQ(text("values"), ".,,.|96|0|NONO");
}

TEST_F(RuntimeValues, TheLibrariesListCarriesEachLibrarysSettingsBesideItsNames)
{
    fldvalbuf kept;
    kept.setCharData(STRtagInternal, "kept with the library", 21, 0);
    lib.writeLibraryColumn(41, kept, false);
    fldval value;
    ASSERT_TRUE(run("libs", value));
    ASSERT_EQ(value.type(), fftList);
    qlist* list = value.getList(false, true, false);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->colCnt(), 5);
    ASSERT_GE(list->rowCount(), 1);
    // The second setting is the third column; the first setting, a date and time, the fifth.
    auto cellText = [&](int32_t row, int column) {
        fldval cell;
        str255 shown;
        list->getColVal(row, column, 127, 0, cell);
        cell.getChar(shown);
        return std::string(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length()));
    };
    int32_t probe = 0;
    for (int32_t row = 1; row <= list->rowCount(); ++row)
        if (cellText(row, 2) == file)
            probe = row;
    ASSERT_GT(probe, 0) << cellText(1, 2) << " / " << file;
    EXPECT_EQ(cellText(probe, 3), "kept with the library");
    fftdesc last;
    list->getColumnType(5, last);
    EXPECT_EQ(last.type, fftDate);
}

TEST_F(RuntimeValues, TheLoggedErrorsListHasItsFourColumns)
{
    fldval value;
    ASSERT_TRUE(run("logged", value));
    ASSERT_EQ(value.type(), fftList);
    qlist* list = value.getList(false, true, false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->colCnt(), 4);
}

TEST_F(RuntimeValues, TheWindowsListTakesTheWindowLayersWindowsInOrder)
{
    EXECservices saved = EXECserviceTable();
    EXECservices s = saved;
    s.catalogues.shownWindows = [] {
        return std::vector<EXECcatalogues::shownWindow>{{"Palette", nullptr, false}, {"Orders", nullptr, true}};
    };
    EXECsetServices(s);
    fldval value;
    const bool ran = run("windows", value);
    EXECsetServices(saved);
    ASSERT_TRUE(ran);
    qlist* list = value.getList(false, true, false);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->colCnt(), 3);
    fldval cell;
    str255 title;
    list->getColVal(2, 1, 127, 0, cell);
    cell.getChar(title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title.chars()), size_t(title.length())), "Orders");
    list->getColVal(2, 3, 127, 0, cell);
    EXPECT_EQ(cell.getBool(), fvbYes);
    list->getColVal(1, 3, 127, 0, cell);
    EXPECT_EQ(cell.getBool(), fvbNo);
    // Neither window shows an instance: no line is current.
    EXPECT_EQ(list->curRow(), 0);
}

TEST_F(RuntimeValues, TheDesignItemsListHoldsTheWindowLayersItemsAndIsEmptyWithoutThem)
{
    fldval none;
    ASSERT_TRUE(run("designitems", none)) << "no design window layer: an empty list";
    qlist* empty = none.getList(false, true, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->colCnt(), 1);
    EXPECT_EQ(empty->rowCount(), 0);

    EXECservices saved = EXECserviceTable();
    EXECservices s = saved;
    constexpr int32_t firstKind = 61, secondKind = 72;
    s.catalogues.designItems = [] {
        return std::vector<notationitem*>{new notationitem(firstKind, nullptr, 0),
                                          new notationitem(secondKind, nullptr, 0)};
    };
    EXECsetServices(s);
    fldval value;
    const bool ran = run("designitems", value);
    EXECsetServices(saved);
    ASSERT_TRUE(ran);
    qlist* list = value.getList(false, true, false);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 2);
    str255 name;
    list->getColumnName(1, 0, name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), "item");
    // Each row holds one of the items it was handed (the list owns them: the leak check sees any
    // that it does not free).
    for (int32_t row = 1; row <= 2; ++row) {
        fldval* cell = list->getColValRef(row, 1, false);
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->type(), fftItemRef);
        EXPECT_NE(cell->getItemRef(false, true), nullptr);
    }
}

}  // namespace
