// The font table window: see fonttablewindow.h.
#include "ide/tablewindows/fonttablewindow.h"

#include <algorithm>

#include "core/config.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/buttons.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/dialogbuttons.h"
#include "library/libfile.h"
#include "library/qspec.h"
#include "listfields/listbase.h"
#include "listfields/stringgrid.h"
#include "menus/menucommands.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int fatalNoLibrary = 1109;
constexpr int txtTitle = 15311, txtReadOnly = 24965, txtFirstPlatform = 24601, txtSaveSettings = 15321;
// A font the system does not list, and a platform that is not this one, get this character set.
constexpr int32_t unknownCharset = 49;
// Column 1 holds the font numbers and columns 2 to 5 the platforms, so the grid has 5 columns; the
// heading row and the 15 entries make 16 rows.
constexpr int32_t gridColumns = 1 + FONTplatformCount, gridRows = 1 + FONTshownEntries;
constexpr int32_t numberColumnWidth = 20, platformColumnWidth = 125;
constexpr int32_t headerRow = 1, firstDataRow = 2, firstPlatformColumn = 2;
// The system colours of a column's text: grey for a column that takes no edits.
constexpr uint32_t greyText = 0x80000011u, editableText = 0x80000008u;
// The byte that ends the kind mark in front of a font name in a line of the font list.
constexpr char fontMarkEnd = 3;
constexpr size_t fontMarkLength = 4;

// The window tables come first, then the report tables, each group in the platform order of the
// grid's columns. The spelling matters too: isReportTable reads the fourth character and
// isWindowsTable the first three, so a renamed table could get the wrong default size or character
// set.
const char* const tableNames[2 * FONTplatformCount] = {
    "#WIWFONTS", "#UXWFONTS", "#MAWFONTS", "#MXWFONTS", "#WIRFONTS", "#UXRFONTS", "#MARFONTS", "#MXRFONTS",
};

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }


// A str255 takes at most 255 bytes, so longer text is cut there: a title of 300 bytes keeps its
// first 255.
str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagInternal);
    return t;
}

const FLDCREATE* windowRecord()
{
    // The record is static because its address is handed to the base class constructor and must
    // stay valid after this function returns. It is built once and shared by every font table
    // window.
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = FONTtableWindowId;
        return c;
    }();
    return &r;
}

bool isReportTable(const std::string& name) { return name.size() > 3 && name[3] == 'R'; }
bool isWindowsTable(const std::string& name) { return name.compare(0, 3, "#WI") == 0; }

// The font list: a click on a font (its line made current) puts it into the grid.
class fontlist : public fldlist {
public:
    fontlist(const FLDCREATE* record, tfonttablewindow* owner) : fldlist(record), window(owner) {}
    // The context menu: its one line keeps the window's place and the current font for next time.
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmContextMenu && win == FLDgetHwnd(this) && lp && window) {
            qpoint at = *reinterpret_cast<qpoint*>(lp);
            // A point of (-1, -1) means that no mouse position came with the request, so the menu
            // opens 4 pixels inside the list's top left corner. The point belongs to the list's
            // own window until it is mapped.
            if (at.x == -1 && at.y == -1)
                at = qpoint{4, 4};
            WNDmapWindowPoint(win, 0, &at);
            const std::vector<FLDpopupLine> lines = {{REStext(txtSaveSettings), false, false}};
            if (MNUtrackFieldLines(lines, at.x, at.y, at.x, at.y) == 1)
                window->command(FONTcommandSaveSettings);
            return 1;
        }
        return fldlist::eventProc(win, message, wp, lp, flag);
    }
    void currentLineChanged(int32_t now, int32_t before) override
    {
        fldlist::currentLineChanged(now, before);
        // Filling the list and restoring the saved row also change the current line. Without the
        // filling test, opening the window or switching the purpose could overwrite a grid cell
        // with that font. Line numbers start at 1, so a lower value means that no line is current.
        if (window && !window->filling && now >= 1)
            window->chooseFont(getLineText(now));
    }
    tfonttablewindow* window;
};

}  // namespace

