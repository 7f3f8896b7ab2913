// The data manager: what commands, the evaluator and the entry points do with native data files
// through the bindings of a task, and how they read and assign variables and columns.
//
// A binding is the value holder of a file class group in the caller's transaction (holders.h): a
// record buffer of the file class with its current record, named by a file reference (an FVALREF
// whose kind is the group's). Its state is the holder's buffer mode: 0 allows every operation,
// 1 only searching and loading; a holder without a file class allows none.
//
// Every operation that reads or changes a data file follows one pattern (DMbeginOp / DMendOp): it
// works in the caller's transaction when that is active, else in one of its own that it begins
// and ends (committing unless an error is pending), so that it never leaves a transaction behind;
// the header is read and the file class made current first. Results: 0, 21 found with an equal
// key, 22 no record, 23 not found, 1232 no binding, 8150 the binding's state refuses the
// operation, 8142 no index on the column, 1593 a change to a read-only file, or the transaction's
// first error.
#pragma once

#include <cstdint>
#include <vector>
#include <functional>

#include "datafile/blockaddr.h"

class crb;
class dmbuffer;
class dmfileclass;
class dmresolver;
class dmtrans;
class fldval;
class handle;
class recdef;
class strxxx;
struct DMindexEntry;
struct DMkeyDesc;
struct fftdesc;
struct FVALREF;
struct RECREF;
class DMholder;
struct DMkeptBinding;

inline constexpr int DMfound = 21;
inline constexpr int DMerrNoBinding = 1232;
inline constexpr int DMerrBindingState = 8150;
inline constexpr int DMerrNoIndex = 8142;
inline constexpr int DMerrNotLocking = 8124;
inline constexpr int DMerrNotNull = 1280;
inline constexpr int DMerrBadReference = 8176;
inline constexpr int DMerrSameTask = 1231;
inline constexpr int DMmaxUpdateBindings = 60;

// ---- the operation pattern ----
// Every operation takes the caller's transaction; null stands for the thread's current one.
struct DMop {
    dmtrans* caller = nullptr;
    dmtrans* own = nullptr;       // made when the caller's was not active
    dmtrans* t = nullptr;         // the one the operation works in
    dmbuffer* touched = nullptr;  // the binding worked on (it forgets a transaction of its own)
    bool spare = false;           // own lives in the thread's spare place, not on the heap
};
// 0, or 1109 when no transaction of its own could be made.
int DMbeginOp(dmtrans* caller, DMop& op);
// Ends a transaction of its own; the operation's result, or the transaction's error for 0 and 27.
int DMendOp(DMop& op, int result);

// ---- bindings ----
enum : int {
    DMaccessRead = 0,   // searching and loading: state 0 or 1
    DMaccessWrite = 1,  // writing and deleting: state 0
};
// The binding of a file reference: its holder and record buffer; 0, 1232 or 8150.
int DMbinding(dmtrans& t, const FVALREF& fileRef, int access, DMholder*& holder, dmbuffer*& buffer);

// Lock flags of the finding operations: the record found is locked, waiting when asked.
enum : int {
    DMfindLock = 1,
    DMfindLockWait = 2,
};
// Finds through the index of a column (operations 0 first, 1 last, 2 next, 3 previous, 4 at
// least, 5 above). A key value given is assigned to the column first, and only the first part of
// the index's key is then looked for.
int DMfindByIndex(dmtrans* t, const FVALREF& fileRef, int op, int column, fldval* key, int lockFlags);
// The same move through a one-part index without reading the record: the binding stands at the
// entry (its address and that index's key image) with no record loaded, and nothing is locked.
int DMpositionByIndex(dmtrans* t, const FVALREF& fileRef, int op, int column, fldval* key);
// Steps (operation 2 or 3, or 0 and 1 to start at an end) until the filter accepts a record: the
// filter answers 0 to accept, 1 to go on, anything else is the result.
using DMrecordFilter = std::function<int(dmbuffer& buffer)>;
int DMstepWithFilter(dmtrans* t, const FVALREF& fileRef, int op, int column, int lockFlags,
                     const DMrecordFilter& filter);
