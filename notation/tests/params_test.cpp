// The parameter block of a notation request.
#include <gtest/gtest.h>

#include "core/memory.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/tests/groupfixture.h"

namespace {

// Checks how a notation request's parameters are counted, read and kept. A notationparams block
// reads one of two sources, chosen by the sign of its count: a negative count means that many
// evaluated values, a positive one the byte length of a token list. Zero means no parameter list,
// while NOTnoParams means a list that is present but empty. A heldparams block is built from such
// a block and answers later reads from its own values, whatever has since happened to the caller.
RECREF noContext;

TEST(NotationParams, CountsAndAbsentParameters)
{
    fldvalbuf a, b;
    a.setLong(1);
    b.setLong(2);
    fldval* values[2] = {&a, &b};
    std::vector<uint8_t> tokens = paramList({numberTokens("7"), {}, numberTokens("9")});
    struct row {
        const void* data;
        int32_t count;
        int expected;
        bool hasParams;
    } rows[] = {
        {nullptr, 0, 0, false},
        {nullptr, NOTnoParams, 0, true},
        {values, -2, 2, true},
        {tokens.data(), int32_t(tokens.size()), 3, true},
    };
    for (const row& r : rows) {
        notationparams p(nullptr, &noContext, r.data, r.count);
        EXPECT_EQ(p.count(), r.expected) << r.count;
        EXPECT_EQ(p.hasParams(), r.hasParams) << r.count;
        fldvalbuf v;
        // A number is put in first so that the checks below prove a failed get replaces the old
        // value with empty character data.
        v.setLong(5);
        // Parameter numbers start at 1, so with a count of 3 the numbers tried are 0, -1 and 4.
        for (int n : {0, -1, r.expected + 1}) {
            EXPECT_FALSE(p.get(n, v)) << n;
            EXPECT_EQ(v.type(), fftChar);
            EXPECT_TRUE(v.isEmpty());
        }
    }
    notationparams evaluated(nullptr, &noContext, values, -2);
    fldvalbuf v;
    EXPECT_TRUE(evaluated.get(2, v));
    EXPECT_EQ(v.getLong(), 2);
    notationparams list(nullptr, &noContext, tokens.data(), int32_t(tokens.size()));
    EXPECT_TRUE(list.get(3, v));
    EXPECT_EQ(v.getLong(), 9);
    // Between two commas: empty, false; its tokens leave the handle as it was.
    EXPECT_FALSE(list.get(2, v));
    EXPECT_TRUE(v.isEmpty());
    handle raw;
    int kind = -1;
    EXPECT_TRUE(list.getTokens(1, raw, kind));
    EXPECT_EQ(kind, 1);
    ASSERT_EQ(raw.length(), 1);
    EXPECT_EQ(raw.data()[0], '7');
    // An empty parameter still counts as present here, so the call succeeds while raw keeps its
    // one byte from parameter 1.
    EXPECT_TRUE(list.getTokens(2, raw, kind));
    EXPECT_EQ(raw.length(), 1);
    // A block over evaluated values has no tokens to hand out.
    EXPECT_FALSE(evaluated.getTokens(1, raw, kind));
}

TEST(NotationParams, ParametersAsCalculationText)
{
    fldvalbuf calculation, empty;
    calculation.setCharData(STRtagInternal, "1+2", 3, 0);
    empty.setEmptyChar(0);
    fldval* values[2] = {&calculation, &empty};
    notationparams p(nullptr, &noContext, values, -2);
    handle out;
    // The result is an error number, 0 for success; the text held in the value comes back as
    // calculation tokens, not as its characters.
    ASSERT_EQ(p.getText(1, 1, out, false), 0);
    ASSERT_EQ(out.length(), 3);
    EXPECT_EQ(out.data()[1], 0x01);  // the operator token between the two numbers
    EXPECT_EQ(p.getText(2, 1, out, false), 0);
    EXPECT_EQ(out.length(), 0);
    // An empty name clears the reference.
    FVALREF ref(127, 3);
    EXPECT_EQ(p.getNameRef(2, ref), 0);
    EXPECT_EQ(ref.getKind(), 0);
}

TEST(NotationParams, ReferencesAndInternalIds)
{
    std::vector<uint8_t> tokens = paramList({variableTokens(4), {0xFF, 4, 0x01, '1'}});
    notationparams list(nullptr, &noContext, tokens.data(), int32_t(tokens.size()));
    FVALREF ref;
    ASSERT_TRUE(list.getRef(1, ref));
    EXPECT_EQ(ref.getKind(), 127);
    EXPECT_EQ(ref.getNumber(), 4);
    // A calculation (a variable plus one) is no reference.
    EXPECT_FALSE(list.getRef(2, ref));
    EXPECT_EQ(ref.getKind(), 0);

    notationitem* chain = plainChain({60, 68});
    fldvalbuf itemValue;
    itemValue.setItemRef(chain, true);
    fldval* values[1] = {&itemValue};
    notationparams evaluated(nullptr, &noContext, values, -1);
    ASSERT_TRUE(evaluated.getRef(1, ref));
    ASSERT_NE(ref.getItem(), nullptr);
    EXPECT_NE(ref.getItem(), chain);  // a copy the reference owns
    EXPECT_TRUE(ref.getItem()->isSameItem(noContext, chain));

    // The id 26 is on the parent, not on the item itself: the permission comes from the chain
    // above, which the 60, 68 chain below lacks.
    notationitem* below26 = NOTnewPlainItem(42, NOTnewPlainItem(26));
    notationparams internal(below26, &noContext, nullptr, NOTnoParams);
    EXPECT_TRUE(internal.mayUseInternalIds());
    notationparams plain(chain, &noContext, nullptr, NOTnoParams);
    EXPECT_FALSE(plain.mayUseInternalIds());
    // The call returns false although it turns the permission on, so its result must not be taken
    // for the new state.
    EXPECT_FALSE(plain.setInternal(true));
    EXPECT_TRUE(plain.mayUseInternalIds());
    delete below26;
}

TEST(NotationParams, HeldBlocksEvaluateOnceAndOwnTheirCopies)
{
    int reads = 0;
    int32_t variable = 10;
    dataScope data([&](const FVALREF&, fldval& out) {
        // Only the variable parameter comes through here; the literal 3 needs no data read, so
        // holding both parameters counts one read.
        ++reads;
        out.setLong(variable + memberNumber(NOTcallRoot()));
    });
    std::vector<uint8_t> tokens = paramList({variableTokens(1), numberTokens("3")});
    auto* caller = new memberItem(5);
    notationparams source(caller, &noContext, tokens.data(), int32_t(tokens.size()));
    fldvalbuf name;
    name.setCharData(STRtagInternal, "$go", 3, 0);
    source.targetName = &name;
    source.targetMethod = 300;
    auto* held = new heldparams(source);
    EXPECT_EQ(reads, 1);
    // Changed after the block was built: a late read would give 1005 and a second count, where the
    // held value stays 10 + 5 = 15.
    variable = 1000;
    delete caller;  // the held block keeps its own copy of the calling chain
    fldvalbuf v;
    EXPECT_EQ(held->count(), 2);
    EXPECT_TRUE(held->get(1, v));
    EXPECT_EQ(v.getLong(), 15);  // read on behalf of the copied caller (member 5)
    EXPECT_TRUE(held->get(2, v));
    EXPECT_EQ(v.getLong(), 3);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(memberNumber(held->item), 5);
    ASSERT_NE(held->targetName, nullptr);
    EXPECT_EQ(textOf(*held->targetName), "$go");
    EXPECT_EQ(held->targetMethod, 300);
    delete held;

    notationparams none(nullptr, &noContext, nullptr, NOTnoParams);
    // The empty list stays distinct from no list at all when it is held.
    heldparams empty(none);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_TRUE(empty.hasParams());
}

TEST(NotationParams, HeldBlocksOfAMethodTakeItsParameterVariables)
{
    // Parameter 1 of the method has a variable holding 42; parameter 2 has none.
    int marker = 0;
    const void* asked = nullptr;
    NOTservices s;
    s.methodParameterValues = [&](const void* method, int count, fldval** values) {
        asked = method;
        EXPECT_EQ(count, 2);
        // Only the first value is filled, leaving the second as the held block prepared it.
        values[0]->setLong(42);
    };
    servicesScope scope(s);
    std::vector<uint8_t> tokens = paramList({numberTokens("1"), numberTokens("2")});
    auto* caller = new memberItem(5);
    notationparams source(caller, &noContext, tokens.data(), int32_t(tokens.size()));
    // With a method given, the values come from the service and the source supplies the count of
    // 2, so parameter 1 reads 42 and not its token value 1.
    heldparams held(source, &marker);
    delete caller;
    EXPECT_EQ(asked, &marker);
    EXPECT_EQ(held.count(), 2);
    fldvalbuf v;
    EXPECT_TRUE(held.get(1, v));
    EXPECT_EQ(v.getLong(), 42);
    held.get(2, v);
    // Parameter 2 does not fall back to the 2 in the source's tokens.
    EXPECT_EQ(textOf(v), "");
}

TEST(NotationParams, RootThirteenIsTheItemOfTheRequestReadingTheParameter)
{
    std::vector<int> seen;
    dataScope data([&](const FVALREF&, fldval& out) {
        seen.push_back(memberNumber(NOTcallRoot()));
        out.setLong(0);
    });
    auto* outer = new memberItem(1);
    auto* inner = new memberItem(2);
    // Both blocks share one token list, so only the item they are read for can make the results
    // differ.
    std::vector<uint8_t> tokens = paramList({variableTokens(1)});
    notationparams outerBlock(outer, &noContext, tokens.data(), int32_t(tokens.size()));
    notationparams innerBlock(inner, &noContext, tokens.data(), int32_t(tokens.size()));
    fldvalbuf v;
    outerBlock.get(1, v);
    innerBlock.get(1, v);
    // The third argument stands in for the block's own item during this read, so member 2 is
    // recorded although outerBlock belongs to member 1.
    outerBlock.get(1, v, inner);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    // The call root is set only while a parameter is being read and is null again afterwards.
    EXPECT_EQ(NOTcallRoot(), nullptr);
    delete outer;
    delete inner;
}

}  // namespace
