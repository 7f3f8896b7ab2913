// ide/inspector/inspectorcell: the cell editor of the property grid (see the header).
//
// The choices of a drop list come from the property: booleans from the two boolean constants; a
// constant-valued property from the list the object gives (notation operation 29) or else its
// constant range; list-name, data-name and event properties of derived design objects from the
// design environment, which is told through its notifications. A choice becomes a value by the
// property's attributes (an integer, a constant, or the line's text).
#include "ide/inspector/inspectorcell.h"
#include "ide/inspector/inspectortypeahead.h"

#include <algorithm>
#include <cstdlib>

#include "calc/constants.h"
#include "core/texts.h"
#include "ide/inspector/inspectordraw.h"
#include "ide/inspector/inspectortext.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/systables.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int propFont = 465;
constexpr int propFontName1 = 674, propFontName2 = 675;
constexpr int propListName = 435, propDataName = 443, propEvents = 956;
constexpr int propEmptyName = 887;
constexpr int textEmptyName = 19504;
constexpr int opValueList = 29;
// Both PRPentryKey and PRPentryMouse take this off the entry width before deciding that a text is
// too wide, so typing and clicking open the expanded editor at the same width.
constexpr int32_t expandMargin = 19;
constexpr int firstBoolean = 31001, lastBoolean = 31002;
constexpr int firstIconSize = 31830, lastIconSize = 31833;
constexpr int firstCursorKind = 31366, lastCursorKind = 31389;
constexpr int ideReceiver = 8;

// Copies by length, so the bytes need no terminator. The result is a copy and may outlive the
// str255 it came from.
std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

// Null when the cell's line has no row, so callers test it before use.
const PRProw* cellRow(const PRPcell& cell) { return PRPlineRow(cell.grid, cell.line); }

// Decides in PRPcommitListChoice how a chosen line becomes a value. It is narrower than the test
// in constantChoices: propFont and component constants may also be listed by the object, but their
// choices are stored by number through PRPsetChoiceValue.
bool objectSuppliesList(int id, const PRPinfo& info)
{
    return info.has(PRPattrObjectList) && id != propFont && info.valueKind != PRPkindComponentConstant;
}

// The object's own list of values (operation 29): false when it gives none; an object answer
// (type 37) gives none and stops the fallback too.
}  // namespace

// Asks only the first entry of the grid, even when several are inspected. Lines are appended to
// out, which is not cleared here. False with objectAnswer unset lets the caller fall back to other
// lists; false with it set means the caller must stop.
bool PRPobjectValueList(PRPgrid& grid, const PRProw& row, std::vector<PRPchoice>& out, bool& objectAnswer)
{
    objectAnswer = false;
    if (grid.entries.empty() || !grid.entries.front().item)
        return false;
    const PRPentry& e = grid.entries.front();
    // Declared outside the call because targetItem may leave an item in it; that item has to stay
    // alive until invoke has returned.
    std::unique_ptr<notationitem> child;
    notationitem* target = grid.targetItem(e, row.owner, child);
    fldvalbuf answer;
    if (!target || !target->invoke(row.id, opValueList, 0, e.context, 127, 255, nullptr, NOTnoParams, answer, false))
        return false;
    if (answer.type() == fftObject) {
        objectAnswer = true;
        return false;
    }
    qlist* list = answer.type() == fftList ? answer.getList(false, false, false) : nullptr;
    if (!list)
        return false;
    // List rows count from 1. Column 1 is the text shown and column 2 the number it stands for, an
    // empty number counting as 0.
    for (int32_t r = 1; r <= list->rowCount(); ++r) {
        PRPchoice c;
        if (fldval* t = list->getColValRef(r, 1, false)) {
            str255 s;
            t->getChar(s);
            c.text = plain(s);
        }
        if (fldval* d = list->getColValRef(r, 2, false))
            c.datum = d->isEmpty() ? 0 : d->getLong();
        out.push_back(c);
    }
    // A list without rows still answers true, so constantChoices does not fall back to the
    // constant range and PRPopenDropList then finds nothing to open.
    return true;
}

