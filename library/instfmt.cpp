// The accessor of the methods of a class: see instfmt.h.
#include "library/instfmt.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "calc/tokens.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "library/classrecords.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/instancevars.h"
#include "library/libfile.h"
#include "library/services.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr const char* moduleTag = "INSTFMT";

// Columns of a methods list, which has one row per method: method numbers start at 0 and rows at
// 1, so method m is row m + 1. colFlags packs two things: bit 0 is the method flag and the upper
// 16 bits are the publication kind.
enum : int {
    colName = 1,
    colFlags = 2,
    colCode = 3,
    colVariables = 4,
    colDescription = 5,
    colIdent = 6,
};
// The name index of the class's own methods (item 0) is in slot 16, while that of a line is in
// column 4 of the line's own row. getNameIndexData and storeIndex must agree on both places.
constexpr int slotNameIndex = 16;
constexpr int lineColumnNameIndex = 4;
constexpr int textDefaultName = 22319;

// INSTmaxMethod is itself a valid number, so a full list has INSTmaxMethod + 1 rows;
// allocateMethod tests its row count against the same bound.
bool validMethod(int m) { return m >= 0 && m <= INSTmaxMethod; }

// Words a remote task method may not have after its "$". isPublishable folds the name to lower
// case before it looks here, so an entry with a capital letter would never match.
const std::set<std::string>& reservedWords()
{
    static const std::set<std::string> words = {
        "abstract",     "assert",   "boolean",   "break",        "byte",
        "case",         "catch",    "char",      "class",        "const",
        "continue",     "default",  "do",        "double",       "else",
        "extends",      "false",    "final",     "finally",      "float",
        "for",          "goto",     "if",        "implements",   "import",
        "instanceof",   "int",      "interface", "list",         "long",
        "native",       "new",      "null",      "package",      "private",
        "protected",    "public",   "return",    "short",        "static",
        "strictfp",     "super",    "switch",    "synchronized", "this",
        "throw",        "throws",   "transient", "true",         "try",
        "void",         "volatile", "while",     "createobject", "getobjectvalue",
        "getlasterror", "root"};
    return words;
}

// Notation ids whose names cannot be published: the whole range 1 to 60 and the listed ones above
// it. Id 0, which isPublishable uses when there is no lookup service, passes, and the name is then
// judged by the reserved words alone.
bool unpublishableId(int id)
{
    static const int ids[] = {13,  57,  61,  62,  77,  84,  86,  88,  89,  300,
                              302, 303, 323, 324, 960, 977, 983, 994, 995, 1007};
    return (id >= 1 && id <= 60) || std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

}  // namespace

// INSTcode owns its variable definition. Code that hands the definition on has to set the member
// to null first, as collectFlaggedMethods does, or it would be freed twice.
INSTcode::~INSTcode() { RECDEFdelete(variables); }

// ---- lists and cells ----

qlist* INSTFMT::methods(int item, bool forWriting)
{
    // Negative numbers, scratch items and the two base values themselves name no item with
    // methods; item 0 is the class, and lines count from 1 or from a base plus 1.
    if (item < 0 || item >= FMTscratchBase || item == FMToverrideBase || item == FMTsecondBase)
        return nullptr;
    return methodListOf(item, forWriting, !forWriting);
}

// The answer is the whole list, not a row; what it adds to methods() is the promise that row
// method + 1 exists. With create, a short list grows to reach it: asking for method 4 of a two-row
// list gives five rows, the ones between being empty. Without create a missing row answers null.
qlist* INSTFMT::methodRow(int item, int method, bool create)
{
    if (!validMethod(method))
        return nullptr;
    qlist* list = methods(item, create);
    if (!list)
        return nullptr;
    if (method + 1 > list->rowCount()) {
        if (!create)
            return nullptr;
        list->setRowCount(method + 1, false);
    }
    return list;
}

// Null for a bad item or method number, and for a missing row unless forWriting makes it, so
// callers have to test the answer before use.
fldval* INSTFMT::cell(int item, int method, int column, bool forWriting)
{
    qlist* list = methodRow(item, method, forWriting);
    return list ? list->getColValRef(method + 1, column, forWriting) : nullptr;
}

// ---- name indexes ----

methodindex INSTFMT::loadIndex(int item)
{
    // The index is a working copy. Changes to it are lost unless storeIndex writes it back.
    methodindex index;
    index.load(getNameIndexData(item));
    return index;
}

