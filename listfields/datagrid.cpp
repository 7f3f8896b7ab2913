// The data grid: list coordinates, cell texts by data type, the editor protocol over list values
// and its events; see datagrid.h. Its notation is datagridattrs.cpp.
#include "listfields/datagrid.h"

#include <algorithm>

#include "calc/services.h"
#include "core/texts.h"
#include "fields/fldnums.h"
#include "fields/combo.h"
#include "fields/fieldevent.h"
#include "listfields/celleditors.h"
#include "listfields/gridvalues.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "windows/windesignsel.h"

namespace {

// Compares byte by byte, ignoring case. The cast to uint8_t is needed because tolower is undefined
// for the negative values a plain char can hold.
bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

// The types whose values the text editor cannot write back.
bool readOnlyType(int type)
{
    return type == fftItemRef || type == fftObject || type == fftList || type == fftPicture || type == fftBinary;
}

}  // namespace

flddatagrid* GRIDasDataGrid(fldbasic* field) { return dynamic_cast<flddatagrid*>(field); }

// The counts stay 0 until a list is read, while the current cell already stands at 1, 1;
// refreshData clamps it and moves it off the header row once there are rows.
flddatagrid::flddatagrid(const FLDCREATE* record) : fldstrgrid(record)
{
    kind = GRIDdataGridKind;
    currentRow = currentColumn = 1;
    fixedRows = fixedColumns = 1;
    userSizesRows = false;
    rowCount = columnCount = 0;
    defaultColumnWidth = GRIDdataColumnWidth;
    topRowHeight = defaultRowHeight;
}

flddatagrid::~flddatagrid()
{
    // An editor is deleted only while FLDisField still knows it, since it may have gone before the
    // grid. The pointers are cleared afterwards so that nothing run later in the destruction
    // reaches a deleted editor.
    if (dropEditor && FLDisField(dropEditor))
        delete dropEditor;
    if (comboEditor && FLDisField(comboEditor))
        delete comboEditor;
    dropEditor = nullptr;
    comboEditor = nullptr;
    if (pictureEditor && FLDisField(pictureEditor))
        delete pictureEditor;
    pictureEditor = nullptr;
    // At a list level the grid's own list is set aside: it goes back so that it is freed when owned.
    if (level > 0) {
        // levels[0] holds the list the grid started from. Its ownership flag has to go back
        // together with it, because ownsList currently describes the deeper list.
        list.setList(levels[0].list);
        ownsList = topOwnsList;
    }
}

void flddatagrid::createWindow(FLDCREATE& record)
{
    // Asked before the base call, which makes the window. A later call finds the window there and
    // must not build the drop editor a second time.
    const bool existed = hasWindow();
    fldstrgrid::createWindow(record);
    if (existed)
        return;
    makeDropEditor();
    setEditorWraps();
    fitRowHeights();
}

bool flddatagrid::paint(os::Win win, WNDpaintStruct& ps)
{
    const bool answer = fldstrgrid::paint(win, ps);
    // Drawn after the base has painted the cells, so that they do not cover the frame.
    paintDesignColumnFrame(win, ps.dc);
    return answer;
}

void flddatagrid::paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip)
{
    // The order decides who draws: a skipped cell or the header row goes straight to the base.
    // Other cells are offered to the picture painter, then to the wrapped text painter, and reach
    // the base only when both decline.
    if (skip || (fixedRows > 0 && row == 1) || (!paintPicture(dc, r, row, column) && !paintWrapped(dc, r, row, column)))
        fldstrgrid::paintCell(dc, r, row, column, skip);
}

bool flddatagrid::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Handling a key can run events that destroy the grid. The serial number is kept beforehand so
    // that FLDisSame can tell, before a member is touched again, whether the grid is still there.
    const uint32_t serial = serialNumber;
    bool taken = false;
    // The drop editor gets the first say on a key; the grid's own handling runs only when it
    // declines.
    if (dropEditorKey(message, key, flag, taken))
        return taken;
    taken = fldstrgrid::keyEvent(win, message, key, flag);
    if (FLDisSame(this, serial) && message == FLDmKeyDown)
        fitCurrentRowToEditor();
    return taken;
}

