// The icon editor's window on the display: window 670 from template 669, with the canvas (field
// 10) and the page view (field 15) as fields of their own over the places the template gives
// them. The canvas draws the enlarged image and hands the mouse and keys to iconcanvas; the page
// view draws the page picture with the current position framed, selects positions and cells by
// click and moves or copies icons by drag. Menu and toolbar commands arrive as message 1031 and
// go to iconeditor::command. Without a frame window (no display) the editor works without one.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/registry.h"
#include "core/strings.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/fieldevent.h"
#include "fields/palette.h"
#include "listfields/listbase.h"
#include "fields/tree.h"
#include "core/keys.h"
#include "core/dialogtemplate.h"
#include "platform/wndpaint.h"
#include "ide/icons/iconeditor.h"
#include "ide/idenums.h"
#include "os/dc.h"
#include "os/objects.h"
#include "os/raster.h"
#include "platform/gdicolours.h"
#include "platform/shell.h"
#include "platform/wndcursor.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "core/queue.h"
#include "core/texts.h"
#include "menus/fieldcommands.h"
#include "menus/menu.h"
#include "menus/menubarfield.h"
#include "menus/toolbarfield.h"
#include "menus/tooldock.h"
#include "menus/toolinstall.h"
#include "menus/toolwindow.h"
#include "windows/standins.h"

namespace {

// Draws a picture onto a paint context at its origin.
void blit(os::Dc& target, const os::Surface& picture)
{
    auto source = os::Dc::onSurface(std::make_shared<os::Surface>(picture), os::Point{0, 0}, picture.width(),
                                    picture.height());
    target.bitBlt(0, 0, picture.width(), picture.height(), source.get(), 0, 0, os::kSrcCopy);
}

void redrawField(fldbasic* f)
{
    if (f)
        if (os::Win win = FLDgetHwnd(f))
            WNDinvalidateRect(win, nullptr);
}

class ICEcanvasField : public fldbasic {
public:
    ICEcanvasField(const FLDCREATE* record, iconeditor& e) : fldbasic(record), editor(e) {}
    bool paint(os::Win, WNDpaintStruct& ps) override
    {
        if (!ps.dc)
            return false;
        os::Surface shown(iconcanvas::side, iconcanvas::side, 32, os::kWhitePixel);
        editor.canvas.paint(shown);
        blit(*ps.dc, shown);
        return true;
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        iconcanvas& c = editor.canvas;
        if (message == FLDmLeftDown)
            c.mouseDown(point.x, point.y, key.isCtrl());
        else if (message == FLDmMouseMove)
            c.mouseMove(point.x, point.y);
        else if (message == FLDmLeftUp)
            c.mouseUp(point.x, point.y);
        else
            return fldbasic::mouseEvent(win, message, key, point, flag);
        editor.statusFor(1, c.mapPoint(point.x, point.y));
        redrawField(this);
        return true;
    }
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        if (message != FLDmKeyDown)
            return fldbasic::keyEvent(win, message, key, flag);
        if (key.isCharacter())
            editor.keyChar(char32_t(key.getChar()));
        else if (!editor.canvas.key(key.code, key.isCtrl()))
            return fldbasic::keyEvent(win, message, key, flag);
        redrawField(this);
        return true;
    }
    iconeditor& editor;
};

