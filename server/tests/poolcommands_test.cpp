// The pool's method commands running real method lines on real worker threads: the start with a
// start-up method in every worker, methods started on a worker (1846) and stopped by their
// number (1847), the requests still queued counted and cancelled.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "calc/tokens.h"
#include "core/config.h"
#include "core/rootapp.h"
#include "core/thread.h"
#include "exec/assigncommands.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/tests/support.h"
#include "server/pool.h"
#include "server/provides.h"
#include "server/server.h"
#include "server/tests/support.h"
#include "server/workers.h"
#include "values/fldval.h"

namespace {

int fakeLibrary;  // the library the stand-in classes belong to
constexpr int32_t remoteClass = 9;

// A call line: parameter 0 is a name with its parameters (kind 4), reference A the return field.
L call(uint16_t c, const std::string& name, std::vector<std::string> params = {}, int returnHash = 0)
{
    L l{.command = c, .refKind = returnHash ? 100 : 0, .refNumber = returnHash};
    handle h;
    tokbuf list;
    list.h = &h;
    TOKappendItem(16, reinterpret_cast<const uint8_t*>(name.data()), int32_t(name.size()), list);
    for (const std::string& p : params) {
        auto t = calcTokens(p);
        TOKappendItem(1, t.data(), int32_t(t.size()), list);
    }
    l.raw = {4};
    l.raw.insert(l.raw.end(), list.data(), list.data() + list.length());
    return l;
}

class PoolCommands : public ExecTest {
protected:
    void SetUp() override
    {
        changeServices = [this](EXECservices& s) {
            s.library.methodReference = [this](seqnrec& line, const RECREF&, RTmethodRecord& out) {
                int kind;
                const uint8_t* d;
                int32_t n;
                line.readParam(0, kind, d, n);
                int itemKind;
                int32_t off, len;
                if (!d || !TOKgetItem(1, d, n, false, false, itemKind, off, len))
                    return 1;
                std::string name(reinterpret_cast<const char*>(d + off), size_t(len));
                if (!methods.count(name))
                    return 1;
                out.classRef = THRVclassRef{&fakeLibrary, remoteClass};
                out.line = int16_t(std::distance(methods.begin(), methods.find(name)) + 1);
                return 0;
            };
            s.library.readLines = [this](const THRVclassRef&, int16_t, int16_t index, handle& block) {
                auto it = methods.begin();
                std::advance(it, index - 1);
                block = methodOf(it->second);
                return true;
            };
            s.library.assignParameters = [this](methodcall&, int count, fldval* const* values) {
                std::lock_guard<std::mutex> g(lock);
                for (int i = 0; i < count; ++i)
                    parameters.push_back(values[i]->getNum());
                return 0;
            };
            s.library.classKind = [](const THRVclassRef&) { return ASSIGNremoteTaskKind; };
            s.calls.poolRunning = POOLisRunning;
            s.calls.queueOnWorker = CTXqueueMethodRequest;
            s.calls.requestStop = CTXrequestStopNamed;
        };
        ExecTest::SetUp();
        ASSERT_TRUE(settings.open("poolcommands"));
        // Command 40 notes its number A and the thread that ran it.
        CMDsetHandler(40, [](seqnrec& line, RECREF& ctx, qcontext& context) {
            auto* self = static_cast<PoolCommands*>(current);
            std::lock_guard<std::mutex> g(self->lock);
            self->notes.push_back(line.getParamLong(ctx));
            self->ranOn.push_back(&context);
            return 0;
        });
        current = this;
    }
    void TearDown() override
    {
        POOLdestroy();
        SRVshutdownAll();
        current = nullptr;
        settings.close();
        ExecTest::TearDown();
    }
    int runMethod(const std::vector<L>& lines, std::string* text = nullptr)
    {
        queue(lines);
        return dispatch(text);
    }
    void workers(int count) { CFGsetValue(WRKcfgGroup, WRKcfgCount, count); }
    bool waitFor(const std::function<bool()>& done, int milliseconds = 10000)
    {
        return SRVTwaitOfferingBaton(done, milliseconds);
    }
    std::vector<int32_t> noted()
    {
        std::lock_guard<std::mutex> g(lock);
        return notes;
    }
    uint32_t serving(qcontext* worker)
    {
        qlockGuard guard;
        return worker->connectionKey;
    }

    static inline PoolCommands* current = nullptr;
    srvtsettings settings;
    std::map<std::string, std::vector<L>> methods;
    std::mutex lock;
    std::vector<int32_t> notes;
    std::vector<qcontext*> ranOn;
    std::vector<double> parameters;
};

}  // namespace

