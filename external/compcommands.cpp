// The component layer's application commands: see compcommands.h.
#include "external/compcommands.h"

#include "core/command.h"
#include "core/errnums.h"
#include "external/services.h"
#include "library/openlibs.h"
#include "library/libfile.h"

// Answers 0 for a command other than ACMDcomponents6005, and also when no library is found or the
// window service is not filled in. Otherwise the service's own answer goes back to the caller.
int EXTCOMPcommands(qcmdevent& command)
{
    if (command.command != ACMDcomponents6005)
        return 0;
    tqappfile* library = command.library ? static_cast<tqappfile*>(command.library)
                                         : static_cast<tqappfile*>(APPgetCurrentLibrary());
    const auto& open = EXTserviceTable().openLibrariesWindow;
    return library && open ? open(*library) : 0;
}
