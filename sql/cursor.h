// The host side of a statement on its way to a data access module: how a connection's type map
// passes each value type, the bytes a bound value gives the module's buffer, the literal text
// that may stand in for a bind variable, and how many rows one fetch asks for.
//
// Binding is the safe default. A value is written into the statement text only where its type
// map row asks for it and the row's delimiters can be escaped: the suffix is one quote character
// (' or ") and the prefix the same character; inside, that character is doubled, which is how
// standard SQL quotes. Any other prefix or suffix has no quoting rule we can be sure of, so such
// a value stays a bind variable. Nothing here sends a message; the callers do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sql/damproto.h"
#include "sql/session.h"

class fldval;
class sqltypemap;
class SQLsession;

// ---- the type map
// The key subtype a value type is looked up with: a date's subtype reduced (0, 1 and 2 give 1, 6
// stays 6, the rest 4), 0 for binary, and bit 0x20 of the subtype for every other type.
int SQLtypeMapKey(int hostType, int subtype);
// Long-data modes 23 to 26 set the size limits of the rows from the text "first/second"; the
// answer is the session mode the mode stands for (2 to 5; any other mode answers itself).
int SQLtypeMapLongDataMode(sqltypemap& map, int mode, std::string_view limits);

// ---- a value in a module buffer
// Writes the bytes of the buffer type for the value into buffer, followed by a zero byte (the
// buffer holds capacity + 4 bytes). length holds the capacity on entry and the bytes written on
// return, third gets 0. A value whose bytes pass the capacity gives 8910 and writes nothing.
// session, when given, converts character bytes to the server's set.
int SQLvalueToBuffer(fldval& value, uint8_t* buffer, int32_t& length, int32_t& third, int bufferType, int scale,
                     const char* dateFormat, SQLsession* session = nullptr);

// ---- literals in place of bind variables
struct SQLinlineVariable {
    std::string placeholder;       // its text in the statement
    fldval* value = nullptr;       // its value now
    bool inlined = false;          // out: written as a literal (the caller leaves it out of binding)
};
// Copies the statement text to out, writing each variable whose type map row asks for it (and
// can be quoted safely) as a literal: a null value as nullText, else prefix, the escaped text and
// suffix. Variables that stay bound keep their placeholders, which the search passes over.
// True when at least one literal was put in.
bool SQLinlineLiterals(const sqltypemap& map, std::string_view text, std::vector<SQLinlineVariable>& variables,
                       std::string_view nullText, std::string& out);
// The quoted literal of a value's text under a prefix and suffix; false (out untouched) when the
// delimiters have no quoting rule we can be sure of or the text holds a zero byte.
bool SQLquoteLiteral(std::string_view text, std::string_view prefix, std::string_view suffix, std::string& out);

// ---- fetching
// Fetch destinations.
inline constexpr int SQLintoVariables = 0;
inline constexpr int SQLintoFile = 1;
inline constexpr int SQLintoList = 2;
inline constexpr int SQLintoText = 3;
inline constexpr int SQLintoListAgain = 4;
inline constexpr int SQLintoValueArray = 5;
// The byte budget of one fetch into text (direct file or through the text writer).
inline constexpr int32_t SQLtextFetchDirect = 32000;
inline constexpr int32_t SQLtextFetchWriter = 400;
// The rows (for text: bytes) one fetch message asks for: a list the rows it has room for (1 when
// it has no maximum), text what is left of its budget, a file every row, else 1. Never negative.
int32_t SQLfetchBudget(int destination, int32_t listMaximum, int32_t listRows, bool directFile, int32_t textUsed);
// The fetch destination a code of the SQL layer chooses (15, 17, 19, 27, 42, 43); -1 for others.
int SQLdestinationOfCode(int code);
