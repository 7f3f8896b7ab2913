// The small fields: palette geometry, keys and colours, the popup palettes' placing, grid
// specifications, the button area's press and click, the group box's border and caption, the
// ruler's units and the static text's justification.
#include <gtest/gtest.h>

#include "core/services.h"
#include "fields/attributes.h"
#include "fields/palette.h"
#include "fields/smallfields.h"
#include "fields/tests/fixture.h"
#include "core/ticks.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

class SmallFields : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 509, 409});
    }
    template <class F, class... More>
    F* make(qrect r, More... more)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = ++numbers;
        rec.rect = r;
        auto* f = new F(&rec, more...);
        f->setDefaults();
        f->createWindow(rec);
        return f;
    }
    static qrect clientOf(fldbasic* f)
    {
        qrect r;
        WNDgetClientRect(FLDgetHwnd(f), &r);
        return r;
    }
    // One pixel of the field's client area, painted afresh.
    static uint32_t pixelAt(fldbasic* f, int32_t x, int32_t y)
    {
        f->invalidateRect(nullptr);
        os::winUpdate(FLDgetHwnd(f));
        os::Dc* dc = WNDstartDraw(FLDgetHwnd(f));
        uint32_t p = dc ? GDIgetPixel(dc, x, y) & 0xFFFFFF : 0;
        WNDendDraw(FLDgetHwnd(f), dc);
        return p;
    }
    fldtest::RecWindow* window = nullptr;
    int numbers = 0;
};

// A field that notes the notifications it gets.
class Owner : public fldbasic {
public:
    using fldbasic::fldbasic;
    std::vector<uint32_t> picked;
    std::vector<qpaldrop> dropped;
    intptr_t broadcast(int n, intptr_t first, intptr_t second) override
    {
        if (n == PALnotePicked)
            picked.push_back(*reinterpret_cast<const uint32_t*>(first));
        if (n == PALnoteDropped)
            dropped.push_back(*reinterpret_cast<const qpaldrop*>(first));
        return fldbasic::broadcast(n, first, second);
    }
};

TEST_F(SmallFields, PaletteCellsShareTheirEdgesAndTheGridSizesTheField)
{
    auto* p = make<fldcolorpalette>(qrect{10, 10, 59, 59});
    p->setGrid(16, 16, 10, 10);
    qrect c = clientOf(p);
    EXPECT_EQ(c.right - c.left + 1, 144);
    EXPECT_EQ(c.bottom - c.top + 1, 144);
    qrect second = p->cellRect(PALcell(2, 1));
    EXPECT_EQ(second.left, 9);
    EXPECT_EQ(second.right, 18);
    EXPECT_EQ(p->cellRect(PALcell(1, 1)).right, 9);
    // The shared line belongs to the cell to its right.
    EXPECT_EQ(p->hitTest(qpoint{9, 3}), PALcell(2, 1));
    EXPECT_EQ(p->hitTest(qpoint{8, 3}), PALcell(1, 1));
}

TEST_F(SmallFields, ArrowKeysWrapAroundThePalette)
{
    auto* p = make<fldpatternpalette>(qrect{10, 10, 59, 59});
    p->setGrid(4, 4, 32, 32);
    p->stateFlags |= FLDsHot;
    struct Case {
        uint32_t from;
        uint8_t key;
        uint32_t to;
    } cases[] = {
        {PALcell(4, 2), VCHright, PALcell(1, 2)}, {PALcell(1, 2), VCHleft, PALcell(4, 2)},
        {PALcell(3, 1), VCHup, PALcell(3, 4)},    {PALcell(3, 4), VCHdown, PALcell(3, 1)},
        {PALcell(2, 2), VCHright, PALcell(3, 2)},
    };
    for (const Case& c : cases) {
        p->currentCell = c.from;
        qkey k = qkey::qkeyVirtual(c.key, false, false, false);
        EXPECT_TRUE(p->keyEvent(FLDgetHwnd(p), FLDmKeyDown, k, true));
        EXPECT_EQ(p->currentCell, c.to) << int(c.key);
    }
}

