// The report design window over report classes of a real library on the headless display: the
// mandatory sections, the line table and its heights, adding and removing sections, collapsing,
// the collapsed set's stored form, normalising the field order, the window's objects, and an edit
// written back to the class while nothing else changes.
#include "os/printers.h"
#include "os/tests/printserver.h"
#include "print/job.h"
#include "print/printers.h"
#include "print/reportprinter.h"
#include "print/tests/repdesignfixture.h"
#include "windows/services.h"
#include "windows/wrfmt.h"

using namespace repdesigntest;

namespace {

// The rows give fields as kind and line, with m and a number for a section marker of that type, t
// for a text object and p for a picture; the expected lists read kind@line. They are in the
// class's field order, not in line order: a marker that REPensureMandatorySections adds goes to
// the end of the class whatever its line, as m13@0 after m25@5 in the first case. Regrouping is
// left to REPnormaliseFields.
TEST_F(ReportDesign, AClassGetsItsRecordAndEndSectionsWhereTheyBelong)
{
    struct row {
        std::vector<fieldSpec> fields;
        lines expected;
    };
    const row cases[] = {
        // No sections: the end after the last field, the record at line 0 with four lines below.
        {{{"t", 1}, {"t", 3}}, {"t@2", "t@4", "m25@5", "m13@0"}},
        // A subtotal section: the record goes just above it, pushing it down until four lines follow.
        {{{"m1", 0}, {"t", 1}, {"m14", 3}, {"m25", 5}}, {"m1@0", "t@1", "m14@5", "m25@7", "m13@3"}},
        // Both present: nothing changes.
        {{{"m13", 0}, {"t", 1}, {"m25", 2}}, {"m13@0", "t@1", "m25@2"}},
    };
    int n = 0;
    for (const row& c : cases) {
        CLASSREF cls = make("r" + std::to_string(++n), c.fields);
        REPensureMandatorySections(cls);
        EXPECT_EQ(stored(cls), c.expected) << "case " << n;
    }
}

TEST_F(ReportDesign, TheLineTableGivesEachLineItsHeightAndBracketsTheSections)
{
    // Line 2 holds only a picture object (floating), line 4 nothing at all.
    CLASSREF cls = make("r", {{"m1", 0}, {"t", 1}, {"p", 2}, {"m13", 3}, {"m24", 5}, {"t", 6}, {"m25", 7}});
    auto l = layoutOf(cls);
    const int text = REPtextLineHeight(*l, 0), empty = REPemptyLineHeight(*l);
    EXPECT_EQ(heights(*l), (std::vector<int>{16, text, empty, 16, empty, 16, text, 16}));
    EXPECT_EQ(l->lines[3].top, 16 + text + empty);
    EXPECT_EQ(REPtotalHeight(*l), 4 * 16 + 2 * text + 2 * empty);
    // The report heading is bracketed down to just above the end (its partner, totals, closes
    // it); the record section down to the line above the totals.
    EXPECT_EQ(l->lines[0].partner, identOn(*l, 5));
    EXPECT_EQ(l->lines[0].endLine, 6);
    EXPECT_EQ(l->lines[3].endLine, 4);
    EXPECT_EQ(l->present, (1u << 1) | (1u << 13) | (1u << 24) | (1u << 25));

    std::int32_t line = -1, offset = -1;
    REPpointToLine(*l, l->lines[6].top + REPpointsToPixels(*l, 3), line, offset);
    EXPECT_EQ(line, 6);
    EXPECT_EQ(offset, 3);
    REPpointToLine(*l, REPtotalHeight(*l) + 50, line, offset);
    EXPECT_EQ(line, 0) << "below the last line";
    EXPECT_EQ(REPmarkerAt(*l, l->lines[6].top + 1), identOn(*l, 5));
    EXPECT_EQ(REPmarkerAt(*l, l->lines[5].top + 1), 0) << "on a marker line";
    EXPECT_EQ(REPsectionTypeOfLine(*l, 3), REPsecRecord);
    EXPECT_EQ(REPsectionTypeOfLine(*l, 7), REPsecEnd) << "the last line";

    l->viewFlags |= REPviewMarkersHidden;
    // The heights are stored in the table, so a changed view flag takes effect when the table is
    // built again.
    REPbuildLineTable(*l, false);
    EXPECT_EQ(heights(*l), (std::vector<int>{0, text, empty, 0, empty, 0, text, 0}))
        << "hidden markers take no room";
}

TEST_F(ReportDesign, AddingASectionPutsItAboveTheNextHigherTypeWithThreeEmptyLines)
{
    CLASSREF cls = make("r", {{"m4", 0}, {"t", 1}, {"m6", 2}, {"t", 3}, {"m13", 4}, {"t", 5}, {"m25", 6}});
    auto l = layoutOf(cls);
    ASSERT_TRUE(REPsetSection(*l, 5, true));
    EXPECT_EQ(stored(cls), (lines{"m4@0", "t@1", "m5@2", "m6@6", "t@7", "m13@8", "t@9", "m25@10"}));
    EXPECT_FALSE(REPsetSection(*l, 5, true)) << "a class has one marker of each type";
}

TEST_F(ReportDesign, RemovingASectionJoinsItsLinesToTheNextOrThePreviousSection)
{
    const std::vector<fieldSpec> fields = {{"m2", 0}, {"t", 1}, {"m13", 2}, {"t", 3}, {"m24", 4}, {"t", 5}, {"m25", 6}};
    {
        // The first section: the record marker moves up into its place.
        CLASSREF cls = make("r1", fields);
        auto l = layoutOf(cls);
        ASSERT_TRUE(REPsetSection(*l, REPsecPageHeader, false));
        EXPECT_EQ(stored(cls), (lines{"m13@0", "t@1", "t@2", "m24@3", "t@4", "m25@5"}));
    }
    {
        // A later section whose lines hold fields: only its marker line goes.
        CLASSREF cls = make("r2", fields);
        auto l = layoutOf(cls);
        ASSERT_TRUE(REPsetSection(*l, REPsecTotals, false));
        EXPECT_EQ(stored(cls), (lines{"m2@0", "t@1", "m13@2", "t@3", "t@4", "m25@5"}));
    }
    // Three refusals on one class: two mandatory sections and one type the class does not have.
    // The fields are compared at the end because a refusal must leave no trace.
    CLASSREF cls = make("r3", fields);
    auto l = layoutOf(cls);
    EXPECT_FALSE(REPsetSection(*l, REPsecRecord, false));
    EXPECT_FALSE(REPsetSection(*l, REPsecEnd, false));
    EXPECT_FALSE(REPsetSection(*l, REPsecReportHeading, false)) << "no such section";
    EXPECT_EQ(stored(cls), (lines{"m2@0", "t@1", "m13@2", "t@3", "m24@4", "t@5", "m25@6"}));
}

TEST_F(ReportDesign, CollapsingASectionHidesItsLinesAndAPositionMarkerOnlyItsOwn)
{
    CLASSREF cls = make("r", {{"m4", 0}, {"t", 1}, {"m26", 2}, {"t", 3}, {"m13", 4}, {"t", 5}, {"m26", 6}, {"t", 7},
                              {"m26", 8}, {"t", 9}, {"m25", 10}});
    auto l = layoutOf(cls);
    REPtoggleCollapse(*l, identOn(*l, 0), true);
    EXPECT_EQ(hidden(*l), (std::vector<int>{1, 2, 3})) << "down to the record marker, the position marker within";
    EXPECT_TRUE(l->lines[0].flags & REPlineCollapsed);
    EXPECT_EQ(l->lines[1].height, 0);
    REPtoggleCollapse(*l, identOn(*l, 0), false);
    REPtoggleCollapse(*l, identOn(*l, 6), true);
    EXPECT_EQ(hidden(*l), (std::vector<int>{7})) << "only to the next marker of any type";
}

TEST_F(ReportDesign, TheCollapsedSetIsStoredBigEndianAndDropsWhatNoLongerApplies)
{
    repcollapsedset set;
    set.set(4, 0, 0, true);
    // Position markers can occur more than once in a class, so they are kept as entries of an
    // ident and a third number, while a type such as 4 needs a single bit of the mask.
    set.set(REPsecPosition, 1007, 0, true);
    set.set(REPsecPosition, 1009, 2, true);
    set.set(REPsecPosition, 1007, 0, true);  // once only
    const std::string bytes = set.encode();
    // The length is passed explicitly because the text starts with a zero byte, where a plain C
    // string would end. 24 is 8 bytes in front plus 8 for each of the two position entries;
    // setting 1007 a second time added none.
    const std::string expected("\x00\x00\x00\x10\x00\x00\x00\x02\x00\x00\x03\xef\x00\x00\x03\xf1"
                               "\x00\x00\x00\x00\x00\x00\x00\x02",
                               24);
    EXPECT_EQ(bytes, expected);
    repcollapsedset back;
    ASSERT_TRUE(back.decode(bytes));
    EXPECT_TRUE(back.holds(REPsecPosition, 1009, 2));
    // The third number is part of the key: 1009 was set with 2, so asking with 0 finds nothing.
    EXPECT_FALSE(back.holds(REPsecPosition, 1009, 0));
    EXPECT_EQ(back.capacity, 128);
    EXPECT_FALSE(back.decode(bytes.substr(0, 20))) << "a count that the block does not hold";
    // The count claims far more entries than these eight bytes can hold, and their size in bytes
    // would not fit 32 bits, so decode has to refuse it before using it as a length.
    EXPECT_FALSE(back.decode(std::string("\x00\x00\x00\x01\x7f\xff\xff\xff", 8)));

    // Saving keeps only bits of present types and own position markers.
    CLASSREF cls = make("r", {{"m4", 0}, {"m26", 1}, {"m13", 2}, {"m25", 3}});
    auto l = layoutOf(cls);
    l->collapsed = std::make_unique<repcollapsedset>();
    l->collapsed->set(4, 0, 0, true);
    l->collapsed->set(2, 0, 0, true);  // no page header in the class
    l->collapsed->set(REPsecPosition, identOn(*l, 1), 0, true);
    l->collapsed->set(REPsecPosition, 77, 1, true);  // an inherited one
    REPsaveCollapsed(*l);
    // A second layout over the same class starts without a set, so what it loads must come from
    // the stored form. Bit 2 is gone for want of a page header, and ident 77 because it is not one
    // of the class's own, which leaves bit 4 and one ident.
    REPlayout again;
    again.real = again.edited = cls;
    REPloadCollapsed(again);
    ASSERT_TRUE(again.collapsed);
    EXPECT_EQ(again.collapsed->mask, 1u << 4);
    EXPECT_EQ(again.collapsed->idents, (std::vector<std::int32_t>{identOn(*l, 1)}));
}

TEST_F(ReportDesign, NormalisingRegroupsTheFieldsAndSortsEachRun)
{
    // The record section is listed before the heading, a second record marker follows, the text
    // objects of line 2 are out of reading order and a picture stands between them.
    CLASSREF cls = make("r", {{"m13", 2}, {"t", 3, 500}, {"p", 3}, {"t", 3, 200}, {"m13", 4}, {"t", 2, 100, 4},
                              {"m1", 0}, {"t", 1}, {"m25", 5}});
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    EXPECT_TRUE(REPnormaliseFields(f, nullptr, 0));
    // The picture keeps its place before the positioned fields of its run.
    EXPECT_EQ(stored(cls), (lines{"m1@0", "t@1", "m13@2", "p@3", "t@2", "t@3", "t@3", "m25@5"}));
    std::vector<int> lefts;
    // Setting field 0 puts the cursor before the first field, as fields count from 1, so the first
    // WRFMTnextField lands on field 1. The other loops over a class's fields start the same way.
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
        if (f.fieldKind() == REPkindTextObject)
            lefts.push_back(f.fieldLong(WRfldLeft));
    EXPECT_EQ(lefts, (std::vector<int>{100, 100, 200, 500})) << "same line and offset: by the left edge";
    // The result says whether anything was changed, so a second run over the sorted class must
    // answer false.
    EXPECT_FALSE(REPnormaliseFields(f, nullptr, 0)) << "an ordered class stays as it is";
}

TEST_F(ReportDesign, TheSortOrdersByKeyThenSecondaryKey)
{
    std::vector<qrepsortrec> recs(300);
    // 300 records share 17 keys and 5 secondary keys, at most 85 pairs, so equal pairs are sure to
    // occur. The secondary keys are zero or negative, which also tests that they compare as signed
    // numbers.
    for (std::size_t i = 0; i < recs.size(); ++i) {
        recs[i].key = std::int32_t((i * 7919) % 17);
        recs[i].secondary = -std::int32_t(i % 5);
        recs[i].row = std::int16_t(i);
    }
    REPsortRecords(recs.data(), 0, std::int32_t(recs.size() - 1));
    for (std::size_t i = 1; i < recs.size(); ++i) {
        // Records with equal pairs may come out in any order: row is filled in but not compared.
        const bool ordered = recs[i - 1].key < recs[i].key ||
                             (recs[i - 1].key == recs[i].key && recs[i - 1].secondary <= recs[i].secondary);
        ASSERT_TRUE(ordered) << "at " << i;
    }
}

TEST_F(ReportDesign, InsertingALineDeletesAFieldOnTheLastLine)
{
    CLASSREF cls = make("r", {{"m13", 0}, {"t", 999}, {"t", 1000}, {"m25", 1000}});
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    REPinsertLine(f, 1);
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@1000"}));
}

TEST_F(ReportDesign, OpeningShowsOneWindowWithAnObjectForEachField)
{
    CLASSREF cls = make("rOpen", {{"m2", 0}, {"t", 1}, {"m13", 2}, {"t", 3}, {"p", 3, 300, 2}, {"m25", 4}});
    ASSERT_EQ(REPopenDesignWindow(cls), 0);
    repdesignwin* w = REPfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind, REPkindDesignWindow);
    ASSERT_EQ(REPopenDesignWindow(cls), 0);
    EXPECT_EQ(openWindows(), 1) << "the open window comes to the front";
    EXPECT_EQ(REPfindDesignWindow(cls), w);

