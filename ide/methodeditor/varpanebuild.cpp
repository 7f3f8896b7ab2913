// The variable panes made inside a method editor's window, the list of variable groups above the
// definitions pane, and what the editor tells them; see varpanes.h.
#include <algorithm>

#include "calc/valueref.h"
#include "core/config.h"
#include "fields/drag.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"
#include "core/queue.h"
#include "ide/debugger/debugger.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "os/display.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "windows/dialogfields.h"

namespace {

constexpr int32_t codeClassKind = 7;
constexpr int32_t lowerPaneField = 91;
constexpr int valuesWidthSetting = 1029;
constexpr int32_t tabHeight = 20;

// Number and rectangle go into the record before the constructor and createWindow read it. T needs
// a constructor taking the record and the editor. The field is not freed here; later code finds it
// again by its number.
template <class T>
T* makeField(methodeditor& e, int32_t number, const qrect& r)
{
    FLDCREATE rec;
    rec.initFromParent(&e, nullptr);
    rec.number = number;
    rec.rect = r;
    auto* f = new T(&rec, &e);
    f->setDefaults();
    f->createWindow(rec);
    return f;
}

}  // namespace

// ---- the list of variable groups

vartabstrip::vartabstrip(const FLDCREATE* record, methodeditor* e) : fldtabstrip(record), medit(e) {}

// Tabs count from 1 and all four edges belong to a tab, so a point on an edge shared by two tabs
// gives the lower number.
int vartabstrip::tabAt(qpoint point)
{
    for (int n = 1; n <= count(); ++n) {
        qrect r;
        tabRect(n, r);
        if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom)
            return n;
    }
    return 0;
}

bool VARdropOnTab(vartabstrip& tabs, vardefgrid& pane, int tab)
{
    // Hovering may have switched the current tab already, so the tab noted when the drag entered
    // comes first; current serves only when none was noted. The note is cleared before the move,
    // so the next drag starts afresh whatever the outcome.
    const int before = tabs.tabBeforeDrag ? tabs.tabBeforeDrag : tabs.current;
    tabs.tabBeforeDrag = 0;
    if (tab >= 1 && VARmoveToGroup(pane, tab, pane.dragRow + 1) && pane.medit) {
        // The tab is worked out from the group the pane shows after the move, not from the tab
        // dropped on.
        tabs.setCurrentTab(VARtabOfGroup(*pane.medit, pane.group, pane.parameters));
        return true;
    }
    tabs.setCurrentTab(before);
    return false;
}

intptr_t vartabstrip::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    auto* record = reinterpret_cast<FLDdragRecord*>(lp);
    // The message is tested first because lp is an address only for a drag message; other messages
    // must not have it read as a record.
    if (message != FLDmDragDrop || !record || !FLDisDragRecord(record) || !medit)
        return fldtabstrip::dragDrop(win, message, wp, lp, flag);
    // The serial number is checked before the cast, since a dynamic_cast on a destroyed field
    // would be undefined. Only a definitions pane of this same editor is accepted; other drags go
    // to the base class.
    auto* pane = FLDisSame(record->source, record->sourceSerial) ? dynamic_cast<vardefgrid*>(record->source) : nullptr;
    if (!pane || pane->medit != medit)
        return fldtabstrip::dragDrop(win, message, wp, lp, flag);
    qpoint at = record->current;
    WNDmapWindowPoint(0, win, &at);
    const int tab = tabAt(at);
    switch (int(wp)) {
    case FLDdragEnter:
        // A repeated enter keeps the first tab noted, which is the one to return to.
        if (!tabBeforeDrag)
            tabBeforeDrag = current;
        return 1;
    case FLDdragMayDrop: {
        bool params = false;
        // A point outside the tabs gives tab 0, which has no group, and so refuses the drop.
        const int32_t group = VARgroupOfTab(*medit, tab, params);
        // The task tab takes nothing when the dragged row's group cannot take variables here.
        if (!group || (tab == 1 && !VARgroupEditable(*pane, group)))
            return 0;
        if (tab != current)
            setCurrentTab(tab);
        return 1;
    }
    case FLDdragLeave:
        if (tabBeforeDrag)
            setCurrentTab(tabBeforeDrag);
        tabBeforeDrag = 0;
        return 1;
    case FLDdragDropDone: VARdropOnTab(*this, *pane, tab); return 1;
    default: return fldtabstrip::dragDrop(win, message, wp, lp, flag);
    }
}

