// The tree list's own properties and methods, reached from the notation with their parameters:
// see treenodeitem.h. Nodes travel as node items; ids the tree does not take are left to the list
// field and the field base.
#include <algorithm>
#include <functional>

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

// These numbers arrive as m1 and are compared as they stand, so an entry must keep its value,
// while its place in the list has no effect. Properties are taken in columnProperties and
// treeProperties, methods in treeMethods, and no id is handled in both.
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
    idAcceptsDrops = 278,
    idStyledText = 437,
    idColumnLines = 266,
    idResizable = 267,
    idBoldHeadings = 268,
    idEditText = 279,
    idHeadingColour = 287,
    idHeadings = 366,
    idColumnAlign = 598,
    idSetColumnAlign = 599,
    idColumnCount = 623,
    idWidths = 657,
    idDefaultWidth = 741,
    idHorizontalLines = 744,
    idVerticalLines = 745,
    idShowIcons = 746,
    idDesignList = 753,
    idDesignColumnCount = 758,
    idHeadingTextColour = 818,
    idAlignTarget = 914,
    idHeaderHidden = 993,
    idFullRow = 1034,
    idThemeMode = 1108,
};
// The constants of the column alignments, the alignment targets and the theme modes.
constexpr int firstAlign = 170, lastAlign = 172, firstTarget = 1070, lastTarget = 1074, firstTheme = 1456,
              lastTheme = 1460;

// One request with everything its handlers need. It holds references only, so it must not outlive
// the TREEnotation call that builds it. Parameters are numbered from 1.
struct call {
    fldtree& tree;
    int op;
    notationparams& params;
    fldval& result;

