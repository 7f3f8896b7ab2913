// The data-file option byte of commands 441 and 442: changed for the rest of the running method
// and put back when its call ends, the flag telling whether it changed; and the commands that
// need the main execution context.
#include <gtest/gtest.h>

#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "ide/datatools/datamaint.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

class OptionByte : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    void SetUp() override
    {
        main = CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
    }
    void TearDown() override
    {
        main->clear();
        DMstop();
        CTXdeleteMain();
    }
    qcontext* main = nullptr;
};

TEST_F(OptionByte, ChangedUntilTheMethodEnds)
{
    main->record.options[1] = 1;
    methodcall* call = methodcall::initForClass(nullptr, 0, 1, 0);
    main->insertAfter(call, nullptr);
    RECREF ctx;
    ctx.methodCall = call;

    ASSERT_EQ(DXMsetOptionByte(ctx, *main, false), 0);
    EXPECT_EQ(main->record.options[1], 0);
    EXPECT_EQ(main->record.flag, 1) << "it changed";
    ASSERT_EQ(DXMsetOptionByte(ctx, *main, false), 0);
    EXPECT_EQ(main->record.flag, 0) << "it had that value already";
    ASSERT_EQ(DXMsetOptionByte(ctx, *main, true), 0);
    EXPECT_EQ(main->record.options[1], 1);

    main->record.options[1] = 0;
    main->clear();  // the call ends
    EXPECT_EQ(main->record.options[1], 1) << "the byte it had before the first change";
}

TEST(MaintenanceCommands, AllButTheOptionByteAndSegmentsNeedTheMainContext)
{
    for (int command : {432, 433, 434, 435, 436, 437, 439, 440, 449})
        EXPECT_TRUE(DXMneedsMainContext(command)) << command;
    for (int command : {441, 442, 443})
        EXPECT_FALSE(DXMneedsMainContext(command)) << command;
}

}  // namespace
