// Changing variable definitions in the definitions pane: committing an edited cell, new,
// overriding and deleted variables, moving parameters and variables between groups, and the
// pane's context commands; see varpanes.h.
//
// Deleting a variable clears its column instead of removing it: the method lines refer to a
// group's variables by column number, so removing a column would make every later variable's
// references name its neighbour.
#include <algorithm>
#include <cctype>
#include <memory>

#include "calc/calcbuf.h"
#include "calc/valueref.h"
#include "core/ticks.h"
#include "calc/vartable.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "exec/methodcopy.h"
#include "ide/debugger/debugwatch.h"
#include "ide/fileclasses/fcetypes.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "platform/wnd.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// The type a new variable is given: character of this length.
constexpr int32_t newVariableLength = 100;

using defPtr = VARdefHolder;
// The holder can come back empty, when the pane has no definition to give, so callers test it
// before touching a column.
defPtr own(recdef* d) { return VARownDef(d); }

// Strips spaces at both ends; tabs and other white space stay. For "  ab " a stops at 2 and b at
// 4, which leaves "ab". A string of spaces only lets a meet b and gives an empty string.
std::string trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ')
        ++a;
    while (b > a && s[b - 1] == ' ')
        --b;
    return s.substr(a, b - a);
}

std::string underscored(std::string s)
{
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

// Returns true only for error 0. Codes above 99 are shown as message texts, which is why
// VARaddVariable can return a VARtxt number as its error; lower non-zero codes still report
// failure, but without a message from here.
bool showError(int error)
{
    if (error > 99)
        MSGokText(error, true);
    return error == 0;
}

void showText(int text, const std::string& insert)
{
    const std::string t = MEDfill(MEDtext(text), insert);
    MSGok(MEDstr(t), true);
}

bool askText(int text, const std::string& insert)
{
    const std::string t = MEDfill(MEDtext(text), insert);
    return MSGyesNo(MEDstr(t), false);
}

// A null cursor starts the walk at the beginning, and one hit is enough, so the instances are not
// counted.
bool classHasInstances(const CLASSREF& cls)
{
    appinst* cursor = nullptr;
    return INSTnextInstance(cursor, cls, true);
}

// The method the editor shows, as the class format's item and method.
bool currentItem(const methodeditor& e, int16_t& item, int16_t& method)
{
    // Set before the lookup, so that callers who ignore the result, as those here do, still pass
    // on defined values when no method is shown.
    item = 0;
    method = -1;
    return e.currentMethod >= 1 && MEDgroupLookup(e, e.currentMethod, item, method);
}

// Whether any method of the class uses a variable of the pane's group.
// The columns of the pane's group that some method of the class uses: the class read once for
// all of them, after the editor's own lines (the method as it is now) reached it.
std::vector<bool> columnsUsed(vardefgrid& pane, const std::vector<int16_t>& columns)
{
    // The answers lie in the order of the columns asked for: used[i] belongs to columns[i].
    std::vector<bool> used(columns.size(), false);
    methodeditor& e = *pane.medit;
    // Only locals need this: their use is decided by the lines of a method, and the lines on
    // screen may be newer than those stored in the class.
    if (pane.group == REFkindLocal)
        MEDstoreLines(e);
    int16_t item = 0, method = -1;
    currentItem(e, item, method);
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    if (error || !format.hasRecord())
        return used;
    for (size_t i = 0; i < columns.size(); ++i)
        used[i] = INSTFMTisVariableUsed(format, pane.group, columns[i], item, method);
    return used;
}

// Reads the class format for a single column; to test several columns, pass them to columnsUsed
// together rather than calling this in a loop.
bool variableUsed(vardefgrid& pane, int16_t column) { return columnsUsed(pane, {column})[0]; }

// The position after the last parameter of a definition.
int nextParameterPosition(recdef& def)
{
    // Starting from 0 gives the first parameter position 1. Columns that are not parameters hold
    // position 0 and so never raise the maximum; with positions 1, 0 and 2 the result is 3.
    int highest = 0;
    for (int c = 1; c <= RECDEFcolumnCount(&def); ++c) {
        int flags = 0;
        highest = std::max(highest, RECDEFgetColumnAttr(def, c, flags));
    }
    return highest + 1;
}

// The definition changed and stored: the table shows it again.
int storeAndReload(vardefgrid& pane, recdef& def)
{
    const int error = VARstoreGroupDef(pane, def);
    if (!error) {
        // The selection is read before the group is shown again and put back afterwards. The row
        // is limited to the new row count because a deletion can leave the table shorter; the
        // column needs no such limit.
        const int32_t row = pane.currentRow, column = pane.currentColumn;
        VARshowGroup(pane, pane.group, pane.parameters);
        pane.currentRow = std::min(row, pane.rowCount);
        pane.currentColumn = column;
    }
    return error;
}

}  // namespace

