// menus/popup: popup windows of menus, their tracking loop, and the frame's menu bar.
//
// The tracker owns the open levels (one popup window per open menu, the first level first) for
// as long as MENUtrackPopup runs; the window procedure only paints the level it belongs to. The
// loop takes every mouse and key message itself and dispatches the rest, so painting and timers
// go on while a menu is open.
#include "menus/popup.h"
#include "menus/services.h"

#include <algorithm>
#include <map>

#include "core/keys.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "menus/menubar.h"
#include "menus/menunums.h"
#include "menus/menustates.h"
#include "os/display.h"
#include "os/input.h"
#include "os/menubar.h"
#include "os/objects.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/mainloop.h"
#include "platform/shell.h"
#include "platform/wndcursor.h"
#include "platform/xwnd.h"
#include "menus/ownerdraw.h"
#include "platform/wobproc.h"

namespace {

constexpr const char* popupClass = "zarvoMenuPopup";

struct Row {
    int line = 0;  // line index in the menu
    int32_t top = 0, bottom = 0;
};

struct Level {
    int16_t slot = 0;
    os::Win win = 0;
    int hot = 0;  // row index + 1; 0: none
    std::vector<Row> rows;
    bool list = false;  // the scrolling list of a menu taller than the screen
    int32_t scrollTop = 0, height = 0;
};

struct Tracker {
    std::vector<Level> levels;
    bool done = false;
    uint16_t chosen = 0;
    qkey chosenWith;  // the modifiers held when the line was chosen
    int step = 0;  // -1 or 1: the previous or next bar menu asked for with Left or Right
    bool fromBar = false;
    bool pressedInside = false;
    bool outsideClick = false;
    os::Point outsidePoint{};
    uint16_t helpItem = 0;  // F1 on this line: its help opens once the popup is closed
    int16_t helpParent = 0, helpMenu = 0;  // F1 on a cascading line: the menu it opens, and its parent
    os::Win barWin = 0;  // the window whose own bar opened the menu: it sees the mouse moves
    // The frame's bar that opened the menu: its titles (screen coordinates), the open one, and the
    // one the pointer moved onto (-1: none).
    std::vector<os::Rect> frameTitles;
    int frameOpen = -1, frameSwitch = -1;
};

Tracker* tracker = nullptr;

// F1 closed the popup: the help of its line, or of the cascading line's menu; false when none was
// asked for.
bool showAskedHelp(const Tracker& t)
{
    if (t.helpItem)
        MENUshowLineHelp(t.helpItem);
    else if (t.helpMenu)
        MENUshowMenuHelp(t.helpParent, t.helpMenu);
    return t.helpItem || t.helpMenu;
}

int32_t rowHeight()
{
    int32_t h = GDIfontHeight(&GDImenuFont);
    return std::max<int32_t>(h + 6, 18);
}

void fill(os::Dc& dc, const os::Rect& r, os::Color c)
{
    os::Handle brush = os::createSolidBrush(c);
    dc.fillRect(r, brush);
    os::deleteObject(brush);
}

std::string visibleText(const std::string& text)
{
    std::string out;
    std::string part = text.substr(0, text.find('\t'));
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '&' && i + 1 < part.size())
            ++i;
        else if (part[i] == '&')
            continue;
        out += part[i];
    }
    return out;
}

qmenu* menuOf(const Level& l) { return MENUinSlot(l.slot); }
const qmenuline* lineOf(const Level& l, int row)
{
    qmenu* m = menuOf(l);
    if (!m || row < 1 || row > int(l.rows.size()))
        return nullptr;
    return &m->lines[size_t(l.rows[size_t(row - 1)].line)];
}

bool choosable(const Level& l, int row)
{
    const qmenuline* line = lineOf(l, row);
    return line && !line->separator && line->enabled();
}

Level* levelOfWindow(os::Win win)
{
    if (!tracker)
        return nullptr;
    for (Level& l : tracker->levels)
        if (l.win == win)
            return &l;
    return nullptr;
}

