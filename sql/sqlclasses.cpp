// The class formats of schema, query and table classes: see sqlclasses.h.
#include "sql/sqlclasses.h"

#include <memory>
#include <map>
#include <string>

#include "calc/calcbuf.h"
#include "library/libfile.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/crb.h"
#include "rows/keydesc.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The operations the property methods below answer. Those methods return false for a property or
// operation they do not handle; an assignment they handle but refuse mostly returns true with a
// result of 0.
constexpr int opRead = 0;
constexpr int opAssign = 9;
constexpr int opCanAssign = 10;
constexpr int opChoices = 29;

// Parameter 1 of a notation call, or the value itself for the format's own callers (the library
// builder hands a value).
void parameterOne(void* parameters, fldval& out)
{
    // Emptied first, so a call without parameters yields empty text and not what the value held
    // before.
    out.setEmptyChar(0);
    if (parameters)
        static_cast<notationparams*>(parameters)->get(1, out);
}

// A field's text (at most 255 characters) and number; an absent field reads empty and 0.
void textOf(fldval& v, strxxx& out)
{
    // The text is converted in a local string, so out receives it already in the internal
    // character set.
    str255 t;
    t.set("", STRtagInternal);
    v.getChar(t);
    t.convertCharset(STRtagInternal);
    out = t;
}

// Text is not parsed: a field stored as the text 12 reads 0. Missing fields arrive from
// fieldToValue as empty text, which is how they come to read 0.
int32_t numberOf(fldval& v) { return v.type() == fftChar ? 0 : v.getLong(); }

bool isScalarType(int type)
{
    fftdesc t{type, 0, 0};
    // Type 0 is what a column without a stored type reads, and it does not count as scalar.
    return type != 0 && DMisScalarType(t);
}

// The header and definition records in their stored form: for each field in turn its number
// (1 byte), its kind (1 byte: 1 a 32-bit integer, 2 a text), the length of its data (32 bits) and
// the data, every number big-endian. A record that does not read whole reads as far as it does.
struct fieldValue {
    // Says which of the two members below holds the value; the other keeps its default.
    bool isText = false;
    int32_t number = 0;
    std::string text;
};
using fieldRecord = std::map<int, fieldValue>;

uint32_t bigEndian(const unsigned char* p)
{
    // The bytes are widened to unsigned before shifting, so a first byte of 0x80 or more does not
    // run into the sign bit of an int. The bytes 00 00 01 02 give 258.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void putBigEndian(std::string& out, uint32_t n)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((n >> shift) & 0xFF);
}

// Turns a stored record into a map. The bytes 01 01 00 00 00 04 00 00 00 07 read as field 1, an
// integer, 4 bytes long, value 7, with at going from 0 to 6 to 10. A null or non-binary value
// gives an empty map, and a field number that occurs twice keeps its last value.
fieldRecord readRecord(fldval* stored)
{
    fieldRecord r;
    if (!stored || stored->type() != fftBinary)
        return r;
    unsigned char* data = nullptr;
    int32_t length = 0;
    stored->getRaw(data, length);
    // Six bytes are the fixed part of a field: number, kind and the 32-bit length. Fewer than that
    // at the end are ignored.
    for (int32_t at = 0; data && at + 6 <= length;) {
        const int field = data[at], kind = data[at + 1];
        const uint32_t size = bigEndian(data + at + 2);
        at += 6;
        // The size is compared unsigned with what is left, before at moves by it, so a huge length
        // ends the reading and cannot carry at past the data or below zero.
        if (size > uint32_t(length - at) || (kind != 1 && kind != 2) || (kind == 1 && size != 4))
            break;
        fieldValue v;
        v.isText = kind == 2;
        if (v.isText)
            v.text.assign(reinterpret_cast<const char*>(data + at), size);
        else
            v.number = int32_t(bigEndian(data + at));
        r[field] = v;
        at += int32_t(size);
    }
    return r;
}

// The reverse of readRecord. The map is ordered, so the fields come out by ascending number
// whatever order they were set in. The number goes into a single byte, so field numbers have to
// stay within 0 to 255.
void writeRecord(const fieldRecord& r, fldval& out)
{
    std::string bytes;
    for (const auto& [field, v] : r) {
        bytes += char(field);
        bytes += char(v.isText ? 2 : 1);
        if (v.isText) {
            putBigEndian(bytes, uint32_t(v.text.size()));
            bytes += v.text;
        } else {
            putBigEndian(bytes, 4);
            putBigEndian(bytes, uint32_t(v.number));
        }
    }
    out.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
}

void fieldToValue(const fieldRecord& r, int field, fldval& out)
{
    auto it = r.find(field);
    if (it == r.end()) {
        // Empty text stands for a missing field; numberOf turns it into 0 and textOf into an empty
        // string.
        out.setEmptyChar(0);
    } else if (it->second.isText) {
        out.setCharData(STRtagInternal, it->second.text.data(), int32_t(it->second.text.size()), 0);
        // The record is often a temporary, as in headerValue, so the value needs characters of its
        // own that outlast it.
        out.makeOwnCopy();
    } else {
        out.setLong(it->second.number);
    }
}

