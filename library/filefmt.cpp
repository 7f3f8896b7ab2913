// The class format of file classes: see filefmt.h.
#include "library/filefmt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calc/fieldref.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/texts.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/services.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "values/packedcodes.h"

namespace {

// selectIndex applies this range to index numbers as well.
bool validColumn(int n) { return n >= 1 && n <= RECDEFmaxColumns; }

// A file class number as a connection may name it.
bool isFileClassNumber(int32_t n) { return (n >= 1 && n <= 99) || (n >= 256 && n <= 0x3FFFEFFF); }

// The definition of a connection row: one reference column.
recdef* connectionRowDef()
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        ERRoutOfMemory("FILEFMT", __LINE__);
    str15 name("CLASS", STRtagInternal);
    RECDEFsetColumnName(*def, 1, name);
    fftdesc type;
    type.type = fftFieldRef;
    RECDEFsetColumnType(*def, 1, type);
    return def;
}

// The file class number a connection row names (0 when it names none).
int32_t connectionOf(qlist& list, int32_t row)
{
    fldval* v = list.getColValRef(row, 1, false);
    if (!v)
        return 0;
    // In a reference to a file class the kind holds the class number, so the kind is the answer
    // and the column number is ignored.
    int kind = 0, number = 0;
    if (v->getFieldRefInline(kind, number))
        return kind;
    // Libraries written while the notation kept its own form hold the plain class number.
    if (v->type() == fftInteger)
        return std::max<int32_t>(v->getLong(), 0);
    FVALREF ref;
    // The last resort resolves the value with an empty context; a value that is no field reference
    // names no class and gives 0.
    return FVALgetFieldRef(*v, ref, RECREF{}) ? ref.kind : 0;
}

// Whether a connection list is in the format's own form (one reference column).
bool isConnectionForm(qlist& list)
{
    if (!list.definition())
        return false;
    fftdesc type;
    RECDEFgetColumnType(list.definition(), 1, type);
    return type.type == fftFieldRef;
}

// n x 13 / ((510 / b) x 8) + 1: the index blocks of n entries of b bytes.
int64_t indexBlocks(int64_t n, int64_t b)
{
    if (b < 1)
        b = 1;
    // Example: 1000 entries of 12 bytes give 510 / 12 = 42, times 8 = 336 per block, and 13000 /
    // 336 + 1 = 39 blocks. Entries above 510 bytes would give 0 per block, hence the floor of 1 in
    // the division below.
    int64_t perBlock = (510 / b) * 8;
    return n * 13 / (perBlock < 1 ? 1 : perBlock) + 1;
}

// Caps at 1,000,000,000 before the cast, which keeps the conversion to an integer in range, turns
// negatives into 0 and rounds up to a full thousand: 20552.5 becomes 20552 and then 21000, while 0
// stays 0.
int64_t roundedResult(double value)
{
    value = std::min(value, 1000000000.0);
    auto n = int64_t(value);
    if (n < 0)
        n = 0;
    return (n + 999) / 1000 * 1000;
}

}  // namespace

// ---- construction ----

filefmt::filefmt(tqappfile* library, int32_t number, int* error) : INSTFMT(library, number, startError)
{
    // The base constructor leaves its result in startError; finish must run after it to pass the
    // error on or to set up the record. All four constructors end this way.
    finish(error);
}

filefmt::filefmt(const instlevel& level, int* error) : INSTFMT(level, startError) { finish(error); }

filefmt::filefmt(const crb* source, tqappfile* context, int* error) : INSTFMT(source, context, LIBkindFile, startError)
{
    finish(error);
}

filefmt::filefmt(crb* record, bool owns, tqappfile* context, int* error) : INSTFMT(record, owns, context, startError)
{
    finish(error);
}

// A failed construction leaves an empty format and the error; it never ends the program.
void filefmt::finish(int* error)
{
    setUpError_ = startError;
    // The set-up reads and writes the property record, so it runs only when the base started
    // without error and there is a record.
    if (!setUpError_ && hasRecord())
        setUp();
    // A caller that passes an error variable gets the code and must test it; the error is reported
    // here only when no variable was given.
    if (error)
        *error = setUpError_;
    else if (setUpError_)
        ERRreport("FILEFMT", __LINE__, false, setUpError_);
}

// Fills in the properties of a class that was never set up. The set-up column marks that this was
// done, so later constructions keep the values the class has by then.
void filefmt::setUp()
{
    // Cleared before the early return, so no index is selected after construction, whether or not
    // the set-up is still to do.
    index_ = 0;
    crb* row = getPropertyRecord();
    if (!row || row->getLong(FILEFMTcolSetUp) != 0)
        return;
    row->setLong(FILEFMTcolSetUp, 1);
    row->markChanged(FILEFMTcolSetUp);
    row->setLong(FILEFMTcolExpected, FILEFMTdefaultRecords);
    row->setLong(FILEFMTcolSetting, 0);
    markSlotChanged(FMTslotProperties);
    // A class that must not change keeps its set-up in memory only.
    if (CLASSREF::isReadOnly(CLASSREF{library(), classNumber()}) && library() && classNumber())
        return;
    saveClass(true);
}