    repdesignbody* b = w->body;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, REPkindDesignBody);
    ASSERT_NE(b->surface, nullptr);
    EXPECT_EQ(b->objects.size(), 6u);
    std::vector<int> kinds;
    // objects is keyed by ident and walked in that order, which here follows the order in which
    // make was given the fields. So position 4, counted from 0, is the picture, and the lookup
    // with std::next below relies on it.
    for (const auto& [ident, o] : b->objects)
        kinds.push_back(o->kind);
    EXPECT_EQ(kinds, (std::vector<int>{REPobjMarker, REPobjText, REPobjMarker, REPobjText, REPobjText, REPobjMarker}));
    // The record marker sits at its line's top; the picture at its line's top plus its offset.
    const REPlayout& l = b->layout;
    qrect r;
    FLDgetRectInParent(b->objectOf(identOn(l, 2)), r);
    EXPECT_EQ(r.top, l.lines[2].top);
    EXPECT_EQ(r.bottom - r.top + 1, REPmarkerHeight);
    auto* picture = dynamic_cast<repdesignobject*>(std::next(b->objects.begin(), 4)->second);
    ASSERT_NE(picture, nullptr);
    FLDgetRectInParent(picture, r);
    EXPECT_EQ(r.top, l.lines[3].top + REPpointsToPixels(l, 2));
    // The picture was given left edge 300 and offset 2. The first is in thousandths of an inch and
    // the second in points, so the two are converted by different functions.
    EXPECT_EQ(r.left, REPmilsToPixels(l, 300));
    auto* m = dynamic_cast<repsectionmarker*>(b->objectOf(identOn(l, 0)));
    ASSERT_NE(m, nullptr);
    str255 caption;
    m->captionText(caption);
    EXPECT_EQ(std::string(caption.cstring(STRtagInternal)).rfind("Page header", 0), 0u);

    REPcloseDesignWindow(w);
    EXPECT_EQ(REPfindDesignWindow(cls), nullptr);
    EXPECT_EQ(openWindows(), 0);
}

TEST_F(ReportDesign, AMarkerMovedInTheWindowIsWrittenBackAndNothingElseChanges)
{
    CLASSREF cls = make("rMove", {{"m2", 0}, {"t", 1}, {"m13", 2}, {"t", 3, 250}, {"t", 4}, {"m25", 5}});
    const lines before = stored(cls);
    ASSERT_EQ(REPopenDesignWindow(cls), 0);
    repdesignwin* w = REPfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    REPlayout& l = w->body->layout;
    auto* record = dynamic_cast<repdesignobject*>(w->body->objectOf(identOn(l, 2)));
    ASSERT_NE(record, nullptr);
    {
        // The record section grows by two lines above its marker.
        repfieldaccess a(l, record->fieldNumber, true);
        a.REPmoveMarkerToLine(4);
    }
    // The text field of line 3 moves one line down and to the right.
    {
        int number = 0;
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
            if (f.fieldLong(WRfldLeft) == 250)
                number = f.currentField();
        repfieldaccess a(l, number, true);
        a.setFieldLong(WRfldTop, 6);
        a.setFieldLong(WRfldLeft, 400);
    }
    REPrefreshStructure(*w);
    REPbuildLineTable(l, false, w);
    EXPECT_EQ(l.lines[4].type, REPsecRecord);
    REPcloseDesignWindow(w);

    // Read from the library file again.
    lib->dropClass(cls.number);
    EXPECT_EQ(stored(cls), (lines{"m2@0", "t@1", "m13@4", "t@6", "t@6", "m25@7"}));
    EXPECT_EQ(before.size(), stored(cls).size());
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    std::vector<int> lefts;
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
        lefts.push_back(f.fieldLong(WRfldLeft));
    EXPECT_EQ(lefts, (std::vector<int>{100, 100, 100, 100, 400, 100})) << "only the moved field's left edge changed";
    int e = 0;
    std::unique_ptr<wrfmt> run = REPopenRunFormat(cls, e);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->firstListCount(), 6) << "the class prints every field it had";
}

}  // namespace

