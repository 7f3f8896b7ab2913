// The data grid's drop-list and combo editors. Booleans and columns with a choice list (editor
// kinds 2 and 4) are edited by choosing a line (with the drop-down, or by typing the beginning of
// a line) instead of typing a text; the chosen line's text is what the grid's events carry as the
// cell value, and it is stored by the column's type: true or false, or the line's number (the
// number - 1 for kind 4). A combo column (kind 1) takes a typed text or one of its choices, and
// stores the text. Either editor lies over the current cell in place of the text editor; Tab, Up
// and Down stay the grid's, to move between cells.
#include <algorithm>

#include "core/keys.h"
#include "core/texts.h"
#include "fields/combo.h"
#include "fields/fldnums.h"
#include "listfields/celleditors.h"
#include "listfields/datagrid.h"
#include "listfields/gridvalues.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "rows/recdef.h"

fldgridedit* flddatagrid::newCellEditor(const FLDCREATE& record) { return new flddgridedit(&record, this); }

void flddatagrid::makeDropEditor()
{
    if (dropEditor || inDesign())
        return;
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.kind = FLDkindDropList;
    rec.style &= ~uint32_t(FLDstyleVisible);
    rec.border = WNDborderStruct{};
    rec.rect = qrect{0, 0, defaultColumnWidth - 2, defaultRowHeight - 2};
    dropEditor = new fldgriddlist(&rec, this);
    dropEditor->setDefaults();
    dropEditor->createWindow(rec);
    // The grid keeps the focus and hands the editing keys on.
    dropEditor->windowFlags |= FLDwNoFocus;
    dropEditor->linesShown = dropLines;
    FLDsetTextSpec(dropEditor, textSpec);
    FLDsetColours(dropEditor, pattern, background, foreground);

    rec.kind = FLDkindCombo;
    comboEditor = new flddgridcombo(&rec, this);
    comboEditor->setDefaults();
    comboEditor->createWindow(rec);
    comboEditor->windowFlags |= FLDwNoFocus;
    comboEditor->linesShown = dropLines;
    FLDsetTextSpec(comboEditor, textSpec);
    FLDsetColours(comboEditor, pattern, background, foreground);

    rec.kind = FLDkindPicture;
    pictureEditor = new flddgridpict(&rec, this);
    pictureEditor->setDefaults();
    pictureEditor->createWindow(rec);
    pictureEditor->windowFlags |= FLDwNoFocus;
    // A picture cell shows its picture at its own size from the cell's corner, as painted.
    pictureEditor->noScaling = true;
    FLDsetColours(pictureEditor, pattern, background, foreground);
}

void flddatagrid::loadPictureEditor()
{
    fldval* v = pictureEditor ? cellValueAt(currentRow, currentColumn) : nullptr;
    if (!v)
        return;
    if (columnKind(currentColumn) == DGRIDkindIcon) {
        bool ok = false;
        const int32_t id = v->getLongConv(ok);
        const gridsize* s = GRIDspecFind(columnItems, currentColumn - 1);
        pictureEditor->showIcon(ok && id > 0 ? uint32_t(id) : 0, s ? s->alignment : 0);
    } else {
        pictureEditor->showPicture(*v);
    }
}

std::vector<std::string> flddatagrid::choiceTexts(int32_t column)
{
    std::vector<std::string> lines;
    lsthandle choices;
    if (columnChoices(column, choices))
        for (int32_t line = 1; line <= choices.rowCnt(); ++line) {
            fldval c;
            choices.getColVal(line, 1, fftChar, 0, c);
            lines.push_back(GRIDtextOf(c));
        }
    return lines;
}

void flddatagrid::loadComboEditor()
{
    if (!comboEditor)
        return;
    fldval text;
    getCellText(currentRow, currentColumn, text);
    comboEditor->setLinesFromStrings(choiceTexts(currentColumn));
    comboEditor->linesShown = dropLines;
    comboEditor->setEntryText(GRIDtextOf(text));
    comboEditor->matchEntryText(false);
    if (comboEditor->entry)
        comboEditor->entry->setSelection(0, comboEditor->entry->length());
}

fldbasic* flddatagrid::currentEditor()
{
    if (usesDropList && dropEditor)
        return dropEditor;
    if (usesCombo && comboEditor)
        return comboEditor;
    if (usesPicture && pictureEditor)
        return pictureEditor;
    return editor;
}

bool flddatagrid::choosesFromList(int32_t row, int32_t column)
{
    const int kindOf = columnKind(column);
    if (kindOf == DGRIDkindChoice || kindOf == DGRIDkindChoiceFrom0)
        return true;
    if (kindOf != DGRIDkindByType)
        return false;
    switch (cellType(row, column)) {
    case fftBool: return true;
    case fftList: {
        // A cell that holds no list has no lines to offer and stays read-only.
        fldval* v = cellValueAt(row, column);
        return listsByDropList && v && v->getList(false, true, false);
    }
    // A binary value shows its text as the one line; a record on its side shows it as text.
    case fftBinary: return !singleRecord && !binaryText;
    default: return false;
    }
}

