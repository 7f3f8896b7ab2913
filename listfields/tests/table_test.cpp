// The table field built by hand over a list: its parts and columns, the column count and edges,
// the edit row with its events 57 and 56 (clicks in other rows, Tab past the last line), and the
// properties kept in its property row with the column group and column properties.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"
#include "core/eventmessage.h"
#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/drag.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "listfields/gridnums.h"
#include "listfields/table.h"
#include "listfields/tableitems.h"
#include "notation/errnums.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "platform/wndcursor.h"
#include "platform/wndpaint.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int32_t mLeftDown = 513;

// A table whose data name names no variable here: it keeps the list it was given.
class keptlisttable : public fldtable {
public:
    using fldtable::fldtable;
    void syncFromList() override {}
};

class Tables : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 609, 409});
    }
    // A table of 400 x 200 pixels with the given flag word and column edges over a list of lines.
    fldtable* make(uint32_t flags, std::vector<int32_t> edges, int32_t lines = 3, int32_t rowHeight = 20,
                   bool keepsList = false)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{0, 0, 399, 199};
        fldtable* t = keepsList ? new keptlisttable(&rec) : new fldtable(&rec);
        t->updateFlags |= FLDuClassField;
        t->setDefaults();
        t->props.at(TBLcolFlags) = int32_t(flags);
        t->props.at(TBLcolRowHeight) = rowHeight;
        for (int32_t e : edges) {
            tblcolrow r;
            r.edge = e;
            t->props.columns.push_back(r);
        }
        t->createWindow(rec);
        t->buildParts();
        auto* l = new qlist(LSTstandard);
        l->addColumn(nullptr, fftdesc{fftChar, 0, 20});
        for (int32_t n = 1; n <= lines; ++n)
            l->insertRow(0, nullptr, 0);
        t->setList(l, true);
        if (lines)
            l->setCurRow(1);
        t->refreshData(true);
        return t;
    }
    // A body field of the table in a column, at x within its cell.
    fldtest::RecField* bodyField(fldtable* t, int32_t number, int column, int32_t x, int32_t width = 30)
    {
        fldtest::RecField* f = addField(t, number, qrect{x, 2, x + width - 1, 15}, FLDkindEntry, t->lastChild);
        t->placeChild(f, TBLpartBody, column);
        return f;
    }
    static std::vector<int32_t> edgesOf(fldtable* t)
    {
        std::vector<int32_t> out;
        for (auto& c : t->columns)
            out.push_back(c->edge);
        return out;
    }
    static os::Rect rectOf(os::Win w)
    {
        os::Rect r;
        os::winRectInParent(w, r);
        return r;
    }
    // A method of the table called with evaluated numbers (or one value).
    static bool call(fldtable* t, int m1, int m2, std::vector<fldval*> given, fldval& result)
    {
        RECREF context;
        notationparams params(nullptr, &context, given.data(), -int32_t(given.size()));
        return TBLnotation(*t, m1, m2, 0, params, result);
    }
    // Values that live as long as the test.
    std::vector<std::unique_ptr<fldval>> values;
    fldval* number(int32_t n)
    {
        values.push_back(std::make_unique<fldval>());
        values.back()->setLong(n);
        return values.back().get();
    }
    fldval* itemOf(fldval& result)
    {
        values.push_back(std::make_unique<fldval>());
        values.back()->setItemRef(result.getItemRef(true, true), true);
        return values.back().get();
    }
    static bool assign(fldtable* t, int id, int32_t n)
    {
        fldval v, result;
        v.setLong(n);
        EXPECT_TRUE(t->attribute(id, FLDopAssign, &v, result, nullptr));
        return result.getLong() == 1;
    }
    static int32_t get(fldtable* t, int id)
    {
        fldval result;
        EXPECT_TRUE(t->attribute(id, FLDopGet, nullptr, result, nullptr));
        return result.getLong();
    }
    fldbasic* window = nullptr;
};

// ---- parts and columns

TEST_F(Tables, AnEmptyColumnListStillGivesTheFinalColumn)
{
    fldtable* t = make(0, {});
    EXPECT_EQ(t->columnCount(), 0);
    ASSERT_EQ(t->columns.size(), 1u);
    EXPECT_EQ(t->columns[0]->edge, TBLfinalEdge);
    EXPECT_NE(t->partWindow(TBLpartBody, 1), os::Win(0));
    EXPECT_NE(t->partWindow(TBLpartHeader, 1), os::Win(0));

    fldtable* three = make(0, {100, 200, 300});
    EXPECT_EQ(edgesOf(three), (std::vector<int32_t>{100, 200, 300, TBLfinalEdge}));
    // Each body cell runs from the edge before to its own edge, less the line's pixel (the
    // rectangle's right is one past the last pixel).
    EXPECT_EQ(rectOf(three->partWindow(TBLpartBody, 2)).left, 101);
    EXPECT_EQ(rectOf(three->partWindow(TBLpartBody, 2)).right, 200);
}

TEST_F(Tables, TheCornerShowsOnlyWithTheHeaderAndTheLeftStrip)
{
    struct Case {
        uint32_t flags;
        bool corner;
    };
    for (Case c : {Case{0, false}, Case{TBLflagHeader, false}, Case{TBLflagLeft, false},
                   Case{TBLflagHeader | TBLflagLeft, true}}) {
        fldtable* t = make(c.flags, {100});
        EXPECT_EQ(WNDisWindowVisible(t->cornerWin) != 0, c.corner) << c.flags;
        EXPECT_EQ(WNDisWindowVisible(t->headerWin) != 0, (c.flags & TBLflagHeader) != 0) << c.flags;
        EXPECT_EQ(WNDisWindowVisible(t->leftWin) != 0, (c.flags & TBLflagLeft) != 0) << c.flags;
    }
}

TEST_F(Tables, PartsAndColumnsAreFoundFromTheirWindowsAndBack)
{
    fldtable* t = make(TBLflagHeader | TBLflagLeft | TBLflagTitle, {100, 200});
    struct Case {
        int part, column;
    };
    for (Case c : {Case{TBLpartTitle, 0}, Case{TBLpartHeader, 0}, Case{TBLpartHeader, 2}, Case{TBLpartBody, 0},
                   Case{TBLpartBody, 3}}) {
        int part = 0, column = 0;
        t->partOfWindow(t->partWindow(c.part, c.column), part, column);
        EXPECT_EQ(part, c.part);
        EXPECT_EQ(column, c.column);
    }
    EXPECT_EQ(t->partWindow(TBLpartConverted, 1), os::Win(0));
    EXPECT_EQ(t->partWindow(TBLpartBody, 9), os::Win(0));
}

TEST_F(Tables, RaisingTheColumnCountPlacesNewEdgesRightOfTheFinalColumnsContents)
{
    fldtable* t = make(0, {100, 200});
    // A field in the final column reaching 70 pixels into it.
    bodyField(t, 5, 3, 10, 60);
    t->setColumnCount(4, 0, 0);
    EXPECT_EQ(t->columnCount(), 4);
    const std::vector<int32_t> edges = edgesOf(t);
    EXPECT_EQ(edges[3] - edges[2], 30);
    EXPECT_GT(edges[2], 200 + 69);
    EXPECT_EQ(t->props.columns.size(), 4u);
    // The field stayed in the final column's windows.
    int part = 0, column = 0;
    t->partOfField(t->firstChild, part, column);
    EXPECT_EQ(column, 5);
    // An edge given is kept at least 8 pixels right of the last one.
    t->setColumnCount(5, 0, 1);
    EXPECT_EQ(t->columns[4]->edge, t->columns[3]->edge + TBLedgeGap);
}