// ---- list coordinates

gridsize& flddatagrid::columnRecord(int32_t index)
{
    // An existing record is returned with its settings kept; only a missing one is inserted, at
    // the default width. The index counts from 0, so grid column 3 has record 2.
    if (gridsize* s = GRIDspecFind(columnItems, index))
        return *s;
    return GRIDspecInsert(columnItems, index, defaultColumnWidth);
}

int flddatagrid::listColumnOf(int32_t column)
{
    // With a columnOffset of 1, grid column 3 shows list column 2. A column definition whose
    // listColumn is 5 overrides that and shows list column 5.
    int n = int(column - columnOffset);
    if (columnDefinitions)
        if (const gridsize* s = GRIDspecFind(columnItems, column - 1); s && s->listColumn > 0)
            n = int(s->listColumn);
    // 0 stands for no list column: there is no list, or the number falls outside it. Callers test
    // for it before they ask for a type or a name.
    return list.list() && n >= 1 && n <= list.colCnt() ? n : 0;
}

int32_t flddatagrid::columnKind(int32_t column)
{
    // Editor kinds count only while column definitions are in use; otherwise, and for a column
    // without a record, the data type alone decides.
    if (!columnDefinitions)
        return DGRIDkindByType;
    const gridsize* s = GRIDspecFind(columnItems, column - 1);
    return s ? s->editorKind : DGRIDkindByType;
}

int flddatagrid::columnType(int32_t column)
{
    const int n = listColumnOf(column);
    if (!n)
        return 0;
    fftdesc d;
    list.getColumnType(n, d);
    return int(FVALbaseType(d.type));
}

// Turns a grid cell into a list line and list column, and answers whether that place exists. Both
// outputs are set even when the answer is false, so they may be used only after a true one.
bool flddatagrid::listCellOf(int32_t row, int32_t column, int32_t& line, int& n)
{
    if (!list.list())
        return false;
    if (singleRecord) {
        // Rows are the list's columns; the column after the names shows line 1.
        line = column - columnOffset;
        n = int(row);
    } else {
        line = row - fixedRows;
        n = listColumnOf(column);
    }
    return n >= 1 && n <= list.colCnt() && line >= 1 && line <= list.rowCnt();
}

int flddatagrid::cellType(int32_t row, int32_t column)
{
    // In single record mode the type changes from row to row, because each row is a column of the
    // list; otherwise the whole grid column shares one type.
    if (!singleRecord)
        return columnType(column);
    if (!list.list() || row < 1 || row > list.colCnt())
        return 0;
    fftdesc d;
    list.getColumnType(int(row), d);
    return int(FVALbaseType(d.type));
}

fldval* flddatagrid::cellValueAt(int32_t row, int32_t column)
{
    int32_t line = 0;
    int n = 0;
    // Null for the header, the column of names and any cell outside the list, so a null result
    // also tells callers that there is nothing to edit.
    return listCellOf(row, column, line, n) ? list.getColValRef(line, n, false) : nullptr;
}

void flddatagrid::putCellValue(int32_t row, int32_t column, fldval& value)
{
    int32_t line = 0;
    int n = 0;
    // A cell outside the list is passed over without a word; the caller is not told that nothing
    // was written.
    if (listCellOf(row, column, line, n))
        list.putColVal(line, n, value);
}

