// Field references held by values and record buffer columns: the inline and packed forms and
// where one gives way to the other, reading them back in a context, held reference objects and
// item references, and stored bytes that do not form one reference.
#include <cstring>
#include <memory>
#include <vector>

#include "calc/calcbuf.h"
#include "calc/fieldref.h"
#include "calc/services.h"
#include "calc/tests/calcfakes.h"
#include "rows/packedrow.h"
#include "rows/tests/listfixture.h"

using namespace calcfakes;

namespace {

using Bytes = std::vector<uint8_t>;

// Items write themselves as the path 7E 00 01 <kind> <number>, the form FakeNotation reads.
class PathNotation : public FakeNotation {
public:
    CALCnotationServices services() override
    {
        CALCnotationServices s = FakeNotation::services();
        s.writeTokens = [this](notationitem* it, const RECREF& ctx, int32_t capacity, uint8_t* buffer,
                               int32_t& length) { return writeTokens(it, ctx, capacity, buffer, length); };
        return s;
    }
    bool writeTokens(notationitem* it, const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& length)
    {
        length = 0;
        if (capacity < 5)
            return false;
        Item* i = reinterpret_cast<Item*>(it);
        const uint8_t b[5] = {0x7e, 0, 1, uint8_t(i->kind), uint8_t(i->number)};
        std::memcpy(buffer, b, 5);
        length = 5;
        return true;
    }
};

// Item references held by values (storage 12) go back to the notation.
FakeNotation* itemNotation = nullptr;

FVALitemOps itemOps()
{
    FVALitemOps o;
    o.release = [](void* p) { itemNotation->destroy(static_cast<notationitem*>(p)); };
    o.copy = [](void* p, int& error) -> void* {
        error = 0;
        return itemNotation->clone(static_cast<notationitem*>(p), 0);
    };
    o.storedSize = [](void*) -> std::int32_t { return 0; };
    o.writeStored = [](void*, unsigned char*) {};
    o.fromStored = [](const unsigned char*, std::int32_t, int& error) -> void* {
        error = 0;
        return nullptr;
    };
    o.makeEmpty = []() -> void* { return nullptr; };
    o.isEmpty = [](void* p) { return reinterpret_cast<Item*>(p)->id == 0; };
    o.isBound = [](notationitem*) { return true; };
    o.id = [](notationitem* i) { return reinterpret_cast<Item*>(i)->id; };
    o.compare = [](notationitem*, notationitem*) { return 0; };
    o.listOf = [](notationitem*, std::int32_t&) -> qlist* { return nullptr; };
    return o;
}

Bytes rawOf(fldval& v)
{
    unsigned char* data = nullptr;
    std::int32_t n = 0;
    v.getRaw(data, n);
    return Bytes(data, data + n);
}

class FieldRefs : public ListTest {
protected:
    PathNotation notation;
    int owner = 0;
    RECREF ctx;

