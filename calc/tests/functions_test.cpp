// The built-in functions, typed by their names as a developer would: the accumulating functions'
// calling protocol, texts, numbers, dates, bits and bytes, lists and the answers while the
// layers above calculations are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/builtins.h"
#include "calc/constants.h"
#include "calc/rowcontext.h"
#include "calc/tests/functionfixture.h"
#include "calc/tokenizer.h"
#include "core/tests/kernelservices.h"
#include "core/threadrec.h"
#include "platform/piccomponent.h"
#include "platform/sharedpict.h"
#include "rows/qlist.h"
#include "values/services.h"

namespace {

struct Case {
    const char* calculation;
    const char* expected;
};

class Functions : public FunctionTest {};

// A failed evaluation arrives here as the text "error N", so an expected error is listed like a
// result. The checks do not stop the test: the remaining cases still run after a mismatch, and
// cleanup that follows the call is reached.
void expectCases(FunctionTest& t, std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(t.text(c.calculation), c.expected) << c.calculation;
}

// The index of pick counts from 0, so 1 gives 'y', and an index outside the items gives empty
// text. In chars the code 300 adds nothing, while 65 and 66 around it still give "AB". max
// compares texts as texts: 'b' beats the longer 'abc'.
TEST_F(Functions, AccumulatingFunctionsSeeEachArgument)
{
    var("n").setNull(fftChar, 0);
    expectCases(*this, {
                           {"join(1,2,'a')", "12a"},
                           {"join(5)", "5"},
                           {"pick(1,'x','y','z')", "y"},
                           {"pick(0,'x','y','z')", "x"},
                           {"pick(5,'x','y','z')", ""},
                           {"pick(-1,'x','y','z')", ""},
                           {"min(3,1,2)", "1"},
                           {"max(3,1,7,2)", "7"},
                           {"max('b','abc')", "b"},
                           {"chars(65,300,66)", "AB"},
                       });
    fldvalbuf v;
    // One NULL argument decides the result wherever it stands: the 1 that follows n in min(3,n,1)
    // does not bring the result back to a number.
    ASSERT_EQ(evaluate("min(3,n,1)", v), 0);
    EXPECT_TRUE(v.isNull());
    ASSERT_EQ(evaluate("max(n,3)", v), 0);
    EXPECT_TRUE(v.isNull());
    ASSERT_EQ(evaluate("pick(1,'x',2)", v), 0);
    EXPECT_EQ(v.type(), fftInteger) << "the item keeps its type";
}

TEST_F(Functions, PickKeepsTheReferenceForAssigning)
{
    // Both variables need a name in the fixture's table, because nameof answers with the name of a
    // reference and not with a value. The index 1 selects b, the second item.
    var("a").setLong(4);
    var("b").setLong(9);
    // nameof reads the reference the pick result kept.
    EXPECT_EQ(text("nameof(pick(1,a,b))"), "b");
    EXPECT_EQ(text("nameof(a)"), "a");
}

// A positive width pads on the right and a negative one on the left; a longer text is cut only
// when S is given, as '3S' does with 'abcdef'. For '6C' the four spare places are split two and
// two. Width arguments pair with the value before them, so 'a',2,'b',-2 gives "a " followed by "
// b".
TEST_F(Functions, JustificationPadsPlacesAndFormats)
{
    var("n").setNull(fftChar, 0);
    expectCases(*this, {
                           {"justify('ab',5)", "ab   "},
                           {"justify('ab',-5)", "   ab"},
                           {"justify('abcdef',3)", "abcdef"},
                           {"justify('abcdef','3S')", "abc"},
                           {"justify('ab','6C')", "  ab  "},
                           {"justify('ab','5P*R')", "***ab"},
                           {"justify(3.14159,'N2')", "3.14"},
                           {"justify(1234567,'N0,')", "1,234,567"},
                           {"justify(-5,'N0(')", "(5)"},
                           {"justify(5,'N0A')", "5 "},
                           {"justify(5,'N0+')", "+5"},
                           {"justify('word','U')", "WORD"},
                           {"justify('ab','Xx[X]')", "x[ab]"},
                           {"justify(n,'M')", "NULL"},
                           {"justify('a',2,'b',-2)", "a  b"},
                       });
    // A width this large is answered with an error instead of a padded text.
    EXPECT_EQ(text("justify('a','1000001')"), "error 844");
}

// A section of a display format may name one of the basic colour constants; an unknown name makes
// the format unusable and the plain text shows.
TEST_F(Functions, DisplayFormatsNameTheBasicColours)
{
    // The colour names are looked up through the values layer's constants service, which has to be
    // in place before a format is used. The cases show that a name is found with or without its
    // leading k and in any of the letter cases tried. Adding 0 to a colour constant makes its
    // number show instead of its name.
    replaceServicePart(FVALserviceTable, FVALsetServices, &FVALservices::constants, CALCconstantServices());
    expectCases(*this, {
                           {"format('0.0;[red](0.0)',-5)", "(5.0)"},
                           {"format('[kDarkBlue]#,##0.00',1234.5)", "1,234.50"},
                           {"format('[WHITE]0.0;[LightGray]-0.0',-2)", "-2.0"},
                           {"format('[pink]0.00',2)", "2"},
                           {"kBlack+0", "-2147483618"},
                           {"kWhite+0", "-2147483603"},
                       });
    // The service table outlives this test, so the part is emptied again for the tests that
    // follow.
    replaceServicePart(FVALserviceTable, FVALsetServices, &FVALservices::constants, FVALconstants{});
}

// The boolean constants are YES and NO to a boolean format; other constants keep their text.
TEST_F(Functions, BooleanFormatsSpellTheBooleanConstants)
{
    // The format sees a constant as more than a number only while this service is installed: kTrue
    // becomes YES under 'Y', T or F under 'y;t', and kBlack falls back to its name.
    replaceServicePart(FVALserviceTable, FVALsetServices, &FVALservices::constants, CALCconstantServices());
    expectCases(*this, {
                           {"format('Y',kTrue)", "YES"},
                           {"format('Y',kFalse)", "NO"},
                           {"format('y;t',kFalse)", "F"},
                           {"format('1',kTrue)", "1"},
                           {"format('Y',kBlack)", "kBlack"},
                       });
    replaceServicePart(FVALserviceTable, FVALsetServices, &FVALservices::constants, FVALconstants{});
}

// Positions count from 1 and 0 means not found, which is also the answer for an empty search text.
// mid from position 0 gives nothing, while right takes a count beyond the text as the whole text.
// An apostrophe or underscore does not start a new word for capitalize. replaceall does not search
// the text it has just put in, otherwise replacing 'a' by 'aa' would not end.
TEST_F(Functions, TextFunctions)
{
    expectCases(*this, {
                           {"len('hello')", "5"},
                           {"pos('l','hello')", "3"},
                           {"pos('','hello')", "0"},
                           {"lastpos('l','hello')", "4"},
                           {"lastpos('x','hello')", "0"},
                           {"mid('hello',2,3)", "ell"},
                           {"mid('hello',2)", "ello"},
                           {"mid('hello',0,3)", ""},
                           {"left('hello',2)", "he"},
                           {"right('hello',3)", "llo"},
                           {"right('hello',9)", "hello"},
                           {"upper('abC')", "ABC"},
                           {"lower('AbC')", "abc"},
                           {"capitalize('hello wORLD o''neil x_y')", "Hello World O'neil X_y"},
                           {"inrange('b2','a0','z9')", "1"},
                           {"inrange('b2','c0','z9')", "0"},
                           {"inrange('','','z')", "1"},
                           {"code('AB',2)", "66"},
                           {"code('AB',3)", "-1"},
                           {"replaceall('aXbXc','X','--')", "a--b--c"},
                           {"replace('aa','a','aa')", "aaaa"},
                           {"replaceall('aa','a','aa')", "aaaa"},
                           {"trim('  ab  ')", "ab"},
                           {"trim('  ab  ',0)", "  ab"},
                           {"trim('xxabxx',1,1,'x')", "ab"},
                           {"astext(12)", "12"},
                       });
    // The sign is what compare promises here, so the test does not fix the size of the negative
    // number.
    EXPECT_LT(std::stoi(text("compare('apple','banana')")), 0);
    EXPECT_EQ(text("compare('same','same')"), "0");
}

// Joined and case-changed texts are internal text of subtype 0 whatever their arguments were,
// whether the texts are short enough to be worked on in their stack entries or not.
TEST_F(Functions, TextResultsAreInternalTextOfSubtypeZero)
{
    // The encoding tag and the subtype 5 both differ from what is expected of a result, so a
    // result that merely took over its argument's attributes would be noticed.
    var("t").setCharData(STRtagNeutral, "Ab", 2, 5);
    // At 300 characters this text stands for the long case, against the two characters of t.
    std::string longText(300, 'x');
    var("long").setCharData(STRtagNeutral, longText.data(), int32_t(longText.size()), 5);
    struct {
        const char* calculation;
        std::string text;
    } cases[] = {
        {"join(t,t)", "AbAb"},        {"join(t,'c',t)", "AbcAb"},        {"upper(t)", "AB"},
        {"lower(join(t,t))", "abab"}, {"join(t,long)", "Ab" + longText}, {"upper(long)", std::string(300, 'X')},
        {"pos('b',t)", "2"},          {"pos(t,join('x',t))", "2"},
    };
    for (const auto& c : cases) {
        fldvalbuf v;
        ASSERT_EQ(evaluate(c.calculation, v), 0) << c.calculation;
        // pos gives a number, which has no encoding to check; the text cases must carry the
        // internal tag and subtype 0.
        if (v.type() == fftChar) {
            EXPECT_EQ(v.subtype(), 0) << c.calculation;
            EXPECT_EQ(v.getEncoding(), STRtagInternal) << c.calculation;
        } else
            EXPECT_EQ(v.type(), fftInteger) << c.calculation;
        std::string shown;
        CALCvalueText(v, shown);
        EXPECT_EQ(shown, c.text) << c.calculation;
    }
}

TEST_F(Functions, ScramblingIsReversibleAndUsesTheKeySetting)
{
    EXPECT_EQ(text("scramble('AB','k')"), "acad");  // 'A' + 'k' = 0xAC, 'B' + 'k' = 0xAD
    EXPECT_EQ(text("unscramble('acad','k')"), "AB");
    EXPECT_EQ(text("unscramble(scramble('secret text'))"), "secret text");
    EXPECT_EQ(text("scramble('AB','')"), "");
    // Two hex digits stand for one character, so three digits cannot be read back and the answer
    // is empty, not an error.
    EXPECT_EQ(text("unscramble('abc','k')"), "") << "an odd digit count";
    EXPECT_EQ(text("unscramble('ACAD','k')"), "") << "upper-case digits are not read";

    // The result under the starting key is kept for comparison. With another key the same text has
    // to come out differently, and unscramble has to follow the key then in force or the round
    // trip would fail.
    std::string withStart = text("scramble('text')");
    CALCsetScrambleKey(str15("OTHERKEY", STRtagInternal));
    EXPECT_NE(text("scramble('text')"), withStart);
    EXPECT_EQ(text("unscramble(scramble('text'))"), "text");
    CALCsetScrambleKey(str15("", STRtagInternal));
    EXPECT_EQ(text("scramble('text')"), withStart);
}

TEST_F(Functions, StyleEscapes)
{
    std::string s = text("style(kEscColour,255)");
    // Each escape is the byte 1B, the style code, then every argument as eight hex digits closed
    // by '#': 255 becomes 000000FF#. The literal is split after \x01 because a hex escape takes in
    // all hex digits that follow it, so joining the two parts would change the bytes.
    EXPECT_EQ(s, std::string("\x1b\x01") + "000000FF#");
    EXPECT_EQ(text("style(kEscMove,1,2)"), std::string("\x1b\x0c") + "00000001#00000002#");
    EXPECT_EQ(text("style(kEscStrip,1)"), "") << "a style code outside 1 to 8, 11 and 12";
}

TEST_F(Functions, Utf8RoundTripAndMalformedBytes)
{
    EXPECT_EQ(hex("toutf8('a')"), "61");
    EXPECT_EQ(text("fromutf8(toutf8('abc'))"), "abc");
    EXPECT_EQ(hex("toutf8('')"), "");
    fldvalbuf v;
    // Empty bytes and empty text are treated differently: toutf8 of an empty text gives an empty
    // binary, while fromutf8 of an empty binary gives NULL.
    ASSERT_EQ(evaluate("fromutf8(fromhex(''))", v), 0);
    EXPECT_TRUE(v.isNull());
    // C3 calls for a continuation byte, FF cannot occur in UTF-8 and 80 continues nothing. The
    // check is on the error code alone; the replacement text is not compared.
    ASSERT_EQ(evaluate("fromutf8(fromhex('C3FF80'))", v), 0) << "malformed UTF-8 is replaced, not refused";
}

// roundtext rounds halves away from zero and gives 1.01 for 1.005, although the nearest double
// lies slightly below 1.005. It writes at most 15 decimals, even when 20 are asked for. mod takes
// the sign of its first argument and gives 0 for a divisor of 0. rgb(1,2,3) is 1 + 2*256 + 3*65536
// = 197121, and of 257 the low byte 1 is kept.
TEST_F(Functions, NumericFunctions)
{
    var("n").setNull(fftChar, 0);
    expectCases(*this, {
                           {"iszero(0)", "1"},
                           {"iszero(0.0000000000001)", "0"},
                           {"iszero(0.1-0.1)", "1"},
                           {"iszero(0.1)", "0"},
                           {"abs(-3)", "3"},
                           {"abs(-2.5)", "2.5"},
                           {"int(-2.7)", "-2"},
                           {"roundtext(2.5,0)", "3"},
                           {"roundtext(-2.5,0)", "-3"},
                           {"roundtext(1.005,2)", "1.01"},
                           {"roundtext(3.14159,20)", "3.141590000000000"},
                           {"power(2,10)", "1024"},
                           {"power(-8,0.5)", "0"},
                           {"sqrt(-16)", "4"},
                           {"mod(7,3)", "1"},
                           {"mod(-7,3)", "-1"},
                           {"mod(7,0)", "0"},
                           {"angle(1,0)", "0"},
                           {"angle(1,1)", "45"},
                           {"sin(90)", "1"},
                           {"ln(0)", "-1e100"},
                           {"factorial(70)", "1e100"},
                           {"factorial(1)", "1"},
                           {"rgb(1,2,3)", "197121"},
                           {"rgb(257)", "1"},
                       });
    // 69! is about 1.7112e98 and still fits under the limit of 1e100; 70! is about 1.198e100,
    // which is why the case above expects exactly 1e100.
    EXPECT_NEAR(std::stod(text("factorial(69)")), 1.7112e98, 1e95);
    EXPECT_NEAR(std::stod(text("power(2,0.5)")), std::sqrt(2.0), 1e-9);
    fldvalbuf v;
    ASSERT_EQ(evaluate("abs(n)", v), 0);
    EXPECT_TRUE(v.isNull()) << "a NULL first argument stays";
    // The NULL comes from the second argument here, and the result is NULL of character type
    // although the first argument is a number.
    ASSERT_EQ(evaluate("power(2,n)", v), 0);
    EXPECT_TRUE(v.isNull() && v.type() == fftChar) << "a NULL second argument gives NULL character";
    // The angle unit is a setting outside the fixture. It must go back to degrees, or cases such
    // as sin(90) giving 1 would fail in whatever runs next.
    CALCsetRadians(true);
    EXPECT_NEAR(std::stod(text("sin(1.5707963267948966)")), 1, 1e-12);
    CALCsetRadians(false);
}

TEST_F(Functions, FinancialCalculationSolvesTheMarkedArgument)
{
    // A loan of 1000 over 12 periods at 1%: the payment, then each other argument from it.
    double pay = std::stod(text("finance(0.01,12,'?',1000,0,1)"));
    // Money received and money paid have opposite signs: the loan is +1000, so the payment is
    // negative. The following lines put -88.8488 in and mark another argument each time; their
    // tolerances allow for its being rounded to four decimals.
    EXPECT_NEAR(pay, -88.8488, 1e-3);
    EXPECT_NEAR(std::stod(text("finance(0.01,12,-88.8488,'?',0,1)")), 1000, 1e-2);
    EXPECT_NEAR(std::stod(text("finance(0.01,'?',-88.8488,1000,0,1)")), 12, 1e-9);
    EXPECT_NEAR(std::stod(text("finance('?',12,-88.8488,1000,0,1)")), 0.01, 1e-6);
    EXPECT_NEAR(std::stod(text("finance(0.01,12,-88.8488,1000,'?',1)")), 0, 1e-2);
    // The interest and principal parts of the first payment.
    EXPECT_NEAR(std::stod(text("finance(0.01,12,'?"
                               "?',1000,0,1)")),
                -10, 1e-9);
    // The literal is broken between the question marks because two of them followed by an
    // apostrophe form the trigraph for ^ where trigraphs are in force. Joined, they are three
    // marks and ask for the principal part: the first interest is 1000 * 0.01 = 10, which leaves
    // 88.8488 - 10 = 78.8488, again negative.
    EXPECT_NEAR(std::stod(text("finance(0.01,12,'?"
                               "?"
                               "?',1000,0,1)")),
                pay + 10, 1e-6);
    // Payments at the start of each period are smaller by the factor 1 + rate.
    EXPECT_NEAR(std::stod(text("financestart(0.01,12,'?',1000,0,1)")), pay / 1.01, 1e-6);
    EXPECT_EQ(text("finance(0.01,12,5,1000,0,1)"), "0") << "nothing marked";
    // A rate of 0 needs its own path, since the usual annuity formula divides by the rate. The
    // payment is then simply 1000 / 10, with the sign of money paid.
    EXPECT_NEAR(std::stod(text("finance(0,10,'?',1000,0,1)")), -100, 1e-9);
}

TEST_F(Functions, DatesAndTheirParts)
{
    datestamptype d{};
    d.year = 2024;
    d.month = 2;
    d.day = 29;
    d.hasDate = 1;
    var("d").setDate(d, 1);
    // addmonths keeps the day where the target month has it and otherwise takes the month's last
    // day: 29 February 2024 plus 12 months is 28 February 2025, plus one month 29 March. Results
    // outside the years 0000 to 9999 stop at the limit: 30000 months are 2500 years, which would
    // lead to a year before 0.
    expectCases(*this, {
                           {"day(d)", "29th"},
                           {"year(d)", "2024"},
                           {"year2(d)", "24"},
                           {"year2(addmonths(d,-24))", "22"},
                           {"day(addmonths(d,12))", "28th"},
                           {"day(addmonths(d,1))", "29th"},
                           {"month(addmonths(d,-2))", "December"},
                           {"weekday(d)", "Thursday"},
                           {"year(addmonths(d,-30000))", "0000"},
                           {"year(addmonths(d,200000))", "9999"},
                           // A date with a format of its own keeps it when moved.
                           {"addmonths(date('2024-03-31','Y-M-D'),-1)", "2024-02-29"},
                           {"addmonths(date('31.01.2025','D.M.Y'),1)", "28.02.2025"},
                       });
    fldvalbuf v;
    ASSERT_EQ(evaluate("day(d)+1", v), 0);
    EXPECT_EQ(v.getLong(), 30) << "a date part is a number that shows as text";
    // An empty text is no date, and its day reads as 0 without an error.
    ASSERT_EQ(evaluate("day('')", v), 0);
    EXPECT_EQ(v.getLong(), 0);
}

TEST_F(Functions, TimeZoneQuestionsNeedTheHookTask)
{
    var("d").setDate(datestamptype{2024, 1, 2, 0, 0, 0, 0, 1, 0, 0, 0}, 1);
    EXPECT_EQ(text("toutc(d)"), "error 1721");
    REFservices s;
    int seenKind = 0;
    s.hookCall = [&](int kind, fldval& v) {
        seenKind = kind;
        v.setLong(77);
        return 0;
    };
    setCalcServices(&CALCservices::references, s);
    EXPECT_EQ(text("fromutc(d)"), "77");
    EXPECT_EQ(seenKind, 13);
    EXPECT_EQ(text("zonename('x')"), "77");
    EXPECT_EQ(seenKind, 17);
}

// Bit 0 is the highest bit, so setting 0 to 7 gives FF000000. Each step works on the value the
// step before it left in x, so the order of the lines matters. The functions that change bits
// answer 1 when they did so and 0 when they left the value alone.
TEST_F(Functions, BitsOfAVariable)
{
    fldvalbuf& x = var("x");
    auto integer = [&] { return vars[names["x"]]->getLong(); };
    x.setLong(0);
    EXPECT_EQ(text("bitset(x,0,7)"), "1");
    EXPECT_EQ(uint32_t(integer()), 0xFF000000u);
    EXPECT_EQ(text("shiftright(x,4)"), "1");
    EXPECT_EQ(uint32_t(integer()), 0x0FF00000u) << "the right shift is logical";
    EXPECT_EQ(text("shiftleft(x,36)"), "1");
    EXPECT_EQ(uint32_t(integer()), 0xFF000000u) << "counts are taken modulo 32";
    EXPECT_EQ(text("rotateleft(x,4)"), "1");
    EXPECT_EQ(uint32_t(integer()), 0xF000000Fu);
    EXPECT_EQ(text("bittest(x,4,27)"), "0");
    // The range reaches past bit 31 and is cut there: of bits 28 to 31, all set in F000000F, at
    // least one is found.
    EXPECT_EQ(text("bittest(x,28,40)"), "1");
    EXPECT_EQ(text("bits(x,28,31)"), "15");
    EXPECT_EQ(text("firstbit(x)"), "0");
    EXPECT_EQ(text("bitclear(x,0,3)"), "1");
    // Clearing bits 0 to 3 turns F000000F into 0000000F, whose first set bit counted from the top
    // is 28.
    EXPECT_EQ(text("firstbit(x)"), "28");
    EXPECT_EQ(text("bitnot(x)"), "1");
    EXPECT_EQ(uint32_t(integer()), 0xFFFFFFF0u);
    EXPECT_EQ(text("bitset(x,40,50)"), "0") << "a range above bit 31 does nothing";
    EXPECT_EQ(text("bitset(x,5,2)"), "0") << "from above to";
    // A computed value is no variable.
    EXPECT_EQ(text("bitset(5,0,1)"), "0");
    EXPECT_EQ(text("firstbit(5)"), "-1");
}

// The bits are numbered through the bytes from the highest bit of the first one. Shifting 81 00
// left by one loses the top bit and gives 02 00; rotating that right by three gives 00 40. As with
// the integer, every line builds on the variable the previous one left.
TEST_F(Functions, BitsAndBytesOfABinaryVariable)
{
    unsigned char bytes[] = {0x81, 0x00};
    var("b").setData(fftBinary, bytes, 2, 0);
    auto current = [&] { return hex("b"); };
    EXPECT_EQ(text("shiftleft(b,1)"), "1");
    EXPECT_EQ(current(), "02 00") << "a binary keeps its length";
    EXPECT_EQ(text("rotateright(b,3)"), "1");
    EXPECT_EQ(current(), "00 40");
    EXPECT_EQ(text("shiftleft(b,17)"), "0") << "beyond the bit length";
    // Bits 20 to 23 are the low half of a third byte that did not exist, so the two-byte value
    // grows by 0F.
    EXPECT_EQ(text("bitset(b,20,23)"), "1");
    EXPECT_EQ(current(), "00 40 0F") << "setting bits extends the binary";
    EXPECT_EQ(hex("bits(b,8,15)"), "40");
    // Byte positions count from 0, and an end beyond the data is cut to the last byte.
    EXPECT_EQ(hex("bytes(b,1,9)"), "40 0F");
    // Byte 4 is written into a value of three bytes, so byte 3 in between has to be filled, and is
    // filled with 00.
    EXPECT_EQ(text("setbyte(b,4,255)"), "1");
    EXPECT_EQ(current(), "00 40 0F 00 FF");
    EXPECT_EQ(text("setbyte(b,-1,1)"), "0");
    EXPECT_EQ(text("datasize(b)"), "5");
    EXPECT_EQ(text("bytesum(b)"), std::to_string(0x40 + 0x0F + 0xFF));
    EXPECT_EQ(text("firstbit(b)"), "9");
    EXPECT_EQ(text("setbyte(b,200000000,1)"), "0") << "no binary grows beyond the longest column";
}

TEST_F(Functions, DataSizeAndByteSumOfComputedValues)
{
    var("t").setCharData(1, "hello", 5, 0);
    expectCases(*this, {
                           {"datasize(t)", "5"},
                           {"datasize(join(t,'!'))", "6"},
                           {"datasize('')", "0"},
                           {"datasize(fromhex('0102FF'))", "3"},
                           {"bytesum(fromhex('0102FF'))", "258"},
                       });
    var("x").setNum(1.25, 2);
    // The size is compared with that of a number variable instead of a written count, so the test
    // does not depend on how a number is stored.
    EXPECT_EQ(text("datasize(2.5)"), text("datasize(x)")) << "a number is as large as a number variable";
}

TEST_F(Functions, BinaryValues)
{
    // fromhex drops a last digit without a partner, so '0aff1' gives the same two bytes as '0AFF'.
    // toint reads the highest byte first: 01 02 is 258. find counts positions from 0, unlike pos,
    // so 0 means found at the start and -1 means not found.
    expectCases(*this, {
                           {"tohex(fromhex('0AFF'))", "0AFF"},
                           {"tohex(fromhex('0aff1'))", "0AFF"},
                           {"toint(tobin(1))", "1"},
                           {"toint(fromhex('0102'))", "258"},
                           {"bitand(12,10)", "8"},
                           {"bitor(12,10)", "14"},
                           {"bitxor(12,10)", "6"},
                           {"binequal(fromhex('01'),fromhex('01'))", "1"},
                           {"binequal(fromhex('01'),fromhex('0100'))", "0"},
                           {"find(fromhex('BB'),fromhex('AABBCCBB'))", "1"},
                           {"find(fromhex('AA'),fromhex('AABB'))", "0"},
                           {"find(fromhex('BB'),fromhex('AABBCCBB'),2)", "3"},
                           {"find(fromhex('BB'),fromhex('AABB'),2)", "-1"},
                       });
    EXPECT_EQ(hex("tobin(1)"), "00 00 00 01");
    // The shorter operand is treated as if zeros followed it on the right: FF and 0F give 0F, then
    // 0F and 00 give 00. The bitor case follows the same rule and ends with the unchanged 0F.
    EXPECT_EQ(hex("bitand(fromhex('FF0F'),fromhex('0F'))"), "0F 00");
    EXPECT_EQ(hex("bitor(fromhex('F0'),fromhex('0F0F'))"), "FF 0F");
    EXPECT_EQ(hex("binjoin(fromhex('01'),fromhex('0203'))"), "01 02 03");
}

TEST_F(Functions, CompressionRoundTripAndDamagedInput)
{
    var("t").setCharData(1, std::string(500, 'z').data(), 500, 0);
    fldvalbuf packed;
    ASSERT_EQ(evaluate("compress(t)", packed), 0);
    EXPECT_EQ(packed.type(), fftBinary);
    EXPECT_LT(packed.getDataSize(), 100);
    // The second argument of uncompress is the largest result accepted. Exactly 500 is enough for
    // 500 characters, while 10 fails with the same error 1 as damaged input.
    EXPECT_EQ(text("len(uncompress(compress(t),500))"), "500");
    EXPECT_EQ(text("uncompress(compress(t),10)"), "error 1") << "more than the room given";
    EXPECT_EQ(text("uncompress(fromhex('789C0102'),100)"), "error 1") << "a damaged stream";
    // A limit this large is refused with an error of its own, although the data would need just
    // 500 bytes.
    EXPECT_EQ(text("uncompress(compress(t),2000000000)"), "error 1249");
}

TEST_F(Functions, WebClientFrameChecks)
{
    std::string head = "0000001B" + std::string("5A4152564F5F4B4C5057");  // length 28, magic
    // A frame with empty name and payload takes 4 + 10 + 2 + 2 + 4 + 1 = 23 bytes. The first case
    // declares 0x16 = 22, one too few, and gives 1. The second declares 0x1F = 31, more than it
    // holds, and gives 2.
    expectCases(*this, {
                           {"takeframe(fromhex('00000016000000000000000000000000000000000000'))", "1"},
                           {"takeframe(fromhex('0000001F00000000000000000000000000000000000000'))", "2"},
                       });
    // After the head come version 1, message type 5, the value 7, a name length of 2, the name
    // 4142 and the payload FFFF. That makes 27 bytes, the 0x1B of the length field, which counts
    // itself too. An accepted frame comes back unchanged, and 27 bytes are 54 hex digits.
    std::string frame = head + "0001" + "0005" + "00000007" + "02" + "4142" + "FFFF";
    EXPECT_EQ(text("len(tohex(takeframe(fromhex('" + frame + "'))))"), "54") << "the frame itself";
    std::string badMagic = "0000001B" + std::string("5A4152564F5F4B4C5058") + "0001000500000007024142FFFF";
    EXPECT_EQ(text("takeframe(fromhex('" + badMagic + "'))"), "3");
    std::string badVersion = head + "0002" + "0005" + "00000007" + "02" + "4142" + "FFFF";
    EXPECT_EQ(text("takeframe(fromhex('" + badVersion + "'))"), "4");
    // The name length says 9, but just four bytes remain after it. The length must be checked
    // against the frame before the name is read.
    std::string longName = head + "0001" + "0005" + "00000007" + "09" + "4142" + "FFFF";
    EXPECT_EQ(text("takeframe(fromhex('" + longName + "'))"), "2") << "a name that runs past the end";

    REFservices s;
    CALCframe seen;
    std::string name, payload;
    s.takeFrame = [&](const CALCframe& f) {
        // The copied frame holds pointers to the name and the payload, not their bytes. Both are
        // therefore copied into strings while the handler runs, and afterwards only the plain
        // numbers of the copy are read.
        seen = f;
        name.assign(reinterpret_cast<const char*>(f.name), size_t(f.nameLength));
        payload.assign(reinterpret_cast<const char*>(f.payload), size_t(f.payloadLength));
        // A reply is written for one particular payload, which lets the last case, ending in FFFE,
        // show what happens when the handler stays silent. The reply pointer is tested before it
        // is used.
        if (f.reply && payload == "\xFF\xFF")
            *f.reply = "REPLY";
    };
    setCalcServices(&CALCservices::references, s);
    EXPECT_EQ(text("takeframe(fromhex('" + frame + "'))"), "REPLY") << "the reply frame takes the request's place";
    EXPECT_EQ(seen.messageType, 5);
    EXPECT_EQ(seen.value, 7);
    EXPECT_EQ(name, "AB");
    EXPECT_EQ(payload, "\xFF\xFF");
    std::string silent = head + "0001" + "0005" + "00000007" + "02" + "4142" + "FFFE";
    EXPECT_EQ(text("len(tohex(takeframe(fromhex('" + silent + "'))))"), "54") << "no reply: the frame stays";
}

TEST_F(Functions, TotalOverTheRowsOfAList)
{
    makePriceList({2, 3, 5});
    EXPECT_EQ(text("sum(lst,price)"), "10.00");
    // The doubled prices add up to 20, and the 1 is added once, after the total, not once per row.
    EXPECT_EQ(text("sum(lst,price*2)+1"), "21");
    EXPECT_EQ(text("sum(lst,1)"), "3") << "the pass before the first row is not counted";
    EXPECT_EQ(pushes, pops) << "every row cursor is released";
    hasCurrentList = true;
    EXPECT_EQ(text("sum(price)"), "10.00") << "one argument: the current list";
    makePriceList({});
    EXPECT_EQ(text("sum(lst,price)"), "0");
    EXPECT_EQ(pushes, pops);
    // Over no rows the calculation is not evaluated at all: one that would fail gives no error,
    // and what follows the call is read as usual.
    EXPECT_EQ(text("sum(lst,valueof('nothing'))"), "0");
    // The skipped calculation has brackets nested in it. Skipping has to stop at the bracket that
    // closes sum, so that +4 is still applied to the total of 0; the next case does the same
    // inside another function's arguments.
    EXPECT_EQ(text("sum(lst,pick(1,valueof('nothing'),(2+3)))+4"), "4");
    EXPECT_EQ(text("max(sum(lst,(valueof('nothing'))*2),7)-1"), "6");
    EXPECT_EQ(pushes, pops);
    // An error inside the totalled calculation still releases the cursor.
    makePriceList({1, 2});
    EXPECT_EQ(text("sum(lst,valueof('nothing'))"), "error 1040");
    EXPECT_EQ(pushes, pops);
}

// A calculation evaluated for a row reads the row's cell where a column stands for a variable it
// names: the column whose source is the variable, else the column of the variable's name. A
// variable of another method call, a constant and a hash variable read themselves.
TEST_F(Functions, RowCalculationsReadTheRowsColumns)
{
    makePriceList({});
    fldvalbuf& list = *vars[listVariable];
    qlist* l = list.getList(false, true, false);
    fftdesc integer{fftInteger, 0, 0};
    int column = 0;
    // The new column is named "amount", while its source will be the variable cost. No variable is
    // called amount, so a match for cost can come from the source alone.
    str255 amount("amount", STRtagInternal);
    ASSERT_EQ(l->defineColumn(column, nullptr, &integer, nullptr, &amount, false), 0);
    // Rows (price, amount): (1, 100), (2, 200), (3, 300).
    for (int32_t r = 1; r <= 3; ++r) {
        ASSERT_EQ(l->addRow(), 0);
        fldvalbuf v;
        v.setNum(r, 2);
        l->putColVal(r, 1, v);
        v.setLong(r * 100);
        l->putColVal(r, column, v);
    }
    var("cost").setLong(7);
    var("other").setLong(9);
    FVALREF cost;
    cost.reset(ctx);
    cost.kind = names["cost"].first;
    cost.number = int16_t(names["cost"].second);
    l->setColumnSource(column, &cost, false);

    // The name must already be in the table: looking up an unknown one with [] would add it with
    // kind 0 and number 0, and the test would go on with that reference.
    auto refOf = [&](const std::string& name, const RECREF& in) {
        FVALREF r;
        r.reset(in);
        r.kind = names[name].first;
        r.number = int16_t(names[name].second);
        return r;
    };
    RECREF otherCall = ctx;
    // Only the address of this variable matters; it gives the second context a method call
    // different from the first.
    int elsewhere = 0;
    otherCall.methodCall = &elsewhere;
    FVALREF constant(REFkindConstant, 2), hash(REFkindHash, 1);
    constant.context = ctx;
    hash.context = ctx;
    struct named {
        FVALREF ref;
        int column;
        const char* why;
    };
    const named cases[] = {
        {refOf("price", ctx), 1, "by the column's name"},
        {refOf("cost", ctx), 2, "by the column's source"},
        {refOf("other", ctx), 0, "no column stands for it"},
        {refOf("price", otherCall), 0, "a variable of another method call"},
        {constant, 0, "a constant"},
        {hash, 0, "a hash variable"},
    };
    DMvarIter rows(*l, ctx);
    for (const named& c : cases)
        EXPECT_EQ(rows.columnFor(c.ref), c.column) << c.why;

    // Standing on a row, the covered variables read it; taken down, they read themselves.
    {
        // The scope stands on row 2, so cost reads the amount 200 while other, which no column
        // covers, keeps its own 9: together 209. When the block ends the context is taken down and
        // cost is 7 again.
        DMvarIterScope on(rows, nullptr, 2);
        EXPECT_EQ(text("cost+other"), "209");
        EXPECT_EQ(text("price"), "2.00");
    }
    EXPECT_EQ(text("cost"), "7");
    EXPECT_EQ(text("sum(lst,cost)"), "600") << "the source's column, row by row";
    // The inner total is 1 + 2 + 3 = 6 on each of the three outer rows, which gives 18. If both
    // totals shared one cursor, the inner one would move the outer one's row.
    EXPECT_EQ(text("sum(lst,sum(lst,price))"), "18.00") << "the inner total stands on its own rows";
    EXPECT_EQ(pushes, pops);
    EXPECT_TRUE(rowContexts.empty());
    // Overwriting the variable takes the list away while the iterator still exists. The iterator
    // has to notice this and answer null and 0 instead of using the old list.
    list.setEmptyChar(0);
    EXPECT_EQ(rows.list(), nullptr);
    EXPECT_EQ(rows.columnFor(refOf("other", ctx)), 0) << "a list that is gone covers nothing";
}

// A task variable is its task's whichever call names it: a path through the task's variables
// names it without the method call, and the row still stands for it; a local named without the
// call is another call's and reads itself.
TEST_F(Functions, ARowStandsForATaskVariableNamedFromTheTask)
{
    makePriceList({1, 2});
    qlist* l = vars[listVariable]->getList(false, true, false);
    fftdesc integer{fftInteger, 0, 0};
    int column = 0;
    str255 name("held", STRtagInternal);
    ASSERT_EQ(l->defineColumn(column, nullptr, &integer, nullptr, &name, false), 0);
    var("held", REFkindTaskVar);
    int call = 0;
    RECREF running = ctx;
    running.methodCall = &call;
    // The two contexts differ in the method call alone, so the different answers for held and
    // price come from their kinds: a task variable ignores the call, a local does not.
    RECREF fromTask = running;
    fromTask.methodCall = nullptr;
    auto refOf = [&](const std::string& variable, const RECREF& in) {
        FVALREF r;
        r.reset(in);
        r.kind = names[variable].first;
        r.number = int16_t(names[variable].second);
        return r;
    };
    FVALREF held = refOf("held", running);
    l->setColumnSource(column, &held, false);
    // The iterator is built in the running call's context, and that is the call against which a
    // local reference is compared.
    DMvarIter rows(*l, running);
    EXPECT_EQ(rows.columnFor(held), column);
    EXPECT_EQ(rows.columnFor(refOf("held", fromTask)), column) << "named from the task";
    EXPECT_EQ(rows.columnFor(refOf("price", running)), 1);
    EXPECT_EQ(rows.columnFor(refOf("price", fromTask)), 0) << "a local of no call";
}

// Text with calculations in square brackets shows each value as text: an empty integer or number
// (a list cell holding 0 reads back empty) as 0, a NULL as nothing, a constant as its text, or its
// name when it has none. join shows values the same way.
TEST_F(Functions, SquareBracketTextShowsEveryKindOfValue)
{
    var("i").setLong(42);
    var("zero").setEmpty(fftInteger, 0);
    var("places").setEmpty(fftNumber, 2);
    var("none").setNull(fftInteger, 0);
    var("yes").setBool(fvbYes, 0);
    var("word").setCharData(STRtagInternal, "w", 1, 0);
    // A constant's name comes from the catalogue through the values layer.
    FVALservices saved = FVALserviceTable(), s = saved;
    s.constants = CALCconstantServices();
    FVALsetServices(s);
    auto bracketed = [&](const std::string& text) {
        handle h;
        tokbuf tokens{&h, 0};
        int32_t es = 0, ee = 0;
        // This tokenizer entry reads plain text with calculations in brackets, where evaluate() of
        // the fixture expects one calculation. Failures are reported with the text, and the
        // remaining cases still run.
        EXPECT_EQ(TOKtokenizeItem(ctx, 0, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), es, ee,
                                  tokens),
                  0)
            << text;
        fldvalbuf v;
        CALCparam p{&ctx, 0, tokens.data(), tokens.length()};
        EXPECT_EQ(CALCevaluate(nullptr, p, CALCasProduced, 0, v), 0) << text;
        std::string out;
        CALCvalueText(v, out);
        return out;
    };
    struct shown {
        const char* text;
        const char* expected;
    };
    // The empty number keeps its two places and shows as 0.00, the empty integer as 0, and a NULL
    // leaves nothing between the signs. The last case, 42 - 42, checks that a computed zero shows
    // like the empty one.
    const shown cases[] = {
        {"<[i]>", "<42>"},
        {"<[zero]>", "<0>"},
        {"<[places]>", "<0.00>"},
        {"<[none]>", "<>"},
        {"<[word]>", "<w>"},
        {"<[kTrue]> <[kFalse]>", "<YES> <NO>"},  // as a boolean shows
        {"<[evClick]>", "<evClick>"},
        {"<[i-42]>", "<0>"},
    };
    for (const shown& c : cases)
        EXPECT_EQ(bracketed(c.text), c.expected) << c.text;
    EXPECT_EQ(text("join(kTrue,'/',zero,'/',kFalse)"), "YES/0/NO");
    FVALsetServices(saved);
}

