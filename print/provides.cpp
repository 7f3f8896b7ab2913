// What the print layer provides to the layers below it: the current printer's name for the
// system information, whether a print job runs (the frame does not close while one does), the
// file commands, the destination table, and entering and leaving the print system.
#include "print/provides.h"

#include "core/runtime.h"
#include "core/services.h"
#include "datafile/services.h"
#include "fields/services.h"
#include "notation/services.h"
#include "library/services.h"
#include "platform/services.h"
#include "print/chardest.h"
#include "print/classprint.h"
#include "print/printers.h"
#include "print/destination.h"
#include "print/destinationscreen.h"
#include "print/destitem.h"
#include "print/destprepare.h"
#include "print/filecommands.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printdialogs.h"
#include "print/prefsprint.h"
#include "print/repdesignembed.h"
#include "print/repinherit.h"
#include "print/printerbackend.h"
#include "print/repinstnotation.h"
#include "print/printmodule.h"
#include "print/priobj.h"
#include "print/repposition.h"
#include "print/reportprinter.h"
#include "print/reportcommands.h"
#include "print/reportdestcommands.h"
#include "print/reportwindow.h"
#include "print/textprint.h"
#include "windows/services.h"

namespace {

bool printJobRunning() { return XPRIentryCount() > 0; }

bool isOwnWindow(fldbasic* root)
{
    return dynamic_cast<fldprintdialog*>(root) != nullptr || dynamic_cast<fldreportwindow*>(root) != nullptr;
}

// Hash variables 61 and 62: the page number and the record count of the report that prints (of
// the last one while none does); 62 may be set.
bool printCounter(int number, int32_t& out)
{
    if (number == RThashPrintCount)
        out = PRIcurrentPageNumber(nullptr);
    else if (number == RThashPrintValue)
        out = PRIcurrentRecordCount(nullptr);
    else
        return false;
    return true;
}

void setPrintValue(int32_t value) { PRIsetRecordCount(nullptr, value); }

}  // namespace

void PRTprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.system.printerName = XPRIprinterName;
    SVCprint& p = core.print;
    p.getJob = PRIgetJob;
    p.releaseJob = PRIleaveJob;
    p.setDestination = PRDselect;
    p.printReportFile = PRIprintFileWithThreadSettings;
    p.createSettings = PRIcreateSettings;
    p.destroySettings = PRIdestroySettings;
    p.destinationNames = PRIregisteredDestinationNames;
    core.runtime.printCounter = printCounter;
    core.runtime.setPrintValue = setPrintValue;
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.frame.printJobRunning = printJobRunning;
    platform.frame.replacePrintJob = PRIreplaceJob;
    platform.frame.printJobWindow = isOwnWindow;
    platform.windows.previewBreak = PRIpreviewBreak;
    platform.windows.printTop = PRIprintTopWindow;
    platform.globals.printTerm = PRItermModule;  // its result is ignored
    PLATsetServices(std::move(platform));

    WINservices windows = WINserviceTable();
    windows.openImportFile = REPopenImportFile;
    windows.reopenPrintDestination = PRINTreopenDest;
    windows.readPrintSetting = PRIreadStoredSetting;
    windows.writePrintSetting = PRIwriteStoredSetting;
    windows.printClassDefinition = FMTprintClass;
    windows.printWindowText = PRIprintWindow;
    windows.printSelectedFields = FMTprintSelectedFields;
    WINsetServices(std::move(windows));

    // The running reports in the notation: their instances and the group of them.
    NOTservices notation = NOTserviceTable();
    notation.reportAttribute = repinstAttribute;
    notation.reportsGroup = REPreportsGroup;
    notation.prefsPrint = PRIprefsAttribute;
    notation.listPrinters = PRIlistPrinters;
    notation.currentDestItem = PRDcurrentDestItem;
    notation.destsGroup = PRDdestsGroup;
    NOTsetServices(std::move(notation));
    // The sections of report classes, which subclasses inherit.
    LIBservices library = LIBserviceTable();
    library.lineSection = REPlineSection;
    LIBsetServices(std::move(library));
    DMservices data = DMserviceTable();
    data.listPropertyCall = REPpositionListCall;
    DMsetServices(std::move(data));

    // From print/: the report design editor inside a report design field.
    FLDservices fields = FLDserviceTable();
    fields.reportDesignCreate = REPembedDesignEditor;
    fields.reportDesignNewClass = REPnewCacheReportClass;
    fields.reportDesignDropClass = REPdropCacheReportClass;
    fields.reportDesignRefresh = REPembeddedRefresh;
    fields.reportDesignRelayout = REPembeddedRelayout;
    fields.reportDesignFit = REPembeddedFit;
    fields.reportDesignView = REPembeddedView;
    fields.reportDesignSelection = REPembeddedSelection;
    fields.reportDesignFieldAttribute = REPembeddedFieldAttribute;
    fields.reportDesignMethod = REPembeddedMethod;
    fields.reportScreenCommand = REPscreenFieldCommand;
    fields.reportScreenPrint = REPscreenFieldPrint;
    fields.reportScreenPaint = REPscreenFieldPaint;
    fields.reportScreenGone = REPscreenFieldGone;
    fields.reportScreenKey = REPscreenFieldKey;
    FLDsetServices(std::move(fields));

    // The file commands, and the destination table with the port and the text file in it.
    REPregisterFileCommands();
    REPregisterReportCommands();
    REPregisterDestinationCommands();
    FMTregisterCommands();
    PRIinitModule();
}
