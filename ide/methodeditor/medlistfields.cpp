// The method editor's lists on the screen: the method list (field 1, in the place of field 87),
// the line list (field 3) and the command pane's choice lists (template 199's list items). The
// templates hold stand-ins at their places; the editor puts list fields of its own there and
// copies its method tree, line rows and pane rows into them whenever those change.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "fields/inplaceedit.h"
#include "fields/paint.h"
#include "core/keys.h"
#include "core/ticks.h"
#include "exec/errnums.h"
#include "ide/debugger/debugpanes.h"
#include "ide/methodeditor/medmarks.h"
#include "ide/methodeditor/medpane.h"
#include "ide/methodeditor/medparam.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/medtoolbars.h"
#include "ide/methodeditor/medflags.h"
#include "platform/gdi.h"
#include "listfields/listbase.h"
#include "windows/dialogfields.h"
#include "windows/standins.h"

namespace {

// Method rows stand this far right of their group's row.
const std::string childIndent = "    ";

fldlist* listField(methodeditor& e, int32_t number) { return LSTasList(WNDfieldByNumber(&e, number)); }

// The list takes the place of the template's stand-in (its container for the method list).
void makeList(methodeditor& e, int32_t standIn, int32_t number, const qrect& fallback)
{
    const qrect place = WNDretireStandIn(&e, standIn, fallback);
    FLDCREATE rec;
    rec.initFromParent(&e, nullptr);
    rec.number = number;
    rec.rect = place;
    rec.style |= FLDstyleVScroll;
    auto* list = new fldlist(&rec);
    list->setDefaults();
    list->createWindow(rec);
}

// The last line of the method that holds something, and the empty line after it where a new
// line goes.
int shownLineCount(const methodeditor& e)
{
    int last = 0;
    for (size_t n = 0; n < e.lineList.rows.size(); ++n)
        if (!e.lineList.rows[n].empty())
            last = int(n) + 1;
    return e.currentMethod >= 1 && last < MEDmaxLines ? last + 1 : last;
}

// A line's row as the list shows it: the block level's indentation prefix (escape, code and the
// pixels in four bytes, low byte first) becomes spaces of about that width.
std::string shownRow(const std::string& row)
{
    constexpr size_t prefixSize = 6;
    constexpr uint32_t pixelsPerSpace = 4;
    if (row.size() < prefixSize || row[0] != '\x1b')
        return row;
    uint32_t pixels = 0;
    for (size_t i = 0; i < 4; ++i)
        pixels |= uint32_t(uint8_t(row[2 + i])) << (8 * i);
    return std::string(std::min<uint32_t>(pixels / pixelsPerSpace, MEDmaxRowText), ' ') + row.substr(prefixSize);
}

// What the command list tells the editor: a chosen command becomes the current line's, through
// the pane as a click on the list would; a chosen group opens.
class commandListOwner : public commandlisteditor {
public:
    explicit commandListOwner(methodeditor& editor) : e(editor) {}
    void typedInput(const std::string&) override {}
    void commandChosen(const std::string&, uint16_t command, int32_t external) override
    {
        if (command == 0) {
            e.commandList->key(commandlistfield::keyOpen);
            return;
        }
        if (e.locked || e.currentMethod < 1 || e.currentLine < 1)
            return;
        MEDselectCommand(e, command, external);
        e.commandListFollows = command;
        e.commandListFollowsExternal = command == MCMDexternalLine ? external : 0;
        MEDpaneEvent(e, MEDpCommandList, MEDpaneClicked, 0);
    }
    void currentValue(const std::string&) override {}
    void entryChanged() override {}
    void sendToParent(int) override {}

private:
    methodeditor& e;
};

// The command list's field: typing searches the whole catalogue for a command whose name begins
// with what was typed (the words typed within a second of each other), opening its group; Return
// gives the current line the command found.
class commandListField : public fldlist {
public:
    commandListField(const FLDCREATE* record, methodeditor& editor) : fldlist(record), e(editor) {}

    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        if (message != FLDmKeyDown || !e.commandList || key.isCtrl() || key.isAlt())
            return fldlist::keyEvent(win, message, key, flag);
        if (key.isVirtual() && key.getVChar() == VCHenter) {
            typed.clear();
            if (e.commandList->currentLine() >= 1)
                e.commandList->eventProc(1039, 5, 0, e.commandList->currentLine());
            MEDdrawLists(e);
            return true;
        }
        const uint32_t c = key.isCharacter() ? key.getChar() : 0;
        if (c < ' ' || c > '~')
            return fldlist::keyEvent(win, message, key, flag);
        if (TIMEsince(lastKey) > typeAheadTicks)
            typed.clear();
        lastKey = TIMEticks();
        typed += char(c);
        std::vector<std::string> words;
        std::istringstream in(typed);
        for (std::string w; in >> w;)
            words.push_back(w);
        if (words.empty() || !e.commandList->find(words, false, false)) {
            SYSbeep();
            return true;
        }
        MEDdrawCommandList(e);
        return true;
    }

private:
    static constexpr uint32_t typeAheadTicks = 60;
    methodeditor& e;
    std::string typed;
    uint32_t lastKey = 0;
};

