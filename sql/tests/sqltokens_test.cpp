// SQL text in token form: what the tokenizer writes for each form of the text, that the text
// comes back unchanged, the errors with their spans, and that damaged streams are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/memory.h"
#include "sql/errnums.h"
#include "sql/sqltokens.h"
#include "sql/tests/damfixture.h"

namespace {

class SqlTokens : public ::testing::Test {
protected:
    std::unique_ptr<dataManagerScope> data = std::make_unique<dataManagerScope>();
    RECREF ctx;
    handle stream;
    int32_t errorStart = -1, errorEnd = -1;

    int tokenize(const std::string& text)
    {
        stream.setSize(0);
        tokbuf out{&stream, 0};
        int32_t end = int32_t(text.size());
        return SQLTOKtokenize(ctx, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, errorStart,
                              errorEnd, out);
    }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(stream.data(), stream.data() + stream.length()); }
    // The type bytes of the tokens, in order.
    std::vector<int> types() const
    {
        std::vector<int> out;
        const uint8_t* d = stream.data();
        for (int32_t p = 0; p + 3 <= stream.length(); p += 3 + ((d[p + 1] << 8) | d[p + 2]))
            out.push_back(d[p]);
        return out;
    }
    std::string show(const std::vector<uint8_t>& tokens, int* result = nullptr)
    {
        handle text;
        CALCtextOut out(text, 0);
        int r = SQLTOKdetokenize(ctx, tokens.data(), int32_t(tokens.size()), out);
        if (result)
            *result = r;
        return std::string(reinterpret_cast<const char*>(text.data()), size_t(out.textLength()));
    }
};

// Each form of the text gives its token, and every form comes back as it was written.
TEST_F(SqlTokens, FormsBecomeTheirTokensAndComeBackUnchanged)
{
    struct form {
        const char* text;
        std::vector<int> types;
    } forms[] = {
        {"SELECT * FROM T WHERE A = @[#1]", {SQLtokLiteral, SQLtokBind}},
        {"SELECT [[x] FROM T", {SQLtokLiteral, SQLtokLiteral, SQLtokLiteral}},
        {"WHERE n = 'It''s'", {SQLtokLiteral}},
        {"WHERE n = '[#1]'", {SQLtokLiteral, SQLtokCalc, SQLtokLiteral}},
        {"WHERE x < 5 AND y > 3", {SQLtokLiteral}},
        {"SELECT COUNT(*) FROM t", {SQLtokLiteral}},
        {"a@b [#2] @[#3]x", {SQLtokLiteral, SQLtokCalc, SQLtokLiteral, SQLtokBind, SQLtokLiteral}},
        // Calls of the listed functions, plain and in angle brackets, are calculations.
        {"INSERT INTO t sqlinsert(#1,#2)", {SQLtokLiteral, SQLtokFunction}},
        {"UPDATE t <SQLSET #1,#2> WHERE x", {SQLtokLiteral, SQLtokAngle, SQLtokLiteral}},
        {"WHERE <SQLMATCH OR #1,#2>", {SQLtokLiteral, SQLtokAngle}},
        {"WHERE x < 5 AND y > 3 OR <SQLNONE>", {SQLtokLiteral}},
    };
    for (const form& f : forms) {
        ASSERT_EQ(tokenize(f.text), 0) << f.text;
        EXPECT_EQ(types(), f.types) << f.text;
        EXPECT_EQ(SQLTOKcheck(stream.data(), stream.length()), 0) << f.text;
        EXPECT_EQ(show(bytes()), f.text);
    }
    // The bind token holds the reference to hash variable 1.
    ASSERT_EQ(tokenize("A = @[#1]"), 0);
    const uint8_t* d = stream.data();
    int32_t first = 3 + ((d[1] << 8) | d[2]);
    ASSERT_EQ(d[first], SQLtokBind);
    FVALREF ref;
    int32_t end = (d[first + 1] << 8) | d[first + 2];
    ASSERT_TRUE(ref.readTokens(ctx, d + first + 3, 0, end));
    EXPECT_EQ(ref.getKind(), 100);
    EXPECT_EQ(ref.getNumber(), 1);
}