    void SetUp() override
    {
        ListTest::SetUp();
        setCalcServices(&CALCservices::notation, notation.services());
        itemNotation = &notation;
        FVALservices s = FVALserviceTable();
        s.items = itemOps();
        s.references = REFholderOps();
        s.refs.packFieldRef = FVALpackFieldRef;
        FVALsetServices(std::move(s));
        setRowServices(&ROWservices::sources, REFlistSourceServices());
        ctx.owner = &owner;
    }
    void TearDown() override
    {
        resetAll();
        ListTest::TearDown();  // puts back the value services as they were
    }
    FVALREF ref(int32_t kind, int16_t number, bool moved = false)
    {
        FVALREF r(kind, number);
        r.context.movedToParent = moved ? 1 : 0;
        return r;
    }
};

TEST_F(FieldRefs, InlineOnlyWhereKindAndNumberSayEverything)
{
    struct Case {
        int32_t kind;
        int16_t number;
        bool moved;
        Bytes packed;  // empty: held inline
    } cases[] = {
        {5, 9, false, {}},
        {127, 255, false, {}},
        {100, 0, false, {}},
        {128, 1, false, {2, 0x7F, 0, 0, 0, 0x80, 0, 1}},  // kind 128 needs the long form
        {5, 256, false, {2, 0x7F, 0, 0, 0, 5, 1, 0}},     // so does number 256
        {5, -1, false, {2, 0x7F, 0, 0, 0, 5, 0xFF, 0xFF}},
        {119, 3, false, {2, 0xF7, 3}},  // parameters: numbers are not stable
        {125, 2, false, {2, 0xFD, 2}},  // task variables need their task
        {5, 9, true, {2, 0x85, 9}},     // a context moved to its parent
        {0x40000005, 1, false, {2, 0x7F, 0x40, 0, 0, 5, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " number " << c.number);
        fldvalbuf v;
        ASSERT_TRUE(FVALsetFieldRef(v, ref(c.kind, c.number, c.moved)));
        EXPECT_EQ(v.type(), fftFieldRef);
        int k, n;
        if (c.packed.empty()) {
            ASSERT_TRUE(v.getFieldRefInline(k, n));
            EXPECT_EQ(k, c.kind);
            EXPECT_EQ(n, c.number);
        } else {
            EXPECT_FALSE(v.getFieldRefInline(k, n));
            EXPECT_EQ(rawOf(v), c.packed);
        }
        FVALREF back(77, 7);
        ASSERT_TRUE(FVALgetFieldRef(v, back, ctx));
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.number, c.number);
        EXPECT_EQ(back.context.owner, &owner) << "read in the caller's context";
    }
}

TEST_F(FieldRefs, AnInlineReferenceGivesItsItemAsOneReferencesTokens)
{
    fldval v;
    int kind;
    const unsigned char* data;
    std::int32_t n;
    v.setFieldRefInline(3, 9);
    EXPECT_TRUE(v.getRefItem(kind, data, n));  // packed first: one reference's tokens
    EXPECT_EQ(kind, 2);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(data[0], 0x83);
    EXPECT_EQ(data[1], 9);
}

TEST_F(FieldRefs, KindZeroIsTheEmptyReference)
{
    fldval v;
    v.setLong(4);
    ASSERT_TRUE(FVALsetFieldRef(v, FVALREF()));
    EXPECT_EQ(v.type(), fftFieldRef);
    EXPECT_TRUE(v.isEmpty());
    FVALREF back(5, 5);
    EXPECT_FALSE(FVALgetFieldRef(v, back, ctx));
    EXPECT_EQ(back.kind, 0);
    EXPECT_EQ(back.number, 0);

    // A value of another type names nothing either.
    v.setChar(str255("abc"), 0);
    back = FVALREF(5, 5);
    EXPECT_FALSE(FVALgetFieldRef(v, back, ctx));
    EXPECT_EQ(back.kind, 0);
}

TEST_F(FieldRefs, PackedBytesMustFormExactlyOneReference)
{
    const Bytes cases[] = {
        {2, 0x85, 9, 0x01},           // a reference followed by more tokens
        {1, 0x85, 9},                 // not the single-reference item kind
        {2, 0x7F, 0, 0},              // a long reference cut short
        {2},                          // no tokens
        {2, 0x31},                    // a number, not a reference
        {2, 0x7E, 0, 1, 0, 4, 0x01},  // a notation path with a token after it
    };
    for (const Bytes& item : cases) {
        SCOPED_TRACE(testing::Message() << "item of " << item.size() << " bytes");
        fldval v;
        v.setData(fftFieldRef, item.data(), int32_t(item.size()), 0);
        FVALREF back(5, 5);
        EXPECT_FALSE(FVALgetFieldRef(v, back, ctx));
        EXPECT_EQ(back.kind, 0);
        EXPECT_EQ(back.number, 0);
        EXPECT_EQ(back.item, nullptr);
        EXPECT_EQ(back.context.owner, &owner);
    }
    EXPECT_EQ(notation.destroyed, 1) << "the item read from the cut path is not kept";
}

TEST_F(FieldRefs, DamagedTokensAreReadWithinTheirBytes)
{
    // Each item sits in a block of exactly its size, so a read past it is caught.
    const Bytes cases[] = {{2, 0x7F, 0, 0, 1, 0x2C, 0}, {2, 0xF9}, {2, 0x7E, 0, 1, 0}, {2, 0x7E}, {2, 0x7B, 9, 'a'}};
    for (const Bytes& item : cases) {
        auto exact = std::make_unique<uint8_t[]>(item.size());
        std::memcpy(exact.get(), item.data(), item.size());
        FVALREF r;
        EXPECT_FALSE(r.readItem(ctx, exact.get(), int32_t(item.size())));
        EXPECT_EQ(r.kind, 0);
    }
}

TEST_F(FieldRefs, NotationItemsArePackedAsTheirPath)
{
    // An item that stands for no plain reference is written as its path and read back bound.
    Item* it = newItem(0, 4, false);
    FVALREF bound;
    bound.setItem(ctx, reinterpret_cast<notationitem*>(it), true, false);
    fldval v;
    ASSERT_TRUE(FVALsetFieldRef(v, bound));
    EXPECT_EQ(rawOf(v), (Bytes{2, 0x7E, 0, 1, 0, 4}));
    FVALREF back;
    ASSERT_TRUE(FVALgetFieldRef(v, back, ctx));
    ASSERT_NE(back.getItem(), nullptr);
    EXPECT_TRUE(back.ownsItem);
    EXPECT_EQ(reinterpret_cast<Item*>(back.getItem())->number, 4);

    // One that reduces to a plain reference is written as that reference.
    Item* plain = newItem(105, 3, true);
    bound.setItem(ctx, reinterpret_cast<notationitem*>(plain), true, false);
    ASSERT_TRUE(FVALsetFieldRef(v, bound));
    EXPECT_EQ(rawOf(v), (Bytes{2, 0xE9, 3}));

    // Without a notation layer an item cannot be written: the value stays as it was.
    setCalcServices(&CALCservices::notation, {});
    FVALREF lost;
    lost.setItem(ctx, reinterpret_cast<notationitem*>(newItem(0, 9, false)), false, false);
    EXPECT_FALSE(FVALsetFieldRef(v, lost));
    EXPECT_EQ(rawOf(v), (Bytes{2, 0xE9, 3}));
    setCalcServices(&CALCservices::notation, notation.services());
    notation.destroy(lost.item);
}

TEST_F(FieldRefs, ItemReferencesAndReferenceObjects)
{
    // An item reference gives a reference bound to a clone: the value's item may go.
    Item* it = newItem(0, 6, false);
    fldval v;
    v.setItemRef(reinterpret_cast<notationitem*>(it), true);
    FVALREF back;
    ASSERT_TRUE(FVALgetFieldRef(v, back, ctx));
    ASSERT_NE(back.getItem(), nullptr);
    EXPECT_NE(back.getItem(), reinterpret_cast<notationitem*>(it));
    v.setUndefined();
    EXPECT_NE(back.getItem(), nullptr) << "the clone outlives the value's item";

    // Asked for its packed item, an item reference becomes the packed field reference.
    v.setItemRef(reinterpret_cast<notationitem*>(newItem(0, 8, false)), true);
    int kind;
    const unsigned char* data;
    std::int32_t n;
    ASSERT_TRUE(v.getRefItem(kind, data, n));
    EXPECT_EQ(v.type(), fftFieldRef);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(Bytes(data, data + n), (Bytes{0x7E, 0, 1, 0, 8}));

    // A held reference object is copied with its own context.
    RECREF other;
    int otherOwner = 0;
    other.owner = &otherOwner;
    FVALREF* object = new FVALREF(300, 2);
    object->context = other;
    v.setRefObject(object, true);
    EXPECT_EQ(v.type(), fftReference);
    ASSERT_TRUE(FVALgetFieldRef(v, back, ctx));
    EXPECT_EQ(back.kind, 300);
    EXPECT_EQ(back.context.owner, &otherOwner);
}

TEST_F(FieldRefs, ColumnsKeepTheirReferenceThroughTheRow)
{
    buffer x({{fftFieldRef}, {fftFieldRef}, {fftInteger}});
    EXPECT_TRUE(CRBsetFieldRef(x.b, 1, &ctx, FVALREF(5, 9)));
    EXPECT_TRUE(CRBsetFieldRef(x.b, 2, &ctx, FVALREF(300, 4)));
    EXPECT_TRUE(x.b.isChanged(1) && x.b.isChanged(2));
    x.b.packRow(false, true);

    buffer y({{fftFieldRef}, {fftFieldRef}, {fftInteger}});
    y.b.setRowBytes(x.b.rowBytes(), x.b.packedLength());
    FVALREF r;
    ASSERT_TRUE(CRBreadFieldRef(y.b, 1, &ctx, r)) << "straight from the row";
    EXPECT_EQ(r.kind, 5);
    EXPECT_EQ(r.number, 9);
    ASSERT_TRUE(CRBreadFieldRef(y.b, 2, &ctx, r));
    EXPECT_EQ(r.kind, 300);
    EXPECT_EQ(r.number, 4);
    EXPECT_FALSE(CRBreadFieldRef(y.b, 3, &ctx, r)) << "an integer column names nothing";
    EXPECT_EQ(r.kind, 0);
    ASSERT_TRUE(CRBgetFieldRef(y.b, 2, &ctx, r)) << "and through the unpacked value";
    EXPECT_EQ(r.kind, 300);
    EXPECT_EQ(r.context.owner, &owner);
    EXPECT_FALSE(CRBgetFieldRef(y.b, 0, &ctx, r));
}

TEST_F(FieldRefs, ADamagedRowEntryNamesNothing)
{
    buffer x({{fftFieldRef}});
    const Bytes item = {2, 0x7F, 0, 0};  // a long reference cut short
    fldval v;
    v.setData(fftFieldRef, item.data(), int32_t(item.size()), 0);
    x.b.assignCol(1, v, true, false, false);
    x.b.packRow(false, true);
    buffer y({{fftFieldRef}});
    y.b.setRowBytes(x.b.rowBytes(), x.b.packedLength());
    FVALREF r(5, 5);
    EXPECT_FALSE(CRBreadFieldRef(y.b, 1, &ctx, r));
    EXPECT_EQ(r.kind, 0);
}

TEST_F(FieldRefs, ReferenceColumns)
{
    buffer x({{fftReference}, {fftItemRef}, {fftInteger}});
    FVALREF target(121, 3);
    target.context = ctx;
    CRBsetColumnRef(x.b, 1, target);
    EXPECT_TRUE(x.b.isChanged(1));
    FVALREF r;
    bool fromItem = true;
    ASSERT_TRUE(CRBgetColumnRef(x.b, nullptr, 1, r, fromItem));
    EXPECT_FALSE(fromItem);
    EXPECT_TRUE(r.equals(target, true));
    CRBsetColumnRef(x.b, 1, FVALREF(121, 4));  // the column keeps one reference of its own
    ASSERT_TRUE(CRBgetColumnRef(x.b, nullptr, 1, r, fromItem));
    EXPECT_EQ(r.number, 4);

    // An item-reference column gives its item, or a reference to nothing.
    ASSERT_TRUE(CRBgetColumnRef(x.b, &ctx, 2, r, fromItem));
    EXPECT_TRUE(fromItem);
    EXPECT_TRUE(r.isNull());
    x.b.getFieldVal(2, true)->setItemRef(reinterpret_cast<notationitem*>(newItem(0, 5, false)), true);
    ASSERT_TRUE(CRBgetColumnRef(x.b, &ctx, 2, r, fromItem));
    ASSERT_NE(r.getItem(), nullptr);
    EXPECT_EQ(reinterpret_cast<Item*>(r.getItem())->number, 5);

    EXPECT_FALSE(CRBgetColumnRef(x.b, &ctx, 3, r, fromItem)) << "not a reference column";
    EXPECT_FALSE(CRBgetColumnRef(x.b, &ctx, 4, r, fromItem)) << "beyond the columns";

    // A reference object is not stored in the row.
    x.b.packRow(false, true);
    buffer y({{fftReference}, {fftItemRef}, {fftInteger}});
    y.b.setRowBytes(x.b.rowBytes(), x.b.packedLength());
    EXPECT_FALSE(CRBgetColumnRef(y.b, &ctx, 1, r, fromItem));
    EXPECT_TRUE(y.b.getFieldVal(1, false)->isEmpty());
}

// A reference column read, assigned or described without raw reaches the field its reference
// names through the data manager, and leaves the column's own reference alone; a column that
// names nothing reads undefined, takes nothing and is described as character.
TEST_F(FieldRefs, ReferenceColumnsReachTheFieldTheyName)
{
    const ROWservices rowsBefore = ROWserviceTable();
    const CALCservices calcBefore = CALCserviceTable();
    CALCprovideServices();
    std::vector<FVALREF> reads, writes;
    std::int32_t written = 0;
    CALCdata data;
    data.read = [&](dmtrans*, const FVALREF& r, fldval& out) {
        reads.push_back(r);
        out.setLong(42);
    };
    data.assign = [&](dmtrans*, const FVALREF& r, fldval& v, int) {
        writes.push_back(r);
        written = v.getLong();
        return 0;
    };
    setCalcServices(&CALCservices::data, data);
    CALCresolver resolver = CALCserviceTable().resolver;
    resolver.getRefType = [](const FVALREF& r, std::int32_t& type, int& subtype, std::int32_t& length) {
        if (r.kind != 121)
            return false;
        type = fftInteger;
        subtype = 32;
        length = 4;
        return true;
    };
    setCalcServices(&CALCservices::resolver, resolver);

    buffer x({{fftReference}, {fftReference}});
    FVALREF target(121, 3);
    target.context = ctx;
    CRBsetColumnRef(x.b, 1, target);
    fldvalbuf out;
    x.b.putFieldVal(1, 127, 0, out, false);
    EXPECT_EQ(out.getLong(), 42);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_TRUE(reads[0].equals(target, true));
    fldvalbuf seven;
    seven.setLong(7);
    x.b.assignCol(1, seven, false, false, false);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(writes[0].equals(target, true));
    EXPECT_EQ(written, 7);
    FVALREF kept;
    bool fromItem = false;
    ASSERT_TRUE(CRBgetColumnRef(x.b, nullptr, 1, kept, fromItem));
    EXPECT_TRUE(kept.equals(target, true)) << "the column still names the field";
    fftdesc type;
    x.b.getColumnType(nullptr, 1, type, false);
    EXPECT_EQ(type.type, fftInteger);
    EXPECT_EQ(type.subtype, 32);
    x.b.getColumnType(nullptr, 1, type, true);
    EXPECT_EQ(type.type, fftReference) << "raw: the column's own type";

    x.b.putFieldVal(2, 127, 0, out, false);
    EXPECT_EQ(out.type(), fftEmpty);
    x.b.assignCol(2, seven, false, false, false);
    x.b.getColumnType(nullptr, 2, type, false);
    EXPECT_EQ(type.type, fftChar);
    EXPECT_EQ(reads.size(), 1u);
    EXPECT_EQ(writes.size(), 1u);

    ROWsetServices(rowsBefore);
    CALCsetServices(calcBefore);
}

}  // namespace
