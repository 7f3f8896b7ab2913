// A folder of a test's own under ZV_TEST_TMP (or /tmp when it is not set), made afresh with a
// unique name that starts with `name`; empty when it cannot be made.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace idetest {

inline std::string makeTestFolder(const std::string& name)
{
    const char* base = std::getenv("ZV_TEST_TMP");
    const std::string root = base && *base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);  // the run's folder may not be there yet
    std::string templ = root + "/" + name + "-XXXXXX";
    const char* made = ::mkdtemp(templ.data());
    return made ? std::string(made) : std::string();
}

}  // namespace idetest
