// The report design field of a window holding the report design editor, on the headless display:
// the class its name names (an own empty class while it names none), the view settings passed to
// the editor, and its properties answered for the report fields selected in the editor.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "datafile/threadctx.h"
#include "fields/attributes.h"
#include "fields/repdesignfield.h"
#include "fields/tests/fixture.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "print/prinums.h"
#include "print/repdesignwin.h"
#include "print/reportfield.h"
#include "print/tests/document_support.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// The bytes are handed over tagged as internal charset, with no conversion here, so the name must
// already be in that form; the plain ASCII names the tests use are.
str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

// Reads the value through getChar, so a number comes back as its digits: a font size of 12
// compares as "12". A missing name and the empty text of differing fields can be compared in the
// same way.
std::string textOf(fldval& v)
{
    str255 s;
    v.getChar(s);
    // Converted before the bytes are taken, because both the pointer and the length below must
    // describe the OS charset form.
    s.convertCharset(STRtagOs);
    return std::string(s.cstring(STRtagOs), size_t(s.length()));
}

// Each test gets its own library in a temporary directory and one window on it. The usual path is
// report() to build a class, field() to put the design field on it, editorOf() to reach the editor
// inside, and then set and get through FLDattribute, so that properties are tested by the route a
// caller takes.
class ReportDesignField : public ::testing::Test, public fldtest::FieldHelpers {
public:
    void SetUp() override
    {
        APPregisterLayers();
        // A failed ASSERT leaves SetUp and skips the test body, but gtest still runs TearDown,
        // which then works with whatever was set up so far.
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        ASSERT_EQ(PRTcreateLibrary("repdesignfield-XXXXXX", "design.lbs", dir, lib), 0);
        // Rectangles include their last pixel: 10 to 509 is 500 wide and 10 to 409 is 400 high,
        // which leaves room around the 300 by 200 field.
        window = openWindow(qrect{10, 10, 509, 409});
        window->library = lib;
    }
    // Takes things down in the reverse of their use: windows while the display and library are
    // still there, then the display, the libraries and the data layer, and the directory last,
    // when the library file in it has been closed.
    void TearDown() override
    {
        windows.clear();  // the field and its editor go with the window
        fldtest::stopDisplay();
        APPcloseAllLibraries(true, true);
        DMstop();
        std::error_code ec;
        // The error_code overload reports a failed removal in ec and does not throw, so a leftover
        // directory cannot fail a test.
        std::filesystem::remove_all(dir, ec);
    }
    // A report class with text objects at the given left edges (thousandths of an inch).
    CLASSREF report(const std::string& name, const std::vector<int>& lefts)
    {
        CLASSREF ref;
        ref.library = lib;
        EXPECT_EQ(lib->createClass(internal(name), 3, ref.number), 0);
        int error = 0;
        wrfmt f(lib, ref.number, true, &error);
        EXPECT_EQ(error, 0);
        int line = 1;
        for (int left : lefts)
            EXPECT_EQ(WRFMTaddField(f, REPkindTextObject, true, line++, left, 12, 1000, 0), 0);
        // Saved before the reference is returned, because the editor and the tests open the class
        // again by library and number and do not share this wrfmt.
        f.saveClass(true);
        return ref;
    }
    // The field, 300 pixels wide, naming a class.
    fldrepdesign* field(const std::string& name)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{0, 0, 299, 199};
        RECREF context;
        context.init(lib);
        // The raw pointer is not the test's to free: the field goes with its window in TearDown,
        // unless a test deletes it earlier to watch what goes with it.
        fldrepdesign* f = FLDnewReportDesign(rec, context, name);
        f->setDefaults();
        f->createWindow(rec);
        return f;
    }
    // Gives null both when the field has no editor and when the editor is of another type, so
    // tests assert on the result before they use it.
    static repdesignwin* editorOf(fldrepdesign* f) { return dynamic_cast<repdesignwin*>(f->editor()); }
    // True needs both the attribute call to be handled and its result to be 1; a refused value
    // therefore gives false, which the test with an unreadable name relies on.
    static bool set(fldbasic* f, int id, fldval& value)
    {
        fldval result;
        return FLDattribute(f, id, FLDopAssign, &value, result) && result.getLong() == 1;
    }
    static bool setLong(fldbasic* f, int id, int32_t n)
    {
        fldval v;
        v.setLong(n);
        return set(f, id, v);
    }
    static bool setText(fldbasic* f, int id, const std::string& text)
    {
        fldval v;
        v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        return set(f, id, v);
    }
    // ASSERT_TRUE can only be used in a function returning void, hence the out parameter. On
    // failure it leaves this helper alone: the calling test is marked failed but runs on.
    static void get(fldbasic* f, int id, fldval& out) { ASSERT_TRUE(FLDattribute(f, id, FLDopGet, nullptr, out)); }
    static int32_t getLong(fldbasic* f, int id)
    {
        fldval v;
        get(f, id, v);
        return v.getLong();
    }
    // Selects the class's fields by number (all others deselected).
    static void select(const CLASSREF& cls, const std::vector<int>& numbers)
    {
        // Walks the whole class from before its first field and writes the selected state of each
        // one, so an earlier selection never lingers; an empty list deselects everything.
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
            WRFMTsetFieldSelected(f, std::find(numbers.begin(), numbers.end(), f.currentField()) != numbers.end());
    }

    std::string dir;
    tqappfile* lib = nullptr;
    // Not owned through this pointer: windows.clear() destroys the window, and the pointer must
    // not be used after that.
    fldtest::RecWindow* window = nullptr;
};

}  // namespace

