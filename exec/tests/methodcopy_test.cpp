// Copying methods and variables between classes of a real library, and the reference passes
// that keep every method line right while variables are removed, merged and moved.
#include "exec/tests/support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "calc/tokens.h"
#include "core/file.h"
#include "core/texts.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "exec/methodcopy.h"
#include "exec/recompile.h"
#include "library/classref.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/linktable.h"
#include "library/services.h"
#include "rows/recdef.h"

namespace {

using bytes = std::vector<uint8_t>;

// One byte holds both the marker bit 0x80 and the variable kind, so a kind must fit in seven bits:
// kind 121 gives 0xF9 and kind 127 gives 0xFF. In the token lists below, the byte after it is the
// column number.
constexpr uint8_t shortRef(int kind) { return uint8_t(0x80 | kind); }

class MethodCopy : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        APPregisterLayers();
        // Taken after APPregisterLayers so that the saved table already holds the method layer's
        // functions. Tests that install another table come back to this one, either midway or in
        // TearDown.
        saved = LIBserviceTable();
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        // mkdtemp writes the unique suffix over the six X characters in place, so it needs a
        // writable buffer. Each test gets a directory and a library of its own.
        std::string templ = root + "/copy-XXXXXX";
        dir = ::mkdtemp(templ.data());
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        std::string file = dir + "/C.LBS";
        ASSERT_EQ(lib.open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
    }
    void TearDown() override
    {
        lib.close();
        // Several tests install callbacks that capture their own local variables by reference.
        // Putting the saved table back keeps those callbacks from reaching the next test.
        LIBsetServices(saved);
        ExecTest::TearDown();
    }

