// print/repinstnotation: the report instance in the notation.
#include "print/repinstnotation.h"

#include "core/texts.h"
#include "library/instance.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "print/job.h"
#include "print/destination.h"
#include "print/destitem.h"
#include "print/prefsprint.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/repinst.h"
#include "print/repitems.h"
#include "print/repposition.h"
#include "print/reportprinter.h"
#include "print/units.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "calc/valueref.h"

namespace {

// The record count is the hash variable #62 to the aggregate methods.
constexpr int32_t REPrecordCounterKind = REFkindHash;
// repinstFieldMethod compares kind and number together, so a reference to the record counter has
// to be built from both constants, as recordCountAggregate does.
constexpr int16_t REPrecordCounterNumber = 62;

// The section constants: 201 to 226 stand for the section types 1 to 26.
constexpr int sectionConstFirst = REPsectionConstFirst + 1, sectionConstLast = REPsectionConstFirst + 26;


// A section type of parameter n (a section constant, or its value): 0 when it is none.
int sectionParam(notationparams& params, int n)
{
    // 0 covers both a missing parameter and a number outside 1 to REPsecPosition, so callers need
    // a single test before they touch the printer.
    fldvalbuf v;
    if (!params.get(n, v))
        return 0;
    const std::int32_t type = v.getLong();
    return type >= 1 && type <= REPsecPosition ? int(type) : 0;
}

// The run keeps its lengths in micrometres; the user's unit comes in only here, on the way out,
// with three decimals.
void setMeasure(fldval& result, std::int32_t microns)
{
    double m = 0;
    PRImicronsToMeasure(microns, m);
    result.setNum(m, 3);
}

// Parameter 1 as a measurement in the user's unit, in micrometres within 0 to the largest one.
bool measureParam(notationparams& params, std::int32_t& out)
{
    // The range is tested after the conversion, so the limit is the same length whatever unit the
    // user has set. out is written only on success, which lets callers keep their old value on a
    // refusal.
    fldvalbuf v;
    if (!params.get(1, v))
        return false;
    bool ok = false;
    int places = 0;
    const double m = v.getNum(places, ok);
    if (!ok)
        return false;
    std::int32_t microns = 0;
    PRImeasureToMicrons(&m, microns);
    if (microns < 0 || microns > REPmaxMeasure)
        return false;
    out = microns;
    return true;
}

// This fails only when parameter 1 is absent. What getLong makes of the value is passed on
// unchecked, so the callers that need a range test it themselves.
bool longParam(notationparams& params, std::int32_t& out)
{
    fldvalbuf v;
    if (!params.get(1, v))
        return false;
    out = v.getLong();
    return true;
}

// Any value other than fvbYes counts as off and is still accepted; only an absent parameter is a
// failure.
bool boolParam(notationparams& params, bool& out)
{
    fldvalbuf v;
    if (!params.get(1, v))
        return false;
    out = v.getBool() == fvbYes;
    return true;
}

// The report's steps run as their defaults: a method of the report's own calls them so.
bool runMethod(repprintobj& p, int id, notationparams& params, fldval& result)
{
    // Whether a parameter list came with the name. The steps tested against it are skipped without
    // one, so such a reading does not print or move the page.
    const bool called = params.hasParams();
    switch (id) {
    case REPmethPrintRecord: NOTsetBool(result, called && p.printRecord(false)); return true;
    case REPmethEndPrint:
        if (called)
            p.endPrint(false);
        NOTsetBool(result, called);
        return true;
    case REPmethPrintTotals: {
        // Any section: a level other than a subtotal or the totals prints the headings, as the
        // first record does.
        const int type = sectionParam(params, 1);
        // The type is tested first, so printTotals never sees 0; its own answer becomes the
        // method's.
        NOTsetBool(result, type != 0 && p.printTotals(type, false));
        return true;
    }
    case REPmethPrintSection: {
        const int type = sectionParam(params, 1);
        if (type)
            p.printSection(type, 0, !params.mayUseInternalIds(), false);
        // The answer says that the section type was valid, not that anything came out on the page.
        NOTsetBool(result, type != 0);
        return true;
    }
    case REPmethAccumulate: {
        // A call without a section accumulates the record section. A section that is given but not
        // valid gives 0 and accumulates nothing.
        const int type = params.count() >= 1 ? sectionParam(params, 1) : int(REPsecRecord);
        const bool valid = type != 0;
        if (called && valid)
            p.accumulate(type, false);
        NOTsetBool(result, valid);
        return true;
    }
    case REPmethCheckBreak: {
        const int type = called ? p.checkBreak(false) : 0;
        // A break is answered as a section constant, for example type 3 as 203. No constant stands
        // for 0, so "no break" goes out as a plain number.
        if (type)
            result.setConstOrLong(sectionConstFirst, sectionConstLast, type);
        else
            result.setLong(0);
        return true;
    }
    case REPmethStartPage:
    case REPmethEndPage:
    case REPmethOutputPages: {
        // The three page methods share one required number. It is handed to the printer without a
        // range test here, and the answer true means only that the step was called.
        std::int32_t n = 0;
        if (!called || !longParam(params, n)) {
            NOTsetBool(result, false);
            return true;
        }
        if (id == REPmethStartPage)
            p.startPage(n, false);
        else if (id == REPmethEndPage)
            p.endPage(n, false);
        else
            p.outputPage(n, false);
        NOTsetBool(result, true);
        return true;
    }
    case REPidSkipSection:
        if (called)
            p.skipSection();
        NOTsetBool(result, called);
        return true;
    default: return false;
    }
}

// A measurement of the run's parameters (margins, spacing, column width).
std::int32_t* measureOf(repprintobj& p, int id)
{
    // The pointer leads into the printer's own parameters, so getProperty reads and assignProperty
    // writes through the same table. A measurement added here must also be listed in isProperty,
    // or it is never reached.
    repprintparams& r = p.params;
    switch (id) {
    case REPidTopMargin: return &r.topMargin;
    case REPidLeftMargin: return &r.leftMargin;
    case REPidBottomMargin: return &r.bottomMargin;
    case REPidRightMargin: return &r.rightMargin;
    case REPidRowSpacing: return &r.recordSpacing;
    case REPidColumnWidth: return &r.columnWidth;
    default: return nullptr;
    }
}

// Reading a property: false when the id is none of them.
bool getProperty(repprintobj& p, int id, fldval& result)
{
    if (std::int32_t* m = measureOf(p, id)) {
        setMeasure(result, *m);
        return true;
    }
    switch (id) {
    case REPidRepeatCount: result.setLong(p.params.recordCopies); return true;
    case REPidColumnMode: NOTsetBool(result, p.params.columnMode); return true;
    case REPidColumns: result.setLong(p.params.columns); return true;
    case REPidExportMode: NOTsetBool(result, p.params.exportRun); return true;
    case REPidExportFormat: result.setLong(p.params.exportFormat); return true;
    case REPidHorizontalPages: NOTsetBool(result, p.params.horizontalPages); return true;
    case REPidOutputAtOnce: NOTsetBool(result, p.outputAtOnce); return true;
    case REPidFixed: NOTsetBool(result, true); return true;
    // Both ids read the same number. They differ on assignment: REPidPage can start a later page,
    // while REPidPageNumber is turned away in repinstAttribute.
    case REPidPage:
    case REPidPageNumber: result.setLong(p.pageNumber()); return true;
    case REPidRecordCount: result.setLong(p.recordCount); return true;
    // The edges of the body area are inclusive, hence the 1: a left of 0 and a right of 99 give a
    // width of 100 micrometres.
    case REPidBodyWidth: setMeasure(result, p.bodyArea.right - p.bodyArea.left + 1); return true;
    case REPidBodyHeight: setMeasure(result, p.bodyArea.bottom - p.bodyArea.top + 1); return true;
    case REPidBreakField: {
        // The sort field whose change the subtotal section that prints stands for.
        str255 name;
        FVALREF ref;
        // When no sort field is current the name is left as constructed, and the property is still
        // answered as text.
        if (p.currentSortField(ref))
            REPrefName(p, ref, name);
        result.setChar(name, 0);
        return true;
    }
    default: return false;
    }
}

// Assigning a property: the answer is whether it was taken. False for an id that is none.
bool assignProperty(repprintobj& p, int id, notationparams& params, fldval& result)
{
    // Once the class is scanned, the column width, column mode, columns, export format and
    // horizontal pages are refused. The margins, row spacing, repeat count, immediate output, page
    // and record count stay assignable during the run.
    const bool started = p.scanned;
    repprintparams& r = p.params;
    if (std::int32_t* m = measureOf(p, id)) {
        std::int32_t v = 0;
        // A column width that comes too late is refused before its parameter is read, and *m is
        // written only when everything passed, so a refused value leaves the old measurement in
        // force.
        const bool ok = !(id == REPidColumnWidth && started) && measureParam(params, v);
        if (ok)
            *m = v;
        NOTsetBool(result, ok);
        return true;
    }
    std::int32_t n = 0;
    bool on = false, ok = false;
    switch (id) {
    case REPidRepeatCount:
        // The count is kept whatever it is; the answer says whether it is one a run uses.
        if ((ok = longParam(params, n)))
            r.recordCopies = n;
        // So 999 is stored and answered true, while 1000 is stored too but answered false.
        ok = ok && n >= 0 && n <= 999;
        break;
    case REPidColumnMode:
        if ((ok = !started && boolParam(params, on)))
            r.columnMode = on;
        break;
    case REPidColumns:
        // 0 is accepted as well as 1 to REPmaxReportColumns. The store happens only after the
        // whole chain has passed.
        if ((ok = !started && longParam(params, n) && n >= 0 && n <= REPmaxReportColumns))
            r.columns = n;
        break;
    case REPidExportFormat:
        if ((ok = !started && longParam(params, n) && n >= 1 && n <= REPexportFormats))
            r.exportFormat = n;
        break;
    case REPidHorizontalPages:
        // The change goes through the printer's own method and not straight into
        // r.horizontalPages, which is the value getProperty reads.
        if ((ok = !started && boolParam(params, on)))
            p.setHorizontalPages(on);
        break;
    case REPidOutputAtOnce:
        if ((ok = boolParam(params, on))) {
            // The old state is saved before it is overwritten because only the change from off to
            // on sends the current page out; assigning true a second time outputs nothing.
            const bool was = p.outputAtOnce;
            p.outputAtOnce = on;
            if (on && !was)
                p.outputPage(p.pageNumber(), true);
        }
        break;
    case REPidPage:
        if (longParam(params, n)) {
            // A page past the last one a page number can name is refused, not started.
            ok = n >= p.pageNumber() && n <= REPmaxPageNumber;
            // On page 3, assigning 3 is accepted and does nothing, 2 is refused, and 5 starts page
            // 5.
            if (ok && n > p.pageNumber()) {
                p.startPage(n, true);
                // The page number is read again after the step, so the assignment counts as taken
                // only if the printer really arrived at page n.
                ok = p.pageNumber() == n;
            }
        }
        break;
    case REPidRecordCount:
        if ((ok = longParam(params, n)))
            p.recordCount = n;
        break;
    // These ids are known but cannot be set: the result is false, yet the call counts as answered,
    // unlike the default below.
    case REPidExportMode:
    case REPidBodyWidth:
    case REPidBodyHeight: break;
    default: return false;
    }
    NOTsetBool(result, ok);
    return true;
}

// The function's return says whether the question was answered, result carries the answer itself.
// It goes by the id alone; what depends on the state of the run is decided in assignProperty.
bool canAssign(int id, fldval& result)
{
    switch (id) {
    case REPidExportMode:
    case REPidBodyWidth:
    case REPidBodyHeight:
    case REPidFixed: NOTsetBool(result, false); return true;
    // Left unanswered to match repinstAttribute, which does not pass an assignment of these two on
    // to assignProperty.
    case REPidPageNumber:
    case REPidBreakField: return false;
    default: NOTsetBool(result, true); return true;
    }
}

// This list is the gate to getProperty, assignProperty and canAssign. It has to be asked first,
// since canAssign answers true for every id it does not name.
bool isProperty(int id)
{
    switch (id) {
    case REPidTopMargin: case REPidLeftMargin: case REPidBottomMargin: case REPidRightMargin:
    case REPidRowSpacing: case REPidRepeatCount: case REPidColumnMode: case REPidColumns:
    case REPidColumnWidth: case REPidExportMode: case REPidExportFormat: case REPidHorizontalPages:
    case REPidOutputAtOnce: case REPidFixed: case REPidPage: case REPidRecordCount:
    case REPidBodyWidth: case REPidBodyHeight: case REPidPageNumber: case REPidBreakField: return true;
    default: return false;
    }
}

// The report's own destination (127): read as a destination item; taken from a destination item
// or a destination number until the report's document opens, since its pages go where they went.
bool destinationProperty(repprintobj& p, int op, notationparams& params, fldval& result)
{
    const bool fixed = p.scanned || p.isOpen();
    switch (op) {
    case REPopGet: result.setItemRef(NOTnewPrintDestItem(p.settings.destination, nullptr, 0), true); return true;
    case REPopCanAssign: NOTsetBool(result, !fixed); return true;
    case REPopAssign: {
        fldvalbuf v;
        params.get(1, v);
        notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        int n = it ? PRDdestOfItem(it) : 0;
        // Without an item the value must convert to a number that PRDgetInfo knows. Every failure
        // is folded into 0, which the test below refuses together with a destination that is
        // already fixed.
        if (!it) {
            bool ok = true;
            n = v.getLongConv(ok);
            PRDinfo info;
            if (!ok || PRDgetInfo(n, info) != 0)
                n = 0;
        }
        if (fixed || n == 0) {
            NOTsetBool(result, false);
            return true;
        }
        p.settings.destination = n;
        NOTsetBool(result, true);
        return true;
    }
    default: return false;
    }
}

// The range test needs the method ids from REPmethPrintRecord to REPmethOutputPages to stay
// consecutive. An id that passes here also needs its case in runMethod, whose default leaves the
// call unanswered.
bool isMethod(int id) { return (id >= REPmethPrintRecord && id <= REPmethOutputPages) || id == REPidSkipSection; }

// The page setup values of the report: the setting's selector and, for those read as constants,
// the constants' group.
struct setupValue {
    // A firstConst of 0 means the value has no constants and is a plain number. text is looked at
    // before measure, and measure before the constants.
    int id, selector, firstConst, lastConst;
    bool measure, text;
};
constexpr setupValue setupValues[] = {
    {REPidOrientation, PRIsetOrientation, 495, 499, false, false},
    {REPidPaperSize, PRIsetPaper, 500, 599, false, false},
    {REPidPaperLength, PRIsetPaperLength, 0, 0, true, false},
    {REPidPaperWidth, PRIsetPaperWidth, 0, 0, true, false},
    {REPidScale, PRIsetScale1, 0, 0, false, false},
    {REPidCopies, PRIsetCopies, 0, 0, false, false},
    {REPidDuplex, PRIsetDuplex, 1474, 1476, false, false},
    {REPidPrintModeText, PRIsetText1, 0, 0, false, true},
    {REPidPrintText, PRIsetText2, 0, 0, false, true},
};

// The pointer leads into the constant table and so stays valid; null tells repinstAttribute to try
// the next family of ids.
const setupValue* setupValueOf(int id)
{
    for (const setupValue& v : setupValues)
        if (v.id == id)
            return &v;
    return nullptr;
}

// A page setup value: read from the report's own page setup; set for the pages started from now
// on, unless the print is ending.
bool pageSetupValue(repprintobj& p, const setupValue& v, int op, notationparams& params, fldval& result)
{
    // Closing blocks only changes; the setup can still be read then.
    const bool ending = p.isClosing();
    if (op == REPopCanAssign) {
        NOTsetBool(result, !ending);
        return true;
    }
    if (op == REPopGet) {
        // The report's own setup wins; the job in its settings is used only while it has none.
        const PRIjob* job = p.pageSetup ? p.pageSetup.get() : p.settings.job;
        if (v.text) {
            const strxxx* text = PRIgetJobText(job, v.selector);
            if (text)
                result.setChar(*text, 0);
            else
                result.setEmptyChar(0);
            return true;
        }
        std::int32_t n = PRIgetJobValue(job, v.selector);
        // The duplex group has three constants, 1474 to 1476, for the values 1 to 3. Any other
        // stored value, such as 0, is read as 1 so that it falls inside the group.
        if (v.selector == PRIsetDuplex && (n < 1 || n > 3))
            n = 1;
        if (v.measure)
            setMeasure(result, n);
        else if (v.firstConst)
            result.setConstOrLong(v.firstConst, v.lastConst, n);
        else
            result.setLong(n);
        return true;
    }
    if (op != REPopAssign)
        return false;
    fldvalbuf value;
    // While the print is ending the parameter is not even read; ok stays false, both branches are
    // skipped and the assignment is answered as refused.
    bool ok = !ending && params.get(1, value);
    if (ok && v.text) {
        str255 text;
        value.getChar(text);
        ok = p.REPsetPageSetupValue(v.selector, 0, &text);
    } else if (ok) {
        std::int32_t n = value.getLong();
        // A measure is read again as a floating-point number, because the whole number taken above
        // would lose the fraction: 8.5 has to reach the conversion as 8.5.
        if (v.measure) {
            const double m = value.getNum();
            PRImeasureToMicrons(&m, n);
        }
        ok = p.REPsetPageSetupValue(v.selector, n);
    }
    NOTsetBool(result, ok);
    return true;
}

// The whole page setup as a row (134) and the class's stored one (1069): neither changes once the
// document is open.
bool wholePageSetup(repprintobj& p, int id, int op, notationparams& params, fldval& result)
{
    const bool open = p.isOpen();
    // With the document open the row is not answered at all, not even for reading. The class's
    // setup still is: it can be read, and an assignment gets false.
    if (id == REPidPageSetupRow && open)
        return false;
    if (op == REPopCanAssign) {
        NOTsetBool(result, !open);
        return true;
    }
    if (op == REPopGet) {
        if (id == REPidClassPageSetup) {
            NOTsetBool(result, p.classSetupInUse);
            return true;
        }
        const PRIjob* job = p.pageSetup ? p.pageSetup.get() : p.settings.job;
        // Holds the copy of the global job that job may point to. It is declared outside the
        // condition so that the copy lives until the row has been filled from it.
        std::unique_ptr<PRIjob> global;
        if (!job && PRIgetJobCopy(global) == 0)
            job = global.get();
        auto* row = job ? PRInewJobRow() : nullptr;
        if (row && PRIjobToRow(row, *job) == 0)
            result.setList(row, true, true);
        else {
            // Reached with a null row as well, which delete accepts. A row that could not be
            // filled was never given to the result, so it has to be freed here.
            delete row;
            result.setEmptyChar(0);
        }
        return true;
    }
    if (op != REPopAssign)
        return false;
    fldvalbuf value;
    params.get(1, value);
    // The document cannot be open at this point, since that case returned at the top; whether the
    // row was taken is for REPsetPageSetupRow to say.
    if (id == REPidPageSetupRow) {
        NOTsetBool(result, p.REPsetPageSetupRow(value));
        return true;
    }
    if (!open && value.getBool() == fvbYes)
        p.REPuseClassPageSetup(true);
    NOTsetBool(result, !open);
    return true;
}

// The current section's area (784), or a corner of the last section (785: left and top, 786:
// right and bottom), as a print position whose part m2 is asked with operation op.
bool sectionArea(repprintobj& p, int id, int part, int op, notationparams& params, fldval& result)
{
    repprintarea a;
    a.printer = &p;
    // A reference, because an accepted change is written back through it into the printer; until
    // then the work is done on the copy in a.pos.
    PRIposition& source = id == REPidSectionArea ? p.local : p.lastSection;
    a.pos = source;
    if (id != REPidSectionArea) {
        // A corner is presented as an area shrunk to a point. With a last section of left 10, top
        // 20, right 110, bottom 50, the start is 10/20 on all edges and the end 110/50.
        const bool first = id == REPidSectionStart;
        a.pos.left = a.pos.right = first ? source.left : source.right;
        a.pos.top = a.pos.bottom = first ? source.top : source.bottom;
    }
    fldvalbuf value, second;
    // Both parameters are fetched before the operation is known; a null pointer tells
    // REPareaAttribute that one was not given.
    const bool hasValue = params.get(1, value), hasSecond = params.get(2, second);
    bool changed = false;
    if (!REPareaAttribute(a, part, op, hasValue ? &value : nullptr, hasSecond ? &second : nullptr, result, changed))
        return false;
    // The section's area is stored back whole. For a corner only the left and top of the point are
    // used, and they go to the pair of edges it was made from, so the opposite corner keeps its
    // place.
    if (changed && id == REPidSectionArea) {
        source = a.pos;
    } else if (changed) {
        (id == REPidSectionStart ? source.left : source.right) = a.pos.left;
        (id == REPidSectionStart ? source.top : source.bottom) = a.pos.top;
    }
    return true;
}

// The print preferences a report answers from its own settings.
bool isForwardedPreference(int id)
{
    // The ranges depend on the order of the preference ids. Ids in the gaps between them are
    // deliberately not answered here, so renumbering has to keep these bounds right.
    return (id >= NOTidPrefPageFile && id <= NOTidPrefScreenWindow) ||
           (id >= NOTidPrefScreenModal && id <= NOTidPrefCharsPerInch) ||
           (id >= NOTidPrefLinesPerInch && id <= NOTidPrefCharacterOutput) ||
           (id >= NOTidPrefDestination && id <= NOTidPrefOutputField) || id == NOTidPrefPrinterName;
}

// Before the report starts they are the report's to read and change; once it prints, only to read.
bool forwardedPreference(repprintobj& p, int id, int op, notationparams& params, fldval& result)
{
    if (p.scanned && op != REPopGet)
        return false;
    // The scope must be a named local: it then lasts until PRIprefsAttribute has returned, so the
    // preference is handled while the report's settings are in effect.
    PRIsettingsScope scope(p.settings);
    return PRIprefsAttribute(id, op, params, result);
}

bool isAggregateOp(int op)
{
    return op == NOTidCount || op == NOTidTotal || op == NOTidAverage || op == NOTidSmallest || op == NOTidLargest;
}

// The record count's aggregate methods are the instance's own, run on the record counter.
bool recordCountAggregate(repinst& instance, int op, int subcode, fldval& result)
{
    // Sub-code 2 of the count asks for its descriptive text, which needs no running total.
    // Otherwise only sub-code 0 is answered.
    if (subcode == 2 && op == NOTidCount) {
        str255 text;
        RESloadString(REPtextCountDescription, text);
        result.setChar(text, 0);
        return true;
    }
    if (subcode != 0)
        return false;
    FVALREF counter(REPrecordCounterKind, REPrecordCounterNumber);
    // When no aggregate is available, for instance outside a subtotal or the totals, the result is
    // false but the call still counts as answered.
    if (!instance.fieldMethod(op, counter, 0, 0, result))
        NOTsetBool(result, false);
    return true;
}

}  // namespace