void drawLevel(const Level& l, os::Dc& dc, const os::Rect& client)
{
    qmenu* m = menuOf(l);
    fill(dc, client, os::sysColor(os::sys::menu));
    os::Handle frame = os::createSolidBrush(os::sysColor(os::sys::btnShadow));
    dc.frameRect(client, frame);
    os::deleteObject(frame);
    if (!m)
        return;
    dc.setBkMode(os::BkTransparent);
    int32_t textTop = (rowHeight() - GDIfontHeight(&GDImenuFont)) / 2;
    for (size_t i = 0; i < l.rows.size(); ++i) {
        const Row& row = l.rows[i];
        const qmenuline& line = m->lines[size_t(row.line)];
        os::Rect r{1, row.top - l.scrollTop, client.right - 1, row.bottom - l.scrollTop};
        if (r.bottom <= 0 || r.top >= client.bottom)
            continue;
        bool hot = l.hot == int(i) + 1;
        if (!l.list) {
            MENUdrawRecord item{line.itemId, &dc, r, hot};
            MENUownerDraw(l.win, os::msg::drawItem, 0, reinterpret_cast<intptr_t>(&item));
            continue;
        }
        // The scrolling list: the text alone, the checked line shown selected.
        bool selected = hot || line.checked;
        if (selected)
            fill(dc, r, os::sysColor(os::sys::highlight));
        dc.setTextColor(!line.enabled()  ? os::sysColor(os::sys::grayText)
                        : selected       ? os::sysColor(os::sys::highlightText)
                                         : os::sysColor(os::sys::menuText));
        os::Handle font = GDIcreateFont(&GDImenuFont, uint8_t(GDImenuFontStyle | line.style));
        os::Handle old = dc.selectObject(font);
        std::string text = visibleText(line.text);
        GDIdrawText(&dc, 4, r.top + textTop, text.data(), uint16_t(text.size()), 0);
        dc.selectObject(old);
        GDIdeleteObject(font);
    }
    if (l.list) {
        // The scroll position as a thumb in a strip at the right edge.
        int32_t total = l.rows.empty() ? 1 : l.rows.back().bottom;
        int32_t strip = GDIscrollBarWidth > 0 ? GDIscrollBarWidth : 16;
        os::Rect bar{client.right - 1 - strip, 1, client.right - 1, client.bottom - 1};
        fill(dc, bar, os::sysColor(os::sys::scrollBar));
        int32_t span = bar.height();
        int32_t thumbTop = bar.top + int32_t(int64_t(span) * l.scrollTop / std::max(total, 1));
        int32_t thumbHeight = std::max<int32_t>(8, int32_t(int64_t(span) * l.height / std::max(total, 1)));
        fill(dc, os::Rect{bar.left + 1, thumbTop, bar.right - 1, std::min(bar.bottom, thumbTop + thumbHeight)},
             os::sysColor(os::sys::btnFace));
    }
}

intptr_t popupProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    switch (id) {
    case os::msg::paint: {
        os::PaintInfo info;
        if (os::Dc* dc = os::paintBegin(win, info)) {
            os::Rect client;
            os::winClientRect(win, client);
            if (Level* l = levelOfWindow(win))
                drawLevel(*l, *dc, client);
            os::paintEnd(win, info);
        }
        return 0;
    }
    case os::msg::eraseBkgnd: return 1;
    case os::msg::mouseActivate: return os::ma::noActivate;
    default: return os::winDefProc(win, id, wp, lp);
    }
}

void registerClass()
{
    static bool done = false;
    os::ClassInfo existing;
    if (done && os::classFind(popupClass, existing))
        return;
    os::ClassInfo info;
    info.name = popupClass;
    info.style = os::cs::saveBits;
    info.proc = popupProc;
    if (!os::classFind(popupClass, existing))
        os::classRegister(info);
    done = true;
}

void layoutRows(Level& l, const qmenu& m)
{
    int32_t y = 1, h = rowHeight();
    l.rows.clear();
    for (int i = 1; i <= m.lineCount(); ++i) {
        const qmenuline& line = m.lines[size_t(i)];
        if (!line.place())
            continue;
        if (l.list && (line.separator || line.text.empty()))
            continue;
        int32_t rh = h;
        if (!l.list) {
            MENUmeasureRecord item{line.itemId};
            MENUownerDraw(l.win, os::msg::measureItem, 0, reinterpret_cast<intptr_t>(&item));
            rh = item.height;
        }
        l.rows.push_back(Row{i, y, y + rh});
        y += rh;
    }
}

int32_t menuWidth(const qmenu& m, bool list)
{
    if (list)
        return m.widestText + MENUlistExtraWidth + (GDIscrollBarWidth > 0 ? GDIscrollBarWidth : 16) + 2;
    int32_t widest = MENUitemWidth(m, 0);
    for (int i = 1; i <= m.lineCount(); ++i)
        if (m.lines[size_t(i)].place()) {
            MENUmeasureRecord item{m.lines[size_t(i)].itemId};
            MENUownerDraw(0, os::msg::measureItem, 0, reinterpret_cast<intptr_t>(&item));
            widest = std::max(widest, item.width);
        }
    return widest + 2;  // and the frame
}

