// Method failures: what a context does with a call's result that is not "go on", the error
// handlers that method code registers, and the two failure reports (main context and worker).
//
// Registrations (core/handlers.h, ERRH*) name a class (library and class number), a method id and
// index and an error range (from 0 to 0: every error). A call that runs as an error handler
// registers in its own list, any other call in its context's list; a handler takes the errors of
// its own library's methods. A handler runs as a new call on the failed call's instance (or its
// parent's, or as a class method) with the error number and text as its two parameters, at the
// head of the context, above the failed call; while it runs it is in the context's active list,
// and an error inside it does not start it again.
//
// How a handler call ends decides what the failed call does next: a normal end starts the next
// handler registered for the error, if any, and the failed call then goes on after its failing
// line; "finished" (15) goes on after the failing line at once; "finished with error" (16)
// reports the error; "repeat the line" (17) runs the failing line again.
//
// A reported failure names the method and the line that failed, then the error text, then the
// methods that called it, newest first, each with the line of its call.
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
// How many failed calls no error handler took and were left to report, since the process began:
// a failure that a handler takes is not a failure of the run.
int CTXunhandledFailures();

// The list a method registers its handlers in: the running call's own when it runs as an error
// handler, else the context's. A registration sets the context's handlers-registered byte.
bool CTXregisterHandler(qcontext& context, methodcall* running, const THRVclassRef& cls, int16_t method, int16_t index,
                        int32_t first, int32_t last);
bool CTXremoveHandler(qcontext& context, methodcall* running, const THRVclassRef& cls, int16_t method,
                      int16_t index);

// Slot 14 of the two contexts: describe and report a failed call; keepGoing tells the dispatch
// whether it goes on (unwinding the failed calls) or stops.
void CTXdescribeFailureMain(qcontext& context, methodcall* call, int& error, strxxx& text, bool& keepGoing);
void CTXdescribeFailureWorker(qcontext& context, methodcall* call, int& error, strxxx& text, bool& keepGoing);

// The method's place as the failure texts show it: the class, "/", the method id and "/" when it
// is not 0, and the method's name.
void CTXmethodPlace(const methodcall* call, strxxx& out);
// The place followed by the number of the line the call runs (or ran last).
void CTXmethodPlaceAndLine(const methodcall* call, strxxx& out);
