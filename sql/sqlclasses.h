// The class formats of SQL classes: schema classes (kind 9, one server table and its columns),
// query classes (kind 12, lines that take columns, whole schemas or expressions under an alias)
// and table classes (kind 10, a method-bearing class that names its schema or query class).
//
// Stored form. Slot 3 of the class record is the header record (a record of numbered fields, in
// the byte form sqlclasses.cpp describes):
//   1 the header version (1 once initialised), 2 the next line id (schemas and queries: 32001
//   after initialisation, one more for every line added; table classes: the name of their SQL
//   class), 3 the server table name (schemas) or the extra SQL text (queries), 4 the schema's
//   table-instance switch, stored inverted (0: lists made from the schema get a table instance).
// Slot 4 is the line list: column 1 the line id, 2 the line name (a schema column's name, a query
// line's id as decimal text), 5 the line's definition record (the same byte form), 9 the line
// value.
//   Schema column definition: 1 type, 2 subtype (normalised on every store), 3 description,
//   4 flags (bit 0 primary key, bit 2 nulls allowed), 6 class name (list, row and object
//   columns), 7 maximum length (character columns only; 0 reads as 100000000).
//   Query line definition: 1 schema class name, 2 column name or expression (empty: every
//   column of the schema), 3 alias, 4 description.
//
// Line ids start at 32001 and are never given twice, so one integer names a line either by its
// number (1 to 32000) or by its id. The first format built for a class that was never
// initialised sets the header up and saves the class at once.
//
// Nothing read from a class record is trusted: missing fields read as 0 or empty, a line number
// outside the list reads empty values and never grows the list (only the line operations that
// say so grow it).
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"
#include "library/classformat.h"
#include "library/instfmt.h"

class fldval;
class crb;
class notationparams;
struct fftdesc;
class qlist;
class tqappfile;

inline constexpr int SQLkindSchema = 9;
inline constexpr int SQLkindTable = 10;
inline constexpr int SQLkindQuery = 12;

inline constexpr int32_t SCTABfirstLineId = 32001;
inline constexpr int32_t SCTABmaxLines = 32000;
inline constexpr int32_t SCTABmaxLength = 100000000;

// Header fields.
enum : int { SCTABhdrVersion = 1, SCTABhdrNextId = 2, SCTABhdrText = 3, SCTABhdrNoTableInstance = 4 };
// The line list's definition column.
inline constexpr int SCTABlineDefinition = 5;
// Schema column definition fields.
enum : int {
    SCTABcolType = 1,
    SCTABcolSubtype = 2,
    SCTABcolDescription = 3,
    SCTABcolFlags = 4,
    SCTABcolClassName = 6,
    SCTABcolLength = 7,
};
enum : int32_t { SCTABflagPrimaryKey = 0x01, SCTABflagNulls = 0x04 };
// Query line definition fields.
enum : int { QUERYschema = 1, QUERYcolumn = 2, QUERYalias = 3, QUERYdescription = 4 };

// Errors.
inline constexpr int SCTABerrEmptyName = 1294;
inline constexpr int SCTABerrDuplicateName = 1295;
inline constexpr int QUERYerrEmptySchema = 1296;
inline constexpr int QUERYerrDuplicatePair = 1297;
inline constexpr int SCTABerrTooManyLines = 8187;

// Notation ids the formats answer.
enum : int {
    SCTABpropName = 1,
    SCTABpropDescription = 2,
    SCTABpropCopy = 9,
    SCTABpropIsLine = 10,
    SCTABpropServerTable = 364,
    SCTABpropPrimaryKey = 368,
    SCTABpropOrder = 440,
    SCTABpropNulls = 603,
    SCTABpropType = 630,
    SCTABpropSubtype = 631,
    SCTABpropLength = 632,
    SCTABpropLineValue = 1091,
    SCTABpropTableInstance = 1160,
    QUERYpropExtraText = 136,
    QUERYpropSchema = 137,
    QUERYpropColumn = 138,
    QUERYpropAlias = 139,
    TABLEpropSqlClass = 371,
};

// The common base of schema and query formats: the line list and the current line.
class sctabbasefmt : public APPFMT {
public:
    // The class of a library; a new record of the kind when library and number are none (kind
    // given). error gets 0 or the error (1273 without a class record).
    sctabbasefmt(tqappfile* library, int32_t number, int kind, int& error);
    // A record the caller supplies (owned when asked).
    sctabbasefmt(crb* record, bool owns, tqappfile* context, int& error);

    bool lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                      fldval& result) override;

    // ---- lines (all but the count work on the current line)
    int32_t SCTABlineCount();
    bool SCTABnextLine();
    // Makes line n current, growing the list with empty lines up to n; n outside 1..32000 leaves
    // no current line. Whether a line is current.
    bool SCTABsetLineCount(int32_t n);
    // n in 1..count selects that line, any other value the line whose id is n.
    bool SCTABselectLine(int32_t n);
    bool SCTABfindLineByName(const strxxx& name);
    void SCTABdeleteLine();
    // Moves the current line to position n (1..count), which becomes current; false otherwise.
    bool SCTABmoveLine(int32_t n);
    void SCTABlineName(strxxx& out);
    int32_t SCTABlineIdent();
    int32_t currentLine() const { return current_; }
    void setCurrentLine(int32_t n) { current_ = n >= 1 && n <= SCTABlineCount() ? n : 0; }

    int32_t headerLong(int field);
    void setHeaderLong(int field, int32_t value);
    void headerText(int field, strxxx& out);
    void setHeaderText(int field, const strxxx& text);
    void headerValue(int field, fldval& out);
    void setHeaderValue(int field, const fldval& value);

    // Fields of the current line's definition record (empty without a current line).
    int32_t defLong(int field);
    void setDefLong(int field, int32_t value);
    void defText(int field, strxxx& out);
    void setDefText(int field, const strxxx& text);
    void defValue(int field, fldval& out);
    void setDefValue(int field, const fldval& value);

