// The entry fields built on the single-line one: the multi-line field's line breaking, its status
// line, find and method 44; the masked field's mask places; styled text and the rich-text field.
#include <gtest/gtest.h>

#include "core/locale.h"
#include "core/services.h"
#include "fields/attributes.h"
#include "fields/masked.h"
#include "fields/multiline.h"
#include "fields/richtext.h"
#include "fields/tests/fixture.h"
#include "values/displayformat.h"
#include "values/errnums.h"
#include "values/fldval.h"

namespace {

// Fixture for the entry field tests. Its window carries the fields that need one, while the plain
// line-breaking tests build a bare fldedmul from a wrap width alone. Beeps are counted instead of
// sounded, so a refused key can be seen by a test.
class TextFields : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        // The table is copied, changed in one entry and set whole, so the other services stay as
        // Fields::SetUp() left them.
        SVCservices core = SVCserviceTable();
        core.shell.beep = [this] { ++beeps; };
        SVCsetServices(core);
        window = openWindow();
    }
    // Builds a field of class F as a child of the window. The defaults are set before
    // createWindow(), and tests adjust options, mask or text afterwards. Each field gets number 1,
    // even when a test makes two, so tests keep the pointer rather than look fields up by number.
    template <class F>
    F* make(qrect r = qrect{10, 10, 209, 69})
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = r;
        auto* f = new F(&rec);
        f->setDefaults();
        f->createWindow(rec);
        return f;
    }
    // Gives the field the focus as if a person had entered it. The masked field depends on this:
    // without the focus it may show its formatted value instead of the typed characters.
    void hot(fldbasic* f)
    {
        FLDsetFocusField(f);
        settle();
    }
    // Cuts the text by each line's start and length. A line includes the wrap space or carriage
    // return that ends it, so the pieces joined together give the whole text again.
    static std::vector<std::string> linesOf(fldedmul& f)
    {
        std::vector<std::string> out;
        std::string t = f.str();
        for (const EDline& l : f.lines)
            out.push_back(t.substr(size_t(l.start), size_t(l.length)));
        return out;
    }
    // The width of a text in the fields' font, to choose wrap widths with.
    static int32_t widthOf(const char* text)
    {
        qfnt q = FLDfontOf(nullptr);
        return GDItextWidth(text, uint16_t(std::strlen(text)), &q);
    }
    fldtest::RecWindow* window = nullptr;
    int beeps = 0;
};

// ---- multi-line

TEST_F(TextFields, LinesBreakAtWordsCarriageReturnsAndInsideWordsTooWideForTheField)
{
    // The width fits "alpha beta" exactly; the space after it stays on the first line although it
    // goes beyond the width. "gamma" therefore starts at 11 and its carriage return stands at 16.
    // The carriage return at the very end opens a fourth, empty line.
    fldedmul f(widthOf("alpha beta"));
    f.setTextFrom("alpha beta gamma\rdelta\r");
    EXPECT_EQ(linesOf(f), (std::vector<std::string>{"alpha beta ", "gamma\r", "delta\r", ""}));
    EXPECT_EQ(f.lineEnd(0), 10);  // before the wrap space
    EXPECT_EQ(f.lineEnd(1), 16);  // before the carriage return

    // A word wider than the field is cut after the last character that fits.
    fldedmul narrow(widthOf("abc"));
    // Only the first piece is compared exactly, because how many of the later letters fit depends
    // on their widths in the font. No piece may be empty: a line that took no character would not
    // move the breaking forward.
    narrow.setTextFrom("abcdefgh");
    std::vector<std::string> parts = linesOf(narrow);
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[0], "abc");
    for (const std::string& p : parts)
        EXPECT_FALSE(p.empty());

    // Without wrapping (the horizontal scroll bar) only carriage returns break.
    fldedmul bar(widthOf("ab"));
    bar.lineFlags |= EDMnoWrap;
    bar.setTextFrom("a long line\rnext");
    EXPECT_EQ(linesOf(bar), (std::vector<std::string>{"a long line\r", "next"}));
}

