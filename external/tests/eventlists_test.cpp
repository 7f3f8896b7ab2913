// Event lists of classes and fields: the codes each field type offers, what the catalogue names of
// them, the details and parameters of a line, and which list a class kind gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "external/eventlists.h"
#include "external/tests/compfixture.h"
#include "library/errnums.h"
#include "menus/menuclass.h"
#include "menus/toolfmt.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

std::string cellText(qlist& list, int32_t row, int column)
{
    fldval v;
    list.getColVal(row, column, fftChar, 0, v);
    str255 t;
    v.getChar(t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

int32_t cellLong(qlist& list, int32_t row, int column)
{
    fldval v;
    list.getColVal(row, column, fftInteger, 0, v);
    return v.getLong();
}

std::vector<std::string> names(qlist& list)
{
    std::vector<std::string> out;
    for (int32_t row = 1; row <= list.rowCount(); ++row)
        out.push_back(cellText(list, row, FLDevlName));
    return out;
}

std::unique_ptr<qlist> build(bool details, int classKind, APPFMT* format = nullptr, int32_t number = 0)
{
    auto list = std::make_unique<qlist>();
    FLDdefineEventList(*list, details);
    FLDbuildEventList(*list, details, classKind, format, number);
    return list;
}

bool has(const std::vector<std::string>& v, const char* name) { return std::find(v.begin(), v.end(), name) != v.end(); }

}  // namespace

TEST(EventCodes, EachFieldTypeOffersItsListInStoredOrder)
{
    const std::vector<int32_t> common = FLDstandardEventCodes(1);
    ASSERT_EQ(common.size(), 27u);
    for (int type : {2, 3, 4, 7, 9, 19, 24, 32})
        EXPECT_EQ(FLDstandardEventCodes(type), common) << type;
    // A list box has 19 and 20 after tab (26), and the table keeps them and adds its own two.
    std::vector<int32_t> list = FLDstandardEventCodes(5);
    auto tab = std::find(list.begin(), list.end(), 26);
    ASSERT_NE(tab, list.end());
    EXPECT_EQ(*(tab + 1), 19);
    EXPECT_EQ(*(tab + 2), 20);
    EXPECT_EQ(list.size(), common.size() + 2);
    std::vector<int32_t> table = FLDstandardEventCodes(12);
    EXPECT_EQ(std::vector<int32_t>(table.begin(), table.end() - 2), list);
    EXPECT_EQ(std::vector<int32_t>(table.end() - 2, table.end()), (std::vector<int32_t>{56, 57}));
    // Type 0 has 19 but not 20; tab strips add 43; some types have none at all.
    std::vector<int32_t> zero = FLDstandardEventCodes(0);
    EXPECT_EQ(std::count(zero.begin(), zero.end(), 19), 1);
    EXPECT_EQ(std::count(zero.begin(), zero.end(), 20), 0);
    EXPECT_EQ(FLDstandardEventCodes(18).back(), 43);
    EXPECT_TRUE(FLDstandardEventCodes(10).empty());
    EXPECT_TRUE(FLDstandardEventCodes(31).empty());
    EXPECT_EQ(FLDstandardEventCodes(29).size(), 12u);
    // In a remote form, types 27 and 13 have none.
    EXPECT_FALSE(FLDstandardEventCodes(27).empty());
    EXPECT_TRUE(FLDstandardEventCodes(27, true).empty());
    EXPECT_TRUE(FLDstandardEventCodes(13, true).empty());
}

class EventLists : public ComponentTest {};

TEST_F(EventLists, AListBoxFieldListsItsNamedEventsSortedByNameWithTheirDetails)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(format, 5, true, 10, 10, 100, 120, 0), 0);
    const int32_t field = WRFMTfieldCount(format);
    std::unique_ptr<qlist> list = build(true, LIBkindWindow, &format, field);
    ASSERT_EQ(list->colCnt(), 4);
    std::vector<std::string> got = names(*list);
    ASSERT_FALSE(got.empty());
    std::vector<std::string> sorted = got;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(got, sorted);
    EXPECT_TRUE(has(got, "evClick"));
    EXPECT_TRUE(has(got, "evDoubleClick"));
    EXPECT_TRUE(has(got, "evLeave"));
    EXPECT_FALSE(has(got, "evActivate"));  // a window's event, not a field's
    EXPECT_FALSE(has(got, ""));            // codes the catalogue does not name are left out
    // Every line but the names is filled from the catalogue.
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        if (cellText(*list, row, FLDevlName) != "evClick")
            continue;
        EXPECT_EQ(cellLong(*list, row, FLDevlCode), 5);
        EXPECT_EQ(cellText(*list, row, FLDevlDescription), "A click on the field");
        fldval p;
        list->getColVal(row, FLDevlParameters, fftList, 0, p);
        qlist* params = p.getList(false, false, false);
        ASSERT_NE(params, nullptr);
        ASSERT_GE(params->rowCount(), 1);
        EXPECT_EQ(cellText(*params, 1, FLDevpName), "pEventCode");
        EXPECT_EQ(cellText(*params, 1, FLDevpType), "Integer constant");
        EXPECT_EQ(cellText(*params, 1, FLDevpDescription), "the event that happened");
    }
    // Without details the list has the names only, the same ones.
    std::unique_ptr<qlist> plain = build(false, LIBkindWindow, &format, field);
    EXPECT_EQ(plain->colCnt(), 1);
    EXPECT_EQ(names(*plain), got);
}

