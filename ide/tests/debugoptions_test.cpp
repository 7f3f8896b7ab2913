// The debugger's options: the stored block and its older and damaged forms, the options menu's
// switches, and the "#DEBUG" table of a library.
#include <gtest/gtest.h>

#include <string>

#include "core/keys.h"
#include "ide/debugger/debugoptions.h"
#include "ide/debugger/debugshortcuts.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"
#include "server/tracelog.h"

namespace {

// A stored table block: the 24-byte header (format byte, data offset, length) and the data.
std::string block(const std::string& data, unsigned char format = 3, std::uint16_t offset = 24)
{
    // Bytes not set below stay zero. The numbers go in high byte first: an offset of 40 puts 0 in
    // byte 6 and 40 in byte 7, and ten bytes of data put 10 in byte 11.
    std::string b(24, '\0');
    b[0] = char(format);
    b[6] = char(offset >> 8);
    b[7] = char(offset);
    const std::uint32_t n = std::uint32_t(data.size());
    b[8] = char(n >> 24);
    b[9] = char(n >> 16);
    b[10] = char(n >> 8);
    b[11] = char(n);
    // An offset above 24 pads the header with zero bytes, 16 of them for an offset of 40; the
    // default of 24 changes nothing. One below 24 would cut the header short.
    b.resize(offset, '\0');
    return b + data;
}

std::string bytes(std::initializer_list<int> values)
{
    // Built byte by byte so that zero values are kept; text taken from a plain character pointer
    // would end at the first zero.
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

class DebugOptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    // The options are one block shared by the whole process, so each test starts by putting them
    // back.
    void SetUp() override { DBGresetOptions(); }
};

TEST_F(DebugOptions, TheBlockIsStoredBehindATableHeader)
{
    DBGoptionBlock o;
    o.ignoreErrors = true;
    o.editorDefault2 = true;
    // Four different bytes, so a wrong byte order would show in the comparison. The data is six
    // switch bytes, with ignoreErrors second and editorDefault2 sixth, and then the maximum with
    // its high byte first.
    o.traceMaximum = 0x01020304;
    const std::string b = DBGpackOptions(o);
    EXPECT_EQ(b, block(bytes({0, 1, 0, 0, 0, 1, 1, 2, 3, 4})));
    DBGoptionBlock back;
    ASSERT_TRUE(DBGunpackOptions(b, back));
    EXPECT_TRUE(back.ignoreErrors && back.editorDefault2 && !back.traceAlways);
    EXPECT_EQ(back.traceMaximum, 0x01020304);
}

TEST_F(DebugOptions, OlderShortLongAndForeignBlocks)
{
    // Each row gives the stored bytes, the expected return value, and the expected traceAlways
    // (the first data byte) and trace maximum. Refused rows that hold data have 1 in that first
    // byte, so a false traceAlways proves the data was not used. In the older form the nines must
    // not turn up as a maximum. The foreign row stores 0x2c, 1, 0, 0, which read low byte first is
    // 0x2c + 256 = 300.
    struct {
        const char* what;
        std::string stored;
        bool taken;
        bool firstSwitch;
        std::int32_t maximum;
    } cases[] = {
        // The older 12-byte form: six switches, the maximum from the settings.
        {"older", block(bytes({1, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9})), true, true, DBGdefaultTraceMaximum},
        // Longer than 10 and not 12: the defaults.
        {"eleven", block(bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0})), false, false, DBGdefaultTraceMaximum},
        // Shorter: read over the defaults.
        {"short", block(bytes({1, 0})), true, true, DBGdefaultTraceMaximum},
        // Written on a platform of the other byte order: the maximum's bytes reversed.
        {"foreign", block(bytes({0, 0, 0, 0, 0, 0, 0x2c, 1, 0, 0}), 3 | 0x40), true, false, 300},
        {"native", block(bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0x2c})), true, false, 300},
        // A header whose offset or length runs past the block.
        {"offset", block(bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 0}), 3, 40).substr(0, 30), false, false,
         DBGdefaultTraceMaximum},
        {"header", std::string(10, '\0'), false, false, DBGdefaultTraceMaximum},
    };
    for (const auto& c : cases) {
        // A fresh block for each row, so no value carries over. The values are checked after a
        // refusal too, since the block must then hold the defaults.
        DBGoptionBlock o;
        EXPECT_EQ(DBGunpackOptions(c.stored, o), c.taken) << c.what;
        EXPECT_EQ(o.traceAlways, c.firstSwitch) << c.what;
        EXPECT_EQ(o.traceMaximum, c.maximum) << c.what;
    }
}

