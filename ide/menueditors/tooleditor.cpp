// The toolbar class editor's window: see tooleditor.h.
#include "ide/menueditors/tooleditor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/config.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "fields/contextmenu.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "menus/toolfmt.h"
#include "menus/toolinst.h"
#include "menus/toolwindow.h"
#include "notation/answers.h"
#include "core/errors.h"
#include "notation/classitem.h"
#include "notation/memberitems.h"
#include "notation/services.h"
#include "os/display.h"
#include "os/input.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"

namespace {

// The selection frame's colour: the highlight colour of the platform layer.
constexpr uint32_t selectionColour = GDIcolourNumber(os::sys::highlight);
// The width handles' colour: the shadow of a raised edge.
constexpr uint32_t handleColour = GDIcolourNumber(16);
// The insertion marker, where a dragged control would be dropped: two pixels of the text colour.
constexpr uint32_t markerColour = GDIcolourNumber(os::sys::windowText);
constexpr int32_t markerWidth = 2;
constexpr int16_t anyMethod = -1;
// The function keys are the virtual key codes 1 to 16.
constexpr uint8_t keyF8 = 8;

// The controls of the design toolbar one by one, group members included, in line order.
std::vector<toolobject*> controlsOf(toolwindow* t) { return t ? t->allControls() : std::vector<toolobject*>{}; }

// The class line a control put at a place of the design toolbar takes: before the first of the
// class's own controls shown there or after it (inherited ones are not the class's lines), else
// after the last line.
int lineAtPlace(toolfmt& format, toolwindow* design, int position)
{
    const std::vector<toolobject*> all = controlsOf(design);
    // A position of 0 or less is treated as the first place.
    for (int i = std::max(position, 1); i <= int(all.size()); ++i)
        if (const int32_t id = all[size_t(i - 1)]->id; !TOOLEDisInherited(id))
            if (const int at = format.lineOfFullId(id); at > 0)
                return at;
    return format.lineCount() + 1;
}

// The toolbar editor whose docking area lies under a point of a window, null when none does.
tooleditor* editorUnder(os::Win win, qpoint point)
{
    // The point belongs to the client area of win, while each dock has its own, so it goes through
    // screen coordinates to be comparable with all of them.
    const os::Point screen = os::winClientToScreen(win, os::Point{point.x, point.y});
    for (classEditorWindow* w : classEditorWindow::openEditors()) {
        auto* e = dynamic_cast<tooleditor*>(w);
        // An editor whose dock or window isn't made yet has no area to hit and is passed over.
        const os::Win dock = e && e->dock() ? FLDgetHwnd(e->dock()) : 0;
        if (!dock)
            continue;
        const os::Point p = os::winScreenToClient(dock, screen);
        qrect client;
        WNDgetClientRect(dock, &client);
        // Right and bottom are exclusive here, unlike the field rectangles in this file, whose
        // last pixel is included.
        if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom)
            return e;
    }
    return nullptr;
}

// The control at a point of the docking area, null when there is none.
toolobject* controlAt(tooleditdock& dock, qpoint p)
{
    for (toolwindow* t : dock.area.shown) {
        // Control rectangles are relative to their toolbar, so the toolbar's corner is taken off
        // before the hit test.
        const qpoint local{int16_t(p.x - t->rect.left), int16_t(p.y - t->rect.top)};
        // Groups are skipped because allControls lists their members as well: a hit has to return
        // the member, not the group around it.
        for (toolobject* c : t->allControls())
            if (c->visible() && c->kind != TOOLrtGroup && c->hitTest(local))
                return c;
    }
    return nullptr;
}

}  // namespace

// ---- the docking area

bool tooleditdock::paint(os::Win win, WNDpaintStruct& ps)
{
    // The base class draws the toolbar first; handles, marker and frame go on top of it, so they
    // have to come after.
    if (!fldtoolbar::paint(win, ps) || !editor)
        return true;
    toolwindow* t = editor->design();
    if (t && ps.dc && !editor->readOnly)
        // The width handles: a bar along the right edge of each field control.
        for (toolobject* c : t->allControls())
            if (dynamic_cast<toolcontainer*>(c) && c->visible() && !TOOLEDisInherited(c->id)) {
                // The control's right edge is its last pixel, so 1 is added to get the position
                // just past it, from which the bar is measured.
                const int32_t right = t->rect.left + c->rect.right + 1, top = t->rect.top + c->rect.top;
                GDIfillColour(*ps.dc, os::Rect{right - TOOLEDgripReach, top + 3, right - 1, t->rect.top + c->rect.bottom - 2},
                              handleColour);
            }
    // A marker of 0 means that no drop place is shown.
    if (t && ps.dc && marker_ > 0) {
        // At the left edge of the control at the drop place, or after the last control.
        const std::vector<toolobject*> all = controlsOf(t);
        // Place 1 up to the number of controls gives that control's left edge; a greater place
        // gives the spot after the last one. In an empty toolbar x stays at the toolbar's own left
        // edge.
        int32_t x = t->rect.left;
        if (marker_ <= int(all.size()))
            x += all[size_t(marker_ - 1)]->rect.left;
        else if (!all.empty())
            x += all.back()->rect.right + 1;
        GDIfillColour(*ps.dc, os::Rect{x, t->rect.top + 1, x + markerWidth, t->rect.bottom}, markerColour);
    }
    if (!editor->selected)
        return true;
    // Looked up by id at each paint, since reload replaces the control objects. If the id isn't
    // found, no frame is drawn.
    toolobject* c = t ? t->findControl(editor->selected, true) : nullptr;
    if (!c || !ps.dc)
        return true;
    const int32_t x = t->rect.left, y = t->rect.top;
    // Control rectangles include their last pixel and the fill rectangles don't, hence the added
    // 1. A control from 10 to 29 gives 10 to 30, with its side strips at 10 to 12 and 28 to 30.
    const os::Rect r{x + c->rect.left, y + c->rect.top, x + c->rect.right + 1, y + c->rect.bottom + 1};
    // A two-pixel frame inside the control's place.
    GDIfillColour(*ps.dc, os::Rect{r.left, r.top, r.right, r.top + 2}, selectionColour);
    GDIfillColour(*ps.dc, os::Rect{r.left, r.bottom - 2, r.right, r.bottom}, selectionColour);
    GDIfillColour(*ps.dc, os::Rect{r.left, r.top, r.left + 2, r.bottom}, selectionColour);
    GDIfillColour(*ps.dc, os::Rect{r.right - 2, r.top, r.right, r.bottom}, selectionColour);
    return true;
}

