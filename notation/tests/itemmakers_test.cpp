// Items made for the layers below (class values, variables of references), the texts of stored
// tokens carried over to OS bytes, and the variable kind and library of definition items.
#include <vector>

#include "core/charmap.h"
#include "notation/itemmakers.h"
#include "notation/names.h"
#include "notation/tests/libfixture.h"
#include "notation/tokenrecode.h"
#include "notation/tokenwriter.h"
#include "notation/typeassign.h"
#include "notation/typenames.h"
#include "notation/vargroups.h"
#include "rows/recdef.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A byte the character maps change between the internal set and the OS set.
constexpr uint8_t eInternal = 0x8E;
constexpr uint8_t eOs = 0xE9;

Bytes bytesOf(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    v.getCharPtr(data, length, encoding);
    return data ? Bytes(data, data + length) : Bytes{};
}

class ItemMakers : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        CHRSETloadMaps();
    }
};

TEST_F(ItemMakers, ClassValueStandsForItsClass)
{
    int32_t w = makeClass(lib, "win", 2);
    std::unique_ptr<classvalueitem> item(NOTnewClassValueItem(CLASSREF{lib, w}));
    EXPECT_EQ(item->kind(), NOTkindValue);
    fldvalbuf value;
    ask(item.get(), 0, 0, 0, value);
    fldvalbuf full;
    str255 name;
    CLASSREF::fullName(CLASSREF{lib, w}, name);
    EXPECT_EQ(text(value), std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())));
    EXPECT_NE(text(value).find("win"), std::string::npos);

    CLASSREF cls;
    void* instance = &cls;
    EXPECT_FALSE(item->getObjectRef(&instance, &cls, false)) << "no object instance";
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(cls.library, lib);
    EXPECT_EQ(cls.number, w);

    std::unique_ptr<notationitem> copy(item->duplicate(nullptr));
    EXPECT_TRUE(item->isSameItem(ctx, copy.get()));
    int32_t other = makeClass(lib, "other", 2);
    std::unique_ptr<classvalueitem> second(NOTnewClassValueItem(CLASSREF{lib, other}));
    EXPECT_FALSE(item->isSameItem(ctx, second.get()));

    // A class that is gone: an empty name, the class still given.
    std::unique_ptr<classvalueitem> gone(NOTnewClassValueItem(CLASSREF{lib, 999999}));
    ask(gone.get(), 0, 0, 0, value);
    EXPECT_EQ(text(value), "");
}

TEST_F(ItemMakers, VariableItemOfAReferenceAndNoContinuation)
{
    notationitem* item = nullptr;
    NOTnewVariableItem(item, ctx, REFkindHash, 5);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind(), NOTkindVariable);
    RECREF where;
    int32_t kind = 0;
    int16_t number = 0;
    EXPECT_TRUE(item->getVariableRef(false, false, false, where, kind, number));
    EXPECT_EQ(kind, REFkindHash);
    EXPECT_EQ(number, 5);
    EXPECT_NE(item->parent(), nullptr) << "under its kind's group";
    delete item;
    NOTnewVariableItem(item, ctx, 0, 5);
    EXPECT_EQ(item, nullptr);

    notationitem* start = NOTnewPlainItem(68);
    notationitem* same = start;
    const uint8_t text[] = ".$name";
    EXPECT_FALSE(NOTcontinueAfterRef(same, ctx, STRtagInternal, text, 0, 6));
    EXPECT_EQ(same, start);
    delete start;
}

