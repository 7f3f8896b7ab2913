// Value references and context records: their stored forms, comparison by scope, bound items
// and their ownership, and moving a context to its parent.
#include <gtest/gtest.h>

#include <vector>

#include "calc/tests/calcfakes.h"
#include "calc/valueref.h"
#include "core/registry.h"

using namespace calcfakes;

namespace {

using Bytes = std::vector<uint8_t>;

// The capacity goes only to writeTokens, while the buffer stays 16 bytes, so a caller may pass
// less to force a refusal but never more than 16. A refused write comes back as an empty vector.
Bytes written(const FVALREF& r, int32_t capacity = 16)
{
    uint8_t buf[16];
    int32_t n = 0;
    if (!r.writeTokens(capacity, buf, n))
        return {};
    return Bytes(buf, buf + n);
}

// Each test starts with the fake notation layer installed. A test may replace it or install
// reference services of its own, and TearDown clears those services so that their lambdas, which
// capture the test's locals, do not outlive it.
class References : public ::testing::Test {
protected:
    FakeNotation notation;
    void SetUp() override { setCalcServices(&CALCservices::notation, notation.services()); }
    void TearDown() override
    {
        resetAll();
        setCalcServices(&CALCservices::references, {});
    }
};

TEST_F(References, StoredForms)
{
    // The long form is 0x7F, the kind in four bytes and the number in two, high byte first: 300 is
    // 0x012C, so the kind gives 00 00 01 2C and the number 4 gives 00 04, seven bytes in all.
    EXPECT_EQ(written(FVALREF(300, 4)), (Bytes{0x7F, 0x00, 0x00, 0x01, 0x2C, 0x00, 0x04}));
    // The short form packs the kind into one byte with the top bit set, 121 (0x79) becoming 0xF9,
    // and the number into a second byte.
    EXPECT_EQ(written(FVALREF(121, 3)), (Bytes{0xF9, 0x03}));
    // The number alone can force the long form: 300 does not fit in one byte, however small the
    // kind.
    EXPECT_EQ(written(FVALREF(1, 300)), (Bytes{0x7F, 0, 0, 0, 1, 0x01, 0x2C}));
    EXPECT_EQ(written(FVALREF(0x40000005, 1)), (Bytes{0x7F, 0x40, 0, 0, 5, 0, 1}));
    // Each capacity is one byte short of its form, six for seven and one for two, and the write is
    // refused rather than cut off.
    EXPECT_TRUE(written(FVALREF(300, 4), 6).empty());
    EXPECT_TRUE(written(FVALREF(121, 3), 1).empty());

    RECREF ctx;
    int owner = 0;
    ctx.owner = &owner;
    for (const Bytes& b : {Bytes{0xF9, 0x03}, Bytes{0x7F, 0x00, 0x00, 0x01, 0x2C, 0x00, 0x04}}) {
        FVALREF r;
        int32_t length = int32_t(b.size());
        // The length goes in as the bytes available and must still be the size of the whole form
        // afterwards. The context passed in has to end up in the reference, which the owner check
        // below shows.
        ASSERT_TRUE(r.readTokens(ctx, b.data(), 0, length));
        EXPECT_EQ(length, int32_t(b.size()));
        EXPECT_EQ(written(r), b);
        EXPECT_EQ(r.context.owner, &owner);
    }
    // Too few bytes for the form: kind 100, number 255, false.
    Bytes one = {0xF9};
    FVALREF r;
    int32_t length = 1;
    EXPECT_FALSE(r.readTokens(ctx, one.data(), 0, length));
    EXPECT_EQ(r.kind, 100);
    EXPECT_EQ(r.number, 255);
    // A byte that starts no reference changes nothing.
    FVALREF s(5, 6);
    Bytes other = {0x31, 0x32};
    length = 2;
    EXPECT_FALSE(s.readTokens(ctx, other.data(), 0, length));
    EXPECT_EQ(s.kind, 5);
}

TEST_F(References, HashVariantsAreEqualUnlessStrict)
{
    // Kinds 100 and 107 differ only under strict comparison. c differs from a in its number too,
    // so it must stay unequal, and 121 against 126 shows that kinds outside the hash variables are
    // not folded together.
    FVALREF a(100, 5), b(107, 5), c(124, 6), none;
    EXPECT_TRUE(a.equals(b, false));
    EXPECT_FALSE(a.equals(b, true));
    EXPECT_FALSE(a.equals(c, false));
    EXPECT_TRUE(none.equals(FVALREF(), true));
    EXPECT_FALSE(FVALREF(121, 5).equals(FVALREF(126, 5), false));
}

TEST_F(References, ScopesDecideEquality)
{
    int instA = 0, instB = 0, task = 0, library = 0;
    REFservices s;
    // Instances are known by address alone. Both ordinary instances report the same library and
    // the same task, so only the kind of the reference can decide whether the differing instance
    // matters.
    s.instanceInfo = [&](void* i, REFinstanceInfo& out) {
        if (i != &instA && i != &instB && i != &task)
            return false;
        out = REFinstanceInfo{};
        out.owner = &library;
        out.library = &library;
        out.classKind = i == &task ? 6 : 1;
        out.task = &task;
        return true;
    };
    setCalcServices(&CALCservices::references, s);
    FVALREF a(126, 2), b(126, 2);
    a.context.owner = b.context.owner = &library;
    a.context.instance = &instA;
    b.context.instance = &instB;
    EXPECT_FALSE(a.equals(b, false));  // the same instance variable of two instances
    a.kind = b.kind = 125;
    EXPECT_TRUE(a.equals(b, false));  // the same task variable seen from two instances of one task
    FVALREF l1(127, 1), l2(127, 1);
    int m1 = 0, m2 = 0;
    l1.context.methodCall = &m1;
    l2.context.methodCall = &m2;
    EXPECT_FALSE(l1.equals(l2, false));
    // sameKind folds 100 and 107 as well, even though the two contexts still hold different
    // instances.
    EXPECT_TRUE(FVALREF::sameKind(a.context, 100, b.context, 107));
}

// The id that ties a local variable to its method call: a call that has gone, and a later one at
// the same address, answer differently.
TEST_F(References, LocalsNameTheIdOfTheirMethodCall)
{
    int call = 0;
    // The call has to be entered in the registry before an id can be asked for; zero is the answer
    // when there is none.
    REGenter(&call, REGtag("QSCQ"), 1);
    FVALREF local(127, 1), instanceVar(126, 1);
    local.context.methodCall = instanceVar.context.methodCall = &call;
    const uint32_t id = REFmethodCallId(local);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(REFrunningCallId(&local.context), id);
    // Both references hold the same method call, but only kind 127 is tied to it, so the instance
    // variable answers zero.
    EXPECT_EQ(REFmethodCallId(instanceVar), 0u);
    EXPECT_EQ(REFrunningCallId(nullptr), 0u);
    REGleave(&call);
    EXPECT_EQ(REFmethodCallId(local), 0u);
    REGenter(&call, REGtag("QSCQ"), 2);
    EXPECT_NE(REFmethodCallId(local), id) << "a new call at the old address";
    REGleave(&call);
}

TEST_F(References, CopyingAnOwnedItemClonesIt)
{
    RECREF ctx;
    auto* source = new FVALREF;
    // The third argument hands the item over to the reference; the sharing case further down
    // passes false there.
    source->setItem(ctx, reinterpret_cast<notationitem*>(newItem(0, 0, false, 9)), true, false);
    ASSERT_TRUE(source->itemValid());
    FVALREF copy(*source);
    ASSERT_TRUE(copy.itemValid());
    EXPECT_NE(copy.item, source->item);
    EXPECT_TRUE(copy.ownsItem);
    // The two items lie at different addresses, so this equality has to come from comparing what
    // they hold.
    EXPECT_TRUE(copy.equals(*source, false));
    delete source;
    EXPECT_TRUE(copy.itemValid());
    // Deleting the source destroys its own item and no other, which leaves the clone valid.
    EXPECT_EQ(notation.destroyed, 1);
    // A reference that shares an item gives copies that share it; a deleted item counts as absent.
    Item* shared = newItem(0, 0, false, 4);
    FVALREF a;
    a.setItem(ctx, reinterpret_cast<notationitem*>(shared), false, false);
    FVALREF b = a;
    EXPECT_EQ(b.item, a.item);
    // The item is destroyed behind the references that share it. They still hold its address, so
    // itemValid has to be asked before the item is used.
    notation.destroy(reinterpret_cast<notationitem*>(shared));
    EXPECT_FALSE(a.itemValid());
    EXPECT_EQ(a.getItem(), nullptr);
    EXPECT_EQ(a.getKind(), 0);
}

TEST_F(References, PathTokensBecomePlainWhenTheyCan)
{
    RECREF ctx;
    // The single item, kind 121 and number 3, says no more than a plain reference can, so reading
    // it leaves no item bound.
    Bytes plain = {0x7E, 0, 1, 121, 3};
    FVALREF r;
    int32_t length = 5;
    ASSERT_TRUE(r.readTokens(ctx, plain.data(), 0, length));
    EXPECT_EQ(r.item, nullptr);
    EXPECT_EQ(r.kind, 121);
    EXPECT_EQ(r.number, 3);
    // An item of kind 0 has no plain equivalent. The read makes an item for it, and the reference
    // owns that item.
    Bytes path = {0x7E, 0, 1, 0, 7};
    length = 5;
    ASSERT_TRUE(r.readTokens(ctx, path.data(), 0, length));
    EXPECT_TRUE(r.itemValid());
    EXPECT_TRUE(r.ownsItem);
    // Without a notation layer a path cannot be read.
    setCalcServices(&CALCservices::notation, {});
    FVALREF q;
    length = 5;
    EXPECT_FALSE(q.readTokens(ctx, path.data(), 0, length));
    EXPECT_EQ(q.kind, 0);
}

TEST_F(References, ToParentWalksInstancesThenSuperclasses)
{
    int library = 0, parentLib = 0;
    REFservices s;
    s.superclass = [&](void* lib, int32_t cls, void*& outLib, int32_t& outCls) {
        // The service gets the bare class number 7 although the record holds 0x40000007, and its
        // answer 3 is stored as 0x40000003. No other class has a superclass here, so the chain
        // ends after one step.
        if (lib != &library || cls != 7)
            return false;
        outLib = &parentLib;
        outCls = 3;
        return true;
    };
    setCalcServices(&CALCservices::references, s);
    RECREF r;
    // With neither instance nor class the move fails, yet it is still counted in movedToParent.
    EXPECT_FALSE(r.toParent(true));
    EXPECT_EQ(r.owner, nullptr);
    EXPECT_EQ(r.classId, 0);
    EXPECT_EQ(r.movedToParent, 1);
    r.setClass(&library, 7);
    EXPECT_EQ(r.classId, 0x40000007);
    ASSERT_TRUE(r.toParent(false));
    EXPECT_EQ(r.owner, &parentLib);
    EXPECT_EQ(r.classId, 0x40000003);
    EXPECT_FALSE(r.toParent(false));
    // A moved context makes other kinds than hash variables, parameters and constants paths;
    // without a notation layer they keep their plain form.
    FVALREF moved(121, 2);
    moved.context = r;
    setCalcServices(&CALCservices::notation, {});
    EXPECT_EQ(written(moved), (Bytes{0xF9, 0x02}));
}

TEST_F(References, ResolvingTheClassTakesItFromTheInstanceOnlyWhenTheRecordHasNone)
{
    int library = 0, other = 0, header = 0, stale = 0;
    REFservices s;
    s.instanceInfo = [&](void* instance, REFinstanceInfo& out) {
        // Only the address of header is a live instance, so stale stands for one that has gone and
        // must leave the record without a class.
        if (instance != &header)
            return false;
        out.library = &library;
        out.classNumber = 5;
        return true;
    };
    setCalcServices(&CALCservices::references, s);
    RECREF r;
    EXPECT_FALSE(r.resolveClass()) << "no class and no instance";
    r.instance = &stale;
    EXPECT_FALSE(r.resolveClass()) << "an instance that is gone";
    EXPECT_EQ(r.classId, 0);
    r.instance = &header;
    ASSERT_TRUE(r.resolveClass());
    EXPECT_EQ(r.owner, &library);
    EXPECT_EQ(r.classId, 0x40000005);
    EXPECT_EQ(r.instance, &header) << "the instance is kept";
    RECREF own;
    // The instance would give class 5 of library, so keeping class 9 of other proves that it was
    // not consulted for the result.
    own.setClass(&other, 9);
    own.instance = &header;
    ASSERT_TRUE(own.resolveClass());
    EXPECT_EQ(own.owner, &other) << "a class of its own stays";
    EXPECT_EQ(own.classId, 0x40000009);
}

}  // namespace

