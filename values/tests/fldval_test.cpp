// The value type: setters, storage kinds, ownership and raw data.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/memory.h"
#include "values/fldval.h"
#include "values/tests/support.h"

namespace {

// Reads the value through getRaw, which may convert it in place: a list, for one, ends up stored
// in a handle. Check the storage before calling this, not after.
std::string bytesOf(fldval& v)
{
    unsigned char* p;
    std::int32_t n;
    v.getRaw(p, n);
    return std::string(reinterpret_cast<char*>(p), static_cast<std::size_t>(n));
}

TEST(Value, NewValueIsEmptyOfNoType)
{
    fldval v;
    // A new value has no type and no storage, and its subtype is 255, the number that the setters
    // read as a request for the default.
    EXPECT_EQ(v.type(), fftEmpty);
    EXPECT_EQ(v.subtype(), 255);
    EXPECT_EQ(v.storage(), fvsNone);
    EXPECT_TRUE(v.isEmpty());
    fldvalbuf b;
    // Having a cache and having a valid text in it are separate questions; a buffer starts with
    // the first only.
    EXPECT_TRUE(b.hasTextCache());
    EXPECT_FALSE(b.textValid());
}

TEST(Value, ScalarSettersTakeTheirDefaultSubtypes)
{
    fldval v;
    // 255 has to be recognised before the subtype is cut to five bits, since its low five bits
    // would give 31 and not the default of 24.
    v.setNum(1.5, 255);
    EXPECT_EQ(v.subtype(), 24);
    v.setNum(1.5, 40);
    // 40 is 32 + 8, so 8 is left.
    EXPECT_EQ(v.subtype(), 8);  // only the low five bits
    v.setDate(datestamptype{}, 255);
    EXPECT_EQ(v.subtype(), 4);
    v.setBool(fvbYes, 255);
    EXPECT_EQ(v.subtype(), 0);
    v.setLong(-7);
    EXPECT_EQ(v.type(), fftInteger);
    EXPECT_EQ(v.storage(), fvsInline);
    EXPECT_EQ(v.getLong(), -7);
    v.setConst(-3);
    EXPECT_EQ(v.type(), fftConstant);
    int kind, number;
    // A constant is no field reference, and asking for one is refused instead of reading its
    // number as such.
    EXPECT_FALSE(v.getFieldRefInline(kind, number));
}

TEST(Value, TextUpTo255BytesLivesInTheCacheOrAString)
{
    // One length on each side of the limit: 255 bytes still fit a str255, 256 need a block.
    std::string s255(255, 'x'), s256(256, 'y');
    fldvalbuf b;
    b.setData(fftChar, s255.data(), 255, 255);
    EXPECT_EQ(b.storage(), fvsCache);
    EXPECT_TRUE(b.textValid());
    EXPECT_EQ(b.getEncoding(), 1);
    b.setData(fftChar, s256.data(), 256, 255);
    EXPECT_EQ(b.storage(), fvsHandle);
    // The block is made 20 bytes larger than the text, 256 + 20, which leaves room for a slightly
    // longer one later.
    EXPECT_EQ(b.makeHandle(false)->size(), 276);
    EXPECT_EQ(bytesOf(b), s256);

    fldval v;
    // A plain fldval has no cache, so the same short text goes to a string that the value owns and
    // must free.
    v.setData(fftChar, "abc", 3, 255);
    EXPECT_EQ(v.storage(), fvsString);
    EXPECT_TRUE(v.owns());
    EXPECT_EQ(bytesOf(v), "abc");
}

// A short text held in a string or a block becomes a buffer's own cached text, with its
// subtype and set; anything else is declined and the buffer left as it was.
TEST(Value, ShortTextIsCopiedIntoTheBuffersOwnText)
{
    std::string s255(255, 'x'), s256(256, 'y');
    // The block has room for 10 bytes but a length of 5; the copy must follow the length. The
    // values only refer to it, so the test frees it at the end.
    handle* shortBlock = ZVnew<handle>();
    ASSERT_TRUE(shortBlock->setSize(10));
    std::memcpy(shortBlock->data(), "hello", 5);
    shortBlock->setLength(5);
    // The text is given only for sources that are copied; the declined cases never look at it.
    struct {
        const char* name;
        std::function<void(fldvalbuf&)> make;
        bool copied;
        std::string text;
    } cases[] = {
        {"cached text", [](fldvalbuf& v) { v.setCharData(2, "abc", 3, 4); }, false, ""},
        {"handle", [&](fldvalbuf& v) { v.setCharRef(3, shortBlock, false, 6); }, true, "hello"},
        {"long handle", [&](fldvalbuf& v) { v.setData(fftChar, s256.data(), 256, 0); }, false, ""},
        {"NULL", [](fldvalbuf& v) { v.setNull(fftChar, 0); }, false, ""},
        {"number", [](fldvalbuf& v) { v.setNum(1.5, 2); }, false, ""},
    };
    for (auto& c : cases) {
        fldvalbuf source;
        c.make(source);
        fldvalbuf to;
        // A success has to release this block, and a refusal has to leave it alone, which the type
        // check below shows.
        to.setData(fftBinary, s256.data(), 256, 0);  // owned storage to be freed
        // A source whose text already sits in its own cache is declined here; copyOwnText is the
        // one that takes that case.
        EXPECT_EQ(to.copyShortText(source), c.copied) << c.name;
        if (!c.copied) {
            EXPECT_EQ(to.type(), fftBinary) << c.name;
            continue;
        }
        EXPECT_EQ(to.storage(), fvsCache) << c.name;
        // Subtype and encoding are compared with the source, so a copy that fell back to defaults
        // would fail.
        EXPECT_EQ(to.subtype(), source.subtype()) << c.name;
        EXPECT_EQ(to.getEncoding(), source.getEncoding()) << c.name;
        EXPECT_TRUE(to.textValid()) << c.name;
        EXPECT_FALSE(to.owns()) << c.name;
        EXPECT_EQ(bytesOf(to), c.text) << c.name;
    }
    // A plain value holds a short text in a string of its own.
    fldval plain;
    // 255 bytes is the longest text that still counts as short.
    plain.setCharData(2, s255.data(), 255, 3);
    ASSERT_EQ(plain.storage(), fvsString);
    fldvalbuf to;
    ASSERT_TRUE(to.copyShortText(plain));
    EXPECT_EQ(bytesOf(to), s255);
    EXPECT_EQ(to.subtype(), 3);
    EXPECT_EQ(to.getEncoding(), 2);
    ZVdelete(shortBlock);
}

// A buffer's own text copied in one step leaves what assign leaves; anything else is declined.
TEST(Value, OwnTextIsCopiedAsAssignCopiesIt)
{
    // Only the first is accepted. The second is a cached text too, but it carries a date format,
    // and the number has no cached text to copy.
    fldvalbuf text, dated, number;
    text.setCharData(STRtagNeutral, "hello", 5, 7);
    dated.setCharData(STRtagInternal, "x", 1, 0);
    str80 format;
    format.set("D m Y", STRtagInternal);
    dated.setDateFormat(format);
    number.setNum(1.5, 2);
    for (fldvalbuf* source : {&text, &dated, &number}) {
        // Both targets start with the same owned block, so any difference at the end comes from
        // the way of copying.
        fldvalbuf fast, slow;
        std::string big(300, 'b');
        fast.setData(fftBinary, big.data(), 300, 0);  // owned storage to be freed
        slow.setData(fftBinary, big.data(), 300, 0);
        bool copied = fast.copyOwnText(*source);
        EXPECT_EQ(copied, source == &text);
        if (!copied)
            continue;
        // assign is the yardstick: the shortcut must agree with it on every property checked
        // below, the cache flags and ownership included.
        slow.assign(*source);
        EXPECT_EQ(fast.type(), slow.type());
        EXPECT_EQ(fast.subtype(), slow.subtype());
        EXPECT_EQ(fast.storage(), slow.storage());
        EXPECT_EQ(fast.getEncoding(), slow.getEncoding());
        EXPECT_EQ(fast.owns(), slow.owns());
        EXPECT_EQ(fast.textValid(), slow.textValid());
        EXPECT_EQ(fast.dateFormatValid(), slow.dateFormatValid());
        EXPECT_EQ(bytesOf(fast), bytesOf(slow));
    }
}

TEST(Value, OwnedHandleIsReusedWhileLargeEnough)
{
    std::string a(300, 'a'), b(300, 'b'), c(400, 'c');
    fldval v;
    v.setData(fftBinary, a.data(), 300, 0);
    handle* first = v.makeHandle(false);
    unsigned char* data = first->data();
    // 300 bytes plus the 20 spare ones.
    EXPECT_EQ(first->size(), 320);
    v.setData(fftBinary, b.data(), 300, 0);
    // The same handle and the same data address show that nothing was allocated for a text that
    // fits.
    EXPECT_EQ(v.makeHandle(false), first);
    EXPECT_EQ(first->data(), data);
    v.setData(fftBinary, c.data(), 400, 0);
    // 400 bytes exceed the 320 available, so the block grows to 400 + 20.
    EXPECT_EQ(v.makeHandle(false)->size(), 420);
    EXPECT_EQ(bytesOf(v), c);
}

TEST(Value, FieldReferenceBytesUseTheShortBlockUpTo256)
{
    std::string s256(256, 'r'), s257(257, 's');
    fldval v;
    // Field references have a storage of their own for up to 256 bytes, one more than a string
    // holds.
    v.setData(fftFieldRef, s256.data(), 256, 0);
    EXPECT_EQ(v.storage(), fvsPacked);
    EXPECT_EQ(bytesOf(v), s256);
    v.setData(fftFieldRef, s257.data(), 257, 0);
    EXPECT_EQ(v.storage(), fvsHandle);
    fldval fresh;
    // Zero bytes set the type but create no storage.
    fresh.setData(fftNumber, nullptr, 0, 0);
    EXPECT_EQ(fresh.storage(), fvsNone);
    EXPECT_EQ(fresh.type(), fftNumber);
}

TEST(Value, SettingFromItsOwnBytesIsSafe)
{
    std::string text(600, 'q');
    // The repeating alphabet makes a shift visible: the bytes from offset 10 must begin with k.
    for (int i = 0; i < 600; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    fldval v;
    v.setData(fftChar, text.data(), 600, 0);
    unsigned char* p;
    std::int32_t n;
    v.getRaw(p, n);
    // The source lies inside the block that this call gives up. The 100 bytes must be copied into
    // the new string before the block is freed.
    v.setData(fftChar, p + 10, 100, 0);  // the handle gives way to a string
    EXPECT_EQ(bytesOf(v), text.substr(10, 100));
}


// A short text set into a buffer ends the same whatever the buffer held before: its own cached
// text with the subtype (255: 0) and set asked, nothing owned, nothing left of the old storage.
TEST(Value, ShortTextSetIntoABufferReplacesAnyEarlierStorage)
{
    std::string big(300, 'b');
    // Each case leaves something different behind: inline data, an owned block, an older text or a
    // date format.
    struct {
        const char* name;
        std::function<void(fldvalbuf&)> before;
    } cases[] = {
        {"empty", [](fldvalbuf&) {}},
        {"NULL", [](fldvalbuf& v) { v.setNull(fftInteger, 0); }},
        {"integer", [](fldvalbuf& v) { v.setLong(42); }},
        {"own text", [](fldvalbuf& v) { v.setCharData(STRtagOs, "previous", 8, 3); }},
        {"long text in a block", [&](fldvalbuf& v) { v.setData(fftChar, big.data(), 300, 0); }},
        {"binary", [&](fldvalbuf& v) { v.setData(fftBinary, big.data(), 300, 0); }},
        {"date format", [](fldvalbuf& v) {
             str80 format;
             format.set("D m Y", STRtagInternal);
             v.setDateFormat(format);
         }},
    };
    for (auto& c : cases) {
        // 255 asks for the default, 6 must be kept as it is.
        for (int subtype : {255, 6}) {
            fldvalbuf v;
            c.before(v);
            v.setCharData(STRtagNeutral, "customer 00000042", 17, subtype);
            EXPECT_EQ(v.type(), fftChar) << c.name;
            EXPECT_EQ(v.storage(), fvsCache) << c.name;
            EXPECT_EQ(v.subtype(), subtype == 255 ? 0 : subtype) << c.name;
            EXPECT_EQ(v.getEncoding(), STRtagNeutral) << c.name;
            EXPECT_TRUE(v.textValid()) << c.name;
            // A date format set earlier belongs to the old value and must not survive the new
            // text.
            EXPECT_FALSE(v.dateFormatValid()) << c.name;
            EXPECT_FALSE(v.owns()) << c.name;
            EXPECT_EQ(bytesOf(v), "customer 00000042") << c.name;
        }
    }
    // Its own bytes, shifted within the cache, and an empty text.
    fldvalbuf v;
    v.setCharData(STRtagInternal, "abcdefgh", 8, 0);
    unsigned char* p;
    std::int32_t n;
    v.getRaw(p, n);
    // Source and target overlap in the cache, so the bytes must be moved as a block that tolerates
    // this: five bytes from offset 2 give "cdefg".
    v.setCharData(STRtagInternal, p + 2, 5, 0);
    EXPECT_EQ(bytesOf(v), "cdefg");
    v.setCharData(STRtagInternal, "", 0, 0);
    // An empty text is still a text in the cache, not a value without storage.
    EXPECT_EQ(v.storage(), fvsCache);
    EXPECT_EQ(bytesOf(v), "");
}

// A number assigned over a text reads as the number: no text of either buffer is carried over
// when the source holds none, and a valid cache still travels with its value.
TEST(Value, AssignBetweenBuffersCarriesOnlyValidCaches)
{
    fldvalbuf number, to;
    number.setCharData(STRtagInternal, "stale text", 10, 0);
    // Setting the integer must invalidate the cached text, or the copy below would show the old
    // words instead of 7.
    number.setLong(7);
    to.setCharData(STRtagInternal, "old", 3, 0);
    to.assign(number);
    EXPECT_EQ(to.storage(), fvsInline);
    EXPECT_FALSE(to.textValid());
    EXPECT_EQ(to.getLong(), 7);
    EXPECT_EQ(textOf(to), "7");

    fldvalbuf dated, copy;
    str80 format;
    format.set("D m Y", STRtagInternal);
    dated.setNum(3.5, 1);
    // The date format is set after the number and stays valid beside it, although the number has
    // no cached text.
    dated.setDateFormat(format);
    copy.assign(dated);
    EXPECT_TRUE(copy.dateFormatValid());
    EXPECT_EQ(textOf(copy.dateFormat()), textOf(dated.dateFormat()));
    fldvalbuf text, copied;
    text.setCharData(STRtagInternal, "kept", 4, 0);
    copied.assign(text);
    EXPECT_EQ(textOf(copied), "kept");
}
TEST(Value, RefItemsAreKindAndData)
{
    fldval v;
    int kind;
    const unsigned char* data;
    std::int32_t n;
    // A value without a type reads as an item of kind 16 with no data, and the call succeeds.
    EXPECT_TRUE(v.getRefItem(kind, data, n));
    EXPECT_EQ(kind, 16);
    EXPECT_EQ(n, 0);
    v.setRefItem(5, "abc", 3);
    EXPECT_EQ(v.type(), fftFieldRef);
    EXPECT_TRUE(v.getRefItem(kind, data, n));
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 3), "abc");
    // An inline reference is packed first, by value references (calc/tests/fieldref_test.cpp);
    // without them it has no item.
    v.setFieldRefInline(3, 9);
    // Kind 16 comes back here as well, so the return value is what tells a refusal from an empty
    // item.
    EXPECT_FALSE(v.getRefItem(kind, data, n));
    EXPECT_EQ(kind, 16);
    v.setRefItem(5, nullptr, 0);
    EXPECT_EQ(v.type(), fftFieldRef);
    // Without data the type stays a field reference, but the value counts as empty.
    EXPECT_TRUE(v.isEmpty());
}

