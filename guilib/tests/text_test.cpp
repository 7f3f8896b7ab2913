// Drawing runs, fitting a run into a box, and styled text with its escape sequences, columns
// and ellipses (runs are caught in option-click mode, where each is handed over with its place).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "guilib/gdi.h"
#include "guilib/colours.h"
#include "guilib/shapes.h"
#include "guilib/text.h"
#include "os/bitmap.h"

using namespace klpw;

namespace {

struct Run {
    std::int32_t x, y;
    std::u32string text;
};
std::vector<Run> runs;

void catchRun(os::Dc*, std::int32_t x, std::int32_t y, const qchar* text, std::int32_t count)
{
    runs.push_back(Run{x, y, std::u32string(reinterpret_cast<const char32_t*>(text), std::size_t(count))});
}

struct Picture {
    std::uint32_t picture;
    qrect r;
    int modeA, modeB;
    bool draw;
};
std::vector<Picture> pictures;

// Widens a rectangle of no size to a picture 20 pixels wide.
void pictureSeen(os::Dc*, std::uint32_t picture, qrect* r, int modeA, int modeB, bool draw)
{
    pictures.push_back(Picture{picture, *r, modeA, modeB, draw});
    if (r->right == r->left)
        r->right = r->left + 20;
}

std::vector<qchar> chars(const std::u32string& s) { return std::vector<qchar>(s.begin(), s.end()); }

struct Text : ::testing::Test {
    int module = 0;
    std::unique_ptr<os::Dc> dc;
    os::Handle bitmap = 0, font = 0, oldFont = 0;
    GDItextSpecStruct spec;
    void SetUp() override
    {
        GDI_init(nullptr, &module, 0, pictureSeen);
        dc = os::Dc::memory();
        bitmap = os::createBitmap(120, 30, 32);
        dc->selectObject(bitmap);
        dc->fillRect(os::Rect{0, 0, 120, 30}, os::stockObject(os::StockWhiteBrush));
        const std::u32string face = U"Tahoma";
        std::vector<qchar> name = chars(face);
        GDIsetFontName(&spec.font, name.data(), std::int32_t(name.size()));
        spec.font.packed = GDIpackFont(10, 0, 1, 0x22);
        spec.style = 0;
        spec.colour = 0x000000;
        font = GDIcreateDcFont(&spec.font, spec.style, nullptr);
        oldFont = dc->selectObject(font);
        runs.clear();
        pictures.clear();
    }
    void TearDown() override
    {
        GDIsetOptionClick(nullptr, false);
        GDIuseStyledTextColors(true);
        dc->selectObject(oldFont);
        GDIdeleteObject(font);
        dc.reset();
        os::deleteObject(bitmap);
        GDI_term();
    }
    std::int32_t width(const std::u32string& s)
    {
        auto c = chars(s);
        return GDItextWidth(dc.get(), c.data(), std::int32_t(c.size()));
    }
    int darkPixels() const
    {
        os::SurfaceRef s = os::bitmapSurface(bitmap);
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                n += os::toColor(s->get(x, y)) != 0xFFFFFF;
        return n;
    }
    // A styled text drawn from x = 10 in option-click mode; answers the engine's end x.
    std::int32_t styled(const std::u32string& text, std::uint8_t flags = 0, std::vector<std::int16_t> tabs = {},
                        std::int16_t count = 0, const std::uint8_t* align = nullptr)
    {
        auto c = chars(text);
        GDIdrawTextStruct s;
        s.dc = dc.get();
        s.x = 10;
        s.y = 4;
        s.text = c.data();
        s.length = std::int32_t(c.size());
        s.spec = &spec;
        s.tabs = tabs.empty() ? nullptr : tabs.data();
        s.tabCount = count;
        s.flags = flags;
        s.alignments = align;
        GDIsetOptionClick(catchRun, true);
        EXPECT_TRUE(GDIdrawTextJst(&s));
        GDIsetOptionClick(nullptr, false);
        return s.x;
    }
};

// A literal with its zero characters kept.
template <std::size_t N>
std::u32string lit(const char32_t (&s)[N])
{
    return std::u32string(s, N - 1);
}

std::u32string bytes4(std::uint32_t v)
{
    return std::u32string{char32_t(v & 0xFF), char32_t(v >> 8 & 0xFF), char32_t(v >> 16 & 0xFF), char32_t(v >> 24)};
}

}  // namespace

