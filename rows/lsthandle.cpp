// The list handle: checks that its list is alive, then forwards.
#include "rows/lsthandle.h"

#include <vector>

#include "core/strings.h"
#include "core/threadrec.h"
#include "rows/errnums.h"
#include "rows/recdef.h"

namespace {

// Gives each of the two handles that has no live list a new standard one.
int defineBoth(lsthandle& a, lsthandle& b)
{
    // Passing the same handle twice is fine: the second turn finds the list made by the first.
    // After a 0 return, callers can use list_ directly in both handles.
    for (lsthandle* h : {&a, &b})
        if (!h->list())
            if (int e = h->define(LSTstandard))
                return e;
    return 0;
}

}  // namespace

// A live list is emptied in place and keeps its address, so other holders of the pointer then see
// the emptied list. When list() finds none, list_ is overwritten without being read or deleted, as
// it may still hold the address of a list that is gone.
int lsthandle::define(int kind)
{
    if (qlist* l = list()) {
        l->clearDefinition();
        l->clearAllRows();
        l->setKind(kind);
        return 0;
    }
    list_ = new qlist(kind);
    return 0;
}

// Unlike define, this leaves the column definition of a live list alone: only the rows go and the
// kind changes. With no live list it is the same as define.
int lsthandle::redefine(int kind)
{
    if (qlist* l = list()) {
        l->clearAllRows();
        l->setKind(kind);
        return 0;
    }
    return define(kind);
}

int lsthandle::copyFrom(const lsthandle& other)
{
    if (list() && other.list() == list())
        return 0;  // defining first would empty the very list to be copied
    if (int e = define(LSTstandard))
        return e;
    // Without a source list the result is 0 and an empty standard list, since define has already
    // run. list_ is used directly here because define has just made it valid.
    if (qlist* from = other.list(); from && from != list_)
        return list_->copyFrom(*from);
    return 0;
}

void lsthandle::clearRows()
{
    if (qlist* l = list())
        l->clearAllRows();
}

// Asking list() rather than testing list_ keeps a list that was already destroyed elsewhere from
// being deleted again. Clearing list_ afterwards makes a second call harmless.
void lsthandle::free()
{
    if (qlist* l = list())
        delete l;
    list_ = nullptr;
}

// Tries the services in order: the value behind the reference, then a list belonging to the item,
// then the reference's kind, used only to decide on an error. Every service pointer may be null
// and is tested before its call.
void lsthandle::defineFromRef(const FVALREF& ref, void* context)
{
    // Only the pointer is dropped; a list held before this call is not deleted here.
    list_ = nullptr;
    const LSTrefServices& rs = LSTrefServicesGet();
    fldval* v = rs.valueOf ? rs.valueOf(ref, context) : nullptr;
    // A value that is found ends the search even when it is not a list: the handle then stays
    // empty and no error code is set.
    if (v) {
        if (v->type() == fftList)
            list_ = v->getList(false, false, true);
        return;
    }
    if (rs.itemList) {
        if (qlist* l = rs.itemList(ref)) {
            list_ = l;
            return;
        }
    }
    std::int32_t kind = 0, number = 0;
    if (rs.kindOf)
        rs.kindOf(ref, kind, number);
    // The error is raised for kinds 125 and 126 with a positive number only, and not when
    // keepErrorCode answers true. Other references leave the handle empty without a word.
    if ((kind == 125 || kind == 126) && number > 0 && !(rs.keepErrorCode && rs.keepErrorCode()))
        RTsetErrCode(LSTerrNotAList, nullptr);
}

