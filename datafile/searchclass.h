// Search classes: a list of lines that compare fields with values, hold calculations or comments,
// or join the groups between them with "and" and "or" at a bracket level; reading and writing
// those lines, and compiling them into the query operations a query builder turns into a test of
// records and list rows.
//
// The lines come from library files, so their stored bytes are outside input: reading a line
// checks every length against the bytes there are and answers an error, never reading past them.
// The class record around the lines (its slots, its options row) belongs to the library layer,
// which hands its line list to srchfmt as rows of srchrow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "datafile/errnums.h"

// Line kinds; comparison operators run from 10 to 23.
inline constexpr int SRCHempty = 0;
inline constexpr int SRCHcomparison = 1;
inline constexpr int SRCHcalculation = 2;
inline constexpr int SRCHcomment = 3;
inline constexpr int SRCHand = 4;
inline constexpr int SRCHor = 5;
inline constexpr int SRCHfirstOperator = 10;
inline constexpr int SRCHlastOperator = 23;
inline constexpr int SRCHmaxLines = 2000;
inline constexpr int SRCHmaxOperand = 250;    // bytes of a clause operand
inline constexpr int SRCHvalueCapacity = 256;  // bytes of a line's value in its record form

// Kind bytes of a stored value.
inline constexpr int SRCHformClauseList = 7;  // a packed item list of one clause item
inline constexpr int SRCHformComment = 16;
inline constexpr int SRCHclauseItemKind = 13;

// One row of the line list, as the class record stores it.
struct srchrow {
    int32_t kind = 0;
    FVALREF field;
    std::vector<uint8_t> value;  // a kind byte and the value's stored bytes
    std::string text4, text5;
    int32_t number6 = 0;
    uint8_t flags = 0;             // four separate line flags, bits 0 to 3
    std::vector<uint8_t> comment;  // kind byte 16 and the comment's text
    int32_t level = 0;             // a connector's bracket level
};

// A line in the form editors and the notation work with.
struct srchline {
    int16_t kind = 0;  // 0, 2, 3, 4, 5 or a comparison operator 10 to 23
    FVALREF field;
    uint8_t value[SRCHvalueCapacity] = {};
    int16_t valueLength = 0;
    int16_t form = 0;  // the clause's form byte, or the kind byte of the stored value
    uint8_t quoted = 0;
};

// The clause code of an operator, and back; 0 when there is none.
int SRCHclauseOfOperator(int op);
int SRCHoperatorOfClause(int code);

// Reads item index (from 1) of a packed item list. For a clause item (kind 13) gives its code,
// form byte and operand; advances index. False past the last item or at bytes that do not hold a
// whole item (index then 0).
bool SRCHreadClause(const uint8_t* list, int32_t length, int& index, int& code, int& form, const uint8_t*& operand,
                    int32_t& operandLength);

// What compilation hands its operations to. ref, operand and form are given for comparisons and
// calculations only. An error stops the compilation and is its result.
class SRCHqueryBuilder {
public:
    virtual ~SRCHqueryBuilder() = default;
    virtual int release() = 0;  // an existing query is let go
    virtual int call(int operation, const FVALREF* ref, const uint8_t* operand, int32_t length, int form) = 0;
    virtual void setFlag(int flag) = 0;
};

class srchfmt {
public:
    std::vector<srchrow> lines;
    FVALREF methodContext;  // the class's: calculation conditions carry only this

    // ---- the current line (0: none)
    void setLine(int n);
    int currentLine() const { return current_; }
    int lineCount(bool ignoreTrailingEmpty) const;
    bool nextLine();
    bool prevLine();
    void insertLine(int kind, int maximum);
    void deleteLine();
    void deleteAllLines();
    int lineKind(int row = 0) const;  // row 0: the current line
    bool isLineEmpty(int row = 0) const;
    // Deletes the empty lines at the end.
    void release();

    // 0, or DMerrDamaged when the stored value's bytes do not hold what they say (the record
    // then holds what could be read, its value empty).
    int readLine(srchline& out) const;
    void writeLine(const srchline& line);
    // The current line's field; lineFieldIs: whether the current line is a comparison of that
    // field. False without a current line.
    bool getLineField(FVALREF& out) const;
    bool setLineField(const FVALREF& field);
    bool lineFieldIs(const FVALREF& field) const;
    // Makes current the first line whose field shows as the name (in any case); false when none.
    bool findLineByField(const strxxx& name);

    // ---- levels
    int connectorLevel(int row = 0) const;  // -999 for a line that is not a connector
    int lineLevel(int row = 0) const;
    bool normaliseLevels(bool fix, int keepLine, bool raise, int first, int last, int minimum);

    // Hands the query operations of every line to the builder: 0 or the first error.
    int compile(SRCHqueryBuilder& builder, int flag);

private:
    srchrow* row(int n) { return n >= 1 && n <= int(lines.size()) ? &lines[size_t(n - 1)] : nullptr; }
    const srchrow* row(int n) const { return n >= 1 && n <= int(lines.size()) ? &lines[size_t(n - 1)] : nullptr; }
    int current_ = 0;
};