// The stored bytes of an item's name index. A missing slot, a missing row, a cell of another type
// and a cell without bytes all give an empty string, which loadIndex then loads as an index
// without entries.
std::string INSTFMT::getNameIndexData(int item)
{
    fldval* v = nullptr;
    int error = 0;
    if (item == 0) {
        v = hasRecord() ? getSlot(slotNameIndex, false, error) : nullptr;
    } else if (qlist* lines = lineListAt(item, false)) {
        int32_t row = 0;
        int slot = 0;
        lineRefToRow(item, row, slot);
        v = row <= lines->rowCount() ? lines->getColValRef(row, lineColumnNameIndex, false) : nullptr;
    }
    unsigned char* data = nullptr;
    int32_t n = 0;
    if (v && v->type() == fftBinary)
        v->getRaw(data, n);
    return data && n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

// Writes the index to the place getNameIndexData reads and marks the slot concerned as changed:
// slot 16 for the class, or for a line the slot that lineRefToRow names.
void INSTFMT::storeIndex(int item, const methodindex& index)
{
    const std::string& bytes = index.stored();
    fldvalbuf v;
    v.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
    if (item == 0) {
        int error = 0;
        if (fldval* slot = getSlot(slotNameIndex, true, error)) {
            slot->assign(v);
            // The value v ends with this call, so the slot must hold bytes of its own.
            slot->makeOwnCopy();
            markSlotChanged(slotNameIndex);
        }
        return;
    }
    int32_t row = 0;
    int slot = 0;
    lineRefToRow(item, row, slot);
    if (qlist* lines = lineListAt(item, true)) {
        lines->putColValGrow(row, lineColumnNameIndex, v, false);
        markSlotChanged(slot);
    }
}

// Lets methodindex read an item's names without knowing this class. The functions capture this
// object, so the source must not outlive it.
FMTmethodSource INSTFMT::sourceOf(int item)
{
    FMTmethodSource s;
    s.count = [this, item] { return getMethodCount(item); };
    s.name = [this, item](int32_t m, strxxx& out) {
        getMethodName(item, int(m), out);
        return true;
    };
    return s;
}

// ---- position ----

void INSTFMT::setPosition(int item, int method)
{
    // Any invalid method, including the -1 of a failed search, becomes "no method". The setters
    // that work at the position (name, description, code) then return 0 and change nothing, so a
    // caller who needs to know must test the result of the select call.
    item_ = item;
    method_ = validMethod(method) ? method : -1;
}

// Answers the method number or -1 and leaves the position alone, unlike the select methods.
int32_t INSTFMT::findMethodByName(int item, const strxxx& name)
{
    methodindex index = loadIndex(item);
    bool empty = index.count() == 0;
    int32_t m = index.findByName(sourceOf(item), name, 0, nullptr);
    // An index that was empty and got its entries during the search is written back, so that the
    // next search finds it filled. This means that a mere search can mark the class as changed.
    if (empty && index.count())
        storeIndex(item, index);
    return m;
}

bool INSTFMT::selectMethodByName(int item, const strxxx& name)
{
    int32_t m = findMethodByName(item, name);
    setPosition(item, m);
    return m >= 0;
}

// The position moves even when nothing is found: the item is set and the method becomes -1.
bool INSTFMT::selectMethodByIds(int item, int first, int second, bool* parens)
{
    methodindex index = loadIndex(item);
    int32_t m = index.findByIds(sourceOf(item), first, second, parens);
    setPosition(item, m);
    return m >= 0;
}

// As selectMethodByIds, but the first part of the method's name is given as text and the second
// part still as an id (0 for none).
bool INSTFMT::selectMethodByNameValue(int item, const strxxx& name, int secondId, bool* parens)
{
    methodindex index = loadIndex(item);
    int32_t m = index.findByName(sourceOf(item), name, secondId, parens);
    setPosition(item, m);
    return m >= 0;
}

// ---- methods ----

int32_t INSTFMT::getMethodCount(int item)
{
    qlist* list = methods(item, false);
    return list ? list->rowCount() : 0;
}

// The text is emptied first, so a missing method reads as one without a name.
void INSTFMT::getMethodName(int item, int method, strxxx& out)
{
    out.set("", STRtagInternal);
    if (fldval* v = cell(item, method, colName, false))
        v->getChar(out);
}

int INSTFMT::setMethodName(const strxxx& name)
{
    if (method_ < 0)
        return 0;
    str255 fresh;
    fresh.set(name.chars(), name.length(), name.tag());
    // Stored names are in the internal character set. The byte comparison with the old name and
    // the index entry below are right only after this conversion.
    fresh.convertCharset(STRtagInternal);
    markSlotChanged(0);
    qlist* list = methodRow(item_, method_, true);
    if (!list) {
        RTreportRuntimeError("instfmt", 1, ERRruntime, &fresh);
        return 1;
    }
    str255 old;
    getMethodName(item_, method_, old);
    // The same name again leaves the row, the index and the publication kind as they were.
    if (old.length() == fresh.length() && std::memcmp(old.chars(), fresh.chars(), size_t(old.length())) == 0)
        return 0;
    // The old entry must leave the index under the old name before the new one is added, or a
    // search for the old name would still lead to this method. Empty names are never entered,
    // hence the two length tests.
    methodindex index = loadIndex(item_);
    if (old.length())
        index.remove(old, method_);
    fldvalbuf v;
    v.setChar(fresh, 0);
    list->putColValGrow(method_ + 1, colName, v, false);
    if (fresh.length())
        index.add(fresh, method_);
    storeIndex(item_, index);
    // A kind given under the old name must not survive a new name that cannot be published: flags
    // 0x00020001 become 0x00000001, with the method flag in bit 0 kept.
    if (getClassKind() == LIBkindRemoteTask && !isPublishable(item_, method_))
        setPublicationKind(item_, method_, 0, true);
    return 0;
}

// Names the selected method if it has no name yet. The first method of an ordinary line gets the
// event name that belongs to the class kind; any other method, or a kind without such an event,
// gets the default text and its number counted from 1, so method 2 ends in " 3".
int INSTFMT::setDefaultMethodName()
{
    if (method_ < 0)
        return 0;
    str255 name;
    getSelectedMethodName(name);
    if (name.length())
        return 0;
    int kind = getClassKind();
    int defaultId = APPFMTlineEventMethod(kind);
    const LIBservices& s = LIBserviceTable();
    if (method_ == 0 && item_ >= 1 && item_ < FMToverrideBase && defaultId && s.notationName)
        s.notationName(defaultId, name);
    if (!name.length()) {
        RESloadString(textDefaultName, name);
        char digits[16];
        std::snprintf(digits, sizeof digits, " %d", method_ + 1);
        name.concat(digits, int(std::strlen(digits)), STRtagInternal);
    }
    return setMethodName(name);
}

// Gives the first method of each ordinary line that has methods the event name of the class kind,
// replacing any name it had. Nothing happens for a kind without such an event or without the
// notation service.
void INSTFMT::setDefaultEventNames()
{
    int defaultId = APPFMTlineEventMethod(getClassKind());
    const LIBservices& s = LIBserviceTable();
    if (!defaultId || !s.notationName)
        return;
    str255 name;
    s.notationName(defaultId, name);
    int keepItem = item_, keepMethod = method_;
    for (int32_t item = 1; item <= lineCount(false) && item < FMToverrideBase; ++item) {
        if (!getMethodCount(int(item)))
            continue;
        methodindex index;
        // Rebuilt from the names before the change, because setMethodName removes the old name
        // from the stored index and so needs an index that matches the rows.
        index.rebuild(sourceOf(int(item)));
        storeIndex(int(item), index);
        setPosition(int(item), 0);
        setMethodName(name);
    }
    // The loop moved the position through setPosition; the caller gets its own back.
    item_ = keepItem;
    method_ = keepMethod;
}

// Sees to it that the item has a named first method. It leaves alone an item with two or more
// methods, even if the first has no name, and an item whose single method is named.
void INSTFMT::ensureDefaultMethod(int item, bool createItem)
{
    int32_t count = getMethodCount(item);
    str255 first;
    getMethodName(item, 0, first);
    bool beyond = item >= 1 && item < FMToverrideBase && item > lineCount(false);
    // Three cases act: a line past the last one when createItem allows it, an existing item
    // without methods, and an item whose single method has no name.
    bool acts = (beyond && createItem) || (!beyond && count == 0) || (count == 1 && !first.length());
    if (!acts || !lineExists(getLineLong(item)))
        return;
    int keepItem = item_, keepMethod = method_;
    // This also makes the row of method 0, so it has to come before the naming. The first method
    // of an item starts with id 1.
    if (count == 0)
        setMethodId(item, 0, 1);
    setPosition(item, 0);
    setDefaultMethodName();
    item_ = keepItem;
    method_ = keepMethod;
}

qlist* INSTFMT::getSlot14List() { return hasRecord() ? slotList(14, false) : nullptr; }

// A method that does not exist counts as empty. Code of fewer than 2 bytes counts as no code, the
// same limit as in readCodeIfAny, allocateMethod and rewriteCode. With checkName a name alone is
// enough to make the method count as used.
bool INSTFMT::isMethodEmpty(int item, int method, bool checkName)
{
    qlist* list = methodRow(item, method, false);
    if (!list)
        return true;
    str255 name;
    getMethodName(item, method, name);
    if (checkName && name.length())
        return false;
    fldval* code = cell(item, method, colCode, false);
    return !code || code->getDataSize() < 2;
}

// Empties the method but keeps its row, since methods are known by their position and removing a
// row would renumber those after it. The flags and the id stay too.
void INSTFMT::clearMethod(int item, int method)
{
    if (!methodRow(item, method, false))
        return;
    // Taken again for writing: a line's methods read for reading are a copy, so clearing that
    // copy would leave the line's method in place.
    qlist* list = methodListOf(item, true, true);
    if (!list)
        return;
    str255 name;
    // The name is needed to find the index entry, so it is read and taken out of the index before
    // the cell is emptied.
    getMethodName(item, method, name);
    if (name.length()) {
        methodindex index = loadIndex(item);
        index.remove(name, method);
        storeIndex(item, index);
    }
    fldvalbuf emptyText, emptyBytes;
    emptyText.setEmptyChar(0);
    emptyBytes.setEmpty(fftBinary, 0);
    list->putColValGrow(method + 1, colName, emptyText, false);
    list->putColValGrow(method + 1, colDescription, emptyText, false);
    list->putColValGrow(method + 1, colCode, emptyBytes, false);
    list->putColValGrow(method + 1, colVariables, emptyBytes, false);
    markSlotChanged(0);
}

// Answers the number of a method ready for use: the first row with neither name nor code, or else
// a new row at the end. The answer is -1 when the list is full.
int INSTFMT::allocateMethod(int item)
{
    qlist* list = methods(item, true);
    if (!list)
        return 0;
    int32_t highest = 0;
    int unused = -1;
    int32_t n = list->rowCount();
    for (int m = 0; m < n; ++m) {
        str255 name;
        getMethodName(item, m, name);
        fldval* code = cell(item, m, colCode, false);
        bool used = name.length() || (code && code->getDataSize() > 1);
        // Ids are gathered from used rows only, as the id left in a free row is overwritten. With
        // used ids 1 and 3 and a free row between them, that row is taken again and gets id 4.
        if (used) {
            fldval* id = cell(item, m, colIdent, false);
            highest = std::max(highest, id ? id->getLong() : 0);
        } else if (unused < 0) {
            unused = m;
        }
    }
    if (unused < 0) {
        if (n > INSTmaxMethod)
            return -1;
        unused = int(n);
        list->setRowCount(n + 1, false);
    }
    setMethodId(item, unused, highest + 1);
    return unused;
}

// Removes empty methods from the end only. An empty one followed by a used one stays, so the
// remaining methods keep their numbers; the removed rows had no names, so the name index needs no
// change.
void INSTFMT::trimMethods(int item)
{
    // For writing, as clearMethod takes it.
    qlist* list = methods(item, false) ? methodListOf(item, true, true) : nullptr;
    if (!list)
        return;
    int32_t n = list->rowCount();
    while (n > 0 && isMethodEmpty(item, int(n - 1), true))
        --n;
    if (n != list->rowCount()) {
        list->setRowCount(n, false);
        markSlotChanged(0);
    }
}

// Empty text when no method is selected or the method has no description. Otherwise the caller
// gets its own copy, which stays good when the list changes.
void INSTFMT::getMethodDesc(fldval& out)
{
    out.setEmptyChar(0);
    if (fldval* v = cell(item_, method_, colDescription, false)) {
        out.assign(*v);
        out.makeOwnCopy();
    }
}

int INSTFMT::setMethodDesc(fldval& value)
{
    if (method_ < 0)
        return 0;
    qlist* list = methodRow(item_, method_, true);
    if (!list) {
        RTreportRuntimeError("instfmt", 2, ERRruntime);
        return 1;
    }
    markSlotChanged(0);
    fldvalbuf copy;
    copy.assign(value);
    copy.makeOwnCopy();
    list->putColValGrow(method_ + 1, colDescription, copy, false);
    return 0;
}

// A method without a stored id answers 16384 plus its number, for example 16386 for method 2. This
// stand-by id depends on the position and is not written to the row, so allocateMethod does not
// count it.
int32_t INSTFMT::getMethodId(int item, int method)
{
    fldval* v = cell(item, method, colIdent, false);
    int32_t id = v ? v->getLong() : 0;
    return id ? id : 16384 + method;
}

// Makes the row if it is missing, which ensureDefaultMethod and allocateMethod rely on. Whether
// the id is already taken in the item is not checked here.
void INSTFMT::setMethodId(int item, int method, int32_t id)
{
    qlist* list = methodRow(item, method, true);
    if (!list)
        return;
    fldvalbuf v;
    v.setLong(id);
    list->putColValGrow(method + 1, colIdent, v, false);
    markSlotChanged(0);
}

bool INSTFMT::getMethodFlag(int item, int method)
{
    fldval* v = cell(item, method, colFlags, false);
    return v && (v->getLong() & 1);
}

void INSTFMT::setMethodFlag(int item, int method, bool on)
{
    qlist* list = methodRow(item, method, true);
    if (!list)
        return;
    fldval* v = list->getColValRef(method + 1, colFlags, false);
    int32_t flags = v ? v->getLong() : 0;
    fldvalbuf nv;
    // Only bit 0 changes, because the same number carries the publication kind in its upper half.
    nv.setLong(on ? flags | 1 : flags & ~1);
    list->putColValGrow(method + 1, colFlags, nv, false);
    markSlotChanged(0);
}

// Answers 0 for a name that cannot be published, whatever is stored; force reads the stored kind
// without looking at the name.
int INSTFMT::getPublicationKind(int item, int method, bool force)
{
    if (!force && !isPublishable(item, method))
        return 0;
    fldval* v = cell(item, method, colFlags, false);
    // Shifted as an unsigned number, so that a kind of 0x8000 or more does not come out negative.
    return v ? int(uint32_t(v->getLong()) >> 16) : 0;
}

void INSTFMT::setPublicationKind(int item, int method, int kind, bool force)
{
    // Kind 0 can be stored for any method, so a publication can always be withdrawn; another kind
    // needs a publishable name or force.
    if (!force && kind != 0 && !isPublishable(item, method))
        return;
    qlist* list = methodRow(item, method, true);
    if (!list)
        return;
    fldval* v = list->getColValRef(method + 1, colFlags, false);
    uint32_t flags = v ? uint32_t(v->getLong()) : 0;
    // The lower half is kept: flags 0x00010001 with kind 3 become 0x00030001.
    flags = (flags & 0xFFFF) | (uint32_t(kind & 0xFFFF) << 16);
    fldvalbuf nv;
    nv.setLong(int32_t(flags));
    list->putColValGrow(method + 1, colFlags, nv, false);
    markSlotChanged(0);
}

// True only in a remote task class, for a name that starts with "$", has no excluded notation id
// and is not a reserved word after the "$". So "$Class" is refused, as it folds to "class".
bool INSTFMT::isPublishable(int item, int method)
{
    if (getClassKind() != LIBkindRemoteTask)
        return false;
    str255 name;
    getMethodName(item, method, name);
    if (!name.length() || name.chars()[0] != '$')
        return false;
    const LIBservices& s = LIBserviceTable();
    int id = s.notationId ? s.notationId(name) : 0;
    if (unpublishableId(id))
        return false;
    std::string word(reinterpret_cast<const char*>(name.chars()) + 1, size_t(name.length() - 1));
    for (char& c : word)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return !reservedWords().count(word);
}

// Asks without force, so a method whose name is no longer publishable shows the fallback even if a
// kind is still stored.
int INSTFMT::publicationIcon(int item, int method, int fallback)
{
    switch (getPublicationKind(item, method, false)) {
    case 1: return 1692;
    case 2: return 1731;
    case 3: return 1712;
    default: return fallback;
    }
}

// ---- code ----

void INSTFMT::readCode(INSTcode& code, bool withVariables)
{
    // The same INSTcode may be filled again and again: its old bytes and definition are released
    // first, so it never mixes two methods.
    code.bytes.clear();
    RECDEFdelete(code.variables);
    code.variables = nullptr;
    if (fldval* v = cell(item_, method_, colCode, false)) {
        unsigned char* data = nullptr;
        int32_t n = 0;
        if (v->type() == fftBinary)
            v->getRaw(data, n);
        if (data && n > 0)
            code.bytes.assign(reinterpret_cast<const char*>(data), size_t(n));
    }
    if (!withVariables)
        return;
    // The caller gets a definition of its own in any case where variables are wanted, an empty one
    // when the method stores none. INSTcode frees it.
    int error = 0;
    fldval* v = cell(item_, method_, colVariables, false);
    recdef* stored = v && v->type() == fftRowDef ? v->getRowDef(false, true) : nullptr;
    code.variables = stored ? RECDEFinitFrom(*stored, error) : RECDEFinit(error);
}

// Reads a method other than the selected one and puts the position back. When the answer is false
// the passed code is left as it was.
bool INSTFMT::readCodeIfAny(int item, int method, INSTcode& code)
{
    fldval* v = cell(item, method, colCode, false);
    if (!v || v->getDataSize() <= 1)
        return false;
    int keepItem = item_, keepMethod = method_;
    setPosition(item, method);
    readCode(code, true);
    item_ = keepItem;
    method_ = keepMethod;
    return true;
}

// Unlike readCode this makes no copy, so the pointer must not be kept across a change to the
// method. Null and length 0 go together.
void INSTFMT::getCodeBytes(const unsigned char*& data, int32_t& length)
{
    data = nullptr;
    length = 0;
    fldval* v = cell(item_, method_, colCode, false);
    unsigned char* raw = nullptr;
    if (v && v->type() == fftBinary)
        v->getRaw(raw, length);
    data = raw;
    if (!data)
        length = 0;
}

// Stores code at the position. Without withVariables the variables column is not touched, which
// rewriteCode needs because it reads the code without them.
int INSTFMT::setLineData(const INSTcode& code, bool withVariables)
{
    if (method_ < 0)
        return 0;
    markSlotChanged(0);
    qlist* list = methodRow(item_, method_, true);
    if (!list) {
        RTreportRuntimeError("instfmt", 3, ERRruntime);
        return 1;
    }
    fldvalbuf bytes;
    bytes.setData(fftBinary, code.bytes.data(), int32_t(code.bytes.size()), 0);
    list->putColValGrow(method_ + 1, colCode, bytes, false);
    if (withVariables) {
        fldvalbuf v;
        int error = 0;
        // A copy goes into the cell because the passed code keeps and later frees its own
        // definition. A definition without columns is stored as an empty cell.
        if (code.variables && RECDEFcolumnCount(code.variables) > 0)
            v.setRowDef(RECDEFinitFrom(*code.variables, error), true);
        else
            v.setEmpty(fftRowDef, 0);
        list->putColValGrow(method_ + 1, colVariables, v, false);
    }
    return 0;
}

// ---- handled events ----

namespace {

// Command numbers and the parameter kind that getHandledEvents looks for: 257 names the handled
// event codes in a list parameter, 258 stands for all of them.
constexpr int commandHandles = 257;
constexpr int commandHandlesAll = 258;
constexpr int parameterList = 43;

// The codes of a list parameter: entries of a length byte 1 to 254 (that many bytes skipped),
// 255 and a 16-bit length (skipped), or 0 and a 16-bit event code. A damaged entry ends it.
void addListedCodes(const std::string& bytes, std::bitset<256>& set)
{
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    for (size_t at = 0; at < n;) {
        unsigned char b = p[at];
        if (b == 0) {
            // A code entry takes three bytes; if fewer are left, what was collected so far stands.
            // For example 0, 0, 5 sets code 5.
            if (at + 3 > n)
                return;
            unsigned code = unsigned(p[at + 1]) << 8 | p[at + 2];
            // The range test also protects the set, whose set() throws for a position of 256 or
            // more, while the two bytes can hold up to 65535.
            if (code >= 1 && code <= 105)
                set.set(code);
            at += 3;
        } else if (b == 255) {
            if (at + 3 > n)
                return;
            // The two length bytes are high byte first, so 255, 1, 0 skips 3 + 256 bytes. A length
            // past the end just ends the loop.
            at += 3 + (size_t(p[at + 1]) << 8 | p[at + 2]);
        } else {
            at += 1 + b;
        }
    }
}

// The event codes run from 1 to 105; bit 0 and the bits above 105 stay clear here as they do in
// addListedCodes.
std::bitset<256> everyCode()
{
    std::bitset<256> all;
    for (int code = 1; code <= 105; ++code)
        all.set(code);
    return all;
}

}  // namespace

// The events a method handles. When that cannot be told (no code, no reader, unreadable lines, or
// no line that names events) the answer is all of them, so no event is withheld by mistake.
std::bitset<256> INSTFMT::getHandledEvents(int item, int method)
{
    fldval* v = cell(item, method, colCode, false);
    unsigned char* data = nullptr;
    int32_t n = 0;
    if (v && v->type() == fftBinary)
        v->getRaw(data, n);
    const LIBservices& s = LIBserviceTable();
    std::vector<LIBservices::methodLine> lines;
    std::string code = data && n > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
    if (code.empty() || !s.readMethodLines || !s.readMethodLines(code, lines))
        return everyCode();
    std::bitset<256> set;
    bool any = false;
    for (const auto& line : lines) {
        if (line.command == commandHandlesAll)
            return everyCode();
        // Several such lines add up. A line of this command counts even if its parameter is no
        // list, so the answer can be an empty set, which differs from a method without any such
        // line.
        if (line.command == commandHandles) {
            any = true;
            if (line.firstKind == parameterList)
                addListedCodes(line.firstParameter, set);
        }
    }
    return any ? set : everyCode();
}

// ---- rebuilding ----

void INSTFMT::rebuildIndexes(bool save)
{
    if (!hasRecord())
        return;
    bool changed = false;
    int error = 0;
    // The definitions of the class variables and the instance variables carry name indexes of
    // their own, which are rebuilt in place.
    for (int slot : {15, int(FMTslotInstanceVars)})
        if (fldval* v = getSlot(slot, false, error); v && v->type() == fftRowDef)
            if (recdef* def = v->getRowDef(false, true)) {
                RECDEFbuildNameIndex(*def);
                markSlotChanged(slot);
                changed = true;
            }
    std::vector<int> items = {0};
    for (int32_t r = 1; r <= lineCount(false) && r < FMToverrideBase; ++r)
        items.push_back(int(r));
    for (int32_t r = lineCount(true); r >= 1; --r) {
        int item = FMToverrideBase + int(r);
        bool anyName = false;
        for (int m = 0; m < getMethodCount(item) && !anyName; ++m) {
            str255 name;
            getMethodName(item, m, name);
            anyName = name.length() > 0;
        }
        // An override line whose methods all lack a name is deleted. One without any methods
        // stays.
        if (!anyName && getMethodCount(item) > 0) {
            deleteLine(item);
            changed = true;
            continue;
        }
        items.push_back(item);
    }
    int defaultId = APPFMTlineEventMethod(getClassKind());
    const LIBservices& s = LIBserviceTable();
    for (int item : items) {
        int32_t count = getMethodCount(item);
        if (!count)
            continue;
        for (int m = 0; m < count; ++m)
            if (fldval* v = cell(item, m, colVariables, false); v && v->type() == fftRowDef)
                if (recdef* def = v->getRowDef(false, true))
                    RECDEFbuildNameIndex(*def);
        str255 name;
        getMethodName(item, 0, name);
        // A line whose single method has no name gets the event name of the class kind. A first
        // method without a name is left so if others follow it.
        if (item >= 1 && item < FMToverrideBase && count == 1 && !name.length() && defaultId && s.notationName) {
            str255 fallback;
            s.notationName(defaultId, fallback);
            int keepItem = item_, keepMethod = method_;
            setPosition(item, 0);
            setMethodName(fallback);
            item_ = keepItem;
            method_ = keepMethod;
        }
        // Built after the naming above, so that the new name is in it. It is made from the rows
        // alone, and whatever the stored index held is replaced.
        methodindex index;
        index.rebuild(sourceOf(item));
        storeIndex(item, index);
        changed = true;
    }
    if (changed && save)
        saveClass(true);
}

// ---- client methods along a superclass chain ----

namespace {

// The most levels collectFlaggedMethods looks at. The result list has a fixed column for each, so
// this number also sets its width.
constexpr int maxLevels = 10;

qlist* listOfTypes(const std::vector<fftdesc>& types)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        ERRoutOfMemory(moduleTag, __LINE__);
    for (size_t c = 0; c < types.size(); ++c)
        RECDEFsetColumnType(*def, int(c + 1), types[c]);
    return new qlist(def, true, false, error);
}

// The first six columns are in the order of a stored methods list, so the col numbers serve here
// too. Columns 7 to 10 add the ids of the name's two parts, the method number counted from 1 and
// the item number at the level it came from.
qlist* newMethodsList()
{
    return listOfTypes({{fftChar, 0, 255},
                        {fftInteger, 0, 0},
                        {fftBinary, 0, 0},
                        {fftRowDef, 0, 0},
                        {fftBinary, 0, 0},
                        {fftBinary, 0, 0},
                        {fftInteger, 0, 0},
                        {fftInteger, 0, 0},
                        {fftInteger, 0, 0},
                        {fftInteger, 0, 0}});
}

void putLong(qlist& list, int32_t row, int column, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    list.putColValGrow(row, column, v, false);
}

// The item of level L's format that stands for item i of the class (0: none).
int itemAtLevel(INSTFMT& base, INSTFMT& level, int levelNumber, int item)
{
    // The answer -1 means that the level has no such line, which differs from 0, the class itself,
    // present at all levels.
    if (item == 0)
        return 0;
    if (levelNumber == 0) {
        int32_t source = base.getLineSource(item);
        return (source >> 15) == 0 ? int(source & 0x7FFF) : -1;
    }
    // Line numbers differ between classes, so at the other levels the line is found by its name; a
    // line without a name cannot be matched.
    str255 name;
    base.getLineName(item, name);
    if (!name.length())
        return -1;
    int32_t row = level.findLineByName(name, false, false);
    if (!row)
        row = level.findLineByName(name, true, false);
    return row ? int(row) : -1;
}

}  // namespace