TEST_F(ItemMakers, RecodedTokensCarryOsText)
{
    const char* quote = NOTnameQuote();
    Bytes withQuote(quote, quote + std::strlen(quote));
    // A computed name "a<e>[<e>'<e>']": literal text, then a calculation holding a text literal.
    Bytes computed = {'a', eInternal, 1, 0x27, eInternal, 0x27, ']', 'z'};
    Bytes computedOs = {'a', eOs, 1, 0x27, eOs, 0x27, ']', 'z'};
    // A calculation opened by the name quote keeps the quote unchanged.
    Bytes quoted = {1};
    quoted.insert(quoted.end(), withQuote.begin(), withQuote.end());
    quoted.insert(quoted.end(), {'7', ']'});
    // A parameter list of two calculations: a text literal, and a number plus a short reference
    // whose bytes lie where the map changes them and must stay.
    Bytes params = {2, 1, 3, 0x27, eInternal, 0x27, 1, 4, '9', 0x01, eOs, 0x03};
    Bytes paramsOs = {2, 1, 3, 0x27, eOs, 0x27, 1, 4, '9', 0x01, eOs, 0x03};
    struct recodeCase {
        int kind;
        Bytes before, after;
    };
    const recodeCase cases[] = {
        {NOTtokenText, {'x', eInternal}, {'x', eOs}},
        {NOTtokenName, {eInternal}, {eOs}},
        {NOTtokenMemberName, {'$', eInternal}, {'$', eOs}},
        {NOTtokenComputedName, computed, computedOs},
        {NOTtokenComputedName, quoted, quoted},
        {NOTtokenCall, params, paramsOs},
        {NOTtokenText, {}, {}},
    };
    for (const recodeCase& c : cases) {
        fldvalbuf out;
        out.setCharData(STRtagInternal, "ab", 2, 0);
        ASSERT_EQ(NOTrecodeToken(ctx, c.kind, c.before.data(), int32_t(c.before.size()), true, false, out), 0)
            << c.kind;
        Bytes expected = {'a', 'b'};
        fldvalbuf token;
        ASSERT_EQ(NOTappendToken(c.kind, true, false, c.after.data(), int32_t(c.after.size()), token), 0);
        Bytes tokenBytes = bytesOf(token);
        expected.insert(expected.end(), tokenBytes.begin(), tokenBytes.end());
        EXPECT_EQ(bytesOf(out), expected) << c.kind;
    }
}

TEST_F(ItemMakers, RecodeRefusesWhatItCannotWalk)
{
    Bytes name = {'x'};
    struct refusedCase {
        int kind;
        Bytes data;
        int error;
    };
    const refusedCase cases[] = {
        {NOTtokenId, {5}, NOTerrNoTextToken},
        {3, {5}, NOTerrNoTextToken},
        {NOTtokenIndex, {5}, NOTerrNoTextToken},
        {NOTtokenTreeNode, Bytes(12, 0), NOTerrNoTextToken},
        {NOTtokenComputedName, {'a', 1, '5'}, 25264},  // a calculation without "]"
        {NOTtokenCall, {2, 1, 1, '9'}, 25264},         // two parameters announced, one there
        {NOTtokenCall, {1, 1, 9, '9'}, 25264},         // a length past the bytes
        {NOTtokenCall, {1, 0x81, 0}, 25264},           // a two-byte length cut off
        {NOTtokenCall, {}, 25264},
    };
    for (const refusedCase& c : cases) {
        fldvalbuf out;
        out.setCharData(STRtagInternal, "ab", 2, 0);
        EXPECT_EQ(NOTrecodeToken(ctx, c.kind, c.data.data(), int32_t(c.data.size()), false, false, out), c.error)
            << c.kind << " " << c.data.size();
        EXPECT_EQ(bytesOf(out), (Bytes{'a', 'b'})) << "unchanged";
    }
    fldvalbuf out;
    Bytes big(65535, 'a');
    EXPECT_EQ(NOTrecodeToken(ctx, NOTtokenName, big.data(), int32_t(big.size()), false, false, out),
              NOTerrTokenTooLong);
}

