// Method items over a real library whose methods are compiled as a library build compiles them:
// the method group of a class lists and finds them, and an item renames, describes, copies,
// reads and replaces a method, shows its local variables and adds and removes its lines. A
// locked class keeps its methods as they are.
#include <memory>
#include <string>

#include "library/classref.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "notation/methoditem.h"
#include "notation/methodlineitem.h"
#include "notation/tests/libfixture.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "notation/tokenreader.h"
#include "core/threadrec.h"
#include "rows/recdef.h"

namespace {

constexpr int idMethods = 153;
constexpr int idMethodText = 490;
constexpr int idLines = 587;
constexpr int idLocalDefs = 492;
constexpr int idIdent = 440;
constexpr int idLineText = 444;

class MethodItems : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        cls = makeClass(lib, "Orders", INSTkindObject);
        first = addMethod(cls, "$total", "Calculate iTotal as 2\rQuit method iTotal");
        second = addMethod(cls, "$reset", "Calculate iTotal as 0");
    }

    // A method with a name and compiled lines, stored as a library build stores it.
    int16_t addMethod(int32_t number, const std::string& name, const std::string& text)
    {
        int error = 0;
        int16_t m = -1;
        {
            INSTFMT f(lib, number, error);
            if (error)
                return -1;
            if (!hasVariable(number)) {
                recdef* vars = f.getInstanceVars(true);
                fftdesc type{};
                type.type = fftInteger;
                RECDEFsetColumnName(*vars, 1, internal("iTotal"));
                RECDEFsetColumnType(*vars, 1, type);
                f.setInstanceVars(vars, true, true);
            }
            m = int16_t(f.allocateMethod(0));
            f.setPosition(0, m);
            f.setMethodName(internal(name));
            f.saveClass(true);
        }
        std::string message;
        EXPECT_EQ(NOTserviceTable().setMethodText(lib, number, 0, m, text, message), 0) << message;
        return m;
    }
    // The lines of a stored method, as the method layer counts them.
    static int lineCount(tqappfile* library, int32_t number, int16_t item, int16_t method)
    {
        return NOTserviceTable().methodLineCount(library, number, item, method);
    }
    bool hasVariable(int32_t number)
    {
        int error = 0;
        INSTFMT f(lib, number, error);
        recdef* vars = error ? nullptr : f.getInstanceVars(false);
        return vars && RECDEFcolumnCount(vars) > 0;
    }
    std::unique_ptr<notationitem> group(int32_t number)
    {
        return std::unique_ptr<notationitem>(APPFMTnewClassItem(ctx, lib, number, INSTkindObject, nullptr, 0));
    }
    std::unique_ptr<notationitem> method(int16_t m, int32_t number = 0)
    {
        return std::unique_ptr<notationitem>(NOTnewMethodItem(ctx, lib, number ? number : cls, 0, m, nullptr, 0));
    }
    std::string read(notationitem* item, int m1, int m2 = 0)
    {
        fldvalbuf out;
        ask(item, m1, m2, 0, out);
        return text(out);
    }
    int32_t number(notationitem* item, int m1, int m2 = 0)
    {
        fldvalbuf out;
        ask(item, m1, m2, 0, out);
        return out.getLong();
    }
    int32_t put(notationitem* item, int m1, fldval* value)
    {
        fldvalbuf out;
        call(item, m1, 9, 0, {value}, out);
        return out.getLong();
    }
    static std::string methodOf(fldval& v)
    {
        notationitem* it = itemOf(v);
        return it && it->kind() == NOTkindMethod ? std::to_string(static_cast<methoditem*>(it)->methodNumber()) : "-";
    }
    void lock(int32_t number) { lib->setClassFlags(number, lib->getClassFlags(number) | LIBflagHidden); }

    int32_t cls = 0;
    int16_t first = -1, second = -1;
};

TEST_F(MethodItems, TheGroupListsFindsAndCountsTheMethods)
{
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    auto g = group(cls);
    EXPECT_EQ(groupCount(g.get(), idMethods), 2);
    fldvalbuf out;
    ask(g.get(), idMethods, 42, 0, out);
    EXPECT_EQ(methodOf(out), "0");
    auto name = textValue("$RESET");
    call(g.get(), idMethods, 40, 0, {name.get()}, out);
    EXPECT_EQ(methodOf(out), "1") << "found without regard to case";
    auto after = itemValue(method(first).release());
    call(g.get(), idMethods, 47, 0, {after.get()}, out);
    EXPECT_EQ(methodOf(out), "1");
    auto last = itemValue(method(second).release());
    call(g.get(), idMethods, 47, 0, {last.get()}, out);
    EXPECT_EQ(methodOf(out), "-") << "none after the last";

    // By number: a method the class has not filled is named by its number.
    auto n = longValue(7);
    call(g.get(), idMethods, 41, 0, {n.get()}, out);
    ASSERT_EQ(methodOf(out), "7");
    EXPECT_EQ(read(itemOf(out), 1), "7");
    auto tooFar = longValue(501);
    call(g.get(), idMethods, 41, 0, {tooFar.get()}, out);
    EXPECT_EQ(methodOf(out), "-");
}