TEST_F(Tables, RemovingAColumnMergesItsFieldsIntoTheOneBefore)
{
    fldtable* t = make(0, {100, 200, 300});
    fldtest::RecField* f = bodyField(t, 5, 2, 10);
    const os::Point before = os::winClientToScreen(FLDgetHwnd(f), os::Point{0, 0});
    t->setColumnCount(2, 1, 0);
    EXPECT_EQ(edgesOf(t), (std::vector<int32_t>{200, 300, TBLfinalEdge}));
    int part = 0, column = 0;
    t->partOfField(f, part, column);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(os::winClientToScreen(FLDgetHwnd(f), os::Point{0, 0}).x, before.x);
    // Lowering the count cuts the list; the fields of the columns that go move into the last kept.
    fldtest::RecField* g = bodyField(t, 6, 2, 5);
    t->setColumnCount(1, 0, 0);
    EXPECT_EQ(t->columnCount(), 1);
    t->partOfField(g, part, column);
    EXPECT_EQ(column, 1);
}

TEST_F(Tables, AColumnEdgeStopsEightPixelsFromItsNeighbours)
{
    fldtable* t = make(0, {100, 200, 300});
    struct Case {
        int32_t column, edge, expected;
    };
    for (Case c : {Case{1, 3, 8}, Case{2, 90, 108}, Case{2, 299, 292}, Case{3, 20000, TBLmostEdge}}) {
        fldtable* u = make(0, {100, 200, 300});
        u->setColumnEdge(c.column, c.edge);
        EXPECT_EQ(u->column(c.column)->edge, c.expected) << c.column << " " << c.edge;
        EXPECT_EQ(u->props.columns[size_t(c.column - 1)].edge, c.expected);
    }
    // Moving an edge moves the edges after it with it.
    t->moveColumnEdge(1, 20);
    EXPECT_EQ(edgesOf(t), (std::vector<int32_t>{120, 220, 320, TBLfinalEdge}));
}

TEST_F(Tables, ADraggedRowHeightBelowEightBecomesEight)
{
    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 3, 20);
    for (auto [dragged, kept] : {std::pair{3, 8}, std::pair{30, 30}}) {
        t->setDraggedRowHeight(dragged);
        EXPECT_EQ(t->props.get(TBLcolRowHeight), kept);
        EXPECT_EQ(t->verticalUnit(), kept);
        // The body cells take the new height, less the row line (none here).
        EXPECT_EQ(rectOf(t->partWindow(TBLpartBody, 1)).bottom - rectOf(t->partWindow(TBLpartBody, 1)).top, kept);
    }
}

TEST_F(Tables, DraggingAnEdgeStopsEightPixelsFromTheEdgeBefore)
{
    constexpr uint32_t mMove = 512, mUp = 514;
    fldtable* t = make(TBLflagHeader, {100, 200, 300});
    // In the header strip: column 2's edge dragged onto column 1's.
    t->mouseEvent(t->headerWin, mLeftDown, qkey{}, qpoint{201, 5}, false);
    t->mouseEvent(t->headerWin, mMove, qkey{}, qpoint{120, 5}, false);
    t->mouseEvent(t->headerWin, mUp, qkey{}, qpoint{60, 5}, false);
    EXPECT_EQ(edgesOf(t), (std::vector<int32_t>{100, 108, 208, TBLfinalEdge}));
    // A press away from every edge drags nothing; with bit 7 set edges stay where they are.
    t->mouseEvent(t->headerWin, mLeftDown, qkey{}, qpoint{150, 5}, false);
    t->mouseEvent(t->headerWin, mUp, qkey{}, qpoint{170, 5}, false);
    EXPECT_EQ(t->column(2)->edge, 108);
    fldtable* fixed = make(TBLflagHeader | TBLflagFixedEdges, {100});
    fixed->mouseEvent(fixed->headerWin, mLeftDown, qkey{}, qpoint{100, 5}, false);
    fixed->mouseEvent(fixed->headerWin, mUp, qkey{}, qpoint{150, 5}, false);
    EXPECT_EQ(fixed->column(1)->edge, 100);
}

TEST_F(Tables, DraggingTheBottomOfARowSetsTheRowHeightOfAtLeastEight)
{
    constexpr uint32_t mUp = 514;
    // Header mode 1 (bit 8 clear) lets rows be dragged at run time.
    fldtable* t = make(TBLflagRowsSizable, {100}, 4, 20);
    ASSERT_EQ(t->props.headerMode(), 1);
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{50, 39}, false);  // the bottom of row 2
    t->mouseEvent(t->bodyWin, mUp, qkey{}, qpoint{50, 49}, false);
    EXPECT_EQ(t->props.get(TBLcolRowHeight), 30);
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{50, 29}, false);  // the bottom of row 1
    t->mouseEvent(t->bodyWin, mUp, qkey{}, qpoint{50, 0}, false);
    EXPECT_EQ(t->props.get(TBLcolRowHeight), TBLedgeGap);
    // Header mode 0 keeps them.
    fldtable* kept = make(TBLflagRowsSizable | TBLflagHeaderModeNot0, {100}, 4, 20);
    kept->mouseEvent(kept->bodyWin, mLeftDown, qkey{}, qpoint{50, 19}, false);
    kept->mouseEvent(kept->bodyWin, mUp, qkey{}, qpoint{50, 40}, false);
    EXPECT_EQ(kept->props.get(TBLcolRowHeight), 20);
}

// ---- rows

TEST_F(Tables, OutsideEditRowsTheBodyCellsStayHiddenAndInEditRowsTheyStandOnTheCurrentLine)
{
    fldtable* plain = make(0, {100});
    EXPECT_FALSE(WNDisWindowVisible(plain->partWindow(TBLpartBody, 1)));

    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 5, 24);
    os::Win cell = t->partWindow(TBLpartBody, 1);
    EXPECT_TRUE(WNDisWindowVisible(cell));
    EXPECT_EQ(rectOf(cell).top, 0);
    t->moveToLine(3);
    EXPECT_EQ(t->getCurrentLine(), 3);
    EXPECT_EQ(rectOf(cell).top, 2 * 24);
    // Without sizable rows the rows are 8 pixels apart, whatever the row height.
    fldtable* eights = make(TBLflagEditRows, {100}, 5, 24);
    eights->moveToLine(3);
    EXPECT_EQ(rectOf(eights->partWindow(TBLpartBody, 1)).top, 2 * TBLunit);
    // A line beyond the list is no move.
    t->moveToLine(9);
    EXPECT_EQ(t->getCurrentLine(), 3);
}

TEST_F(Tables, ScrollingTheBodyMovesTheRowsAndTheEditRowWithThem)
{
    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 30, 20);
    t->moveToLine(5);
    os::Win cell = t->partWindow(TBLpartBody, 1);
    EXPECT_EQ(rectOf(cell).top, 4 * 20);
    EXPECT_TRUE(t->scroll(t->bodyWin, FLDmVScroll, int(os::sb::lineDown), 0, false));
    EXPECT_EQ(t->firstVisible(), 2);
    EXPECT_EQ(rectOf(cell).top, 3 * 20);
    t->scroll(t->bodyWin, FLDmVScroll, int(os::sb::thumbPosition), 99, false);
    EXPECT_EQ(t->firstVisible(), 30);
    t->scroll(t->bodyWin, FLDmVScroll, int(os::sb::top), 0, false);
    EXPECT_EQ(t->firstVisible(), 1);
    // A click on line 3 (outside the field) picks the row under it.
    EXPECT_EQ(t->lineAtPoint(qpoint{200, 45}), 3);
}

