// The class format base: see classformat.h.
#include "library/classformat.h"

#include <algorithm>
#include <cstring>

#include "core/byteorder.h"
#include "core/texts.h"
#include "library/classcache.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/services.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// File-wide flag read through FMTrelinking(). relinkByNames raises it just around its
// remapReferences call, so an override of that method can tell a relink from an ordinary remapping
// pass.
bool relinking = false;

// The columns of a line row: ident, name, method list, two unused, the two inheritance markers,
// one unused, the stored value.
recdef* lineRowDefinition()
{
    // The caller gets a definition it can hand straight to a new qlist; null means RECDEFinit gave
    // none, and slotList then falls back to a list without defined columns.
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    const fftdesc types[9] = {{fftInteger, 0, 0}, {fftChar, 0, 255}, {fftList, 0, 0},
                              {fftBinary, 0, 0},  {fftBinary, 0, 0}, {fftInteger, 0, 0},
                              {fftInteger, 0, 0}, {fftBinary, 0, 0}, {fftBinary, 0, 0}};
    // Columns count from 1 and the array from 0, so column 9, the stored value, takes types[8].
    for (int c = 1; c <= 9; ++c)
        RECDEFsetColumnType(*d, c, types[c - 1]);
    return d;
}

}  // namespace

recdef* FMTmethodRowDefinition()
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    const fftdesc types[6] = {{fftChar, 0, 255}, {fftInteger, 0, 0}, {fftBinary, 0, 0},
                              {fftRowDef, 0, 0}, {fftChar, 0, 255},  {fftInteger, 0, 0}};
    for (int c = 1; c <= 6; ++c)
        RECDEFsetColumnType(*d, c, types[c - 1]);
    return d;
}

namespace {

// These three slots share one row layout. slotList uses the test to pick lineRowDefinition for a
// list it has to make.
bool isLineSlot(int slot) { return slot == FMTslotLines || slot == FMTslotSecondLines || slot == FMTslotOverrides; }

}  // namespace

bool FMTrelinking() { return relinking; }

// ---- construction ----

APPFMT::APPFMT(tqappfile* library, int32_t number, int& error) : library_(library), number_(number)
{
    error = 0;
    newClassLibrary_ = library;
    if (!library && !number)
        return;
    if (!library || !libfile::isRegistered(library)) {
        error = LIBerrNotOpen;
        return;
    }
    error = library->getClassRecord(number, record_, false);
    if (error)
        record_ = nullptr;
    // locked_ means that one releaseClassRecord call is due. The destructor, rebind and release
    // each test it before giving the lock back.
    locked_ = record_ != nullptr;
}

APPFMT::APPFMT(const crb* source, tqappfile* context, int kind, int& error) : library_(context)
{
    error = 0;
    newClassLibrary_ = context;
    if (source) {
        record_ = crb::crbCopy(*source, error);
        // A copy that yields neither a record nor an error is reported as out of memory, so a
        // caller that sees error 0 can count on having a record.
        if (!record_ && !error)
            error = LIBerrNoMemory;
    } else {
        record_ = LIBnewClassRecord(kind, error);
    }
    owns_ = record_ != nullptr;
}

APPFMT::APPFMT(crb* record, bool owns, tqappfile* context, int& error) : library_(context), record_(record), owns_(owns)
{
    newClassLibrary_ = context;
    error = record ? 0 : 1;
}

namespace {

// The class record an instance holds of its own, for its top level only.
crb* ownClassRecord(const instlevel& level)
{
    // Answers null for a superclass level, and for an instance without the INSTownsRecord flag or
    // a class view. In those cases the constructor below goes to the library's record instead.
    const appinst* instance = level.instance;
    if (!instance || !level.isInstance() || !(instance->flags & INSTownsRecord) || !instance->classView)
        return nullptr;
    return instance->classView->record();
}

}  // namespace

APPFMT::APPFMT(const instlevel& level, int& error)
    : APPFMT(ownClassRecord(level) ? nullptr : level.cls.library, ownClassRecord(level) ? 0 : level.cls.number, error)
{
    instance_ = level.instance;
    if (crb* own = ownClassRecord(level)) {
        library_ = newClassLibrary_ = level.cls.library;
        number_ = level.cls.number;
        record_ = own;
        // The record belongs to the instance's class view, so this format must neither delete it
        // nor release a lock for it.
        owns_ = locked_ = false;
        // Reached when the level names no library and no number: the first constructor accepts
        // that as an empty format, but an instance's format has to have a record.
        error = 0;
    } else if (!record_ && !error) {
        error = 1;
    }
}