// The line list's field: a margin on the left of each row shows the debugger's marks of the line
// (while the editor shows the debugger's margin); a right click in the margin opens the line's
// debugger menu instead of the list's own.
class lineListField : public fldlist {
public:
    lineListField(const FLDCREATE* record, methodeditor& editor) : fldlist(record), e(editor) {}

    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override
    {
        qrect text = r;
        if (e.debuggerMargin) {
            text.left += margin;
            // The margin keeps the list's background on the current line too.
            fillLineBackground(dc, qrect{r.left, r.top, text.left - 1, r.bottom}, false);
        }
        if (highlighted)
            FLDfillHighlight(this, dc, text);
        LSTdrawnLine seen;
        seen.line = n;
        seen.highlighted = highlighted;
        seen.text = getLineText(n);
        int32_t y = 0;
        os::Handle old = 0;
        os::Handle font = beginLineText(dc, text, highlighted, y, old);
        // Where the highlight keeps the list's text colour (the list has not the focus) the
        // line keeps its colours too.
        const bool ownColour = highlighted && getHighlightColour() != textSpec.colour;
        MEDdrawLine(e, dc, qrect{text.left + textIndent, text.top, text.right, text.bottom}, n, ownColour, y);
        endLineText(dc, font, old);
        drawn[n] = std::move(seen);
        if (!e.debuggerMargin)
            return;
        const uint16_t flags = MEDlineState(e, int(n));
        if (!flags)
            return;
        int32_t breakIcon = 0, callIcon = 0;
        DBGmarkIcons(flags, breakIcon, callIcon);
        DBGdrawIcon(dc, breakIcon, qrect{r.left, r.top, r.left + iconBox - 1, r.bottom});
        DBGdrawIcon(dc, callIcon, qrect{r.left + margin - iconBox, r.top, r.left + margin - 1, r.bottom});
    }

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmContextMenu && lp && e.debuggerMargin && win == FLDgetHwnd(this)) {
            const qpoint at = *reinterpret_cast<const qpoint*>(lp);
            if (at.x >= 0 && at.x < margin) {
                const int32_t line = lineAt(at);
                DBGposition position;
                if (line >= 1 && MEDcanHoldMark(e, int(line)) && MEDlinePosition(e, int(line), position)) {
                    DBGlineMenu(e, position, at, win, false);
                } else {
                    SYSbeep();
                }
                return 1;
            }
        }
        return fldlist::eventProc(win, message, wp, lp, flag);
    }

