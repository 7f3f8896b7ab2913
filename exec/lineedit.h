// seqnrec2: an editable method line. It is a line reader (linereader.h) whose packed row is its
// own copy, so that its columns can be set and the line stored again (methodblock.h putLine).
//
// The row is kept in the packed row form (rows/packedrow.h) and edited entry by entry: a setter
// replaces the entries of its columns and leaves every other entry's bytes as they were, so a line
// read and stored again unchanged keeps its bytes. Columns beyond the row's last entry are added as
// empty entries. Readers of the line (the accessors of seqnrec) see every change at once.
//
// Reference remapping renumbers the variables of one reference kind through a link table: in
// references A and B, in the field references of numbers A and B and in every calculation
// parameter (kind 1), short and long reference tokens alike.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/memory.h"
#include "exec/linereader.h"

class strxxx;
struct CLASSREF;
struct FVALREF;
struct RECREF;

class klinktab;
class seqnrecbuf;

// Old variable number to new, for the references of one kind (numbers it does not name stay).
struct SEQlinkTable {
    int32_t kind = 0;
    std::map<int32_t, int32_t> numbers;
};
// The link table (mode 1) that does what an old-number table says.
void SEQfillLinkTable(const SEQlinkTable& links, klinktab& table);

class seqnrec2 : public seqnrec {
public:
    seqnrec2() = default;
    explicit seqnrec2(uint16_t command);
    seqnrec2(const handle& block, int32_t position);

    // Loads the line at position: its command and a copy of its row (none when 2 bytes or less).
    bool load(const handle& block, int32_t position);
    void clear();
    // Takes the other reader's command and a copy of its row.
    void copyFrom(const seqnrec& other);
    void assign(const seqnrec2& other) { copyFrom(other); }
    void setCommand(uint16_t command);

    void setOption(int n);
    void clearOption(int n);
    void setOptions(uint32_t word);
    // Reference A in column 3 with the integer 0 in column 5; number A in column 5 with 0 in
    // column 3; number A as a field reference (its kind and tokens). B alike (columns 4 and 6).
    bool setRefA(const FVALREF& ref);
    void setNumberA(int32_t n);
    void setNumberATokens(int kind, const uint8_t* tokens, int32_t length);
    bool setRefB(const FVALREF& ref);
    void setNumberB(int32_t n);
    void setNumberBTokens(int kind, const uint8_t* tokens, int32_t length);
    // Parameter n (column 1 for 0, else n + 6): its kind byte and tokens.
    void setParam(int n, int kind, const uint8_t* tokens, int32_t length);
    // Tokenizes the text in the kind and stores it; 0, or the tokenizer's error (nothing stored).
    int setParamFromText(int n, const RECREF& ctx, const uint8_t* text, int32_t length, int kind);
    // The line's comment: parameter 1 as text as typed.
    void setTextParam(const uint8_t* text, int32_t length);
    // Parameter 0 of an external command's call gets the number in front of its arguments.
    int setExternalNumber(const RECREF& ctx, int32_t number);

    // The command in catalogue 1: true, or false with the message (methodblock.cpp).
    bool checkLine(const RECREF& ctx, std::string& message);
    // The first line that the text of a method line converts to (through the class format's
    // conversion of method text) replaces this one; false, this line unchanged, when the text
    // does not convert (methodblock.cpp).
    bool parseText(const strxxx& text, const CLASSREF& cls);

    // Renumbers the references of the table's kind; changed tells whether anything moved.
    void remapReferences(const RECREF& ctx, const SEQlinkTable& links, bool& changed);
    // Passes references A and B, the field references of numbers A and B and every parameter
    // through the link table, writing back only what changed (nothing in the collecting modes).
    void remapReferences(const RECREF& ctx, klinktab& table, bool& changed);
    // A comment line (command 145) whose text names a class method ("$" name or library and class
    // then "/" name) becomes that method's first line, and the method's variables are merged into
    // block: 0; 1109 without memory; 1 for a line that is no comment, a comment without text
    // (cleared) or a text that names no method.
    int expandCommentLine(const RECREF& ctx, seqnrecbuf& block);

    // The row bytes as stored (for tests and copies).
    const handle& row() const { return row_; }

private:
    // Replaces column c's entry by the given bytes (tag first).
    void putEntry(int c, const uint8_t* entry, int32_t length);
    void putChar(int c, int tag, const uint8_t* data, int32_t length, const uint8_t* lead, int32_t leadLength);
    void putInteger(int c, int32_t n);
    bool putFieldRef(int c, const FVALREF& ref);
    void rebind();

    handle row_;
};
