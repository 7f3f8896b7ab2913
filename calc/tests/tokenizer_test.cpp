// Calculation text to tokens and back: the byte forms, the syntax errors and their spans, the
// text forms of the locale, and the token map.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "calc/detokenizer.h"
#include "calc/tests/calcfakes.h"
#include "calc/tokenizer.h"
#include "core/memory.h"

using namespace calcfakes;

namespace {

using Bytes = std::vector<uint8_t>;

// What one call of TOKtokenize gave. The error offsets count from the start of the text, and the
// end is where the tokenizer stopped, which is before the text's end when it met a terminator.
struct Result {
    int error = 0;
    int32_t errorStart = 0, errorEnd = 0, end = 0;
    Bytes tokens;
};

// Tokenizes a whole text as one calculation. Without terminators a null pointer is passed, not an
// empty string. The tokens are copied even after an error, so that a test can look at what was
// written before it.
Result tokenize(const std::string& text, const char* terminators = nullptr)
{
    RECREF ctx;
    handle h;
    tokbuf buf{&h, 0};
    Result r;
    r.end = int32_t(text.size());
    str255 term;
    if (terminators)
        term.set(terminators, STRtagInternal);
    r.error = TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(text.data()), 0, r.end, terminators ? &term : nullptr,
                          r.errorStart, r.errorEnd, buf);
    r.tokens.assign(buf.data(), buf.data() + buf.length());
    return r;
}

std::string detokenize(const Bytes& tokens)
{
    RECREF ctx;
    handle h;
    CALCtextOut out(h, 0);
    int32_t end = int32_t(tokens.size());
    TOKdetokenize(ctx, tokens.data(), 0, end, out);
    return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
}

// Runs the same walk as detokenize, but with an output over a plain byte buffer, for which
// TOKdetokenize writes the class of each token instead of text. The buffer starts as zeros and is
// a little longer than needed; the result is cut to one entry for each token byte.
Bytes tokenMap(const Bytes& tokens)
{
    RECREF ctx;
    Bytes map(tokens.size() + 4, 0);
    CALCtextOut out(map.data(), int32_t(map.size()));
    int32_t end = int32_t(tokens.size());
    TOKdetokenize(ctx, tokens.data(), 0, end, out);
    map.resize(tokens.size());
    return map;
}