// A cell dragged from one palette onto a colour palette that takes drops: the highlight follows the
// pointer over the target's cells, whose owner hears each of them and then the drop; a palette
// without the drop flag takes nothing.
TEST_F(SmallFields, ACellDraggedOntoAPaletteThatTakesDropsReachesItsOwner)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    auto* owner = new Owner(&rec);
    auto* source = make<fldcolorpalette>(qrect{10, 10, 59, 59});
    auto* target = make<fldcolorpalette>(qrect{100, 10, 149, 59});
    auto* closed = make<fldcolorpalette>(qrect{200, 10, 249, 59});
    for (fldcolorpalette* p : {source, target, closed}) {
        p->setGrid(4, 4, 10, 10);
        p->setOwner(owner, true);
    }
    source->setOwner(nullptr, false);
    source->setDragDrop(true, false);
    target->setDragDrop(false, true);
    const os::Win from = FLDgetHwnd(source);
    // A point of another palette, in the source's client coordinates.
    auto over = [&](fldbasic* p, qpoint at) {
        WNDmapWindowPoint(FLDgetHwnd(p), from, &at);
        return at;
    };
    const qkey none{};
    source->mouseEvent(from, FLDmLeftDown, none, qpoint{12, 3}, true);
    EXPECT_EQ(source->currentCell, PALcell(2, 1));
    EXPECT_TRUE(source->flags & PALdragging);
    source->mouseEvent(from, FLDmMouseMove, none, over(target, qpoint{12, 3}), true);
    source->mouseEvent(from, FLDmMouseMove, none, over(target, qpoint{22, 12}), true);
    source->mouseEvent(from, FLDmMouseMove, none, over(target, qpoint{23, 13}), true);  // the same cell
    EXPECT_EQ(owner->picked, (std::vector<uint32_t>{PALcell(2, 1), PALcell(3, 2)}));
    source->mouseEvent(from, FLDmLeftUp, none, over(target, qpoint{22, 12}), true);
    ASSERT_EQ(owner->dropped.size(), 1u);
    EXPECT_EQ(owner->dropped[0].source, source);
    EXPECT_EQ(owner->dropped[0].target, target);
    EXPECT_EQ(owner->dropped[0].sourceCell, PALcell(2, 1));
    EXPECT_EQ(owner->dropped[0].targetCell, PALcell(3, 2));
    EXPECT_FALSE(source->flags & PALdragging);

    owner->picked.clear();
    source->mouseEvent(from, FLDmLeftDown, none, qpoint{3, 3}, true);
    source->mouseEvent(from, FLDmMouseMove, none, over(closed, qpoint{12, 3}), true);
    source->mouseEvent(from, FLDmLeftUp, none, over(closed, qpoint{12, 3}), true);
    EXPECT_TRUE(owner->picked.empty());
    EXPECT_EQ(owner->dropped.size(), 1u);
    EXPECT_EQ(closed->currentCell, PALcell(1, 1));
}

TEST_F(SmallFields, SelectingTheCurrentCellAgainNotifiesNobody)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    auto* owner = new Owner(&rec);
    auto* p = make<fldcolorpalette>(qrect{10, 10, 59, 59});
    p->setGrid(16, 16, 10, 10);
    p->setOwner(owner, true);
    p->broadcast(PALnoteSelect, 3, 2);
    EXPECT_EQ(owner->picked, std::vector<uint32_t>{PALcell(3, 2)});
    p->broadcast(PALnoteSelect, 3, 2);
    EXPECT_EQ(owner->picked.size(), 1u);
    p->setOwner(nullptr, false);
    p->broadcast(PALnoteSelect, 4, 2);
    EXPECT_EQ(owner->picked.size(), 1u);
}

TEST_F(SmallFields, ColourCellsComeFromTheTableOrTheMapWithinItsBounds)
{
    auto* p = make<fldcolorpalette>(qrect{10, 10, 59, 59});
    p->setGrid(16, 20, 10, 10);
    EXPECT_EQ(p->colorOfCell(PALcell(0, 1)), 0x80000031);
    EXPECT_EQ(p->colorOfCell(PALcell(1, 1)), PALsystemColour(0));
    EXPECT_NE(p->colorOfCell(PALcell(16, 16)), -1);   // cell 256
    EXPECT_EQ(p->colorOfCell(PALcell(1, 17)), -1);    // cell 257
    std::vector<uint16_t> map(273, 5);
    p->setColorMap(map);
    EXPECT_EQ(p->colorOfCell(PALcell(16, 17)), PALsystemColour(5));  // cell 272
    EXPECT_EQ(p->colorOfCell(PALcell(1, 18)), -1);                    // cell 273
    // A short map answers only for the cells it holds.
    p->setColorMap(std::vector<uint16_t>(11, 7));
    EXPECT_EQ(p->colorOfCell(PALcell(10, 1)), PALsystemColour(7));
    EXPECT_EQ(p->colorOfCell(PALcell(11, 1)), -1);
}

