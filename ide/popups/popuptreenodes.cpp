// The tree list's initial node editor; see popuptreenodes.h.
#include "ide/popups/popuptreenodes.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "core/strings.h"
#include "core/texts.h"
#include "fields/container.h"
#include "fields/contextmenu.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "ide/icons/iconpickerwin.h"
#include "ide/inspector/inspectorwin.h"
#include "menus/popup.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// The one editor open at a time (a second launch closes the first).
struct openeditor {
    // The window is trusted only with its serial: TREEDopenEditor checks both, because the pointer
    // alone could outlive its window.
    treenodeswindow* window = nullptr;
    uint32_t serial = 0;
};
openeditor& current()
{
    static openeditor e;
    return e;
}

const FLDCREATE* recordOf(uint32_t templateNumber)
{
    // Each record is built once, on first use, and stays for the life of the program, so the
    // pointer handed to a window's constructor never dangles. A number other than
    // TREEDnodesTemplate gets the ident record.
    static FLDCREATE nodes = [] {
        FLDCREATE c;
        c.kind = int32_t(TREEDnodesTemplate);
        return c;
    }();
    static FLDCREATE ident = [] {
        FLDCREATE c;
        c.kind = int32_t(TREEDidentTemplate);
        return c;
    }();
    return templateNumber == TREEDnodesTemplate ? &nodes : &ident;
}


// A menu line's text with the number put in place of its "$".
std::string withNumber(const std::string& text, int32_t n)
{
    std::string out = text;
    // Replaces the first "$" alone: "a$b" with 12 becomes "a12b". A text without "$" comes back
    // unchanged.
    if (const size_t at = out.find('$'); at != std::string::npos)
        out.replace(at, 1, std::to_string(n));
    return out;
}

// The window object moved to (x, y) with its size kept and kept inside the work area.
void placeAt(xwnd* o, int16_t x, int16_t y, int16_t inset)
{
    qrect r = XWNDwindowRectOf(o->window, false, true);
    // The right and bottom edges are worked out from the old size: a window from 100 to 400 moved
    // to x = 50 ends at 350. Only then is it fitted into the work area, which may move it away
    // from (x, y).
    r = qrect{x, y, int16_t(x + r.right - r.left), int16_t(y + r.bottom - r.top)};
    r = TREEDkeepInside(r, WNDworkArea(), inset);
    XWNDsetRect(o, &r);
}

// Makes a node fit for the editor: expanded, editable, its row current, the tree measured and
// its text open in the in-place editor.
void showNew(fldtreedesign& tree, TREEnode* node)
{
    node->state |= TREEnExpanded | TREEnEditable;
    tree.recalcWidth();
    tree.setScrollRange(true);
    const int32_t row = tree.rowOfNode(node);
    // Rows count from 1. A node without a row can't be edited in place, so it is neither made
    // current nor opened.
    if (row > 0) {
        tree.setListCurrentLine(row);
        FLDsetFocusField(&tree);
        tree.beginEdit(row, node, 1);
    }
    tree.invalidateRect(nullptr);
}

// The display settings of the tree whose design list was read last.
void takeSettings(fldtree& to, const fldtree& from)
{
    to.verticalLines = from.verticalLines;
    to.horizontalLines = from.horizontalLines;
    to.showIcons = from.showIcons;
    to.boxesAtLevel = from.boxesAtLevel;
    to.defaultIcon = from.defaultIcon;
    to.boxIcon = from.boxIcon;
    to.textIndent = from.textIndent;
    to.indent = from.indent;
    to.extraSpacing = from.extraSpacing;
    to.foreground = from.foreground;
}

}  // namespace

qrect TREEDkeepInside(const qrect& r, const qrect& area, int16_t inset)
{
    // With an inset of 5, an area of 0, 0, 1920, 1040 becomes 5, 5, 1915, 1035, and the rectangle
    // is fitted into that.
    const qrect inside{int16_t(area.left + inset), int16_t(area.top + inset), int16_t(area.right - inset),
                       int16_t(area.bottom - inset)};
    return POPkeepOnWorkArea(r, inside);
}

