// Fonts: face resolution, metrics, measuring and drawing text.
#include "os/font.h"
#include "os/textorder.h"

#include <gtest/gtest.h>

#include "draw_fixture.h"

using namespace drawtest;
using os::Rect;

namespace {
os::FontSpec spec(const char* face, int32_t height, int weight = os::WeightNormal, bool italic = false)
{
    os::FontSpec s;
    s.face = face;
    s.height = height;
    s.weight = weight;
    s.italic = italic;
    return s;
}

std::string fileName(const os::FontSpec& s)
{
    std::string f = os::fontFile(s);
    return f.substr(f.rfind('/') + 1);
}

}  // namespace

TEST(Fonts, FaceNamesResolveThroughTheFixedTable)
{
    struct Case {
        os::FontSpec s;
        const char* file;
    } cases[] = {
        {spec("Arial", -12), "LiberationSans-Regular.ttf"},
        {spec("ARIAL", -12), "LiberationSans-Regular.ttf"},
        {spec("MS Sans Serif", -12), "LiberationSans-Regular.ttf"},
        {spec("System", -12, os::WeightBold), "LiberationSans-Bold.ttf"},
        {spec("Times New Roman", -12, os::WeightNormal, true), "LiberationSerif-Italic.ttf"},
        {spec("Courier New", -12, 600, true), "LiberationMono-BoldItalic.ttf"},
        {spec("", -12), "LiberationSans-Regular.ttf"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(fileName(k.s), k.file) << k.s.face;
    // An unknown name picks by pitch and family, never by what the machine prefers.
    os::FontSpec unknown = spec("No Such Face", -12);
    EXPECT_EQ(fileName(unknown), "LiberationSans-Regular.ttf");
    unknown.pitchAndFamily = os::PitchFixed;
    EXPECT_EQ(fileName(unknown), "LiberationMono-Regular.ttf");
    unknown.pitchAndFamily = os::PitchVariable | os::FamilyRoman;
    EXPECT_EQ(fileName(unknown), "LiberationSerif-Regular.ttf");

    std::vector<os::FontFamily> fams = os::fontFamilies();
    auto find = [&](const char* n) {
        for (const os::FontFamily& f : fams)
            if (f.face == n)
                return f.pitchAndFamily;
        return uint8_t(0xFF);
    };
    EXPECT_EQ(find("Courier New"), os::PitchFixed | os::FamilyModern);
    EXPECT_EQ(find("Arial"), os::PitchVariable | os::FamilySwiss);
    EXPECT_EQ(find("Tahoma"), os::PitchVariable | os::FamilySwiss);
}

// The fonts installed on the machine are listed and drawn by their own names.
TEST(Fonts, InstalledFacesAreListedAndDrawnByTheirNames)
{
    std::vector<os::FontFamily> fams = os::fontFamilies();
    auto listed = [&](const std::string& n) {
        return std::count_if(fams.begin(), fams.end(), [&](const os::FontFamily& f) { return f.face == n; });
    };
    EXPECT_EQ(listed("Liberation Sans"), 1);  // bundled and installed: once
    EXPECT_EQ(listed("Arial"), 1);
    EXPECT_TRUE(std::is_sorted(fams.begin(), fams.end(),
                               [](const os::FontFamily& a, const os::FontFamily& b) { return a.face < b.face; }));
    // Every installed family the table does not name draws from a file of its own.
    int installed = 0;
    for (const os::FontFamily& f : fams) {
        EXPECT_NE(f.face[0], '@');
        os::FontSpec s = spec(f.face.c_str(), -12);
        std::string file = os::fontFile(s);
        if (file.find("Liberation") != std::string::npos)
            continue;
        installed++;
        EXPECT_FALSE(file.empty()) << f.face;
        // Its pitch is the face's: fixed faces say so whatever the caller asked.
        s.pitchAndFamily = os::PitchVariable;
        os::Handle font = os::createFont(s);
        Canvas c(10, 10);
        c.dc->selectObject(font);
        os::TextMetrics m;
        ASSERT_TRUE(c.dc->textMetrics(m));
        EXPECT_EQ(!(m.pitchAndFamily & 1), (f.pitchAndFamily & 3) == os::PitchFixed) << f.face;
        os::deleteObject(font);
    }
    if (!installed)
        GTEST_SKIP() << "no fonts installed besides the bundled faces";
    // Drawn, an installed face shows its own shapes, not the bundled face's.
    auto drawn = [](const std::string& face) {
        Canvas c(120, 40);
        os::Handle font = os::createFont(spec(face.c_str(), -28));
        c.dc->selectObject(font);
        c.dc->setTextColor(os::rgb(0, 0, 0));
        c.dc->textOut(4, 4, U"Wag");
        std::vector<os::Pixel> px(os::bitmapSurface(c.bitmap)->data(), os::bitmapSurface(c.bitmap)->data() + 120 * 40);
        os::deleteObject(font);
        return px;
    };
    for (const os::FontFamily& f : fams)
        if (os::fontFile(spec(f.face.c_str(), -12)).find("Liberation") == std::string::npos) {
            std::vector<os::Pixel> own = drawn(f.face);
            EXPECT_NE(own, drawn("Liberation Serif")) << f.face;
            EXPECT_NE(own, drawn("Liberation Sans")) << f.face;
            EXPECT_NE(std::count(own.begin(), own.end(), os::kWhitePixel), long(own.size())) << f.face << " drew nothing";
            break;
        }
    // A name that is neither the table's nor installed still picks a bundled face.
    EXPECT_EQ(fileName(spec("No Such Face At All", -12)), "LiberationSans-Regular.ttf");
}

TEST(Fonts, Metrics)
{
    Canvas c(10, 10);
    struct Case {
        os::FontSpec s;
        int32_t height, ascent, descent, internal, external;
    } cases[] = {
        {spec("Arial", -16), 18, 15, 3, 2, 1},
        {spec("Arial", 18), 18, 15, 3, 2, 1},  // a cell height of 18 is the same font
        {spec("Arial", -20), 22, 18, 4, 2, 1},
        {spec("Courier New", -16), 18, 13, 5, 2, 0},
    };
    for (const Case& k : cases) {
        Use f(*c.dc, os::createFont(k.s));
        os::TextMetrics tm;
        ASSERT_TRUE(c.dc->textMetrics(tm));
        EXPECT_EQ(tm.height, k.height) << k.s.face << " " << k.s.height;
        EXPECT_EQ(tm.ascent, k.ascent) << k.s.face << " " << k.s.height;
        EXPECT_EQ(tm.descent, k.descent) << k.s.face << " " << k.s.height;
        EXPECT_EQ(tm.internalLeading, k.internal) << k.s.face << " " << k.s.height;
        EXPECT_EQ(tm.externalLeading, k.external) << k.s.face << " " << k.s.height;
        EXPECT_GT(tm.aveCharWidth, 0);
        EXPECT_GE(tm.maxCharWidth, tm.aveCharWidth);
    }
    os::FontSpec bold = spec("Courier New", -16, os::WeightBold, true);
    bold.underline = true;
    Use f(*c.dc, os::createFont(bold));
    os::TextMetrics tm;
    c.dc->textMetrics(tm);
    EXPECT_EQ(tm.weight, os::WeightBold);
    EXPECT_TRUE(tm.italic && tm.underlined && !tm.struckOut);
    EXPECT_EQ(tm.pitchAndFamily & 1, 0);  // fixed pitch
    EXPECT_EQ(tm.pitchAndFamily & 4, 4);  // an outline font
    EXPECT_EQ(tm.pitchAndFamily & 0xF0, os::FamilyModern);
}

TEST(Fonts, MeasuringFollowsTheMapping)
{
    Canvas c(10, 10);
    Use f(*c.dc, os::createFont(spec("Arial", -16)));
    std::u32string text = U"Hello, world";
    os::Size e = c.dc->textExtent(text);
    EXPECT_EQ(e.cy, 18);
    std::vector<int32_t> w;
    c.dc->textPrefixWidths(text, w);
    ASSERT_EQ(w.size(), text.size());
    EXPECT_EQ(w.back(), e.cx);
    for (size_t i = 1; i < w.size(); i++)
        EXPECT_GE(w[i], w[i - 1]);
    // A monospaced face: every character as wide as the average.
    {
        Use m(*c.dc, os::createFont(spec("Courier New", -16)));
        os::TextMetrics tm;
        c.dc->textMetrics(tm);
        EXPECT_EQ(c.dc->textExtent(U"iiii").cx, 4 * c.dc->textExtent(U"W").cx);
    }
    EXPECT_EQ(c.dc->textExtent(U"").cx, 0);
    // Extra spacing per character.
    c.dc->setTextCharExtra(2);
    EXPECT_EQ(c.dc->textExtent(text).cx, e.cx + 2 * int32_t(text.size()));
    c.dc->setTextCharExtra(0);
    // Twice the scale: the font is realised twice as large in pixels and
    // measures about the same in logical units.
    c.dc->setMapMode(os::MapAnisotropic);
    c.dc->setWindowExtent(os::Size{1, 1});
    c.dc->setViewportExtent(os::Size{2, 2});
    os::Size e2 = c.dc->textExtent(text);
    EXPECT_NEAR(e2.cx, e.cx, 2);
    EXPECT_NEAR(e2.cy, e.cy, 1);
}

TEST(Text, DrawsInsideItsMeasuredBox)
{
    std::u32string text = U"Tiles";
    Canvas c(80, 30);
    os::Dc& dc = *c.dc;
    Use f(dc, os::createFont(spec("Arial", -16)));
    os::Size e = dc.textExtent(text);
    // Opaque background: exactly the text's box gets the background colour.
    dc.setBkColor(kBlue);
    dc.setBkMode(os::BkOpaque);
    dc.textOut(10, 5, text);
    EXPECT_EQ(c.paintedBox(), (Rect{10, 5, 10 + e.cx, 5 + e.cy}));
    // Transparent: the ink stays inside the box and the rest stays white.
    Canvas t(80, 30);
    Use f2(*t.dc, os::createFont(spec("Arial", -16)));
    t.dc->setBkMode(os::BkTransparent);
    t.dc->textOut(10, 5, text);
    Rect ink = t.paintedBox();
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 10 + e.cx);
    EXPECT_LE(ink.bottom, 5 + e.cy);
    EXPECT_GT(ink.width() * ink.height(), 0);
}

TEST(Text, AlignmentCurrentPositionAndClipping)
{
    std::u32string text = U"Abc";
    Canvas c(100, 40);
    os::Dc& dc = *c.dc;
    Use f(dc, os::createFont(spec("Arial", -16)));
    os::Size e = dc.textExtent(text);
    dc.setBkColor(kBlue);
    // Right and bottom alignment put the reference point at the far corner.
    dc.setTextAlign(os::AlignRight | os::AlignBottom);
    dc.textOut(90, 30, text);
    os::TextMetrics tm;
    dc.textMetrics(tm);
    EXPECT_EQ(c.paintedBox(), (Rect{90 - e.cx, 30 - tm.height, 90, 30}));
    // Updating the current position moves it by the width.
    dc.setTextAlign(os::AlignUpdateCp);
    dc.moveTo(3, 0);
    dc.textOut(50, 50, text);  // the position given is ignored
    EXPECT_EQ(dc.currentPosition(), (os::Point{3 + e.cx, 0}));
    // Clipped and opaque rectangle: the rectangle is filled, nothing leaves it.
    Canvas k(100, 40);
    Use f2(*k.dc, os::createFont(spec("Arial", -16)));
    k.dc->setBkMode(os::BkTransparent);
    Rect r{0, 0, 8, 10};
    k.dc->setBkColor(kRed);
    k.dc->extTextOut(2, 2, os::TextClipped | os::TextOpaque, &r, U"WWWW");
    EXPECT_EQ(k.paintedBox(), r);
    EXPECT_EQ(k.px(7, 0), 0xFF0000u);  // above the text
    EXPECT_EQ(k.px(0, 9), 0xFF0000u);  // left of it
}

TEST(Text, RightToLeftReadingOrder)
{
    // Hebrew alef, bet, gimel; the text as stored and as it stands on the line.
    struct Case {
        std::u32string stored, shown;
    } cases[] = {
        {U"\u05D0\u05D1\u05D2", U"\u05D2\u05D1\u05D0"},
        {U"plain words", U"plain words"},                         // one left-to-right stretch
        {U"\u05D0 ab cd \u05D1", U"\u05D1 ab cd \u05D0"},      // the stretch keeps its spaces
        {U"\u05D0 12, \u05D1", U"\u05D1 ,12 \u05D0"},          // numbers read left to right
        {U"\u05D0(\u05D1)", U"(\u05D1)\u05D0"},                // brackets face the other way
        {U"ab \u05D0\u05D1 cd", U"cd \u05D1\u05D0 ab"},
        {U"", U""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::visualOrderRtl(c.stored), c.shown);
    EXPECT_EQ(os::visualOrderRtl(U"\u05D0ab \u05D1"), U"\u05D1 ab\u05D0");

    // Drawn with the reading flag, the run looks as its visual order drawn without it, and the
    // current position moves by the same width.
    auto draw = [](const std::u32string& text, bool rtl) {
        auto c = std::make_unique<Canvas>(120, 30);
        Use f(*c->dc, os::createFont(spec("Arial", -16)));
        c->dc->setTextAlign(os::AlignUpdateCp | (rtl ? os::AlignRtlReading : 0));
        c->dc->moveTo(4, 4);
        c->dc->textOut(0, 0, text);
        os::Point cp = c->dc->currentPosition();
        return std::make_pair(c->art(), cp);
    };
    const std::u32string mixed = U"Ab \u05D0\u05D1 12";
    auto rtl = draw(mixed, true);
    auto shown = draw(os::visualOrderRtl(mixed), false);
    EXPECT_EQ(rtl.first, shown.first);
    EXPECT_EQ(rtl.second, shown.second);
    EXPECT_NE(rtl.first, draw(mixed, false).first);
}

TEST(Text, Underline)
{
    Canvas c(60, 30);
    os::FontSpec s = spec("Arial", -16);
    s.underline = true;
    Use f(*c.dc, os::createFont(s));
    c.dc->setBkMode(os::BkTransparent);
    c.dc->textOut(5, 5, U"__");
    // Without descenders the only ink below the baseline is the underline,
    // which runs the text's whole width.
    Canvas plain(60, 30);
    Use g(*plain.dc, os::createFont(spec("Arial", -16)));
    os::Size e = plain.dc->textExtent(U"ab");
    c.dc->textOut(5, 5, U"ab");
    os::TextMetrics tm;
    c.dc->textMetrics(tm);
    int32_t baseline = 5 + tm.ascent;
    bool lineFound = false;
    for (int32_t y = baseline; y < 5 + tm.height && !lineFound; y++) {
        bool full = true;
        for (int32_t x = 5; x < 5 + e.cx; x++)
            full = full && c.px(x, y) != 0xFFFFFFu;
        lineFound = full;
    }
    EXPECT_TRUE(lineFound);
}

TEST(Text, Western1252)
{
    EXPECT_EQ(os::textFrom1252("a\x80\xE9\x9F"), U"a\u20AC\u00E9\u0178");
    EXPECT_EQ(os::textFrom1252(std::string_view("\0\x81", 2)), std::u32string(U"\0\u0081", 2));
}
