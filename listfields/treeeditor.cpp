// The tree list's in-place editor: see treeeditor.h.
#include "listfields/treeeditor.h"

#include <algorithm>

#include "core/keys.h"
#include "core/queue.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "listfields/tree.h"
#include "platform/gdifonts.h"
#include "os/scrollbar.h"
#include "platform/wnd.h"

namespace {

// Set while an edit ends, so that the focus leaving on the way does not end it a second time.
bool ending = false;

}  // namespace

fldtreeentry::fldtreeentry(const FLDCREATE* record, fldtree* t) : flded(record), tree(t), treeSerial(FLDserialOf(t))
{
    // The entry takes the tree's serial: a method that asks which field this is gets the tree.
    options |= EDoHScroll;
    options &= ~uint32_t(EDoTrimSpaces);
}

fldtree* fldtreeentry::owner() const { return FLDisSame(tree, treeSerial) ? tree : nullptr; }

bool fldtreeentry::finish(bool byFocus, bool* reopened)
{
    if (reopened)
        *reopened = false;
    fldtree* t = owner();
    if (!t || !t->editor || ending)
        return true;
    treeeditor* ed = t->editor;
    TREEnode* node = TREEnode::isValid(ed->node) && ed->node->serial == ed->nodeSerial ? ed->node : nullptr;
    const int16_t column = ed->column;
    const uint32_t nodeSerial = ed->nodeSerial;
    const std::string typed = str();
    ending = true;
    const uint32_t serial = FLDserialOf(t);
    os::Win win = FLDgetHwnd(t);
    const bool agreed = t->eventProc(win, TREEmOwner, column <= 1 ? TREEaskEndEdit : TREEaskColumnEnd, byFocus ? 0 : 1, 0) != 0;
    if (!FLDisSame(t, serial)) {
        ending = false;
        return true;
    }
    if (!agreed) {
        ending = false;
        return false;
    }
    // The methods that agreed may have removed the node (and made others): it is found again by
    // its number, so that the text never goes into a node made where it was.
    node = node ? t->findNodeBySerial(nodeSerial) : nullptr;
    if (node) {
        if (column <= 1)
            node->text = typed.substr(0, 255);
        else if (node->columnValues || !byFocus || !typed.empty())
            node->setColumnText(typed, column);
    }
    // A column edit is closed here; the node text's edit was closed by the tree as it agreed.
    if (t->editor)
        t->endEdit();
    t->editedNode = node;
    t->editColumn = column;
    t->editedText = typed;
    t->eventProc(win, TREEmOwner, column <= 1 ? TREEaskRenamed : TREEaskColumnChanged, 0, 0);
    if (FLDisSame(t, serial)) {
        // This edit was closed before the tree was told, so an editor open now is a new one.
        if (reopened)
            *reopened = t->editor != nullptr;
        t->recalcWidth();
        t->invalidateRect(nullptr);
    }
    ending = false;
    return true;
}

namespace {

// The focus and the hot state back from the entry to its tree.
void backToTree(fldtree* t, fldtreeentry* e)
{
    const bool hot = FLDglobals().hot == e;
    FLDsetFocusField(t);
    if (hot)
        FLDsetHotField(t);
}

}  // namespace

void fldtreeentry::cancel()
{
    fldtree* t = owner();
    if (!t || !t->editor)
        return;
    treeeditor* ed = t->editor;
    TREEnode* node = TREEnode::isValid(ed->node) && ed->node->serial == ed->nodeSerial ? ed->node : nullptr;
    const int16_t column = ed->column;
    ending = true;
    t->endEdit();
    backToTree(t, this);
    ending = false;
    t->editedNode = node;
    t->editColumn = column;
    t->editedText = node ? (column <= 1 ? node->text : node->columnText(column)) : std::string();
    t->eventProc(FLDgetHwnd(t), TREEmOwner, TREEaskRenamed, 0, 0);
}

bool fldtreeentry::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmLeftDown && win == FLDgetHwnd(this) && WNDhasCapture(win, 1)) {
        qrect client;
        WNDgetClientRect(win, &client);
        const bool inside = point.x >= client.left && point.x <= client.right && point.y >= client.top &&
                            point.y <= client.bottom;
        if (!inside) {
            fldtree* t = owner();
            const uint32_t own = serialNumber, ownTree = treeSerial;
            // The click is the edit's end, refused or not. An edit the tree's method began in
            // its place keeps the focus.
            bool reopened = false;
            if (finish(false, &reopened) && !reopened && t && FLDisSame(t, ownTree) && FLDisSame(this, own))
                backToTree(t, this);
            return true;
        }
    }
    return flded::mouseEvent(win, message, key, point, flag);
}

bool fldtreeentry::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && key.isVirtual() && key.getVChar() == VCHescape) {
        cancel();
        return true;
    }
    const uint32_t serial = serialNumber;
    const bool done = flded::keyEvent(win, message, key, flag);
    if (FLDisSame(this, serial) && message == FLDmKeyDown && (stateFlags & FLDsHot))
        if (fldtree* t = owner(); t && t->editor)
            t->editor->fitToText();
    return done;
}

