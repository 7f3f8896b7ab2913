// The compiled forms against the stack machine over the stored token form: thousands of generated
// calculations, well formed and not, evaluated by the machine, by the prepared form's program and
// by the program the tokens are compiled to must give the same result, subtype, text, error and
// final stack top, with variables read in place or through the data manager, from the bottom of
// the stack or above live entries, and on a stack too small for some of them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "calc/evaluator.h"
#include "calc/operands.h"
#include "calc/operators.h"
#include "calc/scalarform.h"
#include "calc/tests/calcfakes.h"
#include "calc/tests/differential.h"

using namespace calcfakes;
using namespace differential;

namespace {

// Variables (kind 127, numbers 1 to 9) of every type the operators meet.
std::map<int, fldvalbuf>& store()
{
    static std::map<int, fldvalbuf> v;
    return v;
}

void fillStore()
{
    store().clear();
    store()[1].setLong(12);
    store()[2].setNum(7.5, 2);
    store()[3].setLong(-40);
    store()[4].setCharData(1, "abc", 3, 0);
    store()[5].setNull(fftChar, 0);
    store()[6].setNum(0.1, FVALfloating);
    store()[7].setLong(2147483647);
    datestamptype t{};
    t.hour = 23;
    t.hasTime = 1;
    store()[8].setDate(t, 6);
    store()[9].setCharData(1, "12", 2, 0);
}

void installData(bool inPlace)
{
    CALCdata d;
    d.read = [](dmtrans*, const FVALREF& ref, fldval& out) {
        auto it = store().find(ref.getNumber());
        if (ref.getKind() != 127 || it == store().end())
            out.setEmptyChar(0);
        else
            out.assign(it->second);
    };
    if (inPlace)
        d.peek = [](dmtrans*, const FVALREF& ref) -> const fldval* {
            auto it = store().find(ref.getNumber());
            return ref.getKind() == 127 && it != store().end() ? &it->second : nullptr;
        };
    setCalcServices(&CALCservices::data, d);
}

class Compiled : public ::testing::Test {
protected:
    RECREF ctx;
    std::mt19937 random{4711};
    tally ran;

    void SetUp() override
    {
        installTexts();
        installResolver();
        for (int i = 1; i <= 9; ++i)
            names()["v" + std::to_string(i)] = {127, int16_t(i)};
        fillStore();
    }
    void TearDown() override
    {
        CALCsetStackSize(30);
        calcform::useTokenCache(true);
        resetAll();
        setCalcServices(&CALCservices::data, {});
    }

    void compare(const Bytes& tokens, const std::string& shown) { compareForms(ctx, tokens, shown, ran); }
    Bytes tokens(const std::string& text) { return tokenize(ctx, text); }

    std::string pick(std::initializer_list<const char*> from) { return *(from.begin() + random() % from.size()); }

    // A calculation text of some depth.
    std::string expression(int depth)
    {
        int choice = depth <= 0 ? int(random() % 3) : int(random() % 12);
        switch (choice) {
        case 0: return "v" + std::to_string(1 + random() % 9);
        case 1: return pick({"0", "1", "7", "12", "2147483647", "1.25", "0.5", "3.000", "1e3", "100000000000", "0.1"});
        case 2: return pick({"'abc'", "''", "'12'", "'x y'"});
        case 3: return "-" + expression(depth - 1);
        case 4: return "(" + expression(depth - 1) + ")";
        case 5:
            return "con(" + expression(depth - 1) + (random() % 2 ? "," + expression(depth - 1) : "") +
                   (random() % 3 == 0 ? "," + expression(depth - 1) : "") + ")";
        case 6: return pick({"upp(", "low(", "isnull(", "pos('b',"}) + expression(depth - 1) + ")";
        case 7: return pick({"eval('1+2')", "bxor(1,2)", "con()", "eval('v1*2')"});
        default:
            return expression(depth - 1) + pick({"+", "-", "*", "/", ">", "<", "<>", "=", ">=", "<=", "&", "|"}) +
                   expression(depth - 1);
        }
    }

    // A calculation of integers and numbers only, now and then with a variable of another kind
    // (text, NULL, a time, digits as text), a division by zero or an overflow.
    std::string numeric(int depth)
    {
        int choice = depth <= 0 ? int(random() % 3) : int(random() % 8);
        switch (choice) {
        case 0: return "v" + (random() % 8 ? pick({"1", "2", "3", "6", "7"}) : pick({"4", "5", "8", "9"}));
        case 1: return pick({"0", "1", "7", "2147483647", "1.25", "0.5", "3.000", "1e3", "100000000000", "0.1"});
        case 2: return pick({"-1", "-2147483647", "(0-2147483647-1)"});
        case 3: return "-" + numeric(depth - 1);
        case 4: return "(" + numeric(depth - 1) + ")";
        default:
            return numeric(depth - 1) + pick({"+", "-", "*", "/", ">", "<", "<>", "=", ">=", "<=", "&", "|"}) +
                   numeric(depth - 1);
        }
    }

