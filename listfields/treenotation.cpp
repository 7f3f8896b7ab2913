// The tree list's own properties and methods, reached from the notation with their parameters:
// see treenodeitem.h. Nodes travel as node items; ids the tree does not take are left to the list
// field and the field base.
#include <algorithm>

#include "core/strings.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "listfields/tree.h"
#include "listfields/treenodeitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

enum : int {
    idFindText = 40,
    idFindIdent = 41,
    idFirst = 42,
    idAdd = 44,
    idInsertBefore = 45,
    idInsertAfter = 46,
    idRemove = 49,
    idTopCount = 53,
    idBoxesAtLevel = 747,
    idBoxIcon = 748,
    idDefaultIcon = 749,
    idLeftMargin = 750,
    idIndent = 751,
    idExtraSpacing = 752,
    idCurrentNode = 754,
    idClearAll = 755,
    idSetCurrent = 761,
    idExpandAll = 763,
    idCollapseAll = 764,
    idOpenImageMode = 767,
    idRowNode = 769,
    idNext = 824,
    idPrevious = 825,
    idSearchText = 826,
    idSearchIdent = 827,
    idWriteList = 828,
    idReadList = 829,
    idNodeCount = 938,
    idNodeRow = 939,
    idSearchTag = 1053,
    idMove = 1089,
    idSelectedNodes = 1123,
};

struct call {
    fldtree& tree;
    int op;
    notationparams& params;
    fldval& result;

    bool has(int n) const { return params.count() >= n; }
    int32_t number(int n) const
    {
        fldval v;
        return params.get(n, v) ? v.getLong() : 0;
    }
    bool flag(int n) const { return has(n) && number(n) == 1; }
    std::string text(int n) const
    {
        fldval v;
        if (!params.get(n, v))
            return {};
        const unsigned char* data = nullptr;
        int32_t length = 0;
        v.getCharData(STRtagOs, data, length);
        return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
    }
    TREEnode* node(int n) const
    {
        fldval v;
        return params.get(n, v) ? TREEnodeOfValue(v, &tree) : nullptr;
    }
    bool answer(bool yes)
    {
        NOTsetBool(result, yes);
        return true;
    }
    bool give(int32_t n)
    {
        result.setLong(n);
        return true;
    }
    bool nodeAnswer(TREEnode* n)
    {
        TREEsetNodeResult(result, n);
        return true;
    }
    void changed()
    {
        tree.setScrollRange(true);
        tree.invalidateRect(nullptr);
    }
};

// A stored number: read, assigned (through take, which answers whether it was taken), or asked.
template <class Take>
bool numberProperty(call& c, int32_t now, Take take)
{
    switch (c.op) {
    case FLDopGet: return c.give(now);
    case FLDopCanAssign: return c.answer(true);
    case FLDopAssign: {
        const bool taken = take(c.number(1));
        if (taken)
            c.tree.invalidateRect(nullptr);
        return c.answer(taken);
    }
    default: return false;
    }
}

bool treeProperties(call& c, int id)
{
    fldtree& t = c.tree;
    switch (id) {
    case idTopCount: return c.op == FLDopGet && c.give(t.topLevelCount());
    case idBoxesAtLevel:
        return numberProperty(c, t.boxesAtLevel, [&t](int32_t n) { return t.boxesAtLevel = n, true; });
    case idBoxIcon: return numberProperty(c, t.boxIcon, [&t](int32_t n) { return t.boxIcon = n, true; });
    case idDefaultIcon: return numberProperty(c, t.defaultIcon, [&t](int32_t n) { return t.defaultIcon = n, true; });
    case idLeftMargin: return numberProperty(c, t.marginLeft, [&t](int32_t n) { return t.marginLeft = n, true; });
    case idIndent:
        return numberProperty(c, t.indent, [&t](int32_t n) {
            t.indent = int16_t(std::clamp<int32_t>(n, -32768, 32767));
            return true;
        });
    case idExtraSpacing:
        return numberProperty(c, t.extraSpacing, [&t](int32_t n) {
            t.extraSpacing = n;
            t.measureLineHeight();
            return true;
        });
    case idOpenImageMode:
        return numberProperty(c, t.openImageMode, [&t](int32_t n) { return t.openImageMode = n, true; });
    case idCurrentNode:
        if (c.op == FLDopCanAssign)
            return c.answer(false);
        return c.op == FLDopGet && c.nodeAnswer(t.nodeOfRow(t.getCurrentLine()));
    case idRowNode:
        if (c.op == FLDopCanAssign)
            return c.answer(false);
        return c.op == FLDopGet && c.nodeAnswer(t.nodeOfRow(c.number(1)));
    case idNodeCount: {
        if (c.op != FLDopGet)
            return c.op == FLDopCanAssign && c.answer(false);
        int32_t count = 0;
        for (int32_t r = 1; r <= t.listLineCount(); ++r)
            if (TREEnode* n = t.nodeOfRow(r); n && !n->parent)
                for (TREEnode* at = n; at && at != n->nextAfter(); at = at->nextNode(true))
                    ++count;
        return c.give(count);
    }
    default: return false;
    }
}

