// How report fields look in the design window: the fill and border a field's record gives, and a
// field drawn in its own colours, border, text colour and alignment.
#include "print/repdesignlook.h"

#include "fields/styletable.h"

#include "print/printobjects.h"
#include "print/tests/repdesignfixture.h"

using namespace repdesigntest;

namespace {

using ReportDesignLook = ReportDesignMarkers;

constexpr std::uint32_t red = 0x0000FFu, green = 0x00A000u, blue = 0xFF0000u;  // as colour values: 0x00BBGGRR

// The values a row writes into the field's record. All zero stands for a field that sets nothing
// of its own.
struct look {
    std::int32_t back = 0, pattern = 0, borderKind = 0, borderColour = 0;
};

TEST_F(ReportDesignLook, AFieldsFrameIsItsFillAndItsBorder)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    // The top bit is set, so the value does not fit a positive 32-bit integer; the cast makes it
    // the negative number that the signed record column takes.
    const std::int32_t defaultColour = std::int32_t(0x80000031u);
    struct row {
        look set;
        // Passed on as the last argument of REPfieldFrame. The last two rows with a green border
        // differ only in this, and the plain one gives a fixed pen colour in place of the green.
        bool plain;
        bool framed;
        // For a filled field this is 15 less the stored pattern: 0 gives 15, 4 gives 11, and 15
        // gives 0, which is no fill. With 0 here the back colour is not compared.
        std::uint16_t fillPattern;
        std::uint32_t fillBack;
        std::int16_t borderKind;
        std::uint32_t penColour;
        const char* what;
    } cases[] = {
        {{}, false, false, 0, 0, 0, 0, "nothing of its own"},
        {{std::int32_t(blue), 0, 0, 0}, false, true, 15, blue, 0, 0, "a back colour fills with it alone"},
        {{std::int32_t(blue), 15, 0, 0}, false, false, 0, 0, 0, 0, "pattern 15 is no fill"},
        {{std::int32_t(blue), 4, 0, 0}, false, true, 11, blue, 0, 0, "the pattern is kept as its complement"},
        {{defaultColour, 0, 0, 0}, false, false, 0, 0, 0, 0, "the default colour fills nothing"},
        {{0, 0, 1, std::int32_t(green)}, false, true, 0, 0, 1, green, "a border in its colour"},
        {{0, 0, 1, defaultColour}, false, true, 0, 0, 1, 0x80000034u, "a border in the usual colour"},
        {{0, 0, 1, std::int32_t(green)}, true, true, 0, 0, 1, 0x80000008u, "a plain frame"},
    };
    // Every row writes the same set of columns on the same text object, so nothing carries over
    // from the row before. The record is read straight from this format, which is why there is no
    // saveClass.
    for (const row& c : cases) {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        ASSERT_EQ(error, 0);
        WRFMTsetCurrentField(f, 0);
        // Starting from 0, the first step reaches the marker "m13" and the second the text object
        // behind it.
        ASSERT_TRUE(WRFMTnextField(f) && WRFMTnextField(f)) << "the text object";
        f.setFieldLong(WRfldBackColour, c.set.back);
        f.setFieldLong(WRfldTextColour, 0);
        f.setFieldLong(WRfldPattern, c.set.pattern);
        f.setFieldLong(WRfldBorderKind, c.set.borderKind);
        // Set to 1 even in rows whose border kind is 0, which shows that the kind alone decides
        // whether there is a border.
        f.setFieldLong(WRfldBorderNumber, 1);
        f.setFieldLong(WRfldBorderColour, c.set.borderColour);
        WNDborderStruct border;
        REPfieldFill fill;
        std::int32_t margins[4] = {};
        EXPECT_EQ(REPfieldFrame(*WRFMTcurrentFieldRecord(f), border, fill, margins, c.plain), c.framed) << c.what;
        EXPECT_EQ(fill.pattern, c.fillPattern) << c.what;
        if (c.fillPattern) {
            EXPECT_EQ(fill.back, c.fillBack) << c.what;
        }
        EXPECT_EQ(border.kind, c.borderKind) << c.what;
        if (c.borderKind) {
            EXPECT_EQ(border.pen.colour, c.penColour) << c.what;
            EXPECT_EQ(border.outer, 2) << c.what;
        }
    }
}

