// The print rows that act at once; see popupactions.h.
#include "ide/popups/popupactions.h"

#include <memory>

#include "core/clipboard.h"
#include "core/memory.h"
#include "fields/tree.h"
#include "ide/inspector/inspectorgrid.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "notation/item.h"
#include "platform/sharedpict.h"
#include "print/destination.h"
#include "print/destprepare.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/reportdestcommands.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int propertyPageFile = 90, propertyTextFile = 91, propertyDevice = 92;
constexpr int propertyPageSetup = 134, propertyBackPicture = 1072;
// The rows that show parts of the page setup.
constexpr int pageSetupRows[] = {134, 165, 166, 167, 170, 178, 179, 1119, 1120, 1152};
// Every field hears that the printer's settings changed.
constexpr int notePrinterChanged = 36;
constexpr int classKindReport = 3;

// The first inspected object when it is a report class.
bool inspectedReport(const qpropedit& record)
{
    if (!record.inspector || record.inspector->entries.empty())
        return false;
    const notationitem* item = record.inspector->entries.front().item;
    return item && item->kind() == NOTkindClass &&
           static_cast<const APPFMTclassItem*>(item)->classKind() == classKindReport;
}

bool inspectedPreferences(const qpropedit& record)
{
    if (!record.inspector || record.inspector->entries.empty())
        return false;
    const notationitem* item = record.inspector->entries.front().item;
    return item && item->kind() == NOTkindSystem;
}

void refreshPageSetupRows()
{
    for (int id : pageSetupRows)
        PRPpropertyChanged(id, false);
}

// The report's stored settings as a job (the printer's own while it has none), the dialog on
// it and, when confirmed, the job stored back as the report's settings.
bool reportPageSetup(qpropedit& record)
{
    PRPgrid& grid = *record.inspector;
    fldval stored;
    PRPgetValue(stored, grid, propertyPageSetup, 0, nullptr);
    std::unique_ptr<PRIjob> job;
    qlist* row = stored.type() == fftList ? stored.getList(false, false, false) : nullptr;
    int error = row && row->rowCount() >= 1 ? PRIjobFromRow(row, job) : PRIgetJobCopy(job);
    if (error || !job) {
        PRIreportError(error ? error : PRIerrNoMemory);
        return false;
    }
    bool changed = false;
    if (int e = PRIsetupDialog(job.get(), changed)) {
        PRIreportError(e);
        return false;
    }
    if (!changed)
        return false;
    auto* out = PRInewJobRow();
    if (!out || (error = PRIjobToRow(out, *job)) != 0) {
        delete out;
        PRIreportError(error ? error : PRIerrNoMemory);
        return false;
    }
    fldval value;
    value.setList(out, true, false);
    return PRPassignValue(value, grid, propertyPageSetup, 0, true);
}

}  // namespace

int POPprintDestinationOf(int propertyId)
{
    switch (propertyId) {
    case propertyPageFile: return PRDpageFile;
    case propertyTextFile: return PRDtextFile;
    case propertyDevice: return PRDdde;
    default: return 0;
    }
}

intptr_t POPprintDestinationAction(qpropedit& record)
{
    const int destination = POPprintDestinationOf(record.propertyId);
    if (destination && PRIOUTprepareOutput(destination))
        PRPpropertyChanged(record.propertyId, false);
    return 0;
}

intptr_t POPpageSetupAction(qpropedit& record)
{
    bool confirmed = false;
    if (inspectedPreferences(record)) {
        bool changed = false;
        if (int e = PRIsetupDialog(nullptr, changed))
            PRIreportError(e);
        else if (changed) {
            FLDbroadcast(notePrinterChanged, 0, 0);
            confirmed = true;
        }
    } else if (inspectedReport(record)) {
        // The print system is entered for the dialog and left whatever it answers.
        if (int e = PRIgetJob()) {
            PRIshowError(e);
            return 0;
        }
        confirmed = reportPageSetup(record);
        PRIreleaseJob();
    }
    if (confirmed)
        refreshPageSetupRows();
    return 0;
}

intptr_t POPpastePictureAction(qpropedit& record)
{
    if (!inspectedReport(record) || !CLIPhasPasteData())
        return 0;
    handle picture;
    if (CLIPget(CLIPtypePicture, picture) != 0 || !picture.hasData())
        return 0;
    // A picture already in the shared form is kept as it is.
    GDIconvToSharedPict(picture, 0, 1);
    fldval value;
    value.setData(fftPicture, picture.data(), int32_t(picture.length()), 0);
    if (PRPassignValue(value, *record.inspector, propertyBackPicture, 0, true))
        PRPpropertyChanged(propertyBackPicture, false);
    return 0;
}
