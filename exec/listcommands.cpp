// The commands on the current list and the catalogue commands that fill it: see listcommands.h.
#include "exec/listcommands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "calc/calcbuf.h"
#include "calc/evaluator.h"
#include "calc/paramlists.h"
#include "calc/rowcontext.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "exec/datacommands.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/currentsearch.h"
#include "exec/heldvalue.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "notation/listitems.h"
#include "notation/stepitems.h"
#include "rows/errnums.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/services.h"
#include "values/fldval.h"

namespace {

// "Not a list" shares its number with the executor's take-the-current-error result: it is made
// the thread's current error first, so that an earlier error does not stand in for it.
int notAList()
{
    RTsetErrCode(LISTerrNotAList + 100000, nullptr);
    return LISTerrNotAList;
}

// Loops over lines look for a user break at these intervals.
constexpr int32_t pumpEveryTransfer = 32;  // commands 16 and 115
constexpr int32_t pumpEverySearch = 128;   // command 114

// The built-in variables whose definition a catalogue's one column takes.
constexpr int16_t catalogueTextVariable = 67;
constexpr int16_t catalogueNameVariable = 68;
// The first text of the numbered-text catalogue (command 9) and its last.
constexpr int firstCatalogueText = 10001;
constexpr int lastCatalogueText = 10999;
// The built-in list variables that command 262 with option 1 empties.
constexpr int16_t firstBuiltInList = 231;
constexpr int16_t lastBuiltInList = 238;
// The third column of the file class catalogue.
constexpr int textFileClassColumn = 20024;

qthreadrec* record() { return THRVrecord(); }

void setFlag(bool on)
{
    if (qthreadrec* r = record())
        r->flag = on ? 1 : 0;
}

// The list a reference names (made when the variable holds none yet), or null.
qlist* listOf(const FVALREF& ref, bool forChange)
{
    if (ref.isNull())
        return nullptr;
    fldval* v = nullptr;
    DMgetFieldValRef(ref, v, forChange);
    return v && v->type() == fftList ? v->getList(false, false, true) : nullptr;
}

qlist* currentList(FVALREF& ref)
{
    if (!DMgetCurrentListRef(ref))
        return nullptr;
    return listOf(ref, true);
}

// The current list of a command that refuses rows: 0 with the list; 8178 without one; for a row
// the flag is cleared and list is null, and the command ends there.
int listForLines(FVALREF& ref, qlist*& list)
{
    list = currentList(ref);
    if (!list)
        return EXECerrNoList;
    if (list->isRow()) {
        setFlag(false);
        list = nullptr;
    }
    return 0;
}

bool userBreak()
{
    const auto& pump = SVCshellServices().modalPump;
    return pump && pump(true, true);
}

// ---- parameters

bool isItemList(int kind) { return kind == 3 || kind == 5 || kind == 6 || kind == 62 || kind == 74; }

// Parameter 0 as the items it holds: for a headed kind (5, 6) item 1 is the head.
struct items {
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    int count = 0;

    explicit items(seqnrec& line)
    {
        line.readParam(0, kind, data, length);
        if (!data || length <= 0)
            count = 0;
        else
            count = isItemList(kind) ? TOKitemCount(data, length) : 1;
    }
    bool item(int n, int& itemKind, const uint8_t*& d, int32_t& len) const
    {
        if (n < 1 || n > count)
            return false;
        if (!isItemList(kind)) {
            itemKind = kind, d = data, len = length;
            return true;
        }
        int32_t off = 0;
        if (!TOKgetItem(n, data, length, false, false, itemKind, off, len) || off < 0 || off + len > length)
            return false;
        d = data + off;
        return true;
    }
    int eval(const RECREF& ctx, int n, fldval& out) const
    {
        int itemKind;
        const uint8_t* d;
        int32_t len;
        if (!item(n, itemKind, d, len) || len <= 0) {
            out.setEmptyChar(0);
            return 0;
        }
        return DMevalCalc(ctx, itemKind, d, len, CALCasProduced, 255, out);
    }
    // Item n as a variable reference: a column item (a list of references) or a calculation that
    // is one reference.
    bool reference(const RECREF& ctx, int n, FVALREF& out) const
    {
        int itemKind;
        const uint8_t* d;
        int32_t len;
        if (!item(n, itemKind, d, len) || len <= 0)
            return false;
        return TOKitemReference(ctx, itemKind, d, len, out);
    }
};

// The line number a line's calculation gives (item n of the parameter): 0 or less is the current
// line. False when the list has no current line then.
int lineNumber(const RECREF& ctx, const items& p, int n, qlist& list, int32_t& line, bool& none)
{
    none = false;
    fldval v;
    line = 0;
    if (p.count >= n) {
        if (int e = p.eval(ctx, n, v))
            return e;
        line = v.getLong();
    }
    if (line <= 0) {
        line = list.curRow();
        none = line <= 0;
    }
    return 0;
}

}  // namespace

