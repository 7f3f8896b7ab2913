// The icon picker's window; see iconpickerwin.h.
//
// The window keeps a copy of the property and inspector it was opened for: a later launch of
// another popup overwrites the current edit, and the picker stays open beside it.
#include "ide/icons/iconpickerwin.h"

#include <algorithm>
#include <map>

#include "core/config.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/texts.h"
#include "fields/eventproc.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/icons/iconcalls.h"
#include "ide/idenums.h"
#include "ide/inspector/inspectorgrid.h"
#include "menus/menu.h"
#include "menus/menucommands.h"
#include "menus/popup.h"
#include "menus/toolwindow.h"
#include "os/scrollbar.h"
#include "os/display.h"
#include "os/message.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/mainloop.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "fields/tree.h"
#include "values/fldval.h"

namespace {

// The popup window endings.
constexpr int32_t eventPopupEnds = 42;
// The icon list's columns: the name and the id.
constexpr int16_t columnName = 1, columnId = 2;
constexpr int32_t nameLength = 80;
constexpr int propertyNone = 0;
constexpr uint32_t colourWindow = 0x80000005u, colourFrame = 0x80000008u;

// The serial is kept beside the pointer so that ICPopenPickerWindow can check with FLDisSame that
// the window is still the same one before handing it out.
struct keptpicker {
    wndiconpicker* window = nullptr;
    uint32_t serial = 0;
};
// There is one slot, hence one open picker at a time: ICPopenPicker finishes the old one before it
// fills the slot again.
keptpicker& openPicker()
{
    static keptpicker p;
    return p;
}

const FLDCREATE* recordOf(uint32_t templateNumber)
{
    // Static because the window's constructor passes the address on to its base class. Each call
    // overwrites the record, so a pointer from an earlier call then shows the new contents.
    static FLDCREATE r;
    r = FLDCREATE{};
    r.kind = int32_t(templateNumber);
    return &r;
}

// What the picker was opened for, kept with the window.
struct pickeredit {
    int16_t propertyId = propertyNone;
    PRPgrid* inspector = nullptr;
};
std::map<const wndiconpicker*, pickeredit>& edits()
{
    // Keyed by window address. The window's destructor erases its entry, so a later window at the
    // same address does not inherit an old property or inspector.
    static std::map<const wndiconpicker*, pickeredit> m;
    return m;
}

// The toolbar commands of the picker's controls, by control id: the controls themselves carry
// none, so that a click queues no application command.
std::map<const fldpickerbar*, std::map<int32_t, int>>& barCommands()
{
    static std::map<const fldpickerbar*, std::map<int32_t, int>> m;
    return m;
}

// Both edges count as inside, because a qrect includes its right and bottom: 0 to 299 is 300
// pixels wide.
bool inside(const qrect& r, qpoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

std::string plainText(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::unique_ptr<qlist> newIconData()
{
    // The columns are added in the order that columnName and columnId number them, counting from
    // 1. A new column in front would shift both.
    auto list = std::make_unique<qlist>(LSTstandard);
    list->addColumn(nullptr, fftdesc{int32_t(fftChar), 0, nameLength});
    list->addColumn(nullptr, fftdesc{int32_t(fftInteger), 0, 0});
    return list;
}

// Rows must be added in the order of state->icons, because choose() reads list line n back as
// icons[n - 1].
void addIconRow(qlist& list, uint32_t id)
{
    int32_t row = 0;
    if (list.addRow(&row) || row < 1)
        return;
    fldvalbuf v;
    const std::string name = std::to_string(id);
    v.setChar(str255(name.c_str(), STRtagInternal), 0);
    list.putColVal(row, columnName, v);
    v.setLong(int32_t(id));
    list.putColVal(row, columnId, v);
}

std::vector<toolobject*> controlsOf(fldtoolbar& bar)
{
    std::vector<toolobject*> out;
    for (toolwindow* t : bar.area.shown)
        for (toolobject* c : t->allControls())
            out.push_back(c);
    return out;
}

}  // namespace

// ---- the list and the view

bool fldiconlist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A double click on an icon chooses it.
    if (message == FLDmLeftDouble && win == FLDgetHwnd(this) && picker && hitTest(point)) {
        const int32_t line = hitTest(point);
        setCurrentLine(line, true);
        // The line is stored before the post, because choose() reads the choice from the state and
        // not from the list.
        picker->state->iconLine = line;
        picker->postChoice();
        return true;
    }
    return fldicons::mouseEvent(win, message, key, point, flag);
}

bool fldiconlist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Return chooses the current icon.
    if (message == FLDmKeyDown && key.isVirtual() && key.getVChar() == VCHenter && picker && getCurrentLine() > 0) {
        picker->state->iconLine = getCurrentLine();
        picker->postChoice();
        return true;
    }
    // The base class moves the current line first; only then is the line copied, so the state
    // follows each key that changes it.
    const bool done = fldicons::keyEvent(win, message, key, flag);
    if (picker)
        picker->state->iconLine = getCurrentLine();
    return done;
}