bool flddatagrid::columnChoices(int32_t column, lsthandle& out)
{
    // Emptied first, so that each way out with false leaves no list from an earlier call in the
    // caller's handle.
    out.setList(nullptr);
    if (!columnDefinitions)
        return false;
    const gridsize* s = GRIDspecFind(columnItems, column - 1);
    if (!s || s->text.empty())
        return false;
    // The column's text is a name, not the choices themselves. It is trimmed and resolved in the
    // grid's context, so the choices are whatever list that name refers to at this moment.
    fldval named;
    GRIDsetText(named, s->text);
    str255 name;
    named.getChar(name);
    name.trim(true, true);
    const auto& ops = CALCresolverOps();
    FVALREF ref;
    ref.reset(context);
    // The resolver is a function pointer that may be unset, so it is tested before the call.
    // Without it the column simply has no choices.
    if (name.isEmpty() || !ops.resolveName || !ops.resolveName(context, name, ref, false, false))
        return false;
    out.defineFromRef(ref, nullptr);
    return out.list() != nullptr;
}

int32_t flddatagrid::listColumnCount()
{
    // A single record needs one column for the values, and one more for the names when there are
    // fixed columns.
    if (singleRecord)
        return 1 + (fixedColumns > 0 ? 1 : 0);
    // The stored count wins over the list's own, so defined columns can outnumber those of the
    // list; listColumnOf answers 0 for the ones with nothing behind them.
    if (columnDefinitions && storedColumnCount > 0)
        return storedColumnCount;
    return list.colCnt() + columnOffset;
}

// The header row counts as a row of its own.
int32_t flddatagrid::listRowCount()
{
    if (singleRecord)
        return list.colCnt();
    return list.rowCnt() + (fixedRows > 0 ? 1 : 0);
}

bool flddatagrid::cellClickable(int32_t row, int32_t column)
{
    if (!columnDefinitions)
        return true;
    // A column without a record counts as enabled, but the row must be enabled as well.
    // refreshData uses this test to find a cell to stand on.
    const gridsize* s = GRIDspecFind(columnItems, column - 1);
    return (!s || s->enabled) && rowEnabled(row);
}

uint32_t flddatagrid::cellTextColour(int32_t row, int32_t column)
{
    // The first match wins: the highlight of the current row, the row's own colour, the column's
    // colour, then the grid's. GRIDdefaultColour in a record means that no colour was set there.
    if (highlightCurrentRow && row == currentRow)
        return GRIDcurrentRowText;
    if (const gridsize* r = GRIDspecFind(rowItems, row - 1); r && r->textColour != GRIDdefaultColour)
        return r->textColour;
    if (const gridsize* s = GRIDspecFind(columnItems, column - 1); columnDefinitions && s && s->textColour != GRIDdefaultColour)
        return s->textColour;
    return textSpec.colour;
}

uint32_t flddatagrid::cellBackColour(int32_t row, int32_t column)
{
    if (const gridsize* s = GRIDspecFind(columnItems, column - 1); columnDefinitions && s && s->backColour != GRIDdefaultColour)
        return s->backColour;
    return fldstrgrid::cellBackColour(row, column);
}

// ---- texts

std::string flddatagrid::headerText(int32_t column)
{
    // Given header texts replace the list's column names altogether: with three texts, column 4
    // gets an empty title and not the name of its list column.
    if (!headerTexts.empty())
        return column >= 1 && size_t(column) <= headerTexts.size() ? headerTexts[size_t(column - 1)] : std::string();
    const int n = listColumnOf(column);
    if (!n)
        return {};
    str255 name;
    list.getColumnName(n, 0, name);
    // Converted before the bytes are taken, since the conversion can change the length read on the
    // next line.
    name.convertCharset(STRtagOs);
    return std::string(name.cstring(STRtagOs), size_t(name.length()));
}

std::string flddatagrid::getHeaderTexts() const
{
    std::string out;
    for (size_t i = 0; i < headerTexts.size(); ++i)
        out += (i ? "," : "") + headerTexts[i];
    return out;
}

