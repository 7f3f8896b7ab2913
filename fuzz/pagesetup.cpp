// Page setups from elsewhere: the stored print settings of a report class as a library from
// elsewhere holds them (a row list: the printer list with each printer's stored form, the
// settings and their flags, two texts). Read as the class's properties read them, taken into a
// print job and written back; a job that reads from the row writes a row that reads back as the
// same job, and a setting stored into the row reads back as stored.
//
// Input: the row list's packed bytes.
#include <memory>
#include <string>

#include "fuzz/harness.h"
#include "print/job.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int codes[] = {PRIsetOrientation, PRIsetPaper,  PRIsetPaperLength, PRIsetPaperWidth, PRIsetScale1,
                         PRIsetScale2,      PRIsetCopies, PRIsetDuplex,      PRIsetText1,      PRIsetText2};

std::string packed(qlist& list)
{
    std::string out(static_cast<std::size_t>(list.packedSize(false)), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(out.data()), false);
    return out;
}

// The row a job writes into a new page setup row, packed.
std::string rowOf(const PRIjob& job)
{
    std::unique_ptr<qlist> row(PRInewJobRow());
    FUZZcheck(PRIjobToRow(row.get(), job) == 0);
    return packed(*row);
}

void roundTrip(qlist& row)
{
    std::unique_ptr<PRIjob> job;
    if (PRIjobFromRow(&row, job) != 0)
        return;
    const std::string first = rowOf(*job);
    int error = 0;
    std::unique_ptr<qlist> again(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(first.data()),
                                                      static_cast<std::int32_t>(first.size()), false, nullptr, error));
    FUZZcheck(again && error == 0);
    std::unique_ptr<PRIjob> back;
    FUZZcheck(PRIjobFromRow(again.get(), back) == 0);
    FUZZcheck(rowOf(*back) == first);
    for (int code : codes)
        FUZZcheck(PRIgetJobValue(job.get(), code) == PRIgetJobValue(back.get(), code));
    PRIfreeJob(std::move(back));
    PRIfreeJob(std::move(job));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartRuntime();
    int error = 0;
    std::unique_ptr<qlist> row(qlist::qlistFromData(data, static_cast<std::int32_t>(size), false, nullptr, error));
    if (!row || error)
        return 0;
    FUZZcheck(PRIgetJob() == 0);
    fldvalbuf stored;
    auto* copy = new qlist();
    copy->copyFrom(*row);
    stored.setList(copy, true, false);
    for (int code : codes) {
        fldvalbuf out;
        FUZZcheck(PRIreadStoredSetting(stored, code, out));
    }
    if (row->rowCount() >= 1)
        roundTrip(*row);
    // A setting stored into the row reads back as stored.
    fldvalbuf copies, out;
    copies.setLong(3);
    if (PRIwriteStoredSetting(stored, PRIsetCopies, copies)) {
        FUZZcheck(PRIreadStoredSetting(stored, PRIsetCopies, out));
        FUZZcheck(out.getLong() == 3);
    }
    PRIreleaseJob();
    return 0;
}
