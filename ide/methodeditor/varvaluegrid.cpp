// The values pane: the names it lists, their value texts with the change byte of the last
// refresh, assigning a typed value, and its own commands; see varpanes.h.
#include <algorithm>
#include <cctype>

#include "calc/valueref.h"
#include "core/config.h"
#include "core/errnums.h"
#include "datafile/dmforwards.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugwatch.h"
#include "ide/fileclasses/fcetypes.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"
#include "ide/debugger/wordclick.h"
#include "ide/debugger/vvwviewer.h"
#include "listfields/gridnums.h"
#include "platform/wnd.h"
#include "values/fldval.h"

namespace {

// Keeps a list of variable names with the value text last stored for each, and shows it as a grid
// whose simple values can be typed over. Names come from the debugger's watches or, in automatic
// mode, from the words on the current line, the next line and the line visited before. Both ways
// end in VALvalueText, which resolves the name afresh and, by its mode, just reports the text or
// also records it with a change byte. Grid row 1 holds the headings, so values[i] is on row i + 2
// and rowCount is one more than the number of values.
constexpr uint32_t changedColour = 0x000000FFu;
constexpr int maximumText = 255;
constexpr int32_t nameColumn = 1, valueColumn = 2;

// The types whose values can be typed into the pane.
bool typable(int32_t type)
{
    // Subtypes are reduced to their base type first, so the cases here cover them too.
    switch (FVALbaseType(type)) {
    case fftChar:
    case fftBool:
    case fftDate:
    case fftNumber:
    case fftInteger: return true;
    default: return false;
    }
}

bool resolve(const varvaluegrid& pane, const std::string& name, FVALREF& ref)
{
    // A name that resolves to a reference of kind 0 counts as not found, so callers can use ref
    // without testing it again.
    return pane.medit && DMresolveName(pane.medit->context, MEDstr(name), ref, false) && ref.getKind() != 0;
}


// The text of line n of the editor's buffer (empty for none).
std::string lineText(methodeditor& e, int n)
{
    seqnrec reader;
    std::string text;
    if (n >= 1 && e.lines.getLine(n, reader) && reader.command())
        reader.lineToText(MEDlinesClass(e), e.context, text, nullptr, false);
    return text;
}

void addOnce(std::vector<std::string>& names, const std::string& name)
{
    // Keeps the first occurrence and its position, so the order in which callers add names decides
    // the order of new rows.
    if (!name.empty() && std::none_of(names.begin(), names.end(), [&](const std::string& n) { return VARsameName(n, name); }))
        names.push_back(name);
}

// The value a reference finally designates (a reference variable followed).
void readValue(const FVALREF& ref, fldval& out) { DMgetFieldVal(ref, 0, 0, out); }

}  // namespace

varvaluegrid::varvaluegrid(const FLDCREATE* record, methodeditor* e)
    : vargrid(record, e, VARtxtValueHeadings, VARvalueColumns)
{
    firstEditColumn = valueColumn;
    // The names are a column of cells like the values, not a fixed column of captions (which
    // draws no text).
    fixedColumns = 0;
    // Automatic mode is on unless a stored setting of 0 turns it off.
    int32_t on = 1;
    CFGget(VARsettingsGroup, VARsetAutomaticValues, on, 1);
    automatic = on != 0;
}

