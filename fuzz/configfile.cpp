// Configuration files from elsewhere: the bytes of the program's configuration file loaded at
// start-up. A file that is refused stays as it was and leaves no configuration; one that loads
// answers every read, takes new entries (a row limit kept in the bytes notwithstanding), saves
// and loads again with them.
//
// Input: the bytes of the file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/config.h"
#include "core/file.h"
#include "core/strings.h"
#include "fuzz/harness.h"

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    static const std::string folder = [] {
        const std::string f = FUZZfolder() + "/program";
        std::filesystem::create_directories(f);
        FILEsetProgramFolder(f);
        return f;
    }();
    CFGclose();
    const std::string path = folder + "/zarvo.cfg";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    if (CFGload() != 0) {
        FUZZcheck(!CFGisLoaded());
        FUZZcheck(contents(path) == bytes);
        return 0;
    }
    int32_t n = 0;
    CFGget(0, 1017, n, 5);
    str255 text;
    CFGgetText(4, 1050, text, str15("none", STRtagOs));
    CFGrect r;
    CFGgetRect(3, r);
    int32_t numbers[4];
    CFGgetShortList(0, 1012, numbers, 4);
    std::string raw;
    CFGgetBytes(32, 1012, raw);

    CFGsetValue(65535, 65534, 77);
    CFGsetText(65535, 65533, str15("kept", STRtagOs));
    FUZZcheck(CFGsave() == 0);
    CFGclose();
    FUZZcheck(CFGload() == 0);
    FUZZcheck(CFGget(65535, 65534, n, 0) == 77);
    CFGgetText(65535, 65533, text, str15("", STRtagOs));
    FUZZcheck(text.compare("kept", STRtagOs) == 0);
    CFGclose();
    return 0;
}
