// The evaluator: precedence and associativity, the arithmetic rules (integers, overflow,
// division by zero, clamping, NULL, times), texts, the stack limits, the prepared form and the
// parameter kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "calc/evaluator.h"
#include "calc/tests/calcfakes.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"

using namespace calcfakes;

namespace {

using Bytes = std::vector<uint8_t>;

std::map<std::pair<int32_t, int>, std::function<void(fldval&)>>& variables()
{
    static std::map<std::pair<int32_t, int>, std::function<void(fldval&)>> v;
    return v;
}

int reads = 0;

void installData()
{
    CALCdata d;
    d.read = [](dmtrans*, const FVALREF& ref, fldval& out) {
        ++reads;
        auto it = variables().find({ref.getKind(), ref.getNumber()});
        if (it == variables().end())
            out.setEmptyChar(0);
        else
            it->second(out);
    };
    setCalcServices(&CALCservices::data, d);
}

void setTime(fldval& v, int hour, int minute)
{
    datestamptype t{};
    t.hour = uint8_t(hour);
    t.minute = uint8_t(minute);
    t.hasTime = 1;
    v.setDate(t, 6);
}

class Evaluator : public ::testing::Test {
protected:
    RECREF ctx;
    void SetUp() override
    {
        installTexts();
        installResolver();
        installData();
        variables().clear();
        variables()[{105, 3}] = [](fldval& v) { v.setLong(5); };
        variables()[{127, 1}] = [](fldval& v) { v.setNull(fftChar, 0); };
        variables()[{127, 2}] = [](fldval& v) { setTime(v, 23, 0); };
        variables()[{127, 3}] = [](fldval& v) { setTime(v, 1, 0); };
        names()["n"] = {127, 1};
        names()["t23"] = {127, 2};
        names()["t1"] = {127, 3};
    }
    void TearDown() override
    {
        resetAll();
        setCalcServices(&CALCservices::data, {});
        setCalcServices(&CALCservices::references, {});
        setKernelServices(&SVCservices::debugger, {});
    }

    Bytes tokens(const std::string& text)
    {
        handle h;
        tokbuf buf{&h, 0};
        int32_t end = int32_t(text.size()), es, ee;
        EXPECT_EQ(TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, es, ee, buf), 0)
            << text;
        return Bytes(buf.data(), buf.data() + buf.length());
    }
    int eval(const Bytes& t, fldval& out, int16_t kind = 1)
    {
        CALCparam p{&ctx, kind, t.data(), int32_t(t.size())};
        return CALCevaluate(nullptr, p, CALCasProduced, 0, out);
    }
    int eval(const std::string& text, fldval& out) { return eval(tokens(text), out); }
    std::string textOf(fldval& v)
    {
        std::string s;
        CALCvalueText(v, s);
        return s;
    }
};

TEST_F(Evaluator, PrecedenceAndAssociativity)
{
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1+2*3", 7},   {"(1+2)*3", 9}, {"10-4-3", 3}, {"2*-3", -6},   {"-2*3", -6},
        {"1<2&3<2", 0}, {"1|0&0", 0},   {"1+2=3", 1},  {"2>1|1>2", 1}, {"a*2", 10},
        {"-a", -5},     {"8/2/2", 2},   {"7", 7},      {"2<>2", 0},    {"3>=3&2<=1", 0},
    };
    for (const Case& c : cases) {
        fldvalbuf v;
        ASSERT_EQ(eval(c.text, v), 0) << c.text;
        if (v.type() == fftInteger)
            EXPECT_EQ(v.getLong(), c.value) << c.text;
        else
            EXPECT_DOUBLE_EQ(v.getNum(), c.value) << c.text;
    }
}

TEST_F(Evaluator, NumberRules)
{
    fldvalbuf v;
    ASSERT_EQ(eval("2147483647+1", v), 0);
    EXPECT_EQ(v.type(), fftNumber);
    EXPECT_DOUBLE_EQ(v.getNum(), 2147483648.0);
    ASSERT_EQ(eval("7", v), 0);
    EXPECT_EQ(v.type(), fftInteger);
    ASSERT_EQ(eval("7.0", v), 0);
    EXPECT_EQ(v.type(), fftNumber);
    ASSERT_EQ(eval("'7'", v), 0);
    EXPECT_EQ(v.type(), fftChar);
    ASSERT_EQ(eval("1e60*1e60", v), 0);
    EXPECT_DOUBLE_EQ(v.getNum(), 1e100);
    ASSERT_EQ(eval("-1e60*1e60", v), 0);
    EXPECT_DOUBLE_EQ(v.getNum(), -1e100);
    ASSERT_EQ(eval("1e60+1e60", v), 0);
    EXPECT_DOUBLE_EQ(v.getNum(), 2e60);
    ASSERT_EQ(eval("1.5+2.25", v), 0);
    EXPECT_DOUBLE_EQ(v.getNum(), 3.75);
    ASSERT_EQ(eval(Bytes{'1', ',', '0', '0', '0', 0x01, '1'}, v), 0);
    EXPECT_EQ(v.getLong(), 1001);
    // An unclosed parenthesis at the end, and a closing one with nothing pending, are ignored.
    ASSERT_EQ(eval(Bytes{0x05, '1', 0x01, '2'}, v), 0);
    EXPECT_EQ(v.getLong(), 3);
    ASSERT_EQ(eval(Bytes{'1', 0x01, '2', 0x06}, v), 0);
    EXPECT_EQ(v.getLong(), 3);
}