// Loads the record of a sequence number (or, with before, the one before it when there is none);
// sequence gets the number of the record loaded.
int DMloadBySequence(dmtrans* t, const FVALREF& fileRef, uint32_t& sequence, bool before);
// Whether the index of the column holds the binding's current key (another record's, for a
// record that was loaded).
bool DMkeyExists(dmtrans* t, const FVALREF& fileRef, int column, bool changedOnly);
// Loads the records of the connected file classes (a class the task has not bound yet is bound).
int DMloadConnected(dmtrans* t, const FVALREF& fileRef);
// The number of the next connected file class after the one given (0 starts; 0 at the end).
int DMnextConnected(dmtrans* t, const FVALREF& fileRef, int32_t& classNumber);
// The reference of the file class numbered classNumber in the file's data file, found by its name
// where fileRef names its classes; false when none has that name.
bool DMconnectedFileRef(dmtrans* t, const FVALREF& fileRef, int32_t classNumber, FVALREF& out);
// Updates the binding's changed record, or inserts it (sequence 0: the next number).
int DMwriteRecord(dmtrans* t, const FVALREF& fileRef, bool insert, uint32_t sequence);
// The same (sequence 0) through a binding kept by DMassignKept for the reference's columns: the
// binding is not looked for again while it stands.
int DMwriteKept(dmtrans* t, const FVALREF& fileRef, bool insert, DMkeptBinding& kept);
// Inserts the main binding's record (when asked) and writes every changed binding of the task.
int DMupdateAll(dmtrans* t, const FVALREF& fileRef, bool insert, bool wait);
int DMdeleteBinding(dmtrans* t, const FVALREF& fileRef, bool wait);
// state bit 0: a current record; bit 1: it changed. recordCount gets the file class's record count.
int DMbindingState(dmtrans* t, const FVALREF& fileRef, int& state, uint32_t& recordCount);
uint32_t DMcurrentSequence(dmtrans* t, const FVALREF& fileRef);
int DMreloadRecord(dmtrans* t, const FVALREF& fileRef);
int DMclearRecord(dmtrans* t, const FVALREF& fileRef);
// The file class forgets its record's place (address, sequence, lock, keys) but keeps the values
// it holds: the next write inserts them as a new record. 0, or the binding's error.
int DMclearRecordKeepingValues(dmtrans* t, const FVALREF& fileRef);
// Clears a group's variables: every column of the group the reference names (a file class by
// number 0, other groups by any column) becomes empty, and a file class forgets its record first
// (the next write inserts). 0, or 1232 when the group has no buffer.
int DMclearFile(dmtrans* t, const FVALREF& ref);
// The same, leaving out the columns that the caller assigns next (set in given, from 1): they
// are not emptied first.
int DMclearFile(dmtrans* t, const FVALREF& ref, const std::vector<bool>& given);
int DMcurrentAddress(dmtrans* t, const FVALREF& fileRef, dmblockaddr& out);
// Reads the record at an address (through a kept binding when one is given).
int DMloadByAddress(dmtrans* t, const FVALREF& fileRef, const dmblockaddr& address, DMkeptBinding* kept = nullptr);
// Writes a current, loaded and changed record and clears its changed state.
int DMupdateIfChanged(dmtrans& t, dmbuffer& buffer, bool classPrepared = false);