APPFMT::~APPFMT()
{
    // The library may have been closed while the format was alive. The registration test comes
    // before any use of library_, so a lock in a closed library is simply forgotten.
    if (locked_ && libfile::isRegistered(library_))
        library_->releaseClassRecord(number_);
    if (owns_ && record_) {
        record_->packRow(false, true);
        delete record_;
    }
}

void APPFMT::rebind(APPFMT& other)
{
    // This format's own record has to go first, since the assignments below overwrite the pointer
    // and the flags that say how to dispose of it.
    if (locked_ && libfile::isRegistered(library_))
        library_->releaseClassRecord(number_);
    if (owns_)
        delete record_;
    library_ = other.library_;
    number_ = other.number_;
    newClassLibrary_ = other.newClassLibrary_;
    record_ = other.record_;
    owns_ = other.owns_;
    locked_ = other.locked_;
    work1 = other.work1, work2 = other.work2, work3 = other.work3, work4 = other.work4;
    // The lock or the ownership moves over and is not taken a second time. With its record and
    // both flags cleared, the other format's destructor has nothing left to release or delete.
    other.record_ = nullptr;
    other.owns_ = false;
    other.locked_ = false;
}

// ---- the operations of the kinds ----

int APPFMT::saveClass(bool now)
{
    // Without now, nothing is written and the answer is 0. The same holds for a format that has no
    // lock, because there is then no cached class to write back.
    if (!now || !locked_ || !libfile::isRegistered(library_))
        return 0;
    library_->setClassChanged(number_, true);
    return library_->writeBackClass(number_, nullptr);
}

void APPFMT::release()
{
    if (locked_ && libfile::isRegistered(library_)) {
        // The lock is given back before the class is dropped from the cache. Clearing locked_
        // afterwards keeps the destructor from releasing it again.
        library_->releaseClassRecord(number_);
        library_->dropClass(number_);
    }
    locked_ = false;
    if (owns_)
        delete record_;
    owns_ = false;
    record_ = nullptr;
}

// The base answers that follow stand for a kind without references, properties or indexes of its
// own: nothing is changed, no property is handled, and each line counts as existing. With this
// remapReferences, saveLinkNames collects no file classes.
int APPFMT::remapReferences(void*, bool) { return 0; }
bool APPFMT::classProperty(void*, int, int, int, void*, fldval&) { return false; }
bool APPFMT::lineProperty(void*, int, int, int, int, void*, fldval&) { return false; }
void APPFMT::rebuildIndexes(bool) {}
bool APPFMT::lineExists(int32_t) { return true; }
void APPFMT::upgradeData(bool) {}
int APPFMT::upgradeMethods(bool) { return 0; }

// Works in place, byte by byte. Lower-casing has to come first, because the test below keeps a to
// z but not A to Z; trimming before the loop drops outer spaces that would otherwise become
// underscores. " My Class" becomes "my_class".
void APPFMTmakeIdentifier(strxxx& name)
{
    name.convcase(false);
    name.trim(true, true);
    for (int i = 0; i < name.length(); ++i) {
        unsigned char c = name.chars()[i];
        // Bytes from 0xC0 up are kept as letters, while those from 0x80 to 0xBF are replaced.
        bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c >= 0xC0;
        if (!keep)
            name.chars()[i] = '_';
    }
}

// The base stem is the class name made into an identifier, the same for each line; it stays empty
// when the library is not registered. nameNewLine adds the number that tells the lines apart.
void APPFMT::lineNameStem(int, strxxx& out)
{
    out.set("", STRtagInternal);
    if (!libfile::isRegistered(library_))
        return;
    str255 name;
    library_->getClassName(number_, name);
    APPFMTmakeIdentifier(name);
    out.set(name.chars(), name.length(), name.tag());
}

// ---- slots ----

fldval* APPFMT::getSlot(int n, bool forWriting, int& error)
{
    error = 0;
    if (!record_ || n < 1 || !record_->growColumns(n)) {
        error = FMTerrNoRecord;
        return nullptr;
    }
    fldval* v = record_->getFieldVal(n, forWriting);
    if (!v)
        error = FMTerrNoRecord;
    return v;
}

// Marks at two levels: the column in the record, and the class in the library when this format
// holds it locked. A number outside the record's columns, such as the 0 passed by loadPacked,
// flags the record as a whole.
void APPFMT::markSlotChanged(int n)
{
    if (!record_)
        return;
    if (n >= 1 && n <= record_->colCount())
        record_->markChanged(n);
    else
        record_->setChangedFlag();
    if (locked_ && libfile::isRegistered(library_))
        library_->setClassChanged(number_, true);
}