// Opens a level for a menu at a screen point (the top left corner, moved to stay on screen).
bool openLevel(int16_t slot, int32_t x, int32_t y, bool list, bool alignRight, bool alignBottom, bool forField)
{
    qmenu* m = MENUinSlot(slot);
    if (!m || !tracker)
        return false;
    // The Window menu lists the windows open now; the Tools menu's lines are enabled by what is
    // open now (a library, for the data tools).
    if (m->builtin == MENUwindow || m->builtin == MENUtools) {
        MENUrebuild(qmenuref{slot});
        if (!(m = MENUinSlot(slot)))
            return false;
    }
    registerClass();
    Level l;
    l.slot = slot;
    l.list = list;
    layoutRows(l, *m);
    os::Rect screen = os::displayRect();
    int32_t width = menuWidth(*m, list);
    int32_t height = l.rows.empty() ? 2 + rowHeight() / 2 : l.rows.back().bottom + 1;
    if (list) {
        if (!forField) {
            x += MENUlistOffset;
            y -= MENUlistHeight / 2;
        }
        l.height = MENUlistHeight;
        height = MENUlistHeight;
    }
    if (alignRight)
        x -= width;
    if (alignBottom)
        y -= height;
    x = std::clamp(x, screen.left, std::max(screen.left, screen.right - width));
    y = std::clamp(y, screen.top, std::max(screen.top, screen.bottom - height));
    if (!list)
        l.height = height;
    os::CreateInfo ci;
    ci.className = popupClass;
    ci.style = os::ws::popup;
    ci.exStyle = os::wsx::topmost | os::wsx::toolWindow;
    ci.x = x, ci.y = y, ci.width = width, ci.height = height;
    l.win = os::winCreate(ci);
    if (!l.win)
        return false;
    tracker->levels.push_back(l);
    os::winShow(l.win, os::show::showNA);
    os::winUpdate(l.win);
    return true;
}

void closeLevelsFrom(size_t first)
{
    while (tracker && tracker->levels.size() > first) {
        os::winDestroy(tracker->levels.back().win);
        tracker->levels.pop_back();
    }
}

void redraw(const Level& l) { os::winInvalidateRect(l.win, nullptr, false); }

void keepVisible(Level& l)
{
    if (!l.list || l.hot < 1)
        return;
    const Row& row = l.rows[size_t(l.hot - 1)];
    if (row.top - 1 < l.scrollTop)
        l.scrollTop = row.top - 1;
    else if (row.bottom + 1 > l.scrollTop + l.height)
        l.scrollTop = row.bottom + 1 - l.height;
}

void setHot(Level& l, int row)
{
    if (l.hot == row)
        return;
    l.hot = row;
    keepVisible(l);
    redraw(l);
    if (const qmenuline* line = lineOf(l, row))
        MENUshowStatusHelp(line->itemId);
}

void choose(const Level& l, int row)
{
    if (const qmenuline* line = lineOf(l, row)) {
        tracker->chosen = line->itemId;
        // As the click or key that chose it had them: Shift may be let go before the menu closes.
        tracker->chosenWith = qkey::qkeyVirtual(0, false, false, false);
        tracker->chosenWith.addModifiers(true);
        tracker->done = true;
    }
}

// Opens the cascade of a level's hot line; with keys, its first choosable line is highlighted.
void openCascade(size_t index, bool fromKeys)
{
    Level& l = tracker->levels[index];
    const qmenuline* line = lineOf(l, l.hot);
    qmenu* sub = line ? MENUinSlot(line->submenu) : nullptr;
    if (!sub || !line->enabled())
        return;
    closeLevelsFrom(index + 1);
    os::Rect r;
    os::winRect(tracker->levels[index].win, r);
    const Row& row = tracker->levels[index].rows[size_t(tracker->levels[index].hot - 1)];
    int32_t width = menuWidth(*sub, false);
    os::Rect screen = os::displayRect();
    bool left = r.right + width > screen.right;
    if (!openLevel(sub->slot(), left ? r.left : r.right - 2, r.top + row.top - 1, false, left, false, false))
        return;
    if (fromKeys) {
        Level& child = tracker->levels.back();
        for (int i = 1; i <= int(child.rows.size()); ++i)
            if (choosable(child, i)) {
                setHot(child, i);
                break;
            }
    }
}

void moveHot(Level& l, int direction)
{
    int n = int(l.rows.size());
    if (n == 0)
        return;
    int row = l.hot;
    for (int k = 0; k < n; ++k) {
        row += direction;
        if (row < 1)
            row = n;
        if (row > n)
            row = 1;
        if (choosable(l, row) || (lineOf(l, row) && lineOf(l, row)->submenu && lineOf(l, row)->enabled())) {
            setHot(l, row);
            return;
        }
    }
}