// ---- field references ----
// The reference a reference finally designates: reference columns are followed (with follow, up
// to 20 levels in all). True when it resolved to another reference (out).
bool DMresolveFieldRef(dmtrans* t, const FVALREF& ref, FVALREF& out, bool follow);
// The value of a variable or column (a constant, a computed hash variable, or a column of its
// holder's buffer, loading and refreshing as needed).
void DMreadFieldRef(dmtrans* t, const FVALREF& ref, fldval& out);
// The stored value to read in place when nothing has to run or load to read it; else null.
const fldval* DMpeekFieldRef(dmtrans* t, const FVALREF& ref);
// An integer or number column of its holder's buffer read into out as DMreadFieldRef reads it,
// straight from the record's bytes where the column was not taken from them yet; false, out
// untouched, for anything else.
bool DMreadPlainFieldRef(dmtrans* t, const FVALREF& ref, fldval& out);
// Both of the above with the buffer found once: true with an integer, number or text of the row
// in out, or with peeked set to the stored value to read in place; false when neither serves.
bool DMreadOrPeekFieldRef(dmtrans* t, const FVALREF& ref, fldval& out, const fldval*& peeked);
// The buffer and column a reference reads in place (a column of its holder's buffer itself, with
// nothing standing in for it), for a caller that reads it for many records while no binding can
// change; else null.
crb* DMplainColumnBuffer(dmtrans* t, const FVALREF& ref, int& column);
// The cell that a row context standing in the transaction reads for the reference (the cell of
// the row a list method or function is evaluating a calculation for), in place; null when no
// context covers the reference.
fldval* DMrowContextCell(dmtrans* t, const FVALREF& ref);
// The value of the column in its buffer for in-place use (marked changed when asked); null when
// the reference names no column of a buffer.
fldval* DMfieldRefPointer(dmtrans* t, const FVALREF& ref, bool markChanged);
// Assigns the value, marking the binding's record changed: 0 or an error.
int DMassignFieldRef(dmtrans* t, const FVALREF& ref, fldval& value, int flags);
// The column of a reference is made to hold its own copy of target.
int DMsetRefColumn(dmtrans* t, const FVALREF& ref, const FVALREF& target);
// The type (and name) of the referenced variable or column, and for a list or row column the
// name of its table class (empty for others); false when it names none.
bool DMgetFieldRefName(dmtrans* t, const FVALREF& ref, fftdesc& type, strxxx* name, strxxx* tableClass = nullptr);
// A column of that name among the file class groups of the context's table, in order: its kind
// and column; false when none.
bool DMfindColumnByName(dmtrans* t, const RECREF& ctx, const strxxx& name, int32_t& kind, int16_t& column);
// Sets the binding's columns from one line of delimited text, in column order.
int DMfillFromDelimited(dmtrans* t, const FVALREF& fileRef, const strxxx& text, const strxxx& separators);
// The record buffer and column that a reference names in the transaction; false when none.
bool DMrefColumn(dmtrans& t, const FVALREF& ref, crb*& buffer, int& column, DMholder** holder = nullptr);
// The holder of a context's group of a kind on the transaction, found again through a memo of
// the thread while nothing on the way to it changed (the binding generation): false when none.
bool DMheldHolder(dmtrans& t, const RECREF& ctx, int32_t kind, DMholder*& holder);

