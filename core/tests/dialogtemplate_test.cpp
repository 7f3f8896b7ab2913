// Dialog templates: the reader over byte fixtures (with and without a font, ordinal classes, long
// titles, templates cut short), the class-name table, the window kinds of template styles, the
// text form the templates are written in, and the templates the text module carries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dialogsource.h"
#include "core/dialogtemplate.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "core/textmodule.h"

namespace {

std::string text(const strxxx& s)
{
    str255 copy(s);
    return copy.cstring(STRtagOs);
}

// A popup with caption and system menu, no font: "Hi", then an OK button (ordinal class 0x80) and
// a "tqfEdit" item.
const std::vector<uint8_t> noFont = {0x00, 0x00, 0xC8, 0x80, 0, 0, 0, 0,  // style, extended style
                                     2, 0,                                // items
                                     10, 0, 20, 0, 100, 0, 50, 0,         // x, y, width, height
                                     0, 0, 0, 0,                          // no menu, default class
                                     'H', 0, 'i', 0, 0, 0,                // title
                                     // item 1 at offset 28
                                     0x00, 0x00, 0x00, 0x50, 0, 0, 0, 0, 1, 0, 2, 0, 40, 0, 8, 0, 7, 0, 0xFF, 0xFF,
                                     0x80, 0, 'O', 0, 'K', 0, 0, 0, 0, 0,  // no creation data
                                     0, 0,                                 // align
                                     // item 2 at offset 60
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 8, 0, 9, 0, 't', 0, 'q', 0, 'f', 0, 'E',
                                     0, 'd', 0, 'i', 0, 't', 0, 0, 0, 0, 0, 0, 0};

// Fixes the dialog base units at 8 x 16, so the expected pixels do not depend on the machine's
// font. A horizontal template unit is then 8 / 4 = 2 pixels and a vertical one 16 / 8 = 2.
class TemplateTest : public ::testing::Test {
protected:
    SVCservices saved;

    void SetUp() override
    {
        // Must come before the first change below, or TearDown would put the test's own base units
        // back.
        saved = SVCserviceTable();
        setKernelServices(&SVCservices::system, [] {
            SYSinfoServices s = SVCserviceTable().system;
            s.dialogBaseUnits = [](int& x, int& y) {
                x = 8;
                y = 16;
                return true;
            };
            return s;
        }());
    }
    // Puts the whole table back, so a test may change other groups too, such as the windows group
    // below, without cleaning up.
    void TearDown() override { SVCsetServices(saved); }
};

TEST_F(TemplateTest, ATemplateWithoutAFontReadsItsTitleAndThenItsFirstItem)
{
    RESreader r;
    // 3 and 4 move the item rectangles and 100 is added to the item numbers; the checks on both
    // items show the effect.
    ASSERT_TRUE(RESopenMemory(r, noFont.data(), noFont.size(), 3, 4, 100));
    RESrect rect;
    uint16_t kind;
    str255 title;
    // The margins are registered before RESgetDialog because they enter the dialog rectangle; the
    // item rectangles further down do not contain them.
    setKernelServices(&SVCservices::windows, [] {
        SVCwindows w = SVCserviceTable().windows;
        w.dockedMargins = [](int32_t& left, int32_t& top) {
            left = 5;
            top = 7;
        };
        return w;
    }());
    RESgetDialog(r, rect, kind, title);
    EXPECT_EQ(text(title), "Hi");
    // Style 0x80C80000 has the caption bits, which alone give kind 0, plus the system-menu bit, so
    // just that flag remains.
    EXPECT_EQ(kind, XWNDsysMenu);
    // 10 x 8 / 4, 20 x 16 / 8, inclusive, moved by the docked margins.
    EXPECT_EQ((std::vector<int32_t>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<int32_t>{25, 47, 224, 146}));

    RESitem item;
    ASSERT_TRUE(RESnextItem(r, item));
    EXPECT_EQ(item.kind, 0);  // an ordinal class
    EXPECT_EQ(item.id, 107);
    EXPECT_EQ(item.style, 0x50000000u);
    EXPECT_EQ(text(item.title), "OK");
    // Left is 1 x 2 + 3 = 5 and top 2 x 2 + 4 = 8. The size 40 x 8 becomes 80 x 16 pixels, so the
    // inclusive right and bottom are 5 + 80 - 1 = 84 and 8 + 16 - 1 = 23.
    EXPECT_EQ((std::vector<int32_t>{item.rect.left, item.rect.top, item.rect.right, item.rect.bottom}),
              (std::vector<int32_t>{5, 8, 84, 23}));
    // Item 1 ends at offset 58; the reader has to step over the two align bytes to find this one
    // at 60.
    ASSERT_TRUE(RESnextItem(r, item));
    EXPECT_EQ(item.kind, 2023);
    EXPECT_EQ(item.id, 109);
    EXPECT_EQ(text(item.title), "");
    EXPECT_FALSE(RESnextItem(r, item));
    RESclose(r);
    EXPECT_FALSE(RESnextItem(r, item));
}

TEST_F(TemplateTest, TheTextFormBuildsTheSameBytes)
{
    std::vector<RESdialogSource> dialogs;
    std::vector<std::string> errors;
    ASSERT_TRUE(RESparseDialogs("# a comment\n"
                                "dialog 5 style=0x80C80000 rect=10,20,100,50 title=\"Hi\"\n"
                                "item #128 id=7 style=0x50000000 rect=1,2,40,8 title=\"OK\"\n"
                                "item tqfEdit id=9 style=0 rect=0,0,4,8\n"
                                "end\n",
                                "t.txt", dialogs, errors));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].number, 5u);
    // Equal bytes mean that the padding between the items agrees too and that #128 became the
    // ordinal class 0x80. The dialog number 5 is not part of them.
    EXPECT_EQ(RESbuildDialog(dialogs[0]), noFont);
}