// In a code class the tabs after the second stand one place further left, so the number is raised
// before the switch: tab 3 becomes 4 (locals) and tab 4 becomes 5 (parameters). A tab without a
// group gives 0.
int32_t VARgroupOfTab(const methodeditor& e, int tab, bool& parameters)
{
    parameters = false;
    if (e.classKind == codeClassKind && tab > 2)
        ++tab;
    switch (tab) {
    case 1: return REFkindTaskVar;
    case 2: return REFkindClassVar;
    case 3: return REFkindInstanceVar;
    case 4: return REFkindLocal;
    case 5: parameters = true; return REFkindLocal;
    default: return 0;
    }
}

int VARtabOfGroup(const methodeditor& e, int32_t group, bool parameters)
{
    int tab = 0;
    switch (group) {
    case REFkindTaskVar: tab = 1; break;
    case REFkindClassVar: tab = 2; break;
    case REFkindInstanceVar: tab = 3; break;
    case REFkindLocal: tab = parameters ? 5 : 4; break;
    default: return 0;
    }
    // The reverse of the shift in VARgroupOfTab: locals go from 4 to 3 and parameters from 5 to 4.
    // The two functions must change together.
    if (e.classKind == codeClassKind && tab > 3)
        --tab;
    return tab;
}

void vardefgrid::tabChosen(int tab)
{
    if (!medit)
        return;
    bool params = false;
    // A tab without a group leaves both the pane and the editor's remembered tab as they were.
    if (const int32_t g = VARgroupOfTab(*medit, tab, params)) {
        VARshowGroup(*this, g, params);
        medit->variableTab = tab;
    }
}

// ---- building the panes

void VARbuildPanes(methodeditor& e)
{
    if (VARdefinitionsPane(e))
        return;
    // This area serves only when the editor has no lower pane field. Edges are inclusive, so it is
    // 380 wide and 104 high.
    qrect area{0, 0, 379, 103};
    if (fldbasic* lower = WNDfieldByNumber(&e, lowerPaneField))
        FLDgetRectInParent(lower, area);
    const int32_t width = area.right - area.left + 1;
    int32_t valuesWidth = width / 3;
    CFGget(VARsettingsGroup, valuesWidthSetting, valuesWidth, width / 3);
    // The stored width may come from a wider editor, so it is held within this one. In the default
    // area a third is 126, which puts split at 253: the definitions take 0 to 253 and the values
    // 254 to 379, again 126.
    valuesWidth = std::clamp(valuesWidth, int32_t(0), width);
    const int32_t split = area.right - valuesWidth;
    auto* tabs = makeField<vartabstrip>(e, VARtabStripId, qrect{area.left, area.top, split, area.top + tabHeight - 1});
    // The strip around its tabs is the window's face, not a colour of its own; the tab shown is
    // in the window's colour and the others in the face, so that it stands out; their captions
    // are in the text colour (the strip's default is the grey of disabled text, which makes the
    // tabs look missing).
    tabs->windowFlags |= FLDwTransparent;
    tabs->selectedFill = GDIcolourNumber(os::sys::window);
    tabs->unselectedFill = GDIcolourNumber(os::sys::btnFace);
    tabs->selectedText = tabs->unselectedText = GDIcolourNumber(os::sys::windowText);
    auto* definitions =
        makeField<vardefgrid>(e, VARdefinitionsPaneId, qrect{area.left, area.top + tabHeight, split, area.bottom});
    makeField<varvaluegrid>(e, VARvaluesPaneId, qrect{split + 1, area.top, area.right, area.bottom});
    // The strip is made before the pane it reports to, so the link is set only now, with the
    // serial number that identifies the pane.
    tabs->notify = definitions;
    tabs->notifySerial = definitions->serialNumber;
    // This sets the captions and shows the task variables, so it must run before the starting
    // group is chosen; afterwards it would replace that choice.
    VARmethodChanged(e, true);
    // A code class starts on its class variables, every other class on its instance variables.
    const int32_t first = e.classKind == codeClassKind ? REFkindClassVar : REFkindInstanceVar;
    VARshowGroup(*definitions, first, false);
    tabs->setCurrentTab(VARtabOfGroup(e, first, false));
}