    bool has(int n) const { return params.count() >= n; }
    // A parameter that cannot be fetched reads as 0, so callers for which 0 is a legal value have
    // to ask has() first.
    int32_t number(int n) const
    {
        fldval v;
        return params.get(n, v) ? v.getLong() : 0;
    }
    // On means exactly 1: a parameter of 2 or a missing one is off.
    bool flag(int n) const { return has(n) && number(n) == 1; }
    // The bytes are copied into the returned string because the value they were read from ends
    // with this function.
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
    // Null covers both a missing parameter and a value that names no node of this tree; callers
    // cannot tell the two apart.
    TREEnode* node(int n) const
    {
        fldval v;
        return params.get(n, v) ? fldtree::nodeOfValue(v, &tree) : nullptr;
    }
    // The return value says that the request was handled, not what the answer is: answer(false)
    // puts false into the result and still returns true, which stops the search for another
    // handler.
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
    // A null node is a valid answer here and becomes an empty item reference.
    bool nodeAnswer(TREEnode* n)
    {
        TREEsetNodeResult(result, n);
        return true;
    }
    // For changes that add, remove or move rows: the scroll range is brought up to date before the
    // repaint is asked for.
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
    // An op other than these three returns false, which leaves the request to the next handler. A
    // refused number is still a handled request: the result is false and nothing is redrawn.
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

// A setting of the tree that is a flag: read, assigned (then redrawn), or asked.
bool flagProperty(call& c, bool now, const std::function<void(bool)>& take)
{
    switch (c.op) {
    case FLDopGet: return c.answer(now);
    case FLDopCanAssign: return c.answer(true);
    case FLDopAssign: {
        fldval v;
        c.params.get(1, v);
        // Only a value that reads as yes switches the flag on; everything else switches it off,
        // and the assignment is answered with true either way.
        take(v.getBool() == fvbYes);
        c.tree.invalidateRect(nullptr);
        return c.answer(true);
    }
    default: return false;
    }
}

// Text is exchanged in the STRtagOs character set in both directions. No redraw is requested here,
// so one has to come from the setter passed as take.
bool textProperty(call& c, const std::string& now, const std::function<void(const std::string&)>& take)
{
    switch (c.op) {
    case FLDopGet: c.result.setCharData(STRtagOs, now.data(), int32_t(now.size()), 0); return true;
    case FLDopCanAssign: return c.answer(true);
    case FLDopAssign: take(c.text(1)); return c.answer(true);
    default: return false;
    }
}

// A constant of a group: read as the constant, assigned when the value is one of the group.
bool constantProperty(call& c, int first, int last, int32_t now, const std::function<void(int32_t)>& take)
{
    switch (c.op) {
    case FLDopGet: c.result.setConstOrLong(first, last, now); return true;
    case FLDopCanAssign: return c.answer(true);
    case FLDopAssign: {
        fldval v;
        c.params.get(1, v);
        bool ok = false;
        // The value must resolve to a constant from first to last. If it does not, take is not
        // called, the setting stays as it was and the result is false.
        const int32_t n = v.getConstValue(first, last, ok);
        if (ok)
            take(n);
        return c.answer(ok);
    }
    default: return false;
    }
}

// Shared by 623 and 758. With designOnly the count can be read at any time but changed in design
// mode only.
bool columnCountProperty(call& c, bool designOnly)
{
    fldtree& t = c.tree;
    if (c.op == FLDopCanAssign)
        return c.answer(!designOnly || t.inDesign());
    if (c.op == FLDopGet)
        return c.give(t.columnCount());
    // Outside design mode an assignment to 758 is left unhandled, whereas a count out of range
    // below is handled and answered with false.
    if (c.op != FLDopAssign || (designOnly && !t.inDesign()))
        return false;
    const int32_t n = c.number(1);
    // A missing parameter reads as 0 and is therefore refused here, before it can reach
    // setColumnCount.
    if (n < 1 || n > TREEmostColumns)
        return c.answer(false);
    t.setColumnCount(n);
    return c.answer(true);
}

// The columns, their headings and the header.
bool columnProperties(call& c, int id)
{
    fldtree& t = c.tree;
    switch (id) {
    // This flag and the styled text flag are bits of optionsC, so each setter changes its own bit
    // and keeps the others; the cast is needed because the bit operators work in int.
    case idColumnLines:
        return flagProperty(c, t.optionsC & LSTcPaintsAll, [&t](bool on) {
            t.optionsC = uint8_t(on ? t.optionsC | LSTcPaintsAll : t.optionsC & ~LSTcPaintsAll);
        });
    case idResizable: return flagProperty(c, t.columnsResizable, [&t](bool on) { t.columnsResizable = on; });
    case idBoldHeadings: return flagProperty(c, t.boldHeadings, [&t](bool on) { t.boldHeadings = on; });
    case idHorizontalLines: return flagProperty(c, t.horizontalLines, [&t](bool on) { t.horizontalLines = on; });
    case idVerticalLines: return flagProperty(c, t.verticalLines, [&t](bool on) { t.verticalLines = on; });
    case idShowIcons:
        return flagProperty(c, t.showIcons, [&t](bool on) {
            t.showIcons = on;
            // The width is worked out after the flag is stored, since recalcWidth gets no argument
            // and can see the new setting only in the tree.
            t.recalcWidth();
        });
    case idStyledText:
        return flagProperty(c, t.optionsC & LSTcStyledText, [&t](bool on) {
            t.optionsC = uint8_t(on ? t.optionsC | LSTcStyledText : t.optionsC & ~LSTcStyledText);
        });
    case idHeaderHidden:
        return flagProperty(c, t.headerHidden, [&t](bool on) {
            t.headerHidden = on;
            // The scroll range is set again only after headerHidden holds its new value.
            t.setScrollRange(true);
        });
    case idFullRow: return flagProperty(c, t.fullRowHighlight, [&t](bool on) { t.fullRowHighlight = on; });
    case idHeadingColour:
        // The comma expression stores the colour and then yields true, so no number is refused.
        // The casts keep the bit pattern: -1 is stored as 0xFFFFFFFF and reads back as -1.
        return numberProperty(c, int32_t(t.headingColour), [&t](int32_t n) { return t.headingColour = uint32_t(n), true; });
    case idHeadingTextColour:
        return numberProperty(c, int32_t(t.headingTextColour),
                              [&t](int32_t n) { return t.headingTextColour = uint32_t(n), true; });
    case idHeadings: return textProperty(c, t.headingsText(), [&t](const std::string& s) { t.setHeadings(s); });
    case idWidths:
        // In design mode each op on this id is turned down. The false passes through
        // treeProperties and treeMethods, neither of which knows the id, and TREEnotation hands
        // the request back to its caller.
        if (t.inDesign())
            return false;
        return textProperty(c, t.widthsText(), [&t](const std::string& s) { t.setWidths(s); });
    case idDefaultWidth:
        // A width outside the limits is refused and the old one stays, unlike the spacings in
        // treeProperties, which are clamped.
        return numberProperty(c, t.defaultColumnWidth, [&t](int32_t n) {
            if (n < TREEleastDefaultWidth || n > TREEmostDefaultWidth)
                return false;
            t.defaultColumnWidth = int16_t(n);
            return true;
        });
    case idColumnCount: return columnCountProperty(c, false);
    case idDesignColumnCount: return columnCountProperty(c, true);
    case idAlignTarget:
        if (t.inDesign())
            return false;
        return constantProperty(c, firstTarget, lastTarget, t.alignTarget, [&t](int32_t n) {
            // constantProperty does not redraw, so the setter does, and only when the target
            // really changes; the comparison therefore has to come before the store.
            if (n != t.alignTarget)
                t.invalidateRect(nullptr);
            t.alignTarget = int16_t(n);
        });
    case idThemeMode:
        return constantProperty(c, firstTheme, lastTheme, t.themeMode, [&t](int32_t n) { t.setThemeMode(n, false); });
    default: return false;
    }
}

// 598 and 599: the justification of a column as a constant.
bool columnAlignment(call& c, int id)
{
    fldtree& t = c.tree;
    // Both ids are methods, and a method call arrives with the same op as a read, even for 599,
    // which changes the column.
    if (c.op != FLDopGet)
        return false;
    const int32_t column = c.number(1);
    const bool inRange = column >= 1 && column <= t.columnCount();
    if (id == idColumnAlign) {
        // Reading a column that does not exist gives the number 0 instead of a constant.
        if (!inRange)
            return c.give(0);
        const uint8_t code = t.columnAlign[size_t(column - 1)];
        // A column without an alignment of its own is marked TREEalignOwn; the caller gets the
        // alignment in effect, taken from ownAlignment, and not the marker. Columns count from 1
        // and the array from 0, so column 2 is entry 1.
        c.result.setConstOrLong(firstAlign, lastAlign, code == TREEalignOwn ? t.ownAlignment() : code);
        return true;
    }
    fldval v;
    c.params.get(2, v);
    bool ok = false;
    const int32_t code = v.getConstValue(firstAlign, lastAlign, ok);
    // Column 1 holds the tree itself: only the further columns take an alignment.
    if (!ok || !inRange || column < 2)
        return c.answer(false);
    t.columnAlign[size_t(column - 1)] = uint8_t(code);
    t.invalidateRect(nullptr);
    return c.answer(true);
}

// 753: the initial nodes as the class keeps them, set in design mode only.
bool designList(call& c)
{
    fldtree& t = c.tree;
    if (c.op == FLDopCanAssign)
        return c.answer(t.inDesign());
    if (c.op == FLDopGet) {
        if (t.designList && t.designList->rowCount())
        {
            TREErememberDesignListSource(&t);
            // The result gets its own copy, so changing the list that was read does not alter the
            // design list.
            auto* copy = new qlist(LSTstandard);
            copy->copyFrom(*t.designList);
            c.result.setList(copy, true, false);
        }
        else
            c.result.setCharData(STRtagOs, "", 0, 0);
        return true;
    }
    if (c.op != FLDopAssign || !t.inDesign())
        return false;
    fldval v;
    c.params.get(1, v);
    // Anything but a list is refused before designList is touched, so a failed assignment keeps
    // the initial nodes.
    qlist* l = v.type() == fftList ? v.getList(false, false, false) : nullptr;
    if (!l)
        return c.answer(false);
    // The rows are copied into a new list that belongs to the tree, which makes it independent of
    // the assigned value.
    t.designList = std::make_unique<qlist>(LSTstandard);
    t.designList->copyFrom(*l);
    if (t.designList->rowCount()) {
        t.rebuildFromList(*t.designList);
    } else {
        // No initial nodes left: the placeholders again, not the nodes that were deleted.
        t.clearAll();
        t.buildDesignSample();
    }
    t.setLineHeight(true);
    return c.answer(true);
}

// Column ids are tried first. A false from there may mean an unknown id or an op that was turned
// down; the switch below has no case for a column id, so both end in false.
bool treeProperties(call& c, int id)
{
    if (columnProperties(c, id))
        return true;
    if (id == idDesignList)
        return designList(c);
    fldtree& t = c.tree;
    switch (id) {
    // Read only: give returns true, so the whole expression is false just when the op is not a
    // read.
    case idTopCount: return c.op == FLDopGet && c.give(t.topLevelCount());
    case idBoxesAtLevel:
        return numberProperty(c, t.boxesAtLevel, [&t](int32_t n) { return t.boxesAtLevel = n, true; });
    case idBoxIcon: return numberProperty(c, t.boxIcon, [&t](int32_t n) { return t.boxIcon = n, true; });
    case idDefaultIcon: return numberProperty(c, t.defaultIcon, [&t](int32_t n) { return t.defaultIcon = n, true; });
    case idLeftMargin: return numberProperty(c, t.textIndent, [&t](int32_t n) {
            return t.textIndent = std::clamp(n, -TREEmostSpacing, TREEmostSpacing), true;
        });
    case idIndent:
        return numberProperty(c, t.indent, [&t](int32_t n) {
            // The indent is kept in 16 bits, so the number is clamped before the cast instead of
            // wrapping: 40000 is stored as 32767.
            t.indent = int16_t(std::clamp<int32_t>(n, -32768, 32767));
            return true;
        });
    case idExtraSpacing:
        return numberProperty(c, t.extraSpacing, [&t](int32_t n) {
            t.extraSpacing = std::clamp(n, -TREEmostSpacing, TREEmostSpacing);
            // The line height is measured after the spacing has been stored, so that the
            // measurement can take it in.
            t.measureLineHeight();
            return true;
        });
    case idOpenImageMode:
        return numberProperty(c, t.openImageMode, [&t](int32_t n) { return t.openImageMode = n, true; });
    // Asking whether it can be assigned is answered with a plain no; an attempt to assign is left
    // unhandled. 769 below does the same for the row given as parameter 1.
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
        // Only rows whose node has no parent start a walk, so a child shown in a row of its own is
        // not counted again. For A with children B and C, followed by D, the walk from A counts A,
        // B and C and stops at D, the node after A; D's own row then adds one, giving 4.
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
    // The text, ident and value follow each other from here. For 44 they are parameters 1, 2 and
    // 3; for 45 and 46 the node comes first and they are 2, 3 and 4.
    const int first = id == idAdd ? 1 : 2;
    // Without a node to stand by, 45 and 46 take their text from parameter 2 all the same.
    const int identAt = first + 1, valueAt = first + 2;
    int32_t position = 0;
    if (at) {
        // A given node may lie at any depth, but the new one goes to the top level, so the place
        // is measured from its topmost ancestor. A top-level node has none and stands for itself.
        const TREEnode* root = at->rootAncestor() ? at->rootAncestor() : at;
        position = c.tree.topLevelRow(id == idInsertBefore ? TREEbackward : TREEforward, root);
    }
    fldval value;
    // A missing value is passed on as a null pointer, which keeps it apart from a value that was
    // given but is empty.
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
    // A node with a target is moved, and a node alone is deleted, but only by 49: 1089 without a
    // target changes nothing and answers false.
    fldtree& t = c.tree;
    TREEnode* n = c.node(1);
    TREEnode* target = c.node(2);
    bool done = false;
    if (n && target) {
        // A node cannot move into itself or below itself.
        if (n != target && !n->hasDescendant(target)) {
            const bool asChild = id == idRemove || c.flag(3);
            TREEnode* parent = asChild ? target : target->parent;
            // Placing a node after its target needs a target that is top-level or found among its
            // parent's children, where positions count from 1. This is settled before anything is
            // removed, so a refused move leaves the node where it was.
            done = asChild || !parent || parent->indexOfChild(target) > 0;
            if (done) {
                // The state is noted while the node is still in place; the bit is cleared further
                // down and could not be read afterwards.
                const bool wasExpanded = n->expanded();
                // The node object has to survive this removal, because addNode below is given the
                // same object to put back. The delete further down passes false in this place.
                t.removeNode(n, true, true, false);
                // Where it goes is found once it has left: it may have stood before the target.
                int32_t position = 0;
                // With children N, T and X, moving N after T finds T at 1 once N has left, so the
                // position is 2, between T and X. Taken before the removal it would be 3, behind
                // X. A move to a child place leaves the position at 0.
                if (!asChild)
                    position = parent ? parent->indexOfChild(target) + 1 : t.topLevelRow(TREEforward, target);
                // The node goes back in collapsed, so that toggleRow has a closed node to open.
                if (wasExpanded)
                    n->state &= uint8_t(~TREEnExpanded);
                t.addNode(n->text, n->ident, n->icon, false, parent, position, nullptr, n, true);
                // The node keeps its expanded state where it lands.
                if (wasExpanded) {
                    // toggleRow needs a row. A node that landed where it is not shown, such as
                    // under a collapsed parent, has none and gets only the state bit.
                    if (const int32_t row = t.rowOfNode(n))
                        t.toggleRow(row, true);
                    else
                        n->state |= TREEnExpanded;
                }
            }
        }
    } else if (n && id == idRemove) {
        // From here on n must not be used: the node is deleted. Parameter 1 is fetched again below
        // so that the caller's own item stops naming it.
        t.removeNode(n, false, true, false);
        fldval v;
        if (c.params.get(1, v))
            TREEforgetNodeOfValue(v);
        // The deleted node may have been the last one at the top level.
        t.recomputeLastTop();
        done = true;
    }
    c.changed();
    return c.answer(done);
}

// The list variable a parameter names, bound; false when there is none.
bool boundList(call& c, int n, lsthandle& list)
{
    // The parameter must be a reference to a variable, not just a list value, because the callers
    // write into the caller's own list through it.
    FVALREF ref;
    if (!c.params.getRef(n, ref) || ref.isNull())
        return false;
    list.defineFromRef(ref, nullptr);
    return list.list() != nullptr;
}

// Parameters are the format, the node to start from and the list variable. The list is checked
// first, so without one the tree is left alone and the answer is false.
bool nodeLists(call& c, int id)
{
    lsthandle bound;
    if (!boundList(c, 3, bound))
        return c.answer(false);
    qlist& list = *bound.list();
    TREEnode* start = c.node(2);
    const int32_t format = c.number(1);
    if (id == idWriteList) {
        // Only 1 and 2 write a level list, and 2 differs by the last argument; any other number
        // writes a path list.
        if (format == 1 || format == 2)
            c.tree.exportLevelList(start, list, false, format == 2);
        else
            c.tree.exportPathList(start, list);
        return c.answer(true);
    }
    // The column count tells how many columns are levels. With 8 columns, format 1 passes 3 levels
    // and 5 further columns, and format 3 passes 2 and 6. Format 2 passes 2 and 5 and names column
    // 3, the one between them, as the last argument.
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

// Fills the list variable in parameter 1 with one row for each selected line, in line order.
bool selectedNodes(call& c)
{
    lsthandle bound;
    if (!boundList(c, 1, bound))
        return c.answer(false);
    qlist& list = *bound.list();
    // Only a list without columns gets one defined. A list that already has columns keeps its
    // definition and receives the references in column 1.
    if (list.colCnt() == 0) {
        const fftdesc type{fftItemRef, 0, 0};
        const str255 name("noderef", STRtagOs);
        int column = 0;
        list.defineColumn(column, nullptr, &type, nullptr, &name, false);
    }
    // Rows from an earlier call are dropped first, so with nothing selected the list ends up
    // empty.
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

// Parameter 1 is the node to search under. When it names no node, null is passed, as the plain
// searches 40 and 41 do.
bool searches(call& c, int id)
{
    fldtree& t = c.tree;
    TREEnode* parent = c.node(1);
    switch (id) {
    case idSearchText: return c.nodeAnswer(t.findNodeByText(parent, c.text(2), c.flag(3), c.flag(4)));
    case idSearchIdent: return c.nodeAnswer(t.findNodeByIdent(parent, c.number(2), c.flag(3)));
    // Reached for 1053 only, since treeMethods sends no other id here. The value is handed over as
    // it came, without conversion to text or number.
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
        // No node given takes the current line away by setting it to 0, and the answer is false.
        if (!n) {
            t.setCurrentLine(0, true);
            return c.answer(false);
        }
        // A node without a row cannot become current: nothing changes and no click is sent, yet
        // the answer is true. Otherwise the line is set before the click goes out, so that its
        // handler finds the new current node.
        if (const int32_t row = t.rowOfNode(n)) {
            t.setCurrentLine(row, true);
            t.sendClick(row);
        }
        return c.answer(true);
    }
    case idNext:
    case idPrevious: {
        TREEnode* n = c.node(1);
        // A missing start node answers the number 0, while running past the first or last node
        // answers an empty item reference.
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
        // Any other number of parameters leaves the request unhandled.
        if (c.params.count() != 1)
            return false;
        return c.give(c.node(1) ? t.rowOfNode(c.node(1)) : 0);
    case idSelectedNodes: return selectedNodes(c);
    case idColumnAlign:
    case idSetColumnAlign: return columnAlignment(c, id);
    case idEditText: {
        fldval focus;
        // The second parameter is optional and counts only when it reads as yes.
        const bool first = c.params.count() >= 2 && c.params.get(2, focus) && focus.getBool() == fvbYes;
        return c.answer(t.editCurrent(c.number(1), first));
    }
    default: return false;
    }
}

}  // namespace

bool TREEnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    fldtree* tree = TREEasTree(&field);
    if (!tree)
        return false;
    // A member after the current node is the node's own ($currentnode.$name is the node's name).
    if (m1 == idCurrentNode && m2 != 0 && NOTfollowsReference(m2)) {
        // The ids move up by one: m2 becomes the member asked of the node item and m3 what follows
        // it. The item is a temporary that lives only for this call.
        fldval node;
        TREEsetNodeResult(node, tree->nodeOfRow(tree->getCurrentLine()));
        return NOTcallReferred(node, m2, m3, params, result) != 0;
    }
    if (m3 != 0)
        return false;
    // The mark is set before the request is tried, so in design mode even an assignment that is
    // then refused, or left to the list field, marks the tree as changed.
    if (m2 == FLDopAssign && tree->inDesign())
        FLDmarkChanged(tree, true);
    call c{*tree, m2, params, result};
    return treeProperties(c, m1) || treeMethods(c, m1);
}