int lsthandle::fromData(const unsigned char* bytes, std::int32_t length, bool refuse, void* context,
                        const FVALREF* target)
{
    int error = 0;
    qlist* l = qlist::qlistFromData(bytes, length, refuse, context, error);
    // Error 1 still leaves a usable handle: whatever was read is replaced by an empty standard
    // list, which also goes to the target, and 1 is returned. Any other error leaves the handle
    // empty and the target untouched.
    if (error == 1) {
        delete l;
        l = new qlist(LSTstandard);
    } else if (error != 0) {
        delete l;
        list_ = nullptr;
        return error;
    }
    list_ = l;
    const LSTrefServices& rs = LSTrefServicesGet();
    if (target && rs.valueOf) {
        if (fldval* v = rs.valueOf(*target, context))
            v->setList(l, true, l->isRow());
    }
    return error;
}

std::int32_t lsthandle::packedSize()
{
    qlist* l = list();
    return l ? l->packedSize(false) : 0;
}

// The buffer must have room for packedSize() bytes. Both methods pass the same false to the list,
// so change them together or size and content may disagree.
void lsthandle::packInto(unsigned char* buffer)
{
    if (qlist* l = list())
        l->packInto(buffer, false);
}

bool lsthandle::isChanged() const
{
    qlist* l = list();
    return l && l->isListChanged();
}

void lsthandle::clearChanged()
{
    if (qlist* l = list())
        l->clearListChanged();
}

bool lsthandle::isRow() const
{
    qlist* l = list();
    return l && l->isRow();
}

int lsthandle::getKind() const
{
    qlist* l = list();
    return l ? l->getKind() : LSTstandard;
}

int lsthandle::colCnt() const
{
    qlist* l = list();
    return l ? l->colCnt() : 0;
}

// A row counts as a list of exactly one row, here and in maxRows and getCurRow. deleteRow and
// blankRow check against this count, so for a row they accept n = 1 only.
std::int32_t lsthandle::rowCnt() const
{
    qlist* l = list();
    return !l ? 0 : (l->isRow() ? 1 : l->rowCount());
}

std::int32_t lsthandle::maxRows() const
{
    qlist* l = list();
    return !l ? 0 : (l->isRow() ? 1 : l->maxRows());
}

std::int32_t lsthandle::getCurRow() const
{
    qlist* l = list();
    return !l ? 0 : (l->isRow() ? 1 : l->curRow());
}

int lsthandle::setCurRow(std::int32_t n)
{
    qlist* l = list();
    return l ? l->setCurRow(n) : 1;
}

int lsthandle::setMaxRows(std::int32_t n)
{
    qlist* l = list();
    return l ? l->setMaxRows(n) : 1;
}

int lsthandle::setRowCount(std::int32_t n)
{
    qlist* l = list();
    return l ? l->setRowCount(n, false) : 1;
}

// One number carries both results: a positive value is the new row, a negative one the negated
// error. Error 5 from the list comes back as -5, and a missing list gives -1, matching the 1 that
// other methods return.
std::int32_t lsthandle::insertRow(std::int32_t position, const strxxx* text, std::int32_t value)
{
    qlist* l = list();
    if (!l)
        return -1;
    std::int32_t row = 0;
    int e = l->insertRow(position, text, value, &row);
    return e != 0 ? -e : row;
}

int lsthandle::deleteRow(std::int32_t n)
{
    qlist* l = list();
    if (!l || n < 1 || n > rowCnt())
        return 1;
    return l->deleteRow(n);
}

int lsthandle::blankRow(std::int32_t n)
{
    qlist* l = list();
    if (!l || n < 1 || n > rowCnt())
        return 1;
    return l->blankRow(n);
}

int lsthandle::setTextRow(std::int32_t n, const strxxx* text, std::int32_t value)
{
    qlist* l = list();
    return l ? l->setTextRow(n, text, value, false) : 1;
}

void lsthandle::getTextRow(std::int32_t n, strxxx& text)
{
    std::int32_t value = 0;
    if (qlist* l = list())
        l->getTextRow(n, text, value);
    else
        text.set("", STRtagOs);
}

// The text is fetched only because getTextRow delivers both together. Without a list the value
// stays 0.
std::int32_t lsthandle::getTextRowValue(std::int32_t n)
{
    std::int32_t value = 0;
    str255 text;
    if (qlist* l = list())
        l->getTextRow(n, text, value);
    return value;
}