TEST_F(Functions, ListCellsAndColumnTotals)
{
    makePriceList({2, 3, 5});
    // Without a current list the one-argument total has no rows to add and gives 0; the same
    // calculation gives 10.00 once the fixture offers its list.
    expectCases(*this, {
                           {"cell(lst,2,price)", "3.00"},
                           {"total(lst,price)", "10.00"},
                           {"total(price)", "0"},
                       });
    hasCurrentList = true;
    EXPECT_EQ(text("total(price)"), "10.00");
    qlist* list = vars[listVariable]->getList(false, true, false);
    list->setCurRow(3);
    EXPECT_EQ(text("cell(price)"), "5.00") << "the current row";
    list->setRowFlag(1, true, 0);
    list->setRowFlag(3, true, 0);
    var("sel", 100);
    // The name is pointed at kind 100, number 120 in place of the key var() chose. For that
    // reference total answers with the number of selected rows and not with a column's sum; rows 1
    // and 3 are flagged, so it is 2.
    names["sel"] = {100, 120};
    EXPECT_EQ(text("total(lst,sel)"), "2") << "the selected rows";
}

TEST_F(Functions, RowsAndListsFromValues)
{
    var("a").setLong(4);
    fldvalbuf v;
    ASSERT_EQ(evaluate("row(a,'x',2.5)", v), 0);
    // The row belongs to v. It must be examined before the next evaluation puts another result
    // into v, and the pointer must not be used after that.
    qlist* row = v.getList(false, true, false);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isRow());
    EXPECT_EQ(row->colCnt(), 3);
    str255 name;
    // Columns made from plain values get names from their position, so the second one is C2.
    row->getColumnName(2, 0, name);
    EXPECT_EQ(calcfakes::bytesOf(name), "C2");
    ASSERT_EQ(evaluate("list(row(1,'a'),row(2,'b'),row(3,'c'))", v), 0);
    qlist* list = v.getList(false, true, false);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isRow());
    EXPECT_EQ(list->rowCount(), 3);
}