// The setters below call this before they touch the definition and return its error, so a refused
// change leaves the definition as it was.
int filefmt::checkChange()
{
    // A record of its own (not a library's class) may always change.
    if (!library() || !classNumber() || instance())
        return 0;
    return FMTcheckChange(CLASSREF{library(), classNumber()});
}

// Null when there is no record, no definition slot or a slot of another type. The slot is not
// created here, so callers must treat null as a class without columns and indexes.
recdef* filefmt::definition()
{
    int error = 0;
    fldval* v = hasRecord() ? getSlot(FMTslotFileDefinition, false, error) : nullptr;
    return v && v->type() == fftRowDef ? v->getRowDef(false, true) : nullptr;
}

int32_t filefmt::propertyLong(int column)
{
    crb* row = hasRecord() ? getPropertyRecord() : nullptr;
    return row ? row->getLong(column) : 0;
}

// Does not ask checkChange: the caller has to do that first. Without a property record nothing is
// stored.
void filefmt::setPropertyLong(int column, int32_t value)
{
    if (crb* row = hasRecord() ? getPropertyRecord() : nullptr) {
        row->setLong(column, value);
        row->markChanged(column);
        markSlotChanged(FMTslotProperties);
    }
}

// ---- the operations of the base ----

int filefmt::saveClass(bool now)
{
    // Saving is a change too: a class that must not change is neither trimmed nor written.
    if (int e = checkChange())
        return e;
    // Empty columns are trimmed from the end only. With five columns of which 2, 4 and 5 are
    // empty, 5 and 4 go and 2 stays, because removing it would renumber column 3.
    if (recdef* def = definition()) {
        int last = RECDEFcolumnCount(def);
        while (last > 0 && RECDEFisColumnEmpty(*def, last))
            RECDEFdeleteColumn(*def, last--);
        // The selected column may have been one of those trimmed.
        if (column_ > last)
            column_ = 0;
        // The trim does not mark the slot itself; the definition's own changed flag decides
        // whether the slot is written.
        if (def->changed)
            markSlotChanged(FMTslotFileDefinition);
    }
    return INSTFMT::saveClass(now);
}

// Works in two modes on the same table. While collecting, each connected class number is entered
// as mapped to itself; afterwards, connections whose number maps to another one are moved to it.
// The base then handles its own references with the same table.
int filefmt::remapReferences(void* linkTable, bool flag)
{
    auto* table = static_cast<FMTlinkTable*>(linkTable);
    if (table) {
        // Changes are gathered first and applied after the walk, since setConnection deletes and
        // adds rows of the list that nextConnection steps through by row number.
        std::vector<std::pair<int32_t, int32_t>> changed;
        int index = 0;
        int32_t number = 0;
        while (nextConnection(index, number)) {
            if (table->collecting) {
                table->map.emplace(number, number);
                continue;
            }
            auto it = table->map.find(number);
            if (it != table->map.end() && it->second != number && changed.size() < 12)
                changed.emplace_back(number, it->second);
        }
        // All old numbers go before any new one is added. If 3 becomes 5 and 5 becomes 3, handling
        // the pairs one by one would drop 3, find 5 already there, drop 5 and add 3, losing a
        // connection; in two passes both remain.
        for (auto& [from, to] : changed)
            setConnection(from, false);
        for (auto& [from, to] : changed)
            setConnection(to, true);
    }
    return INSTFMT::remapReferences(linkTable, flag);
}

// Without writeBack the rebuilt name index stays in memory with its slot marked changed, to be
// written by a later save. A class that must not change is left alone.
void filefmt::rebuildIndexes(bool writeBack)
{
    if (checkChange() != 0)
        return;
    if (recdef* def = definition()) {
        RECDEFbuildNameIndex(*def);
        markSlotChanged(FMTslotFileDefinition);
    }
    if (writeBack)
        saveClass(true);
}

