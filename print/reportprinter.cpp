// print/reportprinter: the report printer's life and the scan of its report class.
#include "print/reportprinter.h"

#include <algorithm>
#include <vector>

#include "calc/detokenizer.h"
#include "calc/evaluator.h"
#include "datafile/dmforwards.h"
#include "print/destination.h"
#include "print/printapi.h"
#include "print/repinherit.h"
#include "print/repinst.h"
#include "print/prinums.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "windows/wrfmt.h"

namespace {

bool isSubtotalOrTotals(int type)
{
    return (type >= REPsecFirstSubtotal && type <= REPsecLastSubtotal) || type == REPsecTotals;
}

bool isShapeKind(int kind) { return kind > REPkindTextObject && kind != REPkindTextField; }

// The class the token map gives the bytes of a reference.
constexpr std::uint8_t mapReference = 2;

bool startsReference(std::uint8_t b) { return b == TOKlongRef || b >= 0x80; }

// Whether a variable holds a plain value (text, number, date, picture, ...): a list, a row or an
// object a text reads is not swapped for a copy of itself while a subtotal prints.
bool holdsPlainValue(repdata& data, const FVALREF& ref)
{
    fldvalbuf v;
    data.read(ref, v);
    return v.type() >= fftEmpty && v.type() <= fftBinary;
}

}  // namespace

// ---- the run's context ----

void repdata::read(const FVALREF& ref, fldval& out) { DMgetFieldVal(ref, 0, 0, out); }

void repdata::assign(const FVALREF& ref, fldval& value) { DMputFieldVal(ref, value); }

bool repdata::evaluate(const std::string& calculation, int form, fldval& out)
{
    if (calculation.empty())
        return false;
    fldvalbuf result;
    if (DMevalCalc(context, form, reinterpret_cast<const std::uint8_t*>(calculation.data()),
                   std::int32_t(calculation.size()), form == REPcalcWhole ? CALCasProduced : fftChar, 255, result) != 0)
        return false;
    out.take(result);
    return true;
}

// ---- life ----

repprintobj::repprintobj(int& error, std::unique_ptr<wrfmt> f, const PRIsettings& s, const repprintparams& p,
                         repdata* d, const strxxx* name)
    : format(std::move(f)), data(d ? d : &ownData), params(p)
{
    for (PRIposition* a : {&headingArea, &headerArea, &footerArea, &bodyArea, &lastSection, &section, &local,
                           &lastPosition}) {
        a->right = -1;
        a->bottom = -1;
    }
    if (error)
        return;
    state |= PRIobjReport;
    settings = s;
    settings.flags1 |= PRIflagFrames;
    request.settings = &settings;
    if (params.horizontalPages)
        request.options |= PRIoptHorizontal;
    request.options &= std::uint16_t(~PRIoptOutputPages);
    outputAtOnce = true;
    if (settings.destination == REPdestDde) {
        params.exportRun = true;
        params.exportFormat = REPexportDde;
    } else if (params.exportFormat < 1) {
        params.exportFormat = 1;
    }
    if (params.exportRun) {
        params.columnMode = false;
        params.columns = 0;
        settings.flags1 |= PRIflagCharacters;
        params.leftMargin = params.topMargin = params.rightMargin = params.bottomMargin = 0;
        params.columnWidth = params.recordSpacing = 0;
        params.recordCopies = 1;
    } else {
        params.columnWidth = std::max(params.columnWidth, REPminColumnWidth);
        params.columns = std::min(params.columns, REPcolumnSpan / params.columnWidth);
        if (params.columns == 0)
            params.columnMode = false;
    }
    paged = (settings.flags1 & PRIflagPaged) != 0;
    if (!format) {
        error = PRIerrNoMemory;
        return;
    }
    instance = new repinst(this, &params.cls, name);
    // The report's full name is its documents' name unless the run names them.
    str255 full;
    CLASSREF::fullName(params.cls, full);
    ownerName.assign(reinterpret_cast<const char*>(full.chars()), std::size_t(full.length()));
    REPbindRunLines(*instance, *format);
    mapMethodLines();
    data->context = instance->levelContext;
    initPageSetup();
}