TEST(Value, AssignSharesAndTakeMovesOwnership)
{
    // The checks compare with the count at the start, so lists left by other tests do not matter.
    int before = fakelist::live;
    auto list = new fakelist;
    list->rows = 3;
    fldval owner;
    owner.setList(asList(list), true, false);
    {
        fldval shared;
        // assign copies the pointer and not the list; the new value is a borrower and does not own
        // it.
        shared.assign(owner);
        EXPECT_EQ(shared.getList(false, false, false), asList(list));
        EXPECT_FALSE(shared.owns());
        // Freeing a borrower only lets go of the pointer.
        shared.freeData();
        EXPECT_EQ(fakelist::live, before + 1);  // the list is still there
        shared.assign(owner);
        // From here on the value has a list of its own, which goes away at the end of the block
        // while the first one stays.
        shared.makeOwnCopy();
        EXPECT_TRUE(shared.owns());
        EXPECT_NE(shared.getList(false, false, false), asList(list));
        EXPECT_EQ(fakeOf(shared.getList(false, false, false))->rows, 3);
        EXPECT_EQ(fakelist::live, before + 2);
    }
    fldval taker;
    // take moves the duty to free the list. The old value keeps the pointer, so it is usable only
    // as long as the taker keeps the list.
    taker.take(owner);
    EXPECT_TRUE(taker.owns());
    EXPECT_FALSE(owner.owns());
    EXPECT_EQ(owner.getList(false, false, false), asList(list));
    // The old holder goes first, while the list still exists; the count drops only when the taker
    // lets go.
    owner.setUndefined();  // does not free what it no longer owns
    EXPECT_EQ(fakelist::live, before + 1);
    taker.setUndefined();
    EXPECT_EQ(fakelist::live, before);
}