// Answers two properties: 246, the definition tag, and 580, the file setting. False means the
// request is not handled here; true means result holds the answer, and for an assignment that
// answer is 1 when it was done and 0 when it was not.
bool filefmt::classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result)
{
    if (subOperation != 0 || (id != 246 && id != 580))
        return false;
    // Operation 10 answers 1 for both properties, 0 reads the value and 9 assigns it; others are
    // left to the caller.
    if (operation == 10) {
        result.setLong(1);
        return true;
    }
    if (operation == 0) {
        if (id == 246)
            result.setLong(getDefinitionTag());
        else
            result.setConstOrLong(FILEFMTfirstSettingConst, FILEFMTlastSettingConst, getFileSetting());
        return true;
    }
    if (operation != 9)
        return false;
    fldvalbuf given;
    fldval* value = nullptr;
    // The new value is the first parameter when parameters are given; otherwise item itself is the
    // value.
    if (parameters) {
        const auto& parameter = LIBserviceTable().notationParameter;
        if (parameter && parameter(parameters, 1, given))
            value = &given;
    } else {
        value = static_cast<fldval*>(item);
    }
    // A missing value counts as a handled assignment that failed, so the caller gets 0 and not the
    // "not handled" answer.
    if (!value) {
        result.setLong(0);
        return true;
    }
    if (id == 246) {
        bool ok = false;
        int32_t tag = value->getLongConv(ok);
        if (setDefinitionTag(tag) != 0) {
            result.setLong(0);
            return true;
        }
        // Told only after the tag was changed, and only for a library that is still registered.
        const LIBservices& s = LIBserviceTable();
        if (s.fileClassChanged && libfile::isRegistered(library()))
            s.fileClassChanged(*library(), library()->getFileClassNumber(classNumber()));
        result.setLong(1);
        return true;
    }
    bool ok = false;
    // Only a constant within the setting's range is accepted. For other types ok stays false, so
    // the setting is not touched and the result is 0.
    int32_t setting =
        value->type() == fftConstant ? value->getConstValue(FILEFMTfirstSettingConst, FILEFMTlastSettingConst, ok) : 0;
    result.setLong(ok && setFileSetting(setting) == 0 ? 1 : 0);
    return true;
}

// ---- columns ----

void filefmt::ensureColumn(int n)
{
    recdef* def = definition();
    // The selection is dropped first, so every failure below leaves no column selected. The method
    // returns nothing; a caller learns the outcome from the current column, as FILEFMTappendColumn
    // does.
    column_ = 0;
    if (!def || !validColumn(n))
        return;
    if (RECDEFcolumnCount(def) < n) {
        // Growing the definition is a change: a class that must not change only selects.
        if (checkChange() != 0)
            return;
        // Setting an empty name is what extends the definition to n columns. If the new last
        // column is still empty when the class is saved, saveClass trims it again.
        RECDEFsetColumnName(*def, n, str15("", STRtagInternal));
        markSlotChanged(FMTslotFileDefinition);
    }
    column_ = int16_t(n);
}

// Steps the selection on by one; starting with none selected it visits column 1 first. At the end
// the selection is cleared, so the next call starts over.
bool filefmt::nextColumn()
{
    recdef* def = definition();
    if (!def || column_ >= RECDEFcolumnCount(def)) {
        column_ = 0;
        return false;
    }
    ++column_;
    return true;
}

// A name that is not found leaves the current selection as it was, unlike ensureColumn.
bool filefmt::findColumn(const strxxx& name)
{
    recdef* def = definition();
    int n = 0;
    if (!def || !RECDEFfindColumn(*def, name, n, true) || !validColumn(n))
        return false;
    column_ = int16_t(n);
    return true;
}

