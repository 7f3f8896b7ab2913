// Native data files of several segments from elsewhere: the first segment file and a second one,
// opened together, checked and repaired as the data file examiner does it, used as a user uses a
// file, a segment added, extended and removed, and the structure rebuilt. The header's segment
// table, the blocks of the second segment and the chains that lead across segments are what the
// input reaches. Whatever the bytes, the answers are error numbers, and a file that the repair
// answered success for opens again.
//
// Input: a 16-bit little-endian count of 512-byte blocks of the first segment, its bytes (fewer
// when the input ends), then the bytes of the second segment.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "datafile/check.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/transaction.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"

namespace {

constexpr const char* firstName = "SEGS.DF1";
constexpr const char* secondName = "SEGS.DF2";

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

dmdatafile* openSegments()
{
    const std::string path = FUZZfolder() + "/" + firstName;
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(FUZZdataManager(), f, name, FILEfolder(), false, false, 0, nullptr) != 0)
        return nullptr;
    return f;
}


// A segment added, the second one extended, and the added one removed again.
void changeSegments(dmdatafile& f)
{
    dmtrans t(DMfileManagerGet(), FUZZdataManager(), nullptr, nullptr);
    TRANSbegin(t);
    int added = 0;
    uint32_t size = 0;
    const bool grew = DMaddSegment(f, t, 4, added) == 0;
    if (f.segmentCount >= 2)
        DMextendSegment(f, t, 2, 8, size);
    if (grew && added == f.segmentCount)
        DMremoveSegment(f, t, added);
    TRANSend(t, t.pendingError == 0, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZdataManager();
    FUZZinput in(data, size);
    const std::size_t blocks = in.u16();
    const std::string_view first = in.take(blocks * 512);
    const std::string_view second = in.rest();
    const std::string& folder = FUZZfolder();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    writeFile(folder + "/" + firstName, first);
    writeFile(folder + "/" + secondName, second);

    dmdatafile* f = openSegments();
    if (!f)
        return 0;
    const std::vector<int32_t> slots = FUZZclassSlots(*f);
    DMcheckFileHeader(*f);
    const int checked = DMcheckAll(*f, slots, true, true, true, false);
    const int repair = DMrepairProblems(*f);
    const bool repaired = (checked == 0 || checked == 1) && repair == 0;
    DMforgetProblems(*f);
    DMremoveOpenFile(f, false);

    f = openSegments();
    if (repaired && !f)
        std::fprintf(stderr, "fuzz: the repaired segments do not open again\n");
    FUZZcheck(f != nullptr || !repaired);
    if (!f)
        return 0;
    FUZZuseDataFile(*f);
    changeSegments(*f);
    uint32_t freeBlocks = 0;
    DMrebuildStructure(*f, freeBlocks);
    DMforgetProblems(*f);
    DMremoveOpenFile(f, false);
    return 0;
}
