// A value's text and tokens: texts stored as field-reference items and shown again, and the
// texts inside an item carried over to OS bytes while every other token byte stays as it was,
// also for damaged items.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calc/tests/calcfakes.h"
#include "calc/tokentext.h"
#include "core/charmap.h"
#include "values/fldval.h"

using namespace calcfakes;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes S(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The internal set's e acute and its OS byte.
constexpr uint8_t eInternal = 0x8E;
constexpr uint8_t eOs = 0xE9;

struct item {
    int kind = 16;
    Bytes data;
};
item itemOf(fldval& v)
{
    item it;
    const unsigned char* data;
    std::int32_t n;
    if (v.getRefItem(it.kind, data, n) && data)
        it.data.assign(data, data + n);
    return it;
}

std::string textOf(fldval& v)
{
    const unsigned char* data;
    std::int32_t n;
    int encoding;
    v.getCharPtr(data, n, encoding);
    return std::string(reinterpret_cast<const char*>(data), size_t(n));
}

class TokenText : public ::testing::Test {
protected:
    RECREF ctx;
    void SetUp() override
    {
        CHRSETloadMaps();
        installTexts();
        installResolver();
    }
    void TearDown() override { resetAll(); }

    int store(fldval& v, int kind, const std::string& text, int tag = STRtagInternal)
    {
        int32_t from, to;
        return FVALsetRefItemFromText(v, ctx, kind, tag, text.data(), int32_t(text.size()), from, to);
    }
};

TEST_F(TokenText, TextsComeBackFromTheirTokens)
{
    struct Case {
        int kind;
        std::string text;
        Bytes tokens;
    } cases[] = {
        {1, "a+1", {0xE9, 0x03, 0x01, 0x31}},
        {2, "b", {0xF9, 0x04}},
        {28, "pow(2,3)", {0x1E, 0x32, 0x13, 0x33, 0x06}},
        {0, "x[a]y", {'x', '[', 0xE9, 0x03, ']', 'y'}},
        {14, "x[a]y", {'x', 0x1F, 0xE9, 0x03, ']', 'y'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fldval v;
        ASSERT_EQ(store(v, c.kind, c.text), 0);
        item it = itemOf(v);
        EXPECT_EQ(it.kind, c.kind);
        EXPECT_EQ(it.data, c.tokens);
        fldvalbuf shown;
        FVALsetCharFromTokens(shown, ctx, it.kind, it.data.data(), int32_t(it.data.size()));
        EXPECT_EQ(shown.type(), fftChar);
        EXPECT_EQ(shown.storage(), fvsHandle);
        EXPECT_TRUE(shown.owns());
        EXPECT_EQ(textOf(shown), c.text);
    }
}

TEST_F(TokenText, ATextThatDoesNotTokenizeChangesNothing)
{
    fldval v;
    v.setLong(7);
    int32_t from = -1, to = -1;
    EXPECT_EQ(FVALsetRefItemFromText(v, ctx, 1, STRtagInternal, "a=<b", 4, from, to), 800);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    EXPECT_EQ(v.type(), fftInteger);
    EXPECT_EQ(v.getLong(), 7);

    // A parameter-list kind needs the parameter lists, which are not here.
    EXPECT_EQ(store(v, 9, "a,b"), 806);
    EXPECT_EQ(v.getLong(), 7);

    // An empty text is the empty field reference.
    EXPECT_EQ(store(v, 1, ""), 0);
    EXPECT_EQ(v.type(), fftFieldRef);
    EXPECT_TRUE(v.isEmpty());
}

TEST_F(TokenText, OsTextIsTokenizedInTheInternalSet)
{
    fldval v;
    std::string os = std::string("'caf") + char(eOs) + "'";
    ASSERT_EQ(store(v, 1, os, STRtagOs), 0);
    EXPECT_EQ(itemOf(v).data, S("'caf") + (Bytes{eInternal, 0x27}));
}

TEST_F(TokenText, OnlyTheTextsOfAnItemBecomeOsBytes)
{
    // Reference bytes (0xE9 0x03) lie in the range the map changes and must stay.
    const Bytes path = {0x7E, 0, 2,    0x29,      2,    'x', eInternal,  // kind 1, a name
                        0x22, 8, 0x27, eInternal, 0x31, 0x8F};           // kind 8, an object reference
    struct Case {
        int kind;
        Bytes before, after;
    } cases[] = {
        {1, Bytes{0x27, 'a', eInternal, 0x27, 0x01, 0xE9, 0x03}, Bytes{0x27, 'a', eOs, 0x27, 0x01, 0xE9, 0x03}},
        {1, Bytes{0x7C, 2, 'k', eInternal, 0x01, 0x31}, Bytes{0x7C, 2, 'k', eOs, 0x01, 0x31}},
        {0, Bytes{'c', eInternal, '[', 0xE9, 0x03, ']', eInternal}, Bytes{'c', eOs, '[', 0xE9, 0x03, ']', eOs}},
        {1, path, Bytes{0x7E, 0, 2, 0x29, 2, 'x', eOs, 0x22, 8, 0x27, eInternal, 0x31, 0x8F}},
        // Bytes after the end of the stream are not the item's text.
        {1, Bytes{0x31, 0x00, eInternal}, Bytes{0x31, 0x00, eInternal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item of " << c.before.size() << " bytes");
        fldval v;
        v.setRefItem(c.kind, c.before.data(), int32_t(c.before.size()));
        ASSERT_EQ(FVALitemTextToOs(v, ctx), 0);
        item it = itemOf(v);
        EXPECT_EQ(it.kind, c.kind);
        EXPECT_EQ(it.data, c.after);
    }
}

TEST_F(TokenText, NestedItemsAreFoundThroughTheGivenMap)
{
    // A list of one calculation item holding a string: count, item header, quote, text, quote.
    const Bytes list = {1, 0x01, 3, 0x27, eInternal, 0x27};
    const Bytes map = {13, 17, 10, 5, 1, 5};
    fldval v;
    v.setRefItem(9, list.data(), int32_t(list.size()));
    ASSERT_EQ(FVALitemTextToOs(v, ctx, map.data(), int32_t(map.size())), 0);
    EXPECT_EQ(itemOf(v).data, (Bytes{1, 0x01, 3, 0x27, eOs, 0x27}));

    // An item whose length runs past the list is refused, and the value kept.
    const Bytes damaged = {1, 0x01, 9, 0x27, eInternal, 0x27};
    v.setRefItem(9, damaged.data(), int32_t(damaged.size()));
    EXPECT_EQ(FVALitemTextToOs(v, ctx, map.data(), int32_t(map.size())), 25264);
    EXPECT_EQ(itemOf(v).data, damaged);

    // A kind without a map of its own cannot be walked.
    v.setRefItem(9, list.data(), int32_t(list.size()));
    EXPECT_EQ(FVALitemTextToOs(v, ctx), 25264);
    EXPECT_EQ(itemOf(v).data, list);
}

TEST_F(TokenText, WhatIsNotAnItemWithTextIsRefused)
{
    fldval v;
    v.setChar(str255("abc"), 0);
    EXPECT_EQ(FVALitemTextToOs(v, ctx), 25261);
    EXPECT_EQ(v.type(), fftChar);
    v.setEmpty(fftFieldRef, 0);
    EXPECT_EQ(FVALitemTextToOs(v, ctx), 25261);

    v.setFieldRefInline(5, 9);  // a kind and a number hold no text
    EXPECT_EQ(FVALitemTextToOs(v, ctx), 0);
    int kind, number;
    EXPECT_TRUE(v.getFieldRefInline(kind, number));

    // A path whose items run past the item.
    const Bytes cut = {0x7E, 0, 2, 0x29, 2, 'x', eInternal};
    v.setRefItem(1, cut.data(), int32_t(cut.size()));
    EXPECT_EQ(FVALitemTextToOs(v, ctx), 25264);
    EXPECT_EQ(itemOf(v).data, cut);
}

TEST_F(TokenText, DamagedItemsAreWalkedWithinTheirBytes)
{
    // Random bytes for every kind the walk knows; the sanitizer catches any read past them.
    std::mt19937 random(20240611);
    const int kinds[] = {0, 1, 14, 16, 28};
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes(1 + random() % 40);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        if (round % 3 == 0)
            bytes[0] = 0x7E;
        int kind = kinds[round % 5];
        fldval v;
        v.setRefItem(kind, bytes.data(), int32_t(bytes.size()));
        int err = FVALitemTextToOs(v, ctx);
        EXPECT_TRUE(err == 0 || err == 25264);
        EXPECT_EQ(itemOf(v).data.size(), bytes.size()) << "converting never changes a length";

        fldvalbuf shown;
        FVALsetCharFromTokens(shown, ctx, kind, bytes.data(), int32_t(bytes.size()));
        FVALREF r;
        Bytes packed(bytes.size() + 1);
        packed[0] = 2;
        std::memcpy(packed.data() + 1, bytes.data(), bytes.size());
        r.readItem(ctx, packed.data(), int32_t(packed.size()));
    }
}

}  // namespace
