// zarvo-lib: builds a library file from a folder of class sources (libsource.md).
//
//   zarvo-lib SOURCE_FOLDER LIBRARY_FILE
//
// Exits with 0 when the library was written, 1 when a source has an error (printed as
// "file:line: message"; nothing is written) and 2 for a wrong command line or a start that failed.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/libsource.h"
#include "app/startup.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/textmodule.h"
#include "datafile/threadctx.h"
#include "exec/context.h"

namespace {

// The text module beside the program.
std::string textModulePath()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, size_t(n)) : std::string();
    size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "zarvodat.so";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zarvo-lib SOURCE_FOLDER LIBRARY_FILE\n");
        return 2;
    }
    int error = 0;
    REStextModule* module = RESopenModule(textModulePath().c_str(), error);
    if (!module) {
        std::fprintf(stderr, "zarvo-lib: the text module %s cannot be opened (error %d)\n", textModulePath().c_str(),
                     error);
        return 2;
    }
    RESsetTextModule(module);
    LOCloadChars();
    ERRsetFatalHandler([](int number) {
        std::fprintf(stderr, "zarvo-lib: fatal error %d\n", number);
        std::_Exit(2);
    });
    APPregisterLayers();
    CTXcreateMain();
    int result = 2;
    if (DMstart() == 0) {
        std::vector<LSclass> classes;
        LSerror failure;
        result = LSreadFolder(argv[1], classes, failure) ? LSbuildLibrary(classes, argv[2], failure) : 1;
        if (result != 0)
            std::fprintf(stderr, "%s\n", failure.text().c_str());
        DMstop();
    } else {
        std::fprintf(stderr, "zarvo-lib: the data manager cannot start\n");
    }
    CTXdeleteMain();
    RESsetTextModule(nullptr);
    RESclose(module);
    return result;
}
