// srvt-setconfig: writes one text value into the configuration file of a program folder, as the
// program's own configuration code does (the web service example's test sets the server port so).
//
//   srvt-setconfig PROGRAM_FOLDER TEXT_MODULE GROUP ID VALUE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "core/config.h"
#include "core/file.h"
#include "core/strings.h"
#include "core/textmodule.h"

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: srvt-setconfig PROGRAM_FOLDER TEXT_MODULE GROUP ID VALUE\n");
        return 2;
    }
    int error = 0;
    REStextModule* module = RESopenModule(argv[2], error);
    if (!module) {
        std::fprintf(stderr, "srvt-setconfig: the text module %s cannot be opened (%d)\n", argv[2], error);
        return 2;
    }
    RESsetTextModule(module);
    APPregisterLayers();
    FILEsetProgramFolder(argv[1]);
    if ((error = CFGload()) != 0) {
        std::fprintf(stderr, "srvt-setconfig: the configuration cannot be read (%d)\n", error);
        return 1;
    }
    std::string value = argv[5];
    str255 text;
    text.set(value.data(), int(value.size() > 255 ? 255 : value.size()), STRtagOs);
    CFGsetText(std::atoi(argv[3]), std::atoi(argv[4]), text);
    error = CFGsave();
    RESsetTextModule(nullptr);
    RESclose(module);
    if (error)
        std::fprintf(stderr, "srvt-setconfig: the configuration cannot be written (%d)\n", error);
    return error ? 1 : 0;
}