namespace {


TEST_F(ReportDesignMarkers, TheSummaryNamesThePrintOptions)
{
    // One row is one state of a marker: section type, page mode, position mode, two measures in
    // thousandths of an inch, a print condition and option bits. So 1500 is expected as 1.500 in.
    // A condition that is just 0 reads as never printed, while another is quoted in the text.
    struct row {
        int type, pageMode, positionMode;
        std::int32_t space, offset;
        std::string printIf;
        std::uint8_t options;
        std::string expected;
    };
    const row cases[] = {
        {REPsecRecord, REPpageNew, 0, 0, 0, "", 0, "new page"},
        {REPsecRecord, REPpageIfShort, 0, 1500, 0, "", 0, "new page unless 1.500 in left"},
        {REPsecPosition, 0, REPplaceFromTop, 0, 500, "", 0, "at 0.500 in from the top of the page"},
        {REPsecPosition, 0, 0, 0, 0, "", 0, "below the section before"},
        {REPsecPosition, 0, 0, 0, 0, "0", 0, "never printed"},
        {REPsecRecord, 0, 0, 0, 0, "x>1", REPmarkSecondOption, "record spacing, printed if x>1"},
        {REPsecPageHeader, 0, 0, 0, 0, "", REPmarkFirstOption, "not on the first page"},
    };
    repdesignwin* w = open({{"m13", 0}, {"m25", 1}});
    ASSERT_NE(w, nullptr);
    repsectionmarker* m = markerOn(w, 0);
    ASSERT_NE(m, nullptr);
    for (const row& c : cases) {
        // One marker object serves for all rows, even for types other than its own 13, so all
        // seven members are set each time; a value left from the row before would show up in the
        // text.
        m->sectionType = c.type, m->pageMode = c.pageMode, m->positionMode = c.positionMode;
        m->spaceNeeded = c.space, m->positionOffset = c.offset, m->printIf = c.printIf, m->options = c.options;
        EXPECT_EQ(summaryOf(*m), c.expected);
    }
}

TEST_F(ReportDesignMarkers, TheCollapseBoxFoldsItsSectionButTheEndMarkerHasNone)
{
    repdesignwin* w = open({{"m4", 0}, {"t", 1}, {"t", 2}, {"m13", 3}, {"t", 4}, {"m25", 5}});
    ASSERT_NE(w, nullptr);
    REPlayout& l = w->body->layout;
    repsectionmarker* heading = markerOn(w, 0);
    repsectionmarker* end = markerOn(w, 5);
    ASSERT_TRUE(heading && end);
    EXPECT_EQ(REPmarkerCursor(*heading, qpoint{5, 5}, true), REPcursorCollapse);
    EXPECT_EQ(REPmarkerCursor(*heading, qpoint{40, 5}, true), 0u);
    EXPECT_EQ(REPmarkerCursor(*end, qpoint{5, 5}, true), 0u);

    press(heading, REPdesignDoubleClick, 5);
    EXPECT_EQ(hidden(l), (std::vector<int>{1, 2})) << "a double click on the box folds like a click";
    // The double click was used up by the collapse box. At x 40, beside the box, it asks for the
    // section's methods instead, as the next test shows.
    EXPECT_EQ(w->body->methodRequests, 0);
    EXPECT_TRUE(markerOn(w, 0)->options & REPmarkCollapsed);
    press(markerOn(w, 0), REPdesignLeftDown, 5);
    EXPECT_TRUE(hidden(l).empty());

    press(end, REPdesignLeftDown, 5);
    EXPECT_EQ(l.current, end->fieldIdent) << "the end marker is made current instead";
    EXPECT_TRUE(hidden(l).empty());
}

TEST_F(ReportDesignMarkers, ClicksMakeAMarkerCurrentAndOpenItsMethodsOrMenu)
{
    repdesignwin* w = open({{"m2", 0}, {"t", 1}, {"m13", 2}, {"t", 3}, {"m23", 4}, {"m25", 5}});
    ASSERT_NE(w, nullptr);
    REPlayout& l = w->body->layout;
    repsectionmarker* header = markerOn(w, 0);
    ASSERT_NE(header, nullptr);
    press(header, REPdesignRightDown, 40);
    EXPECT_EQ(l.current, header->fieldIdent);
    EXPECT_EQ(w->body->contextMenus, 1);
    EXPECT_FALSE(header->dragging) << "a right click does not drag";
    // The page header and its partner, the page footer, are marked as the current section.
    EXPECT_TRUE(l.lines[0].flags & REPlineCurrent);
    EXPECT_TRUE(l.lines[4].flags & REPlineCurrent);
    EXPECT_FALSE(l.lines[2].flags & REPlineCurrent);
    press(header, REPdesignDoubleClick, 40);
    EXPECT_EQ(w->body->methodRequests, 1);
    REPclickMarker(*markerOn(w, 2));
    EXPECT_EQ(l.current, identOn(l, 2));
    EXPECT_FALSE(markerOn(w, 2)->dragging);
    EXPECT_GE(w->body->changeEvents, 2);
}

TEST_F(ReportDesignMarkers, DraggingAMarkerStopsBelowTheLastFieldAboveAndMayAddLines)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 4}});
    ASSERT_NE(w, nullptr);
    REPlayout& l = w->body->layout;
    // The ident is kept because it outlives the object: after a drag the marker is fetched again
    // through objectOf.
    const std::int32_t endIdent = identOn(l, 4);
    auto* end = dynamic_cast<repsectionmarker*>(w->body->objectOf(endIdent));
    ASSERT_NE(end, nullptr);
    // Upward past the text line: it stops on the line just below it.
    REPdragMarkerTo(*end, 0);
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@1", "m25@2"}));
    // Downward past the last line: empty 12-point lines are added.
    end = dynamic_cast<repsectionmarker*>(w->body->objectOf(endIdent));
    ASSERT_NE(end, nullptr);
    REPdragMarkerTo(*end, REPtotalHeight(l) + 2 * REPemptyLineHeight(l) + 1);
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@1", "m25@5"}));
    EXPECT_TRUE(w->body->changed);
}

}  // namespace

namespace {

using ReportDesignObjects = ReportDesignMarkers;

TEST_F(ReportDesignObjects, EachKindGetsItsObjectAndALineNeedsNoMinimumSize)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    // Fields of other kinds added to the class: a line, a picture field and a data field.
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        for (int kind : {REPkindLine, REPkindPicture, REPkindData})
            ASSERT_EQ(WRFMTaddField(f, kind, true, 1, 300, 10, 500, 0), 0);
    }
    REPreloadWindow(*w);
    std::map<int, int> objectOfKind;
    for (const auto& [ident, o] : b.objects)
        if (auto* d = dynamic_cast<repdesignobject*>(o))
            objectOfKind[d->reportKind] = o->kind;
    EXPECT_EQ(objectOfKind, (std::map<int, int>{{REPkindData, REPobjField},
                                                {REPkindPicture, REPobjPicture},
                                                {REPkindTextObject, REPobjText},
                                                {REPkindLine, REPobjText},
                                                {REPkindMarker, REPobjMarker}}));
    for (const auto& [ident, o] : b.objects) {
        // Lines share the object kind of texts, so the cast lets both through and reportKind has
        // to tell them apart.
        auto* t = dynamic_cast<repdesigntext*>(o);
        if (!t)
            continue;
        qpoint minimum;
        // The message carries the address of minimum, and 1 says that it was answered. A line may
        // be as thin as it likes, so it gets the value for no minimum.
        ASSERT_EQ(t->eventProc(FLDgetHwnd(t), REPmMinimumSize, 0, reinterpret_cast<intptr_t>(&minimum), 0), 1);
        EXPECT_EQ(minimum.x, t->reportKind == REPkindLine ? REPnoMinimum : REPminimumShape);
    }
}

TEST_F(ReportDesignObjects, AFieldsPropertiesAreTheClasssFieldThroughItsDesignObject)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    auto textObject = [&]() -> repdesigntext* {
        for (const auto& [ident, o] : w->body->objects)
            if (auto* t = dynamic_cast<repdesigntext*>(o))
                return t;
        return nullptr;
    };
    repdesigntext* t = textObject();
    ASSERT_NE(t, nullptr);
    const std::int32_t ident = t->fieldIdent;
    fldvalbuf name, result;
    str255 text;
    text.set("tTitle", STRtagInternal);
    name.setChar(text, 0);
    ASSERT_TRUE(t->attribute(WRpropName, REPopAssign, &name, result, nullptr));
    EXPECT_TRUE(w->body->changed);
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        // Reading by ident goes past the design object, so this shows the name in the class itself
        // and not in something the object holds.
        ASSERT_TRUE(WRFMTselectFieldByNumberOrIdent(f, ident));
        str255 stored;
        WRFMTcurrentFieldName(f, stored);
        EXPECT_STREQ(stored.cstring(STRtagInternal), "tTitle") << "the class's field took the name";
    }
    // Read back through the object the window has now for the field.
    t = textObject();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->attribute(WRpropName, REPopGet, nullptr, result, nullptr));
    str255 read;
    result.getChar(read);
    EXPECT_STREQ(read.cstring(STRtagInternal), "tTitle");
}

TEST_F(ReportDesignObjects, DesignCommandsLockAFieldAndKeepAValueInItsRecord)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    repdesigntext* t = nullptr;
    for (const auto& [ident, o] : w->body->objects)
        if (auto* d = dynamic_cast<repdesigntext*>(o))
            t = d;
    ASSERT_NE(t, nullptr);
    auto stored = [&](int column) {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTsetCurrentField(f, t->fieldNumber);
        return f.fieldLong(column);
    };
    const struct {
        int command;
        intptr_t argument;
        int column;
        std::int32_t mask, expected;
    } cases[] = {
        {REPdesignLock, 1, WRfldFlags2, 1 << 6, 1 << 6},
        {REPdesignLock, 0, WRfldFlags2, 1 << 6, 0},
        {REPdesignKeepValue, 4711, 33, -1, 4711},
    };
    for (const auto& c : cases) {
        t->eventProc(FLDgetHwnd(t), FLDmDesign, uintptr_t(c.command), c.argument, 0);
        // The mask limits the check to the bit in question, 1 << 6 for the lock; -1 keeps all
        // bits, so 4711 is compared whole. The unlock row means something because the lock row
        // before it has set the bit.
        EXPECT_EQ(stored(c.column) & c.mask, c.expected) << c.command << " " << c.argument;
    }
}