TEST(Value, TakeOfSharedUnownedBlockMakesADeepCopy)
{
    handle* h = ZVnew<handle>();
    ASSERT_TRUE(h->setSize(10));
    std::memcpy(h->data(), "0123456789", 10);
    h->setLength(10);
    fldval a, b;
    // Both values refer to the same block and neither owns it.
    a.setDataRef(fftBinary, h, false, 0);
    b.setDataRef(fftBinary, h, false, 0);
    // There is no ownership to move here, and the block may go at any time, so the taker makes its
    // own copy.
    b.take(a);
    EXPECT_TRUE(b.owns());
    EXPECT_NE(b.makeHandle(false), h);
    EXPECT_EQ(bytesOf(b), "0123456789");
    // The value drops its pointer before the block is freed.
    a.setUndefined();
    ZVdelete(h);
}

TEST(Value, AValueWhoseBlockWasTakenCanBeSetAfterTheBlockIsFreed)
{
    // The value left behind by a take still points at the block; once its new owner frees it,
    // setting the old value must not read it.
    std::string big(400, 'x');
    fldval owner, taker;
    // 400 bytes force block storage, since a shorter binary would not show the case as clearly as
    // one that needs a handle.
    owner.setData(fftBinary, big.data(), int32_t(big.size()), 0);
    taker.take(owner);
    EXPECT_FALSE(owner.owns());
    taker.setNull(fftInteger, 0);  // frees the block
    // An owned handle is reused when it is large enough, so ownership must be checked before the
    // size: this handle is no longer ours and already freed.
    owner.setCharData(1, "some text", 9, 0);
    EXPECT_EQ(bytesOf(owner), "some text");
    std::string other(300, 'y');
    // Needs a block again, which must be a new one.
    owner.setData(fftBinary, other.data(), int32_t(other.size()), 0);
    EXPECT_EQ(bytesOf(owner), other);
}