TEST_F(Evaluator, DivisionByZeroDependsOnTheLibrary)
{
    std::vector<std::string> trace;
    SVCdebugger dbg;
    dbg.addTraceLine = [&](const strxxx& a, const strxxx& b, bool, bool) {
        trace.push_back(bytesOf(a) + "|" + bytesOf(b));
    };
    setKernelServices(&SVCservices::debugger, dbg);
    fldvalbuf v;
    // No open library: an error, reported in the trace log.
    EXPECT_EQ(eval("1/0", v), 8080);
    EXPECT_EQ(v.type(), fftChar);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find("1/0"), std::string::npos);

    int library = 0;
    bool errorFlag = false;
    int pending = 0;
    REFservices s;
    s.libraryIsOpen = [&](void* o) { return o == &library; };
    s.calcErrorFlag = [&](void*) { return errorFlag; };
    setCalcServices(&CALCservices::references, s);
    CALCdata d = CALCdataOps();
    d.setPendingError = [&](dmtrans*, int e) { pending = e; };
    setCalcServices(&CALCservices::data, d);
    ctx.owner = &library;
    ASSERT_EQ(eval("1/0", v), 0);
    EXPECT_DOUBLE_EQ(v.getNum(), 1e100);
    errorFlag = true;
    EXPECT_EQ(eval("1/0", v), 8080);
    EXPECT_EQ(trace.size(), 2u);
    // A prepared calculation holds addresses, not tokens: its report shows no calculation text.
    Bytes division = tokens("1/0");
    handle* prepared = nullptr;
    int16_t kind = 0;
    ASSERT_TRUE(CALCprepare(ctx, 1, division.data(), int32_t(division.size()), kind, prepared, false));
    EXPECT_EQ(eval(Bytes(prepared->data(), prepared->data() + prepared->length()), v, 37), 8080);
    CALCfreePrepared(kind, prepared->data(), prepared->length(), false);
    delete prepared;
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[2], trace[1].substr(trace[1].find('|')));
    // With the flag clear, errors go to the transaction instead of the trace log.
    errorFlag = false;
    EXPECT_EQ(eval("1+na(1)", v), 1299);
    EXPECT_EQ(pending, 1299);
    EXPECT_EQ(trace.size(), 3u);
}

// A message's text breaks its lines at its own "//" only: a value put in keeps its "//", as does a
// web address of the text, and a calculation that is the whole text is broken throughout.
TEST_F(Evaluator, AMessageTextBreaksOnlyItsOwnDoubleSlashes)
{
    struct Case {
        const char* text;
        int16_t kind;
        const char* shown;
    } cases[] = {
        {"a//b", 0, "a\r\nb"},
        {"path ['c://x//y'] ok", 0, "path c://x//y ok"},
        {"see https://h.org//next", 0, "see https://h.org\r\nnext"},
        {"a///b", 0, "a/\r\nb"},
        {"['a/']/b", 0, "a//b"},
        {"[[x]//['1//2']", 0, "[x]\r\n1//2"},
        {"'a//b'", 1, "a\r\nb"},
    };
    for (const Case& c : cases) {
        handle h;
        tokbuf buf{&h, 0};
        const std::string text = c.text;
        int32_t end = int32_t(text.size()), es, ee;
        auto* t = reinterpret_cast<const uint8_t*>(text.data());
        ASSERT_EQ(c.kind == 0 ? TOKtokenizeText(ctx, t, 0, end, nullptr, es, ee, buf)
                              : TOKtokenize(ctx, t, 0, end, nullptr, es, ee, buf),
                  0)
            << c.text;
        CALCparam p{&ctx, c.kind, buf.data(), buf.length()};
        p.breakLines = true;
        fldvalbuf v;
        ASSERT_EQ(CALCevaluate(nullptr, p, CALCasProduced, 0, v), 0) << c.text;
        EXPECT_EQ(textOf(v), c.shown) << c.text;
        // Without the request nothing is broken.
        p.breakLines = false;
        fldvalbuf plain;
        CALCevaluate(nullptr, p, CALCasProduced, 0, plain);
        EXPECT_EQ(textOf(plain).find('\r'), std::string::npos) << c.text;
    }
}

