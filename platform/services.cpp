// The registration of what the platform layer asks of the layers above it: see services.h.
#include "platform/services.h"

namespace {

// Never destroyed: fonts and windows made by static objects may consult it while the program ends.
PLATservices& table()
{
    static PLATservices* s = new PLATservices;
    return *s;
}

}  // namespace

void PLATsetServices(PLATservices s) { table() = std::move(s); }
const PLATservices& PLATserviceTable() { return table(); }
