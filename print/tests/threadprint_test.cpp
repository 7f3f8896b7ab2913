// Each context keeps its own print state: the destination its commands chose, the print
// parameters of its next report and its current report class. Code with no context shares one.
#include "print/threadprint.h"

#include <gtest/gtest.h>

#include "core/services.h"
#include "core/threadrec.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/reportcommands.h"

namespace {

class ThreadPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = SVCserviceTable();
        method_ = THRVmethodContext();
        record_ = THRVrecord();
        context_ = THRVcontext();
        // The records made here get their print state as the print layer gives it to them.
        SVCservices s = saved_;
        s.print.createSettings = PRIcreateSettings;
        s.print.destroySettings = PRIdestroySettings;
        SVCsetServices(std::move(s));
    }
    void TearDown() override
    {
        THRVsetSlots(method_, record_, context_);
        SVCsetServices(saved_);
    }
    static void enter(qthreadrec* record) { THRVsetSlots(nullptr, record, nullptr); }

private:
    SVCservices saved_;
    void* method_ = nullptr;
    qthreadrec* record_ = nullptr;
    qcontext* context_ = nullptr;
};

TEST_F(ThreadPrint, EachContextKeepsItsOwnDestinationReportParametersAndReportClass)
{
    qthreadrec first(nullptr, nullptr), second(nullptr, nullptr);
    ASSERT_TRUE(first.printSettings && second.printSettings) << "every record is given its print state";
    enter(nullptr);
    const int shared = PRIthreadSettings().destination;

    enter(&first);
    EXPECT_EQ(&PRIthreadSettings(), &PRIthreadState().settings);
    PRIthreadSettings().destination = PRDpreview;
    REPthreadParams().columns = 3;
    // The notation's current report (set on the record) is the class the report commands use.
    int library = 0;  // stands for an open library
    THRVsetReportClass(&first, THRVclassRef{&library, 7});
    EXPECT_EQ(REPcurrentReportClass().number, 7);
    EXPECT_EQ(static_cast<void*>(REPcurrentReportClass().library), &library);

    enter(&second);
    EXPECT_EQ(PRIthreadSettings().destination, PRIdestDefault) << "a new context starts on the defaults";
    EXPECT_EQ(REPthreadParams().columns, 0);
    EXPECT_EQ(REPcurrentReportClass().number, 0);
    PRIthreadSettings().destination = PRDscreen;

    enter(&first);
    EXPECT_EQ(PRIthreadSettings().destination, PRDpreview) << "the other context's choice left it alone";
    EXPECT_EQ(REPthreadParams().columns, 3);
    EXPECT_EQ(REPcurrentReportClass().number, 7);

    enter(nullptr);
    EXPECT_EQ(PRIthreadSettings().destination, shared) << "code without a context has the process's set";
    // A scoped set of settings still stands in for the context's own.
    enter(&first);
    PRIsettings scoped;
    PRIsettingsDefaults(scoped);
    {
        PRIsettingsScope scope(scoped);
        EXPECT_EQ(&PRIthreadSettings(), &scoped);
    }
    EXPECT_EQ(PRIthreadSettings().destination, PRDpreview);
    // The library closes: the report class it held is no longer current.
    THRVinstanceClosed(&first, &library);
    EXPECT_EQ(REPcurrentReportClass().library, nullptr);
}

}  // namespace
