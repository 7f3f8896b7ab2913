// The method editor's toolbars. See medtoolbars.h.
#include "ide/methodeditor/medtoolbars.h"

#include <algorithm>

#include "fields/tree.h"
#include "ide/debugger/debugger.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medmarks.h"
#include "ide/methodeditor/methodeditor.h"
#include "menus/toolbarfield.h"
#include "menus/toolwindow.h"
#include "windows/dialogfields.h"

namespace {

// Lines of a toolbar drop-down list are joined by this in its content.
constexpr char listSeparator = '+';
// Debugger command numbers start above the editor's.
constexpr int32_t lastEditorCommand = 3000;

toolwindow* toolbarWindow(fldtoolbar* bar)
{
    if (!bar || bar->area.shown.empty())
        return nullptr;
    return bar->area.shown.front();
}

// A name cannot carry the separator of the list's lines.
std::string listLine(std::string text)
{
    std::replace(text.begin(), text.end(), listSeparator, ' ');
    return text;
}

// Sets a control's enabled and checked states: whether anything changed.
bool setState(toolobject* c, bool enabled, int checked)
{
    if (!c)
        return false;
    bool changed = false;
    if (c->enabled != enabled) {
        c->enabled = enabled;
        changed = true;
    }
    if (auto* check = dynamic_cast<toolcheck*>(c); check && checked >= 0 && check->checked != (checked != 0)) {
        check->setChecked(checked != 0);
        changed = true;
    }
    return changed;
}

void redraw(fldtoolbar* bar)
{
    if (bar && bar->hasWindow())
        bar->invalidateRect(nullptr);
}

fldtoolbar* makeToolbar(methodeditor& e, int32_t number, const qrect& place, int32_t& height)
{
    FLDCREATE rec;
    rec.initFromParent(&e, nullptr);
    rec.kind = TOOLFLDkindWindow;
    rec.number = number;
    auto* bar = new fldtoolbar(&rec, TOOLposTop);
    height = bar->area.TOOLFLDthickness();
    const int32_t width = std::max<int32_t>(place.right - place.left + 1, 1);
    bar->area.rect = qrect{0, 0, width - 1, height - 1};
    rec.rect = qrect{place.left, place.top, place.right, place.top + height - 1};
    bar->setDefaults();
    bar->createWindow(rec);
    // Tab walks the editor's lists and fields: the tools are reached by the mouse.
    bar->windowFlags |= FLDwNoFocus;
    bar->install(std::to_string(MEDtoolbarText), nullptr, nullptr);
    if (toolwindow* t = toolbarWindow(bar)) {
        for (int32_t id : MEDtoolMenuPlaces)
            t->TOOLWINremoveControl(id);
        // The class's own methods have no groups to change between.
        if (e.group == MEDgroupOwn || e.remoteDebugging)
            t->TOOLWINremoveControl(MEDtoolChanges);
    }
    bar->TOOLFLDfit();
    return bar;
}

// Whether the line may be given a mark from the tools: an own method's line that can hold one.
bool lineTakesMarks(methodeditor& e, int line)
{
    if (e.currentMethod < 1 || MEDisInheritedMethod(e, e.currentMethod))
        return false;
    return line >= 1 && MEDcanHoldMark(e, line);
}

}  // namespace

int32_t MEDmakeToolbars(methodeditor& e, const qrect& place)
{
    if (MEDtoolbar(e, MEDfieldToolbar))
        return 0;
    int32_t height = 0;
    makeToolbar(e, MEDfieldToolbar, place, height);
    fldtoolbar* hidden = makeToolbar(e, MEDfieldToolbarHidden, place, height);
    FLDshowWindow(hidden, false);
    e.toolbarListInUse = true;
    MEDrefreshToolbars(e);
    return height;
}

fldtoolbar* MEDtoolbar(methodeditor& e, int32_t field) { return dynamic_cast<fldtoolbar*>(WNDfieldByNumber(&e, field)); }

toolobject* MEDtoolControl(methodeditor& e, int32_t field, int32_t control)
{
    toolwindow* t = toolbarWindow(MEDtoolbar(e, field));
    return t ? t->findControl(control, true) : nullptr;
}

void MEDshowToolbars(methodeditor& e, bool shown)
{
    if (fldbasic* bar = MEDtoolbar(e, MEDfieldToolbar))
        FLDshowWindow(bar, shown);
}

void MEDlayoutToolbars(methodeditor& e)
{
    for (int32_t n : {MEDfieldToolbar, MEDfieldToolbarHidden})
        if (fldtoolbar* bar = MEDtoolbar(e, n)) {
            qrect r{};
            FLDgetRectInParent(bar, r);
            bar->layout(r.right - r.left + 1, r.bottom - r.top + 1);
            redraw(bar);
        }
}