TEST_F(TemplateTest, TheFontIsSkippedAndLongTitlesAreCut)
{
    RESdialogSource d;
    d.style = 0x10 | RESstyleSetFont;  // a palette
    d.width = 40;
    d.height = 16;
    d.title = std::string(300, 'x');
    d.pointSize = 8;
    d.fontName = "Sans";
    RESitemSource item;
    // Also longer than 255 characters: the title behind it is found only if the reader passes over
    // the full class name, not a cut one.
    item.className = std::string(270, 'y');
    item.title = std::string(256, 'z');
    item.id = 3;
    d.items.push_back(item);
    std::vector<uint8_t> bytes = RESbuildDialog(d);
    RESreader r;
    ASSERT_TRUE(RESopenMemory(r, bytes.data(), bytes.size(), 0, 0, 0));
    EXPECT_EQ(r.title.length(), 255);
    EXPECT_EQ(r.kind, 4 | XWNDcaption);  // a palette with a title gets a caption
    RESitem got;
    ASSERT_TRUE(RESnextItem(r, got));
    // The item number lies behind the font and the 300-character title, so reading 3 shows that
    // both were passed over in full.
    EXPECT_EQ(got.id, 3);
    EXPECT_EQ(got.kind, 0);
    EXPECT_EQ(got.title.length(), 255);

    // The style stays the same, so the caption flag seen above came from the title and not from a
    // style bit.
    d.title.clear();
    bytes = RESbuildDialog(d);
    ASSERT_TRUE(RESopenMemory(r, bytes.data(), bytes.size(), 0, 0, 0));
    EXPECT_EQ(r.kind, 4);
}

TEST_F(TemplateTest, ATemplateCutShortReadsAsFarAsItIsWhole)
{
    for (size_t n = 0; n < noFont.size(); ++n) {
        std::vector<uint8_t> cut(noFont.begin(), noFont.begin() + long(n));
        RESreader r;
        bool open = RESopenMemory(r, cut.data(), cut.size(), 0, 0, 0);
        // The header takes 8 bytes of styles, 2 for the item count, 8 for the rectangle, 4 for
        // menu and class and 6 for "Hi" with its terminator: 28.
        EXPECT_EQ(open, n >= 28) << n;
        int items = 0;
        RESitem item;
        while (open && RESnextItem(r, item))
            ++items;
        // Item 1 is whole at 58 bytes, without the align bytes behind it. Item 2 ends at 98, the
        // full size, which this loop stops just short of.
        EXPECT_EQ(items, n >= 58 ? 1 : 0) << n;  // the second item needs every byte
    }
    RESreader r;
    EXPECT_FALSE(RESopenMemory(r, nullptr, 10, 0, 0, 0));
}