TEST_F(Functions, IndirectNamesAndEvaluatedText)
{
    var("total").setLong(42);
    // valueof joins its arguments into one name before looking it up, so 'to' and 'tal' find
    // total. An empty name gives 0, while an unknown one is an error. The result keeps its
    // reference, which is how nameof can name it.
    expectCases(*this, {
                           {"valueof('to','tal')", "42"},
                           {"valueof('')", "0"},
                           {"valueof('missing')", "error 1040"},
                           {"eval('1+2*3')", "7"},
                           {"eval('')", ""},
                           {"eval('total+1')", "43"},
                           {"nameof(valueof('total'))", "total"},
                       });
    // A text that does not tokenize: 1261, and the thread's error text gives the span.
    qthreadrec rec(nullptr, nullptr);
    // The record lives on this test's stack and is installed as the thread's own. The slots are
    // cleared again before the block ends, since they would otherwise point to a record that is
    // gone.
    THRVsetSlots(nullptr, &rec, nullptr);
    EXPECT_EQ(text("eval('1)')"), "error 1261");
    // Two numbers are involved: the calculation fails with 1261, while the record keeps the
    // tokenizer's own error 807 and the place in its text.
    EXPECT_EQ(rec.errorCode, 807);
    std::string detail(reinterpret_cast<const char*>(rec.errorText.chars()), size_t(rec.errorText.length()));
    EXPECT_EQ(detail.substr(0, 4), "1:2:") << detail;
    THRVsetSlots(nullptr, nullptr, nullptr);
}