TEST_F(DebugOptions, TheSecondEditorDefaultNeedsTheFirst)
{
    // A reference to the shared block, so what the commands below change is seen through it.
    DBGoptionBlock& o = DBGoptions();
    ASSERT_EQ(DBGoptionCommand(nullptr, DBGoptEditorDefault2), 0);
    EXPECT_TRUE(o.editorDefault1 && o.editorDefault2) << "on while the first is off: both on";
    ASSERT_EQ(DBGoptionCommand(nullptr, DBGoptEditorDefault1), 0);
    EXPECT_FALSE(o.editorDefault1 || o.editorDefault2) << "the first off takes the second";
    // Each flag starts as the opposite of what is expected, so the checks pass only if
    // DBGoptionState writes all three.
    bool checked = false, disabled = true, unavailable = true;
    DBGoptionCommand(nullptr, DBGoptIgnoreCommands);
    DBGoptionState(DBGoptIgnoreCommands, checked, disabled, unavailable);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(disabled || unavailable);
    DBGoptionCommand(nullptr, DBGoptEventBreak);
    DBGoptionState(DBGoptEventBreak, checked, disabled, unavailable);
    EXPECT_TRUE(checked);
    // The flag is still true from the call before, so false here shows that a command without a
    // switch clears it.
    DBGoptionState(DBGoptNothing, checked, disabled, unavailable);
    EXPECT_FALSE(checked);
}

class DebugOptionsTable : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        DBGresetOptions();
    }
    void TearDown() override
    {
        // Loading also changes the trace log's own limit, which is put back separately; otherwise
        // the 50 set by a test here could reach later tests.
        DBGresetOptions();
        DBGsetTraceMaximum(DBGdefaultTraceMaximum);
        DataMaintTest::TearDown();
    }
};

TEST_F(DebugOptionsTable, OptionsGoToTheLibraryAndComeBack)
{
    DBGoptions().breakKeyOff = true;
    DBGoptions().traceMaximum = 50;
    ASSERT_EQ(DBGoptionCommand(library.get(), DBGoptSave), 0);
    // Cleared between saving and loading, so the values checked below can only have come from the
    // library.
    DBGresetOptions();
    EXPECT_FALSE(DBGoptions().breakKeyOff);
    DBGloadOptions(*library);
    EXPECT_TRUE(DBGoptions().breakKeyOff);
    EXPECT_EQ(DBGoptions().traceMaximum, 50);
    EXPECT_EQ(DBGtraceMaximum(), 50) << "the trace log keeps what the options say";
}

TEST_F(DebugOptionsTable, AClassOfTheNameAndAnotherKindIsLeftAlone)
{
    int32_t number = 0;
    // Takes the table's name for a class of another kind. Saving must then return an error and not
    // write over it.
    ASSERT_EQ(library->createClass(internalText(DBGoptionsTable), 6, number), 0);
    EXPECT_EQ(DBGsaveOptions(*library), 1212);
    // Switched on first, so that false after loading shows the defaults were put back and the
    // options not just left as they were.
    DBGoptions().traceAlways = true;
    DBGloadOptions(*library);
    EXPECT_FALSE(DBGoptions().traceAlways) << "the defaults, not the other class";
}

}  // namespace