TEST_F(TextFields, DeletingACarriageReturnJoinsTheLinesAndWrapsAgain)
{
    fldedmul f(widthOf("one two three"));
    f.setTextFrom("one\rtwo three");
    ASSERT_EQ(f.lineCount(), 2);
    // Both positions are inclusive, so 3 to 3 removes one character, the carriage return. The
    // joined "onetwo three" is one space shorter than the text that set the width, so it fits on
    // one line.
    f.deleteChars(3, 3);
    EXPECT_EQ(linesOf(f), (std::vector<std::string>{"onetwo three"}));
}

TEST_F(TextFields, TheStatusLineCountsLinesAndCharacters)
{
    auto* f = make<fldedmulwnd>();
    f->setTextFrom("ab\rcd\ref");
    f->setSelection(1, 4);
    // The carriage returns count as characters: 2 + 1 + 2 + 1 + 2 = 8. The brackets give the
    // selection's two ends, as lines counted from 1 and as character positions: position 1 is in
    // the first line, and position 4, before the "d", is in the second.
    EXPECT_EQ(FLDEDMULstatusLine(*f), "Lines: 3(1:2) Chars: 8(1:4)");
    EXPECT_STREQ(FLDEDMULmodeText(*f), "INS");
    f->options |= EDoOverwrite;
    EXPECT_STREQ(FLDEDMULmodeText(*f), "OVR");
}

TEST_F(TextFields, FindWrapsOnlyWhenAskedAndStopsWhereItBegan)
{
    std::string t = "cat dog cat";
    // "cat" stands at 0 and 8. From 1 the search finds 8; from 9 it finds nothing unless the last
    // argument lets it go round to 0. The argument before that ignores case, and the one after the
    // searched text goes backwards, so from 7 it reaches 0.
    EXPECT_EQ(FLDEDfindIn(t, 1, "cat", false, false, false), 8);
    EXPECT_EQ(FLDEDfindIn(t, 9, "cat", false, false, false), -1);
    EXPECT_EQ(FLDEDfindIn(t, 9, "cat", false, false, true), 0);
    EXPECT_EQ(FLDEDfindIn(t, 0, "CAT", false, true, false), 0);
    // With wrapping on and no match, the search must end after one round instead of going on for
    // ever.
    EXPECT_EQ(FLDEDfindIn(t, 3, "bird", false, false, true), -1);
    EXPECT_EQ(FLDEDfindIn(t, 7, "cat", true, false, false), 0);
}

TEST_F(TextFields, MethodFortyFourAnswersItsSubCommands)
{
    auto* f = make<fldedmulwnd>();
    f->setTextFrom("red green\rblue green");
    fldval p[5], r;
    // Runs one sub-command with its parameters given as text, numbers included, and returns the
    // result as a number. The array holds five parameters, just what sub-command 13 takes below.
    auto run = [&](int sub, std::initializer_list<const char*> texts = {}) {
        int n = 0;
        for (const char* t : texts)
            p[n++].setCharData(STRtagOs, t, int32_t(std::strlen(t)), 0);
        EXPECT_TRUE(FLDEDMULmethod(*f, sub, p, n, r)) << sub;
        return r.getLong();
    };
    EXPECT_EQ(run(21), 2);
    EXPECT_EQ(run(22), 32000);
    // Position 12 is in the second line, which starts at 10, just after the carriage return at 9.
    // Sub-command 23 answers the line counted from 1, and 24 its start. The 20 from 25 is both
    // that line's end and the length of the text.
    f->setSelection(12, 12);
    EXPECT_EQ(run(23), 2);
    EXPECT_EQ(run(24), 10);
    EXPECT_EQ(run(25), 20);
    run(27, {"1"});
    EXPECT_EQ(f->caret, 0);
    // The replacement contains the searched word itself. Each "green" is replaced once, so the
    // search goes on after the inserted text and not inside it.
    run(13, {"green", "0", "0", "0", "greener green"});
    EXPECT_EQ(f->str(), "red greener green\rblue greener green");
    // Sub-command 31 reads a flag that is 1 after the replacement, and 32 sets it.
    EXPECT_EQ(run(31), 1);
    run(32, {"0"});
    EXPECT_EQ(run(31), 0);
    run(1, {"1"});
    f->setSelection(3, 5);
    // Had the carriage return gone in at position 3, the first four characters would be "red\r".
    // The space still there and the beep show that it was refused.
    f->replaceRange("\r", 1, 3, 3);
    EXPECT_EQ(f->str().substr(0, 4), "red ");
    EXPECT_GT(beeps, 0);
    EXPECT_FALSE(FLDEDMULmethod(*f, 99, p, 0, r));
}

