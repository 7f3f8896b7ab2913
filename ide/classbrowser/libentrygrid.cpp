// The library entry grid and its cell editor; see libentrygrid.h.
//
// The grid is a string grid whose cells are not kept in its list: the texts come from the nine
// entries (getCellText), and its editor, made when the string grid asks whether it may edit, is
// the grid's own LIBentryGridEditor. The string grid loads the editor through getCellText and
// commits through message 1025 part 2, which lands the typed text in the entry here.
#include "ide/classbrowser/libentrygrid.h"

#include "core/texts.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/gridnums.h"
#include "listfields/gridvalues.h"
#include "values/fldval.h"

namespace {

constexpr int32_t headingRow = 1, firstEntryRow = 2, entryColumn = 2;
constexpr int32_t entryColumnWidth = 54;

void setText(fldval& out, const std::string& s) { out.setCharData(STRtagOs, s.data(), int32_t(s.size()), 0); }

std::string textOf(int number)
{
    str255 t;
    RESloadString(number, t);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

bool libraryOpen(const tqappfile* library) { return library && APPlibIsOpen(library); }

}  // namespace

// ---- the editor

LIBentryGridEditor::LIBentryGridEditor(const FLDCREATE* record, LIBentryGrid* grid) : fldgridedit(record, grid)
{
    setMaxLength(LIBentryLength);
}

LIBentryGrid* LIBentryGridEditor::entryGrid() const { return static_cast<LIBentryGrid*>(owner()); }

bool LIBentryGridEditor::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (event.code == FLDevForward && !event.followUp)
        if (LIBentryGrid* g = entryGrid(); g && !g->commitEntry()) {
            result = &EVTemptyEvent;
            return true;
        }
    return fldgridedit::sendEventToOwner(event, result);
}

// ---- the grid

LIBentryGrid::LIBentryGrid(const FLDCREATE* record, tqappfile* lib) : fldstrgrid(record), library(lib)
{
    columnCount = 2;
    fixedColumns = 1;
    rowCount = 10;
    fixedRows = 1;
    currentColumn = entryColumn;
    currentRow = firstEntryRow;
    defaultColumnWidth = entryColumnWidth;
    if (!libraryOpen(library))
        return;
    for (int i = 0; i < LIBentryCount; ++i)
        library->getPasswordName(i, entries[size_t(i)]);
}

void LIBentryGrid::createWindow(FLDCREATE& record)
{
    fldstrgrid::createWindow(record);
    rowCount = 10;
    editable = true;
}

void LIBentryGrid::makeEditor()
{
    if (editor || inDesign())
        return;
    FLDCREATE rec = cellEditorRecord(FLDkindMultiLine);
    auto* e = new LIBentryGridEditor(&rec, this);
    e->setDefaults();
    e->setMaxLength(LIBentryLength);
    e->passwordChar = '*';
    e->passwordChanged();
    // The data grid's editor wraps.
    setUpCellEditor(e, rec, kind != GRIDdataGridKind);
    editor = e;
    loadEntry();
}

void LIBentryGrid::loadEntry()
{
    if (!editor)
        return;
    fldval v;
    getCellText(currentRow, currentColumn, v);
    editor->putText(GRIDtextOf(v));
    editor->holdsCell = true;
    editor->setSelection(0, EDmaxLength);
    editor->hScroll = 0;
    editor->invalidateRect(nullptr);
}

LIBentryGridEditor* LIBentryGrid::entryEditor() const { return static_cast<LIBentryGridEditor*>(editor); }

std::string LIBentryGrid::entry(int i) const
{
    if (i < 0 || i >= LIBentryCount)
        return {};
    str15 e = entries[size_t(i)];
    return std::string(e.cstring(STRtagOs), size_t(e.length()));
}

void LIBentryGrid::getCellText(int32_t row, int32_t column, fldval& out)
{
    if (row == headingRow) {
        setText(out, column == 1             ? textOf(LIBentryTextHeading1)
                     : column == entryColumn ? textOf(LIBentryTextHeading2)
                                             : "");
        return;
    }
    const int i = row - firstEntryRow;
    if (i < 0 || i >= LIBentryCount || column < 1 || column > entryColumn) {
        out.setEmptyChar(0);
        return;
    }
    if (column == 1) {
        setText(out, i == 0 ? textOf(LIBentryTextMaster) : std::to_string(i));
        return;
    }
    std::string text = entry(i);
    // The cell being edited shows what is typed.
    if (painting && editor && editor->holdsCell && row == currentRow && column == currentColumn &&
        (editor->stateFlags & FLDsHot))
        text = editor->str();
    // The entries are passwords: what was typed is drawn as stars only (the library's mark of a
    // set entry is stars already).
    if (painting && (changed[size_t(i)] || text != entry(i)))
        text.assign(text.size(), '*');
    setText(out, text);
}

void LIBentryGrid::paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip)
{
    painting = true;
    fldstrgrid::paintCell(dc, r, row, column, skip);
    painting = false;
}

std::string LIBentryGrid::drawnText(int32_t row, int32_t column)
{
    fldval v;
    painting = true;
    getCellText(row, column, v);
    painting = false;
    return GRIDtextOf(v);
}

bool LIBentryGrid::commitEntry()
{
    if (!editable || !editor || !editor->holdsCell || currentColumn != entryColumn)
        return true;
    const int i = currentRow - firstEntryRow;
    if (i < 0 || i >= LIBentryCount)
        return true;
    std::string typed = editor->str();
    if (typed.size() > size_t(LIBentryLength))
        typed.resize(size_t(LIBentryLength));
    if (typed == entry(i))
        return true;
    entries[size_t(i)].set(typed.data(), int(typed.size()), STRtagOs);
    changed[size_t(i)] = true;
    return true;
}

int LIBentryGrid::storeEntries()
{
    if (!libraryOpen(library))
        return 0;
    int first = 0;
    for (int i = 0; i < LIBentryCount; ++i) {
        if (!changed[size_t(i)])
            continue;
        const int error = library->setPasswordName(i, entries[size_t(i)]);
        if (error && !first)
            first = error;
        if (!error)
            changed[size_t(i)] = false;
    }
    return first;
}

intptr_t LIBentryGrid::answerOwner(int code, void* record, os::Win win, intptr_t lp)
{
    switch (code) {
    case GRIDaskMayEdit:
        // The editor is the grid's own: the string grid makes none.
        makeEditor();
        return 0;
    case GRIDaskCellChanged: {
        const intptr_t r = fldstrgrid::eventProc(win, GRIDmOwner, uintptr_t(code), lp, 0);
        if (editable && editor && FLDisField(editor) && (stateFlags & FLDsHot) && !(editor->stateFlags & FLDsHot))
            editor->becomeHot();
        return r;
    }
    case GRIDaskCommit: {
        // The methods may refuse the text (event 52) before it reaches the entry.
        const uint32_t serial = serialNumber;
        if (!fldstrgrid::eventProc(win, GRIDmOwner, uintptr_t(code), lp, 0) || !FLDisSame(this, serial))
            return 0;
        return commitEntry() ? 1 : 0;
    }
    default: (void)record; return fldstrgrid::eventProc(win, GRIDmOwner, uintptr_t(code), lp, 0);
    }
}

intptr_t LIBentryGrid::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == GRIDmOwner)
        return answerOwner(int(wp), reinterpret_cast<void*>(lp), win, lp);
    return fldstrgrid::eventProc(win, message, wp, lp, flag);
}