bool tooleditdock::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (!editor)
        return fldtoolbar::mouseEvent(win, message, key, point, flag);
    switch (message) {
    case FLDmLeftDown: {
        // The focus comes here first, so that Delete, the arrows and Enter act on what this press
        // selects.
        FLDsetFocusField(this);
        // The handle lies inside its control, so it is tried before the ordinary press; otherwise
        // every press on it would begin a drag of the control.
        if (!editor->readOnly && grip_.start(*editor, point)) {
            down_ = dragging_ = false;
            return true;
        }
        toolobject* c = controlAt(*this, point);
        // A press on empty ground selects id 0, and the inspector then shows the class itself.
        editor->select(c ? c->id : 0);
        pressed_ = point;
        down_ = c != nullptr;
        dragging_ = false;
        // The release comes here wherever it happens: over another toolbar editor it copies.
        if (down_)
            os::captureSet(win);
        return true;
    }
    case FLDmMouseMove:
        // While a width is being dragged, the move must not also start a drag of the control.
        if (grip_.active()) {
            grip_.follow(*editor, point.x);
            return true;
        }
        // A small movement during a click stays a click. Once past the threshold, dragging_ holds
        // until the release, even if the mouse comes back to where it started.
        if (down_ && (std::abs(point.x - pressed_.x) > TOOLEDdragStart || std::abs(point.y - pressed_.y) > TOOLEDdragStart))
            dragging_ = true;
        // An inherited control does not move: no place is marked for it.
        if (dragging_ && !editor->readOnly && !TOOLEDisInherited(editor->selected))
            if (const int at = editor->dropPosition(point); at != marker_) {
                marker_ = at;
                invalidateRect(nullptr);
            }
        return true;
    case FLDmLeftUp: {
        if (grip_.active()) {
            // follow takes in the final mouse position first; only then does setWidth write the
            // width into the class, once for the whole drag.
            grip_.follow(*editor, point.x);
            grip_.setWidth(*editor, grip_.width());
            return true;
        }
        // Kept before the flags are cleared, as the decision to drop is made further down.
        const bool dropped = dragging_;
        // The capture is given up only if this window still holds it.
        if (down_ && os::captureGet() == win)
            os::captureRelease();
        down_ = dragging_ = false;
        // The marker is cleared before the drop and also when there is none, so it can't stay on
        // screen if moveOrCopy refuses.
        if (marker_) {
            marker_ = 0;
            invalidateRect(nullptr);
        }
        if (!dropped)
            return true;
        // The target editor does the work and gets this one as its source; the release point is
        // converted to the target dock's coordinates, since its controls decide the place.
        if (tooleditor* other = editorUnder(win, point); other && other != editor) {
            const os::Point at = os::winScreenToClient(FLDgetHwnd(other->dock()), os::winClientToScreen(win, os::Point{point.x, point.y}));
            other->moveOrCopy(other->dropPosition(qpoint{int16_t(at.x), int16_t(at.y)}), editor);
        } else {
            // A null source means a move within the class. An inherited control that was dragged
            // is refused there, because selectedLine gives 0 for it.
            editor->moveOrCopy(editor->dropPosition(point), nullptr);
        }
        return true;
    }
    case FLDmLeftDouble: {
        // The control under the pointer is selected first, because openSelectedMethods works from
        // the selection and takes no control of its own.
        toolobject* c = controlAt(*this, point);
        editor->select(c ? c->id : 0);
        if (c)
            editor->openSelectedMethods();
        else
            editor->command(TOOLEDcmdClassMethods);
        return true;
    }
    default: break;
    }
    // The design toolbar's controls are not pressed: only the tooltips follow the mouse.
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