TEST_F(Functions, EvaluatingAVariableStoresItsTokens)
{
    var("c").setCharData(1, "2*21", 4, 0);
    // The first call tokenizes the text 2*21 and writes the tokens back into the variable. The
    // second call below therefore takes another path, reading the stored form, and must give the
    // same 42.
    EXPECT_EQ(text("evalref(c)"), "42");
    std::string stored;
    CALCvalueText(*vars[names["c"]], stored);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[0], '\1') << "the token form follows the byte 1";
    EXPECT_EQ(text("evalref(c)"), "42") << "and reads back";
}

TEST_F(Functions, FunctionsWithoutAFunctionAnswerAsStated)
{
    // pictsize is given variables for the width and height, so both names must resolve; otherwise
    // the case would end in an error before it reached the missing picture.
    var("a");
    var("b");
    expectCases(*this, {
                           {"platform()", "N"},
                           {"pathsep()", "\\"},
                           {"once()", "0"},
                           {"leftdown()", "0"},
                           {"leftup()", "1"},
                           {"mouse(4)", "0"},
                           {"version('comp.so')", ""},
                           {"pictformat(fromhex('00'))", ""},
                           {"pictsize(fromhex('00'),a,b)", "0"},
                           {"sys(11)", ""},
                           {"lookup('x',1)", "error 2889"},
                           {"sqlinfo(12)", "12"},
                       });
    fldvalbuf v;
    // The two picture functions differ when they cannot convert: convertpict gives NULL, makepict
    // still gives a value of picture type.
    ASSERT_EQ(evaluate("convertpict('a',fromhex('00'),'b')", v), 0);
    EXPECT_TRUE(v.isNull());
    ASSERT_EQ(evaluate("makepict('a',fromhex('00'))", v), 0);
    EXPECT_EQ(v.type(), fftPicture);
}

