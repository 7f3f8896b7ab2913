// How menu lines measure and draw, and which line a typed character chooses.
#include <memory>
#include <string>

#include "menus/ownerdraw.h"
#include "menus/tests/fixture.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "platform/gdi.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"

namespace {

using menutest::Menus;

class LineLooks : public Menus {
protected:
    void SetUp() override
    {
        Menus::SetUp();
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
        menutest::changeServices([&](MNUservices& s) { s.measure = MENUmeasureText; });
        MENUrefreshLineTexts();
    }
    void TearDown() override
    {
        MENUrefreshLineTexts();
        GDI_term();
        Menus::TearDown();
    }
    // The pixels of one line drawn at (0, 0) in a 200 x 30 item, selected or not.
    std::vector<os::Color> draw(qmenuref ref, int line, bool selected)
    {
        qmenu& m = *MENUfromRef(ref);
        const qmenuline& l = m.lines[size_t(line)];
        os::Handle bm = os::createBitmap(200, 30, 32);
        auto dc = os::Dc::memory();
        dc->selectObject(bm);
        int32_t h = MENUitemHeight(l);
        MENUdrawItem(*dc, m, l, os::Rect{0, 0, 200, h}, selected);
        std::vector<os::Color> px;
        for (int32_t y = 0; y < 30; y++)
            for (int32_t x = 0; x < 200; x++)
                px.push_back(dc->getPixel(x, y));
        dc.reset();
        os::deleteObject(bm);
        return px;
    }
};

}  // namespace

TEST_F(LineLooks, AMenuWithoutShortcutsIsNarrowerByTheShortcutColumnAndItsGap)
{
    qmenuref plain = make(7001, {{11, "&Open"}, {12, "&Save"}});
    qmenuref keyed = make(7002, {{11, "&Open"}, {12, "&Save\tCtrl+S"}});
    qmenu &p = *MENUfromRef(plain), &k = *MENUfromRef(keyed);
    ASSERT_GT(k.widestShortcut, 0);
    EXPECT_EQ(p.widestShortcut, 0);
    const int32_t h = MENUitemHeight(p.lines[1]);
    EXPECT_EQ(MENUitemWidth(k, h) - MENUitemWidth(p, h), k.widestShortcut + MENUshortcutGap);
    // Lines are as high as their label and 2 more, never below the icon column; separators are 8.
    EXPECT_EQ(h, std::max(GDIfontPart(&GDImenuFont, GDImenuFontStyle, eGDIfontLineHeight) + 2, MENUiconColumn));
    qmenuref parted = make(7003, {{11, "&Open"}, {0, ""}, {12, "&Close"}});
    EXPECT_EQ(MENUitemHeight(MENUfromRef(parted)->lines[2]), MENUseparatorHeight);
    EXPECT_EQ(MENUitemWidth(p, 40) - MENUitemWidth(p, h), 2 * (40 - std::max(h, MENUiconColumn)));
}

TEST_F(LineLooks, OnlyAMnemonicInTheLabelIsUnderlined)
{
    qmenuref m = make(7001, {{11, "&Save\tAlt+S"}, {12, "Save\tAlt+&S"}, {13, "Save\tAlt+S"}});
    auto inLabel = draw(m, 1, false), inShortcut = draw(m, 2, false), none = draw(m, 3, false);
    EXPECT_NE(inLabel, none);
    EXPECT_EQ(inShortcut, none);
}

TEST_F(LineLooks, ACheckedLineShowsItsTickInAPressedSquare)
{
    qmenuref m = make(7001, {{11, "&Grid"}});
    const os::Color menu = GDIgetRealColor(GDIcolourNumber(4)) & 0xFFFFFF;
    auto squarePixels = [&](const std::vector<os::Color>& px) {
        int other = 0;
        for (int32_t y = 2; y < 18; y++)
            for (int32_t x = 2; x < 18; x++)
                other += (px[size_t(y * 200 + x)] & 0xFFFFFF) != menu;
        return other;
    };
    EXPECT_EQ(squarePixels(draw(m, 1, false)), 0);
    MENUcheckCommand(m, 11, true);
    const int checked = squarePixels(draw(m, 1, false));
    EXPECT_GT(checked, 60);  // the dither of the pressed square, the border and the tick
    EXPECT_NE(squarePixels(draw(m, 1, true)), checked);  // selected: the square keeps no dither
}