// Mode 0 computes the text and leaves the row alone, mode 1 compares with the stored text and then
// replaces it, mode 2 stores it as a fresh baseline with change 0. The out text is filled in every
// mode, even for an unknown name, where type becomes 0.
bool VALvalueText(varvaluegrid& pane, const std::string& name, int32_t index, int storeMode, std::string& out,
                  int32_t* type, bool* cannotShow)
{
    if (cannotShow)
        *cannotShow = false;
    FVALREF ref;
    if (!pane.medit || !resolve(pane, name, ref)) {
        out = MEDtext(VARtxtUnknownVariable);
        if (type)
            *type = 0;
    } else {
        fldval v;
        readValue(ref, v);
        if (type)
            *type = v.type();
        // These types get a fixed text in place of their contents. It is stored like any other
        // value, so two different lists compare as equal in mode 1.
        const int32_t base = FVALbaseType(v.type());
        if (base == fftList || base == fftPicture || base == fftObject || base == fftCrb || base == fftRowDef) {
            out = MEDtext(VARtxtCannotShow);
            if (cannotShow)
                *cannotShow = true;
        } else {
            out = DBGvalueText(&v, maximumText);
        }
    }
    if (!storeMode || index < 0 || size_t(index) >= pane.values.size())
        return false;
    varvaluegrid::valueRow& row = pane.values[size_t(index)];
    // Change is 1 when the text differs from the last one, 2 on the first refresh after that with
    // the same text, then 0. If "5" becomes "6" and stays there, three refreshes give 1, 2, 0. The
    // result is true for both 1 and 2, while paintCell highlights 1 alone.
    uint8_t change = 0;
    if (storeMode == 1) {
        if (out != row.value)
            change = 1;
        else if (row.change == 1)
            change = 2;
    }
    row.value = out;
    row.change = change;
    return change != 0;
}

// Adds or removes one name and returns its 1-based place in values, which is one less than its
// grid row. The result is 0 when nothing was done: an empty name, one already listed when adding,
// or one not listed when removing.
int32_t VALsetRow(varvaluegrid& pane, const std::string& name, bool add, bool repaint)
{
    auto found = std::find_if(pane.values.begin(), pane.values.end(),
                              [&](const varvaluegrid::valueRow& r) { return VARsameName(r.name, name); });
    int32_t row = 0;
    if (add && found == pane.values.end() && !name.empty()) {
        pane.values.push_back({name, std::string(), 0});
        row = int32_t(pane.values.size());
        // Mode 2 gives the new row its starting text, so a mode 1 refresh straight afterwards
        // finds no difference and does not mark the row as changed.
        std::string text;
        VALvalueText(pane, name, row - 1, 2, text, nullptr, nullptr);
    } else if (!add && found != pane.values.end()) {
        row = int32_t(found - pane.values.begin()) + 1;
        pane.values.erase(found);
    }
    pane.rowCount = int32_t(pane.values.size()) + 1;
    // After a removal the current row may lie past the end; it goes back to the heading row, which
    // has no value behind it.
    if (pane.currentRow > pane.rowCount)
        pane.currentRow = 1;
    // Callers that add many names pass repaint as false and deal with the window once at the end.
    if (row && repaint && pane.hasWindow()) {
        pane.layoutPanes();
        pane.updateScrollRanges();
        pane.invalidateRect(nullptr);
    }
    return row;
}

void VALrefreshValues(varvaluegrid& pane)
{
    // Outside automatic mode the watches are merged in on each refresh. Watches already listed are
    // ignored by VALsetRow, and no row is removed here.
    if (!pane.automatic) {
        int index = 0;
        FVALREF ref;
        while (DBGwatchNext(index, ref))
            VALsetRow(pane, DBGvariableName(ref), true, false);
    }
    for (size_t i = 0; i < pane.values.size(); ++i) {
        std::string text;
        VALvalueText(pane, pane.values[i].name, int32_t(i), 1, text, nullptr, nullptr);
    }
    // Comes after the values are read, because a variable may now hold another type and the editor
    // must be enabled or disabled to suit it.
    VALupdateEditable(pane);
    if (pane.hasWindow())
        pane.invalidateRect(nullptr);
}

// The stored text and change byte stay with the row, so a rename alone does not reset the
// comparison made by the next refresh.
void VALrenameRows(varvaluegrid& pane, const std::string& newName, const std::string& oldName)
{
    for (auto& r : pane.values)
        if (VARsameName(r.name, oldName))
            r.name = newName;
    if (pane.hasWindow())
        pane.invalidateRect(nullptr);
}

