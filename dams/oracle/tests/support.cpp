// The environment of the OCI modules' tests: the run's PostgreSQL server, and the modules kept mapped.
#include "dams/oracle/tests/support.h"

#include <dlfcn.h>

#include <cstring>

#include "dams/cli/tests/programrun.h"

namespace {

// libpq and the modules stay mapped to the end of the run, so that what they keep until then is
// reported under their names.
const bool pinned = [] {
    for (const char* name : {"libpq.so.5", ZV_OCIDAM, ZV_OCIDAM7})
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    return true;
}();

}  // namespace

namespace ocitest {

pgtest::server* server(std::string& why) { return pgtest::sharedServer(why); }

int32_t session::logOn(damhost::host& h, damhost::host::session* s, const char* module, pgtest::server& pg)
{
    if (std::strcmp(module, ZV_OCIDAM7) == 0) {
        std::string user = std::string(pgtest::loginUser) + "@" + pg.connectString();
        return h.logon(s, "", user.c_str(), pgtest::loginPassword);
    }
    return h.logon(s, pg.connectString().c_str(), pgtest::loginUser, pgtest::loginPassword);
}

session::session(const char* module, pgtest::server& pg, const std::string& name)
    : host(std::make_unique<damhost::host>(module))
{
    if (!host->ready())
        return;
    s = host->open(name);
    if (s)
        logon = logOn(*host, s, module, pg);
}

}  // namespace ocitest
