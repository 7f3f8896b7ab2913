// The method layer's services: see services.h.
#include "exec/services.h"

#include <utility>

namespace {
EXECservices& table()
{
    static EXECservices t;
    return t;
}
}  // namespace

void EXECsetServices(EXECservices s) { table() = std::move(s); }
const EXECservices& EXECserviceTable() { return table(); }