// Takes ints so that the tables below can mix hex codes, decimal ids and characters without casts.
Bytes B(std::initializer_list<int> v)
{
    Bytes b;
    for (int x : v)
        b.push_back(uint8_t(x));
    return b;
}
Bytes S(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The notation fake is only a member here: SetUp does not install it, so names starting with "$"
// are unknown until a test sets the service.
class Tokenizer : public ::testing::Test {
protected:
    FakeNotation notation;
    void SetUp() override
    {
        installTexts();
        installResolver();
    }
    void TearDown() override { resetAll(); }
};

TEST_F(Tokenizer, WritesTheStoredForms)
{
    // A function's byte stands for its name and opening parenthesis together, so pow(2,3) is 0x1E,
    // '2', 0x13, '3', 0x06 without the 0x05 of a plain parenthesis. Ids from 125 up take 0x7D and
    // two bytes: bXor is 130, or 0x00 0x82. A minus before an operand is 0x19, between operands
    // 0x02. A string written in double quotes has 0x01 after its opening 0x27, and an apostrophe
    // inside it is stored doubled.
    struct Case {
        const char* text;
        Bytes tokens;
    } cases[] = {
        {"1+2*(3-4)", B({0x31, 0x01, 0x32, 0x03, 0x05, 0x33, 0x02, 0x34, 0x06})},
        {"a+1", B({0xE9, 0x03, 0x01, 0x31})},
        {"-a", B({0x19, 0xE9, 0x03})},
        {"a<=b", B({0xE9, 0x03, 0x0C, 0xF9, 0x04})},
        {"a <> b", B({0xE9, 0x03, 0x09, 0xF9, 0x04})},
        {"pow(2,3)", B({0x1E, 0x32, 0x13, 0x33, 0x06})},
        {"POW(2,3)", B({0x1E, 0x32, 0x13, 0x33, 0x06})},
        {"bXor(1,2)", B({0x7D, 0x00, 0x82, 0x31, 0x13, 0x32, 0x06})},
        {"big", B({0x7F, 0x00, 0x00, 0x00, 0x01, 0x01, 0x2C})},
        {"kMine", B({0x7C, 5}) + S("kMine")},
        {"p200", B({0x7B, 4}) + S("p200")},
        {"x12(1)", B({0x54, '1', '2', 0x13, '1', 0x06})},
        {"x12()", B({0x54, '1', '2', 0x06})},
        {"'it''s'", B({0x27}) + S("it''s") + B({0x27})},
        {"\"it's\"", B({0x27, 0x01}) + S("it''s") + B({0x27})},
        {"'say \"hi\"'", B({0x27}) + S("say \"hi\"") + B({0x27})},
        {"''", B({0x27, 0x27})},
        {"1.5E+3", S("1.5e+3")},
        {"", B({})},
        {"   ", B({})},
        {"tim(1)", B({35, '1', 0x06})},
        {"sumof(a)", B({79, 0xE9, 3, 0x06})},
        {"tot(a)", B({41, 0xE9, 3, 0x06})},
        {"jst(1,2,3,4)", B({38, '1', 0x13, '2', 0x13, '3', 0x13, '4', 0x06})},
        {"con(1)", B({21, '1', 0x06})},
    };
    for (const Case& c : cases) {
        Result r = tokenize(c.text);
        EXPECT_EQ(r.error, 0) << c.text;
        EXPECT_EQ(r.tokens, c.tokens) << c.text;
    }
}

TEST_F(Tokenizer, ReportsErrorsWithTheirSpan)
{
    // Spans are half open: in "a=<b" the span 1 to 3 covers both operator characters. Where
    // something is missing at the end of the text, as in "(1", the span is empty and lies at the
    // end. In the row of nine parentheses, the ninth, at offset 8, is the one refused.
    struct Case {
        const char* text;
        int error;
        int32_t from, to;
    } cases[] = {
        {"a=<b", 800, 1, 3},
        {"a==b", 800, 1, 3},
        {"+a", 803, 0, 1},
        {"1 2", 803, 2, 3},
        {"a(1)", 835, 0, 1},
        {"*2", 803, 0, 1},
        {"(((((((((1)))))))))", 805, 8, 9},
        {"'abc", 810, 1, 4},
        {"jst(1,2,3)", 816, 9, 10},
        {"pow(1)", 808, 5, 6},
        {"pow(1,2,3)", 801, 7, 8},
        {"1,2", 801, 1, 2},
        {")", 807, 0, 1},
        {"(1", 809, 2, 2},
        {"12.3.4", 806, 0, 6},
        {"tot(1)", 815, 5, 6},
        {"nam(1)", 817, 5, 6},
        {"zz+1", 835, 0, 2},
        {"lst(a,1,2)", 815, 9, 10},
        {"x12(", 809, 4, 4},
        // A calculation that ends on an operator: the operator is at fault.
        {"1 +", 803, 2, 3},
        {"a >= ", 803, 2, 4},
        {"-", 803, 0, 1},
        {"(1) *", 803, 4, 5},
    };
    for (const Case& c : cases) {
        Result r = tokenize(c.text);
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.errorStart, c.from) << c.text;
        EXPECT_EQ(r.errorEnd, c.to) << c.text;
    }
    // What was written before the error stays for the caller to drop.
    EXPECT_EQ(tokenize("x12(").tokens, B({0x54, '1', '2'}));
}

// A function's own parenthesis counts as a level: pow with seven more inside it makes eight and
// passes, pow with eight more makes nine and fails with 805.
TEST_F(Tokenizer, EightLevelsAreTheLimit)
{
    EXPECT_EQ(tokenize("((((((((1))))))))").error, 0);
    EXPECT_EQ(tokenize("pow(((((((((1)))))))),2)").error, 805);
    EXPECT_EQ(tokenize("pow((((((((1))))))),2)").error, 0);
}

