// The registration of what the library layer asks of the layers above: see services.h.
#include "library/services.h"

namespace {

LIBservices& table()
{
    static LIBservices* s = new LIBservices;
    return *s;
}

}  // namespace

void LIBsetServices(LIBservices services) { table() = std::move(services); }
const LIBservices& LIBserviceTable() { return table(); }