TEST(Value, AssignAndTakeCarryCachedText)
{
    fldvalbuf a, b;
    a.setData(fftChar, "hello", 5, 0);
    fldval plain;
    // Sharing would not do, because the cache is part of the other buffer and changes with it, as
    // the next set shows.
    plain.assign(a);  // no cache here: the text is copied
    EXPECT_EQ(plain.storage(), fvsString);
    EXPECT_TRUE(plain.owns());
    a.setData(fftChar, "changed", 7, 0);
    EXPECT_EQ(textOf(plain), "hello");
    b.assign(a);
    EXPECT_EQ(b.storage(), fvsCache);
    EXPECT_EQ(textOf(b), "changed");
    fldvalbuf c;
    c.take(plain);  // the owned string moves over
    // The string stays a string although the target has a cache; only its owner changes.
    EXPECT_EQ(c.storage(), fvsString);
    EXPECT_TRUE(c.owns());
    EXPECT_FALSE(plain.owns());
    EXPECT_EQ(textOf(c), "hello");
}

TEST(Value, EmptinessByTypeAndStorage)
{
    fldval v;
    v.setLong(0);
    // Zero is a value, and so is a boolean without an answer; neither counts as empty.
    EXPECT_FALSE(v.isEmpty());
    v.setNum(0.0, 2);
    EXPECT_FALSE(v.isEmpty());
    v.setBool(fvbNoValue, 0);
    EXPECT_FALSE(v.isEmpty());
    v.setData(fftChar, "", 0, 0);
    EXPECT_TRUE(v.isEmpty());
    v.setDate(datestamptype{}, 1);
    // A date with nothing filled in is empty, unlike a number 0.
    EXPECT_TRUE(v.isEmpty());
    v.setNull(fftInteger, 0);
    EXPECT_TRUE(v.isEmpty());
    v.setList(asList(new fakelist), true, false);  // a list without rows still is one
    EXPECT_FALSE(v.isEmpty());
    v.setList(nullptr, true, false);
    EXPECT_TRUE(v.isEmpty());
    // A list value without a list is empty but keeps its type.
    EXPECT_EQ(v.type(), fftList);
}

