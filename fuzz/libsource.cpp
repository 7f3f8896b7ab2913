// Library sources from outside: class files of any text read from a folder as the library builder
// reads them, and the classes that read built into a library file, which must then open and list
// every class. A build that fails leaves neither the library file nor its temporary file.
//
// Input: up to four class files, separated by the byte 0x1E.
#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/strings.h"
#include "datafile/io.h"
#include "fuzz/harness.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"

namespace {

// The files in the folder besides the class files.
int strayFiles(const std::string& folder)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() != ".cls")
            ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartRuntime();
    // Durability is not what is tried here: syncs are left out.
    static const bool noSyncs = [] {
        FUZZskipSyncs();
        return true;
    }();
    (void)noSyncs;
    const std::string folder = FUZZfolder() + "/sources";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    FUZZinput in(data, size);
    for (int n = 0; n < 4 && in.left() > 0; ++n) {
        const std::string_view text = in.until('\x1e');
        std::ofstream(folder + "/c" + std::to_string(n) + ".cls", std::ios::binary)
            .write(text.data(), std::streamsize(text.size()));
    }
    std::vector<LSclass> classes;
    LSerror error;
    if (!LSreadFolder(folder, classes, error)) {
        FUZZcheck(!error.message.empty());
        return 0;
    }
    FUZZcheck(!classes.empty());
    const std::string library = folder + "/built.lbs";
    if (LSbuildLibrary(classes, library, error) != 0) {
        FUZZcheck(!error.message.empty());
        FUZZcheck(strayFiles(folder) == 0);
        return 0;
    }
    FUZZcheck(strayFiles(folder) == 1);
    tqappfile lib;
    LIBopenArgs args;
    args.readOnly = true;
    bool converted = false;
    FUZZcheck(lib.open(str255(library.c_str(), STRtagOs), FILEfolder(), args, converted) == 0);
    for (const LSclass& c : classes) {
        int32_t number = 0;
        int kind = 0;
        FUZZcheck(
            lib.findClassByName(str255(int(c.name.size()), c.name.data(), STRtagInternal), number, kind, true, true));
        FUZZcheck(kind == c.kind);
    }
    lib.close();
    return 0;
}