TEST_F(Tables, AClickOnAFieldInAnotherRowSendsFiftySevenFirstThenTheClick)
{
    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 4, 20);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    // The field on line 3: x within the cell, y in the third row. The field takes the focus
    // (the window comes to the front with it) and then the press.
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{15, 45}, false);
    ASSERT_EQ(codes(), (std::vector<int32_t>{TBLevLineChanging, FLDevActivated, FLDevFocused}));
    EXPECT_EQ(seen[0].ints[21], 3);
    EXPECT_EQ(t->getCurrentLine(), 3);
    EXPECT_EQ(FLDglobals().focus, f);
    EXPECT_EQ(f->mouse, (std::vector<uint32_t>{mLeftDown}));
    // A press beside the fields of a row is no click on them.
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{80, 5}, false);
    EXPECT_EQ(f->mouse.size(), 1u);
}

TEST_F(Tables, OutsideEditRowsAClickChoosesTheLineAsAListDoes)
{
    fldtable* t = make(TBLflagRowsSizable, {100}, 4, 20);
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{15, 45}, false);
    EXPECT_EQ(t->getCurrentLine(), 3);
    EXPECT_EQ(clickLines(), (std::vector<int32_t>{3}));
    // No line below the last.
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{15, 150}, false);
    EXPECT_EQ(t->getCurrentLine(), 3);
}

TEST_F(Tables, ThePointerOverAFieldInAnotherRowSendsEnterAndLeaveWithTheLine)
{
    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 4, 20);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    fldtest::RecField* quiet = bodyField(t, 6, 1, 50);
    f->optionFlags |= FLDoMouseEvents;
    constexpr uint32_t mMove = 512;
    t->mouseEvent(t->bodyWin, mMove, qkey{}, qpoint{15, 45}, false);  // f on line 3
    t->mouseEvent(t->bodyWin, mMove, qkey{}, qpoint{16, 46}, false);  // still there: nothing
    t->mouseEvent(t->bodyWin, mMove, qkey{}, qpoint{15, 65}, false);  // f on line 4
    t->mouseEvent(t->bodyWin, mMove, qkey{}, qpoint{55, 65}, false);  // a field without mouse events
    t->mouseEvent(t->bodyWin, mMove, qkey{}, qpoint{15, 5}, false);   // the edit row's own field
    ASSERT_EQ(codes(), (std::vector<int32_t>{FLDevMouseEnter, FLDevMouseLeave, FLDevMouseEnter, FLDevMouseLeave}));
    EXPECT_EQ(seen[0].ints[21], 3);
    EXPECT_EQ(seen[1].ints[21], 3);
    EXPECT_EQ(seen[2].ints[21], 4);
    EXPECT_EQ(seen[3].ints[21], 4);
    EXPECT_EQ(t->hotRowField, nullptr);
    (void)quiet;
}

TEST_F(Tables, RowEventsOfANamedListCarryAReferenceToTheirLinesRow)
{
    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 4, 20, true);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    f->optionFlags |= FLDoMouseEvents;
    // Without a data name the table shows a list of no variable: no row to name.
    fldval row;
    EXPECT_FALSE(FLDrowReference(f, row));
    // The variable's item stands for the list a data name designates.
    const CALCservices saved = CALCserviceTable();
    CALCservices calc = saved;
    calc.notation.makeItem = [](const RECREF&, int32_t kind, int16_t, notationitem* parent) {
        return new notationitem(kind, parent, 0);
    };
    CALCsetServices(calc);
    t->dataRef = FVALREF(127, 1);
    std::vector<std::pair<int32_t, int32_t>> rows;  // (event, row of parameter 18)
    method = [&rows](evtmessage& m) {
        for (int i = 0; i < m.paramCount; ++i)
            if (m.paramKind[i] == GRIDparRowRef && m.params[i]) {
                auto* item = dynamic_cast<LSTrowItem*>(m.params[i]->getItemRef(false, true));
                rows.emplace_back(m.code, item && item->parent() && item->parent()->kind() == 127 ? item->row() : -1);
            }
    };
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{15, 45}, false);   // line 3: event 57
    t->mouseEvent(t->bodyWin, 512, qkey{}, qpoint{15, 65}, false);         // over line 4: enter
    t->mouseEvent(t->bodyWin, 512, qkey{}, qpoint{15, 25}, false);         // line 2: leave 4, enter 2
    EXPECT_EQ(rows, (std::vector<std::pair<int32_t, int32_t>>{{TBLevLineChanging, 3},
                                                              {FLDevMouseEnter, 4},
                                                              {FLDevMouseLeave, 4},
                                                              {FLDevMouseEnter, 2}}));
    // A field of the table asked for its row: the line the table stands on.
    ASSERT_TRUE(FLDrowReference(f, row));
    auto* item = dynamic_cast<LSTrowItem*>(row.getItemRef(false, true));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->row(), 3);
    t->dataRef = FVALREF();
    CALCsetServices(saved);
}

TEST_F(Tables, ARefusedFiftySevenKeepsTheLineAndDeliversNoClick)
{
    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 4, 20);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    method = [](evtmessage& m) {
        if (m.code == TBLevLineChanging)
            m.result = EVTresultDiscarded;
    };
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{15, 65}, false);
    EXPECT_EQ(codes(), (std::vector<int32_t>{TBLevLineChanging}));
    EXPECT_EQ(t->getCurrentLine(), 1);
    EXPECT_TRUE(f->mouse.empty());
    EXPECT_EQ(rectOf(t->partWindow(TBLpartBody, 1)).top, 0);
}

// In edit rows a drag over another line brings the edit row there, so that the fields of the
// line under the pointer take the drop (even when the method refuses the line: the drag decides);
// a drag out of the table's own fields goes back to its line unless it ends on one of them.
TEST_F(Tables, ADragOverAnotherLineBringsTheEditRowThere)
{
    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 4, 20);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    fldtest::RecField* outside = addField(window, 9, qrect{450, 10, 549, 29});
    const os::Win cell = t->partWindow(TBLpartBody, 1);
    method = [](evtmessage& m) {
        if (m.code == TBLevLineChanging)
            m.result = EVTresultDiscarded;
    };
    FLDdragRecord r;
    const auto send = [&](fldbasic* source, int code, int32_t bodyY) {
        r.source = source;
        r.sourceSerial = FLDserialOf(source);
        qpoint p{15, int16_t(bodyY)};
        WNDmapWindowPoint(t->bodyWin, 0, &p);
        r.current = p;
        t->dragDrop(FLDgetHwnd(t), FLDmDragDrop, uintptr_t(code), reinterpret_cast<intptr_t>(&r), 0);
    };
    send(outside, FLDdragMayDrop, 65);
    EXPECT_EQ(t->getCurrentLine(), 4);
    EXPECT_EQ(rectOf(cell).top, 3 * 20) << "the edit row's fields stand on line 4";
    send(outside, FLDdragMayDrop, 66);  // the edit row's own line: nothing moves
    EXPECT_EQ(t->getCurrentLine(), 4);
    send(outside, FLDdragMayDrop, 500);  // below the rows
    EXPECT_EQ(t->getCurrentLine(), 4);
    outside->dragMode = 3;  // a drag that moves the field itself
    send(outside, FLDdragMayDrop, 25);
    EXPECT_EQ(t->getCurrentLine(), 4);
    // From the table's own field: back to line 4 when the drag ends elsewhere...
    send(f, FLDdragToParent, 0);
    send(f, FLDdragMayDrop, 25);
    EXPECT_EQ(t->getCurrentLine(), 2);
    r.target = nullptr;
    send(f, FLDdragEnding, 25);
    EXPECT_EQ(t->getCurrentLine(), 4);
    // ...and on the line it ends on when it ends on one of the table's fields.
    send(f, FLDdragToParent, 0);
    send(f, FLDdragMayDrop, 5);
    r.target = f;
    r.targetSerial = FLDserialOf(f);
    send(f, FLDdragEnding, 5);
    EXPECT_EQ(t->getCurrentLine(), 1);
    // Outside edit rows the lines stay.
    fldtable* plain = make(TBLflagRowsSizable, {100}, 4, 20);
    plain->setCurrentLine(1, true);
    qpoint p{15, 65};
    WNDmapWindowPoint(plain->bodyWin, 0, &p);
    r.current = p;
    r.source = outside;
    r.sourceSerial = FLDserialOf(outside);
    outside->dragMode = 1;
    plain->dragDrop(FLDgetHwnd(plain), FLDmDragDrop, FLDdragMayDrop, reinterpret_cast<intptr_t>(&r), 0);
    EXPECT_EQ(plain->getCurrentLine(), 1);
}

