// Record definitions: columns and their attributes kept as rows of a list,
// the name index, indexes, connection names and the stored form.
#include "rows/recdef.h"

#include <atomic>
#include <cstring>

#include "core/byteorder.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "rows/keyarr.h"
#include "rows/nameindex.h"
#include "rows/qlist.h"

// Manages record definitions, whose columns and indexes are rows of lists described by two
// built-in definitions made on first use. Column setters pass through setAttr, which extends the
// list, sets changed and renews the stamp; putIndexAttr does this for indexes. The name index is a
// cache: renames update it, reordering or replacing the columns discards it, and RECDEFfindColumn
// rebuilds it. RECDEFstoredSize, RECDEFwrite and RECDEFread share one layout, a header with
// offsets followed by columns, indexes, connections and names. Stamps come from one atomic
// counter, starting at 1, so threads do not share a number.
std::uint64_t RECDEFnewStamp()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

void touched(recdef& def) { def.stamp = RECDEFnewStamp(); }

constexpr const char* moduleTag = "DMRECDEF";

// The last header field starts at offset 22 and takes 4 bytes, which gives 26.
constexpr int storedHeader = 26;
// Limits the rows accepted from a stored list. It stays below 32767, so a column number also fits
// the signed 16-bit lastParamColumn.
constexpr int maxStoredColumns = 32000;
// Four leading bytes plus nine parts of six bytes: 4 + 9 * 6 = 58.
constexpr int maxKeyList = 58;

struct builtins {
    recdef* columnRow = nullptr;
    recdef* indexRow = nullptr;
};

// A new list over the column-row definition (not owned).
qlist* newColumnList()
{
    auto* l = new qlist(LSTstandard);
    l->setRecordDefinition(RECDEFcolumnRowDef(), false, false);
    return l;
}

builtins& theBuiltins()
{
    // The initializer runs once, on the first call. It must work with the local made and not call
    // RECDEFcolumnRowDef or newColumnList, because both come back here and would re-enter the
    // initialization of the same static.
    static builtins b = [] {
        builtins made;
        // The column-row definition describes its own column list.
        made.columnRow = new recdef;
        made.columnRow->builtin = 1;
        made.columnRow->columns = new qlist(LSTstandard);
        made.columnRow->columns->setRowCount(RDFcount, false);
        made.columnRow->columns->setRecordDefinition(made.columnRow, false, false, true);
        made.indexRow = new recdef;
        made.indexRow->builtin = 2;
        made.indexRow->columns = new qlist(LSTstandard);
        made.indexRow->columns->setRowCount(RDIcount, false);
        // The index-row definition is itself described by the column-row definition, so columnRow
        // has to be complete before this point.
        made.indexRow->columns->setRecordDefinition(made.columnRow, false, false, true);
        return made;
    }();
    return b;
}

bool isMaxLengthType(std::int32_t type)
{
    return type == 0 || type == 5 || type == 8 || type == 13 || type == 21 || type == 28;
}

// The declared types of the built-in definitions.
void builtinType(int which, int n, fftdesc& out)
{
    out = fftdesc{fftBinary, 0, 0};
    if (which == 1) {
        switch (n) {
        case RDFtype:
        case RDFparam:
        case RDFsetting: out.type = fftInteger; break;
        case RDFname:
        case RDFdesc: out = fftdesc{fftChar, 0, 255}; break;
        case RDFoptions: out = fftdesc{fftInteger, 32, 0}; break;
        default: break;
        }
    } else if (n == RDIname || n == RDIdesc) {
        out = fftdesc{fftChar, 0, 255};
    }
}

int rowsOf(const recdef* def)
{
    // A missing definition or list counts as 0 columns, and a list in row form counts as exactly
    // one, whatever its rowCount says.
    if (!def || !def->columns)
        return 0;
    return def->columns->isRow() ? 1 : def->columns->rowCount();
}