// ---- names

bool VARuniqueName(vargrid& pane, std::string& name, bool number)
{
    // The caller's string is changed in place, even when the answer is false, so the caller goes
    // on with the underscored form that was tested.
    name = underscored(name);
    defPtr def = own(VARgroupRecordDef(pane));
    // Without a definition nothing counts as taken. The lookup covers only the pane's own group,
    // so the same name in a superclass or another group is no clash.
    auto taken = [&](const std::string& n) {
        int column = 0;
        return def && RECDEFfindColumn(*def, MEDstr(n), column, true) && column > 0;
    };
    if (!number)
        return !taken(name);
    // Numbers are appended to the base, not to the last attempt: with "x" and "x1" taken, the
    // result is "x2" and not "x12". A name that is free at once stays without a number.
    const std::string base = name;
    for (int n = 1; taken(name); ++n)
        name = base + std::to_string(n);
    return true;
}

// ---- committing a cell

bool vardefgrid::commitCell()
{
    // Grid row 2 is the first variable, index 0; anything above it has nothing to commit. True
    // means the grid may go on, which includes edits that are ignored; false means the entry was
    // refused.
    const int32_t index = currentRow - 2;
    if (!medit || index < 0 || VARisInheritedRow(*this, index) || (medit->readOnly && currentColumn != VARcolName))
        return true;
    // The flag is set only after the user agrees, so a refusal leaves the question to be asked
    // again at the next commit, while consent holds for later commits in this pane.
    if (group == REFkindTaskVar && !taskWarningAnswered) {
        // Task variables belong to the task class: editing them from another class is asked first.
        libfile* taskLibrary = nullptr;
        int32_t task = 0;
        if (medit->cls.library->getTaskClass(medit->cls.number, taskLibrary, task) && taskLibrary &&
            (taskLibrary != medit->cls.library || task != medit->cls.number)) {
            // The question is needed only when the task class is another class than the one being
            // edited; for the task class itself the edit goes straight on.
            str255 name;
            static_cast<tqappfile*>(taskLibrary)->getClassName(task, name);
            if (VARaskWithTick(MEDfill(MEDtext(VARtxtTaskVariableWarning), MEDplain(name)), VARsetTaskWarningOff) == 2)
                return false;
            taskWarningAnswered = true;
        }
    }
    const std::string text = editorText();
    switch (currentColumn) {
    case VARcolName: return commitName(index, text);
    case VARcolType: return commitType(index);
    case VARcolSubtype: return commitSubtype(index);
    case VARcolInitial:
    case VARcolDescription: return commitValueOrDescription(index, currentColumn, text);
    default: return true;
    }
}

// Handles both renaming and adding: an index past the last variable is the empty line at the end,
// where a typed name creates a variable. An empty name is ignored and the old one stays.
bool vardefgrid::commitName(int32_t index, const std::string& typed)
{
    if (medit->readOnly)
        return true;
    std::string name = underscored(trimmed(typed));
    if (name.empty())
        return true;
    // The name is passed by address so that VARaddVariable uses it as typed and reports a clash
    // instead of numbering it.
    if (size_t(index) >= rows.size()) {
        const int error = VARaddVariable(*this, &name, 0);
        showError(error);
        return error == 0;
    }
    // A copy, because the old name is still needed for the values pane after the table has been
    // loaded again.
    const std::string old = rows[size_t(index)].name;
    if (name == old)
        return true;
    // When the two names count as the same, the clash test is skipped: the lookup could find the
    // variable's own column and refuse the change.
    if (!VARsameName(name, old) && !VARuniqueName(*this, name, false)) {
        MSGokText(VARtxtNameInUse, true);
        return false;
    }
    defPtr def = own(VARgroupRecordDef(*this));
    if (!def)
        return false;
    RECDEFsetColumnName(*def, rows[size_t(index)].column, MEDstr(name));
    const int error = storeAndReload(*this, *def);
    if (!showError(error))
        return false;
    // Done only after the definition was stored, so the values pane does not show a name that the
    // class failed to take.
    if (varvaluegrid* values = VARvaluesPane(*medit))
        VALrenameRows(*values, name, old);
    return true;
}