// A drag resting at the bottom edge of the body scrolls the rows down a line at a time until the
// last line shows, and at the top edge back up; elsewhere in the body it scrolls nothing.
TEST_F(Tables, ADragRestingAtTheBodysEdgeScrollsTheRows)
{
    fldtable* t = make(TBLflagEditRows | TBLflagRowsSizable, {100}, 30, 20);
    qrect body{};
    WNDgetWindowRect(t->bodyWin, &body);
    const auto rest = [&](int32_t y) {
        t->lastDragScroll = 0;
        qpoint p{int16_t(body.left + 50), int16_t(y)};
        return t->dragDrop(FLDgetHwnd(t), FLDmDragDrop, FLDdragAutoScroll, reinterpret_cast<intptr_t>(&p), 0);
    };
    EXPECT_EQ(rest(body.top + 60), 0) << "inside the body";
    EXPECT_EQ(t->firstVisible(), 1);
    EXPECT_NE(rest(body.bottom - 2), 0);
    EXPECT_EQ(t->firstVisible(), 2);
    int32_t first = 0, last = 0;
    for (int n = 0; n < 40; ++n)
        if (!rest(body.bottom - 2))
            break;
    t->visibleRows(t->bodyWin, first, last);
    EXPECT_EQ(last - 1, 30) << "down to the last line, no further";
    EXPECT_EQ(rest(body.bottom - 2), 0);
    EXPECT_NE(rest(body.top + 2), 0);
    EXPECT_EQ(t->firstVisible(), first - 1);
}

TEST_F(Tables, TabFromTheLastFieldOfTheLastLineAppendsOnlyWhenTheTableAppends)
{
    for (bool appends : {false, true}) {
        seen.clear();
        fldtable* t = make(TBLflagEditRows | (appends ? TBLflagAppend : 0), {100}, 2);
        fldtest::RecField* a = bodyField(t, 5, 1, 10);
        fldtest::RecField* b = bodyField(t, 6, 1, 50);
        EXPECT_EQ(t->nextFocusableInRows(a, true), b);
        // From the last field of line 1 to the first of line 2, with event 57.
        EXPECT_EQ(t->nextFocusableInRows(b, true), a);
        EXPECT_EQ(t->getCurrentLine(), 2);
        fldbasic* next = t->nextFocusableInRows(b, true);
        if (!appends) {
            EXPECT_EQ(next, nullptr);
            EXPECT_EQ(t->getLineCount(), 2);
            continue;
        }
        EXPECT_EQ(next, a);
        EXPECT_EQ(t->getLineCount(), 3);
        EXPECT_EQ(t->getCurrentLine(), 3);
        EXPECT_EQ(codes(), (std::vector<int32_t>{TBLevLineChanging, TBLevLineAppended, TBLevLineChanging}));
        // Backwards past the first field goes to the last field of the line before.
        EXPECT_EQ(t->nextFocusableInRows(a, false), b);
        EXPECT_EQ(t->getCurrentLine(), 2);
    }
}

TEST_F(Tables, ARefusedFiftySixRemovesTheAppendedLineAgain)
{
    fldtable* t = make(TBLflagEditRows | TBLflagAppend, {100}, 1);
    fldtest::RecField* a = bodyField(t, 5, 1, 10);
    method = [](evtmessage& m) {
        if (m.code == TBLevLineAppended)
            m.result = EVTresultDiscarded;
    };
    EXPECT_EQ(t->nextFocusableInRows(a, true), nullptr);
    EXPECT_EQ(codes(), (std::vector<int32_t>{TBLevLineAppended}));
    EXPECT_EQ(seen[0].ints[21], 2);
    EXPECT_EQ(t->getLineCount(), 1);
    EXPECT_EQ(t->getCurrentLine(), 1);
}

TEST_F(Tables, AStripsBorderIsStoredAsItsKindAndGoesOnItsWindows)
{
    fldtable* t = make(TBLflagTitle | TBLflagHeader | TBLflagLeft, {100}, 2);
    WNDborderStruct spec;
    // The header's border goes on the header strip and the corner alike.
    for (int16_t constant : {int16_t(FLDfirstBorderConstant + 1 + 3), int16_t(FLDfirstOldBorderConstant + 3)}) {
        fldval border, result;
        border.setConst(constant);
        ASSERT_TRUE(t->attribute(284, FLDopAssign, &border, result, nullptr));
        EXPECT_EQ(result.getBool(), fvbYes);
        EXPECT_EQ(t->props.get(TBLcolHeaderBorder), 3) << constant;
        for (os::Win w : {t->headerWin, t->cornerWin}) {
            WNDgetBorderSpec(w, &spec);
            EXPECT_EQ(spec.kind, 3) << constant << (w == t->cornerWin ? " corner" : " header");
        }
    }
    WNDgetBorderSpec(t->titleWin, &spec);
    EXPECT_NE(spec.kind, 3);
    // The title strip's part object takes its border too.
    fldval sunken, done;
    sunken.setConst(int16_t(FLDfirstBorderConstant + 1 + 2));
    ASSERT_TRUE(t->attribute(283, FLDopAssign, &sunken, done, nullptr));
    WNDgetBorderSpec(t->titleWin, &spec);
    EXPECT_EQ(spec.kind, 2);
    // A text that names no border changes nothing.
    fldval text, result;
    text.setChar(str255(4, "none", STRtagInternal), 0);
    ASSERT_TRUE(t->attribute(284, FLDopAssign, &text, result, nullptr));
    EXPECT_EQ(result.getBool(), fvbNo);
    EXPECT_EQ(t->props.get(TBLcolHeaderBorder), 3);
}

TEST_F(Tables, DraggedAsAWholeTheChildWindowsAreDisabledAndComeBackAsTheyWere)
{
    fldtable* t = make(TBLflagEditRows, {100}, 2);
    fldtest::RecField* a = bodyField(t, 5, 1, 10);
    fldtest::RecField* own = bodyField(t, 6, 1, 50);
    own->settingFlags |= FLDtOwnDisabled;
    os::winEnable(FLDgetHwnd(own), false);
    auto dragMode = [t](int32_t mode) {
        fldval v, result;
        v.setLong(mode);
        EXPECT_TRUE(t->attribute(FLDpropDragMode, FLDopAssign, &v, result, nullptr));
        return result.getBool() == fvbYes;
    };
    for (int32_t mode : {3, 4}) {
        ASSERT_TRUE(dragMode(mode));
        EXPECT_FALSE(os::winIsEnabled(FLDgetHwnd(a))) << mode;
        EXPECT_FALSE(os::winIsEnabled(FLDgetHwnd(own))) << mode;
    }
    ASSERT_TRUE(dragMode(1));
    EXPECT_TRUE(os::winIsEnabled(FLDgetHwnd(a)));
    EXPECT_FALSE(os::winIsEnabled(FLDgetHwnd(own)));  // disabled of its own
    EXPECT_FALSE(dragMode(6));
    EXPECT_EQ(t->dragMode, 1);
}