TEST_F(TemplateTest, ClassNamesMatchByteForByte)
{
    struct Case {
        const char* name;
        uint16_t kind;
    };
    // 0 means no match: case and a trailing blank count, and an empty name matches nothing.
    const Case cases[] = {{"tqfEdit", 2023},
                          {"tqfPush", 2017},
                          {"tqfTreeList", 2021},
                          {"tqfIconArray", 2028},
                          {"tqfPopupColorpalette", 2008},
                          {"tqfStub", 2099},
                          {"tqfedit", 0},
                          {"tqfEdit ", 0},
                          {"", 0},
                          {"Button", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RESkindOfClass(c.name, std::strlen(c.name)), c.kind) << c.name;
}

TEST_F(TemplateTest, TemplateStylesGiveWindowKinds)
{
    // caption is border and dlgFrame together, so the pair has to be recognised before either bit
    // alone: both give 0, border gives 2 and dlgFrame gives 1.
    constexpr uint32_t caption = 0x00C00000, border = 0x00800000, dlgFrame = 0x00400000, sysMenu = 0x00080000,
                       thick = 0x00040000, minBox = 0x00020000, maxBox = 0x00010000;
    struct Case {
        uint32_t style;
        uint16_t kind;
    };
    // 0x10 gives 4 whether or not the caption bits are set. 0x02 and 0x04 together match neither
    // of their own rows and fall to 3. Further bits add flags, as border | thick gives 2 + 0x200.
    const Case cases[] = {
        {0x02, 5},
        {0x04, 0x906},
        {0x10, 4},
        {0x10 | sysMenu, 0x104},
        {caption | 0x10 | sysMenu, 0x104},
        {dlgFrame, 1},
        {border, 2},
        {border | thick, 0x202},
        {caption, 0},
        {caption | sysMenu | maxBox | minBox, 0x4500},
        {caption | sysMenu | thick, 0x300},
        {0, 3},
        {0x06, 3},
        {0x80000000, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XWNDkindOfStyle(c.style), c.kind) << std::hex << c.style;
}

TEST_F(TemplateTest, TheTextFormReportsItsFaultsByLine)
{
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"dialog 1 rect=0,0,1,1\nend\n", "f:1: a dialog needs style and rect"},
        {"item tqfEdit id=1 style=0 rect=0,0,1,1\n", "f:1: item outside a dialog"},
        {"dialog 1 style=0 rect=0,0,1,1\nitem tqfEdit style=0 rect=0,0,1,1\nend\n",
         "f:2: an item needs id, style and rect"},
        {"dialog 1 style=0 rect=0,0,-1,1\nend\n", "f:1: bad attribute \"rect=0,0,-1,1\""},
        {"dialog 1 style=0 rect=0,0,1,1 title=\"open\nend\n", "f:1: a text is not closed"},
        {"end\n", "f:1: end without a dialog"},
        {"frame 1\n", "f:1: unknown statement \"frame\""},
    };
    for (const Case& c : cases) {
        std::vector<RESdialogSource> dialogs;
        std::vector<std::string> errors;
        EXPECT_FALSE(RESparseDialogs(c.source, "f", dialogs, errors)) << c.source;
        ASSERT_FALSE(errors.empty()) << c.source;
        // Just the first message is compared, so a broken source may produce more of them on later
        // lines.
        EXPECT_EQ(errors[0], c.error);
    }
}

TEST_F(TemplateTest, TheTextModuleCarriesTheProgramsTemplates)
{
    int err = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, err);
    ASSERT_NE(module, nullptr);
    RESreader r;
    EXPECT_FALSE(RESopen(r, 29016, 0, 0, 0));  // no module set yet
    RESsetTextModule(module);
    ASSERT_TRUE(RESopen(r, 29016, 0, 0, 0));
    RESitem item;
    EXPECT_TRUE(RESnextItem(r, item));
    EXPECT_EQ(item.kind, 2020);
    RESclose(r);
    EXPECT_FALSE(RESopen(r, 29015, 0, 0, 0));
    EXPECT_EQ(r.data, nullptr);
    // Taken out of use before it is closed, so that no later lookup reaches a closed module.
    RESsetTextModule(nullptr);
    RESclose(module);
}

}  // namespace
