// Reading values as other types, converting in place, comparing.
#include <gtest/gtest.h>

#include "core/memory.h"
#include "values/dates.h"
#include "values/fldval.h"
#include "values/services.h"
#include "values/tests/support.h"

namespace {

// The type that conv leaves depends on the text, not just on the type asked for. A whole number
// that fits 32 bits becomes an integer, and one past 2147483647 stays a number. A decimal text
// takes its places as the subtype, so "12.5" gets 1. A text that is no number still changes the
// type and leaves 0.
TEST(Conversion, TextToNumberKeepsIntegralTextsIntegers)
{
    struct {
        const char* text;
        std::int32_t type;
        int subtype;
        double value;
        bool ok;
    } cases[] = {
        {"12", fftInteger, 0, 12, true},
        {"-7", fftInteger, 0, -7, true},
        {"12.5", fftNumber, 1, 12.5, true},
        {"1e3", fftNumber, 24, 1000, true},
        {"2147483648", fftNumber, 0, 2147483648.0, true},
        {"abc", fftNumber, 0, 0, false},
        {"", fftInteger, 0, 0, true},
    };
    for (auto& c : cases) {
        fldval v;
        setText(v, c.text);
        // "abc" and "" both read back as 0, so the return value is what tells a failed text from
        // an empty one.
        EXPECT_EQ(v.conv(fftNumber, 255), c.ok) << c.text;
        EXPECT_EQ(v.type(), c.type) << c.text;
        EXPECT_EQ(v.subtype(), c.subtype) << c.text;
        EXPECT_DOUBLE_EQ(v.getNum(), c.value) << c.text;
    }
    fldval text;
    setText(text, "3.14159");
    text.conv(fftNumber, 2);  // a subtype of its own keeps those places
    EXPECT_EQ(text.type(), fftNumber);
    EXPECT_EQ(text.subtype(), 2);
}

TEST(Conversion, EmptyAndNullValuesKeepTheirState)
{
    // A value that was never set can be converted: it takes the integer type, as the text "" does,
    // but its storage stays fvsNone, so it is still empty and not a stored 0.
    fldval empty;
    EXPECT_TRUE(empty.conv(fftNumber, 255));
    EXPECT_EQ(empty.type(), fftInteger);
    EXPECT_EQ(empty.storage(), fvsNone);

    // Converting a NULL changes its type and nothing else. Turning it into an empty text would
    // lose the difference between NULL and "".
    fldval null;
    null.setNull(fftInteger, 0);
    EXPECT_TRUE(null.conv(fftChar, 255));
    EXPECT_EQ(null.type(), fftChar);
    EXPECT_TRUE(null.isNull());

    fldval binary;
    binary.setData(fftBinary, "\x01\x02", 2, 0);
    // A number asked to become empty or binary returns true and stays the number it was. A true
    // result therefore doesn't prove that the type changed, and callers that depend on the type
    // must read it back.
    for (std::int32_t t : {fftEmpty, fftBinary}) {
        fldval n;
        n.setNum(4.5, 1);
        EXPECT_TRUE(n.conv(t, 255));
        EXPECT_EQ(n.type(), fftNumber);
        EXPECT_DOUBLE_EQ(n.getNum(), 4.5);
    }
    // Binary to picture is another request that succeeds without effect, while binary to text
    // changes the type and keeps both bytes.
    EXPECT_TRUE(binary.conv(fftPicture, 255));
    EXPECT_EQ(binary.type(), fftBinary);
    EXPECT_TRUE(binary.conv(fftChar, 255));
    EXPECT_EQ(binary.type(), fftChar);
    EXPECT_EQ(binary.getDataSize(), 2);
}

// The same "abc" that fails as a number succeeds here and gives 0, so a caller that has to reject
// bad text can't rely on conversion to integer.
TEST(Conversion, TextToIntegerNeverFails)
{
    fldval v;
    setText(v, "abc");
    EXPECT_TRUE(v.conv(fftInteger, 255));
    EXPECT_EQ(v.type(), fftInteger);
    EXPECT_EQ(v.getLong(), 0);
    // Spaces on either side are passed over and the fraction is rounded, not cut: 12.6 gives 13.
    setText(v, " 12.6 ");
    v.conv(fftInteger, 255);
    EXPECT_EQ(v.getLong(), 13);
}

// Reading a number as an integer limits it to a range that is the same on both sides of zero, so
// -3e9 gives -2147483647 and not -2147483648. Halves round away from zero: -2.5 gives -3, where
// cutting the fraction would give -2.
TEST(Conversion, NumbersClampToThirtyTwoBits)
{
    fldval v;
    v.setNum(2147483648.0, 0);
    EXPECT_EQ(v.getLong(), 2147483647);
    v.setNum(-3e9, 0);
    EXPECT_EQ(v.getLong(), -2147483647);
    v.setNum(-2.5, 1);
    EXPECT_EQ(v.getLong(), -3);
}

// "" and "maybe" both end as fvbNoValue with the boolean type. The first counts as a success and
// the second as a failure, so again the result of conv has to be checked to tell them apart.
TEST(Conversion, TextToBoolean)
{
    struct {
        const char* text;
        std::int16_t value;
        bool ok;
    } cases[] = {{"y", fvbYes, true}, {"Yes", fvbYes, true},  {"no", fvbNo, true},         {"0", fvbNo, true},
                 {"1", fvbYes, true}, {"", fvbNoValue, true}, {"maybe", fvbNoValue, false}};
    for (auto& c : cases) {
        fldval v;
        setText(v, c.text);
        EXPECT_EQ(v.conv(fftBool, 255), c.ok) << c.text;
        EXPECT_EQ(v.type(), fftBool);
        EXPECT_EQ(v.getBool(), c.value) << c.text;
    }
    // The subtype of a number sets how close to zero still counts as zero. 1e-13 is no at subtype
    // 0, but at subtype 12 the tolerance is finer and the same value is yes.
    fldval n;
    n.setNum(1e-13, 0);
    EXPECT_EQ(n.getBool(), fvbNo);  // zero within the tolerance
    n.setNum(1e-13, 12);
    EXPECT_EQ(n.getBool(), fvbYes);
}

TEST(Conversion, ValuesAsText)
{
    fldval n;
    n.setNum(0.0, 2);
    str255 s;
    // The true argument blanks a zero in the text handed out. The value itself is untouched, so
    // the conv that follows still finds a number with two places and writes "0.00".
    n.getChar(s, true);
    EXPECT_EQ(textOf(s), "");
    EXPECT_TRUE(n.conv(fftChar, 255));
    EXPECT_EQ(textOf(n), "0.00");

    fldval b;
    b.setBool(fvbYes, 0);
    b.conv(fftChar, 255);
    EXPECT_EQ(textOf(b), "YES");
    // Setting a boolean again replaces the text left by conv, and the value can then be shown as
    // text without converting it first.
    b.setBool(fvbNo, 0);
    EXPECT_EQ(textOf(b), "NO");
    b.setBool(fvbNoValue, 0);
    EXPECT_EQ(textOf(b), "");

    fldval i;
    i.setLong(-12);
    EXPECT_EQ(textOf(i), "-12");
    // Integers take places from their subtype too: converting from integer to integer with subtype
    // 2 keeps -12 and changes how it is shown.
    i.conv(fftInteger, 2);
    EXPECT_EQ(textOf(i), "-12.00");

    fldvalbuf d;
    d.setDate(date(2000, 3, 5), 1);
    // The format travels with the value and is used when the date is shown. The day before a month
    // name has no leading zero here, so the 5th gives "5 Mar 00".
    d.setDateFormat(str80("D m y", STRtagInternal));
    EXPECT_EQ(textOf(d), "5 Mar 00");
}

// An empty integer or number holds 0 (a list cell holding 0 reads back empty): it shows as 0, with
// its places, unless the caller wants zeros blank; a NULL and other empty values show nothing.
TEST(Conversion, EmptyNumbersShowAsZero)
{
    // The two text columns are the results without and with blank zeros. They differ in the first
    // four rows, the empty numeric ones. The fifth row is the first one again as a NULL, which
    // shows nothing either way.
    struct {
        std::int32_t type;
        int subtype;
        bool null;
        const char* text;
        const char* blankZero;
    } cases[] = {
        {fftInteger, 0, false, "0", ""}, {fftSequence, 0, false, "0", ""}, {fftNumber, 2, false, "0.00", ""},
        {fftNumber, 24, false, "0", ""}, {fftInteger, 0, true, "", ""},    {fftBool, 0, false, "", ""},
        {fftChar, 0, false, "", ""},
    };
    for (auto& c : cases) {
        fldval v;
        if (c.null)
            v.setNull(c.type, c.subtype);
        else
            v.setEmpty(c.type, c.subtype);
        str255 s;
        v.getChar(s);
        EXPECT_EQ(textOf(s), c.text) << c.type << "/" << c.subtype;
        // The same string is used for both calls, so getChar has to replace the "0" left by the
        // first one when it has nothing to show.
        v.getChar(s, true);
        EXPECT_EQ(textOf(s), c.blankZero) << c.type << "/" << c.subtype;
    }
}

TEST(Conversion, TextToDateUsesTheFormat)
{
    fldvalbuf v;
    setText(v, "31/12/1999");
    // The format has to be on the value before getDate, since it decides which group of digits is
    // the day.
    v.setDateFormat(str80("D/M/Y", STRtagInternal));
    datestamptype s;
    bool ok;
    v.getDate(s, 255, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.year, 1999);
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.day, 31);
    // April has 30 days, so the conversion fails. As with bad numeric text the type still changes,
    // but here the value is left empty.
    setText(v, "31/04/1999");
    EXPECT_FALSE(v.conv(fftDate, 255));
    EXPECT_EQ(v.type(), fftDate);
    EXPECT_TRUE(v.isEmpty());
}

