// zarvo: the program's entry. Registers the layers with each other, then hands the process to
// the application shell, which runs the program and answers its exit code.
#include <unistd.h>

#include <climits>
#include <string>

#include "app/startup.h"
#include "os/pathmap.h"
#include "platform/entry.h"

namespace {

// The arguments as one command line: blanks between them, double quotes around one that holds
// a blank, in the OS character set.
std::string commandLineOf(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i > 1)
            line += ' ';
        bool quote = arg.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return os::pathFromSystem(line);
}

std::string programPath(const char* argv0)
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string(argv0 ? argv0 : "zarvo");
}

}  // namespace

int main(int argc, char** argv)
{
    APPregisterLayers();
    APPstartupRecord record;
    record.programPath = programPath(argc > 0 ? argv[0] : nullptr);
    record.commandLine = commandLineOf(argc, argv);
    record.version = ZARVO_VERSION;
    int result = APPrunProgram(record);
    // The system keeps the low eight bits of the exit code: a failure whose low bits are all 0
    // (error 1280, say) would read as success.
    return result != 0 && (result & 0xff) == 0 ? 1 : result;
}
