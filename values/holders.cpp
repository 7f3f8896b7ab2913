// Registration of the operations of held objects, and of the services values
// ask of higher modules.
#include "values/holders.h"
#include "values/services.h"

namespace {

// Keeps one operations pointer per held kind and two service records in variables private to this
// file. The setters overwrite them and the getters hand them out, either by storage number or
// under the kind's own type. Nothing here locks or counts uses, so registration has to be finished
// before other threads read.
FVALholderOps* refOps = nullptr;
FVALlistOps* listOps = nullptr;
FVALholderOps* rowDefOps = nullptr;
FVALcrbOps* crbOps = nullptr;
FVALitemOps* itemOps = nullptr;
FVALobjectOps* objectOps = nullptr;
FVALobjRefOps* objRefOps = nullptr;

FVALconstants constants;
FVALlibrary library;

}  // namespace

void FVALsetRefOps(FVALholderOps* ops) { refOps = ops; }
void FVALsetListOps(FVALlistOps* ops) { listOps = ops; }
void FVALsetRowDefOps(FVALholderOps* ops) { rowDefOps = ops; }
void FVALsetCrbOps(FVALcrbOps* ops) { crbOps = ops; }
void FVALsetItemOps(FVALitemOps* ops) { itemOps = ops; }
void FVALsetObjectOps(FVALobjectOps* ops) { objectOps = ops; }
void FVALsetObjRefOps(FVALobjRefOps* ops) { objRefOps = ops; }

FVALholderOps* FVALholderOpsOf(int storage)
{
    // Kind 14 falls through to null like any number outside the held kinds, so callers must test
    // the result.
    switch (storage) {
    case 8: return refOps;
    case 9: return listOps;
    case 10: return rowDefOps;
    case 11: return crbOps;
    case 12: return itemOps;
    case 13: return objectOps;
    case 15: return objRefOps;
    default: return nullptr;
    }
}

FVALlistOps* FVALlistOpsGet() { return listOps; }
FVALcrbOps* FVALcrbOpsGet() { return crbOps; }
FVALitemOps* FVALitemOpsGet() { return itemOps; }
FVALobjectOps* FVALobjectOpsGet() { return objectOps; }
FVALobjRefOps* FVALobjRefOpsGet() { return objRefOps; }

// Overwrites the same object in place, so a reference obtained earlier from FVALconstantServices
// shows the new contents.
void FVALsetConstants(FVALconstants c) { constants = std::move(c); }
void FVALsetLibrary(FVALlibrary l) { library = std::move(l); }
const FVALconstants& FVALconstantServices() { return constants; }
const FVALlibrary& FVALlibraryServices() { return library; }
