// Path resolution: a chain of parsed steps walked from its first step down, each step turned into
// the object it names or a name below it, and the entries that read, assign and describe the value
// a chain names.
//
// Resolution works on two chains: the path chain as parsed, which it never changes, and a fresh
// result chain that each step replaces or extends; the caller owns the result. A failed walk
// leaves nothing behind but a new empty plain item.
//
// Two roots are held per thread: 13, the item whose request's parameters are being evaluated, and
// 57, the member a send-to-all walk is evaluating. They are set only for the time of that
// evaluation, and a path always takes a clone of them.
#pragma once

#include <cstdint>

class notationitem;
class fldval;
class strxxx;
struct RECREF;
struct fftdesc;

// Resolves with error reporting: when report is set and the walk failed with an error above 99,
// error 25207 is reported with the path, the failing step's text and the text of its error.
bool NOTresolveChain(notationitem* item, const RECREF& ctx, notationitem*& result, bool report);
// Whether a chain has a call step: resolving it runs the call, so it is never bound to what it
// resolved to once (a binding would also pass over the call on later reads).
bool NOTchainHoldsCall(notationitem* chain);

// Reports a failure of the notation with its composed message. While a method runs (the context
// names its call) the failure becomes the error of the running line, so that an error handler may
// take it and the executor reports one it leaves, naming the method and the line; elsewhere it is
// reported at once. tag and line name the reporting source.
void NOTreportFailure(const char* tag, int line, int number, const strxxx& message, const RECREF& ctx);

// The value a chain names; unless valueType is 127 it is converted to the type and subtype.
// An answer that refers to an item of a chain without owning it (an item's value is often the item
// itself, a group the step above it) gets a copy of its own, for a caller about to delete the chain.
void NOTownReferredItem(fldval& result);
int NOTgetChainValue(notationitem* item, const RECREF& ctx, int32_t valueType, int valueSubtype, const void* parameters,
                     int32_t count, fldval& result, bool withObjectNames);
// Assigns through a chain (method 9 with the value as its one parameter).
int NOTassignChainValue(notationitem* item, const RECREF& ctx, fldval& value, bool withObjectNames);
// The chain's data type as a field type descriptor (methods 4, 5 and 6 asked in turn).
int NOTgetChainFieldType(notationitem* item, const RECREF& ctx, fftdesc& type, bool withObjectNames);
// When a reference moves to another context: each variable item of the chain binds again to the
// same variable of the new context's instance or task.
void NOTrebindVariables(notationitem* chain, const RECREF& newContext);

// Whether the token group at position (126, 0, count, tokens) reads into a chain that depends on
// the context alone: $cinst followed by member names and calls only. Such a chain names no
// object by name and reads no value (a call's parameters are read when it is resolved), and
// resolving it leaves it as it is, so one chain may serve every evaluation in the same context.
bool NOTpathReadsOnlyContext(const uint8_t* s, int32_t position, int32_t end);

// A chain that ends in a call of a member of the running instance ($cinst.$m(...), members and no
// other call before it): the item the call runs on, resolved in the context (the caller owns it);
// null for any other chain. Resolving it runs and reports nothing, and while the context names the
// same call and instance, NOTcallOwnerValue on it gives what the whole chain's value gives.
notationitem* NOTresolveCallOwner(notationitem* chain, const RECREF& ctx);
// The chain's value with its call run on the owner NOTresolveCallOwner gave; false when either is
// not a live item.
bool NOTcallOwnerValue(notationitem* owner, notationitem* chain, const RECREF& ctx, fldval& out);

// The thread-held roots: the item, or null; the setters answer the previous item.
notationitem* NOTsetCallRoot(notationitem* item);
notationitem* NOTcallRoot();
notationitem* NOTsetMemberRoot(notationitem* item);
notationitem* NOTmemberRoot();

// The global flags of resolution: the names-iteration flag (roots keep their ids while the names
// group runs) and the path-text flag (set while a by-value step gives its text).
bool NOTnamesIteration();
bool NOTsetNamesIteration(bool on);
bool NOTpathText();
bool NOTsetPathText(bool on);