TEST(Conversion, CharacterSetOfTheBytes)
{
    // The same character is byte A0 in the internal set and 8A in the system's, so the text after
    // each conversion shows whether the bytes were really mapped or just relabelled. Going back
    // must restore the first byte.
    fldval v;
    v.setCharData(STRtagInternal, "a\xA0", 2, 0);
    v.convCharset(STRtagOs);
    EXPECT_EQ(v.getEncoding(), STRtagOs);
    EXPECT_EQ(textOf(v), "a\x8A");
    v.convCharset(STRtagInternal);
    EXPECT_EQ(textOf(v), "a\xA0");

    // At 300 bytes the text is longer than one length byte can count. Its one byte that needs
    // mapping is the last, so a conversion that stopped early would show.
    std::string longText(300, 'z');
    longText[299] = '\xA0';
    fldval l;
    l.setCharData(STRtagInternal, longText.data(), 300, 0);
    l.convCharset(STRtagOs);
    const unsigned char* p;
    std::int32_t n;
    l.getCharData(STRtagOs, p, n);
    ASSERT_EQ(n, 300);
    EXPECT_EQ(p[299], 0x8A);
}

TEST(Conversion, TextAsAZeroTerminatedHandle)
{
    fldval v;
    v.setLong(305);
    int encoding;
    // Asking without a copy converts the value itself: it becomes text stored in a handle. The
    // length of 3 leaves out the closing zero that the string comparison below depends on.
    handle* h = v.getCharHandle(false, encoding);
    EXPECT_EQ(v.type(), fftChar);
    EXPECT_EQ(v.storage(), fvsHandle);
    EXPECT_EQ(h->length(), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(h->data()), "305");
    // With true the caller gets a separate handle and owns it, hence the ZVdelete. The first
    // handle is still the storage of the value and must not be deleted here.
    handle* copy = v.getCharHandle(true, encoding);
    EXPECT_NE(copy, h);
    EXPECT_EQ(copy->length(), 3);
    ZVdelete(copy);
}

