// The menu class format over class records built in memory: line ids and references, the line
// limit, shortcut keys in their stored form (and the old key text of older libraries), level
// texts, and the line properties of the notation.
#include <gtest/gtest.h>

#include <string>

#include "app/testenvironment.h"
#include "menus/menuclass.h"
#include "menus/menunums.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

struct Fatal {
    int number;
};
const auto* registered = ::testing::AddGlobalTestEnvironment(new APPtestEnvironment<Fatal>);

MNUkey key(uint8_t k, bool ctrl, bool shift, bool alt, bool function = false)
{
    MNUkey m;
    m.key = k;
    m.ctrl = ctrl;
    m.shift = shift;
    m.alt = alt;
    m.function = function;
    return m;
}

std::string textOf(fldval& v)
{
    str255 s;
    v.getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

}  // namespace

TEST(MenuFormat, LineIdsAreNeverReusedAndReferencesTellNumbersFromIds)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.addLine(0), i + 1);
    EXPECT_EQ(f.lineIdent(1), 1001);
    EXPECT_EQ(f.lineIdent(3), 1003);
    f.deleteLine(1);
    int32_t line = f.addLine(0);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(f.lineIdent(line), 1004);  // not 1003 again

    // Inserting before line 1 moves the others down; their ids go with them.
    EXPECT_EQ(f.addLine(1), 1);
    EXPECT_EQ(f.lineFromRef(1002), 2);
    EXPECT_EQ(f.lineFromRef(1004), 4);
    EXPECT_EQ(f.lineFromRef(2), 2);
    // 999 is a number past the end; 1000 an id no line has.
    EXPECT_EQ(f.lineFromRef(999), 0);
    EXPECT_EQ(f.lineFromRef(1000), 0);
    EXPECT_EQ(f.lineFromRef(0), 0);
}

TEST(MenuFormat, FiveHundredLinesFitAndTheNextIsRefused)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    for (int i = 1; i <= MNUFMTmaxLines; ++i)
        ASSERT_EQ(f.addLine(0), i);
    EXPECT_EQ(f.addLine(0), 0);
    EXPECT_EQ(f.addLine(1), 0);
    EXPECT_EQ(f.lineCountOf(), MNUFMTmaxLines);
}

TEST(MenuFormat, KeysObeyEachPlatformsModifierRules)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    int32_t line = f.addLine(0);
    ASSERT_TRUE(f.setTextFromText(line, "Exit", false));
    struct Case {
        int platform;
        MNUkey k;
        bool accepted;
    } cases[] = {
        {1, key('X', false, false, true), true},          // Alt+X
        {0, key('X', false, false, true), false},         // Alt alone is not allowed on platform 0
        {0, key(5, true, false, false, true), false},     // Ctrl+F5 refused on platform 0
        {1, key(5, true, false, false, true), true},      // and taken on platform 1
        {1, key('Q', false, true, false), false},         // Shift+Q: no allowed set
        {0, key('Q', true, true, true), true},            // Ctrl+Shift+Alt+Q on platform 0
        {1, key('Q', true, true, true), false},           // but not on platform 1
        {2, key('S', true, true, false), true},           // Ctrl+Shift+S on platform 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.setKey(line, c.platform, c.k), c.accepted) << c.platform << " " << int(c.k.key);

    // A refused key leaves the stored one.
    ASSERT_TRUE(f.setKey(line, 1, key('X', false, false, true)));
    EXPECT_FALSE(f.setKey(line, 1, key('Y', false, true, false)));
    MNUkey now = f.getKey(line, 1);
    EXPECT_EQ(now.key, 'X');
    EXPECT_TRUE(now.alt);
}

TEST(MenuFormat, PlatformTwoFollowsPlatformOneUntilSetOnItsOwn)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    int32_t line = f.addLine(0);
    ASSERT_TRUE(f.setTextFromText(line, "Save", false));
    ASSERT_TRUE(f.setKey(line, 1, key('S', true, false, false)));
    EXPECT_EQ(f.getKey(line, 2).key, 'S');
    ASSERT_TRUE(f.setKey(line, 2, key('T', true, false, false)));
    ASSERT_TRUE(f.setKey(line, 1, key('U', true, false, false)));
    EXPECT_EQ(f.getKey(line, 2).key, 'T');
    EXPECT_EQ(f.getKey(line, 1).key, 'U');
}

