// What the kernel provides of its own services: the command dispatcher's way of making and running
// application commands, which the shell and the root object ask through the table so that their
// tests can watch the commands they make.
#include "core/command.h"
#include "core/services.h"

void SVCprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.commands.make = CMDmake;
    core.commands.makeForLibrary = CMDmakeForLibrary;
    core.commands.run = CMDrun;
    SVCsetServices(std::move(core));
}