// ---- the tables

const char* FONTtableName(int mode, int platform)
{
    if (mode < 0 || mode > 1 || platform < 0 || platform >= FONTplatformCount)
        return "";
    // For example mode 1 with platform 2 gives index 1 * 4 + 2 = 6, "#MARFONTS". Values out of
    // range were answered with an empty name above.
    return tableNames[mode * FONTplatformCount + platform];
}

FONTtableObject FONTtableOpen(tqappfile& library, const std::string& name)
{
    FONTtableObject t;
    t.library = &library;
    t.name = name;
    t.table.open(library, name.c_str());
    return t;
}

std::string FONTtableEntryText(const FONTtableObject& table, int n)
{
    if (n < 0 || size_t(n) >= table.table.rows.size())
        return {};
    // The conversion works on a copy, so reading an entry leaves the name stored in the table in
    // its own character set.
    str80 name = table.table.rows[size_t(n)].name;
    name.convertCharset(STRtagInternal);
    return plain(name);
}

void FONTtableSetEntry(FONTtableObject& table, int n, const std::string& name)
{
    if (n < 0 || n >= LIBfontUsed)
        return;
    // A table may hold fewer rows than the grid shows. Setting entry 14 of a table with 10 rows
    // grows it to 15, and entries 10 to 13 get the row type's initial values.
    auto& rows = table.table.rows;
    if (rows.size() <= size_t(n))
        rows.resize(size_t(n + 1));
    FONTTABLE::row& row = rows[size_t(n)];
    // The name is cut to 79 bytes, and the lookup below uses the name as stored, after the cut.
    row.name.set(name.data(), int(std::min<size_t>(name.size(), 79)), STRtagInternal);
    const bool report = isReportTable(table.name);
    FONTtableEntry standard;
    FONTdefaultEntry(report, standard);
    row.size = standard.size;
    int32_t type = 0, charset = 0, pitch = 0;
    // The installed fonts are searched for a Windows table alone; for the others the test stops
    // before the search. The type and pitch found are not used.
    row.charset = isWindowsTable(table.name) && FONTLIST::find(report, row.name, type, charset, pitch) ? charset
                                                                                                       : unknownCharset;
}

int FONTtableSave(FONTtableObject& table)
{
    if (!table.library)
        return 0;
    // An empty block means that the rows could not be turned into a table, and nothing is written
    // to the library then.
    const std::string block = FONTTABLEwriteBlock(table.table.rows);
    if (block.empty())
        return fatalNoLibrary;
    return LIBwriteTableBlock(*table.library, table.name.c_str(), block);
}

void FONTreloadLibraryFonts(tqappfile& library, bool report) { LIBloadFontTable(library, report); }

std::vector<std::string> FONTlistSystemFonts(bool report)
{
    std::vector<std::string> names;
    for (const auto& [name, type] : FONTLIST::installed(report))
        names.push_back(name);
    return names;
}

// ---- the window

tfonttablewindow::tfonttablewindow(tqappfile& lib) : fldDialogWindow(windowRecord()), library(&lib) {}

std::string tfonttablewindow::cellText(int32_t row, int32_t column)
{
    if (!grid || !grid->list.list() || row < 1 || row > grid->list.rowCnt())
        return {};
    fldval v;
    // The cell is read as characters and converted to the internal character set, the same form
    // FONTtableEntryText answers, so copyGridToTables can compare the two directly.
    grid->list.getColVal(row, column, fftChar, 0, v);
    str255 t;
    v.getChar(t);
    t.convertCharset(STRtagInternal);
    return plain(t);
}

