// The service table of the window class layer (filled by the layers above; see services.h).
#include "windows/services.h"

#include "library/services.h"
#include "notation/services.h"
#include "windows/fieldgroup.h"
#include "windows/wrfmt.h"

#include <utility>

namespace {

WINservices& table()
{
    static WINservices services;
    return services;
}

}  // namespace

const WINservices& WINserviceTable() { return table(); }
void WINsetServices(WINservices s) { table() = std::move(s); }

void WINprovideServices()
{
    LIBservices library = LIBserviceTable();
    library.newWindowFormat = WRFMTnewFormat;
    LIBsetServices(std::move(library));
    NOTservices notation = NOTserviceTable();
    notation.fieldGroup = WINfieldGroup;
    NOTsetServices(std::move(notation));
}
