// Calling a property or method on an item chain, and the base of slot 5.
#include "calc/valueref.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "values/fldval.h"

namespace {

// Walks up from the item through unresolved name steps, shifting their ids in front of the
// ids asked (id 26 is passed over without being counted), and answers the item reached.
notationitem* collectIds(notationitem* item, int& m1, int& m2, int& m3)
{
    notationitem* it = item;
    while (it->id() != 0 && it->kind() == 0) {
        notationitem* p = it->parent();
        if (!p || m3 != 0)
            break;
        int id = it->id();
        if (id != NOTidObj) {
            m3 = m2;
            m2 = m1;
            m1 = id;
        }
        it = p;
        if (id == NOTidNames)
            break;
    }
    return it;
}

}  // namespace

int notationitem::invoke(int m1, int m2, int m3, const RECREF& ctx, int32_t valueType, int valueSubtype,
                         const void* parameters, int32_t count, fldval& result, bool withObjectNames)
{
    notationitem* target = collectIds(this, m1, m2, m3);
    const NOTservices& s = NOTserviceTable();
    if (s.setMethodContext)
        s.setMethodContext(ctx);
    notationparams params(this, &ctx, parameters, count);
    params.resultType = valueType;
    params.resultSubtype = valueSubtype;
    params.request = withObjectNames;
    return target->callMethod(m1, m2, m3, params, result);
}

int notationitem::invokeWithParams(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    params.item = this;
    notationitem* target = collectIds(this, m1, m2, m3);
    return target->callMethod(m1, m2, m3, params, result);
}

int notationitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == NOTidNames) {
        bool old = NOTsetNamesIteration(true);
        int status = namesGroup(m2, m3, params, result);
        NOTsetNamesIteration(old);
        return status;
    }
    return commonMethod(m1, m2, m3, params, result);
}