void tfonttablewindow::fill()
{
    // The four tables of a purpose are read once. Coming back to a purpose shows the tables in
    // memory, with the edits copied into them earlier, instead of reading the library again.
    if (!loaded[mode]) {
        for (int p = 0; p < FONTplatformCount; ++p)
            tables[size_t(mode * FONTplatformCount + p)] = FONTtableOpen(*library, FONTtableName(mode, p));
        loaded[mode] = true;
    }
    if (fonts) {
        filling = true;
        fonts->clearLines();
        for (const std::string& name : FONTlistSystemFonts(mode == 1))
            fonts->insertLine(fonts->getLineCount() + 1, name);
        int32_t row = 0;
        CFGget(FONTsettingsGroup, FONTsettingsFontRow, row, 0);
        // The saved row is checked against the present list, since fonts may have been removed
        // since it was stored. Row 0, the default, leaves the list without a chosen line.
        if (row >= 1 && row <= fonts->getLineCount())
            fonts->setCurrentLine(row, true);
        filling = false;
        fonts->invalidateRect(nullptr);
    }
    if (!grid)
        return;
    // Headings and widths are the same for both purposes, so they are set on the first fill alone.
    // The heading texts run from 24601 for column 2 to 24604 for column 5. Widths count columns
    // from 0 while cells count from 1, so the loop from 1 to 4 sizes the platform columns 2 to 5.
    if (firstFill) {
        for (int32_t c = firstPlatformColumn; c <= gridColumns; ++c)
            grid->setCellText(REStext(txtFirstPlatform + c - firstPlatformColumn), headerRow, c, false);
        grid->setColumnWidth(0, numberColumnWidth, false);
        for (int32_t c = 1; c < gridColumns; ++c)
            grid->setColumnWidth(c, platformColumnWidth, false);
        grid->layoutPanes();
        grid->updateScrollRanges();
    }
    // Row 2 shows number 1 and entry 0, row 16 number 15 and entry 14. An entry past the end of a
    // table comes back empty, which also clears what the other purpose had in that cell.
    for (int32_t row = firstDataRow; row <= gridRows; ++row) {
        grid->setCellText(std::to_string(row - 1), row, 1, false);
        for (int p = 0; p < FONTplatformCount; ++p)
            grid->setCellText(FONTtableEntryText(tables[size_t(mode * FONTplatformCount + p)], row - firstDataRow), row,
                              firstPlatformColumn + p, false);
    }
    // A library that cannot be written takes no edits: its columns are read-only and grey.
    firstEditableColumn = 0;
    grid->columnColours = true;
    // The read-only flags are indexed by the grid column from 1, but the column's look is searched
    // from 0, hence c - 1. In a writable library the first editable column ends up as 2; otherwise
    // it stays 0 and the current cell goes to the heading row.
    for (int32_t c = firstPlatformColumn; c <= gridColumns; ++c) {
        grid->readOnlyColumns[size_t(c)] = readOnly;
        if (gridsize* look = GRIDspecFind(grid->columnItems, c - 1))
            look->textColour = readOnly ? greyText : editableText;
        if (!readOnly && !firstEditableColumn)
            firstEditableColumn = c;
    }
    if (firstEditableColumn)
        grid->setCurrentCell(firstDataRow, firstEditableColumn, false, true);
    else
        grid->setCurrentCell(headerRow, firstPlatformColumn, false, true);
    // The focus moves to the grid on the first fill only, so a later switch of the purpose leaves
    // it on the radio button just clicked.
    if (firstFill && !readOnly)
        XWNDsetFocusField(windowObject, grid);
    firstFill = false;
    grid->loadEditor();
    grid->redrawAll(true);
}

void tfonttablewindow::copyGridToTables()
{
    if (!grid || readOnly)
        return;
    // Text still being typed in the cell editor must reach its cell before the loop reads the
    // cells, or the last edit would be missed.
    grid->storeInPlace();
    for (int32_t row = firstDataRow; row <= gridRows; ++row)
        for (int p = 0; p < FONTplatformCount; ++p) {
            FONTtableObject& t = tables[size_t(mode * FONTplatformCount + p)];
            const int entry = row - firstDataRow;
            const std::string text = cellText(row, firstPlatformColumn + p);
            // FONTtableSetEntry resets the size and character set, so entries whose name is
            // unchanged are skipped and keep theirs. An empty cell for an entry past the table's
            // end also compares equal, and the table does not grow.
            if (text != FONTtableEntryText(t, entry))
                FONTtableSetEntry(t, entry, text);
        }
}

