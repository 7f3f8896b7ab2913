// Fonts, the font-name table, the font cache and text of the drawing layer.
#include "platform/gdifonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/strings.h"
#include "os/font.h"
#include "platform/gdicolours.h"
#include "platform/gdistate.h"
#include "platform/services.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;

namespace {

// Reads back what a font handle was made from, so a test can check the height, weight and face
// that were really asked for. A bad handle fails the test but still returns a default spec.
os::FontSpec specOf(os::Handle font)
{
    os::FontSpec s;
    EXPECT_TRUE(os::fontSpec(font, s));
    return s;
}

// Builds a font record by way of the font-name table, which assigns the number; size and style are
// plain fields set afterwards.
qfnt named(const char* face, uint8_t size, uint8_t style = 0)
{
    qfnt f;
    GDIsetFontName(&f, face, uint16_t(std::strlen(face)));
    f.size = size;
    f.style = style;
    return f;
}

// GDIgetFontName returns the count of characters copied, and the string is built from that count,
// not from a terminating NUL.
std::string nameOf(const qfnt& f)
{
    char buf[64];
    uint16_t n = GDIgetFontName(&f, buf, sizeof buf);
    return std::string(buf, n);
}

}  // namespace

TEST_F(Gdi, StandardFonts)
{
    EXPECT_EQ(GDIsystemFont.number, 1);
    EXPECT_EQ(nameOf(GDIsystemFont), "System");
    EXPECT_EQ(GDIfixedFont.number, 1);
    EXPECT_EQ(GDIfixedFont.pitchAndFamily, 1);
    EXPECT_EQ(nameOf(GDIdialogFont), "Tahoma");  // installed here
    EXPECT_EQ(GDIdialogFont.size, 8);
    EXPECT_EQ(nameOf(GDIsmallFont), "Small Fonts");
    // The tiny font is the dialog font's face in another size: both share one entry of the name
    // table.
    EXPECT_EQ(GDItinyFont.number, GDIdialogFont.number);
    EXPECT_EQ(GDItinyFont.size, 6);
    GDIreadSystemFonts();
    EXPECT_EQ(GDImenuFont.number, GDIsystemFont.number);
    // Style 1 is bold, as the weight 700 in FontStylesAndFaces shows.
    EXPECT_EQ(GDImenuFontStyle, 1);
    EXPECT_EQ(GDIstatusFont.number, GDIdialogFont.number);
    EXPECT_GT(GDIscrollBarWidth, 0);
    EXPECT_GT(GDImenuBarHeight, 0);
}

TEST_F(Gdi, FontHeightFromPointsAndResolution)
{
    qfnt f = named("Arial", 12);
    os::Handle screen = GDIcreateFont(&f, 0);
    // Points become pixels as size * dpi / 72: 12 * 96 / 72 = 16 for the screen, and 12 * 120 / 72
    // = 20 for the device below. The negative sign asks for the height of the characters without
    // internal leading.
    EXPECT_EQ(specOf(screen).height, -16);
    Canvas c;
    c->setDpi(120, 120);
    os::Handle device = GDIcreateDcFont(&f, 0, c.get());
    EXPECT_EQ(specOf(device).height, -20);
    EXPECT_NE(device, screen);  // the device is part of the key
    GDIdeleteObject(device);
    GDIdeleteObject(screen);
}

TEST_F(Gdi, FontStylesAndFaces)
{
    // The style is a set of bits: 1 bold, 2 italic, 4 underline, so 7 sets the three together. 8
    // has none of these bits, and 255 gives a plain font although its low bits are set.
    struct {
        uint8_t style;
        int32_t weight;
        bool italic, underline;
    } cases[] = {{0, 400, false, false}, {1, 700, false, false},   {2, 400, true, false},
                 {7, 700, true, true},   {255, 400, false, false}, {8, 400, false, false}};
    qfnt f = named("Arial", 10);
    for (auto& k : cases) {
        os::Handle h = GDIcreateFont(&f, k.style);
        os::FontSpec s = specOf(h);
        EXPECT_EQ(s.weight, k.weight) << int(k.style);
        EXPECT_EQ(s.italic, k.italic) << int(k.style);
        EXPECT_EQ(s.underline, k.underline) << int(k.style);
        EXPECT_EQ(s.face, "Arial");
        GDIdeleteObject(h);
    }
    // This name is not passed on as a face; the font is made as "System".
    qfnt fixed = named("System Fixed", 10);
    fixed.pitchAndFamily = 49;
    os::Handle h = GDIcreateFont(&fixed, 0);
    EXPECT_EQ(specOf(h).face, "System");
    GDIdeleteObject(h);
    GDI_state().tahoma = false;  // as on a machine without it
    // The capitals show that the replacement of the face ignores case, although the name table
    // tells "arial" from "Arial".
    qfnt tahoma = named("TAHOMA", 10);
    h = GDIcreateFont(&tahoma, 0);
    EXPECT_EQ(specOf(h).face, "MS Sans Serif");
    GDIdeleteObject(h);
}

