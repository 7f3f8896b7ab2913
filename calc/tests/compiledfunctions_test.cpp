// The built-in functions through every form of a calculation: generated calculations that call
// them, with arguments of every kind (plain variables of each type, read through the data manager
// or in place, literals, nested calls and operators), give through the compiled programs what
// the stack machine gives over their tokens (differential.h).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "calc/tests/differential.h"
#include "calc/tests/functionfixture.h"

using namespace differential;

namespace {

// Functions whose answers depend on nothing but their arguments, by argument count.
const std::vector<std::pair<const char*, int>> functions = {
    {"len", 1},       {"pos", 2},      {"lastpos", 2},    {"mid", 3},        {"mid", 2},        {"left", 2},
    {"right", 2},     {"upper", 1},    {"lower", 1},      {"capitalize", 1}, {"join", 2},       {"join", 3},
    {"inrange", 3},   {"code", 2},     {"chars", 2},      {"replace", 3},    {"replaceall", 3}, {"trim", 1},
    {"trim", 4},      {"astext", 1},   {"totext", 1},     {"compare", 2},    {"abs", 1},        {"int", 1},
    {"iszero", 1},    {"sqrt", 1},     {"power", 2},      {"mod", 2},        {"exp", 1},        {"ln", 1},
    {"log", 1},       {"sin", 1},      {"atan", 1},       {"angle", 2},      {"factorial", 1},  {"growth", 2},
    {"roundtext", 2}, {"min", 3},      {"max", 2},        {"pick", 3},       {"isnull", 1},     {"rgb", 3},
    {"day", 1},       {"month", 1},    {"year", 1},       {"year2", 1},      {"weekday", 1},    {"addmonths", 2},
    {"date", 1},      {"time", 1},     {"bitand", 2},     {"bitor", 2},      {"bitxor", 2},     {"tohex", 1},
    {"fromhex", 1},   {"tobin", 1},    {"toint", 1},      {"datasize", 1},   {"bytesum", 1},    {"binjoin", 2},
    {"binequal", 2},  {"scramble", 2}, {"unscramble", 2}, {"toutf8", 1},     {"fromutf8", 1},   {"justify", 2},
    {"format", 2},    {"style", 2},    {"eval", 1},       {"compress", 1},   {"find", 3},       {"sum", 2},
};

// The variables the installed peek reads: the running fixture's.
std::map<int, fldval>* peekedFrom = nullptr;

class CompiledFunctions : public FunctionTest {
protected:
    std::mt19937 random{2024};
    tally ran;
    // Variables held as plain values (texts in strings and blocks of their own, as a record
    // buffer holds them), found by their number of kind 127.
    std::map<int, fldval> plain;
    const int firstPlain = 100;

    void SetUp() override
    {
        FunctionTest::SetUp();
        const char* letters = "abcdefghijkl";
        for (int i = 0; letters[i]; ++i)
            names[std::string(1, letters[i])] = {127, firstPlain + i};
        plain[firstPlain + 0].setLong(12);
        plain[firstPlain + 1].setNum(7.25, 2);
        plain[firstPlain + 2].setCharData(1, "Abc def", 7, 0);
        plain[firstPlain + 3].setCharData(1, std::string(300, 'x').c_str(), 300, 0);
        plain[firstPlain + 4].setNull(fftChar, 0);
        datestamptype d{};
        d.year = 2024;
        d.month = 2;
        d.day = 29;
        d.hasDate = 1;
        plain[firstPlain + 5].setDate(d, 1);
        plain[firstPlain + 6].setNum(-0.5, FVALfloating);
        plain[firstPlain + 7].setCharData(1, "12.5", 4, 0);
        plain[firstPlain + 8].setLong(0);
        plain[firstPlain + 9].setEmptyChar(0);
        plain[firstPlain + 10].setData(fftBinary, "\x01\x02\xff", 3, 0);
        datestamptype t{};
        t.hour = 23;
        t.minute = 5;
        t.hasTime = 1;
        plain[firstPlain + 11].setDate(t, 6);
        makePriceList({1.5, 2.25, 4});
    }
    void TearDown() override
    {
        calcform::useTokenCache(true);
        FunctionTest::TearDown();
    }

    // The data manager over the plain variables, then the fixture's own; inPlace: it offers them
    // to be read in place.
    void installData(bool inPlace)
    {
        CALCdata d = CALCdataOps();
        auto read = d.read;
        d.read = [this, read](dmtrans* t, const FVALREF& ref, fldval& out) {
            auto it = plain.find(ref.getNumber());
            if (ref.getKind() == 127 && it != plain.end())
                out.assign(it->second);
            else
                read(t, ref, out);
        };
        d.peek = nullptr;
        peekedFrom = &plain;  // the peek is a plain function: it finds the fixture's variables here
        if (inPlace)
            d.peek = [](dmtrans*, const FVALREF& ref) -> const fldval* {
                auto it = peekedFrom->find(ref.getNumber());
                return ref.getKind() == 127 && it != peekedFrom->end() ? &it->second : nullptr;
            };
        setCalcServices(&CALCservices::data, d);
    }

    std::string pick(std::initializer_list<const char*> from) { return *(from.begin() + random() % from.size()); }

    std::string operand(int depth)
    {
        int choice = depth <= 0 ? int(random() % 3) : int(random() % 8);
        switch (choice) {
        case 0: return std::string(1, char('a' + random() % 12));
        case 1: return pick({"0", "1", "2", "3", "-4", "12", "2.5", "0.25", "100000", "65"});
        case 2: return pick({"'abc'", "''", "'B'", "'12'", "'x y'", "'0f1e'", "'#'", "'2024-03-01'"});
        case 3: return operand(depth - 1) + pick({"+", "-", "*", "/", ">", "=", "&"}) + operand(depth - 1);
        default: return call(depth - 1);
        }
    }

    std::string call(int depth)
    {
        const auto& [name, count] = functions[random() % functions.size()];
        std::string text = std::string(name) + "(";
        for (int k = 0; k < count; ++k)
            text += (k ? "," : "") + operand(depth);
        return text + ")";
    }
};

TEST_F(CompiledFunctions, GeneratedCallsGiveWhatTheMachineGives)
{
    for (bool inPlace : {false, true}) {
        installData(inPlace);
        for (int round = 0; round < 1500; ++round) {
            std::string text = call(1 + int(random() % 3));
            if (random() % 3 == 0)
                text = operand(1) + pick({"+", "&", "<"}) + text;
            Bytes t = tokenize(ctx, text);
            ASSERT_FALSE(t.empty()) << text;
            compareForms(ctx, t, text, ran);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(ran.prepared, 2500);
    EXPECT_GT(ran.tokens, 2500);
}

}  // namespace