TEST_F(ReportDesignObjects, AFieldMovedOrSizedByTheDesignLayerTakesItsNewPlaceInTheClass)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"t", 2}, {"m25", 3}});
    ASSERT_NE(w, nullptr);
    REPlayout& l = w->body->layout;
    // The object of a text on a line (not the one of ident other); the objects are made again
    // after every move.
    auto objectOnLine = [&](int line, std::int32_t other = 0) -> repdesigntext* {
        for (const auto& [ident, o] : w->body->objects)
            if (auto* t = dynamic_cast<repdesigntext*>(o); t && t->line == line && ident != other)
                return t;
        return nullptr;
    };
    auto objectOf = [&](std::int32_t ident) { return dynamic_cast<repdesigntext*>(w->body->objectOf(ident)); };
    auto field = [&](std::int32_t ident, int column) {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        EXPECT_TRUE(WRFMTselectFieldByNumberOrIdent(f, ident));
        return f.fieldLong(column);
    };
    // Plays the design layer: the window is moved first and the message sent after, because the
    // object takes its new place from its window and the message carries none.
    auto moveTo = [](repdesigntext* t, int x, int y, int width, int height) {
        WNDmoveWindow(FLDgetHwnd(t), x, y, width, height, 1);
        t->eventProc(FLDgetHwnd(t), FLDmDesign, REPdesignMoved, 0, 0);
    };
    repdesigntext* t = objectOnLine(1);
    ASSERT_NE(t, nullptr);
    const std::int32_t first = t->fieldIdent;
    const std::int32_t second = objectOnLine(2)->fieldIdent;
    // Dragged onto line 2, 40 pixels in, 150 wide and lower than two of its lines.
    moveTo(t, 40, l.lines[2].top + 3, 150, 4);
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@2", "t@2", "m25@3"}));
    EXPECT_EQ(field(first, WRfldLeft), REPpixelsToMils(l, 40));
    EXPECT_EQ(field(first, WRfldWidth), REPpixelsToMils(l, 150));
    EXPECT_EQ(field(first, WRfldHeight), -1) << "too low for two lines: one line high";
    EXPECT_EQ(field(first, WRfldOffset), 0) << "a text bound to its line sits at its top";
    EXPECT_TRUE(w->body->changed);
    // Sized tall it keeps its height in points; dragged above the first line it goes to line 1.
    t = objectOf(second);
    ASSERT_NE(t, nullptr);
    const std::int32_t tall = 4 * REPtextLineHeight(l, 0);
    moveTo(t, 10, -20, 100, tall);
    EXPECT_EQ(field(second, WRfldTop), 1);
    EXPECT_EQ(field(second, WRfldHeight), REPpixelsToPoints(l, tall));
    // A locked field stays where the class has it, whatever its window shows.
    t = objectOf(second);
    ASSERT_NE(t, nullptr);
    t->eventProc(FLDgetHwnd(t), FLDmDesign, REPdesignLock, 1, 0);
    const lines before = stored(cls);
    const std::int32_t left = field(second, WRfldLeft);
    // The window itself is moved here; it is the class that must stay as it was. That is why the
    // lines and the left edge are noted before and compared after.
    moveTo(t, 300, l.lines[2].top, 100, 20);
    EXPECT_EQ(stored(cls), before);
    EXPECT_EQ(field(second, WRfldLeft), left);
}

TEST_F(ReportDesignObjects, AFieldsPlaceAndSizeAreReadAndSetInTheUsersUnit)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1, 500}, {"t", 2}, {"m25", 3}});
    ASSERT_NE(w, nullptr);
    auto objectAt = [&](int line) -> repdesigntext* {
        for (const auto& [ident, o] : w->body->objects)
            if (auto* t = dynamic_cast<repdesigntext*>(o); t && t->line == line)
                return t;
        return nullptr;
    };
    repdesigntext* t = objectAt(1);
    ASSERT_NE(t, nullptr);
    const std::int32_t ident = t->fieldIdent;
    auto stored = [&](int column) {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        EXPECT_TRUE(WRFMTselectFieldByNumberOrIdent(f, ident));
        return f.fieldLong(column);
    };
    // The object is fetched by ident for each call, because a change of place gives the window new
    // objects.
    auto get = [&](int id) {
        fldvalbuf r;
        repdesigntext* o = dynamic_cast<repdesigntext*>(w->body->objectOf(ident));
        EXPECT_TRUE(o && o->attribute(id, REPopGet, nullptr, r, nullptr)) << id;
        return r.getNum();
    };
    // Two answers are kept apart: attribute's own result says that the property is known, the
    // value in r whether the assignment was accepted. The refusals below come back through r.
    auto set = [&](int id, double v) {
        fldvalbuf in, r;
        in.setNum(v, 3);
        repdesigntext* o = dynamic_cast<repdesigntext*>(w->body->objectOf(ident));
        EXPECT_TRUE(o && o->attribute(id, REPopAssign, &in, r, nullptr)) << id;
        return r.getLong() == 1;
    };
    EXPECT_DOUBLE_EQ(get(WRpropLeft), WRFMTmeasureToNumber(3, 500));
    EXPECT_DOUBLE_EQ(get(WRpropWidth), WRFMTmeasureToNumber(3, 1000));
    EXPECT_DOUBLE_EQ(get(WRpropReportLine), 1);
    std::int32_t mils = 0;
    ASSERT_TRUE(WRFMTnumberToMeasure(3, 1.5, mils, false));
    EXPECT_TRUE(set(WRpropLeft, 1.5));
    EXPECT_EQ(stored(WRfldLeft), mils);
    EXPECT_FALSE(set(WRpropLeft, -1)) << "no left edge before the page";
    EXPECT_TRUE(set(WRpropHeight, -3));
    EXPECT_EQ(stored(WRfldHeight), -3) << "three text lines";
    EXPECT_DOUBLE_EQ(get(WRpropHeight), -3);
    EXPECT_TRUE(set(WRpropReportLine, 2));
    EXPECT_EQ(stored(WRfldTop), 2);
    // Lines end at 1000, the limit that also makes an inserted line delete fields, so 1001 is
    // refused.
    EXPECT_FALSE(set(WRpropReportLine, 1001));
    EXPECT_TRUE(set(WRpropLineOffset, WRFMTmeasureToNumber(3, 1000)));
    EXPECT_EQ(stored(WRfldOffset), 72) << "an inch is 72 points";
    EXPECT_NE(stored(WRfldFlags) & 0x4000000, 0) << "it now stands at its offset";
    EXPECT_GT(get(WINpropReportTop), 0.0) << "below the top of its section";
    // The old alignment 3 reads as option 27 and is normalised when the option is set.
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        ASSERT_TRUE(WRFMTselectFieldByNumberOrIdent(f, ident));
        f.setFieldLong(WRfldJustify, 3);
        f.saveClass(true);
    }
    REPreloadWindow(*w);
    EXPECT_DOUBLE_EQ(get(1071), 1);
    EXPECT_TRUE(set(1071, 0));
    // Clearing the option has to undo both forms, the old value 3 in the alignment column and bit
    // 27 of the second flags; if one were left, the option would read as set again.
    EXPECT_EQ(stored(WRfldJustify), 0);
    EXPECT_EQ(stored(WRfldFlags2) & (1 << 27), 0);
}

TEST_F(ReportDesignObjects, APressOnASelectedFieldKeepsOnlyItsSectionsSelection)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"t", 1, 900}, {"m24", 2}, {"t", 3}, {"m25", 4}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    auto selectAll = [&] {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
            WRFMTsetFieldSelected(f, f.fieldKind() != REPkindMarker);
    };
    auto selectedLines = [&] {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        std::vector<int> out;
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
            if (WRFMTisFieldSelected(f))
                out.push_back(f.fieldLong(WRfldTop));
        return out;
    };
    repdesigntext* t = nullptr;
    for (const auto& [ident, o] : b.objects)
        if (auto* d = dynamic_cast<repdesigntext*>(o); d && d->line == 1)
            t = d;
    ASSERT_NE(t, nullptr);
    REPsetCurrentMarker(b, markerOn(w, 2));
    // A current marker and a marked line are set up so that the press on a field can be seen to
    // clear both.
    b.surface->markedFirst = 1, b.surface->markedLast = 1;
    selectAll();
    auto pressOn = [](repdesignobject* o, int command) {
        qpoint p{5, 5};
        o->eventProc(FLDgetHwnd(o), FLDmDesign, uintptr_t(command), reinterpret_cast<intptr_t>(&p), 0);
    };
    pressOn(t, REPdesignRightDown);
    EXPECT_EQ(selectedLines(), (std::vector<int>{1, 1, 3})) << "a right press deselects nothing";
    EXPECT_EQ(b.layout.current, 0) << "no marker stays current";
    EXPECT_EQ(b.surface->markedFirst, 0);
    pressOn(t, REPdesignLeftDown);
    EXPECT_EQ(selectedLines(), (std::vector<int>{1, 1})) << "the totals' field is another section's";
}

