// The drawing layer's start-up, stock objects and pattern bitmaps, colour values and pens, font
// records, the font-name table and the font cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guilib/colours.h"
#include "guilib/fonts.h"
#include "guilib/gdi.h"
#include "os/bitmap.h"
#include "os/font.h"

using namespace klpw;

namespace {

std::vector<qchar> wide(const std::string& s)
{
    std::vector<qchar> t(s.begin(), s.end());
    t.push_back(0);
    return t;
}

std::string nameOf(std::int16_t number)
{
    qfnt f{number, 0, 0};
    qchar buf[GDIfontNameMax];
    std::int32_t n = GDIgetFontName(&f, buf, GDIfontNameMax);
    return std::string(buf, buf + n);
}

// The drawing layer started for one test and ended after it.
struct Started : ::testing::Test {
    int module = 0;
    void SetUp() override { GDI_init(nullptr, &module, 0, nullptr); }
    void TearDown() override { GDI_term(); }
};

qfnt record(const std::string& face, std::uint8_t size, std::uint8_t pitch = 0x22)
{
    qfnt f{};
    auto w = wide(face);
    GDIsetFontName(&f, w.data(), std::int32_t(face.size()));
    f.packed = GDIpackFont(size, 0, 0, pitch);
    return f;
}

}  // namespace

TEST(GdiLayer, StartsNestAndTheLastEndFreesEverything)
{
    GDI_term();  // not started: nothing
    EXPECT_EQ(GDIlayer().startCount, 0);
    int a = 0, b = 0;
    GDI_init(nullptr, &a, 0, nullptr);
    os::Handle brush = GDIgetStockBrush(0);
    os::Handle pattern = GDIpatternBitmap(31);
    ASSERT_NE(brush, 0u);
    ASSERT_NE(GDIgetTempDC(), nullptr);
    GDI_init(nullptr, &b, 0, nullptr);  // only counts
    EXPECT_EQ(GDIlayer().module, &a);
    EXPECT_EQ(GDIgetStockBrush(0), brush);
    GDI_term();
    EXPECT_EQ(os::objectKind(brush), os::ObjBrush);  // the inner end frees nothing
    EXPECT_EQ(nameOf(2), "Tahoma");
    GDI_term();
    EXPECT_EQ(os::objectKind(brush), os::ObjNone);
    EXPECT_EQ(os::objectKind(pattern), os::ObjNone);
    EXPECT_EQ(GDIgetStockBrush(0), 0u);
    EXPECT_EQ(GDIgetTempDC(), nullptr);
    EXPECT_EQ(nameOf(1), "");
    EXPECT_EQ(GDIfontCacheState().inUse + GDIfontCacheState().free, 0);
}

TEST_F(Started, StockObjectsAndPatterns)
{
    struct Case {
        int index;
        os::ObjectKind kind;
        os::Color painted;  // what a brush paints, or a pen's colour
    };
    const Case cases[] = {
        {0, os::ObjBrush, 0xFFFFFF}, {4, os::ObjBrush, 0x000000}, {5, os::ObjNone, 0},   {6, os::ObjPen, 0xFFFFFF},
        {7, os::ObjPen, 0x000000},   {8, os::ObjNone, 0},         {9, os::ObjNone, 0},   {10, os::ObjNone, 0},
        {-1, os::ObjNone, 0},
    };
    auto dc = os::Dc::memory();
    os::Handle bmp = os::createBitmap(8, 8, 32);
    dc->selectObject(bmp);
    for (const Case& c : cases) {
        os::Handle h = GDIgetStockBrush(c.index);
        EXPECT_EQ(h, GDIgetStockPen(c.index)) << c.index;
        EXPECT_EQ(os::objectKind(h), c.kind) << c.index;
        if (c.kind == os::ObjBrush) {
            dc->fillRect(os::Rect{0, 0, 8, 8}, h);
            EXPECT_EQ(dc->getPixel(3, 3) & 0xFFFFFF, c.painted) << c.index;
        } else if (c.kind == os::ObjPen) {
            os::PenInfo info;
            ASSERT_TRUE(os::penInfo(h, info));
            EXPECT_EQ(info.color & 0xFFFFFF, c.painted) << c.index;
            EXPECT_EQ(info.width, 1);
        }
    }
    // Pattern 2 is the rising diagonal from the top right: a set bit paints black.
    os::SurfaceRef s = os::bitmapSurface(GDIpatternBitmap(2));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->get(7, 0), os::kBlackPixel);
    EXPECT_EQ(s->get(0, 0), os::kWhitePixel);
    EXPECT_EQ(s->get(0, 7), os::kBlackPixel);
    EXPECT_EQ(GDIpatternBitmap(32), 0u);
    dc.reset();
    os::deleteObject(bmp);
}

