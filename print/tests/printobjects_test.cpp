// Print objects: their stored row, placing them on pages (headers, keeping on one page, overflow,
// character output, the break key), texts that grow, shorten and wrap, aligned texts, pictures
// and areas.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ticks.h"
#include "print/documentcells.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"
#include "rows/qlist.h"

namespace {

using Objects = DocumentTest;

std::string rectOf(const PRIposition& p)
{
    return std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.right) + "," +
           std::to_string(p.bottom);
}

std::int32_t pageHeight(PRIdocument& d)
{
    PRIpagePos pos;
    PRIdocPageGeometry(d, pos);
    return pos.region.bottom + 1;
}

TEST_F(Objects, FlagBytesPackIntoColumn3)
{
    struct {
        std::uint8_t f1, f2, f3;
        std::uint32_t packed;
    } cases[] = {
        {0x01, 0, 0, 1u << 1},     {0x20, 0, 0, 1u << 6},    {0x40, 0, 0, 1u << 10},   {0x80, 0, 0, 1u << 7},
        {0, 0x01, 0, 1u << 8},     {0, 0x02, 0, 1u << 9},    {0, 0x04, 0, 1u << 17},   {0, 0x08, 0, 1u << 11},
        {0, 0x80, 0, 1u << 15},    {0, 0, 0x01, 1u << 16},   {0, 0, 0x02, 1u << 18},   {0, 0, 0x04, 1u << 20},
        {0, 0, 0x80, 1u << 19},    {0xff, 0xff, 0x87, 0x1ffffe},
    };
    for (auto& c : cases) {
        EXPECT_EQ(std::uint32_t(PRIpackObjectFlags(c.f1, c.f2, c.f3)), c.packed) << std::hex << c.packed;
        std::uint8_t f1 = 0, f2 = 0, f3 = 0;
        PRIunpackObjectFlags(std::int32_t(c.packed), f1, f2, f3);
        EXPECT_EQ(f1, c.f1);
        EXPECT_EQ(f2, c.f2);
        EXPECT_EQ(f3, c.f3);
    }
    // Placing outside an area is not stored.
    EXPECT_EQ(PRIpackObjectFlags(0, 0, PRIf3PlaceOutside), 0);
}

TEST_F(Objects, AStoredObjectIsA24ColumnRowAndReadsBack)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fldvalbuf v;
    PRIobject o = text(v, "hello", 1000, 2000, 30000, 6000);
    o.ownerTag = 77;
    o.serial = 5;
    o.hres = 300;
    o.vres = 600;
    o.pattern = 3;
    o.foreground = 0x123456;
    o.background = 0x654321;
    o.border.kind = 2;
    o.border.width = 40;
    o.border.negative = 1;
    o.border.value16 = 9;
    o.border.value32 = 0x80000001u;
    o.border.values[3] = -4;
    o.font.style = 2;
    o.font.extra = 3;
    o.just = PRIjustCentre;
    o.textColour = 0xff;
    o.flags2 = PRIf2FormatNumber;
    ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->colCnt(), 24);
    const std::int32_t expected[] = {77, 101, 1 << 17, 0, 0, 0, 0, 1000, 2000, 30000, 6000};
    for (int c = 1; c <= 11; ++c)
        EXPECT_EQ(PRIcellLong(*objects, 1, c), expected[c - 1]) << c;
    const std::int32_t rest[] = {300, 600, 3, 0x123456, 0x654321};
    for (int c = 13; c <= 17; ++c)
        EXPECT_EQ(PRIcellLong(*objects, 1, c), rest[c - 13]) << c;
    std::unique_ptr<qlist> border = PRIcellList(*objects, 1, 18);
    ASSERT_TRUE(border);
    const std::int32_t borderCells[] = {2, -40, 9, std::int32_t(0x80000001u), 0, 0, 0, -4};
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(PRIcellLong(*border, 1, c), borderCells[c - 1]) << c;
    EXPECT_EQ(PRIcellLong(*objects, 1, 19), -1);
    const std::int32_t text[] = {3, 0xff, 2, PRIjustCentre, 5};
    for (int c = 20; c <= 24; ++c)
        EXPECT_EQ(PRIcellLong(*objects, 1, c), text[c - 20]) << c;

    PRIobject back;
    fldvalbuf value;
    PRIdocReadObject(*d, *objects, 1, back, value);
    EXPECT_EQ(back.border.width, 40u);
    EXPECT_EQ(back.border.negative, 1);
    EXPECT_EQ(back.border.value32, 0x80000001u);
    EXPECT_EQ(back.just, PRIjustCentre);
    EXPECT_EQ(back.font.style, 2);
    ASSERT_TRUE(back.value);
    EXPECT_EQ(texts(*d, 1), std::vector<std::string>{"hello"});

    // A shape keeps no font and no text columns.
    PRIobject box;
    box.kind = 2;
    box.position.top = 7000;
    box.position.bottom = 9000;
    box.font.style = 1;
    ASSERT_EQ(PRIdocPlaceObject(*d, box), 0);
    objects = PRIdocObjectList(*d, 1, e);
    EXPECT_EQ(PRIcellLong(*objects, 2, 19), 0);
    EXPECT_EQ(PRIcellLong(*objects, 2, 22), 0);
}