bool tooleditdock::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Characters, and messages other than a key press, go to the base toolbar, as does everything
    // when there is no editor.
    if (!editor || message != FLDmKeyDown || !key.isVirtual())
        return fldtoolbar::keyEvent(win, message, key, flag);
    switch (key.getVChar()) {
    case VCHdelete: editor->deleteSelected(true); return true;
    case VCHleft: editor->step(-1); return true;
    case VCHright: editor->step(1); return true;
    case keyF8:
        // F8 opens the class's methods, Shift+F8 those of the selected control.
        if (key.isShift())
            editor->openSelectedMethods();
        else
            editor->command(TOOLEDcmdClassMethods);
        return true;
    case VCHenter:
    case VCHkeypadEnter:
        if (editor->selected)
            editor->openSelectedMethods();
        else
            editor->command(TOOLEDcmdClassMethods);
        return true;
    default: return fldtoolbar::keyEvent(win, message, key, flag);
    }
}

// ---- the width handle

bool toolwidthgrip::start(tooleditor& editor, qpoint point)
{
    // Cleared at the start, so a press that misses every handle leaves no control held from an
    // earlier drag.
    control_ = 0;
    toolwindow* t = editor.design();
    if (!t)
        return false;
    for (toolobject* c : t->allControls()) {
        auto* box = dynamic_cast<toolcontainer*>(c);
        // Only containers have a width to drag, and an inherited one takes its width from another
        // class, so neither other controls nor inherited ones offer a handle.
        if (!box || !box->visible() || TOOLEDisInherited(c->id))
            continue;
        const int32_t right = t->rect.left + c->rect.right;
        // The sensitive strip runs from TOOLEDgripReach pixels left of the control's last pixel up
        // to that pixel, over the control's full height.
        if (point.x >= right - TOOLEDgripReach && point.x <= right && point.y >= t->rect.top + c->rect.top &&
            point.y <= t->rect.top + c->rect.bottom) {
            // Selected first: showing a new selection in the inspector may end the press.
            if (editor.selected != c->id)
                editor.select(c->id);
            control_ = c->id;
            // Stored in the dock's coordinates, the same as the mouse position, so follow can
            // subtract the two directly.
            left_ = t->rect.left + c->rect.left;
            width_ = box->width;
            return true;
        }
    }
    return false;
}

void toolwidthgrip::follow(tooleditor& editor, int32_t x)
{
    // The pixel under the mouse belongs to the control: with its left edge at 50 and the mouse at
    // 149 the width is 100, before the limits are applied.
    width_ = std::clamp<int32_t>(x - left_ + 1, TOOLminContainerWidth, TOOLmaxContainerWidth);
    toolwindow* t = editor.design();
    // The control is found again by id at each move, so no pointer is kept that a rebuild of the
    // toolbar would leave dangling.
    auto* box = t ? dynamic_cast<toolcontainer*>(t->findControl(control_, true)) : nullptr;
    if (box && box->width != width_) {
        // This changes the displayed control only; the class's record is untouched until setWidth.
        box->setWidth(width_);
        t->TOOLWINrefit();
        if (editor.dock())
            editor.dock()->invalidateRect(nullptr);
    }
}

bool toolwidthgrip::setWidth(tooleditor& editor, int32_t width)
{
    // The id is copied and the handle let go at once, so that each way out of this function leaves
    // no control held.
    const int32_t id = control_;
    control_ = 0;
    width_ = std::clamp<int32_t>(width, TOOLminContainerWidth, TOOLmaxContainerWidth);
    if (!id || editor.readOnly || !CLASSREF::exists(editor.cls))
        return false;
    {
        int error = 0;
        toolfmt format(editor.cls.library, editor.cls.number, &error);
        const int line = error ? 0 : format.lineOfFullId(id);
        if (line < 1)
            return false;
        // Written inside the inner block, so that this format is closed before reload opens its
        // own on the same class.
        format.setControlLong(line, TOOLctlWidth, width_);
    }
    editor.selected = id;
    editor.reload();
    editor.inspect();
    return true;
}

// ---- the editor

tooleditor::tooleditor(const CLASSREF& edited) : classEditorWindow(edited, TOOLEDtemplate, TOOLEDcontextMenu) {}

tooleditor::~tooleditor() = default;

toolwindow* tooleditor::design() const
{
    // reload puts at most one toolbar into builtins. The result is null before build and after a
    // reload that could not read the class, so callers test it.
    return dock_ && !dock_->builtins.empty() ? dock_->builtins.front().get() : nullptr;
}

