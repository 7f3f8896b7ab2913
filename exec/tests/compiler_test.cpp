// The method text compiler: templates, the recognition of lines (names, options, references,
// calculations, comments), bad lines in both modes, whole texts (continuation, the 240-line
// limit, the second pass) and the class it writes; every text form of a line reads back to the
// same line.
#include "exec/compiler.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "calc/valueref.h"
#include "core/file.h"
#include "exec/lineedit.h"
#include "exec/linereader.h"
#include "exec/linetext.h"
#include "exec/methodblock.h"
#include "exec/methodcall.h"
#include "exec/tests/support.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

class Compiler : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        APPregisterLayers();
        INSTFMT2freeTables();
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        std::string templ = root + "/compiler-XXXXXX";
        dir = ::mkdtemp(templ.data());
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        std::string file = dir + "/C.LBS";
        ASSERT_EQ(lib.open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        ASSERT_EQ(lib.createClass(str255("Code", STRtagInternal), 7, number), 0);
        call = methodcall::initForClass(&lib, number, 0, 0);
        ctx = call->contextRecord;
    }
    void TearDown() override
    {
        delete call;
        lib.close();
        ExecTest::TearDown();
    }
    // One line parsed: its error text (empty when it fit) into error.
    int parse(const std::string& text, seqnrec2& line, std::string& error, bool strict = false)
    {
        error.clear();
        handle block;
        COMPresult result;
        seqnrecbuf buffer;
        seqnrec2 last;
        int r = INSTFMT2compileLines(ctx, text, !strict, buffer, result, &last);
        line.copyFrom(last);
        error = result.errorText;
        return r;
    }
    std::string show(seqnrec& line)
    {
        std::string text;
        line.lineToText(CLASSREF{&lib, number}, ctx, text, nullptr, false);
        return text;
    }
    // The text of a line read back, as shown again.
    std::string roundTrip(const std::string& text, std::string* error = nullptr)
    {
        seqnrec2 line;
        std::string e;
        parse(text, line, e, true);
        if (error)
            *error = e;
        return show(line);
    }

    std::string dir;
    tqappfile lib;
    int32_t number = 0;
    methodcall* call = nullptr;
    RECREF ctx;
};