TEST_F(Objects, ANumberOrIntegerWithPlacesReadsBackWithItsPlaces)
{
    PRIdocument* d = open();
    struct {
        bool integer;
        double x;
        int places;
    } cases[] = {{false, 80.5, 2}, {false, 19.5, 2}, {true, 120, 2}, {false, 3.25, 0}, {true, 7, 0}};
    std::int32_t top = 2000;
    for (auto& c : cases) {
        fldvalbuf v;
        PRIobject o = text(v, "", 1000, top, 30000, top + 4000);
        top += 5000;
        if (c.integer) {
            v.setLong(std::int32_t(c.x));
            v.conv(fftInteger, c.places);
        } else {
            v.setNum(c.x, c.places);
        }
        ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    }
    EXPECT_EQ(texts(*d, 1), (std::vector<std::string>{"80.50", "19.50", "120.00", "3", "7"}));
}

TEST_F(Objects, TooWideTextIsShortenedWithThreeDots)
{
    PRIsettings s = characterSettings();
    PRIdocument* d = open(0, &s);
    ASSERT_TRUE(d);
    struct {
        const char* text;
        std::int32_t chars;  // the object's width in 1 mm characters
        const char* printed;
    } cases[] = {
        {"ABCDEFGH", 5, "AB..."}, {"ABCDEFGH", 8, "ABCDEFGH"}, {"ABCDEFGH", 7, "ABCD..."},
        {"ABCDEFGH", 2, "A..."},  // never below one character and the dots
        {"ABC", 1, "ABC"},
    };
    std::int32_t top = 0;
    std::vector<std::string> expected;
    for (auto& c : cases) {
        fldvalbuf v;
        PRIobject o = text(v, c.text, 0, top, c.chars * 1000 - 1, top + 3999);
        o.flags1 = PRIf1Shorten;
        ASSERT_EQ(PRIdocPrintText(*d, o), 0);
        expected.push_back(c.printed);
        top += 4000;
    }
    EXPECT_EQ(texts(*d, 1), expected);
}

TEST_F(Objects, ShorteningMeasuresWithTheRealFont)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    qfnt font;
    GDIsetFontName(&font, "Liberation Sans", 15);
    font.size = 12;
    ASSERT_NE(font.number, 0);
    const std::int32_t room = PRIdocTextWidth(*d, "AB...", 5, font);
    ASSERT_GT(room, 0);
    ASSERT_GT(PRIdocTextWidth(*d, "ABC...", 6, font), room);
    fldvalbuf v;
    PRIobject o = text(v, "ABCDEFGH", 0, 0, room - 1, 5000);
    o.font = font;
    o.flags1 = PRIf1Shorten;
    ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    EXPECT_EQ(texts(*d, 1), std::vector<std::string>{"AB..."});
}