// The object of the first text object, painted alone into a bitmap of its size.
class PaintedObject {
public:
    // Paints in the constructor, so a test only has to read pixels. The object must already have
    // its window, as the bitmap takes its size from the client rectangle, whose edges are
    // inclusive.
    explicit PaintedObject(repdesignobject& o)
    {
        qrect c;
        WNDgetClientRect(FLDgetHwnd(&o), &c);
        width = c.right - c.left + 1;
        height = c.bottom - c.top + 1;
        dc = os::Dc::memory();
        bitmap = os::createBitmap(width, height, 32);
        before = dc->selectObject(bitmap);
        // White first, so that any pixel the object leaves unpainted can be recognised afterwards.
        dc->fillRect(os::Rect{0, 0, width, height}, os::stockObject(os::StockWhiteBrush));
        WNDpaintStruct ps;
        ps.dc = dc.get();
        painted = o.paint(FLDgetHwnd(&o), ps);
    }
    ~PaintedObject()
    {
        // The earlier bitmap is selected back first, so that the test's own is no longer in use by
        // the context when it is deleted; the context itself goes later, with its unique_ptr.
        dc->selectObject(before);
        os::deleteObject(bitmap);
    }
    // Looks at all rows, with left included and right not, so two halves never share a column: a
    // width of 41 splits into columns 0 to 19 and 20 to 40.
    int count(os::Color colour, int left, int right) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = left; x < right; ++x)
                n += dc->getPixel(x, y) == colour;
        return n;
    }
    std::unique_ptr<os::Dc> dc;
    os::Handle bitmap = 0, before = 0;
    std::int32_t width = 0, height = 0;
    bool painted = false;
};

TEST_F(ReportDesignLook, AFieldShowsItsFillBorderTextColourAndAlignment)
{
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"m25", 2}});
    ASSERT_NE(w, nullptr);
    // Returns the first text object in the body's order, or null. It is a lambda because the
    // search is needed again after the reload, when the pointer found before must not be relied
    // on.
    auto textObject = [&]() -> repdesigntext* {
        for (const auto& [ident, o] : w->body->objects)
            if (auto* t = dynamic_cast<repdesigntext*>(o))
                return t;
        return nullptr;
    };
    repdesigntext* t = textObject();
    ASSERT_NE(t, nullptr);
    {
        // The block ends the access before the window is reloaded, so the reload starts with the
        // edits finished.
        repfieldaccess a(w->body->layout, t->fieldNumber, true);
        WRFMTsetCurrentField(a, a.field());
        a.setFieldLong(WRfldBackColour, std::int32_t(blue));
        a.setFieldLong(WRfldPattern, 0);
        a.setFieldLong(WRfldBorderKind, 1);
        a.setFieldLong(WRfldBorderNumber, 1);
        a.setFieldLong(WRfldBorderColour, std::int32_t(green));
        a.setFieldLong(WRfldSpecColour, std::int32_t(red));
        a.setFieldLong(WRfldJustify, PRIjustRight);
    }
    REPreloadWindow(*w);
    t = textObject();
    ASSERT_NE(t, nullptr);
    // Set on the object found after the reload, as a label given to the earlier one could be lost
    // with it.
    t->label = "Total";
    ASSERT_TRUE(t->framed);
    PaintedObject p(*t);
    ASSERT_TRUE(p.painted);
    // Makes sure there is room for the checks below: column 4 must lie inside the border and well
    // clear of the right-aligned text.
    ASSERT_GT(p.width, 40);
    EXPECT_EQ(p.dc->getPixel(0, p.height / 2), os::Color(green)) << "the border at its left edge";
    EXPECT_EQ(p.dc->getPixel(4, p.height / 2), os::Color(blue)) << "the fill inside it";
    // A small minimum and not an exact count, since the number of pixels in the glyphs depends on
    // the font.
    EXPECT_GT(p.count(os::Color(red), p.width / 2, p.width), 5) << "the text, in its colour, at the right";
    EXPECT_EQ(p.count(os::Color(red), 0, p.width / 2), 0) << "nothing of the text at the left";
    EXPECT_EQ(p.count(os::Color(0xFFFFFFu), 0, p.width), 0) << "no white left inside the field";
}

