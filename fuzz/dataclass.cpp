// Native data files from elsewhere, used as a program uses them: the file opened, the file classes
// its table lists found, each index walked both ways and searched by key, and records changed,
// added and deleted through the indexes (the keys of a damaged key descriptor built and moved).
//
// Input: the bytes of the file (its first segment).
#include "datafile/datafile.h"
#include "datafile/filemanager.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    dmdatafile* f = FUZZopenDataFileBytes(data, size, "CLASSES.DF1");
    if (!f)
        return 0;
    FUZZuseDataFile(*f);
    DMremoveOpenFile(f, false);
    return 0;
}