void fldiconlist::currentLineChanged(int32_t now, int32_t old)
{
    fldicons::currentLineChanged(now, old);
    // The list exists before ICPopenPicker creates the state, so a line change during set-up finds
    // state null and is ignored here.
    if (picker && picker->state)
        picker->state->iconLine = now;
}

void fldiconview::setIcon(uint32_t id, std::shared_ptr<os::Surface> shown)
{
    iconId = id;
    picture = std::move(shown);
    // One scroll unit is one pixel. The ranges below can thus be the picture's height and width,
    // and paint can subtract the scroll position directly.
    setScrollUnits(1, 1);
    os::Win win = FLDgetHwnd(this);
    // Without a window only the id and picture are kept. With one, both bars go back to position
    // 0, so a new picture is shown from its start; without a picture the range is empty.
    if (!win)
        return;
    os::ScrollInfo info;
    info.mask = os::sif::range | os::sif::page | os::sif::pos;
    info.min = 0;
    info.max = picture ? picture->height() : 0;
    info.page = pageUnits(true);
    info.pos = 0;
    os::scrollSetInfo(win, os::bar::vert, info, true);
    info.max = picture ? picture->width() : 0;
    info.page = pageUnits(false);
    os::scrollSetInfo(win, os::bar::horz, info, true);
}

bool fldiconview::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    // The client rectangle includes its right and bottom edge while the filled one stops before
    // them, hence the + 1: a right edge of 299 fills up to 300.
    GDIfillColour(*ps.dc, os::Rect{client.left, client.top, client.right + 1, client.bottom + 1}, colourWindow);
    if (picture) {
        const int32_t w = picture->width(), h = picture->height();
        // Centres a picture smaller than the client area and pins a larger one to the edge before
        // scrolling. In a client 300 wide, a width of 100 starts at 100; a width of 400 would
        // start at -50, which becomes 0 less the scroll position.
        const int32_t x = std::max<int32_t>((client.right - client.left + 1 - w) / 2, 0) - os::scrollGetPos(win, os::bar::horz);
        const int32_t y = std::max<int32_t>((client.bottom - client.top + 1 - h) / 2, 0) - os::scrollGetPos(win, os::bar::vert);
        auto source = os::Dc::onSurface(picture, os::Point{0, 0}, w, h);
        ps.dc->bitBlt(x, y, w, h, source.get(), 0, 0, os::kSrcCopy);
    }
    if (showIds && iconId) {
        const std::string id = std::to_string(iconId);
        const qfnt font = FLDfontOf(this);
        // The 4 extra pixels leave a margin of 2 on each side, which is why the text is drawn at
        // left + 2.
        const int32_t tw = GDItextWidth(id.c_str(), uint16_t(id.size()), &font) + 4, th = 16;
        const int32_t left = (client.right - client.left + 1 - tw) / 2, top = (client.bottom - client.top + 1 - th) / 2;
        const qrect box{int16_t(left), int16_t(top), int16_t(left + tw), int16_t(top + th)};
        // A one-pixel frame: the frame colour under a box of the window colour one pixel smaller.
        GDIfillColour(*ps.dc, os::Rect{box.left, box.top, box.right + 1, box.bottom + 1}, colourFrame);
        GDIfillColour(*ps.dc, os::Rect{box.left + 1, box.top + 1, box.right, box.bottom}, colourWindow);
        GDIdrawText(ps.dc, left + 2, top + 1, id.c_str(), uint16_t(id.size()), 0);
    }
    return true;
}

