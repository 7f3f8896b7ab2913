// print/reportexport: a report run that exports writes each record as one row of an export format
// instead of placing it on pages: the columns are the record section's data and picture fields in
// class order (at most 400), their values taken without display rules, numbers with the export
// decimal character. Subtotals, totals, headings and pages never reach the export.
#include <memory>

#include "core/errors.h"
#include "core/locale.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "exec/heldvalue.h"
#include "library/instance.h"
#include "print/chardest.h"
#include "print/destination.h"
#include "print/exportwriter.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/reportprinter.h"
#include "print/services.h"
#include "windows/wrfmt.h"

namespace {

bool exported(const repfield& f)
{
    return (f.kind == REPkindData || f.kind == REPkindPicture || f.kind == REPkindComponent) && !f.neverPrints();
}

// The fields of a section: those after its marker up to the next marker that is not a position
// marker.
template <class Visit>
void walkSection(wrfmt& format, std::int32_t marker, const RECREF* context, Visit visit)
{
    repfield f;
    for (WRFMTselectFieldByNumberOrIdent(format, marker); WRFMTnextField(format);) {
        REPreadField(format, f, context);
        if (f.isMarker()) {
            if (f.section != REPsecPosition)
                return;
            continue;
        }
        if (!visit(f))
            return;
    }
}

// Messages of the writer from 100 up are told to the user.
void showMessage(int number)
{
    if (number < 100)
        return;
    str255 text;
    ERRgetText(number, nullptr, text);
    if (const auto& box = SVCserviceTable().commands.messageBox)
        box(text, 0, MSGiconWarning);
}

}  // namespace

int PRIcreateExportWriter(int format, tqappfile* library, std::unique_ptr<PRIexportWriter>& out)
{
    out.reset();
    if (format < 1 || format > 5)
        return PRIerrUnknownExportFormat;
    const auto& create = PRIserviceTable().createExportWriter;
    return create ? create(format, library, out) : PRIerrUnknownExportFormat;
}

int repprintobj::openExport(std::int32_t marker)
{
    std::unique_ptr<PRIexportWriter> writer;
    if (int e = PRIcreateExportWriter(params.exportFormat, params.cls.library, writer))
        return e;
    if (int e = writer->initialise(*this))
        return e;
    const int destination = settings.destination;
    // A destination that keeps its output open across jobs is opened for this run when it is not
    // open yet, before the writer takes its file.
    PRDinfo info;
    if (PRDgetInfo(destination, info) == 0 && (info.flags & PRDiPreparable) && !(info.flags & PRDiPrepared)) {
        const int e = destination == PRDport || destination == PRDtextFile ? PRDprepare(destination)
                                                                            : PRIOUTopenDest(settings);
        if (e)
            return e;
        exportFileOpen = true;
    }
    qfile file;
    PRIdestinationFile(destination, file);
    if (int e = writer->open(destination, file, document()))
        return e;
    repfield m;
    if (findMarker(marker, m) && m.isMarker())
        walkSection(*format, marker, &data->context, [&](const repfield& f) {
            // A field without a data name still has its column (a hole), and a component field
            // one too, so that every value of a row has its place.
            return !exported(f) || writer->addColumn(f.hasDataName ? f.dataName : FVALREF());
        });
    if (!(info.flags & PRDiTakesText))
        PRInewPage(document());
    if (int e = writer->start())
        return e;
    exportWriter = std::move(writer);
    return 0;
}

int repprintobj::exportRecord()
{
    evaluateFirstField();
    const std::int32_t marker = markers[REPsecRecord];
    if (!exportWriter)
        if (int e = openExport(marker))
            return e;
    exportStop = 0;
    exportCount = 0;
    // The record section's own print method may write the row itself; answering true, the row is
    // done.
    repfield m;
    fldvalbuf answer;
    bool ok = false;
    if (!(findMarker(marker, m) && fieldMayRunPrintMethod(m, true) && callFieldPrintMethod(m, nullptr, 0, answer, true) &&
          answer.getBool(ok) == fvbYes && ok))
        exportFields(marker);
    if (exportStop)
        return exportStop;
    if (REPshouldStop(*this))
        return 0;
    if (int e = exportWriter->endRow())
        return e;
    return PRIOUTflushDest(settings.destination);
}

void repprintobj::exportFields(std::int32_t marker)
{
    exportCount = 0;
    if (exportStop || marker == 0)
        return;
    // Numbers go out with the export decimal character whatever the locale shows.
    const unsigned char decimal = LOCchars.decimal;
    LOCchars.decimal = LOCchars.importDecimal;
    walkSection(*format, marker, &data->context, [&](const repfield& f) {
        if (REPshouldStop(*this))
            return false;
        if (!exported(f))
            return true;
        fldvalbuf value;
        if (f.kind == REPkindData)
            evaluateField(f, value);
        else if (f.hasDataName)
            data->read(f.dataName, value);
        if (exportCount >= PRImaxExportColumns)
            return false;
        if (fieldMayRunPrintMethod(f, true))
            exportFieldThroughMethod(f, value);
        else
            exportValue(value);
        if (TIMEdelay(true, 20, false))
            PRIsetDocumentError(document(), PRIerrBreak);
        return exportStop == 0;
    });
    LOCchars.decimal = decimal;
}

void repprintobj::exportFieldThroughMethod(const repfield& f, fldval& value)
{
    fldval args[2];
    args[0].setEmptyChar(0);
    args[1].assign(value);
    args[1].makeOwnCopy();
    exportRowWritten = false;
    const std::int32_t saved = currentField;
    currentField = f.ident;
    fldvalbuf result;
    bool ran = false;
    {
        EXECheldValue heldArea(RECREF{}, &args[0]), heldValue(RECREF{}, &args[1]);
        const FVALREF refs[2] = {heldArea.reference(), heldValue.reference()};
        INSTconstructRefs byReference(args, 2, refs);
        ran = callFieldPrintMethod(f, args, 2, result, true);
    }
    currentField = saved;
    if (exportStop || REPshouldStop(*this))
        return;
    bool ok = false;
    if (ran && result.getBool(ok) == fvbYes && ok) {
        if (!exportRowWritten) {
            fldvalbuf empty;
            empty.setEmptyChar(0);
            exportValue(empty);
        }
        return;
    }
    exportValue(ran ? args[1] : value);
}

void repprintobj::exportValue(fldval& value)
{
    if (exportStop || !exportWriter)
        return;
    value.makeOwnCopy();
    exportStop = exportWriter->writeValue(++exportCount, value);
    exportRowWritten = true;
}

void repprintobj::closeExport()
{
    if (exportWriter) {
        showMessage(exportWriter->finish());
        exportWriter.reset();
    }
    if (exportFileOpen) {
        exportFileOpen = false;
        PRDunprepare(settings.destination);
    }
}
