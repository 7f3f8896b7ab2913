// print/reportflow: the report run's steps: records, breaks of the sort fields, subtotals with
// the headings that follow them, the record section, the running aggregates and the totals.
// Each step is a report method of its own; a report class that has the method runs it instead,
// and the method may run the step's default here.
#include <algorithm>
#include <memory>

#include "notation/instanceitem.h"

#include "print/printapi.h"
#include "print/repinst.h"
#include "print/prinums.h"
#include "print/reportprinter.h"
#include "windows/wrfmt.h"

namespace {

bool isSubtotalType(int type) { return type >= REPsecFirstSubtotal && type <= REPsecLastSubtotal; }
bool isSubtotalOrTotals(int type) { return isSubtotalType(type) || type == REPsecTotals; }
bool isHeadingType(int type) { return type >= REPsecRecordHeading && type <= REPsecLastSubHeading; }

// A report method's answer: only a true one stands for the step (false runs the default).
bool answeredTrue(fldval& result)
{
    bool ok = false;
    return result.getBool(ok) == fvbYes && ok;
}

bool answeredFalse(fldval& result)
{
    bool ok = false;
    return result.getBool(ok) == fvbNo && ok;
}

// The places a value's total keeps: an integer with places in its subtype keeps those.
int placesOf(fldval& v, int places)
{
    if (v.type() == fftInteger && v.subtype() != 255 && (v.subtype() & 0x1f))
        return v.subtype() & 0x1f;
    return places;
}

}  // namespace

bool repprintobj::callReportMethod(int id, std::vector<fldval*> args, fldval& result)
{
    if (!params.methods)
        return false;
    const bool own = data->hasMethod(id);
    // The report class's own method of the id (an empty one counts too).
    const bool classMethod = !own && instance && instance->hasMethod(0, id, false);
    if (!own && !classMethod)
        return false;
    ++methodNesting;
    if (own) {
        data->callMethod(id, args, result);
    } else {
        std::vector<fldval> values(args.size());
        for (std::size_t i = 0; i < args.size(); ++i)
            values[i].assign(*args[i]);
        // The call names the instance, so that the method can run the step's default with
        // "Do built-in".
        std::unique_ptr<notationitem> item(INSTnewItemRef(instance, nullptr, 0));
        instance->callMethod(item.get(), 0, nullptr, id, nullptr, values.empty() ? nullptr : values.data(),
                             values.empty() ? INSTnoParameters : int(values.size()), &result);
    }
    --methodNesting;
    ensureScanned();
    return true;
}

// Looked up once a scan: a record's fields ask again for every record.
bool repprintobj::fieldHasPrintMethod(std::int32_t ident)
{
    auto it = printMethods.find(ident);
    if (it == printMethods.end()) {
        const int line = methodLineOf(ident);
        it = printMethods.emplace(ident, line > 0 && instance->hasMethod(line, REPmethFieldPrint, true)).first;
    }
    return it->second;
}

bool repprintobj::fieldMayRunPrintMethod(const repfield& f, bool forExport)
{
    if (!params.methods || params.exportRun != forExport)
        return false;
    return data != &ownData || (instance && f.number > 0 && fieldHasPrintMethod(f.ident));
}

bool repprintobj::callFieldPrintMethod(const repfield& f, fldval* args, int count, fldval& result, bool forExport)
{
    if (!params.methods || params.exportRun != forExport)
        return false;
    ++methodNesting;
    bool ran = data->callFieldMethod(f.ident, args, count, result);
    if (!ran && instance && f.number > 0 && fieldHasPrintMethod(f.ident)) {
        // The field's own item is the method's field.
        instance->callMethod(nullptr, methodLineOf(f.ident), nullptr, REPmethFieldPrint, nullptr, args, count,
                             &result);
        ran = true;
    }
    --methodNesting;
    if (ran)
        ensureScanned();
    return ran;
}