void tooleditor::build()
{
    // Read once here and kept: the handles, drops, deletions and saves all go by this flag.
    readOnly = CLASSREF::isReadOnly(cls);
    qrect client;
    XWNDgetWindowRect(windowObject, client);
    const int32_t width = std::max<int32_t>(client.right - client.left, 100);
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.kind = TOOLEDkindDock;
    rec.number = 1;
    dock_ = new tooleditdock(&rec, this);
    dock_->area.rect = qrect{0, 0, int16_t(width - 1), int16_t(dock_->area.TOOLFLDthickness() - 1)};
    rec.rect = qrect{0, 0, int16_t(width - 1), int16_t(dock_->area.TOOLFLDthickness() - 1)};
    dock_->setDefaults();
    dock_->createWindow(rec);
    dock_->library = cls.library;
    // The display options kept by the last Keep the window's place, else the area's own.
    for (int option = 0; option < 3; ++option) {
        // The area's present option serves as the default, so a setting that was never stored
        // leaves it as it is.
        const TOOLoptions& o = dock_->area.options;
        int32_t on = 0;
        CFGget(TOOLEDsettingsGroup, TOOLEDcmdLabels + option,
               on, (option == 0 ? o.showLabels : option == 1 ? o.largeIcons : o.labelsRight) ? 1 : 0);
        setDisplayOption(option, on != 0);
    }
    // Needed although setDisplayOption reloads too: it returns early for an option that already
    // has the wanted value, and if all three do, no toolbar has been built yet.
    reload();
    FLDsetFocusField(dock_);
    str255 name;
    cls.library->getClassName(cls.number, name);
    if (windowObject) {
        XWNDsetTitle(windowObject, name);
        restorePlace(TOOLEDsettingsGroup);
    }
}

void tooleditor::reload()
{
    if (!dock_)
        return;
    // The area has to let go of the old toolbar before builtins.clear destroys it; in the other
    // order it would still refer to a deleted object.
    if (toolwindow* old = design())
        dock_->area.TOOLFLDremove(*old, nullptr, nullptr, false);
    dock_->builtins.clear();
    flat_.reset();
    int error = 0;
    {
        toolfmt format(cls.library, cls.number, &error);
        // On this path the dock stays empty and design gives null.
        if (error)
            return;
        // Built again each time: a superclass may have changed since.
        crb* record = format.makeFlatClass();
        if (record)
            flat_ = std::make_unique<toolfmt>(record, true, cls.library, &error);
        // flat_ is kept only when complete, so resolveControl can take a non-null flat_ as
        // readable.
        if (!flat_ || error) {
            flat_.reset();
            return;
        }
    }
    auto t = std::make_unique<toolwindow>();
    t->cls = cls;
    t->inWindowField = true;
    // Built from the flattened class, so that inherited controls appear among the class's own.
    t->buildFromClass(*flat_);
    // An empty toolbar still shows its row, so that its place in the editor is seen.
    if (dock_->area.TOOLFLDdock(*t, nullptr, nullptr, false))
        dock_->builtins.push_back(std::move(t));
    qrect r;
    FLDgetRectInParent(dock_, r);
    // The rectangle includes its last pixel: 0 to 299 is a width of 300.
    dock_->layout(r.right - r.left + 1, r.bottom - r.top + 1);
    // The selection is an id and so outlasts the rebuild; it is cleared only when the new toolbar
    // has no such control. Callers that set it before reload rely on this.
    if (selected && !(design() && design()->findControl(selected, true)))
        selected = 0;
    dock_->invalidateRect(nullptr);
}

void tooleditor::setDisplayOption(int option, bool on)
{
    if (!dock_ || option < 0 || option > 2)
        return;
    // A copy is changed, not the area's options, so that TOOLFLDsetOptions still sees the old
    // values when it is given the new ones.
    TOOLoptions o = dock_->area.options;
    // Options 0, 1 and 2 follow the order of the commands from TOOLEDcmdLabels on, which is how
    // command and build calculate the number.
    bool& changed = option == 0 ? o.showLabels : option == 1 ? o.largeIcons : o.labelsRight;
    // Nothing to change means no rebuild, which matters to build, where all three options are set
    // in turn.
    if (changed == on)
        return;
    changed = on;
    dock_->area.TOOLFLDsetOptions(o.showLabels, o.largeIcons, o.labelsRight, true);
    // The area's window takes the area's new thickness.
    qrect r;
    FLDgetRectInParent(dock_, r);
    if (const os::Win w = FLDgetHwnd(dock_))
        WNDsetWindowPos(w, 0, r.left, r.top, r.right - r.left + 1, dock_->area.TOOLFLDthickness(), os::swp::noZOrder);
    reload();
}

void tooleditor::select(int32_t id)
{
    // The id isn't checked here: 0 clears the selection, and an id that isn't found draws no frame
    // and is inspected as the class.
    selected = id;
    if (dock_)
        dock_->invalidateRect(nullptr);
    inspect();
}

int tooleditor::selectedLine()
{
    if (!selected || TOOLEDisInherited(selected))
        return 0;
    // The line is looked up at each call, because adding, deleting or moving controls renumbers
    // the lines. 0 stands for no selection, an inherited control or a class that can't be read.
    int error = 0;
    toolfmt format(cls.library, cls.number, &error);
    return error ? 0 : format.lineOfFullId(selected);
}

bool tooleditor::resolveControl(int32_t id, CLASSREF& owner, int& ownerLine, bool& inherited)
{
    owner = cls;
    ownerLine = 0;
    inherited = false;
    // The flattened class has lines for inherited and own controls alike; a line found here still
    // has to be translated into the owner's numbering, which resolveInheritedLine does below.
    const int line = flat_ && id ? flat_->lineOfFullId(id) : 0;
    if (line < 1 || !CLASSREF::exists(cls))
        return false;
    int error = 0;
    toolfmt format(cls.library, cls.number, &error);
    if (error)
        return false;
    int32_t row = 0;
    format.resolveInheritedLine(*flat_, line, owner.library, owner.number, row, inherited);
    ownerLine = int(row);
    return ownerLine > 0;
}

