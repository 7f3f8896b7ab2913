// What the design environment's layer provides to the layers below it.
#include "ide/provides.h"

#include "datafile/services.h"
#include "ide/checklog.h"
#include "ide/datamaint.h"
#include "ide/debugcommands.h"
// Data import and export: the commands, and the print layer's closing of the files they use.
#include "ide/transfercommands.h"
#include "print/services.h"

namespace {

// ---- data file maintenance and the check log
void provideDataMaintenance()
{
    DMservices data = DMserviceTable();
    data.examinerForget = DXMforgetDataFile;
    data.checkLogProblem = DXMlogProblem;
    DMsetServices(std::move(data));
    DXMcontributeCommands();
}

// ---- data import and export
void provideTransfer()
{
    XFRregisterCommands();
    PRIserviceTable().endImportFrom = XFRendImport;
    PRIserviceTable().endExportTo = XFRendExport;
}

// ---- the debugger's method commands
void provideDebugCommands() { DBGcontributeCommands(); }

}  // namespace

void IDEprovideServices()
{
    provideDataMaintenance();
    provideTransfer();
    provideDebugCommands();
}
