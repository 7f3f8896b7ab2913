// The registration of the services the kernel asks of the layers above it: see services.h.
#include "core/services.h"

#include "core/keys.h"
#include "core/sysinfo.h"

namespace {

// Never destroyed: static objects (the empty events) consult it while the program ends.
SVCservices& table()
{
    static SVCservices* s = new SVCservices;
    return *s;
}

}  // namespace

void SVCsetServices(SVCservices s) { table() = std::move(s); }
const SVCservices& SVCserviceTable() { return table(); }