bool fldiconview::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmLeftDouble && win == FLDgetHwnd(this) && picker) {
        picker->postChoice();
        return true;
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

// ---- the toolbar

toolobject* fldpickerbar::control(int32_t id)
{
    for (toolwindow* t : area.shown)
        if (toolobject* c = t->findControl(id, false))
            return c;
    return nullptr;
}

bool fldpickerbar::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // Only the left button's press and release get special treatment, since they open the drop
    // lists and make clicks. Everything else goes to the base class.
    if (win != FLDgetHwnd(this) || !picker || (message != FLDmLeftDown && message != FLDmLeftUp))
        return fldtoolbar::mouseEvent(win, message, key, point, flag);
    toolwindow* bar = nullptr;
    // A bar that is capturing the mouse counts even when the pointer has left it, so that a
    // release reaches the bar where the press began.
    for (toolwindow* t : area.shown)
        if (inside(t->rect, point) || t->capturing)
            bar = t;
    if (!bar)
        return fldtoolbar::mouseEvent(win, message, key, point, flag);
    // Control rectangles are relative to their bar, so the point is moved by the bar's origin
    // before the hit test. A group is then replaced by the member under the point, whose id is the
    // one looked up for a command.
    const qpoint local{int16_t(point.x - bar->rect.left), int16_t(point.y - bar->rect.top)};
    toolobject* hit = bar->TOOLWINcontrolAtPoint(local);
    if (auto* group = dynamic_cast<toolgroup*>(hit))
        hit = group->memberAt(local);
    // A drop list offers its lines below itself.
    if (message == FLDmLeftDown && hit && (hit->id == ICPctlPages || hit->id == ICPctlSources) &&
        hit->TOOLCTLenabledNow()) {
        std::vector<FLDpopupLine> lines;
        const bool sources = hit->id == ICPctlSources;
        const int current = sources ? picker->state->source + 1 : picker->state->pageLine;
        if (sources)
            for (const ICPsource& s : picker->state->sources)
                lines.push_back(FLDpopupLine{s.name, int(lines.size()) + 1 == current});
        else
            for (const ICFpageRow& p : picker->state->pages)
                lines.push_back(FLDpopupLine{plainText(p.name), int(lines.size()) + 1 == current});
        qpoint topLeft{int16_t(bar->rect.left + hit->rect.left), int16_t(bar->rect.top + hit->rect.top)};
        qpoint bottomRight{int16_t(bar->rect.left + hit->rect.right), int16_t(bar->rect.top + hit->rect.bottom)};
        // The corners are mapped from this window to the screen, where the popup is placed.
        WNDmapWindowPoint(win, 0, &topLeft);
        WNDmapWindowPoint(win, 0, &bottomRight);
        // Row 0 means that nothing was picked. Other rows count from 1: the source command
        // subtracts one itself, and setPage takes the number as it is.
        if (const int32_t row = MNUtrackFieldLines(lines, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y)) {
            if (sources)
                picker->command(ICPcmdChooseSource, row);
            else
                picker->choosePage(row);
        }
        return true;
    }
    // Read before the base class handles the message, because handling a release may end the
    // capture and lose which control was pressed.
    toolobject* pressed = bar->capturing;
    // A size entry is pressed through its group.
    toolobject* holder = hit;
    if (auto* radio = dynamic_cast<toolradio*>(hit))
        holder = radio->group;
    const bool done = fldtoolbar::mouseEvent(win, message, key, point, flag);
    // A release over the control that was pressed is its click.
    if (message == FLDmLeftUp && hit && pressed && (pressed == hit || pressed == holder)) {
        // The controls' own command numbers were cleared in makeToolbar, so this table is where a
        // click finds its command. A control without an entry does nothing more.
        const auto& commands = barCommands()[this];
        if (const auto at = commands.find(hit->id); at != commands.end())
            picker->command(at->second);
    }
    return done;
}

