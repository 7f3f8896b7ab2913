// Worker contexts of the server thread pool and the baton schedule.
//
// While the pool runs, each worker context has a thread of its own, but only the context that
// holds the baton runs methods. A worker gives the baton up after its time slice (in ticks of
// 1/60 second) or at its next method line once the main context has work; among workers with
// work it goes round-robin. A context that must keep running (its may-pass byte clear, or a call
// inside a critical block) never hands it on. Every decision is taken under the global lock; a
// worker never sleeps holding it: it waits on its thread's semaphore, which is released when the
// baton is given to it (or its thread is asked to stop).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "exec/context.h"

class qosthread;
class qevent;
class fldval;
struct RTmethodRecord;
class strxxx;

inline constexpr int WRKcfgGroup = 0;
inline constexpr int WRKcfgCount = 1019;
inline constexpr int WRKcfgSlice = 1023;
inline constexpr int WRKdefaultCount = 5;
inline constexpr int32_t WRKdefaultSlice = 20;
inline constexpr int32_t WRKminimumSlice = 2;
// Queued objects of the schedule: a task close, and a method started on a worker.
inline constexpr int32_t WRKkindCloseTask = 24;
inline constexpr int32_t WRKkindRemoteRequest = 26;
inline constexpr int WRKerrNoWorker = 25274;
inline constexpr int WRKerrNoConnection = 25278;

class qthreadContext : public qworkercontext {
public:
    // error: 0, or 25172 when its thread could not be started.
    explicit qthreadContext(int& error);
    ~qthreadContext() override;
    // Hands the baton on (see above): true when it went elsewhere and came back.
    bool giveUpSlice(bool force) override;
    void wait(bool flag) override;
    // Runs on the worker's thread.
    void loop();
    // Whether it has work: queued entries or its has-work byte.
    bool wantsBaton();
    // Wakes its thread (the baton was given to it, or it is to stop).
    void wake();
    uint32_t threadId();

    qthreadContext* nextWorker = nullptr;
    qthreadContext* prevWorker = nullptr;
    uint8_t suspended = 0;
    uint8_t suspendRequested = 0;
    uint32_t givenWorkAt = 0;
    void* servingTask = nullptr;  // the task of the method request it runs now

private:
    void sleepUntilBaton();
    std::atomic<qosthread*> thread_{nullptr};
};

// Starts the configured number of workers (setting 1019: 5 when missing or below 1) with the
// configured slice (setting 1023: 20 ticks when missing, never below 2); all or none: 0 or the
// error of the one that failed.
int CTXstartWorkers();
void CTXstopWorkers();
int CTXworkerCount();
// Called on a worker's thread when it has run out of work.
void CTXsetWorkerIdleNotice(void (*notice)());
// What a worker's thread runs, and the worker whose thread has the id (null: none).
void CTXworkerLoop(void* worker);
qcontext* CTXworkerOfThread(uint32_t threadId);
int32_t CTXtimeSlice();
qthreadContext* CTXfirstWorker();
// The workers after the cursor (null: the first); null after the last.
qcontext* CTXnextWorker(qcontext* cursor);
// Queues the object on the first worker with an empty queue, else (pick idlest) on the one that
// was given work longest ago; without workers, on the main context when both flags are set.
// Answers the context that took it, or null (the object is then not queued).
qcontext* CTXqueueOnWorker(qevent* object, bool pickIdlest, bool allowMain);
// Whether the worker may go on with more work of its own now: it holds the baton, the main
// context has no work, its slice is not over and no other worker has work.
bool CTXmayKeepBaton(qcontext* worker);
// Whether a worker has an empty queue (CTXqueueOnWorker would take an object without picking).
bool CTXhasFreeWorker();
// Offers the baton to the workers: when workers exist and force is set or the baton holder has
// no work, it goes round-robin to the next worker that has work and is not suspended.
void CTXscheduleWorkers(bool force);
// Waits until no worker has work, the main context's has-work byte cleared meanwhile.
void CTXwaitWorkersIdle();
// A worker that asked for suspension is suspended once its slice is over.
void CTXsliceTimer();
bool CTXmustKeepRunning(qcontext* context);
// Gives the baton to the context and wakes it (the main context through the main loop).
void CTXgiveBaton(qcontext* context);

// Asks the context serving the request (or connection) of that key to stop its work at its next
// line where it need not keep running: false when no context serves it.
bool CTXrequestStop(uint32_t key);
// The same for command 1847, which names the request by its number as text: 0 when asked
// (stopped set), 25278 when the text is no number or no context serves it.
int CTXrequestStopNamed(const strxxx& connection, bool& stopped);
// The main loop's turn: the main context runs, then offers the baton to workers with work.
// Without workers, the tasks that timed out close on the main context.
void CTXmainTurn();
// Cancels the method requests queued on workers for the task (null: for every task); a worker
// serving one for the task is asked to stop and waited for (offering it the baton) until it has
// moved on.
void CTXdrainRequests(void* task);
// Method requests queued on workers, not yet started.
int CTXcountRequests();
// A method started on the idlest worker with its parameters, for the task: 0 with the request's
// number, or 25274 when no worker takes it (nothing is queued then).
int CTXqueueMethodRequest(const RTmethodRecord& method, std::vector<std::unique_ptr<fldval>>& parameters,
                          void* task, int32_t& number);
// Remote tasks to close (timed out): each becomes a close event when the baton is next offered.
void CTXaddTaskToClose(void* task, uint32_t serial);
// Closes the remote tasks waiting to be closed, on workers or the main context.
void CTXqueueTaskCloses();