// ---- masked

TEST_F(TextFields, AMaskShowsPlaceholdersAndTypingStepsOverItsLiterals)
{
    auto* f = make<fldedmsk>(qrect{10, 10, 209, 29});
    ASSERT_TRUE(f->setMask("##-##", false));
    hot(f);
    EXPECT_EQ(f->display, "__-__");
    for (char c : std::string("12"))
        f->typeChar(uint8_t(c));
    EXPECT_EQ(f->display, "12-__");
    qrect afterTwo;
    // The caret is measured now, while two digits are typed, and compared further down. Standing
    // before the literal it would be the width of "12" from the text's origin; beyond it, the
    // width of "12-".
    f->caretRect(afterTwo);
    for (char c : std::string("34"))
        f->typeChar(uint8_t(c));
    EXPECT_EQ(f->display, "12-34");
    // The caret after two digits stands beyond the literal.
    qfnt q = FLDfontOf(f);
    int32_t origin = f->textOrigin(false, GDItextWidth("12-34", 5, &q));
    EXPECT_EQ(afterTwo.left - origin, GDItextWidth("12-", 3, &q));
    // The four places are filled, so one more character has nowhere to go and beeps.
    f->typeChar('x');
    EXPECT_GT(beeps, 0);
}

TEST_F(TextFields, AnUpperCasePlaceTakesASmallLetterAsACapital)
{
    auto* f = make<fldedmsk>(qrect{10, 10, 209, 29});
    ASSERT_TRUE(f->setMask("AA", false));
    hot(f);
    f->typeChar('a');
    f->typeChar('b');
    // The capital is in the field's value and not just in what it shows.
    EXPECT_EQ(f->str(), "AB");
}

TEST_F(TextFields, ANumericMaskPutsTheTypedDigitsBeforeItsDecimalPlace)
{
    auto* f = make<fldedmsk>(qrect{10, 10, 209, 29});
    f->options |= EDoNumeric;
    ASSERT_TRUE(f->setMask("####*##", false));
    hot(f);
    f->typeChar('1');
    f->typeChar('2');
    f->decimalKey();
    // The typed digits move up against the decimal character, and the unfilled places show zeros.
    // The caret stops at 4, in front of the decimal character. The value drops the leading zeros
    // but keeps the two decimals. The character comes from LOCchars, so the test holds whatever
    // the locale uses.
    EXPECT_EQ(f->display, std::string("0012") + char(LOCchars.decimal) + "00");
    EXPECT_EQ(f->caret, 4);
    EXPECT_TRUE(f->complete());
    EXPECT_EQ(f->str(), std::string("12") + char(LOCchars.decimal) + "00");
}

TEST_F(TextFields, AnIncompleteInputRefusesTheLeavingUnlessNothingWasTypedAndBlankIsAllowed)
{
    auto* f = make<fldedmsk>(qrect{10, 10, 209, 29});
    ASSERT_TRUE(f->setMask("###", false));
    hot(f);
    f->typeChar('1');
    EXPECT_FALSE(f->complete());
    // Zero bytes stand for empty places, one for each of the mask's three. Such an input is still
    // incomplete until blankWhenEmpty is set; then it may be left, and its value is the empty
    // string.
    f->putText(std::string(3, '\0'));
    EXPECT_FALSE(f->complete());
    f->blankWhenEmpty = true;
    EXPECT_TRUE(f->complete());
    EXPECT_EQ(f->str(), "");
}

