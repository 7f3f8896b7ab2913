// The polling thread: see polling.h.
#include "server/polling.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/services.h"
#include "core/thread.h"

namespace {

// The keep-alive thread record: one per process, made with the first remote connection.
struct qpollThread {
    std::chrono::milliseconds interval{POLLdefaultInterval};
    bool started = false;
    std::mutex m;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<uint32_t> passes{0};
    std::unique_ptr<qosthread> thread;

    qpollThread() = default;
    // However the record goes (at shut-down, or with the process's other static objects when
    // the program ends another way), its loop is told to stop before the thread is joined: a
    // join of a loop that was never told would wait for ever.
    ~qpollThread()
    {
        requestStop();
        releaseThread();
    }

    // 0, or 25172 when the thread could not be made (the started flag then stays clear).
    int start()
    {
        if (started)
            return 0;
        int error = 0;
        thread = std::make_unique<qosthread>(THRstartKind::polling, this, error);
        started = error == 0;
        return error;
    }
    void requestStop()
    {
        {
            std::lock_guard<std::mutex> g(m);
            stop = true;
        }
        wake.notify_all();
    }
    // Joins the thread, if one runs.
    void releaseThread() { thread.reset(); }

    void run()
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m);
                if (stop)
                    return;
            }
            {
                qlockGuard lock;
                const FILEremoteClient& client = SVCserviceTable().files.remote;
                if (client.keepAlive)
                    client.keepAlive();
            }
            ++passes;
            std::unique_lock<std::mutex> g(m);
            wake.wait_for(g, interval, [this] { return stop; });
        }
    }
};

std::unique_ptr<qpollThread> polling;

}  // namespace

void POLLloop(void* parameter) { static_cast<qpollThread*>(parameter)->run(); }

int POLLstart()
{
    if (polling)
        return 0;
    auto record = std::make_unique<qpollThread>();
    // Two threads from here on: the lock is needed before the second one runs.
    THRenableLock(THRlockSwitch::polling);
    if (int error = record->start()) {
        record->releaseThread();
        THRdisableLock(THRlockSwitch::polling);
        return error;
    }
    polling = std::move(record);
    return 0;
}

void POLLrequestStop()
{
    if (polling)
        polling->requestStop();
}

void POLLstop()
{
    if (!polling)
        return;
    POLLrequestStop();
    polling.reset();  // joins its thread
}

bool POLLisRunning() { return polling != nullptr; }

uint32_t POLLpassCount() { return polling ? polling->passes.load() : 0; }
