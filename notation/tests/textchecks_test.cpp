// One table of what path text, stored tokens, parameter blocks and type constants must answer,
// value by value, so that a change to any of them shows here at a glance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "notation/tests/groupfixture.h"
#include "notation/tokenreader.h"
#include "notation/tokenwriter.h"
#include "rows/recdef.h"

namespace {

// Feeds fixed inputs to the path parser, the token writer and reader, parameter blocks and the
// type constant functions, and compares the answers with literal values. Most checks run over
// small tables that pair an input with its answer, and a failure prints the input, which tells the
// row. noContext is the one record context the parser, the reader and the parameter blocks are
// given here; no test sets it up for a library or an instance.
RECREF noContext;

TEST(NotationTextChecks, PathTextAnswers)
{
    // Error positions are byte offsets with the end left out: in "$libs.$nosuch" the refused step
    // runs from 6 to 13, and in "$libs.a[1" the error is the empty range 9 to 9 at the end of the
    // text. Rows with error 0 or 101 carry -1 because their positions are not compared.
    struct textCase {
        std::string text;
        const char* terminators;
        int error;
        int32_t errorStart, errorEnd;
        int composedText;  // for 101: the text that says which count was wanted
    };
    const textCase cases[] = {
        {"", nullptr, 835, 0, 0, 0},
        {"one", nullptr, 835, 0, 3, 0},
        {"one.two", nullptr, 835, 0, 3, 0},
        {"one.two.three", nullptr, 0, -1, -1, 0},
        {"$libs.$nosuch", nullptr, 834, 6, 13, 0},
        {"$libs.`open", nullptr, 837, 6, 11, 0},
        {"$libs.a[1", nullptr, 831, 9, 9, 0},
        {"$libs.a\x01[1]", nullptr, 806, 7, 8, 0},  // the byte that marks a computed name's calculations
        {"$libs.$length(1)", nullptr, 101, -1, -1, 827},
        {"$libs.$findname()", nullptr, 101, -1, -1, 828},
        {"$libs.$member(1,2,3)", nullptr, 101, -1, -1, 829},
        {"$libs..$first", "\x1f", 0, -1, -1, 0},
    };
    for (const textCase& c : cases) {
        str255 stops;
        if (c.terminators)
            stops.set(c.terminators, int(std::strlen(c.terminators)), STRtagInternal);
        // stop goes in as the length of the text and comes back as the place where parsing ended:
        // for "$libs..$first" it goes in as 13 and must come back as 5.
        int32_t stop = int32_t(c.text.size()), errorStart = -1, errorEnd = -1;
        notationitem* chain = nullptr;
        int error =
            NOTevaluateText(nullptr, chain, noContext, STRtagInternal, reinterpret_cast<const uint8_t*>(c.text.data()),
                            0, stop, c.terminators ? &stops : nullptr, errorStart, errorEnd, false);
        EXPECT_EQ(error, c.error) << c.text;
        // A chain comes back exactly when there is no error, so a failed parse hands the caller
        // nothing to free and the delete at the end of the loop acts on null.
        EXPECT_EQ(chain != nullptr, c.error == 0) << c.text;
        if (c.error && c.error != 101) {
            EXPECT_EQ(errorStart, c.errorStart) << c.text;
            EXPECT_EQ(errorEnd, c.errorEnd) << c.text;
        }
        if (c.composedText) {
            EXPECT_EQ(ERRcomposedNumber(), c.composedText) << c.text;
        }
        if (c.terminators) {
            EXPECT_EQ(stop, 5) << "ends at the first of the two full stops";
        }
        delete chain;
    }
}

TEST(NotationTextChecks, TokenSizes)
{
    struct sizeCase {
        int32_t length;
        int lengthCode;  // -1: cannot be written
    };
    // Lengths on both sides of each change of form: up to 4 the code is the length itself, 5
    // stands for one length byte and 6 for two. 65534 is the longest that can be written.
    const sizeCase data[] = {{4, 4}, {5, 5}, {255, 5}, {256, 6}, {65534, 6}, {65535, -1}};
    std::vector<uint8_t> bytes(65535, 'n');
    for (const sizeCase& c : data) {
        // More room than the longest token needs, so the refusal of 65535 comes from its length
        // and not from a full buffer.
        std::vector<uint8_t> out(70000);
        int32_t used = 0;
        bool ok =
            NOTputToken(int32_t(out.size()), out.data(), used, NOTtokenName, bytes.data(), c.length, false, false);
        EXPECT_EQ(ok, c.lengthCode >= 0) << c.length;
        if (ok) {
            EXPECT_EQ((out[0] >> 3) & 7, c.lengthCode) << c.length;
        }
    }
    // An integer takes one, two or four data bytes, never three: 65535 still fits in two and 65536
    // goes straight to four. The head byte adds one to the size.
    const std::pair<uint32_t, int32_t> integers[] = {{255, 1}, {256, 2}, {65535, 2}, {65536, 4}};
    for (auto [value, width] : integers) {
        uint8_t out[8];
        int32_t used = 0;
        ASSERT_TRUE(NOTputIdToken(sizeof out, out, used, 3, value, false, false));
        EXPECT_EQ(used, 1 + width) << value;
    }
    // A count past the bytes keeps the steps read; a cut token leaves nothing.
    const std::vector<uint8_t> overrun = {126, 0, 3, 0x08, 60};
    // The second token's head, 0x29, asks for a length byte, so 'a' is taken as the length 97 and
    // no data follows it.
    const std::vector<uint8_t> cut = {126, 0, 2, 0x08, 60, 0x29, 'a'};
    int32_t end = int32_t(overrun.size());
    notationitem* kept = NOTreadItemTokens(noContext, overrun.data(), 0, end);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->id(), 60);
    delete kept;
    end = int32_t(cut.size());
    EXPECT_EQ(NOTreadItemTokens(noContext, cut.data(), 0, end), nullptr);
}