TEST_F(TextFields, MasksThatDoNotCompileAreRefusedWithTheirMessage)
{
    auto* f = make<fldedmsk>(qrect{10, 10, 209, 29});
    struct Case {
        std::string mask;
        int error;
    } cases[] = {{"##0", MASKerrBadChar}, {std::string(81, '#'), 5094}, {"#[", MASKerrBadChar}};
    for (const Case& c : cases) {
        // Declared inside the loop, so that each refusal has to supply its own message and cannot
        // pass on the one before.
        std::string text;
        EXPECT_FALSE(f->setMask(c.mask, false, &text)) << c.mask;
        EXPECT_FALSE(f->mask) << c.mask;
        EXPECT_FALSE(text.empty()) << c.mask;
    }
    // An empty mask is accepted and means no mask; the length limit is then 255 instead of the
    // number of places.
    EXPECT_TRUE(f->setMask("", false));
    EXPECT_EQ(f->maxLength, 255);
}

TEST_F(TextFields, ADisplayFormatShowsTheValueOnlyWhileTheFieldIsNotEdited)
{
    auto* f = make<fldedmsk>(qrect{10, 10, 209, 29});
    // A second field is there to take the focus away from the first, which brings the formatted
    // display back.
    auto* other = make<flded>(qrect{10, 40, 209, 59});
    f->putText("1234.5");
    f->setDisplayFormat(FMTkindNumber, "#,##0.00");
    std::string formatted = std::string("1") + char(LOCchars.thousands) + "234" + char(LOCchars.decimal) + "50";
    EXPECT_EQ(f->display, formatted);
    hot(f);
    EXPECT_EQ(f->display, "1234.5");  // the typed characters while editing
    hot(other);
    EXPECT_EQ(f->display, formatted);

    struct Case {
        int kind;
        std::string format, text, shown;
        bool zeroEmpty;
    } cases[] = {
        {FMTkindNumber, "0.0", "abc", "abc", false},  // not a number: shown as it stands
        {FMTkindNumber, "0.0", "0", "", true},        // zero as empty is never formatted
        {FMTkindChar, "U", "shout", "SHOUT", false},
        {FMTkindNumber, "", "7.25", "7.25", false},   // no format: the value itself
    };
    // The focus stays on the other field, so each case shows the formatted value. One field serves
    // all the cases, so the option is set or cleared each time rather than left from the case
    // before.
    for (const Case& c : cases) {
        f->options = c.zeroEmpty ? f->options | EDoZeroEmpty : f->options & ~uint32_t(EDoZeroEmpty);
        f->putText(c.text);
        f->setDisplayFormat(c.kind, c.format);
        EXPECT_EQ(f->display, c.shown) << c.format << " " << c.text;
    }
}

TEST_F(TextFields, TheMaskedFieldsPropertiesCheckWhatTheyAreGiven)
{
    auto* f = make<fldedmsk>(qrect{10, 10, 209, 29});
    fldval v, r;
    // Two answers are checked apart: FLDattribute() returns whether the field knows the property,
    // and the result value says whether it took the new setting.
    auto set = [&](int id, const char* text) {
        v.setCharData(STRtagOs, text, int32_t(std::strlen(text)), 0);
        EXPECT_TRUE(FLDattribute(f, id, FLDopAssign, &v, r)) << id;
        return r.getBool() == fvbYes;
    };
    auto get = [&](int id) {
        EXPECT_TRUE(FLDattribute(f, id, FLDopGet, nullptr, r)) << id;
        str255 t;
        r.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    };
    EXPECT_TRUE(set(EDMSKpropFormat, "0.00"));
    EXPECT_EQ(get(EDMSKpropFormat), "0.00");
    EXPECT_FALSE(set(EDMSKpropFormat, "0.00[nosuchcolour]"));
    EXPECT_EQ(get(EDMSKpropFormat), "0.00");  // a refused format changes nothing

    EXPECT_TRUE(set(EDMSKpropMask, "##-##"));
    EXPECT_EQ(get(EDMSKpropMask), "##-##");
    // The length counts the places to type in, four here, and leaves out the literal.
    EXPECT_EQ(f->maxLength, 4);
    EXPECT_FALSE(set(EDMSKpropMask, "##0"));
    // A refused mask also removes the one that was set, unlike a refused format, which leaves the
    // old one in place.
    EXPECT_FALSE(f->mask);

    EXPECT_EQ(get(EDMSKpropFormatKind), "25");
    EXPECT_TRUE(set(EDMSKpropFormatKind, "22"));
    EXPECT_EQ(f->formatKind, FMTkindBool);
    EXPECT_FALSE(set(EDMSKpropFormatKind, "99"));
    EXPECT_EQ(f->formatKind, FMTkindBool);

    EXPECT_TRUE(set(EDMSKpropBlank, "1"));
    EXPECT_TRUE(f->blankWhenEmpty);
}

