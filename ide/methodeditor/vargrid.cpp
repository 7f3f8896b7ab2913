// The grid base of the variable panes and its two in-place editors; see varpanes.h.
//
// The string grid below moves the current cell and asks before it does (message 1025); the base
// answers with its own editors: the entry field is the string grid's editor, so the string grid
// places and shows it, and the drop list of the definitions pane stands in for it on the cells
// that offer choices. Neither editor stores into the grid's list: a commit goes to the pane.
#include <algorithm>
#include <cctype>

#include "core/config.h"
#include "core/keys.h"
#include "fields/drag.h"
#include "fields/entry.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "datafile/dmforwards.h"
#include "calc/valueref.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "external/objchooser.h"
#include "ide/methodeditor/varpanes.h"
#include "ide/debugger/wordclick.h"
#include "listfields/gridnums.h"
#include "listfields/gridvalues.h"
#include "fields/paint.h"
#include "fields/tree.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/wndpaint.h"
#include "core/errnums.h"
#include "core/ticks.h"
#include "ide/fileclasses/fcetypes.h"
#include "platform/wnd.h"
#include "values/fldval.h"

namespace {

// Grid rows count from 1 and the heading is the first, so the variable at index n of the rows
// stands in grid row n + 2.
constexpr int32_t headingRow = 1;
// The definitions pane's column of row numbers.
constexpr int32_t rowNumberWidth = 30;
// The system's window colour, behind every body cell.
constexpr uint32_t windowCellColour = 0x80000005u;
// The field events the in-place editors pass on.
constexpr int32_t eventLeave = 4, eventSecondary = 6;

void setText(fldval& out, const std::string& s) { out.setCharData(STRtagOs, s.data(), int32_t(s.size()), 0); }

// Empty text passes too, as nothing in it fails the test; callers here pass one or three
// characters.
bool digitsOnlyText(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

// ---- the entry field

varcelledit::varcelledit(const FLDCREATE* record, vargrid* g) : fldgridedit(record, g) {}

// The cast is unchecked and relies on the constructor, which accepts nothing but a vargrid as the
// owner.
vargrid* varcelledit::varGrid() const { return static_cast<vargrid*>(owner()); }

bool varcelledit::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // A disabled field open for editing takes no characters (the values pane lets them through
    // to the grid's own handling).
    vargrid* g = varGrid();
    if (key.isCharacter() && FLDisDisabled(this) && g && g->headingBase != VARtxtValueHeadings) {
        SYSbeep();
        return true;
    }
    // Characters other than digits are swallowed without a beep. Keys that are no characters pass
    // on, so moving and deleting still work in a digits-only cell.
    if (key.isCharacter() && digitsOnly && !digitsOnlyText(std::string(1, char(key.getChar()))))
        return true;
    return fldgridedit::keyEvent(win, message, key, flag);
}

// Leaving the field commits the cell. If the pane refuses the value, the event ends here with an
// empty answer and the base class does not get to see it.
bool varcelledit::sendEventToOwner(fldevent& event, qevent*& result)
{
    vargrid* g = varGrid();
    if (g && event.code == eventSecondary) {
        g->secondaryCell();
        return true;
    }
    // The order of these tests matters: commitCell comes last, so it runs only for a first leave
    // event from an editor that is on screen. A hidden editor's text may belong to a cell that is
    // no longer current.
    if (g && event.code == eventLeave && !event.followUp && fieldWindow && WNDisWindowVisible(fieldWindow) &&
        !g->commitCell()) {
        result = &EVTemptyEvent;
        return true;
    }
    return fldgridedit::sendEventToOwner(event, result);
}

// ---- the drop list

varcelllist::varcelllist(const FLDCREATE* record, vargrid* g) : fldgriddlist(record, g) {}

vargrid* varcelllist::varGrid() const { return static_cast<vargrid*>(owner()); }

bool varcelllist::sendEventToOwner(fldevent& event, qevent*& result)
{
    vargrid* g = varGrid();
    // The list treats two event codes as leaving. While the class chooser is open, leaving must
    // not commit, because the line still holds the old class; the chooser's answer commits
    // instead.
    if (g && (event.code == eventLeave || event.code == eventLeave + 1) && !event.followUp && fieldWindow &&
        WNDisWindowVisible(fieldWindow) && !choicePending && !g->commitCell()) {
        result = &EVTemptyEvent;
        return true;
    }
    return fldgriddlist::sendEventToOwner(event, result);
}

// Types whose subtype is a class open the class chooser under the field. Closing, plain choices
// and panes without a library use the normal list.
void varcelllist::dropDown(bool open)
{
    vargrid* g = varGrid();
    if (!classChoice || !open || !g || !g->medit || !g->medit->cls.library) {
        fldgriddlist::dropDown(open);
        return;
    }
    std::string text;
    currentLineText(text);
    qrect r;
    WNDgetWindowRect(FLDgetHwnd(this), &r);
    // Set before the chooser opens, so that a leave event raised by its appearance already finds
    // it and does not commit.
    choicePending = true;
    EXTCOMPchooseObjectClass(g->medit->cls.library, this, MEDstr(text), r.left, r.bottom + 1, nullptr, false, false);
}

// Receives the chooser's answer and passes other messages to the base. lp points to the chosen
// class name, or is zero when there is none.
intptr_t varcelllist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message != EXTmChooserAnswer || wp != EXTchooserAnswerCode)
        return fldgriddlist::eventProc(win, message, wp, lp, flag);
    // Cleared before the test below, so that an answer without a class also makes leave events
    // commit again.
    choicePending = false;
    vargrid* g = varGrid();
    if (!lp || !g)
        return 1;
    const std::string chosen = MEDplain(*reinterpret_cast<const strxxx*>(lp));
    // Lines count from 1 and 0 means not found. A class missing from the list is added first, as a
    // line must exist before it can be made current.
    int32_t line = findLine(chosen);
    if (!line) {
        addLine(chosen);
        line = findLine(chosen);
    }
    setCurrentLine(line);
    // Commits directly, since leave events were held back while the chooser was open.
    g->commitCell();
    return 1;
}

