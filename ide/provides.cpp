// What the design environment's layer provides to the layers below it.
#include "ide/provides.h"

#include <utility>

#include "datafile/services.h"
#include "ide/checklog.h"
#include "ide/datamaint.h"
#include "ide/debugcommands.h"
#include "ide/icondatafile.h"
#include "ide/iconservices.h"
#include "ide/inspectorinfo.h"
#include "ide/inspectortext.h"
// Data import and export: the commands, and the print layer's closing of the files they use.
#include "ide/transfercommands.h"
#include "ide/transferreport.h"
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
    PRIserviceTable().createExportWriter = EXPcreateWriter;
}

// ---- the debugger's method commands
void provideDebugCommands() { DBGcontributeCommands(); }

// ---- icon data files and the libraries' icon tables, for the icon cache and the picture catalogue
void provideIconFiles()
{
    LIBservices s = LIBserviceTable();
    s.iconFileOpen = ICFserviceOpen;
    s.iconFileOfLibrary = ICFserviceOfLibrary;
    s.iconFileClose = ICFserviceClose;
    s.iconFileFind = ICFserviceFind;
    s.iconFileReadPage = ICFserviceReadPage;
    s.iconFileReadLookup = ICFserviceReadLookup;
    s.iconFilePicture = ICFservicePicture;
    s.catalogueOpen = ICFcatalogueOpen;
    s.catalogueClose = ICFcatalogueClose;
    s.catalogueRows = ICFcatalogueRows;
    LIBsetServices(std::move(s));
}

// ---- the property inspector's property lists, for the printing of class definitions
void provideInspectorLists()
{
    PRIserviceTable().classKindProperties = PROPclassKindList;
    PRIserviceTable().fieldProperties = PROPwindowFieldList;
    PRIserviceTable().itemKindProperties = PROPitemKindList;
    PRIserviceTable().propertyKind = PRPkindAndAttributes;
    PRIserviceTable().propertyValueText = PRPprintedValueText;
}

}  // namespace

void IDEprovideServices()
{
    provideDataMaintenance();
    provideTransfer();
    provideDebugCommands();
    provideIconFiles();
    provideInspectorLists();
}