// ---- styled text

TEST_F(TextFields, MarksAreElevenBytesAndStripToTheVisibleCharacters)
{
    std::string red = RTmark(RTkindColour, 0xFF), bold = RTmark(RTkindStyle, 1);
    // One escape byte, one byte for the kind, eight hexadecimal digits and a "#" make the eleven
    // bytes.
    EXPECT_EQ(red, std::string("\x1b\x01") + "000000FF#");
    std::string t = "a" + red + "bc" + bold + "d" + RTmark(RTkindObject, 7) + "e";
    EXPECT_EQ(fldedrch::stripMarks(t), "abcde");
    // Position 1 is where the red mark begins, so the mark does not count yet and the given
    // default 8 comes back. Position 13 is the "c", after the mark's bytes 1 to 11.
    EXPECT_EQ(RTinForce(t, 1, RTkindColour, 8), 8u);
    EXPECT_EQ(RTinForce(t, 13, RTkindColour, 8), 0xFFu);
    // An escape byte that starts no well-formed mark is an ordinary character.
    EXPECT_EQ(fldedrch::stripMarks("x\x1b" "zz"), "x\x1b" "zz");
}

TEST_F(TextFields, CompactingDropsMarksThatChangeNothing)
{
    std::string red = RTmark(RTkindColour, 0xFF), blue = RTmark(RTkindColour, 0xFF0000);
    // With no visible character there is nothing for a mark to act on, so nothing is left.
    EXPECT_EQ(RTcompact(red + RTmark(RTkindStyle, 1) + blue), "");
    // Red is overridden before any character, the second blue repeats the colour in force, and the
    // last red has no text after it. Just the first blue remains.
    EXPECT_EQ(RTcompact(red + blue + "ab" + blue + "c" + red), blue + "abc");
    std::string object = RTmark(RTkindObject, 3);
    // An object mark stands for content, so it is kept at the end of the text where a colour mark
    // is dropped.
    EXPECT_EQ(RTcompact("a" + object + red), "a" + object);
}

