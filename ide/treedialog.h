// ide/treedialog: a dialog window of the design environment whose template holds a stand-in
// field where a tree field goes (the class inheritance window, the window field list).
#pragma once

#include <cstdint>

#include "fields/field.h"
#include "fields/fldnums.h"
#include "listfields/tree.h"
#include "platform/gdi.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

// Opens the dialog of a template for its root field (window id windowId), builds the template's
// fields, and puts a tree of class Tree (made with the root as its owner) at the place of the
// stand-in field numbered treeField (fallback when the template has none); the root keeps it as
// its tree. The window object, or null when the dialog did not open.
template <class Tree, class Root>
xwnd* IDEopenTreeDialog(Root* root, uint32_t templateNumber, int32_t windowId, int32_t treeField, const qrect& fallback)
{
    xwnd* o = WNDopenDialog(root, templateNumber);
    if (!o)
        return nullptr;
    o->id = windowId;
    WNDbuildFieldsOfTemplate(templateNumber, root);
    const qrect place = WNDretireStandIn(root, treeField, fallback);
    FLDCREATE t;
    t.initFromParent(root, nullptr);
    t.kind = FLDkindTree;
    t.number = treeField;
    t.rect = place;
    t.style |= FLDstyleVisible | FLDstyleScrollBars;
    auto* tree = new Tree(&t, root);
    tree->setDefaults();
    tree->createWindow(t);
    root->tree = tree;
    return o;
}