bool repprintobj::printRecord(bool callMethod)
{
    if (!REPisActivePrinter(this))
        return false;
    if (!document())
        if (int e = open(nullptr, false))
            pendingError = e;
    if (!REPshouldStop(*this))
        ensureScanned();
    if (pendingError == 0 && document() && document()->stickyError)
        pendingError = document()->stickyError;
    if (pendingError == 0 && !REPshouldStop(*this)) {
        fldvalbuf r;
        if (callMethod && callReportMethod(REPmethPrintRecord, {}, r)) {
            // A method that ended the print (or closed its instance) leaves no record to print.
            if (REPshouldStop(*this)) {
                close(false);
                return false;
            }
            if (answeredTrue(r))
                return true;
            // A method that answers false stops the records; the run still ends the print, so the
            // totals and the last page come out. One that answers nothing leaves it to the default.
            if (answeredFalse(r))
                return false;
        }
        ++recordCount;
        if (params.exportRun) {
            // A writer that fails ends the run: its message is told and the document cancelled.
            const int e = exportRecord();
            if (e == 0)
                return true;
            PRIsetDocumentError(document(), PRIerrBreak);
            pendingError = e | PRIerrNativeTag;
            close(false);
            return false;
        }
        if (int level = checkBreak(true))
            printTotals(level, true);
        if (params.recordCopies > 0) {
            for (int i = 0; i < params.recordCopies && !REPshouldStop(*this); ++i)
                printSection(REPsecRecord, 0, true, true);
        } else {
            storeCurrentValues();
            countAtBreak = recordCount;
        }
        if (!REPshouldStop(*this)) {
            accumulate(REPsecRecord, true);
            restoreHiddenTotals();
            if (!REPshouldStop(*this))
                return true;
        }
    }
    close(false);
    return false;
}

// A hidden total does not count: its data name is NULL while the record is accumulated. The
// value is the program's own (a column of its list, its current record), so it comes back then.
void repprintobj::hideTotal(const FVALREF& ref)
{
    bool saved = false;
    for (const repvalue& h : hiddenTotals)
        saved = saved || h.ref.equals(ref, false);
    if (!saved) {
        hiddenTotals.emplace_back();
        hiddenTotals.back().ref = ref;
        data->read(ref, hiddenTotals.back().saved);
        hiddenTotals.back().saved.makeOwnCopy();
    }
    fldvalbuf none;
    none.setNull(fftChar, 0);
    data->assign(ref, none);
}

void repprintobj::restoreHiddenTotals()
{
    for (repvalue& h : hiddenTotals) {
        data->assign(h.ref, h.saved);
        // The record's value as the next subtotal section sees it.
        for (repvalue& v : values)
            if (v.ref.equals(h.ref, false)) {
                v.previous.freeData();
                v.previous.assign(h.saved);
                v.previous.makeOwnCopy();
            }
    }
    hiddenTotals.clear();
}

void repprintobj::endPrint(bool callMethod)
{
    if (destructing)
        return;
    if (ensureScanned() && !REPshouldStop(*this)) {
        fldvalbuf r;
        if (callMethod && callReportMethod(REPmethEndPrint, {}, r)) {
            if (REPshouldStop(*this)) {
                close(false);
                return;
            }
            if (answeredTrue(r))
                return;
        }
        if (currentPage > 0 || params.recordCopies == 0) {
            if (!params.exportRun) {
                printTotals(REPsecTotals, true);
                PRIendLastPage(document());
            }
            PRIsetLastReportCounts(currentPage, recordCount);
        }
    }
    if (REPisActivePrinter(this))
        close(false);
}

int repprintobj::checkBreak(bool callMethod)
{
    if (!scanned)
        return 0;
    fldvalbuf r;
    if (callMethod && callReportMethod(REPmethCheckBreak, {}, r)) {
        const std::int32_t v = r.getLong();
        return v >= 0 && v < REPsectionTypes ? int(v) : 0;
    }
    evaluateFirstField();
    int level = firstRecord ? REPsecRecord : 0;
    firstRecord = false;
    for (int n = 1; n <= params.sortCount; ++n) {
        repsortfield& s = params.sort[n];
        if (s.ref.isNull())
            continue;
        fldvalbuf current;
        data->read(s.ref, current);
        current.makeOwnCopy();
        fldval& previous = previousSort[n];
        const bool unchanged = previous.type() == current.type() && previous.compare(current) == 0;
        levelFlags[n] = unchanged ? (REPlevelUnchanged | REPlevelSameSubtotals | REPlevelSamePage) : 0;
        bool isBreak = false;
        if (!previous.isNull() && !current.isNull()) {
            REPcriterion sub = s.subtotalBreak, page = s.pageBreak;
            sub.enabled = s.subtotals;
            page.enabled = s.newPage;
            const bool same1 = REPbreakTest(sub, current.type(), s.descending, s.ignoreCase, previous, current, breaks);
            const bool same2 = REPbreakTest(page, current.type(), s.descending, s.ignoreCase, previous, current, breaks);
            levelFlags[n] = std::uint8_t((levelFlags[n] & REPlevelUnchanged) | (same1 ? REPlevelSameSubtotals : 0) |
                                         (same2 ? REPlevelSamePage : 0));
            isBreak = !same1 || !same2;
        }
        if (isBreak && level == 0)
            level = 23 - n;
        if (isBreak || !unchanged)
            previous.take(current);
    }
    breaks.captureReference = false;
    return level;
}