TEST(MenuFormat, KeysAsIntegersAndAsText)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    int32_t line = f.addLine(0);
    ASSERT_TRUE(f.setTextFromText(line, "Find", false));
    // Ctrl+F16 reads as 0x10010; written back, 16 is a character, not F16.
    ASSERT_TRUE(f.setKey(line, 0, key(16, false, false, false, true)));
    ASSERT_TRUE(f.setKey(line, 1, key(16, true, false, false, true)));
    EXPECT_EQ(f.keyInteger(line, 1), 0x10010);
    // On platform 0 Ctrl with a function key is refused, but Ctrl with character 16 is taken.
    EXPECT_FALSE(f.setKey(line, 0, key(16, true, false, false, true)));
    ASSERT_TRUE(f.setKeyInteger(line, 0, 0x10010));
    EXPECT_EQ(f.keyInteger(line, 0), 0x10010);

    ASSERT_TRUE(f.setKeyText(line, 1, "Ctrl+Shift+F5"));
    MNUkey k = f.getKey(line, 1);
    EXPECT_TRUE(k.function && k.key == 5 && k.ctrl && k.shift && !k.alt);
    EXPECT_EQ(f.keyText(line, 1), "Ctrl+Shift+F5");
    // F16 is not a function key in text: it is the character F.
    ASSERT_TRUE(f.setKeyText(line, 1, "Ctrl+F16"));
    EXPECT_FALSE(f.getKey(line, 1).function);
    EXPECT_EQ(f.getKey(line, 1).key, 'F');
}

TEST(MenuFormat, OldKeyTextOfOlderLibraries)
{
    struct Case {
        const char* text;
        uint8_t key;
        bool function, ctrl, shift, alt;
        uint8_t style;
    } cases[] = {
        {"CSF5<B", 5, true, true, true, false, 1},
        {"AF12", 12, true, false, false, true, 0},
        {"Q", 'Q', false, true, false, false, 0},  // a character key always has Ctrl
        {"sx<I<U", 'X', false, true, true, false, 6},
        {"", 0, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        uint8_t style = 0;
        MNUkey k = MNUFMTparseOldKey(c.text, style);
        EXPECT_EQ(k.key, c.key) << c.text;
        EXPECT_EQ(k.function, c.function) << c.text;
        EXPECT_EQ(k.ctrl, c.ctrl) << c.text;
        EXPECT_EQ(k.shift, c.shift) << c.text;
        EXPECT_EQ(k.alt, c.alt) << c.text;
        EXPECT_EQ(style, c.style) << c.text;
    }

    // A line record holding only the old text reads its key and style from it.
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    int32_t line = f.addLine(0);
    crb* record = f.lineRecord(line, true);
    ASSERT_NE(record, nullptr);
    record->getFieldVal(5, true)->setCharData(1, "CSF5<B", 6, 0);
    MNUkey k = f.getKey(line, 1);
    EXPECT_TRUE(k.function && k.key == 5 && k.ctrl && k.shift);
    EXPECT_EQ(f.style(line), 1);
}

TEST(MenuFormat, LevelTextsRoundTrip)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    int32_t line = f.addLine(0);
    EXPECT_EQ(f.levelText(line), "12345678");
    for (const char* text : {"135", "", "8", "12345678"}) {
        f.setLevelText(line, text);
        EXPECT_EQ(f.levelText(line), text);
    }
    f.setLevelText(line, "124");
    EXPECT_EQ(f.levelMask(line), (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8));
    // The menu itself keeps its own.
    f.setLevelText(0, "2");
    EXPECT_EQ(f.levelText(0), "2");
    EXPECT_EQ(f.levelText(line), "124");
}