TEST_F(Evaluator, NullSpreads)
{
    for (const char* text : {"n+1", "n=n", "n&1", "1-n", "n*0"}) {
        fldvalbuf v;
        ASSERT_EQ(eval(text, v), 0) << text;
        EXPECT_TRUE(v.isNull()) << text;
    }
    fldvalbuf v;
    ASSERT_EQ(eval("-n", v), 0);
    EXPECT_TRUE(v.isNull());
}

TEST_F(Evaluator, TimesWrapAroundMidnight)
{
    fldvalbuf v;
    datestamptype stamp;
    bool ok;
    ASSERT_EQ(eval("t23+120", v), 0);
    ASSERT_EQ(v.type(), fftDate);
    v.getDate(stamp, 6, ok);
    EXPECT_EQ(stamp.hour, 1);
    EXPECT_EQ(stamp.minute, 0);
    ASSERT_EQ(eval("t1-120", v), 0);
    v.getDate(stamp, 6, ok);
    EXPECT_EQ(stamp.hour, 23);
    // However far the minutes added: a time of that day, at once (not a day at a time).
    for (const char* text : {"t23+1e300", "t1-1e300", "t1-1e18-120", "t23+1e400", "t1-1e400"}) {
        ASSERT_EQ(eval(text, v), 0) << text;
        ASSERT_EQ(v.type(), fftDate) << text;
        v.getDate(stamp, 6, ok);
        EXPECT_LT(stamp.hour, 24) << text;
        EXPECT_LT(stamp.minute, 60) << text;
    }
    ASSERT_EQ(eval("t23-t1", v), 0);
    EXPECT_EQ(v.type(), fftNumber);
    EXPECT_DOUBLE_EQ(v.getNum(), 1320);
    // Only a time minus a time is a plain number: a time minus a date and time stays a date.
    variables()[{127, 4}] = [](fldval& d) {
        datestamptype t{};
        t.year = 2024;
        t.month = 1;
        t.day = 2;
        t.hour = 12;
        t.hasDate = t.hasTime = 1;
        d.setDate(t, 1);
    };
    names()["d1"] = {127, 4};
    ASSERT_EQ(eval("t23-d1", v), 0);
    EXPECT_EQ(v.type(), fftDate);
}

TEST_F(Evaluator, TextsAndFunctions)
{
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"''", ""},
        {"'it''s'", "it's"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"upp('abc')", "ABC"},
        {"low(con('A',1,'B'))", "a1b"},
        {"con()", ""},
        {"con('x')", "x"},
        {"con('a',con('b','c'),'d')", "abcd"},
    };
    for (const Case& c : cases) {
        fldvalbuf v;
        ASSERT_EQ(eval(c.text, v), 0) << c.text;
        EXPECT_EQ(v.type(), fftChar) << c.text;
        EXPECT_EQ(textOf(v), c.value) << c.text;
    }
    fldvalbuf v;
    ASSERT_EQ(eval("pos('c','abcd')+('abc'<'abd')", v), 0);
    EXPECT_EQ(v.getLong(), 4);
    // A nested evaluation leaves the outer calculation's pending operands alone.
    ASSERT_EQ(eval("1+eval('2*3')*2", v), 0);
    EXPECT_EQ(v.getLong(), 13);
    EXPECT_EQ(eval("eval('1 2')", v), 1261);
}

TEST_F(Evaluator, StackLimits)
{
    auto nested = [](int n) {
        Bytes b(size_t(n), 0x05);
        b.push_back('1');
        b.insert(b.end(), size_t(n), 0x06);
        return b;
    };
    fldvalbuf v;
    ASSERT_EQ(eval(nested(14), v), 0);
    EXPECT_EQ(v.getLong(), 1);
    EXPECT_EQ(eval(nested(15), v), 1026);
    // More values than the stack holds.
    Bytes deep;
    for (int i = 0; i < 40; ++i) {
        deep.push_back('1');
        deep.push_back(0x01);
        deep.push_back(0x05);
    }
    deep.push_back('1');
    EXPECT_EQ(eval(deep, v), 1026);
}

TEST_F(Evaluator, ParameterKinds)
{
    fldvalbuf v;
    Bytes text = {'a', '[', '[', 'b'};
    ASSERT_EQ(eval(text, v, 0), 0);
    EXPECT_EQ(textOf(v), "a[b");
    Bytes embedded = {'x', '[', '1', 0x01, '2', ']', 'y'};
    ASSERT_EQ(eval(embedded, v, 0), 0);
    EXPECT_EQ(textOf(v), "x3y");
    ASSERT_EQ(eval(Bytes{'h', 'i'}, v, 16), 0);
    EXPECT_EQ(textOf(v), "hi");
    // A packed list: its count, and an item chosen by kind.
    Bytes list = {2, 1, 1, '4', 16, 2, 'o', 'k'};
    ASSERT_EQ(eval(list, v, 127), 0);
    EXPECT_EQ(v.getLong(), 2);
    ASSERT_EQ(eval(list, v, 128), 0);
    EXPECT_EQ(v.getLong(), 4);
    ASSERT_EQ(eval(list, v, 129), 0);
    EXPECT_EQ(textOf(v), "ok");
    ASSERT_EQ(eval(list, v, 3), 0);
    EXPECT_EQ(v.getLong(), 4);
    // Nothing produced gives an empty text; a wanted type converts the result.
    ASSERT_EQ(eval(Bytes{}, v), 0);
    EXPECT_EQ(v.type(), fftChar);
    Bytes sum = tokens("1+2");
    CALCparam p{&ctx, 1, sum.data(), int32_t(sum.size())};
    ASSERT_EQ(CALCevaluate(nullptr, p, fftChar, 0, v), 0);
    EXPECT_EQ(v.type(), fftChar);
    EXPECT_EQ(textOf(v), "3");
}