// New captions reset the pane to the task variables, and the tab is set after the captions it
// refers to. Without new captions, or without a strip, the group on show is read again and the tab
// stays.
void VARmethodChanged(methodeditor& e, bool captionsChanged)
{
    auto* tabs = dynamic_cast<vartabstrip*>(WNDfieldByNumber(&e, VARtabStripId));
    vardefgrid* definitions = VARdefinitionsPane(e);
    if (tabs && captionsChanged) {
        tabs->setTabs(e.tabCaptions, false);
        if (definitions) {
            VARshowGroup(*definitions, REFkindTaskVar, false);
            tabs->setCurrentTab(VARtabOfGroup(e, REFkindTaskVar, false));
        }
    } else if (definitions) {
        VARshowGroup(*definitions, definitions->group, definitions->parameters);
    }
    // The values are only repainted here; their rows are left alone.
    if (varvaluegrid* values = VARvaluesPane(e); values && values->hasWindow())
        values->invalidateRect(nullptr);
}

void VARstorePaneSettings(methodeditor& e)
{
    if (vardefgrid* d = VARdefinitionsPane(e))
        d->storeColumnEdges(VARsetDefinitionEdges);
    if (varvaluegrid* v = VARvaluesPane(e)) {
        v->storeColumnEdges(VARsetValueEdges);
        qrect r{};
        FLDgetRectInParent(v, r);
        // The rectangle starts at zero, so one that was never filled in does not overwrite the
        // stored width. Adding 1 matches the inclusive edges in VARbuildPanes: 254 to 379 is
        // stored as 126 and gives the same split next time.
        if (r.right > r.left)
            CFGsetValue(VARsettingsGroup, valuesWidthSetting, r.right - r.left + 1);
    }
}

// ---- the panes' own menus

int32_t VARopenPaneMenu(vargrid& pane, qpoint at)
{
    qmenuref ref;
    // The kind of pane decides the menu; a pane that is not the values pane gets the definitions
    // menu.
    if (auto* values = dynamic_cast<varvaluegrid*>(&pane)) {
        MENUcreateFresh(ref, VARtxtValuesMenu);
        MENUbuildFromTexts(ref, VARtxtValuesMenu + 1, false);
        MENUsetTitle(ref, MEDtext(VARtxtValuesMenu));
        MENUcheckCommand(ref, VARcmdAutomaticValues, values->automatic);
    } else {
        const bool editable = VARgroupEditable(pane);
        const bool readOnly = pane.medit && pane.medit->readOnly;
        MENUcreateFresh(ref, VARtxtPaneMenu);
        MENUbuildFromTexts(ref, VARtxtPaneMenu + 1, false);
        MENUsetTitle(ref, MEDtext(editable ? VARtxtPaneMenu : VARtxtPaneMenuReadOnly));
        // A group that cannot be edited loses the delete line but keeps Add, which is greyed
        // further down. A read-only editor loses both lines. Only an editable group in a writable
        // editor gets the unused variables line.
        if (!editable || readOnly) {
            MENUdeleteCommand(ref, VARcmdDelete);
            if (readOnly)
                MENUdeleteCommand(ref, VARcmdAdd);
        } else {
            // The pane's own menu offers the unused variables where a row's menu offers deleting.
            MENUsetCommand(ref, VARcmdDelete, VARcmdOrphans);
            // The line is found by its command, so its text can be changed only after the command
            // has been renumbered.
            MENUsetLineTextNumber(ref, VARcmdOrphans, uint16_t(VARtxtOrphansLine));
        }
        MENUdeleteCommand(ref, VARcmdWatch);
        if (!editable)
            for (int32_t c : {VARcmdAdd, VARcmdOrphans})
                MENUenableCommand(ref, c, false);
    }
    // The number returned is the command chosen, even when the pane's command function answers
    // false.
    const int32_t command = MENUtrackCommand(ref, at.x, at.y, FLDgetHwnd(&pane));
    if (command)
        pane.command(command);
    return command;
}
