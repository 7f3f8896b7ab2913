// Named constants: the fields of a catalogue text, user constants in the constants group, the
// finders and their order, and the hexadecimal and locale helpers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "calc/constants.h"
#include "calc/tests/calcfakes.h"
#include "calc/vartable.h"
#include "rows/recdef.h"
#include "rows/tests/listfixture.h"
#include "values/fldval.h"
#include "values/services.h"

using calcfakes::bytesOf;

namespace {

// Keyed by 31000 plus the constant's id, so 31007 holds constant 7. An entry reads
// name:value:text:description, optionally led by a group and a tilde as in 31001. Keys 31005 and
// 31009 are left out on purpose of the gaps the tests step over, and 31008 has no colon, so it
// yields no name.
const std::map<int, std::string> catalogue = {
    {31001, "group~kA:5:x:note"}, {31002, "kMinus:-12:minus:at the end:with a colon"},
    {31003, "kLast:-12"},         {31004, "kReturn:13:#13:a control character"},
    {31006, "kTwoMinus:-3-4:t"},  {31007, "kOther:7:X:another"},
    {31008, "noColon"},           {31010, "kAbc:9:abc:a prefix of kAbcd"},
    {31011, "kAbcd:10:abcd:"},
};

class Constants : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // An id outside the catalogue answers with an empty text and length 0, which is how the
        // tests get a gap such as constant 5.
        CALCsetTextSource([](int id, strxxx& out) {
            auto it = catalogue.find(id);
            out.set(it == catalogue.end() ? "" : it->second.c_str(), STRtagInternal);
            return out.length();
        });
        // The data manager must exist before the constant groups are made in it, and group 123 can
        // be fetched only after that.
        DMcreate();
        ASSERT_EQ(VARTmakeConstantGroups(*DMmanager()), 0);
        recdef* def = VARTgetGroupDef(nullptr, RECREF{}, 123);
        ASSERT_NE(def, nullptr);
        addUser(*def, 1768, "kMine", "7:seven:the user's own");
        // Shares its name with built-in constant 1, so the finder tests can tell which of the two
        // is met first.
        addUser(*def, 1769, "kA", "99:shadowed:");
        addUser(*def, 1770, "kEmpty", "");
    }
    void TearDown() override
    {
        DMdestroy();
        calcfakes::resetAll();
        ListTest::TearDown();
    }
    // A user constant is a column of the group's definition: the column number is its id, the
    // column name its name, and the description holds only value:text:description.
    static void addUser(recdef& def, int n, const char* name, const char* description)
    {
        RECDEFsetColumnName(def, n, str255(name, STRtagInternal));
        RECDEFsetColumnDesc(def, n, str255(description, STRtagInternal));
    }
    static std::string name(int id)
    {
        str255 s;
        CALCgetConstName(id, s);
        return bytesOf(s);
    }
    static std::string text(int id)
    {
        str255 s;
        CALCgetConstText(id, s);
        return bytesOf(s);
    }
    static std::string description(int id)
    {
        str255 s;
        CALCgetConstDescription(id, s);
        return bytesOf(s);
    }
};

TEST_F(Constants, FieldsOfBuiltInAndUserConstants)
{
    // Only the first three colons separate fields, so kMinus keeps the colon in its description.
    // The value of kTwoMinus, "-3-4", reads as -3, and the text "#13" becomes the character 13. A
    // user constant with an empty description gives -999, while an id with no constant gives 0.
    struct Row {
        int id;
        const char* name;
        int32_t value;
        const char* text;
        const char* description;
    } rows[] = {
        {1, "kA", 5, "x", "note"},
        {2, "kMinus", -12, "minus", "at the end:with a colon"},
        {3, "kLast", -12, "", ""},
        {4, "kReturn", 13, "\r", "a control character"},
        {5, "", 0, "", ""},
        {6, "kTwoMinus", -3, "t", ""},
        {8, "", 0, "", ""},
        {1768, "kMine", 7, "seven", "the user's own"},
        {1770, "kEmpty", -999, "", ""},
        {1790, "", 0, "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(name(r.id), r.name) << r.id;
        EXPECT_EQ(CALCconstValue(r.id), r.value) << r.id;
        EXPECT_EQ(text(r.id), r.text) << r.id;
        EXPECT_EQ(description(r.id), r.description) << r.id;
    }
    str255 loaded;
    CALCloadConstText(31001, loaded);
    EXPECT_EQ(bytesOf(loaded), "kA:5:x:note") << "the group prefix is dropped";
}

TEST_F(Constants, ExistenceAndStepping)
{
    EXPECT_TRUE(CALCconstExists(1));
    EXPECT_FALSE(CALCconstExists(5));
    EXPECT_TRUE(CALCconstExists(1768));
    EXPECT_FALSE(CALCconstExists(1771));
    std::vector<int> ids;
    // The id is both the position and the result, starting below the first constant. Constant 8 is
    // stepped on although it has no name, and the walk ends before the user constants.
    for (int16_t id = 0; CALCnextConst(id);)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 10, 11})) << "empty texts are skipped";
}

