// ide/methodeditor/medtoolbars: the method editor's two toolbars (fields 81 and 82), both the
// built-in toolbar 22400: the debugger's going-on tools, the line tools (the go point, a
// breakpoint and a one-time breakpoint at the current line), a new line, and the drop-down lists
// of the method groups (control 20) and of the methods of the shown group (control 21).
//
// Toolbar 81 stands under the debugger's menu bar in the debugger's view; toolbar 82 is made
// hidden and serves only when 81 is missing. A control's command comes back to the editor as
// message 1031 with a command record: debugger commands act on the editor's current line.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "fields/field.h"

class fldtoolbar;
class methodeditor;
class toolcontainer;
class toolobject;

inline constexpr int32_t MEDfieldToolbar = 81, MEDfieldToolbarHidden = 82;
inline constexpr int32_t MEDtoolbarText = 22400;
// The controls (their numbers in the toolbar's texts).
enum : int32_t {
    MEDtoolStepOut = 9,
    MEDtoolGoFromLine = 10,
    MEDtoolGoPoint = 13,
    MEDtoolBreakpoint = 15,
    MEDtoolOneTime = 16,
    MEDtoolChanges = 18,
    MEDtoolGroups = 20,
    MEDtoolMethods = 21,
};
// Controls 1 to 4 and 14 carry the debugger's and the editor's menus, which the menu bar above
// the toolbar shows: their places are not kept in the toolbar.
inline constexpr int32_t MEDtoolMenuPlaces[] = {1, 2, 3, 4};

// Makes both toolbars in a place (81 shown there, 82 hidden): the height they take.
int32_t MEDmakeToolbars(methodeditor& editor, const qrect& place);
fldtoolbar* MEDtoolbar(methodeditor& editor, int32_t field);
toolobject* MEDtoolControl(methodeditor& editor, int32_t field, int32_t control);
// Shows toolbar 81 in the debugger's view only.
void MEDshowToolbars(methodeditor& editor, bool shown);
// The toolbar stretches over the width of its place again.
void MEDlayoutToolbars(methodeditor& editor);
// The line tools for a line: enabled when it can hold a mark, the breakpoint tools checked by the
// line's marks.
void MEDupdateLineTools(methodeditor& editor, int line);
// The group and method drop-down lists disabled (the method list only while it is in use).
void MEDdisableToolbarLists(methodeditor& editor);
// The method names of the editor's group as the list's lines, the current method's current.
void MEDfillToolbarList(methodeditor& editor, toolcontainer& list);
// The group names as control 20's lines, the editor's group current.
void MEDfillToolbarGroups(methodeditor& editor, toolcontainer& list);
// Brings both toolbars in step with the editor (line tools, lists, the tool that changes the
// class) and redraws what changed.
void MEDrefreshToolbars(methodeditor& editor);
// A control's command (message 1031's record): true when it was run.
bool MEDtoolbarCommand(methodeditor& editor, int32_t command);
// Command 2234: the method the visible toolbar's method list shows becomes current.
void MEDtakeToolbarMethod(methodeditor& editor);
