// The server thread pool: while it runs, every request the server reads runs on an idle worker
// context (workers.h) instead of the main context, and its reply goes back from the UI thread.
//
// A pool request waits in arrival order until a worker is free; the worker runs the dispatcher
// (dispatch.h) and keeps the reply in the request (an error reply, type 99 or 29, is never
// replaced), then posts the server's notification window, whose handler sends the replies that
// are ready, frees the requests that are done and hands waiting ones to free workers. Nothing of
// this runs on the workers but the request's own work: sockets stay with the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct srvrequest;
class strxxx;
class qcontext;
class seqnrec;
struct RECREF;

// Method command numbers of the pool.
enum : int {
    POOLcmdCriticalBegin = 1835,
    POOLcmdCriticalEnd = 1836,
    POOLcmdPassBaton = 1837,
    POOLcmdStart = 1838,
    POOLcmdStop = 1839,
};
inline constexpr int POOLerrNotMainContext = 25171;
inline constexpr int32_t POOLkindRequest = 26;

bool POOLexists();
bool POOLisRunning();
// Builds the pool, empty and stopped, when there is none (error 0).
void POOLcreate(int& error);
// Starts the workers and the pool (0 or the error); stops it (the workers stay, idle; with
// closeTasks every remote task is then asked to close); destroys it with its workers.
int POOLstart();
void POOLstop(bool closeTasks);
void POOLdestroy();
// Hands a request to the pool (the pool runs).
void POOLqueueRequest(srvrequest& request);
// Keeps the reply of a request that runs on a worker: false when the request is not the pool's.
bool POOLsetReply(srvrequest& request, uint16_t type, const void* bytes, size_t length);
// The error reply of the request a worker serves under the key (a failed method's text).
void POOLsetErrorReply(uint32_t connectionKey, const void* text, size_t length);
// The same for a failed method's text, in the program's own character set (replies carry the OS
// set).
void POOLreplyError(uint32_t connectionKey, const strxxx& text);
// On the UI thread: sends the replies that are ready, frees finished requests, hands waiting
// requests to free workers and offers them the baton.
void POOLdispatchPass();
// Hands waiting requests to the workers with empty queues (the baton schedule asks when the
// holder's slice is over and no other worker has work): true when one took a request.
bool POOLhandWaiting();
// Requests in the pool (waiting, running or not yet answered).
int POOLrequestCount();

// The method commands.
void POOLregisterCommands();