TEST_F(Functions, PicturesConvertThroughTheBuiltInFormatsAndTheJpegComponent)
{
    // A 3 x 2 picture of one colour, as this system stores pictures.
    GDIpixmapOwner pixmap(GDIcreateHPIXMAP(3, 2, 24, 0));
    ASSERT_TRUE(pixmap.pix);
    // The lock gives the address of the top row, and the rows lie bottom-up in memory, so row y is
    // y strides below that address. A stride is longer than the 9 bytes of three pixels because
    // rows are padded to a multiple of four, here 12. The signed cast keeps the offset negative.
    uint8_t* top = GDIlockHPIXMAP(pixmap.pix);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            top[-int64_t(y) * GDIdibStride(3, 24) + x] = uint8_t(x % 3 == 2 ? 200 : 40);
    GDIunlockHPIXMAP(pixmap.pix);
    handle png;
    ASSERT_TRUE(GDIdibToPngPicture(pixmap.pix, png));
    var("lPicture").setData(fftPicture, png.data(), png.length(), 0);
    var("lJpeg");
    var("lBack");

    EXPECT_EQ(text("pictformat(lPicture)"), "CS24");
    // Each result stays in a value of its own: a variable given it shares its data.
    fldvalbuf jpeg, back, file;
    ASSERT_EQ(evaluate("convertpict('CS24',lPicture,'JPEG')", jpeg), 0);
    ASSERT_EQ(jpeg.type(), fftPicture);
    var("lJpeg").assign(jpeg);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    jpeg.getRaw(bytes, length);
    // The length is asserted first because the next line reads three bytes from the pointer.
    ASSERT_GE(length, 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{0xFF, 0xD8, 0xFF})) << "a JPEG file";
    EXPECT_EQ(text("pictformat(lJpeg)"), "JPEG");
    // Data of a format made a picture of this system, and a picture written as a PNG file.
    ASSERT_EQ(evaluate("makepict('JPEG',lJpeg)", back), 0);
    var("lBack").assign(back);
    EXPECT_EQ(text("pictformat(lBack)"), "CS24");
    ASSERT_EQ(evaluate("convertpict('JPEG',lJpeg,'PNG')", file), 0);
    // From here lBack holds the PNG file and no longer the converted picture. The size loop below
    // relies on this to cover the PNG case.
    var("lBack").assign(file);
    EXPECT_EQ(text("pictformat(lBack)"), "PNG");
    fldvalbuf v;
    // Bytes that are not of the format they are said to be in convert to nothing.
    for (const char* c : {"convertpict('JPEG',lPicture,'PNG')", "convertpict('CS24',lPicture,'nosuch')",
                          "convertpict('PNG',lPicture,'JPEG')"}) {
        // In the first and third case the data is not of the named source format, and in the
        // second the target format is unknown. The calls succeed without an error and give NULL.
        ASSERT_EQ(evaluate(c, v), 0) << c;
        EXPECT_TRUE(v.isNull()) << c;
    }
    // The size of a picture of this system, of a component's format and of a PNG file.
    var("lWidth");
    var("lHeight");
    var("lNone").setData(fftPicture, "\x01\x02", 2, 0);
    for (const char* picture : {"lPicture", "lJpeg", "lBack"}) {
        // Both variables are cleared for each picture, so the 3 and 2 read afterwards must come
        // from this call and not from the picture before.
        var("lWidth").setLong(0);
        var("lHeight").setLong(0);
        EXPECT_EQ(text(std::string("pictsize(") + picture + ",lWidth,lHeight)"), "1") << picture;
        EXPECT_EQ(text("lWidth"), "3") << picture;
        EXPECT_EQ(text("lHeight"), "2") << picture;
    }
    EXPECT_EQ(text("pictsize(lNone,lWidth,lHeight)"), "0") << "bytes that are no picture";
    // A bitmap file of 17 by 3 whose compression no reader knows is no picture, not one of no size.
    EXPECT_EQ(text("pictsize(fromhex('424D4D000000000000003E000000280000001100000003000000010001001F0000000C000000000000000000000002000000000000000000000080000000030324250303131403030203000000'),lWidth,lHeight)"), "0");
    ASSERT_EQ(evaluate("pictformats()", v), 0);
    qlist* formats = v.getList(false, false, false);
    ASSERT_TRUE(formats);
    EXPECT_EQ(formats->rowCount(), 7) << "the six built-in formats and the component's";

    // Without the component the JPEG format is not offered and converts to nothing.
    ASSERT_TRUE(COMPremoveLibrary("JPEG"));
    ASSERT_EQ(evaluate("convertpict('CS24',lPicture,'JPEG')", v), 0);
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(text("pictformat(lJpeg)"), "");
    COMPresetLibraries();
}