// ---- the window

wndiconpicker::wndiconpicker(const ICPcreate& create)
    : fldDialogWindow(recordOf(create.modal ? ICPtemplateModal : ICPtemplatePlain)),
      noAssign(create.noAssign),
      modal(create.modal),
      receiver(create.receiver),
      receiverSerial(create.receiver ? FLDserialOf(create.receiver) : 0)
{
}

// Both tables are keyed by addresses that are about to become invalid, so their entries go with
// the window.
wndiconpicker::~wndiconpicker()
{
    edits().erase(this);
    if (toolbar)
        barCommands().erase(toolbar);
    // The list shows the picker's own lines: it lets go of them first.
    if (list && FLDisSame(list, FLDserialOf(list)))
        list->setIconList(nullptr, false, columnId, columnName);
}

bool wndiconpicker::command(int number, int row)
{
    if (!state)
        return false;
    if (number == ICPcmdPicture)
        return true;  // the entry only shows that the page is one picture
    // A number the state does not know returns false here, which lets eventProc pass the message
    // on to the base class.
    if (!state->command(number, row))
        return false;
    switch (number) {
    // The ids change only how things are drawn, so the lines and the picture stay loaded. A full
    // ICPrefresh would call setIcon and scroll the picture back to its start.
    case ICPcmdShowIds:
        ICPlayout();
        if (view) {
            view->showIds = state->showIds;
            if (FLDisShown(view, true))
                view->invalidateRect(nullptr);
        }
        break;
    case ICPcmdSaveSettings: break;
    default: ICPrefresh(); break;
    }
    return true;
}

void wndiconpicker::choosePage(int row)
{
    if (!state)
        return;
    state->setPage(row);
    ICPrefresh();
}

void wndiconpicker::ICPlayout()
{
    // Reads the state without a check, so callers must make sure that it exists, as command and
    // ICPrefresh do.
    const bool onePicture = state->pageFlags & ICFpagePicture;
    if (list && !onePicture) {
        static const char* const widths[] = {"WWW", "WWWWWW", "WWWWWWWWW"};
        // The label width is measured from a sample text that grows with the size: three, six or
        // nine letters for kinds 1 to 3. The width, mode and size must all be set before layout()
        // places the icons.
        const char* w = widths[std::clamp(state->sizeKind, 1, 3) - 1];
        const qfnt font = FLDfontOf(list);
        list->labelWidth =
            int16_t(std::max<int32_t>(GDItextWidth(w, uint16_t(std::char_traits<char>::length(w)), &font), ICONSleastLabelWidth));
        list->iconMode = uint8_t((state->sizeKind == 1 ? ICONSmSmall : 0) | (state->showIds ? ICONSmLabels : 0));
        list->sizeKind = state->sizeKind;
        list->layout(FLDgetHwnd(list) != 0, true);
    }
    if (!toolbar)
        return;
    if (auto* group = dynamic_cast<toolgroup*>(toolbar->control(ICPctlSize))) {
        // A one-picture page selects the entry ICPsizeShownPicture instead of a size. The number
        // counts from 1, and one beyond the group leaves the selection alone.
        const int shown = onePicture ? ICPsizeShownPicture : state->sizeKind;
        if (shown >= 1 && shown <= int(group->members.size()))
            group->select(group->members[size_t(shown - 1)].get());
    }
    if (auto* toggle = dynamic_cast<toolcheck*>(toolbar->control(ICPctlShowIds)))
        toggle->checked = state->showIds;
    toolbar->invalidateRect(nullptr);
}

