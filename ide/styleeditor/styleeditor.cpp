// The style editor: see styleeditor.h.
//
// The grid keeps no cells of its own: getCellText reads the library's live style table, so a
// change made anywhere (the inspector, a method) shows at the next paint. The grid's own cell
// editor is made when the string grid asks whether it may edit; moving off a cell asks
// commitCell, which takes the typed name or text into the table.
#include "ide/styleeditor/styleeditor.h"

#include <algorithm>
#include <new>

#include "calc/constants.h"
#include "core/command.h"
#include "core/config.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/contextmenu.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/styletable.h"
#include "fields/styletableitems.h"
#include "fields/tree.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "library/classref.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/gridnums.h"
#include "listfields/gridvalues.h"
#include "listfields/listbase.h"
#include "menus/menucommands.h"
#include "notation/item.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"

namespace {

// Edits a library's styles and platforms in a dialog: a grid of styles, a list of platforms, and
// the property inspector following the current style and platform. Questions from the string grid
// arrive in eventProc; commitCell writes to the table, fillGrid redraws from it, and
// updateInspector points the inspector at the result. Edits take effect at once, so the editor
// copies the lists and counters when it is built, and close puts them back on Cancel.
// STYLEopenEditor therefore loads the table before it builds the editor. A second window removes
// single properties. The closing flag stops a window on its way out from being used again.
constexpr int32_t headingRow = 1, firstStyleRow = 2;
// Grid rows and columns count from 1 and row 1 is the heading, so a style's grid row is its table
// row plus 1: style 1 stands in grid row 2.
constexpr int32_t numberColumn = 1, nameColumn = 2, textColumn = 3;
// Platform numbers 1 to 4 are built in and cannot be deleted; a higher number belongs to a
// platform from the table's own list, and 0 stands for all platforms.
constexpr int32_t builtinPlatforms = 4;
constexpr int firstPlatformConst = 650, lastPlatformConst = 654;
constexpr int kindLibrary = 13;
const char* const stylesClassName = "#STYLES";

// Converts the caller's string in place, which is why it takes a reference that is not const:
// after the call s itself is in the internal character set.
std::string plain(strxxx& s)
{
    s.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}


// A text with its "$" replaced.
std::string withName(int n, const std::string& name)
{
    std::string t = REStext(n);
    // The first "$" is replaced and the result is not scanned again, so a "$" inside the name
    // stays as it is. A text without "$" comes back unchanged.
    if (size_t at = t.find('$'); at != std::string::npos)
        t.replace(at, 1, name);
    return t;
}

void setText(fldval& out, const std::string& s) { out.setCharData(STRtagInternal, s.data(), int32_t(s.size()), 0); }

// Strips spaces at both ends, not tabs or other white space. For "  Big head " the first kept
// index is 2 and the last 9, so 8 characters remain: "Big head". A string of spaces alone gives an
// empty one, which commitCell then refuses as a name.
std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool libraryOpen(const tqappfile* library) { return library && APPlibIsOpen(library); }

// Gives null once the library is closed, so callers ask for the table afresh in each method and
// test the result instead of keeping the pointer.
fldstyletable* tableOf(tqappfile* library) { return libraryOpen(library) ? &STYLEtable(*library) : nullptr; }

void refused(const std::string&) { MSGokText(STYLEtxtNameRefused, true); }

// The open editors, without ownership: STYLEopenEditor adds an editor once its dialog exists, and
// the destructor takes it out. Being a static inside the function, the list is made at first use.
std::vector<fldstyleeditor*>& editors()
{
    static std::vector<fldstyleeditor*> open;
    return open;
}

// The record is built on the first call and kept in a static, so the pointer handed to the base
// class stays valid after the constructor has run.
const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = STYLEeditorId;
        return c;
    }();
    return &r;
}

// The name of a built-in platform: the catalogue constant whose value is the number less 1.
std::string builtinPlatformName(int32_t number)
{
    int16_t id = 0;
    str255 name;
    // Platform 1 is looked up as value 0, platform 4 as value 3. When no constant matches, or it
    // has no name, the bare number serves as the name, so the line in the platform list is not
    // blank.
    if (CALCfindConstByValue(firstPlatformConst, lastPlatformConst, number - 1, id) && CALCgetConstName(id, name) > 0)
        return plain(name);
    return std::to_string(number);
}

// "#STYLES" is locked against this user's changes.
bool stylesLocked(tqappfile* library, int32_t number)
{
    // Without a "#STYLES" class there is nothing to be locked, so number 0, which stylesClassOf
    // gives when the class is not found, counts as open to changes.
    if (!number)
        return false;
    CLASSREF ref{library, number};
    return CLASSREF::isReadOnly(ref) || FMTcheckChange(ref) != 0;
}

int32_t stylesClassOf(tqappfile* library)
{
    int32_t number = 0;
    int kind = 0;
    str255 name(stylesClassName, STRtagInternal);
    return library->findClassByName(name, number, kind, true, true) ? number : 0;
}

}  // namespace

// ---- the cell editor

fldstylecelleditor::fldstylecelleditor(const FLDCREATE* record, fldstylegrid* g) : fldgridedit(record, g) {}

fldstylegrid* fldstylecelleditor::styleGrid() const { return static_cast<fldstylegrid*>(owner()); }