TEST_F(SmallFields, PatternAndLineCellsKnowTheirSpecialCells)
{
    auto* pattern = make<fldpatternpalette>(qrect{10, 10, 59, 59});
    pattern->setGrid(4, 4, 32, 32);
    EXPECT_EQ(pattern->cellPattern(PALcell(4, 4)), -1);  // cell 15: the cross
    EXPECT_EQ(pattern->cellPattern(PALcell(3, 4)), 14);
    auto* line = make<fldlinepalette>(qrect{10, 10, 59, 59});
    line->setGrid(4, 4, 32, 32);
    EXPECT_EQ(line->cellText(PALcell(4, 2)), PALtextLineSeven);
    EXPECT_EQ(line->cellText(PALcell(4, 4)), PALtextLineNone);
    EXPECT_EQ(line->cellText(PALcell(1, 1)), 0);
}

TEST_F(SmallFields, APopupOpensBesideTheFieldWithAPaletteOfItsKind)
{
    EXPECT_EQ(fldpopuppalette::popupRect(qrect{100, 50, 120, 70}, 143, 143).left, 119);
    EXPECT_EQ(fldpopuppalette::popupRect(qrect{100, 50, 120, 70}, 143, 143).top, 50);
    struct Case {
        fldpopuppalette* field;
        int32_t size;
    } cases[] = {{make<fldpopupcolorpalette>(qrect{20, 20, 39, 39}), 144},
                 {make<fldpopuppatternpalette>(qrect{50, 20, 69, 39}), 124},
                 {make<fldpopuplinepalette>(qrect{80, 20, 99, 39}), 124}};
    for (const Case& c : cases) {
        fldpopuppalette* field = c.field;
        fldpalette* p = field->open();
        ASSERT_NE(p, nullptr);
        qrect client = clientOf(p);
        EXPECT_EQ(client.right - client.left + 1, c.size);
        EXPECT_EQ(client.bottom - client.top + 1, c.size);
        field->close();
    }
}

TEST_F(SmallFields, AButtonAreaClicksOnlyWhenReleasedOverIt)
{
    auto* a = make<fldbarea>(qrect{10, 10, 59, 39});
    os::Win w = FLDgetHwnd(a);
    qkey none;
    int clicks = 0;
    method = [&](evtmessage& m) {
        if (m.code == FLDevClick)
            ++clicks;
    };
    a->updateFlags |= FLDuClassField;
    a->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_TRUE(a->isPressed());
    a->mouseEvent(w, FLDmMouseMove, none, qpoint{200, 5}, true);
    EXPECT_FALSE(a->isPressed());  // dragged off: the inversion goes
    a->mouseEvent(w, FLDmLeftUp, none, qpoint{200, 5}, true);
    EXPECT_EQ(clicks, 0);
    a->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    a->mouseEvent(w, FLDmLeftUp, none, qpoint{5, 5}, true);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(a->isPressed());
}

TEST_F(SmallFields, SpaceOnAHotButtonAreaFlashesTwentyTicksAndClicks)
{
    auto* a = make<fldbarea>(qrect{10, 10, 59, 39});
    a->stateFlags |= FLDsHot;
    int clicks = 0;
    method = [&](evtmessage& m) { clicks += m.code == FLDevClick; };
    a->updateFlags |= FLDuClassField;
    uint32_t start = TIMEticks();
    qkey space = qkey::qkeyChar(' ', false, false, false);
    EXPECT_TRUE(a->keyEvent(FLDgetHwnd(a), FLDmKeyDown, space, true));
    EXPECT_GE(TIMEsince(start), BAREAflashTicks);
    EXPECT_EQ(a->inversions, 2);
    EXPECT_FALSE(a->isPressed());
    EXPECT_EQ(clicks, 1);
}

TEST_F(SmallFields, AClassButtonAreaFollowsTheDataEntryMode)
{
    auto* a = make<fldbareacls>(qrect{10, 10, 59, 39});
    a->activeEntering = true;
    a->updateState(0, false);
    EXPECT_TRUE(FLDisDisabled(a));
    a->updateState(1, false);
    EXPECT_FALSE(FLDisDisabled(a));
    a->gated = true;
    a->updateState(1, false);
    EXPECT_TRUE(FLDisDisabled(a));
    a->updateState(1, true);
    EXPECT_FALSE(FLDisDisabled(a));
}

TEST_F(SmallFields, AClickDoneOnACommandAreaBecomesItsCommand)
{
    auto* a = make<fldbareacls>(qrect{10, 10, 59, 39});
    a->command = 7;
    fldevent e(FLDevClickDone, a, nullptr, nullptr, 0, false, 0, nullptr);
    qevent* out = nullptr;
    a->sendEventToOwner(e, out);
    EXPECT_EQ(e.code, FLDevClickCommand);
    EXPECT_EQ(e.detail, 4999 + 7);
}