// ---- the tree

TREEnode* fldtreedesign::menuNode() const
{
    // The order of the tests matters: the node must be known to be valid before its serial is
    // read. The serial then tells the node from a later one at the same address, so a node deleted
    // while a picker was open counts as none.
    return menuNode_ && TREEnode::isValid(menuNode_) && menuNode_->serial == menuSerial_ ? menuNode_ : nullptr;
}

void fldtreedesign::setMenuNode(TREEnode* node, qpoint screenAt)
{
    menuNode_ = node;
    // The serial is taken now, while the node is surely alive, and menuNode() compares it later.
    menuSerial_ = node ? node->serial : 0;
    menuAt_ = screenAt;
}

void fldtreedesign::redrawAndForget()
{
    // The node must be redrawn before it is forgotten, since menuNode() gives null afterwards.
    if (TREEnode* node = menuNode())
        redrawNode(node);
    invalidateRect(nullptr);
    setMenuNode(nullptr, {});
}

void fldtreedesign::buildMenu(qmenuref& ref, const TREEnode& node)
{
    MENUcreateFresh(ref, TREEDmenu);
    MENUsetTitle(ref, REStext(TREEDmenu));
    MENUbuildFromTexts(ref, TREEDmenu + 1, false);
    MENUcheckCommand(ref, TREEDcmdExpandable, (node.state & TREEnExpandable) != 0);
    // The tick shows the stored bit and not TREEnEditable, which the editor sets on new nodes
    // whatever the saved flag is.
    MENUcheckCommand(ref, TREEDcmdEditable, (node.extra & TREExStoredEditable) != 0);
    MENUsetText(ref, TREEDcmdClearIcon, withNumber(MENUgetText(ref, TREEDcmdClearIcon), node.icon));
    MENUsetText(ref, TREEDcmdClearIdent, withNumber(MENUgetText(ref, TREEDcmdClearIdent), node.ident));
}

bool fldtreedesign::command(int32_t id)
{
    TREEnode* node = menuNode();
    if (!node)
        return false;
    // The callback below holds this serial by value, to find out whether the tree still exists
    // when the picker answers.
    const uint32_t self = FLDserialOf(this);
    switch (id) {
    // The plain commands break out of the switch to the shared redraw at the end. Those that open
    // a window return early and so keep the menu node set.
    case TREEDcmdExpandable: node->state ^= TREEnExpandable; break;
    case TREEDcmdEditable: node->extra ^= TREExStoredEditable; break;
    case TREEDcmdDefaultColour: node->colour = TREEdefaultColour; break;
    case TREEDcmdClearIcon:
        node->icon = 0;
        // The cell index is reset wherever the icon changes, here and in iconChosen, so that it
        // never stays behind from the former icon.
        node->cellIndex = 0;
        break;
    case TREEDcmdClearIdent: node->ident = 0; break;
    case TREEDcmdColour:
    case TREEDcmdIcon: {
        // The picker answers later: the menu node waits for it.
        static fldval shown;
        // The record holds a pointer to this value, so it is static: the picker may still be open
        // after this function has returned. Each launch overwrites it.
        shown.setLong(id == TREEDcmdColour ? int32_t(node->colour) : node->icon);
        qpropedit record;
        record.propertyId = POPownValue;
        record.value = &shown;
        record.x = menuAt_.x;
        record.y = menuAt_.y;
        record.target = this;
        record.library = window ? window->edit.library : nullptr;
        record.closesFirst = true;
        record.callback = [self, id](void* target, fldval* chosen) {
            auto* tree = static_cast<fldtreedesign*>(target);
            // Nothing of the tree may be touched before this test, as its window can have been
            // closed while the picker was open.
            if (!FLDisSame(tree, self))
                return;
            // No value means that nothing was picked: the node keeps its colour or icon and only
            // the menu node is dropped.
            if (!chosen)
                tree->setMenuNode(nullptr, {});
            else if (id == TREEDcmdColour)
                tree->colourChosen(uint32_t(chosen->getLong()));
            else
                tree->iconChosen(chosen->getLong());
        };
        POPopenEditor(record, id == TREEDcmdColour ? POPcolourFactory : POPiconFactory, false);
        return true;
    }
    case TREEDcmdIdent: {
        // Once open, the ident window clears the menu node itself in its close(). Only a failed
        // open has to do it here.
        auto* w = new treeidentwindow(this, node, menuAt_.x, menuAt_.y);
        if (!w->open())
            setMenuNode(nullptr, {});
        return true;
    }
    default: return false;
    }
    redrawAndForget();
    return true;
}

