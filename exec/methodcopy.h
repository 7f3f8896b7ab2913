// Copying methods and variables between classes, and keeping every reference to a variable right
// while variables are merged, removed, renumbered or moved between groups.
//
// Methods name variables by (group kind, number), the number being the variable's column in its
// group's record definition: 121 class variables (class-record slot 15), 126 instance variables
// (slot 6), 125 task variables (slot 17), 127 a method's parameters and locals (column 4 of its
// row). So whenever a variable's number changes, every method line and every stored calculation
// of the variable definitions is passed through a link table (library/linktable.h) that says what
// becomes of each reference; collecting passes (modes 2 and 3) find what is used.
//
// Methods travel between classes in a method block: a detached class record of kind 7 whose item 0
// holds the methods (name, code, locals, client flag) and whose slots 15, 6 and 17 hold exactly the
// variables those methods use. The block is ours: "ZVMB", a version byte, a 32-bit big-endian
// length, then the packed record; a block that does not read so is refused whole.
//
// The INSTFMT* functions are operations of the class-format accessor (library/instfmt.h) that
// need the method-line layer; the format passed is "this".
#pragma once

#include <cstdint>
#include <string>

#include "library/instfmt.h"

class APPFMT;
class INSTFMT;
class klinktab;
class qlist;
class recdef;
class seqnrecbuf;
class strxxx;
class tqappfile;
struct RECREF;
struct fftdesc;

inline constexpr int COPYerrCancelled = 3;
inline constexpr int COPYerrBadBlock = 1;
inline constexpr int COPYerrDuplicate = 1547;
inline constexpr int COPYtextClassGroup = 25146;
inline constexpr int COPYtextInstanceGroup = 25145;
inline constexpr int COPYtextTaskGroup = 25143;
inline constexpr int COPYtextLocalGroup = 25144;
inline constexpr int COPYtextMoveQuestion = 2893;
inline constexpr int COPYtextStillUsed = 2894;
inline constexpr int COPYtextStillUsedTarget = 2899;

// ---- variable groups of a class
// Whether a class kind has instance variables (1, 4, 7, 9, 12, 13 and 34 have none).
bool INSTFMThasInstanceVars(int classKind);
// The stored definitions of the groups are INSTFMT::getGroupVars and setGroupVars.
// The context record of a format's class.
RECREF INSTFMTcontext(APPFMT& format);

// ---- reference passes
// Every method line and the class and instance variable definitions through the table; with
// ownOnly the kind's own format is not asked first. 0, COPYerrCancelled, or a write error.
int INSTFMTremapReferences(INSTFMT& format, klinktab& table, bool ownOnly);
// The methods of one item. 0, COPYerrCancelled, or a write error.
int INSTFMTremapItemLines(INSTFMT& format, klinktab& table, int item, bool cancellable);

// ---- variables
// A new variable in the first free column of a definition (a cleared column is free again):
// the column, 0 when there is none.
int INSTFMTaddVariableColumn(recdef& def, const strxxx& name, const fftdesc& type);
// Drops the variables of the asked groups that nothing references (renumbering the rest 1, 2, 3 ...
// and every reference when asked).
void INSTFMTremoveUnusedVariables(INSTFMT& format, bool renumber, bool taskGroup, bool classGroup, bool instanceGroup);
void INSTFMTremoveUnusedLocalVariables(INSTFMT& format, bool renumber);
// Whether any reference names the variable (kind 127: a local of method (item, method)).
bool INSTFMTisVariableUsed(INSTFMT& format, int32_t kind, int32_t number, int item, int method);
// Marks every reference to a class or instance variable as no longer bound to the group (its
// context's second flag): the encoder then writes it by name.
void INSTFMTunbindVariable(INSTFMT& format, int32_t kind, int32_t number);

// Creates the variable name in a group, moving a same-named variable of another group into it
// (COPYmove, library/instfmt.h, says what it is told and answers). 0; 1547 for a duplicate; 1 after a refusal (2894/2899) or a No; an add error.
int INSTFMTmoveVariable(INSTFMT& format, const RECREF& ctx, const strxxx& name, fftdesc& type, COPYmove& move);

// Merges source's class and instance variables into target's (a kind without instance variables
// takes them as class variables) and renumbers source's references to match; both then hold the
// merged groups. rename: a clashing name is added with 1 to 999 after it; overwrite: the target
// variable takes the source's definition. The variables added are reported to report (rows kind,
// number, name) when given.
void INSTFMTmergeVariablesInto(INSTFMT& target, INSTFMT& source, bool rename, bool overwrite, qlist* report);
// Copies the other class's three groups into this class and drops those its methods do not use.
void INSTFMTcopyVariablesFrom(INSTFMT& target, INSTFMT& source);

// ---- methods
// Packs the methods of an item (all for method -1, else the one, as method 0) with the variables
// they use into a method block. 0, or the packing error (the block then empty).
int INSTFMTexportItem(INSTFMT& format, std::string& block, int item, int method);
// Unpacks a method block into an item (all methods for -1: the item's later methods are emptied;
// else detached method 0 into the given one). 1 for an empty block, 1109 without memory, or the
// unpacking error.
int INSTFMTimportItem(INSTFMT& format, const std::string& block, int item, int method);
// Makes the target item's methods a copy of the source item's.
void INSTFMTcopyItemFrom(INSTFMT& target, int targetItem, INSTFMT& source, int sourceItem);

// The class-block packing of a detached record: the block holds its packed record (kind 20 counts
// as 7). 0, 1109, or COPYerrBadBlock for a block that does not read.
int CLIPpackClassBlock(APPFMT& detached, std::string& block);
int CLIPunpackClassBlock(int kind, tqappfile* context, const std::string& block, INSTFMT*& detached);
