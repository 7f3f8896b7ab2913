// ide/inspector/inspectorwin: the property inspector's window (see the header).
//
// The window object holds the top field, which holds the grid field; the grid field holds the
// cell editor. The inspector's model (PRPgrid) outlives neither: closing the window lets the
// model go too, and every operation on a closed inspector does nothing.
#include "ide/inspector/inspectorwin.h"

#include <algorithm>

#include "core/errors.h"
#include "core/queue.h"
#include "core/registry.h"
#include "core/strings.h"
#include "os/dc.h"
#include "os/scrollbar.h"
#include "os/timer.h"
#include "os/window.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "ide/inspector/inspectortypeahead.h"
#include "ide/popups/popupeditors.h"
#include "values/fldval.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "listfields/tabpane.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "windows/windesign.h"

namespace {

// The float bits of a field whose right and bottom edges follow its window's size.
constexpr uint32_t followRightAndBottom = 2 | 8;

struct openWindow {
    xwnd* object = nullptr;
    uint32_t serial = 0;
    PRPwindow* root = nullptr;
};

openWindow& theWindow()
{
    static openWindow w;
    return w;
}

xwnd* liveObject()
{
    openWindow& w = theWindow();
    return w.object && REGisLive(w.object, XWNDtag, w.serial) && !w.object->closed ? w.object : nullptr;
}

PRPkey keyOf(const qkey& key)
{
    PRPkey k;
    if (key.isCharacter())
        k.ch = char(key.getChar() & 0xff);
    else
        k.vchar = key.code;
    k.alt = key.isAlt();
    k.ctrl = key.isCtrl();
    return k;
}

// The tabs of the rows on the pane's strip, the grid's current tab current.
void showTabs(PRPwindow& w)
{
    fldtpane* pane = w.tabPane ? TPANEof(w.tabPane) : nullptr;
    if (!pane)
        return;
    const PRPgrid& grid = w.gridField->grid;
    const int count = std::max<int>(1, int(grid.tabs.size()));
    // The pane may report its own tab changes while its tabs are set (a new count makes its
    // first tab current): the grid keeps the tab it shows, which is made current below.
    w.showingTabs = true;
    pane->setTabCount(std::min(count, int(TPANEmaxTabs)));
    for (int i = 0; i < pane->tabCount && i < int(pane->tabs.size()); ++i) {
        qpanetab& t = *pane->tabs[std::size_t(i)];
        pane->setTabCaption(t, i < int(grid.tabs.size()) ? grid.tabs[std::size_t(i)].caption : std::string());
    }
    if (grid.currentTab >= 1 && grid.currentTab <= pane->tabCount)
        pane->currentTab(grid.currentTab, true);
    w.showingTabs = false;
    pane->redrawPane();
}

// Option 1210: with the tab strip hidden the grid takes the pane's whole place.
void layoutGrid(PRPwindow& w)
{
    const bool strip = w.gridField->grid.tabStrip;
    if (w.tabPane && FLDisShown(w.tabPane, false) != strip)
        FLDshowWindow(w.tabPane, strip);
    const qrect& p = w.paneRect;
    // Tabs that do not fit one row wrap onto more: the grid starts below the last of them, or
    // it covers every row but the first.
    int32_t stripHeight = w.stripHeight;
    if (fldtpane* pane = w.tabPane ? TPANEof(w.tabPane) : nullptr) {
        pane->layoutIfNeeded();
        if (pane->rows > 1)
            stripHeight += (pane->rows - 1) * pane->rowHeight;
    }
    // The pane keeps one tab at least: with nothing inspected the grid covers the strip, so no
    // empty tab shows on it.
    const bool tabs = !w.gridField->grid.tabs.empty();
    const int32_t top = p.top + (strip && tabs ? stripHeight : 0);
    qrect now;
    FLDgetRectInParent(w.gridField, now);
    // The grid keeps the width and bottom the window gave it.
    if (now.top != top)
        if (os::Win win = FLDgetHwnd(w.gridField))
            WNDmoveWindow(win, p.left, top, now.right - now.left, now.bottom - top, 1);
}

void showTitle(PRPwindow& w)
{
    str255 title;
    PRPupdateTitle(w.gridField->grid, title);
    w.title.assign(reinterpret_cast<const char*>(title.chars()), std::size_t(title.length()));
    if (w.statusBar)
        FLDsetText(w.statusBar, STRtagInternal, w.title.data(), int32_t(w.title.size()), true);
}

int32_t measure(const std::string& text)
{
    return GDItextWidth(text.data(), uint16_t(std::min<std::size_t>(text.size(), 0xffff)), &GDIdialogFont);
}

void drawText(os::Dc& dc, const std::string& text, int32_t x, int32_t y, uint32_t colour)
{
    GDIsetTextColor(&dc, colour);
    dc.setBkMode(1);
    GDIdrawText(&dc, x, y, text.data(), uint16_t(std::min<std::size_t>(text.size(), 0xffff)), 0);
}

void frame(os::Dc& dc, const os::Rect& r, uint32_t colour)
{
    GDIfillColour(dc, os::Rect{r.left, r.top, r.right, r.top + 1}, colour);
    GDIfillColour(dc, os::Rect{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    GDIfillColour(dc, os::Rect{r.left, r.top, r.left + 1, r.bottom}, colour);
    GDIfillColour(dc, os::Rect{r.right - 1, r.top, r.right, r.bottom}, colour);
}

// The pop-up list: its shown lines, the current one highlighted.
void paintPopup(os::Dc& dc, const PRPcell& cell, const os::Rect& r, int32_t lineHeight)
{
    GDIfillColour(dc, r, 0xffffff);
    frame(dc, r, PRPcolourBlack);
    const int32_t step = lineHeight + (lineHeight & 1);
    const int first = std::max(1, cell.popup.current - PRPpopupShownLines + 1);
    os::Handle font = GDIcreateDcFont(&GDIdialogFont, GDIdialogFont.style, &dc);
    os::Handle old = dc.selectObject(font);
    for (int i = 0; i < cell.popup.shown; ++i) {
        const int line = first + i;
        if (line > int(cell.choices.size()))
            break;
        const int32_t y = r.top + 1 + i * step;
        const bool current = line == cell.popup.current;
        if (current)
            GDIfillColour(dc, os::Rect{r.left + 1, y, r.right - 1, y + step}, 0x8000000Du);
        drawText(dc, cell.choices[std::size_t(line - 1)].text, r.left + 3, y + 1,
                 current ? 0x8000000Eu : PRPcolourBlack);
    }
    dc.selectObject(old);
    GDIdeleteObject(font);
}

// The expanded editor: its text wrapped into its lines.
void paintExpanded(os::Dc& dc, const PRPexpandedWindow& e, const os::Rect& r, int32_t lineHeight)
{
    GDIfillColour(dc, r, 0xffffff);
    frame(dc, r, PRPcolourBlack);
    os::Handle font = GDIcreateDcFont(&GDIdialogFont, GDIdialogFont.style, &dc);
    os::Handle old = dc.selectObject(font);
    std::string line;
    int32_t y = r.top + 1;
    const int32_t width = r.width() - 4;
    std::size_t at = 0;
    int shown = 0;
    while (at <= e.text.size() && shown < e.lines) {
        std::size_t end = e.text.find(' ', at);
        if (end == std::string::npos)
            end = e.text.size();
        const std::string word = e.text.substr(at, end - at);
        const std::string tried = line.empty() ? word : line + " " + word;
        if (!line.empty() && measure(tried) > width) {
            drawText(dc, line, r.left + 2, y, PRPcolourBlack);
            y += lineHeight;
            ++shown;
            line = word;
        } else
            line = tried;
        at = end + 1;
    }
    if (shown < e.lines)
        drawText(dc, line, r.left + 2, y, PRPcolourBlack);
    dc.selectObject(old);
    GDIdeleteObject(font);
}

// Shows a menu at a client point and answers the chosen command (0 none); the menu goes after.
int32_t trackMenu(qmenuref& ref, os::Win win, qpoint at)
{
    return MENUtrackCommand(ref, at.x, at.y, win);
}

// The first entry's class kind, and whether its field lies inside a design window.
int entryClassKind(const PRPgrid& grid, bool& fieldInDesignWindow)
{
    fieldInDesignWindow = false;
    if (grid.entries.empty())
        return 0;
    const PRPentry& e = grid.entries.front();
    if (e.field && FLDisField(e.field)) {
        auto* f = static_cast<fldbasic*>(e.field);
        fieldInDesignWindow = WINSTdesignOf(FLDgetTopParent(f)) && FLDgetTopParent(f) != f;
    }
    CLASSREF cls;
    return PRPfindClass(e, cls) && CLASSREF::exists(cls) ? cls.library->getClassKind(cls.number) : 0;
}

int32_t lineMenu(PRPgridField& g, int line, qpoint at)
{
    bool inDesign = false;
    const int classKind = entryClassKind(g.grid, inDesign);
    PRPlineMenu m;
    if (!PRPbuildLineMenu(g.grid, line, classKind, inDesign, m))
        return 0;
    g.grid.menuLine = line;
    qmenuref ref;
    MENUcreateFresh(ref, PRPmenuLine);
    MENUbuildFromTexts(ref, PRPmenuLineTexts, false);
    if (!m.clearInherited)
        MENUdeleteCommand(ref, PRPcmdClearInherited);
    if (!m.setInherited)
        MENUdeleteCommand(ref, PRPcmdSetInherited);
    if (!m.cannotInherit)
        MENUdeleteCommand(ref, PRPcmdCannotInherit);
    else
        MENUenableCommand(ref, PRPcmdCannotInherit, false);
    if (!m.shownField)
        MENUdeleteCommand(ref, PRPoptShownField);
    else {
        MENUenableCommand(ref, PRPoptShownField, m.shownFieldEnabled);
        MENUcheckCommand(ref, PRPoptShownField, m.shownFieldTicked);
    }
    const int32_t command = trackMenu(ref, FLDgetHwnd(&g), at);
    if (command && PRPlineCommand(g.grid, g.grid.menuLine, command, classKind))
        PRPwindowRedrawLine(g.grid.menuLine, false);
    return command;
}

int32_t windowMenu(PRPgridField& g, qpoint at)
{
    qmenuref ref;
    MENUloadBuiltin(ref, PRPmenuWindow, PRPmenuWindowText);
    const PRPgrid& grid = g.grid;
    const std::pair<int, bool> ticks[] = {{PRPcmdFreeze, grid.frozen},      {PRPoptTooltips, grid.tooltips},
                                          {PRPoptSorted, grid.sorted},       {PRPoptShowRuntime, grid.showRuntime},
                                          {PRPoptTabStrip, grid.tabStrip}};
    for (const auto& [command, on] : ticks)
        MENUcheckCommand(ref, command, on);
    for (int command : {PRPoptShowRuntime, PRPcmdCopy, PRPcmdPaste})
        MENUenableCommand(ref, command, PRPcommandEnabled(command));
    const int32_t command = trackMenu(ref, FLDgetHwnd(&g), at);
    if (command)
        PRPcommand(command);
    return command;
}

// The property's own popup editor (colour, pattern, line style...) under its value cell: what
// the cell asked for when it has no list of choices. The popup reads the value when it opens.
bool openPropertyPopup(PRPgridField& g, os::Win win, const os::Rect& lineRect)
{
    const PRPpopupRequest& request = g.cell.lastRequest;
    POPfactory factory = request.id ? POPfactoryOf(request.id) : nullptr;
    if (!factory)
        return false;
    static fldval shown;
    PRPgetValue(shown, g.grid, request.id, request.owner, nullptr);
    qpoint corner{int32_t(g.grid.split + 1), lineRect.bottom};
    WNDmapWindowPoint(win, 0, &corner);
    qpropedit record;
    record.propertyId = request.id;
    record.row = request.owner;
    record.value = &shown;
    record.x = int16_t(corner.x);
    record.y = int16_t(corner.y);
    record.inspector = &g.grid;
    // The library of the inspected object, for popups that list what it holds.
    if (!g.grid.entries.empty())
        if (auto* library = static_cast<tqappfile*>(g.grid.entries.front().context.owner);
            libfile::isRegistered(library))
            record.library = library;
    return POPopenEditor(record, factory, true) != 0;
}

}  // namespace

int PRPgridField::contextMenu(qpoint point)
{
    const int line = lineAt(point.y);
    return line ? lineMenu(*this, line, point) : windowMenu(*this, point);
}

// ---- the grid field

PRPgridField::PRPgridField(const FLDCREATE* record, PRPgrid& g) : fldbasic(record), grid(g), cell(g)
{
    grid.lineHeight = PRPlineHeight(GDIdialogFont);
}

int PRPgridField::lineAt(int32_t y) const
{
    if (y < 0 || grid.lineHeight <= 0)
        return 0;
    const int line = topLine + int(y / grid.lineHeight);
    return line >= 1 && line <= int(grid.lines.size()) ? line : 0;
}

os::Rect PRPgridField::popupRect(int32_t width) const
{
    const int32_t top = (grid.currentLine - topLine + 1) * grid.lineHeight;
    return os::Rect{grid.split, top, width, top + cell.popup.height};
}

os::Rect PRPgridField::expandedRect(int32_t width) const
{
    const int32_t top = (grid.currentLine - topLine) * grid.lineHeight;
    const int lines = cell.expanded ? cell.expanded->lines : 1;
    return os::Rect{grid.split + 1, top, width, top + lines * (grid.lineHeight - 2) + 10};
}

void PRPgridField::measureEntry(int32_t width)
{
    cell.entryWidth = width - grid.split - 1 - (cell.placement.dropButton ? 18 : 0);
    cell.textWidth = measure(cell.entry.text);
}

void PRPgridField::redrawAll()
{
    if (os::Win win = FLDgetHwnd(this))
        WNDinvalidateRect(win, nullptr);
}

int PRPgridField::shownLines() const
{
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    return std::max(1, int((client.bottom - client.top) / std::max(1, grid.lineHeight)));
}

void PRPgridField::syncScrollBar()
{
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    const int lines = int(grid.lines.size());
    const bool needed = lines > shownLines();
    // Showing or hiding the bar changes the width, not the height, so the lines that fit stay.
    if (needed != ((os::winStyle(win) & os::ws::vScroll) != 0))
        os::scrollShow(win, os::bar::vert, needed);
    const int shown = shownLines();
    topLine = std::clamp(topLine, 1, std::max(1, lines - shown + 1));
    if (!needed)
        return;
    os::ScrollInfo info;
    info.min = 0;
    info.max = lines - 1;
    info.page = shown;
    info.pos = topLine - 1;
    os::scrollSetInfo(win, os::bar::vert, info, true);
}

bool PRPgridField::scroll(os::Win win, uint32_t message, int code, int32_t position, bool report)
{
    if (message != FLDmVScroll)
        return fldbasic::scroll(win, message, code, position, report);
    const int shown = shownLines();
    const int last = std::max(1, int(grid.lines.size()) - shown + 1);
    int next = topLine;
    switch (code) {
    case os::sb::lineUp: next = topLine - 1; break;
    case os::sb::lineDown: next = topLine + 1; break;
    case os::sb::pageUp: next = topLine - shown; break;
    case os::sb::pageDown: next = topLine + shown; break;
    case os::sb::thumbPosition:
    case os::sb::thumbTrack: next = position + 1; break;
    case os::sb::top: next = 1; break;
    case os::sb::bottom: next = last; break;
    default: return true;
    }
    next = std::clamp(next, 1, last);
    if (next != topLine) {
        topLine = next;
        syncScrollBar();
        redrawAll();
    }
    return true;
}

intptr_t PRPgridField::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The tooltip of a line is its property's description, over the line (option 1204).
    if (message == FLDmTooltip && wp == FLDtipAsked && lp) {
        auto* tip = reinterpret_cast<FLDtipRequest*>(lp);
        const int line = grid.tooltips ? lineAt(tip->y) : 0;
        const std::string text = line ? PRPtooltipText(grid, line) : std::string();
        if (!text.empty()) {
            qrect client;
            WNDgetClientRect(win, &client);
            const int32_t top = (line - topLine) * grid.lineHeight;
            tip->text = text;
            tip->left = client.left, tip->top = top, tip->right = client.right, tip->bottom = top + grid.lineHeight - 1;
            tip->ready = true;
        }
        return 0;
    }
    // The pause in typing a calculation is over: the names that may follow are offered.
    if (message == FLDmTimer && wp == PRPtypeAheadTimer) {
        os::timerKill(win, PRPtypeAheadTimer);
        if (PRPopenTypeAhead(cell))
            redrawAll();
        return 0;
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

bool PRPgridField::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return false;
    // The lines change by many roads (a tab, a selection, a refill): the bar follows them here.
    syncScrollBar();
    qrect client;
    WNDgetClientRect(win, &client);
    const int32_t width = client.right - client.left;
    for (int32_t y = 0, line = topLine; y < client.bottom; y += grid.lineHeight, ++line) {
        const os::Rect r{0, y, width, y + grid.lineHeight};
        if (line == grid.currentLine && line == cell.line)
            PRPcellPaint(*ps.dc, cell, r, GDIdialogFont);
        else
            PRPdrawLine(*ps.dc, grid, line, r, GDIdialogFont);
    }
    // What lies over the lines: the open pop-up list and the expanded editor.
    if (cell.popup.open)
        paintPopup(*ps.dc, cell, popupRect(width), grid.lineHeight);
    if (cell.expanded && cell.expanded->open)
        paintExpanded(*ps.dc, *cell.expanded, expandedRect(width), grid.lineHeight - 2);
    // The split line follows the mouse while it is dragged, drawn in the inverting mode.
    if (drag.capturing) {
        const int old = ps.dc->setRop2(10);
        ps.dc->moveTo(drag.x, 0);
        ps.dc->lineTo(drag.x, client.bottom);
        ps.dc->setRop2(old);
    }
    return true;
}

bool PRPgridField::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (win != FLDgetHwnd(this))
        return fldbasic::mouseEvent(win, message, key, point, flag);
    qrect client;
    WNDgetClientRect(win, &client);
    const int32_t width = client.right - client.left, height = client.bottom - client.top;
    int32_t redrawFrom = -1;
    const int kind = message == FLDmMouseMove                                ? PRPmouseMove
                     : message == FLDmLeftDown || message == FLDmLeftDouble ? PRPmousePress
                     : message == FLDmLeftUp                                 ? PRPmouseRelease
                                                                             : 0;
    // The open pop-up list takes a click inside it; a click elsewhere closes it.
    if (cell.popup.open && message == FLDmLeftDown) {
        const os::Rect list = popupRect(width);
        if (list.contains(point.x, point.y)) {
            const int32_t step = grid.lineHeight + (grid.lineHeight & 1);
            const int first = std::max(1, cell.popup.current - PRPpopupShownLines + 1);
            PRPpopupListMouse(cell, first + int((point.y - list.top - 1) / step));
        } else
            PRPpopupListClosed(cell);
        redrawAll();
        return true;
    }
    // A click beside the expanded editor leaves it, committing its text.
    if (cell.expanded && message == FLDmLeftDown && !expandedRect(width).contains(point.x, point.y)) {
        if (PRPexpandedWindowEvent(*cell.expanded, PRPeventLeave, false)) {
            PRPexpandedClosed(cell);
            PRPcellRefresh(cell, false);
        }
        redrawAll();
        return true;
    }
    if (kind == PRPmousePress && message == FLDmLeftDown && grid.ignoreNextClick) {
        grid.ignoreNextClick = false;
        return true;
    }
    if (kind && PRPgridMouse(grid, drag, kind, point.x, point.y, width, height, cursor, redrawFrom)) {
        if (kind == PRPmousePress)
            WNDsetCapture(win, 1);
        if (drag.capturing)
            redrawAll();
        if (kind == PRPmouseRelease) {
            WNDreleaseCapture(1);
            redrawAll();
        }
        return true;
    }
    if (message == FLDmLeftDown || message == FLDmLeftDouble) {
        const int line = lineAt(point.y);
        if (!line)
            return true;
        // The current line's cell takes what lands on its fields and its drop button.
        if (line == grid.currentLine && line == cell.line) {
            const os::Rect lineRect = PRPlineRect(line - topLine + 1, width, grid.lineHeight);
            measureEntry(width);
            const int answer = PRPcellMouse(cell, message == FLDmLeftDouble ? PRPmouseDouble : PRPmousePress,
                                            point.x, point.y, lineRect);
            if (answer == PRPmouseOwnPopup)
                openPropertyPopup(*this, win, lineRect);
            if (answer != PRPmouseToGrid) {
                redrawAll();
                return true;
            }
        } else if (message == FLDmLeftDown || line != grid.currentLine) {
            grid.currentLine = line;
            PRPsetCurrentRowEditor(cell, true);
        }
        redrawAll();
        return true;
    }
    if (message == FLDmRightDown) {
        contextMenu(point);
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

bool PRPgridField::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || !PRPlineRow(grid, grid.currentLine))
        return fldbasic::keyEvent(win, message, key, flag);
    if (cell.line != grid.currentLine)
        PRPsetCurrentRowEditor(cell, true);
    qrect area;
    WNDgetClientRect(win, &area);
    // The expanded editor takes every key while it is open.
    if (cell.expanded) {
        cell.expanded->entry = PRPrect{0, 0, area.right - grid.split - 2, 0};
        PRPexpandedKey(*cell.expanded, keyOf(key), grid.lineHeight - 2, measure);
        if (!cell.expanded->open) {
            PRPexpandedClosed(cell);
            grid.refresh = true;
            PRPcellRefresh(cell, false);
        }
        redrawAll();
        return true;
    }
    measureEntry(area.right - area.left);
    if (PRPcellKey(cell, keyOf(key), true)) {
        // Each key of a calculation starts the pause again, or ends the offer of names.
        if (const int pause = cell.popup.open ? 0 : PRPtypeAheadPause(cell))
            os::timerSet(win, PRPtypeAheadTimer, uint32_t(pause));
        else if (!cell.popup.open)
            os::timerKill(win, PRPtypeAheadTimer);
        if (cell.expanded) {
            cell.expanded->entry = PRPrect{0, 0, area.right - grid.split - 2, 0};
            cell.expanded->layout(grid.lineHeight - 2, measure);
        }
        // The current line stays in view.
        qrect client;
        WNDgetClientRect(win, &client);
        const int shown = std::max(1, int((client.bottom - client.top) / std::max(1, grid.lineHeight)));
        if (grid.currentLine < topLine)
            topLine = grid.currentLine;
        else if (grid.currentLine >= topLine + shown)
            topLine = grid.currentLine - shown + 1;
        syncScrollBar();
        redrawAll();
        return true;
    }
    return fldbasic::keyEvent(win, message, key, flag);
}

// ---- the window

PRPwindow::~PRPwindow()
{
    // The window went (closed by the developer, say): the inspector is closed with it.
    // The grid field (and its cell editor) goes before the model it shows.
    if (gridField && FLDisField(gridField))
        delete gridField;
    gridField = nullptr;
    if (theWindow().root == this) {
        theWindow() = openWindow{};
        PRPforgetGrid();
    }
}

void PRPwindow::activate(bool on)
{
    fldDialogWindow::activate(on);
    PRPgrid* grid = gridField ? &gridField->grid : nullptr;
    if (on && grid && grid->runtime && !grid->entries.empty() && grid->entries.front().field &&
        !FLDisField(grid->entries.front().field))
        PRPdetach(grid->inspected);
}

void PRPwindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    fldtpane* pane = tabPane ? TPANEof(tabPane) : nullptr;
    if (pane && child == tabPane && event.code == FLDevTabChanging && gridField && !showingTabs)
        PRPpageShown(*this, pane->eventTab);
    fldDialogWindow::handleChildEvent(child, event, result);
}

