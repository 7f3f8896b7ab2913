// What the print layer provides to the layers below it: the current printer's name for the
// system information, and whether a print job runs (the frame does not close while one does).
#include "print/provides.h"

#include "core/services.h"
#include "platform/services.h"
#include "print/printerbackend.h"
#include "print/chardest.h"
#include "print/destination.h"
// The character destinations' direct path and the file commands.
#include "print/filecommands.h"
#include "print/printapi.h"

namespace {

bool printJobRunning() { return XPRIentryCount() > 0; }

}  // namespace

void PRTprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.system.printerName = XPRIprinterName;
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.frame.printJobRunning = printJobRunning;
    PLATsetServices(std::move(platform));

    // The character destinations' direct path and the file commands.
    REPregisterFileCommands();

    // ---- destinations ----
    PRDinstall();
    PRIinstallCharacterDestinations();
    PRIinitDestinations();
    PRIprovidePrintServices();
}
