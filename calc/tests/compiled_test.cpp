// The prepared (compiled) form against the stored token form: thousands of generated calculations,
// well formed and not, evaluated both ways must give the same result, subtype, text, error and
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
#include "calc/tests/calcfakes.h"

using namespace calcfakes;

namespace {

using Bytes = std::vector<uint8_t>;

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

struct outcome {
    int error = 0;
    int32_t type = 0;
    int subtype = 0;
    bool null = false;
    std::string text;
    double number = 0;
    int top = 0;
    bool operator==(const outcome& o) const
    {
        return error == o.error && type == o.type && subtype == o.subtype && null == o.null && text == o.text &&
               std::memcmp(&number, &o.number, sizeof number) == 0 && top == o.top;
    }
};

std::ostream& operator<<(std::ostream& os, const outcome& o)
{
    return os << "{error " << o.error << ", type " << o.type << "/" << o.subtype << (o.null ? " NULL" : "") << ", \""
              << o.text << "\", " << o.number << ", top " << o.top << "}";
}

class Compiled : public ::testing::Test {
protected:
    RECREF ctx;
    std::mt19937 random{4711};
    int compiled = 0;  // calculations that had a program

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
        resetAll();
        setCalcServices(&CALCservices::data, {});
    }

    // Evaluates with the stack's top at base. Every entry is filled alike for both forms first: a
    // damaged stream may make the machine use an entry it never wrote (a unary minus with nothing
    // after it).
    outcome evaluate(int16_t kind, const Bytes& b, int base)
    {
        calcstack& s = CALCthreadStack();
        for (int i = 0; i < s.capacity; ++i)
            s.entries[i].setLong(1000 + i);
        s.top = int16_t(base);
        fldvalbuf v;
        CALCparam p{&ctx, kind, b.data(), int32_t(b.size())};
        outcome o;
        o.error = CALCevaluate(nullptr, p, CALCasProduced, 0, v);
        o.top = s.finalTop - base;
        s.top = -1;
        o.type = v.type();
        o.subtype = v.subtype();
        o.null = v.isNull();
        if (v.type() == fftNumber)
            o.number = v.getNum();
        CALCvalueText(v, o.text);
        return o;
    }

    // Both ways; false when the calculation could not be prepared.
    void compare(const Bytes& tokens, const std::string& shown)
    {
        handle* prepared = nullptr;
        int16_t kind = 0;
        if (!CALCprepare(ctx, 1, tokens.data(), int32_t(tokens.size()), kind, prepared, false))
            return;
        Bytes fast(prepared->data(), prepared->data() + prepared->length());
        if (calcform::programOf(fast.data(), int32_t(fast.size())))
            ++compiled;
        for (int base : {-1, 4}) {
            outcome a = evaluate(1, tokens, base);
            outcome b = evaluate(kind, fast, base);
            ASSERT_EQ(a, b) << shown << " from " << base;
        }
        CALCfreePrepared(kind, prepared->data(), prepared->length(), false);
        delete prepared;
    }

    Bytes tokens(const std::string& text)
    {
        handle h;
        tokbuf buf{&h, 0};
        int32_t end = int32_t(text.size()), es, ee;
        if (TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, es, ee, buf))
            return {};
        return Bytes(buf.data(), buf.data() + buf.length());
    }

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
    EXPECT_GT(compiled, 4000);  // the program ran, not the machine over the prepared stream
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
