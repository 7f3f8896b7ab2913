// The registration of what the notation asks of the layers above it: see services.h.
#include "notation/services.h"

namespace {

// Never destroyed and never moved: read through references for the program's life.
NOTservices& table()
{
    static NOTservices* s = new NOTservices;
    return *s;
}

}  // namespace

void NOTsetServices(NOTservices s) { table() = std::move(s); }
const NOTservices& NOTserviceTable() { return table(); }