TEST_F(MethodItems, NameDescriptionIdentAndTypes)
{
    auto m = method(first);
    EXPECT_EQ(read(m.get(), 1), "$total");
    auto renamed = textValue("$sum");
    EXPECT_EQ(put(m.get(), 1, renamed.get()), 1);
    EXPECT_EQ(read(m.get(), 1), "$sum");
    fldvalbuf out;
    auto gone = textValue("$total");
    call(group(cls).get(), idMethods, 40, 0, {gone.get()}, out);
    EXPECT_EQ(methodOf(out), "-") << "the old name finds nothing";

    EXPECT_EQ(read(m.get(), 2), "");
    auto desc = textValue("Adds the lines");
    EXPECT_EQ(put(m.get(), 908, desc.get()), 1);
    EXPECT_EQ(read(m.get(), 2), "Adds the lines") << "908 and 2 are one description";

    EXPECT_GT(number(m.get(), idIdent), 0) << "a stored method has an ident";
    EXPECT_EQ(number(m.get(), 25), first);
    EXPECT_EQ(number(m.get(), idMethodText, 6), 100000000);
    EXPECT_EQ(number(m.get(), 1, 6), 255);
}

TEST_F(MethodItems, TheTextIsReadAndReplaced)
{
    auto m = method(first);
    EXPECT_EQ(read(m.get(), idMethodText), "Calculate iTotal as 2\rQuit method iTotal");

    auto text = textValue("Calculate iTotal as 5\rCalculate iTotal as iTotal+1\rQuit method iTotal");
    EXPECT_EQ(put(m.get(), idMethodText, text.get()), 1);
    EXPECT_EQ(read(m.get(), idMethodText), "Calculate iTotal as 5\rCalculate iTotal as iTotal+1\rQuit method iTotal");
    EXPECT_EQ(lineCount(lib, cls, 0, first), 3);

    // A text that does not convert leaves the method as it was and says why.
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    auto bad = textValue("Calculate iTotal as 1\rFrobnicate the widgets");
    EXPECT_EQ(put(m.get(), idMethodText, bad.get()), 0);
    EXPECT_EQ(record.errorCode, 25208);
    THRVsetSlots(nullptr, nullptr, nullptr);
    EXPECT_EQ(lineCount(lib, cls, 0, first), 3);

    auto empty = textValue("");
    EXPECT_EQ(put(m.get(), idMethodText, empty.get()), 1);
    EXPECT_EQ(read(m.get(), idMethodText), "");
}