void fldtreedesign::colourChosen(uint32_t colour)
{
    // The node may have been deleted since the menu was opened. Then nothing is set, but the tree
    // is still redrawn and the menu node cleared.
    if (TREEnode* node = menuNode())
        node->colour = colour;
    redrawAndForget();
}

void fldtreedesign::iconChosen(int32_t icon)
{
    if (TREEnode* node = menuNode()) {
        node->icon = icon;
        node->cellIndex = 0;
    }
    redrawAndForget();
}

intptr_t fldtreedesign::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmContextMenu && lp && win == FLDgetHwnd(this)) {
        const qpoint at = *reinterpret_cast<const qpoint*>(lp);
        // The point (-1, -1) stands for a menu asked for from the keyboard, which belongs to the
        // current line and not to the line under the mouse.
        const bool keyboard = at.x == -1 && at.y == -1;
        const int32_t row = keyboard ? listCurrentLine() : lineAtPoint(at);
        TREEnode* node = nodeOfRow(row);
        if (!node)
            return FLDcontextStop;
        const qrect text = textRect(row, node);
        // For the keyboard a point just within the text is made up, so that it passes the same
        // test as a click.
        const qpoint inside = keyboard ? qpoint{int16_t(text.left + 1), int16_t(text.top + 1)} : at;
        // Only the node's text has the menu, both edges included: for a text from 20 to 80 a click
        // at 80 opens it and one at 81 doesn't.
        if (inside.x < text.left || inside.x > text.right || inside.y < text.top || inside.y > text.bottom)
            return FLDcontextStop;
        // The menu takes the text's lower left corner in window coordinates. The mapped copy is
        // kept for the colour, icon and ident windows, which open at that place on the screen.
        qpoint screen{text.left, text.bottom};
        WNDmapWindowPoint(win, 0, &screen);
        setMenuNode(node, screen);
        qmenuref ref;
        buildMenu(ref, *node);
        const uint32_t self = FLDserialOf(this);
        const int32_t chosen = MENUtrackCommand(ref, text.left, text.bottom, win);
        // The tree can go away while the menu is up, so its members may be used again only after
        // this test.
        if (!FLDisSame(this, self))
            return FLDcontextShow;
        // A handled command clears the menu node itself or leaves it for its picker. It is cleared
        // here only when nothing was chosen or command() refused.
        if (!chosen || !command(chosen))
            setMenuNode(nullptr, {});
        return FLDcontextShow;
    }
    return fldtree::eventProc(win, message, wp, lp, flag);
}

// ---- the editor window

treenodeswindow::treenodeswindow(int16_t x, int16_t y)
    : fldDialogWindow(recordOf(TREEDnodesTemplate)), edit(POPcurrentEdit()), x_(x), y_(y)
{
}

treenodeswindow::~treenodeswindow()
{
    // An editor that isn't the registered one must leave the entry alone, or it would unregister
    // its successor.
    if (current().window == this)
        current() = openeditor{};
}

treenodeswindow* TREEDopenEditor()
{
    openeditor& e = current();
    return e.window && FLDisSame(e.window, e.serial) ? e.window : nullptr;
}

