// The sort fields dialog of a report design window on the headless display: one dialog per
// window, the grid's texts, the criterion panes by the row field's type, the checks of an edited
// criterion, names resolved as they are typed, saving (criteria dropped with their requests), and
// rows inherited from a superclass.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/services.h"
#include "datafile/threadctx.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "fields/tests/fixture.h"
#include "library/classformat.h"
#include "library/libfile.h"
#include "listfields/celleditors.h"
#include "library/openlibs.h"
#include "platform/xwnd.h"
#include "print/prinums.h"
#include "print/repdesignwin.h"
#include "print/repsortdialog.h"
#include "print/reportfield.h"
#include "print/repsortgrid.h"
#include "print/services.h"
#include "print/tests/document_support.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/wrfmt.h"

namespace {

// The text goes in by its length and is tagged internal, the same tag storedName reads names back
// with, so the two can be compared directly.
str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

// A sort field of a test class: its name and requests, and the criteria (subtotals, new page).
struct sortSpec {
    // The tests fill this by position, so the order of the members matters: {"#1", false, true,
    // false, 0, 100, 5} is a field with a new page request, interval 100 and start 5, and no
    // subtotals.
    std::string name;
    bool subtotals = false, newPage = false, descending = false;
    // There is no member for the start of a subtotal interval; setSorts leaves that number as it
    // was read.
    double subtotalAmount = 0, pageAmount = 0, pageStart = 0;
};

// Gives each test a library of its own in a temporary directory and a message box that needs no
// user. The usual course is make for a class, open for its dialog, edits on the dialog, then
// stored, storedName or storedInherited to see what reached the library.
class SortDialog : public ::testing::Test {
public:
    void SetUp() override
    {
        // Taken before the layers are registered, so that TearDown can put back the table as it
        // was before this test.
        services = PRIserviceTable();
        APPregisterLayers();
        ASSERT_EQ(DMstart(), 0);
        frame = fldtest::startDisplay();
        savedCore = SVCserviceTable();
        // The replacement starts as a copy, so that just the message box differs from the table in
        // use.
        SVCservices core = savedCore;
        // A refused entry would otherwise wait for an answer. The box is counted and answered with
        // true; it refers to this fixture, so the saved table has to be back before the fixture
        // goes.
        core.commands.messageBox = [this](const strxxx&, int, int) {
            ++boxes;
            return true;
        };
        SVCsetServices(core);
        // Fills in both dir and lib; TearDown closes the library before it removes the directory.
        ASSERT_EQ(PRTcreateLibrary("repsort-XXXXXX", "sort.lbs", dir, lib), 0);
    }
    void TearDown() override
    {
        // Design windows close first, while the display and the library they work on are still
        // there.
        xwnd* o = nullptr;
        while (XWNDnextWindow(o))
            if (auto* w = dynamic_cast<repdesignwin*>(o->rootField)) {
                REPcloseDesignWindow(w);
                // Closing takes windows out of the list being walked, so the walk starts again
                // from the front. It ends when a whole pass finds no design window.
                o = nullptr;
            }
        fldtest::stopDisplay();
        SVCsetServices(savedCore);
        APPcloseAllLibraries(true, true);
        DMstop();
        PRIsetServices(services);
        // With an error code given, a directory that can't be removed doesn't throw out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A report class with a record section and the sort fields given, under a superclass when
    // one is named (it then inherits every property it can, its sort fields too).
    CLASSREF make(const std::string& name, const std::vector<sortSpec>& sorts, const std::string& super = "")
    {
        CLASSREF ref;
        ref.library = lib;
        EXPECT_EQ(lib->createClass(internal(name), 3, ref.number), 0);
        {
            // The block ends this format's life before setSorts opens another one on the same
            // class.
            int error = 0;
            wrfmt f(lib, ref.number, true, &error);
            EXPECT_EQ(error, 0);
            EXPECT_EQ(WRFMTaddField(f, REPkindMarker, true, 0, 100, 12, 1000, 0), 0);
            // Applies to the marker just added, so each section has to be set before the next
            // marker is added.
            f.setFieldLong(WRfldSection, REPsecRecord);
            EXPECT_EQ(WRFMTaddField(f, REPkindMarker, true, 2, 100, 12, 1000, 0), 0);
            f.setFieldLong(WRfldSection, REPsecEnd);
            f.saveClass(true);
        }
        // The class's own rows are stored before the superclass is named, so inheriting starts
        // from a complete class.
        setSorts(ref, sorts);
        if (!super.empty()) {
            fldvalbuf v;
            v.setChar(internal(super), 0);
            EXPECT_EQ(lib->writeClassColumn(ref.number, LIBcolSuperclass, v), 0);
            int error = 0;
            // The caller owns the format returned; the pointer frees it at the end of the block,
            // after the save.
            std::unique_ptr<APPFMT> f(APPFMTnewFormatForClass(lib, ref.number, error));
            EXPECT_EQ(error, 0);
            // The list names the properties to leave out; empty, it leaves out none.
            f->inheritAllBut({});
            f->saveClass(true);
        }
        return ref;
    }
    // Writes the given rows over the first entries of the class and leaves later entries as they
    // are. It returns nothing because ASSERT_EQ can be used just in functions returning void.
    void setSorts(const CLASSREF& ref, const std::vector<sortSpec>& sorts)
    {
        int error = 0;
        wrfmt f(lib, ref.number, true, &error);
        WRFMTreportProps props;
        // Read first, so that writing the properties back keeps whatever is not set here.
        WRFMTgetReportProperties(f, props);
        for (std::size_t i = 0; i < sorts.size(); ++i) {
            const sortSpec& s = sorts[i];
            // Entries count from 1, as the dialog's rows do: sorts[0] goes to entries[1].
            WRFMTreportEntry& e = props.entries[i + 1];
            fldvalbuf stored;
            // An entry holds a reference, not the typed text, so the format first turns the name
            // into a stored value.
            ASSERT_EQ(f.setValueName(stored, reinterpret_cast<const unsigned char*>(s.name.data()),
                                     std::int32_t(s.name.size())),
                      0);
            e.reference = WRFMTvalueOf(stored);
            e.flags[0] = s.descending;
            // The flags do not follow the grid's columns: new page is flag 2 and subtotals flag 3,
            // while the grid shows subtotals in column 5 and new page in column 6.
            e.flags[2] = s.newPage;
            e.flags[3] = s.subtotals;
            // Numbers come in pairs of amount and start: 0 and 1 for subtotals, 2 and 3 for the
            // new page. Number 1 is not set here.
            e.numbers[0] = s.subtotalAmount;
            e.numbers[2] = s.pageAmount;
            e.numbers[3] = s.pageStart;
        }
        WRFMTsetReportProperties(f, props);
        f.saveClass(true);
    }
    // Opens the class anew, so it tells what was saved and not what an open dialog holds in its
    // own props.
    WRFMTreportProps stored(const CLASSREF& ref)
    {
        int error = 0;
        wrfmt f(ref.library, ref.number, true, &error);
        WRFMTreportProps props;
        WRFMTgetReportProperties(f, props);
        return props;
    }
    // The way back from setSorts: the reference of entry n, counted from 1, is put into a value
    // and the format gives its name. An entry without a reference gives an empty string.
    std::string storedName(const CLASSREF& ref, int n)
    {
        int error = 0;
        wrfmt f(ref.library, ref.number, true, &error);
        WRFMTreportProps props;
        WRFMTgetReportProperties(f, props);
        fldvalbuf v;
        WRFMTsetValue(v, props.entries[n].reference);
        str255 name;
        f.getValueName(&v, name);
        return std::string(name.cstring(STRtagInternal), std::size_t(name.length()));
    }
    bool storedInherited(const CLASSREF& ref, int n)
    {
        int error = 0;
        wrfmt f(ref.library, ref.number, true, &error);
        // Each row has an inheritance property of its own, found by adding the row's number, from
        // 1, to the base.
        return f.isInherited(REPpropSortInheritedBase + n);
    }
    // The dialog of a class's design window, opened.
    repsortdialog* open(const CLASSREF& cls)
    {
        // Any step that fails gives null, so callers check the result before using it. The design
        // window is kept in the fixture's window for the tests that close it or look into it.
        if (REPopenDesignWindow(cls) != 0)
            return nullptr;
        window = REPfindDesignWindow(cls);
        if (!window || REPopenSortDialog(*window) != 0)
            return nullptr;
        return REPfindSortDialog(*window);
    }
    // Takes grid rows, not sort rows: grid row 1 is the header and column 1 the row's number, so
    // the name of sort row 2 is cell(d, 3, 2). A null value reads "<null>", which keeps it apart
    // from an empty text.
    static std::string cell(repsortdialog* d, int row, int column)
    {
        fldval v;
        d->grid->getCellText(row, column, v);
        if (v.isNull())
            return "<null>";
        str255 t;
        v.getChar(t);
        return std::string(t.cstring(STRtagOs), std::size_t(t.length()));
    }
    // The pane fields shown, of 21 to 26 and 31 to 36.
    static std::vector<int> shown(repsortdialog* d)
    {
        // A field's number is its pane's base plus its part: 25 is the count of characters for
        // subtotals, 33 the interval for the new page. The result comes in ascending order, as the
        // tests' lists are written.
        std::vector<int> out;
        for (int base : {REPpaneSubtotals, REPpaneNewPage})
            for (int part = REPpaneLabel; part <= REPpaneStartLabel; ++part)
                if (d->paneShown(base + part))
                    out.push_back(base + part);
        return out;
    }
    static int dialogs()
    {
        int n = 0;
        xwnd* o = nullptr;
        while (XWNDnextWindow(o))
            n += dynamic_cast<repsortdialog*>(o->rootField) != nullptr;
        return n;
    }

    PRIservices services;
    SVCservices savedCore;
    // Message boxes asked for since SetUp.
    int boxes = 0;
    os::Win frame = 0;
    std::string dir;
    tqappfile* lib = nullptr;
    // Set by open and replaced by its next call; the fixture doesn't own it.
    repdesignwin* window = nullptr;
};

TEST_F(SortDialog, OpensOncePerDesignWindowAndShowsTheClassesSortFields)
{
    const CLASSREF cls = make("rSorts", {{"#S1", true, false, true}, {"#1", false, true}});
    repsortdialog* d = open(cls);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(REPopenSortDialog(*window), 0);
    EXPECT_EQ(dialogs(), 1) << "a second opening brings the first dialog to the front";
    EXPECT_EQ(REPfindSortDialog(*window), d);
    EXPECT_EQ(d->kind, REPkindSortDialog);

    const std::vector<std::string> header = {cell(d, 1, 2), cell(d, 1, 3), cell(d, 1, 4), cell(d, 1, 5), cell(d, 1, 6)};
    EXPECT_EQ(header, (std::vector<std::string>{"Field", "Descending", "Ignore case", "Subtotals", "New page"}));
    EXPECT_EQ(cell(d, 2, 1), "1");
    EXPECT_EQ(cell(d, 10, 1), "9");
    EXPECT_EQ(cell(d, 2, 2), "#S1");
    EXPECT_EQ(cell(d, 2, 3), "True") << "descending";
    EXPECT_EQ(cell(d, 2, 5), "True") << "subtotals";
    EXPECT_EQ(cell(d, 2, 6), "False") << "new page";
    EXPECT_EQ(cell(d, 3, 2), "#1");
    EXPECT_EQ(cell(d, 3, 6), "True");
    EXPECT_EQ(cell(d, 4, 2), "<null>") << "an empty name shows nothing";
    // The dialog counts sort rows from 1, so this is the row the grid shows as its row 2.
    EXPECT_EQ(d->currentRow, 1);

    // Closing the design window takes the dialog with it.
    REPcloseDesignWindow(window);
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(SortDialog, ThePanesOfTheCurrentRowFollowItsRequestsAndTheTypeOfItsField)
{
    // The five rows cover a character, a number, a date and a time field with one request each,
    // and a field with none. The 3 is the count for subtotals, the 100 and 5 the new page's
    // interval and start.
    const CLASSREF cls = make("rPanes", {{"#S1", true, false, false, 3},
                                         {"#1", false, true, false, 0, 100, 5},
                                         {"#D", true},
                                         {"#T", false, true},
                                         {"#S2"}});
    repsortdialog* d = open(cls);
    ASSERT_NE(d, nullptr);
    struct row {
        int row;
        std::vector<int> panes;
    };
    const std::vector<row> rows = {
        {1, {21, 25}},              // character, subtotals: the count of characters
        {2, {31, 33, 34, 36}},      // number, new page: interval and start
        {3, {21, 22}},              // date, subtotals: the groupings
        {4, {31, 32}},              // time, new page
        {5, {}},                    // neither request
        {6, {}},                    // no field
    };
    for (const row& r : rows) {
        // The panes belong to the current row, so it has to be set before they are read.
        d->setCurrentRow(r.row);
        EXPECT_EQ(shown(d), r.panes) << "row " << r.row;
    }
    d->setCurrentRow(1);
    EXPECT_EQ(d->paneText(25), "3");
    EXPECT_EQ(d->paneText(21), "Characters compared");
    d->setCurrentRow(2);
    // An interval shows with twelve decimals, while the count of characters above shows as a whole
    // number.
    EXPECT_EQ(d->paneText(33), "100.000000000000");
    EXPECT_EQ(d->paneText(34), "5.000000000000");
    d->setCurrentRow(3);
    const std::vector<std::string> dates = d->paneLines(22);
    ASSERT_EQ(dates.size(), 15u) << "a date-only field offers only the date groupings";
    EXPECT_EQ(dates[1], "Day");
    EXPECT_EQ(d->paneLine(22), 1) << "code 0, each value";
    d->setCurrentRow(4);
    EXPECT_EQ(d->paneLines(32).size(), 7u) << "a time-only field offers the time groupings";
}

TEST_F(SortDialog, GroupingLinesAndCodesMapByTheDatesSubtype)
{
    struct c {
        int subtype, code, line;
    };
    for (const c& x : std::vector<c>{{1, 0, 1}, {1, 7, 2}, {1, 20, 15}, {6, 0, 1}, {6, 6, 7}, {4, 0, 1}, {4, 6, 7},
                                     {4, 7, 8}, {4, 20, 21}}) {
        EXPECT_EQ(REPgroupingLine(x.subtype, x.code), x.line) << x.subtype << " " << x.code;
        EXPECT_EQ(REPgroupingCode(x.subtype, x.line), x.code) << x.subtype << " " << x.line;
    }
}

TEST_F(SortDialog, EditedCriteriaAreCheckedByTypeAndStoredOnlyWhenTheyPass)
{
    const CLASSREF cls = make("rCheck", {{"#S1", true}, {"#L", true}, {"#1", true}, {"#D", true}});
    repsortdialog* d = open(cls);
    ASSERT_NE(d, nullptr);
    struct c {
        int row;
        int field;
        std::string text;
        bool accepted;
        int message;
        double amount, start;
    };
    // The cases run in order on one dialog and build on each other: a refused text leaves the
    // amount stored before it, so "x" in row 3 still finds 2.5, and the start 7 in row 2 leaves
    // the interval at 100. For characters 70 passes and 71 and -1 do not.
    const std::vector<c> cases = {
        {1, 25, "71", false, REPtextCharsRange, 0, 0},
        {1, 25, "-1", false, REPtextCharsRange, 0, 0},
        {1, 25, "", false, REPtextNotAnInteger, 0, 0},
        {1, 25, "abc", false, REPtextNotAnInteger, 0, 0},
        {1, 25, "70", true, 0, 70, 0},
        {1, 25, "3", true, 0, 3, 0},
        {2, 23, "2.5", false, REPtextNotAnInteger, 0, 0},  // an integer field takes whole numbers
        {2, 23, "100", true, 0, 100, 0},
        {2, 24, "7", true, 0, 100, 7},
        {3, 23, "2.5", true, 0, 2.5, 0},
        {3, 23, "x", false, REPtextNotANumber, 2.5, 0},
    };
    for (const c& x : cases) {
        d->setCurrentRow(x.row);
        d->setPaneText(x.field, x.text);
        // Cleared for each case, or an accepted text would show the message of the refusal before
        // it.
        d->lastMessage = 0;
        // The check reads the text from the pane field, so the row and the text have to be set
        // first.
        EXPECT_EQ(d->checkCriterion(x.row, x.field, FLDevForward), x.accepted) << x.row << " '" << x.text << "'";
        EXPECT_EQ(d->lastMessage, x.message) << x.row << " '" << x.text << "'";
        EXPECT_DOUBLE_EQ(d->props.entries[x.row].numbers[0], x.amount) << x.row << " '" << x.text << "'";
        EXPECT_DOUBLE_EQ(d->props.entries[x.row].numbers[1], x.start) << x.row << " '" << x.text << "'";
    }
    EXPECT_FALSE(d->checkCriterion(1, 23, FLDevForward)) << "a character field has no interval";

    // The change event of a pane field is refused through the dialog, as the user would meet it.
    d->setCurrentRow(1);
    d->setPaneText(25, "99");
    fldbasic* count = d->paneField(25);
    fldevent event(FLDevForward, count, nullptr, nullptr, FLDgetHwnd(count), true, 0, nullptr);
    qevent* result = nullptr;
    d->handleChildEvent(count, event, result);
    // A refusal is told through the result, which is pointed at the empty event. The 99 is not
    // stored: row 1 still saves 3 below.
    EXPECT_EQ(result, &EVTemptyEvent);
    EXPECT_EQ(d->lastMessage, REPtextCharsRange);

    // A date-only field's line 2 is the same day, code 7, and saving stores it.
    d->setCurrentRow(4);
    d->setPaneLine(22, 2);
    EXPECT_TRUE(d->checkCriterion(4, 22, FLDevClick));
    d->save();
    // A grouping's code is kept in the same number as a count or an interval; which one it is
    // follows from the field's type.
    EXPECT_DOUBLE_EQ(stored(cls).entries[4].numbers[0], 7);
    EXPECT_DOUBLE_EQ(stored(cls).entries[1].numbers[0], 3);
    EXPECT_GT(boxes, 0) << "the refusals were shown";
}

TEST_F(SortDialog, SavingWritesTheRowsBackAndDropsTheCriteriaOfRequestsTurnedOff)
{
    // Row 1 has both requests, with 3 for subtotals and 5 for the new page, so that turning one
    // off shows whether the other's number survives.
    const CLASSREF cls = make("rSave", {{"#S1", true, true, false, 3, 5, 0}, {"#S2", true, false, false, 4}});
    repsortdialog* d = open(cls);
    ASSERT_NE(d, nullptr);
    // Edits are given by sort row, from 1, and as the text the cell would hold; the case of a yes
    // or no text doesn't matter, as the next line shows.
    EXPECT_TRUE(d->cellEdited(1, REPsortColSubtotals, "False"));
    EXPECT_TRUE(d->cellEdited(2, REPsortColDescending, "true"));
    EXPECT_FALSE(d->cellEdited(2, REPsortColNewPage, "maybe")) << "a flag takes only the yes or no text";
    EXPECT_TRUE(d->cellEdited(3, REPsortColName, "#s3")) << "typed in any case";
    EXPECT_EQ(d->rowName(3), "#S3") << "written back in its canonical form";
    d->lastMessage = 0;
    EXPECT_FALSE(d->cellEdited(4, REPsortColName, "#S3 +"));
    EXPECT_EQ(d->lastMessage, REPtextNotADataName);
    EXPECT_EQ(d->rowName(4), "") << "a refused name is not kept";
    EXPECT_TRUE(d->cellEdited(2, REPsortColName, "")) << "an empty name clears the row";
    // Clearing and retyping the name keeps the rest of the row: the descending flag set above and
    // the 4 are still there after saving.
    EXPECT_TRUE(d->cellEdited(2, REPsortColName, "#S2"));

    // Saving happens when the confirming button is pressed; the dialog closes then.
    fldbasic* ok = WNDfieldByNumber(d, REPsortOkNumber);
    ASSERT_NE(ok, nullptr);
    const qkey none;
    ok->mouseEvent(FLDgetHwnd(ok), FLDmLeftDown, none, qpoint{5, 5}, true);
    // The button acts on a press and release inside it, so both are sent. The dialog closes on
    // this, so from here the test asks the library and no longer uses d.
    ok->mouseEvent(FLDgetHwnd(ok), FLDmLeftUp, none, qpoint{5, 5}, true);
    EXPECT_EQ(dialogs(), 0);

    const WRFMTreportProps p = stored(cls);
    EXPECT_FALSE(p.entries[1].flags[3]) << "subtotals off";
    EXPECT_DOUBLE_EQ(p.entries[1].numbers[0], 0) << "its criterion goes with it";
    EXPECT_TRUE(p.entries[1].flags[2]);
    EXPECT_DOUBLE_EQ(p.entries[1].numbers[2], 5) << "the new page keeps its own";
    EXPECT_TRUE(p.entries[2].flags[0]);
    EXPECT_DOUBLE_EQ(p.entries[2].numbers[0], 4);
    EXPECT_EQ(storedName(cls, 3), "#S3");
    EXPECT_EQ(storedName(cls, 4), "");
    EXPECT_TRUE(p.entries[4].reference.bytes.empty());
}

TEST_F(SortDialog, AnInheritedRowKeepsTheSuperclassesSortFieldUntilItIsOverridden)
{
    const CLASSREF base = make("rBase", {{"#S1", true}});
    const CLASSREF sub = make("rSub", {}, "rBase");
    {
        repsortdialog* d = open(sub);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->inheritedRows[1]) << "nothing stored to inherit yet";
        EXPECT_TRUE(d->contextMarked(1, REPsortCmdOwn));
        // A right press on row 1 offers the two lines, the row's state marked; the second is chosen.
        const FLDservices saved = FLDserviceTable();
        FLDservices fake = saved;
        std::vector<FLDpopupLine> offered;
        // Stands in for the popup menu: it keeps the lines offered and answers 2, the second line
        // counted from 1. It writes to a local of this block, so the saved services go back before
        // the block ends.
        fake.trackPopupLines = [&offered](const std::vector<FLDpopupLine>& lines, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t) {
            offered = lines;
            return 2;
        };
        FLDsetServices(fake);
        std::int32_t x = 0, y = 0;
        repsortgrid* g = d->grid;
        // The middle of row 1's name cell.
        for (std::int32_t py = 0; py < 200 && !y; ++py) {
            std::int32_t column = 0, row = 0;
            if (g->cellAt(qpoint{40, py}, column, row) && row == 2)
                x = 40, y = py;
        }
        ASSERT_GT(y, 0);
        g->mouseEvent(g->fieldWindow, FLDmRightDown, qkey{}, qpoint{x, y}, true);
        FLDsetServices(saved);
        ASSERT_EQ(offered.size(), 2u);
        EXPECT_TRUE(offered[0].checked) << "the class's own, as the row is";
        EXPECT_FALSE(offered[1].checked);
        EXPECT_TRUE(d->inheritedRows[1]);
        EXPECT_TRUE(d->contextMarked(1, REPsortCmdInherit));
        EXPECT_EQ(d->rowName(1), "#S1");
        EXPECT_TRUE(d->rowFlag(1, REPsortColSubtotals));
        EXPECT_EQ(d->currentRow, 2) << "the row after the changed one";
        EXPECT_EQ(d->grid->cellBackColour(2, 2), REPcolourInherited);
        d->save();
        REPcloseDesignWindow(window);
    }
    EXPECT_EQ(storedName(sub, 1), "#S1");
    EXPECT_TRUE(storedInherited(sub, 1));

    // The superclass changes after the subclass has saved its inherited row, to tell a stored copy
    // from a name looked up anew.
    setSorts(base, {{"#S2", false}});
    {
        repsortdialog* d = open(sub);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->inheritedRows[1]);
        EXPECT_EQ(d->rowName(1), "#S1") << "the copy taken stays";
        // Ending the inheritance changes the row's state and not its contents: the name taken from
        // the superclass becomes the class's own.
        d->setInherited(1, false);
        EXPECT_FALSE(d->inheritedRows[1]);
        EXPECT_EQ(d->rowName(1), "#S1");
        d->save();
        REPcloseDesignWindow(window);
    }
    EXPECT_FALSE(storedInherited(sub, 1));
    EXPECT_EQ(storedName(sub, 1), "#S1");
}

TEST_F(SortDialog, NamesTypedIntoTheGridAreResolvedWhenTheCellIsLeft)
{
    const CLASSREF cls = make("rTyped", {{"#S1", true}, {"#1", false, true}});
    repsortdialog* d = open(cls);
    ASSERT_NE(d, nullptr);
    repsortgrid* g = d->grid;
    auto press = [g](const qkey& k) { g->keyEvent(g->fieldWindow, FLDmKeyDown, k, true); };
    auto type = [&](const std::string& text) {
        for (char c : text)
            press(qkey::qkeyChar(std::uint8_t(c), false, false, false));
    };
    const qkey tab = qkey::qkeyVirtual(VCHtab, false, false, false);
    const qkey down = qkey::qkeyVirtual(VCHdown, false, false, false);
    // Gives the grid the focus, which opens its editor on the first name cell: grid row 2, column
    // 2.
    g->becomeHot();
    ASSERT_EQ(g->currentRow, 2);
    ASSERT_EQ(g->currentColumn, 2);
    EXPECT_EQ(g->editor->str(), "#S1");
    EXPECT_EQ(shown(d), (std::vector<int>{21, 25}));

    press(down);
    EXPECT_EQ(d->currentRow, 2) << "the panes follow the grid's row";
    EXPECT_EQ(shown(d), (std::vector<int>{31, 33, 34, 36}));

    press(down);
    type("#s4");
    // Leaving the cell is what resolves the name: "#s4" becomes "#S4" in the dialog's row and in
    // the grid.
    press(tab);
    EXPECT_EQ(d->rowName(3), "#S4");
    EXPECT_EQ(cell(d, 4, 2), "#S4");

    press(down);  // row 4, the descending column
    // The tab before moved on to the descending column; this one goes back to the names, so the
    // text lands in column 2.
    press(qkey::qkeyVirtual(VCHtab, true, false, false));
    type("#S3 +");
    d->lastMessage = 0;
    press(tab);
    EXPECT_EQ(d->lastMessage, REPtextNotADataName);
    EXPECT_EQ(d->rowName(4), "");
    // Grid row 5 is sort row 4: the tab did not move on, and the user can correct the text where
    // it stands.
    EXPECT_EQ(g->currentRow, 5) << "the refused cell keeps the editor";
    EXPECT_EQ(g->currentColumn, 2);
}

TEST_F(SortDialog, ClosingTheDialogOrItsDesignWindowSavesTheRowsAndKeepsOtherReportSettings)
{
    const CLASSREF cls = make("rClose", {{"#S1", true}});
    repsortdialog* d = open(cls);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->cellEdited(1, REPsortColDescending, "True"));
    XWNDclose(d->windowObject, 1, 0);
    EXPECT_EQ(dialogs(), 0);
    EXPECT_TRUE(stored(cls).entries[1].flags[0]) << "closed by its window: saved";