crb* APPFMT::getPropertyRecord()
{
    int error = 0;
    fldval* v = getSlot(FMTslotProperties, false, error);
    if (!v)
        return nullptr;
    // A slot holding anything but a record gets a fresh one, which replaces what was there.
    // Callers therefore need no separate step for a class that has no properties yet.
    if (v->type() != fftCrb) {
        crb* fresh = new crb(error);
        v->setCrb(fresh, true);
    }
    return v->getCrb(false);
}

// Kind 0 stands for no record or no slot value. hasFormat and APPFMTisValidKind both turn it down.
int APPFMT::getClassKind()
{
    int error = 0;
    fldval* v = record_ ? getSlot(FMTslotKind, false, error) : nullptr;
    return v ? v->getLong() : 0;
}

// ---- lines ----

void APPFMT::lineRefToRow(int lineRef, int32_t& row, int& slot)
{
    // The bases themselves belong to no row: 8192 and 16384 give slot 0, as do 0, negative numbers
    // and everything from 24576 up. For example, 8195 gives row 3 of the override list and 16385
    // gives row 1 of the second list.
    row = 0;
    slot = 0;
    if (lineRef >= 1 && lineRef < FMToverrideBase) {
        row = lineRef;
        slot = FMTslotLines;
    } else if (lineRef > FMToverrideBase && lineRef < FMTsecondBase) {
        row = lineRef - FMToverrideBase;
        slot = FMTslotOverrides;
    } else if (lineRef > FMTsecondBase && lineRef < FMTscratchBase) {
        row = lineRef - FMTsecondBase;
        slot = FMTslotSecondLines;
    }
}

// With create, whatever the slot holds that is not a usable list is replaced by a new empty one
// and the slot is marked changed. Without create, nothing is made and null means no list.
qlist* APPFMT::slotList(int slot, bool create)
{
    int error = 0;
    fldval* v = getSlot(slot, create, error);
    if (!v)
        return nullptr;
    if (v->type() == fftList) {
        qlist* list = v->getList(false, true, false);
        if (list)
            return list;
    }
    if (!create)
        return nullptr;
    int e = 0;
    // A methods list gets the six method columns and the three line slots get the nine line
    // columns. Another slot has no definition here and gets a plain list.
    recdef* def = isLineSlot(slot) ? lineRowDefinition() : slot == FMTslotMethods ? FMTmethodRowDefinition() : nullptr;
    qlist* list = def ? new qlist(def, true, false, e) : new qlist();
    v->setList(list, true, false);
    markSlotChanged(slot);
    return v->getList(false, true, false);
}

int32_t APPFMT::lineCount(bool overrides)
{
    qlist* list = slotList(overrides ? FMTslotOverrides : FMTslotLines, false);
    // A list that is a single row counts as one line; its rowCount is not asked.
    return list ? (list->isRow() ? 1 : list->rowCount()) : 0;
}

int32_t APPFMT::secondLineCount()
{
    qlist* list = slotList(FMTslotSecondLines, false);
    return list ? (list->isRow() ? 1 : list->rowCount()) : 0;
}

// Leaves the list's current row on the referenced line, so a caller may use it directly. When
// writing, a row past the end is made by adding empty rows: reference 5 in a list of 2 rows grows
// it to 5. When reading, the same reference gives null.
qlist* APPFMT::lineListAt(int lineRef, bool forWriting)
{
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    if (!slot)
        return nullptr;
    qlist* list = slotList(slot, forWriting);
    if (!list || list->isRow())
        return list;
    if (row > list->rowCount()) {
        if (!forWriting || row > 32000)
            return nullptr;
        list->setRowCount(row, false);
        markSlotChanged(slot);
    }
    list->setCurRow(row);
    return list;
}

