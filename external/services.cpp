// The registration of what the external layer asks of the layer above it: see services.h.
#include "external/services.h"

#include <utility>

namespace {

EXTservices& table()
{
    static EXTservices* s = new EXTservices;
    return *s;
}

}  // namespace

void EXTsetServices(EXTservices s) { table() = std::move(s); }
const EXTservices& EXTserviceTable() { return table(); }
