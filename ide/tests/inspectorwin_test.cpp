// The property inspector's window on the headless display: it opens as window 63 with its tabs
// and title, clicks and keys on its grid reach the cell editor, a tab change shows that tab's
// lines, and closing the window closes the inspector.
#include <gtest/gtest.h>

#include "ide/tests/idefixture.h"

#include <cstdlib>

#include "core/config.h"
#include "core/keys.h"
#include "core/queue.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "ide/inspector/inspectorwin.h"
#include "ide/popups/popupeditors.h"
#include "ide/popups/popupgrids.h"
#include "ide/tests/inspectorfixture.h"
#include "listfields/tabpane.h"
#include "os/input.h"
#include "os/tests/wm_fixture.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

class InspectorWindow : public idetest::DisplayOver<InspectorTest> {
protected:
    InspectorWindow()
    {
        answersBoxes = true;
    }

    void setUpTest() override { window = makeClass("wLooked", 2); }

    void closeWindows() override { PRPcloseWindow(); }

    PRPgridField& gridField()
    {
        PRPwindow* w = PRPinspectorWindow();
        EXPECT_NE(w, nullptr);
        return *w->gridField;
    }
    void click(int line)
    {
        PRPgridField& g = gridField();
        qpoint p{g.grid.split + 20, (line - g.topLine) * g.grid.lineHeight + 2};
        g.mouseEvent(FLDgetHwnd(&g), FLDmLeftDown, qkey{}, p, false);
        g.mouseEvent(FLDgetHwnd(&g), FLDmLeftUp, qkey{}, p, false);
    }
    void press(const qkey& key)
    {
        PRPgridField& g = gridField();
        g.keyEvent(FLDgetHwnd(&g), FLDmKeyDown, key, false);
    }
    int lineOf(int id)
    {
        const PRPgrid& g = *PRPcurrent();
        for (int l = 1; l <= int(g.lines.size()); ++l)
            if (PRPlineRow(g, l)->id == id)
                return l;
        return 0;
    }
    int32_t window = 0;
};

TEST_F(InspectorWindow, OpensWithItsTabsAndTitleAndTheGridTakesClicksAndKeys)
{
    PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, true, false, false);
    xwnd* o = XWNDfindById(PRPwindowId);
    ASSERT_NE(o, nullptr);
    PRPwindow* w = PRPinspectorWindow();
    ASSERT_NE(w, nullptr);
    PRPgrid& grid = *PRPcurrent();
    str255 title;
    PRPupdateTitle(grid, title);
    EXPECT_EQ(w->title, std::string(reinterpret_cast<const char*>(title.chars()), std::size_t(title.length())));
    ASSERT_NE(w->tabPane, nullptr);
    fldtpane* pane = TPANEof(w->tabPane);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->tabCount, int(grid.tabs.size()));

    // A click makes the description's line current; typed keys and Return commit it.
    const int line = lineOf(2);
    ASSERT_GT(line, 0);
    click(line);
    EXPECT_EQ(grid.currentLine, line);
    EXPECT_EQ(gridField().cell.line, line);
    for (char c : std::string("Seen"))
        press(qkey::qkeyChar(uint8_t(c), false, false, false));
    press(qkey::qkeyVirtual(uint8_t(PRPvReturn), false, false, false));
    fldvalbuf v;
    PRPgetValue(v, grid, 2, 0, nullptr);
    EXPECT_EQ(text(v), "Seen");
    // Down moves to the next line.
    press(qkey::qkeyVirtual(uint8_t(PRPvDown), false, false, false));
    EXPECT_EQ(grid.currentLine, line + 1);

    // The split position is dragged with the mouse.
    PRPgridField& g = gridField();
    const int32_t y = 3;
    g.mouseEvent(FLDgetHwnd(&g), FLDmMouseMove, qkey{}, qpoint{grid.split + 1, y}, false);
    EXPECT_EQ(g.cursor, PRPcursorSizeWE);
    g.mouseEvent(FLDgetHwnd(&g), FLDmLeftDown, qkey{}, qpoint{grid.split + 1, y}, false);
    g.mouseEvent(FLDgetHwnd(&g), FLDmMouseMove, qkey{}, qpoint{120, y}, false);
    WNDupdateWindow(FLDgetHwnd(&g));
    g.mouseEvent(FLDgetHwnd(&g), FLDmLeftUp, qkey{}, qpoint{120, y}, false);
    EXPECT_EQ(grid.split, 120);
    EXPECT_EQ(grid.currentLine, line + 1) << "dragging the split selects no line";
    WNDupdateWindow(FLDgetHwnd(&g));

    // The tooltip over a line is its property's description; option 1204 off gives none.
    FLDtipRequest tip;
    tip.y = (line - g.topLine) * grid.lineHeight + 2;
    g.eventProc(FLDgetHwnd(&g), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&tip), 0);
    ASSERT_TRUE(tip.ready);
    EXPECT_EQ(tip.text, PRPtooltipText(grid, line));
    EXPECT_EQ(tip.top, (line - g.topLine) * grid.lineHeight);
    ASSERT_TRUE(PRPcommand(PRPoptTooltips));
    FLDtipRequest none;
    none.y = tip.y;
    g.eventProc(FLDgetHwnd(&g), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&none), 0);
    EXPECT_FALSE(none.ready);
    ASSERT_TRUE(PRPcommand(PRPoptTooltips));
}

