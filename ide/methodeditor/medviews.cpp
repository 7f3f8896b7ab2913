// The method editor's views, panes, read-only and debugger-margin states, and the settings it
// keeps in group 5 of the settings store from one use of the program to the next.
//
// A view fixed by the developer (setting 1101) changes only when forced: by the view commands and
// by restoring the settings.
#include <algorithm>

#include "core/config.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugpanes.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/medtoolbars.h"
#include "ide/methodeditor/varpanes.h"
#include "platform/xwnd.h"

namespace {

constexpr int group = 5;
enum : int {
    setColouring = 1000,
    setLowerPane = 1001,
    setListShown = 1002,
    setParameterColumn = 1005,
    setPanesHeight = 1006,
    setListWidth = 1008,
    setWordTips = 1022,
    setLineChecking = 1026,
    setStatusIcons = 1027,
    setColours = 1050,
    setStyles = 1070,
    setListShownOwn = 1099,
    setFixedView = 1101,
};
constexpr int categories = 7;
constexpr int32_t plainColumn = 20;
constexpr int paneColouring = 3;
constexpr int paneLower = 9991;

int32_t setting(int id, int32_t fallback)
{
    int32_t value = fallback;
    CFGget(group, id, value, fallback);
    return value;
}

}  // namespace

MEDsharedOptions& MEDshared()
{
    static MEDsharedOptions options;
    return options;
}

void MEDsetViewMode(methodeditor& e, int16_t view, bool force)
{
    if (e.viewFixed && !force)
        return;
    if (view == MEDviewCommands && e.readOnly)
        view = 0;
    if (view == 0) {
        if (e.readOnly)
            view = e.debuggerMargin || e.remoteDebugging ? MEDviewDebugger : MEDviewLines;
        else
            view = MEDviewCommands;
    }
    if (view == e.view)
        return;
    e.view = view;
    MEDshowViewButtons(e);
    DBGshowPanes(e);
    // In view 101 the current line is shown in the parameter pane again.
    if (view == MEDviewCommands)
        MEDselectLine(e, e.currentLine);
}

bool MEDtogglePane(methodeditor& e, int which, int how)
{
    bool* state = which == paneColouring ? &e.lineList.colouring : which == paneLower ? &e.lowerPaneShown : nullptr;
    if (!state)
        return true;
    if (how == 3)
        return *state;
    const bool before = *state;
    *state = how == 2 ? !before : how == 1;
    // Colouring turned on: the lines are filled again so that their style runs exist.
    if (which == paneColouring && *state && !before && e.currentMethod >= 1)
        MEDfillLines(e, 1, MEDmaxLines, 0);
    return *state;
}

void MEDsetReadOnly(methodeditor& e, bool readOnly)
{
    e.readOnly = readOnly || CLASSREF::isReadOnly(e.cls);
    MEDshowViewButtons(e);
    if (e.readOnly && e.view == MEDviewCommands)
        MEDsetViewMode(e, MEDviewLines, true);
    if (!e.readOnly && e.view == MEDviewLines)
        MEDsetViewMode(e, MEDviewCommands, false);
    MEDrefreshDefinitionsEditable(e);
    e.updateTitle();
}

void MEDrefreshDefinitionsEditable(methodeditor& e)
{
    vardefgrid* definitions = VARdefinitionsPane(e);
    if (!definitions)
        return;
    // The current cell's editor follows at once: a class made read-only takes no more typing in
    // a cell that was open before.
    if (definitions->currentRow >= 1)
        definitions->chooseEditor();
    if (definitions->hasWindow())
        definitions->invalidateRect(nullptr);
}

void MEDsetDebugMode(methodeditor& e, bool on)
{
    if (e.debuggerMargin == on)
        return;
    e.debuggerMargin = on;
    MEDshowMethodList(e);
    if (e.currentMethod >= 1)
        MEDfillLines(e, 1, MEDmaxLines, 0);
    MEDsetReadOnly(e, e.readOnlyAtOpen);
    if (on && DBGisActive())
        DBGsetEditor(true);
}

void MEDshowMethodList(methodeditor& e)
{
    // The title names the current method while the list is hidden, and the toolbars' lists serve
    // in its place.
    e.updateTitle();
    MEDrefreshToolbars(e);
}

void MEDsettings(methodeditor& e, bool restore)
{
    const int listId = e.group == MEDgroupOwn ? setListShownOwn : setListShown;
    const int32_t listDefault = e.group == MEDgroupOwn ? 0 : 1;
    if (restore) {
        e.lineList.colouring = setting(setColouring, 1) != 0;
        e.lowerPaneShown = setting(setLowerPane, 1) != 0;
        e.methodListShown = setting(listId, listDefault) != 0;
        if (const int32_t column = setting(setParameterColumn, e.lineList.parameterColumn); column > plainColumn)
            e.lineList.parameterColumn = column;
        e.methodStatusIcons = setting(setStatusIcons, 0) != 0;
        for (int c = 0; c < categories; ++c) {
            e.lineList.categoryColours[c] = setting(setColours + c, e.lineList.categoryColours[c]);
            e.lineList.categoryStyles[c] = uint8_t(std::clamp<int32_t>(setting(setStyles + c, e.lineList.categoryStyles[c]), 0, 2));
        }
        MEDshared().wordTips = setting(setWordTips, 1) != 0;
        MEDshared().lineChecking = setting(setLineChecking, 0) != 0;
        const int32_t fixed = setting(setFixedView, 0);
        e.viewFixed = fixed == MEDviewLines || fixed == MEDviewCommands || fixed == MEDviewDebugger;
        MEDshowViewButtons(e);
        MEDsetViewMode(e, e.viewFixed ? int16_t(fixed) : int16_t(0), true);
        MEDshowMethodList(e);
        return;
    }
    if (e.windowObject) {
        qrect r{};
        XWNDgetWindowRect(e.windowObject, r);
        CFGrect stored;
        stored.left = r.left;
        stored.top = r.top;
        stored.right = r.right;
        stored.bottom = r.bottom;
        CFGsetRect(group, stored);
    }
    CFGsetValue(group, setColouring, e.lineList.colouring ? 1 : 0);
    CFGsetValue(group, setLowerPane, e.lowerPaneShown ? 1 : 0);
    CFGsetValue(group, listId, e.methodListShown ? 1 : 0);
    CFGsetValue(group, setParameterColumn, e.lineList.parameterColumn);
    for (int c = 0; c < categories; ++c) {
        CFGsetValue(group, setColours + c, e.lineList.categoryColours[c]);
        CFGsetValue(group, setStyles + c, e.lineList.categoryStyles[c]);
    }
    CFGsetValue(group, setWordTips, MEDshared().wordTips ? 1 : 0);
    CFGsetValue(group, setLineChecking, MEDshared().lineChecking ? 1 : 0);
    CFGsetValue(group, setStatusIcons, e.methodStatusIcons ? 1 : 0);
    CFGsetValue(group, setFixedView, e.viewFixed ? e.view : 0);
    VARstorePaneSettings(e);
    CFGsave();
}

int MEDselectListedMethod(methodeditor& e)
{
    const int single = MEDsingleSelectedRow(e);
    if (!single)
        return -1;
    return MEDmethodOfRow(e, single);
}