#include "calc/calcbuf.h"
#include "rows/services.h"
#include "values/services.h"

namespace {

TEST_F(References, ServicesForValuesAndLists)
{
    const LSTrefServices s = REFlistSourceServices();
    ASSERT_TRUE(s.copy && s.free && s.equals && s.isNull && s.kindOf);
    FVALREF original(107, 5);
    // The copy belongs to the caller and goes back through s.free, not through a plain delete.
    FVALREF* copy = s.copy(original);
    // Equality here is the lenient one, since 107 matches 100, while kindOf below still reports
    // the kind as it was stored, 107.
    EXPECT_TRUE(s.equals(*copy, FVALREF(100, 5)));
    EXPECT_FALSE(s.isNull(*copy));
    int32_t kind = 0, number = 0;
    s.kindOf(*copy, kind, number);
    EXPECT_EQ(kind, 107);
    EXPECT_EQ(number, 5);
    s.free(copy);
    // A value's reference (storage 8) keeps its stored form.
    const FVALholderOps* ops = &REFholderOps();
    ASSERT_NE(ops->release, nullptr);
    FVALREF big(300, 4);
    EXPECT_EQ(ops->storedSize(&big), 7);
    // Kind 300 needs the long form, so the buffer is exactly the seven bytes that storedSize
    // announced.
    uint8_t bytes[7];
    ops->writeStored(&big, bytes);
    int error = 0;
    // fromStored returns a new reference that the caller owns and must hand to release.
    auto* back = static_cast<FVALREF*>(ops->fromStored(bytes, 7, error));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, 300);
    ops->release(back);
}

}  // namespace
