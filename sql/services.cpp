// The registration of what the SQL layer asks of other layers: see services.h.
#include "sql/services.h"

namespace {

SQLservices& table()
{
    static SQLservices* s = new SQLservices;
    return *s;
}

}  // namespace

void SQLsetServices(SQLservices s) { table() = std::move(s); }
const SQLservices& SQLserviceTable() { return table(); }