bool repprintobj::printTotals(int level, bool callMethod)
{
    if (REPshouldStop(*this) || !scanned)
        return false;
    fldvalbuf r, arg;
    arg.setLong(level);
    if (callMethod && callReportMethod(REPmethPrintTotals, {&arg}, r) && answeredTrue(r))
        return true;
    bool wantPage = false, any = false;
    if (isSubtotalOrTotals(level)) {
        std::fill(std::begin(headingFlags), std::end(headingFlags), false);
        for (int i = REPsecFirstSubtotal; i <= level; ++i) {
            if (i == REPsecPageFooter)
                continue;
            if (accumLevel[i]) {
                printSection(i, 0, true, true);
                if (isSubtotalType(i)) {
                    any = true;
                    headingFlags[23 - i] = true;
                    accumulate(i, true);
                }
            }
            const int n = 23 - i;
            if (isSubtotalType(i) && n <= params.sortCount && params.sort[n].newPage &&
                !(levelFlags[n] & REPlevelSamePage))
                wantPage = true;
        }
    } else {
        std::fill(std::begin(headingFlags), std::end(headingFlags), true);
        any = true;
    }
    if (wantPage && paged && level != REPsecTotals) {
        lastSection = bodyArea;
        newPage();
        newPagePending = true;
    }
    if (any && level != REPsecTotals) {
        printSection(REPsecRecordHeading, 0, true, true);
        for (int t = REPsecFirstSubHeading; t <= REPsecLastSubHeading; ++t)
            if (headingFlags[t - 3])
                printSection(t, 0, true, true);
    }
    return true;
}

void repprintobj::storeCurrentValues()
{
    for (repvalue& v : values) {
        v.previous.freeData();
        data->read(v.ref, v.previous);
        v.previous.makeOwnCopy();
    }
}

// Subtotal sections print with the variables as they were at the group's last record.
void repprintobj::swapValues(bool in)
{
    for (repvalue& v : values) {
        if (in) {
            v.saved.freeData();
            data->read(v.ref, v.saved);
            v.saved.makeOwnCopy();
            if (v.previous.type() != 0 || v.previous.isNull())
                data->assign(v.ref, v.previous);
        } else {
            data->assign(v.ref, v.saved);
        }
    }
}

int repprintobj::printSection(int type, std::int32_t marker, bool testPrintIf, bool callMethod)
{
    if (REPshouldStop(*this) || !scanned)
        return 0;
    repfield m;
    if (marker == 0) {
        marker = type > 0 && type < REPsectionTypes ? markers[type] : 0;
        if (marker == 0)
            return 0;
    } else if (type == 0) {
        if (!findMarker(marker, m) || !m.isMarker())
            return 0;
        type = m.section;
    }
    if (testPrintIf && findMarker(marker, m) && !m.printIf.empty()) {
        const REPfieldScope scope(*data, m);
        fldvalbuf v;
        if (data->evaluate(m.printIf, REPcalcWhole, v) && v.getLong() == 0)
            return 0;
    }
    const int savedSubtotal = subtotalSection;
    const std::int32_t savedMarker = currentMarker;
    subtotalSection = type;
    currentMarker = marker;
    const bool subtotal = isSubtotalOrTotals(type);
    if (subtotal && subtotalDepth++ == 0) {
        swapValues(true);
        savedCount = recordCount;
        recordCount = countAtBreak;
        const int lvl = accumLevel[type];
        if (lvl && !accumulators.empty() && std::size_t(lvl) < accumulators[0].levels.size() &&
            accumulators[0].levels[std::size_t(lvl)].count)
            recordCount = std::int32_t(accumulators[0].levels[std::size_t(lvl)].sum);
    }
    if (isHeadingType(type))
        headingsPrinted = true;
    if (isHeadingType(type) || subtotal) {
        std::fill(std::begin(levelFlags), std::end(levelFlags), 0);
        columnIndex = 0;
    }
    fldvalbuf r, arg;
    arg.setLong(type);
    const bool done = callMethod && callReportMethod(REPmethPrintSection, {&arg}, r) && answeredTrue(r);
    if (!done && !(params.exportRun && type == REPsecRecord))
        printSectionLines(marker, true, true);
    if (subtotal && --subtotalDepth == 0) {
        swapValues(false);
        recordCount = savedCount;
    }
    if (type == REPsecRecord) {
        storeCurrentValues();
        countAtBreak = recordCount;
    }
    subtotalSection = savedSubtotal;
    currentMarker = savedMarker;
    return 1;
}

