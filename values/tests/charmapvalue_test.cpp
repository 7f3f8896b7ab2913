// Character maps over values: a character value's text is mapped in place once the value owns
// it; other values and inactive maps change nothing.
#include <gtest/gtest.h>

#include <string>

#include "core/charmap.h"
#include "values/charmapvalue.h"
#include "values/fldval.h"
#include "values/tests/support.h"

namespace {

// A map that swaps "a" and "b".
CHRmap swapAB()
{
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    table['a'] = 'b';
    table['b'] = 'a';
    CHRmap m;
    m.setTable(0, table);
    return m;
}

TEST(CharMapOnValues, MapsTheValuesOwnText)
{
    CHRmap m = swapAB();

    // Referring to a caller's string: the value takes its own copy first.
    str255 callers("abc");
    fldval ref;
    ref.setCharStrRef(&callers, 0);
    FVALapplyCharMap(m, ref);
    EXPECT_EQ(textOf(ref), "bac");
    EXPECT_TRUE(ref.owns());
    EXPECT_EQ(textOf(callers), "abc");

    // Cached text and text in a handle block.
    fldvalbuf cached;
    setText(cached, "aab");
    FVALapplyCharMap(m, cached);
    EXPECT_EQ(textOf(cached), "bba");
    EXPECT_EQ(cached.cacheText()->length(), 3);
    fldval longText;
    setText(longText, std::string(300, 'a'));
    FVALapplyCharMap(m, longText);
    unsigned char* data;
    std::int32_t n;
    longText.getRaw(data, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size_t(n)), std::string(300, 'b'));
}

TEST(CharMapOnValues, LeavesOtherValuesAlone)
{
    CHRmap m = swapAB();
    fldval number;
    number.setLong(97);
    FVALapplyCharMap(m, number);
    EXPECT_EQ(number.getLong(), 97);

    fldval bytes;
    bytes.setData(fftBinary, "ab", 2, 0);
    FVALapplyCharMap(m, bytes);
    unsigned char* data;
    std::int32_t n;
    bytes.getRaw(data, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size_t(n)), "ab");

    m.suspend();
    fldval text;
    setText(text, "ab");
    FVALapplyCharMap(m, text);
    EXPECT_EQ(textOf(text), "ab");
}

}  // namespace