repprintobj::~repprintobj()
{
    closeExport();
    if (instance) {
        instance->printer = nullptr;
        delete instance;
    }
}

void repprintobj::instanceClosing() { finish(true, false); }

void repprintobj::setHorizontalPages(bool on)
{
    if (on)
        request.options |= PRIoptHorizontal;
    else
        request.options &= std::uint16_t(~PRIoptHorizontal);
}

int repprintobj::open(const strxxx* title, bool confirm)
{
    const int e = priobj::open(title, confirm);
    // Paper is always paged; a character destination keeps pages only when it or the settings ask.
    paged = (settings.flags1 & PRIflagPaged) != 0;
    return e;
}

int repprintobj::close(bool force)
{
    // A closed report printer goes with its document.
    if (destructing)
        return 0;  // a method of the destruct ended the print: the close under way goes on
    const std::int32_t pending = pendingError;
    pendingError = 0;
    restoreHiddenTotals();
    if (constructed && instance) {
        constructed = false;
        destructing = true;
        instance->destruct(false);
        destructing = false;
    }
    closeExport();
    state |= PRIobjDeleteWhenClosed;
    const int result = priobj::close(force);
    return PRIerrorNumber(pending ? pending : result);
}

bool REPshouldStop(repprintobj& p)
{
    if (p.state & PRIobjCloseRequested)
        return true;
    PRIdocument* d = p.document();
    return d && PRIdocIsValid(d) && d->stickyError == PRIerrBreak;
}

bool repprintobj::currentSortField(FVALREF& out) const
{
    if (currentType < REPsecFirstSubtotal || currentType > REPsecLastSubtotal)
        return false;
    const int level = REPsortLevelOfSection(currentType);
    if (level < 1 || level > params.sortCount)
        return false;
    out = params.sort[level].ref;
    return true;
}

int REPsortLevelOfSection(int type)
{
    if (type >= REPsecFirstSubtotal && type <= REPsecLastSubtotal)
        return 23 - type;
    if (type >= REPsecFirstSubHeading && type <= REPsecLastSubHeading)
        return type - 3;
    return 0;
}

// ---- the class scan ----

// A subtotal section prints while the variables hold the group's last record, so whatever its
// calculations read must be swapped too, not only the data names. Hash variables are left out:
// the run keeps its record counter itself.
void repprintobj::REPcollectRefs(const FVALREF* ref, const repfield* calculation, int form)
{
    if (ref && !ref->isNull()) {
        bool known = false;
        for (const repvalue& v : values)
            known = known || v.ref.equals(*ref, false);
        if (!known) {
            values.emplace_back();
            values.back().ref = *ref;
        }
    }
    if (!calculation || calculation->calculation.empty())
        return;
    const repfield& f = *calculation;
    const RECREF& ctx = f.levelled ? f.context : data->context;
    const auto* s = reinterpret_cast<const std::uint8_t*>(f.calculation.data());
    const auto n = std::int32_t(f.calculation.size());
    std::vector<std::uint8_t> map(std::size_t(n), 0);
    CALCtextOut out(map.data(), n);
    if (!TOKdetokenizeItem(ctx, form, s, n, out))
        return;
    for (std::int32_t p = 0; p < n;) {
        if (map[std::size_t(p)] != mapReference) {
            ++p;
            continue;
        }
        // A run of the map's class holds one reference token or several in a row.
        std::int32_t end = p + 1;
        while (end < n && map[std::size_t(end)] == 0)
            ++end;
        while (p < end && startsReference(s[p])) {
            FVALREF ref;
            std::int32_t next = n;
            if (!ref.readTokens(ctx, s, p, next) || next <= p)
                break;
            if (ref.getKind() != REFkindHash && holdsPlainValue(*data, ref))
                REPcollectRefs(&ref, nullptr, 0);
            p = next;
        }
        p = end;
    }
}

