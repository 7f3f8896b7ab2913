// The fixture of tests that run requests against classes of a library: the executor's task test
// environment, the server's log caught, and a library "SHOP" opened in the test's folder (the
// protocol finds libraries among the open ones by name). Every task but the default one is
// closed again, then the library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "libbuild/libsource.h"

#include "core/byteorder.h"
#include "exec/tests/tasksupport.h"
#include "library/instance.h"
#include "library/openlibs.h"
#include "server/dispatch.h"
#include "server/frame.h"
#include "server/server.h"
#include "server/tests/support.h"

// Closes every task but the default one.
inline void SRVTcloseTasks()
{
    for (taskinst* t = nullptr; TASKnextTask(t);)
        if (!t->isDefault()) {
            t->close(false);
            t = nullptr;
        }
}

// A reply as the dispatcher sent it.
struct SRVTreply {
    uint16_t type = 0;
    std::string payload;
};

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
        SRVTcloseTasks();
        if (shop)
            APPcloseLibrary(shop, false);
        TaskTest::TearDown();
    }

    // Runs a request of the type through the dispatcher, in-process: the reply it sent.
    SRVTreply run(uint16_t type, const std::string& payload)
    {
        std::string sink;
        srvrequest r;
        r.type = type;
        r.payload = reinterpret_cast<const uint8_t*>(payload.data());
        r.payloadLength = uint32_t(payload.size());
        r.clientAddress = 0x7F000001;
        r.replySink = &sink;
        RTdispatch(r);
        SRVTreply out;
        EXPECT_GE(sink.size(), SRVreplyHeader);
        if (sink.size() >= SRVreplyHeader) {
            EXPECT_EQ(BYTEgetLongBE(reinterpret_cast<const uint8_t*>(sink.data())), sink.size());
            out.type = BYTEgetShortBE(reinterpret_cast<const uint8_t*>(sink.data()) + 16);
            out.payload = sink.substr(SRVreplyHeader);
        }
        return out;
    }

    tqappfile* shop = nullptr;
};

// The fixture of tests whose classes are written as class sources and whose methods run as the
// program runs them: every layer's services, not the fakes of the other fixtures. The library is
// built in a folder of the test's own and opened; every task but the default one is closed again.
class SRVTsourceTest : public ExecTest {
protected:
    void SetUp() override
    {
        APPregisterLayers();
        services = EXECserviceTable();
        ExecTest::SetUp();
        SRVTcatchLog();
        TASKmakeDefault();
    }
    void TearDown() override
    {
        SRVTcloseTasks();
        if (library)
            APPcloseLibrary(library, false);
        TASKfreeDefault();
        TASKfreeTable();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
        ExecTest::TearDown();
    }
    // Builds the class sources (file name, text) into the library NAME.lbs and opens it.
    void build(const std::string& name, const std::vector<std::pair<std::string, std::string>>& sources)
    {
        folder = std::string(ZV_TEST_TMP_DIR) + "/" + name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder + "/src");
        for (const auto& [file, text] : sources)
            std::ofstream(folder + "/src/" + file) << text;
        std::vector<LSclass> classes;
        LSerror failure;
        ASSERT_TRUE(LSreadFolder(folder + "/src", classes, failure)) << failure.text();
        ASSERT_EQ(LSbuildLibrary(classes, folder + "/" + name + ".lbs", failure), 0) << failure.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, text(folder + "/" + name + ".lbs"), FILEfolder(), options), 0);
    }

    std::string folder;
    tqappfile* library = nullptr;
};