// Reference 0 goes to slot 5, the class's own methods; any other is resolved to a line whose
// column 3 holds the list. Reference 8195, for instance, means the methods of row 3 in slot 20. A
// missing list is made only with forWriting set and noGrow clear.
qlist* APPFMT::methodListOf(int lineRef, bool forWriting, bool noGrow)
{
    if (lineRef == 0)
        return slotList(FMTslotMethods, forWriting && !noGrow);
    if (lineRef >= FMTscratchBase)
        return nullptr;
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    qlist* lines = slot ? slotList(slot, forWriting && !noGrow) : nullptr;
    if (!lines || row < 1)
        return nullptr;
    if (row > lines->rowCount()) {
        if (noGrow || !forWriting)
            return nullptr;
        lines->setRowCount(row, false);
    }
    fldval* v = lines->getColValRef(row, FMTlineMethods, forWriting);
    if (!v)
        return nullptr;
    if (v->type() == fftList)
        if (qlist* list = v->getList(false, true, false))
            return list;
    if (!forWriting || noGrow)
        return nullptr;
    fldvalbuf fresh;
    int e = 0;
    recdef* def = FMTmethodRowDefinition();
    fresh.setList(def ? new qlist(def, true, false, e) : new qlist(), true, false);
    lines->putColValGrow(row, FMTlineMethods, fresh, false);
    markSlotChanged(slot);
    // The list is fetched again from the row rather than taken from fresh, which goes out of scope
    // on return.
    fldval* stored = lines->getColValRef(row, FMTlineMethods, false);
    return stored ? stored->getList(false, true, false) : nullptr;
}

// otherRow is a plain row number in the same list as lineRef, not a line reference. If either row
// is missing, or both are the same, nothing changes and nothing is marked.
void APPFMT::swapLines(int lineRef, int32_t otherRow)
{
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    qlist* list = slot ? slotList(slot, false) : nullptr;
    if (!list || row < 1 || otherRow < 1 || row > list->rowCount() || otherRow > list->rowCount() || row == otherRow)
        return;
    int error = 0;
    qlist copy(nullptr, false, false, error);
    // The whole list is copied first, because the first copyRow overwrites a row that the second
    // one still needs as its source.
    if (copy.copyFrom(*list) != 0)
        return;
    list->copyRow(row, copy, otherRow);
    list->copyRow(otherRow, copy, row);
    markSlotChanged(slot);
}

// Deleting a row in the middle renumbers the rows after it, so line references held by a caller
// must be looked up again. A reference without a row is ignored.
void APPFMT::deleteLine(int lineRef)
{
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    qlist* list = slot ? slotList(slot, false) : nullptr;
    if (!list || row < 1 || row > list->rowCount())
        return;
    if (row == list->rowCount())
        list->setRowCount(row - 1, false);
    else
        list->deleteRow(row);
    markSlotChanged(slot);
}

void APPFMT::getLineName(int lineRef, strxxx& out)
{
    out.set("", STRtagInternal);
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    if (!slot || slot == FMTslotSecondLines)
        return;
    // A file class keeps its field names in the row definition of slot 7, where column n belongs
    // to line n. The name column of its line list is not consulted, and a line beyond the last
    // column has an empty name.
    if (getClassKind() == LIBkindFile && slot == FMTslotLines) {
        int error = 0;
        fldval* v = getSlot(FMTslotFileDefinition, false, error);
        recdef* def = v && v->type() == fftRowDef ? v->getRowDef(false, true) : nullptr;
        if (def && row <= RECDEFcolumnCount(def))
            RECDEFgetColumnName(*def, row, out);
        return;
    }
    qlist* list = slotList(slot, false);
    if (!list || row > list->rowCount())
        return;
    if (fldval* v = list->getColValRef(row, FMTlineName, false))
        v->getChar(out);
}

void APPFMT::getLineValue(int lineRef, fldval& out)
{
    out.setEmptyChar(0);
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    if (!slot || slot == FMTslotOverrides)
        return;
    qlist* list = slotList(slot, false);
    if (!list || row > list->rowCount())
        return;
    if (fldval* v = list->getColValRef(row, FMTlineValue, false)) {
        out.assign(*v);
        // The value is detached from the list, so out stays usable when the row is later changed
        // or deleted.
        out.makeOwnCopy();
    }
}

// 0 is also the answer for a line or value that does not exist, so a caller cannot tell that from
// a stored ident of 0.
int32_t APPFMT::getLineLong(int lineRef)
{
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    qlist* list = slot ? slotList(slot, false) : nullptr;
    if (!list || row > list->rowCount())
        return 0;
    fldval* v = list->getColValRef(row, FMTlineIdent, false);
    return v ? v->getLong() : 0;
}

void APPFMT::setLineLong(int lineRef, int32_t ident)
{
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    // lineListAt adds rows up to the wanted one, so setting an ident is also a way to create a
    // line. setLineText and setLineValue grow the list in the same manner.
    qlist* list = slot ? lineListAt(lineRef, true) : nullptr;
    if (!list)
        return;
    fldvalbuf v;
    v.setLong(ident);
    list->putColValGrow(row, FMTlineIdent, v, false);
    markSlotChanged(slot);
}