TEST_F(ReportDesignObjects, TheDesignWindowsPartsAreFoundAboveAFieldButNotAtIt)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    fldbasic* t = nullptr;
    for (const auto& [ident, o] : b.objects)
        if (dynamic_cast<repdesigntext*>(o))
            t = o;
    ASSERT_NE(t, nullptr);
    // The searches go up through the parents of the field given and start with its parent. So the
    // body is found from a text, but not from the body itself.
    EXPECT_EQ(REPfindDesignSurface(t), b.surface);
    EXPECT_EQ(REPfindDesignBody(t), &b);
    EXPECT_EQ(REPfindEnclosingDesignWindow(t), w);
    EXPECT_EQ(REPdesignWindowClass(t), &w->cls);
    // The class reference comes back by value, so a search that finds nothing cannot give a null
    // pointer; it gives a reference without a library, as the last check has it.
    EXPECT_EQ(REPdesignBodyClassRef(t).number, cls.number);
    EXPECT_EQ(REPfindDesignBody(&b), nullptr) << "the field itself is not looked at";
    EXPECT_EQ(REPfindEnclosingDesignWindow(w), nullptr);
    EXPECT_EQ(REPdesignWindowClass(nullptr), nullptr);
    EXPECT_EQ(REPdesignBodyClassRef(w).library, nullptr);
}

TEST_F(ReportDesignObjects, AMarkerRefusesWhatItsSectionCannotHave)
{
    repdesignwin* w = open({{"m2", 0}, {"t", 1}, {"m13", 2}, {"t", 3}, {"m23", 4}, {"m25", 5}});
    ASSERT_NE(w, nullptr);
    repsectionmarker* header = markerOn(w, 0);
    repsectionmarker* record = markerOn(w, 2);
    ASSERT_TRUE(header && record);
    fldvalbuf result, value;
    value.setLong(REPpageNew);
    // The property is known to the marker, so attribute returns true; whether it may be changed
    // for this section type is the number in result. Asking first and assigning outright have to
    // agree.
    ASSERT_TRUE(header->attribute(WRpropSectionSecond, REPopCanAssign, nullptr, result, nullptr));
    EXPECT_EQ(result.getLong(), 0) << "no page mode for a page header";
    ASSERT_TRUE(header->attribute(WRpropSectionSecond, REPopAssign, &value, result, nullptr));
    EXPECT_EQ(result.getLong(), 0);
    ASSERT_TRUE(record->attribute(WRpropSection1, REPopCanAssign, nullptr, result, nullptr));
    EXPECT_EQ(result.getLong(), 0) << "space needed only with page mode 2";
    value.setLong(6);
    ASSERT_TRUE(record->attribute(WRpropIndent, REPopAssign, &value, result, nullptr));
    EXPECT_EQ(result.getLong(), 0) << "property 535 takes 0 to 5";

    // The space needed is read in the user's unit.
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTsetCurrentField(f, record->fieldNumber);
        // Written straight into the record, since the property refuses a value in the present page
        // mode; reading it is allowed all the same. 1500 thousandths of an inch read as 1.5.
        f.setFieldLong(REPcolSpaceNeeded, 1500);
    }
    ASSERT_TRUE(record->attribute(WRpropSection1, REPopGet, nullptr, result, nullptr));
    EXPECT_DOUBLE_EQ(result.getNum(), 1.5);
    EXPECT_FALSE(markerOn(w, 5)->attribute(WRpropName, REPopGet, nullptr, result, nullptr))
        << "the end marker answers none of the common properties";
}

TEST_F(ReportDesignObjects, ASubtotalHeadingShowsTheNameOfItsSortField)
{
    // The sort fields have to be in the class before the window opens, so this test makes its
    // class and opens it itself instead of calling open.
    cls = make("rCaption", {{"m5", 0}, {"t", 1}, {"m13", 2}, {"m25", 3}});
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTreportProps props;
        WRFMTgetReportProperties(f, props);
        fldvalbuf stored;
        const std::string name = "#S2";
        // The entry refers to a name kept with the class: setValueName takes the text and fills
        // stored, and WRFMTvalueOf turns that into the reference. stored can serve again for the
        // second name because the first reference has been taken by then.
        ASSERT_EQ(f.setValueName(stored, reinterpret_cast<const unsigned char*>(name.data()), std::int32_t(name.size())), 0);
        // Sort field 2 (entry 2) names the heading of level 2; sort field 1 another name.
        props.entries[2].reference = WRFMTvalueOf(stored);
        const std::string other = "#S1";
        ASSERT_EQ(f.setValueName(stored, reinterpret_cast<const unsigned char*>(other.data()), std::int32_t(other.size())), 0);
        // Entry 1 gets a different name so that a caption taken from the wrong entry would be
        // noticed.
        props.entries[1].reference = WRFMTvalueOf(stored);
        WRFMTsetReportProperties(f, props);
        f.saveClass(true);
    }
    ASSERT_EQ(REPopenDesignWindow(cls), 0);
    repdesignwin* w = REPfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    repsectionmarker* heading = markerOn(w, 0);
    ASSERT_NE(heading, nullptr);
    str255 caption;
    heading->captionText(caption);
    EXPECT_EQ(std::string(caption.cstring(STRtagInternal)), "Subtotal heading: #S2");
    repsectionmarker* record = markerOn(w, 2);
    record->captionText(caption);
    EXPECT_EQ(std::string(caption.cstring(STRtagInternal)).rfind("Record", 0), 0u);
}

}  // namespace

namespace {

using ReportDesignEditing = ReportDesignMarkers;

TEST_F(ReportDesignEditing, ANewFieldGetsItsKindsDefaultSizeAndAMarkerALineOfItsOwn)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"t", 2}, {"m25", 3}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    const REPlayout& l = b.layout;
    // The rectangle covers one pixel, left equal to right and top to bottom, as a click without a
    // drag would give, so the fields take their default sizes.
    const qrect at{40, l.lines[2].top + 1, 40, l.lines[2].top + 1};
    const std::int32_t text = REPaddFieldAt(b, REPkindTextObject, at, false);
    const std::int32_t picture = REPaddFieldAt(b, REPkindPicture, at, false);
    EXPECT_EQ(REPaddFieldAt(b, WRkindPushButton, at, false), 0) << "a kind reports do not have";
    const std::int32_t marker = REPaddFieldAt(b, REPkindMarker, at, false);
    ASSERT_TRUE(text && picture && marker);
    EXPECT_TRUE(b.layout.stateFlags & REPstateStructure);
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    ASSERT_TRUE(WRFMTselectFieldByNumberOrIdent(f, text));
    EXPECT_EQ(f.fieldLong(WRfldWidth), REPpixelsToMils(l, 150));
    EXPECT_EQ(f.fieldLong(WRfldHeight), -1) << "one text line";
    EXPECT_EQ(f.fieldLong(WRfldLeft), REPpixelsToMils(l, 40));
    EXPECT_EQ(f.fieldLong(WRfldTop), 3) << "moved down by the marker's new line";
    ASSERT_TRUE(WRFMTselectFieldByNumberOrIdent(f, picture));
    EXPECT_EQ(f.fieldLong(WRfldHeight), REPpixelsToPoints(l, 150));
    ASSERT_TRUE(WRFMTselectFieldByNumberOrIdent(f, marker));
    EXPECT_EQ(f.fieldLong(WRfldSection), REPsecPosition);
    EXPECT_EQ(f.fieldLong(WRfldTop), 2);
    str255 name;
    WRFMTcurrentFieldName(f, name);
    EXPECT_FALSE(name.isEmpty()) << "markers get a generated name";
}

TEST_F(ReportDesignEditing, SnappingToLinesPutsAFieldPastTheMiddleOnTheNextLine)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"t", 2}, {"t", 3}, {"m25", 4}});
    ASSERT_NE(w, nullptr);
    const REPlayout& l = w->body->layout;
    w->gridFlags = REPgridSnapLines;
    const qrepline& one = l.lines[1];
    qrect r{7, one.top + one.height / 2 + 1, 56, one.top + one.height / 2 + 11};
    REPsnapRect(*w, r, 0, false, qpoint{}, false);
    EXPECT_EQ(r.top, l.lines[2].top);
    EXPECT_EQ(r.bottom - r.top, 10) << "a move keeps the size";
    EXPECT_EQ(r.left, 0) << "and the left edge takes the nearest grid column";
    qrect unchanged{7, 30, 56, 40};
    w->gridFlags = 0;
    REPsnapRect(*w, unchanged, 0, false, qpoint{}, false);
    EXPECT_EQ(unchanged.top, 30);
}

TEST_F(ReportDesignEditing, TheDownKeyMovesALineBoundFieldButNotOntoAMarkerLine)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"t", 2}, {"m24", 3}, {"t", 4}, {"m25", 5}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    auto select = [&](int line) {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
            WRFMTsetFieldSelected(f, f.fieldLong(WRfldTop) == line && f.fieldKind() != REPkindMarker);
    };
    select(1);
    ASSERT_TRUE(REParrowKey(b, os::vk::down, false, false));
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@2", "t@2", "m24@3", "t@4", "m25@5"}));
    select(2);
    // True here means that the key was used, not that something moved: the next line down is the
    // totals marker, and both texts stay on 2. Home, at the end, is a key the function leaves to
    // others and answers with false.
    ASSERT_TRUE(REParrowKey(b, os::vk::down, false, false));
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@2", "t@2", "m24@3", "t@4", "m25@5"})) << "line 3 is a marker line";
    ASSERT_TRUE(REParrowKey(b, os::vk::right, false, false));
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    WRFMTsetCurrentField(f, 2);
    EXPECT_EQ(f.fieldLong(WRfldLeft), 100 + REPpixelsToMils(b.layout, 1));
    EXPECT_FALSE(REParrowKey(b, os::vk::home, false, false));
}

