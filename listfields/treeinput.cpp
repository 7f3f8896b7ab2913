// The tree list's messages: its own questions (message 1025) turned into field events with the
// node, the column and the edited text; the mouse over the rows (the editor, the expand box, the
// icon) and over the header (dragging a divider); Left and Right on the current node; the window
// and its tooltip. See tree.h.
#include <algorithm>

#include "core/keys.h"
#include "fields/drag.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "listfields/grid.h"
#include "listfields/gridnums.h"
#include "listfields/tree.h"
#include "listfields/treeeditor.h"
#include "listfields/treenodeitem.h"
#include "os/timer.h"
#include "platform/wnd.h"
#include "values/fldval.h"

namespace {

// Turns window messages, mouse and keys into actions on nodes and into field events. A TREEmOwner
// question reaches eventProc, which finds the node and passes it to sendTreeEvent; the answer
// comes back as the return value, so whoever asked can stop on a refusal. A method run by an event
// may delete the field, so serialNumber is read before sending and compared afterwards, before
// members are touched again. The node pointers the tree keeps (hotNode, lastClicked, eventNode,
// editedNode) are cleared by TREEaskForget. editedNode, editColumn and editedText carry an edit's
// data to the events and must be set before the question is asked.
bool inside(const qrect& r, qpoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The range tests rest on the numeric order of the event codes: a new code placed between the ends
// would carry the node too.
bool carriesNode(int32_t code)
{
    return code == TREEevExpand || code == TREEevCollapse || (code >= TREEevIconClick && code <= TREEevRenamed) ||
           (code >= TREEevColumnEdit && code <= TREEevColumnChanged);
}

}  // namespace

// Builds the parameters in the order node, column, text and returns the method's answer. False
// also means that the field went during the event, so a caller that goes on to use members has to
// check the serial itself.
bool fldtree::sendTreeEvent(int32_t code, TREEnode* node)
{
    // A field that reports no events (or one being designed) is granted what it asks.
    if (!isClassField() || inDesign())
        return true;
    // A method can set off another event while this one runs; each call keeps the outer node and
    // puts it back when its own event is over.
    TREEnode* before = eventNode;
    eventNode = node;
    // The parameters hold the addresses of these values, so they are declared here to live until
    // the event has returned.
    fldval item, column, text;
    std::vector<FLDeventParam> params;
    if (carriesNode(code)) {
        TREEsetNodeResult(item, node);
        params.push_back(FLDeventParam{TREEparNode, &item});
    }
    if (code >= TREEevColumnEdit && code <= TREEevColumnChanged) {
        column.setLong(editColumn);
        params.push_back(FLDeventParam{TREEparColumn, &column});
    }
    if (code == TREEevRename || code == TREEevRenamed || code == TREEevColumnEnd) {
        text.setCharData(STRtagOs, editedText.data(), int32_t(editedText.size()), 0);
        params.push_back(FLDeventParam{TREEparText, &text});
    }
    const uint32_t serial = serialNumber;
    bool accepted = true;
    // Each count has its own call because the parameters are passed as a braced list of fixed
    // length. At most three are ever pushed: the end of a column edit has node, column and text, a
    // rename only node and text.
    switch (params.size()) {
    case 0: accepted = FLDsendEventWithParams(this, code, {}); break;
    case 1: accepted = FLDsendEventWithParams(this, code, {params[0]}); break;
    case 2: accepted = FLDsendEventWithParams(this, code, {params[0], params[1]}); break;
    default: accepted = FLDsendEventWithParams(this, code, {params[0], params[1], params[2]}); break;
    }
    // The field is gone: eventNode is a member and can no longer be restored.
    if (!FLDisSame(this, serial))
        return false;
    eventNode = before;
    return accepted;
}

intptr_t fldtree::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmTooltip && wp == FLDtipAsked && lp && win == FLDgetHwnd(this) &&
        tooltip(*reinterpret_cast<FLDtipRequest*>(lp)))
        return 0;
    // No return here: the line height is recalculated and the message still goes on to fldlist
    // below.
    if (message == FLDmTextSpec)
        setLineHeight(false);
    if (message == FLDmTimer && wp == TREEexpandTimer && expandTimer && win == FLDgetHwnd(this)) {
        expandDragRow();
        return 0;
    }
    if (message == GRIDmHitTest && wp == TREEhitColumn && lp) {
        // The column whose span holds the point's x; 0 when none does.
        auto* query = reinterpret_cast<GRIDhitRecord*>(lp);
        // The positions are counted from the start of the row, so the scrolled distance is added
        // first. With positions 0, 100, 180 and an offset of 30, a point at 90 becomes 120 and
        // lies in column 2; a point exactly on 100 belongs to column 2 as well, since a span
        // excludes its right end.
        const int32_t x = query->point.x + scrollOffset();
        int32_t column = 0;
        for (int32_t n = 1; n <= columnCount() && !column; ++n)
            if (x >= positions[size_t(n - 1)] && x < positions[size_t(n)])
                column = n;
        if (query->value)
            query->value->setLong(column);
        return 1;
    }
    if (message != TREEmOwner)
        return fldlist::eventProc(win, message, wp, lp, flag);
    auto* node = reinterpret_cast<TREEnode*>(lp);
    // lp is zero for questions without a node, and a pointer that isn't a valid node is treated
    // the same way. TREEaskForget must therefore be sent while the node is still valid, or none of
    // the kept pointers would match it.
    if (!TREEnode::isValid(node))
        node = nullptr;
    TREEnode* edited = editor && TREEnode::isValid(editor->node) ? editor->node : nullptr;
    switch (wp) {
    case TREEaskExpand: return sendTreeEvent(TREEevExpand, node);
    case TREEaskCollapse: return sendTreeEvent(TREEevCollapse, node);
    // The questions that return 1 whatever the method answers only tell it of something; the
    // others hand its answer back.
    case TREEaskToggled: sendTreeEvent(TREEevToggled, nullptr); return 1;
    case TREEaskIconClick: sendTreeEvent(TREEevIconClick, node); return 1;
    case TREEaskForget:
        if (hotNode == node) {
            // The hot node goes: so does the tracking.
            hotNode = nullptr;
            // The capture was taken for the tracking, so it is given up with it; left in place,
            // the mouse would stay bound to this window with no hot node.
            if (hotTracking) {
                hotTracking = false;
                if (os::Win win = FLDgetHwnd(this); win && WNDhasCapture(win, 1))
                    WNDreleaseCapture(1);
            }
        }
        if (lastClicked == node)
            lastClicked = nullptr;
        if (eventNode == node)
            eventNode = nullptr;
        if (editedNode == node)
            editedNode = nullptr;
        return 1;
    case TREEaskEndEdit: {
        if (!editor)
            return 1;
        const bool column = editor->column > 1;
        const uint32_t serial = serialNumber;
        // The nested question fills editedText and sends the event. The serial is compared after
        // it, even when the method agreed, because endEdit must not run on a deleted field.
        if (!eventProc(win, TREEmOwner, column ? TREEaskColumnEnd : TREEaskRename, 0, 0) || !FLDisSame(this, serial))
            return 0;
        editedNode = edited;
        endEdit();
        return 1;
    }
    case TREEaskRename:
        // The text is copied from the entry before the event, since sendTreeEvent reads editedText
        // and not the entry.
        editedText = editor && editor->entry ? editor->entry->str() : std::string();
        return sendTreeEvent(TREEevRename, edited);
    case TREEaskRenamed: {
        TREEnode* n = editedNode;
        const uint32_t serial = serialNumber;
        sendTreeEvent(TREEevRenamed, n);
        // The node and its text are needed only while the method is told; they are dropped
        // afterwards, provided the field is still there.
        if (FLDisSame(this, serial)) {
            editedNode = nullptr;
            editedText.clear();
        }
        return 1;
    }
    case TREEaskColumnEdit: return sendTreeEvent(TREEevColumnEdit, node);
    case TREEaskColumnEnd:
        // With an editor open, its column and typed text are copied to the members from which
        // sendTreeEvent takes its parameters.
        if (editor) {
            editColumn = editor->column;
            editedText = editor->entry ? editor->entry->str() : std::string();
        }
        return sendTreeEvent(TREEevColumnEnd, edited);
    // By now the editor is closed, so the node comes from editedNode and the column from
    // editColumn, both set by fldtreeentry::finish before it sends this.
    case TREEaskColumnChanged: sendTreeEvent(TREEevColumnChanged, editedNode); return 1;
    default: return fldlist::eventProc(win, message, wp, lp, flag);
    }
}