bool treenodeswindow::open()
{
    // The earlier editor is cancelled, not saved: its changes are dropped before this window is
    // opened.
    if (treenodeswindow* before = TREEDopenEditor())
        before->cancel();
    xwnd* o = WNDopenDialog(this, TREEDnodesTemplate);
    if (!o)
        return false;
    o->id = int32_t(TREEDnodesTemplate);
    WNDbuildFieldsOfTemplate(TREEDnodesTemplate, this);
    placeAt(o, x_, y_, TREEDworkAreaInset);
    const qrect place = WNDretireStandIn(this, TREEDfieldTree, qrect{0, 0, 199, 199});
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.kind = FLDkindTree;
    rec.number = TREEDfieldTree;
    rec.rect = place;
    rec.style |= FLDstyleVisible | FLDstyleScrollBars;
    tree = new fldtreedesign(&rec);
    tree->window = this;
    // The defaults come first, so that the settings copied from the design list's tree stand, and
    // both come before the tree's window is created.
    tree->setDefaults();
    if (fldtree* shown = TREEdesignListSource())
        takeSettings(*tree, *shown);
    tree->createWindow(rec);
    current() = openeditor{this, FLDserialOf(this)};

    // A value that isn't a list, an empty list or one with fewer than five columns is not read:
    // the editor then starts with a single new node.
    qlist* nodes = edit.value && edit.value->type() == fftList ? edit.value->getList(false, false, false) : nullptr;
    if (nodes && nodes->rowCount() > 0 && nodes->colCnt() >= TREEDattributeColumns) {
        tree->clearAll();
        // The attributes are the last five columns and those before them hold the levels: a list
        // of 8 columns is read as 3 levels and 5 attributes.
        tree->buildFromLevelList(nullptr, *nodes, nodes->colCnt() - TREEDattributeColumns, TREEDattributeColumns,
                                 true, 0);
        tree->recalcWidth();
        tree->setScrollRange(true);
    } else {
        TREEnode* node = tree->addNode(REStext(TREEDtxtNewNode), 0, 0, true, nullptr, 0, nullptr, nullptr, false);
        node->state |= TREEnExpanded | TREEnEditable;
        // The node can be renamed in the editor, but is saved as not editable until the menu's
        // command turns the stored bit on.
        node->extra = uint8_t(node->extra & ~TREExStoredEditable);
        tree->setListCurrentLine(1);
    }
    if (edit.inspector)
        if (fldbasic* owner = PRPinspectorWindow())
            XWNDsetOwner(o, owner, 0);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDsetFocusField(tree);
    return true;
}

TREEnode* treenodeswindow::addNode(int32_t button)
{
    if (!tree)
        return nullptr;
    // The current node is the point of reference for siblings and children. It is null when no row
    // is current, which rules out a sibling but not a child.
    TREEnode* at = tree->nodeOfRow(tree->listCurrentLine());
    TREEnode* node = nullptr;
    switch (button) {
    case TREEDfieldAddTop:
        node = tree->addNode(REStext(TREEDtxtNewNode), 0, 0, true, nullptr, 0, nullptr, nullptr, false);
        break;
    case TREEDfieldAddSibling:
        if (!at)
            return nullptr;
        node = tree->addNode(REStext(TREEDtxtNewSibling), 0, 0, true, at->parent, 0, nullptr, nullptr, false);
        break;
    case TREEDfieldAddChild:
        // A collapsed parent is opened first, as otherwise the new child would have no row and
        // showNew couldn't open its text.
        if (at && !at->expanded())
            tree->toggleRow(tree->rowOfNode(at), true);
        // Without a current node the parent is null, and the child is added at the top level.
        node = tree->addNode(REStext(TREEDtxtNewChild), 0, 0, true, at, 0, nullptr, nullptr, false);
        break;
    default: return nullptr;
    }
    if (node)
        showNew(*tree, node);
    return node;
}

