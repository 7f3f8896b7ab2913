// Remote forms: the variables a form exchanges with its client (see remoteform.h).
#include "server/remoteform.h"
#include "server/remoteformhelpers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include "calc/valueref.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/threadctx.h"
#include "exec/errnums.h"
#include "exec/heldvalue.h"
#include "exec/instcalls.h"
#include "exec/services.h"
#include "exec/tasks.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/listitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "notation/rootitem.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/dispatch.h"
#include "server/tracelog.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

// ---- variables ------------------------------------------------------------------------------

std::string FORMpackVariables(forminst& form, qlist* definitions)
{
    // Both lists number the variables alike: row n of the definitions and column n of the packed
    // row belong to variable n. The result is one packed row holding the current values. The
    // definitions are filled only when the caller passes a list for them.
    const auto& vars = form.varList();
    if (definitions) {
        static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0},  {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                                {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                                {fftEmpty, 0, 0, 0}};
        // The definition goes into the caller's own list with copyFrom. A nonzero result there
        // ends the same way as a list that could not be made.
        std::unique_ptr<qlist> made(qlist::newFromDef(columns));
        if (!made || definitions->copyFrom(*made) != 0)
            ERRoutOfMemory("RFORM", __LINE__);
        for (const FORMvariable& v : vars) {
            int32_t row = 0;
            rform::addOk(definitions->addRow(&row));
            // A variable without a name still gets its row, with just its level and column filled
            // in. Leaving the row out would shift the numbers of all the variables after it.
            if (!v.name.empty()) {
                fldvalbuf name;
                name.setChar(rform::shortText(v.name), 0);
                definitions->putColVal(row, 1, name);
                rform::putInteger(*definitions, row, 3, v.type);
                rform::putInteger(*definitions, row, 4, v.subtype);
                rform::putInteger(*definitions, row, 5, v.length);
            }
            rform::putInteger(*definitions, row, 2, v.level);
            rform::putInteger(*definitions, row, 6, v.column);
        }
    }
    std::vector<LSTcolumnDesc> columns;
    for (size_t i = 0; i < vars.size(); ++i)
        columns.push_back({fftBinary, 0, 0, 0});
    columns.push_back({fftEmpty, 0, 0, 0});
    std::unique_ptr<qlist> row(qlist::newFromDef(columns.data()));
    if (!row)
        ERRoutOfMemory("RFORM", __LINE__);
    int32_t r = 0;
    rform::addOk(row->addRow(&r));
    for (size_t i = 0; i < vars.size(); ++i) {
        fldvalbuf v;
        // Each column gets a value, so that none is missing on the other side. An object goes as a
        // plain empty value, and a variable that can't be read goes as an empty value of its own
        // type and subtype.
        if (rform::isObjectType(vars[i].type) || !rform::readVariable(form, vars[i], v))
            v.setEmpty(rform::isObjectType(vars[i].type) ? fftEmpty : vars[i].type, vars[i].subtype);
        row->putColVal(r, int(i + 1), v);
    }
    // The size is asked with the same flag as the packing below, because packInto writes straight
    // into this buffer.
    std::string bytes(size_t(row->packedSize(false)), '\0');
    row->packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
    return bytes;
}

namespace {

// What variable i holds now counts as sent (objects are never sent).
void FORMresetVariable(forminst& form, size_t i)
{
    const FORMvariable& v = form.varList()[i];
    // Cleared before the early return, so an object or a variable that can't be read ends with an
    // empty record instead of the bytes of an older value.
    form.sent[i].clear();
    form.sentColumns[i].clear();
    fldvalbuf value;
    if (rform::isObjectType(v.type) || !rform::readVariable(form, v, value))
        return;
    form.sent[i] = rform::valueBytes(value);
    // Rows are also remembered column by column, which lets FORMchangedRows send single columns
    // later.
    if (rform::isRowType(v))
        form.sentColumns[i] = rform::columnBytes(value);
}

}  // namespace

// Takes a new record of all the variables, after which FORMchangedRows reports only what changes
// from here on. Both vectors must have their full size before the loop, as FORMresetVariable
// indexes them without a check.
void FORMresetTracking(forminst& form)
{
    const size_t count = form.varList().size();
    form.sent.assign(count, std::string());
    form.sentColumns.assign(count, {});
    for (size_t i = 0; i < count; ++i)
        FORMresetVariable(form, i);
}

