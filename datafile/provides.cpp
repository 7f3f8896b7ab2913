// What the data file engine provides: the variables behind list sources, the values a record keeps
// outside its row and the class-bound columns (rows); the variables and columns calculations read
// and assign, and the holders of variable groups (calc); the data manager's reset and thread
// records, the locale's localisation file and index work, the remote data file client (core); its
// start and stop (platform).
#include "calc/services.h"
#include "core/services.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/holders.h"
#include "datafile/localefile.h"
#include "datafile/records.h"
#include "datafile/remote.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "platform/services.h"
#include "rows/services.h"

// Every member but startPolling, which the polling thread's folder fills.
void DMfillRemoteClient(FILEremoteClient& client)
{
    client.parseAddress = RDFparseName;
    client.connect = RDFopenConnection;
    client.addRef = RDFaddRef;
    client.release = RDFrelease;
    client.close = RDFclose;
    client.openSegment = RDFopenSegment;
    client.createSegment = RDFcreateSegment;
    client.deleteSegment = RDFdeleteSegment;
    client.read = RDFreadExact;
    client.readAvailable = RDFread;
    client.write = RDFwrite;
    client.seek = RDFseek;
    client.size = RDFsize;
    client.setSize = RDFsetSize;
    client.lock = RDFlock;
    client.unlock = RDFunlock;
    client.getName = RDFbuildName;
    client.isSameFile = RDFsameName;
    client.errorText = RDFerrorText;
    client.keepAlive = RDFkeepAlive;
}

void DMprovideServices()
{
    ROWservices rows = ROWserviceTable();
    rows.sources.valueOf = DMsourceVariable;
    rows.sources.read = DMsourceRead;
    rows.sources.assign = DMsourceAssign;
    rows.file = DMrowFileServices();
    rows.columns = DMcolumnServices();
    ROWsetServices(std::move(rows));

    CALCservices calc = CALCserviceTable();
    calc.variables.freeHolders = GROUPfreeHolders;
    calc.data = DMcalcDataServices();
    CALCsetServices(std::move(calc));

    SVCservices core = SVCserviceTable();
    core.root.resetDataManager = DMresetAll;
    core.data.releaseRecord = DMreleaseThreadRecord;
    core.locale.dataFile = DMlocaleDataFile;
    core.locale.indexes = DMlocaleIndexWork();
    core.data.isOpenFile = DMisOpenDataFile;
    core.data.dataFileName = DMdataFileName;
    core.data.dataFileChanged = DMdataFileChanged;
    core.data.endWork = DMendContextWork;
    DMfillRemoteClient(core.files.remote);
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.startup.dataManagerInit = DMstart;
    platform.globals.freeDataGlobals = DMstop;
    PLATsetServices(std::move(platform));
}