bool repinstFieldMethod(repinst& instance, int id, const FVALREF& ref, int32_t, int32_t, fldval& result)
{
    if (!isAggregateOp(id) || !instance.printer || !REPisActivePrinter(instance.printer))
        return false;
    // The last branch takes whatever is left as the maximum. That holds because isAggregateOp let
    // only five ids through; a sixth added there needs its own branch here.
    const int kind = id == NOTidTotal     ? REPaggTotal
                     : id == NOTidAverage ? REPaggAverage
                     : id == NOTidCount   ? REPaggCount
                     : id == NOTidSmallest ? REPaggMinimum
                                          : REPaggMaximum;
    repprintobj& p = *instance.printer;
    // The record counter has its own totals in the printer, so it is picked out before the lookup
    // by field value.
    if (ref.kind == REPrecordCounterKind && ref.number == REPrecordCounterNumber)
        return p.getCounterAggregate(kind, result);
    return p.getAggregate(ref, kind, 0, result);
}

repprintobj* REPprinterOfLevel(void* level)
{
    auto* l = static_cast<instlevel*>(level);
    // The caller must pass an instlevel, as the cast cannot check it. The kind has to be tested
    // before the instance is treated as a report instance below.
    if (!l || !l->isInstance() || l->instance->kind != REPinstanceKind)
        return nullptr;
    repprintobj* p = static_cast<repinst*>(l->instance)->printer;
    // A printer pointer alone is not enough: it must also be among the active printers before
    // anything is read from it.
    return p && REPisActivePrinter(p) ? p : nullptr;
}