// The level and row under a screen point: false when the point is on no level.
bool hitLevel(os::Point screen, size_t& index, int& row)
{
    for (size_t i = tracker->levels.size(); i-- > 0;) {
        Level& l = tracker->levels[i];
        os::Rect r;
        if (!os::winRect(l.win, r) || !r.contains(screen.x, screen.y))
            continue;
        index = i;
        row = 0;
        int32_t y = screen.y - r.top + l.scrollTop;
        for (size_t k = 0; k < l.rows.size(); ++k)
            if (y >= l.rows[k].top && y < l.rows[k].bottom)
                row = int(k) + 1;
        return true;
    }
    return false;
}

void onMouse(const os::Msg& m)
{
    bool nonClient = m.id >= os::msg::ncMouseMove && m.id <= os::msg::ncMButtonDblClk;
    os::Point p = os::pointFromLong(m.lp);
    os::Point screen = nonClient ? p : os::winClientToScreen(m.win, p);
    uint32_t id = nonClient ? m.id - os::msg::ncMouseMove + os::msg::mouseMove : m.id;
    size_t index = 0;
    int row = 0;
    bool inside = hitLevel(screen, index, row);
    switch (id) {
    case os::msg::mouseMove:
        if (!inside) {
            // A menu opened from a window's bar lets the bar see the mouse, so that moving onto
            // another title opens that one's menu; other windows see nothing while it is open.
            if (tracker->barWin && os::winFromPoint(screen) == tracker->barWin)
                os::msgSend(tracker->barWin, os::msg::mouseMove, m.wp,
                            os::longFromPoint(os::winScreenToClient(tracker->barWin, screen)));
            for (size_t t = 0; t < tracker->frameTitles.size(); ++t)
                if (int(t) != tracker->frameOpen && tracker->frameTitles[t].contains(screen.x, screen.y)) {
                    tracker->frameSwitch = int(t);
                    tracker->done = true;
                }
            return;
        }
        closeLevelsFrom(index + 1);
        if (row && lineOf(tracker->levels[index], row) && !lineOf(tracker->levels[index], row)->separator) {
            setHot(tracker->levels[index], row);
            openCascade(index, false);
        }
        return;
    case os::msg::lButtonDown:
    case os::msg::rButtonDown:
        if (!inside) {
            tracker->outsideClick = true;
            tracker->outsidePoint = screen;
            tracker->done = true;
        } else {
            tracker->pressedInside = true;
        }
        return;
    case os::msg::lButtonUp:
        if (inside && row && choosable(tracker->levels[index], row) &&
            !lineOf(tracker->levels[index], row)->submenu)
            choose(tracker->levels[index], row);
        return;
    case os::msg::mouseWheel:  // the wheel scrolls a list
        if (inside && tracker->levels[index].list) {
            Level& l = tracker->levels[index];
            int32_t total = l.rows.empty() ? 0 : l.rows.back().bottom + 1;
            l.scrollTop = std::clamp<int32_t>(l.scrollTop - int16_t(os::hiWord(m.wp)) / 120 * rowHeight() * 3, 0,
                                              std::max(0, total - l.height));
            redraw(l);
        }
        return;
    default: return;
    }
}

void onKey(const os::Msg& m)
{
    Level& l = tracker->levels.back();
    size_t index = tracker->levels.size() - 1;
    if (m.id == os::msg::character || m.id == os::msg::sysChar) {
        qmenu* menu = menuOf(l);
        const int32_t answer =
            int32_t(MENUownerDraw(l.win, os::msg::menuChar, (m.wp & 0xFF) | uintptr_t(MENUcharFromPopup) << 16, l.slot));
        if (answer < MENUcharExecute)
            return;
        // The answer counts the menu's shown lines; find the row of that line.
        int wanted = answer - MENUcharExecute, n = 0, lineIndex = 0;
        for (int i = 1; i <= menu->lineCount() && !lineIndex; ++i)
            if (menu->lines[size_t(i)].place() && n++ == wanted)
                lineIndex = i;
        for (int row = 1; row <= int(l.rows.size()); ++row) {
            if (l.rows[size_t(row - 1)].line != lineIndex)
                continue;
            setHot(l, row);
            if (lineOf(l, row)->submenu)
                openCascade(index, true);
            else
                choose(l, row);
            return;
        }
        return;
    }
    if (m.id != os::msg::keyDown && m.id != os::msg::sysKeyDown)
        return;
    switch (int(m.wp)) {
    case os::vk::down: moveHot(l, 1); return;
    case os::vk::up: moveHot(l, -1); return;
    case os::vk::right: {
        const qmenuline* line = lineOf(l, l.hot);
        if (line && line->submenu)
            openCascade(index, true);
        else if (tracker->fromBar) {
            tracker->step = 1;
            tracker->done = true;
        }
        return;
    }
    case os::vk::left:
        if (index > 0)
            closeLevelsFrom(index);
        else if (tracker->fromBar) {
            tracker->step = -1;
            tracker->done = true;
        }
        return;
    case os::vk::f1:
        if (const qmenuline* line = lineOf(l, l.hot)) {
            if (line->submenu) {
                tracker->helpParent = l.slot;
                tracker->helpMenu = line->submenu;
            } else {
                tracker->helpItem = line->itemId;
            }
            tracker->done = true;
        }
        return;
    case os::vk::escape:
        if (index > 0)
            closeLevelsFrom(index);
        else
            tracker->done = true;
        return;
    case os::vk::enter:
    case os::vk::space: {
        const qmenuline* line = lineOf(l, l.hot);
        if (line && line->submenu)
            openCascade(index, true);
        else if (choosable(l, l.hot))
            choose(l, l.hot);
        return;
    }
    default: return;
    }
}

