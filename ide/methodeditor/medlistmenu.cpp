// The method list's context menu: the method commands on the row under the pointer (new, delete,
// insert before or after, cut, copy and paste), and for one method what it alone can take:
// overriding or opening an inherited method, going back to the inherited one, restricted
// execution for a remote form's method, the method flag of a remote task's.
#include <string>

#include "core/errors.h"
#include "ide/methodeditor/medflags.h"
#include "ide/methodeditor/medparam.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/libfile.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "windows/dialogfields.h"

namespace {

enum : int32_t {
    textMenu = 22280,
    cmdNew = 8000,
    cmdDelete = 8001,
    cmdOverride = 8003,
    cmdOpenDefining = 8004,
    cmdInherit = 8005,
    cmdRename = 8009,
    cmdBefore = 8010,
    cmdAfter = 8011,
    cmdCut = 8012,
    cmdCopy = 8013,
    cmdPaste = 8014,
    textOverride = 22340,
    textOpenDefining = 22341,
    textInherit = 22343,
};
// The editor's commands behind the menu's lines. Cut, copy and paste act on the selected
// methods (2250 to 2252): the menu belongs to the method list.
enum : int { edNew = 2213, edBefore = 2256, edAfter = 2257, edCut = 2250, edCopy = 2251, edPaste = 2252 };

bool disabled(methodeditor& e) { return FLDisDisabled(&e); }

// The one selected own method's row, else 0.
int singleOwn(const methodeditor& e, const MEDselectionCounts& c)
{
    if (c.own != 1 || c.methods != 1 || c.groups || c.mixed)
        return 0;
    const int row = MEDsingleSelectedRow(e);
    const int method = row ? MEDmethodOfRow(e, row) : -1;
    return method >= 1 && !MEDisInheritedMethod(e, method) ? method : 0;
}

}  // namespace

int MEDmethodListMenu(methodeditor& e, int32_t listRow, qpoint at, os::Win win)
{
    MEDshowMethodDescription(e);
    if (e.group == MEDgroupOwn || e.locked)
        return 0;
    // The row under the pointer is the selection the menu acts on.
    for (MEDtreeNode& n : e.tree.nodes)
        n.selected = false;
    if (listRow >= 1 && size_t(listRow) <= e.tree.nodes.size()) {
        e.tree.nodes[size_t(listRow - 1)].selected = true;
        e.tree.currentNode = listRow - 1;
        const int method = MEDmethodOfRow(e, listRow);
        if (method >= 1 && method != e.currentMethod)
            MEDselectMethod(e, method, 1, 0);
    }
    const MEDselectionCounts c = MEDcountSelection(e);
    if (c.mixed || (!c.methods && !c.groups)) {
        SYSbeep();
        return 2;
    }
    const bool off = disabled(e);
    qmenuref ref;
    MENUcreateFresh(ref, textMenu);
    MENUbuildFromTexts(ref, textMenu + 1, false);
    MENUsetTitle(ref, MEDtext(textMenu));
    const int own = singleOwn(e, c);
    MENUenableCommand(ref, cmdNew, !off);
    MENUenableCommand(ref, cmdDelete, !off);
    MENUenableCommand(ref, cmdPaste, !off && MEDclipboardHoldsMethods());
    MENUenableCommand(ref, cmdCut, !off && c.own > 0);
    if (!c.own || c.mixed) {
        MENUdeleteCommand(ref, cmdDelete);
        MENUenableCommand(ref, cmdCut, false);
        MENUenableCommand(ref, cmdCopy, false);
    }
    if (!own)
        MENUdeleteCommand(ref, cmdRename);
    else
        MENUenableCommand(ref, cmdRename, !off);
    if (!own || off) {
        MENUdeleteCommand(ref, cmdBefore);
        MENUdeleteCommand(ref, cmdAfter);
    }
    // Without rename and the inserts their separator goes too (two would stand together).
    if (!own)
        MENUdeleteCommand(ref, 0);
    // What one method alone can take, after a separator.
    bool separated = false;
    const auto add = [&](int32_t command, int text, bool enabled) {
        if (!separated)
            MENUappendLine(ref, 0, "");
        separated = true;
        MENUappendLine(ref, command, MEDtext(text), {}, enabled);
    };
    const int current = e.currentMethod;
    if (!c.groups) {
        if (c.inherited == 1 && !c.own) {
            add(cmdOverride, textOverride, !off);
            CLASSREF defining;
            int16_t group = 0, method = 0;
            if (MEDrowPosition(e, current, defining, group, method) && !MEDsameClass(defining, e.cls))
                add(cmdOpenDefining, textOpenDefining, true);
        }
        CLASSREF super;
        if (own && !e.methodTable[size_t(own - 1)].name.empty() && e.methodTable[size_t(own - 1)].name[0] == '$' &&
            e.group == MEDgroupNone && MEDsuperclass(e.cls, super))
            add(cmdInherit, textInherit, !off);
        if (own && MEDisRemoteFormClass(e)) {
            add(MEDcmdRestricted, MEDtextRestricted, !off);
            MENUcheckCommand(ref, MEDcmdRestricted, MEDgetRestricted(e, own));
        } else if (own && e.classKind == MEDkindRemoteTask) {
            if (!separated)
                MENUappendLine(ref, 0, "");
            separated = true;
            MEDbuildMethodFlagMenu(e, ref, own);
        }
    }
    const int32_t command = MENUtrackCommand(ref, at.x, at.y, win);
    MENUrelease(ref);
    if (command)
        MEDmethodListCommand(e, command);
    return 1;
}

void MEDmethodListCommand(methodeditor& e, int32_t command)
{
    const int current = e.currentMethod;
    switch (command) {
    case cmdNew: MEDlistCommand(e, edNew); break;
    case cmdDelete:
        if (MEDconfirmDeleteMethods(e, -1)) {
            e.prepareClassChange();
            MEDremoveSelected(e, true, true, nullptr);
        }
        break;
    case cmdOverride: MEDoverrideMethod(e, current); break;
    case cmdOpenDefining: MEDopenDefiningClass(e); break;
    case cmdInherit: MEDinheritMethod(e, current); break;
    case cmdRename:
        // The name editor is open: the lists are drawn again when it ends.
        MEDstartRename(e, MEDrowOfMethod(e, current), 0);
        return;
    case MEDcmdRestricted: MEDsetRestricted(e, current, !MEDgetRestricted(e, current)); break;
    case cmdBefore: MEDlistCommand(e, edBefore); break;
    case cmdAfter: MEDlistCommand(e, edAfter); break;
    case cmdCut: MEDlistCommand(e, edCut); break;
    case cmdCopy: MEDlistCommand(e, edCopy); break;
    case cmdPaste: MEDlistCommand(e, edPaste); break;
    default:
        if (command >= MEDcmdFlagNone && command <= MEDcmdFlagLast)
            MEDsetMethodFlag(e, command);
        return;
    }
    if (e.built)
        MEDdrawLists(e);
}
