// What the values layer provides to the kernel: the values of an event's parameters, made, copied,
// read as a type, typed and shown as text.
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
    core.events.readValue = FVALreadEventValue;
    core.events.assignValue = FVALassignEventValue;
    core.events.valueType = FVALeventValueType;
    core.events.valueText = FVALeventValueText;
    core.events.emptyText = FVALemptyEventText;
    SVCsetServices(std::move(core));
}