void PRPpageShown(PRPwindow& w, int tab)
{
    PRPgridField* g = w.gridField;
    if (!g || tab < 1 || tab > int(g->grid.tabs.size()))
        return;
    PRPcommitPending(g->cell);
    PRPfillTabLines(g->grid, tab);
    g->topLine = 1;
    PRPsetCurrentRowEditor(g->cell, true);
    // The pane shows its new page after this: the grid lying over it stays in front.
    if (os::Win win = FLDgetHwnd(g))
        WNDbringWindowToTop(win);
    g->redrawAll();
}

namespace {

// The tab pane under the grid: a click on its strip draws the pane again, its page area too, which
// covered the grid lying over that area until something else redrew it; the grid is drawn again
// over it.
class PRPtabPane : public fldtpane {
public:
    PRPtabPane(const FLDCREATE* record, PRPwindow& window) : fldtpane(record), window_(window) {}
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        const bool done = fldtpane::mouseEvent(win, message, key, point, flag);
        if ((message == FLDmLeftDown || message == FLDmLeftUp) && window_.gridField) {
            if (os::Win grid = FLDgetHwnd(window_.gridField))
                WNDbringWindowToTop(grid);
            window_.gridField->redrawAll();
        }
        return done;
    }

private:
    PRPwindow& window_;
};

}  // namespace

