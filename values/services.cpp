// The registration of what values ask of the layers above them: see services.h.
#include "values/services.h"

#include "values/fldval.h"

namespace {

// Never destroyed: static values that hold objects consult it while the program ends.
FVALservices& table()
{
    static FVALservices* s = new FVALservices;
    return *s;
}

template <class Ops>
Ops* present(Ops& ops)
{
    return ops.release ? &ops : nullptr;
}

}  // namespace

void FVALsetServices(FVALservices s) { table() = std::move(s); }
const FVALservices& FVALserviceTable() { return table(); }

FVALholderOps* FVALholderOpsOf(int storage)
{
    FVALservices& s = table();
    switch (storage) {
    case fvsRef: return present(s.references);
    case fvsList: return present(s.lists);
    case fvsRowDef: return present(s.definitions);
    case fvsCrb: return present(s.buffers);
    case fvsItem: return present(s.items);
    case fvsObject: return present(s.objects);
    case fvsObjRef: return present(s.objectRefs);
    default: return nullptr;
    }
}

FVALlistOps* FVALlistOpsGet() { return present(table().lists); }
FVALcrbOps* FVALcrbOpsGet() { return present(table().buffers); }
FVALitemOps* FVALitemOpsGet() { return present(table().items); }
FVALobjectOps* FVALobjectOpsGet() { return present(table().objects); }
FVALobjRefOps* FVALobjRefOpsGet() { return present(table().objectRefs); }
