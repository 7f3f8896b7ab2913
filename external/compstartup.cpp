// The component library store at start-up: see compstartup.h.
#include "external/compstartup.h"

#include "external/compscan.h"
#include "external/compstore.h"

void EXTCOMPstartup()
{
    EXTCOMPcreateStore();
    EXTCOMPloadAll(EXTCOMPstore());
}

// Creates the store without scanning the component folders, so a ready store can still hold no
// libraries.
bool EXTCOMPstoreReady()
{
    EXTCOMPcreateStore();
    return EXTCOMPstore().built;
}

// The name must match exactly. A library that is registered but lacks ECOflagLoaded gives false.
bool EXTCOMPisLibraryLoaded(const char* internalName)
{
    if (!internalName)
        return false;
    str80 name(internalName, STRtagOs);
    extcomplib* lib = EXTCOMPfindLibrary(name, true, false, false);
    return lib && (lib->flags & ECOflagLoaded);
}
