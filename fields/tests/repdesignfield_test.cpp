// The report design field over a stand-in editor service: which class its name shows (its own
// class while the name names no report class, dropped when it is let go), the editor made and
// enabled with the field, keys handed to the editor, and the proxy's answer made from the
// answers of the selected report fields.
#include "fields/repdesignfield.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fields/attributes.h"
#include "fields/services.h"
#include "fields/tests/program.h"
#include "values/fldval.h"

namespace {

// The editor the stand-in service makes: a plain child field that counts the keys it gets.
class FakeEditor : public fldbasic {
public:
    using fldbasic::fldbasic;
    bool keyEvent(os::Win, uint32_t, const qkey&, bool) override
    {
        ++keys;
        return true;
    }
    // The class the service was asked to edit; the tests compare its number to learn what the
    // field shows.
    CLASSREF cls;
    int keys = 0;
};

// Brings a real library and a fake editor service together. SetUp opens the library first, then
// swaps the service table for a copy whose report design calls only touch the fixture's counters
// and maps, and last opens the window that parents the fields. Tests set selection and answers,
// act on the field through its attributes, and read the counters back.
class ReportDesignFieldLayer : public ::testing::Test, public fldtest::Program, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        Program::start(ZV_FIELDS_REPDESIGN, "repdesignfield");
        saved = FLDserviceTable();
        FLDservices s = saved;
        // Stands in for the real editor: the new field is a child of the owner and starts enabled
        // or disabled as the caller asks, so the tests can read that state off the editor itself.
        s.reportDesignCreate = [this](fldbasic* owner, const CLASSREF& cls, bool enabled) -> fldbasic* {
            FLDCREATE rec;
            rec.initFromParent(owner, nullptr);
            rec.rect = qrect{0, 0, 9, 9};
            auto* e = new FakeEditor(&rec);
            e->setDefaults();
            e->createWindow(rec);
            e->cls = cls;
            FLDenable(e, enabled);
            ++made;
            return e;
        };
        // No class is made here: each call hands out the library's rBlank, so a field showing its
        // own class can be recognised by that number, and ownMade tells how often one was asked
        // for.
        s.reportDesignNewClass = [this](tqappfile*, CLASSREF& out) {
            out = classNamed("rBlank");
            ++ownMade;
            return true;
        };
        // Only the number is noted. rBlank stays in the library and can be handed out again.
        s.reportDesignDropClass = [this](const CLASSREF& cls) { dropped.push_back(cls.number); };
        s.reportDesignRefresh = [this](fldbasic*) { ++refreshed; };
        // One call serves both directions: an assignment stores first, then the stored value is
        // read back. A setting not stored before reads as 0, because the map creates it.
        s.reportDesignView = [this](fldbasic*, int setting, bool assign, int32_t& value) {
            if (assign)
                views[setting] = value;
            value = views[setting];
            return true;
        };
        s.reportDesignSelection = [this](fldbasic*) { return selection; };
        // A report field without an entry in answers lacks the property, which false tells the
        // proxy. For a field that has one, an assignment overwrites the entry and answers 1, and a
        // get answers the entry.
        s.reportDesignFieldAttribute = [this](fldbasic*, int32_t field, int, int op, fldval* value, fldval& result) {
            auto at = answers.find(field);
            if (at == answers.end())
                return false;
            if (op == FLDopAssign && value) {
                at->second = value->getLong();
                result.setLong(1);  // taken
                return true;
            }
            result.setLong(at->second);
            return true;
        };
        FLDsetServices(s);
        window = openWindow(qrect{10, 10, 409, 309});
        window->library = library;
    }
    // The windows go first, while the fake services and the library still stand: a field that
    // shows its own class drops it through the service table when it is deleted. The saved table
    // comes back before the library closes.
    void TearDown() override
    {
        windows.clear();
        FLDsetServices(saved);
        stop();
    }
    CLASSREF classNamed(const std::string& name)
    {
        CLASSREF cls;
        int kind = 0;
        str255 text(name.c_str(), STRtagOs);
        CLASSREF::findByName(cls, text, library, false, &kind);
        return cls;
    }
    // Makes a field 300 wide and 200 high, as the rectangle's edges are inclusive. The context is
    // the test's library, where the class name is looked up, and the design flag has to be in the
    // record before the field is made.
    fldrepdesign* field(const std::string& name, bool design = false)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.design = design ? 1 : 0;
        rec.number = 1;
        rec.rect = qrect{0, 0, 299, 199};
        RECREF context;
        context.init(library);
        fldrepdesign* f = FLDnewReportDesign(rec, context, name);
        f->setDefaults();
        f->createWindow(rec);
        return f;
    }
    // Null when the field has no editor or one the fake service did not make, so callers check it
    // before use.
    static FakeEditor* editorOf(fldrepdesign* f) { return dynamic_cast<FakeEditor*>(f->editor()); }
    // True only when the field knows the property and also answers 1 for taken; a refused value
    // gives false.
    static bool assign(fldbasic* f, int id, fldval& value)
    {
        fldval result;
        return FLDattribute(f, id, FLDopAssign, &value, result) && result.getLong() == 1;
    }
    static bool assignText(fldbasic* f, int id, const std::string& text)
    {
        fldval v;
        v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        return assign(f, id, v);
    }
    static bool assignLong(fldbasic* f, int id, int32_t n)
    {
        fldval v;
        v.setLong(n);
        return assign(f, id, v);
    }

    FLDservices saved;
    fldtest::RecWindow* window = nullptr;
    int made = 0, ownMade = 0, refreshed = 0;
    std::vector<int32_t> dropped;
    std::map<int, int32_t> views;
    std::vector<int32_t> selection;
    std::map<int32_t, int32_t> answers;
};