void flddatagrid::setHeaderTexts(const std::string& joined)
{
    headerTexts.clear();
    // With no texts left, headerText goes back to the names of the list's columns.
    if (joined.empty())
        return;
    size_t from = 0;
    // "A,,B" gives three titles, the middle one empty. Titles past DGRIDmostHeaderTexts are
    // dropped and each is cut to DGRIDmostHeaderText characters.
    while (headerTexts.size() < DGRIDmostHeaderTexts) {
        const size_t comma = joined.find(',', from);
        const std::string part = joined.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        headerTexts.push_back(part.substr(0, DGRIDmostHeaderText));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
}

void flddatagrid::getCellText(int32_t row, int32_t column, fldval& out)
{
    // Cleared before the first way out, so that the flag is true after a call only when the null
    // wording was given for this very cell.
    emptyValueShown = false;
    if (fixedRows > 0 && row == 1) {
        GRIDsetText(out, headerText(column));
        return;
    }
    if (singleRecord && column == 1) {
        // The names of the list's columns, down the fixed column.
        std::string name;
        if (!headerTexts.empty())
            name = size_t(row) <= headerTexts.size() ? headerTexts[size_t(row - 1)] : std::string();
        else if (list.list() && row >= 1 && row <= list.colCnt()) {
            str255 t;
            list.getColumnName(int(row), 0, t);
            t.convertCharset(STRtagOs);
            name.assign(t.cstring(STRtagOs), size_t(t.length()));
        }
        GRIDsetText(out, name);
        return;
    }
    fldval* v = list.list() ? cellValueAt(row, column) : nullptr;
    if (!v) {
        out.setEmptyChar(0);
        return;
    }
    // Tested before the kinds and types, so a null in a choice, boolean or list column shows the
    // null wording too.
    if (showEmptyText && v->isNull()) {
        emptyValueShown = true;
        GRIDsetText(out, GRIDloadedText(DGRIDtextNull));
        return;
    }
    const int kindOf = columnKind(column);
    const int type = cellType(row, column);
    if (kindOf == DGRIDkindChoice || kindOf == DGRIDkindChoiceFrom0) {
        lsthandle choices;
        bool ok = false;
        const int32_t line = v->getLongConv(ok) + (kindOf == DGRIDkindChoiceFrom0 ? 1 : 0);
        fldval chosen;
        if (columnChoices(column, choices) && ok && line >= 1 && line <= choices.rowCnt())
            choices.getColVal(line, 1, fftChar, 0, chosen);
        // A value that matches no line, or a choice list that cannot be found, leaves the cell
        // blank.
        GRIDsetText(out, chosen.isNull() ? std::string() : GRIDtextOf(chosen));
        return;
    }
    switch (type) {
    // Whatever is not fvbYes shows as the false text.
    case fftBool: GRIDsetText(out, GRIDloadedText(v->getBool() == fvbYes ? DGRIDtextTrue : DGRIDtextFalse)); return;
    case fftList: {
        qlist* l = v->getList(false, true, false);
        if (!l || l->rowCount() == 0) {
            GRIDsetText(out, GRIDloadedText(DGRIDtextEmptyList));
            return;
        }
        // What the cell's drop list shows closed: its current line's first column (line 1 when
        // none is current), unless that is a list itself.
        lsthandle cells(l);
        const int32_t current = cells.getCurRow() >= 1 ? cells.getCurRow() : 1;
        fldval* first = cells.getColValRef(current, 1, false);
        if (!first || first->type() == fftList) {
            GRIDsetText(out, GRIDloadedText(DGRIDtextList));
            return;
        }
        fldval shown;
        cells.getColVal(current, 1, fftChar, 0, shown);
        GRIDsetText(out, shown.isNull() ? std::string() : GRIDtextOf(shown));
        return;
    }
    default: break;
    }
    // A null number or date stays blank here and never reaches the conversion to text below.
    // Character values go on, because their conversion needs no such care.
    if (v->isNull() && type != fftChar) {
        out.setEmptyChar(0);
        return;
    }
    int32_t line = 0;
    int n = 0;
    // cellValueAt has already found this cell inside the list, so the answer needs no test; the
    // call only fetches the line and column again.
    listCellOf(row, column, line, n);
    list.getColVal(line, n, fftChar, 0, out);
    str255 text;
    out.getChar(text);
    out.setChar(text, 0);
}

// ---- the editor

void flddatagrid::chooseEditor()
{
    // The flags are cleared together, because a null cell leaves right below. Such a cell is
    // edited as plain text even in a picture or drop list column, and none of the other flags may
    // survive from the previous cell.
    editorReadOnly = emptyValueCurrent = usesDropList = usesCombo = usesPicture = false;
    fldval* v = cellValueAt(currentRow, currentColumn);
    if (showEmptyText && v && v->isNull()) {
        emptyValueCurrent = true;
        return;
    }
    // Each special editor needs both its field and a value, so a cell outside the list falls back
    // to the text editor.
    usesDropList = dropEditor && v && choosesFromList(currentRow, currentColumn);
    usesCombo = comboEditor && v && columnKind(currentColumn) == DGRIDkindCombo;
    const int type = cellType(currentRow, currentColumn);
    const int kindOf = columnKind(currentColumn);
    usesPicture = pictureEditor && v && (kindOf == DGRIDkindIcon || (kindOf == DGRIDkindByType && type == fftPicture));
    // A list cell's drop list chooses its current line; a binary value's only shows its text.
    const bool choosesLine = usesDropList && type == fftList;
    // In a column without a kind of its own, a binary value is read-only, while a picture in the
    // picture editor and a list in the drop list are not. Icon columns are read-only whatever
    // their type.
    editorReadOnly = (kindOf == DGRIDkindByType && readOnlyType(type) && !usesPicture && !choosesLine) || kindOf == DGRIDkindIcon;
}

void flddatagrid::updateEditorState()
{
    if (!editor)
        return;
    // Has to come first: the flags it sets decide below which editors are closed and which of them
    // load the cell.
    chooseEditor();
    fldstrgrid::updateEditorState();
    // A cell is closed by its type or by a column marked as not editable; either reason disables
    // all of its editors.
    bool closed = editorReadOnly;
    if (columnDefinitions)
        if (const gridsize* s = GRIDspecFind(columnItems, currentColumn - 1); s && !s->editable)
            closed = true;
    if (closed && !FLDisDisabled(editor)) {
        FLDsetDisabled(editor, true);
        FLDtextSpec spec = textSpec;
        spec.colour = GRIDgreyText;
        FLDsetTextSpec(editor, spec);
    } else if (emptyValueCurrent) {
        FLDtextSpec spec = textSpec;
        spec.colour = GRIDcurrentRowText;
        FLDsetTextSpec(editor, spec);
    }
    editor->invalidateRect(nullptr);
    // These editors are disabled and enabled on each update, with the grid itself counted in. Only
    // one chosen for this cell loads its value, so the others may still hold an earlier cell's.
    if (dropEditor) {
        FLDsetDisabled(dropEditor, closed || FLDisDisabled(this));
        if (usesDropList)
            loadDropEditor();
    }
    if (comboEditor) {
        FLDsetDisabled(comboEditor, closed || FLDisDisabled(this));
        if (usesCombo)
            loadComboEditor();
    }
    if (pictureEditor) {
        FLDsetDisabled(pictureEditor, closed || FLDisDisabled(this));
        if (usesPicture)
            loadPictureEditor();
    }
}

// Answers whether the editor's content gives a value for the current cell, and writes it only when
// store is true; with false it is a mere test. It relies on the flags of the last chooseEditor, so
// the current cell must not have moved since.
bool flddatagrid::storeEditorValue(bool store)
{
    if (usesPicture && pictureEditor) {
        // An icon column's value is the icon's id, which no editing changes.
        if (FLDisDisabled(pictureEditor) || pictureEditor->iconId || columnKind(currentColumn) == DGRIDkindIcon)
            return false;
        if (store) {
            fldval picture;
            // The bytes come from the picture editor's painter, not from cellValue.
            picture.setData(fftPicture, pictureEditor->painter.picture.data(), pictureEditor->painter.picture.length(), 0);
            putCellValue(currentRow, currentColumn, picture);
        }
        return true;
    }
    if (usesDropList && dropEditor && listsByDropList && cellType(currentRow, currentColumn) == fftList &&
        columnKind(currentColumn) == DGRIDkindByType) {
        // The chosen line becomes the cell list's current line; its columns stay as they are.
        fldval* v = cellValueAt(currentRow, currentColumn);
        qlist* inner = v ? v->getList(false, true, false) : nullptr;
        std::string text;
        const int32_t chosen = dropEditor->currentLineText(text);
        // A cancelled drop list or one without a chosen line stores nothing.
        if (!inner || FLDisDisabled(dropEditor) || dropEditor->cancelled || chosen < 1)
            return false;
        lsthandle cells(inner);
        // Choosing the line that is already current counts as no change and answers false.
        if (chosen > cells.rowCnt() || chosen == cells.getCurRow())
            return false;
        if (store)
            cells.setCurRow(chosen);
        return true;
    }
    if (!editor || FLDisDisabled(editor))
        return false;
    // The text is read from cellValue and not from the editor, so takeEditorText has to run first,
    // as commit does.
    const std::string typed = GRIDtextOf(cellValue);
    const int type = cellType(currentRow, currentColumn);
    const int kindOf = columnKind(currentColumn);
    fldval value;
    // Applies only when the cell was null to begin with and its wording was left as it is. The
    // same words typed into another cell are taken as ordinary text.
    if (emptyValueCurrent && typed == GRIDloadedText(DGRIDtextNull)) {
        value.setEmptyChar(0);
    } else if (kindOf == DGRIDkindChoice || kindOf == DGRIDkindChoiceFrom0) {
        // The typed text must name a line of the choice list.
        lsthandle choices;
        if (!columnChoices(currentColumn, choices))
            return false;
        int32_t found = 0;
        // The first match ends the search, so of two equal choices the upper line is taken. Case
        // is ignored.
        for (int32_t line = 1; line <= choices.rowCnt() && !found; ++line) {
            fldval c;
            choices.getColVal(line, 1, fftChar, 0, c);
            if (sameText(GRIDtextOf(c), typed))
                found = line;
        }
        if (!found)
            return false;
        value.setLong(found - (kindOf == DGRIDkindChoiceFrom0 ? 1 : 0));
    } else if (type == fftBool) {
        // Only the two loaded words are accepted, in any case; another text, such as "1", gives no
        // value.
        if (sameText(typed, GRIDloadedText(DGRIDtextTrue)))
            value.setBool(fvbYes, 0);
        else if (sameText(typed, GRIDloadedText(DGRIDtextFalse)))
            value.setBool(fvbNo, 0);
        else
            return false;
    } else if (kindOf == DGRIDkindCombo && type != 0 && !readOnlyType(type)) {
        // The combo's text, typed or chosen.
        GRIDsetText(value, typed);
    } else if (kindOf != DGRIDkindByType || readOnlyType(type) || type == 0) {
        // What ends here gives no value: a type the text editor cannot write, a cell without a
        // list column, or a kind not handled above.
        return false;
    } else {
        // Handed on as characters, whatever the column's type is.
        GRIDsetText(value, typed);
    }
    if (store)
        putCellValue(currentRow, currentColumn, value);
    return true;
}

// ---- the editor protocol and its events

void flddatagrid::takeEditorText()
{
    // A shown icon is not a picture value, so while iconId is set the text branch is taken.
    if (usesPicture && pictureEditor && !pictureEditor->iconId)
        cellValue.setData(fftPicture, pictureEditor->painter.picture.data(), pictureEditor->painter.picture.length(), 0);
    else
        GRIDsetText(cellValue, editorText());
}

intptr_t flddatagrid::cellEntered()
{
    // The editor is chosen before the event goes out, so the flags already describe the new cell
    // while the event is handled.
    chooseEditor();
    // Events count without the fixed rows and columns: with one of each, the cell at grid row 4,
    // column 3 is announced as row 3, column 2.
    return announceCellEntered(currentColumn - fixedColumns, currentRow - fixedRows);
}

intptr_t flddatagrid::commit()
{
    syncFromList(false);
    // Answers 1 when there is nothing to commit, so that the focus or the current cell may move
    // on; 0 is kept for a refusal.
    if (!editor || !editor->holdsCell || cellChangeDepth != 0 || FLDisDisabled(this) || !FLDacceptsInput(this))
        return 1;
    // Has to precede the event, which passes cellValue as its value parameter, and the storing,
    // which reads the text from it.
    takeEditorText();
    if (isLive() && created) {
        fldval c, r;
        c.setLong(currentColumn - fixedColumns);
        r.setLong(currentRow - fixedRows);
        const uint32_t serial = serialNumber;
        const bool accepted =
            FLDsendEventWithParams(this, GRIDevCellStoring, {{GRIDparColumn, &c}, {GRIDparRow, &r}, {GRIDparValue, &cellValue}});
        // The event can destroy the grid, so its serial is tested first and no member is touched
        // if it is gone. A refused event also ends here, before anything is written to the list.
        if (!FLDisSame(this, serial) || !accepted)
            return 0;
    }
    // A text that gives no value for the column leaves the cell as it was.
    if (list.list())
        storeEditorValue(true);
    invalidateCell(currentRow, currentColumn, false);
    return 1;
}

// Serves two questions. For GRIDaskMayMove, 1 lets the move go on and 0 stops it. The other code
// only gets the pending cell recorded and is answered with 0.
intptr_t flddatagrid::mayLeave(int code, GRIDcellTarget* target)
{
    if (!isLive() || FLDisDisabled(this) || !FLDacceptsInput(this))
        return code == GRIDaskMayMove ? 1 : 0;
    // Without a target the question is about the current cell. The pending cell is kept in the
    // grid, not just in this call.
    pendingColumn = target ? target->column : currentColumn;
    pendingRow = target ? target->row : currentRow;
    // It is the column of the pending cell that counts here: when it is not editable, the move is
    // allowed without an event.
    if (columnDefinitions)
        if (const gridsize* s = GRIDspecFind(columnItems, pendingColumn - 1); s && !s->editable)
            return code == GRIDaskMayMove ? 1 : 0;
    if (code != GRIDaskMayMove)
        return 0;
    fldval c, r;
    c.setLong(pendingColumn - fixedColumns);
    r.setLong(pendingRow - fixedRows);
    return FLDsendEventWithParams(this, GRIDevCellLeaving, {{GRIDparColumn, &c}, {GRIDparRow, &r}}) ? 1 : 0;
}

intptr_t flddatagrid::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // A press on the grid in a design: the column under the pointer becomes the design column, and
    // the design layer goes on to select the grid.
    if (message == FLDmDesign && wp == uintptr_t(FLDMODleftClick) && inDesign())
        chooseDesignColumnAtPointer();
    if (message == FLDmColours || message == FLDmTextSpec) {
        // The drop list and the combo look like the text editor.
        const intptr_t answer = fldstrgrid::eventProc(win, message, wp, lp, flag);
        // The base has handled the message by now, so what is copied are the grid's own settings
        // after its handling. Any of the three editors may be missing.
        for (fldbasic* e : {static_cast<fldbasic*>(dropEditor), static_cast<fldbasic*>(comboEditor),
                            static_cast<fldbasic*>(pictureEditor)}) {
            if (!e)
                continue;
            if (message == FLDmColours)
                FLDsetColours(e, pattern, background, foreground);
            else
                FLDsetTextSpec(e, textSpec);
            e->invalidateRect(nullptr);
        }
        return answer;
    }
    // The edit commands of the focused grid act on the picture of a picture cell.
    if (message == FLDmEditCommand && wp == LSTeditKind && usesPicture && pictureEditor && !inDesign()) {
        // Only a command that changed something can alter the picture's height, so the rows are
        // fitted again just in that case.
        const bool acted = pictureEditor->editCommand(int(lp));
        if (acted && autoRowHeights)
            fitRowHeights();
        return acted ? 1 : 0;
    }
    if (message == GRIDmOwner) {
        // These are the questions put to the grid as the owner of its cells. A code not listed
        // here falls through to the string grid.
        switch (int(wp)) {
        case GRIDaskCellChanged: return cellEntered();
        case GRIDaskCommit: return commit();
        case GRIDaskMayMove:
        case GRIDaskMakeLeaveEvent: return mayLeave(int(wp), reinterpret_cast<GRIDcellTarget*>(lp));
        default: break;
        }
    }
    return fldstrgrid::eventProc(win, message, wp, lp, flag);
}