namespace {

// The protocol trace's line of a variable sent (the form's class named once, before the first).
void traceSent(forminst& form, bool& named, const FORMvariable& v, qlist* list, int column)
{
    if (!RTprotocolTrace())
        return;
    auto line = [](int number, const std::string& what) {
        str255 text, none;
        RESloadString(number, text);
        std::string t = rform::plain(text);
        // Only the first "$" gives way to the name. A text without one is traced as it stands.
        size_t at = t.find('$');
        if (at != std::string::npos)
            t.replace(at, 1, what);
        SVCtell(SVCdebuggerServices().addTraceLine, rform::shortText(t), none, false, false);
    };
    // The flag belongs to the caller and lasts for one reply, so the class heads the lines of that
    // reply once, and not at all when nothing is sent.
    if (!named) {
        named = true;
        str255 className;
        if (CLASSREF::exists(form.cls))
            form.cls.library->getClassName(form.cls.number, className);
        line(FORMtextTraceForm, rform::plain(className));
    }
    if (!list) {
        line(FORMtextTraceVariable, v.name);
        return;
    }
    str255 columnName;
    list->getColumnName(column, 0, columnName);
    line(FORMtextTraceColumn, v.name + "." + rform::plain(columnName));
}

}  // namespace

// Finds changes by comparing the bytes of each readable variable with the bytes recorded when it
// was last sent, adds a row to the reply for what differs, and then records the new bytes. A
// second call with no change in between therefore adds nothing.
void FORMchangedRows(forminst& form, qlist& reply)
{
    const auto& vars = form.varList();
    // The record doesn't fit the variable list, for instance because none was taken yet. The
    // values of this moment then count as sent, so this call has nothing to report.
    if (form.sent.size() != vars.size())
        FORMresetTracking(form);
    bool named = false;
    fldvalbuf formId;
    formId.setLong(form.formId);
    for (size_t i = 0; i < vars.size(); ++i) {
        if (rform::isObjectType(vars[i].type))
            continue;
        fldvalbuf v;
        if (!rform::readVariable(form, vars[i], v))
            continue;
        std::string now = rform::valueBytes(v);
        if (now == form.sent[i])
            continue;
        int32_t number = int32_t(i + 1);
        std::vector<std::string> columns = rform::isRowType(vars[i]) ? rform::columnBytes(v) : std::vector<std::string>{};
        // A row whose columns are as many as before sends the columns that changed.
        if (!columns.empty() && columns.size() == form.sentColumns[i].size()) {
            qlist* list = v.getList(false, true, false);
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c] == form.sentColumns[i][c])
                    continue;
                fldvalbuf target, cell;
                // The low half is the variable's number from 1 and the high half the column's.
                // Column 2 of variable 3 gives 3 + 2 * 65536 = 131075, which FORMresolveTarget
                // takes apart again.
                target.setLong(number + int32_t(c + 1) * 65536);
                list->getColVal(1, int(c + 1), 127, 0, cell);
                FORMaddListRow(reply, FORMrowVariable, {&formId, &target, &cell});
                traceSent(form, named, vars[i], list, int(c + 1));
            }
        } else {
            // The whole value goes out when the variable is no row, or when its number of columns
            // differs from the recorded one and the columns can't be compared in pairs.
            fldvalbuf target;
            target.setLong(number);
            FORMaddListRow(reply, FORMrowVariable, {&formId, &target, &v});
            traceSent(form, named, vars[i], nullptr, 0);
        }
        // Recorded last, since the comparison above still needs the old bytes and columns.
        form.sent[i] = std::move(now);
        form.sentColumns[i] = std::move(columns);
    }
}