    // Token bytes from pieces, most of them not well formed: missing operands, stray parentheses,
    // separators outside calls, functions without arguments.
    Bytes pieces()
    {
        static const std::vector<Bytes> parts = {
            {'1'},     {'7'},     {'1', '.', '5'}, {0xFF, 1}, {0xFF, 2},
            {0xFF, 4}, {0xFF, 5}, {0xFF, 8},       {0x01},    {0x02},
            {0x03},    {0x04},    {0x05},          {0x06},    {0x07},
            {0x0A},    {0x0D},    {0x0E},          {0x13},    {0x19},
            {0x15},    {0x1A},    {0x12},          {0x5F},    {0x27, 'q', 0x27},
        };
        Bytes b;
        int n = 1 + int(random() % 16);
        for (int i = 0; i < n; ++i) {
            const Bytes& p = parts[random() % parts.size()];
            b.insert(b.end(), p.begin(), p.end());
        }
        return b;
    }
};

TEST_F(Compiled, GeneratedCalculationsGiveWhatTheTokensGive)
{
    for (bool inPlace : {false, true}) {
        installData(inPlace);
        for (int round = 0; round < 2500; ++round) {
            std::string text = expression(1 + int(random() % 4));
            Bytes t = tokens(text);
            if (t.empty())
                continue;
            compare(t, text);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(ran.prepared, 4000);  // the program ran, not the machine over the prepared stream
    EXPECT_GT(ran.tokens, 4000);
}

// A scalar's value, kind and places survive a copy and an assignment, whichever setter wrote it
// (the second word of a scalar is written and copied whole).
TEST(Scalars, CopiesKeepWhatTheSettersWrote)
{
    struct row {
        bool integer;
        int32_t i;
        double d;
        int places;
        int placesKept;
    };
    const row rows[] = {
        {true, 0, 0, 0, 0},       {true, -1, 0, 0, 0},         {true, INT32_MIN, 0, 0, 0},
        {true, INT32_MAX, 0, 0, 0}, {false, 0, -2.5, 2, 2},     {false, 0, 1e300, FVALfloating, FVALfloating & 31},
        {false, 0, 0.1, 31, 31},  {false, 0, 7, 32 + 3, 3},
    };
    for (const row& r : rows) {
        calcform::scalar a;
        if (r.integer)
            a.setInteger(r.i);
        else
            a.setNumber(r.d, r.places);
        calcform::scalar copied(a), assigned;
        assigned.setNumber(99, 5);
        assigned = a;
        for (const calcform::scalar* v : {&copied, &assigned}) {
            EXPECT_EQ(v->kind, r.integer ? calcform::scalar::integer : calcform::scalar::number);
            EXPECT_EQ(v->places, r.integer ? 0 : r.placesKept);
            EXPECT_EQ(v->d, r.integer ? double(r.i) : r.d);
            if (r.integer) {
                EXPECT_EQ(v->i, r.i);
            }
        }
    }
}

// The scalar form of a calculation run on values its caller holds gives what it gives when it
// reads the variables where they are stored.
TEST_F(Compiled, ScalarFormsOnHeldValuesGiveWhatTheyGiveOnStoredValues)
{
    installData(true);
    int run = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text = numeric(1 + int(random() % 4));
        Bytes t = tokens(text);
        ASSERT_FALSE(t.empty()) << text;
        bool refused = false;
        CALCscalarForm* form = nullptr;
        // The form is made on the calculation's second sighting.
        for (int sighting = 0; sighting < 3 && !form && !refused; ++sighting)
            form = CALCmakeScalarForm(t.data(), int32_t(t.size()), refused);
        if (!form)
            continue;
        auto read = [](void*, int32_t kind, int16_t number) -> const fldval* {
            auto it = store().find(number);
            return kind == 127 && it != store().end() ? &it->second : nullptr;
        };
        fldvalbuf stored;
        const bool onStored = CALCrunScalarForm(*form, read, nullptr, stored);
        const int count = CALCscalarFormReadCount(*form);
        std::vector<calcform::scalar> held(size_t(count) + 1);
        std::vector<const calcform::scalar*> operands(size_t(count) + 1);
        bool plain = true;
        for (int k = 0; k < count; ++k) {
            int32_t kind;
            int16_t number;
            CALCscalarFormRead(*form, k, kind, number);
            plain = plain && calcform::scalarOf(read(nullptr, kind, number), held[size_t(k)]);
            operands[size_t(k)] = &held[size_t(k)];
        }
        if (plain) {
            calcform::scalar result;
            const bool onHeld = CALCrunScalarFormOn(*form, operands.data(), result);
            EXPECT_EQ(onHeld, onStored) << text;
            if (onHeld && onStored) {
                ++run;
                fldvalbuf given;
                if (result.kind == calcform::scalar::integer)
                    given.setLong(result.i);
                else
                    given.setNum(result.d, result.places);
                EXPECT_EQ(given.type(), stored.type()) << text;
                EXPECT_EQ(given.subtype(), stored.subtype()) << text;
                EXPECT_EQ(given.getNum(), stored.getNum()) << text;
            }
        }
        CALCfreeScalarForm(form);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(run, 500);
}

// Integers and numbers only: the prepared programs run their scalar steps, or leave them for
// the usual run (a variable of another kind, a division by zero) with the same outcome.
TEST_F(Compiled, GeneratedNumericCalculationsGiveWhatTheTokensGive)
{
    installData(true);
    for (int round = 0; round < 3000; ++round) {
        std::string text = numeric(1 + int(random() % 5));
        Bytes t = tokens(text);
        ASSERT_FALSE(t.empty()) << text;
        compare(t, text);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(ran.scalar, 1500);
}

TEST_F(Compiled, NumericCalculationsWantedAsATypeGiveWhatTheTokensGive)
{
    // A token form whose program is all integers and numbers runs without the stack; the value
    // is then converted to the type the caller wants, as the machine's is.
    installData(true);
    const std::pair<int32_t, int> wanted[] = {{fftChar, 0}, {fftNumber, 2}, {fftInteger, 0}, {fftBool, 0}};
    for (int round = 0; round < 400; ++round) {
        std::string text = numeric(1 + int(random() % 4));
        Bytes t = tokens(text);
        ASSERT_FALSE(t.empty()) << text;
        for (const auto& [type, subtype] : wanted) {
            calcform::useTokenCache(false);
            differential::outcome machine = differential::evaluate(ctx, 1, t, -1, type, subtype);
            calcform::useTokenCache(true);
            for (int time = 1; time <= 2; ++time)
                ASSERT_EQ(machine, differential::evaluate(ctx, 1, t, -1, type, subtype))
                    << text << " as " << type << "/" << subtype << ", time " << time;
        }
    }
}

TEST_F(Compiled, OddTokenStreamsGiveWhatTheTokensGive)
{
    installData(true);
    for (int round = 0; round < 3000; ++round) {
        Bytes b = pieces();
        std::string shown;
        for (uint8_t x : b)
            shown += std::to_string(x) + " ";
        compare(b, shown);
        if (HasFatalFailure())
            return;
    }
}

// A stack too small for the calculation fails where the machine runs out, in both forms, and
// fourteen pending operators are the limit of both.
TEST_F(Compiled, StackLimitsAsTheMachine)
{
    installData(true);
    CALCsetStackSize(5);
    for (const char* text :
         {"1+(2+(3+(4+(5+(6+7)))))", "v1+(v2*(v3-(v1+(v2+(v3+v1)))))", "con(1,2,3,4,5,6,7,8)", "-(-(-(-(-1))))"}) {
        Bytes t = tokens(text);
        ASSERT_FALSE(t.empty()) << text;
        compare(t, text);
    }
    CALCsetStackSize(30);
    for (int n : {13, 14, 15}) {
        Bytes b(size_t(n), 0x05);
        b.push_back('1');
        b.insert(b.end(), size_t(n), 0x06);
        compare(b, std::to_string(n) + " parentheses");
    }
}

}  // namespace

namespace {

// The program of a token stream runs only for the bytes it was made from: a stream changed in
// place runs as what it now says, and a calculation whose variable read evaluates that very
// stream again (the program in use) runs both.
TEST_F(Compiled, TokenProgramsFollowTheirBytes)
{
    installData(true);
    Bytes b = tokens("v1+2");
    Bytes other = tokens("v1*3");
    ASSERT_EQ(b.size(), other.size());
    for (int time = 1; time <= 3; ++time)
        EXPECT_EQ(evaluate(ctx, 1, b, -1).text, "14");
    tally ran;
    compareForms(ctx, b, "v1+2", ran);
    EXPECT_EQ(ran.tokens, 1);
    std::copy(other.begin(), other.end(), b.begin());
    EXPECT_EQ(evaluate(ctx, 1, b, -1).text, "36");
    EXPECT_EQ(evaluate(ctx, 1, b, -1).text, "36");

    // Reading v2 evaluates the stream again, three times nested.
    static int depth = 0;
    static const Bytes* stream = nullptr;
    stream = &b;
    CALCdata d = CALCdataOps();
    d.peek = nullptr;
    d.read = [](dmtrans*, const FVALREF& ref, fldval& out) {
        if (ref.getNumber() == 2 && depth < 3) {
            ++depth;
            CALCparam p{nullptr, 1, stream->data(), int32_t(stream->size())};
            fldvalbuf v;
            CALCevaluate(nullptr, p, CALCasProduced, 0, v);
            --depth;
            out.assign(v);
            out.makeOwnCopy();
            return;
        }
        out.setLong(ref.getNumber() == 1 ? 2 : 1);
    };
    setCalcServices(&CALCservices::data, d);
    b = tokens("v2*v1+1");
    for (int time = 1; time <= 3; ++time)
        EXPECT_EQ(evaluate(ctx, 1, b, -1).text, "31") << time;  // (((1*2+1)*2+1)*2+1)*2+1
    compareForms(ctx, b, "v2*v1+1", ran);
    EXPECT_EQ(ran.tokens, 2);
}

// Many calculations each run again from its own place all end up compiled, wherever the allocator
// put them: no stream takes another's entry. (Three runs each: an emptying of the cache in the first
// run leaves room for every stream in the second.)
TEST_F(Compiled, ManyCalculationsRunAgainAllEndUpCompiled)
{
    installData(true);
    std::vector<Bytes> streams;
    for (int k = 0; k < 200; ++k)
        streams.push_back(tokens("v1+" + std::to_string(k)));
    for (int time = 1; time <= 3; ++time)
        for (size_t k = 0; k < streams.size(); ++k)
            ASSERT_EQ(evaluate(ctx, 1, streams[k], -1).text, std::to_string(12 + int(k)));
    int compiled = 0;
    for (const Bytes& s : streams)
        if (calcform::tokenEntry* e = calcform::holdTokenProgram(s.data(), int32_t(s.size()))) {
            ++compiled;
            calcform::releaseTokenProgram(e);
        }
    EXPECT_EQ(compiled, 200);
}

// Comparisons of two texts held as their entries' own text take their bytes directly: each gives
// what the general compare gives the same values held elsewhere (a string, a block, NULL).
TEST(TextComparisons, OwnTextsCompareAsTheGeneralCompare)
{
    struct text {
        const char* name;
        int set;  // 0: NULL
        std::string bytes;
    };
    const std::string longText(300, 'a');
    const text texts[] = {
        {"abc", STRtagInternal, "abc"},
        {"ABC", STRtagInternal, "ABC"},
        {"abd", STRtagInternal, "abd"},
        {"ab", STRtagInternal, "ab"},
        {"empty", STRtagInternal, ""},
        {"e-acute", STRtagInternal, "\xE9t\xE9"},
        {"os abc", STRtagOs, "abc"},
        {"os e-acute", STRtagOs, "\xE9t\xE9"},
        {"os empty", STRtagOs, ""},
        {"neutral Z", STRtagNeutral, "Z"},
        {"long", STRtagInternal, longText},
        {"long b", STRtagInternal, longText + "b"},
        {"255", STRtagInternal, std::string(255, 'a')},
        {"NULL", 0, ""},
    };
    // own: as the entry's own text where it can be; else held in a block, as the general path sees it.
    auto load = [](calcentry& e, const text& t, bool own) {
        if (!t.set) {
            e.setNull(fftChar, 0);
            return;
        }
        fldval source;
        source.setCharData(t.set, t.bytes.data(), int32_t(t.bytes.size()), 0);
        if (!own || !e.copyShortText(source)) {
            e.assign(source);
            e.makeOwnCopy();
        }
    };
    RECREF ctx;
    int fast = 0;
    for (const text& a : texts)
        for (const text& b : texts)
            for (int code = 7; code <= 12; ++code) {
                calcentry l, r, gl, gr;
                load(l, a, true);
                load(r, b, true);
                load(gl, a, false);
                load(gr, b, false);
                int order;
                fast += l.compareOwnTexts(r, order);
                ASSERT_EQ(calcform::binary(ctx, code, l, r), 0);
                ASSERT_EQ(calcform::binary(ctx, code, gl, gr), 0);
                const std::string what = std::string(a.name) + " " + std::to_string(code) + " " + b.name;
                EXPECT_EQ(l.type(), gl.type()) << what;
                EXPECT_EQ(l.isNull(), gl.isNull()) << what;
                EXPECT_EQ(l.getLong(), gl.getLong()) << what;
            }
    EXPECT_GE(fast, 6 * 40) << "the own-text comparison was not taken";
}

}  // namespace