// A forward event that would leave the cell first has its text committed, with the current cell as
// the target. If commitCell refuses, the event is replaced by the empty one and reported as
// handled, so the focus stays where the name can be corrected. Follow-up events skip this, so the
// same text is not committed a second time.
bool fldstylecelleditor::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (event.code == FLDevForward && !event.followUp)
        if (fldstylegrid* g = styleGrid(); g && !g->commitCell(g->currentRow, g->currentColumn)) {
            result = &EVTemptyEvent;
            return true;
        }
    return fldgridedit::sendEventToOwner(event, result);
}

// ---- the grid

fldstylegrid::fldstylegrid(const FLDCREATE* record, fldstyleeditor* e) : fldstrgrid(record), owner(e)
{
    columnCount = 3;
    fixedColumns = 1;
    fixedRows = 1;
    currentColumn = nameColumn;
    // With no styles in the table, row 2 is the empty last row, so the current cell is valid even
    // then.
    currentRow = firstStyleRow;
    highlightCurrentRow = true;
    rowCount = listRowCount();
}

void fldstylegrid::createWindow(FLDCREATE& record)
{
    fldstrgrid::createWindow(record);
    // fillGrid looks at this flag before it touches scroll ranges or redraws, because it can be
    // called on a grid whose window does not exist yet.
    windowCreated = true;
    rowCount = listRowCount();
    // Width calls count columns from 0, unlike currentColumn: index 0 is the number column and
    // index 1 the name column.
    setColumnWidth(0, STYLEnumberWidth, false);
    setColumnWidth(1, STYLEnameWidth, false);
    defaultColumnWidth = 1;
}

// One row for the heading and one empty row at the end, where a new style is typed, are added to
// the styles. Five styles make 7 rows, and a missing or closed table makes 2.
int32_t fldstylegrid::listRowCount()
{
    fldstyletable* t = owner ? tableOf(owner->library) : nullptr;
    return (t ? t->styleCount() : 0) + 2;
}

// Turns a grid row into a table row, or 0 when the row holds no style. With 3 styles, grid rows 2
// to 4 give 1 to 3, while the heading, row 5 (the empty one) and anything beyond give 0. Callers
// use 0 as their test for "no style here".
int32_t fldstylegrid::styleRowOf(int32_t gridRow) const
{
    fldstyletable* t = owner ? tableOf(owner->library) : nullptr;
    const int32_t row = gridRow - 1;
    return t && gridRow >= firstStyleRow && row <= t->styleCount() ? row : 0;
}

void fldstylegrid::getCellText(int32_t row, int32_t column, fldval& out)
{
    if (row == headingRow) {
        std::string heading;
        if (column == nameColumn)
            heading = REStext(STYLEtxtNameHeading);
        else if (column == textColumn) {
            heading = REStext(STYLEtxtTextHeading);
            // Drops the last three bytes of the heading text. The length test matters because the
            // size is unsigned: subtracting 3 from a shorter text would wrap round to a huge size.
            heading.resize(heading.size() > 3 ? heading.size() - 3 : 0);
        }
        setText(out, heading);
        return;
    }
    const int32_t style = styleRowOf(row);
    fldstyletable* t = owner ? tableOf(owner->library) : nullptr;
    std::string text;
    if (style && t) {
        if (column == numberColumn)
            text = std::to_string(style);
        else if (column == nameColumn || column == textColumn)
            t->getStyleText(style, column == nameColumn ? STYLEcolName : STYLEcolText, text);
    }
    // Rows without a style and columns other than the three come here with an empty text, so out
    // is set in every case.
    setText(out, text);
}

void fldstylegrid::makeEditor()
{
    // One editor serves the whole grid and is reloaded for each cell, so a second request finds it
    // and returns. At design time none is made.
    if (editor || inDesign())
        return;
    FLDCREATE rec = cellEditorRecord(FLDkindMultiLine);
    auto* e = new fldstylecelleditor(&rec, this);
    e->setDefaults();
    setUpCellEditor(e, rec, true);
    // Must be set before loadEditor, which does nothing to the cell text while editor is null.
    editor = e;
    loadEditor();
}

void fldstylegrid::loadEditor()
{
    if (editor) {
        fldval v;
        // The empty last row starts empty: a new style's name is typed there.
        if (styleRowOf(currentRow) || currentRow == headingRow)
            getCellText(currentRow, currentColumn, v);
        else
            v.setEmptyChar(0);
        const std::string text = GRIDtextOf(v);
        editor->putText(text);
        // Marks the text as belonging to the current cell. commitCell writes nothing unless this
        // is set.
        editor->holdsCell = true;
        // The whole text is selected, so typing replaces it.
        editor->setSelection(0, EDmaxLength);
        editor->hScroll = 0;
        editor->invalidateRect(nullptr);
    }
    // Runs even when there is no cell editor, as the inspector has to follow the current row in
    // that case too.
    if (owner)
        owner->updateInspector(0);
}

void fldstylegrid::focusEditor()
{
    if (editor && FLDisField(editor))
        FLDsetFocusField(editor);
    else
        FLDsetFocusField(this);
}