void repprintobj::addAccumulator(const FVALREF& given)
{
    // A value named by its path ($ctask.tFare) is kept as the variable the path reaches, so that
    // the variable's own aggregate methods find its totals whichever way they name it.
    FVALREF ref = given;
    ref.refresh();
    for (const repaccumcolumn& c : accumulators)
        if (!c.recordCounter && c.ref.equals(ref, false))
            return;
    accumulators.emplace_back();
    accumulators.back().ref = ref;
}

void repprintobj::measureLines()
{
    std::fill(std::begin(lineHeights), std::end(lineHeights), 0);
    bool counted[1001] = {};
    bool marker[1001] = {};
    const bool characters = PRIdocIsValid(request.document) ? (request.document->state & PRIstateCharacters) != 0
                                                            : (settings.flags1 & PRIflagCharacters) != 0;
    repfield f;
    for (WRFMTsetCurrentField(*format, 0); WRFMTnextField(*format);) {
        REPreadField(*format, f, &data->context);
        if (f.line < 0 || f.line > 1000)
            continue;
        if (f.isMarker()) {
            marker[f.line] = true;
            continue;
        }
        // On paper a text in the report's default font is as tall as that font's line too:
        // counted at a sixth of an inch, a footer of such texts hung below the printable part.
        const bool paperText = !characters &&
                               (f.kind == REPkindData || f.kind == REPkindTextField || f.kind == REPkindComponent ||
                                f.kind == REPkindTextObject);
        if (isShapeKind(f.kind) || f.flag(REPflagLineOffset) || (f.font == 0 && !paperText))
            continue;
        lineHeights[f.line] = std::max(lineHeights[f.line], lineHeight(REPfieldFont(f, params.cls.library)));
        counted[f.line] = true;
    }
    for (int i = 0; i <= 1000; ++i)
        if (marker[i])
            lineHeights[i] = 0;
        else if (!counted[i])
            lineHeights[i] = REPdefaultLineHeight;
}

// Calendar weeks begin on the library's first day of the week. A library keeps no fiscal year
// start, so fiscal periods are those of the calendar year.
void repprintobj::takeLibraryDates()
{
    libfile* library = params.cls.library;
    breaks.hasLibrary = library != nullptr;
    const int stored = libfile::firstDayOfWeek(library);  // kSunday (1) to kSaturday (7); 0 when not set
    breaks.firstDayOfWeek = stored >= 1 && stored <= 7 ? stored - 1 : 0;
    breaks.fiscalMonth = 1;
    breaks.fiscalDay = 0;
}

