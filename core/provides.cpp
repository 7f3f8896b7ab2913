// What the kernel provides of its own services: the command dispatcher's way of making and running
// application commands, which the shell and the root object ask through the table so that their
// tests can watch the commands they make; and the error reporter's event, which tests of the
// reporter leave out so that a report does not run the root object's clean-up.
#include "core/appevent.h"
#include "core/command.h"
#include "core/services.h"

void SVCprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.commands.make = CMDmake;
    core.commands.makeForLibrary = CMDmakeForLibrary;
    core.commands.run = CMDrun;
    core.events.sendErrorEvent = APPEVsendErrorEvent;
    SVCsetServices(std::move(core));
}
