// The environment of the CLI module's tests: the text module open, every layer registered, fatal
// errors thrown; and one PostgreSQL server for the whole run, started on first use.
#include "dams/cli/tests/support.h"

#include <dlfcn.h>

#include "app/testenvironment.h"

namespace {

struct fatalError {
    int number;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new APPtestEnvironment<fatalError>);

class serverEnvironment : public ::testing::Environment {
public:
    void TearDown() override { clitest::stopServer(); }
};
const auto* serverRegistered = ::testing::AddGlobalTestEnvironment(new serverEnvironment);

std::unique_ptr<pgtest::server>& theServer()
{
    static std::unique_ptr<pgtest::server> s;
    return s;
}

}  // namespace

namespace clitest {

pgtest::server* server(std::string& why)
{
    static bool tried = false;
    static std::string reason;
#ifndef ZV_CLIDAM
    why = "the CLI module is not built: unixODBC's headers (package unixodbc-dev) were not found";
    return nullptr;
#endif
    if (!tried) {
        tried = true;
        theServer() = std::make_unique<pgtest::server>();
        if (!theServer()->start(reason))
            theServer().reset();
    }
    why = reason;
    return theServer().get();
}

void stopServer() { theServer().reset(); }

const char* modulePath()
{
#ifdef ZV_CLIDAM
    return ZV_CLIDAM;
#else
    return "";
#endif
}

}  // namespace clitest

namespace {

// The driver manager and the driver stay mapped to the end of the run, so that what they keep
// until then is reported (and suppressed) under their names, not as an unknown module.
const bool pinned = [] {
    for (const char* name : {"libodbc.so.2", "libodbcinst.so.2", "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so"})
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    return true;
}();

}  // namespace