TEST_F(InspectorWindow, ATabChangeShowsThatTabsLinesAndClosingTheWindowClosesTheInspector)
{
    PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, true, false, false);
    PRPwindow* w = PRPinspectorWindow();
    ASSERT_NE(w, nullptr);
    fldtpane* pane = TPANEof(w->tabPane);
    ASSERT_NE(pane, nullptr);
    PRPgrid& grid = *PRPcurrent();
    ASSERT_GE(grid.tabs.size(), 2u);
    ASSERT_TRUE(pane->selectTab(2, nullptr));
    EXPECT_EQ(grid.currentTab, 2);
    for (const PRPline& l : grid.lines)
        EXPECT_EQ(grid.info(grid.rows[std::size_t(l.row)].id).tabGroup, grid.tabs[1].group);

    // The developer closes the window: the inspector is closed and what was shown is let go.
    XWNDclose(XWNDfindById(PRPwindowId), 1, 0);
    XWNDfreePending();
    EXPECT_EQ(PRPcurrent(), nullptr);
    EXPECT_EQ(PRPinspectorWindow(), nullptr);
    PRPpropertyChanged(2, true);  // nothing to redraw
}

TEST_F(InspectorWindow, TheDropButtonsListAndTheExpandedEditorWorkWithTheMouseAndKeys)
{
    PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, true, false, false);
    PRPgridField& g = gridField();
    PRPgrid& grid = g.grid;
    qrect area;
    WNDgetClientRect(FLDgetHwnd(&g), &area);
    // A constant's line: a press on its drop button opens the list under the line, and a press on
    // one of the list's lines assigns that choice.
    PRPshowProperty(405);
    const int line = grid.currentLine;
    ASSERT_EQ(PRPlineRow(grid, line)->id, 405);
    ASSERT_TRUE(g.cell.placement.dropButton);
    const int32_t y = (line - g.topLine) * grid.lineHeight + grid.lineHeight / 2;
    g.mouseEvent(FLDgetHwnd(&g), FLDmLeftDown, qkey{}, qpoint{area.right - 4, y}, false);
    ASSERT_TRUE(g.cell.popup.open);
    ASSERT_GE(g.cell.choices.size(), 2u);
    const os::Rect list = g.popupRect(area.right);
    const int32_t step = grid.lineHeight + (grid.lineHeight & 1);
    const int first = std::max(1, g.cell.popup.current - PRPpopupShownLines + 1);
    const PRPchoice second = g.cell.choices[std::size_t(first)];
    g.mouseEvent(FLDgetHwnd(&g), FLDmLeftDown, qkey{}, qpoint{list.left + 5, list.top + 1 + step + step / 2}, false);
    EXPECT_FALSE(g.cell.popup.open);
    fldvalbuf v;
    PRPgetValue(v, grid, 405, 0, nullptr);
    EXPECT_EQ(v.getLong(), second.datum);

    // The description filled to the edge of its entry: the next key opens the expanded editor,
    // which takes the keys until Return commits its text.
    PRPshowProperty(2);
    fldvalbuf wide;
    std::string words;
    while (GDItextWidth(words.data(), uint16_t(words.size()), &GDIdialogFont) < area.right - grid.split)
        words += "word ";
    wide.setChar(internal(words), 0);
    ASSERT_TRUE(PRPassignValue(wide, grid, 2, 0, false));
    PRPwindowChanged();
    press(qkey::qkeyVirtual(uint8_t(PRPvDown), false, false, false));
    press(qkey::qkeyVirtual(uint8_t(PRPvUp), false, false, false));
    ASSERT_EQ(PRPlineRow(grid, grid.currentLine)->id, 2);
    press(qkey::qkeyChar(uint8_t('X'), false, false, false));
    ASSERT_NE(g.cell.expanded, nullptr);
    EXPECT_TRUE(g.cell.expanded->open);
    press(qkey::qkeyChar(uint8_t('Y'), false, false, false));
    WNDinvalidateRect(FLDgetHwnd(&g), nullptr);
    WNDupdateWindow(FLDgetHwnd(&g));
    press(qkey::qkeyVirtual(uint8_t(PRPvReturn), false, false, false));
    EXPECT_EQ(g.cell.expanded, nullptr);
    PRPgetValue(v, grid, 2, 0, nullptr);
    EXPECT_EQ(text(v), "XY") << "the whole text was selected, so the first key replaced it";
}