TEST_F(Objects, TextsGrowSidewaysByTheirJustification)
{
    PRIsettings s = characterSettings();
    PRIdocument* d = open(0, &s);
    ASSERT_TRUE(d);
    struct {
        std::int32_t just;
        const char* text;
        std::int32_t left, right;
        std::string rect;
    } cases[] = {
        {PRIjustLeft, "ABCD", 10000, 10999, "10000,0,13999,3999"},
        {PRIjustRight, "ABCD", 8000, 9999, "6000,4000,9999,7999"},       // keeps its right edge
        {PRIjustCentre, "ABCD", 8000, 11999, "8000,8000,11999,11999"},   // same width: stays
        {PRIjustCentre, "AB", 8000, 11999, "9000,12000,10999,15999"},    // centred on its old rectangle
        {PRIjustLeft, "A", 10000, 12999, "10000,16000,10999,19999"},     // shrinks too
    };
    std::int32_t top = 0;
    std::vector<std::string> expected;
    for (auto& c : cases) {
        fldvalbuf v;
        PRIobject o = text(v, c.text, c.left, top, c.right, top + 3999);
        o.just = c.just;
        o.flags1 = PRIf1GrowSideways;
        ASSERT_EQ(PRIdocPrintText(*d, o), 0);
        expected.push_back(c.rect);
        top += 4000;
    }
    EXPECT_EQ(rects(*d, 1), expected);
}

TEST_F(Objects, AlignedTextsMoveByTheGrowthBeforeThem)
{
    PRIsettings s = characterSettings();
    PRIdocument* d = open(0, &s);
    ASSERT_TRUE(d);
    auto aligned = [&](const char* t, std::int32_t left, std::int32_t top) {
        fldvalbuf v;
        PRIobject o = text(v, t, left, top, left + 999, top + 3999);
        o.flags1 = PRIf1Align;
        return PRIdocPrintText(*d, o);
    };
    ASSERT_EQ(aligned("ABCD", 0, 0), 0);  // 1 mm wide, grows by 3 mm
    ASSERT_EQ(aligned("X", 2000, 0), 0);
    ASSERT_EQ(aligned("Y", 4000, 0), 0);
    ASSERT_EQ(aligned("Z", 2000, 4000), 0);  // the next line starts a new set
    EXPECT_EQ(rects(*d, 1), (std::vector<std::string>{"0,0,3999,3999", "5000,0,5999,3999", "7000,0,7999,3999",
                                                      "2000,4000,2999,7999"}));
    // An ordinary text resolves the pending set.
    fldvalbuf v;
    PRIobject plain = text(v, "p", 0, 8000, 999, 11999);
    ASSERT_EQ(PRIdocPrintText(*d, plain), 0);
    EXPECT_FALSE(d->aligned);
}

TEST_F(Objects, ATwentyFirstAlignedTextIsNotAligned)
{
    PRIsettings s = characterSettings();
    PRIdocument* d = open(0, &s);
    ASSERT_TRUE(d);
    for (int i = 0; i < 21; ++i) {
        fldvalbuf v;
        PRIobject o = text(v, "AB", i * 3000, 0, i * 3000 + 999, 3999);  // each grows by 1 mm
        o.flags1 = PRIf1Align;
        ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    }
    PRIdocAlignedResolve(*d, 0);
    const std::vector<std::string> r = rects(*d, 1);
    ASSERT_EQ(r.size(), 21u);
    EXPECT_EQ(r[1], "4000,0,5999,3999");     // moved by the first one's growth
    EXPECT_EQ(r[19], "76000,0,77999,3999");  // by the growth of the 19 before it
    EXPECT_EQ(r[20], "60000,0,61999,3999");  // the 21st stays where it was put
}