TEST(NotationTextChecks, ParameterBlocks)
{
    // Both blocks count 0 parameters, but a length of 0 means no list was given while NOTnoParams
    // means an empty one; hasParams is what tells them apart.
    notationparams none(nullptr, &noContext, nullptr, 0);
    notationparams emptyList(nullptr, &noContext, nullptr, NOTnoParams);
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(none.hasParams());
    EXPECT_EQ(emptyList.count(), 0);
    EXPECT_TRUE(emptyList.hasParams());

    // A held block evaluates each parameter once; root 13 inside it is the item reading it.
    int reads = 0;
    dataScope data([&](const FVALREF&, fldval& out) {
        ++reads;
        out.setLong(memberNumber(NOTcallRoot()));
    });
    std::vector<uint8_t> tokens = paramList({variableTokens(1), variableTokens(2)});
    auto* caller = new memberItem(9);
    notationparams source(caller, &noContext, tokens.data(), int32_t(tokens.size()));
    heldparams held(source);
    EXPECT_EQ(reads, 2);
    fldvalbuf v;
    held.get(1, v);
    held.get(2, v);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(v.getLong(), 9);
    auto* inner = new memberItem(4);
    // The source block evaluates again on each get, now with inner as root 13, so the same
    // parameter that read 9 under caller reads 4 here.
    source.get(1, v, inner);
    EXPECT_EQ(v.getLong(), 4);
    delete inner;
    delete caller;
}

TEST(NotationTextChecks, TypeConstants)
{
    fldvalbuf row;
    NOTtypeConstant(4, fftList, 1, 0, row);
    EXPECT_EQ(row.getLong(), 229);
    struct assignCase {
        int property;
        fftdesc before;
        int32_t value;
        fftdesc after;
    };
    // The last row undoes the constant above: 229 is 1 * 100 + 129, so it gives a list of subtype
    // 1. A date given 1005 gets subtype 44, which is 5 * 8 + 4.
    const assignCase cases[] = {
        {4, {fftInteger, 0, 0}, fftChar, {fftChar, 0, 100000000}},
        {5, {fftDate, 4, 0}, 1005, {fftDate, 44, 0}},
        {4, {fftInteger, 0, 0}, 229, {fftList, 1, 0}},
    };
    for (const assignCase& c : cases) {
        fftdesc type = c.before;
        fldvalbuf v;
        v.setLong(c.value);
        EXPECT_TRUE(NOTsetFieldTypePart(c.property, v, type)) << c.value;
        EXPECT_EQ(type.type, c.after.type) << c.value;
        EXPECT_EQ(type.subtype, c.after.subtype) << c.value;
        EXPECT_EQ(type.length, c.after.length) << c.value;
    }
}

}  // namespace