TEST_F(MethodItems, TheLineGroupAddsWalksAndRemovesLines)
{
    auto m = method(second);
    EXPECT_EQ(groupCount(m.get(), idLines), 1);
    fldvalbuf out;

    auto line = textValue("Quit method iTotal");
    call(m.get(), idLines, 44, 0, {line.get()}, out);
    notationitem* added = itemOf(out);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->kind(), NOTkindMethodLine);
    EXPECT_EQ(static_cast<methodlineitem*>(added)->lineNumber(), 2);
    EXPECT_EQ(read(added, idLineText), "Quit method iTotal");
    EXPECT_EQ(read(m.get(), idMethodText), "Calculate iTotal as 0\rQuit method iTotal");

    auto firstLine = longValue(1);
    call(m.get(), idLines, 41, 0, {firstLine.get()}, out);
    auto one = itemValue(itemOf(out)->clone());
    call(m.get(), idLines, 47, 0, {one.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(static_cast<methodlineitem*>(itemOf(out))->lineNumber(), 2);
    auto past = longValue(3);
    call(m.get(), idLines, 41, 0, {past.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr) << "no line past the last";

    call(m.get(), idLines, 49, 0, {one.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_EQ(read(m.get(), idMethodText), "Quit method iTotal");

    // A line that does not convert adds nothing, and replaces nothing.
    auto bad = textValue("Frobnicate");
    call(m.get(), idLines, 44, 0, {bad.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    EXPECT_EQ(lineCount(lib, cls, 0, second), 1);
    call(m.get(), idLines, 41, 0, {firstLine.get()}, out);
    std::unique_ptr<notationitem> only(itemOf(out)->clone());
    fldvalbuf answer;
    call(only.get(), idLineText, 9, 0, {bad.get()}, answer);
    EXPECT_EQ(answer.getLong(), 0);
    EXPECT_EQ(read(m.get(), idMethodText), "Quit method iTotal");

    // Through a line item the line's text is replaced.
    auto other = textValue("Calculate iTotal as 3");
    call(only.get(), idLineText, 9, 0, {other.get()}, answer);
    EXPECT_EQ(answer.getLong(), 1);
    EXPECT_EQ(read(m.get(), idMethodText), "Calculate iTotal as 3");
}

TEST_F(MethodItems, LocalVariableDefinitionsAreTheMethodsOwn)
{
    int16_t m = addMethod(cls, "$count", "Calculate iTotal as 1");
    {
        int error = 0;
        INSTFMT f(lib, cls, error);
        f.setPosition(0, m);
        INSTcode code;
        f.readCode(code, true);
        fftdesc type{};
        type.type = fftInteger;
        RECDEFsetColumnName(*code.variables, 1, internal("lCount"));
        RECDEFsetColumnType(*code.variables, 1, type);
        f.setLineData(code, true);
        f.saveClass(true);
    }
    auto item = method(m);
    EXPECT_EQ(groupCount(item.get(), idLocalDefs), 1);
    fldvalbuf out;
    ask(item.get(), idLocalDefs, 42, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(read(itemOf(out), 1), "lCount");
    EXPECT_EQ(groupCount(method(first).get(), idLocalDefs), 0) << "another method has none";
}

TEST_F(MethodItems, CopyTakesNameLinesAndLocalsFromAnotherClass)
{
    int32_t other = makeClass(lib, "Other", INSTkindObject);
    int16_t source = addMethod(other, "$other", "Calculate iTotal as 9");
    auto target = method(second);
    auto from = itemValue(method(source, other).release());
    fldvalbuf out;
    call(target.get(), 9, 0, 0, {from.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_EQ(read(target.get(), 1), "$other");
    EXPECT_EQ(read(target.get(), idMethodText), "Calculate iTotal as 9");

    // Nothing is copied out of a locked class.
    lock(other);
    auto locked = itemValue(method(source, other).release());
    call(method(first).get(), 9, 0, 0, {locked.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
    EXPECT_EQ(read(method(first).get(), 1), "$total");
}

TEST_F(MethodItems, ALockedClassKeepsItsMethods)
{
    lock(cls);
    auto m = method(first);
    auto name = textValue("$changed");
    fldvalbuf out;
    call(m.get(), 1, 9, 0, {name.get()}, out);
    EXPECT_EQ(read(m.get(), 1), "$total");
    EXPECT_EQ(number(m.get(), 10), 0) << "it cannot be assigned";
    auto text = textValue("Quit method 1");
    call(m.get(), idMethodText, 9, 0, {text.get()}, out);
    EXPECT_EQ(read(m.get(), idMethodText), "") << "neither changed nor shown";
    EXPECT_EQ(lineCount(lib, cls, 0, first), 2);
    auto line = textValue("Quit method 1");
    call(m.get(), idLines, 44, 0, {line.get()}, out);
    EXPECT_EQ(lineCount(lib, cls, 0, first), 2);
}

TEST_F(MethodItems, AnItemOfAClassThatWentIsUnusable)
{
    std::unique_ptr<notationitem> m(NOTnewMethodItem(ctx, lib, cls + 77, 0, 0, nullptr, 0));
    EXPECT_NE(read(m.get(), 1), "$total");
    EXPECT_EQ(read(m.get(), idMethodText), "");
    EXPECT_EQ(groupCount(m.get(), idLines), 0);
}

TEST_F(MethodItems, AMethodFoundByNumberIsStoredAsItsNumber)
{
    // The stored path names the method by its number, and reads back as the same method.
    auto g = group(cls);
    fldvalbuf out;
    auto n = longValue(1);
    call(g.get(), idMethods, 41, 0, {n.get()}, out);
    notationitem* found = itemOf(out);
    ASSERT_NE(found, nullptr);
    uint8_t buffer[400];
    int32_t used = 0;
    ASSERT_TRUE(found->writeChainTokens(ctx, sizeof buffer, buffer, used, true));
    int32_t end = used;
    notationitem* back = NOTreadItemTokens(ctx, buffer, 0, end);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isSameItem(ctx, found));
    EXPECT_EQ(read(back, 1), "$reset");
    delete back;
}

TEST_F(MethodItems, AMethodNamedAfterTheGroupIsFoundWhenThePathRuns)
{
    // Parsed before the class has the method (a library build compiles one class after another),
    // the name waits; once the method is there the path gives its name. The group's own names
    // ($first) keep their meaning.
    auto value = [&](const std::string& text) {
        int32_t stop = int32_t(text.size()), errorStart = -1, errorEnd = -1;
        notationitem* chain = nullptr;
        int error = NOTevaluateText(APPFMTnewClassItem(ctx, lib, cls, INSTkindObject, nullptr, 0), chain, ctx,
                                    STRtagInternal, reinterpret_cast<const uint8_t*>(text.data()), 0, stop, nullptr,
                                    errorStart, errorEnd, false);
        std::unique_ptr<notationitem> owned(chain);
        EXPECT_EQ(error, 0) << text;
        if (error || !chain)
            return std::string("-");
        fldvalbuf out;
        NOTgetChainValue(chain, ctx, 127, 255, nullptr, NOTnoParams, out, false);
        return LibNotation::text(out);
    };
    EXPECT_EQ(value("$methods.$later.$name"), "");
    addMethod(cls, "$later", "Quit method 3");
    EXPECT_EQ(value("$methods.$later.$name"), "$later");
    EXPECT_EQ(value("$methods.$construct.$name"), "") << "an id that names no method of the class";
    EXPECT_EQ(value("$methods.$first().$name"), "$total");
}

}  // namespace