bool isMouse(uint32_t id)
{
    return (id >= os::msg::mouseFirst && id <= os::msg::mouseLast) ||
           (id >= os::msg::ncMouseMove && id <= os::msg::ncMButtonDblClk);
}

// Runs the loop until a choice or a cancel: the chosen item identifier, 0 when none.
// A program serving without a user shows no menu: the loop would wait for a choice for ever.
bool nobodyToChoose() { return APPserverMode() || APPcommandLineHasServerSwitch(APPstartup().commandLine); }

void runLoop()
{
    // Clicks anywhere come to the menu, so that one outside it closes it.
    os::Win captured = tracker->levels.empty() ? 0 : tracker->levels[0].win;
    os::Win before = os::captureSet(captured);
    // The windows under the menu leave the cursor alone while it is open.
    struct CursorHold {
        bool was = RTapp().cursorHold;
        CursorHold() { RTapp().cursorHold = true; }
        ~CursorHold() { RTapp().cursorHold = was; }
    } hold;
    while (!tracker->done) {
        os::Msg m;
        if (!os::msgPeek(m)) {
            os::msgWait(50);
            continue;
        }
        if (APPendsModalLoop(m)) {  // the loop above ends the program
            tracker->done = true;
            break;
        }
        if (isMouse(m.id)) {
            onMouse(m);
            continue;
        }
        if (m.id >= os::msg::keyFirst && m.id <= os::msg::keyLast) {
            os::msgTranslate(m);
            onKey(m);
            // The key that closed the menu (Escape, or Return choosing a line) is the menu's: the
            // character its press was translated into must not reach the window under it (an
            // Escape there cancelled the window, a Return added a line in the menu editor).
            if (tracker->done)
                for (const uint32_t kind : {os::msg::character, os::msg::sysChar})
                    for (os::Msg c; os::msgPeek(c, 0, kind, kind);) {
                    }
            continue;
        }
        os::msgTranslate(m);
        os::msgDispatch(m);
    }
    if (os::captureGet() == captured) {
        os::captureRelease();
        if (before && os::winIsWindow(before))
            os::captureSet(before);
    }
}

struct BarWindow {
    os::Rect bar;        // window coordinates, as last painted
    int16_t openSlot = 0;  // the title whose menu is open
};

std::map<os::Win, BarWindow>& bars()
{
    static std::map<os::Win, BarWindow> b;
    return b;
}

std::vector<os::Rect> titleRects(const os::Rect& bar)
{
    std::vector<os::Rect> out;
    int32_t x = bar.left + 2;
    for (int16_t s : MENUbarChain()) {
        qmenu* m = MENUinSlot(s);
        std::string title = visibleText(m ? m->title : std::string());
        const MNUservices& h = MNUserviceTable();
        int32_t w = (h.measure ? h.measure(title, 0) : 0) + 16;
        out.push_back(os::Rect{x, bar.top, x + w, bar.bottom});
        x += w;
    }
    return out;
}

// The buttons of the window maximised in the frame, at the right of the bar: minimise, restore
// and close, each where its window has it (an empty rectangle where it has not).
struct CaptionBoxes {
    xwnd* window = nullptr;
    os::Rect box[3];
};
constexpr int captionKinds[3] = {os::hit::minButton, os::captionRestore, os::hit::close};
constexpr uint32_t captionCommands[3] = {os::sc::minimize, os::sc::restore, os::sc::close};

CaptionBoxes captionBoxes(const os::Rect& bar)
{
    CaptionBoxes c;
    c.window = XWNDmaximisedInFrame();
    if (!c.window)
        return c;
    const uint16_t kind = c.window->kind;
    const int32_t size = std::max<int32_t>(bar.height() - MENUcaptionBoxInset * 2, 4);
    const int32_t top = bar.top + (bar.height() - size) / 2;
    int32_t x = bar.right - MENUcaptionBoxInset;
    auto take = [&](os::Rect& r) {
        r = os::Rect{x - size, top, x, top + size};
        x -= size;
    };
    if (kind & XWNDsysMenu)
        take(c.box[2]);
    x -= MENUcaptionBoxInset;
    if (kind & XWNDmaxBox)
        take(c.box[1]);
    if (kind & XWNDminBox)
        take(c.box[0]);
    return c;
}