// The new type comes from the line chosen in the drop list; without a list or a chosen line the
// type stays as it is.
bool vardefgrid::commitType(int32_t index)
{
    if (size_t(index) >= rows.size() || !dropList)
        return true;
    std::string text;
    const int32_t entry = dropList->currentLineText(text);
    defPtr def = own(VARgroupRecordDef(*this));
    const int16_t column = rows[size_t(index)].column;
    if (!def || entry < 1)
        return true;
    fftdesc type;
    RECDEFgetColumnType(def.get(), column, type);
    int oldEntry = 0, oldSub = 0;
    TYPEtoMenu(type, oldEntry, oldSub);
    // Types are compared by menu entry, so choosing the same entry again does not reset the length
    // or subtype that the variable already has.
    if (entry == oldEntry)
        return true;
    fftdesc made;
    TYPEfromMenu(made, entry, 1);
    // A change to character starts at the greatest length the type allows; the subtype cell can
    // then reduce it.
    if (made.type == fftChar)
        made.length = DMmaxLength(made);
    RECDEFsetColumnType(*def, column, made);
    return showError(storeAndReload(*this, *def));
}

// The cell means one of three things: a class name for types bound to a class, a line of the
// type's submenu, or a typed length for character variables. The first two come from the drop
// list, the last from the text editor.
bool vardefgrid::commitSubtype(int32_t index)
{
    if (size_t(index) >= rows.size())
        return true;
    defPtr def = own(VARgroupRecordDef(*this));
    const int16_t column = rows[size_t(index)].column;
    if (!def)
        return true;
    fftdesc type;
    RECDEFgetColumnType(def.get(), column, type);
    int entry = 0, subEntry = 0;
    TYPEtoMenu(type, entry, subEntry);
    if (activeEditor == dropList && dropList) {
        std::string text;
        const int32_t line = dropList->currentLineText(text);
        if (line < 1)
            return true;
        if (VARisClassNamedType(type.type)) {
            str255 current;
            // Class-bound types are compared by class name, since their list lines are names and
            // not submenu entries.
            RECDEFgetColumnClass(*def, column, current, true);
            if (MEDplain(current) == text)
                return true;
            RECDEFsetColumnClass(*def, column, MEDstr(text));
        } else {
            if (line == subEntry)
                return true;
            fftdesc made = type;
            TYPEfromMenu(made, entry, line);
            RECDEFsetColumnType(*def, column, made);
        }
        return showError(storeAndReload(*this, *def));
    }
    if (type.type != fftChar)
        return true;
    const std::string text = trimmed(editorText());
    // At most nine digits, so the largest value is 999999999, which fits in 32 bits and keeps
    // std::stoi from throwing. Signs, letters and an empty cell are ignored without a message.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return true;
    const int32_t length = std::stoi(text);
    // A length above the type's limit is dropped, not cut down to the limit, and an unchanged
    // length avoids a needless store.
    if (length > DMmaxLength(type) || length == type.length)
        return true;
    type.length = length;
    RECDEFsetColumnType(*def, column, type);
    return showError(storeAndReload(*this, *def));
}

// Text equal to what the cell already shows is not stored, so leaving a cell untouched does not
// mark the class as changed or tokenize the value again.
bool vardefgrid::commitValueOrDescription(int32_t index, int32_t column, const std::string& text)
{
    if (size_t(index) >= rows.size() || text == cellText(index, column, nullptr))
        return true;
    defPtr def = own(VARgroupRecordDef(*this));
    const int16_t c = rows[size_t(index)].column;
    if (!def)
        return true;
    if (column == VARcolDescription) {
        RECDEFsetColumnDesc(*def, c, MEDstr(text));
    } else if (text.empty()) {
        // An empty cell removes the initial value; it is not passed to the tokenizer as an empty
        // expression.
        RECDEFsetColumnInit(*def, c, nullptr, 0, 0);
    } else {
        // The initial value is stored as tokens, not as text. If the text cannot be tokenized, the
        // commit is refused before the definition is touched.
        handle tokens;
        int32_t from = 0, to = 0;
        const int error = DMtokenize(MEDclassContext(*medit), 1, reinterpret_cast<const uint8_t*>(text.data()),
                                     int32_t(text.size()), 0, tokens, from, to);
        if (error) {
            showError(error);
            return false;
        }
        RECDEFsetColumnInit(*def, c, tokens.data(), tokens.size(), 1);
    }
    return showError(storeAndReload(*this, *def));
}