// Reading a variable may run a calculation in turn (a calculated column, a method): the outer
// calculation's operand must come out the same.
TEST_F(Evaluator, ReadThatEvaluatesLeavesTheOperandAlone)
{
    variables()[{1, 300}] = [this](fldval& out) {
        fldvalbuf inner;
        ASSERT_EQ(eval(tokens("'zz'"), inner), 0);
        out.setLong(5);
    };
    fldvalbuf v;
    ASSERT_EQ(eval("big+1", v), 0);
    EXPECT_EQ(v.type(), fftInteger);
    EXPECT_EQ(v.getLong(), 6);
}

TEST_F(Evaluator, ShortReferenceIsReadDirectly)
{
    calcstack& s = CALCthreadStack();
    fldvalbuf v;
    ASSERT_EQ(eval("1+1", v), 0);
    s.finalTop = -7;
    reads = 0;
    ASSERT_EQ(eval(Bytes{0xE9, 0x03}, v), 0);
    EXPECT_EQ(v.getLong(), 5);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(s.finalTop, -7);  // the stack machine did not run
}

TEST_F(Evaluator, PreparedFormGivesTheSameResults)
{
    for (const char* text : {"1+2*3", "(1+2)*3", "a*2-1", "con('a',upp('b'))", "2147483647+1", "1.5*2", "''",
                             "pos('c','abcd')", "1|0&0"}) {
        Bytes t = tokens(text);
        fldvalbuf plain, fast, copied;
        ASSERT_EQ(eval(t, plain), 0) << text;
        handle* prepared = nullptr;
        int16_t kind = 0;
        ASSERT_TRUE(CALCprepare(ctx, 1, t.data(), int32_t(t.size()), kind, prepared, false)) << text;
        EXPECT_EQ(kind, 37);
        Bytes p(prepared->data(), prepared->data() + prepared->length());
        ASSERT_EQ(eval(p, fast, 37), 0) << text;
        EXPECT_EQ(fast.type(), plain.type()) << text;
        EXPECT_EQ(textOf(fast), textOf(plain)) << text;
        // A copy keeps its own literals after the original is freed.
        uint8_t* copy = nullptr;
        int32_t copyLength = 0;
        CALCcopyPrepared(37, p.data(), int32_t(p.size()), copy, copyLength, true);
        CALCfreePrepared(37, p.data(), int32_t(p.size()), false);
        delete prepared;
        Bytes c(copy, copy + copyLength);
        ASSERT_EQ(eval(c, copied, 37), 0) << text;
        EXPECT_EQ(textOf(copied), textOf(plain)) << text;
        CALCfreePrepared(37, copy, copyLength, true);
    }
    // A text without a bracket becomes literal text; a single short reference is not prepared.
    Bytes text = {'a', 'b'};
    handle* prepared = nullptr;
    int16_t kind = 0;
    ASSERT_TRUE(CALCprepare(ctx, 0, text.data(), 2, kind, prepared, false));
    EXPECT_EQ(kind, 16);
    delete prepared;
    Bytes ref = {0xE9, 0x03};
    EXPECT_FALSE(CALCprepare(ctx, 1, ref.data(), 2, kind, prepared, false));
    // An empty text parameter may come without bytes at all.
    ASSERT_TRUE(CALCprepare(ctx, 0, nullptr, 0, kind, prepared, false));
    EXPECT_EQ(kind, 16);
    EXPECT_EQ(prepared->length(), 0);
    delete prepared;
}