TEST_F(Text, RunsAreJustifiedAndDrawn)
{
    const std::u32string word = U"Wide\U0001F600";
    auto w = chars(word);
    std::int32_t full = width(word);
    ASSERT_GT(full, 0);
    struct Case {
        qjst jst;
        std::int32_t x;
    };
    const Case cases[] = {{jstLeft, 100}, {jstRight, 100 - full}, {jstCenter, 100 - full / 2}, {jstRtlReading, 100}};
    GDIsetOptionClick(catchRun, true);
    for (const Case& c : cases)
        GDIdrawText(dc.get(), 100, 5, w.data(), std::int16_t(w.size()), c.jst);
    GDIsetOptionClick(nullptr, false);
    ASSERT_EQ(runs.size(), std::size(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].x, cases[i].x) << cases[i].jst;
        EXPECT_EQ(runs[i].text, word);  // the caller's 32-bit characters
    }
    EXPECT_EQ(darkPixels(), 0);  // handed over, not drawn
    GDIdrawText(dc.get(), 2, 2, w.data(), 4, jstLeft);
    EXPECT_GT(darkPixels(), 0);
    EXPECT_EQ(dc->currentPosition().x, 2 + width(U"Wide"));
}

TEST_F(Text, TextBoxCutsWithAnEllipsis)
{
    std::u32string longText = U"abcdefghijklmnopqrstuvwxyz";
    std::vector<qchar> buf = chars(longText);
    buf.resize(40);
    std::int32_t count = std::int32_t(longText.size());
    qrect r{0, 0, 39, 20};
    std::int32_t kept = GDItextBox(dc.get(), &r, buf.data(), count, 40, jstLeft, true);
    ASSERT_GE(kept, 1);
    ASSERT_LT(kept, std::int32_t(longText.size()));
    EXPECT_EQ(count, kept + 3);
    EXPECT_EQ(std::u32string(buf.begin() + kept, buf.begin() + kept + 3), U"...");
    EXPECT_LE(r.right - r.left, 40);
    EXPECT_GT(darkPixels(), 0);

    // With room for one more character only one dot of the ellipsis is written.
    buf = chars(longText);
    count = std::int32_t(longText.size());
    qrect again{0, 0, 39, 20};
    std::int32_t k = GDItextBox(dc.get(), &again, buf.data(), count, kept + 1, jstLeft, false);
    EXPECT_EQ(k, kept);
    EXPECT_EQ(count, kept + 1);
    EXPECT_EQ(buf[std::size_t(kept)], qchar('.'));
    EXPECT_EQ(buf[std::size_t(kept) + 1], qchar(longText[std::size_t(kept) + 1]));

    // A run that fits is kept whole; right and centre justification move the box to it.
    std::vector<qchar> small = chars(U"ab");
    std::int32_t w = width(U"ab");
    struct Case {
        qjst jst;
        qrect out;
    };
    const Case cases[] = {{jstLeft, {10, 0, 10 + w, 9}}, {jstRight, {109 - w, 0, 109, 9}},
                          {jstCenter, {10 + (99 - w + 1) / 2, 0, 10 + (99 - w + 1) / 2 + w, 9}}};
    for (const Case& c : cases) {
        qrect box{10, 0, 109, 9};
        std::int32_t n = 2;
        EXPECT_EQ(GDItextBox(dc.get(), &box, small.data(), n, 2, c.jst, false), 2);
        EXPECT_EQ(n, 2);
        EXPECT_TRUE(GDIequalRect(&box, &c.out)) << c.jst << ": " << box.left << ".." << box.right;
    }
}