// The frame asks for the bar's height before the drawing layer has read the system fonts; the
// bar then takes a plain height of its own.
constexpr int32_t plainBarHeight = 20;

}  // namespace

int32_t MENUbarHeight(os::Win, int32_t) { return GDImenuBarHeight > 0 ? GDImenuBarHeight : plainBarHeight; }

void MENUpaintBar(os::Win win, os::Dc& dc, const os::Rect& bar)
{
    BarWindow& b = bars()[win];
    b.bar = bar;
    fill(dc, bar, os::sysColor(os::sys::menu));
    if (GDImenuBarHeight <= 0)
        return;  // no fonts yet to write the titles with
    std::vector<int16_t> chain = MENUbarChain();
    std::vector<os::Rect> rects = titleRects(bar);
    dc.setBkMode(os::BkTransparent);
    os::Handle font = GDIcreateFont(&GDImenuFont, GDImenuFontStyle);
    os::Handle old = dc.selectObject(font);
    int32_t textTop = (bar.height() - GDIfontHeight(&GDImenuFont)) / 2;
    for (size_t i = 0; i < chain.size(); ++i) {
        qmenu* m = MENUinSlot(chain[i]);
        if (!m)
            continue;
        bool open = b.openSlot == chain[i];
        if (open)
            fill(dc, rects[i], os::sysColor(os::sys::highlight));
        dc.setTextColor(m->barState != MENUtitleEnabled ? os::sysColor(os::sys::grayText)
                        : open                          ? os::sysColor(os::sys::highlightText)
                                                        : os::sysColor(os::sys::menuText));
        std::string title = visibleText(m->title);
        GDIdrawText(&dc, rects[i].left + 8, bar.top + textTop, title.data(), uint16_t(title.size()), 0);
    }
    dc.selectObject(old);
    GDIdeleteObject(font);
    const CaptionBoxes boxes = captionBoxes(bar);
    for (int i = 0; i < 3; ++i)
        if (!boxes.box[i].empty())
            os::drawCaptionButton(dc, boxes.box[i], captionKinds[i], false);
}

void redrawBarOf(os::Win win)
{
    os::Region none;
    os::winRedraw(win, nullptr, &none, os::redraw::frame | os::redraw::invalidate | os::redraw::noChildren |
                                           os::redraw::updateNow);
}

void MENUpressBar(os::Win win, os::Point screen, uint32_t msgId)
{
    if (msgId != os::msg::ncLButtonDown || tracker)
        return;
    auto it = bars().find(win);
    if (it == bars().end())
        return;
    os::Rect wr;
    os::winRect(win, wr);
    // The buttons of a maximised window act on that window.
    const CaptionBoxes boxes = captionBoxes(it->second.bar);
    for (int i = 0; i < 3; ++i)
        if (!boxes.box[i].empty() && boxes.box[i].contains(screen.x - wr.left, screen.y - wr.top)) {
            os::msgPost(boxes.window->window, os::msg::sysCommand, captionCommands[i], 0);
            return;
        }
    std::vector<int16_t> chain = MENUbarChain();
    std::vector<os::Rect> rects = titleRects(it->second.bar);
    int index = -1;
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(screen.x - wr.left, screen.y - wr.top))
            index = int(i);
    qevent* chosen = nullptr;
    for (int guard = 0; index >= 0 && guard < 64; ++guard) {
        qmenu* m = MENUinSlot(chain[size_t(index)]);
        if (!m || m->barState != MENUtitleEnabled)
            break;
        bars()[win].openSlot = m->slot();
        redrawBarOf(win);
        Tracker t;
        t.fromBar = true;
        for (const os::Rect& title : rects)
            t.frameTitles.push_back(os::Rect{wr.left + title.left, wr.top + title.top, wr.left + title.right,
                                             wr.top + title.bottom});
        t.frameOpen = index;
        tracker = &t;
        os::Rect r = rects[size_t(index)];
        if (openLevel(m->slot(), wr.left + r.left, wr.top + r.bottom, false, false, false, false))
            runLoop();
        closeLevelsFrom(0);
        tracker = nullptr;
        MENUendStatusHelp();
        bars()[win].openSlot = 0;
        redrawBarOf(win);
        if (showAskedHelp(t))
            break;
        if (t.chosen) {
            chosen = MENUcommandFromItem(t.chosen, t.chosenWith);
            break;
        }
        // The pointer moved onto another title: its menu opens (a disabled one ends the loop).
        if (t.frameSwitch >= 0) {
            index = t.frameSwitch;
            continue;
        }
        if (!t.step)
            break;
        // Left and Right at the first level step through the bar's enabled titles.
        int n = int(chain.size());
        for (int k = 0; k < n; ++k) {
            index = (index + t.step + n) % n;
            qmenu* next = MENUinSlot(chain[size_t(index)]);
            if (next && next->barState == MENUtitleEnabled)
                break;
        }
    }
    if (chosen)
        chosen->run();
}

