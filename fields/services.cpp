// The table of what the field layer asks of the layers above it: see services.h.
#include "fields/services.h"

#include <utility>

namespace {

FLDservices& table()
{
    static FLDservices s;
    return s;
}

}  // namespace

const FLDservices& FLDserviceTable() { return table(); }
void FLDsetServices(FLDservices s) { table() = std::move(s); }