// Takes the typed text into the table and answers whether the grid may move to the new cell. False
// keeps the user where they are. With no table or a read-only editor there is nothing to write,
// and every move is allowed.
bool fldstylegrid::commitCell(int32_t newRow, int32_t newColumn)
{
    fldstyletable* t = owner ? tableOf(owner->library) : nullptr;
    if (!t || (owner && owner->readOnly))
        return true;
    // Counted before any change, because it has to tell whether the current row was the empty one
    // when the text was typed.
    const int32_t lastRow = listRowCount();
    const int32_t style = styleRowOf(currentRow);
    if (editor && editor->holdsCell) {
        const std::string typed = editor->str();
        if (currentColumn == textColumn && style) {
            std::string old;
            t->getStyleText(style, STYLEcolText, old);
            // An unchanged text is left alone, so merely passing through a cell causes no save and
            // no repaint.
            if (typed != old) {
                t->upgradeColumns();
                fldval v;
                // At most the first 255 bytes of the text are stored.
                setText(v, typed.substr(0, 255));
                t->styles->putColVal(style, STYLEcolText, v);
                STYLEsave(*owner->library);
                invalidateCell(currentRow, currentColumn, false);
            }
        } else if (currentColumn == nameColumn && !typed.empty()) {
            const std::string name = trimmed(typed);
            if (!style && currentRow == lastRow) {
                // A name another style has is refused here too: nothing would tell the user
                // that no style was added.
                if (name.empty() || t->findStyleByName(name)) {
                    refused(name);
                    return false;
                }
                int32_t row = 0;
                t->addStyle(name, row, true);
                // The new style changes the row count, so the grid is refilled before the count is
                // taken again below.
                owner->fillGrid(false);
            } else if (style) {
                std::string old;
                t->getStyleText(style, STYLEcolName, old);
                if (name != old) {
                    if (name.empty() || !t->renameStyle(style, name)) {
                        refused(name);
                        return false;
                    }
                    STYLEsave(*owner->library);
                    // Fields using the style have to hear of the new name; the text column above
                    // is saved without such a notice.
                    STYLEbroadcastChange(*owner->library, 0, false);
                    invalidateCell(currentRow, currentColumn, false);
                }
            }
        }
    }
    // Column 3 of the empty row is no style's text.
    const int32_t rowsNow = listRowCount();
    if (newRow == rowsNow && newColumn == textColumn)
        return false;
    // The current row is drawn highlighted, so both the row left and the row entered need
    // painting. A move within one row does not.
    if (newRow != currentRow) {
        invalidateRow(currentRow, false);
        invalidateRow(newRow, false);
    }
    return true;
}

// Opens the menu for the style under the point and returns false when no menu was shown. The point
// (-1, -1) means no position was given: the current row is used and the menu opens at the current
// cell.
bool fldstylegrid::contextMenu(os::Win win, qpoint at)
{
    if (!owner || owner->readOnly)
        return false;
    int32_t row = currentRow, column = 0;
    if (at.x != -1 || at.y != -1) {
        row = 0;
        // The row numbers are drawn in a pane of their own, with its own coordinates, so the hit
        // test depends on which window was pressed. A miss leaves row 0, which styleRowOf turns
        // into "no style".
        if (win == leftPane)
            row = headerCellAt(win, at);
        else if (!cellAt(at, column, row))
            row = 0;
    }
    const int32_t style = styleRowOf(row);
    fldstyletable* t = tableOf(owner->library);
    if (!style || !t)
        return false;
    std::string name;
    t->getStyleText(style, STYLEcolName, name);
    const std::vector<FLDpopupLine> lines = {{withName(STYLEtxtMenuDelete, name)},
                                             {withName(STYLEtxtMenuProperties, name)},
                                             {withName(STYLEtxtMenuDuplicate, name)}};
    if (at.x == -1 && at.y == -1) {
        qrect r;
        currentCellRect(r);
        at = qpoint{r.left + 4, r.top + 4};
        // The cell's rectangle is in the coordinates of the field window, so win must be switched
        // along with the point before the mapping below.
        win = fieldWindow;
    }
    WNDmapWindowPoint(win, 0, &at);
    const int32_t chosen = MNUtrackFieldLines(lines, at.x, at.y, at.x, at.y);
    if (chosen >= 1 && chosen <= 3)
        command(STYLEcmdDelete + (chosen - 1), style);
    return true;
}

bool fldstylegrid::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A right press on a style's row, in the cells or in the row numbers, opens its menu.
    if (message == FLDmRightDown && (win == fieldWindow || win == leftPane) && !inDesign()) {
        contextMenu(win, point);
        // The press counts as handled even when it hit no style, so the base grid does not see it.
        return true;
    }
    return fldstrgrid::mouseEvent(win, message, key, point, flag);
}

void fldstylegrid::command(int command, int32_t style)
{
    if (!owner)
        return;
    if (command == STYLEcmdDelete)
        owner->deleteEntry(style, true);
    else if (command == STYLEcmdDuplicate)
        owner->duplicateStyle(style);
    else if (command == STYLEcmdProperties)
        STYLEopenProperties(*owner, style);
}