// ---- hot and reload

bool flddatagrid::addFirstRow()
{
    // The header row is no list line: an empty list that appends rows gets its first data line
    // only, with its event.
    if (fixedRows > 0 && list.list() && list.rowCnt() == 0) {
        if (!isLive() || FLDisDisabled(this) || !appendRows)
            return false;
        // Appending a row sends an event that can destroy the grid, so success is reported only
        // while it is still the same one.
        const uint32_t serial = serialNumber;
        return appendRow(nullptr, true) && FLDisSame(this, serial);
    }
    return fldstrgrid::addFirstRow();
}

void flddatagrid::refreshData(bool redraw)
{
    (void)redraw;
    // Hidden before the list is read again, so that the editor does not stay over a cell whose
    // line may have moved or gone.
    hideEditor();
    refreshFromList();
    if (inDesign() || !isLive())
        return;
    if (!dataRef.isNull()) {
        columnCount = listColumnCount();
        // Sizes and colours in the row records belong to the lines shown before, so they are
        // dropped rather than applied to whatever lines now stand there.
        rowItems.clear();
        // The header row cannot be the current one: with one fixed row, a current row of 1 becomes
        // 2 as soon as there is a data row.
        if (currentRow <= fixedRows && rowCount > fixedRows)
            currentRow = fixedRows + 1;
    }
    // The search below starts from the current cell, so that cell is brought inside the grid
    // first.
    clampCurrent();
    // The first enabled cell from the current one on, as Tab would find it.
    for (int64_t steps = int64_t(rowCount) * columnCount; steps > 0 && !cellClickable(currentRow, currentColumn);
         --steps) {
        // With 3 columns, one of them fixed, the search goes from row 2, column 3 to row 3, column
        // 2, and from the last row back to the first data row. It takes at most rowCount times
        // columnCount steps, so it ends even when no cell is enabled.
        if (++currentColumn > columnCount) {
            currentColumn = fixedColumns + 1;
            if (++currentRow > rowCount)
                currentRow = fixedRows + 1;
        }
    }
    // The order matters from here on: the editor is chosen for the cell just found and then
    // loaded, and the row heights are fitted before the panes and scroll ranges are worked out
    // from them.
    chooseEditor();
    loadSizes(columnCount, rowCount);
    invalidateRect(nullptr);
    loadEditor();
    fitRowHeights();
    updateEditorState();
    layoutPanes();
    updateScrollRanges();
    redrawAll(false);
    repaintCell(currentRow, currentColumn);
}

bool flddatagrid::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    // The data grid's own attributes are tried first; the string grid is asked only about what
    // they answer with false.
    return GRIDdataGridAttribute(*this, id, op, value, result, params) ||
           fldstrgrid::attribute(id, op, value, result, params);
}