namespace {

bool objectChoices(PRPgrid& grid, const PRProw& row, std::vector<PRPchoice>& out, bool& objectAnswer)
{
    return PRPobjectValueList(grid, row, out, objectAnswer);
}

// A field's font is a number in its library's font table (the report table for a report's
// fields): the table's set entries by name, each standing for its number. False without a library.
bool fontTableChoices(PRPgrid& grid, std::vector<PRPchoice>& out)
{
    if (grid.entries.empty())
        return false;
    // The library comes from the class the first entry's context belongs to, not from the current
    // library.
    void* owner = nullptr;
    int32_t cls = 0;
    grid.entries.front().context.getClass(owner, cls);
    auto* library = static_cast<tqappfile*>(owner);
    if (!library)
        return false;
    const bool report = library->getClassKind(cls) == LIBkindReport;
    // Index 1 of fonts is the report table and index 0 the other one. The table is loaded on first
    // use, before its names are read.
    LIBsystemTables& tables = LIBtables(*library);
    if (!tables.fonts[report ? 1 : 0].loaded)
        LIBloadFontTable(*library, report);
    for (int n = 0; n < LIBfontUsed; ++n) {
        str255 name;
        FONTgetTableEntryName(tables.fonts, report, n, name);
        name.convertCharset(STRtagInternal);
        if (name.length() == 0)
            continue;
        PRPchoice c;
        c.text = plain(name);
        // The datum is the table index, not the line number, because unnamed entries are skipped.
        // With entries 0 and 2 named and 1 empty, the second line carries datum 2.
        c.datum = n;
        out.push_back(c);
    }
    return !out.empty();
}

// The choices of a constant-valued property: the object's list, else its range.
void constantChoices(PRPcell& cell, const PRProw& row, const PRPinfo& info, bool& objectAnswer)
{
    // Fills cell.choices from the first source that applies: installed fonts for a font name, then
    // the object's list, then the font table for propFont, and last the constant range. It also
    // sets byText, which tells currentChoice whether to compare texts or numbers, so the two must
    // be set together.
    cell.byText = false;
    objectAnswer = false;
    if (PRPisFontNameProperty(row.id)) {
        cell.choices = PRPinstalledFonts();
        cell.byText = true;
        return;
    }
    if (row.id == propFont || info.valueKind == PRPkindComponentConstant || info.has(PRPattrObjectList)) {
        if (objectChoices(cell.grid, row, cell.choices, objectAnswer)) {
            // An object's list is matched by its text, except for propFont and component
            // constants, whose lines are matched by their number.
            cell.byText = row.id != propFont && info.valueKind != PRPkindComponentConstant;
            return;
        }
        // The object answered with an object instead of a list: the choices stay empty and no list
        // opens, rather than showing a range the object did not offer.
        if (objectAnswer)
            return;
        if (row.id == propFont && fontTableChoices(cell.grid, cell.choices))
            return;
    }
    cell.choices = PRPfillRangeList(row.id);
}

// The line of the choices that stands for the current value (1-based; 0 none).
int currentChoice(PRPcell& cell, const PRProw& row)
{
    // Reads the value afresh from the property rather than from the entry, so typed text that is
    // not committed yet does not affect which line is marked. When several lines match, the first
    // one wins.
    fldvalbuf v;
    PRPgetValue(v, cell.grid, row.id, row.owner, nullptr);
    std::string shown;
    if (cell.byText) {
        str255 t;
        v.getChar(t);
        shown = plain(t);
        if (row.id == propEmptyName && shown.empty()) {
            // An empty name is listed as its own line.
            str255 e;
            RESloadString(textEmptyName, e);
            shown = plain(e);
        }
    }
    // An empty value is matched as 0, so a line with datum 0 becomes current for it when matching
    // by number.
    const int32_t n = v.isEmpty() ? 0 : v.getLong();
    for (std::size_t i = 0; i < cell.choices.size(); ++i)
        if (cell.byText ? cell.choices[i].text == shown : cell.choices[i].datum == n)
            return int(i) + 1;
    return 0;
}

// True only in design mode, for a first entry whose class can be found and derives from a kind
// root. The entries test has to come before front().
bool designDerived(const PRPgrid& grid)
{
    CLASSREF cls;
    return !grid.runtime && !grid.entries.empty() && PRPfindClass(grid.entries.front(), cls) &&
           CLASSREF::isDerivedFromKindRoot(cls);
}

// Tells the design environment to show its own pop-up for the property.
bool sendPropertyPopup(PRPcell& cell, const PRProw& row)
{
    // Needs at least one entry, which PRPopenDropList checks before it gets here. The answer is
    // true although cell.popup stays closed: the request counts as handled because the design
    // environment shows the list.
    const char* event = row.id == propDataName ? PRPeventDataName
                        : row.id == propEvents ? PRPeventEvents
                                               : PRPeventListName;
    cell.lastEvent = event;
    const PRPentry& e = cell.grid.entries.front();
    fldvalbuf distance, left, height;
    distance.setLong(0);
    // One past the grid's split, the same left edge that PRPopenDropList puts in a popup request.
    left.setLong(cell.grid.split + 1);
    height.setLong(0);
    BASEsendIdeEvent(event, nullptr, e.field, e.item, &distance, &left, &height, nullptr, ideReceiver);
    return true;
}

}  // namespace

// The grid holds a plain pointer back to its cell, so the grid must outlive the cell; the
// destructor reads it again.
PRPcell::PRPcell(PRPgrid& g) : grid(g) { grid.cell = this; }

