// The status bar of a window whose class asks for one: shown, hidden and moved by methods, and
// its panes added, read, changed and removed through its item.
#include "windows/tests/winstfixture.h"

#include "library/qspec.h"
#include "platform/gdifonts.h"
#include "windows/winstatusbar.h"

namespace {

// A request of the window's status bar item: the member or property m2 with the operation m3.
bool statusBar(RECREF& ctx, fldwininst* w, int m2, int m3, fldval* value, fldval& result)
{
    fldval* values[1] = {value};
    notationparams params(nullptr, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
    return WINSTattribute(w->windowInstance(), nullptr, WINidStatusBarItem, m2, m3, params, result);
}

statuspaneitem* paneOf(fldval& reference)
{
    notationitem* it = reference.type() == fftItemRef ? reference.getItemRef(false, true) : nullptr;
    return it && it->kind() == WINkindPaneItem ? static_cast<statuspaneitem*>(it) : nullptr;
}

int32_t paneNumber(statuspaneitem* pane, int property)
{
    fldval result;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    EXPECT_EQ(pane->callMethod(property, 0, 0, none, result), 1);
    bool ok = false;
    return result.getLongConv(ok);
}

bool setPane(statuspaneitem* pane, int property, fldval& value)
{
    fldval result;
    fldval* values[1] = {&value};
    notationparams params(nullptr, nullptr, values, -1);
    return pane->callMethod(property, 9, 0, params, result) == 1 && result.getBool() == fvbYes;
}

}  // namespace

TEST_F(WindowInstances, AClassThatShowsAStatusBarOpensWithOneAlongTheBottomThatMethodsHideAndMove)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wStatus", "", w), 0);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->number, WINSTstatusBarNumber);
    EXPECT_EQ(bar->count(), 1);
    // The bar stands beside the fields' window, in the host that lays both out.
    os::Win parent = WNDcomponentHostOf(FLDgetHwnd(w));
    EXPECT_EQ(WNDnextWindowComponent(parent, 0, WNDcompBottom), FLDgetHwnd(bar));
    // As high as its font and its frame, as wide as the window.
    qrect r, client;
    FLDgetRectInParent(bar, r);
    WNDgetClientRect(parent, &client);
    qfnt font = FLDfontOf(bar);
    EXPECT_EQ(r.bottom - r.top + 1, GDIfontHeight(&font) + 9);
    EXPECT_EQ(r.right - r.left, client.right - client.left);
    EXPECT_EQ(number(w, WRpropStatusBar), 1);

    // Moved to the top, it keeps being shown; hidden, it stays there and its state is kept.
    EXPECT_TRUE(assign(w, WRpropStatusBarPlace, WINSTstatusBarTop));
    EXPECT_EQ(WNDnextWindowComponent(parent, 0, WNDcompTopBar), FLDgetHwnd(bar));
    EXPECT_EQ(WNDnextWindowComponent(parent, 0, WNDcompBottom), 0u);
    EXPECT_EQ(number(w, WRpropStatusBarPlace), WINSTstatusBarTop);
    EXPECT_TRUE(assign(w, WRpropStatusBar, 0));
    EXPECT_EQ(number(w, WRpropStatusBar), 0);
    EXPECT_EQ(WINSTstatusBar(*w), bar);
    fldval data;
    attribute(w, WRpropClassData, 0, nullptr, data);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    data.getRaw(bytes, length);
    int error = 0;
    crb* record = LIBunpackRecord(bytes, length, error);
    ASSERT_NE(record, nullptr) << error;
    wrfmt copy(record, true, library, false, &error);
    EXPECT_FALSE(copy.windowFlags() & WRflagStatusBar);
    EXPECT_EQ(copy.mainLong(WRmainStatusPlace), WINSTstatusBarTop);

    // A window whose class shows none gets one when a method shows it.
    fldwininst* plain = nullptr;
    ASSERT_EQ(open("wPalette", "", plain), 0);
    EXPECT_EQ(WINSTstatusBar(*plain), nullptr);
    EXPECT_EQ(number(plain, WRpropStatusBar), 0);
    EXPECT_TRUE(assign(plain, WRpropStatusBar, 1));
    ASSERT_NE(WINSTstatusBar(*plain), nullptr);
    EXPECT_EQ(number(plain, WRpropStatusBar), 1);
}

