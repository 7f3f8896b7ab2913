// Names typed into the design environment's name and reference entry fields, resolved in the
// context of a window class of a real library: a name that resolves is taken, an ambiguous or
// partial one opens the candidate list and keeps the focus, a name with no candidate is refused;
// a calculation is tokenized when the field is left, its wrong part selected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys.h"
#include "datafile/dmforwards.h"
#include "fields/nameentry.h"
#include "fields/tests/fixture.h"
#include "fields/tests/program.h"
#include "fields/tree.h"
#include "library/classref.h"
#include "os/input.h"
#include "platform/wnd.h"

namespace {

class NameEntry : public ::testing::Test, public fldtest::Program, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        start(ZV_FIELDS_NAMES, "names");
        CLASSREF cls;
        int kind = 0;
        CLASSREF::findByName(cls, str255("wNames", STRtagOs), library, false, &kind);
        ASSERT_GT(cls.number, 0);
        context.clear();
        context.initLibClass(library, cls.number);
        window = openWindow(qrect{20, 20, 419, 219});
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 209, 29};
        name = new fldnameentry(&rec);
        name->setDefaults();
        name->createWindow(rec);
        name->setContext(context);
        rec.number = 2;
        rec.rect = qrect{10, 40, 209, 59};
        calc = new fldrefentry(&rec);
        calc->setDefaults();
        calc->createWindow(rec);
        calc->setContext(context, 1, NEmaxTokens);
        rec.number = 3;
        rec.rect = qrect{10, 70, 209, 89};
        other = addField(window, 3, rec.rect);
    }
    void TearDown() override
    {
        if (fldnamelist* l = NEcurrentList())
            l->close();
        windows.clear();
        stop();
    }
    bool shown(const std::string& part) const
    {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    RECREF context;
    fldtest::RecWindow* window = nullptr;
    fldnameentry* name = nullptr;
    fldrefentry* calc = nullptr;
    fldbasic* other = nullptr;
};

TEST_F(NameEntry, CandidatesAreTheNamesThatBeginWithTheTextSortedColumnsQualified)
{
    EXPECT_EQ(NEcandidates(context, "ccoun"), (std::vector<std::string>{"cCount", "cCounter"}));
    EXPECT_EQ(NEcandidates(context, "Code"), (std::vector<std::string>{"Item.Code", "Order.Code"}));
    EXPECT_EQ(NEcandidates(context, "Order.O"), (std::vector<std::string>{"Order.Order_total"}));
    EXPECT_TRUE(NEcandidates(context, "zz").empty());
}