void VALclear(varvaluegrid& pane)
{
    pane.values.clear();
    pane.rowCount = 1;
    pane.currentRow = 1;
    pane.currentColumn = 1;
    if (pane.hasWindow())
        pane.invalidateRect(nullptr);
}

void VALupdateEditable(varvaluegrid& pane)
{
    // Editing needs automatic mode, a row with a value, and a type that can be both shown and
    // typed. On the heading row index is -1, so the editor ends up disabled.
    bool editable = false;
    const int32_t index = pane.currentRow - 2;
    if (pane.medit && pane.automatic && index >= 0 && size_t(index) < pane.values.size()) {
        std::string text;
        int32_t type = 0;
        bool cannotShow = false;
        VALvalueText(pane, pane.values[size_t(index)].name, index, 0, text, &type, &cannotShow);
        editable = !cannotShow && typable(type);
    }
    if (pane.editor)
        FLDsetDisabled(pane.editor, !editable);
}

std::string varvaluegrid::cellText(int32_t index, int32_t column, int32_t* icon)
{
    if (icon)
        *icon = 0;
    if (index < 0 || size_t(index) >= values.size())
        return std::string();
    if (column == nameColumn)
        return values[size_t(index)].name;
    std::string text;
    // Mode 0 reads the variable at the time of the call without touching the stored text or change
    // byte; painting a cell must not use up the comparison that the next refresh makes.
    VALvalueText(*this, values[size_t(index)].name, index, 0, text, nullptr, nullptr);
    return text;
}

void varvaluegrid::paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip)
{
    if (skip || !dc)
        return;
    const int32_t index = row - 2;
    const bool changed =
        column == valueColumn && index >= 0 && size_t(index) < values.size() && values[size_t(index)].change == 1;
    paintBodyCell(dc, r, row, column, cellText(index, column, nullptr), changed ? changedColour : textSpec.colour, 1);
}

void varvaluegrid::chooseEditor()
{
    activeEditor = editor;
    VALupdateEditable(*this);
}

bool varvaluegrid::commitCell()
{
    // Returns true on every path, including when there is nothing to assign, so the commit itself
    // does not hold the user in the cell.
    const int32_t index = currentRow - 2;
    if (!automatic || !medit || index < 0 || size_t(index) >= values.size() || !editor ||
        FLDisDisabled(editor))
        return true;
    const std::string typed = editor->str();
    std::string now;
    VALvalueText(*this, values[size_t(index)].name, index, 0, now, nullptr, nullptr);
    // Leaving a cell unedited must not assign anything, since that would write the display text
    // back over the value.
    if (typed == now)
        return true;
    FVALREF ref;
    if (!resolve(*this, values[size_t(index)].name, ref))
        return true;
    fldval v;
    v.setCharData(STRtagInternal, typed.data(), int32_t(typed.size()), 0);
    // The value layer converts to the variable's type, or leaves it as it was.
    DMputFieldVal(ref, v);
    // Reads the variable back instead of trusting the typed text, as conversion may alter or
    // refuse it. Mode 1 marks the row as changed if the text now differs from the stored one.
    VALvalueText(*this, values[size_t(index)].name, index, 1, now, nullptr, nullptr);
    return true;
}

void varvaluegrid::secondaryCell()
{
    // The counterpart of commitCell: the viewer opens just for rows whose editor is disabled, that
    // is, for values that cannot be typed in place.
    const int32_t index = currentRow - 2;
    if (!automatic || !medit || index < 0 || size_t(index) >= values.size() || (editor && !FLDisDisabled(editor)))
        return;
    FVALREF ref;
    if (resolve(*this, values[size_t(index)].name, ref))
        VVWopen(ref, medit->context, 0, 0, false, true);
}

bool varvaluegrid::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    int32_t column = 0, row = 0;
    if (message == FLDmLeftDouble && win == fieldWindow && medit && cellAt(point, column, row)) {
        const int32_t index = row - 2;
        FVALREF ref;
        // A double click on the headings gives index -1 and opens nothing, but is still reported
        // as handled.
        if (index >= 0 && size_t(index) < values.size() && resolve(*this, values[size_t(index)].name, ref))
            VVWopen(ref, medit->context, 0, 0, false, true);
        return true;
    }
    return vargrid::mouseEvent(win, message, key, point, flag);
}

