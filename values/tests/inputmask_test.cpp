// Input masks: compiling, testing characters, places and the shown text.
#include <gtest/gtest.h>

#include <string>

#include "values/inputmask.h"
#include "values/tests/support.h"

namespace {

// Runs mask texts through the compiler and checks the resulting masks by what they show and
// accept. compile returns the mask whether or not it is valid, so the tests look at valid or error
// themselves; shown renders a mask with optional input, and fits tries one character at one input.
// Inputs, places and offsets count from 0.
inputmask compile(const std::string& text, bool isSigned = false)
{
    inputmask m;
    MASKcompile(m, str255(text.c_str(), STRtagOs), isSigned);
    return m;
}

std::string shown(const inputmask& m, const std::string& input = "")
{
    unsigned char out[200];
    int n = 0;
    EXPECT_TRUE(MASKshowText(m, reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size()),
                             out, n, 200));
    return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
}

// MASKtestChar may rewrite ch, as when an A place turns q into Q, so the tested copy is handed
// back through changed on request.
bool fits(const inputmask& m, int n, char c, char* changed = nullptr)
{
    unsigned char ch = static_cast<unsigned char>(c);
    bool ok = MASKtestChar(m, n, ch);
    if (changed)
        *changed = static_cast<char>(ch);
    return ok;
}

TEST(InputMasks, PhoneNumber)
{
    inputmask m = compile("(###) ###-####");
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.inputs, 10);
    // A place takes two bytes of the compiled mask: 28 bytes are 14 places, and 14 less 10 inputs
    // leaves 4.
    EXPECT_EQ(m.length / 2 - m.inputs, 4);  // literals
    EXPECT_EQ(shown(m), "(___) ___-____");
    EXPECT_EQ(shown(m, "0123456789"), "(012) 345-6789");
    // The zero byte leaves its place blank, so the 3 lands on the fourth input. The length 4 is
    // passed because the text holds that zero, and the literal is split so that \0 and 3 do not
    // read as one octal escape.
    EXPECT_EQ(shown(m, std::string("01\0"
                                   "3",
                                   4)),
              "(01_) 3__-____");
    EXPECT_EQ(MASKplaceOfInput(m, 0), 1);
    // Input 3 is the fourth digit, which follows "(###) " at place 6; its byte offset is 6 * 2 =
    // 12.
    EXPECT_EQ(MASKplaceOfInput(m, 3), 6);
    EXPECT_EQ(MASKoffsetOfInput(m, 3), 12);
    EXPECT_EQ(MASKplaceOfInput(m, 10), -1);
    EXPECT_EQ(MASKinputsBefore(m, 6), 3);
    EXPECT_EQ(MASKmatch(m, 0, reinterpret_cast<const unsigned char*>("12a4"), 4), 2);
    unsigned char out[8];
    int n;
    // The 14 characters to show do not fit in 8 bytes.
    EXPECT_FALSE(MASKshowText(m, nullptr, 0, out, n, 8));
}

TEST(InputMasks, Placeholders)
{
    EXPECT_EQ(shown(compile(">*###")), "***");
    EXPECT_EQ(shown(compile(">>###")), "###");
    EXPECT_EQ(shown(compile(">>#@")), "#@");
    EXPECT_EQ(shown(compile("###", true)), "000");
    // The placeholder changes from the > onwards: the input before it still shows _, the two after
    // it show the dot.
    EXPECT_EQ(shown(compile("#>.##")), "_..");
}

TEST(InputMasks, CharacterTests)
{
    inputmask hex = compile("\"a-fA-F0-9\"\"a-fA-F0-9\"");
    ASSERT_TRUE(hex.valid);
    EXPECT_EQ(hex.inputs, 2);
    EXPECT_TRUE(fits(hex, 0, 'c'));
    EXPECT_TRUE(fits(hex, 1, 'F'));
    EXPECT_TRUE(fits(hex, 1, '7'));
    EXPECT_FALSE(fits(hex, 0, 'g'));

    char changed;
    inputmask upper = compile("AA");
    EXPECT_TRUE(fits(upper, 0, 'q', &changed));
    EXPECT_EQ(changed, 'Q');
    EXPECT_FALSE(fits(upper, 1, '1'));
    inputmask any = compile("aa");
    EXPECT_TRUE(fits(any, 0, 'q', &changed));
    EXPECT_EQ(changed, 'q');

    inputmask digits = compile("###");
    EXPECT_TRUE(fits(digits, 0, '-'));  // a sign at the first place
    EXPECT_FALSE(fits(digits, 1, '-'));
    EXPECT_TRUE(fits(compile("###", true), 1, '+'));
    inputmask mixed = compile("Nn@");
    EXPECT_TRUE(fits(mixed, 0, 'x', &changed));
    EXPECT_EQ(changed, 'X');
    EXPECT_TRUE(fits(mixed, 1, 'x'));
    EXPECT_TRUE(fits(mixed, 2, ' '));
    EXPECT_FALSE(fits(mixed, 2, '\x07'));
    EXPECT_FALSE(fits(mixed, 3, 'x'));  // no such place
}

TEST(InputMasks, SeparatorsAndFlags)
{
    inputmask m = compile("###,##*##^");
    ASSERT_TRUE(m.valid);
    EXPECT_TRUE(m.numericSeparators);
    EXPECT_TRUE(m.caret);
    // Seven digits fill the seven inputs. The star shows as a point, at place 6, and the caret
    // takes up no place.
    EXPECT_EQ(shown(m, "1234567"), "123,45.67");
    EXPECT_EQ(MASKdecimalPlace(m), 6);
    EXPECT_EQ(MASKdecimalPlace(compile("##.##")), 2);
    EXPECT_EQ(MASKdecimalPlace(compile("####")), -1);
    EXPECT_EQ(shown(compile("\\#\\\\#")), "#\\_");
}

TEST(InputMasks, Errors)
{
    // The 5093 cases also report the character that was refused; the two length errors report 0
    // instead.
    struct {
        std::string text;
        int error;
        char ch;
    } cases[] = {{"##9", 5093, '9'},
                 {"0#", 5093, '0'},
                 {"#[#]", 5093, '['},
                 {"}", 5093, '}'},
                 {std::string(81, '#'), 5094, 0},
                 {std::string(80, '#'), 5095, 0}};
    for (auto& c : cases) {
        inputmask m = compile(c.text);
        EXPECT_FALSE(m.valid) << c.text;
        EXPECT_EQ(m.error, c.error) << c.text;
        EXPECT_EQ(m.errorChar, static_cast<unsigned char>(c.ch)) << c.text;
    }
    str255 message;
    EXPECT_FALSE(MASKerrorText(compile("9"), message));
    EXPECT_EQ(textOf(message).back(), '9');
    EXPECT_TRUE(MASKerrorText(compile("#"), message));
    EXPECT_TRUE(compile(std::string(79, '#')).valid);  // 158 bytes still fit
}

}  // namespace