TEST(MenuFormat, ContentAndKeysNeedAText)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    int32_t empty = f.addLine(0);
    int32_t cascading = f.addLine(0);
    int32_t plain = f.addLine(0);
    ASSERT_TRUE(f.setTextFromText(cascading, "More", false));
    MNUcalc cascade;
    ASSERT_TRUE(f.tokenise("mMore", MNUFMTcalcClassRef, cascade));
    f.setCascadeCalc(cascading, cascade);
    ASSERT_TRUE(f.setTextFromText(plain, "Plain", false));
    EXPECT_FALSE(f.canHaveKey(0));
    EXPECT_FALSE(f.canHaveKey(empty));
    EXPECT_FALSE(f.canHaveKey(cascading));
    EXPECT_TRUE(f.canHaveKey(plain));

    MNUlineState s = f.readLineState(cascading);
    EXPECT_TRUE(s.hasCascade);
    EXPECT_EQ(f.detokenise(f.getCascadeCalc(cascading)), "mMore");
    EXPECT_TRUE(f.readLineState(empty).text.empty());
}

TEST(MenuFormat, OutOfRangeLinesReadEmptyAndTakeNothing)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    f.addLine(0);
    for (int32_t line : {2, 500, -1}) {
        f.setChecked(line, true);
        f.setTag(line, 7);
        EXPECT_FALSE(f.isChecked(line));
        EXPECT_EQ(f.tag(line), 0);
        EXPECT_TRUE(f.getTextCalc(line).empty());
        EXPECT_FALSE(f.setKey(line, 1, key('A', true, false, false)));
    }
    EXPECT_EQ(f.lineCountOf(), 1);
}

TEST(MenuFormat, LinePropertiesThroughTheNotation)
{
    menufmt f(static_cast<const crb*>(nullptr), nullptr);
    int32_t line = f.addLine(0);
    fldvalbuf value, result;
    value.setCharData(STRtagInternal, "Print", 5, 0);
    ASSERT_TRUE(f.lineAttribute(line, MENUpropText, 9, &value, result));
    EXPECT_EQ(result.getLong(), 1);
    ASSERT_TRUE(f.lineAttribute(line, MENUpropText, 0, nullptr, result));
    EXPECT_EQ(textOf(result), "Print");

    // Enabled is kept inverted; style 0 stores "no style".
    value.setLong(0);
    ASSERT_TRUE(f.lineAttribute(line, MENUpropEnabled, 9, &value, result));
    EXPECT_FALSE(f.isEnabled(line));
    ASSERT_TRUE(f.lineAttribute(line, MENUpropStyle, 9, &value, result));
    EXPECT_EQ(f.style(line), 255);
    EXPECT_EQ(f.readLineState(line).style, 0);

    // The id is read-only; the line number is 0 for a line that is not there.
    ASSERT_TRUE(f.lineAttribute(line, MENUpropIdent, 10, nullptr, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    ASSERT_TRUE(f.lineAttribute(line, MENUpropIdent, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 1001);
    ASSERT_TRUE(f.lineAttribute(7, MENUpropLineNumber, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 0);

    // The shortcut's key part keeps the modifiers; a line without text takes no key.
    value.setLong(0x10000);
    ASSERT_TRUE(f.lineAttribute(line, MENUpropModifiers, 9, &value, result));
    value.setCharData(STRtagInternal, "P", 1, 0);
    ASSERT_TRUE(f.lineAttribute(line, MENUpropKey, 9, &value, result));
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(f.keyInteger(line, 1), 0x10000 | 'P');
    int32_t bare = f.addLine(0);
    ASSERT_TRUE(f.lineAttribute(bare, MENUpropKey, 9, &value, result));
    EXPECT_EQ(result.getLong(), 0);

    // A title that does not tokenise is refused.
    value.setCharData(STRtagInternal, "[1+", 3, 0);
    ASSERT_TRUE(f.classAttribute(MENUpropTitle, 9, &value, result));
    EXPECT_EQ(result.getLong(), 0);
}