// The literal starts as cached text, which must no longer be valid once the value is a number. A
// decimal gets subtype 24 whatever its places, unlike conv, which gives "12.5" subtype 1.
TEST(Conversion, LiteralTextBecomesANumber)
{
    struct {
        const char* text;
        std::int32_t type;
        double value;
    } cases[] = {{"", fftInteger, 0}, {"7", fftInteger, 7}, {"123", fftInteger, 123}, {"1.5", fftNumber, 1.5}};
    for (auto& c : cases) {
        fldvalbuf v;
        v.setCachedText(str255(c.text, STRtagInternal));
        v.literalToNumber();
        EXPECT_EQ(v.type(), c.type) << c.text;
        EXPECT_DOUBLE_EQ(v.getNum(), c.value) << c.text;
        EXPECT_FALSE(v.textValid());
        if (c.type == fftNumber) {
            EXPECT_EQ(v.subtype(), 24);
        }
    }
}

TEST(Comparison, NumbersWithinTheTolerance)
{
    // The values differ by 1e-13, which is inside the tolerance at subtype 0 and outside it at
    // subtype 12. An integer and a number are compared by value, and swapping the sides flips the
    // sign.
    fldval a, b;
    a.setLong(2);
    b.setNum(2.0000000000001, 0);
    EXPECT_EQ(a.compare(b), 0);
    b.setNum(2.0000000000001, 12);
    EXPECT_EQ(a.compare(b), -1);
    EXPECT_EQ(b.compare(a), 1);
    a.setLong(-5);
    b.setLong(3);
    EXPECT_EQ(a.compare(b), -1);
}