std::string textOf(fldval& v)
{
    str255 s;
    v.getChar(s);
    return std::string(s.cstring(STRtagInternal), size_t(s.length()));
}

}  // namespace

TEST_F(ReportDesignFieldLayer, ANameOfNoReportClassShowsAnOwnClassThatGoesWhenTheNameNamesOneAgain)
{
    const CLASSREF sales = classNamed("rSales"), blank = classNamed("rBlank");
    fldrepdesign* f = field("rSales");
    ASSERT_NE(editorOf(f), nullptr);
    EXPECT_EQ(editorOf(f)->cls.number, sales.number);
    EXPECT_EQ(made, 1);

    // A window class is no report class: the field shows its own.
    for (const char* name : {"wOther", "rNowhere", ""}) {
        ASSERT_TRUE(assignText(f, FLDrdPropClassName, name)) << name;
        EXPECT_TRUE(f->showsOwnClass()) << name;
        ASSERT_NE(editorOf(f), nullptr);
        EXPECT_EQ(editorOf(f)->cls.number, blank.number);
    }
    // Its own class stays while the name still names nothing: the editor is only refreshed.
    EXPECT_EQ(ownMade, 1);
    // One editor for rSales and one for the own class. The second and third names keep the class
    // shown, so they add refreshes and no editor.
    EXPECT_EQ(made, 2);
    EXPECT_GE(refreshed, 2);

    ASSERT_TRUE(assignText(f, FLDrdPropClassName, "rSales"));
    EXPECT_FALSE(f->showsOwnClass());
    EXPECT_EQ(editorOf(f)->cls.number, sales.number);
    // Three names without a report class lead to a single drop, matching the single class made.
    EXPECT_EQ(dropped, std::vector<int32_t>{blank.number});
}

TEST_F(ReportDesignFieldLayer, TheFieldsOwnClassIsDroppedWithTheField)
{
    fldrepdesign* f = field("rNowhere");
    ASSERT_TRUE(f->showsOwnClass());
    // Read before the delete, since the field is gone when the number is compared.
    const int32_t own = f->shownClass().number;
    delete f;
    EXPECT_EQ(dropped, std::vector<int32_t>{own});
}

TEST_F(ReportDesignFieldLayer, TheEditorTakesInputOnlyWhileTheFieldDoesAndGetsItsKeys)
{
    fldrepdesign* f = field("rSales");
    FakeEditor* e = editorOf(f);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(FLDisDisabled(e));
    FLDenable(f, false);
    EXPECT_TRUE(FLDisDisabled(e));
    FLDenable(f, true);
    EXPECT_FALSE(FLDisDisabled(e));
    // The key goes to the field, not to the editor, so a count of 1 shows that the field passed it
    // on.
    f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, qkey::qkeyChar('a', false, false, false), false);
    EXPECT_EQ(e->keys, 1);
}