TEST_F(Objects, WrappedTextPrintsOneObjectPerLine)
{
    PRIsettings s = characterSettings();
    PRIdocument* d = open(0, &s);
    ASSERT_TRUE(d);
    fldvalbuf v;
    PRIobject o = text(v, "one two three four", 0, 0, 9999, 7999);  // 10 characters, 2 lines
    o.flags1 = PRIf1Wrap | PRIf1Shorten | PRIf1StretchWidth;
    ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    EXPECT_EQ(texts(*d, 1), (std::vector<std::string>{"one two", "three four"}));
    EXPECT_EQ(rects(*d, 1), (std::vector<std::string>{"0,0,9999,3999", "0,4000,9999,7999"}));
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    std::uint8_t f1 = 0, f2 = 0, f3 = 0;
    PRIunpackObjectFlags(PRIcellLong(*objects, 1, PRIobFlags), f1, f2, f3);
    EXPECT_EQ(f1, PRIf1StretchWidth);
    EXPECT_EQ(f2, PRIf2WrapLine);
    PRIunpackObjectFlags(PRIcellLong(*objects, 2, PRIobFlags), f1, f2, f3);
    EXPECT_EQ(f2, PRIf2WrapLine | PRIf2LastLine);

    // Growing downwards prints every line and moves the bottom to the last one's.
    fldvalbuf w;
    PRIobject g = text(w, "a b c d e f", 20000, 0, 21999, 3999);  // 2 characters a line
    g.flags1 = PRIf1Wrap | PRIf1GrowDown;
    ASSERT_EQ(PRIdocPrintText(*d, g), 0);
    EXPECT_EQ(g.position.bottom, 6 * 4000 - 1);
    EXPECT_EQ(texts(*d, 1).size(), 8u);

    fldvalbuf none;
    PRIobject empty = text(none, "", 0, 0, 1, 1);
    empty.value = nullptr;
    EXPECT_EQ(PRIdocPrintText(*d, empty), PRIerrNoValue);
}

TEST_F(Objects, HeaderObjectsGoBeforeTheOthers)
{
    callback.headerText = "head";
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    fldvalbuf v;
    PRIobject o = text(v, "body", 0, 10000, 20000, 14000);
    ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    EXPECT_EQ(texts(*d, 1), (std::vector<std::string>{"head", "body"}));
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    std::uint8_t f1 = 0, f2 = 0, f3 = 0;
    PRIunpackObjectFlags(PRIcellLong(*objects, 1, PRIobFlags), f1, f2, f3);
    EXPECT_TRUE(f3 & PRIf3Header);
    PRIunpackObjectFlags(PRIcellLong(*objects, 2, PRIobFlags), f1, f2, f3);
    EXPECT_FALSE(f3 & PRIf3Header);
}

TEST_F(Objects, KeepOnOnePageAndOverflowNeedHeadersOnEveryPage)
{
    PRIsettings s;
    PRIsettingsDefaults(s);
    s.flags1 = PRIflagPaged;
    PRIdocument* d = open(0, &s);
    ASSERT_TRUE(d);
    const std::int32_t h = pageHeight(*d);
    fldvalbuf v;
    PRIobject kept = text(v, "kept", 0, h - 2000, 20000, h + 2000);
    kept.flags2 = PRIf2KeepOnPage;
    ASSERT_EQ(PRIdocPrintText(*d, kept), 0);
    EXPECT_EQ(kept.position.top, h);  // the first unit of page 2
    EXPECT_EQ(texts(*d, 1), std::vector<std::string>{});
    EXPECT_EQ(texts(*d, 2), std::vector<std::string>{"kept"});

    PRIobject box;
    box.kind = 2;
    box.position.top = h + 1000;
    box.position.bottom = 2 * h + 3000;  // taller than the rest of page 2
    box.position.right = 10000;
    ASSERT_EQ(PRIdocPlaceObject(*d, box), 0);
    ASSERT_EQ(PRIdocMoveOverflow(*d, 2), 0);
    ASSERT_EQ(PRIdocPageCount(d), 3);
    const std::string r = "0," + std::to_string(h + 1000) + ",10000," + std::to_string(2 * h + 3000);
    EXPECT_EQ(rects(*d, 3), std::vector<std::string>{r});  // drawn on each page, each its part

    // Without headers and footers on every page neither happens.
    PRIdocument* plain = open();
    fldvalbuf w;
    PRIobject k = text(w, "k", 0, h - 2000, 20000, h + 2000);
    k.flags2 = PRIf2KeepOnPage;
    ASSERT_EQ(PRIdocPrintText(*plain, k), 0);
    EXPECT_EQ(texts(*plain, 1), std::vector<std::string>{"k"});
    EXPECT_EQ(PRIdocMoveOverflow(*plain, 1), 0);
    EXPECT_EQ(PRIdocPageCount(plain), 1);
}

