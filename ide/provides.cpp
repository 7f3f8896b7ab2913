// What the design environment's layer provides to the layers below it.
#include "ide/provides.h"

// Data import and export: the commands, and the print layer's closing of the files they use.
#include "ide/transfercommands.h"
#include "print/services.h"

void IDEprovideServices()
{
    // Data import and export.
    XFRregisterCommands();
    PRIserviceTable().endImportFrom = XFRendImport;
    PRIserviceTable().endExportTo = XFRendExport;
}
