// The data grid's drop-list editor: booleans and columns with a choice list (editor kinds 2 and 4)
// are edited by choosing a line (with the drop-down, Up and Down on it, or by typing the beginning
// of a line) instead of typing a text. The chosen line's text is what the grid's events carry as
// the cell value, and it is stored by the column's type: true or false, or the line's number (the
// number - 1 for kind 4). The drop list lies over the current cell in place of the text editor.
#include <algorithm>

#include "core/keys.h"
#include "core/texts.h"
#include "fields/fldnums.h"
#include "listfields/celleditors.h"
#include "listfields/datagrid.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "rows/recdef.h"

namespace {

std::string loaded(int id)
{
    str255 t;
    RESloadStringConv(id, t, STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

std::string textOf(fldval& v)
{
    str255 t;
    v.getChar(t);
    t.convertCharset(STRtagOs);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

}  // namespace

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
}

bool flddatagrid::choosesFromList(int32_t row, int32_t column)
{
    const int kindOf = columnKind(column);
    if (kindOf == DGRIDkindChoice || kindOf == DGRIDkindChoiceFrom0)
        return true;
    return kindOf == DGRIDkindByType && cellType(row, column) == fftBool;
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
        lsthandle choices;
        if (columnChoices(currentColumn, choices))
            for (int32_t line = 1; line <= choices.rowCnt(); ++line) {
                fldval c;
                choices.getColVal(line, 1, fftChar, 0, c);
                lines.push_back(textOf(c));
            }
        bool ok = false;
        const int32_t n = v ? v->getLongConv(ok) : 0;
        current = ok ? n + (kindOf == DGRIDkindChoiceFrom0 ? 1 : 0) : 0;
    } else {
        lines = {loaded(DGRIDtextTrue), loaded(DGRIDtextFalse)};
        current = v && v->getBool() == fvbYes ? 1 : 2;
    }
    dropEditor->linesShown = kindOf == DGRIDkindByType ? 2 : dropLines;
    dropEditor->setLines(lines, current);
}

std::string flddatagrid::editorText()
{
    if (usesDropList && dropEditor) {
        std::string text;
        dropEditor->currentLineText(text);
        return text;
    }
    return editor ? editor->str() : std::string();
}

void flddatagrid::placeEditor(const qrect& cell, int32_t row, int32_t column, const qrect* clip)
{
    const bool drop = usesDropList && dropEditor && dropEditor->fieldWindow;
    if (!drop) {
        if (dropEditor && dropEditor->fieldWindow)
            WNDshowWindow(dropEditor->fieldWindow, os::show::hide);
        fldstrgrid::placeEditor(cell, row, column, clip);
        return;
    }
    if (editor && editor->fieldWindow)
        WNDshowWindow(editor->fieldWindow, os::show::hide);
    if (row <= fixedRows || column <= fixedColumns)
        return;
    // The cell's width, and no higher than a row of the default height.
    const int32_t width = std::max(cell.right - cell.left, 1);
    const int32_t height = std::max(std::min(cell.bottom - cell.top, defaultRowHeight), 1);
    WNDmoveWindow(dropEditor->fieldWindow, cell.left, cell.top, width, height, 1);
    WNDshowWindow(dropEditor->fieldWindow, os::show::showNA);
    dropEditor->invalidateRect(nullptr);
}

void flddatagrid::hideEditor()
{
    fldstrgrid::hideEditor();
    if (dropEditor && dropEditor->fieldWindow)
        WNDshowWindow(dropEditor->fieldWindow, os::show::hide);
}

bool flddatagrid::dropEditorKey(uint32_t message, const qkey& key, bool flag, bool& taken)
{
    if (!usesDropList || !dropEditor || message != FLDmKeyDown || GRIDisNavigationKey(key) || inDesign())
        return false;
    if (key.isVirtual() && key.getVChar() == VCHtab)
        return false;  // Ctrl+Tab: the next field
    const bool hot = (stateFlags & FLDsHot) || (dropEditor->stateFlags & FLDsHot);
    if (!hot && !(APPserverMode() && FLDglobals().focus == this))
        return false;
    fldgriddlist* d = dropEditor;
    const uint32_t serial = FLDserialOf(d);
    taken = d->keyEvent(d->fieldWindow, message, key, flag);
    if (FLDisSame(d, serial))
        d->invalidateRect(nullptr);
    return true;
}
