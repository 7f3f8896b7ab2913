// Native data files from elsewhere, used as a program uses them: the file opened, the file classes
// its table lists found, each index walked both ways and searched by key, and records changed,
// added and deleted through the indexes (the keys of a damaged key descriptor built and moved).
//
// Input: the bytes of the file (its first segment).
#include <filesystem>
#include <fstream>
#include <string>

#include "datafile/datafile.h"
#include "datafile/filemanager.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    dmresolver* dm = FUZZdataManager();
    const std::string& folder = FUZZfolder();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    const std::string path = folder + "/CLASSES.DF1";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0 || !f)
        return 0;
    FUZZuseDataFile(*f);
    DMremoveOpenFile(f, false);
    return 0;
}