TEST_F(Tokenizer, OptionalLastArgumentsAndAllowances)
{
    // Allowance 1 with one argument: only 20, 35, 79, 92, and 41 on a name.
    EXPECT_EQ(tokenize("dat(1)").error, 0);
    EXPECT_EQ(tokenize("mouse(1)").error, 0);
    EXPECT_EQ(tokenize("pos(1)").error, 808);
    EXPECT_EQ(tokenize("tot(a)").error, 0);
    EXPECT_EQ(tokenize("dat(1,2,3)").error, 801);
    // An allowance of 10 or more accepts any count up to its limit.
    std::string many = "con(1";
    // With the first argument this makes 95 arguments in one call.
    for (int i = 0; i < 94; ++i)
        many += ",1";
    EXPECT_EQ(tokenize(many + ")").error, 0);
}

TEST_F(Tokenizer, StopsAtTerminatorsOutsideParentheses)
{
    // The end comes back as the position of the terminator, which is not consumed. In "(1+2))" the
    // first ")" closes an open parenthesis, so only the second one, at offset 5, ends the
    // calculation.
    Result r = tokenize("1+2)", ")");
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.end, 3);
    r = tokenize("(1+2))", ")");
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.end, 5);
    // With 0x1F among the terminators the calculation ends before "..", so the first end of a
    // range can be read on its own: the end is 1 and only a is written.
    r = tokenize("a..b", "\x1f");
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.end, 1);
    EXPECT_EQ(r.tokens, B({0xE9, 0x03}));
    // ... but not on an operator that still waits for its operand.
    r = tokenize("1+)", ")");
    EXPECT_EQ(r.error, 803);
    EXPECT_EQ(r.errorStart, 1);
}

TEST_F(Tokenizer, NumbersAreStoredInTheNeutralForm)
{
    // A locale that swaps the roles of "." and ",". The stored bytes must not depend on it, or a
    // calculation saved under one locale would read differently under another.
    CALClocaleChars comma;
    comma.decimal = ',';
    comma.thousands = '.';
    comma.parameter = ';';
    CALCsetLocaleChars(&comma);
    Result r = tokenize("1.000,5E3");
    EXPECT_EQ(r.error, 0);
    // The locale's thousands "." is stored as "," and its decimal "," as ".", and the exponent
    // letter becomes lower case.
    EXPECT_EQ(r.tokens, S("1,000.5e3"));
    EXPECT_EQ(tokenize("pow(1,5;2)").tokens, B({0x1E}) + S("1.5") + B({0x13, '2', 0x06}));
    // Showing the tokens turns the neutral "." back into the locale's decimal comma, and the 0x13
    // between arguments into its ";".
    EXPECT_EQ(detokenize(B({0x31, 0x2E, 0x35})), "1,5");
    EXPECT_EQ(detokenize(B({0x1E}) + S("1.5") + B({0x13, '2', 0x06})), "pow(1,5;2)");
}

