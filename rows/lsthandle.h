// lsthandle: the one-pointer holder through which most of the system uses a
// list. Every operation first asks whether the pointer still designates a
// live list (the object registry; a stale pointer is never read) and answers
// as a handle without a list otherwise.
//
// The handle owns the lists it creates (define, fromData, the two-list
// operations that create one) until free; a handle bound to the list of a
// variable (defineFromRef) does not. Copying a handle copies the pointer.
#pragma once

#include <cstdint>

#include "rows/qlist.h"
#include "rows/rowcursor.h"

class lsthandle {
public:
    lsthandle() = default;
    explicit lsthandle(qlist* list) : list_(list) {}

    qlist* list() const { return qlist::isValid(list_) ? list_ : nullptr; }
    void setList(qlist* list) { list_ = list; }

    int define(int kind);
    int redefine(int kind);
    int copyFrom(const lsthandle& other);
    void clearRows();
    void free();
    void defineFromRef(const FVALREF& ref, void* context);
    int fromData(const unsigned char* bytes, std::int32_t length, bool refuse, void* context, const FVALREF* target);
    std::int32_t packedSize();
    void packInto(unsigned char* buffer);
    bool isChanged() const;
    void clearChanged();
    bool isRow() const;
    int getKind() const;
    int colCnt() const;
    std::int32_t rowCnt() const;
    std::int32_t maxRows() const;
    std::int32_t getCurRow() const;
    int setCurRow(std::int32_t n);
    int setMaxRows(std::int32_t n);
    int setRowCount(std::int32_t n);
    // The new row number, or minus the error number.
    std::int32_t insertRow(std::int32_t position, const strxxx* text, std::int32_t value);
    int deleteRow(std::int32_t n);
    int blankRow(std::int32_t n);
    int setTextRow(std::int32_t n, const strxxx* text, std::int32_t value);
    void getTextRow(std::int32_t n, strxxx& text);
    std::int32_t getTextRowValue(std::int32_t n);
    void getColVal(std::int32_t row, int col, std::int32_t type, int subtype, fldval& out);
    fldval* getColValRef(std::int32_t row, int col, bool forUpdate);
    void putColVal(std::int32_t row, int col, fldval& v);
    void assignCell(std::int32_t row, int col, fldval& v);
    int rowToVariables(void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length);
    int variablesToRow(void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length);
    int setRowFlag(std::int32_t n, bool on, int which);
    bool getRowFlag(std::int32_t n, int which) const;
    int selectRange(int mode, std::int32_t from, std::int32_t to, void* context, bool checkBreak);
    int addCol(const FVALREF* ref, const fftdesc& type);
    int addColumnFor(int column, const FVALREF& ref, std::int32_t length);
    int findColumnByRef(const FVALREF& ref);
    FVALREF* getColumnSource(int n);
    void setColumnSource(int n, const FVALREF* ref);
    bool nextColumnSource(int& column, FVALREF*& ref);
    void getColumnName(int n, int flags, strxxx& out);
    void getColumnType(int n, fftdesc& out) const;
    int swapContents(lsthandle& other);
    int addColumnsFrom(lsthandle& other, bool matchExisting, bool copyNames);

    // Fills a one-column list from consecutive zero-terminated strings ended by an empty string,
    // read within size bytes (a last string without its zero ends at size). Unless keepPlus is
    // set, "+" separates entries too. With redefine (or without a list) the list is first defined
    // anew as a one-column character list. Each string (up to 255 characters, in charset) becomes
    // a new last row; the current line is then 1. 0 or an error.
    int setFromStrings(int charset, const std::uint8_t* buffer, std::int32_t size, bool keepPlus, bool redefine);
    // The same, always redefining the list.
    int setFromStringsNew(int charset, const std::uint8_t* buffer, std::int32_t size, bool keepPlus);

    // A cursor over the rows of the list that the search selects (a list is defined first when
    // the handle holds none): 0 with the cursor in out, or an error (out null).
    int openRowCursor(LSTrowCursor::search search, LSTrowCursor*& out);
    // The next row of the cursor: 0, 22 at the end or when there is no cursor or no valid list, or
    // the search's error.
    int nextCursorRow(LSTrowCursor* cursor, std::int32_t& row);
    static void closeRowCursor(LSTrowCursor* cursor);

private:
    qlist* list_ = nullptr;
};
