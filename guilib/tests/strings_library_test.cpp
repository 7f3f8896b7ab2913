// The 32-bit ZV string functions, and the library's start-up, version line and empty operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guilib/gdi.h"
#include "guilib/library.h"
#include "guilib/strings32.h"

using namespace klpw;

namespace {

// Widens a narrow literal to zero-terminated 32-bit characters. The cast through unsigned char
// keeps a byte above 0x7F from being sign-extended. In calls such as text("ca").data() the vector
// lives until the end of the full expression, so a pointer into it must not be kept longer.
std::vector<std::uint32_t> text(const char* s)
{
    std::vector<std::uint32_t> t;
    for (; *s; ++s)
        t.push_back(static_cast<unsigned char>(*s));
    t.push_back(0);
    return t;
}

// Goes back to a narrow string for comparing. A negative n reads up to the terminating zero, any
// other n reads exactly that many characters and needs no terminator; a null s gives "".
std::string narrow(const std::uint32_t* s, std::int32_t n = -1)
{
    std::string out;
    for (std::int32_t i = 0; s && (n < 0 ? s[i] != 0 : i < n); ++i)
        out += char(s[i]);
    return out;
}

}  // namespace

TEST(Strings32, NullPointersAndCopies)
{
    const qchar* none = nullptr;  // the 32-bit forms, whichever other forms are declared beside them
    EXPECT_EQ(ZVstrlen(none), 0);
    auto dest = text("keep");
    // A null source leaves the destination as it was; it does not empty it.
    ZVstrcpy(dest.data(), nullptr);
    EXPECT_EQ(narrow(dest.data()), "keep");
    auto empty = text("");
    auto one = text("a");
    // Null and the empty string count as equal, in contrast to null and "a" below.
    EXPECT_TRUE(ZVstrequal(nullptr, empty.data()));
    EXPECT_TRUE(ZVstrequal(none, none));
    EXPECT_FALSE(ZVstrequal(nullptr, one.data()));

    auto two = text("ab");
    std::uint32_t out[5] = {9, 9, 9, 9, 9};
    // The count is filled up with zeros: two characters, two zeros, and the fifth element keeps
    // its 9.
    ZVstrncpy(out, two.data(), 4);
    EXPECT_EQ((std::vector<std::uint32_t>(out, out + 5)), (std::vector<std::uint32_t>{'a', 'b', 0, 0, 9}));
    std::uint32_t cut[2] = {9, 9};
    // A count shorter than the source cuts it and writes no terminator, so cut[1] keeps its 9.
    ZVstrncpy(cut, two.data(), 1);
    EXPECT_EQ(cut[0], std::uint32_t('a'));
    EXPECT_EQ(cut[1], 9u);

    std::uint32_t buf[16] = {'x', 0};
    ZVstrcat(buf, two.data());
    ZVstrncat(buf, text("cdef").data(), 2);
    EXPECT_EQ(narrow(buf), "xabcd");
}

TEST(Strings32, SearchAndCompare)
{
    auto hay = text("abcabc");
    EXPECT_EQ(ZVstrstr(hay.data(), text("ca").data()), hay.data() + 2);
    EXPECT_EQ(ZVstrstr(hay.data(), text("").data()), hay.data());
    EXPECT_EQ(ZVstrstr(hay.data(), text("abcabcd").data()), nullptr);
    // Unlike the C function, a search for 0 does not find the terminator.
    EXPECT_EQ(ZVstrchr(hay.data(), 0), nullptr);
    EXPECT_EQ(ZVstrchr(hay.data(), 'c'), hay.data() + 2);
    EXPECT_EQ(ZVstrrchr(hay.data(), 'c'), hay.data() + 5);
    EXPECT_EQ(ZVstrrchr(text("").data(), 'c'), nullptr);
    EXPECT_EQ(ZVstrcspn(hay.data(), text("c").data()), 2);
    EXPECT_EQ(ZVstrspn(hay.data(), text("ba").data()), 2);
    EXPECT_EQ(ZVstrpbrk(hay.data(), text("xc").data()), hay.data() + 2);

    EXPECT_EQ(ZVstrcmp(text("ab").data(), text("abc").data()), -1);
    std::uint32_t e[] = {0xE9, 0};
    // Characters compare by their unsigned value, 0xE9 above 'z' (0x7A), and the result is exactly
    // 1 or -1.
    EXPECT_EQ(ZVstrcmp(e, text("z").data()), 1);
    EXPECT_EQ(ZVstrcmp(hay.data(), hay.data()), 0);
    EXPECT_EQ(ZVstrncmp(text("abX").data(), text("abY").data(), 2), 0);
    EXPECT_EQ(ZVstrncmp(text("a").data(), text("b").data(), 0), 0);
}

