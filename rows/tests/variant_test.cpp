// Variant values: the binary form byte for byte, hostile blocks, text parsing, conversions and
// the round trip through system values (lists among them).
#include <cstring>
#include <string>
#include <vector>

#include "rows/tests/listfixture.h"
#include "rows/variant.h"
#include "values/fldval.h"

namespace {

// Sizes the buffer from binarySize and then expects writeBinary to stop exactly at its end, so
// each use of this helper also checks that the two methods agree on the length.
std::vector<unsigned char> binary(const qvariant& v)
{
    std::vector<unsigned char> out(static_cast<std::size_t>(v.binarySize()));
    unsigned char* end = v.writeBinary(out.data());
    EXPECT_EQ(end, out.data() + out.size());
    return out;
}

TEST(Variant, RowOfThreeItemsIsWrittenByteForByte)
{
    // The constructor takes columns before rows, while item takes the row before the column. The
    // array comes from new because setArray takes it over, and v deletes it later.
    auto* a = new qvariantarray(3, 1);
    a->item(1, 1)->setInteger(5);
    a->item(1, 2)->setBoolean(true);
    a->item(1, 3)->setText("ab", 2);
    qvariant v;
    v.setArray(a, true);
    // The list header takes 10 bytes: kind 7, a zero, 1 row, 3 columns. The items follow with no
    // separators: 6 bytes of integer, 3 of boolean and 8 of text, 27 in all.
    const std::vector<unsigned char> want = {7, 0, 0, 0, 0, 1, 0, 0, 0, 3,   8, 0, 0, 0, 0, 5,
                                             4, 0, 1, 1, 0, 0, 0, 0, 2, 'a', 'b'};
    EXPECT_EQ(binary(v), want);
    EXPECT_EQ(v.binarySize(), 27);

    qvariant back;
    ASSERT_EQ(back.readBinary(want.data(), want.data() + want.size()), want.data() + want.size());
    ASSERT_EQ(back.kind(), VARrow);
    EXPECT_EQ(back.getArray()->item(1, 1)->getInteger(), 5);
    EXPECT_TRUE(back.getArray()->item(1, 2)->getBoolean());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.getArray()->item(1, 3)->bytes()), 2), "ab");
    // Indexes are 1-based, so row 2 and column 4 are the first ones past a 1 by 3 array.
    EXPECT_EQ(back.getArray()->item(2, 1), nullptr);
    EXPECT_EQ(back.getArray()->item(1, 4), nullptr);
}

TEST(Variant, ScalarsAndDatesKeepTheirFixedLayouts)
{
    qvariant v;
    v.setNumber(1.5);  // little-endian IEEE 754 whatever the host
    // The bits of 1.5 are 0x3FF8000000000000, so with the lowest byte first the block ends in f8,
    // 3f. Integers go the other way round, as the next check shows.
    EXPECT_EQ(binary(v), (std::vector<unsigned char>{5, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f}));
    v.setInteger(-2);
    EXPECT_EQ(binary(v), (std::vector<unsigned char>{8, 0, 0xff, 0xff, 0xff, 0xfe}));
    datestamptype s{};
    s.year = 2026;
    s.month = 12;
    s.day = 18;
    s.hour = 14;
    s.hasDate = 1;
    s.hasTime = 1;
    v.setDate(s);
    auto b = binary(v);
    // The year is widened to four big-endian bytes (2026 is 0x07EA). Ten single bytes follow:
    // month, day, hour, minute, second, hundredths, then the four has-flags.
    EXPECT_EQ(b, (std::vector<unsigned char>{9, 0, 0, 0, 0x07, 0xea, 12, 18, 14, 0, 0, 0, 1, 1, 0, 0}));
    qvariant back;
    back.readBinary(b.data(), b.data() + b.size());
    ASSERT_NE(back.getDate(), nullptr);
    EXPECT_EQ(std::memcmp(back.getDate(), &s, sizeof s), 0);
    v.clear();
    EXPECT_EQ(binary(v), (std::vector<unsigned char>{0, 0}));
}