TEST_F(LineLooks, AMnemonicBeatsAFirstLetterAndDisabledLinesNeverMatch)
{
    qmenuref m = make(7001, {{11, "Open"}, {0, ""}, {12, "Rec&ord"}, {13, "&Print"}});
    const qmenu& menu = *MENUfromRef(m);
    struct Case {
        char key;
        int32_t answer;
    };
    const Case cases[] = {
        {'o', MENUcharExecute + 2},  // the mnemonic of the third shown line, not Open's first letter
        {'O', MENUcharExecute + 2},
        {'p', MENUcharExecute + 3},
        {'r', MENUcharExecute + 2},  // no mnemonic r: the first letter of Record
        {'x', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MENUmenuChar(menu, uint8_t(c.key), true), c.answer) << c.key;
    EXPECT_EQ(MENUmenuChar(menu, 'o', false), 1);  // a request from the bar
    MENUenableCommand(m, 12, false);
    EXPECT_EQ(MENUmenuChar(menu, 'o', true), MENUcharExecute);  // now Open's first letter
    EXPECT_EQ(MENUmenuChar(menu, 'r', true), 0);
    MENUenableCommand(m, 11, false);
    EXPECT_EQ(MENUmenuChar(menu, 'o', true), 0);
}

TEST_F(LineLooks, TheMenuMessagesFindTheirLineByItsItemIdentifier)
{
    qmenuref m = make(7001, {{11, "&Open"}, {0, ""}, {12, "&Print\tCtrl+P"}});
    const qmenu& menu = *MENUfromRef(m);
    const qmenuline& print = menu.lines[3];
    MENUmeasureRecord measured{print.itemId};
    EXPECT_EQ(MENUownerDraw(0, os::msg::measureItem, 0, reinterpret_cast<intptr_t>(&measured)), 1);
    EXPECT_EQ(measured.height, MENUitemHeight(print));
    EXPECT_EQ(measured.width, MENUitemWidth(menu, measured.height));
    MENUmeasureRecord separator{menu.lines[2].itemId};
    MENUownerDraw(0, os::msg::measureItem, 0, reinterpret_cast<intptr_t>(&separator));
    EXPECT_EQ(separator.height, MENUseparatorHeight) << "the separator's own identifier, not the first line's";
    // An identifier of no line, or of another slot, is not a menu item.
    for (uint16_t id : {uint16_t(print.itemId + 10), uint16_t(print.itemId & 0xFF00), uint16_t(0xC801)}) {
        MENUmeasureRecord none{id};
        EXPECT_EQ(MENUownerDraw(0, os::msg::measureItem, 0, reinterpret_cast<intptr_t>(&none)), 0) << id;
        EXPECT_EQ(none.height, 0);
    }
    // Drawing through the message draws as the line's own routine does.
    os::Handle bm = os::createBitmap(200, 30, 32);
    auto dc = os::Dc::memory();
    dc->selectObject(bm);
    MENUdrawRecord item{print.itemId, dc.get(), os::Rect{0, 0, 200, measured.height}, false};
    EXPECT_EQ(MENUownerDraw(0, os::msg::drawItem, 0, reinterpret_cast<intptr_t>(&item)), 1);
    std::vector<os::Color> px;
    for (int32_t y = 0; y < 30; y++)
        for (int32_t x = 0; x < 200; x++)
            px.push_back(dc->getPixel(x, y));
    dc.reset();
    os::deleteObject(bm);
    EXPECT_EQ(px, draw(m, 3, false));
    // Menu characters: from a popup they choose a line, from the bar they answer 1.
    const uintptr_t fromPopup = uintptr_t(MENUcharFromPopup) << 16;
    EXPECT_EQ(MENUownerDraw(0, os::msg::menuChar, 'p' | fromPopup, m.slot), MENUcharExecute + 2);
    EXPECT_EQ(MENUownerDraw(0, os::msg::menuChar, 'p', m.slot), 1);
    EXPECT_EQ(MENUownerDraw(0, os::msg::menuChar, 'p' | fromPopup, 0), 0) << "no menu";
    EXPECT_EQ(MENUownerDraw(0, os::msg::paint, 0, 0), 1);
}