PRPcell::~PRPcell()
{
    // Another cell may have registered itself with the same grid since; its pointer must not be
    // wiped by the older one going away.
    if (grid.cell == this)
        grid.cell = nullptr;
}

bool PRPisListNameProperty(const PRPgrid& grid, int id)
{
    // propEvents is not included. PRPopenDropList tests for it separately, with the same
    // designDerived condition.
    return (id == propListName || id == propDataName) && designDerived(grid);
}

// Gives a property with a constant range its value through that range, and any other property, or
// an id of 0 or below, a plain integer.
void PRPsetChoiceValue(fldval& value, int id, int32_t datum)
{
    int first = 0, last = 0;
    if (id > 0 && PRPconstantRange(id, first, last))
        value.setConstOrLong(first, last, datum);
    else
        value.setLong(datum);
}

// The datum is what CALCconstValue gives for the constant, not the constant's own number c.
// Numbers without a name are left out, and a property without a range gives an empty list.
std::vector<PRPchoice> PRPfillRangeList(int id)
{
    std::vector<PRPchoice> out;
    int first = 0, last = 0;
    if (!PRPconstantRange(id, first, last))
        return out;
    for (int c = first; c <= last; ++c) {
        str255 name;
        if (CALCgetConstName(c, name) <= 0)
            continue;
        out.push_back({plain(name), CALCconstValue(c)});
    }
    return out;
}

void PRPplaceCell(PRPcell& cell)
{
    const PRProw* row = cellRow(cell);
    if (!row) {
        // Without a row the placement is reset, so the key and mouse code does not go on using the
        // editor of the previous row.
        cell.placement = PRPplacement{};
        cell.valueKind = 0;
        return;
    }
    const PRPinfo info = cell.grid.info(row->id);
    PRProwState state;
    // Set before PRPgetValue, which fills the state: the kind it reports goes into the choice of
    // editor below. cell.valueKind, by contrast, is the property's declared kind.
    state.askKind = 1;
    fldvalbuf v;
    PRPgetValue(v, cell.grid, row->id, row->owner, &state);
    cell.valueKind = info.valueKind;
    cell.placement = PRPplaceCellEditor(row->id, info, state.assignable != 0, PRPisListNameProperty(cell.grid, row->id),
                                        !cell.grid.runtime, state.valueKind);
}

// Reloads the editor from the property and discards whatever was typed, so pending text must be
// committed first. With topWindow true it works only when grid.refresh is set; with false it
// reloads regardless. While the expanded editor is open nothing is touched, and grid.refresh stays
// set.
void PRPcellRefresh(PRPcell& cell, bool topWindow)
{
    const PRProw* row = cellRow(cell);
    if (!row || cell.expanded)
        return;
    if (!cell.grid.refresh && topWindow)
        return;
    cell.grid.refresh = false;
    PRProwState state;
    const PRPshownValue shown = PRProwValue(cell.grid, *row, true, state);
    const PRPinfo info = cell.grid.info(row->id);
    // Whether the value is a calculation, and of what kind.
    cell.calculation = false;
    // Only these four kinds can hold a calculation. The kind found is kept in calcKind and handed
    // back to PRPcommitCell, so an edited calculation is committed as one.
    cell.calcKind = 0;
    if (info.valueKind == PRPkindNumber || info.valueKind == PRPkindText || info.valueKind == PRPkindFieldRef ||
        info.valueKind == PRPkindCalculation) {
        if (state.valueKind != PRPkindNone) {
            cell.calculation = true;
            cell.calcKind = state.valueKind;
        }
    }
    // For an icon or cursor the stored number combines a constant with an id; only the id goes
    // into the number entry. Clearing changed makes the next digit start a new number.
    if (shown.swatch == PRPkindIcon || shown.swatch == PRPkindCursor) {
        int constant = 0;
        int32_t number = 0;
        PRPiconValueParts(shown.swatch, shown.number, constant, number);
        cell.icon.number.text = shown.nothing ? std::string() : std::to_string(number);
        cell.icon.number.changed = false;
    }
    cell.entry.text = shown.nothing ? std::string() : shown.text;
    cell.entry.grey = shown.grey;
    // An assignable value starts fully selected, so the first typed character replaces it; a
    // read-only one gets just a caret at the start.
    cell.entry.selStart = 0;
    cell.entry.selEnd = state.assignable ? int32_t(cell.entry.text.size()) : 0;
    cell.changed = false;
}

void PRPsetCurrentRowEditor(PRPcell& cell, bool topWindow)
{
    // Has to run while cell.line still names the old row, because PRPcommitCellText writes to
    // cell.line. Once the line is changed, the typed text would go into the wrong property.
    if (cell.line != cell.grid.currentLine)
        PRPcommitPending(cell);
    cell.line = cell.grid.currentLine;
    cell.popup = PRPpopupList{};
    // Set so that PRPcellRefresh reloads even when topWindow is true. The placement is worked out
    // before it for the new row.
    cell.grid.refresh = true;
    PRPplaceCell(cell);
    PRPcellRefresh(cell, topWindow);
}