// Follows one field through a name that exists, one that does not, the first again, and one that
// cannot be parsed. The editor is fetched anew after each change, so the test does not rest on the
// same editor window surviving.
TEST_F(ReportDesignField, TheEditorShowsTheNamedClassAndAnEmptyOneOfItsOwnWhileTheNameNamesNothing)
{
    const CLASSREF sales = report("rSales", {100, 2000});
    fldrepdesign* f = field("rSales");
    ASSERT_NE(editorOf(f), nullptr);
    EXPECT_EQ(f->kind, FLDkindReportDesign);
    EXPECT_EQ(editorOf(f)->cls.number, sales.number);
    EXPECT_FALSE(f->showsOwnClass());
    EXPECT_TRUE(editorOf(f)->embedded());
    EXPECT_EQ(editorOf(f)->parent, f);

    ASSERT_TRUE(setText(f, FLDrdPropClassName, "rMissing"));
    ASSERT_TRUE(f->showsOwnClass());
    // A copy, kept so that the test can still ask whether the class exists once the field has
    // moved on to another.
    const CLASSREF own = f->shownClass();
    EXPECT_TRUE(CLASSREF::exists(own));
    EXPECT_NE(own.number, sales.number);
    ASSERT_NE(editorOf(f), nullptr);
    EXPECT_EQ(editorOf(f)->cls.number, own.number);
    fldval name;
    get(f, FLDrdPropClassName, name);
    EXPECT_EQ(textOf(name), "rMissing");

    // Naming the class again shows it, and the own class leaves the cache.
    ASSERT_TRUE(setText(f, FLDrdPropClassName, "rSales"));
    EXPECT_FALSE(f->showsOwnClass());
    EXPECT_EQ(editorOf(f)->cls.number, sales.number);
    EXPECT_FALSE(CLASSREF::exists(own));

    // A calculation that does not read leaves the name as it was.
    EXPECT_FALSE(setText(f, FLDrdPropClassName, "r[1+"));
    get(f, FLDrdPropClassName, name);
    EXPECT_EQ(textOf(name), "rSales");
}

