// Method lines shown as text: names, labels, options, parameters, references, the three pieces of
// the list loops, external commands, description mode and colour runs.
#include "exec/linetext.h"

#include "calc/paramlists.h"
#include "core/strings.h"
#include "exec/lineedit.h"
#include "exec/linereader.h"
#include "exec/tests/support.h"

namespace {

class LineText : public ExecTest {
protected:
    // Shows the line as text with the fixture's context. The colour runs are collected only when a
    // vector is given, and the last argument asks for a style byte ahead of the line comment.
    std::string show(seqnrec& line, std::vector<uint8_t>* runs = nullptr, bool comment = false)
    {
        std::string text;
        line.lineToText(CLASSREF{}, ctx, text, runs, comment);
        return text;
    }
    void param(seqnrec2& line, int kind, const std::string& text, int n = 0)
    {
        ASSERT_EQ(
            line.setParamFromText(n, ctx, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), kind), 0)
            << text;
    }
    RECREF ctx;
};

TEST_F(LineText, NamesLabelsAndParameters)
{
    struct Case {
        const char* what;
        uint16_t command;
        int kind;  // parameter 0's kind (-1: none)
        std::string parameter;
        int hashA;  // reference A: hash variable n (0: none)
        uint32_t options;
        std::string expected;
    };
    // Options are given as bits, so bits 1 and 4 are options 2 and 5, listed in one pair of
    // brackets. For command 171 option 3 swaps the ends of the range: 1 to #LN becomes #LN to 1,
    // while the step stays 1.
    const Case cases[] = {
        {"empty line", 0, -1, "", 0, 0, ""},
        {"no name text", 999, -1, "", 0, 0, "Unknown command"},
        {"plain flow command", 20, -1, "", 0, 0, "If flag true"},
        {"comment", 145, 16, "note here", 0, 0, "; note here"},
        {"parameter in braces", 3, 0, "abc", 0, 0, "Set port name {abc}"},
        {"empty parameter adds nothing", 3, -1, "", 0, 0, "Set port name"},
        {"parameter into the name's place", 22, 1, "1+2", 0, 0, "If 1+2"},
        {"reference and parameter", 1, 1, "5+1", 1, 0, "Calculate #1 as 5+1"},
        {"both labels, B empty shows A twice", 124, -1, "", 2, 0, "Clear range #2 to #2"},
        {"options 2 and 5", 279, -1, "", 0, (1u << 1) | (1u << 4), "Search list (Option 2,Option 5)"},
        {"no option set, no brackets", 279, -1, "", 0, 0, "Search list"},
        {"reverse order, no reference: the name's rest goes", 59, 0, "evOK", 0, 0, "Run program evOK"},
        {"... and after the options' brackets", 59, 0, "evOK", 0, 1, "Run program evOK (Option 1)"},
        {"reverse order with a reference", 59, 0, "evOK", 3, 0, "Run program evOK Returns #3"},
        {"three pieces, option 3", 171, -1, "", 0, 1u << 2,
         "For each line in list (Backwards) from #LN to 1 step 1"},
        {"three pieces, no option 3", 171, -1, "", 0, 0, "For each line in list from 1 to #LN step 1"},
    };
    for (const Case& c : cases) {
        seqnrec2 line(c.command);
        // Parameter, reference and options are set only where the case has them, so the other
        // cases show lines on which these were never stored.
        if (c.kind >= 0)
            param(line, c.kind, c.parameter);
        if (c.hashA) {
            ASSERT_TRUE(line.setRefA(hash(c.hashA)));
        }
        if (c.options)
            line.setOptions(c.options);
        EXPECT_EQ(show(line), c.expected) << c.what;
    }
}

TEST_F(LineText, TheLineCommentFollowsTheText)
{
    seqnrec2 line(20);
    const std::string note = "why";
    line.setTextParam(reinterpret_cast<const uint8_t*>(note.data()), int32_t(note.size()));
    std::vector<uint8_t> runs;
    EXPECT_EQ(show(line, &runs), "If flag true     ;; why");
    // The flow command's run (kind 5, up to no placeholder: length 0), then the comment's (kind 2)
    // from the fifth character after the text.
    ASSERT_EQ(runs.size(), 4u);
    // Runs are stored in pairs: the first character counted from 1, then a byte with the style in
    // its low three bits and the length above them. The text is 12 characters long, so the
    // comment's run starts at 17.
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 5);
    EXPECT_EQ(runs[2], 12 + 5);
    EXPECT_EQ(runs[3], 2);
    EXPECT_EQ(show(line, nullptr, true), std::string("If flag true\5     ;; why"));
}