// Gathers the flagged methods of a class and its superclasses. Row item + 1 of the result belongs
// to an item: column 1 is the first level that has flagged methods for it, column 2 the last, and
// from column 3 on there is one methods list per level. A level without flagged methods leaves its
// column empty.
qlist* INSTFMT::collectFlaggedMethods(const std::vector<std::pair<tqappfile*, int32_t>>& chain)
{
    std::vector<std::unique_ptr<INSTFMT>> levels;
    for (size_t k = 0; k < chain.size() && k < size_t(maxLevels); ++k) {
        int error = 0;
        auto f = std::make_unique<INSTFMT>(chain[k].first, chain[k].second, error);
        // A level that cannot be opened ends the chain there; the levels before it still count.
        if (error || !f->hasRecord())
            break;
        levels.push_back(std::move(f));
    }
    std::vector<fftdesc> resultTypes = {{fftInteger, 0, 0}, {fftInteger, 0, 0}};
    for (int k = 0; k < maxLevels; ++k)
        resultTypes.push_back({fftList, 0, 0});
    qlist* result = listOfTypes(resultTypes);
    if (levels.empty())
        return result;
    INSTFMT& base = *levels[0];
    std::set<int> created;
    int32_t lines = base.lineCount(false);
    for (int item = 0; item <= lines && item < FMToverrideBase; ++item) {
        for (size_t level = 0; level < levels.size(); ++level) {
            INSTFMT& f = *levels[level];
            int at = itemAtLevel(base, f, int(level), item);
            if (at < 0)
                continue;
            qlist* found = nullptr;
            for (int m = 0; m < f.getMethodCount(at); ++m) {
                if (!f.getMethodFlag(at, m))
                    continue;
                // Made at the first flagged method, so a null list later means that this level
                // adds nothing to the result.
                if (!found)
                    found = newMethodsList();
                int32_t row = 0;
                found->addRow(&row);
                str255 name;
                f.getMethodName(at, m, name);
                // The notation ids of the name's two parts, each on its own.
                if (name.length() >= 2 && name.chars()[name.length() - 2] == '(' &&
                    name.chars()[name.length() - 1] == ')')
                    name.setLength(name.length() - 2);
                int cut = name.pos(char(LOCchars.nameSeparator), STRtagInternal);
                str255 head(cut ? cut - 1 : name.length(), name.chars(), STRtagInternal);
                str255 tail(cut ? name.length() - cut : 0, name.chars() + cut, STRtagInternal);
                auto idOf = [](const str255& part) {
                    const LIBservices& svc = LIBserviceTable();
                    return part.length() && part.chars()[0] == '$' && svc.notationId ? svc.notationId(part) : 0;
                };
                int first = idOf(head);
                int second = idOf(tail);
                // Only the first part is stored as the name; the second part survives as its id in
                // column 8.
                name = head;
                fldvalbuf text;
                text.setChar(name, 0);
                found->putColValGrow(row, colName, text, false);
                // readCode works at the position of its accessor. This one belongs to the level
                // and was opened here, so the caller's position is not disturbed.
                f.setPosition(at, m);
                INSTcode code;
                f.readCode(code, true);
                fldvalbuf bytes;
                bytes.setData(fftBinary, code.bytes.data(), int32_t(code.bytes.size()), 0);
                found->putColValGrow(row, colCode, bytes, false);
                fldvalbuf vars;
                vars.setRowDef(code.variables, true);
                // The value holds the definition now; without this the destructor of code would
                // free it as well.
                code.variables = nullptr;
                found->putColValGrow(row, colVariables, vars, false);
                putLong(*found, row, 7, first);
                putLong(*found, row, 8, second);
                putLong(*found, row, 9, m + 1);
                putLong(*found, row, 10, at);
            }
            if (found) {
                if (result->rowCount() < item + 1)
                    result->setRowCount(item + 1, false);
                // Column 1 is written once per item and column 2 each time. Class methods flagged
                // at levels 1 and 3 give 1 and 3 there, with their lists in columns 4 and 6.
                if (created.insert(item).second)
                    putLong(*result, item + 1, 1, int32_t(level));
                putLong(*result, item + 1, 2, int32_t(level));
                fldvalbuf held;
                held.setList(found, true, false);
                result->putColValGrow(item + 1, 3 + int(level), held, false);
            }
            // A line is taken from the first level that has it, flagged methods or not, since that
            // level's line hides those further up. For item 0 the loop goes on through all levels.
            if (at >= 1 && at < FMToverrideBase)
                break;
        }
    }
    return result;
}

