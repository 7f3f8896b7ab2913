// The list field layer's members of the window class layer's services.
#include "listfields/services.h"

#include "listfields/listmake.h"
#include "listfields/tabpaneattrs.h"
#include "windows/services.h"

#include <utility>

void LSTprovideServices()
{
    WINservices w = WINserviceTable();
    w.newListField = LSTmakeField;
    w.listFieldCall = TPANEnotation;
    w.storeListField = LSTstoreField;
    WINsetServices(std::move(w));
}