// ---- the grid

vargrid::vargrid(const FLDCREATE* record, methodeditor* e, int base, int32_t columns)
    : fldstrgrid(record), medit(e), headingBase(base)
{
    columnCount = columns;
    fixedRows = 1;
    rowCount = 1;
    currentRow = headingRow;
    currentColumn = 1;
    // Kept to recognise this field later, as an address alone could be reused by another one.
    serial_ = FLDserialOf(this);
}

std::string vargrid::headingText(int32_t column) const
{
    // The definitions pane's first column holds row numbers: its heading has no text of its own
    // (the text before the first heading is another's).
    if (headingBase == VARtxtDefinitionHeadings && column < 2)
        return std::string();
    // The heading text carries the column's default width in its last three characters when these
    // are digits: Name120 is the heading Name with a width of 120. Text such as Name12 is shown
    // whole, because its last three characters are not all digits.
    std::string t = MEDtext(headingBase + column);
    if (t.size() >= 3 && digitsOnlyText(t.substr(t.size() - 3)))
        t.resize(t.size() - 3);
    return t;
}

// Reads the width that headingText cuts off, or 0 when there is none. Leading zeros are harmless:
// 080 gives 80.
int32_t vargrid::headingWidth(int32_t column) const
{
    const std::string t = MEDtext(headingBase + column);
    if (t.size() < 3 || !digitsOnlyText(t.substr(t.size() - 3)))
        return 0;
    return std::stoi(t.substr(t.size() - 3));
}

// Default widths go in first and stored ones replace them. Heading columns count from 1, while
// setColumnWidth counts from 0.
void vargrid::applyColumnWidths(int settingId)
{
    const int32_t first = headingBase == VARtxtDefinitionHeadings ? 2 : 1;
    if (first == 2)
        setColumnWidth(0, rowNumberWidth, false);
    for (int32_t c = first; c <= columnCount; ++c)
        if (const int32_t w = headingWidth(c))
            setColumnWidth(c - 1, w, false);
    std::vector<int32_t> edges(size_t(columnCount + 1), 0);
    // The setting holds running right edges, starting with 0. Edges 0, 30, 150, 250 give widths
    // 30, 120 and 100. A difference of zero or less is ignored, so that column keeps its default.
    if (CFGgetShortList(VARsettingsGroup, settingId, edges.data(), columnCount + 1))
        for (int32_t c = 1; c <= columnCount; ++c)
            if (const int32_t w = edges[size_t(c)] - edges[size_t(c - 1)]; w > 0)
                setColumnWidth(c - 1, w, false);
}