// The errors a command passes on: 3 and those above 99, except the full list (only the flag).
int CMDsetFlagFromError(int error)
{
    setFlag(error == 0);
    if (error == LSTerrFull)
        return 0;
    return error == EXECinterrupted || error > 99 ? error : 0;
}

// ---- undo entries of reversible blocks

// The exit action of setting the current list: the previous current list comes back (none when
// there was none). The reference is kept as it is rather than as text, because it may name a
// variable of a method that the block's call cannot resolve by name.
void CMDlistUndo(const RECREF&, qcontext*, intptr_t had, intptr_t saved, const std::vector<uint8_t>&)
{
    std::unique_ptr<FVALREF> previous(reinterpret_cast<FVALREF*>(saved));
    DMsetCurrentListRef(had ? previous.get() : nullptr);
}

namespace {

int saveCurrentListForUndo(RECREF& ctx)
{
    methodcall* call = EXECcallOf(ctx);
    if (!call || !call->reversible)
        return 0;
    auto previous = std::make_unique<FVALREF>();
    const bool had = DMgetCurrentListRef(*previous);
    if (int e = call->addExitAction(CMDlistUndo, had ? 1 : 0, reinterpret_cast<intptr_t>(previous.get()),
                                    nullptr, 0, false))
        return e;
    previous.release();
    return 0;
}

}  // namespace

// A list the command changes is put back as it is now when the reversible block's call ends.
int CMDsaveListForUndo(RECREF& ctx, const FVALREF& ref)
{
    methodcall* call = EXECcallOf(ctx);
    if (!call || !call->reversible)
        return 0;
    return call->addDeferredAssignment(ref);
}

