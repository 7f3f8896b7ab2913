// Report classes from a damaged library: the stored record of a report class read as the class,
// printed by the report printer (its class scanned, its instance constructed, a few records
// printed with a sort field, the totals, the end) to the page file or the text file destination,
// and opened in the report design window (painted, closed). Whatever the record holds, the answers
// are error numbers, no report is left printing and no design window stays open.
//
// Input: one byte of choices (bit 0: the text file destination, else the page file; bit 1: sort on
// #1 with subtotals; bit 2: skip the design window), a byte with the number of records (0 to 7),
// then the stored class record.
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/strings.h"
#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/repdesignwin.h"
#include "print/reportprinter.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

const std::vector<std::string>& sources()
{
    static const std::vector<std::string> s = {
        "class rFuzz\nkind report\nfield 0 eOne 10 10 20 100\n",
        "class rBase\nkind report\ninstancevar iName character 20\nfield 0 eBase 10 10 20 100\ndata iName\n",
        "class fThings\nkind file\ncolumn Name character 30\ncolumn Qty integer\n",
    };
    return s;
}

// The hash variables a report reads: the record number and a text that changes every other record.
class fuzzData final : public repdata {
public:
    int record = 0;
    void read(const FVALREF& ref, fldval& out) override
    {
        if (ref.getNumber() == 1)
            out.setCharData(1, record / 2 ? "odd" : "even", 4, 0);
        else
            out.setLong(record * ref.getNumber());
    }
    void assign(const FVALREF&, fldval&) override {}
};

void print(tqappfile* lib, int32_t number, int choices, int records)
{
    int error = 0;
    auto format = std::make_unique<wrfmt>(lib, number, true, &error);
    if (error != 0)
        return;
    PRIsettings settings = PRIthreadSettings();
    const std::string path = FUZZfolder() + ((choices & 1) ? "/report.txt" : "/report.pri");
    str255 name(path.c_str(), STRtagOs);
    settings.destination = (choices & 1) ? PRDtextFile : PRDpageFile;
    settings.pageFile = name;
    settings.textFile = name;
    if (choices & 1)
        settings.flags1 |= PRIflagCharacters | PRIflagPaged;
    if (PRDcheckSettings(settings) == 0) {
        repprintparams params;
        if (choices & 2) {
            params.sort[1].ref = FVALREF(REFkindHash, std::int16_t(1));
            params.sort[1].subtotals = true;
            params.sortCount = 1;
        }
        fuzzData data;
        repprintobj* printer = nullptr;
        if (REPopenPrinter(std::move(format), settings, params, &data, printer, nullptr, true) == 0 && printer) {
            for (int r = 1; r <= records && REPisActivePrinter(printer); ++r) {
                data.record = r;
                if (!printer->printRecord(true))
                    break;
            }
            if (REPisActivePrinter(printer))
                printer->endPrint(true);
            if (REPisActivePrinter(printer))
                printer->close(true);
        }
        REPendAllPrints();
        repprintobj* any = nullptr;
        FUZZcheck(!REPnextActivePrinter(any));
    }
}

void design(const CLASSREF& cls)
{
    if (REPopenDesignWindow(cls) == 0) {
        FUZZpumpWindows();
        if (repdesignwin* w = REPfindDesignWindow(cls))
            REPcloseDesignWindow(w);
    }
    FUZZclearWindows();
    FUZZcheck(REPfindDesignWindow(cls) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartDisplay();
    FUZZinput in(data, size);
    const int choices = in.byte();
    const int records = in.byte() % 8;
    std::string_view record = in.rest();

    tqappfile* lib = FUZZsourceLibrary("reportclass", sources());
    CLASSREF cls;
    int kind = 0;
    FUZZcheck(CLASSREF::findByName(cls, str255("rFuzz", STRtagInternal), lib, false, &kind));
    FUZZreplaceClassRecord(*lib, cls.number, record);
    print(lib, cls.number, choices, records);
    FUZZclearWindows();
    if (!(choices & 4))
        design(cls);
    FUZZrestoreClass(*lib, cls.number);
    return 0;
}
