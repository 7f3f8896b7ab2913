// The fixture of tests that run requests against classes of a library: the executor's task test
// environment, the server's log caught, and a library "SHOP" opened in the test's folder (the
// protocol finds libraries among the open ones by name). Every task but the default one is
// closed again, then the library.
#pragma once

#include <gtest/gtest.h>

#include "exec/tests/tasksupport.h"
#include "library/instance.h"
#include "library/openlibs.h"
#include "server/tests/support.h"

class SRVTshopTest : public TaskTest {
protected:
    void SetUp() override
    {
        TaskTest::SetUp();
        SRVTcatchLog();
        str255 path = text(dir + "/SHOP.LBS");
        LIBopenOptions options;
        options.create = true;
        ASSERT_EQ(APPopenLibrary(shop, path, FILEfolder(), options), 0);
        ASSERT_NE(shop, nullptr);
    }
    void TearDown() override
    {
        for (taskinst* t = nullptr; TASKnextTask(t);)
            if (!t->isDefault()) {
                t->close(false);
                t = nullptr;
            }
        if (shop)
            APPcloseLibrary(shop, false);
        TaskTest::TearDown();
    }

    tqappfile* shop = nullptr;
};
