// Reading stored notation back.
#include <gtest/gtest.h>

#include <vector>

#include "calc/detokenizer.h"
#include "calc/tokens.h"
#include "core/memory.h"
#include "notation/pathparser.h"
#include "notation/stepitems.h"
#include "notation/tests/groupfixture.h"
#include "notation/tokenreader.h"
#include "notation/tokenwriter.h"

namespace {

// Spells out stored groups byte by byte, or writes them from a chain, then checks the chain read,
// the place where reading ended and what is written back. A group is the byte 126, a two-byte step
// count with the high byte first, then the steps' tokens. A token's first byte holds its kind in
// the low three bits and a length code in the next three: up to 4 the code is the data length, 5
// puts the length in a byte of its own. Deleting a chain's last item frees its parents too, so the
// tests delete just that one.
RECREF noContext;

std::vector<uint8_t> tokensOf(notationitem* chain)
{
    // Writing takes two passes: with a null buffer the bytes are only counted, then a buffer of
    // exactly that size is filled. used is the running position as well as the count, so it must
    // go back to 0 before the second pass.
    int32_t used = 0;
    EXPECT_TRUE(chain->writeChainTokens(noContext, 65535, nullptr, used, false));
    std::vector<uint8_t> out(static_cast<size_t>(used), 0);
    used = 0;
    EXPECT_TRUE(chain->writeChainTokens(noContext, int32_t(out.size()), out.data(), used, false));
    return out;
}

TEST(TokenReader, EveryStepReadsBackAsWritten)
{
    notationitem* root = NOTnewTopItem();
    // The stored form leaves an implicit top item out, and the reader puts one in again before a
    // first step that is a name. Without this flag the comparison of implicit() below would not
    // cover that.
    root->setImplicit(true);
    fldvalbuf name;
    name.setCharData(STRtagInternal, "Fred", 4, 0);
    auto* fred = new nameitem(name);
    fred->setParent(root, false);
    // 70000 does not fit in 16 bits, so this step takes the four-byte form of an integer. The id
    // 300 at the end of the chain likewise needs more than one byte.
    auto* index = new numberitem(70000);
    index->setParent(fred, false);
    std::vector<uint8_t> list = paramList({numberTokens("5")});
    fldvalbuf tokens;
    tokens.setCharData(STRtagInternal, list.data(), int32_t(list.size()), 0);
    auto* call = new callitem(tokens);
    call->setParent(index, false);
    fldvalbuf computed;
    // The literal is split because '5' is a hex digit and would otherwise be read as part of the
    // \x01 escape. The four bytes are 'a', byte 1, '5' and ']'.
    computed.setCharData(STRtagInternal,
                         "a\x01"
                         "5]",
                         4, 0);
    auto* indirect = new computednameitem(computed);
    indirect->setParent(call, false);
    notationitem* last = NOTnewPlainItem(300, indirect);

    std::vector<uint8_t> stored = tokensOf(last);
    stored.push_back(0xAA);  // what follows the group is not read
    int32_t end = int32_t(stored.size());
    notationitem* read = NOTreadItemTokens(noContext, stored.data(), 0, end);
    ASSERT_NE(read, nullptr);
    // end comes back just behind the group, which is how a caller finds what follows it in a
    // longer stream.
    EXPECT_EQ(end, int32_t(stored.size()) - 1);
    EXPECT_TRUE(read->isSameItem(noContext, last));
    std::vector<notationitem*> a = chainOf(last), b = chainOf(read);
    ASSERT_EQ(a.size(), b.size());
    // isSameItem says nothing here about how a step was written, so kind, implicit flag and
    // by-value flag are compared step by step as well.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->kind(), b[i]->kind()) << i;
        EXPECT_EQ(a[i]->implicit(), b[i]->implicit()) << i;
        EXPECT_EQ(a[i]->byValue(), b[i]->byValue()) << i;
    }
    stored.pop_back();
    EXPECT_EQ(tokensOf(read), stored);
    delete read;
    delete last;
}