TEST(Value, ReferenceToAGoneInstanceCopiesAsEmpty)
{
    // Declared before the values that refer to it, so it outlives them.
    objinst object;
    auto ref = new objref;
    ref->instance = &object;
    fldval owner, copy;
    owner.setObjRef(ref, true);
    copy.assign(owner);
    // The copy shares the reference, so it sees the instance disappear as well.
    EXPECT_EQ(copy.getObjectInst(), &object);
    object.alive = false;
    EXPECT_TRUE(copy.isEmpty());
    // There is nothing left to copy from a gone instance, so the result has the type and no
    // storage.
    copy.makeOwnCopy();
    EXPECT_EQ(copy.storage(), fvsNone);
    EXPECT_EQ(copy.type(), fftObjRef);
    EXPECT_EQ(copy.getDataSize(), 0);
}

TEST(Value, RawDataOfAListIsItsStoredForm)
{
    auto list = new fakelist;
    list->rows = 7;
    list->columns = 2;
    fldval v;
    v.setList(asList(list), true, false);
    // Asking for the size already needs the stored form of the list.
    EXPECT_EQ(v.getDataSize(), 4);
    // The length is given because the last byte is zero and would otherwise end the string early.
    EXPECT_EQ(bytesOf(v), std::string("L\x07\x02\x00", 4));
    EXPECT_EQ(v.storage(), fvsHandle);  // converted in place
    EXPECT_EQ(v.type(), fftList);
    // Asking for the list turns the stored bytes back into a list object, a new one that the value
    // owns.
    fakelist* rebuilt = fakeOf(v.getList(false, false, false));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->rows, 7);
    EXPECT_EQ(v.storage(), fvsList);
    EXPECT_TRUE(v.owns());

    fldval binary;
    binary.setData(fftBinary, "xyz", 3, 0);
    // A binary value is not converted, and it keeps its type and data.
    EXPECT_EQ(binary.getList(false, true, false), nullptr);  // not a list: nothing made
    EXPECT_EQ(binary.type(), fftBinary);
    fldval none;
    // The last argument asks for a new list when the value has none.
    fakelist* fresh = fakeOf(none.getList(false, false, true));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->defined, 1);
    // The first argument asks for a separate copy, which belongs to the caller and is deleted
    // below.
    fakelist* copy = fakeOf(v.getList(true, false, false));
    EXPECT_NE(asList(copy), v.getList(false, false, false));
    delete copy;
}