TEST_F(SmallFields, AGroupBoxTakesOnlyItsBorderConstantsAndLeavesNoGapWithoutACaption)
{
    auto* g = make<fldgbox>(qrect{10, 10, 209, 109});
    EXPECT_TRUE(g->setBorderConstant(1405));
    EXPECT_EQ(g->borderConstant(), 1405);
    EXPECT_FALSE(g->setBorderConstant(1400));
    EXPECT_FALSE(g->setBorderConstant(1421));
    EXPECT_EQ(g->borderConstant(), 1405);
    qrect box{0, 0, 199, 99};
    qrect none = g->captionRect(box);
    EXPECT_LT(none.right, none.left);
    FLDsetText(g, STRtagOs, "Address", 7, false);
    qrect caption = g->captionRect(box);
    EXPECT_EQ(caption.left, 5 + 2);  // 5 in, and 2 more for the band's 6 pixels beyond 4
    ASSERT_TRUE(g->setBorderConstant(1407));
    EXPECT_EQ(g->captionRect(box).left, 5);
    EXPECT_GT(caption.right, caption.left + 6);
}

TEST_F(SmallFields, AGroupBoxCaptionBreaksTheBorderOnlyWhereItStands)
{
    auto* g = make<fldgbox>(qrect{10, 10, 209, 109});
    qfnt q = FLDfontOf(g);
    int32_t line = GDIfontHeight(&q) / 2;
    uint32_t under = pixelAt(g, 12, line), far = pixelAt(g, 180, line);
    EXPECT_EQ(under, far);  // no caption: the border runs through
    FLDsetText(g, STRtagOs, "Address", 7, false);
    EXPECT_NE(pixelAt(g, 6, line), far);
    EXPECT_EQ(pixelAt(g, 180, line), far);
}

TEST_F(SmallFields, AGroupBoxDrawsTheBorderOfItsKindAndKeepsItsInsideClear)
{
    auto* g = make<fldgbox>(qrect{10, 10, 209, 109});
    const int32_t y = 60;
    const uint32_t inside = pixelAt(g, 100, y);
    // How many pixels from the left edge inwards the frame covers at mid-height.
    auto frameWidth = [&] {
        int32_t n = 0;
        while (n < 10 && pixelAt(g, n, y) != inside)
            ++n;
        return n;
    };
    struct Case {
        int constant;
        int32_t width;
    };
    const Case cases[] = {{1401, 0}, {1402, 1}, {1407, 2}, {1410, 1}, {1403, 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(g->setBorderConstant(c.constant));
        EXPECT_EQ(frameWidth(), c.width) << c.constant;
        EXPECT_EQ(pixelAt(g, 100, y), inside) << c.constant;
    }
    // Line and ring differ in their look, not only in their width.
    ASSERT_TRUE(g->setBorderConstant(1402));
    const uint32_t line = pixelAt(g, 0, y);
    ASSERT_TRUE(g->setBorderConstant(1407));
    EXPECT_NE(pixelAt(g, 1, y), line);

    // The area inside the frame starts below the caption band, and the way back gives the box.
    qfnt q = FLDfontOf(g);
    for (int constant : {1401, 1407, 1405}) {
        ASSERT_TRUE(g->setBorderConstant(constant));
        qrect r{0, 0, 199, 99};
        g->captionInset(FLDgetHwnd(g), r, false);
        EXPECT_GE(r.top, GDIfontHeight(&q)) << constant;
        EXPECT_GE(r.left, 0) << constant;
        EXPECT_LT(r.right, 199 + (constant == 1401 ? 1 : 0)) << constant;
        g->captionInset(FLDgetHwnd(g), r, true);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, 199);
        EXPECT_EQ(r.bottom, 99);
    }
}