void repprintobj::accumulate(int type, bool callMethod)
{
    if (!scanned)
        return;
    fldvalbuf r, arg;
    arg.setLong(type);
    if (callMethod && callReportMethod(REPmethAccumulate, {&arg}, r) && answeredTrue(r))
        return;
    if (type == REPsecRecord) {
        for (repaccumcolumn& c : accumulators) {
            if (c.levels.size() < 2)
                continue;
            double x = 1;
            int places = 0;
            if (!c.recordCounter) {
                fldvalbuf v;
                data->read(c.ref, v);
                if (v.isNull())
                    continue;
                bool ok = false;
                x = v.getNum(places, ok);
                // A number given as text (an SQL result column, a character variable) keeps the
                // places it was written with, so that its total does not lose the fractions.
                places = placesOf(v, v.type() == fftNumber || v.type() == fftChar ? places : 0);
            }
            REPaccumulate(c.levels[1], x, places);
        }
        restoreHiddenTotals();
        return;
    }
    const int level = accumLevel[type >= 0 && type < REPsectionTypes ? type : 0];
    if (level == 0)
        return;
    for (repaccumcolumn& c : accumulators)
        if (std::size_t(level + 1) < c.levels.size())
            REProllUp(c.levels[std::size_t(level)], c.levels[std::size_t(level + 1)]);
}

bool repprintobj::getAggregate(const FVALREF& ref, int kind, int sectionType, fldval& out)
{
    return aggregateOf(&ref, kind, sectionType, out);
}

bool repprintobj::getCounterAggregate(int kind, fldval& out) { return aggregateOf(nullptr, kind, 0, out); }

// The aggregate of a totalled reference, or of the record counter (no reference), at the level of
// the section (0: the subtotal or totals section that prints).
bool repprintobj::aggregateOf(const FVALREF* ref, int kind, int sectionType, fldval& out)
{
    if (sectionType == 0)
        sectionType = subtotalSection;
    if (sectionType <= 0 || sectionType >= REPsectionTypes)
        return false;
    const int level = accumLevel[sectionType];
    if (level == 0)
        return false;
    // Asked by its path, the value is the variable the path reaches, as its totals are kept.
    FVALREF asked;
    if (ref) {
        asked = *ref;
        asked.refresh();
    }
    for (repaccumcolumn& c : accumulators) {
        if (c.recordCounter != (ref == nullptr) || (ref && !c.ref.equals(asked, false)) ||
            std::size_t(level) >= c.levels.size())
            continue;
        if (kind >= REPaggTotal && kind <= REPaggMaximum)
            REPaggregateValue(c.levels[std::size_t(level)], kind, out);
        return true;
    }
    return false;
}

// A calculated data field first in the class is worked out before the sort fields are compared,
// so that a sort field may depend on it.
void repprintobj::evaluateFirstField()
{
    if (firstField.kind != REPkindData || !firstField.flag(REPflagCalculated) || !firstField.hasDataName ||
        firstField.calculation.empty())
        return;
    fldvalbuf v;
    if (data->evaluate(firstField.calculation, REPcalcWhole, v))
        data->assign(firstField.dataName, v);
}