TEST(Value, ListHeldByAnItemSurvivesTheValue)
{
    int before = fakelist::live;
    auto list = new fakelist;
    // An item still uses the list, so the value may let go of it but not delete it, even though it
    // was set as owner.
    list->heldByItem = true;
    {
        fldval v;
        v.setList(asList(list), true, false);
        v.freeData();
        EXPECT_EQ(v.storage(), fvsNone);
    }
    EXPECT_EQ(fakelist::live, before + 1);
    // The test made the list and is the last to hold it.
    delete list;
}

TEST(Value, ScalarsComeInlineFromTheirBytesOrText)
{
    double d = 2.5;
    fldval v;
    v.setData(fftNumber, &d, 8, 3);
    // Raw bytes are kept as they came. The first getNum turns them into an inline number, and the
    // storage changes with it.
    EXPECT_EQ(v.storage(), fvsHandle);
    EXPECT_DOUBLE_EQ(v.getNum(), 2.5);
    EXPECT_EQ(v.storage(), fvsInline);

    fldvalbuf b;
    b.setNum(12.25, 2);
    // The text replaces the inline number as the data of the value, while the type stays a number.
    strxxx* text = b.cacheText();
    EXPECT_EQ(textOf(*text), "12.25");
    EXPECT_EQ(b.storage(), fvsCache);
    EXPECT_EQ(b.type(), fftNumber);
    // The text is now the only form the number has, so clearing the cache must not lose it.
    b.clearTextCache();
    EXPECT_DOUBLE_EQ(b.getNum(), 12.25);  // read back from its text
}

