// Column encodings, snapshots and viewer texts of values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "values/columncode.h"
#include "values/fldval.h"
#include "values/tests/support.h"

namespace {

using bytes = std::vector<unsigned char>;

// Checks the byte forms of values against literal bytes, and reads many of them back through
// decodeColumn. The encode helper runs a value through encodeColumn into a 64-byte buffer, so a
// caller's maximum must not exceed 64, and a negative length comes back as no bytes. Further tests
// carry values through snapshots and compare the short texts made for a viewer. Lists and object
// references are fakes from the test support, which give them simple stored forms.
bytes encode(fldval& v, int code, bool presence = false, std::int32_t maximum = 64, bool keep = true)
{
    unsigned char buf[64];
    std::int32_t n = -1;
    v.encodeColumn(code, presence, maximum, buf, n, keep);
    return bytes(buf, buf + std::max(n, 0));
}

std::string viewer(fldval& v, int maximum, bool* shortened = nullptr)
{
    str255 out;
    bool s;
    std::int32_t full;
    v.getViewerText(maximum, out, s, full);
    if (shortened)
        *shortened = s;
    return textOf(out);
}

TEST(ColumnCodes, FixedCodes)
{
    fldval v;
    v.setLong(258);
    EXPECT_EQ(encode(v, 4), (bytes{0, 0, 1, 2}));
    // The presence byte comes before the data and counts towards the maximum, so a maximum of 3
    // leaves room for two of the four data bytes.
    EXPECT_EQ(encode(v, 4, true), (bytes{1, 0, 0, 1, 2}));
    EXPECT_EQ(encode(v, 4, true, 3), (bytes{1, 0, 0}));  // cut at the maximum
    // 258 does not fit in one byte, and code 7 stores the largest byte value instead of the low
    // byte 2.
    EXPECT_EQ(encode(v, 7), (bytes{255}));
    EXPECT_EQ(encode(v, 17), (bytes{1, 2}));
    v.setLong(40000);
    EXPECT_EQ(encode(v, 17), (bytes{0x80, 0x01}));  // -32767 when out of range
    v.setNull(fftInteger, 0);
    // NULL has presence byte 0 but still fills its four data bytes with zeros, so the column keeps
    // its width.
    EXPECT_EQ(encode(v, 4, true), (bytes{0, 0, 0, 0, 0}));
    v.setNum(12.345, 3);
    // 12.345 x 100 is 1234.5, rounded away from zero to 1235 = 0x04D3.
    EXPECT_EQ(encode(v, 5), (bytes{0, 0, 0x04, 0xD3}));  // 1235
    v.setBool(fvbYes, 0);
    EXPECT_EQ(encode(v, 11), (bytes{2}));
    v.setDate(date(2000, 3, 5), 1);
    EXPECT_EQ(encode(v, 8), (bytes{0x07, 0xD0, 3, 5}));
    // Code 10 stores the year plus 1 (2001 = 0x07D1). The stamp has a date, so the finer parts are
    // written too: hour, second and hundredths 0 become 1, while the minute stays 0.
    EXPECT_EQ(encode(v, 10), (bytes{0x07, 0xD1, 3, 5, 1, 0, 1, 1}));
    datestamptype t{};
    t.hasTime = 1;
    t.hour = 13;
    t.minute = 7;
    v.setDate(t, 6);
    EXPECT_EQ(encode(v, 9), (bytes{14, 7}));
    // Without a date its four bytes stay 0; the parts from the hour on are written, 13 as 14.
    EXPECT_EQ(encode(v, 10), (bytes{0, 0, 0, 0, 14, 7, 1, 1}));
    v.setFieldRefInline(5, 9);
    EXPECT_EQ(encode(v, 19), (bytes{5, 9}));
}

TEST(ColumnCodes, FixedCodesDecodeBack)
{
    struct {
        int code;
        double value;
    } cases[] = {{3, -2.75}, {4, -123456},    {5, 12.34}, {6, 99},   {7, 200},      {17, -300},
                 {60, -5},   {60, 999999999}, {61, 1.5},  {42, 1.5}, {42, -123.45}, {45, 0.00001}};
    for (auto& c : cases) {
        fldval v, back;
        v.setNum(c.value, 5);
        bytes b = encode(v, c.code);
        back.decodeColumn(c.code, 255, false, b.data(), static_cast<std::int32_t>(b.size()));
        EXPECT_NEAR(back.getNum(), c.value, 1e-9) << "code " << c.code;
    }
    fldval back;
    // Year 2001 - 1 gives 2000, and the ones for hour, second and hundredths mean present with
    // value 0, so midnight differs from a missing time.
    bytes b{0x07, 0xD1, 3, 5, 1, 0, 1, 1};
    back.decodeColumn(10, 255, false, b.data(), 8);
    datestamptype s;
    bool ok;
    back.getDate(s, 4, ok);
    EXPECT_EQ(s.year, 2000);
    EXPECT_TRUE(s.hasDate && s.hasTime && s.hasSeconds && s.hasHundredths);
    // The leading 0 is the presence byte: the value becomes NULL and the two 9s are not used. Its
    // type is character here even though code 4 holds integers.
    back.decodeColumn(4, 1, true, bytes{0, 9, 9}.data(), 3);
    EXPECT_TRUE(back.isNull());
    EXPECT_EQ(back.type(), fftChar);
}

TEST(ColumnCodes, PackedDates)
{
    fldval v;
    v.setDate(date(1999, 12, 31), 1);
    // Low byte first this is 0xC79F = 99 x 512 + 12 x 32 + 31: years since 1900, month and day.
    // Dates past 1999 stop at this same value, and dates before 1900 become 0.
    EXPECT_EQ(encode(v, 36), (bytes{0x9F, 0xC7}));
    v.setDate(date(2000, 1, 1), 1);
    EXPECT_EQ(encode(v, 36), (bytes{0x9F, 0xC7}));  // a hundred years or more
    v.setDate(date(1899, 5, 5), 1);
    EXPECT_EQ(encode(v, 36), (bytes{0, 0}));
    v.setDate(date(1985, 7, 14), 1);
    bytes b = encode(v, 37);
    fldval back;
    back.decodeColumn(37, 1, false, b.data(), 2);
    datestamptype s;
    bool ok;
    back.getDate(s, 1, ok);
    EXPECT_EQ(s.year, 1985);
    EXPECT_EQ(s.month, 7);
    EXPECT_EQ(s.day, 14);
    bytes c79f{0x9F, 0xC7};
    back.decodeColumn(36, 1, false, c79f.data(), 2);
    back.getDate(s, 1, ok);
    EXPECT_EQ(s.year, 1999);
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.day, 31);
}

