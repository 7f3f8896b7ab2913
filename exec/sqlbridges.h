// The fixed-convention ends of the exchanges between SQL access and its data access modules that
// reach the current list, a file or the message pump: the info rows a module writes into the
// current list, the break check a module makes while it logs on, the host's reserved handle, and
// the delivery of one column value to the current output target of SQL access. They hold no state
// of their own beyond the output target that SQL access sets for the thread.
//
// The value delivered may be a text of the module's that claims to be a long value (exactly 255
// characters whose first two give a length): the length written is never more than the value
// holds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "calc/valueref.h"

class qfile;
class fldval;

// An info row of message 19: the record a module hands over.
struct DAMinfoRow {
    const char* name = nullptr;  // zero-terminated, OS character set
    int32_t messageNumber = 0;   // a text of the text module when above 0
    uint32_t unsignedNumber = 0;
    int32_t signedNumber = 0;
    int16_t flag = -1;           // negative: no flag; 1 and other values: the two flag words
};

// Writes the record into row n of the current list: 0; -1 without a current list, -2 when n
// exceeds the list's maximum, -3 when the list cannot be given n lines.
int DAMfillInfoRow(int32_t row, const DAMinfoRow& record);
// Runs the modal pump: true when the user asked to break.
bool DAMbreakCheck();
// The handle field of the application object that SQL access hands over at log-on: nothing sets
// it, so it is null.
void* DAMreservedHandle();

// Where SQL access delivers column values: a list of field references (mode 0), a file (1), the
// running command's output line (2, 4), the session's describing object (3) or the target's own
// column table (5). Modes 2 to 5 deliver through deliver, which answers the result.
struct SQLoutputTarget {
    int mode = 0;
    std::vector<FVALREF> fields;  // mode 0
    qfile* file = nullptr;        // mode 1
    std::function<int(int column, fldval& value)> deliver;
    bool trimBlanks = false;      // the running library's trim setting
};
// The thread's current output target (null: none; values are then dropped).
void SQLsetOutputTarget(SQLoutputTarget* target);
SQLoutputTarget* SQLcurrentOutputTarget();

// Value kinds whose trailing blanks are kept.
inline constexpr int SQLkindKeepFirst = 1001;
inline constexpr int SQLkindKeepLast = 1005;
inline constexpr int32_t SQLlongValueLength = 255;

// Delivers one column value (column from 1): with a message number of 1 or more the value is
// that message's text instead of the bytes. 0, -1 when the file write failed, or the deliverer's
// result.
int SQLputValue(int column, const void* bytes, int32_t length, int32_t messageNumber, int kind);
