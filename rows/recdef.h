// recdef: the record definition. It describes the columns of a record (a file
// class, a list or row, a record buffer, a table, a search class, a group of
// variables): a number from 1, a name, a type word and further attributes per
// column, the indexes of a file class, a list of connected file class names
// and a name index for fast lookup by name.
//
// A definition is itself two lists: a column list with one row per column (13
// attributes, "RDF1".."RDF13") and, once an index is written, an index list with
// one row per index (3 attributes, "RDI1".."RDI3"). Their rows are described by
// two built-in definitions made on first need, so the whole structure is
// self-describing and is stored through the serialised list form.
//
// Stored form (big-endian; offsets from the first byte):
//   0 format 0x81, 1 zero (owner value in headers shorter than 26 bytes),
//   2 header length 26, 4 index list offset, 8 connection names offset,
//   12 total length, 16 last parameter column (16-bit), 18 name index offset,
//   22 owner value; then the column list, the index list (serialised lists
//   without their definitions), the connection names block (4 zero bytes,
//   then length-prefixed names) and the name index block (keyarr.h, key
//   length 6, kind 1). Reading checks every offset and length against the data.
//
// Every change sets the changed flag; the owner clears it after storing.
// Running out of memory is fatal error 1109 (source "DMRECDEF").
#pragma once

#include <cstdint>

#include "core/memory.h"

class qlist;
class strxxx;
class fldval;
class klinktab;
struct FVALREF;
struct DMkeyDesc;

// A column type: the type code, its subtype and the length.
struct fftdesc {
    std::int32_t type = 28;
    std::int16_t subtype = 0;
    std::int32_t length = 0;
};

// The maximum length that a stored length of 65535 stands for.
inline constexpr std::int32_t RECDEFmaxLength = 100000000;
inline constexpr int RECDEFmaxColumns = 400;

// Column attributes (the columns of a column-list row).
enum : int {
    RDFtype = 1,
    RDFname,
    RDFdesc,
    RDFoptions,
    RDFsource,
    RDFparam,
    RDFinit,
    RDFcalc,
    RDFclass,
    RDFsqlFlags,
    RDFsqlName,
    RDFsetting,
    RDFvalue,
    RDFcount = 13,
};
enum : int { RDIkeys = 1, RDIname, RDIdesc, RDIcount = 3 };

// A number no definition had before: a definition takes one when it is made and again at every
// change, so that what is worked out from it can be kept while its number stands.
std::uint64_t RECDEFnewStamp();

class recdef {
public:
    recdef() = default;
    ~recdef();
    recdef(const recdef&) = delete;
    recdef& operator=(const recdef&) = delete;

    qlist* columns = nullptr;  // owned; row n describes column n
    qlist* indexes = nullptr;  // owned, or none
    handle connections;        // connection names, or empty
    handle nameIndex;          // sorted key array of the names, or empty
    std::int16_t lastParamColumn = 0;
    std::uint8_t changed = 0;
    std::int32_t ownerValue = 0;
    std::uint8_t builtin = 0;  // 1 the column-row definition, 2 the index-row definition
    std::uint64_t stamp = RECDEFnewStamp();
};

// ---- life cycle ------------------------------------------------------------------------------
// An empty definition (0 columns); 1109 in error when the built-ins cannot be made.
recdef* RECDEFinit(int& error);
recdef* RECDEFinitFrom(const recdef& source, int& error);
int RECDEFcopy(recdef& def, const recdef& source);
int RECDEFsetColumnList(recdef& def, const qlist* list);
void RECDEFfree(recdef& def);
// Frees and deletes (null is ignored).
void RECDEFdelete(recdef* def);
// A new definition from its stored form; null with error 1 on malformed data.
recdef* RECDEFread(const unsigned char* bytes, std::int32_t length, int& error);
std::int32_t RECDEFstoredSize(recdef& def);
void RECDEFwrite(recdef& def, unsigned char* buffer);
// The built-in definitions (made on first use).
recdef* RECDEFcolumnRowDef();
recdef* RECDEFindexRowDef();