// Two requests with the same key share one handle and are counted, so it takes two deletes to
// release it. A released font stays alive on the free list, and the same key gets the old handle
// back.
TEST_F(Gdi, CacheRevivesAReleasedFont)
{
    qfnt f = named("Arial", 11);
    os::Handle a = GDIcreateFont(&f, 0);
    os::Handle b = GDIcreateFont(&f, 0);
    EXPECT_EQ(a, b);
    GDIdeleteObject(a);
    GDIdeleteObject(b);  // now on the free list, still alive
    EXPECT_EQ(os::objectKind(a), os::ObjFont);
    os::Handle other = GDIcreateFont(&f, 1);
    EXPECT_NE(other, a);
    EXPECT_EQ(GDIcreateFont(&f, 0), a);
    GDIdeleteObject(a);
    GDIdeleteObject(other);
}

TEST_F(Gdi, DefaultFontIsNeverCountedOrDeleted)
{
    os::Handle d = GDIcreateFont(&GDIdialogFont, 0);
    EXPECT_EQ(GDIcreateFont(&GDIdialogFont, 0), d);
    // Three deletes against two requests: a counted font would have been released by now.
    for (int i = 0; i < 3; i++)
        GDIdeleteObject(d);
    EXPECT_EQ(os::objectKind(d), os::ObjFont);
    os::Handle bold = GDIcreateFont(&GDIdialogFont, 1);  // another style: a cache entry
    EXPECT_NE(bold, d);
    GDIdeleteObject(bold);
}

// Fills the cache to see what a new key does when no entry is free, and then which of two released
// entries gives way to it.
TEST_F(Gdi, FullCacheRecyclesTheOldestReleaseAndMakesOutsiders)
{
    qfnt f = named("Arial", 10);
    std::vector<os::Handle> held;
    // The sizes run from 20 to 43, so held[i] has size 20 + i; held[7] is the font of size 27
    // asked for again below.
    for (uint8_t size = 20; size < 44; size++) {  // 24 entries, all in use
        f.size = size;
        held.push_back(GDIcreateFont(&f, 0));
    }
    f.size = 50;
    // With nothing released to recycle, the font is made outside the cache. Its delete therefore
    // destroys it at once instead of putting it on the free list.
    os::Handle outsider = GDIcreateFont(&f, 0);
    EXPECT_EQ(os::objectKind(outsider), os::ObjFont);
    GDIdeleteObject(outsider);
    EXPECT_EQ(os::objectKind(outsider), os::ObjNone);

    // Release two: the one released first is recycled by the next new key.
    GDIdeleteObject(held[3]);
    GDIdeleteObject(held[7]);
    f.size = 51;
    os::Handle fresh = GDIcreateFont(&f, 0);
    EXPECT_EQ(os::objectKind(held[3]), os::ObjNone);
    EXPECT_EQ(os::objectKind(held[7]), os::ObjFont);
    f.size = 27;
    EXPECT_EQ(GDIcreateFont(&f, 0), held[7]);  // revived, not remade
    GDIdeleteObject(fresh);
    // held[3] was destroyed when its entry was recycled, so its handle must not be deleted again.
    // held[7] was released and then revived, so it is owed one more delete.
    for (size_t i = 0; i < held.size(); i++)
        if (i != 3)
            GDIdeleteObject(held[i]);
}

