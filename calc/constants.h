// Named constants (value type 35) and two small text utilities.
//
// A constant is a 16-bit id. Ids 1 to 1767 are the built-in catalogue: constant id is described
// by text 31000 + id, "[group~]name:value:text:description", where the value is decimal digits
// with an optional "-" and a text "#n" stands for the one character with code n. An id whose
// text is empty does not exist. Ids from 1768 on are user constants: the columns of the
// constants group's record definition (kind 123), whose column name is the constant's name and
// whose description holds "value:text:description".
//
// Names are compared without regard to case, and a built-in name wins over a user constant of
// the same name. Nothing here reports an error: a missing text, definition or column gives an
// empty name or text, a value of 0 and false from the finders.
#pragma once

#include <cstdint>

class strxxx;
class recdef;
struct FVALconstants;

inline constexpr int CALCbuiltinConstLast = 1767;
// The two boolean constants (NO and YES).
inline constexpr int CALCconstFalse = 1;
inline constexpr int CALCconstTrue = 2;

// Text n with everything up to and including its first "~" dropped.
void CALCloadConstText(int textNumber, strxxx& out);
// The name (field 1); answers its length.
int CALCgetConstName(int id, strxxx& out);
// The value (field 2): 0 when the text has no ":"; -999 for a user constant with no description.
void CALCgetConstValue(int id, int32_t& out);
int32_t CALCconstValue(int id);
// The text (field 3); "#n" gives the character with code n. Empty when there are fewer fields.
void CALCgetConstText(int id, strxxx& out);
// Field 4 and what follows it.
void CALCgetConstDescription(int id, strxxx& out);
// The first id from first to last whose value (or text, ignoring case) equals the one given.
bool CALCfindConstByValue(int first, int last, int32_t value, int16_t& id);
bool CALCfindConstByText(int first, int last, const strxxx& text, int16_t& id);
// A built-in constant of that name, else a user constant of that name.
bool CALCfindConstByName(const strxxx& name, int16_t& id);
// The next id after id (built-in ids, then user constants from 1768) whose name equals name
// (exact) or begins with it; for type-ahead lists. Start with id 0.
bool CALCnextConstByName(const strxxx& name, int16_t& id, bool exact);
// The next built-in id after id that exists; false after the last.
bool CALCnextConst(int16_t& id);
bool CALCconstExists(int id);

// Eight upper-case hexadecimal digits, most significant first, and "#"; answers 9.
int CALClongToHex(uint32_t value, char* out);
// A digit value 0 to 15 as its character, and a character back to its value (-1 for none).
char CALChexDigitChar(int value);
int CALChexDigitValue(unsigned char c);

// The language and country of a Windows locale id, lower case: "en_us". Empty when unknown;
// 0 and the user and system default ids give the process's own locale.
void CALClocaleName(uint32_t localeId, strxxx& out);

// The catalogue as values ask for it (values/services.h), registered at start-up.
FVALconstants CALCconstantServices();