TEST(Strings32, Tokens)
{
    auto s = text(",,one,two;;three");
    auto delims = text(",;");
    std::vector<std::string> tokens;
    // The first call names the string and the later ones pass null to go on from the place kept
    // between calls. Runs of delimiters, leading ones too, give no empty tokens.
    for (std::uint32_t* t = ZVstrtok(s.data(), delims.data()); t; t = ZVstrtok(nullptr, delims.data()))
        tokens.push_back(narrow(t));
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(ZVstrtok(nullptr, delims.data()), nullptr);
}

TEST(Strings32, Numbers)
{
    struct Case {
        const char* in;
        int base;
        std::int32_t value;
        std::int32_t used;
    };
    // Base 0 takes the base from the prefix: "017" is 1 * 8 + 7 = 15. With base 16 given, the
    // prefix is not skipped, so "0x1A" reads its 0 and stops at the x. "zz" is 35 * 36 + 35 =
    // 1295, and base 1 is refused with nothing used.
    const Case cases[] = {
        {" -0x1A", 0, -26, 6}, {"017", 0, 15, 3}, {"0x1A", 16, 0, 1}, {"\t+42z", 10, 42, 4},
        {"zz", 36, 1295, 2},   {"12", 1, 0, 0},   {"", 0, 0, 0},       {"101", 2, 5, 3},
    };
    for (const auto& c : cases) {
        auto s = text(c.in);
        const std::uint32_t* end = nullptr;
        EXPECT_EQ(ZVstrtoul(s.data(), &end, c.base), c.value) << c.in;
        EXPECT_EQ(end - s.data(), c.used) << c.in;
    }
    std::uint32_t out[16];
    EXPECT_EQ(narrow(ZVlongToString(out, -305)), "-305");
    EXPECT_EQ(narrow(ZVlongToString(out, 0)), "0");
    // The magnitude of INT32_MIN does not fit in a signed 32-bit number, so plain negation would
    // not do here.
    EXPECT_EQ(narrow(ZVlongToString(out, INT32_MIN)), "-2147483648");
}

TEST(GuiLibrary, WindowLayerCountsItsStarts)
{
    int moduleA = 0, moduleB = 0;
    WND_term();  // without a start: nothing
    EXPECT_EQ(WNDlayer().startCount, 0);
    GDI_init(nullptr, &moduleA, 0, nullptr);
    WND_init(&moduleA, &moduleA, 7);
    EXPECT_EQ(WNDlayer().startCount, 1);
    EXPECT_TRUE(WNDlayer().classRegistered);
    EXPECT_EQ(WNDlayer().visualStyles, nullptr);  // no visual-styles library here: no failure
    for (auto pen : WNDlayer().borderPens)
        EXPECT_NE(pen, 0u);
    // A second start only raises the count: the module and host window stay those of the first,
    // and two terminations are then needed.
    WND_init(&moduleB, &moduleB, 9);
    EXPECT_EQ(WNDlayer().classModule, &moduleA);
    EXPECT_EQ(WNDlayer().hostWindow, 7u);
    std::uint32_t firstPen = WNDlayer().borderPens[0];
    HWNDupdateColorTable();
    EXPECT_NE(WNDlayer().borderPens[0], 0u);
    (void)firstPen;
    // Undoes one of the two starts, so the class must stay registered until the next call.
    WND_term();
    EXPECT_TRUE(WNDlayer().classRegistered);
    WND_term();
    EXPECT_EQ(WNDlayer().startCount, 0);
    EXPECT_FALSE(WNDlayer().classRegistered);
    EXPECT_EQ(WNDlayer().borderPens[0], 0u);
    // Started afresh, the class registers again.
    WND_init(&moduleB, &moduleB, 9);
    EXPECT_TRUE(WNDlayer().classRegistered);
    EXPECT_EQ(WNDlayer().classModule, &moduleB);
    WND_term();
    GDI_term();
}

TEST(GuiLibrary, VersionLineAndEmptyOperations)
{
    std::uint32_t buf[64] = {};
    // The limit is the number of characters written and returned. The line is cut there, so it is
    // read back by count.
    EXPECT_EQ(GDIreadVersion(buf, 5), 5);
    EXPECT_EQ(narrow(buf, 5), "VER 6");
    std::int16_t n = GDIreadVersion(buf, 63);
    EXPECT_EQ(narrow(buf, n).rfind("VER 6 6 ", 0), 0u);
    EXPECT_EQ(GDIreadVersion(buf, 0), 0);
    qrect r{1, 2, 3, 4};
    GDIflushDC(nullptr);
    GDIsetDeviceDPI(nullptr, 96, 96);
    GDIhiliteTextEnd(nullptr, &r, 0);
    WNDshowFocusBorder(3, true);
    EXPECT_EQ(r.right, 3);
}
