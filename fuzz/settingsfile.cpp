// The per-user settings file and the character map file from elsewhere: the bytes of each read
// the way the program reads them at start-up. A value written into a damaged settings file reads
// back as written, the values the file held beside it keep their place, and a character map file
// changes only the upper half of the table.
//
// Input: the bytes of the file; "settings.ini" and "charmap.ini" both get them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/charmap.h"
#include "fuzz/harness.h"
#include "os/settingsfile.h"

namespace {

void put(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    static const std::string home = [] {
        const std::string h = FUZZfolder() + "/config";
        ::setenv("XDG_CONFIG_HOME", h.c_str(), 1);
        return h;
    }();
    std::error_code ignored;
    std::filesystem::create_directories(os::settingsFolder(), ignored);
    const std::string settings = os::settingsFolder() + "/settings.ini";
    put(settings, data, size);

    // A name the file may hold already: its value before and after another name is written.
    std::string before, after, value;
    const bool had = os::settingsRead("Settings", "SingleInstance", before);
    const std::string written("line one\nline two\\ and\r the end", 31);
    FUZZcheck(os::settingsWrite("Settings", "HWND", written));
    FUZZcheck(os::settingsRead("Settings", "HWND", value) && value == written);
    FUZZcheck(os::settingsRead("Settings", "SingleInstance", after) == had && after == before);
    FUZZcheck(os::settingsWrite("Settings", "HWND", ""));
    FUZZcheck(os::settingsRead("Settings", "HWND", value) && value.empty());

    const std::string charmap = FUZZfolder() + "/charmap.ini";
    put(charmap, data, size);
    CHRmap map;
    if (map.loadIni(charmap) == 0)
        for (int i = 0; i < 128; ++i)
            FUZZcheck(map.table[i] == i);
    return 0;
}
