// Display formats of numbers, texts, booleans and dates.
#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "values/displayformat.h"
#include "values/fldval.h"
#include "values/services.h"
#include "values/tests/support.h"

namespace {

// Formats one value and returns the result as plain bytes. The colour is dropped, and the applied
// flag reaches the caller only when a pointer is given, so a test can tell a used format from a
// fallback text.
std::string show(fldval& v, const std::string& format, int kind, bool* applied = nullptr, bool emptyIfZero = false)
{
    str255 out;
    bool a;
    std::int32_t colour;
    FMTformatValue(v, out, str255(format.c_str(), STRtagOs), kind, a, colour, emptyIfZero);
    if (applied)
        *applied = a;
    return textOf(out);
}

// The default of 24 places is also the subtype setNum picks when asked for 255, so these cases use
// a number without fixed decimals unless a test says otherwise.
std::string number(double d, const std::string& format, int places = 24)
{
    fldval v;
    v.setNum(d, places);
    return show(v, format, FMTkindNumber);
}

// The length is passed explicitly, so an empty string reaches the formatter as a real text of
// length 0 and not as an unset value.
std::string text(const std::string& t, const std::string& format)
{
    fldval v;
    v.setCharData(STRtagOs, t.data(), static_cast<std::int32_t>(t.size()), 0);
    return show(v, format, FMTkindChar);
}

// Looks only at the format, with no value involved; 0 means it was accepted.
int numberError(const std::string& format) { return FMTnumberFormat(str255(format.c_str(), STRtagOs)).error(); }

TEST(NumberFormats, DigitsSeparatorsAndSections)
{
    // A trailing comma divides by a thousand and then rounds: 1234567 becomes 1234.567 and shows
    // as 1,235. A second section takes over negatives and writes no minus of its own, hence
    // (3.00). The point stays even when no "#" after it has a digit, so 3 with "0.##" ends in a
    // point. "E-" shows a sign only for negative exponents, "E+" always.
    struct {
        double value;
        const char* format;
        const char* shown;
    } cases[] = {
        {1234.5, "#,##0.00", "1,234.50"},
        {0, "#,##0.00", "0.00"},
        {-3, "#,##0.00", "-3.00"},
        {-3, "0.00;(0.00)", "(3.00)"},
        {0, "0.00;(0.00);\"zero\"", "zero"},
        {1234567, "#,##0,", "1,235"},
        {1234567890, "#,##0", "1,234,567,890"},
        {0.25, "0%", "25%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012345, "0.00E+00", "1.23E-04"},
        {12345, "0.0E-0", "1.2E4"},
        {5, "???0.0", "   5.0"},
        {3, "0.##", "3."},
        {3.14159, "0.##", "3.14"},
        {0.5, "#.00", ".50"},
        {42, "$#,##0.00", "$42.00"},
        {7, "\\#0", "#7"},
    };
    for (auto& c : cases)
        EXPECT_EQ(number(c.value, c.format), c.shown) << c.value << " with " << c.format;
}

TEST(NumberFormats, HalvesRoundAwayFromZeroAsInEveryOtherNumberText)
{
    // printf rounds exact halves to even and 0.575 (0.57499999... in binary) down; the shown
    // digits are those of the number's fixed text instead.
    struct {
        // Rounding can carry into a new digit: 9.995 becomes 10.00. In exponent form the mantissa
        // must then be scaled again: 999.95 is 9.9995E+2, rounds to 10.0 and has to come out as
        // 1.0E+3. Percent scales before it rounds, so 0.125 is 12.5 and then 13%.
        double value;
        const char* format;
        const char* shown;
    } cases[] = {
        {2.5, "0", "3"},           {3.5, "0", "4"},          {-2.5, "0", "-3"},        {1234.5, "#,##0", "1,235"},
        {0.125, "0.00", "0.13"},   {0.575, "0.00", "0.58"},  {1.005, "0.00", "1.01"},  {0.125, "0%", "13%"},
        {0.574, "0.00", "0.57"},   {12500, "0.0E+00", "1.3E+04"}, {-0.125, "0.00;(0.00)", "(0.13)"},
        {9.995, "0.00", "10.00"},  {999.95, "0.0E+0", "1.0E+3"},
    };
    for (auto& c : cases)
        EXPECT_EQ(number(c.value, c.format), c.shown) << c.value << " with " << c.format;
}

TEST(NumberFormats, IntegersAndNull)
{
    fldval i;
    i.setLong(1234567);
    EXPECT_EQ(show(i, "#,##0", FMTkindNumber), "1,234,567");
    EXPECT_EQ(show(i, "#,##0,", FMTkindNumber), "1,234");  // whole thousands, truncated
    // 1234567 over a thousand is 1234.567, rounded to two places.
    EXPECT_EQ(show(i, "#,##0.00,", FMTkindNumber), "1,234.57") << "thousands with decimals keep the fraction";
    i.setLong(1500);
    EXPECT_EQ(show(i, "0.0,", FMTkindNumber), "1.5");
    i.setLong(-2500000);
    // The scaling commas belong to their section, so the negative one repeats them; two commas
    // divide by a million.
    EXPECT_EQ(show(i, "0.0,,;(0.0,,)", FMTkindNumber), "(2.5)");
    i.setLong(5);
    EXPECT_EQ(show(i, "0%", FMTkindNumber), "500%");
    i.setLong(-12);
    // Zero padding counts digits only; the sign comes on top of the three places.
    EXPECT_EQ(show(i, "000", FMTkindNumber), "-012");

    fldval null;
    // The fourth section is the one for NULL. Without it a NULL shows as empty, but the format
    // still counts as applied.
    null.setNull(fftNumber, 0);
    bool applied;
    EXPECT_EQ(show(null, "0;-0;0;\"none\"", FMTkindNumber, &applied), "none");
    EXPECT_TRUE(applied);
    EXPECT_EQ(show(null, "0.0", FMTkindNumber, &applied), "");
    EXPECT_TRUE(applied);

    fldval zero;
    zero.setNum(0, 2);
    // With emptyIfZero the zero is blanked before the format has a say, so the result is empty and
    // reported as not applied, unlike the NULL above.
    EXPECT_EQ(show(zero, "0.00", FMTkindNumber, &applied, true), "");
    EXPECT_FALSE(applied);
}

TEST(NumberFormats, FillCharacter)
{
    // The character after P fills the places that wrote nothing: six places and two digits leave
    // four stars.
    EXPECT_EQ(number(42, "P*#####0"), "****42");
    // The seven characters of "###,##0" are all used here, so there is nothing to fill.
    EXPECT_EQ(number(123456, "P*###,##0"), "123,456");
    // Fill goes where the P stands, so here it follows the digits.
    EXPECT_EQ(number(12, "##,##0P "), "12    ");       // three "#" and a "," wrote nothing
    EXPECT_EQ(number(45000, "P*0.0E+##"), "*4.5E+4");  // an exponent "#" without a digit too
}

TEST(NumberFormats, ErrorsAreReportedAndNotApplied)
{
    // Each format breaks one rule: two digits before the point of an exponent format, no sign
    // after E, no digit place after the sign, a second grouping comma, more than 80 characters, a
    // bare letter and an unknown colour name. The 80 and 81 zeros pin both sides of the length
    // limit.
    EXPECT_EQ(numberError("00.0E+0"), 5089);
    EXPECT_EQ(numberError("0.0E0"), 5087);
    EXPECT_EQ(numberError("0.0E+"), 5088);
    EXPECT_EQ(numberError("#,#,##"), 5090);
    EXPECT_EQ(numberError(std::string(81, '0')), 5097);
    EXPECT_EQ(numberError(std::string(80, '0')), 0);
    EXPECT_EQ(numberError("0x"), 5092);
    EXPECT_EQ(numberError("[nocolour]0"), 5091);

    // The fault sits in the second section, yet the whole format is refused. getError returns true
    // when there is no error, and otherwise names the offending character in the message.
    FMTnumberFormat bad(str255("0;0x", STRtagOs));
    str255 message;
    EXPECT_FALSE(bad.getError(message));
    EXPECT_NE(textOf(message).find('x'), std::string::npos);
    FMTnumberFormat good(str255("0.00", STRtagOs));
    EXPECT_TRUE(good.getError(message));

    fldval v;
    v.setNum(1.5, 1);
    bool applied;
    EXPECT_EQ(show(v, "0.0E0", FMTkindNumber, &applied), "1.5");  // the plain text
    EXPECT_FALSE(applied);
    EXPECT_EQ(show(v, "", FMTkindNumber, &applied), "1.5");
    EXPECT_FALSE(applied);
    // A number too large for the format gives a question mark instead of its plain text, again
    // reported as not applied.
    v.setNum(1e100, 0);
    EXPECT_EQ(show(v, "0", FMTkindNumber, &applied), "?");
    EXPECT_FALSE(applied);
}

TEST(NumberFormats, ColourNamesComeFromTheColourConstants)
{
    // A stand-alone table of constants in which only id 435 is called kRed, with the value 0xFF; a
    // wrong match would give 1.
    setValueServices(&FVALservices::constants, {
                                                   .name =
                                                       [](int id, strxxx& out) {
                                                           out.set(id == 435 ? "kRed" : "kOther", STRtagOs);
                                                           return true;
                                                       },
                                                   .value =
                                                       [](int id, std::int32_t& v) {
                                                           v = id == 435 ? 0xFF : 1;
                                                           return true;
                                                       },
                                                   .findByName = {},
                                                   .findByValue = {},
                                               });
    fldval v;
    v.setNum(-2, 0);
    str255 out;
    bool applied;
    // Starts at 0 so that 0xFF can only have come from the format.
    std::int32_t colour = 0;
    FMTformatValue(v, out, str255("0;[red]0", STRtagOs), FMTkindNumber, applied, colour, false);
    EXPECT_TRUE(applied);
    EXPECT_EQ(textOf(out), "2");
    EXPECT_EQ(colour, 0xFF);
    // The name matches with or without its leading k and in any case.
    FMTformatValue(v, out, str255("0;[KRED]0", STRtagOs), FMTkindNumber, applied, colour, false);
    EXPECT_EQ(colour, 0xFF);
    // The services are shared by the whole process, so the table is emptied again for the tests
    // that follow.
    setValueServices(&FVALservices::constants, {});
}

TEST(TextFormats, PlaceholdersAndLiterals)
{
    // Places are filled from the right. "@" writes a space when it has no character and "&" writes
    // nothing, so "ab" in seven places gives five spaces or none. "<" fills from the left. X cuts
    // the surplus: the last four characters stay, or with "<" the first four.
    EXPECT_EQ(text("1234567", "@@@\"-\"@@@@"), "123-4567");
    EXPECT_EQ(text("ab", "@@@\"-\"@@@@"), "   -  ab");
    EXPECT_EQ(text("ab", "&&&\"-\"&&&&"), "-ab");
    EXPECT_EQ(text("ab", "<@@@@"), "ab  ");
    EXPECT_EQ(text("abcdef", "@@@@"), "abcdef");  // the surplus comes first
    EXPECT_EQ(text("abcdef", "X@@@@"), "cdef");
    EXPECT_EQ(text("abcdef", "X<@@@@"), "abcd");
    EXPECT_EQ(text("abcd", "U@@@@"), "ABCD");
    EXPECT_EQ(text("ABcd", "L@@@@"), "abcd");
    // The second section is for empty text.
    EXPECT_EQ(text("", "@@;\"empty\""), "empty");
    EXPECT_EQ(text("abc", "\"Name: \""), "abcName: ");  // no placeholders: the text comes at once
    EXPECT_EQ(text("ab", "P*&&&&"), "**ab");
}

TEST(TextFormats, Errors)
{
    // A dash must be quoted to be a literal, as in the formats of the test above.
    FMTcharFormat dash(str255("@@@-@@@@", STRtagOs));
    EXPECT_EQ(dash.error(), 5092);
    str255 message;
    dash.getError(message);
    EXPECT_NE(textOf(message).find('-'), std::string::npos);
    FMTcharFormat arrow(str255(">U", STRtagOs));
    EXPECT_EQ(arrow.error(), 5092);
    arrow.getError(message);
    EXPECT_NE(textOf(message).find('>'), std::string::npos);
}

TEST(TextFormats, LongTextIntoAHandle)
{
    std::string t(300, 'a');
    fldval v;
    v.setCharData(STRtagOs, t.data(), 300, 0);
    handle out;
    bool applied;
    std::int32_t colour;
    // The format has a single place for 300 characters. The surplus is written as well, and U must
    // change it too, not only the character that fills the place.
    FMTformatValueToHandle(v, out, str255("U@", STRtagOs), FMTkindChar, applied, colour, false);
    EXPECT_TRUE(applied);
    ASSERT_EQ(out.length(), 300);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), 300), std::string(300, 'A'));
}