TEST(Comparison, TextsByByteThenLength)
{
    // Bytes compare as unsigned, so E9 (233) comes after "z" (122); as signed characters the order
    // would be reversed. "B" comes before "a" because case counts here. When one text begins the
    // other, as "ab" does "abc", the shorter comes first.
    struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {{"abc", "abd", -1}, {"ab", "abc", -1}, {"B", "a", -1}, {"abc", "abc", 0}, {"\xE9", "z", 1}};
    for (auto& c : cases) {
        fldval a, b;
        setText(a, c.a);
        setText(b, c.b);
        EXPECT_EQ(a.compare(b), c.result) << c.a << " / " << c.b;
        EXPECT_EQ(b.compare(a), -c.result) << c.a << " / " << c.b;
    }
    fldval lower, upper;
    setText(lower, "abc");
    setText(upper, "ABC");
    // An argument of 1 makes compareChars ignore case and 0 makes it count.
    EXPECT_EQ(lower.compareChars(upper, 1), 0);
    EXPECT_NE(lower.compareChars(upper, 0), 0);
}

TEST(Comparison, TextAgainstNumbersAndDates)
{
    fldval text, nine;
    setText(text, "10");
    nine.setLong(9);
    // By bytes "10" would come before "9", so the result of 1 shows that the text was read as a
    // number.
    EXPECT_EQ(text.compare(nine), 1);  // numeric
    fldvalbuf d;
    d.setDate(date(2000, 1, 1), 1);
    d.setDateFormat(str80("Y-M-D", STRtagInternal));
    EXPECT_EQ(text.compare(d), -1);  // as text: "10" before "2000-01-01"
    EXPECT_EQ(d.compare(text), 1);
}

TEST(Comparison, DatesInTheFinerUnit)
{
    fldvalbuf dateOnly, dateTime;
    // Measured in days the two would be equal. In the finer unit the plain date stands for
    // midnight, so it comes before 10:00 on the same day.
    dateOnly.setDate(date(2000, 1, 1), 1);
    datestamptype t = date(2000, 1, 1);
    t.hasTime = 1;
    t.hour = 10;
    dateTime.setDate(t, 4);
    EXPECT_EQ(dateOnly.compare(dateTime), -1);
    EXPECT_EQ(dateTime.compare(dateOnly), 1);
    fldval plainDay, plainTime;  // plain values are measured the same way
    plainDay.setDate(date(2000, 1, 2), 1);
    plainTime.setDate(t, 4);
    EXPECT_EQ(plainDay.compare(plainTime), 1);
}

TEST(Conversion, ConstantsThroughTheCatalogue)
{
    // The callbacks are installed for all values and not for one, so they stay in force for later
    // tests until they are replaced. They know a single constant, with id 5, name kFive and value
    // 55.
    setValueServices(&FVALservices::constants, {
                                                   .name =
                                                       [](int id, strxxx& out) {
                                                           out.set(id == 5 ? "kFive" : "", STRtagOs);
                                                           return id == 5;
                                                       },
                                                   .value =
                                                       [](int id, std::int32_t& v) {
                                                           v = id == 5 ? 55 : 0;
                                                           return id == 5;
                                                       },
                                                   .findByName =
                                                       [](const strxxx& name, int& id) {
                                                           id = name.compare("kFive", STRtagOs, true) == 0 ? 5 : 0;
                                                           return id != 0;
                                                       },
                                                   .findByValue =
                                                       [](int, int, std::int32_t v, int& id) {
                                                           id = v == 55 ? 5 : 0;
                                                           return id != 0;
                                                       },
                                               });
    fldval c;
    c.setConst(5);
    EXPECT_EQ(textOf(c), "kFive");
    EXPECT_EQ(c.getLong(), 55);
    bool ok;
    fldval name;
    setText(name, "KFIVE");
    // The name is found in any case because the callback compares that way. The two numbers bound
    // the ids accepted: 5 lies in 1 to 10 but not in 6 to 10, so the later call fails although the
    // lookup itself still finds the name.
    EXPECT_EQ(name.getConst(1, 10, ok), 5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(name.getConstValue(1, 10, ok), 55);
    name.getConst(6, 10, ok);
    EXPECT_FALSE(ok);
    fldval n;
    // 55 belongs to a constant and is stored as one; 56 belongs to none and stays an integer.
    n.setConstOrLong(1, 10, 55);
    EXPECT_EQ(n.type(), fftConstant);
    n.setConstOrLong(1, 10, 56);
    EXPECT_EQ(n.type(), fftInteger);
    // Taking the services away keeps them from later tests. It also shows that c holds an id and
    // not a name: c was not touched, yet its text is now empty.
    setValueServices(&FVALservices::constants, {});
    EXPECT_EQ(textOf(c), "");
}

}  // namespace