TEST_F(ReportDesignEditing, MarkedLinesLeaveOutMarkerLinesAndCanBeDeleted)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"t", 2}, {"t", 3}, {"m24", 4}, {"t", 5}, {"m25", 6}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    REPmarkLines(b, 3, 0);
    EXPECT_EQ(b.surface->markedFirst, 1);
    EXPECT_EQ(b.surface->markedLast, 3);
    REPmarkLines(b, 4, 4);
    EXPECT_EQ(b.surface->markedFirst, 5) << "only a marker line: the ends cross";
    EXPECT_EQ(b.surface->markedLast, 3);
    EXPECT_FALSE(REPhasMarkedLines(b));

    REPmarkLines(b, 2, 3);
    // The new line goes in above the marked ones, whose texts move from 2 and 3 to 3 and 4, and
    // the marks move along with them.
    REPinsertMarkedLine(b);
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@1", "t@3", "t@4", "m24@5", "t@6", "m25@7"}));
    EXPECT_EQ(b.surface->markedFirst, 3);
    REPmarkLines(b, 2, 4);
    REPdeleteMarkedLines(b);
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@1", "m24@2", "t@3", "m25@4"}));
    EXPECT_FALSE(REPhasMarkedLines(b));
}

TEST_F(ReportDesignEditing, ExtendingASectionMovesTheNextMarkerDown)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    const std::int32_t record = identOn(b.layout, 0);
    REPextendSection(b, record, b.layout.lines[1].height);
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@1", "m25@2"})) << "tall enough already";
    REPextendSection(b, record, b.layout.lines[1].height + 2 * REPemptyLineHeight(b.layout));
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@1", "m25@4"}));

    str255 text;
    ASSERT_TRUE(REPpointerText(b, qpoint{96, b.layout.lines[1].top + 24}, text));
    EXPECT_EQ(std::string(text.cstring(STRtagInternal)), "x 1.000, y 0.250");
    EXPECT_FALSE(REPpointerText(b, qpoint{5, 2}, text)) << "on the marker line";
}

}  // namespace

namespace {

using ReportDesignClipboard = ReportDesignMarkers;

// Selects the fields on the lines given (markers excepted), by name when one is given.
void selectLines(const CLASSREF& cls, std::vector<int> on)
{
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    // Sets or clears the flag on each field, so the call replaces the selection that was there.
    // Markers are left unselected even when their line is listed.
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
        WRFMTsetFieldSelected(f, f.fieldKind() != REPkindMarker &&
                           std::find(on.begin(), on.end(), f.fieldLong(WRfldTop)) != on.end());
}

TEST_F(ReportDesignClipboard, CopiedFieldsPasteIntoTheHighlightedSectionWithNamesOfTheirOwn)
{
    repdesignwin* w = open({{"m2", 0}, {"t", 1, 120}, {"m13", 2}, {"t", 3}, {"t", 4}, {"m25", 5}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTsetCurrentField(f, 2);
        f.setLineText(2, internal("heading"));
    }
    selectLines(cls, {1});
    const std::string bytes = REPcopySelection(b, true);
    ASSERT_FALSE(bytes.empty());
    b.layout.highlighted = 0;
    EXPECT_FALSE(REPpaste(b)) << "no highlighted section";
    EXPECT_EQ(stored(cls).size(), 6u);

    REPhighlightMarker(b, identOn(b.layout, 2));
    ASSERT_TRUE(REPpaste(b));
    const lines after = stored(cls);
    EXPECT_EQ(after.size(), 7u);
    EXPECT_EQ(after[0], "m2@0");
    EXPECT_EQ(after[2], "m13@2") << "the record section takes the field";
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    std::vector<std::string> names;
    int pastedLine = -1;
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);) {
        str255 n;
        WRFMTcurrentFieldName(f, n);
        names.push_back(std::string(n.cstring(STRtagInternal)));
        // The pasted field is told by its left edge: the markers and the texts of the record
        // section have 100, and the original, field 2, is left out by number.
        if (f.fieldKind() != REPkindMarker && f.fieldLong(WRfldLeft) != 100 && f.currentField() != 2)
            pastedLine = f.fieldLong(WRfldTop);
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), "heading"), 1) << "the pasted field was renamed";
    EXPECT_GE(pastedLine, 3);
    EXPECT_LE(pastedLine, 4);
}

TEST_F(ReportDesignClipboard, DeletingKeepsLockedFieldsAndACurrentMarkerTakesItsSection)
{
    repdesignwin* w = open({{"m2", 0}, {"t", 1}, {"t", 2}, {"m13", 3}, {"t", 4}, {"m25", 5}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTsetCurrentField(f, 3);  // the text on line 2
        WRFMTsetFieldFlagBit(f, WRfldFlags2, 6, true);
    }
    selectLines(cls, {1, 2});
    REPdeleteSelection(b, false);
    EXPECT_EQ(stored(cls), (lines{"m2@0", "t@2", "m13@3", "t@4", "m25@5"})) << "the locked field stays";

    REPsetCurrentMarker(b, markerOn(w, 0));
    REPdeleteSelection(b, false);
    EXPECT_EQ(stored(cls), (lines{"m13@0", "t@2", "t@3", "m25@4"})) << "the page header's section went";
}

}  // namespace

namespace {

using ReportDesignCommands = ReportDesignMarkers;

TEST_F(ReportDesignCommands, SectionPropertiesAddSectionsButNeverTheRecordOrTheEnd)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    fldvalbuf on, off, result;
    on.setLong(1);
    off.setLong(0);
    ASSERT_TRUE(w->attribute(213, REPopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.getLong(), 0);
    ASSERT_TRUE(w->attribute(213, REPopAssign, &on, result, nullptr));
    EXPECT_EQ(stored(cls), (lines{"m1@0", "m13@4", "t@5", "m25@6"})) << "a report heading of four lines";
    ASSERT_TRUE(w->attribute(213, REPopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.getLong(), 1);
    // Both calls return true, since the properties exist, yet the class is the same afterwards:
    // turning off the record or the end has no effect.
    ASSERT_TRUE(w->attribute(244, REPopAssign, &off, result, nullptr));
    ASSERT_TRUE(w->attribute(225, REPopAssign, &off, result, nullptr));
    EXPECT_EQ(stored(cls), (lines{"m1@0", "m13@4", "t@5", "m25@6"}));
    EXPECT_FALSE(REPsectionProperty(*w, 231, REPopGet, nullptr, result)) << "ids 230 to 236 are no sections";
}

TEST_F(ReportDesignCommands, RestackingPassesShapesAndLeavesTheEndsAlone)
{
    repdesignwin* w = open({{"m13", 0}, {"p", 1, 100}, {"p", 1, 7}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    // Lists the fields in stacking order, which is their order in the class. Pictures are shown by
    // their left edges, 100 and 7, so that the two can be told apart; other fields by their kind.
    auto order = [&] {
        std::vector<int> out;
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
            out.push_back(f.fieldKind() == REPkindPictureObject ? f.fieldLong(WRfldLeft) : f.fieldKind());
        return out;
    };
    auto selectRow = [&](int row) {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);)
            WRFMTsetFieldSelected(f, f.currentField() == row);
    };
    const int m = REPkindMarker, t = REPkindTextObject;
    ASSERT_EQ(order(), (std::vector<int>{m, 100, 7, t, m}));
    selectRow(2);
    // Row 2 is the picture with left edge 100. It changes places with its neighbour and is row 3
    // after that, still selected, so the next command needs no new selection.
    ASSERT_TRUE(REPdesignMenuCommand(*w, REPcmdStackForwardOne));
    EXPECT_EQ(order(), (std::vector<int>{m, 7, 100, t, m})) << "one place past the other picture";
    ASSERT_TRUE(REPdesignMenuCommand(*w, REPcmdStackForward));
    EXPECT_EQ(order(), (std::vector<int>{m, 7, 100, t, m})) << "a text object blocks the way";
    for (int row : {1, 5}) {
        selectRow(row);
        // The first marker is sent back and the last one forward, the two directions in which
        // there is no neighbour; the commands count as handled and change nothing.
        ASSERT_TRUE(REPdesignMenuCommand(*w, row == 1 ? REPcmdStackBack : REPcmdStackForward));
        EXPECT_EQ(order(), (std::vector<int>{m, 7, 100, t, m})) << "the first and the last field stay";
    }
}

TEST_F(ReportDesignCommands, MenuCommandsSwitchTheViewAndNotificationsReloadOrClose)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    REPlayout& l = w->body->layout;
    ASSERT_TRUE(REPdesignMenuCommand(*w, REPcmdMarkers));
    EXPECT_FALSE(l.markersShown());
    EXPECT_EQ(l.lines[0].height, 0);
    ASSERT_TRUE(REPdesignMenuCommand(*w, REPcmdMarkers));
    EXPECT_EQ(l.lines[0].height, REPmarkerHeight);
    ASSERT_TRUE(REPdesignMenuCommand(*w, REPcmdOutlineCurrent));
    EXPECT_EQ(l.viewFlags & (REPviewOutlineAll | REPviewOutlineCurrent), REPviewOutlineCurrent);
    EXPECT_FALSE(REPdesignMenuCommand(*w, 9999));

    // Another writer adds a field: notification 11 shows it.
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        ASSERT_EQ(WRFMTaddField(f, REPkindTextObject, true, 1, 400, 12, 500, 0), 0);
    }
    // Counted after the class has its new field but before the window hears of it, so the one
    // object more is the effect of the notification.
    const std::size_t before = w->body->objects.size();
    w->broadcast(REPnoteReload, reinterpret_cast<intptr_t>(&cls), 0);
    EXPECT_EQ(w->body->objects.size(), before + 1);
    // Notification 27: the class went, the window closes.
    w->broadcast(REPnoteReplaced, reinterpret_cast<intptr_t>(&cls), 0);
    EXPECT_EQ(REPfindDesignWindow(cls), nullptr);
}

}  // namespace