class ICEpageViewField : public fldbasic {
public:
    ICEpageViewField(const FLDCREATE* record, iconeditor& e) : fldbasic(record), editor(e) {}
    bool paint(os::Win, WNDpaintStruct& ps) override
    {
        if (!ps.dc || !editor.pageView.picture)
            return ps.dc != nullptr;
        os::Surface shown = *editor.pageView.picture;
        const qrect c = editor.pageView.currentCell();
        auto dc = os::Dc::onSurface(std::shared_ptr<os::Surface>(&shown, [](os::Surface*) {}), os::Point{0, 0},
                                    shown.width(), shown.height());
        if (c.right >= c.left)
            dc->drawFocusRect(os::Rect{c.left, c.top, c.right + 1, c.bottom + 1});
        if (editor.pageView.showIds && editor.currentIconId()) {
            const std::string id = std::to_string(editor.currentIconId());
            dc->setBkMode(1);  // transparent
            dc->textOut(c.left, c.top, std::u32string(id.begin(), id.end()));
        }
        dc.reset();
        blit(*ps.dc, shown);
        return true;
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        iconpageview& v = editor.pageView;
        if (message == FLDmLeftDown) {
            pressed = v.options.cells ? v.cellAt(point.x, point.y) : v.positionAt(point.x, point.y);
            return true;
        }
        if (message == FLDmLeftUp) {
            const int at = v.options.cells ? v.cellAt(point.x, point.y) : v.positionAt(point.x, point.y);
            if (at && pressed && at != pressed && !v.options.cells)
                editor.dragPosition(pressed, at, key.isCtrl());
            else if (at && v.options.cells)
                editor.selectCell(at);
            else if (at)
                editor.selectPosition(at);
            pressed = 0;
            redrawField(this);
            return true;
        }
        if (message == FLDmLeftDouble) {
            if (!editor.readOnly && editor.fileOpen)
                editor.command(ICEcmdSetIconId);
            return true;
        }
        return fldbasic::mouseEvent(win, message, key, point, flag);
    }
    iconeditor& editor;
    int pressed = 0;
};

// A size preview: the current icon at its size under its heading; a click on the heading makes
// the size the icon's default, a click below chooses the size for editing, a drag onto another
// preview copies the image there.
class ICEsizeViewField : public fldbasic {
public:
    ICEsizeViewField(const FLDCREATE* record, iconeditor& e) : fldbasic(record), editor(e) {}
    static constexpr int32_t heading = 16;
    int sizeClass() const { return int(number) - ICEfSize16 + 1; }
    bool paint(os::Win, WNDpaintStruct& ps) override
    {
        const iconpageview& v = editor.pageView;
        if (!ps.dc || !v.picture || !v.hasRow(sizeClass()))
            return ps.dc != nullptr;
        const qrect c = ICFcellRect(v.position - 1, sizeClass());
        os::Surface shown(c.right - c.left + 1, heading + c.bottom - c.top + 1, 32, os::kWhitePixel);
        ICFcopyRect(*v.picture, c, shown, 0, heading);
        blit(*ps.dc, shown);
        return true;
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (message != FLDmLeftUp)
            return message == FLDmLeftDown || fldbasic::mouseEvent(win, message, key, point, flag);
        if (point.y < heading)
            editor.setDefaultSize(sizeClass());
        else
            editor.chooseSize(sizeClass());
        return true;
    }
    iconeditor& editor;
};

// The cursor test area of cell pages: pressing the button shows the current cell as the cursor
// while the mouse stays inside; moving with the button down leaves dots in the current colour.
class iconcursortest : public fldbasic {
public:
    iconcursortest(const FLDCREATE* record, iconeditor& e) : fldbasic(record), editor(e) {}
    ~iconcursortest() override { release(); }
    bool paint(os::Win win, WNDpaintStruct& ps) override
    {
        if (!ps.dc)
            return false;
        qrect client;
        WNDgetClientRect(win, &client);
        if (!dots || dots->width() != client.right || dots->height() != client.bottom)
            dots = std::make_shared<os::Surface>(std::max(client.right, 1), std::max(client.bottom, 1), 32,
                                                 os::kWhitePixel);
        blit(*ps.dc, *dots);
        return true;
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        qrect client;
        WNDgetClientRect(win, &client);
        const bool inside = point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
        if (message == FLDmLeftDown && inside) {
            release();
            cursor = ICEcursorOfCell(editor);
            if (cursor)
                previous = WNDsetCursorType(WNDcursorTypeOfHandle(cursor));
            return true;
        }
        if (message == FLDmMouseMove && cursor) {
            if (!inside) {
                release();
                return true;
            }
            if (dots)
                dots->set(point.x, point.y, os::toPixel(os::Color(GDIgetRealColor(editor.colourPicker.colour))));
            redrawField(this);
            return true;
        }
        if (message == FLDmLeftUp) {
            release();
            return true;
        }
        return fldbasic::mouseEvent(win, message, key, point, flag);
    }
    void release()
    {
        if (!cursor)
            return;
        WNDsetCursorType(previous);
        os::deleteObject(cursor);
        cursor = 0;
    }
    iconeditor& editor;
    os::Handle cursor = 0;
    uint32_t previous = WNDcursorArrow;
    std::shared_ptr<os::Surface> dots;
};