TEST(ColumnCodes, OffsetFormsOfNumbers)
{
    fldval v;
    v.setNum(1.5, 1);
    // The number in hundredths, less 1, plus 10 to the power 11, written as twelve decimal digits,
    // two per byte: 150 - 1 + 100000000000.
    EXPECT_EQ(encode(v, 42), (bytes{0x10, 0x00, 0x00, 0x00, 0x01, 0x49}));  // 100000000149
    fldval back;
    bytes b = encode(v, 42);
    back.decodeColumn(42, 255, false, b.data(), 6);
    EXPECT_EQ(back.type(), fftNumber);
    EXPECT_EQ(back.subtype(), 2);
    EXPECT_DOUBLE_EQ(back.getNum(), 1.5);
    v.setLong(0);
    EXPECT_EQ(encode(v, 40), (bytes{0x09, 0x99, 0x99, 0x99, 0x99, 0x99}));
    v.setNum(1e12, 0);
    // Numbers too large or too small stop at the ends of the range, 199999999998 and 0, instead of
    // wrapping round.
    EXPECT_EQ(encode(v, 40), (bytes{0x19, 0x99, 0x99, 0x99, 0x99, 0x98}));
    v.setNum(-1e12, 0);
    EXPECT_EQ(encode(v, 40), (bytes{0, 0, 0, 0, 0, 0}));
    v.setLong(-5);
    // Code 60 applies the same offset in binary: -5 - 1 + 1000000000 = 999999994, big-endian.
    EXPECT_EQ(encode(v, 60), (bytes{0x3B, 0x9A, 0xC9, 0xFA}));  // 999999994
    b = encode(v, 60);
    back.decodeColumn(60, 255, false, b.data(), 4);
    EXPECT_EQ(back.type(), fftInteger);
    EXPECT_EQ(back.getLong(), -5);
    v.setNum(2e9, 0);
    EXPECT_EQ(encode(v, 60), (bytes{0x77, 0x35, 0x93, 0xFE}));  // 1999999998
    v.setNum(-2e9, 0);
    EXPECT_EQ(encode(v, 60), (bytes{0, 0, 0, 0}));
}

