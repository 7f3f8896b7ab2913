// The web-services hook: what its task's methods are given by kind, and when events are dropped,
// run at once or queued for the main context.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "calc/errnums.h"
#include "core/config.h"
#include "core/queue.h"
#include "exec/context.h"
#include "exec/tasks.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "server/tests/shopfixture.h"
#include "server/workers.h"
#include "server/wsshook.h"
#include "values/fldval.h"

namespace {

// The hook task keeps, in a class variable, one line per method that ran and what it was given.
const char* hookSource = R"(class Hook
kind task
classvar cSeen character
method $construct
local lName character
  Calculate lName as '$servicename'
  Do $ctask.[lName]('_WSS')
method $saveremotetask
parameter pClass itemref
  Calculate cSeen as join(cSeen, 'saved ', pClass().$name, ';')
method $openlibrary
parameter pName character
  Calculate cSeen as join(cSeen, 'opened ', pName, ';')
method $buildwsdl
parameter pLibrary itemref
parameter pService character
parameter pSecond boolean
  Calculate cSeen as join(cSeen, 'wsdl ', pService, ' ', pSecond, ';')
  Quit method 'the description'
method $local2utc
parameter pWhen character
  Quit method join('utc:', pWhen)
method $gettz
parameter pAsked character
parameter pWhich integer
  Quit method join(pAsked, '/', pWhich)
method $seen
  Quit method cSeen
)";

const char* serviceSource = R"(class Calc
kind 32
service calc
method $plus
publish 1
parameter pA integer
  Quit method pA + 1
)";

class WebServicesHook : public SRVTsourceTest {
protected:
    void SetUp() override
    {
        SRVTsourceTest::SetUp();
        build("hooks", {{"Hook.cls", hookSource}, {"Calc.cls", serviceSource}});
    }
    void TearDown() override
    {
        if (hook)
            hook->close(false);
        SRVTsourceTest::TearDown();
    }
    int32_t classNumber(const char* name)
    {
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(library->findClassByName(text(name), number, kind, true, true)) << name;
        return number;
    }
    void openHook()
    {
        CLASSREF cls{library, classNumber("Hook")};
        hook = new taskinst(&cls, nullptr, INSTkindTask);
        ASSERT_TRUE(hook->construct(hook->variables, nullptr, 0, nullptr, false));
        ASSERT_EQ(TASKhookTask(), hook);
    }
    // What the hook task's methods noted.
    std::string seen()
    {
        fldvalbuf v;
        str255 name = text("$seen");
        EXPECT_TRUE(static_cast<instlevel*>(hook)->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, 0, &v));
        return valueText(v);
    }
    static std::string valueText(fldval& v)
    {
        str255 t;
        v.getChar(t);
        return textOf(t);
    }

    taskinst* hook = nullptr;
};

TEST_F(WebServicesHook, WithoutAHookTaskNothingRunsAndValuesAreRefused)
{
    fldvalbuf v;
    v.setChar(text("09:30"), 0);
    EXPECT_EQ(WSShookValue(WSSkindLocalToUtc, v), CALCerrNoHookTask);
    fldvalbuf result;
    result.setLong(5);
    WSSnotify(WSSkindSoapActionUri, nullptr, nullptr, 0, &result);
    EXPECT_EQ(result.getLong(), 5) << "no event without a hook task";
    EXPECT_EQ(WSShookMethod(0), nullptr);
    EXPECT_EQ(WSShookMethod(18), nullptr);
    EXPECT_STREQ(WSShookMethod(WSSkindBuildWsdlSecond), "$buildwsdl");
}

TEST_F(WebServicesHook, EachKindCallsItsMethodWithItsValues)
{
    openHook();
    fldvalbuf v;
    v.setChar(text("09:30"), 0);
    ASSERT_EQ(WSShookValue(WSSkindLocalToUtc, v), 0);
    EXPECT_EQ(valueText(v), "utc:09:30");
    v.setChar(text("Europe/Paris"), 0);
    ASSERT_EQ(WSShookValue(16, v), 0);
    EXPECT_EQ(valueText(v), "Europe/Paris/16") << "the zone kinds pass their number";

    CLASSREF calc{library, classNumber("Calc")};
    WSSnotify(WSSkindSaveRemoteTask, &calc, nullptr, 0, nullptr);
    str255 name = text("hooks");
    WSSnotify(WSSkindOpenLibrary, nullptr, &name, 0, nullptr);
    fldvalbuf description;
    str255 service = text("calc");
    WSSnotify(WSSkindBuildWsdlSecond, &calc, &service, 0, &description);
    EXPECT_EQ(valueText(description), "the description");
    EXPECT_EQ(seen(), "saved Calc;opened hooks;wsdl calc YES;");

    // A method the hook task does not have answers an empty value.
    fldvalbuf uri;
    uri.setLong(5);
    WSSnotify(WSSkindSoapActionUri, nullptr, nullptr, 0, &uri);
    EXPECT_EQ(uri.type(), fftChar);
    EXPECT_EQ(valueText(uri), "");
}

TEST_F(WebServicesHook, EventsForClassesThatAreGoneAreDropped)
{
    openHook();
    CLASSREF none{library, 9999};
    WSSnotify(WSSkindSaveRemoteTask, &none, nullptr, 0, nullptr);
    WSSnotify(WSSkindRenameClass, nullptr, nullptr, 0, nullptr);
    str255 service = text("calc");
    WSSnotify(WSSkindServiceAdded, nullptr, &service, 0, nullptr);
    WSSnotify(0, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(seen(), "");
}

// Work for a worker: runs the body on the worker's thread, then leaves the queue.
class workItem : public qevent {
public:
    explicit workItem(std::function<void()> body) : qevent(26), body_(std::move(body)) {}
    void run() override
    {
        body_();
        dispose();
    }

private:
    std::function<void()> body_;
};

class WebServicesHookOnWorkers : public WebServicesHook {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.open("wsshook"));
        WebServicesHook::SetUp();
        CFGsetValue(WRKcfgGroup, WRKcfgCount, 1);
        ASSERT_EQ(CTXstartWorkers(), 0);
    }
    void TearDown() override
    {
        CTXstopWorkers();
        WebServicesHook::TearDown();
        settings.close();
    }
    srvtsettings settings;
};

TEST_F(WebServicesHookOnWorkers, NewsFromAWorkerWaitsForTheMainContextAndAValueIsAnsweredAtOnce)
{
    openHook();
    std::atomic<bool> done{false};
    std::string turned, seenOnWorker = "?";
    ASSERT_NE(CTXqueueOnWorker(new workItem([&] {
                  str255 name = text("north");
                  WSSnotify(WSSkindOpenLibrary, nullptr, &name, 0, nullptr);
                  seenOnWorker = seen();
                  fldvalbuf v;
                  v.setChar(text("09:30"), 0);
                  if (WSShookValue(WSSkindLocalToUtc, v) == 0)
                      turned = valueText(v);
                  done = true;
              }),
                                false, false),
              nullptr);
    ASSERT_TRUE(SRVTwaitOfferingBaton([&] { return done.load(); }));
    EXPECT_EQ(turned, "utc:09:30");
    EXPECT_EQ(seenOnWorker, "") << "the news waits for the main context";
    ASSERT_TRUE(SRVTwaitOfferingBaton([] { return CTXcurrent() == CTXmain(); }));
    CTXrunMain();
    EXPECT_EQ(seen(), "opened north;");
}

}  // namespace