bool PRPcommitCellText(PRPcell& cell)
{
    // An icon's number is committed by PRPcommitIconNumberText, not as entry text.
    if (cell.placement.editor == PRPeditorIcon)
        return false;
    // Cleared first and set again only when the commit reports an error. Then the text still
    // counts as pending, and PRPcommitPending tries it again.
    cell.changed = false;
    if (!PRPcommitCell(cell.grid, cell.line, cell.entry.text, cell.calculation, cell.calcKind, cell.error,
                       cell.errorStart, cell.errorEnd)) {
        if (cell.error) {
            // The text stays, with the erroneous part selected.
            cell.changed = true;
            cell.entry.selStart = cell.errorStart;
            cell.entry.selEnd = cell.errorEnd;
        }
        return false;
    }
    // Shows the value as the property now gives it, which may be written differently from what was
    // typed.
    cell.grid.refresh = true;
    PRPcellRefresh(cell, false);
    return true;
}

// True also when there is nothing to commit.
bool PRPcommitPending(PRPcell& cell) { return !cell.changed || PRPcommitCellText(cell); }

// Answers whether the key was used up; on false PRPcellKey passes it on to PRPgridKey. An open
// expanded editor has the text, so the entry then takes no keys.
bool PRPentryKey(PRPcell& cell, const PRPkey& key)
{
    if (cell.expanded)
        return false;
    PRPcellEntry& e = cell.entry;
    const auto size = int32_t(e.text.size());
    // The selection may run backwards or reach past the text, so its ends are sorted and limited.
    // With selStart 5, selEnd 2 and a text of 4 characters, from is 2 and to is 4.
    const int32_t from = std::clamp(std::min(e.selStart, e.selEnd), 0, size);
    const int32_t to = std::clamp(std::max(e.selStart, e.selEnd), 0, size);
    if (key.ch && !key.alt && !key.ctrl) {
        // In a read-only entry the character is swallowed, so it does not act on the grid either.
        if (cell.placement.readOnly)
            return true;
        cell.changed = true;
        // An entryWidth of 0 means no width is known, and the text stays here. With a width of 100
        // the expanded editor opens once the text is wider than 81.
        if (cell.entryWidth > 0 && cell.textWidth > cell.entryWidth - expandMargin) {
            // The text no longer fits: the expanded editor takes it, and this key.
            cell.expanded = std::make_unique<PRPexpandedWindow>(cell.grid, cell.line, e.text, cell.calculation,
                                                                cell.calcKind);
            // The selection goes across before the key is handed over, so the character replaces
            // the same part as it would have here.
            cell.expanded->selStart = e.selStart;
            cell.expanded->selEnd = e.selEnd;
            PRPexpandedKey(*cell.expanded, key, 0, nullptr);
            return true;
        }
        // The selected part, possibly empty, gives way to one character. In "abcd" with 1 to 3
        // selected, typing x leaves "axd" and the caret at 2.
        e.text.replace(std::size_t(from), std::size_t(to - from), 1, key.ch);
        e.selStart = e.selEnd = from + 1;
        return true;
    }
    switch (key.vchar) {
    case PRPvReturn:
    case PRPvEnter: PRPcommitCellText(cell); return true;
    case PRPvUp:
    case PRPvDown:
        // A changed text goes in first; the grid then moves the line.
        if (cell.changed && !PRPcommitCellText(cell))
            return true;
        // False sends the key on to PRPgridKey, which moves the line. When the commit failed the
        // key was taken above, so the user stays on the text that was refused.
        return false;
    case PRPvBackspace:
    // Erases backwards like Backspace; only PRPvDelete erases forwards.
    case PRPvChangeKey:
    case PRPvDelete: {
        if (cell.placement.readOnly)
            return true;
        // The selection goes; without one the character before (Backspace) or after the caret.
        int32_t a = from, b = to;
        if (a == b) {
            if (key.vchar == PRPvDelete)
                b = std::min(size, b + 1);
            else
                a = std::max(0, a - 1);
        }
        // Backspace at the start or Delete at the end leaves a equal to b: nothing is erased and
        // the entry does not become changed.
        if (a < b) {
            e.text.erase(std::size_t(a), std::size_t(b - a));
            cell.changed = true;
        }
        e.selStart = e.selEnd = a;
        return true;
    }
    case PRPvLeft:
    case PRPvRight:
    case PRPvHome:
    case PRPvEnd: {
        // The caret moves; a selection collapses to the side the key points to.
        int32_t at = key.vchar == PRPvHome  ? 0
                     : key.vchar == PRPvEnd ? size
                     : from != to           ? (key.vchar == PRPvLeft ? from : to)
                                            : std::clamp(from + (key.vchar == PRPvLeft ? -1 : 1), 0, size);
        // With 2 to 5 selected, Left puts the caret at 2 and Right at 5. Without a selection at 3
        // they give 2 and 4, never leaving the text.
        e.selStart = e.selEnd = at;
        return true;
    }
    default: return false;
    }
}