TEST_F(Objects, PlacingFailsOnOutputPagesDropsNonTextInCharacterOutputAndStopsOnBreak)
{
    PRIsettings s = characterSettings();
    PRIdocument* d = open(0, &s);
    ASSERT_TRUE(d);
    PRIobject box;
    box.kind = 3;
    EXPECT_EQ(PRIdocPlaceObject(*d, box), 0);
    EXPECT_EQ(PRIdocPageCount(d), 0);  // dropped: nothing made

    fldvalbuf v;
    PRIobject o = text(v, "x", 0, 0, 999, 3999);
    ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    ASSERT_EQ(PRIdocEndPage(*d, 1), 0);
    ASSERT_EQ(PRIdocOutputPage(*d, 1), 0);
    EXPECT_EQ(PRIdocPrintText(*d, o), PRIerrNoPage);

    SYSsetBreakSeen(true);
    EXPECT_EQ(PRIdocPrintText(*d, o), PRIerrBreak);
    SYSsetBreakSeen(false);
}

TEST_F(Objects, PicturesTakeTheirSizeFromTheirPixels)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    // The header of a device-independent bitmap: 96 by 48 pixels (stored top-down: -48).
    unsigned char dib[40] = {40, 0, 0, 0, 96, 0, 0, 0, 0xd0, 0xff, 0xff, 0xff};
    struct {
        std::int32_t hres, vres;
        std::uint8_t flags1, flags3;
        std::string rect;
    } cases[] = {
        {96, 96, PRIf1GrowSideways | PRIf1GrowDown, 0, "0,0,25399,12699"},
        {300, 150, PRIf1GrowSideways | PRIf1GrowDown, 0, "0,0,8127,8127"},
        {96, 96, PRIf1GrowSideways, 0, "0,0,25399,500"},
        {96, 96, PRIf1GrowSideways, PRIf3SizeSet, "0,0,500,500"},  // size already set
        {96, 96, 0, 0, "0,0,500,500"},
    };
    for (auto& c : cases) {
        fldvalbuf v;
        v.setData(fftBinary, dib, sizeof dib, 0);
        PRIobject o;
        o.kind = PRIkindDib;
        o.value = &v;
        o.hres = c.hres;
        o.vres = c.vres;
        o.flags1 = c.flags1;
        o.flags3 = c.flags3;
        o.position.right = 500;
        o.position.bottom = 500;
        ASSERT_EQ(PRIdocPrintPicture(*d, o), 0);
        EXPECT_EQ(rectOf(o.position), c.rect) << c.hres;
    }
    PRIobject none;
    none.kind = PRIkindPicture;
    EXPECT_EQ(PRIdocPrintPicture(*d, none), PRIerrNoValue);
}