TEST_F(Tables, ScrollBarsAndPositionsAreTheBodysAndTheBorderTheOuterWindows)
{
    fldtable* t = make(TBLflagRowsSizable, {100}, 30, 20);
    const uint32_t vScroll = os::ws::vScroll;
    EXPECT_EQ(WNDgetWindowLong(t->bodyWin, -16) & vScroll, 0u);
    fldval yes, result;
    yes.setBool(fvbYes, 0);
    ASSERT_TRUE(t->attribute(FLDpropVertScrollBar, FLDopAssign, &yes, result, nullptr));
    EXPECT_NE(WNDgetWindowLong(t->bodyWin, -16) & vScroll, 0u);
    EXPECT_EQ(WNDgetWindowLong(t->fieldWindow, -16) & vScroll, 0u);
    ASSERT_TRUE(t->attribute(FLDpropVertScrollBar, FLDopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.getBool(), fvbYes);
    // A position set scrolls the body's rows.
    fldval line;
    line.setLong(5);
    ASSERT_TRUE(t->attribute(FLDpropVertScrollPos, FLDopAssign, &line, result, nullptr));
    EXPECT_EQ(t->firstVisible(), 5);
    EXPECT_EQ(get(t, FLDpropVertScrollPos), 5);
    // The border: a constant of either range, read back as the newer one.
    fldval border;
    border.setConst(int16_t(FLDfirstBorderConstant + 1 + 3));
    ASSERT_TRUE(t->attribute(FLDpropBorder, FLDopAssign, &border, result, nullptr));
    EXPECT_EQ(result.getBool(), fvbYes);
    WNDborderStruct spec;
    WNDgetBorderSpec(t->fieldWindow, &spec);
    EXPECT_EQ(spec.kind, 3);
    ASSERT_TRUE(t->attribute(FLDpropBorder, FLDopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.type(), fftConstant);
}

// ---- notation

TEST_F(Tables, PropertyRowSizesAreCheckedAndApplied)
{
    fldtable* t = make(TBLflagTitle, {100});
    struct Case {
        int id;
        int32_t value;
        bool taken;
    };
    for (Case c : {Case{517, 0, false}, Case{517, 1, true}, Case{517, 32768, false}, Case{515, 0, true},
                   Case{516, -1, false}, Case{280, 32767, true}}) {
        const int32_t before = get(t, c.id);
        EXPECT_EQ(assign(t, c.id, c.value), c.taken) << c.id << " " << c.value;
        EXPECT_EQ(get(t, c.id), c.taken ? c.value : before) << c.id;
    }
    // A title height of 0 on a live table gives the strip no height.
    EXPECT_EQ(rectOf(t->titleWin).bottom - rectOf(t->titleWin).top, 0);
}

TEST_F(Tables, FlagsAndLinesReadAndWriteTheirStoredForms)
{
    fldtable* t = make(TBLflagFixedEdges, {100});
    // 267 true clears bit 7; 477 shows the title strip at once.
    EXPECT_FALSE(get(t, 267));
    EXPECT_TRUE(assign(t, 267, 1));
    EXPECT_FALSE(t->props.flag(TBLflagFixedEdges));
    EXPECT_TRUE(assign(t, 477, 1));
    EXPECT_TRUE(WNDisWindowVisible(t->titleWin));
    // A line is read and written 1-based: 16 is no line.
    EXPECT_TRUE(assign(t, 489, 16));
    EXPECT_EQ(t->props.get(TBLcolRowLine), TBLnoLine);
    EXPECT_FALSE(assign(t, 489, 17));
    EXPECT_EQ(get(t, 489), 16);
    // The header mode is bit 10 as bit 1 and not bit 8 as bit 0.
    for (int32_t mode : {0, 1, 2, 3}) {
        EXPECT_TRUE(assign(t, 932, mode));
        EXPECT_EQ(get(t, 932), mode);
        EXPECT_EQ(t->props.flag(TBLflagHeaderModeNot0), !(mode & 1));
        EXPECT_EQ(t->props.flag(TBLflagHeaderMode1), (mode & 2) != 0);
    }
}

TEST_F(Tables, TheColumnCountIsADesignProperty)
{
    fldtable* t = make(0, {100, 200, 300});
    fldval result;
    result.setLong(-5);
    EXPECT_TRUE(t->attribute(290, FLDopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.getLong(), -5);  // handled, without effect at run time
    t->design = true;
    EXPECT_EQ(get(t, 290), 4);
    EXPECT_TRUE(assign(t, 290, 2));
    EXPECT_EQ(t->columnCount(), 1);
    EXPECT_TRUE(assign(t, 290, 500));
    EXPECT_EQ(t->columnCount(), 1);
}

TEST_F(Tables, TheColumnGroupAddsNamesAndRemovesColumns)
{
    fldtable* t = make(0, {100});
    fldval result;
    // 44 adds with the edge of parameter 1, 45 and 46 with parameter 2.
    ASSERT_TRUE(call(t, 485, NOTidAdd, {number(250)}, result));
    EXPECT_EQ(t->columnCount(), 2);
    EXPECT_EQ(t->column(2)->edge, 250);
    auto* second = dynamic_cast<tablecolitem*>(result.getItemRef(false, true));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->number(), 2);
    ASSERT_TRUE(call(t, 485, NOTidInsertAfter, {number(0), number(400)}, result));
    EXPECT_EQ(edgesOf(t), (std::vector<int32_t>{100, 250, 400, TBLfinalEdge}));
    // 41 names a column by number; 47 gives the next and none after the last.
    ASSERT_TRUE(call(t, 485, NOTidMember, {number(1)}, result));
    fldval* item = itemOf(result);
    ASSERT_TRUE(call(t, 485, NOTidNext, {item}, result));
    EXPECT_EQ(dynamic_cast<tablecolitem*>(result.getItemRef(false, true))->number(), 2);
    ASSERT_TRUE(call(t, 485, NOTidMember, {number(3)}, result));
    fldval* last = itemOf(result);
    EXPECT_FALSE(call(t, 485, NOTidNext, {last}, result));
    EXPECT_FALSE(call(t, 485, NOTidMember, {number(4)}, result));
    // 49 removes the column an item names.
    ASSERT_TRUE(call(t, 485, NOTidRemove, {item}, result));
    EXPECT_EQ(edgesOf(t), (std::vector<int32_t>{250, 400, TBLfinalEdge}));
}

TEST_F(Tables, ColumnPropertiesClampTheEdgeAndKeepTheLinesColour)
{
    fldtable* t = make(0, {100, 200});
    tablecolitem first(t, 1, nullptr, 485);
    RECREF context;
    auto assignColumn = [&](tablecolitem& c, int id, int32_t v) {
        fldval* given[] = {number(v)};
        fldval result;
        notationparams params(nullptr, &context, given, -1);
        EXPECT_EQ(c.callMethod(id, FLDopAssign, 0, params, result), 1);
        return result.getLong() == 1;
    };
    auto getColumn = [&](tablecolitem& c, int id) {
        fldval result;
        notationparams params(nullptr, &context, nullptr, 0);
        EXPECT_EQ(c.callMethod(id, FLDopGet, 0, params, result), 1);
        return result.getLong();
    };
    EXPECT_TRUE(assignColumn(first, 497, 3));
    EXPECT_EQ(getColumn(first, 497), 8);
    EXPECT_TRUE(assignColumn(first, 464, 0x00FF00));
    EXPECT_TRUE(assignColumn(first, 469, 16));
    EXPECT_EQ(t->props.columns[0].line, TBLnoLine);
    EXPECT_EQ(getColumn(first, 469), 16);
    EXPECT_EQ(getColumn(first, 464), 0x00FF00);
    EXPECT_FALSE(getColumn(first, 496));
    // Without a live table the row is clamped the same way (10000 for the last).
    tblprops props = t->props;
    fldval result;
    EXPECT_TRUE(fldtable::columnAttribute(nullptr, props, 2, 497, FLDopAssign, number(50000), result));
    EXPECT_EQ(props.columns[1].edge, TBLmostEdge);
}

// ---- values of one field on one line

class TableLines : public Tables {
protected:
    static int32_t colourOf(fldbasic* f)
    {
        fldval v;
        EXPECT_TRUE(FLDattribute(f, FLDpropBackColour, FLDopGet, nullptr, v));
        return v.getLong();
    }
    static bool setFor(fldtable* t, fldbasic* f, int32_t line, int32_t colour)
    {
        fldval v;
        v.setLong(colour);
        return t->setRowAttribute(f, line, FLDpropBackColour, v);
    }
    // The entries of a line as the list value gives them: four big-endian numbers each.
    static std::string entryBytes(fldtable* t, int32_t line, int column = 1)
    {
        fldval list;
        t->rowAttributesToList(list);
        qlist* l = list.getList(false, true, false);
        if (!l || line > l->rowCount())
            return {};
        fldval cell;
        l->getColVal(line, column, fftBinary, 0, cell);
        unsigned char* data = nullptr;
        int32_t length = 0;
        cell.getRaw(data, length);
        return std::string(reinterpret_cast<const char*>(data), size_t(std::max(length, 0)));
    }
};

TEST_F(TableLines, AValueForOneLineStandsInOnlyWhileTheEditRowIsOnThatLine)
{
    fldtable* t = make(TBLflagEditRows, {100}, 4);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    const int32_t own = colourOf(f);
    ASSERT_TRUE(setFor(t, f, 3, 0x0000FF));
    EXPECT_EQ(colourOf(f), own);
    t->moveToLine(3);
    EXPECT_EQ(colourOf(f), 0x0000FF);
    t->moveToLine(2);
    EXPECT_EQ(colourOf(f), own);
    // Set for the line the edit row stands on, the field shows it at once.
    ASSERT_TRUE(setFor(t, f, 2, 0x00FF00));
    EXPECT_EQ(colourOf(f), 0x00FF00);
    t->moveToLine(1);
    EXPECT_EQ(colourOf(f), own);
    // Lines inserted before follow: the value stays with its line.
    t->getList()->insertRow(1, nullptr, 0);
    t->moveToLine(4);
    EXPECT_EQ(colourOf(f), 0x0000FF);
}

// What a body field was asked to paint: the line, the list's current line then, its colour then.
struct PaintedRow {
    intptr_t line;
    int32_t current, colour;
    bool operator==(const PaintedRow&) const = default;
};

TEST_F(TableLines, PaintingDrawsEachLineWithItsOwnValuesAndLeavesTheFieldsOwn)
{
    for (bool edit : {false, true}) {
        fldtable* t = make(TBLflagRowsSizable | (edit ? TBLflagEditRows : 0), {100}, 4, 20);
        fldtest::RecField* f = bodyField(t, 5, 1, 10);
        const int32_t own = colourOf(f);
        ASSERT_TRUE(setFor(t, f, 3, 0x0000FF));
        std::vector<PaintedRow> rows;
        f->hook = [&](uint32_t m, uintptr_t, intptr_t lp) -> std::optional<intptr_t> {
            if (m == FLDmPaintRow)
                rows.push_back(PaintedRow{lp, t->getCurrentLine(), colourOf(f)});
            return std::nullopt;
        };
        WNDredrawWindow(t->bodyWin, nullptr, nullptr, 0);
        std::vector<PaintedRow> expected{{2, 2, own}, {3, 3, 0x0000FF}, {4, 4, own}};
        // Outside edit rows the current line is painted like any other.
        if (!edit)
            expected.insert(expected.begin(), PaintedRow{1, 1, own});
        EXPECT_EQ(rows, expected) << edit;
        EXPECT_EQ(t->getCurrentLine(), 1);
        EXPECT_EQ(colourOf(f), own);
    }
}

TEST_F(TableLines, TheLeftStripPaintsItsRowFieldForEveryLine)
{
    fldtable* t = make(TBLflagRowsSizable | TBLflagLeft, {100}, 3, 20);
    fldtest::RecField* f = bodyField(t, 5, 0, 2, 12);
    std::vector<intptr_t> lines;
    f->hook = [&](uint32_t m, uintptr_t, intptr_t lp) -> std::optional<intptr_t> {
        if (m == FLDmPaintRow)
            lines.push_back(lp);
        return std::nullopt;
    };
    WNDredrawWindow(t->leftWin, nullptr, nullptr, 0);
    EXPECT_EQ(lines, (std::vector<intptr_t>{1, 2, 3}));
}

TEST_F(TableLines, TheSameAttributeTwiceKeepsOneEntryAndOnlyNumbersAndBytesAreStored)
{
    fldtable* t = make(TBLflagEditRows, {100}, 4);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    ASSERT_TRUE(setFor(t, f, 3, 1));
    ASSERT_TRUE(setFor(t, f, 3, 2));
    const std::string entries = entryBytes(t, 3);
    ASSERT_EQ(entries.size(), 16u);
    EXPECT_EQ(entries.substr(0, 4), std::string("\0\0\0\5", 4));      // the field's number
    EXPECT_EQ(entries.substr(4, 2), std::string("\x01\xD0", 2));      // attribute 464
    EXPECT_EQ(entries.substr(8, 4), std::string("\0\0\0\2", 4));      // the second value
    fldval text;
    text.setChar(str255("red", STRtagOs), 0);
    EXPECT_FALSE(t->setRowAttribute(f, 2, FLDpropBackColour, text));
    EXPECT_TRUE(entryBytes(t, 2).empty());
    EXPECT_FALSE(setFor(t, f, 9, 1));  // no such line
    // Bytes are kept with their length in the data of the row.
    fldval bytes;
    bytes.setData(fftBinary, "abc", 3, 0);
    ASSERT_TRUE(t->setRowAttribute(f, 4, 999, bytes));
    fldval back;
    ASSERT_TRUE(t->getRowAttribute(f, 4, 999, back));
    EXPECT_EQ(back.type(), fftBinary);
    EXPECT_EQ(entryBytes(t, 4, 2), "abc");
    EXPECT_FALSE(t->getRowAttribute(f, 1, 999, back));
}

TEST_F(TableLines, ClearingAFieldOnEveryLineLeavesTheOtherFieldsValues)
{
    fldtable* t = make(TBLflagEditRows, {100}, 4);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    fldtest::RecField* g = bodyField(t, 6, 1, 50);
    for (int32_t line : {1, 3}) {
        ASSERT_TRUE(setFor(t, f, line, 0x0000FF));
        ASSERT_TRUE(setFor(t, g, line, 0x00FF00));
    }
    EXPECT_EQ(colourOf(f), 0x0000FF);  // the edit row stands on line 1
    t->clearRowAttributes(f, 0);
    fldval v;
    EXPECT_FALSE(t->getRowAttribute(f, 3, FLDpropBackColour, v));
    EXPECT_TRUE(t->getRowAttribute(g, 3, FLDpropBackColour, v));
    EXPECT_NE(colourOf(f), 0x0000FF);
    EXPECT_EQ(colourOf(g), 0x00FF00);
    // A line beyond the list changes nothing, and the edit row keeps its values.
    t->clearRowAttributes(nullptr, 9);
    EXPECT_EQ(colourOf(g), 0x00FF00);
    EXPECT_TRUE(t->getRowAttribute(g, 1, FLDpropBackColour, v));
    // Line 0 without a field drops them all.
    t->clearRowAttributes(nullptr, 0);
    EXPECT_FALSE(t->getRowAttribute(g, 3, FLDpropBackColour, v));
    EXPECT_EQ(t->rowAttributeList(false), nullptr);
}

TEST_F(TableLines, AListValueWhoseEntriesClaimTooMuchIsRefusedAndTheOldValuesStay)
{
    fldtable* t = make(TBLflagEditRows, {100}, 3);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    ASSERT_TRUE(setFor(t, f, 2, 7));
    fldval good;
    t->rowAttributesToList(good);
    // The same list with line 2's entry claiming 4 bytes its row does not hold.
    auto withLength = [](fldval& list, uint8_t length) {
        qlist* l = list.getList(false, true, false);
        fldval cell;
        l->getColVal(2, 1, fftBinary, 0, cell);
        unsigned char* data = nullptr;
        int32_t size = 0;
        cell.getRaw(data, size);
        std::string bytes(reinterpret_cast<const char*>(data), size_t(size));
        bytes[15] = char(length);
        fldval changed;
        changed.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
        l->putColVal(2, 1, changed);
    };
    fldval bad;
    t->rowAttributesToList(bad);
    withLength(bad, 4);
    EXPECT_FALSE(t->rowAttributesFromList(bad));
    fldval v;
    ASSERT_TRUE(t->getRowAttribute(f, 2, FLDpropBackColour, v));
    EXPECT_EQ(v.getLong(), 7);
    // A list that holds what it claims replaces the values.
    t->clearRowAttributes(nullptr, 0);
    EXPECT_TRUE(t->rowAttributesFromList(good));
    ASSERT_TRUE(t->getRowAttribute(f, 2, FLDpropBackColour, v));
    EXPECT_EQ(v.getLong(), 7);
}

TEST_F(TableLines, ACellItemReadsAndAssignsTheLinesOwnValue)
{
    fldtable* t = make(TBLflagEditRows, {100}, 3);
    fldtest::RecField* f = bodyField(t, 5, 1, 10);
    FLDsetName(t, f, "eName");
    const int32_t own = colourOf(f);
    fldval name, result;
    name.setChar(str255("eName", STRtagInternal), 0);
    ASSERT_TRUE(call(t, 479, FLDopGet, {&name, number(2)}, result));
    auto* cell = dynamic_cast<tblcellitem*>(result.getItemRef(false, true));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->line(), 2);
    RECREF context;
    fldval* given[] = {number(0x123456)};
    notationparams assignParams(nullptr, &context, given, -1);
    fldval done;
    EXPECT_EQ(cell->callMethod(FLDpropBackColour, FLDopAssign, 0, assignParams, done), 1);
    EXPECT_EQ(done.getLong(), 1);
    notationparams none(nullptr, &context, nullptr, 0);
    fldval read;
    EXPECT_EQ(cell->callMethod(FLDpropBackColour, FLDopGet, 0, none, read), 1);
    EXPECT_EQ(read.getLong(), 0x123456);
    EXPECT_EQ(colourOf(f), own);
    // A line below 1, or a name that is no field, gives no cell.
    ASSERT_TRUE(call(t, 479, FLDopGet, {&name, number(0)}, result));
    EXPECT_EQ(result.getItemRef(false, true), nullptr);
    // The field's own method gives the same cell; a cell of a table that went answers nothing.
    RECREF ctx2;
    fldval* line3[] = {number(3)};
    notationparams p3(nullptr, &ctx2, line3, -1);
    ASSERT_TRUE(TBLnotation(*f, 41, FLDopGet, 0, p3, result));
    auto* third = dynamic_cast<tblcellitem*>(result.getItemRef(true, true));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->line(), 3);
    delete t;
    EXPECT_EQ(third->liveTable(), nullptr);
    EXPECT_EQ(third->callMethod(FLDpropBackColour, FLDopAssign, 0, assignParams, done), 1);
    EXPECT_EQ(done.getLong(), 0);
    delete third;
}

}  // namespace

