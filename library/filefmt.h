// filefmt: the class format of file classes (kind 1). A file class describes the records of a
// native data file: its columns with their types, its indexes and the file classes it connects to.
//
// Slot 7 of the class record holds the record definition (at most 400 columns, their indexes and
// the names of the connected file classes); the accessor holds it while it lives, it is not a
// copy. The property record (slot 3) keeps: column 1 the set-up flag (1 once set up), column 2 the
// file setting (a value of the constants 290 to 299), column 3 the expected number of records
// (1000 for a new file class) and column 5 the connected file classes, one row each whose column
// 1 is a reference with the connected class's number as its kind. The connection list is changed
// only while it has at most 12 rows, so it never holds more than 13.
//
// The base's current line is the current column (0 none, else 1 to 400); the format adds a
// current index. Nothing read from the record is trusted: without a record definition every
// operation answers 0, false or nothing. A class that must not be changed (a hidden class, or
// one of a library opened without access) refuses every change with 1551, and is then not
// written back by the set-up either. A constructor never ends the program: its error goes to the
// error out-parameter, or stays in setUpError() when none is given.
#pragma once

#include <cstdint>

#include "library/classref.h"
#include "library/instfmt.h"
#include "rows/recdef.h"

class fldval;

// The type of a column as the file class reads it: the value type with the index setting.
struct FILEFMTtype {
    fftdesc type;
    bool indexed = false;
    int keyLength = 0;  // the length setting of the index that starts with the column
};

// The size estimate of a file class for a number of records.
struct FILEFMTestimate {
    int64_t fixedBytes = 0;     // result 1: the file size for the fixed part of the records
    int64_t variableBytes = 0;  // result 2: the file size for the records with variable data
    int32_t fixed = 0;          // result 3: bytes of the fixed part of one record
    int32_t variable = 0;       // result 4: bytes of one record with its variable data
};

inline constexpr int FILEFMTmaxConnections = 13;
inline constexpr int32_t FILEFMTdefaultRecords = 1000;
// The file setting is a value of the catalogue constants 290 to 299.
inline constexpr int FILEFMTfirstSettingConst = 290;
inline constexpr int FILEFMTlastSettingConst = 299;

// Columns of the property record.
enum : int {
    FILEFMTcolSetUp = 1,
    FILEFMTcolSetting = 2,
    FILEFMTcolExpected = 3,
    FILEFMTcolConnections = 5,
};

// Holds the base constructor's error until the format base hands it over.
struct filefmtStart {
    int startError = 0;
};

class filefmt : private filefmtStart, public INSTFMT {
public:
    // The file class of a library, of an instance (level), a copy of a record (or a new file
    // class record when source is null), or a record the caller supplies.
    filefmt(tqappfile* library, int32_t number, int* error = nullptr);
    filefmt(const instlevel& level, int* error = nullptr);
    filefmt(const crb* source, tqappfile* context, int* error = nullptr);
    filefmt(crb* record, bool owns, tqappfile* context, int* error = nullptr);

    // The error of the construction (0 when the format is usable).
    int setUpError() const { return setUpError_; }

