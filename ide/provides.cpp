// What the design environment's layer provides to the layers below it.
#include "ide/provides.h"

#include "datafile/services.h"
#include "ide/checklog.h"
#include "ide/datamaint.h"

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

}  // namespace

void IDEprovideServices()
{
    provideDataMaintenance();
}
