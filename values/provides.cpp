// What the values layer provides to the kernel: the values of an event's parameters.
#include "core/services.h"
#include "values/eventvalues.h"
#include "values/services.h"

void FVALprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.events.codeValue = FVALnewEventCode;
    core.events.textValue = FVALnewEventText;
    core.events.copyValue = FVALnewCopy;
    core.events.freeValue = FVALdelete;
    SVCsetServices(std::move(core));
}