void lsthandle::getColVal(std::int32_t row, int col, std::int32_t type, int subtype, fldval& out)
{
    // Without a list the caller still gets an empty value of the type asked for, except that 127
    // is turned into an empty character value.
    if (qlist* l = list())
        l->getColVal(row, col, type, subtype, out);
    else if (type == 127)
        out.setEmpty(fftChar, 0);
    else
        out.setEmpty(type, subtype);
}

fldval* lsthandle::getColValRef(std::int32_t row, int col, bool forUpdate)
{
    qlist* l = list();
    return l ? l->getColValRef(row, col, forUpdate) : nullptr;
}

void lsthandle::putColVal(std::int32_t row, int col, fldval& v)
{
    if (qlist* l = list())
        l->putColVal(row, col, v);
}

void lsthandle::assignCell(std::int32_t row, int col, fldval& v)
{
    if (qlist* l = list())
        l->assignCell(row, col, v);
}

int lsthandle::rowToVariables(void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length)
{
    qlist* l = list();
    return l ? l->rowToVariables(context, row, tokens, length, 2) : 1;
}

int lsthandle::variablesToRow(void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length)
{
    qlist* l = list();
    return l ? l->variablesToRow(context, row, tokens, length, 2) : 1;
}

int lsthandle::setRowFlag(std::int32_t n, bool on, int which)
{
    qlist* l = list();
    return l ? l->setRowFlag(n, on, which) : 1;
}

bool lsthandle::getRowFlag(std::int32_t n, int which) const
{
    qlist* l = list();
    return l && l->getRowFlag(n, which);
}

int lsthandle::selectRange(int mode, std::int32_t from, std::int32_t to, void* context, bool checkBreak)
{
    qlist* l = list();
    return l ? l->changeSelection(mode, from, to, context, checkBreak) : 1;
}

// Without a list the answer is 0, not the 1 that the row methods use for failure.
int lsthandle::addCol(const FVALREF* ref, const fftdesc& type)
{
    qlist* l = list();
    return l ? l->addColumn(ref, type) : 0;
}

// Returns the column number, or 0 when there is no list or the column cannot be defined.
int lsthandle::addColumnFor(int column, const FVALREF& ref, std::int32_t length)
{
    qlist* l = list();
    if (!l)
        return 0;
    const LSTrefServices& rs = LSTrefServicesGet();
    fftdesc t{fftEmpty, 0, 0};
    str255 cls;
    if (!(rs.isNull && rs.isNull(ref)) && rs.typeOf)
        rs.typeOf(ref, !(rs.isLasting && rs.isLasting(ref)), t, cls);
    // A positive length from the caller wins over the type's own. Otherwise only the two fixed
    // kinds adjust it: kind 105 with number 66 gives 40, while number 70 keeps the length typeOf
    // supplied.
    if (length > 0) {
        t.length = length;
    } else if (l->getKind() == LSTfixed || l->getKind() == LSTfixedLayout) {
        // Hash variables and columns of the built-in groups get the widths the screens use.
        std::int32_t kind = 0, number = 0;
        if (rs.kindOf)
            rs.kindOf(ref, kind, number);
        if ((kind >= 100 && kind <= 117) || kind == 124) {
            if (number == 64 || number == 65)
                t.length = 80;
            else if (number == 66)
                t.length = 40;
            else if (number == 67)
                t.length = 20;
            else if (number == 68)
                t.length = 15;
        }
    }
    int n = column;
    if (l->defineColumn(n, &ref, &t, cls.isEmpty() ? nullptr : &cls, nullptr, false) != 0)
        return 0;
    return n;
}

int lsthandle::findColumnByRef(const FVALREF& ref)
{
    qlist* l = list();
    return l ? l->findColumnByRef(ref, false) : 0;
}

