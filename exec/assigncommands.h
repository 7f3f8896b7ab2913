// The commands that act on the running method call and its context rather than on blocks:
// reversible blocks (10, 11), assignments (1, 421, 1827), clearing the class variables (365),
// quitting (41, 44, 45, 47, 48, 77), the method cache switch (226), calling methods at once, on a
// worker or through notation (76, 496, 497, 1834, 1846), and asking a worker to stop (1847).
//
// They reach the running call through the context record's back pointer and report success in
// the thread record's flag. Inside a reversible block an assignment records the old value of its
// target, and the cache switch its way back, as exit actions that run when the method ends.
//
// A called method is put at the head of the running context, so it runs before the calling
// method goes on. Its parameters are evaluated by the caller when the line runs (values, in the
// caller's context), and its return value goes to the line's return field.
//
// The method cache and the server thread pool are reached through the method layer's services
// (EXECcalls). Without them a call never uses the cache, and no worker takes a method or a stop
// request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "exec/commands.h"

class fldval;
struct FVALREF;
class methodcall;
class seqnrec;
struct RECREF;
class strxxx;
struct RTmethodRecord;
struct THRVclassRef;

// Errors of these commands.
inline constexpr int ASSIGNerrAborted = 1282;        // the user broke off an evaluation
inline constexpr int ASSIGNerrBadMethod = 8113;      // a method number below 0
inline constexpr int ASSIGNerrCallRange = 25153;     // 497: no class, or a number beyond 10999
inline constexpr int ASSIGNerrCallFailed = 25156;    // 496: the instance's call failed
inline constexpr int ASSIGNerrNoTarget = 25157;      // 496: no target
inline constexpr int ASSIGNerrNotNotation = 25158;   // 496: the method name lacks its "$"
inline constexpr int ASSIGNerrMainOnly = 25171;      // only the main context runs this
inline constexpr int ASSIGNerrAssignFailed = 25201;  // 421: the assignment failed
inline constexpr int ASSIGNerrWorkerClass = 25272;   // 1846: not a method of a remote task class
inline constexpr int ASSIGNerrNoPool = 25273;        // 1846: no pool runs and no debugger
inline constexpr int ASSIGNerrNoWorker = 25274;      // 1846: no worker took the request
inline constexpr int ASSIGNerrNoConnection = 25278;  // 1847: no worker serves the connection
inline constexpr int ASSIGNfirstAppCommand = 11000;  // method numbers from here name application commands
inline constexpr int ASSIGNremoteTaskKind = 32;

// Contributes the handlers to the command table (done by the table's first build).
void ASSIGNcontribute();

// Whether a parameter kind is stored as a packed list of items (a head, then its parameters).
bool ASSIGNisListKind(int kind);
// Item n (from 1) of the line's list parameter, or parameter 0 itself for n 1 of another kind,
// evaluated (a text item as it stands): 0, -1 when there is no such item, or the evaluator's error.
int ASSIGNlineItem(seqnrec& line, const RECREF& ctx, int n, fldval& out);
// The text of parameter 0's first item (left as it was when the line has none): 0 or the
// evaluator's error.
int ASSIGNlineHeadText(seqnrec& line, const RECREF& ctx, strxxx& out);
// The values of the items after the head of the line's list parameter, evaluated in the context
// (an absent item gives the empty character value): 0 or the evaluator's error.
int ASSIGNlineParameters(seqnrec& line, const RECREF& ctx, std::vector<std::unique_ptr<fldval>>& out);
// The same items as values of their own (copies that outlive the line's evaluation).
int ASSIGNlineValues(seqnrec& line, const RECREF& ctx, std::vector<fldval>& out);

// The level of an instance whose class is cls: the instance itself or one of its superclass
// levels; the instance itself when none is (null stays null).
void* ASSIGNlevelOfClass(void* instance, const THRVclassRef& cls);

// Sets the running call's return value: the value holder of whoever runs it, and its return
// target (by reference when the call was made so).
void ASSIGNsetReturnValue(methodcall& call, fldval& value);
// What a line's Returns field (or a call's return target) receives: as any assignment, except
// that an item reference variable is pointed at an item reference it is handed, and the undefined
// value a call starts with is not passed on to what it refers to (flags: the data manager's
// assignment flags).
void ASSIGNgiveReturned(const FVALREF& target, fldval& value, int flags);
// A call that ran and ended without giving a value: an item reference variable its return target
// names refers to nothing (a plain variable was given the undefined value when the call started).
void ASSIGNendedWithoutValue(methodcall& call);