namespace {

TEST_F(ReportDesign, AnInheritingClassIsEditedOnACopyAndOwnChangesReachTheClass)
{
    make("rBase", {{"m3", 1}, {"t", 2}, {"m13", 3}, {"t", 4}, {"m24", 6}, {"t", 7}, {"m25", 8}});
    CLASSREF sub = make("rSub", {{"m13", 1}, {"t", 2, 250}, {"m25", 3}});
    {
        fldvalbuf v;
        v.setChar(internal("rBase"), 0);
        ASSERT_EQ(lib->writeClassColumn(sub.number, LIBcolSuperclass, v), 0);
        int error = 0;
        std::unique_ptr<APPFMT> f(APPFMTnewFormatForClass(lib, sub.number, error));
        ASSERT_EQ(error, 0);
        f->inheritAllBut({225});
        f->saveClass(true);
    }
    REPlayout l;
    l.real = l.edited = sub;
    // The class inherits, so the table is built over a copy: real stays the class itself and
    // edited, which named the same class before the call, becomes the copy.
    REPbuildLineTable(l, true);
    ASSERT_TRUE(l.stateFlags & REPstateHasCopy);
    EXPECT_NE(l.edited.number, sub.number);
    // inherited is a mask by section type. The record heading, m3, is in rBase alone, while the
    // record marker is the subclass's own.
    EXPECT_TRUE(l.inherited & (1u << REPsecRecordHeading)) << "the record heading comes from the superclass";
    EXPECT_FALSE(l.inherited & (1u << REPsecRecord));
    // The own text field, found in the copy by its left edge.
    int number = 0;
    {
        int error = 0;
        wrfmt copy(l.edited.library, l.edited.number, true, &error);
        for (WRFMTsetCurrentField(copy, 0); WRFMTnextField(copy);)
            if (copy.fieldLong(WRfldLeft) == 250)
                number = copy.currentField();
    }
    ASSERT_NE(number, 0);
    {
        // The write goes to the copy and also to the class. The field's number in the copy need
        // not be its number in the class, so the ident links the two.
        repfieldaccess a(l, number, true);
        EXPECT_TRUE(a.isCopy());
        a.setFieldLong(WRfldLeft, 900);
    }
    int error = 0;
    wrfmt real(sub.library, sub.number, true, &error);
    std::vector<int> lefts;
    for (WRFMTsetCurrentField(real, 0); WRFMTnextField(real);)
        lefts.push_back(real.fieldLong(WRfldLeft));
    EXPECT_EQ(lefts, (std::vector<int>{100, 900, 100})) << "the same field of the class, found by its ident";
    // Line numbers of the copy must not find their way into the class: m13 is still on 1 and the
    // end on 3.
    EXPECT_EQ(stored(sub), (lines{"m13@1", "t@2", "m25@3"})) << "its line stays the class's own";
    REPdropEditCopy(l);
    EXPECT_FALSE(l.stateFlags & REPstateHasCopy);
}

}  // namespace