TEST(Value, ScalarHeldAsItsTextCopiesAsText)
{
    // cacheText leaves a number or integer whose data is its text; copies of
    // it must still read as that number, not as the text's raw bytes.
    fldvalbuf num, whole;
    num.setNum(1.5, 1);
    num.cacheText();
    whole.setLong(77);
    whole.cacheText();
    fldval plain;
    plain.assign(num);
    EXPECT_EQ(plain.type(), fftNumber);
    // The plain value has no cache to hold the text, so it gets a string of its own and still
    // reads as 1.5.
    EXPECT_TRUE(plain.owns());
    EXPECT_DOUBLE_EQ(plain.getNum(), 1.5);
    fldvalbuf buf;
    buf.take(num);
    // Between buffers the text stays in the cache, and only getNum turns it back into a number.
    EXPECT_EQ(buf.storage(), fvsCache);
    EXPECT_DOUBLE_EQ(buf.getNum(), 1.5);
    plain.take(whole);
    EXPECT_EQ(plain.getLong(), 77);
    EXPECT_EQ(textOf(plain), "77");
}

TEST(Value, CacheTextWithoutCacheKeepsAString)
{
    fldval v;
    v.setLong(42);
    strxxx* s = v.cacheText();
    EXPECT_EQ(textOf(*s), "42");
    // Without a cache the text has to become the value itself, so the integer type is lost.
    // Callers who need the number must read it first.
    EXPECT_EQ(v.type(), fftChar);
    EXPECT_EQ(v.storage(), fvsString);
}