// ---- adding, deleting and inheriting

int VARaddVariable(vardefgrid& pane, const std::string* given, int32_t inheritedRow)
{
    // The name has three sources, tried in this order: an inherited row to override (counted from
    // 1), a given name, or a generated one. The result is 0 or a code that showError can display.
    if (!VARgroupEditable(pane))
        return VARtxtNoGroup;
    std::string name;
    fftdesc type;
    type.type = fftChar;
    type.length = newVariableLength;
    if (inheritedRow > 0) {
        if (size_t(inheritedRow) > pane.rows.size() || !pane.rows[size_t(inheritedRow - 1)].inherited)
            return VARtxtNoGroup;
        // The override keeps the superclass variable's name and type. The name is not tested for
        // uniqueness, since repeating it is the point.
        name = pane.rows[size_t(inheritedRow - 1)].name;
        std::string subtype;
        VARrowTypeInfo(pane, inheritedRow - 1, type, subtype);
    } else if (given) {
        name = *given;
        if (!VARuniqueName(pane, name, false))
            return VARtxtNameInUse;
    } else {
        // The text after the tilde is the pane's word for its kind of variable: "a~b" yields "b".
        // Without a tilde the whole text is used. Numbering then makes the name free, so adding
        // repeatedly does not fail on a clash.
        const std::string menu = MEDtext(VARtxtPaneMenu);
        const size_t tilde = menu.find('~');
        name = MEDfill(MEDtext(VARtxtNewVariable), tilde == std::string::npos ? menu : menu.substr(tilde + 1));
        VARuniqueName(pane, name, true);
    }
    defPtr def = own(VARgroupRecordDef(pane));
    if (!def)
        return VARtxtNoGroup;
    const int column = INSTFMTaddVariableColumn(*def, MEDstr(name), type);
    if (!column)
        return DMerrNoBinding;
    // On the parameters tab the new column needs a position, or it would be an ordinary local and
    // not belong to this tab. It goes after the last parameter.
    if (pane.group == REFkindLocal && pane.parameters) {
        RECDEFsetColumnParam(*def, column, nextParameterPosition(*def), 0);
    }
    if (const int error = VARstoreGroupDef(pane, *def))
        return error;
    // The table must show the new variable before its row can be looked up. The name cell is then
    // made current, so that the editor opens there and the name can be typed over.
    VARshowGroup(pane, pane.group, pane.parameters);
    pane.currentRow = VARfindRowByColumn(pane, int16_t(column)) + 1;
    pane.currentColumn = VARcolName;
    pane.chooseEditor();
    pane.startEditing();
    return 0;
}

// Takes a row counted from 1. Inherited rows are refused, because their column belongs to a
// superclass. The use test comes before the question, so the user is not asked about a deletion
// that cannot happen.
void VARdeleteVariable(vardefgrid& pane, int32_t row, bool confirm)
{
    if (row < 1 || size_t(row) > pane.rows.size() || pane.rows[size_t(row - 1)].inherited || !pane.medit)
        return;
    // A copy, since the name is needed after the table has been reloaded.
    const VARrow target = pane.rows[size_t(row - 1)];
    if (variableUsed(pane, target.column)) {
        showText(VARtxtUsedByMethod, target.name);
        return;
    }
    if (confirm && !askText(VARtxtDeleteQuestion, target.name))
        return;
    defPtr def = own(VARgroupRecordDef(pane));
    if (!def)
        return;
    RECDEFclearColumn(*def, target.column);
    def->changed = 1;
    storeAndReload(pane, *def);
    if (varvaluegrid* values = VARvaluesPane(*pane.medit))
        VALsetRow(*values, target.name, false, true);
}