// A plain value that takes the results of one prepared calculation after another holds each as a
// fresh plain value would: texts of every length (a short one goes into the string the last one
// left), a number, a NULL text, an empty one, and a text again.
TEST_F(Evaluator, PreparedResultsIntoOneValueAsIntoFreshOnes)
{
    auto joined = [](int n) { return "con('" + std::string(200, 'a') + "','" + std::string(n - 200, 'b') + "')"; };
    const std::vector<std::string> texts = {"upp('abc')", "'x'",       joined(254), joined(255), "low(upp('Abc'))",
                                            joined(256),  joined(300), "'short'",   "1.5*2",     "con(n,'a')",
                                            "''",         "upp(n)",    "'again'"};
    fldval reused;
    for (const std::string& text : texts) {
        Bytes t = tokens(text);
        handle* prepared = nullptr;
        int16_t kind = 0;
        ASSERT_TRUE(CALCprepare(ctx, 1, t.data(), int32_t(t.size()), kind, prepared, false)) << text;
        Bytes p(prepared->data(), prepared->data() + prepared->length());
        fldval fresh;
        ASSERT_EQ(eval(p, fresh, kind), 0) << text;
        ASSERT_EQ(eval(p, reused, kind), 0) << text;
        EXPECT_EQ(reused.type(), fresh.type()) << text;
        EXPECT_EQ(reused.subtype(), fresh.subtype()) << text;
        EXPECT_EQ(reused.getEncoding(), fresh.getEncoding()) << text;
        EXPECT_EQ(reused.isNull(), fresh.isNull()) << text;
        EXPECT_EQ(reused.storage(), fresh.storage()) << text;
        EXPECT_EQ(reused.owns(), fresh.owns()) << text;
        EXPECT_EQ(textOf(reused), textOf(fresh)) << text;
        CALCfreePrepared(kind, p.data(), int32_t(p.size()), false);
        delete prepared;
    }
}

}  // namespace

#include "calc/calcbuf.h"
#include "rows/recdef.h"

namespace {

TEST_F(Evaluator, StoredCalculationsOwnTheirTokens)
{
    Bytes t = tokens("a+1");
    calcbuf c;
    fldvalbuf v;
    ASSERT_EQ(c.evaluate(nullptr, v), 0);
    EXPECT_EQ(v.type(), fftChar);
    c.set(ctx, 1, t.data(), int32_t(t.size()), 0, 0, 0);
    ASSERT_EQ(c.evaluate(nullptr, v), 0);
    EXPECT_EQ(v.getLong(), 6);
    c.detokenizeInto(v);
    EXPECT_EQ(textOf(v), "a+1");
    // A prepared calculation is copied with its own literals.
    handle* prepared = nullptr;
    int16_t kind = 0;
    Bytes s = tokens("'x'+2");
    ASSERT_TRUE(CALCprepare(ctx, 1, s.data(), int32_t(s.size()), kind, prepared, false));
    calcbuf p;
    p.set(ctx, kind, prepared->data(), prepared->length(), 0, 0, 0);
    delete prepared;  // the block only; its literals now belong to p
    calcbuf q;
    q.copy(p);
    p.freeTokens();
    ASSERT_EQ(q.evaluate(nullptr, v), 0);
    EXPECT_DOUBLE_EQ(v.getNum(), 2);
    q.detokenizeInto(v);
    EXPECT_EQ(textOf(v), "");
}

TEST(TypeDescriptors, Questions)
{
    EXPECT_EQ(DMstoredSize(fftdesc{fftChar, 0, 253}), 254);
    EXPECT_EQ(DMstoredSize(fftdesc{fftChar, 0, 254}), 259);
    EXPECT_EQ(DMstoredSize(fftdesc{fftItemRef, 0, 0}), 10);
    EXPECT_TRUE(DMisVarLenType(fftdesc{fftBinary, 0, 0}));
    EXPECT_FALSE(DMisLongVarType(fftdesc{fftBinary, 0, 0}));
    EXPECT_EQ(DMmaxLength(fftdesc{fftChar, 0, 0}), 100000000);
    bool number, decimals, floating;
    EXPECT_TRUE(DMnumberFacts(fftdesc{fftNumber, 24, 0}, number, decimals, floating));
    EXPECT_TRUE(number && decimals && floating);
    EXPECT_TRUE(DMnumberFacts(fftdesc{fftInteger, 0x20, 0}, number, decimals, floating));
    EXPECT_FALSE(number);
    EXPECT_FALSE(DMnumberFacts(fftdesc{fftChar, 0, 0}, number, decimals, floating));
    EXPECT_FALSE(DMisScalarType(fftdesc{fftList, 0, 0}));
    EXPECT_TRUE(DMisScalarType(fftdesc{fftNumber, 0, 0}));
}

}  // namespace