TEST_F(TextFields, OldStylesBecomeMarksAndAFailureIsReported)
{
    RToldStyleLookup lookup;
    lookup.colourRef = [](int n, uint32_t& c) { return n == 0 ? (c = 0x123456, true) : false; };
    lookup.styleRef = [](int n, uint32_t& s) { return n == 1 ? (s = 2, true) : false; };
    lookup.colourMap = [](int n, uint32_t& c) { return n == 3 ? (c = 0xABCDEF, true) : false; };
    // The literal is split because b, c, d and e are hexadecimal digits and would be read as part
    // of the escape before them. The length 15 is given because the text contains a zero byte.
    std::string old = std::string("a\x0f\x01" "b\x0e\x02" "c\x10\x00\x14" "d\x0f\x09" "e\x0f", 15);
    handle h;
    h.setSize(int32_t(old.size()));
    std::memcpy(h.data(), old.data(), old.size());
    h.setLength(int32_t(old.size()));
    ASSERT_EQ(fldedrch::convertOldStyles(h, lookup), 0);
    std::string got(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
    // Numbers in the old text count from 1 and the lookups from 0: 1 asks colourRef for 0. The 9
    // asks for 8, which is not found, so the mark holds 8 with the top bit set. The last 0x0f has
    // no number after it and is dropped.
    EXPECT_EQ(got, "a" + RTmark(1, 0x123456) + "b" + RTmark(2, 2) + "c" + RTmark(1, 0xABCDEF) + "d" +
                       RTmark(1, 0x80000008) + "e");

    handle again;
    again.setSize(3);
    std::memcpy(again.data(), "x\x0f\x01", 3);
    again.setLength(3);
    RTfailNextConversion();
    EXPECT_EQ(fldedrch::convertOldStyles(again, lookup), 1109);
    // A failed conversion leaves the bytes as they were, so the caller still has its old text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.data()), 3), "x\x0f\x01");
}

TEST_F(TextFields, TheRichFieldStepsAndDeletesOverMarks)
{
    auto* f = make<fldedrch>();
    hot(f);
    std::string object = RTmark(RTkindObject, 5), red = RTmark(RTkindColour, 0xFF);
    f->setTextFrom("ab" + object + "c");
    // Positions count bytes, marks included, so the place just after the object mark is 2 + 11 =
    // 13.
    f->setSelection(2 + RTmarkLength, 2 + RTmarkLength);
    f->typeChar(8);  // Backspace after the object mark takes the whole mark
    EXPECT_EQ(f->str(), "abc");

    // Right before a style mark that ends the text goes to the end.
    f->setTextFrom("ab" + red);
    f->setSelection(2, 2);
    f->moveByKey(VCHright, false, false, false);
    EXPECT_EQ(f->caret, 2 + RTmarkLength);

    // Deleting the character after a colour mark keeps the colour of what follows.
    f->setTextFrom("a" + red + "bc");
    f->setSelection(1 + RTmarkLength, 1 + RTmarkLength);
    // Code 5 deletes forwards, as 8 deletes backwards. The "b" goes but the mark before it stays,
    // so "c" is still red.
    f->typeChar(5);
    EXPECT_EQ(fldedrch::stripMarks(f->str()), "ac");
    EXPECT_EQ(RTinForce(f->str(), int32_t(f->str().size()), RTkindColour, 8), 0xFFu);
}

TEST_F(TextFields, APendingColourColoursOnlyTheTypedText)
{
    auto* f = make<fldedrch>();
    hot(f);
    f->setTextFrom("abcd");
    f->setSelection(2, 2);
    // Nothing is selected, so the colour waits for the next typed characters. "X" and "Y" both
    // take it, and "c" after them must read the field's own colour again.
    f->applyStyle(RTkindColour, 0, 0xFF, true);
    f->typeChar('X');
    f->typeChar('Y');
    std::string t = f->str();
    EXPECT_EQ(fldedrch::stripMarks(t), "abXYcd");
    size_t x = t.find('X'), c = t.find('c');
    EXPECT_EQ(RTinForce(t, int32_t(x), RTkindColour, 8), 0xFFu);
    EXPECT_EQ(RTinForce(t, int32_t(c), RTkindColour, 8), f->textSpec.colour);
    EXPECT_EQ(RTinForce(t, int32_t(t.find('Y')), RTkindColour, 8), 0xFFu);
}

// A line's text and the colour and style it starts in; the extent covers the widest line and
// every line's height.
TEST_F(TextFields, TheRichFieldsLinesTellTheirStartingStyleAndTheirExtent)
{
    auto* f = make<fldedrch>();
    const std::string red = RTmark(RTkindColour, 0xFF), bold = RTmark(RTkindStyle, 1);
    f->setTextFrom("ab\r" + red + bold + "cd");
    ASSERT_EQ(f->lineCount(), 2);
    int32_t start = 0, length = 0;
    uint32_t colour = 0;
    uint8_t style = 0;
    ASSERT_TRUE(f->lineText(0, start, length, colour, style));
    EXPECT_EQ(start, 0);
    // The carriage return is not counted here, unlike in the multi-line field's own line lengths.
    EXPECT_EQ(length, 2);
    EXPECT_EQ(colour, f->textSpec.colour);
    ASSERT_TRUE(f->lineText(1, start, length, colour, style));
    EXPECT_EQ(start, 3);
    // The second line's bytes are its two marks and "cd", 2 * 11 + 2 = 24. The colour and style
    // reported are those after the leading marks, the ones its first visible character has.
    EXPECT_EQ(length, 2 * RTmarkLength + 2);
    EXPECT_EQ(colour, 0xFFu);
    EXPECT_EQ(style, 1);
    EXPECT_FALSE(f->lineText(2, start, length, colour, style));
    qrect e;
    f->extent(e);
    EXPECT_EQ(e.bottom, 2 * f->lineHeight());
    EXPECT_GT(e.right, 0);
    // Both texts have two lines, so only the longer second line can make the extent wider.
    f->setTextFrom("ab\rabababab");
    qrect wider;
    f->extent(wider);
    EXPECT_GT(wider.right, e.right);
}

}  // namespace