TEST_F(Objects, AreasAreKeptSortedAndFoundById)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    for (std::uint32_t id : {30u, 10u, 20u}) {
        PRIarea a;
        a.id = id;
        a.position.right = 1000;
        ASSERT_EQ(PRIdocAddArea(*d, a), 0);
    }
    PRIarea again;
    again.id = 20;
    EXPECT_EQ(PRIdocAddArea(*d, again), PRIerrAreaExists);
    struct {
        std::int64_t id;
        bool exact;
        std::int32_t row;
    } cases[] = {{10, true, 1}, {20, true, 2}, {30, true, 3}, {15, true, 0}, {15, false, 2},
                 {40, false, 4}, {5, false, 1}, {-2, true, 2}, {-4, true, 0}};
    for (auto& c : cases)
        EXPECT_EQ(PRIdocFindArea(*d, c.id, c.exact), c.row) << c.id;
    EXPECT_EQ(PRIdocDeleteArea(*d, 15), PRIerrAreaMissing);
    EXPECT_EQ(PRIdocEndArea(*d, 15), PRIerrAreaMissing);
    EXPECT_EQ(PRIdocDeleteArea(*d, 20), 0);
    EXPECT_EQ(PRIdocFindArea(*d, 30, true), 2);
}

TEST_F(Objects, ObjectsInAnAreaGrowItAndBecomeAbsoluteWhenItGoes)
{
    PRIdocument* d = open(PRIoptOutputPages);
    ASSERT_TRUE(d);
    const std::int32_t h = pageHeight(*d);
    PRIarea a;
    a.id = 7;
    a.flags = PRIareaGrowsDown;
    a.position.left = 5000;
    a.position.top = 10000;
    a.position.right = 24999;
    a.position.bottom = 19999;
    ASSERT_EQ(PRIdocAddArea(*d, a), 0);

    fldvalbuf v;
    PRIobject in = text(v, "in", 1000, 2000, 5999, 14999);  // its bottom is 5 mm below the area's
    in.position.mode = PRImodeArea;
    in.position.areaId = 7;
    in.flags1 = PRIf1StretchHeight;
    in.flags2 = PRIf2GrowArea;
    ASSERT_EQ(PRIdocPrintText(*d, in), 0);
    PRIarea grown;
    PRIdocGetArea(*d, 1, grown);
    EXPECT_EQ(grown.position.bottom, 24999);

    fldvalbuf w;
    PRIobject outside = text(w, "out", 30000, 0, 31000, 1000);  // left beyond the area's width
    outside.position.mode = PRImodeArea;
    outside.position.areaId = 7;
    ASSERT_EQ(PRIdocPrintText(*d, outside), 0);
    EXPECT_EQ(texts(*d, 1), std::vector<std::string>{"in"});
    PRIobject missing = outside;
    missing.position.areaId = 8;
    EXPECT_EQ(PRIdocPrintText(*d, missing), PRIerrNoArea);

    // The area holds its pages back: ending them outputs nothing.
    fldvalbuf later;
    PRIobject next = text(later, "page 2", 0, h + 1000, 9999, h + 4999);
    ASSERT_EQ(PRIdocPrintText(*d, next), 0);
    ASSERT_EQ(PRIdocEndPage(*d, 2), 0);
    EXPECT_TRUE(log.pages.empty());
    EXPECT_TRUE(PRIdocPageFlags(*d, 1) & PRIpageDeferred);

    ASSERT_EQ(PRIdocDeleteArea(*d, 7), 0);
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(PRIdocFindArea(*d, 7, true), 0);
}