    d = open(cls);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->cellEdited(1, REPsortColDescending, "False"));
    {
        // A report setting changed while the dialog is open (as the property inspector would).
        int error = 0;
        // A second writer on the same class while the dialog holds rows read earlier. Its save
        // must put just the rows into the properties as they are by then; writing back all it read
        // at opening would undo the 7.
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTreportProps props;
        WRFMTgetReportProperties(f, props);
        props.col5 = 7;
        WRFMTsetReportProperties(f, props);
        f.saveClass(true);
    }
    REPcloseDesignWindow(window);
    EXPECT_EQ(dialogs(), 0);
    EXPECT_FALSE(stored(cls).entries[1].flags[0]) << "closed with the design window: saved too";
    EXPECT_EQ(stored(cls).col5, 7) << "the other setting stays";
}

TEST_F(SortDialog, TheSubtotalMarkersOfTheDesignWindowFollowTheSavedNames)
{
    const CLASSREF cls = make("rCaptions", {{"#S1", true}});
    {
        int error = 0;
        wrfmt f(lib, cls.number, true, &error);
        WRFMTsetCurrentField(f, 0);
        ASSERT_EQ(WRFMTaddField(f, REPkindMarker, true, 0, 100, 12, 1000, 0), 0);
        f.setFieldLong(WRfldSection, REPsecFirstSubHeading);
        f.saveClass(true);
    }
    repsortdialog* d = open(cls);
    ASSERT_NE(d, nullptr);
    auto caption = [this] {
        for (auto& [ident, object] : window->body->objects)
            if (auto* m = dynamic_cast<repsectionmarker*>(object); m && m->sectionType == REPsecFirstSubHeading) {
                str255 t;
                m->captionText(t);
                return std::string(t.cstring(STRtagInternal), std::size_t(t.length()));
            }
        return std::string("<none>");
    };
    EXPECT_EQ(caption(), "Subtotal heading: #S1");
    EXPECT_TRUE(d->cellEdited(1, REPsortColName, "#S2"));
    // The dialog and the design window both stay open here, so the new caption comes from the save
    // and not from opening the window again.
    d->save();
    EXPECT_EQ(caption(), "Subtotal heading: #S2");
}

}  // namespace