// Removes the class's own definition so that the superclass's variable of the same name applies
// again. Locals have no superclass counterpart and are refused.
bool VARinheritVariable(vardefgrid& pane, int32_t row)
{
    if (pane.group == REFkindLocal || row < 1 || size_t(row) > pane.rows.size() ||
        pane.rows[size_t(row - 1)].inherited || !pane.medit)
        return false;
    const VARrow target = pane.rows[size_t(row - 1)];
    RECREF parent = MEDclassContext(*pane.medit);
    if (pane.group == REFkindTaskVar)
        parent.resolveClass();
    bool found = false;
    // Climbs until the nearest superclass that defines the name in this group; the limit of 199
    // steps ends the walk even if the parent chain does not.
    for (int step = 0; step < 199 && !found && parent.toParent(true); ++step) {
        bool owned = false;
        recdef* d = DMgetColumnDef(parent, pane.group, -1, 0, owned);
        int column = 0;
        found = d && RECDEFfindColumn(*d, MEDstr(target.name), column, true) && column > 0;
        // Only a definition handed over as owned is released; otherwise it still belongs to the
        // data manager.
        if (owned)
            RECDEFdelete(d);
    }
    if (!found) {
        showText(VARtxtNoSuperclassVariable, target.name);
        return false;
    }
    if (!askText(VARtxtGiveBackQuestion, target.name))
        return false;
    defPtr def = own(VARgroupRecordDef(pane));
    if (!def)
        return false;
    RECDEFclearColumn(*def, target.column);
    def->changed = 1;
    if (storeAndReload(pane, *def) != 0)
        return false;
    // What an own variable hid is visible again, so other editors are told only once the store has
    // succeeded.
    MEDbroadcastClassChange(pane.medit->cls, 0, -1);
    return true;
}

// ---- moving

void VARmoveParameter(vardefgrid& pane, int32_t fromRow, int32_t toRow)
{
    if (pane.group != REFkindLocal || !pane.parameters || fromRow == toRow || fromRow < 1 || toRow < 1 ||
        size_t(fromRow) > pane.rows.size() || size_t(toRow) > pane.rows.size())
        return;
    defPtr def = own(VARgroupRecordDef(pane));
    if (!def)
        return;
    // Both positions are read before any column is changed, because the loop below overwrites
    // them.
    auto position = [&](int32_t row) {
        int flags = 0;
        return RECDEFgetColumnAttr(*def, pane.rows[size_t(row - 1)].column, flags);
    };
    const int from = position(fromRow), to = position(toRow);
    // The parameters between the two places close the gap. Moving position 1 to 3 turns 2 into 1
    // and 3 into 2, and 4 stays; moving 3 to 1 turns 1 into 2 and 2 into 3. Positions thus stay
    // distinct.
    const int step = from < to ? -1 : 1;
    for (size_t i = 0; i < pane.rows.size(); ++i) {
        const int16_t c = pane.rows[i].column;
        int flags = 0;
        const int p = RECDEFgetColumnAttr(*def, c, flags);
        if (p == from)
            RECDEFsetColumnParam(*def, c, to, flags);
        else if ((from < to && p > from && p <= to) || (from > to && p >= to && p < from))
            RECDEFsetColumnParam(*def, c, p + step, flags);
    }
    def->changed = 1;
    storeAndReload(pane, *def);
}

// Moves a variable to the group behind another tab. Between parameters and locals only the
// position changes; between real groups the variable is created in the target and the code is
// adapted by the class format.
bool VARmoveToGroup(vardefgrid& pane, int32_t tab, int32_t row)
{
    methodeditor* e = pane.medit;
    if (!e || row < 1 || size_t(row) > pane.rows.size())
        return false;
    bool targetParameters = false;
    const int32_t target = VARgroupOfTab(*e, tab, targetParameters);
    if (!target)
        return false;
    if (target == pane.group && targetParameters == pane.parameters)
        return false;
    // Both groups are altered by a move, so both must be editable.
    if (!VARgroupEditable(pane, target) || !VARgroupEditable(pane))
        return false;
    const VARrow moved = pane.rows[size_t(row - 1)];
    if (moved.inherited) {
        MSGokText(VARtxtCannotMoveInherited, true);
        return false;
    }
    // Existing instances hold data laid out by the old group, so a variable cannot leave it while
    // there are any. Locals are exempt because instances do not store them.
    if (pane.group != REFkindLocal && classHasInstances(e->cls)) {
        MSGokText(VARtxtHasInstances, true);
        return false;
    }
    if (target == REFkindLocal && pane.group == REFkindLocal) {
        defPtr def = own(VARgroupRecordDef(pane));
        if (!def)
            return false;
        // Position 0 makes the column an ordinary local. The column number is the same before and
        // after, so the method lines need no change.
        RECDEFsetColumnParam(*def, moved.column, targetParameters ? nextParameterPosition(*def) : 0, 0);
        def->changed = 1;
        if (storeAndReload(pane, *def) != 0)
            return false;
        VARshowGroup(pane, target, targetParameters);
        return true;
    }
    int error = 0;
    INSTFMT format(e->cls.library, e->cls.number, error);
    if (error || !format.hasRecord())
        return false;
    fftdesc type;
    std::string subtype;
    VARrowTypeInfo(pane, row - 1, type, subtype);
    COPYmove move;
    move.kind = target;
    move.onlyFrom = pane.group;
    move.create = true;
    // The editor's own lines go along with the move, so references in the method on screen are
    // covered too, not just those in the stored class.
    move.code = &e->lines;
    int16_t item = 0, method = -1;
    currentItem(*e, item, method);
    move.item = item;
    move.method = method;
    error = format.moveVariable(MEDclassContext(*e), MEDstr(moved.name), type, move);
    if (!showError(error) || error) {
        SYSbeep();
        return false;
    }
    e->cls.library->setClassChanged(e->cls.number, true);
    // A move into or out of the locals affects the method shown, so its lines are marked as
    // changed as well as the class.
    if (target == REFkindLocal || pane.group == REFkindLocal)
        e->lines.changed = true;
    VARshowGroup(pane, target, targetParameters);
    return true;
}