TEST(CompilerTexts, ChecksOfTextsAndOptionNames)
{
    struct Case {
        int kind;
        const char* text;
        bool passes;
    };
    const Case cases[] = {
        {1, "1+2", true},   {1, "'open", false},    {1, "\"a\" + 'b'", true}, {1, "(1+2", false},
        {1, "1+2)", false}, {1, "{1+2", false},     {1, "'(' + \")\"", true}, {0, "'anything (", true},
        {16, "{", true},    {2, "#1", true},        {2, "lv name", true},     {2, "$cinst.$name", true},
        {2, "a+b", false},  {2, "list(1,2)", true}, {2, "list(1,2", false},   {2, "a[1+", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(INSTFMT2checkText(c.kind, c.text), c.passes) << c.kind << " " << c.text;
    EXPECT_EQ(INSTFMT2dropAccelerators("&Backwards"), "Backwards");
    EXPECT_EQ(INSTFMT2dropAccelerators("A && B"), "A & B");
    EXPECT_TRUE(INSTFMT2wordsEqual("from  current LINE", "From current line"));
    EXPECT_FALSE(INSTFMT2wordsEqual("from current", "From current line"));
    EXPECT_FALSE(INSTFMT2wordsEqual("", ""));
    EXPECT_TRUE(INSTFMT2isTextCommand(1) && INSTFMT2isTextCommand(499) && INSTFMT2isTextCommand(1999));
    EXPECT_FALSE(INSTFMT2isTextCommand(0) || INSTFMT2isTextCommand(500) || INSTFMT2isTextCommand(2000));
    // Words: control characters separate like spaces, and a ";" ends a word with it.
    std::string line = " \tcalc;;note  x\x01y ";
    std::vector<std::string> words;
    size_t cursor = 0;
    for (std::string w; INSTFMT2readWord(line, cursor, w, true);)
        words.push_back(w);
    EXPECT_EQ(words, (std::vector<std::string>{"CALC;", ";", "NOTE", "X", "Y"}));
    cursor = 0;
    std::string word = "stale";
    EXPECT_FALSE(INSTFMT2readWord(" \t ", cursor, word, false));
    EXPECT_TRUE(word.empty());
}

TEST_F(Compiler, TemplatesFromTheDescriptors)
{
    struct Case {
        int command;
        bool nameOnly;
        const char* expected;
    };
    const Case cases[] = {
        {1, false, "Calculate %F as %C %K"},
        {1, true, "Calculate $ as $"},
        {20, false, "If flag true %K"},
        {22, false, "If %C %K"},
        {145, false, "; %C %K"},
        {3, false, "Set port name %E %K"},
        {124, false, "Clear range %F to %G %K"},
        {279, false, "Search list %B %K"},
        {59, false, "Run program %C Returns %F %B %K"},
        {169, false, "For %F %C %K"},
        {171, false, "For each line in list %B %C %K"},
        {392, false, "Watch variables %D %E %K"},
        {999, false, ""},
    };
    for (const Case& c : cases) {
        std::string t;
        INSTFMT2buildTemplate(c.command, c.nameOnly, t);
        EXPECT_EQ(t, c.expected) << c.command;
    }
}

TEST_F(Compiler, LinesReadBackToTheirText)
{
    // Each text is the one the line shows (calculations without the spaces the tokens drop):
    // parsing it and showing the line gives it back.
    const char* texts[] = {
        "Calculate #1 as 5+1",
        "Calculate #2 as 'a b'+\"c\"",
        "If flag true",
        "If #1=2",
        "Else If #1>2",
        "Else",
        "End If",
        "; a note: with words",
        "Set port name {abc}",
        "Clear range #2 to #3",
        "Search list (Option 2,Option 5)",
        "Run program evOK",
        "Run program evOK Returns #3",
        "For #1 from 1 to 10 step 2",
        "For each line in list from 1 to #LN step 1",
        "For each line in list (Backwards) from #LN to 1 step 1",
        "Repeat",
        "Until #1>3",
        "Break to end of loop",
        "Calculate #1 as 1     ;; a comment",
        "Switch #1",
        "Case 1,2",
        "Case 'b',#2+1",
        "Case 3     ;; a comment",
        "Default",
        "End Switch",
    };
    for (const char* t : texts) {
        std::string error;
        EXPECT_EQ(roundTrip(t, &error), t) << error;
        EXPECT_EQ(error, "") << t;
    }
}

TEST_F(Compiler, ALoopWithoutItsStepCountsByOne)
{
    // The step may be left out where the line ends; it shows as the step of 1 it takes. Any
    // other piece of the phrase left out is still refused.
    const char* cases[][2] = {
        {"For #1 from 1 to 10", "For #1 from 1 to 10 step 1"},
        {"For #1 from 1 to #2+1     ;; a comment", "For #1 from 1 to #2+1 step 1     ;; a comment"},
        {"For each line in list (Backwards) from #LN to 1", "For each line in list (Backwards) from #LN to 1 step 1"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(roundTrip(c[0], &error), c[1]) << error;
        EXPECT_EQ(error, "") << c[0];
    }
    for (const char* bad : {"For #1 from 1", "For #1 from 1 to", "For #1 from 1 to 10 step"}) {
        std::string error;
        roundTrip(bad, &error);
        EXPECT_NE(error, "") << bad;
    }
}

TEST_F(Compiler, CallsTakeTheirReturnFieldAfterReturns)
{
    // Each call form with and without its return field: the command it becomes, the field it
    // returns into, and the text it shows (which reads back to the same line).
    struct Case {
        const char* text;
        int command;
        bool returns;
        const char* shown;
    };
    const Case cases[] = {
        {"Do method double (21) Returns #1", 76, true, nullptr},
        {"Do method finish", 76, false, nullptr},
        {"Call method Account/$deposit (100) Returns #1", 497, true, nullptr},
        {"Call method finish", 497, false, nullptr},
        {"Do $cinst.$double(4) Returns #1", 496, true, "Do $cinst.$double (4) Returns #1"},
        {"Do $greet()", 496, false, "Do $greet"},
        {"Do 1+2 Returns #1", 1827, true, nullptr},
        {"Do inherited Returns #1", 472, true, nullptr},
        {"Do inherited", 472, false, nullptr},
        {"Do built-in Returns #1", 357, true, nullptr},
    };
    for (const Case& c : cases) {
        seqnrec2 line;
        std::string error;
        ASSERT_EQ(parse(c.text, line, error, true), 0) << c.text << ": " << error;
        EXPECT_EQ(line.command(), c.command) << c.text;
        FVALREF ref;
        line.readRefA(ctx, ref);
        EXPECT_EQ(!ref.isNull(), c.returns) << c.text;
        if (c.returns) {
            EXPECT_EQ(ref.getKind(), REFkindHash) << c.text;
        }
        std::string shown = show(line);
        EXPECT_EQ(shown, c.shown ? c.shown : c.text) << c.text;
        EXPECT_EQ(roundTrip(shown), shown) << c.text;
    }
}

TEST_F(Compiler, ANotationCallOfAnotherObjectIsACalculation)
{
    // Only the running instance's methods are notation calls; any other path is evaluated.
    for (const char* text : {"Do $clib.$name", "Do $cinst.$name.$len()", "Do $cinst", "Do $1x()"}) {
        seqnrec2 line;
        std::string error;
        parse(text, line, error, true);
        EXPECT_NE(line.command(), 496) << text;
    }
}

TEST_F(Compiler, MethodsOfTheCurrentTaskCompileWhereNoTaskRuns)
{
    // The task's class is known only when the line runs; a name that is no member of any task
    // still fails then, not here.
    for (const char* text : {"Do $ctask.$log('x')", "Calculate #S1 as $ctask.$greet()", "Do $ctask.$name"}) {
        seqnrec2 line;
        std::string error;
        EXPECT_EQ(parse(text, line, error, true), 0) << text << ": " << error;
    }
}

TEST_F(Compiler, WhatTheLinesHold)
{
    seqnrec2 line;
    std::string error;
    ASSERT_EQ(parse("Search list (option 2, Option   5,)", line, error), 0) << error;
    EXPECT_EQ(line.command(), 279);
    EXPECT_TRUE(line.hasOption(2) && line.hasOption(5));
    EXPECT_FALSE(line.hasOption(1) || line.hasOption(3));

    ASSERT_EQ(parse("calculate #4 as 7", line, error), 0);  // names without regard to case
    FVALREF ref;
    line.readRefA(ctx, ref);
    EXPECT_EQ(ref.getKind(), REFkindHash);
    EXPECT_EQ(ref.getNumber(), 4);
    fldval v;
    ASSERT_EQ(line.evalParam(0, ctx, v), 0);
    EXPECT_EQ(v.getLong(), 7);

    ASSERT_EQ(parse("Calculate #1 as 2 ;; note", line, error), 0);
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(1, kind, data, length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(length)), "note");

    ASSERT_EQ(parse("", line, error), 0);
    EXPECT_EQ(line.command(), 0);
}

TEST_F(Compiler, BadLinesInEitherMode)
{
    struct Case {
        const char* what;
        const char* text;
        int error;
    };
    const Case cases[] = {
        {"unknown first word", "Frobnicate the #1", COMPerrNoCommand},
        {"option that matches none", "Search list (Option 9)", COMPerrNoFit},
        {"unclosed quote", "Calculate #1 as 'abc", COMPerrNoFit},
        {"unknown variable", "Calculate nosuchname as 1", COMPerrNoFit},
        {"text left over", "Else otherwise", COMPerrNoFit},
    };
    for (const Case& c : cases) {
        str255 message;
        ERRgetText(c.error, nullptr, message);
        std::string expected = textOf(message) + ": " + c.text;
        // Keep-bad-lines: a comment holding the line; the error text is kept.
        seqnrec2 line;
        std::string error;
        EXPECT_EQ(parse(c.text, line, error), 1) << c.what;
        EXPECT_EQ(line.command(), 145) << c.what;
        EXPECT_EQ(show(line), std::string("; ") + c.text) << c.what;
        EXPECT_EQ(error, expected) << c.what;
        // Strict: the line is a line of 388 holding the error text, and is not stored.
        seqnrec2 strict;
        std::string strictError;
        EXPECT_EQ(INSTFMT2parseLine(ctx, c.text, strict, strictError, 1), 0) << c.what;
        EXPECT_EQ(strict.command(), 388) << c.what;
        EXPECT_EQ(strictError, expected) << c.what;
        std::string held;
        strict.getParamText(ctx, message);
        EXPECT_EQ(textOf(message), expected.substr(0, 255)) << c.what;
        seqnrecbuf buffer;
        COMPresult result;
        EXPECT_EQ(INSTFMT2compileLines(ctx, std::string("Repeat\r") + c.text + "\rUntil #1", false, buffer, result), 1)
            << c.what;
        EXPECT_EQ(result.errorText, expected) << c.what;
        EXPECT_EQ(result.errorLine, 2) << c.what;
        EXPECT_EQ(result.lines, 1) << c.what;  // the lines before the failing one
    }
}

TEST_F(Compiler, ALineThatFitsNoCommandNamesTheWordAtFault)
{
    struct Case {
        const char* text;
        const char* message;
        int column;
    };
    const Case cases[] = {
        {"Frobnicate the #1", "\"Frobnicate\" names no command", 1},
        {"Search lsit (Option 1)", "\"Search lsit\" names no command", 1},
        {"Calculate nosuchname as 1", "\"nosuchname\" is not a variable, column or constant known here", 11},
        {"Calculate #1 as 2 *", "The calculation does not parse at \"*\": An operator or an operand is missing.", 19},
        {"Calculate #1 as (2", "The calculation does not parse at \"(2\": A parenthesis is not closed.", 17},
        {"Search list (Option 1, Option 9)", "\"Option 9\" is not an option of this command", 24},
        // A value to find is no option: the name with it would read as a call, not the column.
        {"Find first for #1 (#2)", "\"#2\" is not an option of this command", 20},
        {"Watch variables Third 1", "\"Third\" is not one of the values this command takes", 17},
        {"Quit program at once", "\"at\" is not expected here", 14},
        // A loop's phrase is rewritten before the match: the word is found in the line as written.
        {"For #1 from 1 to #nosuch step 1", "The calculation does not parse at \"#nosuch\"", 18},
        // Do has two forms of one name: the one its look further refuses (the call of a method of
        // the instance) says less than the calculation's own error.
        {"Do $cinst.$name.$set(#nosuch)", "The calculation does not parse at \"#nosuch\"", 22},
        {"Do $cinst.$name.$set(1 +)", "The calculation does not parse at \"+\"", 24},
    };
    for (const Case& c : cases) {
        seqnrec2 line;
        std::string error;
        COMPdetail detail;
        EXPECT_EQ(INSTFMT2parseLine(ctx, c.text, line, error, 1, &detail), 0) << c.text;
        EXPECT_EQ(line.command(), 388) << c.text;
        EXPECT_EQ(detail.message.substr(0, std::strlen(c.message)), c.message) << c.text;
        EXPECT_EQ(detail.column, c.column) << c.text << ": " << detail.message;
    }
    // In a text, the word's place is its line and column there, also on a continued line.
    seqnrecbuf buffer;
    COMPresult result;
    EXPECT_EQ(INSTFMT2compileLines(ctx, "Repeat\r\rCalculate #1 as 1 + &\r  2 + + 3\rUntil #1", false, buffer, result),
              1);
    EXPECT_EQ(result.sourceLine, 4);
    EXPECT_EQ(result.sourceColumn, 5);
    EXPECT_EQ(result.detail.substr(0, 37), "The calculation does not parse at \"+\"");
}

TEST_F(Compiler, TheConversionOfOneLineIsStrict)
{
    // The single-line conversion (a method editor's) answers an error; the line parse in strict
    // mode makes the 388 line.
    handle block;
    EXPECT_NE(INSTFMT2textToLines(str255("Frobnicate", STRtagInternal), CLASSREF{&lib, number}, block), 0);
    EXPECT_EQ(INSTFMT2textToLines(str255("Calculate #1 as 3", STRtagInternal), CLASSREF{&lib, number}, block), 0);
    seqnrecbuf b;
    b.block.copyFrom(block);
    b.indexLines();
    EXPECT_EQ(b.lineCount(), 1);

    seqnrec2 line(40);
    EXPECT_TRUE(line.parseText(str255("Calculate #2 as 9", STRtagInternal), CLASSREF{&lib, number}));
    EXPECT_EQ(line.command(), 1);
    EXPECT_FALSE(line.parseText(str255("Nothing known", STRtagInternal), CLASSREF{&lib, number}));
    EXPECT_EQ(line.command(), 1);
}

TEST_F(Compiler, WholeTexts)
{
    seqnrecbuf buffer;
    COMPresult result;
    // "&" joins a line to the next; CR, LF and CR LF all end lines; a last empty line is dropped.
    ASSERT_EQ(INSTFMT2compileLines(ctx, "Calculate #1 as 1 + &\r\n   2 &  \n + 3\r\rRepeat\n", true, buffer, result), 0)
        << result.errorText;
    EXPECT_EQ(result.lines, 3);
    buffer.indexLines();
    seqnrec2 line;
    ASSERT_TRUE(buffer.getEditLine(1, line));
    EXPECT_EQ(show(line), "Calculate #1 as 1+2+3");
    ASSERT_TRUE(buffer.getEditLine(2, line));
    EXPECT_EQ(line.command(), 0);  // an empty line inside the text stays

    // 240 lines compile; a 241st is refused whole.
    std::string text;
    for (int n = 0; n < 240; ++n)
        text += "Calculate #1 as " + std::to_string(n) + "\r";
    EXPECT_EQ(INSTFMT2compileLines(ctx, text, true, buffer, result), 0);
    EXPECT_EQ(result.lines, 240);
    EXPECT_EQ(INSTFMT2compileLines(ctx, text + "Repeat", true, buffer, result), COMPerrTooManyLines);
    str255 message;
    ERRgetText(COMPerrTooManyLines, nullptr, message);
    EXPECT_EQ(result.errorText, textOf(message));
    EXPECT_EQ(result.errorLine, 241);
}

TEST_F(Compiler, ALocalDeclaredLaterCompilesInTheSecondPass)
{
    seqnrecbuf buffer;
    COMPresult result;
    ASSERT_EQ(INSTFMT2compileLines(ctx, "Calculate counter as 5\rLocal variable counter", false, buffer, result), 0)
        << result.errorText;
    EXPECT_EQ(result.lines, 2);
    buffer.indexLines();
    seqnrec2 line;
    ASSERT_TRUE(buffer.getEditLine(1, line));
    FVALREF ref;
    line.readRefA(ctx, ref);
    EXPECT_EQ(ref.getKind(), REFkindLocal);
    EXPECT_EQ(ref.getNumber(), 1);
}

// Method 0 of a class as stored: its code, and its lines indexed.
void readMethodZero(tqappfile& lib, int32_t number, INSTcode& code, seqnrecbuf& b)
{
    int error = 0;
    INSTFMT format(&lib, number, error);
    ASSERT_EQ(error, 0);
    format.setPosition(0, 0);
    format.readCode(code, true);
    b.block.setSize(int32_t(code.bytes.size()));
    memcpy(b.block.data(), code.bytes.data(), code.bytes.size());
    b.indexLines();
}

TEST_F(Compiler, TheTextBecomesMethodZeroOfACacheClass)
{
    CLASSREF made;
    COMPresult result;
    std::string text = "Local variable total\rCalculate total as 2\rFrobnicate\r";
    ASSERT_EQ(INSTFMT2compileText(&lib, STRtagInternal, text, made, result, nullptr, nullptr, nullptr, true), 1);
    ASSERT_TRUE(tqappfile::isCacheOnlyNumber(made.number));
    EXPECT_EQ(made.library, &lib);
    {
        INSTcode code;
        seqnrecbuf b;
        readMethodZero(lib, made.number, code, b);
        EXPECT_EQ(b.lineCount(), 3);
        seqnrec2 line;
        ASSERT_TRUE(b.getEditLine(3, line));
        EXPECT_EQ(line.command(), 145);
        ASSERT_NE(code.variables, nullptr);
        ASSERT_EQ(RECDEFcolumnCount(code.variables), 1);
        str255 name;
        RECDEFgetColumnName(*code.variables, 1, name);
        EXPECT_EQ(textOf(name), "total");
    }
    lib.dropClass(made.number);

    // Strict: nothing but the error.
    CLASSREF none;
    EXPECT_EQ(
        INSTFMT2compileText(&lib, STRtagInternal, "Repeat\rFrobnicate", none, result, nullptr, nullptr, nullptr, false),
        1);
}

// A line declaring an instance variable compiles without an instance: the name goes into the
// class's instance variables (once), and the lines after it name that variable.
TEST_F(Compiler, AnInstanceVariableDeclaredByALineJoinsTheClass)
{
    CLASSREF made;
    COMPresult result;
    std::string text = "Instance variable iSeen\rCalculate iSeen as 2\rInstance variable iSeen\r";
    ASSERT_EQ(INSTFMT2compileText(&lib, STRtagInternal, text, made, result, nullptr, nullptr, nullptr, false), 0)
        << result.errorText;
    recdef* def = INSTclassVariableDef(&lib, made.number, REFkindInstanceVar);
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(RECDEFcolumnCount(def), 1);
    str255 name;
    RECDEFgetColumnName(*def, 1, name);
    EXPECT_EQ(textOf(name), "iSeen");
    RECDEFdelete(def);
    {
        INSTcode code;
        seqnrecbuf b;
        readMethodZero(lib, made.number, code, b);
        seqnrec2 line;
        ASSERT_TRUE(b.getEditLine(2, line));
        FVALREF ref;
        line.readRefA(ctx, ref);
        EXPECT_EQ(ref.getKind(), REFkindInstanceVar);
        EXPECT_EQ(ref.getNumber(), 1);
    }
    lib.dropClass(made.number);
}

TEST_F(Compiler, HostileLinesEndQuickly)
{
    // Many words in front of a calculation that never fits: the search gives up, the line is bad.
    std::string text = "Calculate #1 as";
    for (int n = 0; n < 2000; ++n)
        text += " (1";
    seqnrec2 line;
    std::string error;
    EXPECT_EQ(parse(text, line, error), 1);
    EXPECT_EQ(line.command(), 145);
    // A comment line whose text is all comment marks.
    // A long calculation of many words fits.
    std::string sum = "Calculate #1 as 1";
    for (int n = 0; n < 400; ++n)
        sum += " + 1";
    EXPECT_EQ(parse(sum, line, error), 0) << error;
    EXPECT_EQ(line.command(), 1);
    fldval v;
    ASSERT_EQ(line.evalParam(0, ctx, v), 0);
    EXPECT_EQ(v.getLong(), 401);
    std::string junk(5000, ';');
    EXPECT_EQ(parse(junk, line, error), 0);
    EXPECT_EQ(line.command(), 145);
}

}  // namespace

namespace {

TEST_F(Compiler, TheModelGivesItsVariables)
{
    // The model's class variables are known to the text; a name it lacks is not.
    int error = 0;
    recdef* def = RECDEFinit(error);
    ASSERT_NE(def, nullptr);
    RECDEFsetColumnName(*def, 1, str255("cTotal", STRtagInternal));
    fftdesc type;
    type.type = fftInteger;
    RECDEFsetColumnType(*def, 1, type);
    ASSERT_EQ(INSTstoreClassVariableDef(&lib, number, REFkindClassVar, *def), 0);
    RECDEFdelete(def);
    CLASSREF model{&lib, number};
    CLASSREF made;
    COMPresult result;
    EXPECT_EQ(INSTFMT2compileText(&lib, STRtagInternal, "Calculate cTotal as 4", made, result, &model, nullptr, nullptr,
                                  false),
              0)
        << result.errorText;
    ASSERT_NE(made.number, 0);
    recdef* copied = INSTclassVariableDef(&lib, made.number, REFkindClassVar);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(copied), 1);
    RECDEFdelete(copied);
    lib.dropClass(made.number);
    CLASSREF none;
    EXPECT_EQ(INSTFMT2compileText(&lib, STRtagInternal, "Calculate cTotal as 4", none, result, nullptr, nullptr,
                                  nullptr, false),
              1);
    EXPECT_NE(none.number, 0);  // the lines before the failing one are its method
    lib.dropClass(none.number);
}

}  // namespace