// Answers the questions the string grid sends to its owner and passes on whatever it does not
// handle. For the question about moving, 1 lets the move go ahead and 0 stops it.
intptr_t fldstylegrid::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmContextMenu && wp == FLDcontextAsked && lp) {
        auto* request = reinterpret_cast<FLDcontextRequest*>(lp);
        return contextMenu(win, request->point) ? FLDcontextShow : FLDcontextStop;
    }
    if (message == GRIDmOwner) {
        switch (int(wp)) {
        case GRIDaskMayEdit: makeEditor(); return 0;
        case GRIDaskLoadEditor: loadEditor(); return 1;
        case GRIDaskMayMove: {
            const auto* target = reinterpret_cast<GRIDcellTarget*>(lp);
            // Without a target the current cell stands in for it, so the typed text is still
            // committed.
            return commitCell(target ? target->row : currentRow, target ? target->column : currentColumn) ? 1 : 0;
        }
        case GRIDaskCommit: return 1;  // taken by the move's question already
        case GRIDaskCellChanged: {
            // The base grid goes first, so that the inspector is updated from the new current row
            // and not from the one just left.
            const intptr_t r = fldstrgrid::eventProc(win, message, wp, lp, flag);
            if (owner)
                owner->updateInspector(0);
            return r;
        }
        default: break;
        }
    }
    return fldstrgrid::eventProc(win, message, wp, lp, flag);
}

// ---- the editor window

fldstyleeditor::fldstyleeditor(tqappfile* lib) : fldDialogWindow(windowRecord()), library(lib)
{
    // These copies are what Cancel goes back to. They are taken before any edit, and they are
    // copies in lists of their own, so later changes to the table do not reach them.
    if (fldstyletable* t = tableOf(library)) {
        if (t->styles) {
            styleCopy = std::make_unique<qlist>();
            styleCopy->copyFrom(*t->styles);
        }
        if (t->platforms) {
            platformCopy = std::make_unique<qlist>();
            platformCopy->copyFrom(*t->platforms);
        }
        nextStyleCopy = t->nextStyle;
        nextPlatformCopy = t->nextPlatform;
    }
    if (libraryOpen(library)) {
        stylesClass = stylesClassOf(library);
        readOnly = stylesLocked(library, stylesClass);
    }
}