// The counterpart of applyColumnWidths: widths 30, 120 and 100 are stored as 0, 30, 150, 250. Both
// must use the same list length and setting number.
void vargrid::storeColumnEdges(int settingId)
{
    std::vector<int32_t> edges(size_t(columnCount + 1), 0);
    for (int32_t c = 1; c <= columnCount; ++c)
        edges[size_t(c)] = edges[size_t(c - 1)] + columnWidth(c - 1);
    CFGsetShortList(VARsettingsGroup, settingId, edges.data(), columnCount + 1);
}

void vargrid::createWindow(FLDCREATE& record)
{
    fldstrgrid::createWindow(record);
    applyColumnWidths(headingBase == VARtxtDefinitionHeadings ? VARsetDefinitionEdges : VARsetValueEdges);
    layoutPanes();
    updateScrollRanges();
    // Set last, because until then a request to commit is answered with yes without calling
    // commitCell, so setting up the window cannot write a cell.
    windowMade = true;
}

// Creates the editors once, when the grid first asks whether it may edit. In design there are
// none, so other methods must cope with null editors.
void vargrid::makeEditors()
{
    if (editor || inDesign())
        return;
    FLDCREATE rec = cellEditorRecord(FLDkindMultiLine);
    auto* e = new varcelledit(&rec, this);
    e->setDefaults();
    setUpCellEditor(e, rec, true);
    editor = e;
    activeEditor = e;
    // From here on it concerns the definitions pane alone; in other panes dropList stays null.
    if (headingBase != VARtxtDefinitionHeadings)
        return;
    FLDCREATE listRec = cellEditorRecord(FLDkindDropList);
    dropList = new varcelllist(&listRec, this);
    dropList->setDefaults();
    setUpCellEditor(dropList, listRec, false);
    dropList->windowFlags |= FLDwNoFocus;
}

// Row 1 gives headings and later rows give the pane's own texts, shifted by two to an index from
// 0. Rows above the heading and columns below 1 in it are empty.
void vargrid::getCellText(int32_t row, int32_t column, fldval& out)
{
    if (row == headingRow) {
        setText(out, column >= 1 ? headingText(column) : std::string());
        return;
    }
    setText(out, row > headingRow ? cellText(row - 2, column, nullptr) : std::string());
}

void vargrid::chooseEditor() { activeEditor = editor; }

void vargrid::paintBodyCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, const std::string& text,
                            uint32_t colour, int32_t indent)
{
    // The cell's right and bottom edges are part of it, hence the + 1 in the fill: a cell from 0
    // to 9 is ten pixels wide and is filled up to, not including, 10. The two lines are drawn on
    // its last pixel column and row.
    if (!dc || r.right < r.left || r.bottom < r.top)
        return;
    GDIfillColour(*dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, windowCellColour);
    const uint32_t line = cellLineColour(row, column);
    FLDdrawLine(dc, line, r.left, r.bottom, r.right, r.bottom);
    FLDdrawLine(dc, line, r.right, r.top, r.right, r.bottom);
    if (text.empty())
        return;
    qrect kept;
    GDIgetClipRect(dc, &kept);
    // Text is limited to the part of the cell that lies within the current clip area, less the
    // pixels of the two lines, so it neither covers them nor spills outside what is being painted.
    // The old clip area is put back afterwards.
    const qrect inside{std::max(r.left, kept.left), std::max(r.top, kept.top), std::min(r.right - 1, kept.right),
                       std::min(r.bottom - 1, kept.bottom)};
    if (inside.right < inside.left || inside.bottom < inside.top)
        return;
    GDIsetClipRect(dc, &inside);
    dc->setBkMode(os::BkTransparent);
    dc->setTextColor(os::Color(GDIgetRealColor(colour)));
    // Centres the text in the row: with a row 5 higher than the text, it starts 2 below the top.
    // Text is cut at 255 bytes.
    GDIdrawText(dc, r.left + indent, r.top + (defaultRowHeight - textHeight) / 2, text.data(),
                uint16_t(std::min<size_t>(text.size(), 255)), 0);
    GDIsetClipRect(dc, &kept);
}