TEST_F(ItemMakers, AnyTokenBytesAreRecodedSafely)
{
    // Random bytes over the values that mean something to the walk: recoded with their length
    // kept, or refused with the value untouched; never a read past the bytes.
    const uint8_t alphabet[] = {0, 1, 2, 3, 0x27, ']', '5', 0x7E, 0x7F, 0x80, 0x81, 0xFF, eInternal, '`'};
    uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 3000; ++round) {
        Bytes data(next() % 20);
        for (uint8_t& b : data)
            b = alphabet[next() % sizeof alphabet];
        int kind = round % 2 ? NOTtokenCall : NOTtokenComputedName;
        fldvalbuf out;
        out.setCharData(STRtagInternal, "ab", 2, 0);
        int error = NOTrecodeToken(ctx, kind, data.data(), int32_t(data.size()), false, false, out);
        fldvalbuf plain;
        plain.setCharData(STRtagInternal, "ab", 2, 0);
        if (!error) {
            ASSERT_EQ(NOTappendToken(kind, false, false, data.data(), int32_t(data.size()), plain), 0);
        }
        EXPECT_EQ(bytesOf(out).size(), bytesOf(plain).size()) << round;
    }
}

TEST_F(ItemMakers, DefinitionItemsGiveTheirKindAndLibrary)
{
    int32_t w = makeClass(lib, "win", 2);
    RECREF classCtx;
    classCtx.initLibClass(lib, w);
    notationitem* def = NOTnewVarDefItem(classCtx, REFkindClassVar, 1, 0, 0, nullptr, 0);
    notationitem* below = NOTnewPlainItem(4, def);
    int32_t kind = 0;
    void* library = nullptr;
    NOTvariableLibraryAndKind(below, kind, library);
    EXPECT_EQ(kind, REFkindClassVar);
    EXPECT_EQ(library, static_cast<void*>(lib));
    delete below;
    std::unique_ptr<notationitem> plain(NOTnewPlainItem(4));
    NOTvariableLibraryAndKind(plain.get(), kind, library);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(library, nullptr);
}

TEST_F(ItemMakers, SubtypesNameTheClassesTheyAreDefinedFrom)
{
    makeClass(lib, "schema1", 9);
    makeClass(lib, "table1", 10);
    makeClass(lib, "obj1", 11);
    makeClass(lib, "win1", 2);
    struct subtypeCase {
        int32_t type;
        const char* text;  // null: the integer 7
        bool ok;
        const char* className;
        int subtype;  // after; the descriptor starts with 1 (list) or 3 (others)
    };
    const subtypeCase cases[] = {
        {fftList, "schema1", true, "schema1", 1},
        {fftList, "table1", true, "table1", 1},
        {fftList, "obj1", false, "", 1},  // an object class defines no list
        {fftList, "win1", false, "", 1},
        {fftList, "nosuch", false, "", 1},
        {fftList, "", true, "", 1},
        {fftList, nullptr, true, "", 1},  // a number leaves the subtype
        {36, "schema1", true, "schema1", 3},
        {fftObject, "obj1", true, "obj1", 0},
        {fftObject, "schema1", false, "", 3},
        {fftObject, "", true, "", 0},
        {fftObject, nullptr, false, "", 3},
    };
    for (const subtypeCase& c : cases) {
        fftdesc type{c.type, int16_t(c.type == fftList ? 1 : 3), 0};
        fldvalbuf v;
        if (c.text)
            v.setChar(internal(c.text), 0);
        else
            v.setLong(7);
        str255 className("stale");
        EXPECT_EQ(NOTsetTypeFromConstant(600, v, type, className, lib), c.ok)
            << c.type << " " << (c.text ? c.text : "7");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(className.chars()), size_t(className.length())),
                  c.className)
            << c.type;
        EXPECT_EQ(type.subtype, c.subtype) << c.type << " " << (c.text ? c.text : "7");
        EXPECT_EQ(type.type, c.type);
    }
    // Other properties and types go as without a class.
    fftdesc type{fftInteger, 0, 0};
    fldvalbuf v;
    v.setLong(229);
    str255 className;
    EXPECT_TRUE(NOTsetTypeFromConstant(4, v, type, className, lib));
    EXPECT_EQ(type.type, fftList);
    EXPECT_EQ(type.subtype, 1);
}

}  // namespace