void wndiconpicker::ICPrefresh()
{
    if (!state)
        return;
    const bool onePicture = state->pageFlags & ICFpagePicture;
    if (onePicture && view) {
        iconfile* f = state->file();
        view->showIds = state->showIds;
        view->setIcon(state->pictureId, f ? ICMfullPicture(*f, false) : nullptr);
        FLDshowWindow(view, true);
        view->invalidateRect(nullptr);
        if (list)
            FLDshowWindow(list, false);
    } else if (list) {
        auto data = newIconData();
        for (uint32_t id : state->icons)
            addIconRow(*data, id);
        // The new lines' current line is the state's, whatever the list makes of them first.
        const int line = state->iconLine;
        // The list is switched to the new lines before iconData takes them over, because that
        // assignment destroys the old lines, which the list was showing until now.
        list->setIconList(data.get(), false, columnId, columnName);
        iconData = std::move(data);
        if (line)
            list->setCurrentLine(line, true);
        state->iconLine = line;
        FLDshowWindow(list, true);
        if (view)
            FLDshowWindow(view, false);
    }
    ICPlayout();
    if (!toolbar)
        return;
    // The size entries, and the page and source the drop lists show.
    const std::map<int32_t, int>& commands = barCommands()[toolbar];
    for (toolobject* c : controlsOf(*toolbar)) {
        const auto at = commands.find(c->id);
        // Controls without a command get number 0, match none of the cases and keep their enabled
        // state.
        const int number = at == commands.end() ? 0 : at->second;
        if (number == ICPcmdSize16 || number == ICPcmdSize32)
            c->enabled = state->size16Enabled;
        else if (number == ICPcmdSize48)
            c->enabled = state->size48Enabled;
        else if (number == ICPcmdPicture)
            c->enabled = state->pictureEnabled;
    }
    if (auto* pages = dynamic_cast<toolcontainer*>(toolbar->control(ICPctlPages))) {
        const int line = state->pageLine;
        pages->value = line >= 1 && line <= int(state->pages.size()) ? plainText(state->pages[size_t(line - 1)].name)
                                                                     : std::string();
    }
    if (auto* sources = dynamic_cast<toolcontainer*>(toolbar->control(ICPctlSources))) {
        sources->setWidth(ICPsourceListWidth);
        sources->value = state->source >= 0 ? state->sources[size_t(state->source)].name : std::string();
    }
    toolbar->invalidateRect(nullptr);
}

void wndiconpicker::postChoice()
{
    // handleChildEvent receives FLDevOk and runs choose() and then finish(). Double clicks and
    // Return all come through here, so there is one path on which a choice is made.
    EVpostFieldEvent(FLDevOk, this, nullptr, nullptr, FLDgetHwnd(this), false, nullptr, 0, false);
}

void wndiconpicker::choose()
{
    if (!state)
        return;
    const bool onePicture = state->pageFlags & ICFpagePicture;
    const int line = state->iconLine;
    const uint32_t raw = onePicture ? (view ? view->iconId : state->pictureId)
                         : line >= 1 && line <= int(state->icons.size()) ? state->icons[size_t(line - 1)]
                                                                         : 0;
    // This is the id as the list or view holds it, with no size kind added, and it is what the
    // modal caller gets. It is written even when it is 0, so an earlier choice does not linger.
    ICPchosenId() = raw;
    if (!raw)
        return;
    // A receiver takes precedence: the choice goes to it and the property is left alone, whatever
    // noAssign says.
    if (receiver) {
        // A receiver that went away gets nothing.
        if (FLDisSame(receiver, receiverSerial))
            receiver->eventProc(FLDgetHwnd(receiver), ICPmReceiver, ICPreceiverCode, intptr_t(state->receiverId()), 0);
        return;
    }
    if (noAssign)
        return;
    const pickeredit& edit = edits()[this];
    // The inspector the picker was opened for must still be the one shown.
    if (!edit.inspector || edit.inspector != PRPcurrent())
        return;
    fldval v;
    v.setLong(int32_t(state->chosenId()));
    // The change is announced only when the assignment succeeded.
    if (PRPassignValue(v, *edit.inspector, edit.propertyId, 0, true))
        PRPpropertyChanged(edit.propertyId, false);
}