TEST_F(Tokenizer, EmbeddedCalculationsInText)
{
    // Plain text marks an embedded calculation with "[", flagged text with the byte 0x1F. Both go
    // through the same steps here and must succeed.
    auto text = [](const std::string& t, bool flagged) {
        RECREF ctx;
        handle h;
        tokbuf buf{&h, 0};
        int32_t end = int32_t(t.size()), es, ee;
        auto* p = reinterpret_cast<const uint8_t*>(t.data());
        int err = flagged ? TOKtokenizeFlaggedText(ctx, p, 0, end, nullptr, es, ee, buf)
                          : TOKtokenizeText(ctx, p, 0, end, nullptr, es, ee, buf);
        EXPECT_EQ(err, 0);
        return Bytes(buf.data(), buf.data() + buf.length());
    };
    EXPECT_EQ(text("a[[b", false), S("a[[b"));
    // Only the part between the brackets becomes tokens; the text around it and the brackets
    // themselves are copied.
    EXPECT_EQ(text("a[1+2]b", false), S("a[") + B({0x31, 0x01, 0x32}) + S("]b"));
    // In the flagged form 0x1F replaces the opening "[", while the closing "]" stays. The doubled
    // bracket is stored as 0x1F and a single "[".
    EXPECT_EQ(text("a[1]b[[", true), S("a") + B({0x1f, '1', ']'}) + S("b") + B({0x1f, '['}));
    // A calculation that is not closed with "]", or that ends on an operator, is refused.
    for (auto [t, error, from] : {std::tuple{"ab[1+2", 831, 2}, std::tuple{"a[1 +]b", 803, 4}}) {
        RECREF ctx;
        handle h;
        tokbuf buf{&h, 0};
        // The offsets start at -1, a value no real span has, so a call that fails without setting
        // them is noticed.
        int32_t end = int32_t(std::strlen(t)), es = -1, ee = -1;
        EXPECT_EQ(TOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(t), 0, end, nullptr, es, ee, buf), error) << t;
        EXPECT_EQ(es, from) << t;
    }

    RECREF ctx;
    for (auto [bytes, flagged, shown] :
         {std::tuple{S("a[[b"), false, "a[[b"}, std::tuple{S("a[") + B({0xE9, 3}) + S("]b"), false, "a[a]b"},
          std::tuple{S("x") + B({0x1f, '1', ']', 0x1f, '['}), true, "x[1][["}}) {
        handle h;
        CALCtextOut out(h, 0);
        // The two stored forms need their own readers, since the mark that opens a calculation
        // differs.
        if (flagged)
            TOKdetokenizeFlaggedText(ctx, bytes.data(), 0, int32_t(bytes.size()), out);
        else
            TOKdetokenizeText(ctx, bytes.data(), 0, int32_t(bytes.size()), out);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length())), shown);
    }
}

TEST_F(Tokenizer, FlaggedTextRefusesItsFlagByte)
{
    // In kind 14 the byte 0x1F starts a calculation; text that holds one would be evaluated
    // as tokens later ("x", then a variable, then "y"), so it is refused at that byte.
    RECREF ctx;
    // Offsets 1 and 5 are where the 0x1F stands in the first two texts, and the span covers just
    // that byte. The third text has an ordinary bracketed calculation and is accepted.
    for (auto [text, error, at] : {std::tuple{S("x") + B({0x1f, 0xE9, 0x03}) + S("]y"), 811, 1},
                                   std::tuple{S("ab[1]") + B({0x1f}), 811, 5}, std::tuple{S("a[1]b"), 0, 0}}) {
        handle h;
        tokbuf buf{&h, 0};
        int32_t es = -1, ee = -1;
        int err = TOKtokenizeItem(ctx, 14, text.data(), int32_t(text.size()), es, ee, buf);
        EXPECT_EQ(err, error);
        if (error) {
            EXPECT_EQ(es, at);
            EXPECT_EQ(ee, at + 1);
        }
        // Kind 0 has no such byte: there it is plain text.
        handle h0;
        tokbuf buf0{&h0, 0};
        EXPECT_EQ(TOKtokenizeItem(ctx, 0, text.data(), int32_t(text.size()), es, ee, buf0), 0);
    }
}

TEST_F(Tokenizer, TextRoundTrips)
{
    // Each text is already in the form the detokenizer writes, so it can be compared with itself:
    // no blanks, function names in lower case, X12 with a capital. The strings in double quotes
    // come back with the same quotes because the 0x01 after the opening 0x27 records them.
    for (const char* text :
         {"1+2*(3-4)", "a+1", "-a", "pow(2,3)", "'it''s'", "\"it's\"", "\"say \"\"hi\"\"\"", "a<>b&b>=1|a<=2",
          "bxor(1,2)", "X12(1,a)", "kMine+p200", "con()", "1.5e-3", "upp(con('a',b))"}) {
        Result r = tokenize(text);
        ASSERT_EQ(r.error, 0) << text;
        EXPECT_EQ(detokenize(r.tokens), text);
    }
}

