// zarvo-langref: makes the language reference (langref.h) from the system's own tables and an
// examples file.
//
//   zarvo-langref EXAMPLES OUTPUT            writes the reference to OUTPUT
//   zarvo-langref --check EXAMPLES FILE      exits with 1 when FILE is not what would be written
//
// Exits with 0 when done, 1 when an example does not compile (or the file checked differs) and 2
// for a wrong command line or a start that failed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/toolstart.h"
#include "libbuild/langref.h"

namespace {

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// A folder of its own for the examples' library, removed afterwards.
std::string workFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/zarvo-langref-XXXXXX";
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: zarvo-langref EXAMPLES OUTPUT\n       zarvo-langref --check EXAMPLES FILE\n");
        return 2;
    }
    std::string examplesPath = argv[check ? 2 : 1], target = argv[check ? 3 : 2], examples;
    if (!readFile(examplesPath, examples)) {
        std::fprintf(stderr, "zarvo-langref: %s cannot be read\n", examplesPath.c_str());
        return 2;
    }
    std::string folder = workFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "zarvo-langref: no folder for the examples' library\n");
        return 2;
    }
    REStextModule* module = nullptr;
    if (APPstartTool("zarvo-langref", module) != 0) {
        std::filesystem::remove_all(folder);
        return 2;
    }
    std::string reference, error;
    bool made = LANGbuildReference(examples, folder, reference, error);
    APPstopTool(module);
    std::filesystem::remove_all(folder);
    if (!made) {
        std::fprintf(stderr, "zarvo-langref: %s\n", error.c_str());
        return 1;
    }
    if (check) {
        std::string committed;
        if (readFile(target, committed) && committed == reference)
            return 0;
        std::fprintf(stderr,
                     "%s is not the reference the system's tables make now. Make it again with\n"
                     "    zarvo-langref %s %s\n"
                     "(the program is built beside zarvo, e.g. build/asan/app/zarvo-langref) and commit it.\n",
                     target.c_str(), examplesPath.c_str(), target.c_str());
        return 1;
    }
    std::string temporary = target + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << reference;
        if (!out.flush()) {
            std::fprintf(stderr, "zarvo-langref: %s cannot be written\n", temporary.c_str());
            return 2;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "zarvo-langref: %s cannot be written\n", target.c_str());
        std::remove(temporary.c_str());
        return 2;
    }
    return 0;
}