// The lines a list cell offers: the text of each line's first column, the list's current line
// chosen (line 1 when it has none).
static void GRIDlistCellLines(fldval& value, std::vector<std::string>& lines, int32_t& current)
{
    qlist* inner = value.getList(false, true, false);
    if (!inner)
        return;
    lsthandle cells(inner);
    for (int32_t line = 1; line <= cells.rowCnt(); ++line) {
        fldval c;
        cells.getColVal(line, 1, fftChar, 0, c);
        lines.push_back(c.isNull() ? std::string() : GRIDtextOf(c));
    }
    current = cells.getCurRow();
    if (current < 1 && !lines.empty())
        current = 1;
}

void flddatagrid::loadDropEditor()
{
    if (!dropEditor)
        return;
    fldval* v = cellValueAt(currentRow, currentColumn);
    const int kindOf = columnKind(currentColumn);
    std::vector<std::string> lines;
    int32_t current = 0;
    if (kindOf == DGRIDkindChoice || kindOf == DGRIDkindChoiceFrom0) {
        lines = choiceTexts(currentColumn);
        bool ok = false;
        const int32_t n = v ? v->getLongConv(ok) : 0;
        current = ok ? n + (kindOf == DGRIDkindChoiceFrom0 ? 1 : 0) : 0;
    } else if (v && v->type() == fftList) {
        GRIDlistCellLines(*v, lines, current);
    } else if (v && v->type() == fftBinary) {
        fldval text;
        getCellText(currentRow, currentColumn, text);
        lines = {GRIDtextOf(text)};
        current = 1;
    } else {
        lines = {GRIDloadedText(DGRIDtextTrue), GRIDloadedText(DGRIDtextFalse)};
        current = v && v->getBool() == fvbYes ? 1 : 2;
    }
    const bool twoLines = kindOf == DGRIDkindByType && !(v && v->type() == fftList);
    dropEditor->linesShown = twoLines ? 2 : dropLines;
    dropEditor->setLines(lines, current);
}

std::string flddatagrid::editorText()
{
    if (usesDropList && dropEditor) {
        std::string text;
        dropEditor->currentLineText(text);
        return text;
    }
    if (usesCombo && comboEditor)
        return comboEditor->entryText();
    return editor ? editor->str() : std::string();
}

void flddatagrid::placeEditor(const qrect& cell, int32_t row, int32_t column, const qrect* clip)
{
    fldbasic* shown = currentEditor();
    for (fldbasic* other : {static_cast<fldbasic*>(dropEditor), static_cast<fldbasic*>(comboEditor),
                            static_cast<fldbasic*>(pictureEditor)})
        if (other && other != shown && other->fieldWindow)
            WNDshowWindow(other->fieldWindow, os::show::hide);
    if (!shown || shown == editor || !shown->fieldWindow) {
        fldstrgrid::placeEditor(cell, row, column, clip);
        return;
    }
    if (editor && editor->fieldWindow)
        WNDshowWindow(editor->fieldWindow, os::show::hide);
    if (row <= fixedRows || column <= fixedColumns)
        return;
    // The cell's width, and no higher than a row of the default height (a picture: the cell).
    const int32_t width = std::max(cell.right - cell.left, 1);
    const int32_t height =
        std::max(shown == pictureEditor ? cell.bottom - cell.top : std::min(cell.bottom - cell.top, defaultRowHeight), 1);
    WNDmoveWindow(shown->fieldWindow, cell.left, cell.top, width, height, 1);
    if (shown == comboEditor)
        comboEditor->placeEntry();
    WNDshowWindow(shown->fieldWindow, os::show::showNA);
    shown->invalidateRect(nullptr);
}

void flddatagrid::hideEditor()
{
    fldstrgrid::hideEditor();
    for (fldbasic* other : {static_cast<fldbasic*>(dropEditor), static_cast<fldbasic*>(comboEditor),
                            static_cast<fldbasic*>(pictureEditor)})
        if (other && other->fieldWindow)
            WNDshowWindow(other->fieldWindow, os::show::hide);
}

bool flddatagrid::dropEditorKey(uint32_t message, const qkey& key, bool flag, bool& taken)
{
    fldbasic* e = currentEditor();
    // While its list is dropped the editor takes the navigation keys too: Up and Down move in the
    // list, Tab takes the highlighted line before moving on.
    auto* dropping = dynamic_cast<flddropowner*>(e);
    const bool isDropped = dropping && dropping->dropped;
    if (!e || e == editor || message != FLDmKeyDown || (GRIDisNavigationKey(key) && !isDropped) || inDesign())
        return false;
    if (key.isVirtual() && key.getVChar() == VCHtab && !(isDropped && GRIDisNavigationKey(key)))
        return false;  // Ctrl+Tab: the next field
    // The grid's hot state may be lent to its text editor while another editor is current.
    const bool hot = (stateFlags & FLDsHot) || (e->stateFlags & FLDsHot) || (editor && (editor->stateFlags & FLDsHot));
    if (!hot && !(APPserverMode() && FLDglobals().focus == this))
        return false;
    // The editor takes the key as the hot field would (server mode makes none hot).
    const uint32_t serial = FLDserialOf(e);
    const bool lent = !(e->stateFlags & FLDsHot);
    if (lent)
        e->stateFlags |= FLDsHot;
    taken = e->keyEvent(e->fieldWindow, message, key, flag);
    if (FLDisSame(e, serial)) {
        if (lent)
            e->stateFlags &= uint8_t(~FLDsHot);
        e->invalidateRect(nullptr);
    }
    return true;
}