TEST(TokenReader, DamagedGroupsGiveNoChain)
{
    // Each row has one defect. 0x18 is an id with length code 3, so with one byte behind it the
    // data runs out, and with all three there the width itself is refused. 0x20 gives a four-byte
    // id, here 65536, one more than 16 bits hold. 0x0A is kind 2, whose real kind stands in a
    // second byte; one row lacks that byte.
    struct row {
        const char* what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"not a group", {0x7F, 0, 0, 0, 1, 0, 2}},
        {"head only, short", {126, 0}},
        {"no items", {126, 0, 0}},
        {"data past the end", {126, 0, 1, 0x18, 1}},
        {"length byte missing", {126, 0, 1, 0x29}},
        {"length past the end", {126, 0, 1, 0x29, 200, 'a'}},
        {"length code 7", {126, 0, 1, 0x38, 0, 0}},
        {"member name item", {126, 0, 1, 0x0A, 8, 1}},
        {"kind 2 escape cut", {126, 0, 1, 0x0A}},
        {"id of three bytes", {126, 0, 1, 0x18, 0, 0, 60}},
        {"id beyond 16 bits", {126, 0, 1, 0x20, 0, 1, 0, 0}},
        {"empty id", {126, 0, 1, 0x00}},
    };
    for (const row& r : rows) {
        int32_t end = int32_t(r.bytes.size());
        notationitem* chain = NOTreadItemTokens(noContext, r.bytes.data(), 0, end);
        EXPECT_EQ(chain, nullptr) << r.what;
        // A refused group leaves end as it was passed in, so a caller must go by the null chain
        // and not by end.
        EXPECT_EQ(end, int32_t(r.bytes.size())) << r.what;
        delete chain;
    }
}

TEST(TokenReader, ACountBeyondTheBytesKeepsTheStepsRead)
{
    // Two steps announced, one there: the group ends at the bytes' end with that step.
    std::vector<uint8_t> bytes = {126, 0, 2, 0x08, 60};
    int32_t end = int32_t(bytes.size());
    notationitem* chain = NOTreadItemTokens(noContext, bytes.data(), 0, end);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(chain->kind(), NOTkindRoot);
    EXPECT_EQ(chain->id(), 60);
    delete chain;
    // A step cut inside its data still spoils the whole group.
    std::vector<uint8_t> cut = {126, 0, 3, 0x08, 60, 0x08, 68, 0x18, 1};
    end = int32_t(cut.size());
    EXPECT_EQ(NOTreadItemTokens(noContext, cut.data(), 0, end), nullptr);
    EXPECT_EQ(end, int32_t(cut.size()));
}

TEST(TokenReader, WhereAStoredChainStarts)
{
    // One stored token can give two items. Unless the group starts with root 13, the top item or
    // the name "$root", an implicit top item is put above the first step, which is why "a member
    // first" stores one step and reads back two. The name "$root" becomes the top item itself, so
    // that row has a single step and no implicit flag.
    struct row {
        const char* what;
        std::vector<uint8_t> bytes;
        int firstId;        // the id at the top of the chain read
        int32_t firstKind;  // its kind
        bool firstImplicit;
        size_t steps;
    } rows[] = {
        {"root 13", {126, 0, 2, 0x08, 13, 0x08, 6}, 13, 0, false, 2},
        {"the top item itself", {126, 0, 2, 0x08, 60, 0x08, 68}, 60, NOTkindRoot, false, 2},
        {"a member first", {126, 0, 1, 0x08, 68}, 60, NOTkindRoot, true, 2},
        {"a name first", {126, 0, 1, 0x24, 'F', 'r', 'e', 'd'}, 60, NOTkindRoot, true, 2},
        {"the top item's name", {126, 0, 1, 0x29, 5, '$', 'r', 'o', 'o', 't'}, 60, NOTkindRoot, false, 1},
        {"a number first", {126, 0, 1, 0x8F, 5}, 60, NOTkindRoot, true, 2},
    };
    for (const row& r : rows) {
        int32_t end = int32_t(r.bytes.size());
        notationitem* chain = NOTreadItemTokens(noContext, r.bytes.data(), 0, end);
        ASSERT_NE(chain, nullptr) << r.what;
        std::vector<notationitem*> items = chainOf(chain);
        EXPECT_EQ(items.size(), r.steps) << r.what;
        // chainOf lists the last item first, so back() is the top of the chain.
        EXPECT_EQ(items.back()->id(), r.firstId) << r.what;
        EXPECT_EQ(items.back()->kind(), r.firstKind) << r.what;
        EXPECT_EQ(items.back()->implicit(), r.firstImplicit) << r.what;
        delete chain;
    }
}