namespace {

struct FakeBuilder : CALCsqlBuilder {
    std::string text;
    std::vector<int32_t> binds;
    std::vector<int> errors;
    bool isEmpty() override { return text.empty(); }
    char separator() override { return 0; }
    void appendChar(char c) override { text += c; }
    void appendText(const uint8_t* t, int32_t n) override { text.append(reinterpret_cast<const char*>(t), size_t(n)); }
    void appendPlaceholder(const strxxx& p) override { text += bytesOf(p); }
    void appendLiteral(const uint8_t* t, int32_t n) override { appendText(t, n); }
    void nextPlaceholder(strxxx& out) override
    {
        out.set(("?" + std::to_string(binds.size())).c_str(), STRtagInternal);
    }
    int addBindVariable(const FVALREF& ref) override
    {
        binds.push_back(ref.getKind() * 1000 + ref.getNumber());
        return int(binds.size());
    }
    void registerBindVariable(int, const strxxx&) override {}
    bool reportsErrors() override { return true; }
    void reportError(int e) override { errors.push_back(e); }
};

TEST_F(Evaluator, SqlTextAssembly)
{
    Bytes param;
    auto item = [&](int tag, const Bytes& b) {
        param.push_back(uint8_t(tag));
        param.push_back(uint8_t(b.size() >> 8));
        param.push_back(uint8_t(b.size()));
        param.insert(param.end(), b.begin(), b.end());
    };
    item(35, Bytes{'[', '[', 'x', ' '});
    item(33, Bytes{0xE9, 0x03});
    item(0, Bytes{' ', 'a', '[', '1', 0x01, '1', ']', 'b'});
    item(1, tokens("upp('ignored')"));
    item(99, Bytes{'z'});
    FakeBuilder b;
    b.text = "WHERE";
    ASSERT_EQ(CALCassembleSqlText(nullptr, ctx, 32, param.data(), int32_t(param.size()), b, true), 0);
    EXPECT_EQ(b.text, "WHERE [x ?1 a2b");
    EXPECT_EQ(b.binds, (std::vector<int32_t>{105003}));
    EXPECT_TRUE(b.errors.empty());
}

// A value whose text names itself as an embedded calculation ends at once: the text is put in as
// it stands, whatever tokenizer the SQL layer offers.
TEST_F(Evaluator, SqlTextThatEmbedsItselfEnds)
{
    variables()[{127, 5}] = [](fldval& v) { v.setCharData(1, "[q]", 3, 0); };
    names()["q"] = {127, 5};
    int rounds = 0;
    setCalcServices<CALCsqlTokenizer>(&CALCservices::sqlTokenizer,
                                      [&](const RECREF& c, const uint8_t* text, int32_t length, tokbuf& out) {
                                          ++rounds;
                                          // Text with "[...]" becomes one item of embedded calculations, as the SQL
                                          // layer does.
                                          handle h;
                                          tokbuf item{&h, 0};
                                          int32_t end = length, es, ee;
                                          if (int err = TOKtokenizeText(c, text, 0, end, nullptr, es, ee, item))
                                              return err;
                                          uint8_t head[3] = {0, uint8_t(item.length() >> 8), uint8_t(item.length())};
                                          out.append(head, 3);
                                          out.append(item.data(), item.length());
                                          return 0;
                                      });
    Bytes calc = {'[', 0xFF, 0x05, ']'};
    Bytes param = {0, 0, uint8_t(calc.size())};
    param.insert(param.end(), calc.begin(), calc.end());
    FakeBuilder b;
    EXPECT_EQ(CALCassembleSqlText(nullptr, ctx, 32, param.data(), int32_t(param.size()), b, false), 0);
    EXPECT_EQ(b.text, "[q]");
    EXPECT_LT(rounds, 100);
    setCalcServices(&CALCservices::sqlTokenizer, {});
}

// A value that looks like SQL text with calculations or bind markers is data: it is put in once,
// as it stands, and never handed to the SQL tokenizer.
TEST_F(Evaluator, SqlTextFromAValueStaysData)
{
    int rounds = 0;
    setCalcServices<CALCsqlTokenizer>(&CALCservices::sqlTokenizer,
                                      [&](const RECREF&, const uint8_t*, int32_t, tokbuf&) {
                                          ++rounds;
                                          return 0;
                                      });
    const char* values[] = {"[x]", "@[#1]", "[[x]] ; DROP TABLE t", "a' OR '1'='1"};
    for (const char* text : values) {
        variables()[{127, 6}] = [text](fldval& v) { v.setCharData(1, text, int32_t(strlen(text)), 0); };
        Bytes calc = {'[', 0xFF, 0x06, ']'};
        Bytes param = {0, 0, uint8_t(calc.size())};
        param.insert(param.end(), calc.begin(), calc.end());
        FakeBuilder b;
        EXPECT_EQ(CALCassembleSqlText(nullptr, ctx, 32, param.data(), int32_t(param.size()), b, false), 0);
        EXPECT_EQ(b.text, text);
        EXPECT_TRUE(b.binds.empty()) << text;
    }
    EXPECT_EQ(rounds, 0);
    setCalcServices(&CALCservices::sqlTokenizer, {});
}

}  // namespace

#include <random>

#include "calc/detokenizer.h"

