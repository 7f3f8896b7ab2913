// The registration of what record buffers and lists ask of higher layers: see services.h.
#include "rows/services.h"

namespace {

// Never destroyed: static buffers and lists consult it while the program ends.
ROWservices& table()
{
    static ROWservices* s = new ROWservices;
    return *s;
}

}  // namespace

void ROWsetServices(ROWservices s) { table() = std::move(s); }
const ROWservices& ROWserviceTable() { return table(); }