TEST_F(Constants, FindersIgnoreCaseAndPreferBuiltIns)
{
    int16_t id = 0;
    ASSERT_TRUE(CALCfindConstByName(str255("KA", STRtagInternal), id));
    EXPECT_EQ(id, 1) << "a built-in constant wins over a user constant of the same name";
    ASSERT_TRUE(CALCfindConstByName(str255("kmine", STRtagOs), id));
    EXPECT_EQ(id, 1768);
    EXPECT_FALSE(CALCfindConstByName(str255("kAb", STRtagInternal), id)) << "names match whole";
    EXPECT_FALSE(CALCfindConstByName(str255("noColon", STRtagInternal), id));

    // Constants 7 and 1768 both have the value 7, so the start of the id range decides: from 1 the
    // answer is 7, from 8 it is 1768. The range 1 to 3 holds only 5, -12 and -12.
    ASSERT_TRUE(CALCfindConstByValue(1, 2000, 7, id));
    EXPECT_EQ(id, 7);
    ASSERT_TRUE(CALCfindConstByValue(8, 2000, 7, id));
    EXPECT_EQ(id, 1768);
    EXPECT_FALSE(CALCfindConstByValue(1, 3, 7, id));
    ASSERT_TRUE(CALCfindConstByText(1, 2000, str255("SEVEN", STRtagInternal), id));
    EXPECT_EQ(id, 1768);

    std::vector<int> found;
    // With false the name is matched as a prefix, so "kab" finds kAbc and then kAbcd.
    for (int16_t at = 0; CALCnextConstByName(str255("kab", STRtagInternal), at, false);)
        found.push_back(at);
    EXPECT_EQ(found, (std::vector<int>{10, 11}));
    found.clear();
    for (int16_t at = 0; CALCnextConstByName(str255("ka", STRtagInternal), at, true);)
        found.push_back(at);
    EXPECT_EQ(found, (std::vector<int>{1, 1769})) << "the exact search goes on into user constants";
}

TEST_F(Constants, ValuesReadTheCatalogueThroughItsServices)
{
    FVALservices s = FVALserviceTable();
    s.constants = CALCconstantServices();
    FVALsetServices(s);
    fldvalbuf v;
    ASSERT_TRUE(v.setConstByName(str255("kOther", STRtagInternal)));
    EXPECT_EQ(v.type(), fftConstant);
    EXPECT_EQ(v.getLong(), 7);
    str255 t;
    v.getChar(t);
    EXPECT_EQ(bytesOf(t), "kOther");
    // The service table outlives this test, so the constants entry is emptied and the table
    // installed again.
    s.constants = {};
    FVALsetServices(s);
}

TEST(ConstantHelpers, HexDigitsAndLocaleNames)
{
    char buffer[10] = {};
    // The length counts eight digits, padded with zeros, and the closing #.
    EXPECT_EQ(CALClongToHex(0xA1B2C3D4u, buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), "A1B2C3D4#");
    EXPECT_EQ(CALClongToHex(5, buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), "00000005#");
    for (int d = 0; d < 16; ++d)
        EXPECT_EQ(CALChexDigitValue(uint8_t(CALChexDigitChar(d))), d);
    EXPECT_EQ(CALChexDigitValue('f'), 15);
    EXPECT_EQ(CALChexDigitValue('g'), -1);
    str15 name;
    CALClocaleName(0x0407, name);
    EXPECT_EQ(bytesOf(name), "de_de");
    CALClocaleName(0x0809, name);
    EXPECT_EQ(bytesOf(name), "en_gb");
    // The same string still holds "en_gb" here, so an unknown locale has to clear it.
    CALClocaleName(0x7fff, name);
    EXPECT_EQ(bytesOf(name), "");
}

}  // namespace