namespace {

TEST(DebugShortcuts, TheDefaultsAndTheStoredForm)
{
    const DBGshortcutKeys d = DBGdefaultShortcuts();
    const uint16_t ctrlShift = DBGkeyCtrl | DBGkeyShift;
    // In the order of the key fields. Each entry packs the key's code and its modifier bits into
    // 16 bits; the second, the go point's, is 0, which means no key.
    const uint16_t expected[DBGshortcutCount] = {uint16_t('G' | ctrlShift), 0, uint16_t('S' | ctrlShift),
                                                 uint16_t('V' | ctrlShift), uint16_t('T' | ctrlShift),
                                                 uint16_t('B' | ctrlShift), uint16_t('O' | ctrlShift),
                                                 uint16_t('C' | ctrlShift), uint16_t('F' | ctrlShift)};
    for (int i = 0; i < DBGshortcutCount; ++i)
        EXPECT_EQ(d.keys[i], expected[i]) << i;
    // The three flags after the code are Shift, Alt and Ctrl. A lower case v finds the key stored
    // as V.
    EXPECT_EQ(DBGshortcutCommand(d, qkey::qkeyChar('v', true, false, true)), DBGstepOver);
    EXPECT_EQ(DBGshortcutCommand(d, qkey::qkeyChar('V', true, false, false)), 0) << "Ctrl is part of the key";
    // A virtual key (F5 with Alt) as the go point's key.
    DBGshortcutKeys k = d;
    k.keys[1] = DBGshortcutOf(qkey::qkeyVirtual(0x74, false, true, false));
    EXPECT_EQ(k.keys[1], 0x74 | DBGkeyVirtual | DBGkeyAlt);
    EXPECT_EQ(DBGshortcutCommand(k, qkey::qkeyVirtual(0x74, false, true, false)), DBGgoPointHere);
    // As a character 0x74 is the letter t; the DBGkeyVirtual bit keeps the two apart in the packed
    // form.
    EXPECT_EQ(DBGshortcutCommand(k, qkey::qkeyChar(0x74, false, true, false)), 0) << "a character is not a virtual key";
    EXPECT_EQ(DBGloadShortcuts(true).keys[1], 0) << "the defaults when asked for";
}

// What a key typed into one of the shortcut keys window's fields does: its own key or a free one
// is taken, another field's key (in either case) or a menu line's is refused, the keys that move
// or answer the window keep their meaning, Backspace clears.
TEST(DebugShortcuts, AKeyTypedIntoAFieldIsTakenRefusedPassedOrClears)
{
    const DBGshortcutKeys d = DBGdefaultShortcuts();
    // Menu keys come in the same packed form as the fields' keys, here Ctrl+K.
    const std::vector<uint16_t> menuKeys{uint16_t('K' | DBGkeyCtrl)};
    using T = DBGshortcutTyping;
    const struct {
        // Index into the keys of d: 0 holds Ctrl+Shift+G, 1 is empty and 2 holds Ctrl+Shift+S,
        // which is why S is refused in field 0.
        int field;
        qkey key;
        T expected;
        const char* why;
    } cases[] = {
        {0, qkey::qkeyChar('G', true, false, true), T::take, "the field's own key"},
        {1, qkey::qkeyVirtual(0x74, false, true, false), T::take, "a free virtual key"},
        {1, qkey::qkeyChar('x', false, false, true), T::take, "a free letter"},
        {0, qkey::qkeyChar('S', true, false, true), T::refuse, "step into has it"},
        {0, qkey::qkeyChar('s', true, false, true), T::refuse, "letters compare in any case"},
        {3, qkey::qkeyChar('k', false, false, true), T::refuse, "a menu line has it"},
        {2, qkey::qkeyVirtual(VCHtab, false, false, false), T::pass, "Tab moves on"},
        {2, qkey::qkeyVirtual(VCHtab, true, false, false), T::pass, "Shift+Tab moves back"},
        {2, qkey::qkeyVirtual(VCHenter, false, false, false), T::pass, "Return answers the window"},
        {2, qkey::qkeyVirtual(VCHescape, false, false, false), T::pass, "Escape cancels"},
        {2, qkey::qkeyChar(' ', false, false, false), T::pass, "Space presses a button"},
        {2, qkey::fromModifiers(), T::pass, "a modifier alone"},
        {2, qkey::qkeyVirtual(VCHbackspace, false, false, false), T::clear, "Backspace clears"},
    };
    // Every row is tried against the same unchanged defaults, so a key taken in one row does not
    // occupy a field in the next.
    for (const auto& c : cases)
        EXPECT_EQ(DBGshortcutTyped(d, c.field, c.key, menuKeys), c.expected) << c.why;
}

}  // namespace