// ---- leading comments, the return type and remapping ----

namespace {

constexpr int commandComment = 145;
constexpr int commandReturn = 41;
constexpr int textInheritedHeader = 25229;

// One stored comment line holding text as typed (parameter kind 16).
std::string commentLine(const std::string& text)
{
    // Builds the bytes by hand: the two-byte command, the length of the row, then the row with its
    // one parameter, which is the kind byte 16 followed by the text.
    std::string row;
    row += char(0);  // no hidden values
    std::string param = std::string(1, char(16)) + text;
    uint8_t head[8];
    int h = PRputVarHead(head, PRcodeChar, int32_t(param.size()));
    row.append(reinterpret_cast<const char*>(head), size_t(h));
    row += param;
    row += char(PRend);
    std::string line;
    line += char(commandComment >> 8);
    line += char(commandComment & 0xFF);
    uint32_t n = uint32_t(row.size());
    // Lengths up to 253 take one byte; 254 announces two more and 255 four more, high byte first.
    // A row of 300 bytes is therefore written as 254, 1, 44.
    if (n <= 253) {
        line += char(n);
    } else if (n <= 65535) {
        line += char(254);
        line += char(n >> 8);
        line += char(n);
    } else {
        line += char(255);
        for (int shift = 24; shift >= 0; shift -= 8)
            line += char(n >> shift);
    }
    return line + row;
}

// The first variable or column reference among calculation tokens: its kind and number.
bool firstReference(const std::string& tokens, int32_t& kind, int32_t& number)
{
    // Goes from token to token by size rather than searching byte by byte, so that bytes inside a
    // constant are not taken for a reference. A token without a valid size ends the search with
    // false.
    const auto* s = reinterpret_cast<const uint8_t*>(tokens.data());
    int32_t n = int32_t(tokens.size());
    for (int32_t i = 0; i < n;) {
        int32_t size = TOKtokenSize(s, i, n, false);
        if (size <= 0)
            return false;
        // The short form has the kind in the lower seven bits and the number in the next byte:
        // 0xFF, 3 is kind 127, number 3.
        if (s[i] >= 0x80 && size == 2) {
            kind = s[i] & 0x7F;
            number = s[i + 1];
            return true;
        }
        // The long form has a four-byte kind and a two-byte number after the token byte, high byte
        // first.
        if (s[i] == TOKlongRef && size == 7) {
            kind = int32_t(BYTEgetLongBE(s + i + 1));
            number = BYTEgetShortBE(s + i + 5);
            return true;
        }
        i += size;
    }
    return false;
}

// The length counts as well, so two character types of length 10 and 20 are different return
// types.
bool sameType(const fftdesc& a, const fftdesc& b)
{
    return a.type == b.type && a.subtype == b.subtype && a.length == b.length;
}

}  // namespace

