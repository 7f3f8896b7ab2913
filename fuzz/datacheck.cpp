// Native data files from elsewhere, checked and repaired as the data file examiner does it: the
// quick check of the header's damage flags, the full check of the structure, the records and the
// indexes of every file class the table lists, and the repair of what was logged. A repair mends a
// file, never makes it worse: a file that opened before it opens after it; when the repair
// answers success, every record of every file class reads, every index walks from first to last
// and holds one entry per record, and a second full check finds nothing serious that a repair
// would mend (records sharing a value of a unique index are kept, and found again). The file can
// then be used as any other.
//
// Input: the bytes of the file (its first segment).
#include <cstdio>
#include <string>
#include <vector>

#include "datafile/check.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"

namespace {

constexpr const char* fileName = "CHECKED.DF1";
constexpr int walkLimit = 5000;  // records and entries counted per class: a big file is not slow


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

// A problem a repair leaves on purpose: a block whose owner is no file class of the file keeps
// its records where they are, and records that share a value of a unique index all stay.
bool leftOnPurpose(const DMproblem& p) { return p.code == DMproblemBlockKind || p.code == DMproblemDuplicate; }

// The second check: nothing serious that a repair mends.
void checkAgain(dmdatafile& f, const std::vector<int32_t>& slots)
{
    DMforgetProblems(f);
    if (int e = DMcheckAll(f, slots, true, true, true, false); e != 0 && e != 1) {
        std::fprintf(stderr, "fuzz: the second check stops: error %d\n", e);
        FUZZcheck(!"a second check of a repaired file finishes");
    }
    for (const DMproblem& p : DMproblemsOf(f))
        if (p.serious && !leftOnPurpose(p)) {
            std::fprintf(stderr, "fuzz: after the repair, problem %d (class %d, index %d, block %d/%d, %d %d)\n",
                         p.code, p.slot, p.index, p.block.segment, static_cast<int>(p.block.block), p.detail1,
                         p.detail2);
            FUZZcheck(!"a second check finds what the repair should have mended");
        }
    DMforgetProblems(f);
}

// Every record of the class reads, and every index holds one entry per record.
void readClass(dmtrans& t, dmfileclass& c)
{
    dmbuffer* b = DMmakeClassBuffer(c, t);
    FUZZcheck(b != nullptr);
    int records = 0;
    int r = DMforEachRecord(c, t, [&](const dmblockaddr& a) {
        if (int e = DMreadRecord(t, *b, a, false)) {
            std::fprintf(stderr, "fuzz: record %d/%d/%d of class %d does not read: error %d\n", a.segment,
                         static_cast<int>(a.block), a.index, c.number, e);
            return e;
        }
        return ++records < walkLimit ? 0 : -1;
    });
    delete b;
    FUZZcheck(r == 0 || r == -1);
    if (r == -1)
        return;
    for (dmindex* ix = c.indexes; ix; ix = ix->next) {
        if (ix->disabled)
            continue;
        DMindexHit hit;
        int entries = 0;
        int e = DMindexFirst(*ix, t, false, hit);
        for (; e == 0 && entries <= records; ++entries)
            e = DMindexStep(*ix, t, true, hit);
        if (e != DMerrNoRecord || entries != records) {
            std::fprintf(stderr, "fuzz: index %d of class %d: %d entries for %d records, walk ended %d\n", ix->number,
                         c.number, entries, records, e);
            FUZZcheck(!"a repaired index walks to its end with one entry per record");
        }
    }
}

void readEverything(dmdatafile& f)
{
    dmtrans t(DMfileManagerGet(), FUZZdataManager(), nullptr, nullptr);
    TRANSbegin(t);
    for (const dmblockaddr& row : FUZZclassRows(f, t)) {
        dmfileclass* c = DMclassByAddress(f, t, row);
        if (!c) {
            std::fprintf(stderr, "fuzz: the class row %d/%d/%d does not read: error %d\n", row.segment,
                         static_cast<int>(row.block), row.index, t.pendingError);
            FUZZcheck(!"every class row of a repaired file reads");
        }
        readClass(t, *c);
    }
    TRANSend(t, false, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    dmdatafile* f = FUZZopenDataFileBytes(data, size, fileName);
    if (!f)
        return 0;
    std::vector<int32_t> slots = FUZZclassSlots(*f);
    DMcheckFileHeader(*f);
    const int checked = DMcheckAll(*f, slots, true, true, true, false);
    // A check that could not finish (a file shorter than its header says, a block that does not
    // read) leaves the log incomplete: the repair then mends only part of the damage.
    const int repair = DMrepairProblems(*f);
    const bool repaired = (checked == 0 || checked == 1) && repair == 0;
    DMforgetProblems(*f);
    DMremoveOpenFile(f, false);

    f = reopen();
    FUZZcheck(f != nullptr);
    if (repaired) {
        checkAgain(*f, slots);
        readEverything(*f);
    }
    uint32_t freeBlocks = 0;
    DMrebuildStructure(*f, freeBlocks);
    FUZZuseDataFile(*f);
    DMremoveOpenFile(f, false);
    return 0;
}