bool repinstAttribute(void* level, notationitem*, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // A printer here also proves that the level belongs to a report instance, which the casts
    // further down rely on.
    repprintobj* p = REPprinterOfLevel(level);
    if (!p)
        return false;
    // The groups: their members by operation, and the group itself as a reference to its step.
    if (m1 == REPidSortGroup || m1 == REPidFieldGroup) {
        repinst& i = *static_cast<repinst*>(static_cast<instlevel*>(level)->instance);
        return m1 == REPidSortGroup ? repinstSortGroup(i, *p, m2, m3, params, result)
                                    : repinstFieldGroup(i, *p, m2, m3, params, result);
    }
    // Here m2 is the part of the position and m3 the operation on it, so this has to come before
    // the test that turns away every other sub-code.
    if (m1 >= REPidSectionArea && m1 <= REPidSectionEnd && m2 != REPopGet)
        return sectionArea(*p, m1, m2, m3, params, result);
    // The operation is in m2 and the sub-code in m3; sub-code 2 is valid for the count, which is
    // another reason to stand before the test below.
    if (m1 == REPidRecordCount && isAggregateOp(m2))
        return recordCountAggregate(*static_cast<repinst*>(static_cast<instlevel*>(level)->instance), m2, m3, result);
    if (m3 != 0)
        return false;
    if (isMethod(m1)) {
        if (m2 == REPopCallable) {
            NOTsetBool(result, true);
            return true;
        }
        // A method runs when its name is read, with the parameters that came along; assigning to
        // it is not answered.
        return m2 == REPopGet && runMethod(*p, m1, params, result);
    }
    if (m1 == REPidDestination && NOTfollowsReference(m2)) {
        // A name after the destination is the destination item's own.
        fldval reference;
        // The local value holds the destination item for as long as the referred call works on it.
        reference.setItemRef(NOTnewPrintDestItem(p->settings.destination, nullptr, 0), true);
        return NOTcallReferred(reference, m2, m3, params, result) != 0;
    }
    if (m1 == REPidDestination && m3 == 0)
        return destinationProperty(*p, m2, params, result);
    if (const setupValue* v = setupValueOf(m1))
        return pageSetupValue(*p, *v, m2, params, result);
    if (m1 == REPidPageSetupRow || m1 == REPidClassPageSetup)
        return wholePageSetup(*p, m1, m2, params, result);
    if (isForwardedPreference(m1))
        return forwardedPreference(*p, m1, m2, params, result);
    if (!isProperty(m1))
        return false;
    switch (m2) {
    case REPopGet: return getProperty(*p, m1, result);
    // The printed page number and the break field can only be read, so their assignment stays
    // unanswered instead of giving false.
    case REPopAssign: return m1 != REPidPageNumber && m1 != REPidBreakField && assignProperty(*p, m1, params, result);
    case REPopCanAssign: return canAssign(m1, result);
    default: return false;
    }
}