void tfonttablewindow::switchMode(int newMode, bool force)
{
    // The copy must come before mode changes, because copyGridToTables picks its tables by mode;
    // afterwards the window fonts would land in the report tables, or the reverse.
    if (newMode != mode || force)
        copyGridToTables();
    if (grid)
        grid->setCurrentCell(headerRow, firstPlatformColumn, false, true);
    mode = newMode;
    for (int32_t f : {FONTfieldWindowFonts, FONTfieldReportFonts})
        if (auto* radio = dynamic_cast<fldcheck*>(WNDfieldByNumber(this, f)))
            radio->setTicked((f == FONTfieldReportFonts) == (mode == 1));
    fill();
}

void tfonttablewindow::chooseFont(const std::string& line)
{
    if (!grid || readOnly || grid->currentRow < firstDataRow || grid->currentColumn < firstPlatformColumn)
        return;
    std::string name = line;
    // What precedes the name is dropped: everything up to the mark's end byte and 4 bytes after
    // it. With that byte at index 2, the first 7 bytes go. A line without it is taken whole, and
    // the minimum keeps the cut within a short line.
    if (const size_t mark = name.find(fontMarkEnd); mark != std::string::npos)
        name.erase(0, std::min(name.size(), mark + 1 + fontMarkLength));
    grid->setCellText(name, grid->currentRow, grid->currentColumn, true);
    grid->invalidateCell(grid->currentRow, grid->currentColumn, false);
    XWNDsetFocusField(windowObject, grid);
}

void tfonttablewindow::close(bool save)
{
    saveFlag = save;
    if (save && !readOnly) {
        copyGridToTables();
        // One failed save does not stop the others: each loaded table is tried, the first error is
        // reported once at the end, and the fonts are announced as changed even then. A purpose
        // not shown yet has no tables read, so it is skipped.
        int first = 0;
        for (int m = 0; m < 2; ++m)
            if (loaded[m])
                for (int p = 0; p < FONTplatformCount; ++p)
                    if (const int error = FONTtableSave(tables[size_t(m * FONTplatformCount + p)]); error && !first)
                        first = error;
        if (first)
            ERRreportNoLocation(false, first);
        FLDbroadcast(FONTnoteReportFonts, reinterpret_cast<intptr_t>(library), 0);
        FLDbroadcast(FONTnoteWindowFonts, reinterpret_cast<intptr_t>(library), 0);
    }
    FONTreloadLibraryFonts(*library, false);
    FONTreloadLibraryFonts(*library, true);
    if (windowObject)
        XWNDclose(windowObject, 1, 0);
}

bool tfonttablewindow::command(int number)
{
    if (number != FONTcommandSaveSettings)
        return false;
    saveSettings();
    return true;
}

void tfonttablewindow::saveSettings()
{
    if (windowObject) {
        qrect r{};
        XWNDgetWindowRect(windowObject, r);
        CFGsetRect(FONTsettingsGroup, CFGrect{r.left, r.top, r.right, r.bottom});
    }
    // The row is stored as 0 when there is no font list, which fill takes as no choice.
    CFGsetValue(FONTsettingsGroup, FONTsettingsFontRow, fonts ? fonts->getCurrentLine() : 0);
    CFGsave();
}

void tfonttablewindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    const int32_t number = child ? child->number : 0;
    if (event.code == FLDevOk || event.code == FLDevCancel || event.code == FLDevClose) {
        // Closing the window by its frame counts as Cancel, since only the OK event passes true.
        close(event.code == FLDevOk);
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevClick && (number == FONTfieldWindowFonts || number == FONTfieldReportFonts)) {
        switchMode(number == FONTfieldReportFonts ? 1 : 0, false);
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

tfonttablewindow* FONTfindTableWindow(const tqappfile* library)
{
    // The search starts from null and walks the open windows; the cast skips windows of other
    // kinds, and the library is compared by address, so each library can have its own font table
    // window.
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (auto* w = dynamic_cast<tfonttablewindow*>(o->rootField); w && w->library == library)
            return w;
    return nullptr;
}

int FONTopenTableWindow(tqappfile* library, bool report)
{
    if (!library) {
        ERRreport("CHANGFNT", __LINE__, true, fatalNoLibrary);
        return fatalNoLibrary;
    }
    const int wanted = report ? 1 : 0;
    if (tfonttablewindow* open = FONTfindTableWindow(library)) {
        if (open->mode != wanted)
            open->switchMode(wanted, false);
        XWNDbringToFront(open->windowObject, 1, 0);
        return 0;
    }
    auto* w = new tfonttablewindow(*library);
    xwnd* o = WNDopenDialog(w, uint32_t(FONTtableWindowId));
    if (!o)
        return 0;
    o->id = FONTtableWindowId;
    // The mode and the read-only state must be set before fill, which chooses the tables, colours
    // and current cell by them. They are assigned directly because switchMode would copy and fill
    // a grid that does not exist yet.
    w->mode = wanted;
    w->readOnly = library->readOnly;
    if (auto* radio = dynamic_cast<fldcheck*>(WNDfieldByNumber(w, report ? FONTfieldReportFonts : FONTfieldWindowFonts)))
        radio->setTicked(true);
    for (int32_t f : {FONTfieldRemoved, FONTfieldRemovedLabel})
        if (fldbasic* gone = WNDfieldByNumber(w, f))
            delete gone;

    // The font list takes the top of the window (2 pixels down), keeping its size.
    qrect place = WNDretireStandIn(w, FONTfieldSystemFonts, qrect{4, 4, 160, 300});
    // The bottom moves up by as much as the top. The fallback rectangle, for instance, has top 4
    // and bottom 300; they become 2 and 298, and the height stays 296.
    place.bottom -= place.top - 2;
    place.top = 2;
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.number = FONTfieldSystemFonts;
    rec.rect = place;
    rec.style |= FLDstyleVisible | FLDstyleVScroll;
    w->fonts = new fontlist(&rec, w);
    w->fonts->setDefaults();
    w->fonts->createWindow(rec);

    static const LSTcolumnDesc cells[] = {
        {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0},
        {20, 0, 0, 0},
    };
    FLDCREATE g;
    g.initFromParent(w, nullptr);
    g.number = FONTfieldGrid;
    g.rect = WNDretireStandIn(w, FONTfieldGrid, qrect{170, 4, 700, 300});
    g.style |= FLDstyleVisible | FLDstyleScrollBars;
    w->grid = new fldstrgrid(&g);
    // All 16 rows are added before the first fill, as cellText answers nothing for a row the list
    // does not have. The grid then owns the list.
    if (qlist* cellsList = qlist::newFromDef(cells)) {
        for (int32_t row = 1; row <= gridRows; ++row)
            cellsList->addRow();
        w->grid->list.setList(cellsList);
        w->grid->ownsList = true;
    }
    w->grid->columnCount = gridColumns;
    w->grid->rowCount = gridRows;
    w->grid->setDefaults();
    w->grid->createWindow(g);
    IDEmakeOkAndCancel(w);

    w->fill();
    std::string title = REStext(txtTitle);
    str255 name;
    name = library->internalName;
    name.convertCharset(STRtagInternal);
    // The first "$" of the title text gives way to the library's name; a text without one is used
    // as it stands.
    if (const size_t at = title.find('$'); at != std::string::npos)
        title.replace(at, 1, plain(name));
    if (w->readOnly)
        title = REStext(txtReadOnly) + title;
    XWNDsetTitle(o, internal(title));
    CFGrect saved;
    CFGgetRect(FONTsettingsGroup, saved);
    // A saved rectangle without width or height, as when none was stored, is ignored and the
    // window is centred.
    if (saved.right > saved.left && saved.bottom > saved.top) {
        const qrect r{saved.left, saved.top, saved.right, saved.bottom};
        XWNDsetRect(o, &r);
    } else
        WNDcenterOnWorkArea(o);
    if (w->readOnly)
        FLDsetDisabled(w->grid, true);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
    return 0;
}