TEST_F(EventLists, TheClassKindChoosesTheListAndAnythingElseGetsEveryEvent)
{
    std::unique_ptr<qlist> every = build(false, LIBkindWindow);
    std::vector<std::string> all = names(*every);
    EXPECT_TRUE(has(all, "evActivate"));
    EXPECT_TRUE(has(all, "evClick"));
    EXPECT_TRUE(has(all, "evPageRequest"));

    // A window class itself, with details.
    std::vector<std::string> window = names(*build(true, LIBkindWindow));
    EXPECT_TRUE(has(window, "evActivate"));
    EXPECT_TRUE(has(window, "evClose"));
    EXPECT_FALSE(has(window, "evKey"));
    EXPECT_LT(window.size(), all.size());

    // A remote task's list holds only its own events: a request's start and end, a refused
    // connection and the page request.
    EXPECT_EQ(names(*build(true, LIBkindRemoteTask)),
              (std::vector<std::string>{"evConnectRefused", "evPageRequest", "evRequestEnds", "evRequestStarts"}));
    // A report lists nothing; a remote form with no name for its one event lists nothing either.
    EXPECT_EQ(build(true, LIBkindReport)->rowCount(), 0);
    EXPECT_EQ(build(false, LIBkindRemoteForm)->rowCount(), 0);

    // A field number the format does not hold gives every event.
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(format, 3, true, 10, 10, 20, 80, 0), 0);
    EXPECT_EQ(names(*build(false, LIBkindWindow, &format, 40)), all);
    // A field type without events lists none.
    ASSERT_EQ(WRFMTaddField(format, 10, true, 40, 10, 20, 80, 0), 0);
    EXPECT_EQ(build(false, LIBkindWindow, &format, WRFMTfieldCount(format))->rowCount(), 0);
}

TEST_F(EventLists, ALineTakesItsEventsParametersAndCanLeaveTheFieldOut)
{
    auto paramNames = [](qlist& list) {
        fldval p;
        list.getColVal(list.rowCount(), FLDevlParameters, fftList, 0, p);
        std::vector<std::pair<std::string, std::string>> out;
        if (qlist* params = p.getList(false, false, false))
            for (int32_t row = 1; row <= params->rowCount(); ++row)
                out.emplace_back(cellText(*params, row, FLDevpName), cellText(*params, row, FLDevpDescription));
        return out;
    };
    qlist list;
    FLDdefineEventList(list, true);
    FLDaddEventRow(list, "evClick", 5, nullptr, 0, false, "");
    auto plain = paramNames(list);
    ASSERT_EQ(plain.size(), 3u);  // the code, the field, the line
    EXPECT_EQ(plain[0].first, "pEventCode");
    EXPECT_EQ(plain[2].first, "pLineNumber");
    EXPECT_EQ(plain[2].second, "the line of the click");

    FLDaddEventRow(list, "evClick", 5, nullptr, 0, true, "my own description");
    EXPECT_EQ(cellText(list, 2, FLDevlDescription), "my own description");
    auto lean = paramNames(list);
    ASSERT_EQ(lean.size(), 2u);
    EXPECT_EQ(lean[1].first, "pLineNumber");
    EXPECT_EQ(lean[1].second, "the line the event is about");

    // Without a code the line is its name alone.
    FLDaddEventRow(list, "evNothing", FLDnoEventCode, nullptr, 0, false, "");
    EXPECT_EQ(cellText(list, 3, FLDevlName), "evNothing");
    EXPECT_EQ(cellText(list, 3, FLDevlDescription), "");
}

TEST_F(EventLists, ToolbarControlsAndMenuLinesListTheirOwnEvents)
{
    toolfmt toolbar(static_cast<const crb*>(nullptr), nullptr);
    struct {
        int kind;
        std::vector<std::string> events;
    } cases[] = {
        {TOOLkindDropList, {"evClick", "evFocus", "evLeave"}},
        {TOOLkindFontSize, {"evClick", "evFocus", "evLeave"}},
        {TOOLkindButton, {"evClick"}},
        {TOOLkindColour, {"evClick"}},
        {TOOLkindSeparator, {}},
        {TOOLkindMenu, {}},
    };
    for (const auto& c : cases) {
        const int line = toolbar.addLine(0);
        ASSERT_GT(line, 0);
        toolbar.setKind(line, c.kind);
        EXPECT_EQ(names(*build(false, LIBkindToolbar, &toolbar, line)), c.events) << c.kind;
    }
    // A line the toolbar does not hold: every event.
    const size_t all = names(*build(false, LIBkindWindow)).size();
    EXPECT_EQ(names(*build(false, LIBkindToolbar, &toolbar, 400)).size(), all);

    menufmt menu(static_cast<const crb*>(nullptr), nullptr);
    const int32_t row = menu.addLine(0);
    ASSERT_GT(row, 0);
    EXPECT_EQ(names(*build(true, LIBkindMenu, &menu, menu.lineIdent(row))), (std::vector<std::string>{"evClick"}));
    EXPECT_EQ(names(*build(true, LIBkindMenu, &menu, 999999)).size(), all);
}
