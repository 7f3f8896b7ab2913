// print/reportrun: printing a whole report: the printer of the current report class is opened
// (its instance constructed), the records of the main file or the rows of the report's list
// are put in the order of the sort fields and printed one by one, and the print is ended (the
// totals, then the instance's destruct).
#include "print/reportrun.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "datafile/blockaddr.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/repinherit.h"
#include "print/repinst.h"
#include "print/reportcommands.h"
#include "print/reportfield.h"
#include "print/reportprinter.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// One record (or list row) to print: where it is, and its sort values.
struct runEntry {
    dmblockaddr address;
    std::int32_t row = 0;
    std::unique_ptr<fldvalbuf[]> keys;  // entries 1 to the sort count
};

std::string lowered(fldval& v)
{
    str255 t;
    v.getChar(t);
    std::string s(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void readKeys(const repprintparams& p, runEntry& e)
{
    e.keys = std::make_unique<fldvalbuf[]>(std::size_t(p.sortCount) + 1);
    for (int n = 1; n <= p.sortCount; ++n) {
        if (p.sort[n].ref.isNull())
            continue;
        DMgetFieldVal(p.sort[n].ref, 0, 0, e.keys[std::size_t(n)]);
        e.keys[std::size_t(n)].makeOwnCopy();
    }
}

// Stable, so that records with equal sort values keep the order they were read in.
void sortEntries(const repprintparams& p, std::vector<runEntry>& entries)
{
    if (p.sortCount == 0)
        return;
    std::stable_sort(entries.begin(), entries.end(), [&](const runEntry& a, const runEntry& b) {
        for (int n = 1; n <= p.sortCount; ++n)
            if (!p.sort[n].ref.isNull())
                if (int c = REPcompareSortValues(p.sort[n], a.keys[std::size_t(n)], b.keys[std::size_t(n)]))
                    return c < 0;
        return false;
    });
}

// The first indexed column of a file class: the order the records are read in before sorting.
int firstIndexedColumn(const FVALREF& file, int& column)
{
    dmtrans* t = DMcurrentTrans();
    DMholder* holder = nullptr;
    dmbuffer* buffer = nullptr;
    if (!t || DMbinding(*t, file, DMaccessRead, holder, buffer) || !buffer)
        return REPerrNotAFile;
    for (int c = 1; c <= buffer->colCount(); ++c)
        if (buffer->findColumnIndex(c)) {
            column = c;
            return 0;
        }
    return REPerrNotAFile;
}

// The records of the main file (only the current one when asked and there is one).
int mainFileEntries(const FVALREF& file, const repprintparams& p, bool selectionOnly, std::vector<runEntry>& out)
{
    runEntry current;
    DMcurrentAddress(nullptr, file, current.address);
    if (selectionOnly && current.address.isSet()) {
        readKeys(p, current);
        out.push_back(std::move(current));
        return 0;
    }
    int column = 0;
    if (int e = firstIndexedColumn(file, column))
        return e;
    int r = DMfindByIndex(nullptr, file, DMsearchFirst, column, nullptr, 0);
    while (r == 0 || r == DMfound) {
        runEntry e;
        DMcurrentAddress(nullptr, file, e.address);
        // A record's connected records come with it: a sort field may be one of their columns.
        DMloadConnected(nullptr, file);
        readKeys(p, e);
        out.push_back(std::move(e));
        r = DMfindByIndex(nullptr, file, DMsearchNext, column, nullptr, 0);
    }
    return r == DMerrNoRecord || r == 23 ? 0 : r;
}

// The rows of the list (only its selected rows when asked and it has some).
void listEntries(qlist& list, const repprintparams& p, bool selectionOnly, std::vector<runEntry>& out)
{
    bool anySelected = false;
    for (std::int32_t r = 1; selectionOnly && r <= list.rowCount(); ++r)
        anySelected = anySelected || list.getRowFlag(r, 0);
    for (std::int32_t r = 1; r <= list.rowCount(); ++r) {
        if (anySelected && !list.getRowFlag(r, 0))
            continue;
        runEntry e;
        e.row = r;
        list.setCurRow(r);
        readKeys(p, e);
        out.push_back(std::move(e));
    }
}

// The file class of a reference to it or to one of its columns, in the reference's context.
FVALREF fileOf(const FVALREF& ref)
{
    FVALREF file = ref;
    file.setNumber(0);
    return file;
}

qlist* listOf(const FVALREF& ref)
{
    fldval* v = nullptr;
    DMgetFieldValRef(ref, v, false);
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

// What the run takes from its class when the print parameters do not give it: where the records
// come from (the class's list or main file; without either the main file of the method that
// prints) and the sort fields (each with its options: descending, ignore case, new page,
// subtotals, then the subtotal and new-page criteria).
void WRFMTreportSettingsToInstance(wrfmt& format, const FVALREF& methodMainFile, repprintparams& p)
{
    WRFMTreportProps props;
    WRFMTgetReportProperties(format, props);
    auto reference = [&](const WRFMTvalue& stored, FVALREF& out) {
        if (!stored.type)
            return false;
        fldvalbuf v;
        WRFMTsetValue(v, stored);
        return format.getValueReference(&v, out) && !out.isNull();
    };
    if (p.mainFile.isNull() && p.list.isNull()) {
        if (props.col12 && reference(props.col14, p.list))
            p.fromList = true;
        else if (!reference(props.col13, p.mainFile))
            p.mainFile = methodMainFile;
    }
    if (p.sortCount > 0)
        return;
    for (int n = 1; n <= REPmaxSortFields; ++n) {
        const WRFMTreportEntry& e = props.entries[n];
        repsortfield& s = p.sort[n];
        if (!reference(e.reference, s.ref))
            break;
        s.descending = e.flags[0];
        s.ignoreCase = e.flags[1];
        s.newPage = e.flags[2];
        s.subtotals = e.flags[3];
        s.subtotalBreak = {s.subtotals, e.numbers[0], e.numbers[1]};
        s.pageBreak = {s.newPage, e.numbers[2], e.numbers[3]};
        p.sortCount = n;
    }
}

// The loop over the records: each one made current and printed, until the printer refuses one.
void printEntries(repprintobj& printer, std::vector<runEntry>& entries, const FVALREF* file, qlist* list)
{
    for (runEntry& e : entries) {
        if (list) {
            if (!qlist::isValid(list) || e.row > list->rowCount())
                break;
            list->setCurRow(e.row);
        } else if (DMloadByAddress(nullptr, *file, e.address) != 0) {
            continue;  // gone since it was read
        } else {
            DMloadConnected(nullptr, *file);
        }
        if (!printer.printRecord(true) || !REPisActivePrinter(&printer))
            break;
    }
}

// The records of the run's source, in order; 0 or the error of the source.
int collectEntries(const repprintparams& p, bool selectionOnly, std::vector<runEntry>& out, qlist*& list)
{
    list = nullptr;
    if (p.fromList) {
        if (p.list.isNull())
            return 0;
        if (!(list = listOf(p.list)))
            return REPerrNotAList;
        const std::int32_t keep = list->curRow();
        listEntries(*list, p, selectionOnly, out);
        list->setCurRow(keep);
    } else {
        if (p.mainFile.isNull())
            return 0;
        if (!REFisFileClassKind(p.mainFile.getKind()))
            return REPerrNotAFile;
        if (int e = mainFileEntries(fileOf(p.mainFile), p, selectionOnly, out))
            return e;
    }
    sortEntries(p, out);
    return 0;
}

}  // namespace

int REPcompareSortValues(const repsortfield& s, fldval& a, fldval& b)
{
    int c = 0;
    if (a.isNull() || b.isNull())
        c = a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    else if (s.ignoreCase && a.type() == fftChar && b.type() == fftChar)
        c = lowered(a).compare(lowered(b));
    else
        c = a.compare(b);
    c = c < 0 ? -1 : c > 0 ? 1 : 0;
    return s.descending ? -c : c;
}

int REPprintReport(const REPrunRequest& request)
{
    const CLASSREF& cls = request.cls;
    if (!cls.library)
        return REPerrNoReport;
    if (request.endOthers)
        REPendAllPrints();
    PRIsettings& settings = PRIthreadSettings();
    if (int e = PRDcheckIfNeeded(settings.destination))
        return e;
    int error = 0;
    std::unique_ptr<wrfmt> format = REPopenRunFormat(cls, error);
    if (error)
        return error;
    // A report of another class than the parameters hold becomes the current one, with its own
    // settings.
    if (REPthreadParams().cls.library != cls.library || REPthreadParams().cls.number != cls.number)
        REPsetCurrentReportClass(cls);
    repprintparams params = REPthreadParams();
    params.cls = cls;
    params.showDialog = request.showDialog;
    WRFMTreportSettingsToInstance(*format, request.methodMainFile, params);
    // A field of the report may report an error while it prints: the run keeps its use.
    if (int e = PRIholdJob())
        return PRIerrorNumber(e);
    repprintobj* printer = nullptr;
    int result = REPopenPrinter(std::move(format), settings, params, nullptr, printer, request.name, true);
    if (result == 0 && printer && REPisActivePrinter(printer) && printer->isOpen() && !REPshouldStop(*printer)) {
        std::vector<runEntry> entries;
        qlist* list = nullptr;
        FVALREF listBefore;
        const bool hadList = DMgetCurrentListRef(listBefore);
        // The printer's copy of the parameters: its construct may have changed them. The list a
        // run prints from is the current list while it runs, so that its columns read the row.
        const repprintparams& p = printer->params;
        const bool listRun = p.fromList && !p.list.isNull();
        if (listRun)
            DMsetCurrentListRef(&p.list);
        result = collectEntries(p, request.selectionOnly, entries, list);
        if (result == 0) {
            const FVALREF file = fileOf(p.mainFile);
            printEntries(*printer, entries, &file, list);
        }
        if (listRun)
            DMsetCurrentListRef(hadList ? &listBefore : nullptr);
    }
    // An empty source ends the print too (an export run writes its empty export).
    if (printer && REPisActivePrinter(printer))
        printer->endPrint(true);
    PRIunholdJob();
    return result;
}

void REPparamsFromClass(wrfmt& format, repprintparams& p)
{
    WRFMTreportProps props;
    WRFMTgetReportProperties(format, props);
    p.leftMargin = REPmilsToMicrons(props.col1);
    p.rightMargin = REPmilsToMicrons(props.col17);
    p.topMargin = REPmilsToMicrons(props.col2);
    p.bottomMargin = REPmilsToMicrons(props.col3);
    p.columnWidth = REPmilsToMicrons(props.col8);
    p.recordSpacing = REPmilsToMicrons(props.col4);
    p.columnMode = props.col6;
    p.columns = props.col6 ? props.col7 : 0;
    p.recordCopies = props.col5;
    p.exportRun = props.col10 != 0;
    p.exportFormat = props.col10;
}