namespace {

// ---- the commands on the current list

int setCurrentList(seqnrec& line, RECREF& ctx)
{
    FVALREF ref;
    line.getParamRef(ctx, ref);
    if (!listOf(ref, false))
        return notAList();
    if (int e = saveCurrentListForUndo(ctx))
        return e;
    DMsetCurrentListRef(&ref);
    setFlag(true);
    return 0;
}

// The column definition a field gives: the type and subtype of its value.
// The type the field is declared with (an integer held in a number column must not make the
// column an integer one); the type of its value where nothing declares it, or where it refers on.
fftdesc typeOfField(const FVALREF& field)
{
    fftdesc declared;
    if (DMgetFieldRefName(nullptr, field, declared, nullptr) && declared.type != fftEmpty &&
        declared.type != fftItemRef && declared.type != fftReference)
        return declared;
    fldval value;
    DMgetFieldVal(field, 0, 0, value);
    fftdesc type;
    type.type = value.type();
    type.subtype = int16_t(value.subtype());
    return type;
}

int defineFromFields(seqnrec& line, RECREF& ctx, qlist& list, const FVALREF& ref)
{
    if (int e = CMDsaveListForUndo(ctx, ref))
        return e;
    items p(line);
    list.redefine(LSTstandard);
    for (int n = 1; n <= p.count; ++n) {
        FVALREF field;
        if (!p.reference(ctx, n, field))
            continue;
        if (!list.addColumn(&field, typeOfField(field)))
            return CMDsetFlagFromError(LSTerrFull);
    }
    setFlag(true);
    return 0;
}

// 359: the list becomes the rows of a new table instance of the named class, constructed with
// the values in parentheses after the name.
int defineFromSqlClass(seqnrec& line, RECREF& ctx, qlist& list, const FVALREF& ref)
{
    str255 name;
    if (int e = ASSIGNlineHeadText(line, ctx, name))
        return e;
    std::vector<fldval> values;
    if (int failed = ASSIGNlineValues(line, ctx, values))
        return failed;
    if (int saved = CMDsaveListForUndo(ctx, ref))
        return saved;
    // The construct method reaches the list through an item over the variable that holds it.
    // What the construct keeps of it (a line's reference in an instance variable) reads a copy
    // of the list as the construct left it once the command is over.
    fldval* variable = nullptr;
    DMgetFieldValRef(ref, variable, true);
    std::optional<EXECheldValue> held;
    if (variable)
        held.emplace(ctx, variable);
    const LSTinstanceServices& is = LSTinstanceServicesGet();
    int made = is.newTableInstance ? is.newTableInstance(list, name, ctx.owner, values.empty() ? nullptr : values.data(),
                                                         int(values.size()), held ? held->reference().getItem() : nullptr)
                                   : LISTerrNoTableClass;
    if (made)
        return LISTerrNoTableClass;
    setFlag(true);
    return 0;
}

// Column n takes its definition from field reference n; the lines stay.
int redefineColumns(seqnrec& line, RECREF& ctx, qlist& list)
{
    items p(line);
    for (int n = 1; n <= p.count; ++n) {
        FVALREF field;
        if (!p.reference(ctx, n, field))
            continue;
        const fftdesc type = typeOfField(field);
        int column = n;
        if (list.defineColumn(column, &field, &type, nullptr, nullptr, true))
            return CMDsetFlagFromError(LSTerrFull);
    }
    setFlag(true);
    return 0;
}

// Command 74 takes a row too: its columns are redefined, its lines stay.
int redefineFromFields(seqnrec& line, RECREF& ctx)
{
    FVALREF ref;
    qlist* list = currentList(ref);
    if (!list)
        return EXECerrNoList;
    return redefineColumns(line, ctx, *list);
}

// Loads line n into the listed fields (items 2 on) or the column variables.
int loadLine(const RECREF& ctx, const items& p, qlist& list, int32_t n)
{
    if (p.count <= 1) {
        list.rowToVariables(const_cast<RECREF*>(&ctx), n, nullptr, 0, 1);
        return 0;
    }
    const bool exists = n >= 1 && n <= list.rowCount();
    for (int k = 2; k <= p.count && k - 1 <= list.colCnt(); ++k) {
        FVALREF field;
        if (!p.reference(ctx, k, field))
            continue;
        fldvalbuf v;
        if (exists) {
            list.getColVal(n, k - 1, 127, 0, v);
        } else {
            fftdesc t;
            list.getColumnType(k - 1, t);
            v.setEmpty(t.type, t.subtype);
        }
        DMputFieldVal(field, v);
    }
    return 0;
}

// Fills line n with the listed values (items 2 on) or the column variables.
int fillLine(const RECREF& ctx, const items& p, qlist& list, int32_t n)
{
    if (p.count <= 1) {
        list.variablesToRow(const_cast<RECREF*>(&ctx), n, nullptr, 0, 1);
        return 0;
    }
    for (int k = 2; k <= p.count && k - 1 <= list.colCnt(); ++k) {
        fldvalbuf v;
        if (int e = p.eval(ctx, k, v))
            return e;
        v.makeOwnCopy();
        if (int e = list.putColVal(n, k - 1, v))
            return e;
    }
    return 0;
}

int lineCommand(seqnrec& line, RECREF& ctx, qlist& list, int command)
{
    items p(line);
    int32_t n = 0;
    bool none = false;
    if (command == MCMDaddListLine) {
        fldval v;
        if (p.count >= 1)
            if (int e = p.eval(ctx, 1, v))
                return CMDsetFlagFromError(e);
        n = p.count >= 1 ? v.getLong() : 0;
    } else if (int e = lineNumber(ctx, p, 1, list, n, none)) {
        return CMDsetFlagFromError(e);
    }
    // Only appending has a meaning of its own for line 0 (the end); the others need a current line.
    if (none && command != MCMDaddListLine) {
        setFlag(false);
        return 0;
    }
    switch (command) {
    case MCMDloadListLine: setFlag(true); return CMDsetFlagFromError(loadLine(ctx, p, list, n));
    case MCMDreplaceListLine:
        if (n > list.rowCount()) {
            setFlag(false);
            return 0;
        }
        return CMDsetFlagFromError(fillLine(ctx, p, list, n));
    case MCMDaddListLine:
    case MCMDinsertListLine: {
        int32_t row = 0;
        int e = command == MCMDaddListLine && n <= 0 ? list.addRow(&row) : list.insertRow(n, nullptr, 0, &row);
        if (e)
            return CMDsetFlagFromError(e);
        if (int f = fillLine(ctx, p, list, row))
            return CMDsetFlagFromError(f);
        setFlag(true);
        return 0;
    }
    case MCMDdeleteListLine:
        if (n > list.rowCount()) {
            setFlag(false);
            return 0;
        }
        list.deleteRow(n);
        setFlag(true);
        return 0;
    case MCMDcutListFromLine:
        if (list.rowCount() >= n)
            list.setRowCount(n - 1, false);
        setFlag(true);
        return 0;
    default: return 0;
    }
}

int setLineCount(seqnrec& line, RECREF& ctx, qlist& list)
{
    items p(line);
    fldval v;
    if (int e = p.eval(ctx, 1, v))
        return CMDsetFlagFromError(e);
    const double n = v.getNum();
    if (n < 0 || n > LSTmaxRows)
        return LISTerrLineCount;
    if (int32_t(n) > list.maxRows())
        return CMDsetFlagFromError(LSTerrFull);
    setFlag(list.setRowCount(int32_t(n), false) == 0);
    return 0;
}

int clearLines(seqnrec& line, RECREF& ctx, const FVALREF& ref, qlist* list)
{
    if (!line.hasOption(1)) {
        if (!list)
            return EXECerrNoList;
        if (int e = CMDsaveListForUndo(ctx, ref))
            return e;
        list->clearAllRows();
        setFlag(true);
        return 0;
    }
    for (int16_t n = firstBuiltInList; n <= lastBuiltInList; ++n)
        if (qlist* l = listOf(FVALREF(REFkindHash, n), true))
            l->clearAllRows();
    setFlag(true);
    return 0;
}

}  // namespace