bool PRPforwardKey(PRPcell& cell, const PRPkey& key)
{
    // The forwarding flag stops a loop: if handling the key in the list leads back here, the inner
    // call lets the key go instead of sending it to the list again.
    if (!cell.popup.open || cell.forwarding)
        return false;
    cell.forwarding = true;
    const bool taken = PRPpopupListKey(cell, key);
    cell.forwarding = false;
    return taken;
}

bool PRPgridKey(PRPcell& cell, const PRPkey& key, bool topWindow, int pageLines)
{
    const int count = int(cell.grid.lines.size());
    const int at = cell.grid.currentLine;
    int to = at;
    switch (key.vchar) {
    case PRPvUp: to = at - 1; break;
    case PRPvDown: to = at + 1; break;
    case PRPvPageUp: to = at - std::max(1, pageLines); break;
    case PRPvPageDown: to = at + std::max(1, pageLines); break;
    case PRPvHome: to = 1; break;
    case PRPvEnd: to = count; break;
    default: return false;
    }
    to = std::clamp(to, count ? 1 : 0, count);
    if (to != at && to >= 1) {
        // The grid's line moves first and cell.line afterwards: PRPsetCurrentRowEditor recognises
        // the move by the difference and commits the text to the old line.
        cell.grid.currentLine = to;
        PRPsetCurrentRowEditor(cell, topWindow);
    }
    return true;
}

// Offers the key in a fixed order: the open list, the caret keys, Alt+Down, the entry, the icon's
// number, and last the grid. Each stage sees only what the earlier ones let go.
bool PRPcellKey(PRPcell& cell, const PRPkey& key, bool topWindow)
{
    // A key the names' list lets go of (typing on) goes to the entry.
    if (PRPforwardKey(cell, key))
        return true;
    if (key.vchar == PRPvLeft || key.vchar == PRPvRight) {
        // Left and Right move the entry's caret; no other field takes them.
        if (cell.placement.editor == PRPeditorEntry && !key.alt && !key.ctrl)
            PRPentryKey(cell, key);
        return true;
    }
    // Tested before the drop list because both answer to Alt+Down; where type-ahead applies, it
    // wins.
    if (key.alt && key.vchar == PRPvDown && PRPtypeAheadApplies(cell)) {
        PRPopenTypeAhead(cell);
        return true;
    }
    if (key.alt && key.vchar == PRPvDown)
        return PRPhasDropList(cell) && PRPopenDropList(cell, true);
    // Home and End belong to the entry's caret while it shows a text to type into.
    const bool caretKey = key.vchar == PRPvHome || key.vchar == PRPvEnd;
    // In a read-only entry Home and End skip the caret and reach PRPgridKey, where they go to the
    // first and last line.
    if (cell.placement.editor == PRPeditorEntry && (!caretKey || !cell.placement.readOnly) &&
        PRPentryEventProc(cell, PRPentryEvent{PRPentryGotKey, key, 0}))
        return true;
    // The icon field's number entry takes digits; the number is committed by Return or a move.
    PRPcellIconEntry& number = cell.icon.number;
    if (cell.placement.editor == PRPeditorIcon && !cell.placement.readOnly &&
        ((key.ch >= '0' && key.ch <= '9') || key.vchar == PRPvBackspace) && !key.alt && !key.ctrl) {
        // The first key after a refresh or a click starts over. With 1200 shown, typing 4 and 5
        // gives 45, not 120045.
        if (!number.changed)
            number.text.clear();
        if (key.ch)
            number.text += key.ch;
        else if (!number.text.empty())
            number.text.pop_back();
        number.changed = true;
        return true;
    }
    // The number has to be committed before the line moves: PRPcommitPending looks only at
    // cell.changed, and PRPcommitCellText refuses the icon editor, so nothing later would store
    // it. Up and Down then go on to the grid, while Return and Enter end here.
    if (cell.placement.editor == PRPeditorIcon && number.changed &&
        (key.vchar == PRPvUp || key.vchar == PRPvDown || key.vchar == PRPvReturn || key.vchar == PRPvEnter)) {
        PRPcommitIconNumberText(cell);
        if (key.vchar == PRPvReturn || key.vchar == PRPvEnter)
            return true;
    }
    return PRPgridKey(cell, key, topWindow);
}