void tooleditor::step(int direction)
{
    const std::vector<toolobject*> all = controlsOf(design());
    if (all.empty())
        return;
    // A non-empty list proves that design isn't null, so it can be used without a test.
    toolobject* current = selected ? design()->findControl(selected, true) : nullptr;
    const int at = current ? current->TOOLCTLposition() - 1 : -1;
    // With five controls, index 4 stays at 4 on a step right, without wrapping round. With nothing
    // selected, right begins at index 0 and left at index 4.
    int next = at < 0 ? (direction > 0 ? 0 : int(all.size()) - 1) : std::clamp(at + direction, 0, int(all.size()) - 1);
    select(all[size_t(next)]->id);
}

bool tooleditor::deleteSelected(bool ask)
{
    const int line = selectedLine();
    if (readOnly || line < 1)
        return SYSbeep(), false;
    int error = 0;
    if (ask) {
        str255 text, name;
        RESloadString(TOOLEDtextDelete, text);
        {
            // The format lives only as long as it takes to read the name, so it is closed while
            // the question is on screen and before deleteControl opens its own.
            toolfmt format(cls.library, cls.number, &error);
            if (error)
                return SYSbeep(), false;
            format.getLineName(line, name);
        }
        text.insertstr(name);
        if (!MSGnoYes(text, false))
            return false;
    }
    return deleteControl(line);
}

bool tooleditor::deleteControl(int line)
{
    int32_t following = 0;
    {
        int error = 0;
        toolfmt format(cls.library, cls.number, &error);
        if (error || line < 1 || line > format.lineCount())
            return SYSbeep(), false;
        format.deleteLine(line);
        following = line <= format.lineCount() ? format.fullIdOfLine(line) : 0;
    }
    MEDbroadcastClassChange(cls, 0, 0);
    // Set before reload, which checks the id against the rebuilt toolbar, and before inspect,
    // which shows it.
    selected = following;
    reload();
    inspect();
    return true;
}

int tooleditor::dropPosition(qpoint point)
{
    const std::vector<toolobject*> all = controlsOf(design());
    toolwindow* t = design();
    // Gives the place of the first control whose right edge is at or beyond the point, going by x
    // alone. With right edges at 30 and 60, x 45 gives 2 and x 70 gives 3, one past the last.
    for (size_t i = 0; t && i < all.size(); ++i)
        if (t->rect.left + all[i]->rect.right >= point.x)
            return int(i) + 1;
    return int(all.size()) + 1;
}

bool tooleditor::addControl(int position, int kind)
{
    // The kinds form an unbroken range from separator to pattern; a number outside it is refused
    // before the class is opened.
    if (readOnly || kind < TOOLkindSeparator || kind > TOOLkindPattern)
        return SYSbeep(), false;
    int32_t made = 0;
    {
        int error = 0;
        toolfmt format(cls.library, cls.number, &error);
        if (error)
            return SYSbeep(), false;
        // The shown place is turned into a line of this class first, as places count inherited
        // controls too. addLine returns 0 when it fails.
        const int added = format.addLine(lineAtPlace(format, design(), position));
        if (!added)
            return SYSbeep(), false;
        format.setKind(added, kind);
        format.setControlLong(added, TOOLctlActive, 1);
        if (kind == TOOLkindDropList || kind == TOOLkindComboBox || kind == TOOLkindFontList)
            format.setControlLong(added, TOOLctlWidth, TOOLEDnewFieldWidth);
        // Named again now that its kind is known.
        format.nameNewLine(added);
        // The id is read while the format is still open; the selection needs it, because the line
        // number may not stay valid.
        made = format.fullIdOfLine(added);
    }
    MEDbroadcastClassChange(cls, 0, 0);
    selected = made;
    reload();
    inspect();
    return true;
}

bool tooleditor::moveOrCopy(int position, tooleditor* source)
{
    // Dropped from another toolbar editor: a copy of its selected control, with its methods.
    if (source && source != this) {
        // Only a control of the source's own class can be copied, since selectedLine gives 0 for
        // an inherited one. The read-only test concerns this class, the one being changed.
        const int from = source->selectedLine();
        if (readOnly || from < 1)
            return SYSbeep(), false;
        int32_t made = 0;
        {
            int error = 0;
            toolfmt format(cls.library, cls.number, &error);
            toolfmt original(source->cls.library, source->cls.number, &error);
            if (error)
                return SYSbeep(), false;
            // The new line is made first and then filled by copyLine; the source class is only
            // read from.
            const int added = format.addLine(lineAtPlace(format, design(), position));
            if (!added)
                return SYSbeep(), false;
            format.copyLine(added, original, from, true);
            made = format.fullIdOfLine(added);
        }
        MEDbroadcastClassChange(cls, 0, 0);
        selected = made;
        reload();
        inspect();
        // The drag began in the other editor's window, so this one is brought forward to show the
        // new selection.
        if (windowObject && XWNDisObject(windowObject))
            XWNDbringToFront(windowObject, 1, 0);
        return true;
    }
    const int line = selectedLine();
    if (readOnly || line < 1)
        return SYSbeep(), false;
    int error = 0;
    {
        toolfmt format(cls.library, cls.number, &error);
        if (error)
            return SYSbeep(), false;
        const int count = format.lineCount();
        // Dropped after itself, the control lands before the control that was at the position.
        int to = lineAtPlace(format, design(), position);
        if (to > line)
            --to;
        to = std::min(to, count);
        if (to == line)
            return false;
        format.moveLine(line, to);
    }
    // The selection is left alone: it is an id, and reload keeps it as long as the control is
    // found.
    reload();
    return true;
}