int CMDlistCommands(seqnrec& line, RECREF& ctx, qcontext&)
{
    const int command = line.command();
    if (command == MCMDsetCurrentList)
        return setCurrentList(line, ctx);
    FVALREF ref;
    qlist* list = currentList(ref);
    if (command == MCMDclearList)
        return clearLines(line, ctx, ref, list);
    if (!list)
        return EXECerrNoList;
    if (list->isRow() && command != MCMDdefineListFromFields && command != MCMDdefineListFromSqlClass) {
        setFlag(false);
        return 0;
    }
    switch (command) {
    case MCMDdefineListFromFields: return defineFromFields(line, ctx, *list, ref);
    case MCMDdefineListFromSqlClass: return defineFromSqlClass(line, ctx, *list, ref);
    case MCMDsetLineCount: return setLineCount(line, ctx, *list);
    default: return lineCommand(line, ctx, *list, command);
    }
}

namespace {

// The thread's sort fields: no command of the language sets them yet, so sorting by them keeps
// the order of the lines.
thread_local sortfieldlist threadSortFields;

int sortList(seqnrec&, RECREF&, qcontext&)
{
    FVALREF ref;
    qlist* list = nullptr;
    if (int e = listForLines(ref, list); e || !list)
        return e;
    // Without a sort field there is no key and the answer 1 only says so.
    const int e = list->sortByColumns(threadSortFields, true);
    if (e && e != 1)
        return CMDsetFlagFromError(e);
    setFlag(true);
    return 0;
}

// ---- line selection

}  // namespace

int CMDlistSelection(seqnrec& line, RECREF& ctx, qcontext&)
{
    FVALREF ref;
    qlist* list = nullptr;
    if (int e = listForLines(ref, list); e || !list)
        return e;
    const int command = line.command();
    if (command == MCMDnextSelectedLine) {
        const bool fromEnd = line.hasOption(2);
        const int step = fromEnd ? -1 : 1;
        int32_t n = line.hasOption(1) ? (fromEnd ? list->rowCount() : 1) : list->curRow() + step;
        for (int32_t seen = 0; n >= 1 && n <= list->rowCount(); n += step) {
            if (++seen % pumpEverySearch == 0 && userBreak())
                return EXECinterrupted;
            if (list->getRowFlag(n, 0)) {
                list->setCurRow(n);
                setFlag(true);
                return 0;
            }
        }
        setFlag(false);
        return 0;
    }
    if (command == MCMDdeleteSelectedLines) {
        // The lines are looked at from the last, with a user break test on the way; a break
        // leaves deleted the selected lines looked at so far. They are deleted in one pass.
        int32_t first = 1;
        bool interrupted = false;
        for (int32_t n = list->rowCount(), seen = 0; n >= 1; --n) {
            if (++seen % pumpEveryTransfer == 0 && userBreak()) {
                first = n + 1;
                interrupted = true;
                break;
            }
        }
        list->deleteRowsBySelection(true, first);
        if (interrupted)
            return EXECinterrupted;
        setFlag(true);
        return 0;
    }
    items p(line);
    int32_t n = 0;
    bool none = false;
    const bool all = command != MCMDtestLineSelected && line.hasOption(1);
    if (!all) {
        if (int e = lineNumber(ctx, p, 1, *list, n, none))
            return CMDsetFlagFromError(e);
        if (none || n > list->rowCount()) {
            setFlag(false);
            return 0;
        }
    }
    if (command == MCMDtestLineSelected) {
        setFlag(list->getRowFlag(n, 0));
        return 0;
    }
    const int mode = command - MCMDselectListLine;
    const int e = all ? list->changeSelection(mode, 1, list->rowCount(), nullptr, true)
                      : list->changeSelection(mode, n, n, nullptr, false);
    if (e == EXECinterrupted)
        return e;
    setFlag(true);
    return 0;
}