TEST_F(WindowInstances, TheStatusBarsPanesAreAddedReadChangedAndRemovedThroughItsItem)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wStatus", "", w), 0);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    fldval count, added, width;
    width.setLong(120);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidAdd, &width, added));
    statuspaneitem* second = paneOf(added);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pane(), 2);
    EXPECT_EQ(paneNumber(second, WINidPaneWidth), 120);
    // A width narrower than a pane can be is widened when added and refused when set.
    fldval narrow, third;
    narrow.setLong(3);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidAdd, &narrow, third));
    ASSERT_NE(paneOf(third), nullptr);
    EXPECT_EQ(paneNumber(paneOf(third), WINidPaneWidth), WINSTnarrowestPane);
    EXPECT_FALSE(setPane(second, WINidPaneWidth, narrow));
    EXPECT_EQ(bar->panes[1].width, 120);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidCount, nullptr, count));
    EXPECT_EQ(count.getLong(), 3);

    fldval text;
    text.setChar(str255("Ready", STRtagInternal), 0);
    EXPECT_TRUE(setPane(second, WINidPaneText, text));
    EXPECT_EQ(FLDlistLineText(bar, 2), "Ready");
    fldval one;
    one.setLong(1);
    EXPECT_TRUE(setPane(second, WINidPaneAutoWidth, one));
    EXPECT_EQ(paneNumber(second, WINidPaneAutoWidth), 1);
    fldval two;
    two.setLong(2);
    EXPECT_FALSE(setPane(second, WINidPaneAutoWidth, two));

    // The current pane: the class's first; a pane out of range is refused.
    fldval current, done, big;
    ASSERT_TRUE(statusBar(ctx, w, WINidCurrentPane, 0, nullptr, current));
    EXPECT_EQ(current.getLong(), 1);
    fldval three;
    three.setLong(3);
    ASSERT_TRUE(statusBar(ctx, w, WINidCurrentPane, 9, &three, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    big.setLong(4);
    ASSERT_TRUE(statusBar(ctx, w, WINidCurrentPane, 9, &big, done));
    EXPECT_NE(done.getBool(), fvbYes);

    // Removing pane 2 moves the current pane 3 down to 2; removing the current pane leaves none.
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidRemove, &added, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    EXPECT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->currentPane, 2);
    fldval byNumber, member;
    byNumber.setLong(2);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidMember, &byNumber, member));
    ASSERT_NE(paneOf(member), nullptr);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidRemove, &member, done));
    EXPECT_EQ(bar->currentPane, 0);
    // A pane beyond the count is no pane; the item of a removed pane answers nothing of its own.
    byNumber.setLong(5);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidMember, &byNumber, member));
    EXPECT_EQ(paneOf(member), nullptr);
    EXPECT_EQ(bar->count(), 1);
    fldval wide;
    wide.setLong(200);
    EXPECT_FALSE(setPane(second, WINidPaneWidth, wide));
    EXPECT_EQ(bar->panes[0].width, SBARaddedWidth);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidRemove, &added, done));
    EXPECT_NE(done.getBool(), fvbYes);
}

TEST_F(WindowInstances, TheBarsOfferTheirLineStylesInTheOrderAPersonPicksThem)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wStatus", "", w), 0);
    // The status bar's list and the docking area's are the same four styles: none, two lines
    // dark over light, one line, two lines light over dark.
    for (int id : {int(WRpropStatusBarLine), int(WRpropDockingLine)}) {
        fldval list;
        attribute(w, id, 29, nullptr, list);
        qlist* rows = list.getList(false, false, false);
        ASSERT_NE(rows, nullptr) << id;
        std::vector<std::string> names;
        for (int32_t row = 1; row <= rows->rowCount(); ++row) {
            fldvalbuf v;
            str255 name;
            rows->getColVal(row, 1, 127, 0, v);
            v.getChar(name);
            names.push_back(std::string(name.cstring(STRtagInternal), size_t(name.length())));
        }
        EXPECT_EQ(names, (std::vector<std::string>{"kBorderNone", "kBorderRaised", "kBorderLine", "kBorderRing"})) << id;
    }
    // The status bar takes a style as its number or constant and draws it; numbers past the
    // styles are refused.
    EXPECT_EQ(number(w, WRpropStatusBarLine), 0);
    EXPECT_TRUE(assign(w, WRpropStatusBarLine, 6));
    EXPECT_EQ(WINSTstatusBar(*w)->edgeStyle, 6);
    EXPECT_FALSE(assign(w, WRpropStatusBarLine, 40));
    EXPECT_EQ(number(w, WRpropStatusBarLine), 6);
}

TEST_F(WindowInstances, TheStatusBarIsAsHighAsTheFontItsClassSetsAndItsFrame)
{
    int32_t tall = 0;
    {
        CLASSREF cls = classOf("wStatus");
        wrfmt format(cls.library, cls.number, false);
        // A class that sets no font: the program's default field font.
        qfnt plain = FLDfontOf(nullptr);
        EXPECT_EQ(WRFMTstatusBarHeight(format), GDIfontHeight(&plain) + 9);
        qspec font;
        font.kind = QSPECfont;
        const LIBfontTable* table = WINSTwindowFonts(cls.library);
        ASSERT_NE(table, nullptr);
        font.first = table->defaultIndex;
        font.second = 24;
        format.setStatusFont(font);
        tall = WRFMTstatusBarHeight(format);
        EXPECT_GT(tall, GDIfontHeight(&plain) + 9);
    }
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wStatus", "", w), 0);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    qrect r;
    FLDgetRectInParent(bar, r);
    EXPECT_EQ(r.bottom - r.top + 1, tall);
    EXPECT_EQ(FLDfontOf(bar).size, 24);
}
