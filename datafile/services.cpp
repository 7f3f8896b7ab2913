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

void DMnotifyClass(const char* event, const DMclassNotice& notice, bool examiner)
{
    if (table().notify)
        table().notify(event, notice);
    if (examiner && table().examinerClassesChanged)
        table().examinerClassesChanged(notice.file);
}