bool PRPentryEventProc(PRPcell& cell, const PRPentryEvent& event)
{
    switch (event.kind) {
    case PRPentryGotKey: return PRPentryKey(cell, event.key);
    // False when the pending text could not be committed, which tells the caller that the entry is
    // not ready to be left.
    case PRPentryLeaving: return !cell.changed || PRPcommitCellText(cell);
    case PRPentryNotified:
        if ((event.notification != 8 && event.notification != 44 && event.notification != 42) ||
            cell.placement.readOnly || cell.placement.editor != PRPeditorEntry)
            return false;
        // Each of the three notifications commits the text, but only 42 is reported as taken,
        // whatever the commit gave.
        PRPcommitCellText(cell);
        return event.notification == 42;
    default: return false;
    }
}

void PRPexpandedClosed(PRPcell& cell)
{
    // The entry's own text is not reread here, only selected as a whole.
    cell.expanded.reset();
    cell.entry.selStart = 0;
    cell.entry.selEnd = int32_t(cell.entry.text.size());
    cell.grid.ignoreNextClick = false;
}

// Opens the expanded editor only for an editable text too wide for the entry. False leaves the
// click to the grid.
bool PRPentryMouse(PRPcell& cell)
{
    if (cell.expanded || cell.placement.readOnly || cell.placement.editor != PRPeditorEntry || cell.entryWidth <= 0 ||
        cell.textWidth <= cell.entryWidth - expandMargin)
        return false;
    cell.expanded =
        std::make_unique<PRPexpandedWindow>(cell.grid, cell.line, cell.entry.text, cell.calculation, cell.calcKind);
    cell.expanded->selStart = 0;
    cell.expanded->selEnd = PRPselectAll;
    return true;
}

bool PRPcellDoubleClick(PRPcell& cell)
{
    // PRPcycleValue steps the property itself; the editor is reloaded only when that succeeded.
    if (cell.placement.editor == PRPeditorIcon || !PRPcycleValue(cell.grid))
        return false;
    cell.grid.refresh = true;
    PRPcellRefresh(cell, false);
    return true;
}

bool PRPhasDropList(const PRPcell& cell)
{
    const PRProw* row = cellRow(cell);
    if (!row)
        return false;
    const PRPinfo info = cell.grid.info(row->id);
    const int k = info.valueKind;
    // The range test relies on the order of the kind numbers, so a kind added between
    // PRPkindConstant and PRPkindLineStyle gets a list too. Booleans and calculations depend on
    // the placement, so PRPplaceCell must have run for this row.
    return (info.flags & PRPflagPopup) || (k >= PRPkindConstant && k <= PRPkindLineStyle) ||
           (k == PRPkindBoolean && cell.placement.dropButton) || (k == PRPkindCalculation && cell.placement.dropButton) ||
           PRPisListNameProperty(cell.grid, row->id);
}

PRPpopupList PRPpopupListShow(int choices, int32_t lineHeight, int current)
{
    PRPpopupList p;
    p.open = choices > 0;
    p.shown = std::min(choices, PRPpopupShownLines);
    p.scrollBar = choices > PRPpopupShownLines;
    // An odd line height is rounded up to an even one. A height of 15 counts as 16, so three shown
    // lines give 3 * 16 + 3 = 51. Without choices the list is not open.
    const int32_t even = lineHeight + (lineHeight & 1);
    p.height = even * p.shown + 3;
    p.current = current;
    return p;
}

// True when a list opened or the design environment was told to show its own; false when this cell
// shows nothing. Each way out that opens no list here after mouseHeld is set clears it again, so a
// held button is not tracked for a list that is not there.
bool PRPopenDropList(PRPcell& cell, bool byKey)
{
    const PRProw* row = cellRow(cell);
    if (!row || cell.grid.entries.empty())
        return false;
    PRProwState state;
    fldvalbuf value;
    PRPgetValue(value, cell.grid, row->id, row->owner, &state);
    if (!state.assignable)
        return false;
    cell.mouseHeld = !byKey;
    cell.choices.clear();
    cell.byText = false;
    const PRPinfo info = cell.grid.info(row->id);
    switch (info.valueKind) {
    case PRPkindBoolean: cell.choices = PRPfillConstantList(firstBoolean, lastBoolean); break;
    case PRPkindConstant:
    case PRPkindComponentConstant: {
        bool objectAnswer = false;
        constantChoices(cell, *row, info, objectAnswer);
        break;
    }
    case PRPkindCalculation: cell.mouseHeld = false; return false;
    default:
        if (PRPisListNameProperty(cell.grid, row->id) || (row->id == propEvents && designDerived(cell.grid))) {
            cell.mouseHeld = false;
            return sendPropertyPopup(cell, *row);
        }
        // The property's own pop-up routine gets the request; this build's records name none.
        cell.lastRequest = PRPpopupRequest{};
        // The request is left in cell.lastRequest for the caller, and false tells it that no list
        // was opened here.
        cell.lastRequest.id = row->id;
        cell.lastRequest.owner = row->owner;
        cell.lastRequest.left = int16_t(cell.grid.split + 1);
        cell.lastRequest.grid = &cell.grid;
        cell.lastRequest.entryOwner = cell.grid.entries.front().owner;
        cell.mouseHeld = false;
        return false;
    }
    if (cell.choices.empty()) {
        cell.mouseHeld = false;
        return false;
    }
    cell.popup = PRPpopupListShow(int(cell.choices.size()), cell.grid.lineHeight, currentChoice(cell, *row));
    return true;
}