namespace {

// ---- transfers

// The current list and the other list that parameter 1 names: 0, 8178 or 2865.
int currentAndOther(seqnrec& line, RECREF& ctx, qlist*& list, qlist*& other)
{
    FVALREF ref;
    list = currentList(ref);
    if (!list)
        return EXECerrNoList;
    FVALREF otherRef;
    line.getParamRef(ctx, otherRef);
    other = listOf(otherRef, false);
    return other ? 0 : notAList();
}

int copyOrMerge(seqnrec& line, RECREF& ctx, qcontext& context)
{
    qlist* list = nullptr;
    qlist* other = nullptr;
    if (int e = currentAndOther(line, ctx, list, other))
        return e;
    if (other == list)
        return LISTerrOntoItself;
    if (line.command() == MCMDcopyList) {
        if (int e = list->copyFrom(*other))
            return CMDsetFlagFromError(e);
        setFlag(true);
        return 0;
    }
    if (list->isRow()) {
        setFlag(false);
        return 0;
    }
    if (line.hasOption(1)) {
        if (int e = list->copyFrom(*other))
            return CMDsetFlagFromError(e);
        list->clearAllRows();
    }
    // With option 2 only the lines the current search holds for are merged.
    EXECsearch search;
    if (line.hasOption(2))
        if (int e = search.prepare(ctx, context))
            return CMDsetFlagFromError(e);
    const qlist::rowTest test = search.asRowTest();
    for (int32_t n = 1; n <= other->rowCount(); ++n) {
        if (n % pumpEveryTransfer == 0 && userBreak())
            return EXECinterrupted;
        if (test) {
            const int32_t saved = other->curRow();
            other->setCurRow(n);
            const int answer = test(*other, n);
            other->setCurRow(saved);
            if (answer == 1)
                continue;
            if (answer != 0)
                return CMDsetFlagFromError(answer);
        }
        int32_t row = 0;
        if (int e = list->addRow(&row))
            return CMDsetFlagFromError(e);
        list->assignRowFrom(false, row, *other, n);
    }
    setFlag(true);
    return 0;
}

// ---- searching the current list with the current search

int searchList(seqnrec& line, RECREF& ctx, qcontext& context)
{
    FVALREF ref;
    qlist* list = nullptr;
    if (int e = listForLines(ref, list); e || !list)
        return e;
    setFlag(false);
    const bool select = line.hasOption(3), deselect = line.hasOption(4);
    int32_t found = 0;
    EXECsearch search;
    if (int e = search.prepare(ctx, context))
        return CMDsetFlagFromError(e);
    const int e = list->searchByCalculation(search.asRowTest(), line.hasOption(1), line.hasOption(2), select, deselect,
                                            found);
    if (e == EXECinterrupted)
        return e;
    if (e)
        return CMDsetFlagFromError(e);
    if (!select && !deselect) {
        list->setCurRow(found);  // none when no line matched
        if (found && !line.hasOption(5))
            list->rowToVariables(&ctx, found, nullptr, 0, 1);
    }
    setFlag(found != 0);
    return 0;
}

// ---- building the current list from the main file's records

constexpr uint32_t breakCheckTicks = 20;  // a third of a second
constexpr int errReadFailed = 8148;
constexpr int endOfIndex = 23;  // no record past the last one

// The column whose index orders the records read from a file: the line's field when it is an
// indexed column of that file, else the file's first indexed column.
int indexColumn(const FVALREF& file, const FVALREF& field, int16_t& column)
{
    dmtrans* t = DMcurrentTrans();
    DMholder* holder = nullptr;
    dmbuffer* buffer = nullptr;
    if (!t || DMbinding(*t, file, DMaccessRead, holder, buffer) || !buffer)
        return DATAerrNotAFile;
    const bool ofFile = !field.isNull() && field.getKind() == file.getKind() &&
                        field.context.owner == file.context.owner;
    if (ofFile && field.getNumber() >= 1 && field.getNumber() <= buffer->colCount() &&
        buffer->findColumnIndex(field.getNumber())) {
        column = field.getNumber();
        return 0;
    }
    for (int16_t c = 1; c <= buffer->colCount(); ++c)
        if (buffer->findColumnIndex(c)) {
            column = c;
            return 0;
        }
    return DATAerrNotAFile;
}

}  // namespace

int CMDbuildListFromFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    DATAstate& s = DATAstateOf(context);
    if (!s.hasMainFile())
        return DATAerrNoMainFile;
    FVALREF ref;
    qlist* list = nullptr;
    if (int e = listForLines(ref, list); e || !list)
        return e;
    // Records come in the order of the index of the line's field (the main file's first index
    // when the field is none of its indexed columns); with option 2 only those the current
    // search holds for are kept.
    EXECsearch search;
    if (line.hasOption(2))
        if (int e = search.prepare(ctx, context))
            return CMDsetFlagFromError(e);
    int16_t column = 0;
    FVALREF field;
    line.readRefA(ctx, field);
    if (int e = indexColumn(s.mainFile, field, column))
        return e == DATAerrNotAFile ? errReadFailed : e;
    uint32_t lastCheck = TIMEticks();
    for (int op = DMsearchFirst;; op = DMsearchNext) {
        if (TIMEticks() - lastCheck >= breakCheckTicks) {
            lastCheck = TIMEticks();
            if (userBreak())
                return EXECinterrupted;
        }
        const int r = DMfindByIndex(nullptr, s.mainFile, op, column, nullptr, 0);
        if (r == DMerrNoRecord || r == endOfIndex)
            break;
        if (r != 0 && r != DMfound)
            return r == DATAerrNotAFile ? errReadFailed : r;
        // Each record brings the records it is connected to, as a find does, so that a line
        // shows its own parent's columns rather than whichever parent was current.
        if (int e = DMloadConnected(nullptr, s.mainFile))
            return e == DATAerrNotAFile ? errReadFailed : e;
        if (search.active()) {
            const int answer = search.testRecords();
            if (answer == 1)
                continue;
            if (answer != 0)
                return CMDsetFlagFromError(answer);
        }
        int32_t row = 0;
        if (list->addRow(&row)) {
            setFlag(false);  // the list is full
            return 0;
        }
        for (int c = 1; c <= list->colCnt(); ++c) {
            FVALREF* source = list->getColumnSource(c);
            if (!source)
                continue;
            fldvalbuf v;
            DMgetFieldVal(*source, 0, 0, v);
            v.makeOwnCopy();
            list->putColVal(row, c, v);
            if (LSTrefServicesGet().free)
                LSTrefServicesGet().free(source);
        }
    }
    setFlag(true);
    return 0;
}

