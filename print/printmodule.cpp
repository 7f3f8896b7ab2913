// print/printmodule: the start and the stop of the print module (see the header).
#include "print/printmodule.h"

#include "print/chardest.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/printers.h"
#include "print/priobj.h"

void PRIinitModule()
{
    // The makers of the built-in kinds come first: the table is built from them.
    PRDinstall();
    PRIinstallCharacterDestinations();
    PRIinitDestinations();
}

int PRItermModule()
{
    PRIcloseLibraryPrints(nullptr);
    PRIfreeDestinations();
    // The job may never have been made; freeing it outside the print system still frees it.
    PRIfreeJob(PRItakeGlobalJob());
    return PRIdeleteJobIC();
}