namespace {

// The list or row variable and the column a reference names when it names a column of one (the
// path, resolved in the reference's context, ends in the cell of the current line or a column
// under a variable); false for anything else.
bool columnOfRef(const FVALREF& ref, FVALREF& variable, int& column)
{
    notationitem* chain = ref.getItem();
    if (!chain)
        return false;
    notationitem* resolved = nullptr;
    if (!NOTresolveChain(chain, ref.context, resolved, false) || !resolved) {
        delete resolved;
        return false;
    }
    // Owns the resolved item from here on, through every return below. The parents walked later
    // are reached from it, so it has to live until the end of the function.
    std::unique_ptr<notationitem> held(resolved);
    column = 0;

    // Only a cell with row 0, the current line, counts. A cell of a numbered line leaves the
    // column at 0, and the function then returns false.
    if (auto* cell = dynamic_cast<LSTcellItem*>(resolved)) {
        if (cell->row() == 0)
            column = cell->column();
    } else if (auto* col = dynamic_cast<LSTcolumnItem*>(resolved)) {
        column = col->column();
    }
    // Row items between the cell and its list name no list of their own.
    notationitem* parent = resolved->parent();
    while (parent && dynamic_cast<LSTrowItem*>(parent))
        parent = parent->parent();
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    if (column < 1 || !parent || !parent->getVariableRef(false, false, false, ctx, kind, number))
        return false;
    // The caller's reference is filled only after all the checks have passed, so a false result
    // leaves it as it was.
    variable.context.copy(ctx);
    variable.kind = kind;
    variable.number = number;
    return true;
}

// The value of a column of a list value at its current line (line 1 when none is current).
bool cellOfList(fldval& list, int column, fldval& out)
{
    qlist* l = list.getList(false, true, false);
    if (!l || column > l->colCnt() || l->rowCount() < 1)
        return false;
    int32_t line = l->curRow();
    l->getColVal(line >= 1 && line <= l->rowCount() ? line : 1, column, 127, 0, out);
    // The caller keeps the cell longer than the list value it was read from, so it must not depend
    // on that list's data.
    out.makeOwnCopy();
    return true;
}

}  // namespace

// Stores the value that the named variable, or the named column of a list, has at this moment, for
// FORMwatchedRows to send later. The variable is found by comparing the reference with that of
// each variable that is no object.
bool FORMwatchVariable(forminst& form, const FVALREF& ref)
{
    const auto& vars = form.varList();
    // Entry i belongs to variable i, so the table gets one entry for each variable when the first
    // reference is named.
    if (!form.watch)
        form.watch = std::make_unique<std::vector<FORMwatchEntry>>(vars.size());
    FVALREF listRef;
    int column = 0;
    const bool isColumn = columnOfRef(ref, listRef, column);
    // For a column, the search is for its list variable. The column number is used only once that
    // variable is found.
    const FVALREF& wanted = isColumn ? listRef : ref;
    for (size_t i = 0; i < vars.size(); ++i) {
        FVALREF mine;
        if (rform::isObjectType(vars[i].type) || !rform::variableRef(form, vars[i], mine) || !mine.equals(wanted, true))
            continue;
        fldvalbuf now;
        if (!rform::readVariable(form, vars[i], now))
            break;
        FORMwatchEntry& entry = (*form.watch)[i];
        if (!isColumn) {
            // The whole variable replaces the columns noted for it before. The copy is the entry's
            // own, so a later change of the variable doesn't alter what will be sent.
            entry.value = std::make_unique<fldval>();
            entry.value->assign(now);
            entry.value->makeOwnCopy();
            entry.columns.clear();
            return true;
        }
        auto cell = std::make_unique<fldval>();
        if (now.type() != fftList || !cellOfList(now, column, *cell))
            break;
        // Named again: the value it has now.
        for (auto& [c, v] : entry.columns)
            if (c == column) {
                v = std::move(cell);
                return true;
            }
        entry.columns.emplace_back(column, std::move(cell));
        return true;
    }
    // A reference that matches no variable, or one whose value can't be read, also drops what was
    // noted earlier. The table itself stays, so FORMwatchedRows then returns true without adding a
    // row.
    for (auto& entry : *form.watch)
        entry = FORMwatchEntry{};
    return false;
}