protected:
    // Steps shared by the adds: a new row at the current line's place (appended when none) with
    // the next id; 0 or the error.
    int insertLine();
    qlist* lines(bool create);
    void changed();

    int32_t current_ = 0;

private:
    void initialise(int& error);
};

class sctabfmt : public sctabbasefmt {
public:
    sctabfmt(tqappfile* library, int32_t number, int& error) : sctabbasefmt(library, number, SQLkindSchema, error) {}
    sctabfmt(crb* record, bool owns, tqappfile* context, int& error) : sctabbasefmt(record, owns, context, error) {}

    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result) override;
    bool lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                      fldval& result) override;

    // 0, 1294 (empty name) or 1295 (a line has the name: it becomes current), or the list's
    // error; the new line is current.
    int addColumn(const strxxx& name, int type, int subtype, const fldval* description, bool primaryKey, bool nulls,
                  int32_t length);
    int setName(const strxxx& name);
    int type();
    int subtype();
    void setType(int type, int subtype);
    int32_t getLength();
    void setLength(int32_t n);
    bool primaryKey();
    void setPrimaryKey(bool on);
    bool nulls();
    void setNulls(bool on);
    void className(strxxx& out) { defText(SCTABcolClassName, out); }
    void setClassName(const strxxx& text) { setDefText(SCTABcolClassName, text); }
    void description(fldval& out) { defValue(SCTABcolDescription, out); }
    void setDescription(const fldval& value) { setDefValue(SCTABcolDescription, value); }
    // Copies the other format's current line into this one's: 0, or the error of the name.
    int copyColumnFrom(sctabfmt& other);
    // The current line's type; its type properties (630, 631, 632) read, assigned, asked whether
    // they may be assigned or for their choices (sqllines.cpp).
    fftdesc typeDescriptor();
    bool typeProperty(int id, int operation, void* parameters, fldval& result);
    // Copies the column of the schema column item in parameter 1 into the current line.
    bool copyFromItem(void* parameters);

    void serverTableName(strxxx& out) { headerText(SCTABhdrText, out); }
    void setServerTableName(const strxxx& text) { setHeaderText(SCTABhdrText, text); }
    bool getTableInstanceFlag() { return headerLong(SCTABhdrNoTableInstance) == 0; }
    void setTableInstanceFlag(bool on) { setHeaderLong(SCTABhdrNoTableInstance, on ? 0 : 1); }

    // Subtype normalisation of the stored form.
    static int normalSubtype(int type, int subtype);
};

class queryfmt : public sctabbasefmt {
public:
    queryfmt(tqappfile* library, int32_t number, int& error) : sctabbasefmt(library, number, SQLkindQuery, error) {}
    queryfmt(crb* record, bool owns, tqappfile* context, int& error) : sctabbasefmt(record, owns, context, error) {}

    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result) override;
    bool lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                      fldval& result) override;

    // 0, 1296 (empty schema name), 1297 (the pair is there), or the list's error.
    int addLine(const strxxx& schema, const strxxx& column, const strxxx& alias);
    // The first line with that pair (0: none); the current line stays.
    int32_t findLine(const strxxx& schema, const strxxx& column);
    int setSchemaName(const strxxx& text, bool check);
    int setColumnName(const strxxx& text, bool check);
    void schemaName(strxxx& out) { defText(QUERYschema, out); }
    void columnName(strxxx& out) { defText(QUERYcolumn, out); }
    void alias(strxxx& out);
    void setAlias(const strxxx& text) { setDefText(QUERYalias, text); }
    int copyLineFrom(queryfmt& other);
    // Copies the line of the query line item in parameter 1 into the current line.
    bool copyFromItem(void* parameters);

    void extraText(fldval& out) { headerValue(SCTABhdrText, out); }
    void setExtraText(const fldval& value) { setHeaderValue(SCTABhdrText, value); }

private:
    // Whether a line other than except holds the pair.
    bool pairTaken(const strxxx& schema, const strxxx& column, int32_t except);
};

class tablefmt : public INSTFMT {
public:
    tablefmt(tqappfile* library, int32_t number, int& error);
    tablefmt(crb* record, bool owns, tqappfile* context, int& error);

    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result) override;
    void sqlClassName(strxxx& out);
    void setSqlClassName(const strxxx& text);

private:
    void initialise(int& error);
};

// A value's text in the internal character set (any type turned into characters).
std::string SQLvalueText(const fldval& value);

// Whether a parameter value stands for true: a boolean that is yes, or a number other than 0.
bool SQLisTrue(const fldval& value);

// A new line of a schema or query class before line `before` (0: at the end), from the notation
// parameters from `first` on: schema name, type, subtype, description, primary key, length,
// nulls allowed; query schema class, column, alias, description. The new line's number, 0 when
// refused (sqllines.cpp).
int32_t SQLaddClassLine(const CLASSREF& cls, int kind, int32_t before, notationparams& params, int first);

// The format of an SQL class kind (9, 10, 12) over a class or a record; null (error 0) for other
// kinds. What the class-format factory asks of this layer.
APPFMT* SQLnewClassFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error);