// ---- columns ---------------------------------------------------------------------------------
int RECDEFcolumnCount(const recdef* def);
int RECDEFindexCount(const recdef* def);
void RECDEFgetColumnName(recdef& def, int n, strxxx& out);
// False when the name does not convert whole to the internal set.
bool RECDEFsetColumnName(recdef& def, int n, const strxxx& name);
void RECDEFgetColumnDesc(recdef& def, int n, strxxx& out);
void RECDEFsetColumnDesc(recdef& def, int n, const strxxx& text);
void RECDEFgetColumnType(const recdef* def, int n, fftdesc& out);
void RECDEFsetColumnType(recdef& def, int n, const fftdesc& type);
void RECDEFclearListSubtypes(recdef& def);
int RECDEFgetColumnFlags(const recdef* def, int n);
void RECDEFsetColumnFlags(recdef& def, int n, int options);
// The stored source name of column n (attribute 5).
void RECDEFgetColumnSourceName(recdef& def, int n, strxxx& out);
// Resolves the stored source name in a method context; null when it names nothing.
FVALREF* RECDEFgetColumnSource(recdef& def, int n, void* context);
void RECDEFsetColumnSourceName(recdef& def, int n, const strxxx& name);
void RECDEFsetColumnSource(recdef& def, int n, const FVALREF* ref);
int RECDEFgetColumnAttr(recdef& def, int n, int& flags);
void RECDEFsetColumnParam(recdef& def, int n, int number, int flags);
void RECDEFfindLastParamColumn(recdef& def);
void RECDEFgetColumnCalc(recdef& def, int n, fldval& out);
bool RECDEFgetColumnData(recdef& def, int n, handle& out, int& kind);
void RECDEFsetColumnData(recdef& def, int n, const unsigned char* data, std::int32_t length, int kind);
bool RECDEFgetColumnInit(recdef& def, int n, handle& out, int& kind);
void RECDEFsetColumnInit(recdef& def, int n, const unsigned char* data, std::int32_t length, int kind);
void RECDEFgetColumnClass(recdef& def, int n, strxxx& out, bool whole);
void RECDEFsetColumnClass(recdef& def, int n, const strxxx& text);
std::int32_t RECDEFgetSqlFlags(recdef& def, int n);
void RECDEFsetSqlFlags(recdef& def, int n, std::int32_t word);
void RECDEFgetSqlName(recdef& def, int n, strxxx& out);
void RECDEFsetSqlName(recdef& def, int n, const strxxx& text);
std::int32_t RECDEFgetColumnSetting(recdef& def, int n);
void RECDEFsetColumnSetting(recdef& def, int n, std::int32_t value);
void RECDEFgetColumnValue(recdef& def, int n, fldval& out);
void RECDEFsetColumnValue(recdef& def, int n, fldval& value);
// The names the variable definition items use for the same attributes: the number kept with a
// column (attribute 12), its stored data 7 (the initial calculation) and its value (attribute 13).
inline std::int32_t RECDEFgetColumnNumber(recdef& def, int n) { return RECDEFgetColumnSetting(def, n); }
inline void RECDEFsetColumnNumber(recdef& def, int n, std::int32_t value) { RECDEFsetColumnSetting(def, n, value); }
inline bool RECDEFgetColumnData7(recdef& def, int n, handle& out, int& kind) { return RECDEFgetColumnInit(def, n, out, kind); }
inline void RECDEFvalueOf(recdef& def, int n, fldval& out) { RECDEFgetColumnValue(def, n, out); }
inline void RECDEFsetValue(recdef& def, int n, fldval& value) { RECDEFsetColumnValue(def, n, value); }
bool RECDEFisColumnEmpty(recdef& def, int n);
void RECDEFclearColumn(recdef& def, int n);
void RECDEFdeleteColumn(recdef& def, int n);
void RECDEFclearAll(recdef& def);
void RECDEFcopyColumn(recdef& def, int n, recdef* source, int sourceColumn);
void RECDEFreorderColumns(recdef& def, int count, const std::int16_t* map);
bool RECDEFisSimpleType(const recdef* def, int n);

// ---- lookup ----------------------------------------------------------------------------------
bool RECDEFfindColumn(recdef& def, const strxxx& name, int& number, bool ignoreCase);
bool RECDEFmatchColumn(recdef& def, const strxxx& name, int& number, bool ignoreCase, bool whole);
void RECDEFbuildNameIndex(recdef& def);

// ---- indexes ---------------------------------------------------------------------------------
void RECDEFgetIndexName(recdef& def, int i, strxxx& out);
void RECDEFsetIndexName(recdef& def, int i, const strxxx& text);
void RECDEFgetIndexDesc(recdef& def, int i, strxxx& out);
void RECDEFsetIndexDesc(recdef& def, int i, const strxxx& text);
int RECDEFgetIndexOption(recdef& def, int i);
void RECDEFsetIndexOption(recdef& def, int i, int option);
int RECDEFindexPartCount(recdef& def, int i);
struct RECDEFkeyPart {
    int column = 0;
    int characters = 0;
    int skip = 0;
    int first = 0;
    int second = 0;
};
// The first part and the option byte; all 0 when the key list has no parts.
void RECDEFgetKey(recdef& def, int i, RECDEFkeyPart& part, int& option);
void RECDEFgetKeyPart(recdef& def, int i, int k, RECDEFkeyPart& part);
void RECDEFputKey(recdef& def, int i, const RECDEFkeyPart& part, int option);
void RECDEFsetKeyPart(recdef& def, int i, int k, const RECDEFkeyPart& part);
void RECDEFaddKeyPart(recdef& def, int i, const RECDEFkeyPart& part);
void RECDEFdeleteKeyPart(recdef& def, int i, int k);
void RECDEFdeleteIndex(recdef& def, int i);
void RECDEFdropIndexes(recdef& def);
int RECDEFfindIndexForColumn(recdef& def, int column);

// ---- connection names ------------------------------------------------------------------------
void RECDEFsetConnection(recdef& def, const strxxx& name, bool add);
bool RECDEFnextConnection(recdef& def, int& number, strxxx& out);
void RECDEFclearConnections(recdef& def);