TEST_F(InspectorWindow, ADropButtonOpensThePropertysOwnPopupWhoseChoiceIsAssigned)
{
    PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, true, false, false);
    PRPgridField& g = gridField();
    PRPgrid& grid = g.grid;
    qrect area;
    WNDgetClientRect(FLDgetHwnd(&g), &area);
    // The fill pattern: its grid popup opens under the line on the current pattern.
    PRPshowProperty(417);
    const int line = grid.currentLine;
    ASSERT_EQ(PRPlineRow(grid, line)->id, 417);
    ASSERT_TRUE(g.cell.placement.dropButton);
    fldvalbuf v;
    PRPgetValue(v, grid, 417, 0, nullptr);
    const int32_t before = v.getLong();
    const int32_t y = (line - g.topLine) * grid.lineHeight + grid.lineHeight / 2;
    g.mouseEvent(FLDgetHwnd(&g), FLDmLeftDown, qkey{}, qpoint{area.right - 4, y}, false);
    EXPECT_FALSE(g.cell.popup.open);
    auto* popup = dynamic_cast<fldwindow*>(POPopenGridPopup());
    ASSERT_NE(popup, nullptr);
    auto* cells = dynamic_cast<fldpatterngrid*>(popup->firstChild);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->value(), before);
    // The release of the press that opened it chooses nothing; the next click chooses pattern 6.
    const qpoint sixth{31 * 2 + 5, 31 + 5};
    cells->mouseEvent(FLDgetHwnd(cells), FLDmLeftUp, qkey{}, sixth, false);
    ASSERT_NE(POPopenGridPopup(), nullptr);
    cells->mouseEvent(FLDgetHwnd(cells), FLDmLeftDown, qkey{}, sixth, false);
    cells->mouseEvent(FLDgetHwnd(cells), FLDmLeftUp, qkey{}, sixth, false);
    EXPECT_EQ(POPopenGridPopup(), nullptr);
    PRPgetValue(v, grid, 417, 0, nullptr);
    EXPECT_EQ(v.getLong(), 6);
}