void APPFMT::setLineText(int lineRef, const strxxx& text)
{
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    qlist* list = slot ? lineListAt(lineRef, true) : nullptr;
    if (!list)
        return;
    markSlotChanged(slot);
    str255 name;
    name.set(text.chars(), text.length(), text.tag());
    // The name is stored in the internal character set and without outer blanks, whatever set the
    // caller's text was in. getLineName and findLineByName thus work on one form.
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    fldvalbuf v;
    v.setChar(name, 0);
    list->putColValGrow(row, FMTlineName, v, false);
}

void APPFMT::setLineValue(int lineRef, fldval& value)
{
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    if (!slot || slot == FMTslotOverrides)
        return;
    qlist* list = lineListAt(lineRef, true);
    if (!list)
        return;
    markSlotChanged(slot);
    fldvalbuf copy;
    // The caller's value is left as it is; the row receives a separate copy that does not depend
    // on it.
    copy.assign(value);
    copy.makeOwnCopy();
    list->putColValGrow(row, FMTlineValue, copy, false);
}

namespace {

// A linear search that answers the first row with the ident, or 0 for none. A row without a value
// is passed over, so it does not match a search for 0.
int32_t findIdent(qlist* list, int32_t ident)
{
    if (!list)
        return 0;
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        fldval* v = list->getColValRef(row, FMTlineIdent, false);
        if (v && v->getLong() == ident)
            return row;
    }
    return 0;
}

}  // namespace

int32_t APPFMT::findFieldLine(int32_t ident) { return findIdent(slotList(FMTslotLines, false), ident); }

int32_t APPFMT::findSecondLine(int32_t ident) { return findIdent(slotList(FMTslotSecondLines, false), ident); }

int32_t APPFMT::findLineByName(const strxxx& name, bool ignoreCase, bool overrides)
{
    qlist* list = slotList(overrides ? FMTslotOverrides : FMTslotLines, false);
    if (!list)
        return 0;
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        fldval* v = list->getColValRef(row, FMTlineName, false);
        if (!v)
            continue;
        str255 lineName;
        v->getChar(lineName);
        // The answer is a line reference, not always a bare row: a match in row 3 of the override
        // list gives 8195, ready for the other line methods.
        if (lineName.length() == name.length() && lineName.compare(name, ignoreCase) == 0)
            return overrides ? row + FMToverrideBase : row;
    }
    return 0;
}

// The line and its ident must be there before this is called, since the ident becomes the suffix:
// with stem "orders" and ident 12 the name is "orders_12". The test against lineCount keeps
// setLineText from growing the list for a line that does not exist.
void APPFMT::nameNewLine(int lineRef)
{
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(lineRef, row, slot);
    if (slot != FMTslotLines || !library_ || row > lineCount(false))
        return;
    str255 name;
    lineNameStem(lineRef, name);
    char digits[16];
    std::snprintf(digits, sizeof digits, "_%d", getLineLong(lineRef));
    name.concat(digits, int(std::strlen(digits)), STRtagInternal);
    setLineText(lineRef, name);
}

namespace {

int32_t readColumn(qlist* list, int32_t row, int column)
{
    if (!list || row < 1 || row > list->rowCount())
        return 0;
    fldval* v = list->getColValRef(row, column, false);
    return v ? v->getLong() : 0;
}

}  // namespace

int32_t APPFMT::getLineSource(int32_t row) { return readColumn(slotList(FMTslotLines, false), row, FMTlineSource); }

int32_t APPFMT::getLineOrigin(int32_t row) { return readColumn(slotList(FMTslotLines, false), row, FMTlineOrigin); }

namespace {

// Writes a number into a column of a row of the line list, growing the list to the row.
void writeLineLong(APPFMT& f, int32_t row, int column, int32_t value)
{
    qlist* list = f.lineListAt(int(row), true);
    if (!list)
        return;
    fldvalbuf v;
    v.setLong(value);
    list->putColValGrow(row, column, v, false);
    f.markSlotChanged(FMTslotLines);
}

}  // namespace

void APPFMT::setLineSource(int32_t row, int32_t value) { writeLineLong(*this, row, FMTlineSource, value); }

void APPFMT::setLineOrigin(int32_t row, int32_t value) { writeLineLong(*this, row, FMTlineOrigin, value); }