// A binding found once by a caller that uses it for many records (a query's step, a cursor's
// result column), used again while it stands: the same transaction, no binding changed since
// (the generation), its holder's group still where it was found.
struct DMkeptBinding {
    const dmtrans* t = nullptr;
    uint64_t generation = 0;
    DMholder* holder = nullptr;
    crb* buffer = nullptr;
    dmbuffer* file = nullptr;  // the buffer when it is a file class's
    const void* group = nullptr;
    const void* groupOwner = nullptr;
    intptr_t groupKey = 0;
    bool operator==(const DMkeptBinding&) const = default;
};
// The file class buffer of a reference, as DMgetFileClass finds it, through the kept binding.
// Without settle a row a query handed out for it stays untaken (for that query's own steps).
dmbuffer* DMkeptFileClass(dmtrans* t, const FVALREF& ref, DMkeptBinding& kept, bool settle = true);
// The buffer and column a reference reads in place, as DMplainColumnBuffer finds them, through
// the kept binding (one kept binding per reference).
crb* DMkeptPlainColumn(dmtrans* t, const FVALREF& ref, int& column, DMkeptBinding& kept);
// DMassignFieldRef (no flags) through the kept binding: a plain column of the holder's own buffer
// is assigned there while the binding stands. One kept binding serves the columns of one table
// reference (the same kind and context) alone.
int DMassignKept(dmtrans* t, const FVALREF& ref, fldval& value, DMkeptBinding& kept);
// The buffer of a kept binding that stands and may be written (its holder prepared and in the
// mode a write asks), as DMbinding finds it for writing; null otherwise.
dmbuffer* DMkeptWritable(dmtrans& t, DMkeptBinding& kept);
// DMreadOrPeekFieldRef through the kept binding.
bool DMreadOrPeekKept(dmtrans* t, const FVALREF& ref, fldval& out, const fldval*& peeked, DMkeptBinding& kept);
// The same for a fetch's own reader of the row: a plain column of a row a query handed out
// without taking it into the buffer is read from its bytes, and the buffer is left as it stands.
bool DMreadOrPeekRow(dmtrans* t, const FVALREF& ref, fldval& out, const fldval*& peeked, DMkeptBinding& kept);
// A plain column of such a row read from its bytes through a kept binding that stands: false, out
// untouched, when the binding does not stand or the buffer holds no such row or must take it.
// stood: a binding found standing for the transaction by the read before, nothing having run
// since; one equal to it (or it itself) stands without being checked again (the columns of one
// table read one after the other, a leaf's column read again while a gathering stays still).
bool DMreadPendingKept(dmtrans* t, const FVALREF& ref, fldval& out, DMkeptBinding& kept,
                       const DMkeptBinding* stood = nullptr);
// The same for count columns of one table reference (the same kind and context, no item), read
// through the first one's kept binding into outs: how many were read from the first on (each
// read as DMreadPendingKept reads it, on a value it made undefined first); the first not read
// and those after it are left to be read one by one.
int DMreadPendingRun(dmtrans* t, const FVALREF* refs, fldval* const* outs, int count, DMkeptBinding& kept,
                     const DMkeptBinding* stood = nullptr);

// ---- computed hash variables ----
// Hash variables 114 to 116 stand for the digits setting of number texts (values/settings.h) and the
// radians switch and rate-search fraction of the functions (calc/builtins.h); 109, 110 and 121 for
// the values layer's default date formats.
// True when the number is computed here (the value is then in out).
bool DMreadHashVar(dmresolver* dataManager, const RECREF& ctx, int number, fldval& out);
// True when the assignment was taken here; otherwise the stored column is written as usual.
bool DMwriteHashVar(crb* hashBuffer, dmresolver* dataManager, const RECREF& ctx, int number, fldval& value);

// ---- record buffers of file classes ----
// The buffer of a file class, its index entries, its large columns and the checks before writing
// are the buffer's own (dmbuffer, records.h).
bool DMisColumnRef(dmtrans* t, const FVALREF& ref);
bool DMsameColumnRef(dmtrans* t, const FVALREF& first, const FVALREF& second);

// ---- class-bound and calculated columns ----
void DMevalColumnCalc(crb& buffer, void* context, int column);
void DMbindObjectColumn(crb& buffer, void* context, int column, bool create, fldval* value);
void DMbindListColumn(crb& buffer, void* context, int column, bool create, fldval* value);
// The record buffer's column services (CRBcolumnServices, rows/services.h): a calculated column
// evaluated into v, an object column bound (to value when given, else made), a list column bound.
void DMcolumnEval(crb& b, int c, fldval& v, void* context);
void DMcolumnBindObject(crb& b, int c, fldval* value, void* context);
void DMcolumnBindList(crb& b, int c, void* context);