// Makes sure column n exists before a write. It creates the list if RECDEFfree or a null column
// list left none, never shrinks it, and leaves a list in row form at its single row.
void grow(recdef& def, int n)
{
    touched(def);
    if (!def.columns)
        def.columns = newColumnList();
    if (n > rowsOf(&def) && !def.columns->isRow())
        if (def.columns->setRowCount(n, false) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
}

// Loads row n and reads from it, so the list's loaded row changes even though def is const. The
// caller must already have checked that the list exists and that n is in range.
std::int32_t longAttr(const recdef& def, int n, int attr)
{
    def.columns->loadRow(n, false);
    return def.columns->readLong(attr);
}

void valueAttr(const recdef& def, int n, int attr, fldval& out) { def.columns->getColVal(n, attr, 127, 0, out); }

// A column's text attribute: empty for a built-in definition or a column it does not have.
void textAttr(const recdef& def, int n, int attr, strxxx& out)
{
    if (def.builtin || n < 1 || n > rowsOf(&def)) {
        out.set("", STRtagInternal);
        return;
    }
    fldvalbuf v;
    def.columns->getColVal(n, attr, 127, 0, v);
    if (v.type() == fftEmpty || v.isEmpty()) {
        out.set("", STRtagInternal);
        return;
    }
    v.getChar(out);
}

// The common end of the column setters. Callers rule out built-in definitions and numbers below 1;
// a number past the end is fine, since grow adds the rows up to it.
void setAttr(recdef& def, int n, int attr, fldval& v)
{
    grow(def, n);
    def.columns->putColVal(n, attr, v);
    def.changed = 1;
    touched(def);
}

void setLongAttr(recdef& def, int n, int attr, std::int32_t x)
{
    fldvalbuf v;
    v.setLong(x);
    setAttr(def, n, attr, v);
}

// Sets a column's text attribute; nothing for a built-in definition or a column below 1.
void setTextAttr(recdef& def, int n, int attr, const strxxx& text)
{
    if (n < 1 || def.builtin)
        return;
    fldvalbuf v;
    // Empty text is stored as an empty character value, which textAttr reads back as an empty
    // string.
    if (text.isEmpty())
        v.setEmpty(fftChar, 0);
    else
        v.setChar(text, 0);
    setAttr(def, n, attr, v);
}

// Does nothing while there is no index block: RECDEFbuildNameIndex later reads the names from the
// columns, so nothing is lost. An existing block must see the removal under the old name, before
// or after the row itself changes.
void indexRemove(recdef& def, const strxxx& name, int n)
{
    if (def.nameIndex.hasData())
        RECDEFnameIndex(def).remove(name, n);
}

void indexInsert(recdef& def, const strxxx& name, int n)
{
    if (def.nameIndex.hasData())
        RECDEFnameIndex(def).add(name, n);
}

void runtimeError(const char* source, int code, int number)
{
    str80 text;
    stri(number, text);
    RTreportRuntimeError(source, code, number, &text);
}

// ---- index key lists -------------------------------------------------------------------------------

struct keyList {
    // Byte 1 is the option, byte 2 the number of parts, bytes 0 and 3 are zero, and the parts
    // follow from byte 4. The field parts is the working count; writeKeys copies it into byte 2.
    unsigned char bytes[maxKeyList] = {};
    int parts = 0;
};

qlist* indexList(recdef& def, bool make)
{
    if (!def.indexes && make) {
        def.indexes = new qlist(LSTstandard);
        def.indexes->setRecordDefinition(RECDEFindexRowDef(), false, false);
    }
    return def.indexes;
}

// Always leaves k in a usable state: a missing list, an index out of range or a value that is too
// short or does not start with 0 gives zero parts.
void readKeys(recdef& def, int i, keyList& k)
{
    k = keyList{};
    qlist* l = def.indexes;
    if (!l || i < 1 || i > l->rowCount())
        return;
    fldvalbuf v;
    l->getColVal(i, RDIkeys, 127, 0, v);
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    if (!data || length < 4 || data[0] != 0)
        return;
    if (length > maxKeyList)
        length = maxKeyList;
    std::memcpy(k.bytes, data, static_cast<std::size_t>(length));
    int parts = data[2];
    // The stored count is not taken on its own. A value of 16 bytes has room for (16 - 4) / 6 = 2
    // parts, so a count byte of 5 is cut to 2. With the length capped at 58, no more than 9 parts
    // can result.
    int fit = (length - 4) / 6;
    k.parts = parts > fit ? fit : (parts > 9 ? 9 : parts);
    k.bytes[2] = static_cast<unsigned char>(k.parts);
}

// Puts one attribute of index i, making the index list and row i as needed.
void putIndexAttr(recdef& def, int i, int attr, fldval& v)
{
    qlist* l = indexList(def, true);
    // Writing to index 4 of a list with 2 rows adds rows 3 and 4 first. Callers make sure that i
    // is at least 1.
    if (i > l->rowCount() && l->setRowCount(i, false) != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    l->putColVal(i, attr, v);
    def.changed = 1;
    touched(def);
}

void indexText(recdef& def, int i, int attr, strxxx& out)
{
    out.set("", STRtagInternal);
    if (def.indexes && i >= 1 && i <= def.indexes->rowCount()) {
        fldvalbuf v;
        def.indexes->getColVal(i, attr, fftChar, 0, v);
        v.getChar(out);
    }
}

void setIndexText(recdef& def, int i, int attr, const strxxx& text)
{
    if (i < 1)
        return;
    fldvalbuf v;
    v.setChar(text, 0);
    putIndexAttr(def, i, attr, v);
}

// Stores just the header and the counted parts, for example 4 + 6 * 2 = 16 bytes for two, so bytes
// left over behind the last part never reach the list.
void writeKeys(recdef& def, int i, keyList& k)
{
    k.bytes[0] = 0;
    k.bytes[2] = static_cast<unsigned char>(k.parts);
    k.bytes[3] = 0;
    fldvalbuf v;
    v.setData(fftBinary, k.bytes, 4 + 6 * k.parts, 0);
    putIndexAttr(def, i, RDIkeys, v);
}

// p counts from 1 and must be within k.parts. Part 2 starts at byte 4 + 6 = 10, and its first two
// bytes are the column number, high byte first: 1 and 44 mean column 300.
void partOf(const keyList& k, int p, RECDEFkeyPart& part)
{
    const unsigned char* b = k.bytes + 4 + 6 * (p - 1);
    part.column = BYTEgetShortBE(b);
    part.characters = b[2];
    part.skip = b[3];
    part.first = b[4];
    part.second = b[5];
}

// The inverse of partOf. The characters and skip values keep their low 8 bits, and the two flags
// are stored as 0 or 1 whatever nonzero value they had.
void putPart(keyList& k, int p, const RECDEFkeyPart& part)
{
    unsigned char* b = k.bytes + 4 + 6 * (p - 1);
    BYTEputShortBE(static_cast<std::uint16_t>(part.column), b);
    b[2] = static_cast<unsigned char>(part.characters);
    b[3] = static_cast<unsigned char>(part.skip);
    b[4] = part.first ? 1 : 0;
    b[5] = part.second ? 1 : 0;
}

}  // namespace

// ---- life cycle ------------------------------------------------------------------------------------

recdef::~recdef() { RECDEFfree(*this); }

recdef* RECDEFcolumnRowDef() { return theBuiltins().columnRow; }

recdef* RECDEFindexRowDef() { return theBuiltins().indexRow; }

recdef* RECDEFinit(int& error)
{
    error = 0;
    theBuiltins();
    auto* def = new recdef;
    def->columns = newColumnList();
    return def;
}

// Returns the new definition even when the copy reports an error, so the caller must look at error
// and still owns the result.
recdef* RECDEFinitFrom(const recdef& source, int& error)
{
    recdef* def = RECDEFinit(error);
    if (error == 0)
        error = RECDEFcopy(*def, source);
    return def;
}

// Releases the contents but not the object. Afterwards the column list is null, which rowsOf
// counts as 0 columns and grow replaces on the next write. The new stamp tells holders of the old
// one that the contents changed.
void RECDEFfree(recdef& def)
{
    touched(def);
    delete def.columns;
    def.columns = nullptr;
    delete def.indexes;
    def.indexes = nullptr;
    def.connections.setSize(0);
    def.nameIndex.setSize(0);
}

void RECDEFdelete(recdef* def) { delete def; }

namespace {

// Makes a separate list that the caller owns; null stays null.
qlist* copyList(const qlist* source)
{
    if (!source)
        return nullptr;
    auto* l = new qlist(LSTstandard);
    if (l->copyFrom(*source) != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    return l;
}

}  // namespace

int RECDEFcopy(recdef& def, const recdef& source)
{
    // Copying onto itself must stop here, since the next step frees the target's lists, which
    // would be the source's too.
    if (&def == &source)
        return 0;
    RECDEFfree(def);
    def.columns = copyList(source.columns);
    def.indexes = copyList(source.indexes);
    if (!def.connections.copyFrom(source.connections) || !def.nameIndex.copyFrom(source.nameIndex))
        ERRoutOfMemory(moduleTag, __LINE__);
    def.lastParamColumn = source.lastParamColumn;
    def.changed = source.changed;
    // The copy gets its own stamp instead of the source's, while the changed mark is taken over as
    // it is.
    touched(def);
    def.ownerValue = source.ownerValue;
    return 0;
}

int RECDEFsetColumnList(recdef& def, const qlist* list)
{
    delete def.columns;
    def.columns = copyList(list);
    // The old index maps names to columns of the replaced list, so it is dropped rather than
    // adjusted.
    def.nameIndex.setSize(0);
    def.changed = 1;
    touched(def);
    return 0;
}

// ---- columns ---------------------------------------------------------------------------------------

int RECDEFcolumnCount(const recdef* def) { return rowsOf(def); }

int RECDEFindexCount(const recdef* def)
{
    if (!def || !def->indexes)
        return 0;
    return def->indexes->isRow() ? 1 : def->indexes->rowCount();
}

void RECDEFgetColumnName(recdef& def, int n, strxxx& out)
{
    // Built-in columns have made-up names: column 3 is RDF3 in the column-row definition and RDI3
    // in the index-row definition. RECDEFfindColumn compares against these same names.
    if (def.builtin) {
        str15 text(def.builtin == 1 ? "RDF" : "RDI", STRtagInternal);
        str15 number;
        stri(n, number);
        text.concat(number);
        text.setTag(STRtagInternal);
        out = text;
        return;
    }
    textAttr(def, n, RDFname, out);
}

bool RECDEFsetColumnName(recdef& def, int n, const strxxx& name)
{
    if (n < 1 || def.builtin)
        return false;
    str255 converted;
    converted = name;
    if (name.tag() != STRtagInternal && !converted.convertCharset(STRtagInternal))
        return false;
    // A name that came out shorter in the 255-character buffer or through the conversion is
    // refused. This happens before grow, so a refused name leaves the definition untouched.
    if (converted.length() < name.length())
        return false;
    grow(def, n);
    // The old name has to be read before the row is overwritten, because the index entry can be
    // found only by that name and number.
    str255 old;
    RECDEFgetColumnName(def, n, old);
    indexRemove(def, old, n);
    setTextAttr(def, n, RDFname, converted);
    indexInsert(def, converted, n);
    return true;
}

void RECDEFgetColumnDesc(recdef& def, int n, strxxx& out) { textAttr(def, n, RDFdesc, out); }

void RECDEFsetColumnDesc(recdef& def, int n, const strxxx& text) { setTextAttr(def, n, RDFdesc, text); }

void RECDEFgetColumnType(const recdef* def, int n, fftdesc& out)
{
    out = fftdesc{fftBinary, 0, 0};
    if (!def)
        return;
    if (def->builtin) {
        builtinType(def->builtin, n, out);
        return;
    }
    if (n < 1 || n > rowsOf(def))
        return;
    // The type is packed into one word: subtype in the top byte, type in the next, length in the
    // low 16 bits. For example 0x02060064 is subtype 2, type 6, length 100. A word of 0 stands for
    // a character column with length 0.
    std::uint32_t word = static_cast<std::uint32_t>(longAttr(*def, n, RDFtype));
    if (word == 0) {
        out = fftdesc{fftChar, 0, 0};
        return;
    }
    out.type = static_cast<std::int32_t>((word >> 16) & 0xFF);
    out.subtype = static_cast<std::int16_t>(word >> 24);
    out.length = static_cast<std::int32_t>(word & 0xFFFF);
    // 65535 is a marker, not a length. It becomes RECDEFmaxLength for the types listed in
    // isMaxLengthType and 0 for the others.
    if (out.length == 65535)
        out.length = isMaxLengthType(out.type) ? RECDEFmaxLength : 0;
}

void RECDEFsetColumnType(recdef& def, int n, const fftdesc& type)
{
    if (n < 1 || def.builtin)
        return;
    // Lengths are clamped to 0 to 65535, so anything larger is stored as the marker that
    // RECDEFgetColumnType expands. Type and subtype keep their low 8 bits; a subtype of 300 would
    // read back as 44.
    std::int32_t length = type.length < 0 ? 0 : (type.length > 65535 ? 65535 : type.length);
    std::uint32_t word = static_cast<std::uint32_t>(type.subtype & 0xFF) << 24 |
                         static_cast<std::uint32_t>(type.type & 0xFF) << 16 | static_cast<std::uint32_t>(length);
    setLongAttr(def, n, RDFtype, static_cast<std::int32_t>(word));
}

void RECDEFclearListSubtypes(recdef& def)
{
    for (int n = 1; n <= rowsOf(&def); ++n) {
        fftdesc t;
        RECDEFgetColumnType(&def, n, t);
        if (t.type == fftList && t.subtype != 0) {
            t.subtype = 0;
            RECDEFsetColumnType(def, n, t);
        }
    }
}

int RECDEFgetColumnFlags(const recdef* def, int n)
{
    // A built-in definition or a column that does not exist answers 1, not 0, so a result of 1
    // does not show that the column is there.
    if (!def || def->builtin || n < 1 || n > rowsOf(def))
        return 1;
    return longAttr(*def, n, RDFoptions);
}

void RECDEFsetColumnFlags(recdef& def, int n, int options)
{
    if (n >= 1 && !def.builtin)
        setLongAttr(def, n, RDFoptions, options & 0xFF);
}

void RECDEFgetColumnSourceName(recdef& def, int n, strxxx& out) { textAttr(def, n, RDFsource, out); }

FVALREF* RECDEFgetColumnSource(recdef& def, int n, void* context)
{
    str255 name;
    RECDEFgetColumnSourceName(def, n, name);
    const LSTrefServices& rs = LSTrefServicesGet();
    // Null covers three cases: the column has no source name, no resolving service is installed,
    // or the service itself found nothing.
    if (name.isEmpty() || !rs.resolveName)
        return nullptr;
    return rs.resolveName(context, name);
}

void RECDEFsetColumnSourceName(recdef& def, int n, const strxxx& name) { setTextAttr(def, n, RDFsource, name); }

void RECDEFsetColumnSource(recdef& def, int n, const FVALREF* ref)
{
    str255 name;
    const LSTrefServices& rs = LSTrefServicesGet();
    // A null reference, or one the service reports as null, leaves name empty, and storing that
    // clears the column's source.
    if (ref && rs.name && !(rs.isNull && rs.isNull(*ref)))
        rs.name(*ref, false, name);
    RECDEFsetColumnSourceName(def, n, name);
}

int RECDEFgetColumnAttr(recdef& def, int n, int& flags)
{
    flags = 0;
    if (def.builtin || n < 1 || n > rowsOf(&def))
        return 0;
    // The low 15 bits hold the parameter number and the upper half the flags: 0x00020005 is number
    // 5 with flags 2. Number 0 means the column is not a parameter.
    std::uint32_t word = static_cast<std::uint32_t>(longAttr(def, n, RDFparam));
    flags = static_cast<int>(word >> 16);
    return static_cast<int>(word & 0x7FFF);
}

// Gives column n a parameter number: 0 takes the number away and closes the gap, a negative one
// keeps the present number or picks the next free one, and a positive one is stored as given.
// Columns with flag 2 stay out of this numbering.
void RECDEFsetColumnParam(recdef& def, int n, int number, int flags)
{
    if (n < 1 || def.builtin)
        return;
    int oldFlags = 0;
    int old = RECDEFgetColumnAttr(def, n, oldFlags);
    if (number == old)
        return;
    const int count = rowsOf(&def);
    if (number == 0 && !(oldFlags & 2)) {
        for (int k = 1; k <= count; ++k) {
            if (k == n)
                continue;
            int f = 0;
            int x = RECDEFgetColumnAttr(def, k, f);
            // Here x is above old and old is above 0, so x - 1 is at least 1 and the nested call
            // cannot start another round of closing gaps. With numbers 1, 2 and 3, removing 2
            // turns 3 into 2.
            if (x > old && !(f & 2))
                RECDEFsetColumnParam(def, k, x - 1, f);
        }
        // The nested calls may have raised lastParamColumn, so it is worked out afresh after them.
        // Column n is left out because its own number is still stored at this moment.
        int highest = 0;
        for (int k = 1; k <= count; ++k) {
            int f = 0;
            if (k != n && RECDEFgetColumnAttr(def, k, f) > 0)
                highest = k;
        }
        def.lastParamColumn = static_cast<std::int16_t>(highest);
    }
    if (number < 0) {
        if (old > 0) {
            // Keeping the old number lets a caller change the flags of an existing parameter
            // without knowing its number.
            number = old;
        } else {
            int highest = 0;
            for (int k = 1; k <= count; ++k) {
                int f = 0;
                int x = RECDEFgetColumnAttr(def, k, f);
                if (!(f & 2) && x > highest)
                    highest = x;
            }
            // One above the highest number among columns without flag 2: with 1 and 2 in use the
            // new one is 3, and with none it is 1.
            number = highest + 1;
        }
    }
    if (number > 0 && def.lastParamColumn < n)
        def.lastParamColumn = static_cast<std::int16_t>(n);
    setLongAttr(def, n, RDFparam,
                static_cast<std::int32_t>(static_cast<std::uint32_t>(flags) << 16 | (number & 0x7FFF)));
}

// Recomputes lastParamColumn from the stored numbers. The value is a column position, not a
// parameter number, and 0 means there are no parameters.
void RECDEFfindLastParamColumn(recdef& def)
{
    int highest = 0;
    for (int k = 1; k <= rowsOf(&def); ++k) {
        int f = 0;
        if (RECDEFgetColumnAttr(def, k, f) > 0)
            highest = k;
    }
    def.lastParamColumn = static_cast<std::int16_t>(highest);
}

namespace {

bool hasCalc(recdef& def, int n)
{
    if (def.builtin || n < 1 || n > rowsOf(&def))
        return false;
    fftdesc t;
    RECDEFgetColumnType(&def, n, t);
    // Columns of type fftReference are treated as having no calculation, so the calculation
    // getters return empty for them.
    return t.type != fftReference;
}

bool readTokens(recdef& def, int n, int attr, handle& out, int& kind)
{
    out.setSize(0);
    kind = 0;
    fldvalbuf v;
    valueAttr(def, n, attr, v);
    int itemKind = 0;
    const unsigned char* data = nullptr;
    std::int32_t length = 0;
    // Any other value type, a value without an item and item kind 16 all count as no tokens. The
    // caller then gets false with an empty handle and kind 0, as set at the start.
    if (v.type() != fftFieldRef || !v.getRefItem(itemKind, data, length) || itemKind == 16)
        return false;
    kind = itemKind;
    if (length > 0) {
        if (!out.setSize(length))
            ERRoutOfMemory(moduleTag, __LINE__);
        // The bytes are copied because data points into the local value v, which ends with this
        // function.
        std::memcpy(out.data(), data, static_cast<std::size_t>(length));
    }
    out.setLength(length);
    return true;
}

void writeTokens(recdef& def, int n, int attr, const unsigned char* data, std::int32_t length, int kind)
{
    fldvalbuf v;
    // A nonzero kind is stored even without bytes, so readTokens returns true with length 0 for
    // it. Only length 0 together with kind 0 clears the attribute.
    if (length > 0 || kind != 0)
        v.setRefItem(kind, data, length);
    else
        v.setEmpty(fftFieldRef, 0);
    setAttr(def, n, attr, v);
}

}  // namespace

void RECDEFgetColumnCalc(recdef& def, int n, fldval& out)
{
    out.setEmpty(fftFieldRef, 0);
    if (!hasCalc(def, n))
        return;
    valueAttr(def, n, RDFcalc, out);
    // Detaches the result from the list's row, so later changes to the column do not affect it.
    out.makeOwnCopy();
    if (out.type() != fftFieldRef)
        out.setEmpty(fftFieldRef, 0);
}

bool RECDEFgetColumnData(recdef& def, int n, handle& out, int& kind)
{
    if (!hasCalc(def, n)) {
        out.setSize(0);
        kind = 0;
        return false;
    }
    return readTokens(def, n, RDFcalc, out, kind);
}

void RECDEFsetColumnData(recdef& def, int n, const unsigned char* data, std::int32_t length, int kind)
{
    if (n >= 1 && !def.builtin)
        writeTokens(def, n, RDFcalc, data, length, kind);
}

bool RECDEFgetColumnInit(recdef& def, int n, handle& out, int& kind)
{
    if (def.builtin || n < 1 || n > rowsOf(&def)) {
        out.setSize(0);
        kind = 0;
        return false;
    }
    return readTokens(def, n, RDFinit, out, kind);
}

void RECDEFsetColumnInit(recdef& def, int n, const unsigned char* data, std::int32_t length, int kind)
{
    if (n >= 1 && !def.builtin)
        writeTokens(def, n, RDFinit, data, length, kind);
}

void RECDEFgetColumnClass(recdef& def, int n, strxxx& out, bool whole)
{
    textAttr(def, n, RDFclass, out);
    // Unless the whole text is asked for, a class text containing two backslashes in a row is
    // returned as empty, not shortened.
    if (!whole && out.pos("\\\\", out.tag()) > 0)
        out.set("", out.tag());
}

void RECDEFsetColumnClass(recdef& def, int n, const strxxx& text) { setTextAttr(def, n, RDFclass, text); }

std::int32_t RECDEFgetSqlFlags(recdef& def, int n)
{
    if (def.builtin || n < 1 || n > rowsOf(&def))
        return 0;
    fldvalbuf v;
    valueAttr(def, n, RDFsqlFlags, v);
    return v.isEmpty() ? 0 : v.getLong();
}

void RECDEFsetSqlFlags(recdef& def, int n, std::int32_t word)
{
    if (n < 1 || def.builtin)
        return;
    fldvalbuf v;
    v.setLong(word);
    setAttr(def, n, RDFsqlFlags, v);
}

void RECDEFgetSqlName(recdef& def, int n, strxxx& out) { textAttr(def, n, RDFsqlName, out); }

void RECDEFsetSqlName(recdef& def, int n, const strxxx& text) { setTextAttr(def, n, RDFsqlName, text); }

bool RECDEFisSimpleType(const recdef* def, int n)
{
    fftdesc t;
    RECDEFgetColumnType(def, n, t);
    // Relies on the numeric order of the type constants: everything from fftChar up to fftInteger
    // counts as simple.
    return t.type >= fftChar && t.type <= fftInteger;
}

std::int32_t RECDEFgetColumnSetting(recdef& def, int n)
{
    if (def.builtin || n < 1 || n > rowsOf(&def) || !RECDEFisSimpleType(&def, n))
        return 0;
    // The setting is stored with all bits inverted. Setting 5 stores -6 and reads back as 5, and a
    // stored 0 reads as -1. A column that is missing or not of a simple type gives 0.
    return ~longAttr(def, n, RDFsetting);
}

void RECDEFsetColumnSetting(recdef& def, int n, std::int32_t value)
{
    if (n < 1 || def.builtin || !RECDEFisSimpleType(&def, n))
        return;
    setLongAttr(def, n, RDFsetting, ~value);
}

void RECDEFgetColumnValue(recdef& def, int n, fldval& out)
{
    out.setEmpty(fftChar, 0);
    if (def.builtin || n < 1 || n > rowsOf(&def))
        return;
    valueAttr(def, n, RDFvalue, out);
    // An untyped value and an empty binary one both mean that no value was set, and are returned
    // as an empty character value.
    if (out.type() == fftEmpty || (out.type() == fftBinary && out.isEmpty()))
        out.setEmpty(fftChar, 0);
    else
        out.makeOwnCopy();
}

void RECDEFsetColumnValue(recdef& def, int n, fldval& value)
{
    if (n < 1 || def.builtin)
        return;
    fldvalbuf copy;
    copy.assign(value);
    // Stores from a private copy, because setAttr takes a reference it may modify.
    copy.makeOwnCopy();
    setAttr(def, n, RDFvalue, copy);
}

bool RECDEFisColumnEmpty(recdef& def, int n)
{
    if (n < 1 || n > rowsOf(&def))
        return true;
    str255 name;
    RECDEFgetColumnName(def, n, name);
    return name.isEmpty();
}

void RECDEFclearColumn(recdef& def, int n)
{
    if (def.builtin || n < 1 || n > rowsOf(&def))
        return;
    int flags = 0;
    RECDEFgetColumnAttr(def, n, flags);
    // The parameter number and the name are taken away before the row is blanked. Both steps read
    // the old values from the row, to close the numbering gap and to find the index entry. The row
    // itself stays, so other columns keep their numbers.
    RECDEFsetColumnParam(def, n, 0, flags);
    RECDEFsetColumnName(def, n, str15());
    def.columns->blankRow(n);
    def.changed = 1;
    touched(def);
}

void RECDEFdeleteColumn(recdef& def, int n)
{
    if (def.builtin || n < 1 || n > rowsOf(&def))
        return;
    // Clearing first releases the parameter number and the name while n still refers to this
    // column. A list in row form stops after that, since its one row is not removed.
    RECDEFclearColumn(def, n);
    if (def.columns->isRow())
        return;
    def.columns->deleteRow(n);
    if (def.nameIndex.hasData()) {
        keyarr k(def.nameIndex, 6, nullptr);
        // Columns behind the deleted one move down by one, and their index entries must follow:
        // after deleting column 3, the entry for column 4 has to say 3.
        k.renumber(n + 1, maxStoredColumns, -1);
    }
    def.changed = 1;
    touched(def);
}

void RECDEFclearAll(recdef& def)
{
    if (def.builtin)
        return;
    if (def.columns)
        def.columns->clearAllRows();
    delete def.indexes;
    def.indexes = nullptr;
    def.connections.setSize(0);
    def.nameIndex.setSize(0);
    def.lastParamColumn = 0;
    def.changed = 1;
    touched(def);
}

void RECDEFcopyColumn(recdef& def, int n, recdef* source, int sourceColumn)
{
    if (n < 1 || def.builtin)
        return;
    // An unusable source clears the target column instead of leaving it as it was.
    if (!source || sourceColumn < 1 || sourceColumn > rowsOf(source) || source->builtin) {
        RECDEFclearColumn(def, n);
        return;
    }
    grow(def, n);
    str255 old, now;
    RECDEFgetColumnName(def, n, old);
    def.columns->copyRow(n, *source->columns, sourceColumn);
    RECDEFgetColumnName(def, n, now);
    // The index holds names and numbers only, so it needs an update just when the copied row
    // brought a different name.
    if (old.compare(now) != 0) {
        indexRemove(def, old, n);
        indexInsert(def, now, n);
    }
    def.changed = 1;
    touched(def);
}

// map[g - 1] names the old column for new column g. With map 2, 0, 1 the new first column is the
// old second, the new second is blank and the new third is the old first. Old columns not in the
// map are lost, and the old list must live until the copying is done.
void RECDEFreorderColumns(recdef& def, int count, const std::int16_t* map)
{
    if (def.builtin || count < 0)
        return;
    qlist* old = def.columns;
    const int oldCount = rowsOf(&def);
    qlist* now = newColumnList();
    if (count > 0 && now->setRowCount(count, false) != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    for (int g = 1; g <= count; ++g)
        if (old && map[g - 1] >= 1 && map[g - 1] <= oldCount)
            now->copyRow(g, *old, map[g - 1]);
    delete old;
    def.columns = now;
    def.nameIndex.setSize(0);
    def.changed = 1;
    touched(def);
}

// ---- lookup ------------------------------------------------------------------------------------------

void RECDEFbuildNameIndex(recdef& def)
{
    // Starts from a fresh block and adds the columns in order. Since this sets changed and renews
    // the stamp, a plain lookup that triggers a rebuild marks the definition as changed too.
    KEYARRnewBlock(def.nameIndex, RECDEFnameIndexKind);
    RECDEFnameIndex k(def);
    for (int n = 1; n <= rowsOf(&def); ++n) {
        str255 name;
        RECDEFgetColumnName(def, n, name);
        k.add(name, n);
    }
    def.changed = 1;
    touched(def);
}

bool RECDEFfindColumn(recdef& def, const strxxx& name, int& number, bool ignoreCase)
{
    // An empty name returns false without touching number, unlike a failed search in a built-in
    // definition, which sets it to 0.
    if (name.isEmpty())
        return false;
    if (def.builtin) {
        for (int n = 1; n <= rowsOf(&def); ++n) {
            str15 own;
            RECDEFgetColumnName(def, n, own);
            if (own.compare(name, ignoreCase) == 0) {
                number = n;
                return true;
            }
        }
        number = 0;
        return false;
    }
    // The block is checked before each search, so a missing or unusable index is rebuilt here and
    // other functions may simply discard it.
    if (!KEYARRcheck(def.nameIndex, RECDEFnameKeyLength, RECDEFnameIndexKind))
        RECDEFbuildNameIndex(def);
    return RECDEFnameIndex(def).find(name, number, ignoreCase);
}

// Meant for repeated calls: the search begins after number, so start with 0 and pass the last hit
// back in. When nothing more matches, number returns to 0. Without whole, name is a prefix, and an
// empty one matches every column.
bool RECDEFmatchColumn(recdef& def, const strxxx& name, int& number, bool ignoreCase, bool whole)
{
    for (int n = number + 1; n <= rowsOf(&def); ++n) {
        str255 own;
        RECDEFgetColumnName(def, n, own);
        bool match;
        if (whole)
            match = own.length() == name.length() && own.compare(name, ignoreCase) == 0;
        else
            match = name.isEmpty() ||
                    (own.length() >= name.length() && own.comparePrefix(name, name.length(), ignoreCase) == 0);
        if (match) {
            number = n;
            return true;
        }
    }
    number = 0;
    return false;
}

// ---- indexes -------------------------------------------------------------------------------------------

void RECDEFgetIndexName(recdef& def, int i, strxxx& out) { indexText(def, i, RDIname, out); }

void RECDEFsetIndexName(recdef& def, int i, const strxxx& text) { setIndexText(def, i, RDIname, text); }

void RECDEFgetIndexDesc(recdef& def, int i, strxxx& out) { indexText(def, i, RDIdesc, out); }

void RECDEFsetIndexDesc(recdef& def, int i, const strxxx& text) { setIndexText(def, i, RDIdesc, text); }

int RECDEFgetIndexOption(recdef& def, int i)
{
    keyList k;
    readKeys(def, i, k);
    return k.parts > 0 ? k.bytes[1] : 0;
}

void RECDEFsetIndexOption(recdef& def, int i, int option)
{
    if (i < 1)
        return;
    keyList k;
    readKeys(def, i, k);
    k.bytes[1] = static_cast<unsigned char>(option);
    // An option is reported only for an index with at least one part, so an index without parts is
    // given one with all bytes zero to carry it.
    if (k.parts == 0)
        k.parts = 1;
    writeKeys(def, i, k);
}

int RECDEFindexPartCount(recdef& def, int i)
{
    keyList k;
    readKeys(def, i, k);
    return k.parts;
}

void RECDEFgetKey(recdef& def, int i, RECDEFkeyPart& part, int& option)
{
    part = RECDEFkeyPart{};
    option = 0;
    keyList k;
    readKeys(def, i, k);
    if (k.parts == 0)
        return;
    partOf(k, 1, part);
    option = k.bytes[1];
}

void RECDEFgetKeyPart(recdef& def, int i, int p, RECDEFkeyPart& part)
{
    part = RECDEFkeyPart{};
    keyList k;
    readKeys(def, i, k);
    if (p >= 1 && p <= k.parts)
        partOf(k, p, part);
}

// Starts from an empty key list and does not read the stored one, so parts 2 and up of an existing
// index are dropped.
void RECDEFputKey(recdef& def, int i, const RECDEFkeyPart& part, int option)
{
    if (i < 1)
        return;
    keyList k;
    k.bytes[1] = static_cast<unsigned char>(option);
    k.parts = 1;
    putPart(k, 1, part);
    writeKeys(def, i, k);
}

void RECDEFsetKeyPart(recdef& def, int i, int p, const RECDEFkeyPart& part)
{
    if (i < 1 || p < 1 || p > 9)
        return;
    keyList k;
    readKeys(def, i, k);
    // Setting part 3 of an index with one part raises the count to 3. In a list written by
    // writeKeys the skipped part 2 is then all zero, with column 0.
    if (k.parts < p)
        k.parts = p;
    putPart(k, p, part);
    writeKeys(def, i, k);
}

void RECDEFaddKeyPart(recdef& def, int i, const RECDEFkeyPart& part)
{
    if (i < 1)
        return;
    keyList k;
    readKeys(def, i, k);
    // A tenth part is ignored without any report, because the buffer has room for nine.
    if (k.parts >= 9)
        return;
    ++k.parts;
    putPart(k, k.parts, part);
    writeKeys(def, i, k);
}

void RECDEFdeleteKeyPart(recdef& def, int i, int p)
{
    keyList k;
    readKeys(def, i, k);
    if (p < 1 || p > k.parts)
        return;
    // Closes the gap and clears the freed place. Deleting part 1 of 3 moves 12 bytes from offset
    // 10 to 4 and zeroes the six bytes from 16. The areas overlap, hence memmove.
    std::memmove(k.bytes + 4 + 6 * (p - 1), k.bytes + 4 + 6 * p, static_cast<std::size_t>(6 * (k.parts - p)));
    std::memset(k.bytes + 4 + 6 * (k.parts - 1), 0, 6);
    --k.parts;
    writeKeys(def, i, k);
}

void RECDEFdeleteIndex(recdef& def, int i)
{
    if (def.indexes && def.indexes->deleteRow(i) == 0) {
        def.changed = 1;
        touched(def);
    }
}

void RECDEFdropIndexes(recdef& def)
{
    delete def.indexes;
    def.indexes = nullptr;
    def.changed = 1;
    touched(def);
}

int RECDEFfindIndexForColumn(recdef& def, int column)
{
    for (int i = 1; i <= RECDEFindexCount(&def); ++i) {
        keyList k;
        readKeys(def, i, k);
        // Looks at the first part only: a column used as a later part is not found. The lowest
        // matching index wins, and 0 means none.
        if (k.parts > 0 && BYTEgetShortBE(k.bytes + 4) == column)
            return i;
    }
    return 0;
}

// ---- connection names ------------------------------------------------------------------------------------

namespace {

// The offset of the entry for name, or -1.
std::int32_t findConnection(const recdef& def, const strxxx& name)
{
    const handle& h = def.connections;
    if (!h.hasData())
        return -1;
    const unsigned char* p = h.data();
    // Entries follow four leading bytes, each a length byte and its characters. A two-character
    // name at offset 4 takes 3 bytes, so the next entry is at 7. A zero length or an entry running
    // past the block ends the walk.
    std::int32_t at = 4;
    while (at < h.length()) {
        int n = p[at];
        if (n == 0 || at + 1 + n > h.length())
            break;
        if (n == name.length() &&
            CHRSETcompare(STRtagInternal, p + at + 1, n, STRtagInternal, name.chars(), n, false) == 0)
            return at;
        at += 1 + n;
    }
    return -1;
}

}  // namespace

void RECDEFsetConnection(recdef& def, const strxxx& name, bool add)
{
    str255 internal;
    internal = name;
    internal.convertCharset(STRtagInternal);
    if (internal.isEmpty())
        return;
    std::int32_t at = findConnection(def, internal);
    handle& h = def.connections;
    if (add) {
        // Names are kept once, so adding one that is present changes nothing, not even the stamp.
        if (at >= 0)
            return;
        std::int32_t used = h.hasData() ? h.length() : 0;
        if (used < 4)
            used = 4;
        if (!h.setSize(used + 1 + internal.length()))
            ERRoutOfMemory(moduleTag, __LINE__);
        if (!h.hasData() || h.length() < 4)
            std::memset(h.data(), 0, 4);
        h.data()[used] = static_cast<unsigned char>(internal.length());
        std::memcpy(h.data() + used + 1, internal.chars(), static_cast<std::size_t>(internal.length()));
        h.setLength(used + 1 + internal.length());
        def.changed = 1;
        touched(def);
        return;
    }
    if (at < 0)
        return;
    // The length must be read before the move, which overwrites this byte with the following
    // entry.
    int n = h.data()[at];
    std::memmove(h.data() + at, h.data() + at + 1 + n, static_cast<std::size_t>(h.length() - at - 1 - n));
    h.setLength(h.length() - 1 - n);
    // With just the four leading bytes left there are no names, so the block is given up and takes
    // no space in the stored form.
    if (h.length() <= 4)
        h.setSize(0);
    def.changed = 1;
    touched(def);
}

// Steps through the names by ordinal: pass 0 for the first, then the number that came back. With
// number 1 the second entry is returned and number becomes 2; at the end it goes back to 0 with
// false. Removing a name between calls shifts the ordinals of those behind it.
bool RECDEFnextConnection(recdef& def, int& number, strxxx& out)
{
    const handle& h = def.connections;
    std::int32_t at = 4;
    int ordinal = 0;
    while (h.hasData() && at < h.length()) {
        int n = h.data()[at];
        if (n == 0 || at + 1 + n > h.length())
            break;
        if (++ordinal > number) {
            out.set(h.data() + at + 1, n, STRtagInternal);
            number = ordinal;
            return true;
        }
        at += 1 + n;
    }
    number = 0;
    return false;
}

void RECDEFclearConnections(recdef& def)
{
    def.connections.setSize(0);
    def.changed = 1;
    touched(def);
}

// ---- stored form -------------------------------------------------------------------------------------------

namespace {

std::int32_t listPart(qlist* l)
{
    // An absent or empty list takes no bytes at all. A list in row form is written even if its row
    // count is 0.
    if (!l || (l->rowCount() == 0 && !l->isRow()))
        return 0;
    return l->packedSize(true);
}

}  // namespace

// Must add up the same parts under the same conditions as RECDEFwrite, because that function takes
// no buffer size and fills exactly this many bytes.
std::int32_t RECDEFstoredSize(recdef& def)
{
    std::int32_t columns = listPart(def.columns);
    std::int32_t indexes = listPart(def.indexes);
    std::int32_t connections = def.connections.hasData() ? def.connections.length() : 0;
    std::int32_t names = rowsOf(&def) > 0 && def.nameIndex.hasData() ? def.nameIndex.length() : 0;
    return storedHeader + columns + indexes + connections + names;
}

void RECDEFwrite(recdef& def, unsigned char* out)
{
    std::int32_t columns = listPart(def.columns);
    std::int32_t indexes = listPart(def.indexes);
    std::int32_t connections = def.connections.hasData() ? def.connections.length() : 0;
    std::int32_t names = rowsOf(&def) > 0 && def.nameIndex.hasData() ? def.nameIndex.length() : 0;
    // The offsets count from the start of the data. With 100 bytes of columns, 40 of indexes, no
    // connections and 30 of names they are 126, 166 and 166, and the total is 196. Equal
    // neighbouring offsets mean an empty part.
    const std::int32_t indexAt = storedHeader + columns;
    const std::int32_t connectionsAt = indexAt + indexes;
    const std::int32_t namesAt = connectionsAt + connections;
    const std::int32_t total = namesAt + names;
    std::memset(out, 0, storedHeader);
    out[0] = 0x81;
    BYTEputShortBE(storedHeader, out + 2);
    BYTEputLongBE(static_cast<std::uint32_t>(indexAt), out + 4);
    BYTEputLongBE(static_cast<std::uint32_t>(connectionsAt), out + 8);
    BYTEputLongBE(static_cast<std::uint32_t>(total), out + 12);
    BYTEputShortBE(static_cast<std::uint16_t>(def.lastParamColumn), out + 16);
    BYTEputLongBE(static_cast<std::uint32_t>(namesAt), out + 18);
    BYTEputLongBE(static_cast<std::uint32_t>(def.ownerValue), out + 22);
    if (columns > 0)
        def.columns->packInto(out + storedHeader, true);
    if (indexes > 0)
        def.indexes->packInto(out + indexAt, true);
    if (connections > 0)
        std::memcpy(out + connectionsAt, def.connections.data(), static_cast<std::size_t>(connections));
    if (names > 0)
        std::memcpy(out + namesAt, def.nameIndex.data(), static_cast<std::size_t>(names));
}

namespace {

// A list part of a stored definition, given its built-in row definition.
qlist* readListPart(const unsigned char* bytes, std::int32_t length, recdef* rowDef, int& error)
{
    // The parts are written without a definition of their own; one that
    // carries one is not ours (and would let definitions nest without end).
    if (length >= 8 && BYTEgetLongBE(bytes + 4) != BYTEgetShortBE(bytes + 2)) {
        runtimeError("dmrecdef", 3, 0);
        error = 1;
        return nullptr;
    }
    qlist* l = qlist::qlistFromData(bytes, length, false, nullptr, error);
    // Only plain lists with at most maxStoredColumns rows are accepted. The check applies to the
    // index list as well as to the columns.
    if (error == 0 && (l->getKind() != LSTstandard || l->rowCount() > maxStoredColumns)) {
        runtimeError("dmrecdef", 3, 0);
        error = 1;
    }
    if (error != 0) {
        delete l;
        return nullptr;
    }
    // The row definition is the shared built-in one, attached only after the list has passed the
    // checks.
    l->setRecordDefinition(rowDef, false, false, true);
    return l;
}

void readConnections(recdef& def, const unsigned char* bytes, std::int32_t length)
{
    // Fewer than 5 bytes cannot hold the four leading bytes and an entry, so the definition is
    // left without connections.
    if (length < 5)
        return;
    if (!def.connections.setSize(length))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(def.connections.data(), bytes, static_cast<std::size_t>(length));
    def.connections.setLength(length);
    std::int32_t at = 4;
    while (at < length) {
        int n = bytes[at];
        if (n == 0 || at + 1 + n > length) {
            // A zero length ends the list; an entry that runs past the part is cut with it.
            if (at == 4)
                def.connections.setSize(0);
            else
                def.connections.setLength(at);
            return;
        }
        at += 1 + n;
    }
}

}  // namespace

// Always returns a definition that the caller owns, even after an error; error tells whether it
// was read or is just an empty one. Bad data is reported as a runtime error on the way.
recdef* RECDEFread(const unsigned char* bytes, std::int32_t length, int& error)
{
    error = 0;
    recdef* def = RECDEFinit(error);
    // Throws away whatever was read so far and puts an empty column list in its place, so the
    // caller never sees half a definition.
    auto refuse = [&](int code, int number) {
        runtimeError("dmrecdef", code, number);
        RECDEFfree(*def);
        def->columns = newColumnList();
        error = 1;
        return def;
    };
    if (!bytes || length <= 3)
        return refuse(1, length < 0 ? 0 : length);
    if (bytes[0] != 0x81)
        return refuse(2, bytes[0]);
    const std::int32_t headerLength = BYTEgetShortBE(bytes + 2);
    if (headerLength > length)
        return refuse(3, 0);
    // Headers shorter than storedHeader are accepted: a field that does not fit completely reads
    // as 0. The 64-bit result lets the offsets be compared before they are narrowed.
    auto field32 = [&](int offset) -> std::int64_t {
        return headerLength >= offset + 4 ? static_cast<std::int32_t>(BYTEgetLongBE(bytes + offset)) : 0;
    };
    // A shorter header has no room for the field at 22, and the owner value is then taken from
    // byte 1.
    def->ownerValue = headerLength < storedHeader ? bytes[1] : static_cast<std::int32_t>(field32(22));
    def->lastParamColumn = headerLength >= 18 ? static_cast<std::int16_t>(BYTEgetShortBE(bytes + 16)) : 0;
    const std::int64_t indexAt = field32(4);
    const std::int64_t connectionsAt = field32(8);
    const std::int64_t total = field32(12);
    std::int64_t namesAt = field32(18);
    // No offset for the names means no names part; using total makes its length 0 and keeps the
    // order check below valid.
    if (namesAt == 0)
        namesAt = total;
    // Every part must lie inside the data, in order.
    if (indexAt < headerLength || connectionsAt < indexAt || namesAt < connectionsAt || total < namesAt ||
        total > length)
        return refuse(3, 0);
    const std::int32_t h = headerLength;
    const auto ia = static_cast<std::int32_t>(indexAt), ca = static_cast<std::int32_t>(connectionsAt),
               na = static_cast<std::int32_t>(namesAt), t = static_cast<std::int32_t>(total);
    if (ia > h) {
        qlist* l = readListPart(bytes + h, ia - h, RECDEFcolumnRowDef(), error);
        if (!l) {
            // readListPart has already reported the problem and set error, so this only empties
            // the definition. A failure in the indexes further down discards the columns as well.
            RECDEFfree(*def);
            def->columns = newColumnList();
            return def;
        }
        delete def->columns;
        def->columns = l;
    }
    if (ca > ia) {
        qlist* l = readListPart(bytes + ia, ca - ia, RECDEFindexRowDef(), error);
        if (!l) {
            RECDEFfree(*def);
            def->columns = newColumnList();
            return def;
        }
        def->indexes = l;
    }
    readConnections(*def, bytes + ca, na - ca);
    if (t > na && rowsOf(def) > 0) {
        if (!def->nameIndex.setSize(t - na))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(def->nameIndex.data(), bytes + na, static_cast<std::size_t>(t - na));
        def->nameIndex.setLength(t - na);
        // The stored index is only a cache, so one that fails the check is dropped without an
        // error and rebuilt on the next search by name.
        if (!KEYARRcheck(def->nameIndex, 6, 1))
            def->nameIndex.setSize(0);
    }
    // Reading leaves the definition unchanged with respect to its stored form, so the mark is
    // cleared last.
    def->changed = 0;
    return def;
}