TEST_F(Tables, ColumnItemsOfALiveTableAndOfAStoredFieldAreNeverTheSame)
{
    fldtable* t = make(0, {100, 200});
    fldtable* other = make(0, {100, 200});
    CLASSREF cls{nullptr, 7};
    tablecolitem live(t, 2, nullptr, 0);
    tablecolitem sameLive(t, 2, nullptr, 0);
    tablecolitem otherTable(other, 2, nullptr, 0);
    tablecolitem stored(cls, 3, 2, nullptr, 0);
    tablecolitem storedOtherField(cls, 4, 2, nullptr, 0);
    tablecolitem storedSame(cls, 3, 2, nullptr, 0);
    RECREF ctx;
    EXPECT_TRUE(live.isSameItem(ctx, &sameLive));
    EXPECT_FALSE(live.isSameItem(ctx, &otherTable));
    EXPECT_FALSE(live.isSameItem(ctx, &stored));
    EXPECT_FALSE(stored.isSameItem(ctx, &live));
    EXPECT_FALSE(stored.isSameItem(ctx, &storedOtherField));
    EXPECT_TRUE(stored.isSameItem(ctx, &storedSame));
    // The group takes as its members only the items of its own table or stored field.
    EXPECT_TRUE(NOTtableColMatches(live, t, nullptr, 0));
    EXPECT_FALSE(NOTtableColMatches(live, other, nullptr, 0));
    EXPECT_FALSE(NOTtableColMatches(live, nullptr, &cls, 3));
    EXPECT_TRUE(NOTtableColMatches(stored, nullptr, &cls, 3));
    EXPECT_FALSE(NOTtableColMatches(stored, nullptr, &cls, 4));
    EXPECT_FALSE(NOTtableColMatches(stored, t, nullptr, 0));
    // Made for a live table, an item is a column of that table under the name and number it was given.
    std::unique_ptr<tablecolitem> made(NOTnewLiveTableColItem(ctx, t, 2, nullptr, 0));
    EXPECT_TRUE(made->isSameItem(ctx, &live));
    EXPECT_TRUE(NOTtableColMatches(*made, t, nullptr, 0));
}