TEST(Value, CachingTheTextOfALongValueKeepsEveryByte)
{
    // The text handed out for display may be shortened to 255 bytes; the value is not.
    std::string text(300, 'x');
    // A different last byte shows whether the tail was lost, which a text of equal letters would
    // not.
    text[299] = 'y';
    auto bytesOf = [](fldval& v) {
        unsigned char* data;
        std::int32_t n;
        v.getRaw(data, n);
        return std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(n));
    };
    fldval plain;
    fldvalbuf buffered, binary;
    plain.setData(fftChar, text.data(), 300, 0);
    buffered.setData(fftChar, text.data(), 300, 0);
    binary.setData(fftBinary, text.data(), 300, 0);
    for (fldval* v : {&plain, static_cast<fldval*>(&buffered), static_cast<fldval*>(&binary)}) {
        strxxx* shown = v->cacheText();
        ASSERT_NE(shown, nullptr);
        EXPECT_LE(shown->length(), 255);
        // The full 300 bytes must survive the call, whatever cacheText returned.
        EXPECT_EQ(bytesOf(*v), text) << "type " << v->type();
        EXPECT_EQ(v->getDataSize(), 300);
    }
    EXPECT_EQ(textOf(*plain.cacheText()), text.substr(0, 255));
    EXPECT_EQ(textOf(*buffered.cacheText()), text.substr(0, 255));
    // Marking the cache valid would make the first 255 bytes the value and drop the other 45.
    EXPECT_FALSE(buffered.textValid()) << "the shortened copy is not the value's text";
    EXPECT_EQ(textOf(buffered), text.substr(0, 255));
    EXPECT_EQ(binary.type(), fftBinary);
}

TEST(Value, HandlesOfTheValueAndCopies)
{
    fldval v;
    v.setLong(0x01020304);
    // Two handles are involved: the value itself moves its data into one and keeps it, and the
    // caller gets a second to free.
    handle* copy = v.makeHandle(true);
    EXPECT_EQ(v.type(), fftInteger);
    EXPECT_EQ(v.storage(), fvsHandle);
    EXPECT_EQ(copy->length(), 4);
    EXPECT_NE(copy, v.makeHandle(false));
    ZVdelete(copy);
    // The integer can be read back from the handle, so the change of storage loses nothing.
    EXPECT_EQ(v.getLong(), 0x01020304);

    fldval c;
    c.setData(fftChar, "abc", 3, 1);
    // Handing out the handle moves the short text into a block and resets the subtype from 1 to 0.
    c.getHandle(false);
    EXPECT_EQ(c.subtype(), 0);
    EXPECT_EQ(c.storage(), fvsHandle);
    c.setCharLen(2);
    EXPECT_EQ(bytesOf(c), "ab");
}

TEST(Value, StringReferenceIsNotOwned)
{
    str255 s("shared", STRtagOs);
    {
        fldval v;
        v.setCharStrRef(&s, 0);
        EXPECT_FALSE(v.owns());
        EXPECT_EQ(v.getEncoding(), STRtagOs);
        EXPECT_EQ(textOf(v), "shared");
        // Must come before the string changes: until then the value shows whatever the string
        // holds.
        v.makeOwnCopy();
        s.set("other", STRtagOs);
        EXPECT_EQ(textOf(v), "shared");
    }
    EXPECT_EQ(textOf(s), "other");
}

TEST(Value, RunningOutOfMemoryIsFatal)
{
    // Refuses only large blocks, so small allocations made along the way still work.
    MEMsetFailHook([](std::size_t n) { return n > 100000; });
    fldval v;
    try {
        // 200000 bytes are above the limit of the hook, so this allocation fails and must end in
        // the fatal error, not in a value without data.
        v.setData(fftBinary, nullptr, 200000, 0);
        ADD_FAILURE() << "no fatal error";
    } catch (const fatalError& e) {
        EXPECT_EQ(e.number, 1109);
    }
    // Allocations of the later tests must not run into the hook.
    MEMsetFailHook(nullptr);
}

TEST(Value, DateFormatOfItsOwn)
{
    fldvalbuf b;
    b.setDateFormat(str80("D/M/Y", STRtagInternal));
    EXPECT_TRUE(b.dateFormatValid());
    str80 f;
    b.getDateFormat(f, 4);
    // Stops the test here if the length is wrong, since the last check reads index 6.
    ASSERT_EQ(f.length(), 7);
    EXPECT_EQ(f.chars()[0], 7);  // day code
    EXPECT_EQ(f.chars()[6], 1);  // compiled
    // An empty format removes the one set before.
    b.setDateFormat(str80());
    EXPECT_FALSE(b.dateFormatValid());
}

}  // namespace
