// What the CLI module's tests share: the run's PostgreSQL server and the built module.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dams/cli/tests/pgserver.h"

namespace clitest {

// The run's server, started on first use; null with the reason when it cannot run here.
pgtest::server* server(std::string& why);
void stopServer();
// The built module's file.
const char* modulePath();

}  // namespace clitest

// Skips the test, saying which package is missing, when there is no server.
#define CLI_NEED_SERVER(var)                                  \
    std::string why_;                                         \
    pgtest::server* var = clitest::server(why_);              \
    if (!var)                                                 \
        GTEST_SKIP() << "no PostgreSQL server: " << why_;