// Afterwards the same number selects the column that moved up, or none when the last one was
// deleted. A loop that goes on with nextColumn would pass over the column that moved up.
int filefmt::deleteColumn()
{
    recdef* def = definition();
    if (!def || column_ < 1 || column_ > RECDEFcolumnCount(def))
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFdeleteColumn(*def, column_);
    if (column_ > RECDEFcolumnCount(def))
        column_ = 0;
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

int filefmt::columnCount()
{
    recdef* def = definition();
    return def ? RECDEFcolumnCount(def) : 0;
}

namespace {

// The current column of a definition (null when there is none).
recdef* columnDef(recdef* def, int column)
{
    // The selection is checked against the present count on each use, because the definition may
    // have shrunk since the column was selected.
    return def && column >= 1 && column <= RECDEFcolumnCount(def) ? def : nullptr;
}

}  // namespace

// The text is emptied first, so without a selected column the caller gets an empty name and not
// what the variable held before.
void filefmt::getColumnName(strxxx& out)
{
    out.set("", STRtagInternal);
    if (recdef* def = columnDef(definition(), column_))
        RECDEFgetColumnName(*def, column_, out);
}

// With no column selected this and the other column setters change nothing and still return 0, so
// 0 alone does not prove a change.
int filefmt::setColumnName(const strxxx& name)
{
    recdef* def = columnDef(definition(), column_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFsetColumnName(*def, column_, name);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

void filefmt::getColumnDesc(strxxx& out)
{
    out.set("", STRtagInternal);
    if (recdef* def = columnDef(definition(), column_))
        RECDEFgetColumnDesc(*def, column_, out);
}

int filefmt::setColumnDesc(const strxxx& text)
{
    recdef* def = columnDef(definition(), column_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFsetColumnDesc(*def, column_, text);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

void filefmt::getColumnClass(strxxx& out)
{
    out.set("", STRtagInternal);
    if (recdef* def = columnDef(definition(), column_))
        RECDEFgetColumnClass(*def, column_, out, true);
}

int filefmt::setColumnClass(const strxxx& text)
{
    recdef* def = columnDef(definition(), column_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFsetColumnClass(*def, column_, text);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

int filefmt::getColumnAttr()
{
    recdef* def = columnDef(definition(), column_);
    int flags = 0;
    return def ? RECDEFgetColumnAttr(*def, column_, flags) : 0;
}

int filefmt::setColumnAttr(int value)
{
    recdef* def = columnDef(definition(), column_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    // RECDEFsetColumnParam writes the attribute and these flags together; reading them first keeps
    // them as they were.
    int flags = 0;
    RECDEFgetColumnAttr(*def, column_, flags);
    RECDEFsetColumnParam(*def, column_, value, flags);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

// Bit 2 is a as it stands, and bit 1 is the opposite of b. A column with flags 0, or no column at
// all, therefore gives a false and b true.
void filefmt::getColumnFlags(bool& a, bool& b)
{
    recdef* def = columnDef(definition(), column_);
    int flags = def ? RECDEFgetColumnFlags(def, column_) : 0;
    a = (flags & 2) != 0;
    b = (flags & 1) == 0;
}

int filefmt::setColumnFlags(bool a, bool b)
{
    recdef* def = columnDef(definition(), column_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    // The inverse of getColumnFlags: a true and b false give 1 | 2 = 3, a false and b true give 0.
    // Both flags are written together, so a caller changing one must read the other first.
    RECDEFsetColumnFlags(*def, column_, (b ? 0 : 1) | (a ? 2 : 0));
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

void filefmt::getColumnType(FILEFMTtype& out)
{
    out = FILEFMTtype{};
    recdef* def = columnDef(definition(), column_);
    if (!def)
        return;
    RECDEFgetColumnType(def, column_, out.type);
    // Type codes below fftEmpty are presented as characters.
    if (out.type.type < fftEmpty)
        out.type.type = fftChar;
    // A sequence always counts as indexed, though its index is not looked up in the definition;
    // the key length stays at its default.
    if (out.type.type == fftSequence) {
        out.indexed = true;
        return;
    }
    if (int i = RECDEFfindIndexForColumn(*def, column_)) {
        RECDEFkeyPart part;
        int option = 0;
        RECDEFgetKey(*def, i, part, option);
        out.indexed = true;
        out.keyLength = part.characters;
    }
}

// Sets the type and then brings the column's index in line with it: made, adjusted or deleted as
// type.indexed asks. A sequence gets no index here, and one left from an earlier type is removed.
int filefmt::setColumnType(const FILEFMTtype& type)
{
    recdef* def = columnDef(definition(), column_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFsetColumnType(*def, column_, type.type);
    int i = RECDEFfindIndexForColumn(*def, column_);
    if (type.indexed && type.type.type != fftSequence) {
        RECDEFkeyPart part;
        // An existing part is read first, so whatever it holds besides the column and the length
        // is written back unchanged.
        if (i)
            RECDEFgetKeyPart(*def, i, 1, part);
        part.column = column_;
        // Key lengths are held to 0 to 255, so 300 is stored as 255.
        part.characters = std::clamp(type.keyLength, 0, 255);
        // The first part is rewritten; the index's other parts stay.
        if (i)
            RECDEFsetKeyPart(*def, i, 1, part);
        else
            RECDEFputKey(*def, RECDEFindexCount(def) + 1, part, 0);
    } else if (i) {
        // This deletes the whole index, with any further parts it has. The selected index is
        // dropped if its number no longer exists.
        RECDEFdeleteIndex(*def, i);
        if (index_ > RECDEFindexCount(def))
            index_ = 0;
    }
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

// 0 asks about the current column. The answer is an index number, or 0 when there is no index, no
// definition or no column selected.
int filefmt::indexOfColumn(int n)
{
    recdef* def = definition();
    if (n == 0)
        n = column_;
    return def && n > 0 ? RECDEFfindIndexForColumn(*def, n) : 0;
}

// ---- indexes ----

void filefmt::selectIndex(int n)
{
    recdef* def = definition();
    if (!def || !validColumn(n)) {
        index_ = 0;
        return;
    }
    if (RECDEFindexCount(def) < n) {
        // Selecting an index beyond the count is a change, since the definition must grow for it;
        // when that is refused, no index stays selected.
        if (checkChange() != 0) {
            index_ = 0;
            return;
        }
        // Every missing index gets an empty name in ascending order: with two indexes and n = 5,
        // numbers 3, 4 and 5 are made. The trim in saveClass covers columns only.
        for (int i = RECDEFindexCount(def) + 1; i <= n; ++i)
            RECDEFsetIndexName(*def, i, str15("", STRtagInternal));
        markSlotChanged(FMTslotFileDefinition);
    }
    index_ = int16_t(n);
}

int filefmt::indexCount()
{
    recdef* def = definition();
    return def ? RECDEFindexCount(def) : 0;
}

namespace {

// The index counterpart of columnDef: null unless the number lies within the present index count.
recdef* indexDef(recdef* def, int index) { return def && index >= 1 && index <= RECDEFindexCount(def) ? def : nullptr; }

}  // namespace

void filefmt::getIndexName(strxxx& out)
{
    out.set("", STRtagInternal);
    if (recdef* def = indexDef(definition(), index_))
        RECDEFgetIndexName(*def, index_, out);
}

// As with columns, the index setters return 0 without a change when no index is selected.
int filefmt::setIndexName(const strxxx& name)
{
    recdef* def = indexDef(definition(), index_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFsetIndexName(*def, index_, name);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

void filefmt::getIndexDesc(strxxx& out)
{
    out.set("", STRtagInternal);
    if (recdef* def = indexDef(definition(), index_))
        RECDEFgetIndexDesc(*def, index_, out);
}

int filefmt::setIndexDesc(const strxxx& text)
{
    recdef* def = indexDef(definition(), index_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFsetIndexDesc(*def, index_, text);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

int filefmt::getIndexOption()
{
    recdef* def = indexDef(definition(), index_);
    return def ? RECDEFgetIndexOption(*def, index_) : 0;
}

int filefmt::setIndexOption(int option)
{
    recdef* def = indexDef(definition(), index_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFsetIndexOption(*def, index_, option);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

int filefmt::indexPartCount()
{
    recdef* def = indexDef(definition(), index_);
    return def ? RECDEFindexPartCount(*def, index_) : 0;
}

// The part is reset first, so without a selected index the caller gets a default part.
void filefmt::getIndexPart(int k, RECDEFkeyPart& out)
{
    out = RECDEFkeyPart{};
    if (recdef* def = indexDef(definition(), index_))
        RECDEFgetKeyPart(*def, index_, k, out);
}

int filefmt::setIndexPart(int k, const RECDEFkeyPart& part)
{
    recdef* def = indexDef(definition(), index_);
    // Parts count from 1. Only the lower bound is checked here; k is handed on as it is otherwise.
    if (!def || k < 1)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFsetKeyPart(*def, index_, k, part);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

int filefmt::deleteIndex()
{
    recdef* def = indexDef(definition(), index_);
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFdeleteIndex(*def, index_);
    // The number now selects the index that moved up, or none when the last one was deleted.
    if (index_ > RECDEFindexCount(def))
        index_ = 0;
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

int filefmt::deleteIndexPart(int k)
{
    recdef* def = indexDef(definition(), index_);
    if (!def || k < 1)
        return 0;
    if (int e = checkChange())
        return e;
    RECDEFdeleteKeyPart(*def, index_, k);
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

// ---- the record definition ----

recdef* filefmt::getRecordDefinition(bool copy)
{
    recdef* def = definition();
    if (!def)
        return nullptr;
    // Connections are kept as class numbers in the properties, and the definition carries their
    // names. The names are rebuilt from the numbers on each call, so renamed classes appear under
    // their present names and removed connections disappear.
    RECDEFclearConnections(*def);
    int index = 0;
    int32_t number = 0;
    while (nextConnection(index, number)) {
        CLASSREF ref;
        CLASSREF::resolveLinked(library(), number, ref);
        str255 name;
        // A connection whose library is not registered, or whose class has no name, is left out of
        // the definition but stays in the number list, so it returns once it can be resolved.
        if (libfile::isRegistered(ref.library))
            ref.library->getClassName(ref.number, name);
        if (name.length())
            RECDEFsetConnection(*def, name, true);
    }
    // Without copy the caller gets the format's own definition, and changes to it are changes to
    // the class; with copy it gets a separate one.
    if (!copy)
        return def;
    int error = 0;
    recdef* out = RECDEFinitFrom(*def, error);
    if (!out)
        ERRoutOfMemory("FILEFMT", __LINE__);
    return out;
}

// Replaces the whole definition. With takeOwnership the source is given up whatever the result: it
// is deleted when the call fails, so the caller must not use or delete it afterwards. Otherwise a
// copy is stored. Connections named in the source do not enter the number list, so the next
// getRecordDefinition replaces them.
int filefmt::setRecordDefinition(recdef* source, bool takeOwnership)
{
    if (!source)
        return 0;
    if (int e = checkChange()) {
        if (takeOwnership)
            RECDEFdelete(source);
        return e;
    }
    int error = 0;
    // Unlike definition(), this creates the slot when it is missing, which is how a class without
    // a definition gets its first one.
    fldval* v = hasRecord() ? getSlot(FMTslotFileDefinition, true, error) : nullptr;
    if (!v) {
        if (takeOwnership)
            RECDEFdelete(source);
        return error ? error : FMTerrNoRecord;
    }
    recdef* held = source;
    if (!takeOwnership) {
        held = RECDEFinitFrom(*source, error);
        if (!held)
            ERRoutOfMemory("FILEFMT", __LINE__);
    }
    v->setRowDef(held, true);
    markSlotChanged(FMTslotFileDefinition);
    // The new definition may have fewer columns or indexes, so selections beyond its counts are
    // dropped.
    if (column_ > RECDEFcolumnCount(held))
        column_ = 0;
    if (index_ > RECDEFindexCount(held))
        index_ = 0;
    return 0;
}

int32_t filefmt::getDefinitionTag()
{
    recdef* def = definition();
    return def ? def->ownerValue : 0;
}

int filefmt::setDefinitionTag(int32_t value)
{
    recdef* def = definition();
    if (!def)
        return 0;
    if (int e = checkChange())
        return e;
    def->ownerValue = value;
    // The field is written directly and not through a RECDEF function, so the changed flag has to
    // be set by hand.
    def->changed = 1;
    markSlotChanged(FMTslotFileDefinition);
    return 0;
}

int32_t filefmt::getExpectedRecords() { return propertyLong(FILEFMTcolExpected); }

int filefmt::getFileSetting() { return propertyLong(FILEFMTcolSetting); }

int filefmt::setFileSetting(int value)
{
    // setPropertyLong does not check for itself, so the check belongs here.
    if (int e = checkChange())
        return e;
    setPropertyLong(FILEFMTcolSetting, value);
    return 0;
}

// ---- connections ----

qlist* filefmt::connections(bool create)
{
    crb* row = hasRecord() ? getPropertyRecord() : nullptr;
    if (!row)
        return nullptr;
    fldval* v = row->getFieldVal(FILEFMTcolConnections, create);
    if (!v)
        return nullptr;
    qlist* old = v->type() == fftList ? v->getList(false, true, false) : nullptr;
    // A list in the older form is returned as it is when only reading, since connectionOf
    // understands both forms. It is converted only when the caller is about to add to it.
    if (old && (!create || isConnectionForm(*old)))
        return old;
    if (!create)
        return nullptr;
    // A list of another form (class numbers) is carried over before it changes.
    auto* list = new qlist(LSTstandard);
    list->setRecordDefinition(connectionRowDef(), true, false);
    // Rows that name no class give 0 and are not carried over.
    for (int32_t row = 1; old && row <= old->rowCount(); ++row) {
        fldvalbuf ref;
        int32_t number = connectionOf(*old, row), added = 0;
        if (number && FVALsetFieldRef(ref, FVALREF(number, 0)) && list->addRow(&added) == 0)
            list->putColVal(added, 1, ref);
    }
    // The new list takes the old one's place, so pointers obtained before this call must not be
    // used any more; setConnection fetches its list again for that reason.
    v->setList(list, true, false);
    return v->getList(false, true, false);
}

bool filefmt::isConnected(int32_t number)
{
    int index = 0;
    int32_t found = 0;
    while (nextConnection(index, found))
        if (found == number)
            return true;
    return false;
}

// index is the last row visited: start with 0 and pass it back unchanged. Rows that name no class
// are skipped, and no more than FILEFMTmaxConnections rows are looked at. After the last one index
// returns to 0, so a further call starts again.
bool filefmt::nextConnection(int& index, int32_t& number)
{
    qlist* list = connections(false);
    number = 0;
    int count = list ? int(std::min<int32_t>(list->rowCount(), FILEFMTmaxConnections)) : 0;
    while (index >= 0 && index < count) {
        ++index;
        number = connectionOf(*list, index);
        if (number)
            return true;
    }
    index = 0;
    number = 0;
    return false;
}

int filefmt::setConnection(int32_t number, bool on)
{
    // A number that no file class can have, such as 0 or 150, is ignored and answers 0.
    if (!isFileClassNumber(number))
        return 0;
    qlist* list = connections(false);
    if (list && list->rowCount() > FILEFMTmaxConnections - 1)
        return 0;
    // Nothing to do when the state is already as asked, which also keeps a class from being listed
    // twice. Past this point a removal is sure to have a list, since the number was just found in
    // it.
    if (on == isConnected(number))
        return 0;
    if (int e = checkChange())
        return e;
    if (on) {
        // Fetched again with create: the list may be made now or converted from the older form,
        // which replaces the pointer held so far.
        list = connections(true);
        if (!list)
            return FMTerrNoRecord;
        int32_t row = 0;
        if (list->addRow(&row) != 0)
            ERRoutOfMemory("FILEFMT", __LINE__);
        fldvalbuf ref;
        if (!FVALsetFieldRef(ref, FVALREF(number, 0))) {
            // The row was added before its value could be built, so it is taken back and no empty
            // row remains.
            list->deleteRow(row);
            return LIBerrNoMemory;
        }
        list->putColVal(row, 1, ref);
    } else {
        // Goes from the last row to the first, because a deletion moves the later rows up;
        // repeated rows of the same number are all removed.
        for (int32_t row = list->rowCount(); row >= 1; --row)
            if (connectionOf(*list, row) == number)
                list->deleteRow(row);
    }
    markSlotChanged(FMTslotProperties);
    return 0;
}

// ---- the size estimate ----

FILEFMTestimate filefmt::estimateSize(int32_t records)
{
    // Adds up the bytes per record and the index blocks, then turns both into two file sizes: one
    // that counts only the fixed part of each record, and one that adds the full declared lengths.
    // Nothing in the class is changed.
    FILEFMTestimate out;
    // A count of 0 or less means the expected number of records stored with the class; a negative
    // stored value counts as 0.
    int64_t n = records > 0 ? records : std::max<int32_t>(getExpectedRecords(), 0);
    int64_t fixed = 5, variable = 0, blocks = 3;
    recdef* def = definition();
    if (def) {
        int connection = 0;
        str255 name;
        // Reads the connection names in the definition as getRecordDefinition last left them. Each
        // adds 4 bytes to the record and an index with entries of 12 bytes.
        while (RECDEFnextConnection(*def, connection, name)) {
            fixed += 4;
            blocks += indexBlocks(n, 12);
        }
        // getColumnType works on the selected column, so the loop borrows the selection and
        // restores it afterwards.
        int16_t saved = column_;
        for (column_ = 1; column_ <= RECDEFcolumnCount(def); ++column_) {
            FILEFMTtype t;
            getColumnType(t);
            int32_t code = t.type.type;
            bool hasLength = code == fftChar;
            if (code == fftChar || code == fftPicture || code == fftBinary || code == fftList || code == fftRowDef ||
                code == fftObject) {
                fixed += 1;
                // Only a character column with a length from 0 to 64000 is bounded: length 30 adds
                // 33 bytes to the variable part. The other types in this branch count as 64006
                // each.
                bool bounded = hasLength && t.type.length >= 0 && t.type.length <= 64000;
                variable += bounded ? t.type.length + 3 : 64006;
            } else {
                fixed += DMpackedSize(DMpackedCode(code, t.type.subtype));
            }
            // A sequence is left out here although getColumnType calls it indexed. The index of
            // 8-byte entries added after the loop is counted once for every file, with or without
            // columns.
            if (t.indexed && code != fftSequence) {
                // The key length counts for character columns that have one, otherwise the length
                // of the type, at most 75. A key of 10 gives entries of 18 bytes; a length of 0
                // adds no index.
                int64_t e = hasLength && t.keyLength > 0 ? t.keyLength : t.type.length;
                e = std::clamp<int64_t>(e, 0, 75);
                if (e > 0)
                    blocks += indexBlocks(n, e + 8);
            }
        }
        column_ = saved;
    }
    blocks += indexBlocks(n, 8);
    // The full record includes the fixed part, added before either is rounded up to an even
    // number: fixed 9 and variable 33 become 10 and 42.
    variable += fixed;
    fixed += fixed & 1;
    variable += variable & 1;
    // Example without columns for 1000 records: both sizes are 5, rounded to 6, and there are 3 +
    // 26 = 29 blocks. The first result is (7105 / 506 + 26.1) x 512, about 20552, given as 21000;
    // the second is (8905 / 506 + 31.9) x 512, about 25343, given as 26000.
    double r1 = ((double(fixed) * double(n) * 1.1 + 505.0) / 506.0 + double(blocks) * 0.9) * 512.0;
    double r2 = ((double(variable) * double(n) * 1.4 + 505.0) / 506.0 + double(blocks) * 1.1) * 512.0;
    out.fixedBytes = roundedResult(r1);
    out.variableBytes = roundedResult(r2);
    // The sums are kept in 64 bits because many unbounded columns could exceed the 32-bit fields.
    out.fixed = int32_t(std::min<int64_t>(fixed, INT32_MAX));
    out.variable = int32_t(std::min<int64_t>(variable, INT32_MAX));
    return out;
}

// ---- type names ----

namespace {

// The message text of a type (0 for the empty type); dateFormat gets a date subtype's format
// index when the text is to carry that format.
int typeTextNumber(const fftdesc& t, int& dateFormat)
{
    dateFormat = 0;
    int sub = t.subtype;
    switch (t.type) {
    case fftEmpty: return 0;
    case fftChar: return sub == 1 ? 3015 : 3010;
    case fftBool: return 3012;
    case fftDate:
        // Tested before the low bits are taken: 254 & 7 is 6, which would otherwise give 3016.
        if (sub == 254)
            return 3027;
        switch (sub & 7) {
        case 0: return 3013;
        case 1: return 3017;
        case 2: return 3021;
        case 6: return 3016;
        default: break;
        }
        // Reached only when the low three bits are 3, 4, 5 or 7. The rest of the subtype is the
        // format index: 27 has low bits 3 and gives 27 / 8 = 3.
        if (sub > 7) {
            dateFormat = sub / 8;
            return 3064;
        }
        return 3065;
    case fftSequence: return 3014;
    case fftNumber: {
        // 254 also has bit 0x20 set, so it must be tested before that bit, here and for integers
        // below.
        if (sub == 254)
            return 3011;
        int low = sub & 31;
        if (sub & 0x20)
            return low == 2 ? 3042 : 3041;
        // Subtypes 0 to 6 map to 3044 to 3050, so 2 gives 3046. Above that only even values up to
        // 14 have a text: 8, 10, 12 and 14 give 3051 to 3054, and others fall to 3043.
        if (low <= 6)
            return 3044 + low;
        if (low == 8 || low == 10 || low == 12 || low == 14)
            return 3047 + low / 2;
        return 3043;
    }
    case fftInteger: return sub == 254 ? 3022 : (sub & 0x20) ? 3040 : 3055;
    case fftPicture: return 3024;
    case fftList: return sub == 1 ? 3033 : 3026;
    case fftReference: return 3028;
    case fftItemRef: return 3029;
    case fftConstant: return 3034;
    case fftObject: return 3035;
    case fftObjRef: return 3036;
    default: return 3025;
    }
}

}  // namespace

// Builds the type's text as a name and a detail with a backslash between them, then cuts it to
// what was asked: with whole the name, plus the detail if a detail was asked for; without whole
// the detail alone. Returns the message number, or 0 for the empty type and when a date format was
// added to the text.
int FILEFMTtypeText(const FILEFMTtype& type, tqappfile* library, strxxx& out, bool whole, bool withLength,
                    bool withDetails, const strxxx* className)
{
    out.set("", STRtagInternal);
    int dateFormat = 0;
    int number = typeTextNumber(type.type, dateFormat);
    if (number)
        RESloadString(number, out);
    if (dateFormat && withDetails) {
        const LIBservices& s = LIBserviceTable();
        str255 format;
        // When the service or the library is not there, or has no text for the format, the general
        // text and its number stay.
        if (s.dateFormatText && libfile::isRegistered(library) && s.dateFormatText(*library, dateFormat, format)) {
            out.concat('\\', STRtagInternal);
            out.concat(format);
            number = 0;
        }
    }
    if (type.type.type == fftObject && withDetails && className && className->length()) {
        out.concat('\\', STRtagInternal);
        out.concat(*className);
    } else if (withLength && type.type.type == fftChar) {
        char digits[16];
        int n = std::snprintf(digits, sizeof digits, "%d", int(type.type.length));
        out.concat('\\', STRtagInternal);
        out.concat(digits, n, STRtagInternal);
    }
    // pos counts from 1 and gives 0 when there is no backslash, so slash serves as a position and
    // as a test.
    int slash = out.pos('\\', STRtagInternal);
    bool asked = withLength || withDetails;
    if (whole) {
        // For a character type of length 30, whole turns the backslash into three spaces before
        // the 30; without whole, everything up to and including the backslash goes and "30"
        // remains.
        if (slash && asked) {
            out.deleet(slash, 1);
            out.insert(' ', slash, STRtagInternal);
            out.insert(' ', slash, STRtagInternal);
            out.insert(' ', slash, STRtagInternal);
        } else if (slash) {
            // No detail was asked for, so the text ends before the backslash.
            out.setLength(slash - 1);
        }
    } else if (asked) {
        // Asked for the detail alone: a type that has none gives an empty text, not its name.
        if (slash)
            out.deleet(1, slash);
        else
            out.setLength(0);
    }
    return number;
}

// ---- columns through the notation ----

int FILEFMTappendColumn(const CLASSREF& cls, const strxxx& name, int32_t flagA, int32_t flagB, int32_t attribute)
{
    // The column is built in this format object and written only by the saveClass at the end; an
    // error on the way returns before that save.
    int error = 0;
    filefmt f(cls.library, cls.number, &error);
    if (error)
        return error;
    if (int e = f.checkChange())
        return e;
    // An empty name or one the class already has is refused before anything is changed.
    if (name.isEmpty() || f.findColumn(name))
        return LIBerrUpdateRefused;
    // A file class that never had columns gets its record definition now.
    if (!f.getRecordDefinition(false)) {
        recdef* def = RECDEFinit(error);
        if (!def)
            ERRoutOfMemory("FILEFMT", __LINE__);
        // The format takes the new definition over even when the call fails, so it is not deleted
        // here.
        if (int e = f.setRecordDefinition(def, true))
            return e;
    }
    int count = f.columnCount();
    f.ensureColumn(count + 1);
    // ensureColumn reports nothing; if the definition could not grow, for example beyond the
    // column limit, the new column is not the selected one.
    if (f.currentColumn() != count + 1)
        return LIBerrUpdateRefused;
    int e = f.setColumnName(name);
    // A negative flag or attribute means not given. The present flags are read first, so that
    // giving only flagA leaves the other flag as it is.
    if (!e && (flagA >= 0 || flagB >= 0)) {
        bool a = false, b = false;
        f.getColumnFlags(a, b);
        e = f.setColumnFlags(flagA >= 0 ? flagA != 0 : a, flagB >= 0 ? flagB != 0 : b);
    }
    if (!e && attribute >= 0)
        e = f.setColumnAttr(attribute);
    if (e)
        return e;
    return f.saveClass(true);
}

int FILEFMTdeleteColumn(const CLASSREF& cls, int32_t column)
{
    int error = 0;
    filefmt f(cls.library, cls.number, &error);
    if (error)
        return error;
    // The range must be checked before ensureColumn, which would otherwise make a missing column
    // only for it to be deleted again.
    if (column < 1 || column > f.columnCount())
        return LIBerrUpdateRefused;
    f.ensureColumn(column);
    if (int e = f.deleteColumn())
        return e;
    // Saving also trims empty columns at the end, so the class may lose more than the one column.
    return f.saveClass(true);
}