void MENUcancelPopup()
{
    if (tracker)
        tracker->done = true;
}

int32_t MENUestimatedHeight(const qmenu& m)
{
    return MENUlineHeightEstimate * m.lineCount() - MENUseparatorHeightEstimate * m.separatorCount + 1;
}

bool MENUopensAsList(const qmenu& m, int32_t screenHeight)
{
    return MENUestimatedHeight(m) >= screenHeight - MENUscreenMargin;
}

namespace {

// Tracks a menu opened at a screen point until a line is chosen or the menu is left.
qevent* trackPopupAt(qmenuref ref, os::Point p, bool alignRight, bool alignBottom, bool offsetByWindowHeight,
                     os::Win win, const os::Rect* exclusion, bool forField, bool* clickedAgain)
{
    qmenu* m = MENUfromRef(ref);
    if (!m || tracker || nobodyToChoose())
        return nullptr;
    os::Rect screen = os::displayRect();
    if (p.y >= screen.bottom) {
        p.y = screen.bottom;
        alignBottom = true;
    }
    if (p.x >= screen.right) {
        p.x = screen.right;
        alignRight = true;
    }
    bool list = MENUopensAsList(*m, screen.height());
    if (list && offsetByWindowHeight && win > 1) {
        os::Rect wr;
        os::winRect(win, wr);
        p.y += wr.height();
    }
    Tracker t;
    tracker = &t;
    if (openLevel(m->slot(), p.x, p.y, list, alignRight, alignBottom, forField))
        runLoop();
    closeLevelsFrom(0);
    tracker = nullptr;
    MENUendStatusHelp();
    showAskedHelp(t);
    if (clickedAgain)
        *clickedAgain = !t.chosen && t.outsideClick && exclusion &&
                        exclusion->contains(t.outsidePoint.x, t.outsidePoint.y);
    return t.chosen ? MENUcommandFromItem(t.chosen, t.chosenWith) : nullptr;
}

}  // namespace

qevent* MENUtrackPopup(qmenuref ref, bool offsetByWindowHeight, int32_t x, int32_t y, os::Win win,
                       const os::Rect* exclusion, bool forField, bool* clickedAgain)
{
    os::Point p{x, y};
    if (win > 1)
        p = os::winClientToScreen(win, p);
    return trackPopupAt(ref, p, false, false, offsetByWindowHeight, win, exclusion, forField, clickedAgain);
}

qevent* MENUtrackPopupAt(qmenuref ref, const MENUplace& place)
{
    return trackPopupAt(ref, os::Point{place.x, place.y}, place.alignRight, place.alignBottom, false, 0, nullptr,
                        false, nullptr);
}

qevent* MENUtrackTitle(qmenuref ref, os::Win win, const os::Rect& title, int& step, bool fromKeys)
{
    step = 0;
    qmenu* m = MENUfromRef(ref);
    if (!m || tracker || nobodyToChoose())
        return nullptr;
    const os::Point below = os::winClientToScreen(win, os::Point{title.left, title.bottom});
    Tracker t;
    t.fromBar = true;
    t.barWin = win;
    tracker = &t;
    if (openLevel(m->slot(), below.x, below.y, false, false, false, false)) {
        if (fromKeys)
            moveHot(t.levels[0], 1);  // reached with the keys: the first line is highlighted
        runLoop();
    }
    closeLevelsFrom(0);
    tracker = nullptr;
    MENUendStatusHelp();
    showAskedHelp(t);
    step = t.chosen ? 0 : t.step;
    return t.chosen ? MENUcommandFromItem(t.chosen, t.chosenWith) : nullptr;
}

qevent* MENUpopupAtRect(qmenuref ref, os::Win win, const os::Rect& rect)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return nullptr;
    if (win <= 1)
        win = 0;
    if (rect.empty())
        return MENUtrackPopup(ref, false, rect.left, rect.top, win);
    os::Point below = win ? os::winClientToScreen(win, os::Point{rect.left, rect.bottom}) : os::Point{rect.left, rect.bottom};
    bool fits = below.y + MENUestimatedHeight(*m) <= os::displayRect().bottom;
    os::Rect excluded = rect;
    if (win) {
        os::Point tl = os::winClientToScreen(win, os::Point{rect.left, rect.top});
        excluded = os::Rect{tl.x, tl.y, tl.x + rect.width(), tl.y + rect.height()};
    }
    for (;;) {
        bool again = false;
        qevent* e = MENUtrackPopup(ref, false, rect.left, fits ? rect.bottom : rect.top, win, &excluded, false, &again);
        if (e || !again)
            return e;
    }
}