private:
    // The margin's width and each of its two icon boxes.
    static constexpr int32_t margin = MEDlineMargin, iconBox = 15;

    int32_t lineAt(qpoint at)
    {
        for (int32_t n = 1; n <= getLineCount(); ++n) {
            const qrect r = lineRect(n);
            if (at.y >= r.top && at.y <= r.bottom)
                return n;
        }
        return 0;
    }

    methodeditor& e;
};

}  // namespace

// The method list's field: a method row shows its status icon in front of its name while the
// list shows status icons, and its name in the row's colour (an inherited or a restricted
// method's, kept on the highlight too).
class methodListField : public fldlist {
public:
    methodListField(const FLDCREATE* record, methodeditor& editor) : fldlist(record), e(editor) {}

    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override
    {
        const MEDtreeNode* node = e.locked ? nullptr : MEDnodeOfRow(e, n);
        if (!node || !node->child || (node->colour == MEDplainColour && !node->statusIcon)) {
            fldlist::drawLineContent(dc, r, n, highlighted);
            return;
        }
        if (highlighted)
            FLDfillHighlight(this, dc, r);
        LSTdrawnLine seen;
        seen.line = n;
        seen.highlighted = highlighted;
        seen.text = getLineText(n);
        int32_t y = 0;
        os::Handle old = 0;
        os::Handle font = beginLineText(dc, r, highlighted, y, old);
        // A restricted method keeps its colour on the highlight, an inherited one does not.
        if (node->colour != MEDplainColour && !(highlighted && node->inheritedColour))
            GDIsetTextColor(dc, uint32_t(node->colour));
        GDIdrawText(dc, r.left + textIndent, y, seen.text.data(), uint16_t(std::min<size_t>(seen.text.size(), 65535)), 0);
        endLineText(dc, font, old);
        if (node->statusIcon) {
            // In the row's indentation, before the name.
            const int32_t side = std::min<int32_t>(r.bottom - r.top + 1, iconSide);
            DBGdrawIcon(dc, node->statusIcon, qrect{r.left + textIndent, r.top, r.left + textIndent + side - 1, r.top + side - 1});
        }
        drawn[n] = std::move(seen);
    }

    // A name editor over the row (grown by 2 pixels on every side), its text all selected.
    void startRename(int32_t row)
    {
        const MEDtreeNode* node = MEDnodeOfRow(e, row);
        if (!node || row > getLineCount())
            return;
        qfnt font = FLDfontOf(this);
        // Over the name, right of the row's indentation.
        qrect r = lineRect(row);
        r.left += textIndent + GDItextWidth(childIndent.data(), uint16_t(childIndent.size()), &font);
        r = qrect{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
        fldedinplace* editor = nameEditor.replace(this, r, askStore, askEnded, row, 0);
        editor->setMaxLength(MEDmaxNameLength);
        editor->setShape(1, r, r.right - r.left + 1, GDItextWidth("WW", 2, &font), false);
        e.tree.editedRow = row;
        invalidateRect(nullptr);
        editor->open(node->text);
    }

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        // The name editor's commit: the rename's refusal (a taken or an empty name) keeps it open.
        if (message == FLDmInPlaceOwner && wp == askStore && lp) {
            const auto* commit = reinterpret_cast<const FLDinplaceCommit*>(lp);
            return MEDrenameMethodRow(e, commit->ownValue, commit->text) == 0 ? 1 : 0;
        }
        if (message == FLDmInPlaceOwner && wp == askEnded) {
            e.tree.editedRow = 0;
            MEDdrawLists(e);
            return 1;
        }
        if (message == FLDmContextMenu && lp && win == FLDgetHwnd(this)) {
            const qpoint at = *reinterpret_cast<const qpoint*>(lp);
            int32_t row = at.x < 0 ? getCurrentLine() : 0;
            for (int32_t n = 1; !row && n <= getLineCount(); ++n)
                if (const qrect r = lineRect(n); at.y >= r.top && at.y <= r.bottom)
                    row = n;
            if (MEDmethodListMenu(e, row, at, win))
                return 1;
        }
        return fldlist::eventProc(win, message, wp, lp, flag);
    }

private:
    static constexpr int32_t iconSide = 16;
    static constexpr uintptr_t askStore = 95, askEnded = 94;
    methodeditor& e;
    FLDinplaceSlot nameEditor;
};