// Stores a value as one of the two kinds a record knows. Booleans, sequences and numbers go in as
// 32-bit integers; everything else goes in as text. An empty text is stored as a field of length
// 0, not removed.
void valueToField(fieldRecord& r, int field, const fldval& value)
{
    fldvalbuf v;
    v.assign(value);
    fieldValue f;
    if (v.type() == fftChar) {
        const unsigned char* data = nullptr;
        int32_t length = 0;
        int encoding = 0;
        v.getCharPtr(data, length, encoding);
        // Text already in the internal character set is kept at its full length by the branch
        // below. Text in another encoding goes through a str255 and so keeps at most 255
        // characters.
        if (encoding != STRtagInternal && length > 0) {
            str255 t;
            v.getChar(t);
            t.convertCharset(STRtagInternal);
            f.text.assign(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
        } else if (data && length > 0) {
            f.text.assign(reinterpret_cast<const char*>(data), size_t(length));
        }
        f.isText = true;
    } else if (v.type() == fftInteger || v.type() == fftBool || v.type() == fftSequence || v.type() == fftNumber) {
        f.number = v.getLong();
    } else {
        str255 t;
        v.getChar(t);
        t.convertCharset(STRtagInternal);
        f.text.assign(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
        f.isText = true;
    }
    r[field] = f;
}

}  // namespace

// ---- sctabbasefmt -------------------------------------------------------------------------------

sctabbasefmt::sctabbasefmt(tqappfile* library, int32_t number, int kind, int& error)
    : APPFMT(number ? library : nullptr, number, error)
{
    // Number 0 asks for a new class. The base was then built without a library, so its own error
    // is replaced by that of the fresh record, which this format takes over through rebind.
    if (!number) {
        // A new class record of the kind, owned by the format.
        int e = 0;
        APPFMT fresh(static_cast<const crb*>(nullptr), library, kind, e);
        if (!e)
            rebind(fresh);
        error = e;
    }
    if (!error)
        initialise(error);
}

sctabbasefmt::sctabbasefmt(crb* record, bool owns, tqappfile* context, int& error)
    : APPFMT(record, owns, context, error)
{
    if (!error)
        initialise(error);
}

void sctabbasefmt::initialise(int& error)
{
    if (!hasRecord()) {
        error = FMTerrNoRecord;
        return;
    }
    // A missing version reads 0, which marks a class that has not been set up. It gets version 1
    // and its first line ident and is saved at once; opening it again finds the 1 and writes
    // nothing.
    if (headerLong(SCTABhdrVersion) == 0) {
        setHeaderLong(SCTABhdrVersion, 1);
        setHeaderLong(SCTABhdrNextId, SCTABfirstLineId);
        error = saveClass(true);
    }
}

int32_t sctabbasefmt::headerLong(int field)
{
    fldvalbuf v;
    headerValue(field, v);
    return numberOf(v);
}

void sctabbasefmt::setHeaderLong(int field, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    setHeaderValue(field, v);
}

void sctabbasefmt::headerText(int field, strxxx& out)
{
    fldvalbuf v;
    headerValue(field, v);
    textOf(v, out);
}

void sctabbasefmt::setHeaderText(int field, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    setHeaderValue(field, v);
}

void sctabbasefmt::headerValue(int field, fldval& out)
{
    int e = 0;
    // Without a record or a slot this reads an empty record, so out becomes empty text and no
    // error is reported.
    fieldToValue(readRecord(hasRecord() ? getSlot(FMTslotProperties, false, e) : nullptr), field, out);
}

// All header fields share one packed value, so changing one means reading the record, replacing
// the field and writing everything back. The slot must then be marked changed, because the write
// goes straight into its value. Without a record the call does nothing, and nothing is saved here.
void sctabbasefmt::setHeaderValue(int field, const fldval& value)
{
    int e = 0;
    fldval* slot = hasRecord() ? getSlot(FMTslotProperties, true, e) : nullptr;
    if (!slot)
        return;
    fieldRecord r = readRecord(slot);
    valueToField(r, field, value);
    writeRecord(r, *slot);
    markSlotChanged(FMTslotProperties);
}

qlist* sctabbasefmt::lines(bool create) { return slotList(FMTslotLines, create); }

int32_t sctabbasefmt::SCTABlineCount()
{
    qlist* list = lines(false);
    // A list that is in row form counts as one line.
    return list ? (list->isRow() ? 1 : list->rowCount()) : 0;
}

bool sctabbasefmt::SCTABnextLine()
{
    if (current_ + 1 <= SCTABlineCount()) {
        ++current_;
        return true;
    }
    current_ = 0;
    return false;
}

bool sctabbasefmt::SCTABsetLineCount(int32_t n)
{
    current_ = 0;
    if (n < 1 || n > SCTABmaxLines)
        return false;
    qlist* list = lines(true);
    if (!list)
        return false;
    if (list->rowCount() < n) {
        // Growing is asked for: only the line operations that say so come here.
        if (list->setRowCount(n, false) != 0)
            return false;
        markSlotChanged(FMTslotLines);
    }
    current_ = n;
    return true;
}

// Takes n as a position first and as a line ident only when no such position exists. With 3 lines,
// 2 is the second line even if another line has the ident 2, while 5000 is looked up among the
// idents.
bool sctabbasefmt::SCTABselectLine(int32_t n)
{
    current_ = 0;
    const int32_t count = SCTABlineCount();
    if (n >= 1 && n <= count) {
        current_ = n;
        return true;
    }
    qlist* list = lines(false);
    for (int32_t row = 1; list && row <= count; ++row)
        if (fldval* v = list->getColValRef(row, FMTlineIdent, false); v && v->getLong() == n && n != 0) {
            current_ = row;
            return true;
        }
    return false;
}

bool sctabbasefmt::SCTABfindLineByName(const strxxx& name)
{
    current_ = findLineByName(name, true, false);
    // Any answer outside the list is turned into 0, so a failed search leaves no line current.
    if (current_ < 0 || current_ > SCTABlineCount())
        current_ = 0;
    return current_ != 0;
}

void sctabbasefmt::SCTABdeleteLine()
{
    // The list is asked for with create only when one exists already, so deleting from a class
    // without lines does not make an empty list.
    qlist* list = lines(false) ? lines(true) : nullptr;
    if (list && current_ >= 1 && current_ <= list->rowCount()) {
        list->deleteRow(current_);
        markSlotChanged(FMTslotLines);
        changed();
    }
    // The rows below have moved up, so the old number would name another line; the caller has to
    // select again.
    current_ = 0;
}

bool sctabbasefmt::SCTABmoveLine(int32_t n)
{
    const int32_t count = SCTABlineCount();
    qlist* list = lines(false) ? lines(true) : nullptr;
    if (!list || current_ < 1 || n < 1 || n > count)
        return false;
    // Moving a line to its own place succeeds without marking the class changed. In a real move
    // the last argument tells moveRow whether the line goes down the list, and current_ then
    // follows the line to n.
    if (n != current_) {
        list->moveRow(current_, n, n > current_);
        markSlotChanged(FMTslotLines);
        changed();
    }
    current_ = n;
    return true;
}

void sctabbasefmt::SCTABlineName(strxxx& out)
{
    out.set("", STRtagInternal);
    if (current_ >= 1)
        getLineName(current_, out);
}

int32_t sctabbasefmt::SCTABlineIdent() { return current_ >= 1 ? getLineLong(current_) : 0; }

// Each line keeps its attributes in one column of its row, packed in the same form as the header.
// With no current line the record is empty, so defLong gives 0 and defText an empty string.
void sctabbasefmt::defValue(int field, fldval& out)
{
    qlist* list = lines(false);
    fldval* stored = list && current_ >= 1 && current_ <= list->rowCount()
                         ? list->getColValRef(current_, SCTABlineDefinition, false)
                         : nullptr;
    fieldToValue(readRecord(stored), field, out);
}

int32_t sctabbasefmt::defLong(int field)
{
    fldvalbuf v;
    defValue(field, v);
    return numberOf(v);
}

void sctabbasefmt::defText(int field, strxxx& out)
{
    fldvalbuf v;
    defValue(field, v);
    textOf(v, out);
}

// The definition record is written back whole, so the line list holds it as stored.
void sctabbasefmt::setDefValue(int field, const fldval& value)
{
    // With no current line the call has no effect on any line and reports nothing, so callers
    // check current_ first where that matters.
    qlist* list = lines(true);
    if (!list || current_ < 1 || current_ > list->rowCount())
        return;
    fieldRecord r = readRecord(list->getColValRef(current_, SCTABlineDefinition, false));
    valueToField(r, field, value);
    fldvalbuf stored;
    writeRecord(r, stored);
    list->putColValGrow(current_, SCTABlineDefinition, stored, false);
    markSlotChanged(FMTslotLines);
    changed();
}

void sctabbasefmt::setDefLong(int field, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    setDefValue(field, v);
}

void sctabbasefmt::setDefText(int field, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    setDefValue(field, v);
}

// Does nothing here. SCTABdeleteLine, SCTABmoveLine and setDefValue call it once their change is
// in the line list.
void sctabbasefmt::changed() {}

// Puts a new line at the current line's place, or at the end when no line is current, and makes it
// current. The line has an ident but no name yet; the callers fill that in. On an error from the
// list current_ stays as it was.
int sctabbasefmt::insertLine()
{
    qlist* list = lines(true);
    if (!list)
        return FMTerrNoRecord;
    if (list->rowCount() >= SCTABmaxLines)
        return SCTABerrTooManyLines;
    int32_t row = 0;
    int e = 0;
    if (current_ >= 1 && current_ <= list->rowCount())
        e = list->insertRow(current_, nullptr, 0, &row);
    else
        e = list->addRow(&row);
    if (e)
        return e;
    markSlotChanged(FMTslotLines);
    current_ = row;
    // The ident comes from a counter in the header that deleting does not lower, so the ident of a
    // deleted line is not given out again. If the counter is 12, this line gets 12 and the header
    // then holds 13.
    const int32_t id = headerLong(SCTABhdrNextId);
    setLineLong(current_, id);
    setHeaderLong(SCTABhdrNextId, id + 1);
    return 0;
}

// Answers the properties that all line classes share; sctabfmt and queryfmt pass on the ids they
// do not know themselves.
bool sctabbasefmt::lineProperty(void*, int lineRef, int id, int operation, int, void* parameters, fldval& result)
{
    // Reads of a line outside the list read empty values and leave the class as it is.
    setCurrentLine(lineRef);
    switch (id) {
    case SCTABpropIsLine:
        if (operation != opRead)
            return false;
        NOTsetBool(result, true);
        return true;
    case SCTABpropOrder:
        if (operation == opRead) {
            result.setLong(current_);
            return true;
        }
        if (operation == opCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        // Assigning the order moves the line: the parameter is its new position, and one outside
        // the list makes the call return false.
        if (operation == opAssign) {
            fldvalbuf p;
            parameterOne(parameters, p);
            if (!SCTABmoveLine(p.getLong()))
                return false;
            result.setLong(1);
            return true;
        }
        return false;
    case SCTABpropLineValue:
        if (operation == opRead) {
            if (current_)
                getLineValue(current_, result);
            else
                result.setEmptyChar(0);
            // Both cases pass through the same normalising, so an absent line and an empty value
            // read alike.
            APPFMTnormaliseLineValue(true, result);
            return true;
        }
        if (operation == opAssign) {
            fldvalbuf p;
            parameterOne(parameters, p);
            // Without a line the assignment counts as handled but answers 0.
            if (!current_) {
                result.setLong(0);
                return true;
            }
            setLineValue(current_, p);
            result.setLong(1);
            return true;
        }
        if (operation == opCanAssign) {
            fldvalbuf now;
            if (current_)
                getLineValue(current_, now);
            NOTsetBool(result, APPFMTcanAssignLineValue(true, now));
            return true;
        }
        return false;
    default: return false;
    }
}

// ---- sctabfmt -----------------------------------------------------------------------------------

int sctabfmt::normalSubtype(int type, int subtype)
{
    // Types without subtypes get 0, characters and lists keep only 0 or 1, and the others pass
    // unchanged. A character column asked for with subtype 3 becomes 0, and a boolean with 1 also
    // becomes 0.
    switch (type) {
    case fftBool:
    case fftSequence:
    case fftPicture:
    case fftBinary:
    case fftItemRef:
    case fftObject: return 0;
    case fftChar:
    case fftList: return subtype == 0 || subtype == 1 ? subtype : 0;
    default: return subtype;
    }
}

int sctabfmt::type() { return defLong(SCTABcolType); }
int sctabfmt::subtype() { return defLong(SCTABcolSubtype); }

// Changing to a type that is not scalar takes the primary key flag away and leaves the other flags
// alone. A stored length is not touched, so it counts again if the column goes back to characters.
void sctabfmt::setType(int type, int subtype)
{
    setDefLong(SCTABcolType, type);
    setDefLong(SCTABcolSubtype, normalSubtype(type, subtype));
    if (!isScalarType(type))
        setDefLong(SCTABcolFlags, defLong(SCTABcolFlags) & ~SCTABflagPrimaryKey);
}

// Only character columns have a length. A stored 0, which is also what a missing field reads,
// means the maximum.
int32_t sctabfmt::getLength()
{
    if (type() != fftChar)
        return 0;
    int32_t n = defLong(SCTABcolLength);
    return n == 0 ? SCTABmaxLength : n;
}

void sctabfmt::setLength(int32_t n)
{
    if (type() != fftChar)
        return;
    // Values out of range, such as 0, -1 or one above the maximum, are stored as the maximum and
    // not refused.
    setDefLong(SCTABcolLength, n < 1 || n > SCTABmaxLength ? SCTABmaxLength : n);
}

// The type is tested on reading as well, so the flag alone does not make a column a key.
bool sctabfmt::primaryKey() { return (defLong(SCTABcolFlags) & SCTABflagPrimaryKey) && isScalarType(type()); }

void sctabfmt::setPrimaryKey(bool on)
{
    // The flags share one integer, so each setter clears and sets only its own bit. Asking for a
    // key on a column that is not scalar ends with the flag off.
    int32_t flags = defLong(SCTABcolFlags) & ~SCTABflagPrimaryKey;
    if (on && isScalarType(type()))
        flags |= SCTABflagPrimaryKey;
    setDefLong(SCTABcolFlags, flags);
}

bool sctabfmt::nulls() { return (defLong(SCTABcolFlags) & SCTABflagNulls) != 0; }

void sctabfmt::setNulls(bool on)
{
    int32_t flags = defLong(SCTABcolFlags) & ~SCTABflagNulls;
    setDefLong(SCTABcolFlags, on ? flags | SCTABflagNulls : flags);
}

// The name is trimmed before it is tested, so one of blanks alone is refused as empty. With no
// current line the name is only checked and nothing is stored.
int sctabfmt::setName(const strxxx& name)
{
    str255 n;
    n.set(name.chars(), name.length(), name.tag());
    n.trim(true, true);
    if (n.isEmpty())
        return SCTABerrEmptyName;
    const int32_t self = current_;
    const int32_t other = findLineByName(n, true, false);
    // A match on the line itself is no duplicate, so giving a line the name it already has
    // succeeds.
    if (other >= 1 && other != self)
        return SCTABerrDuplicateName;
    if (self >= 1)
        setLineText(self, n);
    return 0;
}

int sctabfmt::addColumn(const strxxx& name, int type, int subtype, const fldval* description, bool primaryKey,
                        bool nulls, int32_t length)
{
    str255 n;
    n.set(name.chars(), name.length(), name.tag());
    n.trim(true, true);
    if (n.isEmpty())
        return SCTABerrEmptyName;
    if (int32_t other = findLineByName(n, true, false); other >= 1) {
        // The line that already has the name becomes current, so a caller told of the duplicate
        // can go on to work with it.
        current_ = other;
        return SCTABerrDuplicateName;
    }
    if (int e = insertLine())
        return e;
    setLineText(current_, n);
    // The type has to be set before the key and the length, since setPrimaryKey and setLength look
    // at it: on a fresh line without a type both would drop what they are given.
    setType(type, subtype);
    if (description)
        setDescription(*description);
    setPrimaryKey(primaryKey);
    setNulls(nulls);
    setLength(length);
    return 0;
}

// Copies onto the current line from the current line of other. If either has no line, it returns 0
// with nothing copied.
int sctabfmt::copyColumnFrom(sctabfmt& other)
{
    if (current_ < 1 || current_ > SCTABlineCount() || other.current_ < 1 ||
        other.current_ > other.SCTABlineCount())
        return 0;
    str255 name;
    other.SCTABlineName(name);
    // Comes first because it is the one step that can refuse; a copy that fails on the name leaves
    // the rest of the line as it was.
    if (int e = setName(name))
        return e;
    // As in addColumn, the type goes ahead of the length and the key, which depend on it.
    setType(other.type(), other.subtype());
    str255 cls;
    other.className(cls);
    if (other.type() == fftList || other.type() == 36 || other.type() == fftObject)
        setClassName(cls);
    setLength(other.getLength());
    fldvalbuf d;
    other.description(d);
    setDescription(d);
    setPrimaryKey(other.primaryKey());
    setNulls(other.nulls());
    fldvalbuf value;
    other.getLineValue(other.current_, value);
    setLineValue(current_, value);
    return 0;
}

bool sctabfmt::classProperty(void*, int id, int operation, int, void* parameters, fldval& result)
{
    // Only these two ids get past here, so the else branches below mean SCTABpropTableInstance.
    if (id != SCTABpropServerTable && id != SCTABpropTableInstance)
        return false;
    if (operation == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (operation == opRead) {
        if (id == SCTABpropServerTable) {
            str255 t;
            serverTableName(t);
            result.setChar(t, 0);
        } else {
            NOTsetBool(result, getTableInstanceFlag());
        }
        return true;
    }
    if (operation != opAssign)
        return false;
    fldvalbuf p;
    parameterOne(parameters, p);
    if (id == SCTABpropServerTable) {
        str255 t;
        textOf(p, t);
        setServerTableName(t);
    } else {
        setTableInstanceFlag(SQLisTrue(p));
    }
    result.setLong(1);
    return true;
}

// The first switch sorts the ids: four simple ones go on below, three belong to typeProperty, the
// copy is a method, and the rest go to the base class.
bool sctabfmt::lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                            fldval& result)
{
    setCurrentLine(lineRef);
    const bool line = current_ != 0;
    switch (id) {
    case SCTABpropName:
    case SCTABpropDescription:
    case SCTABpropPrimaryKey:
    case SCTABpropNulls: break;
    case SCTABpropType:
    case SCTABpropSubtype:
    case SCTABpropLength: return typeProperty(id, operation, parameters, result);
    case SCTABpropCopy:
        // A copy is a method and not a value, so it arrives as a read, with the source in its
        // parameters.
        if (operation != opRead)
            return false;
        NOTsetBool(result, copyFromItem(parameters));
        return true;
    default: return sctabbasefmt::lineProperty(item, lineRef, id, operation, subOperation, parameters, result);
    }
    if (operation == opCanAssign) {
        // Only the primary key depends on the line: it can be set when there is one and its type
        // is scalar. The other three answer yes even without a line.
        NOTsetBool(result, id != SCTABpropPrimaryKey || (line && isScalarType(type())));
        return true;
    }
    if (operation == opRead) {
        str255 t;
        switch (id) {
        case SCTABpropName:
            SCTABlineName(t);
            result.setChar(t, 0);
            break;
        case SCTABpropDescription: description(result); break;
        case SCTABpropPrimaryKey: NOTsetBool(result, line && primaryKey()); break;
        // Only SCTABpropNulls can reach the default here and in the assignment below, as the first
        // switch let four ids through.
        default: NOTsetBool(result, line && nulls()); break;
        }
        return true;
    }
    if (operation != opAssign)
        return false;
    fldvalbuf p;
    parameterOne(parameters, p);
    if (!line) {
        result.setLong(0);
        return true;
    }
    bool ok = true;
    switch (id) {
    case SCTABpropName: {
        str255 t;
        textOf(p, t);
        // An empty or duplicate name is reported as a result of 0; the call itself still counts as
        // handled.
        ok = setName(t) == 0;
        break;
    }
    case SCTABpropDescription: setDescription(p); break;
    case SCTABpropPrimaryKey: setPrimaryKey(SQLisTrue(p)); break;
    default: setNulls(SQLisTrue(p)); break;
    }
    result.setLong(ok ? 1 : 0);
    return true;
}

// ---- queryfmt -----------------------------------------------------------------------------------

void queryfmt::alias(strxxx& out)
{
    // Trimmed only on reading. The stored text keeps its blanks, and copyLineFrom reads it through
    // defText to copy it as it stands.
    defText(QUERYalias, out);
    out.trim(true, true);
}

bool queryfmt::pairTaken(const strxxx& schema, const strxxx& column, int32_t except)
{
    // The names are read from the current line, so the search moves current_ along and has to put
    // it back for the caller.
    const int32_t saved = current_;
    bool taken = false;
    for (int32_t n = 1; n <= SCTABlineCount() && !taken; ++n) {
        // Leaves out the line being edited, so it does not clash with itself. Lines count from 1,
        // so an except of 0 leaves out none.
        if (n == except)
            continue;
        current_ = n;
        str255 s, c;
        schemaName(s);
        columnName(c);
        taken = s.compare(schema) == 0 && c.compare(column) == 0;
    }
    current_ = saved;
    return taken;
}

int32_t queryfmt::findLine(const strxxx& schema, const strxxx& column)
{
    // Like pairTaken, it walks with current_ and restores it. The result is the line's position,
    // or 0.
    const int32_t saved = current_;
    int32_t found = 0;
    for (int32_t n = 1; n <= SCTABlineCount() && !found; ++n) {
        current_ = n;
        str255 s, c;
        schemaName(s);
        columnName(c);
        if (s.compare(schema) == 0 && c.compare(column) == 0)
            found = n;
    }
    current_ = saved;
    return found;
}

int queryfmt::addLine(const strxxx& schema, const strxxx& column, const strxxx& aliasText)
{
    if (schema.isEmpty())
        return QUERYerrEmptySchema;
    // A query line is identified by schema and column together: the same column may come from two
    // schemas, and the column may be empty, but the pair may occur only once.
    if (findLine(schema, column))
        return QUERYerrDuplicatePair;
    if (int e = insertLine())
        return e;
    str255 name;
    // The line's name is its ident in digits, so a line with ident 12 is called 12. It comes from
    // the class's own counter, and the caller does not supply one.
    const std::string id = std::to_string(SCTABlineIdent());
    name.set(id.data(), int(id.size()), STRtagInternal);
    setLineText(current_, name);
    setDefText(QUERYschema, schema);
    setDefText(QUERYcolumn, column);
    setDefText(QUERYalias, aliasText);
    return 0;
}

int queryfmt::setSchemaName(const strxxx& text, bool check)
{
    // Without check the text is stored as given, even when empty or when it repeats a pair. With
    // lines A.x and B.x, a checked change of B to A is refused.
    if (check) {
        if (text.isEmpty())
            return QUERYerrEmptySchema;
        str255 c;
        columnName(c);
        if (pairTaken(text, c, current_))
            return QUERYerrDuplicatePair;
    }
    setDefText(QUERYschema, text);
    return 0;
}

int queryfmt::setColumnName(const strxxx& text, bool check)
{
    // An empty column is allowed here, unlike an empty schema; only the pair is tested.
    if (check) {
        str255 s;
        schemaName(s);
        if (pairTaken(s, text, current_))
            return QUERYerrDuplicatePair;
    }
    setDefText(QUERYcolumn, text);
    return 0;
}

int queryfmt::copyLineFrom(queryfmt& other)
{
    if (current_ < 1 || current_ > SCTABlineCount() || other.current_ < 1 ||
        other.current_ > other.SCTABlineCount())
        return 0;
    str255 s, c, a;
    other.schemaName(s);
    other.columnName(c);
    other.defText(QUERYalias, a);
    // The 0 means the current line is tested too, so copying onto a line that already holds the
    // same pair is refused. The test comes before the first write, so a refusal changes nothing.
    if (pairTaken(s, c, 0))
        return QUERYerrDuplicatePair;
    setDefText(QUERYschema, s);
    setDefText(QUERYcolumn, c);
    setDefText(QUERYalias, a);
    fldvalbuf value, d;
    other.getLineValue(other.current_, value);
    setLineValue(current_, value);
    other.defValue(QUERYdescription, d);
    setDefValue(QUERYdescription, d);
    return 0;
}

bool queryfmt::classProperty(void*, int id, int operation, int, void* parameters, fldval& result)
{
    if (id != QUERYpropExtraText)
        return false;
    switch (operation) {
    case opRead: extraText(result); return true;
    case opCanAssign: NOTsetBool(result, true); return true;
    case opAssign: {
        fldvalbuf p;
        parameterOne(parameters, p);
        setExtraText(p);
        result.setLong(1);
        return true;
    }
    default: return false;
    }
}

bool queryfmt::lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                            fldval& result)
{
    setCurrentLine(lineRef);
    switch (id) {
    case SCTABpropName:
    case SCTABpropDescription:
    case QUERYpropSchema:
    case QUERYpropColumn:
    case QUERYpropAlias: break;
    case SCTABpropCopy:
        if (operation != opRead)
            return false;
        NOTsetBool(result, copyFromItem(parameters));
        return true;
    default: return sctabbasefmt::lineProperty(item, lineRef, id, operation, subOperation, parameters, result);
    }
    if (operation == opCanAssign) {
        // The name is made from the ident by addLine and can only be read; the assignment further
        // down returns false for it as well.
        NOTsetBool(result, id != SCTABpropName);
        return true;
    }
    if (operation == opRead) {
        str255 t;
        switch (id) {
        case SCTABpropName: SCTABlineName(t); break;
        // Returns the value itself, past the str255 the other cases go through, so a long
        // description is not cut.
        case SCTABpropDescription: defValue(QUERYdescription, result); return true;
        case QUERYpropSchema: schemaName(t); break;
        case QUERYpropColumn: columnName(t); break;
        default: alias(t); break;
        }
        result.setChar(t, 0);
        return true;
    }
    if (operation != opAssign || id == SCTABpropName)
        return false;
    fldvalbuf p;
    parameterOne(parameters, p);
    if (!current_) {
        result.setLong(0);
        return true;
    }
    str255 t;
    textOf(p, t);
    int e = 0;
    switch (id) {
    // Stores the parameter and not the text in t, which holds 255 characters at most.
    case SCTABpropDescription: setDefValue(QUERYdescription, p); break;
    case QUERYpropSchema: e = setSchemaName(t, true); break;
    case QUERYpropColumn: e = setColumnName(t, true); break;
    default: setAlias(t); break;
    }
    result.setLong(e == 0 ? 1 : 0);
    return true;
}

// ---- tablefmt -----------------------------------------------------------------------------------

tablefmt::tablefmt(tqappfile* library, int32_t number, int& error) : INSTFMT(library, number, error)
{
    if (!error)
        initialise(error);
}

tablefmt::tablefmt(crb* record, bool owns, tqappfile* context, int& error) : INSTFMT(record, owns, context, error)
{
    if (!error)
        initialise(error);
}

void tablefmt::initialise(int& error)
{
    int e = 0;
    fldval* slot = hasRecord() ? getSlot(FMTslotProperties, false, e) : nullptr;
    // A missing slot is an error here, whereas headerValue of the line classes reads it as empty.
    if (!slot) {
        error = FMTerrNoRecord;
        return;
    }
    fieldRecord r = readRecord(slot);
    // Looking up a missing field adds it with the number 0, so a class without a version takes
    // this branch and the next line fills in the same entry.
    if (r[SCTABhdrVersion].number == 0) {
        r[SCTABhdrVersion].number = 1;
        // The slot is fetched again, this time with create, because the pointer above was asked
        // for only to read.
        if ((slot = getSlot(FMTslotProperties, true, e)) == nullptr) {
            error = FMTerrNoRecord;
            return;
        }
        writeRecord(r, *slot);
        markSlotChanged(FMTslotProperties);
        error = saveClass(true);
    }
}

// In a table class the header field SCTABhdrNextId holds the SQL class name as text. The line
// classes keep their ident counter under the same number, so the two kinds of header must not be
// read with each other's methods.
void tablefmt::sqlClassName(strxxx& out)
{
    int e = 0;
    fldvalbuf v;
    fieldToValue(readRecord(hasRecord() ? getSlot(FMTslotProperties, false, e) : nullptr), SCTABhdrNextId, v);
    str255 t;
    textOf(v, t);
    out = t;
}

void tablefmt::setSqlClassName(const strxxx& text)
{
    int e = 0;
    fldval* slot = hasRecord() ? getSlot(FMTslotProperties, true, e) : nullptr;
    if (!slot)
        return;
    // The record is read and written back whole, so the version set by initialise is kept.
    fieldRecord r = readRecord(slot);
    fldvalbuf v;
    v.setChar(text, 0);
    valueToField(r, SCTABhdrNextId, v);
    writeRecord(r, *slot);
    markSlotChanged(FMTslotProperties);
}

bool tablefmt::classProperty(void*, int id, int operation, int, void* parameters, fldval& result)
{
    if (id != TABLEpropSqlClass)
        return false;
    switch (operation) {
    case opRead: {
        str255 t;
        sqlClassName(t);
        result.setChar(t, 0);
        return true;
    }
    case opCanAssign: NOTsetBool(result, true); return true;
    case opAssign: {
        fldvalbuf p;
        parameterOne(parameters, p);
        str255 t;
        textOf(p, t);
        setSqlClassName(t);
        result.setLong(1);
        return true;
    }
    case opChoices: {
        // Every schema class of the library, then every query class, sorted by name.
        int e = 0;
        recdef* def = RECDEFinit(e);
        // The list has a single character column of up to 255 characters.
        fftdesc type{fftChar, 0, 255};
        if (!def)
            return false;
        RECDEFsetColumnType(*def, 1, type);
        auto* list = new qlist(def, true, false, e);
        tqappfile* lib = library();
        for (int kind : {SQLkindSchema, SQLkindQuery}) {
            int32_t number = 0;
            str255 name;
            // The number starts at 0 for each kind and nextClassOfKind moves it on. Without a
            // library the list stays empty.
            while (lib && lib->nextClassOfKind(number, kind, name, true, true)) {
                int32_t row = 0;
                if (list->addRow(&row) == 0) {
                    fldvalbuf n;
                    n.setChar(name, 0);
                    list->putColVal(row, 1, n);
                }
            }
        }
        // Sorting waits until both kinds are in, so schema and query names end up mixed in one
        // order.
        DMkeyDesc key;
        if (key.fromColumn(*list, 1))
            list->sort(key, false);
        result.setList(list, true, false);
        return true;
    }
    default: return false;
    }
}

std::string SQLvalueText(const fldval& value)
{
    fldvalbuf v;
    v.assign(value);
    if (v.type() == fftChar) {
        const unsigned char* data = nullptr;
        int32_t length = 0;
        int encoding = 0;
        v.getCharPtr(data, length, encoding);
        // Internal text is returned at its full length. Anything else is converted through a
        // str255 below and so gives at most 255 characters.
        if (encoding == STRtagInternal || length == 0)
            return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
    }
    str255 t;
    v.getChar(t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

bool SQLisTrue(const fldval& value)
{
    fldvalbuf v;
    v.assign(value);
    // A boolean is true only when it is fvbYes, so one in any other state counts as false. Other
    // types are true when their conversion to an integer is not 0.
    if (v.type() == fftBool)
        return v.getBool() == fvbYes;
    bool ok = false;
    return v.getLongConv(ok) != 0;
}

// ---- the factory --------------------------------------------------------------------------------

APPFMT* SQLnewClassFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error)
{
    APPFMT* made = nullptr;
    // A given record takes precedence over the number and is passed with owns false, so the format
    // does not take it over.
    switch (kind) {
    case SQLkindSchema:
        made = record ? new sctabfmt(record, false, library, error) : new sctabfmt(library, number, error);
        break;
    case SQLkindQuery:
        made = record ? new queryfmt(record, false, library, error) : new queryfmt(library, number, error);
        break;
    case SQLkindTable:
        // This factory does not make a new table class: with neither record nor number it returns
        // null and leaves error as it was, so callers have to test the pointer too.
        if (!record && !number)
            return nullptr;
        made = record ? new tablefmt(record, false, library, error) : new tablefmt(library, number, error);
        break;
    default: return nullptr;
    }
    // A format that failed to initialise is deleted here, so a caller that gets a pointer has one
    // that was set up without error.
    if (error) {
        delete made;
        return nullptr;
    }
    return made;
}