// ---- context commands

bool VARcontextCommand(vardefgrid& pane, int command)
{
    // The context row counts from 0 and the functions below from 1. Every known command returns
    // true even if it does nothing for this row; false is left for unknown commands.
    const int32_t row = pane.contextRow + 1;
    switch (command) {
    case VARcmdAdd: showError(VARaddVariable(pane, nullptr, 0)); return true;
    case VARcmdDelete: VARdeleteVariable(pane, row, true); return true;
    case VARcmdOverride: showError(VARaddVariable(pane, nullptr, row)); return true;
    case VARcmdGiveBack: VARinheritVariable(pane, row); return true;
    case VARcmdOrphans: VARopenOrphanWindow(pane, true); return true;
    case VARcmdWatch:
        if (row >= 1 && size_t(row) <= pane.rows.size() && pane.medit) {
            FVALREF ref;
            // The name is resolved in the editor's context, and a variable that does not resolve
            // there is left out of the watch.
            if (DMresolveName(pane.medit->context, MEDstr(pane.rows[size_t(row - 1)].name), ref, false))
                DBGwatchCommand(DBGwatchToggleListed, nullptr, ref);
        }
        return true;
    case VARcmdOpenDefining:
        // Only inherited rows have another class to open; for own variables the defining class is
        // the one being edited.
        if (row >= 1 && size_t(row) <= pane.rows.size() && pane.rows[size_t(row - 1)].inherited && pane.medit) {
            methodpos p;
            p.library = pane.rows[size_t(row - 1)].owner.library;
            p.classNumber = pane.rows[size_t(row - 1)].owner.number;
            p.group = MEDgroupNone;
            MEDopenMethod(p, nullptr, pane.medit->contextInstance);
        }
        return true;
    case VARcmdOpenSuperclass:
        if (CLASSREF super; pane.medit && MEDsuperclass(pane.medit->cls, super)) {
            methodpos p;
            p.library = super.library;
            p.classNumber = super.number;
            p.group = MEDgroupNone;
            MEDopenMethod(p, nullptr, pane.medit->contextInstance);
        }
        return true;
    default: return false;
    }
}

bool vardefgrid::command(int id) { return VARcontextCommand(*this, id); }

// Lists the pane's own variables that no method uses. Inherited ones are left out, since they
// cannot be deleted here.
std::vector<std::string> VARorphanNames(vardefgrid& pane)
{
    std::vector<std::string> names;
    if (!pane.medit)
        return names;
    // The two lists are filled in step, so that used[i] below answers for own[i]. The pointers
    // refer into pane.rows and are valid only while the table is not reloaded.
    std::vector<const VARrow*> own;
    std::vector<int16_t> columns;
    for (const VARrow& r : pane.rows)
        if (!r.inherited) {
            own.push_back(&r);
            columns.push_back(r.column);
        }
    const std::vector<bool> used = columnsUsed(pane, columns);
    for (size_t i = 0; i < own.size(); ++i)
        if (!used[i])
            names.push_back(own[i]->name);
    return names;
}