fldstyleeditor::~fldstyleeditor()
{
    // The inspector may still be showing a style on behalf of this editor, so it is released
    // before the object goes.
    PRPdetach(this);
    auto& open = editors();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void fldstyleeditor::updateTitle()
{
    if (windowObject && libraryOpen(library))
        XWNDsetTitle(windowObject, str255(STYLEeditorTitle(*library, readOnly).c_str(), STRtagInternal));
}

void fldstyleeditor::setReadOnly(bool on)
{
    readOnly = on;
    updateTitle();
    for (int32_t n : {int32_t(STYLEedGrid), int32_t(STYLEedNewStyle), int32_t(STYLEedDeleteStyle),
                      int32_t(STYLEedNewPlatform), int32_t(STYLEedDeletePlatform)})
        if (fldbasic* f = n == STYLEedGrid ? grid : WNDfieldByNumber(this, n))
            FLDenable(f, !on);
    // The platform list and Cancel stay usable: a locked table can still be looked at.
    if (platformList)
        FLDenable(platformList, true);
    if (fldbasic* cancel = WNDfieldByNumber(this, WNDitemCancelButton))
        FLDenable(cancel, true);
}

// Brings the grid in line with the table after styles were added, deleted or changed. With
// selectFirst it also goes to the first name and takes the focus; otherwise the current row stays,
// unless the list has become too short for it.
void fldstyleeditor::fillGrid(bool selectFirst)
{
    if (!grid)
        return;
    grid->rowCount = grid->listRowCount();
    if (grid->currentRow > grid->rowCount)
        grid->currentRow = grid->rowCount;
    if (selectFirst) {
        grid->currentRow = firstStyleRow;
        grid->currentColumn = nameColumn;
    }
    if (grid->windowCreated) {
        grid->updateScrollRanges();
        grid->redrawAll(false);
    }
    // The cell editor holds a text of its own, which a redraw of the grid does not change, so it
    // is loaded again from the table.
    if (grid->editor && grid->editor->holdsCell)
        grid->loadEditor();
    if (selectFirst)
        grid->focusEditor();
}

// Gives the platform number of the selected line, with 0 for all platforms. No list and no
// selected line also give 0.
int32_t fldstyleeditor::currentPlatform()
{
    if (!platformList)
        return 0;
    const int32_t line = platformList->getCurrentLine();
    return line >= 1 && size_t(line) <= platformOfLine.size() ? platformOfLine[size_t(line - 1)] : 0;
}

void fldstyleeditor::fillPlatforms(bool selectFirst, const std::string& name)
{
    fldstyletable* t = tableOf(library);
    if (!platformList || !t)
        return;
    // Read before the lines are cleared, since it is the selection to go back to.
    int32_t current = platformList->getCurrentLine();
    platformList->clearLines();
    platformOfLine.clear();
    const auto add = [&](const std::string& text, int32_t number) {
        platformList->insertLine(int32_t(platformOfLine.size()) + 1, text);
        platformOfLine.push_back(number);
        if (!name.empty() && text == name)
            current = int32_t(platformOfLine.size());
    };
    add(REStext(STYLEtxtAllPlatforms), 0);
    for (int32_t p = 1; p <= builtinPlatforms; ++p)
        add(builtinPlatformName(p), p);
    for (int32_t row = 1; t->platforms && row <= t->platforms->rowCount(); ++row)
        add(t->getPlatformName(row), t->getPlatformNumber(row));
    if (selectFirst || current < 1)
        current = 1;
    current = std::min<int32_t>(current, int32_t(platformOfLine.size()));
    platformList->setCurrentLine(current, true);
    platformList->invalidateRect(nullptr);
    updateInspector(0);
}

// With an id, tells the inspector that this one property changed. With 0, puts the current style
// into the inspector again, for the platform chosen in the list.
void fldstyleeditor::updateInspector(int id)
{
    fldstyletable* t = tableOf(library);
    if (!t || !platformList || closing)
        return;
    const int32_t platform = currentPlatform();
    if (fldbasic* button = WNDfieldByNumber(this, STYLEedDeletePlatform))
        FLDenable(button, !readOnly && platform > builtinPlatforms);
    if (id) {
        PRPpropertyChanged(id, true);
        return;
    }
    const int32_t style = grid ? grid->styleRowOf(grid->currentRow) : 0;
    // Rows shift when a style is deleted, so the inspector is given the style's number and not its
    // row.
    const int32_t number = style ? t->getStyleLong(style, STYLEcolNumber) : 0;
    PRPgrid* inspector = PRPcurrent();
    if (!number) {
        // On the empty row there is no style to show. The inspector is released just when it is
        // showing this editor, so that one in use by something else is left alone.
        if (inspector && inspector->inspected == this)
            PRPdetach(this);
        return;
    }
    if (!inspector && PRPopenWindow() == 0)
        inspector = PRPcurrent();
    if (!inspector)
        return;
    RECREF ctx;
    ctx.init(library);
    // Platform 0 inspects the style itself, any other number the style's variant for that
    // platform.
    notationitem* item = platform ? NOTnewStyleVariantItem(ctx, library, number, int16_t(platform), nullptr, 0)
                                  : NOTnewStyleItem(ctx, library, number, nullptr, 0);
    // Rows are held while the entry is added and its property ids are set, and are built when
    // PRPresumeRows is called, after the ids are in place.
    PRPholdRows(*inspector, true);
    PRPinspect(ctx, this, 0, item, nullptr, true, false, false);
    if (!inspector->entries.empty())
        inspector->entries.back().ids = STYLEpropertyIdsOfItem(inspector->entries.back().item);
    PRPresumeRows(*inspector);
    // The strip shows the tabs of the rows just built (it showed one empty tab from while they
    // were held), the lines below it.
    PRPwindowChanged();
}

void fldstyleeditor::newEntry(bool isStyle)
{
    fldstyletable* t = tableOf(library);
    if (!t || readOnly)
        return;
    const std::string base = withName(STYLEtxtNewName, REStext(isStyle ? STYLEtxtStyleKind : STYLEtxtPlatformKind));
    std::string name = base;
    // Counts up until a name is free: if the base name and the one ending in 2 are taken, the new
    // entry ends in 3. Styles and platforms are checked separately, so one of each may share a
    // name.
    for (int n = 2; isStyle ? t->findStyleByName(name) != 0 : t->findPlatformByName(name) != 0; ++n)
        name = base + std::to_string(n);
    int32_t row = 0;
    if (isStyle) {
        t->addStyle(name, row, true);
        fillGrid(false);
    } else {
        t->addPlatform(name, row);
        fillPlatforms(false, name);
    }
}

// Deletes a style by row or, when isStyle is false, the platform selected in the list, whatever
// row says. Row 0 for a style means the current one, as the button sends it. The user is asked
// first, and answering no changes nothing.
void fldstyleeditor::deleteEntry(int32_t row, bool isStyle)
{
    fldstyletable* t = tableOf(library);
    if (!t || readOnly)
        return;
    std::string name;
    int32_t number = 0;
    if (isStyle) {
        if (!row && grid)
            row = grid->styleRowOf(grid->currentRow);
        if (row < 1 || row > t->styleCount())
            return;
        t->getStyleText(row, STYLEcolName, name);
        number = t->getStyleLong(row, STYLEcolNumber);
    } else {
        number = currentPlatform();
        const int32_t at = t->findPlatformByNumber(number);
        if (number <= builtinPlatforms || !at)
            return;
        name = t->getPlatformName(at);
    }
    if (!MSGnoYes(str255(withName(STYLEtxtDelete, name).c_str(), STRtagInternal), false))
        return;
    if (isStyle) {
        // Must be worked out before the deletion, while the count still includes this style.
        const bool wasLast = row == t->styleCount();
        // The users are noted before the style goes, so that Cancel can hand it back to them.
        for (const STYLEuser& u : STYLEusersOf(*library, number))
            deletedUsers.push_back(u);
        t->deleteStyle(number);
        if (grid) {
            fillGrid(false);
            // Deleting style 5 of 5 leaves grid row 6 as the empty row. Moving to row 4 + 1 = 5
            // puts the user on the last remaining style instead.
            if (wasLast && t->styleCount() > 0)
                grid->setCurrentCell(t->styleCount() + 1, numberColumn + 1, true, true);
        }
    } else {
        t->deletePlatform(number);
        fillPlatforms(false, {});
        if (platformList)
            platformList->setCurrentLine(platformList->getLineCount(), true);
    }
    updateInspector(0);
}

// Adds a copy of the style in the given row and returns the copy's row, or 0 when nothing was
// added. The copy's name gets a space and a number from 1 up if the plain copy name is taken.
int32_t fldstyleeditor::duplicateStyle(int32_t row)
{
    fldstyletable* t = tableOf(library);
    if (!t || readOnly || row < 1 || row > t->styleCount())
        return 0;
    std::string source;
    t->getStyleText(row, STYLEcolName, source);
    const int32_t number = t->getStyleLong(row, STYLEcolNumber);
    const std::string base = withName(STYLEtxtCopyName, source);
    std::string name = base;
    for (int n = 1; t->findStyleByName(name); ++n)
        name = base + " " + std::to_string(n);
    int32_t copy = 0;
    if (!t->addStyle(name, copy, true))
        return 0;
    // Styles are copied by number, so the new row's number is looked up first. The save follows
    // the copying, so what is saved already has the source's properties.
    fldstyletable::copyStyle(*t, number, *t, t->getStyleLong(copy, STYLEcolNumber), 0, 0);
    STYLEsave(*library);
    fillGrid(false);
    if (grid) {
        // The grid has to be refilled before this, or its row count would not yet include the
        // copy.
        grid->setCurrentCell(copy + 1, nameColumn, true, true);
        grid->focusEditor();
    }
    updateInspector(0);
    return copy;
}

// Stores the window's rectangle and the width of the name column, which STYLEopenEditor reads
// back. It needs the window, so it runs before the window is closed.
void fldstyleeditor::storePlace()
{
    if (!windowObject)
        return;
    qrect r;
    XWNDgetWindowRect(windowObject, r);
    CFGsetRect(STYLEeditorSettings, CFGrect{r.left, r.top, r.right, r.bottom});
    if (grid)
        CFGsetValue(STYLEeditorSettings, STYLEsetNameWidth, grid->columnWidth(1));
    CFGsave();
}

// Ends the editor for OK (keep) or Cancel. The closing flag makes a second call return at once.
void fldstyleeditor::close(bool keep)
{
    if (closing)
        return;
    // OK takes what is typed in the current cell first; a name refused keeps the editor open.
    if (keep && grid && !grid->commitCell(grid->currentRow, grid->currentColumn))
        return;
    if (fldstyletable* t = tableOf(library)) {
        if (!keep && !readOnly) {
            // Every change since the editor opened is undone: the lists and counters of then.
            if (styleCopy) {
                t->styles = std::make_unique<qlist>();
                t->styles->copyFrom(*styleCopy);
            }
            if (platformCopy) {
                t->platforms = std::make_unique<qlist>();
                t->platforms->copyFrom(*platformCopy);
            }
            t->nextStyle = nextStyleCopy;
            t->nextPlatform = nextPlatformCopy;
            // Comes after the lists are put back and before the broadcast, so that fields which
            // look up their style again do not get an answer worked out from the discarded lists.
            t->invalidateCache(0);
            STYLEsave(*library);
            STYLEbroadcastChange(*library, 0, false);
            // The fields that lost a style deleted here show it again.
            STYLEgiveBack(*library, deletedUsers);
        } else if (!readOnly) {
            STYLEsave(*library);
        }
    }
    // Done after the undo, because refilling the grid on a style change can put this editor back
    // into the inspector.
    PRPdetach(this);
    storePlace();
    // Set before any window is closed: events, notices and activation that arrive during the
    // closing then leave the table and the inspector alone.
    closing = true;
    // The further properties window belongs to the editor and goes with it.
    if (fldstyleproperties* w = STYLEfindPropertiesWindow(); w && w->editor == this) {
        w->closing = true;
        XWNDclose(w->windowObject, 1, 0);
    }
    if (windowObject && !windowObject->closed)
        XWNDclose(windowObject, 1, 0);
}

void fldstyleeditor::activate(bool on)
{
    fldDialogWindow::activate(on);
    if (!on || closing)
        return;
    // A library closed behind the editor's back takes the editor with it.
    if (!libraryOpen(library)) {
        closing = true;
        if (windowObject && !windowObject->closed)
            XWNDclose(windowObject, 0, 0);
        return;
    }
    // The lock of "#STYLES" may have changed, and a method or the inspector may have changed the
    // styles while the editor was behind.
    const bool locked = stylesLocked(library, stylesClass);
    if (locked != readOnly)
        setReadOnly(locked);
    // Runs at every activation, even when the lock is unchanged, as the styles may have been
    // changed in the meantime.
    fillGrid(false);
}

// Refills the grid when styles of this editor's own library change. Notices about other libraries,
// and those arriving while the editor closes, go to the base class.
intptr_t fldstyleeditor::broadcast(int notification, intptr_t first, intptr_t second)
{
    // The inspector is not told from here: the change may come from its own assignment.
    if (notification == STYLEnoticeStylesChanged && reinterpret_cast<tqappfile*>(first) == library && !closing) {
        fillGrid(false);
        return 1;
    }
    return fldDialogWindow::broadcast(notification, first, second);
}

void fldstyleeditor::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    const int32_t number = child ? child->number : 0;
    if (closing) {
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevClick) {
        switch (number) {
        case STYLEedGrid:
        // A click in the grid or the platform list can change the style or platform being shown,
        // and both go through the same update.
        case STYLEedPlatforms: updateInspector(0); break;
        case STYLEedNewStyle: newEntry(true); break;
        case STYLEedDeleteStyle: deleteEntry(0, true); break;
        case STYLEedNewPlatform: newEntry(false); break;
        case STYLEedDeletePlatform: deleteEntry(0, false); break;
        case WNDitemDefaultButton:
        case WNDitemCancelButton:
            close(number == WNDitemDefaultButton);
            result = &EVTemptyEvent;
            return;
        default: break;
        }
    } else if (event.code == FLDevClose) {
        // Closed by its close box: the changes are kept.
        if (fldstyletable* t = tableOf(library); t && !readOnly)
            STYLEsave(*library);
        PRPdetach(this);
        storePlace();
        // The base class still receives the close event below; with the flag set, a later OK or
        // Cancel no longer runs close and so cannot undo what was just saved.
        closing = true;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

// OK and Cancel arriving as events of the window, not as clicks on its buttons, end in the same
// close. They count as handled even when the editor is already closing.
bool fldstyleeditor::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (event.code == FLDevOk || event.code == FLDevCancel) {
        if (!closing)
            close(event.code == FLDevOk);
        result = &EVTemptyEvent;
        return true;
    }
    return fldDialogWindow::sendEventToOwner(event, result);
}

// ---- the further properties window

namespace {

const FLDCREATE* propertiesRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = STYLEpropertiesId;
        return c;
    }();
    return &r;
}