void MEDupdateLineTools(methodeditor& e, int line)
{
    if (MEDisInheritedMethod(e, e.currentMethod))
        line = 0;
    const bool marks = lineTakesMarks(e, line);
    const uint16_t word = marks ? MEDlineState(e, line) : 0;
    for (int32_t n : {MEDfieldToolbar, MEDfieldToolbarHidden}) {
        bool changed = setState(MEDtoolControl(e, n, MEDtoolGoPoint), marks, -1);
        changed |= setState(MEDtoolControl(e, n, MEDtoolBreakpoint), marks, (word & DBGmarkBreakpoint) ? 1 : 0);
        changed |= setState(MEDtoolControl(e, n, MEDtoolOneTime), marks, (word & DBGmarkOneTime) ? 1 : 0);
        if (changed)
            redraw(MEDtoolbar(e, n));
    }
}

void MEDdisableToolbarLists(methodeditor& e)
{
    for (int32_t n : {MEDfieldToolbar, MEDfieldToolbarHidden}) {
        bool changed = setState(MEDtoolControl(e, n, MEDtoolGroups), false, -1);
        if (e.toolbarListInUse)
            changed |= setState(MEDtoolControl(e, n, MEDtoolMethods), false, -1);
        if (changed)
            redraw(MEDtoolbar(e, n));
    }
}

void MEDfillToolbarList(methodeditor& e, toolcontainer& list)
{
    std::string content, current;
    for (const MEDtreeNode& node : e.tree.nodes) {
        if (!node.child)
            continue;
        if (!content.empty())
            content += listSeparator;
        content += listLine(node.text);
        if (node.id == e.currentMethod)
            current = listLine(node.text);
    }
    list.content = content;
    list.value = current;
}

void MEDfillToolbarGroups(methodeditor& e, toolcontainer& list)
{
    std::string content, current;
    for (const MEDgroupRow& g : e.groupTable) {
        if (!content.empty())
            content += listSeparator;
        content += listLine(g.name);
        if (g.group == e.group || (e.group == MEDgroupOwn && g.group == MEDgroupNone))
            current = listLine(g.name);
    }
    list.content = content;
    list.value = current;
}

void MEDrefreshToolbars(methodeditor& e)
{
    // The lists serve while the method list is hidden (or shows nothing for a locked class).
    const bool listsOn = !e.methodListShown || e.locked;
    for (int32_t n : {MEDfieldToolbar, MEDfieldToolbarHidden}) {
        fldtoolbar* bar = MEDtoolbar(e, n);
        if (!bar)
            continue;
        bool changed = false;
        if (auto* groups = dynamic_cast<toolcontainer*>(MEDtoolControl(e, n, MEDtoolGroups))) {
            const std::string before = groups->value;
            MEDfillToolbarGroups(e, *groups);
            changed |= before != groups->value;
            changed |= setState(groups, listsOn && !e.locked, -1);
        }
        if (auto* methods = dynamic_cast<toolcontainer*>(MEDtoolControl(e, n, MEDtoolMethods)); methods && e.toolbarListInUse) {
            const std::string before = methods->value;
            MEDfillToolbarList(e, *methods);
            changed |= before != methods->value;
            changed |= setState(methods, listsOn && !e.locked, -1);
        }
        // The tool that changes the class only while it may be changed.
        changed |= setState(MEDtoolControl(e, n, MEDtoolChanges), !e.readOnly && !e.locked, -1);
        if (changed)
            redraw(bar);
    }
    MEDupdateLineTools(e, e.currentLine);
}

bool MEDtoolbarCommand(methodeditor& e, int32_t command)
{
    if (command <= 0)
        return false;
    if (command <= lastEditorCommand)
        return MEDlistCommand(e, int(command));
    // The debugger's commands act on the current line (the breakpoints and the go point there,
    // going on from it).
    DBGposition here;
    if (!MEDlinePosition(e, e.currentLine, here))
        here = DBGposition{};
    auto* shown = e.context.methodCall != e.namingCall ? static_cast<methodcall*>(e.context.methodCall) : nullptr;
    DBGcommand(int(command), 0, true, false, here.isEmpty() ? nullptr : &here, shown);
    MEDreloadLineMarks(e);
    MEDupdateLineTools(e, e.currentLine);
    return true;
}

void MEDtakeToolbarMethod(methodeditor& e)
{
    // Toolbar 81's list, unless only toolbar 82 is on the screen.
    fldtoolbar* bar = MEDtoolbar(e, MEDfieldToolbar);
    fldtoolbar* other = MEDtoolbar(e, MEDfieldToolbarHidden);
    const bool otherOnly = other && FLDisShown(other, true) && !(bar && FLDisShown(bar, true));
    const int32_t field = otherOnly || !bar ? MEDfieldToolbarHidden : MEDfieldToolbar;
    auto* list = dynamic_cast<toolcontainer*>(MEDtoolControl(e, field, MEDtoolMethods));
    if (!list || e.locked)
        return;
    for (const MEDtreeNode& node : e.tree.nodes)
        if (node.child && listLine(node.text) == list->value) {
            if (node.id != e.currentMethod) {
                e.prepareClassChange();
                MEDselectMethod(e, node.id, 1, 0);
            }
            return;
        }
}