bool PRPpopupListKey(PRPcell& cell, const PRPkey& key)
{
    if (!cell.popup.open)
        return false;
    // While typing ahead, Escape only closes the suggestions. Typed characters and erasing keys
    // also close them but answer false, so PRPcellKey goes on to give the key to the entry.
    if (cell.typeAhead && key.vchar == PRPvEscape) {
        PRPcloseTypeAhead(cell);
        return true;
    }
    if (cell.typeAhead && (key.ch || key.vchar == PRPvBackspace || key.vchar == PRPvDelete)) {
        PRPcloseTypeAhead(cell);
        return false;
    }
    switch (key.vchar) {
    case PRPvReturn:
    case PRPvEnter: return PRPcommitListChoice(cell);
    case PRPvEscape: PRPpopupListClosed(cell); return true;
    case PRPvUp:
        cell.popup.current = std::max(1, cell.popup.current - 1);
        return true;
    case PRPvDown:
        cell.popup.current = std::min(int(cell.choices.size()), cell.popup.current + 1);
        return true;
    // An open list swallows every other key, so nothing moves the grid's line underneath it.
    default: return true;
    }
}

bool PRPpopupListMouse(PRPcell& cell, int lineUnderMouse)
{
    // Lines count from 1. A click outside them is not taken and leaves the list open.
    if (!cell.popup.open || lineUnderMouse < 1 || lineUnderMouse > int(cell.choices.size()))
        return false;
    cell.popup.current = lineUnderMouse;
    return PRPcommitListChoice(cell);
}

void PRPpopupListClosed(PRPcell& cell)
{
    // Type-ahead has its own way of closing, so the reload below, which would replace the typed
    // text, is not reached.
    if (cell.typeAhead) {
        PRPcloseTypeAhead(cell);
        return;
    }
    cell.popup = PRPpopupList{};
    cell.choices.clear();
    cell.mouseHeld = false;
    cell.grid.refresh = true;
    PRPcellRefresh(cell, false);
}

bool PRPcommitListChoice(PRPcell& cell)
{
    if (cell.typeAhead) {
        PRPtakeTypeAhead(cell);
        return true;
    }
    const PRProw* row = cellRow(cell);
    const int chosen = cell.popup.current;
    if (!row || chosen < 1 || chosen > int(cell.choices.size())) {
        PRPpopupListClosed(cell);
        return false;
    }
    const PRPchoice choice = cell.choices[std::size_t(chosen - 1)];
    const PRPinfo info = cell.grid.info(row->id);
    fldvalbuf value;
    if (objectSuppliesList(row->id, info)) {
        // How the line is stored depends on the property: as an integer when it asks for that,
        // else as a constant when the datum is not 0, else as the line's text. A line whose number
        // column is empty has datum 0 and so is stored as text.
        if (info.has(PRPattrIntegerChoices))
            value.setLong(choice.datum);
        else if (choice.datum != 0)
            value.setConst(int16_t(choice.datum));
        else {
            str255 t;
            std::string text = choice.text;
            // The line that stands for an empty name gives an empty name.
            str255 empty;
            RESloadString(textEmptyName, empty);
            if (row->id == propEmptyName && text == plain(empty))
                text.clear();
            t.set(text.data(), int(text.size()), STRtagInternal);
            value.setChar(t, 0);
        }
    } else if (row->id == propFontName1 || row->id == propFontName2) {
        // Font names are stored by text; the datum plays no part.
        str255 t;
        t.set(choice.text.data(), int(choice.text.size()), STRtagInternal);
        value.setChar(t, 0);
    } else
        PRPsetChoiceValue(value, row->id, choice.datum);
    // The list is closed before the value is assigned, so a key handled during the assignment
    // finds no open list. The value must be complete by now, as the choices are cleared here.
    cell.popup = PRPpopupList{};
    cell.choices.clear();
    cell.mouseHeld = false;
    bool ok = false;
    // For an icon or cursor the line is only the kind half of the value, so it is combined with
    // the stored number instead of replacing it.
    if (cell.placement.editor == PRPeditorIcon)
        ok = PRPcommitIconKindChoice(cell, value.getLong());
    else
        ok = PRPassignValue(value, cell.grid, row->id, row->owner, true);
    cell.grid.refresh = true;
    PRPcellRefresh(cell, false);
    return ok;
}