// Holds the one registered properties window without owning it. It is returned by reference so
// that the opening function and the destructor can set it.
fldstyleproperties*& openProperties()
{
    static fldstyleproperties* open = nullptr;
    return open;
}

}  // namespace

// The editor can go away before this window does, so its serial number is kept beside the pointer,
// and both are checked together before the editor is used.
fldstyleproperties::fldstyleproperties(fldstyleeditor* e, int32_t r)
    : fldDialogWindow(propertiesRecord()), editor(e), editorSerial(e ? e->serialNumber : 0), row(r)
{}

fldstyleproperties::~fldstyleproperties()
{
    // Cleared just when this window is the registered one: another may have taken its place while
    // this one was closing.
    if (openProperties() == this)
        openProperties() = nullptr;
}

// Shows the properties of the style in table row r, in the reverse of their stored order. A
// missing editor or a row out of range leaves the list empty.
void fldstyleproperties::fill(int32_t r)
{
    row = r;
    if (!list)
        return;
    list->clearLines();
    idOfLine.clear();
    fldstyletable* t = editor && FLDisSame(editor, editorSerial) ? tableOf(editor->library) : nullptr;
    if (!t || row < 1 || row > t->styleCount())
        return;
    const std::vector<qstyleproperty> properties = t->readPropertyList(row);
    for (auto p = properties.rbegin(); p != properties.rend(); ++p) {
        // A component's property has no notation name here: it stays out of the list.
        str255 name;
        if (p->id <= 0 || NOTgetItemName(p->id, name) <= 0)
            continue;
        list->insertLine(int32_t(idOfLine.size()) + 1, plain(name));
        idOfLine.push_back(p->id);
    }
    list->invalidateRect(nullptr);
}

