// What the external layer provides to the layers below it: the command table's handlers of the
// platform commands, and the component library store's start-up.
#include "external/provides.h"

#include "core/services.h"
#include "external/compstartup.h"
#include "external/platformcommands.h"

void EXTprovideServices()
{
    EXTregisterPlatformCommands();

    SVCservices core = SVCserviceTable();
    core.root.componentStoreStartup = EXTCOMPstartup;
    core.runtime.componentLibraryLoaded = EXTCOMPisLibraryLoaded;
    SVCsetServices(std::move(core));
}