TEST_F(SmallFields, TheCaptionCalculationReadsBackAsWrittenAndShowsItsValue)
{
    auto* g = make<fldgbox>(qrect{10, 10, 209, 109});
    fldval v, r;
    auto assign = [&](int id, fldval& value) {
        EXPECT_TRUE(FLDattribute(g, id, FLDopAssign, &value, r)) << id;
        return r.getBool() == fvbYes;
    };
    v.setCharData(STRtagOs, "Total [2+3]", 11, 0);
    ASSERT_TRUE(assign(GBOXpropCaption, v));
    ASSERT_TRUE(FLDattribute(g, GBOXpropCaption, FLDopGet, nullptr, r));
    str255 t;
    r.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "Total [2+3]");
    FLDgetText(g, t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "Total 5");
    v.setCharData(STRtagOs, "Bad [2+", 7, 0);
    EXPECT_FALSE(assign(GBOXpropCaption, v));
    EXPECT_EQ(g->caption.source, "Total [2+3]");

    // The border kind: a constant of 1401 to 1420 (1403 names kind 2), or the kind itself.
    v.setConst(1403);
    EXPECT_TRUE(assign(GBOXpropBorder, v));
    ASSERT_TRUE(FLDattribute(g, GBOXpropBorder, FLDopGet, nullptr, r));
    bool ok = false;
    EXPECT_EQ(r.getConst(1401, 1420, ok), 1403);
    EXPECT_EQ(g->borderKind, 2);
    v.setLong(9);
    EXPECT_TRUE(assign(GBOXpropBorder, v));
    EXPECT_EQ(g->borderConstant(), 1410);
    for (int32_t refused : {1399, 20, -1}) {
        v.setLong(refused);
        EXPECT_FALSE(assign(GBOXpropBorder, v)) << refused;
    }
    v.setConst(1400);  // the system look is no group box border
    EXPECT_FALSE(assign(GBOXpropBorder, v));
    EXPECT_EQ(g->borderConstant(), 1410);
}

TEST_F(SmallFields, APopupShowingNoColourOrNoPatternDrawsTheCross)
{
    auto* colour = make<fldpopupcolorpalette>(qrect{20, 20, 39, 39});
    colour->shownIndex = 0;
    EXPECT_EQ(pixelAt(colour, 5, 5), 0u);         // on the cross
    EXPECT_EQ(pixelAt(colour, 10, 3), 0xFFFFFFu);  // beside it, white
    colour->shownIndex = 3;
    EXPECT_EQ(pixelAt(colour, 5, 5), uint32_t(GDIgetRealColor(uint32_t(PALsystemColour(3)))) & 0xFFFFFF);
    auto* pattern = make<fldpopuppatternpalette>(qrect{50, 20, 69, 39});
    pattern->shownIndex = 15;
    EXPECT_EQ(pixelAt(pattern, 5, 5), 0u);
}

TEST_F(SmallFields, RulerUnitsAndUnitChangesRedrawTheScaleOnce)
{
    EXPECT_EQ(RULERunitsToPixels(2540, 96), 96);
    EXPECT_EQ(RULERunitsToPixels(1000, 96), 38);  // 37.795... + 0.5
    EXPECT_EQ(RULERunitsToPixels(2, 96), 0);
    auto* one = make<fldruler>(qrect{10, 10, 309, 29}, 2);
    auto* two = make<fldruler>(qrect{10, 40, 29, 339}, 1);
    RULERsetMetric(false);
    RULERsetMetric(false);
    EXPECT_EQ(one->scaleDraws, 1);
    EXPECT_EQ(two->scaleDraws, 1);
    RULERsetMetric(true);
    EXPECT_EQ(one->scaleDraws, 2);
    std::vector<int32_t> at;
    std::vector<bool> major;
    one->ticks(96, 100, at, major);
    ASSERT_GE(at.size(), 6u);
    EXPECT_TRUE(major[0]);
    EXPECT_TRUE(major[5]);  // every fifth tick: a centimetre
    EXPECT_FALSE(major[1]);
}

