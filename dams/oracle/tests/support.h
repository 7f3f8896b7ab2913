// What the OCI modules' tests share: one PostgreSQL server for the run (skipped cleanly where it
// cannot start), and a host over either built module, logged on to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dams/cli/tests/damhost.h"
#include "dams/cli/tests/pgserver.h"

namespace ocitest {

pgtest::server* server(std::string& why);

// A host over one module with one logged-on session.
struct session {
    std::unique_ptr<damhost::host> host;
    damhost::host::session* s = nullptr;
    int32_t logon = -1;
    explicit session(const char* module, pgtest::server& pg, const std::string& name = "main");
    // The logon for each module: the newer interface takes the connect string, the older one
    // finds it in the user name.
    static int32_t logOn(damhost::host& h, damhost::host::session* s, const char* module, pgtest::server& pg);
    // Runs a statement and answers its status.
    int32_t run(const std::string& sql, DAMrowSet* set = nullptr) { return host->run(s, sql, set); }
    std::vector<damhost::row> rows(const std::string& sql, int32_t* end = nullptr)
    {
        if (int32_t e = host->run(s, sql)) {
            if (end)
                *end = e;
            return {};
        }
        return host->rows(s, end);
    }
    std::string error() { return host->error(s); }
};

}  // namespace ocitest

#define OCI_NEED_SERVER(var)                                   \
    std::string why_;                                          \
    pgtest::server* var = ocitest::server(why_);               \
    if (!var)                                                  \
        GTEST_SKIP() << "no PostgreSQL server: " << why_;

// The two modules, for tests that both must pass.
inline const char* const ociModules[] = {ZV_OCIDAM, ZV_OCIDAM7};