// The actual-size preview of picture pages: the picture at its own size, from the canvas's
// scroll position when it is larger than the field; blank while no file is open.
class iconpreview : public fldbasic {
public:
    iconpreview(const FLDCREATE* record, iconeditor& e) : fldbasic(record), editor(e) {}
    bool paint(os::Win win, WNDpaintStruct& ps) override
    {
        if (!ps.dc)
            return false;
        qrect client;
        WNDgetClientRect(win, &client);
        os::Surface shown(std::max(client.right, 1), std::max(client.bottom, 1), 32, os::kWhitePixel);
        const iconpageview& v = editor.pageView;
        if (editor.fileOpen && v.options.picture && v.picture)
            ICFcopyRect(*v.picture, qrect{editor.canvas.scrollX, editor.canvas.scrollY, v.picture->width() - 1,
                                          v.picture->height() - 1}, shown, 0, 0);
        blit(*ps.dc, shown);
        return true;
    }
    iconeditor& editor;
};

// The colour picker's popup grid: the design environment's colour table, 32 colours a row, with
// the page's special cells; a picked cell goes to the picker field that opened it.
class ICEcolourGrid : public fldpalette {
public:
    ICEcolourGrid(const FLDCREATE* record, iconeditor& e) : fldpalette(record), editor(e) {}
    void drawCell(uint32_t cell, os::Dc* dc) override
    {
        const qrect r = cellRect(cell);
        const uint32_t colour = iconcolourpicker::gridColour(PALcolumn(cell), PALrow(cell), editor.pageView.options);
        os::Handle brush = os::createSolidBrush(os::Color(GDIgetRealColor(colour)));
        dc->fillRect(os::Rect{r.left + 1, r.top + 1, r.right, r.bottom}, brush);
        os::deleteObject(brush);
    }
    iconeditor& editor;
};