bool REPreportsGroup(notationitem*, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return false;
    // No instance is still an answer: the caller gets an empty reference, which is also how a walk
    // with first and next finds its end.
    auto member = [&](repinst* i) {
        if (!i) {
            NOTsetEmptyRef(result);
            return true;
        }
        // The group step the caller came through is copied, so the new reference keeps that path;
        // without one a fresh group item is built under a new root.
        notationitem* step = params.item ? params.item->findAncestor(m1, m1) : nullptr;
        notationitem* base = step ? step->clone() : nullptr;
        if (!base)
            base = NOTnewPlainItem(int16_t(m1), NOTnewItem());
        result.setItemRef(INSTnewItemRef(i, base, 0), true);
        return true;
    };
    switch (m2) {
    case REPopByName: {
        str255 name;
        NOTparamText(params, 1, name);
        return member(name.length() ? REPfindInstance(name) : nullptr);
    }
    case REPopFirst: {
        // REPnextInstance moves the pointer it is given, and null makes it begin with the first
        // instance.
        repinst* first = nullptr;
        return member(REPnextInstance(first, true) ? first : nullptr);
    }
    case REPopNext: {
        fldvalbuf v;
        params.get(1, v);
        notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        instlevel* l = it && NOTisItem(it) ? INSTgetFromObject(it) : nullptr;
        // REPprinterOfLevel answers null for a null level, so l is followed only when it exists. A
        // reference to a report that has stopped printing therefore ends the walk with an empty
        // reference.
        repinst* at = REPprinterOfLevel(l) ? static_cast<repinst*>(l->instance) : nullptr;
        return member(at && REPnextInstance(at, true) ? at : nullptr);
    }
    default: return false;
    }
}