TEST_F(ReportDesignField, ViewSettingsReachTheEditorAndTheSideWidthStaysInTheFieldsRoom)
{
    report("rSales", {100});
    fldrepdesign* f = field("rSales");
    repdesignwin* e = editorOf(f);
    ASSERT_NE(e, nullptr);

    ASSERT_TRUE(setLong(f, FLDrdSideWidth, 10000));
    EXPECT_EQ(getLong(f, FLDrdSideWidth), 271);  // 300 pixels less 29
    EXPECT_EQ(e->body->sideWidth, 271);
    // The lower limit: 1 is raised to 4, so in this field the side width runs from 4 to 271.
    ASSERT_TRUE(setLong(f, FLDrdSideWidth, 1));
    EXPECT_EQ(getLong(f, FLDrdSideWidth), 4);

    ASSERT_TRUE(setLong(f, FLDrdViewRulers, 0));
    EXPECT_EQ(getLong(f, FLDrdViewRulers), 0);
    // Looks at the editor's own flags as well as the property, which would also pass if the field
    // merely remembered the number.
    EXPECT_FALSE(e->body->layout.viewFlags & REPviewRulers);
    // This flag has the opposite sense to the rulers: 1 sets the bit, and the bit hides the
    // markers.
    ASSERT_TRUE(setLong(f, FLDrdViewMarkersHidden, 1));
    EXPECT_TRUE(e->body->layout.viewFlags & REPviewMarkersHidden);
    ASSERT_TRUE(setLong(f, FLDrdViewPage, 0));
    EXPECT_EQ(getLong(f, FLDrdViewPage), 0);

    // Outlining the current section outlines every section with it.
    ASSERT_TRUE(setLong(f, FLDrdViewOutlineAll, 0));
    // Both settings are switched off first, so the 1 read from the outline-all property at the end
    // can only come from setting the current one.
    ASSERT_TRUE(setLong(f, FLDrdViewOutlineCurrent, 0));
    EXPECT_EQ(getLong(f, FLDrdViewOutlineAll), 0);
    ASSERT_TRUE(setLong(f, FLDrdViewOutlineCurrent, 1));
    EXPECT_EQ(getLong(f, FLDrdViewOutlineCurrent), 1);
    EXPECT_EQ(getLong(f, FLDrdViewOutlineAll), 1);
}

TEST_F(ReportDesignField, TheKindOfFieldToAddTakesOnlyKindsTheEditorAdds)
{
    report("rSales", {100});
    fldrepdesign* f = field("rSales");
    fldval kind;
    get(f, FLDrdPropSectionKind, kind);
    EXPECT_TRUE(kind.isNull());
    struct Case {
        int32_t kind;
        bool kept;
    };
    // All cases run on one field, so a refused kind follows a kept one: 3 comes after 6 and must
    // answer NULL, not the earlier 6. 0 is a kept value and is distinct from NULL.
    for (const Case& c : {Case{6, true}, Case{3, false}, Case{64, true}, Case{14, true}, Case{12, false}, Case{0, true}}) {
        // The assignment succeeds even for a kind that is not kept; only reading the property back
        // shows the difference.
        ASSERT_TRUE(setLong(f, FLDrdPropSectionKind, c.kind));
        fldval now;
        get(f, FLDrdPropSectionKind, now);
        EXPECT_EQ(now.isNull(), !c.kept) << c.kind;
        if (c.kept) {
            EXPECT_EQ(now.getLong(), c.kind);
        }
    }
}