TEST_F(Functions, ComponentVersionText)
{
    CALCexternal e;
    e.componentVersionText = [](const strxxx& file, strxxx& out) {
        if (calcfakes::bytesOf(file) != "comp.so")
            return false;
        // The text up to the %% marker is used: the leading word is dropped and the first blank
        // between the numbers becomes a point, so 3 2 1 shows as "3.2 1".
        out.set("VER  3 2 1%%KLPW_VER%% trailing", STRtagOs);
        return true;
    };
    setCalcServices(&CALCservices::external, e);
    EXPECT_EQ(text("version('comp.so')"), "3.2 1");
    EXPECT_EQ(text("version('other.so')"), "");
}

TEST_F(Functions, EnvironmentVariables)
{
    EXPECT_EQ(text("setenv('ZV_FUNCTIONS_TEST','on')"), "1");
    EXPECT_EQ(text("getenv('ZV_FUNCTIONS_TEST')"), "on");
    // A name containing '=' is refused, since that character separates name and value in the
    // environment.
    EXPECT_EQ(text("setenv('A=B','x')"), "0");
    EXPECT_EQ(text("getenv('ZV_NOT_SET_ANYWHERE')"), "");
    fldvalbuf v;
    ASSERT_EQ(evaluate("envlist()", v), 0);
    qlist* list = v.getList(false, true, false);
    ASSERT_NE(list, nullptr);
    bool found = false;
    // The list has the name in column 1 and the value in column 2, in no order the test could rely
    // on, so the rows are searched until the variable set above turns up.
    for (int32_t r = 1; r <= list->rowCount() && !found; ++r) {
        fldvalbuf name, value;
        list->getColVal(r, 1, 127, 0, name);
        list->getColVal(r, 2, 127, 0, value);
        std::string n, t;
        CALCvalueText(name, n);
        CALCvalueText(value, t);
        found = n == "ZV_FUNCTIONS_TEST" && t == "on";
    }
    EXPECT_TRUE(found);
    // The variable was set in the environment of the whole process, so it is removed for the tests
    // that follow.
    unsetenv("ZV_FUNCTIONS_TEST");
}