int APPFMT::getInheritPosition()
{
    int error = 0;
    fldval* v = record_ ? getSlot(FMTslotInheritPosition, false, error) : nullptr;
    // The stored number is read as 16 bits and a negative one counts as 0. A position above 32767
    // therefore does not survive: 40000 is kept as -25536 and read back as 0.
    int16_t p = v ? int16_t(v->getLong()) : 0;
    return p < 0 ? 0 : p;
}

void APPFMT::setInheritPosition(int position)
{
    int error = 0;
    if (fldval* v = getSlot(FMTslotInheritPosition, true, error)) {
        v->setLong(int16_t(position));
        markSlotChanged(FMTslotInheritPosition);
    }
}

// ---- binary form ----

int32_t APPFMT::packedSize()
{
    if (!record_)
        return 0;
    // Packing comes before the length is read, so that the length covers changes made to the slots
    // since the last packing. packedData relies on this and must call packedSize before it takes
    // the bytes.
    record_->packRow(false, true);
    return record_->packedLength();
}

void APPFMT::packedData(const unsigned char*& data, int32_t& length)
{
    data = nullptr;
    length = packedSize();
    if (length)
        data = record_->rowBytes();
}

int APPFMT::loadPacked(const unsigned char* bytes, int32_t length)
{
    if (!record_)
        return FMTerrNoRecord;
    // A null pointer is accepted with length 0, which loads an empty row; a negative length, or a
    // length without bytes, gives error 1 and leaves the record alone.
    if (length < 0 || (!bytes && length))
        return 1;
    record_->setRowBytes(bytes, length);
    markSlotChanged(0);
    return 0;
}

// ---- link names ----

