// The table of what the list field layer asks of the layers above it: see services.h.
#include "listfields/services.h"

#include <utility>

namespace {

LSTservices& serviceTable()
{
    static LSTservices services;
    return services;
}

}  // namespace

const LSTservices& LSTserviceTable() { return serviceTable(); }
void LSTsetServices(LSTservices services) { serviceTable() = std::move(services); }