TEST(TokenReader, TreeNodesComeFromTheWindowLayer)
{
    // Window instance 7, field 3, node 1000, below the top item.
    std::vector<uint8_t> bytes = {126, 0, 2, 0x08, 60, 0x2A, 9, 12, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0x03, 0xE8};
    int32_t end = int32_t(bytes.size());
    EXPECT_EQ(NOTreadItemTokens(noContext, bytes.data(), 0, end), nullptr);  // no window layer
    uint32_t asked[3] = {};
    NOTservices s;
    // The twelve data bytes are three four-byte numbers, high byte first: the last is 3 * 256 +
    // 232 = 1000. The item made here is joined to the chain and goes with it when the chain is
    // deleted.
    s.newTreeNodeItem = [&](uint32_t window, uint32_t field, uint32_t node) {
        asked[0] = window;
        asked[1] = field;
        asked[2] = node;
        return new notationitem(78, nullptr, 0);
    };
    servicesScope scope(s);
    // end still holds the full size, because the refused read above did not move it.
    notationitem* chain = NOTreadItemTokens(noContext, bytes.data(), 0, end);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(end, int32_t(bytes.size()));
    EXPECT_EQ(chain->kind(), 78);
    ASSERT_NE(chain->parent(), nullptr);
    EXPECT_EQ(chain->parent()->id(), 60);
    EXPECT_EQ(asked[0], 7u);
    EXPECT_EQ(asked[1], 3u);
    EXPECT_EQ(asked[2], 1000u);
    delete chain;
}

TEST(TokenReader, AnyBytesAreReadSafely)
{
    // Groups of random tokens, whole or cut anywhere: read, shown and written again, or refused.
    uint32_t seed = 12345;
    // A fixed seed and plain unsigned arithmetic give the same groups on every run, so a failing
    // round can be reached again.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    };
    const uint8_t heads[] = {0x08, 0x10, 0x20, 0x21, 0x24, 0x25, 0x29, 0x2C, 0x2D, 0x2E, 0x0B, 0x0F, 0x4C, 0x8F};
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        // The count runs from 0 to 5 and is drawn apart from the number of tokens, so it may be
        // too low, too high or 0, which is refused.
        std::vector<uint8_t> bytes{126, 0, uint8_t(next() % 6)};
        int tokens = 1 + next() % 5;
        for (int t = 0; t < tokens; ++t) {
            // Three tokens in four start with a head from the table; wholly random heads would be
            // refused too often to test the steps behind them.
            bytes.push_back(next() % 4 ? heads[next() % sizeof heads] : next());
            int data = next() % 9;
            // About a third of the data bytes come from those that mean something inside a group:
            // byte 1 and "]" around a calculation, and 126, the start of a group.
            for (int d = 0; d < data; ++d)
                bytes.push_back(next() % 3 ? next() : uint8_t("\x01]~\x7e"[next() % 4]));
        }
        // About half the groups are passed whole, the others cut at any length down to 0.
        int32_t size = int32_t(next() % 2 ? bytes.size() : next() % (bytes.size() + 1));
        int32_t end = size;
        notationitem* chain = NOTreadItemTokens(noContext, bytes.data(), 0, end);
        if (!chain) {
            EXPECT_EQ(end, size);
            continue;
        }
        EXPECT_LE(end, size);
        ++read;
        fldvalbuf path;
        chain->fullPath(noContext, path, true, true, true);
        int32_t used = 0;
        // The null buffer makes this a counting pass. Its answer is not checked, since a chain
        // read from random bytes need not fit the stored form.
        chain->writeChainTokens(noContext, 65535, nullptr, used, false);
        delete chain;
    }
    EXPECT_GT(read, 100);  // the rounds do reach the steps, not only the refusals
}

TEST(TokenReader, ValuesReadItemsBackFromTheirStoredForm)
{
    notationitem* chain = NOTnewPlainItem(42, NOTnewPlainItem(68, NOTnewTopItem()));
    std::vector<uint8_t> stored = tokensOf(chain);
    fldvalbuf packed;
    packed.setData(fftItemRef, stored.data(), int32_t(stored.size()), 0);
    notationitem* item = packed.getItemRef(false, true);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isSameItem(noContext, chain));
    // Bytes left over after the group: not an item.
    stored.push_back(0);
    fldvalbuf longer;
    longer.setData(fftItemRef, stored.data(), int32_t(stored.size()), 0);
    // The group must fill the value exactly. The reader itself accepts bytes behind the group and
    // reports where it ended, so the value has to make this check.
    EXPECT_EQ(longer.getItemRef(false, true), nullptr);
    delete chain;
}