namespace {

// Token streams come from stored classes: damaged ones must be read safely, whatever they hold.
TEST_F(Evaluator, DamagedStreamsAreReadSafely)
{
    std::mt19937 random(12345);
    const uint8_t pieces[] = {0x00, 0x01, 0x03, 0x05, 0x06, 0x13, 0x19, 0x27, 0x31, 0x2E, 0x54, 0x5D, 0x7B,
                              0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0xE9, 0x15, 0x1E, 0x57, 0x64, 0x22, 0x01, 0xFF};
    for (int round = 0; round < 3000; ++round) {
        Bytes b(size_t(random() % 24), 0);
        for (uint8_t& x : b)
            x = random() % 3 ? pieces[random() % sizeof pieces] : uint8_t(random());
        for (int16_t kind : {int16_t(1), int16_t(0), int16_t(14), int16_t(128), int16_t(3)}) {
            fldvalbuf v;
            eval(b, v, kind);
        }
        handle* prepared = nullptr;
        int16_t kind = 0;
        if (CALCprepare(ctx, 1, b.data(), int32_t(b.size()), kind, prepared, false)) {
            fldvalbuf v;
            CALCparam p{&ctx, kind, prepared->data(), prepared->length()};
            CALCevaluate(nullptr, p, CALCasProduced, 0, v);
            CALCfreePrepared(kind, prepared->data(), prepared->length(), false);
        }
        delete prepared;
        handle h;
        CALCtextOut out(h, 0);
        int32_t end = int32_t(b.size());
        TOKdetokenize(ctx, b.data(), 0, end, out);
        Bytes map(b.size() + 4, 0);
        CALCtextOut mapOut(map.data(), int32_t(map.size()));
        end = int32_t(b.size());
        TOKdetokenize(ctx, b.data(), 0, end, mapOut);
        int32_t n = int32_t(b.size());
        for (int i = 1; i <= 3; ++i) {
            int k;
            int32_t offset, length;
            if (TOKgetItem(i, b.data(), n, false, false, k, offset, length)) {
                EXPECT_LE(offset + length, n);
            }
        }
        EXPECT_LE(TOKitemListSize(b.data(), 0, n), std::max<int32_t>(n, 1) + 3 * 256 * 256);
    }
    // Texts to tokenize come from outside too (eval of a text from data).
    const char letters[] = "(),'\"+-*/<>=&|0123456789.eE abx#$[]\x1f";
    for (int round = 0; round < 3000; ++round) {
        std::string text(size_t(random() % 20), ' ');
        for (char& c : text)
            c = letters[random() % (sizeof letters - 1)];
        for (int form = 0; form < 3; ++form) {
            handle h;
            tokbuf buf{&h, 0};
            int32_t end = int32_t(text.size()), es = 0, ee = 0;
            auto* t = reinterpret_cast<const uint8_t*>(text.data());
            str15 terms("]\x1f", STRtagInternal);
            int err = form == 0   ? TOKtokenize(ctx, t, 0, end, &terms, es, ee, buf)
                      : form == 1 ? TOKtokenizeText(ctx, t, 0, end, nullptr, es, ee, buf)
                                  : TOKtokenizeFlaggedText(ctx, t, 0, end, nullptr, es, ee, buf);
            EXPECT_LE(end, int32_t(text.size()));
            if (err) {
                EXPECT_LE(es, ee);
                EXPECT_LE(ee, int32_t(text.size()));
                continue;
            }
            fldvalbuf v;
            Bytes tokens(buf.data(), buf.data() + buf.length());
            eval(tokens, v, int16_t(form == 0 ? 1 : form == 1 ? 0 : 14));
        }
    }
}

}  // namespace

