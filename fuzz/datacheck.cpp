// Native data files from elsewhere, checked and repaired as the data file examiner does it: the
// quick check of the header's damage flags, the full check of the structure, the records and the
// indexes of every file class the table lists, the repair of what was logged, and a second full
// check. A repair mends a file, never makes it worse: a file that opened before it opens after it,
// and can then be used as any other.
//
// Input: the bytes of the file (its first segment).
#include <cstdio>
#include <string>
#include <vector>

#include "datafile/check.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"

namespace {

constexpr const char* fileName = "CHECKED.DF1";

// The slot numbers of the file classes the table lists (at most 8).
std::vector<int32_t> slotsOf(dmdatafile& f)
{
    std::vector<int32_t> slots;
    dmtrans t(DMfileManagerGet(), FUZZdataManager(), nullptr, nullptr);
    TRANSbegin(t);
    const std::vector<dmblockaddr> rows = FUZZclassRows(f, t);
    for (const dmblockaddr& row : rows) {
        int saved = t.pendingError;
        if (dmfileclass* c = DMclassByAddress(f, t, row))
            slots.push_back(c->number);
        if (!saved)
            t.pendingError = 0;
    }
    TRANSend(t, false, false, false);
    return slots;
}

dmdatafile* reopen()
{
    const std::string path = FUZZfolder() + "/" + fileName;
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    dmdatafile* f = nullptr;
    if (int e = DMopenDataFileObject(FUZZdataManager(), f, name, FILEfolder(), false, false, 0, nullptr)) {
        std::fprintf(stderr, "fuzz: the repaired file does not open again: error %d\n", e);
        return nullptr;
    }
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    dmdatafile* f = FUZZopenDataFileBytes(data, size, fileName);
    if (!f)
        return 0;
    std::vector<int32_t> slots = slotsOf(*f);
    DMcheckFileHeader(*f);
    DMcheckAll(*f, slots, true, true, true, false);
    DMrepairProblems(*f);
    DMcheckAll(*f, slots, true, true, true, false);
    uint32_t freeBlocks = 0;
    DMrebuildStructure(*f, freeBlocks);
    DMremoveOpenFile(f, false);

    f = reopen();
    FUZZcheck(f != nullptr);
    FUZZuseDataFile(*f);
    DMremoveOpenFile(f, false);
    return 0;
}