bool tooleditor::openSelectedMethods()
{
    CLASSREF owner;
    int line = 0;
    bool inherited = false;
    const auto& show = NOTserviceTable().showMethod;
    // The service is an entry that may be unset, so it is tested before the call below.
    if (!resolveControl(selected, owner, line, inherited) || !show) {
        SYSbeep();
        return false;
    }
    {
        int error = 0;
        toolfmt format(owner.library, owner.number, &error);
        if (error || format.kind(line) == 0)  // a separator has no methods
            return SYSbeep(), false;
    }
    // An inherited control's methods are those of the class it comes from.
    return show(owner.library, owner.number, int16_t(line), anyMethod, 0);
}

bool tooleditor::showEvents()
{
    CLASSREF owner;
    int line = 0;
    bool inherited = false;
    // With nothing selected the id is 0 and this fails, so the command beeps; the menu editor
    // shows the class's own events in that case.
    if (!resolveControl(selected, owner, line, inherited))
        return SYSbeep(), false;
    {
        int error = 0;
        toolfmt format(owner.library, owner.number, &error);
        if (error || format.kind(line) == 0)
            return SYSbeep(), false;
    }
    // Its events are its own class's to show.
    if (inherited)
        return MSGokText(MNUEDtextInheritedEvents, false), false;
    RECREF context;
    context.setClass(cls.library, cls.number);
    // The item is owned here and lent to the notice; it is destroyed when the function returns.
    std::unique_ptr<notationitem> item(
        NOTnewClassMemberItem(context, cls, NOTkindToolbarControl, line, 0, nullptr, true, nullptr));
    if (!item)
        return SYSbeep(), false;
    BASEsendIdeEvent(MNUEDeventsNotice, nullptr, nullptr, item.get(), nullptr, nullptr, nullptr, nullptr,
                     MNUEDideReceiver);
    return true;
}

void tooleditor::inspect()
{
    // Has to be read before PRPinspect, which may open the inspector.
    const bool wasOpen = PRPcurrent() != nullptr;
    if (!CLASSREF::exists(cls))
        return;
    // An inherited control is shown as its own class has it, and not changed from here.
    CLASSREF owner = cls;
    int line = 0;
    bool inherited = false;
    if (!resolveControl(selected, owner, line, inherited))
        line = 0;
    RECREF context;
    context.setClass(owner.library, owner.number);
    notationitem* item = line > 0 ? NOTnewClassMemberItem(context, owner, NOTkindToolbarControl, line, 0, nullptr, true, nullptr)
                                  : APPFMTnewClassItem(context, cls.library, cls.number, LIBkindToolbar, nullptr, 0);
    if (item)
        PRPinspect(context, this, 0, item, nullptr, true, true, false);
    // The inspector picks its rows by the kind of item, the same for every control (and for menu
    // lines): the rows are those of the selection's own kind.
    PRPgrid* grid = item ? PRPcurrent() : nullptr;
    // The rows are replaced only if the grid really holds the item just made; otherwise they would
    // be put on some other selection.
    if (grid && grid->entries.size() == 1 && grid->entries.front().item == item) {
        const PRProw* row = PRPlineRow(*grid, grid->currentLine);
        // The current property is remembered by its id, not by its line, because the new list may
        // have it elsewhere. For example, 441 is third in a push-type list but second in the
        // separator's.
        const int current = row ? row->id : 0;
        // The entry's rows change only between PRPholdRows and PRPresumeRows, and the old property
        // is selected again after that.
        PRPholdRows(*grid, false);
        grid->entries.front().ids = TOOLEDpropertyList(owner, line);
        grid->entries.front().locked = inherited;
        PRPresumeRows(*grid);
        if (current)
            PRPselectRow(*grid, current);
        grid->refresh = true;
        PRPwindowChanged();
    }
    // An inspector that opens for the selection leaves the editor the active window, so that its
    // keys still reach the editor.
    if (!wasOpen && windowObject && XWNDisObject(windowObject))
        XWNDbringToFront(windowObject, 1, 0);
}