TEST_F(Tokenizer, NotationPathsGoToTheNotationParser)
{
    // Without a notation layer a name that does not resolve is not notation.
    EXPECT_EQ(tokenize("$x+1").error, 835);
    // The service is set only now, after the check that the same text fails without it.
    setCalcServices(&CALCservices::notation, notation.services());
    Result r = tokenize("$x+1");
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.tokens, B({0x7e, 0, 1, 0x08, 7, 0x01, 0x31}));
    EXPECT_EQ(detokenize(r.tokens), "$x+1");
    // The notation token takes five bytes, so the map has its class 12 once and then four zeros
    // before the operator and the number.
    EXPECT_EQ(tokenMap(r.tokens), B({12, 0, 0, 0, 0, 5, 1}));
}

TEST_F(Tokenizer, DetokenizerShowsMissingTargetsAndExternalNames)
{
    EXPECT_EQ(detokenize(B({0xC1, 0x09})), "#???");
    setCalcServices(&CALCservices::resolver, {});
    EXPECT_EQ(detokenize(B({0xE9, 0x03})), "#???");
    // Gives a name to external function 12. Its number is stored as the digits '1' and '2' after
    // 0x54, and with a name known the call shows as plot(5) instead of X12(5).
    CALCexternal ext;
    ext.functionName = [](int32_t n, strxxx& out, int group) {
        if (n == 12 && group == 2)
            out.set("plot", STRtagInternal);
    };
    setCalcServices(&CALCservices::external, ext);
    EXPECT_EQ(detokenize(B({0x54, '1', '2', 0x13, '5', 0x06})), "plot(5)");
    // A function id with no name shows only its parenthesis; a cut 16-bit id stops the walk.
    EXPECT_EQ(detokenize(B({0x7D, 0x01, 0xF0, '1', 0x06})), "(1)");
    EXPECT_EQ(detokenize(B({'1', 0x01, 0x7D, 0x00})), "1+");
    // A stored name cut after its first byte: the walk stops at the stream's end, not past it.
    RECREF ctx;
    // In the first case a length byte should follow 0x7B, in the second 0x7C, but the stream ends
    // there. Both the whole walk and the name reader alone must stop exactly at the end.
    for (const Bytes& cut : {B({'1', 0x01, 0x7B}), B({0x7C})}) {
        handle h;
        CALCtextOut out(h, 0);
        int32_t end = int32_t(cut.size());
        TOKdetokenize(ctx, cut.data(), 0, end, out);
        EXPECT_EQ(end, int32_t(cut.size()));
        // The end is set again because the walk before may have changed it.
        end = int32_t(cut.size());
        EXPECT_EQ(TOKdetokenizeName(ctx, cut.data(), int32_t(cut.size()) - 1, end, out), int32_t(cut.size()));
        EXPECT_EQ(end, int32_t(cut.size()));
    }
}

TEST_F(Tokenizer, TokenMapClassifiesEveryToken)
{
    // The function byte has class 4, the number 1 and the closing parenthesis 5.
    EXPECT_EQ(tokenMap(B({0x1E, 0x31, 0x06})), B({4, 1, 5}));
    // A reference takes two bytes, so its class 2 is followed by a 0.
    EXPECT_EQ(tokenMap(B({0xE9, 0x03, 0x01, 0x31})), B({2, 0, 5, 1}));
    EXPECT_EQ(tokenMap(B({0x7D, 0x00, 0x82, 0x27, 'a', 0x27, 0x27, 0x27, 0x06})), B({4, 5, 0, 0, 1, 0, 0, 5, 0}));
    EXPECT_EQ(tokenMap(B({0x7C, 2, 'k', 'x', 0x01, 0x31})), B({5, 0, 16, 0, 5, 1}));
}

}  // namespace