namespace {

using ReportDesignPage = ReportDesignMarkers;

// A record marker with a fill and a border of its own shows them where the section prints: below
// its marker line, down to the next marker, inset by its margins; the report heading without
// either shows nothing of the kind.
TEST_F(ReportDesignPage, ASectionsOwnBorderAndFillAreShownBehindItsLines)
{
    repdesignwin* w = open({{"m1", 0}, {"t", 1}, {"m13", 2}, {"t", 3}, {"t", 4}, {"m25", 5}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    REPlayout& l = b.layout;
    auto* record = dynamic_cast<repdesignobject*>(b.objectOf(identOn(l, 2)));
    ASSERT_NE(record, nullptr);
    const os::Color blue = os::rgb(0, 0, 255), green = os::rgb(0, 160, 0);
    {
        repfieldaccess a(l, record->fieldNumber, true);
        a.setFieldLong(WRfldBackColour, std::int32_t(blue));
        a.setFieldLong(WRfldPattern, 15 - 1);  // the complement of pattern 1, the back colour
        a.setFieldLong(WRfldBorderKind, 1);
        a.setFieldLong(WRfldBorderNumber, 1);
        a.setFieldLong(WRfldBorderColour, std::int32_t(green));
        fldvalbuf v, result;
        // A tenth of an inch in the user's unit, as 0.254 centimetres or 0.1 inch, both 100
        // thousandths of an inch. The inset below is computed from the same 100.
        v.setNum(FONTmetric() ? 0.254 : 0.1, 3);
        ASSERT_TRUE(a.fieldAttribute(a.field(), WRpropLeftMargin, 9, 0, &v, result));
    }
    qrect c;
    WNDgetClientRect(FLDgetHwnd(b.surface), &c);
    std::unique_ptr<os::Dc> dc = os::Dc::memory();
    const os::Handle bitmap = os::createBitmap(c.right - c.left + 1, c.bottom - c.top + 1, 32);
    const os::Handle before = dc->selectObject(bitmap);
    // The bitmap is made white before painting, so the margin, which the section must leave alone,
    // can be recognised by its white pixels.
    dc->fillRect(os::Rect{0, 0, c.right + 1, c.bottom + 1}, os::stockObject(os::StockWhiteBrush));
    WNDpaintStruct ps;
    ps.dc = dc.get();
    EXPECT_TRUE(b.surface->paint(FLDgetHwnd(b.surface), ps));
    const qrepline& first = l.lines[3];
    const qrepline& end = l.lines[5];
    const std::int32_t inset = REPmilsToPixels(l, 100);
    const std::int32_t y = first.top + first.height / 2;
    EXPECT_EQ(dc->getPixel(inset, y), green) << "the border, inside the left margin";
    EXPECT_EQ(dc->getPixel(inset + 20, y), blue) << "the fill";
    EXPECT_EQ(dc->getPixel(inset + 20, l.lines[4].top + l.lines[4].height - 2), blue) << "over every line of the section";
    EXPECT_EQ(dc->getPixel(inset / 2, y), os::rgb(255, 255, 255)) << "the margin is left as it is";
    EXPECT_NE(dc->getPixel(inset + 20, end.top + end.height + 2), blue) << "nothing after the section";
    EXPECT_NE(dc->getPixel(inset + 20, l.lines[1].top + 2), blue) << "nothing in the report heading";
    // A bitmap should not be deleted while it is selected into a device context, so the old one
    // goes back first.
    dc->selectObject(before);
    os::deleteObject(bitmap);
}

// With a printer, the page shown is the paper of the class's own page setup: turned to landscape,
// it is wider than high; a class without one shows the printer's paper.
TEST_F(ReportDesignPage, WithAPrinterThePageIsThePaperOfTheClasssPageSetup)
{
    printtest::PrintServer server;
    std::string why;
    if (!server.start("designpage", why, "A5"))
        GTEST_SKIP() << "no print server of the tests' own: " << why;
    os::printerUseServer("");
    PRIreplaceJob();
    // Whatever fails, the tests after this one find no printer again.
    struct restore {
        printtest::PrintServer& server;
        // The services are copied when the struct is made, before the test changes them, so the
        // destructor can put back the originals. A destructor does the work because a failed
        // ASSERT returns from the test at once.
        WINservices services = WINserviceTable();
        ~restore()
        {
            WINsetServices(services);
            server.stop();
            os::printerUseServer("");
            PRIreplaceJob();
        }
    } restored{server};
    repdesignwin* w = open({{"m2", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    auto pageMils = [&b](bool wide) {
        const qrect& r = b.page.page;
        return REPpixelsToMils(b.layout, wide ? r.right - r.left + 1 : r.bottom - r.top + 1);
    };
    // A5: 148 by 210 millimetres, about 5.83 by 8.27 inches.
    EXPECT_NEAR(pageMils(true), 5827, 40);
    EXPECT_NEAR(pageMils(false), 8268, 40);
    EXPECT_LE(b.page.printable.right, b.page.page.right);
    EXPECT_LE(b.page.printable.bottom, b.page.page.bottom);

    // The class keeps its page setup through the print layer's stored settings.
    WINservices services = restored.services;
    services.readPrintSetting = PRIreadStoredSetting;
    services.writePrintSetting = PRIwriteStoredSetting;
    WINsetServices(services);
    int error = 0;
    {
        wrfmt f(cls.library, cls.number, true, &error);
        ASSERT_EQ(error, 0);
        std::unique_ptr<PRIjob> job;
        // The default settings are asked for while the print system is held, with PRIgetJob and
        // PRIreleaseJob as a pair around the call. The settings in job are used after the release.
        ASSERT_EQ(PRIgetJob(), 0);
        EXPECT_EQ(PRIdefaultSettings(job), 0);
        PRIreleaseJob();
        ASSERT_TRUE(job);
        PRIsetJobValue(job.get(), PRIsetOrientation, 2);
        ASSERT_EQ(WRFMTsetPrintSettings(f, *job), 0);
        f.saveClass(false);
    }
    // The computed page is kept. The mark has to be cleared, or REPcomputePage could go on with
    // the portrait measures.
    b.page.cached = false;
    REPcomputePage(b);
    EXPECT_NEAR(pageMils(true), 8268, 40);
    EXPECT_NEAR(pageMils(false), 5827, 40);
}

TEST_F(ReportDesignPage, OutsidePageViewTheSurfaceIsThirtyInchesWideAndPaints)
{
    repdesignwin* w = open({{"m2", 0}, {"t", 1}, {"m13", 2}, {"t", 3}, {"m25", 4}});
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    w->gridFlags |= REPgridShow;
    qrect r;
    FLDgetRectInParent(b.surface, r);
    EXPECT_EQ(r.right - r.left + 1, REPmilsToPixels(b.layout, REPpageWidthA4)) << "A4 without a printer";
    REPsetPageView(b, false);
    FLDgetRectInParent(b.surface, r);
    EXPECT_EQ(r.right - r.left + 1, REPmilsToPixels(b.layout, REPcanvasWidth));
    REPsetMarkersHidden(b, true);
    EXPECT_EQ(b.layout.lines[2].height, 0);
    auto* m = dynamic_cast<repsectionmarker*>(b.objectOf(identOn(b.layout, 2)));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->options & REPmarkAsLine) << "a hidden marker is drawn as a dotted line";
    REPsetOutlineMode(b, false, false);
    EXPECT_FALSE(b.layout.viewFlags & REPviewSidePanel);
    REPsetOutlineMode(b, true, false);
    EXPECT_TRUE(b.layout.viewFlags & REPviewSidePanel);
    // Everything paints on the headless display.
    XWNDredraw(w->windowObject);
    // Painting is driven by messages, so the queue has to run for the paint code to be reached;
    // the test merely expects it to get through.
    fldtest::FieldHelpers::pumpMessages();

    // A Ctrl press on the surface marks the line under it; a plain press clears the range.
    REPsetMarkersHidden(b, false);
    const qrepline& line3 = b.layout.lines[3];
    b.surface->mouseEvent(FLDgetHwnd(b.surface), FLDmLeftDown, qkey::qkeyVirtual(0, false, false, true),
                          qpoint{10, line3.top + 1}, true);
    EXPECT_EQ(b.surface->markedFirst, 3);
    EXPECT_EQ(b.surface->markedLast, 3);
    EXPECT_EQ(b.layout.highlighted, identOn(b.layout, 2)) << "the section under the pointer";
    b.surface->mouseEvent(FLDgetHwnd(b.surface), FLDmLeftDown, qkey{}, qpoint{10, line3.top + 1}, true);
    EXPECT_FALSE(REPhasMarkedLines(b));
}

}  // namespace

namespace {

TEST_F(ReportDesign, AClassThatMayNotChangeIsNotOpenedForDesign)
{
    CLASSREF cls = make("rHidden", {{"m13", 0}, {"m25", 1}});
    ASSERT_EQ(lib->setClassFlags(cls.number, lib->getClassFlags(cls.number) | LIBflagHidden), 0);
    EXPECT_EQ(REPopenDesignWindow(cls), REPerrClassReadOnly);
    EXPECT_EQ(REPfindDesignWindow(cls), nullptr);
    // Opening can write to a class, as it does with margins that leave no page, so the refusal has
    // to come before that.
    EXPECT_EQ(stored(cls), (lines{"m13@0", "m25@1"})) << "the class is not touched";
}

}  // namespace

namespace {

TEST_F(ReportDesign, MarginsThatLeaveNoPageAreResetAndASetMustFit)
{
    CLASSREF cls = make("rMargins", {{"m13", 0}, {"m25", 1}});
    auto setMargins = [&](std::int32_t left, std::int32_t right, bool printable) {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTreportProps p;
        WRFMTgetReportProperties(f, p);
        p.col1 = left, p.col17 = right, p.col2 = p.col3 = 500;
        WRFMTsetReportProperties(f, p);
        f.setWindowFlag(REPclassPrintableMargins, printable);
        f.saveClass(true);
    };
    auto margins = [&] {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTreportProps p;
        WRFMTgetReportProperties(f, p);
        return std::vector<std::int32_t>{p.col1, p.col2, p.col3, p.col17};
    };
    // 5000 on both sides make 10 inches, more than the width of an A4 page, which is about 8.27.
    setMargins(5000, 5000, false);
    ASSERT_EQ(REPopenDesignWindow(cls), 0);
    repdesignwin* w = REPfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    // Two pixels in thousandths of an inch at 96 to the inch, rounded: (48 + 2000) / 96 gives 21.
    const std::int32_t small = (96 / 2 + 2000) / 96;
    EXPECT_EQ(margins(), (std::vector<std::int32_t>{small, 500, 500, small})) << "reset and written back";

    fldvalbuf value, result;
    // The right margin is 21 after the reset, so 8200 and 21 leave some 47 thousandths of about
    // 8268, between 4 and 5 pixels.
    value.setNum(8.2, 3);
    ASSERT_TRUE(w->attribute(WRpropLeftMargin, REPopAssign, &value, result, nullptr));
    EXPECT_EQ(result.getLong(), 0) << "8.2 inches leave less than 9 pixels of an A4 page";
    value.setNum(1.0, 3);
    ASSERT_TRUE(w->attribute(WRpropLeftMargin, REPopAssign, &value, result, nullptr));
    EXPECT_EQ(margins()[0], 1000);
    REPcloseDesignWindow(w);

    // A class that asks for printable margins gets the unprintable edges added once.
    setMargins(1000, 1000, true);
    ASSERT_EQ(REPopenDesignWindow(cls), 0);
    // The inset is converted to pixels and back, so that the expected margins carry the rounding
    // to whole pixels.
    const std::int32_t inset = REPpixelsToMils(REPlayout{}, REPmilsToPixels(REPlayout{}, REPprintableInset));
    EXPECT_EQ(margins(), (std::vector<std::int32_t>{1000 + inset, 500 + inset, 500 + inset, 1000 + inset}));
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    // The flag is cleared once the edges have been added; if it stayed, another opening would add
    // them a second time.
    EXPECT_FALSE(f.windowFlags() & REPclassPrintableMargins);
}

}  // namespace

namespace {

TEST_F(ReportDesign, AColumnWidthOfNothingSharesThePageBetweenTheMargins)
{
    CLASSREF cls = make("rColumns", {{"m13", 0}, {"m25", 1}});
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        WRFMTreportProps p;
        WRFMTgetReportProperties(f, p);
        p.col7 = 3;
        WRFMTsetReportProperties(f, p);
        f.saveClass(true);
    }
    ASSERT_EQ(REPopenDesignWindow(cls), 0);
    repdesignwin* w = REPfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    fldvalbuf value, result;
    value.setNum(0.0, 3);
    ASSERT_TRUE(w->attribute(WRpropColumnWidth, REPopAssign, &value, result, nullptr));
    int error = 0;
    wrfmt f(cls.library, cls.number, true, &error);
    WRFMTreportProps p;
    WRFMTgetReportProperties(f, p);
    // The page width goes through whole pixels and back, which can change it by a few thousandths,
    // so the constant itself is not used in the expected width.
    const std::int32_t page = REPpixelsToMils(w->body->layout, REPmilsToPixels(w->body->layout, REPpageWidthA4));
    EXPECT_EQ(p.col8, (page - p.col1 - p.col17) / 3);
}

}  // namespace

namespace {

TEST_F(ReportDesign, TheWindowSettingsOfGroup18AreReadAndStored)
{
    // Another test may have loaded a configuration. It is closed here and loaded again at the end,
    // and in between the program folder is the test's own directory, so the stored settings go
    // there.
    const bool wasLoaded = CFGisLoaded();
    if (wasLoaded)
        CFGclose();
    FILEsetProgramFolder(dir);
    ASSERT_EQ(CFGload(), 0);
    // Side panel, markers hidden, no page view.
    CFGsetValue(REPconfigGroup, REPconfigSideWidth, 200);
    // Both values are written before the window opens, because that is when it reads them.
    CFGsetValue(REPconfigGroup, REPconfigViewFlags, 4 | 8);
    CLASSREF cls = make("rSettings", {{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_EQ(REPopenDesignWindow(cls), 0);
    repdesignwin* w = REPfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    repdesignbody& b = *w->body;
    EXPECT_EQ(b.sideWidth, 200);
    EXPECT_FALSE(b.layout.markersShown());
    EXPECT_EQ(b.layout.lines[0].height, 0);
    EXPECT_FALSE(b.surface->surfaceFlags & REPsurfPageView);
    EXPECT_FALSE(b.layout.viewFlags & REPviewRulers);
    // Command 29 stores them back, with the rulers now on.
    ASSERT_TRUE(REPdesignMenuCommand(*w, REPcmdRulers));
    ASSERT_TRUE(REPdesignMenuCommand(*w, REPcmdSaveSettings));
    std::int32_t flags = 0;
    CFGget(REPconfigGroup, REPconfigViewFlags, flags, 0);
    // The 2 for the rulers joins the 4 and 8 read on opening, 14 in all; the settings that no
    // command touched are stored back unchanged.
    EXPECT_EQ(flags, 2 | 4 | 8);
    REPcloseDesignWindow(w);
    // Closed before the folder is set back, so that the configuration in the test's directory is
    // finished with before the former one is loaded.
    CFGclose();
    FILEsetProgramFolder("");
    if (wasLoaded)
        CFGload();
}

}  // namespace