void fldtree::createWindow(FLDCREATE& record)
{
    // Both scroll bars may be needed: long trees and wide rows.
    fldlist::createWindow(record);
    setLineHeight(false);
    if (inDesign() && columnCount() >= 1) {
        qrect client;
        if (os::Win win = FLDgetHwnd(this)) {
            WNDgetClientRect(win, &client);
            // In design the last column is stretched to the right edge of the window but never
            // narrowed: with a client width of 300 an end at 250 moves to 300, and one at 400
            // stays.
            positions[size_t(columnCount())] =
                int16_t(std::max<int32_t>(positions[size_t(columnCount())], client.right - client.left + 1));
            syncColumnWidths();
        }
    }
    if (!designList || designList->rowCount() == 0)
        buildDesignSample();
    // Comes last, as the width depends on the columns and rows settled above.
    recalcWidth();
}

// Watches a drag over the rows to expand a collapsed node after a delay. Whatever it does with the
// timer, the message still goes on to fldlist.
intptr_t fldtree::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // Expanding under the pointer is wanted only when drops land on rows, not between them.
    const bool drops = (optionsB & LSTbAcceptsDrops) && !(optionsB & LSTbDropsBetween);
    auto* record = reinterpret_cast<FLDdragRecord*>(lp);
    if (message == FLDmDragDrop && dragMode != 3 && dragMode != 4 && drops && win == FLDgetHwnd(this)) {
        if (wp == FLDdragEnter && record && FLDisDragRecord(record)) {
            qpoint p = record->current;
            WNDmapWindowPoint(0, win, &p);
            const int32_t row = lineAtPoint(p);
            // While the pointer rests on one row with the timer running, nothing is touched;
            // setting the timer again at each message would keep it from ever running out.
            if (row != dragRow || !expandTimer) {
                dragRow = row;
                TREEnode* node = nodeOfRow(row);
                // Each new row waits its full time.
                if (node && node->canExpand() && !node->expanded()) {
                    os::timerSet(win, TREEexpandTimer, TREEexpandDelayMs);
                    expandTimer = true;
                } else if (expandTimer) {
                    os::timerKill(win, TREEexpandTimer);
                    expandTimer = false;
                }
            }
        } else if (wp == FLDdragLeave && expandTimer) {
            os::timerKill(win, TREEexpandTimer);
            expandTimer = false;
            dragRow = 0;
        }
    }
    return fldlist::dragDrop(win, message, wp, lp, flag);
}