TEST_F(ReportDesignField, WithTheProxySetPropertiesAreThoseOfTheSelectedReportFields)
{
    const CLASSREF sales = report("rSales", {100, 2000, 2000});
    fldrepdesign* f = field("rSales");
    ASSERT_NE(editorOf(f), nullptr);
    int error = 0;
    // The field numbers are looked up by kind instead of being assumed, and the format used for it
    // is gone before the properties are read.
    std::vector<int> texts;
    {
        wrfmt format(lib, sales.number, true, &error);
        for (WRFMTsetCurrentField(format, 0); WRFMTnextField(format);)
            if (format.fieldKind() == REPkindTextObject)
                texts.push_back(format.currentField());
    }
    ASSERT_EQ(texts.size(), 3u);
    fldval on;
    on.setLong(1);
    fldval can;
    ASSERT_TRUE(FLDattribute(f, FLDrdPropProxy, FLDopCanAssign, nullptr, can));
    EXPECT_EQ(can.getLong(), 1);
    ASSERT_TRUE(set(f, FLDrdPropProxy, on));
    EXPECT_TRUE(f->proxying());

    // Nothing selected: nothing to answer for.
    select(sales, {});
    // The current field is cleared along with the selection, so that neither can supply a field to
    // answer for.
    editorOf(f)->body->layout.current = 0;
    fldval size;
    get(f, WRpropFontSize, size);
    EXPECT_TRUE(size.isNull());

    // Two fields that agree give their value; once they differ, an empty text.
    select(sales, {texts[0], texts[1]});
    get(f, WRpropFontSize, size);
    ASSERT_FALSE(size.isNull());
    const std::string common = textOf(size);
    EXPECT_NE(common, "");
    fldval bigger, result;
    // Four more than the shared size, so the two are sure to differ: if both had 10, the first
    // would get 14 and the second would stay at 10.
    bigger.setLong(std::stoi(common) + 4);
    {
        wrfmt format(lib, sales.number, true, &error);
        // Changes the field through the format and not through the proxy, because an assignment by
        // the proxy would reach both selected fields and leave them equal.
        ASSERT_TRUE(format.fieldAttribute(texts[0], WRpropFontSize, FLDopAssign, 0, &bigger, result));
        format.saveClass(true);
    }
    fldval differing;
    get(f, WRpropFontSize, differing);
    // An empty text that is not NULL means the fields disagree; NULL is kept for there being
    // nothing to answer for.
    EXPECT_FALSE(differing.isNull());
    EXPECT_EQ(textOf(differing), "");

    // An assignment goes to every selected field, and they agree again.
    ASSERT_TRUE(setLong(f, WRpropFontSize, 12));
    fldval after;
    get(f, WRpropFontSize, after);
    EXPECT_EQ(textOf(after), "12");
    // The third field was not selected and keeps its size.
    select(sales, {texts[2]});
    fldval third;
    get(f, WRpropFontSize, third);
    EXPECT_EQ(textOf(third), common);

    // A property report fields do not have answers NULL.
    fldval left;
    get(f, WRpropLeft, left);
    EXPECT_TRUE(left.isNull());

    // The proxy itself stays the field's; without it the field answers for itself.
    EXPECT_EQ(getLong(f, FLDrdPropProxy), 1);
    ASSERT_TRUE(setLong(f, FLDrdPropProxy, 0));
    // The 0 is the left edge of the rectangle given in field(), so the answer now comes from the
    // design field and not from a report field.
    EXPECT_EQ(getLong(f, FLDpropLeft), 0);
}

TEST_F(ReportDesignField, TheOwnClassGoesWithTheField)
{
    fldrepdesign* f = field("rNone");
    ASSERT_TRUE(f->showsOwnClass());
    const CLASSREF own = f->shownClass();
    ASSERT_TRUE(CLASSREF::exists(own));
    ASSERT_NE(editorOf(f), nullptr);
    // Deleted ahead of its window. The reference in own is a copy, so it can still be checked once
    // the field is gone.
    delete f;
    EXPECT_FALSE(CLASSREF::exists(own));
}

TEST_F(ReportDesignField, TheEditorFollowsTheFieldsSize)
{
    report("rSales", {100});
    fldrepdesign* f = field("rSales");
    repdesignwin* e = editorOf(f);
    ASSERT_NE(e, nullptr);
    WNDsetWindowPos(FLDgetHwnd(f), 0, 5, 5, 420, 250, os::swp::noZOrder);
    qrect r;
    // The edges are inclusive, so a width is right less left plus 1; the same holds for the
    // height.
    FLDgetRectInParent(e, r);
    EXPECT_EQ(r.right - r.left + 1, 420);
    EXPECT_EQ(r.bottom - r.top + 1, 250);
    // Only the width is compared for the body inside the editor; its height is left open.
    FLDgetRectInParent(e->body, r);
    EXPECT_EQ(r.right - r.left + 1, 420);
}