TEST_F(Started, ColourValuesAndPens)
{
    struct Case {
        std::uint32_t in, out;
    };
    const Case colours[] = {
        {0xFF0000, 0x02FF0000},
        {0x80000026, 0xFF0000},    // the fixed blue entry
        {0x80000039, 0x000000},    // past the table: black
        {0x80000031, 0x000000},    // the last fixed black
        {0x8000002C, 0xC0C0C0},    // silver
        {0x80000038, GDIgetRealColor(0x8000000D)},  // the highlight colour's copy
    };
    for (const Case& c : colours)
        EXPECT_EQ(GDIgetRealColor(c.in), c.out) << std::hex << c.in;

    struct PenCase {
        std::uint16_t kind;
        int style;
        std::int32_t width;
        std::uint32_t colour;
        bool inTable;
    };
    const PenCase pens[] = {
        {0, os::PenSolid, 3, 0x0000FF, false},         {eGDIpenInvisible, os::PenNull, 3, 0x0000FF, false},
        {eGDIpenLightGrey, os::PenSolid, 3, 0xC0C0C0, false}, {eGDIpenDotted, os::PenDot, 1, 0x0000FF, false},
        {eGDIpenPatternFirst, os::PenInsideFrame, 3, 0x0000FF, true}, {21, os::PenInsideFrame, 3, 0x0000FF, true},
        {27, os::PenSolid, 3, 0x0000FF, false},
    };
    for (const PenCase& c : pens) {
        os::Handle pen = GDIcreatePen(3, 0x0000FF, c.kind);
        os::PenInfo info;
        ASSERT_TRUE(os::penInfo(pen, info)) << c.kind;
        EXPECT_EQ(info.style, c.style) << c.kind;
        EXPECT_EQ(info.width, c.width) << c.kind;
        EXPECT_EQ(info.color & 0xFFFFFF, c.colour) << c.kind;
        EXPECT_EQ(GDIpenKind(pen), c.inTable ? c.kind : 0) << c.kind;
        GDIdeleteObject(pen);
        EXPECT_EQ(GDIpenKind(pen), 0) << c.kind;
        EXPECT_EQ(os::objectKind(pen), os::ObjNone) << c.kind;
    }
    GDIdeleteObject(0);  // nothing
}

TEST_F(Started, FontRecordsAndNames)
{
    EXPECT_EQ(nameOf(1), "System");
    EXPECT_EQ(nameOf(2), "Tahoma");
    EXPECT_EQ(nameOf(3), "Small Fonts");
    EXPECT_EQ(nameOf(0), "");
    const qfnt& d = GDIdefaultFont();
    EXPECT_EQ(d.number, 2);
    EXPECT_EQ(d.packed, GDIpackFont(8, 0, 0, 0x22));

    qfnt f{};
    f.packed = GDIpackFont(1, 2, 0, 0x31);
    GDIfontSetSize(&f, 0x1234);  // only the low byte is kept
    GDIfontSetExtra(&f, 5);
    EXPECT_EQ(GDIfontGetSize(&f), 0x34);
    EXPECT_EQ(GDIfontGetExtra(&f), 5);
    EXPECT_EQ(f.packed >> 24, 0x31u);
    GDIsetFontNumber(&f, 3);
    EXPECT_EQ(GDIgetFontNumber(&f), 3);

    struct Case {
        std::string name;
        std::int16_t number;
    };
    const Case names[] = {
        {"Tahoma", 2},
        {std::string(47, 'a'), 4},  // the longest name that is stored
        {std::string(48, 'b'), 1},  // too long: the first name
        {"tahoma", 5},              // names compare exactly
        {std::string(47, 'a'), 4},  // stored once
    };
    for (const Case& c : names) {
        qfnt r{0, GDIpackFont(9, 1, 0, 0x22), 0};
        auto w = wide(c.name);
        GDIsetFontName(&r, w.data(), 0);  // up to the zero character
        EXPECT_EQ(r.number, c.number) << c.name;
        EXPECT_EQ(r.packed, GDIpackFont(9, 1, 1, 0x22)) << c.name;  // the character set becomes 1
    }
    qchar buf[4];
    qfnt t{2, 0, 0};
    EXPECT_EQ(GDIgetFontName(&t, buf, 3), 3);
    EXPECT_EQ(std::string(buf, buf + 3), "Tah");
    EXPECT_EQ(GDIgetFontName(nullptr, buf, 3), 0);
}

TEST_F(Started, WhatTheSystemIsAskedFor)
{
    qfnt ten = record("Tahoma", 10);
    os::FontSpec spec = GDIfontSpec(&ten, GDIstylePlain, nullptr);
    EXPECT_EQ(spec.height, -13);  // -((10 x 96 + 36) / 72)
    EXPECT_EQ(spec.weight, os::WeightNormal);
    EXPECT_FALSE(spec.italic || spec.underline);
    EXPECT_EQ(spec.charset, 1);
    EXPECT_EQ(spec.face, "Tahoma");
    spec = GDIfontSpec(&ten, 1 | 2 | 4, nullptr);
    EXPECT_EQ(spec.weight, os::WeightBold);
    EXPECT_TRUE(spec.italic && spec.underline);

    qfnt longName = record(std::string(40, 'x'), 8);
    EXPECT_EQ(GDIfontSpec(&longName, 0, nullptr).face, std::string(31, 'x'));
    // A character outside the 16-bit plane takes two units: one that would be cut in half is left out.
    std::vector<qchar> astral(30, 'y');
    astral.push_back(0x1F600);
    astral.push_back(0);
    qfnt a{};
    GDIsetFontName(&a, astral.data(), 0);
    EXPECT_EQ(GDIfontSpec(&a, 0, nullptr).face, std::string(30, 'y'));
    qfnt fixed = record("System Fixed", 9, 49);
    EXPECT_EQ(GDIfontSpec(&fixed, 0, nullptr).face, "System");
    qfnt fixedOther = record("System Fixed", 9, 0x22);
    EXPECT_EQ(GDIfontSpec(&fixedOther, 0, nullptr).face, "System Fixed");
    qfnt none{0, GDIpackFont(8, 0, 0, 0x22), 0};
    EXPECT_EQ(GDIfontSpec(&none, 0, nullptr).face, "");
}