bool FORMwatchedRows(forminst& form, qlist& reply)
{
    if (!form.watch)
        return false;
    // Moving the table out ends the watch: the next call returns false unless FORMwatchVariable
    // has been called again in the meantime. True means that there was a table, even if it gave no
    // rows.
    std::unique_ptr<std::vector<FORMwatchEntry>> table = std::move(form.watch);
    const auto& vars = form.varList();
    fldvalbuf formId;
    formId.setLong(form.formId);
    bool named = false;
    for (size_t i = 0; i < table->size() && i < vars.size(); ++i) {
        FORMwatchEntry& entry = (*table)[i];
        const int32_t number = int32_t(i + 1);
        if (entry.value) {
            fldvalbuf target;
            target.setLong(number);
            FORMaddListRow(reply, FORMrowVariable, {&formId, &target, entry.value.get()});
            traceSent(form, named, vars[i], nullptr, 0);
            continue;
        }
        if (entry.columns.empty())
            continue;
        // Read again only so that the trace can name the columns. The values sent are the stored
        // ones, and a column that the list no longer has is still sent but not traced.
        fldvalbuf now;
        rform::readVariable(form, vars[i], now);
        qlist* list = now.type() == fftList ? now.getList(false, true, false) : nullptr;
        for (auto& [column, value] : entry.columns) {
            fldvalbuf target;
            target.setLong(number + int32_t(column) * 65536);
            FORMaddListRow(reply, FORMrowVariable, {&formId, &target, value.get()});
            if (list && column <= list->colCnt())
                traceSent(form, named, vars[i], list, column);
        }
    }
    return true;
}

// Numbers run from 1 over all the variables of the form. The range is checked before the index is
// formed, so 0, a negative number or one past the end gives false.
bool FORMgetVariable(forminst& form, int number, fldval& out)
{
    const auto& vars = form.varList();
    return number >= 1 && size_t(number) <= vars.size() && rform::readVariable(form, vars[size_t(number - 1)], out);
}

// Uses the same numbers as FORMgetVariable. The new value is not recorded as sent, so
// FORMchangedRows will still report it to the client, unlike a value that came in through
// FORMapplyValue.
bool FORMsetVariable(forminst& form, int number, fldval& value)
{
    const auto& vars = form.varList();
    return number >= 1 && size_t(number) <= vars.size() && rform::writeVariable(form, vars[size_t(number - 1)], value);
}

namespace {

// The client may write plain values, lists and rows; never objects or field references, and an
// item reference only as its name of a field of the form (FORMapplyVariableRow).
bool clientWritable(const FORMvariable& v)
{
    return !rform::isObjectType(v.type) && v.type != fftItemRef && v.type != fftFieldRef && v.type != fftReference &&
           v.type != fftRowDef && v.type != fftCrb;
}

// Notes the variable's current value as sent (the client has it now).
void markSent(forminst& form, size_t i)
{
    // Normally only this one variable is recorded. Recording them all would also count changes of
    // other variables as sent that the client has not yet received.
    if (form.sent.size() != form.varList().size())
        FORMresetTracking(form);
    else
        FORMresetVariable(form, i);
}

}  // namespace

namespace {

constexpr const char* clientWord = "$clientnotation";

// A part of a client path: a name of letters, digits, "_" and a leading "$"; "[n]" becomes the
// notation name of id n. Empty when it is neither.
std::string clientPart(const std::string& part)
{
    if (part.size() > 2 && part.front() == '[' && part.back() == ']') {
        std::string digits = part.substr(1, part.size() - 2);
        // At most five digits, so std::stoi can't overflow: the largest value is 99999. "[]" is
        // too short for this branch and fails the character check below.
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return {};
        str255 name;
        NOTgetItemName(std::stoi(digits), name);
        return rform::plain(name);
    }
    bool ok = !part.empty();
    for (size_t i = 0; i < part.size() && ok; ++i) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        ok = std::isalnum(c) || c == '_' || (c == '$' && i == 0);
    }
    return ok ? part : std::string();
}

}  // namespace