bool PRPcommitIconNumberText(PRPcell& cell)
{
    const PRProw* row = cellRow(cell);
    if (!row)
        return false;
    cell.icon.number.changed = false;
    fldvalbuf old, next;
    PRPgetValue(old, cell.grid, row->id, row->owner, nullptr);
    // A text without digits reads as 0. The typed number is then merged into the old value, so the
    // kind half must be read from the property first.
    const int32_t typed = int32_t(std::strtol(cell.icon.number.text.c_str(), nullptr, 10));
    next.setLong(PRPcommitIconNumber(old.isEmpty() ? 0 : old.getLong(), typed));
    const bool ok = PRPassignValue(next, cell.grid, row->id, row->owner, true);
    cell.grid.refresh = true;
    PRPcellRefresh(cell, false);
    return ok;
}

bool PRPcommitIconKindChoice(PRPcell& cell, int32_t chosen)
{
    const PRProw* row = cellRow(cell);
    if (!row)
        return false;
    fldvalbuf old, next;
    PRPgetValue(old, cell.grid, row->id, row->owner, nullptr);
    next.setLong(PRPcommitIconKind(cell.valueKind, old.isEmpty() ? 0 : old.getLong(), chosen));
    // Does not reload the editor; PRPcommitListChoice does that after the call.
    return PRPassignValue(next, cell.grid, row->id, row->owner, true);
}

bool PRPopenIconKinds(PRPcell& cell)
{
    const PRProw* row = cellRow(cell);
    if (!row || cell.placement.editor != PRPeditorIcon)
        return false;
    const bool icon = cell.valueKind == PRPkindIcon;
    cell.choices = icon ? PRPfillConstantList(firstIconSize, lastIconSize)
                        : PRPfillConstantList(firstCursorKind, lastCursorKind);
    cell.byText = true;
    fldvalbuf v;
    PRPgetValue(v, cell.grid, row->id, row->owner, nullptr);
    int constant = 0;
    int32_t number = 0;
    PRPiconValueParts(cell.valueKind, v.isEmpty() ? 0 : v.getLong(), constant, number);
    str255 name;
    if (constant)
        CALCgetConstName(constant, name);
    // Lines are compared by constant name. When the value has no constant, name stays empty and
    // normally no line is marked.
    int current = 0;
    for (std::size_t i = 0; i < cell.choices.size(); ++i)
        if (cell.choices[i].text == plain(name))
            current = int(i) + 1;
    cell.popup = PRPpopupListShow(int(cell.choices.size()), cell.grid.lineHeight, current);
    return cell.popup.open;
}

int PRPswatchMouse(PRPcell& cell, int message)
{
    // A press on the swatch itself opens nothing: the first press of a double click would open
    // the property's palette over the line, and the double click could never step the value.
    // The drop button beside it opens the list.
    if (message == PRPmouseDouble)
        return PRPcellDoubleClick(cell) ? PRPmouseTaken : PRPmouseToGrid;
    return PRPmouseToGrid;
}

int PRPiconMouse(PRPcell& cell, int message, int32_t x, int32_t y, const os::Rect& line)
{
    // Only a press does anything on the icon editor; double clicks go to the grid, in line with
    // PRPcellDoubleClick refusing this editor.
    if (message != PRPmousePress)
        return PRPmouseToGrid;
    const PRPcellLayout layout = PRPlayoutCell(cell, line);
    if (layout.iconDrop.contains(x, y))
        return PRPopenIconKinds(cell) ? PRPmouseTaken : PRPmouseToGrid;
    if (layout.iconNumber.contains(x, y)) {
        // The number entry takes the keys: a typed digit starts a new number.
        cell.icon.number.changed = false;
        return PRPmouseTaken;
    }
    return PRPmouseToGrid;
}

int PRPcellMouse(PRPcell& cell, int message, int32_t x, int32_t y, const os::Rect& line)
{
    const PRPcellLayout layout = PRPlayoutCell(cell, line);
    if (message == PRPmousePress && cell.placement.dropButton && layout.button.contains(x, y)) {
        // Cleared first so that, on PRPmouseOwnPopup, the caller does not find the request of an
        // earlier click. The button is tested before the field, so a press on it opens the list
        // whichever editor the row has.
        cell.lastRequest = PRPpopupRequest{};
        return PRPopenDropList(cell, false) ? PRPmouseTaken : PRPmouseOwnPopup;
    }
    if (!layout.field.contains(x, y))
        return PRPmouseToGrid;
    switch (cell.placement.editor) {
    case PRPeditorSwatch: return PRPswatchMouse(cell, message);
    case PRPeditorIcon: return PRPiconMouse(cell, message, x, y, line);
    default:
        if (message == PRPmouseDouble)
            return PRPcellDoubleClick(cell) ? PRPmouseTaken : PRPmouseToGrid;
        // A single press is taken only when it opens the expanded editor.
        return message == PRPmousePress && PRPentryMouse(cell) ? PRPmouseTaken : PRPmouseToGrid;
    }
}