void wndiconpicker::finish()
{
    // The rectangle is read while the window still exists, and set before ICPsaveSettings, whose
    // CFGsave then comes after all the settings.
    if (windowObject && XWNDisObject(windowObject)) {
        qrect r;
        XWNDgetWindowRect(windowObject, r);
        CFGsetRect(ICPsettingsGroup, CFGrect{r.left, r.top, r.right, r.bottom});
    }
    if (state)
        state->ICPsaveSettings();
    // Clearing the slot is what ends the loop in POPrunIconPicker. It happens before the close, so
    // code that runs during the close no longer finds this picker open.
    if (openPicker().window == this)
        openPicker() = keptpicker{};
    // Closing comes last, because the steps above still need the window and its state.
    if (windowObject && XWNDisObject(windowObject))
        FLDcloseWindow(this, false, 3);
}

intptr_t wndiconpicker::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmCommand && win == FLDgetHwnd(this) && command(int(wp), int(lp)))
        return 1;
    // lp points to the position of the click, relative to this window; it is mapped to the screen
    // for the menu. The menu is loaded anew each time and its marks are set from the state.
    if (message == FLDmContextMenu && lp && win == FLDgetHwnd(this) && state) {
        qmenuref ref;
        MENUloadBuiltin(ref, ICPmenuId, ICPmenuText);
        MENUcheckCommand(ref, ICPcmdShowIds, state->showIds);
        for (int kind = 1; kind <= 3; ++kind)
            MENUcheckCommand(ref, ICPcmdSize16 + kind - 1, state->sizeKind == kind);
        MENUenableCommand(ref, ICPcmdSize48, !(state->pageFlags & ICFpageCells));
        qpoint at = *reinterpret_cast<const qpoint*>(lp);
        WNDmapWindowPoint(win, 0, &at);
        if (const int32_t chosen = MENUtrackCommand(ref, at.x, at.y, win))
            command(int(chosen));
        return 1;
    }
    return fldDialogWindow::eventProc(win, message, wp, lp, flag);
}