TEST_F(LineText, ZeroBytesDroppedFromTheTextTakeTheirRunsAlong)
{
    // A 0 byte in a line's own text is dropped as an unfilled place would be: the runs behind it
    // (the comment's here) stay on the characters they paint, as if it had never been there.
    const std::string note = "why";
    // Builds the same line around a given calculation, so that the two results can differ only
    // through the zero bytes.
    auto shown = [&](const std::string& calc, std::vector<uint8_t>& runs) {
        seqnrec2 line(1);
        EXPECT_TRUE(line.setRefA(hash(1)));
        param(line, 1, calc);
        line.setTextParam(reinterpret_cast<const uint8_t*>(note.data()), int32_t(note.size()));
        return show(line, &runs);
    };
    std::vector<uint8_t> plainRuns, zeroRuns;
    const std::string plain = shown("'ab'", plainRuns);
    // The length 6 is given because the string would otherwise end at its first zero byte: two
    // quotes, two letters and two zeros.
    const std::string zeros = shown(std::string("'a\0\0b'", 6), zeroRuns);
    EXPECT_EQ(zeros, plain);
    EXPECT_EQ(zeroRuns, plainRuns);
    // Start less 1 plus length is where a run ends. It must not lie beyond the shortened text, as
    // it would if the dropped bytes were still counted.
    for (size_t i = 0; i + 1 < zeroRuns.size(); i += 2)
        EXPECT_LE(size_t(zeroRuns[i] - 1 + (zeroRuns[i + 1] >> 3)), zeros.size()) << "run " << i / 2;
}

TEST_F(LineText, NamedValuesOfNumberA)
{
    seqnrec2 line(392);
    // Number A picks a text from a list that starts at 0. A number below or above the list, here
    // -1 and 7, adds nothing and leaves the command name alone.
    line.setNumberA(2);
    EXPECT_EQ(show(line), "Watch variables Second");
    line.setNumberA(0);
    EXPECT_EQ(show(line), "Watch variables None");
    line.setNumberA(-1);
    EXPECT_EQ(show(line), "Watch variables");
    line.setNumberA(7);
    EXPECT_EQ(show(line), "Watch variables");
}

TEST_F(LineText, ExternalCommandsByNumberAndName)
{
    seqnrec2 line(510);
    // The parameter of an external command holds its number followed by the arguments. Without a
    // name for the number the text begins with X and the number.
    param(line, 8, "17(1)");
    EXPECT_EQ(show(line).rfind("X17", 0), 0u) << show(line);
    // Only the number inside the parameter is replaced. The arguments come back as "(1)", without
    // the number, which is read through getParamNumber instead.
    EXPECT_EQ(line.setExternalNumber(ctx, 23), 0);
    EXPECT_EQ(line.getParamNumber(ctx), 23);
    EXPECT_EQ(show(line).rfind("X23", 0), 0u) << show(line);
    handle shown;
    line.detokenizeParam(0, ctx, false, shown);  // the arguments stay
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.data()), size_t(shown.length())), "(1)");

    EXECservices s = EXECserviceTable();
    // Answering false means that this number has no name. Only 23 is known here, the number the
    // line was given above.
    s.external.commandName = [](int32_t n, strxxx& out) {
        if (n != 23)
            return false;
        out.set("Beep", 4, STRtagInternal);
        return true;
    };
    EXECsetServices(s);
    // The same line is shown again without being changed, so the name has to be looked up each
    // time it is shown.
    EXPECT_EQ(show(line).rfind("Beep", 0), 0u) << show(line);
    // Taken out again, so that later tests see numbers instead of "Beep".
    s.external.commandName = nullptr;
    EXECsetServices(s);
}

TEST_F(LineText, DescriptionModeShowsTheSyntax)
{
    // None of the options is set, yet description mode lists the labels, because it shows what the
    // command can take and not what this line holds.
    seqnrec2 line(279);
    line.descriptionMode = true;
    std::string text = show(line);
    // The name in style 2, every option label in style 3 in the bracketed form.
    EXPECT_EQ(text.rfind("\2Search list\1", 0), 0u);
    EXPECT_NE(text.find(" ([\3Option 1\1][,\3Option 2\1]"), std::string::npos) << text;
    EXPECT_NE(text.find("[,\3Option 5\1])"), std::string::npos) << text;

    seqnrec2 calc(1);
    calc.descriptionMode = true;
    // The texts are stored by kind of place, not by order in the name: 0 fills the reference's
    // place and 2 the parameter's.
    calc.placeholderTexts[0] = "field";
    calc.placeholderTexts[2] = "calculation";
    // The places of the name take the placeholder texts.
    EXPECT_EQ(show(calc), "\2Calculate \1field\2 as \1calculation\2\1");
}