namespace {

// The SQL text functions take a packed item list, which the parameter list tokenizer writes: the
// evaluator reads the bytes after every one of them (91 too) as such a list, so the tokenizer
// must write one for each.
TEST_F(Tokenizer, SqlTextFunctionsTakeAnItemList)
{
    // The texts are shared by the tests in this program, so the changes made below are undone from
    // this copy at the end.
    std::map<int, std::string> saved = texts();
    // The id of a function's name is 30000 plus the function id, so these six entries name
    // functions 87 to 91 and 100.
    texts()[30087] = "sql~names(c)";
    texts()[30088] = "sql~insert(c)";
    texts()[30089] = "sql~set(c)";
    texts()[30090] = "sql~list(c)";
    texts()[30091] = "sql~match(c)";
    texts()[30100] = "sql~where(c)";
    // The function table is dropped so that the names just set are the ones looked up.
    TOKfreeFunctionTable();
    int syntax = -1;
    // Stands in for the real list tokenizer: it notes the syntax kind it was asked for, writes a
    // list with one item (kind 16, length 1, 'c') and reports one character as read, the "c"
    // between the parentheses. It refers to the local variable syntax, so it must be removed
    // before the test returns.
    setCalcServices<TOKparamListTokenizer>(&CALCservices::paramListTokenizer,
                                           [&](const RECREF&, int kind, const uint8_t*, int32_t start, int32_t& end,
                                               const strxxx*, int32_t&, int32_t&, tokbuf& out) {
                                               syntax = kind;
                                               uint8_t list[] = {1, 16, 1, 'c'};
                                               out.append(list, 4);
                                               end = start + 1;
                                               return 0;
                                           });
    struct Case {
        const char* text;
        int id, syntax;
    } cases[] = {{"names(c)", 87, 60}, {"insert(c)", 88, 60}, {"set(c)", 89, 60},
                 {"list(c)", 90, 61},  {"match(c)", 91, 10},  {"where(c)", 100, 10}};
    for (const Case& c : cases) {
        // Reset for each case, because several share a kind: without this a case that never called
        // the list tokenizer could pass on the value left by the one before.
        syntax = -1;
        Result r = tokenize(c.text);
        EXPECT_EQ(r.error, 0) << c.text;
        EXPECT_EQ(syntax, c.syntax) << c.text;
        // A function id below 125 is a single byte; larger ones take 0x7D and two bytes.
        Bytes head = c.id < 125 ? B({c.id}) : B({0x7D, 0, c.id});
        EXPECT_EQ(r.tokens, head + B({1, 16, 1, 'c', 0x06})) << c.text;
    }
    setCalcServices(&CALCservices::paramListTokenizer, {});
    texts() = saved;
}

}  // namespace