TEST_F(NameEntry, LeavingChecksTheNameTakingOpeningTheListOrRefusing)
{
    struct Case {
        const char* typed;
        bool mayLeave;
        int listLines;  // 0: no list open
        const char* textAfter;
        bool error;
    };
    const Case cases[] = {
        {"", true, 0, "", false},
        {"cLimit", true, 0, "cLimit", false},
        {"  cLimit ", true, 0, "cLimit", false},
        {"cCoun", false, 2, "cCoun", false},                          // two begin so
        {"Descr", true, 0, "Item.Description", false},                // one candidate is taken
        {"Code", false, 2, "Code", false},                            // two file classes have it
        {"Order.Order total", true, 0, "Order.Order_total", false},  // spaces for underscores
        {"Item.Nothing", false, 0, "Item.Nothing", true},
        {"zzz", false, 0, "zzz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        log.clear();
        name->putText(c.typed);
        EXPECT_EQ(name->checkName(), c.mayLeave);
        fldnamelist* list = NEcurrentList();
        EXPECT_EQ(list ? list->candidateCount : 0, c.listLines);
        EXPECT_EQ(name->str(), c.textAfter);
        EXPECT_EQ(!log.empty(), c.error);
        if (list)
            list->close();
    }
}

TEST_F(NameEntry, TheReferenceGoesBothWaysDigitsNamingNumberedItems)
{
    name->putText("cLimit");
    FVALREF ref;
    ASSERT_TRUE(name->getReference(ref));
    EXPECT_EQ(ref.kind, REFkindClassVar);
    name->putText("");
    name->setReference(context, ref, false);
    EXPECT_EQ(name->str(), "cLimit");

    name->putText("nothing here");
    EXPECT_FALSE(name->getReference(ref));
    EXPECT_TRUE(ref.isNull());

    // A digit is a numbered item only with digit references on.
    name->setReference(context, FVALREF{}, true);
    name->putText("3");
    ASSERT_TRUE(name->getReference(ref));
    EXPECT_EQ(ref.kind, NEdigitKind);
    EXPECT_EQ(ref.number, NEdigitBase + 3);
    name->setReference(context, ref, true);
    EXPECT_EQ(name->str(), "3");
    name->setReference(context, FVALREF{}, false);
    name->putText("3");
    EXPECT_FALSE(name->getReference(ref));

    // Without a context nothing is checked or handed out.
    fldnameentry bare;
    bare.putText("zzz");
    EXPECT_TRUE(bare.checkName());
    EXPECT_FALSE(bare.getReference(ref));
}

TEST_F(NameEntry, ACalculationIsTokenizedWhenCheckedItsWrongPartSelected)
{
    // The wrong part selected; at the end of the text, the caret stands there.
    calc->putText("cLimit*)+2");
    EXPECT_NE(calc->checkText(), 0);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(calc->selStart(), 7);
    EXPECT_LT(calc->selStart(), calc->selEnd());
    calc->putText("cLimit*(2+");
    EXPECT_NE(calc->checkText(), 0);
    EXPECT_EQ(calc->caret, 10);

    log.clear();
    calc->putText("cLimit*2");
    EXPECT_EQ(calc->checkText(), 0);
    EXPECT_TRUE(log.empty());
    handle tokens;
    ASSERT_TRUE(calc->getTokens(tokens));
    EXPECT_GT(tokens.length(), 0);
    // The tokens give the text back.
    calc->putText("");
    calc->setTokensHandle(tokens, NEownKind);
    EXPECT_EQ(calc->str(), "cLimit*2");

    // Too long once tokenized.
    calc->setContext(context, 1, 2);
    calc->putText("cLimit*2");
    log.clear();
    EXPECT_EQ(calc->checkText(), NEerrTooLong);
    EXPECT_TRUE(shown("too long")) << joined();

    // Another kind clears the text; the same context and kind keep it.
    calc->putText("1");
    calc->setContext(context, 1, NEmaxTokens);
    EXPECT_EQ(calc->str(), "1");
    calc->setContext(context, 2, NEmaxTokens);
    EXPECT_EQ(calc->str(), "");
}

// Through the display: Tab out of a partial name keeps the focus and opens the list; Down and
// Return take its second line; Tab then leaves.
TEST_F(NameEntry, APersonChoosesFromTheListWithTheKeys)
{
    qpoint p{5, 5};
    WNDmapWindowPoint(FLDgetHwnd(name), 0, &p);
    os::inputClick(os::Point{p.x, p.y});
    pumpAWhile();
    ASSERT_EQ(FLDglobals().focus, name);
    for (char c : std::string("cCoun"))
        os::inputChar(uint8_t(c));
    pumpAWhile();
    ASSERT_EQ(name->str(), "cCoun");
    os::inputKeyPress(os::vk::tab);
    pumpAWhile();
    EXPECT_EQ(FLDglobals().focus, name);
    fldnamelist* list = NEcurrentList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->lines, (std::vector<std::string>{"cCount", "cCounter"}));
    // Leaving again while the list is open does not check and does not leave.
    os::inputKeyPress(os::vk::tab);
    pumpAWhile();
    EXPECT_EQ(FLDglobals().focus, name);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    pumpAWhile();
    EXPECT_EQ(NEcurrentList(), nullptr);
    EXPECT_EQ(name->str(), "cCounter");
    os::inputKeyPress(os::vk::tab);
    pumpAWhile();
    EXPECT_NE(FLDglobals().focus, name);
}

// With the mouse: a double click on a line of the list takes that line and closes the list.
TEST_F(NameEntry, ADoubleClickOnTheListTakesItsLine)
{
    qpoint p{5, 5};
    WNDmapWindowPoint(FLDgetHwnd(name), 0, &p);
    os::inputClick(os::Point{p.x, p.y});
    pumpAWhile();
    for (char c : std::string("Code"))
        os::inputChar(uint8_t(c));
    os::inputKeyPress(os::vk::tab);
    pumpAWhile();
    fldnamelist* list = NEcurrentList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->lines, (std::vector<std::string>{"Item.Code", "Order.Code"}));
    qpoint second{10, NElistFrame + list->lineHeight() + list->lineHeight() / 2};
    WNDmapWindowPoint(FLDgetHwnd(list), 0, &second);
    os::inputClick(os::Point{second.x, second.y});
    os::inputClick(os::Point{second.x, second.y});
    pumpAWhile();
    EXPECT_EQ(NEcurrentList(), nullptr);
    EXPECT_EQ(name->str(), "Order.Code");
    FVALREF ref;
    EXPECT_TRUE(name->getReference(ref));
}

}  // namespace