void tooleditor::buildContextMenu(qmenuref& ref)
{
    CLASSREF owner;
    int line = 0, kind = 0;
    bool inherited = false;
    // If nothing is resolved, line and kind stay 0, and that disables each command that needs a
    // control. A separator has a line but kind 0, so it can be deleted yet has no methods or
    // events.
    if (resolveControl(selected, owner, line, inherited)) {
        int error = 0;
        toolfmt format(owner.library, owner.number, &error);
        kind = error ? 0 : format.kind(line);
    }
    MENUenableCommand(ref, TOOLEDcmdControlMethods, line > 0 && kind != 0);
    // Only the class's own controls are deleted here.
    MENUenableCommand(ref, TOOLEDcmdDelete, line > 0 && !inherited && !readOnly);
    MENUenableCommand(ref, TOOLEDcmdOpenOwner, line > 0 && inherited);
    // Events are shown only for classes built on the root class of their kind.
    if (CLASSREF::isDerivedFromKindRoot(cls))
        MENUenableCommand(ref, TOOLEDcmdEvents, line > 0 && kind != 0);
    else
        MENUdeleteCommand(ref, TOOLEDcmdEvents);
    MENUenableCommand(ref, TOOLEDcmdSave, !readOnly);
    if (tested()) {
        str255 text;
        RESloadStringConv(TOOLEDtextRemoveTested, text, STRtagInternal);
        MENUsetText(ref, TOOLEDcmdTest, std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())));
    }
    // The kinds a control can be added in, where the menu was opened.
    contextPosition_ = 0;
    if (dock_ && FLDgetHwnd(dock_)) {
        const qpoint screen = FLDglobals().lastMouse;
        const os::Point p = os::winScreenToClient(FLDgetHwnd(dock_), os::Point{screen.x, screen.y});
        // The place is kept now, because by the time a kind is chosen the mouse has moved on into
        // the submenu.
        contextPosition_ = dropPosition(qpoint{int16_t(p.x), int16_t(p.y)});
    }
    MENUenableCommand(ref, TOOLEDcmdAdd, !readOnly);
    qmenuref show;
    MENUloadBuiltin(show, TOOLEDshowMenu, TOOLEDshowMenu);
    if (MENUfromRef(show) && dock_) {
        const TOOLoptions& o = dock_->area.options;
        MENUcheckCommand(show, TOOLEDcmdLabels, o.showLabels);
        MENUcheckCommand(show, TOOLEDcmdLargeIcons, o.largeIcons);
        MENUcheckCommand(show, TOOLEDcmdLabelsRight, o.labelsRight);
        MENUsetSubmenu(ref, TOOLEDcmdShow, show);
    }
    MENUrelease(show);
    qmenuref kinds;
    MENUcreateFresh(kinds, TOOLEDaddMenu);
    if (MENUfromRef(kinds)) {
        for (int k = TOOLkindSeparator; k <= TOOLkindPattern; ++k) {
            str255 name;
            RESloadString(TOOLEDtextKinds + k, name);
            // The kind is coded into the command number; command takes TOOLEDcmdAddKind off again
            // to get it back.
            MENUappendLine(kinds, TOOLEDcmdAddKind + k, std::string(name.cstring(STRtagInternal), size_t(name.length())));
        }
        MENUsetSubmenu(ref, TOOLEDcmdAdd, kinds);
        MENUrelease(kinds);
    }
}

bool tooleditor::command(int number)
{
    if (!CLASSREF::exists(cls))
        return SYSbeep(), false;
    switch (number) {
    case TOOLEDcmdSave: {
        int error = 0;
        toolfmt format(cls.library, cls.number, &error);
        // A read-only class is refused here too, as a command can arrive without passing through
        // the menu that disables it.
        if (error || readOnly || format.saveClass(true) != 0)
            return SYSbeep(), false;
        return true;
    }
    case TOOLEDcmdReload: reload(); return true;
    case TOOLEDcmdTest:
        // Works as a switch: an open toolbar of the class is closed, and only when there is none
        // is the class run.
        if (toolinst* open = TOOLfindOpen(cls, false)) {
            open->close(true);
            return true;
        }
        // The toolbar as it stands in the editor: its class's record holds every change made here.
        if (int error = NOTclassAction(NOTactionRun, cls.library, cls.number, nullptr, 0, false, nullptr)) {
            ERRreportNoLocation(false, error);
            return false;
        }
        return true;
    case TOOLEDcmdControlMethods: return openSelectedMethods();
    case TOOLEDcmdClassMethods: return MEDopenClass(cls.library, cls.number, nullptr) == 0;
    case TOOLEDcmdKeepSettings:
        if (windowObject) {
            qrect r;
            XWNDgetWindowRect(windowObject, r);
            CFGsetRect(TOOLEDsettingsGroup, CFGrect{r.left, r.top, r.right, r.bottom});
        }
        if (dock_) {
            const TOOLoptions& o = dock_->area.options;
            // The settings are stored under the numbers of their commands, the same keys that
            // build reads back.
            CFGsetValue(TOOLEDsettingsGroup, TOOLEDcmdLabels, o.showLabels ? 1 : 0);
            CFGsetValue(TOOLEDsettingsGroup, TOOLEDcmdLargeIcons, o.largeIcons ? 1 : 0);
            CFGsetValue(TOOLEDsettingsGroup, TOOLEDcmdLabelsRight, o.labelsRight ? 1 : 0);
        }
        CFGsave();
        return true;
    case TOOLEDcmdDelete: return deleteSelected(true);
    case TOOLEDcmdLabels:
    case TOOLEDcmdLargeIcons:
    case TOOLEDcmdLabelsRight: {
        if (!dock_)
            return SYSbeep(), false;
        const TOOLoptions& o = dock_->area.options;
        const int option = number - TOOLEDcmdLabels;
        // The option is passed inverted, so setDisplayOption always finds a change and rebuilds
        // the toolbar.
        setDisplayOption(option, !(option == 0 ? o.showLabels : option == 1 ? o.largeIcons : o.labelsRight));
        return true;
    }
    case TOOLEDcmdEvents: return showEvents();
    case TOOLEDcmdOpenOwner: {
        CLASSREF owner;
        int line = 0;
        bool inherited = false;
        // A control of this class is refused as well, since its editor is already open.
        if (!resolveControl(selected, owner, line, inherited) || !inherited)
            return SYSbeep(), false;
        return TOOLEDopen(owner, line) == 0;
    }
    default:
        // Covers the whole block of commands made by the kinds submenu, so the number less
        // TOOLEDcmdAddKind is the kind. Without a known place the control goes after the last one:
        // with three controls, at place 4.
        if (number >= TOOLEDcmdAddKind + TOOLkindSeparator && number <= TOOLEDcmdAddKind + TOOLkindPattern)
            return addControl(contextPosition_ ? contextPosition_ : int(controlsOf(design()).size()) + 1,
                              number - TOOLEDcmdAddKind);
        return SYSbeep(), false;
    }
}

