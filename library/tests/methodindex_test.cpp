// The method name index: keys, stored form, lookups by name and by notation ids, rebuilding.
#include <vector>

#include "core/byteorder.h"
#include "library/methodindex.h"
#include "library/services.h"
#include "library/tests/support.h"

// Checks how method names turn into six-byte keys, how an index stores and searches those keys,
// and when it fills itself. The fixture installs its own notation services and lets the vector
// names stand for a class's methods, so a method's number is its position there. The callbacks of
// source() read that vector at the moment of a lookup. An index holds keys and numbers, and the
// full names come from the source, so a name added after a rebuild has to go into both.
class MethodIndex : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        LIBservices s = LIBserviceTable();
        // Notation names of the test: $construct 302, $destruct 303, $cando 400, $name 1.
        s.notationId = [](const strxxx& n) {
            std::string t = textOf(n);
            return t == "$construct" ? 302 : t == "$destruct" ? 303 : t == "$cando" ? 400 : t == "$name" ? 1 : 0;
        };
        s.notationName = [](int id, strxxx& out) { out.set(id == 1 ? "$name" : "", STRtagInternal); };
        LIBsetServices(s);
    }
    FMTmethodSource source()
    {
        FMTmethodSource s;
        s.count = [this] { return int32_t(names.size()); };
        s.name = [this](int32_t i, strxxx& out) {
            if (i < 0 || i >= int32_t(names.size()))
                return false;
            out.set(names[size_t(i)].data(), int(names[size_t(i)].size()), STRtagInternal);
            return true;
        };
        return s;
    }
    std::vector<std::string> names;
    methodindex index;
};

TEST_F(MethodIndex, Keys)
{
    struct keyCase {
        const char* name;
        bool notation;
        const char* key;  // the six key bytes
    };
    // A text key is the uppercased name cut at six bytes or at a dot and padded with zeros. A
    // notation key starts with 1 and 0, then the first id with its high byte first: 302 is 0x012E,
    // 400 is 0x0190. The last two bytes are 0 for a bare name, 0xFFFF for a name with (), or the
    // second id.
    const keyCase cases[] = {
        {"calculate", false, "CALCUL"},
        {"ab", false, "AB\0\0\0\0"},
        {"list[3]", false, "LIST[\0"},
        {"file.column", false, "FILE\0\0"},
        {"$construct", true, "\x01\0\x01\x2E\0\0"},
        {"$construct()", true, "\x01\0\x01\x2E\xFF\xFF"},
        {"$cando.$name", true, "\x01\0\x01\x90\0\x01"},
        {"$cando.", false, "$CANDO"},
        {"$unknown", false, "$UNKNO"},
    };
    for (const keyCase& c : cases) {
        unsigned char key[6];
        int a = 0, b = 0;
        bool parens = false, notation = false;
        methodindex::makeKey(text(c.name), true, key, a, b, parens, notation);
        EXPECT_EQ(notation, c.notation) << c.name;
        // Both strings get the length 6, because keys contain zero bytes and a string built from
        // the pointer alone would end at the first one.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 6), std::string(c.key, 6)) << c.name;
    }
}

TEST_F(MethodIndex, StoredFormAndSharedTextKeys)
{
    names = {"calculateTotal", "calculateTax", "", "$construct", "print"};
    index.rebuild(source());
    EXPECT_EQ(index.count(), 4) << "a method without a name is not indexed";
    const std::string& bytes = index.stored();
    ASSERT_EQ(bytes.size(), 8u + 10u * 4u);
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(BYTEgetLongBE(p), 4u);
    EXPECT_EQ(BYTEgetShortBE(p + 4), 1);
    EXPECT_EQ(p[8], 1) << "notation keys sort first";
    bool parens = true;
    // Both calculate names have the key CALCUL, so the key only narrows the search and the full
    // name decides. Presetting parens to true shows that the lookup clears it.
    EXPECT_EQ(index.findByName(source(), text("calculateTax"), 0, &parens), 1);
    EXPECT_FALSE(parens);
    EXPECT_EQ(index.findByName(source(), text("CALCULATETOTAL"), 0, nullptr), 0);
    EXPECT_EQ(index.findByName(source(), text("calculateNothing"), 0, nullptr), -1);
    EXPECT_EQ(index.findByName(source(), text("$construct"), 0, nullptr), 3);

    // Loaded back, and damaged forms count as empty.
    methodindex copy;
    copy.load(bytes);
    EXPECT_EQ(copy.count(), 4);
    // The three forms are a row one byte short, less than the eight-byte header, and a length
    // right for one row under a count of 0xFFFFFFFF.
    for (const std::string& bad : {bytes.substr(0, 17), bytes.substr(0, 7), std::string(18, '\xFF')}) {
        copy.load(bad);
        EXPECT_EQ(copy.count(), 0);
    }
    std::string unsorted = bytes;
    // Exchanges the first two ten-byte rows, so length and count still fit and only the key order
    // is broken.
    std::swap_ranges(unsorted.begin() + 8, unsorted.begin() + 18, unsorted.begin() + 18);
    copy.load(unsorted);
    EXPECT_EQ(copy.count(), 0);
}

TEST_F(MethodIndex, ParenthesesAndIds)
{
    names = {"$construct()", "other"};
    index.rebuild(source());
    bool parens = false;
    EXPECT_EQ(index.findByIds(source(), 302, 0, &parens), 0);
    EXPECT_TRUE(parens) << "found under 0xFFFF";
    EXPECT_EQ(index.findByIds(source(), 302, 0, nullptr), -1) << "without the flag only the bare key counts";
    EXPECT_EQ(index.findByName(source(), text("$construct"), 0, &parens), 0);
    EXPECT_TRUE(parens);

    // The bare name is preferred when both exist.
    names.push_back("$construct");
    index.add(text("$construct"), 2);
    EXPECT_EQ(index.findByIds(source(), 302, 0, &parens), 2);
    EXPECT_TRUE(parens) << "ids 300 to 307 count as called with ()";

    index.remove(text("$construct"), 2);
    // The vector still has a name at row 2, so the answer 0 shows that the index alone decides
    // which rows are candidates.
    EXPECT_EQ(index.findByIds(source(), 302, 0, &parens), 0);
    index.remove(text("other"), 1);
    EXPECT_EQ(index.count(), 1);
}

TEST_F(MethodIndex, AnEmptyIndexIsRebuiltOnFirstLookup)
{
    names = {"alpha", "$destruct"};
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(index.findByName(source(), text("alpha"), 0, nullptr), 0);
    EXPECT_EQ(index.count(), 2);
    methodindex empty;
    EXPECT_EQ(empty.findByIds(source(), 303, 0, nullptr), 1);
    names.clear();
    methodindex none;
    EXPECT_EQ(none.findByName(source(), text("alpha"), 0, nullptr), -1);
}

TEST_F(MethodIndex, SecondIdsExtendTheName)
{
    names = {"total.$name", "total"};
    index.rebuild(source());
    // Both names have the same text key, since it ends at the dot. Second id 1 is $name and asks
    // for total.$name, while 0 asks for the bare name.
    EXPECT_EQ(index.findByName(source(), text("total"), 1, nullptr), 0);
    EXPECT_EQ(index.findByName(source(), text("total"), 0, nullptr), 1);
}