TEST(BooleanFormats, WordSetsAndSections)
{
    fldval v;
    v.setBool(fvbYes, 0);
    // The letter picks the word pair and its case picks the length: capitals give whole words,
    // small letters the initial.
    EXPECT_EQ(show(v, "Y", FMTkindBool), "YES");
    EXPECT_EQ(show(v, "T", FMTkindBool), "True");
    EXPECT_EQ(show(v, "O", FMTkindBool), "On");
    EXPECT_EQ(show(v, "1", FMTkindBool), "1");
    v.setBool(fvbNo, 0);
    EXPECT_EQ(show(v, "y;t", FMTkindBool), "F");
    EXPECT_EQ(show(v, "y", FMTkindBool), "N");  // no second section: the first one
    v.setBool(fvbNoValue, 0);
    bool applied;
    // Without a third section a boolean with no value shows as empty, and the format still counts
    // as applied.
    EXPECT_EQ(show(v, "y;t", FMTkindBool, &applied), "");
    EXPECT_TRUE(applied);
    EXPECT_EQ(show(v, "y;t;\"unset\"", FMTkindBool), "unset");
}

TEST(DateFormatsForDisplay, AlwaysApplied)
{
    fldval v;
    v.setDate(date(2000, 3, 5), 1);
    bool applied;
    EXPECT_EQ(show(v, "D/M/Y", FMTkindDate, &applied), "05/03/2000");
    EXPECT_TRUE(applied);
    EXPECT_EQ(FMTkindFromType(fftInteger), FMTkindNumber);
    // A type without display formats has no kind and gives -1; an unknown kind maps back to
    // fftEmpty.
    EXPECT_EQ(FMTkindFromType(fftList), -1);
    EXPECT_EQ(FMTtypeFromKind(FMTkindBool), fftBool);
    EXPECT_EQ(FMTtypeFromKind(9), fftEmpty);
}

}  // namespace