TEST_F(Started, FontCacheReusesItsFonts)
{
    // The default record, plain, for no context: the fixed entry, outside both lists.
    os::Handle fixed = GDIcreateFont(&GDIdefaultFont(), 0);
    EXPECT_EQ(GDIfontCacheState().inUse, 0);
    GDIdeleteObject(fixed);
    EXPECT_EQ(os::objectKind(fixed), os::ObjFont);  // never released

    qfnt f = record("Tahoma", 12);
    os::Handle first = GDIcreateFont(&f, 1);
    for (int i = 1; i < 25; ++i)
        EXPECT_EQ(GDIcreateFont(&f, 1), first);
    EXPECT_EQ(GDIfontUseCount(first), 25);
    EXPECT_EQ(GDIfontCacheState().inUse, 1);
    for (int i = 0; i < 25; ++i)
        GDIdeleteObject(first);
    EXPECT_EQ(GDIfontCacheState().free, 1);
    EXPECT_EQ(os::objectKind(first), os::ObjFont);  // freed with its font alive
    EXPECT_EQ(GDIcreateFont(&f, 1), first);
    EXPECT_EQ(GDIfontUseCount(first), 1);
    // Another style or context is another key.
    auto dc = os::Dc::memory();
    os::Handle other = GDIcreateDcFont(&f, 1, dc.get());
    EXPECT_NE(other, first);
    GDIdeleteObject(other);
    GDIdeleteObject(first);
}

TEST_F(Started, FullFontCacheRecyclesOrMakesFontsOutside)
{
    std::vector<os::Handle> held;
    // Sizes from 11 up: none of them is the default font's, which the fixed entry serves.
    for (int size = 11; size < 11 + GDIfontCacheSize; ++size) {
        qfnt f = record("Tahoma", std::uint8_t(size));
        held.push_back(GDIcreateFont(&f, 0));
    }
    EXPECT_EQ(GDIfontCacheState().inUse, GDIfontCacheSize);
    qfnt extra = record("Tahoma", 60);
    os::Handle outside = GDIcreateFont(&extra, 0);
    EXPECT_EQ(GDIfontUseCount(outside), 0);
    GDIdeleteObject(outside);
    EXPECT_EQ(os::objectKind(outside), os::ObjNone);  // deleted outright

    // Freed first, recycled first: sizes 11 then 12 are freed; size 11's entry takes the new font.
    GDIdeleteObject(held[0]);
    GDIdeleteObject(held[1]);
    os::Handle recycled = GDIcreateFont(&extra, 0);
    EXPECT_EQ(os::objectKind(held[0]), os::ObjNone);
    EXPECT_EQ(os::objectKind(held[1]), os::ObjFont);
    EXPECT_EQ(GDIfontUseCount(recycled), 1);
    EXPECT_EQ(GDIfontCacheState().inUse + GDIfontCacheState().free, GDIfontCacheSize);
    GDIdeleteObject(recycled);
    for (std::size_t i = 2; i < held.size(); ++i)
        GDIdeleteObject(held[i]);
}

TEST_F(Started, OptionClickModeAndSystemProcedures)
{
    static int calls = 0;
    GDIoptionClickProc proc = [](os::Dc*, std::int32_t, std::int32_t, const qchar*, std::int32_t) { ++calls; };
    GDIsetOptionClick(proc, true);
    GDIoptionClickProc got = nullptr;
    bool on = false;
    GDIgetOptionClick(got, on);
    EXPECT_EQ(got, proc);
    EXPECT_TRUE(on && GDIisOptionClick());
    EXPECT_EQ(GDImakeOptionClickProc(proc, &calls), proc);
    GDIdisposeOptionClickProc(proc);
    GDIsetOptionClick(nullptr, false);
    EXPECT_FALSE(GDIisOptionClick());

    auto dc = os::Dc::memory();
    EXPECT_EQ(GDIsetDrawingMode(dc.get(), 6), 13);  // copy pen before
    EXPECT_EQ(GDIsetDrawingMode(dc.get(), 13), 6);
    os::Dc* screen = nullptr;
    os::Handle oldPalette = 77;
    GDIcreateScreenDC(screen, oldPalette);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(oldPalette, 77u);  // no palette mode: left as it was
    GDIdeleteScreenDC(screen, oldPalette);
}