void wndiconpicker::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    switch (event.code) {
    // Only this event makes a choice; it then falls through to the ending it shares with the
    // others. The base class is not called after finish(), since the window has been closed by
    // then.
    case FLDevOk:
        choose();
        [[fallthrough]];
    case FLDevWindowActivate:
    case FLDevClose:
    case FLDevCancel:
    case FLDevQueued:
    case FLDevCommand:
    case eventPopupEnds:
        finish();
        result = &EVTemptyEvent;
        return;
    default: break;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

// ---- opening

namespace {

// The toolbar made in place of its stand-in; its controls' commands move to the picker.
fldpickerbar* makeToolbar(wndiconpicker* w, tqappfile* library)
{
    const qrect place = WNDretireStandIn(w, ICPtoolbarField, qrect{0, 0, 299, 23});
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.kind = TOOLFLDkindWindow;
    rec.number = ICPtoolbarField;
    auto* bar = new fldpickerbar(&rec, w);
    // Both edges belong to the rectangle, so 0 to 299 is a width of 300. At least 1 is kept for an
    // empty place.
    const int32_t width = std::max<int32_t>(place.right - place.left + 1, 1);
    bar->area.rect = qrect{0, 0, int16_t(width - 1), int16_t(bar->area.TOOLFLDthickness() - 1)};
    rec.rect = qrect{place.left, place.top, int16_t(place.left + width - 1),
                     int16_t(place.top + bar->area.TOOLFLDthickness() - 1)};
    bar->setDefaults();
    bar->createWindow(rec);
    bar->windowFlags |= FLDwNoFocus;
    bar->install(std::to_string(ICPtoolbar), nullptr, library);
    // Runs after install(), which brings in the controls. Each command is moved into the table and
    // cleared on the control; controls that had none get no entry.
    std::map<int32_t, int>& commands = barCommands()[bar];
    for (toolobject* c : controlsOf(*bar)) {
        if (c->command)
            commands[c->id] = c->command;
        c->command = 0;
    }
    bar->layout(width, bar->area.TOOLFLDthickness());
    return bar;
}

void makeContent(wndiconpicker* w, const qrect& below, tqappfile* library)
{
    qrect place = WNDretireStandIn(w, ICPcontentField, qrect{0, 28, 299, 219});
    // The content starts below the toolbar's real bottom edge, which is why the toolbar has to be
    // made first. The next line keeps the bottom from rising above the new top.
    place.top = int16_t(below.bottom + 1 + ICPlistGap);
    place.bottom = std::max(place.bottom, place.top);
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.number = ICPcontentField;
    rec.rect = place;
    auto* list = new fldiconlist(&rec, w);
    list->setDefaults();
    // The icons are only chosen here: not dragged away, renamed or deleted.
    list->iconOptions |= ICONSoNoDrag | ICONSoNoRename | ICONSoNoDelete;
    list->createWindow(rec);
    w->list = list;
    FLDCREATE viewRec;
    viewRec.initFromParent(w, nullptr);
    // The view takes the same place as the list. It starts hidden, and ICPrefresh then shows
    // whichever of the two suits the page.
    viewRec.rect = place;
    auto* view = new fldiconview(&viewRec, w);
    view->library = library;
    view->setDefaults();
    view->createWindow(viewRec);
    FLDshowWindow(view, false);
    w->view = view;
}

// Where the picker opens: the place it had, else near the work area's top right corner.
qrect placeOf(const wndiconpicker& w, xwnd* o)
{
    const qrect area = WNDworkArea();
    CFGrect kept;
    CFGgetRect(ICPsettingsGroup, kept);
    qrect r{int16_t(kept.left), int16_t(kept.top), int16_t(kept.right), int16_t(kept.bottom)};
    // A kept rectangle without width or height counts as none, and the default place is used.
    if (r.right <= r.left || r.bottom <= r.top)
        r = qrect{int16_t(area.right - ICPdefaultLeftOffset), int16_t(area.top + ICPdefaultTop),
                  int16_t(area.right - ICPdefaultRightOffset), int16_t(area.bottom - ICPdefaultBottomOffset)};
    // On a low work area the default bottom can end up above the top; the dialog's own height is
    // used then.
    if (r.bottom <= r.top) {
        const qrect own = XWNDwindowRectOf(o->window, false, true);
        r.bottom = int16_t(r.top + own.bottom - own.top);
    }
    // A modal picker keeps the size found above but is centred: in a work area from 0 to 1000, a
    // width of 300 gives left 350 and right 650.
    if (w.modal) {
        const int16_t width = int16_t(r.right - r.left), height = int16_t(r.bottom - r.top);
        r.left = int16_t(area.left + (area.right - area.left - width) / 2);
        r.top = int16_t(area.top + (area.bottom - area.top - height) / 2);
        r.right = int16_t(r.left + width);
        r.bottom = int16_t(r.top + height);
    }
    return r;
}

}  // namespace

wndiconpicker* ICPopenPicker(const ICPcreate& create)
{
    // The old picker is finished first, which saves its settings, so the new one opens with the
    // same source, size and place.
    if (wndiconpicker* old = ICPopenPickerWindow())
        old->finish();
    const qpropedit& edit = POPcurrentEdit();
    tqappfile* library = create.library ? create.library : edit.library;
    uint32_t initial = create.initialId;
    // Without an id from the caller, the picker starts on the icon that the edited property holds
    // now.
    if (!initial && edit.value && !edit.value->isEmpty())
        initial = uint32_t(edit.value->getLong());
    auto* w = new wndiconpicker(create);
    xwnd* o = WNDopenDialog(w, create.modal ? ICPtemplateModal : ICPtemplatePlain);
    if (!o)
        return nullptr;
    o->id = int32_t(create.modal ? ICPtemplateModal : ICPtemplatePlain);
    edits()[w] = pickeredit{edit.propertyId, edit.inspector};
    if (create.mode & ICPmodePictures) {
        str255 title;
        RESloadString(ICPtxtPictureTitle, title);
        XWNDsetTitle(o, title);
    }
    if (fldbasic* owner = create.owner ? create.owner : FLDglobals().activeWindow)
        XWNDsetOwner(o, owner, 0);
    w->toolbar = makeToolbar(w, library);
    qrect barRect;
    WNDgetClientRect(FLDgetHwnd(w->toolbar), &barRect);
    WNDmapWindowRect(FLDgetHwnd(w->toolbar), FLDgetHwnd(w), &barRect);
    makeContent(w, barRect, library);
    // The state comes after the toolbar, list and view, and ICPrefresh after all of them, because
    // it fills the controls from the state.
    w->state = std::make_unique<iconpicker>(library, create.mode, initial);
    w->ICPrefresh();
    const qrect r = placeOf(*w, o);
    // Placed before it is shown, so that it does not appear at the template's position and then
    // jump.
    XWNDsetRect(o, &r);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    openPicker() = keptpicker{w, FLDserialOf(w)};
    return w;
}

wndiconpicker* ICPopenPickerWindow()
{
    const keptpicker& p = openPicker();
    return p.window && FLDisSame(p.window, p.serial) ? p.window : nullptr;
}

uint32_t& ICPchosenId()
{
    static uint32_t id = 0;
    return id;
}

uint32_t POPrunIconPicker(fldbasic* owner, libfile* library, uint32_t current)
{
    ICPcreate create;
    create.owner = owner;
    create.library = static_cast<tqappfile*>(library);
    create.noAssign = true;
    create.modal = true;
    create.initialId = current;
    // Cleared first, so a picker that is closed without a choice returns 0 and not the id of an
    // earlier one.
    ICPchosenId() = 0;
    wndiconpicker* w = ICPopenPicker(create);
    if (!w || !w->windowObject)
        return 0;
    // The picker ends itself on a choice or when it is closed, through any message; until then
    // the mouse reaches no other window.
    const os::Win top = w->windowObject->window;
    // finish() empties the slot, which makes this comparison fail. w is only compared here, not
    // dereferenced, as the window may be gone by then.
    while (ICPopenPickerWindow() == w) {
        os::Msg m;
        if (!os::msgPeek(m)) {
            // The wait keeps the loop from spinning while no message is there, and the condition
            // is tested again after it.
            os::msgWait(50);
            continue;
        }
        if (APPendsModalLoop(m))
            break;  // the loop above ends the program
        // Only mouse messages for windows outside the picker are dropped; others, such as paint
        // messages, are still dispatched. Just the left and right presses beep, so moving the
        // mouse stays silent.
        if (m.id >= os::msg::mouseFirst && m.id <= os::msg::mouseLast && m.win != top && !os::winIsChild(top, m.win)) {
            if (m.id == os::msg::lButtonDown || m.id == os::msg::rButtonDown)
                os::displayBeep();
            continue;
        }
        os::msgTranslate(m);
        os::msgDispatch(m);
    }
    // Reached with the picker still open only when the loop was left by the break above.
    if (ICPopenPickerWindow() == w)
        w->finish();
    return ICPchosenId();
}

namespace {

intptr_t openFor(qpropedit& record, uint32_t mode)
{
    // initialId is not set here, so ICPopenPicker takes it from the value being edited. The
    // window's address is the result, or 0 when no dialog opened.
    ICPcreate create;
    create.mode = mode;
    create.library = record.library;
    wndiconpicker* w = ICPopenPicker(create);
    return reinterpret_cast<intptr_t>(w);
}

}  // namespace

intptr_t POPiconFactory(qpropedit& record) { return openFor(record, ICPmodeAll); }
intptr_t POPsmallIconFactory(qpropedit& record) { return openFor(record, ICPmodeSmall); }
intptr_t POPpictureFactory(qpropedit& record) { return openFor(record, ICPmodePictures); }