// The scale of a horizontal ruler 300 by 20: ticks of 2 millimetres (8 pixels at 96 per inch)
// run up from the bottom edge, every centimetre (38 pixels) a tick of half the thickness with its
// number beside it; scrolled, the scale moves along and keeps its numbering.
TEST_F(SmallFields, TheRulerDrawsItsScaleFromTheBottomEdgeAndScrollsIt)
{
    RULERsetMetric(true);
    auto* ruler = make<fldruler>(qrect{10, 10, 309, 29}, 2);
    const qrect c = clientOf(ruler);
    const int32_t bottom = c.bottom;
    const uint32_t face = uint32_t(GDIgetRealColor(FLDcolourButtonFace)) & 0xFFFFFF;
    struct Case {
        int32_t x, fromBottom;
        bool dark;
    } cases[] = {
        {38, 9, true},                   // the centimetre tick is 10 long
        {38, 10, false}, {8, 5, true},   // a minor tick is 6 long
        {8, 6, false},   {4, 0, false},  // between ticks: the ruler's face
    };
    for (const Case& k : cases) {
        uint32_t p = pixelAt(ruler, c.left + k.x, bottom - k.fromBottom);
        EXPECT_EQ(p != face, k.dark) << k.x << "," << k.fromBottom;
    }
    EXPECT_TRUE(ruler->drawn);
    // The label of the first centimetre stands right of its tick, near the top.
    auto inked = [&](int32_t left, int32_t right) {
        int n = 0;
        for (int32_t x = left; x <= right; ++x)
            for (int32_t y = c.top + 2; y < c.bottom - 10; ++y)
                n += pixelAt(ruler, x, y) != face;
        return n;
    };
    EXPECT_GT(inked(c.left + 40, c.left + 48), 0) << "the label 1";
    EXPECT_EQ(inked(c.left + 20, c.left + 30), 0) << "no label between centimetres";

    // Drawn with the scale moved back by a centimetre the second major tick stands at the start.
    os::Win win = FLDgetHwnd(ruler);
    os::Dc* dc = WNDstartDraw(win);
    ASSERT_NE(dc, nullptr);
    ruler->drawScale(dc, c, -38);
    EXPECT_NE(GDIgetPixel(dc, c.left, bottom - 9) & 0xFFFFFF, face);
    EXPECT_EQ(GDIgetPixel(dc, c.left + 38 - 8, bottom - 6) & 0xFFFFFF, face) << "a minor tick stays short";
    WNDendDraw(win, dc);
}

// A ruler among a window's fields scrolls with them, so its scale starts at its own edge; one
// fixed at the window's edge follows the window's scroll position instead.
TEST_F(SmallFields, OnlyARulerFixedAtItsWindowsEdgeShiftsItsScaleByTheScroll)
{
    auto* ruler = make<fldruler>(qrect{10, 10, 309, 29}, 2);
    EXPECT_FALSE(ruler->fixedAtEdge);
    os::Win win = FLDgetHwnd(window);
    os::scrollShow(win, os::bar::horz, true);
    os::scrollSetRange(win, os::bar::horz, 0, 100, false);
    os::scrollSetPos(win, os::bar::horz, 5, false);
    EXPECT_EQ(ruler->scaleOffset(), 0);
    ruler->fixedAtEdge = true;
    EXPECT_EQ(ruler->scaleOffset(), -5 * window->hUnit);
}

TEST_F(SmallFields, InchesGiveTheHalfInchTickItsOwnLength)
{
    RULERtickLengths t = RULERtickLengthsFor(20);
    EXPECT_EQ(t.major, 10);
    EXPECT_EQ(t.minor, 6);
    EXPECT_EQ(t.halfInch, 8);
    EXPECT_EQ(RULERtickLengthsFor(8).halfInch, 3) << "never as long as a major tick";
    RULERsetMetric(false);
    auto* ruler = make<fldruler>(qrect{10, 10, 309, 29}, 2);
    const qrect c = clientOf(ruler);
    const uint32_t face = uint32_t(GDIgetRealColor(FLDcolourButtonFace)) & 0xFFFFFF;
    EXPECT_NE(pixelAt(ruler, c.left + 48, c.bottom - 7), face) << "half an inch";
    EXPECT_EQ(pixelAt(ruler, c.left + 48, c.bottom - 8), face);
    EXPECT_NE(pixelAt(ruler, c.left + 96, c.bottom - 9), face) << "an inch";
    RULERsetMetric(true);
}

// The position line is a 1-pixel inverted strip at the rectangle's edges, given in screen
// coordinates; a left of -1 takes it away and the scale shows as before.
TEST_F(SmallFields, ThePositionLineShowsWhereItIsPutAndGoesAwayWhenCleared)
{
    RULERsetMetric(true);
    auto* horizontal = make<fldruler>(qrect{10, 10, 309, 29}, 2);
    auto* vertical = make<fldruler>(qrect{10, 40, 29, 339}, 1);
    const uint32_t face = uint32_t(GDIgetRealColor(FLDcolourButtonFace)) & 0xFFFFFF;
    for (fldruler* r : {horizontal, vertical}) {
        const bool across = r == horizontal;
        os::Win win = FLDgetHwnd(r);
        os::Point a = os::winClientToScreen(win, os::Point{21, 21});
        os::Point b = os::winClientToScreen(win, os::Point{61, 61});
        auto at = [&](int32_t along) { return across ? pixelAt(r, along, 1) : pixelAt(r, 1, along); };
        ASSERT_EQ(at(21), face);
        r->trackPosition(qrect{a.x, a.y, b.x, b.y}, true, nullptr);
        EXPECT_NE(at(21), face) << across;
        EXPECT_NE(at(61), face) << across << ": the second edge";
        EXPECT_EQ(at(40), face) << across << ": nothing between the edges";
        r->trackPosition(qrect{-1, 0, -1, 0}, true, nullptr);
        EXPECT_EQ(at(21), face) << across;
        EXPECT_EQ(at(61), face) << across;
    }
    // Drawn twice onto the same device the line leaves the scale as it was.
    os::Win win = FLDgetHwnd(horizontal);
    os::Point a = os::winClientToScreen(win, os::Point{30, 0});
    horizontal->trackPosition(qrect{a.x, a.y, a.x, a.y + 19}, true, nullptr);
    ASSERT_NE(pixelAt(horizontal, 30, 1), face);
    os::Dc* dc = WNDstartDraw(win);
    horizontal->trackPosition(qrect{}, false, dc);
    EXPECT_EQ(GDIgetPixel(dc, 30, 1) & 0xFFFFFF, face);
    WNDendDraw(win, dc);
}