int APPFMT::saveLinkNames()
{
    if (!record_ || !libfile::isRegistered(library_))
        return FMTerrNoRecord;
    FMTlinkTable table;
    table.collecting = true;
    table.setMode(LINKcollectFileClasses);
    if (int e = remapReferences(&table, false))
        return e;
    std::string bytes;
    int32_t number = 0;
    str255 name;
    while (library_->nextClassOfKind(number, LIBkindFile, name, true, true)) {
        // A format may report its references through map or through the table's own entries, so
        // both are asked.
        if (!table.map.count(number) && !table.holds(number))
            continue;
        unsigned char head[5];
        BYTEputLongBE(uint32_t(number), head);
        // An entry is the number in four big-endian bytes, one length byte and the name. Class 300
        // named "abc" gives 00 00 01 2C 03 and three letters, eight bytes in all.
        head[4] = uint8_t(name.length());
        bytes.append(reinterpret_cast<char*>(head), 5);
        bytes.append(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    // Five zero bytes read as an entry with number 0, which ends the loop in relinkByNames. A
    // class without file references stores just these.
    bytes.append(5, '\0');
    LIBwriteSlotBytes(*record_, FMTslotLinkNames, reinterpret_cast<const unsigned char*>(bytes.data()),
                      int32_t(bytes.size()));
    markSlotChanged(FMTslotLinkNames);
    return 0;
}

// Looks each stored name up in the library, maps its old number to the one found and lets
// remapReferences apply the map. Without remap the names are just thrown away. An empty slot
// returns 0 and changes nothing.
int APPFMT::relinkByNames(bool remap)
{
    int error = 0;
    fldval* v = getSlot(FMTslotLinkNames, false, error);
    if (!v)
        return error;
    unsigned char* data = nullptr;
    int32_t length = 0;
    if (v->type() == fftBinary)
        v->getRaw(data, length);
    if (!data || length <= 0)
        return 0;
    int result = 0;
    if (remap && libfile::isRegistered(library_)) {
        FMTlinkTable table;
        table.setMode(LINKmapFileClasses);
        // Entries: a 32-bit number, a length byte and the name; a number of 0 (or the end of the
        // data) ends them.
        for (int32_t at = 0; at + 5 <= length;) {
            int32_t old = int32_t(BYTEgetLongBE(data + at));
            int n = data[at + 4];
            // The second test stops at an entry whose name would run past the data, before any of
            // the name is read.
            if (old == 0 || at + 5 + n > length)
                break;
            str255 name;
            name.set(data + at + 5, n, STRtagInternal);
            // The position moves on before the checks below, so an entry that is skipped cannot
            // hold up the loop.
            at += 5 + n;
            if (!((old >= 1 && old <= 99) || (old >= 256 && old <= 1073737727)))
                continue;
            int32_t found = 0;
            int kind = 0;
            // A name that is not found, or that belongs to a class of another kind, adds no
            // mapping for its old number.
            if (library_->findClassByName(name, found, kind, true, true) && kind == LIBkindFile) {
                table.map[old] = found;
                table.add(old, found);
            }
        }
        relinking = true;
        result = remapReferences(&table, true);
        relinking = false;
    }
    // The names serve once: the slot is emptied whether or not a remap ran, and also when it
    // failed, so a second call finds nothing to do. The remap's own result is still returned.
    if (fldval* slot = getSlot(FMTslotLinkNames, true, error))
        slot->setEmpty(fftBinary, 0);
    markSlotChanged(FMTslotLinkNames);
    return result;
}

// ---- the system-table block ----

std::string APPFMTgetTableBlock(crb& record)
{
    fldval* v = record.getFieldVal(FMTslotTableBlock, false);
    unsigned char* data = nullptr;
    int32_t length = 0;
    if (v && v->type() == fftBinary)
        v->getRaw(data, length);
    // A block of at least 24 bytes is handed back as a copy, so changing the returned string does
    // not change the record.
    if (data && length >= 24)
        return std::string(reinterpret_cast<const char*>(data), size_t(length));
    std::string block(44, '\0');
    auto* p = reinterpret_cast<unsigned char*>(block.data());
    BYTEputShortBE(24, p + 6);
    BYTEputLongBE(1, p + 12);
    BYTEputLongBE(1, p + 20);
    LIBwriteSlotBytes(record, FMTslotTableBlock, p, 44);
    return block;
}

// For the block set up above the sum is 24 + 0 + 1 + 0 + 1 = 26, which fits its 44 bytes. The sum
// is kept in 64 bits so that large section lengths cannot overflow it before the comparison with
// the block size.
int32_t APPFMTblockUsedLength(const std::string& block)
{
    if (block.size() < 24)
        return -1;
    auto* p = reinterpret_cast<const unsigned char*>(block.data());
    int64_t used = int16_t(BYTEgetShortBE(p + 6));
    if (used < 24)
        return -1;
    for (int at : {8, 12, 16, 20})
        used += BYTEgetLongBE(p + at);
    return used <= int64_t(block.size()) ? int32_t(used) : -1;
}

// ---- factories and kinds ----

void APPFMTbroadcastClassChange(tqappfile* library, int32_t number)
{
    const LIBservices& s = LIBserviceTable();
    if (s.classChanged && libfile::isRegistered(library))
        s.classChanged(*library, number);
}

bool APPFMTisValidKind(int kind) { return (kind >= 1 && kind <= 13) || (kind >= 32 && kind <= 34); }

namespace {

// Wider than APPFMTisValidKind by kinds 14 and 15, which the factories accept.
bool hasFormat(int kind) { return (kind >= 1 && kind <= 15) || (kind >= 32 && kind <= 34); }

// The format a higher layer makes for the kind, or null (error 0) when the base format serves.
APPFMT* layerFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error)
{
    const LIBservices& s = LIBserviceTable();
    if (s.newKindFormat)
        if (APPFMT* f = s.newKindFormat(kind, library, number, record, error); f || error)
            return f;
    if (s.newWindowFormat)
        if (APPFMT* f = s.newWindowFormat(kind, library, number, record, error); f || error)
            return f;
    if (s.newSqlFormat)
        if (APPFMT* f = s.newSqlFormat(kind, library, number, record, error); f || error)
            return f;
    if (s.newMenuFormat)
        if (APPFMT* f = s.newMenuFormat(kind, library, number, record, error); f || error)
            return f;
    if (s.newToolbarFormat)
        if (APPFMT* f = s.newToolbarFormat(kind, library, number, record, error); f || error)
            return f;
    return nullptr;
}

}  // namespace

APPFMT* APPFMTnewFormatForClass(tqappfile* library, int32_t number, int& error)
{
    error = 0;
    if (!libfile::isRegistered(library))
        return error = LIBerrNotOpen, nullptr;
    int kind = library->getClassKind(number);
    if (!hasFormat(kind))
        return error = 1, nullptr;
    // A null format with an error also returns here, so a layer's failure is passed on and not
    // hidden behind a base format.
    if (APPFMT* f = layerFormat(kind, library, number, nullptr, error); f || error)
        return f;
    error = LIBerrNoMemory;
    auto* f = new APPFMT(library, number, error);
    if (error) {
        delete f;
        return nullptr;
    }
    return f;
}

APPFMT* APPFMTnewFormatForRecord(int kind, crb* record, tqappfile* context, int& error)
{
    error = 0;
    if (!hasFormat(kind))
        return error = 1, nullptr;
    if (APPFMT* f = layerFormat(kind, context, 0, record, error); f || error)
        return f;
    error = LIBerrNoMemory;
    // A record from the caller is used without being owned, so the caller must keep it alive and
    // free it. With no record, a new one of the kind is made, and that one the format does own.
    auto* f = record ? new APPFMT(record, false, context, error)
                     : new APPFMT(static_cast<const crb*>(nullptr), context, kind, error);
    if (error) {
        delete f;
        return nullptr;
    }
    return f;
}

APPFMT* APPFMTcopyFormat(int kind, APPFMT& format, int& error)
{
    error = 0;
    if (!hasFormat(kind))
        return error = 1, nullptr;
    // A class in a library is opened again by number, which gives the copy a lock of its own. It
    // can then outlive the format it was made from.
    if (format.library() && format.classNumber())
        if (APPFMT* f = layerFormat(kind, format.library(), format.classNumber(), nullptr, error); f || error)
            return f;
    if (format.library() && format.classNumber() && libfile::isRegistered(format.library())) {
        auto* f = new APPFMT(format.library(), format.classNumber(), error);
        if (!error)
            return f;
        delete f;
        return nullptr;
    }
    // A format over a record of no class (a clipboard copy) is also its kind's: a window copy's
    // fields hold references too.
    if (format.record())
        if (APPFMT* f = layerFormat(kind, format.library(), 0, format.record(), error); f || error)
            return f;
    // The copy shares the other format's record without owning it, so it must not be used after
    // that record is freed. A format without a record ends here with error 1.
    auto* f = new APPFMT(format.record(), false, format.library(), error);
    if (error) {
        delete f;
        return nullptr;
    }
    return f;
}

// Brings a value into the set that APPFMTcanAssignLineValue accepts; the two must keep to the same
// types. Without an item id, nothing is changed.
void APPFMTnormaliseLineValue(bool itemHasId, fldval& value)
{
    if (!itemHasId)
        return;
    if (value.storage() == fvsNone || value.storage() == fvsNull) {
        value.setEmptyChar(0);
        return;
    }
    if (value.type() != fftChar && value.type() != fftInteger) {
        str255 text;
        RESloadString(20028, text);
        value.setChar(text, 0);
    }
}

bool APPFMTcanAssignLineValue(bool itemHasId, const fldval& value)
{
    return !itemHasId || value.storage() == fvsNone || value.storage() == fvsNull || value.type() == fftChar ||
           value.type() == fftInteger;
}

bool APPFMTkindFromTypeIndex(int& index, bool allowSystemTables)
{
    static const std::pair<int, int> map[] = {{0, 1},   {1, 5},  {2, 33}, {3, 4},  {4, 6},   {5, 2},
                                              {6, 32},  {7, 8},  {8, 9},  {9, 12}, {10, 34}, {11, 13},
                                              {12, 10}, {32, 7}, {33, 3}, {34, 11}};
    // On success index is overwritten with the kind: index 3 comes back as 4. On false it keeps
    // its value, also when the kind was found but is the system table and those are not allowed.
    for (auto [i, kind] : map)
        if (i == index) {
            if (kind == LIBkindSystemTable && !allowSystemTables)
                return false;
            index = kind;
            return true;
        }
    return false;
}

void APPFMTkindName(int kind, bool second, bool keepCase, strxxx& out)
{
    out.set("", STRtagInternal);
    // Kind 5 takes text 13045 and kind 33 takes text 13055. Any other number leaves the name
    // empty.
    int text = kind >= 1 && kind <= 13 ? 13040 + kind : kind >= 32 && kind <= 34 ? 13022 + kind : 0;
    if (!text)
        return;
    str255 all;
    RESloadString(text, all);
    int dollar = all.pos('$', STRtagNeutral);
    str255 part;
    // pos counts from 1 and gives 0 for no "$". With "ab$cd" it is 3, so the first part is the 2
    // characters before it and the second starts at offset 3. A text without "$" has no second
    // part.
    if (!dollar)
        part = second ? str255("", all.tag()) : all;
    else if (second)
        part.set(all.chars() + dollar, all.length() - dollar, all.tag());
    else
        part.set(all.chars(), dollar - 1, all.tag());
    if (!keepCase)
        part.convcase(false);
    out.set(part.chars(), part.length(), part.tag());
}

// 0 means that lines of the kind have no event method.
int APPFMTlineEventMethod(int kind)
{
    switch (kind) {
    case LIBkindWindow:
    case LIBkindMenu:
    case LIBkindToolbar:
    case LIBkindRemoteForm: return 300;
    case LIBkindReport: return 789;
    default: return 0;
    }
}