// Field 90: the current colour; a press opens the grid under it.
class ICEcolourField : public fldbasic {
public:
    ICEcolourField(const FLDCREATE* record, iconeditor& e) : fldbasic(record), editor(e) {}
    static constexpr int16_t gridCell = 9;
    bool paint(os::Win win, WNDpaintStruct& ps) override
    {
        if (!ps.dc)
            return false;
        qrect client;
        WNDgetClientRect(win, &client);
        os::Surface shown(std::max(client.right, 1), std::max(client.bottom, 1), 32,
                          os::toPixel(os::Color(GDIgetRealColor(editor.colourPicker.colour))));
        blit(*ps.dc, shown);
        return true;
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (message != FLDmLeftDown)
            return fldbasic::mouseEvent(win, message, key, point, flag);
        open();
        return true;
    }
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override
    {
        if (notification == PALnotePicked && first) {
            const uint32_t cell = *reinterpret_cast<const uint32_t*>(first);
            editor.colourChosen(PALcolumn(cell), PALrow(cell));
            redrawField(this);
            return 0;
        }
        return fldbasic::broadcast(notification, first, second);
    }
    void open()
    {
        FLDCREATE record;
        record.init();
        record.kind = FLDkindWindow;
        auto* popup = new fldwindow(&record);
        popup->setDefaults();
        qrect start{0, 0, 1, 1};
        XWNDcreateAt(new xwnd, popup, &start, 0x82, 0);
        FLDCREATE inner;
        inner.initFromParent(popup, nullptr);
        inner.rect = qrect{1, 1, 2, 2};
        auto* g = new ICEcolourGrid(&inner, editor);
        g->setDefaults();
        g->createWindow(inner);
        g->setOwner(this, true);
        g->flags |= PALcloseOnRelease;
        g->setGrid(ICEgridColumns, ICEgridRows, gridCell, gridCell);
        grid = g;
        // Under the field, as wide as the grid.
        qpoint corner{0, 0};
        WNDmapWindowPoint(FLDgetHwnd(this), 0, &corner);
        qrect place;
        FLDgetRectInParent(this, place);
        const int32_t top = corner.y + place.bottom - place.top;
        const qrect outer{corner.x, top, corner.x + ICEgridColumns * (gridCell - 1) + 4,
                          top + ICEgridRows * (gridCell - 1) + 4};
        if (popup->windowObject) {
            XWNDsetRect(popup->windowObject, &outer);
            XWNDshowInactive(popup->windowObject);
        }
        WNDsetCapture(FLDgetHwnd(g), 1);
    }
    iconeditor& editor;
    ICEcolourGrid* grid = nullptr;  // the last grid opened (tests)
};

// The page list: one line per page.
class ICEpageListField : public fldlist {
public:
    ICEpageListField(const FLDCREATE* record, iconeditor&) : fldlist(record) {}
};

class ICEwindowField : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    ~ICEwindowField() override
    {
        // The window went (closed by the developer, say): the editor lets go of it.
        iconeditor* e = ICEcurrent();
        if (e && e->windowRoot == this)
            ICEwindowGone();
    }
    // The page list: a click loads the page, a double click renames it.
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        iconeditor* e = ICEcurrent();
        auto* list = dynamic_cast<fldlist*>(child);
        if (e && list && child->number == ICEfPageList &&
            (event.code == FLDevClick || event.code == FLDevDoubleClick)) {
            const int line = int(list->getCurrentLine());
            if (line != e->pageLine)
                e->selectPageLine(line);
            if (event.code == FLDevDoubleClick && !e->readOnly)
                e->command(ICEcmdRenamePage);
            ICEsyncWindow(*e);
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }
    // The lines the page list shows.
    std::vector<std::string> pageLines;
    // The menus of the menu bar (which holds them) by their menu class.
    std::vector<std::pair<int32_t, qmenuref>> menus;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmCommand) {
            if (iconeditor* e = ICEcurrent())
                e->command(int(wp));
            return 1;
        }
        if (message == FLDmEditCommand && wp == uintptr_t(ICEeditKind)) {
            if (iconeditor* e = ICEcurrent())
                e->editCommand(int(lp));
            return 1;
        }
        return fldDialogWindow::eventProc(win, message, wp, lp, flag);
    }
};

// ---- the menu bar: the page, icon, view and file menus, whose lines send their command to the
// window as message FLDmCommand.
constexpr int32_t editorMenus[] = {ICEmenuPage, ICEmenuIcon, ICEmenuView, ICEmenuFile};

// Each menu's lines enabled and ticked from the editor's state.
void showMenuStates(const iconeditor& e, ICEwindowField& root)
{
    for (const auto& [menuClass, ref] : root.menus) {
        if (!MENUfromRef(ref))
            continue;
        std::vector<ICEmenuLine> lines;
        for (int line = 1, count = MENUgetLineCount(ref); line <= count; ++line)
            if (const int32_t command = MENUcommandOfLine(ref, line)) {
                ICEmenuLine l;
                l.command = command;
                l.enabled = MENUisCommandEnabled(ref, command);
                l.checked = MENUisChecked(ref, command);
                lines.push_back(l);
            }
        switch (menuClass) {
        case ICEmenuPage: e.updatePageMenu(lines); break;
        case ICEmenuIcon: e.updateIconMenu(lines); break;
        case ICEmenuView: e.updateViewMenu(lines); break;
        default: e.updateFileMenu(lines); break;
        }
        for (const ICEmenuLine& l : lines) {
            if (MENUisCommandEnabled(ref, l.command) != l.enabled)
                MENUenableCommand(ref, l.command, l.enabled);
            if (MENUisChecked(ref, l.command) != l.checked)
                MENUcheckCommand(ref, l.command, l.checked);
        }
    }
}