TEST_F(Tables, ADraggedEdgeOrRowShowsItsLineOverTheCellsUntilTheRelease)
{
    constexpr uint32_t mMove = 512, mUp = 514;
    fldtable* t = make(TBLflagHeader | TBLflagRowsSizable, {100, 200}, 4, 20);
    const os::Color line = GDIgetRealColor(0x80000015u);
    auto pixel = [](os::Win w, int32_t x, int32_t y) {
        pumpMessages();
        // What shows there: the pixel of the topmost window under the point.
        qpoint screen{int16_t(x), int16_t(y)};
        WNDmapWindowPoint(w, 0, &screen);
        os::Win top = 0;
        int16_t hit = 0;
        WNDgetWindowFromPt(top, hit, &screen);
        qpoint p = screen;
        WNDmapWindowPoint(0, top, &p);
        os::Dc* dc = os::winGetDc(top);
        const os::Color c = dc->getPixel(p.x, p.y);
        os::winReleaseDc(top, dc);
        return c;
    };
    // Column 1's edge from 100 to 140: a line down the header strip and the body, at 140.
    t->mouseEvent(t->headerWin, mLeftDown, qkey{}, qpoint{100, 5}, false);
    t->mouseEvent(t->headerWin, mMove, qkey{}, qpoint{140, 5}, false);
    ASSERT_TRUE(t->dragLine.shown());
    EXPECT_EQ(pixel(t->bodyWin, 140, 30), line);
    EXPECT_EQ(pixel(t->headerWin, 140, 5), line);
    EXPECT_NE(pixel(t->bodyWin, 100, 30), line);
    t->mouseEvent(t->headerWin, mUp, qkey{}, qpoint{140, 5}, false);
    EXPECT_FALSE(t->dragLine.shown());
    EXPECT_EQ(t->column(1)->edge, 140);
    // The bottom of row 2 dragged down: a line across the body at the pointer.
    t->mouseEvent(t->bodyWin, mLeftDown, qkey{}, qpoint{50, 39}, false);
    t->mouseEvent(t->bodyWin, mMove, qkey{}, qpoint{50, 49}, false);
    ASSERT_TRUE(t->dragLine.shown());
    EXPECT_EQ(pixel(t->bodyWin, 20, 49), line);
    t->mouseEvent(t->bodyWin, mUp, qkey{}, qpoint{50, 49}, false);
    EXPECT_FALSE(t->dragLine.shown());
}