// Turns a client's text into a reference to a field of this form. The path is checked and rebuilt
// part by part before it is evaluated, and the item it leads to is checked again afterwards. The
// item value is set only on success.
bool RTclientNotation(fldval& value, fldval& item, forminst& form)
{
    const size_t skip = std::strlen(clientWord) + 1;
    std::string text = value.type() == fftChar ? rform::textOfValue(value) : std::string();
    if (text.size() <= skip || text.compare(0, skip - 1, clientWord) != 0)
        return false;
    std::string path;
    // The bound includes the end of the text, so a path that ends in a dot yields one more, empty
    // part and is refused. Without a final dot, the last step sets the position one past the end
    // and the loop stops.
    for (size_t at = skip; at <= text.size();) {
        size_t dot = std::min(text.find('.', at), text.size());
        std::string part = clientPart(text.substr(at, dot - at));
        if (part.empty())
            return false;
        if (path.empty()) {
            // Inside the form only: the path starts at its instance.
            str255 own, given = rform::shortText(part);
            NOTgetItemName(NOTidCInst, own);
            if (own.compare(given, true) != 0)
                return false;
        }
        path += (path.empty() ? "" : ".") + part;
        at = dot + 1;
    }
    instlevel* level = form.levelAt(0);
    if (!level)
        return false;
    notationitem* chain = nullptr;
    int32_t stop = int32_t(path.size()), errorStart = 0, errorEnd = 0;
    int error =
        NOTevaluateText(nullptr, chain, level->levelContext, STRtagOs, reinterpret_cast<const uint8_t*>(path.data()), 0,
                        stop, nullptr, errorStart, errorEnd, true);
    std::unique_ptr<notationitem> owned(chain);
    // The evaluation moves stop to where it ended. A path understood only in part is refused as
    // well, not resolved as far as it goes.
    if (error || !chain || stop < int32_t(path.size()))
        return false;
    notationitem* resolved = nullptr;
    bool ok = NOTresolveChain(chain, level->levelContext, resolved, false);
    std::unique_ptr<notationitem> found(resolved);
    // The kind is tested before the static_cast, which checks nothing itself. The comparison below
    // then refuses a field that belongs to another form.
    auto* field =
        ok && resolved && resolved->kind() == FORMkindFieldItem ? static_cast<formfielditem*>(resolved) : nullptr;
    if (!field || field->form() != &form)
        return false;
    // The value takes over the item, so the local owner has to let go of it.
    item.setItemRef(found.release(), true);
    return true;
}

bool FORMresolveTarget(forminst& form, fldval& target, size_t& variable, int32_t& column)
{
    const auto& vars = form.varList();
    // A number across the levels (a column of a list in the high half), or a plain variable name;
    // never a path or a calculation.
    int32_t number = 0;
    column = 0;
    if (target.type() == fftChar) {
        // A variable without a name can't be reached by an empty text. When several variables
        // share a name, the first one is taken.
        std::string name = rform::textOfValue(target);
        for (size_t i = 0; i < vars.size() && !number; ++i)
            if (!name.empty() && vars[i].name == name)
                number = int32_t(i + 1);
    } else if (rform::integerOf(target, number) && number > 65535) {
        // 131075 becomes column 2 and number 3, so index 2. 65536 becomes column 1 and number 0,
        // which the range check below refuses.
        column = number / 65536;
        number %= 65536;
    }
    if (number < 1 || size_t(number) > vars.size())
        return false;
    variable = size_t(number - 1);
    return true;
}

int FORMapplyVariableRow(forminst& form, int kind, fldval& target, fldval& value, fldval& extra)
{
    size_t i = 0;
    int32_t column = 0;
    if (!FORMresolveTarget(form, target, i, column))
        return FORMtextBadTarget;
    return FORMapplyValue(form, i, column, kind, value, extra);
}

