// Journals from elsewhere beside a sound data file: the file opened read-only (the journal's
// committed bytes laid over what is read) and read-write (the journal replayed into the file), and
// used each time as a program uses it. A journal whose frames pass their checks writes whatever
// bytes it carries into the file, so what it leaves must be read as safely as any damaged file.
//
// Input: the bytes of the journal. The data file is the target's own (FUZZmakePeopleFile, 30
// records), the one the seeds' journals were recorded against.
#include <filesystem>
#include <fstream>
#include <string>

#include "datafile/datafile.h"
#include "datafile/filemanager.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"

namespace {

void put(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    dmresolver* dm = FUZZdataManager();
    const std::string& folder = FUZZfolder();
    const std::string path = folder + "/PEOPLE.DF1";
    static const std::string sound = [&] {
        const std::string made = folder + "/SOUND.DF1";
        FUZZcheck(FUZZmakePeopleFile(made, 30));
        std::ifstream in(made, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    for (bool readOnly : {true, false}) {
        put(path, sound.data(), sound.size());
        put(path + ".jnl", data, size);
        dmdatafile* f = nullptr;
        if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, readOnly, 0, nullptr) != 0 || !f)
            continue;
        FUZZuseDataFile(*f);
        DMremoveOpenFile(f, false);
    }
    std::error_code ignored;
    std::filesystem::remove(path + ".jnl", ignored);
    return 0;
}