TEST_F(Tables, ThePointerOverADraggableEdgeOrRowBottomShowsTheResizeCursorAndLosesItBeyond)
{
    constexpr uint32_t mMove = 512;
    fldtable* t = make(TBLflagHeader | TBLflagRowsSizable, {100, 200}, 4, 20);
    // Edges are found within 2 pixels, in the header strip and the body alike; row bottoms in
    // the body only.
    EXPECT_EQ(t->columnBoundaryAtPoint(t->headerWin, qpoint{102, 5}), 1);
    EXPECT_EQ(t->columnBoundaryAtPoint(t->bodyWin, qpoint{198, 5}), 2);
    EXPECT_EQ(t->columnBoundaryAtPoint(t->bodyWin, qpoint{150, 5}), 0);
    EXPECT_EQ(t->rowBoundaryAtPoint(t->bodyWin, qpoint{50, 39}), 2);
    EXPECT_EQ(t->rowBoundaryAtPoint(t->headerWin, qpoint{50, 19}), 0);
    EXPECT_EQ(t->rowBoundaryAtPoint(t->bodyWin, qpoint{50, 30}), 0);

    WNDsetCursorType(WNDcursorArrow);
    t->mouseEvent(t->headerWin, mMove, qkey{}, qpoint{101, 5}, false);
    EXPECT_EQ(WNDgetCursorType(), TBLcolumnCursor);
    t->mouseEvent(t->bodyWin, mMove, qkey{}, qpoint{150, 39}, false);
    EXPECT_EQ(WNDgetCursorType(), TBLrowCursor);
    t->mouseEvent(t->bodyWin, mMove, qkey{}, qpoint{150, 30}, false);
    EXPECT_NE(WNDgetCursorType(), TBLrowCursor) << "the resize cursor goes with the boundary";
    EXPECT_FALSE(t->resize.win) << "a move only shows the cursor";

    // Fixed edges show no cursor over them.
    fldtable* fixed = make(TBLflagHeader | TBLflagFixedEdges, {100});
    WNDsetCursorType(WNDcursorArrow);
    EXPECT_FALSE(fixed->resizeHitTest(fixed->headerWin, qpoint{100, 5}, false));
    EXPECT_EQ(WNDgetCursorType(), WNDcursorArrow);
}

TEST_F(Tables, ColumnLinesAndRowSeparatorsArePaintedInTheGapsTheCellsLeave)
{
    // Sizable rows are as high as the row height (others stand 8 pixels apart).
    fldtable* t = make(TBLflagHeader | TBLflagRowsSizable, {100, 200}, 3, 20);
    t->props.columns[1].line = TBLnoLine;  // the second column's edge has no line
    t->props.at(TBLcolRowLine) = 2;        // three pixels under every row
    t->buildColumns();
    t->layoutParts(true);
    auto pixel = [](os::Win w, int32_t x, int32_t y) {
        os::Dc* dc = os::winGetDc(w);
        const uint32_t c = uint32_t(dc->getPixel(x, y)) & 0xFFFFFFu;
        os::winReleaseDc(w, dc);
        return c;
    };
    pumpMessages();
    const uint32_t line = GDIgetRealColor(t->lineColour) & 0xFFFFFFu;
    EXPECT_EQ(pixel(t->bodyWin, 100, 5), line) << "column 1's edge";
    EXPECT_NE(pixel(t->bodyWin, 98, 5), line);
    EXPECT_NE(pixel(t->bodyWin, 200, 5), line) << "no line at column 2's edge";
    // Row 1 is 20 high: its separator takes its last three pixels, above row 2.
    for (int32_t y : {17, 18, 19})
        EXPECT_EQ(pixel(t->bodyWin, 50, y), line) << y;
    EXPECT_NE(pixel(t->bodyWin, 50, 16), line);
    EXPECT_NE(pixel(t->bodyWin, 50, 21), line);
    // Column 1's line runs down the header strip too, between its header cells.
    EXPECT_EQ(pixel(t->headerWin, 100, 3), line);
    EXPECT_NE(pixel(t->headerWin, 200, 3), line);
}

TEST_F(Tables, AColumnLineGivenToALiveTableShowsAtItsEdgeAndTheCellsMakeRoomForAWideOne)
{
    fldtable* t = make(TBLflagHeader, {100, 200}, 3, 20);
    t->props.columns[1].line = TBLnoLine;
    t->buildColumns();
    t->layoutParts(true);
    pumpMessages();
    auto pixel = [](os::Win w, int32_t x, int32_t y) {
        os::Dc* dc = os::winGetDc(w);
        const uint32_t c = uint32_t(dc->getPixel(x, y)) & 0xFFFFFFu;
        os::winReleaseDc(w, dc);
        return c;
    };
    const uint32_t red = GDIgetRealColor(0x0000FFu) & 0xFFFFFFu;
    fldval result;
    ASSERT_TRUE(fldtable::columnAttribute(t, t->props, 2, 464, FLDopAssign, number(0x0000FF), result));
    // Code 6 (469 counts from 1): a band of seven pixels ending at the edge.
    ASSERT_TRUE(fldtable::columnAttribute(t, t->props, 2, 469, FLDopAssign, number(7), result));
    EXPECT_EQ(t->column(2)->lineCode, 6);
    pumpMessages();
    for (int32_t x : {194, 197, 200})
        EXPECT_EQ(pixel(t->bodyWin, x, 5), red) << x;
    EXPECT_NE(pixel(t->bodyWin, 192, 5), red);
    EXPECT_EQ(pixel(t->headerWin, 196, 3), red);
}

TEST_F(Tables, APropertyRowTakesOnlyTheNumbersStoredInItAndKeepsTheDefaultsForEmptyCells)
{
    // A row made for the record before the table wrote it holds cells of another type: they are
    // no settings. A number, 0 too (black), is one.
    int error = 0;
    crb row(error);
    row.getFieldVal(TBLcolHeaderColour, true)->setData(fftBinary, nullptr, 0, 0);
    row.getFieldVal(TBLcolRowLine, true)->setData(fftBinary, nullptr, 0, 0);
    row.setLong(TBLcolLeftColour, 0);
    const tblprops p = tblprops::read(&row);
    EXPECT_EQ(uint32_t(p.get(TBLcolHeaderColour)), TBLnoColour);
    EXPECT_EQ(p.get(TBLcolRowLine), TBLnoLine);
    EXPECT_EQ(p.get(TBLcolLeftColour), 0);
    EXPECT_EQ(p.get(TBLcolRowHeight), TBLdefaultStrip);
}