qevent* MENUpopupForField(qmenuref ref, os::Win win, const os::Rect& field, const os::Rect& exclusion,
                          bool* clickedAgain)
{
    if (clickedAgain)
        *clickedAgain = false;
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return nullptr;
    os::Rect onScreen = field, excluded = exclusion;
    if (win > 1) {
        const os::Point a = os::winClientToScreen(win, os::Point{field.left, field.top});
        const os::Point b = os::winClientToScreen(win, os::Point{exclusion.left, exclusion.top});
        onScreen = os::Rect{a.x, a.y, a.x + field.width(), a.y + field.height()};
        excluded = os::Rect{b.x, b.y, b.x + exclusion.width(), b.y + exclusion.height()};
    }
    const uint32_t cursor = WNDsetCursorType(MENUcursorArrow);
    // Below the field when the menu fits there on the screen, else from the field's top edge.
    const bool fits = onScreen.bottom + MENUestimatedHeight(*m) <= os::displayRect().bottom;
    bool again = false;
    qevent* chosen =
        MENUtrackPopup(ref, false, onScreen.left, fits ? onScreen.bottom : onScreen.top, 0, &excluded, true, &again);
    WNDsetCursorType(cursor);
    if (clickedAgain)
        *clickedAgain = again;
    return chosen;
}

void MENUredrawBars()
{
    for (auto it = bars().begin(); it != bars().end();) {
        if (!os::winIsWindow(it->first) || !os::winHasMenuBar(it->first)) {
            it = bars().erase(it);
            continue;
        }
        redrawBarOf(it->first);
        ++it;
    }
}

bool MENUpopupShown() { return tracker != nullptr; }
int MENUpopupLevels() { return tracker ? int(tracker->levels.size()) : 0; }
os::Win MENUpopupWindow(int level)
{
    return tracker && level >= 0 && level < int(tracker->levels.size()) ? tracker->levels[size_t(level)].win : 0;
}
int MENUpopupHot(int level)
{
    if (!tracker || level < 0 || level >= int(tracker->levels.size()))
        return 0;
    const Level& l = tracker->levels[size_t(level)];
    return l.hot ? l.rows[size_t(l.hot - 1)].line : 0;
}

bool MENUframeHasBar() { return true; }

bool MENUbarTitleRect(os::Win win, int index, os::Rect& out)
{
    auto it = bars().find(win);
    if (it == bars().end())
        return false;
    std::vector<os::Rect> rects = titleRects(it->second.bar);
    if (index < 0 || index >= int(rects.size()))
        return false;
    os::Rect wr;
    os::winRect(win, wr);
    out = rects[size_t(index)];
    out.left += wr.left, out.right += wr.left, out.top += wr.top, out.bottom += wr.top;
    return true;
}

int32_t MENUtrackCommand(qmenuref& ref, int32_t x, int32_t y, os::Win win)
{
    os::Point p{x, y};
    if (win > 1)
        p = os::winClientToScreen(win, p);
    return MENUtrackCommandAt(ref, MENUplace{p.x, p.y});
}

bool MENUtrackAndQueue(qmenuref& ref, int32_t x, int32_t y, os::Win win)
{
    qevent* chosen = MENUtrackPopup(ref, false, x, y, win);
    MENUclear(ref);
    MENUrelease(ref);
    return MENUqueueChosen(chosen);
}

bool MENUqueueChosen(qevent* chosen)
{
    if (!chosen)
        return false;
    if (qeventqueue* q = EVTmainQueue())
        q->insertAfterPending(chosen);
    else
        delete chosen;
    return true;
}

int32_t MENUtrackCommandAt(qmenuref& ref, const MENUplace& place)
{
    qevent* chosen = MENUtrackPopupAt(ref, place);
    const int32_t command = chosen ? chosen->commandId() : 0;
    delete chosen;
    MENUclear(ref);
    MENUrelease(ref);
    MENUfreeUnused();
    return command;
}

// A window object's system menu as a popup at a screen point: the system command of the chosen
// line, 0 when none.
uint32_t MENUtrackSystemMenu(os::Win, const std::vector<WOBmenuLine>& lines, os::Point screen)
{
    qmenuref ref;
    MENUcreateFresh(ref, MENUwindowSystemMenu);
    for (const WOBmenuLine& line : lines) {
        MENUappendLine(ref, int32_t(line.command), line.command ? line.text : std::string(), {}, line.enabled);
        if (line.checked)
            MENUcheckCommand(ref, int32_t(line.command), true);
    }
    return uint32_t(MENUtrackCommand(ref, screen.x, screen.y, 0));
}