void treenodeswindow::deleteCurrent()
{
    if (!tree)
        return;
    const int32_t row = tree->listCurrentLine();
    TREEnode* node = tree->nodeOfRow(row);
    if (!node)
        return;
    // The in-place editor may be open on this very node, so it is ended before the node goes.
    tree->endEdit();
    tree->removeNode(node, false, false, false);
    const int32_t rows = tree->listLineCount();
    // The row above becomes current: after row 4 it is row 3, after row 1 it is row 1 again. An
    // empty tree is handled apart, because std::clamp needs a lower bound that isn't above the
    // upper one.
    tree->setListCurrentLine(rows == 0 ? 0 : std::clamp(row - 1, 1, rows));
    tree->recalcWidth();
    tree->setScrollRange(true);
    tree->invalidateRect(nullptr);
    FLDsetFocusField(tree);
}

void treenodeswindow::deleteAll(bool asked)
{
    // With asked set the question is skipped. It comes before the edit is ended, so a refusal
    // leaves everything as it was.
    if (!tree || (!asked && !MSGnoYesText(TREEDtxtDeleteAll, false)))
        return;
    tree->endEdit();
    tree->clearAll();
    tree->recalcWidth();
    tree->setScrollRange(true);
    tree->invalidateRect(nullptr);
}

void treenodeswindow::save()
{
    // Closing can raise further events that also save, such as another window's activation. The
    // flag set in close() keeps the value from being delivered twice.
    if (!tree || closing_)
        return;
    // The open in-place edit is ended before the export reads the nodes.
    tree->endEdit();
    fldval value;
    auto* nodes = new qlist(LSTstandard);
    tree->exportLevelList(nullptr, *nodes, true, false);
    value.setList(nodes, true, false);
    // The value goes where the launch that opened the editor sends it.
    POPcurrentEdit() = edit;
    POPdeliverValue(&value);
    close();
}

void treenodeswindow::cancel()
{
    if (closing_)
        return;
    if (tree)
        tree->endEdit();
    close();
}

void treenodeswindow::close()
{
    // The flag is set and the entry cleared before the window is closed, so that events raised by
    // the closing find nothing left to save or cancel.
    closing_ = true;
    if (current().window == this)
        current() = openeditor{};
    if (windowObject && XWNDisObject(windowObject))
        FLDcloseWindow(this, false, 3);
}

// The window's own events: Escape closes it as it was, the close box, the end of the popup and
// the activation of another window save. True when the event closed it.
bool treenodeswindow::closingEvent(const fldevent& event)
{
    // Activation reported for a field inside this window is no move to another window, and must
    // not save and close the editor.
    const bool fromOwnField = event.field() && event.field() != this && FLDgetTopParent(event.field()) == this;
    switch (event.code) {
    case FLDevCancel: cancel(); return true;
    case FLDevClose:
    case TREEDeventEnds: save(); return true;
    case FLDevWindowActivate:
        if (fromOwnField)
            return false;
        save();
        return true;
    default: return false;
    }
}

bool treenodeswindow::sendEventToOwner(fldevent& event, qevent*& result)
{
    closingEvent(event);
    return fldDialogWindow::sendEventToOwner(event, result);
}

void treenodeswindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // A closing event stops here. Passed on, it would be handled a second time for a window that
    // is already closing.
    if (closingEvent(event)) {
        result = &EVTemptyEvent;
        return;
    }
    int32_t kind = 0, detail = 0, number = 0;
    qkey key;
    fldbasic* container = nullptr;
    // Only an OK with this detail saves. Any other OK goes on to the base class.
    if (event.code == FLDevOk && event.describe(child, kind, detail, number, key, container) &&
        detail == TREEDdetailOk) {
        save();
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevClick && event.field()) {
        switch (const int32_t n = event.field()->number) {
        case TREEDfieldAddTop:
        case TREEDfieldAddSibling:
        case TREEDfieldAddChild: addNode(n); break;
        case TREEDfieldDelete: deleteCurrent(); break;
        case TREEDfieldDeleteAll: deleteAll(false); break;
        default: break;
        }
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

intptr_t POPtreeNodesFactory(qpropedit& record)
{
    // The constructor copies POPcurrentEdit(), so the current edit must already be that of this
    // launch. The record given here supplies just the position.
    auto* w = new treenodeswindow(record.x, record.y);
    if (!w->open())
        return 0;
    return reinterpret_cast<intptr_t>(w);
}

// ---- the ident window

treeidentwindow::treeidentwindow(fldtreedesign* tree, TREEnode* node, int16_t x, int16_t y)
    : fldDialogWindow(recordOf(TREEDidentTemplate)), tree_(tree), treeSerial_(FLDserialOf(tree)), node_(node),
      nodeSerial_(node ? node->serial : 0), x_(x), y_(y)
{
}

bool treeidentwindow::open()
{
    xwnd* o = WNDopenDialog(this, TREEDidentTemplate);
    if (!o)
        return false;
    o->id = int32_t(TREEDidentTemplate);
    WNDbuildFieldsOfTemplate(TREEDidentTemplate, this);
    placeAt(o, x_, y_, 0);
    if (auto* entry = dynamic_cast<flded*>(WNDfieldByNumber(this, TREEDfieldIdent))) {
        // A node that is gone shows as 0. The whole number is selected below, so that typing
        // replaces it.
        const std::string text = std::to_string(node_ && TREEnode::isValid(node_) ? node_->ident : 0);
        FLDsetText(entry, STRtagInternal, text.data(), int32_t(text.size()), false);
        entry->setSelection(0, int32_t(text.size()));
        FLDsetFocusField(entry);
    }
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return true;
}

void treeidentwindow::commit()
{
    if (closing_)
        return;
    auto* entry = dynamic_cast<flded*>(WNDfieldByNumber(this, TREEDfieldIdent));
    // The tree is checked before the node, and the node's validity before its serial. If either
    // has gone, the typed number is dropped and the window just closes.
    const bool live = tree_ && FLDisSame(tree_, treeSerial_) && TREEnode::isValid(node_) && node_->serial == nodeSerial_;
    if (entry && live) {
        const std::string& text = entry->str();
        int32_t ident = 0;
        const char* end = text.data() + text.size();
        const char* first = text.data();
        // std::from_chars doesn't skip leading blanks, so they are passed over here.
        while (first < end && *first == ' ')
            ++first;
        const auto [stop, error] = std::from_chars(first, end, ident);
        // Blanks may follow the number, nothing else: " 42 " gives 42 and "-7" gives -7, while
        // "42a", an empty text and 3000000000, which overflows 32 bits, leave the ident alone.
        if (error == std::errc() && first != end && std::all_of(stop, end, [](char c) { return c == ' '; })) {
            node_->ident = ident;
            tree_->redrawNode(node_);
        }
    }
    close();
}

void treeidentwindow::close()
{
    closing_ = true;
    // The tree kept its menu node for as long as this window was open. It is released on every way
    // out, provided the tree still exists.
    if (tree_ && FLDisSame(tree_, treeSerial_))
        tree_->setMenuNode(nullptr, {});
    if (windowObject && XWNDisObject(windowObject))
        FLDcloseWindow(this, false, 3);
}

bool treeidentwindow::sendEventToOwner(fldevent& event, qevent*& result)
{
    switch (event.code) {
    case FLDevClose:
    case FLDevCancel:
    case TREEDeventEnds: close(); break;
    case FLDevWindowActivate:
        // Moving to another window closes this one without storing the number: only OK goes
        // through commit(). Activation of its own fields is ignored.
        if (!(event.field() && event.field() != this && FLDgetTopParent(event.field()) == this))
            close();
        break;
    default: break;
    }
    return fldDialogWindow::sendEventToOwner(event, result);
}

void treeidentwindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // Unlike in the editor window, an OK of any detail commits.
    if (event.code == FLDevOk) {
        commit();
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevCancel || event.code == FLDevClose || event.code == TREEDeventEnds) {
        close();
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}