TEST_F(PoolCommands, StartRunsTheStartUpMethodOnceInEveryWorkerBeforeRequestsAreTaken)
{
    workers(3);
    methods["init"] = {{.command = 40, .number = 7}};
    EXPECT_EQ(runMethod({call(POOLcmdStart, "init", {"5"})}), 0);
    EXPECT_TRUE(POOLisRunning());
    EXPECT_EQ(main->record.flag, 1);
    // Done by the time the command returns: one run per worker, each on its own context.
    EXPECT_EQ(noted(), (std::vector<int32_t>{7, 7, 7}));
    EXPECT_EQ(parameters, (std::vector<double>{5, 5, 5}));
    std::set<qcontext*> contexts(ranOn.begin(), ranOn.end());
    EXPECT_EQ(contexts.size(), 3u);
    EXPECT_EQ(contexts.count(main), 0u);

    // Starting a running pool changes nothing and runs nothing.
    main->record.flag = 0;
    EXPECT_EQ(runMethod({call(POOLcmdStart, "init", {"6"})}), 0);
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(noted().size(), 3u);
    EXPECT_EQ(CTXworkerCount(), 3);

    // Without a method the pool starts all the same.
    POOLdestroy();
    EXPECT_EQ(runMethod({call(POOLcmdStart, "")}), 0);
    EXPECT_TRUE(POOLisRunning());
    EXPECT_EQ(noted().size(), 3u);
}

TEST_F(PoolCommands, AMethodStartedOnAWorkerStopsWhenAskedByItsNumber)
{
    workers(1);
    ASSERT_EQ(POOLstart(), 0);
    methods["spin"] = {{.command = 28}, {.command = 14}};  // for ever
    methods["note"] = {{.command = 40, .number = 9}};
    setHash(6, 0);
    setHash(7, 0);
    EXPECT_EQ(runMethod({call(MCMDstartOnWorker, "spin", {}, 6)}), 0);
    auto number = uint32_t(hashValue(6));
    ASSERT_NE(number, 0u);
    qcontext* worker = CTXnextWorker(nullptr);
    ASSERT_TRUE(waitFor([&] { return serving(worker) == number; }));

    // The only worker is busy: the next one waits in its queue.
    EXPECT_EQ(runMethod({call(MCMDstartOnWorker, "note", {}, 7)}), 0);
    EXPECT_NE(uint32_t(hashValue(7)), number);
    EXPECT_EQ(CTXcountRequests(), 1);

    // 1847: an unknown number, junk, and then the right one.
    for (const char* unknown : {"\"12345678\"", "\"x1\"", "\"\""}) {
        EXPECT_EQ(runMethod({{.command = 1847, .calc = unknown}}), WRKerrNoConnection) << unknown;
    }
    main->record.flag = 0;
    EXPECT_EQ(runMethod({{.command = 1847, .calc = "\"" + std::to_string(number) + "\""}}), 0);
    EXPECT_EQ(main->record.flag, 1);
    // The spinning method ends at its next line; the waiting one runs.
    ASSERT_TRUE(waitFor([&] { return noted().size() == 1; }));
    EXPECT_EQ(noted(), (std::vector<int32_t>{9}));
    EXPECT_EQ(ranOn[0], worker);
    EXPECT_EQ(CTXcountRequests(), 0);
    EXPECT_TRUE(waitFor([&] { return serving(worker) == 0 && CTXcurrent() == CTXmain(); }));
    EXPECT_EQ(worker->stopRequested, 0);
}

TEST_F(PoolCommands, StoppingThePoolCancelsMethodsNotYetStarted)
{
    workers(1);
    ASSERT_EQ(POOLstart(), 0);
    methods["spin"] = {{.command = 28}, {.command = 14}};
    methods["note"] = {{.command = 40, .number = 3}};
    setHash(6, 0);
    EXPECT_EQ(runMethod({call(MCMDstartOnWorker, "spin", {}, 6)}), 0);
    qcontext* worker = CTXnextWorker(nullptr);
    ASSERT_TRUE(waitFor([&] { return serving(worker) != 0; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(runMethod({call(MCMDstartOnWorker, "note")}), 0);
    EXPECT_EQ(CTXcountRequests(), 3);
    // The pool waits for the running method: it is asked to stop meanwhile.
    auto spinning = uint32_t(hashValue(6));
    std::thread stopper([spinning] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CTXrequestStop(spinning);
    });
    EXPECT_EQ(runMethod({{.command = POOLcmdStop}}), 0);
    stopper.join();
    EXPECT_FALSE(POOLisRunning());
    EXPECT_EQ(CTXcountRequests(), 0);
    EXPECT_TRUE(noted().empty());
    // Stopped: starting a method on a worker is refused.
    EXPECT_EQ(runMethod({call(MCMDstartOnWorker, "note")}), ASSIGNerrNoPool);
}