TEST_F(Text, EscapeSequences)
{
    // A colour alone draws nothing and sets the context's colour; switched off, it only counts.
    std::u32string colourOnly = U"\x1b\x01" + bytes4(0x0000FF);
    EXPECT_EQ(styled(colourOnly), 10);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(dc->textColor() & 0xFFFFFF, 0x0000FFu);
    GDIuseStyledTextColors(false);
    styled(colourOnly);
    EXPECT_EQ(dc->textColor() & 0xFFFFFF, 0x000000u);  // the text spec struct's own colour

    // Positions with their justification: right puts the run's end there.
    std::int32_t ab = width(U"ab");
    styled(U"\x1b\x05" + bytes4(60) + U"ab" + U"\x1b\x04" + bytes4(30) + U"ab");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].x, 70 - ab);
    EXPECT_EQ(runs[1].x, 40 - ab / 2);

    struct Case {
        const char* what;
        std::u32string text;
        std::uint8_t flags;
        std::size_t runs;
    };
    const Case cases[] = {
        {"hex column with its #", U"a\x1b\x07" U"2#b", eGDIjstHex, 2},
        {"hex parameter without #", U"a\x1b\x07" U"2b", eGDIjstHex, 1},
        {"binary column", lit(U"a\x1b\x07\x02\x00" U"b"), 0, 2},
        {"unknown code", U"a\x1b\x63" U"b", 0, 1},
        {"escape at the end", U"a\x1b", 0, 1},
        {"too few parameter bytes", U"a\x1b\x01\x01", 0, 1},
        {"style and angle", lit(U"a\x1b\x02\x01" U"b\x1b\x0b\x00\x00" U"c\x1b\x0c\x01\x00\x02\x00" U"d"), 0, 4},
    };
    for (const Case& c : cases) {
        runs.clear();
        styled(c.text, c.flags, {0, 40, 80}, 3);
        EXPECT_EQ(runs.size(), c.runs) << c.what;
    }
    runs.clear();
    styled(lit(U"a\x1b\x07\x02\x00" U"b"));  // a binary column needs tab stops
    EXPECT_EQ(runs.size(), 1u);
    runs.clear();
    styled(U"a\x1b\x07" U"2#b", eGDIjstHex, {0, 40, 80}, 3);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].x, 10 + 80);
}

TEST_F(Text, ColumnsBoundTheText)
{
    // Two bounded columns: the third column's text is not drawn.
    styled(U"a\tb\tc", 0, {0, 40}, -2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].x, 50);
    runs.clear();
    styled(U"a\tb\tc", 0, {0, 40}, 2);  // unbounded: past the last column it goes on, 8 further
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].x, 50 + width(U"b") + 8);

    // A run wider than its column is cut to its longest fitting prefix and the ellipsis.
    runs.clear();
    std::u32string wide = U"abcdefghijklmnop";
    std::int32_t end = styled(wide + U"\tz", 0, {0, 30, 60}, -3);
    ASSERT_EQ(runs.size(), 2u);
    std::u32string prefix = runs[0].text;
    ASSERT_LT(prefix.size(), wide.size());
    EXPECT_EQ(wide.rfind(prefix, 0), 0u);
    EXPECT_LE(width(prefix) + width(U"..."), 25);
    EXPECT_GT(width(wide.substr(0, prefix.size() + 1)) + width(U"..."), 25);
    EXPECT_EQ(runs[1].x, 40);
    EXPECT_EQ(end, 40 + width(U"z"));
    runs.clear();
    styled(wide + U"\tz", eGDIjstNoEllipsis, {0, 30, 60}, -3);
    EXPECT_EQ(runs[0].text, wide);

    // Alignment bytes: right-aligned in its column, a hidden column counts but does not draw.
    const std::uint8_t align[] = {eGDIcolRight, eGDIcolHide, 0};
    runs.clear();
    GDIsetOptionClick(nullptr, false);
    styled(U"ab\tcd\tef", 0, {0, 40, 80}, 3, align);
    ASSERT_EQ(runs.size(), 3u);  // option-click mode still hands hidden runs over
    EXPECT_EQ(runs[0].x, 10 + 40 - 5 - width(U"ab"));
    auto hidden = chars(U"ab\tcd");
    GDIdrawTextStruct s;
    s.dc = dc.get();
    s.text = hidden.data();
    s.length = 2;  // only the hidden column's text
    s.spec = &spec;
    const std::int16_t stops[] = {0, 40, 80};
    s.tabs = stops;
    s.tabCount = 3;
    s.alignments = align + 1;
    GDIdrawTextJst(&s);
    EXPECT_EQ(darkPixels(), 0);
    s.alignments = align + 2;
    GDIdrawTextJst(&s);
    EXPECT_GT(darkPixels(), 0);
}