// Applies one change from the client and returns 0, or a text number when it is refused. The index
// must already be valid, as FORMresolveTarget delivers it; the column is 0 for the variable
// itself. Each successful change is recorded as sent, so it doesn't go back to the client as news.
int FORMapplyValue(forminst& form, size_t i, int32_t column, int kind, fldval& value, fldval& extra)
{
    const FORMvariable& v = form.varList()[i];
    if (v.type == fftItemRef && !column) {
        // The variable itself takes the reference: an assignment would go through it to the
        // item it names now.
        fldvalbuf ref;
        FVALREF slotRef;
        dmtrans* t = DMcurrentTrans();
        crb* buffer = nullptr;
        int at = 0;
        // The client's text is resolved last, once the variable's own place in its buffer is
        // known. All refusals come before assignCol, so the variable then keeps its reference.
        if (!t || !rform::variableRef(form, v, slotRef) || !DMrefColumn(*t, slotRef, buffer, at) || at < 1 ||
            !RTclientNotation(value, ref, form))
            return FORMtextBadTarget;
        buffer->assignCol(at, ref, true, false, false, &slotRef.context);
        markSent(form, i);
        return 0;
    }
    if (!clientWritable(v))
        return FORMtextBadTarget;
    fldvalbuf current;
    if (!rform::readVariable(form, v, current))
        return FORMtextBadTarget;
    // Stays null for anything but a list, so a target with a column is refused for a row variable
    // too. Changes made through this pointer reach the variable with the writeVariable call of
    // each branch.
    qlist* list = v.type == fftList ? current.getList(false, true, false) : nullptr;
    if (column) {
        // A column of the list's current line.
        if (!list || column > list->colCnt() || list->curRow() < 1 || list->curRow() > list->rowCount())
            return FORMtextBadTarget;
        if (list->putColVal(list->curRow(), int(column), value) != 0)
            return FORMtextBadTarget;
        if (!rform::writeVariable(form, v, current))
            return FORMtextBadTarget;
    } else if (list && kind != FORMrowVariable) {
        // The current line, and the selection: kind 33 selects that line only, 32 takes one byte a
        // line from the extra value.
        int32_t line = 0;
        if (!rform::integerOf(value, line) || line < 0 || line > list->rowCount())
            return FORMtextBadTarget;
        std::string bytes;
        if (kind == FORMrowSelection) {
            bytes = rform::textOfValue(extra);
            if (extra.type() == fftBinary) {
                unsigned char* data = nullptr;
                int32_t n = 0;
                extra.getRaw(data, n);
                bytes.assign(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0));
            }
            if (bytes.size() != size_t(list->rowCount()))
                return FORMtextBadTarget;
        }
        // The old selection goes first, so that line alone is selected afterwards, or none when
        // the line is 0. A kind other than these two moves the current line and leaves the
        // selection alone.
        if (kind == FORMrowSelectLine)
            for (int32_t r = 1; r <= list->rowCount(); ++r)
                list->setRowFlag(r, false, 0);
        list->setCurRow(line);
        if (kind == FORMrowSelectLine && line >= 1)
            list->setRowFlag(line, true, 0);
        if (kind == FORMrowSelection)
            for (int32_t r = 1; r <= list->rowCount(); ++r)
                list->setRowFlag(r, bytes[size_t(r - 1)] != 0, 0);
        if (!rform::writeVariable(form, v, current))
            return FORMtextBadTarget;
    } else {
        // A whole value: a list must come as a list; anything else is converted by the variable.
        if (v.type == fftList && value.type() != fftList)
            return FORMtextBadTarget;
        if (v.type != fftList && value.type() == fftList)
            return FORMtextBadTarget;
        if (!rform::writeVariable(form, v, value))
            return FORMtextBadTarget;
    }
    // The variable is read again for this, so the record holds the value after any conversion and
    // not the bytes the client sent.
    markSent(form, i);
    return 0;
}

// Takes the values in the shape FORMpackVariables gives them: one row, with a column for each
// variable in order. Any other shape is refused.
int FORMapplyData(forminst& form, const std::string& packed)
{
    const auto& vars = form.varList();
    int error = 0;
    std::unique_ptr<qlist> row(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(packed.data()),
                                                    int32_t(packed.size()), false, nullptr, error));
    if (!row || error || row->rowCount() != 1 || size_t(row->colCnt()) != vars.size())
        return FORMtextBadTarget;
    // Checked whole before anything changes: every value must be of its variable's kind.
    // An empty value leaves a list or an object as it is (the server sends objects empty).
    std::unique_ptr<fldvalbuf[]> values(new fldvalbuf[vars.size() ? vars.size() : 1]);
    std::vector<bool> kept(vars.size(), false);
    for (size_t i = 0; i < vars.size(); ++i) {
        row->getColVal(1, int(i + 1), 127, 0, values[i]);
        // A list without lines is not empty in this sense: it is written and replaces the old
        // lines. An empty value for a plain variable is written too, and clears it.
        bool empty = values[i].type() != fftList && values[i].isEmpty();
        kept[i] = empty && (vars[i].type == fftList || !clientWritable(vars[i]));
        if (kept[i])
            continue;
        // For an object only an empty value gets past this point. Any other value refuses the
        // whole row, with no variable changed yet.
        if (!clientWritable(vars[i]) || (vars[i].type == fftList) != (values[i].type() == fftList))
            return FORMtextBadTarget;
    }
    for (size_t i = 0; i < vars.size(); ++i)
        if (!kept[i])
            rform::writeVariable(form, vars[i], values[i]);
    FORMresetTracking(form);
    return 0;
}