void buildMenuBar(fldbasic* root)
{
    auto* bar = WNDmakeInPlaceOf<FLDmenuBar>(root, ICEfMenuBar, qrect{0, 0, 619, 18}, FLDstyleVisible);
    // A menu shows the state of the moment it opens (the clipboard's, a page just painted).
    auto* window = static_cast<ICEwindowField*>(root);
    bar->mayOpen = [window](int) {
        if (const iconeditor* e = ICEcurrent(); e && e->windowRoot == window)
            showMenuStates(*e, *window);
        return true;
    };
    for (int32_t menu : editorMenus) {
        qmenuref ref;
        MNUmakeWindowMenu(menu, root, ref);
        bar->addMenu(ref);
        window->menus.emplace_back(menu, ref);
        MENUrelease(ref);
    }
}

// ---- the toolbar: the canvas tools and the grid. Its controls queue no application command:
// a click on one is the editor's own command.
bool inside(const qrect& r, qpoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

class ICEtoolbarField : public fldtoolbar {
public:
    explicit ICEtoolbarField(const FLDCREATE* record) : fldtoolbar(record, 0) {}
    // The editor's command of each control, by control id.
    std::map<int32_t, int> commands;

    std::vector<toolobject*> controls()
    {
        std::vector<toolobject*> out;
        for (toolwindow* t : area.shown)
            for (toolobject* c : t->allControls())
                out.push_back(c);
        return out;
    }
    // The tool chosen, the grid ticked, the hot spot tool and the grid offered as the state says.
    void showState(const iconeditor& e)
    {
        bool changed = false;
        for (toolobject* c : controls()) {
            const auto at = commands.find(c->id);
            if (at == commands.end())
                continue;
            const int command = at->second;
            bool enabled = !e.readOnly || command == ICEcmdGrid;
            if (command == ICEcmdToolFirst + ICEtoolHotspot)
                enabled = e.hotspotButton;
            if (command == ICEcmdGrid)
                enabled = e.gridButton;
            changed |= TOOLenableControl(*c, enabled);
            if (command == ICEcmdGrid)
                changed |= TOOLsetControlValue(*c, e.canvas.grid ? 1 : 0);
            else if (command - ICEcmdToolFirst == e.canvas.tool && dynamic_cast<toolradio*>(c))
                changed |= TOOLsetControlValue(*c, 1);
        }
        if (changed)
            invalidateRect(nullptr);
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (win != FLDgetHwnd(this) || (message != FLDmLeftDown && message != FLDmLeftUp))
            return fldtoolbar::mouseEvent(win, message, key, point, flag);
        toolwindow* bar = nullptr;
        for (toolwindow* t : area.shown)
            if (inside(t->rect, point) || t->capturing)
                bar = t;
        if (!bar)
            return fldtoolbar::mouseEvent(win, message, key, point, flag);
        const qpoint local{int16_t(point.x - bar->rect.left), int16_t(point.y - bar->rect.top)};
        toolobject* hit = bar->TOOLWINcontrolAtPoint(local);
        if (auto* group = dynamic_cast<toolgroup*>(hit))
            hit = group->memberAt(local);
        toolobject* pressed = bar->capturing;
        toolobject* holder = hit;
        if (auto* radio = dynamic_cast<toolradio*>(hit))
            holder = radio->group;
        const bool done = fldtoolbar::mouseEvent(win, message, key, point, flag);
        // A release over the control that was pressed is its click.
        iconeditor* e = ICEcurrent();
        if (message == FLDmLeftUp && e && hit && pressed && (pressed == hit || pressed == holder) &&
            hit->TOOLCTLenabledNow())
            if (const auto at = commands.find(hit->id); at != commands.end() && e->command(at->second))
                ICEsyncWindow(*e);
        return done;
    }
};

void buildToolbar(fldbasic* root)
{
    const qrect place = WNDretireStandIn(root, ICEfToolbar, qrect{0, 18, 619, 43});
    FLDCREATE rec;
    rec.initFromParent(root, nullptr);
    rec.kind = TOOLFLDkindWindow;
    rec.number = ICEfToolbar;
    auto* bar = new ICEtoolbarField(&rec);
    const int32_t width = std::max<int32_t>(place.right - place.left + 1, 1);
    bar->area.rect = qrect{0, 0, int16_t(width - 1), int16_t(bar->area.TOOLFLDthickness() - 1)};
    rec.rect = qrect{place.left, place.top, int16_t(place.left + width - 1),
                     int16_t(place.top + bar->area.TOOLFLDthickness() - 1)};
    rec.style |= FLDstyleVisible;
    bar->setDefaults();
    bar->createWindow(rec);
    bar->windowFlags |= FLDwNoFocus;
    bar->install(std::to_string(ICEtoolbarTexts), nullptr, nullptr);
    for (toolobject* c : bar->controls()) {
        if (c->command)
            bar->commands[c->id] = c->command;
        c->command = 0;
    }
    bar->layout(width, bar->area.TOOLFLDthickness());
}

xwnd* liveWindow(const iconeditor& e)
{
    xwnd* o = e.window;
    return o && REGisLive(o, XWNDtag, e.windowSerial) && !o->closed ? o : nullptr;
}

// A field of our own in the place the template gives its number (the template's field goes).
template <class F>
void placeField(fldbasic* root, int number, iconeditor& e, int32_t kind = 0)
{
    qrect place{0, 0, 243, 243};
    if (fldbasic* f = WNDfieldByNumber(root, number)) {
        FLDgetRectInParent(f, place);
        delete f;
    }
    FLDCREATE r;
    r.initFromParent(root, nullptr);
    r.number = number;
    if (kind)
        r.kind = kind;
    r.rect = place;
    r.style |= FLDstyleVisible;
    auto* field = new F(&r, e);
    field->setDefaults();
    field->createWindow(r);
}

void showText(fldbasic* f, const std::string& text)
{
    str255 current;
    FLDgetText(f, current);
    const std::string now(reinterpret_cast<const char*>(current.chars()), size_t(current.length()));
    if (now != text)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

}  // namespace

namespace {

// The window's layout is wider and taller than a small work area: there its right end and its
// caption's buttons would lie outside, out of reach. It is cut down to the work area, which then
// holds it whole.
void fitOnWorkArea(xwnd* o)
{
    const qrect area = WNDworkArea();
    qrect r;  // exclusive edges
    XWNDgetWindowRect(o, r);
    const int32_t width = std::min(r.right - r.left, area.right - area.left),
                  height = std::min(r.bottom - r.top, area.bottom - area.top);
    const int32_t left = std::clamp(r.left, area.left, area.right - width),
                  top = std::clamp(r.top, area.top, area.bottom - height);
    if (left == r.left && top == r.top && width == r.right - r.left && height == r.bottom - r.top)
        return;
    const qrect place{left, top, left + width, top + height};
    XWNDsetRect(o, &place);
}

}  // namespace

bool ICEopenWindow(iconeditor& e)
{
    if (xwnd* o = liveWindow(e)) {
        XWNDbringToFront(o, 1, 0);
        return true;
    }
    if (!APPshell().frame)
        return false;
    FLDCREATE rec;
    auto* root = new ICEwindowField(&rec);
    xwnd* o = WNDopenDialog(root, ICEwindowTemplate);
    if (!o) {
        ERRreportNoLocation(true, ICEerrNoWindow, nullptr);
        return false;
    }
    // The template's fields are made with the window.
    o->id = ICEwindowId;
    placeField<ICEcanvasField>(root, ICEfCanvas, e);
    placeField<ICEpageViewField>(root, ICEfPageView, e);
    for (int f : {ICEfSize16, ICEfSize32, ICEfSize48})
        placeField<ICEsizeViewField>(root, f, e);
    placeField<iconcursortest>(root, ICEfCursorTest, e);
    placeField<iconpreview>(root, ICEfPreview, e);
    placeField<ICEcolourField>(root, ICEfColour, e);
    placeField<ICEpageListField>(root, ICEfPageList, e, FLDkindList);
    buildMenuBar(root);
    buildToolbar(root);
    fitOnWorkArea(o);
    e.window = o;
    e.windowSerial = o->serial;
    e.windowRoot = root;
    ICEsyncWindow(e);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return true;
}

void ICEsyncWindow(iconeditor& e)
{
    xwnd* o = liveWindow(e);
    if (!o)
        return;
    str255 title(e.title.c_str(), STRtagInternal);
    XWNDsetTitle(o, title);
    auto* root = static_cast<fldbasic*>(e.windowRoot);
    for (const auto& [number, f] : e.fields) {
        fldbasic* field = WNDfieldByNumber(root, number);
        if (!field || number == ICEfCanvas || number == ICEfPageView)
            continue;
        if (!f.text.empty())
            showText(field, f.text);
        FLDshowWindow(field, f.shown);
        FLDenable(field, f.enabled);
    }
    if (auto* list = dynamic_cast<fldlist*>(WNDfieldByNumber(root, ICEfPageList))) {
        // One line per page: its name and its id.
        std::vector<std::string> lines;
        for (const ICFpageRow& row : e.pageList) {
            str255 name(row.name);
            name.convertCharset(STRtagInternal);
            lines.push_back(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())) + " (" +
                            std::to_string(row.id) + ")");
        }
        auto* window = static_cast<ICEwindowField*>(root);
        if (lines != window->pageLines) {
            list->clearLines();
            for (size_t i = 0; i < lines.size(); ++i)
                list->insertLine(int32_t(i) + 1, lines[i]);
            window->pageLines = lines;
        }
        if (e.pageLine >= 1 && e.pageLine != int(list->getCurrentLine()))
            list->setCurrentLine(e.pageLine, true);
    }
    if (fldbasic* status = WNDfieldByNumber(root, ICEfStatusBar))
        showText(status, e.status);
    showMenuStates(e, *static_cast<ICEwindowField*>(root));
    if (auto* bar = dynamic_cast<ICEtoolbarField*>(WNDfieldByNumber(root, ICEfToolbar)))
        bar->showState(e);
    redrawField(WNDfieldByNumber(root, ICEfCanvas));
    for (int f : {ICEfPageView, ICEfSize16, ICEfSize32, ICEfSize48, ICEfPreview, ICEfColour})
        redrawField(WNDfieldByNumber(root, f));
}

void ICEcloseWindow(iconeditor& e)
{
    xwnd* o = liveWindow(e);
    e.window = nullptr;
    e.windowRoot = nullptr;
    if (o)
        XWNDclose(o, 1, 0);
}

bool ICEhasWindow(const iconeditor& e) { return liveWindow(e) != nullptr; }

qmenuref ICEwindowMenu(const iconeditor& e, int32_t menuClass)
{
    if (!liveWindow(e))
        return {};
    for (const auto& [cls, ref] : static_cast<ICEwindowField*>(e.windowRoot)->menus)
        if (cls == menuClass)
            return ref;
    return {};
}
