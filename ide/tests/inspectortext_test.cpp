// Value texts of the property inspector: each value kind as a line of the grid shows it.
#include <gtest/gtest.h>

#include <string>

#include "ide/inspector/inspectortext.h"
#include "values/fldval.h"

namespace {

std::string shown(int id, uint8_t kind, int32_t n, uint16_t attributes = 0)
{
    PRPinfo info;
    info.tabGroup = 1;
    info.valueKind = kind;
    info.attributes = attributes;
    fldvalbuf v;
    v.setLong(n);
    return PRPvalueTextOf(id, info, v);
}

TEST(InspectorText, ColoursPatternsAndLines)
{
    // An RGB colour shows its red, green and blue bytes, red being the low byte.
    EXPECT_EQ(PRPcolourText(0x00ff8001), "RGB(1,128,255)");
    // The crossed colour has no text.
    EXPECT_EQ(PRPcolourText(PRPcolourCrossed), "");
    EXPECT_EQ(PRPpatternText(7), "Pattern 7");
    EXPECT_EQ(PRPlineText(3), "Line 3");
    EXPECT_NE(PRPlineText(8), PRPlineText(16));
    EXPECT_EQ(shown(416, PRPkindColour, 0x000000ff), "RGB(255,0,0)");
}

TEST(InspectorText, BooleansConstantsAndBitSets)
{
    EXPECT_EQ(shown(406, PRPkindBoolean, 1), "kTrue");
    EXPECT_EQ(shown(406, PRPkindBoolean, 0), "kFalse");
    fldvalbuf empty;
    EXPECT_EQ(PRPbooleanText(empty), "kFalse");
    // Property 140 names class kinds (range 14-29): kind 2 is the window class constant.
    EXPECT_EQ(shown(140, PRPkindConstant, 2), "kWindowClass");
    EXPECT_EQ(shown(140, PRPkindConstant, 999), "");
    // Property 441's range holds the data types and the field kinds, which share numbers: a
    // field's kind comes as its constant and keeps its own name; a plain number takes the first.
    struct {
        int constant;
        const char* name;
    } kinds[] = {{87, "kFieldEntry"}, {106, "kFieldObject"}, {90, "kFieldButton"}};
    for (const auto& k : kinds) {
        PRPinfo info;
        info.valueKind = PRPkindConstant;
        info.attributes = 0x102;
        fldvalbuf v;
        v.setConst(int16_t(k.constant));
        EXPECT_EQ(PRPvalueTextOf(441, info, v), k.name);
    }
    EXPECT_EQ(shown(441, PRPkindConstant, 0), "kSimplechar");
    // Property 470 (range 180-199) as a bit set: no bit in common shows the first name bracketed;
    // property 1105 shows nothing then.
    EXPECT_EQ(PRPbitSetText(1105, 0), "");
    const std::string none = PRPbitSetText(470, 0);
    ASSERT_GE(none.size(), 2u);
    EXPECT_EQ(none.front(), '[');
    EXPECT_EQ(none.back(), ']');
    EXPECT_EQ(none.find(','), std::string::npos);
}

TEST(InspectorText, IconIdsAndCursors)
{
    struct {
        int kind;
        uint32_t value;
        int constant;
        int32_t number;
    } cases[] = {
        {PRPkindIcon, 0x40000000u | 1710, PRPconstIcon48, 1710},
        {PRPkindIcon, 0x20000000u | 5, PRPconstIcon32, 5},
        {PRPkindIcon, 0x10000000u | 5, PRPconstIcon16, 5},
        {PRPkindIcon, 5, PRPconstIconDefault, 5},
        {PRPkindCursor, 0, 366, 0},
        {PRPkindCursor, 12, 365, 12},
        {PRPkindCursor, 0x01000000u, 370, 0},
        {PRPkindCursor, 0x1b000007u, 389, 7},
        {PRPkindCursor, 0x17000000u, 0, 0},  // top byte 23 names no cursor kind
    };
    for (const auto& c : cases) {
        int constant = -1;
        int32_t number = -1;
        PRPiconValueParts(c.kind, int32_t(c.value), constant, number);
        EXPECT_EQ(constant, c.constant) << std::hex << c.value;
        EXPECT_EQ(number, c.number) << std::hex << c.value;
    }
    EXPECT_EQ(shown(805, PRPkindIcon, int32_t(0x40000000u | 1710)), "kIcon48x48 1710");
}

TEST(InspectorText, SetTextsMasksAndEmptyValues)
{
    PRPinfo set;
    set.valueKind = PRPkindPlain;
    set.attributes = PRPattrSetText;
    fldvalbuf v;
    v.setEmpty(fftChar, 0);
    const std::string off = PRPvalueTextOf(956, set, v);
    v.setLong(3);
    EXPECT_NE(PRPvalueTextOf(956, set, v), off);
    // Other properties use the general pair of texts.
    EXPECT_NE(PRPvalueTextOf(400, set, v), PRPvalueTextOf(956, set, v));
    // Property 246 shows the numbers of its set bits.
    EXPECT_EQ(shown(246, PRPkindNumber, 0b1110110), "2-3 5-7");
    // An empty number shows "0", an empty text nothing.
    PRPinfo text;
    text.valueKind = PRPkindNumber;
    fldvalbuf e;
    e.setEmpty(fftChar, 0);
    EXPECT_EQ(PRPvalueTextOf(1, text, e), "0");
    text.valueKind = PRPkindText;
    EXPECT_EQ(PRPvalueTextOf(1, text, e), "");
}

TEST(InspectorText, MethodParameters)
{
    // The parenthesised part of the description, or "()" without one.
    EXPECT_EQ(PRPmethodParams(40), "(name)");
    EXPECT_EQ(PRPmethodParams(1), "()");
}

}  // namespace