void fldtree::expandDragRow()
{
    os::Win win = FLDgetHwnd(this);
    // The timer is stopped before anything else, so that one wait expands at most one node.
    if (win)
        os::timerKill(win, TREEexpandTimer);
    expandTimer = false;
    TREEnode* node = nodeOfRow(dragRow);
    if (!node || node->expanded() || !node->canExpand())
        return;
    const int32_t kept = current, row = dragRow, before = listLineCount();
    // The row is made current for the toggle and the former one restored below. If row 3 opens and
    // shows 4 children, a current row 7 becomes 11, while a current row 2 stays 2; if no rows were
    // added, the old number comes back unchanged.
    setCurrentLineCore(row, false, false);
    toggleRow(row, false);
    // The current row is the same one, moved down by the rows shown below the expanded node.
    const int32_t added = listLineCount() - before;
    setCurrentLineCore(kept > row ? kept + added : kept, false, false);
    invalidateRect(nullptr);
}

bool fldtree::mouseOver() const { return themed && !FLDisDisabled(const_cast<fldtree*>(this)); }

void fldtree::trackHot(os::Win win, qpoint point)
{
    qrect client;
    WNDgetClientRect(win, &client);
    // A point outside the window or in the header gives row 0, which ends the tracking below just
    // as a row without a node does.
    const int32_t row = inside(client, point) && !(topMargin() && point.y < topMargin()) ? lineAtPoint(point) : 0;
    TREEnode* node = nodeOfRow(row);
    // Only the text makes a node hot, not the rest of its row.
    if (node && !inside(textRect(row, node), point))
        node = nullptr;
    if (!node) {
        endHotTrack();
        return;
    }
    if (node == hotNode)
        return;
    // The old hot node may have no row now, for instance after its parent was collapsed; then
    // there is nothing to redraw.
    if (const int32_t old = rowOfNode(hotNode)) {
        const qrect was = lineRect(old);
        WNDinvalidateRect(win, &was);
    }
    hotNode = node;
    const qrect now = lineRect(row);
    WNDinvalidateRect(win, &now);
    // The capture is taken once, at the first hot node. With it the moves outside the window
    // arrive too, and the first of them ends the tracking.
    if (!hotTracking) {
        hotTracking = true;
        WNDsetCapture(win, 1);
    }
    WNDupdateWindow(win);
}

void fldtree::endHotTrack()
{
    os::Win win = FLDgetHwnd(this);
    if (!hotTracking && !hotNode)
        return;
    // Released only if the tracking took it: a capture held for something else, such as a divider
    // drag, is left alone.
    if (hotTracking && win && WNDhasCapture(win, 1))
        WNDreleaseCapture(1);
    hotTracking = false;
    // The row is looked up while hotNode is still set, as it is needed to redraw the line without
    // its hot look.
    if (const int32_t old = rowOfNode(hotNode); old && win) {
        const qrect was = lineRect(old);
        WNDinvalidateRect(win, &was);
    }
    hotNode = nullptr;
    if (win)
        WNDupdateWindow(win);
}