int repprintobj::scanClass()
{
    scanned = true;
    takeLibraryDates();
    printMethods.clear();
    values.clear();
    accumulators.clear();
    accumulators.emplace_back();
    accumulators.back().recordCounter = true;
    std::fill(std::begin(markers), std::end(markers), 0);
    int current = 0;
    repfield f;
    firstField = repfield();
    lastLine = 0;
    for (WRFMTsetCurrentField(*format, 0); WRFMTnextField(*format);) {
        REPreadField(*format, f, &data->context);
        if (f.number == 1)
            firstField = f;
        if (f.line > lastLine)
            lastLine = std::min(int(f.line), 1000);
        if (f.isMarker()) {
            if (f.section == REPsecEnd)
                break;
            if (f.section > 0 && f.section < REPsecPosition && markers[f.section] == 0 &&
                !(params.noSubtotals && isSubtotalOrTotals(f.section)))
                markers[f.section] = f.ident;
            if (f.section == REPsecRecord)
                measureSpacing = f.flag(REPflagRecordSpacing);
            if (f.section == REPsecPageFooter)
                footerOnFirstPage = f.flag(REPflagFirstPage);
            if (f.section != REPsecPosition)
                current = f.section;
            continue;
        }
        if (f.kind == REPkindData && f.totalled() && f.hasDataName) {
            addAccumulator(f.dataName);
            REPcollectRefs(&f.dataName, nullptr, 0);
        }
        if (!isSubtotalOrTotals(current))
            continue;
        const bool dataKind = f.kind == REPkindData || f.kind == REPkindPicture || f.kind == REPkindComponent;
        if (dataKind && !f.flag(REPflagNotInSubtotals)) {
            const bool whole = f.flag(REPflagCalculated) || f.kind != REPkindData;
            REPcollectRefs(f.hasDataName ? &f.dataName : nullptr, &f, whole ? REPcalcWhole : REPcalcText);
        } else if (f.kind == REPkindTextObject) {
            REPcollectRefs(nullptr, &f, REPcalcFlaggedText);
        } else if (f.kind == REPkindTextField) {
            REPcollectRefs(nullptr, &f, f.flag(REPflagCalculated) ? REPcalcWhole : REPcalcText);
        }
    }
    // Missing subtotal sections print the next outer section that exists (at last the totals).
    for (int t = REPsecLastSubtotal, last = markers[REPsecTotals]; t >= REPsecFirstSubtotal; --t)
        if (markers[t] == 0)
            markers[t] = last;
        else
            last = markers[t];
    std::fill(std::begin(accumLevel), std::end(accumLevel), 0);
    if (!params.exportRun) {
        nextAccumLevel = 1;
        for (int n = params.sortCount; n >= 1; --n)
            if (params.sort[n].subtotals) {
                accumLevel[23 - n] = nextAccumLevel++;
                REPcollectRefs(&params.sort[n].ref, nullptr, 0);
            }
        accumLevel[REPsecTotals] = nextAccumLevel++;
        for (repaccumcolumn& c : accumulators)
            c.levels.assign(std::size_t(nextAccumLevel), REPaccumulator());
        measureLines();
    }
    scanNeeded = false;
    return 0;
}

void repprintobj::mapMethodLines()
{
    // Before any field moves, field n runs the methods of the instance's line n: the instance's
    // lines are taken now, from the class as it opens, not when a method first runs.
    instance->buildLineMap(true);
    methodLines.clear();
    const int count = int(WRFMTfieldCount(*format));
    for (int n = 1; n <= count; ++n) {
        WRFMTsetCurrentField(*format, n);
        if (const std::int32_t ident = WRFMTcurrentFieldIdent(*format))
            methodLines.emplace(ident, n);
    }
}

int repprintobj::methodLineOf(std::int32_t ident) const
{
    auto it = methodLines.find(ident);
    return it == methodLines.end() ? 0 : it->second;
}

std::int32_t repprintobj::identOfMethodLine(int line) const
{
    for (const auto& [ident, at] : methodLines)
        if (at == line)
            return ident;
    return 0;
}

void repprintobj::takeFieldMethods(std::int32_t ident, INSTFMT* source, int item)
{
    if (!instance || !ident)
        return;
    instance->buildLineMap(true);
    if (!(instance->flags & INSTownsRecord) || !instance->classView)
        return;
    int error = 0;
    INSTFMT own(*instance, error);
    const int line = error ? 0 : int(own.lineCount(false)) + 1;
    // The field no longer runs the methods it had (a copy that took over its identifier), even
    // when the copy brings none or no line is left for them.
    methodLines.erase(ident);
    printMethods.erase(ident);
    if (!source || !line || line >= FMToverrideBase || !own.lineListAt(line, true))
        return;
    own.setLineLong(line, ident);
    own.copyItemFrom(line, *source, item);
    while (instance->lineMap.size() < std::size_t(line))
        instance->lineMap.push_back(std::int32_t(instance->lineMap.size() + 1));
    if (instance->holdLineMethods(line))
        methodLines[ident] = line;
}