intptr_t varvaluegrid::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == GRIDmOwner && int(wp) == GRIDaskMayMove) {
        // Only the value column takes the current cell.
        if (const auto* target = reinterpret_cast<GRIDcellTarget*>(lp); target && target->column != valueColumn)
            return 0;
    }
    return vargrid::eventProc(win, message, wp, lp, flag);
}

bool varvaluegrid::command(int id)
{
    if (id != VARcmdAutomaticValues || !medit)
        return false;
    // The two modes fill the list from different sources, so the old rows are dropped. Leaving
    // automatic mode, the refresh below brings in the watches; entering it, the list stays empty
    // until VALrebuildAuto runs.
    values.clear();
    rowCount = 1;
    automatic = !automatic;
    medit->automaticValues = automatic;
    CFGsetValue(VARsettingsGroup, VARsetAutomaticValues, automatic ? 1 : 0);
    VALrefreshValues(*this);
    return true;
}

// ---- automatic mode

void VALrebuildAuto(varvaluegrid& pane, bool forget)
{
    methodeditor* e = pane.medit;
    if (!e || !pane.automatic || !DBGnewestCall(CTXmain()))
        return;
    // A last line of -1 matches no real line, which forces a rebuild even when execution has not
    // moved.
    if (forget)
        pane.lastLine = -1;
    int16_t group = 0, method = -1;
    int32_t ident = 0;
    MEDcurrentPosition(*e, group, method, ident);
    const int32_t line = e->currentLine;
    const bool samePosition =
        MEDsameClass(pane.keptClass, e->cls) && pane.keptGroup == group && pane.keptMethod == method;
    // Going back to an earlier line of the same method, as a loop does, drops the carried names,
    // since they belong to a line further down.
    if (samePosition && line < pane.keptLine)
        pane.keptNames.clear();
    if (line == pane.lastLine && samePosition)
        return;
    pane.lastLine = line;
    pane.currentRow = 1;
    std::vector<std::string> current = OPTwordReferences(lineText(*e, line), e->context);
    std::vector<std::string> names = current;
    for (const std::string& n : OPTwordReferences(lineText(*e, line + 1), e->context))
        addOnce(names, n);
    if (samePosition)
        for (const std::string& n : pane.keptNames)
            addOnce(names, n);
    // Keeps the names of this line alone, not the merged list; otherwise names would pile up with
    // every step through the method.
    pane.keptNames = current;
    pane.keptClass = e->cls;
    pane.keptGroup = group;
    pane.keptMethod = method;
    pane.keptLine = line;
    // Runs from the end so that an erase does not shift rows still to be checked. Rows that
    // survive keep their stored text, so a change made by the step just executed can still be
    // detected.
    for (size_t i = pane.values.size(); i-- > 0;)
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return VARsameName(n, pane.values[i].name); }))
            pane.values.erase(pane.values.begin() + std::ptrdiff_t(i));
    for (const std::string& n : names)
        VALsetRow(pane, n, true, false);
    pane.rowCount = int32_t(pane.values.size()) + 1;
}

intptr_t varvaluegrid::broadcast(int notification, intptr_t first, intptr_t second)
{
    if (notification == DBGnoteMarksChanged && first)
        VALclear(*this);
    if (notification == DBGnoteWatchValue) {
        // The rebuild goes first so that the refresh compares the rows of the new line; rows it
        // has just added already have their starting text.
        VALrebuildAuto(*this, false);
        VALrefreshValues(*this);
    }
    return vargrid::broadcast(notification, first, second);
}

void VALnotifyDebuggerPane()
{
    MEDforEachEditor([](methodeditor& e) { return !MEDrefreshValuesPane(e); });
}
