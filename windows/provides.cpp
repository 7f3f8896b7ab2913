// The service table of the window class layer (filled by the layers above; see services.h), and
// what this layer provides below: the window class format, the field groups of window classes,
// the window instances' notation, window objects' root fields, the application command of the
// deferred close and the window commands of the method language.
#include "windows/services.h"

#include "calc/services.h"
#include "core/services.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/services.h"
#include "windows/fieldgroup.h"
#include "windows/winattrs.h"
#include "windows/winfields.h"
#include "windows/wincommands.h"
#include "windows/winst.h"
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
    notation.windowAttribute = WINSTattribute;
    notation.windowsGroup = WINSTwindowsGroup;
    notation.windowRootChild = WINSTrootChild;
    notation.openWindow = WINSTopenThroughNotation;
    NOTsetServices(std::move(notation));
    PLATservices platform = PLATserviceTable();
    platform.fields.canClose = WINSTrootCanClose;
    platform.fields.destroy = WINSTrootDestroy;
    PLATsetServices(std::move(platform));
    SVCservices core = SVCserviceTable();
    core.commands.windows = WINSTappCommand;
    core.events.closeWindowOf = WINSTcloseWindowOf;
    core.events.fieldHandler = WINSTeventHandler;
    SVCsetServices(std::move(core));
    CALCservices calc = CALCserviceTable();
    calc.notation.mouseInfo = WINSTmouseInfo;
    CALCsetServices(std::move(calc));
    WINregisterCommands();
}