void repprintobj::fieldsChanged()
{
    printMethods.clear();
    if (scanned && !params.exportRun)
        measureLines();
}

bool repprintobj::ensureScanned()
{
    if (pendingError == 0 && scanNeeded) {
        if (int e = scanClass()) {
            PRIsetDocumentError(document(), PRIerrBreak);
            pendingError = e | PRIerrNativeTag;
        }
    }
    return pendingError == 0;
}

bool repprintobj::findMarker(std::int32_t ident, repfield& out)
{
    if (ident == 0 || !WRFMTselectFieldByNumberOrIdent(*format, ident))
        return false;
    REPreadField(*format, out, &data->context);
    return out.ident == ident;
}

// ---- opening ----

int REPopenPrinter(std::unique_ptr<wrfmt> format, const PRIsettings& settings, const repprintparams& params,
                   repdata* data, repprintobj*& out, const strxxx* name, bool construct)
{
    out = nullptr;
    int error = 0;
    auto* p = new (std::nothrow) repprintobj(error, std::move(format), settings, params, data, name);
    if (!p)
        return PRIerrNoMemory;
    if (error) {
        delete p;
        return error;
    }
    if (construct) {
        INSTwatcher watch(p->instance);
        const bool ok = p->instance->construct(p->instance->variables, nullptr, INSTnoParameters, nullptr, false);
        if (!REPisActivePrinter(p))
            return REPerrNotConstructed;
        if (!ok || !watch.alive() || (p->instance->flags & INSTclosing)) {
            p->close(true);
            return REPerrNotConstructed;
        }
        p->constructed = true;
    }
    if (int e = p->open(nullptr, false)) {
        p->close(true);
        return PRIerrorNumber(e);
    }
    out = p;
    return 0;
}

int REPopenInstance(std::unique_ptr<wrfmt> format, const PRIsettings& settings, const repprintparams& params,
                    repdata* data, const strxxx* name, repinst*& out, bool construct)
{
    out = nullptr;
    if (name && REPnameInUse(*name))
        return REPerrNameInUse;
    repprintobj* p = nullptr;
    const int e = REPopenPrinter(std::move(format), settings, params, data, p, name, construct);
    if (p)
        out = p->instance;
    return e;
}

bool REPisActivePrinter(const void* printer)
{
    for (priobj* p = PRIfirstPrintObject(); p; p = p->next)
        if (p == printer)
            return (p->state & PRIobjReport) != 0;
    return false;
}

bool REPnextActivePrinter(repprintobj*& cursor)
{
    priobj* p = cursor ? cursor->next : PRIfirstPrintObject();
    while (p && !(p->state & PRIobjReport))
        p = p->next;
    cursor = static_cast<repprintobj*>(p);
    return cursor != nullptr;
}

void REPendAllPrints()
{
    repprintobj* p = nullptr;
    bool more = REPnextActivePrinter(p);
    while (more) {
        repprintobj* current = p;
        more = REPnextActivePrinter(p);  // before the current one goes
        if (current->isOpen())
            current->endPrint(true);
    }
}

repprintobj* PRIcountingPrinter(const repinst* running)
{
    if (running && running->printer && REPisActivePrinter(running->printer))
        return running->printer;
    repprintobj* first = nullptr;
    return REPnextActivePrinter(first) ? first : nullptr;
}

std::int32_t PRIcurrentPageNumber(const repinst* running)
{
    repprintobj* p = PRIcountingPrinter(running);
    return p ? p->pageNumber() : PRIlastReportPageNumber();
}

std::int32_t PRIcurrentRecordCount(const repinst* running)
{
    repprintobj* p = PRIcountingPrinter(running);
    return p ? p->recordCount : PRIlastReportRecordCount();
}

void PRIsetRecordCount(const repinst* running, std::int32_t count)
{
    if (repprintobj* p = PRIcountingPrinter(running))
        p->recordCount = count;
}