std::string vargrid::editorText()
{
    // The first half of the test matters in panes without a drop list: there, with no active
    // editor, both pointers would be null and compare equal.
    if (activeEditor && activeEditor == dropList) {
        std::string t;
        dropList->currentLineText(t);
        return t;
    }
    return editor ? editor->str() : std::string();
}

// Loads the current cell into the active editor, so chooseEditor must already have run for this
// cell. The heading row is left alone.
void vargrid::startEditing()
{
    if (currentRow <= headingRow)
        return;
    std::string text = cellText(currentRow - 2, currentColumn, nullptr);
    // A class named with its library shows without it.
    const char separator = FCElibrarySeparator();
    if (!text.empty() && text[0] == separator)
        if (const size_t next = text.find(separator, 1); next != std::string::npos)
            text = text.substr(next + 1);
    if (activeEditor && activeEditor == dropList) {
        // The choices depend on the row's type, so they are built anew each time. The line equal
        // to the cell's text becomes current; with no equal line the number stays 0.
        dropList->lines = dropLines();
        int32_t current = 0;
        for (size_t i = 0; i < dropList->lines.size(); ++i)
            if (dropList->lines[i] == text)
                current = int32_t(i) + 1;
        dropList->setLines(dropList->lines, current);
        return;
    }
    if (!editor)
        return;
    editor->putText(text);
    editor->holdsCell = true;
    // Selects the whole text, so that typing replaces it.
    editor->setSelection(0, editor->length());
    editor->hScroll = 0;
}

// The string grid places the entry field by itself, so the drop list has to be laid over the cell
// here and the entry field hidden. In the other case a drop list left from an earlier cell is
// hidden.
void vargrid::placeActive(const qrect& cell)
{
    if (activeEditor == dropList && dropList && dropList->fieldWindow) {
        if (editor && editor->fieldWindow)
            WNDshowWindow(editor->fieldWindow, os::show::hide);
        // Width and height are kept at 1 or more, even for a cell that has been narrowed to
        // nothing.
        WNDmoveWindow(dropList->fieldWindow, cell.left, cell.top, std::max(cell.right - cell.left, 1),
                      std::max(cell.bottom - cell.top, 1), 1);
        WNDshowWindow(dropList->fieldWindow, os::show::showNA);
    } else if (dropList && dropList->fieldWindow) {
        WNDshowWindow(dropList->fieldWindow, os::show::hide);
    }
}

intptr_t vargrid::answerOwner(int code, intptr_t lp, os::Win win)
{
    switch (code) {
    case GRIDaskMayEdit:
        makeEditors();
        return 0;
    case GRIDaskMayMove: {
        // With three variables rowCount is 5, and row 5 is index 3, past the last variable. Its
        // cells beyond the name are refused until a name has created the variable.
        const auto* target = reinterpret_cast<GRIDcellTarget*>(lp);
        // The empty last row takes a name before anything else.
        if (target && headingBase == VARtxtDefinitionHeadings && target->row == rowCount && target->row > headingRow &&
            target->column > VARcolName && size_t(target->row - 2) >= rows.size())
            return 0;
        return fldstrgrid::eventProc(win, GRIDmOwner, uintptr_t(code), lp, 0);
    }
    case GRIDaskCommit:
        // Before the window is complete, or on the heading, nothing can be pending, so the grid is
        // told to go on.
        if (!windowMade || currentRow <= headingRow)
            return 1;
        return commitCell() ? 1 : 0;
    case GRIDaskHideEditor:
        if (activeEditor && activeEditor->fieldWindow)
            WNDshowWindow(activeEditor->fieldWindow, os::show::hide);
        return 1;
    case GRIDaskHideEditorForGrid:
        if (activeEditor && activeEditor->fieldWindow)
            WNDshowWindow(activeEditor->fieldWindow, os::show::hide);
        // Remembers that the grid itself hid the editor, so that GRIDaskShowEditor makes it hot
        // again in that case alone and does not take over the focus otherwise.
        editorHidden = true;
        return 1;
    case GRIDaskShowEditor:
        if (activeEditor && activeEditor->fieldWindow)
            WNDshowWindow(activeEditor->fieldWindow, os::show::showNA);
        if (editorHidden && activeEditor)
            activeEditor->becomeHot();
        editorHidden = false;
        return 1;
    case GRIDaskLoadEditor: startEditing(); return 1;
    case GRIDaskLoseHot:
    case GRIDaskBecomeHot: return 1;
    default: return fldstrgrid::eventProc(win, GRIDmOwner, uintptr_t(code), lp, 0);
    }
}

