// Keys as text and in stored form, menu line shortcuts, text utilities and numbers in strings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/bitset.h"
#include "core/charmap.h"
#include "core/keys.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "core/textutils.h"

namespace {

// The length is passed explicitly, so a zero character inside the string does not cut the
// comparison short.
std::string bytes(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Reads from the text module in force, so it can only be called while one is set, as the fixture
// does around each test.
std::string textOf(int id)
{
    str255 s;
    RESloadString(id, s);
    return bytes(s);
}

// The module is opened once for the whole suite, but put in force before each test and withdrawn
// after it, so no test depends on what another left set.
class KeyTexts : public ::testing::Test {
protected:
    static REStextModule* module;
    static void SetUpTestSuite()
    {
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
    }
    static void TearDownTestSuite() { RESclose(module); }
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so no test loads texts without
        // a module.
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
    }
    void TearDown() override { RESsetTextModule(nullptr); }
};
REStextModule* KeyTexts::module = nullptr;

TEST_F(KeyTexts, StoredKeysToTextAndBack)
{
    struct Case {
        qkey key;
        std::string text;
    };
    // The modifier words are loaded rather than written out, so the expected texts follow the
    // wording of the module.
    std::string shift = textOf(10501), alt = textOf(10502), ctrl = textOf(10503);
    // The three flags are shift, alt and ctrl, in that order. A function key's code is its number,
    // so 5 gives "F5", while the other virtual keys are named by the text at 10494 plus their
    // code. Space and minus have texts of their own.
    for (const Case& c : {Case{qkey::qkeyVirtual(5, true, false, true), shift + ctrl + "F5"},
                          Case{qkey::qkeyVirtual(VCHhome, false, true, false), alt + textOf(10494 + VCHhome)},
                          Case{qkey::qkeyVirtual(VCHcontextMenu, false, false, false), textOf(10494 + VCHcontextMenu)},
                          Case{qkey::qkeyChar('A', false, false, true), ctrl + "A"},
                          Case{qkey::qkeyChar(' ', true, false, false), shift + textOf(10510)},
                          Case{qkey::qkeyChar('-', false, false, true), ctrl + textOf(10509)}}) {
        str80 out;
        qkeyCode::textOfQkey(c.key, out);
        EXPECT_EQ(bytes(out), c.text);
        EXPECT_EQ(out.tag(), STRtagOs);
        qkeyCode parsed;
        ASSERT_TRUE(parsed.parse(out)) << c.text;
        EXPECT_EQ(parsed.toQkey(), c.key) << c.text;
    }
}

TEST_F(KeyTexts, ParsingIgnoresCaseAndRefusesUnknownWords)
{
    qkeyCode k;
    str80 t;
    t.set("ctrl-home", STRtagOs);
    ASSERT_TRUE(k.parse(t));
    EXPECT_EQ(k.toQkey(), qkey::qkeyVirtual(VCHhome, false, false, true));
    t.set("f16", STRtagOs);
    ASSERT_TRUE(k.parse(t));
    EXPECT_EQ(k.toQkey(), qkey::qkeyVirtual(16, false, false, false));
    t.set("x", STRtagOs);
    ASSERT_TRUE(k.parse(t));
    EXPECT_EQ(k.flags, 0);
    // F0 and F17 lie just outside the accepted function keys, as f16 above still parses. "Ctrl-"
    // has a modifier but no key, and "Ctrl--" ends in a bare minus, which the stored form spells
    // as a word.
    for (const char* bad : {"", "Hyper-A", "F17", "F0", "Nonsense", "Ctrl-", "Ctrl--"}) {
        t.set(bad, STRtagOs);
        EXPECT_FALSE(k.parse(t)) << bad;
    }
}

TEST_F(KeyTexts, ConvertedStoredKeysKeepTheirUtf8Form)
{
    qkeyCode k = qkeyCode::fromQkey(qkey::qkeyChar(0xE9, true, false, false), true);  // e acute
    // In converted form the code holds the number of UTF-8 bytes, not the character: 0xE9 becomes
    // C3 A9, so the code is 2.
    EXPECT_EQ(k.flags, qkeyCode::converted | qkeyCode::shift);
    EXPECT_EQ(k.code, 2);
    EXPECT_EQ(k.utf8[0], 0xC3);
    EXPECT_EQ(k.utf8[1], 0xA9);
    EXPECT_EQ(k.toQkey(), qkey::qkeyChar(0xE9, true, false, false));
    qkeyCode wide = qkeyCode::fromQkey(qkey::qkeyChar(0x4E2D, false, false, false), true);
    EXPECT_EQ(wide.code, 3);
    EXPECT_EQ(wide.toQkey().getChar(), 0x4E2Du);
    // A plain stored character is in the internal set and comes back in the OS set.
    qkeyCode plain;
    plain.code = 0xA0;
    EXPECT_EQ(plain.toQkey().code, CHRSETmapToOs().mapChar(0xA0));
}

TEST_F(KeyTexts, Normalise)
{
    // Shift and a small letter fold into the capital without Shift, because the capital already
    // tells them apart.
    qkey k = qkey::qkeyChar('a', true, false, false);
    k.normalise();
    EXPECT_EQ(k, qkey::qkeyChar('A', false, false, false));
    qkey c = qkey::qkeyChar('a', true, false, true);
    c.normalise();
    EXPECT_EQ(c, qkey::qkeyChar('A', true, false, true)) << "Shift stays with Ctrl";
    // A virtual key has no capital form to carry Shift, so the flag must survive.
    qkey v = qkey::qkeyVirtual(VCHhome, true, false, false);
    v.normalise();
    EXPECT_TRUE(v.isShift());
}

TEST_F(KeyTexts, MenuLineShortcuts)
{
    std::string ctrl = textOf(31), shift = textOf(32), alt = textOf(30);
    struct Case {
        std::string line;
        qkey key;
        std::string display;
    };
    // The last backslash starts the shortcut, so "a\b\X" keeps "a\b" as its text. A lone character
    // means Ctrl, @ adds Shift to Ctrl, and a, s or c before a key stands for Alt, Shift or Ctrl.
    // The key takes the capital, while the display keeps the letter as typed: "\o" gives O but
    // shows "o".
    for (const Case& c : {Case{"Open\\o", qkey::qkeyChar('O', false, false, true), "Open\t" + ctrl + "o"},
                          Case{"Print\\@P", qkey::qkeyChar('P', true, false, true), "Print\t" + ctrl + shift + "P"},
                          Case{"Go\\aF5", qkey::qkeyVirtual(5, false, true, false), "Go\t" + alt + "F5"},
                          Case{"Go\\f12", qkey::qkeyVirtual(12, false, false, false), "Go\tF12"},
                          Case{"Erase\\c" + textOf(34), qkey::qkeyVirtual(VCHdelete, false, false, true),
                               "Erase\t" + ctrl + textOf(34)},
                          Case{"a\\b\\X", qkey::qkeyChar('X', false, false, true), "a\\b\t" + ctrl + "X"},
                          Case{"Copy\\cC", qkey::qkeyChar('C', false, false, true), "Copy\t" + ctrl + "C"},
                          Case{"Save all\\@S", qkey::qkeyChar('S', true, false, true), "Save all\t" + ctrl + shift + "S"},
                          Case{"Again\\sA", qkey::qkeyChar('A', true, false, false), "Again\t" + shift + "A"},
                          Case{"Plain", qkey{}, "Plain"}}) {
        str255 line;
        line.set(c.line.c_str(), STRtagOs);
        // The call also rewrites the line into its display form, so the text is checked after it.
        EXPECT_EQ(MENUshortcutFromLine(line), c.key) << c.line;
        EXPECT_EQ(bytes(line), c.display) << c.line;
    }
    EXPECT_EQ(KEYshortcutCharOfText(1), 0) << "a text without a backslash";
}

TEST(TextUtilities, TrailingNumbers)
{
    struct Case {
        const char* in;
        int value;
        const char* left;
    };
    // Blanks before the number go with it, but the first character always stays: "12" gives 2 and
    // leaves "1". Leading zeros are dropped, and a number too large for 32 bits stops at
    // INT32_MAX.
    for (const Case& c : {Case{"Field 12", 12, "Field"}, Case{"12", 2, "1"}, Case{"Field", 0, "Field"}, Case{"", 0, ""},
                          Case{"a  007", 7, "a"}, Case{"x99999999999999", INT32_MAX, "x"}}) {
        str80 s(c.in, STRtagNeutral);
        EXPECT_EQ(STRtakeTrailingNumber(s), c.value) << c.in;
        EXPECT_EQ(bytes(s), c.left) << c.in;
    }
}

TEST(TextUtilities, MenuTextsSeparatorsLettersAndStamps)
{
    str80 item("&Save as...\tCtrl+S", STRtagOs);
    MENUcleanItemText(item);
    EXPECT_EQ(bytes(item), "Save as...");

    str80 list("a/b,c", STRtagNeutral);
    // Positions count from 1 and 0 means none. The comma at 4 wins over the earlier slash at 2; a
    // slash counts only when there is no comma.
    EXPECT_EQ(STRfindListSeparator(list), 4);
    str80 slash("a/b", STRtagNeutral);
    EXPECT_EQ(STRfindListSeparator(slash), 2);
    str80 none("abc", STRtagNeutral);
    EXPECT_EQ(STRfindListSeparator(none), 0);
    EXPECT_TRUE(STRisListSeparator(2, list));
    EXPECT_FALSE(STRisListSeparator(1, list));
    // Position 9 is past the five characters and answers false.
    EXPECT_FALSE(STRisListSeparator(9, list));

    EXPECT_TRUE(CHRSETisAlpha('q', STRtagOs));
    EXPECT_TRUE(CHRSETisAlpha(0xE9, STRtagOs));
    EXPECT_FALSE(CHRSETisAlpha(0xD7, STRtagOs)) << "the multiplication sign";
    EXPECT_FALSE(CHRSETisAlpha('5', STRtagOs));
    EXPECT_FALSE(CHRSETisAlpha('q', 9));
    // An internal character is judged by the OS character it maps to.
    EXPECT_EQ(CHRSETisAlpha(0xA0, STRtagInternal), CHRSETisAlpha(CHRSETmapToOs().mapChar(0xA0), STRtagOs));

    // The stamp is in local time, so the zone is fixed to make the expected texts hold on any
    // machine.
    setenv("TZ", "UTC", 1);
    tzset();
    str80 s("started", STRtagNeutral);
    SYSstampTextAt(s, 741484148);  // 1993-06-30 23:49:08 UTC
    EXPECT_EQ(bytes(s), "Wed Jun 30 23:49:08 1993 started");
    str80 t("x", STRtagNeutral);
    SYSstampTextAt(t, 0);
    EXPECT_EQ(bytes(t), "Thu Jan  1 00:00:00 1970 x");
    unsetenv("TZ");
    tzset();
}

TEST(NumbersInStrings, TagsAndParsing)
{
    str80 out;
    NUMtoText(1234.5678, 2, out, 0);
    EXPECT_EQ(bytes(out), "1234.57");
    EXPECT_EQ(out.tag(), STRtagOs);
    // Here the 6 limits the significant digits: 1.234567e6 is rounded to 1.23457e6.
    NUMtoText(1234567, NUMfloating, out, 6);
    EXPECT_EQ(bytes(out), "1.23457e6");
    EXPECT_EQ(out.tag(), STRtagNeutral);
    double v;
    int d;
    str80 in("1e3", STRtagInternal);
    ASSERT_TRUE(NUMfromText(in, v, d));
    EXPECT_EQ(v, 1000);
    // An exponent leaves no fixed count of decimals, so the count comes back as NUMfloating.
    EXPECT_EQ(d, NUMfloating);
    // The value comes before the precision, the reverse of the order C's printf takes for ".*".
    NUMprintf(out, "%-.*Lf", 2.5L, 1);
    EXPECT_EQ(bytes(out), "2.5");

    // The characters are single members, not the ends of a range, so b is not in the set.
    bitset b = bitset::fromString(8, str80("az", STRtagNeutral));
    EXPECT_TRUE(b.test('a') && b.test('z') && !b.test('b'));
}

}  // namespace