void MEDstartRename(methodeditor& e, int listRow, int)
{
    if (e.locked || e.readOnly || e.group == MEDgroupOwn)
        return;
    const MEDtreeNode* node = MEDnodeOfRow(e, listRow);
    if (!node || !node->child || node->inheritedColour)
        return;
    if (auto* list = dynamic_cast<methodListField*>(WNDfieldByNumber(&e, MEDfieldMethodList)))
        list->startRename(listRow);
}

void MEDmakeListFields(methodeditor& e)
{
    {
        // The method list takes the place of its own stand-in item, under another number.
        const qrect place = WNDretireStandIn(&e, MEDfieldMethodListPlace, qrect{0, 21, 149, 380});
        FLDCREATE rec;
        rec.initFromParent(&e, nullptr);
        rec.number = MEDfieldMethodList;
        rec.rect = place;
        rec.style |= FLDstyleVScroll;
        auto* list = new methodListField(&rec, e);
        list->setDefaults();
        list->createWindow(rec);
    }
    WNDmakeInPlaceOf<lineListField>(&e, MEDfieldLineList, qrect{153, 21, 569, 155}, FLDstyleVScroll, e);
    WNDmakeInPlaceOf<commandListField>(&e, MEDpCommandList, qrect{153, 157, 569, 222}, FLDstyleVScroll, e);
    MEDmakeViewButtons(e);
    if (!e.commandList) {
        e.commandListOwner = std::make_unique<commandListOwner>(e);
        e.commandList = std::make_unique<commandlistfield>(e.commandListOwner.get());
    }
}

void MEDdrawCommandList(methodeditor& e)
{
    fldlist* list = listField(e, MEDpCommandList);
    if (!list || !e.commandList)
        return;
    commandlistfield& model = *e.commandList;
    const int32_t external = e.pane.listCommand == MCMDexternalLine ? e.pane.listExternal : 0;
    if (e.pane.listCommand != e.commandListFollows || external != e.commandListFollowsExternal) {
        e.commandListFollows = e.pane.listCommand;
        e.commandListFollowsExternal = external;
        if (e.pane.listCommand > 0)
            model.selectCommand(uint16_t(e.pane.listCommand), external);
        else
            model.setCatalogue(model.catalogue());
    }
    const bool wasDrawing = e.listsDrawing;
    e.listsDrawing = true;
    list->clearLines();
    for (const std::string& line : model.lines())
        list->insertLine(list->getLineCount() + 1, shownRow(line));
    if (model.currentLine() >= 1)
        list->setCurrentLine(model.currentLine(), true);
    e.listsDrawing = wasDrawing;
    list->invalidateRect(nullptr);
}

void MEDdrawLists(methodeditor& e)
{
    if (e.listsDrawing)
        return;
    e.listsDrawing = true;
    if (fldlist* methods = listField(e, MEDfieldMethodList)) {
        methods->clearLines();
        if (!e.locked)
            for (const MEDtreeNode& n : e.tree.nodes)
                methods->insertLine(methods->getLineCount() + 1, n.child ? childIndent + n.text : n.text);
        const int row = e.currentMethod >= 1 ? MEDrowOfMethod(e, e.currentMethod) : 0;
        if (row >= 1 && row <= methods->getLineCount())
            methods->setCurrentLine(row, true);
        methods->invalidateRect(nullptr);
    }
    if (fldlist* lines = listField(e, MEDfieldLineList)) {
        lines->clearLines();
        const int count = e.locked ? 0 : shownLineCount(e);
        for (int n = 1; n <= count; ++n)
            lines->insertLine(n, shownRow(e.lineList.rows[size_t(n - 1)]));
        if (e.currentLine >= 1 && e.currentLine <= count)
            lines->setCurrentLine(e.currentLine, true);
        lines->invalidateRect(nullptr);
    }
    e.listsDrawing = false;
    MEDdrawCommandList(e);
    // The toolbars' lists and line tools follow what the lists show.
    MEDrefreshToolbars(e);
}