TEST_F(ReportDesignFieldLayer, ThePropertyOfTheSelectionIsTheCommonValueEmptyWhenTheyDifferAndNullWhenOneLacksIt)
{
    fldrepdesign* f = field("rSales");
    // With the proxy flag on, the font size is answered from the selected report fields.
    ASSERT_TRUE(assignLong(f, FLDrdPropProxy, 1));
    struct Case {
        std::vector<int32_t> selected;
        std::map<int32_t, int32_t> answers;
        // An empty text and null are different outcomes: values 10, 12, 10 give a value that is
        // empty but not NULL, while a selected field 2 without an answer, or no selection, gives
        // NULL.
        const char* expected;  // null: NULL
    };
    const Case cases[] = {
        {{1, 2, 3}, {{1, 10}, {2, 10}, {3, 10}}, "10"},
        {{1, 2, 3}, {{1, 10}, {2, 12}, {3, 10}}, ""},
        {{1, 2, 3}, {{1, 10}, {3, 10}}, nullptr},
        {{2}, {{2, 12}}, "12"},
        {{}, {{1, 10}}, nullptr},
    };
    for (const Case& c : cases) {
        selection = c.selected;
        answers = c.answers;
        fldval got;
        ASSERT_TRUE(FLDattribute(f, FLDpropFontSize, FLDopGet, nullptr, got));
        if (!c.expected) {
            EXPECT_TRUE(got.isNull()) << c.selected.size();
        } else {
            EXPECT_FALSE(got.isNull());
            EXPECT_EQ(textOf(got), c.expected);
        }
    }
    // An assignment reaches every selected field; the proxy flag itself stays the field's.
    selection = {1, 3};
    // Field 2 has a value but is not selected, so its 11 must survive the assignment of 14.
    answers = {{1, 10}, {2, 11}, {3, 12}};
    ASSERT_TRUE(assignLong(f, FLDpropFontSize, 14));
    EXPECT_EQ(answers[1], 14);
    EXPECT_EQ(answers[2], 11);
    EXPECT_EQ(answers[3], 14);
    fldval proxy;
    ASSERT_TRUE(FLDattribute(f, FLDrdPropProxy, FLDopGet, nullptr, proxy));
    EXPECT_EQ(proxy.getLong(), 1);
}

TEST_F(ReportDesignFieldLayer, TheSideWidthStaysInTheFieldsRoomAndTheCurrentOutlineBringsTheOther)
{
    fldrepdesign* f = field("rSales");
    struct Case {
        int32_t asked, kept;
    };
    // The width is brought into range before it reaches the service, and the assignment still
    // counts as taken: in a field 300 wide 10000 becomes 271, 150 passes unchanged, and 1 and -20
    // both become 4.
    for (const Case& c : {Case{10000, 271}, Case{150, 150}, Case{1, 4}, Case{-20, 4}}) {
        ASSERT_TRUE(assignLong(f, FLDrdSideWidth, c.asked));
        EXPECT_EQ(views[FLDrdSideWidth], c.kept) << c.asked;
    }
    // Cleared first, so that the 1 found below can only come from switching on the current
    // outline. The 5 assigned there is stored as 1.
    views[FLDrdViewOutlineAll] = 0;
    ASSERT_TRUE(assignLong(f, FLDrdViewOutlineCurrent, 5));
    EXPECT_EQ(views[FLDrdViewOutlineCurrent], 1);
    EXPECT_EQ(views[FLDrdViewOutlineAll], 1);
}

TEST_F(ReportDesignFieldLayer, WhenTheLibraryOfItsNameGoesTheFieldForgetsTheName)
{
    fldrepdesign* f = field("rSales");
    ASSERT_FALSE(f->showsOwnClass());
    // Another library's going changes nothing.
    int other = 0;
    // The note carries the address of what goes; one that is not the library's must leave the name
    // alone.
    f->broadcast(FLDnoteContextGone, reinterpret_cast<intptr_t>(&other), 0);
    EXPECT_FALSE(f->showsOwnClass());
    f->broadcast(FLDnoteContextGone, reinterpret_cast<intptr_t>(library), 0);
    EXPECT_TRUE(f->showsOwnClass());
    fldval name;
    ASSERT_TRUE(FLDattribute(f, FLDrdPropClassName, FLDopGet, nullptr, name));
    EXPECT_EQ(textOf(name), "");
}

TEST_F(ReportDesignFieldLayer, InDesignModeTheEditorTakesNoInputAndAHeaderShowsTheLabel)
{
    fldrepdesign* plain = field("rSales");
    EXPECT_EQ(plain->header(), nullptr);
    fldrepdesign* f = field("rSales", true);
    ASSERT_NE(editorOf(f), nullptr);
    EXPECT_TRUE(FLDisDisabled(editorOf(f)));
    fldbasic* h = f->header();
    ASSERT_NE(h, nullptr);
    qrect r;
    FLDgetRectInParent(h, r);
    const qfnt font = FLDfontOf(f);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    // The field is 300 wide, edges 0 to 299, so half is 150.
    EXPECT_EQ(r.right - r.left + 1, 150);  // half the field's width
    EXPECT_EQ(r.bottom - r.top + 1, GDIfontHeight(&font) + 3);
    EXPECT_TRUE(FLDisShown(h, false));
    // The last but one argument switches the label: 0 hides the header and 1 shows it again. The
    // header field itself remains, so the same pointer serves both checks.
    f->eventProc(FLDgetHwnd(f), FLDmDesign, FLDdesignLabel, 0, 0);
    EXPECT_FALSE(FLDisShown(h, false));
    f->eventProc(FLDgetHwnd(f), FLDmDesign, FLDdesignLabel, 1, 0);
    EXPECT_TRUE(FLDisShown(h, false));
    EXPECT_EQ(f->eventProc(FLDgetHwnd(f), FLDmDesign, FLDdesignRedrawLabel, 0, 0), 0);
}