// Removes the selected properties from the style. With nothing selected it clears the style's
// binding instead.
void fldstyleproperties::removeSelected()
{
    fldstyletable* t = editor && FLDisSame(editor, editorSerial) ? tableOf(editor->library) : nullptr;
    if (!t || row < 1 || row > t->styleCount())
        return;
    std::vector<int32_t> chosen = list ? list->selectedLines() : std::vector<int32_t>{};
    if (chosen.empty())
        t->clearBinding(row);
    for (int32_t line : chosen)
        if (line >= 1 && size_t(line) <= idOfLine.size())
            t->removeProperty(row, idOfLine[size_t(line - 1)]);
    STYLEsave(*editor->library);
    // The table row plus 1 is the style's row in the grid.
    if (editor->grid)
        editor->grid->invalidateRow(row + 1, false);
    editor->updateInspector(0);
}

// The two select buttons change the selection and leave the window open. OK removes the selected
// properties before closing, Cancel closes without touching the style.
void fldstyleproperties::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    const int32_t number = child ? child->number : 0;
    if (!closing && event.code == FLDevClick) {
        if ((number == STYLEpropSelectAll || number == STYLEpropSelectNone) && list) {
            list->selectAll(number == STYLEpropSelectAll);
            list->invalidateRect(nullptr);
        } else if (number == WNDitemDefaultButton || number == WNDitemCancelButton) {
            if (number == WNDitemDefaultButton)
                removeSelected();
            closing = true;
            if (windowObject && !windowObject->closed)
                XWNDclose(windowObject, 1, 0);
            result = &EVTemptyEvent;
            return;
        }
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

bool fldstyleproperties::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (event.code == FLDevOk || event.code == FLDevCancel) {
        if (!closing) {
            // Removal happens here as well, since this path does not go through the button clicks.
            // The closing test keeps it from running twice for one window.
            if (event.code == FLDevOk)
                removeSelected();
            closing = true;
            if (windowObject && !windowObject->closed)
                XWNDclose(windowObject, 1, 0);
        }
        result = &EVTemptyEvent;
        return true;
    }
    return fldDialogWindow::sendEventToOwner(event, result);
}