bool MEDisPaneList(int number) { return (number >= 12 && number <= 15) || (number >= 17 && number <= 22) || number == 36 || number == 37; }

void MEDmakePaneLists(methodeditor& e)
{
    for (const MEDpaneField& f : e.pane.fields)
        if (MEDisPaneList(f.number) && !listField(e, f.number)) {
            makeList(e, f.number, f.number, qrect{153, 230, 566, 305});
            // The classes list takes several classes at once.
            if (fldlist* list = listField(e, f.number); list && f.number == MEDpClassesList)
                list->optionsA |= LSTaMultiple;
        }
}

void MEDdrawPaneList(methodeditor& e, const MEDpaneField& f)
{
    fldlist* list = listField(e, f.number);
    if (!list)
        return;
    bool same = list->getLineCount() == int32_t(f.rows.size());
    for (size_t i = 0; same && i < f.rows.size(); ++i)
        same = list->getLineText(int32_t(i) + 1) == f.rows[i].text;
    if (!same) {
        e.listsDrawing = true;
        list->clearLines();
        for (const MEDpaneRow& row : f.rows)
            list->insertLine(list->getLineCount() + 1, row.text);
        e.listsDrawing = false;
        list->invalidateRect(nullptr);
    }
    if (f.current >= 1 && f.current <= list->getLineCount() && list->getCurrentLine() != f.current) {
        e.listsDrawing = true;
        list->setCurrentLine(f.current, true);
        e.listsDrawing = false;
    }
}

void MEDreadPaneList(methodeditor& e, fldbasic* child)
{
    fldlist* list = LSTasList(child);
    MEDpaneField* f = list ? e.pane.field(child->number) : nullptr;
    if (!f || !MEDisPaneList(child->number))
        return;
    f->current = list->getCurrentLine();
    f->selected.clear();
    for (int32_t n : list->selectedLines())
        f->selected.insert(n);
    if (f->selected.empty() && f->current >= 1)
        f->selected.insert(f->current);
}

bool MEDlistFieldEvent(methodeditor& e, fldbasic* child, int code)
{
    if (!child || (code != FLDevClick && code != FLDevDoubleClick) || e.listsDrawing)
        return false;
    fldlist* list = LSTasList(child);
    if (!list)
        return false;
    if (child->number == MEDfieldMethodList) {
        e.methodListFocused = true;
        const int method = MEDmethodOfRow(e, list->getCurrentLine());
        if (method >= 1)
            MEDselectMethod(e, method, 1, 0);
        MEDdrawLists(e);
        return true;
    }
    if (child->number == MEDpCommandList && e.commandList) {
        const int line = list->getCurrentLine();
        if (line >= 1)
            e.commandList->eventProc(1039, 5, 0, line);
        MEDdrawLists(e);
        return true;
    }
    if (child->number == MEDfieldLineList) {
        e.methodListFocused = false;
        const int line = list->getCurrentLine();
        if (line >= 1 && e.currentMethod >= 1)
            MEDsetCurrentLine(e, line, false);
        // A double click: an inherited method opens where it is defined; with the debugger's
        // margin shown the line becomes the go point.
        if (code == FLDevDoubleClick && e.currentMethod >= 1) {
            if (MEDisInheritedMethod(e, 0))
                MEDopenDefiningClass(e);
            else if (e.debuggerMargin)
                MEDsetGoPoint(e);
        }
        MEDdrawLists(e);
        return true;
    }
    return false;
}