TEST_F(LineText, NameRunsAndRunEntries)
{
    seqnrec2 line(1);
    param(line, 1, "2");
    ASSERT_TRUE(line.setRefA(hash(1)));
    std::vector<uint8_t> runs;
    show(line, &runs);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0], 1);
    // The ten characters of "Calculate " in style 1 make 1 + 10 * 8 = 81.
    EXPECT_EQ(runs[1], 1 | (10 << 3));  // "Calculate " up to its first place

    std::vector<uint8_t> r;
    std::string text(10, 'a');
    // The text has 10 characters, so the run starts at 11. Five bits count to 31 at most; a length
    // of 40 is therefore written as 0, and the closing entry stands at 11 + 40 = 51.
    SEQaddRun(text, r, 3, 0, 40);  // after the end; too long for 5 bits: closed by a style-0 entry
    EXPECT_EQ(r, (std::vector<uint8_t>{11, 3, 51, 0}));
    r.clear();
    // A start is kept in one byte, so a run that begins 300 characters after the text cannot be
    // stored and is left out whole.
    SEQaddRun(text, r, 2, 300, 4);  // beyond the 255th character: not written
    EXPECT_TRUE(r.empty());

    r.clear();
    // An empty text still gets its entry at the start handed in, with length 0.
    SEQnameRuns("", 7, r);
    EXPECT_EQ(r, (std::vector<uint8_t>{7, 3}));
    r.clear();
    // All 6 characters form a single run of style 3, because the quotes keep the "$" from opening
    // a run of its own.
    SEQnameRuns("'$x'+1", 1, r);  // a quoted "$" is no name
    EXPECT_EQ(r, (std::vector<uint8_t>{1, 3 | (6 << 3)}));
}

TEST_F(LineText, BreakBytesAndNameTexts)
{
    const int breaks[] = {1, 12, 26, 27, 30, 32, 35, 38, 39};
    for (int b : breaks)
        EXPECT_TRUE(SEQisBreakByte(uint8_t(b))) << b;
    // Most of these are direct neighbours of break bytes, such as 13, 25, 28, 31 and 40, so a
    // range drawn too wide is caught.
    const int others[] = {0, 13, 25, 28, 31, 36, 37, 40, 'a'};
    for (int b : others)
        EXPECT_FALSE(SEQisBreakByte(uint8_t(b))) << b;
    std::string s;
    SEQcommandName(10, s);
    EXPECT_EQ(s, "Begin reversible block");
    SEQcommandHelp(10, s);
    EXPECT_EQ(s, "Starts a block whose changes are undone when the method ends");
    // s still holds the help of command 10. A command without help must empty it.
    SEQcommandHelp(11, s);
    EXPECT_EQ(s, "");
    SEQtextHead(2642, s);
    EXPECT_EQ(s, "Calculate $ as $");
}

TEST_F(LineText, LayoutRows)
{
    // One layout is used for all the calls below, so each call has to reset what the row before it
    // filled in.
    SEQlayout l;
    SEQcommandLayout(145, 0, l);
    EXPECT_EQ(l.paramLabel, 2604);
    EXPECT_EQ(l.paramKind, 16);
    EXPECT_EQ(l.nameText, 2648);
    SEQcommandLayout(25, 0, l);  // shares the row of 18
    EXPECT_EQ(l.paramLabel, 2601);
    EXPECT_EQ(l.paramKind, 1);
    EXPECT_EQ(l.nameText, 2646);
    SEQcommandLayout(92, 0, l);
    EXPECT_EQ(l.numberAKind, 3);
    EXPECT_EQ(l.numberAHigh, 30000);
    EXPECT_EQ(l.classKinds[1], 2);
    SEQcommandLayout(379, 0, l);
    EXPECT_TRUE(l.refFrame1 && l.paramFrame && !l.refFrame2);
    SEQcommandLayout(1846, 0, l);
    EXPECT_EQ(l.nameText, 25271);
    EXPECT_TRUE(l.reverseOrder);
    EXPECT_EQ(l.classKinds[1], 16);
    EXPECT_EQ(l.paramKind, 4);
    SEQcommandLayout(20, 0, l);  // no row of its own: the name alone
    EXPECT_TRUE(l.valid);
    EXPECT_EQ(l.nameText, 2020);
    EXPECT_EQ(l.paramLabel, 0);
    SEQcommandLayout(9, 0, l);  // a row without a parameter part
    EXPECT_EQ(l.paramLabel, 0);
    EXPECT_EQ(l.optionLabels[0], 2621);
    // The row before had 2621 as its first option label. The 0 expected here shows that it was
    // cleared and that this command has radio labels instead.
    SEQcommandLayout(494, 0, l);
    EXPECT_GT(l.radioLabels[3], 0);
    EXPECT_EQ(l.optionLabels[0], 0);
    EXPECT_EQ(SEQcommandLabel(232), 3321);
    EXPECT_EQ(SEQcommandLabel(1), 3320);
}