// Adds a top-level node: 44 at the end, 45 before and 46 after the given node's top-level ancestor.
bool addTop(call& c, int id)
{
    TREEnode* at = id == idAdd ? nullptr : c.node(1);
    const int first = id == idAdd ? 1 : 2;
    // Without a node to stand by, 45 and 46 take their text from parameter 2 all the same.
    const int identAt = first + 1, valueAt = first + 2;
    int32_t position = 0;
    if (at) {
        const TREEnode* root = at->rootAncestor() ? at->rootAncestor() : at;
        position = c.tree.topLevelRow(id == idInsertBefore ? TREEbackward : TREEforward, root);
    }
    fldval value;
    const bool hasValue = c.has(valueAt) && c.params.get(valueAt, value);
    TREEnode* made = c.tree.addNode(c.text(first), c.has(identAt) ? c.number(identAt) : 0, 0, false, nullptr,
                                    position, hasValue ? &value : nullptr, nullptr, true);
    c.changed();
    return c.nodeAnswer(made);
}

// Deletes (49 without a target), or moves a node under (49, 1089 with 1 as parameter 3) or after
// (1089) a target node.
bool removeOrMove(call& c, int id)
{
    fldtree& t = c.tree;
    TREEnode* n = c.node(1);
    TREEnode* target = c.node(2);
    bool done = false;
    if (n && target) {
        // A node cannot move into itself or below itself.
        if (n != target && !n->hasDescendant(target)) {
            const bool asChild = id == idRemove || c.flag(3);
            TREEnode* parent = asChild ? target : target->parent;
            done = asChild || !parent || parent->indexOfChild(target) > 0;
            if (done) {
                const bool wasExpanded = n->expanded();
                t.removeNode(n, true, true, false);
                // Where it goes is found once it has left: it may have stood before the target.
                int32_t position = 0;
                if (!asChild)
                    position = parent ? parent->indexOfChild(target) + 1 : t.topLevelRow(TREEforward, target);
                if (wasExpanded)
                    n->state &= uint8_t(~TREEnExpanded);
                t.addNode(n->text, n->ident, n->icon, false, parent, position, nullptr, n, true);
                // The node keeps its expanded state where it lands.
                if (wasExpanded) {
                    if (const int32_t row = t.rowOfNode(n))
                        t.toggleRow(row, true);
                    else
                        n->state |= TREEnExpanded;
                }
            }
        }
    } else if (n && id == idRemove) {
        t.removeNode(n, false, true, false);
        fldval v;
        if (c.params.get(1, v))
            TREEforgetNodeOfValue(v);
        t.recomputeLastTop();
        done = true;
    }
    c.changed();
    return c.answer(done);
}

// The list variable a parameter names, bound; false when there is none.
bool boundList(call& c, int n, lsthandle& list)
{
    FVALREF ref;
    if (!c.params.getRef(n, ref) || ref.isNull())
        return false;
    list.defineFromRef(ref, nullptr);
    return list.list() != nullptr;
}

