// Keys and virtual key codes, bit sets, ticks and polling.
#include <gtest/gtest.h>

#include <set>

#include "core/bitset.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "core/ticks.h"

namespace {

// Platform virtual key numbers the tests press.
enum { VKshift = 0x10, VKcontrol = 0x11, VKmenu = 0x12, VKtab = 0x09, VKf5 = 0x74, VKprior = 0x21, VKapps = 0x5D };

// A test holds keys down by assigning to the down set. The registered isKeyDown reads that set on
// every call, so the next KEY or qkey call sees the change without registering again.
class Keys : public ::testing::Test {
protected:
    std::set<int> down;
    void SetUp() override
    {
        // The reset comes first because setKernelServices copies the registered table and swaps
        // one part; parts left over from another test would otherwise be carried along.
        SVCsetServices({});
        // The lambda holds this, so the registration must not outlive the fixture; TearDown drops
        // it. The second argument is ignored, so both forms of the query get the same answer.
        setKernelServices(&SVCservices::shell, {.isKeyDown = [this](int vk, bool) { return down.count(vk) != 0; }});
    }
    void TearDown() override
    {
        SVCsetServices({});
        setKernelServices(&SVCservices::keys, {});
    }
};

// Builds the data word of a key message: the scan code starts at bit 16 and the extended-key flag
// is bit 24. For example, 0x1C with the flag gives 0x011C0000. A scan code above 0xFF would run
// into the flag.
uint32_t keyData(uint32_t scan, bool extended = false) { return scan << 16 | (extended ? 1u << 24 : 0); }

TEST_F(Keys, TabIsAVirtualKeyOnlyWithCtrlAlone)
{
    EXPECT_EQ(KEYvirtualToVChar(VKtab), 0) << "plain Tab arrives as a character";
    down = {VKcontrol};
    EXPECT_EQ(KEYvirtualToVChar(VKtab), VCHtab);
    down = {VKcontrol, VKmenu};
    EXPECT_EQ(KEYvirtualToVChar(VKtab), 0);
    down = {};
    // Character 9 can also come from Ctrl+I, so the scan code of the Tab key is passed along with
    // it.
    qkey tab = qkey::fromCharMessage(9, keyData(0x0F));
    EXPECT_EQ(tab, qkey::qkeyVirtual(VCHtab, false, false, false));
}

TEST_F(Keys, VirtualKeyTableBothWays)
{
    for (int vk : {int(VKprior), int(VKf5), int(VKapps), 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E, 0x70, 0x7F}) {
        uint8_t v = KEYvirtualToVChar(vk);
        ASSERT_NE(v, 0) << vk;
        EXPECT_EQ(KEYvcharToVirtual(v), vk);
    }
    EXPECT_EQ(KEYvirtualToVChar(VKf5), 5);
    EXPECT_EQ(KEYvirtualToVChar(VKapps), VCHcontextMenu);
    EXPECT_EQ(KEYvirtualToVChar('A'), 0);
    // Tab maps one way: Ctrl+Tab yields VCHtab, but VCHtab has no key to go back to.
    EXPECT_EQ(KEYvcharToVirtual(VCHtab), 0);
    EXPECT_EQ(KEYvcharToVirtual(40), 0);
}

TEST_F(Keys, CtrlShortcutsOfTheLocale)
{
    setKernelServices(
        &SVCservices::keys,
        {[] { return uint8_t('Z'); },
         [] {
             // Entries 38 and 39 share the key 'C', but 38 is disabled, so Ctrl+C gives 39. Entry
             // 39 ends in 'X' rather than 'C', which shows that fromVChar returns the last field
             // and not the key that was matched.
             return std::vector<KEYctrlShortcut>{{38, 'C', false, 'C'}, {39, 'C', true, 'X'}, {40, 'V', true, 'V'}};
         }});
    EXPECT_EQ(KEYvirtualToVChar('C'), 0) << "Ctrl is not down";
    down = {VKcontrol};
    EXPECT_EQ(KEYvirtualToVChar('C'), 39) << "the first enabled entry with that key";
    down = {VKcontrol, VKshift};
    EXPECT_EQ(KEYvirtualToVChar('V'), 0) << "only Ctrl may be down";
    // Shift is still held here, yet the expected keys carry Ctrl alone. Code 37 is in no entry;
    // its 'Z' comes from the first callback.
    EXPECT_EQ(qkey::fromVChar(37, true), qkey::qkeyChar('Z', false, false, true));
    EXPECT_EQ(qkey::fromVChar(39, true), qkey::qkeyChar('X', false, false, true));
    // A code without an entry gives character 0, still marked with Ctrl.
    EXPECT_EQ(qkey::fromVChar(52, true), qkey::qkeyChar(0, false, false, true));
    down = {VKshift};
    EXPECT_EQ(qkey::fromVChar(VCHhome, true), qkey::qkeyVirtual(VCHhome, true, false, false));
}

TEST_F(Keys, CharacterMessages)
{
    struct Case {
        uint32_t character;
        uint32_t data;
        qkey expected;
    };
    // The scan code settles what the character leaves open: 127 is Backspace with 0x0E but stays a
    // character with 0x53, and 13 becomes keypad Enter when the extended flag is set. Character 1
    // gives a plain 'A' because no key is down; the Ctrl mark comes from the held keys, as the
    // last check shows.
    for (const Case& c : {Case{8, keyData(0x0E), qkey::qkeyVirtual(VCHbackspace, false, false, false)},
                          Case{13, keyData(0x1C), qkey::qkeyVirtual(VCHenter, false, false, false)},
                          Case{13, keyData(0x1C, true), qkey::qkeyVirtual(VCHkeypadEnter, false, false, false)},
                          Case{27, keyData(0x01), qkey::qkeyVirtual(VCHescape, false, false, false)},
                          Case{1, keyData(0x1E), qkey::qkeyChar('A', false, false, false)},
                          Case{127, keyData(0x0E), qkey::qkeyVirtual(VCHbackspace, false, false, false)},
                          Case{127, keyData(0x53), qkey::qkeyChar(127, false, false, false)},
                          Case{'q', keyData(0x10), qkey::qkeyChar('q', false, false, false)},
                          Case{0x20AC, 0, qkey::qkeyChar(0x20AC, false, false, false)}})
        EXPECT_EQ(qkey::fromCharMessage(c.character, c.data), c.expected) << c.character;
    EXPECT_EQ(qkey::fromCharMessage(0x20AC, 0).getChar(), 0x20ACu);
    down = {VKcontrol};
    EXPECT_EQ(qkey::fromCharMessage(1, keyData(0x1E)), qkey::qkeyChar('A', false, false, true)) << "Ctrl+A";
}

TEST_F(Keys, AltGrTypingDropsAltAndCtrl)
{
    // The platform reports AltGr as Ctrl and Alt together. If the marks stayed on the typed '@',
    // it would look like a shortcut instead of text.
    down = {VKcontrol, VKmenu};
    EXPECT_EQ(qkey::fromCharMessage('@', keyData(0x10)), qkey::qkeyChar('@', false, false, false));
    qkey virt = qkey::qkeyVirtual(VCHhome, false, false, false);
    virt.addModifiers(true);
    EXPECT_TRUE(virt.isAlt() && virt.isCtrl()) << "a virtual key keeps them";
    qkey mods = qkey::fromModifiers();
    EXPECT_TRUE(mods.isAlt() && mods.isCtrl());
    EXPECT_EQ(mods.code, 0);
    down = {VKcontrol, VKmenu, VKshift};
    qkey shifted = qkey::fromCharMessage('@', keyData(0x10));
    EXPECT_TRUE(shifted.isAlt() && shifted.isCtrl() && shifted.isShift()) << "with Shift it is not AltGr";
    EXPECT_TRUE(KEYisCtrlDown(true));
    EXPECT_FALSE(KEYisOnlyCtrlDown());
    down = {VKcontrol};
    EXPECT_TRUE(KEYisOnlyCtrlDown());
}

TEST_F(Keys, Accessors)
{
    // The three flags are Shift, Alt and Ctrl, in that order. A key holds either a character or a
    // virtual code, and the accessor for the other kind returns 0.
    qkey c = qkey::qkeyChar('x', true, false, true);
    EXPECT_EQ(c.getChar(), uint32_t('x'));
    EXPECT_EQ(c.getVChar(), 0);
    EXPECT_TRUE(c.isShift() && c.isCtrl() && !c.isAlt());
    qkey v = qkey::qkeyVirtual(3, false, true, false);
    EXPECT_EQ(v.getVChar(), 3);
    EXPECT_EQ(v.getChar(), 0u);
    KEYaccel a;
    KEYaccelerator(a, 'q', 500);
    EXPECT_EQ(a.command, 500);
    EXPECT_EQ(a.character, 'q');
    // The character stays as given while the key is upper case, since the platform's virtual key
    // numbers for letters are the upper-case codes.
    EXPECT_EQ(a.key, 'Q');
}

TEST(BitSets, MembersAndBounds)
{
    bitset b = bitset::bitset256();
    EXPECT_EQ(b.words(), 8);
    EXPECT_TRUE(b.isEmpty());
    b.set(0);
    b.set(255);
    b.set(256);  // outside: ignored
    b.set(-1);
    EXPECT_TRUE(b.test(0));
    EXPECT_TRUE(b.test(255));
    EXPECT_FALSE(b.test(300));
    EXPECT_FALSE(b.test(-5));
    // Words hold 32 bits: 255 is 7 * 32 + 31, the top bit of word 7.
    EXPECT_EQ(b.word(7), 0x80000000u);
    b.clear(0);
    EXPECT_FALSE(b.test(0));
    b.clearAll();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(bitset::bitset512().words(), 16);
}

TEST(BitSets, ListAndTextForms)
{
    // A negative number extends the member before it into a range, so 48, -57 means 48 to 57, the
    // digits. -999 ends the list and must be present, as the list has no other end mark.
    bitset digits = bitset::fromList({48, -57, -999});
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(digits.test(n), n >= '0' && n <= '9') << n;
    bitset mixed = bitset::fromList({1, 5, -7, 200, -999, 100});
    EXPECT_TRUE(mixed.test(1) && mixed.test(5) && mixed.test(6) && mixed.test(7) && mixed.test(200));
    EXPECT_FALSE(mixed.test(2) || mixed.test(100)) << "nothing after -999";
    EXPECT_TRUE(bitset::fromList({-5, -999}).isEmpty()) << "a range needs a member before it";
    EXPECT_EQ(BITmaskFromList({0, -3, 33, -999}), 0x0Fu) << "33 is 1 modulo 32";
    // Text names single characters, not a range: "09" sets 48 and 57 and nothing between.
    EXPECT_TRUE(bitset::fromText(8, "09").sameAs(bitset::fromList({48, 57, -999})));
}

TEST(BitSets, SetOperationsOverTheShorterCount)
{
    bitset a = bitset::fromList({1, 2, 3, -999});
    bitset b = bitset::fromList({3, 4, -999});
    bitset u = a;
    u.unite(b);
    EXPECT_TRUE(u.sameAs(bitset::fromList({1, -4, -999})));
    bitset s = a;
    s.subtract(b);
    EXPECT_TRUE(s.sameAs(bitset::fromList({1, 2, -999})));
    bitset i = a;
    i.intersect(b);
    EXPECT_TRUE(i.sameAs(bitset::fromList({3, -999})));

    bitset wide = bitset::bitset512();
    wide.set(3);
    wide.set(400);
    // 400 lies in word 12, so this comparison never reaches it. A true result therefore does not
    // prove that two sets of different lengths have the same members.
    EXPECT_TRUE(wide.sameAs(bitset::fromList({3, -999}))) << "words beyond the shorter set are not compared";
    // One word holds 0 to 31. Uniting does not grow the set, so 400 is dropped while 3 is taken
    // over.
    bitset narrow(1);
    narrow.unite(wide);
    EXPECT_TRUE(narrow.test(3));
    EXPECT_FALSE(narrow.test(400));
}

TEST(Ticks, SixtiethsOfASecondAcrossTheWrap)
{
    uint64_t ms = 1000;
    // The clock refers to a local variable, so it has to be reset before the test returns.
    TIMEsetClock([&] { return ms; });
    EXPECT_EQ(TIMEticks(), 60u);
    ms = 1008;  // 60.48 ticks: rounded
    EXPECT_EQ(TIMEticks(), 60u);
    ms = 1009;
    EXPECT_EQ(TIMEticks(), 61u);
    uint32_t start = TIMEticks();
    ms += 500;
    // Both ends are rounded ticks: 1009 ms is 61 and 1509 ms is 90.54, rounded to 91, which leaves
    // 30.
    EXPECT_EQ(TIMEsince(start), 30u);
    // A tick is 100/6 ms, so this is 6 ticks before 2^32. One second later the counter reads 54,
    // and the unsigned difference from 2^32 - 6 is still 60.
    ms = (uint64_t(1) << 32) * 100 / 6 - 100;  // just before the counter wraps
    start = TIMEticks();
    ms += 1000;
    EXPECT_EQ(TIMEsince(start), 60u);
    EXPECT_EQ(TIMEdoubleClickTicks(), 30u) << "the platform default of 500 ms";
    TIMEsetClock({});
}

TEST(Polling, PumpsAtMostOncePerIntervalUnlessABreakWasSeen)
{
    uint64_t ms = 100000;
    TIMEsetClock([&] { return ms; });
    std::vector<std::pair<bool, bool>> pumps;
    bool answer = false;
    // The fake records its arguments and returns answer, so the checks can tell a poll that pumped
    // from one that returned early. It refers to locals, hence the service reset at the end.
    setKernelServices(&SVCservices::shell, {.modalPump = [&](bool interruptible, bool noRedraw) {
        pumps.emplace_back(interruptible, noRedraw);
        return answer;
    }});
    // The break flag outlives a single call, so it is cleared here and again at the end to keep
    // tests independent.
    SYSsetBreakSeen(false);
    EXPECT_FALSE(SYSpollEvents(true, 10, false));
    EXPECT_EQ(pumps.size(), 1u);
    ms += 100;  // 6 ticks: within the interval
    EXPECT_FALSE(SYSpollEvents(true, 10, false));
    EXPECT_EQ(pumps.size(), 1u);
    ms += 100;  // 12 ticks since the last pump
    answer = true;
    // With 12 ticks passed the pump runs, gets both flags unchanged, and its answer becomes the
    // result.
    EXPECT_TRUE(SYSpollEvents(false, 10, true));
    EXPECT_EQ(pumps.back(), std::make_pair(false, true));
    // answer is true by now, so a false result also shows that the pump was not asked.
    EXPECT_FALSE(SYSpollEvents(true, -1, false)) << "a negative interval never pumps";
    EXPECT_EQ(pumps.size(), 2u);
    SYSsetBreakSeen(true);
    EXPECT_TRUE(SYSpollEvents(true, -1, false)) << "a break seen pumps at once";
    EXPECT_EQ(pumps.size(), 3u);
    EXPECT_EQ(pumps.back(), std::make_pair(true, false));
    SYSsetBreakSeen(false);
    SVCsetServices({});
    TIMEsetClock({});
}

}  // namespace
