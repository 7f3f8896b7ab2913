// What the external layer provides to the layers below it: the command table's handlers of the
// platform commands, the OEM switch of print output, and the component library store's start-up
// and shut-down.
#include "external/provides.h"

#include "core/services.h"
#include "external/compstartup.h"
#include "external/compstore.h"
#include "external/platformcommands.h"
#include "platform/services.h"
#include "print/services.h"

void EXTprovideServices()
{
    EXTregisterPlatformCommands();
    PRIserviceTable().oemOutput = EXToemOutput;

    SVCservices core = SVCserviceTable();
    core.runtime.componentLibraryLoaded = EXTCOMPisLibraryLoaded;
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.startup.components = EXTCOMPstartup;
    platform.startup.componentStore = EXTCOMPstoreReady;
    platform.core.freeComponentStore = EXTCOMPdestroyStore;
    PLATsetServices(std::move(platform));
}
