// The services of the layers above the data file engine: see services.h.
#include "datafile/services.h"

#include <utility>

namespace {

DMservices& table()
{
    static DMservices s;
    return s;
}

}  // namespace

void DMsetServices(DMservices services) { table() = std::move(services); }

const DMservices& DMserviceTable() { return table(); }

void DMcursor(bool on)
{
    if (table().waitCursor)
        table().waitCursor(on);
}