intptr_t vargrid::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case GRIDmOwner: {
        const intptr_t r = answerOwner(int(wp), lp, win);
        if (int(wp) == GRIDaskCellChanged && FLDisSame(this, serial_)) {
            // The order counts: the new cell decides the editor, the editor is then loaded, and a
            // drop list is finally moved over the cell.
            chooseEditor();
            startEditing();
            if (activeEditor == dropList && dropList) {
                qrect cell;
                cellRect(cell, currentRow, currentColumn, cellClient());
                placeActive(cell);
            }
        }
        return r;
    }
    case TABmChanged: tabChosen(int(lp)); return 1;
    case FLDmContextMenu:
        // The point comes with the message, in the pane's client coordinates.
        if (lp) {
            const qpoint at = *reinterpret_cast<const qpoint*>(lp);
            // While the debugger holds a method, the values pane offers the word under the pointer first.
            if (dynamic_cast<varvaluegrid*>(this) && OPTclickWord(this, getWindowObject(), at.x, at.y, nullptr))
                return 1;
            VARopenPaneMenu(*this, at);
            return 1;
        }
        break;
    case FLDmCommand:
        // A command the pane does not take goes on to the base class.
        if (command(int(wp)))
            return 1;
        break;
    case FLDmTextSpec: {
        // A new font gives the rows the text's height and a margin.
        const intptr_t r = fldstrgrid::eventProc(win, message, wp, lp, flag);
        // Computed after the base has dealt with the new font, so textHeight is the current one: a
        // text height of 13 gives rows of 18.
        defaultRowHeight = textHeight + 5;
        return r;
    }
    default: break;
    }
    return fldstrgrid::eventProc(win, message, wp, lp, flag);
}

// Commits an open edit and hides both editors. The result of the commit is not looked at, so the
// editors disappear even when the value was refused. A caller that wants the text dropped sets
// currentRow to 1 first, as VARshowGroup does.
void VARendCellEdit(vargrid& pane)
{
    const bool editing = pane.activeEditor && pane.activeEditor->fieldWindow &&
                         WNDisWindowVisible(pane.activeEditor->fieldWindow) && pane.currentRow > 1;
    if (editing)
        pane.commitCell();
    for (fldbasic* f : {static_cast<fldbasic*>(pane.editor), static_cast<fldbasic*>(pane.dropList)})
        if (f && f->fieldWindow)
            WNDshowWindow(f->fieldWindow, os::show::hide);
}

// ---- dragging names

std::string VARdragText(const vargrid& pane, int32_t index, bool ctrl, bool shift)
{
    if (index < 0 || size_t(index) >= pane.rows.size())
        return std::string();
    std::string text = pane.rows[size_t(index)].name;
    // The quotes go on before the separator, so a variable called total dragged with both keys
    // gives 'total' followed by the separator.
    if (ctrl)
        text = "'" + text + "'";
    if (shift)
        text += FCElibrarySeparator();
    return text;
}

namespace {

bool isDefinitions(const vargrid& g) { return g.headingBase == VARtxtDefinitionHeadings; }

// The variable a definitions pane drags resolves in its editor's context.
bool dragResolves(const vargrid& source)
{
    // dragRow is an index from 0, set when the drag began; the rows may have been reloaded since,
    // so it is checked again.
    if (!source.medit || source.dragRow < 0 || size_t(source.dragRow) >= source.rows.size())
        return false;
    FVALREF ref;
    return DMresolveName(source.medit->context, MEDstr(source.rows[size_t(source.dragRow)].name), ref, false);
}

vargrid* dragSource(const FLDdragRecord* record)
{
    // The serial is checked before the source is used, as the field may be gone by the time of the
    // drop. Sources that are no variable pane give null.
    if (!record || !FLDisSame(record->source, record->sourceSerial))
        return nullptr;
    return dynamic_cast<vargrid*>(record->source);
}

int32_t rowAt(vargrid& g, os::Win win, qpoint screen)
{
    // Maps the point from the screen to the pane's window, since cellAt works in the pane's
    // coordinates. The point is a copy, so the drag record keeps its own.
    WNDmapWindowPoint(0, win, &screen);
    int32_t column = 0, row = 0;
    return g.cellAt(screen, column, row) ? row : 0;
}

}  // namespace