namespace {

// A text from the client for the log: at most 255 characters, each control character a blank, so
// that it reads as the one entry it is.
str255 clientLogText(const std::string& text)
{
    std::string clean = text.substr(0, 255);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return rform::shortText(clean);
}

}  // namespace

// Writes an error that the client met in one of its methods to the log. Row 1 of the method list
// gives the name or number in column 2, the line in column 3 and the level in column 4; the last
// two may be missing. False means that no such method was found and nothing was logged.
bool FORMmethodError(forminst& form, int field, qlist* method, qlist* error)
{
    if (!method || method->rowCount() < 1 || method->colCnt() < 2)
        return false;
    fldvalbuf nameOrId, lineValue, levelValue;
    method->getColVal(1, 2, 127, 0, nameOrId);
    int32_t line = 0, level = 0;
    if (method->colCnt() >= 3) {
        method->getColVal(1, 3, 127, 0, lineValue);
        rform::integerOf(lineValue, line);
    }
    if (method->colCnt() >= 4) {
        method->getColVal(1, 4, 127, 0, levelValue);
        rform::integerOf(levelValue, level);
    }
    instlevel* at = level >= 0 ? form.levelAt(level) : nullptr;
    if (!at || !at->hasClass())
        return false;
    // The method of the field, else of the form itself: by name, or by its number from 1.
    int error2 = 0;
    INSTFMT format(at->cls.library, at->cls.number, error2);
    if (error2)
        return false;
    int item = field;
    int32_t index = -1;
    for (int pass = 0; pass < 2 && index < 0; ++pass, item = 0) {
        if (pass == 1 && field == 0)
            break;
        if (nameOrId.type() == fftChar) {
            std::string text = rform::textOfValue(nameOrId);
            if (!text.empty() && text.size() <= 255)
                index = format.findMethodByName(item, rform::shortText(text));
        } else {
            int32_t n = 0;
            if (rform::integerOf(nameOrId, n) && n >= 1 && n <= format.getMethodCount(item))
                index = n - 1;
        }
        // Leaving here keeps item at the place where the method was found. Another turn of the
        // loop header would set it to 0, and the name and position below would be those of the
        // form.
        if (index >= 0)
            break;
    }
    if (index < 0)
        return false;
    // The message: the error's text with the client's text put in.
    int32_t number = 0;
    std::string detail;
    if (error && error->rowCount() >= 1) {
        fldvalbuf n, t;
        error->getColVal(1, 1, 127, 0, n);
        rform::integerOf(n, number);
        // Numbers above 100000 are brought down before the text is looked up: 100123 becomes 123.
        if (number > 100000)
            number -= 100000;
        if (error->colCnt() >= 2) {
            error->getColVal(1, 2, 127, 0, t);
            detail = rform::textOfValue(t);
        }
    }
    // The client's text goes in for the error text's "$"; an error text without one is followed
    // by it.
    str255 numbered, heading;
    ERRgetText(number, nullptr, numbered);
    std::string text = rform::plain(numbered);
    if (size_t at = text.find('$'); at != std::string::npos)
        text.replace(at, 1, detail);
    else if (!detail.empty())
        text = text.empty() ? detail : text + ": " + detail;
    str255 message = clientLogText(text);
    RESloadString(FORMtextClientMethodFailed, heading);
    str255 methodName, place;
    format.getMethodName(item, int(index), methodName);
    at->cls.library->getClassName(at->cls.number, place);
    place.concat("/", 1, STRtagInternal);
    place.concat(methodName);
    const auto& shell = EXECserviceTable().shell;
    // When the shell has taken the entry, the trace log below is not used.
    if (shell.logFailure && shell.logFailure(heading, message, place))
        return true;
    str255 second = heading;
    second.concat(": ", 2, STRtagInternal);
    second.concat(message);
    DBGtraceLine(DBGposition{at->cls.library, at->cls.number, int16_t(item), int16_t(index), line > 0 ? line : 1},
                 &second, true);
    if (!SVCask(EXECserviceTable().debugger.traceWindowOpen, false))
        if (qeventqueue* q = EVTmainQueue()) {
            // The lock covers both the test and the insertion, so two threads can't each find the
            // command missing and queue it twice.
            qlockGuard lock;
            if (!q->hasCommand(EXECcmdTraceLog))
                q->insertAfterPending(new qcmdevent(EXECcmdTraceLog));
        }
    return true;
}