namespace {

Bytes listOf(const tokbuf& b) { return Bytes(b.data(), b.data() + b.length()); }

TEST(PackedItemLists, AppendReadReplaceAndDelete)
{
    handle h;
    tokbuf list{&h, 0};
    Bytes big(300, 'x');
    // A short item has a kind byte and a length byte. The 300 bytes of the next one do not fit a
    // one-byte length, so its kind gets the high bit (0x81) and the length takes two bytes, 0x01
    // 0x2C. A length of 65536 does not fit two bytes either and is refused.
    ASSERT_TRUE(TOKappendItem(1, "ab", 2, list));
    ASSERT_TRUE(TOKappendItem(1, big.data(), 300, list));
    ASSERT_TRUE(TOKappendItem(16, nullptr, 0, list));
    EXPECT_FALSE(TOKappendItem(1, nullptr, 65536, list));
    Bytes l = listOf(list);
    EXPECT_EQ(Bytes(l.begin(), l.begin() + 8), B({3, 1, 2, 'a', 'b', 0x81, 0x01, 0x2C}));
    EXPECT_EQ(TOKitemCount(l.data(), int32_t(l.size())), 3);
    // The 16-bit length counts three header bytes.
    EXPECT_EQ(TOKitemListSize(l.data(), 0, int32_t(l.size())), 1 + 4 + 303 + 2);

    // Items count from 1, and the offset points at the data after the header. Item 1 has its data
    // at 3 and ends at 5; the three header bytes of item 2 put its data at 8, up to 308; two more
    // header bytes put item 3 at 310. A number outside the list gives false and zeros.
    struct Case {
        int n;
        bool found;
        int kind;
        int32_t offset, length;
    } cases[] = {
        {0, false, 0, 0, 0}, {1, true, 1, 3, 2}, {2, true, 1, 8, 300}, {3, true, 16, 310, 0}, {4, false, 0, 0, 0}};
    for (const Case& c : cases) {
        int kind;
        int32_t offset, length;
        EXPECT_EQ(TOKgetItem(c.n, l.data(), int32_t(l.size()), false, false, kind, offset, length), c.found) << c.n;
        EXPECT_EQ(kind, c.kind) << c.n;
        EXPECT_EQ(offset, c.offset) << c.n;
        EXPECT_EQ(length, c.length) << c.n;
    }
    // A list cut short gives what remains of its last item.
    int kind;
    int32_t offset, length;
    // Only 100 bytes are offered and the item's data starts at 8, so 92 of its 300 bytes remain.
    ASSERT_TRUE(TOKgetItem(2, l.data(), 100, false, false, kind, offset, length));
    EXPECT_EQ(length, 92);

    // Replacing keeps the long form of a long item; deleting closes the gap.
    TOKsetItem(2, 28, "xyz", 3, list, false);
    EXPECT_EQ(listOf(list), B({3, 1, 2, 'a', 'b', 0x9C, 0, 3, 'x', 'y', 'z', 16, 0}));
    // New data of 256 bytes no longer fits the one-byte length, so this short item changes to the
    // long form: 0x82 and the length 0x01 0x00. The list is then 1 + 259 + 6 + 2 bytes long.
    TOKsetItem(1, 2, big.data(), 256, list, false);
    l = listOf(list);
    EXPECT_EQ(l.size(), 1 + 259 + 6 + 2u);
    EXPECT_EQ(Bytes(l.begin(), l.begin() + 4), B({3, 0x82, 0x01, 0x00}));
    // There is no item 9, so the list must stay as it is; nothing is appended.
    TOKsetItem(9, 2, "q", 1, list, false);
    EXPECT_EQ(listOf(list), l);
    // Deleting works on the raw bytes and returns the new length. The buffer does not shrink by
    // itself, so the caller has to truncate it.
    int32_t n = TOKdeleteItem(1, list.data(), list.length(), false);
    list.truncate(n);
    EXPECT_EQ(listOf(list), B({2, 0x9C, 0, 3, 'x', 'y', 'z', 16, 0}));
}

TEST(PackedItemLists, OptionByteOfTheFirstItem)
{
    // In a list of syntax kind 63 the first item's header is followed by an option byte that its
    // length does not count.
    Bytes l = {2, 1, 2, '$', '4', '2', 16, 1, 'z'};
    int kind;
    int32_t offset, length;
    // With the option flag set, the '$' at offset 3 is skipped: the first item's data is "42" at
    // offset 4. The second item has no such byte, but it is found at the right place only if the
    // first one's extra byte is counted.
    ASSERT_TRUE(TOKgetItem(1, l.data(), int32_t(l.size()), true, false, kind, offset, length));
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(length, 2);
    ASSERT_TRUE(TOKgetItem(2, l.data(), int32_t(l.size()), true, false, kind, offset, length));
    EXPECT_EQ(kind, 16);
    EXPECT_EQ(offset, 8);
    EXPECT_EQ(length, 1);
}

TEST(PackedItemLists, FullOrDamagedListsAreNotCorrupted)
{
    // The count byte holds at most 255 items: a further one is refused, not wrapped to 0.
    handle h;
    tokbuf list{&h, 0};
    // Items without data still take two header bytes each, so the full list is 511 bytes long.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(TOKappendItem(16, nullptr, 0, list));
    EXPECT_FALSE(TOKappendItem(16, nullptr, 0, list));
    EXPECT_EQ(list.data()[0], 255);
    EXPECT_EQ(list.length(), 1 + 255 * 2);

    // An item whose length runs past the list's end is replaced within the list's bytes.
    handle d;
    ASSERT_TRUE(d.setSize(5));
    d.setLength(5);
    // One item that claims 255 bytes of data where only two follow. Trusting that length when the
    // old data is replaced would move bytes from beyond the list.
    const uint8_t damaged[] = {1, 1, 0xFF, 'a', 'b'};
    std::memcpy(d.data(), damaged, 5);
    tokbuf t{&d, 0};
    TOKsetItem(1, 1, "0123456789", 10, t, false);
    EXPECT_EQ(listOf(t), B({1, 1, 10}) + S("0123456789"));
}

}  // namespace