xwnd* PRPopenInspectorWindow(PRPgrid& grid)
{
    if (xwnd* o = liveObject()) {
        XWNDbringToFront(o, 1, 0);
        return o;
    }
    if (!APPshell().frame)
        return nullptr;
    FLDCREATE rec;
    auto* root = new PRPwindow(&rec);
    xwnd* o = WNDopenDialog(root, PRPwindowTemplate);
    if (!o) {
        str15 source(PRPerrSource, STRtagInternal);
        ERRreportNoLocation(true, PRPerrNoWindow, &source);
        return nullptr;
    }
    // The window's template fields are made with the window.
    o->id = PRPwindowId;
    root->statusBar = WNDfieldByNumber(root, PRPfieldStatusBar);
    // The template's field 1 gives the place of the tab pane.
    qrect pane{0, 0, 250, 380};
    if (fldbasic* place = WNDfieldByNumber(root, PRPfieldTabPane)) {
        FLDgetRectInParent(place, pane);
        delete place;
    }
    FLDCREATE t;
    t.initFromParent(root, nullptr);
    t.kind = FLDkindTabPane;
    t.number = PRPfieldTabPane;
    t.rect = pane;
    t.style |= FLDstyleVisible;
    auto* tabs = new PRPtabPane(&t, *root);
    tabs->setDefaults();
    tabs->createWindow(t);
    root->tabPane = tabs;
    // The pane and the grid over it take the window's width and height, whatever size it opens at.
    WNDsetFloat(tabs->fieldWindow, followRightAndBottom);
    // The grid lies over the pane's page area: below its strip, above the status bar.
    FLDCREATE g;
    g.initFromParent(root, nullptr);
    g.number = PRPfieldGrid;
    root->paneRect = pane;
    g.rect = qrect{pane.left, pane.top + root->stripHeight, pane.right, pane.bottom};
    g.style |= FLDstyleVisible;
    root->gridField = new PRPgridField(&g, grid);
    root->gridField->setDefaults();
    root->gridField->createWindow(g);
    WNDsetFloat(root->gridField->fieldWindow, followRightAndBottom);
    theWindow() = openWindow{o, o->serial, root};
    // Where it was saved, else a strip at the right of the work area.
    const qrect work = WNDworkArea();
    PRPwindowRect r = PRPdefaultWindowRect(PRPwindowRect{work.left, work.top, work.right, work.bottom});
    PRPloadWindowRect(r);
    const qrect place{r.left, r.top, r.right, r.bottom};
    XWNDsetRect(o, &place);
    PRPwindowChanged();
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(root, true, true, true);
    // Opened over the design window it shows, it would hide that window's fields.
    WINSTplaceFrontDesignClearOfInspector();
    return o;
}

