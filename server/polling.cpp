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

struct pollingrecord {
    std::chrono::milliseconds interval{POLLdefaultInterval};
    std::mutex m;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<uint32_t> passes{0};
    std::unique_ptr<qosthread> thread;

    // However the record goes (at shut-down, or with the process's other static objects when
    // the program ends another way), its loop is told to stop before the thread is joined: a
    // join of a loop that was never told would wait for ever.
    ~pollingrecord()
    {
        {
            std::lock_guard<std::mutex> g(m);
            stop = true;
        }
        wake.notify_all();
        thread.reset();
    }
};

std::unique_ptr<pollingrecord> polling;

}  // namespace

void POLLloop(void* parameter)
{
    auto* record = static_cast<pollingrecord*>(parameter);
    for (;;) {
        {
            std::lock_guard<std::mutex> g(record->m);
            if (record->stop)
                return;
        }
        {
            qlockGuard lock;
            const FILEremoteClient& client = SVCserviceTable().files.remote;
            if (client.keepAlive)
                client.keepAlive();
        }
        ++record->passes;
        std::unique_lock<std::mutex> g(record->m);
        record->wake.wait_for(g, record->interval, [record] { return record->stop; });
    }
}

int POLLstart()
{
    if (polling)
        return 0;
    auto record = std::make_unique<pollingrecord>();
    // Two threads from here on: the lock is needed before the second one runs.
    THRenableLock(THRlockSwitch::polling);
    int error = 0;
    record->thread = std::make_unique<qosthread>(THRstartKind::polling, record.get(), error);
    if (error) {
        record->thread.reset();
        THRdisableLock(THRlockSwitch::polling);
        return error;
    }
    polling = std::move(record);
    return 0;
}

void POLLrequestStop()
{
    if (!polling)
        return;
    {
        std::lock_guard<std::mutex> g(polling->m);
        polling->stop = true;
    }
    polling->wake.notify_all();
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