bool tooleditor::canClose(int flag, int option)
{
    // The base class decides first; if it refuses, the window stays open and nothing is saved.
    if (!classEditorWindow::canClose(flag, option))
        return false;
    // Changes have been made in the class's record all along, so closing saves them without
    // asking. A read-only or deleted class is left out.
    if (!readOnly && CLASSREF::exists(cls)) {
        int error = 0;
        toolfmt format(cls.library, cls.number, &error);
        if (!error)
            format.saveClass(true);
    }
    return true;
}

bool tooleditor::tested() const { return CLASSREF::exists(cls) && TOOLfindOpen(cls, false) != nullptr; }

tooleditor* TOOLEDfind(const CLASSREF& cls) { return tooleditor::openEditorOf<tooleditor>(cls); }

void TOOLEDclassAssigned(tqappfile* library, int32_t number)
{
    // Queued, not at once: the assignment's own toolbar format is still open on the class.
    if (tooleditor* e = TOOLEDfind(CLASSREF{library, number}))
        if (qeventqueue* q = EVTmainQueue())
            q->insertAfterPending(new qsendmsgevent(e, TOOLEDcmdReload, 0, 0));
}

int TOOLEDopen(const CLASSREF& cls, int32_t controlId)
{
    tooleditor* e = nullptr;
    if (int error = classEditorWindow::openEditor(cls, TOOLEDtemplate, TOOLEDtextNotEditable, e))
        return error;
    // A control that isn't found leaves the editor open without changing its selection, and the
    // call still returns 0.
    if (controlId) {
        int error = 0;
        toolfmt format(cls.library, cls.number, &error);
        const int line = error ? 0 : format.lineOfFullId(controlId);
        if (line > 0)
            e->select(format.fullIdOfLine(line));
    }
    return 0;
}

std::vector<int16_t> TOOLEDpropertyList(const CLASSREF& cls, int line)
{
    static const std::vector<int16_t> ofClass = {1,   102,  2,    140, 141, 142, 180, 145, 154, 164, 957, 990,
                                                 143, 1052, 1091, 25,  161, 434, 124, 122, 160, 400, 231, 236,
                                                 271, 506,  575,  759, 163, 162, 820, 922, 324, 323};
    // By control kind, separator (0) to pattern (12).
    static const std::vector<int16_t> ofKind[] = {
        {1, 441, 1157},
        {1, 444, 441, 262, 759, 506, 250, 575, 1091, 1105, 956},
        {1, 444, 441, 262, 759, 571, 506, 250, 575, 956, 1091, 1105},
        {1, 444, 441, 262, 759, 571, 506, 250, 575, 956, 1091, 1105},
        {1, 432, 444, 441, 262, 759, 506, 250, 575, 1091, 1105},
        {1, 443, 436, 444, 441, 262, 759, 506, 250, 575, 956, 1091, 1105},
        {1, 443, 436, 743, 622, 441, 262, 759, 506, 250, 404, 575, 327, 511, 956, 1091},
        {1, 443, 435, 436, 743, 441, 262, 759, 506, 404, 575, 327, 511, 956, 1091},
        {1, 441, 262, 759, 506, 404, 575, 956, 1091, 1088},
        {1, 441, 262, 759, 506, 404, 575, 956, 1091},
        {1, 444, 441, 262, 759, 506, 250, 575, 1091, 1105, 500, 956},
        {1, 444, 441, 262, 759, 506, 250, 575, 1091, 1105, 500, 956},
        {1, 444, 441, 262, 759, 506, 250, 575, 1091, 1105, 500, 956},
    };
    if (line < 1 || !CLASSREF::exists(cls))
        return ofClass;
    int error = 0;
    toolfmt format(cls.library, cls.number, &error);
    if (error || line > format.lineCount())
        return ofClass;
    const int kind = format.kind(line);
    // The kind is the index into ofKind, so the range test has to stand before it; a kind outside
    // the table gets the class's list.
    return kind >= TOOLkindSeparator && kind <= TOOLkindPattern ? ofKind[kind] : ofClass;
}