TEST_F(ReportDesignLook, AStyleTheFieldNamesGoesOverItsOwnTextLook)
{
    fldstyletable& styles = STYLEtable(*lib);
    int32_t row = 0;
    ASSERT_TRUE(styles.addStyle("Heading", row, false));
    // The flags say which parts the style provides; the values themselves are set below, in the
    // variant for the current platform.
    ASSERT_TRUE(styles.setStyleLong(row, STYLEcolFlags, STYLEfontSize | STYLEfontStyle | STYLEtextColour));
    const int32_t platform = STYLEcurrentPlatform();
    ASSERT_TRUE(styles.setVariantLong(row, platform, STYLEvarFontSize, 18));
    ASSERT_TRUE(styles.setVariantLong(row, platform, STYLEvarFontStyle, 1));
    ASSERT_TRUE(styles.setVariantLong(row, platform, STYLEvarTextColour, std::int32_t(green)));
    // A field refers to a style by this number and not by its row in the table.
    const int32_t number = styles.getStyleLong(row, STYLEcolNumber);
    repdesignwin* w = open({{"m13", 0}, {"t", 1}, {"t", 2}, {"m25", 3}});
    ASSERT_NE(w, nullptr);
    std::vector<repdesigntext*> texts;
    for (const auto& [ident, o] : w->body->objects)
        if (auto* t = dynamic_cast<repdesigntext*>(o))
            texts.push_back(t);
    ASSERT_EQ(texts.size(), 2u);
    {
        repfieldaccess a(w->body->layout, texts[0]->fieldNumber, true);
        WRFMTsetCurrentField(a, a.field());
        a.setFieldLong(WRfldSpecColour, std::int32_t(red));
        a.setFieldLong(WRfldStyleNumber, number);
    }
    // The identifiers are taken before the reload and used to find the objects again; the pointers
    // in texts are not used after it.
    const std::int32_t styled = texts[0]->fieldIdent, plain = texts[1]->fieldIdent;
    REPreloadWindow(*w);
    auto* s = dynamic_cast<repdesigntext*>(w->body->objectOf(styled));
    auto* p = dynamic_cast<repdesigntext*>(w->body->objectOf(plain));
    ASSERT_TRUE(s && p);
    EXPECT_EQ(s->textSpec.size, 18);
    EXPECT_EQ(s->textSpec.style, 1);
    EXPECT_EQ(s->textSpec.colour, green) << "the style's colour over the field's own red";
    // The second text names no style, and its size stays 0, so the style reached only the field
    // that names it.
    EXPECT_EQ(p->textSpec.size, 0) << "a field without a style keeps its own look";
}

// The font a report text prints in, from its field: column 16's size, column 17's style, and a
// style of the library's table over both.
using ReportFieldFont = ReportDesign;

TEST_F(ReportFieldFont, ATextPrintsInItsSizeAndStyleOrInThoseOfItsNamedStyle)
{
    fldstyletable& styles = STYLEtable(*lib);
    int32_t row = 0;
    ASSERT_TRUE(styles.addStyle("Title", row, false));
    ASSERT_TRUE(styles.setStyleLong(row, STYLEcolFlags, STYLEfontSize | STYLEfontStyle));
    ASSERT_TRUE(styles.setVariantLong(row, STYLEcurrentPlatform(), STYLEvarFontSize, 30));
    ASSERT_TRUE(styles.setVariantLong(row, STYLEcurrentPlatform(), STYLEvarFontStyle, 2));
    const int32_t title = styles.getStyleLong(row, STYLEcolNumber);
    // Packs a size into the word form that the font column holds, by way of a qspec of the font
    // kind with the size in its second part.
    auto fontWord = [](int size) {
        qspec s;
        s.kind = QSPECfont;
        s.second = size;
        std::uint32_t word = 0;
        s.getPacked(QSPECfont, word);
        return std::int32_t(word);
    };
    const struct {
        int size, style, styleNumber;
        int printedSize, printedStyle;
        const char* what;
    } cases[] = {
        {0, 0, 0, 0, 0, "no font of its own: the document's size"},
        {24, 1, 0, 24, 1, "its own size and style"},
        {24, 255, 0, 24, 0, "style 255 is plain"},
        {24, 1, title, 30, 2, "the named style's size and style"},
        {24, 1, 999, 24, 1, "a style the library lacks changes nothing"},
    };
    // Needs no report class: a fresh repfield is filled in memory for each case and only the style
    // table comes from the library. With the title style, the field's 24 and 1 give way to 30 and
    // 2; with number 999, which finds no style, they stay.
    for (const auto& c : cases) {
        repfield f;
        f.font = fontWord(c.size);
        f.style = c.style;
        f.styleNumber = c.styleNumber;
        const qfnt q = REPfieldFont(f, lib);
        EXPECT_EQ(q.size, c.printedSize) << c.what;
        EXPECT_EQ(q.style, c.printedStyle) << c.what;
    }
}

}  // namespace
