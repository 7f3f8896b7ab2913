// What the notation gives the layers below it: items held in values, and the notation members
// that value references and calculations call.
#include <gtest/gtest.h>

#include <cstring>

#include "calc/services.h"
#include "calc/valueref.h"
#include "core/registry.h"
#include "notation/tests/support.h"

namespace {

RECREF noContext;

// An item that stands for local variable 3.
class localItem : public notationitem {
public:
    explicit localItem(notationitem* parent) : notationitem(26, parent, 0) {}
    bool getVariableRef(bool, bool, bool, RECREF&, int32_t& kind, int16_t& number) override
    {
        kind = 127;
        number = 3;
        return true;
    }
};

TEST(NotationHooks, ValuesCopyReleaseAndStoreItems)
{
    size_t before = REGcount();
    {
        fldvalbuf v;
        v.setItemRef(plainChain({60, 68}), true);
        fldvalbuf w;
        w.assign(v);
        w.makeOwnCopy();
        notationitem* a = v.getItemRef(false, true);
        notationitem* b = w.getItemRef(false, true);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_TRUE(a->isSameItem(noContext, b));
        // The stored form is the chain's token group.
        unsigned char* data = nullptr;
        int32_t length = 0;
        w.getRaw(data, length);
        const uint8_t expected[] = {126, 0, 2, 0x08, 60, 0x08, 68};
        ASSERT_EQ(length, int32_t(sizeof expected));
        EXPECT_EQ(std::memcmp(data, expected, sizeof expected), 0);
    }
    // Both chains went with their values.
    EXPECT_EQ(REGcount(), before);
}

TEST(NotationHooks, ChainTokensOfAVariableAreAReference)
{
    auto* item = new localItem(NOTnewPlainItem(60));
    uint8_t buffer[16];
    int32_t used = 0;
    ASSERT_TRUE(item->writeChainTokens(noContext, sizeof buffer, buffer, used, true));
    ASSERT_EQ(used, 2);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 3);
    int32_t measured = 0;
    ASSERT_TRUE(item->writeChainTokens(noContext, sizeof buffer, nullptr, measured, true));
    EXPECT_EQ(measured, used);
    // Asked as a group (not first), it is the group of its steps.
    used = 0;
    CALCnotation& nt = CALCnotationOps();
    ASSERT_TRUE(nt.writeTokens(item, noContext, sizeof buffer, buffer, used));
    EXPECT_EQ(buffer[0], 126);
    EXPECT_EQ(buffer[2], 2);
    delete item;
}

TEST(NotationHooks, ReferencesBoundToItems)
{
    CALCnotation& nt = CALCnotationOps();
    notationitem* chain = plainChain({60, 68, 42});
    str255 text;
    ASSERT_TRUE(nt.itemText(chain, noContext, text));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), "$root.$libs.$first");
    notationitem* copy = nt.clone(chain, 0);
    EXPECT_TRUE(nt.equals(chain, copy, noContext));
    EXPECT_FALSE(nt.isEmpty(chain));
    nt.destroy(copy);
    EXPECT_FALSE(NOTisItem(copy));

    // A reference that owns a chain writes it as its token group and frees it with itself.
    size_t before = REGcount();
    {
        FVALREF ref;
        ref.setItem(noContext, chain, true, false);
        uint8_t buffer[32];
        int32_t length = 0;
        ASSERT_TRUE(ref.writeTokens(sizeof buffer, buffer, length));
        EXPECT_EQ(buffer[0], 126);
        EXPECT_EQ(buffer[2], 3);
        FVALREF other(ref);
        EXPECT_NE(other.getItem(), chain);
        EXPECT_TRUE(other.equals(ref, false));
    }
    EXPECT_EQ(REGcount(), before - 3);
    EXPECT_FALSE(NOTisItem(chain));
}

}  // namespace
