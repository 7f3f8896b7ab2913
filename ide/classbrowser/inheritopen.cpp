// The class inheritance window: making it, finding a class in it and its commands; see
// inherittree.h.
#include <algorithm>

#include "core/config.h"
#include "core/dialogtemplate.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/inherittree.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/treedialog.h"
#include "library/libfile.h"
#include "platform/xwnd.h"

namespace {

// Builds the window in a fixed order: controls, stored display bits, stored place, root node, and
// only then showing it, so it appears already placed and filled. Null means the dialog could not
// be opened.
wndinherit* makeWindow()
{
    FLDCREATE rec;
    auto* root = new wndinherit(&rec);
    // The template's field 3 gives the tree's place.
    xwnd* o = IDEopenTreeDialog<wndinherittree>(root, INHwindowTemplate, INHwindowId, INHfieldTree,
                                                qrect{0, 16, 200, 280});
    if (!o)
        return nullptr;
    wndinherittree* tree = root->tree;
    CFGget(INHsettingsSection, INHkeyDisplay, root->display, INHdisplayDefault);
    root->applyDisplay();
    CFGrect stored;
    CFGgetRect(INHsettingsSection, stored);
    // An empty or inverted stored rectangle, such as 0, 0, 0, 0, is ignored and the window keeps
    // the place it was opened with.
    if (stored.right > stored.left && stored.bottom > stored.top) {
        const qrect r{stored.left, stored.top, stored.right, stored.bottom};
        XWNDsetRect(o, &r);
    }
    tree->root = tree->addNode(MEDtext(INHtextRoot), 0, 0, false, nullptr, 0, nullptr, nullptr, false);
    tree->nodes[tree->root->serial] = INHnode{};
    // The root has no children yet, so it is marked expandable by hand; the toggle after it then
    // opens the first level.
    tree->root->state |= TREEnExpandable;
    tree->toggleRow(tree->rowOfNode(tree->root), false);
    XWNDshow(o, 1);
    return root;
}

// Opens a node (making its children) when it is shown and closed.
void expand(wndinherittree& t, TREEnode* node)
{
    // The early return matters because toggling a node that is already open would close it.
    if (node->expanded())
        return;
    // Row 0 means the node has no row at present, so there is nothing to toggle and its children
    // are made directly.
    if (const int32_t row = t.rowOfNode(node))
        t.toggleRow(row, false);
    else
        t.makeChildren(node);
}

}  // namespace

// Looks among the nodes made so far, then, if expandPath is set, opens the path from the top down
// by recursing to the superclass first. For C derived from B derived from A, the calls run at
// depths 0, 1 and 2; A's kind is opened, then A, then B, and C is found on the way back. The depth
// limit also ends a superclass chain that loops.
TREEnode* WNDinheritFind(const CLASSREF& cls, bool expandPath, int depth)
{
    wndinherit* w = WNDinheritWindow();
    if (!w || !w->tree || !CLASSREF::exists(cls))
        return nullptr;
    wndinherittree& t = *w->tree;
    if (TREEnode* node = t.findClass(cls))
        return node;
    if (!expandPath || depth >= INHfindDepth)
        return nullptr;
    libfile* superLibrary = nullptr;
    int32_t superNumber = 0;
    const int kind = cls.library->getClassKind(cls.number);
    TREEnode* parent = nullptr;
    // A superclass of another kind does not count as the parent; such a class is sought under its
    // own kind, like one with no superclass.
    if (cls.library->getSuperclass(cls.number, superLibrary, superNumber, nullptr) &&
        static_cast<tqappfile*>(superLibrary)->getClassKind(superNumber) == kind) {
        parent = WNDinheritFind(CLASSREF{static_cast<tqappfile*>(superLibrary), superNumber}, true, depth + 1);
    } else if ((parent = t.findKind(kind))) {
        // No superclass in a library: its kind, and the kind's component nodes (one may hold it).
        expand(t, parent);
        // The loop runs over a copy of the child list, so it stays valid even if opening nodes
        // alters the original.
        for (TREEnode* child : std::vector<TREEnode*>(parent->children))
            if (const INHnode* d = t.dataOf(child); d && !d->component.empty())
                expand(t, child);
    }
    if (parent)
        expand(t, parent);
    // Searched again because opening the parent may just have made the node; null if it still
    // isn't there.
    return t.findClass(cls);
}

// Reuses the existing window or makes one. The result tells only whether there is a window: a
// class that isn't found leaves the current line alone and still gives true.
bool WNDinheritOpen(const CLASSREF* cls)
{
    wndinherit* w = WNDinheritWindow();
    if (!w) {
        w = makeWindow();
        if (!w)
            return false;
    }
    if (xwnd* o = w->getWindowObject())
        XWNDbringToFront(o, 1, 0);
    if (cls)
        if (TREEnode* node = WNDinheritFind(*cls, true, 0))
            if (const int32_t row = w->tree->rowOfNode(node))
                w->tree->setCurrentLine(row, true);
    return true;
}

INHmenuStates WNDinheritMenuStates()
{
    INHmenuStates s;
    wndinherit* w = WNDinheritWindow();
    CLASSREF cls;
    // With no window, or no class on the current line, the default states go back unchanged.
    if (!w || !w->tree || !w->tree->classOf(w->tree->nodeOfRow(w->tree->listCurrentLine()), cls))
        return s;
    s.openClass = true;
    s.methods = !CBRisBasicKind(cls.library->getClassKind(cls.number));
    return s;
}

bool WNDinheritCommand(int command)
{
    wndinherit* w = WNDinheritWindow();
    if (!w || !w->tree)
        return false;
    switch (command) {
    // Flips the bit and applies it at once; the settings store sees it only through the save
    // command.
    case INHcmdToolbar: w->display ^= INHshowToolbar; w->applyDisplay(); return true;
    case INHcmdInfoLine: w->display ^= INHshowInfo; w->applyDisplay(); return true;
    case INHcmdSaveSettings:
        if (xwnd* o = w->getWindowObject()) {
            qrect r;
            XWNDgetWindowRect(o, r);
            CFGsetRect(INHsettingsSection, CFGrect{r.left, r.top, r.right, r.bottom});
        }
        CFGsetValue(INHsettingsSection, INHkeyDisplay, w->display);
        CFGsave();
        return true;
    case INHcmdOpenClass:
    case INHcmdMethods: {
        const INHmenuStates states = WNDinheritMenuStates();
        CLASSREF cls;
        // The menu state is tested again here, so a command that doesn't apply to the current line
        // does nothing, yet counts as handled.
        if (!(command == INHcmdOpenClass ? states.openClass : states.methods) ||
            !w->tree->classOf(w->tree->nodeOfRow(w->tree->listCurrentLine()), cls))
            return true;
        MEDopenClass(cls.library, cls.number, nullptr);
        return true;
    }
    // False tells the caller that the command is not one of this window's.
    default: return false;
    }
}

int WNDinheritAppCommand()
{
    WNDinheritOpen(nullptr);
    return 0;
}

void CTREEshowClass(const CLASSREF& cls) { WNDinheritOpen(&cls); }