namespace {

// ---- another list's definition

int takeDefinition(seqnrec& line, RECREF& ctx, qcontext&)
{
    qlist* list = nullptr;
    qlist* other = nullptr;
    if (int e = currentAndOther(line, ctx, list, other))
        return e;
    const bool fresh = line.hasOption(1) || list->rowCount() == 0;
    // The definition carries the columns; their variables come along apart.
    auto takeSources = [&] {
        for (int c = 1; c <= other->colCnt(); ++c) {
            FVALREF* source = other->getColumnSource(c);
            list->setColumnSource(c, source, false);
            if (source && LSTrefServicesGet().free)
                LSTrefServicesGet().free(source);
        }
    };
    if (other == list) {
        if (fresh)
            list->clearAllRows();
    } else if (fresh) {
        list->redefine(other->getKind());
        if (int e = list->setRecordDefinition(other->definition(), false, true, false))
            return CMDsetFlagFromError(e);
        takeSources();
        // A list of a table instance makes this one a table instance of the same class.
        const LSTinstanceServices& is = LSTinstanceServicesGet();
        if (other->getOwner() && is.copyTableInstance)
            if (void* made = is.copyTableInstance(*list, other->getOwner()); made && list->getOwner() != made)
                list->setOwner(made);
    } else {
        if (int e = list->setRecordDefinition(other->definition(), false, true, true))
            return CMDsetFlagFromError(e);
        takeSources();
    }
    setFlag(true);
    return 0;
}

// ---- catalogues

void putText(qlist& list, int32_t row, int column, const strxxx& text)
{
    if (column > list.colCnt())
        return;
    fldvalbuf v;
    v.setChar(text, 0);
    list.putColVal(row, column, v);
}

// A catalogue line: its first text and, when given, its second.
int addCatalogueLine(qlist& list, const strxxx& first, const strxxx* second)
{
    int32_t row = 0;
    if (int e = list.addRow(&row))
        return e;
    putText(list, row, 1, first);
    if (second)
        putText(list, row, 2, *second);
    return 0;
}

// The numbered texts of the catalogue, up to the first empty one.
int catalogueOfTexts(qlist& list)
{
    for (int n = firstCatalogueText; n <= lastCatalogueText; ++n) {
        str255 t;
        RESloadString(n, t);
        if (t.isEmpty())
            break;
        if (int e = addCatalogueLine(list, t, nullptr))
            return e;
    }
    return 0;
}

// The name and type of each column of a list (which may be the list itself: its columns are
// read before lines are added).
int catalogueOfColumns(qlist& list, qlist& source)
{
    std::vector<std::pair<str255, str255>> columns(size_t(source.colCnt()));
    for (int c = 1; c <= source.colCnt(); ++c) {
        source.getColumnName(c, 0, columns[size_t(c - 1)].first);
        FILEFMTtype type;
        source.getColumnType(c, type.type);
        FILEFMTtypeText(type, nullptr, columns[size_t(c - 1)].second, false, true, false, nullptr);
    }
    for (auto& [name, type] : columns)
        if (int e = addCatalogueLine(list, name, &type))
            return e;
    return 0;
}

// The columns of a file class, names holding "?" left out.
int catalogueOfFileClassFields(qlist& list, tqappfile* library, int32_t fileClass)
{
    str255 columnText;
    RESloadString(textFileClassColumn, columnText);
    filefmt format(library, fileClass);
    if (int e = format.setUpError())
        return e;
    while (format.nextColumn()) {
        str255 name, typeName;
        format.getColumnName(name);
        if (name.isEmpty() || name.pos('?', STRtagNeutral) > 0)
            continue;
        FILEFMTtype type;
        format.getColumnType(type);
        FILEFMTtypeText(type, library, typeName, false, true, false, nullptr);
        int32_t row = 0;
        if (int e = list.addRow(&row))
            return e;
        putText(list, row, 1, name);
        putText(list, row, 2, typeName);
        putText(list, row, 3, columnText);
    }
    return 0;
}

// What another layer keeps: the installed menus, the open windows or the component libraries.
int catalogueOfLayer(qlist& list, int command)
{
    const EXECcatalogues& from = EXECserviceTable().catalogues;
    const auto& rowsOf = command == MCMDlistInstalledMenus ? from.installedMenus
                         : command == MCMDlistOpenWindows  ? from.openWindows
                                                           : from.componentLibraries;
    for (const std::vector<std::string>& cells : rowsOf ? rowsOf() : std::vector<std::vector<std::string>>()) {
        int32_t row = 0;
        if (int e = list.addRow(&row))
            return e;
        for (size_t c = 0; c < cells.size(); ++c)
            putText(list, row, int(c + 1),
                    str255(int(std::min<size_t>(cells[c].size(), 255)), cells[c].data(), STRtagInternal));
    }
    return 0;
}

// The classes of one kind of a library a user sees, in library order (hidden ones left out).
int catalogueOfClasses(qlist& list, tqappfile* library, int command)
{
    const int kind = command == MCMDlistMenuClasses     ? LISTkindMenu
                     : command == MCMDlistWindowClasses ? LISTkindWindow
                     : command == MCMDlistReportClasses ? LISTkindReport
                     : command == MCMDlistSearchClasses ? LISTkindSearch
                                                        : LISTkindFile;
    if (!library)
        return 0;
    str255 name;
    for (int32_t number = 0; library->nextClassOfKind(number, kind, name, true, false);) {
        str255 description;
        library->getClassDescription(number, description);
        if (int e = addCatalogueLine(list, name, &description))
            return e;
    }
    return 0;
}

}  // namespace