namespace {

TEST_F(Evaluator, ItemsOfParameters)
{
    FakeNotation notation;
    setCalcServices(&CALCservices::notation, notation.services());
    // A path that names no plain reference gives a copy of its item; a plain one a new item.
    Bytes path = {0x7E, 0, 1, 0, 7};
    CALCparam p{&ctx, 2, path.data(), int32_t(path.size())};
    notationitem* item = CALCevaluateToItem(nullptr, p, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(reinterpret_cast<Item*>(item)->id, 1);
    notation.destroy(item);
    Bytes list = {1, 2, 5, 0x7E, 0, 1, 0, 7};
    CALCparam q{&ctx, 128, list.data(), int32_t(list.size())};
    item = CALCevaluateToItem(nullptr, q, false);
    ASSERT_NE(item, nullptr);
    notation.destroy(item);
    // In a list of kind 63 the item's data starts after its prefix character.
    Bytes prefixed = {1, 2, 5, 39, 0x7E, 0, 1, 0, 7};
    CALCparam r{&ctx, 63, prefixed.data(), int32_t(prefixed.size())};
    item = CALCevaluateToItem(nullptr, r, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(reinterpret_cast<Item*>(item)->id, 1);
    notation.destroy(item);
    CALCparam text{&ctx, 16, path.data(), int32_t(path.size())};
    EXPECT_EQ(CALCevaluateToItem(nullptr, text, false), nullptr);
    setCalcServices(&CALCservices::notation, {});
}

}  // namespace

namespace {

// A list of syntax kind 63: its first item's header is followed by a prefix character that the
// item's length does not count. A text item reached through the prefixes 39 to 42 gets "/" and a
// text appended.
TEST_F(Evaluator, PrefixedFirstItem)
{
    std::map<int, std::string> saved = texts();
    texts()[8211] = "in";
    fldvalbuf v;
    ASSERT_EQ(eval(Bytes{1, 0x00, 2, 39, 'a', 'b'}, v, 63), 0);
    EXPECT_EQ(textOf(v), "ab/in");
    ASSERT_EQ(eval(Bytes{1, 0x00, 2, 50, 'a', 'b'}, v, 63), 0);
    EXPECT_EQ(textOf(v), "ab");
    ASSERT_EQ(eval(Bytes{1, 0x01, 2, 39, '4', '2'}, v, 63), 0);
    EXPECT_EQ(v.type(), fftInteger);
    EXPECT_EQ(v.getLong(), 42);
    // Cut after the prefix: nothing is left to evaluate.
    ASSERT_EQ(eval(Bytes{1, 0x01, 2, 39}, v, 63), 0);
    EXPECT_EQ(textOf(v), "");
    texts() = saved;
}

// A calculation's result is converted to the wanted type and subtype even when only the subtype
// differs.
TEST_F(Evaluator, WantedSubtype)
{
    Bytes third = tokens("1/3");
    CALCparam p{&ctx, 1, third.data(), int32_t(third.size())};
    fldvalbuf v;
    ASSERT_EQ(CALCevaluate(nullptr, p, fftNumber, 2, v), 0);
    EXPECT_EQ(v.type(), fftNumber);
    EXPECT_EQ(v.subtype(), 2);
}

}  // namespace

TEST_F(Evaluator, AFunctionWithoutArgumentsReadsNoLeftover)
{
    // pick() takes the long text of its argument slot, which keeps a view of it; "1+upper(" from a
    // damaged stream then calls upper on that slot with nothing in it, after the text was freed.
    const std::string longText(300, 'x');
    variables()[{127, 4}] = [&](fldval& v) { v.setCharData(1, longText.data(), int32_t(longText.size()), 0); };
    names()["lv4"] = {127, 4};
    texts()[30069] = "PICK(n,item,...)";
    TOKfreeFunctionTable();
    const Bytes withPick = tokens("PICK(1,'y',lv4)");
    // The same with a negation that ends the stream before its operand.
    for (const Bytes& noArgument : {Bytes{0x31, 0x01, 0x1A}, Bytes{0x31, 0x01, TOKneg}}) {
        for (int round = 0; round < 2; ++round) {
            {
                fldvalbuf v;
                ASSERT_EQ(eval(withPick, v), 0);
                EXPECT_EQ(textOf(v), longText);
            }
            fldvalbuf v;
            eval(noArgument, v);
            fldval* produced = nullptr;
            CALCparam p{&ctx, 1, noArgument.data(), int32_t(noArgument.size())};
            CALCevaluateToValue(nullptr, p, produced);
        }
    }
    texts().erase(30069);
    TOKfreeFunctionTable();
}

TEST_F(Evaluator, AMissingArgumentReadsAsEmptyNotAsALeftover)
{
    // "(,jst(,v(jst(" from a damaged stream: the justifying function's first argument is missing
    // before ",". Its slot held the text of the previous calculation, whose storage the
    // conversion of that result had freed.
    const Bytes b = {0x45, 0x13, 0x26, 0x13, 0xE4, 0x26, 0x24, 0x26};
    CALCservices saved = CALCserviceTable();
    CALCservices calc = saved;
    calc.data.read = [](dmtrans*, const FVALREF&, fldval& out) { out.setLong(3138); };
    CALCsetServices(std::move(calc));
    for (int round = 0; round < 2; ++round) {
        CALCparam p{&ctx, 1, b.data(), int32_t(b.size())};
        fldvalbuf v;
        CALCevaluate(nullptr, p, fftPicture, 0, v);
        fldval* produced = nullptr;
        CALCevaluateToValue(nullptr, p, produced);
        ASSERT_NE(produced, nullptr);  // (the sanitizer saw the freed storage read here)
    }
    handle* prepared = nullptr;
    int16_t kind = 0;
    if (CALCprepare(ctx, 1, b.data(), int32_t(b.size()), kind, prepared, false)) {
        CALCparam p{&ctx, kind, prepared->data(), prepared->length()};
        for (int round = 0; round < 2; ++round) {
            fldvalbuf v;
            CALCevaluate(nullptr, p, fftPicture, 0, v);
            fldval* produced = nullptr;
            CALCevaluateToValue(nullptr, p, produced);
        }
        CALCfreePrepared(kind, prepared->data(), prepared->length(), false);
    }
    delete prepared;
    CALCsetServices(std::move(saved));
}