    int32_t makeClass(const std::string& name, int kind)
    {
        int32_t number = 0;
        // An ASSERT macro needs a function returning void, so a failure is just recorded here and
        // the caller goes on with whatever number holds, 0 if createClass left it alone.
        EXPECT_EQ(lib.createClass(str255(name.c_str(), STRtagInternal), kind, number), 0);
        return number;
    }
    // A group of variables named as given ("" leaves a column free).
    static recdef* group(std::initializer_list<const char*> names)
    {
        int error = 0;
        // The caller gets a bare pointer. The tests hand it to a class format, a line block or an
        // INSTcode and do not release it themselves.
        recdef* d = RECDEFinit(error);
        int c = 0;
        for (const char* n : names) {
            ++c;
            // A free column is first defined in full under a placeholder name and cleared
            // afterwards, so it still takes up its number and the names after it keep their
            // positions.
            RECDEFsetColumnName(*d, c, str255(*n ? n : "gone", STRtagInternal));
            fftdesc type;
            type.type = 26;
            RECDEFsetColumnType(*d, c, type);
            if (!*n)
                RECDEFclearColumn(*d, c);
        }
        d->changed = 1;
        return d;
    }
    static std::vector<std::string> names(recdef* d)
    {
        std::vector<std::string> out;
        // Columns count from 1. A null group gives an empty list, because d is tested before its
        // column count is asked for.
        for (int c = 1; d && c <= RECDEFcolumnCount(d); ++c) {
            str255 n;
            RECDEFgetColumnName(*d, c, n);
            out.emplace_back(reinterpret_cast<const char*>(n.chars()), size_t(n.length()));
        }
        return out;
    }
    // The stored code of lines.
    static std::string codeOf(const std::vector<L>& lines)
    {
        handle block = methodOf(lines);
        // The size is passed explicitly because stored code can contain zero bytes, which would
        // end a plain C string copy early.
        return std::string(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
    }
    // Stores a method whose one line's parameter 0 is the calculation tokens given.
    static void putMethod(INSTFMT& f, int item, int method, const std::string& name, const bytes& calc)
    {
        // The leading 1 is the parameter's kind byte, which firstParam leaves out again: the
        // tokens {0xF9, 3} are stored as {1, 0xF9, 3} and read back as {0xF9, 3}.
        bytes raw{1};
        raw.insert(raw.end(), calc.begin(), calc.end());
        INSTcode code;
        code.bytes = codeOf({{.command = 40, .raw = raw}});
        // setLineData and setMethodName take no item or method number; they work on the position
        // chosen here, so this call must come before both.
        f.setPosition(item, method);
        // A failed ASSERT leaves this helper, not the test that called it, so the test runs on
        // with the method not stored.
        ASSERT_EQ(f.setLineData(code, false), 0);
        ASSERT_EQ(f.setMethodName(str255(name.c_str(), STRtagInternal)), 0);
    }
    // Parameter 0's tokens of line 1 of a method (its kind byte left out).
    static bytes firstParam(INSTFMT& f, int item, int method)
    {
        f.setPosition(item, method);
        INSTcode code;
        f.readCode(code, false);
        seqnrecbuf b;
        b.load(code.bytes, nullptr);
        seqnrec2 line;
        // Lines count from 1 while parameters count from 0. A method without a first line gives an
        // empty list, which makes the caller's comparison fail instead of reading through a null
        // pointer.
        if (!b.getEditLine(1, line))
            return {};
        int kind = 0;
        const uint8_t* d = nullptr;
        int32_t n = 0;
        line.readParam(0, kind, d, n);
        return d ? bytes(d, d + n) : bytes{};
    }
    static std::string methodName(INSTFMT& f, int item, int method)
    {
        str255 n;
        f.getMethodName(item, method, n);
        return std::string(reinterpret_cast<const char*>(n.chars()), size_t(n.length()));
    }

    std::string dir;
    tqappfile lib;
    LIBservices saved;
};

// Runs the operations through INSTFMT's own methods, first with an empty service table and then
// with the saved one. Without the method layer, export and move return 1 and the group stays
// whole. With it, a and b are dropped and the result is carried through an export and an import
// into a second class.
TEST_F(MethodCopy, TheClassFormatsOwnOperationsReachTheMethodLayerWhenItIsThere)
{
    int32_t number = makeClass("Vars", 7);
    int error = 0;
    INSTFMT f(&lib, number, error);
    ASSERT_EQ(error, 0);
    f.setClassVars(group({"a", "b", "c"}), true, true);
    putMethod(f, 0, 0, "$one", {shortRef(121), 3});
    std::string block;
    {
        // Without the method layer nothing is dropped, every variable counts as used and no
        // method block is made.
        LIBservices none;
        LIBsetServices(none);
        f.removeUnusedVariables(true, false, true, false);
        EXPECT_EQ(names(f.getClassVars(false)), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_TRUE(f.isVariableUsed(REFkindClassVar, 1, 0, 0));
        EXPECT_EQ(f.exportItem(block, 0, -1), 1);
        EXPECT_TRUE(block.empty());
        COPYmove move;
        move.kind = REFkindInstanceVar;
        move.create = true;
        fftdesc type;
        EXPECT_EQ(f.moveVariable(INSTFMTcontext(f), str255("a", STRtagInternal), type, move), 1);
        // Must come before the checks below, which expect real answers: with the empty table
        // isVariableUsed said true for column 1, which no method refers to.
        LIBsetServices(saved);
    }
    EXPECT_FALSE(f.isVariableUsed(REFkindClassVar, 1, 0, 0));
    EXPECT_TRUE(f.isVariableUsed(REFkindClassVar, 3, 0, 0));
    f.removeUnusedVariables(true, false, true, false);
    EXPECT_EQ(names(f.getClassVars(false)), (std::vector<std::string>{"c"}));
    // c moved from column 3 to column 1, so the stored pair {0xF9, 3} had to become {0xF9, 1}.
    // Without this rewrite the method would name a column that is gone.
    EXPECT_EQ(firstParam(f, 0, 0), (bytes{shortRef(121), 1}));
    ASSERT_EQ(f.exportItem(block, 0, -1), 0);
    int32_t other = makeClass("Other", 7);
    INSTFMT g(&lib, other, error);
    ASSERT_EQ(g.importItem(block, 0, -1), 0);
    EXPECT_EQ(names(g.getClassVars(false)), (std::vector<std::string>{"c"}));
    EXPECT_EQ(firstParam(g, 0, 0), (bytes{shortRef(121), 1}));
}

// The gaps close as a, c, d and f go: b moves from 2 to 1 and e from 5 to 2. Both methods are
// rewritten with the same mapping, also where one expression holds two references.
TEST_F(MethodCopy, UnusedClassVariablesGoAndTheRestAreRenumbered)
{
    int32_t number = makeClass("Vars", 7);
    int error = 0;
    INSTFMT f(&lib, number, error);
    ASSERT_EQ(error, 0);
    f.setGroupVars(REFkindClassVar, group({"a", "b", "c", "d", "e", "f"}), true, true);
    // Only b (2) and e (5) are used.
    putMethod(f, 0, 0, "$one", {shortRef(121), 2, TOKadd, shortRef(121), 5});
    putMethod(f, 0, 1, "$two", {shortRef(121), 5});
    INSTFMTremoveUnusedVariables(f, true, false, true, false);
    EXPECT_EQ(names(f.getGroupVars(REFkindClassVar, false)), (std::vector<std::string>{"b", "e"}));
    EXPECT_EQ(firstParam(f, 0, 0), (bytes{shortRef(121), 1, TOKadd, shortRef(121), 2}));
    EXPECT_EQ(firstParam(f, 0, 1), (bytes{shortRef(121), 2}));
    EXPECT_TRUE(INSTFMTisVariableUsed(f, REFkindClassVar, 2, 0, 0));
    // The group now has two columns, so this asks about a number past its end and has to get
    // false.
    EXPECT_FALSE(INSTFMTisVariableUsed(f, REFkindClassVar, 3, 0, 0));
}

// The numbers change twice on the way. The export keeps b and e, which become 1 and 2 inside the
// block; the import appends them after x, which makes them 2 and 3 in the target. Each step has to
// rewrite the tokens with its own mapping, or $m2 would end up on another variable.
TEST_F(MethodCopy, ExportCarriesTheUsedVariablesAndImportMergesThem)
{
    int32_t from = makeClass("From", 7);
    int32_t to = makeClass("To", 7);
    int error = 0;
    INSTFMT source(&lib, from, error);
    source.setGroupVars(REFkindClassVar, group({"a", "b", "c", "d", "e", "f"}), true, true);
    putMethod(source, 0, 0, "$m1", {shortRef(121), 2});
    putMethod(source, 0, 1, "$m2", {shortRef(121), 5});
    std::string block;
    // The -1 stands where a method number could and takes the whole item: $m1 and $m2 travel in
    // one block.
    ASSERT_EQ(INSTFMTexportItem(source, block, 0, -1), 0);
    {
        INSTFMT* detached = nullptr;
        ASSERT_EQ(CLIPunpackClassBlock(7, &lib, block, detached), 0);
        EXPECT_EQ(names((*detached).getGroupVars(REFkindClassVar, false)), (std::vector<std::string>{"b", "e"}))
            << "exactly the variables the methods use";
        EXPECT_EQ(firstParam(*detached, 0, 1), (bytes{shortRef(121), 2}));
        // The unpacked class format belongs to the caller, so the test deletes it once its
        // variables and methods are checked.
        delete detached;
    }
    EXPECT_EQ(names(source.getGroupVars(REFkindClassVar, false)).size(), 6u) << "the source keeps its own";

    INSTFMT target(&lib, to, error);
    target.setGroupVars(REFkindClassVar, group({"x"}), true, true);
    // Five old methods stand against two in the block. The first two are overwritten; the other
    // three show what becomes of methods without a counterpart.
    for (int m = 0; m < 5; ++m)
        putMethod(target, 0, m, "$old" + std::to_string(m), {shortRef(121), 1});
    ASSERT_EQ(INSTFMTimportItem(target, block, 0, -1), 0);
    EXPECT_EQ(names(target.getGroupVars(REFkindClassVar, false)), (std::vector<std::string>{"x", "b", "e"}));
    EXPECT_EQ(methodName(target, 0, 0), "$m1");
    EXPECT_EQ(methodName(target, 0, 1), "$m2");
    EXPECT_EQ(firstParam(target, 0, 0), (bytes{shortRef(121), 2}));
    EXPECT_EQ(firstParam(target, 0, 1), (bytes{shortRef(121), 3}));
    // The surplus methods keep their slots: the count stays 5, while methods 2 to 4 lose both name
    // and code.
    ASSERT_EQ(target.getMethodCount(0), 5);
    for (int m = 2; m < 5; ++m) {
        EXPECT_EQ(methodName(target, 0, m), "") << m;
        EXPECT_TRUE(target.isMethodEmpty(0, m, true)) << m;
    }
}

TEST_F(MethodCopy, DamagedBlocksAreRefusedWhole)
{
    int32_t from = makeClass("From", 7);
    int error = 0;
    INSTFMT source(&lib, from, error);
    putMethod(source, 0, 0, "$m1", {'1'});
    std::string block;
    ASSERT_EQ(INSTFMTexportItem(source, block, 0, -1), 0);
    // Three kinds of damage follow: the last 3 bytes missing, the first byte changed, and 4 bytes
    // added behind a complete block. The last one means that an import has to use up the block
    // exactly, not just find enough in it.
    std::string cut = block.substr(0, block.size() - 3);
    std::string foreign = block;
    foreign[0] = 'X';
    std::string longer = block + "junk";
    for (const std::string* bad : {&cut, &foreign, &longer}) {
        EXPECT_EQ(INSTFMTimportItem(source, *bad, 0, -1), COPYerrBadBlock);
        EXPECT_EQ(methodName(source, 0, 0), "$m1");
    }
    // An empty string, which is what an export without the method layer leaves behind, gets the
    // same error as a damaged block.
    EXPECT_EQ(INSTFMTimportItem(source, std::string(), 0, -1), COPYerrBadBlock);
}

TEST_F(MethodCopy, AnItemWithOnlyAnEmptyMethodEmptiesTheTarget)
{
    int32_t from = makeClass("Empty", 7);
    int32_t to = makeClass("Full", 7);
    int error = 0;
    INSTFMT source(&lib, from, error);
    source.setPosition(0, 0);
    INSTcode nothing;
    // Stores code without lines and sets no name, so the source's item 0 has a method 0 with
    // nothing in it.
    ASSERT_EQ(source.setLineData(nothing, false), 0);
    INSTFMT target(&lib, to, error);
    for (int m = 0; m < 5; ++m)
        putMethod(target, 0, m, "$m" + std::to_string(m), {'1'});
    INSTFMTcopyItemFrom(target, 0, source, 0);
    // Nothing with content remains after the copy and the count drops to 0. In the merging test
    // above, two filled methods come first and the count stays 5.
    EXPECT_EQ(target.getMethodCount(0), 0);
}

TEST_F(MethodCopy, InstanceVariablesBecomeClassVariablesWhereAKindHasNone)
{
    int32_t window = makeClass("Win", 2);
    int32_t code = makeClass("Code", 7);
    int error = 0;
    INSTFMT source(&lib, window, error);
    source.setGroupVars(REFkindInstanceVar, group({"count"}), true, true);
    putMethod(source, 0, 0, "$m", {shortRef(126), 1});
    INSTFMT target(&lib, code, error);
    target.setGroupVars(REFkindClassVar, group({"other"}), true, true);
    // The variable changes group and number at once: count, column 1 of the instance variables, is
    // appended after other as class variable 2, so {0xFE, 1} has to become {0xF9, 2}.
    INSTFMTcopyItemFrom(target, 0, source, 0);
    EXPECT_EQ(names(target.getGroupVars(REFkindClassVar, false)), (std::vector<std::string>{"other", "count"}));
    EXPECT_EQ(firstParam(target, 0, 0), (bytes{shortRef(121), 2}));
}

TEST_F(MethodCopy, AnUnmappedFileClassColumnBecomesHashVariable240)
{
    int32_t number = makeClass("Files", 7);
    int error = 0;
    INSTFMT f(&lib, number, error);
    // Column 3 of file class 5, column 4 of file class 6.
    putMethod(f, 0, 0, "$m", {shortRef(5), 3, TOKadd, shortRef(6), 4});
    klinktab t(LINKmapFileClasses, 0);
    // File class 6 gets an entry and 5 does not. The mapped reference becomes file class 9 and
    // keeps column 4; the unmapped one is replaced whole, class and column, by kind 100 number
    // 240. The operator between them stays in place.
    t.add(6, 9);
    ASSERT_EQ(f.remapReferences(&t, false), 0);
    EXPECT_EQ(firstParam(f, 0, 0), (bytes{shortRef(100), 240, TOKadd, shortRef(9), 4}));
    // A collecting pass sees the file classes and changes nothing.
    klinktab seen(LINKcollectFileClasses, 0);
    ASSERT_EQ(f.remapReferences(&seen, false), 0);
    // The collected table describes the code as the first pass left it: 9 is there because 6 was
    // rewritten, and 5 is gone because its reference no longer names a file class.
    EXPECT_TRUE(seen.holds(9));
    EXPECT_FALSE(seen.holds(5));
}

TEST_F(MethodCopy, ALocalCannotTakeTheNameOfAVariableOtherMethodsStillUse)
{
    int32_t number = makeClass("Move", 7);
    int error = 0;
    INSTFMT f(&lib, number, error);
    f.setGroupVars(REFkindClassVar, group({"total"}), true, true);
    putMethod(f, 0, 0, "$here", {shortRef(121), 1});
    putMethod(f, 0, 1, "$there", {shortRef(121), 1});
    std::vector<std::string> shown;
    // A copy of the current table with two functions replaced, so the method layer's other
    // services keep working while texts are captured and questions answered.
    LIBservices s = LIBserviceTable();
    s.showText = [&](const strxxx& t) {
        shown.emplace_back(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    };
    // Answers yes to whatever is asked, so the refusals below come from the move itself and not
    // from a declined question.
    s.askNoYes = [](const strxxx&) { return true; };
    LIBsetServices(s);
    // Both rounds have to fail with 1, because $there refers to total as well. What differs is the
    // text shown for each value of onlyFrom. Each round gets a new buffer and a new move, so no
    // state carries over.
    for (int32_t onlyFrom : {0, int(REFkindClassVar)}) {
        seqnrecbuf code;
        COPYmove move;
        move.kind = REFkindLocal;
        move.onlyFrom = onlyFrom;
        move.create = true;
        move.code = &code;
        move.item = 0;
        move.method = 0;
        fftdesc type;
        RECREF ctx = INSTFMTcontext(f);
        EXPECT_EQ(INSTFMTmoveVariable(f, ctx, str255("total", STRtagInternal), type, move), 1);
    }
    ASSERT_EQ(shown.size(), 2u);
    str255 used, usedTarget;
    RESloadStringConv(COPYtextStillUsed, used, STRtagInternal);
    RESloadStringConv(COPYtextStillUsedTarget, usedTarget, STRtagInternal);
    // Just the first ten characters are compared, because the shown text has the name of the group
    // worked into it; the next check looks for that name. The second text is compared whole.
    EXPECT_EQ(shown[0].substr(0, 10), std::string(reinterpret_cast<const char*>(used.chars()), 10));
    EXPECT_NE(shown[0].find("class variables"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], std::string(reinterpret_cast<const char*>(usedTarget.chars()), size_t(usedTarget.length())));
    EXPECT_EQ(firstParam(f, 0, 0), (bytes{shortRef(121), 1})) << "nothing moved";
    EXPECT_EQ(names(f.getGroupVars(REFkindClassVar, false)), (std::vector<std::string>{"total"}));
}

TEST_F(MethodCopy, AVariableOnlyOneMethodUsesMovesIntoItsLocals)
{
    int32_t number = makeClass("Move", 7);
    int error = 0;
    INSTFMT f(&lib, number, error);
    f.setGroupVars(REFkindClassVar, group({"keep", "total"}), true, true);
    putMethod(f, 0, 0, "$here", {shortRef(121), 2});
    putMethod(f, 0, 1, "$there", {shortRef(121), 1});
    LIBservices s = LIBserviceTable();
    s.askNoYes = [](const strxxx&) { return true; };
    LIBsetServices(s);
    // The move works on a loaded line buffer, so the stored code of $here is read into one first.
    // The renumbered line is then checked in that buffer, not in the library.
    f.setPosition(0, 0);
    INSTcode stored;
    f.readCode(stored, true);
    seqnrecbuf code;
    code.load(stored.bytes, nullptr);
    COPYmove move;
    move.kind = REFkindLocal;
    move.create = true;
    move.code = &code;
    move.method = 0;
    fftdesc type;
    RECREF ctx = INSTFMTcontext(f);
    ASSERT_EQ(INSTFMTmoveVariable(f, ctx, str255("total", STRtagInternal), type, move), 0);
    // number and changed are results that the move writes into its own argument: total is the
    // first local of the method, so its number is 1.
    EXPECT_EQ(move.number, 1);
    EXPECT_TRUE(move.changed);
    seqnrec2 line;
    ASSERT_TRUE(code.getEditLine(1, line));
    int kind = 0;
    const uint8_t* d = nullptr;
    int32_t n = 0;
    line.readParam(0, kind, d, n);
    EXPECT_EQ(bytes(d, d + n), (bytes{shortRef(127), 1}));
    // The column is cleared, not closed up. The other class variables keep their numbers, so
    // $there, which uses keep as number 1, needs no rewrite.
    EXPECT_EQ(names(f.getGroupVars(REFkindClassVar, false)), (std::vector<std::string>{"keep", ""}))
        << "the class variable's column is free now";
    recdef* locals = code.getVariables(false);
    EXPECT_EQ(names(locals), (std::vector<std::string>{"total"}));
    // A name the group has already is a duplicate when duplicates are refused (asked through the
    // class format, which the method layer serves).
    move.refuseDuplicate = true;
    EXPECT_EQ(f.moveVariable(ctx, str255("total", STRtagInternal), type, move), COPYerrDuplicate);
}

TEST_F(MethodCopy, RemovingUnusedLocalsRenumbersTheLines)
{
    seqnrecbuf b;
    b.load(codeOf({{.command = 40, .raw = {1, shortRef(127), 3}}}), group({"a", "b", "c"}));
    RECREF ctx;
    // The result tells whether a local was dropped. Here a and b go, c moves from 3 to 1 and the
    // line follows; the second call below finds c still in use and returns false.
    EXPECT_TRUE(b.removeUnusedLocals(ctx, true));
    EXPECT_EQ(names(b.getVariables(false)), (std::vector<std::string>{"c"}));
    seqnrec2 line;
    ASSERT_TRUE(b.getEditLine(1, line));
    int kind = 0;
    const uint8_t* d = nullptr;
    int32_t n = 0;
    line.readParam(0, kind, d, n);
    EXPECT_EQ(bytes(d, d + n), (bytes{shortRef(127), 1}));
    EXPECT_FALSE(b.removeUnusedLocals(ctx, true)) << "nothing more to drop";
}

TEST_F(MethodCopy, MergingLocalsRenumbersTheOtherBlock)
{
    seqnrecbuf mine, other;
    mine.setVariables(group({"a", "b"}), true, true);
    other.load(codeOf({{.command = 40, .raw = {1, shortRef(127), 1, TOKadd, shortRef(127), 2}}}), group({"b", "z"}));
    RECREF ctx;
    // Variables are matched by name: other's b is found as number 2 and z is appended as 3, and
    // both blocks end with the same group. The line's numbers 1 and 2 become 2 and 3, so each
    // reference must be changed once; replacing 1 by 2 and then 2 by 3 over the whole line would
    // leave both at 3.
    ASSERT_EQ(mine.mergeVariables(ctx, other), 0);
    EXPECT_EQ(names(mine.getVariables(false)), (std::vector<std::string>{"a", "b", "z"}));
    EXPECT_EQ(names(other.getVariables(false)), (std::vector<std::string>{"a", "b", "z"}));
    seqnrec2 line;
    ASSERT_TRUE(other.getEditLine(1, line));
    int kind = 0;
    const uint8_t* d = nullptr;
    int32_t n = 0;
    line.readParam(0, kind, d, n);
    EXPECT_EQ(bytes(d, d + n), (bytes{shortRef(127), 2, TOKadd, shortRef(127), 3}));
}

TEST_F(MethodCopy, RecompilingWritesBackOnlyAClassThatCompiled)
{
    std::vector<std::string> trace;
    LIBservices s = LIBserviceTable();
    s.traceLine = [&](const strxxx& t) {
        trace.emplace_back(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    };
    LIBsetServices(s);
    int32_t number = makeClass("Calc", 7);
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        f.setGroupVars(REFkindClassVar, group({"a"}), true, true);
        putMethod(f, 0, 0, "$m", {shortRef(121), 1, TOKadd, '1'});
        // The class is saved and, with the end of this scope, its format object is gone before the
        // recompile, which reaches the class through the library and its number alone.
        f.saveClass(true);
    }
    CLASSREF ref;
    ref.library = &lib;
    ref.number = number;
    EXPECT_EQ(CLASSREFrecompile(ref), 0);
    EXPECT_TRUE(trace.empty());
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        EXPECT_EQ(firstParam(f, 0, 0), (bytes{shortRef(121), 1, TOKadd, '1'}));
        // A second method names a class variable the class does not have: it no longer compiles.
        putMethod(f, 0, 1, "$gone", {shortRef(121), 9});
        f.saveClass(true);
    }
    EXPECT_NE(CLASSREF::recompile(ref), 0) << "the library's class reference reaches the same work";
    // The successful recompile left the trace empty, so this single entry belongs to the failed
    // one. It begins with the failure text and names the class.
    ASSERT_EQ(trace.size(), 1u);
    str255 head;
    RESloadStringConv(RECOMPILEtextFailed, head, STRtagInternal);
    EXPECT_EQ(trace[0].substr(0, size_t(head.length())),
              std::string(reinterpret_cast<const char*>(head.chars()), size_t(head.length())));
    EXPECT_NE(trace[0].find("Calc"), std::string::npos);
    int error = 0;
    INSTFMT f(&lib, number, error);
    EXPECT_EQ(firstParam(f, 0, 0), (bytes{shortRef(121), 1, TOKadd, '1'})) << "not written back";

    // A system table other than #STYLES and #ICONS is written back as it is.
    int32_t table = makeClass("#MASKS", 13);
    ref.number = table;
    EXPECT_EQ(CLASSREFrecompile(ref), 0);
}

}  // namespace

namespace {

TEST_F(MethodCopy, ACommentNamingAMethodBecomesItsFirstLine)
{
    int32_t number = makeClass("Expand", 7);
    int error = 0;
    {
        INSTFMT f(&lib, number, error);
        putMethod(f, 0, 0, "$inner", {shortRef(127), 2});
        f.setPosition(0, 0);
        INSTcode code;
        // putMethod stores no locals, so the code is read back, given its variables and stored
        // again. The reference to local 2 then means q.
        f.readCode(code, false);
        code.variables = group({"p", "q"});
        ASSERT_EQ(f.setLineData(code, true), 0);
    }
    RECREF ctx;
    ctx.initLibClass(&lib, number);
    seqnrecbuf block;
    block.setVariables(group({"q"}), true, true);
    seqnrec2 comment(145);
    // The blanks around the name are deliberate: the method has to be found without them.
    const std::string text = " $inner ";
    comment.setParam(0, 16, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    ASSERT_EQ(comment.expandCommentLine(ctx, block), 0);
    EXPECT_EQ(comment.command(), 40);
    int kind = 0;
    const uint8_t* d = nullptr;
    int32_t n = 0;
    comment.readParam(0, kind, d, n);
    EXPECT_EQ(bytes(d, d + n), (bytes{shortRef(127), 1})) << "q is the block's first local";
    // q is already in the block, so reference 2 becomes 1 there, while p is appended although the
    // expanded line does not use it.
    EXPECT_EQ(names(block.getVariables(false)), (std::vector<std::string>{"q", "p"}));

    // Each of these lines has to return 1: a name that no method has, a text of blanks, and a
    // command other than 145 even though its text names a real method.
    struct row {
        uint16_t command;
        std::string text;
    } rows[] = {{145, "$nothing"}, {145, "   "}, {40, "$inner"}};
    for (const row& r : rows) {
        seqnrec2 line(r.command);
        line.setParam(0, 16, reinterpret_cast<const uint8_t*>(r.text.data()), int32_t(r.text.size()));
        EXPECT_EQ(line.expandCommentLine(ctx, block), 1) << r.text;
    }
}

}  // namespace