TEST_F(Functions, UnavailableAndPlaceholderIds)
{
    expectCases(*this, {
                           {"isnull(1)", "0"},
                       });
    // Ids without a name are reached through their tokens.
    auto run = [&](std::vector<uint8_t> tokens) {
        fldvalbuf v;
        // The tokens are handed straight to the evaluator, past the tokenizer, with the function's
        // id in the second and third byte. The result is worded as the fixture's text() words it,
        // so errors and values are compared in one form.
        CALCparam p{&ctx, 1, tokens.data(), int32_t(tokens.size())};
        int err = CALCevaluate(nullptr, p, CALCasProduced, 0, v);
        std::string s;
        CALCvalueText(v, s);
        return err ? "error " + std::to_string(err) : s;
    };
    EXPECT_EQ(run({0x7D, 0x00, 182, '1', 0x06}), "error 1299");
    EXPECT_EQ(run({0x7D, 0x00, 184, '1', 0x06}), "0");
    EXPECT_EQ(run({0x7D, 0x00, 195, '1', 0x06}), "error 1");
    EXPECT_EQ(run({0x7D, 0x00, 156, '7', 0x06}), "7") << "an id without a function keeps its argument";
    EXPECT_EQ(run({0x7D, 0x01, 0x2C, '7', 0x06}), "7") << "an id beyond the functions";
}

}  // namespace