void PRPcloseInspectorWindow()
{
    xwnd* o = liveObject();
    PRPwindow* root = theWindow().root;
    theWindow() = openWindow{};
    if (root && o) {
        if (root->gridField && FLDisField(root->gridField))
            delete root->gridField;
        root->gridField = nullptr;
        XWNDclose(o, 1, 0);
    }
}

PRPwindow* PRPinspectorWindow() { return liveObject() ? theWindow().root : nullptr; }

void PRPwindowChanged()
{
    PRPwindow* w = PRPinspectorWindow();
    if (!w || !w->gridField)
        return;
    showTabs(*w);
    showTitle(*w);
    layoutGrid(*w);
    PRPgridField& g = *w->gridField;
    if (g.cell.line != g.grid.currentLine || g.grid.refresh)
        PRPsetCurrentRowEditor(g.cell, true);
    if (g.grid.currentLine < g.topLine)
        g.topLine = std::max(1, g.grid.currentLine);
    g.syncScrollBar();
    g.redrawAll();
}

void PRPwindowRedrawLine(int line, bool immediate)
{
    PRPwindow* w = PRPinspectorWindow();
    if (!w || !w->gridField)
        return;
    PRPgridField& g = *w->gridField;
    if (line == 0 || line == g.grid.currentLine)
        PRPcellRefresh(g.cell, false);
    g.redrawAll();
    if (immediate)
        if (os::Win win = FLDgetHwnd(&g))
            WNDupdateWindow(win);
}

void PRPwindowStatus(const strxxx& text)
{
    PRPwindow* w = PRPinspectorWindow();
    if (w && w->statusBar)
        FLDsetText(w->statusBar, STRtagInternal, text.chars(), text.length(), true);
}

bool PRPcurrentWindowRect(PRPwindowRect& out)
{
    xwnd* o = liveObject();
    if (!o)
        return false;
    qrect r;
    XWNDgetWindowRect(o, r);
    out = PRPwindowRect{r.left, r.top, r.right, r.bottom};
    return true;
}