TEST(Variant, ReadingRefusesShortDeepAndOversizedBlocks)
{
    // An unknown kind is two bytes and none.
    const unsigned char unknown[] = {42, 0, 99};
    qvariant v;
    v.setInteger(1);
    // The third byte, 99, must stay unread: an unknown kind consumes its two header bytes,
    // succeeds, and replaces the earlier integer with none.
    EXPECT_EQ(v.readBinary(unknown, unknown + 3), unknown + 2);
    EXPECT_EQ(v.kind(), VARnone);

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The cases cover a header, a fixed-size field or a text shorter than announced, a year out of
    // range, and list counts the block can't back. The "list item missing" block claims 2 items,
    // which need at least 4 bytes, but has 2 left.
    const Case bad[] = {
        {"one byte", {8}},
        {"integer cut short", {8, 0, 0, 0}},
        {"text longer than the block", {1, 0, 0, 0, 0, 9, 'a'}},
        {"text length with the top bit set", {1, 0, 0xff, 0xff, 0xff, 0xff}},
        {"number cut short", {5, 0, 1, 2, 3}},
        {"date cut short", {9, 0, 0, 0, 7, 0xea, 1}},
        {"date whose year is no 16-bit year", {9, 0, 0, 1, 7, 0xea, 12, 20, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"list claiming more items than bytes", {6, 0, 0x7f, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0, 0}},
        {"list item missing", {6, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}},
        {"half a billion rows of no columns", {6, 0, 0x1f, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"a billion columns of no rows", {6, 0, 0, 0, 0, 0, 0x5a, 0xf3, 0x14, 0x20, 0, 0}},
    };
    for (const Case& c : bad) {
        // Giving v a value first makes the VARnone check meaningful: a refused read must also drop
        // the old content.
        v.setInteger(7);
        EXPECT_EQ(v.readBinary(c.bytes.data(), c.bytes.data() + c.bytes.size()), nullptr) << c.what;
        EXPECT_EQ(v.kind(), VARnone) << c.what;
    }

    // Lists nested beyond the cap are refused rather than recursing on.
    std::vector<unsigned char> deep;
    // Each 10-byte header opens a list of one row and one column, so this builds 33 lists inside
    // each other around a final none value.
    for (int i = 0; i < VARmaxDepth + 1; ++i)
        deep.insert(deep.end(), {6, 0, 0, 0, 0, 1, 0, 0, 0, 1});
    deep.insert(deep.end(), {0, 0});
    EXPECT_EQ(v.readBinary(deep.data(), deep.data() + deep.size()), nullptr);
    // Dropping one header leaves 32 lists. The innermost is read at depth 31 and its none item at
    // depth 32, which passes because only lists are checked against the cap.
    std::vector<unsigned char> fits(deep.begin() + 10, deep.end());
    EXPECT_EQ(v.readBinary(fits.data(), fits.data() + fits.size()), fits.data() + fits.size());
}

TEST(Variant, Base64RoundTripAndBadText)
{
    // Two of the four items are left unset, so none values inside a list make the round trip as
    // well.
    auto* a = new qvariantarray(2, 2);
    a->item(1, 1)->setText("x y", 3);
    a->item(2, 2)->setNumber(-0.25);
    qvariant v;
    v.setArray(a, false);
    std::int32_t n = 0;
    auto text = v.toBase64(n);
    ASSERT_TRUE(text);
    EXPECT_EQ(n, static_cast<std::int32_t>(std::strlen(text.get())));
    qvariant back;
    ASSERT_TRUE(back.fromBase64(text.get(), n));
    EXPECT_EQ(binary(back), binary(v));

    EXPECT_FALSE(back.fromBase64("!!!!", 4));
    EXPECT_EQ(back.kind(), VARnone);
    // The text decodes to the bytes 8, 0, 0: a valid integer header with one of its four data
    // bytes.
    EXPECT_FALSE(back.fromBase64("CAAA", 4));  // an integer cut short
}

TEST(Variant, ParsesIntegerAndNumberText)
{
    struct Int {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // The minus sign may trail. The eleven-digit text fails on its digit count although its value
    // is 1, and -2147483648 fails because the limit applies to the magnitude before the sign.
    const Int ints[] = {
        {"", true, 0},           {"1,234", true, 1234},   {" +12 ", true, 12},      {"12-", true, -12},
        {"12a", false, 0},       {"2147483647", true, 2147483647}, {"2147483648", false, 0},
        {"-2147483648", false, 0}, {"--1", false, 0},     {"00000000001", false, 0}, {"1.5", false, 0},
    };
    for (const Int& c : ints) {
        // Starting from 99 shows that a failed parse sets the value to 0 and does not leave it
        // alone.
        std::int32_t v = 99;
        EXPECT_EQ(REPparseInteger(c.text, static_cast<std::int32_t>(std::strlen(c.text)), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    struct Num {
        const char* text;
        bool ok;
        double value;
    };
    // The last text is split into two literals because a hex escape takes every hex digit that
    // follows, so the 7 would otherwise become part of it.
    const Num nums[] = {
        {"", true, 0}, {"-0.5", true, -0.5}, {"1,234.25", true, 1234.25}, {"1.2.3", false, 0},
        {"1e5", false, 0}, {"3/4", false, 0}, {"--2", false, 0}, {"\xa0" "7", true, 7},
    };
    for (const Num& c : nums) {
        double v = 99;
        EXPECT_EQ(REPparseNumber(c.text, static_cast<std::int32_t>(std::strlen(c.text)), v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(Variant, ConvertsInPlaceAndLeavesFailuresUntouched)
{
    qvariant v;
    v.setNumber(-3.9);
    ASSERT_TRUE(v.convert(VARinteger));
    EXPECT_EQ(v.getInteger(), -3);
    ASSERT_TRUE(v.convert(VARcharacter));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.bytes()), v.length()), "-3");
    ASSERT_TRUE(v.convert(VARboolean));
    EXPECT_TRUE(v.getBoolean());

    v.setNumber(0.125);
    ASSERT_TRUE(v.convert(VARcharacter));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.bytes()), v.length()), "0.125");

    v.setText("12a", 3);
    EXPECT_FALSE(v.convert(VARinteger));
    EXPECT_EQ(v.kind(), VARcharacter);
    // The getter answers 0 for text that can't be parsed, while the failed convert above kept the
    // text itself.
    EXPECT_EQ(v.getInteger(), 0);

    // A number no integer holds fails instead of wrapping.
    v.setNumber(3e10);
    EXPECT_FALSE(v.convert(VARinteger));
    EXPECT_EQ(v.kind(), VARnumber);

    v.setBytes("\x01", 1, VARbinary);
    EXPECT_FALSE(v.convert(VARcharacter));
    EXPECT_FALSE(v.convert(VARnumber));
    char two[2] = {0, 0};
    // The maximum of 5 is above the stored length, so the result is the single byte held, which
    // fits the two-byte buffer.
    EXPECT_EQ(v.copyBytes(two, 5), 1);

    v.clear();
    ASSERT_TRUE(v.convert(VARcharacter));
    EXPECT_EQ(v.length(), 0);
}

class VariantValue : public ListTest {};

TEST_F(VariantValue, ScalarsBecomeSystemValuesAndBack)
{
    fldvalbuf f;
    qvariant v, back;
    // The length counts bytes, not characters: the accented letter takes two bytes in UTF-8.
    v.setText("hé", 3);
    v.toValue(f);
    EXPECT_EQ(f.type(), fftChar);
    back.fromValue(f);
    EXPECT_EQ(back.kind(), VARcharacter);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.bytes()), back.length()), "hé");

    v.setBoolean(true);
    v.toValue(f);
    // A boolean is handed over as the integer 1 or 0, so its kind is not kept on this path.
    EXPECT_EQ(f.type(), fftInteger);
    EXPECT_EQ(f.getLong(), 1);

    v.setNumber(2.5);
    v.toValue(f);
    EXPECT_EQ(f.type(), fftNumber);
    back.fromValue(f);
    EXPECT_EQ(back.kind(), VARnumber);
    EXPECT_DOUBLE_EQ(back.getNumber(), 2.5);

    // The data starts with a zero byte, so the length has to travel with it and can't be found by
    // scanning for a terminator.
    v.setBytes("\x00\x01", 2, VARpicture);
    v.toValue(f);
    EXPECT_EQ(f.type(), fftPicture);
    back.fromValue(f);
    EXPECT_EQ(back.kind(), VARpicture);
    EXPECT_EQ(back.length(), 2);

    f.setBool(fvbYes, 0);
    back.fromValue(f);
    EXPECT_EQ(back.kind(), VARboolean);
    EXPECT_TRUE(back.getBoolean());

    v.clear();
    v.toValue(f);
    EXPECT_EQ(f.type(), fftChar);
    EXPECT_TRUE(f.isNull());
}

TEST_F(VariantValue, ListsBecomeListsCellByCell)
{
    auto* a = new qvariantarray(2, 3);
    for (std::int32_t r = 1; r <= 3; ++r) {
        a->item(r, 1)->setInteger(r * 10);
        a->item(r, 2)->setText("t", 1);
    }
    qvariant v;
    v.setArray(a, false);
    fldvalbuf f;
    v.toValue(f);
    ASSERT_EQ(f.type(), fftList);
    qlist* l = f.getList(false, true, false);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->rowCount(), 3);
    EXPECT_EQ(l->colCnt(), 2);

    qvariant back;
    back.fromValue(f);
    ASSERT_EQ(back.kind(), VARlist);
    ASSERT_EQ(back.getArray()->rows(), 3);
    ASSERT_EQ(back.getArray()->columns(), 2);
    // The third row's value shows that the rows keep their order and that rows and columns are not
    // swapped on the way.
    EXPECT_EQ(back.getArray()->item(3, 1)->getInteger(), 30);

    qvariant row;
    row.setArray(new qvariantarray(1, 1), true);
    row.getArray()->item(1, 1)->setInteger(4);
    row.toValue(f);
    back.fromValue(f);
    // The row flag has to survive both directions, or a one-row list would come back as VARlist.
    EXPECT_EQ(back.kind(), VARrow);
}

}  // namespace
