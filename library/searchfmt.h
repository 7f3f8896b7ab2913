// searchfmt: the class format of search classes (kind 4). It lays the search lines (srchfmt,
// datafile/searchclass.h) over a class record: slot 4 holds the line list, one row per line, and
// slot 3 the options row.
//
// The line list's columns: 1 the kind, 2 the compared field (a reference stored in its token
// form, read in the class's method context), 3 the value (a kind byte and its bytes), 4 and 5
// texts, 6 an integer, 7 four line flags (bits 0 to 3), 8 a comment (kind byte 16 and its text),
// 9 a connector's bracket level. The options row: 1 set up, 2 the value form flag, 3 and 4 flags,
// 5 a number; a new class gets 1, 0, 0, 1 and 100000.
//
// The format reads the lines when it is made and writes them back when the class is saved, the
// empty lines at the end left out. A row whose bytes do not read (a damaged library) reads as
// what could be read; nothing is read past the bytes there are.
#pragma once

#include <cstdint>

#include "datafile/searchclass.h"
#include "library/classformat.h"

inline constexpr int SRCHFMTkind = 4;

// Columns of the options row (slot 3).
enum : int {
    SRCHFMToptSetUp = 1,
    SRCHFMToptValueForm = 2,
    SRCHFMToptFlag3 = 3,
    SRCHFMToptFlag4 = 4,
    SRCHFMToptNumber = 5,
};
inline constexpr int32_t SRCHFMTdefaultNumber = 100000;

// The notation's constants of the line kinds: 250 to 255 the kinds 0 to 5, 256 to 269 the
// comparison operators 10 to 23.
inline constexpr int SRCHFMTfirstKindConst = 250;
inline constexpr int SRCHFMTlastKindConst = 269;
int SRCHFMTconstOfKind(int kind);  // 0 for a kind that has none
int SRCHFMTkindOfConst(int constant);  // -1 for a constant outside 250 to 269

class searchfmt : public APPFMT {
public:
    // The search class of a library; a new search class record (owned) when library and number
    // are none. error gets 0 or the error.
    searchfmt(tqappfile* library, int32_t number, int& error);

    srchfmt lines;
    // The method context of the class: references in lines are read and written in it.
    RECREF context() const;

    // Writes the lines back (the empty lines at the end dropped), then saves as every format does.
    int saveClass(bool now) override;
    // Rewrites the lines' field references through the link table (modes of linktable.h).
    int remapReferences(void* linkTable, bool flag) override;
    // The notation properties of line lineRef (1 to 2000): operation 0 reads, 9 assigns the
    // value given in result, 10 asks whether it can be assigned.
    bool lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                      fldval& result) override;

    // The options row's columns.
    int32_t option(int column);
    void setOption(int column, int32_t value);

private:
    void setUp();
    void readLines();
    void writeLines();
};
