// The properties every field has: name and number, place and size (with sizes in text lines and
// the limits of assignments), colours with their default value, visibility and enabling.
#include <gtest/gtest.h>

#include "fields/attributes.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "platform/gdifonts.h"

namespace {

using fldtest::Fields;

// A property that is not handled is reported with its number, but the test goes on. Whether the
// value converted to a number is not checked.
int32_t get(fldbasic* f, int id)
{
    fldval result;
    EXPECT_TRUE(FLDattribute(f, id, FLDopGet, nullptr, result)) << id;
    bool ok = false;
    return result.getLongConv(ok);
}

// Two answers are kept apart: the call must report the property as handled, and the returned flag
// says whether the value was taken. A case in which the call itself returns false must use
// FLDattribute directly.
bool assign(fldbasic* f, int id, int32_t v)
{
    fldval value, result;
    value.setLong(v);
    EXPECT_TRUE(FLDattribute(f, id, FLDopAssign, &value, result)) << id;
    return result.getBool() == fvbYes;
}

TEST_F(Fields, PlaceAndSizeOfAField)
{
    auto* w = openWindow();
    // Both edges belong to the rectangle, so 10 to 109 is 100 wide and 20 to 39 is 20 high.
    fldbasic* f = addField(w, 1, qrect{10, 20, 109, 39});
    EXPECT_EQ(get(f, FLDpropTop), 20);
    EXPECT_EQ(get(f, FLDpropLeft), 10);
    EXPECT_EQ(get(f, FLDpropHeight), 20);
    EXPECT_EQ(get(f, FLDpropWidth), 100);

    // A height of -3 asks for three lines of the field's font and its frame.
    qfnt font = FLDfontOf(f);
    qrect outer, client;
    WNDgetWindowRect(FLDgetHwnd(f), &outer);
    WNDgetClientRect(FLDgetHwnd(f), &client);
    // The frame is measured from the live window, not assumed. Both heights leave out the
    // inclusive edge, so the difference is right without adding 1.
    int32_t frame = (outer.bottom - outer.top) - (client.bottom - client.top);
    EXPECT_TRUE(assign(f, FLDpropHeight, -3));
    EXPECT_EQ(get(f, FLDpropHeight), 3 * GDIfontHeight(&font) + frame);
    // A negative width is not a number of lines as a negative height is: -5 and 2 both end at the
    // smallest size. For the left edge, -30000 is kept but -40000, below the 16-bit minimum of
    // -32768, reads 0.
    struct limitCase {
        int id;
        int32_t value;
        int32_t reads;
    } limits[] = {
        {FLDpropWidth, -5, FLDsmallestSize},
        {FLDpropWidth, 2, FLDsmallestSize},
        {FLDpropLeft, -40000, 0},
        {FLDpropLeft, -30000, -30000},
        {FLDpropTop, 50, 50},
    };
    // The cases run in order on one field. The width check after the loop depends on this, as the
    // moves come after the width assignments.
    for (auto c : limits) {
        EXPECT_TRUE(assign(f, c.id, c.value)) << c.id << " " << c.value;
        EXPECT_EQ(get(f, c.id), c.reads) << c.id << " " << c.value;
    }
    // Moving keeps the size.
    EXPECT_EQ(get(f, FLDpropWidth), FLDsmallestSize);

    // 439 reads the height, takes an assignment and changes nothing, and cannot be assigned.
    int32_t height = get(f, FLDpropHeight);
    fldval value, result, can;
    value.setLong(99);
    // The result starts at -7 so that the check can show the assignment left it alone. The helper
    // would hide this because it makes its own result.
    result.setLong(-7);
    EXPECT_TRUE(FLDattribute(f, FLDpropHeightOnly, FLDopAssign, &value, result));
    bool ok = false;
    EXPECT_EQ(result.getLongConv(ok), -7);
    EXPECT_EQ(get(f, FLDpropHeightOnly), height);
    EXPECT_TRUE(FLDattribute(f, FLDpropHeightOnly, FLDopCanAssign, nullptr, can));
    EXPECT_EQ(can.getBool(), fvbNo);
    EXPECT_TRUE(f->updateFlags & FLDuChanged);
}

TEST_F(Fields, NamesNumbersColoursAndStates)
{
    auto* w = openWindow();
    fldbasic* a = addField(w, 12, qrect{0, 0, 20, 20});
    fldbasic* b = addField(w, 13, qrect{0, 30, 20, 50}, FLDkindEntry, a);
    fldval name;
    // This stops the test on failure, because the lines below read the value. The field was given
    // no name, and its number is expected in place of one.
    ASSERT_TRUE(FLDattribute(a, FLDpropName, FLDopGet, nullptr, name));
    str255 text;
    name.getChar(text);
    EXPECT_EQ(std::string(text.cstring(STRtagInternal), size_t(text.length())), "12");
    fldval newName, done;
    // The blanks around the name are there to be dropped, as the next check expects.
    newName.setChar(str255("  eCity ", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(b, FLDpropName, FLDopAssign, &newName, done));
    EXPECT_EQ(FLDgetName(w, b), "eCity");
    // The number can be read but not changed: the assignment is handled, answers no and leaves 12
    // in place.
    EXPECT_FALSE(assign(a, FLDpropNumber, 5));
    EXPECT_EQ(get(a, FLDpropNumber), 12);

    // The default colour value stands for each property's own default.
    EXPECT_TRUE(assign(a, FLDpropTextColour, int32_t(FLDcolourDefault)));
    // The same marker reads back as a different colour for each property. The cast is needed
    // because the helper returns a signed number, in which these values are negative.
    EXPECT_EQ(uint32_t(get(a, FLDpropTextColour)), 0x80000008u);
    EXPECT_TRUE(assign(a, FLDpropBackColour, int32_t(FLDcolourDefault)));
    EXPECT_EQ(uint32_t(get(a, FLDpropBackColour)), 0x80000005u);
    EXPECT_TRUE(assign(a, FLDpropPattern, 3));
    EXPECT_EQ(get(a, FLDpropPattern), 3);
    fldval bad, unchanged;
    bad.setLong(16);
    // A pattern of 16 makes the call itself return false, unlike the refused number above, so the
    // helper, which expects true, cannot be used.
    EXPECT_FALSE(FLDattribute(a, FLDpropPattern, FLDopAssign, &bad, unchanged));
    EXPECT_EQ(get(a, FLDpropPattern), 3);

    EXPECT_TRUE(assign(a, FLDpropVisible, 0));
    EXPECT_FALSE(FLDisShown(a, false));
    fldval visible;
    ASSERT_TRUE(FLDattribute(a, FLDpropVisible, FLDopGet, nullptr, visible));
    EXPECT_EQ(visible.getBool(), fvbNo);
    EXPECT_TRUE(assign(b, FLDpropEnabled, 0));
    EXPECT_TRUE(FLDisDisabled(b));
    EXPECT_TRUE(assign(b, FLDpropEnabled, 1));
    EXPECT_FALSE(FLDisDisabled(b));
    // The type is the constant whose value is the kind's type number.
    EXPECT_EQ(get(b, FLDpropType), 0);  // an entry field
    fldbasic* picture = addField(w, 14, qrect{0, 60, 20, 80}, FLDkindPicture, b);
    EXPECT_EQ(get(picture, FLDpropType), 6);
    EXPECT_EQ(FLDtypeToKind(6), FLDkindPicture);
    // A plain field has no type number, which the conversion shows as -1.
    EXPECT_EQ(FLDkindToType(FLDkindPlain), -1);
}

}  // namespace

namespace {

// Numbers 1 and 2 are border kinds as they stand and 8 is kind 1 with the 3D flag. From 9 to 15
// the line style is the number plus 11, so 9 gives 20 and 15 gives 26. Each case is converted both
// ways.
TEST(FieldConversions, BorderNumbersAndFloatCodesRoundTrip)
{
    struct borderCase {
        int number;
        FLDborder border;
    } borders[] = {
        {1, {1, 0, false}},  {2, {2, 0, false}},  {7, {7, 0, false}},   {8, {1, 0, true}},
        {9, {1, 20, false}}, {15, {1, 26, false}}, {16, {0, 15, false}},
    };
    for (auto c : borders) {
        FLDborder b = FLDborderFromNumber(c.number);
        EXPECT_EQ(b.kind, c.border.kind) << c.number;
        EXPECT_EQ(b.lineStyle, c.border.lineStyle) << c.number;
        EXPECT_EQ(b.threeD, c.border.threeD) << c.number;
        EXPECT_EQ(FLDborderToNumber(b), c.number) << c.number;
    }
    // Zero is tested in one direction only: it reads as kind 1, and that border already converts
    // back to 1.
    EXPECT_EQ(FLDborderFromNumber(0).kind, 1);
    // The codes combine at most one of 1 and 2 with at most one of 4 and 8; these are the nine
    // possible choices.
    for (int code : {0, 1, 2, 4, 8, 1 + 4, 1 + 8, 2 + 4, 2 + 8})
        EXPECT_EQ(FLDfloatToCode(FLDcodeToFloat(code)), code) << code;
    EXPECT_EQ(FLDcodeToFloat(2 + 8), 3 + 12);  // both edges move both ways
    EXPECT_EQ(FLDfloatToCode(1), 0);           // the left edge alone names no code
}

}  // namespace

// Each event switch is its own option bit: assigning one leaves the others, and the field layer's
// test of that kind of event follows it.
TEST_F(Fields, EventSwitchesAreOneBitEach)
{
    auto* w = openWindow();
    fldtest::RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    const struct {
        int id;
        uint8_t bit;
        int which;  // FLDeventsOn: 1 mouse, 2 right mouse, 3 key, 4 enable and show
    } cases[] = {{FLDpropKeyEvents, FLDoKeyEvents, 3},
                 {FLDpropMouseEvents, FLDoMouseEvents, 1},
                 {FLDpropRightMouseEvents, FLDoRightMouseEvents, 2},
                 {FLDpropStatusEvents, FLDoStatusEvents, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from the same flags. Comparing the whole value afterwards, not just the
        // one bit, shows that no other option moved.
        f->optionFlags = FLDoReady;
        EXPECT_EQ(get(f, c.id), 0);
        EXPECT_TRUE(assign(f, c.id, 1));
        EXPECT_EQ(f->optionFlags, FLDoReady | c.bit);
        EXPECT_EQ(get(f, c.id), 1);
        EXPECT_TRUE(FLDeventsOn(f, c.which));
        EXPECT_TRUE(assign(f, c.id, 0));
        EXPECT_EQ(f->optionFlags, FLDoReady);
        EXPECT_FALSE(FLDeventsOn(f, c.which));
    }
}

TEST_F(Fields, TextSizeStyleAndJustification)
{
    auto* w = openWindow();
    fldbasic* f = addField(w, 1, qrect{0, 0, 50, 20});
    // This helper takes a ready value where the earlier one takes a number, so that constants and
    // words can be assigned too.
    auto assignText = [&](int id, fldval& v) {
        fldval result;
        EXPECT_TRUE(FLDtextAttribute(f, id, FLDopAssign, &v, result)) << id;
        return result.getBool() == fvbYes;
    };
    fldval n;
    // 31 is the five lowest bits together and is accepted; 32 is the next bit alone and is
    // refused, leaving the old style.
    n.setLong(31);
    EXPECT_TRUE(assignText(FLDpropFontStyle, n));
    EXPECT_EQ(f->textSpec.style, 31);
    n.setLong(32);
    EXPECT_FALSE(assignText(FLDpropFontStyle, n));
    EXPECT_EQ(f->textSpec.style, 31);
    n.setLong(1);
    EXPECT_FALSE(assignText(FLDpropFontSize, n));
    n.setLong(14);
    EXPECT_TRUE(assignText(FLDpropFontSize, n));
    EXPECT_EQ(f->textSpec.size, 14);
    // Justification 3 is kept as 0.
    fldval just;
    // The value is given as a constant from the justification range. Assigning 2 afterwards shows
    // that the stored 0 comes from the value 3 and not from an assignment that does nothing.
    just.setConstOrLong(FLDfirstJustConstant, FLDlastJustConstant, 3);
    EXPECT_TRUE(assignText(FLDpropJustification, just));
    EXPECT_EQ(f->textSpec.property, 0u);
    just.setConstOrLong(FLDfirstJustConstant, FLDlastJustConstant, 2);
    EXPECT_TRUE(assignText(FLDpropJustification, just));
    EXPECT_EQ(f->textSpec.property, 2u);
    // The text colour is the text specification's; the default colour means window text.
    n.setLong(0xFF);
    EXPECT_TRUE(assignText(FLDpropTextOnlyColour, n));
    EXPECT_EQ(f->textSpec.colour, 0xFFu);
    fldval read;
    EXPECT_TRUE(FLDtextAttribute(f, FLDpropTextOnlyColour, FLDopGet, nullptr, read));
    EXPECT_EQ(read.getLong(), 0xFF);
    // The marker is replaced when it is assigned, so the text specification holds the window text
    // colour and not the marker.
    n.setLong(int32_t(FLDcolourDefault));
    EXPECT_TRUE(assignText(FLDpropTextOnlyColour, n));
    EXPECT_EQ(f->textSpec.colour, uint32_t(FLDcolourText));
    fldval word;
    // A word is no colour number, so it is refused and the colour set just before stays.
    word.setChar(str255(3, "red", STRtagOs), 0);
    EXPECT_FALSE(assignText(FLDpropTextOnlyColour, word));
    EXPECT_EQ(f->textSpec.colour, uint32_t(FLDcolourText));
}