TEST(TokenReader, StoredPathsShowAsText)
{
    notationitem* chain = plainChain({60, 68, 42});
    // With an implicit top item the text starts at "$libs"; the item itself is not shown.
    chain->top()->setImplicit(true);
    std::vector<uint8_t> stream = tokensOf(chain);
    stream.push_back(0);
    handle text;
    CALCtextOut out(text);
    int32_t end = int32_t(stream.size());
    TOKdetokenize(noContext, stream.data(), 0, end, out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), size_t(text.length())), "$libs.$first");
    delete chain;
}

}  // namespace

TEST(TokenWriter, TokensAppendedToAValue)
{
    fldvalbuf value;
    value.setCharData(STRtagInternal, "ab", 2, 0);
    EXPECT_EQ(NOTappendToken(4, true, false, "Fred", 4, value), 0);
    EXPECT_EQ(NOTappendToken(8, false, true, "x", 1, value), 0);
    std::string bytes = textOf(value);
    // The literal is split after \x64 because 'F' is a hex digit. 0x64 is kind 4 with length code
    // 4 and bit 6 for the first flag. Kind 8 does not fit in three bits, so 0x8A holds the escape
    // kind 2, length code 1 and bit 7 for the second flag, and the byte 8 follows. With "ab" that
    // makes 2 + 5 + 3 = 10 bytes.
    EXPECT_EQ(bytes, std::string("ab\x64"
                                 "Fred\x8a\x08x",
                                 10));
    std::vector<uint8_t> big(65535, 'a');
    // A refused append must leave the value's bytes as they were, with no head of the failed token
    // behind them.
    EXPECT_EQ(NOTappendToken(4, false, false, big.data(), int32_t(big.size()), value), NOTerrTokenTooLong);
    EXPECT_EQ(textOf(value), bytes);
    // Without data the head is written and the place of the data kept.
    uint8_t out[8] = {};
    int32_t used = 0;
    ASSERT_TRUE(NOTputToken(sizeof out, out, used, 4, nullptr, 3, false, false));
    EXPECT_EQ(used, 4);
    // 0x1C is 3 * 8 + 4: length code 3 and kind 4. used counts the three bytes that the caller
    // still has to fill.
    EXPECT_EQ(out[0], 0x1C);
}

TEST(TokenReader, ColoursOfAStoredPath)
{
    // $root, then the indirect name "a[5]b": byte 1, the tokens of 5, "]".
    std::vector<uint8_t> calculation = numberTokens("5");
    std::vector<uint8_t> indirect = {'a', 1};
    indirect.insert(indirect.end(), calculation.begin(), calculation.end());
    indirect.push_back(']');
    indirect.push_back('b');
    std::vector<uint8_t> group = {126, 0, 3, 0x08, 60};
    group.push_back(uint8_t(NOTtokenComputedName | 5 << 3));
    group.push_back(uint8_t(indirect.size()));
    group.insert(group.end(), indirect.begin(), indirect.end());
    group.push_back(0x08);
    group.push_back(68);
    // The map gets one colour byte for each stored byte, at the same index, and starts as zeros,
    // so a 0 means that nothing coloured that byte. The indices below follow from the group: 0 to
    // 2 the head, 3 and 4 the root, 5 and 6 the indirect name's head and length, 7 on its data.
    std::vector<uint8_t> map(group.size() + 1, 0);
    CALCtextOut out(map.data(), int32_t(map.size()));
    int32_t end = int32_t(group.size());
    ASSERT_TRUE(NOTcolourTokens(noContext, group.data(), 0, end, out));
    EXPECT_EQ(end, int32_t(group.size()));
    EXPECT_EQ(map[0], NOTcolourPath);                     // the head and the root
    EXPECT_EQ(map[5], NOTcolourIndirect);                 // the indirect name's head
    EXPECT_EQ(map[7], NOTcolourText);                     // "a"
    EXPECT_EQ(map[8], NOTcolourIndirect);                 // byte 1
    EXPECT_NE(map[9], 0);                                 // the calculation, coloured by the detokenizer
    EXPECT_EQ(map[group.size() - 2], NOTcolourIndirect);  // a step after an indirect name
    // Bytes that are no group are not coloured.
    uint8_t other[] = {0x81, 5};
    end = 2;
    EXPECT_FALSE(NOTcolourTokens(noContext, other, 0, end, out));
}