    // ---- the operations of the class format base
    // Trailing unnamed columns are deleted, then the class is saved as the base does.
    int saveClass(bool now) override;
    int remapReferences(void* linkTable, bool flag) override;
    // Properties 246 (the definition tag) and 580 (the file setting as a constant 290 to 299):
    // operation 0 reads, 9 assigns parameter 1 (or the value given as item when there are no
    // parameters), 10 asks whether it can be assigned. A second id (subOperation) answers false.
    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result) override;
    void rebuildIndexes(bool writeBack) override;

    // Whether the class may be changed: 0, or the error (1551 in the global text, answers 101).
    int checkChange();

    // ---- columns (all act on the current column)
    int currentColumn() const { return column_; }
    // n outside 1 to 400 makes the current column 0; a shorter definition is extended to n.
    void ensureColumn(int n);
    // The next column; false and 0 after the last.
    bool nextColumn();
    bool findColumn(const strxxx& name);
    int deleteColumn();
    int columnCount();
    void getColumnName(strxxx& out);
    int setColumnName(const strxxx& name);
    void getColumnDesc(strxxx& out);
    int setColumnDesc(const strxxx& text);
    void getColumnClass(strxxx& out);
    int setColumnClass(const strxxx& text);
    int getColumnAttr();
    int setColumnAttr(int value);
    // Flag A is bit 1 of the column's flag value, flag B the negation of bit 0.
    void getColumnFlags(bool& a, bool& b);
    int setColumnFlags(bool a, bool b);
    void getColumnType(FILEFMTtype& out);
    int setColumnType(const FILEFMTtype& type);
    // The index whose first part is column n (0: the current column); 0 when none.
    int indexOfColumn(int n);

    // ---- indexes (all act on the current index)
    int currentIndex() const { return index_; }
    // n outside 1 to 400 selects 0; a definition with fewer indexes gets empty-named ones.
    void selectIndex(int n);
    int indexCount();
    void getIndexName(strxxx& out);
    int setIndexName(const strxxx& name);
    void getIndexDesc(strxxx& out);
    int setIndexDesc(const strxxx& text);
    int getIndexOption();
    int setIndexOption(int option);
    int indexPartCount();
    void getIndexPart(int k, RECDEFkeyPart& out);
    int setIndexPart(int k, const RECDEFkeyPart& part);
    int deleteIndex();
    int deleteIndexPart(int k);

    // ---- the record definition
    // Refreshes the definition's connected file names first; the definition itself, or an owned
    // copy; null when there is none.
    recdef* getRecordDefinition(bool copy);
    // Stores the definition in slot 7 (a copy unless ownership passes); 0 or the error.
    int setRecordDefinition(recdef* definition, bool takeOwnership);
    int32_t getDefinitionTag();
    int setDefinitionTag(int32_t value);
    int32_t getExpectedRecords();
    int getFileSetting();
    int setFileSetting(int value);

    // ---- connections
    bool isConnected(int32_t number);
    // From index 0: the next connection; false and index 0 after the last.
    bool nextConnection(int& index, int32_t& number);
    // On adds a connection not yet listed while fewer than 13 are; off removes it. A list of more
    // than 12 rows is left as it is. 0 or the error.
    int setConnection(int32_t number, bool on);

    // ---- the size estimate for N records (0: the expected number)
    FILEFMTestimate estimateSize(int32_t records);

private:
    void finish(int* error);
    void setUp();
    recdef* definition();
    qlist* connections(bool create);
    // The property record's column as integer (0 without a record).
    int32_t propertyLong(int column);
    void setPropertyLong(int column, int32_t value);

    int16_t column_ = 0;
    int16_t index_ = 0;
    int setUpError_ = 0;
};

// A column appended to a file class after its last one: its name (refused with 1028 when empty or
// when a column has it already), flags A and B and the integer attribute (each left as a new
// column has it when negative); the class is saved. 0 or the error (1551 for a class that must not
// change).
int FILEFMTappendColumn(const CLASSREF& cls, const strxxx& name, int32_t flagA, int32_t flagB, int32_t attribute);
// Column n of a file class deleted (later columns move down) and the class saved; 0, or the
// error (1028 for a column that is not there).
int FILEFMTdeleteColumn(const CLASSREF& cls, int32_t column);

// The display name of a type: the message text by type code and subtype, with the length or the
// class name behind a "\" (with length, with details); whole keeps the name and shows the part
// behind three spaces, otherwise only that part is kept. Answers the text number (0 for an empty
// type or a date text built with its format).
int FILEFMTtypeText(const FILEFMTtype& type, tqappfile* library, strxxx& out, bool whole, bool withLength,
                    bool withDetails, const strxxx* className);
