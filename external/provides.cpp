// What the external layer provides to the layers below it: the command table's handlers of the
// platform commands.
#include "external/platformcommands.h"
#include "external/provides.h"
#include "print/services.h"

void EXTprovideServices()
{
    EXTregisterPlatformCommands();
    PRIserviceTable().oemOutput = EXToemOutput;
}
