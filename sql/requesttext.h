// Request text: SQL text a method sends to a session, appended to the session's statement.
//
// In the text, "@[name]" binds the variable (it becomes an encoded placeholder, "@[", 0xFF, the
// reference number low byte first, "]", which the module's placeholder replaces when the
// statement is prepared); "[[" keeps both brackets; "[calculation]" is evaluated; and the list
// directives (texts 3727 to 3731: names, INSERT, UPDATE, CREATE, WHERE) expand a list of names
// into columns, one bind reference per column where the statement needs values. Every bind
// reference of a text is numbered in one sequence, by its position in the text.
//
// A calculation's value is written into the text as it is: brackets build the statement's own
// text (a column list, a WHERE clause, a whole statement held in a variable). A value that comes
// from a user or a client goes in through a bind variable, which the module binds and which no
// value can turn into SQL.
#pragma once

#include <cstdint>
#include <string>

class SQLsession;
struct RECREF;
struct FVALREF;

// Directive kinds.
inline constexpr int SQLdirectiveNames = 0;
inline constexpr int SQLdirectiveInsert = 1;
inline constexpr int SQLdirectiveUpdate = 2;
inline constexpr int SQLdirectiveCreate = 3;
inline constexpr int SQLdirectiveWhere = 4;

// Appends the request (internal characters) to the session's statement, after a carriage return
// when the statement is not empty. 0 or the error; the text appended before it stays.
int SQLaddRequestText(SQLsession& s, const RECREF& ctx, const std::string& request);
// Whether the text inside "@[...]" can be a bind variable's name or path (letters, digits and
// "_", "$", ".", "#", steps in square brackets): a calculation cannot.
bool SQLisBindName(const std::string& name);
// Appends a calculation's value (internal characters) as it is. 0, or 8721 for a value holding a
// NUL.
int SQLappendValueText(SQLsession& s, const uint8_t* text, int32_t length);
// The module's type text of a referenced column (message 14); 0, or the mapped error.
int SQLcolumnTypeText(SQLsession& s, const FVALREF& ref, std::string& out);