TEST(ColumnCodes, OffsetFormsSortLikeTheNumbers)
{
    double values[] = {-99999, -12.5, -1, -0.01, 0, 0.01, 0.5, 1, 7.25, 1000, 123456.78};
    for (int code : {42, 62}) {
        std::vector<bytes> keys;
        for (double d : values) {
            fldval v;
            v.setNum(d, 2);
            keys.push_back(encode(v, code));
        }
        // Vectors compare byte by byte as unsigned values, which is the order wanted of the keys.
        // In code 42, -0.01, 0 and 0.01 become 099999999998, 099999999999 and 100000000000, so the
        // sign needs no special handling.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << "code " << code;
    }
}

TEST(ColumnCodes, VariableCodes)
{
    fldval v;
    v.setLong(42);
    EXPECT_EQ(encode(v, 1, true), (bytes{1, '4', '2'}));
    EXPECT_EQ(v.type(), fftInteger);  // kept
    // With keep false the value itself turns into the character form that was encoded.
    encode(v, 1, false, 64, false);
    EXPECT_EQ(v.type(), fftChar);  // converted in place
    v.setCharData(STRtagOs, "\x8A", 1, 0);
    EXPECT_EQ(encode(v, 1), (bytes{0xA0}));
    std::int32_t n;
    // A null output pointer asks for the size alone: one presence byte and one character, whatever
    // the maximum. With a real buffer, as in the call with maximum 0 below, the maximum does limit
    // the result.
    v.encodeColumn(1, true, 0, nullptr, n, true);
    EXPECT_EQ(n, 2);
    v.setData(fftChar, "abcdef", 6, 0);
    EXPECT_EQ(encode(v, 1, true, 4), (bytes{1, 'a', 'b', 'c'}));
    EXPECT_EQ(encode(v, 1, true, 0), bytes{}) << "no room even for the presence byte";
    v.setEmpty(fftChar, 0);
    EXPECT_EQ(encode(v, 1, true), (bytes{1}));

    auto list = new fakelist;
    list->rows = 3;
    v.setList(asList(list), true, false);
    EXPECT_EQ(encode(v, 14), (bytes{'L', 3, 0, 0}));
    // Character data is cut at the maximum, but a stored form is written whole or not at all: the
    // four bytes do not fit in 3.
    EXPECT_EQ(encode(v, 14, false, 3).size(), 0u);  // a stored form that does not fit
    EXPECT_EQ(encode(v, 15).size(), 0u);            // not a record definition

    objinst object;
    auto ref = new objref;
    ref->instance = &object;
    v.setObjRef(ref, true);
    EXPECT_EQ(encode(v, 23), (bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    // A reference read back from a key holds its stored form; it encodes as those bytes again.
    bytes stored{0, 0, 0, 9, 0, 0, 1, 2};
    fldval back;
    // The byte vector is a temporary that ends with this statement, so the value must hold its own
    // copy for the encode below.
    back.decodeColumn(23, 255, true, bytes{1, 0, 0, 0, 9, 0, 0, 1, 2}.data(), 9);
    EXPECT_EQ(back.type(), fftObjRef);
    EXPECT_EQ(encode(back, 23), stored);
}

TEST(ColumnCodes, ListsDecodeIntoHeldLists)
{
    fldval v;
    bytes stored{'L', 4, 2, 0};
    v.decodeColumn(14, 0, false, stored.data(), 4);
    ASSERT_EQ(v.storage(), fvsList);
    EXPECT_TRUE(v.owns());
    EXPECT_EQ(fakeOf(v.getList(false, false, false))->rows, 4);
    // No bytes at all still produce a held list for code 21, marked as a row by subtype 1 and by
    // the list's own flag.
    v.decodeColumn(21, 0, false, nullptr, 0);
    ASSERT_EQ(v.storage(), fvsList);
    EXPECT_EQ(v.subtype(), 1);
    EXPECT_TRUE(fakeOf(v.getList(false, false, false))->row);
    bytes ref{3, 7};
    v.decodeColumn(19, 0, false, ref.data(), 2);
    int kind, number;
    EXPECT_TRUE(v.getFieldRefInline(kind, number));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(number, 7);
}

TEST(Snapshots, KeepTypeSubtypeAndData)
{
    fldval v, back;
    // One snapshot serves for each capture in turn, so this also checks that nothing of an earlier
    // value is left behind.
    FVALsnapshot s;
    v.setDate(date(2001, 2, 3), 1);
    s.capture(v);
    back.setFromSnapshot(s);
    EXPECT_EQ(back.type(), fftDate);
    EXPECT_EQ(back.subtype(), 1);
    EXPECT_EQ(back.compare(v), 0);

    v.setCharData(STRtagOs, "\x8A!", 2, 0);
    s.capture(v);
    EXPECT_EQ(s.data.length(), 2);
    EXPECT_EQ(s.data.data()[0], 0xA0);  // kept in the internal set
    back.setFromSnapshot(s);
    EXPECT_EQ(back.getEncoding(), STRtagInternal);

    v.setNum(2.5, 1);
    s.capture(v);
    back.setFromSnapshot(s);
    EXPECT_DOUBLE_EQ(back.getNum(), 2.5);
    EXPECT_EQ(back.subtype(), 1);

    v.setData(fftBinary, "\x01\x02\x03", 3, 0);
    s.capture(v);
    back.setFromSnapshot(s);
    EXPECT_EQ(back.type(), fftBinary);
    EXPECT_EQ(back.getDataSize(), 3);

    fldval empty;
    // Capturing a value without a type must clear the three binary bytes captured before. An empty
    // character value, below, differs from it by keeping its type.
    s.capture(empty);
    EXPECT_FALSE(s.data.hasData());
    back.setFromSnapshot(s);
    EXPECT_EQ(back.type(), fftEmpty);

    v.setEmpty(fftChar, 0);
    s.capture(v);
    back.setFromSnapshot(s);
    EXPECT_EQ(back.type(), fftChar);
    EXPECT_TRUE(back.isEmpty());
}

TEST(ViewerText, ValuesOfEveryKind)
{
    bool shortened;
    std::string t(300, 'x');
    fldval v;
    v.setCharData(STRtagInternal, t.data(), 300, 0);
    std::string shown = viewer(v, 40, &shortened);
    EXPECT_EQ(shown.size(), 40u);
    // The note takes 18 of the 40 characters, which leaves 22 for the text itself.
    EXPECT_EQ(shown.substr(shown.size() - 18), "  (300 characters)");
    EXPECT_TRUE(shortened);

    v.setCharData(STRtagInternal, "a\tb", 3, 0);
    EXPECT_EQ(viewer(v, 40, &shortened), "a b");
    // The flag is set although nothing was cut: showing the tab as a space already makes the text
    // differ from the value.
    EXPECT_TRUE(shortened);
    v.setCharData(STRtagInternal, "plain", 5, 0);
    EXPECT_EQ(viewer(v, 40, &shortened), "plain");
    EXPECT_FALSE(shortened);
    v.setLong(12);
    EXPECT_EQ(viewer(v, 40), "12");

    auto list = new fakelist;
    list->rows = 3;
    v.setList(asList(list), true, false);
    EXPECT_EQ(viewer(v, 40), "list of 3 rows");
    // The value holds this same list, so changes made through the pointer show up in the next
    // viewer text.
    list->rows = 0;
    EXPECT_EQ(viewer(v, 40), "(empty)");
    list->row = true;
    list->columns = 2;
    EXPECT_EQ(viewer(v, 40), "(no text)");

    v.setNull(fftInteger, 0);
    EXPECT_EQ(viewer(v, 40), "(NULL)");
    v.setData(fftBinary, "\x01", 1, 0);
    EXPECT_EQ(viewer(v, 40), "1 byte");
    v.setData(fftBinary, "\x01\x02", 2, 0);
    EXPECT_EQ(viewer(v, 40), "2 bytes");
    v.setEmpty(fftChar, 0);
    EXPECT_EQ(viewer(v, 40), "(empty)");

    objinst object;
    object.name = "Invoice";
    // The instance lives on the stack and is passed with false, while the heap-made list and
    // reference are passed with true and not deleted here.
    v.setObject(&object, false);
    EXPECT_EQ(viewer(v, 40), "object Invoice");
    auto ref = new objref;
    ref->instance = &object;
    v.setObjRef(ref, true);
    EXPECT_EQ(viewer(v, 40), "reference to Invoice");
    // The reference still points to the instance, but one that is no longer alive is shown as
    // nothing.
    object.alive = false;
    EXPECT_EQ(viewer(v, 40), "reference to nothing");
}

}  // namespace