bool fldtree::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (win != FLDgetHwnd(this) || inDesign())
        return fldlist::mouseEvent(win, message, key, point, flag);
    // The header: dividers are dragged there, nothing else happens.
    const bool inHeader = topMargin() && point.y < topMargin();
    // Tested before the header, because a divider being dragged must follow the pointer when it
    // slips down over the rows.
    if (resizing && WNDhasCapture(win, 1) && (message == FLDmMouseMove || message == FLDmLeftUp))
        return headerMouse(win, message, key, point);
    if (inHeader) {
        if (message == FLDmLeftDown || message == FLDmLeftDouble)
            headerMouse(win, message, key, point);
        return true;
    }
    // Tracking starts only when nobody holds the capture in this window; once begun, it holds the
    // capture itself and every move comes here.
    if (message == FLDmMouseMove && (hotTracking || (mouseOver() && !WNDhasCapture(win, 1)))) {
        trackHot(win, point);
        if (hotTracking)
            return fldbasic::mouseEvent(win, message, key, point, flag);
    }
    // Ended before the press is handled, so that the capture is free for an editor or for fldlist.
    if (message == FLDmLeftDown || message == FLDmRightDown)
        endHotTrack();
    const int32_t row = lineAtPoint(point);
    TREEnode* node = nodeOfRow(row);
    // A second quick press on a node's box comes as a double click: it toggles the node again.
    const bool onBox = node && node->canExpand() && [&] {
        const qrect box = boxRect(row, node);
        // Only x is compared: the row found from the point has already settled the height.
        return point.x >= box.left && point.x <= box.right;
    }();
    if (message == FLDmLeftDouble && onBox && !FLDisDisabled(this)) {
        toggleRow(row, false);
        return true;
    }
    if (message == FLDmLeftDown && node && !FLDisDisabled(this)) {
        // An edit begins only by a press on the row that is current already; on another row the
        // press goes on to the box test and to fldlist.
        if (row == current) {
            const int32_t column = columnCount() >= 2 ? columnAtX(point.x) : 1;
            if (column >= 2) {
                // Set before asking, because the event takes its column parameter from here, and
                // put back to 0 when the edit is refused.
                editColumn = int16_t(column);
                if (askOwner(TREEaskColumnEdit, node)) {
                    beginEdit(row, node, column);
                    return true;
                }
                editColumn = 0;
            } else if ((node->state & TREEnEditable) && inside(textRect(row, node), point)) {
                beginEdit(row, node, 1);
                return true;
            }
        }
        if (onBox) {
            toggleRow(row, false);
            return true;
        }
    }
    // The icon counts as clicked at the release, and only on the current row with the capture
    // held. The release then still goes on to fldlist, unless the method deleted the field.
    if (message == FLDmLeftUp && showIcons && WNDhasCapture(win, 1)) {
        TREEnode* currentNode = nodeOfRow(current);
        if (currentNode && current == row && inside(iconRect(row, currentNode), point)) {
            const uint32_t serial = serialNumber;
            askOwner(TREEaskIconClick, currentNode);
            if (!FLDisSame(this, serial))
                return true;
        }
    }
    if (message == FLDmLeftDouble && node && !FLDisDisabled(this)) {
        const uint32_t serial = serialNumber;
        const bool agreed = EVsendFieldEvent(FLDevDoubleClick, this, nullptr, nullptr, win, true, nullptr, 0, false, row);
        // The row must still be the current one after the method has run, since the method may
        // have moved the current line.
        if (FLDisSame(this, serial) && agreed && row == current)
            toggleRow(row, false);
        return true;
    }
    return fldlist::mouseEvent(win, message, key, point, flag);
}

bool fldtree::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Only plain Left and Right with a current row are handled here; with Ctrl or Alt, in design
    // or in an empty list the key goes to fldlist.
    if (message != FLDmKeyDown || inDesign() || !key.isVirtual() || key.isCtrl() || key.isAlt() ||
        (key.getVChar() != VCHleft && key.getVChar() != VCHright) || !listLineCount() || !current)
        return fldlist::keyEvent(win, message, key, flag);
    TREEnode* node = nodeOfRow(current);
    if (!node)
        return true;
    const bool left = key.getVChar() == VCHleft;
    if (left && !node->expanded()) {
        // A top-level node has no parent and so no row to go to: Left then does nothing.
        if (const int32_t up = rowOfNode(node->parent)) {
            setCurrentLine(up, true);
            sendClick(up);
        }
    } else if (left || !node->expanded() || node->children.empty()) {
        // Reached by Left on an expanded node, by Right on a collapsed one, and by Right on an
        // expanded node without children, which has no child row to move to.
        toggleRow(current, false);
    } else if (const int32_t down = rowOfNode(node->firstChild())) {
        setCurrentLine(down, true);
        sendClick(down);
    }
    return true;
}
