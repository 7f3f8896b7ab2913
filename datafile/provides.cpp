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

void DMprovideServices()
{
    ROWservices rows = ROWserviceTable();
    rows.sources.valueOf = DMsourceVariable;
    rows.sources.read = DMsourceRead;
    rows.sources.assign = DMsourceAssign;
    rows.file.storeExternal = DMrowStoreExternal;
    rows.file.readExternal = DMrowReadExternal;
    rows.file.deleteExternal = DMrowDeleteExternal;
    rows.file.refresh = DMrowRefresh;
    rows.file.leave = DMrowLeave;
    rows.columns.evalColumnCalc = DMcolumnEval;
    rows.columns.bindObjectColumn = DMcolumnBindObject;
    rows.columns.bindListColumn = DMcolumnBindList;
    ROWsetServices(std::move(rows));

    CALCservices calc = CALCserviceTable();
    calc.variables.freeHolders = GROUPfreeHolders;
    calc.data.read = DMreadFieldRef;
    calc.data.peek = DMpeekFieldRef;
    calc.data.assign = DMassignFieldRef;
    calc.data.setPendingError = DMcalcSetPendingError;
    calc.data.findName = DMcalcFindName;
    calc.data.currentList = DMcalcCurrentList;
    calc.data.pushRowContext = DMcalcPushRowContext;
    calc.data.popRowContext = DMcalcPopRowContext;
    calc.data.segmentName = DMcalcSegmentName;
    calc.data.bindListCell = DMbindListCell;
    calc.data.readListCell = DMreadListCell;
    calc.data.listInPlace = DMcalcListInPlace;
    calc.data.lookup = DMrootLookup;
    calc.data.rootSystemValue = DMcalcRootSystemValue;
    CALCsetServices(std::move(calc));

    SVCservices core = SVCserviceTable();
    core.root.resetDataManager = DMresetAll;
    core.data.releaseRecord = DMreleaseThreadRecord;
    core.locale.dataFile = DMlocaleDataFile;
    core.locale.indexes.tableOf = DMlocaleTableOf;
    core.locale.indexes.indexCount = DMlocaleIndexCount;
    core.locale.indexes.indexName = DMlocaleIndexName;
    core.locale.indexes.takeDown = DMlocaleTakeDown;
    core.locale.indexes.copyTable = DMlocaleCopyTable;
    core.locale.indexes.rebuild = DMlocaleRebuild;
    core.data.isOpenFile = DMisOpenDataFile;
    core.data.dataFileName = DMdataFileName;
    core.data.dataFileChanged = DMdataFileChanged;
    core.data.endWork = DMendContextWork;
    // The remote data file client: every member but startPolling, which the polling thread's
    // folder sets.
    core.files.remote.parseAddress = RDFparseName;
    core.files.remote.connect = RDFopenConnection;
    core.files.remote.addRef = RDFaddRef;
    core.files.remote.release = RDFrelease;
    core.files.remote.close = RDFclose;
    core.files.remote.openSegment = RDFopenSegment;
    core.files.remote.createSegment = RDFcreateSegment;
    core.files.remote.deleteSegment = RDFdeleteSegment;
    core.files.remote.read = RDFreadExact;
    core.files.remote.readAvailable = RDFread;
    core.files.remote.write = RDFwrite;
    core.files.remote.seek = RDFseek;
    core.files.remote.size = RDFsize;
    core.files.remote.setSize = RDFsetSize;
    core.files.remote.lock = RDFlock;
    core.files.remote.unlock = RDFunlock;
    core.files.remote.getName = RDFbuildName;
    core.files.remote.isSameFile = RDFsameName;
    core.files.remote.errorText = RDFerrorText;
    core.files.remote.keepAlive = RDFkeepAlive;
    SVCsetServices(std::move(core));

    PLATservices platform = PLATserviceTable();
    platform.startup.dataManagerInit = DMstart;
    platform.globals.freeDataGlobals = DMstop;
    PLATsetServices(std::move(platform));
}