TEST_F(InspectorWindow, TheWindowOpensAtTheRightOfTheWorkAreaAndWhereItWasSaved)
{
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string old = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const bool wasLoaded = CFGisLoaded();
    if (!wasLoaded)
        ASSERT_EQ(CFGload(), 0);
    CFGsetValue(PRPsettingsGroup, PRPsetRectTopLeft, 0);
    CFGsetValue(PRPsettingsGroup, PRPsetRectBottomRight, 0);
    PRPopenWindow();
    PRPwindowRect r;
    ASSERT_TRUE(PRPcurrentWindowRect(r));
    const qrect work = WNDworkArea();
    const PRPwindowRect strip = PRPdefaultWindowRect(PRPwindowRect{work.left, work.top, work.right, work.bottom});
    EXPECT_EQ(r.right, strip.right);
    EXPECT_EQ(r.top, strip.top);
    // Moved, saved by command 1202, and opened again: it comes back where it was.
    const qrect moved{40, 50, 339, 450};
    XWNDsetRect(XWNDfindById(PRPwindowId), &moved);
    ASSERT_TRUE(PRPcurrentWindowRect(r));
    ASSERT_TRUE(PRPcommand(PRPcmdSaveSettings));
    PRPcloseWindow();
    EXPECT_EQ(XWNDfindById(PRPwindowId), nullptr);
    PRPopenWindow();
    PRPwindowRect again;
    ASSERT_TRUE(PRPcurrentWindowRect(again));
    EXPECT_EQ(again.left, r.left);
    EXPECT_EQ(again.top, r.top);
    EXPECT_EQ(again.right, r.right);
    EXPECT_EQ(again.bottom, r.bottom);
    CFGsetValue(PRPsettingsGroup, PRPsetRectTopLeft, 0);
    CFGsetValue(PRPsettingsGroup, PRPsetRectBottomRight, 0);
    if (!wasLoaded)
        CFGclose();
    if (before)
        ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(InspectorWindow, TheWindowMenuTogglesTheOptionsItTicks)
{
    PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, true, false, false);
    PRPgridField& g = gridField();
    PRPgrid& grid = g.grid;
    ASSERT_FALSE(grid.frozen);
    qrect area;
    WNDgetClientRect(FLDgetHwnd(&g), &area);
    const qpoint below{grid.split, area.bottom - 2};
    ASSERT_EQ(g.lineAt(below.y), 0) << "the grid is taller than its lines";
    // The first line freezes the inspector.
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    g.mouseEvent(FLDgetHwnd(&g), FLDmRightDown, qkey{}, below, false);
    EXPECT_TRUE(grid.frozen);
    // Frozen, selecting another object leaves the inspector as it was.
    const std::size_t rows = grid.rows.size();
    PRPinspect(ctx, this, 0, classItem(makeClass("cOther", 7), 7), nullptr, true, false, false);
    EXPECT_EQ(grid.rows.size(), rows);
    // The third line sorts by name: off now, the lines keep the list's order.
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    EXPECT_EQ(g.contextMenu(below), PRPoptSorted);
    EXPECT_FALSE(grid.sorted);
    // Escape chooses nothing.
    os::inputKeyPress(os::vk::escape);
    EXPECT_EQ(g.contextMenu(below), 0);
    EXPECT_FALSE(grid.sorted);
    // Without the tab strip the grid takes the pane's place; with it, it is below the strip.
    PRPwindow* w = PRPinspectorWindow();
    qrect r;
    FLDgetRectInParent(&g, r);
    EXPECT_EQ(r.top, w->paneRect.top + w->stripHeight);
    ASSERT_TRUE(PRPcommand(PRPoptTabStrip));
    EXPECT_FALSE(FLDisShown(w->tabPane, false));
    FLDgetRectInParent(&g, r);
    EXPECT_EQ(r.top, w->paneRect.top);
    ASSERT_TRUE(PRPcommand(PRPoptTabStrip));
    EXPECT_TRUE(FLDisShown(w->tabPane, false));
    FLDgetRectInParent(&g, r);
    EXPECT_EQ(r.top, w->paneRect.top + w->stripHeight);
}

}  // namespace