TEST_F(SqlTokens, ErrorsNameTheirSpan)
{
    struct bad {
        const char* text;
        int error;
        int32_t start, end;
    } cases[] = {
        {"A = @[#1", SQLerrOpenBracket, 4, 8},
        {"A = [#1", SQLerrOpenBracket, 4, 7},
        {"A = 'open", SQLerrOpenQuote, 4, 9},
        // A calculation where a bind variable's name must be: refused on what the brackets hold.
        {"A = @[#1 + 1]", SQLerrBadCalculation, 6, 12},
        {"A = @[mod(#1, 4) + 1]", SQLerrBadCalculation, 6, 20},
        {"A = @[ ]", SQLerrBadCalculation, 6, 7},
    };
    for (const bad& b : cases) {
        EXPECT_EQ(tokenize(b.text), b.error) << b.text;
        EXPECT_EQ(errorStart, b.start) << b.text;
        EXPECT_EQ(errorEnd, b.end) << b.text;
    }
    // A name that is nothing: the resolver's or the path parser's error, on the name.
    EXPECT_NE(tokenize("A = @[noSuchThing]"), 0);
    EXPECT_EQ(errorStart, 6);
    // A listed function's call must be closed.
    EXPECT_EQ(tokenize("INSERT INTO t sqlinsert(#1, #2"), SQLerrParenthesis);
    EXPECT_EQ(errorStart, 14);
    // One literal run may not pass 32767 bytes.
    EXPECT_EQ(tokenize(std::string(32768, 'x')), SQLerrTextTooLong);
    EXPECT_EQ(tokenize(std::string(32767, 'x')), 0);
}

// Streams from a library may be damaged: every cut and every unknown type byte is refused, and
// the text shown is what came before the fault, never bytes from beyond the stream.
TEST_F(SqlTokens, DamagedStreamsAreRefused)
{
    ASSERT_EQ(tokenize("SELECT a FROM t WHERE b = @[#4]"), 0);
    std::vector<uint8_t> whole = bytes();
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        int result = 0;
        show(part, &result);
        bool boundary = cut == 3 + size_t((whole[1] << 8) | whole[2]);
        EXPECT_EQ(SQLTOKcheck(part.data(), int32_t(part.size())), boundary ? 0 : SQLerrOpenBracket) << cut;
        EXPECT_EQ(result, boundary ? 0 : SQLerrOpenBracket) << cut;
    }
    std::vector<uint8_t> unknown = whole;
    unknown[0] = 36;
    int result = 0;
    EXPECT_EQ(show(unknown, &result), "");
    EXPECT_EQ(result, SQLerrOpenBracket);
    // A length that runs past the end.
    std::vector<uint8_t> longer = {SQLtokLiteral, 0x7F, 0xFF, 'a'};
    EXPECT_EQ(SQLTOKcheck(longer.data(), int32_t(longer.size())), SQLerrOpenBracket);
    EXPECT_EQ(show(longer), "");
}

// The calculation layer reads and shows kind-32 parameters through this layer.
TEST_F(SqlTokens, TheCalculationLayerUsesThisReader)
{
    ASSERT_TRUE(CALCserviceTable().sqlTokenizer);
    ASSERT_TRUE(CALCserviceTable().resolver.sqlShower);
    handle h;
    tokbuf out{&h, 0};
    std::string text = "DELETE FROM t WHERE k = @[#2]";
    ASSERT_EQ(CALCserviceTable().sqlTokenizer(ctx, reinterpret_cast<const uint8_t*>(text.data()),
                                              int32_t(text.size()), out),
              0);
    handle shown;
    CALCtextOut textOut(shown, 0);
    CALCserviceTable().resolver.sqlShower(ctx, h.data(), h.length(), textOut);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.data()), size_t(textOut.textLength())), text);
}

}  // namespace
