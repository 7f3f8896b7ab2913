// zarvo-lib: builds a library file from a folder of class sources (libsource.md).
//
//   zarvo-lib SOURCE_FOLDER LIBRARY_FILE
//
// Exits with 0 when the library was written, 1 when a source has an error (printed as
// "file:line: message", or "file:line:column: message" when a word of a method line is at fault;
// nothing is written) and 2 for a wrong command line or a start that failed. What is built but
// will not work as written (a web service operation left out) is printed the same way, and the
// library is written.
#include <cstdio>
#include <string>
#include <utility>

#include "app/toolstart.h"
#include "core/services.h"
#include "libbuild/libsource.h"
#include "library/basestart.h"
#include "library/services.h"
#include "platform/services.h"

namespace {

// The design environment's own library is built as its code: it may name the design item, which
// the notation gives only to that code.
bool buildsDesignLibrary() { return true; }

// Whether the path ends in the design library's place in the program folder (its "~" stands for
// a folder separator there).
bool isDesignLibraryFile(const std::string& path)
{
    std::string tail = BASEideLibraryFileName();
    for (char& c : tail)
        if (c == '~')
            c = '/';
    return path == tail || (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
                            path[path.size() - tail.size() - 1] == '/');
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zarvo-lib SOURCE_FOLDER LIBRARY_FILE\n");
        return 2;
    }
    REStextModule* module = nullptr;
    if (APPstartTool("zarvo-lib", module) != 0)
        return 2;
    // The external code libraries beside the builder: method text may name their commands and
    // functions.
    SVCtell(PLATserviceTable().globals.externalHostCreate);
    if (isDesignLibraryFile(argv[2])) {
        LIBservices library = LIBserviceTable();
        library.isDesignTask = buildsDesignLibrary;
        LIBsetServices(std::move(library));
    }
    std::vector<LSclass> classes;
    LSerror failure;
    std::vector<LSerror> warnings;
    int result = LSreadFolder(argv[1], classes, failure) ? LSbuildLibrary(classes, argv[2], failure, &warnings) : 1;
    for (const LSerror& w : warnings)
        std::fprintf(stderr, "%s\n", w.text().c_str());
    if (result != 0)
        std::fprintf(stderr, "%s\n", failure.text().c_str());
    SVCtell(PLATserviceTable().globals.externalHostDestroy);
    APPstopTool(module);
    return result;
}
