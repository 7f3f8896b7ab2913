// zarvo-icons: makes the program's icon data files, empty, where they are missing (the build puts
// "RIZURUVI.DF1" and "USERPIC.DF1" beside the program with it).
//
//   zarvo-icons FILE...
//
// A file that exists already is left as it is. Exits with 0 when every file is there, 1 when one
// could not be made, and 2 for a wrong command line or a start that failed.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/toolstart.h"
#include "core/strings.h"
#include "ide/iconfile.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zarvo-icons FILE...\n");
        return 2;
    }
    REStextModule* module = nullptr;
    if (APPstartTool("zarvo-icons", module) != 0)
        return 2;
    int result = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (std::filesystem::exists(argv[i], ec))
            continue;
        iconfile file;
        if (int e = file.create(str255(argv[i], STRtagOs))) {
            std::fprintf(stderr, "zarvo-icons: %s could not be made (error %d)\n", argv[i], e);
            result = 1;
        }
    }
    APPstopTool(module);
    return result;
}