void INSTFMT::readLeadingLines(int item, int method, bool header, std::string& out)
{
    out.clear();
    // The header names the class this accessor reads, so it is left out when there is no library
    // or the library is no longer open.
    if (header && library_ && libfile::isRegistered(library_)) {
        str255 text, name;
        RESloadStringConv(textInheritedHeader, text, STRtagInternal);
        CLASSREF::fullName(CLASSREF{library_, number_}, name);
        name.convertCharset(STRtagInternal);
        std::string t(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        size_t d = t.find('$');
        std::string n(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        // The class name takes the place of the first "$" in the text; a text without one is used
        // as it stands.
        out += commentLine(d == std::string::npos ? t : t.substr(0, d) + n + t.substr(d + 1));
    }
    INSTcode code;
    int keepItem = item_, keepMethod = method_;
    setPosition(item, method);
    readCode(code, false);
    item_ = keepItem;
    method_ = keepMethod;
    std::vector<LIBservices::methodLine> lines;
    const auto& read = LIBserviceTable().readMethodLines;
    if (code.bytes.size() <= 1 || !read)
        return;
    read(code.bytes, lines);  // a damaged end stops the walk; the lines before it count
    // Only the unbroken run of comments at the start is taken; the first other command ends it,
    // and comments further down are left out.
    for (const auto& line : lines) {
        if (line.command != commandComment)
            break;
        out += line.bytes;
    }
}

int INSTFMT::getReturnType(fftdesc& out, strxxx* className)
{
    // Works at the selected position and finds the type from the variable or column that the
    // return lines name first in their calculation. The answer is 0 with the type set, or an error
    // number.
    const fftdesc none{0, 0, 0};
    out = none;
    if (className)
        className->set("", STRtagInternal);
    INSTcode code;
    readCode(code, true);
    std::vector<LIBservices::methodLine> lines;
    const auto& read = LIBserviceTable().readMethodLines;
    if (code.bytes.size() > 1 && read)
        read(code.bytes, lines);
    bool set = false, found = false;
    for (const auto& line : lines) {
        if (line.command != commandReturn)
            continue;
        // A return without a calculation is an error at once, whatever the other return lines say.
        if (line.firstParameter.empty()) {
            out = none;
            return INSTerrReturnNoCalculation;
        }
        int32_t kind = 0, number = 0;
        if (!firstReference(line.firstParameter, kind, number)) {
            found = false;
            continue;
        }
        fftdesc type = none;
        recdef* def = nullptr;
        int error = 0;
        // The kind of the reference says where its definition is: 127 is the method's own
        // variables, 121 slot 15 and 126 the instance variables. Any other kind, or a number
        // outside the definition, leaves the type as none.
        if (kind == 127)
            def = code.variables;
        else if (kind == 121 || kind == 126)
            if (fldval* v = getSlot(kind == 121 ? 15 : FMTslotInstanceVars, false, error); v && v->type() == fftRowDef)
                def = v->getRowDef(false, true);
        if (def && number >= 1 && number <= RECDEFcolumnCount(def))
            RECDEFgetColumnType(def, number, type);
        // The first return line sets the type and the class name. Later ones are only compared
        // with it, and one difference makes the whole answer an error.
        if (!set) {
            out = type;
            if (className && def && number >= 1 && number <= RECDEFcolumnCount(def))
                RECDEFgetColumnClass(*def, number, *className, true);
            set = true;
        } else if (!sameType(out, type)) {
            out = none;
            return INSTerrReturnTypesDiffer;
        }
        found = true;
    }
    return found ? 0 : INSTerrReturnNone;
}

// Runs the function over the code of all methods of the class, its lines and its override lines,
// and answers how many were changed and stored. The function must return true only if it altered
// the bytes; the variables stay as they are.
int INSTFMT::rewriteCode(const std::function<bool(std::string& code)>& rewrite)
{
    if (!hasRecord())
        return 0;
    std::vector<int> items = {0};
    for (int32_t r = 1; r <= lineCount(false) && r < FMToverrideBase; ++r)
        items.push_back(int(r));
    for (int32_t r = 1; r <= lineCount(true); ++r)
        items.push_back(FMToverrideBase + int(r));
    int changed = 0;
    int keepItem = item_, keepMethod = method_;
    for (int item : items)
        for (int m = 0; m < getMethodCount(item); ++m) {
            setPosition(item, m);
            INSTcode code;
            readCode(code, false);
            if (code.bytes.size() > 1 && rewrite(code.bytes) && setLineData(code, false) == 0)
                ++changed;
        }
    item_ = keepItem;
    method_ = keepMethod;
    return changed;
}

// The service that works on single methods comes first and the answer is the number of changed
// methods. The one that works on a whole class is the second choice and needs a link table; with
// neither the answer is 0.
int INSTFMT::remapReferences(void* linkTable, bool flag)
{
    const auto& remap = LIBserviceTable().remapMethodCode;
    if (remap)
        return rewriteCode([&](std::string& code) { return remap(code, linkTable, flag); });
    const auto& remapClass = LIBserviceTable().remapClassReferences;
    return remapClass && linkTable ? remapClass(*this, linkTable, flag) : 0;
}

int INSTFMT::upgradeMethods(bool)
{
    const auto& upgrade = LIBserviceTable().upgradeMethodCode;
    if (upgrade)
        rewriteCode([&](std::string& code) { return upgrade(code, library_, number_); });
    return 0;
}

// ---- calls by notation ----

namespace {

// Counts the methods running on this thread through callMethodByIds, across all accessors, so that
// methods calling one another without end reach the limit.
thread_local int callDepth = 0;

// The limit is 30 without the service and never below 5, so a service that answers 2 gives 5.
int nestingLimit()
{
    const auto& limit = LIBserviceTable().methodNestingLimit;
    int n = limit ? limit() : 30;
    return n < 5 ? 5 : n;
}

}  // namespace

bool INSTFMT::callMethodByIds(void* instance, int item, const strxxx* name, int methodId,
                              const std::vector<int>& trailing, bool hasParams, void* parameters, fldval& result)
{
    // The result false means that the call was not dealt with here. True means it was, even if the
    // method did not run or an error was set for the thread. Without a name, ids below 60 are
    // never looked for.
    if (!name && methodId < 60)
        return false;
    bool conditional = false, onlyAsks = false;
    // The ids after the method's name say how it is meant. 9 looks for the variant whose second
    // part is 9, 11 only asks whether the method exists, and 10 does both, the same as 9 followed
    // by 11. Anything else is not a call of this form.
    if (trailing.empty()) {
    } else if (trailing == std::vector<int>{9}) {
        conditional = true;
    } else if (trailing == std::vector<int>{9, 11} || trailing == std::vector<int>{10}) {
        conditional = onlyAsks = true;
    } else if (trailing == std::vector<int>{11}) {
        onlyAsks = true;
    } else {
        return false;
    }
    setPosition(item, 0);
    bool parens = false;
    int second = conditional ? 9 : 0;
    bool found = name ? selectMethodByNameValue(item, *name, second, &parens)
                      : selectMethodByIds(item, methodId, second, &parens);
    if (!found)
        return false;
    if (onlyAsks) {
        result.setLong(1);
        return true;
    }
    // These forms run only when parameters were passed; without them the answer is 0 and no code
    // runs.
    if ((conditional || parens) && !hasParams) {
        result.setLong(0);
        return true;
    }
    // Tested before the count goes up, so the method that would exceed the limit is not started.
    // The call still counts as dealt with, and the error tells why it gave nothing.
    if (callDepth >= nestingLimit()) {
        RTsetErrCode(INSTerrNestedTooDeep, nullptr);
        return true;
    }
    const auto& run = LIBserviceTable().runClassMethod;
    if (!run)
        return true;
    ++callDepth;
    int error = run(*this, instance, parameters, result);
    --callDepth;
    if (error)
        RTsetErrCode(error, nullptr);
    if (library_ && !libfile::isRegistered(library_)) {
        // The library closed while the method ran: nothing of it may be touched any more.
        if (!owns_)
            record_ = nullptr;
        locked_ = false;
        library_ = newClassLibrary_ = nullptr;
        number_ = 0;
    }
    return true;
}

// ---- variable groups

namespace {

// The answer 0 stands for a kind without a slot; getGroupVars then gives no stored definition and
// setGroupVars does nothing.
int slotOfGroup(int32_t kind)
{
    switch (kind) {
    case INSTkindClassVars: return INSTslotClassVars;
    case INSTkindInstanceVars: return FMTslotInstanceVars;
    case INSTkindTaskVars: return INSTslotTaskVars;
    default: return 0;
    }
}

// A null definition gives a new empty one, so the caller always has something to use and has to
// free it.
recdef* ownCopy(const recdef* def)
{
    int error = 0;
    recdef* copy = def ? RECDEFinitFrom(*def, error) : RECDEFinit(error);
    if (!copy || error)
        ERRoutOfMemory(moduleTag, __LINE__);
    return copy;
}

}  // namespace

// With copy the caller owns the result, which is never null. Without it the answer belongs to the
// slot, must not be freed and is null when the group has no stored definition.
recdef* INSTFMT::getGroupVars(int32_t kind, bool copy)
{
    int slot = slotOfGroup(kind);
    int error = 0;
    fldval* v = slot ? getSlot(slot, false, error) : nullptr;
    recdef* stored = v && v->type() == fftRowDef ? v->getRowDef(false, true) : nullptr;
    if (!copy)
        return stored;
    return ownCopy(stored);
}

void INSTFMT::setGroupVars(int32_t kind, recdef* def, bool take, bool force)
{
    // With take the definition is this method's to free on each way out, including the early
    // returns. It is released only where the slot takes it over.
    std::unique_ptr<recdef, void (*)(recdef*)> given(take ? def : nullptr, [](recdef* d) { RECDEFdelete(d); });
    int slot = slotOfGroup(kind);
    // Without force a definition that is not marked as changed is not written, which keeps the
    // class from being marked as changed for nothing.
    if (!def || !slot || (!force && !def->changed))
        return;
    def->changed = 0;
    int error = 0;
    fldval* v = getSlot(slot, true, error);
    if (!v)
        return;
    if (RECDEFcolumnCount(def) == 0)
        v->setEmpty(fftRowDef, 0);
    else
        v->setRowDef(take ? given.release() : ownCopy(def), true);
    markSlotChanged(slot);
    // Remembered until saveClass has written the class, and not cleared by a later change of
    // another group.
    classVarsChanged_ = classVarsChanged_ || kind == INSTkindClassVars;
}

int INSTFMT::saveClass(bool now)
{
    // The definitions held for running tasks are dropped only after the class is really written.
    // If saving fails or is put off, the mark stays and a later save does it.
    const int error = APPFMT::saveClass(now);
    if (!error && now && classVarsChanged_ && library()) {
        classVarsChanged_ = false;
        RECREF ctx;
        ctx.setClass(library(), classNumber());
        VARTdropGroupDefs(ctx, INSTkindClassVars);
    }
    return error;
}

// ---- copying methods and variables

namespace {
// Without the method layer no method block is made or read: the answer of a block refused whole.
constexpr int noMethodLayer = 1;
}  // namespace

void INSTFMT::copyItemFrom(int targetItem, INSTFMT& source, int sourceItem)
{
    if (const auto& copy = LIBserviceTable().copyItemFrom)
        copy(*this, targetItem, source, sourceItem);
}

int INSTFMT::exportItem(std::string& block, int item, int method)
{
    const auto& pack = LIBserviceTable().exportItem;
    // Emptied before the service is asked for, so a refused export never leaves an old block with
    // the caller.
    block.clear();
    return pack ? pack(*this, block, item, method) : noMethodLayer;
}

int INSTFMT::importItem(const std::string& block, int item, int method)
{
    const auto& unpack = LIBserviceTable().importItem;
    return unpack ? unpack(*this, block, item, method) : noMethodLayer;
}

void INSTFMT::copyVariablesFrom(INSTFMT& other)
{
    if (const auto& copy = LIBserviceTable().copyVariablesFrom)
        copy(*this, other);
}

void INSTFMT::mergeVariablesInto(INSTFMT& other, bool rename, bool overwrite, qlist* report)
{
    if (const auto& merge = LIBserviceTable().mergeVariablesInto)
        merge(*this, other, rename, overwrite, report);
}

void INSTFMT::removeUnusedVariables(bool renumber, bool taskGroup, bool classGroup, bool instanceGroup)
{
    if (const auto& remove = LIBserviceTable().removeUnusedVariables)
        remove(*this, renumber, taskGroup, classGroup, instanceGroup);
}

void INSTFMT::removeUnusedLocalVariables(bool renumber)
{
    if (const auto& remove = LIBserviceTable().removeUnusedLocalVariables)
        remove(*this, renumber);
}

bool INSTFMT::isVariableUsed(int32_t kind, int32_t number, int item, int method)
{
    // Without the method layer no line can be read, so every variable counts as used (nothing is
    // dropped for want of looking).
    const auto& used = LIBserviceTable().isVariableUsed;
    return !used || used(*this, kind, number, item, method);
}

void INSTFMT::unbindVariable(int32_t kind, int32_t number)
{
    if (const auto& unbind = LIBserviceTable().unbindVariable)
        unbind(*this, kind, number);
}

// Without the service the answer is 1 and nothing is moved, whereas remapItemLines below answers 0
// in that case.
int INSTFMT::moveVariable(const RECREF& ctx, const strxxx& name, fftdesc& type, COPYmove& move)
{
    const auto& moveTo = LIBserviceTable().moveVariable;
    return moveTo ? moveTo(*this, ctx, name, type, move) : 1;
}

int INSTFMT::remapItemLines(void* linkTable, int item, bool cancellable)
{
    const auto& remap = LIBserviceTable().remapItemLines;
    return remap ? remap(*this, linkTable, item, cancellable) : 0;
}

int INSTFMT::instFmtFromRef(tqappfile* library, const CLASSREF* model, CLASSREF& made)
{
    // Starts with number 0, so that a caller does not see an old reference if making the record
    // fails.
    made = CLASSREF{library, 0};
    int kind = model && model->library ? model->library->getClassKind(model->number) : 0;
    int error = 0;
    // The new class has the kind of the model, or kind 7 when there is no model or its kind is not
    // positive.
    crb* record = LIBnewClassRecord(kind > 0 ? kind : 7, error);
    if (error)
        return error;
    CLASSREF superclass, taskClass;
    bool hasSuper = false, hasTask = false;
    if (model && model->library) {
        libfile* found = nullptr;
        // The superclass and task class are taken over from the model by reference. Nothing else
        // is read from it, so its methods and variables are not copied here.
        hasSuper = model->library->getSuperclass(model->number, found, superclass.number, nullptr);
        superclass.library = static_cast<tqappfile*>(found);
        hasTask = model->library->getTaskClass(model->number, found, taskClass.number);
        taskClass.library = static_cast<tqappfile*>(found);
    }
    return CLASSREF::newCacheClass(made, record, hasSuper ? &superclass : nullptr, hasTask ? &taskClass : nullptr);
}