bool VARmayDrop(const vargrid& target, const vargrid* source, int32_t row)
{
    // Drags count only when they start in a definitions pane of the same method editor, because
    // names mean something only in that editor's context.
    if (!source || !isDefinitions(*source) || source->medit != target.medit)
        return false;
    if (!isDefinitions(target))
        return dragResolves(*source);
    // Parameters move within their own pane, onto a variable's row.
    return &target == source && target.group == REFkindLocal && target.parameters && row >= 2 &&
           size_t(row - 1) <= target.rows.size();
}

void VARdrop(vargrid& target, vargrid& source, int32_t row)
{
    // Checked again at the drop itself, so the code below can rely on a valid dragRow and target
    // row.
    if (!VARmayDrop(target, &source, row))
        return;
    if (!isDefinitions(target)) {
        auto& values = static_cast<varvaluegrid&>(target);
        const std::string name = source.rows[size_t(source.dragRow)].name;
        // A name already among the values is left as it is, so a second drop adds no duplicate and
        // sends no second watch command.
        if (std::none_of(values.values.begin(), values.values.end(),
                         [&](const varvaluegrid::valueRow& r) { return r.name == name; })) {
            FVALREF ref;
            if (DMresolveName(source.medit->context, MEDstr(name), ref, false))
                DBGwatchCommand(DBGwatchToggleListed, nullptr, ref);
            VALsetRow(values, name, true, true);
        }
        return;
    }
    // Both numbers become positions from 1: dragRow counts from 0 and the target row includes the
    // heading. Dragging the parameter in grid row 4, which is dragRow 2, onto row 2 moves position
    // 3 to position 1.
    VARmoveParameter(static_cast<vardefgrid&>(target), source.dragRow + 1, row - 1);
}

intptr_t vargrid::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message != FLDmDragDrop)
        return fldstrgrid::dragDrop(win, message, wp, lp, flag);
    auto* record = reinterpret_cast<FLDdragRecord*>(lp);
    const bool valid = record && FLDisDragRecord(record);
    switch (int(wp)) {
    case FLDdragStartMoved: {
        if (!isDefinitions(*this) || (medit && medit->readOnly) || !valid)
            return 0;
        // Uses the point where the drag began, because the pointer may already be over another row
        // by now.
        const int32_t row = [&] {
            int32_t column = 0, r = 0;
            return cellAt(record->startInSource, column, r) ? r : 0;
        }();
        // With three variables, rows 2 to 4 can be dragged; the heading and the empty last row
        // cannot.
        if (row < 2 || size_t(row - 1) > rows.size())
            return 0;
        dragRow = row - 2;
        return 1;
    }
    case FLDdragBuildImage:
        // When no image can be made, the flag is cleared so that the record does not claim one,
        // and the drag goes on without it.
        if (valid && !FLDmakeDragImage(this, win, *record, VARdragText(*this, dragRow, false, false)))
            record->state &= uint8_t(~FLDdragHasImage);
        return 1;
    case FLDdragKindAsk:
        if (valid && record->dragValue) {
            // Ctrl and Shift are read at the moment the value is asked for, so they can be pressed
            // or released during the drag.
            const std::string text = VARdragText(*this, dragRow, KEYisCtrlDown(true), KEYisShiftDown(true));
            record->dragValue->setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
        }
        return 1;
    case FLDdragMayDrop:
        // The validity test comes first because the other arguments read the record. Rows count
        // from 1, and rowAt gives 0 when the pointer is over no cell.
        return valid && VARmayDrop(*this, dragSource(record), rowAt(*this, win, record->current)) ? 1 : 0;
    case FLDdragDropDone:
        if (vargrid* source = valid ? dragSource(record) : nullptr)
            VARdrop(*this, *source, rowAt(*this, win, record->current));
        return 1;
    case FLDdragNotField: return 1;
    default: return fldstrgrid::dragDrop(win, message, wp, lp, flag);
    }
}
