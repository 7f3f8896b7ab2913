// The stored form of instances: the row through which table and object instances travel inside
// values (serialised lists, data files, messages), and the small helpers around class names and
// variables that the open commands and the instance notation share.
//
// A stored row is a record buffer without definition, one row per level, nested through column 4:
//   1  the level's class: "library" + separator + "class" (for a library's temporary table class
//      "library" + separator + "#TEMPTABLE"; for an external object level the component's class
//      name), or the whole class record as a nested record buffer;
//   2  the level's instance variables, a nested record buffer with one column per variable;
//   3  the level's own state (a table instance's rows, a component's properties);
//   4  the row of the next (superclass) level, empty for the last level;
//   5  read only: bit 0 asks the reader to hand column 1's text to the target value.
// Its byte form is the record buffer's packed row.
//
// Rows come from outside, so reading trusts nothing: every nested row is bounded by the bytes
// that hold it, the level chain is walked without recursion and cut at a fixed depth, a row that
// cannot be rebuilt is an error (never the end of the process), and a whole class record is taken
// only from in-process callers that say so (INSTfromTrusted); anywhere else it is refused as an
// unknown stored class (25215).
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"
#include "library/classref.h"

class appinst;
class instlevel;
class crb;
class fldval;
class recdef;
struct RECREF;

inline constexpr int INSTrowClass = 1;
inline constexpr int INSTrowVariables = 2;
inline constexpr int INSTrowState = 3;
inline constexpr int INSTrowNext = 4;
inline constexpr int INSTrowFlags = 5;

inline constexpr int INSTerrStoredClass = 25215;  // the stored class is not open (or not acceptable)
// Levels read from a stored row at most (deeper rows are cut there).
inline constexpr int INSTmaxStoredLevels = 32;

// Where stored bytes come from: whole class records are accepted only from the process itself.
enum class INSTsource { outside, trusted };

// The stored row of a level and its superclass levels; the caller owns it. wholeClass stores the
// level's class record itself instead of its name (superclass levels always store names).
crb* INSTtoRow(instlevel& level, bool wholeClass);
// The byte form of the instance's row.
void INSTtoBinary(appinst& instance, bool wholeClass, std::string& out);
// A new table or object instance from the byte form, or null. With a target and bit 0 of column
// 5 set, the class name goes to the target instead and the answer is null. With report, a row
// that makes no instance sets 25215 for the thread with the class name ("???" when it has none).
// onlyKind (INSTkindTable or INSTkindObject) makes nothing for a row of another kind, so that a
// holder that wants one kind never builds (and closes) an instance of the other; external
// component objects count as objects.
appinst* INSTfromBinary(fldval* target, const unsigned char* bytes, int32_t length, bool report,
                        INSTsource source = INSTsource::outside, int onlyKind = 0);

// The instance takes the variables of its own level from the row's column 2 and replaces its
// superclass levels by those the row's column 4 names (none when it is empty). Used for
// instances made from a stored row; the instance's line map is built again on next use.
void INSTloadFromRow(appinst& instance, crb& row);

// "library" + separator + "#TEMPTABLE": the library's temporary table class (made on first use)
// and kind 10. False for any other text, or when no open library has that name.
bool INSTparseClassName(const strxxx& text, CLASSREF& out, int& kind);
// The temporary table class of a library, made (a cache-only table class) on first use: 0 or
// the error.
int INSTtemporaryTableClass(tqappfile* library, CLASSREF& out);
bool INSTisTemporaryTableClass(const CLASSREF& ref);
// The class a stored row names: the temporary-table form, or a class name looked up among the
// open libraries with the current task's library first. False when it names none.
bool INSTfindStoredClass(const strxxx& name, CLASSREF& out, int& kind);

// "class/instance": the part after the last "/" (not one of "//") becomes the instance name and
// the text keeps the part before; both trimmed of leading and trailing spaces. Without such a
// "/" both stay as they are (name emptied).
void INSTsplitInstanceName(strxxx& text, strxxx& name);
// Appends "_", a, "_", b.
void INSTappendNumbers(int32_t a, int32_t b, strxxx& text);
// Whether a variable of the name is among the instance variables (then, in a second pass, the
// class variables) of the contexts after the given one along its chain (at most 9 steps).
bool INSTvariableExists(const RECREF& ctx, const strxxx& name);
// "~": the instance-variable definition of the level's class, "}": its task-variable definition
// (a copy the caller frees); null for any other character or a level without class.
recdef* INSTvariableDefinition(const instlevel& level, char which);