// None of the small labels takes the focus or input, whatever the default style was before.
TEST_F(SmallFields, LabelFieldsNeverTakeTheFocus)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = ++numbers;
    rec.rect = qrect{10, 100, 41, 131};
    auto* icon = new fldicon(0, &rec, nullptr);
    icon->setDefaults();
    icon->createWindow(rec);
    std::vector<fldbasic*> fields = {make<fldruler>(qrect{10, 10, 109, 29}, 2), make<fldstatic>(qrect{10, 40, 109, 59}),
                                     make<fldstub>(qrect{10, 70, 109, 89}), icon};
    for (fldbasic* f : fields) {
        f->setDefaultStyle();
        EXPECT_EQ(f->windowFlags & (FLDwNoFocus | FLDwInactive), FLDwNoFocus | FLDwInactive) << f->number;
    }
    EXPECT_EQ(icon->foreground, FLDcolourButtonFace);
    EXPECT_EQ(icon->background, FLDcolourButtonFace);
    EXPECT_EQ(fldruler(nullptr, 1).scaleLength, 20) << "a vertical scale is 20 wide";
    EXPECT_EQ(fldruler(nullptr, 2).scaleLength, 2000);
}

TEST_F(SmallFields, RightJustifiedStaticTextEndsAtTheClientRight)
{
    qrect client{0, 0, 99, 19};
    EXPECT_EQ(fldstatic::textLeft(client, 30, 1) + 30 - 1, 99);
    EXPECT_EQ(fldstatic::textLeft(client, 30, 0), 0);
    EXPECT_EQ(fldstatic::textLeft(client, 30, 2), 35);
}

