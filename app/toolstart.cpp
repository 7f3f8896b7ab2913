// The start of the command-line tools: see toolstart.h.
#include "app/toolstart.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/textmodule.h"
#include "datafile/threadctx.h"
#include "exec/context.h"

namespace {

// The fatal handler captures nothing, so it finds the tool's name here. Only the pointer is kept:
// the caller's string must live as long as the tool.
const char* tool = "zarvo";

// The text module beside the program.
std::string textModulePath()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero and gives -1 on failure, so n sets the length.
    // /opt/bin/zarvo-lib leads to /opt/bin/zarvodat.so; with no path known, the bare file name is
    // left.
    std::string self = n > 0 ? std::string(path, size_t(n)) : std::string();
    size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "zarvodat.so";
}

}  // namespace

int APPstartTool(const char* toolName, REStextModule*& module)
{
    tool = toolName;
    int error = 0;
    module = RESopenModule(textModulePath().c_str(), error);
    if (!module) {
        std::fprintf(stderr, "%s: the text module %s cannot be opened (error %d)\n", tool, textModulePath().c_str(),
                     error);
        return 2;
    }
    RESsetTextModule(module);
    LOCloadChars();
    ERRsetFatalHandler([](int number) {
        std::fprintf(stderr, "%s: fatal error %d\n", tool, number);
        std::_Exit(2);
    });
    APPregisterLayers();
    CTXcreateMain();
    // A failed start undoes its own steps and nulls module, so APPstopTool must not follow a 2.
    if (DMstart() != 0) {
        std::fprintf(stderr, "%s: the data manager cannot start\n", tool);
        CTXdeleteMain();
        RESsetTextModule(nullptr);
        RESclose(module);
        module = nullptr;
        return 2;
    }
    return 0;
}

void APPstopTool(REStextModule* module)
{
    DMstop();
    CTXdeleteMain();
    // Unset before closing, so that the closed module is no longer the current one.
    RESsetTextModule(nullptr);
    RESclose(module);
}
