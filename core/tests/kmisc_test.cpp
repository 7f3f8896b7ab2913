// The small mapping functions: menu positions of types, subtypes and justifications, size units,
// listed kinds, the error of a negative status and what the clipboard can paste into a value.
#include <gtest/gtest.h>

#include "core/clipboard.h"
#include "core/kmisc.h"
#include "os/clipboard.h"

namespace {

TEST(SmallMaps, MenuPositionsOfTypesSubtypesAndJustifications)
{
    struct Case {
        int code, type, subtype;
    } cases[] = {
        {254, 1, 0},  {0, 1, 6},   {1, 2, 7},     {2, 3, 8},       {6, 4, 12},  {8, 1, 13},
        {9, 2, 5},    {16, 1, 5},  {1000, 5, 3},  {1030, 35, 12},  {34, 3, 4},  {35, 9, 3},
        {14, 4, 16},  {7, 5, 5},   {12, 6, 15},   {10, 3, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KMISCtypeIndex(c.code), c.type) << c.code;
        EXPECT_EQ(KMISCsubtypeIndex(c.code), c.subtype) << c.code;
    }
    const int justified[][2] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& j : justified)
        EXPECT_EQ(KMISCjustifyIndex(j[0]), j[1]) << j[0];
    for (int kind = -1; kind <= 11; ++kind)
        EXPECT_EQ(KMISCkindIsListed(kind), kind == 0 || kind == 1 || (kind >= 4 && kind <= 9)) << kind;
}

TEST(SmallMaps, SizeUnitsAndWidthsThatLeaveNone)
{
    EXPECT_EQ(KMISCsizeUnits(100, 10), 100 * 13 / (51 * 8) + 1);
    EXPECT_EQ(KMISCsizeUnits(0, 255), 1);
    EXPECT_EQ(KMISCsizeUnits(2000000000, 510), int32_t(2000000000LL * 13 / 8 + 1));  // no overflow
    EXPECT_EQ(KMISCsizeUnits(100, 511), 0);  // 510 / 511 is 0: no division by zero
    EXPECT_EQ(KMISCsizeUnits(100, 0), 0);
}

TEST(SmallMaps, ANegativeStatusIsStoredOrFatal)
{
    int out = 0;
    EXPECT_EQ(KMISCerror(-1208, &out), 1208);
    EXPECT_EQ(out, 1208);
    // Without a place to store it the error is fatal (in a child process: a fatal report ends it).
    EXPECT_DEATH(KMISCerror(-1208, nullptr), "fatal error 1208");
    EXPECT_DEATH(KMISCerror(-1109, nullptr), "fatal error 1109");
}

TEST(SmallMaps, PasteNeedsAPictureForPictureValuesAndTextForOthers)
{
    os::clipboardEmpty();
    EXPECT_FALSE(CLIPcanPaste(21));
    ASSERT_EQ(CLIPputData(CLIPtypeText, "words", 5, true), 0);
    EXPECT_TRUE(CLIPcanPaste(21));
    EXPECT_TRUE(CLIPcanPaste(26));
    EXPECT_FALSE(CLIPcanPaste(27));
    std::string picture(20, '\0');
    picture[1] = 10;
    ASSERT_EQ(CLIPputData(CLIPtypePicture, picture.data(), int32_t(picture.size()), true), 0);
    EXPECT_TRUE(CLIPcanPaste(27));
    EXPECT_FALSE(CLIPcanPaste(21));
    os::clipboardEmpty();
}

}  // namespace