// The columns of the field's client area where something other than the background stands.
std::vector<int32_t> inkedColumns(fldbasic* f, int32_t width, int32_t height)
{
    f->invalidateRect(nullptr);
    os::winUpdate(FLDgetHwnd(f));
    os::Dc* dc = WNDstartDraw(FLDgetHwnd(f));
    std::vector<int32_t> out;
    const uint32_t ground = dc ? GDIgetPixel(dc, 0, 0) & 0xFFFFFF : 0;
    for (int32_t x = 0; dc && x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            if ((GDIgetPixel(dc, x, y) & 0xFFFFFF) != ground) {
                out.push_back(x);
                break;
            }
    WNDendDraw(FLDgetHwnd(f), dc);
    return out;
}

// The static text stands where its text spec's justification puts it, and its text is read and
// set by its property; a window class tells it, the ruler and the icon field apart by type.
TEST_F(SmallFields, StaticTextFollowsItsJustificationAndItsTextProperty)
{
    auto* s = make<fldstatic>(qrect{10, 10, 209, 29});
    fldval v, r;
    v.setCharData(STRtagOs, "Total", 5, 0);
    ASSERT_TRUE(FLDattribute(s, STATICpropText, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    ASSERT_TRUE(FLDattribute(s, STATICpropText, FLDopGet, nullptr, r));
    str255 t;
    r.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "Total");
    struct {
        int justification;
        bool atLeft, atRight;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    for (const auto& c : cases) {
        s->textSpec.property = c.justification;
        std::vector<int32_t> inked = inkedColumns(s, 200, 20);
        ASSERT_FALSE(inked.empty()) << c.justification;
        EXPECT_EQ(inked.front() < 10, c.atLeft) << c.justification << ": from " << inked.front();
        EXPECT_EQ(inked.back() > 189, c.atRight) << c.justification << ": to " << inked.back();
        if (c.justification == 2)
            EXPECT_NEAR((inked.front() + inked.back()) / 2, 100, 4);
    }
    EXPECT_EQ(FLDtypeOf(s), FLDtypeStaticText);
    EXPECT_EQ(FLDtypeOf(make<fldruler>(qrect{10, 40, 109, 59}, 2)), FLDtypeRuler);
    EXPECT_EQ(FLDkindToType(FLDkindRichText), FLDtypeRichText);
}

// The colour palette of window classes lays out its sixteen by sixteen cells itself, takes the
// focus, and finds the cell of each of its colours.
TEST_F(SmallFields, AClassColourPaletteHasACellForEachOfItsColours)
{
    auto* p = make<fldcolorpalettecls>(qrect{10, 10, 59, 59});
    EXPECT_EQ(p->columns, PALclassGrid);
    EXPECT_EQ(p->rows, PALclassGrid);
    qrect c = clientOf(p);
    EXPECT_EQ(c.right - c.left + 1, (PALclassCell - 1) * PALclassGrid);
    EXPECT_EQ(p->windowFlags & (FLDwNoFocus | FLDwInactive), 0);
    EXPECT_EQ(FLDtypeOf(p), FLDtypeColourPalette);
    for (uint32_t cell : {PALcell(1, 1), PALcell(10, 1), PALcell(16, 16), PALcell(3, 7)})
        EXPECT_EQ(p->cellOfColour(p->colorOfCell(cell)), cell) << PALcolumn(cell) << "," << PALrow(cell);
    EXPECT_EQ(p->cellOfColour(0x123457), 0u) << "a colour it does not show";
}

// The pattern and line palettes of window classes: four by four cells numbered across the rows,
// each number the cell of one value and no cell for a value outside 0 to 15.
TEST_F(SmallFields, ClassPatternAndLinePalettesNumberTheirCellsAcrossTheRows)
{
    auto* pattern = make<fldpatternpalettecls>(qrect{10, 10, 139, 139});
    auto* line = make<fldlinepalettecls>(qrect{150, 10, 279, 139});
    EXPECT_EQ(FLDtypeOf(pattern), FLDtypePatternPalette);
    EXPECT_EQ(FLDtypeOf(line), FLDtypeLinePalette);
    EXPECT_EQ(pattern->windowFlags & (FLDwNoFocus | FLDwInactive), 0);
    qrect c = clientOf(line);
    EXPECT_EQ(c.right - c.left + 1, (PALindexCell - 1) * PALindexGrid);
    const struct {
        int64_t value;
        uint32_t cell;
    } cases[] = {{0, PALcell(1, 1)}, {3, PALcell(4, 1)}, {4, PALcell(1, 2)}, {6, PALcell(3, 2)}, {15, PALcell(4, 4)},
                 {-1, 0},           {16, 0},           {20, 0}};
    for (const auto& k : cases) {
        EXPECT_EQ(pattern->cellOfValue(k.value), k.cell) << k.value;
        EXPECT_EQ(line->cellOfValue(k.value), k.cell) << k.value;
        if (k.cell)
            EXPECT_EQ(line->valueOfCell(k.cell), k.value);
    }
    // The cells still draw what they stand for: 15 is no pattern, 7 and 15 lines with names.
    EXPECT_EQ(pattern->cellPattern(PALcell(4, 4)), -1);
    EXPECT_EQ(line->cellText(PALcell(4, 2)), PALtextLineSeven);
}

TEST_F(SmallFields, AnIconFieldsIdIsReadAndSetAndANegativeOneRefused)
{
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = ++numbers;
    rec.rect = qrect{10, 100, 41, 131};
    auto* icon = new fldicon(1710, &rec, nullptr);
    icon->setDefaults();
    icon->createWindow(rec);
    EXPECT_EQ(FLDtypeOf(icon), FLDtypeIcon);
    fldval v, r;
    ASSERT_TRUE(FLDattribute(icon, ICONFLDpropIconId, FLDopGet, nullptr, r));
    EXPECT_EQ(r.getLong(), 1710);
    ASSERT_TRUE(FLDattribute(icon, ICONFLDpropIconId, FLDopCanAssign, nullptr, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    v.setLong(1706);
    ASSERT_TRUE(FLDattribute(icon, ICONFLDpropIconId, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    EXPECT_EQ(icon->iconId, 1706u);
    v.setLong(-3);
    ASSERT_TRUE(FLDattribute(icon, ICONFLDpropIconId, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    EXPECT_EQ(icon->iconId, 1706u);
}

}  // namespace