int CMDcatalogue(seqnrec& line, RECREF& ctx, qcontext&)
{
    const int command = line.command();
    FVALREF ref;
    qlist* list = nullptr;
    if (int e = listForLines(ref, list); e || !list)
        return e;
    auto* library = static_cast<tqappfile*>(nullptr);
    if (methodcall* call = EXECcallOf(ctx))
        library = static_cast<tqappfile*>(call->classRef.library);
    int32_t fileClass = 0;
    if (command == MCMDlistFileClassFields) {
        str255 name;
        if (int e = line.getParamText(ctx, name))
            return CMDsetFlagFromError(e);
        int kind = 0;
        if (!library || !library->findClassByName(name, fileClass, kind, true, true) || kind != LISTkindFile)
            return LISTerrNotAFileClass;
    }
    qlist* source = nullptr;
    if (command == MCMDlistColumns) {
        FVALREF sourceRef;
        line.getParamRef(ctx, sourceRef);
        source = sourceRef.isNull() ? list : listOf(sourceRef, false);
        if (!source)
            return notAList();
    }
    if (line.hasOption(command == MCMDlistFileClassFields ? 2 : 1)) {
        if (int e = CMDsaveListForUndo(ctx, ref))
            return e;
        list->redefine(LSTstandard);
        fftdesc type;
        type.type = fftChar;
        type.length = 255;
        const FVALREF column(REFkindHash, command == MCMDlistTexts ? catalogueTextVariable : catalogueNameVariable);
        if (!list->addColumn(&column, type))
            return CMDsetFlagFromError(LSTerrFull);
    }
    int e = command == MCMDlistTexts             ? catalogueOfTexts(*list)
            : command == MCMDlistColumns         ? catalogueOfColumns(*list, *source)
            : command == MCMDlistFileClassFields ? catalogueOfFileClassFields(*list, library, fileClass)
            : command == MCMDlistInstalledMenus || command == MCMDlistOpenWindows ||
                    command == MCMDlistComponentLibraries
                ? catalogueOfLayer(*list, command)
                : catalogueOfClasses(*list, library, command);
    if (e)
        return CMDsetFlagFromError(e);
    setFlag(true);
    return 0;
}

// The handler of the commands that move lines and definitions between lists, sort the current
// list or search it.
int CMDlistTransfer(seqnrec& line, RECREF& ctx, qcontext& context)
{
    switch (line.command()) {
    case MCMDmergeList:
    case MCMDcopyList: return copyOrMerge(line, ctx, context);
    case MCMDredefineListColumns: return redefineFromFields(line, ctx);
    case MCMDtakeListDefinition: return takeDefinition(line, ctx, context);
    case MCMDsortList: return sortList(line, ctx, context);
    default: return searchList(line, ctx, context);
    }
}

bool LISTCMDisLastingSource(const FVALREF& ref)
{
    // A reference read through the notation is lasting when the variable it comes to is: a task
    // or class variable reached by name, say.
    if (ref.isNull() || (ref.item && !ref.itemValid()))
        return false;
    const int32_t kind = ref.getKind();
    return REFisColumnKind(kind) || kind == REFkindClassVar || kind == REFkindTaskVar ||
           (kind >= 1 && kind <= 99) || (kind >= 256 && kind < REFkindSlotFirst);
}

void LISTCMDcontribute()
{
    for (int command : {MCMDsetCurrentList, MCMDdefineListFromFields, MCMDclearList, MCMDloadListLine,
                        MCMDreplaceListLine, MCMDaddListLine, MCMDinsertListLine, MCMDdeleteListLine,
                        MCMDcutListFromLine, MCMDsetLineCount, MCMDdefineListFromSqlClass})
        CMDsetHandler(command, CMDlistCommands);
    for (int command = MCMDselectListLine; command <= MCMDdeleteSelectedLines; ++command)
        CMDsetHandler(command, CMDlistSelection);
    for (int command : {MCMDmergeList, MCMDcopyList, MCMDredefineListColumns, MCMDtakeListDefinition, MCMDsortList,
                        MCMDsearchList})
        CMDsetHandler(command, CMDlistTransfer);
    CMDsetHandler(MCMDbuildListFromFile, CMDbuildListFromFile);
    for (int command : {MCMDlistTexts, MCMDlistColumns, MCMDlistFileClassFields, MCMDlistMenuClasses, MCMDlistWindowClasses,
                        MCMDlistReportClasses, MCMDlistSearchClasses, MCMDlistFileClasses, MCMDlistInstalledMenus,
                        MCMDlistOpenWindows, MCMDlistComponentLibraries})
        CMDsetHandler(command, CMDcatalogue);
}