bool fldtreeentry::sendEventToOwner(fldevent& event, qevent*& result)
{
    // The focus leaving the entry ends the edit; refused, the entry keeps it.
    if (event.code == FLDevForward && !event.followUp && owner() && owner()->editor &&
        !ending) {
        const uint32_t serial = serialNumber;
        bool reopened = false;
        if (!finish(true, &reopened)) {
            result = &EVTemptyEvent;
            return true;
        }
        if (!FLDisSame(this, serial))
            return true;
        // The tree's method began another edit as it was told of this one: the entry has the
        // focus again for it, so the leaving is discarded (else a Tab would carry the focus,
        // and the keys meant for the new edit, to the next field).
        if (reopened) {
            result = &EVTemptyEvent;
            return true;
        }
    }
    return flded::sendEventToOwner(event, result);
}

// ---- the editor record

void treeeditor::fitToText()
{
    if (!entry || !FLDisSame(entry, entrySerial))
        return;
    os::Win win = FLDgetHwnd(entry);
    if (!win)
        return;
    const std::string text = entry->str();
    qfnt font = FLDfontOf(entry);
    const int32_t w = text.empty() ? TREEeditorSlack
                                   : GDItextWidth(text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), &font) +
                                         TREEeditorSlack;
    qrect r;
    FLDgetRectInParent(entry, r);
    WNDmoveWindow(win, r.left, r.top, w, r.bottom - r.top + 1, 1);
    entry->invalidateRect(nullptr);
}

// ---- opening and closing, on the tree's side

treeeditor* fldtree::beginEdit(int32_t row, TREEnode* node, int32_t column)
{
    if (!TREEnode::isValid(node) || !FLDgetHwnd(this) || inDesign())
        return nullptr;
    if (editor)
        endEdit();
    qrect r = column <= 1 ? textRect(row, node) : columnRect(row, node, column, true);
    qrect client;
    os::Win win = FLDgetHwnd(this);
    WNDgetClientRect(win, &client);
    // A text partly outside sideways is scrolled into view first.
    if (r.right > client.right || r.left < client.left) {
        const int32_t unit = std::max(hUnit, 1);
        const int32_t now = std::max(os::scrollGetPos(win, os::bar::horz), 1);
        int32_t position = now;
        if (r.right > client.right) {
            const int32_t overlap = r.right - client.right;
            position = now + (overlap + unit - 1) / unit;
            if (r.left - (position - now) * unit < client.left)
                position = now + (r.left - client.left) / unit;
        } else {
            position = now - (client.left - r.left + unit - 1) / unit;
        }
        position = std::max(position, 1);
        if (position != now) {
            WNDsetWindowLong(win, -16, WNDgetWindowLong(win, -16) | FLDstyleHScroll);
            setScrollRange(true);
            fldlist::scroll(win, FLDmHScroll, int(os::sb::thumbPosition), position, false);
            invalidateRect(nullptr);
        }
        r = column <= 1 ? textRect(row, node) : columnRect(row, node, column, true);
    }
    // One pixel wider on either side and two higher.
    r.left -= 1;
    r.right += 1;
    r.top -= 2;
    if (!entry || !FLDisSame(entry, entrySerial)) {
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.kind = FLDkindEntry;
        rec.style &= ~uint32_t(FLDstyleVisible);
        rec.border = WNDborderStruct{};
        rec.rect = r;
        entry = new fldtreeentry(&rec, this);
        entry->setDefaults();
        entry->createWindow(rec);
        entrySerial = FLDserialOf(entry);
    }
    FLDsetTextSpec(entry, textSpec);
    auto* ed = new treeeditor;
    ed->tree = this;
    ed->node = node;
    ed->nodeSerial = node->serial;
    ed->column = int16_t(std::max(column, 1));
    ed->entry = entry;
    ed->entrySerial = entrySerial;
    editor = ed;
    editColumn = ed->column;
    entry->putText(column <= 1 ? node->text : node->columnText(column));
    entry->setSelection(0, entry->length());
    entry->hScroll = 0;
    os::Win ew = FLDgetHwnd(entry);
    WNDmoveWindow(ew, r.left, r.top, std::max(r.right - r.left + 1, 1), r.bottom - r.top + 1, 1);
    WNDshowWindow(ew, os::show::showNA);
    ed->fitToText();
    // The keys go to the entry: it takes the focus, and the tree's hot state with it.
    const bool hot = FLDglobals().hot == this;
    FLDsetFocusField(entry);
    if (hot)
        FLDsetHotField(entry);
    WNDsetCapture(ew, 1);
    invalidateRect(nullptr);
    return ed;
}

void fldtree::endEdit()
{
    if (!editor)
        return;
    treeeditor* ed = editor;
    editor = nullptr;
    if (TREEnode::isValid(ed->node))
        redrawNode(ed->node);
    if (ed->entry && FLDisSame(ed->entry, ed->entrySerial)) {
        if (os::Win ew = FLDgetHwnd(ed->entry)) {
            if (WNDhasCapture(ew, 1))
                WNDreleaseCapture(1);
            WNDshowWindow(ew, os::show::hide);
        }
    }
    delete ed;
    invalidateRect(nullptr);
}

bool fldtree::editCurrent(int32_t column, bool focusFirst)
{
    if (focusFirst)
        FLDsetFocusField(this);
    const int32_t row = getCurrentLine();
    TREEnode* node = nodeOfRow(row);
    if (FLDglobals().focus != this || !node)
        return false;
    if (column <= 1)
        return (node->state & TREEnEditable) && beginEdit(row, node, 1);
    if (column > columnCount())
        return false;
    editColumn = int16_t(column);
    if (!askOwner(TREEaskColumnEdit, node)) {
        editColumn = 0;
        return false;
    }
    return beginEdit(row, node, column) != nullptr;
}