namespace {

// The name x12 calls external routine 12. Without a name for that number nothing is called and the
// result is empty, not an error.
TEST_F(Functions, ExternalRoutinesReadTheirArguments)
{
    EXPECT_EQ(text("x12(5,'abc')"), "") << "a routine number without a name";
    CALCexternal e;
    e.functionName = [](int32_t number, strxxx& out, int) { out.set(number == 12 ? "ROUTINE" : "", STRtagInternal); };
    std::vector<std::string> seen;
    int count = -1;
    e.callRoutine = [&](const RECREF&, const strxxx& name) {
        seen.push_back(calcfakes::bytesOf(name));
        fldvalbuf v;
        // Argument 210 holds the number of arguments, and 211 onwards hold the arguments
        // themselves. With x12(5,a) the count is 2, 211 is 5 and 212 is "abc".
        CALCgetExternalArg(210, &v, 0, nullptr);
        count = v.getLong();
        // The loop goes one past the count on purpose: reading argument 213 has to give an empty
        // value, the "" in the expected list.
        for (int k = 1; k <= count + 1; ++k) {
            CALCgetExternalArg(210 + k, &v, 1, nullptr);
            std::string s;
            CALCvalueText(v, s);
            seen.push_back(s);
        }
        const FVALREF* ref = nullptr;
        // The second argument was a variable, so its reference can be asked for as well as its
        // value. No value is wanted here, hence the null in its place.
        CALCgetExternalArg(212, nullptr, 240, &ref);
        seen.push_back(ref ? "ref" : "no ref");
        // The routine returns 0 for no error; its result is what it writes into the arguments'
        // value, which is why the calculation gives 99.
        CALCgetExternalArgs()->setLong(99);
        return 0;
    };
    setCalcServices(&CALCservices::external, e);
    var("a").setCharData(1, "abc", 3, 0);
    EXPECT_EQ(text("x12(5,a)"), "99");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"ROUTINE", "5", "abc", "", "ref"}));
    EXPECT_EQ(CALCgetExternalArgs(), nullptr) << "the window closes after the call";
    fldvalbuf outside;
    CALCgetExternalArg(211, &outside, 0, nullptr);
    EXPECT_EQ(outside.type(), fftChar) << "no routine running: an empty character value";
}

}  // namespace