TEST_F(LineText, CommentingOutALine)
{
    seqnrec2 line(22);
    param(line, 1, "1+2");
    // The line's shown text becomes the text of a comment line, so the command must be turned into
    // text before it is replaced by 145.
    EXPECT_EQ(SEQcommentOut(line, CLASSREF{}, ctx), 0);
    EXPECT_EQ(line.command(), 145);
    EXPECT_EQ(show(line), "; If 1+2");
    // A line that is already a comment is refused with 1, which prevents a second "; " from being
    // put in front.
    EXPECT_EQ(SEQcommentOut(line, CLASSREF{}, ctx), 1);
}

TEST_F(LineText, NamedTextLists)
{
    struct Case {
        std::string written;
        int result;
        int32_t value;
    };
    // The value is the place in the list counted from 1. Case and surrounding blanks do not
    // matter, but a word that is not in the list, or an empty one, answers 1.
    const Case cases[] = {{" bottom ", 0, 2}, {"LEFT SIDE", 0, 3}, {"top", 0, 1}, {"middle", 1, -5}, {"", 1, -5}};
    for (const Case& c : cases) {
        seqnrec2 line(1);
        line.setParam(0, 16, reinterpret_cast<const uint8_t*>(c.written.data()), int32_t(c.written.size()));
        // -5 is no place in the list, so it shows that the value is left alone when nothing
        // matches.
        int32_t v = -5;
        EXPECT_EQ(SEQmatchNamedText(line, ctx, 24101, v), c.result) << c.written;
        EXPECT_EQ(v, c.value) << c.written;
    }
}

}  // namespace

namespace {

TEST_F(LineText, ParameterZeroAsText)
{
    struct Case {
        const char* what;
        int kind;  // -1: no parameter
        std::string parameter;
        bool evaluate;
        std::string expected;
        bool tokens;  // name tokens handed back
    };
    // Only the name case hands back tokens, and its text stops ahead of the arguments:
    // "Other.go(1,2)" gives "Other.go". The same calculation gives "3" or "1+2" depending on
    // whether it is to be evaluated.
    const Case cases[] = {
        {"absent", -1, "", true, "", false},
        {"a calculation evaluated", 1, "1+2", true, "3", false},
        {"a calculation as written", 1, "1+2", false, "1+2", false},
        {"a name's head as written", 4, "Other.go(1,2)", false, "Other.go", true},
        {"text as typed", 16, "as is", false, "as is", false},
    };
    for (const Case& c : cases) {
        seqnrec2 line(40);
        if (c.kind >= 0)
            param(line, c.kind, c.parameter);
        // The output starts with old text, so the absent parameter proves that the text is
        // replaced and not added to.
        std::string out = "old";
        int32_t first = -1, second = -1;
        const uint8_t* tokens = nullptr;
        int32_t length = 0;
        EXPECT_EQ(SEQparamToText(line, c.evaluate, ctx, first, second, out, &tokens, &length), 0) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
        EXPECT_EQ(tokens != nullptr, c.tokens) << c.what;
        // The second position is the length of the text produced, 0 for an absent parameter and 8
        // for "Other.go".
        EXPECT_EQ(second, int32_t(out.size())) << c.what;
    }
}

TEST_F(LineText, AppendingAParameterWorksOutItsCalculations)
{
    seqnrec2 line(40);
    // Only the part in square brackets is calculated: [1+1] becomes 2, and "ab" stays as it is.
    param(line, 0, "ab[1+1]");
    std::string out = "x";
    EXPECT_EQ(line.appendParamText(ctx, out), 0);
    EXPECT_EQ(out, "xab2");
    seqnrec2 empty(40);
    // Here the text is added to what is there, unlike SEQparamToText, so a line without a
    // parameter leaves it unchanged and still answers 0.
    EXPECT_EQ(empty.appendParamText(ctx, out), 0);
    EXPECT_EQ(out, "xab2");
}

}  // namespace
