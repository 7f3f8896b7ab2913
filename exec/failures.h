// Method failures: what a context does with a call's result that is not "go on", the error
// handlers that method code registers, and the two failure reports (main context and worker).
//
// Registrations name a class (library and class number), a method id and index and an error range
// (from 0 to 0: every error). A call that runs as an error handler registers in its own list,
// any other call in its context's list. A handler runs as a new call on the failed call's
// instance (or its parent's, or as a class method) with the error number and text as its two
// parameters, at the head of the context; while it runs it is in the context's active list, and
// an error inside it does not start it again.
#pragma once

#include <cstdint>

#include "core/threadrec.h"

class qcontext;
class methodcall;
class strxxx;

// Results beyond the executor's own: the call finished (15) or finished with its error (16),
// run the current line again (17), and the failing command recorded its error (18).
inline constexpr int EXECfinished = 15;
inline constexpr int EXECfinishedWithError = 16;
inline constexpr int EXECrepeatLine = 17;
inline constexpr int EXECrecorded = 18;

// Takes a call's result: true when an error is left to report (error and text then name it).
bool CTXhandleResult(qcontext& context, methodcall* call, int result, int& error, strxxx& text);

// Registers a handler of the errors from first to last, in the running call's own list when it
// runs as an error handler, else in the context's list. False when the list is full.
bool CTXregisterHandler(qcontext& context, methodcall* running, const THRVclassRef& cls, int16_t method, int16_t index,
                        int32_t first, int32_t last);
// Removes a registration from the same list; true when there was one.
bool CTXunregisterHandler(qcontext& context, methodcall* running, const THRVclassRef& cls, int16_t method,
                          int16_t index);
// Drops every registration of a library (null: all).
void CTXclearHandlers(qcontext& context, void* library);

// The method's place as the failure texts show it.
void CTXmethodPlace(const methodcall* call, strxxx& out);