TEST_F(Objects, DeletingAnAreaMakesItsObjectsAbsoluteAndStretchesThem)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    PRIarea a;
    a.id = 3;
    a.flags = PRIareaGrowsDown | PRIareaGrowsSideways;
    a.position.left = 5000;
    a.position.top = 10000;
    a.position.right = 24999;
    a.position.bottom = 19999;
    ASSERT_EQ(PRIdocAddArea(*d, a), 0);
    PRIobject frame;
    frame.kind = 2;
    frame.position.mode = PRImodeArea;
    frame.position.areaId = 3;
    frame.position.right = 19999;
    frame.position.bottom = 9999;
    frame.flags1 = PRIf1StretchHeight;
    ASSERT_EQ(PRIdocPlaceObject(*d, frame), 0);
    fldvalbuf v;
    PRIobject tall = text(v, "tall", 0, 0, 999, 12999);
    tall.position.mode = PRImodeArea;
    tall.position.areaId = 3;
    tall.flags2 = PRIf2GrowArea;
    ASSERT_EQ(PRIdocPrintText(*d, tall), 0);
    ASSERT_EQ(PRIdocDeleteArea(*d, 3), 0);
    int e = 0;
    qlist* objects = PRIdocObjectList(*d, 1, e);
    ASSERT_TRUE(objects);
    EXPECT_EQ(PRIcellLong(*objects, 1, PRIobMode), PRImodeFlow);
    EXPECT_EQ(rects(*d, 1), (std::vector<std::string>{"5000,10000,24999,22999", "5000,10000,5999,22999"}));
    std::uint8_t f1 = 0, f2 = 0, f3 = 0;
    PRIunpackObjectFlags(PRIcellLong(*objects, 1, PRIobFlags), f1, f2, f3);
    EXPECT_FALSE(f1 & PRIf1StretchHeight);
}

TEST_F(Objects, AnAreaKeptTogetherMovesToTheNextPageWithItsObjects)
{
    PRIdocument* d = open();
    ASSERT_TRUE(d);
    const std::int32_t h = pageHeight(*d);
    PRIarea a;
    a.id = 1;
    a.flags = PRIareaKeepTogether;
    a.position.left = 0;
    a.position.top = h - 5000;
    a.position.right = 50000;
    a.position.bottom = h + 5000;
    ASSERT_EQ(PRIdocAddArea(*d, a), 0);
    fldvalbuf v;
    PRIobject o = text(v, "inside", 0, 1000, 9999, 3999);
    o.position.mode = PRImodeArea;
    o.position.areaId = 1;
    ASSERT_EQ(PRIdocPrintText(*d, o), 0);
    EXPECT_EQ(texts(*d, 1), std::vector<std::string>{"inside"});
    ASSERT_EQ(PRIdocEndArea(*d, 1), 0);
    PRIarea moved;
    PRIdocGetArea(*d, 1, moved);
    EXPECT_EQ(moved.position.top, h);
    EXPECT_EQ(moved.position.bottom, h + 10000);
    EXPECT_FALSE(moved.flags & PRIareaKeepTogether);
    EXPECT_EQ(texts(*d, 1), std::vector<std::string>{});
    EXPECT_EQ(texts(*d, 2), std::vector<std::string>{"inside"});
}

}  // namespace

namespace {

TEST_F(Objects, OutputPagesCarryTheirOverflowOntoThePagesAfterThem)
{
    PRIsettings s;
    PRIsettingsDefaults(s);
    s.flags1 = PRIflagPaged;
    PRIdocument* d = open(PRIoptOutputPages, &s);
    ASSERT_TRUE(d);
    const std::int32_t h = pageHeight(*d);
    PRIobject box;
    box.kind = 2;
    box.position.top = 1000;
    box.position.bottom = 2 * h + 1000;  // runs over pages 1, 2 and 3
    box.position.right = 10000;
    ASSERT_EQ(PRIdocPlaceObject(*d, box), 0);
    fldvalbuf v;
    PRIobject last = text(v, "last", 0, 2 * h + 5000, 9999, 2 * h + 8999);
    ASSERT_EQ(PRIdocPrintText(*d, last), 0);
    ASSERT_EQ(PRIdocPageCount(d), 3);  // no page was made twice
    EXPECT_EQ(log.pages, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(log.objectsSeen[2], 1);
    EXPECT_EQ(texts(*d, 3), (std::vector<std::string>{"", "last"}));
}

}  // namespace