bool nodeLists(call& c, int id)
{
    lsthandle bound;
    if (!boundList(c, 3, bound))
        return c.answer(false);
    qlist& list = *bound.list();
    TREEnode* start = c.node(2);
    const int32_t format = c.number(1);
    if (id == idWriteList) {
        if (format == 1 || format == 2)
            c.tree.exportLevelList(start, list, false, format == 2);
        else
            c.tree.exportPathList(start, list);
        return c.answer(true);
    }
    const int k = list.colCnt();
    if (format == 1)
        c.tree.buildFromLevelList(start, list, k - 5, 5, false, 0);
    else if (format == 3)
        c.tree.buildFromLevelList(start, list, k - 6, 6, false, 0);
    else if (format == 2)
        c.tree.buildFromLevelList(start, list, k - 6, 5, false, k - 5);
    else
        c.tree.buildFromPathList(start, list);
    c.changed();
    return c.answer(true);
}

bool selectedNodes(call& c)
{
    lsthandle bound;
    if (!boundList(c, 1, bound))
        return c.answer(false);
    qlist& list = *bound.list();
    if (list.colCnt() == 0) {
        const fftdesc type{fftItemRef, 0, 0};
        const str255 name("noderef", STRtagOs);
        int column = 0;
        list.defineColumn(column, nullptr, &type, nullptr, &name, false);
    }
    list.clearAllRows();
    for (int32_t r = 1; r <= c.tree.listLineCount(); ++r) {
        if (!c.tree.isLineSelected(r))
            continue;
        int32_t row = 0;
        list.addRow(&row);
        fldval ref;
        TREEsetNodeResult(ref, c.tree.nodeOfRow(r));
        list.putColVal(row, 1, ref);
    }
    return c.answer(true);
}

bool searches(call& c, int id)
{
    fldtree& t = c.tree;
    TREEnode* parent = c.node(1);
    switch (id) {
    case idSearchText: return c.nodeAnswer(t.findNodeByText(parent, c.text(2), c.flag(3), c.flag(4)));
    case idSearchIdent: return c.nodeAnswer(t.findNodeByIdent(parent, c.number(2), c.flag(3)));
    default: {
        fldval value;
        c.params.get(2, value);
        return c.nodeAnswer(t.findNodeByTag(parent, value, c.flag(3)));
    }
    }
}

bool treeMethods(call& c, int id)
{
    fldtree& t = c.tree;
    if (c.op == FLDopCanAssign)
        return false;
    if (c.op != FLDopGet)
        return false;
    switch (id) {
    case idFindText: return c.nodeAnswer(t.findNodeByText(nullptr, c.text(1), false, false));
    case idFindIdent: return c.nodeAnswer(t.findNodeByIdent(nullptr, c.number(1), false));
    case idFirst: return c.nodeAnswer(t.nodeOfRow(1));
    case idAdd:
    case idInsertBefore:
    case idInsertAfter: return addTop(c, id);
    case idRemove:
    case idMove: return removeOrMove(c, id);
    case idClearAll:
        t.clearAll();
        c.changed();
        return c.answer(true);
    case idExpandAll:
    case idCollapseAll:
        t.expandAll(id == idExpandAll);
        c.changed();
        return c.answer(true);
    case idSetCurrent: {
        TREEnode* n = c.node(1);
        if (!n) {
            t.setCurrentLine(0, true);
            return c.answer(false);
        }
        if (const int32_t row = t.rowOfNode(n)) {
            t.setCurrentLine(row, true);
            t.sendClick(row);
        }
        return c.answer(true);
    }
    case idNext:
    case idPrevious: {
        TREEnode* n = c.node(1);
        if (!n)
            return c.give(0);
        return c.nodeAnswer(id == idNext ? n->nextNode(c.flag(2)) : n->prevNode(c.flag(2)));
    }
    case idSearchText:
    case idSearchIdent:
    case idSearchTag: return searches(c, id);
    case idWriteList:
    case idReadList: return nodeLists(c, id);
    case idNodeRow:
        if (c.params.count() != 1)
            return false;
        return c.give(c.node(1) ? t.rowOfNode(c.node(1)) : 0);
    case idSelectedNodes: return selectedNodes(c);
    default: return false;
    }
}

}  // namespace

bool TREEnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    fldtree* tree = TREEasTree(&field);
    if (!tree || m3 != 0)
        return false;
    if (m2 == FLDopAssign && tree->inDesign())
        FLDmarkChanged(tree, true);
    call c{*tree, m2, params, result};
    return treeProperties(c, m1) || treeMethods(c, m1);
}
