// The start-up: every implementation that exists is registered with the layers that reach it.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "calc/services.h"
#include "core/command.h"
#include "core/queue.h"
#include "core/services.h"
#include "platform/services.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

TEST(StartUp, RegistersEachLayerWithTheLayersBelowIt)
{
    APPregisterLayers();

    // values: the objects a value holds, and the tokens of the references it names.
    for (int storage : {fvsRef, fvsList, fvsRowDef, fvsCrb})
        EXPECT_NE(FVALholderOpsOf(storage), nullptr) << "storage " << storage;
    fldval ref;
    ref.setFieldRefInline(3, 9);
    int kind = 0;
    const unsigned char* data = nullptr;
    std::int32_t length = 0;
    ASSERT_TRUE(ref.getRefItem(kind, data, length));
    EXPECT_EQ(kind, 2);
    ASSERT_EQ(length, 2);
    EXPECT_EQ(data[0], 0x83);

    // A held list is copied by the list layer, not left opaque.
    qlist* list = new qlist;
    list->setRowCount(3, false);
    fldval owner;
    owner.setList(list, true, false);
    fldval copy;
    copy.assign(owner);
    copy.makeOwnCopy();
    ASSERT_NE(copy.getList(false, false, false), nullptr);
    EXPECT_NE(copy.getList(false, false, false), list);
    EXPECT_EQ(copy.getList(false, false, false)->rowCount(), 3);

    // rows: value references are the column sources of lists.
    const LSTrefServices& sources = LSTrefServicesGet();
    EXPECT_TRUE(sources.copy && sources.free && sources.equals && sources.name && sources.resolveName);

    // calc: names resolve through the SQL layer.
    const CALCresolver& resolver = CALCresolverOps();
    EXPECT_TRUE(resolver.resolveName && resolver.getRefName && resolver.findRefTarget && resolver.getRefType);

    // calc: parameter lists are tokenized and shown; values read the catalogue of constants.
    EXPECT_TRUE(CALCserviceTable().paramListTokenizer && CALCserviceTable().paramListShower);
    const FVALconstants& constants = FVALconstantServices();
    EXPECT_TRUE(constants.name && constants.value && constants.findByName && constants.findByValue);
}

// The frame's notices to the tasks wait behind the main event queue's work as command 28, whose
// handler the task layer answers.
TEST(StartUp, FrameNoticesReachTheTasksAsCommandTwentyEight)
{
    APPregisterLayers();
    ASSERT_TRUE(PLATserviceTable().exec.notifyTasks);
    ASSERT_TRUE(SVCserviceTable().commands.notifyTasks);
    bool made = EVTmainQueue() == nullptr;
    if (made)
        EVTcreateMainQueue();
    EVTmainQueue()->clear();
    PLATserviceTable().exec.notifyTasks(1126);
    auto* command = dynamic_cast<qcmdevent*>(EVTmainQueue()->head());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->command, 28);
    EXPECT_EQ(reinterpret_cast<intptr_t>(command->data), 1126);
    EVTmainQueue()->clear();
    if (made)
        EVTdeleteMainQueue();
}

}  // namespace