FVALREF* lsthandle::getColumnSource(int n)
{
    qlist* l = list();
    return l ? l->getColumnSource(n) : nullptr;
}

void lsthandle::setColumnSource(int n, const FVALREF* ref)
{
    if (qlist* l = list())
        l->setColumnSource(n, ref, true);
}

bool lsthandle::nextColumnSource(int& column, FVALREF*& ref)
{
    qlist* l = list();
    if (!l) {
        column = 0;
        ref = nullptr;
        return false;
    }
    return l->nextColumnSource(column, ref);
}

void lsthandle::getColumnName(int n, int flags, strxxx& out)
{
    if (qlist* l = list())
        l->getColumnName(n, flags, out);
    else
        out.set("", STRtagInternal);
}

void lsthandle::getColumnType(int n, fftdesc& out) const
{
    if (qlist* l = list())
        l->getColumnType(n, out);
    else
        out = fftdesc{fftEmpty, 0, 0};
}

// The contents change places, not the pointers, so each handle keeps its own list object.
int lsthandle::swapContents(lsthandle& other)
{
    if (int e = defineBoth(*this, other))
        return e;
    return list_->swapContents(*other.list_);
}

int lsthandle::addColumnsFrom(lsthandle& other, bool matchExisting, bool copyNames)
{
    if (int e = defineBoth(*this, other))
        return e;
    return list_->addColumnsFrom(*other.list_, matchExisting, copyNames);
}

int lsthandle::setFromStrings(int charset, const uint8_t* buffer, int32_t size, bool keepPlus, bool redefine)
{
    // With redefine false and a live list, the new rows are appended to those already there.
    if (redefine || !list()) {
        if (int e = define(LSTtext))
            return e;
    }
    // Works on a copy, so that replacing plus signs leaves the caller's buffer alone. A null
    // buffer or a size of 0 or less gives no bytes and so adds no rows.
    std::vector<uint8_t> bytes(buffer && size > 0 ? buffer : nullptr, buffer && size > 0 ? buffer + size : nullptr);
    if (!keepPlus)
        for (uint8_t& b : bytes)
            if (b == '+')
                b = 0;
    size_t p = 0;
    // Strings are separated by zero bytes and an empty one ends the input. With keepPlus false,
    // "ab+cd" gives two rows, but "ab++cd" stops after "ab". The size limits both loops, so the
    // last string needs no closing zero.
    while (p < bytes.size() && bytes[p] != 0) {
        size_t end = p;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        str255 text;
        // A row takes 255 bytes at most. Of a 300-byte string the last 45 are dropped, because p
        // moves on from the string's real end.
        text.set(bytes.data() + p, int(end - p > 255 ? 255 : end - p), charset);
        int32_t row = insertRow(rowCnt() + 1, &text, 0);
        // Rows inserted before the failure stay in the list, and the current row is not set.
        if (row < 0)
            return -row;
        p = end + 1;
    }
    setCurRow(1);
    return 0;
}

int lsthandle::setFromStringsNew(int charset, const uint8_t* buffer, int32_t size, bool keepPlus)
{
    return setFromStrings(charset, buffer, size, keepPlus, true);
}

// The caller owns the cursor and must hand it to closeRowCursor. On an error out is null.
int lsthandle::openRowCursor(LSTrowCursor::search search, LSTrowCursor*& out)
{
    out = nullptr;
    if (!list())
        if (int error = define(LSTstandard))
            return error;
    out = new LSTrowCursor(std::move(search));
    return 0;
}

// The list is looked up afresh at every step, so a walk whose list has gone ends with
// LSTnoMoreRows and row 0 instead of touching it.
int lsthandle::nextCursorRow(LSTrowCursor* cursor, int32_t& row)
{
    row = 0;
    qlist* l = list();
    if (!cursor || !l)
        return LSTnoMoreRows;
    return cursor->step(*l, LSTrowCursor::next, row);
}

void lsthandle::closeRowCursor(LSTrowCursor* cursor) { delete cursor; }