TEST_F(Text, MeasuringDrawsNothingAndRestoresTheContext)
{
    auto c = chars(U"ab\x1b\x01" + bytes4(0x00FF00) + U"cd");
    GDIdrawTextStruct s;
    s.dc = dc.get();
    s.x = 33;
    s.text = c.data();
    s.length = std::int32_t(c.size());
    s.spec = &spec;
    dc->setTextColor(0x123456);
    EXPECT_EQ(GDItextWidthJst(&s), width(U"ab") + width(U"cd"));
    EXPECT_EQ(s.x, 33);
    EXPECT_EQ(dc->textColor() & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(darkPixels(), 0);
    s.length = 0;
    EXPECT_EQ(GDItextWidthJst(&s), 0);
    s.dc = nullptr;  // measured on the temporary context
    s.length = std::int32_t(c.size());
    EXPECT_GT(GDItextWidthJst(&s), 0);

    const std::uint8_t raw[] = {1, 0xFF, 0};
    qchar out[3];
    EXPECT_EQ(GDIaddDataToJstText(raw, 3, out), 3);
    EXPECT_EQ(out[1], 0xFFu);
}

TEST_F(Text, PicturesGoToTheCallback)
{
    // Code 8: a rectangle of no size at x, y that the callback widens; x moves past it by 1.
    std::int32_t end = styled(U"\x1b\x08" + bytes4(0x1234) + U"a");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].picture, 0x1234u);
    EXPECT_TRUE((pictures[0].r.left == 10 && pictures[0].r.top == 4 && pictures[0].r.right == 10));
    EXPECT_EQ(pictures[0].modeA, 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].x, 10 + 20 + 1);
    EXPECT_EQ(end, 31 + width(U"a"));

    // Code 9: a 31 x 31 box centred on the line, modes 2 and 2; not asked to draw in option-click
    // mode, nor while measuring.
    pictures.clear();
    GDIdrawTextStruct s;
    auto c = chars(U"\x1b\x09" + bytes4(7));
    s.dc = dc.get();
    s.x = 5;
    s.text = c.data();
    s.length = std::int32_t(c.size());
    s.spec = &spec;
    GDIdrawTextJst(&s);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].r.right - pictures[0].r.left, 31);
    EXPECT_EQ(pictures[0].modeB, 2);
    EXPECT_TRUE(pictures[0].draw);
    EXPECT_EQ(s.x, 5 + 31 + 1);
    pictures.clear();
    EXPECT_EQ(GDItextWidthJst(&s), 32);
    EXPECT_TRUE(pictures.empty());
    s.flags = eGDIjstNoTabClip;
    GDIdrawTextJst(&s);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FALSE(pictures[0].draw);
}

TEST_F(Text, WidthsAreThePlatformsAndTheRunIsDrawnWithinThem)
{
    // Texts beyond the program's own character set, one above U+FFFF among them, measure as the
    // platform's drawing measures the same characters, and each run's ink lies within its width.
    const std::u32string texts[] = {U"Tea", U"caf\u00E9", U"\u0416\u0438\u0437\u043D\u044C", U"\u4E2D\u6587",
                                    U"a\U0001F600b"};
    for (const std::u32string& t : texts) {
        const std::int32_t w = width(t);
        EXPECT_EQ(w, dc->textExtent(t).cx) << t.size();
        auto c = chars(t);
        EXPECT_EQ(GDItextWidth(c.data(), std::int32_t(c.size()), &spec), w) << t.size();
        dc->fillRect(os::Rect{0, 0, 120, 30}, os::stockObject(os::StockWhiteBrush));
        GDIsetTextColor(dc.get(), 0x000000);
        GDIdrawText(dc.get(), 10, 4, c.data(), std::int16_t(c.size()), jstLeft);
        EXPECT_GT(darkPixels(), 0) << t.size();
        os::SurfaceRef s = os::bitmapSurface(bitmap);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 120; ++x) {
                if (x < 10 - 1 || x > 10 + w) {
                    ASSERT_EQ(os::toColor(s->get(x, y)), 0xFFFFFFu) << t.size() << " at " << x << "," << y;
                }
            }
        }
    }
}