TEST_F(Gdi, FontNames)
{
    // 47 characters is the longest name the table takes. One of 48 is not cut short but falls back
    // to number 1, the system font.
    std::string long48(48, 'x'), long47(47, 'y');
    qfnt a = named(long48.c_str(), 10);
    EXPECT_EQ(a.number, 1);
    qfnt b = named(long47.c_str(), 10);
    EXPECT_GT(b.number, 1);
    EXPECT_EQ(nameOf(b), long47);
    EXPECT_EQ(named(long47.c_str(), 12).number, b.number);            // same name, same number
    EXPECT_NE(named("arial", 10).number, named("Arial", 10).number);  // case counts
    char buf[4];
    // A short buffer receives the first 4 of the 47 characters, and the result is the number
    // copied, not the full length.
    EXPECT_EQ(GDIgetFontName(&b, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "yyyy");
    // A record that was never given a name, and a null record, both yield length 0.
    qfnt none;
    EXPECT_EQ(GDIgetFontName(&none, buf, 4), 0);
    EXPECT_EQ(GDIgetFontName(nullptr, buf, 4), 0);
}

TEST_F(Gdi, FontNameTakesCharsetAndPitchFromTheScreenFontList)
{
    PLATservices s;
    // Stands in for the screen's font list and knows a single face. The comparison ignores case,
    // so the lower-case request further down still finds it.
    s.fonts.screenFont = [](const strxxx& face, int32_t& pitch, int32_t& trueType, int32_t& charset) {
        str255 want;
        want.set("Courier New", STRtagOs);
        if (face.compare(want, true) != 0)
            return false;
        pitch = 49;
        trueType = 1;
        charset = 238;
        return true;
    };
    PLATsetServices(s);
    qfnt f;
    // Start values that differ from both outcomes, so a field left untouched can be told from one
    // that was set.
    f.charset = 5;
    f.pitchAndFamily = 7;
    GDIsetFontName(&f, "courier new", 11);
    EXPECT_EQ(f.charset, 238);
    EXPECT_EQ(f.pitchAndFamily, 49);
    // For an unknown face the charset is reset to 0, while the pitch keeps the 49 from the call
    // before.
    GDIsetFontName(&f, "Nowhere Sans", 12);
    EXPECT_EQ(f.charset, 0);
    EXPECT_EQ(f.pitchAndFamily, 49);  // left as it was
    PLATsetServices({});
}

TEST_F(Gdi, SizeSteps)
{
    // Large sizes move in wider steps: 60 goes straight to 72, and 65, which lies between them,
    // goes up to 72 as well. At the ends, 72 and 1, the size stays and the result is false.
    struct {
        bool up;
        uint8_t from, to;
        bool changed;
    } cases[] = {
        {true, 65, 72, true},  {true, 60, 72, true}, {true, 72, 72, false}, {true, 10, 11, true},
        {false, 72, 60, true}, {false, 1, 1, false}, {false, 10, 9, true},  {false, 2, 1, true},
    };
    for (auto& k : cases) {
        qfnt f = named("Arial", k.from);
        bool changed = k.up ? GDIfontIncSize(&f) : GDIfontDecSize(&f);
        EXPECT_EQ(changed, k.changed) << (k.up ? "up from " : "down from ") << int(k.from);
        EXPECT_EQ(f.size, k.to) << (k.up ? "up from " : "down from ") << int(k.from);
    }
}

TEST_F(Gdi, HeightsAndParts)
{
    qfnt f = named("Arial", 12);
    int32_t plain = GDIfontHeight(&f);
    EXPECT_GE(plain, 16);
    EXPECT_EQ(GDIfontHeightTS(&f), plain);
    // The extra spacing is given in points and scaled like a size: 9 * 96 / 72 = 12.
    f.extra = 9;  // 9 points at 96 dpi: 12 pixels
    EXPECT_EQ(GDIfontHeight(&f), plain + 12);
    int32_t ascent = GDIfontPart(&f, 0, eGDIfontAscent), descent = GDIfontPart(&f, 0, eGDIfontDescent);
    EXPECT_EQ(GDIfontPart(&f, 0, eGDIfontHeight), ascent + descent);
    EXPECT_EQ(GDIfontPart(&f, 0, eGDIfontLineHeight), ascent + descent + GDIfontPart(&f, 0, eGDIfontExternalLeading));
    EXPECT_GT(GDIfontPart(&f, 0, eGDIfontWidestChar), 0);
    // 6 is no known part, and the answer is 0.
    EXPECT_EQ(GDIfontPart(&f, 0, eGDIfontPart(6)), 0);
    EXPECT_TRUE(GDIfontIsTrueType(&f, 0));
    EXPECT_TRUE(GDIfontIsReal(&f));

    Canvas c;
    os::Handle h = GDIcreateFont(&f, 0);
    os::Handle old = GDIselectObject(c.get(), h);
    EXPECT_EQ(GDIfontHeightDC(c.get(), 0), plain);
    // A device context holds just the selected font, so the extra points come as an argument here
    // instead of from the record.
    EXPECT_EQ(GDIfontHeightDC(c.get(), 9), plain + 12);
    EXPECT_EQ(GDIfontPartDC(c.get(), eGDIfontAscent), ascent);
    EXPECT_TRUE(GDIfontIsTrueType(c.get(), 0));
    // The old font goes back first, so the font is not deleted while the context still uses it.
    GDIselectObject(c.get(), old);
    GDIdeleteObject(h);
}

TEST_F(Gdi, TextWidths)
{
    qfnt f = named("Arial", 10);
    const char* text = "Wide text";
    int32_t w = GDItextWidth(text, 9, &f);
    EXPECT_GT(w, 30);
    EXPECT_EQ(GDItextWidthTS(text, 9, &f), w);
    EXPECT_EQ(GDItextWidth(text, 0, &f), 0);
    // The width of a text is the plain sum of its character widths, so a caller may add them up to
    // find a position within a line.
    int32_t sum = 0;
    for (int i = 0; i < 9; i++)
        sum += GDIcharWidth(text[i], &f);
    EXPECT_EQ(sum, w);
    f.style = 1;
    EXPECT_GT(GDItextWidth(text, 9, &f), w);  // bold is wider

    Canvas c;
    f.style = 0;
    os::Handle h = GDIcreateFont(&f, 0);
    os::Handle old = GDIselectObject(c.get(), h);
    EXPECT_EQ(GDItextWidthDC(c.get(), text, 9), w);
    EXPECT_EQ(GDIcharWidthDC(c.get(), 'W'), GDIcharWidth('W', &f));
    GDIselectObject(c.get(), old);
    GDIdeleteObject(h);
}

TEST_F(Gdi, DrawTextPaintsInItsBoxAndMovesThePosition)
{
    Canvas c(80, 30);
    qfnt f = named("Arial", 10);
    os::Handle h = GDIcreateFont(&f, 0);
    os::Handle old = GDIselectObject(c.get(), h);
    c->setBkColor(os::rgb(255, 0, 0));  // would show if the background were painted
    c->moveTo(5, 5);
    GDIdrawText(c.get(), "Hello", 5);
    // The position moves right by the text's width, 5 + w, and stays on the same y, ready for the
    // next piece of the line.
    int32_t w = GDItextWidth("Hello", 5, &f), height = GDIfontHeight(&f);
    EXPECT_EQ(c->currentPosition(), (os::Point{5 + w, 5}));
    int inside = 0, outside = 0, red = 0;
    // Every pixel that is not white is sorted by whether it lies in the box from (5, 5), w wide
    // and one font height high. A red one would mean that the background had been filled.
    for (int32_t y = 0; y < 30; y++)
        for (int32_t x = 0; x < 80; x++) {
            os::Color p = c.px(x, y);
            if (p == gditest::kWhite)
                continue;
            red += p == gditest::kRed;
            bool in = x >= 5 && x < 5 + w && y >= 5 && y < 5 + height;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(c->bkMode(), os::BkOpaque);  // restored
    GDIselectObject(c.get(), old);
    GDIdeleteObject(h);
}

namespace {
// The hook is a plain function without a pointer of its own to pass state, so its calls are
// recorded in this one object, which the test clears first.
struct HookCall {
    int calls = 0;
    int32_t x = 0, y = 0;
    std::string text;
} hookCall;
void hook(os::Dc*, int32_t x, int32_t y, const char* text, uint16_t length)
{
    hookCall.calls++;
    hookCall.x = x;
    hookCall.y = y;
    // Copied by length, without relying on a terminating NUL.
    hookCall.text.assign(text, length);
}
}  // namespace

// With the hook set, drawing text hands over the current position and the characters and does
// nothing else: no pixel is painted and the position stays at (7, 3).
TEST_F(Gdi, OptionClickHandsTextToTheHook)
{
    Canvas c(40, 20);
    hookCall = HookCall{};
    GDIsetOptionClick(hook, 1);
    c->moveTo(7, 3);
    GDIdrawText(c.get(), "Field", 5);
    EXPECT_EQ(hookCall.calls, 1);
    EXPECT_EQ(hookCall.x, 7);
    EXPECT_EQ(hookCall.y, 3);
    EXPECT_EQ(hookCall.text, "Field");
    EXPECT_EQ(c->currentPosition(), (os::Point{7, 3}));
    EXPECT_EQ(c.painted(), 0);
}