// A window that is closing counts as gone although it is still registered, so callers may use the
// result's windowObject without a further test.
fldstyleproperties* STYLEfindPropertiesWindow()
{
    fldstyleproperties* w = openProperties();
    return w && !w->closing && w->windowObject && !w->windowObject->closed ? w : nullptr;
}

// Keeps to one properties window: a call for the same editor reuses it with the new row, and a
// call for another editor closes it and makes a new one. Returns null when there is no main frame
// or the dialog cannot be made.
fldstyleproperties* STYLEopenProperties(fldstyleeditor& editor, int32_t row)
{
    fldstyleproperties* w = STYLEfindPropertiesWindow();
    if (w && w->editor != &editor) {
        w->closing = true;
        XWNDclose(w->windowObject, 1, 0);
        w = nullptr;
    }
    if (!w) {
        if (!APPshell().frame)
            return nullptr;
        w = new (std::nothrow) fldstyleproperties(&editor, row);
        if (!w)
            ERRoutOfMemory("Fldstyle", __LINE__);
        xwnd* o = WNDopenDialog(w, uint32_t(STYLEpropertiesId));  // deletes the window when it cannot be made
        if (!o)
            return nullptr;
        o->id = STYLEpropertiesId;
        // Registered after the dialog has been made, because a failed attempt deletes the window
        // and would leave a dangling pointer here.
        openProperties() = w;
        w->list = WNDreplaceStandIn<fldlist>(w, STYLEpropList);
        if (w->list)
            w->list->optionsA |= LSTaMultiple;
        XWNDshow(o, 1);
    }
    // Filled here for a new and a reused window alike, once the list field exists; without the
    // list, fill just notes the row.
    w->fill(row);
    XWNDbringToFront(w->windowObject, 1, 0);
    return w;
}

// ---- opening

std::string STYLEeditorTitle(tqappfile& library, bool readOnly)
{
    str255 name;
    LIBlibraryName(&library, name);
    const std::string title = withName(STYLEtxtTitle, plain(name));
    // "Read-only: " reads as the title's first words.
    return readOnly ? REStext(STYLEtxtReadOnly) + title : title;
}

// Finds the editor that serves this library. One that is closing is passed over, so the library
// can get a new editor in the meantime.
fldstyleeditor* STYLEfindEditor(const tqappfile* library)
{
    for (fldstyleeditor* e : editors())
        if (e->ownsInstance(library) && !e->closing && e->windowObject && !e->windowObject->closed)
            return e;
    return nullptr;
}

// Opens the library's style editor or brings the open one to the front. The result is 0 whether or
// not a window appeared, so it does not tell the caller if one did.
int STYLEopenEditor(tqappfile* library)
{
    if (!library)
        ERRoutOfMemory("Fldstyle", 2527);
    if (!libraryOpen(library))
        return 0;
    // The table is read when the library opens; a library opened before it had one reads it now.
    fldstyletable& table = STYLEtable(*library);
    // Must come before the editor is made, as its constructor copies the lists for Cancel.
    if (!table.styles)
        STYLEload(*library);
    if (fldstyleeditor* open = STYLEfindEditor(library)) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return 0;
    }
    if (!APPshell().frame)
        return 0;
    auto* e = new (std::nothrow) fldstyleeditor(library);
    if (!e)
        ERRoutOfMemory("Fldstyle", __LINE__);
    xwnd* o = WNDopenDialog(e, uint32_t(STYLEeditorId));  // deletes the window when it cannot be made
    if (!o)
        return 0;
    o->id = STYLEeditorId;
    // The editor enters the list after its dialog exists; if that failed, the object is already
    // deleted.
    editors().push_back(e);
    e->grid = WNDreplaceStandIn<fldstylegrid>(e, STYLEedGrid, e);
    e->platformList = WNDreplaceStandIn<fldlist>(e, STYLEedPlatforms);
    e->updateTitle();
    CFGrect stored;
    CFGgetRect(STYLEeditorSettings, stored);
    // An empty rectangle means no usable place is stored, and the window keeps the place it was
    // made with.
    if (stored.right > stored.left && stored.bottom > stored.top) {
        const qrect r{stored.left, stored.top, stored.right, stored.bottom};
        XWNDsetRect(o, &r);
    }
    if (e->grid) {
        int32_t width = 0;
        e->grid->setColumnWidth(0, STYLEnumberWidth, true);
        e->grid->setColumnWidth(
            1, CFGget(STYLEeditorSettings, STYLEsetNameWidth, width, 0) > 0 ? width : STYLEnameWidth, true);
    }
    e->fillGrid(true);
    e->fillPlatforms(true, {});
    if (e->readOnly)
        e->setReadOnly(true);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    // The second fill runs with the window on screen, and puts the current cell and the focus on
    // the first name again.
    e->fillGrid(true);
    return 0;
}

// Returns 0 for commands that are not its own. For its own it takes the library named by the
// command, then the current one, and gives an error number if there is neither.
int STYLEeditorCommand(qcmdevent& command)
{
    if (command.commandId() != ACMDfieldStyles)
        return 0;
    auto* library = static_cast<tqappfile*>(command.library);
    if (!library)
        library = static_cast<tqappfile*>(APPgetCurrentLibrary());
    if (!library)
        return CMDerrNoLibrary;
    return STYLEopenEditor(library);
}
